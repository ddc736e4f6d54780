/*
 * Shows and edits one patient across five pages, together with the patient's recall row and
 * documents. The constructor builds the pages, connects the handlers and then calls FormCreate,
 * which opens the tables, so table events find their controls in place. Before the sheet moves,
 * searches, starts a new patient or closes, FokusUebernehmen writes the focused edit into its row,
 * and PatientBearbeitet, which looks at patient and recall together, tells whether there is
 * anything to keep. The caller gets the modal result and DokuReferenz, which is -1 until a
 * document is chosen.
 */
#include "patients/TdlgPatientDaten.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "lib/kalvorutil/data/_DBRadio.h"
#include "patients/DataSetStateNames.h"
#include "patients/NavigatorPaar.h"
#include "patients/PatientControls.h"
#include "patients/TdlgPatientSuchen.h"
#include "platform/ctapi/CtApi.h"
#include "platform/help/HelpContext.h"
#include "platform/imaging/Graphic.h"
#include "platform/os/Exception.h"
#include "platform/os/TIniFile.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Title and patterns are divided by a bar. BildDateiWaehlen receives this form, and the default
// picker converts it with QtFilter.
const QString BildFilter = QStringLiteral("Bilder(*.bmp;*.jpg)|*.bmp;*.jpg");

// Pairs a caption with the integer the field stores. The captions are decoded as UTF-8 because
// they contain umlauts.
TWertListe Zahlen(std::initializer_list<std::pair<const char*, int>> Items)
{
    TWertListe L;
    for (const auto& [Text, Value] : Items)
        L.emplace_back(QString::fromUtf8(Text), Value);
    return L;
}

// The same for fields that store text, such as the one-character codes of the status supplement.
TWertListe Texte(std::initializer_list<std::pair<const char*, const char*>> Items)
{
    TWertListe L;
    for (const auto& [Text, Value] : Items)
        L.emplace_back(QString::fromUtf8(Text), QString::fromUtf8(Value));
    return L;
}

// "Bilder(*.bmp;*.jpg)|*.bmp;*.jpg" as Qt writes a filter.
QString QtFilter(const QString& Filter)
{
    // The bar splits the example into "Bilder(*.bmp;*.jpg)" and "*.bmp;*.jpg"; cutting the first
    // at its bracket and putting blanks for semicolons gives "Bilder (*.bmp *.jpg)". value()
    // returns an empty string for a part that is absent, so a filter without a bar does not index
    // past the end.
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    return Parts.value(0).section(QLatin1Char('('), 0, 0) + QStringLiteral(" (") +
           Parts.value(1).split(QLatin1Char(';')).join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace

TdlgPatientDaten::TdlgPatientDaten(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("dlgPatientDaten"));
    setWindowTitle(QStringLiteral("Patienten Datenblatt"));
    // The sources get their tables before the pages are built, because the controls bind to these
    // sources as they are created. The tables themselves are still closed.
    dsPatient.SetDataSet(&tblPatient);
    dsRecall.SetDataSet(&tblRecall);
    dsKassen.SetDataSet(&tblKassen);
    dsKoTr.SetDataSet(&tblKoTr);
    dsZaKoTr.SetDataSet(&tblZaKoTr);
    dtsBuchungX.SetDataSet(&tblBuchungX);

    // The page functions also assign the member pointers, such as edNummer and btnDokusBearb,
    // which the connections further down dereference.
    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(PageAllgemein(), QStringLiteral("Allgemeine &Daten"));
    PageControl1->addTab(PageAnamnese(), QStringLiteral("&Anamnese"));
    PageControl1->addTab(PageBefund1(), QStringLiteral("Befund &1"));
    PageControl1->addTab(PageBefund2(), QStringLiteral("Befund &2"));
    PageControl1->addTab(PageTherapie(), QStringLiteral("&Therapie"));

    NavigatorPaarAnlegen(this, dsPatient, DBNavigator1, DBNavigator2);
    lblStatus = new QLabel(this);
    lblName = new QLabel(this);
    btnDrucken = new QPushButton(QStringLiteral("&Drucken"), this);
    btnDrucken->setToolTip(QStringLiteral("Ausdruck des Patientendatenblattes"));
    btnVKarte = new QPushButton(QStringLiteral("Vers.-Karte"), this);
    BitBtn3 = new QPushButton(QStringLiteral("OK"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    HelpContext = 94;
    auto* Bar = new QHBoxLayout;
    Bar->addWidget(DBNavigator1);
    Bar->addWidget(lblStatus);
    Bar->addWidget(lblName, 1);
    Bar->addWidget(DBNavigator2);
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(btnVKarte);
    Buttons->addWidget(btnDrucken);
    Buttons->addStretch(1);
    Buttons->addWidget(BitBtn3);
    Buttons->addWidget(btnAbbrechen);
    Buttons->addWidget(btnHilfe);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Bar);
    Layout->addWidget(PageControl1, 1);
    Layout->addLayout(Buttons);

    connect(btnDrucken, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnDruckenClick(); }); });
    connect(btnVKarte, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnVKarteClick(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { AtControlEdge([this] { BitBtn3Click(); }); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { AtControlEdge([this] { ApplicationHelpRequest(HelpContext); }); });
    connect(btnDokusBearb, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnDokusBearbClick(); }); });
    edNummer->OnExit = [this](QObject*) { AtControlEdge([this] { edNummerExit(); }); };
    edNummer->OnButtonClick = [this](QObject*) { AtControlEdge([this] { edNummerButtonClick(); }); };
    edBild->OnDblClick = [this] { edBildDblClick(); };
    // A double click does not pass through the button, so it checks the button's state itself; a
    // row without a document does nothing.
    grdDokus->OnDblClick = [this](QObject*) {
        if (btnDokusBearb->isEnabled())
            AtControlEdge([this] { btnDokusBearbClick(); });
    };
    // On leaving, once the edit has written its value: a value the field cannot
    // take has then been reported there and the focus kept in the edit.
    for (T_DBEdit* E : {edLastRecall, edIntervall, edLaufzeit})
        E->OnExit = [this](QObject*) { AtControlEdge([this] { edtLastChange(); }); };
    for (T_DBNavigator* N : {DBNavigator1, DBNavigator2})
        N->BeforeAction = [this](QObject*, TNavigateBtn Knopf) {
            // Deleting, posting and refreshing skip the storing step: before a delete, for
            // instance, it would write typing into a row that is about to go.
            if (Knopf != nbDelete && Knopf != nbPost && Knopf != nbRefresh)
                VorDemWechsel();
        };
    dsPatient.OnDataChange = [this](TDataSource&, const TField*) { dsPatientDataChange(); };
    // A change of state alone, such as from browsing to editing, also alters the status text, so
    // both events lead to the same update.
    dsPatient.OnStateChange = [this](TDataSource&) { dsPatientDataChange(); };
    dtsBuchungX.OnDataChange = [this](TDataSource&, const TField*) { dtsBuchungXDataChange(); };
    // The picker is a replaceable function; edBildDblClick takes an empty path from it as a
    // cancelled choice.
    BildDateiWaehlen = [this](const QString& Title, const QString& Filter) {
        return QFileDialog::getOpenFileName(this, Title, QString(), QtFilter(Filter));
    };
    // Looked up each time it is called, so a changed setting takes effect in an open sheet. A
    // missing main form, a closed or empty parameter table and an absent field count as off.
    ArbFarbeAuto = [] {
        if (!frmMain || !frmMain->tblParam.Active() || frmMain->tblParam.IsEmpty())
            return false;
        const TField* F = frmMain->tblParam.FindField(QStringLiteral("ArbFarbeAuto"));
        return F && F->AsBoolean();
    };
    // This points into the main form and is not owned here. Without a main form it stays null,
    // which luZfarbenExit checks before use.
    Zfarben = frmMain ? &frmMain->tblZfarben : nullptr;
    if (Zfarben && Zfarben->Active())
        luZfarben->FillFrom(*Zfarben, QStringLiteral("Farbe"), QStringLiteral("Farbe"), false);
    resize(820, 600);
    FormCreate();
    // Runs after the pages and FormCreate, because it reaches just the widgets that exist now. The
    // filter sees keys in whichever child has the focus and the focus changes of edNummer and
    // luZfarben; a control created later would need it installed separately.
    for (QWidget* W : findChildren<QWidget*>())
        W->installEventFilter(this);
}

