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
#include "platform/os/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString Nummer = QStringLiteral("Nummer");

T_DBEdit* Edit(QWidget* Blatt, TDataSource& Quelle, const QString& Feld)
{
    auto* E = new T_DBEdit(Blatt);
    E->SetDataSource(&Quelle);
    E->SetDataField(Feld);
    return E;
}

void Zeile(QGridLayout* G, int Reihe, const QString& Text, QWidget* Control, int Spalte = 0)
{
    G->addWidget(new QLabel(Text, Control->parentWidget()), Reihe, Spalte);
    G->addWidget(Control, Reihe, Spalte + 1);
}

}  // namespace

TfrmMaterial::TfrmMaterial(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmMaterial"));
    setWindowTitle(QStringLiteral("Material-Datei bearbeiten"));
    SetKeyPreview(true);
    ImportDialog = [](QWidget* Eigner) {
        TdlgArtikelImport Dialog(Eigner);
        if (!ActiveLabSuffix.isEmpty())
            Dialog.setWindowTitle(Dialog.windowTitle() + ActiveLabSuffix);
        Dialog.cbArtikelTyp->setCurrentIndex(Dialog.cbArtikelTyp->findText(QStringLiteral("Material allgemein")));
        Dialog.HelpContext = 6;
        Dialog.ShowModal();
    };
    TDataSource& A = S.dsArtikel;

    cbListe = new QComboBox(this);
    for (int i = 0; i <= 10; ++i)
        cbListe->addItem(Settings.ListenNamen[static_cast<size_t>(i)]);
    Notebook = new QTabWidget(this);
    std::array<QWidget*, 4> Blatt{};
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
    Zeile(G, 0, QStringLiteral("Nummer :"), edNummer);
    G->addWidget(btnSuchen, 0, 2);
    edBezeichnung = Edit(B, A, QStringLiteral("Bezeichnung"));
    Zeile(G, 1, QStringLiteral("Bezeichnung :"), edBezeichnung);
    for (int k = 0; k < 10; ++k) {
        edPreis[static_cast<size_t>(k)] = Edit(B, A, QStringLiteral("Preis%1").arg(k));
        Zeile(G, 2 + k % 5, QStringLiteral("Preis %1").arg(k + 1), edPreis[static_cast<size_t>(k)], k < 5 ? 0 : 3);
        if (k < 4)
            connect(edPreis[static_cast<size_t>(k)], &QLineEdit::textEdited, this,
                    [this, k] { S.PreisGeaendert[static_cast<size_t>(k)] = true; });
    }
    cbAbteilung = new QComboBox(B);
    cbAbteilung->addItems(MaterialGruppen());
    Zeile(G, 7, QStringLiteral("Material-Gruppe :"), cbAbteilung);
    chbMatBuch = new QCheckBox(QStringLiteral("Material-Buch"), B);
    G->addWidget(chbMatBuch, 7, 3, 1, 2);
    edDichte = Edit(B, A, QStringLiteral("Dichte"));
    Zeile(G, 8, QStringLiteral("Dichte :"), edDichte);
    edMindestBestand = Edit(B, A, QStringLiteral("MindestBestand"));
    Zeile(G, 8, QStringLiteral("Mindestbestand :"), edMindestBestand, 3);
    edEffektivWert = Edit(B, A, QStringLiteral("Effektivwert"));
    Zeile(G, 9, QStringLiteral("Effektivwert :"), edEffektivWert);
    edChargenNr = Edit(B, A, QStringLiteral("ChargenNr"));
    Zeile(G, 9, QStringLiteral("Chargen-Nr"), edChargenNr, 3);
    cbCE = new QComboBox(B);
    cbCE->addItems({QStringLiteral("Wahr"), QStringLiteral("Falsch")});
    Zeile(G, 10, QStringLiteral("CE-Kennzeichen :"), cbCE);
    edLaborBestand = Edit(B, A, QStringLiteral("LaborBestand"));
    G->addWidget(edLaborBestand, 10, 4);
    edLaborBestand->hide();
    chbChargen = new QCheckBox(QStringLiteral("Chargen-Verwaltung"), B);
    chbChargen->hide();
    cbEigenlabor = new QComboBox(B);
    cbEigenlabor->addItems(EigenlaborTexte());
    lblEigenlabor = new QLabel(QStringLiteral("Eigenlabor :"), B);
    G->addWidget(lblEigenlabor, 11, 0);
    G->addWidget(cbEigenlabor, 11, 1);
    chbOhneMwSt = new QCheckBox(QStringLiteral("ohne MwSt. drucken"), B);
    chbPacking = new QCheckBox(QStringLiteral("in packing list"), B);
    G->addWidget(chbOhneMwSt, 12, 0, 1, 2);
    G->addWidget(chbPacking, 12, 3, 1, 2);

    // "Parameter"
    auto* P = new QGridLayout(Blatt[1]);
    luMNBez = new QComboBox(Blatt[1]);
    luMNBez->setEditable(true);
    Zeile(P, 0, QStringLiteral("Material-Info :"), luMNBez);
    edHersteller = Edit(Blatt[1], S.dsMnPos, QStringLiteral("Hersteller"));
    Zeile(P, 1, QStringLiteral("Hersteller :"), edHersteller);
    edZusammensetzung = Edit(Blatt[1], S.dsMnPos, QStringLiteral("Text"));
    Zeile(P, 2, QStringLiteral("Zusammensetzung"), edZusammensetzung);
    memZusatz = new T_DBMemo(Blatt[1]);
    memZusatz->SetDataSource(&S.dsMnPos);
    memZusatz->SetDataField(QStringLiteral("Zusatz"));
    P->addWidget(memZusatz, 3, 0, 1, 2);

    // "Umsatz"
    auto* U = new QGridLayout(Blatt[2]);
    edAnfangsBestand = Edit(Blatt[2], S.dsARTUMS, QStringLiteral("AnfangsBestand"));
    edLagerBestand = Edit(Blatt[2], S.dsARTUMS, QStringLiteral("LagerBestand"));
    edEinkaufStk = Edit(Blatt[2], S.dsARTUMS, QStringLiteral("EinkaufStk"));
    edEinkaufDM = Edit(Blatt[2], S.dsARTUMS, QStringLiteral("EinkaufDM"));
    Zeile(U, 0, QStringLiteral("Anfangsbestand"), edAnfangsBestand);
    Zeile(U, 1, QStringLiteral("Lagerbestand"), edLagerBestand);
    Zeile(U, 2, QStringLiteral("Einkauf Menge"), edEinkaufStk);
    Zeile(U, 3, QStringLiteral("Einkauf Wert"), edEinkaufDM);

    // "Arbeitsschritte"
    auto* W = new QGridLayout(Blatt[3]);
    lcbKundenNummer = new TKundenCombo(Blatt[3]);
    lcbKundenNummer->setEditable(true);
    memKundenSchritte = new T_DBMemo(Blatt[3]);
    memKundenSchritte->SetDataSource(&S.Schritte.dsArtZus);
    memKundenSchritte->SetDataField(QStringLiteral("Arbeitsschritte"));
    btnSpeichern = new QPushButton(QStringLiteral("Speichern"), Blatt[3]);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), Blatt[3]);
    Zeile(W, 0, QStringLiteral("Kunde :"), lcbKundenNummer);
    W->addWidget(memKundenSchritte, 1, 0, 1, 3);
    W->addWidget(btnSpeichern, 2, 0);
    W->addWidget(btnAbbrechen, 2, 1);
    S.Schritte.KnoepfeSetzen = [this](bool Aktiv) {
        btnSpeichern->setEnabled(Aktiv);
        btnAbbrechen->setEnabled(Aktiv);
    };
    memKundenSchritte->OnChange = [this](QObject*) { S.Schritte.TextGeaendert(); };
    lcbKundenNummer->OnDropDown = [this] { S.Schritte.KundeAufklappen(); };
    connect(lcbKundenNummer, &QComboBox::activated, this, [this] {
        S.Schritte.KundeGewaehlt(lcbKundenNummer->Nummer());
        memKundenSchritte->setFocus();
    });
    connect(btnSpeichern, &QPushButton::clicked, this, [this] {
        memKundenSchritte->UpdateRecord();
        S.Schritte.Speichern();
    });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { S.Schritte.Abbrechen(); });

    btnImport = new QPushButton(QStringLiteral("Import/Export..."), this);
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

    connect(cbListe, &QComboBox::activated, this, [this] { cbListeChange(); });
    connect(cbAbteilung, &QComboBox::activated, this, [this] { cbAbteilungChange(); });
    connect(btnSuchen, &QPushButton::clicked, this, [this] { btnSuchenClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnEigenlabor, &QPushButton::clicked, this, [this] {
        S.AlleSetzen(true);
        Anzeigen();
    });
    connect(btnFremdlabor, &QPushButton::clicked, this, [this] {
        S.AlleSetzen(false);
        Anzeigen();
    });
    connect(luMNBez, &QComboBox::activated, this, [this] { luMNBezCloseUp(); });
    connect(luMNBez, &QComboBox::editTextChanged, this, [this] { S.MatInfoGetippt(); });
    connect(Notebook, &QTabWidget::currentChanged, this, [this] { NotebookChange(); });
    const auto Schalter = [this](QCheckBox* C, const char* Feld, bool Zahl) {
        connect(C, &QCheckBox::clicked, this, [this, Feld, Zahl](bool An) {
            if (!S.Bearbeitet())
                S.tblArtikel.Edit();
            if (Zahl)
                S.tblArtikel.FieldByName(QLatin1String(Feld)).SetAsInteger(An ? 1 : 0);
            else
                S.tblArtikel.FieldByName(QLatin1String(Feld)).SetAsBoolean(An);
        });
    };
    Schalter(chbMatBuch, "MatBuch", false);
    Schalter(chbOhneMwSt, "ohneMWST", true);
    Schalter(chbPacking, "Packing", false);
    connect(cbCE, &QComboBox::activated, this, [this](int i) {
        if (!S.Bearbeitet())
            S.tblArtikel.Edit();
        S.tblArtikel.FieldByName(QStringLiteral("CE_Kennz")).SetAsBoolean(i == 0);
    });
    connect(cbEigenlabor, &QComboBox::activated, this, [this](int i) {
        if (i < 0)
            return;
        if (!S.Bearbeitet())
            S.tblArtikel.Edit();
        S.tblArtikel.FieldByName(QStringLiteral("Eigenlabor")).SetAsString(EigenlaborCodes().at(i));
    });
    edNummer->installEventFilter(this);
    lcbKundenNummer->installEventFilter(this);

    S.tblArtikel.AfterScroll = [this, Vorher = S.tblArtikel.AfterScroll](TDataSet& D) {
        if (Vorher)
            Vorher(D);
        Anzeigen();
    };
    S.Oeffnen();
    for (S.tblMatInfo.First(); !S.tblMatInfo.Eof(); S.tblMatInfo.Next())
        luMNBez->addItem(S.tblMatInfo.FieldByName(QStringLiteral("Bezeichnung")).AsString(),
                         S.tblMatInfo.FieldByName(QStringLiteral("Nummer")).Value());
    lcbKundenNummer->Fuellen(S.Schritte);
    const bool DsWin =
        DsWinVorhanden && !TLaborImportStarter(S.AppExec, Settings.DsWinPfad, QString()).Programm().isEmpty();
    for (QWidget* K : std::initializer_list<QWidget*>{cbEigenlabor, lblEigenlabor, btnEigenlabor, btnFremdlabor})
        K->setVisible(DsWin);
    cbListe->setCurrentIndex(S.Liste);
    Anzeigen();
    Notebook->setCurrentIndex(0);
    HelpContext = TMaterialSitzung::HilfeKontext(0);
}

