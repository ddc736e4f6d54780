/*
 * Keeps the material groups and material defaults of a catalogue session: their display texts,
 * computed name columns and the choice of a material. TMaterialVorgaben creates the fields of the
 * session's tables and hangs its handlers on them, so those tables must not fire them once the
 * object is gone. A chosen material goes from the search through the article row into the current
 * tblMatGru row, and its list is remembered in LetzteLeistungsListe for the next search. Oeffnen
 * has to run before the symbol names can be shown.
 */
#include "catalogue/Ausblendlisten.h"

#include "catalogue/GruppenTexte.h"
#include "catalogue/LeistungsListe.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/CreateDB.h"
#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"

namespace {

const QString Counter = QStringLiteral("Counter");

void Bearbeiten(TDataSet& D)
{
    // A row already being edited or inserted is left alone, and so is an empty table;
    // cbMaterialCustomDlg relies on the latter to append a row instead.
    if (D.Active() && D.State() == dsBrowse && !D.IsEmpty())
        D.Edit();
}

// The name of a referenced row: missing when set but not found, to assign when empty.
QString Referenzname(TDataSet& Quelle, const TField& Verweis, const QString& Name, const QString& Fehlt,
                     const QString& Leer)
{
    if (Verweis.IsNull())
        return Leer;
    // A closed table yields a null value and so the "not found" text, as does a row that exists
    // but has no name.
    const QVariant Wert = Quelle.Active() ? Quelle.Lookup(Counter, Verweis.Value(), Name) : QVariant();
    return Wert.isNull() ? Fehlt : Wert.toString();
}

}  // namespace

const QStringList& MatGruppenTexte()
{
    static const QStringList L{QStringLiteral("Edelmetall"), QStringLiteral("Zähne"), QStringLiteral("Fertigteile"),
                               QStringLiteral("Abform")};
    return L;
}

const QStringList& MatKoTrTexte()
{
    static const QStringList L{QStringLiteral("Alle"), QStringLiteral("Privat"), QStringLiteral("Kasse")};
    return L;
}

const QStringList& MengeJeTexte()
{
    static const QStringList L{QStringLiteral("Mengen je Zahn :"), QStringLiteral("Mengen je Kiefer :"),
                               QStringLiteral("Mengen je Arbeit :")};
    return L;
}

int MaterialFilter(int MatGruppe)
{
    // Groups 2 and 3 share a filter, and a value outside 0 to 3 gets 7. cbMaterialCustomDlg passes
    // the result to the search.
    switch (MatGruppe) {
    case 0: return 8;
    case 1: return 9;
    case 2:
    case 3: return 10;
    default: return 7;
    }
}

TMengenPanel MengenPanel(int MengeJe)
{
    TMengenPanel P;
    // 1 shows one quantity for each jaw, OK[0] and UK[0], with the jaw labels; 2 shows the single
    // quantity OK[0]. Other values, 0 included, fall through to the full set of positions for both
    // jaws.
    if (MengeJe == 1 || MengeJe == 2) {
        P.Positionstext = QStringLiteral("Menge");
        P.KieferLabels = MengeJe == 1;
        P.OK[0] = true;
        P.UK[0] = MengeJe == 1;
        return P;
    }
    P.Positionstext = QStringLiteral("1");
    P.Positionen.fill(true);
    P.OK.fill(true);
    P.UK.fill(true);
    return P;
}

// ---------------------------------------------------------------------------

