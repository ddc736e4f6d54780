#pragma once
// A data set's filter text, parsed by the engine's own grammar: comparisons
// "field op literal" joined by and, or, not and parentheses. The text never
// becomes SQL; rows are tested against the parsed form.
#include "platform/engine/Storage.h"

#include <QString>

#include <memory>

class TDataSet;

class TFilterExpression {
public:
    virtual ~TFilterExpression() = default;
    // Raises EDatabaseError naming the fault for a text that does not parse or
    // names a field the data set lacks.
    static std::unique_ptr<TFilterExpression> Parse(const QString& Text, const TDataSet& DataSet);
    virtual bool Evaluate(const TDataSet& DataSet, bool CaseInsensitive) const = 0;
    // The same test as a store condition with case-sensitive text; false
    // when a part cannot be given to the store with an identical result.
    virtual bool Translate(Storage::Condition& Out) const = 0;
};
