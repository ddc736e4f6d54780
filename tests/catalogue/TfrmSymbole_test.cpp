/*
 * Drives the catalogue editor TfrmSymbole, first through its page rules without a window, then as
 * a built form on the demonstration data. A typical test builds the editor with Editor() or
 * Gezeigt(), puts it on a known symbol and jumbo, types or clicks, and then reads the stored
 * tables with a reader of its own, so that the editor's unposted buffers cannot pass for saved
 * data. Answers to message boxes are scripted before the step that raises them. Rounds that build
 * several editors in one test reset Form and the responder in between. Tests that open the editor
 * modally put their steps into the static Skript, which receives the form and returns the modal
 * result.
 */
#include "catalogue/KatalogCheck.h"
#include "catalogue/KatalogRahmen.h"
#include "catalogue/KatalogSitzung.h"
#include "catalogue/SymbolSeiten.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "catalogue/TfrmSymbole.h"
#include "catalogue/TfrmTexte.h"
#include "catalogue/UebersetzungSeiten.h"

#include "core/TGzsDB.h"
#include "core/TSuchDialog.h"
#include "core/TUserRights.h"
#include "plan/TdlgJumboSuch.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "patients/PatientControls.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/help/HelpService.h"
#include "platform/imaging/Graphic.h"
#include "platform/os/Exception.h"
#include "tests/programsupport/GzsDBFixture.h"
#include "tests/programsupport/PlanFixture.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgScript.h"
#include "tests/support/RenderCheck.h"

#include "tests/support/CaptionCheck.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// The key field of symbols, jumbos, lines, groups and cost bearers alike; the tests use it to put
// tables on a known row and to name the row they expect in a stored table.
const QString Counter = QStringLiteral("Counter");
// The demonstration catalogue's full crown and its statutory jumbo.
constexpr int Krone = 10, KroneKasse = 101;

// Turns a button set into a list of names in the order of TNavigateBtn, so that two sets can be
// compared as plain lists and a failure prints readable names. A set holding nbPost and nbNext
// gives {"Next", "Post"}, whatever order they were added in.
QStringList Sichtbar(const TButtonSet& Knoepfe)
{
    // Indexed by the numeric value of TNavigateBtn, so the entries must stand in the order of that
    // enumeration and number at least NavButtonCount. A button added there without a name here
    // would make the loop read past the end.
    static const char* Namen[] = {"First", "RW", "Prior", "Next", "FF", "Last", "Insert",
                                  "Delete", "Edit", "Post", "Cancel", "Refresh", "Mark", "Goto"};
    QStringList L;
    for (int i = 0; i < NavButtonCount; ++i)
        if (Knoepfe.Contains(static_cast<TNavigateBtn>(i)))
            L << QLatin1String(Namen[i]);
    return L;
}

// Compared element by element with the result of Sichtbar, so the names must keep the
// enumeration's order: "Last" comes before "Insert" and "Post" after "Delete".
const QStringList SiebenKnoepfe{"First", "Prior", "Next", "Last", "Insert", "Delete", "Post"};
// The same row of buttons without "Insert" and "Delete", which is what a restricted user gets on
// the page "Jumbos".
const QStringList FuenfKnoepfe{"First", "Prior", "Next", "Last", "Post"};

}  // namespace

// ---------------------------------------------------------------------------
// The page rules without a window

// The oracle: the notebook holds the design pages minus the removed ones, in
// design order, so tab i shows the i-th page left.
TEST(KatalogRahmen, EveryTabOfEveryNotebookMapsToItsDesignPage)
{
    // The position of a page in this list is its bit in the mask below: ksSymbole is bit 0,
    // ksKassenRef bit 1, ksDefektSymbole bit 7. The order inside the list is free, since the loop
    // runs through all combinations.
    const QList<int> Entfernbar{ksSymbole,    ksKassenRef, ksPatinfoTexte,    ksAusblenden,
                                ksMatVorgaben, ksVezIrudu, ksRegelversorgung, ksDefektSymbole};
    // Eight removable pages give 256 masks, from 0, which keeps all pages, to 255, which drops the
    // eight together. That is cheap enough to try every notebook that can arise instead of a few
    // samples.
    for (int Maske = 0; Maske < (1 << Entfernbar.size()); ++Maske) {
        QStringList Vorhanden;
        QList<int> Design;
        for (int d = 0; d < KatalogSeiten().size(); ++d) {
            // A page that cannot be removed yields -1 here. The test for Bit >= 0 must come before
            // the shift, because shifting by a negative count is undefined. Mask 5, binary 101,
            // for example leaves out ksSymbole and ksPatinfoTexte.
            const int Bit = Entfernbar.indexOf(d);
            if (Bit >= 0 && (Maske & (1 << Bit)))
                continue;
            // Both lists grow in the same step, so Design.at(i) stays the design index of the page
            // title at Vorhanden.at(i). That pairing is the expected answer for DesignIndex.
            Vorhanden << KatalogSeiten().at(d);
            Design << d;
        }
        // The assertion is fatal because one wrong rule would fail for many masks; the first mask
        // and tab are enough to find it.
        for (int Tab = 0; Tab < Vorhanden.size(); ++Tab)
            ASSERT_EQ(DesignIndex(Tab, Vorhanden), Design.at(Tab)) << "mask " << Maske << " tab " << Tab;
    }
}

TEST(KatalogRahmen, PagesSetHelpContextListButtonAndNavigator)
{
    // One expected outcome per design page: the help context, whether the list button is enabled
    // and with which hint, and the navigator buttons in the unrestricted editor. A page with Liste
    // false expects an empty hint as well.
    struct Fall {
        int Design, Hilfe;
        bool Liste;
        QString Hint;
        QStringList Navi;
    };
    const QString Plan = QStringLiteral("Ausdruck der Planungsjumbo-Liste");
    for (const Fall& F : {Fall{ksJumbos, 4, true, Plan, SiebenKnoepfe}, Fall{ksSymbole, 10, true, Plan, {"Post"}},
                          Fall{ksKassenRef, 99, false, QString(), {"Post"}}, Fall{ksGruppen, 11, true, Plan, {"Post"}},
                          Fall{ksImportExport, 60, true, QStringLiteral("Ausdruck der Import/Export-Liste"), {"Post"}},
                          Fall{ksAusblenden, 69, false, QString(), {"Post"}},
                          Fall{ksMatVorgaben, 70, false, QString(), {"Post"}},
                          Fall{ksRegelversorgung, 72, true, QStringLiteral("Ausdruck der Regelversorgungs-Liste"),
                               {"Post"}},
                          Fall{ksDefektSymbole, 73, true, Plan, {"Post"}}}) {
        SCOPED_TRACE(F.Design);
        // The 99 is a value that no page owns. ksKassenRef expects it back, which shows that a
        // page without a help context of its own returns the one passed in, while the other eight
        // rows expect their own number.
        EXPECT_EQ(SeitenHilfeKontext(F.Design, 99), F.Hilfe);
        EXPECT_EQ(ListenKnopf(F.Design).Enabled, F.Liste);
        EXPECT_EQ(ListenKnopf(F.Design).Hint, F.Hint);
        EXPECT_EQ(Sichtbar(NaviKnoepfe(F.Design, false)), F.Navi);
    }
    // The second argument is the restricted mode. It takes "Insert" and "Delete" away on "Jumbos";
    // the loop above covers the same page with false.
    EXPECT_EQ(Sichtbar(NaviKnoepfe(ksJumbos, true)), FuenfKnoepfe);
}

// ---------------------------------------------------------------------------
// The editor on the demonstration data

// The real rights check on DUsr.DB in place of the recording session's.
class RechteSitzung : public RecordingSession {
public:
    using RecordingSession::RecordingSession;

protected:
    // Naming TPlanSitzung in the call goes past the override in RecordingSession. An unqualified
    // call would run this method again without end. The rest of the recording session stays as it
    // is, so calls and dialogs are still recorded.
    bool RechtPruefen(const QString& Recht, bool Melden) override { return TPlanSitzung::RechtPruefen(Recht, Melden); }
};

// Fixture for the tests with a real form. It holds at most one editor in Form, a session whose
// rights check reads the user table, and a help service double. References returned by Editor()
// and Gezeigt() are valid only until Form is reset or replaced.
class SymbolEditorTest : public PlanSessionTest {
protected:
    // The order matters: the base fixture and the plan host come first because Benutzer() writes
    // through Host, and the session gets its call list before Erstellen() runs. The editor is
    // registered in the session's dialog list so that the plan screen's commands can open it by
    // the name "TfrmSymbole".
    void SetUp() override
    {
        PlanSessionTest::SetUp();
        OpenPlanHost();
        Session = std::make_unique<RechteSitzung>();
        Session->Calls = &Calls;
        Session->Erstellen();
        KatalogEditorRegistrieren(Session->Dialoge, nullptr);
        // Both rights together open the full editor. "ZLJumbos" alone opens it restricted and
        // "Kunden" alone not at all, as the test of the rights shows, so tests that need another
        // mode call Benutzer() again.
        Benutzer(QStringLiteral("ANNA"), {QStringLiteral("ZLJumbos"), QStringLiteral("Kunden")});
        SetHelpService(&Hilfe);
    }
    // Takes down in reverse dependence: the script first, since it is static and its lambdas hold
    // references to locals of the finished test, then the form while its help service and tables
    // still exist, and the base fixture last.
    void TearDown() override
    {
        TSymbolEditorFenster::Skript = nullptr;
        Form.reset();
        // Hilfe is a member of the fixture and dies with it, so the global pointer to it has to be
        // withdrawn here, after the form that may still use it is gone.
        SetHelpService(nullptr);
        CurrentUser.clear();
        PlanSessionTest::TearDown();
    }
    // The only user, logged in, with these rights.
    void Benutzer(const QString& Name, const QStringList& Rechte)
    {
        // Replaces the whole user table by one row. That makes the outcome of a rights check
        // depend on the given list alone and not on users in the demonstration data.
        TTable& U = Host->tblUser;
        if (!U.Active())
            U.Open();
        // Goes back to the first row after each deletion until the table is empty. With no users
        // at the start the body does not run.
        for (U.First(); !U.IsEmpty(); U.First())
            U.Delete();
        U.Append();
        U.FieldByName(QStringLiteral("Benutzer")).SetAsString(Name);
        // Each entry must be the name of a Boolean field of tblUser, such as "ZLJumbos". Rights
        // that are not listed keep what Append() gave them.
        for (const QString& Recht : Rechte)
            U.FieldByName(Recht).SetAsBoolean(true);
        U.Post();
        // Set last, so that the name of the logged-in user refers to a row that is already posted
        // when a rights check looks it up.
        CurrentUser = Name;
    }
    // Builds the editor without showing it, which is enough for tests on tables and button states.
    // The new form is constructed before an old one in Form is destroyed, so tests that build
    // several call Form.reset() first and never have two editors open on the same tables.
    TfrmSymbole& Editor()
    {
        Form = std::make_unique<TfrmSymbole>();
        return *Form;
    }
    // The editor shown (not modal), its window active, so keys and focus work.
    TfrmSymbole& Gezeigt()
    {
        // An editor already in Form is used again instead of being replaced. A test can therefore
        // call Editor().Vorbereiten(V) first and then show that same prepared form.
        TfrmSymbole& E = Form ? *Form : Editor();
        E.show();
        E.activateWindow();
        // Makes the window the active one for Qt even where the platform sends no activation of
        // its own. The events are then processed so that the pending show and focus changes are
        // done before a test sends keys or asks for the focus widget.
        QApplication::setActiveWindow(&E);
        QApplication::processEvents();
        return E;
    }
    static void Taste(QWidget* W, int Key, Qt::KeyboardModifiers Mod = Qt::NoModifier)
    {
        QTest::keyClick(W, static_cast<Qt::Key>(Key), Mod);
    }
    // Reads the name of a symbol through a table object of its own, so it gives what is stored and
    // not what stands in the editor's edit buffer. While an edit is pending the two differ, and
    // the closing tests rely on that.
    static QString Bezeichnung(int Symbol)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("VozevaRaved"));
        T.SetTableName(QStringLiteral("GZSJumSym.DB"));
        T.Open();
        return T.Lookup(Counter, Symbol, QStringLiteral("Bezeichnung")).toString();
    }

    // Owned by the fixture, and empty until a test asks for an editor. The test of the failed
    // restriction moves the form out of it into a TSymbolEditorFenster, which then owns it.
    std::unique_ptr<TfrmSymbole> Form;
    // Stands in for the help system and lists the calls it gets, for example "context: 4" for the
    // help button on the page "Jumbos".
    THelpServiceDouble Hilfe;
};

// The form is only built here, never shown. The checks therefore ask isHidden(), which tells
// whether a control was hidden itself; isVisible() would be false for all controls of a window
// that is not on the screen.
TEST_F(SymbolEditorTest, CreationOpensTheCatalogueAndLaysOutTheFrame)
{
    TfrmSymbole& E = Editor();
    EXPECT_EQ(E.windowTitle(), QStringLiteral("ZL-Jumbo bearbeiten"));
    EXPECT_EQ(E.size(), QSize(792, 726));
    EXPECT_TRUE(E.KeyPreview());
    EXPECT_EQ(int(E.HelpContext), 4);
    // Ten tabs in the full editor. The restricted mode leaves seven of them, so a page added or
    // dropped here has to be considered in the test of that mode too.
    EXPECT_EQ(E.VorhandeneSeiten(),
              QStringList({"Jumbos", "Symbole", "Gruppen", "Patinfo-Texte", "Befund", "Import/Export", "Mat.-Vorgaben",
                           "VezIrudu", "Regelversorgung", "Defekt-Symbole"}));
    EXPECT_EQ(E.Navi->Hints(), NaviHints());
    EXPECT_TRUE(E.Navi->Flat());
    EXPECT_EQ(Sichtbar(E.Navi->VisibleButtons()), SiebenKnoepfe);
    // Every table of the editor is open, the translation waits for its page.
    for (TTable* T : E.S->Tabellen())
        EXPECT_TRUE(T->Active()) << T->Name.toStdString();
    // A table added to Tabellen() changes this number. The translation and export tables cannot be
    // among the 37, because the loop above expects all in the list to be active while these two
    // are still closed.
    EXPECT_EQ(E.S->Tabellen().size(), 37u);
    EXPECT_FALSE(E.S->tblTranslate.Active());
    EXPECT_FALSE(E.S->tblExport.Active());
    EXPECT_EQ(E.S->tblKoTr.RecNo(), 1);
    EXPECT_EQ(E.S->tblJumbo.FieldByName("Bezeichnung").DisplayWidth(), 38);
    // In an editor opened without a booking's laboratory the controls for hiding everything stay
    // away, both the check box and the grid's field "AlleAusblenden".
    EXPECT_FALSE(E.btnJZI->isHidden());
    EXPECT_TRUE(E.chbAlleAusblenden->isHidden());
    EXPECT_FALSE(E.S->tblJumbo.FieldByName("AlleAusblenden").Visible);

    // "Import/Export" opens the translation and the export map on the symbol's code.
    ASSERT_TRUE(E.SeiteZeigen(ksImportExport));
    EXPECT_EQ(int(E.HelpContext), 60);
    EXPECT_EQ(E.btnListe->toolTip(), QStringLiteral("Ausdruck der Import/Export-Liste"));
    EXPECT_TRUE(E.S->tblTranslate.Active());
    EXPECT_TRUE(E.S->tblExport.Active());
    EXPECT_EQ(E.S->tblTmpJumbo.IndexName(), QStringLiteral("byPlanung"));
    ASSERT_TRUE(E.SeiteZeigen(ksJumbos));
    // Leaving the page closes the translation table again. A row still being typed there has to be
    // stored before that, which the test of the new translation row follows through.
    EXPECT_FALSE(E.S->tblTranslate.Active());
    EXPECT_EQ(E.btnListe->toolTip(), QStringLiteral("Ausdruck der Planungsjumbo-Liste"));

    E.btnHelpClick();
    // The help button asks for the current page's context: 4 for "Jumbos" after the way back, not
    // the 60 that "Import/Export" had set in between.
    EXPECT_EQ(Hilfe.Calls, QStringList({"context: 4"}));
}

// The setting is taken when the editor is built, so each round writes the file first and then
// creates a new form. With Support=0 the button is hidden, with Support=1 it is there.
TEST_F(SymbolEditorTest, TheSupportSettingShowsThePositionList)
{
    for (bool Support : {false, true}) {
        SCOPED_TRACE(Support);
        WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]"), QStringLiteral("Support=%1").arg(Support ? 1 : 0)});
        // Ends the editor of the round before, so that the one built in the next line is the only
        // one and reads the file just written.
        Form.reset();
        EXPECT_EQ(!Editor().btnPosListe->isHidden(), Support);
        EXPECT_EQ(Form->btnPosListe->text(), QStringLiteral("&Pos.-Liste"));
    }
}

// Each opening takes what another program or station wrote into the
// settings files since; with the files as they were, the program's own
// values stand and nothing is read again.
TEST_F(SymbolEditorTest, AnOpeningReadsTheSettingsAgainOnlyAfterAFileChanged)
{
    WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]"), QStringLiteral("PlanPraxis=1")});
    EXPECT_FALSE(Editor().btnPraxis->isHidden());
    Form.reset();

    // Only the value in memory changes, the file stays as it was. The editor built next hides the
    // button, which proves that it used the false from memory; had it read the file again,
    // PlanPraxis=1 would have shown the button.
    Settings.PlanPraxis = false;
    EXPECT_TRUE(Editor().btnPraxis->isHidden());
    Form.reset();

    // PlanPraxis has the same value as in the first file, but the added line makes the file a
    // changed one. The editor reads it again, and the 1 replaces the false set in memory, so the
    // button is back.
    WriteIni(SiteIni(), {QStringLiteral("[Vorgaben]"), QStringLiteral("PlanPraxis=1"), QStringLiteral("Support=0")});
    EXPECT_FALSE(Editor().btnPraxis->isHidden());
    EXPECT_TRUE(Settings.PlanPraxis);
}

