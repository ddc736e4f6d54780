/*
 * Records which data sets receive user input through a control, using an event filter on the
 * control and on the parts added by Watch. The data set is looked up anew at each such event, so
 * after a control is bound to another source, its input counts for the new one.
 */
#include "lib/jximports/controls/DataAware.h"

#include "platform/engine/TDataSource.h"

#include <QEvent>

TDataAwareTag::TDataAwareTag(QObject* Control, std::function<TDataSet*()> EditedDataSet,
                             std::function<void()> TakeTypedText)
    : QObject(Control), DataSet(std::move(EditedDataSet)), Take(std::move(TakeTypedText))
{
    Watch(Control);
}

void TDataAwareTag::Watch(QObject* Widget)
{
    if (Widget && Widget->isWidgetType())
        Widget->installEventFilter(this);
}

bool TDataAwareTag::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::InputMethod:
        if (const TDataSet* D = EditedDataSet(); D && !TouchedSets.contains(D))
            TouchedSets << D;
        break;
    default:
        break;
    }
    // The base class returns false, so the input still reaches the widget.
    return QObject::eventFilter(Watched, Event);
}

TDataAwareTag* TagDataAware(QObject* Control, std::function<TDataSource*()> Source,
                            std::function<void()> TakeTypedText)
{
    return new TDataAwareTag(
        Control,
        [Source = std::move(Source)]() -> TDataSet* {
            TDataSource* S = Source();
            return S ? S->DataSet() : nullptr;
        },
        std::move(TakeTypedText));
}

void GuardDataSet(QObject* Form, TDataSet& DataSet)
{
    auto* Tag = new TDataAwareTag(Form, [D = &DataSet] { return D; });
    Tag->Always = true;
    // With Always set, Touched no longer depends on input, so the filter installed by the
    // constructor is not needed. The tag holds a bare pointer: DataSet must outlive its use.
    Form->removeEventFilter(Tag);
}
