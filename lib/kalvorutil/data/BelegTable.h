#pragma once
// The voucher table: every voucher posted through it is copied into the
// narrower search table (found there by Referenz and BelegSplit), and every
// voucher deleted through it is removed from there. The voucher and its
// mirror row are written in one transaction, so the two never diverge.
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

class TBelegTable : public TTable {
public:
    explicit TBelegTable(TSession* Session = nullptr);
    ~TBelegTable() override;

    // The mirror; none makes this a plain table. It must lie in this table's
    // database. Freeing the mirror table sets it back to none.
    TTable* _SearchTable() const;
    void Set_SearchTable(TTable* Value);
    // Leaves the mirror open after each mirror step.
    bool _StayOpen = false;

    // Writes the current voucher into its mirror row, appending one if missing.
    void KopiereDatensatz();
    // Deletes the current voucher's mirror row, if there is one.
    void LoescheDatensatz();

protected:
    void InternalPost(bool Inserting, std::vector<QVariant>& Values, const std::vector<bool>& Changed) override;
    void InternalDelete() override;

private:
    void PrepareMirror(TTable& Mirror) const;
    void CloseMirror(TTable& Mirror) const;
    void AbandonMirror(TTable& Mirror) const;
    void RereadAfterRollback();

    // Holds the mirror only to learn of its end: a data set's destruction
    // detaches every data source from it.
    TDataSource MirrorLink;
};
