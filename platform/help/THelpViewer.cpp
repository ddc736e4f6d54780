#include "platform/help/THelpViewer.h"

#include "platform/os/FileNames.h"
#include "platform/os/Roots.h"

#include <QApplication>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString ContentsFallback = QStringLiteral("HELP_Contents");

// Links name pages in any case, as the map does.
class THelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    void doSetSource(const QUrl& Name, QTextDocument::ResourceType Type) override
    {
        QUrl Url = source().isValid() && Name.isRelative() ? source().resolved(Name) : Name;
        QString Found;
        if (Url.isLocalFile() && FindFileNoCase(Url.toLocalFile(), Found)) {
            const QString Fragment = Url.fragment();
            Url = QUrl::fromLocalFile(Found);
            Url.setFragment(Fragment);
        }
        QTextBrowser::doSetSource(Url, Type);
    }
};

QString TitleOfPage(const QString& PageFile)
{
    QFile File(PageFile);
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression Title(QStringLiteral("<title>([^<]*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch Match = Title.match(QString::fromUtf8(File.readAll()));
    return Match.hasMatch() ? Match.captured(1).trimmed() : QFileInfo(PageFile).completeBaseName();
}

// The map of a help file "...\QUORBEL.HLP": "Hilfe\QUORBEL.hpj" beside it.
// The help is installed beside the executable, like the factory data; a
// program folder of its own (a run folder, a folder on a share) usually holds
// none, so the executable's folder is asked next.
QString ProjectFileOf(const QString& HelpFile)
{
    const QString Native = NativePath(HelpFile);
    const QFileInfo Info(Native);
    const QString Name = Info.completeBaseName() + QStringLiteral(".hpj");
    const QString Project = JoinPath(Info.path(), QStringLiteral("Hilfe"), Name);
    QString Found;
    if (FindFileNoCase(Project, Found) ||
        FindFileNoCase(JoinPath(QCoreApplication::applicationDirPath(), QStringLiteral("Hilfe"), Name), Found))
        return Found;
    return Project;
}

// The viewer opens on the screen of the window that asked for it and keeps
// all of itself, frame included, on that screen's free area: a place it had
// before, a window placed low or a smaller screen would otherwise put its
// lower part and its buttons out of reach.
void AufDenSchirm(QWidget& Viewer, const QWidget* Frager)
{
    const QScreen* Schirm = Frager ? Frager->screen() : Viewer.screen();
    if (!Schirm)
        return;
    const QRect Frei = Schirm->availableGeometry();
    const QSize Rahmen = Viewer.frameGeometry().size() - Viewer.size();
    const QSize Groesse = Viewer.size().boundedTo(Frei.size() - Rahmen);
    if (Groesse != Viewer.size())
        Viewer.resize(Groesse);
    QPoint Ort = Viewer.frameGeometry().topLeft();
    // A viewer that was never placed is left to the window manager, which
    // puts a window without a parent where it likes, with some below the
    // screen's bottom edge; it opens centred over the window that asked, as
    // it does over a modal dialog.
    const bool Platziert = Viewer.testAttribute(Qt::WA_Moved);
    if (!Platziert) {
        const QRect Ueber = Frager && Frager != &Viewer && Frager->isVisible() ? Frager->frameGeometry() : Frei;
        Ort = Ueber.center() - QPoint((Groesse.width() + Rahmen.width()) / 2, (Groesse.height() + Rahmen.height()) / 2);
    }
    if (!Platziert || !Frei.contains(QRect(Ort, Groesse + Rahmen))) {
        Ort.setX(std::clamp(Ort.x(), Frei.left(), Frei.right() + 1 - Groesse.width() - Rahmen.width()));
        Ort.setY(std::clamp(Ort.y(), Frei.top(), Frei.bottom() + 1 - Groesse.height() - Rahmen.height()));
        Viewer.move(Ort);
    }
}
}  // namespace

void THelpViewer::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(Event);
}

// The splitter knows its panes' widths only once the window is laid out.
void THelpViewer::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    FitIndexPane();
}

