/*
 * Asks for a side of the catalogue, a range of groups, a range of symbols and a set of line
 * categories, and turns them into report file, formulas and selection text for PrintReport. The
 * combo handlers write the chosen ranges into one shared state record; Drucken reads them from
 * there and takes the ticks straight from the boxes. Filling runs downwards: the groups set the
 * group range, that range decides whether the symbol combos show, and filling those sets the
 * symbol range. A change at one step therefore has to be followed by the handler of that step.
 */
#include "plan/TdlgPlanJumListe.h"

#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "plan/KatalogListen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Slot in the print settings for preview, printer, number of copies and Querdruck; PrintReport
// gets the same number, so the values stay in step.
constexpr int DruckKlasse = 7;

// Gives the value stored with the selected item, not its row number, and 0 when nothing is
// selected, as in an empty combo.
int Position(const QComboBox* C)
{
    return C->currentIndex() >= 0 ? C->currentData().toInt() : 0;
}

// The range of symbols of one group: first and last.
void Fuellen(QComboBox* C, TTable& T, const QString& Text)
{
    // Cleared before the test, so a table that is not open leaves an empty combo instead of the
    // entries of an earlier fill.
    C->clear();
    if (!T.Active())
        return;
    // Walks the rows the table shows at the moment, so a range set beforehand limits the entries.
    // The cursor ends up behind the last row. Position travels as item data and is read back by
    // the helper above.
    for (T.First(); !T.Eof(); T.Next())
        C->addItem(T.FieldByName(Text).AsString(), T.FieldByName(QStringLiteral("Position")).AsInteger());
}
}  // namespace

TPlanJumListeZustand& PlanJumListeZustand()
{
    // Built on the first call and then the same record for each caller, so two open dialogs would
    // overwrite each other's ranges.
    static TPlanJumListeZustand Zustand;
    return Zustand;
}

