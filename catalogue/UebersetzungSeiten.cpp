/*
 * Builds three pages of the catalogue editor: import and export codes, groups with their choices
 * and jumbo assignments, and standard care with its texts, pictures and tooth fields. SeiteBauen
 * creates a page once, when the notebook has it, and binds its controls to cursors of the session
 * or of the rule objects Karte and Vez. Events pass through AtControlEdge to these two objects,
 * which decide what happens to the data. Both jumbo lists are read from the one table tblTmpJumbo,
 * after the rule object has prepared it, and hand back the Counter of the chosen entry.
 */
#include "catalogue/UebersetzungSeiten.h"

#include "catalogue/KatalogRahmen.h"
#include "catalogue/SeitenLayout.h"
#include "catalogue/TfrmSymbole.h"
#include "core/PrGlobal.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXPathDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "plan/TfrmRvCheck.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <utility>

// When set, this function drives the check dialog instead of a modal run. Being static, it applies
// to every editor in the process.
std::function<int(TfrmRvCheck&)> TUebersetzungSeiten::RvCheckSkript;

namespace {

const QString Counter = QStringLiteral("Counter");

// Keeps the order of the pairs, which is the order the combo box shows.
TWertListe Werte(const TWertePaare& Paare)
{
    TWertListe L;
    for (const auto& [Text, Wert] : Paare)
        L.emplace_back(Text, Wert);
    return L;
}

// A list whose entries are prepared when it opens; a chosen entry is handed
// over, and closing without a choice hands over -1.
class TJumboListe : public QComboBox {
public:
    explicit TJumboListe(QWidget* Parent) : QComboBox(Parent)
    {
        // activated is sent for a choice by the user, even of the entry already shown, but not for
        // the setCurrentIndex calls in ZeileZeigen. Showing another row therefore never counts as
        // a choice.
        connect(this, &QComboBox::activated, this, [this](int i) {
            if (OnCloseUp)
                AtControlEdge([&] { OnCloseUp(i); });
        });
    }
    std::function<void()> OnDropDown;
    std::function<void(int)> OnCloseUp;

    // Shows the jumbo a field of the row names; Fuellen lists the jumbos
    // when the list is still empty.
    void Binden(TDataSource& Quelle, const QString& Feld, std::function<void()> Fuellen)
    {
        ListeFuellen = std::move(Fuellen);
        Bindung.SetFieldName(Feld);
        Bindung.OnDataChange = [this](TFieldDataLink&) { ZeileZeigen(); };
        // The source comes last: connecting it can already report a data change, and ZeileZeigen
        // then needs the field name and the filler in place.
        Bindung.SetDataSource(&Quelle);
    }

protected:
    void showPopup() override
    {
        // The entries are prepared before the base class opens the list, since it sizes the popup
        // by what the list holds at that moment.
        if (OnDropDown)
            AtControlEdge([this] { OnDropDown(); });
        // Marks the list as really open; hidePopup reports a close-up only when it finds this
        // mark.
        Offen = true;
        QComboBox::showPopup();
    }
    // Qt also calls this whenever the list itself is hidden: on another page,
    // and while its window is being destroyed, when the pages and tables the
    // close-up writes to may already be gone. Only a list that was open
    // closes up.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // The mark is cleared before the handler runs, so a further hidePopup from inside
        // OnCloseUp ends here and can't report twice.
        if (!std::exchange(Offen, false))
            return;
        if (OnCloseUp)
            AtControlEdge([this] { OnCloseUp(-1); });
        // Closed without a choice (Esc), the list shows the row's jumbo again.
        ZeileZeigen();
    }

private:
    // Finds the entry by the jumbo's Counter, which JumboListeFuellen stores as item data. Without
    // an active source, a field or a value the list shows nothing; the same goes for a Counter
    // that isn't listed, because findData then returns -1. luJumbo is never bound here, so it goes
    // blank when its popup closes.
    void ZeileZeigen()
    {
        const TField* Wert = Bindung.Active() ? Bindung.Field() : nullptr;
        if (!Wert || Wert->IsNull()) {
            setCurrentIndex(-1);
            return;
        }
        // Filled only when empty, because this runs on every data change and the filling walks
        // through the whole jumbo table. Later fillings come from opening the list.
        if (count() == 0 && ListeFuellen)
            ListeFuellen();
        setCurrentIndex(findData(Wert->AsInteger()));
    }