TdlgPatientDaten::~TdlgPatientDaten()
{
    // The grid lets go of its source first, so it does not follow the booking table while that
    // closes.
    grdDokus->SetDataSource(nullptr);
    for (TTable* T : {&tblBuchungX, &tblBelegeX, &tblRecall, &tblKassen, &tblKoTr, &tblZaKoTr, &tblSuchen})
        T->Close();
    // A patient row still open at this point is dropped, not stored; saving must have happened
    // before the sheet is destroyed.
    if (tblPatient.State() == dsEdit || tblPatient.State() == dsInsert)
        tblPatient.Cancel();
    tblPatient.Close();
}

// ---- Pages

namespace {

T_DBEdit* BoundEdit(QWidget* Parent, TDataSource& Source, const char* Field, const QString& Hint = {})
{
    // The Qt parent owns the control; the pointers kept in the class must not be deleted. The
    // helpers below follow the same pattern.
    auto* E = new T_DBEdit(Parent);
    E->SetDataSource(&Source);
    E->SetDataField(QString::fromLatin1(Field));
    E->setToolTip(Hint);
    return E;
}

TDBWertCombo* BoundCombo(QWidget* Parent, TDataSource& Source, const char* Field, const TWertListe& Werte)
{
    auto* C = new TDBWertCombo(Parent);
    C->SetDataSource(&Source);
    C->SetDataField(QString::fromLatin1(Field));
    // Werte may be empty: the lists that come from tables are filled later with FillFrom.
    C->SetWerte(Werte);
    return C;
}

T_DBRadioGroup* BoundRadio(QWidget* Parent, TDataSource& Source, const char* Field, const QString& Title,
                           const QStringList& Items)
{
    auto* R = new T_DBRadioGroup(Parent);
    R->setTitle(Title);
    R->SetItems(Items);
    R->SetDataSource(&Source);
    R->SetDataField(QString::fromLatin1(Field));
    return R;
}

TDBWertCheck* BoundCheck(QWidget* Parent, TDataSource& Source, const char* Field, const QString& Caption)
{
    auto* C = new TDBWertCheck(Caption, Parent);
    C->SetDataSource(&Source);
    C->SetDataField(QString::fromLatin1(Field));
    return C;
}

T_DBMemo* BoundMemo(QWidget* Parent, TDataSource& Source, const char* Field)
{
    auto* M = new T_DBMemo(Parent);
    M->SetDataSource(&Source);
    M->SetDataField(QString::fromLatin1(Field));
    return M;
}

}  // namespace

