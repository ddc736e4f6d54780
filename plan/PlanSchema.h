#pragma once
// The calls the plan session makes on the photographic chart, behind a small
// interface so that tests can watch them or put a recording chart there.
class TBitmap;
class TZahnschemaPhoto;

class TPlanSchema {
public:
    virtual ~TPlanSchema() = default;
    virtual void SetActive(bool Value) = 0;
    virtual bool Active() const = 0;
    virtual void InitAll() = 0;
    virtual void AddSymbol(int Zahn, int Symbol, int DrawAs, bool Primaerteil, int Defekt, int DefektSymbol,
                           int Prio) = 0;
    // With the picture given (a masked symbol) instead of read from the catalogue.
    virtual void AddSymbol(int Zahn, int Symbol, const TBitmap& Bild, int DrawAs, bool Primaerteil, int Defekt,
                           int DefektSymbol, int Prio) = 0;
    virtual bool NurPrimaer() const = 0;
    virtual void SetNurPrimaer(bool Value) = 0;
    virtual bool PrFrei() const = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void SetRendered(bool Value) = 0;
    virtual bool Rendered() const = 0;
    virtual void SetColor(int Color) = 0;
    // Puts a tooth's composed picture onto the chart (symbols that replace
    // the tooth show only then).
    virtual void ZahnZeichnen(int Zahn) = 0;
    // Takes every symbol off a tooth (a jaw's mark for 1 or -1).
    virtual void ClearSymbols(int Zahn) = 0;
};

// The real chart.
class TZahnschemaPhotoSchema : public TPlanSchema {
public:
    explicit TZahnschemaPhotoSchema(TZahnschemaPhoto& C) : Chart(C) {}
    void SetActive(bool Value) override;
    bool Active() const override;
    void InitAll() override;
    void AddSymbol(int Zahn, int Symbol, int DrawAs, bool Primaerteil, int Defekt, int DefektSymbol,
                   int Prio) override;
    void AddSymbol(int Zahn, int Symbol, const TBitmap& Bild, int DrawAs, bool Primaerteil, int Defekt,
                   int DefektSymbol, int Prio) override;
    bool NurPrimaer() const override;
    void SetNurPrimaer(bool Value) override;
    bool PrFrei() const override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void SetRendered(bool Value) override;
    bool Rendered() const override;
    void SetColor(int Color) override;
    void ZahnZeichnen(int Zahn) override;
    void ClearSymbols(int Zahn) override;

private:
    TZahnschemaPhoto& Chart;
};
