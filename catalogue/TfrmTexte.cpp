/*
 * Builds four pages of the catalogue form (groups, findings, patient texts, material defaults) and
 * links their controls to the session's tables. The constructor sets the data sources and the
 * wiring that needs no page; SeiteBauen creates a page's controls when that page is first asked
 * for, so their pointers stay null until then and also serve as the mark that a page is built.
 * NachOeffnen sets Offen and fills the choice lists of the pages built by then, while a page built
 * later fills its own. Handlers pass the work on records to Regeln and Material and afterwards
 * bring the controls in line.
 */
#include "catalogue/TfrmTexte.h"

#include "catalogue/KatalogRahmen.h"
#include "catalogue/SeitenLayout.h"
#include "catalogue/TfrmSymbole.h"
#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXPathDlg.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "patients/PatientControls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QValidator>

#include <utility>

namespace {

// Key field of the lookup tables: the value a choice stores, while another field gives the text
// shown.
const QString Counter = QStringLiteral("Counter");

// Pairs each text with its own index, so the position in the list is the value stored in the
// record. With KriteriumTexte, 0 is "nicht zulassen wenn :" and 1 is "nur zulassen wenn :". A text
// may be added at the end, but moving one would change what stored records say.
TWertListe Liste(const QStringList& Texte)
{
    TWertListe L;
    for (int i = 0; i < Texte.size(); ++i)
        L.emplace_back(Texte.at(i), i);
    return L;
}

// The way back from Liste: a stored number becomes its text. Null gives an empty text. A number
// outside the list falls back to the field's own string, so a 7 against the five AuswahlTexte does
// not index past the end.
QString TextVon(const QStringList& Texte, const TField& F)
{
    if (F.IsNull())
        return QString();
    const int i = F.AsInteger();
    return i >= 0 && i < Texte.size() ? Texte.at(i) : F.AsString();
}

const QStringList& KriteriumTexte()
{
    // Static, because NachOeffnen keeps a pointer to this list in a field hook that runs long
    // after the call; a local list would be gone by then. The same holds for AuswahlTexte.
    static const QStringList T{QStringLiteral("nicht zulassen wenn :"), QStringLiteral("nur zulassen wenn :")};
    return T;
}

// The order is the code stored in "Flag": 0 is "auf gleichem Zahn", 3 is "im gleichen Quadrant
// vorhanden".
const QStringList& AuswahlTexte()
{
    static const QStringList T{QStringLiteral("auf gleichem Zahn "), QStringLiteral("auf Nachbarzahn"),
                               QStringLiteral("im gleichen Kiefer"), QStringLiteral("im gleichen Quadrant vorhanden"),
                               QStringLiteral("in der Arbeit vorhanden")};
    return T;
}

// The button release over the group picture.
class TMausFilter : public QObject {
public:
    // The parent owns the filter, since installEventFilter takes no ownership; Los gets the
    // modifier keys held at the release.
    TMausFilter(QObject* Parent, std::function<void(Qt::KeyboardModifiers)> Los) : QObject(Parent), Los(std::move(Los))
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonRelease) {
            const auto Shift = static_cast<QMouseEvent*>(Event)->modifiers();
            AtControlEdge([&] { Los(Shift); });
            // True ends the event here, so the picture itself does not see the release. Other
            // events go on to the base class unchanged.
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void(Qt::KeyboardModifiers)> Los;
};

// Alt+Down searches in the cell and stays there: passed on, it would move
// the grid to the next row.
class TSuchEdit : public T_EditButton {
public:
    using T_EditButton::T_EditButton;

protected:
    void keyPressEvent(QKeyEvent* Event) override
    {
        // The base class runs first and accept() after it: QLineEdit ignores keys it has no use
        // for, and an ignored key event travels on to the parent widget. Accepting before the base
        // call could be undone by it.
        T_EditButton::keyPressEvent(Event);
        if (Event->key() == Qt::Key_Down && (Event->modifiers() & Qt::AltModifier))
            Event->accept();
    }
};

// The cell editor of a number column that has a search: an edit with the
// search button. A typed number reaches the row through the grid, whose
// field hook checks it; a found one is written by the search itself.
class TSuchZelle : public QStyledItemDelegate {
public:
    // Suchen runs when the editor's button is pressed. The parent must live as long as the grid
    // uses the delegate, because a view does not own its delegates.
    TSuchZelle(std::function<void()> Suchen, QObject* Parent) : QStyledItemDelegate(Parent), Suchen(std::move(Suchen)) {}
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* Edit = new TSuchEdit(Parent);
        // createEditor is const, but closeEditor is a signal and therefore a non-const function
        // that this same delegate has to emit.
        auto* Zelle = const_cast<TSuchZelle*>(this);
        // Closing without a commitData before it means the view does not call setModelData, so a
        // half-typed number is dropped. Only then does the search run and write its result.
        Edit->OnButtonClick = [Zelle, Edit](QObject*) {
            // The cell closes unstored, so that its text does not overwrite the found number.
            emit Zelle->closeEditor(Edit, QAbstractItemDelegate::NoHint);
            AtControlEdge(Zelle->Suchen);
        };
        return Edit;
    }
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        // The cast relies on createEditor, which returns nothing but a TSuchEdit. Selecting the
        // whole text lets the first typed digit replace the old number.
        auto* Edit = static_cast<QLineEdit*>(Editor);
        Edit->setText(Index.data(Qt::EditRole).toString());
        Edit->selectAll();
    }
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        Model->setData(Index, static_cast<QLineEdit*>(Editor)->text(), Qt::EditRole);
    }

private:
    std::function<void()> Suchen;
};

// Finds a field's column index. Each entry of Selected starts with the field name up to the first
// tab, so "Nummer\t8\tNummer" matches "Nummer". A field the grid does not show gives -1, and the
// result holds only for the columns set at the time of the call.
int SpalteVon(const TDBGrid& Grid, const QString& Feld)
{
    for (int i = 0; i < Grid.Selected().size(); ++i)
        if (Grid.Selected().at(i).section(QLatin1Char('\t'), 0, 0) == Feld)
            return i;
    return -1;
}

