// The program's help: the host window's F1 key, the help hooks of the
// preview and the message boxes, and the pages with their map.
#include "tests/programsupport/HostFixture.h"

#include "core/TdlgFragen.h"
#include "core/TdlgUsername.h"
#include "core/TSettings.h"
#include "patients/TLaborFrm.h"
#include "patients/TdlgBehandler.h"
#include "patients/TdlgPatientDaten.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/jximports/system/MsgBox.h"
#include "lib/kalvorutil/data/Preview.h"
#include "platform/help/HelpMap.h"
#include "platform/help/HelpService.h"
#include "platform/help/THelpViewer.h"
#include "tests/support/Python.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <functional>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

namespace {
// The host tests work on a copy of the help folder in the temporary program directory and ask for
// help by key, by button or by number. Each request ends in the help service's viewer, whose page
// title or text tells which page was found. The viewer is shared, so it has to be hidden between
// two requests, or the page of the first could pass for the answer to the second. The HelpPages
// tests need no host: they read the source folder directly and check the map and the pages against
// each other.
const QString HelpSource = QStringLiteral(QUORBEL_SOURCE_DIR "/data/help");

class HostHelpTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        const QString Target = Tree.ProgramDir() + QStringLiteral("/Hilfe");
        ASSERT_TRUE(QDir().mkpath(Target));
        // Copied before the host is created, so that the pages are in place when it starts. Only
        // plain files are taken, no subfolders.
        for (const QString& Name : QDir(HelpSource).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(HelpSource + QLatin1Char('/') + Name, Target + QLatin1Char('/') + Name));
        PrepareDataFolder();
        CreateHost();
    }
    void TearDown() override
    {
        // The pointer is null when there is no viewer, so it is tested before use.
        if (THelpViewer* V = Viewer())
            V->hide();
        HostTest::TearDown();
    }

    // The cast is to a reference, so a help service of another type throws std::bad_cast here
    // instead of giving a null pointer.
    static THelpViewer* Viewer() { return dynamic_cast<TViewerHelpService&>(HelpService()).Viewer(); }
    static void HideViewer()
    {
        if (THelpViewer* V = Viewer())
            V->hide();
    }
    // Gives an empty string when there is no viewer or it is hidden, so one comparison with a
    // title catches both a wrong page and a page that never opened.
    static QString Shown()
    {
        return Viewer() && Viewer()->isVisible() ? Viewer()->PageTitle() : QString();
    }
    static void PressFOne(QWidget& Window, QWidget* Focus)
    {
        Window.show();
        // The window is shown and activated before the control gets the focus, and the key is sent
        // only once the window is active. It goes to the focused control, or to the window itself
        // if nothing has the focus.
        QApplication::setActiveWindow(&Window);
        if (Focus)
            Focus->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &Window, Qt::Key_F1);
    }
};
}  // namespace

TEST_F(HostHelpTest, FOneInTheLoginDialogOpensItsPage)
{
    TdlgUsername Dialog;
    PressFOne(Dialog, Dialog.Edit1);
    EXPECT_EQ(Shown(), QStringLiteral("Anmeldung"));
}

