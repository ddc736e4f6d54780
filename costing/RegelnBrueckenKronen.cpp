// The last passes of the standard-care engine: bridges over the gaps the
// earlier rules left free, then crowns, posts and implant crowns.
#include "costing/Regelversorgung.h"

#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"

#include <initializer_list>

namespace {
QString S(const char* Text)
{
    return QString::fromLatin1(Text);
}

QString Nr(int Zahn)
{
    return QString::number(Zahn);
}

bool Einer(int Zahn, std::initializer_list<int> Liste)
{
    for (int z : Liste)
        if (z == Zahn)
            return true;
    return false;
}
}  // namespace

// Rest on an abutment with a "DP" finding: D is the abutment before the gap
// in slot order, M the one after it; AnD tells at which of them the walk is.
void TRegelversorgung::Resttest(int Zahn, int D, int M, bool AnD)
{
    // The gap's first tooth fixes the quadrant for both abutments. In quadrants 1 and 3 the slots
    // run from the back tooth towards the midline, in 2 and 4 away from it, so the side on which
    // an abutment faces the gap swaps and the codes swap with it.
    const int L = Befund();
    const int Quadrant = Zahn / 10;
    const bool Distal13 = Quadrant == 1 || Quadrant == 3;
    // The finding on one abutment puts row and code on the opposite one. Gap at 15: a "DP" on 16
    // (D) gives 14 (M) the "2.6" row and "OD". Gap at 25: a "DP" on 24 gives 26 "OM".
    if (AnD && Traegt(L, D, S("DP"))) {
        FestzuschussZeileSetzen(S("2.6"), Nr(M), Zahn, 1, 99);
        RVKuerzelUebersetzen(M, Distal13 ? S("OD") : S("OM"));
    }
    if (!AnD && Traegt(L, M, S("DP"))) {
        FestzuschussZeileSetzen(S("2.6"), Nr(D), Zahn, 1, 99);
        RVKuerzelUebersetzen(D, Distal13 ? S("OM") : S("OD"));
    }
}

