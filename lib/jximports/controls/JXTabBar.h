#pragma once
// A ruler strip above an edit with four draggable indent marks: first line,
// other lines, both left indents together, and the right indent. The marks
// float over the bar as children of the bar's parent; the bar reports their
// positions relative to the text's left edge and keeps the aligned edit's
// text area in line with the ruler.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/FormReference.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

enum TJXTBTMKind { tmFirstLeft, tmOtherLeft, tmAllLeft, tmAllRight };

class TJXTabBar;

// The marks' pictures by name ("TEXTMARK1" to "TEXTMARK3"), drawn in code.
QImage TextMarkPicture(const QString& Name);

class TJXTBTextMark : public QWidget {
    Q_OBJECT
public:
    static constexpr int MarkWidth = 9;

    TJXTBTextMark(QWidget* Parent, TJXTBTMKind Kind);
    // Places the mark at X, Y of its parent with its kind's size and shape.
    void CreateMark(int X, int Y);

    TJXTBTMKind Kind() const { return FKind; }
    uint16_t Raster() const { return FRaster; }
    void SetRaster(uint16_t Value) { FRaster = qMax<uint16_t>(Value, 1); }

    std::function<void(TJXTBTMKind Kind, int Pos, int& New)> BeforeMove;
    std::function<void(TJXTBTMKind Kind, int Pos, int By)> AfterMove;
    std::function<void(TJXTBTMKind Kind, int Pos)> OnMoved;

    // A drag with the mouse at these x positions in the parent's coordinates.
    void DragStart(int ParentX);
    void DragTo(int ParentX);
    void DragEnd();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    TJXTBTMKind FKind;
    uint16_t FRaster = 1;
    bool FDragging = false;
    bool FMoved = false;
    int FGrab = 0;
    QImage FPicture;
};

class TJXTabBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidthFromForm)
    Q_PROPERTY(int MarksRaster READ MarksRaster WRITE SetMarksRasterFromForm)
    Q_PROPERTY(bool MarksVisible READ MarksVisible WRITE SetMarksVisible)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    // The edit the marks indent, by its name on the form.
    Q_PROPERTY(QString AlignedEdit READ AlignedEditName WRITE SetAlignedEditName)
public:
    explicit TJXTabBar(QWidget* Parent = nullptr);
    ~TJXTabBar() override;

    QWidget* AlignedEdit() const { return FEdit; }
    void SetAlignedEdit(QWidget* Value);
    QString AlignedEditName() const { return FEditRef.Name(FEdit); }
    void SetAlignedEditName(const QString& Name)
    {
        FEditRef.SetName(*this, Name, [this](QWidget* W) { SetAlignedEdit(W); });
    }
    uint16_t BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(uint16_t Value);
    uint16_t MarksRaster() const { return FRaster; }
    void SetMarksRaster(uint16_t Value);
    // 16-bit settings typed in the form designer: a wider number is refused.
    void SetBorderWidthFromForm(int Value) { WritePublished([&] { SetBorderWidth(CheckedWord(Value)); }); }
    void SetMarksRasterFromForm(int Value) { WritePublished([&] { SetMarksRaster(CheckedWord(Value)); }); }
    bool MarksVisible() const { return FMarksVisible; }
    void SetMarksVisible(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    std::function<void(QObject* Sender, TJXTBTMKind Mark, int Pos)> OnMarkChanging;
    std::function<void(QObject* Sender, TJXTBTMKind Mark, int Pos)> OnMarkChanged;

    int GetMarkPos(TJXTBTMKind Kind) const;
    void SetMarkPos(TJXTBTMKind Kind, int Pos);
    // The mark of a kind while the marks exist, else nullptr.
    TJXTBTextMark* Mark(TJXTBTMKind Kind) const { return FMarks[Kind]; }
    // Creates the marks when they are on and the bar has a parent.
    void CreateMarks();

protected:
    virtual void PaintBorder(QPainter& P);
    virtual void DoOnMarkChanging(TJXTBTMKind Kind, int Pos);
    virtual void DoOnMarkChanged(TJXTBTMKind Kind, int Pos);

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    TFormReference FEditRef;
    int Constrained(TJXTBTMKind Kind, int Current, int Proposed) const;
    void MarkAfterMove(TJXTBTMKind Kind, int Pos, int By);
    void MarkMoved(TJXTBTMKind Kind, int Pos);
    void DestroyMarks();
    void BoundsChanged(bool LeftChanged, bool TopChanged);
    void PlaceTops();
    void ApplyEditMargins();
    void ClearEditMargins(QWidget* Edit);
    int LeftLimit() const { return x() + FBorderWidth; }
    int RightLimit() const { return x() + width() - TJXTBTextMark::MarkWidth - FBorderWidth; }

    std::array<QPointer<TJXTBTextMark>, 4> FMarks;
    QPointer<QWidget> FEdit;
    uint16_t FBorderWidth = 0;
    uint16_t FRaster = 1;
    bool FMarksVisible = true;
    TColor FColor = clWindow;
    QRect FLastGeometry;
};
