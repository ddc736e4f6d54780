/*
 * Carries out one recall run in a dialog and lets the user repeat it for the participants not
 * reached. The constructor builds the widgets, hooks the progress callbacks into Run and opens its
 * list; the first show event then queues preparation and automatic start through the event loop.
 * Starten switches between progress panel and grid and turns the result of the run into the next
 * step, which is the list or closing. The enabled state of btnAbbrechen and the flag Run.Abbruch
 * together decide whether the window may close, so both must be kept in step with the run.
 */
#include "patients/TfrmPatRecallDoit.h"

#include "core/PrGlobal.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/kalvorutil/data/GridLayout.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/RecallGrid.h"
#include "platform/help/HelpService.h"
#include "platform/os/TIniFile.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString Sektion = QStringLiteral("PRECLDOITGRID");

// Each entry is field name, width and title separated by tabs: MailOK gets width 8 and the title
// "eMail OK". This is the starting list that the constructor hands to LoadGridLayout along with
// the ini file.
QStringList DesignedSpalten()
{
    return {
        QStringLiteral("Patient\t20\tPatient"),           QStringLiteral("KontaktMail\t20\teMail"),
        QStringLiteral("MailOK\t8\teMail OK"),            QStringLiteral("KontaktSMS\t15\tSMS"),
        QStringLiteral("SMSOK\t8\tSMS OK"),               QStringLiteral("Error\t30\tFehlermeldung"),
        QStringLiteral("KontaktInfo\t20\tInfo"),          QStringLiteral("Kunde\t10\tKd.-Nr."),
        QStringLiteral("KundeText\t20\tKunde"),           QStringLiteral("Privat\t10\tPrivat"),
        QStringLiteral("KasseText\t20\tKasse"),           QStringLiteral("Arbeitsart\t20\tArbeitsart"),
        QStringLiteral("Zahnfarbe\t20\tZahnfarbe"),       QStringLiteral("RG_Nummer\t15\tRech.-Nummer"),
        QStringLiteral("RG_Datum\t15\tRech.-Datum"),      QStringLiteral("LastRecall\t15\tLetzter Termin"),
        QStringLiteral("Intervall\t10\tIntervall"),       QStringLiteral("NextRecall\t15\tTermin"),
        QStringLiteral("Laufzeit\t10\tLaufzeit"),         QStringLiteral("PatDatum\t15\tTeilnehmer seit"),
        QStringLiteral("LastOne\t10\tLetztes mal"),
    };
}

}  // namespace

