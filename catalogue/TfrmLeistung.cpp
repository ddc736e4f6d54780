#include "catalogue/TfrmLeistung.h"

#include "catalogue/EditorTasten.h"
#include "catalogue/TdlgArtikelImport.h"
#include "catalogue/TdlgArtikelPreise.h"
#include "catalogue/TdlgDsExport.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "platform/os/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString Nummer = QStringLiteral("Nummer");

T_DBEdit* Edit(QWidget* Blatt, TDataSource& Quelle, const QString& Feld)
{
    auto* E = new T_DBEdit(Blatt);
    E->SetDataSource(&Quelle);
    E->SetDataField(Feld);
    return E;
}

T_DBComboBox* Auswahl(QWidget* Blatt, TDataSource& Quelle, const QString& Feld, const QStringList& Eintraege)
{
    auto* C = new T_DBComboBox(Blatt);
    C->addItems(Eintraege);
    C->SetDataSource(&Quelle);
    C->SetDataField(Feld);
    return C;
}

void Zeile(QGridLayout* G, int Reihe, const QString& Text, QWidget* Control, int Spalte = 0)
{
    G->addWidget(new QLabel(Text, Control->parentWidget()), Reihe, Spalte);
    G->addWidget(Control, Reihe, Spalte + 1);
}

// Editing a service shows prices with thousands grouping and edits them plain.
void PreisFormat(TTable& Tabelle)
{
    for (int k = 0; k < 10; ++k) {
        TField& F = Tabelle.FieldByName(QStringLiteral("Preis%1").arg(k));
        F.DisplayFormat = QStringLiteral("0,.00");
        F.EditFormat = QStringLiteral("0.00");
    }
}

}  // namespace

