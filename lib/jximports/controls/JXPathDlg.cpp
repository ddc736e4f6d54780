/*
 * Lets the user choose a folder or a file to open, through an installed runner or, without one,
 * through real Qt dialogs. Execute packs the settings into a request, calls OnShow, runs the
 * dialog, calls OnClose and takes over path, display name and icons after a choice. While the
 * folder tree is open, a change of the current folder goes through the request's Allow callback to
 * OnChange, and the answer switches the OK button.
 */
#include "lib/jximports/controls/JXPathDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

TFolderDialogRunner& FolderRunner()
{
    // A local static is built on first use, so a runner can be installed during the start-up of
    // other static objects as well.
    static TFolderDialogRunner Runner;
    return Runner;
}

TOpenFileDialogRunner& OpenRunner()
{
    static TOpenFileDialogRunner Runner;
    return Runner;
}

std::optional<QString> ShowFolderTree(const TFolderRequest& Request)
{
    TJXFolderTreeDialog Dialog(Request, Request.Owner);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Dialog.SelectedPath();
}

std::optional<QString> ShowOpenFile(const TOpenFileRequest& Request)
{
    // Qt's own dialog: the same on every desktop, and scriptable.
    QFileDialog Dialog(Request.Owner, Request.Title, Request.InitialDir);
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setNameFilters(Request.NameFilters);
    // FilterIndex 2 picks NameFilters[1]; 0 or a number past the end leaves the dialog's own
    // choice.
    if (Request.FilterIndex >= 1 && Request.FilterIndex <= Request.NameFilters.size())
        Dialog.selectNameFilter(Request.NameFilters[Request.FilterIndex - 1]);
    Dialog.setDefaultSuffix(Request.DefaultExt);
    if (!Request.FileName.isEmpty())
        Dialog.selectFile(Request.FileName);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return Dialog.selectedFiles().first();
}

QString StandardFolder(QStandardPaths::StandardLocation Location)
{
    const QString Folder = QStandardPaths::writableLocation(Location);
    // Qt may name a folder that does not exist or none at all; both end at the file-system root.
    return !Folder.isEmpty() && QFileInfo(Folder).isDir() ? Folder : QDir::rootPath();
}

// The folder's icon drawn over the bitmap's brush colour.
QImage IconImage(const QIcon& Icon, int Size, QIcon::State State)
{
    QImage I(Size, Size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the opaque fill also shows through wherever the icon
    // is transparent.
    I.fill(QColor(0x01, 0x01, 0x01));
    QPainter P(&I);
    Icon.paint(&P, QRect(0, 0, Size, Size), Qt::AlignCenter, QIcon::Normal, State);
    return I;
}

}  // namespace

QString ResolveRootFolder(TJXPDRootFolder Root, const QString& RootUser)
{
    if (!RootUser.isEmpty())
        return QFileInfo(RootUser).isDir() ? QFileInfo(RootUser).absoluteFilePath() : QDir::rootPath();
    switch (Root) {
    case rfDesktop:
    case rfDeskTopOnly:
        return StandardFolder(QStandardPaths::DesktopLocation);
    case rfEigeneDateien:
        return StandardFolder(QStandardPaths::DocumentsLocation);
    case rfStartProgramme:
    case rfStartMenue:
        return StandardFolder(QStandardPaths::ApplicationsLocation);
    // These have no matching standard location here and start at the file-system root.
    case rfArbeitsplatz:
    case rfNetzDFUE:
    case rfNetzwerk:
        break;
    }
    return QDir::rootPath();
}

void SetFolderDialogRunner(TFolderDialogRunner Runner)
{
    FolderRunner() = std::move(Runner);
}

void SetOpenFileDialogRunner(TOpenFileDialogRunner Runner)
{
    OpenRunner() = std::move(Runner);
}

std::optional<QString> RunOpenFileDialog(const TOpenFileRequest& Request)
{
    return OpenRunner() ? OpenRunner()(Request) : ShowOpenFile(Request);
}

QStringList NameFiltersOf(const QString& Filter)
{
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Result;
    // Walks in pairs: "Text|*.txt;*.log|All" gives "Text (*.txt *.log)", and the last part without
    // a pattern is dropped.
    for (int I = 0; I + 1 < Parts.size(); I += 2) {
        QString Patterns = Parts[I + 1];
        Patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        Result << Parts[I] + QStringLiteral(" (") + Patterns + QLatin1Char(')');
    }
    return Result;
}

// ---------------------------------------------------------------------------

