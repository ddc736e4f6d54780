/*
 * Puts a plan session on a copy of the factory's demo data and gives tests ways to change bookings
 * and plan rows. OpenHost copies the data, opens the tables and creates the catalogue module;
 * CreateSession then builds the session on top. The helpers fall into two kinds: those that call
 * StandMerken make their change part of the remembered state, while PlanAendern leaves it out, so
 * its edit stands as a change. The free functions at the end work on any table by database and
 * name, without a session.
 */
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "platform/os/Exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

void PlanSessionTest::SetUp()
{
    HostTest::SetUp();
    ChartActive = false;
}

void PlanSessionTest::TearDown()
{
    // Taken down in the reverse order of creation: session, catalogue module, then the host with
    // its tables.
    Session.reset();
    delete GzsDB;
    GzsDB = nullptr;
    HostTest::TearDown();
}

void PlanSessionTest::CopyDemoFolder()
{
    const QString Source = QStringLiteral(QUORBEL_FACTORY_DATA "/Daten");
    ASSERT_TRUE(QDir(Source).exists()) << "factory data missing";
    QDir().mkpath(DataDir());
    QDirIterator It(Source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        // Cutting off the source path keeps the slash before the rest, so Source/a/b becomes
        // DataDir()/a/b.
        const QString Target = DataDir() + Path.mid(Source.size());
        if (It.fileInfo().isDir()) {
            QDir().mkpath(Target);
        } else if (!Path.endsWith(QLatin1String(".lck"))) {  // lock files belong to whoever held them
            ASSERT_TRUE(QFile::copy(Path, Target)) << Path.toStdString();
        }
    }
}

RecordingHost& PlanSessionTest::OpenHost()
{
    CopyDemoFolder();
    RecordingHost& H = CreateHost();
    QString Failed;
    H.OpenTables(Failed);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
    // return a host.
    EXPECT_TRUE(Failed.isEmpty()) << Failed.toStdString();
    GzsDB = new TGzsDB();
    // Drops the entries made while opening, so a test sees only its own steps.
    H.Calls.clear();
    return H;
}

RecordingHost& PlanSessionTest::OpenPlanHost(bool BefundAufPlanung)
{
    RecordingHost& Host = OpenHost();
    Settings.DatenPfad = DataDir();
    Settings.MehrLaborModus = false;
    Settings.BefundAufPlanungAnzeigen = BefundAufPlanung;
    return Host;
}

RecordingSession& PlanSessionTest::CreateSession()
{
    Session = std::make_unique<RecordingSession>();
    Session->Calls = &Calls;
    Session->Erstellen();
    // Calls is connected before Erstellen, so whatever creation records is thrown away here.
    Calls.clear();
    return *Session;
}

void PlanSessionTest::Buchungsfeld(const char* Feld, const QVariant& Wert)
{
    Session->tblBuchung.Edit();
    Session->tblBuchung.FieldByName(QLatin1String(Feld)).SetValue(Wert);
    Session->tblBuchung.Post();
    Session->StandMerken();
}

void BegruendungTippen(TPlanSitzung& S)
{
    TTable& B = S.tblBuchung;
    // A booking already being edited or inserted is carried on with; Edit is needed only from the
    // browsing state.
    if (B.State() == dsBrowse)
        B.Edit();
    TField& Grund = B.FieldByName(QStringLiteral("Begruendung"));
    // Adding a letter makes the text differ each time, however often this is called: "ab" becomes
    // "abx", then "abxx".
    Grund.SetAsString(Grund.AsString() + QStringLiteral("x"));
    B.Post();
}

void PlanSessionTest::PlanAendern()
{
    BegruendungTippen(*Session);
}

int PlanSessionTest::AppendBooking(const QString& Patient, const QString& Arbeitsart, int TypischeArbeit,
                                   int PlanungNr)
{
    TTable& B = Session->tblBuchung;
    B.Last();
    // One more than the number in the last row, or 1 in an empty table. This relies on the current
    // order ending with the highest number.
    const int Nummer = B.IsEmpty() ? 1 : B.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger() + 1;
    B.Append();
    B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Nummer);
    B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(PlanungNr);
    B.FieldByName(QStringLiteral("PatientenName")).SetAsString(Patient);
    B.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(Arbeitsart);
    B.FieldByName(QStringLiteral("TypischeArbeit")).SetAsInteger(TypischeArbeit);
    B.Post();
    // Leaves the session's cursor on the new booking, so the state remembered next is that
    // booking's.
    EXPECT_TRUE(B.FindKey({Nummer}));
    Session->StandMerken();
    return Nummer;
}

void PlanSessionTest::SetParam(TTable& Param, const char* Field, const QVariant& Value)
{
    Param.First();
    Param.Edit();
    Param.FieldByName(QLatin1String(Field)).SetValue(Value);
    Param.Post();
}

// Moves the catalogue cursors as a choice on the screen would. The session's flags are set too,
// since moving the cursors alone does not mark anything as chosen.
void PlanSessionTest::WaehleSymbol(int Gruppe, int Symbol, int Jumbo)
{
    const QString Counter = QStringLiteral("Counter");
    ASSERT_TRUE(GzsDB->tblGruppe.Locate(Counter, Gruppe, {})) << Gruppe;
    ASSERT_TRUE(GzsDB->tblJumSymb.Locate(Counter, Symbol, {})) << Symbol;
    ASSERT_TRUE(GzsDB->tblJumbo.Locate(Counter, Jumbo, {})) << Jumbo;
    if (Session) {
        Session->Anzeige.SymbolGewaehlt = true;
        Session->JumboGewaehlt = true;
    }
}

