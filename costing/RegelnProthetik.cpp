// The first rules of the standard-care engine: interim care ("5.1" to
// "5.4"), complete and residual-dentition dentures ("4.1" to "4.8") and cast
// partial dentures ("3.1", "3.2") with their clasps. They run in one pass
// over the slots before the bridges, which then take only the teeth these
// rules left with status 0. The rules read the findings only, never the
// records they place on level 1.
#include "costing/Regelversorgung.h"

#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "plan/TdlgTKWahl.h"
#include "platform/engine/TField.h"

#include <algorithm>

namespace {
QString S(const char* Text)
{
    return QString::fromLatin1(Text);
}

QString Nr(int Zahn)
{
    return QString::number(Zahn);
}

bool Weisheitszahn(int Zahn)
{
    return Zahn % 10 == 8;
}

// 0 upper, 1 lower: a tooth number below 29 counts for the upper jaw.
int KieferVon(int Zahn)
{
    return Zahn < 29 ? 0 : 1;
}

int ErsterSlot(int Kiefer)
{
    return Kiefer == 0 ? 1 : 17;
}

int LetzterSlot(int Kiefer)
{
    return Kiefer == 0 ? 16 : 32;
}

QString KieferText(int Kiefer)
{
    return Kiefer == 0 ? S("OK") : S("UK");
}

// The tens of the jaw's two quadrants: 10 and 20 upper, 30 and 40 lower.
int QuadrantA(int Kiefer)
{
    return Kiefer == 0 ? 10 : 30;
}

int QuadrantB(int Kiefer)
{
    return Kiefer == 0 ? 20 : 40;
}

bool EinsBisFuenf(int n)
{
    return n >= 1 && n <= 5;
}
}  // namespace

bool TRegelversorgung::Interims() const
{
    return Sitzung.tblBuchung.FieldByName(S("Interims")).AsInteger() > 0;
}

// ---------------------------------------------------------------------------
// Figures before the pass

void TRegelversorgung::ProthetikRegelnAnwenden()
{
    FrontLueckeErmitteln();
    GeteiltesMusterErmitteln();
    ModellgussBedarfErmitteln();
    for (int k = 1; k <= 32; ++k) {
        InterimRegel(k);
        if (Status(k) == 0 && ZahnFehlt(Zahn(k)))
            HerausnehmbarerAbschnitt(k);
    }
}

// G: the length of an upper front gap bounded by present teeth that consists
// of exactly the missing incisors, with both wisdom teeth missing.
void TRegelversorgung::FrontLueckeErmitteln()
{
    int G = 0, c = 0;
    bool VorhandenGesehen = false;
    for (int i = 6; i <= 10; ++i) {
        if (ZahnFehlt(Zahn(i))) {
            if (VorhandenGesehen)
                ++c;
            if (c > G && !ZahnFehlt(Zahn(i + 1)))
                G = c;
        } else {
            c = 0;
            VorhandenGesehen = true;
        }
    }
    if (G >= 1 && FehlendeZaehneZaehlen(11, 12) + FehlendeZaehneZaehlen(21, 22) != G)
        G = 0;
    if (G >= 1 && (FreiendLaenge(18, 14) < 1 || FreiendLaenge(28, 24) < 1))
        G = 0;
    Sitzung.RVLauf.FrontLuecke = G;
}

// Two gaps of two teeth separated by one tooth (present or a closure).
void TRegelversorgung::GeteiltesMusterErmitteln()
{
    auto Luecke = [this](int Slot) { return ZahnFehlt(Zahn(Slot)) && !LueckeGeschlossen(Zahn(Slot)); };
    for (int Kiefer : {0, 1}) {
        bool Muster = false;
        const int Von = ErsterSlot(Kiefer), Bis = Von + 11;
        for (int k = Von; k <= Bis && !Muster; ++k) {
            const int Mitte = Zahn(k + 2);
            Muster = Luecke(k) && Luecke(k + 1) && Luecke(k + 3) && Luecke(k + 4) &&
                     (!ZahnFehlt(Mitte) || LueckeGeschlossen(Mitte));
        }
        Sitzung.RVLauf.GeteiltesMuster[Kiefer] = Muster;
    }
}

