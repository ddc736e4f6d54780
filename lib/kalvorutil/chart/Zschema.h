#pragma once
// The schematic tooth chart: a scroll box showing one chart picture, a pixel
// table that maps a position to an FDI tooth or a jaw, clicks reported as
// OnZahnClick, and planning and finding symbols from the catalogue painted
// into the tooth areas. The library offers it; the plan screen uses the
// photographic chart instead.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/kalvorutil/chart/GzsLayout.h"
#include "lib/kalvorutil/chart/SymbolListe.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "platform/imaging/TBitmap.h"

#include <QScrollArea>

#include <array>
#include <memory>

class TJXImage;
class TSession;
class TTable;

class TZahnSchema : public QScrollArea {
    Q_OBJECT
    // Set by the form designer's chart editors.
    Q_PROPERTY(QString DataBaseName MEMBER DataBaseName)
    Q_PROPERTY(QString TableName MEMBER TableName)
    // The chart picture, chosen with the context menu's picture dialog, by
    // its file's name beside DataBaseName and TableName, which name its
    // folder and file; a form opened in the designer shows it again from
    // there. A text typed over it is not taken.
    Q_PROPERTY(QString Zahnkranz READ ZahnkranzWert WRITE ZahnkranzGetippt)
    Q_PROPERTY(bool Abdingung MEMBER Abdingung)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_MEMBER_PROPERTY(Color)
    // Last: it opens the chart's tables named above. A failure is shown and
    // leaves the chart inactive.
    Q_PROPERTY(bool Active READ GetActive WRITE SetActiveFromForm)

public:
    // Tables are opened in Session (the default session when none is given).
    explicit TZahnSchema(QWidget* Parent = nullptr, TSession* Session = nullptr);
    ~TZahnSchema() override;

    // Published properties.
    bool Abdingung = false;
    TColor Color = clBtnFace;
    QString DataBaseName;
    QString TableName;
    TDragMode DragMode = dmManual;

    TZahnClickEvent OnZahnClick;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;
    TNotifyEvent OnResize;
    // The component's own events, in picture coordinates.
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnClick, OnDblClick;

    // While a form builds the chart, SetActive(true) is only remembered and
    // Loaded applies it.
    bool Loading = false;
    QString ZahnkranzWert() const { return ZahnSchemaText::ZahnkranzWert(TableName); }
    void ZahnkranzGetippt(const QString& Text);
    void Loaded();
    // In the form designer activation shows the chart picture chosen there
    // on the chart's colour instead of reading the data folder's picture.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value) { FDesigning = Value; }

    // Activation reads StdDefault.bmp, opens the chart table and
    // "GZSSymbole.db" and reads the layout file; a failure raises
    // EZahnSchemaError and closes what it had opened.
    void SetActive(bool Value);
    bool GetActive() const;
    void SetActiveFromForm(bool Value) { WritePublished([&] { SetActive(Value); }); }
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    // 0 while inactive; the tooth of the pixel table at (X, Y), else 1 above
    // and -1 below the middle line left of the picture's right edge, else 0.
    int GetZahnNo(int X, int Y) const;
    // A tooth the layout does not hold is never allowed and cannot be allowed.
    bool IsZahnAllowed(int Zahn) const;
    void SetZahnAllowed(int Zahn, bool Value);
    void SetKieferAllowed(bool Value) { KieferErlaubt = Value; }
    bool KieferAllowed() const { return KieferErlaubt; }

    int CurZahn() const { return AktZahn; }
    int CurKiefer() const { return AktKiefer; }
    void SetCurZahn(int Value);
    void SetCurKiefer(int Value);

    // Symbols: keys Format("%03d-%d", Prio, JumSym) per tooth.
    void AddSymbol(int Zahn, int JumSym);
    void ClearSymbols(int Zahn);
    void InitAll();

