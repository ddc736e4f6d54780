// Every command of a form takes in what is typed first: a key the form
// handles, a button without the focus, the dialog's Enter, a mnemonic and a
// navigator button act on the text the user sees, an open grid cell
// included; a text the field refuses stops the command, keeps the focus
// and the text, and is reported once.
#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXCombos.h"
#include "lib/jximports/controls/JXFloatEdit.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "tests/lib/kalvorutil/data/DataControlsFixture.h"
#include "tests/support/MsgScript.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

// A name and a date edit, a grid and a navigator on one table; its commands
// store the row: F4, "Weiter" (a button that never takes the focus) and
// "&Speichern" (the default button).
class TGateForm : public TForm {
public:
    explicit TGateForm(TDataSource& Source)
    {
        auto* Layout = new QVBoxLayout(this);
        Name = new T_DBEdit(this);
        Datum = new T_DBEdit(this);
        Grid = new TDBGrid(this);
        Navigator = new T_DBNavigator(this);
        Weiter = new TSpeedButton(this);
        Weiter->setFixedSize(60, 22);
        Speichern = new QPushButton(QStringLiteral("&Speichern"), this);
        // Leaves without storing; a click leaves the focus where it is.
        Abbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
        Abbrechen->setFocusPolicy(Qt::TabFocus);
        SetWayOut(*Abbrechen);
        QObject::connect(Abbrechen, &QPushButton::clicked, this, [this] { done(mrCancel); });
        for (QWidget* W : std::initializer_list<QWidget*>{Name, Datum, Grid, Navigator, Weiter, Speichern, Abbrechen})
            Layout->addWidget(W);
        Name->SetDataSource(&Source);
        Name->SetDataField(QStringLiteral("Name"));
        Datum->SetDataSource(&Source);
        Datum->SetDataField(QStringLiteral("Datum"));
        Grid->SetSelected({QStringLiteral("Nr\t4\tNr"), QStringLiteral("Name\t12\tName")});
        Grid->SetDataSource(&Source);
        Navigator->SetDataSource(&Source);
        Speichern->setDefault(true);
        Weiter->OnClick = [this, &Source](QObject*) { Store(*Source.DataSet()); };
        QObject::connect(Speichern, &QPushButton::clicked, this, [this, &Source] { Store(*Source.DataSet()); });
        SetKeyPreview(true);
        resize(400, 500);
    }
    T_DBEdit* Name;
    T_DBEdit* Datum;
    TDBGrid* Grid;
    T_DBNavigator* Navigator;
    TSpeedButton* Weiter;
    QPushButton* Speichern;
    QPushButton* Abbrechen;
    int Ran = 0;

protected:
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override
    {
        if (Key == Qt::Key_F4 && Shift == Qt::NoModifier) {
            Key = 0;
            Store(*Name->DataSource()->DataSet());
        }
    }

private:
    // A command that finds an unchanged row has nothing to store.
    void Store(TDataSet& D)
    {
        ++Ran;
        if (D.State() == dsEdit || D.State() == dsInsert)
            D.Post();
    }
};

struct TCommand {
    const char* Name;
    std::function<void(TGateForm&)> Give;
    // Enter in a cell ends the cell: the grid's own key, no command.
    bool InACell = true;
};
const TCommand Commands[] = {
    {"F4", [](TGateForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4); }},
    {"a click on a button without focus", [](TGateForm& F) { QTest::mouseClick(F.Weiter, Qt::LeftButton); }},
    {"Enter for the default button", [](TGateForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); },
     false},
    {"the button's mnemonic",
     [](TGateForm&) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
         // The button shows itself pressed for a moment before it clicks.
         QTest::qWait(250);
     }},
};

