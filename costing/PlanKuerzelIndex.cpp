#include "costing/PlanKuerzelIndex.h"

#include "plan/PlanCursor.h"
#include "platform/engine/Storage.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"

#include <QStringList>

namespace {

const QStringList& KuerzelOrdnung()
{
    static const QStringList Felder{QStringLiteral("Buchung"), QStringLiteral("PlanungNr"), QStringLiteral("Zahn"),
                                    QStringLiteral("Export")};
    return Felder;
}

bool GleicheFelder(const QStringList& A, const QStringList& B, int Anzahl)
{
    if (A.size() < Anzahl || B.size() < Anzahl)
        return false;
    for (int i = 0; i < Anzahl; ++i)
        if (A[i].trimmed().compare(B[i].trimmed(), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Whether the file's index that serves the order tells case apart in the
// code field: the engine takes the first index that begins with the order's
// fields, and compares the code the way that index does.
std::optional<bool> CodeGrossKlein(const Storage::TableMeta& Meta)
{
    for (int i = 0; i < Meta.Indexes.Count(); ++i) {
        const TIndexDef& Def = Meta.Indexes[i];
        if (GleicheFelder(Def.FieldList(), KuerzelOrdnung(), KuerzelOrdnung().size()))
            return !(Def.Options & ixCaseInsensitive);
    }
    return std::nullopt;
}

}  // namespace

TPlanKuerzelIndex::TPlanKuerzelIndex() = default;
TPlanKuerzelIndex::~TPlanKuerzelIndex() = default;

void TPlanKuerzelIndex::Verwerfen()
{
    Ebenen.clear();
    Datei.reset();
    GeprueftesOrdnung.clear();
    Stand = 0;
}

bool TPlanKuerzelIndex::Nutzbar(TTable& T)
{
    if (T.Filtered() || T.MasterSource() || T.State() != dsBrowse)
        return false;
    if (Datei && !GeprueftesOrdnung.isEmpty() && T.IndexFieldNames() == GeprueftesOrdnung)
        return true;
    QStringList Ordnung;
    for (int i = 0; i < T.IndexFieldCount(); ++i)
        Ordnung << T.IndexFields(i).FieldName();
    if (Ordnung.size() != KuerzelOrdnung().size() || !GleicheFelder(Ordnung, KuerzelOrdnung(), Ordnung.size()))
        return false;
    GeprueftesOrdnung = T.IndexFieldNames();
    if (Datei)
        return true;
    TDatabase* Db = T.DatabaseObject();
    if (!Db)
        return false;
    // The file's data version is the engine's own change mark; the store is
    // the same file the cursor reads and is let go when the cursor closes.
    std::shared_ptr<Storage::TableStore> Store = Db->Store().OpenTable(T.TableName());
    const std::optional<bool> Gross = CodeGrossKlein(Store->Meta());
    if (!Gross)
        return false;
    Datei = std::move(Store);
    GrossKlein = *Gross;
    Ebenen.clear();
    return true;
}

const TPlanKuerzelIndex::TZahnKuerzel& TPlanKuerzelIndex::Ebene(TTable& T, int B, int E)
{
    // Read before the rows: a commit while they are read shows at the next answer.
    const uint64_t Jetzt = Datei->DataVersion();
    if (Jetzt != Stand || B != Buchung) {
        Ebenen.clear();
        Stand = Jetzt;
        Buchung = B;
    }
    auto It = Ebenen.find(E);
    if (It != Ebenen.end())
        return It->second;
    TZahnKuerzel Zaehne;
    {
        TSuchBereich Bereich(T, T.IndexFieldNames(), {B, E});
        TField& Zahn = T.IndexFields(2);
        TField& Export = T.IndexFields(3);
        for (T.First(); !T.Eof(); T.Next()) {
            const QVariant Z = Zahn.Value();
            // A record without a tooth matches no tooth's key.
            if (!Z.isNull())
                Zaehne[Z.toInt()].push_back(Storage::ToStored(Export.DataType(), Export.Value()));
        }
    }
    return Ebenen.emplace(E, std::move(Zaehne)).first->second;
}

std::optional<bool> TPlanKuerzelIndex::KuerzelAufZahn(TTable& T, int B, int E, int Zahn, const QString& Kuerzel,
                                                      bool Nur)
{
    TabelleOeffnen(T);
    if (!Nutzbar(T))
        return std::nullopt;
    // The key value as a key search converts it (an empty code is a blank key).
    TField& Export = T.IndexFields(3);
    const QVariant Schluessel = Storage::ToStored(Export.DataType(), Export.Convert(Kuerzel, false));
    const TZahnKuerzel& Zaehne = Ebene(T, B, E);
    auto It = Zaehne.find(Zahn);
    if (It == Zaehne.end())
        return false;
    bool Gefunden = false;
    for (const QVariant& Code : It->second)
        if (Datei->Compare(Code, Schluessel, GrossKlein) == 0) {
            Gefunden = true;
            break;
        }
    return Gefunden && (!Nur || It->second.size() == 1);
}