// The restriction is applied to a finished full editor, so it must take back what creation set up:
// pages, navigator buttons, editable fields and the line mode.
TEST_F(SymbolEditorTest, TheRestrictedModeMapsTheGroupTabAndKeepsInsertAndDeleteHidden)
{
    TfrmSymbole& E = Editor();
    E.RestrictEditing();
    EXPECT_EQ(E.VorhandeneSeiten(), QStringList({"Jumbos", "Gruppen", "Patinfo-Texte", "Befund", "Import/Export",
                                                 "VezIrudu", "Regelversorgung"}));
    EXPECT_EQ(Sichtbar(E.Navi->VisibleButtons()), FuenfKnoepfe);
    // Tab 1 is "Symbole" in the full editor but "Gruppen" here, because the page between is gone.
    // Code that took the tab number for the design page would set the wrong help context and
    // buttons.
    E.tnbZL->setCurrentIndex(1);
    EXPECT_EQ(E.AktuelleDesignSeite(), ksGruppen);
    EXPECT_EQ(int(E.HelpContext), 11);
    EXPECT_EQ(Sichtbar(E.Navi->VisibleButtons()), QStringList({"Post"}));
    E.tnbZL->setCurrentIndex(0);
    // Changing pages sets the navigator's buttons anew. Coming back to "Jumbos" must take the
    // restricted set of five again and not the seven of the full editor.
    EXPECT_EQ(Sichtbar(E.Navi->VisibleButtons()), FuenfKnoepfe);
    // The symbol is read-only, the jumbos a list, the lines the practice's.
    EXPECT_TRUE(E._DBEdit4->ReadOnly());
    EXPECT_TRUE(E._DBEdit1->ReadOnly());
    EXPECT_TRUE(E._DBEdit3->ReadOnly());
    EXPECT_FALSE(E.DBLookupComboBox1->isEnabled());
    EXPECT_TRUE(E.wwDBGrid4->ReadOnly());
    EXPECT_TRUE(E.chbGold->isHidden());
    // The restricted editor works on the practice's lines, so the lines table is bound to the
    // practice file instead of the laboratory's. With "Labor" hidden the user has no button to
    // switch back.
    EXPECT_TRUE(E.S->PraxisModus);
    EXPECT_TRUE(E.btnPraxis->isChecked());
    EXPECT_TRUE(E.btnLabor->isHidden());
    EXPECT_EQ(E.S->tblJumZeil.TableName(), QStringLiteral("ZaGZSJumZeil.db"));
}

// The pages other than "Jumbos" get their controls when first shown, after
// the tables opened: each must then show its rows and fill its lists as if
// it had been built with the editor, on a window that is already visible.
TEST_F(SymbolEditorTest, EveryPageShowsItsCaptionsWhole)
{
    TfrmSymbole& E = Gezeigt();
    // The ten pages that the editor offers with the demonstration data. Each is built on its first
    // showing, so the captions are measured on pages created while the window is already open.
    for (int Design : {ksJumbos, ksSymbole, ksGruppen, ksPatinfoTexte, ksBefund, ksMatVorgaben, ksImportExport,
                       ksVezIrudu, ksRegelversorgung, ksDefektSymbole}) {
        SCOPED_TRACE(Design);
        ASSERT_TRUE(E.SeiteZeigen(Design));
        // Lets layout and painting catch up before the captions are measured; without it the
        // controls could still have the size from before the page was laid out.
        QApplication::processEvents();
        QWidget* Seite = E.tnbZL->currentWidget();
        ASSERT_NE(Seite, nullptr);
        // Gives the texts that do not fit their controls. They are joined into the failure
        // message, so one run names all the cut captions of a page.
        const QStringList Abgeschnitten = CaptionCheck::AbgeschnitteneTexte(*Seite);
        EXPECT_TRUE(Abgeschnitten.isEmpty()) << Abgeschnitten.join(QLatin1Char('\n')).toStdString();
    }
}

// Follows a page from its first showing to its data: the grid must exist, be visible, have as many
// rows as its table has records, and the page's lookup must have entries.
TEST_F(SymbolEditorTest, APageFirstShownOnTheOpenEditorShowsItsRowsAndLists)
{
    TfrmSymbole& E = Gezeigt();
    TTexteSeiten& T = E.Texte.Gruppe();
    TUebersetzungSeiten& U = E.Uebersetzung.Gruppe();
    // The controls are described by functions and not by pointers, because they do not exist while
    // the list of cases is written. Grid and Liste are called only after SeiteZeigen() has built
    // the page.
    struct Fall {
        const char* Seite;
        int Design;
        std::function<TDBGrid*()> Grid;
        std::function<TDataSet&()> Daten;
        std::function<int()> Liste;  // entries of a lookup the page fills from an open table
    };
    // A nullptr as the last member means that the page has no lookup to check. For
    // "Defekt-Symbole" the grid function also yields nullptr as long as E.Defekte is empty, so a
    // page that was not built fails the assertion instead of crashing.
    const std::vector<Fall> Faelle{
        {"Gruppen", ksGruppen, [&] { return T.wwDBGrid3; }, [&]() -> TDataSet& { return E.S->tblGruppe; },
         [&] { return T.cbGrNotGruppe->count(); }},
        {"Befund", ksBefund, [&] { return T.grdBefund; }, [&]() -> TDataSet& { return E.S->tblBefund; },
         [&] { return T.lcbGruppe->count(); }},
        {"Patinfo-Texte", ksPatinfoTexte, [&] { return T.wwDBGrid2; }, [&]() -> TDataSet& { return E.S->tblTexte; },
         nullptr},
        {"Mat.-Vorgaben", ksMatVorgaben, [&] { return T.grdMatGru; }, [&]() -> TDataSet& { return E.S->tblMatGru; },
         [&] { return T.luMatVorJumboGruppe->count(); }},
        {"Import/Export", ksImportExport, [&] { return U.wwDBGrid5; },
         [&]() -> TDataSet& { return E.S->tblTranslate; }, nullptr},
        {"VezIrudu", ksVezIrudu, [&] { return U.grdOCG; }, [&]() -> TDataSet& { return E.S->tblOCG; }, nullptr},
        {"Regelversorgung", ksRegelversorgung, [&] { return U.wwDBGrid8; },
         [&]() -> TDataSet& { return E.S->tblRV; }, nullptr},
        {"Defekt-Symbole", ksDefektSymbole, [&] { return E.Defekte ? E.Defekte->wwDBGrid10 : nullptr; },
         [&]() -> TDataSet& { return E.S->tblDefGru; }, nullptr},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Seite);
        ASSERT_TRUE(E.SeiteZeigen(F.Design));
        QApplication::processEvents();
        TDBGrid* G = F.Grid();
        ASSERT_NE(G, nullptr);
        EXPECT_TRUE(G->isVisible());
        EXPECT_GT(F.Daten().RecordCount(), 0) << "the demonstration data fills every page";
        // Compares the rows the grid shows with the records of the table. A grid connected after
        // its table was opened, but not filled, would show 0 here although the table has records.
        EXPECT_EQ(G->Model().rowCount(), F.Daten().RecordCount());
        if (F.Liste) {
            EXPECT_GT(F.Liste(), 0);
        }
    }
    // "Symbole" stands apart from the list above because it has no grid to compare; its lookup of
    // top views shows whether the page was filled. E.Symbole is empty until the page is first
    // shown.
    ASSERT_TRUE(E.SeiteZeigen(ksSymbole));
    ASSERT_TRUE(E.Symbole);
    EXPECT_TRUE(E.Symbole->luDraufsicht->isVisible());
    EXPECT_GT(E.Symbole->luDraufsicht->count(), 0);
}

// Opened from the plan screen on the telescope group, the user pages on to
// the next symbol and clicks the tabs of pages not built so far: each shows
// the rows chosen before it existed, the group with its chart picture and
// the symbol with its top-view pictures.
TEST_F(SymbolEditorTest, ATabClickedLaterShowsTheGroupAndSymbolChosenBefore)
{
    constexpr int Teleskope = 5, Teleskopkrone = 30, TeleskopKasse = 301;
    // Puts the plan screen on group 5, symbol 30 and jumbo 301. The editor opened from there by
    // the session starts on these rows, so the group in question is chosen before its page exists.
    WaehleSymbol(Teleskope, Teleskopkrone, TeleskopKasse);
    TTable Gruppen;
    Gruppen.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Gruppen.SetTableName(QStringLiteral("GZSGruppe.db"));
    Gruppen.Open();
    ASSERT_TRUE(Gruppen.Locate(Counter, Teleskope, {}));
    // The expected chart picture is read from the stored group itself, without the editor, so the
    // editor cannot agree with its own mistake.
    const QByteArray Blob = Gruppen.FieldByName(QStringLiteral("PhotoBild")).Value().toByteArray();
    // Both pictures are brought to the same format before they are compared, since two QImage
    // objects with equal colours but different formats do not count as equal.
    const QImage GruppenBild =
        DecodeBlobPicture(Blob, QStringLiteral("PhotoBild")).Image().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(GruppenBild.isNull());

    // Clicks the middle of the tab as a user would, so the change goes through the tab bar and not
    // through SeiteZeigen(). The assertions inside end only this lambda; the steps after a failed
    // click still run.
    const auto TabKlicken = [](TfrmSymbole& E, const QString& Seite) {
        QTabBar* Leiste = E.tnbZL->tabBar();
        const int Tab = E.VorhandeneSeiten().indexOf(Seite);
        ASSERT_GE(Tab, 0) << Seite.toStdString();
        QTest::mouseClick(Leiste, Qt::LeftButton, Qt::NoModifier, Leiste->tabRect(Tab).center());
        QApplication::processEvents();
        ASSERT_EQ(E.tnbZL->currentIndex(), Tab) << Seite.toStdString();
    };
    // Collects what the script saw, to be judged after the editor has closed. The two "Vorher"
    // members start with true, the value that fails, so a script that never got that far cannot
    // pass as success.
    struct Gesehen {
        bool Gelaufen = false, GruppenSeiteVorher = true, SymbolSeiteVorher = true;
        QString GruppeImRaster, Planung, PlanungDesSymbols;
        QImage Bild, Zahn14, Zahn14Neu;
    } G;
    TSymbolEditorFenster::Skript = [&](TfrmSymbole& E) {
        QApplication::processEvents();
        G.Gelaufen = true;
        G.GruppenSeiteVorher = E.Texte.Gruppe().wwDBGrid3 != nullptr || E.DBImage2 != nullptr;
        G.SymbolSeiteVorher = bool(E.Symbole);

        TabKlicken(E, QStringLiteral("Gruppen"));
        TDBGrid* Raster = E.Texte.Gruppe().wwDBGrid3;
        if (Raster && E.DBImage2) {
            // The row comes from the grid's own cursor and not from the table, since the point is
            // which group the freshly built grid marks as current.
            const QModelIndex Zeile = Raster->currentIndex();
            const int Spalte = [&] {
                for (int i = 0; i < Raster->Model().columnCount(); ++i)
                    if (const TField* F = Raster->Model().ColumnField(i);
                        F && F->FieldName() == QLatin1String("Bezeichnung"))
                        return i;
                return -1;
            }();
            G.GruppeImRaster = Raster->Model().index(Zeile.row(), Spalte).data().toString();
            G.Bild = E.DBImage2->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        }

        // Back to "Jumbos" before paging on, because on the other pages the navigator offers
        // "Post" alone and "Next" can be clicked only here.
        TabKlicken(E, QStringLiteral("Jumbos"));
        QTest::mouseClick(E.Navi->Buttons(nbNext), Qt::LeftButton);
        QApplication::processEvents();
        G.PlanungDesSymbols = E.S->tblJumSym.FieldByName(QStringLiteral("Planung")).AsString();
        TabKlicken(E, QStringLiteral("Symbole"));
        if (E.Symbole) {
            G.Planung = E.Symbole->edPlanung->text();
            // Tooth 14 stands for the page's top-view pictures. It is taken once as the first
            // showing left it and once after Aktualisieren(); if the page had come up with
            // pictures of the earlier symbol, the two would differ.
            G.Zahn14 = E.Symbole->imgZahn[14]->Picture().Image().convertToFormat(QImage::Format_RGB32);
            // Loaded afresh for the current symbol, the pictures stay as shown.
            E.Symbole->Aktualisieren();
            G.Zahn14Neu = E.Symbole->imgZahn[14]->Picture().Image().convertToFormat(QImage::Format_RGB32);
        }
        return mrCancel;
    };
    Session->cmToolsBearbeitenClick();
    ASSERT_TRUE(G.Gelaufen);
    EXPECT_FALSE(G.GruppenSeiteVorher) << "the page \"Gruppen\" waits for its first showing";
    EXPECT_FALSE(G.SymbolSeiteVorher) << "the page \"Symbole\" waits for its first showing";
    EXPECT_EQ(G.GruppeImRaster, QStringLiteral("Teleskope"));
    EXPECT_EQ(G.Bild, GruppenBild) << "the chart picture of the chosen group";
    EXPECT_EQ(G.PlanungDesSymbols, QStringLiteral("TV")) << "the symbol after the telescope crown";
    EXPECT_EQ(G.Planung, QStringLiteral("TV"));
    EXPECT_FALSE(G.Zahn14.isNull());
    EXPECT_EQ(G.Zahn14, G.Zahn14Neu);
}

// The buttons "Labor" and "Praxis" of the exclusion list on "Gruppen" show
// the editor's line mode, whether the mode changed before the page was first
// shown or while it was there.
TEST_F(SymbolEditorTest, TheExclusionListButtonsFollowTheLineModeOfTheFrame)
{
    // The two rounds take opposite orders. With the mode switched first, the buttons do not exist
    // yet and must take the mode when they are built; with the page first, they must follow the
    // switch.
    for (bool GruppenZuerst : {false, true}) {
        SCOPED_TRACE(GruppenZuerst ? "page shown first" : "mode switched first");
        TfrmSymbole& E = Editor();
        if (GruppenZuerst) {
            ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
        }
        // setChecked() alone does not emit the click, so the handler is called by hand after it.
        // The pair does what a user's click on the button does.
        E.btnPraxis->setChecked(true);
        E.btnPraxisClick();
        ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
        TTexteSeiten& T = *E.Texte;
        EXPECT_TRUE(T.btnPraxisNot->isChecked());
        EXPECT_FALSE(T.btnLaborNot->isChecked());
        E.btnLabor->setChecked(true);
        E.btnLaborClick();
        EXPECT_TRUE(T.btnLaborNot->isChecked());
        EXPECT_FALSE(T.btnPraxisNot->isChecked());
        Form.reset();
    }
}

// The page has to be chosen before the lock is set, since the lock refuses any later change. The
// loop then tries the tab that is current as well as the others.
TEST_F(SymbolEditorTest, ThePageLockRefusesEveryTab)
{
    TfrmSymbole& E = Editor();
    ASSERT_TRUE(E.SeiteZeigen(ksImportExport));
    E.SeitenSperre = true;
    const int Tab = E.tnbZL->currentIndex();
    for (int i = 0; i < E.tnbZL->count(); ++i) {
        E.tnbZL->setCurrentIndex(i);
        EXPECT_EQ(E.tnbZL->currentIndex(), Tab) << i;
        // The change handler itself must also say no, and the notebook must stand on the old tab
        // after it. A lock that only refused in the handler could leave a tab selected that does
        // not match the page.
        EXPECT_FALSE(E.tnbZLChange(i));
    }
    // A refused change must not leave traces: the help context is still the 60 of "Import/Export".
    EXPECT_EQ(int(E.HelpContext), 60);
}

// The navigator belongs to the symbols on all pages. On "Gruppen" its "Post" therefore stores the
// edited symbol, and the check on the stored name proves that the change went to the file and not
// just out of edit state.
TEST_F(SymbolEditorTest, OnGroupsTheOnlyNavigatorButtonPostsTheSymbol)
{
    TfrmSymbole& E = Editor();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
    EXPECT_EQ(Sichtbar(E.Navi->VisibleButtons()), QStringList({"Post"}));
    E.S->tblJumSym.Edit();
    E.S->tblJumSym.FieldByName("Bezeichnung").SetAsString(QStringLiteral("Krone neu"));
    E.Navi->BtnClick(nbPost);
    EXPECT_EQ(E.S->tblJumSym.State(), dsBrowse);
    EXPECT_EQ(Bezeichnung(Krone), QStringLiteral("Krone neu"));
}

// ---------------------------------------------------------------------------
// Closing and keys

