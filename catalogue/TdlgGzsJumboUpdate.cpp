/*
 * Brings jumbo symbols from a delivered factory folder into the live Daruze tables and shows them
 * in a window beforehand. Werk names the folder to read, FindNewJumbos lists the factory symbols
 * without a live match, and Navigate shows one of them. CopyJumboFromNewDb copies a single symbol
 * with its jumbos, lines and pictures in a transaction, while AlleTabellenUebernehmen replaces
 * whole table files under exclusive access. Uebertragen maps factory keys to live keys, and
 * Kopiert counts copies or is -1 after a whole take-over. Both must match what was committed,
 * because later copies and the closing message rely on them.
 */
#include "catalogue/TdlgGzsJumboUpdate.h"

#include "catalogue/GruppenTexte.h"
#include "core/TSettings.h"
#include "core/TdlgSupportPW.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TableReplacement.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/engine/paradox/ParadoxImport.h"
#include "platform/os/Exception.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// Set by FormShow and cleared by FormClose or the destructor, in both cases only while it still
// points to the window that is going.
TdlgGzsJumboUpdate* dlgGzsJumboUpdate = nullptr;

namespace {

const QString Daruze = QStringLiteral("Daruze");
const QString Counter = QStringLiteral("Counter");
const QString JumSym = QStringLiteral("JumSym");
const QString Jumbo = QStringLiteral("Jumbo");
// The first field of these three orders is the one Nur restricts and a one-value FindKey looks up.
// Putting another field first would change which rows a copy or a delete touches.
const QString ZeilenOrdnung = QStringLiteral("Jumbo;KoTr;Liste;Nummer");
const QString BildOrdnung = QStringLiteral("JumSym;Zahn");
const QString SeitenOrdnung = QStringLiteral("JumSym;Zahn;Ansicht");
const QString Titel = QStringLiteral("Jumbo Update-Assistent");

// A cursor over a table of a database (or folder), ordered by the fields.
std::unique_ptr<TTable> Cursor(const QString& Database, const QString& Table, const QString& Order,
                               bool ReadOnly = false)
{
    auto T = std::make_unique<TTable>();
    T->SetDatabaseName(Database);
    T->SetTableName(Table);
    T->ReadOnly = ReadOnly;
    if (!Order.isEmpty())
        T->SetIndexFieldNames(Order);
    T->Open();
    return T;
}

// Restricts a cursor to the rows whose first order field is Value.
void Nur(TTable& T, const QVariant& Value)
{
    // One value is given for an order that may have several fields, so all rows sharing that first
    // field stay in range. With no such row the cursor stands at Eof at once and the callers'
    // loops do nothing. Before the cursor serves rows outside the range, CancelRange has to lift
    // it.
    T.SetRange({Value}, {Value});
    T.First();
}

// The highest value of the cursor's only order field; 0 for an empty table.
int Hoechster(TTable& T, const QString& Feld)
{
    // Relies on the ascending order: the last row carries the highest value. Further order fields
    // do no harm as long as Feld comes first, as with JumSym in BildOrdnung or Position in the
    // group order. A range still set on the cursor would give the highest value of that range
    // instead.
    T.Last();
    return T.IsEmpty() ? 0 : T.FieldByName(Feld).AsInteger();
}

// The key a copied row gets: its own when free, else the highest + 1. The
// cursor is ordered by the key.
int NextFreeKey(TTable& NachSchluessel, int Schluessel)
{
    // With 97 as the highest key, a free key 40 is returned as 40, while a taken 40 becomes 98.
    // Nothing is reserved by this, so the caller must post its row before asking for the next key.
    if (!NachSchluessel.FindKey({Schluessel}))
        return Schluessel;
    return Hoechster(NachSchluessel, Counter) + 1;
}

// Copies every field of the same name, autoincrement fields excepted.
void Felder(const TDataSet& Quelle, TDataSet& Ziel)
{
    // The target must already be in Append or Edit. Source fields without a counterpart in the
    // target are passed over, so tables of different structure still exchange what they share.
    // Since autoincrement fields are left out, callers that need a certain key set it themselves
    // afterwards.
    for (int i = 0; i < Quelle.FieldCount(); ++i) {
        const TField& F = Quelle.Fields(i);
        if (F.Calculated())
            continue;
        TField* Z = Ziel.FindField(F.FieldName());
        if (Z && !Z->Calculated() && Z->DataType() != ftAutoInc)
            Z->SetValue(F.Value());
    }
}

// Appends a copy of every source row in range, with one field replaced.
void Anhaengen(TTable& Quelle, TTable& Ziel, const QString& Feld, const QVariant& Wert)
{
    // First goes to the start of the range the caller has set with Nur, so just those rows are
    // copied. Feld is set after Felder, otherwise the source's own value would overwrite it.
    for (Quelle.First(); !Quelle.Eof(); Quelle.Next()) {
        Ziel.Append();
        Felder(Quelle, Ziel);
        Ziel.FieldByName(Feld).SetValue(Wert);
        Ziel.Post();
    }
}

// Entries read "description=counter". Cutting at the last equals sign lets the description hold
// one itself: "A=B=17" gives 17. Text that is not a number gives 0.
int EntryCounter(const QString& Entry)
{
    return Entry.mid(Entry.lastIndexOf(QLatin1Char('=')) + 1).toInt();
}

// The counterpart of EntryCounter, cut at the same last equals sign: "A=B=17" gives "A=B".
QString EntryName(const QString& Entry)
{
    return Entry.left(Entry.lastIndexOf(QLatin1Char('=')));
}

// Qt stacks override cursors, so each set needs its restore. Tying the pair to a scope keeps them
// matched when a copy leaves by an exception.
class TWarteCursor {
public:
    TWarteCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWarteCursor() { QApplication::restoreOverrideCursor(); }
};

// The live catalogue's database object.
TDatabase& LiveDb()
{
    return TSession::Default().OpenDatabase(Daruze);
}

}  // namespace

// Table names without extension and in upper case. AlleTabellenUebernehmen compares them with the
// upper-cased base name of a file, so a lower-case entry here would never match.
QStringList TdlgGzsJumboUpdate::lstZAFiles()
{
    return {QStringLiteral("GZSBEMAREF"), QStringLiteral("GZSJUMBOREF"), QStringLiteral("ZAGZSJUMZEIL"),
            QStringLiteral("ZAGZSKOTR"), QStringLiteral("ZAPREISLISTEN")};
}

