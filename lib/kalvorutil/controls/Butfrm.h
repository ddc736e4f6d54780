#pragma once
// The small stay-on-top window a tool-button bar floats in: moved by its
// caption, closed with its "X" button after asking its owner.
#include "lib/jximports/controls/ControlTypes.h"

#include <QPoint>
#include <QWidget>

class QPushButton;
class QRubberBand;
class TJXPanel;

// Sender, the control under the release point (or none), the release point
// in that control's coordinates, and the press point.
using TEndMoving = std::function<void(QObject* Sender, QWidget* Target, int MousePosX,
                                      int MousePosY, int MouseOffsetX, int MouseOffsetY)>;
using TCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;

class TRollUp : public QWidget {
    Q_OBJECT
public:
    explicit TRollUp(QWidget* Parent = nullptr);
    ~TRollUp() override;

    TJXPanel* pnContainer;
    TJXPanel* CaptionPanel;
    QPushButton* CloseButton;

    TEndMoving OnEndMoving;
    TCloseQueryEvent OnCloseQuery;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void CaptionMouseDown(TMouseButton Button, QPoint Local);
    void CaptionMouseMove(QPoint Local);
    void CaptionMouseUp(TMouseButton Button, QPoint Local);
    void KeepCloseButtonRight();

    bool Dragging = false;
    QPoint DownLocal, DownGlobal;
    QRubberBand* FocusRect;
};
