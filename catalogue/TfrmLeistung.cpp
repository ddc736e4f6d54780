/*
 * Builds the modal dialog for editing the services of a price list and passes what the user does
 * on to the session object S. S holds the tables, the data sources and the decisions, while the
 * form holds the controls. Bound controls exchange their values with the data sources themselves;
 * the number, the own-lab choice and two check boxes are unbound and get their values from
 * Anzeigen. The handlers ask S to search, switch lists or leave a number and then call Anzeigen,
 * which the table's scroll hook calls as well. An opener constructs the form, calls Vorbereiten
 * and then shows it.
 */
#include "catalogue/TfrmLeistung.h"

#include "catalogue/EditorTasten.h"
#include "catalogue/GruppenTexte.h"
#include "catalogue/TdlgArtikelImport.h"
#include "catalogue/TdlgArtikelPreise.h"
#include "catalogue/TdlgDsExport.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "platform/os/Exception.h"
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

// The choices are added before the source and the field are set, so the list is complete by the
// time the combo is bound. The page passed in becomes the Qt parent and thereby owns the control.
T_DBComboBox* Auswahl(QWidget* Blatt, TDataSource& Quelle, const QString& Feld, const QStringList& Eintraege)
{
    auto* C = new T_DBComboBox(Blatt);
    C->addItems(Eintraege);
    C->SetDataSource(&Quelle);
    C->SetDataField(Feld);
    return C;
}

// Editing a service shows prices with thousands grouping and edits them plain.
void PreisFormat(TTable& Tabelle)
{
    // Preis0 to Preis9 are looked up by name. A price of 1234.5 is shown with a grouping mark and
    // two decimals, and the edit offers the same digits without the mark, so the user never has to
    // type or step over it.
    for (int k = 0; k < 10; ++k) {
        TField& F = Tabelle.FieldByName(QStringLiteral("Preis%1").arg(k));
        F.DisplayFormat = QStringLiteral("0,.00");
        F.EditFormat = QStringLiteral("0.00");
    }
}

}  // namespace