TEST_F(SymbolEditorTest, ClosingWithAnEditedSymbolAsksAndFollowsTheAnswer)
{
    // One round per answer, with what it leads to: whether the editor closes, which name is stored
    // afterwards, and the state of the symbol table. dsInactive means that the table was closed
    // together with the editor.
    struct Fall {
        const char* Antwort;
        bool Geschlossen;
        QString Gespeichert;
        TDataSetState Zustand;
    };
    // Read once before the rounds. "Yes" has to be the last case, as it stores "Geändert" and the
    // two rounds before it still expect the old name.
    const QString Alt = Bezeichnung(Krone);
    for (const Fall& F : {Fall{"Abort", false, Alt, dsEdit}, Fall{"No", true, Alt, dsInactive},
                          Fall{"Yes", true, QStringLiteral("Geändert"), dsInactive}}) {
        SCOPED_TRACE(F.Antwort);
        TfrmSymbole& E = Gezeigt();
        ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
        E.S->tblJumSym.Edit();
        E.S->tblJumSym.FieldByName("Bezeichnung").SetAsString(QStringLiteral("Geändert"));
        // The answer is laid ready first because CloseForm() returns only after the question has
        // been answered. The second argument is the part of the text by which the question is
        // recognised.
        ExpectQuestion(QLatin1String(F.Antwort), QStringLiteral("Bearbeitung abbrechen."));
        EXPECT_EQ(E.CloseForm(), F.Geschlossen);
        ExpectBeep(TBeepKind::Question);
        ASSERT_EQ(MsgTexts().size(), 1);
        EXPECT_EQ(MsgTexts().first(),
                  QStringLiteral("Bearbeitung abbrechen.\rSollen die Daten noch gespeichert werden ?"));
        // Yes, No and Abort: the scripted answer must find its button.
        for (const MsgRequest& R : MsgLog()) {
            // The log can hold other kinds of entries than messages, and only a message has
            // buttons to count.
            if (R.Kind == MsgRequest::TKind::Message) {
                EXPECT_EQ(R.Buttons.size(), 3);
            }
        }
        EXPECT_EQ(E.S->tblJumSym.State(), F.Zustand);
        if (F.Zustand == dsEdit) {
            EXPECT_EQ(E.S->tblJumSym.FieldByName("Bezeichnung").AsString(), QStringLiteral("Geändert"));
        }
        EXPECT_EQ(Bezeichnung(Krone), F.Gespeichert);
        // After "Abort" the symbol is still being edited in an open editor. The edit is cancelled
        // and the window hidden before the form is destroyed, so the next round starts with the
        // stored name and no pending change.
        if (!F.Geschlossen) {
            E.S->tblJumSym.Cancel();
            E.hide();
        }
        Form.reset();
        // Clears the recorded texts, so that the count of exactly one message holds in each round
        // and does not grow with the rounds.
        TestResponder().Reset();
    }
}

// A row of a group, a material default or assignment, a standard-care entry,
// a patient text or a defect group being edited keeps the editor open on
// "Abbrechen" of the question.
TEST_F(SymbolEditorTest, ClosingAsksForEveryPageRowBeingEdited)
{
    struct Fall {
        const char* Name;
        int Seite;
        // Takes the editor as an argument because each round builds a new one; a pointer to a
        // table kept from an earlier round would lead into a destroyed form.
        std::function<TTable&(TfrmSymbole&)> Tabelle;
    };
    const Fall Faelle[] = {
        {"group", ksGruppen, [](TfrmSymbole& E) -> TTable& { return E.S->tblGruppe; }},
        {"material group", ksMatVorgaben, [](TfrmSymbole& E) -> TTable& { return E.S->tblMatGru; }},
        {"material default", ksMatVorgaben, [](TfrmSymbole& E) -> TTable& { return E.S->tblMatVor; }},
        {"standard care", ksRegelversorgung, [](TfrmSymbole& E) -> TTable& { return E.S->tblRV; }},
        {"patient text", ksPatinfoTexte, [](TfrmSymbole& E) -> TTable& { return E.S->tblTexte; }},
        {"defect group", ksDefektSymbole, [](TfrmSymbole& E) -> TTable& { return E.S->tblDefGru; }},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TfrmSymbole& E = Gezeigt();
        ASSERT_TRUE(E.SeiteZeigen(F.Seite));
        QApplication::processEvents();
        TTable& T = F.Tabelle(E);
        ASSERT_TRUE(T.Active());
        ASSERT_FALSE(T.IsEmpty());
        // Nothing is changed in the row. The edit state alone must be enough to bring up the
        // question.
        T.Edit();
        ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Bearbeitung abbrechen."));
        const bool Geschlossen = E.CloseForm();
        EXPECT_FALSE(Geschlossen);
        EXPECT_EQ(MsgTexts().size(), 1);
        // If the editor has closed after all, its tables are closed too and the checks below make
        // no sense. The round is then wound up here and the loop goes on with the next case.
        if (Geschlossen) {
            Form.reset();
            TestResponder().Reset();
            continue;
        }
        EXPECT_EQ(T.State(), dsEdit);
        // Some rows put the symbol into edit state along with them, so both tables are brought
        // back to rest, each only if it is not already. The cast gives the two list elements one
        // common type.
        for (TTable* Offen : {&T, static_cast<TTable*>(&E.S->tblJumSym)})
            if (Offen->State() != dsBrowse)
                Offen->Cancel();
        E.hide();
        Form.reset();
        TestResponder().Reset();
    }
}

// While a cost bearer's lines are deleted the caption asks the user to wait,
// the form takes no input and the hourglass shows; afterwards all come back.
TEST_F(SymbolEditorTest, DeletingACostBearerShowsTheWaitCaptionMeanwhile)
{
    TfrmSymbole& E = Editor();
    TKatalogSitzung& S = *E.S;
    // The editor hands the session a function to call before and after long work. Without it there
    // would be nothing to wrap below, and calling the empty copy would throw.
    ASSERT_TRUE(S.Warten);
    struct Stand {
        QString Titel;
        bool Aktiv, Sanduhr;
    };
    std::vector<Stand> Gesehen;
    // A copy of the form's own handler is kept and called first by the replacement, so that each
    // entry in Gesehen shows the form as the handler left it. Recording before the call would log
    // the state of the step before.
    const auto Formular = S.Warten;
    S.Warten = [&](bool An) {
        Formular(An);
        // overrideCursor() returns nullptr when no cursor is set, so the pointer is checked before
        // its shape is read. That is the expected case in the second call.
        const QCursor* Zeiger = QApplication::overrideCursor();
        Gesehen.push_back({E.windowTitle(), E.isEnabled(), Zeiger && Zeiger->shape() == Qt::WaitCursor});
    };
    // A cost bearer of its own is added to be deleted, which leaves those of the demonstration
    // data alone.
    S.tblKoTr.Append();
    S.tblKoTr.FieldByName(QStringLiteral("Kostentraeger")).SetAsString(QStringLiteral("Testkasse"));
    S.tblKoTr.Post();
    // Three prompts follow one another on deletion and their answers are laid ready in that order:
    // OK to the warning, Yes to the confirmation, and the name of the cost bearer last.
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("ACHTUNG"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("wirklich gelöscht"));
    ExpectQuestion(QStringLiteral("=Testkasse"));
    S.tblKoTr.Delete();
    // One call as the deletion starts and one as it ends. The assertion is fatal because both
    // entries are read by index right after it.
    ASSERT_EQ(Gesehen.size(), 2u);
    EXPECT_EQ(Gesehen[0].Titel, QStringLiteral("Kostenträger wird entfernt. Bitte warten..."));
    EXPECT_FALSE(Gesehen[0].Aktiv);
    EXPECT_TRUE(Gesehen[0].Sanduhr);
    EXPECT_EQ(Gesehen[1].Titel, QStringLiteral("ZL-Jumbo bearbeiten"));
    EXPECT_TRUE(Gesehen[1].Aktiv);
    EXPECT_FALSE(Gesehen[1].Sanduhr);
    EXPECT_FALSE(S.tblKoTr.Locate(QStringLiteral("Kostentraeger"), QStringLiteral("Testkasse"), 0));
}

// The key goes to an edit field, not to the form. It works because the form has KeyPreview
// switched on and sees keys before the focused control does.
TEST_F(SymbolEditorTest, F4PostsOnlyASymbolInEditState)
{
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    E.S->tblJumSym.Edit();
    E.S->tblJumSym.FieldByName("Bezeichnung").SetAsString(QStringLiteral("Per F4"));
    Taste(E.edCounter, Qt::Key_F4);
    EXPECT_EQ(E.S->tblJumSym.State(), dsBrowse);
    // Read through a separate table, since leaving edit state alone would look the same if F4 had
    // cancelled the change.
    EXPECT_EQ(Bezeichnung(Krone), QStringLiteral("Per F4"));

    // A symbol kept in insert state (the editor itself posts a new one at
    // once) is not posted by F4.
    E.S->tblJumSym.AfterInsert = nullptr;
    E.S->tblJumSym.Append();
    ASSERT_EQ(E.S->tblJumSym.State(), dsInsert);
    Taste(E.edCounter, Qt::Key_F4);
    EXPECT_EQ(E.S->tblJumSym.State(), dsInsert);
    E.S->tblJumSym.Cancel();
    ExpectNothingAsked();
}

// Enter belongs to the grid while it has the focus and moves to the next control elsewhere.
// Shift+Enter goes back and Ctrl+Down goes on as well.
TEST_F(SymbolEditorTest, EnterStaysInTheLinesGridAndMovesOnElsewhere)
{
    TfrmSymbole& E = Gezeigt();
    E.grdZeilen->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), E.grdZeilen);
    Taste(E.grdZeilen, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), E.grdZeilen);

    E._DBEdit4->setFocus();
    Taste(E._DBEdit4, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), E._DBEdit4);
    // Sent to whichever control the Enter before it reached, so the two keys are checked as a pair
    // that ends where it began, without fixing the tab order here.
    Taste(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), E._DBEdit4);
    Taste(E._DBEdit4, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_NE(QApplication::focusWidget(), E._DBEdit4);
    E.hide();
}

// ---------------------------------------------------------------------------
// The page "Jumbos" through its widgets

namespace {

// Clicks the cell of the grid's column that shows Feld, in row Zeile.
void ZelleKlicken(TDBGrid* G, int Zeile, const QString& Feld)
{
    // The column is looked up by its field because its position depends on which columns the grid
    // shows at the moment, for example with or without the hide boxes.
    int Spalte = -1;
    const auto& Spalten = G->Model().Columns();
    for (size_t i = 0; i < Spalten.size(); ++i)
        if (Spalten[i].FieldName == Feld)
            Spalte = static_cast<int>(i);
    // A missing column ends this helper, but the calling test runs on after it. Its next check
    // then fails too, with this message standing before it.
    ASSERT_GE(Spalte, 0) << Feld.toStdString();
    const QModelIndex Zelle = G->model()->index(Zeile, Spalte);
    // Scrolling comes first, since visualRect() gives the position in the present view and a cell
    // outside it could not be hit by the click.
    G->scrollTo(Zelle);
    // The click goes to the viewport because that is the widget in which an item view receives its
    // mouse events; coordinates from visualRect() are relative to it.
    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(Zelle).center());
    QApplication::processEvents();
}

// The hide rows the customer K7 has in the laboratory list.
QStringList HideRowsOfK7()
{
    // The rows read "K7|Datei|Datensatz". The tests expect Datei 1 for a group, 2 for a symbol, 3
    // for a jumbo, 4 for a laboratory line, 10 for a VezIrudu group and 11 for a VezIrudu choice;
    // Datensatz is that row's Counter. The bar in the pattern keeps a customer such as K70 out.
    return GzsTest::Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSAUSBLEND.DB"),
                         QStringLiteral("Kunde;Datei;Datensatz"), QStringLiteral("RefNummer"))
        .filter(QRegularExpression(QStringLiteral("^K7\\|")));
}

}  // namespace

// On "VezIrudu" a click into the "Ausbl." column hides the group or choice
// for the booking's customer, a second click shows it again.
TEST_F(SymbolEditorTest, ClickingTheHideColumnOfAVezIruduGroupOrChoiceHidesItForTheCustomer)
{
    // The booking and its customer number are set before the editor is built. The hide rows
    // expected later carry exactly this K7.
    AppendBooking(QStringLiteral("Muster"), QStringLiteral("Krone"));
    Buchungsfeld("Kunden-Nr", QStringLiteral("K7"));
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.SeiteZeigen(ksVezIrudu));
    QApplication::processEvents();
    // Both tables are put on the row with Counter 1, so the expected entries end in "|1":
    // "K7|10|1" for the group and "K7|11|1" for the choice.
    ASSERT_TRUE(E.S->tblOCG.Locate(Counter, 1, 0));
    ASSERT_TRUE(E.S->tblOCJ.Locate(Counter, 1, 0));
    TUebersetzungSeiten& P = *E.Uebersetzung;
    struct Fall {
        const char* Name;
        TDBGrid* Grid;
        TTable* Tabelle;
        int Datei;
    };
    for (const Fall& F : {Fall{"group", P.grdOCG, &E.S->tblOCG, 10}, Fall{"choice", P.grdOCJ, &E.S->tblOCJ, 11}}) {
        SCOPED_TRACE(F.Name);
        // Taken from the grid's model after the Locate() calls, so that the click hits the row
        // with Counter 1 wherever it stands in the grid.
        const int Zeile = F.Grid->Model().CurrentRow();
        ZelleKlicken(F.Grid, Zeile, QStringLiteral("Ausblenden"));
        EXPECT_EQ(HideRowsOfK7(), QStringList{QStringLiteral("K7|%1|1").arg(F.Datei)});
        // The grid's box is fed by this field, so a stored hide row alone would not do: the field
        // must turn to 1 and, after the second click, back to 0.
        EXPECT_EQ(F.Tabelle->FieldByName(QStringLiteral("Ausblenden")).AsInteger(), 1);
        ZelleKlicken(F.Grid, Zeile, QStringLiteral("Ausblenden"));
        EXPECT_TRUE(HideRowsOfK7().isEmpty());
        EXPECT_EQ(F.Tabelle->FieldByName(QStringLiteral("Ausblenden")).AsInteger(), 0);
    }
}

// For a booking's laboratory the editor offers the "Ausbl." boxes of the
// jumbos and lines and "Jumbo ausblenden": a click hides the row for the
// booking's customer, a second click shows it again, a symbol's only jumbo
// stays, and without a customer the user learns why nothing happens.
TEST_F(SymbolEditorTest, ClickingAHideBoxHidesTheRowForTheBookingsCustomer)
{
    AppendBooking(QStringLiteral("Muster"), QStringLiteral("Krone"));
    Buchungsfeld("Kunden-Nr", QStringLiteral("K7"));
    // Only the group of the crown is needed from this table. The new symbol is put into the same
    // group, and the table is closed again before a row is added to the same file.
    TTable Symbole;
    Symbole.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Symbole.SetTableName(QStringLiteral("GZSJumSym.DB"));
    Symbole.Open();
    const QVariant Gruppe = Symbole.Lookup(Counter, Krone, QStringLiteral("Gruppe"));
    Symbole.Close();
    Anhaengen(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMSYM.DB"),
              {{"Counter", 5000}, {"Gruppe", Gruppe}, {"Planung", "EJ"}, {"Bezeichnung", "Einzeljumbo"}});
    // Symbol 5000 gets this one jumbo and no other, which sets up the case in which hiding is
    // refused. The numbers lie far above those used elsewhere in these tests, so the new rows are
    // easy to tell apart.
    Anhaengen(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMBO.DB"),
              {{"Counter", 9000}, {"JumSym", 5000}, {"Bezeichnung", "einzig"}, {"Planung", "EJ"}});
    // The caption suffix tells the editor that it works for a booking's laboratory; this is what
    // brings out the hide boxes. Gezeigt() below shows the very form prepared here.
    TSymbolEditorVorgaben V;
    V.CaptionZusatz = QStringLiteral(" (Dentallabor Nord)");
    Editor().Vorbereiten(V);
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    QApplication::processEvents();
    // The crown needs a second jumbo, because the only jumbo of a symbol cannot be hidden and the
    // clicks below would then have no effect.
    ASSERT_GE(E.S->tblJumbo.RecordCount(), 2);
    const int Jumbo = E.S->tblJumbo.FieldByName(Counter).AsInteger();
    const QString JumboZeile = QStringLiteral("K7|3|%1").arg(Jumbo);

    // Row 0 is the jumbo whose Counter was just read, as the symbol has only now been located and
    // its jumbos stand on their first row.
    ZelleKlicken(E.wwDBGrid4, 0, QStringLiteral("Ausblenden"));
    EXPECT_EQ(HideRowsOfK7(), QStringList{JumboZeile});
    EXPECT_EQ(E.S->tblJumbo.FieldByName(QStringLiteral("Ausblenden")).AsInteger(), 1);
    ZelleKlicken(E.wwDBGrid4, 0, QStringLiteral("Ausblenden"));
    EXPECT_TRUE(HideRowsOfK7().isEmpty());
    // A click elsewhere in the row hides nothing.
    ZelleKlicken(E.wwDBGrid4, 0, QStringLiteral("Planung"));
    EXPECT_TRUE(HideRowsOfK7().isEmpty());

    ASSERT_GT(E.grdZeilen->Model().rowCount(), 0);
    // Brings the lines to their first record, so that the Counter read next belongs to row 0 of
    // the grid, which is the row clicked.
    E.S->tblJumZeil.First();
    const int Zeile = E.S->tblJumZeil.FieldByName(Counter).AsInteger();
    ZelleKlicken(E.grdZeilen, 0, QStringLiteral("Ausblenden"));
    EXPECT_EQ(HideRowsOfK7(), QStringList{QStringLiteral("K7|4|%1").arg(Zeile)});
    ZelleKlicken(E.grdZeilen, 0, QStringLiteral("Ausblenden"));
    EXPECT_TRUE(HideRowsOfK7().isEmpty());

    ASSERT_TRUE(E.chbAusblenden->isVisible());
    // This check box hides the symbol as a whole, not one of its jumbos, so the entry carries
    // Datei 2 and the Counter of the crown.
    QTest::mouseClick(E.chbAusblenden, Qt::LeftButton);
    EXPECT_EQ(HideRowsOfK7(), QStringList{QStringLiteral("K7|2|%1").arg(Krone)});
    QTest::mouseClick(E.chbAusblenden, Qt::LeftButton);
    EXPECT_TRUE(HideRowsOfK7().isEmpty());
    ExpectNothingAsked();

    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, 5000, 0));
    QApplication::processEvents();
    ASSERT_EQ(E.S->tblJumbo.RecordCount(), 1);
    // The refusal has three signs: a warning beep, the message, and no new hide row.
    ZelleKlicken(E.wwDBGrid4, 0, QStringLiteral("Ausblenden"));
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{NurEinzelneJumbos});
    EXPECT_TRUE(HideRowsOfK7().isEmpty());

    // Without a customer nothing is hidden for everyone, and the box says so.
    const auto Alle = [] {
        // Reads the hide rows without the filter on K7. A row stored with an empty customer would
        // not show up in HideRowsOfK7(), and that is just the kind of row that must not arise
        // here.
        return GzsTest::Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSAUSBLEND.DB"),
                             QStringLiteral("Kunde;Datei;Datensatz"), QStringLiteral("RefNummer"));
    };
    const QStringList Vorher = Alle();
    Buchungsfeld("Kunden-Nr", QVariant());
    QTest::mouseClick(E.chbAusblenden, Qt::LeftButton);
    // The responder was not reset since the refused jumbo, so both messages are expected in the
    // order in which they came.
    EXPECT_EQ(MsgTexts(), (QStringList{NurEinzelneJumbos, OhneKundeKeinAusblenden}));
    // The click has already ticked the box, so the editor must take the tick back when it refuses;
    // otherwise the box would claim a hidden symbol.
    EXPECT_FALSE(E.chbAusblenden->isChecked());
    EXPECT_EQ(Alle(), Vorher);
    E.hide();
}