QString MissingHelpPageText(int HelpContext)
{
    return QStringLiteral("Zu diesem Thema ist keine Hilfeseite vorhanden.") + QStringLiteral(" (Hilfe-Kontext ") +
           QString::number(HelpContext) + QStringLiteral(")");
}

THelpViewer::THelpViewer(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHilfe"));
    setWindowTitle(QStringLiteral("Hilfe"));
    resize(760, 520);
    btnInhalt = new QPushButton(QStringLiteral("&Inhalt"), this);
    btnZurueck = new QPushButton(QStringLiteral("&Zurück"), this);
    btnVor = new QPushButton(QStringLiteral("&Vor"), this);
    btnZurueck->setEnabled(false);
    btnVor->setEnabled(false);
    edIndex = new QLineEdit(this);
    edIndex->setPlaceholderText(QStringLiteral("Suchbegriff eingeben"));
    lstIndex = new QListWidget(this);
    txtSeite = new THelpBrowser(this);
    txtSeite->setOpenExternalLinks(true);

    auto* Buttons = new QHBoxLayout;
    for (QPushButton* Button : {btnInhalt, btnZurueck, btnVor})
        Buttons->addWidget(Button);
    Buttons->addStretch();
    auto* IndexPane = new QWidget(this);
    auto* IndexLayout = new QVBoxLayout(IndexPane);
    IndexLayout->setContentsMargins(0, 0, 0, 0);
    IndexLayout->addWidget(edIndex);
    IndexLayout->addWidget(lstIndex);
    Splitter = new QSplitter(this);
    Splitter->addWidget(IndexPane);
    Splitter->addWidget(txtSeite);
    Splitter->setStretchFactor(1, 3);
    Splitter->setSizes({200, 560});
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Buttons);
    Layout->addWidget(Splitter);

    connect(btnInhalt, &QPushButton::clicked, this, [this] { ShowContentsPage(); });
    connect(btnZurueck, &QPushButton::clicked, txtSeite, &QTextBrowser::backward);
    connect(btnVor, &QPushButton::clicked, txtSeite, &QTextBrowser::forward);
    connect(txtSeite, &QTextBrowser::backwardAvailable, btnZurueck, &QPushButton::setEnabled);
    connect(txtSeite, &QTextBrowser::forwardAvailable, btnVor, &QPushButton::setEnabled);
    connect(edIndex, &QLineEdit::textChanged, this, [this](const QString& Text) { FilterIndex(Text); });
    connect(lstIndex, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* Item) { ShowFile(Item->data(Qt::UserRole).toString()); });
    connect(lstIndex, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { ShowFile(Item->data(Qt::UserRole).toString()); });
}

void THelpViewer::SetMap(const THelpMap& Value)
{
    Map = Value;
    txtSeite->setSearchPaths({Map.Folder});
    FillIndex();
}

void THelpViewer::FillIndex()
{
    lstIndex->clear();
    QStringList Seen;
    for (const THelpTopic& Topic : Map.Topics) {
        const QString File = Map.PageFileOf(Topic.Name);
        if (File.isEmpty() || Seen.contains(File))
            continue;
        Seen << File;
        auto* Item = new QListWidgetItem(TitleOfPage(File), lstIndex);
        Item->setData(Qt::UserRole, File);
    }
    lstIndex->sortItems();
    FilterIndex(edIndex->text());
    if (isVisible())
        FitIndexPane();
}

// The index pane widens to its longest title, so no title ends cut off behind
// a sideways scroll bar; the page keeps at least half of the window.
void THelpViewer::FitIndexPane()
{
    const QList<int> Sizes = Splitter->sizes();
    int Total = 0;
    for (int Size : Sizes)
        Total += Size;
    if (Total <= 0)
        return;
    const int Needed = lstIndex->sizeHintForColumn(0) + 2 * lstIndex->frameWidth() +
                       lstIndex->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstIndex) + 4;
    const int Index = std::min(Needed, Total / 2);
    if (Index > Sizes.first())
        Splitter->setSizes({Index, Total - Index});
}

