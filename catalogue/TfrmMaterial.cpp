/*
 * Builds and runs the modal editor for the material table, with the rules kept in the session
 * object S and the form supplying controls and handlers. Data-aware editors read and write through
 * S's data sources, while the number, the combo boxes with fixed entries and the check boxes are
 * filled by Anzeigen. A handler typically hands the input to S, then calls Anzeigen so the
 * controls show what S made of it. The table's AfterScroll also leads to Anzeigen, so a record
 * change from elsewhere refreshes the form too. Closing and searching both pass through
 * MaterialEntschieden, which settles the pending record first.
 */
#include "catalogue/TfrmMaterial.h"

#include "catalogue/EditorTasten.h"
#include "catalogue/GruppenTexte.h"
#include "catalogue/TdlgArtikelImport.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/LaborImport.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "platform/os/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {

const QString Nummer = QStringLiteral("Nummer");


}  // namespace

TfrmMaterial::TfrmMaterial(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmMaterial"));
    setWindowTitle(QStringLiteral("Material-Datei bearbeiten"));
    SetKeyPreview(true);
    // Held in a function member so that a caller can replace it before the button is used. If the
    // article type text is not in the combo box, findText gives -1 and the dialog opens with no
    // type selected.
    ImportDialog = [](QWidget* Eigner) {
        TdlgArtikelImport Dialog(Eigner);
        Dialog.TitelZusatz = ActiveLabSuffix;
        Dialog.setWindowTitle(Dialog.windowTitle() + ActiveLabSuffix);
        Dialog.cbArtikelTyp->setCurrentIndex(Dialog.cbArtikelTyp->findText(QStringLiteral("Material allgemein")));
        Dialog.HelpContext = 6;
        Dialog.ShowModal();
    };
    TDataSource& A = S.dsArtikel;

    cbListe = new QComboBox(this);
    // The entry's index is the list number: cbListeChange passes it straight to S.ListeWechseln,
    // and S.Liste is set back as an index. Sorting or skipping entries would switch to the wrong
    // list.
    for (int i = 0; i <= 10; ++i)
        cbListe->addItem(Settings.ListenNamen[static_cast<size_t>(i)]);
    Notebook = new QTabWidget(this);
    std::array<QWidget*, 4> Blatt{};
    // The order matters beyond the captions: the index goes to HilfeKontext, NotebookChange tests
    // for 3 as the work steps, and MaterialEntschieden returns to 0 for the number.
    const QStringList Seiten{QStringLiteral("Material"), QStringLiteral("Parameter"), QStringLiteral("Umsatz"),
                             QStringLiteral("Arbeitsschritte")};
    for (int i = 0; i < 4; ++i) {
        Blatt[static_cast<size_t>(i)] = new QWidget(Notebook);
        Notebook->addTab(Blatt[static_cast<size_t>(i)], Seiten.at(i));
    }

    // "Material"
    auto* G = new QGridLayout(Blatt[0]);
    QWidget* B = Blatt[0];
    edNummer = new QLineEdit(B);
    edNummer->setMaxLength(5);
    btnSuchen = new QPushButton(QStringLiteral("..."), B);
    ArtikelZeile(G, 0, QStringLiteral("Nummer :"), edNummer);
    G->addWidget(btnSuchen, 0, 2);
    edBezeichnung = ArtikelEdit(B, A, QStringLiteral("Bezeichnung"));
    ArtikelZeile(G, 1, QStringLiteral("Bezeichnung :"), edBezeichnung);
    // Field names count from 0 and captions from 1, in two columns of five. For k = 7 the field is
    // Preis7, the caption "Preis 8", the row 2 + 7 % 5 = 4 and the column 3.
    for (int k = 0; k < 10; ++k) {
        edPreis[static_cast<size_t>(k)] = ArtikelEdit(B, A, QStringLiteral("Preis%1").arg(k));
        ArtikelZeile(G, 2 + k % 5, QStringLiteral("Preis %1").arg(k + 1), edPreis[static_cast<size_t>(k)], k < 5 ? 0 : 3);
        // textEdited reports typing but not setText, so loading another record does not mark a
        // price as changed. Flags are kept for the first four prices.
        if (k < 4)
            connect(edPreis[static_cast<size_t>(k)], &QLineEdit::textEdited, this,
                    [this, k] { S.PreisGeaendert[static_cast<size_t>(k)] = true; });
    }
    cbAbteilung = new QComboBox(B);
    // Anzeigen uses the stored Abteilung number directly as the index here, so the order of these
    // texts has to match the numbers in the table.
    cbAbteilung->addItems(MaterialGruppen());
    ArtikelZeile(G, 7, QStringLiteral("Material-Gruppe :"), cbAbteilung);
    chbMatBuch = new QCheckBox(QStringLiteral("Material-Buch"), B);
    G->addWidget(chbMatBuch, 7, 3, 1, 2);
    edDichte = ArtikelEdit(B, A, QStringLiteral("Dichte"));
    ArtikelZeile(G, 8, QStringLiteral("Dichte :"), edDichte);
    edMindestBestand = ArtikelEdit(B, A, QStringLiteral("MindestBestand"));
    ArtikelZeile(G, 8, QStringLiteral("Mindestbestand :"), edMindestBestand, 3);
    edEffektivWert = ArtikelEdit(B, A, QStringLiteral("Effektivwert"));
    ArtikelZeile(G, 9, QStringLiteral("Effektivwert :"), edEffektivWert);
    edChargenNr = ArtikelEdit(B, A, QStringLiteral("ChargenNr"));
    ArtikelZeile(G, 9, QStringLiteral("Chargen-Nr"), edChargenNr, 3);
    cbCE = new QComboBox(B);
    cbCE->addItems({QStringLiteral("Wahr"), QStringLiteral("Falsch")});
    ArtikelZeile(G, 10, QStringLiteral("CE-Kennzeichen :"), cbCE);
    edLaborBestand = ArtikelEdit(B, A, QStringLiteral("LaborBestand"));
    G->addWidget(edLaborBestand, 10, 4);
    edLaborBestand->hide();
    chbChargen = new QCheckBox(QStringLiteral("Chargen-Verwaltung"), B);
    chbChargen->hide();
    cbEigenlabor = new QComboBox(B);
    cbEigenlabor->addItems(EigenlaborTexte());
    lblEigenlabor = new QLabel(QStringLiteral("Eigenlabor :"), B);
    G->addWidget(lblEigenlabor, 11, 0);
    G->addWidget(cbEigenlabor, 11, 1);
    cbErloeskonto = new TDBWertCombo(B);
    cbErloeskonto->SetDataSource(&A);
    cbErloeskonto->SetDataField(QStringLiteral("Erloeskonto"));
    ArtikelZeile(G, 11, QStringLiteral("Erlöskonto :"), cbErloeskonto, 3);
    chbOhneMwSt = new QCheckBox(QStringLiteral("ohne MwSt. drucken"), B);
    chbPacking = new QCheckBox(QStringLiteral("in packing list"), B);
    G->addWidget(chbOhneMwSt, 12, 0, 1, 2);
    G->addWidget(chbPacking, 12, 3, 1, 2);
    memInfoText = new T_DBMemo(B);
    memInfoText->SetDataSource(&A);
    memInfoText->SetDataField(QStringLiteral("Zusatz"));
    G->addWidget(memInfoText, 13, 0, 1, 5);

    // "Parameter"
    auto* P = new QGridLayout(Blatt[1]);
    lcbMNGruppe = new TDBWertCombo(Blatt[1]);
    lcbMNGruppe->SetDataSource(&A);
    lcbMNGruppe->SetDataField(QStringLiteral("MNGruppe"));
    ArtikelZeile(P, 0, QStringLiteral("MN-Gruppe :"), lcbMNGruppe);
    luMNBez = new QComboBox(Blatt[1]);
    luMNBez->setEditable(true);
    ArtikelZeile(P, 1, QStringLiteral("Material-Info :"), luMNBez);
    // This editor, the composition and the memo below belong to S.dsMnPos, not to the article.
    // Their edits sit in a record of their own, which MaterialEntschieden has to cancel
    // separately.
    edHersteller = ArtikelEdit(Blatt[1], S.dsMnPos, QStringLiteral("Hersteller"));
    ArtikelZeile(P, 2, QStringLiteral("Hersteller :"), edHersteller);
    edZusammensetzung = ArtikelEdit(Blatt[1], S.dsMnPos, QStringLiteral("Text"));
    ArtikelZeile(P, 3, QStringLiteral("Zusammensetzung"), edZusammensetzung);
    memZusatz = new T_DBMemo(Blatt[1]);
    memZusatz->SetDataSource(&S.dsMnPos);
    memZusatz->SetDataField(QStringLiteral("Zusatz"));
    P->addWidget(memZusatz, 4, 0, 1, 4);
    edZeitwert = ArtikelEdit(Blatt[1], A, QStringLiteral("Zeitwert"));
    ArtikelZeile(P, 5, QStringLiteral("Zeitwert :"), edZeitwert);
    edMaxMenge = ArtikelEdit(Blatt[1], A, QStringLiteral("MaxMenge"));
    ArtikelZeile(P, 5, QStringLiteral("Max. Menge :"), edMaxMenge, 2);
    edMengenVorgabe = ArtikelEdit(Blatt[1], A, QStringLiteral("MengenVorgabe"));
    ArtikelZeile(P, 6, QStringLiteral("Mengenvorgabe :"), edMengenVorgabe);
    cbEinprobe = new T_DBComboBox(Blatt[1]);
    cbEinprobe->addItems(EinprobeStufen());
    cbEinprobe->SetDataSource(&A);
    cbEinprobe->SetDataField(QStringLiteral("Einprobe"));
    ArtikelZeile(P, 6, QStringLiteral("Einprobe :"), cbEinprobe, 2);
    edSplitAnteil = ArtikelEdit(Blatt[1], A, QStringLiteral("SplitAnteil"));
    ArtikelZeile(P, 7, QStringLiteral("Anteil in % :"), edSplitAnteil);

    // "Umsatz"
    UmsatzSeite = std::make_unique<TUmsatzSeite>(Blatt[2], S.dsARTUMS, S.Umsatz);
    QGridLayout* U = UmsatzSeite->Raster;
    int Reihe = TUmsatzSeite::ErsteFreieReihe;
    // Each tuple carries the address of a member pointer, so assigning through *E stores the new
    // editor in the form's own member. The rows continue from the first one TUmsatzSeite leaves
    // free.
    for (auto [E, Feld, Text] : {std::tuple{&edAnfangsBestand, "AnfangsBestand", "Anfangsbestand"},
                                 std::tuple{&edLagerBestand, "LagerBestand", "Lagerbestand"},
                                 std::tuple{&edEinkaufStk, "EinkaufStk", "Einkauf Menge"},
                                 std::tuple{&edEinkaufDM, "EinkaufDM", "Einkauf Wert"}}) {
        *E = ArtikelEdit(Blatt[2], S.dsARTUMS, QLatin1String(Feld));
        ArtikelZeile(U, Reihe++, QString::fromUtf8(Text), *E);
    }

    // "Arbeitsschritte": the customer's steps stay in edit state.
    SchrittSeite = new TSchritteSeite(Blatt[3], A, S.Schritte, [this](const QString& Kunde) { S.Schritte.KundeGewaehlt(Kunde); });

    btnImport = new QPushButton(QStringLiteral("Import/Export..."), this);
    // Stays hidden until the opener asks for it, as MaterialDateiOeffnen does.
    btnImport->hide();
    btnEigenlabor = new QPushButton(QStringLiteral("Eigenlabor->"), this);
    btnFremdlabor = new QPushButton(QStringLiteral("Fremdlabor->"), this);
    btnDsWinExport = new QPushButton(QStringLiteral("DS-WIN->Export..."), this);
    btnDsWinExport->hide();
    lblNavi = new QLabel(this);
    auto* Kopf = new QHBoxLayout;
    Kopf->addWidget(new QLabel(QStringLiteral("Liste :"), this));
    Kopf->addWidget(cbListe);
    Kopf->addStretch(1);
    auto* Knoepfe = new QHBoxLayout;
    for (QWidget* K : std::initializer_list<QWidget*>{btnImport, btnEigenlabor, btnFremdlabor, btnDsWinExport})
        Knoepfe->addWidget(K);
    Knoepfe->addStretch(1);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Kopf);
    Layout->addWidget(Notebook, 1);
    Layout->addLayout(Knoepfe);
    Layout->addWidget(lblNavi);

    // activated reports a choice by the user, not setCurrentIndex. That lets Anzeigen set the
    // combo boxes without running these handlers and writing back to the table.
    connect(cbListe, &QComboBox::activated, this, [this] { cbListeChange(); });
    connect(cbAbteilung, &QComboBox::activated, this, [this] { cbAbteilungChange(); });
    connect(btnSuchen, &QPushButton::clicked, this, [this] { btnSuchenClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnEigenlabor, &QPushButton::clicked, this, [this] {
        // The Eigenlabor combo box is not data-aware, so it has to be redrawn after the bulk
        // change; the same holds for the button below.
        S.AlleSetzen(true);
        Anzeigen();
    });
    connect(btnFremdlabor, &QPushButton::clicked, this, [this] {
        S.AlleSetzen(false);
        Anzeigen();
    });
    connect(luMNBez, &QComboBox::activated, this, [this] { luMNBezCloseUp(); });
    // Unlike activated, this signal also fires when the program sets the text, which is why
    // Anzeigen has to block it.
    connect(luMNBez, &QComboBox::editTextChanged, this, [this] { S.MatInfoGetippt(); });
    // Fires for page changes made by the program as well, so the help context also follows when
    // MaterialEntschieden switches to the first page.
    connect(Notebook, &QTabWidget::currentChanged, this, [this] { NotebookChange(); });
    ArtikelSchalter(chbMatBuch, S.tblArtikel, "MatBuch", false);
    ArtikelSchalter(chbOhneMwSt, S.tblArtikel, "ohneMWST", true);
    ArtikelSchalter(chbPacking, S.tblArtikel, "Packing", false);
    connect(cbCE, &QComboBox::activated, this, [this](int i) {
        // A field can be assigned only while its record is in edit or insert state. Index 0 is
        // "Wahr", so it stores true and index 1 stores false.
        if (!S.Bearbeitet())
            S.tblArtikel.Edit();
        S.tblArtikel.FieldByName(QStringLiteral("CE_Kennz")).SetAsBoolean(i == 0);
    });
    connect(cbEigenlabor, &QComboBox::activated, this, [this](int i) {
        if (i < 0)
            return;
        if (!S.Bearbeitet())
            S.tblArtikel.Edit();
        // The codes are read by the index of the chosen text, so EigenlaborCodes and
        // EigenlaborTexte must keep the same order. The check above keeps -1 away from at().
        S.tblArtikel.FieldByName(QStringLiteral("Eigenlabor")).SetAsString(EigenlaborCodes().at(i));
    });
    edNummer->installEventFilter(this);
    luMNBez->installEventFilter(this);

    // The capture copies the session's own handler before the assignment replaces it, so both run,
    // the session's first. Because this is set before S.Oeffnen, a scroll during opening can
    // already reach Anzeigen, and every control used there must exist by now.
    S.tblArtikel.AfterScroll = [this, Vorher = S.tblArtikel.AfterScroll](TDataSet& D) {
        if (Vorher)
            Vorher(D);
        Anzeigen();
    };
    S.Oeffnen();
    // Each entry carries its Nummer as item data, by which luMNBezCloseUp finds the row again.
    // This and the look-ups below read S's tables, so they come after S.Oeffnen.
    for (S.tblMatInfo.First(); !S.tblMatInfo.Eof(); S.tblMatInfo.Next())
        luMNBez->addItem(S.tblMatInfo.FieldByName(QStringLiteral("Bezeichnung")).AsString(),
                         S.tblMatInfo.FieldByName(QStringLiteral("Nummer")).Value());
    SchrittSeite->Fuellen();
    cbErloeskonto->FillFrom(S.tblErlKonto, QStringLiteral("Nummer"), QStringLiteral("Bezeichnung"), true);
    lcbMNGruppe->FillFrom(S.tblMNGruppe, QStringLiteral("Gruppe"), QStringLiteral("Bezeichnung"), true);
    // Both conditions are needed: DsWinVorhanden must be set and a program must be found for the
    // configured path. Otherwise the own-lab and outside-lab controls are hidden.
    const bool DsWin =
        DsWinVorhanden && !TLaborImportStarter(S.AppExec, Settings.DsWinPfad, QString()).Programm().isEmpty();
    for (QWidget* K : std::initializer_list<QWidget*>{cbEigenlabor, lblEigenlabor, btnEigenlabor, btnFremdlabor})
        K->setVisible(DsWin);
    cbListe->setCurrentIndex(S.Liste);
    Anzeigen();
    Notebook->setCurrentIndex(0);
    // Set by hand because the first page is already current, so selecting it again emits no
    // currentChanged.
    HelpContext = TMaterialSitzung::HilfeKontext(0);
}

