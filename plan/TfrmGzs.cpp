#include "plan/TfrmGzs.h"

#include "catalogue/TfrmSymbole.h"
#include "catalogue/TdlgPruefAssi.h"
#include "core/TAboutBox.h"
#include "core/TDatenSicherung.h"
#include "core/TabellenFehler.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "core/TfrmParameter.h"
#include "costing/TdlgTitelBeleg.h"
#include "costing/TfrmZaPos.h"
#include "documents/DruckAblauf.h"
#include "documents/Flyer.h"
#include "documents/KostenAnfrage.h"
#include "documents/PatientenInfo.h"
#include "documents/TfrmGzsAnsicht.h"
#include "documents/PlanVergleich.h"
#include "documents/VersandAblauf.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/Hints.h"
#include "lib/jximports/controls/JXStatusBar.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/MailboxDialoge.h"
#include "patients/TdlgBehandler.h"
#include "patients/TLaborFrm.h"
#include "patients/TfrmPatRecall.h"
#include "patients/TfrmVddsImport.h"
#include "plan/KatalogListenFenster.h"
#include "plan/PlanLayout.h"
#include "plan/PlanNeu.h"
#include "plan/TdlgJumboAuswahl.h"
#include "plan/TdlgJumboSuch.h"
#include "plan/TdlgKredit.h"
#include "plan/TdlgOCJAuswahl.h"
#include "plan/TfrmNotizen.h"
#include "plan/TdlgZahnPlanung.h"
#include "platform/os/FileNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

TfrmGzs* frmGzs = nullptr;