// The patient sheet, the treating dentists and the laboratory addresses:
// their help button and F1 open each window's own page.
TEST_F(HostHelpTest, ThePatientWindowsOpenTheirOwnPageByHelpButtonAndFOne)
{
    struct Fall {
        const char* Titel;
        // A factory instead of a finished window: each dialog is built in its own pass, after the
        // host exists, and destroyed before the next one.
        std::function<std::unique_ptr<QWidget>()> Oeffnen;
    };
    const Fall Faelle[] = {
        {"Patienten Datenblatt", [] { return std::make_unique<TdlgPatientDaten>(); }},
        {"Behandler bearbeiten", [] { return std::make_unique<TdlgBehandler>(); }},
        {"Laboradressen bearbeiten", [] { return std::make_unique<TLaborFrm>(); }},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Titel);
        const std::unique_ptr<QWidget> Fenster = F.Oeffnen();
        QPushButton* Hilfe = nullptr;
        // The accelerator mark is removed before comparing, so "&Hilfe" matches "Hilfe". text()
        // returns a copy, so the button keeps its caption.
        for (QPushButton* B : Fenster->findChildren<QPushButton*>())
            if (B->text().remove(QLatin1Char('&')) == QStringLiteral("Hilfe"))
                Hilfe = B;
        ASSERT_NE(Hilfe, nullptr);
        PressFOne(*Fenster, nullptr);
        EXPECT_EQ(Shown(), QLatin1String(F.Titel));
        // Hidden so that the click has to open the page itself; otherwise the title left from F1
        // would satisfy the next check.
        HideViewer();
        QTest::mouseClick(Hilfe, Qt::LeftButton);
        EXPECT_EQ(Shown(), QLatin1String(F.Titel));
        HideViewer();
    }
}

// The cost inquiry and the laboratory order sent from "Senden" ask 50 and 51,
// which the service file's pages ask as well, but only under the help file
// "DENTAL.HLP": each help file has its own map of the numbers.
TEST_F(HostHelpTest, EachNumberOpensThePageOfItsWindowUnderItsHelpFile)
{
    struct Fall {
        const char* Datei;
        int Kontext;
        const char* Titel;
    } const Faelle[] = {
        {"QUORBEL.HLP", 50, "Kostenanfrage senden"},
        {"QUORBEL.HLP", 51, "Laborauftrag senden"},
        {"QUORBEL.HLP", 85, "Laboradressen bearbeiten"},
        {"QUORBEL.HLP", 96, "Flyer bearbeiten"},
        {"QUORBEL.HLP", 52, "Leistungs-Datei: Umsatz"},
        {"DENTAL.HLP", 50, "Leistungs-Datei: Leistung"},
        {"DENTAL.HLP", 51, "Leistungs-Datei: Parameter"},
        {"DENTAL.HLP", 309, "Leistungs-Datei: Splitting"},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(F.Datei)).arg(F.Kontext).toStdString());
        HelpService().SetHelpFile(Tree.ProgramDir() + QLatin1Char('/') + QLatin1String(F.Datei));
        ApplicationHelpRequest(F.Kontext);
        EXPECT_EQ(Shown(), QLatin1String(F.Titel));
        HideViewer();
    }
    // The last case leaves the service on DENTAL.HLP, so the program's own help file is set again
    // for whatever asks next.
    HelpService().SetHelpFile(Settings.HelpFile);
}

TEST_F(HostHelpTest, FOneInAControlWithoutANumberAsksItsForm)
{
    TForm Form;
    // The edit field gets no number of its own, so F1 pressed in it has to be answered with the
    // form's 41.
    Form.HelpContext = 41;
    auto* Edit = new QLineEdit(&Form);
    (new QVBoxLayout(&Form))->addWidget(Edit);
    PressFOne(Form, Edit);
    EXPECT_EQ(Shown(), QStringLiteral("Parameter: Stammdaten"));
}

TEST_F(HostHelpTest, ContextNineThousandNineHundredNinetyNineShowsTheContents)
{
    TdlgFragen Dialog;
    EXPECT_EQ(Dialog.HelpContext, 9999);
    PressFOne(Dialog, Dialog.Edit1);
    EXPECT_EQ(Shown(), QStringLiteral("Inhalt"));
    bool CallHelp = true;
    // The host deals with 9999 itself and clears CallHelp, so that the caller does not go on with
    // the request.
    EXPECT_TRUE(Host->ApplicationHelp(HELP_CONTEXT, 9999, CallHelp));
    EXPECT_FALSE(CallHelp);
    // CallHelp comes in as false from the call above, so the host has to set it to true for 131;
    // leaving it alone would not pass.
    Host->ApplicationHelp(HELP_CONTEXT, 131, CallHelp);
    EXPECT_TRUE(CallHelp);
}