// The order matters: first the controls, then the hooks into S, then S.Oeffnen. The scroll hook
// calls Anzeigen, which touches controls of several pages, so they must exist before the table can
// move.
TfrmLeistung::TfrmLeistung(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmLeistung"));
    setWindowTitle(QStringLiteral("Leistungs-Datei bearbeiten"));
    SetKeyPreview(true);
    // Kept as a replaceable callable; btnPreiseAendernClick skips the dialog when it is empty.
    PreiseDialog = ArtikelPreiseZeigen;
    dsTSplit.SetDataSet(&S.tblTSplit);

    cbListe = new QComboBox(this);
    // Entry i stands for list i, so the combo's index is passed on as the list number without any
    // mapping: list 3 is the fourth entry.
    for (int i = 0; i < 10; ++i)
        cbListe->addItem(Settings.ListenNamen[static_cast<size_t>(i)]);
    Notebook = new QTabWidget(this);
    const QStringList Seiten{QStringLiteral("Leistung"), QStringLiteral("Parameter"), QStringLiteral("Splitting"),
                             QStringLiteral("Umsatz"), QStringLiteral("Arbeitsschritte"), QStringLiteral("Bonussystem")};
    // The positions in this array follow the titles above and are relied on elsewhere:
    // NotebookChange tests for index 4, the work steps, and FormCloseQuery returns to index 0, the
    // page with the number.
    std::array<QWidget*, 6> Blatt{};
    for (int i = 0; i < 6; ++i) {
        Blatt[static_cast<size_t>(i)] = new QWidget(Notebook);
        Notebook->addTab(Blatt[static_cast<size_t>(i)], Seiten.at(i));
    }
    SeiteLeistung(Blatt[0]);
    SeiteParameter(Blatt[1]);
    UmsatzSeite = std::make_unique<TUmsatzSeite>(Blatt[3], S.dsARTUMS, S.Umsatz);
    SchrittSeite = new TSchritteSeite(Blatt[4], S.dsArtikel, S.Schritte, [this](const QString& Kunde) { S.KundeGewaehlt(Kunde); });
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
    // All six start hidden. The four for the lab and DS-WIN are decided further down by
    // S.DsWinSichtbar, the other two appear in Vorbereiten.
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

    // The signal activated comes from a choice by the user and not from setCurrentIndex. The code
    // can therefore set the combo back, or follow a list found by the search, without starting
    // another list change.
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

    // A negative count is the signal to hide the bar again. Otherwise 3 of 10 fills it to 30
    // percent and shows it.
    S.Fortschritt = [this](int Fertig, int Gesamt) {
        if (Fertig < 0) {
            pb1->hide();
            return;
        }
        // A total of 0 is raised to 1, because a QProgressBar whose minimum and maximum are both 0
        // turns into a busy indicator.
        pb1->setMaximum(std::max(1, Gesamt));
        pb1->setValue(Fertig);
        pb1->show();
    };
    // The capture copies the handler installed so far before the assignment replaces it. That
    // handler runs first, so Anzeigen shows the state it leaves behind.
    S.tblArtikel.AfterScroll = [this, Vorher = S.tblArtikel.AfterScroll](TDataSet& D) {
        if (Vorher)
            Vorher(D);
        Anzeigen();
    };
    // The price formats and the fillings of the combos come after the opening, since they take
    // their fields and rows from the session's tables.
    S.Oeffnen();
    PreisFormat(S.tblArtikel);
    cbAbteilung->FillFrom(S.tblAbt, QStringLiteral("Nummer"), QStringLiteral("Bezeichnung"), false);
    cbErloeskonto->FillFrom(S.tblErlKonto, QStringLiteral("Nummer"), QStringLiteral("Bezeichnung"), true);
    cbFestkosten->FillFrom(S.tblFestKosten, QStringLiteral("Nummer"), QStringLiteral("Versorgung"), true);
    SchrittSeite->Fuellen();
    // Brings the combo in line with the list in force; as setCurrentIndex does not emit activated,
    // no list change follows.
    cbListe->setCurrentIndex(LeistungZustand.Liste);
    lblWaehrung->setText(QLocale().currencySymbol());
    const bool DsWin = S.DsWinSichtbar();
    for (QWidget* W : std::initializer_list<QWidget*>{cbEigenlabor, lblEigenlabor, btnEigenlabor, btnFremdlabor,
                                                      btnDsWinExport, btnDsWinImport})
        W->setVisible(DsWin);
    // Called directly, so the first display does not depend on the opening having scrolled the
    // table.
    Anzeigen();
    Notebook->setCurrentIndex(0);
    // The first tab became current when it was added, so selecting page 0 again emits no
    // currentChanged and NotebookChange does not run. The help context has to be set by hand.
    HelpContext = TLeistungSitzung::HilfeKontext(0);
}

