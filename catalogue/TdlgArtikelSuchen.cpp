/*
 * Runs the modal article search for the laboratory and the practice over the caller's article
 * file. Prepare opens a read-only table of the dialog's own on that file, sets order, filter and
 * list, and ends in Suchen, which narrows the rows to one list and the typed text. Changing order,
 * list or filter leads back to Suchen, so the range follows the controls. The flag Fuellt is
 * shared by these steps: while it is set, cursor movement made by the code does not change the
 * current list. The two derived dialogs supply the filter, the list names and what happens on
 * closing.
 */
#include "catalogue/TdlgArtikelSuchen.h"

#include "catalogue/LeistungsListe.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/PlanDialoge.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TdlgArtikelSuchen* dlgArtikelSuchen = nullptr;
TdlgZaArtikelSuchen* dlgZaArtikelSuchen = nullptr;
// Below 0 until a list is chosen in this run; the service editor then starts
// on the parameter record's statutory list.
int TdlgArtikelSuchen::AktuelleListe = -1;
// 0 is already a valid list position, so the practice search has no "nothing chosen yet" state as
// the laboratory has.
int TdlgZaArtikelSuchen::AktuelleListe = 0;
// Empty until someone assigns it. VorOK tests it first, because calling an empty std::function
// throws.
std::function<void(int)> TdlgZaArtikelSuchen::PraxisEditorListe;

namespace {

// Kept in capitals because AbteilungsOrdnung compares it with the upper-cased field list; in mixed
// case it would not match.
const QString AbteilungsFelder = QStringLiteral("LISTE;ABTEILUNG;NUMMER");
const QString AbteilungsIndex = QStringLiteral("Abteilung.");
// Looked up with its exact spelling in IndexNames, unlike the department index, which is compared
// without regard to case.
const QString BezeichnungsIndex = QStringLiteral("Bezeichnung.");

// The store tests these itself; entries 2 and 3 add the number's length.
QString FilterText(int Eintrag)
{
    // "Begins with" is written as a half-open range: Nummer >= 'B' and Nummer < 'C' takes every
    // number starting with B. For '9' the upper bound is ':', the character that follows '9'.
    // Entry 0 and unknown entries give an empty text, and FilterSetzen switches filtering off for
    // entry 0.
    switch (Eintrag) {
    case 1: return QStringLiteral("Kenner = 0");
    case 2:
    case 3: return QStringLiteral("Kenner = 0 and Nummer >= 'B' and Nummer < 'C'");
    case 4: return QStringLiteral("Kenner = 0 and Nummer >= '7' and Nummer < '8'");
    case 5: return QStringLiteral("Kenner = 0 and Nummer >= '6' and Nummer < '7'");
    case 6: return QStringLiteral("Kenner = 0 and Nummer >= '9' and Nummer < ':'");
    case 7: return QStringLiteral("Kenner = 1");
    case 8: return QStringLiteral("Kenner = 1 and Abteilung = 0");
    case 9: return QStringLiteral("Kenner = 1 and Abteilung = 1");
    case 10: return QStringLiteral("Kenner = 1 and Abteilung = 2");
    case 11: return QStringLiteral("Kenner > 2");
    case 12: return QStringLiteral("Kenner = 2");
    default: return QString();
    }
}

}  // namespace

// The position in this list is the entry number used by FilterText and ArtikelPasst, so an entry
// inserted or moved here has to be inserted or moved in both switches too.
const QStringList& ArtikelFilterNamen()
{
    static const QStringList Namen{
        QStringLiteral("Alle Artikel anzeigen"),     QStringLiteral("Leistungen allgemein"),
        QStringLiteral("BEL I - Leistungen"),        QStringLiteral("BEL II - Leistungen"),
        QStringLiteral("BEB'97 - Leistungen"),       QStringLiteral("PLZ'97 - Leistungen"),
        QStringLiteral("BEB90 - Leistungen"),        QStringLiteral("Material allgemein"),
        QStringLiteral("Edelmetall"),                QStringLiteral("Zähne"),
        QStringLiteral("Sonstiges Material"),        QStringLiteral("Texte und Sonderartikel"),
        QStringLiteral("Techniker-Split-Leistungen")};
    return Namen;
}

