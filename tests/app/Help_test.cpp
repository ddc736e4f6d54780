// The help installed beside the executable, shown whatever folder serves as
// the program folder.
#include "platform/help/HelpService.h"
#include "platform/help/THelpViewer.h"

#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A program folder of its own, as scripts/run's run folder or a folder on a
// share, holds no "Hilfe": the contents and the index come from the help
// beside the executable, not the page that says there is none.
TEST(ProgramHelp, AProgramFolderWithoutHelpShowsTheHelpBesideTheExecutable)
{
    QTemporaryDir Program;
    ASSERT_TRUE(Program.isValid());
    TViewerHelpService Service;
    Service.SetHelpFile(Program.path() + QStringLiteral("/QUORBEL.HLP"));
    Service.ShowContents();
    ASSERT_NE(Service.Viewer(), nullptr);
    EXPECT_NE(Service.Viewer()->PageTitle(), QStringLiteral("Hilfe"));
    EXPECT_GT(Service.Viewer()->lstIndex->count(), 0);
    Service.ShowContext(43);
    EXPECT_NE(Service.Viewer()->PageTitle(), QStringLiteral("Hilfe"));
}
