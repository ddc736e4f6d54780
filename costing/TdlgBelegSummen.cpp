/*
 * Builds the voucher totals dialog in code and keeps its labels in step with the sum record of a
 * TBelegSummen calculator. While the pages are built, WertLabel registers each value label under a
 * field name, and Anzeigen later walks that registry and writes the formatted values. The
 * constructor makes the widgets first and the calculator second; an AfterPost hook on tSum then
 * refreshes the labels whenever the record is posted. CalcTotals, CalcJobEvaluation and
 * RecalcTotals derive MitBewertung anew from the number of tabs, so removing the evaluation page
 * also switches that part of the computing off. Closing with OK may write the patient's share back
 * to the voucher.
 */
#include "costing/TdlgBelegSummen.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanSitzung.h"
#include "platform/os/Format.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}


}  // namespace

// ---------------------------------------------------------------------------

TRadioGruppe::TRadioGruppe(const QString& Titel, const QStringList& Eintraege, QWidget* Parent)
    : QGroupBox(Titel, Parent)
{
    auto* Layout = new QVBoxLayout(this);
    for (const QString& Eintrag : Eintraege) {
        // Radio buttons with the same parent exclude one another in Qt, so no button group is
        // needed. Knoepfe keeps the order of Eintraege, and that order is the item index.
        auto* Knopf = new QRadioButton(Eintrag, this);
        Layout->addWidget(Knopf);
        Knoepfe << Knopf;
    }
}

// The index is read from the buttons at every call and not stored, so a click and SetItemIndex
// cannot disagree. A new group answers -1, since the constructor checks no button.
int TRadioGruppe::ItemIndex() const
{
    for (int i = 0; i < Knoepfe.size(); ++i)
        if (Knoepfe[i]->isChecked())
            return i;
    return -1;
}

// An index outside the list leaves the present choice as it is. With two entries, 2 changes
// nothing, and -1 does not clear the selection.
void TRadioGruppe::SetItemIndex(int Index)
{
    if (Index >= 0 && Index < Knoepfe.size())
        Knoepfe[Index]->setChecked(true);
}

// ---------------------------------------------------------------------------

TdlgBelegSummen::TdlgBelegSummen(TfrmMain& Host, QWidget* Owner) : TForm(Owner), H(Host)
{
    setWindowTitle(S("Beleg-Summen"));
    SetKeyPreview(true);
    // Must run before FormCreate, which counts the tabs and fills the labels made here.
    SeiteAufbauen();
    FormCreate();
}

TdlgBelegSummen::~TdlgBelegSummen() = default;

