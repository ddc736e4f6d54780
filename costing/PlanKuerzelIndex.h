#pragma once
// The export codes the plan records of the shown booking carry, by level and
// tooth. The costing and the placement rules ask for one tooth and code at a
// time, hundreds of times in a run; each level is read once in one range
// instead, and every answer is the one a key search on the cursor gives.
//
// A level's codes are dropped
// - when a row of the plan file may have changed: a post or delete through
//   any cursor of this process on the file, or another station's commit (the
//   engine's data version of the file, read at every answer);
// - when another booking is asked for;
// - when the cursor is closed (the file must not stay open behind it).
#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TTable;
namespace Storage {
class TableStore;
}

class TPlanKuerzelIndex {
public:
    TPlanKuerzelIndex();
    ~TPlanKuerzelIndex();
    TPlanKuerzelIndex(const TPlanKuerzelIndex&) = delete;
    TPlanKuerzelIndex& operator=(const TPlanKuerzelIndex&) = delete;

    // Whether Zahn carries a record with the code on the level of the
    // booking (with Nur: as its only record there). T is the plan cursor in
    // the order "Buchung;PlanungNr;Zahn;Export"; it is opened when closed and
    // left without a range, in its order. Nothing when T is filtered, linked
    // or in another order: then only a key search on it answers.
    std::optional<bool> KuerzelAufZahn(TTable& T, int Buchung, int Ebene, int Zahn, const QString& Kuerzel, bool Nur);
    void Verwerfen();

private:
    // The stored codes of each tooth's records; their number answers Nur.
    using TZahnKuerzel = std::map<int, std::vector<QVariant>>;

    std::shared_ptr<Storage::TableStore> Datei;
    uint64_t Stand = 0;
    bool GrossKlein = false;  // the order's code field tells case apart
    QString GeprueftesOrdnung;  // the cursor's order last found to fit
    int Buchung = 0;
    std::map<int, TZahnKuerzel> Ebenen;

    bool Nutzbar(TTable& T);
    const TZahnKuerzel& Ebene(TTable& T, int Buchung, int Ebene);
};