// A number typed into the grid's column gets the checks of its edit below the grid.
void NummerSpalte(TDBGrid& Grid, const QString& Feld, std::function<void()> Suchen, std::function<void()> Eingegeben)
{
    // The delegate is tied to a column index, not to a field, so SetSelected has to come before
    // this call; a later change of the column order would leave the search button on the wrong
    // column. The grid is the parent and deletes the delegate.
    Grid.setItemDelegateForColumn(SpalteVon(Grid, Feld), new TSuchZelle(std::move(Suchen), &Grid));
    // The hook is told about fields of other columns too and possibly about none, hence the test
    // for null and for the name. It is a single slot: assigning it replaces a handler set earlier.
    Grid.AfterUpdateField = [Feld, Eingegeben = std::move(Eingegeben)](QObject*, TField* F) {
        if (F && F->FieldName() == Feld)
            Eingegeben();
    };
}

// The findings' "Symbol" column: the planning symbols' codes to choose from,
// a typed code taken in upper case, as the symbol list below the grid has it.
class TSymbolZelle : public QStyledItemDelegate {
public:
    // Symbole is a function rather than a finished list because the delegate is set while the page
    // is built, when the symbol list may still be empty.
    TSymbolZelle(std::function<TWertListe()> Symbole, QObject* Parent)
        : QStyledItemDelegate(Parent), Symbole(std::move(Symbole))
    {
    }
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* Liste = new QComboBox(Parent);
        Liste->setEditable(true);
        // Without this, Enter on a typed code would add the code to the list as a new entry.
        Liste->setInsertPolicy(QComboBox::NoInsert);
        // The list is fetched anew for each edit, so an editor opened after a refill offers the
        // current symbols.
        for (const auto& [Text, Code] : Symbole())
            Liste->addItem(Text, Code);
        Liste->lineEdit()->setValidator(new TGrossSchrift(Liste));
        return Liste;
    }
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        auto* Liste = static_cast<QComboBox*>(Editor);
        const QString Code = Index.data(Qt::EditRole).toString();
        // A code that is not in the list gives -1, which selects no entry; the code is still
        // shown, since it is put into the edit line separately.
        const int Eintrag = Liste->findData(Code);
        Liste->setCurrentIndex(Eintrag);
        // Has to follow setCurrentIndex, which writes the entry's long text into the edit line.
        // The cell shall show the bare code.
        Liste->setEditText(Code);
        Liste->lineEdit()->selectAll();
    }
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        auto* Liste = static_cast<QComboBox*>(Editor);
        const QString Text = Liste->currentText().trimmed();
        // An entry of the list shows the code with its name; the code is stored.
        const int Eintrag = Liste->findText(Text, Qt::MatchFixedString);
        // MatchFixedString compares the whole text without regard to case, so an entry is still
        // found after the validator has raised its letters. With no match, the typed text is the
        // code, in upper case and cut to five characters: "abcdefg" is stored as "ABCDE".
        const QString Code = Eintrag >= 0 ? Liste->itemData(Eintrag).toString() : Text.toUpper().left(5);
        Model->setData(Index, Code, Qt::EditRole);
    }

private:
    class TGrossSchrift : public QValidator {
    public:
        using QValidator::QValidator;
        // Works by changing the text it is given, which the line edit then takes over. The answer
        // is Acceptable for every text, so no input is refused, only raised to upper case.
        State validate(QString& Text, int&) const override
        {
            Text = Text.toUpper();
            return Acceptable;
        }
    };
    std::function<TWertListe()> Symbole;
};


// The field of the grid's current column.
QString SpaltenFeld(const TDBGrid& Grid)
{
    // Without a current cell the column is -1 and the result is empty. The name is read from
    // Selected, so it stays right whether or not the hide column is shown.
    const int Spalte = Grid.currentIndex().column();
    if (Spalte < 0 || Spalte >= Grid.Selected().size())
        return QString();
    return Grid.Selected().at(Spalte).section(QLatin1Char('\t'), 0, 0);
}

}  // namespace

// Regeln and Material work on the same session as the form, so that session must exist before this
// object does: it is dereferenced in the initialiser list already.
TTexteSeiten::TTexteSeiten(TfrmSymbole& Form) : F(Form), Regeln(*Form.S), Material(*Form.S)
{
    // The picture handlers ask for a file through this function object, so the dialog can be
    // exchanged in one place.
    DateiWaehlen = [](const TOpenFileRequest& R) { return RunOpenFileDialog(R); };
    TKatalogSitzung& S = *F.S;
    // The sources are linked before any control exists; a page built later only has to bind to
    // them. The grids for groups, span groups and exclusion rules use sources held by the session
    // instead.
    dsArtNot.SetDataSet(&S.tblArtNot);
    dsBefund.SetDataSet(&S.tblBefund);
    dsTexte.SetDataSet(&S.tblTexte);
    dsGruTexte.SetDataSet(&S.tblGruTexte);
    dsMatGru.SetDataSet(&S.tblMatGru);
    dsMatVor.SetDataSet(&S.tblMatVor);
    dsJumSymListe.SetDataSet(&Material.tblJumSymListe);
    dsSuchGruppe.SetDataSet(&S.tblSuchGruppe);
    // Only a first value: the picture handlers copy DBImage2Feld again before each load or save,
    // so a later change of the chart mode is respected.
    Regeln.BildFeld = F.DBImage2Feld;
    // The field texts and the data-change hook are set before Material opens its tables. The hook
    // may fire before the material page is built, because dsMatGruDataChange returns while there
    // is no grid.
    Verbinden();
    Material.Oeffnen();
}

