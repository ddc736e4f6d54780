/*
 * Runs the recall window on two cursors over the same RECALL.DB: tblRecall feeds the due list,
 * tblPatient the list of participants, and each has its own grid and its own marks. The
 * constructor builds the controls, prepares the closed tables and loads the column layout; the
 * first FormShow opens the tables and attaches the grids. Tool bar handlers pick table, grid and
 * marks by the visible tab, change rows through helper functions, then empty the marks and refresh
 * both cursors. The settings tab edits the record of tblParam: typing puts the table into edit
 * state, and Speichern, Abbrechen or the question on leaving the tab ends it.
 */
#include "patients/TfrmPatRecall.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/GridLayout.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/RecallGrid.h"
#include "patients/RecallListe.h"
#include "patients/TdlgPatientDaten.h"
#include "patients/TfrmPatRecallDoit.h"
#include "platform/engine/TField.h"
#include "platform/os/TIniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString SektionFaellig = QStringLiteral("PRECLACTGRID");
const QString SektionAlle = QStringLiteral("PRECLPATGRID");
const QString SektionRecall = QStringLiteral("PRECL");
const QString CR = QStringLiteral("\r");
constexpr int DruckKlasse = 7;
constexpr int DokumentArt = 7;
// Counted in QString units. The limit is applied both while typing and when the stored text is
// loaded.
constexpr int SmsZeichen = 160;

// Text and Hinweis are decoded as UTF-8 and may hold umlauts; Einsatz is decoded as Latin-1, so
// keep it plain ASCII. Einsatz is what lands in the editor, Text only labels the button.
struct TPlatzhalterKnopf {
    const char* Text;
    const char* Hinweis;
    const char* Einsatz;
};
// The order here is the order on the page, six buttons to a row: entry 9, "Telefon", lands in row
// 9 / 6 = 1, column 9 % 6 = 3.
constexpr TPlatzhalterKnopf PlatzhalterKnoepfe[] = {
    {"Info", "Feld \"Info\" einfügen", "$INFO$"},
    {"Patient", "Feld \"Patient\" einfügen", "$PATIENT$"},
    {"Rg.-Datum", "Feld \"Rechnungs-Datum\" einfügen", "$RG_DATUM$"},
    {"Intervall", "Feld \"Intervall\" einfügen", "$INTERVALL$"},
    {"Enddatum", "Feld \"Ende--Datum\" einfügen", "$ENDEDATUM$"},
    {"Arbeitsart", "Feld \"Arbeitsart\" einfügen", "$ARBEITSART$"},
    {"Kunde", "Feld \"Kunden-Nummer\" einfügen", "$KUNDENAME$"},
    {"Adresse", "Feld \"Kunden-Adresse\" einfügen", "$KUNDEADR$"},
    {"Ort", "Feld \"Kunden-Ort\" einfügen", "$KUNDEORT$"},
    {"Telefon", "Feld \"Kunden-Telefon\" einfügen", "$KUNDETEL$"},
    {"Absender", "Feld \"Absender\" einfügen", "$ABSENDER$"},
};

TField& F(TDataSet& D, const char* Name)
{
    return D.FieldByName(QString::fromLatin1(Name));
}

// Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
// keeps it balanced when an exception or an early return leaves the block.
class TSanduhr {
public:
    TSanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSanduhr() { QApplication::restoreOverrideCursor(); }
};

// The record sheet on one patient, or empty for a new one. A patient that
// is gone gets no sheet: it would stand on whichever patient the table
// stood on, and the user would change another patient than the row's.
bool PatientenBlattZeigen(QWidget* Owner, const QString& PatNummer, int& RecallCounter)
{
    TdlgPatientDaten Dlg(Owner);
    if (!PatNummer.isEmpty()) {
        // A pending record is dropped before the search moves the table, so that it is not carried
        // into the lookup of another patient.
        if (Dlg.tblPatient.State() == dsInsert || Dlg.tblPatient.State() == dsEdit)
            Dlg.tblPatient.Cancel();
        if (!Dlg.tblPatient.FindKey({PatNummer})) {
            MessageBeep(TBeepKind::Warning);
            ShowMessage(QStringLiteral("Der Patient mit der Nummer ") + PatNummer +
                        QStringLiteral(" ist in der Patientendatei nicht mehr vorhanden."));
            return false;
        }
    }
    if (Dlg.exec() != TdlgPatientDaten::mrOk)
        return false;
    // Written only after OK, so a cancelled sheet leaves the caller's value alone. The result is
    // -1 when the sheet has no recall row, and ZuRecallZeile then leaves the list where it stands.
    RecallCounter = Dlg.tblRecall.Active() && !Dlg.tblRecall.IsEmpty() ? F(Dlg.tblRecall, "Counter").AsInteger() : -1;
    return true;
}

}  // namespace

