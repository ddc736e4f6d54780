#pragma once
// The photographic tooth chart: a scroll box showing a photograph-like
// picture of both arches at the box's width, a colour-coded hit mask that
// turns a position into an FDI tooth number, cursors telling which teeth may
// be clicked, jaw clicks, and one composed picture per tooth onto which
// planning and finding symbols are drawn from the catalogue's tables.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "lib/kalvorutil/chart/BildDatei.h"
#include "lib/kalvorutil/chart/DefektOffsets.h"
#include "lib/kalvorutil/chart/GzsLayout.h"
#include "lib/kalvorutil/chart/SymbolListe.h"
#include "lib/kalvorutil/chart/ZPImage.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "platform/imaging/TBitmap.h"

#include <QScrollArea>

#include <array>
#include <memory>

class TSession;
class TTable;

class TZahnschemaPhoto : public QScrollArea {
    Q_OBJECT
    // Set by the form designer's chart editors.
    Q_PROPERTY(QString DataBaseName MEMBER DataBaseName)
    Q_PROPERTY(QString TableName MEMBER TableName)
    // The chart picture, chosen with the context menu's picture dialog; a
    // text typed over it is not taken.
    Q_PROPERTY(QString Zahnkranz READ ZahnkranzWert WRITE ZahnkranzGetippt STORED false)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_MEMBER_PROPERTY(Color)
    Q_PROPERTY(bool PrFrei MEMBER PrFrei)
    Q_PROPERTY(bool PrOhneZK MEMBER PrOhneZK)
    Q_PROPERTY(bool NurPrimaer MEMBER NurPrimaer)
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    Q_PROPERTY(bool Abdingung MEMBER Abdingung)
    Q_PROPERTY(bool AusfPlan MEMBER AusfPlan)
    Q_PROPERTY(bool GeschiebeAus MEMBER GeschiebeAus)
    // Last: it opens the chart's tables named above. A failure is shown and
    // leaves the chart inactive.
    Q_PROPERTY(bool Active READ GetActive WRITE SetActiveFromForm)

public:
    // Tables are opened in Session (the default session when none is given).
    explicit TZahnschemaPhoto(QWidget* Parent = nullptr, TSession* Session = nullptr);
    ~TZahnschemaPhoto() override;

    // Published properties.
    TColor Color = clBtnFace;
    bool PrFrei = false;
    bool PrOhneZK = false;
    bool NurPrimaer = false;
    bool ReadOnly = false;
    bool Abdingung = false;
    bool AusfPlan = false;
    bool GeschiebeAus = false;
    QString DataBaseName;
    QString TableName;

    TZahnClickEvent OnZahnClick;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;
    TNotifyEvent OnResize;
    // The chart's own events, in unscaled picture coordinates.
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnClick, OnDblClick;
    std::function<void(QObject* Sender, QObject* Source, int X, int Y)> OnDragDrop;

    // While a form builds the chart, SetActive(true) is only remembered and
    // Loaded applies it.
    bool Loading = false;
    QString ZahnkranzWert() const { return ZahnSchemaText::ZahnkranzWert(TableName); }
    void ZahnkranzGetippt(const QString&) {}
    void Loaded();

    // Activation: opens the five tables and reads the chart picture, the hit
    // mask, DefPos.ini and the layout of the data path. Any failure raises
    // EZahnSchemaError and leaves the chart inactive.
    void SetActive(bool Value);
    bool GetActive() const;
    // In the form designer the chart is never activated: a tick there is
    // not even kept.
    void SetActiveFromForm(bool Value)
    {
        if (!FDesigning)
            WritePublished([&] { SetActive(Value); });
    }
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    // 0 while inactive; the tooth whose mask colour lies at the unscaled
    // position, else 1 in the upper and -1 in the lower half.
    int GetZahnNo(int X, int Y) const;
    bool IsZahnAllowed(int Zahn) const;
    void SetZahnAllowed(int Zahn, bool Value);
    void SetKieferAllowed(bool Value) { KieferErlaubt = Value; }
    bool KieferAllowed() const { return KieferErlaubt; }

