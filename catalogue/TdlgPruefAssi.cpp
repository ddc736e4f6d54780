/*
 * Lets the user edit the work copies of jumbos and their laboratory or practice lines,
 * recalculates the plan and shows the resulting positions and sums. The data and the decisions on
 * saving lie in the TPruefAssi held by Daten; the window binds controls to its sources and passes
 * clicks on. After a step that may change the mode, ModusAnzeigen brings the grid, the selection
 * combo and the mode buttons in line with Daten. Results are recalculated on showing, on request
 * and at every page change. Closing goes through SaveChanges or the question of AbbrechenFragen.
 */
#include "catalogue/TdlgPruefAssi.h"

#include "catalogue/KatalogCheck.h"
#include "catalogue/SeitenLayout.h"
#include "catalogue/ZeilenWerte.h"
#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "costing/LaborPositionen.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"
#include "platform/os/Format.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Two decimals and grouped thousands: 1234.5 is shown with a separator after the 1 and ends in 50,
// and zero keeps its two decimals.
QString Summe(double Wert)
{
    return FormatFloat(QStringLiteral("#,##0.00"), Wert);
}

}  // namespace

// ---------------------------------------------------------------------------
// Life of the window

TdlgPruefAssi::TAssiZeiger::TAssiZeiger(QWidget* Fenster)
{
    // Set and cleared by a member object, so the global pointer is also withdrawn when the
    // window's constructor throws after this point, for example in Oeffnen.
    dlgPruefAssi = Fenster;
}

TdlgPruefAssi::TAssiZeiger::~TAssiZeiger()
{
    dlgPruefAssi = nullptr;
}

// Pairs a field of the sums table with its caption, in the order shown. The constructor and
// ErgebnisseAnzeigen index this list by the position in lblSumme, so both must stay equally long.
const std::array<std::pair<const char*, const char*>, 9>& TdlgPruefAssi::SummenFelder()
{
    static const std::array<std::pair<const char*, const char*>, 9> Felder{{
        {"LaborKassePrivat", "Laborleistungen"},
        {"LaborMat", "Material"},
        {"LaborGesamt", "Labor gesamt"},
        {"PraxisKassePrivat", "Praxisleistungen"},
        {"PraxisMat", "Praxismaterial"},
        {"PraxisGesamt", "Praxis gesamt"},
        {"Festzuschuss", "Festzuschuss"},
        {"PatAnteil", "Patientenanteil"},
        {"Gesamt", "Gesamtsumme"},
    }};
    return Felder;
}

TdlgPruefAssi::TdlgPruefAssi(TPlanSitzung& Sitzung, QWidget* Owner)
    : TForm(Owner), Zeiger(this), Daten(std::make_unique<TPruefAssi>(Sitzung))
{
    setWindowTitle(S("Jumbo-Prüf-Assistent"));
    resize(1000, 700);
    SetKeyPreview(true);
    // The work copies first: a failed opening leaves no control bound to them.
    Daten->Oeffnen();

    auto* Haupt = new QHBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    Haupt->addWidget(PageControl1, 1);
    tshJumbo = new QWidget(PageControl1);
    tshLabor = new QWidget(PageControl1);
    tshPraxis = new QWidget(PageControl1);
    PageControl1->addTab(tshJumbo, S("&Jumbo"));
    PageControl1->addTab(tshLabor, S("&Labor"));
    PageControl1->addTab(tshPraxis, S("&Praxis"));
    JumboSeiteBauen(tshJumbo);
    ErgebnisSeitenBauen();

    auto* Seite = new QVBoxLayout;
    Haupt->addLayout(Seite);
    for (size_t i = 0; i < lblSumme.size(); ++i) {
        Seite->addWidget(new QLabel(QString::fromUtf8(SummenFelder()[i].second), this));
        lblSumme[i] = new QLabel(this);
        lblSumme[i]->setAlignment(Qt::AlignRight);
        // The label carries the name of the field it shows.
        lblSumme[i]->setObjectName(QLatin1String(SummenFelder()[i].first));
        Seite->addWidget(lblSumme[i]);
    }
    Seite->addStretch(1);
    btnNeuBerechnen = new QPushButton(S("Neu &berechnen"), this);
    btnUebernehmen = new QPushButton(S("&Übernehmen"), this);
    btnAbbrechen = new QPushButton(S("Abbrechen"), this);
    for (QPushButton* B : {btnNeuBerechnen, btnUebernehmen, btnAbbrechen}) {
        B->setAutoDefault(false);
        Seite->addWidget(B);
    }

    // Lets Daten bring the jumbo page to the front. If another page was showing, the switch also
    // runs PageControl1Change and with it a recalculation.
    Daten->JumboSeiteZeigen = [this] { PageControl1->setCurrentWidget(tshJumbo); };
    // Events are connected once all controls exist, since the handlers reach for labels, combos
    // and buttons of every page. The three calls that follow show the starting state, which no
    // event has reported.
    EreignisseVerbinden();
    ModusAnzeigen();
    NavigatorAnzeigen();
    BedingungenFreigeben();
}

