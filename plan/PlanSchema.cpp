/*
 * Passes the plan session's chart calls straight on to one TZahnschemaPhoto. The adapter keeps
 * only a reference, so the chart must outlive it, and state such as active or rendered is read
 * from the chart at each call. The session builds the adapter in its constructor when it is given
 * a chart, otherwise in Erstellen around a chart of its own.
 */
#include "plan/PlanSchema.h"

#include "lib/kalvorutil/chart/ZSchemaPhoto.h"

void TZahnschemaPhotoSchema::SetActive(bool Value)
{
    Chart.SetActive(Value);
}

bool TZahnschemaPhotoSchema::Active() const
{
    return Chart.GetActive();
}

void TZahnschemaPhotoSchema::InitAll()
{
    Chart.InitAll();
}

void TZahnschemaPhotoSchema::AddSymbol(int Zahn, int Symbol, int DrawAs, bool Primaerteil, int Defekt,
                                       int DefektSymbol, int Prio)
{
    Chart.AddSymbol(Zahn, Symbol, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio);
}

void TZahnschemaPhotoSchema::BeginUpdate()
{
    Chart.BeginUpdate();
}

void TZahnschemaPhotoSchema::EndUpdate()
{
    Chart.EndUpdate();
}

void TZahnschemaPhotoSchema::SetRendered(bool Value)
{
    Chart.SetRendered(Value);
}

bool TZahnschemaPhotoSchema::Rendered() const
{
    return Chart.GetRendered();
}

void TZahnschemaPhotoSchema::SetColor(int Color)
{
    Chart.Color = TColor(Color);
}

// The tooth's bitmap is fetched from the chart at each call and drawn back with dmOverride.
void TZahnschemaPhotoSchema::ZahnZeichnen(int Zahn)
{
    Chart.DrawZahn(Zahn, Chart.GetZahnBitmap(Zahn), dmOverride);
}

void TZahnschemaPhotoSchema::ClearSymbols(int Zahn)
{
    Chart.ClearSymbols(Zahn);
}

void TZahnschemaPhotoSchema::AddSymbol(int Zahn, int Symbol, const TBitmap& Bild, int DrawAs, bool Primaerteil,
                                       int Defekt, int DefektSymbol, int Prio)
{
    Chart.AddSymbol(Zahn, Symbol, Bild, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio);
}

bool TZahnschemaPhotoSchema::NurPrimaer() const
{
    return Chart.NurPrimaer;
}

void TZahnschemaPhotoSchema::SetNurPrimaer(bool Value)
{
    Chart.NurPrimaer = Value;
}

// Read only through this interface, unlike NurPrimaer, which also has a setter.
bool TZahnschemaPhotoSchema::PrFrei() const
{
    return Chart.PrFrei;
}
