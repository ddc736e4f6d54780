/*
 * Maintains the translations between planning codes and export codes, and builds the export table
 * from them. The session's tables feed the grids, while two cursors of the class's own,
 * tblTransSuch and tblSymbolSuch, search and write beside them without moving the rows shown. A
 * changed export code is copied into the matching symbol, and ExportTabelleAbgleichen later reads
 * symbols and translations to add export rows. The order and range of the two cursors are shared
 * by the methods, so each sets what it needs before searching. Tags and Rechnet mark a run or
 * look-up in progress.
 */
#include "catalogue/ExportKarte.h"

#include "catalogue/GruppenTexte.h"
#include "documents/KuerzelSchreibweise.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"

namespace {

const QString Counter = QStringLiteral("Counter");
const QString Planung = QStringLiteral("Planung");
const QString Export = QStringLiteral("Export");
const QString DSdefault = QStringLiteral("DSdefault");
const QString Bezeichnung = QStringLiteral("Bezeichnung");
const QString PlanungExport = QStringLiteral("PlanungExport");
const QString ExportOrdnung = QStringLiteral(".Export");
// Symbols of this group get only Symbol and Befund in the export table; Kasse, Privat and
// Abdingung are not filled.
constexpr int BefundGruppe = 15;

// A view's order, put back when the look-up or run that switched it ends.
class OrdnungMerken {
public:
    // A table is ordered either by index name or by field list, so both are noted. The name
    // decides on the way back, and the field list is used only when there was no name.
    explicit OrdnungMerken(TTable& T) : T(T), Name(T.IndexName()), Felder(T.IndexFieldNames()) {}
    ~OrdnungMerken()
    {
        // Nothing may leave this destructor, as it can run while another exception is unwinding. A
        // view with an unposted row keeps the switched order, so the row is not disturbed.
        try {
            if (T.State() == dsEdit || T.State() == dsInsert)
                return;
            if (!Name.isEmpty() && T.IndexName() != Name)
                T.SetIndexName(Name);
            else if (Name.isEmpty() && T.IndexFieldNames() != Felder)
                T.SetIndexFieldNames(Felder);
        } catch (...) {
        }
    }
    OrdnungMerken(const OrdnungMerken&) = delete;
    OrdnungMerken& operator=(const OrdnungMerken&) = delete;

private:
    TTable& T;
    QString Name, Felder;
};

// A flag of a view (its Tag) for the length of a run.
class TagSetzen {
public:
    // The former value is kept rather than assumed to be 0, so a nested use gives the outer one
    // its flag back.
    TagSetzen(TDataSet& D, int Wert) : D(D), Alt(D.Tag) { D.Tag = Wert; }
    ~TagSetzen() { D.Tag = Alt; }
    TagSetzen(const TagSetzen&) = delete;
    TagSetzen& operator=(const TagSetzen&) = delete;

private:
    TDataSet& D;
    int Alt;
};

void ZumBearbeiten(TDataSet& D)
{
    if (!Bearbeitet(D))
        D.Edit();
}

}  // namespace

const QString JumboNichtGefunden = QStringLiteral("Jumbo nicht gefunden !");
const QString JumboSymbolNichtGefunden = QStringLiteral("Jumbo-Symbol nicht gefunden !");
const QString ExportNeuErstellen = QStringLiteral("Möchten Sie die Export-Tabelle wirklich neu erstellen ?");

const QStringList& BefundKuerzel()
{
    static const QStringList L{"A",  "B",  "BW", "E",  "F",  "I",  "IX", "K",  "KW",
                               "PW", "R",  "RW", "SW", "T",  "TW", "WW", "X",  ")("};
    return L;
}

const QStringList& BefundAuswahl()
{
    static const QStringList L{"",   "a",  "b",  "e",  "f",  "i",  "iw", "k",  "kw",
                               "pw", "r",  "rw", "sw", "t",  "tw", "ww", "x",  ")("};
    return L;
}

QString BefundAusExport(const QString& Code)
{
    // "KW" is in the list and gives "kw"; "KM" is not, but its first letter is, so it gives "k";
    // "ZZ" gives an empty text. The comparison ignores case.
    const QString Gross = Code.toUpper();
    if (BefundKuerzel().contains(Gross))
        return Code.toLower();
    if (!Code.isEmpty() && BefundKuerzel().contains(Gross.left(1)))
        return Code.left(1).toLower();
    return QString();
}

bool TranslateSortierbar(const QString& Feld)
{
    // Each entry is also an index name once a dot is put before it, which
    // wwDBGrid5TitleButtonClick does. A new entry needs an index of that name.
    static const QStringList L{"Planung", "Jumbo", "Export", "JumboCounterRef", "Import"};
    return L.contains(Feld);
}