// The order of steps matters: tabs are filled before their change signal is connected, tables are
// prepared before columns are loaded, and the event filter comes last so that it reaches the
// widgets built here. No table is opened yet; that waits for FormShow.
TfrmPatRecall::TfrmPatRecall(QWidget* Owner)
    : TForm(Owner), tblRecall(&TSession::Default()), tblPatient(&TSession::Default()),
      tblAdressen(&TSession::Default()), tblParam(&TSession::Default())
{
    setObjectName(QStringLiteral("frmPatRecall"));
    setWindowTitle(QStringLiteral("Patienten-Recall-System"));

    btnRecallDoit = new QPushButton(QStringLiteral("Recall starten"), this);
    btnRecallDelay = new QPushButton(QStringLiteral("Neuvorlage"), this);
    btnBearbeiten = new QPushButton(QStringLiteral("Bearbeiten"), this);
    btnPatientInsert = new QPushButton(QStringLiteral("Einfügen"), this);
    btnLoeschen = new QPushButton(QStringLiteral("Löschen"), this);
    btnDrucken = new QPushButton(QStringLiteral("Drucken"), this);
    btnAnzSichern = new QPushButton(QStringLiteral("Anz. sichern"), this);
    btnPatientSearch = new QPushButton(QStringLiteral("Teiln. suchen"), this);
    auto* Werkzeugleiste = new QHBoxLayout;
    for (QPushButton* B : {btnRecallDoit, btnRecallDelay, btnBearbeiten, btnPatientInsert, btnLoeschen, btnDrucken,
                           btnAnzSichern, btnPatientSearch}) {
        // In a dialog, Enter presses an auto-default button. Switched off here, Enter cannot start
        // a recall or a deletion by accident of focus.
        B->setAutoDefault(false);
        Werkzeugleiste->addWidget(B);
    }
    Werkzeugleiste->addStretch(1);
    btnPatientSearch->hide();
    // Stays off until a column is moved or resized or another sort order is picked;
    // btnAnzSichernClick switches it off again.
    btnAnzSichern->setEnabled(false);

    pgcRecall = new QTabWidget(this);
    tshAktuell = new QWidget;
    grdRecall = new TDBGrid(tshAktuell);
    grdRecall->setObjectName(QStringLiteral("grdRecall"));
    auto* A = new QVBoxLayout(tshAktuell);
    A->addWidget(grdRecall);
    tshAlle = new QWidget;
    grdPatient = new TDBGrid(tshAlle);
    grdPatient->setObjectName(QStringLiteral("grdPatient"));
    cbSortierung = new QComboBox(tshAlle);
    cbSortierung->addItems({QStringLiteral("Fälligkeits-Datum"), QStringLiteral("Patienten-Name"),
                            QStringLiteral("Kunden-Nummer")});
    auto* Sort = new QHBoxLayout;
    Sort->addWidget(new QLabel(QStringLiteral("Sortiert nach"), tshAlle));
    Sort->addWidget(cbSortierung);
    Sort->addStretch(1);
    auto* B = new QVBoxLayout(tshAlle);
    B->addLayout(Sort);
    B->addWidget(grdPatient);
    tshEinstellungen = SeiteEinstellungen();
    pgcRecall->addTab(tshAktuell, QStringLiteral("Aktuelle Recall-Einträge"));
    pgcRecall->addTab(tshAlle, QStringLiteral("Alle Recall-Teilnehmer"));
    pgcRecall->addTab(tshEinstellungen, QStringLiteral("Recall-Einstellungen"));

    auto* Haupt = new QVBoxLayout(this);
    Haupt->addLayout(Werkzeugleiste);
    Haupt->addWidget(pgcRecall, 1);
    resize(900, 520);

    for (TDBGrid* G : {grdRecall, grdPatient}) {
        G->SetMultiSelect(true);
        G->SetReadOnly(true);
        G->OnDblClick = [this](QObject*) { AtControlEdge([this] { btnBearbeitenClick(); }); };
        G->OnRowChanged = [this](QObject*) { ButtonsAktualisieren(); };
        connect(G->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { btnAnzSichern->setEnabled(true); });
        // Columns are also resized while a grid is being laid out on a hidden page. Only a resize
        // of a visible grid counts as a change worth saving.
        connect(G->horizontalHeader(), &QHeaderView::sectionResized, this, [this, G](int, int, int) {
            if (G->isVisible())
                btnAnzSichern->setEnabled(true);
        });
    }
    // One set of marks per grid. A change of marks must reach ButtonsAktualisieren, because
    // Neuvorlage and Löschen are enabled by the number of marks.
    MarkRecall = new TRecallMarkierung(*grdRecall);
    MarkPatient = new TRecallMarkierung(*grdPatient);
    MarkRecall->Geaendert = [this] { ButtonsAktualisieren(); };
    MarkPatient->Geaendert = [this] { ButtonsAktualisieren(); };

    // Both actions are replaceable function objects, and their callers test them for being empty.
    // The Counter argument carries the recall row to select back to btnBearbeitenClick and
    // btnPatientInsertClick.
    Drucken = PrintReport;
    PatientBearbeiten = [this](const QString& Nummer, int& Counter) { return PatientenBlattZeigen(this, Nummer, Counter); };

    connect(btnRecallDoit, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnRecallDoitClick(); }); });
    connect(btnRecallDelay, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnRecallDelayClick(); }); });
    connect(btnBearbeiten, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnBearbeitenClick(); }); });
    connect(btnPatientInsert, &QPushButton::clicked, this,
            [this] { AtControlEdge([this] { btnPatientInsertClick(); }); });
    connect(btnLoeschen, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnLoeschenClick(); }); });
    connect(btnDrucken, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnDruckenClick(); }); });
    connect(btnAnzSichern, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnAnzSichernClick(); }); });
    connect(cbSortierung, qOverload<int>(&QComboBox::activated), this,
            [this] { AtControlEdge([this] { cbSortierungChange(); }); });
    // Connected after the addTab calls, since adding the first tab already emits currentChanged.
    // SeiteGewechselt therefore does not run while the form is half built.
    connect(pgcRecall, &QTabWidget::currentChanged, this, [this](int Neu) { AtControlEdge([&] { SeiteGewechselt(Neu); }); });

    TabellenVorbereiten();
    // Opening: the due tab, the help context, the designed columns less four,
    // then whatever layout and order the station stored.
    pgcRecall->setCurrentIndex(0);
    HelpContext = 66;
    SpaltenLaden();
    // The filter lets FormKeyDown see keys before the focused control does. A widget created after
    // this loop is not reached by it and needs its own installEventFilter.
    for (QWidget* W : findChildren<QWidget*>())
        W->installEventFilter(this);
}