void TdlgBelegSummen::SeiteAufbauen()
{
    auto* Haupt = new QHBoxLayout(this);
    tbSummen = new QTabWidget(this);
    Haupt->addWidget(tbSummen, 1);
    // The pages start without a parent; addTab hands them to the tab widget.
    tshPatientenanteil = new QWidget();
    tshAuftragsbewertung = new QWidget();
    tbSummen->addTab(tshPatientenanteil, S("Patientenanteil"));
    tbSummen->addTab(tshAuftragsbewertung, S("Auftragsbewertung"));

    auto* Seite = new QGridLayout(tshPatientenanteil);
    pnlVorkalkulation = new QGroupBox(S("Vorkalkulation der Behandlung"), tshPatientenanteil);
    pnlRechnung = new QGroupBox(S("Rechnungs-Beträge"), tshPatientenanteil);
    pnlLaborDetails = new QGroupBox(S("Laborkosten-Details"), tshPatientenanteil);
    VorkalkulationAufbauen();
    RechnungAufbauen();
    LaborDetailsAufbauen();
    BewertungAufbauen();
    Seite->addWidget(pnlVorkalkulation, 0, 0, 2, 1);
    Seite->addWidget(pnlRechnung, 0, 1);
    Seite->addWidget(pnlLaborDetails, 1, 1);
    // pnlVorkalkulation alone starts visible. FormShow asks whether that panel is hidden before it
    // scales the evaluation, so hiding it has an effect on the other page too.
    pnlRechnung->hide();
    pnlLaborDetails->hide();
    auto* Optionen = new QWidget(tshPatientenanteil);
    Seite->addWidget(Optionen, 2, 0, 1, 2);
    auto* OptLayout = new QGridLayout(Optionen);
    chbLaborBeleg = new QCheckBox(S("Laborkalkulation"), Optionen);
    chbPatAnteil = new QCheckBox(S("Mit Patientenanteil"), Optionen);
    chbPraxisBeleg = new QCheckBox(S("Praxiskalkulation"), Optionen);
    chbInfoText = new QCheckBox(S("Mit Info-Texten"), Optionen);
    rgrPatAusdruck = new TRadioGruppe(S("Anzahl der zu druckenden Bilder"), {S("2 Bilder"), S("3 Bilder")}, Optionen);
    rgrFormat = new TRadioGruppe(S("Format"), {S("Hochformat"), S("Querformat")}, Optionen);
    rgrPatTexte = new TRadioGruppe(S("Patienteninfotexte"), {S("Langform"), S("Kurzform")}, Optionen);
    lblPatLang = new QLabel(S("Sprache"), Optionen);
    cbPatLang = new QComboBox(Optionen);
    OptLayout->addWidget(chbPatAnteil, 0, 0);
    OptLayout->addWidget(chbInfoText, 1, 0);
    OptLayout->addWidget(chbLaborBeleg, 2, 0);
    OptLayout->addWidget(chbPraxisBeleg, 3, 0);
    OptLayout->addWidget(rgrPatAusdruck, 0, 1, 4, 1);
    OptLayout->addWidget(rgrFormat, 0, 2, 4, 1);
    OptLayout->addWidget(rgrPatTexte, 0, 3, 4, 1);
    OptLayout->addWidget(lblPatLang, 0, 4);
    OptLayout->addWidget(cbPatLang, 1, 4);
    for (QWidget* W : std::initializer_list<QWidget*>{chbLaborBeleg, chbPatAnteil, chbPraxisBeleg, chbInfoText,
                                                      rgrPatAusdruck, rgrFormat, rgrPatTexte, lblPatLang, cbPatLang})
        W->hide();

    // The buttons stand in a column of their own; the help button moves
    // with the page shown.
    auto* Knoepfe = new QWidget(this);
    Knoepfe->setFixedWidth(100);
    Haupt->addWidget(Knoepfe);
    btnOK = new QPushButton(S("OK"), Knoepfe);
    btnAbbrechen = new QPushButton(S("Abbrechen"), Knoepfe);
    btnHilfe = new QPushButton(S("&Hilfe"), Knoepfe);
    btnOK->setGeometry(8, 8, 88, 25);
    btnAbbrechen->setGeometry(8, 38, 88, 25);
    btnHilfe->setGeometry(8, 104, 88, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });
    // Connected only after the tabs and btnHilfe exist: adding the first tab already emits
    // currentChanged, and tbSummenChange moves btnHilfe.
    connect(tbSummen, &QTabWidget::currentChanged, this,
            [this](int Index) { AtControlEdge([&] { tbSummenChange(Index); }); });
    // Every index change that gets through writes to Settings, which is why SprachenZeigen fills
    // the box with its signals blocked.
    connect(cbPatLang, &QComboBox::currentIndexChanged, this,
            [this](int) { AtControlEdge([&] { cbPatLangChange(); }); });
}

// Makes a right-aligned label and registers it under Feld. The label stays empty until Anzeigen
// finds a field of that name in the sum record, so a misspelt name shows as a blank cell and
// raises no error.
QLabel* TdlgBelegSummen::WertLabel(const QString& Feld, QWidget* Parent)
{
    auto* L = new QLabel(Parent);
    L->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L->setMinimumWidth(80);
    // Werte is a multimap because one field can stand in several places: "GesamtBrutto" has a
    // label in the pre-calculation and another in the invoice panel.
    Werte.emplace(Feld, L);
    return L;
}

