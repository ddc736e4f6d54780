// VezIrudu: a one-click entry of the catalogue bundles planning symbols with
// their jumbos by the role of a tooth (gap, anchors, the tooth across the
// midline, teeth with certain findings). A click on a gap of the findings
// places the whole bundle; a click on a free tooth or a jaw places it on the
// teeth whose findings fit.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "plan/AuswahlGitter.h"
#include "plan/PlanCursor.h"
#include "plan/TdlgOCJAuswahl.h"
#include "plan/VezIrudu.h"

namespace {

// The literals in this file hold umlauts, as in "Zurück", so they are decoded as UTF-8 whatever
// the system's code page is.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Key values are passed in this field order, and a range may give just the leading ones:
// BefundVorhanden fixes two fields, SymbolAufZahn three, while the duplicate test in
// VezIruduZahnPasst gives all five.
const QString PlanIndex = QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo");

// A closed or empty table reads as 0. For ValidFor that means no restriction, since
// VezIruduGueltigFuer accepts every tooth for 0.
int Wert(const TTable& T, const char* Feld)
{
    return T.Active() && !T.IsEmpty() ? T.FieldByName(QLatin1String(Feld)).AsInteger() : 0;
}

// Every tooth of the jaws.
template <class F>
void AlleZaehne(F&& Tun)
{
    // The tens digit is the quadrant and the units digit the position counted from the midline,
    // giving 11 to 18, 21 to 28, 31 to 38 and 41 to 48.
    for (int Q = 1; Q <= 4; ++Q)
        for (int N = 1; N <= 8; ++N)
            Tun(Q * 10 + N);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pure rules

bool VezIruduGueltigFuer(int ValidFor, int Zahn)
{
    // The units digit is the distance from the midline, the same in each quadrant: 16, 26, 36 and
    // 46 all give 6.
    const int Ziffer = Zahn % 10;
    switch (ValidFor) {
    case 0: return true;
    case 1: return IstFrontzahn(Zahn);
    case 2: return IstSeitenzahn(Zahn);
    // Cases 3 and 4 split the teeth between 7 and 8, cases 5 and 6 between 3 and 4. Tooth 13
    // therefore passes case 5 and fails case 6, and 14 the other way round. An unknown value
    // refuses the tooth.
    case 3: return Ziffer >= 1 && Ziffer <= 7;
    case 4: return Ziffer == 8;
    case 5: return Ziffer >= 1 && Ziffer <= 3;
    case 6: return Ziffer >= 4 && Ziffer <= 8;
    default: return false;
    }
}

bool VezIruduGueltigAuf(int ValidPlan, int Ebene)
{
    // Levels 0 and 100 lie outside both restricted cases, so an assignment reaches them only with
    // ValidPlan 0.
    switch (ValidPlan) {
    case 0: return true;
    case 1: return Ebene == 1;
    case 2: return Ebene >= 2 && Ebene <= 99;
    default: return false;
    }
}

int ZahnGegenueber(int Zahn)
{
    // Quadrants 1 and 2 swap, as do 3 and 4, while the position stays: 14 becomes 24 and 31
    // becomes 41. Any other quadrant gives 0, which callers treat as no tooth.
    static const int Quadrant[] = {0, 2, 1, 4, 3};
    const int Q = Zahn / 10;
    return Q >= 1 && Q <= 4 ? Quadrant[Q] * 10 + Zahn % 10 : 0;
}

QRect OCJAuswahlLage(const QRect& Knopf, const QSize& Bildschirm, int Breite, int Eintraege)
{
    // The height grows with the list: 5 entries need 16 * 5 + 30 = 110 pixels.
    const int Hoehe = 16 * Eintraege + 30;
    // The dialog opens to the right of the button, overlapping it by 2 pixels, and is pushed back
    // at the right and lower edges. A button at x 900 with width 60 gives 958; with a dialog 300
    // wide on a screen of 1024 that becomes 724.
    int Links = Knopf.x() + Knopf.width() - 2;
    if (Links + Breite > Bildschirm.width())
        Links = Bildschirm.width() - Breite;
    int Oben = Knopf.y();
    if (Oben + Hoehe > Bildschirm.height())
        Oben = Bildschirm.height() - Hoehe;
    return QRect(Links, Oben, Breite, Hoehe);
}

// ---------------------------------------------------------------------------
// Findings predicates

bool TPlanSitzung::BefundVorhanden()
{
    // Only the booking and the level are fixed, so a single record on any tooth of the findings is
    // enough.
    TSuchBereich Bereich(tblPlanSuch, PlanIndex, {GezeigteBuchung(), BefundEbene()});
    return !tblPlanSuch.IsEmpty();
}

bool TPlanSitzung::SymbolAufZahn(int Stufe, int Zahn, bool Allein, int Symbol)
{
    // Allein asks that the tooth carry nothing but Symbol on this level. Several records of the
    // same symbol still count as alone; one record of a different symbol makes the answer false.
    TSuchBereich Bereich(tblPlanSuch, PlanIndex, {GezeigteBuchung(), Stufe, Zahn});
    bool Gefunden = false, Andere = false;
    for (tblPlanSuch.First(); !tblPlanSuch.Eof(); tblPlanSuch.Next())
        (tblPlanSuch.FieldByName(S("Planung")).AsInteger() == Symbol ? Gefunden : Andere) = true;
    return Gefunden && !(Allein && Andere);
}

bool TPlanSitzung::ZahnHatBefundSymbol(int Zahn, int Symbol)
{
    // Symbol -2 counts only when it stands alone on the tooth, while other symbols may share the
    // tooth with further findings.
    const int Befund = BefundEbene();
    if (SymbolAufZahn(Befund, Zahn, Symbol == -2, Symbol))
        return true;
    // Symbol 1043 stands in for -2, under the same condition that nothing else is on the tooth.
    return Symbol == -2 && SymbolAufZahn(Befund, Zahn, true, 1043);
}

bool TPlanSitzung::ZahnHatBefundKuerzel(int Zahn, const QString& Kuerzel)
{
    const bool Fehlt = Kuerzel.compare(S("F"), Qt::CaseInsensitive) == 0;
    if (KuerzelAufZahn(BefundEbene(), Zahn, Kuerzel, Fehlt))
        return true;
    if (!Fehlt)
        return false;
    // A question for "F" is also answered by these three codes, whereas a question for one of them
    // is answered by that code alone.
    for (const char* K : {"X", "BW", "EW"})
        if (KuerzelAufZahn(BefundEbene(), Zahn, S(K), false))
            return true;
    return false;
}

// The code tests look at the tooth under consideration, and so does the
// test of symbol 78: after a jaw click the clicked number is no tooth.
bool TPlanSitzung::ZahnMitWBefund(int Zahn)
{
    for (const char* K : {"W", "WW", "KW"})
        if (ZahnHatBefundKuerzel(Zahn, S(K)))
            return true;
    return SymbolAufZahn(BefundEbene(), Zahn, false, 78);
}

bool TPlanSitzung::ZahnMitGruppe13(int Zahn)
{
    // The current level is searched too, so the answer can change during a placement, once a
    // record of group 13 has been set on the tooth.
    return GruppeAufZahn(BefundEbene(), Zahn, 13) || GruppeAufZahn(AktuelleEbene(), Zahn, 13) ||
           ZahnHatBefundKuerzel(Zahn, S("I"));
}

bool TPlanSitzung::VezIruduLueckenZahn(int Zahn)
{
    bool Luecke = false;
    for (const char* K : {"F", "X", "BW", ")(", "IX"})
        Luecke = Luecke || ZahnHatBefundKuerzel(Zahn, S(K));
    // Group 13 outweighs the gap codes: a missing tooth that has it in the findings or in the
    // current plan is no longer treated as a gap.
    return Luecke && !ZahnMitGruppe13(Zahn);
}

bool TPlanSitzung::VezIruduZahnErlaubt(int Zahn)
{
    // Decides which teeth can be clicked in this mode. It is broader than the test for placing: a
    // tooth allowed here may still be refused by VezIruduZahnPasst for a particular assignment.
    const int Befund = BefundEbene();
    if (ZahnHatBefundSymbol(Zahn, -2) || GruppeAufZahn(Befund, Zahn, 13) || GruppeAufZahn(AktuelleEbene(), Zahn, 13))
        return true;
    for (int Symbol : {36, 78, 79, 80})
        if (SymbolAufZahn(Befund, Zahn, false, Symbol))
            return true;
    for (const char* K : {"WW", "KW", "PW", "RW", "SW", "TW"})
        if (ZahnHatBefundKuerzel(Zahn, S(K)))
            return true;
    return ZahnBefundFrei(Befund, Zahn, false);
}

bool TPlanSitzung::VezIruduZahnPasst(int Zahn)
{
    // Tooth 0 arrives when there is no tooth opposite, so it is refused before any lookup.
    if (Zahn == 0 || !GzsDB)
        return false;
    {
        TOrdnung Ordnung(tblPlanSuch, PlanIndex);
        // The same symbol with the same jumbo is not placed twice on a tooth of this level. The
        // placement run relies on this, because one row may reach the same tooth by more than one
        // way.
        if (tblPlanSuch.FindKey({GezeigteBuchung(), AktuelleEbene(), Zahn, SymbolWert("Counter"), JumboWert("Counter")}))
            return false;
    }
    // ValidFor comes from the row tblOCZ stands on, so the caller must be on the assignment it
    // wants to place.
    return VezIruduGueltigFuer(Wert(GzsDB->tblOCZ, "ValidFor"), Zahn);
}

// ---------------------------------------------------------------------------
// The button and the bar

void TPlanSitzung::btnVezIruduClick()
{
    DefektVorgabe = 0;
    ExportVorgabe.clear();
    // Findings are required only for entering the mode; leaving it is always possible.
    if (!Anzeige.VezIruduModus && !BefundVorhanden()) {
        // The mode stays off, so the button must not remain pressed after the refused click.
        Anzeige.btnVezIrudu.Checked = false;
        Anzeige.Melden();
        MessageBeep(TBeepKind::Warning);
        ShowMessage(S("Bitte erfassen Sie zuerst einen Befund !\nDanach wechseln Sie wieder in die gewünschte\n"
                      "Planung um diese mit VezIrudu zu bearbeiten."));
        // The same step as a level chosen in the list: the level left keeps
        // its pictures and header values.
        const int Befund = BefundEbene();
        Anzeige.cbPlanungNr.ItemIndex = Befund == 100 ? 1 : 0;
        EbeneGewaehlt(Befund);
        return;
    }
    Anzeige.VezIruduModus = !Anzeige.VezIruduModus;
    Anzeige.btnVezIrudu.Checked = Anzeige.VezIruduModus;
    if (Anzeige.VezIruduModus) {
        Anzeige.btnVezIrudu.Caption = S("Zurück");
        VezIruduLeisteFuellen();
    } else {
        Anzeige.btnVezIrudu.Caption = S("VezIrudu");
        // On leaving, the marks set for this mode give way to the session's usual choice of
        // allowed teeth.
        ErlaubteZaehneSetzen();
    }
    Anzeige.Melden();
}

void TPlanSitzung::VezIruduLeisteFuellen()
{
    if (!GzsDB)
        return;
    // Jaws and teeth are locked while the bar is filled; VezIruduZaehneMarkieren opens the fitting
    // ones again at the end.
    if (Schema && Schema->Active()) {
        TZahnschemaPhoto& Chart = ZahnSchemaPhoto();
        Chart.SetKieferAllowed(false);
        AlleZaehne([&Chart](int Zahn) { Chart.SetZahnAllowed(Zahn, false); });
    }
    TFlagSetzen Uhr(Anzeige.Sanduhr);
    TTable& G = GzsDB->tblOCG;
    TTable& E = GzsDB->tblOCJ;
    TabelleOeffnen(G);
    TabelleOeffnen(E);
    std::vector<TLeistenKnopf> Knoepfe;
    for (G.First(); !G.Eof(); G.Next()) {
        // Hidden groups get no button, so a button's index counts visible groups only.
        // tbOCGPhotoButtonClick has to count in the same way.
        if (AusblendMarke(G, true))
            continue;
        TLeistenKnopf K;
        K.Caption = G.FieldByName(S("Kurztext")).AsString();
        K.Hint = G.FieldByName(S("Bezeichnung")).AsString();
        K.Glyph = LeistenGlyphe(G, "Symbol", tbOCGPhoto.KnopfHoehe - 4);
        Knoepfe.push_back(K);
    }
    tbOCGPhoto.Knoepfe = std::move(Knoepfe);
    if (tbOCGPhoto.Count() > 0)
        tbOCGPhoto.Knoepfe.front().Down = true;

    // The loop above left the table at its end. It is moved back to the first visible group, the
    // one whose button was just set down.
    for (G.First(); !G.Eof() && AusblendMarke(G, true);)
        G.Next();
    // Both ends of the range are the same key, which limits the entries to this group. The cursor
    // position in tblOCJ matters afterwards, because the placement run takes its one-click entry
    // from there.
    E.SetRange({G.FieldByName(S("Counter")).Value()}, {G.FieldByName(S("Counter")).Value()});
    E.First();
    while (!E.Eof() && AusblendMarke(E, true))
        E.Next();
    // The first button now places this entry, so its hint names the entry instead of the group.
    if (!E.Eof() && tbOCGPhoto.Count() > 0)
        tbOCGPhoto.Knoepfe.front().Hint = E.FieldByName(S("Bezeichnung")).AsString();
    VezIruduZaehneMarkieren();
    Anzeige.Melden();
}

void TPlanSitzung::tbOCGPhotoButtonClick(int Index, const QRect& Knopf, const QSize& Bildschirm)
{
    if (!GzsDB)
        return;
    TTable& G = GzsDB->tblOCG;
    TTable& E = GzsDB->tblOCJ;
    for (int I = 0; I < tbOCGPhoto.Count(); ++I)
        tbOCGPhoto.Knoepfe[size_t(I)].Down = I == Index;

    // The Index-th group that is not hidden.
    int Gezaehlt = -1;
    // The hidden test comes first, so hidden groups do not raise the counter. With groups A, B
    // (hidden) and C, index 1 stops at C.
    for (G.First(); !G.Eof(); G.Next())
        if (!AusblendMarke(G, true) && ++Gezaehlt == Index)
            break;
    E.SetRange({G.FieldByName(S("Counter")).Value()}, {G.FieldByName(S("Counter")).Value()});

    E.First();
    int Gemerkt = E.RecNo();
    int Sichtbar = 0;
    // Counting ends at two, since all that matters is whether there is a choice. With one visible
    // entry Gemerkt holds it; with none it stays on the first row of the range.
    for (; !E.Eof() && Sichtbar < 2; E.Next())
        if (!AusblendMarke(E, true)) {
            ++Sichtbar;
            Gemerkt = E.RecNo();
        }

    if (Sichtbar > 1) {
        MessageBeep(TBeepKind::Warning);
        E.SetFiltered(true);
        E.Refresh();
        E.First();
        // The first filtered entry is the fallback: it becomes current if the dialog is left
        // without OK, and the button's hint then stays as it was.
        Gemerkt = E.RecNo();
        NachrichtenVerarbeiten();
        const int Eintraege = E.RecordCount();
        const int Ergebnis = Dialoge.Zeigen(S("TdlgOCJAuswahl"), [&](TPlanDialog& D) {
            if (auto* F = DialogFenster<TdlgOCJAuswahl>(D))
                if (Knopf.isValid() && Bildschirm.isValid())
                    F->setGeometry(OCJAuswahlLage(Knopf, Bildschirm, F->width(), Eintraege));
        });
        if (Ergebnis == mrOk) {
            if (Index >= 0 && Index < tbOCGPhoto.Count())
                tbOCGPhoto.Knoepfe[size_t(Index)].Hint = E.FieldByName(S("Bezeichnung")).AsString();
            Gemerkt = E.RecNo();
        }
    }
    if (E.Filtered())
        E.SetFiltered(false);
    // The search loop ran past the entry, so the cursor is put back on it. If that fails, the
    // error is swallowed and the teeth are still marked.
    try {
        E.SetRecNo(Gemerkt);
    } catch (const std::exception&) {
    }
    VezIruduZaehneMarkieren();
    Anzeige.Melden();
}

void TPlanSitzung::VezIruduZaehneMarkieren()
{
    if (!Schema || !Schema->Active())
        return;
    // Both jaws are always open to a click here; only single teeth depend on their findings. The
    // placement run calls this again when it ends, as new records can change the answer.
    TZahnschemaPhoto& Chart = ZahnSchemaPhoto();
    Chart.SetKieferAllowed(true);
    AlleZaehne([&](int Zahn) { Chart.SetZahnAllowed(Zahn, VezIruduZahnErlaubt(Zahn)); });
}

// ---------------------------------------------------------------------------
// The placement

void TPlanSitzung::VezIruduPlatzieren(QObject*, int Zahn)
{
    if (!GzsDB)
        return;
    // The constructor works out range and anchors before anything is placed, and Ausfuehren then
    // works from that fixed result.
    TVezIruduLauf(*this, Zahn).Ausfuehren();
}
