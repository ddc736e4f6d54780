// Copying a jumbo with its lines from the template catalogue: the copy lands
// under the current symbol, all or nothing, and a missing template catalogue
// is reported without a change.
#include "tests/programsupport/GzsDBFixture.h"

#include "core/TSettings.h"
#include "platform/os/FileNames.h"
#include "tests/programsupport/SchemaTables.h"
#include "tests/support/MsgScript.h"

#include <QDir>

using namespace GzsTest;

namespace {

// The dialog as a user drives it: chooses the template jumbo Choice and
// confirms, or cancels.
class ScriptedJumboSuch : public TJumboSuch {
public:
    // Inside the parentheses Choice and Confirm mean the parameters, which hide the members of the
    // same name.
    ScriptedJumboSuch(int Choice, bool Confirm) : Vorlagen(Settings.DatenPfad), Choice(Choice), Confirm(Confirm) {}
    bool Execute() override
    {
        // Opening is left to Execute, so a missing jumbo table raises its error while the dialog
        // runs. The last test relies on this.
        if (!Vorlagen.tblJumbo.Active())
            Vorlagen.tblJumbo.Open();
        // A cancelled dialog does not search at all, and a number that is not found counts as
        // cancelled too. On success the cursor stands on the chosen jumbo, which is the row read
        // through TemplateJumbo.
        return Confirm && Vorlagen.tblJumbo.Locate(QStringLiteral("Counter"), Choice, 0);
    }
    // Both references point into Vorlagen, a member of this dialog, so they are valid only as long
    // as the dialog lives.
    TDataSet& TemplateJumbo() override { return Vorlagen.tblJumbo; }
    TDataSet& TemplateLines() override { return Vorlagen.tblJumZeil; }

    TJumboVorlagen Vorlagen;
    int Choice;
    bool Confirm;
};

const QString Jumbos = QStringLiteral("GZSJUMBO.DB");
const QString Lines = QStringLiteral("GZSJUMZEIL.DB");
const QString Vozeva = QStringLiteral("VozevaRaved");

}  // namespace

class GzsTemplateCopy : public GzsDBTest {
protected:
    void SetUp() override
    {
        GzsDBTest::SetUp();
        AddCostBearer(1);
        AddCostBearer(2);
        AddGroup(1, 1);
        AddSymbol(5, 1, 1, QStringLiteral("AB"));
        AddJumbo(1, 5);
        AddLine(1, 1, 1);
    }
    // The factory catalogue: template jumbo 500 under a symbol of its own
    // with three lines under two cost bearers, and jumbo 501 without lines.
    void MakeTemplateCatalogue()
    {
        const QString Folder = JoinPath(Tree.DataDir(), QStringLiteral("NeueGzsDb"));
        QDir().mkpath(Folder);
        // J and Z are declared after the database and are therefore destroyed before it. All three
        // are gone when the function returns, before the module reads the folder.
        TDatabase Template;
        Template.SetDatabaseName(QStringLiteral("Vorlagen"));
        Template.SetDirectory(Folder);
        CreateSchemaTables(Template, {Jumbos, Lines});
        TTable J, Z;
        for (auto [T, Name] : {std::pair{&J, Jumbos}, std::pair{&Z, Lines}}) {
            T->SetDatabaseName(QStringLiteral("Vorlagen"));
            T->SetTableName(Name);
            T->Open();
        }
        // JumSym 77 and Planung XY differ from the current symbol's values, so a copy that keeps
        // them is noticed. Zahn11 is false while Zahn12 stays unset, to tell a stored false from
        // an empty field.
        AppendRow(J, {{QStringLiteral("Counter"), 500}, {QStringLiteral("JumSym"), 77}, {QStringLiteral("Planung"), QStringLiteral("XY")},
                      {QStringLiteral("Bezeichnung"), QStringLiteral("Vorlage")}, {QStringLiteral("Kostentraeger"), 3},
                      {QStringLiteral("KdNum"), QStringLiteral("K1")}, {QStringLiteral("Zahn11"), false}, {QStringLiteral("Gold"), true}});
        AppendRow(J, {{QStringLiteral("Counter"), 501}, {QStringLiteral("JumSym"), 77}});
        // The cost bearers alternate as 1, 2, 1, so the order in which the lines are copied shows
        // in their new numbers.
        for (auto [Counter, KoTr, Nummer] : {std::tuple{900, 1, "0010"}, std::tuple{901, 2, "0020"}, std::tuple{902, 1, "0030"}})
            AppendRow(Z, {{QStringLiteral("Counter"), Counter}, {QStringLiteral("Jumbo"), 500}, {QStringLiteral("KoTr"), KoTr},
                          {QStringLiteral("Nummer"), QLatin1String(Nummer)}, {QStringLiteral("Anzahl"), 2.5}});
    }
    // Replaces the module's way of creating the dialog, so the module must exist already. Choice
    // and Confirm are captured by value, because the function runs after Choose has returned.
    void Choose(int Choice, bool Confirm = true)
    {
        Gzs->CreateJumboSuch = [this, Choice, Confirm](TTable& CatalogueJumbo) {
            EXPECT_EQ(&CatalogueJumbo, &Gzs->tblJumbo);
            return std::make_unique<ScriptedJumboSuch>(Choice, Confirm);
        };
    }
    // Reads through the module's own view, limited to the current symbol, whereas Rows reads the
    // stored table. The walk leaves tblJumbo at its end.
    QStringList VisibleJumbos()
    {
        QStringList C;
        for (Gzs->tblJumbo.First(); !Gzs->tblJumbo.Eof(); Gzs->tblJumbo.Next())
            C << Gzs->tblJumbo.FieldByName(QStringLiteral("Counter")).AsString();
        return C;
    }
};

