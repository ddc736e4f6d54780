/*
 * Declares a framed tool window and, on top of it, a bar of speed buttons whose settings are split
 * over two option objects. Each option object holds a reference back to the bar: the one for the
 * bar stores nothing else, while the one for the buttons keeps the values itself and lets the bar
 * reach them as a friend. The bar's properties go through accessors that forward to these objects
 * or, for written button values, through setters of the bar. Enum properties are cast by number on
 * the way. The frame part reports changes through a virtual method that the bar overrides.
 */
#pragma once
// A tool window holding a column of equal speed buttons stacked from the top,
// set up through two option objects.
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXCControl.h"
#include "lib/jximports/controls/JXDrag.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/controls/UtilChoices.h"

#include <QStringList>
#include <QWidget>

// The bar's property accessors cast between this enum and UtilChoices::TEdgeStyle by number, so
// the order here has to stay the same as there. esNone must also remain the value that EdgeWidth()
// compares with.
enum TEdgeStyle { esNone, esRaised, esLowered };

// The class library's tool window: edges on chosen sides and a border width
// around a client area that holds the children.
class TToolWindow : public QWidget {
    Q_OBJECT
public:
    explicit TToolWindow(QWidget* Parent = nullptr);

    TJXEdgeBorders EdgeBorders() const { return FEdgeBorders; }
    void SetEdgeBorders(TJXEdgeBorders Value);
    TEdgeStyle EdgeInner() const { return FEdgeInner; }
    void SetEdgeInner(TEdgeStyle Value);
    TEdgeStyle EdgeOuter() const { return FEdgeOuter; }
    void SetEdgeOuter(TEdgeStyle Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);

    // The widget the children live in, placed inside edges and border.
    QWidget* Client() const { return FClient; }
    // The pixels one chosen edge takes: one per edge style that is not none.
    int EdgeWidth() const { return (FEdgeOuter != esNone) + (FEdgeInner != esNone); }

protected:
    // Virtual so that a derived window can respond to a changed frame, as TJXButtonBar does with
    // its override.
    virtual void FrameChanged();
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void PlaceClient();
    TJXEdgeBorders FEdgeBorders = ebAll;
    TEdgeStyle FEdgeInner = esRaised;
    TEdgeStyle FEdgeOuter = esLowered;
    int FBorderWidth = 0;
    // Has no default value, so the constructor must set it before Client() is called.
    QWidget* FClient;
};

// Cast by number to and from UtilChoices::TJXBBAlignment, so both lists need the same order.
enum TJXBBAlignment { baHorizontal, baVertikal };

// Needed ahead of the option classes: they hold references to the bar, while the bar holds them by
// value and so has to be defined after them.
class TJXButtonBar;

// Holds no settings of its own, so a border width or edge set through it must be kept elsewhere.
// The reference member rules out assignment, and a copy would still refer to the same bar.
class TJXBBBarOptions {
public:
    explicit TJXBBBarOptions(TJXButtonBar& Bar) : Bar(Bar) {}
    int GetBorderWidth() const;
    void SetBorderWidth(int Value);
    TJXEdgeBorders EdgeBorders() const;
    void SetEdgeBorders(TJXEdgeBorders Value);
    TEdgeStyle EdgeInner() const;
    void SetEdgeInner(TEdgeStyle Value);
    TEdgeStyle EdgeOuter() const;
    void SetEdgeOuter(TEdgeStyle Value);

private:
    TJXButtonBar& Bar;
};