TfrmMaterial::~TfrmMaterial()
{
    S.tblArtikel.AfterScroll = nullptr;
    S.Schritte.KnoepfeSetzen = nullptr;
    edNummer->removeEventFilter(this);
    lcbKundenNummer->removeEventFilter(this);
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void TfrmMaterial::Anzeigen()
{
    if (!S.tblArtikel.Active())
        return;
    const bool Zeile = !S.tblArtikel.IsEmpty() || S.tblArtikel.State() == dsInsert;
    const auto Feld = [this](const char* Name) -> TField& { return S.tblArtikel.FieldByName(QLatin1String(Name)); };
    edNummer->setText(Zeile ? Feld("Nummer").AsString() : QString());
    cbAbteilung->setCurrentIndex(Zeile ? Feld("Abteilung").AsInteger() : -1);
    chbMatBuch->setChecked(Zeile && Feld("MatBuch").AsBoolean());
    cbCE->setCurrentIndex(Zeile ? (Feld("CE_Kennz").AsBoolean() ? 0 : 1) : -1);
    cbEigenlabor->setCurrentIndex(Zeile ? EigenlaborCodes().indexOf(Feld("Eigenlabor").AsString()) : -1);
    chbOhneMwSt->setChecked(Zeile && Feld("ohneMWST").AsInteger() == 1);
    chbPacking->setChecked(Zeile && Feld("Packing").AsBoolean());
    lblNavi->setText(S.NaviText());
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
    const TArtikelFokus Fokus = S.NummerVerlassen(edNummer->text());
    Anzeigen();
    FokusNach(Fokus);
}

void TfrmMaterial::cbListeChange()
{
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
    TdlgArtikelSuchen Dialog;
    // The search's filter entry "Material allgemein".
    if (Dialog.ShowSearch(S.tblArtikel, S.Liste, QString(), 7) != 1)
        return;
    const int Liste = S.tblArtikel.FieldByName(QStringLiteral("Liste")).AsInteger();
    const QString Nr = S.tblArtikel.FieldByName(Nummer).AsString();
    if (Liste != S.Liste) {
        S.Liste = Liste;
        S.tblArtikel.SetRange({Liste}, {Liste});
        S.tblArtikel.FindKey({Liste, Nr});
        cbListe->setCurrentIndex(Liste);
    }
    Anzeigen();
    edBezeichnung->setFocus();
}

void TfrmMaterial::btnImportClick()
{
    if (ImportDialog)
        ImportDialog(this);
    if (S.tblArtikel.Active() && S.tblArtikel.State() == dsBrowse && !S.tblArtikel.IsEmpty())
        S.tblArtikel.Refresh();
    Anzeigen();
}

void TfrmMaterial::luMNBezCloseUp()
{
    const QVariant Nr = luMNBez->currentData();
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
        S.Schritte.SeiteBetreten();
}

void TfrmMaterial::FormShow()
{
    edNummer->setFocus();
}

void TfrmMaterial::FormCloseQuery(bool& CanClose)
{
    for (T_DBEdit* E : edPreis)
        E->UpdateRecord();
    edBezeichnung->UpdateRecord();
    CanClose = S.SchliessenAbfragen();
    if (!CanClose || !S.tblArtikel.Active())
        return;
    // Whatever was not saved with the material is dropped.
    Abbrechen(S.tblARTUMS);
    Abbrechen(S.tblMnPos);
}

void TfrmMaterial::FormClose(TCloseAction& /*Action*/)
{
    S.Schliessen();
}

void TfrmMaterial::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    const bool Strg = Shift & Qt::ControlModifier;
    const auto Fertig = [&Key] { Key = 0; };
    if (EditorTasteGemeinsam(
            Key, Shift, *Notebook, S.tblArtikel, [this](bool Vor) { focusNextPrevChild(Vor); },
            [this] { CloseForm(); })) {
        return;
    }
    if (Key == Qt::Key_F3 && !Strg) {
        Fertig();
        btnSuchenClick();
    } else if (Key == Qt::Key_F4 && Strg) {
        Fertig();
        if (MessageDlg(QStringLiteral("Datensatz löschen?"), mtConfirmation, mbOK | mbCancel) == mrOk) {
            try {
                S.Loeschen();
            } catch (const Exception& E) {
                ShowMessage(E.Message());  // the navigator shows the abort
            }
        }
        Anzeigen();
    } else if (Key == Qt::Key_F4) {
        Fertig();
        if (S.tblArtikel.State() == dsEdit)
            S.Speichern();
        else
            Abbrechen(S.tblArtikel);
        S.tblArtikel.Insert();
        Anzeigen();
        Notebook->setCurrentIndex(0);
        edNummer->setFocus();
    }
}

bool TfrmMaterial::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edNummer) {
        if (Event->type() == QEvent::FocusIn)
            S.NummerBetreten();
        else if (Event->type() == QEvent::FocusOut) {
            const auto Grund = static_cast<QFocusEvent*>(Event)->reason();
            if (Grund != Qt::ActiveWindowFocusReason && Grund != Qt::PopupFocusReason)
                edNummerExit();
        }
    } else if (Watched == lcbKundenNummer && Event->type() == QEvent::FocusOut) {
        if (static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason &&
            !S.Schritte.KundeVerlassen(lcbKundenNummer->Nummer()))
            lcbKundenNummer->setFocus();
    }
    return TForm::eventFilter(Watched, Event);
}

void MaterialDateiOeffnen(QWidget* Owner)
{
    TfrmMaterial Editor(Owner);
    if (!ActiveLabSuffix.isEmpty())
        Editor.setWindowTitle(Editor.windowTitle() + ActiveLabSuffix);
    Editor.btnImport->setVisible(true);
    Editor.HelpContext = 9;
    Editor.ShowModal();
}