// A practice line without a factor of its own shows the point value of its
// cost bearer in the "Faktor" column: the statutory one for the statutory
// bearers, the private one for the others.
TEST_F(SymbolEditorTest, APracticeLineWithoutFactorShowsThePointValueOfItsCostBearer)
{
    // Both point values are set before the editor is built and differ from one another, so the
    // text in the column shows which of them was used.
    SetParam(Host->tblParam, "Punktwert", 0.8123);
    SetParam(Host->tblParam, "PunktwertPrivat", 1.125);
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    QTest::mouseClick(E.btnPraxis, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_GT(E.grdZeilen->Model().rowCount(), 0);
    int Spalte = -1;
    for (size_t i = 0; i < E.grdZeilen->Model().Columns().size(); ++i)
        if (E.grdZeilen->Model().Columns()[i].FieldName == QLatin1String("Faktor"))
            Spalte = static_cast<int>(i);
    ASSERT_GE(Spalte, 0) << "the practice lines show their factor";
    struct Fall {
        const char* Name;
        int Kostentraeger;
        double Faktor;
        const char* Text;
    };
    // A factor of 0 counts as none. Cost bearers 0 and 1 then show the statutory 0.8123 and cost
    // bearer 2 the private 1.125, printed with a comma and four decimals as "1,1250". With 2.3
    // entered, cost bearer 2 shows "2,3000" instead.
    const Fall Faelle[] = {{"statutory", 0, 0, "0,8123"},
                           {"second statutory", 1, 0, "0,8123"},
                           {"private", 2, 0, "1,1250"},
                           {"own factor", 2, 2.3, "2,3000"}};
    TTable& Z = E.S->tblJumZeil;
    Z.First();
    // One edit covers all four cases. The values are changed in the edit buffer only and dropped
    // by Cancel() at the end, so the demonstration line stays as it was.
    Z.Edit();
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        Z.FieldByName(QStringLiteral("Kostentraeger")).SetAsInteger(C.Kostentraeger);
        Z.FieldByName(QStringLiteral("Faktor")).SetAsFloat(C.Faktor);
        QApplication::processEvents();
        // Asks the grid's model for the text of the cell instead of reading the field, since the
        // field still holds 0 and only the display puts the point value in its place.
        EXPECT_EQ(E.grdZeilen->model()->data(E.grdZeilen->model()->index(0, Spalte)).toString(),
                  QLatin1String(C.Text));
    }
    Z.Cancel();
    E.S->tblJumSym.Cancel();
    E.hide();
}

// For a booking's laboratory the group page offers the hide box of each
// group: one click hides the group for the booking's customer, the next
// shows it again.
TEST_F(SymbolEditorTest, ClickingAGroupsHideBoxHidesItForTheBookingsCustomer)
{
    AppendBooking(QStringLiteral("Muster"), QStringLiteral("Krone"));
    Buchungsfeld("Kunden-Nr", QStringLiteral("K7"));
    // The suffix is global. It is set only while the page is built and put back before the
    // assertion, because a failed assertion leaves the test at once and would hand the suffix on
    // to later tests.
    const QString AlterZusatz = ActiveLabSuffix;
    ActiveLabSuffix = QStringLiteral(" (Dentallabor Nord)");
    TfrmSymbole& E = Gezeigt();
    // From here on the name Gezeigt means this flag and hides the fixture's method of that name
    // within the test.
    const bool Gezeigt = E.SeiteZeigen(ksGruppen);
    ActiveLabSuffix = AlterZusatz;
    ASSERT_TRUE(Gezeigt);
    QApplication::processEvents();
    TDBGrid* G = E.Texte.Gruppe().wwDBGrid3;
    ASSERT_NE(G, nullptr);
    ASSERT_GT(G->Model().rowCount(), 0);
    // Puts the table on its first group so that the Counter read next is that of grid row 0.
    E.S->tblGruppe.First();
    const int Gruppe = E.S->tblGruppe.FieldByName(Counter).AsInteger();
    ZelleKlicken(G, 0, QStringLiteral("Ausblenden"));
    EXPECT_EQ(HideRowsOfK7(), QStringList{QStringLiteral("K7|1|%1").arg(Gruppe)});
    ZelleKlicken(G, 0, QStringLiteral("Ausblenden"));
    EXPECT_TRUE(HideRowsOfK7().isEmpty());
    // A click into another column of the same row must not hide the group; only the box does.
    ZelleKlicken(G, 0, QStringLiteral("Bezeichnung"));
    EXPECT_TRUE(HideRowsOfK7().isEmpty());
    ExpectNothingAsked();
    E.hide();
}

// Typing into an exclusion row of the group page puts the symbol into edit
// state, so that the one close question covers the row too.
TEST_F(SymbolEditorTest, EditingAnExclusionRowMarksTheSymbolChanged)
{
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
    QApplication::processEvents();
    TDBGrid* G = E.Texte.Gruppe().wwDBGrid9;
    ASSERT_NE(G, nullptr);
    ASSERT_GT(G->Model().rowCount(), 0);
    // The symbol must be at rest beforehand. Otherwise the edit state found at the end would not
    // prove that typing into the row caused it.
    ASSERT_EQ(E.S->tblJumSym.State(), dsBrowse);
    const QModelIndex Zelle = G->model()->index(0, 0);
    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(Zelle).center());
    QTest::keyClick(G, Qt::Key_F2);
    // F2 opens the cell, and the focus then lies on the cell's own edit control. If it still lay
    // on the grid, the typed text would go to the wrong place, hence the assertion. The local name
    // hides the fixture's Editor() from here on.
    QWidget* Editor = QApplication::focusWidget();
    ASSERT_NE(Editor, G);
    // Goes to the end before typing, so the 9 is added to the number and the value surely differs
    // from the stored one.
    QTest::keyClick(Editor, Qt::Key_End);
    QTest::keyClicks(Editor, QStringLiteral("9"));
    QTest::keyClick(Editor, Qt::Key_Return);
    EXPECT_NE(E.S->tblArtNot.State(), dsBrowse);
    EXPECT_EQ(E.S->tblJumSym.State(), dsEdit);
    // The row is cancelled first and the symbol after it, so that nothing typed here reaches the
    // files.
    E.S->tblArtNot.Cancel();
    E.S->tblJumSym.Cancel();
    E.hide();
}

// A jumbo being edited is saved as soon as the user clicks into its lines.
TEST_F(SymbolEditorTest, ClickingIntoTheLinesPostsTheJumboBeingEdited)
{
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    QApplication::processEvents();
    ASSERT_GT(E.grdZeilen->Model().rowCount(), 0);
    E.S->tblJumbo.Edit();
    E.S->tblJumbo.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Vollkrone neu"));
    // The click moves the focus from the jumbos to their lines, and that move is what must store
    // the jumbo; no save command is given.
    ZelleKlicken(E.grdZeilen, 0, QStringLiteral("Bezeichnung"));
    EXPECT_EQ(E.S->tblJumbo.State(), dsBrowse);
    TTable Jumbos;
    Jumbos.SetDatabaseName(QStringLiteral("VozevaRaved"));
    Jumbos.SetTableName(QStringLiteral("GZSJUMBO.DB"));
    Jumbos.Open();
    // The name is looked up by the jumbo's Counter through a second table, so it is the stored
    // name and not the one in the editor's buffer.
    EXPECT_EQ(Jumbos.Lookup(Counter, E.S->tblJumbo.FieldByName(Counter).Value(), QStringLiteral("Bezeichnung")),
              QVariant(QStringLiteral("Vollkrone neu")));
    E.S->tblJumSym.Cancel();
    E.hide();
}

// A jumbo stored as the user entered its lines goes back with the symbol's
// "Nein": a changed one to what it was, a new one with its lines.
TEST_F(SymbolEditorTest, NeinTakesBackAJumboStoredAsItsLinesWereEntered)
{
    // Lists Counter and name of all stored jumbos. Comparing the whole list finds a changed name
    // as well as a row too many.
    const auto Jumbos = [] {
        return GzsTest::Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMBO.DB"), QStringLiteral("Counter;Bezeichnung"));
    };
    for (const bool Neu : {false, true}) {
        SCOPED_TRACE(Neu ? "new jumbo" : "changed jumbo");
        const QStringList Vorher = Jumbos();
        TfrmSymbole& E = Gezeigt();
        ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
        QApplication::processEvents();
        if (Neu)
            E.S->tblJumbo.Append();
        else
            E.S->tblJumbo.Edit();
        E.S->tblJumbo.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Vorab"));
        // Setting the focus is enough to store the jumbo; no cell of the lines is opened.
        E.grdZeilen->setFocus();
        QApplication::processEvents();
        // Makes sure that the jumbo has really been stored early. If it had not, the comparison
        // after "No" would hold without anything having been taken back.
        ASSERT_NE(Jumbos(), Vorher);
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Bearbeitung abbrechen."));
        EXPECT_TRUE(E.CloseForm());
        EXPECT_EQ(Jumbos(), Vorher);
        Form.reset();
        TestResponder().Reset();
    }
}

// The jumbo list's menu takes a template from the factory catalogue: the copy,
// with its laboratory and practice lines, stands under the symbol shown and
// becomes the current jumbo, whichever lines the editor shows.
TEST_F(SymbolEditorTest, TheJumboListsMenuCopiesAFactoryTemplateUnderTheSymbolShown)
{
    // Gives the data module the function that creates the template search, so that the menu
    // command gets the real dialog.
    GzsDB->CreateJumboSuch = JumboSuchErzeugen;
    // Counts the lines of one jumbo in the given database. The pattern is anchored on both sides
    // because the only column read is the jumbo's number, and 10 must not match 101.
    const auto ZeilenDes = [](const QString& Db, const QString& Tabelle, int Jumbo) {
        return GzsTest::Rows(Db, Tabelle, QStringLiteral("Jumbo")).filter(QRegularExpression(QStringLiteral("^%1$").arg(Jumbo))).size();
    };
    for (bool Praxis : {false, true}) {
        SCOPED_TRACE(Praxis ? "practice lines shown" : "laboratory lines shown");
        TfrmSymbole& E = Gezeigt();
        ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
        if (Praxis) {
            // The button can be hidden by the site's settings; showing it here makes the click
            // possible whatever they say.
            E.btnPraxis->show();
            QTest::mouseClick(E.btnPraxis, Qt::LeftButton);
            ASSERT_TRUE(E.S->PraxisModus);
        }
        QApplication::processEvents();
        // Counted anew in each round, so a copy left by the first round does not upset the second.
        const int Vorher = E.S->tblJumbo.RecordCount();

        // A context menu event needs the local and the global position of the same point. It is
        // sent to the viewport, where a right click of the user would arrive.
        QContextMenuEvent Rechts(QContextMenuEvent::Mouse, QPoint(20, 10),
                                 E.wwDBGrid4->viewport()->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(E.wwDBGrid4->viewport(), &Rechts);
        QApplication::processEvents();
        auto* Menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(Menue, nullptr);
        ASSERT_EQ(Menue->actions().size(), 1);
        EXPECT_EQ(Menue->actions().first()->text(), QStringLiteral("Jumbo als Vorlage einlesen"));

        bool Gewaehlt = false;
        // The menu command does not return while the dialog is open. The timer is therefore set
        // beforehand and fires inside the dialog's own event loop, where the clicks can reach it.
        QTimer::singleShot(0, [&Gewaehlt] {
            auto* D = dynamic_cast<TdlgJumboSuch*>(QApplication::activeModalWidget());
            ASSERT_NE(D, nullptr);
            // The third template, "Situationsmodelle (Kasse)" with two
            // laboratory and three practice lines.
            const QPoint Punkt(30, D->DBGrid1->rowViewportPosition(2) + 3);
            // The rows count from 0, so position 2 is the third template. The first click selects
            // it and the double click takes it and closes the dialog.
            QTest::mouseClick(D->DBGrid1->viewport(), Qt::LeftButton, {}, Punkt);
            QTest::mouseDClick(D->DBGrid1->viewport(), Qt::LeftButton, {}, Punkt);
            Gewaehlt = true;
        });
        // Down marks the first entry of the menu and Return carries it out; the call comes back
        // after the search has been closed.
        QTest::keyClick(Menue, Qt::Key_Down);
        QTest::keyClick(Menue, Qt::Key_Return);
        QApplication::processEvents();
        // Still false if the lambda found no search dialog, since its assertion ends only the
        // lambda. The test must then stop here.
        ASSERT_TRUE(Gewaehlt);
        EXPECT_EQ(MsgTexts(), QStringList());

        EXPECT_EQ(E.S->tblJumbo.RecordCount(), Vorher + 1);
        EXPECT_EQ(E.S->tblJumbo.FieldByName(QStringLiteral("Bezeichnung")).AsString(),
                  QStringLiteral("Situationsmodelle (Kasse)"));
        // The copy has to belong to the crown, and the crown must still be the current symbol, so
        // the copying may not have moved the editor to another row.
        EXPECT_EQ(E.S->tblJumbo.FieldByName(QStringLiteral("JumSym")).AsInteger(), Krone);
        EXPECT_EQ(E.S->tblJumSym.FieldByName(Counter).AsInteger(), Krone);
        const int Neu = E.S->tblJumbo.FieldByName(Counter).AsInteger();
        // The two kinds of lines lie in different databases. Both are counted in both rounds, as
        // the copy must not depend on which of them the editor shows at the time.
        EXPECT_EQ(ZeilenDes(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMZEIL.DB"), Neu), 2);
        EXPECT_EQ(ZeilenDes(QStringLiteral("Daruze"), QStringLiteral("ZAGZSJUMZEIL.DB"), Neu), 3);
        if (E.S->tblJumSym.State() != dsBrowse)
            E.S->tblJumSym.Cancel();
        E.hide();
        Form.reset();
        TestResponder().Reset();
    }
}

// The buttons "FZ" and "SZ" set the tooth boxes of the current jumbo, so the crown must have one.
// The form is not shown, as click() works on a button without that.
TEST_F(SymbolEditorTest, FrontAndSideTeethThroughTheToothBoxes)
{
    TfrmSymbole& E = Editor();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    ASSERT_FALSE(E.S->tblJumbo.IsEmpty());
    E.btnFZ->click();
    // The border lies differently in the two jaws: 15 and 25 in the upper jaw still count as front
    // teeth, while in the lower jaw 34 does and 35 and 45 do not.
    for (auto [Zahn, An] : {std::pair{15, true}, {25, true}, {34, true}, {35, false}, {45, false}, {16, false}})
        EXPECT_EQ(E.ZahnBox(Zahn)->isChecked(), An) << Zahn;
    E.btnSZ->click();
    // The same border from the other side: what was off turns on and the reverse, so "SZ" has to
    // clear the front teeth and not just add the side teeth.
    for (auto [Zahn, An] : {std::pair{15, false}, {25, false}, {35, true}, {45, true}, {16, true}})
        EXPECT_EQ(E.ZahnBox(Zahn)->isChecked(), An) << Zahn;
    EXPECT_EQ(E.S->tblJumSym.State(), dsEdit);  // the symbol covers the jumbo's change

    // "Regelversorgung" binds the boxes to the standard-care teeth.
    E.btnKP->click();
    // The boxes are not doubled for the standard care. The same box for tooth 11 now shows and
    // writes the field "KpZahn11".
    EXPECT_EQ(E.ZahnBox(11)->DataField(), QStringLiteral("KpZahn11"));
    E.S->tblJumSym.Cancel();
}

// A star before the number marks a title instead of a service. "*T77" takes the title T77, and a
// star alone opens the title search.
TEST_F(SymbolEditorTest, NumbersTypedIntoTheNumberEditTakeTitlesAndOpenTheTitleSearch)
{
    TfrmSymbole& E = Gezeigt();
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QStringLiteral("Titel.DB"));
        T.Open();
        T.Append();
        T.FieldByName(QStringLiteral("Nummer")).SetAsString(QStringLiteral("T77"));
        T.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Modellguss"));
        T.Post();
        // The new title was written through another table object, while the editor had its own
        // open already, so that one is refreshed to make the title known to it.
        E.S->tblTitel.Refresh();
    }
    int Suchen = 0;
    // Takes the place of the search dialog: it counts how often the search is asked for and
    // answers with Cancel, so no window opens and the counter tells typed numbers from searches.
    E.S->TitelSuche = [&](TTable&) {
        ++Suchen;
        return mrCancel;
    };
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    TTable& Z = E.S->tblJumZeil;
    Z.Append();
    E.edNummer->setFocus();
    QTest::keyClicks(E.edNummer, QStringLiteral("*T77"));
    // Calls the handler for leaving the field directly, which evaluates the typed text while the
    // test stays independent of where the focus would go.
    E.edNummer->DoExit();
    EXPECT_EQ(Z.FieldByName("Nummer").AsString(), QStringLiteral("T77"));
    // Titles carry the list number 99. The star is only an input sign and is stored neither in the
    // field nor left in the edit.
    EXPECT_EQ(Z.FieldByName("Liste").AsInteger(), 99);
    EXPECT_EQ(E.edNummer->text(), QStringLiteral("T77"));
    Z.Post();
    // The name appears after the line has been posted; it is trimmed because only the text matters
    // here, not the blanks around it.
    EXPECT_EQ(Z.FieldByName("Bezeichnung").AsString().trimmed(), QStringLiteral("Modellguss"));
    EXPECT_EQ(Suchen, 0);

    Z.Append();
    E.edNummer->setFocus();
    QTest::keyClicks(E.edNummer, QStringLiteral("*"));
    E.edNummer->DoExit();
    // Since the search was cancelled, nothing is taken over: the field is emptied and the focus
    // goes to the grid of lines.
    EXPECT_EQ(Suchen, 1);
    EXPECT_TRUE(E.edNummer->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), E.grdZeilen);
    Z.Cancel();
    E.S->tblJumSym.Cancel();
    E.hide();
}

