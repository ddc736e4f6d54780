#pragma once
// The user's way to take a patient over on the patient sheet: the number
// field's button opens the patient list, the name is typed, "OK" in the list,
// then "OK" on the sheet.
#include "patients/TdlgPatientDaten.h"
#include "patients/TdlgPatientSuchen.h"
#include "tests/support/ModalWatch.h"

#include <QPushButton>
#include <QTest>

inline void PatientUebernehmen(Bediener& B, const QString& Name)
{
    B.Bei<TdlgPatientDaten>([](TdlgPatientDaten& D) { QTest::mouseClick(D.edNummer->Button(), Qt::LeftButton); });
    B.Bei<TdlgPatientSuchen>([Name](TdlgPatientSuchen& D) {
        QTest::keyClicks(D.SearchED, Name);
        QTest::mouseClick(D.OKBtn, Qt::LeftButton);
    });
    B.Bei<TdlgPatientDaten>([](TdlgPatientDaten& D) { QTest::mouseClick(D.BitBtn3, Qt::LeftButton); });
}
