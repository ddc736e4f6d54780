#pragma once
// What the print choice and the send choice share: their buttons, each
// closing the dialog with its result, stacked from the top at 26 pixels.
#include "lib/jximports/controls/TForm.h"
#include "lib/jximports/system/MessageDlg.h"

#include <QPushButton>

#include <array>
#include <cstddef>

// A button of a choice dialog; with a result other than mrNone a click
// closes the dialog with it.
inline QPushButton* AuswahlKnopf(TForm* Form, const char* Name, const QString& Caption, int Ergebnis)
{
    auto* B = new QPushButton(Caption, Form);
    B->setObjectName(QLatin1String(Name));
    B->setAutoDefault(false);
    if (Ergebnis != mrNone)
        QObject::connect(B, &QPushButton::clicked, Form, [Form, Ergebnis] { Form->SetModalResult(Ergebnis); });
    return B;
}

// The tops of the visible buttons, 30 + 26 × n for the n-th one shown, -1 for
// a hidden one; returns how many are shown.
template <std::size_t N>
int AuswahlKnoepfeStapeln(const std::array<bool, N>& Sichtbar, std::array<int, N>& Oben)
{
    int k = 0;
    for (std::size_t I = 0; I < N; ++I)
        Oben[I] = Sichtbar[I] ? 30 + 26 * k++ : -1;
    return k;
}