// The first choice of cbNotFlag0 means that a line is charged without conditions. Choosing it must
// switch the condition fields off and also empty them, or old conditions would live on unseen in
// the stored line.
TEST_F(SymbolEditorTest, AlwaysChargeDisablesAndEmptiesTheConditions)
{
    TfrmSymbole& E = Editor();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    TTable& Z = E.S->tblJumZeil;
    ASSERT_FALSE(Z.IsEmpty()) << "the crown's statutory jumbo has lines";
    // The signal is sent directly, because changing the index of a combo box from the program does
    // not emit activated(), and the editor reacts to the user's choice.
    E.cbNotFlag0->activated(2);
    EXPECT_EQ(Z.FieldByName("NotFlag").AsInteger(), 2);
    EXPECT_TRUE(E.luNotGruppe[0]->isEnabled());
    EXPECT_TRUE(E.cbAndFlag->isEnabled());
    // Puts values into two of the condition fields, so that there is something to be emptied by
    // the next choice.
    Z.FieldByName("NotGruppe").SetAsInteger(1);
    Z.FieldByName("AndFlag").SetAsInteger(3);
    E.cbNotFlag0->activated(0);
    EXPECT_FALSE(E.luNotGruppe[0]->isEnabled());
    EXPECT_FALSE(E.cbAndFlag->isEnabled());
    EXPECT_FALSE(E.lblOder[0]->isEnabled());
    for (const QString& Feld : BedingungsFelder())
        EXPECT_TRUE(Z.FieldByName(Feld).IsNull()) << Feld.toStdString();
    E.S->tblJumSym.Cancel();
}

// Fixes the pairs of text and stored code. The codes stand in existing catalogue rows, so
// reordering a list must not change them.
TEST_F(SymbolEditorTest, TheValueListsAreTheCataloguesCodes)
{
    TfrmSymbole& E = Editor();
    // Writes the pairs as "Text=Code", so that a wrong code shows up in the failure message beside
    // its text.
    const auto Texte = [](TDBWertCombo* C) {
        QStringList L;
        for (const auto& [Text, Wert] : C->Werte())
            L << Text + QLatin1Char('=') + Wert.toString();
        return L;
    };
    // The codes have a gap: "Spanne" is 5 and no entry uses 4. A list numbered simply by position
    // would store the wrong value for it.
    EXPECT_EQ(Texte(E.cbBerech), QStringList({"Zahn=0", "Kiefer=1", "Quadrant=2", "Arbeit=3", "Spanne=5"}));
    // Not the same numbers as above: "Zahn" is 1 here and 0 there, because "(aus)" takes the 0.
    // The two lists cannot stand in for each other.
    EXPECT_EQ(Texte(E.cbMaxMengeAuf), QStringList({"(aus)=0", "Zahn=1", "Kiefer=2", "Quadrant=3", "Arbeit=4"}));
    EXPECT_EQ(E.cbMaxMengeAuf->toolTip(), QStringLiteral("Maximalmenge je  Zahn, Quadrant, Kiefer oder Arbeit"));
    EXPECT_EQ(E.cbFunAest->Werte().size(), 11u);
    EXPECT_EQ(E.cbFunAest->Werte().back().first, QStringLiteral("Nicht Abd. gesund"));
    EXPECT_EQ(Texte(E.cbPrivat).last(), QStringLiteral("Privat 5=6"));
    EXPECT_EQ(Texte(E.cbPG).first(), QStringLiteral("Pr.1=0"));
    // The code is one less than the number in the text, from "Pr.1" with 0 to "Pr.10" with 9.
    EXPECT_EQ(Texte(E.cbPG).last(), QStringLiteral("Pr.10=9"));
    EXPECT_EQ(E.cbNotFlag0->Werte().size(), 13u);
    EXPECT_EQ(E.cbFlag[0]->Werte().size(), 8u);
    EXPECT_EQ(E.lblOder[2]->text(), QStringLiteral("oder :"));
    EXPECT_EQ(E.lblAndNot->text(), QStringLiteral("und nicht :"));
    EXPECT_EQ(E.lblAnd->text(), QStringLiteral("und :"));
    // A selected column is one string with parts separated by tabs: the field name is part 0 and
    // the title part 2, which is what is picked out here.
    const QStringList Spalten = E.grdZeilen->Selected();
    QStringList Titel;
    for (const QString& S : Spalten)
        Titel << S.section(QLatin1Char('\t'), 2, 2);
    EXPECT_EQ(Titel, QStringList({"Nummer", "Bezeichnung", "Maximal", "Max. je", "Anzahl", "Berech.", "Auswahl",
                                  "Privat", "Ausbl.", "Preis"}));
    // With the practice's lines the last column is "Faktor" where the laboratory's had "Preis", so
    // switching the mode also has to exchange the grid's columns.
    E.btnPraxisClick();
    EXPECT_TRUE(E.grdZeilen->Selected().last().contains(QLatin1String("\tFaktor")));
}

// ---------------------------------------------------------------------------
// Callers through the plan screen's factory

TEST_F(SymbolEditorTest, TheRightsDecideWhetherAndHowTheEditorOpens)
{
    // "Kunden" without "ZLJumbos" does not open the editor, "ZLJumbos" alone opens it restricted,
    // and both together open it in full.
    struct Fall {
        QStringList Rechte;
        bool Offen, Eingeschraenkt;
    };
    for (const Fall& F : {Fall{{"Kunden"}, false, false}, Fall{{"ZLJumbos"}, true, true},
                          Fall{{"ZLJumbos", "Kunden"}, true, false}}) {
        SCOPED_TRACE(F.Rechte.join(',').toStdString());
        Benutzer(QStringLiteral("ANNA"), F.Rechte);
        bool Gezeigt = false, Eingeschraenkt = false;
        // The lambda refers to locals of this round. It is replaced at the start of the next one
        // and cleared in TearDown(), before anything else could call it.
        TSymbolEditorFenster::Skript = [&](TfrmSymbole& E) {
            Gezeigt = true;
            Eingeschraenkt = E.Eingeschraenkt;
            EXPECT_EQ(Sichtbar(E.Navi->VisibleButtons()), E.Eingeschraenkt ? FuenfKnoepfe : SiebenKnoepfe);
            return mrCancel;
        };
        // The list of opened dialogs grows over the rounds, so it is emptied first. After a
        // refusal it must still be empty: the right is checked before a dialog is asked for.
        Session->Dialoge.Aufrufe.clear();
        Session->cmToolsBearbeitenClick();
        EXPECT_EQ(Gezeigt, F.Offen);
        EXPECT_EQ(Eingeschraenkt, F.Eingeschraenkt);
        if (!F.Offen) {
            EXPECT_TRUE(Session->Dialoge.Aufrufe.isEmpty());
            EXPECT_EQ(MsgTexts(),
                      QStringList({"Sie besitzen nicht die nötigen Rechte,\rum diesen Programmteil anzuwählen!"}));
        }
        TestResponder().Reset();
    }
}

// Goes through four ways into the editor: the two commands of the plan screen, the planning list
// and the costing. For each it compares the page, and the rows or settings that the caller asked
// for.
TEST_F(SymbolEditorTest, EachCallerOpensTheEditorOnItsPageAndRows)
{
    // Sets the plan screen to the crown and its statutory jumbo. The group is then read from the
    // module's table instead of being written here as a number.
    WaehleSymbol(0, Krone, KroneKasse);
    const int Gruppe = GzsDB->tblGruppe.FieldByName(Counter).AsInteger();
    struct Gesehen {
        int Seite = -1, Gruppe = -1, Symbol = -1;
        bool Sperre = false, ListeSichtbar = true;
        QString Titel;
    } G;
    TSymbolEditorFenster::Skript = [&](TfrmSymbole& E) {
        G.Seite = E.AktuelleDesignSeite();
        G.Gruppe = E.S->tblGruppe.FieldByName(Counter).AsInteger();
        G.Symbol = E.S->tblJumSym.FieldByName(Counter).AsInteger();
        G.Sperre = E.SeitenSperre;
        G.ListeSichtbar = !E.btnListe->isHidden();
        G.Titel = E.windowTitle();
        return mrCancel;
    };
    const QString AlterZusatz = ActiveLabSuffix;
    ActiveLabSuffix = QStringLiteral(" (Dentallabor Nord)");
    Session->cmToolsBearbeitenClick();
    ActiveLabSuffix = AlterZusatz;
    EXPECT_EQ(G.Seite, ksJumbos);
    EXPECT_EQ(G.Gruppe, Gruppe);
    EXPECT_EQ(G.Symbol, Krone);
    EXPECT_EQ(G.Titel, QStringLiteral("ZL-Jumbo bearbeiten (Dentallabor Nord)"));

    // Reset before each caller, so that a script that did not run leaves -1 and is not covered by
    // the values of the call before.
    G = {};
    Session->cmGruppeBearbeitenClick();
    EXPECT_EQ(G.Seite, ksGruppen);
    EXPECT_EQ(G.Gruppe, Gruppe);

    // The tooth-cross planning list: page "Jumbos" on the listed symbol.
    TSymbolEditorVorgaben V;
    V.Seite = ksJumbos;
    V.Gruppe = Gruppe;
    V.Symbol = Krone;
    G = {};
    // The callback prepares the dialog before it is shown. The cast to a reference throws if the
    // name were registered for another class, so a wrong registration ends the test.
    Session->Dialoge.Zeigen(QStringLiteral("TfrmSymbole"), [&](TPlanDialog& D) {
        dynamic_cast<TSymbolEditorDialog&>(D).Vorbereiten(V);
    });
    EXPECT_EQ(G.Seite, ksJumbos);
    EXPECT_EQ(G.Symbol, Krone);

    // The costing: "Import/Export" locked on its translation row, without list buttons.
    TTable Translate;
    Translate.SetDatabaseName(QStringLiteral("Daruze"));
    Translate.SetTableName(QStringLiteral("GZSTRANSLATE.DB"));
    Translate.Open();
    // The costing asks for record 2 below, which needs at least two translation rows to be
    // different from simply standing on the first.
    ASSERT_GE(Translate.RecordCount(), 2);
    TSymbolEditorVorgaben K;
    K.Seite = ksImportExport;
    K.SeitenSperre = true;
    K.ListenVerbergen = true;
    K.TranslateSatz = 2;
    int Satz = 0;
    TSymbolEditorFenster::Skript = [&](TfrmSymbole& E) {
        G.Seite = E.AktuelleDesignSeite();
        G.Sperre = E.SeitenSperre;
        // True as soon as one of the two list buttons is to be seen, so the check for false
        // demands that both are hidden.
        G.ListeSichtbar = !E.btnListe->isHidden() || !E.btnPosListe->isHidden();
        Satz = E.S->tblTranslate.RecNo();
        // The user assigns the demonstration crown's jumbo to the code.
        E.S->tblTranslate.Edit();
        E.S->tblTranslate.FieldByName(QStringLiteral("JumboCounterRef")).SetAsInteger(KroneKasse);
        E.S->tblTranslate.Post();
        return mrCancel;
    };
    // Created directly instead of through Zeigen(), because the dialog must outlive its closing:
    // the costing reads the assigned jumbo from it afterwards.
    auto Dialog = Session->Dialoge.Erzeugen(QStringLiteral("TfrmSymbole"));
    auto& Fenster = dynamic_cast<TSymbolEditorDialog&>(*Dialog);
    Fenster.Vorbereiten(K);
    EXPECT_EQ(Fenster.ShowModal(), mrCancel);
    EXPECT_EQ(G.Seite, ksImportExport);
    EXPECT_TRUE(G.Sperre);
    EXPECT_FALSE(G.ListeSichtbar);
    EXPECT_EQ(Satz, 2);
    // The number posted by the script in the editor's translation row must still be readable
    // although the editor has closed.
    EXPECT_EQ(Fenster.JumboCounterRef(), KroneKasse);
}

// Opened from the findings list, the editor shows the finding's translation
// with the focus in the translation grid; opened on that page otherwise, the
// focus stays where the window puts it.
TEST_F(SymbolEditorTest, TheFindingsCallerOpensWithTheFocusInTheTranslationGrid)
{
    for (bool Fokus : {true, false}) {
        SCOPED_TRACE(Fokus);
        TSymbolEditorVorgaben V;
        V.Seite = ksImportExport;
        V.TranslateFokus = Fokus;
        // Prepared before it is shown, because the focus can be settled only when the window
        // appears. Gezeigt() then shows this form and makes it active.
        Editor().Vorbereiten(V);
        TfrmSymbole& E = Gezeigt();
        ASSERT_EQ(E.AktuelleDesignSeite(), ksImportExport);
        // Compares two truth values, so the round with false also fails if the editor took the
        // focus to the grid without being asked.
        EXPECT_EQ(QApplication::focusWidget() == E.Uebersetzung.Gruppe().wwDBGrid5, Fokus);
        E.hide();
        Form.reset();
    }
}

// The editor in practice mode turns tables of the shared data module towards the practice's files.
// Other screens use the same tables, so they must point to the laboratory again after closing.
TEST_F(SymbolEditorTest, AfterPracticeModeTheModuleDescribesTheLaboratoryCatalogueAgain)
{
    TSymbolEditorFenster::Skript = [](TfrmSymbole& E) {
        E.btnPraxis->click();
        EXPECT_EQ(GzsDB->tbJumPosIdx.TableName(), QStringLiteral("ZaGZSJumZeil.db"));
        // Closes from within the script as the user would with the cancel button, so that the
        // editor's own closing steps run before the modal call returns.
        E.btnCancelClick();
        return mrCancel;
    };
    Session->cmToolsBearbeitenClick();
    for (TTable* T : {&GzsDB->tbJumPosIdx, &GzsDB->tblArtikel}) {
        EXPECT_EQ(T->DatabaseName(), QStringLiteral("VozevaRaved"));
        EXPECT_TRUE(T->Active());
    }
    EXPECT_EQ(GzsDB->tbJumPosIdx.TableName(), QStringLiteral("GZSJumZeil.db"));
    EXPECT_EQ(GzsDB->tblArtikel.TableName(), QStringLiteral("Artikel.db"));
}

// A restriction that stops half-way would leave the symbol, the laboratory
// lines or the navigator's insert and delete to a user without the right.
// The module's service and line tables go back to the laboratory once as
// the editor closes, in practice mode or not; its end opens them no more.
TEST_F(SymbolEditorTest, ClosingTheEditorGivesTheModulesTablesBackOnce)
{
    for (bool Praxis : {false, true}) {
        SCOPED_TRACE(Praxis);
        int Geoeffnet = 0;
        // Counts how often the module's service table is opened, which is the trace a change of
        // its file or database leaves behind.
        GzsDB->tblArtikel.AfterOpen = [&](TDataSet&) { ++Geoeffnet; };
        TSymbolEditorFenster::Skript = [&](TfrmSymbole& E) {
            if (Praxis)
                E.btnPraxis->click();
            // Set back to 0 after the switch to practice mode, since that switch opens the table
            // as well. Only openings caused by closing the editor are to be counted.
            Geoeffnet = 0;
            E.btnCancelClick();
            return mrCancel;
        };
        Session->cmToolsBearbeitenClick();
        // Removed before the round ends, because the handler refers to the local counter while the
        // table lives on in the module.
        GzsDB->tblArtikel.AfterOpen = nullptr;
        EXPECT_EQ(Geoeffnet, 1);
        EXPECT_EQ(GzsDB->tblArtikel.TableName(), QStringLiteral("Artikel.db"));
        EXPECT_TRUE(GzsDB->tblArtikel.Active());
    }
}

