#include "lib/jximports/controls/DataAware.h"

#include "platform/engine/TDataSource.h"

TDataAwareTag::TDataAwareTag(QObject* Control, std::function<TDataSet*()> EditedDataSet,
                             std::function<void()> TakeTypedText)
    : QObject(Control), DataSet(std::move(EditedDataSet)), Take(std::move(TakeTypedText))
{
}

void TagDataAware(QObject* Control, std::function<TDataSource*()> Source, std::function<void()> TakeTypedText)
{
    new TDataAwareTag(
        Control,
        [Source = std::move(Source)]() -> TDataSet* {
            TDataSource* S = Source();
            return S ? S->DataSet() : nullptr;
        },
        std::move(TakeTypedText));
}

void GuardDataSet(QObject* Form, TDataSet& DataSet)
{
    new TDataAwareTag(Form, [D = &DataSet] { return D; });
}
