// Writing, reading and applying data-maintenance packages.
#include "core/StartupChecks.h"
#include "core/TSettings.h"
#include "platform/engine/TTable.h"
#include "tests/catalogue/PflegeFixture.h"
#include "tests/programsupport/SchemaTables.h"
#include "tests/support/ParadoxWriter.h"

#include <QDir>
#include <QFile>

namespace {

// Joins eight fields with '|', so an article that exists gives seven separators even when its
// fields are blank, and an empty result can only mean that the key was not found.
// "Stift|2|1|1||0,75||" reads as Abteilung 2, Kenner 1, Privat 1, Preis0 blank, Preis1 0,75,
// Preis2 and Preis3 blank.
QString ArtikelZeile(const QString& Database, int Liste, const QString& Nummer)
{
    TTable T;
    T.SetDatabaseName(Database);
    T.SetTableName(QStringLiteral("ARTIKEL.DB"));
    T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    T.Open();
    if (!T.FindKey({Liste, Nummer}))
        return QString();
    QStringList V;
    for (const char* F : {"Bezeichnung", "Abteilung", "Kenner", "Privat", "Preis0", "Preis1", "Preis2", "Preis3"})
        V << T.FieldByName(QLatin1String(F)).AsString();
    return V.join(QLatin1Char('|'));
}

}  // namespace

TEST(DatenpflegeRegeln, ArticleKindsSelectByKindDepartmentAndNumber)
{
    struct Case {
        int Kenner, Abteilung;
        const char* Nummer;
        const char* Selected;  // one character per kind 0..11
    };
    // Kind 0 takes every case, kind 1 those with Kenner 0 or 1, kind 2 those with Kenner 0. Kinds
    // 3 to 7 depend on the number as well: B123 falls under 3, B1234 under 4, 9001 under 5, 7001
    // under 6 and 6001 under 7, an empty number under none of them. Kind 8 takes Kenner 1, and
    // kinds 9, 10 and 11 split it by Abteilung 0, 1 and 2.
    const Case Cases[] = {
        {0, 0, "B123", "111100000000"},  {0, 0, "B1234", "111010000000"}, {0, 0, "9001", "111001000000"},
        {0, 0, "7001", "111000100000"},  {0, 0, "6001", "111000010000"},  {0, 0, "", "111000000000"},
        {1, 0, "E1", "110000001100"},    {1, 1, "Z1", "110000001010"},    {1, 2, "S1", "110000001001"},
        {2, 0, "B123", "100000000000"},
    };
    // Each case runs against all twelve kinds, so a kind that wrongly accepts an article fails
    // just as one that wrongly refuses it.
    for (const Case& C : Cases)
        for (int Art = 0; Art < 12; ++Art)
            EXPECT_EQ(ArticleMatchesSelection(Art, C.Kenner, C.Abteilung, QLatin1String(C.Nummer)),
                      C.Selected[Art] == '1')
                << C.Nummer << " Kenner " << C.Kenner << " Abteilung " << C.Abteilung << " kind " << Art;
    EXPECT_EQ(PflegeArtikelArten().size(), 12);
}

