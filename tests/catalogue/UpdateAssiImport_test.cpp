// The release assistant's article pages driving the real interchange dialog
// over files written by python3-dbf into the program's import folder.
#include "catalogue/TdlgUpdateAssi1.h"

#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "tests/catalogue/AustauschFixture.h"
#include "tests/support/MsgScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Database name under which the tests read and change ARTIKEL.DB.
const QString VozevaRaved = QStringLiteral("VozevaRaved");

QString S_(const char* T)
{
    return QString::fromUtf8(T);
}

// Builds one record for the DBF file. ABTEILUNG follows from KENNER: 1 gives 2, anything else
// gives 1. The tests use KENNER 1 for materials and 0 for services, whatever the letter in the
// number says.
QJsonObject Zeile(const char* Nummer, const char* Name, int Kenner, double P1, double P2)
{
    return QJsonObject{{QStringLiteral("NUMMER"), QString::fromUtf8(Nummer)},
                       {QStringLiteral("BEZEICH"), QString::fromUtf8(Name)},
                       {QStringLiteral("KENNER"), Kenner},
                       {QStringLiteral("ABTEILUNG"), Kenner == 1 ? 2 : 1},
                       {QStringLiteral("P1"), P1},
                       {QStringLiteral("P2"), P2}};
}

// Collects the texts in box order, so a comparison checks the sequence as well as the content.
QStringList Eintraege(const QComboBox* Box)
{
    QStringList L;
    for (int i = 0; i < Box->count(); ++i)
        L << Box->itemText(i);
    return L;
}

// Puts the import files and list names in place before the assistant exists. A test writes its
// files with Datei first and then calls ZurLeistung, because the assistant reads them on entering
// the page.
class UpdateAssiImport : public AustauschTest {
protected:
    void SetUp() override
    {
        AustauschTest::SetUp();
        // The names carry their own index, so a box entry can be traced back to its list number.
        for (int i = 0; i < 16; ++i)
            Settings.ListenNamen[static_cast<size_t>(i)] = QStringLiteral("Liste %1").arg(i);
        // Names in other cases than the assistant asks for: found all the same.
        Ordner = Tree.ProgramDir() + QStringLiteral("/Import");
        QDir().mkpath(Ordner);
    }
    void TearDown() override
    {
        // The assistant goes before the base fixture is taken down, while the folders and tables
        // it works on still stand.
        Dlg.reset();
        AustauschTest::TearDown();
    }

    // Writes the pair that belongs together: the records as .DBF and, under the same base name,
    // the .inh file whose lines name the price columns P1, P2 in that order. These lines reappear
    // as the entries of cbInnung.
    void Datei(const QString& Name, const QJsonArray& Zeilen, const QStringList& Inhalt)
    {
        DbfSchreiben(Ordner + QLatin1Char('/') + Name + QStringLiteral(".DBF"), AustauschFelder(), Zeilen);
        InhaltSchreiben(Ordner + QLatin1Char('/') + Name + QStringLiteral(".inh"), Inhalt);
    }

    // The assistant on the page "Leistung", the factory jumbos counted as installed.
    TdlgUpdateAssi1& ZurLeistung()
    {
        Dlg = std::make_unique<TdlgUpdateAssi1>();
        Dlg->show();
        Dlg->cbSicherung->setChecked(true);
        // Must be set before the second click: with it the assistant goes from the jumbo page
        // straight to "Leistung" and passes over the pages in between.
        Dlg->JumbosInstalliert = true;
        Dlg->btnWeiterClick();
        Dlg->btnWeiterClick();
        // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
        // that returns a reference.
        EXPECT_EQ(Dlg->PageName(), QStringLiteral("Leistung"));
        return *Dlg;
    }

    QString Ordner;
    std::unique_ptr<TdlgUpdateAssi1> Dlg;
};