TExportKarte::TExportKarte(TKatalogSitzung& Sitzung) : S(Sitzung)
{
    tblTransSuch.Name = QStringLiteral("tblTransSuch");
    tblTransSuch.SetDatabaseName(QStringLiteral("Daruze"));
    tblTransSuch.SetTableName(QStringLiteral("GZSTRANSLATE.DB"));
    tblTransSuch.SetIndexName(ExportOrdnung);
    tblSymbolSuch.Name = QStringLiteral("tblSymbolSuch");
    tblSymbolSuch.SetDatabaseName(QStringLiteral("VozevaRaved"));
    tblSymbolSuch.SetTableName(QStringLiteral("GZSJumSym.DB"));
    tblSymbolSuch.SetIndexName(QStringLiteral(".Planung"));
    // The fields come first: the handlers attached afterwards write to calculated fields that must
    // exist by then.
    FelderAnlegen();
    EreignisseSetzen();
}

void TExportKarte::FelderAnlegen()
{
    SchemaFelder(S.tblTranslate, "GZSTRANSLATE.DB");
    S.tblTranslate.AddCalcField(Bezeichnung, ftString, 50);
    S.tblTranslate.SetIndexName(ExportOrdnung);
    // Five characters each; the practice system's code keeps its case, the
    // catalogue's codes are upper case.
    const auto Kuerzel = [](bool Gross) {
        // SetAsString does not come back through OnSetText, otherwise this would call itself. Code
        // that assigns with SetAsString therefore has to cut and capitalise for itself, as
        // luJumboCloseUp does.
        return [Gross](TField& F, const QString& Text) {
            const QString T = Text.left(5);
            F.SetAsString(Gross ? T.toUpper() : T);
        };
    };
    S.tblTranslate.FieldByName(Export).OnSetText = Kuerzel(false);
    S.tblTranslate.FieldByName(Planung).OnSetText = Kuerzel(true);
    S.tblTranslate.FieldByName(QStringLiteral("Jumbo")).OnSetText = Kuerzel(true);

    SchemaFelder(S.tblExport, "GZSEXPORT.DB");
    S.tblExport.AddCalcField(QStringLiteral("Nr"), ftInteger);
    S.tblExport.AddCalcField(Bezeichnung, ftString, 40);
    S.tblExport.AddCalcField(QStringLiteral("HKP"), ftString, 6);
}

void TExportKarte::EreignisseSetzen()
{
    S.tblTranslate.OnCalcFields = [this](TDataSet& D) { tblTranslateCalcFields(D); };
    S.tblExport.OnCalcFields = [this](TDataSet& D) { tblExportCalcFields(D); };
}

void TExportKarte::Schliessen()
{
    for (TTable* T : {&tblTransSuch, &tblSymbolSuch}) {
        // Each cursor has its own try, so a failure on the first does not keep the second open.
        try {
            T->Close();
        } catch (...) {
        }
    }
}

void TExportKarte::SymbolSuchOeffnen()
{
    // Leaves the cursor open, without a range and in planning order, whatever the last user did
    // with it. Callers can then search by planning code or walk all symbols.
    if (!tblSymbolSuch.Active())
        tblSymbolSuch.Open();
    tblSymbolSuch.CancelRange();
    if (tblSymbolSuch.IndexName() != QLatin1String(".Planung"))
        tblSymbolSuch.SetIndexName(QStringLiteral(".Planung"));
}

// ---------------------------------------------------------------------------
// Translations

void TExportKarte::wwDBGrid5FieldChanged(const QString& Feld)
{
    TTable& T = S.tblTranslate;
    // Only setting the flag concerns other rows; clearing it leaves the code without a default and
    // needs no further work.
    if (Feld == DSdefault && T.Active() && T.FieldByName(DSdefault).AsInteger() == 1)
        EineVorgabeJeKuerzel();
}

void TExportKarte::wwDBGrid5AfterUpdateField(const QString& Feld)
{
    if (Feld == Export)
        KuerzelInSymbol();
}