QWidget* TdlgPatientDaten::PageAllgemein()
{
    // Created without a parent; addTab hands the page to the tab widget, which then owns it and
    // its controls.
    auto* Page = new QWidget;
    auto* Links = new QFormLayout;
    edNummer = new T_DBEditButton(Page);
    edNummer->SetDataSource(&dsPatient);
    edNummer->SetDataField(QStringLiteral("PatNummer"));
    Links->addRow(QStringLiteral("Nummer"), edNummer);
    Links->addRow(QStringLiteral("Titel"), edTitel = BoundEdit(Page, dsPatient, "Titel"));
    Links->addRow(QStringLiteral("Name"), edName = BoundEdit(Page, dsPatient, "Name"));
    Links->addRow(QStringLiteral("Vorname"), edVorname = BoundEdit(Page, dsPatient, "Vorname"));
    Links->addRow(QStringLiteral("Namenszusatz"), edNamenZusatz = BoundEdit(Page, dsPatient, "NamenZusatz"));
    Links->addRow(QStringLiteral("Strasse"), edStrasse = BoundEdit(Page, dsPatient, "Strasse"));
    Links->addRow(QStringLiteral("Land"), edLand = BoundEdit(Page, dsPatient, "Land"));
    Links->addRow(QStringLiteral("PLZ"), edPLZ = BoundEdit(Page, dsPatient, "PLZ"));
    Links->addRow(QStringLiteral("Ort"), edOrt = BoundEdit(Page, dsPatient, "Ort"));
    // The date of birth is stored in the field DatumZeit.
    Links->addRow(QStringLiteral("Geburtstag"), edGeburtstag = BoundEdit(Page, dsPatient, "DatumZeit"));
    Links->addRow(QStringLiteral("Geschlecht"),
                  edGeschlecht = BoundCombo(Page, dsPatient, "Geschlecht", Zahlen({{"weiblich", 0}, {"männlich", 1}})));
    Links->addRow(QStringLiteral("E-Mail-Adresse"), edMail = BoundEdit(Page, dsPatient, "Mail"));
    Links->addRow(QStringLiteral("Handy-Nummer"), edMobil = BoundEdit(Page, dsPatient, "Mobil"));
    luZfarben = BoundCombo(Page, dsPatient, "Zahnfarbe", {});
    // A shade missing from the list may be typed in; on leaving, luZfarbenExit passes the text on
    // so that it can join the list.
    luZfarben->SetFreeText(true);
    luZfarben->setToolTip(QStringLiteral("Zahnfarbe eintragen oder mit Alt+PfeilUnten aus Liste wählen"));
    Links->addRow(QStringLiteral("Zahnfarbe"), luZfarben);

    auto* Rechts = new QFormLayout;
    Rechts->addRow(QStringLiteral("Versicherung"),
                   cbVersTyp = BoundCombo(Page, dsPatient, "VersTyp", Zahlen({{"Kasse", 0}, {"Privat", 1}})));
    // This combo and the two cost bearer combos start empty, because their tables are not open
    // until FormCreate, which fills them.
    luKasse = BoundCombo(Page, dsPatient, "Kasse", {});
    Rechts->addRow(QStringLiteral("Krankenkasse"), luKasse);
    luKoTr = BoundCombo(Page, dsPatient, "KoTr", {});
    luKoTr->setToolTip(QStringLiteral("Wählen Sie den Kostenträger (BEL oder BEB) für den Laboranteil"));
    Rechts->addRow(QStringLiteral("Kostenträger Labor"), luKoTr);
    luKoTrPraxis = BoundCombo(Page, dsPatient, "KoTrPraxis", {});
    luKoTrPraxis->setToolTip(
        QStringLiteral("Wählen Sie den Kostenträger (BEMA/BUGO oder Privat) für den Praxisanteil"));
    Rechts->addRow(QStringLiteral("Kostenträger Praxis"), luKoTrPraxis);
    Rechts->addRow(QStringLiteral("Vers.-Nummer"), edVersNummer = BoundEdit(Page, dsPatient, "VersNummer"));
    // The stored number is not the position in the list: the second entry stores 3, and 2 does not
    // occur. The values must stay as they are, or existing rows would show another status.
    Rechts->addRow(QStringLiteral("Status"),
                   cbStatus = BoundCombo(Page, dsPatient, "VersStatus",
                                         Zahlen({{"Mitglied", 1}, {"Familienangehöriger", 3},
                                                 {"Sozialhilfe-Empfänger", 4}, {"Rentner", 5}})));
    // The field holds text, since digits and letters are mixed. Choosing "Ostkasse" stores "9"
    // although it is the sixth entry, so entries may be reordered, but a changed code would no
    // longer match stored rows.
    Rechts->addRow(QStringLiteral("Statusergänzung"),
                   cbStatusErg = BoundCombo(Page, dsPatient, "VersStatusErg",
                                            Texte({{"Westkasse", "1"},
                                                   {"Sozialhilfeempfänger", "4"},
                                                   {"BVG, BEG", "6"},
                                                   {"Auslandsabkommen (7)", "7"},
                                                   {"Auslandsabkommen (8)", "8"},
                                                   {"Ostkasse", "9"},
                                                   {"Diabetes mell. Typ 2 West", "M"},
                                                   {"Diabetes mell. Typ 2 Ost", "X"},
                                                   {"Brustkrebs West", "A"},
                                                   {"Brustkrebs Ost", "C"},
                                                   {"Koron. Herzkrankh. West", "K"},
                                                   {"Koron. Herzkrankh. Ost", "L"},
                                                   {"Diabetes mell. Typ 1 West", "E"},
                                                   {"Diabetes mell. Typ 1 Ost", "N"}})));
    Rechts->addRow(QStringLiteral("Karte gültig bis"), edVKDatum = BoundEdit(Page, dsPatient, "VKDatum"));
    Rechts->addRow(QStringLiteral("Karte gelesen am"), edLeseDatum = BoundEdit(Page, dsPatient, "LeseDatum"));
    Rechts->addRow(QStringLiteral("Chip-ID"), edChipID = BoundEdit(Page, dsPatient, "ChipID"));
    Rechts->addRow(QStringLiteral("Bild"),
                   cbBildTyp = BoundCombo(Page, dsPatient, "BildTyp",
                                          Zahlen({{"kein Bild vorhanden", 0}, {"aktuelles Bild", 1},
                                                  {"altes Bild", 2}, {"Situ-Modelle alter Prothesen", 3}})));
    edBild = new TDBBild(Page);
    edBild->SetDataSource(&dsPatient);
    edBild->SetDataField(QStringLiteral("Bild"));
    auto* BildRahmen = new QScrollArea(Page);
    // The scroll area takes ownership of the picture control, although that was created with the
    // page as its parent.
    BildRahmen->setWidget(edBild);
    BildRahmen->setWidgetResizable(true);
    BildRahmen->setMinimumHeight(90);

    auto* Recall = new QGroupBox(QStringLiteral("Recall"), Page);
    auto* RecallForm = new QFormLayout(Recall);
    RecallForm->addRow(QStringLiteral("Letzter Termin"), edLastRecall = BoundEdit(Recall, dsRecall, "LastRecall"));
    RecallForm->addRow(QStringLiteral("Intervall"),
                       edIntervall = BoundEdit(Recall, dsRecall, "Intervall", QStringLiteral("Recall-Intervall in Monaten")));
    RecallForm->addRow(QStringLiteral("Nächster Termin"), edNextRecall = BoundEdit(Recall, dsRecall, "NextRecall"));
    RecallForm->addRow(QStringLiteral("Laufzeit"),
                       edLaufzeit = BoundEdit(Recall, dsRecall, "Laufzeit", QStringLiteral("Recall-Laufzeit in Monaten")));
    RecallForm->addRow(QStringLiteral("Teilnehmer seit"), edPatDatum = BoundEdit(Recall, dsRecall, "PatDatum"));
    RecallForm->addRow(QStringLiteral("E-Mail-Adresse"), edKontaktMail = BoundEdit(Recall, dsRecall, "KontaktMail"));
    RecallForm->addRow(QStringLiteral("Handy-Nummer"), edKontaktSMS = BoundEdit(Recall, dsRecall, "KontaktSMS"));
    // Storing the patient writes its own e-mail address and mobile number
    // into the recall row: what was typed here would be replaced unseen.
    // They are changed with the patient's address above.
    for (T_DBEdit* E : {edKontaktMail, edKontaktSMS})
        E->SetReadOnly(true);

    auto* Dokumente = new QWidget(Page);
    auto* DokLayout = new QVBoxLayout(Dokumente);
    DokLayout->setContentsMargins(0, 0, 0, 0);
    DokLayout->addWidget(new QLabel(QStringLiteral("Dokumente :"), Dokumente));
    grdDokus = new TDBGrid(Dokumente);
    // The columns are calculated and the booking table is read-only, so the grid merely selects; a
    // document is opened through btnDokusBearb or a double click.
    grdDokus->SetReadOnly(true);
    grdDokus->SetRowSelect(true);
    DokLayout->addWidget(grdDokus, 1);
    btnDokusBearb = new QPushButton(QStringLiteral("Bearbeiten"), Dokumente);
    DokLayout->addWidget(btnDokusBearb, 0, Qt::AlignRight);

    auto* Grid = new QGridLayout(Page);
    Grid->addLayout(Links, 0, 0);
    Grid->addLayout(Rechts, 0, 1);
    Grid->addWidget(BildRahmen, 0, 2);
    Grid->addWidget(Recall, 1, 0);
    Grid->addWidget(Dokumente, 1, 1, 1, 2);
    return Page;
}