// The button settings are stored here, but the buttons belong to the bar. That is why the setters
// are not inline like the getters, and why the object carries a reference to the bar.
class TJXBBBtnOptions {
public:
    explicit TJXBBBtnOptions(TJXButtonBar& Bar) : Bar(Bar) {}
    int Count() const { return FCount; }
    void SetCount(int Value);
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    int Indent() const { return FIndent; }
    void SetIndent(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    const QStringList& Captions() const { return FCaptions; }
    void SetCaptions(const QStringList& Value);
    const QStringList& Hints() const { return FHints; }
    void SetHints(const QStringList& Value);

private:
    // Lets the bar use the F fields directly, without passing through the public setters of this
    // class.
    friend class TJXButtonBar;
    TJXButtonBar& Bar;
    // A new bar asks for no buttons; the sizes below are merely the values the first ones start
    // from.
    int FCount = 0;
    bool FGrouped = false;
    int FWidth = 96;
    int FHeight = 25;
    bool FAllowAllUp = false;
    bool FFlat = false;
    int FIndent = -1;
    int FSpacing = 4;
    QStringList FCaptions;
    QStringList FHints;
};

// The two option objects are published as properties of the bar named
// "BarOptions_..." and "ButtonOptions_...". The number of buttons comes before
// their captions and hints, which fill the buttons there are.
class TJXButtonBar : public TToolWindow {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TJXAlign Align READ AlignChoice WRITE SetAlignChoice)
    Q_PROPERTY(UtilChoices::TJXBBAlignment Alignment READ AlignmentChoice WRITE SetAlignmentChoice)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(int BarOptions_BorderWidth READ BarBorderWidth WRITE SetBarBorderWidth)
    Q_PROPERTY(JXChoices::TJXEdgeBorders BarOptions_EdgeBorders READ BarEdgeBorders WRITE SetBarEdgeBorders)
    Q_PROPERTY(UtilChoices::TEdgeStyle BarOptions_EdgeInner READ BarEdgeInner WRITE SetBarEdgeInner)
    Q_PROPERTY(UtilChoices::TEdgeStyle BarOptions_EdgeOuter READ BarEdgeOuter WRITE SetBarEdgeOuter)
    Q_PROPERTY(int ButtonOptions_Count READ BtnCount WRITE SetBtnCount)
    Q_PROPERTY(bool ButtonOptions_Grouped READ BtnGrouped WRITE SetBtnGrouped)
    Q_PROPERTY(int ButtonOptions_Width READ BtnWidth WRITE SetBtnWidth)
    Q_PROPERTY(int ButtonOptions_Height READ BtnHeight WRITE SetBtnHeight)
    Q_PROPERTY(bool ButtonOptions_AllowAllUp READ BtnAllowAllUp WRITE SetBtnAllUp)
    Q_PROPERTY(bool ButtonOptions_Flat READ BtnFlat WRITE SetBtnFlat)
    Q_PROPERTY(int ButtonOptions_Indent READ BtnIndent WRITE SetBtnIndent)
    Q_PROPERTY(int ButtonOptions_Spacing READ BtnSpacing WRITE SetBtnSpacing)
    Q_PROPERTY(QStringList ButtonOptions_Captions READ BtnCaptions WRITE SetBtnCaptions)
    Q_PROPERTY(QStringList ButtonOptions_Hints READ BtnHints WRITE SetBtnHints)
public:
    using TJXBBOnBtnClick = std::function<void(TJXButtonBar* Sender, TSpeedButton* Button, quint16 Index)>;

    explicit TJXButtonBar(QWidget* Parent = nullptr);
    // DragMode, DragCursor and the drag events.
    TDragSupport Drag{this};

    // Built while the bar itself is still under construction. That works because the option
    // constructors store the reference and call nothing on the bar, whose private fields further
    // down are not yet initialised at this point.
    TJXBBBarOptions BarOptions{*this};
    TJXBBBtnOptions ButtonOptions{*this};