// The row-by-row form of the FilterText rules, complete with the length test. With Kenner 0,
// "B123" (four characters) passes entry 2 and "B1234" (five) passes entry 3, though both meet the
// same filter text. Entry 0 and unknown entries accept every row.
bool ArtikelPasst(int Eintrag, int Kenner, const QString& Nummer, int Abteilung)
{
    // The empty check comes first because at(0) must not be called on an empty string.
    const auto Beginnt = [&](QChar C) { return !Nummer.isEmpty() && Nummer.at(0) == C; };
    switch (Eintrag) {
    case 1: return Kenner == 0;
    case 2: return Kenner == 0 && Beginnt(QLatin1Char('B')) && Nummer.size() == 4;
    case 3: return Kenner == 0 && Beginnt(QLatin1Char('B')) && Nummer.size() == 5;
    case 4: return Kenner == 0 && Beginnt(QLatin1Char('7'));
    case 5: return Kenner == 0 && Beginnt(QLatin1Char('6'));
    case 6: return Kenner == 0 && Beginnt(QLatin1Char('9'));
    case 7: return Kenner == 1;
    case 8: return Kenner == 1 && Abteilung == 0;
    case 9: return Kenner == 1 && Abteilung == 1;
    case 10: return Kenner == 1 && Abteilung == 2;
    case 11: return Kenner > 2;
    case 12: return Kenner == 2;
    default: return true;
    }
}

// 1 gives "Kasse2" and 8 gives "Rekla."; 0, negative values and anything from 9 up give an empty
// text. The texts stay within six characters, the size of the calculated field "Sonder" that
// receives them.
QString SonderText(int Privat)
{
    static const QStringList Texte{QString(),
                                   QStringLiteral("Kasse2"),
                                   QStringLiteral("Priv.1"),
                                   QStringLiteral("Priv.2"),
                                   QStringLiteral("Priv.3"),
                                   QStringLiteral("Priv.4"),
                                   QStringLiteral("Priv.5"),
                                   QStringLiteral("Kulanz"),
                                   QStringLiteral("Rekla.")};
    return Privat >= 1 && Privat < Texte.size() ? Texte[Privat] : QString();
}

// ---------------------------------------------------------------------------
// TArtikelSuchDialog