// Data sources and tables are members and die before the base class deletes the child grids. The
// grids are detached first so that they hold no pointer to a destroyed source, then FormClose
// drops pending edits and closes the tables.
TfrmPatRecall::~TfrmPatRecall()
{
    grdRecall->SetDataSource(nullptr);
    grdPatient->SetDataSource(nullptr);
    FormClose();
}

QWidget* TfrmPatRecall::SeiteEinstellungen()
{
    auto* Seite = new QWidget;
    edIntervall = new QSpinBox(Seite);
    edIntervall->setRange(1, 12);
    edLaufzeit = new QSpinBox(Seite);
    // The spin box clamps what ParamLesen puts in: a stored 3 shows as 6. Loading does not write
    // that back, but the next change to any setting does, because ParamSchreiben writes all five
    // fields.
    edLaufzeit->setRange(6, 120);
    edMailHead = new QLineEdit(Seite);
    edMailHead->setMaxLength(80);
    memMailText = new QPlainTextEdit(Seite);
    memSMSText = new QPlainTextEdit(Seite);
    btnSpeichern = new QPushButton(QStringLiteral("Speichern"), Seite);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), Seite);
    auto* Formular = new QFormLayout;
    Formular->addRow(QStringLiteral("Intervall (Monate)"), edIntervall);
    Formular->addRow(QStringLiteral("Laufzeit (Monate)"), edLaufzeit);
    Formular->addRow(QStringLiteral("E-Mail-Betreff"), edMailHead);
    Formular->addRow(QStringLiteral("E-Mail-Text"), memMailText);
    Formular->addRow(QStringLiteral("SMS-Text"), memSMSText);
    auto* Knoepfe = new QGridLayout;
    int I = 0;
    for (const TPlatzhalterKnopf& K : PlatzhalterKnoepfe) {
        auto* Knopf = new QPushButton(QString::fromUtf8(K.Text), Seite);
        Knopf->setToolTip(QString::fromUtf8(K.Hinweis));
        // The editor keeps the focus, so the text goes where the caret is.
        Knopf->setFocusPolicy(Qt::NoFocus);
        Knopf->setAutoDefault(false);
        const QString Einsatz = QString::fromLatin1(K.Einsatz);
        // Einsatz is captured by value because the connection outlives this pass of the loop.
        connect(Knopf, &QPushButton::clicked, this, [this, Einsatz] { AtControlEdge([&] { PlatzhalterClick(Einsatz); }); });
        Knoepfe->addWidget(Knopf, I / 6, I % 6);
        Platzhalter.push_back(Knopf);
        ++I;
    }
    auto* Unten = new QHBoxLayout;
    Unten->addStretch(1);
    Unten->addWidget(btnSpeichern);
    Unten->addWidget(btnAbbrechen);
    auto* L = new QVBoxLayout(Seite);
    L->addLayout(Formular, 1);
    L->addLayout(Knoepfe);
    L->addLayout(Unten);

    // Shared by the five editors. Lesend separates the user's typing from ParamLesen filling the
    // controls; only typing may put tblParam into edit state. The connections follow setRange,
    // which can itself emit valueChanged.
    auto Geaendert = [this] {
        if (!Lesend)
            AtControlEdge([this] { ParamSchreiben(); });
    };
    connect(edIntervall, qOverload<int>(&QSpinBox::valueChanged), this, Geaendert);
    connect(edLaufzeit, qOverload<int>(&QSpinBox::valueChanged), this, Geaendert);
    connect(edMailHead, &QLineEdit::textChanged, this, Geaendert);
    connect(memMailText, &QPlainTextEdit::textChanged, this, Geaendert);
    // Text over the limit is cut at its end: inserting "$INFO$" into 157 characters gives 163, and
    // the last three go. The blocker stops setPlainText from calling this handler again, and its
    // scope ends before Geaendert, so the cut text is written once. The caret moves to the end
    // because setPlainText resets it.
    connect(memSMSText, &QPlainTextEdit::textChanged, this, [this, Geaendert] {
        const QString T = memSMSText->toPlainText();
        if (T.size() > SmsZeichen) {
            QSignalBlocker Halt(memSMSText);
            memSMSText->setPlainText(T.left(SmsZeichen));
            memSMSText->moveCursor(QTextCursor::End);
        }
        Geaendert();
    });
    connect(btnSpeichern, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnSpeichernClick(); }); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnAbbrechenClick(); }); });
    return Seite;
}