TfrmLeistung::TfrmLeistung(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmLeistung"));
    setWindowTitle(QStringLiteral("Leistungs-Datei bearbeiten"));
    SetKeyPreview(true);
    PreiseDialog = ArtikelPreiseZeigen;
    dsTSplit.SetDataSet(&S.tblTSplit);

    cbListe = new QComboBox(this);
    for (int i = 0; i < 10; ++i)
        cbListe->addItem(Settings.ListenNamen[static_cast<size_t>(i)]);
    Notebook = new QTabWidget(this);
    const QStringList Seiten{QStringLiteral("Leistung"), QStringLiteral("Parameter"), QStringLiteral("Splitting"),
                             QStringLiteral("Umsatz"), QStringLiteral("Arbeitsschritte"), QStringLiteral("Bonussystem")};
    std::array<QWidget*, 6> Blatt{};
    for (int i = 0; i < 6; ++i) {
        Blatt[static_cast<size_t>(i)] = new QWidget(Notebook);
        Notebook->addTab(Blatt[static_cast<size_t>(i)], Seiten.at(i));
    }
    SeiteLeistung(Blatt[0]);
    SeiteParameter(Blatt[1]);
    SeiteUmsatz(Blatt[3]);
    SeiteArbeitsschritte(Blatt[4]);
    // "Splitting" and "Bonussystem" keep their content hidden: empty pages.

    btnImport = new QPushButton(QStringLiteral("Import/Export..."), this);
    btnPreiseAendern = new QPushButton(QStringLiteral("Preise ändern"), this);
    btnDsWinExport = new QPushButton(QStringLiteral("DS-WIN->Export..."), this);
    btnDsWinImport = new QPushButton(QStringLiteral("DS-WIN<-Import..."), this);
    btnEigenlabor = new QPushButton(QStringLiteral("Eigenlabor->"), this);
    btnFremdlabor = new QPushButton(QStringLiteral("Fremdlabor->"), this);
    pb1 = new QProgressBar(this);
    pb1->hide();
    lblNavi = new QLabel(this);
    for (QPushButton* B : {btnImport, btnPreiseAendern, btnDsWinExport, btnDsWinImport, btnEigenlabor, btnFremdlabor})
        B->hide();

    auto* Kopf = new QHBoxLayout;
    Kopf->addWidget(new QLabel(QStringLiteral("Liste :"), this));
    Kopf->addWidget(cbListe);
    Kopf->addStretch(1);
    auto* Knoepfe = new QHBoxLayout;
    for (QWidget* W : std::initializer_list<QWidget*>{btnImport, btnPreiseAendern, btnDsWinExport, btnDsWinImport,
                                                      btnEigenlabor, btnFremdlabor})
        Knoepfe->addWidget(W);
    Knoepfe->addStretch(1);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Kopf);
    Layout->addWidget(Notebook, 1);
    Layout->addLayout(Knoepfe);
    Layout->addWidget(pb1);
    Layout->addWidget(lblNavi);

    connect(cbListe, &QComboBox::activated, this, [this] { cbListeChange(); });
    connect(btnSuchen, &QPushButton::clicked, this, [this] { btnSuchenClick(); });
    connect(btnPreiseAendern, &QPushButton::clicked, this, [this] { btnPreiseAendernClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnDsWinExport, &QPushButton::clicked, this, [this] { btnDsWinExportClick(); });
    connect(btnDsWinImport, &QPushButton::clicked, this, [this] { btnDsWinImportClick(); });
    connect(btnEigenlabor, &QPushButton::clicked, this, [this] { btnEigenlaborClick(); });
    connect(btnFremdlabor, &QPushButton::clicked, this, [this] { btnFremdlaborClick(); });
    connect(Notebook, &QTabWidget::currentChanged, this, [this] { NotebookChange(); });
    edNummer->installEventFilter(this);

    S.Fortschritt = [this](int Fertig, int Gesamt) {
        if (Fertig < 0) {
            pb1->hide();
            return;
        }
        pb1->setMaximum(std::max(1, Gesamt));
        pb1->setValue(Fertig);
        pb1->show();
    };
    S.tblArtikel.AfterScroll = [this, Vorher = S.tblArtikel.AfterScroll](TDataSet& D) {
        if (Vorher)
            Vorher(D);
        Anzeigen();
    };
    S.Oeffnen();
    PreisFormat(S.tblArtikel);
    cbAbteilung->FillFrom(S.tblAbt, QStringLiteral("Nummer"), QStringLiteral("Bezeichnung"), false);
    cbErloeskonto->FillFrom(S.tblErlKonto, QStringLiteral("Nummer"), QStringLiteral("Bezeichnung"), true);
    cbFestkosten->FillFrom(S.tblFestKosten, QStringLiteral("Nummer"), QStringLiteral("Versorgung"), true);
    for (auto [C, Anfang] : {std::pair{lcbArbeitsfolgen, "AF"}, std::pair{lcbPruefanweisungen, "PA"}}) {
        TWertListe Werte;
        for (const QString& N : S.Schritte.Dokumente(QLatin1String(Anfang)))
            Werte.emplace_back(N, N);
        C->SetWerte(Werte);
    }
    lcbKundenNummer->Fuellen(S.Schritte);
    cbListe->setCurrentIndex(LeistungZustand.Liste);
    cbMonat->setCurrentIndex(LeistungZustand.Monat - 1);
    seJahr->setValue(LeistungZustand.Jahr);
    lblWaehrung->setText(QLocale().currencySymbol());
    const bool DsWin = S.DsWinSichtbar();
    for (QWidget* W : std::initializer_list<QWidget*>{cbEigenlabor, lblEigenlabor, btnEigenlabor, btnFremdlabor,
                                                      btnDsWinExport, btnDsWinImport})
        W->setVisible(DsWin);
    Anzeigen();
    Notebook->setCurrentIndex(0);
    HelpContext = TLeistungSitzung::HilfeKontext(0);
}