TEST(DatenpflegeRegeln, TablesContentTextAndDates)
{
    EXPECT_EQ(ListMaintenanceTables(paStandard, false, false).size(), 12);
    // The basis package starts with as many tables as the standard one has, 12, and mid(12) leaves
    // the four that only it adds.
    EXPECT_EQ(ListMaintenanceTables(paBasis, false, false).mid(12),
              QStringList({"GZSMASKE", "GZSSPANNE", "GZSSEISYM", "GZSSYMBOLE"}));
    EXPECT_EQ(ListMaintenanceTables(paStandard, true, true).last(), QStringLiteral("GZSOCZ"));
    // The first flag alone raises the standard list from 12 to 19 tables. A price package has no
    // tables whatever the flags say.
    EXPECT_EQ(ListMaintenanceTables(paStandard, true, false).size(), 19);
    EXPECT_TRUE(ListMaintenanceTables(paPreis, true, true).isEmpty());

    struct Case {
        int Art, Praxis, VezIrudu;
        const char* Text;
    };
    // The flags add to the text only for a known kind: kind 7 stays "Unbekannt" although its
    // Praxis value is 2.
    const Case Texts[] = {{0, 0, 0, "Unbekannt"},
                          {1, 1, 0, "Basis-Pflege inkl. Praxis-Daten"},
                          {2, 0, 1, "Standard-Pflege inkl. VezIrudu-Daten"},
                          {2, 1, 1, "Standard-Pflege inkl. Praxis- & VezIrudu-Daten"},
                          {3, 0, 0, "Preis-Pflege"},
                          {7, 2, 0, "Unbekannt"}};
    for (const Case& C : Texts)
        EXPECT_EQ(MaintenanceContentText(C.Art, C.Praxis, C.VezIrudu), QString::fromUtf8(C.Text));

    EXPECT_EQ(MaintenanceDate(EncodeDate(2025, 1, 31)), QStringLiteral("31. Jan. 2025"));
    // March is shortened to "Mrz", and a one-digit day gets a leading zero. The file name puts the
    // year first, so names sort by date.
    EXPECT_EQ(MaintenanceDate(EncodeDate(2024, 3, 5)), QStringLiteral("05. Mrz. 2024"));
    EXPECT_EQ(DefaultMaintenanceFileName(EncodeDate(2024, 3, 5)), QStringLiteral("Datenpflege_2024_03_05.dpj"));
}

// A price package as another program reads it: the container inflated, walked
// and its description unscrambled; then applied to a second installation.
TEST_F(PflegeTest, PricePackageCarriesOnlyItsDescriptionAndMergesPrices)
{
    // Two articles go into list 0 and one into list 1. The description expected below has only the
    // first two, so the export must keep to a single list.
    Artikel(QStringLiteral("Daruze"), 0, QStringLiteral("0010"), 0, 0, 12.5, QStringLiteral("Krone"));
    Artikel(QStringLiteral("Daruze"), 0, QStringLiteral("B123"), 1, 2, 0.75, QStringLiteral("Stift"));
    Artikel(QStringLiteral("Daruze"), 1, QStringLiteral("0020"), 0, 0, 9.0);
    QString Package = Export(paPreis, false, false, Tree.Path(QStringLiteral("preis.dpj")), QStringLiteral("lab@x.de"));

    QString Ini;
    EXPECT_EQ(Members(Package, &Ini), QStringList({"_Data.ini", "_Data.tmp"}));
    // In [ARTIKEL] the digit after the letter is the article's index and C0 the number of
    // articles. B123 has index 1, so L1=2 is its Abteilung, K1=1 its Kenner and P1=0,75 its price
    // with a decimal comma. [ABSENDER] also uses keys such as A0 and L0, so a key means something
    // only together with its section.
    EXPECT_EQ(Ini, QStringLiteral("[ABSENDER]<CRLF>A0=lab@x.de<CRLF>A1=Datenpflege vom 31. Jan. 2025<CRLF>A2=3<CRLF>"
                                  "A3=0<CRLF>A4=0<CRLF>L0=Dentallabor Muster<CRLF>L1=Hauptstraße 1<CRLF>"
                                  "L2=12345 Musterstadt<CRLF>L3=<CRLF>L4=Tel. 0123<CRLF><CRLF>[ARTIKEL]<CRLF>"
                                  "A0=0010<CRLF>B0=Krone<CRLF>L0=0<CRLF>K0=0<CRLF>R0=1<CRLF>P0=12,5<CRLF>"
                                  "A1=B123<CRLF>B1=Stift<CRLF>L1=2<CRLF>K1=1<CRLF>R1=1<CRLF>P1=0,75<CRLF>C0=2<CRLF>"));

    // The receiving side: one article already there, one missing.
    Settings.DatenPfad = Ziel();
    // The database named "Ziel" has to exist before the next line can add an article to it.
    ZielDb();
    Artikel(QStringLiteral("Ziel"), 3, QStringLiteral("0010"), 0, 0, 1.0, QStringLiteral("Eigene Krone"));
    TDatenpflege P;
    // Differs from the sender's address in the package only by case, which must not stop the
    // import.
    P.LaborMail = QStringLiteral("LAB@X.DE");
    P.ReadMaintenanceFile(Package);
    EXPECT_EQ(P.Inhalt, QStringLiteral("Preis-Pflege"));
    EXPECT_EQ(P.Betreff, QStringLiteral("Datenpflege vom 31. Jan. 2025"));
    // The receiver chooses the target list and price column, and both must be set before
    // ImportPrices runs. Articles exported from list 0 therefore arrive in list 3, with their
    // price in Preis1.
    P.ImportListe = 3;
    P.ImportPreis = 1;
    P.ImportPrices();
    // A price package brings no tables, so there is nothing to install and the result is false,
    // not an exception.
    EXPECT_FALSE(P.InstallReceivedTables(QStringList()));
    EXPECT_TRUE(P.Attachments.isEmpty());
    // Existing row: only Preis1 changed; the new row takes the sender's fields.
    EXPECT_EQ(ArtikelZeile(QStringLiteral("Ziel"), 3, QStringLiteral("0010")),
              QStringLiteral("Eigene Krone|0|0|1|1|12,5|1|"));
    EXPECT_EQ(ArtikelZeile(QStringLiteral("Ziel"), 3, QStringLiteral("B123")), QStringLiteral("Stift|2|1|1||0,75||"));
}

