/*
 * Shows the symbols, jumbos and lines of another folder's catalogue read-only and copies the lines
 * on show into the jumbo the editor stands on. Verbinden binds the private database to the folder
 * in JZImportVerzeichnis and opens the tables. The jumbos follow the symbol through a master link,
 * while the lines are ranged by ZeilenZeigen whenever the jumbo or the cost bearer changes. That
 * range also decides what is imported, because btnOKClick hands the ranged table to
 * JumboZeilenImportieren as it stands.
 */
#include "catalogue/TdlgJZImport.h"

#include "catalogue/GruppenTexte.h"
#include "catalogue/JumboKopie.h"
#include "catalogue/KatalogSitzung.h"
#include "catalogue/TfrmSymbole.h"
#include "core/TSettings.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "patients/PatientControls.h"
#include "plan/TOpenDialog.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/Exception.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TdlgJZImport* dlgJZImport = nullptr;

const QString LaborZeilenZuerst =
    QStringLiteral("Übernommen werden Laborzeilen.\rBitte wählen Sie im Jumbo-Editor zuerst \"Labor\" und den "
                   "Kostenträger, dessen Zeilen ersetzt werden sollen.");

namespace {

const QString Counter = QStringLiteral("Counter");
const QString DentalImportName = QStringLiteral("DentalImport");

// An empty canonical path means the folder does not exist; the absolute path then keeps the
// comparison from matching two missing folders as equal empty texts.
QString Kanonisch(const QString& Ordner)
{
    const QString K = QFileInfo(Ordner).canonicalFilePath();
    return K.isEmpty() ? QFileInfo(Ordner).absoluteFilePath() : K;
}

}  // namespace

QString& JZImportVerzeichnis()
{
    static QString Ordner;
    return Ordner;
}

int JumboZeilenImportieren(TKatalogSitzung& S, TDataSet& Quelle)
{
    // Without a current jumbo nothing is deleted or written.
    if (!S.tblJumbo.Active() || S.tblJumbo.IsEmpty())
        return 0;
    // A jumbo still being edited or inserted is posted first, so that its lines refer to a stored
    // row.
    if (S.tblJumbo.State() == dsEdit || S.tblJumbo.State() == dsInsert)
        S.tblJumbo.Post();
    const int Jumbo = S.tblJumbo.FieldByName(Counter).AsInteger();
    // With no cost bearer to read, 0 is used both for the lines deleted and for the lines written.
    const int KoTr = S.tblKoTr.Active() && !S.tblKoTr.IsEmpty() ? S.tblKoTr.FieldByName(Counter).AsInteger() : 0;

    // Sets KopieLaeuft for the whole copy and clears it on every way out, an exception included.
    // It always ends false, whatever it was before.
    struct TFlagge {
        bool& F;
        explicit TFlagge(bool& B) : F(B) { F = true; }
        ~TFlagge() { F = false; }
    } Flagge(S.KopieLaeuft);

    // A cursor of its own on the editor's line table, so the range and the appends do not move the
    // editor's position. The index begins with Jumbo and KoTr, the two values ranged on below.
    TCounterTable Ziel;
    Ziel.SetDatabaseName(S.tblJumZeil.DatabaseName());
    Ziel.SetTableName(S.tblJumZeil.TableName());
    Ziel.SetIndexFieldNames(QStringLiteral("Jumbo;KoTr;Liste;Nummer"));
    Ziel.NextCounter = [&S] { return S.Modul.NextJumZeilCounter(); };
    Ziel.Open();
    int Anzahl = 0;
    {
        // Deletion and inserts share this transaction, which is committed only after the last line
        // is posted.
        TTransactionScope Transaktion(*Ziel.DatabaseObject());
        Ziel.SetRange({Jumbo, KoTr}, {Jumbo, KoTr});
        // Going back to the first row after each deletion until the range is empty does not depend
        // on where the cursor lands after Delete.
        for (Ziel.First(); !Ziel.IsEmpty(); Ziel.First())
            Ziel.Delete();
        Ziel.CancelRange();
        // Quelle is read within whatever range the caller has set; nothing here limits it to one
        // jumbo.
        for (Quelle.First(); !Quelle.Eof(); Quelle.Next()) {
            Ziel.Append();
            // Counter and Jumbo are keys of the source catalogue and mean nothing here, so they
            // are left out and set from this catalogue.
            FelderKopieren(Quelle, Ziel, {Counter, QStringLiteral("Jumbo")});
            Ziel.FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Jumbo);
            Ziel.FieldByName(Counter).SetAsInteger(S.Modul.NextJumZeilCounter());
            // The lines appear under the cost bearer the editor shows.
            Ziel.FieldByName(QStringLiteral("KoTr")).SetAsInteger(KoTr);
            Ziel.Post();
            ++Anzahl;
        }
        Transaktion.Commit();
    }
    // The loop left the source behind its last row.
    Quelle.First();
    // Only a browsing line table is refreshed; an edit open in it is left alone.
    if (S.tblJumZeil.State() == dsBrowse)
        S.tblJumZeil.Refresh();
    return Anzahl;
}

