#pragma once
// The plan screen as a window on the demonstration data folder: the host is
// open with the start page, the stepwise planning and the patient sheet
// switched off, so the screen comes up without asking anything.
#include "tests/programsupport/PlanFixture.h"

#include <memory>

class TfrmGzs;

class PlanScreenTest : public PlanSessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TfrmGzs& CreateForm();
    // Appends a booking on level 1 through the form's session and stands on
    // it, as the stored plan shown.
    int AppendFormBooking(const QString& Patient = {}, const QString& Arbeitsart = {});
    // Adds a plan record of the shown booking on level 1, with the jumbo
    // given (0: none), as part of the stored plan shown.
    void AddPlan(int Zahn, int Planung, int Jumbo = 0);

    RecordingHost* H = nullptr;
    std::unique_ptr<TfrmGzs> Form;
};
