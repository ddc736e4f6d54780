/*
 * Lets the user tick which kinds of stacked mail to send or drop, and drives the run that Stapel
 * carries out. The constructor hooks the status line, the meter and the abort flag into Stapel,
 * then fills the counts through FormShow. Sendet marks a run in progress and Abbruch carries the
 * user's wish to stop into it; btnSendenClick sets both before it calls Stapel.Senden. After a run
 * or a deletion the boxes, counts and buttons are taken from Stapel again, so the widgets keep no
 * state of their own.
 */
#include "patients/TdlgMailStapel.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/controls/W95Meter.h"
#include "lib/kalvorutil/data/TKalvorMail.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgMailStapel::TdlgMailStapel(TSession* Session, QWidget* Owner) : TForm(Owner), Stapel(Session, GetStationId())
{
    setObjectName(QStringLiteral("dlgMailStapel"));
    setWindowTitle(QStringLiteral("Mail-Stapel"));
    HelpContext = 63;
    SetKeyPreview(true);
    auto* Raster = new QGridLayout;
    for (size_t Art = 0; Art < StapelArten.size(); ++Art) {
        Boxen[Art] = new QCheckBox(QString::fromUtf8(StapelArten[Art].Titel), this);
        Anzahlen[Art] = new QLineEdit(this);
        Anzahlen[Art]->setReadOnly(true);
        Anzahlen[Art]->setMaximumWidth(60);
        Raster->addWidget(Boxen[Art], int(Art), 0);
        Raster->addWidget(Anzahlen[Art], int(Art), 1);
        // Art is captured by value because the loop variable is gone when the click comes. The
        // signal is clicked, which setChecked does not emit, so AnzahlenLesen can set the boxes
        // without calling Summe and losing the status text.
        connect(Boxen[Art], &QCheckBox::clicked, this, [this, Art](bool An) {
            Stapel.Gewaehlt[Art] = An;
            Summe();
        });
    }
    // These are second names for the same boxes, so their order is tied to StapelArten: a kind
    // inserted at position 1 there would turn up as chbBeleg.
    chbText = Boxen[0];
    chbBeleg = Boxen[1];
    chbAuftrag = Boxen[2];
    chbPatinfo = Boxen[3];
    chbAnfrage = Boxen[4];
    chbText->setObjectName(QStringLiteral("chbText"));
    chbBeleg->setObjectName(QStringLiteral("chbBeleg"));
    chbAuftrag->setObjectName(QStringLiteral("chbAuftrag"));
    chbPatinfo->setObjectName(QStringLiteral("chbPatinfo"));
    chbAnfrage->setObjectName(QStringLiteral("chbAnfrage"));
    Meter = new TW95Meter(this);
    Meter->SetSegmentWidth(8);
    Meter->setMinimumHeight(18);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnSenden = new QPushButton(QStringLiteral("Senden"), this);
    btnStapelLoeschen = new QPushButton(QStringLiteral("Stapel löschen"), this);
    btnStapelLoeschen->setToolTip(QStringLiteral("löscht die ausgewählten Mailaufträge vom Stapel"));
    auto* Spalte = new QVBoxLayout(this);
    Spalte->addLayout(Raster);
    Spalte->addWidget(Meter);
    Spalte->addWidget(lblStatus);
    auto* Knoepfe = new QHBoxLayout;
    // Enter moves on here; only F4 or a click sends.
    for (QPushButton* B : {btnSenden, btnStapelLoeschen, btnAbbrechen, btnHilfe}) {
        B->setAutoDefault(false);
        Knoepfe->addWidget(B);
    }
    Spalte->addLayout(Knoepfe);
    connect(btnSenden, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnSendenClick(); }); });
    connect(btnStapelLoeschen, &QPushButton::clicked, this, [this] { btnStapelLoeschenClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { btnAbbrechenClick(); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });
    tmrPunkte.setInterval(1000);
    // One dot a second shows that a run is alive; the next status text from the run replaces the
    // line, dots included.
    connect(&tmrPunkte, &QTimer::timeout, this, [this] { lblStatus->setText(lblStatus->text() + QLatin1Char('.')); });

    // frmMain is tested when the run asks, not now; without a main form the client stays as it was
    // handed in.
    Stapel.ConfigureMailClient = [](TKalvorMail& Client) {
        if (frmMain)
            frmMain->ConfigureMailClient(Client);
    };
    Stapel.Status = [this](const QString& Text) { ZeigeStatus(Text, Stapel.Rot); };
    Stapel.Meter = [this](int Prozent) { Meter->SetPercent(Prozent); };
    Stapel.Abbrechen = [this] { return Abbruch; };
    // Comes last because it needs the boxes, edits and buttons. Called from a constructor, it runs
    // this class's FormShow even if a derived class overrides it.
    FormShow();
}

TdlgMailStapel::~TdlgMailStapel() = default;