QWidget* TdlgPatientDaten::PageAnamnese()
{
    auto* Page = new QWidget;
    auto* Form = new QFormLayout(Page);
    Form->addRow(QStringLiteral("Zahnersatz seit (Jahren)"), edZEJahre = BoundEdit(Page, dsPatient, "ZEJahre"));
    Form->addRow(QString(), cbAllergiker = BoundCheck(Page, dsPatient, "Allergiker", QStringLiteral("Allergiker")));
    Form->addRow(QStringLiteral("Unverträglichkeiten"), mmUnvertraeglich = BoundMemo(Page, dsPatient, "Unvertraeglich"));
    Form->addRow(QStringLiteral("Bemerkung"), mmBemerkung1 = BoundMemo(Page, dsPatient, "Bemerkung1"));
    Form->addRow(QStringLiteral("Bemerkung"), mmBemerkung2 = BoundMemo(Page, dsPatient, "Bemerkung2"));
    return Page;
}

QWidget* TdlgPatientDaten::PageBefund1()
{
    auto* Page = new QWidget;
    auto* Form = new QFormLayout;
    Form->addRow(QStringLiteral("Hauttyp"), cbHauttyp = BoundCombo(Page, dsPatient, "HautTyp",
                                                                  Zahlen({{"hell", 0}, {"dunkel", 1}})));
    edPatGroesse = BoundEdit(Page, dsPatient, "PatGroesse");
    // In the mask, 999 allows up to three digits, 0 keeps literals out of the stored value and the
    // blank is the filler, so both 178 and 95 can be entered.
    edPatGroesse->SetEditMask(QStringLiteral("999;0; "));
    Form->addRow(QStringLiteral("Größe (cm)"), edPatGroesse);
    Form->addRow(QStringLiteral("Frontzahnbreite (mm)"), edFZbreite = BoundEdit(Page, dsPatient, "FZbreite"));
    Form->addRow(QStringLiteral("Frontzahnlänge (mm)"), edFZlaenge = BoundEdit(Page, dsPatient, "FZlaenge"));
    Form->addRow(QStringLiteral("Frontzahnstellung"), edFZstellung = BoundEdit(Page, dsPatient, "FZstellung"));
    rgBissLage = BoundRadio(Page, dsPatient, "BissLage", QStringLiteral("Bisslage"),
                            {QStringLiteral("Neutral"), QStringLiteral("distal"), QStringLiteral("mesial")});
    rgInzisiven = BoundRadio(Page, dsPatient, "Inzisiven", QStringLiteral("Inzisiven"),
                             {QStringLiteral("gleich"), QStringLiteral("breiter"), QStringLiteral("sehr breit")});
    rgNasenbasis = BoundRadio(Page, dsPatient, "Nasenbasis", QStringLiteral("Nasenbasis"),
                              {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    auto* Stellung = new QGroupBox(QStringLiteral("Frontzahnstellung"), Page);
    auto* StellungGrid = new QGridLayout(Stellung);
    const std::pair<const char*, const char*> Flags[] = {
        {"FzsGekippt", "gekippt"},           {"FzsGedreht", "gedreht"},
        {"FzsOkVerschachtelt", "OK verschachtelt"}, {"FzsVerlaengert", "verlängert"},
        {"FzsSteilstand", "Steilstand"},     {"FzsVerkuerzt", "verkürzt"},
        {"FzsLueckig", "lückig"},            {"FzsVorgestellt", "vorgestellt"},
        {"FzsZurueckgestellt", "zurückgestellt"}, {"FzsUkVerschachtelt", "UK verschachtelt"},
        {"FzsAlteProthesen", "wie alte Prothesen"}};
    for (const auto& [Field, Caption] : Flags) {
        auto* C = BoundCheck(Stellung, dsPatient, Field, QString::fromUtf8(Caption));
        // The number of boxes placed so far gives the cell, two to a row: the first goes to 0/0,
        // the second to 0/1, the third to 1/0 and the eleventh to 5/0. The box must therefore be
        // appended after it is placed, and the list must be empty when the page is built.
        StellungGrid->addWidget(C, static_cast<int>(cbFrontzahnstellung.size()) / 2,
                                static_cast<int>(cbFrontzahnstellung.size()) % 2);
        cbFrontzahnstellung.push_back(C);
    }
    auto* Grid = new QGridLayout(Page);
    Grid->addLayout(Form, 0, 0);
    Grid->addWidget(Stellung, 0, 1);
    Grid->addWidget(rgBissLage, 1, 0);
    Grid->addWidget(rgInzisiven, 1, 1);
    Grid->addWidget(rgNasenbasis, 2, 0);
    return Page;
}

QWidget* TdlgPatientDaten::PageBefund2()
{
    auto* Page = new QWidget;
    auto* Form = new QFormLayout;
    const std::pair<const char*, const char*> Messungen[] = {
        {"Vertikal11_21", "vertikal 11/21 (mm)"},       {"Sagittal11_21", "sagittal 11/21 (mm)"},
        {"Vertikal16", "vertikal 16 (mm)"},             {"Vertikal26", "vertikal 26 (mm)"},
        {"Transversal16_26", "transversal 16/26 (mm)"}, {"Vertikal41_31", "vertikal 41/31 (mm)"},
        {"Sagittal41_31", "sagittal 41/31 (mm)"},       {"Vertikal46", "vertikal 46 (mm)"},
        {"Vertikal36", "vertikal 36 (mm)"},             {"Transversal46_36", "transversal 46/36 (mm)"}};
    for (const auto& [Field, Caption] : Messungen) {
        // The edits are kept in the order of the table above, so an index into edMessungen matches
        // its row there.
        edMessungen.push_back(BoundEdit(Page, dsPatient, Field));
        Form->addRow(QString::fromUtf8(Caption), edMessungen.back());
    }
    rgBissHebSenk = BoundRadio(Page, dsPatient, "BissHebSenk", QStringLiteral("Biss"),
                               {QStringLiteral("anheben"), QStringLiteral("absenken")});
    Form->addRow(QString(), rgBissHebSenk);
    Form->addRow(QStringLiteral("um (mm)"), edBisshebung = BoundEdit(Page, dsPatient, "Bisshebung"));
    Page->setLayout(Form);
    return Page;
}

QWidget* TdlgPatientDaten::PageTherapie()
{
    auto* Page = new QWidget;
    auto* Form = new QFormLayout(Page);
    const std::pair<const char*, const char*> Flags[] = {
        {"ModSitu", "Situationsmodelle"},     {"ModSituVorProt", "Situationsmodelle der alten Prothesen"},
        {"ModFunkt", "Funktionsmodelle"},     {"Zentrik", "Zentrik"},
        {"Protrusion", "Protrusion"},         {"Laterotrusion", "Laterotrusion"},
        {"Gesichtsbogen", "Gesichtsbogen"},   {"AesthSchablone", "Ästhetikschablone"}};
    for (const auto& [Field, Caption] : Flags) {
        // As on the findings page, the position in cbTherapie follows the table above; inserting a
        // flag shifts those after it.
        cbTherapie.push_back(BoundCheck(Page, dsPatient, Field, QString::fromUtf8(Caption)));
        Form->addRow(QString(), cbTherapie.back());
    }
    Form->addRow(QStringLiteral("Frontzahngarnitur"), edFZgarnitur = BoundEdit(Page, dsPatient, "FZgarnitur"));
    Form->addRow(QStringLiteral("Seitenzahngarnitur"), edSZgarnitur = BoundEdit(Page, dsPatient, "SZgarnitur"));
    // Caption and stored value are the same text here. Rewording both would leave older rows with
    // a value that has no entry in the list.
    Form->addRow(QStringLiteral("Zahnform"),
                 cbZahnform = BoundCombo(Page, dsPatient, "Zahnform",
                                         Texte({{"Cervikal-betont", "Cervikal-betont"},
                                                {"Body-betont", "Body-betont"},
                                                {"Inzisal-betont", "Inzisal-betont"},
                                                {"B-I-Form (nur Polystar Selection)", "B-I-Form (nur Polystar Selection)"}})));
    Form->addRow(QStringLiteral("Okklusion"),
                 cbOkklusion = BoundCombo(Page, dsPatient, "Okklusion",
                                          Texte({{"Balancierung", "Balancierung"},
                                                 {"Eckzahn-Prämolaren-Führung", "Eckzahn-Prämolaren-Führung"}})));
    Form->addRow(QStringLiteral("Arbeitsunterlagen"), mmArbeitsunterlagen = BoundMemo(Page, dsPatient, "Arbeitsunterlagen"));
    Form->addRow(QStringLiteral("Sonstiges"), mmSonstiges = BoundMemo(Page, dsPatient, "Sonstiges"));
    return Page;
}

// ---- Creation

void TdlgPatientDaten::OpenTables()
{
    // Sets names and index but opens nothing; FormCreate opens the tables in the order their
    // events need.
    auto On = [](TTable& T, const char* Table, const char* Index) {
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QString::fromLatin1(Table));
        if (Index)
            T.SetIndexFieldNames(QString::fromLatin1(Index));
    };
    On(tblPatient, "PATIENT.DB", "PatNummer");
    // A second, read-only cursor on the patient table, so that looking up a number or a name does
    // not move the record on the sheet. It shares the index of tblPatient.
    On(tblSuchen, "PATIENT.DB", "PatNummer");
    tblSuchen.ReadOnly = true;
    On(tblRecall, "RECALL.DB", "PatNummer");
    // Typ has to come first in this index, because FormCreate sets a range on it.
    On(tblKassen, "ADRESSEN.DB", "Typ;Nummer");
    tblKassen.ReadOnly = true;
    On(tblKoTr, "GZSKOTR.DB", "Counter");
    On(tblZaKoTr, "ZAGZSKOTR.DB", "Counter");
    On(tblBelegeX, "BELEG.DB", "Referenz;BelegSplit");
    tblBelegeX.ReadOnly = true;
    On(tblBuchungX, "BUCHUNG.DB", "Patienten-Nr");
    tblBuchungX.ReadOnly = true;
    // These are the stored fields the sheet relies on: the booking number for the filter in
    // DokumenteOhne, the patient number for the link to the sheet, and the reference for finding
    // the document.
    for (const char* Field : {"Buchungs-Nr", "Patienten-Nr", "BelegReferenz"})
        tblBuchungX.AddDataField(QString::fromLatin1(Field));
    tblBuchungX.AddCalcField(QStringLiteral("ArbeitsartCalc"), ftString, 80);
    TField& Auftrag = tblBuchungX.AddCalcField(QStringLiteral("AufNummerCalc"), ftString, 12);
    Auftrag.EditMask = QStringLiteral(">0000-00000000;0;_");
    // Puts the hyphen in for display only, so the field keeps its 12 characters: "202400001234"
    // appears as "2024-00001234". A value of four characters or fewer is shown unchanged, without
    // a trailing hyphen.
    Auftrag.OnGetText = [](TField& Sender, QString& Text, bool) {
        const QString Raw = Sender.AsString();
        Text = Raw.size() > 4 ? Raw.left(4) + QLatin1Char('-') + Raw.mid(4) : Raw;
    };
    TField& Datum = tblBuchungX.AddCalcField(QStringLiteral("BelegDatumCalc"), ftDate);
    Datum.DisplayFormat = QStringLiteral("DD.MM.YYYY");
    tblBuchungX.OnCalcFields = [this](TDataSet& D) { tblBuchungXCalcFields(D); };
    // Makes the bookings follow the patient: the index field Patienten-Nr is matched with
    // PatNummer of the current record, so a move on the sheet changes the document list without
    // further code.
    tblBuchungX.SetMasterSource(&dsPatient);
    tblBuchungX.SetMasterFields(QStringLiteral("PatNummer"));
}

void TdlgPatientDaten::FormCreate()
{
    OpenTables();
    tblRecall.Open();
    // Each entry is field, width and heading separated by tabs. The order number gets 14 places,
    // enough for its 12 characters and the hyphen.
    grdDokus->SetSelected({QStringLiteral("ArbeitsartCalc\t30\tArbeitsart"),
                           QStringLiteral("AufNummerCalc\t14\tAuftrag-Nr."), QStringLiteral("BelegDatumCalc\t10\tDatum")});
    // Opened before the bookings, whose calculated fields look up their document here as soon as
    // rows are read.
    tblBelegeX.Open();
    tblBuchungX.Open();
    grdDokus->SetDataSource(&dtsBuchungX);
    // Means that no document was chosen; btnDokusBearbClick puts the reference in before it closes
    // the sheet.
    DokuReferenz = -1;
    // Without a card reader this is null and the card button is hidden; ReadInsuranceCard tests it
    // again before use.
    CtApiLib = KartenleserLaden(Settings.Kartenleser);
    btnVKarte->setVisible(CtApiLib != nullptr);
    Rules.OhneNummer = [this] {
        PatientNummerFehltMelden();
        edNummer->setFocus();
    };
    // Attached before the table opens, so the new row appended just below already falls under the
    // rules, including the report of a missing number.
    Rules.Attach();
    tblPatient.Open();
    // The sheet starts on a blank new record. An insert state therefore does not prove that anyone
    // typed something, which is why later checks pair it with PatientBearbeitet.
    tblPatient.Append();
    tblKassen.Open();
    // Limits the address table to rows with Typ 6 and must come before luKasse is filled, or
    // addresses of other types would land in the insurer list.
    tblKassen.SetRange({6}, {6});
    tblKoTr.Open();
    tblZaKoTr.Open();
    luKasse->FillFrom(tblKassen, QStringLiteral("Nummer"), QStringLiteral("Name"), true);
    luKoTr->FillFrom(tblKoTr, QStringLiteral("Counter"), QStringLiteral("Kostentraeger"), false);
    luKoTrPraxis->FillFrom(tblZaKoTr, QStringLiteral("Counter"), QStringLiteral("Kostentraeger"), false);
    PageControl1->setCurrentIndex(0);
    // Called by hand so that the labels and buttons match the state left by the opening, whatever
    // events came while the tables were still being opened.
    dsPatientDataChange();
    dtsBuchungXDataChange();
}

void TdlgPatientDaten::showEvent(QShowEvent* Event)
{
    TForm::showEvent(Event);
    // A shown sheet starts at the number. Gaining the focus there also makes eventFilter take its
    // snapshot for edNummerExit.
    edNummer->setFocus();
}

// ---- Handlers

void TdlgPatientDaten::edNummerExit()
{
    // Writes the typed number into the row first. That write may itself count as a change, so the
    // search below needs to know whether the row had been worked on before.
    edNummer->UpdateRecord();
    const QString Nummer = edNummer->text();
    // Taken over and cleared before the search, which may show messages and move the focus; a
    // later exit must not reuse this answer.
    const bool Bearbeitet = BearbeitetVorNummer;
    BearbeitetVorNummer = false;
    switch (PatientNummerSuchen(tblPatient, tblSuchen, Nummer, Bearbeitet)) {
    case TNummerErgebnis::Abgelehnt:
        focusNextChild();
        break;
    case TNummerErgebnis::Geblieben:
        edNummer->setFocus();
        break;
    default:
        break;
    }
}

// The search stands on its own cursor, so the sheet asks about what is typed
// before it moves to the chosen patient, not after the typing is gone.
void TdlgPatientDaten::edNummerButtonClick()
{
    // The paths through this method close the cursor again, so it is normally opened anew here;
    // the test covers one left open by an earlier lookup.
    if (!tblSuchen.Active()) {
        tblSuchen.SetIndexFieldNames(QStringLiteral("PatNummer"));
        tblSuchen.Open();
    }
    int Ergebnis = TdlgPatientSuchen::mrCancel;
    {
        TdlgPatientSuchen Suche(this);
        // Points to a local dialog, so it is cleared before the block ends and the dialog is
        // destroyed.
        dlgPatientSuchen = &Suche;
        Ergebnis = Suche.ZeigeSuche(tblSuchen, PatSuchText);
        dlgPatientSuchen = nullptr;
    }
    if (Ergebnis != TdlgPatientSuchen::mrOk) {
        tblSuchen.Close();
        return;
    }
    // The focused edit is written first, otherwise its last input would be missing from the check
    // and from the question. With nothing edited no question comes; with the answer to stay, the
    // chosen patient is given up and a new patient without a number gets the focus on that edit.
    FokusUebernehmen();
    if (PatientBearbeitet(tblPatient, tblRecall) &&
        PatientAenderungenAbfragen(tblPatient) == TAenderungenAntwort::Bleiben) {
        tblSuchen.Close();
        if (NeuerPatientOhneNummer(tblPatient, tblRecall))
            edNummer->setFocus();
        return;
    }
    // A row can still be open here, for instance the blank new one nobody typed into; it is
    // dropped before the move.
    if (tblPatient.State() == dsEdit || tblPatient.State() == dsInsert)
        tblPatient.Cancel();
    // Needs both cursors on the same table and tblSuchen still open and standing on the chosen
    // patient, so closing comes after.
    tblPatient.GotoCurrent(tblSuchen);
    tblSuchen.Close();
}

void TdlgPatientDaten::edBildDblClick()
{
    const QString Datei = BildDateiWaehlen ? BildDateiWaehlen(QStringLiteral("Bild importieren"), BildFilter) : QString();
    if (Datei.isEmpty())
        return;
    QByteArray Bild;
    try {
        // The file is read completely before the record goes into edit, so a picture that cannot
        // be read leaves the patient untouched. Only EInvalidGraphic is reported here; other
        // errors go on to the caller.
        Bild = BildDateiLesen(Datei);
    } catch (const EInvalidGraphic&) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Die JPG-Datei konnte nicht importiert werden !"));
        return;
    }
    dsPatient.Edit();
    tblPatient.FieldByName(QStringLiteral("Bild")).SetValue(Bild);
}

