// The panels, the group box, the blotter and the scroll box that reports its
// steps take controls in Designer's form editor, and the saved form keeps them inside,
// for Designer and for the program alike.
#include "tests/designer/DesignerDrive.h"
#include "tests/support/QtPrint.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(DesignerContainers, AControlDroppedOnAPanelOrGroupBoxStaysInsideThroughSavingAndLoading)
{
    for (const char* Class : {"TJXPanel", "TJXEdgedPanel", "TJXGroupBox", "TMsgScrollBox", "TBlotter"}) {
        SCOPED_TRACE(Class);
        QDesignerFormWindowInterface* Form = OpenForm(FormWithDroppedNotebook(QLatin1String(Class)));
        QWidget* Box = nullptr;
        for (QWidget* W : Form->mainContainer()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (QByteArray(W->metaObject()->className()) == Class)
                Box = W;
        ASSERT_NE(Box, nullptr);
        const QString Name = Box->objectName();
        EXPECT_TRUE(Core()->widgetDataBase()->isContainer(Box));
        DropLabel(Form, Box, QStringLiteral("lblInnen"));
        QLabel* Label = Form->mainContainer()->findChild<QLabel*>(QStringLiteral("lblInnen"));
        ASSERT_NE(Label, nullptr);
        EXPECT_EQ(Label->parentWidget(), Box);
        const QString Saved = Form->contents();
        Form->close();

        QDesignerFormWindowInterface* Again = OpenForm(Saved);
        QWidget* Loaded = Again->mainContainer()->findChild<QWidget*>(Name);
        ASSERT_NE(Loaded, nullptr);
        QLabel* LoadedLabel = Again->mainContainer()->findChild<QLabel*>(QStringLiteral("lblInnen"));
        ASSERT_NE(LoadedLabel, nullptr) << Saved.toStdString();
        EXPECT_EQ(LoadedLabel->parentWidget(), Loaded);
        EXPECT_EQ(LoadedLabel->geometry(), QRect(10, 10, 80, 20));
        Again->close();

        std::unique_ptr<QWidget> Outside = LoadOutsideDesigner(Saved);
        ASSERT_NE(Outside, nullptr);
        QLabel* InProgram = Outside->findChild<QLabel*>(QStringLiteral("lblInnen"));
        ASSERT_NE(InProgram, nullptr);
        // The scroll box hands it on to its scrolling contents.
        QWidget* Holder = InProgram->parentWidget();
        while (Holder && Holder->objectName() != Name)
            Holder = Holder->parentWidget();
        EXPECT_NE(Holder, nullptr);
        EXPECT_EQ(InProgram->pos(), QPoint(10, 10));
    }
}