// Builds the controls and binds the tables without opening them; that waits for OpenViewTables,
// because the factory folder is settled only then. ExklusivPruefen and SupportPasswortFragen are
// filled with their defaults at the end and can be replaced by the owner.
TdlgGzsJumboUpdate::TdlgGzsJumboUpdate(QWidget* Owner) : TForm(Owner)
{
    setWindowTitle(Titel);
    SetKeyPreview(true);
    auto* Layout = new QVBoxLayout(this);
    auto* Knoepfe = new QHBoxLayout;
    btnNeueJumbos = new QPushButton(QStringLiteral("Neue Jumbos"));
    btnAlleJumbos = new QPushButton(QStringLiteral("Alle Jumbos"));
    // Both view buttons stay off until ErsteAktivierung has searched for new symbols and knows
    // which views have something to show.
    btnNeueJumbos->setEnabled(false);
    btnAlleJumbos->setEnabled(false);
    Knoepfe->addWidget(btnNeueJumbos);
    Knoepfe->addWidget(btnAlleJumbos);
    Layout->addLayout(Knoepfe);
    lblSymbol = new QLabel;
    lblGruppe = new QLabel;
    Layout->addWidget(lblSymbol);
    Layout->addWidget(lblGruppe);
    // A column is given as field name, width and title, separated by tabs. The data source is
    // handed over by reference, so it has to be detached before it is destroyed; the destructor
    // does that.
    const auto Grid = [](TDataSource& Quelle, const QStringList& Spalten) {
        auto* G = new TDBGrid;
        G->SetDataSource(&Quelle);
        G->SetSelected(Spalten);
        G->SetReadOnly(true);
        // The window opens wide enough for every column, the last title included.
        G->setMinimumWidth(G->WholeColumnsWidth());
        return G;
    };
    grdJumbo = Grid(dsNeuJumbo, {QStringLiteral("Bezeichnung\t30\tAuswahl-Jumbos"), QStringLiteral("Planung\t8\tPlanung")});
    grdKoTr = Grid(dsKoTr, {QStringLiteral("Kostentraeger\t24\tKostenträger"), QStringLiteral("Privat\t6\tPrivat")});
    // Bezeichnung is not stored with the line; Tabellen adds it as a calculated field.
    // MaxMengeAuf, JeZKQAM, FunAest and Kostentraeger are stored numbers that Tabellen gives a
    // display text.
    grdZeilen = Grid(dsNeuZeilen, {QStringLiteral("Nummer\t8\tNummer"), QStringLiteral("Bezeichnung\t40\tBezeichnung"),
                                   QStringLiteral("MaxMenge\t7\tMaximal"), QStringLiteral("MaxMengeAuf\t8\tMax. je"),
                                   QStringLiteral("Anzahl\t6\tAnzahl"), QStringLiteral("JeZKQAM\t8\tBerech."),
                                   QStringLiteral("FunAest\t12\tAuswahl"), QStringLiteral("Kostentraeger\t8\tPrivat")});
    auto* Oben = new QHBoxLayout;
    Oben->addWidget(grdJumbo, 3);
    Oben->addWidget(grdKoTr, 2);
    Layout->addLayout(Oben, 1);
    Layout->addWidget(grdZeilen, 2);
    Tabellen();

    // The order of adding matters: page 0 holds the entry view and page 1 the progress bar.
    // ProgressPage, ProgressEnd and Navigate select them by these numbers.
    Seiten = new QStackedWidget;
    auto* Eintrag = new QWidget;
    auto* EL = new QVBoxLayout(Eintrag);
    lblInfo = new QLabel;
    lblInfo->setWordWrap(true);
    EL->addWidget(lblInfo);
    auto* Aktionen = new QHBoxLayout;
    btnHinzufuegen = new QPushButton(QStringLiteral("&Hinzufügen"));
    btnAlleZufuegen = new QPushButton(QStringLiteral("&Alle zufügen"));
    btnAlleKopieren = new QPushButton(QStringLiteral("&Alle kopieren"));
    btnSchliessen = new QPushButton(QStringLiteral("&Schliessen"));
    for (QPushButton* B : {btnHinzufuegen, btnAlleZufuegen, btnAlleKopieren, btnSchliessen})
        Aktionen->addWidget(B);
    EL->addLayout(Aktionen);
    auto* Navigation = new QHBoxLayout;
    btnErster = new QPushButton(QStringLiteral("|<"));
    btnZurueck = new QPushButton(QStringLiteral("<"));
    btnWeiter = new QPushButton(QStringLiteral(">"));
    btnLetzter = new QPushButton(QStringLiteral(">|"));
    for (QPushButton* B : {btnErster, btnZurueck, btnWeiter, btnLetzter})
        Navigation->addWidget(B);
    EL->addLayout(Navigation);
    Seiten->addWidget(Eintrag);
    auto* Fortschrittseite = new QWidget;
    auto* FL = new QVBoxLayout(Fortschrittseite);
    lblFortschritt = new QLabel;
    pbFortschritt = new QProgressBar;
    FL->addWidget(lblFortschritt);
    FL->addWidget(pbFortschritt);
    Seiten->addWidget(Fortschrittseite);
    Layout->addWidget(Seiten);

    // A database error of a button is shown; the window stays.
    const auto Knopf = [this](QPushButton* B, std::function<void()> Schritt) {
        connect(B, &QPushButton::clicked, this, [this, Schritt] {
            AtControlEdge([&] { Schritt(); });
            // A step that broke off by an error has not reached its own ProgressEnd. Without this
            // the window would stay on the progress page, where the action buttons are out of
            // reach.
            if (Seiten->currentIndex() != 0)
                ProgressEnd();
        });
    };
    Knopf(btnErster, [this] { Navigate(1); });
    Knopf(btnZurueck, [this] { Navigate(2); });
    Knopf(btnWeiter, [this] { Navigate(3); });
    Knopf(btnLetzter, [this] { Navigate(4); });
    // Switching back to the new symbols passes 0 and so returns to the entry last shown, as Index
    // is kept. The view of all symbols starts at the first one.
    Knopf(btnNeueJumbos, [this] {
        AnsichtNeue = true;
        Navigate(0);
    });
    Knopf(btnAlleJumbos, [this] {
        AnsichtNeue = false;
        Navigate(1);
    });
    Knopf(btnHinzufuegen, [this] { btnHinzufuegenClick(); });
    Knopf(btnAlleZufuegen, [this] { btnAlleZufuegenClick(); });
    Knopf(btnAlleKopieren, [this] {
        btnAlleAllClick();
        // Ergebnis becomes 1 at the very end of the take-over. A declined question, a refused
        // password or missing exclusive access returns without setting it, and the window stays
        // open.
        if (Ergebnis == 1)
            Beenden(1);
    });
    connect(btnSchliessen, &QPushButton::clicked, this, [this] { btnSchliessenClick(); });

    ExklusivPruefen = [this] {
        // An access still held in Guard is given up before a new one is asked for. The table comes
        // from the main window when there is one; otherwise the window keeps its own in a member,
        // so that it lives on after this function while Guard is held.
        Guard.Release();
        TTable* Zugriff = frmMain ? &frmMain->tblZugriff : nullptr;
        if (!Zugriff) {
            if (!EigenerZugriff) {
                EigenerZugriff = std::make_unique<TTable>();
                EigenerZugriff->SetDatabaseName(Daruze);
                EigenerZugriff->SetTableName(LockTableName);
            }
            Zugriff = EigenerZugriff.get();
        }
        Guard = AcquireExclusiveAccess(*Zugriff, true);
        return static_cast<bool>(Guard);
    };
    SupportPasswortFragen = [this] { return TdlgSupportPW(this).ShowModal() == mrOk; };
}

TdlgGzsJumboUpdate::~TdlgGzsJumboUpdate()
{
    if (dlgGzsJumboUpdate == this)
        dlgGzsJumboUpdate = nullptr;
    // The data sources are members and are destroyed before the base class deletes the child
    // widgets. A grid still attached at that point would refer to a source that no longer exists.
    for (TDBGrid* G : {grdJumbo, grdKoTr, grdZeilen})
        G->SetDataSource(nullptr);
    // The handler refreshes tblNeuJumbo through this window. It is removed before the tables
    // close, so that closing tblKoTr cannot call back into a window being taken down.
    dsKoTr.OnDataChange = nullptr;
    CloseViewTables();
    tblNeuZeilen.SetMasterSource(nullptr);
    tblNeuJumbo.SetMasterSource(nullptr);
    Guard.Release();
    // Staging has a value only after Werk converted a delivery. The folder is removed after
    // CloseViewTables, because the view tables may have been reading from it.
    if (!Staging.isEmpty())
        QDir(Staging).removeRecursively();
}

// ---------------------------------------------------------------- factory folder

QString TdlgGzsJumboUpdate::Werk()
{
    // NeuePfad wins over the folder NeueGzsDb beneath the data path. The folder is examined on the
    // first call; asked again for the same one, the method answers from Geprueft and Staging, so
    // callers may ask as often as they like without a second conversion.
    const QString Ordner =
        NeuePfad.isEmpty() ? QDir(Settings.DatenPfad).filePath(QStringLiteral("NeueGzsDb")) : NeuePfad;
    if (Geprueft == Ordner)
        return Staging.isEmpty() ? Ordner : Staging;
    Geprueft = Ordner;
    QStringList Alt;
    // The extension alone does not decide: the content is checked as well. A folder without a
    // table in the old format is used directly and no staging folder is made.
    for (const QFileInfo& Info : QDir(Ordner).entryInfoList(QDir::Files, QDir::Name))
        if (Info.suffix().compare(QLatin1String("DB"), Qt::CaseInsensitive) == 0 &&
            Paradox::IsParadoxTable(Info.filePath()))
            Alt << Info.fileName();
    if (Alt.isEmpty())
        return Ordner;
    // A delivery in the old table format: converted once into a staging
    // folder, with every other file of the delivery beside it.
    Staging = QDir(GetTempDirectory()).filePath(QStringLiteral("NeueGzsDb-%1").arg(QApplication::applicationPid()));
    // The process number in the name keeps two running programs apart. A folder left behind under
    // the same number is emptied first, so that no table of an older delivery mixes in.
    QDir(Staging).removeRecursively();
    QDir().mkpath(Staging);
    {
        TDatabase Ziel;
        Ziel.SetDatabaseName(QStringLiteral("NeueGzsDbStaging"));
        Ziel.SetDirectory(Staging);
        Ziel.Open();
        // The target name is put in upper case with the extension .DB, so "gzsjumsym.db" becomes
        // "GZSJUMSYM.DB", the spelling the cursors here ask for.
        for (const QString& Name : Alt)
            ImportParadoxTable(Ziel, QDir(Ordner).filePath(Name), QFileInfo(Name).completeBaseName().toUpper() +
                                                                      QStringLiteral(".DB"));
        Ziel.Close();
    }
    // _Version.ini is the one file copied as it is, however its name is written.
    for (const QFileInfo& Info : QDir(Ordner).entryInfoList(QDir::Files, QDir::Name))
        if (Info.fileName().compare(QLatin1String("_Version.ini"), Qt::CaseInsensitive) == 0)
            QFile::copy(Info.filePath(), QDir(Staging).filePath(Info.fileName()));
    return Staging;
}