void TdlgPatientDaten::luZfarbenExit()
{
    // Reached from eventFilter when the combo loses the focus. The text is used as typed, whether
    // or not it is in the list.
    if (Zfarben && ArbFarbeAuto)
        NeueZahnfarbe(*Zfarben, luZfarben->currentText(), ArbFarbeAuto());
}

void TdlgPatientDaten::edtLastChange()
{
    // Tabbing through the three edits without changing anything leaves the recall row in browse
    // state, and an existing next date is not recalculated.
    if (tblRecall.State() != dsEdit && tblRecall.State() != dsInsert)
        return;
    // The edits are written first because the calculation reads the fields, not the edits.
    // Laufzeit is written along but does not enter into the date.
    for (T_DBEdit* E : {edLastRecall, edIntervall, edLaufzeit})
        E->UpdateRecord();
    const TDateTime Naechster = NaechsterTermin(tblRecall.FieldByName(QStringLiteral("LastRecall")).AsDateTime(),
                                                tblRecall.FieldByName(QStringLiteral("Intervall")).AsInteger());
    // A result of 0 stands for no date; NextRecall then keeps what it has instead of being
    // overwritten.
    if (Naechster != 0)
        tblRecall.FieldByName(QStringLiteral("NextRecall")).SetAsDateTime(Naechster);
}

