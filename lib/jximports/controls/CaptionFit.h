#pragma once
// Captions that stay readable: sizes that follow the platform's font, and
// text colours that stand out from what lies behind them. The class library's default sizes
// (a button 75 pixels wide, a check box 100) were measured for its small
// system font; German captions in today's fonts do not fit them.

class QColor;
class QFontMetrics;
class QWidget;

// A control the form left at its default size grows so that its caption
// shows whole; a size the form set is kept. A member of the control: it
// gives the control its default size when it is made.
class TDefaultSize {
public:
    TDefaultSize(QWidget& Control, int Width, int Height);
    // Whether no one but the control itself sized it since it was made.
    bool AtDefault() const;
    // While at default: the default width, widened to Needed.
    void FitWidth(int Needed);
    // Runs a resize of the control's own (auto size) without taking it off
    // its default.
    template <class F>
    void OwnResize(F&& Resize)
    {
        const bool Was = AtDefault();
        Resize();
        if (Was)
            Reset();
    }

private:
    void Reset();

    QWidget& FControl;
    int FDefaultWidth;
};

// The height of a line of text with room for the marks above capitals
// ("Ö"): the platform's font height, or the ink of such text where it reaches
// further.
int TextLineHeight(const QFontMetrics& Metrics);
// Where a line's baseline sits below the top of its row of TextLineHeight.
int TextLineAscent(const QFontMetrics& Metrics);

// Text on Behind: Preferred where it stands out well enough, else black or
// white, whichever stands out more.
QColor ContrastingText(const QColor& Preferred, const QColor& Behind);
