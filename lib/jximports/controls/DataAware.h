#pragma once
// How a form's close guard finds what its controls edit. Each data-aware
// control carries a tag among its children; the form finds the tags of all
// its controls, asks each for the data set it edits and lets it take text
// that is typed but not yet in the record (a grid's open cell editor) into
// it. A control's modified text otherwise reaches its field through the data
// set's record update, so most controls need no step of their own.
//
// The tag also notes the data sets the user worked on through its control
// (a key, a click, a drop): the guard asks about the user's work, not about a
// change the program made to a record on its own.
#include <QList>
#include <QObject>

#include <functional>

class TDataSet;
class TDataSource;

class TDataAwareTag : public QObject {
public:
    TDataAwareTag(QObject* Control, std::function<TDataSet*()> EditedDataSet,
                  std::function<void()> TakeTypedText = {});

    TDataSet* EditedDataSet() const { return DataSet ? DataSet() : nullptr; }
    void TakeTypedText() const
    {
        if (Take)
            Take();
    }
    // Input to Widget (a part of the control) counts as input to the control.
    void Watch(QObject* Widget);
    // Whether the user worked on D through the control since Forget.
    bool Touched(const TDataSet* D) const { return Always || TouchedSets.contains(D); }
    void Forget() { TouchedSets.clear(); }
    // A data set the form edits itself counts as worked on.
    bool Always = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::function<TDataSet*()> DataSet;
    std::function<void()> Take;
    QList<const TDataSet*> TouchedSets;
};

// Tags a control that edits the rows of the data source Source() gives.
TDataAwareTag* TagDataAware(QObject* Control, std::function<TDataSource*()> Source,
                            std::function<void()> TakeTypedText = {});
// A data set a form edits without a data-aware control showing it: the form's
// close guard asks about it as about those of its controls.
void GuardDataSet(QObject* Form, TDataSet& DataSet);
