/*
 * Runs a backup, restore or copy step behind a window with a warning text and a progress bar. The
 * public operations differ in page, title and failure text and pass a lambda to Run, which creates
 * the worker, ties its callbacks to the bar and the status line, and reports the outcome. The work
 * runs inside the call, with processEvents keeping the window painted and FBusy barring its
 * closing meanwhile.
 */
#include "core/TfrmBackup.h"

#include "core/PrGlobal.h"
#include "core/TDatenSicherung.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

// Points to the window created last; a destructor leaves it alone when a newer window has taken
// the place.
TfrmBackup* frmBackup = nullptr;

namespace {
// Starts in lower case because it completes the sentence that the page texts leave open at their
// comma.
const QString Support = QStringLiteral(
    "merken Sie sich die unten angezeigten Informationen und wenden Sie sich an den KALVOR-Support! ");
const QString Gesichert = QStringLiteral("Die Datensicherung wurde abgebrochen.");

// The links an operation left out, the first ten by name.
QString AusgelassenText(const QStringList& Links)
{
    constexpr int Genannt = 10;
    QString Text = QStringLiteral("Verknüpfungen werden nicht mitkopiert. Ausgelassen wurde:");
    for (const QString& Link : Links.mid(0, Genannt))
        Text += QChar(13) + QDir::toNativeSeparators(Link);
    // With 12 links ten are named and the tail reads "und 2 weitere"; with exactly ten there is no
    // tail.
    if (Links.size() > Genannt)
        Text += QChar(13) + QStringLiteral("und %1 weitere").arg(Links.size() - Genannt);
    return Text;
}
}  // namespace

TfrmBackup::TfrmBackup(QWidget* Owner) : TForm(Owner)
{
    frmBackup = this;
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Daten sichern"));
    setFixedSize(557, 143);
    Notebook = new QStackedWidget(this);
    // The object names are the keys that ShowPage compares with and the Run calls pass.
    Notebook->addWidget(Page(QStringLiteral("BackupAuto"),
                             QStringLiteral("Achtung ! Vor der Tabellenüberprüfung werden sämtliche Daten gesichert. "
                                            "Sollte die Festplatte über einen längeren Zeitraum nicht arbeiten, ") +
                                 Support));
    Notebook->addWidget(Page(QStringLiteral("Backup"),
                             QStringLiteral("Achtung ! Sollte während der Datensicherung die Festplatte über einen "
                                            "längeren Zeitraum nicht arbeiten, ") +
                                 Support));
    Notebook->addWidget(Page(QStringLiteral("Restore"),
                             QStringLiteral("Achtung ! Sollte während der Rücksicherung die Festplatte über einen "
                                            "längeren Zeitraum nicht arbeiten, ") +
                                 Support));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 6, 6, 0);
    Layout->addWidget(Notebook, 1);
    Layout->addWidget(ProgressBar);
    Layout->addWidget(StatusBar);
}

TfrmBackup::~TfrmBackup()
{
    if (frmBackup == this)
        frmBackup = nullptr;
}

QLabel* TfrmBackup::Page(const QString& Name, const QString& Text)
{
    auto* Label = new QLabel(Text, this);
    Label->setObjectName(Name);
    Label->setWordWrap(true);
    Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
    return Label;
}

// A name that matches no page leaves the page shown before, as with ClearDirectory and
// CopyDataFiles.
void TfrmBackup::ShowPage(const QString& PageName)
{
    for (int Index = 0; Index < Notebook->count(); ++Index)
        if (Notebook->widget(Index)->objectName() == PageName)
            Notebook->setCurrentIndex(Index);
}

void TfrmBackup::FormCloseQuery(bool& CanClose)
{
    // processEvents lets a click on the close box through in the middle of a copy.
    CanClose = !FBusy;
}

// The window is shown here and stays open afterwards; hiding it is left to the caller.
bool TfrmBackup::Run(const QString& PageName, const QString& Abgebrochen, const std::function<bool(TDatenSicherung&)>& Work)
{
    ShowPage(PageName);
    TDatenSicherung Sicherung(Settings.DatenPfad);
    Sicherung.OnStart = [this](int Maximum) {
        // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at least
        // 1.
        ProgressBar->setRange(0, qMax(Maximum, 1));
        ProgressBar->setValue(0);
        QCoreApplication::processEvents();
    };
    Sicherung.OnStep = [this](const QString& Text) {
        StatusBar->showMessage(Text);
        QCoreApplication::processEvents();
        // Stops at the maximum: announced 3 and called 5 times, the bar goes 1, 2, 3, 3, 3.
        ProgressBar->setValue(qMin(ProgressBar->value() + 1, ProgressBar->maximum()));
    };
    // Set before the window appears, so that a close request in the first processEvents is already
    // refused.
    FBusy = true;
    show();
    QCoreApplication::processEvents();
    bool Ok = false;
    try {
        Ok = Work(Sicherung);
    } catch (const std::exception& Error) {
        // Ok is still false here, so an exception ends like a reported failure and FBusy is reset
        // below.
        Sicherung.Fehler = QString::fromUtf8(Error.what());
    }
    FBusy = false;
    // Left-out links are a warning after a success and do not change the result.
    if (!Ok)
        MessageDlg(Abgebrochen + QChar(13) + Sicherung.Fehler, mtError,
                   mbOK);
    else if (!Sicherung.Ausgelassen.isEmpty())
        MessageDlg(AusgelassenText(Sicherung.Ausgelassen), mtWarning, mbOK);
    return Ok;
}

bool TfrmBackup::RunAutoBackup(const QString& Ziel)
{
    return Run(QStringLiteral("BackupAuto"), Gesichert, [&](TDatenSicherung& S) { return S.AutoBackup(Ziel); });
}

bool TfrmBackup::RunBackup(const QString& Ziel)
{
    setWindowTitle(QStringLiteral("Daten sichern nach ") + Ziel);
    // The lambda may hold Ziel by reference because Run calls it before returning.
    return Run(QStringLiteral("Backup"), Gesichert, [&](TDatenSicherung& S) { return S.Backup(Ziel); });
}

bool TfrmBackup::RunRestore(const QString& Quelle)
{
    setWindowTitle(QStringLiteral("Daten zurücklesen von") + QLatin1Char(' ') + Quelle);
    return Run(QStringLiteral("Restore"), QStringLiteral("Die Rücksicherung wurde abgebrochen."), [&](TDatenSicherung& S) { return S.Restore(Quelle); });
}

bool TfrmBackup::ClearDirectory(const QString& Ordner)
{
    return Run(QString(), Gesichert, [&](TDatenSicherung& S) { return S.ClearDirectory(Ordner); });
}

bool TfrmBackup::CopyDataFiles(const QString& Quelle, const QString& Ziel)
{
    return Run(QString(), Gesichert, [&](TDatenSicherung& S) { return S.CopyDataFiles(Quelle, Ziel); });
}