void TTexteSeiten::SeiteBauen(int Design)
{
    QWidget* Blatt = F.Seite(Design);
    if (!Blatt)
        return;
    // Each page is recognised as built by one of its controls, so calling this repeatedly creates
    // nothing twice. A form without that page leaves early above.
    if (Design == ksGruppen && !wwDBGrid3) {
        AufSeiteBauen(Blatt, [this](QWidget* Flaeche) {
            GruppenBauen(Flaeche);
            GruppenVerbinden();
            // If NachOeffnen has already run, it will not come by again, so the page fills its
            // lists itself. If not, NachOeffnen does it. The findings and material pages follow
            // the same rule.
            if (Offen)
                GruppenListen();
        });
    } else if (Design == ksBefund && !grdBefund) {
        AufSeiteBauen(Blatt, [this](QWidget* Flaeche) {
            BefundBauen(Flaeche);
            QObject::connect(lcbGruppe, &QComboBox::activated, &F, [this](int i) {
                AtControlEdge([&] { lcbGruppeCloseUp(i); });
            });
            // No field means the whole row may have changed, as on moving to another record. A
            // change of any other single field leaves the group box alone.
            dsBefund.OnDataChange = [this](TDataSource&, const TField* Fd) {
                if (!Fd || Fd->FieldName() == QLatin1String("Gruppe"))
                    GruppeZeigen();
            };
            if (Offen)
                BefundListen();
        });
    } else if (Design == ksBefund && Offen) {
        // Groups added or renamed on "Gruppen" meanwhile are offered.
        GruppenWahlFuellen();
    } else if (Design == ksPatinfoTexte && !wwDBGrid2) {
        AufSeiteBauen(Blatt, [this](QWidget* Flaeche) {
            TexteBauen(Flaeche);
            TexteVerbinden();
        });
    } else if (Design == ksMatVorgaben && !grdMatGru) {
        AufSeiteBauen(Blatt, [this](QWidget* Flaeche) {
            MaterialBauen(Flaeche);
            MaterialVerbinden();
            if (Offen) {
                // Besides the lists, the amount boxes must be fitted to the current row, because
                // row changes before this point found no controls to update.
                MaterialListen();
                dsMatGruDataChange();
            }
        });
    }
}

// May be called again at any time: built pages are skipped, except that the findings page then
// rereads its group list once Offen is set.
void TTexteSeiten::AlleBauen()
{
    for (int Design : {ksGruppen, ksBefund, ksPatinfoTexte, ksMatVorgaben})
        SeiteBauen(Design);
}

TTexteSeiten::~TTexteSeiten() = default;

// ---------------------------------------------------------------------------
// Building

void TTexteSeiten::GruppenSpalten(bool MitAusblenden)
{
    // Sets all columns anew. The hide column sits before "je Zahn", so ImportWahlJeZahn is column
    // 4 without it and column 5 with it; code that needs a column should therefore go by the field
    // name.
    QStringList Spalten{QStringLiteral("Counter\t4\tNr.\tT"), QStringLiteral("Position\t4\tPos"),
                        QStringLiteral("Bezeichnung\t16\tBezeichnung"),
                        QStringLiteral("Beschreibung\t30\tBeschreibung")};
    if (MitAusblenden)
        Spalten << QStringLiteral("Ausblenden\t5\tAusbl.\tTC");
    Spalten << QStringLiteral("ImportWahlJeZahn\t6\tje Zahn");
    wwDBGrid3->SetSelected(Spalten);
}

void TTexteSeiten::GruppenBauen(QWidget* Blatt)
{
    TKatalogSitzung& S = *F.S;
    wwDBGrid3 = Platz(new TDBGrid(Blatt), 4, 4, 580, 200);
    wwDBGrid3->SetDataSource(&S.dsGruppe);
    GruppenSpalten(!ActiveLabSuffix.isEmpty());

    Beschriftung(Blatt, QStringLiteral("Ausschluss-Leistungen bei Abdingung"), 4, 212, 260);
    btnLaborNot = Platz(new QPushButton(QStringLiteral("&Labor"), Blatt), 270, 210, 70, 24);
    btnLaborNot->setToolTip(QStringLiteral("Laborleistungen bearbeiten"));
    btnPraxisNot = Platz(new QPushButton(QStringLiteral("&Praxis"), Blatt), 344, 210, 70, 24);
    btnPraxisNot->setToolTip(QStringLiteral("Praxis-Leistungen bearbeiten"));
    // A button group is exclusive by default, so checking one of the two releases the other. It
    // belongs to the page and goes with it.
    auto* Modus = new QButtonGroup(Blatt);
    for (QPushButton* B : {btnLaborNot, btnPraxisNot}) {
        B->setCheckable(true);
        // Otherwise Enter pressed elsewhere in a dialog could trigger this button and switch the
        // mode.
        B->setAutoDefault(false);
        Modus->addButton(B);
    }
    // Comes after the loop, since both buttons must be checkable and in the group before the one
    // for the current mode is pressed.
    ZeilenModusZeigen();
    wwDBGrid9 = Platz(new TDBGrid(Blatt), 4, 240, 410, 150);
    wwDBGrid9->SetDataSource(&dsArtNot);
    wwDBGrid9->SetSelected({QStringLiteral("Nummer\t8\tNummer"), QStringLiteral("Bezeichnung\t40\tBezeichnung\tT")});
    // Edits the current row of the grid above through the same data source, so grid and edit
    // follow each other.
    cbArtNotNummer = Platz(new T_DBEditButton(Blatt), 4, 394, 100);
    cbArtNotNummer->SetDataSource(&dsArtNot);
    cbArtNotNummer->SetDataField(QStringLiteral("Nummer"));

    // The span groups, with the group's choice under their list.
    Beschriftung(Blatt, QStringLiteral("Spanne-Gruppen-Zuordnung"), 420, 212, 200);
    grdSpanne = Platz(new TDBGrid(Blatt), 420, 240, 350, 120);
    grdSpanne->SetDataSource(&S.dsSpanne);
    grdSpanne->SetSelected({QStringLiteral("Gruppe\t30\tBezeichnung")});
    lcbSpannenGruppe = Platz(new TDBWertCombo(Blatt), 420, 364, 350);
    lcbSpannenGruppe->SetDataSource(&S.dsSpanne);
    lcbSpannenGruppe->SetDataField(QStringLiteral("Gruppe"));

    // The exclusion rules across the page, so that the criterion
    // ("nicht zulassen wenn :"), the group's name and the selection ("im
    // gleichen Quadrant vorhanden") show whole; the rule's three choices
    // under the list.
    Beschriftung(Blatt, QStringLiteral("Gruppen-Ausschluss-Kriterien"), 4, 424, 200);
    grdGrNot = Platz(new TDBGrid(Blatt), 4, 442, 766, 130);
    grdGrNot->SetDataSource(&S.dsGrNot);
    grdGrNot->SetSelected({QStringLiteral("NotFlag\t24\tKriterium"), QStringLiteral("GruppeNot\t32\tGruppe"),
                           QStringLiteral("Flag\t32\tAuswahl")});
    cbKriterium = Platz(new TDBWertCombo(Blatt), 4, 576, 170);
    cbKriterium->SetDataSource(&S.dsGrNot);
    cbKriterium->SetDataField(QStringLiteral("NotFlag"));
    cbGrNotGruppe = Platz(new TDBWertCombo(Blatt), 180, 576, 350);
    cbGrNotGruppe->SetDataSource(&S.dsGrNot);
    cbGrNotGruppe->SetDataField(QStringLiteral("GruppeNot"));
    cbAuswahl = Platz(new TDBWertCombo(Blatt), 180, 602, 350);
    cbAuswahl->SetDataSource(&S.dsGrNot);
    cbAuswahl->SetDataField(QStringLiteral("Flag"));
    // The group picture in the chart mode the caller chose.
    F.DBImage2 = Platz(new TDBBild(Blatt), 600, 8, 160, 120);
    F.DBImage2->SetDataSource(&S.dsGruppe);
    F.DBImage2->SetDataField(F.DBImage2Feld);
    // The filter is a child of the picture and is deleted with it. It reports the modifier keys
    // because Ctrl turns loading into saving.
    F.DBImage2->installEventFilter(new TMausFilter(F.DBImage2, [this](Qt::KeyboardModifiers Shift) {
        DBImage2MouseUp(Shift);
    }));
}

