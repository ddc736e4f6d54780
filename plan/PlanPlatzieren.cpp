// Placing planning items: a click, a drag or a jaw click becomes plan records
// of the current booking and level under the catalogue's rules, and a level
// can be cleared. The choice is the current rows of the catalogue module.
#include "plan/PlanSitzung.h"
#include "plan/PlanKopf.h"

#include "plan/PlanCursor.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/PlanKuerzel.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "platform/engine/TTransactionScope.h"

#include <optional>
#include <utility>

namespace {
const QChar CR(13);
// The records an overwrite the user agreed to replaces, as the placement
// rules found them; the placement deletes them once the new planning is
// stored, so a placement that fails keeps them.
QVariantList UeberschriebeneSaetze;
const QString Buchung_ = QStringLiteral("Buchung");
const QString PlanungNr_ = QStringLiteral("PlanungNr");
const QString Zahn_ = QStringLiteral("Zahn");
const QString Planung_ = QStringLiteral("Planung");
const QString Jumbo_ = QStringLiteral("Jumbo");
const QString Gruppe_ = QStringLiteral("Gruppe");
const QString Counter_ = QStringLiteral("Counter");
const QString PrimaerIndex = QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo");
// With booking, level and tooth given, the rows come in order of Gruppe, on which KleinsteGruppe
// relies.
const QString GruppenIndex = QStringLiteral("Buchung;PlanungNr;Zahn;Gruppe");

int Wert(const TDataSet& T, const QString& Feld)
{
    return T.FieldByName(Feld).AsInteger();
}

// The plan table limited to one tooth of the current level. Its master link
// refuses a range, so it is detached for the time and attached again.
class TPlanungAufZahn {
public:
    // A pending edit is posted before the range is set. The controls stay off until the
    // destructor, so the cursor's jumps do not reach the screen. While the object lives, counts,
    // searches and loops on tblPlanung see this one tooth.
    TPlanungAufZahn(TPlanSitzung& S, int Zahn) : T(S.tblPlanung)
    {
        if (InBearbeitung(T))
            T.Post();
        T.DisableControls();
        const QVariantList Schluessel{S.GezeigteBuchung(), S.AktuelleEbene(), Zahn};
        Bereich.emplace(T, Schluessel, Schluessel);
    }
    // Errors of the last post are swallowed, since a destructor must not throw. The range ends
    // before the controls come back, so they do not show the single tooth.
    ~TPlanungAufZahn()
    {
        try {
            if (InBearbeitung(T))
                T.Post();
        } catch (...) {
        }
        Bereich.reset();
        T.EnableControls();
    }
    TPlanungAufZahn(const TPlanungAufZahn&) = delete;
    TPlanungAufZahn& operator=(const TPlanungAufZahn&) = delete;

private:
    TTable& T;
    // optional lets the range begin after the post in the constructor and end before the controls
    // return. A plain member would be built too early and end too late.
    std::optional<TLoserBereich> Bereich;
};


// Falls back to the number, as in "Gruppe [7]", when there is no description, so a refusal can
// still name the group.
QString GruppenText(TTable& Gruppen, int Gruppe)
{
    TabelleOeffnen(Gruppen);
    const QVariant Text = Gruppen.Lookup(Counter_, Gruppe, QStringLiteral("Beschreibung"));
    return Text.isNull() ? QStringLiteral("Gruppe [%1]").arg(Gruppe) : Text.toString();
}

// Indexed by a rule's Flag, 0 to 4, in the order of the cases in RegelZaehne; the two must change
// together.
const char* const RegelOrte[5] = {"auf gleichem Zahn", "auf Nachbar-Zahn", "auf gleichem Kiefer",
                                  "in gleichem Quadrant", "in der Arbeit"};

// The teeth a group rule looks at, by its scope.
QList<int> RegelZaehne(TPlanSitzung& S, int Flag, int Zahn)
{
    QList<int> Zaehne;
    const int Kiefer = KieferVonZahn(Zahn);
    auto Quadrant = [&](int Q) {
        for (int N = 1; N <= 8; ++N)
            Zaehne << Q * 10 + N;
    };
    switch (Flag) {
    case 0:
        Zaehne << Zahn;
        break;
    case 1:
        for (int Nachbar : {S.NaechsterZahn(Zahn), S.VorigerZahn(Zahn)})
            if (Nachbar >= 1)
                Zaehne << Nachbar;
        break;
    case 2:
        Quadrant(Kiefer == 1 ? 1 : 3);
        Quadrant(Kiefer == 1 ? 2 : 4);
        break;
    case 3:
        Quadrant(QuadrantVonZahn(Zahn));
        break;
    case 4:
        for (int Q = 1; Q <= 4; ++Q)
            Quadrant(Q);
        break;
    // An unknown scope gives no teeth, so PlanungPruefen finds nothing to refuse and does not
    // reach RegelOrte with a Flag outside its five entries.
    default:
        break;
    }
    return Zaehne;
}
}  // namespace

// ---------------------------------------------------------------------------
// Small look-ups

int TPlanSitzung::SymbolWert(const char* Feld) const
{
    // A missing module, closed table or empty table reads as 0, which looks like a normal value.
    // PlanungSetzen therefore tests the table itself before it uses the row.
    return GzsDB && GzsDB->tblJumSymb.Active() && !GzsDB->tblJumSymb.IsEmpty()
               ? GzsDB->tblJumSymb.FieldByName(QLatin1String(Feld)).AsInteger()
               : 0;
}

int TPlanSitzung::JumboWert(const char* Feld) const
{
    return GzsDB && GzsDB->tblJumbo.Active() && !GzsDB->tblJumbo.IsEmpty()
               ? GzsDB->tblJumbo.FieldByName(QLatin1String(Feld)).AsInteger()
               : 0;
}

bool TPlanSitzung::ZahnHatPlanung(int Ebene, int Zahn)
{
    TSuchBereich Bereich(tblPlanSuch, GruppenIndex, {GezeigteBuchung(), Ebene, Zahn});
    return !tblPlanSuch.IsEmpty();
}

// tblPlanSuch is shared by these look-ups, so the index found is put back after the search. Jumbo
// is left out of the key, so the symbol counts with whichever jumbo.
bool TPlanSitzung::SymbolAufEbene(int Ebene, int Zahn, int Symbol)
{
    TabelleOeffnen(tblPlanSuch);
    const QString Index = tblPlanSuch.IndexFieldNames();
    tblPlanSuch.SetIndexFieldNames(PrimaerIndex);
    const bool Gefunden = tblPlanSuch.FindKey({GezeigteBuchung(), Ebene, Zahn, Symbol});
    tblPlanSuch.SetIndexFieldNames(Index);
    return Gefunden;
}