TJXFolderTreeDialog::TJXFolderTreeDialog(const TFolderRequest& Request, QWidget* Parent)
    : QDialog(Parent), FRequest(Request)
{
    setWindowTitle(QStringLiteral("Ordner suchen"));
    FTitle = new QLabel(Request.Title, this);
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    FModel->setRootPath(Request.Root);
    FTree = new QTreeView(this);
    FTree->setModel(FModel);
    // Column 0 holds the folder name; the size, type and date columns are hidden.
    for (int Column = 1; Column < FModel->columnCount(); ++Column)
        FTree->hideColumn(Column);
    FTree->header()->hide();
    FTree->setRootIndex(FModel->index(Request.Root));
    FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FTitle);
    Layout->addWidget(FTree);
    Layout->addWidget(FButtons);
    resize(360, 420);
    // setModel created the selection model, so this connection has to come after it, and before
    // Select so that the preset folder is reported.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionChanged(); });
    Select(Request.Path);
    // Select signals nothing for an empty or unknown path, and OK would then stay enabled with no
    // folder chosen.
    SelectionChanged();
}

void TJXFolderTreeDialog::Select(const QString& Path)
{
    if (Path.isEmpty())
        return;
    const QModelIndex Index = FModel->index(Path);
    if (!Index.isValid())
        return;
    FTree->setCurrentIndex(Index);
    FTree->scrollTo(Index);
}

QString TJXFolderTreeDialog::SelectedPath() const
{
    const QModelIndex Index = FTree->currentIndex();
    return Index.isValid() ? FModel->filePath(Index) : QString();
}

bool TJXFolderTreeDialog::OkEnabled() const
{
    return FButtons->button(QDialogButtonBox::Ok)->isEnabled();
}

void TJXFolderTreeDialog::SelectionChanged()
{
    const QString Path = SelectedPath();
    // An empty path disables OK without asking Allow.
    bool Allow = !Path.isEmpty();
    if (Allow && FRequest.Allow)
        Allow = FRequest.Allow(Path);
    FButtons->button(QDialogButtonBox::Ok)->setEnabled(Allow);
}

// ---------------------------------------------------------------------------

TJXPathDlg::TJXPathDlg(QObject* Owner) : QObject(Owner) {}

QString TJXPathDlg::Cased(const QString& S) const
{
    switch (FCharCase) {
    case ecUpperCase:
        return S.toUpper();
    case ecLowerCase:
        return S.toLower();
    case ecNormal:
        break;
    }
    return S;
}

static QString DisplayNameOf(const QString& Path)
{
    // "/srv/data" gives "data"; "/" and a path ending in a slash have no file name and are
    // returned whole.
    const QString Name = QFileInfo(Path).fileName();
    return Name.isEmpty() ? Path : Name;
}

bool TJXPathDlg::Execute()
{
    TFolderRequest Request;
    Request.Owner = qobject_cast<QWidget*>(parent());
    Request.Path = FPath;
    Request.Root = ResolveRootFolder(FRoot, FRootUser);
    // Works on a copy, so FTitle keeps its bars.
    Request.Title = QString(FTitle).replace(QLatin1Char('|'), QLatin1Char('\n'));
    Request.Allow = [this](const QString& Path) {
        // Starts as true for a non-empty path, so a handler that leaves Allow alone accepts the
        // folder.
        bool Allow = !Path.isEmpty();
        if (OnChange)
            OnChange(this, Cased(Path), DisplayNameOf(Path), Allow);
        return Allow;
    };
    if (OnShow)
        OnShow(this);
    const std::optional<QString> Chosen =
        FolderRunner() ? FolderRunner()(Request) : ShowFolderTree(Request);
    // Runs after a cancel too, and before the new values are stored: Path and PathName still
    // return the old choice here.
    if (OnClose)
        OnClose(this);
    if (!Chosen)
        return false;
    // The display name and the icons come from the path as chosen, since a changed case could name
    // a different folder on a case-sensitive system; FPath alone gets the case conversion.
    FPathName = Chosen->isEmpty() ? QString() : DisplayNameOf(*Chosen);
    FPath = Cased(*Chosen);
    const QFileIconProvider Provider;
    const QIcon Icon = Provider.icon(QFileInfo(*Chosen));
    LargeIcon = IconImage(Icon, 32, QIcon::Off);
    LargeOpenIcon = IconImage(Icon, 32, QIcon::On);
    SmallIcon = IconImage(Icon, 16, QIcon::Off);
    SmallOpenIcon = IconImage(Icon, 16, QIcon::On);
    return true;
}