namespace {
template <typename T>
T* Named(T* Widget, const char* Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

QPushButton* Button(QWidget* Parent, const char* Name, const QString& Caption)
{
    return Named(new QPushButton(Caption, Parent), Name);
}

int Fensterzustand(Qt::WindowStates States)
{
    if (States & Qt::WindowMinimized)
        return wsMinimized;
    if (States & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

const char* const SeitenTitel[PlanSeitenAnzahl] = {
    "Zahnschema", "Planung", "Zahnkreuz", "Bilder", "Videos", "Parameter", "Kostenaufstellung",
    "Patienten-Daten", "Patienten-Recall", "Flyer", "Online-Abrechnung", "Wahlleistungen", "RV-Katalog",
};
}  // namespace

TfrmGzs::TfrmGzs(QWidget* Owner)
    : TForm(Owner),
      Sitzung(std::make_unique<TPlanSitzung>(new TZahnschemaPhoto(this))),
      ZahnSchemaPhoto(&Sitzung->ZahnSchemaPhoto()),
      tblBuchung(Sitzung->tblBuchung),
      tblKassen(Sitzung->tblKassen),
      tblPraxis(Sitzung->tblPraxis),
      tblKassAnt(Sitzung->tblKassAnt),
      tblAdressen(Sitzung->tblAdressen),
      dsKassen(Sitzung->dsKassen),
      dsPraxis(Sitzung->dsPraxis),
      dsKasseAnt(Sitzung->dsKasseAnt)
{
    setObjectName(QStringLiteral("frmGzs"));
    Sitzung->PatStammHolen = [S = Sitzung.get()] { S->ArchivPatStammHolen(); };
    BuildControls();
    RegisterDialogs();
    const TAnwendenSammeln Sammeln(*this);
    FormCreate();
}

TfrmGzs::~TfrmGzs()
{
    if (frmGzs == this)
        frmGzs = nullptr;
    try {
        Sitzung->FormDestroy();
    } catch (const std::exception&) {
    }
    Sitzung->Anzeige.Geaendert = nullptr;
    delete od;
}

void TfrmGzs::BuildControls()
{
    ZahnSchemaPhoto->setObjectName(QStringLiteral("ZahnSchemaPhoto"));
    PageControl1 = Named(new TPageControl(this), "PageControl1");
    for (const char* Titel : SeitenTitel)
        PageControl1->addTab(new QWidget, QString::fromUtf8(Titel));
    auto* Planung = new QHBoxLayout(PageControl1->widget(int(TPlanSeite::tshZahnschemaPhoto)));
    Planung->addWidget(ZahnSchemaPhoto);
    auto* Kopf = new QVBoxLayout;
    Planung->addLayout(Kopf, 1);

    lblKunde = Named(new QLabel(this), "lblKunde");
    edKunde = Named(new T_DBEdit(this), "edKunde");
    edPatientenName = Named(new T_DBEditButton(this), "edPatientenName");
    edPatientenName->SetDataSource(&Sitzung->dsBuchung);
    edPatientenName->SetDataField(QStringLiteral("PatientenName"));
    edBenutzer = nullptr;
    btnSumme = Button(this, "btnSumme", QStringLiteral("QK"));
    chbRendered = Named(new QCheckBox(QStringLiteral("Rendering (Kantenglättung)"), this), "chbRendered");
    cbKasse = Named(new QComboBox(this), "cbKasse");
    cbPraxis = Named(new QComboBox(this), "cbPraxis");
    // Editable from the start: the edit a combo makes for its text joins the
    // tab order where it is made. Made later, behind the header's other
    // controls, it drew Shift+Tab from all of them straight back to its
    // combo, past the level choice and the amounts.
    for (QComboBox* Combo : {cbKasse, cbPraxis})
        Combo->setEditable(true);
    KopfBauen();
    Kopf->setSpacing(0);
    Kopf->addWidget(Panel1);
    Kopf->addWidget(edKunde);

    btnImport = Button(this, "btnImport", QStringLiteral("&Import"));
    btnNeuePlanung = Button(this, "btnNeuePlanung", QStringLiteral("&Neu"));
    btnPlanungSuchen = Button(this, "btnPlanungSuchen", QStringLiteral("Ö&ffnen"));
    btnRGTEST = Button(this, "btnRGTEST", QStringLiteral("RGTEST"));
    btnOk = Button(this, "btnOk", QStringLiteral("OK"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("Abbruch"));
    btnOnline = Button(this, "btnOnline", QStringLiteral("&Online"));
    btnHilfe = Button(this, "btnHilfe", QStringLiteral("&Hilfe"));
    btnDrucken = Button(this, "btnDrucken", QStringLiteral("&Drucken"));
    btnSenden = Button(this, "btnSenden", QStringLiteral("&Senden"));
    btnEmpfangen = Button(this, "btnEmpfangen", QStringLiteral("&Empfangen"));
    btnBrimmet = Button(this, "btnBrimmet", QString());
    btnOberkiefer = Button(this, "btnOberkiefer", QStringLiteral("&Oberkiefer"));
    btnUnterKiefer = Button(this, "btnUnterKiefer", QStringLiteral("&Unterkiefer"));
    btn3D = Button(this, "btn3D", QStringLiteral("&3D"));
    btnUndo = Button(this, "btnUndo", QString());
    od = new TOpenDialog(this);

    TPlanAnzeige& A = Sitzung->Anzeige;
    A.btnRGTEST.Visible = false;
    A.btnImport.Visible = false;
    A.btnUndo.Enabled = false;
    A.btnUndo.Hint = QStringLiteral("Letzte Änderung in der Planung rückgänging machen");
    A.btnDrucken.Hint = QStringLiteral("Belege / PatientenInfo drucken");
    A.btnSenden.Hint = QStringLiteral("Belege / PatientenInfo / Zahnkreuz versenden");
    Gespiegelt = {{btnOk, &A.btnOk},
                  {btnCancel, &A.btnCancel},
                  {btnHilfe, &A.btnHilfe},
                  {btnOnline, &A.btnOnline},
                  {btnPlanungSuchen, &A.btnPlanungSuchen},
                  {btnNeuePlanung, &A.btnNeuePlanung},
                  {btnImport, &A.btnImport},
                  {btnRGTEST, &A.btnRGTEST},
                  {btnDrucken, &A.btnDrucken},
                  {btnSenden, &A.btnSenden},
                  {btnEmpfangen, &A.btnEmpfangen},
                  {btnBrimmet, &A.btnBrimmet},
                  {btnOberkiefer, &A.btnOberkiefer},
                  {btnUnterKiefer, &A.btnUnterKiefer},
                  {btn3D, &A.btn3D},
                  {btnUndo, &A.btnUndo},
                  {btnSumme, &A.btnSumme},
                  {chbRendered, &A.chbRendered},
                  {cbKasse, &A.cbKasse},
                  {cbPraxis, &A.cbPraxis},
                  {edKunde, &A.edKunde},
                  {edPatientenName, &A.edPatientenName}};

    auto* Panel19 = new QHBoxLayout;
    for (QPushButton* B : {btnDrucken, btnSenden, btnEmpfangen, btnBrimmet, btnOberkiefer, btnUnterKiefer, btn3D})
        Panel19->addWidget(B);
    Panel19->addStretch();
    for (QPushButton* B : {btnImport, btnNeuePlanung, btnPlanungSuchen, btnRGTEST, btnOk, btnCancel, btnOnline,
                           btnHilfe})
        Panel19->addWidget(B);

    StatusBar1 = Named(new TJXStatusBar(this), "StatusBar1");
    const struct {
        int Width;
        TJXSBPanelBevel Bevel;
        TAlignment Alignment;
        const char* Text;
    } Felder[] = {{2, pbNone, taLeftJustify, ""},
                  {200, pbLowered, taLeftJustify, ""},
                  {54, pbLowered, taCenter, "Benutzer"},
                  {140, pbLowered, taLeftJustify, ""},
                  {2, pbNone, taLeftJustify, ""}};
    for (const auto& Feld : Felder) {
        TJXSBPanel* Panel = StatusBar1->Panels()->Add();
        Panel->SetWidth(Feld.Width);
        Panel->SetBevel(Feld.Bevel);
        Panel->SetTextAlignment(Feld.Alignment);
        Panel->SetText(QString::fromUtf8(Feld.Text));
    }
    // "Benutzer" filled its 54 pixels in the classic small font; a larger
    // desktop font gets a smaller one for this panel, so the word stays whole.
    if (TJXSBPanel* Benutzer = StatusBar1->Panels()->Items(2)) {
        QFont Schrift = StatusBar1->font();
        const int Platz = Benutzer->Width() - 2 * 2 - 2 * 2;  // text indent and bevel on both sides
        while (QFontMetrics(Schrift).horizontalAdvance(Benutzer->Text()) > Platz && Schrift.pointSizeF() > 6)
            Schrift.setPointSizeF(Schrift.pointSizeF() - 0.5);
        Benutzer->SetParentFont(false);
        Benutzer->SetFont(Schrift);
    }
    StatusBar1->OnResize = [this](QObject*) { StatusBar1Resize(); };
    // The voucher's user lies over panel 3.
    edBenutzer = Named(new T_DBEdit(StatusBar1), "edBenutzer");
    puStatus = Named(new QMenu(this), "puStatus");
    QAction* Anmelden = puStatus->addAction(QStringLiteral("Benutzer &anmelden"));
    QAction* Abmelden = puStatus->addAction(QStringLiteral("Benutzer &abmelden"));
    connect(puStatus, &QMenu::aboutToShow, this, [this, Anmelden, Abmelden] {
        Anmelden->setVisible(Sitzung->AnmeldenSichtbar());
        Abmelden->setVisible(!Sitzung->AnmeldenSichtbar());
    });
    connect(Anmelden, &QAction::triggered, this, [this] { Handle([this] { Sitzung->puStatusUserLoginClick(); }); });
    connect(Abmelden, &QAction::triggered, this, [this] { Handle([this] { Sitzung->puStatusUserLogoutClick(); }); });
    StatusBar1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StatusBar1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { puStatus->popup(StatusBar1->mapToGlobal(P)); });

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    // The chart's size follows the window's size class; a minimum taken from
    // the large chart would keep the window from ever reaching the smaller
    // classes.
    Layout->setSizeConstraint(QLayout::SetNoConstraint);
    Layout->addLayout(Panel19);
    Layout->addWidget(PageControl1, 1);
    Layout->addWidget(StatusBar1);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    const std::pair<QPushButton*, void (TPlanSitzung::*)()> Knoepfe[] = {
        {btnNeuePlanung, &TPlanSitzung::btnNeuePlanungClick}, {btnPlanungSuchen, &TPlanSitzung::btnPlanungSuchenClick},
        {btnDrucken, &TPlanSitzung::btnDruckenClick},         {btnSenden, &TPlanSitzung::btnSendenClick},
        {btnEmpfangen, &TPlanSitzung::btnEmpfangenClick},     {btnBrimmet, &TPlanSitzung::btnBrimmetClick},
        {btnOnline, &TPlanSitzung::btnOnlineClick},           {btnRGTEST, &TPlanSitzung::btnRGTESTClick},
        {btnOberkiefer, &TPlanSitzung::btnOberkieferClick},
        {btnUnterKiefer, &TPlanSitzung::btnUnterKieferClick}, {btn3D, &TPlanSitzung::btn3DClick},
        {btnUndo, &TPlanSitzung::btnUndoClick},               {btnImport, &TPlanSitzung::btnImportClick},
    };
    for (const auto& [Knopf, Handler] : Knoepfe)
        connect(Knopf, &QPushButton::clicked, this, [this, H = Handler] {
            Handle([this, H] { (Sitzung.get()->*H)(); });
            Anwenden();
        });
    // A level typed into the level choice is taken before the sums run.
    connect(btnSumme, &QPushButton::clicked, this, [this] {
        if (cbPlanungNr->hasFocus())
            cbPlanungNr->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        Handle([this] { Sitzung->btnSummeClick(); });
        Anwenden();
    });
    LeistenBauen();
    BilderBauen();
    ZahnkreuzBauen();
    KommandosBauen();
    PlanungBauen();
    PageControl1->OnChange = [this](QObject*, int Seite) { PageControl1Change(Seite); };
    connect(chbRendered, &QCheckBox::toggled, this, [this](bool On) {
        if (!Anwendend)
            Sitzung->Anzeige.chbRendered.Checked = On;
    });
    connect(chbRendered, &QCheckBox::clicked, this, [this](bool On) {
        Handle([this, On] { Sitzung->chbRenderedClick(On); });
    });
}

void TfrmGzs::RegisterDialogs()
{
    Sitzung->Dialoge.Registrieren(QStringLiteral("TAboutBox"), [] {
        return std::make_unique<TFensterDialog<TAboutBox>>(std::make_unique<TAboutBox>(),
                                                           [](TAboutBox& Box) { return Box.ShowModal(); });
    });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgJumboAuswahl"), [] {
        auto Fenster = std::make_unique<TdlgJumboAuswahl>(GzsDB ? &GzsDB->dsJumbo : nullptr);
        return std::make_unique<TFensterDialog<TdlgJumboAuswahl>>(
            std::move(Fenster), [](TdlgJumboAuswahl& F) { return F.ShowModal(); });
    });
    LeistenDialogeRegistrieren();
    ParameterDialogeRegistrieren(Sitzung->Dialoge, this);
    Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgOCJAuswahl"), [] {
        return std::make_unique<TFensterDialog<TdlgOCJAuswahl>>(
            std::make_unique<TdlgOCJAuswahl>(GzsDB ? &GzsDB->dsOCJ : nullptr),
            [](TdlgOCJAuswahl& F) { return F.ShowModal(); });
    });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TfrmNotizen"), [] {
        return std::make_unique<TFensterDialog<TfrmNotizen>>(
            std::make_unique<TfrmNotizen>(frmMain ? &frmMain->dsBelege : nullptr),
            [](TfrmNotizen& F) { return F.ShowModal(); });
    });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgJumboSuch"), [] {
        auto Fenster = std::make_unique<TdlgJumboSuch>(Settings.DatenPfad);
        if (GzsDB)
            Fenster->CatalogueJumbo = &GzsDB->tblJumbo;
        return std::make_unique<TFensterDialog<TdlgJumboSuch>>(
            std::move(Fenster), [](TdlgJumboSuch& F) { return F.Execute() ? mrOk : mrCancel; });
    });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TfrmParameter"), [] {
        return std::make_unique<TFensterDialog<TfrmParameter>>(std::make_unique<TfrmParameter>(),
                                                               [](TfrmParameter& F) { return F.ShowModal(); });
    });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TLaborFrm"), [this] {
        return std::make_unique<TFensterDialog<TLaborFrm>>(std::make_unique<TLaborFrm>(this),
                                                           [](TLaborFrm& Fenster) { return Fenster.exec(); });
    });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TfrmVddsImport"), [this] {
        return std::make_unique<TFensterDialog<TfrmVddsImport>>(std::make_unique<TfrmVddsImport>(this));
    });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TfrmPatRecall"), [this] {
        return std::make_unique<TFensterDialog<TfrmPatRecall>>(std::make_unique<TfrmPatRecall>(this));
    });
    // New plan, open plan, the patient sheet and the typical works.
    PlanNeuDialogeRegistrieren(Sitzung->Dialoge, this);
    MaterialAnbinden();
    ZahnPlanungRegistrieren(*Sitzung, this);
    // The catalogue editor of the bars' and the tooth cross's menus.
    KatalogEditorRegistrieren(Sitzung->Dialoge, this);
    MailDialogeRegistrieren(Sitzung->Dialoge, this);
    // The standard-care engine's choice of a translation and of a jumbo.
    Sitzung->RVDialogeRegistrieren();
    BilderDialogeRegistrieren();
    // The standard-care catalogue and check, and the catalogue lists.
    KatalogListenRegistrieren(Sitzung->Dialoge, this);
    // The print choice and the form choice.
    DruckDialogeRegistrieren(Sitzung->Dialoge, *Sitzung, this);
    // The send choice.
    VersandDialogeRegistrieren(Sitzung->Dialoge, this);
    // The cost inquiry and the laboratory order.
    AuftragsDialogeRegistrieren(Sitzung->Dialoge, *Sitzung, this);
    // The plan comparison.
    PlanVergleichRegistrieren(Sitzung->Dialoge, *Sitzung, this);
    // The flyers.
    FlyerRegistrieren(Sitzung->Dialoge, *Sitzung, this);
    // The voucher's title positions and split.
    BelegDialogeRegistrieren(Sitzung->Dialoge, this);
    // The jumbo check assistant of the support menu.
    PruefAssiRegistrieren(Sitzung->Dialoge, *Sitzung, this);
    // The practice positions, fixed allowances and HKP parameters.
    KostenFensterRegistrieren(*Sitzung, this);
    KommandosDialogeRegistrieren();
    // The patient information's sums dialog; the run follows the print and send choices.
    PatientenInfoDialogeRegistrieren(Sitzung->Dialoge, this);
    // The 3D views window.
    Ansicht3DRegistrieren(Sitzung->Dialoge, *Sitzung, this);
    Sitzung->PatientenInfoLauf = [S = Sitzung.get()](bool Senden) { PatientenInfoDrucken(*S, Senden); };
    // The field's button fetches the patient's master data from the archive module.
    edPatientenName->OnButtonClick = [this](QObject*) {
        Handle([this] { Sitzung->edPatientenNameCustomDlg(); });
        Anwenden();
    };
    connect(edPatientenName, &QLineEdit::textChanged, this,
            [this] { Handle([this] { Sitzung->edPatientenNameChange(); }); });
}