    int CurZahn() const { return AktZahn; }
    int CurKiefer() const { return AktKiefer; }
    void SetCurZahn(int Value);
    void SetCurKiefer(int Value);

    void BeginUpdate() { Bild->BeginUpdate(); }
    void EndUpdate() { Bild->EndUpdate(); }
    bool GetRendered() const { return Bild->Render(); }
    void SetRendered(bool Value) { Bild->SetRender(Value); }
    // Zahnkranz: the chart picture.
    TBitmap& GetBitmap() { return Bild->Bitmap(); }
    void SetBitmap(const TBitmap&) {}
    TZPImage& PictureControl() { return *Bild; }
    // DragMode, DragCursor and the start of drags from the picture; a drag
    // that started here ends in EndDrag.
    TDragSupport& Drag() { return *FDrag; }
    void RePaint() { repaint(); }
    void Refresh() { repaint(); }

    // Rectangles of the layout in memory: empty while inactive; the setters
    // store nothing while inactive. A number that is no tooth of the layout
    // raises EZahnSchemaError.
    QRect GetZahnRect(int Zahn) const;
    QRect GetModellRect(int Zahn) const;
    QRect GetQuadrantRect(int Zahn) const;
    void SetZahnRect(int Zahn, const QRect& Rect);
    void SetModellRect(int Zahn, const QRect& Rect);
    void SetQuadrantRect(int Zahn, const QRect& Rect);
    void SchreibeGzsDefault() const;
    void LeseGzsDefault();
    int GetZahnIndex(int Zahn) const { return Layout.GetZahnIndex(Zahn); }
    const TGzsLayout& GetLayout() const { return Layout; }

    // The five tables the chart owns.
    enum TTabelle { tbZahnschema, tbSymbole, tbDefSym, tbMaske, tbJumSym };
    const TTable& Tabelle(TTabelle Welche) const;

    // The folder DataBaseName names, or the "PATH" of that alias.
    QString GetDataPath() const;
    QString GetAlias(const QString& Alias) const;

    double Zoom() const { return FZoom; }
    // V times / divided by the zoom, halves to the even neighbour.
    int ZoomInt(int V) const;
    int UnZoomInt(int V) const;
    // Fits the picture to the available width; the chart scrolls vertically.
    void CalcZoomAndSize();

    // Symbols (see ZSchemaPhotoSymbole.cpp).
    void AddSymbol(int Zahn, int Symbol, int DrawAs, bool Primaerteil, int Defekt, int DefektSymbol, int Prio);
    // The same with the picture given instead of read from the symbol table
    // (as the table's row for the picture tooth would hold it).
    void AddSymbol(int Zahn, int Symbol, const TBitmap& Bild, int DrawAs, bool Primaerteil, int Defekt,
                   int DefektSymbol, int Prio);
    void ClearSymbols(int Zahn);
    void InitAll();
    // The tooth's working picture; nullptr for a number that is no tooth of
    // the layout.
    TBitmap* GetZahnBitmap(int Zahn);
    // A tooth's own list; for 1 or -1 the jaw's entries while its mark is set.
    TSymbolListe GetSymbols(int Zahn) const;
    void DrawZahn(int Zahn, const TBitmap* Bitmap, TDrawMode Mode);
    void DrawRect(const QRect& Rect, const TBitmap* Bitmap, TDrawMode Mode);
    // Mode 1 and 3 draw Source transparently at (0, 0), mode 2 combines the
    // pixels by a bitwise AND, mode 0 does nothing.
    void DrawBitmap(TBitmap& Dest, const TBitmap& Source, int Mode) const;
    void DrawModell(int Symbol, int Zahn, TDrawMode Mode);
    void DrawQuadrantBitmap(int Symbol, int Zahn, TDrawMode Mode);
    void DrawKieferBitmap(int Zahn, const TBitmap* Bitmap, TDrawMode Mode);
    void CheckOverlapSingle(int Zahn);
    void CheckOverlapDouble(int Zahn);

