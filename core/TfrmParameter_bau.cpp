// The controls of the pages "Stammdaten", "Parameter", "Texte" and "Banken",
// created in the order of their tab stops.
#include "core/TfrmParameter.h"

#include "core/TDBWertListe.h"
#include "core/TfrmMain.h"
#include "core/TGzsDB.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXButtonEdit.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBRadio.h"
#include "plan/PlanSitzung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The page builders read this once while they create their controls, and the controls keep the
// pointer they got. If there is no main form at that moment, they are handed nullptr, and a main
// form created later is not picked up by controls that already exist.
TDataSource* ParamQuelle()
{
    return frmMain ? &frmMain->dsParam : nullptr;
}

// Second parameter source, with the same null rule. Which of the two sources a field belongs to is
// decided at the call: "Gemeinschaftspraxis", for example, is bound here, "Waehrung" to
// ParamQuelle. Swapping them would look for the field in the wrong record.
TDataSource* Param2Quelle()
{
    return frmMain ? &frmMain->dsParam2 : nullptr;
}

// Returns the widget in its own type, so that creating, naming and assigning to a member fit in
// one expression. The name is read as Latin-1, so it should stay plain ASCII; captions with
// umlauts go through QStringLiteral instead.
template <class T>
T* Benannt(T* W, const char* Name)
{
    W->setObjectName(QLatin1String(Name));
    return W;
}

// Edit bound to one field. The parent passed here owns the edit in the Qt way, so nothing in this
// code deletes it; the members of the form just point to it.
T_DBEdit* Feld(QWidget* Eltern, const char* Name, TDataSource* Quelle, const char* Datenfeld)
{
    auto* E = Benannt(new T_DBEdit(Eltern), Name);
    E->SetDataSource(Quelle);
    E->SetDataField(QLatin1String(Datenfeld));
    return E;
}

// A data-aware box on a Boolean field, or on a number field with 1 for ticked.
TJXDBCheckBox* Schalter(QWidget* Eltern, const char* Name, const QString& Text, TDataSource* Quelle,
                        const char* Datenfeld)
{
    auto* C = Benannt(new TJXDBCheckBox(Eltern), Name);
    C->SetCaption(Text);
    // The two values are set before the source is attached, so the binding already knows them when
    // it first shows a record.
    C->SetValueChecked(QStringLiteral("1"));
    C->SetValueUnchecked(QStringLiteral("0"));
    C->SetDataSource(Quelle);
    C->SetDataField(QLatin1String(Datenfeld));
    // Measures the caption in the box's own font and adds 30 pixels for the tick mark and the gap,
    // so the layout cannot cut the text off. A caption 200 pixels wide gives a minimum width of
    // 230.
    C->setMinimumSize(QFontMetrics(C->font()).horizontalAdvance(Text) + 30, 17);
    return C;
}

// A plain box without data source or field, unlike Schalter. Its state is not carried to a record
// by any binding set up here, so other code of the form has to load and store it.
QCheckBox* Kasten(QWidget* Eltern, const char* Name, const QString& Text)
{
    return Benannt(new QCheckBox(Text, Eltern), Name);
}

QPushButton* Knopf(QWidget* Eltern, const char* Name, const QString& Text, const QString& Hinweis = {})
{
    auto* B = Benannt(new QPushButton(Text, Eltern), Name);
    // Qt makes push buttons in a dialog auto-default, so that Enter in an edit field could press
    // one of them. Switching this off keeps Enter from starting an action such as the reset to
    // factory defaults.
    B->setAutoDefault(false);
    if (!Hinweis.isEmpty())
        B->setToolTip(Hinweis);
    return B;
}

// List that shows a text and stands for a separate value, given as pairs of both. Without
// Eintraege the list is left as created, and the caller can fill it afterwards, as ParameterBauen
// does with EintraegeAus for cbKoTrLabor.
TDBWertListe* WertListe(QWidget* Eltern, const char* Name, TDataSource* Quelle, const char* Datenfeld,
                        const QList<std::pair<QString, QVariant>>& Eintraege = {})
{
    auto* L = Benannt(new TDBWertListe(Eltern), Name);
    L->SetDataSource(Quelle);
    L->SetDataField(QLatin1String(Datenfeld));
    if (!Eintraege.isEmpty())
        L->SetEintraege(Eintraege);
    return L;
}