TfrmLeistung::~TfrmLeistung()
{
    S.tblArtikel.AfterScroll = nullptr;
    S.Fortschritt = nullptr;
    S.LinkSpalteWaehlen = nullptr;
    // Losing the focus while the form goes runs no number or reference check.
    edNummer->removeEventFilter(this);
    _DBEditButton1->removeEventFilter(this);
    for (QWidget* W : std::initializer_list<QWidget*>{lcbKundenNummer, lcbArbeitsfolgen, lcbPruefanweisungen})
        W->removeEventFilter(this);
    S.Schritte.KnoepfeSetzen = nullptr;
    // The data-aware controls leave their sources before the session goes.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void TfrmLeistung::SeiteLeistung(QWidget* Blatt)
{
    auto* G = new QGridLayout(Blatt);
    TDataSource& A = S.dsArtikel;
    edNummer = new QLineEdit(Blatt);
    edNummer->setMaxLength(5);
    edNummer->setToolTip(QStringLiteral("Leistungsnummer, bitte immer mit vorangestellten Zeichen auf gleiche Länge setzen"));
    btnSuchen = new QPushButton(QStringLiteral("..."), Blatt);
    edBezeichnung = Edit(Blatt, A, QStringLiteral("Bezeichnung"));
    edBezeichnung->setToolTip(QStringLiteral("Bezeichnung, max. 30 Zeichen"));
    Zeile(G, 0, QStringLiteral("Nummer :"), edNummer);
    G->addWidget(btnSuchen, 0, 2);
    Zeile(G, 1, QStringLiteral("Bezeichnung :"), edBezeichnung);
    for (int k = 0; k < 10; ++k) {
        T_DBEdit* E = Edit(Blatt, A, QStringLiteral("Preis%1").arg(k));
        E->setAlignment(Qt::AlignRight);
        edPreis[static_cast<size_t>(k)] = E;
        Zeile(G, 2 + k % 5, QStringLiteral("Preis %1").arg(k + 1), E, k < 5 ? 0 : 3);
        connect(E, &QLineEdit::textEdited, this, [this, k] { PreisChange(k); });
    }
    lblWaehrung = new QLabel(Blatt);
    G->addWidget(lblWaehrung, 7, 1);
    cbSonder = Auswahl(Blatt, A, QStringLiteral("Privat"), SonderGruppen());
    Zeile(G, 8, QStringLiteral("Sonder :"), cbSonder);
    lblEigenlabor = new QLabel(QStringLiteral("Eigenlabor :"), Blatt);
    cbEigenlabor = new QComboBox(Blatt);
    cbEigenlabor->addItems(EigenlaborTexte());
    G->addWidget(lblEigenlabor, 8, 3);
    G->addWidget(cbEigenlabor, 8, 4);
    connect(cbEigenlabor, &QComboBox::activated, this, [this] { cbEigenlaborChange(); });
    Label41 = new QLabel(QStringLiteral("Referenzleistung :"), Blatt);
    _DBEditButton1 = new T_DBEditButton(Blatt);
    _DBEditButton1->SetDataSource(&S.dsArtRef);
    _DBEditButton1->SetDataField(Nummer);
    _DBEdit2 = Edit(Blatt, S.dsArtRef, QStringLiteral("Bezeichnung"));
    _DBEdit2->SetReadOnly(true);
    G->addWidget(Label41, 9, 0);
    G->addWidget(_DBEditButton1, 9, 1);
    G->addWidget(_DBEdit2, 9, 2, 1, 3);
    lblKronen = new QLabel(QStringLiteral("Kronenzuschuss :"), Blatt);
    edKronenzu = Edit(Blatt, A, QStringLiteral("Kronen"));
    G->addWidget(lblKronen, 10, 0);
    G->addWidget(edKronenzu, 10, 1);
    chbOhneMwSt = new QCheckBox(QStringLiteral("ohne MwSt. drucken"), Blatt);
    chbPacking = new QCheckBox(QStringLiteral("in packing list"), Blatt);
    G->addWidget(chbOhneMwSt, 11, 0, 1, 2);
    G->addWidget(chbPacking, 11, 3, 1, 2);
    memInfoText = new T_DBMemo(Blatt);
    memInfoText->SetDataSource(&A);
    memInfoText->SetDataField(QStringLiteral("Zusatz"));
    G->addWidget(memInfoText, 12, 0, 1, 5);
    const auto Nachschlag = [&](TDBWertCombo*& C, const char* Feld) {
        C = new TDBWertCombo(Blatt);
        C->SetDataSource(&A);
        C->SetDataField(QLatin1String(Feld));
    };
    Nachschlag(cbAbteilung, "Abteilung");
    Nachschlag(cbErloeskonto, "Erloeskonto");
    Nachschlag(cbFestkosten, "FestkostenNummer");
    Zeile(G, 13, QStringLiteral("Abteilung :"), cbAbteilung);
    Zeile(G, 13, QStringLiteral("Erlöskonto :"), cbErloeskonto, 3);
    G->addWidget(cbFestkosten, 14, 1);
    cbFestkosten->hide();
    memAbrInfo = new T_DBMemo(Blatt);
    memAbrInfo->SetDataSource(&S.dsAbrInfo);
    memAbrInfo->SetDataField(QStringLiteral("Info"));
    G->addWidget(new QLabel(QStringLiteral("Abrech-Info :"), Blatt), 15, 0);
    G->addWidget(memAbrInfo, 15, 1, 1, 4);
    grdMNLink = new TDBGrid(Blatt);
    grdMNLink->SetDataSource(&S.dsMNLink);
    grdMNLink->SetSelected({QStringLiteral("Gruppe\t6\tGruppe"), QStringLiteral("MNNummer\t5\tNummer"),
                            QStringLiteral("Bezeichnung\t30\tBezeichnung")});
    G->addWidget(grdMNLink, 16, 0, 1, 5);
    // A group or a number typed into the grid fills the link as a choice does.
    grdMNLink->AfterUpdateField = [this](QObject*, TField* F) {
        if (F->FieldName() == QStringLiteral("Gruppe"))
            S.LinkGruppeWaehlen(F->AsInteger());
        else if (F->FieldName() == QStringLiteral("MNNummer"))
            S.LinkPositionWaehlen(F->AsString());
    };
    S.LinkSpalteWaehlen = [this](const QString& Feld) {
        const QStringList& Spalten = grdMNLink->Selected();
        for (int i = 0; i < Spalten.size(); ++i)
            if (Spalten.at(i).section(QLatin1Char('\t'), 0, 0) == Feld)
                grdMNLink->setCurrentIndex(grdMNLink->Model().index(std::max(0, grdMNLink->currentIndex().row()), i));
    };
    for (QWidget* W : std::initializer_list<QWidget*>{Label41, _DBEditButton1, _DBEdit2, lblKronen, edKronenzu})
        W->hide();
    connect(chbOhneMwSt, &QCheckBox::clicked, this, [this](bool An) {
        if (!S.Bearbeitet())
            S.tblArtikel.Edit();
        S.tblArtikel.FieldByName(QStringLiteral("ohneMWST")).SetAsInteger(An ? 1 : 0);
    });
    connect(chbPacking, &QCheckBox::clicked, this, [this](bool An) {
        if (!S.Bearbeitet())
            S.tblArtikel.Edit();
        S.tblArtikel.FieldByName(QStringLiteral("Packing")).SetAsBoolean(An);
    });
    _DBEditButton1->installEventFilter(this);
}

void TfrmLeistung::SeiteParameter(QWidget* Blatt)
{
    auto* G = new QGridLayout(Blatt);
    TDataSource& A = S.dsArtikel;
    int Reihe = 0;
    const auto Feld = [&](T_DBEdit*& E, const char* Name, const QString& Text) {
        E = Edit(Blatt, A, QLatin1String(Name));
        Zeile(G, Reihe++, Text, E);
    };
    Feld(edZeitwert, "Zeitwert", QStringLiteral("Zeitwert :"));
    Feld(edEffektivWert, "Effektivwert", QStringLiteral("Effektivwert :"));
    Feld(edMaxMenge, "MaxMenge", QStringLiteral("Max. Menge :"));
    Feld(edMengenVorgabe, "MengenVorgabe", QStringLiteral("Mengenvorgabe :"));
    Feld(edPLZQualitaet, "PLZQualitaet", QStringLiteral("erhöhte Qualifikation"));
    Feld(edPLZGeraete, "PLZGeraete", QStringLiteral("erhöhter Geräteeinsatz"));
    Feld(edPLZMaterial, "PLZMaterial", QStringLiteral("erhöhter Materialeinsatz"));
    Feld(edPlzBp, "PlzBp", QStringLiteral("Bewertungspunkte :"));
    edPlzBp->SetReadOnly(true);
    cbEinprobe = Auswahl(Blatt, A, QStringLiteral("Einprobe"), EinprobeStufen());
    Zeile(G, Reihe++, QStringLiteral("Einprobe :"), cbEinprobe);
    Feld(edSplitAnteil, "SplitAnteil", QStringLiteral("Anteil in % :"));
}

void TfrmLeistung::SeiteUmsatz(QWidget* Blatt)
{
    auto* G = new QGridLayout(Blatt);
    cbMonat = new QComboBox(Blatt);
    cbMonat->addItems(FormatSettings().LongMonthNames);
    seJahr = new QSpinBox(Blatt);
    seJahr->setRange(1990, 2050);
    G->addWidget(cbMonat, 0, 0);
    G->addWidget(seJahr, 0, 1);
    tsUmsatz = new QTabWidget(Blatt);
    tsUmsatz->setObjectName(QStringLiteral("tsUmsatz"));
    for (const QString& T : {QStringLiteral("Umsatz"), QStringLiteral("Kulanz"), QStringLiteral("Reklamation")})
        tsUmsatz->addTab(new QWidget(tsUmsatz), T);
    G->addWidget(tsUmsatz, 1, 0, 1, 4);
    for (int i = 0; i < 10; ++i) {
        edST[static_cast<size_t>(i)] = Edit(Blatt, S.dsARTUMS, QString());
        edDM[static_cast<size_t>(i)] = Edit(Blatt, S.dsARTUMS, QString());
        Zeile(G, 2 + i, QStringLiteral("Preis %1").arg(i + 1), edST[static_cast<size_t>(i)]);
        G->addWidget(edDM[static_cast<size_t>(i)], 2 + i, 2);
    }
    lblSumMenge = new QLabel(Blatt);
    lblSumPreis = new QLabel(Blatt);
    G->addWidget(lblSumMenge, 12, 1);
    G->addWidget(lblSumPreis, 12, 2);
    UmsatzBinden();
    connect(cbMonat, &QComboBox::activated, this, [this] { cbMonatChange(); });
    connect(seJahr, &QSpinBox::editingFinished, this, [this] { seJahrChange(); });
    connect(tsUmsatz, &QTabWidget::currentChanged, this, [this] { tsUmsatzChange(); });
}

void TfrmLeistung::SeiteArbeitsschritte(QWidget* Blatt)
{
    auto* G = new QGridLayout(Blatt);
    memArbeitsschritte = new T_DBMemo(Blatt);
    memArbeitsschritte->SetDataSource(&S.dsArtikel);
    memArbeitsschritte->SetDataField(QStringLiteral("Arbeitsschritte"));
    btnSpeichern = new QPushButton(QStringLiteral("Speichern"), Blatt);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), Blatt);
    lcbKundenNummer = new TKundenCombo(Blatt);
    lcbKundenNummer->setEditable(true);
    memKundenSchritte = new T_DBMemo(Blatt);
    memKundenSchritte->SetDataSource(&S.Schritte.dsArtZus);
    memKundenSchritte->SetDataField(QStringLiteral("Arbeitsschritte"));
    const auto Dokument = [&](TDBWertCombo*& C, const char* Feld) {
        C = new TDBWertCombo(Blatt);
        C->SetFreeText(true);
        C->SetDataSource(&S.dsArtikel);
        C->SetDataField(QLatin1String(Feld));
        C->installEventFilter(this);
    };
    Dokument(lcbArbeitsfolgen, "Arbeitsfolgen");
    Dokument(lcbPruefanweisungen, "Pruefanweisungen");
    G->addWidget(memArbeitsschritte, 0, 0, 1, 4);
    Zeile(G, 1, QStringLiteral("Arbeitsfolgen :"), lcbArbeitsfolgen);
    Zeile(G, 1, QStringLiteral("Prüfanweisungen :"), lcbPruefanweisungen, 2);
    Zeile(G, 2, QStringLiteral("Kunde :"), lcbKundenNummer);
    G->addWidget(memKundenSchritte, 3, 0, 1, 4);
    G->addWidget(btnSpeichern, 4, 0);
    G->addWidget(btnAbbrechen, 4, 1);
    btnSpeichern->setEnabled(false);
    btnAbbrechen->setEnabled(false);
    S.Schritte.KnoepfeSetzen = [this](bool Aktiv) {
        btnSpeichern->setEnabled(Aktiv);
        btnAbbrechen->setEnabled(Aktiv);
    };
    memKundenSchritte->OnChange = [this](QObject*) { S.Schritte.TextGeaendert(); };
    lcbKundenNummer->OnDropDown = [this] { S.Schritte.KundeAufklappen(); };
    connect(lcbKundenNummer, &QComboBox::activated, this, [this] { lcbKundenNummerCloseUp(); });
    connect(btnSpeichern, &QPushButton::clicked, this, [this] { btnSpeichernClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { btnAbbrechenClick(); });
    lcbKundenNummer->installEventFilter(this);
}