    // Drawing onto the chart picture; nothing happens while inactive or for
    // a tooth the layout does not hold.
    void DrawZahn(int Zahn, const TBitmap* Bitmap, TDrawMode Mode);
    // Rect in the layout's sense: (Left, Top, Width, Height).
    void DrawRect(const QRect& Rect, const TBitmap* Bitmap, TDrawMode Mode);
    void DrawBitmap(TBitmap& Dest, const TBitmap& Source, TDrawMode Mode) const;
    void DrawModell(int Zahn, TDrawMode Mode);
    void CheckOverlapSingle(int Zahn);
    void CheckOverlapDouble(int Zahn);

    // Empty while inactive; a number that is no tooth of the layout raises.
    QRect GetZahnRect(int Zahn) const;
    // The tooth's base picture; nullptr for other numbers.
    TBitmap* GetZahnBitmap(int Zahn);
    // A tooth's entries; for 1 or -1 the model entry while that jaw model is
    // drawn; otherwise empty.
    TSymbolListe GetSymbols(int Zahn) const;
    bool ModellGezeichnet(TModellType Kiefer) const { return Kiefer == mtOK ? ModellOK : Kiefer == mtUK && ModellUK; }

    // Zahnkranz: the chart picture as shown (copied in and out).
    TBitmap GetBitmap() const;
    void SetBitmap(const TBitmap& Value);
    // The picture last read from StdDefault.bmp or LoadFromFile.
    const TBitmap& Zahnkranz() const { return FZahnkranz; }
    void LoadFromFile(const QString& FileName);
    // The lower half of the chart picture, and drawn back at the middle.
    std::unique_ptr<TBitmap> PopUK() const;
    void PushUK(std::unique_ptr<TBitmap> Bitmap);

    QString GetDataPath() const;
    void RePaint() { repaint(); }
    void Refresh() { repaint(); }
    TJXImage& Image() { return *Bild; }
    const TGzsLayout& GetLayout() const { return Layout; }
    const TTable& ChartTable() const { return *tblZahnschema; }
    const TTable& SymbolTable() const { return *tblSymbole; }

    // Mouse handling of the picture, in its coordinates.
    void MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    bool DragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State);
    void EndDrag(QObject* Sender, QObject* Target, int X, int Y);

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    struct ZahnSlot {
        TSymbolListe Symbole;
        TBitmap Basis;
    };

    void Aktivieren();
    void Deaktivieren();
    void LadeHintergrund(const QString& Pfad);
    TBitmap EntwurfsBild() const;
    void OeffneTabelle(TTable& Table, const QString& Name, const QString& Pfad);
    void FuelleSlots();
    int Slot(int Zahn) const;  // 1..32, or 0 for no tooth of the layout
    bool LeseSymbol(int JumSym, int Zahn, TBitmap& Bitmap, int* Prio = nullptr) const;
    int AktuellesJumSym() const;
    void Ueberlagere(int Zahn, ZahnSlot& S, const TBitmap& P, int Prio, int JumSym);
    void Ersetze(int Zahn, ZahnSlot& S, const TBitmap& P, int JumSym);
    void ZeichneKieferModell(bool Oben, TDrawMode Mode);
    QImage& Ziel();
    void Geaendert();
    void ZeigeCursor(Qt::CursorShape Form);

    TSession& Session;
    TJXImage* Bild;
    TBitmap FZahnkranz;
    bool FDesigning = false;
    std::unique_ptr<TTable> tblZahnschema, tblSymbole;
    TGzsLayout Layout;
    std::array<ZahnSlot, TGzsLayout::SlotAnzahl + 1> Slots;  // index 0 unused
    std::array<bool, TGzsLayout::SlotAnzahl + 1> Erlaubt{};
    bool KieferErlaubt = false;
    int AktZahn = 0;
    int AktKiefer = 0;
    bool ModellOK = false, ModellUK = false;
    bool StreamedActive = false;
};

// The key of a symbol in a tooth's list: Format("%03d-%d", Prio, JumSym).
QString SchemaSymbolKey(int Prio, int JumSym);