void TfrmGzs::FormCreate()
{
    Sitzung->Anzeige.Geaendert = [this] { Anwenden(); };
    SetKeyPreview(true);
    // The chart reports jaw clicks itself; teeth are placed by press and release.
    ZahnSchemaPhoto->OnZahnClick = [this](QObject* Sender, int Zahn, QRect&, TShiftState Shift) {
        Handle([&] { Sitzung->ZahnSchemaZahnClick(Sender, Zahn, Shift); });
    };
    ZahnSchemaPhoto->OnMouseDown = [this](QObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        Handle([&] { Sitzung->ZahnSchemaPhotoMouseDown(Button, Shift, X, Y); });
    };
    ZahnSchemaPhoto->OnMouseUp = [this](QObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
        Handle([&] { Sitzung->ZahnSchemaMouseUp(Button, Shift, X, Y); });
    };
    Sitzung->Erstellen();
    if (frmMain) {
        edBenutzer->SetDataSource(&frmMain->dsBelege);
        edBenutzer->SetDataField(QStringLiteral("Benutzer"));
    }
    Anwenden();
}

void TfrmGzs::Handle(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const std::exception& E) {
        ShowMessage(QString::fromUtf8(E.what()));
    }
}

// Applies the session's view state to the controls.
TfrmGzs::TAnwendenSammeln::TAnwendenSammeln(TfrmGzs& Form) : Form(&Form), Ausnahmen(std::uncaught_exceptions())
{
    ++Form.Sammeln;
}

