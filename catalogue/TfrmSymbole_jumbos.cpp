// The page "Jumbos" of the catalogue editor: the planning symbol, its jumbos
// with their teeth, the cost bearers and the service lines with their
// conditions, each control bound to the catalogue session.
#include "catalogue/TfrmSymbole.h"

#include "catalogue/KatalogCheck.h"
#include "catalogue/KatalogRahmen.h"
#include "catalogue/SeitenLayout.h"
#include "catalogue/TfrmTexte.h"
#include "catalogue/ZeilenWerte.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Runs its handler when the focus enters the watched control.
class TFokusEintritt : public QObject {
public:
    TFokusEintritt(QObject* Parent, std::function<void()> Handler) : QObject(Parent), Enter(std::move(Handler)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The event goes on to the control afterwards, so its own focus handling is kept.
        if (Event->type() == QEvent::FocusIn)
            AtControlEdge(Enter);
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> Enter;
};

const QStringList& FunAestTexte()
{
    // The list is built at the first call and shared by the combo and the grid column, so both
    // show the same wording. WerteListe receives the texts and nothing else, so inserting or
    // moving an entry can change what stored values mean.
    static const QStringList T{QStringLiteral("Obligat."),
                               QStringLiteral("Ästhetik"),
                               QStringLiteral("Funktion"),
                               QStringLiteral("Wahlpos."),
                               QStringLiteral("Pos.ausblenden"),
                               QStringLiteral("Nicht bei Abdingung"),
                               QStringLiteral("Nur bei Abdingung"),
                               QStringLiteral("Nur Abd. andere Gruppe"),
                               QStringLiteral("Nicht Abd. andere Gruppe"),
                               QStringLiteral("Nur Abd. gesund"),
                               QStringLiteral("Nicht Abd. gesund")};
    return T;
}

const QStringList& NotFlagTexte()
{
    // The position of a text counts: the combo hands the chosen index to the session, and the
    // field is read as a number when the conditions are enabled. An entry put in the middle would
    // shift all that follow.
    static const QStringList T{QStringLiteral("immer berechnen"),
                               QStringLiteral("nicht berechnen wenn :"),
                               QStringLiteral("nur berechnen wenn :"),
                               QStringLiteral("nur in Spanne berechnen"),
                               QStringLiteral("nicht in Spanne berechnen"),
                               QStringLiteral("nur bis 2.Telesk. berechnen"),
                               QStringLiteral("erst ab 3.Telesk. berechnen"),
                               QStringLiteral("nur berechnen wenn Totale"),
                               QStringLiteral("nicht berechnen wenn Totale"),
                               QStringLiteral("nur wenn Restbestand 1 bis 3"),
                               QStringLiteral("nicht wenn Restbestand 1 bis 3"),
                               QStringLiteral("nur wenn Restbestand mehr als 3"),
                               QStringLiteral("nicht wenn Restbestand mehr als 3")};
    return T;
}

const QStringList& FlagTexte()
{
    static const QStringList T{QStringLiteral("auf gleichem Zahn "),
                               QStringLiteral("auf Nachbarzahn"),
                               QStringLiteral("im gleichen Kiefer"),
                               QStringLiteral("im gleichen Quadrant vorhanden"),
                               QStringLiteral("in der Arbeit vorhanden"),
                               QStringLiteral("Menge 1 bis 4"),
                               QStringLiteral("Menge 5 bis 8"),
                               QStringLiteral("Menge größer 8")};
    return T;
}

QStringList PreisTexte()
{
    QStringList T;
    // Gives ten entries, "Pr.1" to "Pr.10", used by the price combo and by the grid's price
    // column.
    for (int i = 1; i <= 10; ++i)
        T << QStringLiteral("Pr.%1").arg(i);
    return T;
}

// Keys and clicks of the clearable lookups and combos.
class TLeerenFilter : public QObject {
public:
    // The second handler is optional. Without it a Ctrl + right click goes through to the control
    // unchanged.
    TLeerenFilter(QObject* Parent, std::function<void()> Entf, std::function<void()> StrgRechts = {})
        : QObject(Parent), Entfernen(std::move(Entf)), StrgRechtsklick(std::move(StrgRechts))
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            auto* K = static_cast<QKeyEvent*>(Event);
            // The Delete key of the number pad carries the keypad modifier, so that one is masked
            // out before the comparison. Delete with Shift or Ctrl does not match and stays with
            // the control. Returning true keeps a matching key from the control, which would
            // otherwise handle it too.
            if (K->key() == Qt::Key_Delete && (K->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && Entfernen) {
                AtControlEdge(Entfernen);
                return true;
            }
        } else if (Event->type() == QEvent::MouseButtonRelease && StrgRechtsklick) {
            auto* M = static_cast<QMouseEvent*>(Event);
            // For a release event, button() is the button let go, so a left click with Ctrl held
            // does not clear anything.
            if (M->button() == Qt::RightButton && (M->modifiers() & Qt::ControlModifier)) {
                AtControlEdge(StrgRechtsklick);
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> Entfernen, StrgRechtsklick;
};

}  // namespace

// ---------------------------------------------------------------------------
// Building the page

void TfrmSymbole::JumbosBauen(QWidget* Blatt)
{
    // The four builders must run first: SpaltenSetzen dereferences the grids, and
    // EreignisseVerbinden the buttons, combos and grids they create. The grids get no cursor here;
    // that waits for GrillenBinden.
    SymbolBauen(Blatt);
    GrillenBauen(Blatt);
    ZaehneBauen(Blatt);
    BedingungenBauen(Blatt);
    SpaltenSetzen();
    EreignisseVerbinden();
}

// Controls of the symbol's row. Each is bound to dsJumSym at once, in contrast to the grids, which
// wait until the tables are open.
void TfrmSymbole::SymbolBauen(QWidget* Blatt)
{
    const auto Edit = [&](const QString& Feld, int X, int Y, int W) {
        auto* E = Platz(new T_DBEdit(Blatt), X, Y, W);
        E->SetDataSource(&S->dsJumSym);
        E->SetDataField(Feld);
        return E;
    };
    const auto Lookup = [&](const QString& Feld, int X, int Y, int W) {
        auto* C = Platz(new TDBWertCombo(Blatt), X, Y, W);
        C->SetDataSource(&S->dsJumSym);
        C->SetDataField(Feld);
        return C;
    };
    // The group lookup as wide as the longest group's description; the
    // number, code and short name take what their few characters need.
    Beschriftung(Blatt, QStringLiteral("Nummer"), 4, 4, 54);
    edCounter = Edit(QStringLiteral("Counter"), 58, 4, 42);
    edCounter->SetReadOnly(true);
    Beschriftung(Blatt, QStringLiteral("Gruppe"), 104, 4, 46);
    DBLookupComboBox1 = Lookup(QStringLiteral("Gruppe"), 150, 4, 242);
    wwDBSpinEdit1 = Edit(QStringLiteral("Position"), 396, 4, 40);
    wwDBSpinEdit1->setToolTip(QStringLiteral("Position in der Auflistung"));
    Beschriftung(Blatt, QStringLiteral("Kürzel / Plan."), 440, 4, 80);
    _DBEdit4 = Edit(QStringLiteral("Planung"), 520, 4, 46);
    _DBEdit1 = Edit(QStringLiteral("Bezeichnung"), 570, 4, 106);
    DBImage1 = Platz(new TDBBild(Blatt), 680, 4, 90, 52);
    DBImage1->SetDataSource(&S->dsJumSym);
    DBImage1->SetDataField(QStringLiteral("SymPlan"));
    // The finding lookup as wide as its longest code with description.
    _DBEdit3 = Edit(QStringLiteral("Beschreibung"), 4, 30, 299);
    Beschriftung(Blatt, QStringLiteral("Befund"), 309, 30, 44);
    wwDBLookupCombo1 = Lookup(QStringLiteral("PlanungExport"), 353, 30, 223);
    chbAusblenden = Platz(new QCheckBox(QStringLiteral("Jumbo ausblenden"), Blatt), 580, 30, 130);
    chbAusblenden->hide();
    chbAlleAusblenden = Platz(new QCheckBox(QStringLiteral("für alle ausblenden"), Blatt), 580, 56, 130);

    // This row is used twice. The text lookups and the finding-group controls below sit at the
    // same height and overlap: DBLookupComboBox2 covers 216 to 386 and DBLookupComboBox4 covers
    // 156 to 326. JumbosAnzeigen sets the visibility of both sets from the session's view, so a
    // control added to this row must join one of its two lists.
    lblPatTexte = Beschriftung(Blatt, QStringLiteral("Patienten-Information-Texte :"), 4, 58, 176);
    lblDetail = Beschriftung(Blatt, QStringLiteral("Detail"), 180, 58, 36);
    DBLookupComboBox2 = Lookup(QStringLiteral("TextVerweis"), 216, 58, 170);
    lblGruTexte = Beschriftung(Blatt, QStringLiteral("Gruppe"), 388, 58, 48);
    DBLookupComboBox3 = Lookup(QStringLiteral("GruTextVerweis"), 436, 58, 140);
    lblBefundAuswahl = Beschriftung(Blatt, QStringLiteral("Befund-Gruppen-Auswahl :"), 4, 58, 150);
    DBLookupComboBox4 = Lookup(QStringLiteral("BefundAuswahl"), 156, 58, 170);
    Button1 = Platz(new QPushButton(QStringLiteral("<- Auswahl löschen"), Blatt), 330, 58, 120);
    chbDefekt = Platz(new TKatalogCheck(QStringLiteral("erneuerungsbedürftig"), Blatt), 456, 58, 140);
    chbDefekt->SetDataSource(&S->dsJumSym);
    chbDefekt->SetDataField(QStringLiteral("Defekt"));
}

void TfrmSymbole::GrillenBauen(QWidget* Blatt)
{
    // The grids take their cursors once these are open (GrillenBinden).
    wwDBGrid4 = Platz(new TDBGrid(Blatt), 4, 86, 380, 150);
    // Starts a held update that GrillenBinden ends with EndUpdate. Each of the three grids needs
    // exactly this pair; a grid added here must be added to the list there too, or its model stays
    // held.
    wwDBGrid4->Model().BeginUpdate();
    // The jumbo list's own menu takes a jumbo from the factory catalogue.
    popJumbo = new QMenu(this);
    connect(popJumbo->addAction(QStringLiteral("Jumbo als Vorlage einlesen")), &QAction::triggered, this,
            [this] { AtControlEdge([this] { JumboVorlageClick(); }); });
    wwDBGrid4->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt gives the menu position in the viewport's coordinates. Mapping it
    // through the grid itself would shift the menu by the header and the frame.
    connect(wwDBGrid4, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Punkt) { popJumbo->popup(wwDBGrid4->viewport()->mapToGlobal(Punkt)); });
    // The cost bearers' names whole ("Gesetzliche Krankenkasse"), the
    // buttons and the number edit beside them.
    wwDBGrid1 = Platz(new TDBGrid(Blatt), 4, 242, 282, 110);
    wwDBGrid1->Model().BeginUpdate();
    // Each entry holds the field name, the column width and the heading, separated by tabs.
    wwDBGrid1->SetSelected({QStringLiteral("Kostentraeger\t22\tKostenträger"), QStringLiteral("Privat\t5\tPrivat"),
                            QStringLiteral("Vorgabe\t5\tVorgabe")});
    grdZeilen = Platz(new TDBGrid(Blatt), 4, 358, 768, 118);
    grdZeilen->Model().BeginUpdate();

