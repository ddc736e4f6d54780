#pragma once
// A value chosen in a closed list by the wheel or the keys runs the steps of
// the open list: the step before it opens (which may fill or filter the
// items) runs before the choice, the step after it closes runs after the
// choice, as when the user had opened the list and chosen there. Without
// this a notch of the wheel chooses among items the open list never offers,
// or leaves a question or a refresh the close-up would run undone.
#include <functional>

class QComboBox;

struct TListSteps {
    std::function<void()> BeforeOpen;
    std::function<void()> AfterClose;
};

// Watches Combo's wheel and choosing keys (arrows, page keys, Home, End and,
// in a list that takes no typing, the letters that search it) while its list
// is closed. Steps is asked at each choice, so the steps may be named later.
void RunListStepsOnClosedChoice(QComboBox& Combo, std::function<TListSteps()> Steps);
