#include "lib/jximports/controls/FileDialogColumns.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

namespace {

const char* const Angepasst = "quorbelSpaltenAngepasst";

void SpaltenAnpassen(QTreeView& Liste)
{
    // The name keeps the room the dialog gives it; the rest fit.
    for (int Spalte = 1; Spalte < Liste.header()->count(); ++Spalte)
        Liste.resizeColumnToContents(Spalte);
}

class TFileDialogFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show)
            if (auto* Dialog = qobject_cast<QFileDialog*>(Watched))
                FitFileDialogColumns(*Dialog);
        return false;
    }
};

}  // namespace

void FitFileDialogColumns(QFileDialog& Dialog)
{
    auto* Liste = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* Modell = Dialog.findChild<QFileSystemModel*>();
    if (!Liste || !Modell)
        return;  // the window system's own dialog
    if (!Dialog.property(Angepasst).toBool()) {
        Dialog.setProperty(Angepasst, true);
        // The entries are sorted after the folder is read: fit once that is done.
        QObject::connect(Modell, &QFileSystemModel::directoryLoaded, Liste,
                         [Liste] { QTimer::singleShot(0, Liste, [Liste] { SpaltenAnpassen(*Liste); }); });
    }
    SpaltenAnpassen(*Liste);
}

void FitFileDialogColumnsOnShow(QApplication& App)
{
    App.installEventFilter(new TFileDialogFilter(&App));
}