bool TPlanSitzung::GruppeAufEbene(int Ebene, int Zahn, int Gruppe)
{
    TabelleOeffnen(tblPlanSuch);
    const QString Index = tblPlanSuch.IndexFieldNames();
    tblPlanSuch.SetIndexFieldNames(GruppenIndex);
    const bool Gefunden = tblPlanSuch.FindKey({GezeigteBuchung(), Ebene, Zahn, Gruppe});
    tblPlanSuch.SetIndexFieldNames(Index);
    return Gefunden;
}

// The index sorts by Gruppe last, so the first row of the range has the smallest. -1 stands for a
// tooth without records and is not in the list that EinzelnPlatzieren compares with.
int TPlanSitzung::KleinsteGruppe(int Ebene, int Zahn)
{
    TSuchBereich Bereich(tblPlanSuch, GruppenIndex, {GezeigteBuchung(), Ebene, Zahn});
    if (tblPlanSuch.IsEmpty())
        return -1;
    tblPlanSuch.First();
    return Wert(tblPlanSuch, Gruppe_);
}

// A gap counts as closed when the mark stands in the findings or on the level shown, so a closure
// that is only planned already changes which teeth are neighbours.
bool TPlanSitzung::Lueckenschluss(int Zahn)
{
    const int Befund = BefundEbene();
    const QString Kuerzel = QStringLiteral(")(");
    return KuerzelAufZahn(Befund, Zahn, Kuerzel, false) || KuerzelAufZahn(AktuelleEbene(), Zahn, Kuerzel, false);
}

// The free function does the stepping and asks through the lambda whether a gap is closed. Without
// the leading :: the name would mean this method.
int TPlanSitzung::NaechsterZahn(int Zahn)
{
    return ::NaechsterZahn(Zahn, [this](int Z) { return Lueckenschluss(Z); });
}

int TPlanSitzung::VorigerZahn(int Zahn)
{
    return ::VorigerZahn(Zahn, [this](int Z) { return Lueckenschluss(Z); });
}

bool TPlanSitzung::KuerzelAufZahn(int Ebene, int Zahn, const QString& Kuerzel, bool Nur)
{
    return TPlanKuerzel(*this).KuerzelAufZahn(Ebene, Zahn, Kuerzel, Nur);
}

bool TPlanSitzung::ExportKuerzelSuchen(int Symbol)
{
    return TPlanKuerzel(*this).ExportKuerzelSuchen(Symbol);
}

int TPlanSitzung::ZaehneImKiefer(int Kiefer, bool OhneGruppen)
{
    return TPlanKuerzel(*this).ZaehneImKiefer(Kiefer, OhneGruppen);
}

// The sums are only marked as out of date, on the button and in the flag; they are not calculated
// here.
void TPlanSitzung::Aendern()
{
    Anzeige.btnSumme.RoteSchrift = true;
    SummenVeraltet = true;
}

// ---------------------------------------------------------------------------
// Chart events

void TPlanSitzung::ZahnSchemaZahnClick(QObject* Sender, int Zahn, TShiftState Shift)
{
    // Zahn is a tooth from 11 up, or 1 or -1 for a whole jaw. With Ctrl the click deletes,
    // otherwise it places what the catalogue's current rows say. A disabled chart takes no click
    // at all.
    if (Schema && Schema->Active() && !ZahnSchemaPhoto().isEnabled())
        return;
    const int Ebene = AktuelleEbene();
    if (Shift.testFlag(ssCtrl)) {
        // On a jaw number Ctrl empties the whole level after a question; on a tooth it deletes
        // that tooth's records without one.
        if (Zahn < 10) {
            cmPlanungLeerenClick();
            return;
        }
        {
            TPlanungAufZahn Sicht(*this, Zahn);
            ZeilenLoeschen(tblPlanung);
        }
        ZahnschemaNeuZeichnen();
        Aendern();
        if (Ebene == 0)
            BefundGeaendert = true;
        Anzeige.Melden();
        return;
    }
    // A catalogue reopened for the plan's laboratory refills the group bar
    // and moves the symbol table while a findings button stays pressed: the
    // click places what the bar shows.
    if (GzsDB && IstBefundEbene(Ebene) && !Anzeige.VezIruduModus)
        BefundSymbolFolgen();
    if (Anzeige.AktiveSeite == TPlanSeite::tshZahnschemaPhoto && !Anzeige.SymbolGewaehlt && !Anzeige.VezIruduModus)
        return;
    if (!GzsDB)
        return;

    const int Symbol = SymbolWert("Counter");
    // With several jumbos and none chosen yet, the user is asked first. JumboGewaehlt is set at
    // the end of the click, so the next teeth of a drag do not ask again.
    if (!JumboGewaehlt && GzsDB->tblJumbo.Active() && GzsDB->tblJumbo.RecordCount() > 1 && Symbol != -4 &&
        Symbol != -7 && Anzeige.tbJumbo.Tag == 0) {
        NachrichtenVerarbeiten();
        JumboWaehlen();
    }

    const int Gruppe = SymbolWert("Gruppe");
    // A jaw number goes to the jaw placement only for symbols -2 and -1 and groups 6 and 9. Other
    // symbols are placed once, under the jaw number itself.
    if (Anzeige.VezIruduModus)
        VezIruduPlatzieren(Sender, Zahn);
    else if ((Zahn == 1 || Zahn == -1) && (Symbol == -2 || Symbol == -1 || Gruppe == 6 || Gruppe == 9))
        KieferPlatzieren(Zahn);
    else
        EinzelnPlatzieren(Zahn);

    JumboGewaehlt = true;
    if (Ebene == 0)
        BefundGeaendert = true;
    Anzeige.Melden();
}

void TPlanSitzung::ZahnSchemaPhotoMouseDown(TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button == mbLeft)
        ZugStartZahn = ZahnSchemaPhoto().GetZahnNo(X, Y);
}