    btnLabor = Platz(new QPushButton(QStringLiteral("&Labor"), Blatt), 290, 242, 70, 25);
    btnPraxis = Platz(new QPushButton(QStringLiteral("&Praxis"), Blatt), 290, 270, 70, 25);
    // A button group is exclusive by default, so checking one mode releases the other.
    auto* Modus = new QButtonGroup(Blatt);
    for (QPushButton* B : {btnLabor, btnPraxis}) {
        B->setCheckable(true);
        Modus->addButton(B);
    }
    // Sets the look of the button and no more: setChecked does not emit clicked, and the handlers
    // are connected later, in EreignisseVerbinden. The session is not switched here.
    btnLabor->setChecked(true);
    // These two captions are placeholders for the layout; AktionenVerbinden sets the final texts
    // and decides whether the buttons show.
    btnLeiBearb = Platz(new QPushButton(QStringLiteral("Leistung"), Blatt), 290, 298, 112, 25);
    btnMatBearb = Platz(new QPushButton(QStringLiteral("Material"), Blatt), 290, 326, 112, 25);

    Beschriftung(Blatt, QStringLiteral("Nummer"), 366, 242, 58);
    edNummer = Platz(new T_DBEditButton(Blatt), 366, 262, 62);
    edNummer->SetDataSource(&S->dsJumZeil);
    edNummer->SetDataField(QStringLiteral("Nummer"));
    // The menu is built once and opened from edNummerCustomDlg, when the session asks for a choice
    // between the two searches.
    popNummer = new QMenu(this);
    connect(popNummer->addAction(QStringLiteral("Artikel suchen")), &QAction::triggered, this,
            [this] { AtControlEdge([this] { ArtikelsuchenClick(); }); });
    connect(popNummer->addAction(QStringLiteral("Titel suchen")), &QAction::triggered, this,
            [this] { AtControlEdge([this] { cmTitelSuchenClick(); }); });