// Walks the slots once and closes each gap from its first missing tooth, trying the longest
// pattern first so that a long gap is not split into short ones. Setting a status on every member
// makes the walk skip the remaining teeth of a gap already handled. Only teeth with status 0 start
// a bridge, so the denture rules must have run before.
void TRegelversorgung::Bruecken()
{
    TRVLauf& R = Sitzung.RVLauf;
    auto Fehlt = [this](int Slot) { return ZahnFehlt(Zahn(Slot)); };
    auto Frei = [&](int Slot) { return Fehlt(Slot) && Status(Slot) == 0; };
    // A member of a bridge: a gap closure gets nothing more; a visible one
    // the veneer row; a pontic "BM"/"B", an abutment "KM"/"K".
    auto Glied = [&](int Slot, int t, bool Pontic) {
        // The result tells the caller whether the member was really supplied; a gap closure
        // returns false and so gets no rest either.
        const int u = Zahn(Slot);
        if (LueckeGeschlossen(u))
            return false;
        if (Sichtbar(u))
            FestzuschussZeileSetzen(S("2.7"), Nr(u), t, 1, 99);
        if (Pontic)
            RVKuerzelUebersetzen(u, Sichtbar(u) ? S("BM") : S("B"));
        else
            RVKuerzelUebersetzen(u, Sichtbar(u) ? S("KM") : S("K"));
        return true;
    };

    for (int l = 1; l <= 32; ++l) {
        // The lower jaw starts at slot 17. The look-ahead for single gaps below requires an end of
        // 0, so an upper bridge must not leave its value behind.
        if (l == 17)
            R.LetztesBrueckenEnde = 0;
        const int t = Zahn(l);
        if (Status(l) != 0 || !ZahnFehlt(t))
            continue;
        // Counts per jaw the teeth replaced so far. The limits in the branches (0 before four
        // teeth, below 2 before three, below 3 before two, below 4 before one) keep any step from
        // taking it past 4, for example 1 + 3 or 2 + 2.
        int& Zaehler = R.BrueckenZaehler[t < 29 ? 0 : 1];
        // One closure inside the gap is enough to lower the subsidy class by one step and the
        // count by one; further closures change nothing more.
        auto SchlussIn = [&](int Von, int Bis) {
            for (int i = Von; i <= Bis; ++i)
                if (LueckeGeschlossen(Zahn(i)))
                    return true;
            return false;
        };

        if (Einer(t, {11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 42, 43}) && Frei(l + 1) && Frei(l + 2) &&
            Frei(l + 3) && Zaehler == 0) {
            // Four-unit front gap.
            const QString r = Nr(Zahn(l - 1)) + QLatin1Char('-') + Nr(Zahn(l + 4));
            if (SchlussIn(l, l + 3)) {
                FestzuschussZeileSetzen(S("2.3"), r, t, 1, 1);
                // The span has six members, four pontics and two abutments: 6 without a closure, 5
                // with one.
                FestzuschussZeileSetzen(S("2.7"), r, t, 5, 99);
                Zaehler += 3;
            } else {
                FestzuschussZeileSetzen(S("2.4"), r, t, 1, 1);
                FestzuschussZeileSetzen(S("2.7"), r, t, 6, 99);
                Zaehler += 4;
            }
            // The veneer row above already covers the whole span, so Glied is not used here; every
            // member gets a veneered code, whether visible or not. The status is set before the
            // closure test so that closures are taken as well.
            for (int m = -1; m <= 4; ++m) {
                StatusSetzen(l + m, 24);
                const int u = Zahn(l + m);
                if (LueckeGeschlossen(u))
                    continue;
                RVKuerzelUebersetzen(u, m >= 0 && m <= 3 ? S("BM") : S("KM"));
            }
            R.LetztesBrueckenEnde = l + 3;
        } else if (!Einer(t, {18, 26, 27, 28, 38, 46, 47, 48}) && Frei(l + 1) && Frei(l + 2) && !Fehlt(l + 3) &&
                   Zaehler < 2) {
            // Three-unit gap.
            const QString r = Nr(t) + QLatin1Char('-') + Nr(Zahn(l + 2));
            // The excluded start teeth keep the span within the jaw: 18 and 38 have no slot before
            // them, and from 26 or 46 on the far abutment would lie beyond the last tooth.
            if (SchlussIn(l, l + 2)) {
                FestzuschussZeileSetzen(S("2.2"), r, t, 1, 1);
                Zaehler += 2;
            } else {
                FestzuschussZeileSetzen(S("2.3"), r, t, 1, 1);
                Zaehler += 3;
            }
            for (int m = -1; m <= 3; ++m) {
                // The abutment before the gap may already carry an earlier bridge (status 20 to
                // 29). It then only changes its status, so its veneer row, code and rest are not
                // set a second time.
                if (m == -1 && Status(l - 1) >= 20 && Status(l - 1) <= 29) {
                    StatusSetzen(l - 1, 23);
                    continue;
                }
                StatusSetzen(l + m, 23);
                const bool Pontic = m >= 0 && m <= 2;
                // Glied must run for pontics too, so it stands first in the condition; only the
                // abutments go on to the rest test.
                if (Glied(l + m, t, Pontic) && !Pontic)
                    Resttest(t, Zahn(l - 1), Zahn(l + 3), m == -1);
            }
            R.LetztesBrueckenEnde = l + 2;
        } else if (!Einer(t, {18, 27, 28, 38, 47, 48}) && Frei(l + 1) && !Fehlt(l + 2) && Zaehler < 3) {
            // Two-unit gap.
            const QString r = Nr(t) + QLatin1Char('-') + Nr(Zahn(l + 1));
            if (SchlussIn(l, l + 1)) {
                FestzuschussZeileSetzen(S("2.1"), r, t, 1, 2);
                Zaehler += 1;
            } else {
                FestzuschussZeileSetzen(S("2.2"), r, t, 1, 2);
                Zaehler += 2;
            }
            for (int m = -1; m <= 2; ++m) {
                StatusSetzen(l + m, 22);
                const bool Pontic = m == 0 || m == 1;
                if (Glied(l + m, t, Pontic) && !Pontic)
                    Resttest(t, Zahn(l - 1), Zahn(l + 2), m == -1);
            }
            R.LetztesBrueckenEnde = l + 1;
        } else if (!Einer(t, {18, 28, 38, 48}) && !LueckeGeschlossen(t) && !Fehlt(l - 1) && !Fehlt(l + 1) && Zaehler < 4) {
            // Single gap: adjoining a bridge ("2.5") or a bridge of its own ("2.1").
            const bool Vorn = t <= 24 || (t >= 31 && t <= 44);
            // Slot of the last pontic of the previous bridge in this jaw, 0 while there is none.
            const int Ende = R.LetztesBrueckenEnde;
            // An empty range means that no neighbouring bridge was found and the gap gets one of
            // its own.
            int Von = 0, Bis = -1;
            bool ZweiteZeile = false;
            // Exactly one tooth stands between the previous pontic and this gap, and that bridge
            // has already supplied it. With 14 and 13 replaced (end 6) and 11 missing (slot 8), 12
            // is shared, so only 11 and 21 are added.
            if (Ende > 0 && l - Ende == 2) {
                Von = 0;
                Bis = 1;
            } else if (Ende == 0 && Vorn && !Fehlt(l + 1) && Fehlt(l + 2) && Fehlt(l + 3) && !Fehlt(l + 4)) {
                // Here the larger gap is still ahead: 14 missing, 13 present, 12 and 11 missing.
                // Only 15 and 14 are supplied now; 13 is left to the two-tooth gap, which takes it
                // as its own first abutment.
                Von = -1;
                Bis = 0;
            } else if (Ende == 0 && Vorn && !Fehlt(l + 1) && Fehlt(l + 2) && !Fehlt(l + 3) && Fehlt(l + 4) &&
                       Fehlt(l + 5) && !Fehlt(l + 6)) {
                Von = -1;
                Bis = 0;
                // Two single gaps precede a two-tooth gap. The second one, at l + 2, gets its own
                // "2.5" row now, and its status 25 keeps the walk from starting there again.
                ZweiteZeile = true;
            }
            if (Bis >= Von) {
                auto Bereich = [&](int A, int B) {
                    for (int m = A; m <= B; ++m) {
                        StatusSetzen(l + m, 25);
                        Glied(l + m, t, Fehlt(l + m));
                    }
                };
                FestzuschussZeileSetzen(S("2.5"), Nr(t), t, 1, 3);
                Bereich(Von, Bis);
                if (ZweiteZeile) {
                    const int u = Zahn(l + 2);
                    FestzuschussZeileSetzen(S("2.5"), Nr(u), u, 1, 3);
                    Bereich(-1, 2);
                }
            } else {
                FestzuschussZeileSetzen(S("2.1"), Nr(t), t, 1, 4);
                for (int m = -1; m <= 1; ++m) {
                    StatusSetzen(l + m, 21);
                    if (Glied(l + m, t, m == 0) && m != 0)
                        Resttest(t, Zahn(l - 1), Zahn(l + 1), m == -1);
                }
            }
            Zaehler += 1;
            R.LetztesBrueckenEnde = l;
        }
    }
}