TfrmGzs::TAnwendenSammeln::~TAnwendenSammeln()
{
    if (!Form || --Form->Sammeln > 0 || !Form->AnwendenAusstehend)
        return;
    // Leaving by an error, the next change applies everything anyway.
    if (std::uncaught_exceptions() > Ausnahmen)
        return;
    Form->AnwendenAusstehend = false;
    try {
        Form->Anwenden();
    } catch (const std::exception& Error) {
        ReportControlError(Error);
    }
}

void TfrmGzs::Anwenden()
{
    if (Sammeln > 0) {
        AnwendenAusstehend = true;
        return;
    }
    if (Anwendend)
        return;
    Anwendend = true;
    const TPlanAnzeige& A = Sitzung->Anzeige;
    for (auto& [Widget, Z] : Gespiegelt) {
        // A button that goes grey under the focus (the undo button after the
        // last undo) hands it to the chart, not to the next control in tab
        // order, the user field at the top.
        if (Widget == focusWidget() && (!Z->Enabled || !Z->Visible) && ZahnSchemaPhoto->isVisible())
            ZahnSchemaPhoto->setFocus();
        Widget->setVisible(Z->Visible);
        Widget->setEnabled(Z->Enabled);
        if (!Z->Hint.isEmpty()) {
            HinweisSetzen(*Widget, Z->Hint);
        }
        if (auto* B = qobject_cast<QPushButton*>(Widget); B && !Z->Caption.isEmpty())
            B->setText(Z->Caption);
        // Only the enabled states take the red of stale sums; a disabled
        // control keeps the grey text that tells the user so.
        QPalette Palette = Widget->palette();
        const QPalette& Standard = QApplication::palette();
        for (QPalette::ColorGroup Gruppe : {QPalette::Active, QPalette::Inactive})
            Palette.setColor(Gruppe, QPalette::ButtonText,
                             Z->RoteSchrift ? QColor(Qt::red) : Standard.color(Gruppe, QPalette::ButtonText));
        Palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                         Standard.color(QPalette::Disabled, QPalette::ButtonText));
        Widget->setPalette(Palette);
        if (Z->FokusAnfordern) {
            Widget->setFocus();
            Z->FokusAnfordern = false;
        }
    }
    KopfAnwenden();
    LeistenAnwenden();
    BilderAnwenden();
    ZahnkreuzAnwenden();
    chbRendered->setChecked(A.chbRendered.Checked);
    edBenutzer->setVisible(A.edBenutzer.Visible);
    ZahnSchemaPhoto->setFixedSize(A.SchemaBreite, A.SchemaHoehe);
    PlanungAnwenden();
    cbKasse->setMaxVisibleItems(A.cbKasse.DropDownCount);
    cbPraxis->setMaxVisibleItems(A.cbPraxis.DropDownCount);
    {
        // Hiding the current tab makes the page control choose another one;
        // that is no change of tab by the user, and the session's tab is set
        // right after. While the focus leaves a page, setting the page being
        // left changes nothing.
        const QSignalBlocker Block(PageControl1);
        for (int i = 0; i < PlanSeitenAnzahl; ++i)
            PageControl1->setTabVisible(i, A.SeiteSichtbar[i]);
        PageControl1->setCurrentIndex(int(A.AktiveSeite));
    }
    StatusBar1->Panels()->Items(1)->SetText(A.StatusPanel1);
    StatusBar1->Panels()->Items(3)->SetText(A.StatusPanel3);
    Sitzung->Anzeige.Panel1Bildschirm = Panel1->mapToGlobal(QPoint(0, 0));
    Sitzung->Panel1Breite = Panel1->width();
    if (QWidget* Blatt = PageControl1->widget(int(TPlanSeite::tshZahnschemaPhoto)))
        Sitzung->PlanungsBlattBildschirm = QRect(Blatt->mapToGlobal(QPoint(0, 0)), Blatt->size());
    setEnabled(A.BildschirmAktiv);
    if (A.Sanduhr)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    if (A.Minimieren) {
        Sitzung->Anzeige.Minimieren = false;
        if (isVisible())
            showMinimized();
    }
    Anwendend = false;
    // The level list opened at the session's request, once the screen shows
    // its state: its drop-down handler runs as when the user opens it.
    if (A.cbPlanungNrAufklappen) {
        Sitzung->Anzeige.cbPlanungNrAufklappen = false;
        if (cbPlanungNr->isVisible() && cbPlanungNr->isEnabled())
            cbPlanungNr->showPopup();
    }
    if (A.ModalResult != mrNone) {
        const int Result = A.ModalResult;
        Sitzung->Anzeige.ModalResult = mrNone;
        SetModalResult(Result);
    }
}