    TFieldDataLink Bindung;
    std::function<void()> ListeFuellen;
    bool Offen = false;
};

// Focus entering and leaving a grid.
class TFokusFilter : public QObject {
public:
    // Either function may be empty; that side is then ignored. The parent owns the filter, so
    // passing the watched grid makes both end together.
    TFokusFilter(QObject* Parent, std::function<void()> Enter, std::function<void()> Exit)
        : QObject(Parent), Enter(std::move(Enter)), Exit(std::move(Exit))
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::FocusIn && Enter)
            AtControlEdge([this] { Enter(); });
        else if (Event->type() == QEvent::FocusOut && Exit)
            AtControlEdge([this] { Exit(); });
        // The focus event is passed on, so the grid still handles it itself.
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> Enter, Exit;
};

// Gives an empty name for a column outside the grid, such as the -1 of an invalid index. With
// eight columns, 7 is the last that yields a field and 8 gives the empty name.
QString SpaltenFeld(const TDBGrid& Grid, int Spalte)
{
    if (Spalte < 0 || Spalte >= static_cast<int>(Grid.Model().Columns().size()))
        return QString();
    return Grid.Model().Columns()[static_cast<size_t>(Spalte)].FieldName;
}

}  // namespace

TUebersetzungSeiten::TUebersetzungSeiten(TfrmSymbole& Form) : F(Form), Karte(*Form.S), Vez(*Form.S)
{
    // Kept in a member so that another function can supply the file; an empty result means no file
    // was chosen.
    DateiWaehlen = [](const TOpenFileRequest& R) { return RunOpenFileDialog(R); };
    // The export source is bound here and not with its page, so Karte hears of data changes
    // whether or not that page has been built.
    dsExport.SetDataSet(&F.S->tblExport);
    dsExport.OnDataChange = [this](TDataSource&, const TField* Feld) { Karte.dsExportDataChange(Feld); };
    F.SpeedButton8->setToolTip(
        QStringLiteral("Regelversorgungs-Zuordnung mit den KALVOR Originaldaten abgleichen / prüfen"));
    // This button belongs to the editor's frame, so it is connected once here and not in a page
    // builder.
    QObject::connect(F.SpeedButton8, &QPushButton::clicked, &F, [this] { AtControlEdge([this] { SpeedButton8Click(); }); });
}

void TUebersetzungSeiten::SeiteBauen(int Design)
{
    QWidget* Blatt = F.Seite(Design);
    if (!Blatt)
        return;
    // The first grid of each page doubles as the mark that the page exists: a second call finds it
    // set and does nothing. A new page needs such a mark too, or its controls would be created
    // twice.
    if (Design == ksImportExport && !wwDBGrid5) {
        // Building comes before connecting, because the connecting method uses the grid and button
        // pointers without testing them.
        AufSeiteBauen(Blatt, [this](QWidget* Flaeche) {
            ImportExportBauen(Flaeche);
            ImportExportVerbinden();
        });
    } else if (Design == ksVezIrudu && !grdOCG) {
        AufSeiteBauen(Blatt, [this](QWidget* Flaeche) {
            VezIruduBauen(Flaeche);
            VezIruduVerbinden();
        });
    } else if (Design == ksRegelversorgung && !wwDBGrid8) {
        // This page has no connecting step; its double-click handlers are set while the pictures
        // are built.
        AufSeiteBauen(Blatt, [this](QWidget* Flaeche) { RegelversorgungBauen(Flaeche); });
    }
}

// Can follow single calls of SeiteBauen, which skips pages already built and pages the notebook
// doesn't have.
void TUebersetzungSeiten::AlleBauen()
{
    for (int Design : {ksImportExport, ksVezIrudu, ksRegelversorgung})
        SeiteBauen(Design);
}

