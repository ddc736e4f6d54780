// The article interchange dialogs on a copy of the demonstration data:
// files written by python3-dbf, exported files read by python3-dbfread.
#include "catalogue/ArtikelAustausch.h"
#include "catalogue/ArtikelPreise.h"
#include "catalogue/TdlgArtikelImport.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/TDBF.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "tests/catalogue/AustauschFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MsgScript.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTabWidget>

#include <cmath>
#include <functional>

namespace {

// The database name of the laboratory's catalogue. The transfer's table is opened under it, and
// the fixture's Artikel, ArtikelLesen and Abbild take it to prepare and check rows, so both sides
// look at the same data.
const QString VozevaRaved = QStringLiteral("VozevaRaved");

// The laboratory's article table in list and number order, as the transfer
// walks it.
void LaborkatalogOeffnen(TTable& Katalog)
{
    // The caller owns the table and passes it in closed. Index and names are set first, so that
    // Open already gives the rows in the order the transfer needs; ArtikelImportieren gets the
    // table open.
    Katalog.SetDatabaseName(VozevaRaved);
    Katalog.SetTableName(QStringLiteral("ARTIKEL.DB"));
    Katalog.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    Katalog.Open();
}
// The practice's catalogue, the counterpart of VozevaRaved; its articles are read from
// ZAARTIKEL.DB in the practice dialog's test.
const QString Daruze = QStringLiteral("Daruze");
// The exact success text of the laboratory dialog. Several tests check that it is absent, and such
// a check would go on passing without testing anything if the dialog's wording changed and this
// constant did not.
const QString Erfolg = QStringLiteral("Der Datentransfer wurde erfolgreich abgeschlossen.");

// Decodes a UTF-8 literal. An umlaut takes two bytes there, which a Latin-1 conversion would turn
// into two wrong characters.
QString S_(const char* T)
{
    return QString::fromUtf8(T);
}

// The usual course of a test: write a source with QuelleSchreiben or rows with Artikel, open
// through ImportOeffnen or ExportOeffnen, change the boxes, click btnOK, then compare the table by
// ArtikelLesen or the file by DbfLesen. The dialog itself belongs to the test, so its state can be
// checked after the run.
class ArtikelAustausch : public AustauschTest {
protected:
    // The name is in upper case, and QuelleSchreiben writes the content file as DENTNORM.INH,
    // while the dialog's message for a missing one names DENTNORM.inh. The imports here therefore
    // also rely on the content file being found whatever the case of its extension.
    QString Quelle() const { return Tree.Path(QStringLiteral("disk/DENTNORM.DBF")); }

    // A source file and its content file with the eleven fresh groups.
    void QuelleSchreiben(const QJsonArray& Zeilen, const QStringList& Inhalt = PreisgruppenNamen())
    {
        QDir().mkpath(QFileInfo(Quelle()).path());
        DbfSchreiben(Quelle(), AustauschFelder(), Zeilen);
        InhaltSchreiben(Tree.Path(QStringLiteral("disk/DENTNORM.INH")), Inhalt);
    }

    // Opens the source in import mode without a window; list 1, the whole
    // file's range unless the test narrows it.
    void ImportOeffnen(TdlgArtikelImport& D)
    {
        // Silent is set before the first click, so that the tests can check with
        // ExpectNothingAsked that the run put up no message. A test that needs the closing message
        // turns it off again after opening.
        D.Silent = true;
        D.edPfad->setText(Quelle());
        D.btnOpen->click();
        // ASSERT leaves just this helper, not the test that called it. If opening fails, the
        // failure is recorded, list and type stay unset, and the test runs on.
        ASSERT_TRUE(D.DateiOffen());
        D.cbListe->setCurrentIndex(1);
        // Entry 5 takes articles with Kenner 0 and Kenner 1 alike, so the type does not narrow
        // what a test put into its file; Kenner 2 is refused, as the table in
        // EachEntryPassesItsRows shows.
        D.cbArtikelTyp->setCurrentIndex(5);
    }