void TfrmLeistung::UmsatzBinden()
{
    const QString Prefix = S.UmsatzArt == 1 ? QStringLiteral("K") : S.UmsatzArt == 2 ? QStringLiteral("R") : QString();
    for (int i = 0; i < 10; ++i) {
        edST[static_cast<size_t>(i)]->SetDataField(Prefix + QStringLiteral("ST%1").arg(i));
        edDM[static_cast<size_t>(i)]->SetDataField(Prefix + QStringLiteral("DM%1").arg(i));
    }
    lblSumMenge->setText(FormatFloat(QStringLiteral("0.##"), S.SumMenge()));
    lblSumPreis->setText(FormatFloat(QStringLiteral("0,.00"), S.SumPreis()));
}

void TfrmLeistung::Vorbereiten()
{
    if (!ActiveLabSuffix.isEmpty())
        setWindowTitle(windowTitle() + ActiveLabSuffix);
    for (QWidget* W : std::initializer_list<QWidget*>{Label41, _DBEditButton1, _DBEdit2, lblKronen, edKronenzu,
                                                      btnImport, btnPreiseAendern})
        W->setVisible(true);
    HelpContext = 5;
}

void TfrmLeistung::Anzeigen()
{
    if (!S.tblArtikel.Active())
        return;
    const bool Zeile = !S.tblArtikel.IsEmpty() || S.tblArtikel.State() == dsInsert;
    edNummer->setText(Zeile ? S.tblArtikel.FieldByName(Nummer).AsString() : QString());
    const int Code = Zeile ? EigenlaborCodes().indexOf(S.tblArtikel.FieldByName(QStringLiteral("Eigenlabor")).AsString()) : -1;
    cbEigenlabor->setCurrentIndex(Code);
    chbOhneMwSt->setChecked(Zeile && S.tblArtikel.FieldByName(QStringLiteral("ohneMWST")).AsInteger() == 1);
    chbPacking->setChecked(Zeile && S.tblArtikel.FieldByName(QStringLiteral("Packing")).AsBoolean());
    lblNavi->setText(S.NaviText());
    UmsatzBinden();
}

