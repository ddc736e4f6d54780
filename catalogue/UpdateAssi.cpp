/*
 * Runs a wizard whose pages lie in a stack and whose buttons, progress bar and close rules the
 * derived assistants share. A derived class adds its pages with AddPage; FormShow then enters page
 * 0, and moves between pages go through SetPage, which sets the buttons and hands over to
 * PageEntered. On middle pages the next button stays shut until the derived class opens it. Work
 * goes through RunStep, which keeps the form locked until the step has returned.
 */
#include "catalogue/UpdateAssi.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgResponder.h"
#include "platform/os/Exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

TUpdateAssi::TUpdateAssi(const QString& Programmname, QWidget* Owner) : TForm(Owner), Programm(Programmname)
{
    setWindowTitle(QStringLiteral("Update-Assistent"));
    resize(520, 360);
    auto* Layout = new QVBoxLayout(this);
    Notebook = new QStackedWidget;
    Layout->addWidget(Notebook, 1);
    lblFortschritt = new QLabel(QStringLiteral("Fortschritt"));
    pbFortschritt = new QProgressBar;
    lblFortschritt->hide();
    pbFortschritt->hide();
    Layout->addWidget(lblFortschritt);
    Layout->addWidget(pbFortschritt);
    auto* Knoepfe = new QHBoxLayout;
    btnZurueck = new QPushButton(QStringLiteral("< &Zurück"));
    btnWeiter = new QPushButton(QStringLiteral("&Weiter >"));
    btnAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"));
    Knoepfe->addStretch();
    Knoepfe->addWidget(btnZurueck);
    Knoepfe->addWidget(btnWeiter);
    Knoepfe->addWidget(btnAbbrechen);
    Layout->addLayout(Knoepfe);
    cbSicherung = new QCheckBox(QStringLiteral("&Ja, es liegt eine aktuelle Sicherung vor!"));
    // Kept because the last page replaces the caption and ResetFinish has to restore it.
    Weiter = btnWeiter->text();
    connect(btnZurueck, &QPushButton::clicked, this, [this] { btnZurueckClick(); });
    connect(btnWeiter, &QPushButton::clicked, this, [this] { btnWeiterClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { btnAbbrechenClick(); });
    connect(cbSicherung, &QCheckBox::toggled, this, [this](bool An) {
        // The box governs the button only on the first page; toggled elsewhere, it must not open a
        // page that waits for its own step.
        if (PageIndex() == 0)
            btnWeiter->setEnabled(An);
    });
}

QVBoxLayout* TUpdateAssi::AddPage(const QString& Name, const QString& Text)
{
    auto* Seite = new QWidget;
    Seite->setObjectName(Name);
    auto* L = new QVBoxLayout(Seite);
    auto* Label = new QLabel(Text);
    Label->setWordWrap(true);
    L->addWidget(Label);
    Notebook->addWidget(Seite);
    return L;
}

int TUpdateAssi::PageIndex() const
{
    return Notebook->currentIndex();
}

QString TUpdateAssi::PageName() const
{
    return Notebook->currentWidget() ? Notebook->currentWidget()->objectName() : QString();
}

bool TUpdateAssi::Last() const
{
    // An empty notebook counts as last too: index -1 equals 0 - 1.
    return PageIndex() == Notebook->count() - 1;
}

// The page is switched first, because the toggled handler reads the current index. PageEntered
// comes at the end, so a derived page can override the button states set here or move on at once
// through SkipPage.
void TUpdateAssi::SetPage(int Page)
{
    Notebook->setCurrentIndex(Page);
    btnZurueck->setEnabled(Page > 0);
    btnWeiter->setEnabled(false);
    if (Page == 0) {
        cbSicherung->setChecked(false);
        btnWeiter->setEnabled(cbSicherung->isChecked());
    }
    if (Page == Notebook->count() - 1) {
        btnAbbrechen->setEnabled(false);
        btnWeiter->setText(QStringLiteral("&Fertigstellen"));
        btnWeiter->setEnabled(true);
    }
    PageEntered(Page);
}

void TUpdateAssi::ResetFinish()
{
    btnAbbrechen->setEnabled(true);
    btnWeiter->setText(Weiter);
}

// The click enters the neighbouring page, with its own PageEntered, before this returns. True
// tells the caller that the skip was taken and the buttons may already belong to another page.
bool TUpdateAssi::SkipPage(bool Condition)
{
    if (!Condition)
        return false;
    if (MovingBack)
        btnZurueckClick();
    else
        btnWeiterClick();
    return true;
}

void TUpdateAssi::btnWeiterClick()
{
    if (Last()) {
        SetModalResult(mrOk);
        return;
    }
    MovingBack = false;
    MovingForward = true;
    SetPage(PageIndex() + 1);
}

void TUpdateAssi::btnZurueckClick()
{
    if (PageIndex() == 0)
        return;
    if (Last())
        ResetFinish();
    MovingBack = true;
    MovingForward = false;
    SetPage(PageIndex() - 1);
}

void TUpdateAssi::btnAbbrechenClick()
{
    SetModalResult(mrCancel);
}

void TUpdateAssi::FormShow()
{
    MessageBeep(TBeepKind::Warning);
    // With no direction set, a skip on the first page goes forward.
    MovingBack = MovingForward = false;
    SetPage(0);
    if (!qEnvironmentVariableIsEmpty("QUORBEL_TEST_TRANSCRIPT")) {
        // A process test sees the assistant and its close from the first page.
        MsgTranscriptLine(objectName() + QStringLiteral(": ") + PageName());
        QTimer::singleShot(0, this, [this] { CloseForm(); });
    }
}

void TUpdateAssi::FormClose(TCloseAction&)
{
    if (!qEnvironmentVariableIsEmpty("QUORBEL_TEST_TRANSCRIPT"))
        MsgTranscriptLine(objectName() + QStringLiteral(": ") + PageName() + QStringLiteral(" => ") +
                          QString::number(ModalResult()));
}

void TUpdateAssi::FormCloseQuery(bool& CanClose)
{
    // A step lets messages through for its progress: a close arriving then
    // would free what the step still works with.
    Sperre.Halten(CanClose);
    if (!CanClose)
        return;
    if (ModalResult() == mrOk)
        return;
    // Closing on the first page asks nothing, and mrAbort replaces even the mrCancel set by the
    // cancel button.
    if (PageIndex() == 0) {
        SetModalResult(mrAbort);
        return;
    }
    MessageBeep(TBeepKind::Question);
    if (MessageDlg(QStringLiteral("Der Assistent führt gesetzlich zwingende Änderungen durch!\rEr wird beim nächsten "
                                  "Start von ") +
                       Programm +
                       QStringLiteral(" erneut ausgeführt.\r\rSoll der Assistent jetzt wirklich abgebrochen werden?"),
                   mtConfirmation, mbYes | mbNo) == mrYes)
        SetModalResult(mrCancel);
    else
        CanClose = false;
}

void TUpdateAssi::ProgressStart(const QString& Text, int Maximum)
{
    if (!Text.isEmpty())
        lblFortschritt->setText(Text);
    lblFortschritt->show();
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty run gets 0 to 1.
    pbFortschritt->setRange(0, qMax(1, Maximum));
    pbFortschritt->setValue(0);
    pbFortschritt->show();
    QApplication::processEvents();
}

void TUpdateAssi::ProgressStep(int Position)
{
    // A negative position means one step further, stopping at the maximum: at 10 of 10 the bar
    // stays at 10.
    pbFortschritt->setValue(Position < 0 ? qMin(pbFortschritt->maximum(), pbFortschritt->value() + 1) : Position);
}

void TUpdateAssi::ProgressEnd()
{
    lblFortschritt->hide();
    pbFortschritt->hide();
}

TAssiProgress TUpdateAssi::Fortschritt()
{
    // Wert is the maximum when Start is set, otherwise the position. The function holds this
    // assistant's pointer and must not be called after the assistant is gone.
    return [this](QObject*, int Wert, bool Start) {
        if (Start)
            ProgressStart(QString(), Wert);
        else
            ProgressStep(Wert);
    };
}

bool TUpdateAssi::RunStep(const std::function<void()>& Step)
{
    // A step called from within a step runs under the lock the outer one already holds.
    if (Sperre.Laeuft())
        return RunStepHeld(Step);
    const auto Lauf = Sperre.Beginnen({Notebook, btnZurueck, btnWeiter, btnAbbrechen});
    return RunStepHeld(Step);
}

bool TUpdateAssi::RunStepHeld(const std::function<void()>& Step)
{
    // Override cursors stack, so each way out below takes one off, and does so before an error
    // message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool Gelungen = false;
    try {
        Step();
        Gelungen = true;
    } catch (const EAbort&) {
        // Already told to the user by the check that refused.
        QApplication::restoreOverrideCursor();
        ProgressEnd();
        return false;
    } catch (const std::exception& E) {
        QApplication::restoreOverrideCursor();
        ProgressEnd();
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        return false;
    }
    QApplication::restoreOverrideCursor();
    ProgressEnd();
    return Gelungen;
}