// ---------------------------------------------------------------- progress

void TdlgGzsJumboUpdate::Fortschritt(int Wert, bool Start)
{
    // With Start set, Wert announces the maximum of a new run. Without it, Wert is a position, or
    // -1 for one step further. A caller without a listener leaves OnProgress empty.
    if (OnProgress)
        OnProgress(this, Wert, Start);
}

// The bar's maximum is at least 1, because Qt shows a range of 0 to 0 as a busy indicator without
// end. The listener gets the unchanged figure, which may be 0.
void TdlgGzsJumboUpdate::ProgressPage(const QString& Text, int Maximum)
{
    lblFortschritt->setText(Text);
    pbFortschritt->setRange(0, qMax(1, Maximum));
    pbFortschritt->setValue(0);
    Seiten->setCurrentIndex(1);
    Fortschritt(Maximum, true);
}

// A negative position moves the bar one step on, but not beyond its maximum: at 3 of 3 it stays at
// 3. The listener receives the negative value itself and has to count on its own.
void TdlgGzsJumboUpdate::ProgressStep(int Position)
{
    pbFortschritt->setValue(Position < 0 ? qMin(pbFortschritt->maximum(), pbFortschritt->value() + 1) : Position);
    Fortschritt(Position, false);
}

// Resets the window's own bar and returns to the entry page; the listener is not told.
void TdlgGzsJumboUpdate::ProgressEnd()
{
    pbFortschritt->setValue(0);
    Seiten->setCurrentIndex(0);
}

// ---------------------------------------------------------------- new symbols

void TdlgGzsJumboUpdate::FindNewJumbos()
{
    // Symbols are compared by description, not by key, because a copied symbol may have received
    // another key in the live table. Two factory entries "Krone=5" and "Krone=9" against a single
    // live "krone" leave "Krone=9" as new.
    auto Neu = Cursor(Werk(), QStringLiteral("GZSJUMSYM.DB"), Counter, true);
    auto Live = Cursor(Daruze, QStringLiteral("GZSJUMSYM.DB"), Counter);
    TWarteCursor Warten;
    // The maximum is the sum of both tables, since one loop steps through the factory rows and the
    // next through the live ones.
    ProgressPage(QStringLiteral("Neue Jumbos werden gesucht ..."), Live->RecordCount() + Neu->RecordCount());
    NeueJumbos.clear();
    for (Neu->First(); !Neu->Eof(); Neu->Next()) {
        NeueJumbos << Neu->FieldByName(QStringLiteral("Beschreibung")).AsString() + QLatin1Char('=') +
                          QString::number(Neu->FieldByName(Counter).AsInteger());
        ProgressStep();
    }
    // Each live symbol takes away one factory entry of its description, so
    // two factory symbols of one description are matched one by one.
    for (Live->First(); !Live->Eof(); Live->Next()) {
        const QString Name = Live->FieldByName(QStringLiteral("Beschreibung")).AsString();
        for (int i = 0; i < NeueJumbos.size(); ++i)
            if (EntryName(NeueJumbos[i]).compare(Name, Qt::CaseInsensitive) == 0) {
                NeueJumbos.removeAt(i);
                break;
            }
        ProgressStep();
    }
    // The list was rebuilt, so an old position would point to some other entry or beyond the end.
    Index = 0;
    ProgressEnd();
}

// ---------------------------------------------------------------- copying one symbol