    // Opens ziel/Dentnorm.dbf in export mode without a window, on list 0.
    QString ExportOeffnen(TdlgArtikelImport& D)
    {
        D.Silent = true;
        // Entry 1 is the export, entry 0 the import. The direction is chosen before the path and
        // the opening, as it decides whether the file is read or is a target to be replaced.
        D.cbAuswahl->setCurrentIndex(1);
        const QString Ziel = Tree.Path(QStringLiteral("ziel/Dentnorm.dbf"));
        QDir().mkpath(QFileInfo(Ziel).path());
        D.edPfad->setText(Ziel);
        // The answer has to be scripted before the click, because the click does not return until
        // the question it raises has been answered.
        ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Bestehende Daten im Ziel-Verzeichnis"));
        D.btnOpen->click();
        // A function with a return value cannot use ASSERT, so a failure here does not stop
        // anything. Callers that need an open file assert DateiOffen again themselves.
        EXPECT_TRUE(D.DateiOffen());
        D.cbListe->setCurrentIndex(0);
        return Ziel;
    }
};

TEST_F(ArtikelAustausch, AnExportOfListZeroWithAllTenPricesIsReadByDbfreadInTheDecidedLayout)
{
    // Three articles whose index runs through several fields: MNGruppe 0 tests the field left
    // empty, 1 and 2 the written ones, and Kenner 0, 0, 1 brings both kinds of article through
    // type entry 5.
    for (int i = 0; i < 3; ++i) {
        // The umlauts test the code page. "Größe " has 6 characters, so 60 repeats and the digit
        // make 361, of which the 254 wide column keeps 42 whole repeats and "Gr".
        QVariantMap W{{QStringLiteral("Bezeichnung"), S_("Zähne Öl ß #%1").arg(i)},
                      {QStringLiteral("Zusatz"), S_("Größe ").repeated(60) + QString::number(i)},  // longer than 254
                      {QStringLiteral("Kenner"), i == 2 ? 1 : 0},
                      {QStringLiteral("Abteilung"), i},
                      {QStringLiteral("Kronen"), i},
                      {QStringLiteral("Privat"), 1},
                      {QStringLiteral("Zeitwert"), 1.005 + i},
                      {QStringLiteral("Erloeskonto"), 8400 + i},
                      {QStringLiteral("MaxMenge"), 2.5},
                      {QStringLiteral("MNGruppe"), i},
                      {QStringLiteral("VerweisListe"), 2},
                      {QStringLiteral("Verweis"), QStringLiteral("0101")},
                      {QStringLiteral("Einprobe"), 3}};
        // Prices with three decimals make the rounding to the column's two visible: Preis1 of the
        // first article is 10.125 + 1.111 = 11.236 and must arrive as 11.24.
        for (int p = 0; p < 10; ++p)
            W[QStringLiteral("Preis%1").arg(p)] = 10.125 + p * 1.111 + i;
        Artikel(VozevaRaved, 0, QStringLiteral("B12%1").arg(i), W);
    }

    TdlgArtikelImport D;
    const QString Ziel = ExportOeffnen(D);
    ASSERT_TRUE(D.DateiOffen());
    D.cbArtikelTyp->setCurrentIndex(5);
    // After the type is chosen the two boxes hold the first and the last number on offer, so the
    // run covers B120 to B122 without setting a range.
    EXPECT_EQ(D.cbNummerVon->currentText(), QStringLiteral("B120"));
    EXPECT_EQ(D.cbNummerBis->currentText(), QStringLiteral("B122"));
    D.cbPreisVon->setCurrentIndex(AlleZehnPreise);
    // Checked here explicitly, so that the expected columns do not depend on how the dialog
    // presets these boxes.
    for (QCheckBox* C : {D.chbABteilung, D.chbZeitwert, D.chbErloeskonto, D.chbMaxMenge, D.chbVerweise, D.chbEinproben})
        C->setChecked(true);
    D.btnOK->click();
    EXPECT_FALSE(MsgTexts().join(QLatin1Char('\n')).contains(QStringLiteral("Fehler")));

    const QJsonObject Datei = DbfLesen(Ziel);
    // The names hold umlauts, which come back unchanged from the reader only if it decodes the
    // bytes in the code page they were written in.
    EXPECT_EQ(Datei[QStringLiteral("encoding")].toString(), QStringLiteral("cp1252"));
    QStringList Spalten;
    for (const QJsonValue& F : Datei[QStringLiteral("fields")].toArray()) {
        const QJsonArray A = F.toArray();
        // Gives one text per column, as in "BEZEICH C 40.0" for name, type, length and decimals. A
        // wrong width or order then shows up readably when the lists are compared.
        Spalten << QStringLiteral("%1 %2 %3.%4").arg(A[0].toString(), A[1].toString()).arg(A[2].toInt()).arg(A[3].toInt());
    }
    // The interchange order, and the end byte of dBase files.
    QStringList Erwartet{QStringLiteral("NUMMER C 5.0"), QStringLiteral("BEZEICH C 40.0"), QStringLiteral("ZUSATZ C 254.0"),
                         QStringLiteral("ABTEILUNG N 6.0"), QStringLiteral("PRIVAT N 6.0"), QStringLiteral("ZEIT N 10.2"),
                         QStringLiteral("P1 N 12.2"), QStringLiteral("KENNER N 6.0"), QStringLiteral("KRONEN N 6.0"),
                         QStringLiteral("MAXMENGE N 10.2"), QStringLiteral("KONTO C 5.0")};
    // P1 stands before KENNER in the interchange order, the other nineteen price columns come as
    // one block after KONTO. A loop over P1 to P20 would expect the wrong layout.
    for (int i = 2; i <= 20; ++i)
        Erwartet << QStringLiteral("P%1 N 12.2").arg(i);
    // With these three the widths add up to 605 bytes; the deletion mark in front of each dBase
    // record makes 606, the number by which the test on truncated files cuts.
    Erwartet << QStringLiteral("MATNACHW N 6.0") << QStringLiteral("BELJUM N 6.0") << QStringLiteral("VERWEIS C 5.0");
    EXPECT_EQ(Datei[QStringLiteral("last_byte")].toString(), QStringLiteral("1a"));
    QStringList Namen;
    for (const QString& S : Erwartet)
        Namen << S.section(QLatin1Char(' '), 0, 0);
    // The result holds a second reading of the same file under "dbf". Column names and row count
    // must agree there too, so the header does not merely suit one reader.
    const QJsonObject Zweiter = Datei[QStringLiteral("dbf")].toObject();
    EXPECT_EQ(Zweiter[QStringLiteral("fields")].toVariant().toStringList(), Namen);
    EXPECT_EQ(Zweiter[QStringLiteral("count")].toInt(), 3);
    EXPECT_EQ(Spalten, Erwartet);

    const QJsonArray Zeilen = Datei[QStringLiteral("rows")].toArray();
    // Without this the loop below would pass on an empty file, as it would have nothing to
    // compare.
    ASSERT_EQ(Zeilen.size(), 3);
    for (const QJsonValue& V : Zeilen) {
        const QJsonObject Z = V.toObject();
        const QString Nummer = Z[QStringLiteral("NUMMER")].toString();
        SCOPED_TRACE(Nummer.toStdString());
        // The row is compared with what the table really stored, not with the map W from above. It
        // is looked up by the number in the file, so the order of the rows does not matter here.
        const QVariantMap K = ArtikelLesen(VozevaRaved, 0, Nummer);
        ASSERT_FALSE(K.isEmpty());
        EXPECT_EQ(Z[QStringLiteral("BEZEICH")].toString(), K[QStringLiteral("Bezeichnung")].toString());
        // Character columns are padded with blanks, which the reading drops, hence the trim. With
        // these texts the cut falls after "Gr", so the trim changes nothing; it would matter for a
        // cut that falls on a blank.
        EXPECT_EQ(Z[QStringLiteral("ZUSATZ")].toString(), K[QStringLiteral("Zusatz")].toString().left(254).trimmed());
        // The file counts its price columns from 1, the catalogue from 0: P1 holds Preis0, P10
        // holds Preis9.
        for (int p = 0; p < 10; ++p)
            EXPECT_DOUBLE_EQ(Z[QStringLiteral("P%1").arg(p + 1)].toDouble(),
                             RoundMoney(K[QStringLiteral("Preis%1").arg(p)].toDouble()))
                << "P" << p + 1;
        EXPECT_DOUBLE_EQ(Z[QStringLiteral("ZEIT")].toDouble(), RoundMoney(K[QStringLiteral("Zeitwert")].toDouble()));
        EXPECT_EQ(Z[QStringLiteral("KONTO")].toString(), K[QStringLiteral("Erloeskonto")].toString());
        EXPECT_EQ(Z[QStringLiteral("VERWEIS")].toString(), K[QStringLiteral("Verweis")].toString());
        // P20 is a price column by name and width but carries the number of Einproben, so it must
        // not be treated as a twentieth price.
        EXPECT_EQ(Z[QStringLiteral("P20")].toDouble(), K[QStringLiteral("Einprobe")].toDouble());
        // The first pair names its type for the whole list, the others are converted to it. The
        // columns resemble their fields in name except BELJUM, which carries VerweisListe.
        for (const auto& [Spalte, Feld] : {std::pair{"ABTEILUNG", "Abteilung"}, {"PRIVAT", "Privat"}, {"KENNER", "Kenner"},
                                           {"KRONEN", "Kronen"}, {"BELJUM", "VerweisListe"}, {"MAXMENGE", "MaxMenge"}})
            EXPECT_EQ(Z[QLatin1String(Spalte)].toDouble(), K[QLatin1String(Feld)].toDouble()) << Spalte;
        // The material-proof group is written only when it is set.
        const int Gruppe = K[QStringLiteral("MNGruppe")].toInt();
        // B120 has group 0 and must leave the column empty, which reads as null; a written 0 would
        // fail here. B121 and B122 carry 1 and 2.
        if (Gruppe > 0)
            EXPECT_EQ(Z[QStringLiteral("MATNACHW")].toInt(), Gruppe);
        else
            EXPECT_TRUE(Z[QStringLiteral("MATNACHW")].isNull());
    }

    QFile Inhalt(Tree.Path(QStringLiteral("ziel/Dentnorm.inh")));
    ASSERT_TRUE(Inhalt.open(QIODevice::ReadOnly));
    const QByteArray B = Inhalt.readAll();
    // Ten price names and the line "Alle 10 Preise", each ended by CR and LF, the last one too.
    EXPECT_EQ(B.count("\r\n"), 11);
    EXPECT_TRUE(B.endsWith("Alle 10 Preise\r\n"));
    EXPECT_TRUE(B.startsWith("1. Preis\r\n2. Preis\r\n"));
}

// The import's rules on existing and new rows, each on one row of the file.
TEST_F(ArtikelAustausch, ImportRulesOnPricesCrownsProofGroupsAccountsAndApostrophes)
{
    // These values stand where the file's row has zeros or no usable account, so that a field
    // overwritten by mistake shows. Preis5 is there to be replaced.
    Artikel(VozevaRaved, 1, QStringLiteral("Z0001"), {{QStringLiteral("Kronen"), 3}, {QStringLiteral("MNGruppe"), 7},
                                                       {QStringLiteral("Erloeskonto"), 8400}, {QStringLiteral("Preis5"), 1.0}});
    QJsonArray Zeilen;
    // Each of KRONEN 0, MATNACHW 0 and KONTO "x1" must leave the stored value alone; the name and
    // the prices of the same row are taken.
    QJsonObject Bestehend{{QStringLiteral("NUMMER"), QStringLiteral("Z0001")}, {QStringLiteral("BEZEICH"), S_("Brücke")},
                          {QStringLiteral("KRONEN"), 0}, {QStringLiteral("MATNACHW"), 0}, {QStringLiteral("KONTO"), QStringLiteral("x1")}};
    for (int p = 1; p <= 10; ++p)
        Bestehend[QStringLiteral("P%1").arg(p)] = p + 0.125;
    Zeilen << Bestehend;
    // An apostrophe ends a quoted text in a query or filter, so this number shows whether the
    // lookup treats it as a plain character. The article does not exist yet, and so its crowns and
    // proof group are taken from the file.
    Zeilen << QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("Z'02")}, {QStringLiteral("BEZEICH"), QStringLiteral("Apostroph")},
                          {QStringLiteral("KRONEN"), 2}, {QStringLiteral("MATNACHW"), 4}, {QStringLiteral("KONTO"), QStringLiteral("8401")},
                          {QStringLiteral("ABTEILUNG"), 2}, {QStringLiteral("P3"), 4.444}};
    QuelleSchreiben(Zeilen);

    TdlgArtikelImport D;
    ImportOeffnen(D);
    // The text typed into the box is the bound; it need not be a number on the list. "Z" sorts
    // before Z'02 and Z0001 as their prefix, "Z9999" after both.
    D.cbNummerVon->setEditText(QStringLiteral("Z"));
    D.cbNummerBis->setEditText(QStringLiteral("Z9999"));
    D.cbPreisVon->setCurrentIndex(2);                // "3. Preis" ...
    D.cbPreisAuf->setCurrentIndex(AlleZehnPreise);   // ... but all ten are copied
    D.chbErloeskonto->setChecked(true);
    D.btnOK->click();
    ExpectNothingAsked();

    const QVariantMap Alt = ArtikelLesen(VozevaRaved, 1, QStringLiteral("Z0001"));
    EXPECT_EQ(Alt[QStringLiteral("Bezeichnung")].toString(), S_("Brücke"));
    EXPECT_EQ(Alt[QStringLiteral("Kronen")].toInt(), 3);
    EXPECT_EQ(Alt[QStringLiteral("MNGruppe")].toInt(), 7);
    EXPECT_EQ(Alt[QStringLiteral("Erloeskonto")].toInt(), 8400);  // "x1" is no account
    // P1 to P10 carry 1.125 to 10.125 and land in Preis0 to Preis9, so index p expects p + 1.125
    // after rounding. The chosen "3. Preis" has no effect once the target is the entry for all
    // ten.
    for (int p = 0; p < 10; ++p)
        EXPECT_DOUBLE_EQ(Alt[QStringLiteral("Preis%1").arg(p)].toDouble(), RoundMoney(p + 1.125)) << p;

    const QVariantMap Neu = ArtikelLesen(VozevaRaved, 1, QStringLiteral("Z'02"));
    // Stops the test if the row was not found, since the false, zero or empty values of a missing
    // row would make the checks below misleading.
    ASSERT_FALSE(Neu.isEmpty());
    EXPECT_EQ(Neu[QStringLiteral("Kronen")].toInt(), 2);
    EXPECT_EQ(Neu[QStringLiteral("MNGruppe")].toInt(), 4);
    EXPECT_EQ(Neu[QStringLiteral("Erloeskonto")].toInt(), 8401);
    EXPECT_EQ(Neu[QStringLiteral("Abteilung")].toInt(), 2);
    // No column of the file carries MatBuch or Packing. The import sets them itself on an article
    // it creates: the first on, the second off.
    EXPECT_TRUE(Neu[QStringLiteral("MatBuch")].toBool());
    EXPECT_FALSE(Neu[QStringLiteral("Packing")].toBool());
    // P3 with 4.444 goes to Preis2, one index lower, and is rounded to 4.44.
    EXPECT_DOUBLE_EQ(Neu[QStringLiteral("Preis2")].toDouble(), 4.44);
}