void TdlgBelegSummen::VorkalkulationAufbauen()
{
    auto* G = new QGridLayout(pnlVorkalkulation);
    int Zeile = 0;
    // Captures the row counter by reference, so each call fills one row and moves on; the order of
    // the calls below is the order on screen.
    auto Reihe = [&](const char* Text, const char* Feld) {
        G->addWidget(new QLabel(S(Text), pnlVorkalkulation), Zeile, 0);
        G->addWidget(WertLabel(S(Feld), pnlVorkalkulation), Zeile, 1);
        ++Zeile;
    };
    Reihe("Vertragliche Laborkosten", "KasseBrutto");
    Reihe("Außervertragliche Laborkosten", "PrivatBrutto");
    Reihe("Material Labor", "MaterialBrutto");
    Reihe("Gesamt Labor", "GesamtBrutto");
    Reihe("Vertragliche Honorarleistungen", "PraxisKasse");
    Reihe("Außervertragliche Honorarleistungen", "PraxisPrivat");
    Reihe("Material Praxis", "PraxisMaterial");
    Reihe("Gesamt Praxis", "PraxisGesamt");
    G->addWidget(new QLabel(S("Abzüglich Festzuschüsse Kasse"), pnlVorkalkulation), Zeile++, 0, 1, 2);
    // The subsidy rows are laid out in advance and hidden; Anzeigen shows as many as the
    // calculator has numbers for.
    for (int i = 0; i < TBelegSummen::ZuschussZeilen; ++i) {
        lblFestzuschuss[i] = new QLabel(pnlVorkalkulation);
        // The number is padded to two digits: i = 0 gives "Festzuschuss01" and i = 9 gives
        // "Festzuschuss10". "Festzuschuss" without a number is a field of its own, used further
        // down.
        lblFestzuschussWert[i] =
            WertLabel(QStringLiteral("Festzuschuss%1").arg(i + 1, 2, 10, QLatin1Char('0')), pnlVorkalkulation);
        G->addWidget(lblFestzuschuss[i], Zeile, 0);
        G->addWidget(lblFestzuschussWert[i], Zeile, 1);
        lblFestzuschuss[i]->hide();
        lblFestzuschussWert[i]->hide();
        ++Zeile;
    }
    Reihe("Gesamt Festzuschuss", "FestzuschussGesamt");
    Reihe("Bonus", "FestzuschussBonus");
    Reihe("Anteil Festzuschuss Kasse", "Festzuschuss");
    Reihe("Anteil Patient Gesamt", "VersGesamt");
}

// The field name of a cell is joined from its column group and its row field: s = 1 and z = 4 give
// "KasseMwst" at row 5, column 2. Zeilen and Felder run in parallel, as do Spalten and Gruppen, so
// a change to one array needs the same change in its partner.
void TdlgBelegSummen::RechnungAufbauen()
{
    auto* G = new QGridLayout(pnlRechnung);
    const char* Spalten[] = {"Regelversorgung", "Therapieplan Kasse", "Therapieplan Privat"};
    const char* Gruppen[] = {"Kassenplan", "Kasse", "Privat"};
    const char* Zeilen[] = {"Leistung", "Zuschl./Rabatt", "Material", "Netto", "MwSt.", "Brutto"};
    const char* Felder[] = {"Leistung", "Rabatt", "Material", "Netto", "Mwst", "Brutto"};
    for (int s = 0; s < 3; ++s)
        G->addWidget(new QLabel(S(Spalten[s]), pnlRechnung), 0, s + 1);
    for (int z = 0; z < 6; ++z) {
        G->addWidget(new QLabel(S(Zeilen[z]), pnlRechnung), z + 1, 0);
        for (int s = 0; s < 3; ++s)
            G->addWidget(WertLabel(S(Gruppen[s]) + S(Felder[z]), pnlRechnung), z + 1, s + 1);
    }
    // Rows 7 and 8 follow the title row 0 and the six value rows 1 to 6.
    G->addWidget(new QLabel(S("Kassensumme"), pnlRechnung), 7, 0);
    G->addWidget(WertLabel(S("BezKasse"), pnlRechnung), 7, 1);
    G->addWidget(new QLabel(S("Ausführungssumme"), pnlRechnung), 8, 0);
    G->addWidget(WertLabel(S("GesamtBrutto"), pnlRechnung), 8, 1);
}

void TdlgBelegSummen::LaborDetailsAufbauen()
{
    auto* G = new QGridLayout(pnlLaborDetails);
    const char* Spalten[] = {"Anteil Kasse", "Anteil Privat", "Summe Gesamt"};
    const char* Gruppen[] = {"Kasse", "Privat", "Gesamt"};
    // Net, VAT and gross carry the suffix "Lab" and so are fields apart from those of the invoice
    // panel. The first three names have none: "KasseLeistung" and "PrivatLeistung" show the same
    // field in both panels.
    const char* Felder[] = {"Leistung", "Rabatt", "Material", "NettoLab", "MwstLab", "BruttoLab"};
    const char* Zeilen[] = {"Leistung", "Zuschl./Rabatt", "Material", "Netto", "MwSt.", "Brutto"};
    for (int s = 0; s < 3; ++s)
        G->addWidget(new QLabel(S(Spalten[s]), pnlLaborDetails), 0, s + 1);
    for (int z = 0; z < 6; ++z) {
        G->addWidget(new QLabel(S(Zeilen[z]), pnlLaborDetails), z + 1, 0);
        for (int s = 0; s < 3; ++s) {
            G->addWidget(WertLabel(S(Gruppen[s]) + S(Felder[z]), pnlLaborDetails), z + 1, s + 1);
        }
    }
}