// Sets names, fields and order while the tables are closed. RECALL.DB is bound twice so that the
// due list and the participants' list can have different order and position. tblRecall keeps order
// 0 for good; the order of tblPatient follows cbSortierung and is set in FormShow.
void TfrmPatRecall::TabellenVorbereiten()
{
    auto Auf = [](TTable& T, const char* Tabelle) {
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QString::fromLatin1(Tabelle));
    };
    Auf(tblRecall, "RECALL.DB");
    Auf(tblPatient, "RECALL.DB");
    Auf(tblAdressen, "ADRESSEN.DB");
    Auf(tblParam, "DPARAM.DB");
    tblAdressen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
    tblAdressen.ReadOnly = true;
    for (TTable* T : {&tblRecall, &tblPatient}) {
        RecallFelderAnlegen(*T, tblAdressen);
        T->OnNewRecord = [](TDataSet& D) { RecallNeueZeileVorgaben(D); };
    }
    tblRecall.SetIndexFieldNames(RecallSortierung(0));
    dsRecall.SetDataSet(&tblRecall);
    dsPatient.SetDataSet(&tblPatient);
    dsParam.SetDataSet(&tblParam);
}

// The shortened designed columns are the starting point, and the stored layout is laid over them
// before the grids receive the lists.
void TfrmPatRecall::SpaltenLaden()
{
    QStringList Faellig = RecallSpaltenFaellig();
    QStringList Alle = RecallSpaltenTeilnehmer();
    RecallSpaltenKuerzen(Faellig);
    RecallSpaltenKuerzen(Alle);
    const TIniFile Ini(IniFileName(2));
    LoadGridLayout(Ini, Faellig, SektionFaellig);
    LoadGridLayout(Ini, Alle, SektionAlle);
    grdRecall->SetSelected(Faellig);
    grdPatient->SetSelected(Alle);
    const int Sortierung = Ini.ReadInteger(SektionRecall, QStringLiteral("SORTPAT"), 1);
    // A stored 7 becomes 2 and a negative value 0, so the box always has a choice; without an
    // entry it is 1, the patient's name. Setting the index in code does not emit activated, so
    // cbSortierungChange stays out and saving is not offered.
    cbSortierung->setCurrentIndex(std::clamp(Sortierung, 0, 2));
}