// Files of older exports group their columns by type; the import goes by the
// column names, so both orders give the same rows.
TEST_F(ArtikelAustausch, FilesInTheInterchangeOrderAndGroupedByTypeImportAlike)
{
    // A value for each field the two layouts have in common, P20 and BELJUM included, so that a
    // column read by position instead of by name would give a wrong field.
    QJsonObject Zeile{{QStringLiteral("NUMMER"), QStringLiteral("Z0001")}, {QStringLiteral("BEZEICH"), S_("Brücke")},
                      {QStringLiteral("ZUSATZ"), QStringLiteral("lang")}, {QStringLiteral("ABTEILUNG"), 2},
                      {QStringLiteral("PRIVAT"), 1}, {QStringLiteral("ZEIT"), 1.25}, {QStringLiteral("KENNER"), 1},
                      {QStringLiteral("KRONEN"), 3}, {QStringLiteral("MAXMENGE"), 4}, {QStringLiteral("KONTO"), QStringLiteral("8400")},
                      {QStringLiteral("MATNACHW"), 5}, {QStringLiteral("BELJUM"), 2}, {QStringLiteral("VERWEIS"), QStringLiteral("0101")},
                      {QStringLiteral("P20"), 3}};
    for (int p = 1; p <= 10; ++p)
        Zeile[QStringLiteral("P%1").arg(p)] = p + 0.5;
    // Each layout goes to a list of its own. Otherwise the second pass would find the article of
    // the first and could pass on values that were already there.
    const struct {
        const char* Name;
        TSpaltenFolge Folge;
        int Liste;
    } Faelle[] = {{"interchange order", TSpaltenFolge::Austausch, 1}, {"grouped by type", TSpaltenFolge::NachTyp, 2}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        QDir().mkpath(QFileInfo(Quelle()).path());
        QFile::remove(Quelle());
        // No content file is written here. ArtikelImportieren manages without one; it is the
        // dialog that insists on it when opening.
        DbfSchreiben(Quelle(), AustauschFelder(F.Folge), {Zeile});
        TTable Katalog;
        LaborkatalogOeffnen(Katalog);
        TAustauschAuftrag A;
        A.Liste = F.Liste;
        A.VonNummer = QStringLiteral("Z");
        A.BisNummer = QStringLiteral("Z9999");
        // With -1, which is no entry of the type box, a call that goes past the dialog still takes
        // this article with Kenner 1.
        A.ArtikelTyp = -1;
        A.PreisAuf = AlleZehnPreise;
        // The ten switches of the options, all on, so that a missing field points to the column
        // mapping and not to a switched-off group.
        A.Optionen = {true, true, true, true, true, true, true, true, true, true};
        // The return value is the number of rows taken. The empty reporter at the end means no
        // progress calls and no way to stop the run.
        EXPECT_EQ(ArtikelImportieren(Katalog, Quelle(), A, {}), 1);
        const QVariantMap K = ArtikelLesen(VozevaRaved, F.Liste, QStringLiteral("Z0001"));
        ASSERT_FALSE(K.isEmpty());
        // Whole numbers, decimals and texts are compared in their text form, which spares a check
        // for each type; 1.5 is compared as "1.5".
        for (const auto& [Feld, Wert] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"Bezeichnung", S_("Brücke")}, {"Zusatz", QStringLiteral("lang")}, {"Abteilung", 2}, {"Privat", 1},
                 {"Zeitwert", 1.25}, {"Kenner", 1}, {"Kronen", 3}, {"MaxMenge", 4}, {"Erloeskonto", 8400},
                 {"MNGruppe", 5}, {"VerweisListe", 2}, {"Verweis", QStringLiteral("0101")}, {"Einprobe", 3},
                 {"Preis0", 1.5}, {"Preis9", 10.5}})
            EXPECT_EQ(K[QLatin1String(Feld)].toString(), Wert.toString()) << Feld;
    }
}

// The import writes in one transaction: an engine error part way leaves the
// catalogue as it was, however many rows came before; "Abbruch" keeps the
// rows walked until then.
TEST_F(ArtikelAustausch, AnEngineErrorPartWayLeavesTheCatalogueAsItWasAndAnAbortKeepsTheRowsTaken)
{
    QJsonArray Zeilen;
    // The number is padded to four digits, T0000 to T1199, so the rows sort as text in the same
    // order as by count and lie inside the range T to T9999.
    for (int i = 0; i < 1200; ++i)
        Zeilen << QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'))},
                              {QStringLiteral("BEZEICH"), QStringLiteral("Neu")}, {QStringLiteral("P1"), 1.0}};
    QuelleSchreiben(Zeilen);
    const QString Vorher = Abbild(VozevaRaved);
    // In each case one of the two counters is -1 and so switched off, since neither the posts nor
    // the rows ever count to -1. Behalten is the number of new rows expected afterwards.
    const struct {
        const char* Name;
        int Fehler, Abbruch;
        int Behalten;
    } Faelle[] = {{"engine error at row 1100", 1100, -1, 0}, {"abort after row 700", -1, 700, 700}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        TTable Katalog;
        LaborkatalogOeffnen(Katalog);
        int Gebucht = 0;
        // Runs before a row is stored and throws on the 1100th post. 1099 rows have been posted by
        // then and must all disappear again.
        Katalog.BeforePost = [&](TDataSet&) {
            if (++Gebucht == F.Fehler)
                throw EDatabaseError(QStringLiteral("Schreibfehler"));
        };
        bool Abbruch = false;
        TAustauschMelder M;
        // The transfer looks at the flag through this pointer, so the variable has to outlive the
        // call. Setting it in the progress callback is how a test, or a button, stops the run.
        M.Abbruch = &Abbruch;
        // The call with Gesamt true reports the total, not a row, and must not trigger the stop.
        // After the report of row 700 the flag is true, and the run ends with 700 rows taken.
        M.Fortschritt = [&](int Wert, bool Gesamt) { Abbruch = !Gesamt && Wert == F.Abbruch; };
        TAustauschAuftrag A;
        A.Liste = 3;
        A.VonNummer = QStringLiteral("T");
        A.BisNummer = QStringLiteral("T9999");
        A.ArtikelTyp = -1;
        // The engine's error must reach the caller unchanged; an import that swallowed it and
        // returned a count would let the dialog report success.
        if (F.Fehler > 0)
            EXPECT_THROW(ArtikelImportieren(Katalog, Quelle(), A, M), EDatabaseError);
        else
            EXPECT_EQ(ArtikelImportieren(Katalog, Quelle(), A, M), F.Abbruch);
        Katalog.Close();
        if (F.Behalten == 0) {
            EXPECT_EQ(Abbild(VozevaRaved), Vorher);
        }
        // Counts the growth since Vorher, in case the demonstration data already hold such a name.
        // Vorher is taken once before both cases, so the second also depends on the first having
        // left nothing behind.
        EXPECT_EQ(Abbild(VozevaRaved).count(QStringLiteral("|Neu|")) - Vorher.count(QStringLiteral("|Neu|")), F.Behalten);
    }
}

