#pragma once
// Choosing a folder: a tree of the file system's folders with OK and cancel,
// whose OK a handler can refuse per folder, and the open-file dialog of the
// path edit. Both run through a settable runner, so tests answer them without
// a window.
#include "lib/jximports/controls/ControlTypes.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QTreeView;

enum TJXPDRootFolder {
    rfDesktop,
    rfDeskTopOnly,
    rfArbeitsplatz,
    rfNetzDFUE,
    rfNetzwerk,
    rfEigeneDateien,
    rfStartProgramme,
    rfStartMenue
};

// Sender, the folder's path and display name; the handler sets Allow to
// refuse the folder (OK is disabled while it is selected).
using TJXPDAllowEvent =
    std::function<void(QObject* Sender, const QString& Path, const QString& PathName, bool& Allow)>;

// The folder the tree starts at: RootUser when it names an existing folder,
// the file-system root when it names none, else the desktop's folder for Root.
QString ResolveRootFolder(TJXPDRootFolder Root, const QString& RootUser);

struct TFolderRequest {
    QWidget* Owner = nullptr;
    QString Path;    // selected at the start
    QString Root;    // the tree's top
    QString Title;   // "|" already turned into line breaks
    // Whether OK may be pressed with this folder selected.
    std::function<bool(const QString& Path)> Allow;
};
// The chosen folder, or nothing on cancel.
using TFolderDialogRunner = std::function<std::optional<QString>(const TFolderRequest&)>;
// Installs a runner; an empty one restores the real dialog.
void SetFolderDialogRunner(TFolderDialogRunner Runner);

struct TOpenFileRequest {
    QWidget* Owner = nullptr;
    QString FileName;
    QString InitialDir;
    QStringList NameFilters;   // "Name (pattern pattern)"
    int FilterIndex = 1;       // 1-based, as stored
    QString DefaultExt;
    QString Title;
};
using TOpenFileDialogRunner = std::function<std::optional<QString>(const TOpenFileRequest&)>;
void SetOpenFileDialogRunner(TOpenFileDialogRunner Runner);
std::optional<QString> RunOpenFileDialog(const TOpenFileRequest& Request);

// "Name|pattern|Name|pattern" as the dialog's name filters.
QStringList NameFiltersOf(const QString& Filter);

// The real folder dialog: the tree, the title above it, OK and cancel.
class TJXFolderTreeDialog : public QDialog {
    Q_OBJECT
public:
    TJXFolderTreeDialog(const TFolderRequest& Request, QWidget* Parent = nullptr);

    // Selects a folder as the user would.
    void Select(const QString& Path);
    QString SelectedPath() const;
    bool OkEnabled() const;

private:
    void SelectionChanged();

    TFolderRequest FRequest;
    QFileSystemModel* FModel;
    QTreeView* FTree;
    QLabel* FTitle;
    QDialogButtonBox* FButtons;
};

class TJXPathDlg : public QObject {
    Q_OBJECT
public:
    explicit TJXPathDlg(QObject* Owner = nullptr);

    QString Path() const { return FPath; }
    void SetPath(const QString& Value) { FPath = Value; }
    TJXPDRootFolder Root() const { return FRoot; }
    void SetRoot(TJXPDRootFolder Value) { FRoot = Value; }
    QString RootUser() const { return FRootUser; }
    void SetRootUser(const QString& Value) { FRootUser = Value; }
    enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
    // Normal at creation: file names on this platform depend on case.
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value) { FCharCase = Value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }

    // True when a folder was chosen; Path, PathName and the icons then hold it.
    bool Execute();

    QString PathName() const { return FPathName; }
    QImage LargeIcon, LargeOpenIcon, SmallIcon, SmallOpenIcon;

    TJXPDAllowEvent OnChange;
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

private:
    QString Cased(const QString& S) const;

    QString FPath;
    TJXPDRootFolder FRoot = rfDesktop;
    QString FRootUser;
    TEditCharCase FCharCase = ecNormal;
    QString FTitle = QStringLiteral("Wählen Sie einen Pfad");
    QString FPathName;
};