// A price package of one kind of article carries that kind only: services
// by their marker, materials by marker and department together.
TEST_F(PflegeTest, APricePackageCarriesTheArticlesOfTheChosenKindOnly)
{
    // L101 differs from L100 only in its department, which shows that kind 2 ignores the
    // department. M100 and M102 share the marker 1 and are told apart by departments 0 and 2
    // alone.
    Artikel(QStringLiteral("Daruze"), 9, QStringLiteral("L100"), 0, 0, 1.0);
    Artikel(QStringLiteral("Daruze"), 9, QStringLiteral("L101"), 0, 1, 1.0);
    Artikel(QStringLiteral("Daruze"), 9, QStringLiteral("M100"), 1, 0, 1.0);
    Artikel(QStringLiteral("Daruze"), 9, QStringLiteral("M102"), 1, 2, 1.0);
    struct Fall {
        int Art;
        QStringList Nummern;
    };
    const Fall Faelle[] = {{2, {"L100", "L101"}}, {9, {"M100"}}, {11, {"M102"}}};
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Art);
        TDatenpflege P;
        P.Art = paPreis;
        P.ArtikelArt = C.Art;
        P.OhnePreise = false;
        P.ExportListe = 9;
        P.ExportPreis = 2;
        P.Empfaenger = {PflegeEmpfaengerName, QString(), QString()};
        P.ExportPfad = Tree.Path(QStringLiteral("preis%1.dpj").arg(C.Art));
        // An older package of the same name is replaced whole.
        WriteFileBytes(P.ExportPfad, "alt");
        // The description has to be written first, because packing puts it into the package.
        P.WriteMaintenanceIni(Tag());
        P.PackAndSendMaintenance(Tag());
        QString Ini;
        Members(P.ExportPfad, &Ini);
        QStringList Nummern;
        bool Artikelteil = false;
        // Keys beginning with A occur in [ABSENDER] too, so lines count only after the [ARTIKEL]
        // heading and until the next one. "A0=L100" then yields "L100".
        for (const QString& Zeile : Ini.split(QStringLiteral("<CRLF>"))) {
            if (Zeile.startsWith(QLatin1Char('[')))
                Artikelteil = Zeile == QLatin1String("[ARTIKEL]");
            else if (Artikelteil && Zeile.startsWith(QLatin1Char('A')))
                Nummern << Zeile.section(QLatin1Char('='), 1);
        }
        EXPECT_EQ(Nummern, C.Nummern);
    }
}