void TExportKarte::EineVorgabeJeKuerzel()
{
    TTable& T = S.tblTranslate;
    if (!T.Active() || T.IsEmpty())
        return;
    // Posted first, because the search cursor reads the stored rows and the Refresh at the end
    // would meet an open edit.
    if (Bearbeitet(T))
        T.Post();
    const QVariant Kuerzel = T.FieldByName(Export).Value();
    const int Eigene = T.FieldByName(Counter).AsInteger();
    T.DisableControls();
    struct Fortsetzen {
        TTable& T;
        ~Fortsetzen() { T.EnableControls(); }
    } Weiter{T};
    if (!tblTransSuch.Active())
        tblTransSuch.Open();
    OrdnungMerken Ordnung(tblTransSuch);
    if (tblTransSuch.IndexName() != ExportOrdnung)
        tblTransSuch.SetIndexName(ExportOrdnung);
    tblTransSuch.SetRange({Kuerzel}, {Kuerzel});
    // Destroyed in reverse order of declaration: the range goes first, then Ordnung puts the index
    // back, and the controls come on last.
    struct Freigeben {
        TTable& T;
        ~Freigeben()
        {
            try {
                T.CancelRange();
            } catch (...) {
            }
        }
    } Grenze{tblTransSuch};
    // With rows 4, 7 and 9 under one export code, 4 and 7 flagged and 7 current, Andere holds only
    // 4, and 7 stays the single default. A range of one row holds nothing to clear.
    if (tblTransSuch.RecordCount() > 1) {
        // The rows are collected first: clearing the flag moves a row in the order.
        QList<int> Andere;
        for (tblTransSuch.First(); !tblTransSuch.Eof(); tblTransSuch.Next())
            if (tblTransSuch.FieldByName(Counter).AsInteger() != Eigene
                && tblTransSuch.FieldByName(DSdefault).AsInteger() == 1)
                Andere << tblTransSuch.FieldByName(Counter).AsInteger();
        for (int Nummer : Andere) {
            if (!tblTransSuch.Locate(Counter, Nummer, 0))
                continue;
            tblTransSuch.Edit();
            tblTransSuch.FieldByName(DSdefault).SetAsInteger(0);
            tblTransSuch.Post();
        }
    }
    // The flags were cleared through the other cursor, so the view shown has to read them again.
    T.Refresh();
}

void TExportKarte::KuerzelInSymbol()
{
    TTable& T = S.tblTranslate;
    if (!T.Active() || T.IsEmpty())
        return;
    const QString Code = T.FieldByName(Planung).AsString();
    const QString Kuerzel = T.FieldByName(Export).AsString();
    // An open edit in the session's symbol view is stored before the search cursor writes to the
    // symbols, so the two do not compete for a row.
    if (Bearbeitet(S.tblJumSym))
        S.tblJumSym.Post();
    SymbolSuchOeffnen();
    if (Code.isEmpty() || !tblSymbolSuch.FindKey({Code}))
        return;
    tblSymbolSuch.Edit();
    // Each call overwrites the symbol's export code. When several translations share a planning
    // code, the one handled last stays, which in sbToJumSymbClick depends on the order of the
    // grid.
    tblSymbolSuch.FieldByName(PlanungExport).SetAsString(Kuerzel);
    tblSymbolSuch.Post();
    if (S.tblJumSym.Active() && S.tblJumSym.State() == dsBrowse)
        S.tblJumSym.Refresh();
}

void TExportKarte::sbToJumSymbClick()
{
    if (!S.tblTranslate.Active())
        return;
    if (Bearbeitet(S.tblTranslate))
        S.tblTranslate.Post();
    // Taken after the Post, which may move the row in the current order.
    const TBookmark Stelle = S.tblTranslate.GetBookmark();
    S.tblTranslate.DisableControls();
    struct Fortsetzen {
        TTable& T;
        ~Fortsetzen() { T.EnableControls(); }
    } Weiter{S.tblTranslate};
    for (S.tblTranslate.First(); !S.tblTranslate.Eof(); S.tblTranslate.Next())
        KuerzelInSymbol();
    if (S.tblTranslate.BookmarkValid(Stelle))
        S.tblTranslate.GotoBookmark(Stelle);
}

void TExportKarte::wwDBGrid5TitleButtonClick(const QString& Feld)
{
    if (!TranslateSortierbar(Feld))
        return;
    TTable& T = S.tblTranslate;
    // The edit is stored under the old order before the index changes. "Jumbo" then becomes
    // ".Jumbo", and TranslateOrdnung takes the dot off again.
    if (Bearbeitet(T))
        T.Post();
    T.SetIndexName(QLatin1Char('.') + Feld);
}

QString TExportKarte::TranslateOrdnung() const
{
    const QString N = S.tblTranslate.IndexName();
    return N.startsWith(QLatin1Char('.')) ? N.mid(1) : N;
}

