// Every report file the program ships: the checker accepts it, and it
// declares each formula name the program passes to it, so that no print run
// fails on a formula the report lacks. A file added to data/reports needs a
// row here; a row whose file has not landed yet is skipped.
#include "platform/reports/ReportFormat.h"
#include "tests/support/ToolRun.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// File name in upper case -> the formula names the program passes.
const std::map<QString, QStringList>& Formelnamen()
{
    static const std::map<QString, QStringList> Tabelle = {
        // Catalogue lists.
        {S("GZSRV.RPT"), {}},
        {S("GZSTRANSLATE.RPT"), {}},
        {S("GZSJUMBO.RPT"), {S("Bereich")}},
        {S("ZAGZSJUMBO.RPT"), {S("Bereich")}},
        {S("GZSPOSJUMBO.RPT"), {S("Bereich")}},
        {S("ZAGZSPOSJUMBO.RPT"), {S("Bereich")}},
        // Calculations, HKP and additional forms.
        {S("GZSPRAXIS.RPT"), {S("Bereich")}},
        {S("GZSLABOR.RPT"), {S("Bereich")}},
        {S("GZSHKP2005.RPT"), {S("Bereich")}},
        {S("ZFORMULAR01.RPT"), {}},
        {S("ZFORMULAR02.RPT"), {}},
        {S("ZFORMULAR03.RPT"), {}},
        {S("ZFORMULAR04.RPT"), {}},
        {S("ZFORMULAR05.RPT"), {}},
        {S("ZFORMULAR06.RPT"), {}},
        {S("ANFRAGE1.RPT"), {}},
        {S("ANFRAGE2.RPT"), {}},
        {S("EINVERKL.RPT"), {}},
        // Cost inquiry and laboratory order.
        {S("KOSTENANFRAGE.RPT"), {S("Bereich")}},
        {S("LABORAUFTRAG.RPT"), {S("Bereich"), S("PatHandy"), S("PatEMail"), S("Factoring")}},
        // 3D patient information, its cover sheet and picture annex.
        {S("PATINFO3D.RPT"), {S("Bereich")}},
        {S("PATINFODECKBLATT.RPT"), {S("Bereich"), S("Slogan")}},
        {S("PATINFOBILDER.RPT"), {S("Bereich")}},
        // Patient information.
        {S("PATINFO.RPT"), {S("Bereich")}},
        {S("PATINFO2.RPT"), {S("Bereich")}},
        {S("PATINFOQUER.RPT"), {S("Bereich")}},
        {S("PATINFO2QUER.RPT"), {S("Bereich")}},
        {S("PATINFO3QUER.RPT"), {S("Bereich")}},
        // Flyer and plan comparison.
        {S("FLYER.RPT"), {S("Arbeitsart"), S("Werbetext"), S("LbLogo"), S("ZaLogo"), S("Langform")}},
        {S("PATINFOVERGLEICH.RPT"), {S("Bereich")}},
        // Patients and recall.
        {S("PATIENTENDATEN.RPT"), {S("Bereich")}},
        {S("PATRECALLKUNDE.RPT"), {S("Bereich")}},
        {S("PATRECALLTERMS.RPT"), {S("Bereich")}},
    };
    return Tabelle;
}

QFileInfoList Berichte()
{
    QDir Ordner(S(QUORBEL_SOURCE_DIR "/data/reports"));
    QFileInfoList Liste;
    for (const QFileInfo& F : Ordner.entryInfoList(QDir::Files, QDir::Name))
        if (F.suffix().compare(S("rpt"), Qt::CaseInsensitive) == 0)
            Liste << F;
    return Liste;
}

TEST(BerichtsDateienTest, EveryShippedReportPassesTheCheckerAndDeclaresItsFormulas)
{
    const QFileInfoList Liste = Berichte();
    ASSERT_FALSE(Liste.isEmpty());
    for (const QFileInfo& F : Liste) {
        SCOPED_TRACE(F.fileName().toStdString());
        const auto Zeile = Formelnamen().find(F.fileName().toUpper());
        ASSERT_NE(Zeile, Formelnamen().end()) << "no row in the formula table for this file";
#ifdef QUORBEL_REPORTRUN
        const ToolResult Check = RunTool(S(QUORBEL_REPORTRUN), {S("--check"), F.absoluteFilePath()});
        EXPECT_EQ(Check.Code, 0) << Check.Out.toStdString();
#endif
        const TReportDefinition Bericht = ReadReportFile(F.absoluteFilePath());
        for (const QString& Name : Zeile->second) {
            bool Vorhanden = false;
            for (const TReportFormula& Formel : Bericht.Formulas)
                Vorhanden = Vorhanden || Formel.Name.compare(Name, Qt::CaseInsensitive) == 0;
            EXPECT_TRUE(Vorhanden) << "formula " << Name.toStdString() << " is not declared";
        }
    }
}

// The two files of the flyer and the plan comparison are among them: a
// missing file would let the loop above pass without them.
TEST(BerichtsDateienTest, FlyerAndComparisonReportsAreShipped)
{
    QStringList Namen;
    for (const QFileInfo& F : Berichte())
        Namen << F.fileName().toUpper();
    EXPECT_TRUE(Namen.contains(S("FLYER.RPT")));
    EXPECT_TRUE(Namen.contains(S("PATINFOVERGLEICH.RPT")));
}

}  // namespace