TdlgJZImport::TdlgJZImport(TfrmSymbole& AEditor)
    : TForm(&AEditor, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Editor(AEditor)
{
    setObjectName(QStringLiteral("dlgJZImport"));
    setWindowTitle(QStringLiteral("Jumbo Zeilen Import"));
    setModal(false);
    resize(620, 560);

    // The tables find this database by its name alone; its folder is set later in Verbinden.
    DentalImport = std::make_unique<TDatabase>();
    DentalImport->SetDatabaseName(DentalImportName);

    const auto Tabelle = [](TTable& T, const char* Name, const QString& Db, const QString& Datei,
                            const QString& Ordnung) {
        T.Name = QLatin1String(Name);
        T.SetDatabaseName(Db);
        T.SetTableName(Datei);
        T.SetIndexFieldNames(Ordnung);
        T.ReadOnly = true;
    };
    Tabelle(tblJumSym, "tblJumSym", DentalImportName, QStringLiteral("GZSJumSym.DB"), QStringLiteral("Gruppe;Position"));
    Tabelle(tblJumbo, "tblJumbo", DentalImportName, QStringLiteral("GZSJumbo.DB"), QStringLiteral("JumSym"));
    // The cost bearers come from the live catalogue, not from the import folder, so the source
    // lines are picked by the live Counter.
    Tabelle(tblKoTr, "tblKoTr", QStringLiteral("Daruze"), QStringLiteral("GZSKoTr.db"), Counter);
    Tabelle(tblJumZeil, "tblJumZeil", DentalImportName, QStringLiteral("GZSJumZeil.DB"), QStringLiteral("Jumbo;KoTr"));
    Tabelle(tblArtikel, "tblArtikel", DentalImportName, QStringLiteral("ARTIKEL.DB"), QStringLiteral("Liste;Nummer"));
    tblJumbo.SetMasterSource(&dsJumSym);
    tblJumbo.SetMasterFields(Counter);

    SchemaFelder(tblJumZeil, "GZSJUMZEIL.DB");
    tblJumZeil.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);
    // The service name is looked up by list and number. A hit returns a list of two values, joined
    // by a blank; any other size counts as not found.
    tblJumZeil.OnCalcFields = [this](TDataSet& D) {
        QString Name;
        if (!tblArtikel.Active()) {
            Name = LeistungsDateiGeschlossen;
        } else {
            const QVariant Werte = tblArtikel.Lookup(
                QStringLiteral("Liste;Nummer"),
                QVariantList{D.FieldByName(QStringLiteral("Liste")).Value(), D.FieldByName(QStringLiteral("Nummer")).Value()},
                QStringLiteral("Bezeichnung;Zusatz"));
            const QVariantList L = Werte.toList();
            Name = L.size() == 2 ? L.at(0).toString() + QLatin1Char(' ') + L.at(1).toString() : LeistungNichtGefunden;
        }
        D.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(Name);
    };

    dsJumSym.SetDataSet(&tblJumSym);
    dsJumbo.SetDataSet(&tblJumbo);
    dsKoTr.SetDataSet(&tblKoTr);
    dsJumZeil.SetDataSet(&tblJumZeil);
    // A null field means that the record changed, not just one of its values. A new jumbo affects
    // both the lines and the button, a new cost bearer only the lines.
    dsJumbo.OnDataChange = [this](TDataSource&, const TField* F) {
        if (!F)
            AtControlEdge([this] { dsJumboDataChange(); });
    };
    dsKoTr.OnDataChange = [this](TDataSource&, const TField* F) {
        if (!F)
            AtControlEdge([this] { ZeilenZeigen(); });
    };

    Navi = new T_DBNavigator(this);
    Navi->SetDataSource(&dsJumSym);
    Navi->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
    Navi->move(8, 8);
    const auto Edit = [this](const QString& Feld, int X, int Y, int W) {
        auto* E = new T_DBEdit(this);
        E->setGeometry(X, Y, W, 22);
        E->SetDataSource(&dsJumSym);
        E->SetDataField(Feld);
        E->SetReadOnly(true);
        return E;
    };
    edPlanung = Edit(QStringLiteral("Planung"), 8, 40, 70);
    edBeschreibung = Edit(QStringLiteral("Beschreibung"), 84, 40, 260);
    edBezeichnung = Edit(QStringLiteral("Bezeichnung"), 350, 40, 150);
    imgSymbol = new TDBBild(this);
    imgSymbol->setGeometry(510, 8, 90, 52);
    imgSymbol->SetDataSource(&dsJumSym);
    imgSymbol->SetDataField(QStringLiteral("SymPlan"));

    const auto Grid = [this](TDataSource& Quelle, const QStringList& Spalten, int X, int Y, int W, int H) {
        auto* G = new TDBGrid(this);
        G->setGeometry(X, Y, W, H);
        G->SetDataSource(&Quelle);
        G->SetSelected(Spalten);
        G->SetReadOnly(true);
        return G;
    };
    grdJumbo = Grid(dsJumbo, {QStringLiteral("Bezeichnung\t30\tAuswahl-Jumbos"), QStringLiteral("Planung\t8\tPlanung")},
                    8, 70, 380, 160);
    grdKoTr = Grid(dsKoTr, {QStringLiteral("Kostentraeger\t24\tKostenträger")}, 396, 70, 216, 160);
    grdJumZeil = Grid(dsJumZeil, {QStringLiteral("Nummer\t8\tNummer"), QStringLiteral("Bezeichnung\t50\tBezeichnung")},
                      8, 238, 604, 270);

    const auto Knopf = [this](const QString& Text, int X) {
        auto* B = new QPushButton(Text, this);
        B->setGeometry(X, 520, 140, 28);
        B->setAutoDefault(false);
        return B;
    };
    btnDir = Knopf(QStringLiteral("Import Verzeichnis"), 8);
    btnOK = Knopf(QStringLiteral("<<<< Übernehmen"), 324);
    btnCancel = Knopf(QStringLiteral("Abbrechen"), 472);
    connect(btnDir, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnDirClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnCancelClick(); }); });

    // Must stay last: Verbinden ends in dsJumboDataChange, which already uses btnOK.
    FormCreate();
}