// The restriction is made up of steps, and a failure is forced at three of them in turn. Whichever
// fails, the editor must stay shut, so that nobody gets a half-restricted one.
TEST_F(SymbolEditorTest, AFailedRestrictionIsShownAndTheEditorStaysClosed)
{
    for (const char* Schritt : {"Navigator", "Symbol", "Praxis"}) {
        SCOPED_TRACE(Schritt);
        TfrmSymbole& E = Editor();
        // Called with the name of the step about to be done. Throwing there imitates a database
        // error at exactly that point.
        E.EinschraenkenSchritt = [Schritt](const QString& Name) {
            if (Name == QLatin1String(Schritt))
                throw EDatabaseError(QStringLiteral("Tabelle gesperrt"));
        };
        // The window takes over the form, so the fixture's Form is empty from here on. The form is
        // now reached through Fenster.Form and is destroyed with Fenster at the end of the round.
        TSymbolEditorFenster Fenster(std::move(Form));
        bool Gezeigt = false;
        TSymbolEditorFenster::Skript = [&](TfrmSymbole&) {
            Gezeigt = true;
            return mrOk;
        };
        TSymbolEditorVorgaben V;
        V.Eingeschraenkt = true;
        Fenster.Vorbereiten(V);
        // The exception does not leave Vorbereiten(); its text is shown as a message and the form
        // remembers the refusal.
        EXPECT_EQ(MsgTexts(), QStringList({"Tabelle gesperrt"}));
        EXPECT_TRUE(Fenster.Form->Verweigert());
        EXPECT_EQ(Fenster.ShowModal(), mrCancel);
        // The form itself is asked too and not only the window around it, so a caller that shows
        // the form directly is refused in the same way. In neither case may the script run.
        EXPECT_EQ(Fenster.Form->ShowModal(), mrCancel);
        EXPECT_FALSE(Gezeigt);
        TestResponder().Reset();
    }
}

// ---------------------------------------------------------------------------
// Rows typed on the page "Jumbos" and closing

namespace {

// Opens the cell of Feld in the grid's current row and types Text over what
// it shows; the cell stays open.
void ZelleOffenTippen(TDBGrid* G, const QString& Feld, const QString& Text)
{
    // Finds the column by the first part of its tab-separated description, the field name; its
    // place in that list is the column's place in the grid.
    int Spalte = -1;
    for (int i = 0; i < G->Selected().size(); ++i)
        if (G->Selected().at(i).section(QLatin1Char('\t'), 0, 0) == Feld)
            Spalte = i;
    ASSERT_GE(Spalte, 0) << Feld.toStdString();
    G->setFocus();
    // The current row can be negative when the grid has none, and max() turns that into row 0, so
    // that the index stays valid.
    G->setCurrentIndex(G->model()->index(std::max(0, G->Model().CurrentRow()), Spalte));
    QTest::keyClick(G, Qt::Key_F2);
    QWidget* Zelle = QApplication::focusWidget();
    ASSERT_NE(Zelle, G);
    // Marks the old text first, so that the typed text replaces it and is not added to it.
    QTest::keyClick(Zelle, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Zelle, Text);
}

// The same, and Enter ends the cell's edit.
void ZelleTippen(TDBGrid* G, const QString& Feld, const QString& Text)
{
    ZelleOffenTippen(G, Feld, Text);
    // A fatal failure in the helper ends only the helper. Without this check Return would go to
    // whatever control has the focus and could set off something else.
    if (!::testing::Test::HasFatalFailure())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The laboratory lines of a jumbo as "101|0012", read from the stored file. The bar in the pattern
// ends the number, so 10 does not also bring the lines of 101.
QStringList LaborZeilen(int Jumbo)
{
    return GzsTest::Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Jumbo;Nummer"))
        .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(Jumbo)));
}

// The stored jumbos of a symbol as "10|Name". Two jumbos with the same name give two entries, so
// the list also shows a row too many.
QStringList JumboNamen(int Symbol)
{
    return GzsTest::Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMBO.DB"), QStringLiteral("JumSym;Bezeichnung"))
        .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(Symbol)));
}

}  // namespace

// A line or a jumbo added in its grid puts the symbol into edit state, so
// Esc asks before the editor closes and the answer keeps or drops the row;
// F4 saves it without a question.
TEST_F(SymbolEditorTest, ANewLineOrJumboIsAskedForOnEscAndSavedByF4)
{
    // Read once for all rounds. That works because each round that stores a row deletes it again
    // at its end.
    const QStringList ZeilenVorher = LaborZeilen(KroneKasse);
    const QStringList JumbosVorher = JumboNamen(Krone);
    struct Fall {
        const char* Name;
        bool Jumbo;
        const char* Antwort;  // nullptr: F4 instead of Esc
        bool Gespeichert;
    };
    // Three ways to end, once for a line and once for a jumbo. Where Antwort is nullptr the row is
    // saved with F4, and no question may come.
    for (const Fall& F : {Fall{"line, Esc, Yes", false, "Yes", true}, Fall{"line, Esc, No", false, "No", false},
                          Fall{"line, F4", false, nullptr, true}, Fall{"jumbo, Esc, Yes", true, "Yes", true},
                          Fall{"jumbo, Esc, No", true, "No", false}, Fall{"jumbo, F4", true, nullptr, true}}) {
        SCOPED_TRACE(F.Name);
        TfrmSymbole& E = Gezeigt();
        ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
        ASSERT_TRUE(E.S->tblJumbo.Locate(Counter, KroneKasse, 0));
        QApplication::processEvents();
        TDBGrid* G = F.Jumbo ? E.wwDBGrid4 : E.grdZeilen;
        G->setFocus();
        QTest::keyClick(G, Qt::Key_Insert);
        ASSERT_EQ((F.Jumbo ? E.S->tblJumbo : E.S->tblJumZeil).State(), dsInsert);
        if (F.Jumbo)
            ZelleTippen(G, QStringLiteral("Bezeichnung"), QStringLiteral("Neuer Jumbo"));
        else
            ZelleTippen(G, QStringLiteral("Nummer"), QStringLiteral("0012"));
        // The row in the grid is a detail of the symbol. The symbol's edit state is what the close
        // question and F4 go by, so it has to follow the new row.
        EXPECT_EQ(E.S->tblJumSym.State(), dsEdit);
        if (F.Antwort) {
            ExpectQuestion(QLatin1String(F.Antwort), QStringLiteral("Bearbeitung abbrechen."));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(E.isVisible());
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            ExpectNothingAsked();
            EXPECT_EQ(E.S->tblJumSym.State(), dsBrowse);
        }
        // What must be stored is the old list with one entry more or, after "No", the old list
        // alone. The respective other list must not change at all.
        QStringList Zeilen = ZeilenVorher, Jumbos = JumbosVorher;
        if (F.Gespeichert && F.Jumbo)
            Jumbos << QStringLiteral("%1|Neuer Jumbo").arg(Krone);
        if (F.Gespeichert && !F.Jumbo)
            Zeilen << QStringLiteral("%1|0012").arg(KroneKasse);
        EXPECT_EQ(JumboNamen(Krone), Jumbos);
        EXPECT_EQ(LaborZeilen(KroneKasse), Zeilen);
        E.hide();
        Form.reset();
        TestResponder().Reset();
        // The next row starts from the catalogue as it was.
        if (F.Gespeichert) {
            // Sorted by Counter the last row is the newest, which is the one this round has added,
            // provided that new rows get the highest number.
            TTable T;
            T.SetDatabaseName(QStringLiteral("VozevaRaved"));
            T.SetTableName(F.Jumbo ? QStringLiteral("GZSJUMBO.DB") : QStringLiteral("GZSJUMZEIL.DB"));
            T.SetIndexFieldNames(Counter);
            T.Open();
            T.Last();
            T.Delete();
        }
    }
}

// Esc and "Abbrechen" close the editor with the result Cancel through the
// close question: "Abbrechen" there keeps it open with the change.
TEST_F(SymbolEditorTest, EscAndTheCancelButtonCloseThroughTheCloseQuestion)
{
    // The local flag takes the name of the fixture's method Taste() here, which is why the keys
    // are sent through QTest directly.
    for (bool Taste : {true, false}) {
        SCOPED_TRACE(Taste ? "Esc" : "Abbrechen");
        TfrmSymbole& E = Gezeigt();
        ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
        E._DBEdit1->setFocus();
        // One typed letter is enough to put the symbol into edit state, so that the question comes
        // up.
        QTest::keyClicks(E._DBEdit1, QStringLiteral("x"));
        const auto Schliessen = [&] {
            if (Taste)
                QTest::keyClick(E._DBEdit1, Qt::Key_Escape);
            else
                QTest::mouseClick(E.btnCancel, Qt::LeftButton);
        };
        // The same way out is taken twice: "Abort" must leave the editor open with the change, and
        // the second try with "No" must then really close it.
        ExpectQuestion(QStringLiteral("Abort"), QStringLiteral("Bearbeitung abbrechen."));
        Schliessen();
        EXPECT_TRUE(E.isVisible());
        EXPECT_EQ(E.S->tblJumSym.State(), dsEdit);
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Bearbeitung abbrechen."));
        Schliessen();
        EXPECT_FALSE(E.isVisible());
        EXPECT_EQ(E.ModalResult(), mrCancel);
        EXPECT_EQ(MsgTexts().size(), 2);
        Form.reset();
        TestResponder().Reset();
    }
}

// Switching between laboratory and practice lines keeps a line just typed.
TEST_F(SymbolEditorTest, SwitchingToPracticeLinesSavesTheNewLaboratoryLine)
{
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    ASSERT_TRUE(E.S->tblJumbo.Locate(Counter, KroneKasse, 0));
    QApplication::processEvents();
    const QStringList Vorher = LaborZeilen(KroneKasse);
    E.grdZeilen->setFocus();
    QTest::keyClick(E.grdZeilen, Qt::Key_Insert);
    ZelleTippen(E.grdZeilen, QStringLiteral("Nummer"), QStringLiteral("0012"));
    // Shown by hand because the site's settings may hide the button, and a hidden button cannot be
    // clicked.
    E.btnPraxis->show();
    QTest::mouseClick(E.btnPraxis, Qt::LeftButton);
    ASSERT_TRUE(E.S->PraxisModus);
    ExpectNothingAsked();
    // The symbol is still being edited at this point, so the line was stored by the switch itself
    // and not by a save of the symbol.
    EXPECT_EQ(LaborZeilen(KroneKasse), Vorher + QStringList{QStringLiteral("%1|0012").arg(KroneKasse)});
    E.S->tblJumSym.Cancel();
    E.hide();
}

// The article search of a new line opened on list 0, which the demonstration
// data leaves empty, and made list 0 the run's list for the service editor
// too. Now it opens on the statutory list; Enter on a text that finds
// nothing closes it without touching the line, Enter on a row takes it.
TEST_F(SymbolEditorTest, TheArticleSearchOfANewLineOpensOnAListWithArticles)
{
    // The list last used is a static value that outlives the dialog and the test. With -1 no
    // earlier search can have a say in which list opens.
    TdlgArtikelSuchen::AktuelleListe = -1;
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    ASSERT_TRUE(E.S->tblJumbo.Locate(Counter, KroneKasse, 0));
    QApplication::processEvents();
    E.grdZeilen->setFocus();
    QTest::keyClick(E.grdZeilen, Qt::Key_Insert);
    ASSERT_EQ(E.S->tblJumZeil.State(), dsInsert);
    int Liste = -1, Ergebnis = -1;
    bool Leer = true;
    // Lays the steps ready for the dialog before it is opened, since trigger() below returns only
    // when the dialog has closed.
    ImModalenFenster<TdlgArtikelSuchen>([&](TdlgArtikelSuchen& Dlg) {
        Liste = Dlg.cbListe->currentIndex();
        Leer = Dlg.tblSuchen->IsEmpty();
        QTest::keyClicks(Dlg.SearchED, QStringLiteral("zzz"));
        QTest::keyClick(Dlg.SearchED, Qt::Key_Return);
        Ergebnis = Dlg.result();
    });
    E.popNummer->actions().at(0)->trigger();
    EXPECT_EQ(Liste, 1);
    EXPECT_FALSE(Leer);
    // The dialog has closed, but not with OK, so the line must not take over anything. The start
    // value -1 would stand if the steps had not run; the check on Liste before it covers that
    // case.
    EXPECT_NE(Ergebnis, TSuchDialog::mrOk);
    EXPECT_TRUE(E.S->tblJumZeil.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty());
    QString Gewaehlt;
    // The second opening takes the row on which the dialog comes up. Its number is noted before
    // Return, because the dialog's table is not available afterwards.
    ImModalenFenster<TdlgArtikelSuchen>([&](TdlgArtikelSuchen& Dlg) {
        Gewaehlt = Dlg.tblSuchen->FieldByName(QStringLiteral("Nummer")).AsString();
        QTest::keyClick(Dlg.SearchED, Qt::Key_Return);
    });
    E.popNummer->actions().at(0)->trigger();
    EXPECT_FALSE(Gewaehlt.isEmpty());
    EXPECT_EQ(E.S->tblJumZeil.FieldByName(QStringLiteral("Nummer")).AsString(), Gewaehlt);
    EXPECT_EQ(E.S->tblJumZeil.FieldByName(QStringLiteral("Liste")).AsInteger(), 1);
    // With a row taken, its list becomes the remembered one, 1 here, and the line gets the same
    // list number.
    EXPECT_EQ(TdlgArtikelSuchen::AktuelleListe, 1);
    E.S->tblJumZeil.Cancel();
    E.S->tblJumSym.Cancel();
    E.hide();
}

// A new line of the crown's statutory jumbo, opened under list 0 as the plan
// screen hands the editor over.
static void NeueZeileUnterListeNull(TfrmSymbole& E)
{
    // Sets up the starting position for the next test: list 0 as the last used, the crown's
    // statutory jumbo and a line in insert state. The assertions end only this function, so
    // callers ask HasFatalFailure() afterwards.
    E.S->LetzteLeistungsListe = 0;
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    ASSERT_TRUE(E.S->tblJumbo.Locate(Counter, KroneKasse, 0));
    QApplication::processEvents();
    E.grdZeilen->setFocus();
    QTest::keyClick(E.grdZeilen, Qt::Key_Insert);
}