// Each tooth passes the rules in a fixed order, and a rule that sets a status closes the tooth to
// those after it. Teeth already used by a denture or bridge are therefore left alone, and the
// order of the blocks is their priority.
void TRegelversorgung::Kronen()
{
    TRVLauf& R = Sitzung.RVLauf;
    const int L = Befund();
    // Works outwards from the midline, alternating sides, upper jaw first: 11, 21, 12, 22 up to
    // 18, 28, then 31, 41 and so on. Rows and questions come up in that order.
    QList<int> Reihenfolge;
    for (int Paar : {10, 30})
        for (int n = 1; n <= 8; ++n)
            Reihenfolge << Paar + n << Paar + 10 + n;
    // Asks for a crown on top of a post, only when R.Uebernahme is set; otherwise, or on any
    // answer but Yes, the post stands alone.
    auto StiftKrone = [&](int t, int Slot) {
        if (!R.Uebernahme)
            return;
        if (MessageDlg(QStringLiteral("Soll für den Stift auf Zahn : ") + Nr(t) + QStringLiteral("\r") +
                           QStringLiteral("eine Krone geplant werden ?"),
                       mtConfirmation, mbYes | mbNo) != mrYes)
            return;
        FestzuschussZeileSetzen(S("1.1"), Nr(t), t, -11, 100);
        if (Sichtbar(t)) {
            FestzuschussZeileSetzen(S("1.3"), Nr(t), t, -11, 100);
            // Replaces the post's status 14 or 15; a tooth that is not visible keeps it.
            StatusSetzen(Slot, 13);
            RVKuerzelUebersetzen(t, S("KM"));
        } else {
            RVKuerzelUebersetzen(t, S("K"));
        }
    };
    for (int t : Reihenfolge) {
        const int i = Slot(t);
        // Reads the status afresh at each call, so it sees what an earlier rule has just set for
        // this tooth.
        auto Offen = [&] { return Status(i) == 0; };
        auto Hat = [&](const char* K) { return Traegt(L, t, S(K)); };
        // Both findings lead to the same crown. If a tooth carries both, the status from the first
        // round stops the second, so the rows are set once.
        for (const char* Erneuern : {"ww", "kw"}) {
            if (Offen() && Hat(Erneuern)) {
                FestzuschussZeileSetzen(S("1.1"), Nr(t), t, 1, 100);
                StatusSetzen(i, 11);
                if (Sichtbar(t)) {
                    FestzuschussZeileSetzen(S("1.3"), Nr(t), t, 1, 100);
                    StatusSetzen(i, 13);
                    RVKuerzelUebersetzen(t, S("KM"));
                } else {
                    RVKuerzelUebersetzen(t, S("K"));
                }
            }
        }
        if (Offen() && Hat("sw")) {
            FestzuschussZeileSetzen(S("7.1"), Nr(t), t, 1, 100);
            StatusSetzen(i, 11);
            if (Sichtbar(t)) {
                FestzuschussZeileSetzen(S("1.3"), Nr(t), t, 1, 100);
                StatusSetzen(i, 13);
                RVKuerzelUebersetzen(t, S("SV"));
            } else {
                RVKuerzelUebersetzen(t, S("S"));
            }
        }
        if (Offen() && Hat("pw")) {
            FestzuschussZeileSetzen(S("1.2"), Nr(t), t, 1, 100);
            StatusSetzen(i, 12);
            RVKuerzelUebersetzen(t, S("PK"));
        }
        if (Offen() && Hat("wwk")) {
            FestzuschussZeileSetzen(S("1.4"), Nr(t), t, 1, 100);
            StatusSetzen(i, 14);
            RVKuerzelUebersetzen(t, S("STK"));
            StiftKrone(t, i);
        }
        if (Offen() && Hat("wwg")) {
            FestzuschussZeileSetzen(S("1.5"), Nr(t), t, 1, 100);
            StatusSetzen(i, 15);
            RVKuerzelUebersetzen(t, S("STG"));
            StiftKrone(t, i);
        }
        // Sets a code but neither row nor status, so the tooth stays open for the telescope check.
        if (Offen() && Hat("rw"))
            RVKuerzelUebersetzen(t, S("WK"));
        if (Offen() && Hat("tw") && R.Uebernahme && R.TeleskopMeldung) {
            // Cleared before the dialog opens, so the message appears once however many teeth
            // carry the finding.
            R.TeleskopMeldung = false;
            MessageBeep(TBeepKind::Warning);
            MessageDlg(QStringLiteral("Bitte planen Sie die befundeten erneuerungsbedürftigen Teleskope manuell !"),
                       mtWarning, mbOK);
        }
    }
}