void TTexteSeiten::BefundBauen(QWidget* Blatt)
{
    grdBefund = Platz(new TDBGrid(Blatt), 4, 4, 766, 480);
    grdBefund->SetDataSource(&dsBefund);
    grdBefund->SetSelected({QStringLiteral("Planung\t5\tPlanung"), QStringLiteral("GruppeAnzeige\t20\tGruppe\tT"),
                            QStringLiteral("Beschreibung\t30\tBeschreibung"), QStringLiteral("Symbol\t6\tSymbol"),
                            QStringLiteral("Berechnet\t5\tBerech."), QStringLiteral("HKPSymbol\t5\tHKP")});
    Beschriftung(Blatt, QStringLiteral("Gruppe"), 4, 492, 50);
    // Wide enough for the longest group's description.
    lcbGruppe = Platz(new QComboBox(Blatt), 56, 490, 244);
    Beschriftung(Blatt, QStringLiteral("Symbol"), 308, 492, 50);
    lcbJumbo = Platz(new TDBWertCombo(Blatt), 360, 490, 200);
    lcbJumbo->SetDataSource(&dsBefund);
    lcbJumbo->SetDataField(QStringLiteral("Symbol"));
    // The cell editor takes its entries from lcbJumbo at the moment of editing, so BefundListen
    // fills one list and serves both.
    grdBefund->setItemDelegateForColumn(SpalteVon(*grdBefund, QStringLiteral("Symbol")),
                                        new TSymbolZelle([this] { return lcbJumbo->Werte(); }, grdBefund));
}

void TTexteSeiten::TexteBauen(QWidget* Blatt)
{
    btnDetail = Platz(new QPushButton(QStringLiteral("Detail-Texte"), Blatt), 176, 8, 100, 24);
    btnGruppenTexte = Platz(new QPushButton(QStringLiteral("Gruppen-Texte"), Blatt), 280, 8, 100, 24);
    auto* Art = new QButtonGroup(Blatt);
    for (QPushButton* B : {btnDetail, btnGruppenTexte}) {
        B->setCheckable(true);
        B->setAutoDefault(false);
        Art->addButton(B);
    }
    // Matches the bindings below, which all start on dsTexte. btnDetailClick later moves some of
    // them to the group texts.
    btnDetail->setChecked(true);
    NaviTexte = Platz(new T_DBNavigator(Blatt), 390, 8, 350, 24);
    NaviTexte->SetDataSource(&dsTexte);
    wwDBGrid2 = Platz(new TDBGrid(Blatt), 4, 40, 300, 300);
    wwDBGrid2->SetDataSource(&dsTexte);
    wwDBGrid2->SetSelected({QStringLiteral("Bezeichnung\t40\tBezeichnung")});
    lblLangtext = Beschriftung(Blatt, QStringLiteral("Patienten-Info-Langtext"), 310, 40, 200);
    DBMemo1 = Platz(new T_DBMemo(Blatt), 310, 62, 460, 150);
    DBMemo1->SetDataSource(&dsTexte);
    DBMemo1->SetDataField(QStringLiteral("Text"));
    // Lies on exactly the same rectangle as DBMemo1, so only one of the two can be visible at a
    // time.
    DBMemo2 = Platz(new T_DBMemo(Blatt), 310, 62, 460, 150);
    DBMemo2->SetDataSource(&dsTexte);
    DBMemo2->SetDataField(QStringLiteral("TextKurz"));
    DBMemo2->setToolTip(QStringLiteral("Patienten-Info-Kurztext"));
    DBMemo2->hide();
    lblPro = Beschriftung(Blatt, QStringLiteral("Pro"), 310, 216, 100);
    DBMemo3 = Platz(new T_DBMemo(Blatt), 310, 238, 226, 120);
    DBMemo3->SetDataSource(&dsTexte);
    DBMemo3->SetDataField(QStringLiteral("ProText"));
    lblContra = Beschriftung(Blatt, QStringLiteral("Contra"), 544, 216, 100);
    DBMemo4 = Platz(new T_DBMemo(Blatt), 544, 238, 226, 120);
    DBMemo4->SetDataSource(&dsTexte);
    DBMemo4->SetDataField(QStringLiteral("ContraText"));
    DBImage3 = Platz(new TDBBild(Blatt), 4, 346, 300, 200);
    DBImage3->setScaledContents(true);
    DBImage3->SetDataSource(&dsTexte);
    DBImage3->SetDataField(QStringLiteral("Beispiel"));
    SpeedButton9 = Platz(new QPushButton(QStringLiteral("Bild &löschen"), Blatt), 4, 550, 100, 24);
    SpeedButton9->setToolTip(QStringLiteral("löscht das Beispielbild"));
}

