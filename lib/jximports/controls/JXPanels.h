/*
 * Holds the settings of a panel with nested frames and corner brackets and offers them twice: as
 * plain getters and setters, and as Qt properties that can be read and written by name. The
 * border, bracket colour, indent and width setters funnel into three indexed writers, which store
 * the value, realign and repaint. The getters just return the fields, while FrameExtent and
 * AlignRect are derived from them for the layout of aligned children. Mouse and resize events
 * reach the outside through callback members.
 */
#pragma once
// A panel with three nested frames and four decorative corner brackets.
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"

#include <QWidget>


class TJXEdgedPanel : public QWidget, public TAlignHost {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
    Q_PROPERTY(int EdgeLength READ EdgeLength WRITE SetEdgeLengthFromForm)
    Q_PROPERTY(bool EdgeVisible READ EdgeVisible WRITE SetEdgeVisible)
    Q_PROPERTY(JXChoices::TJXEPBorderStyle BorderA READ BorderA WRITE SetBorderA)
    Q_PROPERTY(JXChoices::TJXEPBorderStyle BorderI READ BorderI WRITE SetBorderI)
    Q_PROPERTY(JXChoices::TJXEPBorderStyle BorderO READ BorderO WRITE SetBorderO)
    Q_PROPERTY(QColor BorderAColor READ BorderAColorAsColor WRITE SetBorderAColorAsColor)
    JX_COLOR_PROPERTY(BorderAColor, SetBorderAColor)
    Q_PROPERTY(int BorderAIndent READ BorderAIndent WRITE SetBorderAIndent)
    Q_PROPERTY(int BorderAWidth READ BorderAWidth WRITE SetBorderAWidth)
    Q_PROPERTY(QColor BorderIColor READ BorderIColorAsColor WRITE SetBorderIColorAsColor)
    JX_COLOR_PROPERTY(BorderIColor, SetBorderIColor)
    Q_PROPERTY(int BorderIIndent READ BorderIIndent WRITE SetBorderIIndent)
    Q_PROPERTY(int BorderIWidth READ BorderIWidth WRITE SetBorderIWidth)
    Q_PROPERTY(QColor BorderOColor READ BorderOColorAsColor WRITE SetBorderOColorAsColor)
    JX_COLOR_PROPERTY(BorderOColor, SetBorderOColor)
    Q_PROPERTY(int BorderOIndent READ BorderOIndent WRITE SetBorderOIndent)
    Q_PROPERTY(int BorderOWidth READ BorderOWidth WRITE SetBorderOWidth)
    Q_PROPERTY(QColor EdgeColorFore READ EdgeColorForeAsColor WRITE SetEdgeColorForeAsColor)
    JX_COLOR_PROPERTY(EdgeColorFore, SetEdgeColorFore)
    Q_PROPERTY(QColor EdgeColorBack READ EdgeColorBackAsColor WRITE SetEdgeColorBackAsColor)
    JX_COLOR_PROPERTY(EdgeColorBack, SetEdgeColorBack)
    Q_PROPERTY(bool FullRepaint MEMBER FullRepaint)
    Q_PROPERTY(bool Locked MEMBER Locked)
public:
    explicit TJXEdgedPanel(QWidget* Parent = nullptr);

    // Indexed writers: 11 BorderA, 12 BorderI, 13 BorderO; 21..23 their
    // colours, 24 EdgeColorFore, 25 EdgeColorBack; 31 BorderAIndent,
    // 32 BorderAWidth, 33 BorderIIndent, 34 BorderIWidth, 35 BorderOIndent,
    // 36 BorderOWidth. Each stores without comparing, realigns and repaints.
    void SetAnyStyle(int Index, TJXEPBorderStyle Value);
    void SetBorderA(TJXEPBorderStyle Value) { SetAnyStyle(11, Value); }
    void SetBorderI(TJXEPBorderStyle Value) { SetAnyStyle(12, Value); }
    void SetBorderO(TJXEPBorderStyle Value) { SetAnyStyle(13, Value); }
    // An index outside 21..25 returns before the store and the repaint.
    void SetAnyColor(int Index, TColor Value);
    // A width of 0 becomes 1, while an indent may be 0.
    void SetAnyIndentWidth(int Index, int Value);
    void SetBorderAColor(TColor Value) { SetAnyColor(21, Value); }
    void SetBorderIColor(TColor Value) { SetAnyColor(22, Value); }
    void SetBorderOColor(TColor Value) { SetAnyColor(23, Value); }
    void SetEdgeColorFore(TColor Value) { SetAnyColor(24, Value); }
    void SetEdgeColorBack(TColor Value) { SetAnyColor(25, Value); }
    void SetBorderAIndent(int Value) { SetAnyIndentWidth(31, Value); }
    void SetBorderAWidth(int Value) { SetAnyIndentWidth(32, Value); }
    void SetBorderIIndent(int Value) { SetAnyIndentWidth(33, Value); }
    void SetBorderIWidth(int Value) { SetAnyIndentWidth(34, Value); }
    void SetBorderOIndent(int Value) { SetAnyIndentWidth(35, Value); }
    void SetBorderOWidth(int Value) { SetAnyIndentWidth(36, Value); }