TEST_F(PflegeTest, StandardPackageReplacesEveryCarriedTableAndNothingElse)
{
    FillCatalogue();
    QString Package = Export(paStandard, true, true, Tree.Path(QStringLiteral("standard.dpj")));
    QStringList Carried = ListMaintenanceTables(paStandard, true, true);
    // The description comes first and the tables follow in the order of the list; comparing string
    // lists checks that order as well. Unlike a price package, this one has no _Data.tmp.
    QStringList Expected{QStringLiteral("_Data.ini")};
    for (const QString& T : Carried)
        Expected << T + QStringLiteral(".DB");
    EXPECT_EQ(Members(Package), Expected);

    ZielDb();
    // DPARAM and TITEL are not among the carried tables. Their digests are taken before the import
    // so that the end of the test can show they were left alone.
    QString ParamBefore = Digest(Ziel() + QStringLiteral("/DPARAM.DB"));
    QString TitelBefore = Digest(Ziel() + QStringLiteral("/TITEL.DB"));
    Settings.DatenPfad = Ziel();
    {
        TDatenpflege P;
        P.ReadMaintenanceFile(Package);
        EXPECT_EQ(P.Inhalt, QStringLiteral("Standard-Pflege inkl. Praxis- & VezIrudu-Daten"));
        P.ImportPrices();
        EXPECT_TRUE(P.InstallReceivedTables(*CatalogTables));
    }
    for (const QString& T : Carried)
        EXPECT_EQ(Digest(Ziel() + QLatin1Char('/') + T + QStringLiteral(".DB")),
                  Digest(Tree.DataDir() + QLatin1Char('/') + T + QStringLiteral(".DB")))
            << T.toStdString();
    // Two empty digests would also compare equal in the loop above, so this makes sure that real
    // rows were carried over.
    EXPECT_FALSE(Digest(Ziel() + QStringLiteral("/ARTIKEL.DB")).isEmpty());
    EXPECT_EQ(Digest(Ziel() + QStringLiteral("/DPARAM.DB")), ParamBefore);
    EXPECT_EQ(Digest(Ziel() + QStringLiteral("/TITEL.DB")), TitelBefore);
}

// A package may only carry the tables its kind names; anything else, and a
// damaged package, is refused before any table is touched.
TEST_F(PflegeTest, ForeignOrDamagedPackageInstallsNothing)
{
    FillCatalogue();
    QString Work = Tree.Path(QStringLiteral("teile"));
    QDir().mkpath(Work);
    for (const QString& T : {QStringLiteral("ARTIKEL"), QStringLiteral("DUSR"), QStringLiteral("GZSOCG")})
        Dbs->Daruze.ExportTable(T, Work + QLatin1Char('/') + T + QStringLiteral(".DB"));
    // A2=2 declares a standard package, and A3=0 and A4=0 one without the additional tables. The
    // empty A0 names no sender, which the sender check lets pass.
    const QStringList Standard = {"[ABSENDER]", "A0=", "A1=Datenpflege vom 31. Jan. 2025", "A2=2", "A3=0", "A4=0",
                                  "", "[ARTIKEL]", "C0=0"};
    QString Good = Export(paStandard, false, false, Tree.Path(QStringLiteral("gut.dpj")));
    QByteArray GoodBytes = ReadFileBytes(Good);
    struct Case {
        const char* Name;
        // A function, so that each package is built inside the loop, where a failure is reported
        // under the name of its case.
        std::function<QString()> Make;
        const char* Reason;
    };
    const std::vector<Case> Cases = {
        {"rights table", [&] {
             // ARTIKEL.DB is allowed and comes before the forbidden DUSR.DB. The unchanged digest
             // of ARTIKEL thus proves that the whole package is checked before its first table is
             // installed.
             return HandPackage(Standard, {Work + "/ARTIKEL.DB", Work + "/DUSR.DB"}, Tree.Path("dusr.dpj"));
         }, "DUSR.DB gehört nicht"},
        {"table the kind does not carry", [&] {
             return HandPackage(Standard, {Work + "/GZSOCG.DB"}, Tree.Path("ocg.dpj"));
         }, "GZSOCG.DB gehört nicht"},
        {"truncated", [&] {
             WriteFileBytes(Tree.Path("kurz.dpj"), GoodBytes.left(GoodBytes.size() / 2));
             return Tree.Path("kurz.dpj");
         }, "beschädigt oder unvollständig"},
    };
    ZielDb();
    Settings.DatenPfad = Ziel();
    QString ArtikelBefore = Digest(Ziel() + QStringLiteral("/ARTIKEL.DB"));
    QString RechteBefore = Digest(Ziel() + QStringLiteral("/DUSR.DB"));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        QString Package = C.Make();
        TDatenpflege P;
        // The refusal may come from reading or from installing; the test accepts either as long as
        // the message names the reason. ADD_FAILURE throws nothing, so the handler below does not
        // swallow it.
        try {
            P.ReadMaintenanceFile(Package);
            P.InstallReceivedTables(*CatalogTables);
            ADD_FAILURE() << "package accepted";
        } catch (const Exception& E) {
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Reason))) << E.Message().toStdString();
        }
        EXPECT_EQ(Digest(Ziel() + QStringLiteral("/ARTIKEL.DB")), ArtikelBefore);
        EXPECT_EQ(Digest(Ziel() + QStringLiteral("/DUSR.DB")), RechteBefore);
    }
}