TEST_F(UpdateAssiImport, DirectoriesMaterialsAndPricesComeOverThroughTheInterchangeDialog)
{
    // Not sorted by number: the run still takes the whole file.
    Datei(QStringLiteral("DENTNORM"),
          {Zeile("B0102", "Krone", 0, 10.0, 20.0), Zeile("B0101", "Brücke", 0, 11.0, 21.0),
           Zeile("M9000", "Material im Verzeichnis", 1, 1.0, 2.0)},
          {QStringLiteral("Bayern"), QStringLiteral("Hessen")});
    Datei(QStringLiteral("PRIVAT"), {Zeile("P0001", "Privatleistung", 0, 30.0, 31.0)},
          {QStringLiteral("Bayern"), QStringLiteral("Hessen")});
    Datei(QStringLiteral("Material"),
          {Zeile("M0001", "Gips", 1, 4.0, 5.0), Zeile("L0001", "Leistung im Materialfile", 0, 6.0, 7.0)},
          {QStringLiteral("Bayern"), QStringLiteral("Hessen")});
    // B0101 exists beforehand with an old name and a price of 99, which shows later that the
    // article step renews the name and leaves the price.
    Artikel(VozevaRaved, 2, QStringLiteral("B0101"), {{QStringLiteral("Bezeichnung"), QStringLiteral("Alt")},
                                                      {QStringLiteral("Preis3"), 99.0}});

    TdlgUpdateAssi1& A = ZurLeistung();
    ASSERT_TRUE(A.dlgArtikelImport);
    EXPECT_EQ(Eintraege(A.cbInnung), (QStringList{QStringLiteral("Bayern"), QStringLiteral("Hessen")}));
    // SetUp names sixteen lists, the box offers eleven of them. The index counts from zero and
    // equals the list number.
    EXPECT_EQ(A.cbLeistungsliste->count(), 11);
    EXPECT_EQ(A.cbLeistungsliste->itemText(2), QStringLiteral("Liste 2"));
    EXPECT_EQ(A.cbPreisgruppe->count(), 11);

    A.cbLeistungsliste->setCurrentIndex(2);
    // The file has three records. The bar runs to 3 although M9000 is not taken over, so skipped
    // records count as progress too.
    A.btnLeiKasse->click();
    EXPECT_TRUE(A.VerzKasse);
    EXPECT_EQ(A.pbFortschritt->maximum(), 3);  // the dialog's progress reached the bar
    EXPECT_EQ(A.pbFortschritt->value(), 3);
    const QVariantMap Bruecke = ArtikelLesen(VozevaRaved, 2, QStringLiteral("B0101"));
    EXPECT_EQ(Bruecke[QStringLiteral("Bezeichnung")].toString(), S_("Brücke"));
    EXPECT_DOUBLE_EQ(Bruecke[QStringLiteral("Preis3")].toDouble(), 99.0);  // prices stay for their own step
    EXPECT_FALSE(ArtikelLesen(VozevaRaved, 2, QStringLiteral("B0102")).isEmpty());
    EXPECT_TRUE(ArtikelLesen(VozevaRaved, 2, QStringLiteral("M9000")).isEmpty());  // services only

    A.btnLeiPrivat->click();
    EXPECT_EQ(ArtikelLesen(VozevaRaved, 2, QStringLiteral("P0001"))[QStringLiteral("Bezeichnung")].toString(),
              QStringLiteral("Privatleistung"));
    // The list is locked once both service files have been imported into it; after one alone it
    // can still be changed.
    EXPECT_FALSE(A.cbLeistungsliste->isEnabled());

    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("Material"));
    A.cbMaterialliste->setCurrentIndex(3);
    A.btnMaterial->click();
    EXPECT_TRUE(A.Materialien);
    EXPECT_EQ(ArtikelLesen(VozevaRaved, 3, QStringLiteral("M0001"))[QStringLiteral("Bezeichnung")].toString(),
              QStringLiteral("Gips"));
    EXPECT_TRUE(ArtikelLesen(VozevaRaved, 3, QStringLiteral("L0001")).isEmpty());  // materials only

    A.btnWeiterClick();
    ASSERT_EQ(A.PageName(), QStringLiteral("Preise"));
    {
        // A name changed since: the prices leave it alone.
        TTable T;
        T.SetDatabaseName(VozevaRaved);
        T.SetTableName(QStringLiteral("ARTIKEL.DB"));
        // FindKey below takes its values in the order of these index fields: list first, then
        // article number.
        T.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        T.Open();
        ASSERT_TRUE(T.FindKey({2, QStringLiteral("B0101")}));
        T.Edit();
        T.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(S_("Geändert"));
        T.Post();
    }
    A.cbInnung->setCurrentIndex(1);       // "Hessen": the second price column
    A.cbPreisgruppe->setCurrentIndex(3);  // "4. Preis"
    A.btnPreisKasse->click();
    A.btnPreisPrivat->click();
    A.btnPreisMaterial->click();
    EXPECT_TRUE(A.PreiseKasse && A.PreisePrivat && A.PreiseMaterial);
    // Expected state after the price steps. For B0101 the column "Hessen" is P2, so 21.0 replaces
    // the earlier 99.0, while the name stays "Geändert" and does not fall back to the file's
    // "Brücke".
    const struct {
        int Liste;
        const char* Nummer;
        double Preis3;
        const char* Name;
    } Preise[] = {{2, "B0101", 21.0, "Geändert"}, {2, "B0102", 20.0, "Krone"}, {2, "P0001", 31.0, "Privatleistung"},
                  {3, "M0001", 5.0, "Gips"}};
    for (const auto& P : Preise) {
        SCOPED_TRACE(P.Nummer);
        const QVariantMap Z = ArtikelLesen(VozevaRaved, P.Liste, QString::fromLatin1(P.Nummer));
        EXPECT_DOUBLE_EQ(Z[QStringLiteral("Preis3")].toDouble(), P.Preis3);
        EXPECT_EQ(Z[QStringLiteral("Bezeichnung")].toString(), S_(P.Name));
    }
    EXPECT_TRUE(ArtikelLesen(VozevaRaved, 2, QStringLiteral("M9000")).isEmpty());  // prices create nothing
    EXPECT_FALSE(A.cbPreisgruppe->isEnabled());
    ExpectNothingAsked();

    A.btnWeiterClick();
    // The import dialog is released on leaving the price page, the last one that needs it.
    EXPECT_FALSE(A.dlgArtikelImport);
    A.btnWeiterClick();
    EXPECT_EQ(A.ModalResult(), mrOk);
}

