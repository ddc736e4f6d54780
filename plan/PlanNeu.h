#pragma once
// The windows of the new-plan, open-plan and typical-work commands, as the
// plan screen registers them with its session's dialog factory.
#include "plan/PlanDialoge.h"

class QWidget;

// Registers the patient sheet and the plan search, owned by Owner.
void PlanNeuDialogeRegistrieren(TDialogFabrik& Fabrik, QWidget* Owner);
