#include "core/TfrmParameter.h"

#include "core/TBenutzerPflege.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TdlgSupportPW.h"
#include "core/TfrmMain.h"
#include "core/TDBWertListe.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"
#include "patients/TdlgBehandler.h"
#include "patients/TdlgPatinfoTexte.h"
#include "plan/TOpenDialog.h"
#include "plan/TdlgKredit.h"
#include "plan/TfrmGzs.h"
#include "platform/engine/TSession.h"
#include "platform/os/SysInfoSource.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmParameter* frmParameter = nullptr;

namespace {
// "Stammdaten", "Parameter", "Texte", "Banken", "Drucker", "E-Mail", "Benutzer".
constexpr int SeitenHilfe[] = {41, 88, 89, 90, 91, 92, 93};
constexpr int StandardHilfe = 41;

// A page whose controls stand in one column from the top.
QWidget* Seite(QTabWidget* Reiter, const char* Name, const QString& Titel)
{
    auto* W = new QWidget;
    W->setObjectName(QLatin1String(Name));
    Reiter->addTab(W, Titel);
    return W;
}
}  // namespace

TfrmParameter::TfrmParameter(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), tblBank(&TSession::Default()),
      Maschine(&MachineSysInfo())
{
    frmParameter = this;
    setObjectName(QStringLiteral("frmParameter"));
    setWindowTitle(QStringLiteral("Parameter"));
    HelpContext = StandardHilfe;
    SetKeyPreview(true);
    SupportPasswortBestaetigt = [this] {
        TdlgSupportPW Dialog(this);
        return Dialog.ShowModal() == mrOk;
    };

    pgcParameter = new QTabWidget(this);
    pgcParameter->setObjectName(QStringLiteral("pgcParameter"));
    tshStammdaten = Seite(pgcParameter, "tshStammdaten", QStringLiteral("Stammdaten"));
    tshParameter = Seite(pgcParameter, "tshParameter", QStringLiteral("Parameter"));
    tshTexte = Seite(pgcParameter, "tshTexte", QStringLiteral("Texte"));
    tshBanken = Seite(pgcParameter, "tshBanken", QStringLiteral("Banken"));
    tshDrucker = Seite(pgcParameter, "tshDrucker", QStringLiteral("Drucker"));
    tshEMail = Seite(pgcParameter, "tshEMail", QStringLiteral("E-Mail"));
    tshBenutzer = Seite(pgcParameter, "tshBenutzer", QStringLiteral("Benutzer"));

    tblBank.Name = QStringLiteral("tblBank");
    tblBank.SetDatabaseName(QStringLiteral("Daruze"));
    tblBank.SetTableName(QStringLiteral("Bank.db"));
    dsBank.SetDataSet(&tblBank);

    StammdatenBauen();
    ParameterBauen();
    TexteBauen();
    BankenBauen();
    SeitenSchritt(TSeitenSchritt::Erstellen);

    btnSpeichern = new QPushButton(QStringLiteral("&Speichern"), this);
    btnSpeichern->setObjectName(QStringLiteral("btnSpeichern"));
    btnAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnHilfe->setObjectName(QStringLiteral("btnHilfe"));
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch();
    for (QPushButton* B : {btnSpeichern, btnAbbrechen, btnHilfe}) {
        B->setAutoDefault(false);
        Knoepfe->addWidget(B);
    }
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(pgcParameter);
    Layout->addLayout(Knoepfe);
    Layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnSpeichern, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnHilfeClick(); }); });
    connect(pgcParameter, &QTabWidget::currentChanged, this,
            [this] { AtControlEdge([this] { pgcParameterChange(); }); });
    FormCreate();
}

TfrmParameter::~TfrmParameter()
{
    if (frmParameter == this)
        frmParameter = nullptr;
}

