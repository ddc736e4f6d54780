#pragma once
// The mail windows as the plan screen opens them through its dialog factory:
// the mail box (receive button), the mail stack (send button) and the online
// consultation links.
class QWidget;
class TDialogFabrik;

void MailDialogeRegistrieren(TDialogFabrik& Dialoge, QWidget* Owner);