void TfrmLeistung::FokusNach(TLeistungSitzung::TFokus Fokus)
{
    switch (Fokus) {
    case TLeistungSitzung::TFokus::Nummer:
        edNummer->setFocus();
        break;
    case TLeistungSitzung::TFokus::Bezeichnung:
        edBezeichnung->setFocus();
        break;
    case TLeistungSitzung::TFokus::Weiter:
        focusNextPrevChild(true);
        break;
    case TLeistungSitzung::TFokus::Bleiben:
        break;
    }
}

// ---------------------------------------------------------------------------
// Handlers

void TfrmLeistung::edNummerEnter()
{
    S.NummerBetreten();
    lblNavi->setText(S.NaviText());
}

void TfrmLeistung::edNummerExit()
{
    const QString Text = edNummer->text();
    const TLeistungSitzung::TFokus Fokus = S.NummerVerlassen(Text);
    Anzeigen();
    FokusNach(Fokus);
}

void TfrmLeistung::cbListeChange()
{
    if (!S.ListeWechseln(cbListe->currentIndex())) {
        cbListe->setCurrentIndex(LeistungZustand.Liste);
        return;
    }
    Anzeigen();
}

void TfrmLeistung::btnSuchenClick()
{
    const auto Suche = S.ArtikelSuche ? S.ArtikelSuche : [](TTable& T, int Liste) {
        TdlgArtikelSuchen Dialog;
        // Entry 1 of the search's filter: "Leistungen allgemein".
        return Dialog.ShowSearch(T, Liste, QString(), 1);
    };
    if (S.Bearbeitet())
        S.tblArtikel.Cancel();
    if (Suche(S.tblArtikel, LeistungZustand.Liste) == mrOk) {
        const int Liste = S.tblArtikel.FieldByName(QStringLiteral("Liste")).AsInteger();
        const QString N = S.tblArtikel.FieldByName(Nummer).AsString();
        LeistungZustand.Liste = Liste;
        S.tblArtikel.SetRange({Liste}, {Liste});
        S.tblArtikel.FindKey({Liste, N});
        cbListe->setCurrentIndex(Liste);
    }
    Anzeigen();
    edBezeichnung->setFocus();
}