TEST_F(ArtikelAustausch, SingleGroupsMoveOnePriceAndMissingRowsAreNotCreatedWhenNotWanted)
{
    // Preis3 is the target and must change from 6 to 7.78; Preis0 stays at 5 and would reveal a
    // price written to the wrong place.
    Artikel(VozevaRaved, 1, QStringLiteral("Z0001"), {{QStringLiteral("Preis0"), 5.0}, {QStringLiteral("Preis3"), 6.0}});
    QuelleSchreiben({QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("Z0001")}, {QStringLiteral("P2"), 7.777}},
                     QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("Z0002")}, {QStringLiteral("BEZEICH"), QStringLiteral("Neu")}}});
    TdlgArtikelImport D;
    ImportOeffnen(D);
    // The two boxes count alike but name different things: index 1 is the file's second column,
    // P2, and index 3 is the catalogue's Preis3.
    D.cbPreisVon->setCurrentIndex(1);  // P2
    D.cbPreisAuf->setCurrentIndex(3);  // Preis3
    D.chbNeuanlage->setChecked(false);
    D.btnOK->click();
    const QVariantMap Z = ArtikelLesen(VozevaRaved, 1, QStringLiteral("Z0001"));
    EXPECT_DOUBLE_EQ(Z[QStringLiteral("Preis3")].toDouble(), 7.78);
    EXPECT_DOUBLE_EQ(Z[QStringLiteral("Preis0")].toDouble(), 5.0);
    EXPECT_TRUE(ArtikelLesen(VozevaRaved, 1, QStringLiteral("Z0002")).isEmpty());
}

TEST_F(ArtikelAustausch, ARangeWhoseStartLiesAboveItsEndTransfersNothingAndStillReportsSuccess)
{
    QuelleSchreiben({QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("0010")}, {QStringLiteral("BEZEICH"), QStringLiteral("Anders")}}});
    const QString Vorher = Abbild(VozevaRaved);
    TdlgArtikelImport D;
    ImportOeffnen(D);
    // Turned off after the opening, because this test wants to see the closing message.
    D.Silent = false;
    // 0010 lies between 0001 and 9999, so an import that swapped the bounds by itself would take
    // the row and change the catalogue's picture.
    D.cbNummerVon->setEditText(QStringLiteral("9999"));
    D.cbNummerBis->setEditText(QStringLiteral("0001"));
    D.btnOK->click();
    EXPECT_EQ(Abbild(VozevaRaved), Vorher);
    EXPECT_EQ(MsgTexts(), QStringList{Erfolg});
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(D.ModalResult(), mrOk);
}

TEST_F(ArtikelAustausch, AShortContentFileOffersOnlyItsLinesAsSourceGroups)
{
    QuelleSchreiben({QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("0010")}}},
                    {QStringLiteral("Kasse"), QStringLiteral("Privat"), S_("Großkunde")});
    TdlgArtikelImport D;
    ImportOeffnen(D);
    QStringList Gruppen;
    for (int i = 0; i < D.cbPreisVon->count(); ++i)
        Gruppen << D.cbPreisVon->itemText(i);
    // Neither empty entries nor standard names may fill up the list: an entry without a line in
    // the content file would offer a price the source does not describe.
    EXPECT_EQ(Gruppen, (QStringList{QStringLiteral("Kasse"), QStringLiteral("Privat"), S_("Großkunde")}));
    // The target box lists the catalogue's ten prices and the entry for all of them. The three
    // names in the source do not shorten it.
    EXPECT_EQ(D.cbPreisAuf->count(), 11);
    EXPECT_EQ(D.cbPreisAuf->itemText(10), QStringLiteral("Alle 10 Preise"));
}

TEST_F(ArtikelAustausch, TheHeadlessSequenceReportsOneTotalThenOneCallPerRowWithoutAnyWindow)
{
    QJsonArray Zeilen;
    for (int i = 0; i < 5; ++i)
        Zeilen << QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("H%1").arg(i)}, {QStringLiteral("P1"), i}};
    // The files lie in the Import folder below the program, because this test sets no path itself
    // and leaves it to btnImport to fill in the default.
    QDir().mkpath(Tree.ProgramDir() + QStringLiteral("/Import"));
    DbfSchreiben(Tree.ProgramDir() + QStringLiteral("/Import/Dentnorm.dbf"), AustauschFelder(), Zeilen);
    InhaltSchreiben(Tree.ProgramDir() + QStringLiteral("/Import/Dentnorm.inh"), PreisgruppenNamen());

    TdlgArtikelImport D;
    D.Silent = true;
    QList<std::pair<int, bool>> Aufrufe;
    // With Gesamt true the value is the total for the gauge, otherwise the number of the row just
    // walked, counted from 1. The sender is the dialog, so one handler can serve several of them.
    D.OnProgress = [&](QObject* Sender, int Wert, bool Gesamt) {
        EXPECT_EQ(Sender, &D);
        Aufrufe << std::pair{Wert, Gesamt};
    };
    // Direction, list and type are set before the file is opened, the reverse of ImportOeffnen.
    // They have to survive the opening, or the rows would not arrive in list 3.
    D.cbAuswahl->setCurrentIndex(0);
    D.cbListe->setCurrentIndex(3);
    D.cbArtikelTyp->setCurrentIndex(0);
    D.btnImport->click();
    D.btnOpen->click();
    D.btnOK->click();
    // btnOpen is a switch: the first click opened the file, this one closes it again, as the check
    // on DateiOffen below confirms.
    D.btnOpen->click();
    EXPECT_FALSE(D.isVisible());
    EXPECT_FALSE(D.DateiOffen());
    ExpectNothingAsked();
    const QList<std::pair<int, bool>> Erwartet{{5, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}};
    EXPECT_EQ(Aufrufe, Erwartet);
    EXPECT_FALSE(ArtikelLesen(VozevaRaved, 3, QStringLiteral("H4")).isEmpty());
}

TEST_F(ArtikelAustausch, AnExportOntoTheDefaultTargetReplacesTheFileWhole)
{
    const QString Ziel = Tree.ProgramDir() + QStringLiteral("/Export/DENTNORM.DBF");
    QDir().mkpath(QFileInfo(Ziel).path());
    QJsonArray Alt;
    // Forty old rows against the 21 to be exported, all with numbers starting with X. If the file
    // were overwritten in place or appended to, old rows would be left and be found.
    for (int i = 0; i < 40; ++i)
        Alt << QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("X%1").arg(i)}};
    DbfSchreiben(Ziel, AustauschFelder(), Alt);
    InhaltSchreiben(Tree.ProgramDir() + QStringLiteral("/Export/DENTNORM.INH"), {QStringLiteral("alt")});

    TdlgArtikelImport D;
    D.Silent = true;
    D.cbAuswahl->setCurrentIndex(1);
    // In export mode the same button proposes the default target, with the file name in mixed case
    // although the existing file is in upper case.
    D.btnImport->click();
    EXPECT_EQ(QFileInfo(D.edPfad->text()).fileName(), QStringLiteral("Dentnorm.dbf"));
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Bestehende Daten"));
    D.btnOpen->click();
    D.cbListe->setCurrentIndex(1);
    D.cbArtikelTyp->setCurrentIndex(5);
    D.btnOK->click();

    const QJsonArray Zeilen = DbfLesen(Ziel)[QStringLiteral("rows")].toArray();
    EXPECT_EQ(Zeilen.size(), 21);  // list 1 of the demonstration data
    for (const QJsonValue& V : Zeilen)
        EXPECT_FALSE(V.toObject()[QStringLiteral("NUMMER")].toString().startsWith(QLatin1Char('X')));
    // The export takes over the spelling of the files already there, so that no second pair
    // differing only in case appears. Hidden files are listed as well, to catch a forgotten
    // temporary one.
    EXPECT_EQ(QDir(QFileInfo(Ziel).path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("DENTNORM.DBF"), QStringLiteral("DENTNORM.INH")}));
    EXPECT_EQ(ReadFileBytes(Tree.ProgramDir() + QStringLiteral("/Export/DENTNORM.INH")).count("\r\n"), 11);
}

