// The patient pick list over PATIENT.DB: prefix search in name order, the
// search button, choosing and cancelling, and where the caller stands after.
#include "patients/TdlgPatientSuchen.h"

#include "lib/kalvorutil/data/TDBGrid.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Sends one key click per character, carrying the character as event text and no real key code.
// The edit thus sees each intermediate prefix, so a text of several letters is searched several
// times and could beep more than once.
void Type(QWidget* Control, const QString& Text)
{
    for (const QChar C : Text)
        QTest::sendKeyEvent(QTest::Click, Control, Qt::Key_unknown, QString(C), Qt::NoModifier);
}

// Each test gets a new Dialog and eight known patients. Patienten, from the base fixture, plays
// the caller's table, while Dialog.tblSuchen is the list's own table, so the tests can compare
// where each of them stands.
class PatientSearchTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        // The names probe the edges of a prefix search: mixed case, letters that sort after "{", a
        // "{" inside a name, and "Mv", whose second letter comes after "e". Schmidt is the one
        // name outside "m".
        const struct { const char* Nr; const char* Name; } Rows[] = {
            {"P1", "Schmidt"}, {"P2", "Müller"}, {"P3", "MÜNCH"},  {"P4", "Meier"},
            {"P5", "Me{ier"}, {"P6", "Mü€ller"}, {"P7", "Müé"},   {"P8", "Mv"},
        };
        for (const auto& R : Rows)
            AddPatient(QString::fromUtf8(R.Nr), QString::fromUtf8(R.Name));
        Patienten.First();
    }
    // gtest destroys the fixture's members only after TearDown, so Dialog is still alive here. The
    // grid lets go of its source first, then the table closes, and only then does the base fixture
    // take down what lies beneath.
    void TearDown() override
    {
        Dialog.grdSuchen->SetDataSource(nullptr);
        Dialog.tblSuchen->Close();
        PatientFixture::TearDown();
    }

    // Reads names through the table's current range, so the result is what the search left
    // visible. The limit of 100 rows is well above the eight added; a larger data set would need a
    // higher one.
    QStringList Shown()
    {
        QStringList Names;
        TTable& T = *Dialog.tblSuchen;
        T.VisitRows(0, 100, [&](int) { Names << T.FieldByName("Name").AsString(); });
        return Names;
    }

    // Prepare comes before show so that the text is already applied when the window appears. The
    // dialog is not run modally, so the test carries on and can send keys. A failed ASSERT here
    // leaves just this helper, not the calling test.
    void ShowDialog(const QString& Text = {})
    {
        Dialog.Prepare(Patienten, Text);
        Dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    }

    TdlgPatientSuchen Dialog;
};

TEST_F(PatientSearchTest, ShowsTheSevenColumnsInNameOrderWithBoldCentredTitles)
{
    ShowDialog();
    EXPECT_EQ(Dialog.windowTitle(), "Wählen Sie einen Datensatz");
    EXPECT_EQ(Dialog.tblSuchen->IndexFieldNames(), "Name;Vorname");
    EXPECT_TRUE(Dialog.tblSuchen->ReadOnly);
    const QStringList Titles{"Nummer", "Vers.-Nummer", "Name", "Vorname", "Strasse", "PLZ", "Ort"};
    ASSERT_EQ(Dialog.grdSuchen->Model().columnCount(), Titles.size());
    for (int C = 0; C < Titles.size(); ++C)
        EXPECT_EQ(Dialog.grdSuchen->Model().headerData(C, Qt::Horizontal, Qt::DisplayRole).toString(), Titles[C]);
    EXPECT_TRUE(Dialog.grdSuchen->horizontalHeader()->font().bold());
    EXPECT_EQ(Dialog.tblSuchen->FieldByName("DatumZeit").DisplayLabel(), "Geburtstag");
    EXPECT_EQ(Shown().size(), 8);   // an empty text sets no range
    EXPECT_EQ(Dialog.focusWidget(), Dialog.SearchED);
    EXPECT_TRUE(Dialog.NearestBut->isChecked());
    EXPECT_EQ(Dialog.NearestBut->toolTip(), "Suche starten");
    EXPECT_EQ(WarningBeeps(), 0);
}