void TPlanSitzung::ZahnSchemaMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZahnschemaPhoto& Chart = ZahnSchemaPhoto();
    if (Button == mbRight) {
        PopupZahn = Chart.GetZahnNo(X, Y);
        return;
    }
    if (Button != mbLeft)
        return;
    // Clears both ends on each return below. A later release without a press on the chart then
    // finds ZugStartZahn at 0, fails the test for 11 and places nothing.
    struct Ende {
        TPlanSitzung& S;
        ~Ende() { S.ZugStartZahn = S.ZugEndZahn = 0; }
    } Zuruecksetzen{*this};
    if (!Schema || !Schema->Active() || ZugStartZahn < 11)
        return;
    ZugEndZahn = Chart.GetZahnNo(X, Y);
    const int Start = ZugStartZahn;
    const int Ziel = ZugEndZahn;
    // The drag must end on a tooth of the same jaw. Start and end may be equal, so a plain click
    // is a drag over one tooth.
    if (Ziel == 1 || Ziel == -1 || Ziel < 11 || KieferVonZahn(Start) != KieferVonZahn(Ziel))
        return;
    auto Klick = [&](int Zahn) { ZahnSchemaZahnClick(&Chart, Zahn, Shift); };
    if (QuadrantVonZahn(Start) == QuadrantVonZahn(Ziel)) {
        // Works in both directions: 14 to 16 clicks 14, 15, 16, and 16 to 14 the same teeth
        // backwards. The end is tested after the click, so the last tooth is included.
        const int Schritt = Ziel >= Start ? 1 : -1;
        for (int Zahn = Start;; Zahn += Schritt) {
            Klick(Zahn);
            if (Zahn == Ziel)
                break;
        }
        return;
    }
    // Across the midline: down to the quadrant's first tooth, then on from
    // its neighbour across. A gap closure there makes the neighbour step
    // come back to the same first tooth; the run then goes on from the other
    // quadrant's second tooth, so it never passes a number that is no tooth.
    const int Erster = (Start / 10) * 10 + 1;
    // Example: a drag from 13 to 22 clicks 13, 12 and 11 here. With 21 as the neighbour of 11, the
    // second loop goes on with 21 and 22.
    for (int Zahn = Start; Zahn >= Erster; --Zahn)
        Klick(Zahn);
    const int AndererErster = (Ziel / 10) * 10 + 1;
    int Weiter = VorigerZahn(Erster);
    if (Weiter / 10 != Ziel / 10)
        Weiter = AndererErster + 1;
    for (int Zahn = Weiter; Zahn <= Ziel; ++Zahn)
        Klick(Zahn);
}

// ---------------------------------------------------------------------------
// Jaw and single placement

void TPlanSitzung::KieferPlatzieren(int Kiefer)
{
    // A jaw click may set many teeth. The step is counted up once and the flag stays on for each
    // placement, so that they belong to one undo step.
    UndoVerbinden = true;
    ++UndoSchritt;
    struct Ende {
        TPlanSitzung& S;
        ~Ende() { S.UndoVerbinden = false; }
    } Zuruecksetzen{*this};

    const int Ebene = AktuelleEbene();
    const int Symbol = SymbolWert("Counter");
    const int Gruppe = SymbolWert("Gruppe");
    const int Q1 = Kiefer == 1 ? 1 : 3;
    const int Q2 = Kiefer == 1 ? 2 : 4;
    // Reference jumbos follow only a placement that went through. The last branch calls
    // PlanungSetzen directly, so -2 and -1 bring none.
    auto Setzen = [&](int Zahn) {
        if (PlanungSetzen(Zahn))
            ReferenzJumbosEinfuegen(Zahn);
    };

    // Tested first, whatever the group: such a symbol is placed once for the jaw, on 18 or 48, and
    // not on each tooth.
    if (SymbolWert("DrawAs") == 2) {
        Setzen(Kiefer == 1 ? 18 : 48);
    } else if (Gruppe == 6) {
        for (int Q : {Q1, Q2})
            for (int N = 1; N <= 7; ++N) {
                const int Zahn = Q * 10 + N;
                // The tooth is filled if this level marks it with -2, or if the findings do and
                // the level has no planning there. A tooth marked in the findings but planned
                // otherwise is passed over, and the eighth teeth are not in the loop.
                if ((SymbolAufEbene(0, Zahn, -2) && !ZahnHatPlanung(Ebene, Zahn)) || SymbolAufEbene(Ebene, Zahn, -2))
                    Setzen(Zahn);
            }
    } else if (Gruppe == 9) {
        for (int Q : {Q1, Q2})
            for (int N = 1; N <= 8; ++N) {
                const int Zahn = Q * 10 + N;
                // Group 9 goes only on teeth that already have group 6 or 7 on this level, so
                // those must be placed first.
                if (GruppeAufEbene(Ebene, Zahn, 6) || GruppeAufEbene(Ebene, Zahn, 7))
                    Setzen(Zahn);
            }
    } else if (Symbol == -2 || Symbol == -1) {
        // The order runs from the midline outwards on both sides: 11, 21, 12, 22. Symbol -1 clears
        // each tooth, while -2 leaves teeth with planning untouched.
        for (int N = 1; N <= 8; ++N)
            for (int Q : {Q1, Q2}) {
                const int Zahn = Q * 10 + N;
                if (Symbol == -1 || !ZahnHatPlanung(Ebene, Zahn))
                    PlanungSetzen(Zahn);
            }
    }
}

void TPlanSitzung::EinzelnPlatzieren(int Zahn)
{
    static const QList<int> BefundUnterPlanung{0, 2, 5, 6, 7, 9, 12, 14, 16};
    const int Ebene = AktuelleEbene();
    const bool BefundZeigen = Settings.BefundAufPlanungAnzeigen;
    const bool SchemaAktiv = Schema && Schema->Active();
    // Findings drawn on a tooth without planning are wiped before its first planning is drawn, if
    // their smallest group is in the list. Only the picture changes; the records of level 0 stay.
    if (BefundZeigen && !ZahnHatPlanung(Ebene, Zahn) && BefundUnterPlanung.contains(KleinsteGruppe(0, Zahn)) &&
        SchemaAktiv) {
        Schema->ClearSymbols(Zahn);
        if (Zahn >= 11)
            Schema->ZahnZeichnen(Zahn);
    }
    if (!PlanungSetzen(Zahn))
        return;
    if (BefundZeigen && SchemaAktiv && QList<int>({0, 2, 12, 16}).contains(SymbolWert("Gruppe"))) {
        bool Befund = false;
        for (int Gruppe : {5, 6, 7, 8, 9, 14})
            Befund = Befund || GruppeAufEbene(0, Zahn, Gruppe);
        if (Befund)
            ZahnschemaNeuZeichnen();
    }
    // Set only after the main placement, which has noted its own undo step by then; the reference
    // jumbos placed next join it.
    UndoVerbinden = true;
    struct Ende {
        TPlanSitzung& S;
        ~Ende() { S.UndoVerbinden = false; }
    } Zuruecksetzen{*this};
    ReferenzJumbosEinfuegen(Zahn);
}