// After an export the user may edit the written file: "Speichern" keeps a
// pending edit, "Abbruch" drops it when the user says so; both close the
// dialog.
TEST_F(ArtikelAustausch, TheEditPageSavesOrDropsAPendingEditOfTheExportedFile)
{
    Artikel(VozevaRaved, 0, QStringLiteral("B120"), {{QStringLiteral("Bezeichnung"), QStringLiteral("Alt")}});
    const QString Ziel = Tree.Path(QStringLiteral("ziel/Dentnorm.dbf"));
    QDir().mkpath(QFileInfo(Ziel).path());
    // Both passes use the same target. The export at the start of the second writes "Alt" anew, so
    // neither pass depends on what the other saved.
    for (bool Speichern : {false, true}) {
        SCOPED_TRACE(Speichern ? "Speichern" : "Abbruch");
        TdlgArtikelImport D;
        D.cbAuswahl->setCurrentIndex(1);
        D.edPfad->setText(Ziel);
        ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Bestehende Daten"));
        D.btnOpen->click();
        D.cbListe->setCurrentIndex(0);
        ExpectQuestion(QStringLiteral("Yes"), QString::fromUtf8("Möchten Sie die Daten nachträglich noch bearbeiten?"));
        D.btnOK->click();
        ASSERT_NE(D.dsDatei.DataSet(), nullptr);
        EXPECT_EQ(D.PageControl1->currentWidget(), D.tshBearbeiten);
        // The first page is hidden while the exported file is being edited, leaving no way back to
        // the settings of the finished run.
        EXPECT_FALSE(D.PageControl1->isTabVisible(0));
        TDataSet& Datei = *D.dsDatei.DataSet();
        Datei.First();
        // The row is changed but not posted. It is this pending state that saving has to store and
        // "Abbruch" has to ask about.
        Datei.Edit();
        Datei.FieldByName(QStringLiteral("BEZEICH")).SetAsString(S_("Geändert"));
        if (!Speichern)
            ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        (Speichern ? D.BitBtn2 : D.BitBtn3)->click();
        // BitBtn2 saves and ends with mrOk, BitBtn3 gives up and ends with mrCancel. Saving asks
        // nothing, hence the question is scripted for the other way alone.
        EXPECT_EQ(D.ModalResult(), Speichern ? mrOk : mrCancel);
        const QJsonArray Zeilen = DbfLesen(Ziel)[QStringLiteral("rows")].toArray();
        ASSERT_EQ(Zeilen.size(), 1);
        EXPECT_EQ(Zeilen[0].toObject()[QStringLiteral("BEZEICH")].toString(), Speichern ? S_("Geändert") : QStringLiteral("Alt"));
    }
}

// Rows of the exported file edited and stored by a row change belong to the
// page's "Speichern" like the pending one: "Abbruch", Esc and the close box
// ask, "Nein" leaves the file as the export wrote it, "Abbrechen" stays.
// "Starten (F4)" and F4 do not export again over the edits meanwhile.
TEST_F(ArtikelAustausch, EditsOfTheExportedFileReachItOnlyBySaving)
{
    // Two articles, so that the Down key later has a second row to go to; it is leaving the first
    // row that stores it.
    for (const char* Nr : {"B120", "B121"})
        Artikel(VozevaRaved, 0, QLatin1String(Nr), {{QStringLiteral("Bezeichnung"), QStringLiteral("Alt")}});
    struct Fall {
        const char* Weg;
        const char* Antwort;
        bool Gespeichert;
    };
    // "Abort" is the answer that keeps the window open. Its case leaves a second time with "No",
    // so it ends unsaved like the others; only "Yes" brings the edit into the file.
    const Fall Faelle[] = {{"Abbruch", "No", false}, {"Esc", "Abort", false}, {"Esc", "Yes", true},
                           {"Schließfeld", "No", false}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(std::string(F.Weg) + " " + F.Antwort);
        TdlgArtikelImport D;
        const QString Ziel = ExportOeffnen(D);
        // The offer to edit the file comes at the end of a run that is not silent; the silent
        // export in the first test ends without such a question.
        D.Silent = false;
        ExpectQuestion(QStringLiteral("Yes"), QString::fromUtf8("Möchten Sie die Daten nachträglich noch bearbeiten?"));
        D.btnOK->click();
        ASSERT_EQ(D.PageControl1->currentWidget(), D.tshBearbeiten);
        // Drops the messages recorded so far, so that the counts below refer to the editing alone.
        TestResponder().Reset();
        D.show();
        D.activateWindow();
        QApplication::setActiveWindow(&D);
        // Key presses and the focus widget work as for a user only in the active window, so the
        // test waits for it before touching the grid.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
        TDBGrid* G = D.grdDatei;
        int Spalte = -1;
        for (size_t i = 0; i < G->Model().Columns().size(); ++i)
            if (G->Model().Columns()[i].FieldName.compare(QLatin1String("BEZEICH"), Qt::CaseInsensitive) == 0)
                Spalte = static_cast<int>(i);
        ASSERT_GE(Spalte, 0);
        const QModelIndex Zelle = G->model()->index(0, Spalte);
        // A cell outside the visible part has its rectangle outside the viewport, and the click
        // would miss it.
        G->scrollTo(Zelle);
        QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(Zelle).center());
        QTest::keyClick(G, Qt::Key_F2);
        // F2 opens the cell's editor, which takes the focus. If the grid still had it, the typed
        // text would go to the grid and not into the cell.
        QWidget* Editor = QApplication::focusWidget();
        ASSERT_NE(Editor, G);
        // Selecting everything first makes the typed text replace the old name instead of being
        // added to it.
        QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Editor, QStringLiteral("Neu"));
        QTest::keyClick(Editor, Qt::Key_Return);
        QTest::keyClick(G, Qt::Key_Down);  // the row change stores the row
        EXPECT_FALSE(D.btnOK->isEnabled());
        QTest::keyClick(G, Qt::Key_F4);
        // F4 must not get as far as any message: a second export would write over the edits just
        // stored.
        EXPECT_EQ(MsgTexts(), QStringList());
        // Reads the file from disk on each call. The grid's data set already shows the edited row,
        // so it could not tell whether the file was touched.
        const auto Bezeichnungen = [&Ziel] {
            QStringList L;
            for (const QJsonValue& V : DbfLesen(Ziel)[QStringLiteral("rows")].toArray())
                L << V.toObject()[QStringLiteral("BEZEICH")].toString();
            return L;
        };
        EXPECT_EQ(Bezeichnungen(), (QStringList{QStringLiteral("Alt"), QStringLiteral("Alt")}));

        // Kept as a lambda because the "Abort" case has to leave twice by the same way.
        const auto Verlassen = [&] {
            const QString W = QLatin1String(F.Weg);
            if (W == QLatin1String("Esc"))
                QTest::keyClick(G, Qt::Key_Escape);
            else if (W == QLatin1String("Abbruch"))
                QTest::mouseClick(D.BitBtn3, Qt::LeftButton);
            else
                D.close();
        };
        ExpectQuestion(QLatin1String(F.Antwort), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
        Verlassen();
        // One question per attempt. Two would mean that the button and the closing of the window
        // each ask for themselves.
        EXPECT_EQ(MsgTexts().size(), 1);
        if (QLatin1String(F.Antwort) == QLatin1String("Abort")) {
            EXPECT_TRUE(D.isVisible());
            ExpectQuestion(QStringLiteral("No"), QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"));
            Verlassen();
        }
        EXPECT_FALSE(D.isVisible());
        EXPECT_EQ(Bezeichnungen(), (QStringList{F.Gespeichert ? QStringLiteral("Neu") : QStringLiteral("Alt"),
                                                QStringLiteral("Alt")}));
        EXPECT_EQ(QDir(QFileInfo(Ziel).path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("~")),
                  QStringList());
        TestResponder().Reset();
    }
}

