// Completing, hinting and opening links, and the labels' accelerator.
#include "lib/jximports/controls/JXHyperlink.h"
#include "lib/jximports/controls/JXLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

// Catches the addresses that links hand to the desktop, so the tests can count and compare them
// without starting a browser or mail program. QDesktopServices calls the slot by its name, which
// is why the class needs Q_OBJECT and the moc file included at the end. The fixture registers one
// catcher for each scheme around every test that executes a link. The other tests need no catcher:
// they read the completed address, hint and link type, or follow the focus a label's letter moves.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // In order of arrival, as QUrl writes them: the scheme comes out in lower case, whatever the
    // link had.
    QStringList Opened;
public slots:
    void Open(const QUrl& Url) { Opened << Url.toString(); }
};

namespace {

// One catcher per scheme, so a test sees not only that something opened but also under which
// scheme.
class OpenedUrls : public testing::Test {
protected:
    UrlCatcher Http, Https, Mail, File;
    void SetUp() override
    {
        // The last argument is the slot's name as text. A renamed slot would still compile and
        // then catch nothing.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &Http, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &Https, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &Mail, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &File, "Open");
    }
    void TearDown() override
    {
        // Handlers apply to the whole process, so each test takes back its own. This list must
        // name the same schemes as SetUp.
        for (const char* Scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(Scheme));
    }
};

// Sends a press and a release at the same point, as a full click does. A link set to mouse down
// reacts to the first event, one set to click needs both.
void Press(QWidget& W, Qt::MouseButton Button)
{
    QMouseEvent Down(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Button, Button,
                     Qt::NoModifier);
    QApplication::sendEvent(&W, &Down);
    // On release the button is named as the cause, but no longer counts among those held down.
    QMouseEvent Up(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Button,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&W, &Up);
}

}  // namespace

TEST(TJXHyperlink, CompleteLinkAddsTheSchemeOnlyWhenMissing)
{
    struct Row { const char* Text; TJXHLLinkType Type; const char* Expected; };
    // The scheme is looked for without regard to case, and an address that has one comes back
    // letter for letter. A bare word without a dot is completed like any web address.
    const Row Rows[] = {
        {"www.x.de", ltURL, "http://www.x.de"},
        {"Praxis", ltURL, "http://Praxis"},
        {"HTTPS://X", ltURL, "HTTPS://X"},
        {"info@x.de", ltMail, "mailto:info@x.de"},
        {"MailTo:info@x.de", ltMail, "MailTo:info@x.de"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Text);
        EXPECT_EQ(TJXHyperlink::CompleteLink(QString::fromUtf8(R.Text), R.Type),
                  QString::fromUtf8(R.Expected));
    }
}

TEST(TJXHyperlink, ConstructorMakesABlueUnderlinedHandCursorLink)
{
    TJXHyperlink Link;
    EXPECT_EQ(Link.FontColor(), RGBColor(0, 0, 255));
    EXPECT_TRUE(Link.font().underline());
    EXPECT_EQ(Link.cursor().shape(), Qt::PointingHandCursor);
    // By default the link opens on the press and does not wait for the release.
    EXPECT_EQ(Link.ExecuteOn(), eoMouseDown);
    EXPECT_EQ(Link.LinkType(), ltURL);
}

TEST(TJXHyperlink, HintFollowsTheAddressUntilTheUserSetsOne)
{
    TJXHyperlink Link;
    // With no link set, the caption serves as the address.
    Link.SetCaption(QStringLiteral("www.x.de"));
    EXPECT_EQ(Link.Hint(), QStringLiteral("http://www.x.de"));

    // An address with "@" switches the type to mail by itself, and from then on the link and not
    // the caption feeds the hint.
    Link.SetLink(QStringLiteral("info@x.de"));
    EXPECT_EQ(Link.LinkType(), ltMail);
    EXPECT_EQ(Link.Hint(), QStringLiteral("mailto:info@x.de"));

    // A type set by hand wins over the guess: the hint is rebuilt as a web address, although the
    // link still has its "@".
    Link.SetLinkType(ltURL);
    EXPECT_EQ(Link.Hint(), QStringLiteral("http://info@x.de"));

    Link.SetHint(QStringLiteral("Unsere Seite"));
    // Each of these three setters changed the hint before; after SetHint none of them may.
    Link.SetCaption(QStringLiteral("andere.de"));
    Link.SetLink(QStringLiteral("www.y.de"));
    Link.SetLinkType(ltMail);
    EXPECT_EQ(Link.Hint(), QStringLiteral("Unsere Seite"));
}