// Fixed choice from a list of plain texts, without a value of its own for each text as WertListe
// has. The entries are added before the source is attached, so they are there when the binding
// first shows a value. Reordering or inserting texts therefore needs a look at what existing
// records hold.
T_DBComboBox* PositionsListe(QWidget* Eltern, const char* Name, TDataSource* Quelle, const char* Datenfeld,
                             const QStringList& Eintraege)
{
    auto* L = Benannt(new T_DBComboBox(Eltern), Name);
    L->setEditable(false);
    L->addItems(Eintraege);
    L->SetDataSource(Quelle);
    L->SetDataField(QLatin1String(Datenfeld));
    return L;
}

// Each column is one string of field name, width and title with tabs between them:
// "Farbe\t15\tZahnfarben" shows the field Farbe, 15 wide, under the title Zahnfarben. The columns
// are set before the source, so the grid does not first open with a different set.
TDBGrid* Tabelle(QWidget* Eltern, const char* Name, TDataSource* Quelle, const QStringList& Spalten)
{
    auto* G = Benannt(new TDBGrid(Eltern), Name);
    G->SetSelected(Spalten);
    G->SetDataSource(Quelle);
    return G;
}

// Rows of "label: control" in a grid layout.
class TZeilen {
public:
    // Keeps the layout pointer without owning it and counts the rows from 0. The grid has to be
    // filled through one TZeilen object: a second one on the same layout would start at row 0
    // again and put its controls on top of the first ones.
    explicit TZeilen(QGridLayout* L) : Layout(L) {}
    // Puts the label in column 0 and the control in column 1, then moves on one row. With Zweites
    // both controls share column 1, where the first takes the spare width and the second keeps its
    // own size. The label is returned for callers that need it later; its buddy is the first
    // control in either case.
    QLabel* Zeile(const QString& Text, QWidget* Control, QWidget* Zweites = nullptr)
    {
        // The parent comes from the layout, so the layout must already belong to a page. That is
        // why the builders call addLayout on the outer layout before they create the first row;
        // otherwise parentWidget would give null and the label would start without a parent.
        auto* Label = new QLabel(Text, Layout->parentWidget());
        Label->setBuddy(Control);
        Layout->addWidget(Label, Reihe, 0);
        if (Zweites) {
            auto* H = new QHBoxLayout;
            H->setContentsMargins(0, 0, 0, 0);
            H->addWidget(Control, 1);
            H->addWidget(Zweites);
            Layout->addLayout(H, Reihe, 1);
        } else {
            Layout->addWidget(Control, Reihe, 1);
        }
        ++Reihe;
        return Label;
    }
    // Places a control across both columns and uses up one row, so Zeile and Ganz can be mixed
    // freely and the rows appear in the order of the calls.
    void Ganz(QWidget* Control)
    {
        Layout->addWidget(Control, Reihe++, 0, 1, 2);
    }
    void Ganz(QLayout* L)
    {
        Layout->addLayout(L, Reihe++, 0, 1, 2);
    }

private:
    QGridLayout* Layout;
    int Reihe = 0;
};

// Gives the ten texts "1." to "10.". The list position counts from 0 and the text from 1, so
// position 2 reads "3.".
QStringList PreisGruppen()
{
    QStringList G;
    for (int i = 1; i <= 10; ++i)
        G << QString::number(i) + QLatin1Char('.');
    return G;
}
}  // namespace