std::optional<QString> JumboSuchen(TKatalogSitzung& S, int Jumbo, QString* Code)
{
    TTable& J = S.tblTmpJumbo;
    // The search moves the cursor, so it is refused while the jumbo view holds an unposted row.
    // Order and Tag are put back at the end; the row is not.
    if (!J.Active() || Bearbeitet(J))
        return std::nullopt;
    OrdnungMerken Ordnung(J);
    // Only jumbos whose planning symbol exists count.
    TagSetzen Filter(J, 1);
    if (J.IndexFieldNames() != Counter)
        J.SetIndexFieldNames(Counter);
    if (!J.FindKey({Jumbo}))
        return std::nullopt;
    bool Gilt = true;
    // The filter rule is asked directly about the row found, with Tag 1 in force. A jumbo it
    // rejects counts as not found.
    S.tblTmpJumboFilterRecord(J, Gilt);
    if (!Gilt)
        return std::nullopt;
    if (Code)
        *Code = J.FieldByName(Planung).AsString();
    return J.FieldByName(Bezeichnung).AsString();
}

void TExportKarte::tblTranslateCalcFields(TDataSet& D)
{
    // Rechnet stops re-entry: should the look-up cause a row to be calculated again, the inner
    // call returns at once. Ende clears it even when the look-up throws.
    if (JumboListeOffen() || Rechnet)
        return;
    Rechnet = true;
    struct Ende {
        bool& R;
        ~Ende() { R = false; }
    } Fertig{Rechnet};
    const auto Name = JumboSuchen(S, D.FieldByName(QStringLiteral("JumboCounterRef")).AsInteger());
    D.FieldByName(Bezeichnung).SetAsString(Name ? *Name : JumboNichtGefunden);
}

void TExportKarte::luJumboDropDown()
{
    // Tag stays 1 while the list is open; luJumboCloseUp sets it back to 0 on every way out.
    S.tblTmpJumbo.Tag = 1;
    if (S.tblTmpJumbo.Active())
        S.tblTmpJumbo.First();
}

void TExportKarte::luJumboCloseUp(std::optional<int> Jumbo)
{
    TTable& J = S.tblTmpJumbo;
    TTable& T = S.tblTranslate;
    struct FilterAus {
        TTable& J;
        ~FilterAus() { J.Tag = 0; }
    } Aus{J};
    if (!Jumbo || !T.Active())
        return;
    QString Code;
    // Checked again here, so a jumbo without a valid symbol is never assigned. The same call
    // delivers the planning code for the Jumbo field.
    if (!JumboSuchen(S, *Jumbo, &Code))
        return;
    if (T.IsEmpty() && !Bearbeitet(T))
        return;
    ZumBearbeiten(T);
    T.FieldByName(QStringLiteral("JumboCounterRef")).SetAsInteger(*Jumbo);
    T.FieldByName(QStringLiteral("Jumbo")).SetAsString(Code.left(5).toUpper());
    // JumboSuchen has put Tag back to 1, and the guard clears it only after the Post. It is
    // cleared here so that nothing the Post sets off still sees the list as open.
    J.Tag = 0;
    T.Post();
}

// ---------------------------------------------------------------------------
// Export map

int TExportKarte::SpeedButton7Click()
{
    const int Antwort =
        MessageDlg(ExportNeuErstellen, mtWarning, mbYes | mbNo);
    // Both answers run the comparison: Yes empties the table first, anything else keeps its rows
    // and adds only the missing symbols.
    return ExportTabelleAbgleichen(Antwort == mrYes);
}

QString TExportKarte::KasseFuer(const QString& Code, const QString& PlanungExport)
{
    // The first translation of the symbol's own code that is not one of the
    // underscored internal codes; without one the symbol's export code.
    tblTransSuch.SetRange({Code}, {Code});
    for (tblTransSuch.First(); !tblTransSuch.Eof(); tblTransSuch.Next()) {
        const QString Kuerzel = tblTransSuch.FieldByName(Export).AsString();
        if (!Kuerzel.startsWith(QLatin1Char('_')))
            return Kuerzel;
    }
    return PlanungExport;
}