// Opened from the plan screen, the editor's list for typed numbers is 0,
// which the laboratory's file leaves empty: a new line with 1022 read
// "Leistung nicht gefunden!", was stored so and cost nothing, although the
// factory lines show 1022 as "Vollkrone Metall". A typed number takes the
// list that holds it, in the grid's cell as in the number field, and the
// article search opens on a list that holds articles.
TEST_F(SymbolEditorTest, ANumberTypedUnderTheEmptyListZeroFindsItsServiceAndTheSearchItsList)
{
    // Zelle tells whether the number is typed into the grid's cell or into the number field beside
    // it; the two take different ways through the editor and must find the same list.
    struct Fall {
        const char* Name;
        bool Zelle;
        const char* Nummer;
        const char* Bezeichnung;
    };
    for (const Fall& F : {Fall{"grid cell", true, "1022", "Vollkrone Metall"},
                          Fall{"number field", false, "1025", "Stiftaufbau gegossen"}}) {
        SCOPED_TRACE(F.Name);
        TfrmSymbole& E = Gezeigt();
        NeueZeileUnterListeNull(E);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(E.S->tblJumZeil.State(), dsInsert);
        if (F.Zelle) {
            ZelleTippen(E.grdZeilen, QStringLiteral("Nummer"), QLatin1String(F.Nummer));
        } else {
            E.edNummer->setFocus();
            QTest::keyClicks(E.edNummer, QLatin1String(F.Nummer));
            // The number field evaluates its text when it is left, so Tab is needed before F4 is
            // pressed.
            QTest::keyClick(E.edNummer, Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        ExpectNothingAsked();
        EXPECT_EQ(E.S->tblJumSym.State(), dsBrowse);
        // Every line of the jumbo with that number, the new one among them:
        // list and name as the grid shows them.
        QStringList Gezeigt;
        TTable& Z = E.S->tblJumZeil;
        // Walks through the lines as the editor has them, limited to the jumbo shown. The name of
        // the service is not in the file reader's columns, so it is taken from here.
        for (Z.First(); !Z.Eof(); Z.Next())
            if (Z.FieldByName(QStringLiteral("Nummer")).AsString() == QLatin1String(F.Nummer))
                Gezeigt << Z.FieldByName(QStringLiteral("Liste")).AsString() + QLatin1Char('|') +
                               Z.FieldByName(QStringLiteral("Bezeichnung")).AsString().trimmed();
        const QString Erwartet = QStringLiteral("1|") + QLatin1String(F.Bezeichnung);
        // The number of lines found must equal that in the file, so no line with this number can
        // drop out of the comparison below. For 1022 each entry has to read "1|Vollkrone Metall".
        EXPECT_EQ(Gezeigt.size(), LaborZeilen(KroneKasse).filter(QLatin1String(F.Nummer)).size());
        EXPECT_FALSE(Gezeigt.isEmpty());
        for (const QString& Zeile : Gezeigt)
            EXPECT_EQ(Zeile, Erwartet);
        E.hide();
        Form.reset();
        TestResponder().Reset();
    }
    TfrmSymbole& E = Gezeigt();
    // The same starting position once more, now for the search instead of a typed number: it must
    // not open on the empty list 0 but on list 1.
    NeueZeileUnterListeNull(E);
    ASSERT_FALSE(HasFatalFailure());
    int Liste = -1;
    bool Leer = true;
    ImModalenFenster<TdlgArtikelSuchen>([&](TdlgArtikelSuchen& Dlg) {
        Liste = Dlg.cbListe->currentIndex();
        Leer = Dlg.tblSuchen->IsEmpty();
        QTest::keyClick(Dlg.SearchED, Qt::Key_Escape);
    });
    E.popNummer->actions().at(0)->trigger();
    EXPECT_EQ(Liste, 1);
    EXPECT_FALSE(Leer);
    E.S->tblJumZeil.Cancel();
    E.S->tblJumSym.Cancel();
    E.hide();
}

// An exclusion row committed in its cell and Esc: the close question asks
// about it instead of the editor dropping it.
TEST_F(SymbolEditorTest, EscWithANewExclusionRowAsksAndKeepsIt)
{
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
    QApplication::processEvents();
    TDBGrid* G = E.Texte.Gruppe().wwDBGrid9;
    ASSERT_NE(G, nullptr);
    const auto Ausschluesse = [] {
        return GzsTest::Rows(QStringLiteral("Daruze"), QStringLiteral("GZSARTNOT.DB"), QStringLiteral("Liste;Nummer"),
                             QStringLiteral("Liste;Nummer"));
    };
    const QStringList Vorher = Ausschluesse();
    // Sets the list under which a typed number is taken, so the expected stored row is "1|0052".
    E.S->LetzteLeistungsListe = 1;
    G->setFocus();
    QTest::keyClick(G, Qt::Key_Insert);
    ASSERT_EQ(E.S->tblArtNot.State(), dsInsert);
    ZelleTippen(G, QStringLiteral("Nummer"), QStringLiteral("0052"));
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Bearbeitung abbrechen."));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(E.isVisible());
    EXPECT_EQ(MsgTexts().size(), 1);
    // Both checks together show that exactly this row was added: the entry is there and the number
    // of rows has grown by one.
    EXPECT_TRUE(Ausschluesse().contains(QStringLiteral("1|0052"))) << Ausschluesse().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Ausschluesse().size(), Vorher.size() + 1);
}

// A translation row typed on "Import/Export" is stored when the user leaves
// the page, whose table then closes, and when the editor closes.
TEST_F(SymbolEditorTest, ANewTranslationRowSurvivesLeavingThePageAndClosing)
{
    const auto Uebersetzungen = [] {
        return GzsTest::Rows(QStringLiteral("Daruze"), QStringLiteral("GZSTRANSLATE.DB"), QStringLiteral("Export;Planung"));
    };
    // Three ways to leave the row. None of them may ask, as translation rows are stored by
    // themselves and are not part of the symbol's close question.
    for (const char* Weg : {"Seite Jumbos", "Esc", "Abbrechen"}) {
        SCOPED_TRACE(Weg);
        const int Vorher = static_cast<int>(Uebersetzungen().size());
        TfrmSymbole& E = Gezeigt();
        ASSERT_TRUE(E.SeiteZeigen(ksImportExport));
        QApplication::processEvents();
        TDBGrid* G = E.Uebersetzung->wwDBGrid5;
        G->setFocus();
        QTest::keyClick(G, Qt::Key_Insert);
        ASSERT_EQ(E.S->tblTranslate.State(), dsInsert);
        // Built from the number of rows, which grows by one with each round, so each round has a
        // code of its own: with 4 rows at the start it is Q4, then Q5 and Q6.
        const QString Kuerzel = QStringLiteral("Q%1").arg(Vorher);
        ZelleTippen(G, QStringLiteral("Export"), Kuerzel);
        ExpectNothingAsked();
        const QString W = QLatin1String(Weg);
        if (W == QLatin1String("Esc")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(E.isVisible());
        } else if (W == QLatin1String("Abbrechen")) {
            QTest::mouseClick(E.btnCancel, Qt::LeftButton);
            EXPECT_FALSE(E.isVisible());
        } else {
            QTabBar* Reiter = E.tnbZL->tabBar();
            QTest::mouseClick(Reiter, Qt::LeftButton, {}, Reiter->tabRect(0).center());
            EXPECT_EQ(E.AktuelleDesignSeite(), ksJumbos);
            // The table is closed with its page, so a row left in insert state would be lost if it
            // were not posted first.
            EXPECT_FALSE(E.S->tblTranslate.Active());
        }
        const QStringList Nachher = Uebersetzungen();
        EXPECT_EQ(Nachher.size(), Vorher + 1);
        // The pattern ends with the bar between the columns, so Q4 does not also find Q40. Exactly
        // one hit means stored and not stored twice.
        EXPECT_TRUE(Nachher.filter(QRegularExpression(QLatin1Char('^') + Kuerzel + QStringLiteral("\\|"))).size() == 1)
            << Nachher.join(QLatin1Char(' ')).toStdString();
        E.hide();
        Form.reset();
        TestResponder().Reset();
    }
}

// A group's exclusion rule changed by its choice puts the group into edit:
// closing asks, "Nein" leaves the stored rule, "Ja" stores the change.
TEST_F(SymbolEditorTest, ChangingAGroupRuleAsksOnCloseAndFollowsTheAnswer)
{
    const auto Regeln = [] {
        return GzsTest::Rows(QStringLiteral("Daruze"), QStringLiteral("GZSGrNot.db"),
                             QStringLiteral("Gruppe;GruppeNot;Flag;NotFlag"), QStringLiteral("Gruppe;GruppeNot;Flag;NotFlag"));
    };
    // "No" comes first and must leave the rule as it was, so that the "Yes" round starts from the
    // same rules.
    for (const char* Antwort : {"No", "Yes"}) {
        SCOPED_TRACE(Antwort);
        TfrmSymbole& E = Gezeigt();
        ASSERT_TRUE(E.SeiteZeigen(ksGruppen));
        QApplication::processEvents();
        const int Gruppe = E.S->tblGruppe.FieldByName(Counter).AsInteger();
        // Without a rule there is nothing to change, so one is added. Posting it puts the group
        // into edit state, which is taken back so that the round starts at rest.
        if (E.S->tblGrNot.IsEmpty()) {
            E.S->tblGrNot.Append();
            E.S->tblGrNot.Post();
            ASSERT_EQ(E.S->tblGruppe.State(), dsEdit);
            E.S->tblGruppe.Cancel();
        }
        ASSERT_FALSE(E.S->tblGrNot.IsEmpty());
        ASSERT_EQ(E.S->tblGruppe.State(), dsBrowse);
        const QStringList Vorher = Regeln();
        TDBWertCombo* Kriterium = E.Texte.Gruppe().cbKriterium;
        ASSERT_GT(Kriterium->count(), 1);
        Kriterium->setFocus();
        // Moves to a neighbouring choice whichever is set. With 3 choices and the last one
        // current, 2 + 1 < 3 is false and the key is Up; otherwise Down has room.
        QTest::keyClick(Kriterium, Kriterium->currentIndex() + 1 < Kriterium->count() ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(E.S->tblGrNot.State(), dsEdit);
        // The rule as it stands in the edit buffer, written like the stored rows. It must not be
        // among them yet, or finding it after "Yes" would prove nothing.
        const QString Neu = QStringLiteral("%1|%2|%3|%4")
                                .arg(Gruppe)
                                .arg(E.S->tblGrNot.FieldByName(QStringLiteral("GruppeNot")).AsString(),
                                     E.S->tblGrNot.FieldByName(QStringLiteral("Flag")).AsString(),
                                     E.S->tblGrNot.FieldByName(QStringLiteral("NotFlag")).AsString());
        ASSERT_FALSE(Vorher.contains(Neu));
        ExpectQuestion(QLatin1String(Antwort), QStringLiteral("Bearbeitung abbrechen."));
        QTest::keyClick(Kriterium, Qt::Key_Escape);
        EXPECT_FALSE(E.isVisible());
        EXPECT_EQ(MsgTexts().size(), 1);
        // After "No" the whole list is compared, so no other rule may have changed either. After
        // "Yes" the changed rule must be found among the stored ones.
        if (QLatin1String(Antwort) == QLatin1String("No"))
            EXPECT_EQ(Regeln(), Vorher);
        else
            EXPECT_TRUE(Regeln().contains(Neu)) << Regeln().join(QLatin1Char(' ')).toStdString();
        Form.reset();
        TestResponder().Reset();
    }
}

// ---------------------------------------------------------------------------
// Pictures for review

TEST_F(SymbolEditorTest, TheJumbosPageWithTheCrownFullAndRestricted)
{
    for (bool Eingeschraenkt : {false, true}) {
        TfrmSymbole& E = Editor();
        // Applied before the window is shown and drawn, so that it already holds for the first
        // layout of both pictures.
        RenderCheck::Pin(E);
        if (Eingeschraenkt)
            E.RestrictEditing();
        ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
        E.show();
        QApplication::processEvents();
        const QImage Bild = RenderCheck::Render(E);
        EXPECT_EQ(Bild.size(), QSize(792, 726));
        // The pictures are meant to be looked at. What is checked here is only their size and that
        // the file has been written, not what they show.
        const QString Pfad = RenderCheck::SaveForReview(
            Bild, Eingeschraenkt ? QStringLiteral("TfrmSymbole_Jumbos_eingeschraenkt") : QStringLiteral("TfrmSymbole_Jumbos"));
        EXPECT_TRUE(QFileInfo::exists(Pfad)) << Pfad.toStdString();
        E.hide();
        Form.reset();
    }
}

// ---------------------------------------------------------------------------
// Commands on a symbol whose jumbo or line is being typed

namespace {

// The symbol "Krone" shown with its last jumbo, which is not its first.
int AufLetztemJumbo(TfrmSymbole& E)
{
    // Plain EXPECT checks, because the fatal ones of GoogleTest can only be used in functions
    // without a return value.
    EXPECT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    E.S->tblJumbo.Last();
    QApplication::processEvents();
    // A last jumbo that were also the first would not do: after F4 a jump back to the first row
    // would then go unnoticed.
    EXPECT_GT(E.S->tblJumbo.RecNo(), 1);
    return E.S->tblJumbo.FieldByName(Counter).AsInteger();
}

// Holds the line's own Counter as well, as in "101|Counter|Nummer|Anzahl", so that one line can be
// followed even if two have the same number.
QStringList ZeilenMitAnzahl(int Jumbo)
{
    return GzsTest::Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMZEIL.DB"),
                         QStringLiteral("Jumbo;Counter;Nummer;Anzahl"))
        .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(Jumbo)));
}

// Clicks the real button instead of calling the navigator's method, so that the open cell and the
// focus are treated as with a user.
void NaviKlick(TfrmSymbole& E, TNavigateBtn Knopf)
{
    QTest::mouseClick(E.Navi->Buttons(Knopf), Qt::LeftButton);
    QApplication::processEvents();
}

}  // namespace

// A number typed into a new line's open cell, or a quantity typed over a
// line's, is stored by F4 and by the navigator's move to the next symbol, the
// cell still open or left with Tab; F4 keeps the jumbo and line shown.
TEST_F(SymbolEditorTest, TypedLineWorkIsStoredByF4AndByTheNextSymbol)
{
    struct Fall {
        const char* Name;
        bool NeueZeile;  // else the quantity of the jumbo's first line
        bool Tab;
        bool F4;         // else "Nächster Datensatz"
    };
    for (const Fall& F : {Fall{"new line, cell open, F4", true, false, true},
                          Fall{"new line, cell open, next symbol", true, false, false},
                          Fall{"quantity, cell open, F4", false, false, true},
                          Fall{"quantity, cell open, next symbol", false, false, false},
                          Fall{"quantity, Tab, next symbol", false, true, false}}) {
        SCOPED_TRACE(F.Name);
        TfrmSymbole& E = Gezeigt();
        const int Jumbo = AufLetztemJumbo(E);
        // Starts from the stored lines and is then changed to what must be stored at the end. The
        // comparison therefore covers the jumbo's other lines too.
        QStringList Erwartet = ZeilenMitAnzahl(Jumbo);
        E.grdZeilen->setFocus();
        if (F.NeueZeile) {
            QTest::keyClick(E.grdZeilen, Qt::Key_Insert);
            ASSERT_EQ(E.S->tblJumZeil.State(), dsInsert);
            const int Zeile = E.S->tblJumZeil.FieldByName(Counter).AsInteger();
            ZelleOffenTippen(E.grdZeilen, QStringLiteral("Nummer"), QStringLiteral("0012"));
            // The new line already has its Counter while it is being inserted. The last part is
            // the quantity 1, which it gets without anyone typing it.
            Erwartet << QStringLiteral("%1|%2|0012|1").arg(Jumbo).arg(Zeile);
        } else {
            ASSERT_FALSE(E.S->tblJumZeil.IsEmpty());
            const QString Zeile = E.S->tblJumZeil.FieldByName(Counter).AsString();
            // Two more than now, so that the typed quantity surely differs from the stored one.
            const QString Anzahl = QString::number(E.S->tblJumZeil.FieldByName(QStringLiteral("Anzahl")).AsInteger() + 2);
            ZelleOffenTippen(E.grdZeilen, QStringLiteral("Anzahl"), Anzahl);
            bool Gefunden = false;
            for (QString& Z : Erwartet) {
                QStringList Teile = Z.split(QLatin1Char('|'));
                // Part 1 is the line's Counter. Only the entry of the line being edited gets the
                // new quantity in its last part; a quantity of 1 becomes 3.
                if (Teile.value(1) != Zeile)
                    continue;
                Teile.last() = Anzahl;
                Z = Teile.join(QLatin1Char('|'));
                Gefunden = true;
            }
            ASSERT_TRUE(Gefunden);
        }
        if (F.Tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Noted before the command and after the typing, so that after F4 it can be checked that
        // the cursor still stands on the same line.
        const int Zeile = E.S->tblJumZeil.FieldByName(Counter).AsInteger();
        if (F.F4)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        else
            NaviKlick(E, nbNext);
        ExpectNothingAsked();
        EXPECT_EQ(E.S->tblJumSym.State(), dsBrowse);
        EXPECT_EQ(ZeilenMitAnzahl(Jumbo), Erwartet);
        // F4 saves and stays, while the navigator saves and moves on. In the second case it is
        // enough that the symbol is another one, since which one follows is not the point here.
        if (F.F4) {
            EXPECT_EQ(E.S->tblJumbo.FieldByName(Counter).AsInteger(), Jumbo);
            EXPECT_EQ(E.S->tblJumZeil.FieldByName(Counter).AsInteger(), Zeile);
        } else {
            EXPECT_NE(E.S->tblJumSym.FieldByName(Counter).AsInteger(), Krone);
        }
        E.hide();
        Form.reset();
        TestResponder().Reset();
    }
}

// A jumbo renamed or added and stored as the user entered its lines stays
// when the navigator moves on to the next symbol.
TEST_F(SymbolEditorTest, AJumboStoredForItsLinesStaysWhenTheNavigatorMovesOn)
{
    for (const bool Neu : {false, true}) {
        SCOPED_TRACE(Neu ? "new jumbo" : "renamed jumbo");
        TfrmSymbole& E = Gezeigt();
        ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
        QApplication::processEvents();
        const QStringList Vorher = JumboNamen(Krone);
        E.wwDBGrid4->setFocus();
        if (Neu)
            QTest::keyClick(E.wwDBGrid4, Qt::Key_Insert);
        const QString Name = Neu ? QStringLiteral("Zusatzkrone") : QStringLiteral("Vollkrone umbenannt");
        ZelleTippen(E.wwDBGrid4, QStringLiteral("Bezeichnung"), Name);
        // A new jumbo has its number already before it is posted. It is noted now, because after
        // the move to the next symbol the table shows other jumbos.
        const int Jumbo = E.S->tblJumbo.FieldByName(Counter).AsInteger();
        // Clicking into the lines stores the jumbo ahead of the symbol. The move that follows must
        // not take that back, as "Nein" on closing would.
        ZelleKlicken(E.grdZeilen, 0, QStringLiteral("Bezeichnung"));
        ASSERT_EQ(E.S->tblJumbo.State(), dsBrowse);
        NaviKlick(E, nbNext);
        ExpectNothingAsked();
        EXPECT_NE(E.S->tblJumSym.FieldByName(Counter).AsInteger(), Krone);
        const QStringList Nachher = GzsTest::Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMBO.DB"),
                                                  QStringLiteral("Counter;Bezeichnung"));
        EXPECT_TRUE(Nachher.contains(QStringLiteral("%1|%2").arg(Jumbo).arg(Name))) << Nachher.join(QLatin1Char(' ')).toStdString();
        // A renamed jumbo leaves the number of rows as it was and a new one adds exactly one, so
        // the renaming has not made a second row.
        EXPECT_EQ(JumboNamen(Krone).size(), Vorher.size() + (Neu ? 1 : 0));
        E.hide();
        Form.reset();
        TestResponder().Reset();
    }
}

// "Neuer Datensatz" numbers the symbol at once, but "Abbrechen" → "Nein"
// takes it back whole, typed into or not: no symbol and no pictures under
// its number are left for the group's bar or the next opening.
TEST_F(SymbolEditorTest, NeinTakesBackANewSymbolWithItsPictures)
{
    const auto Symbole = [] {
        return GzsTest::Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMSYM.DB"),
                             QStringLiteral("Counter;Bezeichnung"));
    };
    // The pictures belonging to one symbol, as "Symbol|Zahn". They lie in a table and database of
    // their own and would stay behind if only the symbol's row were deleted.
    const auto Bilder = [](int Symbol) {
        return GzsTest::Rows(QStringLiteral("Daruze"), QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("JumSym;Zahn"),
                             QStringLiteral("JumSym;Zahn"))
            .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(Symbol)));
    };
    for (const bool Getippt : {false, true}) {
        SCOPED_TRACE(Getippt ? "name typed" : "nothing typed");
        const QStringList Vorher = Symbole();
        TfrmSymbole& E = Gezeigt();
        NaviKlick(E, nbInsert);
        // The editor stores a new symbol at once and goes on editing it, so the state is dsEdit
        // and not dsInsert, and the stored list is already one longer.
        ASSERT_EQ(E.S->tblJumSym.State(), dsEdit);
        const int Neu = E.S->tblJumSym.FieldByName(Counter).AsInteger();
        ASSERT_EQ(Symbole().size(), Vorher.size() + 1);
        if (Getippt) {
            E._DBEdit1->setFocus();
            QTest::keyClicks(E._DBEdit1, QStringLiteral("Halb"));
        }
        // The question comes even if nothing was typed, because the new symbol counts as being
        // edited from the start.
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Bearbeitung abbrechen."));
        QTest::mouseClick(E.btnCancel, Qt::LeftButton);
        EXPECT_FALSE(E.isVisible());
        EXPECT_EQ(Symbole(), Vorher);
        EXPECT_EQ(Bilder(Neu), QStringList());
        Form.reset();
        TestResponder().Reset();
    }
}

