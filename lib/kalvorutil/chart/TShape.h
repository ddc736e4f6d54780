#pragma once
// A plain geometric shape drawn with a pen and a brush, for laying out pages.
#include <QBrush>
#include <QPen>
#include <QWidget>

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* Parent = nullptr);

    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType Value);
    const QPen& Pen() const { return FPen; }
    void SetPen(const QPen& Value);
    const QBrush& Brush() const { return FBrush; }
    void SetBrush(const QBrush& Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TShapeType FShape = stRectangle;
    QPen FPen{Qt::black};
    QBrush FBrush{Qt::white};
};