// Widgets come first, then signals and layout, and the tables last, because the two fill calls at
// the end already show, hide and fill the controls.
TdlgPlanJumListe::TdlgPlanJumListe(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("dlgPlanJumListe"));
    setWindowTitle(QStringLiteral("Planungsjumbo-Liste"));
    HelpContext = 9999;
    SetKeyPreview(true);

    cbPraxis = new QComboBox(this);
    cbPraxis->setObjectName(QStringLiteral("cbPraxis"));
    // The order is fixed: the index separates laboratory (0 to 2) from practice (3 to 5) in
    // cbPraxisChange and is handed to PlanJumListeReport and to the selection.
    cbPraxis->addItems({QStringLiteral("Labor gesamt"), QStringLiteral("Labor, nur Kasse"),
                        QStringLiteral("Labor, nur MKV"), QStringLiteral("Praxis gesamt"),
                        QStringLiteral("Praxis, nur Kasse"), QStringLiteral("Praxis, nur MKV")});
    auto Kombi = [this](const char* Name) {
        auto* C = new QComboBox(this);
        C->setObjectName(QLatin1String(Name));
        C->setMaxVisibleItems(12);
        C->setMinimumContentsLength(16);
        return C;
    };
    cbVonGruppe = Kombi("cbVonGruppe");
    cbBisGruppe = Kombi("cbBisGruppe");
    cbVonJumbo = Kombi("cbVonJumbo");
    cbBisJumbo = Kombi("cbBisJumbo");
    lblVonJumbo = new QLabel(QStringLiteral("von Jumbo"), this);
    lblBisJumbo = new QLabel(QStringLiteral("bis Jumbo"), this);

    // Registers the box together with the number that Boxen passes on. The numbers are not unique:
    // 5 and 6 each belong to one laboratory box and one practice box, and cbPraxisChange shows
    // just one of the two. fromUtf8 is needed for captions with umlauts.
    auto Box = [this](const char* Name, const char* Text, int FunAest, bool An) {
        auto* B = new QCheckBox(QString::fromUtf8(Text), this);
        B->setObjectName(QLatin1String(Name));
        B->setChecked(An);
        Kategorien.emplace_back(B, FunAest);
        return B;
    };
    chbObligat = Box("chbObligat", "Obligatorisch", 0, true);
    chbAest = Box("chbAest", "Ästhetik", 1, true);
    chbFun = Box("chbFun", "Funktion", 2, true);
    chbWahl = Box("chbWahl", "Wahlpos.", 3, false);
    chbAusblend = Box("chbAusblend", "Ausgeblendet", 4, false);
    chbKA = Box("chbKA", "Kostenaufstellung", 5, false);
    chbNichtAbd = Box("chbNichtAbd", "Nicht bei Abdingung", 5, false);
    chbPatBeleg = Box("chbPatBeleg", "Patientenbeleg", 6, false);
    chbNurAbd = Box("chbNurAbd", "Nur bei Abdingung", 6, false);
    chbNurAbdGru = Box("chbNurAbdGru", "Nur Abd. andere Gruppe", 7, false);
    chbNichtAbdGru = Box("chbNichtAbdGru", "Nicht Abd. andere Gruppe", 8, false);
    chbNurAbdGes = Box("chbNurAbdGes", "Nur Abd. gesund", 9, false);
    chbNichtAbdGes = Box("chbNichtAbdGes", "Nicht Abd. gesund", 10, false);
    chbSeitenweise = new QCheckBox(QStringLiteral("Jumbo auf neue Seite"), this);
    chbSeitenweise->setObjectName(QStringLiteral("chbSeitenweise"));
    chbVorschau = new QCheckBox(QStringLiteral("Vorschau"), this);
    chbVorschau->setObjectName(QStringLiteral("chbVorschau"));

    OKBtn = new QPushButton(QStringLiteral("&Drucken"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Hilfe"), this);
    // Without auto-default Qt does not choose one of these as the button that Enter presses in a
    // dialog; FormKeyDown deals with the keys instead.
    for (QPushButton* B : {OKBtn, CancelBtn, HelpBtn})
        B->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, [this] { AtControlEdge([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { CallMsgHelpHandler(HelpContext); });
    // activated fires on a choice by the user and not on setCurrentIndex, so the fill methods can
    // preselect entries without setting off the handlers, but must call them themselves.
    connect(cbPraxis, &QComboBox::activated, this, [this] { cbPraxisChange(); });
    for (QComboBox* C : {cbVonGruppe, cbBisGruppe})
        connect(C, &QComboBox::activated, this, [this] { AtControlEdge([this] { GruppeGewaehlt(); }); });
    for (QComboBox* C : {cbVonJumbo, cbBisJumbo})
        connect(C, &QComboBox::activated, this, [this] { SymbolGewaehlt(); });

    auto* Bereich = new QGridLayout;
    Bereich->addWidget(new QLabel(QStringLiteral("Liste"), this), 0, 0);
    Bereich->addWidget(cbPraxis, 0, 1, 1, 3);
    Bereich->addWidget(new QLabel(QStringLiteral("von Gruppe"), this), 1, 0);
    Bereich->addWidget(cbVonGruppe, 1, 1);
    Bereich->addWidget(new QLabel(QStringLiteral("bis Gruppe"), this), 1, 2);
    Bereich->addWidget(cbBisGruppe, 1, 3);
    Bereich->addWidget(lblVonJumbo, 2, 0);
    Bereich->addWidget(cbVonJumbo, 2, 1);
    Bereich->addWidget(lblBisJumbo, 2, 2);
    Bereich->addWidget(cbBisJumbo, 2, 3);
    auto* Boxen = new QGridLayout;
    int i = 0;
    // Fills the grid downwards in columns of seven: chbObligat (i = 0) lands in row 0, column 0,
    // and chbPatBeleg (i = 7) starts the second column at row 0, column 1.
    for (const auto& [B, FunAest] : Kategorien) {
        Boxen->addWidget(B, i % 7, i / 7);
        ++i;
    }
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addWidget(chbSeitenweise);
    Knoepfe->addWidget(chbVorschau);
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(OKBtn);
    Knoepfe->addWidget(CancelBtn);
    Knoepfe->addWidget(HelpBtn);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Bereich);
    Layout->addLayout(Boxen);
    Layout->addLayout(Knoepfe);

    tblGruppe.Name = QStringLiteral("tblGruppe");
    tblGruppe.SetDatabaseName(QStringLiteral("Daruze"));
    tblGruppe.SetTableName(QStringLiteral("GZSGRUPPE.DB"));
    // Position leads the index, so the first and last combo entries are the two ends of the group
    // range.
    tblGruppe.SetIndexFieldNames(QStringLiteral("Position;Bezeichnung"));
    tblSymbol.Name = QStringLiteral("tblSymbol");
    tblSymbol.SetDatabaseName(QStringLiteral("VozevaRaved"));
    tblSymbol.SetTableName(QStringLiteral("GZSJumSym.DB"));
    // Gruppe has to be the leading index field, because SymboleFuellen sets its range on that
    // field alone.
    tblSymbol.SetIndexFieldNames(QStringLiteral("Gruppe;Position"));
    tblGruppe.Open();
    tblSymbol.Open();
    // Just the starting value; Drucken reads the box, so the user's tick wins over the setting.
    chbVorschau->setChecked(Settings.Vorschau[DruckKlasse]);
    cbPraxis->setCurrentIndex(0);
    cbPraxisChange();
    GruppenFuellen();
}

TdlgPlanJumListe::~TdlgPlanJumListe() = default;

int TdlgPlanJumListe::Execute(int Liste)
{
    // Stored before the check, so the record also holds the number of a list that is then refused.
    PlanJumListeZustand().ListeNr = Liste;
    if (Liste != 0) {
        ShowMessage(QStringLiteral("Liste Nr. [%1] nicht vorhanden!").arg(Liste));
        SetModalResult(mrOk);
        return mrOk;
    }
    setWindowTitle(QStringLiteral("Planungsjumbo-Liste"));
    return ShowModal();
}

void TdlgPlanJumListe::cbPraxisChange()
{
    // A box hidden here keeps its tick, which is why Boxen reports the visibility beside the tick.
    const bool Labor = cbPraxis->currentIndex() <= 2;
    chbKA->setVisible(Labor);
    chbPatBeleg->setVisible(Labor);
    for (QCheckBox* B : {chbNichtAbd, chbNurAbd, chbNurAbdGru, chbNichtAbdGru, chbNurAbdGes, chbNichtAbdGes})
        B->setVisible(!Labor);
}

void TdlgPlanJumListe::FormShow()
{
    // Each showing starts again with the full range of groups; a range picked before is replaced.
    GruppenFuellen();
}

// The whole range of groups: first to last.
void TdlgPlanJumListe::GruppenFuellen()
{
    Fuellen(cbVonGruppe, tblGruppe, QStringLiteral("Bezeichnung"));
    Fuellen(cbBisGruppe, tblGruppe, QStringLiteral("Bezeichnung"));
    cbVonGruppe->setCurrentIndex(cbVonGruppe->count() > 0 ? 0 : -1);
    // On an empty combo count() - 1 is -1, which Qt takes as no selection.
    cbBisGruppe->setCurrentIndex(cbBisGruppe->count() - 1);
    if (cbVonGruppe->count() > 0)
        tblGruppe.First();
    // Called by hand to bring the stored range and the symbol combos in line with the new
    // preselection.
    GruppeGewaehlt();
}

void TdlgPlanJumListe::GruppeGewaehlt()
{
    TPlanJumListeZustand& Z = PlanJumListeZustand();
    Z.GruppeVon = Position(cbVonGruppe);
    Z.GruppeBis = Position(cbBisGruppe);
    // Symbols can be narrowed only inside one group. From 3 to 3 shows the symbol combos, from 3
    // to 5 hides them. The count test is needed because two empty combos both give 0 and would
    // otherwise pass for one group.
    const bool EineGruppe = cbVonGruppe->count() > 0 && Z.GruppeVon == Z.GruppeBis;
    for (QWidget* W : std::initializer_list<QWidget*>{lblVonJumbo, lblBisJumbo, cbVonJumbo, cbBisJumbo})
        W->setVisible(EineGruppe);
    if (EineGruppe)
        SymboleFuellen();
}

// The symbols of the chosen group, first to last.
void TdlgPlanJumListe::SymboleFuellen()
{
    // Lifts any range, so that the search below runs over the whole group table.
    tblGruppe.CancelRange();
    // Stays -1 when no row carries the position; the symbol range is then set on -1 as well.
    int Gruppe = -1;
    for (tblGruppe.First(); !tblGruppe.Eof(); tblGruppe.Next())
        if (tblGruppe.FieldByName(QStringLiteral("Position")).AsInteger() == PlanJumListeZustand().GruppeVon) {
            // The state holds the group's Position, while the symbols refer to its Counter, so the
            // one has to be translated into the other.
            Gruppe = tblGruppe.FieldByName(QStringLiteral("Counter")).AsInteger();
            break;
        }
    // Must precede the two fills, which would otherwise list the symbols of other groups too.
    tblSymbol.SetRange({Gruppe}, {Gruppe});
    Fuellen(cbVonJumbo, tblSymbol, QStringLiteral("Bezeichnung"));
    Fuellen(cbBisJumbo, tblSymbol, QStringLiteral("Bezeichnung"));
    cbVonJumbo->setCurrentIndex(cbVonJumbo->count() > 0 ? 0 : -1);
    cbBisJumbo->setCurrentIndex(cbBisJumbo->count() - 1);
    SymbolGewaehlt();
}

void TdlgPlanJumListe::SymbolGewaehlt()
{
    // Both ends become 0 when the group has no symbols.
    PlanJumListeZustand().SymbolVon = Position(cbVonJumbo);
    PlanJumListeZustand().SymbolBis = Position(cbBisJumbo);
}

QList<TKategorieBox> TdlgPlanJumListe::Boxen() const
{
    QList<TKategorieBox> L;
    // isHidden tells whether the box itself was hidden. isVisible would also be false for a shown
    // box as long as the window is not on screen.
    for (const auto& [B, FunAest] : Kategorien)
        L << TKategorieBox{FunAest, B->isChecked(), !B->isHidden()};
    return L;
}

void TdlgPlanJumListe::OKBtnClick()
{
    // Tested before anything is printed; the early return sets no modal result, so the dialog
    // stays open for another try.
    if (!PlanJumListeKategorieGewaehlt(Boxen())) {
        MessageBeep(TBeepKind::Information);
        MessageDlg(QStringLiteral("Bitte treffen Sie eine Auswahl (Obligatorisch, Ästhetik, ...)!"), mtInformation, mbOK);
        return;
    }
    ListeErstellen(*this, {OKBtn, CancelBtn, HelpBtn}, [this] { Drucken(); });
    SetModalResult(mrOk);
}

void TdlgPlanJumListe::Drucken()
{
    TPlanJumListeZustand& Z = PlanJumListeZustand();
    const int Eintrag = cbPraxis->currentIndex();
    Z.ReportDatei = PlanJumListeReport(Eintrag);
    const QStringList Formeln = PlanJumListeFormeln(chbSeitenweise->isChecked());
    TPlanJumListeWahl W;
    W.Eintrag = Eintrag;
    W.GruppeVon = Z.GruppeVon;
    W.GruppeBis = Z.GruppeBis;
    // Tells whether the symbol range counts. Going from one group to several hides the combos but
    // leaves SymbolVon and SymbolBis at their old values, so the numbers alone would mislead.
    W.SymboleSichtbar = !cbVonJumbo->isHidden();
    W.SymbolVon = Z.SymbolVon;
    W.SymbolBis = Z.SymbolBis;
    W.Boxen = Boxen();
    Z.Auswahl = PlanJumListeAuswahl(W);
    PrintReport(Settings.Drucker[DruckKlasse], Z.ReportDatei, Z.Auswahl, chbVorschau->isChecked(), &Formeln,
                Settings.DruckAnzahl[DruckKlasse], DruckKlasse, QString(), Settings.Querdruck[DruckKlasse]);
}

void TdlgPlanJumListe::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // ListenTaste gets the three actions as callbacks: move the focus, cancel, print. When it
    // reports the key as used, Key becomes 0 so that it is not processed further.
    if (ListenTaste(
            Key, Shift, [this](bool Vorwaerts) { Vorwaerts ? focusNextChild() : focusPreviousChild(); },
            [this] { SetModalResult(mrCancel); }, [this] { AtControlEdge([this] { OKBtnClick(); }); }))
        Key = 0;
}