int TfrmGzs::ShowModal()
{
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const QSize Bildschirm = Screen ? Screen->geometry().size() : QSize(1024, 768);
    TPlatzierung Gespeichert{Settings.AppLeft, Settings.AppTop, Settings.AppWidth, Settings.AppHeight,
                             Settings.AppWinState, false};
    // Without a stored placement the form opens at its own size, within the screen.
    const TPlatzierung P =
        ErstePlatzierung(Gespeichert, Bildschirm.width(), Bildschirm.height(),
                         std::min(FormEntwurfBreite, Bildschirm.width()), std::min(FormEntwurfHoehe, Bildschirm.height()));
    Settings.AppLeft = P.AppLeft;
    Settings.AppTop = P.AppTop;
    Settings.AppWidth = P.AppWidth;
    Settings.AppHeight = P.AppHeight;
    setGeometry(P.AppLeft, P.AppTop, P.AppWidth, P.AppHeight);
    // Moving cannot be forbidden everywhere; the window manager decides that.
    if (Bildschirm.height() <= 600)
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    if (P.Maximiert)
        setWindowState(Qt::WindowMaximized);
    return TForm::ShowModal();
}

void TfrmGzs::FormShow()
{
    Sitzung->HilfeDatei = Sitzung->HilfeDateiName();
    Sitzung->StartSeiteSetzen();
    Sitzung->BefundLeistenFuellen();
    Anwenden();
}