void TfrmPatRecall::showEvent(QShowEvent* Event)
{
    AtControlEdge([&] { TForm::showEvent(Event); });
}

void TfrmPatRecall::FormShow()
{
    // The set-up runs on the first show only; hiding and showing the form again keeps the open
    // tables, positions and settings as they are.
    if (Gezeigt)
        return;
    Gezeigt = true;
    tblParam.Open();
    RecallParameterVorgaben(tblParam);
    // The address table opens before the two recall tables, whose fields were set up with it. The
    // grids are attached last, when the tables are open, the due selection has run and the sort
    // order is set.
    tblAdressen.Open();
    tblRecall.Open();
    tblPatient.Open();
    RecallFaelligkeit(tblRecall);
    tblPatient.SetIndexFieldNames(RecallSortierung(cbSortierung->currentIndex()));
    grdRecall->SetDataSource(&dsRecall);
    grdPatient->SetDataSource(&dsPatient);
    ParamLesen();
    ButtonsAktualisieren();
}

// Edits not yet posted are cancelled, not saved; the question to the user belongs to
// FormCloseQuery. A second run, as from the destructor, finds inactive tables and has nothing to
// cancel.
void TfrmPatRecall::FormClose()
{
    for (TTable* T : {&tblRecall, &tblPatient, &tblAdressen, &tblParam}) {
        if (T->Active() && T->State() != dsBrowse)
            T->Cancel();
        T->Close();
    }
}

// Closing from the settings with a pending change asks as leaving the tab does.
void TfrmPatRecall::FormCloseQuery(bool& CanClose)
{
    if (pgcRecall->currentWidget() == tshEinstellungen && ParamInBearbeitung()) {
        // The 0 only has to differ from the settings tab; the tab itself does not change. After
        // Yes or No the table is out of edit state and the form may close, after Cancel it is
        // still being edited and the form stays.
        SeiteGewechselt(0);
        if (ParamInBearbeitung())
            CanClose = false;
    }
}

// ---- State

bool TfrmPatRecall::FaelligeSeite() const
{
    return pgcRecall->currentWidget() == tshAktuell;
}

TTable& TfrmPatRecall::AktuelleTabelle()
{
    // Anything but the due tab gives the participants' table, the settings tab included. Callers
    // must rule out the settings tab themselves where it matters; the grid and mark getters follow
    // the same rule.
    return FaelligeSeite() ? tblRecall : tblPatient;
}

TDBGrid* TfrmPatRecall::AktuellesGrid()
{
    return FaelligeSeite() ? grdRecall : grdPatient;
}

TRecallMarkierung* TfrmPatRecall::AktuelleMarkierung()
{
    return FaelligeSeite() ? MarkRecall : MarkPatient;
}

bool TfrmPatRecall::ParamInBearbeitung() const
{
    return tblParam.Active() && (tblParam.State() == dsEdit || tblParam.State() == dsInsert);
}

// Derives every button state afresh from tab, rows, marks and edit state, so it can be called at
// any time and must be called after one of these changes. Starting a recall needs only rows, since
// it may run for everyone; Neuvorlage and Löschen need marks.
void TfrmPatRecall::ButtonsAktualisieren()
{
    const QWidget* Seite = pgcRecall->currentWidget();
    const bool Faellig = Seite == tshAktuell;
    const bool Alle = Seite == tshAlle;
    const bool RecallZeilen = tblRecall.Active() && !tblRecall.IsEmpty();
    const bool PatientZeilen = tblPatient.Active() && !tblPatient.IsEmpty();
    btnRecallDoit->setVisible(Faellig);
    btnRecallDelay->setVisible(Faellig);
    btnPatientInsert->setVisible(Alle);
    btnRecallDoit->setEnabled(Faellig && RecallZeilen);
    btnRecallDelay->setEnabled(Faellig && MarkRecall->Anzahl() > 0);
    btnBearbeiten->setEnabled((Faellig && RecallZeilen) || (Alle && PatientZeilen));
    btnPatientInsert->setEnabled(Alle);
    btnLoeschen->setEnabled((Faellig && MarkRecall->Anzahl() > 0) || (Alle && MarkPatient->Anzahl() > 0));
    btnDrucken->setEnabled(Seite != tshEinstellungen);
    btnSpeichern->setEnabled(ParamInBearbeitung());
    btnAbbrechen->setEnabled(ParamInBearbeitung());
}

