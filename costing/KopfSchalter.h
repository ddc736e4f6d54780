#pragma once
// The switches in the plan screen's header that change what the costing
// counts: laboratory and practice cost bearers, insurer, bonus class, price
// group, point value, practice fee, the optional kinds and the billing
// boxes. The check boxes are bound to the booking's flags; a click handler
// gets the state the clicked box now shows.
#include <QString>
#include <QStringList>

class TPlanDialog;
class TPlanSitzung;

// Which switch a cost-bearer change came from: it decides which materials
// take the new cost bearer.
enum class TKoTrSchalter { Labor, Praxis, Bonus };

class TKopfSchalter {
public:
    explicit TKopfSchalter(TPlanSitzung& S) : Sitzung(S) {}

    // The five items of the bonus class, text and share separated by a tab.
    static QStringList BonusEintraege();
    // The items of the price group list, "1." to "10." for the groups 0 to 9.
    static QStringList PreisEintraege();

    // A cost bearer chosen; VomBenutzer is false when the insurer's handler
    // calls it (no question, no stale sums, no costing run).
    void luKoTrCloseUp(bool VomBenutzer);
    void luKoTrPraxisCloseUp(bool VomBenutzer);
    void luKoTrDropDown();
    void luKoTrPraxisDropDown();
    // An insurer chosen by its number.
    void luKasseCloseUp(const QString& Nummer);
    void luKasseDropDown();
    // A bonus item chosen (as in BonusEintraege).
    void cbBonusCloseUp(const QString& Eintrag);
    // Both cost bearers to the default private (true) or statutory ones.
    void KostentraegerPrivatSetzen(bool Privat);
    // The common tail of the cost-bearer switches: the level's records and
    // the plan materials take the positioned cost bearers. Frage: the switch
    // came from the user (ask, stale sums, costing run); Veraltet: stale sums
    // without the run. False when the user said No or the rewrite failed.
    bool KostentraegerUmstellen(TKoTrSchalter Schalter, bool Frage, bool Veraltet);

    // The optional kinds: Zustand is what the box of the active tab shows.
    void chbFunktionClick(bool Zustand);
    void chbAestClick(bool Zustand);
    void chbWahlPosClick(bool Zustand);
    // The billing boxes as they now show.
    void chbLaborClick(bool Labor, bool Praxis);
    void btnAnythingPhotoClick();
    void luPreisCloseUp(int Preisgruppe);
    // A point value typed into cbPraxis that is not in its list; false when
    // it is no number (the old value stays).
    bool cbPraxisNotInList(const QString& Text);
    void edPraxisAfterUpdateField();
    void btnFestkostenClick();

private:
    // Both cost-bearer cursors on the booking's KoTr and KoTrPraxis.
    void KostentraegerPositionieren();
    void BuchungSpeichern();
    bool Leise() const;
    int PlanZeilen() const;
    void FunAestClick(int Art, const char* Feld, bool Zustand);

    TPlanSitzung& Sitzung;
};