void TfrmParameter::FormCreate()
{
    tblBank.Open();
    cbBank->EintraegeAus(tblBank, QStringLiteral("Bank"), QStringLiteral("Nummer"));
    if (frmMain && frmMain->tblParam.Active() && !frmMain->tblParam.IsEmpty())
        tblBank.Locate(QStringLiteral("Nummer"), frmMain->tblParam.FieldByName(QStringLiteral("Bank")).Value(), 0);
    pgcParameter->setCurrentWidget(tshStammdaten);
    DatenPfad = Settings.DatenPfad;
    VideoPfad = Settings.VideoPfad;
    CDPfad = Settings.CDPfad;
    Kartenleser = Settings.Kartenleser;
    edDatenPfad->setText(DatenPfad);
    edVideoPfad->setText(VideoPfad);
    CDLaufwerkeFuellen();
    cbKartenleser->setCurrentIndex(Kartenleser >= 0 && Kartenleser < cbKartenleser->count() ? Kartenleser : -1);
    if (PlanSitzung) {
        cbPunktwert->EintraegeAus(PlanSitzung->tblPraxis, QStringLiteral("Punktwert"), QStringLiteral("Punktwert"));
        cbPunktwertPrivat->EintraegeAus(PlanSitzung->tblPraxis, QStringLiteral("Punktwert"),
                                        QStringLiteral("Punktwert"));
        cbPraxisPunktwert->EintraegeAus(PlanSitzung->tblPraxis, QStringLiteral("Punktwert"),
                                        QStringLiteral("Punktwert"));
    }
    btnWerksvorgaben->setVisible(Settings.MehrLaborModus);
    QList<std::pair<QString, QVariant>> Laufzeiten;
    if (GzsDB)
        for (const TLaufzeitEintrag& E : LaufzeitEintraege(GzsDB->tblKredit))
            Laufzeiten.append({E.Text, E.Wert});
    else
        Laufzeiten.append({QStringLiteral("Keine"), 0});
    cbLaufzeit->SetEintraege(Laufzeiten);
    chkGemeinschaftspraxisClick();
}

void TfrmParameter::showEvent(QShowEvent* Event)
{
    TForm::showEvent(Event);
    if (Event->spontaneous())
        return;
    if (const QScreen* Schirm = screen())
        move(Schirm->availableGeometry().center() - rect().center());
}

void TfrmParameter::FormShow()
{
    ZustandMerken();
    EinstellungenLaden();
    DruckerSeite(TSeitenSchritt::Laden);
    EMailSeite(TSeitenSchritt::Laden);
    Geoeffnet = TDialogStand{Werte(), DruckWerte(), EMailWerte()};
}

void TfrmParameter::EinstellungenLaden()
{
    // An empty path stays empty; the path edit would show the root folder for it.
    if (!Settings.DsWinPfad.isEmpty())
        edDsWinPfad->SetPath(Settings.DsWinPfad);
    chkTwain16Bit->setChecked(Settings.Twain16Bit);
    cbPlanFunAest->setCurrentIndex(Settings.PlanFunAest >= 0 && Settings.PlanFunAest < cbPlanFunAest->count()
                                       ? Settings.PlanFunAest
                                       : -1);
    const std::pair<QCheckBox*, bool> Schalter[] = {
        {chkPlanFun, Settings.PlanFun},
        {chkPlanAest, Settings.PlanAest},
        {chkPlanWahlpos, Settings.PlanWahlpos},
        {chkPlanLabor, Settings.PlanLabor},
        {chkPlanPraxis, Settings.PlanPraxis},
        {chkSendKostenanfrage, Settings.SendKostenanfrage},
        {chkSendLaborAuftrag, Settings.SendLaborAuftrag},
        {chkSendLaborBeleg, Settings.SendLaborBeleg},
        {chkSendPraxisBeleg, Settings.SendPraxisBeleg},
        {chkSendPatInfo, Settings.SendPatInfo},
        {chkSendZahnkreuz, Settings.SendZahnkreuz},
        {chkSendAAEE, Settings.SendAAEE},
    };
    for (const auto& [Box, Wert] : Schalter)
        Box->setChecked(Wert);
}

TParameterWerte TfrmParameter::Werte() const
{
    TParameterWerte W;
    W.DsWinEingabe = edDsWinPfad->Path();
    W.PlanFunAest = cbPlanFunAest->currentIndex();
    W.PlanFun = chkPlanFun->isChecked();
    W.PlanAest = chkPlanAest->isChecked();
    W.PlanWahlpos = chkPlanWahlpos->isChecked();
    W.PlanLabor = chkPlanLabor->isChecked();
    W.PlanPraxis = chkPlanPraxis->isChecked();
    W.SendKostenanfrage = chkSendKostenanfrage->isChecked();
    W.SendLaborAuftrag = chkSendLaborAuftrag->isChecked();
    W.SendLaborBeleg = chkSendLaborBeleg->isChecked();
    W.SendPraxisBeleg = chkSendPraxisBeleg->isChecked();
    W.SendPatInfo = chkSendPatInfo->isChecked();
    W.SendAAEE = chkSendAAEE->isChecked();
    W.SendZahnkreuz = chkSendZahnkreuz->isChecked();
    W.Materialabfrage = chkMatabfrageZeigen->GetChecked();
    W.Twain16Bit = chkTwain16Bit->isChecked();
    // The paths as the edits show them: one typed and not yet left counts.
    W.DatenPfad = OhneEndTrenner(edDatenPfad->text());
    W.VideoPfad = OhneEndTrenner(edVideoPfad->text());
    W.CDPfad = CDPfad;
    W.Kartenleser = Kartenleser;
    return W;
}

