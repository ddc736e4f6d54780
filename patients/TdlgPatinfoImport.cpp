/*
 * Runs the import of the patient-information texts behind a small dialog with a status line and a
 * progress bar. A start by button or F4 passes the question in btnStartenClick and then
 * TexteUebernehmen, which a caller can also enter directly. Import reports back through two
 * callbacks that fill the bar and the label. The progress callback also lets window events
 * through, so Laeuft marks the time of the run: it stops a second start, and it turns a request to
 * close into SchliessenNachLauf, which is carried out once the run has ended.
 */
#include "patients/TdlgPatinfoImport.h"

#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/help/HelpService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TdlgPatinfoImport::TdlgPatinfoImport(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("dlgPatinfoImport"));
    setWindowTitle(QStringLiteral("Patienteninfo-Texte importieren"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("Hiermit werden die aktuellen Patienteninfo-Texte aus dem \n"
                                       "Support-Verzeichnis in Ihre Daten übernommen.\n"
                                       "Bestehende Texte werden nicht überschrieben.\n"
                                       "Die bestehenden Verweise in den Jumbos werden mit den \n"
                                       "aktuellen Textverweisen für Detail- und Gruppen-Texte aktualisiert."));
    lblStatus = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    btnStarten = new QPushButton(QStringLiteral("Starten (F4)"), this);
    btnStarten->setToolTip(QStringLiteral("Datenübernahme starten"));
    btnAbbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    btnHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    for (QPushButton* B : {btnStarten, btnAbbruch, btnHilfe})
        B->setAutoDefault(false);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addWidget(btnStarten);
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnAbbruch);
    Knoepfe->addWidget(btnHilfe);
    auto* Haupt = new QVBoxLayout(this);
    Haupt->addWidget(Memo1, 1);
    Haupt->addWidget(lblStatus);
    Haupt->addWidget(ProgressBar1);
    Haupt->addLayout(Knoepfe);
    connect(btnStarten, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnStartenClick(); }); });
    connect(btnAbbruch, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] {
        // The topic a caller gave the window, else the contents.
        AtControlEdge([this] {
            if (HelpContext != 0)
                ApplicationHelpRequest(HelpContext);
            else
                HelpService().ShowContents();
        });
    });

    Import.Sender = this;
    Import.OnProgress = [this](QObject* Sender, int Zahl, bool IstMaximum) {
        // One callback serves two reports: with IstMaximum the number is the upper end, without it
        // the position. (200, true) followed by (50, false) leaves the bar at a quarter.
        IstMaximum ? ProgressBar1->setRange(0, Zahl) : ProgressBar1->setValue(Zahl);
        if (ZusatzFortschritt)
            ZusatzFortschritt(Sender, Zahl, IstMaximum);
        // The import runs on the window's own thread, so without this call the bar would not be
        // redrawn and no click would arrive before the end.
        QApplication::processEvents();
    };
    Import.OnStatus = [this](const QString& Text) { lblStatus->setText(Text); };
    resize(520, 300);
    // Stands after the last control is created: findChildren returns only widgets that exist by
    // now, and a child without the filter would not offer its keys to FormKeyDown.
    for (QWidget* W : findChildren<QWidget*>())
        W->installEventFilter(this);
}

void TdlgPatinfoImport::TexteUebernehmen()
{
    // The progress lets the window's events through: a second start would
    // run inside the first.
    if (Laeuft)
        return;
    Laeuft = true;
    btnStarten->setEnabled(false);
    // Shared by the normal and the failing exit. Laeuft has to be false before the postponed
    // close, since a close query that still finds it true is refused and stored again.
    const auto Ende = [this] {
        Laeuft = false;
        btnStarten->setEnabled(true);
        if (SchliessenNachLauf) {
            // The result is copied and the optional emptied first, so an old request cannot close
            // the window after a later run.
            const int Result = *SchliessenNachLauf;
            SchliessenNachLauf.reset();
            SetModalResult(Result);
        }
    };
    try {
        Import.TexteUebernehmen();
    } catch (...) {
        // The flag and the button are restored before the exception goes on; otherwise no further
        // start would be possible.
        Ende();
        throw;
    }
    Ende();
}

void TdlgPatinfoImport::FormCloseQuery(bool& CanClose)
{
    if (!Laeuft)
        return;
    CanClose = false;
    // Keeps the modal result of this request for the postponed close. A further request during the
    // run overwrites it.
    SchliessenNachLauf = ModalResult();
    lblStatus->setText(QStringLiteral("Die Übernahme wird noch beendet, danach wird das Fenster geschlossen."));
}

void TdlgPatinfoImport::btnStartenClick()
{
    // Silent refers to the importer's own flag, so one switch set by the caller covers this
    // question too.
    if (!Silent) {
        MessageBeep(TBeepKind::Warning);
        if (MessageDlg(QStringLiteral("Sollen die Patienteninfo-Texte wirklich übernommen werden ?"), mtConfirmation,
                       mbYes | mbNo) != mrYes)
            return;
    }
    TexteUebernehmen();
}

bool TdlgPatinfoImport::eventFilter(QObject* Watched, QEvent* Event)
{
    if (PreviewKey(
            Event, [&](int Key, Qt::KeyboardModifiers Shift) { return FormKeyDown(Key, Shift); }))
        return true;
    return QDialog::eventFilter(Watched, Event);
}

bool TdlgPatinfoImport::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    // Other modifiers are masked out. Qt reports the keypad's Enter with KeypadModifier, and that
    // key must still count as pressed alone.
    const Qt::KeyboardModifiers Held = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Held != Qt::NoModifier)
            return false;
        focusNextChild();
        return true;
    case Qt::Key_F4:
        if (Held != Qt::NoModifier)
            return false;
        // The button is disabled during a run, so F4 only beeps then instead of asking the
        // question again.
        if (btnStarten->isEnabled())
            btnStartenClick();
        else
            MessageBeep(TBeepKind::Plain);
        return true;
    case Qt::Key_Escape:
        done(mrCancel);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (Held != Qt::ControlModifier)
            return false;
        Key == Qt::Key_Down ? focusNextChild() : focusPreviousChild();
        return true;
    default:
        return false;
    }
}