void TfrmGzs::Aktivieren()
{
    Handle([this] { Sitzung->FormActivate(); });
    Anwenden();
}

void TfrmGzs::FormActivate()
{
    Aktivieren();
}

void TfrmGzs::FormDeactivate()
{
    Sitzung->FormDeactivate();
}

void TfrmGzs::FormCloseQuery(bool& CanClose)
{
    try {
        // The close box and the menu take no focus: a code typed into a cell
        // of the tooth cross is taken here, as leaving the cell takes it,
        // before the plan is asked about.
        if (auto* Zelle = dynamic_cast<T_DBEdit*>(focusWidget()); Zelle && ZKZellen.count(Zelle->objectName()) &&
                                                                  ZKZellen.at(Zelle->objectName()) == Zelle)
            Zelle->DoExit();
        const bool Unveraendert = !Sitzung->PlanUngespeichert();
        CanClose = Sitzung->FormCloseQuery();
        // An unchanged plan ends without a question: the booking a print or
        // a visited level left in edit holds the stored values, and is not a
        // change for the form's own question to ask about.
        if (CanClose && Unveraendert && Sitzung->tblBuchung.Active() && Sitzung->tblBuchung.State() == dsEdit)
            Sitzung->tblBuchung.Post();
    } catch (const std::exception& E) {
        // With the data folder gone (moved away, or a dropped share's empty
        // mount point) the plan can neither be saved nor discarded there;
        // keeping the screen open would leave the user no way out of the
        // program. What was stored stays in the folder.
        const bool OrdnerWeg = !TDatenSicherung::IsDataFolder(Settings.DatenPfad);
        ShowMessage(QString::fromUtf8(E.what()) +
                    (OrdnerWeg ? QStringLiteral("\r\rDie Planung wird ohne Speichern geschlossen.") : QString()));
        CanClose = OrdnerWeg;
        if (OrdnerWeg) {
            DatenordnerVerlorenGemeldetSetzen();
            // The close writes nothing more: a second try at the save would
            // only tell the same failure again.
            Sitzung->BeimSchliessenVerworfen = true;
        }
    }
    Anwenden();
}

