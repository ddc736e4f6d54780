#pragma once
// What the optional positions after a placement ask of the per-tooth
// planning dialog beyond its preparation: whether, for the plan records its
// filter shows, it lists a line of a kind the booking asks for. The dialog
// only opens when it does.
struct TZusatzArten {
    bool Labor = false, Praxis = false;
    bool Wahlpos = false, Funktion = false, Aest = false;
};

class TZusatzAuswahl {
public:
    virtual ~TZusatzAuswahl() = default;
    // Laboratory: choice lines with Wahlpos, function lines with Funktion,
    // aesthetics lines with Aest; practice: choice lines with Wahlpos and
    // function lines with Funktion.
    virtual bool AuswahlVorhanden(const TZusatzArten& Arten) = 0;
};
