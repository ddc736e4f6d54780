// Data-maintenance packages (".dpj") received on a disk or by mail: inflated,
// unpacked and checked (kind, members, sender) as the assistant reads them
// before anything is installed.
#include "catalogue/Datenpflege.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "patients/Austausch.h"
#include "platform/os/Cp1252.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QDir>
#include <QFile>

namespace {

const char* const Name = "maintenance_package";

// A package as the assistant's export packs it: the description, the members,
// the container, compressed.
QByteArray Package(const QStringList& IniLines, const QStringList& Members)
{
    const QString Work = Fuzz::WorkFolder();
    // The description is stored in code page 1252 with CRLF line ends, the last line included, so
    // umlauts in the seeds take one byte each.
    const QString Ini =
        Fuzz::WriteInput(QStringLiteral("_Data.ini"), UnicodeToCp1252(IniLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    QStringList Files;
    // Each member starts with the 16-byte SQLite header. Its last byte is zero, hence the explicit
    // length. The member's own name follows eight times so that contents differ: "_Data.tmp" gives
    // 16 + 72 = 88 bytes.
    for (const QString& Member : Members)
        Files << Fuzz::WriteInput(Member, QByteArray("SQLite format 3\0", 16) + Member.toLatin1().repeated(8));
    const QString Container = QDir(Work).filePath(QStringLiteral("Datenpflege.dpz"));
    if (!PackContainer(Ini, Files, Container))
        Fuzz::Fail(Name, QStringLiteral("the seed was not packed"));
    QFile Plain(Container), Zipped(QDir(Work).filePath(QStringLiteral("Datenpflege.dpj")));
    if (!Plain.open(QIODevice::ReadOnly) || !Zipped.open(QIODevice::WriteOnly))
        Fuzz::Fail(Name, QStringLiteral("the seed was not compressed"));
    ZipStream(Plain, Zipped);
    // Closing writes out what QFile still buffers. Without it the file read back by name in the
    // next line could lack its end.
    Zipped.close();
    return Fuzz::ReadBytes(Zipped.fileName());
}

// Gives two packages that share the sender lines L0 to L4: one with table members and an empty
// article list, one with three articles and the single member _Data.tmp.
std::vector<QByteArray> Seeds()
{
    const QStringList Sender = {QStringLiteral("L0=Dentallabor Nord"), QStringLiteral("L1=Inh. K. Weber"),
                                QStringLiteral("L2=Hafenstraße 1"), QStringLiteral("L3=20095 Hamburg"), QStringLiteral("L4=")};
    QStringList Basis = QStringList{QStringLiteral("[ABSENDER]"), QStringLiteral("A0="),
                                    QStringLiteral("A1=Datenpflege vom 30. Nov. 2026"), QStringLiteral("A2=1"),
                                    QStringLiteral("A3=0"), QStringLiteral("A4=0")} +
                        Sender + QStringList{QString(), QStringLiteral("[ARTIKEL]"), QStringLiteral("C0=0")};
    // Takes at most four table names, which keeps the seed small; a shorter list gives fewer
    // members.
    QStringList Tables;
    for (const QString& T : ListMaintenanceTables(paBasis, false, false).mid(0, 4))
        Tables << T + QStringLiteral(".DB");
    QStringList Preis = QStringList{QStringLiteral("[ABSENDER]"), QStringLiteral("A0="),
                                    QStringLiteral("A1=Datenpflege vom 30. Nov. 2026"), QStringLiteral("A2=3"),
                                    QStringLiteral("A3=0"), QStringLiteral("A4=0")} +
                        Sender + QStringList{QString(), QStringLiteral("[ARTIKEL]")};
    // The first arg() fills every %1, the second fills %2. For i = 1 this gives A1=0101, B1=Krone
    // Nr. 1 äö and P1=12,51. These keys stand under [ARTIKEL], so they do not clash with A0 to A4
    // of [ABSENDER].
    for (int i = 0; i < 3; ++i)
        Preis << QStringLiteral("A%1=0%2").arg(i).arg(100 + i) << QStringLiteral("B%1=Krone Nr. %1 äö").arg(i)
              << QStringLiteral("L%1=1").arg(i) << QStringLiteral("K%1=0").arg(i) << QStringLiteral("R%1=0").arg(i)
              << QStringLiteral("P%1=12,5%1").arg(i);
    // C0 has to match the number of articles the loop wrote; the other package has none and says
    // 0.
    Preis << QStringLiteral("C0=3");
    return {Package(Basis, Tables), Package(Preis, {QStringLiteral("_Data.tmp")})};
}

// Makes no comparison of its own. What ReadMaintenanceFile throws leaves Run unchanged, and the
// reader object is new for each input, so no state carries over.
void Run(const QByteArray& Input)
{
    const QString File = Fuzz::WriteInput(QStringLiteral("Eingang.dpj"), Input);
    TDatenpflege Pflege;
    Pflege.ReadMaintenanceFile(File);
}

}  // namespace

QUORBEL_FUZZ_TARGET(maintenance_package, Seeds, Run)