int TdlgGzsJumboUpdate::CopyJumboFromNewDb(int FactoryCounter)
{
    // Copies one factory symbol and returns its live key. The symbol row goes first, then
    // references, group and place, then jumbos, both kinds of lines and the pictures. Key 0 stands
    // for the symbol shown in the window. A key that is not in the delivery raises an exception
    // before anything is written.
    const QString W = Werk();
    if (FactoryCounter == 0 && tblNeuSymbol.Active() && !tblNeuSymbol.IsEmpty())
        FactoryCounter = tblNeuSymbol.FieldByName(Counter).AsInteger();
    // A symbol already copied in this run is not written again and not counted again; its known
    // live key is the answer. This is also how references to it are resolved cheaply.
    if (auto It = Uebertragen.constFind(FactoryCounter); It != Uebertragen.constEnd())
        return It.value();

    auto nSym = Cursor(W, QStringLiteral("GZSJUMSYM.DB"), Counter, true);
    if (!nSym->FindKey({FactoryCounter}))
        throw Exception(QStringLiteral("Der Jumbo %1 fehlt in den Werksvorgaben.").arg(FactoryCounter));
    auto nJumbo = Cursor(W, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("JumSym;Kostentraeger;KdNum"), true);
    auto nZeil = Cursor(W, QStringLiteral("GZSJUMZEIL.DB"), ZeilenOrdnung, true);
    auto nZaZeil = Cursor(W, QStringLiteral("ZAGZSJUMZEIL.DB"), ZeilenOrdnung, true);
    auto nBild = Cursor(W, QStringLiteral("GZSSYMBOLE.DB"), BildOrdnung, true);
    auto nSeite = Cursor(W, QStringLiteral("GZSSEISYM.DB"), SeitenOrdnung, true);
    auto nGruppe = Cursor(W, QStringLiteral("GZSGRUPPE.DB"), Counter, true);
    // Several cursors stand on the same live table because each needs its own order, range or
    // position. Searching by description through lSymName, for instance, must not move lSym away
    // from the row being written.
    auto lSym = Cursor(Daruze, QStringLiteral("GZSJUMSYM.DB"), Counter);
    auto lSymPlatz = Cursor(Daruze, QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("Gruppe;Position"));
    auto lSymName = Cursor(Daruze, QStringLiteral("GZSJUMSYM.DB"), Counter);
    auto lJumbo = Cursor(Daruze, QStringLiteral("GZSJUMBO.DB"), Counter);
    auto lZeil = Cursor(Daruze, QStringLiteral("GZSJUMZEIL.DB"), Counter);
    auto lZeilJ = Cursor(Daruze, QStringLiteral("GZSJUMZEIL.DB"), ZeilenOrdnung);
    auto lZaZeil = Cursor(Daruze, QStringLiteral("ZAGZSJUMZEIL.DB"), Counter);
    auto lZaZeilJ = Cursor(Daruze, QStringLiteral("ZAGZSJUMZEIL.DB"), ZeilenOrdnung);
    auto lBild = Cursor(Daruze, QStringLiteral("GZSSYMBOLE.DB"), BildOrdnung);
    auto lSeite = Cursor(Daruze, QStringLiteral("GZSSEISYM.DB"), SeitenOrdnung);
    auto lGruppe = Cursor(Daruze, QStringLiteral("GZSGRUPPE.DB"), Counter);
    auto lGruppePos = Cursor(Daruze, QStringLiteral("GZSGRUPPE.DB"), QStringLiteral("Position;Bezeichnung"));
    TWarteCursor Warten;
    Fortschritt(7, true);

    TTransactionScope Schreiben(*lSym->DatabaseObject());
    // What a failed copy rolled back is forgotten again.
    struct TZurueck {
        QHash<int, int>& Karte;
        int& Zahl;
        // These copies are made by the initialisers when Zurueck is built, so they must be
        // declared after the two references they read. The destructor puts them back unless Fertig
        // was set.
        QHash<int, int> AlteKarte = Karte;
        int AlteZahl = Zahl;
        bool Fertig = false;
        ~TZurueck()
        {
            if (!Fertig) {
                Karte = AlteKarte;
                Zahl = AlteZahl;
            }
        }
    } Zurueck{Uebertragen, Kopiert};
    const int C = FactoryCounter;
    const int Draufsicht = nSym->FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger();
    const int Seitlich = nSym->FieldByName(QStringLiteral("LinkSymbol")).AsInteger();
    int N = NextFreeKey(*lSym, C);
    // Pictures kept under the symbol's own key move to N with it, so N must be free in the picture
    // tables too. Say 40 is taken and the highest symbol is 97: N starts as 98. If the highest key
    // in lBild is 120, N becomes 121. Otherwise the check before copying pictures could find
    // foreign ones under N and take over nothing.
    if (N != C) {
        if (Draufsicht == C)
            N = qMax(N, Hoechster(*lBild, JumSym) + 1);
        if (Seitlich == C)
            N = qMax(N, Hoechster(*lSeite, JumSym) + 1);
    }
    // Written at once, so the keys of symbols copied along below stay apart
    // and two symbols that refer to each other meet here.
    lSym->Append();
    Felder(*nSym, *lSym);
    lSym->FieldByName(Counter).SetAsInteger(N);
    lSym->Post();
    Uebertragen.insert(C, N);

    // A reference to another factory symbol names that symbol's live key: the
    // one it got in this run, else the live symbol of the same description;
    // a symbol found neither way is copied first.
    auto LiveVerweis = [&](int Verweis) {
        if (Verweis == C)
            return N;
        if (auto It = Uebertragen.constFind(Verweis); It != Uebertragen.constEnd())
            return It.value();
        auto Ref = Cursor(W, QStringLiteral("GZSJUMSYM.DB"), Counter, true);
        // Zero and keys without a factory symbol pass through unchanged, so D or L may name
        // pictures that belong to no symbol.
        if (Verweis == 0 || !Ref->FindKey({Verweis}))
            return Verweis;
        const QString Name = Ref->FieldByName(QStringLiteral("Beschreibung")).AsString();
        // Rows were written through other cursors in the meantime. Without the refresh a symbol
        // copied along a moment ago might be missed and copied twice.
        lSymName->Refresh();
        if (lSymName->Locate(QStringLiteral("Beschreibung"), Name, loCaseInsensitive))
            return lSymName->FieldByName(Counter).AsInteger();
        // The symbol copied along raises Kopiert and enters Uebertragen by itself, from where
        // btnHinzufuegenClick knows to drop it from the list.
        return CopyJumboFromNewDb(Verweis);
    };
    const int D = LiveVerweis(Draufsicht);
    const int L = LiveVerweis(Seitlich);

    // Group and place.
    int G = nSym->FieldByName(QStringLiteral("Gruppe")).AsInteger();
    int P = nSym->FieldByName(QStringLiteral("Position")).AsInteger();
    // In a group that exists live, the symbol keeps its place unless another symbol has it. With
    // places 1, 2 and 5 in use, a wanted 3 stays 3, while a wanted 2 becomes 6. If neither side
    // knows the group, group and place stay as delivered.
    if (lGruppe->FindKey({G})) {
        lSymPlatz->Refresh();
        Nur(*lSymPlatz, G);
        bool Besetzt = false;
        int Letzte = 0;
        for (; !lSymPlatz->Eof(); lSymPlatz->Next()) {
            // The symbol's own row was posted above with the factory group and place. Counted
            // here, it would make its own place look taken.
            if (lSymPlatz->FieldByName(Counter).AsInteger() == N)
                continue;
            const int Pos = lSymPlatz->FieldByName(QStringLiteral("Position")).AsInteger();
            Besetzt = Besetzt || Pos == P;
            Letzte = qMax(Letzte, Pos);
        }
        lSymPlatz->CancelRange();
        if (Besetzt)
            P = Letzte + 1;
    } else if (nGruppe->FindKey({G})) {
        // The missing group is copied under its factory key and put behind the existing groups.
        // Its first symbol takes place 1.
        const int Platz = Hoechster(*lGruppePos, QStringLiteral("Position")) + 1;
        lGruppe->Append();
        Felder(*nGruppe, *lGruppe);
        lGruppe->FieldByName(Counter).SetAsInteger(G);
        lGruppe->FieldByName(QStringLiteral("Position")).SetAsInteger(Platz);
        lGruppe->Post();
        P = 1;
    }

    // The row is written a second time, because its references and place were not known when it
    // was created. It is looked up by key again rather than trusting the cursor's position.
    if (!lSym->FindKey({N}))
        throw Exception(QStringLiteral("Der Jumbo %1 konnte nicht angelegt werden.").arg(N));
    lSym->Edit();
    lSym->FieldByName(QStringLiteral("Gruppe")).SetAsInteger(G);
    lSym->FieldByName(QStringLiteral("Position")).SetAsInteger(P);
    lSym->FieldByName(QStringLiteral("LinkDraufsicht")).SetAsInteger(D);
    lSym->FieldByName(QStringLiteral("LinkSymbol")).SetAsInteger(L);
    lSym->Post();
    Fortschritt(1, false);

    Nur(*nJumbo, C);
    // The lines below refer to their jumbo by key. The pairs translate the factory key, under
    // which the lines are read, into the live key, under which they are stored.
    std::vector<std::pair<int, int>> Jumbos;  // factory key, live key
    for (; !nJumbo->Eof(); nJumbo->Next()) {
        const int J = NextFreeKey(*lJumbo, nJumbo->FieldByName(Counter).AsInteger());
        lJumbo->Append();
        Felder(*nJumbo, *lJumbo);
        lJumbo->FieldByName(Counter).SetAsInteger(J);
        lJumbo->FieldByName(JumSym).SetAsInteger(N);
        lJumbo->Post();
        Jumbos.emplace_back(nJumbo->FieldByName(Counter).AsInteger(), J);
    }
    Fortschritt(2, false);
    auto Zeilen = [&](TTable& Neu, TTable& Live, TTable& LiveJ) {
        for (const auto& [Werkjumbo, J] : Jumbos) {
            // J was free in the jumbo table, so lines still found under it belong to no live
            // jumbo. Left in place, they would suddenly show up among the lines of the new one.
            // Delete moves on to the following row, hence no Next in the loop.
            Nur(LiveJ, J);
            while (!LiveJ.Eof())
                LiveJ.Delete();
            LiveJ.CancelRange();
            Nur(Neu, Werkjumbo);
            for (; !Neu.Eof(); Neu.Next()) {
                // The key is sought row by row after the previous Post, so taken keys continue
                // upwards: 98 for the first line, 99 for the next.
                const int Z = NextFreeKey(Live, Neu.FieldByName(Counter).AsInteger());
                Live.Append();
                Felder(Neu, Live);
                Live.FieldByName(Counter).SetAsInteger(Z);
                Live.FieldByName(Jumbo).SetAsInteger(J);
                Live.Post();
            }
        }
    };
    Zeilen(*nZeil, *lZeil, *lZeilJ);
    Fortschritt(3, false);
    Zeilen(*nZaZeil, *lZaZeil, *lZaZeilJ);
    Fortschritt(4, false);

    // Rows are read under the factory key Draufsicht and written under the live key D. If D
    // already has pictures, as when the reference led to an existing live symbol, those stay and
    // nothing is added. The side views below follow the same rule with Seitlich and L.
    if (!lBild->FindKey({D})) {
        Nur(*nBild, Draufsicht);
        Anhaengen(*nBild, *lBild, JumSym, D);
    }
    Fortschritt(5, false);
    if (!lSeite->FindKey({L})) {
        Nur(*nSeite, Seitlich);
        Anhaengen(*nSeite, *lSeite, JumSym, L);
    }
    Fortschritt(6, false);
    Schreiben.Commit();
    // Set after the commit, not before: should the commit itself fail, Uebertragen and Kopiert
    // still return to their old state.
    Zurueck.Fertig = true;
    ++Kopiert;
    Fortschritt(7, false);
    Fortschritt(0, false);
    return N;
}

// ---------------------------------------------------------------- whole catalogue

// The view's live tables let go of their files while the take-over replaces
// them, and come back afterwards when they were open.
TdlgGzsJumboUpdate::TLiveAnsichtPause::TLiveAnsichtPause(TdlgGzsJumboUpdate& F) : F(F), Offen(F.tblKoTr.Active())
{
    // Offen was read from tblKoTr before this point, as the initialisers run ahead of the body.
    // Afterwards it could no longer be told whether the view had been open.
    F.tblArtikel.Close();
    F.tblKoTr.Close();
}

TdlgGzsJumboUpdate::TLiveAnsichtPause::~TLiveAnsichtPause()
{
    if (!Offen)
        return;
    // An exception leaving a destructor would end the program, so a failed reopening is caught
    // here.
    try {
        F.OpenViewTables();
    } catch (const std::exception&) {
        // The view stays without cost bearers; the take-over's result stands.
    }
}

// Asks for confirmation and then, if SupportPasswort is set, for the password. For the practice
// tables alone the question is skipped. The method does not close the window; its button does that
// on the result.
void TdlgGzsJumboUpdate::btnAlleAllClick()
{
    if (!NurPraxis) {
        MessageBeep(TBeepKind::Question);
        if (MessageDlg(QStringLiteral("Der Jumbo Update-Assistent wird nun den gesamten,\raktuellen Jumbo-Stand "
                                      "übernehmen!\r\rDabei gehen ALLE Änderungen, die Sie bisher an den\rJumbos "
                                      "vorgenommen haben, unwiderruflich verloren!\rBereits gespeicherte Planungen "
                                      "bleiben aber erhalten.\r\rSoll der Kopiervorgang jetzt gestartet werden?"),
                       mtConfirmation, mbYes | mbNo) != mrYes)
            return;
    }
    if (SupportPasswort && !SupportPasswortFragen())
        return;
    AlleTabellenUebernehmen();
}