    TJXEPBorderStyle BorderA() const { return FBorderA; }
    TJXEPBorderStyle BorderI() const { return FBorderI; }
    TJXEPBorderStyle BorderO() const { return FBorderO; }
    TColor BorderAColor() const { return FBorderAColor; }
    TColor BorderIColor() const { return FBorderIColor; }
    TColor BorderOColor() const { return FBorderOColor; }
    int BorderAIndent() const { return FBorderAIndent; }
    int BorderAWidth() const { return FBorderAWidth; }
    int BorderIIndent() const { return FBorderIIndent; }
    int BorderIWidth() const { return FBorderIWidth; }
    int BorderOIndent() const { return FBorderOIndent; }
    int BorderOWidth() const { return FBorderOWidth; }
    TColor EdgeColorFore() const { return FEdgeColorFore; }
    TColor EdgeColorBack() const { return FEdgeColorBack; }
    int EdgeLength() const { return FEdgeLength; }
    // Raises the value to MinEdgeLength and skips the repaint if the request equals the stored
    // length.
    void SetEdgeLength(int Value);
    // A form being built may set the length before the indents and widths
    // its minimum depends on: it is stored as saved (painting raises it).
    void SetEdgeLengthFromForm(int Value);
    bool EdgeVisible() const { return FEdgeVisible; }
    // Brackets are part of FrameExtent, so switching them can move the children.
    void SetEdgeVisible(bool Value);
    // While this is set, or a caption exists, a resize repaints the old and the new area in full.
    // Writing it repaints nothing by itself; the next resize reads it.
    bool FullRepaint = true;
    // Kept for forms that set it; no embedded document server asks here.
    bool Locked = true;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TAlign Align() const { return GetAlign(this); }
    // Unqualified, the name would find this one-argument member and not the free function, and the
    // call would not compile.
    void SetAlign(TAlign Value) { ::SetAlign(this, Value); }

    // The distance the children keep from every side.
    int FrameExtent() const;
    // The default size of 185 x 65 and an extent of 5 leave 175 x 55 at (5, 5).
    QRect AlignRect() const override;
    // What a size change from OldSize leaves to repaint (empty: everything
    // through the full repaint).
    QRegion ResizeInvalidRegion(QSize OldSize) const;
    // The smallest arm length the brackets allow.
    int MinEdgeLength() const;

    // Called after the children have been realigned to the new size.
    TNotifyEvent OnResize;
    TNotifyEvent OnClick;
    // Runs before OnMouseDown reports the second press.
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    // DragMode, DragCursor and the drag events.
    TDragSupport Drag{this};

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void Changed();
    // What the A frame takes from each side, its indent included; 0 without that frame.
    int OuterInset() const;
    // R enters as the full panel and comes back as the area left for the caption.
    void PaintFrames(QPainter& P, QRect& R);
    // Own is read for bsColor alone; the other drawn styles take palette colours.
    void PaintFrame(QPainter& P, QRect& R, TJXEPBorderStyle Style, TColor Own, int Width);
    void PaintBrackets(QPainter& P);
    // Sx and Sy are 1 or -1 and turn the top-left shape towards the other corners.
    void PaintBracket(QPainter& P, QPoint Corner, int Sx, int Sy, int D, int L);

    TJXEPBorderStyle FBorderA = TJXEPBorderStyle::bsNone;
    TJXEPBorderStyle FBorderI = TJXEPBorderStyle::bsLowered;
    TJXEPBorderStyle FBorderO = TJXEPBorderStyle::bsRaised;
    TColor FBorderAColor = clBlack, FBorderIColor = clBlack, FBorderOColor = clBlack;
    // FBorderAWidth has no effect on the lowered and raised styles, whose frame is two pixels wide
    // in any case.
    int FBorderAIndent = 0, FBorderAWidth = 1;
    int FBorderIIndent = 0, FBorderIWidth = 1;
    int FBorderOIndent = 2, FBorderOWidth = 1;
    TColor FEdgeColorFore = clYellow, FEdgeColorBack = clOlive;
    // May lie below MinEdgeLength until the next painting with visible brackets raises it.
    int FEdgeLength = 24;
    bool FEdgeVisible = true;
    QString FCaption;
    TColor FColor = clBtnFace;
    // Shared by the press, release and double-click handlers.
    bool FPressed = false;
};