void TfrmLeistung::btnImportClick()
{
    ArtikelImportZeigen(this);
    LeistungenAktualisieren();
}

void TfrmLeistung::btnDsWinExportClick()
{
    DsExportZeigen(this, this, false, ActiveLabSuffix);
}

void TfrmLeistung::btnDsWinImportClick()
{
    DsExportZeigen(this, this, true, ActiveLabSuffix);
}

TDataSet& TfrmLeistung::Leistungen()
{
    return S.tblArtikel;
}

void TfrmLeistung::PreisFlagsSetzen(const std::array<bool, 4>& Flags)
{
    S.PreisGeaendert = Flags;
}

bool TfrmLeistung::ArtikelExportieren()
{
    return S.ExportArticleToDsWin();
}

void TfrmLeistung::ListeWechseln(int Liste)
{
    cbListe->setCurrentIndex(Liste);
    cbListeChange();
}

QString TfrmLeistung::KatalogDatenbank() const
{
    return S.tblArtikel.DatabaseName();
}

void TfrmLeistung::LeistungenAktualisieren()
{
    // A service being typed stays as it is; the others show what was written.
    if (S.tblArtikel.Active() && S.tblArtikel.State() == dsBrowse && !S.tblArtikel.IsEmpty())
        S.tblArtikel.Refresh();
    Anzeigen();
}