TdlgJZImport::~TdlgJZImport()
{
    // btnCancelClick clears the pointer before the deferred deletion, so by now it may belong to a
    // newer window.
    if (dlgJZImport == this)
        dlgJZImport = nullptr;
    // The child controls are destroyed by the base class, after the sources and tables, which are
    // members. They are unbound here so that they never refer to a source that is gone.
    for (TDBGrid* G : {grdJumbo, grdKoTr, grdJumZeil})
        G->SetDataSource(nullptr);
    Navi->SetDataSource(nullptr);
    for (T_DBEdit* E : {edPlanung, edBeschreibung, edBezeichnung})
        E->SetDataSource(nullptr);
    imgSymbol->SetDataSource(nullptr);
    dsJumbo.OnDataChange = nullptr;
    dsKoTr.OnDataChange = nullptr;
    // No exception may leave a destructor, so a failing close is swallowed.
    try {
        Schliessen();
        DentalImport->Close();
    } catch (...) {
    }
}

void TdlgJZImport::FormCreate()
{
    // Only the first window of a run starts at the data folder; later ones keep the folder last
    // chosen.
    if (JZImportVerzeichnis().isEmpty())
        JZImportVerzeichnis() = Settings.DatenPfad;
    Verbinden();
}

void TdlgJZImport::Schliessen()
{
    for (TTable* T : {&tblJumZeil, &tblJumbo, &tblJumSym, &tblKoTr, &tblArtikel})
        T->Close();
}

void TdlgJZImport::Verbinden()
{
    const QString Ordner = JZImportVerzeichnis();
    const QString Pfad = QStringLiteral("Path=") + Ordner;
    // The path is exchanged only while the tables and the database are closed. An empty parameter
    // list yields an empty text here and so counts as a different path.
    if (DentalImport->Params().value(0) != Pfad) {
        Schliessen();
        DentalImport->Close();
        DentalImport->SetParams({Pfad});
    }
    setWindowTitle(QStringLiteral("Jumbo Zeilen Import aus : ") + Ordner);
    try {
        DentalImport->Open();
        // Services and cost bearers open first, since the calculated name and the line range read
        // them; then master before detail.
        for (TTable* T : {&tblArtikel, &tblKoTr, &tblJumSym, &tblJumbo, &tblJumZeil})
            T->Open();
    } catch (const Exception& E) {
        // The folder lacks the catalogue: the window stays empty.
        Schliessen();
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
    }
    // Called after a failed opening too: the lines are then skipped and "Übernehmen" is disabled.
    ZeilenZeigen();
    dsJumboDataChange();
}