// A jaw is indicated for a cast denture when the other jaw carries a replaced
// tooth without telescopes and the jaw itself has at least two adjacent
// missing back teeth on one side.
void TRegelversorgung::ModellgussBedarfErmitteln()
{
    for (int Kiefer : {0, 1}) {
        const int Gegen = 1 - Kiefer;
        bool Bedarf = false;
        for (int i = ErsterSlot(Gegen); i <= LetzterSlot(Gegen); ++i) {
            const int t = Zahn(i);
            if (Traegt(0, t, S("EW")) || Traegt(0, t, S("E")))
                Bedarf = true;
            if (Traegt(0, t, S("TW")) || Traegt(0, t, S("T"))) {
                Bedarf = false;
                break;
            }
        }
        if (Bedarf) {
            // The back runs of the quadrants A and B (teeth x3 to x8); a
            // missing incisor breaks both, as a present tooth or a closure
            // does.
            int LaufA = 0, LaufB = 0, LaengsterA = 0, LaengsterB = 0;
            for (int i = ErsterSlot(Kiefer); i <= LetzterSlot(Kiefer); ++i) {
                const int t = Zahn(i);
                if (LueckeGeschlossen(t) || !ZahnFehlt(t) || t % 10 < 3) {
                    LaufA = LaufB = 0;
                } else if (t / 10 == QuadrantA(Kiefer) / 10) {
                    LaengsterA = std::max(LaengsterA, ++LaufA);
                } else {
                    LaengsterB = std::max(LaengsterB, ++LaufB);
                }
            }
            if (LaengsterA <= 1 && LaengsterB <= 1)
                Bedarf = false;
        }
        Sitzung.RVLauf.ModellgussBedarf[Kiefer] = Bedarf;
    }
}

// ---------------------------------------------------------------------------
// The pass

// The first missing tooth of a jaw settles the jaw under interim care and
// gives status 50 to all its missing teeth that are no gap closures.
void TRegelversorgung::InterimRegel(int k)
{
    TRVLauf& L = Sitzung.RVLauf;
    if (!Interims() || (L.Fehlend[0] < 1 && L.Fehlend[1] < 1) || Status(k) != 0)
        return;
    const int t = Zahn(k);
    if (!ZahnFehlt(t))
        return;
    const int Kiefer = KieferVon(t);
    QString Klasse;
    if (L.Vorhanden[Kiefer] == 0)
        Klasse = S("5.4");
    else if (L.Fehlend[Kiefer] >= 1 && L.Fehlend[Kiefer] <= 4)
        Klasse = S("5.1");
    else if (L.Fehlend[Kiefer] >= 5 && L.Fehlend[Kiefer] <= 8)
        Klasse = S("5.2");
    else if (L.Fehlend[Kiefer] >= 9)
        Klasse = S("5.3");
    if (!Klasse.isEmpty())
        FestzuschussZeileSetzen(Klasse, KieferText(Kiefer), t, 1, 1);
    for (int b = ErsterSlot(Kiefer); b <= LetzterSlot(Kiefer); ++b) {
        const int v = Zahn(b);
        if (!ZahnFehlt(v) || LueckeGeschlossen(v))
            continue;
        L.KieferErledigt[Kiefer] = true;
        StatusSetzen(b, 50);
        if (Weisheitszahn(v))
            continue;
        RVKuerzelUebersetzen(v, S("EP"));
        RVKuerzelUebersetzen(v, S("MP"));
        KlammernSetzen(v);
    }
}

void TRegelversorgung::HerausnehmbarerAbschnitt(int k)
{
    TRVLauf& L = Sitzung.RVLauf;
    const int t = Zahn(k);
    const int Kiefer = KieferVon(t);
    const bool Angezeigt = L.Fehlend[Kiefer] >= 5 || L.LaengsteLuecke[Kiefer] >= 4 || L.GeteiltesMuster[Kiefer] ||
                           L.ModellgussBedarf[Kiefer];
    if (!Angezeigt && !(Weisheitszahn(t) && FreiendLaenge(t, t - 4) >= 2))
        return;
    const bool Offen = !L.KieferErledigt[Kiefer];
    if (Offen && L.Vorhanden[Kiefer] >= 1 && L.Vorhanden[Kiefer] <= 3)
        Restgebiss(Kiefer, t);
    else if (Offen && L.Vorhanden[Kiefer] == 0)
        ZahnloserKiefer(Kiefer, t);
    else if (Offen)
        EckzahnProthese(Kiefer, t);
    if (L.KieferErledigt[0] && L.KieferErledigt[1])
        return;
    Modellguss(0, t);
    Modellguss(1, t);
    KlammerGegenseiteSetzen();
}