int PlanSessionTest::PlanSaetzeEinfuegen(int Buchung, const QList<PlanSatzDaten>& Saetze)
{
    TTable T;
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("GZSPlanung.db"));
    T.Open();
    // Counts the rows per level and tooth: level 0 with teeth 11, 11, 12 gives ZahnIndex 1, 2, 1.
    // The count starts afresh with each call, so rows for one tooth belong in one call.
    QMap<std::pair<int, int>, int> Index;
    int Letzter = 0;
    for (const PlanSatzDaten& D : Saetze) {
        T.Append();
        auto F = [&](const char* Name, const QVariant& V) { T.FieldByName(QLatin1String(Name)).SetValue(V); };
        F("Buchung", Buchung);
        F("PlanungNr", D.Ebene);
        F("Zahn", D.Zahn);
        F("Planung", D.Planung);
        F("Jumbo", D.Jumbo);
        F("Gruppe", D.Gruppe);
        F("Export", D.Export);
        F("Teleskop", D.Teleskop);
        F("TeleskopPrivat", D.TeleskopPrivat);
        F("ZahnIndex", ++Index[{D.Ebene, D.Zahn}]);
        T.Post();
        // Read after Post, when the row is stored. With an empty list the method returns 0.
        Letzter = T.FieldByName(QStringLiteral("Counter")).AsInteger();
    }
    if (Session)
        Session->tblPlanung.Refresh();
    // Rows written beside the screen are the stored plan it shows.
    TPlanSitzung* Z = Session ? Session.get() : PlanSitzung;
    // Only the session showing this very booking takes the rows as its state. Without a session of
    // the fixture's own, the global one is used.
    if (Z && Z->tblBuchung.Active() && !Z->tblBuchung.IsEmpty() && Z->GezeigteBuchung() == Buchung)
        Z->StandMerken();
    return Letzter;
}

void PlanSessionTest::EbeneSetzen(int Ebene)
{
    Session->tblBuchung.Edit();
    Session->tblBuchung.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
    Session->tblBuchung.Post();
    Session->StandMerken();
}

void Anhaengen(const QString& Datenbank, const QString& Tabelle, const Felder& Werte)
{
    TTable T;
    T.SetDatabaseName(Datenbank);
    T.SetTableName(Tabelle);
    T.Open();
    T.Append();
    for (const auto& [Name, Wert] : Werte)
        T.FieldByName(Name).SetValue(Wert);
    T.Post();
}

bool Aendern(const QString& Datenbank, const QString& Tabelle, const QString& Schluessel, const QVariant& Wert,
            const Felder& Werte)
{
    TTable T;
    T.SetDatabaseName(Datenbank);
    T.SetTableName(Tabelle);
    T.Open();
    // A missing row is reported by false and nothing is written; the caller has to check.
    if (!T.Locate(Schluessel, Wert, {}))
        return false;
    T.Edit();
    for (const auto& [Name, Neu] : Werte)
        T.FieldByName(Name).SetValue(Neu);
    T.Post();
    return true;
}

void JumboZeileAnhaengen(const QString& Datenbank, const QString& Tabelle, const Felder& Vorgaben,
                         const Felder& Werte)
{
    QMap<QString, QVariant> F;
    for (const auto& [Name, Wert] : Vorgaben)
        F[Name] = Wert;
    // Gives Zahn11 to Zahn18, Zahn21 to Zahn28 and so on up to Zahn48: 32 fields, all true.
    for (int Q = 1; Q <= 4; ++Q)
        for (int N = 1; N <= 8; ++N)
            F[QStringLiteral("Zahn%1").arg(Q * 10 + N)] = true;
    // Later entries win in the map, so Werte can switch off a single tooth, while a tooth given in
    // Vorgaben is overwritten by the loop above.
    for (const auto& [Name, Wert] : Werte)
        F[Name] = Wert;
    Felder Liste;
    for (auto It = F.begin(); It != F.end(); ++It)
        Liste << std::pair{It.key(), It.value()};
    Anhaengen(Datenbank, Tabelle, Liste);
}

void TabelleNachbilden(const QString& Quelle, const QString& Tabelle, const QString& Ziel)
{
    TTable Vorlage;
    Vorlage.SetDatabaseName(Quelle);
    Vorlage.SetTableName(Tabelle);
    // Reads only the structure; the copy gets the same fields and indexes but no rows.
    Vorlage.FieldDefsUpdate();
    Vorlage.IndexDefsUpdate();
    TTable Kopie;
    Kopie.SetDatabaseName(Ziel);
    Kopie.SetTableName(Tabelle);
    Kopie.FieldDefs = Vorlage.FieldDefs;
    Kopie.IndexDefs = Vorlage.IndexDefs;
    Kopie.CreateTable();
}

void PlanSessionTest::HostAufDemodatenStarten(std::unique_ptr<RecordingHost> Eigener)
{
    CopyDemoFolder();
    // The plain pointer is taken before the move, which leaves Eigener empty.
    RecordingHost* H = Eigener.get();
    Host = std::move(Eigener);
    frmMain = H;
    QString Failed;
    H->OpenTables(Failed);
    ASSERT_TRUE(Failed.isEmpty()) << Failed.toStdString();
    // Unlike OpenHost, this keeps the host's Calls, so the entry for opening the tables is still
    // there.
    GzsDB = new TGzsDB();
    Settings.DatenPfad = DataDir();
    Settings.MehrLaborModus = false;
}