TEST(TJXHyperlink, WhileLoadingValuesAreStoredAsTheyCome)
{
    TJXHyperlink Link;
    // Outside loading the same two calls would switch the type to mail and fill the hint.
    // EndLoading doesn't make up for that afterwards.
    Link.BeginLoading();
    Link.SetCaption(QStringLiteral("a@b.de"));
    Link.SetLink(QStringLiteral("c@d.de"));
    Link.EndLoading();
    EXPECT_EQ(Link.LinkType(), ltURL);
    EXPECT_TRUE(Link.Hint().isEmpty());
    EXPECT_EQ(Link.Link(), QStringLiteral("c@d.de"));
}

TEST_F(OpenedUrls, CaptionWithoutLinkOpensAsWebAddress)
{
    TJXHyperlink Link;
    Link.SetCaption(QStringLiteral("Praxis"));
    Link.Execute();
    // The word is handed on as written; QUrl itself folds the host name.
    ASSERT_EQ(Http.Opened.size(), 1);
    // Both sides pass through QUrl, so the folded host name, "praxis", is equal on both.
    EXPECT_EQ(QUrl(Http.Opened[0]), QUrl(QStringLiteral("http://Praxis")));
}

TEST_F(OpenedUrls, MailAddressOpensWithMailtoUnlessItHasOne)
{
    TJXHyperlink Link;
    Link.SetLink(QStringLiteral("info@x.de"));
    Link.Execute();
    Link.SetLink(QStringLiteral("MAILTO:chef@x.de"));
    Link.Execute();
    // The second address already had its scheme in capitals. It gets no second one, and QUrl turns
    // the capitals to lower case.
    EXPECT_EQ(Mail.Opened, (QStringList{QStringLiteral("mailto:info@x.de"),
                                        QStringLiteral("mailto:chef@x.de")}));
}

// Mended: a link naming a local file or another program's scheme is not
// handed on; only web and mail addresses open.
TEST_F(OpenedUrls, OnlyWebAndMailSchemesAreOpened)
{
    TJXHyperlink Link;
    Link.SetLink(QStringLiteral("file:///etc/passwd"));
    Link.Execute();
    Link.SetLink(QStringLiteral("HTTPS://X"));
    Link.Execute();
    EXPECT_TRUE(File.Opened.isEmpty());
    EXPECT_TRUE(Http.Opened.isEmpty());
    ASSERT_EQ(Https.Opened.size(), 1);
    EXPECT_EQ(QUrl(Https.Opened[0]), QUrl(QStringLiteral("HTTPS://X")));
    // No catcher is registered for this scheme, so the check is asked directly.
    EXPECT_FALSE(TJXHyperlink::MayOpen(QStringLiteral("someapp://run")));
}

TEST_F(OpenedUrls, MouseDownOpensOnlyForTheLeftButton)
{
    TJXHyperlink Link;
    Link.SetCaption(QStringLiteral("www.x.de"));
    Press(Link, Qt::RightButton);
    EXPECT_TRUE(Http.Opened.isEmpty());
    Press(Link, Qt::LeftButton);
    // Exactly one: the release that follows the press must not open the link again.
    EXPECT_EQ(Http.Opened.size(), 1);
}

TEST_F(OpenedUrls, ClickOpensAfterOnClick)
{
    TJXHyperlink Link;
    Link.SetCaption(QStringLiteral("www.x.de"));
    Link.SetExecuteOn(eoMouseClick);
    // Starts at -1, so that 0 later proves two things: the handler ran, and nothing had been
    // opened by then.
    qsizetype OpenedBeforeClickHandler = -1;
    Link.OnClick = [&](QObject*) { OpenedBeforeClickHandler = Http.Opened.size(); };
    Press(Link, Qt::LeftButton);
    EXPECT_EQ(OpenedBeforeClickHandler, 0);
    EXPECT_EQ(Http.Opened.size(), 1);
}

