/*
 * Translates field types to and from short schema codes through one shared table, and implements
 * the ordered lists of field and index definitions. Both directions scan the same entries, so the
 * code of a listed type reads back to that type, provided a sized one has a size from 1 to 255.
 * The lists look names up without regard to case, but their equality counts case and order.
 */
#include "platform/engine/TFieldDefs.h"

namespace {

struct CodeEntry {
    TFieldType Type;
    const char* Code;
    bool Sized;
};

const CodeEntry Codes[] = {
    {ftString, "A", true},   {ftSmallint, "S", false}, {ftInteger, "I", false},
    {ftAutoInc, "+", false}, {ftFloat, "N", false},    {ftCurrency, "$", false},
    {ftBoolean, "L", false}, {ftDateTime, "DT", false}, {ftDate, "D", false},
    {ftTime, "T", false},    {ftMemo, "M", true},      {ftBlob, "B", false},
    {ftGraphic, "G", false}, {ftParadoxOle, "O", false},
};

}  // namespace

QString FieldTypeCode(TFieldType DataType, int Size)
{
    for (const CodeEntry& E : Codes)
        if (E.Type == DataType)
            return E.Sized ? QString::fromLatin1(E.Code) + QString::number(Size) : QString::fromLatin1(E.Code);
    // A type without an entry, such as ftUnknown, gives a null string instead of an error.
    return QString();
}

bool ParseFieldTypeCode(const QString& Code, TFieldType& DataType, int& Size)
{
    for (const CodeEntry& E : Codes) {
        QString Prefix = QString::fromLatin1(E.Code);
        if (!Code.startsWith(Prefix))
            continue;
        QString Rest = Code.mid(Prefix.size());
        if (E.Sized) {
            bool Ok = false;
            int N = Rest.toInt(&Ok);
            // "A30" leaves "30" and gives size 30, while "A", "A0" and "A256" all fail here.
            if (!Ok || N < 1 || N > 255)
                continue;
            DataType = E.Type;
            Size = N;
            return true;
        }
        // An unsized code must match whole: "DT" also starts with the "D" of ftDate, but the
        // leftover "T" rules that entry out, so the order of the entries does not matter.
        if (!Rest.isEmpty())
            continue;
        DataType = E.Type;
        Size = 0;
        return true;
    }
    // On failure DataType and Size keep the caller's values.
    return false;
}

void TFieldDefs::Add(const QString& Name, TFieldType DataType, int Size, bool Required, int Precision)
{
    Items.push_back(TFieldDef{Name, DataType, Size, Required, Precision});
}

int TFieldDefs::IndexOf(const QString& Name) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

bool TFieldDefs::operator==(const TFieldDefs& Other) const
{
    if (Items.size() != Other.Items.size())
        return false;
    for (size_t i = 0; i < Items.size(); ++i) {
        const TFieldDef& A = Items[i];
        const TFieldDef& B = Other.Items[i];
        // Precision takes no part, so fields that differ only there compare equal.
        if (A.Name != B.Name || A.DataType != B.DataType || A.Size != B.Size || A.Required != B.Required)
            return false;
    }
    return true;
}

void TIndexDefs::Add(const QString& Name, const QString& Fields, TIndexOptions Options)
{
    Items.push_back(TIndexDef{Name, Fields, Options});
}

int TIndexDefs::IndexOf(const QString& Name) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

bool TIndexDefs::operator==(const TIndexDefs& Other) const
{
    if (Items.size() != Other.Items.size())
        return false;
    for (size_t i = 0; i < Items.size(); ++i) {
        const TIndexDef& A = Items[i];
        const TIndexDef& B = Other.Items[i];
        if (A.Name != B.Name || A.Fields != B.Fields || A.Options != B.Options)
            return false;
    }
    return true;
}
