#include "catalogue/KatalogRahmen.h"

#include "catalogue/KatalogSitzung.h"
#include "lib/jximports/system/MessageDlg.h"

#include <array>

const QString BearbeitungAbbrechen =
    QStringLiteral("Bearbeitung abbrechen.\rSollen die Daten noch gespeichert werden ?");

const QStringList& KatalogSeiten()
{
    static const QStringList Seiten{
        QStringLiteral("Jumbos"),        QStringLiteral("Symbole"),      QStringLiteral("Kassen-Ref."),
        QStringLiteral("Gruppen"),       QStringLiteral("Patinfo-Texte"), QStringLiteral("Befund"),
        QStringLiteral("Import/Export"), QStringLiteral("Ausblenden"),   QStringLiteral("Mat.-Vorgaben"),
        QStringLiteral("VezIrudu"),      QStringLiteral("Regelversorgung"), QStringLiteral("Defekt-Symbole")};
    return Seiten;
}

int DesignIndex(int TabIndex, const QStringList& VorhandeneSeiten)
{
    // "Jumbos", "Gruppen", "Befund" and "Import/Export" are never removed.
    static const std::array<int, 8> Entfernbar{ksSymbole,    ksKassenRef,   ksPatinfoTexte,    ksAusblenden,
                                               ksMatVorgaben, ksVezIrudu,   ksRegelversorgung, ksDefektSymbole};
    int B = TabIndex;
    for (int Seite : Entfernbar)
        if (!VorhandeneSeiten.contains(KatalogSeiten().at(Seite)) && B >= Seite)
            ++B;
    return B;
}

int SeitenHilfeKontext(int Design, int Bisher)
{
    static const std::array<int, 12> Kontexte{4, 10, -1, 11, 12, 13, 60, 69, 70, 71, 72, 73};
    if (Design < 0 || Design >= static_cast<int>(Kontexte.size()) || Kontexte[static_cast<size_t>(Design)] < 0)
        return Bisher;
    return Kontexte[static_cast<size_t>(Design)];
}

TListenKnopf ListenKnopf(int Design)
{
    switch (Design) {
    case ksKassenRef:
    case ksAusblenden:
    case ksMatVorgaben: return {false, QString()};
    case ksImportExport: return {true, QStringLiteral("Ausdruck der Import/Export-Liste")};
    case ksRegelversorgung: return {true, QStringLiteral("Ausdruck der Regelversorgungs-Liste")};
    default: return {true, QStringLiteral("Ausdruck der Planungsjumbo-Liste")};
    }
}

TButtonSet NaviKnoepfe(int Design, bool Eingeschraenkt)
{
    if (Design != ksJumbos)
        return {nbPost};
    TButtonSet Knoepfe{nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost};
    if (Eingeschraenkt) {
        Knoepfe.Exclude(nbInsert);
        Knoepfe.Exclude(nbDelete);
    }
    return Knoepfe;
}

const QStringList& NaviHints()
{
    static const QStringList Hints{
        QStringLiteral("Erster Datensatz"),     QStringLiteral("Sprung zurück"),
        QStringLiteral("Vorheriger Satz"),      QStringLiteral("Nächster Datensatz"),
        QStringLiteral("Sprung vorwärts"),      QStringLiteral("Letzter Datensatz"),
        QStringLiteral("Neuer Datensatz"),      QStringLiteral("Datensatz löschen"),
        QStringLiteral("Datensatz bearbeiten"), QStringLiteral("Änderungen speichern (F4)"),
        QStringLiteral("Änderungen rückgängig"), QStringLiteral("Datensatz neu einlesen"),
        QStringLiteral("Markierung setzen"),    QStringLiteral("Zur Markierung springen")};
    return Hints;
}

// ---------------------------------------------------------------------------
// The session's part of the frame