// ---------------------------------------------------------------------------
// One placement

void TPlanSitzung::SymbolMitMaskeZeichnen(int Zahn, int Symbol, int Defekt)
{
    // A mask stored for this picture and tooth takes precedence over the plain symbol. If drawing
    // it fails an exception is thrown, and PlanungSetzen relies on that, since it draws before it
    // writes.
    TabelleOeffnen(tblJumSym);
    TabelleOeffnen(tblMaske);
    tblJumSym.FindKey({Symbol});
    const QString Key = QStringLiteral("Counter");
    auto Feld = [&](const char* Name) { return tblJumSym.Lookup(Key, Symbol, QLatin1String(Name)); };
    const int Link = Feld("LinkDraufsicht").toInt();
    if (tblMaske.FindKey({Link, Zahn})) {
        if (!MaskenSymbolZeichnen(Zahn, tblMaske.FieldByName(QStringLiteral("MaskenNr")).AsInteger(), Link))
            throw Exception(QStringLiteral("Kopiervorgang der Bitmaps ist fehlgeschlagen.") + CR +
                            QStringLiteral("          Bitte bei KALVOR anrufen!"));
        return;
    }
    Schema->AddSymbol(Zahn, Link, Feld("DrawAs").toInt(), Feld("Primaerteil").toBool(), Defekt,
                      Feld("DefektSymbol").toInt(), Feld("Prio").toInt());
    if (ErsetztDenZahn(Link, Feld("Prio").toInt()) && Zahn >= 11)
        Schema->ZahnZeichnen(Zahn);
}

// Clears a tooth and draws its remaining records of the level again.
void TPlanSitzung::ZahnNeuZeichnen(int Zahn)
{
    if (!Schema || !Schema->Active())
        return;
    // The tooth is emptied and its records are drawn in ZahnIndex order, the order in which
    // PlanungSetzen numbered them.
    Schema->ClearSymbols(Zahn);
    TSuchBereich Bereich(tblPlanSuch, QStringLiteral("Buchung;PlanungNr;Zahn;ZahnIndex"),
                         {GezeigteBuchung(), AktuelleEbene(), Zahn});
    for (tblPlanSuch.First(); !tblPlanSuch.Eof(); tblPlanSuch.Next()) {
        const int Symbol = Wert(tblPlanSuch, Planung_);
        if (Symbol != -4 && Symbol != -7)
            SymbolMitMaskeZeichnen(Zahn, Symbol, DefektVorgabe);
    }
    if (Zahn >= 11)
        Schema->ZahnZeichnen(Zahn);
}