    // The bar has no field for this value; it is looked up for the widget through GetAlign, the
    // same function that alignment code can use for any child.
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign Value);
    TJXBBAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TJXBBAlignment Value) { FAlignment = Value; }
    // The Choice accessors translate between the plain enum and the one named in the property by
    // casting the number, without a check. A value inserted into one list alone would shift the
    // meaning of those after it.
    JXChoices::TJXAlign AlignChoice() const { return JXChoices::TJXAlign(Align()); }
    void SetAlignChoice(JXChoices::TJXAlign Value) { SetAlign(TAlign(Value)); }
    UtilChoices::TJXBBAlignment AlignmentChoice() const { return UtilChoices::TJXBBAlignment(Alignment()); }
    void SetAlignmentChoice(UtilChoices::TJXBBAlignment Value) { SetAlignment(TJXBBAlignment(Value)); }
    // A Q_PROPERTY needs its accessors on the object that declares it, so the bar repeats the
    // members of its option objects as forwarders. A new option needs a forwarder pair here as
    // well as its property line.
    int BarBorderWidth() const { return BarOptions.GetBorderWidth(); }
    void SetBarBorderWidth(int Value) { BarOptions.SetBorderWidth(Value); }
    JXChoices::TJXEdgeBorders BarEdgeBorders() const { return BarOptions.EdgeBorders(); }
    void SetBarEdgeBorders(JXChoices::TJXEdgeBorders Value) { BarOptions.SetEdgeBorders(Value); }
    UtilChoices::TEdgeStyle BarEdgeInner() const { return UtilChoices::TEdgeStyle(BarOptions.EdgeInner()); }
    void SetBarEdgeInner(UtilChoices::TEdgeStyle Value) { BarOptions.SetEdgeInner(TEdgeStyle(Value)); }
    UtilChoices::TEdgeStyle BarEdgeOuter() const { return UtilChoices::TEdgeStyle(BarOptions.EdgeOuter()); }
    void SetBarEdgeOuter(UtilChoices::TEdgeStyle Value) { BarOptions.SetEdgeOuter(TEdgeStyle(Value)); }
    int BtnCount() const { return ButtonOptions.Count(); }
    bool BtnGrouped() const { return ButtonOptions.Grouped(); }
    int BtnWidth() const { return ButtonOptions.Width(); }
    int BtnHeight() const { return ButtonOptions.Height(); }
    bool BtnAllowAllUp() const { return ButtonOptions.AllowAllUp(); }
    bool BtnFlat() const { return ButtonOptions.Flat(); }
    int BtnIndent() const { return ButtonOptions.Indent(); }
    int BtnSpacing() const { return ButtonOptions.Spacing(); }
    QStringList BtnCaptions() const { return ButtonOptions.Captions(); }
    QStringList BtnHints() const { return ButtonOptions.Hints(); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Loading() const { return FLoading; }
    // Sets a flag, not a counter: a second call before EndLoading() changes nothing, so calls do
    // not nest.
    void BeginLoading() { FLoading = true; }
    void EndLoading();

    // The button at Index, or none beyond the created ones or past Count.
    TSpeedButton* GetBtn(quint16 Index) const;

    void SetBtnCount(int Value);
    void SetBtnGrouped(bool Value);
    void SetBtnWidth(int Value);
    void SetBtnHeight(int Value);
    void SetBtnAllUp(bool Value);
    void SetBtnFlat(bool Value);
    void SetBtnIndent(int Value);
    void SetBtnSpacing(int Value);
    void SetBtnCaptions(const QStringList& Value);
    void SetBtnHints(const QStringList& Value);

    void RefreshCaptions();
    void RefreshHints();
    void RefreshSize();
    // With AutoSize the requested size becomes button sizes and the bar
    // keeps the size its buttons need, at the requested place.
    void SetBounds(int Left, int Top, int Width, int Height);

    // Empty until assigned, and calling an empty std::function throws, so it has to be tested
    // before each call. The 16-bit index can name buttons 0 to 65535.
    TJXBBOnBtnClick OnButtonClick;
    TJXBBOnBtnClick OnButtonDblClick;

protected:
    void FrameChanged() override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void BtnClick(QObject* Sender);
    void BtnDblClick(QObject* Sender);
    TSpeedButton* CreateButton(int Index);
    void ApplyGrouping();
    int SideEdges() const;
    int TopBottomEdges() const;

    // The number asked for is kept apart from this list, in ButtonOptions, so a lookup has to
    // respect both limits.
    QList<TSpeedButton*> Buttons;
    TJXBBAlignment FAlignment = baHorizontal;
    bool FAutoSize = false;
    bool FLoading = false;
    bool FSizing = false;
};