void TTexteSeiten::MaterialBauen(QWidget* Blatt)
{
    grdMatGru = Platz(new TDBGrid(Blatt), 4, 4, 766, 200);
    grdMatGru->SetDataSource(&dsMatGru);
    grdMatGru->SetSelected({QStringLiteral("Counter\t4\tNr\tT"), QStringLiteral("MatGruppe\t10\tGruppe"),
                            QStringLiteral("KoTr\t6\tKoTr"), QStringLiteral("Bezeichnung\t24\tBezeichnung"),
                            QStringLiteral("MatNummer\t6\tMaterial"),
                            QStringLiteral("MatBezeichnung\t30\tMaterial Bezeichnung\tT")});
    cbMatGruppe = Platz(new TDBWertCombo(Blatt), 4, 210, 110);
    cbMatGruppe->SetDataSource(&dsMatGru);
    cbMatGruppe->SetDataField(QStringLiteral("MatGruppe"));
    // The fixed texts need no table and can be set during building. The lists that come from
    // tables wait for MaterialListen.
    cbMatGruppe->SetWerte(Liste(MatGruppenTexte()));
    cbMatKoTr = Platz(new TDBWertCombo(Blatt), 118, 210, 80);
    cbMatKoTr->SetDataSource(&dsMatGru);
    cbMatKoTr->SetDataField(QStringLiteral("KoTr"));
    cbMatKoTr->SetWerte(Liste(MatKoTrTexte()));
    cbMaterial = Platz(new T_DBEditButton(Blatt), 202, 210, 90);
    cbMaterial->SetDataSource(&dsMatGru);
    cbMaterial->SetDataField(QStringLiteral("MatNummer"));
    cbMengeJe = Platz(new TDBWertCombo(Blatt), 4, 240, 150);
    cbMengeJe->SetDataSource(&dsMatGru);
    cbMengeJe->SetDataField(QStringLiteral("MengeJe"));
    cbMengeJe->SetWerte(Liste(MengeJeTexte()));

    Panel17 = Platz(new QWidget(Blatt), 160, 236, 610, 80);
    lblOK = Beschriftung(Panel17, QStringLiteral("OK"), 4, 28, 24);
    lblUK = Beschriftung(Panel17, QStringLiteral("UK"), 4, 54, 24);
    // Eight positions, 72 pixels apart, each with a label and an amount for OK and UK. For i = 2
    // that is x = 176, the label "3" and the fields MengeOK3 and MengeUK3.
    for (int i = 0; i < 8; ++i) {
        lblPos[i] = Beschriftung(Panel17, QString::number(i + 1), 32 + i * 72, 4, 60);
        const auto Edit = [&](const char* Kiefer, int Y) {
            auto* E = Platz(new T_DBEdit(Panel17), 32 + i * 72, Y, 66);
            E->SetDataSource(&dsMatGru);
            E->SetDataField(QLatin1String(Kiefer) + QString::number(i + 1));
            // mid(5) cuts off "Menge", so the box for MengeOK3 is named edOK3.
            E->setObjectName(QStringLiteral("ed%1%2").arg(QLatin1String(Kiefer).mid(5)).arg(i + 1));
            return E;
        };
        edOK[i] = Edit("MengeOK", 26);
        edUK[i] = Edit("MengeUK", 52);
    }
    // The first label gets a second name because its text changes with MengeJe, while the others
    // keep their number and are only shown or hidden.
    lblPos1 = lblPos[0];

    grdMatVor = Platz(new TDBGrid(Blatt), 4, 324, 766, 200);
    grdMatVor->SetDataSource(&dsMatVor);
    grdMatVor->SetSelected({QStringLiteral("Gruppe\t6\tGruppe"), QStringLiteral("GruppeBez\t16\tBezeichnung\tT"),
                            QStringLiteral("JumSym\t6\tJumbo"), QStringLiteral("JumSymBez\t24\tBezeichnung\tT"),
                            QStringLiteral("MatGruppe\t6\tM.Gru."),
                            QStringLiteral("MatGruppeBez\t24\tBezeichnung\tT")});
    luMatVorJumboGruppe = Platz(new TDBWertCombo(Blatt), 4, 530, 180);
    luMatVorJumboGruppe->SetDataSource(&dsMatVor);
    luMatVorJumboGruppe->SetDataField(QStringLiteral("Gruppe"));
    // Its list is prepared when it opens and released when it closes.
    auto* Symbol = Platz(new TDBWertCombo(Blatt), 188, 530, 200);
    // Opening replaces the names loaded by MaterialListen with the rows of tblJumSymListe.
    // luJumSymDropDown has to go first, because FillFrom reads the table at once. The handler uses
    // luJumSym, which is set just below, before the user can open the list.
    Symbol->OnDropDown = [this] {
        Material.luJumSymDropDown();
        luJumSym->FillFrom(Material.tblJumSymListe, Counter, QStringLiteral("Bezeichnung"), true);
    };
    Symbol->OnCloseUp = [this] { Material.luJumSymCloseUp(); };
    luJumSym = Symbol;
    luJumSym->SetDataSource(&dsMatVor);
    luJumSym->SetDataField(QStringLiteral("JumSym"));
    luMatVorGruppe = Platz(new TDBWertCombo(Blatt), 392, 530, 200);
    luMatVorGruppe->SetDataSource(&dsMatVor);
    luMatVorGruppe->SetDataField(QStringLiteral("MatGruppe"));
}