void TfrmParameter::FormKeyDown(int& Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_F4)
        return;
    Key = 0;
    SetModalResult(mrOk);
}

void TfrmParameter::FormCloseQuery(bool& CanClose)
{
    try {
        BenutzerSeite(TSeitenSchritt::Schliessen);
        if (!BenutzerErlaubenSchliessen) {
            CanClose = false;
            return;
        }
        if (ModalResult() != mrOk && ModalResult() != mrParameterDienst) {
            // Esc, the close box and "Abbrechen" ask the question of every
            // window: "Ja" stores, "Nein" drops, "Abbrechen" stays.
            if (!Geaendert()) {
                Verwerfen();
                return;
            }
            const int Antwort = MessageDlg(QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"),
                                           mtConfirmation, mbYesNoCancel);
            if (Antwort == mrNo) {
                Verwerfen();
                return;
            }
            if (Antwort != mrYes) {
                CanClose = false;
                return;
            }
        }
        Speichern();
    } catch (const std::exception& E) {
        ReportControlError(E);
        CanClose = false;
    }
}

void TfrmParameter::Speichern()
{
    // A refused address stops the save before any step has written a
    // setting, so that "Abbrechen" afterwards leaves every one as it was.
    EMailAdressePruefen();
    // A path typed into an edit that still has the focus counts as left.
    edDatenPfadExit();
    edVideoPfadExit();
    ZeilenSpeichern();
    TParameterSpeichern Schritte(frmMain->tblParam, frmMain->tblParam2, tblBank, &frmMain->tblBelege);
    Schritte.DruckerSeiteSpeichern = [this] { DruckerSeite(TSeitenSchritt::Speichern); };
    Schritte.EMailSeiteSpeichern = [this] { EMailSeite(TSeitenSchritt::Speichern); };
    Schritte.Ausfuehren(Werte());
}

// A row still being typed in one of the grids belongs to what "Speichern"
// stores; F4 leaves the cell's editor open, so its text is taken first. A
// refused row (a tooth shade twice) stops the save with the dialog open.
void TfrmParameter::ZeilenSpeichern()
{
    for (TDBGrid* G : {grdPunktwerte, grdKassenanteile, grdZahnfarben, grdTermine, grdKassen}) {
        if (!G || !G->DataSource() || !G->DataSource()->DataSet())
            continue;
        G->CommitEditor();
        TDataSet& Zeilen = *G->DataSource()->DataSet();
        if (!Zeilen.Active() || (Zeilen.State() != dsEdit && Zeilen.State() != dsInsert))
            continue;
        // A new row nobody typed into is dropped, as leaving it in the grid does.
        Zeilen.UpdateRecord();
        if (Zeilen.Modified())
            Zeilen.Post();
        else
            Zeilen.Cancel();
    }
}

// The data-aware controls write into the records at once; the running
// program reads those records (the plan screen's dentist row reads the joint
// practice switch), so a cancelled dialog takes back what they did not post.
QList<TDataSet*> TfrmParameter::BearbeiteteTabellen() const
{
    QList<TDataSet*> Tabellen;
    if (frmMain)
        Tabellen << &frmMain->tblParam << &frmMain->tblParam2;
    Tabellen << const_cast<TTable*>(&tblBank);
    for (const TDBGrid* G : {grdPunktwerte, grdKassenanteile, grdZahnfarben, grdTermine, grdKassen})
        if (G && G->DataSource() && G->DataSource()->DataSet() && !Tabellen.contains(G->DataSource()->DataSet()))
            Tabellen << G->DataSource()->DataSet();
    return Tabellen;
}

void TfrmParameter::ZustandMerken()
{
    Gemerkt.clear();
    NeueBanken.clear();
    GespeicherteBanken.clear();
    for (TDataSet* Tabelle : BearbeiteteTabellen()) {
        TGemerkteTabelle G;
        G.Tabelle = Tabelle;
        G.Bearbeitet = Tabelle->Active() && (Tabelle->State() == dsEdit || Tabelle->State() == dsInsert);
        if (G.Bearbeitet)
            for (int i = 0; i < Tabelle->FieldCount(); ++i)
                G.Werte << Tabelle->Fields(i).Value();
        Gemerkt << G;
    }
}