void TfrmLeistung::btnPreiseAendernClick()
{
    if (PreiseDialog)
        PreiseDialog(this);
    if (!S.tblArtikel.Eof())
        S.tblArtikel.Refresh();
    Anzeigen();
}

void TfrmLeistung::btnEigenlaborClick()
{
    S.AlleSetzen(true);
    Anzeigen();
}

void TfrmLeistung::btnFremdlaborClick()
{
    S.AlleSetzen(false);
    Anzeigen();
}

void TfrmLeistung::cbEigenlaborChange()
{
    const int i = cbEigenlabor->currentIndex();
    if (i < 0)
        return;
    if (!S.Bearbeitet())
        S.tblArtikel.Edit();
    S.tblArtikel.FieldByName(QStringLiteral("Eigenlabor")).SetAsString(EigenlaborCodes().at(i));
}

void TfrmLeistung::PreisChange(int k)
{
    if (k >= 0 && k < 4)
        S.PreisGeaendert[static_cast<size_t>(k)] = true;
}

void TfrmLeistung::cbMonatChange()
{
    if (!S.MonatWechseln(cbMonat->currentIndex() + 1))
        cbMonat->setCurrentIndex(LeistungZustand.Monat - 1);
    UmsatzBinden();
}

void TfrmLeistung::seJahrChange()
{
    if (seJahr->value() == LeistungZustand.Jahr)
        return;
    if (!S.JahrWechseln(seJahr->value()))
        seJahr->setValue(LeistungZustand.Jahr);
    UmsatzBinden();
}