// Replaces the live tables in two stages: first a copy of each wanted table goes into a temporary
// folder, then ReplaceTables puts the whole set in place. Without exclusive access it returns with
// Ergebnis unchanged, so callers can tell.
void TdlgGzsJumboUpdate::AlleTabellenUebernehmen()
{
    const QString W = Werk();
    const QFileInfoList Dateien = QDir(W).entryInfoList(QDir::Files, QDir::Name);
    if (!ExklusivPruefen())
        return;
    // Gives the access back on an early exit by exception as well. It is declared before Pause and
    // so destroyed after it.
    struct TFreigabe {
        TExclusiveAccess& G;
        ~TFreigabe() { G.Release(); }
    } Freigabe{Guard};
    const TLiveAnsichtPause Pause(*this);
    TWarteCursor Warten;
    ProgressPage(QStringLiteral("Aktueller Jumbo-Stand wird kopiert ..."), static_cast<int>(Dateien.size()));

    TDatabase& Live = LiveDb();
    TDatabase Neu;
    Neu.SetDatabaseName(QStringLiteral("NeueGzsDbUebernahme"));
    Neu.SetDirectory(W);
    Neu.Open();
    const QString Zwischen = QDir(GetTempDirectory()).filePath(QStringLiteral("JumboUebernahme"));
    // Remains of a run that broke off are cleared, so the folder holds nothing but copies of this
    // delivery.
    QDir(Zwischen).removeRecursively();
    QDir().mkpath(Zwischen);
    std::vector<TTableReplacement> Satz;
    for (const QFileInfo& Datei : Dateien) {
        ProgressStep();
        const QString Gross = Datei.fileName().toUpper();
        // Lock files and the version file are compared in upper case, because a delivery may spell
        // them either way. They have already counted as a step, which lets the bar reach the
        // number of files.
        if (Gross == QLatin1String("_VERSION.INI") || Gross == QLatin1String("PARADOX.LCK") ||
            Gross == QLatin1String("PDOXUSRS.LCK") || Gross.endsWith(QLatin1String(".LCK")))
            continue;
        if (NurPraxis && !lstZAFiles().contains(Datei.completeBaseName().toUpper()))
            continue;
        lblFortschritt->setText(QStringLiteral("Datei ") + Datei.fileName());
        if (!Neu.IsTableFile(Datei.fileName()))
            continue;  // only the catalogue's tables are taken over
        // A snapshot of the factory table, checked and put in place with the others.
        const QString Kopie = QDir(Zwischen).filePath(Gross);
        Neu.ExportTable(Datei.fileName(), Kopie);
        // The set keeps a pointer to the live database and the path of the copy. Both must remain
        // until ReplaceTables has run, which is why the folder is removed only after it.
        Satz.push_back({&Live, Datei.fileName(), Kopie});
    }
    Neu.Close();
    ReplaceTables(Satz);
    QDir(Zwischen).removeRecursively();

    // The practice article table is not in lstZAFiles and is therefore not replaced. Just the
    // Versand field is carried over, and only for articles that exist live under the same Liste
    // and Nummer; the other fields keep their live values.
    if (NurPraxis) {
        auto nArt = Cursor(W, QStringLiteral("ZAARTIKEL.DB"), QStringLiteral("Liste;Nummer"), true);
        auto lArt = Cursor(Daruze, QStringLiteral("ZAARTIKEL.DB"), QStringLiteral("Liste;Nummer"));
        TTransactionScope Schreiben(*lArt->DatabaseObject());
        for (nArt->First(); !nArt->Eof(); nArt->Next()) {
            if (!lArt->FindKey({nArt->FieldByName(QStringLiteral("Liste")).Value(),
                                nArt->FieldByName(QStringLiteral("Nummer")).Value()}))
                continue;
            lArt->Edit();
            lArt->FieldByName(QStringLiteral("Versand")).SetValue(nArt->FieldByName(QStringLiteral("Versand")).Value());
            lArt->Post();
        }
        Schreiben.Commit();
    }
    // Released ahead of the scope's end, so that the view tables are reopened by Pause when the
    // exclusive access is already gone.
    Guard.Release();
    ProgressEnd();
    // The value -1 tells FormCloseQuery to report a whole take-over instead of a number of
    // symbols.
    Kopiert = -1;
    Ergebnis = 1;
}

// Replaces the practice line table alone, in the same steps as AlleTabellenUebernehmen but without
// a question. Returns false when exclusive access is not granted. Ergebnis and Kopiert stay
// untouched.
bool TdlgGzsJumboUpdate::CopyPracticeJumboLines()
{
    const QString W = Werk();
    QStringList Dateien;
    // A lock file can share the table's base name, so the extension has to be checked as well.
    for (const QFileInfo& Datei : QDir(W).entryInfoList(QDir::Files, QDir::Name))
        if (Datei.completeBaseName().compare(QLatin1String("ZAGZSJUMZEIL"), Qt::CaseInsensitive) == 0 &&
            !Datei.fileName().endsWith(QLatin1String(".lck"), Qt::CaseInsensitive))
            Dateien << Datei.fileName();
    if (!ExklusivPruefen())
        return false;
    struct TFreigabe {
        TExclusiveAccess& G;
        ~TFreigabe() { G.Release(); }
    } Freigabe{Guard};
    const TLiveAnsichtPause Pause(*this);
    ProgressPage(QStringLiteral("Zahnarzt-Positionen werden aktualisiert"), static_cast<int>(Dateien.size()));
    TDatabase Neu;
    Neu.SetDatabaseName(QStringLiteral("NeueGzsDbPraxis"));
    Neu.SetDirectory(W);
    Neu.Open();
    const QString Zwischen = QDir(GetTempDirectory()).filePath(QStringLiteral("JumboPraxis"));
    QDir(Zwischen).removeRecursively();
    QDir().mkpath(Zwischen);
    std::vector<TTableReplacement> Satz;
    for (const QString& Datei : Dateien) {
        ProgressStep();
        if (!Neu.IsTableFile(Datei))
            continue;
        const QString Kopie = QDir(Zwischen).filePath(Datei.toUpper());
        Neu.ExportTable(Datei, Kopie);
        Satz.push_back({&LiveDb(), Datei, Kopie});
    }
    Neu.Close();
    ReplaceTables(Satz);
    QDir(Zwischen).removeRecursively();
    Guard.Release();
    ProgressEnd();
    return true;
}

// ---------------------------------------------------------------- findings and translations

// The old findings symbols go and the factory's come in one transaction:
// a copy failing part-way leaves the catalogue as it was, not without its
// findings. Seven live table files take part (symbols, jumbos, both line
// tables, both picture tables, groups), within the engine's limit.
void TdlgGzsJumboUpdate::ReplaceFindingJumbos()
{
    constexpr int Befundgruppe = 15;
    // This outer transaction spans the deletion and all copies, although CopyJumboFromNewDb opens
    // one of its own for each symbol.
    TTransactionScope Schreiben(LiveDb());
    const QHash<int, int> AlteKarte = Uebertragen;
    const int AlteZahl = Kopiert;
    const TAssiProgress Aussen = OnProgress;
    try {
        BefundSymboleLoeschen(Befundgruppe);
        BefundSymboleKopieren(Befundgruppe);
        Schreiben.Commit();
    } catch (...) {
        // What the rollback took back is forgotten again.
        Uebertragen = AlteKarte;
        Kopiert = AlteZahl;
        // BefundSymboleKopieren silences OnProgress and puts it back at its normal end. After an
        // exception this line does it, otherwise the listener would stay cut off.
        OnProgress = Aussen;
        throw;
    }
}