void TdlgMailStapel::ZeigeStatus(const QString& Text, bool Rot)
{
    QPalette P = lblStatus->palette();
    // The normal colour comes from the dialog, not from the label, so a line that was red turns
    // back with the next call.
    P.setColor(QPalette::WindowText, Rot ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    lblStatus->setPalette(P);
    lblStatus->setText(Text);
    // Paints at once; during a run the event loop may not come round soon enough to show the text.
    lblStatus->repaint();
}

// test seam: the colour of the status line
bool TdlgMailStapel::StatusRot() const
{
    return lblStatus->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

void TdlgMailStapel::FormShow()
{
    AnzahlenLesen();
    Summe();
}

void TdlgMailStapel::AnzahlenLesen()
{
    Stapel.Zaehlen();
    for (size_t Art = 0; Art < StapelArtAnzahl; ++Art) {
        Boxen[Art]->setChecked(Stapel.Gewaehlt[Art]);
        Anzahlen[Art]->setText(QString::number(Stapel.Anzahl[Art]));
    }
}

void TdlgMailStapel::Summe()
{
    ZeigeStatus(Stapel.SummenText());
    const bool Etwas = Stapel.Summe() >= 1;
    btnSenden->setEnabled(Etwas);
    btnStapelLoeschen->setEnabled(Etwas);
}

// The run lets events through (the meter, the abort question, the mail
// client's waits), so whatever starts, empties or changes the stack is off
// until it ends; only "Abbrechen" stays.
void TdlgMailStapel::btnSendenClick()
{
    // F4 or a direct call can arrive while a run lets events through; a second run must not start
    // inside the first.
    if (Sendet)
        return;
    Abbruch = false;
    Sendet = true;
    StapelBedienbar(false);
    tmrPunkte.start();
    try {
        Stapel.Senden();
    } catch (...) {
        // A run that fails midway (a row another station holds) gives the
        // stack back to the user, red: not everything went.
        tmrPunkte.stop();
        Sendet = false;
        // The counts are read before StapelBedienbar, which decides by Stapel.Summe() whether the
        // buttons come on.
        AnzahlenLesen();
        StapelBedienbar(true);
        ZeigeStatus(QStringLiteral("Sendevorgang abgebrochen!"), true);
        throw;
    }
    tmrPunkte.stop();
    Sendet = false;
    // The sent mails left the stack: the counts and "Senden" show what is
    // left, so a second click does not count mails that went as missing.
    AnzahlenLesen();
    StapelBedienbar(true);
    // Sendet is already false here, so FormCloseQuery no longer turns the closing into an abort
    // question.
    if (Stapel.Abgebrochen) {
        SetModalResult(mrCancel);
        return;
    }
    // Keeps the last text and only colours it by the final state of Rot.
    ZeigeStatus(lblStatus->text(), Stapel.Rot);
}

void TdlgMailStapel::StapelBedienbar(bool An)
{
    for (QCheckBox* Box : Boxen)
        Box->setEnabled(An);
    // With nothing ticked or stacked the boxes come back on but both buttons stay off.
    const bool Etwas = An && Stapel.Summe() >= 1;
    btnSenden->setEnabled(Etwas);
    btnStapelLoeschen->setEnabled(Etwas);
}

void TdlgMailStapel::btnAbbrechenClick()
{
    // Outside a run this simply closes. During one, "Yes" only sets Abbruch; the run has to notice
    // it, and btnSendenClick closes the dialog afterwards.
    if (!Sendet) {
        SetModalResult(mrCancel);
        return;
    }
    if (MessageDlg(QStringLiteral("Möchten Sie den Stapelversand wirklich abbrechen ?"), mtConfirmation,
                   mbYes | mbNo) == mrYes)
        Abbruch = true;
}

void TdlgMailStapel::btnStapelLoeschenClick()
{
    if (Sendet)
        return;
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Möchten Sie wirklich die ausgewählten Mailaufträge aus dem Mail-Stapel entfernen ?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    const int Entfernt = Stapel.Entfernen();
    for (size_t Art = 0; Art < StapelArtAnzahl; ++Art) {
        Anzahlen[Art]->setText(QString::number(Stapel.Anzahl[Art]));
        Boxen[Art]->setChecked(Stapel.Gewaehlt[Art]);
    }
    MessageBeep(TBeepKind::Warning);
    // Written directly instead of through Summe, whose text would replace the number removed; the
    // buttons are therefore set by hand below.
    ZeigeStatus(QString::number(Entfernt) + QStringLiteral(" Mails aus dem Stapel entfernt. Fertig !"));
    btnSenden->setEnabled(Stapel.Summe() >= 1);
    btnStapelLoeschen->setEnabled(Stapel.Summe() >= 1);
}

void TdlgMailStapel::FormCloseQuery(bool& CanClose)
{
    // While sending, closing goes through the abort question.
    if (Sendet) {
        btnAbbrechenClick();
        CanClose = false;
    }
}

void TdlgMailStapel::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Other modifiers are masked out, so Enter on the number pad, which Qt flags as a keypad key,
    // counts as plain Enter.
    const Qt::KeyboardModifiers Held = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && Held == Qt::NoModifier) {
        Key = 0;
        focusNextChild();
    } else if ((Key == Qt::Key_Down || Key == Qt::Key_Up) && Held == Qt::ControlModifier) {
        // The direction is read from Key before it is zeroed, which marks the key as used.
        Key == Qt::Key_Down ? focusNextChild() : focusPreviousChild();
        Key = 0;
    } else if (Key == Qt::Key_F4 && Held == Qt::NoModifier) {
        Key = 0;
        // The key bypasses the button, so its enabled state is checked here; during a run or with
        // a sum of 0 it only beeps.
        if (btnSenden->isEnabled())
            btnSendenClick();
        else
            MessageBeep(TBeepKind::Plain);
    }
}