void TfrmLeistung::tsUmsatzChange()
{
    S.UmsatzArt = tsUmsatz->currentIndex();
    S.tblARTUMS.Refresh();
    UmsatzBinden();
}

void TfrmLeistung::NotebookChange()
{
    HelpContext = TLeistungSitzung::HilfeKontext(Notebook->currentIndex());
    if (Notebook->currentIndex() == 4) {
        S.Schritte.SeiteBetreten();
        btnSpeichern->setEnabled(false);
        btnAbbrechen->setEnabled(false);
    }
}

void TfrmLeistung::lcbKundenNummerCloseUp()
{
    S.KundeGewaehlt(lcbKundenNummer->Nummer());
    memKundenSchritte->setFocus();
}

void TfrmLeistung::btnSpeichernClick()
{
    memKundenSchritte->UpdateRecord();
    S.Schritte.Speichern();
}

void TfrmLeistung::btnAbbrechenClick()
{
    S.Schritte.Abbrechen();
}

// ---------------------------------------------------------------------------
// Frame

void TfrmLeistung::FormShow()
{
    Zeigt = true;
    edNummer->setFocus();
}

void TfrmLeistung::FormCloseQuery(bool& CanClose)
{
    for (T_DBEdit* E : edPreis)
        E->UpdateRecord();
    edBezeichnung->UpdateRecord();
    CanClose = S.SchliessenAbfragen();
}

void TfrmLeistung::FormClose(TCloseAction& /*Action*/)
{
    S.Schliessen();
}

void TfrmLeistung::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    const bool Strg = Shift & Qt::ControlModifier;
    const auto Fertig = [&Key] { Key = 0; };
    // F3 in the grid searches nothing.
    if (Key == Qt::Key_F3 && (focusWidget() == grdMNLink || grdMNLink->isAncestorOf(focusWidget()))) {
        Fertig();
        return;
    }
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
        if (MessageDlg(QStringLiteral("Datensatz löschen?"), mtConfirmation, mbOK | mbCancel) == mrOk)
            S.Loeschen();
        Anzeigen();
    } else if (Key == Qt::Key_F4) {
        Fertig();
        S.NeueLeistung();
        Anzeigen();
        Notebook->setCurrentIndex(0);
        edNummer->setFocus();
    }
}

bool TfrmLeistung::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edNummer) {
        if (Event->type() == QEvent::FocusIn)
            edNummerEnter();
        else if (Event->type() == QEvent::FocusOut) {
            const auto Grund = static_cast<QFocusEvent*>(Event)->reason();
            if (Grund != Qt::ActiveWindowFocusReason && Grund != Qt::PopupFocusReason)
                edNummerExit();
        }
    } else if (Watched == _DBEditButton1 && Event->type() == QEvent::FocusOut) {
        if (!S.ReferenzVerlassen(1, _DBEditButton1->text()))
            _DBEditButton1->setFocus();
    } else if (Event->type() == QEvent::FocusOut && Watched == lcbKundenNummer) {
        if (static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason &&
            !S.Schritte.KundeVerlassen(lcbKundenNummer->Nummer()))
            lcbKundenNummer->setFocus();
    } else if (Event->type() == QEvent::FocusOut && (Watched == lcbArbeitsfolgen || Watched == lcbPruefanweisungen)) {
        auto* C = static_cast<TDBWertCombo*>(Watched);
        if (static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason && !S.Schritte.DokumentVerlassen(C->currentText()))
            C->setFocus();
    }
    return TForm::eventFilter(Watched, Event);
}

void LeistungsDateiOeffnen(QWidget* Owner)
{
    TfrmLeistung Editor(Owner);
    Editor.Vorbereiten();
    Editor.ShowModal();
}