TEST_F(PflegeTest, SenderCheck)
{
    // The laboratory's own address record, which the check falls back on when AsksForLaboratory is
    // set and LaborMail is empty.
    Zeile(QStringLiteral("Daruze"), QStringLiteral("ADRESSEN.DB"),
          {{QStringLiteral("Typ"), 19}, {QStringLiteral("Nummer"), QString()},
           {QStringLiteral("Mail"), QStringLiteral("eigen@labor.de")}});
    struct Case {
        const char* A0;
        const char* LaborMail;
        bool AsksForLaboratory;
        bool OwnLab;
        bool Passes;
    };
    const Case Cases[] = {
        {"Lab@X.de", "LAB@x.DE", false, true, true},      {"", "other@x.de", false, true, true},
        {"lab@x.de", "other@x.de", false, true, false},   {"EIGEN@labor.de", "", true, true, true},
        {"lab@x.de", "", true, true, false},              {"lab@x.de", "", true, false, false},
        {"", "", true, false, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.A0) + " / " + C.LaborMail);
        // The emptied table is not filled again within this test, so cases without an own
        // laboratory must stay at the end of the list.
        if (!C.OwnLab)
            Dbs->Daruze.EmptyTable(QStringLiteral("ADRESSEN.DB"));
        QString Package = Export(paPreis, false, false, Tree.Path(QStringLiteral("s.dpj")), QLatin1String(C.A0));
        TDatenpflege P;
        P.AsksForLaboratory = C.AsksForLaboratory;
        P.LaborMail = QLatin1String(C.LaborMail);
        // Answers every question with no, so a sender that needs the user's consent counts as
        // refused.
        P.FrageJaNein = [](const QString&) { return false; };
        if (C.Passes) {
            EXPECT_NO_THROW(P.ReadMaintenanceFile(Package));
        } else {
            try {
                P.ReadMaintenanceFile(Package);
                ADD_FAILURE() << "sender accepted";
            } catch (const Exception& E) {
                EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Die E-Mail-Adresse des Absenders")));
            }
        }
    }
}