// Residual dentition: one to three present teeth, each anchored by the kind
// chosen for the jaw.
void TRegelversorgung::Restgebiss(int Kiefer, int t)
{
    TRVLauf& L = Sitzung.RVLauf;
    L.KieferErledigt[Kiefer] = true;
    const QString Text = KieferText(Kiefer);
    const int Wert = Kiefer == 0 ? 41 : 43;
    const QString Klasse = Kiefer == 0 ? S("4.1") : S("4.3");
    const QString Platte = Kiefer == 0 ? S("MOK") : S("MUK");
    const int PlattenZahn = Kiefer == 0 ? 18 : 48;
    const int Erster = ErsterSlot(Kiefer), Letzter = LetzterSlot(Kiefer);
    for (int l = Erster; l <= Letzter; ++l) {
        const int u = Zahn(l);
        if (ZahnFehlt(u))
            continue;
        switch (VersorgungsartErmitteln(u)) {
        case 1:
            StatusSetzen(l, Wert);
            FestzuschussZeileSetzen(Klasse, Text, t, 1, 1);
            RVKuerzelUebersetzen(PlattenZahn, Platte);
            if (Sichtbar(u)) {
                RVKuerzelUebersetzen(u, S("TV"));
                FestzuschussZeileSetzen(S("4.7"), Nr(u), u, 1, 99);
            } else {
                RVKuerzelUebersetzen(u, S("T"));
            }
            FestzuschussZeileSetzen(S("4.6"), Nr(u), u, -11, 99);
            break;
        case 2:
            StatusSetzen(l, Wert);
            FestzuschussZeileSetzen(Klasse, Text, t, 1, 1);
            RVKuerzelUebersetzen(PlattenZahn, Platte);
            if (Kiefer == 0) {
                RVKuerzelUebersetzen(u, S("WK"));
                RVKuerzelUebersetzen(u, l == Erster || l == Letzter ? S("EOB") : S("ET"));
                FestzuschussZeileSetzen(S("4.8"), Nr(u), u, -11, 99);
            } else {
                // The lower root cap carries no replaced tooth of its own.
                FestzuschussZeileSetzen(S("4.8"), Nr(u), u, -11, 99);
                RVKuerzelUebersetzen(u, S("WK"));
            }
            break;
        default:
            FestzuschussZeileSetzen(S("3.1"), Text, t, 1, 1);
            L.Klasse31Gegeben[Kiefer] = true;
            for (int w : {QuadrantA(Kiefer) + 8, QuadrantB(Kiefer) + 8})
                if (ZahnFehlt(w))
                    RVKuerzelUebersetzen(w, S("MG"));
            break;
        }
    }
    for (int b = Erster; b <= Letzter; ++b) {
        const int v = Zahn(b);
        if (!ZahnFehlt(v) || LueckeGeschlossen(v))
            continue;
        StatusSetzen(b, Wert);
        if (b == Erster || b == Letzter) {
            RVKuerzelUebersetzen(v, S("EOB"));
            continue;
        }
        RVKuerzelUebersetzen(v, S("ET"));
        if (L.Klasse31Gegeben[Kiefer]) {
            RVKuerzelUebersetzen(v, S("MG"));
            KlammernSetzen(v);
            L.Quadrant31[v / 10 - 1] = true;
        }
    }
}

// An edentulous jaw: a complete denture, with the plate of the metal base
// when it is chosen.
void TRegelversorgung::ZahnloserKiefer(int Kiefer, int t)
{
    TRVLauf& L = Sitzung.RVLauf;
    FestzuschussZeileSetzen(Kiefer == 0 ? S("4.2") : S("4.4"), KieferText(Kiefer), t, 1, 1);
    L.KieferErledigt[Kiefer] = true;
    const int Erster = ErsterSlot(Kiefer), Letzter = LetzterSlot(Kiefer);
    for (int b = Erster; b <= Letzter; ++b) {
        StatusSetzen(b, Kiefer == 0 ? 42 : 44);
        const int v = Zahn(b);
        if (b == Erster) {
            if (MetallbasisAbfragen(t))
                L.Metallbasis[Kiefer] = true;
            if (L.Metallbasis[Kiefer])
                RVKuerzelUebersetzen(v, Kiefer == 0 ? S("MBOK") : S("MBUK"));
            else
                RVKuerzelUebersetzen(v, Kiefer == 0 ? S("MOK") : S("MUK"));
            RVKuerzelUebersetzen(v, S("EOB"));
        } else {
            RVKuerzelUebersetzen(v, b == Letzter ? S("EOB") : S("ET"));
        }
    }
}