bool TfrmParameter::Geaendert() const
{
    if (Geoeffnet && !(*Geoeffnet == TDialogStand{Werte(), DruckWerte(), EMailWerte()}))
        return true;
    // Banks stored on the way are the dialog's changes until it is saved.
    if (!NeueBanken.isEmpty() || !GespeicherteBanken.isEmpty())
        return true;
    for (const TGemerkteTabelle& G : Gemerkt) {
        const TDataSet& T = *G.Tabelle;
        if (!T.Active() || (T.State() != dsEdit && T.State() != dsInsert))
            continue;
        if (!G.Bearbeitet) {
            if (T.Modified())
                return true;
            continue;
        }
        for (int i = 0; i < T.FieldCount() && i < G.Werte.size(); ++i)
            if (!T.Fields(i).Calculated() && T.Fields(i).Value() != G.Werte[i])
                return true;
    }
    return false;
}

// "Abbrechen" stores nothing: what a ticked box or a typed value put into
// the records is dropped, not posted later by whoever next saves them.
void TfrmParameter::Verwerfen()
{
    for (const TGemerkteTabelle& G : std::as_const(Gemerkt)) {
        TDataSet& T = *G.Tabelle;
        if (!T.Active() || (T.State() != dsEdit && T.State() != dsInsert))
            continue;
        if (!G.Bearbeitet) {
            T.Cancel();
            continue;
        }
        // Someone else's edit was open before: it keeps its own values.
        for (int i = 0; i < T.FieldCount() && i < G.Werte.size(); ++i)
            if (!T.Fields(i).Calculated() && T.Fields(i).Value() != G.Werte[i])
                T.Fields(i).SetValue(G.Werte[i]);
    }
    // A bank stored on the way ("&Neu", or "Ja" when another bank was
    // chosen) gets its stored values back.
    for (auto It = GespeicherteBanken.cbegin(); It != GespeicherteBanken.cend(); ++It) {
        if (!tblBank.Active() || tblBank.State() != dsBrowse || NeueBanken.contains(It.key()) ||
            !tblBank.Locate(QStringLiteral("Nummer"), It.key(), 0))
            continue;
        tblBank.Edit();
        for (int i = 0; i < tblBank.FieldCount() && i < It.value().size(); ++i)
            if (!tblBank.Fields(i).Calculated() && tblBank.Fields(i).Value() != It.value()[i])
                tblBank.Fields(i).SetValue(It.value()[i]);
        tblBank.Post();
    }
    GespeicherteBanken.clear();
    // "&Neu" stored its bank at once for the number; it goes again.
    for (const int Nummer : std::as_const(NeueBanken))
        if (tblBank.Active() && tblBank.State() == dsBrowse && tblBank.Locate(QStringLiteral("Nummer"), Nummer, 0))
            tblBank.Delete();
    NeueBanken.clear();
}

// ---- Pages and help

void TfrmParameter::pgcParameterChange()
{
    const int Index = pgcParameter->currentIndex();
    if (Index >= 0 && Index < int(std::size(SeitenHilfe)))
        HelpContext = SeitenHilfe[Index];
    else
        HelpContext = StandardHilfe;
    if (pgcParameter->currentWidget() == tshBenutzer)
        BenutzerSeite(TSeitenSchritt::Betreten);
    else
        BenutzerSeite(TSeitenSchritt::Verlassen);
    if (pgcParameter->currentWidget() == tshDrucker)
        DruckerSeite(TSeitenSchritt::Betreten);
    if (pgcParameter->currentWidget() == tshEMail)
        EMailSeite(TSeitenSchritt::Betreten);
}

void TfrmParameter::btnHilfeClick()
{
    ApplicationHelpRequest(HelpContext);
}

void TfrmParameter::NurSeiteZeigen(QWidget* Seite)
{
    for (int i = 0; i < pgcParameter->count(); ++i)
        pgcParameter->setTabVisible(i, pgcParameter->widget(i) == Seite);
    pgcParameter->setCurrentWidget(Seite);
}

void TfrmParameter::SeitenSchritt(TSeitenSchritt Schritt)
{
    DruckerSeite(Schritt);
    EMailSeite(Schritt);
    BenutzerSeite(Schritt);
}

// ---- Paths, drives, card reader