TMaterialVorgaben::TMaterialVorgaben(TKatalogSitzung& Sitzung) : S(Sitzung)
{
    FelderAnlegen();
    // Two cursors on the same file: luJumSymDropDown filters tblJumSymListe, while tblJumSymNamen
    // stays unfiltered, so the computed names find symbols of other groups too.
    for (TTable* T : {&tblJumSymListe, &tblJumSymNamen}) {
        T->SetDatabaseName(QStringLiteral("VozevaRaved"));
        T->SetTableName(QStringLiteral("GZSJumSym.DB"));
        T->SetIndexFieldNames(Counter);
        T->ReadOnly = true;
    }
    tblJumSymListe.Name = QStringLiteral("tblJumSymListe");
    tblJumSymNamen.Name = QStringLiteral("tblJumSymNamen");
    S.tblMatGru.SetIndexFieldNames(QStringLiteral("MatGruppe;KoTr;MatListe;MatNummer"));
    S.tblMatVor.SetIndexFieldNames(QStringLiteral("Kunde;Gruppe;JumSym;Jumbo;MatGruppe;Counter"));
    // A failed post goes to NummerNeuVergeben with a source for a fresh number, formed by the same
    // rule as in tblMatGruNewRecord.
    S.tblMatGru.OnPostError = [this](TDataSet& D, EDatabaseError& E, TDataAction& A) {
        NummerNeuVergeben(D, E, A, [this] { return TCounterTable::HighestPlusOne(S.tblMatGruSuch, 1); });
    };
    S.tblMatGru.OnNewRecord = [this](TDataSet& D) { tblMatGruNewRecord(D); };
    S.tblMatGru.OnCalcFields = [this](TDataSet& D) { tblMatGruCalcFields(D); };
    S.tblMatVor.OnCalcFields = [this](TDataSet& D) { tblMatVorCalcFields(D); };
    // The search is a replaceable function: it returns a dialog result and, on mrOk, must leave
    // Artikel on the chosen row, which cbMaterialCustomDlg reads.
    MaterialSuche = [](TTable& Artikel, int Liste, int Filter) {
        TdlgArtikelSuchen Dialog;
        Dialog.Prepare(Artikel, Liste, QString(), Filter);
        Dialog.setWindowTitle(Dialog.windowTitle() + ActiveLabSuffix);
        return Dialog.exec();
    };
}

void TMaterialVorgaben::FelderAnlegen()
{
    // MatBezeichnung serves as the mark that the fields exist. It stands for both tables, so a
    // second object on the same session adds nothing twice.
    if (S.tblMatGru.FindField(QStringLiteral("MatBezeichnung")))
        return;
    SchemaFelder(S.tblMatGru, "GZSMATGRU.DB");
    S.tblMatGru.AddCalcField(QStringLiteral("MatBezeichnung"), ftString, 40);
    // Runs through MengeOK1 to MengeUK8, which SchemaFelder must have created before.
    for (int i = 1; i <= 8; ++i)
        for (const char* Kiefer : {"MengeOK", "MengeUK"})
            S.tblMatGru.FieldByName(QLatin1String(Kiefer) + QString::number(i)).DisplayFormat = QStringLiteral("0.00");
    SchemaFelder(S.tblMatVor, "GZSMATVOR.DB");
    // Wide enough for "Jumbo-Gruppe nicht gefunden!", which 20 characters would cut.
    S.tblMatVor.AddCalcField(QStringLiteral("GruppeBez"), ftString, 30);
    S.tblMatVor.AddCalcField(QStringLiteral("JumSymBez"), ftString, 30);
    S.tblMatVor.AddCalcField(QStringLiteral("MatGruppeBez"), ftString, 30);
}

void TMaterialVorgaben::Oeffnen()
{
    // While tblJumSymNamen is closed, a row with a symbol set shows "Jumbo-Symbol nicht
    // gefunden!".
    tblJumSymListe.Open();
    tblJumSymNamen.Open();
}

void TMaterialVorgaben::Schliessen()
{
    tblJumSymListe.Close();
    tblJumSymNamen.Close();
}

// ---------------------------------------------------------------------------

void TMaterialVorgaben::chbAusblendenClick(bool Angehakt)
{
    if (!S.tblJumSym.Active() || S.tblJumSym.IsEmpty())
        return;
    if (!S.AusblendenMoeglich()) {
        S.SymbolAusgeblendet = false;
        return;
    }
    const int Symbol = S.tblJumSym.FieldByName(Counter).AsInteger();
    // AusblendenUmschalten flips the state, so it is called just when the stored state differs
    // from the tick; otherwise it would undo what the user wants. The state is then read back
    // instead of being taken from the tick.
    if (S.Ausgeblendet(S.Kunde(), DateiJumSym, Symbol) != Angehakt)
        S.AusblendenUmschalten(S.Kunde(), DateiJumSym, Symbol);
    S.SymbolAusgeblendet = S.Ausgeblendet(S.Kunde(), DateiJumSym, Symbol);
}