// Has to run once, after tshStammdaten exists: Qt refuses a second layout on a widget that already
// has one. The rows on the left come from TZeilen, the switches and buttons on the right are
// stacked in a box, and the signals are connected last, when the controls they touch have been
// created.
void TfrmParameter::StammdatenBauen()
{
    QWidget* S = tshStammdaten;
    auto* Spalten = new QHBoxLayout(S);
    auto* Links = new QGridLayout;
    auto* Rechts = new QVBoxLayout;
    // The factors 3 and 2 share out the width: of 500 spare pixels about 300 go to the left column
    // and 200 to the right, as far as the minimum sizes allow.
    Spalten->addLayout(Links, 3);
    Spalten->addLayout(Rechts, 2);
    TZeilen Z(Links);

    auto* gbAnschrift = Benannt(new QGroupBox(QStringLiteral("Anschrift"), S), "gbAnschrift");
    auto* Anschrift = new QVBoxLayout(gbAnschrift);
    edAnschriftText = Feld(gbAnschrift, "edAnschriftText", ParamQuelle(), "AnschriftText");
    Anschrift->addWidget(edAnschriftText);
    // The two arrays run in parallel and must keep the same length as the loop below. The member
    // array counts from 0, names and fields from 1: i = 2 creates edLabor[2], named "edLabor3", on
    // the field "Labor_3".
    static const char* const LaborNamen[] = {"edLabor1", "edLabor2", "edLabor3", "edLabor4", "edLabor5"};
    static const char* const LaborFelder[] = {"Labor_1", "Labor_2", "Labor_3", "Labor_4", "Labor_5"};
    for (int i = 0; i < 5; ++i) {
        edLabor[i] = Feld(gbAnschrift, LaborNamen[i], ParamQuelle(), LaborFelder[i]);
        Anschrift->addWidget(edLabor[i]);
    }
    Z.Ganz(gbAnschrift);
    edAbsenderZeile = Feld(S, "edAbsenderZeile", ParamQuelle(), "AbsenderZeile");
    Z.Zeile(QStringLiteral("Absender-Zeile"), edAbsenderZeile);

    edDatenPfad = Benannt(new QLineEdit(S), "edDatenPfad");
    btnDatenPfad = Benannt(new QToolButton(S), "btnDatenPfad");
    btnDatenPfad->setText(QStringLiteral("..."));
    Z.Zeile(QStringLiteral("Datenbank"), edDatenPfad, btnDatenPfad);
    edVideoPfad = Benannt(new QLineEdit(S), "edVideoPfad");
    btnVideoPfad = Benannt(new QToolButton(S), "btnVideoPfad");
    btnVideoPfad->setText(QStringLiteral("..."));
    Z.Zeile(QStringLiteral("Video Pfad"), edVideoPfad, btnVideoPfad);
    cbCDLaufwerk = Benannt(new QComboBox(S), "cbCDLaufwerk");
    Z.Zeile(QStringLiteral("CD-Laufwerk"), cbCDLaufwerk);
    // The numbers 1 to 4 are what the field holds, not positions in the list, which start at 0.
    // New entries can be added anywhere in the list, but an existing number must keep its meaning
    // because saved records refer to it.
    cbStartseite = WertListe(S, "cbStartseite", ParamQuelle(), "GZSStartseite",
                             {{QStringLiteral("Planung"), 1},
                              {QStringLiteral("Zahnkreuz (Planung)"), 2},
                              {QStringLiteral("Zahnkreuz (Befund)"), 3},
                              {QStringLiteral("Bilder"), 4}});
    // The plan screen opens on "Planung" for an empty or 0 value, as new and
    // demonstration data folders hold it.
    cbStartseite->ZeigeAls(QVariant(), 1);
    cbStartseite->ZeigeAls(0, 1);
    Z.Zeile(QStringLiteral("Startseite bei Aufruf"), cbStartseite);

    edDsWinPfad = Benannt(new TJXPathEdit(S), "edDsWinPfad");
    edDsWinPfad->DlgOptions.LookFor = lfPathOnly;
    edDsWinPfad->DlgOptions.Root = rfArbeitsplatz;
    edDsWinPfad->DlgOptions.Options = ofPathMustExist | ofFileMustExist;
    edDsWinPfad->DlgOptions.Filter = QStringLiteral("Ausführbare Dateien|*.exe");
    edDsWinPfad->SetAllowEmpty(true);
    edDsWinPfad->SetButtonNewStyle(true);
    edDsWinPfad->SetButtonWidth(16);
    Z.Zeile(QStringLiteral("DS-WIN Pfad"), edDsWinPfad);
    edAbrechNr = Feld(S, "edAbrechNr", ParamQuelle(), "AbrechNr");
    lblAbrechNr = Z.Zeile(QStringLiteral("KZV-Nummer"), edAbrechNr);
    // Zeile creates the label itself, so it can be named only afterwards. It is the one label on
    // this page that is kept in a member.
    lblAbrechNr->setObjectName(QStringLiteral("lblAbrechNr"));
    cbKartenleser = Benannt(new QComboBox(S), "cbKartenleser");
    // Adding entries to an empty combo box selects the first one and emits currentIndexChanged.
    // The signal is connected further down, so filling the list here does not run
    // cbKartenleserChange as if the user had made a choice.
    cbKartenleser->addItems({QStringLiteral("Chipdrive PCMCIA Pro"), QStringLiteral("Kobil Reader B1 PCMCIA")});
    Z.Zeile(QStringLiteral("Kartenleser"), cbKartenleser);

    chkTwain16Bit = Kasten(S, "chkTwain16Bit", QStringLiteral("Kompatibilität für 16-Bit Twain-Geräte aktivieren"));
    chkGemeinschaftspraxis =
        Schalter(S, "chkGemeinschaftspraxis", QStringLiteral("Praxisgemeinschaft"), Param2Quelle(), "Gemeinschaftspraxis");
    chkPatEinblenden = Schalter(S, "chkPatEinblenden", QStringLiteral("Patient bei neuer Planung abfragen"),
                                Param2Quelle(), "PatEinblenden");
    chkPatEinlesen = Schalter(S, "chkPatEinlesen", QStringLiteral("Patient bei neuem Import einlesen/anlegen"),
                              Param2Quelle(), "PatEinlesen");
    btnBehandler = Knopf(S, "btnBehandler", QStringLiteral("Behandler bearbeiten"));
    btnTabellenreparatur =
        Knopf(S, "btnTabellenreparatur", QStringLiteral("Tabellenreparatur ..."),
              QStringLiteral("Startet den Dialog zum Reparieren und Prüfen der Tabellen bzw. Indizes"));
    btnWerksvorgaben = Knopf(S, "btnWerksvorgaben", QStringLiteral("Werksvorgaben wiederherstellen ..."),
                             QStringLiteral("Jumbo-Stammdaten in Auslieferzustand versetzen"));
    // The list type is written out because the pointers are of different classes and the compiler
    // could not find a common type for a bare list. Its order is the order from top to bottom.
    for (QWidget* W : std::initializer_list<QWidget*>{chkTwain16Bit, chkGemeinschaftspraxis, chkPatEinblenden,
                                                      chkPatEinlesen, btnBehandler})
        Rechts->addWidget(W);
    // The stretch takes up the free height and pushes the two maintenance buttons to the bottom of
    // the page, away from the everyday switches.
    Rechts->addStretch();
    Rechts->addWidget(btnTabellenreparatur);
    Rechts->addWidget(btnWerksvorgaben);

    // The outer lambda has the form as its context object, so Qt drops the connection when the
    // form is destroyed. The handler is run inside AtControlEdge, as are the button clicks below.
    connect(edDatenPfad, &QLineEdit::editingFinished, this, [this] { AtControlEdge([this] { edDatenPfadExit(); }); });
    connect(edVideoPfad, &QLineEdit::editingFinished, this, [this] { AtControlEdge([this] { edVideoPfadExit(); }); });
    connect(btnDatenPfad, &QToolButton::clicked, this, [this] { AtControlEdge([this] { btnDatenPfadClick(); }); });
    connect(btnVideoPfad, &QToolButton::clicked, this, [this] { AtControlEdge([this] { btnVideoPfadClick(); }); });
    // The two combo boxes call their handlers directly. currentIndexChanged also comes when code
    // sets the index, not just on a choice by the user, so loading a saved value after this point
    // runs the handler as well.
    connect(cbCDLaufwerk, &QComboBox::currentIndexChanged, this, [this] { cbCDLaufwerkChange(); });
    connect(cbKartenleser, &QComboBox::currentIndexChanged, this, [this] { cbKartenleserChange(); });
    // The data-aware box offers OnChange as a member to assign instead of a Qt signal. Assigning
    // it again elsewhere would replace this handler, not add a second one.
    chkGemeinschaftspraxis->OnChange = [this](QObject*) { chkGemeinschaftspraxisClick(); };
    connect(btnBehandler, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnBehandlerClick(); }); });
    connect(btnTabellenreparatur, &QPushButton::clicked, this,
            [this] { AtControlEdge([this] { btnTabellenreparaturClick(); }); });
    connect(btnWerksvorgaben, &QPushButton::clicked, this,
            [this] { AtControlEdge([this] { btnWerksvorgabenClick(); }); });
}