TArtikelSuchDialog::TArtikelSuchDialog(QWidget* Owner, const QString& Caption, bool Praxis)
    : TSuchDialog(Owner, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      PraxisDialog(Praxis)
{
    setWindowTitle(Caption);
    Leiste = new QWidget(this);
    lblIndex = new QLabel(QStringLiteral("Sortiert &nach :"), Leiste);
    cbIndex = new QComboBox(Leiste);
    lblIndex->setBuddy(cbIndex);
    cbListe = new QComboBox(Leiste);
    cbListe->setToolTip(QStringLiteral("aktuelle Leistungsliste"));
    SearchED = new QLineEdit(Leiste);
    SearchED->setObjectName(QStringLiteral("SearchEd"));
    SearchED->setMinimumWidth(120);
    lblSuchen = new QLabel(QStringLiteral("&Suchbegriff :"), Leiste);
    lblSuchen->setBuddy(SearchED);
    SuchKnopfAnlegen(Leiste);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Hilfe"), this);

    // An unopened table stands in until TabelleOeffnen replaces it, so Suchen and FilterWechseln
    // can ask Active() even before Prepare has run.
    tblSuchen = std::make_unique<TTable>();
    DataSource = std::make_unique<TDataSource>();
    grdSuchen = new TDBGrid(this);
    grdSuchen->SetReadOnly(true);
    grdSuchen->SetRowSelect(true);
    // Each entry is field name, width and column title, separated by tabs. "Sonder" is no field of
    // the file; TabelleOeffnen adds it as a calculated one.
    grdSuchen->SetSelected({QStringLiteral("Nummer\t6\tNummer"), QStringLiteral("Bezeichnung\t32\tBezeichnung"),
                            QStringLiteral("Zusatz\t16\tZusatz"), QStringLiteral("Abteilung\t4\tAbt."),
                            Praxis ? QStringLiteral("Preis0\t9\tPunkte-1") : QStringLiteral("Preis0\t9\tPreis-1"),
                            QStringLiteral("Sonder\t6\tSonder")});

    auto* Oben = new QHBoxLayout(Leiste);
    Oben->setContentsMargins(4, 4, 4, 0);
    for (QWidget* W : std::initializer_list<QWidget*>{lblIndex, cbIndex, cbListe, lblSuchen, SearchED, NearestBut})
        Oben->addWidget(W, W == SearchED ? 1 : 0);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->setContentsMargins(4, 0, 4, 4);
    Knoepfe->addStretch(1);
    for (QWidget* W : std::initializer_list<QWidget*>{OKBtn, CancelBtn, HelpBtn})
        Knoepfe->addWidget(W);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Leiste);
    Layout->addWidget(grdSuchen, 1);
    Layout->addLayout(Knoepfe);
    resize(640, 360);

    // activated is emitted for a choice by the user, not for setCurrentIndex, so Prepare and
    // ListeFolgen can set the combo boxes without starting these handlers.
    connect(cbIndex, &QComboBox::activated, this, [this] { cbIndexChange(); });
    connect(cbListe, &QComboBox::activated, this, [this] { cbListeChange(); });
    // textEdited likewise ignores setText. Code that sets the search text therefore calls Suchen
    // itself.
    connect(SearchED, &QLineEdit::textEdited, this, [this] { Suchen(); });
    connect(NearestBut, &QToolButton::clicked, this, [this] { Suchen(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { CallMsgHelpHandler(HelpContext); });
    grdSuchen->OnDblClick = [this](QObject*) { done(mrOk); };
    for (QWidget* W : std::initializer_list<QWidget*>{cbIndex, cbListe, SearchED, NearestBut, OKBtn, CancelBtn,
                                                      HelpBtn, grdSuchen})
        W->installEventFilter(this);
}

TArtikelSuchDialog::~TArtikelSuchDialog()
{
    // The grid is a child widget and is destroyed only after the members, so it must let go of the
    // data source before that one and the table disappear.
    grdSuchen->SetDataSource(nullptr);
}

int TArtikelSuchDialog::ShowSearch(TTable& Table, int AListe, const QString& Text, int Filter)
{
    Prepare(Table, AListe, Text, Filter);
    return ShowModal();
}

void TArtikelSuchDialog::Prepare(TTable& Table, int AListe, const QString& Text, int Filter)
{
    // Only the address is kept, and VorAuswahl uses it later, so the caller's table must outlive
    // the search.
    Caller = &Table;
    Liste() = AListe;
    // Opening and ordering the table moves its cursor. Without the flag, a search asked for list 3
    // could be switched to list 0 by ListeFolgen as soon as the first row of the file came up.
    Fuellt = true;
    TabelleOeffnen(Table);
    // A given text is looked up as a number. Without one the laboratory starts in the order of the
    // description, while the practice always starts by number.
    const bool NachNummer = PraxisDialog || !Text.isEmpty();
    tblSuchen->SetIndexFieldNames(NachNummer ? QStringLiteral("Liste;Nummer") : QStringLiteral("Liste;Bezeichnung"));
    FilterSetzen(Filter);
    IndexeFuellen();
    // indexOf gives -1 if the index is absent, and max turns that into entry 0, "Nummer".
    cbIndex->setCurrentIndex(NachNummer ? 0 : static_cast<int>(std::max<qsizetype>(0, IndexNames.indexOf(BezeichnungsIndex))));
    ListenFuellen();
    // Has to follow ListenFuellen, which clears the box and with it the selection.
    cbListe->setCurrentIndex(AListe);
    Fuellt = false;
    setWindowTitle(QStringLiteral("Wählen Sie einen Datensatz"));
    SearchED->setText(Text);
    Suchen();
}

// The dialog's own table on the caller's file, with the calculated "Sonder".
void TArtikelSuchDialog::TabelleOeffnen(TTable& Table)
{
    // Grid and data source are detached first because the assignment below destroys the table they
    // were showing.
    grdSuchen->SetDataSource(nullptr);
    DataSource->SetDataSet(nullptr);
    TDatabase* Db = Table.DatabaseObject();
    // Shares the session of the caller's table if that one has a database.
    tblSuchen = std::make_unique<TTable>(Db ? &Db->Session() : nullptr);
    tblSuchen->Name = QStringLiteral("tblSuchen");
    tblSuchen->SetDatabaseName(Table.DatabaseName());
    tblSuchen->SetTableName(Table.TableName());
    tblSuchen->ReadOnly = true;
    tblSuchen->FieldDefsUpdate();
    // The fields are created one by one from the file's definitions so that the calculated field
    // can be added beside them.
    for (const TFieldDef& Def : tblSuchen->FieldDefs)
        tblSuchen->AddDataField(Def.Name);
    tblSuchen->AddCalcField(QStringLiteral("Sonder"), ftString, 6);
    if (TField* Preis = tblSuchen->FindField(QStringLiteral("Preis0")))
        Preis->DisplayFormat = QStringLiteral("#,##0.00");
    tblSuchen->OnCalcFields = [](TDataSet& D) {
        D.FieldByName(QStringLiteral("Sonder")).SetAsString(SonderText(D.FieldByName(QStringLiteral("Privat")).AsInteger()));
    };
    tblSuchen->AfterScroll = [this](TDataSet&) { ListeFolgen(); };
    DataSource->SetDataSet(tblSuchen.get());
    tblSuchen->Open();
    tblSuchen->Refresh();
    grdSuchen->SetDataSource(DataSource.get());
}

// The table's indexes in index order: the primary one as "Nummer", the
// others by name; the practice search leaves the department order out.
void TArtikelSuchDialog::IndexeFuellen()
{
    // IndexNames and cbIndex run in parallel: a position in the box is used directly as a position
    // in the list. An index left out must therefore be missing from both.
    IndexNames.clear();
    cbIndex->clear();
    tblSuchen->IndexDefsUpdate();
    bool Erster = true;
    for (const TIndexDef& Def : tblSuchen->IndexDefs) {
        const bool Primaer = Erster;
        // Cleared before the skip below, so an index left out can't pass the role of the primary
        // one to its successor.
        Erster = false;
        if (PraxisDialog && Def.Name.compare(AbteilungsIndex, Qt::CaseInsensitive) == 0)
            continue;
        // The empty name marks the primary index; cbIndexChange turns it into "Liste;Nummer".
        IndexNames << (Primaer ? QString() : Def.Name);
        cbIndex->addItem(Primaer ? QStringLiteral("Nummer") : IndexAnzeige(Def.Name));
    }
}

bool TArtikelSuchDialog::AbteilungsOrdnung() const
{
    // Tests only the beginning, so an index with further fields after these three also counts as
    // department order.
    return tblSuchen->IndexFieldNames().toUpper().startsWith(AbteilungsFelder);
}

void TArtikelSuchDialog::cbIndexChange()
{
    const int Eintrag = cbIndex->currentIndex();
    if (Eintrag < 0 || Eintrag >= IndexNames.size())
        return;
    const QString Felder = IndexNames[Eintrag].isEmpty() ? QStringLiteral("Liste;Nummer")
                                                          : GetIndexFields(*tblSuchen, IndexNames[Eintrag]);
    // Keeps First() from making the list of the file's first row current; the chosen list must
    // survive a change of order.
    Fuellt = true;
    tblSuchen->SetIndexFieldNames(Felder);
    // Comes after the new order is set, because AbteilungsOrdnung reads it from the table. The
    // department order starts with department 1, the others with no text.
    SearchED->setText(AbteilungsOrdnung() ? QStringLiteral("1") : QString());
    tblSuchen->First();
    Fuellt = false;
    Suchen();
}

void TArtikelSuchDialog::cbListeChange()
{
    if (cbListe->currentIndex() < 0)
        return;
    // The position in the box is itself the list number. The search text stays and is applied to
    // the new list.
    Liste() = cbListe->currentIndex();
    Suchen();
}

// The typed text limits the current list: by the beginning of the order's
// second field, or in the department order by the department itself.
void TArtikelSuchDialog::Suchen()
{
    // With the search button up, typing leaves the present range as it is.
    if (!NearestBut->isChecked() || !tblSuchen->Active())
        return;
    const QString Text = SearchED->text();
    const int L = Liste();
    Fuellt = true;
    try {
        // In list 2 the text "3" gives the range {2, 3} to {2, 3}, exactly department 3; an empty
        // text limits by the list alone. toInt yields 0 for a text that is no number.
        if (AbteilungsOrdnung()) {
            if (Text.isEmpty())
                tblSuchen->SetRange({L}, {L});
            else
                tblSuchen->SetRange({L, Text.toInt()}, {L, Text.toInt()});
        } else {
            // In list 2, ordered by number, "B1" leaves the numbers of that list beginning with
            // B1.
            tblSuchen->SetPrefixRange({L}, Text);
        }
    } catch (...) {
        // The flag must also fall on an error, or ListeFolgen would stay silent from then on.
        Fuellt = false;
        throw;
    }
    Fuellt = false;
    if (tblSuchen->IsEmpty())
        MessageBeep(TBeepKind::Warning);
}

// Sets the filter and then renews the range through Suchen. With the search button up Suchen
// returns at once, but the new filter still applies and the cursor stands on its first row. On a
// closed table nothing is done, since Prepare sets the filter when it opens one.
void TArtikelSuchDialog::FilterWechseln(int Filter)
{
    if (!tblSuchen->Active())
        return;
    Fuellt = true;
    try {
        FilterSetzen(Filter);
        tblSuchen->First();
    } catch (...) {
        Fuellt = false;
        throw;
    }
    Fuellt = false;
    Suchen();
}

// A row of another list makes that list current.
void TArtikelSuchDialog::ListeFolgen()
{
    if (Fuellt || !tblSuchen->Active() || tblSuchen->IsEmpty())
        return;
    const int L = tblSuchen->FieldByName(QStringLiteral("Liste")).AsInteger();
    if (L == Liste())
        return;
    Liste() = L;
    // A list number without an entry in the box still becomes current; only the display stays
    // where it was.
    if (L >= 0 && L < cbListe->count())
        cbListe->setCurrentIndex(L);
}

void TArtikelSuchDialog::VorAuswahl()
{
    // VorOK runs while the search still holds its list. After that the caller's range is lifted,
    // as it could exclude the row chosen here.
    VorOK();
    Caller->CancelRange();
}

// The practice search gives its table back as soon as it closes, whichever
// way it was left.
void TArtikelSuchDialog::Verlassen(bool)
{
    // The laboratory table stays open after closing and is replaced at the next Prepare.
    if (PraxisDialog)
        tblSuchen->Close();
}

bool TArtikelSuchDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    // Marks the search field yellow while it has the focus. The event is not consumed, so the
    // field still handles it.
    if (Watched == SearchED && (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut)) {
        QPalette P = SearchED->palette();
        P.setColor(QPalette::Base, Event->type() == QEvent::FocusIn ? QColor(Qt::yellow)
                                                                    : palette().color(QPalette::Base));
        SearchED->setPalette(P);
    }
    // In department order only digits may be typed. Keys without text, such as the arrows, pass;
    // Backspace, Enter, Escape, Tab, Ctrl+V and Ctrl+X are named because they can carry a control
    // character as their text.
    if (Watched == SearchED && Event->type() == QEvent::KeyPress && AbteilungsOrdnung()) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const QString T = Key->text();
        const bool Strg = Key->modifiers() & Qt::ControlModifier;
        const bool Erlaubt = T.isEmpty() || (T.size() == 1 && T.at(0).isDigit()) || Key->key() == Qt::Key_Backspace
            || Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter || Key->key() == Qt::Key_Escape
            || Key->key() == Qt::Key_Tab || (Strg && (Key->key() == Qt::Key_V || Key->key() == Qt::Key_X));
        if (!Erlaubt) {
            MessageBeep(TBeepKind::Plain);
            // Returning true swallows the key, so neither the field nor TSuchDialog sees it.
            return true;
        }
    }
    return TSuchDialog::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// Laboratory

TdlgArtikelSuchen::TdlgArtikelSuchen(QWidget* Owner)
    : TArtikelSuchDialog(Owner, QStringLiteral("Artikel suchen"), false)
{
    setObjectName(QStringLiteral("dlgArtikelSuchen"));
    cbFilter = new QComboBox(Leiste);
    cbFilter->addItems(ArtikelFilterNamen());
    // Relies on the base constructor having already given the bar its layout.
    Leiste->layout()->addWidget(cbFilter);
    chbWeitereArtikel = new QCheckBox(QStringLiteral("&weitere Artikel suchen"), this);
    chbWeitereArtikel->setStatusTip(QStringLiteral("Nach Übernahme des Artikels können weitere Artikel übernommen werden"));
    layout()->addWidget(chbWeitereArtikel);
    connect(cbFilter, &QComboBox::activated, this, [this] { cbFilterChange(); });
    cbFilter->installEventFilter(this);
}

void TdlgArtikelSuchen::FilterSetzen(int Filter)
{
    // An entry outside 0 to 12 counts as 0, "Alle Artikel anzeigen".
    const int Eintrag = Filter >= 0 && Filter < ArtikelFilterNamen().size() ? Filter : 0;
    cbFilter->setCurrentIndex(Eintrag);
    // The filter text selects in the engine; where it cannot say the whole
    // rule (the length of a BEL number), the entry's rule decides each row.
    if (Eintrag == 2 || Eintrag == 3) {
        // Eintrag is captured by value because the table calls this long after FilterSetzen has
        // returned.
        tblSuchen->OnFilterRecord = [Eintrag](TDataSet& D, bool& Accept) {
            Accept = ArtikelPasst(Eintrag, D.FieldByName(QStringLiteral("Kenner")).AsInteger(),
                                  D.FieldByName(QStringLiteral("Nummer")).AsString(),
                                  D.FieldByName(QStringLiteral("Abteilung")).AsInteger());
        };
    } else {
        // A rule left from entry 2 or 3 would go on rejecting rows; after a change to entry 7 it
        // would refuse every material.
        tblSuchen->OnFilterRecord = nullptr;
    }
    tblSuchen->SetFilter(FilterText(Eintrag));
    tblSuchen->SetFiltered(Eintrag >= 1);
}

void TdlgArtikelSuchen::Verlassen(bool Abgebrochen)
{
    // Cancelling also ends a series of further searches, so the box does not stay ticked.
    if (Abgebrochen)
        chbWeitereArtikel->setChecked(false);
    TArtikelSuchDialog::Verlassen(Abgebrochen);
}

void TdlgArtikelSuchen::cbFilterChange()
{
    FilterWechseln(cbFilter->currentIndex());
}

// List 0 may hold nothing at all (the demonstration data has none there).
int TdlgArtikelSuchen::StartListe()
{
    // A list chosen in this run wins. Otherwise the first parameter list is taken, held within 0
    // to 9: a value of 12 would start on list 9.
    if (AktuelleListe >= 0)
        return AktuelleListe;
    // Without the parameter record the first list is as good as any.
    const QList<int> Listen = ParameterListen();
    return Listen.isEmpty() ? 0 : std::clamp(Listen.first(), 0, 9);
}

void TdlgArtikelSuchen::ListenFuellen()
{
    cbListe->clear();
    // ListenNamen must hold at least fifteen names; the position of each is its list number.
    for (int i = 0; i < 15; ++i)
        cbListe->addItem(Settings.ListenNamen[static_cast<size_t>(i)]);
}

// ---------------------------------------------------------------------------
// Practice

TdlgZaArtikelSuchen::TdlgZaArtikelSuchen(QWidget* Owner)
    : TArtikelSuchDialog(Owner, QStringLiteral("Praxis-Leistungen suchen"), true)
{
    setObjectName(QStringLiteral("dlgZaArtikelSuchen"));
    chbNurMaterial = new QCheckBox(QStringLiteral("Nur Material zeigen"), Leiste);
    Leiste->layout()->addWidget(chbNurMaterial);
    // toggled also fires when code sets the box. The number passed on has no effect, since
    // FilterSetzen reads the box itself.
    connect(chbNurMaterial, &QCheckBox::toggled, this, [this](bool Nur) { FilterWechseln(Nur ? 1 : 0); });
    chbNurMaterial->installEventFilter(this);
}

// The practice search knows only "materials only".
void TdlgZaArtikelSuchen::FilterSetzen(int)
{
    tblSuchen->SetFilter(QStringLiteral("Kenner = 1"));
    // The text stays set and only the switch changes. Prepare doesn't reset the box, so "materials
    // only" carries over to the next search with the same dialog.
    tblSuchen->SetFiltered(chbNurMaterial->isChecked());
}

void TdlgZaArtikelSuchen::ListenFuellen()
{
    cbListe->clear();
    // A separate table reads the names, which leaves the cursor of the shared price list table
    // alone. Without GzsDB the fixed database and file names are used.
    TTable Listen;
    Listen.SetDatabaseName(GzsDB ? GzsDB->tblPraxisPreislisten.DatabaseName() : QStringLiteral("Daruze"));
    Listen.SetTableName(GzsDB ? GzsDB->tblPraxisPreislisten.TableName() : QStringLiteral("ZAPREISLISTEN.DB"));
    Listen.Open();
    // The row order decides the list number: the first row becomes list 0, the second list 1.
    for (Listen.First(); !Listen.Eof(); Listen.Next())
        cbListe->addItem(Listen.FieldByName(QStringLiteral("Bezeichnung")).AsString());
}

void TdlgZaArtikelSuchen::VorOK()
{
    if (PraxisEditorListe)
        PraxisEditorListe(Liste());
}

void ArtikelSucheRegistrieren(TDialogFabrik& Fabrik)
{
    // Each call of the registered function builds a new dialog without an owner window and hands
    // it to the TFensterDialog wrapper as a unique_ptr.
    Fabrik.Registrieren(QStringLiteral("TdlgArtikelSuchen"), [] {
        return std::make_unique<TFensterDialog<TdlgArtikelSuchen>>(std::make_unique<TdlgArtikelSuchen>());
    });
    Fabrik.Registrieren(QStringLiteral("TdlgZaArtikelSuchen"), [] {
        return std::make_unique<TFensterDialog<TdlgZaArtikelSuchen>>(std::make_unique<TdlgZaArtikelSuchen>());
    });
}