// Places the current symbol on one tooth or jaw number: it checks, draws, writes in one
// transaction and then offers the optional positions. True means that the planning stands there,
// even if it did before, or that -1 has cleared the tooth. False means that nothing was placed: no
// catalogue row, a symbol of the group bar, a tooth not allowed or a rule that refuses.
bool TPlanSitzung::PlanungSetzen(int Zahn)
{
    if (!GzsDB || !GzsDB->tblJumSymb.Active() || GzsDB->tblJumSymb.IsEmpty())
        return false;
    TTable& S = GzsDB->tblJumSymb;
    const int Ebene = AktuelleEbene();
    const int Symbol = S.FieldByName(Counter_).AsInteger();
    const int Gruppe = S.FieldByName(Gruppe_).AsInteger();
    const bool SchemaAktiv = Schema && Schema->Active();

    // 1. Findings "no standard care": the tooth's other findings go first.
    if (Ebene == 0 && Gruppe == 15 && S.FieldByName(Planung_).AsString().toUpper() == QStringLiteral("NORV") &&
        SchemaAktiv) {
        {
            TPlanungAufZahn Sicht(*this, Zahn);
            // Only records of group 15 are deleted. Findings of other groups stay, and they decide
            // below between drawing the chart again and clearing the one tooth.
            ZeilenLoeschen(tblPlanung, [this] { return Wert(tblPlanung, Gruppe_) == 15; });
        }
        if (ZahnHatPlanung(0, Zahn)) {
            ZahnschemaNeuZeichnen();
        } else {
            Schema->ClearSymbols(Zahn);
            if (Zahn >= 11)
                Schema->ZahnZeichnen(Zahn);
        }
    }
    // 2. Models and articulators come from the group bar only.
    if (Symbol == -4 || Symbol == -7)
        return false;
    // 3. Clearing a tooth.
    if (Symbol == -1) {
        // DrawAs is looked at while the rows go, because afterwards nothing tells what was there.
        // The filter returns true each time, so the whole tooth is emptied. One row with 1, 2 or 5
        // is enough for the chart to be drawn again.
        bool Umriss = false;
        {
            TPlanungAufZahn Sicht(*this, Zahn);
            TabelleOeffnen(tblJumSym);
            ZeilenLoeschen(tblPlanung, [&] {
                const int DrawAs =
                    tblJumSym.Lookup(Counter_, tblPlanung.FieldByName(Planung_).Value(), QStringLiteral("DrawAs")).toInt();
                Umriss = Umriss || DrawAs == 1 || DrawAs == 2 || DrawAs == 5;
                return true;
            });
        }
        if (SchemaAktiv) {
            if (Umriss) {
                ZahnschemaNeuZeichnen();
            } else {
                Schema->ClearSymbols(Zahn);
                if (Zahn >= 11)
                    Schema->ZahnZeichnen(Zahn);
            }
        }
        return true;
    }
    // 4., 5. Allowed tooth and placement rules.
    if (!ZahnErlaubt(Zahn)) {
        MessageBeep(TBeepKind::Warning);
        return false;
    }
    TTable& J = GzsDB->tblJumbo;
    const int Jumbo = J.Active() && !J.IsEmpty() ? J.FieldByName(Counter_).AsInteger() : 0;
    // Becomes 1 when an overwritten planning had a record of group 18 beside it; a span end then
    // follows the new record.
    int Anzahl = 0;
    if (!PlanungPruefen(Zahn, Symbol, Gruppe, Jumbo, Anzahl, S.FieldByName(QStringLiteral("Primaerteil")).AsBoolean())) {
        MessageBeep(TBeepKind::Warning);
        return false;
    }
    // exchange takes the list and leaves it empty, so what was agreed for this placement cannot
    // delete anything in a later one.
    QVariantList Ersetzen = std::exchange(UeberschriebeneSaetze, {});
    // 6. Telescope rule after an absent tooth or a replacement.
    if (Gruppe == 6 || Symbol == -2)
        TeleskopPrivatZuruecksetzen(KieferVonZahn(Zahn));
    // 7. Drawing; a failed mask ends the placement before anything is written.
    if (SchemaAktiv)
        SymbolMitMaskeZeichnen(Zahn, Symbol, DefektVorgabe);

    const int Buchung = GezeigteBuchung();
    bool Vorhanden = false;
    // Counts what will be left on the tooth. Three records with one to be replaced give 2, so the
    // new record gets ZahnIndex 3 and a span end 4.
    int Anzahl0 = 0;
    {
        // Limits the count and the search for an equal record to this tooth. The range ends with
        // the block, before rows are appended or deleted.
        TPlanungAufZahn Sicht(*this, Zahn);
        // 9. A plain preparation mark goes when anything else is placed; it
        // is deleted with the records overwritten, in the transaction that
        // stores the new record, so a refused post keeps it.
        TabelleOeffnen(tblJumSym);
        // Symbol 1 counts as a plain mark only if the catalogue has it, with Prio 0 and not as a
        // primary part. Otherwise it is treated like other symbols.
        const bool Vorbereitung = tblJumSym.Lookup(Counter_, 1, QStringLiteral("Prio")).toInt() == 0 &&
                                  !tblJumSym.Lookup(Counter_, 1, QStringLiteral("Primaerteil")).toBool() &&
                                  !tblJumSym.Lookup(Counter_, 1, Counter_).isNull();
        // A mark that PlanungPruefen has already listed must not be listed twice, or the count of
        // remaining records would come out one too small.
        if (Vorbereitung)
            for (tblPlanung.First(); !tblPlanung.Eof(); tblPlanung.Next())
                if (Wert(tblPlanung, Planung_) == 1 && !Ersetzen.contains(tblPlanung.FieldByName(Counter_).Value()))
                    Ersetzen << tblPlanung.FieldByName(Counter_).Value();
        // 10., 11. One record per symbol and jumbo on a tooth; the records
        // being overwritten count as gone.
        Anzahl0 = tblPlanung.RecordCount() - int(Ersetzen.size());
        // A preparation mark placed again replaces the one that goes.
        Vorhanden = !(Vorbereitung && Symbol == 1) &&
                    tblPlanung.Locate(QStringLiteral("Planung;Jumbo"), QVariantList{Symbol, Jumbo}, {});
    }
    // The records overwritten go in the transaction that stores what replaces them.
    auto ErsetzteLoeschen = [&] {
        // Found by Counter and not by position, since the cursor has moved in the meantime. A
        // record already gone is passed over.
        for (const QVariant& Counter : Ersetzen)
            if (tblPlanung.Locate(Counter_, Counter, {}))
                tblPlanung.Delete();
    };
    // Symbol and jumbo are already on the tooth, so nothing is appended. The records given up
    // still go, and the tooth is drawn without them.
    if (Vorhanden && !Ersetzen.isEmpty()) {
        ErsetzteLoeschen();
        if (SchemaAktiv)
            ZahnNeuZeichnen(Zahn);
    }
    if (!Vorhanden) {
        // 12. The record.
        TabelleOeffnen(tblTmpJumbo);
        // The catalogue's text comes first and ExportVorgabe replaces it when set. On levels 0 and
        // 100 a findings text from tblExport wins over both, except for group 15; an empty one
        // changes nothing.
        QString Export = S.FieldByName(QStringLiteral("PlanungExport")).AsString();
        if (!ExportVorgabe.isEmpty())
            Export = ExportVorgabe;
        if ((Ebene == 0 || Ebene == 100) && Gruppe != 15 && ExportKuerzelSuchen(Symbol)) {
            const QString Befund = tblExport.FieldByName(QStringLiteral("Befund")).AsString();
            if (!Befund.isEmpty())
                Export = Befund;
        }
        auto Buch = [this](const char* Feld) { return tblBuchung.FieldByName(QLatin1String(Feld)).AsBoolean(); };
        auto KoTrVon = [](TTable& T) {
            return T.Active() && !T.IsEmpty() ? T.FieldByName(Counter_).AsInteger() : 0;
        };
        tblPlanung.DisableControls();
        struct Freigabe {
            TDataSet& T;
            ~Freigabe() { T.EnableControls(); }
        } Frei{tblPlanung};
        // Empty until the question below is answered. The new record, the deletions and the span
        // end then count together, and only once Commit is reached.
        std::optional<TTransactionScope> Scope;
        tblPlanung.Append();
        try {
            auto Setze = [this](const QString& Feld, const QVariant& V) { tblPlanung.FieldByName(Feld).SetValue(V); };
            Setze(Buchung_, Buchung);
            Setze(Zahn_, Zahn);
            Setze(Planung_, Symbol);
            Setze(Jumbo_, Jumbo);
            Setze(Gruppe_, Gruppe);
            Setze(QStringLiteral("Funktion"), Buch("Funktion"));
            Setze(QStringLiteral("Aest"), Buch("Aest"));
            Setze(QStringLiteral("Zaehne"), J.FieldByName(QStringLiteral("Zaehne")).AsBoolean());
            Setze(QStringLiteral("Gold"), J.FieldByName(QStringLiteral("Gold")).AsBoolean());
            Setze(QStringLiteral("Fertigteile"), J.FieldByName(QStringLiteral("Fertigteile")).AsBoolean());
            Setze(QStringLiteral("KoTr"), KoTrVon(GzsDB->tblKoTr));
            Setze(QStringLiteral("KoTrPraxis"), KoTrVon(GzsDB->tblKoTrPraxis));
            Setze(QStringLiteral("Teleskop"), J.FieldByName(QStringLiteral("TeleskopFlag")).AsInteger());
            Setze(QStringLiteral("TeleskopPrivat"), 0);
            Setze(PlanungNr_, Ebene);
            Setze(QStringLiteral("ZahnIndex"), Anzahl0 + 1);
            Setze(QStringLiteral("Export"), Export);
            Setze(QStringLiteral("Defekt"), DefektVorgabe);
            // Has to come while the new record is still being filled, since a Yes changes its cost
            // bearers.
            if (Gruppe != 15 && Ebene != 0 && Ebene != 100)
                PrivatZeilenAnbieten(Jumbo);
            // Begun after the question above, so no station waits on a user.
            Scope.emplace(*tblPlanung.DatabaseObject());
            tblPlanung.Post();
            ErsetzteLoeschen();
            // 13. The splint removed by an overwrite leaves a span end.
            if (Anzahl >= 1)
                SpannenEndeAnfuegen(Zahn, Anzahl0);
            Scope->Commit();
        } catch (...) {
            // A failure up to the post leaves the row in insert, and Cancel drops it. The order
            // matters: cancel, end the transaction, and only then read the table again.
            if (InBearbeitung(tblPlanung))
                tblPlanung.Cancel();
            Scope.reset();
            try {
                tblPlanung.Refresh();
            } catch (...) {
            }
            // The symbol is drawn before the record is written (a failed
            // mask must stop the placement first); a record that could not
            // be written must not stay on the chart, or the next save stores
            // that picture for the plan.
            if (SchemaAktiv) {
                try {
                    ZahnNeuZeichnen(Zahn);
                } catch (...) {
                }
            }
            throw;
        }
        if (UebergabeAktiv)
            UebergabePlanGeaendert = true;
        // The chart still shows the overwritten symbols beside the new one.
        if (!Ersetzen.isEmpty() && SchemaAktiv)
            ZahnNeuZeichnen(Zahn);
        // 14.
        Aendern();
        tblPlanung.Refresh();
        // Puts the cursor on the span end if one was added, otherwise on the new record. The
        // optional positions offered at the end are those of the jumbo under the cursor.
        if (Anzahl < 1 || !tblPlanung.Locate(QStringLiteral("Zahn;ZahnIndex"), QVariantList{Zahn, Anzahl0 + 2}, {}))
            tblPlanung.FindKey({Buchung, Ebene, Zahn, Symbol, Jumbo});
        // 15.
        UndoMerken(UndoVerbinden);
    } else {
        tblPlanung.FindKey({Buchung, Ebene, Zahn, Symbol, Jumbo});
    }
    // 16.
    ZusatzleistungenWaehlen(Zahn, Zahn, Wert(tblPlanung, Jumbo_));
    return true;
}