class CommandGate : public DataControlsFixture {
protected:
    void TearDown() override
    {
        Form.reset();
        DataControlsFixture::TearDown();
    }
    TGateForm& Open()
    {
        Form = std::make_unique<TGateForm>(Source);
        Form->show();
        QApplication::setActiveWindow(Form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        return *Form;
    }
    QString Stored(int Nr, const char* FieldName)
    {
        auto T = OpenTable(QStringLiteral("KONTEN"));
        if (!T->Locate(QStringLiteral("Nr"), Nr, 0))
            return QStringLiteral("(missing)");
        return T->FieldByName(QString::fromLatin1(FieldName)).AsString();
    }
    static void Type(const QString& Text)
    {
        for (const QChar C : Text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
    }
    // Text typed into the Name cell of the grid's row Row; the editor stays open.
    void TypeIntoCell(TGateForm& F, int Row, const QString& Text)
    {
        F.Grid->setFocus();
        F.Grid->setCurrentIndex(F.Grid->Model().index(Row, 1));
        Type(Text);
        ASSERT_EQ(QApplication::focusWidget()->parentWidget(), F.Grid->viewport()) << "the cell editor is open";
    }

    std::unique_ptr<TGateForm> Form;
};

// A way out of the window is no command to store for: even where leaving the
// edit stores the row, "Abbrechen" by click or mnemonic leaves the text to
// the window's save question, and "Nein" drops it.
TEST_F(CommandGate, AWayOutLeavesTheTypedTextToTheSaveQuestion)
{
    const struct {
        const char* Weg;
        std::function<void(TGateForm&)> Give;
    } Wege[] = {
        {"click", [](TGateForm& F) { QTest::mouseClick(F.Abbrechen, Qt::LeftButton); }},
        {"mnemonic",
         [](TGateForm&) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
             QTest::qWait(250);
         }},
    };
    int Nr = 0;
    for (const auto& Weg : Wege) {
        SCOPED_TRACE(Weg.Weg);
        TestResponder().Reset();
        Table->Locate(QStringLiteral("Nr"), ++Nr, 0);
        const QString Vorher = Stored(Nr, "Name");
        TGateForm& F = Open();
        F.Name->OnExit = [this](QObject*) {
            if (Table->State() == dsEdit)
                Table->Post();
        };
        F.Name->setFocus();
        F.Name->selectAll();
        QTest::keyClicks(F.Name, QStringLiteral("Verworfen"));
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("gespeichert werden"));
        Weg.Give(F);
        EXPECT_FALSE(F.isVisible());
        EXPECT_EQ(Stored(Nr, "Name"), Vorher);
        Form.reset();
    }
}

// Each command found the row as it was before the typing: the cell's text
// (still in its editor) or the edit's text (never left) was not in it.
TEST_F(CommandGate, EachCommandStoresTheTextStillBeingTyped)
{
    int Nr = 0;
    for (const TCommand& Command : Commands) {
        SCOPED_TRACE(Command.Name);
        TestResponder().Reset();
        ++Nr;
        Table->Locate(QStringLiteral("Nr"), Nr, 0);
        TGateForm& F = Open();
        if (Command.InACell) {
            TypeIntoCell(F, Nr - 1, QStringLiteral("Zelle"));
            Command.Give(F);
            EXPECT_EQ(F.Ran, 1);
            ExpectNothingAsked();
            EXPECT_EQ(Stored(Nr, "Name"), QStringLiteral("Zelle"));
            F.Ran = 0;
        }

        ++Nr;
        Table->Locate(QStringLiteral("Nr"), Nr, 0);
        F.Name->setFocus();
        F.Name->selectAll();
        QTest::keyClicks(F.Name, QStringLiteral("Getippt"));
        Command.Give(F);
        EXPECT_EQ(F.Ran, 1);
        ExpectNothingAsked();
        EXPECT_EQ(Stored(Nr, "Name"), QStringLiteral("Getippt"));
        EXPECT_EQ(QApplication::focusWidget(), F.Name) << "the focus stays where it was";
        Form.reset();
    }
}

