// The file dialogs of the chart and glyph editors show the pictures of a
// folder whatever the case of their extension: chart pictures and glyphs come
// from Windows folders ("gzsdefault.BMP").
#include "tools/designer/editors/Editors.h"
#include "tests/support/QtPrint.h"
#include "tools/designer/editors/GlyphsEditor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