// A jumbo without lines for a statutory cost bearer that has private lines
// may be planned privately; the new record's cost bearers then say so.
void TPlanSitzung::PrivatZeilenAnbieten(int Jumbo)
{
    // Works on the record that PlanungSetzen is still filling: it only sets fields and leaves the
    // post to that method. There is nothing to ask if the cost bearer is missing or already
    // private.
    TTable& KoTr = GzsDB->tblKoTr;
    if (!KoTr.Active() || KoTr.IsEmpty() || KoTr.FieldByName(QStringLiteral("Privat")).AsBoolean())
        return;
    TTable& Zeilen = tblTmpJumZeil;
    TabelleOeffnen(Zeilen);
    auto HatZeilen = [&](int KostenTraeger) {
        TLoserBereich Bereich(Zeilen, {Jumbo, KostenTraeger}, {Jumbo, KostenTraeger});
        return !Zeilen.IsEmpty();
    };
    if (HatZeilen(KoTr.FieldByName(Counter_).AsInteger()))
        return;
    auto Vorgabe = [](TTable& Such) -> QVariant {
        TabelleOeffnen(Such);
        if (!Such.FindKey({true, true}))
            return {};
        return Such.FieldByName(Counter_).Value();
    };
    const QVariant PrivatLabor = Vorgabe(GzsDB->tblKoTrSuch);
    // The question comes only if the private cost bearer has lines for this jumbo; a change to it
    // would otherwise find none either.
    if (PrivatLabor.isNull() || !HatZeilen(PrivatLabor.toInt()))
        return;
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Es sind keine Kassen-Abrechnungspositionen für diesen Jumbo vorhanden.") + CR +
                       QStringLiteral("Soll dieser Jumbo mit den Privat-Abrechnungspositionen geplant werden ?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    tblPlanung.FieldByName(QStringLiteral("KoTr")).SetValue(PrivatLabor);
    const QVariant PrivatPraxis = Vorgabe(GzsDB->tblKoTrPraxisSuch);
    if (!PrivatPraxis.isNull())
        tblPlanung.FieldByName(QStringLiteral("KoTrPraxis")).SetValue(PrivatPraxis);
}

// The end of a bridge span after a splint gave way to an overwrite.
void TPlanSitzung::SpannenEndeAnfuegen(int Zahn, int Anzahl)
{
    // Runs inside the transaction of PlanungSetzen, so an error here stops the whole placement.
    // Nothing is added if the catalogue has no "_" jumbo or the tooth already has that record.
    TabelleOeffnen(tblSuchJumbo);
    TabelleOeffnen(tblJumSym);
    if (!tblSuchJumbo.Locate(Planung_, QStringLiteral("_"), {}))
        return;
    const int Jumbo = Wert(tblSuchJumbo, Counter_);
    const int JumSym = Wert(tblSuchJumbo, QStringLiteral("JumSym"));
    const int Buchung = GezeigteBuchung();
    const int Ebene = AktuelleEbene();
    {
        TSuchBereich Bereich(tblPlanSuch, PrimaerIndex, {Buchung, Ebene, Zahn});
        if (tblPlanSuch.Locate(QStringLiteral("Planung;Jumbo"), QVariantList{JumSym, Jumbo}, {}))
            return;
    }
    const QVariant Gruppe = tblJumSym.Lookup(Planung_, QStringLiteral("_"), Gruppe_);
    auto KoTrVon = [](TTable& T) { return T.Active() && !T.IsEmpty() ? T.FieldByName(Counter_).AsInteger() : 0; };
    if (InBearbeitung(tblPlanung))
        tblPlanung.Post();
    tblPlanung.Append();
    try {
        auto Setze = [this](const QString& Feld, const QVariant& V) { tblPlanung.FieldByName(Feld).SetValue(V); };
        Setze(Buchung_, Buchung);
        Setze(Zahn_, Zahn);
        Setze(Planung_, JumSym);
        Setze(Jumbo_, Jumbo);
        Setze(Gruppe_, Gruppe);
        Setze(QStringLiteral("Aest"), tblBuchung.FieldByName(QStringLiteral("Aest")).AsBoolean());
        Setze(QStringLiteral("Funktion"), tblBuchung.FieldByName(QStringLiteral("Funktion")).AsBoolean());
        for (const char* Feld : {"Gold", "Zaehne", "Fertigteile"})
            Setze(QLatin1String(Feld), tblSuchJumbo.FieldByName(QLatin1String(Feld)).AsBoolean());
        Setze(QStringLiteral("KoTr"), KoTrVon(GzsDB->tblKoTr));
        Setze(QStringLiteral("KoTrPraxis"), KoTrVon(GzsDB->tblKoTrPraxis));
        Setze(QStringLiteral("TeleskopPrivat"), 0);
        Setze(QStringLiteral("Teleskop"), Wert(tblSuchJumbo, QStringLiteral("TeleskopFlag")));
        Setze(PlanungNr_, Ebene);
        // Anzahl does not include the new record, which has Anzahl + 1, so the span end comes
        // right after it. PlanungSetzen finds it again by this number.
        Setze(QStringLiteral("ZahnIndex"), Anzahl + 2);
        Setze(QStringLiteral("Export"), QString());
        Setze(QStringLiteral("ExportKasse"), QString());
        Setze(QStringLiteral("Defekt"), 0);
        tblPlanung.Post();
    } catch (...) {
        tblPlanung.Cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------
// Rules

bool TPlanSitzung::PlanungPruefen(int Zahn, int Planung, int Gruppe, int Jumbo, int& Anzahl, bool Primaerteil)
{
    // Anzahl and the list are emptied first, so an early return leaves nothing over from another
    // tooth. True lets the placement go on and false refuses it; a Yes to overwriting only fills
    // the list and deletes nothing.
    Anzahl = 0;
    QVariantList& Ersetzen = UeberschriebeneSaetze;
    Ersetzen.clear();
    const int Ebene = AktuelleEbene();
    {
        TPlanungAufZahn Sicht(*this, Zahn);
        const int Datensaetze = tblPlanung.RecordCount();
        if (Gruppe == 18 && Datensaetze == 0) {
            MessageBeep(TBeepKind::Warning);
            MessageDlg(QStringLiteral("Ein gesunder Zahn kann nicht verblockt werden !"), mtInformation, mbOK);
            return false;
        }
        // Eight records still let a ninth in; with nine the placement is refused, on the findings
        // levels too.
        if (Datensaetze >= 9) {
            MessageBeep(TBeepKind::Warning);
            MessageDlg(QStringLiteral("Es sind maximal ") + QStringLiteral("9") +
                           QStringLiteral(" Planungen je Zahn zulässig"),
                       mtInformation, mbOK);
            return false;
        }
        // Findings may stand side by side: neither the overwrite question nor the group rules
        // apply to them.
        if (Ebene == 0 || Ebene == 100)
            return true;

        TabelleOeffnen(tblJumSym);
        TabelleOeffnen(tblTmpJumbo);
        auto JumboName = [this](const QVariant& Counter) {
            return tblTmpJumbo.Lookup(Counter_, Counter, QStringLiteral("Bezeichnung")).toString();
        };
        for (tblPlanung.First(); !tblPlanung.Eof(); tblPlanung.Next()) {
            if (Wert(tblPlanung, Gruppe_) != Gruppe)
                continue;
            const QVariant Vorhanden =
                tblJumSym.Lookup(Counter_, tblPlanung.FieldByName(Planung_).Value(), QStringLiteral("Primaerteil"));
            // A primary part and a planning that is none may share the tooth although the group is
            // the same, so no question is asked. The group rules below still apply.
            if (!Vorhanden.isNull() && Vorhanden.toBool() != Primaerteil)
                break;
            MessageBeep(TBeepKind::Warning);
            const int AlterJumbo = Wert(tblPlanung, Jumbo_);
            const QString Text = QStringLiteral("Es besteht bereits eine Planung") + CR + QStringLiteral("auf dem Zahn [") +
                                 QString::number(Zahn) + QStringLiteral("] ") + QStringLiteral("für") +
                                 QStringLiteral(" [") + JumboName(AlterJumbo) + QStringLiteral("]");
            if (AlterJumbo == Jumbo) {
                MessageDlg(Text, mtInformation, mbOK);
                return false;
            }
            const int Antwort = MessageDlg(Text + CR + QStringLiteral("[") + JumboName(Jumbo) + QStringLiteral("] ") + CR +
                                               QStringLiteral("Planung überschreiben ?"),
                                           mtConfirmation, mbYesNoCancel);
            if (Antwort == mrYes) {
                // The old planning and its splint go only once the new one
                // is stored: a placement that fails keeps them.
                Ersetzen << tblPlanung.FieldByName(Counter_).Value();
                // Locate moves the cursor, so the first Counter had to be noted before. A record
                // of group 18 on the tooth goes along with the overwritten one and is reported
                // through Anzahl.
                if (tblPlanung.Locate(Gruppe_, 18, {})) {
                    Ersetzen << tblPlanung.FieldByName(Counter_).Value();
                    Anzahl = 1;
                }
                // The overwrite settles it: no group rule applies.
                return true;
            }
            // Yes overwrites, No places the new record beside the old one if the group rules allow
            // it, and Cancel refuses.
            if (Antwort != mrNo)
                return false;
            break;
        }
    }

    // Group rules, on the treatment levels only.
    if (Ebene < 1 || Ebene > 99)
        return true;
    TTable& Regeln = tblGrNot;
    TabelleOeffnen(Regeln);
    TSuchBereich Bereich(Regeln, Regeln.IndexFieldNames(), {Gruppe});
    for (Regeln.First(); !Regeln.Eof(); Regeln.Next()) {
        const int Andere = Wert(Regeln, QStringLiteral("GruppeNot"));
        const int Flag = Wert(Regeln, QStringLiteral("Flag"));
        const int NotFlag = Wert(Regeln, QStringLiteral("NotFlag"));
        bool Verweigert = false;
        for (int Z : RegelZaehne(*this, Flag, Zahn)) {
            const bool Gefunden = GruppeAufEbene(Ebene, Z, Andere);
            // With NotFlag 0, Flag 2 and GruppeNot 9, one tooth of the jaw with group 9 on this
            // level is enough to refuse.
            if ((NotFlag == 0 && Gefunden) || (NotFlag == 1 && !Gefunden)) {
                Verweigert = true;
                break;
            }
        }
        if (!Verweigert)
            continue;
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Planung von :") + CR + GruppenText(tblGruSuch, Gruppe) + QLatin1Char(' ') +
                       (NotFlag == 0 ? QStringLiteral("mit") : QStringLiteral("nur mit")) + CR +
                       GruppenText(tblGruSuch, Andere) + CR + QLatin1String(RegelOrte[Flag]) +
                       (NotFlag == 0 ? QStringLiteral(" nicht zulässig !") : QStringLiteral(" zulässig !")),
                   mtInformation, mbOK);
        return false;
    }
    return true;
}

bool TPlanSitzung::ZahnErlaubt(int Zahn)
{
    const int Ebene = AktuelleEbene();
    // On the findings levels each tooth is open, except for group 15, which has to pass the tests
    // below.
    if ((Ebene == 0 || Ebene == 100) && SymbolWert("Gruppe") != 15)
        return true;
    auto Privat = [](TTable& T) {
        return T.Active() && !T.IsEmpty() && T.FieldByName(QStringLiteral("Privat")).AsBoolean();
    };
    const bool KostentraegerPrivat = GzsDB && (Privat(GzsDB->tblKoTr) || Privat(GzsDB->tblKoTrPraxis));
    if (Schema && Schema->Active()) {
        const TZahnschemaPhoto& Chart = ZahnSchemaPhoto();
        return KostentraegerPrivat || Chart.IsZahnAllowed(Zahn) || Chart.Abdingung || Chart.AusfPlan;
    }
    // Without a chart only the tooth-cross mode places, and the plan screen
    // always runs the photographic chart.
    if (ChartMode != 'Z')
        return false;
    // Builds the field name from the number, so tooth 36 reads "Zahn36". The temporary bytes live
    // until the end of the full expression, so the pointer is valid during the call.
    return KostentraegerPrivat || JumboWert(QStringLiteral("Zahn%1").arg(Zahn).toLatin1().constData()) != 0;
}

void TPlanSitzung::TeleskopPrivatZuruecksetzen(int Kiefer)
{
    if (!tblPlanung.Active())
        return;
    if (InBearbeitung(tblPlanung))
        tblPlanung.Post();
    tblPlanung.Refresh();
    auto ImKiefer = [this, Kiefer] { return KieferVonZahn(Wert(tblPlanung, Zahn_)) == Kiefer; };
    int Teleskope = 0;
    for (tblPlanung.First(); !tblPlanung.Eof(); tblPlanung.Next()) {
        const int Gruppe = Wert(tblPlanung, Gruppe_);
        if (ImKiefer() && Wert(tblPlanung, QStringLiteral("Teleskop")) == 1 && (Gruppe == 5 || Gruppe == 8 || Gruppe == 12))
            ++Teleskope;
    }
    // Needs at least one telescope and at most four teeth in the jaw: with four the marks are
    // reset, with five they stay.
    if (Teleskope < 1 || ZaehneImKiefer(Kiefer, false) > 4)
        return;
    for (tblPlanung.First(); !tblPlanung.Eof(); tblPlanung.Next()) {
        if (ImKiefer() && Wert(tblPlanung, QStringLiteral("TeleskopPrivat")) == 2) {
            tblPlanung.Edit();
            tblPlanung.FieldByName(QStringLiteral("TeleskopPrivat")).SetAsInteger(0);
            tblPlanung.Post();
        }
    }
}

// ---------------------------------------------------------------------------
// Clearing a level

void TPlanSitzung::cmPlanungLeerenClick()
{
    const int Ebene = AktuelleEbene();
    MessageBeep(TBeepKind::Warning);
    // Therapy plans are counted from level 2, so on level 3 the question names the second plan.
    QString Frage;
    if (Ebene == 0 || Ebene == 100)
        Frage = QStringLiteral("Möchten Sie wirklich den Befund löschen ?");
    else if (Ebene == 1)
        Frage = QStringLiteral("Möchten Sie wirklich die Regelversorgung löschen ?");
    else
        Frage = QStringLiteral("Möchten Sie wirklich den ") + QString::number(Ebene - 1) +
                QStringLiteral(". Therapieplan löschen ?");
    if (MessageDlg(Frage, mtConfirmation, mbOKCancel) == mrOk) {
        PlanungLeeren(false);
        // Interims belongs to the booking and not to one level. It is emptied with the findings or
        // the standard care, while clearing a therapy plan leaves it.
        if (Ebene == 0 || Ebene == 1 || Ebene == 100) {
            if (!InBearbeitung(tblBuchung))
                tblBuchung.Edit();
            tblBuchung.FieldByName(QStringLiteral("Interims")).Clear();
        }
        ZahnschemaNeuZeichnen();
        Anzeige.btnSumme.RoteSchrift = true;
        SummenBerechnen();
    }
    PlanungNrListeAktualisieren();
    Anzeige.Melden();
}

// Deletes rows of the booking shown, with AlleStufen the plan rows of all its levels, otherwise
// those of the current one. New plan uses the wide form, the clear command the narrow one. No
// question is asked here, so callers must have settled it before.
bool TPlanSitzung::PlanungLeeren(bool AlleStufen)
{
    Anzeige.Sanduhr = true;
    struct Ende {
        TPlanSitzung& S;
        ~Ende() { S.Anzeige.Sanduhr = false; }
    } Sanduhr{*this};
    TabelleOeffnen(tblGzsMaterial);
    tblGzsMaterial.Refresh();
    if (Schema && Schema->Active())
        Schema->InitAll();
    if (InBearbeitung(tblBuchung)) {
        tblBuchung.Post();
        tblBuchung.Edit();
    }
    const int Buchung = GezeigteBuchung();
    const int Ebene = AktuelleEbene();
    // The shorter key matches each level of the booking, the longer one a single level. Tables
    // cleared with it need booking and level as their first two index fields.
    const QVariantList Schluessel = AlleStufen ? QVariantList{Buchung} : QVariantList{Buchung, Ebene};
    auto AllesLoeschen = [&](TTable& T) {
        TabelleOeffnen(T);
        TSuchBereich Bereich(T, T.IndexFieldNames(), Schluessel);
        ZeilenLoeschen(T);
    };
    if (AlleStufen) {
        TabelleOeffnen(tblPZeilen);
        TSuchBereich Bereich(tblPZeilen, tblPZeilen.IndexFieldNames(), {Buchung});
        ZeilenLoeschen(tblPZeilen);
    }
    {
        const QString Felder = tblPlanung.MasterFields();
        // tblPlanung is limited by its master link and not by a range. Linked by the booking
        // number alone it shows all levels. The guard puts the old link back even if a deletion
        // fails.
        tblPlanung.SetMasterFields(AlleStufen ? QStringLiteral("Buchungs-Nr") : QStringLiteral("Buchungs-Nr;PlanungNr"));
        struct Zurueck {
            TTable& T;
            QString F;
            ~Zurueck()
            {
                try {
                    T.SetMasterFields(F);
                } catch (...) {
                }
            }
        } Wieder{tblPlanung, Felder};
        ZeilenLoeschen(tblPlanung);
    }
    if (!PlanungImportLaeuft)
        AllesLoeschen(tblGzsMaterial);
    if (AlleStufen && tblTZaPos.Active()) {
        tblTZaPos.Close();
        tblTZaPos.Open();
    }
    {
        TabelleOeffnen(tblBilder);
        TSuchBereich Bereich(tblBilder, tblBilder.IndexFieldNames(), {Buchung});
        ZeilenLoeschen(tblBilder);
    }
    AllesLoeschen(tblBuchZus);
    SummenVeraltet = false;
    return true;
}
