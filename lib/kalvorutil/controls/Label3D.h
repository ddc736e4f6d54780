#pragma once
// A label whose text is drawn raised or lowered (the about box uses two).
#include "platform/os/TAlignment.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/kalvorutil/controls/UtilChoices.h"
#include "platform/engine/TDataSource.h"

#include <QWidget>

enum TTextStyle { tsNone, tsRaised, tsLowered };

class TLabel3D : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(UtilChoices::TTextStyle TextStyle READ TextStyleChoice WRITE SetTextStyleChoice)
    Q_PROPERTY(TextAlignment::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_PROPERTY(Color, SetColor)
public:
    explicit TLabel3D(QWidget* Parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    TTextStyle TextStyle() const { return FTextStyle; }
    void SetTextStyle(TTextStyle Value);
    UtilChoices::TTextStyle TextStyleChoice() const { return UtilChoices::TTextStyle(TextStyle()); }
    void SetTextStyleChoice(UtilChoices::TTextStyle Value) { SetTextStyle(TTextStyle(Value)); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);

    // In the form designer a label without a caption shows its own name, so
    // that it can be seen and picked; the program never switches this on.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

    // Draws the caption into Rect, or with Measure only sets Rect to the
    // text's extent (one blank's for an empty caption or a lone "&").
    void DoDrawText(QPainter* P, QRect& Rect, bool Measure) const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    int Flags() const;
    void AdjustBounds();
    QString ShownCaption() const;

    QString FCaption;
    TTextStyle FTextStyle = tsLowered;
    TAlignment FAlignment = taLeftJustify;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    bool FAutoSize = true;
    TColor FColor = clBtnFace;
    TColor FFontColor = clWindowText;
    bool FDesigning = false;
};

// The data-aware 3-D label: its caption is the display text of one field.
class TDBLabel3D : public TLabel3D {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TDBLabel3D(QWidget* Parent = nullptr);
    ~TDBLabel3D() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* Value);
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& Value);
    TField* GetField() const { return FDataLink.Field(); }

private:
    void DataChange();

    TFieldDataLink FDataLink;
};