TfrmPatRecallDoit::TfrmPatRecallDoit(QWidget* Owner)
    : TForm(Owner), MailHead(Run.MailHead), MailText(Run.MailText), SmsText(Run.SmsText)
{
    setObjectName(QStringLiteral("frmPatRecallDoit"));
    setWindowTitle(QStringLiteral("Patienten-Recall durchführen"));

    btnAnzSichern = new QPushButton(QStringLiteral("Anz. sichern"), this);
    btnRecall = new QPushButton(QStringLiteral("Recall"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    auto* Werkzeugleiste = new QHBoxLayout;
    for (QPushButton* B : {btnAnzSichern, btnRecall, btnAbbrechen, btnHilfe}) {
        B->setAutoDefault(false);
        Werkzeugleiste->addWidget(B);
    }
    Werkzeugleiste->addStretch(1);
    btnAnzSichern->setEnabled(false);

    pnlFortschritt = new QWidget(this);
    auto* Werte = new QGridLayout(pnlFortschritt);
    lblKunde = new QLabel(pnlFortschritt);
    lblRgNr = new QLabel(pnlFortschritt);
    lblPatient = new QLabel(pnlFortschritt);
    int Zeile = 0;
    for (auto [Titel, Wert] : {std::pair{"Kunde:", lblKunde}, std::pair{"Rg.-Nr.:", lblRgNr},
                               std::pair{"Patient:", lblPatient}}) {
        Werte->addWidget(new QLabel(QString::fromUtf8(Titel), pnlFortschritt), Zeile, 0);
        Werte->addWidget(Wert, Zeile++, 1);
    }
    pbFortschritt = new QProgressBar(pnlFortschritt);
    pbFortschritt->setTextVisible(false);
    btnAbbruch = new QPushButton(QStringLiteral("Abbrechen"), pnlFortschritt);
    btnAbbruch->setAutoDefault(false);
    btnAbbruch->setEnabled(false);
    // Zeile is 3 after the three label rows, so the bar spans both columns of row 3 and the stop
    // button sits in row 4.
    Werte->addWidget(pbFortschritt, Zeile, 0, 1, 2);
    Werte->addWidget(btnAbbruch, Zeile + 1, 1, Qt::AlignRight);
    Werte->setColumnStretch(1, 1);

    lblNichtErreicht = new QLabel(QStringLiteral("Nicht erreichte Teilnehmer"), this);
    grdPR = new TDBGrid(this);
    grdPR->setObjectName(QStringLiteral("grdPR"));
    grdPR->SetMultiSelect(true);
    grdPR->SetReadOnly(true);
    dsPR.SetDataSet(&Run.tPR);
    Markierung = new TRecallMarkierung(*grdPR);

    auto* Haupt = new QVBoxLayout(this);
    Haupt->addLayout(Werkzeugleiste);
    Haupt->addWidget(pnlFortschritt);
    Haupt->addWidget(lblNichtErreicht);
    Haupt->addWidget(grdPR, 1);
    resize(760, 420);

    // The columns are set before the header signals are connected, so applying the layout does not
    // enable "Anz. sichern" as a change by the user would.
    QStringList Spalten = DesignedSpalten();
    LoadGridLayout(TIniFile(IniFileName(2)), Spalten, Sektion);
    grdPR->SetSelected(Spalten);
    grdPR->SetDataSource(&dsPR);
    connect(grdPR->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { btnAnzSichern->setEnabled(true); });
    connect(grdPR->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (grdPR->isVisible())
            btnAnzSichern->setEnabled(true);
    });

    Run.RueckrufNr = RecallRueckrufNummer();
    Run.Mail = RecallMailWegeDesHosts();
    Run.SmsOwner = this;
    Run.Anzeige = [this](const QString& K, const QString& R, const QString& P) { Anzeigen(K, R, P); };
    // With a maximum of 0 a QProgressBar turns into a busy indicator, so an empty run is given a
    // range of 0 to 1.
    Run.Fortschritt = [this](int Position, int Maximum) {
        pbFortschritt->setMaximum(std::max(Maximum, 1));
        pbFortschritt->setValue(Position);
    };
    Run.AbbrechenFreigeben = [this](bool An) { btnAbbruch->setEnabled(An); };

    // Stopping only raises the flag and leaves the window open; the result still comes back
    // through Starten. The button goes off at once, so one click is enough until the run enables
    // it again.
    connect(btnAbbruch, &QPushButton::clicked, this, [this] {
        Run.Abbruch = true;
        btnAbbruch->setEnabled(false);
    });
    connect(btnRecall, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnRecallClick(); }); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnAnzSichern, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnAnzSichernClick(); }); });
    connect(btnHilfe, &QPushButton::clicked, this, [] { AtControlEdge([] { HelpService().ShowContents(); }); });
    // The filter reaches only children that exist now, so this has to stay behind the creation of
    // the last widget.
    for (QWidget* W : findChildren<QWidget*>())
        W->installEventFilter(this);
    RunOeffnen();
}

// The grid is a child widget and is deleted by the QWidget base, after the members dsPR and Run
// are gone. It has to let go of the data source here, or it would keep a dangling pointer.
TfrmPatRecallDoit::~TfrmPatRecallDoit()
{
    grdPR->SetDataSource(nullptr);
}

// The DisableControls here is paired with the EnableControls in ErsteAktivierungStarten, which
// keeps the grid from following the table while the list is prepared.
void TfrmPatRecallDoit::RunOeffnen()
{
    Run.Oeffnen();
    Run.tPR.DisableControls();
    ListeZeigen(false);
}

void TfrmPatRecallDoit::showEvent(QShowEvent* Event)
{
    TForm::showEvent(Event);
    // The zero timer lets the show event finish before the run starts. Further show events may
    // queue a second call, which is why the called method tests the flag again.
    if (ErsteAktivierung)
        QTimer::singleShot(0, this, [this] { AtControlEdge([this] { ErsteAktivierungStarten(); }); });
}