void TdlgPatientDaten::dsPatientDataChange()
{
    const TStatusLabel Status = DataSetStatusLabel(tblPatient);
    lblStatus->setText(Status.Text);
    btnDrucken->setEnabled(Status.HasRecord);
    // The table is checked first because this also runs on state changes, and a closed table has
    // no record to take a name from.
    lblName->setText(tblPatient.Active() ? RecallPatientName(tblPatient.FieldByName(QStringLiteral("Name")).AsString(),
                                                             tblPatient.FieldByName(QStringLiteral("Vorname")).AsString())
                                         : QString());
}

void TdlgPatientDaten::tblBuchungXCalcFields(TDataSet& D)
{
    // Runs for a booking row as it is read. If the reference leads to no document, the three
    // columns stay empty and the row is still listed.
    const TDokument Dok = DokumentZurBuchung(tblBelegeX, D.FieldByName(QStringLiteral("BelegReferenz")).Value());
    if (!Dok.Gefunden)
        return;
    D.FieldByName(QStringLiteral("ArbeitsartCalc")).SetAsString(Dok.Arbeitsart);
    D.FieldByName(QStringLiteral("AufNummerCalc")).SetAsString(Dok.AufNummer);
    D.FieldByName(QStringLiteral("BelegDatumCalc")).SetAsDateTime(Dok.BelegDatum);
}