void TMaterialVorgaben::tblMatGruNewRecord(TDataSet& D)
{
    // Refreshed first, so that the highest number takes in rows added since the table was last
    // read.
    S.tblMatGruSuch.Refresh();
    D.FieldByName(Counter).SetAsInteger(TCounterTable::HighestPlusOne(S.tblMatGruSuch, 1));
    D.FieldByName(QStringLiteral("MatListe")).SetAsInteger(S.LetzteLeistungsListe);
    for (const char* Feld : {"MatGruppe", "KoTr", "MengeJe"})
        D.FieldByName(QLatin1String(Feld)).SetAsInteger(0);
}

void TMaterialVorgaben::tblMatGruCalcFields(TDataSet& D)
{
    const TField& Nummer = D.FieldByName(QStringLiteral("MatNummer"));
    QString Text;
    if (!S.tblArtikel.Active()) {
        Text = QStringLiteral("Material-Datei geschlossen !");
    } else if (Nummer.AsString().isEmpty()) {
        Text = QStringLiteral("Material noch zuordnen!");
    } else {
        // Two result fields come back as a list of two; a miss gives a null value, whose list is
        // empty and leads to "Material nicht gefunden!".
        const QVariantList L =
            S.tblArtikel
                .Lookup(QStringLiteral("Liste;Nummer"),
                        QVariantList{D.FieldByName(QStringLiteral("MatListe")).Value(), Nummer.Value()},
                        QStringLiteral("Zusatz;Bezeichnung"))
                .toList();
        Text = L.size() == 2 ? L.at(0).toString() + QLatin1Char(' ') + L.at(1).toString()
                             : QStringLiteral("Material nicht gefunden!");
    }
    D.FieldByName(QStringLiteral("MatBezeichnung")).SetAsString(Text);
}

void TMaterialVorgaben::cbMaterialCustomDlg()
{
    TTable& Artikel = S.Modul.tblArtikel;
    TTable& M = S.tblMatGru;
    // A row being inserted counts even if the table holds no stored row yet. Without a row the
    // search starts in the last list with group 0.
    const bool Zeile = M.Active() && (Bearbeitet(M) || !M.IsEmpty());
    const int Liste = Zeile ? M.FieldByName(QStringLiteral("MatListe")).AsInteger() : S.LetzteLeistungsListe;
    const int Art = Zeile ? M.FieldByName(QStringLiteral("MatGruppe")).AsInteger() : 0;
    if (!MaterialSuche || MaterialSuche(Artikel, Liste, MaterialFilter(Art)) != mrOk)
        return;
    // Edits the current row, or appends one if there is none; the append runs tblMatGruNewRecord,
    // whose list is then overwritten by the article's. The row is not posted here.
    Bearbeiten(M);
    if (!Bearbeitet(M))
        M.Append();
    M.FieldByName(QStringLiteral("MatNummer")).SetValue(Artikel.FieldByName(QStringLiteral("Nummer")).Value());
    M.FieldByName(QStringLiteral("MatListe")).SetValue(Artikel.FieldByName(QStringLiteral("Liste")).Value());
    S.LetzteLeistungsListe = Artikel.FieldByName(QStringLiteral("Liste")).AsInteger();
}