void TTexteSeiten::GruppenListen()
{
    TKatalogSitzung& S = *F.S;
    cbKriterium->SetWerte(Liste(KriteriumTexte()));
    cbAuswahl->SetWerte(Liste(AuswahlTexte()));
    cbGrNotGruppe->FillFrom(S.tblSuchGruppe, Counter, QStringLiteral("Beschreibung"), false);
    // The span groups offer the same groups, so the values just read are taken over. This line
    // depends on cbGrNotGruppe being filled first.
    lcbSpannenGruppe->SetWerte(cbGrNotGruppe->Werte());
}

void TTexteSeiten::BefundListen()
{
    TKatalogSitzung& S = *F.S;
    GruppenWahlFuellen();
    // Here the value stored is the planning code, not the Counter: the findings' "Symbol" field
    // holds the code itself.
    lcbJumbo->FillFrom(S.tblTmpJumSym, QStringLiteral("Planung"), QStringLiteral("Bezeichnung"), true);
}

void TTexteSeiten::GruppenWahlFuellen()
{
    TTable& G = F.S->tblSuchGruppe;
    // The refill passes through empty and partly filled states, which shall not reach listeners as
    // a user's choice.
    QSignalBlocker Sperre(lcbGruppe);
    lcbGruppe->clear();
    if (G.Active()) {
        // Rereads the table so that groups changed through another table object are seen. The loop
        // then leaves its cursor at the end; a closed table simply gives an empty list.
        G.Refresh();
        for (G.First(); !G.Eof(); G.Next())
            lcbGruppe->addItem(G.FieldByName(QStringLiteral("Beschreibung")).AsString(),
                               G.FieldByName(Counter).AsInteger());
    }
    // clear() has also dropped the selection, so the current record's group is looked up again.
    GruppeZeigen();
}

void TTexteSeiten::GruppeZeigen()
{
    if (!lcbGruppe)
        return;
    const TTable& B = F.S->tblBefund;
    // A row being inserted into an empty table counts as a row, since its group can already be
    // chosen.
    const bool Zeile = B.Active() && (!B.IsEmpty() || B.State() == dsInsert);
    const TField* Gruppe = Zeile ? &B.FieldByName(QStringLiteral("Gruppe")) : nullptr;
    QSignalBlocker Sperre(lcbGruppe);
    // No row, a null group and a group missing from the list all end at -1, which leaves the box
    // blank instead of showing another record's group.
    lcbGruppe->setCurrentIndex(Gruppe && !Gruppe->IsNull() ? lcbGruppe->findData(Gruppe->AsInteger()) : -1);
}

void TTexteSeiten::MaterialListen()
{
    TKatalogSitzung& S = *F.S;
    // These three lists store the Counter and show the name. luJumSym takes tblJumSymNamen here so
    // that the closed box can name its value; the choices offered on opening come from another
    // table.
    luMatVorJumboGruppe->FillFrom(S.tblSuchGruppe, Counter, QStringLiteral("Bezeichnung"), true);
    luMatVorGruppe->FillFrom(S.tblMatGruSuch, Counter, QStringLiteral("Bezeichnung"), true);
    luJumSym->FillFrom(Material.tblJumSymNamen, Counter, QStringLiteral("Bezeichnung"), true);
}

// ---------------------------------------------------------------------------
// Events

void TTexteSeiten::Verbinden()
{
    TKatalogSitzung& S = *F.S;
    // The form can call the language change directly as well as through the box. activated fires
    // only for a choice by the user, so setting the index in code does not start a change.
    F.cbPatLangChange = [this] { cbPatLangChange(); };
    QObject::connect(F.cbPatLang, &QComboBox::activated, &F, [this] { AtControlEdge([this] { cbPatLangChange(); }); });
    QObject::connect(F.chbAusblenden, &QCheckBox::clicked, &F, [this](bool An) {
        AtControlEdge([&] { Material.chbAusblendenClick(An); });
        // The box shows what the hide list holds, also when nothing was written.
        QSignalBlocker Sperre(F.chbAusblenden);
        F.chbAusblenden->setChecked(F.S->SymbolAusgeblendet);
    });
    // The column holds a number; this hook makes grids and edits show its text. It sits on the
    // table's field, not on a control, so it works before and after the page is built.
    S.tblMatGru.FieldByName(QStringLiteral("MatGruppe")).OnGetText = [](TField& Fd, QString& Text, bool) {
        Text = TextVon(MatGruppenTexte(), Fd);
    };
    S.tblMatGru.FieldByName(QStringLiteral("KoTr")).OnGetText = [](TField& Fd, QString& Text, bool) {
        Text = TextVon(MatKoTrTexte(), Fd);
    };
    // MengeJe decides which amount boxes are visible, so only a change of it or of the row calls
    // for a new layout; typing an amount does not.
    dsMatGru.OnDataChange = [this](TDataSource&, const TField* Fd) {
        if (!Fd || Fd->FieldName() == QLatin1String("MengeJe"))
            dsMatGruDataChange();
    };
}

