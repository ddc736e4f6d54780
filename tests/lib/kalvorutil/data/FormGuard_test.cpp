// The form base's close guard over real data-aware controls: what was typed
// into an edit, a memo or a grid cell is asked about on every way out that
// is not the form's own, and the answer decides what the table keeps.
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/JXCombos.h"
#include "lib/jximports/controls/JXFloatEdit.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/Dbdateed.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBRadio.h"
#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString Question = QStringLiteral("Sollen die Änderungen noch gespeichert werden ?");

// An edit, a memo and a grid on one table, and a button that cancels.
class TKontoForm : public TForm {
public:
    explicit TKontoForm(TDataSource& Source)
    {
        auto* Layout = new QVBoxLayout(this);
        Edit = new T_DBEdit(this);
        Memo = new T_DBMemo(this);
        Grid = new TDBGrid(this);
        Abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
        for (QWidget* W : std::initializer_list<QWidget*>{Edit, Memo, Grid, Abbrechen})
            Layout->addWidget(W);
        Edit->SetDataSource(&Source);
        Edit->SetDataField(QStringLiteral("Name"));
        Memo->SetDataSource(&Source);
        Memo->SetDataField(QStringLiteral("Notiz"));
        Grid->SetSelected({QStringLiteral("Nr\t4\tNr"), QStringLiteral("Name\t12\tName")});
        Grid->SetDataSource(&Source);
        QObject::connect(Abbrechen, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
        resize(400, 500);
    }
    T_DBEdit* Edit;
    T_DBMemo* Memo;
    TDBGrid* Grid;
    QPushButton* Abbrechen;
};

struct TWayOut {
    const char* Name;
    std::function<void(TKontoForm&)> Leave;
};
const TWayOut CloseBox{"close box", [](TKontoForm& F) { F.close(); }};
const TWayOut EscInTheMemo{"Esc in the memo", [](TKontoForm& F) { QTest::keyClick(F.Memo, Qt::Key_Escape); }};
const TWayOut AbbrechenButton{"Abbrechen",
                              [](TKontoForm& F) { QTest::mouseClick(F.Abbrechen, Qt::LeftButton); }};

class FormGuard : public DataControlsFixture {
protected:
    void TearDown() override
    {
        Form.reset();
        DataControlsFixture::TearDown();
    }
    TKontoForm& Open()
    {
        Form = std::make_unique<TKontoForm>(Source);
        Form->show();
        QApplication::setActiveWindow(Form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        return *Form;
    }
    // A field of the stored row with number Nr, as a second reader sees it.
    QString Stored(int Nr, const char* FieldName)
    {
        auto T = OpenTable(QStringLiteral("KONTEN"));
        if (!T->Locate(QStringLiteral("Nr"), Nr, 0))
            return QStringLiteral("(missing)");
        return T->FieldByName(QString::fromLatin1(FieldName)).AsString();
    }
    int StoredRows() { return OpenTable(QStringLiteral("KONTEN"))->RecordCount(); }
    // Keys into whatever has the focus, as the user types them.
    static void Type(const QString& Text)
    {
        for (const QChar C : Text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
    }
    // A new name in the edit, then a note in the memo, which keeps the focus.
    static void TypeNameAndNote(TKontoForm& F)
    {
        F.Edit->setFocus();
        F.Edit->selectAll();
        QTest::keyClicks(F.Edit, QStringLiteral("Getippt"));
        F.Memo->setFocus();
        QTest::keyClicks(F.Memo, QStringLiteral("Notiz"));
    }

    std::unique_ptr<TKontoForm> Form;
};

// The close box and Esc moved no focus: the typing never reached the record
// and went with the window; "Abbrechen" cancelled what its click had written.
// Every way out now asks the same question with the same result.
TEST_F(FormGuard, TypingInAnEditAndAMemoIsAskedAboutOnEveryWayOut)
{
    int Nr = 0;
    for (const TWayOut& Way : {CloseBox, EscInTheMemo, AbbrechenButton}) {
        for (const char* Answer : {"No", "Yes", "Cancel"}) {
            SCOPED_TRACE(std::string(Way.Name) + ", " + Answer);
            TestResponder().Reset();
            ++Nr;
            Table->Locate(QStringLiteral("Nr"), Nr, 0);
            TKontoForm& F = Open();
            TypeNameAndNote(F);
            ExpectQuestion(QString::fromLatin1(Answer), Question);
            Way.Leave(F);
            EXPECT_EQ(MsgTexts(), QStringList{Question});
            if (QLatin1String(Answer) == QLatin1String("Cancel")) {
                EXPECT_TRUE(F.isVisible()) << "the form stays with what was typed";
                EXPECT_EQ(F.Edit->text(), QStringLiteral("Getippt"));
                EXPECT_EQ(F.Memo->toPlainText(), QStringLiteral("Notiz"));
                EXPECT_EQ(Table->State(), dsEdit);
                Table->Cancel();
                continue;
            }
            EXPECT_FALSE(F.isVisible());
            EXPECT_EQ(Table->State(), dsBrowse);
            const bool Yes = QLatin1String(Answer) == QLatin1String("Yes");
            EXPECT_EQ(Stored(Nr, "Name"), Yes ? QStringLiteral("Getippt") : QStringLiteral("Konto %1").arg(Nr));
            EXPECT_EQ(Stored(Nr, "Notiz"), Yes ? QStringLiteral("Notiz") : QString());
        }
    }
}

// A grid cell whose editor is still open when the window closes.
TEST_F(FormGuard, AGridCellStillBeingEditedIsAskedAbout)
{
    for (const TWayOut& Way : {CloseBox, AbbrechenButton}) {
        for (const char* Answer : {"No", "Yes"}) {
            SCOPED_TRACE(std::string(Way.Name) + ", " + Answer);
            TestResponder().Reset();
            Table->First();
            TKontoForm& F = Open();
            F.Grid->setFocus();
            F.Grid->setCurrentIndex(F.Grid->Model().index(2, 1));
            Type(QStringLiteral("Zelle"));
            ASSERT_EQ(QApplication::focusWidget()->parentWidget(), F.Grid->viewport()) << "the cell editor is open";
            ExpectQuestion(QString::fromLatin1(Answer), Question);
            Way.Leave(F);
            EXPECT_FALSE(F.isVisible());
            const bool Yes = QLatin1String(Answer) == QLatin1String("Yes");
            EXPECT_EQ(Stored(3, "Name"), Yes ? QStringLiteral("Zelle") : QStringLiteral("Konto 3"));
            if (Yes) {
                Table->Locate(QStringLiteral("Nr"), 3, 0);
                Table->Edit();
                Table->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Konto 3"));
                Table->Post();
            }
        }
    }
}

// A new row nobody typed into goes with the window without a question; one
// with typing is asked about, and "Nein" leaves no row behind.
TEST_F(FormGuard, AnUntouchedNewRowGoesWithoutAQuestion)
{
    TKontoForm& F = Open();
    F.Grid->setFocus();
    F.Grid->setCurrentIndex(F.Grid->Model().index(4, 0));
    QTest::keyClick(F.Grid, Qt::Key_Insert);
    ASSERT_EQ(Table->State(), dsInsert);
    F.close();
    EXPECT_FALSE(F.isVisible());
    ExpectNothingAsked();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(StoredRows(), 30);

    TKontoForm& G = Open();
    G.Grid->setFocus();
    G.Grid->setCurrentIndex(G.Grid->Model().index(4, 0));
    QTest::keyClick(G.Grid, Qt::Key_Insert);
    Type(QStringLiteral("31"));
    ExpectQuestion(QStringLiteral("No"), Question);
    G.close();
    EXPECT_FALSE(G.isVisible());
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(StoredRows(), 30);
}

// "Ja" with a row the table refuses (a number that exists) shows the error
// and keeps the form open with the row for correction.
TEST_F(FormGuard, ARefusedSaveKeepsTheFormOpenWithTheRow)
{
    TKontoForm& F = Open();
    F.Grid->setFocus();
    F.Grid->setCurrentIndex(F.Grid->Model().index(4, 0));
    QTest::keyClick(F.Grid, Qt::Key_Insert);
    Type(QStringLiteral("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(QStringLiteral("Doppelt"));
    ExpectQuestion(QStringLiteral("Yes"), Question);
    F.close();
    EXPECT_TRUE(F.isVisible());
    EXPECT_EQ(MsgTexts().size(), 2) << "the question, then the refusal";
    EXPECT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Doppelt"));
    EXPECT_EQ(StoredRows(), 30);
    Table->Cancel();
}

// Esc in any one-line data-aware control went no further than the control:
// it put the field's value back and swallowed the key, so the typing was
// lost unseen and the window stayed. It now reaches the form, which asks.
TEST_F(FormGuard, EscInAnyDataAwareControlClosesTheFormThroughItsQuestion)
{
    const auto Bind = [this](auto* Control, const char* FieldName) {
        Control->SetDataSource(&Source);
        Control->SetDataField(QString::fromLatin1(FieldName));
        return Control;
    };
    const auto TypeOver = [](const char* Text) {
        return [Text](QWidget* W) {
            if (auto* Line = qobject_cast<QLineEdit*>(W))
                Line->selectAll();
            QTest::keyClicks(W, QString::fromUtf8(Text));
        };
    };
    const struct {
        const char* Name;
        const char* FieldName;
        std::function<QWidget*(TForm&)> Make;
        std::function<void(QWidget*)> Change;
        const char* Stored;  // after "Ja"
    } Cases[] = {
        {"edit", "Name", [&](TForm& F) { return Bind(new T_DBEdit(&F), "Name"); }, TypeOver("Neu"), "Neu"},
        {"edit with button", "Name", [&](TForm& F) { return Bind(new T_DBEditButton(&F), "Name"); },
         TypeOver("Neu"), "Neu"},
        {"combo box", "Name",
         [&](TForm& F) {
             auto* Combo = Bind(new T_DBComboBox(&F), "Name");
             Combo->addItems({QStringLiteral("Konto 3"), QStringLiteral("Gewählt")});
             return Combo;
         },
         [](QWidget* W) { QTest::keyClick(W, Qt::Key_Down); }, "Gewählt"},
        {"button edit", "Name", [&](TForm& F) { return Bind(new TJXDBButtonEdit(&F), "Name"); },
         TypeOver("Neu"), "Neu"},
        {"lookup combo", "Name",
         [&](TForm& F) {
             auto* Combo = Bind(new TJXDBComboBox(&F), "Name");
             Combo->SetAutoDropDown(false);   // an open list takes the first Esc itself
             return Combo;
         },
         TypeOver("Neu"), "Neu"},
        {"number edit", "Betrag", [&](TForm& F) { return Bind(new TJXDBFloatEdit(&F), "Betrag"); }, TypeOver("7"),
         "7"},
        {"date edit", "Datum", [&](TForm& F) { return Bind(new TDBDateEdit(&F), "Datum"); },
         TypeOver("01022024"), "01.02.2024"},
        {"check box", "Aktiv", [&](TForm& F) { return Bind(new TJXDBCheckBox(&F), "Aktiv"); },
         [](QWidget* W) { QTest::keyClick(W, Qt::Key_Space); }, "True"},
        {"radio group", "Gruppe",
         [&](TForm& F) {
             auto* Group = Bind(new T_DBRadioGroup(&F), "Gruppe");
             Group->SetItems({QStringLiteral("Eins"), QStringLiteral("Zwei")});
             Group->SetValues({QStringLiteral("1"), QStringLiteral("2")});
             return Group;
         },
         [](QWidget* W) { QTest::keyClick(W, Qt::Key_Right); }, "1"},   // the first, from none
    };
    const int Nr = 3;  // an odd number: not active
    for (const auto& C : Cases) {
        for (const char* Answer : {"No", "Yes"}) {
            SCOPED_TRACE(std::string(C.Name) + ", " + Answer);
            TestResponder().Reset();
            Table->Locate(QStringLiteral("Nr"), Nr, 0);
            const QString Before = Stored(Nr, C.FieldName);
            TForm F;
            auto* Layout = new QVBoxLayout(&F);
            QWidget* Control = C.Make(F);
            Layout->addWidget(Control);
            Layout->addWidget(new QPushButton(QStringLiteral("Abbrechen"), &F));
            F.show();
            QApplication::setActiveWindow(&F);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
            Control->setFocus();
            C.Change(Control);
            ASSERT_EQ(Table->State(), dsEdit) << "the change put the row in edit";
            ExpectQuestion(QString::fromLatin1(Answer), Question);
            QTest::keyClick(Control, Qt::Key_Escape);
            EXPECT_EQ(MsgTexts(), QStringList{Question});
            EXPECT_FALSE(F.isVisible());
            EXPECT_EQ(Table->State(), dsBrowse);
            const bool Yes = QLatin1String(Answer) == QLatin1String("Yes");
            EXPECT_EQ(Stored(Nr, C.FieldName), Yes ? QString::fromUtf8(C.Stored) : Before);
            if (Yes) {
                // Back to the row as it was, for the next control.
                Table->Locate(QStringLiteral("Nr"), Nr, 0);
                Table->Edit();
                Table->FieldByName(QString::fromLatin1(C.FieldName)).SetAsString(Before);
                Table->Post();
            }
        }
    }
}

}  // namespace