TEST_F(UpdateAssiImport, ADamagedOrMissingFileShowsItsErrorAndTheStepStaysOpen)
{
    Datei(QStringLiteral("Dentnorm"), {Zeile("B0101", "Brücke", 0, 11.0, 21.0)}, {QStringLiteral("Bayern")});
    Datei(QStringLiteral("Privat"), {Zeile("P0001", "Privatleistung", 0, 30.0, 31.0)}, {QStringLiteral("Bayern")});
    const QString Privat = Ordner + QStringLiteral("/Privat.DBF");
    // The whole file is kept in memory so that the same bytes can be put back after the failure.
    const QByteArray Ganz = ReadFileBytes(Privat);
    WriteFileBytes(Privat, Ganz.left(Ganz.size() - 100));  // cut inside its only record
    // Image of the database before the attempt; the comparison below shows that the failed import
    // left nothing half written.
    const QString Vorher = Abbild(VozevaRaved);

    TdlgUpdateAssi1& A = ZurLeistung();
    A.cbLeistungsliste->setCurrentIndex(1);
    A.btnLeiPrivat->click();
    QString Texte = MsgTexts().join(QLatin1Char('\n'));
    EXPECT_TRUE(Texte.contains(QStringLiteral("Privat.DBF"))) << Texte.toStdString();
    EXPECT_EQ(MsgTexts().size(), 1) << Texte.toStdString();  // told once, by the dialog
    EXPECT_FALSE(A.VerzPrivat);
    EXPECT_TRUE(A.btnLeiPrivat->isEnabled());
    EXPECT_TRUE(A.cbLeistungsliste->isEnabled());
    EXPECT_EQ(Abbild(VozevaRaved), Vorher);

    // Clears the messages of the first failure, so that the text found next can come only from the
    // material step.
    TestResponder().Reset();
    // The page can be left although neither service import has succeeded; these steps do not hold
    // the assistant back.
    A.btnWeiterClick();
    A.btnMaterial->click();  // no Material.dbf at all
    Texte = MsgTexts().join(QLatin1Char('\n'));
    EXPECT_TRUE(Texte.contains(QStringLiteral("konnte nicht gefunden werden!"))) << Texte.toStdString();
    EXPECT_FALSE(A.Materialien);
    EXPECT_TRUE(A.btnMaterial->isEnabled());

    // The file mended, the same button runs the step.
    A.btnZurueckClick();
    // Without this reset the message about the missing material file would still be recorded, and
    // ExpectNothingAsked would fail.
    TestResponder().Reset();
    WriteFileBytes(Privat, Ganz);
    A.btnLeiPrivat->click();
    ExpectNothingAsked();
    EXPECT_TRUE(A.VerzPrivat);
    EXPECT_FALSE(ArtikelLesen(VozevaRaved, 1, QStringLiteral("P0001")).isEmpty());
}

}  // namespace