// Both cursors are refreshed because a row changed through one of them belongs to the same file
// the other one shows.
void TfrmPatRecall::Auffrischen()
{
    for (TTable* T : {&tblRecall, &tblPatient})
        if (T->Active())
            T->Refresh();
    ButtonsAktualisieren();
}

// ---- Settings

void TfrmPatRecall::ParamLesen()
{
    // The setters below emit their change signals at once. Without this flag the first of them
    // would call ParamSchreiben, which writes all five fields and would overwrite settings not yet
    // loaded with the old contents of the controls.
    Lesend = true;
    const bool Da = tblParam.Active() && !tblParam.IsEmpty();
    edIntervall->setValue(Da ? F(tblParam, "PatRecallIntervall").AsInteger() : 6);
    edLaufzeit->setValue(Da ? F(tblParam, "PatRecallLaufzeit").AsInteger() : 48);
    edMailHead->setText(Da ? F(tblParam, "PatRecallMailHead").AsString() : QString());
    memMailText->setPlainText(Da ? F(tblParam, "PatRecallMailText").AsString() : QString());
    memSMSText->setPlainText(Da ? F(tblParam, "PatRecallSMSText").AsString().left(SmsZeichen) : QString());
    Lesend = false;
}

// Runs on every single change and leaves the record unposted. Only the first change finds dsBrowse
// and calls Edit; later ones write into the same pending edit until Post or Cancel. Without a
// record nothing is written.
void TfrmPatRecall::ParamSchreiben()
{
    if (!tblParam.Active() || tblParam.IsEmpty())
        return;
    if (tblParam.State() == dsBrowse)
        tblParam.Edit();
    F(tblParam, "PatRecallIntervall").SetAsInteger(edIntervall->value());
    F(tblParam, "PatRecallLaufzeit").SetAsInteger(edLaufzeit->value());
    F(tblParam, "PatRecallMailHead").SetAsString(edMailHead->text());
    F(tblParam, "PatRecallMailText").SetAsString(memMailText->toPlainText());
    F(tblParam, "PatRecallSMSText").SetAsString(memSMSText->toPlainText());
    ButtonsAktualisieren();
}

void TfrmPatRecall::btnSpeichernClick()
{
    if (ParamInBearbeitung())
        tblParam.Post();
    ButtonsAktualisieren();
}

void TfrmPatRecall::btnAbbrechenClick()
{
    // Cancel comes first so that ParamLesen reads the stored values again and not the pending
    // ones.
    if (ParamInBearbeitung())
        tblParam.Cancel();
    ParamLesen();
    ButtonsAktualisieren();
}

void TfrmPatRecall::PlatzhalterClick(const QString& Text)
{
    // The placeholder buttons take no focus, so the editor the user was typing in is still the
    // focus widget. With the focus elsewhere the click does nothing. The token goes in at the
    // caret and replaces a selection.
    QWidget* Editor = focusWidget();
    if (Editor != edMailHead && Editor != memMailText && Editor != memSMSText)
        return;
    if (auto* Zeile = qobject_cast<QLineEdit*>(Editor))
        Zeile->insert(Text);
    else if (auto* Memo = qobject_cast<QPlainTextEdit*>(Editor))
        Memo->insertPlainText(Text);
    ParamSchreiben();
}

// currentChanged arrives when the tab has already switched, so LetzteSeite is what tells which
// page was left. FormCloseQuery also calls this directly to ask the same question.
void TfrmPatRecall::SeiteGewechselt(int Neu)
{
    const int Vorher = LetzteSeite;
    if (Vorher == pgcRecall->indexOf(tshEinstellungen) && Neu != Vorher && ParamInBearbeitung()) {
        MessageBeep(TBeepKind::Warning);
        const int Antwort = MessageDlg(QStringLiteral("Die Einstellungen wurden geändert.") + CR + CR +
                                           QStringLiteral("Sollen die Änderungen noch gespeichert werden?"),
                                       mtConfirmation, mbYesNoCancel);
        if (Antwort == mrYes) {
            tblParam.Post();
        } else if (Antwort == mrNo) {
            tblParam.Cancel();
            ParamLesen();
        } else {
            // The tab is put back with signals blocked, or the return would count as another
            // change of page. LetzteSeite still names the settings tab and the edit stays pending.
            QSignalBlocker Halt(pgcRecall);
            pgcRecall->setCurrentIndex(Vorher);
            ButtonsAktualisieren();
            return;
        }
    }
    // Taken from the control and not from Neu, because FormCloseQuery passes 0 while the settings
    // tab stays in front.
    LetzteSeite = pgcRecall->currentIndex();
    ButtonsAktualisieren();
}