    // Mouse handling; coordinates from the picture control are unscaled first.
    void MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DragDrop(QObject* Sender, QObject* Source, int X, int Y);
    bool DragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State);
    void EndDrag(QObject* Sender, QObject* Target, int X, int Y);
    void Click(QObject* Sender);
    void DblClick(QObject* Sender);

    // The cursor shown while the left button is held over the chart.
    static const QCursor& ZauberCursor();

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    struct ZahnSlot {
        TSymbolListe Symbole;
        TBitmap Arbeitsbild;
    };

    void Aktivieren();
    void Deaktivieren();
    void OeffneTabelle(TTable& Table, const QString& Name, const QString& Pfad);
    void LadeZahnkranz(const QString& Pfad);
    bool Aktiv() const { return GetActive(); }
    int Slot(int Zahn) const;  // 1..32, or 0 for no tooth of the layout
    QRect LayoutRect(int Art, int Zahn) const;
    void WaehleCursor(int Zahn);
    void BildGeaendert() { Bild->PictureChange(); }

    // Symbol drawing helpers.
    void SymbolEintragen(int Zahn, int Symbol, const TBitmap* Bild, int DrawAs, bool Primaerteil, int Defekt,
                         int DefektSymbol, int Prio);
    bool LeseSymbol(TTable& Table, int Symbol, int BildZahn, TBitmap& Bitmap) const;
    void SchreibeDefekt(TBitmap& P, int SlotNr, int DefektSymbol, int BildZahn) const;
    void ErsetzeSymbole(int Zahn, ZahnSlot& S, const TBitmap& P, int DrawAs, int Symbol);
    void FuegeSymbolHinzu(int Zahn, ZahnSlot& S, const TBitmap& P, int DrawAs, bool Primaerteil, int Prio, int Symbol);
    void ZeichneGeschiebe(int Zahn);
    bool HatGeschiebe(int Zahn) const;
    void ZeichneArbeitsbild(int Zahn);
    bool LeseSymbolBild(int Symbol, int Zahn, TBitmap& Bitmap) const;

    TSession& Session;
    TZPImage* Bild;
    std::unique_ptr<TDragSupport> FDrag;
    TBitmap Maske;
    // The activation and every redraw start from the tooth ring.
    TBildDatei ZahnkranzDatei;
    std::unique_ptr<TTable> tblZahnschema, tblSymbole, tblDefSym, tblMaske, tblJumSym;
    TGzsLayout Layout;
    TDefektOffsets DefektOffsets;
    std::array<ZahnSlot, TGzsLayout::SlotAnzahl + 1> Slots;  // index 0 unused
    std::array<bool, TGzsLayout::SlotAnzahl + 1> Erlaubt{};
    bool KieferErlaubt = false;
    int AktZahn = 0;
    int AktKiefer = 0;
    bool OberkieferMarke = false;
    bool UnterkieferMarke = false;
    double FZoom = 1.0;
    bool StreamedActive = false;
    bool FDesigning = false;
    bool Zauber = false;
};

// The tooth whose pictures a tooth uses: the second quadrant those of the
// first, the third those of the fourth.
int BildZahnVon(int Zahn);
// Whether a tooth's picture is mirrored from its picture tooth.
bool IstGespiegelt(int Zahn);

// The folder a chart's DataBaseName names: empty for an empty name, the name
// itself when it holds a drive colon or a separator, else the "PATH" of that
// alias. An alias the engine does not know raises the engine's error, or
// with UnbekanntLeer gives an empty path.
QString ChartDatenPfad(const TSession& Session, const QString& DataBaseName, bool UnbekanntLeer = false);
QString ChartAliasPfad(const TSession& Session, const QString& Alias, bool UnbekanntLeer = false);