    btnJumboKopieren = Platz(new QPushButton(QStringLiteral("&Jumbo kopieren"), Blatt), 392, 210, 120, 25);
    btnJumboEinfuegen = Platz(new QPushButton(QStringLiteral("Jumbo &einfügen"), Blatt), 516, 210, 120, 25);
    btnJZI = Platz(new QPushButton(QStringLiteral("JZ-Import"), Blatt), 640, 210, 80, 25);
    btnJZI->hide();
}

void TfrmSymbole::ZaehneBauen(QWidget* Blatt)
{
    // Upper jaw 18..11 21..28 above the lower jaw 48..41 31..38, as on the chart.
    const auto Spalte = [](int Zahn) {
        // The last digit is the place in the quadrant and the first the quadrant. Quadrants 1 and
        // 4 count towards the middle, 2 and 3 away from it: 18 gives 8 - 8 = 0, 11 gives 7, 21
        // gives 7 + 1 = 8 and 28 gives 15. Tooth 48 lands in column 0 under 18.
        const int Stelle = Zahn % 10, Quadrant = Zahn / 10;
        return (Quadrant == 1 || Quadrant == 4) ? 8 - Stelle : 7 + Stelle;
    };
    const auto Box = [&](int Zahn, int X0, int Y0, int Breite, TDataSource& Quelle, const QString& Feld) {
        auto* B = new TKatalogCheck(QString(), Blatt);
        // Quadrants 1 and 2 form the upper row, 3 and 4 the lower. Jumbo tooth 36, with origin
        // 392/86 and width 23, gets column 13, so x = 392 + 13 * 23 = 691 and y = 86 + 34 + 14 =
        // 134. Its number stands 14 above the box, at 120.
        const int Zeile = Zahn / 10 <= 2 ? 0 : 1;
        B->setGeometry(X0 + Spalte(Zahn) * Breite, Y0 + Zeile * 34 + 14, 20, 18);
        B->setToolTip(QString::number(Zahn));
        B->SetDataSource(&Quelle);
        B->SetDataField(Feld);
        Beschriftung(Blatt, QString::number(Zahn), X0 + Spalte(Zahn) * Breite, Y0 + Zeile * 34, 20)->setAlignment(
            Qt::AlignHCenter);
        return B;
    };
    // The order of KatalogZaehne ties everything together: the same index finds the tooth, its
    // jumbo box and its line box, and ZahnBox and ZeilenZahnBox rely on it. Both arrays have 32
    // places, so the list must not grow beyond that.
    const auto& Z = KatalogZaehne();
    for (size_t i = 0; i < Z.size(); ++i) {
        // The jumbo's field name comes from the session because it depends on the chosen planning
        // binding, and ZahnBindungSetzen sets it anew after a switch. The line's field below is
        // fixed, such as "Zahn11".
        chbZ[i] = Box(Z[i], 392, 86, 23, S->dsJumbo, S->JumboZahnFeld(Z[i]));
        chbZ[i]->setObjectName(QStringLiteral("chbZ%1").arg(Z[i]));
        DBCheckBox[i] = Box(Z[i], 430, 290, 21, S->dsJumZeil, QStringLiteral("Zahn%1").arg(Z[i]));
        // The names start at 33: index 0 gives DBCheckBox33 and index 31 gives DBCheckBox64.
        DBCheckBox[i]->setObjectName(QStringLiteral("DBCheckBox%1").arg(33 + static_cast<int>(i)));
    }
    const auto Knopf = [&](const QString& Text, int X, int Y, int W) {
        auto* B = Platz(new QPushButton(Text, Blatt), X, Y, W, 22);
        // In a dialog a push button is an auto-default button, so Enter could press it while the
        // focus is on it or in another field.
        B->setAutoDefault(false);
        return B;
    };
    btnAP = Knopf(QStringLiteral("Therapieplanung"), 392, 156, 110);
    btnKP = Knopf(QStringLiteral("Regelversorgung"), 504, 156, 110);
    // A second exclusive group, apart from the one for laboratory and practice, so the two choices
    // do not release each other.
    auto* Bindung = new QButtonGroup(Blatt);
    for (QPushButton* B : {btnAP, btnKP}) {
        B->setCheckable(true);
        Bindung->addButton(B);
    }
    btnAP->setChecked(true);
    btnAlles = Knopf(QStringLiteral("Alle"), 618, 156, 38);
    btnKeiner = Knopf(QStringLiteral("Keine"), 658, 156, 40);
    btnFZ = Knopf(QStringLiteral("FZ"), 700, 156, 34);
    btnSZ = Knopf(QStringLiteral("SZ"), 736, 156, 34);
    chbGold = Platz(new TKatalogCheck(QStringLiteral("Edelmetall"), Blatt), 392, 184, 90);
    chbZaehne = Platz(new TKatalogCheck(QStringLiteral("Zähne"), Blatt), 486, 184, 70);
    chbFertigteile = Platz(new TKatalogCheck(QStringLiteral("sonstiges Material"), Blatt), 560, 184, 140);
    chbGold->SetDataSource(&S->dsJumbo);
    chbGold->SetDataField(QStringLiteral("Gold"));
    chbZaehne->SetDataSource(&S->dsJumbo);
    chbZaehne->SetDataField(QStringLiteral("Zaehne"));
    chbFertigteile->SetDataSource(&S->dsJumbo);
    chbFertigteile->SetDataField(QStringLiteral("Fertigteile"));
    SpeedButton2 = Knopf(QStringLiteral("Alle"), 430, 244, 40);
    btnLeiFZ = Knopf(QStringLiteral("FZ"), 472, 244, 34);
    btnLeiSZ = Knopf(QStringLiteral("SZ"), 508, 244, 34);
}

void TfrmSymbole::BedingungenBauen(QWidget* Blatt)
{
    // Creates a combo on the current service line. The group combos pass an empty list here, since
    // their entries come from a table and are filled in by ListenFuellen.
    const auto Combo = [&](const QString& Feld, const TWertListe& Werte, int X, int Y, int W) {
        auto* C = Platz(new TDBWertCombo(Blatt), X, Y, W);
        C->SetWerte(Werte);
        C->SetDataSource(&S->dsJumZeil);
        C->SetDataField(Feld);
        return C;
    };
    // The line's own choices, each as wide as its longest entry.
    cbNotFlag0 = Combo(QStringLiteral("NotFlag"), WerteListe(NotFlagTexte()), 4, 482, 240);
    cbBerech = Combo(QStringLiteral("JeZKQAM"), ZeilenBerechnung(), 248, 482, 84);
    cbMaxMengeAuf = Combo(QStringLiteral("MaxMengeAuf"), ZeilenMaximumJe(), 336, 482, 84);
    cbMaxMengeAuf->setToolTip(QStringLiteral("Maximalmenge je  Zahn, Quadrant, Kiefer oder Arbeit"));
    cbFunAest = Combo(QStringLiteral("FunAest"), WerteListe(FunAestTexte()), 424, 482, 184);
    cbPrivat = Combo(QStringLiteral("Kostentraeger"), ZeilenKostentraeger(), 612, 482, 80);
    cbPG = Combo(QStringLiteral("Preis"), WerteListe(PreisTexte()), 696, 482, 70);

    const TWertListe Flags = WerteListe(FlagTexte());
    // The conditions one under the other, each group and flag list as wide
    // as its longest entry ("Kronen und Teilkronen", "im gleichen Quadrant
    // vorhanden"): alternatives one to four, then "und nicht" and "und".
    const auto Zeile = [](int i) { return 508 + i * 24; };
    for (int i = 0; i < 4; ++i) {
        // The first alternative's fields have no number: NotGruppe, then NotGruppe1 to NotGruppe3,
        // and the same for Flag. It has no "oder" before it either, so the label array is one
        // shorter and row 1 uses lblOder[0].
        const QString Nr = i == 0 ? QString() : QString::number(i);
        if (i > 0)
            lblOder[static_cast<size_t>(i - 1)] = Beschriftung(Blatt, QStringLiteral("oder :"), 4, Zeile(i), 66);
        luNotGruppe[static_cast<size_t>(i)] = Combo(QStringLiteral("NotGruppe") + Nr, {}, 72, Zeile(i), 242);
        cbFlag[static_cast<size_t>(i)] = Combo(QStringLiteral("Flag") + Nr, Flags, 318, Zeile(i), 226);
    }
    lblAndNot = Beschriftung(Blatt, QStringLiteral("und nicht :"), 4, Zeile(4), 66);
    luAndNotGruppe = Combo(QStringLiteral("AndNotGruppe"), {}, 72, Zeile(4), 242);
    cbAndNotFlag = Combo(QStringLiteral("AndNotFlag"), Flags, 318, Zeile(4), 226);
    lblAnd = Beschriftung(Blatt, QStringLiteral("und :"), 4, Zeile(5), 66);
    luAndGruppe = Combo(QStringLiteral("AndGruppe"), {}, 72, Zeile(5), 242);
    cbAndFlag = Combo(QStringLiteral("AndFlag"), Flags, 318, Zeile(5), 226);
}

// Bound while the tables open, each grid would lay out its rows and
// columns anew at its column list, its binding and every open, move and
// refresh of its cursor and the cursors above it; held from its creation
// and bound once they are open, each lays them out once.
void TfrmSymbole::GrillenBinden()
{
    const std::pair<TDBGrid*, TDataSource*> Grillen[] = {
        {wwDBGrid4, &S->dsJumbo}, {wwDBGrid1, &S->dsKoTr}, {grdZeilen, &S->dsJumZeil}};
    for (const auto& [Grid, Quelle] : Grillen) {
        // The cursor is set while the update is still held. The method must run once per built
        // page, as each EndUpdate answers one BeginUpdate from GrillenBauen.
        Grid->SetDataSource(Quelle);
        Grid->Model().EndUpdate();
    }
}

// The lookups' lists, once the tables are open.
void TfrmSymbole::ListenFuellen()
{
    // The first named column is the key that is stored, the second the text that is shown.
    // DBLookupComboBox1 and DBLookupComboBox4 read the same table and key but show different
    // columns of it.
    DBLookupComboBox1->FillFrom(S->tblTmpGruppe, QStringLiteral("Counter"), QStringLiteral("Beschreibung"), false);
    DBLookupComboBox4->FillFrom(S->tblTmpGruppe, QStringLiteral("Counter"), QStringLiteral("Bezeichnung"), false);
    wwDBLookupCombo1->FillFrom(S->tblBefundSuch, QStringLiteral("Planung"), QStringLiteral("Beschreibung"), true);
    DBLookupComboBox2->FillFrom(S->tblTexte, QStringLiteral("Counter"), QStringLiteral("Bezeichnung"), false);
    DBLookupComboBox3->FillFrom(S->tblGruTexte, QStringLiteral("Counter"), QStringLiteral("Bezeichnung"), false);
    // The six group lookups show one list: it is read once.
    luNotGruppe[0]->FillFrom(S->tblSuchGruppe, QStringLiteral("Counter"), QStringLiteral("Beschreibung"), false);
    for (TDBWertCombo* C : {luNotGruppe[1], luNotGruppe[2], luNotGruppe[3], luAndNotGruppe, luAndGruppe})
        C->SetWerte(luNotGruppe[0]->Werte());
}

void TfrmSymbole::SpaltenSetzen()
{
    // Both column lists are put together from the state at the time of the call. A later change of
    // the restricted mode or of the factor's visibility shows after the next call, which is why
    // the mode switches run this method again.
    QStringList Jumbos{QStringLiteral("Bezeichnung\t30\tAuswahl-Jumbos"), QStringLiteral("Planung\t6\tPlanung")};
    if (!Eingeschraenkt)
        Jumbos << QStringLiteral("Ausblenden\t5\tAusbl.\tTC");
    Jumbos << QStringLiteral("RVNR\t5\tRVNR");
    wwDBGrid4->SetSelected(Jumbos);
    QStringList Zeilen{QStringLiteral("Nummer\t6\tNummer"),          QStringLiteral("Bezeichnung\t27\tBezeichnung\tT"),
                       QStringLiteral("MaxMenge\t6\tMaximal"),       QStringLiteral("MaxMengeAuf\t7\tMax. je\tT"),
                       QStringLiteral("Anzahl\t6\tAnzahl"),          QStringLiteral("JeZKQAM\t8\tBerech.\tT"),
                       QStringLiteral("FunAest\t12\tAuswahl\tT"),    QStringLiteral("Kostentraeger\t8\tPrivat\tT"),
                       QStringLiteral("Ausblenden\t4\tAusbl.\tTC"),  QStringLiteral("Preis\t5\tPreis\tT")};
    // The factor column depends on the session's flag, so it can come and go between laboratory
    // and practice.
    if (S->FaktorSichtbar)
        Zeilen << QStringLiteral("Faktor\t9\tFaktor\tT");
    grdZeilen->SetSelected(Zeilen);
}

// ---------------------------------------------------------------------------
// Events

void TfrmSymbole::EreignisseVerbinden()
{
    // The session keeps its own handlers; the page follows after them.
    auto SymbolAlt = S->dsJumSym.OnDataChange;
    S->dsJumSym.OnDataChange = [this, SymbolAlt](TDataSource& D, const TField* F) {
        if (SymbolAlt)
            SymbolAlt(D, F);
        // Without a field the notice concerns the row as a whole, such as a move to another
        // symbol. The pictures are loaded again only then, and only while the page "Symbole" is
        // the one shown. JumbosAnzeigen below runs for changes of single fields too.
        if (!F && AktuelleDesignSeite() == ksSymbole && SymbolSeiteLaden)
            SymbolSeiteLaden();
        JumbosAnzeigen();
    };
    auto ZeileAlt = S->dsJumZeil.OnDataChange;
    S->dsJumZeil.OnDataChange = [this, ZeileAlt](TDataSource& D, const TField* F) {
        if (ZeileAlt)
            ZeileAlt(D, F);
        // A change of a single field does not come through here. A new choice in cbNotFlag0
        // therefore calls BedingungenFreigeben from its own handler below.
        if (!F)
            BedingungenFreigeben();
    };

    // Display texts of the lines grid.
    const auto Text = [this](const char* Feld, const TWertListe& L) {
        // The list is captured by value, since the lists passed in are temporaries that are gone
        // long before the grid asks for a text.
        S->tblJumZeil.FieldByName(QLatin1String(Feld)).OnGetText = [L](TField& F, QString& T, bool) {
            T = WertText(L, F);
        };
    };
    Text("JeZKQAM", ZeilenBerechnung());
    Text("MaxMengeAuf", ZeilenMaximumJe());
    Text("FunAest", WerteListe(FunAestTexte()));
    Text("Kostentraeger", ZeilenKostentraeger());
    Text("Preis", WerteListe(PreisTexte()));
    S->tblJumZeil.FieldByName(QStringLiteral("Faktor")).OnGetText = [this](TField&, QString& T, bool) {
        T = S->tblJumZeilFaktorGetText();
    };
    grdZeilen->OnCalcCellColors = [this](QObject*, TField* F, bool Markiert, TColor& Schrift, TColor&, bool& Fett) {
        if (!F)
            return;
        // ZeilenZellFarbe reports through this variable which kind of column it met. If it stays
        // at Andere, the method leaves before touching the colours, and the cell keeps those the
        // grid gave it.
        TZeilenSpalte Spalte = TZeilenSpalte::Andere;
        const TZellFarbe Farbe = ZeilenZellFarbe(*F, Spalte);
        if (Spalte == TZeilenSpalte::Andere)
            return;
        // Four cases: red and not marked gives red, neither gives black, marked gives white, and
        // red and marked is set back to white below, so that the text stays readable on the
        // marking. Bold does not depend on the marking.
        Schrift = Farbe.Rot ? clRed : (Markiert ? clWhite : clBlack);
        if (Markiert && Farbe.Rot)
            Schrift = clWhite;
        Fett = Farbe.Fett;
    };

    // Takes a handler of the session, not of the form. S is read at the click, so the session must
    // still exist then. Buttons whose click also changes the page itself are connected one by one
    // below.
    const auto Klick = [this](QPushButton* B, void (TKatalogSitzung::*H)()) {
        connect(B, &QPushButton::clicked, this, [this, H] {
            AtControlEdge([&] { ((*S).*H)(); });
        });
    };
    Klick(btnAlles, &TKatalogSitzung::btnAllesClick);
    Klick(btnKeiner, &TKatalogSitzung::btnKeinerClick);
    Klick(btnFZ, &TKatalogSitzung::btnFZClick);
    Klick(btnSZ, &TKatalogSitzung::btnSZClick);
    Klick(SpeedButton2, &TKatalogSitzung::SpeedButton2Click);
    Klick(btnLeiFZ, &TKatalogSitzung::btnLeiFZClick);
    Klick(btnLeiSZ, &TKatalogSitzung::btnLeiSZClick);
    Klick(Button1, &TKatalogSitzung::Button1Click);
    connect(btnAP, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnAPClick(); }); });
    connect(btnKP, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnKPClick(); }); });
    connect(btnLabor, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnLaborClick(); }); });
    connect(btnPraxis, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnPraxisClick(); }); });
    edNummer->AfterUpdateField = [this](QObject*) { edNummerAfterUpdateField(); };
    // A number typed into the grid's cell takes the same list as one typed
    // into the edit below, or the line would name and cost nothing.
    grdZeilen->AfterUpdateField = [this](QObject*, TField* Feld) {
        // The field name is compared without regard to case. The session's display text is meant
        // for the edit and is dropped here, because the grid draws the cell from the field.
        if (Feld && Feld->FieldName().compare(QLatin1String("Nummer"), Qt::CaseInsensitive) == 0)
            AtControlEdge([this, Feld] {
                QString Anzeige;
                S->edNummerAfterUpdateField(Feld->AsString(), Anzeige);
            });
    };
    edNummer->OnButtonClick = [this](QObject*) { edNummerCustomDlg(); };
    // The signal activated comes from a choice by the user and not from setting the combo in code,
    // so moving to another line does not start this handler. After the session has taken the
    // value, the condition controls are enabled or disabled to match it.
    connect(cbNotFlag0, &QComboBox::activated, this, [this](int Eintrag) {
        AtControlEdge([&] {
            S->cbNotFlag0Change(Eintrag);
            BedingungenFreigeben();
        });
    });
    // Moving to another cost bearer changes what the session's view says, so the page is brought
    // in line with it.
    wwDBGrid1->OnRowChanged = [this](QObject*) { JumbosAnzeigen(); };

    // The hide flags are the hide lists' rows, not fields of the jumbo or
    // line: a click on the box toggles the row, the grid shows it computed anew.
    const auto AusblendKlick = [this](TDBGrid* Grid, void (TKatalogSitzung::*Umschalten)()) {
        connect(Grid, &QAbstractItemView::clicked, this, [this, Grid, Umschalten](const QModelIndex& Zelle) {
            // The columns are read at the click, as SpaltenSetzen may have replaced them since. In
            // the restricted mode the jumbo grid is given no "Ausblenden" column, so no click in
            // it gets past this test.
            const auto& Spalten = Grid->Model().Columns();
            if (Zelle.column() < 0 || Zelle.column() >= static_cast<int>(Spalten.size())
                || Spalten[static_cast<size_t>(Zelle.column())].FieldName != QLatin1String("Ausblenden"))
                return;
            AtControlEdge([&] {
                ((*S).*Umschalten)();
                Grid->RefreshCurrentRow();
            });
        });
    };
    AusblendKlick(wwDBGrid4, &TKatalogSitzung::wwDBGrid4FieldChanged);
    AusblendKlick(grdZeilen, &TKatalogSitzung::grdZeilenFieldChanged);
    // Qt also sends FocusIn when the window becomes active again with the grid focused, so
    // grdZeilenEnter must bear being called repeatedly.
    grdZeilen->installEventFilter(new TFokusEintritt(grdZeilen, [this] { S->grdZeilenEnter(); }));

    // Delete clears a condition's field; Ctrl + right click a group and its condition.
    const auto Leeren = [this](QWidget* W, const QString& Feld, std::function<void()> Rechts = {}) {
        // The field name is copied into the handler, because the filter lives as long as its
        // control and the argument does not.
        W->installEventFilter(new TLeerenFilter(W, [this, Feld] { S->ZeilenFeldLeeren(Feld); }, std::move(Rechts)));
    };
    for (int i = 0; i < 4; ++i) {
        const QString Nr = i == 0 ? QString() : QString::number(i);
        // For i = 2, Delete on the group clears NotGruppe2 alone, while Ctrl + right click calls
        // NotGruppeLeeren(2). The flag combo and the "und" rows are given Delete only.
        Leeren(luNotGruppe[static_cast<size_t>(i)], QStringLiteral("NotGruppe") + Nr,
               [this, i] { S->NotGruppeLeeren(i); });
        Leeren(cbFlag[static_cast<size_t>(i)], QStringLiteral("Flag") + Nr);
    }
    Leeren(luAndNotGruppe, QStringLiteral("AndNotGruppe"));
    Leeren(cbAndNotFlag, QStringLiteral("AndNotFlag"));
    Leeren(luAndGruppe, QStringLiteral("AndGruppe"));
    Leeren(cbAndFlag, QStringLiteral("AndFlag"));
    Leeren(cbPG, QStringLiteral("Preis"));
    // These two lookups belong to the symbol's row, so they clear through SymbolFeldLeeren and not
    // through the line's ZeilenFeldLeeren.
    for (auto [W, Feld] : {std::pair{DBLookupComboBox2, "TextVerweis"}, std::pair{DBLookupComboBox3, "GruTextVerweis"}}) {
        const QString F = QLatin1String(Feld);
        W->installEventFilter(new TLeerenFilter(W, [this, F] { S->SymbolFeldLeeren(F); }));
    }
}