// ---- Tool bar

void TfrmPatRecall::btnRecallDoitClick()
{
    if (!btnRecallDoit->isEnabled())
        return;
    MessageBeep(TBeepKind::Warning);
    const int N = tblRecall.RecordCount();
    const std::vector<TBookmark> Markiert = MarkRecall->Markiert();
    const int M = static_cast<int>(Markiert.size());
    // Modus 0 means no run. With 3 of 20 rows marked, Yes takes the 3, All takes the 20, and any
    // other answer leaves 0; with no marks, only Yes starts a run over all rows.
    int Modus = 0;
    if (M == 0) {
        if (MessageDlg(QStringLiteral("Recall mit ") + QString::number(N) + QStringLiteral(" Teilnehmern durchführen?"),
                       mtConfirmation, mbYes | mbNo) == mrYes)
            Modus = TRecallRun::ModusAlle;
    } else {
        const int Antwort =
            MessageDlg(QStringLiteral("Recall nur mit markierten (") + QString::number(M) + QStringLiteral("), oder") +
                           CR + QStringLiteral("mit allen (") + QString::number(N) +
                           QStringLiteral(") Teilnehmern durchführen?"),
                       mtConfirmation, mbYes | mbNo | mbAll);
        Modus = Antwort == mrYes ? TRecallRun::ModusMarkiert : Antwort == mrAll ? TRecallRun::ModusAlle : 0;
    }
    if (Modus == 0)
        return;
    // The run works directly on tblRecall, so the grids are cut off from its moves meanwhile. Each
    // DisableControls needs its EnableControls, which is why the catch branch repeats them before
    // passing the exception on.
    tblRecall.DisableControls();
    tblPatient.DisableControls();
    try {
        TfrmPatRecallDoit Doit(qobject_cast<QWidget*>(QApplication::activeWindow()));
        Doit.MailHead = F(tblParam, "PatRecallMailHead").AsString();
        Doit.MailText = F(tblParam, "PatRecallMailText").AsString();
        Doit.SmsText = F(tblParam, "PatRecallSMSText").AsString();
        Doit.Run.Quelle = &tblRecall;
        Doit.Run.Markiert = Markiert;
        Doit.Run.Modus = Modus;
        if (DoitZeigen)
            DoitZeigen(Doit);
        else
            Doit.exec();
    } catch (...) {
        tblRecall.EnableControls();
        tblPatient.EnableControls();
        throw;
    }
    tblRecall.EnableControls();
    tblPatient.EnableControls();
    // The marks were made for the list as it stood before the run, so they go before the due
    // selection is made again and both lists are reread.
    MarkRecall->Leeren();
    MarkPatient->Leeren();
    RecallFaelligkeit(tblRecall);
    Auffrischen();
}

void TfrmPatRecall::btnRecallDelayClick()
{
    MessageBeep(TBeepKind::Warning);
    // The preset is passed on as typed text, so RecallNeuvorlage receives either this phrase or
    // the user's entry. Changing the wording here means checking that function too.
    QString Antwort = QStringLiteral("Laut Teilnehmer-Intervall");
    if (!InputQuery(QStringLiteral("Neuvorlage"), QStringLiteral("In wieviel Wochen soll der Termin sein?"), Antwort))
        return;
    {
        TSanduhr Sanduhr;
        RecallNeuvorlage(tblRecall, MarkRecall->Markiert(), Antwort);
        MarkRecall->Leeren();
        MarkPatient->Leeren();
        RecallFaelligkeit(tblRecall);
    }
    Auffrischen();
}

void TfrmPatRecall::btnBearbeitenClick()
{
    TTable& T = AktuelleTabelle();
    // Double-clicking a grid also leads here, past the state of the button, so an empty list has
    // to be caught in the handler.
    if (!T.Active() || T.IsEmpty() || !PatientBearbeiten)
        return;
    // The edited row loses its mark and the other list loses all of its marks; further marks in
    // the current list stay.
    AktuelleMarkierung()->Entfernen(T.GetBookmark());
    (FaelligeSeite() ? MarkPatient : MarkRecall)->Leeren();
    const QString Nummer = F(T, "PatNummer").AsString();
    // An empty number must stop here: PatientBearbeiten takes it as the order to create a new
    // patient.
    if (Nummer.isEmpty()) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Zum Recall-Teilnehmer \"") + F(T, "Patient").AsString() +
                    QStringLiteral("\" ist keine Patientennummer gespeichert."));
        Auffrischen();
        return;
    }
    int Counter = -1;
    if (PatientBearbeiten(Nummer, Counter)) {
        // The sheet writes through tables of its own, so this cursor has to reread before it can
        // find the row by its Counter.
        T.Refresh();
        ZuRecallZeile(Counter);
    }
    Auffrischen();
}

