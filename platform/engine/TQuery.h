#pragma once
// A read-only SELECT over tables of one database. The SQL names tables by
// their table names in double quotes ("BELEG.DB"); values come in through
// :name parameters, never through the text. The query runs once when it
// opens, into a result kept apart from the tables (no lock on them outlives
// the open); the data set reads that result in windows of rows, so memory
// stays bounded whatever the result's size.
#include "platform/engine/TDataSet.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TSession;
class TDatabase;

class TQuery : public TDataSet {
public:
    explicit TQuery(TSession* Session = nullptr);
    ~TQuery() override;

    const QString& DatabaseName() const { return Database; }
    void SetDatabaseName(const QString& Value);
    QStringList SQL;  // only while closed
    void SetParam(const QString& Name, const QVariant& Value);
    QVariant Param(const QString& Name) const;
    bool CanModify() const override { return false; }
    QString DisplayName() const override { return QStringLiteral("Abfrage"); }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFirst() override;
    bool InternalLast() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    bool InternalHasRow() const override;
    int InternalRecNo() const override;
    bool InternalSetRecNo(int Value) override;
    int InternalRecordCount() const override;
    void InternalRefresh() override;
    QVariant InternalCurrentValue(const TField& Field) const override;
    QByteArray InternalLoadBlob(const TField& Field) const override;
    void InternalReadForEdit(std::vector<QVariant>& Values) override;
    void InternalPost(bool Inserting, std::vector<QVariant>& Values, const std::vector<bool>& Changed) override;
    void InternalDelete() override;
    void InternalCancelInsert() override {}
    TBookmark InternalBookmark() const override;
    bool InternalGotoBookmark(const TBookmark& Bookmark) override;
    bool InternalBookmarkValid(const TBookmark& Bookmark) const override;
    int InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const override;
    bool InternalLocate(const std::vector<const TField*>& Fields, const QVariantList& Values, TLocateOptions Options,
                        bool Move, std::vector<QVariant>* Row) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    TSession* Owner;
    QString Database;
    std::vector<std::pair<QString, QVariant>> Params;
};