int TExportKarte::ExportTabelleAbgleichen(bool Loeschen)
{
    TTable& Karte = S.tblExport;
    if (!Karte.Active())
        Karte.Open();
    if (Bearbeitet(Karte))
        Karte.Post();
    TagSetzen Aussetzen(Karte, 1);
    Karte.DisableControls();
    // Declared before Schreiben and Scope, so it runs after both are gone and the Refresh reads
    // the finished state. Failures are swallowed so that EnableControls is reached. The index goes
    // back to the Export order that the constructor chose.
    struct Ende {
        TExportKarte& K;
        TTable& Karte;
        ~Ende()
        {
            try {
                K.tblTransSuch.CancelRange();
                K.tblTransSuch.SetIndexName(ExportOrdnung);
                K.tblTransSuch.Close();
            } catch (...) {
            }
            Karte.Tag = 0;
            try {
                Karte.Refresh();
            } catch (...) {
            }
            Karte.EnableControls();
        }
    } Fertig{*this, Karte};

    // The rows are written through a cursor of their own in one transaction:
    // the delete never stands without the new rows.
    TTable Schreiben;
    Schreiben.SetDatabaseName(Karte.DatabaseName());
    Schreiben.SetTableName(Karte.TableName());
    Schreiben.SetIndexName(QStringLiteral("Symbol."));
    Schreiben.Open();
    TTransactionScope Scope(*Schreiben.DatabaseObject());
    if (Loeschen)
        for (Schreiben.First(); !Schreiben.IsEmpty(); Schreiben.First())
            Schreiben.Delete();

    SymbolSuchOeffnen();
    if (!tblTransSuch.Active())
        tblTransSuch.Open();
    tblTransSuch.SetIndexName(QStringLiteral(".Planung"));
    int Neu = 0;
    for (tblSymbolSuch.First(); !tblSymbolSuch.Eof(); tblSymbolSuch.Next()) {
        const QString Code = tblSymbolSuch.FieldByName(Planung).AsString();
        // Existing rows are never overwritten. Rows added in this run are found too, so two
        // symbols with the same planning code give one export row.
        if (Code.isEmpty() || Schreiben.FindKey({Code}))
            continue;
        const QString Hkp = tblSymbolSuch.FieldByName(PlanungExport).AsString();
        Schreiben.Append();
        Schreiben.FieldByName(QStringLiteral("Symbol")).SetAsString(Code);
        Schreiben.FieldByName(QStringLiteral("Befund")).SetAsString(BefundAusExport(Hkp));
        if (tblSymbolSuch.FieldByName(QStringLiteral("Gruppe")).AsInteger() != BefundGruppe) {
            TField& Kasse = Schreiben.FieldByName(QStringLiteral("Kasse"));
            Kasse.SetAsString(KasseFuer(Code, Hkp));
            // Read back from the field, so Privat and Abdingung start from the code Kasse holds.
            Schreiben.FieldByName(QStringLiteral("Privat")).SetAsString(KuerzelKleinschreiben(Kasse.AsString()));
            Schreiben.FieldByName(QStringLiteral("Abdingung")).SetAsString(Kasse.AsString());
        }
        Schreiben.Post();
        ++Neu;
    }
    Scope.Commit();
    return Neu;
}

void TExportKarte::tblExportCalcFields(TDataSet& D)
{
    // The look-up below moves tblSymbolSuch, the cursor ExportTabelleAbgleichen walks, so it must
    // not run during that walk.
    if (ExportRechnetNicht())
        return;
    D.FieldByName(QStringLiteral("Nr")).SetAsInteger(D.RecNo());
    const QString Code = D.FieldByName(QStringLiteral("Symbol")).AsString();
    if (!tblSymbolSuch.Active())
        tblSymbolSuch.Open();
    if (!Code.isEmpty() && tblSymbolSuch.FindKey({Code})) {
        D.FieldByName(Bezeichnung).SetAsString(tblSymbolSuch.FieldByName(QStringLiteral("Beschreibung")).AsString());
        D.FieldByName(QStringLiteral("HKP")).SetAsString(tblSymbolSuch.FieldByName(PlanungExport).AsString());
    } else {
        // HKP is not set here; only the description tells that the symbol is missing.
        D.FieldByName(Bezeichnung).SetAsString(JumboSymbolNichtGefunden);
    }
}

bool TExportKarte::ExportZeileMarkiert(const QString& Symbol) const
{
    if (Symbol.isEmpty() || !S.tblJumSym.Active() || S.tblJumSym.IsEmpty())
        return false;
    return Symbol == S.tblJumSym.FieldByName(Planung).AsString();
}

void TExportKarte::dsExportDataChange(const TField* Field)
{
    // A given Field means a value changed within the row; only a move to another row, reported
    // without one, is followed.
    if (Field || ExportRechnetNicht())
        return;
    TTable& T = S.tblTranslate;
    // FindKey compares with the leading field of the current order, so the translations follow
    // only when sorted by Planung. An unposted translation is not left.
    if (!T.Active() || Bearbeitet(T) || TranslateOrdnung() != Planung || S.tblExport.IsEmpty())
        return;
    const QString Code = S.tblExport.FieldByName(QStringLiteral("Symbol")).AsString();
    if (!Code.isEmpty())
        T.FindKey({Code});
}