void TfrmGzs::FormClose(TCloseAction&)
{
    const QRect Bounds = geometry();
    Handle([&] {
        Sitzung->FormClose(Fensterzustand(windowState()), Bounds.x(), Bounds.y(), Bounds.width(), Bounds.height());
    });
}


void TfrmGzs::resizeEvent(QResizeEvent* Event)
{
    TForm::resizeEvent(Event);
    FormResize();
}

void TfrmGzs::changeEvent(QEvent* Event)
{
    TForm::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange)
        HostFensterFolgen();
}

// Only a host window that was on the screen comes back: the host stays
// hidden unless its start showed it.
void TfrmGzs::HostFensterFolgen()
{
    if (!frmMain)
        return;
    if (isMinimized()) {
        if (frmMain->isVisible()) {
            frmMain->hide();
            HostVersteckt = true;
        }
    } else if (HostVersteckt) {
        HostVersteckt = false;
        frmMain->setAttribute(Qt::WA_ShowWithoutActivating);
        frmMain->show();
        raise();
    }
}

void TfrmGzs::FormResize()
{
    HostFensterFolgen();
    if (isMinimized())
        return;
    Sitzung->GroesseAnpassen(width(), height(), BreiteNebenSchema());
    // The bar lays its panels out after the form's resize; the edit follows then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QRect Panel = StatusBar1->GetVisibleItemRect(StatusBar1->PanelsItemToVisibleIndex(3));
            edBenutzer->setGeometry(Panel.left(), 1, Panel.width(), StatusBar1->height() - 2);
        },
        Qt::QueuedConnection);
}