// The lines of the current jumbo under the chosen cost bearer, both telescope values.
void TdlgJZImport::ZeilenZeigen()
{
    if (!tblJumZeil.Active())
        return;
    // A missing row gives -1, so jumbo 12 without a cost bearer is ranged as 12;-1 and the former
    // lines do not stay on show.
    const int Jumbo = tblJumbo.Active() && !tblJumbo.IsEmpty() ? tblJumbo.FieldByName(Counter).AsInteger() : -1;
    const int KoTr = tblKoTr.Active() && !tblKoTr.IsEmpty() ? tblKoTr.FieldByName(Counter).AsInteger() : -1;
    tblJumZeil.SetRange({Jumbo, KoTr}, {Jumbo, KoTr});
}

void TdlgJZImport::AufEditorSymbol()
{
    if (!tblJumSym.Active() || !Editor.S->tblJumSym.Active() || Editor.S->tblJumSym.IsEmpty())
        return;
    // The match is by position, not by key. With the editor on record 250 and only 200 symbols
    // here, the current symbol stays where it is.
    const int Satz = Editor.S->tblJumSym.RecNo();
    if (Satz >= 1 && Satz <= tblJumSym.RecordCount())
        tblJumSym.SetRecNo(Satz);
}

void TdlgJZImport::btnDirClick()
{
    TOpenDialog od(this);
    od.InitialDir = JZImportVerzeichnis();
    od.Title = QStringLiteral("Import Datenbank");
    od.Filter = QStringLiteral("Paradox Dateien (*.db)|*.db");
    od.FileName = QStringLiteral("gzsJumsym.db");
    od.DefaultExt = QStringLiteral("db");
    if (!od.Execute())
        return;
    // Only the folder of the chosen file counts; the file name is dropped.
    JZImportVerzeichnis() = QFileInfo(od.FileName).absolutePath();
    Verbinden();
    AufEditorSymbol();
}

void TdlgJZImport::btnOKClick()
{
    if (!tblJumZeil.Active())
        return;
    // The window shows laboratory lines; they replace the laboratory lines of
    // the cost bearer the user has chosen in the editor, never one the switch
    // to "Labor" would pick on its own.
    if (Editor.S->PraxisModus) {
        MessageDlg(LaborZeilenZuerst, mtInformation, mbOK);
        return;
    }
    if (MessageDlg(QStringLiteral("Wirklich alle Jumbozeilen übernehmen ?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The table still carries the range of ZeilenZeigen, so exactly the jumbo and cost bearer on
    // show are copied.
    JumboZeilenImportieren(*Editor.S, tblJumZeil);
}

void TdlgJZImport::btnCancelClick()
{
    // Without this flag FormCloseQuery refuses every close.
    Freigabe = true;
    if (dlgJZImport == this)
        dlgJZImport = nullptr;
    hide();
    // Deletion waits for the event loop, because this runs inside the click of a button the window
    // owns.
    deleteLater();
}

void TdlgJZImport::dsJumboDataChange()
{
    bool Frei = tblJumbo.Active() && !tblJumbo.IsEmpty();
    // Laboratory lines cannot go into an editor that shows only practice lines.
    if (Editor.Eingeschraenkt)
        Frei = false;
    // The same jumbo in the same folder is refused: the import deletes the target lines first and
    // would take away the rows it is about to read. An equal Counter in another folder is allowed.
    if (Frei && Editor.S->tblJumbo.Active() && !Editor.S->tblJumbo.IsEmpty() &&
        tblJumbo.FieldByName(Counter).AsInteger() == Editor.S->tblJumbo.FieldByName(Counter).AsInteger() &&
        Kanonisch(JZImportVerzeichnis()) == Kanonisch(Settings.DatenPfad))
        Frei = false;
    btnOK->setEnabled(Frei);
    ZeilenZeigen();
}

void TdlgJZImport::FormCloseQuery(bool& CanClose)
{
    CanClose = Freigabe;
}

void TdlgJZImport::FormKeyDown(int& Key, Qt::KeyboardModifiers)
{
    // Escape is swallowed, which leaves "Abbrechen" as the way out.
    if (Key == Qt::Key_Escape)
        Key = 0;
}