TEST_F(PflegeTest, LaboratoryTablesGoToTheLaboratoryFolder)
{
    FillCatalogue();
    QString Package = Export(paStandard, true, false, Tree.Path(QStringLiteral("labor.dpj")));
    // The folder name ends in the number given to LaborNummer below; that is how the import finds
    // this laboratory.
    QString Lab = Tree.DataDir() + QStringLiteral("/Labor7");
    QDir().mkpath(Lab);
    TDatabase LabDb;
    LabDb.SetDatabaseName(QStringLiteral("Labor7"));
    LabDb.SetDirectory(Lab);
    LabDb.Open();
    CreateMaintenanceTables(LabDb);
    // The digest is taken before the extra row is added and after the package was exported. If it
    // matches again at the end, the row is gone, which proves that the shared table was replaced
    // and not merely skipped.
    QString JumboRefBefore = Digest(Tree.DataDir() + QStringLiteral("/GZSJUMBOREF.DB"));
    Zeile(QStringLiteral("Daruze"), QStringLiteral("GZSJUMBOREF.DB"), {{QStringLiteral("Jumbo"), 1}});
    Settings.MehrLaborModus = true;
    {
        TDatenpflege P;
        P.LaborNummer = QStringLiteral("7");
        P.ReadMaintenanceFile(Package);
        EXPECT_TRUE(P.InstallReceivedTables(*CatalogTables));
    }
    // The laboratory's catalogue now has the rows; the data folder's own
    // catalogue tables are as they were, its shared tables were replaced.
    EXPECT_EQ(Digest(Lab + QStringLiteral("/ARTIKEL.DB")), Digest(Tree.DataDir() + QStringLiteral("/ARTIKEL.DB")));
    // Guards the comparison above against two empty digests, which would be equal as well.
    EXPECT_FALSE(Digest(Lab + QStringLiteral("/ARTIKEL.DB")).isEmpty());
    // A shared table belongs to the data folder, so no rows of it may turn up in the laboratory's
    // folder.
    EXPECT_EQ(Digest(Lab + QStringLiteral("/GZSJUMBOREF.DB")), QString());
    EXPECT_EQ(Digest(Tree.DataDir() + QStringLiteral("/GZSJUMBOREF.DB")), JumboRefBefore);
    EXPECT_EQ(Digest(Lab + QStringLiteral("/ZAARTIKEL.DB")), QString());
}

TEST_F(PflegeTest, MailExportNeedsAConnection)
{
    TDatenpflege P;
    P.Art = paPreis;
    P.PerMail = true;
    P.MailServer = QStringLiteral("smtp.example");
    P.Empfaenger = {PflegeEmpfaengerName, QStringLiteral("lab@x.de"), QString()};
    // Written only once for both attempts below, so a failed connection must leave the description
    // in place for the next try.
    P.WriteMaintenanceIni(Tag());
    P.MailVerbinden = [] { return false; };
    bool Sent = false;
    // Only records that it was called. After a failed connection the flag must still be false.
    P.MailSenden = [&](const QString&, const QStringList&, const QStringList&, const QStringList&) { Sent = true; };
    try {
        P.PackAndSendMaintenance(Tag());
        ADD_FAILURE() << "failed connection passed";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Verbindung zu \"smtp.example\" fehlgeschlagen"));
    }
    EXPECT_FALSE(Sent);

    QString Subject;
    QStringList Body, Files, To;
    P.MailVerbinden = [] { return true; };
    // Opens the attachment while the send call is still running; afterwards the test uses only its
    // file name. value(0) gives an empty string for an empty list, so a missing attachment does
    // not read past the end.
    P.MailSenden = [&](const QString& S, const QStringList& B, const QStringList& F, const QStringList& T) {
        Subject = S, Body = B, Files = F, To = T;
        EXPECT_EQ(Members(F.value(0)), QStringList({"_Data.ini", "_Data.tmp"}));
    };
    P.PackAndSendMaintenance(Tag());
    EXPECT_EQ(Subject, QStringLiteral("Datenpflege vom 31. Jan. 2025"));
    EXPECT_EQ(Body, QStringList({"Sehr geehrte Damen und Herren,", "", "anbei eine aktuelle Datenpflege für KALVOR-Orvanta.",
                                 "", "Mit freundlichem Gruß", "Dentallabor Muster", "Hauptstraße 1", "12345 Musterstadt",
                                 "", "Tel. 0123"}));
    EXPECT_EQ(To, QStringList({"lab@x.de"}));
    // No ExportPfad is set in this test, so the package goes by the default name made from its
    // date.
    EXPECT_EQ(QFileInfo(Files.value(0)).fileName(), QStringLiteral("Datenpflege_2025_01_31.dpj"));
}

