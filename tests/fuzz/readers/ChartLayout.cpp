// Layout files of the tooth chart (".REC"): read into the slots, every
// tooth's rectangles looked up, and written back; what the program writes
// must read again to the same slots.
#include "lib/kalvorutil/chart/GzsLayout.h"
#include "platform/os/Exception.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

const char* const Name = "chart_layout";

int ToothOfSlot(int Slot)
{
    // Quadrants 1 to 4, teeth 1 to 8 each: 11 to 18, 21 to 28, ...
    return (1 + (Slot - 1) / 8) * 10 + 1 + (Slot - 1) % 8;
}

std::vector<QByteArray> Seeds()
{
    std::vector<QByteArray> Out;
    {
        // The file the chart editor writes for a fresh chart: teeth in slots,
        // model and quadrant areas beside them.
        const QString File = Fuzz::WriteInput(QStringLiteral("SEED.REC"), QByteArray());
        TGzsLayout Empty;
        Empty.QuadrantenZuruecksetzen();
        QByteArray Bytes;
        for (int Kind = 1; Kind <= 3; ++Kind)
            for (int Slot = 1; Slot <= TGzsLayout::SlotAnzahl; ++Slot) {
                const int16_t Values[6] = {int16_t(Kind), int16_t(ToothOfSlot(Slot)), int16_t(Slot * 20),
                                           int16_t(10 + Kind * 100), int16_t(40 + Kind), int16_t(18)};
                for (int16_t V : Values)
                    Bytes.append(char(V & 0xff)).append(char(V >> 8 & 0xff));
            }
        TGzsLayout Layout;
        Layout.QuadrantenZuruecksetzen();
        if (!Layout.LeseGzsDefault(Fuzz::WriteInput(QStringLiteral("SEED.REC"), Bytes)))
            Fuzz::Fail(Name, QStringLiteral("the seed does not read"));
        Layout.SetZahnRect(11, QRect(5, 6, 30, 40));
        Layout.SetQuadrantRect(48, QRect(-5, 300, 120, 90));
        Layout.SchreibeGzsDefault(File);
        Out.push_back(Fuzz::ReadBytes(File));
        Empty.SchreibeGzsDefault(File);
        Out.push_back(Fuzz::ReadBytes(File));
    }
    return Out;
}

void LookUpAll(const TGzsLayout& Layout)
{
    for (int Quadrant = 1; Quadrant <= 8; ++Quadrant)
        for (int Tooth = 1; Tooth <= 8; ++Tooth) {
            const int Zahn = Quadrant * 10 + Tooth;
            try {
                Layout.GetZahnIndex(Zahn);
                Layout.GetZahnRect(Zahn);
                Layout.GetModellRect(Zahn);
                Layout.GetQuadrantRect(Zahn);
            } catch (const Exception&) {
                // a tooth number the chart does not know
            }
        }
}

void Run(const QByteArray& Input)
{
    const QString File = Fuzz::WriteInput(QStringLiteral("GZS.REC"), Input);
    TGzsLayout Layout;
    Layout.QuadrantenZuruecksetzen();
    if (!Layout.LeseGzsDefault(File))
        return;
    LookUpAll(Layout);
    const QString Again = Fuzz::WriteInput(QStringLiteral("WIEDER.REC"), QByteArray());
    Layout.SchreibeGzsDefault(Again);
    TGzsLayout Read;
    Read.QuadrantenZuruecksetzen();
    if (!Read.LeseGzsDefault(Again))
        Fuzz::Fail(Name, QStringLiteral("the file written back does not read"));
    // Every slot is written with its kind, so compare what a slot places.
    auto Same = [](const TLayoutSatz& A, const TLayoutSatz& B) {
        return A.ZahnNr == B.ZahnNr && A.Left == B.Left && A.Top == B.Top && A.Height == B.Height && A.Width == B.Width;
    };
    for (int Slot = 1; Slot <= TGzsLayout::SlotAnzahl; ++Slot)
        if (!Same(Read.Zahn(Slot), Layout.Zahn(Slot)) || !Same(Read.Modell(Slot), Layout.Modell(Slot)) ||
            !Same(Read.Quadrant(Slot), Layout.Quadrant(Slot)))
            Fuzz::Fail(Name, QStringLiteral("slot %1 changed in the file written back").arg(Slot));
    LookUpAll(Read);
}

}  // namespace

QUORBEL_FUZZ_TARGET(chart_layout, Seeds, Run)