// Builds three columns side by side: bound fields on the left, grids and planning defaults in the
// middle, switches on the right. Like the other builders it has to run once and needs its page,
// here tshParameter, to exist.
void TfrmParameter::ParameterBauen()
{
    QWidget* S = tshParameter;
    auto* Spalten = new QHBoxLayout(S);
    auto* Links = new QGridLayout;
    auto* Mitte = new QGridLayout;
    auto* Rechts = new QVBoxLayout;
    Spalten->addLayout(Links);
    Spalten->addLayout(Mitte);
    Spalten->addLayout(Rechts);
    TZeilen Z(Links);

    edWaehrung = Feld(S, "edWaehrung", ParamQuelle(), "Waehrung");
    Z.Zeile(QStringLiteral("Währungssymbol"), edWaehrung);
    edMwstName = Feld(S, "edMwstName", ParamQuelle(), "ZaMwstName");
    edMwstSatz = Feld(S, "edMwstSatz", ParamQuelle(), "ZaMwstSatz");
    // Name and rate share one row. The name is the first control, so it takes the spare width and
    // is the buddy of the label.
    Z.Zeile(QStringLiteral("MwSt.-Name / -Satz"), edMwstName, edMwstSatz);
    rgEuroDruck = Benannt(new T_DBRadioGroup(S), "rgEuroDruck");
    rgEuroDruck->setTitle(QStringLiteral("Zweitwährungs-Druck"));
    // The choices are set before the field is attached, so there are buttons to select when the
    // first value arrives.
    rgEuroDruck->SetItems({QStringLiteral("Ja"), QStringLiteral("Nein")});
    rgEuroDruck->SetColumns(2);
    // As high as its two choices need, never squeezed below them.
    rgEuroDruck->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rgEuroDruck->SetDataSource(ParamQuelle());
    rgEuroDruck->SetDataField(QStringLiteral("EuroDruckFlag"));
    Z.Ganz(rgEuroDruck);
    edEuroSymbol = Feld(S, "edEuroSymbol", ParamQuelle(), "ZaEuroSymbol");
    Z.Zeile(QStringLiteral("Zweitwährungs-Symb."), edEuroSymbol);
    edEuroFaktor = Feld(S, "edEuroFaktor", ParamQuelle(), "ZaEuroFaktor");
    Z.Zeile(QStringLiteral("Zweitwährungs-Faktor"), edEuroFaktor);
    cbKoTrLabor = WertListe(S, "cbKoTrLabor", ParamQuelle(), "GZSKoTr");
    cbKoTrPraxis = WertListe(S, "cbKoTrPraxis", ParamQuelle(), "GZSKoTrPraxis");
    // The lists are filled only if the database module exists at this moment; without it both stay
    // empty but are still created and placed, so the rest of the form can use the members. The
    // texts come from "Kostentraeger" and the values from "Counter", from a separate table for the
    // laboratory and for the practice.
    if (GzsDB) {
        cbKoTrLabor->EintraegeAus(GzsDB->tblKoTr, QStringLiteral("Kostentraeger"), QStringLiteral("Counter"));
        cbKoTrPraxis->EintraegeAus(GzsDB->tblKoTrPraxis, QStringLiteral("Kostentraeger"), QStringLiteral("Counter"));
    }
    Z.Zeile(QStringLiteral("Kostenträger Labor"), cbKoTrLabor);
    Z.Zeile(QStringLiteral("Kostenträger Praxis"), cbKoTrPraxis);
    cbKassePreis = PositionsListe(S, "cbKassePreis", ParamQuelle(), "KassePreis", PreisGruppen());
    cbPrivatPreis = PositionsListe(S, "cbPrivatPreis", ParamQuelle(), "PrivatPreis", PreisGruppen());
    Z.Zeile(QStringLiteral("Preisgruppe Kasse/Pr."), cbKassePreis, cbPrivatPreis);
    // Created without entries, like the two lists after it. Nothing in this method fills them.
    cbPunktwert = WertListe(S, "cbPunktwert", ParamQuelle(), "Punktwert");
    Z.Zeile(QStringLiteral("Praxis-Faktor (Kasse)"), cbPunktwert);
    cbPunktwertPrivat = WertListe(S, "cbPunktwertPrivat", ParamQuelle(), "PunktwertPrivat");
    Z.Zeile(QStringLiteral("Praxis-Faktor (Privat)"), cbPunktwertPrivat);
    cbPraxisPunktwert = WertListe(S, "cbPraxisPunktwert", ParamQuelle(), "PraxisPunktwert");
    Z.Zeile(QStringLiteral("Praxis-Punktwert"), cbPraxisPunktwert);

    // The middle column has its own row counter, independent of the left one. The pair of grids
    // lands in row 0, "Kassenanteil" in row 1, the five plain boxes in rows 4 to 8 and "Vorgabe
    // neue Planung" in row 9.
    TZeilen M(Mitte);
    // These grids hang on the planning session, not on the main form. Without a session they are
    // built with a null source, and the check is made just once, here.
    grdPunktwerte = Tabelle(S, "grdPunktwerte", PlanSitzung ? &PlanSitzung->dsPraxis : nullptr,
                            {QStringLiteral("Punktwert\t10\tPunktwerte")});
    grdKassenanteile = Tabelle(S, "grdKassenanteile", PlanSitzung ? &PlanSitzung->dsKasseAnt : nullptr,
                               {QStringLiteral("Kassenzuschuss\t11\tKassenanteile")});
    auto* Raster = new QHBoxLayout;
    Raster->addWidget(grdPunktwerte);
    Raster->addWidget(grdKassenanteile);
    for (TDBGrid* G : {grdPunktwerte, grdKassenanteile})
        G->setFixedSize(130, 150);
    M.Ganz(Raster);
    // The stored number differs from the one in the text: "20% Bonus" stands for 60 and "30%
    // Bonus" for 65. The values must not be adjusted to match the captions.
    cbKassenanteil = WertListe(S, "cbKassenanteil", ParamQuelle(), "PatientenAnteil",
                               {{QStringLiteral("Privat"), 0},
                                {QStringLiteral("0% Bonus"), 50},
                                {QStringLiteral("20% Bonus"), 60},
                                {QStringLiteral("30% Bonus"), 65},
                                {QStringLiteral("Härtefall"), 100}});
    M.Zeile(QStringLiteral("Kassenanteil"), cbKassenanteil);
    cbLaufzeit = WertListe(S, "cbLaufzeit", ParamQuelle(), "Laufzeit");
    btnKredit = Knopf(S, "btnKredit", QStringLiteral("bearbeiten..."));
    M.Zeile(QStringLiteral("Finanzierung"), cbLaufzeit, btnKredit);
    cbPlanFunAest = Benannt(new QComboBox(S), "cbPlanFunAest");
    cbPlanFunAest->addItems({QStringLiteral("nur bei neuem Symbol"), QStringLiteral("immer abfragen"),
                             QStringLiteral("Vorgaben benutzen")});
    M.Zeile(QStringLiteral("Funktion/Ästh./Wahl"), cbPlanFunAest);
    chkPlanFun = Kasten(S, "chkPlanFun", QStringLiteral("Funktion Vorgabe für neue Planung"));
    chkPlanAest = Kasten(S, "chkPlanAest", QStringLiteral("Ästhetik Vorgabe für neue Planung"));
    chkPlanWahlpos = Kasten(S, "chkPlanWahlpos", QStringLiteral("Wahlpositionen Vorgabe für neue Planung"));
    chkPlanLabor = Kasten(S, "chkPlanLabor", QStringLiteral("Labor-Kalkulation"));
    chkPlanPraxis = Kasten(S, "chkPlanPraxis", QStringLiteral("Praxis-Kalkulation"));
    for (QWidget* W : std::initializer_list<QWidget*>{chkPlanFun, chkPlanAest, chkPlanWahlpos, chkPlanLabor,
                                                      chkPlanPraxis})
        M.Ganz(W);
    // This field belongs to the second parameter source, although most lists on the page use the
    // first.
    cbVorgabePlanungNr = PositionsListe(S, "cbVorgabePlanungNr", Param2Quelle(), "VorgabePlanungNr",
                                        {QStringLiteral("Befund"), QStringLiteral("Regelversorgung"),
                                         QStringLiteral("1.Therapieplan"), QStringLiteral("2.Therapieplan"),
                                         QStringLiteral("3.Therapieplan"), QStringLiteral("4.Therapieplan")});
    M.Zeile(QStringLiteral("Vorgabe neue Planung"), cbVorgabePlanungNr);

    chkTypArbartSchrittweise = Schalter(S, "chkTypArbartSchrittweise",
                                        QStringLiteral("Typische Arbeiten schrittweise übernehmen"), ParamQuelle(),
                                        "TypArbartSchrittweise");
    chkPlanungSchrittweise = Schalter(S, "chkPlanungSchrittweise", QStringLiteral("Planungen schrittweise übernehmen"),
                                      ParamQuelle(), "PlanungSchrittweise");
    chkAbrechnungsAssistent =
        Schalter(S, "chkAbrechnungsAssistent", QStringLiteral("Abrechnungs-Assistent im Zahnkreuz aufrufbar"),
                 ParamQuelle(), "AbrechnungsAssistent");
    chkBelegSplit = Schalter(S, "chkBelegSplit", QStringLiteral("Kasse+Privat zusammen drucken"), ParamQuelle(),
                             "BelegSplit");
    chkMatabfrageZeigen = Schalter(S, "chkMatabfrageZeigen", QStringLiteral("Materialabfrage einblenden"),
                                   Param2Quelle(), "MatabfrageZeigen");
    chkUseNeueReports = Schalter(S, "chkUseNeueReports", QStringLiteral("Neue Formulare beim Mappendruck benutzen"),
                                 Param2Quelle(), "UseNeueReports");
    chkGleicheZeilenSort = Schalter(S, "chkGleicheZeilenSort", QStringLiteral("Gleiche Zeilen zusammenfassen"),
                                    Param2Quelle(), "GleicheZeilenSort");
    // The boxes are created above in the same order in which they are stacked here. Qt takes the
    // tab order from the creation, so a box moved in this list has to be moved above as well.
    for (QWidget* W : std::initializer_list<QWidget*>{chkTypArbartSchrittweise, chkPlanungSchrittweise,
                                                      chkAbrechnungsAssistent, chkBelegSplit, chkMatabfrageZeigen,
                                                      chkUseNeueReports, chkGleicheZeilenSort})
        Rechts->addWidget(W);

    auto* gbSenden = Benannt(new QGroupBox(QStringLiteral("Schaltfläche für"), S), "gbSenden");
    auto* Senden = new QVBoxLayout(gbSenden);
    // The boxes have the group as parent, not the page, so disabling or hiding the group takes
    // them along.
    chkSendKostenanfrage = Kasten(gbSenden, "chkSendKostenanfrage", QStringLiteral("Kostenanfrage"));
    chkSendLaborAuftrag = Kasten(gbSenden, "chkSendLaborAuftrag", QStringLiteral("Laborauftrag"));
    chkSendLaborBeleg = Kasten(gbSenden, "chkSendLaborBeleg", QStringLiteral("Laborkalkulation"));
    chkSendPraxisBeleg = Kasten(gbSenden, "chkSendPraxisBeleg", QStringLiteral("Praxiskalkulation"));
    chkSendPatInfo = Kasten(gbSenden, "chkSendPatInfo", QStringLiteral("Patienteninformation"));
    chkSendZahnkreuz = Kasten(gbSenden, "chkSendZahnkreuz", QStringLiteral("Zahnkreuz-Versand"));
    // A single ampersand in a caption marks the accelerator; two show one.
    chkSendAAEE = Kasten(gbSenden, "chkSendAAEE", QStringLiteral("Ankaufanfrage && EE"));
    for (QCheckBox* C : {chkSendKostenanfrage, chkSendLaborAuftrag, chkSendLaborBeleg, chkSendPraxisBeleg,
                         chkSendPatInfo, chkSendZahnkreuz, chkSendAAEE})
        Senden->addWidget(C);
    Rechts->addWidget(gbSenden);
    Rechts->addStretch();

    connect(btnKredit, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnKreditClick(); }); });
}