TEST_F(HostHelpTest, AnUnknownNumberShowsTheMissingPageTextWithTheNumber)
{
    ApplicationHelpRequest(4711);
    // The page's text is compared instead of a title, since the number asked for has to appear in
    // it.
    EXPECT_EQ(Viewer()->txtSeite->toPlainText(),
              QStringLiteral("Zu diesem Thema ist keine Hilfeseite vorhanden. (Hilfe-Kontext 4711)"));
}

TEST_F(HostHelpTest, ThePreviewsHelpButtonOpensItsPage)
{
    TfrmVorschau Preview;
    // The handler is called directly, so the preview is never shown.
    Preview.btnHelpClick();
    EXPECT_EQ(Shown(), QStringLiteral("Druck-Vorschau"));
}

TEST_F(HostHelpTest, AMessageBoxsHelpButtonOpensTheBoxsPage)
{
    CallMsgHelpHandler(42);  // what the box's "&Hilfe" button does
    EXPECT_EQ(Shown(), QStringLiteral("E-Mail: Kostenanfrage"));
}

// A picture for a person to look at; nothing is compared.
TEST_F(HostHelpTest, SavesAPictureOfTheViewerOnTheContents)
{
    HelpService().ShowContents();
    // The picture goes beside the test executable, not into the temporary tree, and so remains
    // after the run.
    const QString Folder = QCoreApplication::applicationDirPath() + QStringLiteral("/core_screens");
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Viewer()->grab().save(Folder + QStringLiteral("/hilfe_inhalt.png")));
    std::cout << "Bild in " << Folder.toStdString() << "\n";
}

// Every number the program hands to a form or a help call. A form that gets a
// number adds it here, and its page to the help folder.
TEST(HelpPages, EveryHelpContextOfTheProgramHasAMapLineAndAPage)
{
    const int Used[] = {5, 41, 42, 43, 44, 45, 46, 50, 51, 85, 88, 89, 90, 91, 92, 93, 94, 95, 96, 111, 128, 131, 9999};
    THelpMap Map;
    ASSERT_TRUE(Map.Load(HelpSource + QStringLiteral("/Quorbel.hpj")));
    EXPECT_EQ(Map.ContentsTopic, QStringLiteral("HELP_Contents"));
    // The number 1 is not in the list above, but it has to lead to the contents as well.
    EXPECT_EQ(Map.TopicOf(1), QStringLiteral("HELP_Contents"));
    for (int Context : Used) {
        SCOPED_TRACE(Context);
        // Goes from number to topic and from topic to page file; an empty name fails the number
        // named in the trace.
        EXPECT_FALSE(Map.PageFileOf(Map.TopicOf(Context)).isEmpty());
    }
}

// A page names a control by its caption as the user reads it ("„Drucken“"),
// never with the accelerator's mark ("„&Drucken“"), which the viewer shows as
// it stands.
TEST(HelpPages, NoPageShowsACaptionWithItsAcceleratorMark)
{
    // Matches an ampersand directly before a letter of any alphabet: "&Drucken" is a hit, "A & B"
    // is not, because a space follows.
    static const QRegularExpression Mark(QStringLiteral(R"(&\p{L})"));
    int Pages = 0;
    for (const QFileInfo& Page : QDir(HelpSource).entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files)) {
        QFile File(Page.filePath());
        ASSERT_TRUE(File.open(QIODevice::ReadOnly)) << Page.fileName().toStdString();
        QTextBrowser Viewer;
        // The search runs on the rendered text. In the raw source an entity such as the one for ü
        // would be a hit, while here only an ampersand the reader sees remains.
        Viewer.setHtml(QString::fromUtf8(File.readAll()));
        const QString Text = Viewer.toPlainText();
        ++Pages;
        for (auto Hits = Mark.globalMatch(Text); Hits.hasNext();) {
            const auto Hit = Hits.next();
            // Shows 50 characters starting 20 before the hit. For a hit at position 5 the start
            // would be -15, so it is held at 0.
            ADD_FAILURE() << Page.fileName().toStdString() << ": "
                          << Text.mid(std::max<qsizetype>(0, Hit.capturedStart() - 20), 50).toStdString();
        }
    }
    // Without this, a wrong or empty folder would pass, as the loop would have nothing to check.
    EXPECT_GT(Pages, 50);
}