void TTexteSeiten::GruppenVerbinden()
{
    // Wraps a handler so that it runs inside AtControlEdge. Tun is copied into the result, because
    // the connection outlives this method.
    const auto Edge = [](std::function<void()> Tun) { return [Tun] { AtControlEdge(Tun); }; };
    QObject::connect(btnLaborNot, &QPushButton::clicked, &F, Edge([this] { btnLaborNotClick(); }));
    QObject::connect(btnPraxisNot, &QPushButton::clicked, &F, Edge([this] { btnPraxisNotClick(); }));
    cbArtNotNummer->OnButtonClick = [this](QObject*) { Regeln.cbArtNotNummerCustomDlg(); };
    cbArtNotNummer->AfterUpdateField = [this](QObject*) { Regeln.cbArtNotNummerAfterUpdateField(); };
    // The grid column and the edit below it end in the same two methods, so a number is searched
    // and checked alike wherever it is entered.
    NummerSpalte(*wwDBGrid9, QStringLiteral("Nummer"), [this] { Regeln.cbArtNotNummerCustomDlg(); },
                 [this] { Regeln.cbArtNotNummerAfterUpdateField(); });
    // The hide box toggles with one click, as a check box does.
    QObject::connect(wwDBGrid3, &QAbstractItemView::clicked, &F, [this](const QModelIndex&) {
        AtControlEdge([this] { wwDBGrid3HideClick(SpaltenFeld(*wwDBGrid3)); });
    });
    wwDBGrid3->OnKeyDown = [this](QObject*, int& Key, TShiftState Shift) {
        if (Key == Qt::Key_Delete && Shift.testFlag(ssCtrl)) {
            // Clearing the key marks it as used, so the grid does not also act on it once the
            // deletion has been asked for.
            Key = 0;
            GruppeLoeschen();
        }
    };
}

void TTexteSeiten::TexteVerbinden()
{
    const auto Edge = [](std::function<void()> Tun) { return [Tun] { AtControlEdge(Tun); }; };
    QObject::connect(btnDetail, &QPushButton::clicked, &F, Edge([this] { btnDetailClick(true); }));
    QObject::connect(btnGruppenTexte, &QPushButton::clicked, &F, Edge([this] { btnDetailClick(false); }));
    DBImage3->OnDblClick = [this] { AtControlEdge([this] { DBImage3DblClick(); }); };
    QObject::connect(SpeedButton9, &QPushButton::clicked, &F, Edge([this] { Regeln.SpeedButton9Click(); }));
}

void TTexteSeiten::MaterialVerbinden()
{
    const auto Edge = [](std::function<void()> Tun) { return [Tun] { AtControlEdge(Tun); }; };
    cbMaterial->OnButtonClick = [this](QObject*) { Material.cbMaterialCustomDlg(); };
    cbMaterial->AfterUpdateField = [this](QObject*) { Material.cbMaterialAfterUpdateField(); };
    NummerSpalte(*grdMatGru, QStringLiteral("MatNummer"), [this] { Material.cbMaterialCustomDlg(); },
                 [this] { Material.cbMaterialAfterUpdateField(); });
    QObject::connect(cbMengeJe, &QComboBox::activated, &F, Edge([this] { cbMengeJeCloseUp(); }));
}

void TTexteSeiten::NachOeffnen()
{
    TKatalogSitzung& S = *F.S;
    // Each field is paired with its text list. The hook keeps a pointer to the list, which stays
    // valid because the lists are static.
    for (const auto& [Feld, Texte] : {std::pair{"NotFlag", &KriteriumTexte()}, std::pair{"Flag", &AuswahlTexte()}})
        S.tblGrNot.FieldByName(QLatin1String(Feld)).OnGetText = [T = Texte](TField& Fd, QString& Text, bool) {
            Text = TextVon(*T, Fd);
        };
    // Shows a group's description instead of its number. A null value or a closed lookup table
    // gives an empty text, so drawing a cell never searches a closed table.
    const auto GruppenName = [&S](TField& Fd, QString& Text, bool) {
        Text = Fd.IsNull() || !S.tblSuchGruppe.Active()
            ? QString()
            : S.tblSuchGruppe.Lookup(Counter, Fd.Value(), QStringLiteral("Beschreibung")).toString();
    };
    S.tblGrNot.FieldByName(QStringLiteral("GruppeNot")).OnGetText = GruppenName;
    S.tblSpanne.FieldByName(QStringLiteral("Gruppe")).OnGetText = GruppenName;

    // From here on, pages built later fill their own lists; the calls below catch up on those
    // already built. The text page has no list to fill.
    Offen = true;
    if (wwDBGrid3)
        GruppenListen();
    if (grdBefund)
        BefundListen();
    if (grdMatGru)
        MaterialListen();
    dsMatGruDataChange();
}

// ---------------------------------------------------------------------------
// Handlers

void TTexteSeiten::DBImage2Click()
{
    TOpenFileRequest R;
    R.Owner = &F;
    R.Title = BildDialogTitel;
    R.NameFilters = NameFiltersOf(QStringLiteral("Bilder (*.bmp)|*.bmp"));
    const std::optional<QString> Datei = DateiWaehlen(R);
    // Taken over just before use, so the picture goes into the field currently shown on the form.
    Regeln.BildFeld = F.DBImage2Feld;
    if (Datei && !Datei->isEmpty())
        Regeln.DBImage2Laden(*Datei);
}

void TTexteSeiten::DBImage2MouseUp(Qt::KeyboardModifiers Shift)
{
    // A plain click loads a picture; with Ctrl held at the release, the rest of this method saves
    // it to a file.
    if (!(Shift & Qt::ControlModifier)) {
        DBImage2Click();
        return;
    }
    BildDialogTitel = QStringLiteral("Grafik speichern");
    DateiMussExistieren = false;
    // The destructor restores title and flag on every way out, an exception included. The other
    // picture handlers read BildDialogTitel too and would otherwise show "Grafik speichern" when
    // loading.
    struct Zurueck {
        TTexteSeiten& T;
        ~Zurueck()
        {
            T.BildDialogTitel = QStringLiteral("Symbol");
            T.DateiMussExistieren = true;
        }
    } Wieder{*this};
    TOpenFileRequest R;
    R.Owner = &F;
    R.Title = BildDialogTitel;
    R.NameFilters = NameFiltersOf(QStringLiteral("Bilder (*.bmp)|*.bmp"));
    const std::optional<QString> Datei = DateiWaehlen(R);
    Regeln.BildFeld = F.DBImage2Feld;
    if (Datei && !Datei->isEmpty())
        Regeln.DBImage2Speichern(*Datei);
}

