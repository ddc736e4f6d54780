#pragma once
// The list of vouchers whose lines the table repair found missing or broken.
#include "lib/jximports/controls/TForm.h"
#include "platform/os/TDateTime.h"

#include <cstdint>
#include <vector>

class QTableWidget;

// One voucher row of beleg.db, as the consistency check collects it.
struct TBelegRec {
    std::int32_t Referenz = 0;
    std::int32_t BelegTyp = 0;
    QString RG_Nummer;
    QString AufNummer;
    QString Kunde;
    QString Name;
    TDateTime BelegDatum = 0;
};

// "-" before the 5th and then the 8th character ("2024-01-00123"); past the
// end a dash is appended. Empty stays empty.
QString RgNummerMitStrichen(const QString& RG_Nummer);
// "-" before the 5th character ("2024-0815").
QString AufNummerMitStrichen(const QString& AufNummer);
// "Rechnung" ... "Auftrag" for 0 to 8; empty for any other kind.
QString BelegTypName(int BelegTyp);

class TdlgPdxRepairRefCheck : public TForm {
public:
    explicit TdlgPdxRepairRefCheck(QWidget* Owner = nullptr);

    // Fills the grid (the dashes are written back into the records) and
    // shows the dialog modally.
    int ShowReferences(std::vector<TBelegRec>& List);
    void FillReferences(std::vector<TBelegRec>& List);

    QTableWidget* Grid;
};