void TfrmParameter::edDatenPfadExit()
{
    DatenPfad = OhneEndTrenner(edDatenPfad->text());
    edDatenPfad->setText(DatenPfad);
}

void TfrmParameter::edVideoPfadExit()
{
    VideoPfad = OhneEndTrenner(edVideoPfad->text());
    edVideoPfad->setText(VideoPfad);
}

void TfrmParameter::btnDatenPfadClick()
{
    PfadWaehlen(edDatenPfad, DatenPfad, QStringLiteral("Datenbank"), QStringLiteral("Paradox Dateien (*.db)|*.db"),
                QStringLiteral("gzsSymbole.db"), QStringLiteral("db"));
}

void TfrmParameter::btnVideoPfadClick()
{
    PfadWaehlen(edVideoPfad, VideoPfad, QStringLiteral("Videos"), QStringLiteral("Video Dateien (*.mpg)|*.mpg"),
                QStringLiteral("Video1.mpg"), QStringLiteral("mpg"));
}

void TfrmParameter::PfadWaehlen(QLineEdit* Edit, QString& Wert, const QString& Titel, const QString& Filter,
                                const QString& Datei, const QString& Erweiterung)
{
    TOpenDialog& od = OpenDialog();
    od.Title = Titel;
    od.InitialDir = Wert;
    od.Filter = Filter;
    od.FileName = Datei;
    od.DefaultExt = Erweiterung;
    if (!od.Execute())
        return;
    Wert = OrdnerDerDatei(od.FileName);
    Edit->setText(Wert);
}

TOpenDialog& TfrmParameter::OpenDialog()
{
    if (frmGzs && frmGzs->od)
        return *frmGzs->od;
    if (!EigenerOpenDialog)
        EigenerOpenDialog = std::make_unique<TOpenDialog>(this);
    return *EigenerOpenDialog;
}

void TfrmParameter::CDLaufwerkeFuellen()
{
    const QSignalBlocker Sperre(cbCDLaufwerk);
    cbCDLaufwerk->clear();
    cbCDLaufwerk->addItems(RemovableDriveLetters(Maschine->MountsText()));
    cbCDLaufwerk->setCurrentIndex(CDPfad.isEmpty() ? -1 : cbCDLaufwerk->findText(CDPfad.left(1) + QLatin1Char(':'),
                                                                                    Qt::MatchFixedString));
}

void TfrmParameter::cbCDLaufwerkChange()
{
    if (cbCDLaufwerk->currentIndex() >= 0)
        CDPfad = cbCDLaufwerk->currentText().left(1) + QStringLiteral(":\\");
}

void TfrmParameter::cbKartenleserChange()
{
    if (cbKartenleser->currentIndex() >= 0)
        Kartenleser = cbKartenleser->currentIndex();
}

// ---- Master data

void TfrmParameter::chkGemeinschaftspraxisClick()
{
    const bool Gemeinschaft = chkGemeinschaftspraxis->GetChecked();
    btnBehandler->setVisible(Gemeinschaft);
    lblAbrechNr->setVisible(!Gemeinschaft);
    edAbrechNr->setVisible(!Gemeinschaft);
}

TDialogFabrik& TfrmParameter::Dialoge()
{
    if (PlanSitzung)
        return PlanSitzung->Dialoge;
    if (!EigeneDialoge) {
        EigeneDialoge = std::make_unique<TDialogFabrik>();
        ParameterDialogeRegistrieren(*EigeneDialoge, this);
    }
    return *EigeneDialoge;
}

void ParameterDialogeRegistrieren(TDialogFabrik& Fabrik, QWidget* Owner)
{
    Fabrik.Registrieren(QStringLiteral("TdlgKredit"), [] {
        return std::make_unique<TFensterDialog<TdlgKredit>>(std::make_unique<TdlgKredit>(),
                                                            [](TdlgKredit& D) { return D.ShowModal(); });
    });
    Fabrik.Registrieren(QStringLiteral("TdlgBehandler"), [Owner] {
        return std::make_unique<TFensterDialog<TdlgBehandler>>(std::make_unique<TdlgBehandler>(Owner));
    });
    Fabrik.Registrieren(QStringLiteral("TdlgPatinfoTexte"), [Owner] {
        return std::make_unique<TFensterDialog<TdlgPatinfoTexte>>(std::make_unique<TdlgPatinfoTexte>(Owner));
    });
}