// A denture borne by both canines of the jaw (13 and 23, lower 33 and 43)
// over free ends behind them; telescopes on the canines when both are free
// of findings, else clasps on the first premolars.
bool TRegelversorgung::EckzahnProthese(int Kiefer, int t)
{
    TRVLauf& L = Sitzung.RVLauf;
    const int a = QuadrantA(Kiefer), b = QuadrantB(Kiefer);
    if (ZahnFehlt(a + 3) || ZahnFehlt(b + 3))
        return false;
    for (int n : {a + 4, b + 4, a + 5, b + 5})
        if (!ZahnFehlt(n))
            return false;
    const bool AlleA = AlleZaehneFehlen(a + 4, a + 8), AlleB = AlleZaehneFehlen(b + 4, b + 8);
    const int FehlendA = FehlendeZaehneZaehlen(a + 4, a + 8), FehlendB = FehlendeZaehneZaehlen(b + 4, b + 8);
    const bool InA = t / 10 == a / 10, InB = t / 10 == b / 10;
    if (!((AlleA && AlleB) || (InA && AlleA && EinsBisFuenf(FehlendB)) || (InB && AlleB && EinsBisFuenf(FehlendA)) ||
          (EinsBisFuenf(FehlendA) && EinsBisFuenf(FehlendB))))
        return false;

    L.KieferErledigt[Kiefer] = true;
    const QString Text = KieferText(Kiefer);
    FestzuschussZeileSetzen(S("3.1"), Text, t, 1, 2);
    const int LB = Befund();
    if (Sitzung.ZahnBefundFrei(LB, a + 3, true) && Sitzung.ZahnBefundFrei(LB, b + 3, true)) {
        FestzuschussZeileSetzen(S("3.2"), Text, t, 2, 99);
        FestzuschussZeileSetzen(S("4.7"), Kiefer == 0 ? S("13,23") : S("43,33"), t, 2, 99);
        for (int Eckzahn : {a + 3, b + 3}) {
            RVKuerzelUebersetzen(Eckzahn, S("TV"));
            StatusSetzen(Slot(Eckzahn), 47);
        }
        for (int Eckzahn : {a + 3, b + 3})
            RVKuerzelUebersetzen(Eckzahn, S("MG"));
    } else {
        KlammernSetzen(a + 4);
        KlammernSetzen(b + 4);
    }

    // The upper front teeth of a short bridgeable gap stay for the bridges.
    const int Front = FehlendeZaehneZaehlen(11, 12) + FehlendeZaehneZaehlen(21, 22);
    const bool FrontFrei = Kiefer == 0 && Front >= 1 && Front <= 2 && FreiendLaenge(18, 14) >= 2 &&
                           FreiendLaenge(28, 24) >= 2;
    for (int s = ErsterSlot(Kiefer); s <= LetzterSlot(Kiefer); ++s) {
        const int v = Zahn(s);
        if (!ZahnFehlt(v) || LueckeGeschlossen(v))
            continue;
        if (FrontFrei && ((v == 11 && !ZahnFehlt(12)) || (v == 21 && !ZahnFehlt(22))))
            continue;
        StatusSetzen(s, 32);
        RVKuerzelUebersetzen(v, Weisheitszahn(v) ? S("EOB") : S("E"));
        if (Weisheitszahn(v) && !ZahnFehlt(v - 1))
            continue;
        RVKuerzelUebersetzen(v, S("MG"));
        if (v % 10 >= 5)
            KlammernSetzen(v);
    }
    return true;
}

