// The file dialogs of the chart and glyph editors show the pictures of a
// folder whatever the case of their extension: chart pictures and glyphs come
// from Windows folders ("gzsdefault.BMP").
#include "tools/designer/editors/Editors.h"
#include "tests/designer/DesignerDrive.h"
#include "tests/support/QtPrint.h"
#include "tools/designer/editors/GlyphsEditor.h"
#include "tools/designer/editors/Verbs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace DesignTime;

namespace {

// The files a file dialog set to the filter's first entry lists: its
// patterns, matched as the dialog matches them.
QStringList Listed(const QString& Folder, const QString& Filter)
{
    const QString First = Filter.section(QStringLiteral(";;"), 0, 0);
    const QString Patterns = First.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
    return QDir(Folder).entryList(QDir::nameFiltersFromString(Patterns), QDir::Files, QDir::Name);
}

}  // namespace

TEST(DesignerFileDialogs, PictureFiltersListPicturesWhateverTheCaseOfTheirExtension)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    for (const char* Name : {"gzsdefault.BMP", "zahn.bmp", "knopf.png", "knopf2.PNG", "symbol.ico", "notiz.txt"}) {
        QFile F(Dir.filePath(QLatin1String(Name)));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(Listed(Dir.path(), ZahnschemaFilter()), (QStringList{"gzsdefault.BMP", "zahn.bmp"}));
    EXPECT_EQ(Listed(Dir.path(), TJXButtonGlyphsPropEdit::Filter()),
              (QStringList{"gzsdefault.BMP", "knopf.png", "knopf2.PNG", "symbol.ico", "zahn.bmp"}));
    EXPECT_EQ(Listed(Dir.path(), GlyphFilter()),
              (QStringList{"gzsdefault.BMP", "knopf.png", "knopf2.PNG", "symbol.ico", "zahn.bmp"}));
}

// The chart's "Zahnschema wählen ..." dialog shows its filter as "*.bmp" and
// lists the pictures of a folder whatever the case of their extension.
TEST(DesignerFileDialogs, TheChartPictureDialogShowsAPlainPatternAndListsEveryCase)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    for (const char* Name : {"gzsdefault.BMP", "zahn.bmp", "knopf.png", "notiz.txt"}) {
        QFile F(Dir.filePath(QLatin1String(Name)));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }
    QDesignerFormWindowInterface* Form =
        OpenForm(FormHead + QStringLiteral("  <widget class=\"TZahnSchema\" name=\"ctl\"/>\n </widget>\n</ui>\n"));
    QWidget* Chart = Form->mainContainer()->findChild<QWidget*>(QStringLiteral("ctl"));
    ASSERT_NE(Chart, nullptr);
    QStringList Filters, Shown;
    WhenShownFromPlugin<QFileDialog>([&](QFileDialog& D) {
        Filters = D.nameFilters();
        D.setDirectory(Dir.path());
        auto* View = D.findChild<QListView*>(QStringLiteral("listView"));
        auto* Model = D.findChild<QFileSystemModel*>();
        if (View && Model) {
            const QModelIndex Root = Model->index(Dir.path());
            QTest::qWaitFor([&] { return Model->rowCount(Root) > 0 && !Model->canFetchMore(Root); });
            QTest::qWait(200);
            for (int Row = 0; Row < Model->rowCount(Root); ++Row) {
                const QModelIndex File = Model->index(Row, 0, Root);
                if (Model->flags(File) & Qt::ItemIsEnabled)
                    Shown << Model->fileName(File);
            }
        }
        D.reject();
    });
    RunVerb(Chart, DesignTime::Verbs::Zahnschema);
    Shown.sort();
    EXPECT_EQ(Filters, QStringList{"Zahnschemata (*.bmp)"});
    EXPECT_EQ(Shown, (QStringList{"gzsdefault.BMP", "zahn.bmp"}));
    Form->close();
}
