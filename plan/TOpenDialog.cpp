#include "plan/TOpenDialog.h"

#include "platform/os/FileNames.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

std::function<QString(const TOpenDialog&)> TOpenDialog::TestAnswer;

namespace {
// "Bilder|*.bmp;*.jpg|Alle|*.*" becomes "Bilder (*.bmp *.jpg);;Alle (*.*)".
QString QtFilter(const QString& Filter)
{
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Result;
    for (int i = 0; i + 1 < Parts.size(); i += 2)
        Result << Parts[i] + QStringLiteral(" (") + QString(Parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                      QLatin1Char(')');
    return Result.join(QStringLiteral(";;"));
}
}  // namespace

bool TOpenDialog::Execute()
{
    QString Chosen;
    if (TestAnswer) {
        Chosen = TestAnswer(*this);
    } else {
        // The dialog belongs to the window that asks: a modal window on top
        // (the settings, which ask through the plan screen's dialog) rather
        // than the owner the dialog was made for, which lies beneath it.
        QWidget* Owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : Parent;
        QFileDialog Dialog(Owner, Title, NativePath(InitialDir), QtFilter(Filter));
        // The name "(ohne)" stands for no file: the caller wants a folder,
        // which may hold no file yet (a new mail folder).
        Dialog.setFileMode(FileName == QLatin1String("(ohne)") ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        Dialog.setDefaultSuffix(DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1) : DefaultExt);
        if (!FileName.isEmpty())
            Dialog.selectFile(FileName);
        if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty())
            Chosen = Dialog.selectedFiles().first();
    }
    if (Chosen.isEmpty())
        return false;
    if (!DefaultExt.isEmpty() && QFileInfo(Chosen).suffix().isEmpty())
        Chosen += (DefaultExt.startsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + DefaultExt;
    FileName = Chosen;
    return true;
}