// ---------------------------------------------------------------------------

void TdlgBelegSummen::FormCreate()
{
    tbSummen->setCurrentIndex(0);
    // Both tabs exist at this point, so the calculator starts with the evaluation switched on.
    Rechner = std::make_unique<TBelegSummen>(H, tbSummen->count() >= 2);
    // The hook can be set only once the calculator exists, so whatever its constructor computed
    // needs the explicit Anzeigen below.
    Rechner->tSum.AfterPost = [this](TDataSet&) { Anzeigen(); };
    Anzeigen();
    SprachenZeigen();
}

// Offers the language choice only while ChartActive is set and at least two languages are
// configured; otherwise the box stays hidden and Settings keeps its values. An entry has the form
// "Name=number", and the box shows the part before the "=".
void TdlgBelegSummen::SprachenZeigen()
{
    lblPatLang->hide();
    cbPatLang->hide();
    const QStringList Sprachen = Settings.PatientLanguages.value_or(QStringList());
    if (!ChartActive || Sprachen.size() <= 1)
        return;
    // Without the blocker the first addItem would select index 0 and run cbPatLangChange, which
    // would overwrite Settings.PatientLanguage before it is read below.
    const QSignalBlocker Stumm(cbPatLang);
    cbPatLang->clear();
    for (const QString& Eintrag : Sprachen)
        cbPatLang->addItem(Eintrag.section(QLatin1Char('='), 0, 0));
    lblPatLang->show();
    cbPatLang->show();
    cbPatLang->setCurrentIndex(Settings.PatientLanguage);
    // The blocked signals did not report the new index, so prefix and character set are derived
    // here by a direct call.
    cbPatLangChange();
}

// An entry whose character set is no number counts as character set 0.
void TdlgBelegSummen::cbPatLangChange()
{
    const int Index = cbPatLang->currentIndex();
    // Index 0 is the language without a prefix; 3 gives "L3". From 10 upwards the prefix is empty
    // again.
    Settings.PatientLanguagePrefix = Index >= 1 && Index <= 9 ? QStringLiteral("L%1").arg(Index) : QString();
    int Zeichensatz = 0;
    const QString Name = cbPatLang->currentText();
    // The character set is looked up by name and the first match wins, so two entries of the same
    // name share the number of the first.
    for (const QString& Eintrag : Settings.PatientLanguages.value_or(QStringList())) {
        if (Eintrag.section(QLatin1Char('='), 0, 0) == Name) {
            bool Ok = false;
            const int Wert = Eintrag.section(QLatin1Char('='), 1).trimmed().toInt(&Ok);
            Zeichensatz = Ok ? Wert : 0;
            break;
        }
    }
    Settings.PatientLanguageCharset = Zeichensatz;
    // With nothing selected the index is -1, and the stored choice is kept.
    if (Index >= 0)
        Settings.PatientLanguage = Index;
}

// Writes the current sum record to the labels. It runs after each post of tSum, after the
// computing methods that do not rely on a post, and again when the dialog is shown.
void TdlgBelegSummen::Anzeigen()
{
    TTempTable& T = Rechner->tSum;
    for (auto& [Feld, Label] : Werte) {
        const TField* F = T.FindField(Feld);
        // A label whose field is not in the record keeps its text.
        if (!F)
            continue;
        // A null field shows as blank, which keeps "no value" apart from an amount of zero.
        Label->setText(F->IsNull() ? QString() : FormatFloat(F->DisplayFormat, F->AsFloat()));
    }
    for (int i = 0; i < TBelegSummen::ZuschussZeilen; ++i) {
        // With three subsidy numbers, rows 0 to 2 show and the others are hidden. Numbers beyond
        // ZuschussZeilen get no row.
        const bool Sichtbar = i < Rechner->ZuschussNummern.size();
        lblFestzuschuss[i]->setText(Sichtbar ? Rechner->ZuschussNummern[i] : QString());
        lblFestzuschuss[i]->setVisible(Sichtbar);
        lblFestzuschussWert[i]->setVisible(Sichtbar);
    }
    BewertungAnzeigen();
}