// Deletes from the bottom up: pictures and lines are found through the keys of their symbol and
// jumbo, so those rows must still be there. The practice lines are not touched here;
// CopyJumboFromNewDb clears them when it uses a jumbo key again.
void TdlgGzsJumboUpdate::BefundSymboleLoeschen(int Befundgruppe)
{
    auto lSym = Cursor(Daruze, QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("Gruppe;Position"));
    auto lJumbo = Cursor(Daruze, QStringLiteral("GZSJUMBO.DB"), QStringLiteral("JumSym;Kostentraeger;KdNum"));
    auto lZeil = Cursor(Daruze, QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Jumbo;KoTr;Liste;Nummer"));
    auto lBild = Cursor(Daruze, QStringLiteral("GZSSYMBOLE.DB"), BildOrdnung);
    auto lSeite = Cursor(Daruze, QStringLiteral("GZSSEISYM.DB"), SeitenOrdnung);
    Nur(*lSym, Befundgruppe);
    Fortschritt(lSym->RecordCount(), true);
    auto Loeschen = [](TTable& T, int Wert) {
        Nur(T, Wert);
        while (!T.Eof())
            T.Delete();
        T.CancelRange();
    };
    // Delete brings the next symbol of the group under the cursor, so the loop ends when the range
    // is empty.
    while (!lSym->Eof()) {
        const int S = lSym->FieldByName(Counter).AsInteger();
        Loeschen(*lSeite, S);
        Loeschen(*lBild, S);
        Nur(*lJumbo, S);
        while (!lJumbo->Eof()) {
            Loeschen(*lZeil, lJumbo->FieldByName(Counter).AsInteger());
            lJumbo->Delete();
        }
        lJumbo->CancelRange();
        lSym->Delete();
        Fortschritt(-1, false);
    }
    // CopyJumboFromNewDb takes over pictures only where none exist under the key. With those under
    // 112 gone, a copied symbol referring to that key gets the factory's.
    Loeschen(*lBild, 112);
}

void TdlgGzsJumboUpdate::BefundSymboleKopieren(int Befundgruppe)
{
    Fortschritt(0, true);
    QList<int> Befunde;
    {
        // The keys are collected first and the cursor is closed with this block, so it is not held
        // open during the copies, which open their own cursors on the same table.
        auto nSym = Cursor(Werk(), QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("Gruppe;Position"), true);
        Nur(*nSym, Befundgruppe);
        for (; !nSym->Eof(); nSym->Next())
            Befunde << nSym->FieldByName(Counter).AsInteger();
    }
    // The three extra steps are for the symbols 102, 110 and 111 handled below. With 20 findings
    // symbols the maximum is 23.
    Fortschritt(static_cast<int>(Befunde.size()) + 3, true);
    const TAssiProgress Aussen = OnProgress;
    OnProgress = nullptr;  // the steps of each copy stay inside
    for (int C : Befunde) {
        CopyJumboFromNewDb(C);
        if (Aussen)
            Aussen(this, -1, false);
    }
    // These symbols are added only if the delivery has them and no live symbol uses the key; one
    // may already be there as a reference of a findings symbol. Both cursors are closed before the
    // copy opens its own.
    for (int C : {102, 110, 111}) {
        auto nSym = Cursor(Werk(), QStringLiteral("GZSJUMSYM.DB"), Counter, true);
        auto lSym = Cursor(Daruze, QStringLiteral("GZSJUMSYM.DB"), Counter);
        const bool Kopieren = nSym->FindKey({C}) && !lSym->FindKey({C});
        nSym.reset();
        lSym.reset();
        if (Kopieren)
            CopyJumboFromNewDb(C);
        if (Aussen)
            Aussen(this, -1, false);
    }
    OnProgress = Aussen;
}

void TdlgGzsJumboUpdate::AppendNewTranslations()
{
    auto Neu = Cursor(Werk(), QStringLiteral("GZSTRANSLATE.DB"), Counter, true);
    auto Live = Cursor(Daruze, QStringLiteral("GZSTRANSLATE.DB"), Counter);
    // Only the factory rows after the last one the live table already holds
    // are new: a row the user deleted or re-coded stays so. The live table
    // holds a factory row when a live row has its codes (the live export code
    // may have been lower-cased by an earlier run); counters cannot tell, as
    // rows the user appended take the numbers of later factory rows.
    auto Schluessel = [](const TDataSet& T) {
        // The separator keeps different codes apart that would read the same when joined: "ab"
        // with "c" and "a" with "bc". Lower case on both sides makes the match independent of the
        // conversion at the end of this method.
        return (T.FieldByName(QStringLiteral("Export")).AsString() + QLatin1Char('\x1f') +
                T.FieldByName(QStringLiteral("Planung")).AsString() + QLatin1Char('\x1f') +
                T.FieldByName(Jumbo).AsString())
            .toLower();
    };
    QSet<QString> Vorhanden;
    for (Live->First(); !Live->Eof(); Live->Next())
        Vorhanden.insert(Schluessel(*Live));
    // Goes backwards from the end to the last factory row known live. If of ten rows the seventh
    // is the last one known, rows 8 to 10 are appended, even when row 3 is missing live.
    for (Neu->Last(); !Neu->Bof() && !Neu->IsEmpty(); Neu->Prior())
        if (Vorhanden.contains(Schluessel(*Neu)))
            break;
    // Reaching the beginning has two meanings, so the row is tested once more: unknown means the
    // whole table is new and is read from the first row; known means reading starts behind it. If
    // the last row was known, Next leads to Eof and nothing is appended.
    if (Neu->Bof() && !Neu->IsEmpty() && !Vorhanden.contains(Schluessel(*Neu)))
        Neu->First();
    else
        Neu->Next();
    TTransactionScope Schreiben(*Live->DatabaseObject());
    Fortschritt(Neu->RecordCount(), true);
    for (; !Neu->Eof(); Neu->Next()) {
        Fortschritt(-1, false);
        Live->Append();
        Felder(*Neu, *Live);
        Live->Post();
    }
    Fortschritt(Live->RecordCount(), true);
    // Runs over all live rows, not just those appended. Rows marked for findings but not for
    // planning get a lower-case export code. Codes already in lower case are not written, so
    // another run changes nothing. The cursor is ordered by Counter, so the edit does not move a
    // row during the pass.
    for (Live->First(); !Live->Eof(); Live->Next()) {
        Fortschritt(-1, false);
        if (Live->FieldByName(QStringLiteral("AufBefund")).AsInteger() != 1 ||
            Live->FieldByName(QStringLiteral("AufPlanung")).AsInteger() == 1)
            continue;
        const QString Export = Live->FieldByName(QStringLiteral("Export")).AsString();
        if (Export == Export.toLower())
            continue;
        Live->Edit();
        Live->FieldByName(QStringLiteral("Export")).SetAsString(Export.toLower());
        Live->Post();
    }
    Schreiben.Commit();
}

// ---------------------------------------------------------------- the window

void TdlgGzsJumboUpdate::Tabellen()
{
    // Settings common to the view tables. They are read-only because the window merely displays;
    // copying uses cursors of its own.
    const auto Lesen = [](TTable& T, const char* Name, const QString& Tabelle, const QString& Ordnung) {
        T.Name = QLatin1String(Name);
        T.SetTableName(Tabelle);
        T.SetIndexFieldNames(Ordnung);
        T.ReadOnly = true;
    };
    Lesen(tblNeuSymbol, "tblNeuSymbol", QStringLiteral("GZSJUMSYM.DB"), Counter);
    Lesen(tblNeuGruppe, "tblNeuGruppe", QStringLiteral("GZSGRUPPE.DB"), Counter);
    Lesen(tblNeuJumbo, "tblNeuJumbo", QStringLiteral("GZSJUMBO.DB"), QStringLiteral("JumSym;Kostentraeger;KdNum"));
    Lesen(tblNeuZeilen, "tblNeuZeilen", QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Jumbo;KoTr;Teleskop"));
    Lesen(tblKoTr, "tblKoTr", QStringLiteral("GZSKOTR.DB"), Counter);
    Lesen(tblArtikel, "tblArtikel", QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"));
    // Cost bearers and articles come from the live database. The four factory tables get their
    // folder in OpenViewTables, as Werk may first have to convert the delivery.
    tblKoTr.SetDatabaseName(Daruze);
    tblArtikel.SetDatabaseName(Daruze);

    dsNeuSymbol.SetDataSet(&tblNeuSymbol);
    dsNeuJumbo.SetDataSet(&tblNeuJumbo);
    dsKoTr.SetDataSet(&tblKoTr);
    dsNeuZeilen.SetDataSet(&tblNeuZeilen);

    // The jumbos of the shown symbol, each carrying the chosen cost bearer
    // and telescope value 0 for its lines.
    SchemaFelder(tblNeuJumbo, "GZSJUMBO.DB");
    tblNeuJumbo.AddCalcField(QStringLiteral("KoTrMaster"), ftInteger);
    tblNeuJumbo.AddCalcField(QStringLiteral("MkAbMaster"), ftInteger);
    tblNeuJumbo.OnCalcFields = [this](TDataSet& D) {
        // The chosen cost bearer is turned into a field of the jumbo, so that the lines can be
        // linked to both through one master. While no cost bearer is available, -1 takes its
        // place.
        D.FieldByName(QStringLiteral("KoTrMaster"))
            .SetAsInteger(tblKoTr.Active() && !tblKoTr.IsEmpty() ? tblKoTr.FieldByName(Counter).AsInteger() : -1);
        D.FieldByName(QStringLiteral("MkAbMaster")).SetAsInteger(0);
    };
    tblNeuJumbo.SetMasterSource(&dsNeuSymbol);
    tblNeuJumbo.SetMasterFields(Counter);

    SchemaFelder(tblNeuZeilen, "GZSJUMZEIL.DB");
    tblNeuZeilen.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);
    tblNeuZeilen.OnCalcFields = [this](TDataSet& D) {
        QString Name = QStringLiteral("Artikel nicht gefunden");
        // The calculation moves tblArtikel to the line's article. The text shown is made of
        // Bezeichnung and Zusatz; without a match or with the table closed the default above
        // remains.
        if (tblArtikel.Active() && tblArtikel.FindKey({D.FieldByName(QStringLiteral("Liste")).Value(),
                                                       D.FieldByName(QStringLiteral("Nummer")).Value()}))
            Name = tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString() + QLatin1Char(' ') +
                   tblArtikel.FieldByName(QStringLiteral("Zusatz")).AsString();
        D.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Name);
    };
    tblNeuZeilen.SetMasterSource(&dsNeuJumbo);
    // These fields pair by position with the table's order Jumbo;KoTr;Teleskop. Changing one list
    // without the other would link the wrong columns.
    tblNeuZeilen.SetMasterFields(QStringLiteral("Counter;KoTrMaster;MkAbMaster"));
    const auto Text = [this](const char* Feld, QString (*Wert)(int)) {
        // Changes the display alone; the field keeps its number. Null shows as empty, not as the
        // text for 0.
        tblNeuZeilen.FieldByName(QLatin1String(Feld)).OnGetText = [Wert](TField& F, QString& T, bool) {
            T = F.IsNull() ? QString() : Wert(F.AsInteger());
        };
    };
    Text("MaxMengeAuf", &TdlgGzsJumboUpdate::MaxMengeAufText);
    Text("JeZKQAM", &TdlgGzsJumboUpdate::JeZKQAMText);
    Text("FunAest", &TdlgGzsJumboUpdate::FunAestText);
    Text("Kostentraeger", &TdlgGzsJumboUpdate::KoTrText);

    // Another cost bearer shows its lines.
    dsKoTr.OnDataChange = [this](TDataSource&, const TField* F) {
        // A null field means that the row changed, not a single value. The refresh recalculates
        // KoTrMaster, and the lines follow through their master link.
        if (!F && tblNeuJumbo.Active())
            AtControlEdge([this] { tblNeuJumbo.Refresh(); });
    };
}

void TdlgGzsJumboUpdate::OpenViewTables()
{
    // Opens what is still closed, so Navigate can call it each time. Masters come before their
    // details: symbol, then jumbo, then lines. CloseViewTables goes the other way round.
    const QString W = Werk();
    if (!tblKoTr.Active())
        tblKoTr.Open();
    if (!tblArtikel.Active()) {
        try {
            tblArtikel.Open();
        } catch (const Exception&) {
            // Without the service file the lines read "Artikel nicht gefunden".
        }
    }
    for (TTable* T : {&tblNeuSymbol, &tblNeuGruppe, &tblNeuJumbo, &tblNeuZeilen}) {
        if (T->Active())
            continue;
        T->SetDatabaseName(W);
        T->Open();
    }
}

void TdlgGzsJumboUpdate::CloseViewTables()
{
    for (TTable* T : {&tblNeuZeilen, &tblNeuJumbo, &tblNeuGruppe, &tblNeuSymbol, &tblKoTr, &tblArtikel})
        T->Close();
}

// Moving tblNeuSymbol also moves the jumbo and line grids, which hang on it through their master
// sources. Returns false when the table is closed or the key is unknown.
bool TdlgGzsJumboUpdate::FindFactorySymbol(int C)
{
    return tblNeuSymbol.Active() && tblNeuSymbol.FindKey({C});
}

QString TdlgGzsJumboUpdate::GruppenText() const
{
    if (!tblNeuSymbol.Active() || tblNeuSymbol.IsEmpty() || !tblNeuGruppe.Active())
        return QString();
    // FindKey moves the cursor and is therefore not const. The group table feeds no grid and no
    // other table, so the move is not visible in the window.
    auto& Gruppen = const_cast<TTable&>(tblNeuGruppe);
    if (Gruppen.FindKey({tblNeuSymbol.FieldByName(QStringLiteral("Gruppe")).AsInteger()}))
        return Gruppen.FieldByName(QStringLiteral("Beschreibung")).AsString();
    return QStringLiteral("Gruppe nicht gefunden");
}

// Uses a cursor of its own, so it works without the window's tables being open and does not
// disturb their position. The text is put together as in the line grid.
QString TdlgGzsJumboUpdate::ArtikelText(int Liste, const QString& Nummer)
{
    auto Artikel = Cursor(Daruze, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"));
    if (!Artikel->FindKey({Liste, Nummer}))
        return QStringLiteral("Artikel nicht gefunden");
    return Artikel->FieldByName(QStringLiteral("Bezeichnung")).AsString() + QLatin1Char(' ') +
           Artikel->FieldByName(QStringLiteral("Zusatz")).AsString();
}

namespace {
// A number outside the list gives an empty text instead of a read beyond its end.
QString Wert(const QStringList& Texte, int Index)
{
    return Index >= 0 && Index < Texte.size() ? Texte[Index] : QString();
}
}  // namespace

// The stored number is the position in the list, with 0 for "(aus)". It is one ahead of the list
// in JeZKQAMText: 2 means "Kiefer" here and "Quadrant" there.
QString TdlgGzsJumboUpdate::MaxMengeAufText(int W)
{
    return Wert({"(aus)", "Zahn", "Kiefer", "Quadrant", "Arbeit"}, W);
}

// The empty text at position 4 holds the place, so that "Spanne" is reached by 5.
QString TdlgGzsJumboUpdate::JeZKQAMText(int W)
{
    return Wert({"Zahn", "Kiefer", "Quadrant", "Arbeit", QString(), "Spanne"}, W);
}

QString TdlgGzsJumboUpdate::FunAestText(int W)
{
    return Wert({"Obligat.", "Ästhetik", "Funktion", "Wahlpos.", "Pos.ausblenden"}, W);
}

QString TdlgGzsJumboUpdate::KoTrText(int W)
{
    return Wert({"Kasse", "Kasse 2", "Privat 1", "Privat 2", "Privat 3", "Privat 4", "Privat 5"}, W);
}

// Richtung is 1 for first, 2 for back, 3 for next, 4 for last; 0 stays and redraws. In the view of
// new symbols Index moves through NeueJumbos and the table follows; in the view of all symbols the
// table's own cursor is the position.
void TdlgGzsJumboUpdate::Navigate(int Richtung)
{
    OpenViewTables();
    if (AnsichtNeue) {
        const int Letzter = static_cast<int>(NeueJumbos.size()) - 1;
        switch (Richtung) {
        case 1: Index = 0; break;
        case 2: --Index; break;
        case 3: ++Index; break;
        case 4: Index = Letzter; break;
        default: break;
        }
        // Keeps Index inside the list after a step or after entries were removed: with three
        // entries, 3 becomes 2. An empty list gives Letzter -1; Index is then 0, no symbol is
        // looked up and all four arrows are off.
        Index = qBound(0, Index, qMax(0, Letzter));
        if (Letzter >= 0)
            FindFactorySymbol(EntryCounter(NeueJumbos[Index]));
        btnErster->setEnabled(Index > 0);
        btnZurueck->setEnabled(Index > 0);
        btnWeiter->setEnabled(Index < Letzter);
        btnLetzter->setEnabled(Index < Letzter);
        lblInfo->setText(QStringLiteral("Dieser Jumbo wurde in Ihrem Datenbestand nicht gefunden. Sie können ihn "
                                        "oder alle neuen Jumbos Ihrem Stand hinzufügen."));
        btnHinzufuegen->setVisible(true);
        // When the window was opened for adding new symbols, the close button takes the place of
        // the one that adds all.
        btnAlleZufuegen->setVisible(!NeueZufuegen);
        btnAlleKopieren->setVisible(false);
        btnSchliessen->setVisible(NeueZufuegen);
        btnHinzufuegen->setFocus();
    } else {
        switch (Richtung) {
        case 1: tblNeuSymbol.First(); break;
        case 2: tblNeuSymbol.Prior(); break;
        case 3: tblNeuSymbol.Next(); break;
        case 4: tblNeuSymbol.Last(); break;
        default: break;
        }
        const int Nr = tblNeuSymbol.RecNo();
        const int Anzahl = tblNeuSymbol.RecordCount();
        btnErster->setEnabled(Nr > 1);
        btnZurueck->setEnabled(Nr > 1);
        btnWeiter->setEnabled(Nr < Anzahl);
        btnLetzter->setEnabled(Nr < Anzahl);
        lblInfo->setText(QStringLiteral("Übernehmen Sie den aktuellen Stand der Jumbos. Änderungen, die sie bislang "
                                        "getätigt haben, gehen dabei allerdings verloren!"));
        btnHinzufuegen->setVisible(false);
        btnAlleZufuegen->setVisible(false);
        btnAlleKopieren->setVisible(!NurAnsicht);
        btnSchliessen->setVisible(NurAnsicht);
    }
    lblSymbol->setText(tblNeuSymbol.Active() && !tblNeuSymbol.IsEmpty()
                           ? tblNeuSymbol.FieldByName(QStringLiteral("Beschreibung")).AsString()
                           : QString());
    lblGruppe->setText(GruppenText());
    Seiten->setCurrentIndex(0);
}

void TdlgGzsJumboUpdate::EntryPage()
{
    Navigate(0);
}

// Copies the entry at Index. Its key is then in Uebertragen, so the loop removes it together with
// the symbols copied along, going backwards because a removal shifts the entries behind it. An
// emptied list ends the window with result 1.
void TdlgGzsJumboUpdate::btnHinzufuegenClick()
{
    if (NeueJumbos.isEmpty())
        return;
    ProgressPage(QStringLiteral("Neuer Jumbo wird kopiert ..."), 7);
    CopyJumboFromNewDb(EntryCounter(NeueJumbos[Index]));
    // Symbols copied along as references leave the list too.
    for (int i = static_cast<int>(NeueJumbos.size()) - 1; i >= 0; --i)
        if (Uebertragen.contains(EntryCounter(NeueJumbos[i])))
            NeueJumbos.removeAt(i);
    ProgressEnd();
    if (NeueJumbos.isEmpty()) {
        Beenden(1);
        return;
    }
    Navigate(btnWeiter->isEnabled() ? 3 : 2);
}

// Each symbol is copied in its own transaction, so an error keeps the ones before it. The list is
// cleared at the end; after an error a second attempt meets the finished symbols in Uebertragen
// and does not copy them again.
void TdlgGzsJumboUpdate::btnAlleZufuegenClick()
{
    ProgressPage(QStringLiteral("Neue Jumbos werden kopiert ..."), static_cast<int>(NeueJumbos.size()));
    for (const QString& Eintrag : NeueJumbos) {
        lblFortschritt->setText(EntryName(Eintrag));
        CopyJumboFromNewDb(EntryCounter(Eintrag));
        ProgressStep();
    }
    NeueJumbos.clear();
    ProgressEnd();
    Beenden(1);
}

void TdlgGzsJumboUpdate::btnSchliessenClick()
{
    Beenden(2);
}

// Ergebnis is set in any case, so a caller that uses the methods without showing the window can
// read it. The modal result is meaningful just for a visible window.
void TdlgGzsJumboUpdate::Beenden(int Result)
{
    Ergebnis = Result;
    if (isVisible())
        SetModalResult(Result);
}

void TdlgGzsJumboUpdate::FormShow()
{
    dlgGzsJumboUpdate = this;
    if (NeueZufuegen) {
        setWindowTitle(Titel + QStringLiteral(" - Neue Jumbos zufügen"));
        btnNeueJumbos->hide();
        btnAlleJumbos->hide();
    } else if (NurAnsicht) {
        setWindowTitle(Titel + QStringLiteral(" - Neuen Stand betrachten"));
        btnNeueJumbos->hide();
        btnAlleJumbos->hide();
    }
    // Also where the window system does not activate the window.
    QTimer::singleShot(0, this, [this] { ErsteAktivierung(); });
}

void TdlgGzsJumboUpdate::FormActivate()
{
    // Activation and the timer from FormShow both lead to the same method; whichever comes first
    // does the work.
    ErsteAktivierung();
}

void TdlgGzsJumboUpdate::ErsteAktivierung()
{
    if (Aktiviert)
        return;
    // Set before the first message box: closing a box activates the window again, and that would
    // start the search a second time.
    Aktiviert = true;
    if (NeueZufuegen) {
        FindNewJumbos();
        MessageBeep(TBeepKind::Warning);
        if (NeueJumbos.isEmpty()) {
            MessageDlg(QStringLiteral("Der Jumbo Update-Assistent hat keine neuen Jumbos gefunden.\r\rKlicken sie "
                                      "auf OK, um den Update-Assistenten jetzt zu schliessen."),
                       mtInformation, mbOK);
            Ergebnis = 1;
            // Closing is put off to the next turn of the event loop, as this method may still be
            // running inside the window's activation.
            QTimer::singleShot(0, this, [this] { SetModalResult(1); });
            return;
        }
        MessageDlg(QStringLiteral("Der Jumbo Update-Assistent hat ") + QString::number(NeueJumbos.size()) +
                       QStringLiteral(" neue Jumbos gefunden.") + QStringLiteral("\r\r") +
                       QStringLiteral("Sie können diese nun einzeln betrachten bzw. übernehmen."),
                   mtInformation, mbOK);
        AnsichtNeue = true;
    } else if (NurAnsicht) {
        AnsichtNeue = false;
    } else {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Herzlich Willkommen zum Jumbo Update-Assistenten,\rmit dem neue Jumbos einzeln "
                                  "übernommen werden können.\r\rKlicken Sie auf OK, um jetzt nach neuen Jumbos zu "
                                  "suchen!"),
                   mtInformation, mbOK);
        FindNewJumbos();
        MessageBeep(TBeepKind::Warning);
        if (NeueJumbos.isEmpty()) {
            MessageDlg(QStringLiteral("Der Jumbo Update-Assistent hat keine neuen Jumbos gefunden.\r\rKlicken sie "
                                      "auf OK, um sich den gesamten Stand zu betrachten\rund ihn gegebenenfalls "
                                      "vollständig zu übernehmen."),
                       mtInformation, mbOK);
            // The button for new symbols stays off, as its view would be empty.
            btnAlleJumbos->setEnabled(true);
            AnsichtNeue = false;
        } else {
            MessageDlg(QStringLiteral("Der Jumbo Update-Assistent hat ") + QString::number(NeueJumbos.size()) +
                           QStringLiteral(" neue Jumbos gefunden.") + QStringLiteral("\r") +
                           QStringLiteral("Sie können diese einzeln betrachten und auf Wunsch übernehmen.") +
                           QStringLiteral("\r\r") +
                           QStringLiteral("Wählen Sie die Ansicht \"Alle Jumbos\", um sich den gesamten Stand") +
                           QStringLiteral("\r") +
                           QStringLiteral("zu betrachten und ihn gegebenenfalls vollständig zu übernehmen."),
                       mtInformation, mbOK);
            btnNeueJumbos->setEnabled(true);
            btnAlleJumbos->setEnabled(true);
            AnsichtNeue = true;
        }
    }
    OpenViewTables();
    Navigate(AnsichtNeue ? 0 : 1);
}