// ---------------------------------------------------------------------------
// Showing the session's state

void TfrmSymbole::JumbosAnzeigen()
{
    // Copies the session's state into the widgets and writes nothing back, so it can be called
    // after any change, however often. Data changes, row changes, mode switches and the copy
    // actions all end here.
    const TSymbolAnsicht& A = S->Ansicht;
    for (QWidget* W : {static_cast<QWidget*>(DBLookupComboBox4), static_cast<QWidget*>(lblBefundAuswahl),
                       static_cast<QWidget*>(Button1), static_cast<QWidget*>(chbDefekt)})
        W->setVisible(A.BefundAuswahlSichtbar);
    for (QWidget* W : {static_cast<QWidget*>(DBLookupComboBox2), static_cast<QWidget*>(DBLookupComboBox3),
                       static_cast<QWidget*>(lblPatTexte), static_cast<QWidget*>(lblDetail),
                       static_cast<QWidget*>(lblGruTexte), static_cast<QWidget*>(btnJumboKopieren),
                       static_cast<QWidget*>(btnJumboEinfuegen)})
        W->setVisible(A.TexteSichtbar);
    {
        // Without the blockers setChecked would emit toggled, and a mere display of the state
        // could be taken for a change by the user. The braces end the blocking right after the two
        // calls.
        QSignalBlocker A1(chbAusblenden), A2(chbAlleAusblenden);
        chbAusblenden->setChecked(S->SymbolAusgeblendet);
        chbAlleAusblenden->setChecked(S->SymbolAlleAusgeblendet);
    }
    // Both must hold: the session lets the button show, and an editor is there to open.
    btnMatBearb->setVisible(S->MatBearbSichtbar && MaterialEditorOeffnen);
    BedingungenFreigeben();
}