// The navigator's move off a "Neuer Datensatz" symbol nobody typed into:
// the blank symbol goes with its pictures, nothing is asked, and the move
// lands on the blank symbol's neighbour in the direction moved, not a row
// further for the symbol going on the way.
TEST_F(SymbolEditorTest, AMoveOffAnUntouchedNewSymbolLandsOnItsNeighbour)
{
    const auto Bilder = [](int Symbol) {
        return GzsTest::Rows(QStringLiteral("Daruze"), QStringLiteral("GZSSYMBOLE.DB"), QStringLiteral("JumSym;Zahn"),
                             QStringLiteral("JumSym;Zahn"))
            .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(Symbol)));
    };
    // The group's symbols in the editor's order.
    const auto Reihe = [](const QVariant& Gruppe) {
        TTable T;
        T.SetDatabaseName(QStringLiteral("VozevaRaved"));
        T.SetTableName(QStringLiteral("GZSJUMSYM.DB"));
        T.SetIndexFieldNames(QStringLiteral("Gruppe;Position"));
        T.Open();
        // Limits the table to one group through the index on group and position, so the order is
        // the one in which the navigator moves.
        T.SetRange({Gruppe}, {Gruppe});
        QList<int> L;
        for (T.First(); !T.Eof(); T.Next())
            L << T.FieldByName(Counter).AsInteger();
        return L;
    };
    // Each button is paired with its step in the list of symbols: 1 for the next row and -1 for
    // the one before.
    for (const auto& [Knopf, Schritt] : {std::pair{nbNext, 1}, std::pair{nbPrior, -1}}) {
        SCOPED_TRACE(Schritt > 0 ? "next" : "prior");
        TfrmSymbole& E = Gezeigt();
        NaviKlick(E, nbInsert);
        ASSERT_EQ(E.S->tblJumSym.State(), dsEdit);
        const int Neu = E.S->tblJumSym.FieldByName(Counter).AsInteger();
        const QVariant Gruppe = E.S->tblJumSym.FieldByName(QStringLiteral("Gruppe")).Value();
        const QList<int> Mit = Reihe(Gruppe);
        const qsizetype Stelle = Mit.indexOf(Neu);
        ASSERT_GE(Stelle, 0);
        // Without a neighbour that way the move stays on the other one.
        qsizetype Ziel = Stelle + Schritt;
        // At the end of the list the other neighbour is expected. In a list of 10, 11 and a new 12
        // the new symbol stands at 2; "Next" would lead to 3, which is out of range, so the target
        // is 2 - 1 and the move lands on 11.
        if (Ziel < 0 || Ziel >= Mit.size())
            Ziel = Stelle - Schritt;
        ASSERT_TRUE(Ziel >= 0 && Ziel < Mit.size()) << "the group holds another symbol";
        NaviKlick(E, Knopf);
        ExpectNothingAsked();
        EXPECT_EQ(E.S->tblJumSym.State(), dsBrowse);
        EXPECT_EQ(E.S->tblJumSym.FieldByName(Counter).AsInteger(), Mit.at(Ziel));
        // The expected order after the move is the old one without the new symbol, which also
        // shows that no other symbol was moved or removed.
        QList<int> Ohne = Mit;
        Ohne.removeAt(Stelle);
        EXPECT_EQ(Reihe(Gruppe), Ohne);
        EXPECT_EQ(Bilder(Neu), QStringList());
        Form.reset();
        TestResponder().Reset();
    }
}

// ---------------------------------------------------------------------------
// Cost bearers and the lines grid as the user types into them

namespace {

// The stored names of one cost bearer table. Laboratory and practice each have their own, hence
// the table as a parameter.
QStringList Kostentraeger(const QString& Tabelle)
{
    return GzsTest::Rows(QStringLiteral("Daruze"), Tabelle, QStringLiteral("Kostentraeger"));
}

void KostentraegerEntfernen(const QString& Tabelle, const QString& Name)
{
    // Cleans up directly in the file after a round. In the round answered with "Nein" the name is
    // not there, and Locate() then keeps some other row from being deleted.
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(Tabelle);
    T.Open();
    if (T.Locate(QStringLiteral("Kostentraeger"), Name, 0))
        T.Delete();
}

}  // namespace

// A cost bearer typed into the new row of "Kostenträger" is stored by "Ja"
// to the close question and by the switch between laboratory and practice
// lines, without a question; "Nein" drops it. After the switch nothing is
// left to store, and "Abbrechen" closes without asking.
TEST_F(SymbolEditorTest, ACostBearerTypedIntoTheNewRowIsStoredByJaAndByTheLineModeSwitch)
{
    struct Fall {
        const char* Name;
        bool Praxis;          // typed among the practice cost bearers
        const char* Antwort;  // nullptr: "&Praxis" or "&Labor", then "Abbrechen"
        bool Gespeichert;
    };
    for (const Fall& F : {Fall{"Abbrechen, Ja", false, "Yes", true}, Fall{"Abbrechen, Nein", false, "No", false},
                          Fall{"&Praxis", false, nullptr, true}, Fall{"&Labor", true, nullptr, true}}) {
        SCOPED_TRACE(F.Name);
        TfrmSymbole& E = Gezeigt();
        E.btnPraxis->show();
        if (F.Praxis)
            QTest::mouseClick(E.btnPraxis, Qt::LeftButton);
        // Makes sure that the round starts in the intended mode, because the table looked at next
        // depends on it.
        ASSERT_EQ(E.S->PraxisModus, F.Praxis);
        const QString Tabelle = F.Praxis ? QStringLiteral("ZAGZSKOTR.DB") : QStringLiteral("GZSKOTR.DB");
        const QStringList Vorher = Kostentraeger(Tabelle);
        ASSERT_FALSE(Vorher.isEmpty());
        ZelleKlicken(E.wwDBGrid1, E.wwDBGrid1->Model().rowCount() - 1, QStringLiteral("Kostentraeger"));
        // Down on the last row of the grid opens a new one, which is why the click before it goes
        // to the last row.
        QTest::keyClick(E.wwDBGrid1, Qt::Key_Down);
        ASSERT_EQ(E.S->tblKoTr.State(), dsInsert);
        ZelleTippen(E.wwDBGrid1, QStringLiteral("Kostentraeger"), QStringLiteral("Testkasse"));
        if (F.Antwort) {
            ExpectQuestion(QLatin1String(F.Antwort), QStringLiteral("Bearbeitung abbrechen."));
            QTest::mouseClick(E.btnCancel, Qt::LeftButton);
            EXPECT_EQ(MsgTexts().size(), 1);
        } else {
            QTest::mouseClick(F.Praxis ? E.btnLabor : E.btnPraxis, Qt::LeftButton);
            EXPECT_EQ(E.S->PraxisModus, !F.Praxis);
            // Checked before the editor is closed, so it is the switch that stored the name. The
            // table is the one of the mode just left.
            EXPECT_EQ(Kostentraeger(Tabelle), Vorher + QStringList{"Testkasse"});
            QTest::mouseClick(E.btnCancel, Qt::LeftButton);
            ExpectNothingAsked();
        }
        EXPECT_FALSE(E.isVisible());
        EXPECT_EQ(Kostentraeger(Tabelle), F.Gespeichert ? Vorher + QStringList{"Testkasse"} : Vorher);
        Form.reset();
        TestResponder().Reset();
        KostentraegerEntfernen(Tabelle, QStringLiteral("Testkasse"));
    }
}

// Clicking another cost bearer shows its lines of the jumbo and changes
// nothing: the jumbo and the symbol stay at rest, and "Abbrechen" asks nothing.
TEST_F(SymbolEditorTest, LookingAtAnotherCostBearersLinesLeavesNothingToAsk)
{
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    ASSERT_TRUE(E.S->tblJumbo.Locate(Counter, KroneKasse, 0));
    QApplication::processEvents();
    ASSERT_GE(E.wwDBGrid1->Model().rowCount(), 2);
    // The first click makes sure that the second one is a real change of the cost bearer, wherever
    // the grid stood before.
    ZelleKlicken(E.wwDBGrid1, 0, QStringLiteral("Kostentraeger"));
    const int Erster = E.S->tblKoTr.FieldByName(Counter).AsInteger();
    ZelleKlicken(E.wwDBGrid1, 1, QStringLiteral("Kostentraeger"));
    const int Zweiter = E.S->tblKoTr.FieldByName(Counter).AsInteger();
    ASSERT_NE(Zweiter, Erster);
    EXPECT_EQ(E.S->tblJumbo.State(), dsBrowse);
    EXPECT_EQ(E.S->tblJumSym.State(), dsBrowse);
    // The lines shown are the second cost bearer's.
    const QStringList Erwartet =
        GzsTest::Rows(QStringLiteral("VozevaRaved"), QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Jumbo;KoTr;Nummer"))
            .filter(QRegularExpression(QStringLiteral("^%1\\|%2\\|").arg(KroneKasse).arg(Zweiter)));
    // The second cost bearer must have lines, because two empty lists would also be equal.
    ASSERT_FALSE(Erwartet.isEmpty());
    QStringList Gezeigt;
    // Walks through the lines the editor shows at the moment, in the same form as the stored ones:
    // jumbo, cost bearer and number.
    for (E.S->tblJumZeil.First(); !E.S->tblJumZeil.Eof(); E.S->tblJumZeil.Next())
        Gezeigt << QStringLiteral("%1|%2|%3")
                       .arg(E.S->tblJumZeil.FieldByName(QStringLiteral("Jumbo")).AsInteger())
                       .arg(E.S->tblJumZeil.FieldByName(QStringLiteral("KoTr")).AsInteger())
                       .arg(E.S->tblJumZeil.FieldByName(QStringLiteral("Nummer")).AsString());
    // Both lists are sorted because the editor's order of the lines need not be that of the file;
    // only the set of lines is compared.
    Gezeigt.sort();
    QStringList Sortiert = Erwartet;
    Sortiert.sort();
    EXPECT_EQ(Gezeigt, Sortiert);
    QTest::mouseClick(E.btnCancel, Qt::LeftButton);
    ExpectNothingAsked();
    EXPECT_FALSE(E.isVisible());
}

// A title typed into a new line below the last one and left with Down is
// stored; it takes its place in the lines' order and the cursor stays on
// it, with no blank new row standing where it was typed.
TEST_F(SymbolEditorTest, ALineTypedBelowTheLastAndLeftWithDownKeepsTheCursor)
{
    TfrmSymbole& E = Gezeigt();
    ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
    ASSERT_TRUE(E.S->tblJumbo.Locate(Counter, KroneKasse, 0));
    QApplication::processEvents();
    const QStringList Vorher = LaborZeilen(KroneKasse);
    const int Zeilen = E.grdZeilen->Model().rowCount();
    ASSERT_GT(Zeilen, 1);
    // Starts from the last line, as Down opens a new row only from there.
    ZelleKlicken(E.grdZeilen, Zeilen - 1, QStringLiteral("Nummer"));
    QTest::keyClick(E.grdZeilen, Qt::Key_Down);
    ASSERT_EQ(E.S->tblJumZeil.State(), dsInsert);
    // The star marks a title, so the line is stored as T01 with list 99 and without the star.
    ZelleOffenTippen(E.grdZeilen, QStringLiteral("Nummer"), QStringLiteral("*T01"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QApplication::processEvents();
    ExpectNothingAsked();
    EXPECT_EQ(LaborZeilen(KroneKasse), Vorher + QStringList{QStringLiteral("%1|T01").arg(KroneKasse)});
    TTable& Z = E.S->tblJumZeil;
    // Down on a new line could store it and open a further one at once. dsBrowse together with one
    // row more than before rules that out.
    EXPECT_EQ(Z.State(), dsBrowse);
    EXPECT_EQ(Z.FieldByName(QStringLiteral("Nummer")).AsString(), QStringLiteral("T01"));
    EXPECT_EQ(Z.FieldByName(QStringLiteral("Liste")).AsInteger(), 99);
    EXPECT_EQ(E.grdZeilen->Model().rowCount(), Zeilen + 1);
    // The table's cursor and the grid's must stand on the same row. The line has moved to its
    // place in the order, so a grid that kept its old row would mark another line.
    EXPECT_EQ(E.grdZeilen->currentIndex().row(), E.grdZeilen->Model().CurrentRow());
    E.S->tblJumSym.Cancel();
    E.hide();
}

namespace {

// Every stored row of a table file, all its fields, as a second reader sees it.
QStringList AlleZeilen(const QString& Datenbank, const QString& Tabelle)
{
    // Opened read-only and apart from the editor. All fields are joined to one text per row, so a
    // change in any field makes the row a different one.
    TTable Leser;
    Leser.SetDatabaseName(Datenbank);
    Leser.SetTableName(Tabelle);
    Leser.ReadOnly = true;
    Leser.Open();
    QStringList Zeilen;
    for (Leser.First(); !Leser.Eof(); Leser.Next()) {
        QStringList Werte;
        for (int i = 0; i < Leser.FieldCount(); ++i)
            Werte << Leser.Fields(i).AsString();
        Zeilen << Werte.join(QLatin1Char('\t'));
    }
    return Zeilen;
}

// The tables the jumbos page writes: symbols, jumbos, their lines and the
// cost bearers.
std::map<QString, QStringList> JumboTabellen()
{
    // The snapshot is keyed by file name, so that a difference can be reported with the table it
    // was found in. The cost bearers lie in another database than the other three.
    std::map<QString, QStringList> Stand;
    for (const char* Tabelle : {"GZSJUMSYM.DB", "GZSJUMBO.DB", "GZSJUMZEIL.DB"})
        Stand[QLatin1String(Tabelle)] = AlleZeilen(QStringLiteral("VozevaRaved"), QLatin1String(Tabelle));
    Stand[QStringLiteral("GZSKOTR.DB")] = AlleZeilen(QStringLiteral("Daruze"), QStringLiteral("GZSKOTR.DB"));
    return Stand;
}

}  // namespace

// A cost bearer and a line of the jumbo typed into, then the editor left by
// its close box, Esc or "Abbrechen" and the question answered "Nein": every
// table stays as stored. Dropping the cost bearer's change must not store
// the line on the way.
TEST_F(SymbolEditorTest, NeinAfterTypingIntoACostBearerAndALineStoresNothing)
{
    // The ways to close the editor take different paths through the form, and the answer "Nein"
    // has to have the same effect on each.
    enum TWeg { Schliessfeld, Esc, Abbrechen };
    struct Fall {
        TWeg Weg;
        const char* Name;
        const char* Anzahl;  // each round its own, so that each types a change
    };
    for (const Fall& F : {Fall{Schliessfeld, "close box", "7"}, Fall{Esc, "Esc", "8"}, Fall{Abbrechen, "Abbrechen", "9"}}) {
        SCOPED_TRACE(F.Name);
        // Taken anew in each round before the editor is built, as the state to which everything
        // must return.
        const std::map<QString, QStringList> Vorher = JumboTabellen();
        TfrmSymbole& E = Gezeigt();
        ASSERT_TRUE(E.S->tblJumSym.Locate(Counter, Krone, 0));
        ASSERT_TRUE(E.S->tblJumbo.Locate(Counter, KroneKasse, 0));
        QApplication::processEvents();
        ZelleKlicken(E.wwDBGrid1, 0, QStringLiteral("Kostentraeger"));
        ZelleTippen(E.wwDBGrid1, QStringLiteral("Kostentraeger"), QStringLiteral("Umbenannt"));
        // Return has ended the cell's edit but not posted the row. The cost bearer must be waiting
        // while the line is edited next, since the order in which the two are dropped is the point
        // here.
        ASSERT_EQ(E.S->tblKoTr.State(), dsEdit);
        ASSERT_GT(E.grdZeilen->Model().rowCount(), 0);
        ZelleKlicken(E.grdZeilen, 0, QStringLiteral("Anzahl"));
        ZelleTippen(E.grdZeilen, QStringLiteral("Anzahl"), QLatin1String(F.Anzahl));
        ASSERT_EQ(E.S->tblJumZeil.State(), dsEdit);
        // A quantity equal to the stored one would leave the line unmodified, and then there would
        // be nothing that could be stored by mistake.
        ASSERT_TRUE(E.S->tblJumZeil.Modified());
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("Bearbeitung abbrechen."));
        switch (F.Weg) {
        case Schliessfeld: E.close(); break;
        case Esc:
            // Esc outside the grid, where it is the window's.
            QTest::mouseClick(E._DBEdit1, Qt::LeftButton);
            // The click before it has taken the focus out of the grid, so the key reaches the
            // window and is not used up by the grid.
            QTest::keyClick(E._DBEdit1, Qt::Key_Escape);
            break;
        case Abbrechen: QTest::mouseClick(E.btnCancel, Qt::LeftButton); break;
        }
        QApplication::processEvents();
        EXPECT_EQ(MsgTexts().size(), 1);
        EXPECT_FALSE(E.isVisible());
        const std::map<QString, QStringList> Nachher = JumboTabellen();
        // Compared in both directions: "+" marks rows that are new or changed and "-" those that
        // are missing. A changed row shows up in both. The sizes are compared as well, because a
        // second copy of an existing row would not be noticed by contains().
        for (const auto& [Tabelle, Zeilen] : Vorher) {
            const QStringList Jetzt = Nachher.at(Tabelle);
            QStringList Anders;
            for (const QString& Z : Jetzt)
                if (!Zeilen.contains(Z))
                    Anders << QStringLiteral("+ ") + Z;
            for (const QString& Z : Zeilen)
                if (!Jetzt.contains(Z))
                    Anders << QStringLiteral("- ") + Z;
            EXPECT_EQ(Jetzt.size(), Zeilen.size()) << Tabelle.toStdString();
            EXPECT_TRUE(Anders.isEmpty()) << Tabelle.toStdString() << "\n" << Anders.join(QLatin1Char('\n')).toStdString();
        }
        Form.reset();
        TestResponder().Reset();
    }
}