void THelpViewer::FilterIndex(const QString& Text)
{
    for (int Row = 0; Row < lstIndex->count(); ++Row) {
        QListWidgetItem* Item = lstIndex->item(Row);
        Item->setHidden(!Item->text().contains(Text.trimmed(), Qt::CaseInsensitive));
    }
}

void THelpViewer::ShowContentsPage()
{
    const QString File =
        Map.PageFileOf(Map.ContentsTopic.isEmpty() ? ContentsFallback : Map.ContentsTopic);
    if (File.isEmpty())
        ShowMissing(MissingHelpPageText(1));
    else
        ShowFile(File);
}

void THelpViewer::ShowFile(const QString& PageFile)
{
    txtSeite->setSource(QUrl::fromLocalFile(PageFile));
}

void THelpViewer::ShowMissing(const QString& Text)
{
    txtSeite->setHtml(QStringLiteral("<html><head><title>Hilfe</title></head><body><p>") + Text.toHtmlEscaped() +
                      QStringLiteral("</p></body></html>"));
}

QString THelpViewer::PageTitle() const
{
    return txtSeite->documentTitle();
}

TViewerHelpService::TViewerHelpService() : HelpFile(JoinPath(ProgramDir(), QStringLiteral("QUORBEL.HLP"))) {}

// At the end of the process the application, and with it the right to delete
// widgets, may be gone already.
TViewerHelpService::~TViewerHelpService()
{
    if (QApplication::instance() && Window)
        delete Window;
}

void TViewerHelpService::SetHelpFile(const QString& Value)
{
    HelpFile = Value;
    MapLoaded = false;
}

void TViewerHelpService::LoadMap()
{
    if (MapLoaded)
        return;
    Map.Load(ProjectFileOf(HelpFile));
    MapLoaded = true;
    if (Window)
        Window->SetMap(Map);
}

THelpViewer& TViewerHelpService::BringUp()
{
    LoadMap();
    if (!Window) {
        Window = new THelpViewer;
        Window->SetMap(Map);
    }
    // Asked from a modal box or dialog, the viewer goes above it as a modal
    // window of its own, so it takes input; otherwise it stays beside the
    // program's windows.
    // Asked from a window that stays on top (the report preview), it stays on
    // top as well, or it would open out of reach behind that window.
    QWidget* Modal = QApplication::activeModalWidget();
    const Qt::WindowModality Wanted = Modal ? Qt::ApplicationModal : Qt::NonModal;
    const bool OnTop = Modal && Modal != Window && (Modal->window()->windowFlags() & Qt::WindowStaysOnTopHint);
    if (Modal != Window &&
        (Window->windowModality() != Wanted || Window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != OnTop)) {
        Window->hide();
        Window->setWindowModality(Wanted);
        Window->setWindowFlag(Qt::WindowStaysOnTopHint, OnTop);
    }
    const QWidget* Frager = Modal && Modal != Window ? Modal : QApplication::activeWindow();
    AufDenSchirm(*Window, Frager);
    Window->show();
    // The frame of a window is known only once it is shown: the first
    // placement saw none, so the whole window is kept on the screen again.
    AufDenSchirm(*Window, Frager);
    Window->raise();
    Window->activateWindow();
    return *Window;
}

void TViewerHelpService::ShowTopicOrMissing(const QString& Topic, const QString& MissingText)
{
    THelpViewer& Viewer = BringUp();
    const QString File = Map.PageFileOf(Topic);
    if (File.isEmpty())
        Viewer.ShowMissing(MissingText);
    else
        Viewer.ShowFile(File);
}

void TViewerHelpService::ShowContents()
{
    LoadMap();
    ShowTopicOrMissing(Map.ContentsTopic.isEmpty() ? ContentsFallback : Map.ContentsTopic, MissingHelpPageText(1));
}

void TViewerHelpService::ShowContext(int HelpContext)
{
    LoadMap();
    ShowTopicOrMissing(Map.TopicOf(HelpContext), MissingHelpPageText(HelpContext));
}

void TViewerHelpService::ShowTopic(const QString& TopicName)
{
    ShowTopicOrMissing(TopicName, QStringLiteral("Zu diesem Thema ist keine Hilfeseite vorhanden."));
}
