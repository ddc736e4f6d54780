#pragma once
// The border of the list controls: none, a sunken 3-D ring two pixels wide, or
// a flat single line.
#include <QFrame>

inline void ApplyListBorder(QFrame& List, bool BorderSingle, bool Ctl3D)
{
    if (!BorderSingle) {
        List.setFrameStyle(QFrame::NoFrame);
    } else if (Ctl3D) {
        List.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        List.setLineWidth(2);
    } else {
        List.setFrameStyle(QFrame::Box | QFrame::Plain);
        List.setLineWidth(1);
    }
}