TUebersetzungSeiten::~TUebersetzungSeiten()
{
    // An exception leaving a destructor would end the program, so a failure while closing is
    // dropped here.
    try {
        Karte.Schliessen();
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// Building

void TUebersetzungSeiten::ImportExportBauen(QWidget* Blatt)
{
    TKatalogSitzung& S = *F.S;
    Beschriftung(Blatt, QStringLiteral("Import-Kürzel bearbeiten"), 4, 40, 200);
    wwDBGrid5 = Platz(new TDBGrid(Blatt), 4, 62, 766, 220);
    wwDBGrid5->setObjectName(QStringLiteral("wwDBGrid5"));
    wwDBGrid5->SetDataSource(&S.dsTranslate);
    // Each entry gives the field, the width and the title, separated by tabs, and some add a flag.
    // Title and field name can differ: the field Export appears under the title "Import".
    wwDBGrid5->SetSelected({QStringLiteral("Export\t6\tImport"), QStringLiteral("Planung\t6\tPlanung"),
                            QStringLiteral("Jumbo\t6\tJumbo\tT"), QStringLiteral("Bezeichnung\t44\tBezeichnung\tT"),
                            QStringLiteral("DSdefault\t6\tVorgabe\tC"), QStringLiteral("AufBefund\t6\tBefund\tC"),
                            QStringLiteral("AufPlanung\t6\tPlanung\tC"), QStringLiteral("Privat\t6\tPrivat\tC")});
    // TJumboListe is known only inside this source file, so its handlers are set through the local
    // pointer before the list is stored in the page's member.
    auto* Jumbos = Platz(new TJumboListe(Blatt), 4, 286, 300);
    Jumbos->setObjectName(QStringLiteral("luJumbo"));
    Jumbos->OnDropDown = [this] { luJumboDropDown(); };
    Jumbos->OnCloseUp = [this](int i) { luJumboCloseUp(i); };
    luJumbo = Jumbos;
    sbToJumSymb = Platz(new QPushButton(QStringLiteral("Änderungen übernehmen"), Blatt), 310, 286, 160, 24);
    sbToJumSymb->hide();

    Beschriftung(Blatt, QStringLiteral("Export-Kürzel bearbeiten"), 4, 318, 200);
    wwDBGrid11 = Platz(new TDBGrid(Blatt), 4, 340, 766, 210);
    wwDBGrid11->setObjectName(QStringLiteral("wwDBGrid11"));
    wwDBGrid11->SetDataSource(&dsExport);
    wwDBGrid11->SetSelected({QStringLiteral("Symbol\t6\tSymbol"), QStringLiteral("Befund\t6\tBefund"),
                             QStringLiteral("Kasse\t6\tKasse"), QStringLiteral("Privat\t6\tPrivat"),
                             QStringLiteral("Abdingung\t8\tAbdingung"), QStringLiteral("Nr\t4\tNr.\tT"),
                             QStringLiteral("Bezeichnung\t30\tBezeichnung\tT"), QStringLiteral("HKP\t6\tHKP\tT")});
    cbBefund = Platz(new TDBWertCombo(Blatt), 4, 556, 100);
    cbBefund->setObjectName(QStringLiteral("cbBefund"));
    TWertListe Befunde;
    // Text and value of an entry are the same, so the code shown is the code written to the field.
    // Free text below also admits codes that aren't in this list.
    for (const QString& B : BefundAuswahl())
        Befunde.emplace_back(B, QVariant(B));
    cbBefund->SetWerte(Befunde);
    cbBefund->SetFreeText(true);
    cbBefund->SetDataSource(&dsExport);
    cbBefund->SetDataField(QStringLiteral("Befund"));

    SpeedButton7 = Platz(new QPushButton(QStringLiteral("Export-Tabelle abgleichen"), Blatt), 156, 8, 180, 25);
    SpeedButton7->setToolTip(QStringLiteral("Export-Tabelle mit den Symbolen abgleichen / prüfen"));
}

void TUebersetzungSeiten::VezIruduBauen(QWidget* Blatt)
{
    Beschriftung(Blatt, QStringLiteral("Gruppen:"), 4, 4, 120);
    grdOCG = Platz(new TDBGrid(Blatt), 4, 26, 640, 150);
    grdOCG->setObjectName(QStringLiteral("grdOCG"));
    grdOCG->SetDataSource(&Vez.dsOCG);
    // The hide-for-every-customer columns stay hidden in the editor.
    grdOCG->SetSelected({QStringLiteral("Position\t5\tPosition"), QStringLiteral("Bezeichnung\t30\tBezeichnung"),
                         QStringLiteral("Kurztext\t24\tKurztext"), QStringLiteral("Ausblenden\t5\tAusbl.\tT")});
    Beschriftung(Blatt, QStringLiteral("Symbol:"), 652, 26, 60);
    imgOCG = Platz(new TDBBild(Blatt), 652, 48, 60, 60);
    imgOCG->setObjectName(QStringLiteral("imgOCG"));
    imgOCG->SetDataSource(&Vez.dsOCG);
    imgOCG->SetDataField(QStringLiteral("Symbol"));

    Beschriftung(Blatt, QStringLiteral("Auswahl der Ausführung:"), 4, 182, 200);
    grdOCJ = Platz(new TDBGrid(Blatt), 4, 204, 640, 150);
    grdOCJ->setObjectName(QStringLiteral("grdOCJ"));
    grdOCJ->SetDataSource(&Vez.dsOCJ);
    grdOCJ->SetSelected({QStringLiteral("Position\t5\tPosition"), QStringLiteral("Bezeichnung\t30\tBezeichnung"),
                         QStringLiteral("Kurztext1\t20\tAuswahl-Text"), QStringLiteral("Ausblenden\t5\tAusbl.\tT")});

    Beschriftung(Blatt, QStringLiteral("Zuordnung der ZL-Jumbos:"), 4, 360, 200);
    grdOCZ = Platz(new TDBGrid(Blatt), 4, 382, 766, 150);
    grdOCZ->setObjectName(QStringLiteral("grdOCZ"));
    grdOCZ->SetDataSource(&Vez.dsOCZ);
    grdOCZ->SetSelected({QStringLiteral("AllowedOn\t18\tFür Befund\tT"), QStringLiteral("JumboPlanung\t6\tJumbo\tT"),
                         QStringLiteral("Bezeichnung\t30\tBezeichnung\tT"), QStringLiteral("ValidFor\t14\tGültig für:\tT"),
                         QStringLiteral("ValidPlan\t16\tFür Plan:\tT")});
    // Makes one choice for the current assignment row. The field name also forms the object name,
    // so "AllowedOn" gives "cbAllowedOn"; all of them stand in the line at height 538 below the
    // grid.
    const auto Wahl = [&](const char* Feld, const TWertePaare& Liste, int X, int W) {
        auto* C = Platz(new TDBWertCombo(Blatt), X, 538, W);
        C->setObjectName(QStringLiteral("cb") + QLatin1String(Feld));
        C->SetWerte(Werte(Liste));
        C->SetDataSource(&Vez.dsOCZ);
        C->SetDataField(QLatin1String(Feld));
        return C;
    };
    // The jumbo's code and name stay whole in its list; the other three
    // lists are as wide as their longest entry.
    cbAllowedOn = Wahl("AllowedOn", AllowedOnWerte(), 4, 156);
    auto* Jumbos = Platz(new TJumboListe(Blatt), 164, 538, 356);
    Jumbos->setObjectName(QStringLiteral("luOczJumbo"));
    Jumbos->OnDropDown = [this] { luOczJumboDropDown(); };
    Jumbos->OnCloseUp = [this](int i) { luOczJumboCloseUp(i); };
    luOczJumbo = Jumbos;
    // luOczJumbo must be assigned before this call: binding can show the current row at once, and
    // the filler then reads that member. The filler is what lets the row's jumbo appear before the
    // list was ever opened.
    Jumbos->Binden(Vez.dsOCZ, QStringLiteral("Jumbo"), [this] { JumboListeFuellen(luOczJumbo); });
    cbValidFor = Wahl("ValidFor", ValidForWerte(), 524, 106);
    cbValidPlan = Wahl("ValidPlan", ValidPlanWerte(), 634, 136);
}

void TUebersetzungSeiten::RegelversorgungBauen(QWidget* Blatt)
{
    // The standard-care names whole ("Erhaltungswürdiger Zahn, weitgehend
    // zerstört"), the texts beside them.
    wwDBGrid8 = Platz(new TDBGrid(Blatt), 4, 4, 522, 250);
    wwDBGrid8->setObjectName(QStringLiteral("wwDBGrid8"));
    wwDBGrid8->SetDataSource(&Vez.dsRV);
    wwDBGrid8->SetSelected({QStringLiteral("Nummer\t6\tNummer"), QStringLiteral("Bezeichnung\t44\tBezeichnung"),
                            QStringLiteral("Festzuschuss\t10\tFestzuschuss")});
    // The caption stands at Y and the memo 20 below it, so Y = 118 puts the memo at 138.
    const auto Memo = [&](const QString& Titel, const char* Feld, int X, int Y, int W, int H) {
        Beschriftung(Blatt, Titel, X, Y, W);
        auto* M = Platz(new T_DBMemo(Blatt), X, Y + 20, W, H);
        M->SetDataSource(&Vez.dsRV);
        M->SetDataField(QLatin1String(Feld));
        return M;
    };
    DBMemo5 = Memo(QStringLiteral("Beschreibung :"), "Beschreibung", 532, 4, 238, 90);
    DBMemo7 = Memo(QStringLiteral("Labor :"), "Labor", 532, 118, 116, 110);
    DBMemo6 = Memo(QStringLiteral("Praxis :"), "Praxis", 654, 118, 116, 110);
    // The letter Art picks the picture's field and travels on to the double-click handler, so one
    // handler serves all three pictures. The caption is returned too, because the last picture and
    // its caption are hidden together.
    const auto Bild = [&](const QString& Titel, QChar Art, int X) {
        QLabel* L = Beschriftung(Blatt, Titel, X, 262, 180);
        auto* B = Platz(new TDBBild(Blatt), X, 284, 180, 140);
        B->SetDataSource(&Vez.dsRV);
        B->SetDataField(RvBildFeld(Art));
        B->OnDblClick = [this, Art] { AtControlEdge([this, Art] { DBImage4DblClick(Art); }); };
        return std::pair{L, B};
    };
    DBImage4 = Bild(QStringLiteral("Befund :"), QLatin1Char('b'), 4).second;
    DBImage5 = Bild(QStringLiteral("Regelversorgung :"), QLatin1Char('r'), 190).second;
    auto [Label6, Bild6] = Bild(QStringLiteral("Mehrkostenplan :"), QLatin1Char('m'), 376);
    DBImage6 = Bild6;
    lblMehrkosten = Label6;
    DBImage6->hide();
    lblMehrkosten->hide();

    Beschriftung(Blatt, QStringLiteral("Befund"), 4, 456, 100);
    Beschriftung(Blatt, QStringLiteral("Regelversorgung"), 4, 482, 104);
    // Both lists need at least 16 names in the same tooth order, since one index reads them side
    // by side. The first two characters of a finding field are the tooth number.
    const QStringList Befund = RvZahnFelder(QLatin1Char('b'));
    const QStringList Regel = RvZahnFelder(QLatin1Char('r'));
    for (int i = 0; i < 16; ++i) {
        // Teeth 18 to 11 on the left, 21 to 28 on the right, as the chart shows them.
        const int Stelle = i < 8 ? 7 - i : i;
        // The first eight fields run outwards from the middle, so they are mirrored: i = 0 gives
        // place 7 and X = 388, i = 7 gives place 0 and X = 108. From i = 8 on the order is kept: X
        // = 428 for 8 and 708 for 15.
        const int X = 108 + Stelle * 40;
        Beschriftung(Blatt, Befund.at(i).left(2), X + 8, 434, 30);
        const auto Edit = [&](const QString& Feld, const QString& Name, int Y) {
            auto* E = Platz(new T_DBEdit(Blatt), X, Y, 36);
            E->setObjectName(Name);
            E->SetDataSource(&Vez.dsRV);
            E->SetDataField(Feld);
            return E;
        };
        // The upper edit is named after the tooth number alone, the lower one after its whole
        // field name, which keeps the two object names of a tooth apart.
        edZK[static_cast<size_t>(i)] = Edit(Befund.at(i), QStringLiteral("edZK") + Befund.at(i).left(2), 456);
        edZKr[static_cast<size_t>(i)] = Edit(Regel.at(i), QStringLiteral("edZK") + Regel.at(i), 482);
    }
}

void TUebersetzungSeiten::ImportExportVerbinden()
{
    // The returned function holds its own copy of Tun, so it stays usable after this method has
    // returned.
    const auto Edge = [](std::function<void()> Tun) { return [Tun] { AtControlEdge(Tun); }; };
    wwDBGrid5->AfterUpdateField = [this](QObject*, TField* Feld) {
        if (!Feld)
            return;
        // The name is taken once, before the first rule runs, and handed to both. FieldChanged
        // comes before AfterUpdateField, so the second works on what the first has left.
        const QString Name = Feld->FieldName();
        Karte.wwDBGrid5FieldChanged(Name);
        Karte.wwDBGrid5AfterUpdateField(Name);
    };
    // The jumbo code names the jumbo that JumboCounterRef points at: it is
    // chosen from the jumbo list, which sets both, never typed.
    QObject::connect(wwDBGrid5, &QAbstractItemView::clicked, &F, [this](const QModelIndex& Zelle) {
        // showPopup runs the list's own drop-down handler, so the entries are fresh when it opens
        // from the grid.
        if (SpaltenFeld(*wwDBGrid5, Zelle.column()) == QLatin1String("Jumbo"))
            luJumbo->showPopup();
    });
    QObject::connect(wwDBGrid5->horizontalHeader(), &QHeaderView::sectionClicked, &F, [this](int Spalte) {
        AtControlEdge([&] {
            Karte.wwDBGrid5TitleButtonClick(SpaltenFeld(*wwDBGrid5, Spalte));
            // The title colour depends on Karte.TranslateOrdnung, which the click may have
            // changed, so the header has to be painted again.
            wwDBGrid5->horizontalHeader()->viewport()->update();
        });
    });
    wwDBGrid5->OnCalcTitleAttributes = [this](QObject*, TField* Feld, QFont&, TColor&, TColor& Brush) {
        if (Feld && Feld->FieldName() == Karte.TranslateOrdnung())
            Brush = clYellow;
    };
    wwDBGrid11->OnCalcCellColors = [this](QObject*, TField* Feld, bool Highlight, TColor&, TColor& Brush, bool&) {
        // A highlighted cell keeps its selection colours.
        if (Highlight || !Feld)
            return;
        // Symbol is read from the table and not from the painted field, so every other cell of a
        // marked row gets the same colour.
        if (Karte.ExportZeileMarkiert(F.S->tblExport.FieldByName(QStringLiteral("Symbol")).AsString()))
            Brush = clAqua;
    };
    QObject::connect(sbToJumSymb, &QPushButton::clicked, &F, Edge([this] { Karte.sbToJumSymbClick(); }));
    QObject::connect(SpeedButton7, &QPushButton::clicked, &F, Edge([this] { SpeedButton7Click(); }));
}

void TUebersetzungSeiten::VezIruduVerbinden()
{
    // Each grid reports only the focus changes its rules need: the groups on leaving, the choices
    // both ways, the assignments on entering.
    grdOCG->installEventFilter(new TFokusFilter(grdOCG, nullptr, [this] { Vez.grdOCGExit(); }));
    grdOCJ->installEventFilter(new TFokusFilter(grdOCJ, [this] { Vez.grdOCJEnter(); }, [this] { Vez.grdOCJExit(); }));
    grdOCZ->installEventFilter(new TFokusFilter(grdOCZ, [this] { Vez.grdOCZEnter(); }, nullptr));
    QObject::connect(grdOCG, &QAbstractItemView::clicked, &F, [this](const QModelIndex& I) {
        // Every click is passed on with the field name of its column; whether that column reacts
        // is decided in Vez.
        AtControlEdge([&] { Vez.grdOCGFieldChanged(SpaltenFeld(*grdOCG, I.column())); });
    });
    QObject::connect(grdOCJ, &QAbstractItemView::clicked, &F, [this](const QModelIndex& I) {
        AtControlEdge([&] { Vez.grdOCJFieldChanged(SpaltenFeld(*grdOCJ, I.column())); });
    });
    imgOCG->OnDblClick = [this] { AtControlEdge([this] { imgOCGDblClick(); }); };
}

// ---------------------------------------------------------------------------
// Handlers

void TUebersetzungSeiten::SpeedButton7Click()
{
    Karte.SpeedButton7Click();
}

void TUebersetzungSeiten::SpeedButton8Click()
{
    // The pointer owns the dialog and deletes it when the click is done, although F is its parent;
    // otherwise each click would leave one more dialog with the editor.
    auto Check = std::make_unique<TfrmRvCheck>(&F);
    if (RvCheckSkript) {
        // The script needs a visible dialog that doesn't block, so show replaces ShowModal. The
        // script may close it itself, hence the test before hide.
        Check->show();
        RvCheckSkript(*Check);
        if (Check->isVisible())
            Check->hide();
    } else {
        Check->ShowModal();
    }
}

// Reads the jumbos from the table as it stands now. The old entries go first, so a closed table
// leaves an empty list and not an outdated one.
void TUebersetzungSeiten::JumboListeFuellen(QComboBox* Liste)
{
    TTable& J = F.S->tblTmpJumbo;
    Liste->clear();
    if (!J.Active())
        return;
    // The loop moves the cursor that others use as well, so its place is kept and restored
    // afterwards if the bookmark is still valid.
    const TBookmark Stelle = J.GetBookmark();
    for (J.First(); !J.Eof(); J.Next())
        Liste->addItem(J.FieldByName(QStringLiteral("Planung")).AsString() + QStringLiteral("  ")
                           + J.FieldByName(QStringLiteral("Bezeichnung")).AsString(),
                       J.FieldByName(Counter).AsInteger());
    if (J.BookmarkValid(Stelle))
        J.GotoBookmark(Stelle);
}

void TUebersetzungSeiten::luJumboDropDown()
{
    // The rule object prepares first; filling the list before that would show the table's earlier
    // state.
    Karte.luJumboDropDown();
    JumboListeFuellen(luJumbo);
}

void TUebersetzungSeiten::luJumboCloseUp(int Index)
{
    // Turns the list position into the jumbo's Counter: an entry with item data 42 hands over 42,
    // whatever its place. Index -1, or an entry without data, hands over no value.
    const QVariant Wert = Index >= 0 ? luJumbo->itemData(Index) : QVariant();
    Karte.luJumboCloseUp(Wert.isValid() ? std::optional<int>(Wert.toInt()) : std::nullopt);
}

void TUebersetzungSeiten::luOczJumboDropDown()
{
    // The same table also serves luJumbo, so this list is prepared and filled anew each time it
    // opens.
    Vez.luOczJumboDropDown();
    JumboListeFuellen(luOczJumbo);
}

void TUebersetzungSeiten::luOczJumboCloseUp(int Index)
{
    // As in luJumboCloseUp, the Counter counts and not the position, but the result goes to the
    // assignment rules in Vez.
    const QVariant Wert = Index >= 0 ? luOczJumbo->itemData(Index) : QVariant();
    Vez.luOczJumboCloseUp(Wert.isValid() ? std::optional<int>(Wert.toInt()) : std::nullopt);
}

void TUebersetzungSeiten::imgOCGDblClick()
{
    TOpenFileRequest R;
    R.Owner = &F;
    R.NameFilters = NameFiltersOf(QStringLiteral("Bilder (*.bmp)|*.bmp"));
    R.DefaultExt = QStringLiteral("bmp");
    const auto Datei = DateiWaehlen(R);
    // A cancelled dialog gives no file, and the group keeps its picture.
    if (Datei)
        Vez.imgOCGLaden(*Datei);
}

void TUebersetzungSeiten::DBImage4DblClick(QChar Art)
{
    TTable& R = F.S->tblRV;
    // Without a current row there is no number to build the suggested file name from, and no row
    // to take the picture.
    if (!R.Active() || R.IsEmpty())
        return;
    TOpenFileRequest Anfrage;
    Anfrage.Owner = &F;
    // The suggestion joins the row's number with the kind of picture, so the three pictures of a
    // row can be told apart. Art is used again below to load the file into the matching field.
    Anfrage.FileName = RvBildVorschlag(R.FieldByName(QStringLiteral("Nummer")).AsString(), Art);
    Anfrage.NameFilters = NameFiltersOf(QStringLiteral("Bilder (*.bmp)|*.bmp"));
    Anfrage.DefaultExt = QStringLiteral("bmp");
    const auto Datei = DateiWaehlen(Anfrage);
    if (Datei)
        Vez.DBImageLaden(Art, *Datei);
}