TEST(TJXCustomLabel, AcceleratorMovesTheFocusUntilItsControlIsGone)
{
    QWidget Form;
    auto* Label = new TJXLabel(&Form);
    auto* Other = new QLineEdit(&Form);
    auto* Edit = new QLineEdit(&Form);
    Label->SetCaption(QStringLiteral("&Name"));
    Label->SetFocusControl(Edit);
    Form.show();
    Other->setFocus();

    // The label keeps its accelerator as a child QShortcut. Emitting its signal by hand needs no
    // active window.
    auto* Shortcut = Label->findChild<QShortcut*>();
    ASSERT_NE(Shortcut, nullptr);
    EXPECT_EQ(Shortcut->key(), QKeySequence(Qt::ALT | Qt::Key_N));
    emit Shortcut->activated();
    EXPECT_EQ(Form.focusWidget(), Edit);

    EXPECT_FALSE(Label->DialogChar(QLatin1Char('x')));
    // Without accelerator display the "&" is ordinary text, so the label has no letter to answer
    // to.
    Label->SetShowAccelChar(false);
    EXPECT_FALSE(Label->DialogChar(QLatin1Char('n')));
    Label->SetShowAccelChar(true);

    // The label must notice the deletion: FocusControl turns null, and its letter then leaves the
    // focus where it is.
    delete Edit;
    EXPECT_EQ(Label->FocusControl(), nullptr);
    Other->setFocus();
    EXPECT_FALSE(Label->DialogChar(QLatin1Char('N')));
    EXPECT_EQ(Form.focusWidget(), Other);
}

// A label's "&" letter is the window's only while the label has a control to
// focus: without one, or once it is taken away, Alt with that letter reaches
// the button that has it.
TEST(TJXCustomLabel, WithoutAFocusControlItsLetterIsLeftToTheOtherControls)
{
    QWidget Form;
    auto* Label = new TJXLabel(&Form);
    auto* Other = new QLineEdit(&Form);
    auto* Edit = new QLineEdit(&Form);
    Label->SetCaption(QStringLiteral("&Name"));
    Label->SetFocusControl(Edit);
    Form.show();
    QApplication::setActiveWindow(&Form);
    // Real key events reach a shortcut only in the active window, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    Other->setFocus();
    QTest::keyClick(Other, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(Form.focusWidget(), Edit);

    // Made only after the first key check. Two live shortcuts on Alt+N would be ambiguous, and Qt
    // would then carry out neither in the normal way.
    auto* Button = new QPushButton(QStringLiteral("&Nehmen"), &Form);
    Button->move(0, 40);
    Button->show();
    int Pressed = 0;
    QObject::connect(Button, &QPushButton::pressed, [&Pressed] { ++Pressed; });
    // Must give the letter up completely; a shortcut left behind would keep Alt+N from reaching
    // the button.
    Label->SetFocusControl(nullptr);
    Other->setFocus();
    QTest::keyClick(Other, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(Pressed, 1);
    // The mnemonic clicks the button animated: it takes no second press
    // until the first has come up again.
    for (int I = 0; I < 200 && Button->isDown(); ++I)
        QTest::qWait(10);

    // A label made without a focus control never claims the letter.
    auto* Plain = new TJXLabel(&Form);
    Plain->SetCaption(QStringLiteral("&Nummer"));
    QTest::keyClick(Other, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(Pressed, 2);
}

TEST(TJXStaticText, IsAFramedButtonFaceBox)
{
    TJXStaticText Text;
    EXPECT_EQ(Text.BorderStyle(), bsCtl3D);
    EXPECT_EQ(Text.Color(), clBtnFace);
    // The box has a colour of its own, so it doesn't take over its parent's.
    EXPECT_FALSE(Text.ParentColor());
    EXPECT_EQ(Text.size(), QSize(185, 41));
}

#include "JXHyperlink_test.moc"