void TdlgGzsJumboUpdate::FormCloseQuery(bool& CanClose)
{
    CanClose = true;
    // A modal result of 0 means that no button decided, so the stored Ergebnis counts. Closing is
    // permitted in any case; the rest merely chooses the message. The view-only mode says nothing.
    const int R = ModalResult() ? ModalResult() : Ergebnis;
    auto Anzahl = [this] {
        return QStringLiteral("Der Jumbo Update-Assistent wurde erfolgreich abgeschlossen!\r\rEs wurden ") +
               QString::number(Kopiert) + QStringLiteral(" neue Jumbos Ihrem Stand hinzugefügt.");
    };
    if (NeueZufuegen) {
        if (R == 1 && Kopiert > 0) {
            MessageBeep(TBeepKind::Warning);
            MessageDlg(Anzahl(), mtInformation, mbOK);
        }
    } else if (!NurAnsicht) {
        if (R == 1) {
            MessageBeep(TBeepKind::Warning);
            if (Kopiert == -1)
                MessageDlg(QStringLiteral("Der Jumbo Update-Assistent wurde erfolgreich abgeschlossen!\r\rDer "
                                          "aktuelle Stand der Jumbos wurde eingespielt."),
                           mtInformation, mbOK);
            else if (Kopiert == 0)
                MessageDlg(QStringLiteral("Der Jumbo Update-Assistent wurde erfolgreich abgeschlossen!\r\rEs wurden "
                                          "keine neuen Jumbos Ihrem Stand hinzugefügt."),
                           mtInformation, mbOK);
            else
                MessageDlg(Anzahl(), mtInformation, mbOK);
        } else {
            MessageBeep(TBeepKind::Question);
        }
    }
}

void TdlgGzsJumboUpdate::FormClose(TCloseAction&)
{
    if (dlgGzsJumboUpdate == this)
        dlgGzsJumboUpdate = nullptr;
    // Kopiert and Ergebnis are kept, so the caller can still read them after the window has
    // closed.
    CloseViewTables();
    NeueJumbos.clear();
}

void TdlgGzsJumboUpdate::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // The form sees keys ahead of the focused control because the constructor switched on the key
    // preview. Without Ctrl the keys go on to the grids.
    if (!(Shift & Qt::ControlModifier))
        return;
    QPushButton* Knopf = Key == Qt::Key_PageUp     ? btnZurueck
                         : Key == Qt::Key_PageDown ? btnWeiter
                         : Key == Qt::Key_End      ? btnLetzter
                         : Key == Qt::Key_Home     ? btnErster
                                                   : nullptr;
    if (Knopf) {
        if (Knopf->isEnabled())
            Knopf->click();
        // The key is used up even if its button is disabled. Otherwise Ctrl+End on the last symbol
        // would reach the focused grid and move there instead.
        Key = 0;
    }
}
