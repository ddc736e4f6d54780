#pragma once
// The lines of the current voucher (tbz.DB of the host window): the rebuild
// from the plan's laboratory positions, the fill of a title line from the
// title catalogue and of an article line from the article catalogue, and the
// unit price of a title line that makes quantity times unit price equal the
// sum of its sub-positions. The host window's operations of the same names
// forward here; tests call it without a window.
#include "plan/PlanDialoge.h"

#include <QString>

class TDataSet;
class TfrmMain;

// Set when a sub-position with a fixed quantity has been met; the title
// dialog clears it when it loads or writes a line's sub-positions.
extern bool TitelFixMenge;

// The title-positions dialog as the rebuild calls it (class "TdlgTitelBeleg"
// of the plan session's dialog factory): it works on the current line of
// Zeilen; ShowModal answers 2 when it was not shown.
class TTitelBelegDialog : public TPlanDialog {
public:
    virtual void Vorbereiten(TDataSet& Zeilen, bool TechnikerPruefen, bool WahlAnbieten) = 0;
};

class TBelegZeilen {
public:
    explicit TBelegZeilen(TfrmMain& Host) : H(Host) {}

    bool BuildVoucherLines();
    void FillTitleLine(const QString& Titel);
    void FillArticleLine();
    double TitleLinePrice(bool WantPrice);

private:
    void PositionUebernehmen(TDataSet& Pos, bool Gutschrift);
    void TitelDialog();
    void Gruppen(TDataSet& Pos);
    // The voucher surcharge raises service prices ("ZuschlagAuf" 1).
    bool Aufschlag(int Kenner, double& Zuschlag) const;
    double ArtikelPreis(int PrGruppe) const;

    TfrmMain& H;
};