TEST_F(PatientSearchTest, TypedLettersShowExactlyTheNamesBeginningWithThemInAnyCase)
{
    ShowDialog();
    const struct { const char* Typed; QStringList Names; } Cases[] = {
        // "é" and "€" sort after "{"; a bound of text + "{" would lose them.
        // "Mv" begins with the first letter followed by a later one.
        {"mü", {"Mü€ller", "Müé", "Müller", "MÜNCH"}},
        {"MÜ", {"Mü€ller", "Müé", "Müller", "MÜNCH"}},
        {"MÜN", {"MÜNCH"}},
        {"me", {"Meier", "Me{ier"}},
        {"m", {"Meier", "Me{ier", "Mü€ller", "Müé", "Müller", "MÜNCH", "Mv"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        Dialog.SearchED->clear();
        Type(Dialog.SearchED, QString::fromUtf8(C.Typed));
        QStringList Got = Shown();
        QStringList Want = C.Names;
        // The collation's order of folded letters is the engine's business.
        Got.sort(Qt::CaseInsensitive);
        Want.sort(Qt::CaseInsensitive);
        EXPECT_EQ(Got, Want);
    }
    // No beep is due, because every prefix passed through on the way, such as "M" and "MÜ" before
    // "MÜN", still matches a name.
    EXPECT_EQ(WarningBeeps(), 0);
    // The edit still holds "m" from the last case, so this makes "mx", which matches nothing and
    // beeps once.
    Type(Dialog.SearchED, QStringLiteral("x"));
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_EQ(WarningBeeps(), 1);
}

TEST_F(PatientSearchTest, ReleasingTheSearchButtonShowsAllAndPressingReappliesTheText)
{
    ShowDialog(QStringLiteral("Sch"));
    EXPECT_EQ(Shown(), QStringList{"Schmidt"});
    QTest::mouseClick(Dialog.NearestBut, Qt::LeftButton);
    EXPECT_FALSE(Dialog.NearestBut->isChecked());
    EXPECT_EQ(Shown().size(), 8);
    // With the button released, typing neither narrows the list nor beeps. The new text counts
    // only at the next press, and no name matches it.
    Type(Dialog.SearchED, QStringLiteral("zz"));
    EXPECT_EQ(Shown().size(), 8);
    EXPECT_EQ(WarningBeeps(), 0);
    QTest::mouseClick(Dialog.NearestBut, Qt::LeftButton);
    EXPECT_EQ(Shown(), QStringList());
    EXPECT_EQ(WarningBeeps(), 1);
}

TEST_F(PatientSearchTest, OkOnAnEmptyListBeepsAndReturnsCancel)
{
    // No name begins with "Q", so preparing the dialog already beeps once; OK on the empty list
    // adds the second beep.
    ShowDialog(QStringLiteral("Q"));
    EXPECT_EQ(WarningBeeps(), 1);
    const QVariant Before = Patienten.FieldByName("PatNummer").Value();
    QTest::mouseClick(Dialog.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), TdlgPatientSuchen::mrCancel);
    EXPECT_EQ(WarningBeeps(), 2);
    EXPECT_EQ(Patienten.FieldByName("PatNummer").Value(), Before);
}

TEST_F(PatientSearchTest, EnterInTheGridChoosesAndTheCallersInsertIsDiscarded)
{
    Patienten.Append();
    Patienten.FieldByName("Name").SetAsString(QStringLiteral("Neu"));
    // "mei" leaves Meier alone in the list, since "Me{ier" differs at the third letter. Return
    // therefore has to pick P4.
    ShowDialog(QStringLiteral("mei"));
    Dialog.grdSuchen->setFocus();
    QTest::keyClick(Dialog.grdSuchen, Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), TdlgPatientSuchen::mrOk);
    EXPECT_EQ(Patienten.State(), dsBrowse);
    EXPECT_EQ(Patienten.FieldByName("PatNummer").AsString(), "P4");
    // Still eight: the unposted "Neu" record was dropped, not saved, when the caller moved to the
    // chosen patient.
    EXPECT_EQ(Patienten.RecordCount(), 8);
}

TEST_F(PatientSearchTest, EscapeCancelsAndTheCallerKeepsItsInsert)
{
    Patienten.Append();
    Patienten.FieldByName("Name").SetAsString(QStringLiteral("Neu"));
    ShowDialog(QStringLiteral("mei"));
    QTest::keyClick(Dialog.SearchED, Qt::Key_Escape);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), TdlgPatientSuchen::mrCancel);
    EXPECT_EQ(Patienten.State(), dsInsert);
    EXPECT_EQ(Patienten.FieldByName("Name").AsString(), "Neu");
}