void TdlgPatientDaten::dtsBuchungXDataChange()
{
    // The order matters: the field is looked at only once the table is open and has a row. A
    // booking without a reference has no document to open.
    const bool HatReferenz = tblBuchungX.Active() && !tblBuchungX.IsEmpty() &&
                             !tblBuchungX.FieldByName(QStringLiteral("BelegReferenz")).IsNull();
    btnDokusBearb->setEnabled(HatReferenz);
}

void TdlgPatientDaten::btnDokusBearbClick()
{
    if (!btnDokusBearb->isEnabled())
        return;
    // The plan opens in place of the sheet: what was typed here is kept first.
    if (tblPatient.State() == dsEdit)
        tblPatient.Post();
    // Read before done, since the caller takes it after mrOk to know which document to open.
    DokuReferenz = tblBuchungX.FieldByName(QStringLiteral("BelegReferenz")).AsInteger();
    done(mrOk);
}

void TdlgPatientDaten::PostWhenEditing()
{
    // Post is valid only while a row is being edited or inserted, so browsing is left alone. A
    // blank new row would be posted too; btnVKarteClick cancels such a row beforehand.
    if (tblPatient.State() == dsEdit || tblPatient.State() == dsInsert)
        tblPatient.Post();
}

void TdlgPatientDaten::btnDruckenClick()
{
    // The printout receives just the patient number, so pending changes have to be in the table
    // first.
    if (tblPatient.State() == dsEdit)
        tblPatient.Post();
    PatientDatenDrucken(tblPatient.FieldByName(QStringLiteral("PatNummer")).AsString());
}

void TdlgPatientDaten::NurPatientDerBuchung()
{
    // Nothing in this class turns OK back on. The flag makes BitBtn3Click refuse as well if it is
    // called without the button.
    PatientDerBuchung = true;
    BitBtn3->setEnabled(false);
}

void TdlgPatientDaten::DokumenteOhne(const QList<int>& Buchungen)
{
    // Kept in a member because the filter runs later, whenever rows are read. With 12 and 15 in
    // the list, those two bookings vanish from the documents; an empty list switches filtering
    // off.
    DokumenteAusgelassen = Buchungen;
    tblBuchungX.OnFilterRecord = [this](TDataSet& D, bool& Accept) {
        Accept = !DokumenteAusgelassen.contains(D.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger());
    };
    tblBuchungX.SetFiltered(!DokumenteAusgelassen.isEmpty());
    // The filter can hide the current row or leave none, so the edit button is brought up to date.
    dtsBuchungXDataChange();
}

void TdlgPatientDaten::BitBtn3Click()
{
    // NummerFehlt also writes the focused edit into its row, so the state below reflects what is
    // on the screen, and it reports a missing number itself.
    if (PatientDerBuchung || NummerFehlt())
        return;
    // A new row nobody typed into is not posted; the sheet closes and the destructor cancels it.
    if (tblPatient.State() == dsEdit || (tblPatient.State() == dsInsert && PatientBearbeitet(tblPatient, tblRecall)))
        tblPatient.Post();
    done(mrOk);
}

bool TdlgPatientDaten::ReadInsuranceCard()
{
    if (!CtApiLib)
        return false;
    TIniFile SiteIni(IniFileName(0));
    // The leading colons reach the free function, whose name this method hides. It fills
    // KartenDaten, which btnVKarteClick hands on.
    return ::ReadInsuranceCard(*CtApiLib, SiteIni, KartenDaten);
}

void TdlgPatientDaten::btnVKarteClick()
{
    // With no reader or a failed reading the sheet stays exactly as it was, because nothing has
    // been stored or cancelled yet.
    if (!ReadInsuranceCard())
        return;
    // A sheet nobody has filled in yet is no patient to keep; what the user
    // typed is kept before the card moves the table to its patient.
    if (tblPatient.State() == dsInsert && tblPatient.FieldByName(QStringLiteral("PatNummer")).AsString().isEmpty() &&
        tblPatient.FieldByName(QStringLiteral("Name")).AsString().isEmpty())
        tblPatient.Cancel();
    PostWhenEditing();
    // A separate cursor on the address table, in the patient table's session. tblKassen cannot
    // serve here: it is read-only and limited to one range, while the card may bring a new
    // insurer.
    TTable Kassen(tblPatient.DatabaseObject() ? &tblPatient.DatabaseObject()->Session() : nullptr);
    Kassen.SetDatabaseName(QStringLiteral("Daruze"));
    Kassen.SetTableName(QStringLiteral("ADRESSEN.DB"));
    Kassen.Open();
    const auto Suchen = [this](const QString& SuchText) {
        PatSuchText = SuchText;
        TdlgPatientSuchen Suche(this);
        dlgPatientSuchen = &Suche;
        // Unlike the number button, this search works on tblPatient itself, so a choice moves the
        // sheet directly. That loses no typing, because the row was posted or cancelled before.
        const int Ergebnis = Suche.ZeigeSuche(tblPatient, PatSuchText);
        dlgPatientSuchen = nullptr;
        return Ergebnis;
    };
    try {
        KarteUebernehmen(Kassen, tblPatient, KartenDaten, Suchen);
    } catch (...) {
        // The list is renewed on failure too, since an insurer may have been added before the
        // error; the error is then passed on.
        KassenAuffrischen();
        throw;
    }
    KassenAuffrischen();
}