int TfrmGzs::BreiteNebenSchema() const
{
    const QWidget* Seite = PageControl1->widget(int(TPlanSeite::tshZahnschemaPhoto));
    const auto* Zeile = qobject_cast<const QBoxLayout*>(Seite->layout());
    if (!Zeile)
        return 0;
    // The tab's frame around its pages (the form itself has no margins),
    // as the page shown has it once laid out.
    const QWidget* Gezeigt = PageControl1->currentWidget();
    const int Tab = Gezeigt ? PageControl1->width() - Gezeigt->width() : 0;
    const int Rahmen = Tab > 0 && Tab < 40 ? Tab : 4;
    const QMargins Rand = Zeile->contentsMargins();
    int Daneben = Rahmen + Rand.left() + Rand.right();
    // Everything in the row but the chart's column, with the spacing between.
    for (int I = 0; I < Zeile->count(); ++I) {
        QLayoutItem* Element = Zeile->itemAt(I);
        if (Element->widget() == pnlSchema || Element->isEmpty())
            continue;
        Daneben += Element->minimumSize().width() + Zeile->spacing();
    }
    return Daneben;
}

bool TfrmGzs::event(QEvent* Event)
{
    if (Event->type() == QEvent::StatusTip) {
        Sitzung->HinweisAnzeigen(static_cast<QStatusTipEvent*>(Event)->tip());
        return true;
    }
    return TForm::event(Event);
}

void TfrmGzs::PageControl1Change(int Seite)
{
    const auto Neu = TPlanSeite(Seite);
    Handle([&] {
        Sitzung->PageControl1Changing();
        Sitzung->PageControl1Change(Neu);
    });
    Anwenden();
}

void TfrmGzs::btnOKClick()
{
    Handle([this] { Sitzung->btnOKClick(); });
}

void TfrmGzs::btnCancelClick()
{
    Sitzung->btnCancelClick();
}

void TfrmGzs::cmInfoClick()
{
    Handle([this] { Sitzung->cmInfoClick(); });
}

void TfrmGzs::StatusBar1Resize()
{
    StatusBar1->Panels()->Items(1)->SetWidth(StatusBar1->width() - 200);
}

void TfrmGzs::puStatusPopup()
{
    puStatus->popup(StatusBar1->mapToGlobal(QPoint(0, 0)));
}