TEST_F(PatientSearchTest, KeysInTheEditMoveRowsAndCtrlArrowsMoveFocus)
{
    ShowDialog(QStringLiteral("m"));
    // From the first row, two Downs and one Up go 0, 1, 2, 1, ending on the second name.
    QTest::keyClick(Dialog.SearchED, Qt::Key_Down);
    QTest::keyClick(Dialog.SearchED, Qt::Key_Down);
    QTest::keyClick(Dialog.SearchED, Qt::Key_Up);
    const QString Second = Dialog.tblSuchen->FieldByName("Name").AsString();
    EXPECT_EQ(Second, Shown().at(1));
    // Return with Shift must not choose; the dialog stays open.
    QTest::keyClick(Dialog.SearchED, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(Dialog.isVisible());
    QTest::keyClick(Dialog.SearchED, Qt::Key_Down, Qt::ControlModifier);
    QWidget* Next = Dialog.focusWidget();
    EXPECT_NE(Next, Dialog.SearchED);
    QTest::keyClick(Next, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Dialog.focusWidget(), Dialog.SearchED);
    QTest::keyClick(Dialog.SearchED, Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), TdlgPatientSuchen::mrOk);
    // Matching Second also shows that the Ctrl+arrow focus changes left the current row alone.
    EXPECT_EQ(Patienten.FieldByName("Name").AsString(), Second);
}

TEST_F(PatientSearchTest, ArrowsWalkTheWholeListOnceAPresetTextIsErased)
{
    const struct { const char* Row; int DownsBefore; } Cases[] = {
        {"standing at the start of the text's names", 0},
        {"after Down ran past the end of them", 2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Row);
        ShowDialog(QStringLiteral("Mv"));
        // "Mv" matches a single row, so both Downs run against the end of the range and the row
        // must stay the same.
        for (int i = 0; i < C.DownsBefore; ++i)
            QTest::keyClick(Dialog.SearchED, Qt::Key_Down);
        ASSERT_EQ(Dialog.tblSuchen->FieldByName("Name").AsString(), "Mv");
        QTest::keyClick(Dialog.SearchED, Qt::Key_Backspace);
        QTest::keyClick(Dialog.SearchED, Qt::Key_Backspace);
        ASSERT_EQ(Dialog.SearchED->text(), QString());
        const QStringList All = Shown();
        ASSERT_EQ(All.size(), 8);
        const int Here = All.indexOf("Mv");
        // Mv needs a neighbour on both sides, or the lookups at Here - 1 and Here + 1 would leave
        // the list.
        ASSERT_GT(Here, 0);
        ASSERT_LT(Here, All.size() - 1);
        // Up goes to Here - 1, then two Downs pass Here and reach Here + 1. A position left over
        // from the old range would make one of these steps miss.
        QTest::keyClick(Dialog.SearchED, Qt::Key_Up);
        EXPECT_EQ(Dialog.tblSuchen->FieldByName("Name").AsString(), All.at(Here - 1));
        QTest::keyClick(Dialog.SearchED, Qt::Key_Down);
        QTest::keyClick(Dialog.SearchED, Qt::Key_Down);
        EXPECT_EQ(Dialog.tblSuchen->FieldByName("Name").AsString(), All.at(Here + 1));
        // Dialog is shared by both rounds, so it is hidden before ShowDialog prepares and shows it
        // again.
        Dialog.hide();
    }
}

TEST_F(PatientSearchTest, ZeigeSucheReturnsOneWithTheCallerOnTheDoubleClickedPatient)
{
    // ZeigeSuche blocks until the dialog ends, so the double click is queued beforehand and runs
    // from its event loop. Column 2 is Name, and "schm" leaves Schmidt, P1, in row 0.
    QTimer::singleShot(0, &Dialog, [this] {
        QTest::mouseDClick(Dialog.grdSuchen->viewport(), Qt::LeftButton, {},
                           Dialog.grdSuchen->visualRect(Dialog.grdSuchen->model()->index(0, 2)).center());
    });
    // With Dialog as context object, the timer is dropped when the fixture is destroyed and cannot
    // fire into a later test.
    QTimer::singleShot(10000, &Dialog, [this] { Dialog.reject(); });   // never hang on a fault
    EXPECT_EQ(Dialog.ZeigeSuche(Patienten, QStringLiteral("schm")), TdlgPatientSuchen::mrOk);
    EXPECT_EQ(Patienten.FieldByName("PatNummer").AsString(), "P1");
}

}  // namespace