TEST_F(GzsTemplateCopy, TheCopyLandsUnderTheCurrentSymbolWithItsLinesRenumbered)
{
    MakeTemplateCatalogue();
    CreateModule();
    Choose(500);
    Gzs->CopyJumboFromTemplate();
    ExpectNothingAsked();
    // The copy takes JumSym 5 and Planung AB from the current symbol and the rest from the
    // template. Zahn12 is empty as in the template, although a plain insert sets the teeth to
    // True.
    EXPECT_EQ(Rows(Vozeva, Jumbos, QStringLiteral("Counter;JumSym;Planung;Bezeichnung;Kostentraeger;KdNum;Zahn11;Zahn12;Gold")),
              (QStringList{QStringLiteral("1|5||Jumbo 1|||||"), QStringLiteral("2|5|AB|Vorlage|3|K1|False||True")}));
    // Lines of both cost bearers arrive, although the view shows one at a time. They are numbered
    // by cost bearer first: 0010 and 0030 become 2 and 3, then 0020 becomes 4.
    EXPECT_EQ(Rows(Vozeva, Lines, QStringLiteral("Counter;Jumbo;KoTr;Nummer;Anzahl")),
              (QStringList{QStringLiteral("1|1|1||"), QStringLiteral("2|2|1|0010|2,5"), QStringLiteral("3|2|1|0030|2,5"),
                           QStringLiteral("4|2|2|0020|2,5")}));
    // The new jumbo appears in the open view without closing and opening the table.
    EXPECT_EQ(VisibleJumbos(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// The module's line view shows only a few fields; a copied line keeps every
// value it has in the template, or it charges nothing on any tooth.
TEST_F(GzsTemplateCopy, ACopiedLineKeepsItsTeethBillingModeMaximumAndConditions)
{
    MakeTemplateCatalogue();
    {
        // The block ends the extra connection to the template folder before the module opens it
        // for the copy.
        TDatabase Template;
        Template.SetDatabaseName(QStringLiteral("Vorlagen"));
        Template.SetDirectory(JoinPath(Tree.DataDir(), QStringLiteral("NeueGzsDb")));
        TTable Z;
        Z.SetDatabaseName(QStringLiteral("Vorlagen"));
        Z.SetTableName(Lines);
        // Makes Counter the key that FindKey searches, so 900 finds the first template line.
        Z.SetIndexFieldNames(QStringLiteral("Counter"));
        Z.Open();
        ASSERT_TRUE(Z.FindKey({900}));
        Z.Edit();
        for (const char* Tooth : {"Zahn11", "Zahn21", "Zahn48"})
            Z.FieldByName(QLatin1String(Tooth)).SetAsBoolean(true);
        Z.FieldByName(QStringLiteral("JeZKQAM")).SetAsInteger(3);
        Z.FieldByName(QStringLiteral("MaxMengeAuf")).SetAsInteger(2);
        Z.FieldByName(QStringLiteral("MaxMenge")).SetAsFloat(4);
        Z.FieldByName(QStringLiteral("NotFlag")).SetAsInteger(1);
        Z.FieldByName(QStringLiteral("NotGruppe")).SetAsInteger(7);
        Z.Post();
    }
    CreateModule();
    Choose(500);
    Gzs->CopyJumboFromTemplate();
    ExpectNothingAsked();
    EXPECT_EQ(Rows(Vozeva, Lines, QStringLiteral("Nummer;Zahn11;Zahn21;Zahn48;Zahn12;JeZKQAM;MaxMengeAuf;MaxMenge;NotFlag;NotGruppe"),
                   QStringLiteral("Counter")),
              (QStringList{QStringLiteral("|||||||||"), QStringLiteral("0010|True|True|True||3|2|4|1|7"),
                           QStringLiteral("0030|||||||||"), QStringLiteral("0020|||||||||")}));
}

TEST_F(GzsTemplateCopy, ALineThatFailsToPostLeavesNeitherJumboNorLines)
{
    MakeTemplateCatalogue();
    CreateModule();
    Choose(500);
    int Posted = 0;
    // The first line is let through and the second is refused. By then the new jumbo and one line
    // are already posted, so an error that merely stops the copying would leave both behind.
    Gzs->tblJumZeil.BeforePost = [&](TDataSet&) {
        if (++Posted == 2)
            DatabaseError(QStringLiteral("Zeile kann nicht gespeichert werden."));
    };
    // The error does not reach the caller: it is shown as one message and the call returns
    // normally.
    Gzs->CopyJumboFromTemplate();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Zeile kann nicht gespeichert werden.")});
    EXPECT_EQ(Rows(Vozeva, Jumbos, QStringLiteral("Counter")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Rows(Vozeva, Lines, QStringLiteral("Counter")), QStringList{QStringLiteral("1")});
    // Neither table may be left in insert state, or the half-finished row could still be posted by
    // a later move of the cursor.
    EXPECT_EQ(Gzs->tblJumbo.State(), dsBrowse);
    EXPECT_EQ(Gzs->tblJumZeil.State(), dsBrowse);
    EXPECT_EQ(VisibleJumbos(), QStringList{QStringLiteral("1")});
}

TEST_F(GzsTemplateCopy, CancellingTheDialogOrAJumboWithoutLinesChangeNothingOrCopyTheJumboAlone)
{
    MakeTemplateCatalogue();
    CreateModule();
    // The dialog would find jumbo 500, so the refusal comes from Confirm alone.
    Choose(500, false);
    Gzs->CopyJumboFromTemplate();
    EXPECT_EQ(Rows(Vozeva, Jumbos, QStringLiteral("Counter")).size(), 1);
    // Replaces the cancelling dialog. Jumbo 501 has no lines, so the copy becomes jumbo 2 under
    // symbol 5 and the line table keeps its one old row.
    Choose(501);
    Gzs->CopyJumboFromTemplate();
    EXPECT_EQ(Rows(Vozeva, Jumbos, QStringLiteral("Counter;JumSym")),
              (QStringList{QStringLiteral("1|5"), QStringLiteral("2|5")}));
    EXPECT_EQ(Rows(Vozeva, Lines, QStringLiteral("Counter")).size(), 1);
    ExpectNothingAsked();
}

TEST_F(GzsTemplateCopy, AMissingTemplateCatalogueShowsTheOpenErrorAndChangesNothing)
{
    // MakeTemplateCatalogue is left out here, so not even the folder exists at the first attempt.
    CreateModule();
    Choose(500);
    Gzs->CopyJumboFromTemplate();
    // The assertion guards the access to entry 0 below, which must not happen on an empty log.
    ASSERT_EQ(MsgLog().size(), 1);
    EXPECT_EQ(MsgLog()[0].Icon, TMsgPicture(msgIconStop));
    EXPECT_TRUE(MsgLog()[0].Text.contains(QStringLiteral("GZSPath"))) << MsgLog()[0].Text.toStdString();

    // The folder exists, its jumbo table does not.
    QDir().mkpath(JoinPath(Tree.DataDir(), QStringLiteral("NeueGzsDb")));
    // Empties the log, so the size of 1 checked next counts the second message alone.
    TestResponder().Reset();
    Gzs->CopyJumboFromTemplate();
    ASSERT_EQ(MsgLog().size(), 1);
    // Upper and lower case are ignored because the table name is written differently in different
    // places.
    EXPECT_TRUE(MsgLog()[0].Text.contains(QStringLiteral("GZSJumbo.DB"), Qt::CaseInsensitive)) << MsgLog()[0].Text.toStdString();
    // Checked after both attempts: neither the missing folder nor the missing table has left a new
    // jumbo.
    EXPECT_EQ(Rows(Vozeva, Jumbos, QStringLiteral("Counter")), QStringList{QStringLiteral("1")});
}