// A typed number is looked for as a line's number is: in the last list
// chosen, else in the laboratory's statutory, private and material lists. A
// number found nowhere opens the search; cancelled, the row keeps the
// material it had.
void TMaterialVorgaben::cbMaterialAfterUpdateField()
{
    TTable& M = S.tblMatGru;
    if (!Bearbeitet(M))
        return;
    TField& Nummer = M.FieldByName(QStringLiteral("MatNummer"));
    TField& Liste = M.FieldByName(QStringLiteral("MatListe"));
    const QString Text = Nummer.AsString();
    // ListeFuerNummer names the list to try; the Lookup then confirms that the number really is in
    // it before the row takes that list.
    const int Gefunden = ListeFuerNummer(S.tblArtikel, S.LetzteLeistungsListe, Text);
    if (!Text.isEmpty() && S.tblArtikel.Active()
        && !S.tblArtikel.Lookup(QStringLiteral("Liste;Nummer"), QVariantList{Gefunden, Text}, QStringLiteral("Nummer"))
                .isNull()) {
        Liste.SetAsInteger(Gefunden);
        return;
    }
    // The row's own buffer already holds the typed number, so the stored material is read through
    // the second cursor. A new row has none, and Vorher stays empty.
    QVariantList Vorher;
    if (M.State() == dsEdit) {
        if (!S.tblMatGruSuch.Active())
            S.tblMatGruSuch.Open();
        Vorher = S.tblMatGruSuch
                     .Lookup(Counter, M.FieldByName(Counter).Value(), QStringLiteral("MatListe;MatNummer"))
                     .toList();
    }
    MessageBeep(TBeepKind::Warning);
    // Clearing makes the outcome visible: a chosen material fills the number again, while after a
    // cancel it is still empty and the stored pair is put back. A row with list 3 and number "A1"
    // that was overtyped with "XX" ends as 3 and "A1" again.
    Nummer.Clear();
    cbMaterialCustomDlg();
    if (Vorher.size() == 2 && Bearbeitet(M) && Nummer.AsString().isEmpty()) {
        Liste.SetValue(Vorher.at(0));
        Nummer.SetValue(Vorher.at(1));
    }
}

void TMaterialVorgaben::cbMengeJeCloseUp()
{
    // Stores the choice at once; a closed table or a row that is just being viewed is left alone.
    if (S.tblMatGru.Active() && Bearbeitet(S.tblMatGru))
        S.tblMatGru.Post();
}

void TMaterialVorgaben::tblMatVorCalcFields(TDataSet& D)
{
    D.FieldByName(QStringLiteral("GruppeBez"))
        .SetAsString(Referenzname(S.tblSuchGruppe, D.FieldByName(QStringLiteral("Gruppe")),
                                  QStringLiteral("Bezeichnung"), QStringLiteral("Jumbo-Gruppe nicht gefunden!"),
                                  QStringLiteral("Jumbo-Gruppe noch zuordnen!")));
    // An empty symbol is a valid setting here, standing for the whole group, and not an assignment
    // still to be made.
    D.FieldByName(QStringLiteral("JumSymBez"))
        .SetAsString(Referenzname(tblJumSymNamen, D.FieldByName(QStringLiteral("JumSym")),
                                  QStringLiteral("Bezeichnung"), QStringLiteral("Jumbo-Symbol nicht gefunden!"),
                                  QStringLiteral("Alle Jumbos dieser Gruppe")));
    D.FieldByName(QStringLiteral("MatGruppeBez"))
        .SetAsString(Referenzname(S.tblMatGruSuch, D.FieldByName(QStringLiteral("MatGruppe")),
                                  QStringLiteral("Bezeichnung"), QStringLiteral("Mat.-Gruppe nicht gefunden!"),
                                  QStringLiteral("Mat.-Gruppe noch zuordnen!")));
}

void TMaterialVorgaben::luJumSymDropDown()
{
    // Narrows the choice to the row's group: group 12 gives "Gruppe=12", a closed table
    // "Gruppe=0". luJumSymCloseUp must follow, or the list would stay limited to this group for
    // other rows.
    const int Gruppe = S.tblMatVor.Active() ? S.tblMatVor.FieldByName(QStringLiteral("Gruppe")).AsInteger() : 0;
    tblJumSymListe.SetFilter(QStringLiteral("Gruppe=") + QString::number(Gruppe));
    tblJumSymListe.SetFiltered(true);
}

void TMaterialVorgaben::luJumSymCloseUp()
{
    tblJumSymListe.SetFiltered(false);
}