// The pages read by Python's own HTML parser: balanced tags, a title, every
// link to a page present, and every map line's page present.
TEST(HelpPages, PythonFindsThePagesWellFormedAndTheirLinksPresent)
{
    // The script keeps a stack of open tags, and each end tag must match the top one. Tags in VOID
    // are not pushed, so pages have to write them without a closing slash, which the parser would
    // also report as an end tag. Links lose their part after "#", those with a scheme are skipped,
    // and file names are compared in lower case. In the map, text after a semicolon is dropped,
    // and a line such as "HELP_X=50" needs a page HELP_X.html. A map line of another shape stops
    // the script with an error.
    const QByteArray Out = RunPython(QStringLiteral(R"(
import sys, os, re
from html.parser import HTMLParser
folder = sys.argv[1]
VOID = {'meta', 'br', 'hr', 'img', 'link', 'input'}
problems = []
class Check(HTMLParser):
    def __init__(self, name):
        super().__init__(convert_charrefs=True)
        self.name, self.stack, self.links, self.title = name, [], [], ''
        self.in_title = False
    def handle_starttag(self, tag, attrs):
        if tag == 'a':
            self.links += [v for k, v in attrs if k == 'href']
        if tag == 'title':
            self.in_title = True
        if tag not in VOID:
            self.stack.append(tag)
    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            problems.append('%s: </%s> closes %s' % (self.name, tag, self.stack[-1:] or 'nothing'))
        else:
            self.stack.pop()
        if tag == 'title':
            self.in_title = False
    def handle_data(self, data):
        if self.in_title:
            self.title += data
files = {f.lower(): f for f in os.listdir(folder)}
pages = [f for f in os.listdir(folder) if f.lower().endswith('.html')]
for page in pages:
    c = Check(page)
    c.feed(open(os.path.join(folder, page), encoding='utf-8').read())
    c.close()
    if c.stack:
        problems.append('%s: unclosed %s' % (page, c.stack))
    if not c.title.strip():
        problems.append('%s: no title' % page)
    for link in c.links:
        target = link.split('#')[0]
        if target and not re.match('^[a-z]+:', target) and target.lower() not in files:
            problems.append('%s: link to missing %s' % (page, target))
section, mapped = '', 0
for line in open(os.path.join(folder, 'Quorbel.hpj'), encoding='utf-8'):
    line = line.split(';')[0].strip()
    if line.startswith('['):
        section = line.upper()
        continue
    if section == '[MAP]' and line:
        name, number = re.match(r'^(\S+?)[\s=]+(\d+)$', line).groups()
        mapped += 1
        if (name + '.html').lower() not in files:
            problems.append('map line %s: no page' % name)
print('pages %d mapped %d' % (len(pages), mapped))
print('\n'.join(problems) or 'ok')
)"),
                                     {HelpSource});
    const QStringList Lines = QString::fromUtf8(Out).trimmed().split(QLatin1Char('\n'));
    // A script that stopped early may print nothing, so the number of lines is asserted before the
    // first is read.
    ASSERT_GE(Lines.size(), 2);
    EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("pages "))) << Lines[0].toStdString();
    // Everything after the count line is compared as one text, so a failure lists all problems
    // found and not just the first.
    EXPECT_EQ(Lines.mid(1).join(QLatin1Char('\n')), QStringLiteral("ok"));
}