// A new insurer from the card belongs in the insurer list at once.
void TdlgPatientDaten::KassenAuffrischen()
{
    // The row was written through another cursor, so this one is refreshed before the list is
    // built from it.
    tblKassen.Refresh();
    luKasse->FillFrom(tblKassen, QStringLiteral("Nummer"), QStringLiteral("Name"), true);
}

// Answers whether the sheet may close. An unchanged sheet closes without a question, and any
// answer but Bleiben lets it go. When the user stays with a new patient that lacks a number, the
// focus goes to the number edit.
bool TdlgPatientDaten::SchliessenAbfragen()
{
    // Esc and the close box leave the edit holding the focus as a click on
    // "Abbrechen" does, so what it shows is in the row before the question.
    if (QWidget* Fokus = focusWidget(); Fokus && Fokus != btnAbbrechen && isVisible())
        btnAbbrechen->setFocus(Qt::OtherFocusReason);
    FokusUebernehmen();
    if (!PatientBearbeitet(tblPatient, tblRecall))
        return true;
    if (PatientAenderungenAbfragen(tblPatient) != TAenderungenAntwort::Bleiben)
        return true;
    if (NeuerPatientOhneNummer(tblPatient, tblRecall))
        edNummer->setFocus();
    return false;
}

// A key, or a window that is not active, moves no focus: the edits write
// what they show, all but the number, which only looks patients up.
void TdlgPatientDaten::FokusUebernehmen()
{
    if (QWidget* Fokus = focusWidget(); Fokus && Fokus != btnAbbrechen && Fokus != edNummer) {
        // UpdateRecord makes the bound edits write into their table. A table that is not in edit
        // or insert has nothing pending and is skipped.
        for (TTable* T : {&tblPatient, &tblRecall})
            if (T->State() == dsEdit || T->State() == dsInsert)
                T->UpdateRecord();
    }
}

// Moving to another patient or starting a new one stores what was typed.
// The table's own move stores a patient only when one of its own fields
// changed; a change typed into the recall row alone would go unasked.
void TdlgPatientDaten::VorDemWechsel()
{
    FokusUebernehmen();
    // An untouched new row is passed over; posting it would try to store an empty patient.
    if (PatientBearbeitet(tblPatient, tblRecall) && (tblPatient.State() == dsEdit || tblPatient.State() == dsInsert))
        tblPatient.Post();
}

// A new patient typed into without a number is neither stored without one
// nor dropped: the user is told and the number edit waits for it.
bool TdlgPatientDaten::NummerFehlt()
{
    // Written first, so that input in the edit that still has the focus already counts as typing.
    // Callers stop when this returns true.
    FokusUebernehmen();
    if (!NeuerPatientOhneNummer(tblPatient, tblRecall))
        return false;
    PatientNummerFehltMelden();
    edNummer->setFocus();
    return true;
}

void TdlgPatientDaten::FormCloseQuery(bool& CanClose)
{
    // The paths that end with mrOk have dealt with the row before closing, so no question follows.
    if (ModalResult() == mrOk)
        return;
    // Refused first and allowed only by the answer: if the check fails with an error, the sheet
    // stays open with the input in it.
    CanClose = false;
    AtControlEdge([&] { CanClose = SchliessenAbfragen(); });
}

void TdlgPatientDaten::FormClose(TCloseAction&)
{
    // Lets go of the card reader on closing instead of waiting for the destructor; from then on
    // ReadInsuranceCard returns false.
    CtApiLib.reset();
}

bool TdlgPatientDaten::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::FocusOut && Watched == luZfarben)
        AtControlEdge([this] { luZfarbenExit(); });
    // Remembers whether the sheet was already edited before a digit of the number is typed. By the
    // time edNummerExit runs, the number itself may have made the row look edited.
    if (Event->type() == QEvent::FocusIn && Watched == edNummer)
        BearbeitetVorNummer = PatientBearbeitet(tblPatient, tblRecall);
    // A key that FormKeyDown takes is consumed here and does not reach the control; the rest go on
    // as usual.
    if (PreviewKey(
            Event, [&](int Key, Qt::KeyboardModifiers Shift) { return FormKeyDown(Watched, Key, Shift); }, false))
        return true;
    return QDialog::eventFilter(Watched, Event);
}

bool TdlgPatientDaten::FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift)
{
    // Keeps Shift, Ctrl and Alt only, so Enter on the number pad is treated like the main one.
    const Qt::KeyboardModifiers Held = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool Ctrl = Held == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a multi-line text edit Enter must start a new line, so it is left to the control
        // there.
        if (Held != Qt::NoModifier || qobject_cast<QPlainTextEdit*>(Control))
            return false;
        focusNextChild();
        return true;
    case Qt::Key_Escape:
        // Does the same as "Abbrechen"; whether changes are kept is asked in FormCloseQuery.
        done(mrCancel);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!Ctrl)
            return false;
        // A new patient without a number blocks the move; otherwise the typing is stored before
        // the cursor leaves the record. The key counts as handled in both cases, so the control
        // does not scroll.
        if (!NummerFehlt()) {
            VorDemWechsel();
            Key == Qt::Key_PageUp ? tblPatient.Prior() : tblPatient.Next();
        }
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!Ctrl)
            return false;
        Key == Qt::Key_Down ? focusNextChild() : focusPreviousChild();
        return true;
    case Qt::Key_F3:
        // Plain F3 is swallowed, with Shift or Alt as well; with Ctrl held it goes on to the
        // control.
        return !(Shift & Qt::ControlModifier);
    case Qt::Key_F4:
        if (Ctrl) {
            // Goes through the navigator, so the key takes the same path as its delete button.
            DBNavigator2->BtnClick(nbDelete);
            return true;
        }
        if (Held != Qt::NoModifier)
            return false;
        // The key is used up even when refused, so the new record waits until the number has been
        // entered.
        if (NummerFehlt())
            return true;
        // Edited input is stored, while an untouched new row is cancelled, so pressing F4
        // repeatedly leaves no empty patients behind. From browse state neither applies and the
        // new row is simply appended.
        if (tblPatient.State() == dsEdit || (tblPatient.State() == dsInsert && PatientBearbeitet(tblPatient, tblRecall)))
            tblPatient.Post();
        else if (tblPatient.State() == dsInsert)
            tblPatient.Cancel();
        tblPatient.Append();
        return true;
    default:
        return false;
    }
}