TfrmMaterial::~TfrmMaterial()
{
    // A scroll while the form is being torn down would otherwise call Anzeigen on controls that
    // are already deleted.
    S.tblArtikel.AfterScroll = nullptr;
    // Without this, a focus-out during the deletion below could still run edNummerExit and act on
    // the session.
    edNummer->removeEventFilter(this);
    luMNBez->removeEventFilter(this);
    SchrittSeite->Loesen();
    // The controls refer to data sources inside S. Left to the base class, they would be deleted
    // after S is gone, so they go here while it still exists. Direct children are enough, since
    // each deletes its own; a recursive list would delete some twice.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void TfrmMaterial::Anzeigen()
{
    // AfterScroll may call this before the table is open, when no field could be read.
    if (!S.tblArtikel.Active())
        return;
    // A new record in an otherwise empty table counts as a row. With no row at all, the texts are
    // emptied, the check boxes cleared and the combo boxes set to -1, so nothing of the previous
    // record stays visible.
    const bool Zeile = !S.tblArtikel.IsEmpty() || S.tblArtikel.State() == dsInsert;
    const auto Feld = [this](const char* Name) -> TField& { return S.tblArtikel.FieldByName(QLatin1String(Name)); };
    edNummer->setText(Zeile ? Feld("Nummer").AsString() : QString());
    cbAbteilung->setCurrentIndex(Zeile ? Feld("Abteilung").AsInteger() : -1);
    chbMatBuch->setChecked(Zeile && Feld("MatBuch").AsBoolean());
    cbCE->setCurrentIndex(Zeile ? (Feld("CE_Kennz").AsBoolean() ? 0 : 1) : -1);
    // A stored code that is not in the list gives -1 and shows as an empty selection.
    cbEigenlabor->setCurrentIndex(Zeile ? EigenlaborCodes().indexOf(Feld("Eigenlabor").AsString()) : -1);
    chbOhneMwSt->setChecked(Zeile && Feld("ohneMWST").AsInteger() == 1);
    chbPacking->setChecked(Zeile && Feld("Packing").AsBoolean());
    {
        // The look-up shows the material's name; that is no typing.
        const QSignalBlocker Still(luMNBez);
        luMNBez->setEditText(Zeile ? Feld("Bezeichnung").AsString() : QString());
    }
    lblNavi->setText(S.NaviText());
    UmsatzSeite->Anzeigen();
}

void TfrmMaterial::FokusNach(TArtikelFokus Fokus)
{
    switch (Fokus) {
    case TArtikelFokus::Nummer:
        edNummer->setFocus();
        break;
    case TArtikelFokus::Bezeichnung:
    case TArtikelFokus::Weiter:
        edBezeichnung->setFocus();
        break;
    case TArtikelFokus::Bleiben:
        break;
    }
}

void TfrmMaterial::edNummerExit()
{
    // The session's answer is kept until Anzeigen has refilled the controls, and the focus moves
    // last. Bleiben leaves it where the user put it.
    const TArtikelFokus Fokus = S.NummerVerlassen(edNummer->text());
    Anzeigen();
    FokusNach(Fokus);
}

void TfrmMaterial::cbListeChange()
{
    // When the session refuses the change, the combo box already shows the new choice and must be
    // put back. setCurrentIndex emits no activated, so this does not call the handler again.
    if (!S.ListeWechseln(cbListe->currentIndex()))
        cbListe->setCurrentIndex(S.Liste);
    Anzeigen();
}

void TfrmMaterial::cbAbteilungChange()
{
    S.GruppeWaehlen(cbAbteilung->currentIndex());
    Anzeigen();
}

void TfrmMaterial::btnSuchenClick()
{
    // A search set in the session takes the place of the dialog, with the same table and list
    // number as arguments.
    const auto Suche = S.ArtikelSuche ? S.ArtikelSuche : [](TTable& T, int Liste) {
        TdlgArtikelSuchen Dialog;
        // Entry 7 of the search's filter: "Material allgemein".
        return Dialog.ShowSearch(T, Liste, QString(), 7);
    };
    // The search moves the table: the material being typed is saved or
    // dropped first, with the close's question.
    if (!MaterialEntschieden())
        return;
    if (!S.Suchen(Suche))
        return;
    cbListe->setCurrentIndex(S.Liste);
    Anzeigen();
    edBezeichnung->setFocus();
}

void TfrmMaterial::btnImportClick()
{
    if (ImportDialog)
        ImportDialog(this);
    // The import may have changed rows behind the open table, so it is read again before it is
    // shown.
    ArtikelNeuLesen(S.tblArtikel);
    Anzeigen();
}

void TfrmMaterial::luMNBezCloseUp()
{
    const QVariant Nr = luMNBez->currentData();
    // Locate does two jobs: it checks that the entry still exists and places tblMatInfo on the row
    // whose name, maker and text are copied below.
    if (!Nr.isValid() || !S.tblMatInfo.Locate(QStringLiteral("Nummer"), Nr, 0))
        return;
    if (!S.Bearbeitet())
        S.tblArtikel.Edit();
    S.tblArtikel.FieldByName(QStringLiteral("Bezeichnung"))
        .SetAsString(S.tblMatInfo.FieldByName(QStringLiteral("Bezeichnung")).AsString());
    S.MatInfoGeschlossen(S.tblMatInfo.FieldByName(QStringLiteral("Hersteller")).AsString(),
                         S.tblMatInfo.FieldByName(QStringLiteral("Text")).AsString());
}

void TfrmMaterial::NotebookChange()
{
    HelpContext = TMaterialSitzung::HilfeKontext(Notebook->currentIndex());
    if (Notebook->currentIndex() == 3)
        SchrittSeite->SeiteBetreten();
}

void TfrmMaterial::FormShow()
{
    edNummer->setFocus();
}

void TfrmMaterial::FormCloseQuery(bool& CanClose)
{
    CanClose = MaterialEntschieden();
}

// Settles the current material before the form closes or a search moves the table. True means the
// caller may go on; false means the editor stays on the record.
bool TfrmMaterial::MaterialEntschieden()
{
    // Text still in an editor reaches its field only on UpdateRecord. Without this,
    // S.SchliessenAbfragen could judge the record without the last input.
    for (T_DBEdit* E : edPreis)
        E->UpdateRecord();
    edBezeichnung->UpdateRecord();
    const TMaterialSitzung::TSchliessen Antwort = S.SchliessenAbfragen();
    // The number field lies on the first page and cannot take the focus while another page is in
    // front. The function then returns false, as for every answer other than Schliessen.
    if (Antwort == TMaterialSitzung::TSchliessen::OhneNummer) {
        Notebook->setCurrentIndex(0);
        edNummer->setFocus();
    }
    if (Antwort != TMaterialSitzung::TSchliessen::Schliessen)
        return false;
    if (!S.tblArtikel.Active())
        return true;
    // Whatever was not saved with the material is dropped.
    Abbrechen(S.tblARTUMS);
    Abbrechen(S.tblMnPos);
    return true;
}

void TfrmMaterial::FormClose(TCloseAction& /*Action*/)
{
    S.Schliessen();
}

void TfrmMaterial::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // The keys shared by the editors come first; a true result means the key is used up and must
    // not also reach the record keys below.
    if (EditorTasteGemeinsam(
            Key, Shift, *Notebook, S.tblArtikel, [this](bool Vor) { focusNextPrevChild(Vor); },
            [this] { CloseForm(); }, [this] { return S.ZeileAbgeben(); })) {
        return;
    }
    EditorTasteDatensatz(
        *this, Key, Shift,
        [this] {
            // An exception from deleting is turned into a message here, so it does not leave the
            // key handler and the editor stays open.
            try {
                S.Loeschen();
            } catch (const Exception& E) {
                ShowMessage(E.Message());  // the navigator shows the abort
            }
        },
        [this] { return S.NeueZeile(); });
}

bool TfrmMaterial::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edNummer) {
        ArtikelNummerEreignis(Event, [this] { S.NummerBetreten(); }, [this] { edNummerExit(); });
    } else if (Watched == luMNBez && Event->type() == QEvent::FocusIn) {
        // Entering the look-up (also by its drop-down) remembers the name.
        S.MatInfoBetreten();
    }
    // The filter just observes: the event goes on to the base class, so the controls still handle
    // their focus and keys as usual.
    return TForm::eventFilter(Watched, Event);
}

void MaterialDateiOeffnen(QWidget* Owner)
{
    TfrmMaterial Editor(Owner);
    if (!ActiveLabSuffix.isEmpty())
        Editor.setWindowTitle(Editor.windowTitle() + ActiveLabSuffix);
    Editor.btnImport->setVisible(true);
    // Replaces the first page's help context set by the constructor and holds until the user
    // changes the page, when NotebookChange sets it anew.
    Editor.HelpContext = 9;
    Editor.ShowModal();
}