// On import the rows of the file can be corrected on "Datei bearbeiten"
// before the start: the import takes the corrected row, and the chosen file
// itself stays as it came.
TEST_F(ArtikelAustausch, ARowEditedOnTheEditPageIsImportedAndTheChosenFileStaysUntouched)
{
    QuelleSchreiben({QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("Z0001")}, {QStringLiteral("BEZEICH"), QStringLiteral("Tippfeler")},
                                 {QStringLiteral("P1"), 1.0}},
                     QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("Z0002")}, {QStringLiteral("BEZEICH"), QStringLiteral("Zweite")},
                                 {QStringLiteral("P1"), 2.0}}});
    TdlgArtikelImport D;
    ImportOeffnen(D);
    D.show();
    D.activateWindow();
    QApplication::setActiveWindow(&D);
    // A click on the tab itself, as a user switches pages, so whatever the dialog does on such a
    // change takes place.
    QTest::mouseClick(D.PageControl1->tabBar(), Qt::LeftButton, {}, D.PageControl1->tabBar()->tabRect(1).center());
    ASSERT_EQ(D.PageControl1->currentWidget(), D.tshBearbeiten);
    TDBGrid* G = D.grdDatei;
    int Spalte = -1;
    for (size_t i = 0; i < G->Model().Columns().size(); ++i)
        if (G->Model().Columns()[i].FieldName.compare(QLatin1String("BEZEICH"), Qt::CaseInsensitive) == 0)
            Spalte = static_cast<int>(i);
    ASSERT_GE(Spalte, 0);
    const QModelIndex Zelle = G->model()->index(0, Spalte);
    // The page has only just become visible. Its layout must be done before the cell's rectangle
    // is asked for, otherwise the click lands beside it.
    QApplication::processEvents();
    G->scrollTo(Zelle);
    QTest::mouseClick(G->viewport(), Qt::LeftButton, {}, G->visualRect(Zelle).center());
    QTest::keyClick(G, Qt::Key_F2);
    QWidget* Editor = QApplication::focusWidget();
    ASSERT_NE(Editor, nullptr);
    ASSERT_NE(Editor, G);
    QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Editor, QStringLiteral("Tippfehler"));
    QTest::keyClick(Editor, Qt::Key_Return);
    QTest::keyClick(G, Qt::Key_Down);  // leaving the row stores it
    D.btnOK->click();

    EXPECT_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("Z0001"))[QStringLiteral("Bezeichnung")].toString(),
              QStringLiteral("Tippfehler"));
    EXPECT_EQ(ArtikelLesen(VozevaRaved, 1, QStringLiteral("Z0002"))[QStringLiteral("Bezeichnung")].toString(),
              QStringLiteral("Zweite"));
    // Read again from disk: the typing error must still be there, although the import has already
    // taken the corrected name.
    const QJsonArray Quellzeilen = DbfLesen(Quelle())[QStringLiteral("rows")].toArray();
    ASSERT_EQ(Quellzeilen.size(), 2);
    EXPECT_EQ(Quellzeilen[0].toObject()[QStringLiteral("BEZEICH")].toString(), QStringLiteral("Tippfeler"));
}

// One price group exported: the catalogue's chosen price goes into the
// file's chosen column, and no other column gets a price.
TEST_F(ArtikelAustausch, ASinglePriceGroupGoesFromTheChosenPriceIntoTheChosenColumn)
{
    QVariantMap W{{QStringLiteral("Kenner"), 0}};
    // Each price has its own value, 10 to 19, so the one found in the file tells which price it
    // came from: 12 can only be Preis2.
    for (int p = 0; p < 10; ++p)
        W[QStringLiteral("Preis%1").arg(p)] = 10.0 + p;
    Artikel(VozevaRaved, 0, QStringLiteral("B130"), W);
    TdlgArtikelImport D;
    const QString Ziel = ExportOeffnen(D);
    ASSERT_TRUE(D.DateiOffen());
    D.cbArtikelTyp->setCurrentIndex(5);
    D.cbNummerVon->setEditText(QStringLiteral("B130"));
    D.cbNummerBis->setEditText(QStringLiteral("B130"));
    D.chbPreis->setChecked(true);
    D.cbPreisVon->setCurrentIndex(2);  // the catalogue's third price (12,00) ...
    D.cbPreisAuf->setCurrentIndex(5);  // ... into the file's sixth column
    D.btnOK->click();
    const QJsonArray Zeilen = DbfLesen(Ziel)[QStringLiteral("rows")].toArray();
    ASSERT_EQ(Zeilen.size(), 1);
    const QJsonObject Z = Zeilen[0].toObject();
    EXPECT_EQ(Z[QStringLiteral("NUMMER")].toString(), QStringLiteral("B130"));
    for (int Spalte = 1; Spalte <= 10; ++Spalte) {
        SCOPED_TRACE(Spalte);
        const QJsonValue P = Z[QStringLiteral("P%1").arg(Spalte)];
        // Index 5 of the target box is the column P6. The other nine may be empty or zero, as both
        // mean that no price was written.
        if (Spalte == 6)
            EXPECT_DOUBLE_EQ(P.toDouble(), 12.0);
        else
            EXPECT_TRUE(P.isNull() || P.toDouble() == 0.0) << P.toDouble();
    }
}

// On export the number drop-downs offer the numbers the chosen article type
// exports, not every row of the list.
TEST_F(ArtikelAustausch, TheExportsNumberListsOfferOnlyTheChosenArticleType)
{
    Artikel(VozevaRaved, 0, QStringLiteral("B120"), {{QStringLiteral("Kenner"), 0}});
    Artikel(VozevaRaved, 0, QStringLiteral("M120"), {{QStringLiteral("Kenner"), 1}, {QStringLiteral("Abteilung"), 0}});
    TdlgArtikelImport D;
    ExportOeffnen(D);
    ASSERT_TRUE(D.DateiOffen());
    // Type 0 takes Kenner 0, type 1 takes Kenner 1 with Abteilung 0, so each of the two articles
    // is on offer under exactly one of these types.
    const struct {
        int Typ;
        const char *Drin, *Nicht;
    } Faelle[] = {{0, "B120", "M120"}, {1, "M120", "B120"}};
    for (const auto& C : Faelle) {
        SCOPED_TRACE(C.Typ);
        D.cbArtikelTyp->setCurrentIndex(C.Typ);
        for (QComboBox* Liste : {D.cbNummerVon, D.cbNummerBis}) {
            // Looked up by the entry's data, which is the bare number; the visible text also
            // carries the article's name and would not match.
            EXPECT_GE(Liste->findData(QLatin1String(C.Drin)), 0);
            EXPECT_LT(Liste->findData(QLatin1String(C.Nicht)), 0);
        }
    }
}

// A file that cannot be read is named in the error; nothing is reported as
// done and the catalogue stays as it was.
TEST_F(ArtikelAustausch, AnUnreadableOrTruncatedFileShowsItsErrorAndChangesNothing)
{
    QJsonArray Zeilen;
    for (int i = 0; i < 6; ++i)
        Zeilen << QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("0010")}, {QStringLiteral("BEZEICH"), QStringLiteral("Kaputt")}};
    QuelleSchreiben(Zeilen);
    const QByteArray Ganz = ReadFileBytes(Quelle());
    // A record takes 606 bytes. Cutting two records and 300 bytes more from six leaves three whole
    // ones and about half of the fourth.
    const struct {
        const char* Name;
        QByteArray Inhalt;
    } Faelle[] = {{"no dBase header", QByteArray("kein dBase")},
                  {"cut inside the fourth record", Ganz.left(Ganz.size() - 2 * 606 - 300)}};
    const QString Vorher = Abbild(VozevaRaved);
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Only the data file is replaced; the content file stays valid, so the error can come from
        // nowhere else.
        WriteFileBytes(Quelle(), F.Inhalt);
        TestResponder().Reset();
        TdlgArtikelImport D;
        D.edPfad->setText(Quelle());
        D.btnOpen->click();
        EXPECT_FALSE(D.DateiOffen());
        const QString Texte = MsgTexts().join(QLatin1Char('\n'));
        EXPECT_TRUE(Texte.contains(QStringLiteral("DENTNORM.DBF"))) << Texte.toStdString();
        EXPECT_FALSE(Texte.contains(Erfolg));
        // The transfer itself refuses the file as well.
        TTable Katalog;
        LaborkatalogOeffnen(Katalog);
        TAustauschAuftrag A;
        A.Liste = 1;
        A.VonNummer = QStringLiteral("0");
        A.BisNummer = QStringLiteral("9999");
        EXPECT_THROW(ArtikelImportieren(Katalog, Quelle(), A, {}), EDBFError);
        // For the cut file this also covers the three complete records at its start: they may not
        // stay in the catalogue when a later one cannot be read.
        EXPECT_EQ(Abbild(VozevaRaved), Vorher);
    }
}

