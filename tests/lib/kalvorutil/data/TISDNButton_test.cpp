// The dial button: its captions and what a click asks of its component.
#include "tests/lib/kalvorutil/data/IsdnFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

TEST_F(IsdnFixture, TheButtonTypeSetsTheCaption)
{
    TISDNButton Button;
    const std::pair<ISDNButtonType, const char*> Rows[] = {
        {ISDNButtonType::Disconnect, "Disconnect"}, {ISDNButtonType::Abort, "Abort"}, {ISDNButtonType::Dial, "Dial"}};
    for (const auto& [Type, Caption] : Rows) {
        SCOPED_TRACE(Caption);
        // Setting the type alone changes the caption. The button has no component here, and needs
        // none until it is clicked.
        Button.SetIsdnButton(Type);
        EXPECT_EQ(Button.IsdnButton(), Type);
        EXPECT_EQ(Button.text(), Caption);
    }
}

TEST_F(IsdnFixture, AButtonWithoutComponentSaysSo)
{
    TISDNButton Button;
    Button.click();
    EXPECT_EQ(MsgTexts(), QStringList{"Kein IsdnTB definiert"});
    ASSERT_EQ(MsgLog().size(), 1);
    EXPECT_EQ(MsgLog()[0].Buttons.size(), 1);
    EXPECT_TRUE(Toolbox.Calls().isEmpty());
}

TEST_F(IsdnFixture, AButtonWhoseComponentWasFreedSaysSoInsteadOfReachingIt)
{
    TISDNButton Button;
    auto Component = ActiveComponent(3);
    Button.SetIsdnTB(Component.get());
    // The component dies while the button still has it set. The calls are cleared after that, so
    // the empty list at the end speaks of the click alone and not of setting up or ending the
    // component.
    Component.reset();
    Toolbox.ClearCalls();
    Button.click();
    EXPECT_EQ(MsgTexts(), QStringList{"Kein IsdnTB definiert"});
    EXPECT_TRUE(Toolbox.Calls().isEmpty());
}

TEST_F(IsdnFixture, DialDialsTheFirst255CharactersOfTheDestination)
{
    auto Component = ActiveComponent(3);
    QLineEdit Edit;
    // With room for 1000 characters the field holds the whole number of 1 + 299 = 300 characters,
    // so the cut to 255 has to come from the dialling itself.
    Edit.setMaxLength(1000);
    const QString Long = QStringLiteral("0") + QString(299, QLatin1Char('7'));
    Edit.setText(Long);
    TISDNButton Button;
    // No type was set on this button, so the test also shows that a fresh button dials.
    Button.SetIsdnTB(Component.get());
    Button.SetIsdnDestAdr(&Edit);
    Button.click();
    const QList<TIsdnCall> Calls = Toolbox.CallsOf(QStringLiteral("TBConnect"));
    ASSERT_EQ(Calls.size(), 1);
    EXPECT_EQ(Calls[0].Cid, 3);
    EXPECT_EQ(Calls[0].Text, Long.left(255).toLatin1());
}

TEST_F(IsdnFixture, DialTakesTheTextOfAnyTextWidgetAndNothingWithoutOne)
{
    auto Component = ActiveComponent(3);
    TISDNButton Button;
    Button.SetIsdnTB(Component.get());
    QLabel Label(QStringLiteral("0800 112"));
    QComboBox Combo;
    Combo.addItem(QStringLiteral("0171 555"));
    // The row without a widget comes last and so replaces the combo box set before it: the click
    // must still give one TBConnect, with empty text instead of the earlier number.
    const std::pair<QWidget*, QByteArray> Rows[] = {{&Label, "0800 112"}, {&Combo, "0171 555"}, {nullptr, ""}};
    for (const auto& [Widget, Expected] : Rows) {
        SCOPED_TRACE(Expected.toStdString());
        Toolbox.ClearCalls();
        Button.SetIsdnDestAdr(Widget);
        Button.click();
        ASSERT_EQ(Toolbox.CallsOf(QStringLiteral("TBConnect")).size(), 1);
        EXPECT_EQ(Toolbox.CallsOf(QStringLiteral("TBConnect"))[0].Text, Expected);
    }
}

TEST_F(IsdnFixture, DisconnectAndAbortButtonsHangUpAndAbort)
{
    auto Component = ActiveComponent(6);
    TISDNButton Button;
    Button.SetIsdnTB(Component.get());
    const std::pair<ISDNButtonType, const char*> Rows[] = {
        {ISDNButtonType::Disconnect, "TBDisconnect"}, {ISDNButtonType::Abort, "TBAbortConnection"}};
    for (const auto& [Type, Call] : Rows) {
        SCOPED_TRACE(Call);
        Toolbox.ClearCalls();
        Button.SetIsdnButton(Type);
        Button.click();
        // The whole list of call names is compared, so a button that made a second call besides
        // its own would fail here too.
        EXPECT_EQ(Toolbox.CallNames(), QStringList{QString::fromLatin1(Call)});
        EXPECT_EQ(Toolbox.Calls()[0].Cid, 6);
    }
}

}  // namespace