// The cast partial denture. A and B count the missing incisors and all
// missing teeth, so a jaw whose only missing teeth are the four incisors is
// left to the bridges unless a wisdom-tooth free end or the indication asks.
bool TRegelversorgung::Modellguss(int Kiefer, int t)
{
    TRVLauf& L = Sitzung.RVLauf;
    if (L.KieferErledigt[Kiefer])
        return false;
    const int a = QuadrantA(Kiefer), b = QuadrantB(Kiefer);
    const int A = FehlendeZaehneZaehlen(a + 1, a + 2) + FehlendeZaehneZaehlen(b + 1, b + 2);
    const int B = FehlendeZaehneZaehlen(a + 1, a + 8) + FehlendeZaehneZaehlen(b + 1, b + 8);
    const bool NichtNurSchneidezaehne = A != 4 || B != 4;
    const bool Greift = (KieferVon(t) == Kiefer && NichtNurSchneidezaehne) ||
                        ((t == a + 8 || t == b + 8) && FreiendLaenge(t, t - 4) >= 2) ||
                        (L.ModellgussBedarf[Kiefer] && NichtNurSchneidezaehne);
    if (!Greift)
        return false;

    FestzuschussZeileSetzen(S("3.1"), KieferText(Kiefer), t, 1, 2);
    L.KieferErledigt[Kiefer] = true;
    // The upper incisors of a front gap bounded by present teeth stay for a
    // bridge while both free ends are long.
    const bool FrontFrei = Kiefer == 0 && (L.FrontLuecke == 1 || L.FrontLuecke == 2) &&
                           FreiendLaenge(18, 14) >= 2 && FreiendLaenge(28, 24) >= 2;
    for (int s = ErsterSlot(Kiefer); s <= LetzterSlot(Kiefer); ++s) {
        const int v = Zahn(s);
        if (!ZahnFehlt(v) || LueckeGeschlossen(v))
            continue;
        if (FrontFrei && (v == 11 || v == 12 || v == 21 || v == 22))
            continue;
        StatusSetzen(s, 31);
        RVKuerzelUebersetzen(v, Weisheitszahn(v) ? S("EOB") : S("E"));
        if (!(Weisheitszahn(v) && !ZahnFehlt(v - 1))) {
            RVKuerzelUebersetzen(v, S("MG"));
            KlammernSetzen(v);
        }
        if (!Weisheitszahn(v))
            L.Quadrant31[v / 10 - 1] = true;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Clasps

bool TRegelversorgung::HalteelementVorhanden(int n)
{
    return Traegt(1, n, S("H")) || Traegt(1, n, S("L")) || Traegt(0, n, S("TW")) || Traegt(0, n, S("T"));
}

// Clasps on the present neighbours of a missing tooth that hold nothing yet:
// one-armed ("1") beside the front teeth x1 to x3, two-armed ("2") beside
// the back teeth; "D" on the neighbour towards the midline, "M" on the one
// away from it and on the partner across it. Interim clasps end in "P".
void TRegelversorgung::KlammernSetzen(int v)
{
    const QString P = Interims() ? S("P") : QString();
    auto Traeger = [this](int n) { return !ZahnFehlt(n) && !HalteelementVorhanden(n); };
    const int Ziffer = v % 10;
    const bool Front = Ziffer <= 3;
    if (Ziffer == 1) {
        static const int Partner[5] = {0, 21, 11, 41, 31};
        const int n = Partner[v / 10];
        if (Traeger(n))
            RVKuerzelUebersetzen(n, S("H1M") + P);
    } else if (Traeger(v - 1)) {
        RVKuerzelUebersetzen(v - 1, (Front ? S("H1D") : S("H2D")) + P);
    }
    if (Ziffer != 8 && Traeger(v + 1))
        RVKuerzelUebersetzen(v + 1, (Front ? S("H1M") : S("H2M")) + P);
}

// A cast denture replacing teeth on one side only gets a model and a clasp
// on the second premolar of the other side.
void TRegelversorgung::KlammerGegenseiteSetzen()
{
    const auto& Q = Sitzung.RVLauf.Quadrant31;
    auto Setzen = [this](int Zahn) {
        RVKuerzelUebersetzen(Zahn, S("MG"));
        RVKuerzelUebersetzen(Zahn, S("H2D"));
    };
    if (Q[0] && !Q[1])
        Setzen(25);
    else if (Q[1] && !Q[0])
        Setzen(15);
    if (Q[2] && !Q[3])
        Setzen(45);
    else if (Q[3] && !Q[2])
        Setzen(35);
}

// ---------------------------------------------------------------------------
// Questions, remembered in the subsidy rows

int TRegelversorgung::VersorgungsartErmitteln(int u)
{
    int Kiefer;
    if (u >= 11 && u <= 28)
        Kiefer = 0;
    else if (u >= 31 && u <= 48)
        Kiefer = 1;
    else
        return 0;
    for (int i = ErsterSlot(Kiefer); i <= LetzterSlot(Kiefer); ++i) {
        const int t = Zahn(i);
        if (Traegt(0, t, S("TW")) || Traegt(0, t, S("T")))
            return 1;
        if (Traegt(0, t, S("RW")) || Traegt(0, t, S("R")))
            return 2;
    }

    // The answer of an earlier run: the sign of the jaw field of "4.6" or
    // "4.8" (a declined "Modellguss" leaves -1 in both).
    TTable& T = Sitzung.tblPRV;
    {
        TOffen Offen(T);
        const QString Feld = Kiefer == 0 ? S("MengeOK") : S("MengeUK");
        for (const auto& [Klasse, Art] : {std::pair{"4.6", 1}, std::pair{"4.8", 2}}) {
            if (!T.FindKey({Referenz(), 0, S(Klasse)}))
                continue;
            const double J = T.FieldByName(Feld).AsFloat();
            if (J != 0)
                return J > 0.01 ? Art : 0;
        }
    }

    MessageBeep(TBeepKind::Warning);
    const QString Name = S("TdlgTKWahl");
    std::unique_ptr<TPlanDialog> Dialog = Sitzung.Dialoge.Erzeugen(Name);
    auto* Fenster = DialogFenster<TdlgTKWahl>(*Dialog);
    if (Fenster)
        Fenster->setWindowTitle(Kiefer == 0 ? S("OK Versorgung :") : S("UK Versorgung :"));
    Sitzung.Dialoge.Aufrufe << Name;
    const int Ergebnis = Dialog->ShowModal();
    const int Art = Ergebnis == mrOk && Fenster ? Fenster->Versorgung : 0;
    if (Art == 0) {
        FestzuschussZeileSetzen(S("4.6"), QString(), u, -1, 99);
        FestzuschussZeileSetzen(S("4.8"), QString(), u, -1, 99);
    }
    return Art;
}

bool TRegelversorgung::MetallbasisAbfragen(int t)
{
    int Kiefer;
    if ((t >= 11 && t <= 18) || (t >= 21 && t <= 28))
        Kiefer = 0;
    else if (t >= 31 && t <= 48)
        Kiefer = 1;
    else
        return false;
    const QString Text = KieferText(Kiefer);
    const QString Feld = Kiefer == 0 ? S("MengeOK") : S("MengeUK");
    const QString Klasse = S("4.5");
    TTable& T = Sitzung.tblPRV;
    TOffen Offen(T);
    const int R = Referenz();

    if (T.FindKey({R, 0, Klasse}) && T.FieldByName(Feld).AsFloat() != 0) {
        const double J = T.FieldByName(Feld).AsFloat();
        if (J <= 0.01)
            return false;
        // The remembered Yes pays the plate again. The reset before the run
        // emptied the tooth list too, so the jaw goes back into it as the
        // first answer wrote it; a row changed by hand keeps its quantity.
        if (!T.FieldByName(S("Manuell")).AsBoolean()) {
            T.Edit();
            try {
                TField& Menge = T.FieldByName(S("Menge"));
                Menge.SetAsFloat(Menge.AsFloat() + J);
                TField& Zaehne = T.FieldByName(S("Zaehne"));
                const QString Liste = Zaehne.AsString();
                if (Liste.isEmpty())
                    Zaehne.SetAsString(Text);
                else if (!Liste.contains(Text))
                    Zaehne.SetAsString(Liste + QLatin1Char(',') + Text);
                T.Post();
            } catch (...) {
                T.Cancel();
                throw;
            }
        }
        return true;
    }

    const bool Ja = MessageDlg(QStringLiteral("Soll in der Regelversorgung für den ") + Text +
                                   QStringLiteral(" eine Metallbasis geplant werden ?"),
                               mtConfirmation, mbYes | mbNo) == mrYes;
    FestzuschussZeileSetzen(Klasse, Text, t, Ja ? 1 : -1, 2);
    if (T.FindKey({R, 0, Klasse})) {
        T.Edit();
        T.FieldByName(S("Wahlpos")).SetAsBoolean(true);
        T.Post();
    }
    return Ja;
}