namespace {

bool InBearbeitung(const TDataSet& D)
{
    return D.Active() && (D.State() == dsEdit || D.State() == dsInsert);
}

bool Leer(const TDataSet& D, const char* Feld)
{
    return D.FieldByName(QLatin1String(Feld)).AsString().isEmpty();
}

// A translation or export row the user typed into is kept: the page's own
// tables are stored without a question, as they always were when edited; a
// new row nobody typed into goes.
void UebersetzungAbschliessen(TTable& T)
{
    if (!InBearbeitung(T))
        return;
    if (T.State() == dsInsert && !T.Modified())
        T.Cancel();
    else
        T.Post();
}

}  // namespace

void PostenWennGefuellt(TDataSet& D, const char* Feld)
{
    if (!InBearbeitung(D))
        return;
    if (Leer(D, Feld))
        D.Cancel();
    else
        D.Post();
}

bool TKatalogSitzung::SchliessenAbfragen()
{
    for (TTable* T : {&tblTranslate, &tblExport})
        UebersetzungAbschliessen(*T);
    // The texts and the defect groups have no owner row that their editing
    // would put into edit state: they are asked for themselves.
    // A cost bearer typed into is no part of the symbol: it is asked for
    // itself; a new one nobody typed into goes without a question.
    bool Offen = KostentraegerGetippt();
    for (TTable* T : {static_cast<TTable*>(&tblJumSym), &tblMatGru, &tblMatVor, &tblRV, &tblGruppe, &tblTexte,
                      &tblGruTexte, static_cast<TTable*>(&tblDefGru)})
        Offen = Offen || InBearbeitung(*T);
    if (!Offen) {
        KostentraegerBeenden();
        return true;
    }
    MessageBeep(TBeepKind::Question);
    switch (MessageDlg(BearbeitungAbbrechen, mtConfirmation, mbYes | mbNo | mbAbort)) {
    case mrYes:
        // The cost bearer first: the jumbo and lines stored with the symbol
        // belong to the cost bearer shown.
        KostentraegerBeenden();
        PostenWennGefuellt(tblArtNot, "Nummer");
        for (TTable* T : {static_cast<TTable*>(&tblJumSym), &tblGruppe, &tblTexte, &tblGruTexte, &tblMatGru,
                          &tblMatVor, static_cast<TTable*>(&tblDefGru)})
            if (InBearbeitung(*T))
                T->Post();
        if (InBearbeitung(tblRV) && !Leer(tblRV, "Nummer"))
            tblRV.Post();
        return true;
    case mrNo:
        // The group's rules and spans first: dropping the group would
        // otherwise store its details as the group's view is refreshed.
        for (TTable* T : {&tblGrNot, &tblSpanne})
            if (InBearbeitung(*T))
                T->Cancel();
        for (TTable* T : {&tblRV, &tblTexte, &tblGruTexte, &tblGruppe, static_cast<TTable*>(&tblJumSym), &tblMatGru,
                          &tblMatVor, static_cast<TTable*>(&tblDefGru)})
            if (InBearbeitung(*T))
                T->Cancel();
        // The cost bearer last: the jumbo follows it, and a line still being
        // edited would be stored as the jumbo's lines are read again.
        if (InBearbeitung(tblKoTr))
            tblKoTr.Cancel();
        return true;
    default:
        return false;
    }
}

void TKatalogSitzung::SeiteGewechselt(int Design)
{
    if (Design == ksImportExport) {
        tblTmpJumbo.SetIndexName(QStringLiteral("byPlanung"));
        if (!tblExport.Active())
            tblExport.Open();
        if (tblJumSym.Active() && !tblJumSym.IsEmpty())
            tblExport.FindKey({tblJumSym.FieldByName(QStringLiteral("Planung")).Value()});
        if (!tblTranslate.Active())
            tblTranslate.Open();
        return;
    }
    if (Design == ksKassenRef || Design == ksAusblenden || Design == ksMatVorgaben || Design == ksRegelversorgung)
        return;
    if (tblTranslate.Active()) {
        UebersetzungAbschliessen(tblTranslate);
        tblTranslate.Close();
    }
    tblTmpJumbo.SetIndexName(QStringLiteral("idxJumSym"));
}