void TfrmSymbole::BedingungenFreigeben()
{
    const TTable& Z = S->tblJumZeil;
    // The order of the tests matters: NotFlag is read only from an open table that has a row. A
    // line just being inserted into an empty table counts as a row, so its conditions can be set
    // before it is first saved.
    const bool Aktiv = Z.Active() && (!Z.IsEmpty() || Z.State() == dsInsert)
        && BedingungenAktiv(Z.FieldByName(QStringLiteral("NotFlag")).AsInteger());
    // cbNotFlag0 is left out on purpose of this list and the loop below. Its value decides whether
    // the conditions apply, so disabling it would leave no way to switch them on again.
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

TKatalogCheck* TfrmSymbole::ZahnBox(int Zahn) const
{
    // Searches the tooth list and returns the box at the same index. A number that is not in the
    // list gives nullptr, which callers with free numbers must check.
    const auto& Z = KatalogZaehne();
    for (size_t i = 0; i < Z.size(); ++i)
        if (Z[i] == Zahn)
            return chbZ[i];
    return nullptr;
}

TKatalogCheck* TfrmSymbole::ZeilenZahnBox(int Zahn) const
{
    // The same search as ZahnBox, but over the boxes bound to the service line.
    const auto& Z = KatalogZaehne();
    for (size_t i = 0; i < Z.size(); ++i)
        if (Z[i] == Zahn)
            return DBCheckBox[i];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Handlers

void TfrmSymbole::ZahnBindungSetzen()
{
    // Binds the jumbo's 32 boxes to the fields of the binding now chosen. The result of ZahnBox
    // needs no null check, as the numbers come from the very list it searches. The line's boxes
    // keep their fields.
    for (int Zahn : KatalogZaehne())
        ZahnBox(Zahn)->SetDataField(S->JumboZahnFeld(Zahn));
}

void TfrmSymbole::btnAPClick()
{
    // The session has to switch first, because JumboZahnFeld answers from its state. The other way
    // round the boxes would be bound to the fields of the binding just left.
    S->btnAPClick();
    ZahnBindungSetzen();
}

void TfrmSymbole::btnKPClick()
{
    S->btnKPClick();
    ZahnBindungSetzen();
}

void TfrmSymbole::btnLaborClick()
{
    // Also reached from the copy action through ModusWechseln. The session switches first; the
    // columns, the page and the text pages' line mode then follow from its new state.
    S->btnLaborClick();
    SpaltenSetzen();
    JumbosAnzeigen();
    Texte.Gruppe().ZeilenModusZeigen();
}

void TfrmSymbole::btnPraxisClick()
{
    S->btnPraxisClick();
    SpaltenSetzen();
    JumbosAnzeigen();
    Texte.Gruppe().ZeilenModusZeigen();
}

// The cursor leaves the number column after a title search without a choice.
void TfrmSymbole::ZeileVerlassen()
{
    grdZeilen->setFocus();
    // The key is posted, not sent, so the grid handles it after the running handler has returned
    // to the event loop. Qt takes ownership of a posted event and deletes it.
    QApplication::postEvent(grdZeilen, new QKeyEvent(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier));
}

void TfrmSymbole::edNummerAfterUpdateField()
{
    QString Anzeige;
    // The session looks the number up and fills in the text the edit is to show, which is set in
    // either case. True means that a title search took place; the focus then goes to the grid, and
    // if the line still has no number the cursor also leaves the number column.
    const bool TitelSuche = S->edNummerAfterUpdateField(edNummer->text(), Anzeige);
    edNummer->setText(Anzeige);
    if (!TitelSuche)
        return;
    grdZeilen->setFocus();
    if (S->tblJumZeil.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty())
        ZeileVerlassen();
}

void TfrmSymbole::edNummerCustomDlg()
{
    // The menu opens under the lower left corner of the edit, and only if the session asks for it.
    // The call does not wait for a choice; the two searches run later from the menu's own actions.
    if (S->edNummerCustomDlg())
        popNummer->popup(edNummer->mapToGlobal(QPoint(0, edNummer->height())));
}

void TfrmSymbole::ArtikelsuchenClick()
{
    S->ArtikelsuchenClick();
}

void TfrmSymbole::cmTitelSuchenClick()
{
    // False means the search ended without a choice, so the cursor moves off the number column.
    if (!S->cmTitelSuchenClick())
        ZeileVerlassen();
}