// Uses a grid of three columns: the switch in row 0 across all of them, the titles in row 1, the
// tables in row 2 and the button in row 3.
void TfrmParameter::TexteBauen()
{
    QWidget* S = tshTexte;
    auto* Layout = new QGridLayout(S);
    chkArbFarbeAuto = Schalter(S, "chkArbFarbeAuto", QStringLiteral("Neue Zahnfarben automatisch speichern"),
                               ParamQuelle(), "ArbFarbeAuto");
    Layout->addWidget(chkArbFarbeAuto, 0, 0, 1, 3);
    grdZahnfarben = Tabelle(S, "grdZahnfarben", frmMain ? &frmMain->dsZfarben : nullptr,
                            {QStringLiteral("Farbe\t15\tZahnfarben")});
    grdTermine = Tabelle(S, "grdTermine", frmMain ? &frmMain->dsTerBesch : nullptr,
                         {QStringLiteral("Beschreibung\t25\tTermine")});
    // The width numbers belong to the columns of the grid, while the pixel widths of the whole
    // tables are set further down. The field Matchcode appears under the title "Kassen-Nr.".
    grdKassen = Tabelle(S, "grdKassen", PlanSitzung ? &PlanSitzung->dsKassen : nullptr,
                        {QStringLiteral("Nummer\t5\tNr."), QStringLiteral("Matchcode\t10\tKassen-Nr."),
                         QStringLiteral("Name\t25\tName"), QStringLiteral("PunktwertPraxis\t8\tPunktwert"),
                         QStringLiteral("Praxislabor\t5\tPrivat")});
    // The array copies the three pointers, so the grids must exist before it is set up. The
    // position in the array is the column on the page: grdTermine is second and gets Spalte 1.
    const std::pair<TDBGrid*, const char*> Raster[] = {
        {grdZahnfarben, "Zahnfarben"}, {grdTermine, "Termine"}, {grdKassen, "Krankenkassen"}};
    int Spalte = 0;
    for (const auto& [G, Titel] : Raster) {
        auto* Label = new QLabel(QString::fromUtf8(Titel), S);
        Label->setBuddy(G);
        Layout->addWidget(Label, 1, Spalte);
        Layout->addWidget(G, 2, Spalte);
        G->setMinimumHeight(260);
        ++Spalte;
    }
    // The first two tables keep their width, so extra width of the window goes to the table of
    // insurers, which is never narrower than 420 pixels.
    grdZahnfarben->setFixedWidth(150);
    grdTermine->setFixedWidth(230);
    grdKassen->setMinimumWidth(420);
    btnPatinfoTexte = Knopf(S, "btnPatinfoTexte", QStringLiteral("Patienten-Info-Texte bearbeiten"));
    // The left alignment keeps the button at its natural width; without it the layout would
    // stretch it over both columns.
    Layout->addWidget(btnPatinfoTexte, 3, 0, 1, 2, Qt::AlignLeft);
    connect(btnPatinfoTexte, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnPatinfoTexteClick(); }); });
}