// A package of an older installation carries Paradox tables; they arrive
// in the schema's layout with the rows of the file.
TEST_F(PflegeTest, OlderPackageWithParadoxTablesInstallsTheirRows)
{
    QString Work = Tree.Path(QStringLiteral("alt"));
    QDir().mkpath(Work);
    TParadoxFixture Gruppe;
    using F = TParadoxFixtureField;
    // Covers nine field types and sizes in one table, with Counter, the first field, as its
    // primary key.
    Gruppe.Fields = {{"Counter", F::Long}, {"Bezeichnung", F::Alpha, 40}, {"Position", F::Short},
                     {"Faktor", F::Number}, {"Aktiv", F::Logical}, {"Datum", F::Date},
                     {"Notiz", F::Memo, 20}, {"Bild", F::Graphic, 20}, {"Fremd", F::Alpha, 5}};
    Gruppe.PrimaryKeys = 1;
    // The first row fills every field. Its memo has 65 characters and its graphic 300 bytes, both
    // more than the 20 declared for the field. The second row leaves most fields null, so blank
    // values are converted as well.
    Gruppe.Rows = {{1, QStringLiteral("Kronen"), 2, 1.5, true, QDate(2001, 2, 3), QStringLiteral("lang ") + QString(60, 'x'),
                    QByteArray(300, 'B'), QStringLiteral("weg")},
                   {2, QStringLiteral("Brücken"), 3, QVariant(), false, QVariant(), QVariant(), QVariant(), QVariant()}};
    WriteParadoxTable(Work + QStringLiteral("/GZSGRUPPE.DB"), Gruppe);
    QStringList Files{Work + QStringLiteral("/GZSGRUPPE.DB")};
    // Paradox keeps long memo and graphic contents in a separate .MB file, which has to travel
    // with its table.
    if (QFile::exists(Work + QStringLiteral("/GZSGRUPPE.MB")))
        Files << Work + QStringLiteral("/GZSGRUPPE.MB");
    const QStringList Standard = {"[ABSENDER]", "A0=", "A1=Datenpflege vom 31. Jan. 2025", "A2=2", "A3=0", "A4=0",
                                  "", "[ARTIKEL]", "C0=0"};
    QString Package = HandPackage(Standard, Files, Tree.Path(QStringLiteral("alt.dpj")));
    {
        TDatenpflege P;
        P.ReadMaintenanceFile(Package);
        EXPECT_TRUE(P.InstallReceivedTables(*CatalogTables));
    }
    EXPECT_EQ(GzsTest::Rows(QStringLiteral("Daruze"), QStringLiteral("GZSGRUPPE.DB"), QStringLiteral("Counter;Bezeichnung;Position")),
              QStringList({"1|Kronen|2", "2|Brücken|3"}));

    // A truncated Paradox member installs nothing.
    QByteArray Bytes = ReadFileBytes(Work + QStringLiteral("/GZSGRUPPE.DB"));
    // Files holds paths, not contents, so the package built next picks up the shortened table
    // under the same name.
    WriteFileBytes(Work + QStringLiteral("/GZSGRUPPE.DB"), Bytes.left(Bytes.size() - 1024));
    Package = HandPackage(Standard, Files, Tree.Path(QStringLiteral("kaputt.dpj")));
    // This is the state after the first import, so the two rows installed above must survive the
    // failed one.
    QString Before = Digest(Tree.DataDir() + QStringLiteral("/GZSGRUPPE.DB"));
    TDatenpflege P;
    // Stands outside EXPECT_THROW on purpose: the container itself is intact, and the damage
    // inside the table must only surface during installation.
    P.ReadMaintenanceFile(Package);
    EXPECT_THROW(P.InstallReceivedTables(*CatalogTables), Exception);
    EXPECT_EQ(Digest(Tree.DataDir() + QStringLiteral("/GZSGRUPPE.DB")), Before);
}