void TfrmPatRecall::btnPatientInsertClick()
{
    int Counter = -1;
    // The empty number asks for a new patient. The button is offered only on the participants'
    // tab, so tblPatient is also the table ZuRecallZeile searches.
    if (!PatientBearbeiten || !PatientBearbeiten(QString(), Counter))
        return;
    tblPatient.Refresh();
    ZuRecallZeile(Counter);
    Auffrischen();
}

void TfrmPatRecall::ZuRecallZeile(int Counter)
{
    // The result of Locate is not used: a Counter absent from the current list brings no message.
    if (Counter >= 0)
        AktuelleTabelle().Locate(QStringLiteral("Counter"), Counter, {});
}

void TfrmPatRecall::btnLoeschenClick()
{
    TRecallMarkierung* Markierung = AktuelleMarkierung();
    if (Markierung->Anzahl() == 0)
        return;
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Markierte Teilnehmer wirklich löschen?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    {
        TSanduhr Sanduhr;
        RecallMarkierteLoeschen(AktuelleTabelle(), Markierung->Markiert());
        // Both sets go, not just the one used: the two lists show the same file, so a mark in the
        // other list may stand on a row just deleted.
        MarkRecall->Leeren();
        MarkPatient->Leeren();
    }
    Auffrischen();
}

void TfrmPatRecall::btnDruckenClick()
{
    if (pgcRecall->currentWidget() == tshEinstellungen)
        return;
    MessageBeep(TBeepKind::Warning);
    const int Antwort = MessageDlg(QStringLiteral("Ausdruck nach Kunden gruppieren?"), mtConfirmation, mbYesNoCancel);
    // Yes groups by customer, No prints ungrouped, and Cancel or closing the question prints
    // nothing.
    if (Antwort != mrYes && Antwort != mrNo)
        return;
    // D must outlive the call below, which receives a pointer to its Formeln. The visible tab
    // decides whether the job covers the due list.
    const TRecallDruck D = RecallDruckAuftrag(Antwort == mrYes, FaelligeSeite());
    if (Drucken)
        Drucken(Settings.Drucker[DruckKlasse], D.Report, D.Auswahl, Settings.Vorschau[DruckKlasse], &D.Formeln,
                Settings.DruckAnzahl[DruckKlasse], DokumentArt, QString(), Settings.Querdruck[DruckKlasse]);
}

// Saves both grids and the sort order whichever tab is in front, under the sections and key that
// SpaltenLaden reads.
void TfrmPatRecall::btnAnzSichernClick()
{
    TIniFile Ini(IniFileName(2));
    SaveGridLayout(Ini, RecallAktuelleSpalten(*grdRecall), SektionFaellig);
    SaveGridLayout(Ini, RecallAktuelleSpalten(*grdPatient), SektionAlle);
    Ini.WriteInteger(SektionRecall, QStringLiteral("SORTPAT"), cbSortierung->currentIndex());
    btnAnzSichern->setEnabled(false);
}

void TfrmPatRecall::cbSortierungChange()
{
    // Before the table is open the choice just stays in the box, and FormShow applies it on
    // opening.
    if (tblPatient.Active())
        tblPatient.SetIndexFieldNames(RecallSortierung(cbSortierung->currentIndex()));
    btnAnzSichern->setEnabled(true);
}

// ---- Keys

bool TfrmPatRecall::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    return RecallFormTaste([this](bool Vor) { focusNextPrevChild(Vor); }, btnRecallDoit, Key, Shift);
}

bool TfrmPatRecall::eventFilter(QObject* Watched, QEvent* Event)
{
    // True ends the event here, so a key the form has used does not reach the control; other
    // events take the normal way.
    if (PreviewKey(
            Event, [&](int Key, Qt::KeyboardModifiers Shift) { return FormKeyDown(Key, Shift); }, false))
        return true;
    return QDialog::eventFilter(Watched, Event);
}