void TTexteSeiten::ZeilenModusZeigen()
{
    // The buttons exist only once the groups page is built, so the call does nothing before that.
    // Checking one button releases the other through their group.
    if (btnLaborNot)
        (F.S->PraxisModus ? btnPraxisNot : btnLaborNot)->setChecked(true);
}

void TTexteSeiten::btnLaborNotClick()
{
    // The form's own button leads the mode. setChecked emits no clicked signal, so the form's
    // handler has to be called explicitly; afterwards the button on this page is set to match.
    F.btnLabor->setChecked(true);
    F.btnLaborClick();
    btnLaborNot->setChecked(true);
}

void TTexteSeiten::btnPraxisNotClick()
{
    F.btnPraxis->setChecked(true);
    F.btnPraxisClick();
    btnPraxisNot->setChecked(true);
}

void TTexteSeiten::GruppeLoeschen()
{
    TTable& G = F.S->tblGruppe;
    // Without a row there is nothing to delete, so no question is asked. Any answer other than
    // mrYes, including closing the box, keeps the group.
    if (!G.Active() || G.IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Möchten Sie diesen Datensatz wirklich löschen ?"), mtConfirmation, mbYes | mbNo)
        == mrYes)
        G.Delete();
}

void TTexteSeiten::wwDBGrid3HideClick(const QString& Feld)
{
    // A click in any column arrives here, with an empty name if there is no current column, so
    // what happens depends on the field name handed on.
    Regeln.wwDBGrid3FieldChanged(Feld);
}

void TTexteSeiten::lcbGruppeCloseUp(int Index)
{
    if (Index < 0 || Index >= lcbGruppe->count())
        return;
    // The item data is the group's Counter; the index is only its place in the list and changes
    // when groups are added.
    Regeln.lcbGruppeCloseUp(lcbGruppe->itemData(Index).toInt());
}

void TTexteSeiten::btnDetailClick(bool Detail)
{
    Regeln.btnDetailClick(Detail);
    // Both buttons are set explicitly, so they also match when the mode is changed by a call and
    // not by a click.
    btnDetail->setChecked(Detail);
    btnGruppenTexte->setChecked(!Detail);
    // The navigator, the grid and the long text move to the chosen table while keeping their field
    // names, so both tables need "Bezeichnung" and "Text". The picture and the Pro and Contra
    // texts stay on dsTexte and are hidden for group texts.
    TDataSource* Quelle = Detail ? &dsTexte : &dsGruTexte;
    NaviTexte->SetDataSource(Quelle);
    wwDBGrid2->SetDataSource(Quelle);
    DBMemo1->SetDataSource(Quelle);
    for (QWidget* W : {static_cast<QWidget*>(DBImage3), static_cast<QWidget*>(SpeedButton9),
                       static_cast<QWidget*>(lblPro), static_cast<QWidget*>(lblContra),
                       static_cast<QWidget*>(DBMemo3), static_cast<QWidget*>(DBMemo4)})
        W->setVisible(Detail);
}

void TTexteSeiten::DBImage3DblClick()
{
    BildFilter = QStringLiteral("Bilder (*.bmp,*.jpg)|*.bmp;*.jpg");
    // Only the example picture may be a jpg, so the wider filter lasts for this call alone. The
    // destructor also resets it on the early return below.
    struct Zurueck {
        QString& Filter;
        ~Zurueck() { Filter = QStringLiteral("Bilder (*.bmp)|*.bmp"); }
    } Wieder{BildFilter};
    if (!Regeln.DetailTexte)
        return;
    TOpenFileRequest R;
    R.Owner = &F;
    R.Title = BildDialogTitel;
    R.NameFilters = NameFiltersOf(BildFilter);
    const std::optional<QString> Datei = DateiWaehlen(R);
    if (Datei && !Datei->isEmpty())
        Regeln.BeispielbildLaden(*Datei);
}

void TTexteSeiten::cbPatLangChange()
{
    // Starts as false: if the call below ends without an answer, the language stays as it is.
    bool Weiter = false;
    AtControlEdge([&] { Weiter = Regeln.TexteVorSprachwechsel(); });
    if (!Weiter) {
        // The list shows the language whose text is still being edited.
        const QSignalBlocker Sperre(F.cbPatLang);
        // Settings.PatientLanguage still holds the old language here, because
        // Regeln.cbPatLangChange has not been called yet.
        F.cbPatLang->setCurrentIndex(Settings.PatientLanguage);
        return;
    }
    Regeln.cbPatLangChange(F.cbPatLang->currentIndex(), F.cbPatLang->currentText());
}

void TTexteSeiten::dsMatGruDataChange()
{
    // The restricted mode deletes the page with its controls; before its
    // first showing it has none.
    if (!F.Seite(ksMatVorgaben) || !grdMatGru)
        return;
    const TTable& M = F.S->tblMatGru;
    // With no row the layout for 0 is used. A row just being inserted counts, so its boxes follow
    // MengeJe before it is stored.
    const int MengeJe = M.Active() && (!M.IsEmpty() || M.State() == dsInsert)
        ? M.FieldByName(QStringLiteral("MengeJe")).AsInteger()
        : 0;
    const TMengenPanel P = MengenPanel(MengeJe);
    lblPos1->setText(P.Positionstext);
    lblOK->setVisible(P.KieferLabels);
    lblUK->setVisible(P.KieferLabels);
    // The first label is left out of the hiding because it carries Positionstext; its two amount
    // boxes are switched like the rest. Hidden boxes stay bound to their fields.
    for (size_t i = 0; i < 8; ++i) {
        if (i > 0)
            lblPos[i]->setVisible(P.Positionen[i]);
        edOK[i]->setVisible(P.OK[i]);
        edUK[i]->setVisible(P.UK[i]);
    }
}

void TTexteSeiten::cbMengeJeCloseUp()
{
    Material.cbMengeJeCloseUp();
}
