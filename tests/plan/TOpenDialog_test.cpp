// The plan screen's open-file dialog as callers preset and run it.
#include "plan/TOpenDialog.h"

#include <gtest/gtest.h>

// Runs the dialog with a scripted answer in place of the user and compares the result and
// FileName. The default extension is added only when the answer has none, with or without its own
// dot: both "bmp" and ".bmp" give "/p/bild.bmp".
TEST(TOpenDialogTest, ExecuteGivesTheChosenFileWithTheDefaultExtensionOrFalseOnCancel)
{
    struct Case {
        const char* Name;
        QString Answer, DefaultExt;
        bool Chosen;
        QString FileName;
    };
    const Case Cases[] = {
        {"with extension", QStringLiteral("/p/bild.jpg"), QStringLiteral("bmp"), true, QStringLiteral("/p/bild.jpg")},
        {"without extension", QStringLiteral("/p/bild"), QStringLiteral("bmp"), true, QStringLiteral("/p/bild.bmp")},
        {"extension given with dot", QStringLiteral("/p/bild"), QStringLiteral(".bmp"), true, QStringLiteral("/p/bild.bmp")},
        {"cancelled", QString(), QStringLiteral("bmp"), false, QStringLiteral("alt.bmp")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TOpenDialog od;
        od.Title = QStringLiteral("Bild laden");
        od.Filter = QStringLiteral("Bilder|*.bmp;*.jpg");
        // This preset must survive a cancel, which the null answer stands for.
        od.FileName = QStringLiteral("alt.bmp");
        od.DefaultExt = C.DefaultExt;
        TOpenDialog::TestAnswer = [&](const TOpenDialog& D) {
            EXPECT_EQ(D.Title, QStringLiteral("Bild laden"));
            return C.Answer;
        };
        EXPECT_EQ(od.Execute(), C.Chosen);
        EXPECT_EQ(od.FileName, C.FileName);
    }
    // The hook is static and its lambda refers to the loop's variables, so it must not outlast
    // them.
    TOpenDialog::TestAnswer = nullptr;
}