TEST_F(ArtikelAustausch, AFailingWriteKeepsTheOlderTargetAndNeverShowsTheSuccessText)
{
    const QString Ordner = Tree.Path(QStringLiteral("nurlesen"));
    const QString Ziel = Ordner + QStringLiteral("/Dentnorm.dbf");
    QDir().mkpath(Ordner);
    DbfSchreiben(Ziel, AustauschFelder(), {QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("ALT")}}});
    InhaltSchreiben(Ordner + QStringLiteral("/Dentnorm.inh"), {QStringLiteral("alt")});
    const QByteArray AltDbf = ReadFileBytes(Ziel), AltInh = ReadFileBytes(Ordner + QStringLiteral("/Dentnorm.inh"));

    TdlgArtikelImport D;
    D.cbAuswahl->setCurrentIndex(1);
    D.edPfad->setText(Ziel);
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Bestehende Daten"));
    D.btnOpen->click();
    D.cbListe->setCurrentIndex(1);
    D.cbArtikelTyp->setCurrentIndex(5);
    {
        // A folder without write permission, and for root (whom file modes
        // do not stop) a write limit far below the new file's size.
        QFile::setPermissions(Ordner, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Far below what the export needs: the 21 articles of list 1 take 21 * 606 = 12726 bytes
        // in records alone. The limit ends with this block, before the results are read.
        FileSizeLimit Grenze(4096);
        D.btnOK->click();
        // Without write permission on the folder its files could not be deleted when the test's
        // data are cleared away.
        QFile::setPermissions(Ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString Texte = MsgTexts().join(QLatin1Char('\n'));
    EXPECT_FALSE(Texte.contains(Erfolg)) << Texte.toStdString();
    EXPECT_TRUE(Texte.contains(QStringLiteral("Dentnorm"))) << Texte.toStdString();
    EXPECT_EQ(ReadFileBytes(Ziel), AltDbf);
    EXPECT_EQ(ReadFileBytes(Ordner + QStringLiteral("/Dentnorm.inh")), AltInh);
    // The two older files and nothing else; a temporary file left by the failed write would be a
    // third.
    EXPECT_EQ(QDir(Ordner).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_NE(D.ModalResult(), mrOk);
}

// An entry picked with the mouse from the open number list shows number and
// name, the field keeps the number: the export starts at that row.
TEST_F(ArtikelAustausch, AnExportFromANumberPickedInTheListStartsAtThatRow)
{
    const QString Ordner = Tree.Path(QStringLiteral("gewaehlt"));
    const QString Ziel = Ordner + QStringLiteral("/Dentnorm.dbf");
    QDir().mkpath(Ordner);
    TdlgArtikelImport D;
    D.Silent = true;
    D.show();
    D.cbAuswahl->setCurrentIndex(1);
    D.edPfad->setText(Ziel);
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Bestehende Daten"));
    D.btnOpen->click();
    D.cbListe->setCurrentIndex(1);
    D.cbArtikelTyp->setCurrentIndex(5);
    QComboBox* Von = D.cbNummerVon;
    // More than two entries, so that the second is neither the first nor the last and a wrong
    // start shows in the row count.
    ASSERT_GT(Von->count(), 2);
    const QString Zweite = Von->itemData(1).toString();
    Von->showPopup();
    QApplication::processEvents();
    QAbstractItemView* Liste = Von->view();
    QTest::mouseClick(Liste->viewport(), Qt::LeftButton, {}, Liste->visualRect(Liste->model()->index(1, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(Von->currentText(), Zweite);
    D.btnOK->click();
    const QJsonArray Zeilen = DbfLesen(Ziel)[QStringLiteral("rows")].toArray();
    // From the second entry to the end of the list is every row but the first.
    ASSERT_EQ(Zeilen.size(), Von->count() - 1);
    EXPECT_EQ(Zeilen.first().toObject()[QStringLiteral("NUMMER")].toString().trimmed(), Zweite);
}

// "Abbruch" pressed while the export runs: the older, complete file stays,
// no half file is left beside it, and nothing says the transfer succeeded.
TEST_F(ArtikelAustausch, AnExportCancelledWhileRunningKeepsTheOlderFileAndReportsNoSuccess)
{
    const QString Ordner = Tree.Path(QStringLiteral("abbruch"));
    const QString Ziel = Ordner + QStringLiteral("/Dentnorm.dbf");
    QDir().mkpath(Ordner);
    DbfSchreiben(Ziel, AustauschFelder(), {QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("ALT")}}});
    InhaltSchreiben(Ordner + QStringLiteral("/Dentnorm.inh"), {QStringLiteral("alt")});
    const QByteArray AltDbf = ReadFileBytes(Ziel), AltInh = ReadFileBytes(Ordner + QStringLiteral("/Dentnorm.inh"));

    TdlgArtikelImport D;
    D.show();
    D.cbAuswahl->setCurrentIndex(1);
    D.edPfad->setText(Ziel);
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Bestehende Daten"));
    D.btnOpen->click();
    D.cbListe->setCurrentIndex(1);
    D.cbArtikelTyp->setCurrentIndex(5);
    // The click lands while the rows are being written.
    QTimer::singleShot(0, D.btnCancel, [&D] { QTest::mouseClick(D.btnCancel, Qt::LeftButton); });
    // The click returns only when the export is over, so the timer set above can fire only while
    // the export itself processes events, which is the moment to be tested.
    QTest::mouseClick(D.btnOK, Qt::LeftButton);

    const QString Texte = MsgTexts().join(QLatin1Char('\n'));
    EXPECT_FALSE(Texte.contains(Erfolg)) << Texte.toStdString();
    EXPECT_EQ(ReadFileBytes(Ziel), AltDbf);
    EXPECT_EQ(ReadFileBytes(Ordner + QStringLiteral("/Dentnorm.inh")), AltInh);
    EXPECT_EQ(QDir(Ordner).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_NE(D.ModalResult(), mrOk);
}

TEST_F(ArtikelAustausch, ThePracticeDialogImportsIntoThePracticeCatalogueAndEndsWithItsOwnMessage)
{
    QuelleSchreiben({QJsonObject{{QStringLiteral("NUMMER"), QStringLiteral("P0001")}, {QStringLiteral("BEZEICH"), S_("Füllung")},
                                 {QStringLiteral("ZEIT"), 1.234}, {QStringLiteral("KRONEN"), 5}, {QStringLiteral("P1"), 3.335}}});
    TdlgZaLeiImport D;
    D.edPfad->setText(Quelle());
    D.btnOpen->click();
    ASSERT_TRUE(D.DateiOffen());
    // isHidden asks whether the box itself was hidden. The dialog is not shown in this test, so
    // isVisible would be false for a box that is meant to appear, too.
    EXPECT_TRUE(D.cbArtikelTyp->isHidden());
    D.cbListe->setCurrentIndex(0);
    D.btnOK->click();
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Datentransfer ist abgeschlossen !")});
    const QVariantMap Z = ArtikelLesen(Daruze, 0, QStringLiteral("P0001"), QStringLiteral("ZAARTIKEL.DB"));
    ASSERT_FALSE(Z.isEmpty());
    EXPECT_EQ(Z[QStringLiteral("Bezeichnung")].toString(), S_("Füllung"));
    EXPECT_DOUBLE_EQ(Z[QStringLiteral("Zeitwert")].toDouble(), 1.23);  // hidden, but on
    EXPECT_EQ(Z[QStringLiteral("Kronen")].toInt(), 0);                  // not a practice field
    EXPECT_DOUBLE_EQ(Z[QStringLiteral("Preis0")].toDouble(), 3.34);
}

TEST_F(ArtikelAustausch, MissingFilesAreNamedAndLeaveTheDialogClosed)
{
    TdlgArtikelImport D;
    D.edPfad->setText(Quelle());
    D.btnOpen->click();
    EXPECT_FALSE(D.DateiOffen());
    QDir().mkpath(QFileInfo(Quelle()).path());
    // Now the data file exists, with no rows, and the second click gets as far as the content
    // file. The two messages below thus show the order of the checks.
    DbfSchreiben(Quelle(), AustauschFelder(), {});
    D.btnOpen->click();
    EXPECT_FALSE(D.DateiOffen());
    EXPECT_EQ(MsgTexts(), (QStringList{QStringLiteral("Die Datei \"") + Quelle() + QStringLiteral("\" konnte nicht gefunden werden!"),
                                       QStringLiteral("Die Inhalts-Datei \"") + Tree.Path(QStringLiteral("disk/DENTNORM.inh")) +
                                           QStringLiteral("\" konnte nicht gefunden werden!")}));
    EXPECT_TRUE(D.cbAuswahl->isEnabled());
}

// The dialog opens as wide as its caption with the laboratory's name and the
// whole remembered path need: neither is cut.
TEST_F(ArtikelAustausch, TheImportDialogShowsItsWholeCaptionAndPath)
{
    const QString AlterZusatz = ActiveLabSuffix;
    ActiveLabSuffix = S_(" (Zahntechnisches Labor am Stadtpark Nord GmbH & Co. KG)");
    // Not longer than the test screen's 800 pixels allow.
    Settings.DentnormPfad = QStringLiteral("/srv/netz/labor/austausch/dentnorm/aktuell/2024/jan");
    // Set inside the timer's function. An ASSERT there leaves just that function, so without this
    // flag a dialog that never appeared could go unnoticed.
    bool Gesehen = false;
    // The timer is set before the dialog is shown, because ArtikelImportZeigen returns only when
    // it is closed; the function runs inside its event loop and ends it with reject.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(dlgArtikelImport, nullptr);
        TdlgArtikelImport& D = *dlgArtikelImport;
        QApplication::processEvents();
        Gesehen = true;
        EXPECT_EQ(D.windowTitle(), S_("Leistung/Material importieren") + ActiveLabSuffix);
        EXPECT_GE(D.width(), D.fontMetrics().horizontalAdvance(D.windowTitle()));
        EXPECT_EQ(D.edPfad->text(), Settings.DentnormPfad);
        EXPECT_GE(D.edPfad->width(), D.edPfad->fontMetrics().horizontalAdvance(D.edPfad->text()));
        D.reject();
    });
    ArtikelImportZeigen(nullptr);
    ActiveLabSuffix = AlterZusatz;
    EXPECT_TRUE(Gesehen);
}

TEST(ArtikelTyp, EachEntryPassesItsRows)
{
    // Types 0 to 5 go by Kenner, 1 to 3 also by Abteilung. Types 6 and 7 tell a four-character
    // number starting with B from a five-character one; 8, 9 and 10 look for a first digit 9, 7 or
    // 6, and there an empty number must not pass.
    const struct {
        int Typ, Kenner, Abteilung;
        const char* Nummer;
        bool Passt;
    } Faelle[] = {{0, 0, 1, "0010", true}, {0, 1, 1, "M001", false}, {1, 1, 0, "M001", true}, {1, 1, 1, "M001", false},
                  {2, 1, 1, "M002", true},  {3, 1, 2, "M003", true},  {4, 1, 2, "M003", true}, {4, 0, 2, "0010", false},
                  {5, 1, 0, "M001", true},  {5, 2, 0, "M001", false}, {6, 0, 0, "B123", true}, {6, 0, 0, "B1234", false},
                  {7, 0, 0, "B1234", true}, {7, 1, 0, "B1234", false}, {8, 0, 0, "9123", true}, {9, 0, 0, "7123", true},
                  {10, 0, 0, "6123", true}, {10, 0, 0, "", false},    {8, 0, 0, "", false}};
    for (const auto& F : Faelle) {
        SCOPED_TRACE(testing::Message() << F.Typ << " " << F.Nummer);
        EXPECT_EQ(ArtikelTypPasst(F.Typ, F.Kenner, QString::fromLatin1(F.Nummer), F.Abteilung), F.Passt);
    }
}

}  // namespace

// While an export walks the catalogue it lets messages through for its gauge
// and "Abbruch": Esc, the close box, F4 and "Starten (F4)" arriving then, as
// from a user who gives up waiting or presses again, neither end the window
// under the run nor start a second one. A second run inside the first wrote
// the file over the first one's and reported success twice. "Abbruch" stops
// the run and closes the window once the run is over.
TEST_F(ArtikelAustausch, WhileAnExportRunsNoKeyOrCloseEndsTheWindowOrStartsASecondRun)
{
    const QString Ordner = Tree.Path(QStringLiteral("ziel"));
    const QString Ziel = Ordner + QStringLiteral("/DENTNORM.DBF");
    QDir().mkpath(Ordner);
    // Shared by the reference run and the five ways below, so that they start from the same
    // settings and their files can be compared.
    const auto Oeffnen = [&](TdlgArtikelImport& D) {
        D.show();
        D.cbAuswahl->setCurrentIndex(1);
        D.edPfad->setText(Ziel);
        ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Bestehende Daten"));
        QTest::mouseClick(D.btnOpen, Qt::LeftButton);
        D.cbListe->setCurrentIndex(1);
        D.cbArtikelTyp->setCurrentIndex(5);
    };
    QJsonArray Erwartet;
    {
        TdlgArtikelImport D;
        Oeffnen(D);
        // The reference run is silent and so ends without a question. Its rows are what an
        // undisturbed export gives.
        D.Silent = true;
        QTest::mouseClick(D.btnOK, Qt::LeftButton);
        Erwartet = DbfLesen(Ziel)[QStringLiteral("rows")].toArray();
        ASSERT_GT(Erwartet.size(), 2);
        QFile::remove(Ziel);
    }
    TestResponder().Reset();

    // Abbruch tells whether this way is meant to stop the run; the others must have no effect on
    // it, and the run ends with the success message and the whole file.
    struct Weg {
        const char* Name;
        std::function<void(TdlgArtikelImport&)> Verlassen;
        bool Abbruch;
    };
    const Weg Wege[] = {
        {"Esc", [](TdlgArtikelImport& D) { QTest::keyClick(&D, Qt::Key_Escape); }, false},
        {"Schließfeld", [](TdlgArtikelImport& D) { D.close(); }, false},
        {"F4", [](TdlgArtikelImport& D) { QTest::keyClick(&D, Qt::Key_F4); }, false},
        {"Starten", [](TdlgArtikelImport& D) { QTest::mouseClick(D.btnOK, Qt::LeftButton); }, false},
        {"Abbruch", [](TdlgArtikelImport& D) { QTest::mouseClick(D.btnCancel, Qt::LeftButton); }, true},
    };
    for (const Weg& W : Wege) {
        SCOPED_TRACE(W.Name);
        QFile::remove(Ziel);
        TdlgArtikelImport D;
        Oeffnen(D);
        bool ImLauf = false, OffenNachVerlassen = false;
        // Fires at the first moment the run lets messages through.
        QTimer::singleShot(0, &D, [&] {
            // The status text starts with "[" while the rows are walked. Without this check a
            // timer that fired before or after the run would test nothing.
            ImLauf = D.lblStatus->text().startsWith(QLatin1Char('['));
            W.Verlassen(D);
            // Noted straight after the attempt. The window must still be there for "Abbruch" as
            // well, because it closes only once the run has wound up.
            OffenNachVerlassen = D.isVisible();
        });
        // A completed export ends in a question that contains the success text and offers the
        // editing; "No" declines it, and the window closes. A stopped run does not get that far.
        if (!W.Abbruch)
            ExpectQuestion(QStringLiteral("No"), Erfolg);
        QTest::mouseClick(D.btnOK, Qt::LeftButton);

        EXPECT_TRUE(ImLauf) << "the run let no messages through";
        EXPECT_TRUE(OffenNachVerlassen) << "the window went while the run walked";
        const QStringList Texte = MsgTexts();
        // Exactly one success message: a second would come from a run started inside the first.
        EXPECT_EQ(Texte.filter(Erfolg).size(), W.Abbruch ? 0 : 1) << Texte.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(D.isVisible());
        EXPECT_EQ(D.ModalResult(), W.Abbruch ? mrCancel : mrOk);
        if (!W.Abbruch) {
            // The rows must equal those of the reference run, which shows that the disturbance
            // neither cut the file short nor wrote rows twice.
            EXPECT_EQ(DbfLesen(Ziel)[QStringLiteral("rows")].toArray(), Erwartet);
        }
        TestResponder().Reset();
    }
}