// The hooks placed in S capture this form and reach its controls, so they are taken out before any
// control is deleted. Left to Qt, the child widgets would go only after the members of this class,
// which is why the destructor deletes them itself as its last step.
TfrmLeistung::~TfrmLeistung()
{
    S.tblArtikel.AfterScroll = nullptr;
    S.Fortschritt = nullptr;
    S.LinkSpalteWaehlen = nullptr;
    // Losing the focus while the form goes runs no number or reference check.
    edNummer->removeEventFilter(this);
    _DBEditButton1->removeEventFilter(this);
    _DBEditButton2->removeEventFilter(this);
    S.dsArtRef.OnDataChange = nullptr;
    SchrittSeite->Loesen();
    // The data-aware controls leave their sources before the session goes.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Lays out the main page on a grid with labels in columns 0 and 3 and their fields in columns 1
// and 4. The number edit has no data field: its text reaches the table through S.NummerVerlassen.
// The reference fields hang on dsArtRef, not on the service's own source.
void TfrmLeistung::SeiteLeistung(QWidget* Blatt)
{
    auto* G = new QGridLayout(Blatt);
    TDataSource& A = S.dsArtikel;
    edNummer = new QLineEdit(Blatt);
    edNummer->setMaxLength(5);
    edNummer->setToolTip(QStringLiteral("Leistungsnummer, bitte immer mit vorangestellten Zeichen auf gleiche Länge setzen"));
    btnSuchen = new QPushButton(QStringLiteral("..."), Blatt);
    edBezeichnung = ArtikelEdit(Blatt, A, QStringLiteral("Bezeichnung"));
    edBezeichnung->setToolTip(QStringLiteral("Bezeichnung, max. 30 Zeichen"));
    ArtikelZeile(G, 0, QStringLiteral("Nummer :"), edNummer);
    G->addWidget(btnSuchen, 0, 2);
    ArtikelZeile(G, 1, QStringLiteral("Bezeichnung :"), edBezeichnung);
    // Field names count from 0 and labels from 1, in two columns of five. For k = 7 the field is
    // Preis7, the label "Preis 8", the row 2 + 7 % 5 = 4 and the label column 3.
    for (int k = 0; k < 10; ++k) {
        T_DBEdit* E = ArtikelEdit(Blatt, A, QStringLiteral("Preis%1").arg(k));
        E->setAlignment(Qt::AlignRight);
        edPreis[static_cast<size_t>(k)] = E;
        ArtikelZeile(G, 2 + k % 5, QStringLiteral("Preis %1").arg(k + 1), E, k < 5 ? 0 : 3);
        // textEdited is emitted for typing but not for setText, so filling the edit from another
        // record does not mark the price as changed.
        connect(E, &QLineEdit::textEdited, this, [this, k] { PreisChange(k); });
    }
    lblWaehrung = new QLabel(Blatt);
    G->addWidget(lblWaehrung, 7, 1);
    cbSonder = Auswahl(Blatt, A, QStringLiteral("Privat"), SonderGruppen());
    ArtikelZeile(G, 8, QStringLiteral("Sonder :"), cbSonder);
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
    _DBEdit2 = ArtikelEdit(Blatt, S.dsArtRef, QStringLiteral("Bezeichnung"));
    _DBEdit2->SetReadOnly(true);
    G->addWidget(Label41, 9, 0);
    G->addWidget(_DBEditButton1, 9, 1);
    G->addWidget(_DBEdit2, 9, 2, 1, 3);
    lblReferenz2 = new QLabel(QStringLiteral("Referenzleistung 2 :"), Blatt);
    _DBEditButton2 = new T_DBEditButton(Blatt);
    _DBEditButton2->SetDataSource(&S.dsArtRef);
    _DBEditButton2->SetDataField(QStringLiteral("Nummer2"));
    _DBEdit3 = ArtikelEdit(Blatt, S.dsArtRef, QStringLiteral("Bezeichnung2"));
    _DBEdit3->SetReadOnly(true);
    G->addWidget(lblReferenz2, 10, 0);
    G->addWidget(_DBEditButton2, 10, 1);
    G->addWidget(_DBEdit3, 10, 2, 1, 3);
    lblKronen = new QLabel(QStringLiteral("Kronenzuschuss :"), Blatt);
    edKronenzu = ArtikelEdit(Blatt, A, QStringLiteral("Kronen"));
    G->addWidget(lblKronen, 11, 0);
    G->addWidget(edKronenzu, 11, 1);
    chbOhneMwSt = new QCheckBox(QStringLiteral("ohne MwSt. drucken"), Blatt);
    chbPacking = new QCheckBox(QStringLiteral("in packing list"), Blatt);
    G->addWidget(chbOhneMwSt, 12, 0, 1, 2);
    G->addWidget(chbPacking, 12, 3, 1, 2);
    memInfoText = new T_DBMemo(Blatt);
    memInfoText->SetDataSource(&A);
    memInfoText->SetDataField(QStringLiteral("Zusatz"));
    G->addWidget(memInfoText, 13, 0, 1, 5);
    // Takes the member pointer by reference, creates the combo and binds it. The choices are still
    // missing here; the constructor fills them once the session is open.
    const auto Nachschlag = [&](TDBWertCombo*& C, const char* Feld) {
        C = new TDBWertCombo(Blatt);
        C->SetDataSource(&A);
        C->SetDataField(QLatin1String(Feld));
    };
    Nachschlag(cbAbteilung, "Abteilung");
    Nachschlag(cbErloeskonto, "Erloeskonto");
    Nachschlag(cbFestkosten, "FestkostenNummer");
    ArtikelZeile(G, 14, QStringLiteral("Abteilung :"), cbAbteilung);
    ArtikelZeile(G, 14, QStringLiteral("Erlöskonto :"), cbErloeskonto, 3);
    G->addWidget(cbFestkosten, 15, 1);
    cbFestkosten->hide();
    memAbrInfo = new T_DBMemo(Blatt);
    memAbrInfo->SetDataSource(&S.dsAbrInfo);
    memAbrInfo->SetDataField(QStringLiteral("Info"));
    G->addWidget(new QLabel(QStringLiteral("Abrech-Info :"), Blatt), 16, 0);
    G->addWidget(memAbrInfo, 16, 1, 1, 4);
    grdMNLink = new TDBGrid(Blatt);
    grdMNLink->SetDataSource(&S.dsMNLink);
    // Each column is given as field, width and title, separated by tabs. LinkSpalteWaehlen below
    // relies on the field name standing before the first tab.
    grdMNLink->SetSelected({QStringLiteral("Gruppe\t6\tGruppe"), QStringLiteral("MNNummer\t5\tNummer"),
                            QStringLiteral("Bezeichnung\t30\tBezeichnung")});
    G->addWidget(grdMNLink, 17, 0, 1, 5);
    // A group or a number typed into the grid fills the link as a choice does.
    grdMNLink->AfterUpdateField = [this](QObject*, TField* F) {
        if (F->FieldName() == QStringLiteral("Gruppe"))
            S.LinkGruppeWaehlen(F->AsInteger());
        else if (F->FieldName() == QStringLiteral("MNNummer"))
            S.LinkPositionWaehlen(F->AsString());
    };
    // Lets the session move the grid's cursor to a column by field name, staying in the current
    // row. Without a current cell the row is -1 and is raised to 0; a name not among the columns
    // leaves the cursor where it is.
    S.LinkSpalteWaehlen = [this](const QString& Feld) {
        const QStringList& Spalten = grdMNLink->Selected();
        for (int i = 0; i < Spalten.size(); ++i)
            if (Spalten.at(i).section(QLatin1Char('\t'), 0, 0) == Feld)
                grdMNLink->setCurrentIndex(grdMNLink->Model().index(std::max(0, grdMNLink->currentIndex().row()), i));
    };
    // These stay hidden until Vorbereiten shows them.
    for (QWidget* W : std::initializer_list<QWidget*>{Label41, _DBEditButton1, _DBEdit2, lblReferenz2, _DBEditButton2,
                                                      _DBEdit3, lblKronen, edKronenzu})
        W->hide();
    // clicked comes from the user and not from the setChecked in Anzeigen; with toggled, merely
    // showing another record could start an edit. Edit is called just when S does not already
    // report a change in progress.
    connect(chbOhneMwSt, &QCheckBox::clicked, this, [this](bool An) {
        if (!S.Bearbeitet())
            S.tblArtikel.Edit();
        // Stored as the number 1 or 0, and Anzeigen tests for exactly 1. Packing below is a
        // boolean field and is read back as one.
        S.tblArtikel.FieldByName(QStringLiteral("ohneMWST")).SetAsInteger(An ? 1 : 0);
    });
    connect(chbPacking, &QCheckBox::clicked, this, [this](bool An) {
        if (!S.Bearbeitet())
            S.tblArtikel.Edit();
        S.tblArtikel.FieldByName(QStringLiteral("Packing")).SetAsBoolean(An);
    });
    _DBEditButton1->installEventFilter(this);
    _DBEditButton2->installEventFilter(this);
    // A command takes a typed reference number in by the reference's own
    // look-up, as leaving the edit does: an unknown number stops it.
    for (T_DBEditButton* Feld : {_DBEditButton1, _DBEditButton2})
        SetHandIn(*Feld, {[Feld] { return Feld->isModified(); },
                          [this, Feld] {
                              // When the look-up refuses the number, the focus returns to the
                              // field and EAbort stops the command. The modified mark stays set,
                              // so the next command checks the number again.
                              if (!S.ReferenzVerlassen(Feld == _DBEditButton1 ? 1 : 2, Feld->text())) {
                                  Feld->setFocus();
                                  throw EAbort();
                              }
                              // Cleared after a successful look-up, so that the same text is not
                              // taken in a second time by the next command.
                              Feld->setModified(false);
                          }});
    _DBEditButton1->OnButtonClick = [this](QObject*) { ReferenzSuchenClick(1); };
    _DBEditButton2->OnButtonClick = [this](QObject*) { ReferenzSuchenClick(2); };
    // The second reference is the alternative to a first one.
    S.dsArtRef.OnDataChange = [this](TDataSource&, const TField*) { ReferenzenFreigeben(); };
    // textChanged, unlike textEdited, also reports setText. The reference buttons thus follow both
    // typing and the number that Anzeigen puts in.
    connect(edNummer, &QLineEdit::textChanged, this, [this] { ReferenzenFreigeben(); });
}

void TfrmLeistung::SeiteParameter(QWidget* Blatt)
{
    auto* G = new QGridLayout(Blatt);
    TDataSource& A = S.dsArtikel;
    int Reihe = 0;
    // Creates one bound edit, stores it in the member passed by reference and takes the next row.
    // The order of the calls is therefore the order on the page: PlzBp lands in row 7, the
    // Einprobe combo uses up row 8, and SplitAnteil gets row 9.
    const auto Feld = [&](T_DBEdit*& E, const char* Name, const QString& Text) {
        E = ArtikelEdit(Blatt, A, QLatin1String(Name));
        ArtikelZeile(G, Reihe++, Text, E);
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
    ArtikelZeile(G, Reihe++, QStringLiteral("Einprobe :"), cbEinprobe);
    Feld(edSplitAnteil, "SplitAnteil", QStringLiteral("Anteil in % :"));
}

// Meant to run once, between construction and showing: a second call would append the lab suffix
// to the title again. The help context set here replaces the page's own until the user changes the
// page.
void TfrmLeistung::Vorbereiten()
{
    if (!ActiveLabSuffix.isEmpty())
        setWindowTitle(windowTitle() + ActiveLabSuffix);
    for (QWidget* W : std::initializer_list<QWidget*>{Label41, _DBEditButton1, _DBEdit2, lblReferenz2, _DBEditButton2,
                                                      _DBEdit3, lblKronen, edKronenzu, btnImport, btnPreiseAendern})
        W->setVisible(true);
    HelpContext = 5;
}

// Copies the current record into the unbound controls and refreshes the rest of the display. It
// does nothing while the table is closed, so the scroll hook may call it at any time.
void TfrmLeistung::Anzeigen()
{
    if (!S.tblArtikel.Active())
        return;
    // A new service in an otherwise empty table has no stored row yet, but its fields must be
    // shown, hence the test for the insert state.
    const bool Zeile = !S.tblArtikel.IsEmpty() || S.tblArtikel.State() == dsInsert;
    edNummer->setText(Zeile ? S.tblArtikel.FieldByName(Nummer).AsString() : QString());
    // The position of the code among the codes is also the position of its text in the combo. An
    // unknown code, like a missing record, gives -1, which leaves the combo without a selection.
    const int Code = Zeile ? EigenlaborCodes().indexOf(S.tblArtikel.FieldByName(QStringLiteral("Eigenlabor")).AsString()) : -1;
    cbEigenlabor->setCurrentIndex(Code);
    chbOhneMwSt->setChecked(Zeile && S.tblArtikel.FieldByName(QStringLiteral("ohneMWST")).AsInteger() == 1);
    chbPacking->setChecked(Zeile && S.tblArtikel.FieldByName(QStringLiteral("Packing")).AsBoolean());
    lblNavi->setText(S.NaviText());
    UmsatzSeite->Anzeigen();
    ReferenzenFreigeben();
}

// Turns the session's answer into a focus move, so that S decides where to go without knowing the
// controls. Bleiben leaves the focus as it is.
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
    // Tells the session that the number is being entered, then refreshes the navigation text
    // alone; a full Anzeigen would also overwrite the edit.
    S.NummerBetreten();
    lblNavi->setText(S.NaviText());
}

void TfrmLeistung::edNummerExit()
{
    // The text is read before S is asked, because a move of the table runs Anzeigen through the
    // scroll hook and replaces what stands in the edit.
    const QString Text = edNummer->text();
    const TLeistungSitzung::TFokus Fokus = S.NummerVerlassen(Text);
    Anzeigen();
    // Comes after Anzeigen, which may enable or disable the reference buttons; moving on to the
    // next control skips disabled ones.
    FokusNach(Fokus);
}

void TfrmLeistung::cbListeChange()
{
    // If the session refuses the change, the combo goes back to the list still in force and the
    // display is left alone.
    if (!S.ListeWechseln(cbListe->currentIndex())) {
        cbListe->setCurrentIndex(LeistungZustand.Liste);
        return;
    }
    Anzeigen();
}

namespace {

// The search over the services: entry 1 of its filter, "Leistungen allgemein".
TArtikelSuche LeistungsSuche(const TArtikelSuche& Vorgabe)
{
    // A search already set in the session takes precedence over the dialog. Otherwise a fresh
    // dialog is created for each search, without a preset text.
    if (Vorgabe)
        return Vorgabe;
    return [](TTable& T, int Liste) {
        TdlgArtikelSuchen Dialog;
        return Dialog.ShowSearch(T, Liste, QString(), 1);
    };
}

}  // namespace

void TfrmLeistung::btnSuchenClick()
{
    const TArtikelSuche Suche = LeistungsSuche(S.ArtikelSuche);
    // The search moves the table: what was typed is saved or dropped first, as the user says.
    if (!S.VorSuche())
        return;
    // A successful search may have ended in another list, so the combo is set to the one now in
    // force. After a search without a result the display is still refreshed and the focus goes to
    // the description.
    if (S.Suchen(Suche))
        cbListe->setCurrentIndex(LeistungZustand.Liste);
    Anzeigen();
    edBezeichnung->setFocus();
}

void TfrmLeistung::ReferenzSuchenClick(int Referenz)
{
    S.ReferenzSuchen(Referenz, LeistungsSuche(S.ArtikelSuche));
    ReferenzenFreigeben();
}

// A reference belongs to a service with its number: without one the first
// reference cannot be chosen, and a click there would only leave the number
// field, which drops the empty new service.
void TfrmLeistung::ReferenzenFreigeben()
{
    // Blanks alone count as no number.
    _DBEditButton1->setEnabled(!edNummer->text().trimmed().isEmpty());
    // The table's state is tested before the field is read, and an empty first number counts as no
    // first reference. The second button depends on this alone, not on the text of the number
    // edit.
    const bool Erste = S.tblArtRef.Active() && !S.tblArtRef.IsEmpty()
                       && !S.tblArtRef.FieldByName(Nummer).AsString().isEmpty();
    _DBEditButton2->setEnabled(Erste);
}

void TfrmLeistung::btnImportClick()
{
    ArtikelImportZeigen(this);
    // Runs however the import ended, since the dialog reports no result here.
    LeistungenAktualisieren();
}

// The exchange walks or rereads the services, and its list choice switches
// the editor's list: what was typed is saved or dropped first, as the user says.
void TfrmLeistung::btnDsWinExportClick()
{
    if (!S.VorAustausch())
        return;
    // The third argument is what tells the two directions apart: false for the export, true for
    // the import below.
    DsExportZeigen(this, this, false, ActiveLabSuffix);
}

void TfrmLeistung::btnDsWinImportClick()
{
    if (!S.VorAustausch())
        return;
    DsExportZeigen(this, this, true, ActiveLabSuffix);
}

TDataSet& TfrmLeistung::Leistungen()
{
    return S.tblArtikel;
}

void TfrmLeistung::PreisFlagsSetzen(const std::array<bool, 4>& Flags)
{
    // Replaces all four marks at once, including those PreisChange has set while the user typed.
    S.PreisGeaendert = Flags;
}

bool TfrmLeistung::ArtikelExportieren()
{
    return S.ExportArticleToDsWin();
}

void TfrmLeistung::ListeWechseln(int Liste)
{
    // Setting the index does not emit activated, so the handler is called by hand. If the session
    // refuses, that handler also puts the combo back.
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
    ArtikelNeuLesen(S.tblArtikel);
    Anzeigen();
}

void TfrmLeistung::btnPreiseAendernClick()
{
    if (PreiseDialog)
        PreiseDialog(this);
    // The current record is read again to show prices the dialog may have written; at the end of
    // the table this is skipped.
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
    // Without a selection the index is -1, which would be out of range for the codes. Otherwise
    // the index picks the code to store, the reverse of the look-up in Anzeigen, so texts and
    // codes must keep the same order.
    const int i = cbEigenlabor->currentIndex();
    if (i < 0)
        return;
    if (!S.Bearbeitet())
        S.tblArtikel.Edit();
    S.tblArtikel.FieldByName(QStringLiteral("Eigenlabor")).SetAsString(EigenlaborCodes().at(i));
}

void TfrmLeistung::PreisChange(int k)
{
    // There are marks for the first four prices only. Typing in "Preis 4" (k = 3) sets the last
    // one, while "Preis 5" (k = 4) and those after it set none.
    if (k >= 0 && k < 4)
        S.PreisGeaendert[static_cast<size_t>(k)] = true;
}

void TfrmLeistung::NotebookChange()
{
    HelpContext = TLeistungSitzung::HilfeKontext(Notebook->currentIndex());
    // The work steps page is told when it is entered, each time its tab becomes current.
    if (Notebook->currentIndex() == 4)
        SchrittSeite->SeiteBetreten();
}

// ---------------------------------------------------------------------------
// Frame

void TfrmLeistung::FormShow()
{
    Zeigt = true;
    // The focus starts on the number, and the event filter sees it arrive there.
    edNummer->setFocus();
}

void TfrmLeistung::FormCloseQuery(bool& CanClose)
{
    // Closing need not move the focus out of an edit, so text just typed could still sit in the
    // control. It is handed to the record before the session decides whether there is anything to
    // save.
    for (T_DBEdit* E : edPreis)
        E->UpdateRecord();
    edBezeichnung->UpdateRecord();
    const TArtikelSchliessen Antwort = S.SchliessenAbfragen();
    if (Antwort == TArtikelSchliessen::OhneNummer) {
        // The number edit lies on page 0 and cannot take the focus while another page covers it.
        // The form stays open, since Schliessen is the one answer that allows closing.
        Notebook->setCurrentIndex(0);
        edNummer->setFocus();
    }
    CanClose = Antwort == TArtikelSchliessen::Schliessen;
}

void TfrmLeistung::FormClose(TCloseAction& /*Action*/)
{
    S.Schliessen();
}

// Keys pass through three stages: F3 in the grid is swallowed, then the keys shared by the editors
// are tried, and what those leave goes to the record keys for deleting and creating a service. The
// focus may sit in a cell editor inside the grid, hence the ancestor test.
void TfrmLeistung::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // F3 in the grid searches nothing.
    if (Key == Qt::Key_F3 && (focusWidget() == grdMNLink || grdMNLink->isAncestorOf(focusWidget()))) {
        Key = 0;
        return;
    }
    if (EditorTasteGemeinsam(
            Key, Shift, *Notebook, S.tblArtikel, [this](bool Vor) { focusNextPrevChild(Vor); },
            [this] { CloseForm(); }, [this] { return S.ZeileAbgeben(); })) {
        return;
    }
    EditorTasteDatensatz(*this, Key, Shift, [this] { S.Loeschen(); }, [this] { return S.NeueLeistung(); });
}

// Watches the number edit and the two reference fields for focus changes. The event is passed on
// to TForm in every case, so the controls still receive it.
bool TfrmLeistung::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edNummer) {
        ArtikelNummerEreignis(Event, [this] { edNummerEnter(); }, [this] { edNummerExit(); });
    } else if ((Watched == _DBEditButton1 || Watched == _DBEditButton2) && Event->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(Event)->reason() != Qt::ActiveWindowFocusReason &&
               static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason) {
        // Only the user's own move on leaves the reference: the box that
        // names an unknown number takes the activation, not the field.
        auto* Feld = static_cast<T_DBEditButton*>(Watched);
        // A refused number brings the focus back to the field, the same check the hand-in of a
        // command makes, but without EAbort.
        if (!S.ReferenzVerlassen(Watched == _DBEditButton1 ? 1 : 2, Feld->text()))
            Feld->setFocus();
    }
    return TForm::eventFilter(Watched, Event);
}

void LeistungsDateiOeffnen(QWidget* Owner)
{
    // The editor lives on the stack, so its destructor runs as soon as the modal loop returns.
    TfrmLeistung Editor(Owner);
    Editor.Vorbereiten();
    Editor.ShowModal();
}