// A date that cannot be one: the command does not run, the edit keeps the
// focus and the text, and the user is told once.
TEST_F(CommandGate, ARefusedTextStopsTheCommandAndStaysWithOneMessage)
{
    for (const TCommand& Command : Commands) {
        SCOPED_TRACE(Command.Name);
        TestResponder().Reset();
        Table->Locate(QStringLiteral("Nr"), 5, 0);
        TGateForm& F = Open();
        F.Datum->setFocus();
        QTest::keyClicks(F.Datum, QStringLiteral("31.02.2026"));
        Command.Give(F);
        QCoreApplication::processEvents();
        EXPECT_EQ(F.Ran, 0) << "the command did not run";
        EXPECT_EQ(MsgTexts().size(), 1) << MsgTexts().join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(QApplication::focusWidget(), F.Datum);
        EXPECT_EQ(F.Datum->text(), QStringLiteral("31.02.2026"));
        EXPECT_EQ(Stored(5, "Datum"), QString());
        Table->Cancel();
        Form.reset();
    }
}

// The same for a cell: the editor stays open with the refused text.
TEST_F(CommandGate, ARefusedCellKeepsItsEditorOpen)
{
    Table->First();
    TGateForm& F = Open();
    F.Grid->SetSelected({QStringLiteral("Nr\t4\tNr"), QStringLiteral("Datum\t12\tDatum")});
    TypeIntoCell(F, 2, QStringLiteral("31.02.2026"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_EQ(F.Ran, 0);
    EXPECT_EQ(MsgTexts().size(), 1);
    QWidget* Editor = QApplication::focusWidget();

    ASSERT_TRUE(Editor && Editor->parentWidget() == F.Grid->viewport()) << "the editor is still open";
    EXPECT_EQ(Editor->property("text").toString(), QStringLiteral("31.02.2026"));
    Table->Cancel();
}

// The navigator's "next" with a cell still being typed stores the cell and
// moves on.
TEST_F(CommandGate, TheNavigatorsNextStoresTheCellBeingTyped)
{
    Table->First();
    TGateForm& F = Open();
    TypeIntoCell(F, 0, QStringLiteral("Erste"));
    QTest::mouseClick(F.Navigator->Buttons(nbNext), Qt::LeftButton);
    ExpectNothingAsked();
    EXPECT_EQ(Stored(1, "Name"), QStringLiteral("Erste"));
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Nr")).AsInteger(), 2);
}

// With nothing typed the gate is not there: the command runs, nothing is
// asked, the focus stays.
TEST_F(CommandGate, WithNothingTypedTheCommandRunsUntouched)
{
    Table->First();
    TGateForm& F = Open();
    F.Name->setFocus();
    QTest::mouseClick(F.Weiter, Qt::LeftButton);
    EXPECT_EQ(F.Ran, 1);
    ExpectNothingAsked();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(QApplication::focusWidget(), F.Name);
}

// The component library's float, button and combo edits and a combo bound by
// item index on one table; F4, "Weiter" (a button that never takes the focus)
// and "OK" (one that takes it) note what the record holds for the field of
// the edit being typed into, then store the row.
class TLibraryForm : public TForm {
public:
    explicit TLibraryForm(TDataSource& Source)
    {
        auto* Layout = new QVBoxLayout(this);
        Betrag = new TJXDBFloatEdit(this);
        Betrag->SetValueMax(100);
        Knopf = new TJXDBButtonEdit(this);
        Kombi = new TJXDBComboBox(this);
        Kombi->SetItems({QStringLiteral("Apfel"), QStringLiteral("Birne")});
        Kombi->SetAllowNewItems(false);
        Kombi->SetAutoDropDown(false);
        Gruppe = new T_DBComboBox(this);
        Gruppe->addItems({QStringLiteral("keine"), QStringLiteral("Hand"), QStringLiteral("Maschine")});
        Weiter = new TSpeedButton(this);
        Weiter->setFixedSize(60, 22);
        Ok = new QPushButton(QStringLiteral("OK"), this);
        for (QWidget* W : std::initializer_list<QWidget*>{Betrag, Knopf, Kombi, Gruppe, Weiter, Ok})
            Layout->addWidget(W);
        Gruppe->SetDataSource(&Source);
        Gruppe->SetDataField(QStringLiteral("Gruppe"));
        QObject::connect(Ok, &QPushButton::clicked, this, [this] { Run(); });
        Betrag->SetDataSource(&Source);
        Betrag->SetDataField(QStringLiteral("Betrag"));
        Knopf->SetDataSource(&Source);
        Knopf->SetDataField(QStringLiteral("Name"));
        Kombi->SetDataSource(&Source);
        Kombi->SetDataField(QStringLiteral("Name"));
        Weiter->OnClick = [this](QObject*) { Run(); };
        SetKeyPreview(true);
    }
    TJXDBFloatEdit* Betrag;
    TJXDBButtonEdit* Knopf;
    TJXDBComboBox* Kombi;
    T_DBComboBox* Gruppe;
    TSpeedButton* Weiter;
    QPushButton* Ok;
    // The field the commands look at.
    TField* Feld = nullptr;
    QStringList Seen;

protected:
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override
    {
        if (Key == Qt::Key_F4 && Shift == Qt::NoModifier) {
            Key = 0;
            Run();
        }
    }

private:
    void Run()
    {
        Seen << (Feld->IsNull() ? QStringLiteral("(leer)") : Feld->AsString());
        TDataSet& D = Feld->DataSet();
        if (D.State() == dsEdit || D.State() == dsInsert)
            D.Post();
    }
};

class LibraryCommandGate : public DataControlsFixture {
protected:
    void TearDown() override
    {
        Form.reset();
        DataControlsFixture::TearDown();
    }
    TLibraryForm& Open(int Nr)
    {
        Table->Locate(QStringLiteral("Nr"), Nr, 0);
        Form = std::make_unique<TLibraryForm>(Source);
        Form->show();
        QApplication::setActiveWindow(Form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        return *Form;
    }
    std::unique_ptr<TLibraryForm> Form;
};

struct TLibraryEdit {
    const char* Name;
    QLineEdit* (*Edit)(TLibraryForm&);
    const char* Feld;
    // Keys after the whole text was selected: a text, or Backspace for none.
    const char* Tippen;
    const char* Erwartet;
};
const TLibraryEdit LibraryEdits[] = {
    {"float edit", [](TLibraryForm& F) -> QLineEdit* { return F.Betrag; }, "Betrag", "7", "7"},
    {"float edit emptied", [](TLibraryForm& F) -> QLineEdit* { return F.Betrag; }, "Betrag", "", "(leer)"},
    {"button edit", [](TLibraryForm& F) -> QLineEdit* { return F.Knopf; }, "Name", "Gebaut", "Gebaut"},
    {"combo", [](TLibraryForm& F) -> QLineEdit* { return F.Kombi; }, "Name", "Birne", "Birne"},
};

// F4 and a button without focus act on what the library's edits show, the
// edit never left: the typed number, the emptied number (not the old one),
// the typed text and the typed item are in the record when the command reads
// it, are stored, and the focus stays in the edit.
TEST_F(LibraryCommandGate, EachCommandFindsWhatTheLibrarysEditsShow)
{
    const struct {
        const char* Name;
        std::function<void(TLibraryForm&)> Give;
    } Befehle[] = {
        {"F4", [](TLibraryForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4); }},
        {"button", [](TLibraryForm& F) { QTest::mouseClick(F.Weiter, Qt::LeftButton); }},
    };
    int Nr = 0;
    for (const auto& Befehl : Befehle) {
        for (const TLibraryEdit& E : LibraryEdits) {
            SCOPED_TRACE(std::string(Befehl.Name) + ", " + E.Name);
            TestResponder().Reset();
            TLibraryForm& F = Open(++Nr);
            F.Feld = &FieldOf(E.Feld);
            QLineEdit* Edit = E.Edit(F);
            Edit->setFocus();
            Edit->selectAll();
            if (*E.Tippen)
                QTest::keyClicks(Edit, QString::fromUtf8(E.Tippen));
            else
                QTest::keyClick(Edit, Qt::Key_Backspace);
            Befehl.Give(F);
            ExpectNothingAsked();
            EXPECT_EQ(F.Seen, QStringList{QString::fromUtf8(E.Erwartet)});
            auto T = OpenTable(QStringLiteral("KONTEN"));
            ASSERT_TRUE(T->Locate(QStringLiteral("Nr"), Nr, 0));
            const TField& Gespeichert = T->FieldByName(QString::fromLatin1(E.Feld));
            EXPECT_EQ(Gespeichert.IsNull() ? QStringLiteral("(leer)") : Gespeichert.AsString(), QString::fromUtf8(E.Erwartet));
            EXPECT_EQ(QApplication::focusWidget(), Edit);
            Form.reset();
        }
    }
}

// A number beyond the edit's range, an item the combo does not have and a
// text that names no item of a combo bound by item index stop the command:
// F4, a button without the focus and a click on "OK" that leaves the edit.
// The command does not run, the edit keeps the focus and the text, the float
// edit and the index-bound combo say why once, the library's combo beeps as
// on leaving, and nothing is stored. Before, the click on "OK" went on after
// the refusal and stored the row, the library's combo with its refused text
// in the field; the index-bound combo dropped the text without a word.
TEST_F(LibraryCommandGate, ARefusedTextInTheLibrarysEditsStopsTheCommand)
{
    const struct {
        const char* Name;
        QWidget* (*Edit)(TLibraryForm&);
        const char* Feld;
        const char* Tippen;
        QStringList Meldungen;
    } Faelle[] = {
        {"float edit beyond its range", [](TLibraryForm& F) -> QWidget* { return F.Betrag; }, "Betrag", "500",
         {QStringLiteral("Die Eingabe darf 100,00 nicht überschreiten")}},
        {"combo with an unknown item", [](TLibraryForm& F) -> QWidget* { return F.Kombi; }, "Name", "Kirsche", {}},
        {"index combo with a text that names no item", [](TLibraryForm& F) -> QWidget* { return F.Gruppe; },
         "Gruppe", "Kenner", {QStringLiteral("\"Kenner\" steht nicht in der Auswahlliste.")}},
    };
    const struct {
        const char* Name;
        std::function<void(TLibraryForm&, QWidget&)> Give;
    } Befehle[] = {
        {"F4", [](TLibraryForm&, QWidget& Edit) { QTest::keyClick(&Edit, Qt::Key_F4); }},
        {"Weiter", [](TLibraryForm& F, QWidget&) { QTest::mouseClick(F.Weiter, Qt::LeftButton); }},
        {"a click on OK", [](TLibraryForm& F, QWidget&) { QTest::mouseClick(F.Ok, Qt::LeftButton); }},
    };
    for (const auto& Befehl : Befehle)
        for (const auto& Fall : Faelle) {
            SCOPED_TRACE(std::string(Befehl.Name) + ", " + Fall.Name);
            TestResponder().Reset();
            TLibraryForm& F = Open(3);
            F.Feld = &FieldOf(Fall.Feld);
            const QString Vorher = F.Feld->AsString();
            QWidget* Edit = Fall.Edit(F);
            Edit->setFocus();
            auto* Text = qobject_cast<QLineEdit*>(Edit) ? qobject_cast<QLineEdit*>(Edit)
                                                        : static_cast<QComboBox*>(Edit)->lineEdit();
            Text->selectAll();
            QTest::keyClicks(Edit, QString::fromUtf8(Fall.Tippen));
            Befehl.Give(F, *Edit);
            QCoreApplication::processEvents();
            EXPECT_TRUE(F.Seen.isEmpty()) << "the command did not run";
            EXPECT_EQ(MsgTexts(), Fall.Meldungen);
            EXPECT_EQ(QApplication::focusWidget(), Edit);
            EXPECT_EQ(Text->text(), QString::fromUtf8(Fall.Tippen));
            EXPECT_EQ(F.Feld->AsString(), Vorher) << "the refused text is not in the record";
            EXPECT_TRUE(TypedTextPending()) << "and still waits to be handed in";
            Table->Cancel();
            auto T = OpenTable(QStringLiteral("KONTEN"));
            ASSERT_TRUE(T->Locate(QStringLiteral("Nr"), 3, 0));
            EXPECT_EQ(T->FieldByName(QString::fromLatin1(Fall.Feld)).AsString(), Vorher);
            Form.reset();
        }
}

}  // namespace