// Joins a list bound to the parameter record with edits bound to the bank table of the form.
// Choosing an entry moves the bank table through BankGewaehlt, and changes to the bank table
// refill the list through OnDataChange.
void TfrmParameter::BankenBauen()
{
    QWidget* S = tshBanken;
    auto* Layout = new QGridLayout(S);
    TZeilen Z(Layout);
    // The field "Bank" here is the one in the parameter record and holds the chosen bank. The edit
    // below binds a field of the same name in dsBank, which holds the name of the bank.
    cbBank = WertListe(S, "cbBank", ParamQuelle(), "Bank");
    Z.Zeile(QStringLiteral("Bankverbindungen für Formulare"), cbBank);
    edBankName = Feld(S, "edBankName", &dsBank, "Bank");
    Z.Zeile(QStringLiteral("Name"), edBankName);
    edBLZ = Feld(S, "edBLZ", &dsBank, "BLZ");
    Z.Zeile(QStringLiteral("BLZ"), edBLZ);
    edKonto = Feld(S, "edKonto", &dsBank, "KTO");
    Z.Zeile(QStringLiteral("Konto"), edKonto);
    // The ampersands make Alt+N and Alt+L press these buttons, so other captions on the page
    // should not claim the same letters.
    btnBankNeu = Knopf(S, "btnBankNeu", QStringLiteral("&Neu"));
    btnBankLoeschen = Knopf(S, "btnBankLoeschen", QStringLiteral("&Löschen"));
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addWidget(btnBankNeu);
    Knoepfe->addWidget(btnBankLoeschen);
    Knoepfe->addStretch();
    Z.Ganz(Knoepfe);
    // The list, the three edits and the buttons fill rows 0 to 4, so row 5 is the first empty one
    // and takes up the spare height. Adding a row above means raising this number.
    Layout->setRowStretch(5, 1);

    // The list of the banks follows the bank table; the chosen bank's row
    // follows the list, so the edits show the bank the forms print.
    dsBank.OnDataChange = [this](TDataSource&, const TField* Feld) {
        // A notice that names a single field, or one that comes while a bank is being edited or
        // inserted, leaves the list alone. It is rebuilt only in browse state, so a half-typed
        // name does not appear as an entry.
        if (!Feld && tblBank.State() == dsBrowse)
            cbBank->EintraegeAus(tblBank, QStringLiteral("Bank"), QStringLiteral("Nummer"));
    };
    // activated comes only when the user picks an entry, unlike currentIndexChanged, so refilling
    // the list does not count as a choice. The handler gets the value stored with the entry, the
    // "Nummer" of the bank, not its position.
    connect(cbBank, &QComboBox::activated, this,
            [this](int Index) { AtControlEdge([this, Index] { BankGewaehlt(cbBank->itemData(Index)); }); });
    connect(btnBankNeu, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnBankNeuClick(); }); });
    connect(btnBankLoeschen, &QPushButton::clicked, this,
            [this] { AtControlEdge([this] { btnBankLoeschenClick(); }); });
}