TdlgPruefAssi::~TdlgPruefAssi()
{
    // The controls go before the cursors and sources they are bound to, and
    // the sources stop reporting to the window.
    for (TDataSource* D : {&Daten->dsJumbo, &Daten->dsZeilen}) {
        D->OnDataChange = nullptr;
        D->OnStateChange = nullptr;
    }
    // Only direct children are deleted, and each takes its own children with it. The list is a
    // copy, so deleting while walking it is sound.
    for (QWidget* W : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete W;
    // An exception leaving the destructor would end the program, so a failing close is dropped.
    try {
        Daten->Schliessen();
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// Building

void TdlgPruefAssi::JumboSeiteBauen(QWidget* Blatt)
{
    TPruefAssi& L = *Daten;
    grdJumbos = Platz(new TDBGrid(Blatt), 4, 4, 420, 150);
    grdJumbos->SetDataSource(&L.dsJumbo);
    grdJumbos->SetSelected({S("Planung\t6\tPlanung\tT"), S("Bezeichnung\t36\tJumbo\tT")});
    grdJumbos->SetReadOnly(true);
    lblNavigator = Beschriftung(Blatt, QString(), 4, 158, 300);

    btnLabor = Platz(new QPushButton(S("&Labor"), Blatt), 432, 4, 80, 25);
    btnPraxis = Platz(new QPushButton(S("&Praxis"), Blatt), 432, 32, 80, 25);
    // A button group is exclusive by default, so checking one mode button releases the other.
    auto* Modus = new QButtonGroup(Blatt);
    for (QPushButton* B : {btnLabor, btnPraxis}) {
        B->setCheckable(true);
        B->setAutoDefault(false);
        Modus->addButton(B);
    }
    btnLabor->setChecked(true);

    // As wide as the page allows: the name column and the practice "Faktor"
    // column need it for "Privat" and "Faktor" to be read without scrolling.
    grdZeilen = Platz(new TDBGrid(Blatt), 4, 182, 850, 180);
    grdZeilen->SetDataSource(&L.dsZeilen);
    EditorBauen(Blatt);
}

void TdlgPruefAssi::EditorBauen(QWidget* Blatt)
{
    TPruefAssi& L = *Daten;
    Beschriftung(Blatt, S("Nummer"), 520, 4, 60);
    edNummer = Platz(new T_DBEditButton(Blatt), 520, 24, 90);
    edNummer->SetDataSource(&L.dsZeilen);
    edNummer->SetDataField(S("Nummer"));

    // Each box with its tooth number beside it.
    const int ZahnBreite = 42;
    const auto& Z = KatalogZaehne();
    for (size_t i = 0; i < Z.size(); ++i) {
        // Upper jaw 18..11 21..28, lower jaw 48..41 31..38 as on the chart.
        const int Zahn = Z[i];
        // The tens digit is the quadrant, the ones digit the distance from the middle. Quadrants 1
        // and 4 count down towards the middle, 2 and 3 count up from it: 18 lands in column 0, 11
        // in 7, 21 in 8 and 28 in 15. Tooth 48 takes column 0 of the lower row.
        const int Quadrant = Zahn / 10, Stelle = Zahn % 10;
        const int Spalte = (Quadrant == 1 || Quadrant == 4) ? 8 - Stelle : 7 + Stelle;
        const int Zeile = Quadrant <= 2 ? 0 : 1;
        chbZahn[i] = Platz(new TKatalogCheck(QString::number(Zahn), Blatt), 4 + Spalte * ZahnBreite, 370 + Zeile * 22,
                           ZahnBreite);
        chbZahn[i]->setObjectName(QStringLiteral("chbZahn%1").arg(Zahn));
        chbZahn[i]->SetDataSource(&L.dsZeilen);
        // The field name is built from the tooth number, so tooth 18 is bound to "Zahn18".
        chbZahn[i]->SetDataField(QStringLiteral("Zahn%1").arg(Zahn));
    }
    // The right edge of the sixteen tooth columns plus a gap: 4 + 16 * 42 + 6 = 682.
    const int Knoepfe = 4 + 16 * ZahnBreite + 6;
    btnAlle = Platz(new QPushButton(S("Alle"), Blatt), Knoepfe, 370, 40);
    btnFZ = Platz(new QPushButton(S("FZ"), Blatt), Knoepfe, 394, 40);
    btnSZ = Platz(new QPushButton(S("SZ"), Blatt), Knoepfe + 44, 394, 40);
    for (QPushButton* B : {btnAlle, btnFZ, btnSZ})
        B->setAutoDefault(false);

    // Every combo is bound to dsZeilen, so it edits the current line of whichever mode is on; its
    // field must therefore exist in both line tables.
    const auto Combo = [&](const QString& Feld, const TWertListe& Werte, int X, int Y, int W) {
        auto* C = Platz(new TDBWertCombo(Blatt), X, Y, W);
        C->SetWerte(Werte);
        C->SetDataSource(&L.dsZeilen);
        C->SetDataField(Feld);
        return C;
    };
    // Each combo as wide as its longest entry: the conditions and the group
    // descriptions are read whole when chosen. The alternatives and the
    // further groups stand one under another.
    cbNotFlag = Combo(S("NotFlag"), WerteListe(PruefNotFlagTexte()), 4, 420, 240);
    // Starts with the laboratory texts; ModusAnzeigen exchanges the list whenever the mode is
    // shown.
    cbFunAest = Combo(S("FunAest"), WerteListe(PruefAuswahlTexte(false)), 250, 420, 180);
    cbBerech = Combo(S("JeZKQAM"), ZeilenBerechnung(), 434, 420, 84);
    cbMaxMengeAuf = Combo(S("MaxMengeAuf"), ZeilenMaximumJe(), 522, 420, 84);
    cbMaxMengeAuf->setToolTip(S("Maximalmenge je  Zahn, Quadrant, Kiefer oder Arbeit"));
    cbPrivat = Combo(S("Kostentraeger"), ZeilenKostentraeger(), 610, 420, 80);
    const TWertListe Flags = WerteListe(PruefFlagTexte());
    const int Gruppe = 72, GruppeBreite = 244, Flag = Gruppe + GruppeBreite + 4, FlagBreite = 228;
    // Condition rows stand 24 apart: the four alternatives at 446 to 518, "und nicht" at 542,
    // "und" at 566.
    const auto Zeile = [](int i) { return 446 + i * 24; };
    for (size_t i = 0; i < 4; ++i) {
        const int Y = Zeile(static_cast<int>(i));
        // The first alternative has no number in its field names: NotGruppe and Flag, then
        // NotGruppe1 and Flag1 up to 3. The "oder" labels begin with the second row, hence the
        // index i - 1.
        const QString Nr = i == 0 ? QString() : QString::number(i);
        if (i > 0)
            lblOder[i - 1] = Beschriftung(Blatt, S("oder :"), 4, Y, 66);
        luNotGruppe[i] = Combo(S("NotGruppe") + Nr, {}, Gruppe, Y, GruppeBreite);
        cbFlag[i] = Combo(S("Flag") + Nr, Flags, Flag, Y, FlagBreite);
    }
    lblAndNot = Beschriftung(Blatt, S("und nicht :"), 4, Zeile(4), 66);
    luAndNotGruppe = Combo(S("AndNotGruppe"), {}, Gruppe, Zeile(4), GruppeBreite);
    cbAndNotFlag = Combo(S("AndNotFlag"), Flags, Flag, Zeile(4), FlagBreite);
    lblAnd = Beschriftung(Blatt, S("und :"), 4, Zeile(5), 66);
    luAndGruppe = Combo(S("AndGruppe"), {}, Gruppe, Zeile(5), GruppeBreite);
    cbAndFlag = Combo(S("AndFlag"), Flags, Flag, Zeile(5), FlagBreite);
    // These six combos were made with empty lists and take their entries from the rows of
    // tblGruppe, which is why the data is opened before the page is built.
    for (TDBWertCombo* C : {luNotGruppe[0], luNotGruppe[1], luNotGruppe[2], luNotGruppe[3], luAndNotGruppe, luAndGruppe})
        C->FillFrom(L.tblGruppe, S("Counter"), S("Beschreibung"), false);
}

void TdlgPruefAssi::ErgebnisSeitenBauen()
{
    TPlanSitzung& Z = Daten->Sitzung;
    auto* LaborLayout = new QVBoxLayout(tshLabor);
    grdLabor = new TDBGrid(tshLabor);
    LaborLayout->addWidget(grdLabor);
    // Without a main window the source gets no table and the laboratory grid stays empty.
    if (frmMain)
        dsBTZeilen.SetDataSet(&frmMain->tblBTZeilen);
    grdLabor->SetDataSource(&dsBTZeilen);
    grdLabor->SetSelected({S("LNummer\t8\tNummer\tT"), S("Bezeichnung\t40\tBezeichnung\tT"), S("Menge\t8\tMenge\tT"),
                           S("Preis\t10\tE-Preis\tT"), S("GPreis\t10\tG-Preis\tT")});
    grdLabor->SetReadOnly(true);
    grdLabor->SetFooterVisible(true);

    auto* PraxisLayout = new QVBoxLayout(tshPraxis);
    grdPraxis = new TDBGrid(tshPraxis);
    PraxisLayout->addWidget(grdPraxis);
    // The practice positions come straight from the session, not from the work copies.
    dsZaPos.SetDataSet(&Z.tblTZaPos);
    grdPraxis->SetDataSource(&dsZaPos);
    grdPraxis->SetSelected({S("Nummer\t8\tNummer\tT"), S("Bezeichnung\t36\tBezeichnung\tT"), S("Menge\t8\tMenge\tT"),
                            S("Faktor\t8\tFaktor\tT"), S("WertKasse\t10\tKasse\tT"), S("WertPrivat\t10\tPrivat\tT"),
                            S("WertAbzug\t10\tAbzug\tT"), S("Gesamt\t10\tBetrag\tT")});
    grdPraxis->SetReadOnly(true);
    grdPraxis->SetFooterVisible(true);
}

// ---------------------------------------------------------------------------
// Events

void TdlgPruefAssi::EreignisseVerbinden()
{
    TPruefAssi& L = *Daten;
    // Both line tables get their display texts here once, so a change of mode needs no new
    // handlers.
    for (TTable* T : {&L.tblLaborZeilen, &L.tblPraxisZeilen}) {
        const auto Text = [T](const char* Feld, std::function<const TWertListe&()> Werte) {
            // The handler keeps its own copy of Werte, because the surrounding lambda is gone
            // after this pass of the loop while the field keeps calling.
            T->FieldByName(QLatin1String(Feld)).OnGetText = [Werte](TField& F, QString& Ergebnis, bool) {
                Ergebnis = WertText(Werte(), F);
            };
        };
        // The return type must be spelled out: without it the lambda would return a copy, and the
        // function object would pass on a reference to a temporary.
        Text("JeZKQAM", [] () -> const TWertListe& { return ZeilenBerechnung(); });
        Text("MaxMengeAuf", [] () -> const TWertListe& { return ZeilenMaximumJe(); });
        Text("Kostentraeger", [] () -> const TWertListe& { return ZeilenKostentraeger(); });
        // The selection texts depend on the table the field belongs to, not on the mode at the
        // time of display.
        const bool Praxis = T == &L.tblPraxisZeilen;
        T->FieldByName(S("FunAest")).OnGetText = [Praxis](TField& F, QString& Ergebnis, bool) {
            Ergebnis = WertText(WerteListe(PruefAuswahlTexte(Praxis)), F);
        };
        // The factor text is worked out by Daten from the row of the field's own table.
        T->FieldByName(S("Faktor")).OnGetText = [this](TField& F, QString& Ergebnis, bool) {
            Ergebnis = Daten->FaktorText(F.DataSet());
        };
    }
    grdZeilen->OnCalcCellColors = [](QObject*, TField* F, bool Markiert, TColor& Schrift, TColor&, bool& Fett) {
        if (!F)
            return;
        TZeilenSpalte Spalte = TZeilenSpalte::Andere;
        // Spalte is filled in by this call. A column it does not recognise keeps the grid's own
        // colours and weight.
        const TZellFarbe Farbe = ZeilenZellFarbe(*F, Spalte);
        if (Spalte == TZeilenSpalte::Andere)
            return;
        // In a selected cell of the factor column the warning colour is white instead of red; the
        // other recognised columns stay red even when selected.
        if (Farbe.Rot)
            Schrift = Markiert && Spalte == TZeilenSpalte::Faktor ? clWhite : clRed;
        Fett = Farbe.Fett;
    };

    L.dsJumbo.OnDataChange = [this](TDataSource&, const TField*) { NavigatorAnzeigen(); };
    L.dsJumbo.OnStateChange = [this](TDataSource&) { NavigatorAnzeigen(); };
    L.dsZeilen.OnDataChange = [this](TDataSource&, const TField* F) {
        // A null field means another record. Among single values only NotFlag decides whether the
        // further conditions apply, so other edits are passed over.
        if (!F || F->FieldName() == QLatin1String("NotFlag"))
            BedingungenFreigeben();
    };
    // The state counts as well: starting an insert in an empty table makes a line to edit before
    // any record exists.
    L.dsZeilen.OnStateChange = [this](TDataSource&) { BedingungenFreigeben(); };

    const auto Klick = [this](QPushButton* B, std::function<void()> Schritt) {
        connect(B, &QPushButton::clicked, this, [Schritt] { AtControlEdge(Schritt); });
    };
    Klick(btnNeuBerechnen, [this] { btnNeuBerechnenClick(); });
    Klick(btnUebernehmen, [this] { btnUebernehmenClick(); });
    Klick(btnAbbrechen, [this] { btnAbbrechenClick(); });
    Klick(btnLabor, [this] { btnLaborClick(); });
    Klick(btnPraxis, [this] { btnPraxisClick(); });
    Klick(btnAlle, [this] { Daten->ZaehneSetzen(TZahnAuswahl::Alle); });
    Klick(btnFZ, [this] { Daten->ZaehneSetzen(TZahnAuswahl::Front); });
    Klick(btnSZ, [this] { Daten->ZaehneSetzen(TZahnAuswahl::Seite); });
    // Daten gets the text of the edit once the field has been updated, and takes the further steps
    // for the new number.
    edNummer->AfterUpdateField = [this](QObject*) {
        AtControlEdge([this] { Daten->NummerEingegeben(edNummer->text()); });
    };
    edNummer->OnButtonClick = [this](QObject*) { AtControlEdge([this] { Daten->ArtikelSuchen(); }); };
    // A number typed into the grid's cell takes the same list, split group and
    // kind as one typed into the edit below, or the line would cost nothing.
    grdZeilen->AfterUpdateField = [this](QObject*, TField* Feld) {
        if (Feld && Feld->FieldName().compare(QLatin1String("Nummer"), Qt::CaseInsensitive) == 0)
            AtControlEdge([this, Feld] { Daten->NummerEingegeben(Feld->AsString()); });
    };
    // Connected only after the pages were added: a tab widget reports a change when its first page
    // arrives, and that would start a calculation in a half-built window.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { AtControlEdge([this] { PageControl1Change(); }); });
}

// ---------------------------------------------------------------------------
// Showing the state

void TdlgPruefAssi::SpaltenSetzen()
{
    // The name column gives up in practice mode what the factor column takes: 28 + 9 = 37, the
    // laboratory width, so the grid's total stays the same.
    const bool Praxis = Daten->PraxisModus;
    QStringList Spalten{S("Nummer\t6\tNummer"),
                        Praxis ? S("Bezeichnung\t28\tBezeichnung\tT") : S("Bezeichnung\t37\tBezeichnung\tT"),
                        S("MaxMenge\t6\tMaximal"),
                        S("MaxMengeAuf\t7\tMax. je\tT"),
                        S("Anzahl\t6\tAnzahl"),
                        S("JeZKQAM\t8\tBerech.\tT"),
                        S("FunAest\t15\tAuswahl\tT"),  // "Pos.ausblenden" whole
                        S("Kostentraeger\t8\tPrivat\tT")};
    if (Praxis)
        Spalten << S("Faktor\t9\tFaktor\tT");
    grdZeilen->SetSelected(Spalten);
}

void TdlgPruefAssi::ModusAnzeigen()
{
    const bool Praxis = Daten->PraxisModus;
    cbFunAest->SetWerte(WerteListe(PruefAuswahlTexte(Praxis)));
    // Detaching the source first makes the grid take it up afresh, and the columns of the mode are
    // set on the new binding.
    grdZeilen->SetDataSource(nullptr);
    grdZeilen->SetDataSource(&Daten->dsZeilen);
    SpaltenSetzen();
    // The buttons follow the mode Daten reports, not the click. If the mode did not change, the
    // button pressed goes back. Setting them in code does not emit clicked, so the click handlers
    // do not run again.
    btnLabor->setChecked(!Praxis);
    btnPraxis->setChecked(Praxis);
}

void TdlgPruefAssi::BedingungenFreigeben()
{
    const TTable& Z = Daten->Zeilen();
    // A line being inserted counts even while the table is still empty.
    const bool Zeile = Z.Active() && (!Z.IsEmpty() || Z.State() == dsInsert);
    // NotFlag is read only when there is a line; otherwise all further conditions are disabled.
    const bool Aktiv = Zeile && BedingungenAktiv(Z.FieldByName(S("NotFlag")).AsInteger());
    // cbNotFlag is deliberately absent from the controls switched here: it holds the value that
    // enables them, and disabling it would leave no way back.
    for (QWidget* W : {static_cast<QWidget*>(lblOder[0]), static_cast<QWidget*>(lblOder[1]),
                       static_cast<QWidget*>(lblOder[2]), static_cast<QWidget*>(lblAndNot),
                       static_cast<QWidget*>(lblAnd), static_cast<QWidget*>(luAndNotGruppe),
                       static_cast<QWidget*>(cbAndNotFlag), static_cast<QWidget*>(luAndGruppe),
                       static_cast<QWidget*>(cbAndFlag)})
        W->setEnabled(Aktiv);
    for (size_t i = 0; i < 4; ++i) {
        luNotGruppe[i]->setEnabled(Aktiv);
        cbFlag[i]->setEnabled(Aktiv);
    }
}

void TdlgPruefAssi::NavigatorAnzeigen()
{
    if (lblNavigator)
        lblNavigator->setText(Daten->NavigatorText());
}

void TdlgPruefAssi::ErgebnisseAnzeigen()
{
    TPlanSitzung& Z = Daten->Sitzung;
    const TDataSet& Su = Z.TtblSummen;
    for (size_t i = 0; i < lblSumme.size(); ++i) {
        // A closed or empty sums table, or a missing field, shows zero, so no figure of an earlier
        // calculation stays behind.
        const TField* F = Su.Active() && !Su.IsEmpty() ? Su.FindField(QLatin1String(SummenFelder()[i].first)) : nullptr;
        lblSumme[i]->setText(Summe(F ? F->AsFloat() : 0));
    }
    grdLabor->SetColumnFooter(S("Preis"), S("Nettosumme"));
    // The footers are computed by Daten at this moment and do not follow the grids, so this method
    // has to run after every recalculation.
    grdLabor->SetColumnFooter(S("GPreis"), Summe(Daten->LaborNettosumme()));
    const TPruefAssi::TPraxisSummen P = Daten->PraxisSummen();
    grdPraxis->SetColumnFooter(S("Menge"), S("Gesamt"));
    grdPraxis->SetColumnFooter(S("WertKasse"), Summe(P.Kasse));
    grdPraxis->SetColumnFooter(S("WertPrivat"), Summe(P.Privat));
    grdPraxis->SetColumnFooter(S("WertAbzug"), Summe(P.Abzug));
    grdPraxis->SetColumnFooter(S("Gesamt"), Summe(P.Betrag()));
}

// ---------------------------------------------------------------------------
// Handlers

void TdlgPruefAssi::FormShow()
{
    // The first calculation waits until the window is shown; the constructor leaves the sums
    // blank.
    AtControlEdge([this] { btnNeuBerechnenClick(); });
}

void TdlgPruefAssi::btnNeuBerechnenClick()
{
    // The order matters: the plan is calculated first, then the practice positions are prepared if
    // their page is in front, and only then are sums and footers read.
    Daten->Neuberechnen();
    if (PageControl1->currentWidget() == tshPraxis)
        Daten->PraxisPositionenZeigen();
    ErgebnisseAnzeigen();
}

void TdlgPruefAssi::PageControl1Change()
{
    const bool Jumbo = PageControl1->currentWidget() == tshJumbo;
    // The mode buttons are shown only with the jumbo page, the one that has lines to switch.
    btnLabor->setVisible(Jumbo);
    btnPraxis->setVisible(Jumbo);
    // Every page change recalculates, so a result page reflects the lines as they were left.
    btnNeuBerechnenClick();
}

void TdlgPruefAssi::btnLaborClick()
{
    Daten->ModusSetzen(false);
    ModusAnzeigen();
}

void TdlgPruefAssi::btnPraxisClick()
{
    Daten->ModusSetzen(true);
    ModusAnzeigen();
}

bool TdlgPruefAssi::SaveChanges()
{
    const bool Ergebnis = Daten->SaveChanges();
    // Shown whatever the outcome, so the controls match the mode Daten is in after saving, also
    // when saving was refused and the window stays open.
    ModusAnzeigen();
    return Ergebnis;
}

void TdlgPruefAssi::btnUebernehmenClick()
{
    // A refused save leaves the window open with the changes still in it.
    if (!SaveChanges())
        return;
    // Tells FormCloseQuery that the decision has been made, so closing through the modal result
    // does not ask again. It is cleared afterwards, so a later close asks as usual.
    Entschieden = true;
    SetModalResult(1);
    Entschieden = false;
}

void TdlgPruefAssi::btnAbbrechenClick()
{
    const bool Schliessen = Daten->AbbrechenFragen();
    // The mode is shown again before the answer is looked at, because the window may stay open.
    ModusAnzeigen();
    if (!Schliessen)
        return;
    Entschieden = true;
    // The modal result 2 stands for leaving without taking over, 1 for a successful save.
    SetModalResult(2);
    Entschieden = false;
}

// Before, Esc and the close box dropped every change of the assistant
// without a word.
void TdlgPruefAssi::FormCloseQuery(bool& CanClose)
{
    // A window already decided on or not visible is not asked about; CanClose then keeps the value
    // it came with.
    if (Entschieden || !isVisible())
        return;
    CanClose = Daten->AbbrechenFragen();
    ModusAnzeigen();
}

// Enter walks the controls outside the grids, Ctrl with Up and Down too;
// F4 would open a combo's list and is kept from the controls. The line
// grid's open cell hands its text in on F4, as on leaving it, so a line
// typed is in its row when the user takes to saving.
void TdlgPruefAssi::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    QWidget* Fokus = QApplication::focusWidget();
    // The focus counts as inside a grid when it lies on an item view or on a direct child of one.
    // There Enter is left to the grid.
    const bool ImGitter = Fokus && (qobject_cast<QAbstractItemView*>(Fokus) || qobject_cast<QAbstractItemView*>(Fokus->parentWidget()));
    // Enter on the number pad arrives with the keypad modifier; without removing it, that key
    // would count as modified and step backwards.
    const Qt::KeyboardModifiers Mod = Shift & ~Qt::KeypadModifier;
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !ImGitter) {
        // Plain Enter goes to the next control, Enter with any modifier such as Shift to the
        // previous one.
        focusNextPrevChild(Mod == Qt::NoModifier);
        Key = 0;
    } else if (Key == Qt::Key_F4 && Mod == Qt::NoModifier) {
        Key = 0;
        grdZeilen->CommitEditor();
    } else if ((Key == Qt::Key_Up || Key == Qt::Key_Down) && Mod == Qt::ControlModifier) {
        focusNextPrevChild(Key == Qt::Key_Down);
        Key = 0;
    }
}

void PruefAssiRegistrieren(TDialogFabrik& Fabrik, TPlanSitzung& Sitzung, QWidget* Owner)
{
    // The entry keeps a reference to the session and the bare owner pointer, so both must outlive
    // its use. A new window is made on each call, and its modal result is what the dialog returns.
    Fabrik.Registrieren(QStringLiteral("TdlgPruefAssi"), [&Sitzung, Owner] {
        return std::make_unique<TFensterDialog<TdlgPruefAssi>>(std::make_unique<TdlgPruefAssi>(Sitzung, Owner),
                                                                [](TdlgPruefAssi& F) { return F.ShowModal(); });
    });
}