void TfrmPatRecallDoit::ErsteAktivierungStarten()
{
    if (!ErsteAktivierung)
        return;
    // Cleared before PrepareRecall, so a call that arrives while the preparation is still going on
    // returns at once.
    ErsteAktivierung = false;
    repaint();
    const bool Vorbereitet = Run.PrepareRecall();
    Anzeigen({}, {}, {});
    pbFortschritt->setValue(0);
    Run.RechnenEin();
    Run.tPR.EnableControls();
    Run.tPR.First();
    if (!Vorbereitet) {
        done(mrCancel);
        return;
    }
    Starten(true);
}

void TfrmPatRecallDoit::btnRecallClick()
{
    Starten(false);
}

// Shared by the automatic start and the "Recall" button. RecallStarten finds Run.Markiert empty in
// both cases, so the rows marked by the creator can only take effect in PrepareRecall.
void TfrmPatRecallDoit::Starten(bool Automatisch)
{
    Werkzeuge(false);
    ListeZeigen(false);
    Markierung->Leeren();
    Run.Markiert.clear();
    TRecallRun::TLauf Lauf = TRecallRun::TLauf::Nichts;
    try {
        Lauf = Run.RecallStarten(Automatisch);
    } catch (...) {
        // A run that fails midway (a participant held at another station, a
        // full disk) leaves its rows not yet reached to repeat, and the
        // window to close; only the stop button has nothing left to stop.
        btnAbbruch->setEnabled(false);
        // The window is made usable before the exception travels on to the AtControlEdge around
        // the caller; with btnAbbrechen still off, CanClose would hold the user in the window.
        Werkzeuge(true);
        ListeZeigen(true);
        throw;
    }
    switch (Lauf) {
    case TRecallRun::TLauf::Nichts:
        Werkzeuge(true);
        ListeZeigen(true);
        break;
    case TRecallRun::TLauf::NichtErreicht:
        Werkzeuge(true);
        ListeZeigen(true);
        Run.tPR.First();
        break;
    // The other results close the window. The tools are still off here, so CanClose would answer
    // false without the flag set first.
    default:
        Run.Abbruch = true;
        done(mrCancel);
        break;
    }
}

// Switching btnAbbrechen off also locks the window against closing, because CanClose reads its
// state.
void TfrmPatRecallDoit::Werkzeuge(bool An)
{
    btnRecall->setEnabled(An);
    btnAbbrechen->setEnabled(An);
    btnHilfe->setEnabled(An);
}

void TfrmPatRecallDoit::ListeZeigen(bool Liste)
{
    pnlFortschritt->setVisible(!Liste);
    lblNichtErreicht->setVisible(Liste);
    grdPR->setVisible(Liste);
}

void TfrmPatRecallDoit::Anzeigen(const QString& Kunde, const QString& RgNr, const QString& Patient)
{
    lblKunde->setText(Kunde);
    lblRgNr->setText(RgNr);
    lblPatient->setText(Patient);
}

void TfrmPatRecallDoit::btnAnzSichernClick()
{
    TIniFile Ini(IniFileName(2));
    SaveGridLayout(Ini, RecallAktuelleSpalten(*grdPR), Sektion);
    btnAnzSichern->setEnabled(false);
}

bool TfrmPatRecallDoit::CanClose() const
{
    return btnAbbrechen->isEnabled() || Run.Abbruch;
}

// Darf is only ever lowered, so a refusal made before this call stands. Once FormClose has run,
// each further query is refused.
void TfrmPatRecallDoit::FormCloseQuery(bool& Darf)
{
    if (Geschlossen || !CanClose())
        Darf = false;
}

// The flag is set before the run's list is closed, so a close request arriving during Schliessen
// is already turned down.
void TfrmPatRecallDoit::FormClose(TCloseAction&)
{
    Geschlossen = true;
    Run.Schliessen();
}

bool TfrmPatRecallDoit::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    return RecallFormTaste([this](bool Vor) { focusNextPrevChild(Vor); }, btnRecall, Key, Shift);
}

// A key that FormKeyDown handles is swallowed here and does not reach the focused child.
bool TfrmPatRecallDoit::eventFilter(QObject* Watched, QEvent* Event)
{
    if (PreviewKey(
            Event, [&](int Key, Qt::KeyboardModifiers Shift) { return FormKeyDown(Key, Shift); }, false))
        return true;
    return QDialog::eventFilter(Watched, Event);
}