void TfrmParameter::btnBehandlerClick()
{
    // The settings dialog is modal too: a window over it that belongs to the
    // plan screen would send the settings behind the plan screen.
    Dialoge().Zeigen(QStringLiteral("TdlgBehandler"), [this](TPlanDialog& Dialog) {
        if (QWidget* Fenster = Dialog.Widget(); Fenster && Fenster->parentWidget() != this)
            Fenster->setParent(this, Fenster->windowFlags());
    });
}

void TfrmParameter::btnPatinfoTexteClick()
{
    Dialoge().Zeigen(QStringLiteral("TdlgPatinfoTexte"));
}

void TfrmParameter::btnKreditClick()
{
    Dialoge().Zeigen(QStringLiteral("TdlgKredit"));
}

// ---- Service actions

void TfrmParameter::btnTabellenreparaturClick()
{
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(TabellenreparaturFrage, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    if (PlanSitzung)
        PlanSitzung->TabellenreparaturAngefordert = true;
    SetModalResult(mrParameterDienst);
}

void TfrmParameter::btnWerksvorgabenClick()
{
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(WerksvorgabenFrage, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    if (!SupportPasswortBestaetigt || !SupportPasswortBestaetigt())
        return;
    if (frmMain)
        frmMain->FactoryRestoreRequested = true;
    if (PlanSitzung)
        PlanSitzung->TabellenreparaturAngefordert = true;
    SetModalResult(mrParameterDienst);
}

// ---- Banks

// A bank row about to be stored while the dialog can still be left with
// "Nein": its values as stored, for the discard to put back. A bank "&Neu"
// made goes whole instead, and a bank noted once keeps its first values.
void TfrmParameter::BankVorDemSpeichernMerken()
{
    if (!tblBank.Active() || tblBank.State() != dsEdit)
        return;
    const int Nummer = tblBank.FieldByName(QStringLiteral("Nummer")).AsInteger();
    if (!tblBank.Modified() || NeueBanken.contains(Nummer) || GespeicherteBanken.contains(Nummer))
        return;
    TTable Gespeichert;
    Gespeichert.SetDatabaseName(tblBank.DatabaseName());
    Gespeichert.SetTableName(tblBank.TableName());
    Gespeichert.Open();
    if (!Gespeichert.Locate(QStringLiteral("Nummer"), Nummer, 0))
        return;
    QList<QVariant> Werte;
    for (int i = 0; i < tblBank.FieldCount(); ++i)
        Werte << (tblBank.Fields(i).Calculated() ? QVariant()
                                                 : Gespeichert.FieldByName(tblBank.Fields(i).FieldName()).Value());
    GespeicherteBanken.insert(Nummer, Werte);
}

void TfrmParameter::btnBankNeuClick()
{
    // The bank being typed into is stored for the new row to follow it; a
    // dialog left with "Nein" takes that back, as it does every other change.
    if (tblBank.Active() && tblBank.State() == dsEdit) {
        tblBank.UpdateRecord();
        BankVorDemSpeichernMerken();
    }
    BankAnlegen(frmMain->tblParam, tblBank);
    NeueBanken << tblBank.FieldByName(QStringLiteral("Nummer")).AsInteger();
    edBankName->setFocus();
}

// Choosing another bank while one is being edited neither carries the
// typing over to the chosen bank's row nor drops it without a word: the
// user says whether it is kept. "Ja" stores the row for the edits to follow
// the chosen bank; the dialog left with "Nein" takes it back as it takes
// back a bank "&Neu" made. A new bank not kept goes whole.
void TfrmParameter::BankGewaehlt(const QVariant& Nummer)
{
    if (!tblBank.Active())
        return;
    if (tblBank.State() == dsEdit || tblBank.State() == dsInsert) {
        const int Bearbeitet = tblBank.FieldByName(QStringLiteral("Nummer")).AsInteger();
        if (Nummer.toInt() == Bearbeitet)
            return;
        tblBank.UpdateRecord();
        if (tblBank.Modified() && MessageDlg(QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"),
                                             mtConfirmation, mbYes | mbNo) == mrYes) {
            BankVorDemSpeichernMerken();
            tblBank.Post();
        } else {
            tblBank.Cancel();
            if (NeueBanken.removeAll(Bearbeitet) > 0 && tblBank.Locate(QStringLiteral("Nummer"), Bearbeitet, 0))
                tblBank.Delete();
        }
    }
    tblBank.Locate(QStringLiteral("Nummer"), Nummer, 0);
}

void TfrmParameter::btnBankLoeschenClick()
{
    BankLoeschen(tblBank);
}