QString TdlgBelegSummen::Anzeige(const QString& Feld) const
{
    // If a field has several labels, it does not matter which one is found, since Anzeigen gives
    // them the same text.
    const auto Gefunden = Werte.find(Feld);
    return Gefunden == Werte.end() ? QString() : Gefunden->second->text();
}

void TdlgBelegSummen::AuftragsbewertungEntfernen()
{
    const int Index = tbSummen->indexOf(tshAuftragsbewertung);
    // removeTab takes the page out of the tabs but does not delete it, so pointers such as
    // lblErgebnis and TrackBar1 stay valid. A second call finds index -1 and removes nothing.
    if (Index >= 0)
        tbSummen->removeTab(Index);
    Rechner->MitBewertung = false;
}

void TdlgBelegSummen::CalcTotals()
{
    // Two tabs mean the evaluation is wanted; after AuftragsbewertungEntfernen the count is 1 and
    // the flag becomes false.
    Rechner->MitBewertung = tbSummen->count() >= 2;
    Rechner->CalcTotals();
    Anzeigen();
}

void TdlgBelegSummen::ShowSubsidies()
{
    Rechner->ShowSubsidies();
    Anzeigen();
}

// Does not refresh the labels itself; they follow through the AfterPost hook when tSum is posted.
void TdlgBelegSummen::CalcPatientShare()
{
    Rechner->CalcPatientShare();
}

void TdlgBelegSummen::CalcJobEvaluation()
{
    Rechner->MitBewertung = tbSummen->count() >= 2;
    Rechner->CalcJobEvaluation();
}

void TdlgBelegSummen::RecalcTotals()
{
    Rechner->MitBewertung = tbSummen->count() >= 2;
    Rechner->RecalcTotals();
    Anzeigen();
}

// The job evaluation of a credit note means nothing: its page stays closed.
void TdlgBelegSummen::tbSummenChange(int Index)
{
    // The setCurrentIndex(0) below emits currentChanged again; the flag ends that nested call at
    // once.
    if (SeiteWirdGesetzt)
        return;
    // The page is checked as well as the index, because another page could stand at index 1 once
    // the evaluation is removed.
    const bool Zweite = Index == 1 && tbSummen->widget(1) == tshAuftragsbewertung;
    const TDataSet& B = H.tblBelege;
    if (Zweite && B.Active() && !B.IsEmpty() && B.FieldByName(S("BelegTyp")).AsInteger() == 1) {
        SeiteWirdGesetzt = true;
        tbSummen->setCurrentIndex(0);
        SeiteWirdGesetzt = false;
        btnHilfe->move(btnHilfe->x(), 104);
        ShowMessage(S("Die Auftragsbewertung kann bei Gutschriften nicht angewählt werden!"));
        return;
    }
    // "Abbrechen" ends at 38 + 25 = 63, so at 68 the help button sits right below it on the
    // evaluation page; on the other page it stands lower, at 104.
    btnHilfe->move(btnHilfe->x(), Zweite ? 68 : 104);
}


// "OK" with the patient's share puts the voucher's share back to the value
// it had at creation; the fixed-cost fields of the voucher stay untouched.
void TdlgBelegSummen::FormClose(TCloseAction&)
{
    if (ModalResult() != mrOk || !chbPatAnteil->isChecked())
        return;
    TBelegTable& B = H.tblBelege;
    if (!B.Active() || B.IsEmpty())
        return;
    TField& Anteil = B.FieldByName(S("PatAnteil"));
    // An unchanged share must not put the voucher into edit mode.
    if (!IsNonZeroAmount(Anteil.AsFloat() - Rechner->GemerktePatAnteil))
        return;
    // A record already being edited or inserted is kept in that state. Nothing here posts the
    // change; that is left to the code that owns the voucher.
    if (B.State() != dsEdit && B.State() != dsInsert)
        B.Edit();
    Anteil.SetAsFloat(Rechner->GemerktePatAnteil);
}

void TdlgBelegSummen::FormKeyDown(int& Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter && Key != Qt::Key_Escape)
        return;
    // A focused item view such as grdKalk keeps Enter and Escape for itself.
    if (qobject_cast<QAbstractItemView*>(QApplication::focusWidget()))
        return;
    if (Key == Qt::Key_Escape) {
        SetModalResult(mrCancel);
    } else {
        // Enter walks through the controls, although OK is the default button.
        focusNextChild();
    }
    // Key 0 marks the stroke as used.
    Key = 0;
}
