/*
 * Shows the findings and the treatment plan of a booking side by side as 3D views and lets the
 * user collect views in a print list that can be printed, sent or kept as a preset. Both sides run
 * through the same methods, with the flag Befund picking the view, the buttons and the level. A
 * change of view is followed by Neuzeichnen and then KnoepfeAnzeigen, because a print entry is
 * identified by level, view and face mask together. The chart pictures come from the session,
 * which is moved to other levels while the window is open. Schliessen takes it back to StartEbene
 * and stores the first two print pictures.
 */
#include "documents/TfrmGzsAnsicht.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/GZSAnsicht.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "plan/PlanBilder.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/imaging/BmpCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QChar CR(13);
// Separates the level text from the level number in the lines btnVorgabeClick builds for the
// preset.
const QChar Tab(9);

// Returns the level stored with the selected entry, or -1 when nothing is selected. 0 is a valid
// level, so callers have to test for a negative value and not for zero.
int EbeneVon(const QComboBox* C)
{
    return C->currentIndex() < 0 ? -1 : C->currentData().toInt();
}

}  // namespace

TfrmGzsAnsicht::TfrmGzsAnsicht(TPlanSitzung& S_, QWidget* Owner) : TForm(Owner), Sitzung(S_)
{
    setObjectName(S("frmGzsAnsicht"));
    setWindowTitle(S("3D-Ansichten"));
    HelpContext = 23;
    SetKeyPreview(true);
    auto* Haupt = new QVBoxLayout(this);
    auto* Oben = new QHBoxLayout;
    Haupt->addLayout(Oben);
    static const char* const Hinweise[] = {"Frontansicht",   "Rechte Seitenansicht",    "Linke Seitenansicht",
                                           "OK Draufsicht",  "UK Draufsicht",           "OK Proth. freigestellt",
                                           "UK Proth. freigestellt"};
    static const char* const Knopftexte[] = {"F", "R", "L", "OK", "UK", "OKf", "UKf"};
    // The first pass builds the findings column, the second the planning column. The lambdas
    // capture Befund and Art by value, since both are gone when a click arrives.
    for (int Seite = 0; Seite < 2; ++Seite) {
        const bool Befund = Seite == 0;
        auto* Spalte = new QVBoxLayout;
        Oben->addLayout(Spalte);
        auto* A = new TGZSAnsicht(this);
        A->setObjectName(Befund ? S("AnsichtBefund") : S("AnsichtPlanung"));
        A->DataBaseName = S("Daruze");
        A->TableName = S("GZSSEISYM.DB");
        A->setMinimumSize(320, 260);
        (Befund ? AnsichtBefund : AnsichtPlanung) = A;
        Spalte->addWidget(A);
        A->OnDblClick = [this, Befund](QObject*) { AnsichtSpeichern(Befund); };
        auto* Leiste = new QHBoxLayout;
        Spalte->addLayout(Leiste);
        QToolButton** Knoepfe = Befund ? sbBefund : sbPlanung;
        for (int Art = 0; Art < 7; ++Art) {
            auto* K = new QToolButton(this);
            K->setText(S(Knopftexte[Art]));
            K->setToolTip(S(Hinweise[Art]));
            K->setCheckable(true);
            // Qt must not manage the checked state here: KnoepfeAnzeigen sets it from the view
            // itself. That also restores the mark when the user clicks the button that is already
            // active, which would otherwise pop out.
            K->setAutoExclusive(false);
            Leiste->addWidget(K);
            Knoepfe[Art] = K;
            connect(K, &QToolButton::clicked, this, [this, Befund, Art] { AnsichtWaehlen(Befund, Art); });
        }
        auto* Face = new QToolButton(this);
        Face->setText(S("Gesicht"));
        Face->setToolTip(S("Prothetik mit Gesicht überlagern"));
        Face->setCheckable(true);
        Leiste->addWidget(Face);
        (Befund ? sbBefundFace : sbPlanungFace) = Face;
        connect(Face, &QToolButton::clicked, this, [this, Befund] { FaceClick(Befund); });
        auto* Druck = new QCheckBox(Befund ? S("D&rucken") : S("Dr&ucken"), this);
        Druck->setToolTip(S("Fügt die Ansicht der Druckliste hinzu"));
        (Befund ? chbBefundDrucken : chbPlanungDrucken) = Druck;
        Leiste->addWidget(Druck);
        connect(Druck, &QCheckBox::clicked, this, [this, Befund](bool An) { chbBefundDruckenClick(Befund, An); });
        auto* Ebenen = new QComboBox(this);
        (Befund ? cbBefundNr : cbPlanungNr) = Ebenen;
        Spalte->addWidget(Ebenen);
        // The signal activated fires for a choice by the user and not for setCurrentIndex. Code
        // that changes the entry itself has to call the CloseUp method as well, as
        // ErsteAktivierung does.
        connect(Ebenen, &QComboBox::activated, this, [this, Befund](int) {
            if (Befund)
                cbBefundNrCloseUp();
            else
                cbPlanungNrCloseUp();
        });
    }
    auto* Liste = new QVBoxLayout;
    Oben->addLayout(Liste);
    lbDrulist = new QListWidget(this);
    Image1 = new QLabel(this);
    Image1->setFixedSize(160, 120);
    Image1->setScaledContents(true);
    btnUp = new QPushButton(S("▲"), this);
    btnDn = new QPushButton(S("▼"), this);
    btnDl = new QPushButton(S("X"), this);
    Liste->addWidget(lbDrulist);
    Liste->addWidget(Image1);
    auto* ListenKnoepfe = new QHBoxLayout;
    for (QPushButton* K : {btnUp, btnDn, btnDl})
        ListenKnoepfe->addWidget(K);
    Liste->addLayout(ListenKnoepfe);
    connect(lbDrulist, &QListWidget::currentRowChanged, this, [this](int) { lbDrulistClick(); });
    connect(btnUp, &QPushButton::clicked, this, [this] { btnUpClick(); });
    connect(btnDn, &QPushButton::clicked, this, [this] { btnDnClick(); });
    connect(btnDl, &QPushButton::clicked, this, [this] { btnDlClick(); });

    auto* Unten = new QGridLayout;
    Haupt->addLayout(Unten);
    chbMitPatAnteil = new QCheckBox(S("Mit Patientenanteil"), this);
    chbMitInfoText = new QCheckBox(S("Mit Info-Texten"), this);
    chbLaborKalkulation = new QCheckBox(S("Laborkalkulation"), this);
    chbPraxisKalkulation = new QCheckBox(S("Praxiskalkulation"), this);
    chbExportAnDsWin = new QCheckBox(S("Export in das DS-WIN-Archiv"), this);
    int Spalte = 0;
    for (QCheckBox* C : {chbMitPatAnteil, chbMitInfoText, chbLaborKalkulation, chbPraxisKalkulation, chbExportAnDsWin})
        Unten->addWidget(C, 0, Spalte++);
    btnDrucken = new QPushButton(S("&Drucken"), this);
    btnSenden = new QPushButton(S("&Senden"), this);
    btnMappeDrucken = new QPushButton(S("&Mappe"), this);
    btnMappeSenden = new QPushButton(S("Ma&ppe"), this);
    btnVorgabe = new QPushButton(S("&Vorgabe"), this);
    btnAllesWeg = new QPushButton(S("&Löschen"), this);
    btnHelp = new QPushButton(S("&Hilfe"), this);
    btnCancel = new QPushButton(S("Schliessen"), this);
    Spalte = 0;
    for (QPushButton* K : {btnDrucken, btnSenden, btnMappeDrucken, btnMappeSenden, btnVorgabe, btnAllesWeg, btnHelp,
                           btnCancel})
        Unten->addWidget(K, 1, Spalte++);
    connect(btnDrucken, &QPushButton::clicked, this, [this] { btnDruckenClick(TPatInfo3DDruck::Drucken); });
    connect(btnSenden, &QPushButton::clicked, this, [this] { btnDruckenClick(TPatInfo3DDruck::Senden); });
    connect(btnMappeDrucken, &QPushButton::clicked, this, [this] { btnDruckenClick(TPatInfo3DDruck::Mappe); });
    connect(btnMappeSenden, &QPushButton::clicked, this, [this] { btnDruckenClick(TPatInfo3DDruck::MappeSenden); });
    connect(btnVorgabe, &QPushButton::clicked, this, [this] { btnVorgabeClick(); });
    connect(btnAllesWeg, &QPushButton::clicked, this, [this] { btnAllesWegClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Runs last because it fills the combo boxes and reads the views and buttons created above.
    FormCreate();
}

TfrmGzsAnsicht::~TfrmGzsAnsicht() = default;

void TfrmGzsAnsicht::FormCreate()
{
    TPlanSitzung& Z = Sitzung;
    VomTestlauf = TestRunActive;
    // The session's level on opening is kept so that Schliessen can return to it. The two sides
    // derive their own levels from it: opened on 3, the planning side shows 3 and the findings
    // side 0; opened on 100, the planning side falls back to 1 and the findings side shows 100.
    StartEbene = Z.AktuelleEbene();
    PlEbene = StartEbene >= 1 && StartEbene <= 99 ? StartEbene : 1;
    BefEbene = StartEbene == 0 || StartEbene == 100 ? StartEbene : 0;
    cbBefundNr->addItem(S("Befund"), 0);
    const int Buchung = Z.GezeigteBuchung();
    // Offers a plan level when the shown booking has at least one record on it, or when it is the
    // level to be displayed. With records on 1 and 3 and PlEbene 1, cbPlanungNr holds 1, 3 and
    // cbBefundNr holds 0, 1, 3. The same level therefore sits one position later in cbBefundNr.
    // Without an active booking table nothing is counted and just PlEbene can qualify.
    for (int i = 1; i <= 5; ++i) {
        int Anzahl = 0;
        if (Z.tblBuchung.Active()) {
            TTable P;
            P.SetDatabaseName(S("Daruze"));
            P.SetTableName(S("GZSPlanung.db"));
            P.Open();
            for (P.First(); !P.Eof(); P.Next())
                Anzahl += P.FieldByName(S("Buchung")).AsInteger() == Buchung &&
                          P.FieldByName(S("PlanungNr")).AsInteger() == i;
        }
        if (Anzahl == 0 && i != PlEbene)
            continue;
        const QString Text = Ansicht3DEbenenText(i);
        cbBefundNr->addItem(Text, i);
        cbPlanungNr->addItem(Text, i);
    }
    AnsichtBefund->SetActive(true);
    AnsichtPlanung->SetActive(true);
    AnsichtPlanung->BefundAufPlan = Settings.BefundAufPlanungAnzeigen;
    // Needs BefEbene and PlEbene to be set, and leaves the session on PlEbene.
    KieferBilderLaden(true, true);
    BuchungsNr = 0;
    ErsteAktivierungOffen = true;
    // Level 100 has no entry in the box, so findData gives -1 and the first entry is selected
    // instead; BefEbene itself stays 100.
    cbBefundNr->setCurrentIndex(std::max(0, cbBefundNr->findData(BefEbene)));
    cbPlanungNr->setCurrentIndex(std::max(0, cbPlanungNr->findData(PlEbene)));
    KnoepfeAnzeigen(true);
    KnoepfeAnzeigen(false);
    ListeAnzeigen();
}

// Call after construction and before showing. Both view calls set BuchungsNr, the single number
// Neuzeichnen uses for both sides, so the booking of the planning side is the one that remains.
// Options that do not apply are hidden, and btnDruckenClick counts a hidden box as off whatever
// its check mark.
void TfrmGzsAnsicht::Vorbereiten(const TAnsichtVorgaben& V)
{
    ZeigeBefundAnsicht(V.BefundBuchung, V.BefundEbene);
    ZeigePlanungAnsicht(V.PlanungBuchung, V.PlanungEbene);
    chbMitPatAnteil->setChecked(V.MitPatAnteil);
    chbMitInfoText->setChecked(V.MitInfoText);
    chbLaborKalkulation->setVisible(V.LaborKalkulationSichtbar);
    chbLaborKalkulation->setChecked(V.LaborKalkulation);
    chbPraxisKalkulation->setVisible(V.PraxisKalkulationSichtbar);
    chbPraxisKalkulation->setChecked(V.PraxisKalkulation);
    chbExportAnDsWin->setVisible(V.ExportAnDsWin);
    chbExportAnDsWin->setChecked(V.ExportAnDsWin);
}

void TfrmGzsAnsicht::ZeigeBefundAnsicht(int Buchung, int Ebene)
{
    BuchungsNr = Buchung;
    BefEbene = Ebene;
    const int i = cbBefundNr->findData(Ebene);
    if (i >= 0)
        cbBefundNr->setCurrentIndex(i);
    AnsichtBefund->LadeAnsicht();
    AnsichtBefund->ZeigePlanung(Buchung, Ebene);
    KnoepfeAnzeigen(true);
}

void TfrmGzsAnsicht::ZeigePlanungAnsicht(int Buchung, int Ebene)
{
    BuchungsNr = Buchung;
    const int i = cbPlanungNr->findData(Ebene);
    if (i >= 0)
        cbPlanungNr->setCurrentIndex(i);
    AnsichtPlanung->LadeAnsicht();
    AnsichtPlanung->ZeigePlanung(Buchung, Ebene);
    KnoepfeAnzeigen(false);
}

// Fills the jaw pictures of the requested sides from the session's tooth chart. The chart shows
// one level at a time, so the session has to visit the level and redraw before the picture is
// taken.
void TfrmGzsAnsicht::KieferBilderLaden(bool Befund, bool Planung)
{
    TPlanSitzung& Z = Sitzung;
    auto Paar = [&](TGZSAnsicht* A) {
        const QImage Bild = Z.ZahnSchemaPhoto().GetBitmap().Image();
        // The upper half of the chart is the upper jaw, the rest the lower jaw. With an odd height
        // the extra row goes to the lower jaw: 301 rows split into 150 and 151.
        const int Halb = Bild.height() / 2;
        const TBitmap OK(Bild.copy(0, 0, Bild.width(), Halb), pf24bit);
        const TBitmap UK(Bild.copy(0, Halb, Bild.width(), Bild.height() - Halb), pf24bit);
        if (Z.ProthetikFreistellen) {
            A->SetOKBitmapFrei(OK);
            A->SetUKBitmapFrei(UK);
        } else {
            A->SetOKBitmap(OK);
            A->SetUKBitmap(UK);
        }
    };
    auto Laden = [&](TGZSAnsicht* A, int Ebene) {
        if (Z.AktuelleEbene() != Ebene) {
            Z.EbeneBesuchen(Ebene);
            Z.ZahnschemaNeuZeichnen();
        }
        Paar(A);
        // The view keeps two pairs of pictures, and Paar picks the pair by ProthetikFreistellen.
        // The click between the two calls has to switch that flag so that the other pair is filled
        // too; the second click puts the session's setting back. Dropping one of them would leave
        // the chart in the wrong mode.
        Z.cmProthetikfreistellenClick();
        Paar(A);
        Z.cmProthetikfreistellenClick();
    };
    if (Befund)
        Laden(AnsichtBefund, BefEbene);
    if (Planung)
        Laden(AnsichtPlanung, PlEbene);
    // Loading the findings side may have moved the session to BefEbene. The rest of the window
    // expects it on the planning level, so it is taken back even when the planning pictures were
    // not requested.
    if (Z.AktuelleEbene() != PlEbene) {
        Z.EbeneBesuchen(PlEbene);
        Z.ZahnschemaNeuZeichnen();
    }
}

// Builds the key under which the current view is kept in the print list. Changing the level, the
// view or the face mask gives another key, so the same view with and without the face can be
// listed as two entries.
QString TfrmGzsAnsicht::EintragName(bool Befund) const
{
    const TGZSAnsicht* A = Ansicht(Befund);
    return Ansicht3DEintrag(Befund ? BefEbene : PlEbene, int(A->Ansicht()), A->FaceMask);
}

void TfrmGzsAnsicht::Neuzeichnen(bool Befund)
{
    TGZSAnsicht* A = Ansicht(Befund);
    A->LadeAnsicht();
    A->ZeigePlanung(BuchungsNr, Befund ? BefEbene : PlEbene);
}

// Brings the buttons of one side in line with its view. The face button is offered for the front
// and the two side views, 0 to 2; in the other views it is hidden, but FaceMask keeps its value
// and still goes into the entry name.
void TfrmGzsAnsicht::KnoepfeAnzeigen(bool Befund)
{
    TGZSAnsicht* A = Ansicht(Befund);
    const int Art = int(A->Ansicht());
    QToolButton** Knoepfe = Befund ? sbBefund : sbPlanung;
    for (int i = 0; i < 7; ++i)
        Knoepfe[i]->setChecked(i == Art);
    QToolButton* Face = Befund ? sbBefundFace : sbPlanungFace;
    Face->setVisible(Art <= 2);
    Face->setChecked(A->FaceMask);
    QCheckBox* Druck = Befund ? chbBefundDrucken : chbPlanungDrucken;
    QPalette P = Druck->palette();
    P.setColor(QPalette::WindowText, Art == 4 || Art == 6 ? Qt::white : Qt::black);
    Druck->setPalette(P);
    // The mark tells whether exactly this view is listed, so it has to be looked up again after
    // each change. setChecked does not emit clicked, so nothing is added or removed here.
    Druck->setChecked(Druckliste.Enthaelt(EintragName(Befund)));
}

void TfrmGzsAnsicht::AnsichtWaehlen(bool Befund, int Art)
{
    TGZSAnsicht* A = Ansicht(Befund);
    A->SetzeAnsicht(TAnsicht(Art));
    Neuzeichnen(Befund);
    KnoepfeAnzeigen(Befund);
}

void TfrmGzsAnsicht::FaceClick(bool Befund)
{
    TGZSAnsicht* A = Ansicht(Befund);
    A->FaceMask = !A->FaceMask;
    Neuzeichnen(Befund);
    KnoepfeAnzeigen(Befund);
}

// Serves both sides and is also called directly when a preset is applied. It stores the picture as
// it is drawn at that moment, so the view must be redrawn before the call. Adding a listed view or
// removing an unlisted one changes nothing.
void TfrmGzsAnsicht::chbBefundDruckenClick(bool Befund, bool Gedrueckt)
{
    const QString Name = EintragName(Befund);
    QCheckBox* Druck = Befund ? chbBefundDrucken : chbPlanungDrucken;
    if (Gedrueckt && !Druckliste.Enthaelt(Name)) {
        // A full list refuses the new view and takes the check mark back, so the box never claims
        // an entry that does not exist.
        if (Druckliste.Anzahl() >= TDruckliste3D::Maximum) {
            Druck->setChecked(false);
            MessageBeep(TBeepKind::Warning);
            MessageDlg(S("Es können maximal 14 Bilder angewählt werden !"), mtWarning, mbOK);
        } else {
            Druckliste.Hinzufuegen(Name, Ansicht(Befund)->GetBitmap().Image());
        }
    } else if (!Gedrueckt && Druckliste.Enthaelt(Name)) {
        Druckliste.Entfernen(Name);
    }
    ListeAnzeigen();
}

void TfrmGzsAnsicht::ListeAnzeigen()
{
    const int Alt = lbDrulist->currentRow();
    {
        // Clearing and refilling would report row changes while the widget and Druckliste differ.
        // Signals stay blocked and lbDrulistClick is called once afterwards. The old row number is
        // restored if it still exists; otherwise lbDrulistClick selects the first row.
        const QSignalBlocker Stumm(lbDrulist);
        lbDrulist->clear();
        lbDrulist->addItems(Druckliste.Namen());
        if (Alt >= 0 && Alt < lbDrulist->count())
            lbDrulist->setCurrentRow(Alt);
    }
    lbDrulistClick();
}

// Adjusts the check boxes, the preview and the buttons to the print list and the selected row. It
// reads Druckliste by the widget's row number, so both must hold the same entries in the same
// order.
void TfrmGzsAnsicht::lbDrulistClick()
{
    chbBefundDrucken->setChecked(Druckliste.Enthaelt(EintragName(true)));
    chbPlanungDrucken->setChecked(Druckliste.Enthaelt(EintragName(false)));
    const bool Leer = Druckliste.Anzahl() == 0;
    lbDrulist->setVisible(!Leer);
    Image1->setVisible(!Leer);
    for (QPushButton* K : {btnDrucken, btnSenden, btnMappeDrucken, btnMappeSenden, btnAllesWeg})
        K->setEnabled(!Leer);
    if (Leer) {
        // With an empty list this button offers to delete the stored preset, which makes sense
        // just when there is one.
        btnVorgabe->setEnabled(VorgabeDa);
        for (QPushButton* K : {btnUp, btnDn, btnDl}) {
            K->setVisible(false);
            K->setEnabled(false);
        }
        Image1->clear();
        return;
    }
    btnVorgabe->setEnabled(true);
    if (lbDrulist->currentRow() < 0) {
        // Blocked because the row change would call this method again from within itself. From
        // here on the row is a valid index into the list, which is known not to be empty.
        const QSignalBlocker Stumm(lbDrulist);
        lbDrulist->setCurrentRow(0);
    }
    const int i = lbDrulist->currentRow();
    Image1->setPixmap(QPixmap::fromImage(Druckliste[i].Bild));
    for (QPushButton* K : {btnUp, btnDn, btnDl})
        K->setVisible(true);
    btnUp->setEnabled(i > 0);
    btnDn->setEnabled(i + 1 < Druckliste.Anzahl());
    btnDl->setEnabled(i >= 0);
}

void TfrmGzsAnsicht::btnUpClick()
{
    const int i = Druckliste.Hoch(lbDrulist->currentRow());
    ListeAnzeigen();
    // ListeAnzeigen restores the row number, which after the move belongs to the neighbour.
    // Selecting the returned index makes the selection follow the moved entry.
    lbDrulist->setCurrentRow(i);
}

void TfrmGzsAnsicht::btnDnClick()
{
    const int i = Druckliste.Runter(lbDrulist->currentRow());
    ListeAnzeigen();
    lbDrulist->setCurrentRow(i);
}

void TfrmGzsAnsicht::btnDlClick()
{
    Druckliste.EntfernenAn(lbDrulist->currentRow());
    {
        // Emptying the widget first drops the selection, so ListeAnzeigen finds no old row and the
        // preview starts again at the first entry.
        const QSignalBlocker Stumm(lbDrulist);
        lbDrulist->clear();
    }
    ListeAnzeigen();
}

void TfrmGzsAnsicht::btnAllesWegClick()
{
    if (MessageDlg(S("Soll die gesamte Druckauswahl wirklich gelöscht werden?"), mtConfirmation, mbYes | mbNo) !=
        mrYes)
        return;
    Druckliste.Leeren();
    ListeAnzeigen();
}

// Has two tasks, depending on the print list: empty, it deletes the stored preset; filled, it
// saves the list as the new one. Both ask first, and VorgabeDa follows so that the button stays
// usable with an empty list after saving.
void TfrmGzsAnsicht::btnVorgabeClick()
{
    const QString Ini = IniFileName(2);
    if (Druckliste.Anzahl() == 0) {
        if (MessageDlg(S("Soll die Vorgabe zur Druckauswahl gelöscht werden?"), mtConfirmation, mbYes | mbNo) ==
            mrYes) {
            Vorgabe3DLoeschen(Ini);
            VorgabeDa = false;
            ListeAnzeigen();
        }
        return;
    }
    if (MessageDlg(S("Soll die Druckauswahl als Vorgabe verwendet werden,") + CR +
                       S("sofern die entsprechende Planungsebene existiert?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // One line per entry of cbBefundNr, text and level parted by a tab, such as "Befund", tab, 0.
    // The order matters, because ErsteAktivierung looks up preset entries by their position in
    // this box.
    QStringList Ebenen;
    for (int i = 0; i < cbBefundNr->count(); ++i)
        Ebenen << cbBefundNr->itemText(i) + Tab + QString::number(cbBefundNr->itemData(i).toInt());
    Vorgabe3DSchreiben(Ini, Vorgabe3DAusListe(Druckliste.Namen(), Ebenen));
    VorgabeDa = true;
}

void TfrmGzsAnsicht::cbPlanungNrCloseUp()
{
    TPlanSitzung& Z = Sitzung;
    const int Neu = EbeneVon(cbPlanungNr);
    if (Neu < 0 || Neu == PlEbene)
        return;
    // The session has to be on the new level and redrawn before the pictures are fetched, since
    // KieferBilderLaden skips the visit when the level is already current.
    Z.EbeneBesuchen(Neu);
    PlEbene = Neu;
    Z.ZahnschemaNeuZeichnen();
    KieferBilderLaden(false, true);
    Neuzeichnen(false);
    KnoepfeAnzeigen(false);
    Z.SummenBerechnen();
}

void TfrmGzsAnsicht::cbBefundNrCloseUp()
{
    TPlanSitzung& Z = Sitzung;
    const int Neu = EbeneVon(cbBefundNr);
    if (Neu < 0 || Neu == BefEbene)
        return;
    // The session is not moved here. KieferBilderLaden visits the findings level for the pictures
    // and then returns to PlEbene.
    BefEbene = Neu;
    Z.ZahnschemaNeuZeichnen();
    KieferBilderLaden(true, false);
    Neuzeichnen(true);
    KnoepfeAnzeigen(true);
    Z.SummenBerechnen();
}

// Asks whether the view just shown should be printed. "All" sets Alle, and later calls then agree
// without asking; "Cancel" sets Abbruch and does not take the current view either.
bool TfrmGzsAnsicht::Fragen(bool Befund, const QString& Name, bool& Alle, bool& Abbruch)
{
    if (Alle)
        return true;
    const QRect Schirm = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    // Puts the question in the half of the screen away from the view it is about. On a screen 1920
    // wide it starts at 964 for the findings, and for a planning view 400 wide at 960 - 405 = 555.
    const int X = Befund ? Schirm.width() / 2 + 4 : Schirm.width() / 2 - (AnsichtPlanung->width() + 5);
    const int Antwort = MessageDlgPos(S("Diese Ansicht zum Drucken auswählen?") + CR + QLatin1Char('"') + Name +
                                          QLatin1Char('"'),
                                      mtConfirmation, mbYes | mbNo | mbCancel | mbAll, 0, X, Schirm.height() / 2 - 30);
    if (Antwort == mrAll)
        Alle = true;
    if (Antwort == mrCancel)
        Abbruch = true;
    return Antwort == mrYes || Antwort == mrAll;
}

void TfrmGzsAnsicht::FormShow()
{
    // The first activation also runs where the window system activates nothing.
    QTimer::singleShot(0, this, [this] {
        if (ErsteAktivierungOffen)
            ErsteAktivierung();
    });
}

void TfrmGzsAnsicht::FormActivate()
{
    if (ErsteAktivierungOffen)
        ErsteAktivierung();
}

void TfrmGzsAnsicht::ErsteAktivierung()
{
    // Cleared before processEvents, which can deliver the timer of FormShow or an activation.
    // Either would otherwise start this method a second time.
    ErsteAktivierungOffen = false;
    QApplication::processEvents();
    const QString Ini = IniFileName(2);
    // The standard-care test run looks at the window and closes it.
    // A window the test run opened closes also when the run was stopped meanwhile.
    const bool Testlauf = TestRunActive || VomTestlauf;
    const auto TestlaufEnde = [this, Testlauf] {
        // Posted rather than sent, so the key arrives after this method has returned. FormKeyDown
        // then closes the window as if the user had pressed Escape.
        if (Testlauf)
            QApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    if (Vorgabe3DAnzahl(Ini) <= 0) {
        ListeAnzeigen();
        TestlaufEnde();
        return;
    }
    VorgabeDa = true;
    if (Testlauf) {
        chbBefundDruckenClick(true, true);
        chbBefundDruckenClick(false, true);
        ListeAnzeigen();
        TestlaufEnde();
        return;
    }
    const int Antwort = MessageDlg(S("Soll die Vorgabe zur Druckauswahl schrittweise übernommen werden?") + CR +
                                       S("(Wählen Sie \"Abbrechen\", um die gesamte Vorgabe zu ignorieren)"),
                                   mtConfirmation, mbYes | mbNo | mbCancel);
    if (Antwort == mrCancel || Antwort == mrNone) {
        ListeAnzeigen();
        return;
    }
    // "Yes" asks for each view, "No" takes over the whole preset without further questions, and
    // "Cancel" has already left above.
    bool Alle = Antwort == mrNo;
    bool Abbruch = false;
    // A step that fails must not leave the window disabled under the wait cursor.
    struct TGesperrt {
        QWidget& W;
        explicit TGesperrt(QWidget& Fenster) : W(Fenster)
        {
            W.setEnabled(false);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~TGesperrt()
        {
            QApplication::restoreOverrideCursor();
            W.setEnabled(true);
        }
    };
    {
        const TGesperrt Gesperrt(*this);
        for (const TVorgabe3D& V : Vorgabe3DLesen(Ini)) {
            if (Abbruch)
                break;
            // A preset can name a position this booking does not have, because the box lists just
            // the levels with records. Such an entry is skipped. With the entries 0, 1, 3,
            // position 2 means level 3 and position 3 is out of range.
            if (V.P < 0 || V.P >= cbBefundNr->count())
                continue;
            const bool Befund = V.P == 0;
            if (!Befund) {
                const int Ebene = cbBefundNr->itemData(V.P).toInt();
                if (Ebene != PlEbene) {
                    // Every plan level in cbBefundNr was also added to cbPlanungNr, so the search
                    // succeeds. Setting the index does not emit activated, hence the explicit call
                    // that loads the level.
                    cbPlanungNr->setCurrentIndex(cbPlanungNr->findData(Ebene));
                    cbPlanungNrCloseUp();
                }
            }
            TGZSAnsicht* A = Ansicht(Befund);
            A->SetzeAnsicht(TAnsicht(std::clamp(V.A, 0, 6)));
            A->FaceMask = V.M;
            // Redrawn before the question, so that the user sees the view being asked about and
            // the list receives its current picture. Views accepted before a cancel stay in the
            // list.
            Neuzeichnen(Befund);
            KnoepfeAnzeigen(Befund);
            if (Fragen(Befund, EintragName(Befund), Alle, Abbruch))
                chbBefundDruckenClick(Befund, true);
        }
    }
    ListeAnzeigen();
}

void TfrmGzsAnsicht::btnDruckenClick(TPatInfo3DDruck::TKnopf Knopf)
{
    Optionen.MitPatAnteil = chbMitPatAnteil->isChecked();
    Optionen.MitInfoText = chbMitInfoText->isChecked();
    // isHidden tells whether the box itself was hidden. isVisible would also be false while the
    // window is not shown, and would then drop options that do apply.
    Optionen.LaborKalkulation = !chbLaborKalkulation->isHidden() && chbLaborKalkulation->isChecked();
    Optionen.PraxisKalkulation = !chbPraxisKalkulation->isHidden() && chbPraxisKalkulation->isChecked();
    Optionen.ExportAnDsWin = !chbExportAnDsWin->isHidden() && chbExportAnDsWin->isChecked();
    TPatInfo3DDruck Druck(Sitzung, Druckliste, Optionen);
    Druck.Owner = this;
    Druck.btnDruckenClick(Knopf);
    // Shows the option as it stands after the print run.
    chbMitInfoText->setChecked(Optionen.MitInfoText);
}

void TfrmGzsAnsicht::AnsichtSpeichern(bool Befund)
{
    std::unique_ptr<TPlanDialog> D = Sitzung.Dialoge.Erzeugen(S("TSaveDialog"));
    Sitzung.Dialoge.Aufrufe << S("TSaveDialog");
    auto* Datei = dynamic_cast<TDateiDialog*>(D.get());
    // Ends without a message when the factory supplies no dialog or one that is not a file dialog.
    // The call has been logged in Aufrufe by then.
    if (!Datei)
        return;
    Datei->Daten.FileName = S("Grafik");
    Datei->Daten.DefaultExt = S("BMP");
    Datei->Daten.Filter = S("Bilder (*.bmp)|*.bmp");
    if (Datei->ShowModal() != mrOk || Datei->Daten.FileName.isEmpty())
        return;
    QFile F(Datei->Daten.FileName);
    if (!F.open(QIODevice::WriteOnly) || F.write(EncodeBmp(Ansicht(Befund)->GetBitmap().Image(), 24)) < 0) {
        MessageDlg(S("Die Grafik konnte nicht gespeichert werden:") + CR + Datei->Daten.FileName, mtError, mbOK);
        return;
    }
}

void TfrmGzsAnsicht::FormKeyDown(int& Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape) {
        Key = 0;
        SetModalResult(mrCancel);
    } else if (Key == Qt::Key_F4) {
        // The button is enabled just while the print list has entries, so F4 does nothing on an
        // empty list. The key is consumed in both cases.
        if (btnDrucken->isEnabled())
            btnDrucken->click();
        Key = 0;
    }
}

void TfrmGzsAnsicht::FormClose(TCloseAction&)
{
    Schliessen();
}

// Writes the result of the window and resets the session. FormClose and TAnsichtFenster::ShowModal
// both call it, so the flag makes the second call do nothing.
void TfrmGzsAnsicht::Schliessen()
{
    if (GeschlossenGeschrieben)
        return;
    GeschlossenGeschrieben = true;
    TPlanSitzung& Z = Sitzung;
    const int Nummer = Z.GezeigteBuchung();
    TTable B;
    B.SetDatabaseName(S("Daruze"));
    B.SetTableName(S("GZSBILDER.DB"));
    B.SetIndexFieldNames(S("Buchung;PlanungNr"));
    B.Open();
    // The print pictures of a booking live in one row with PlanungNr 100. The old row goes first,
    // so an empty print list leaves none behind. The key values follow the order of the index
    // fields set above.
    if (B.FindKey({Nummer, 100}))
        B.Delete();
    if (Druckliste.Anzahl() > 0) {
        B.Append();
        B.FieldByName(S("Buchung")).SetAsInteger(Nummer);
        B.FieldByName(S("PlanungNr")).SetAsInteger(100);
        B.FieldByName(S("Anzahl")).SetAsInteger(0);
        // The first two list entries are stored here by position, whatever view they show. A
        // single entry leaves the second pair of fields unset, and later entries are not stored.
        B.FieldByName(S("OKfreiBild")).SetValue(EncodeBmp(Druckliste[0].Bild, 24));
        B.FieldByName(S("OKfreiText")).SetAsString(Druckliste[0].Name);
        if (Druckliste.Anzahl() > 1) {
            B.FieldByName(S("UKfreiBild")).SetValue(EncodeBmp(Druckliste[1].Bild, 24));
            B.FieldByName(S("UKfreiText")).SetAsString(Druckliste[1].Name);
        }
        B.Post();
        if (!Z.DruckAnsichtBuchungen)
            Z.DruckAnsichtBuchungen = std::make_unique<QStringList>();
        // Notes the booking once, however often the window is closed with a filled list.
        if (!Z.DruckAnsichtBuchungen->contains(QString::number(Nummer)))
            *Z.DruckAnsichtBuchungen << QString::number(Nummer);
    }
    B.Close();
    if (Z.AktuelleEbene() != StartEbene) {
        Z.EbeneBesuchen(StartEbene);
        Z.ZahnschemaNeuZeichnen();
        Z.SummenBerechnen();
    }
}

namespace {

// Adapts the form to the dialog interface the factory hands out, and owns it.
class TAnsichtFenster : public TAnsichtDialog {
public:
    TAnsichtFenster(TPlanSitzung& S, QWidget* Owner) : Form(std::make_unique<TfrmGzsAnsicht>(S, Owner)) {}
    void Vorbereiten(const TAnsichtVorgaben& V) override { Form->Vorbereiten(V); }
    int ShowModal() override
    {
        const int R = Form->ShowModal();
        // Covers a modal end that does not pass through FormClose. The form still exists here, so
        // its print list can be stored.
        Form->Schliessen();
        return R;
    }
    QWidget* Widget() override { return Form.get(); }
    std::unique_ptr<TfrmGzsAnsicht> Form;
};

}  // namespace

// The stored function builds a new window on each call. It holds Sitzung by reference and Owner as
// a plain pointer, so both must live as long as the factory can be asked for this dialog.
void Ansicht3DRegistrieren(TDialogFabrik& Dialoge, TPlanSitzung& Sitzung, QWidget* Owner)
{
    Dialoge.Registrieren(S("TfrmGzsAnsicht"),
                         [&Sitzung, Owner] { return std::make_unique<TAnsichtFenster>(Sitzung, Owner); });
}
