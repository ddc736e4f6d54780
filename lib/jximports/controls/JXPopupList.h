#pragma once
// A pick list shown in a small borderless window, as a list or in the look of
// a popup menu, under a control, at a point or in the screen's centre. Lines
// are a name, or a name, "=" and a value; with UseColorValue the value is a
// colour drawn as a swatch. A line "-" is a separator that can never be chosen.
// The window is built once with the component and freed with it.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "platform/os/TAlignment.h"

#include <QFont>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QListWidget;
class QPainter;
class TForm;
class TJXPanel;
class TJXPopupListWindow;

enum TJXPLStyle { plPopupList, plPopupMenu };
using TJXPLCloseEvent = std::function<void(QObject* Sender, bool CloseResult)>;

class TJXPopupList : public QObject {
    Q_OBJECT
public:
    explicit TJXPopupList(QObject* Owner = nullptr);
    ~TJXPopupList() override;

    static QString NoChoiceText() { return QStringLiteral("Momentan ist keine Auswahl verfügbar!"); }

    const QStringList& Items() const { return FItems; }
    void SetItems(const QStringList& Value);
    TJXPLStyle Style() const { return FStyle; }
    // List style takes the window colour and a swatch inset of 2, menu style
    // the button face and 4.
    void SetStyle(TJXPLStyle Value);
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Value);
    bool UseColorValue() const { return FUseColorValue; }
    void SetUseColorValue(bool Value);
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool Value);
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Default() const { return FDefault; }
    void SetDefault(int Value);
    int Index() const { return FIndex; }
    void SetIndex(int Value);
    uint16_t RowCount() const { return FRowCount; }
    void SetRowCount(uint16_t Value);
    uint16_t RowHeight() const { return FRowHeight; }
    // 0 has the height computed from the font.
    void SetRowHeight(uint16_t Value);
    uint16_t RowWidth() const { return FRowWidth; }
    void SetRowWidth(uint16_t Value);
    bool ShowModal() const { return FShowModal; }
    void SetShowModal(bool Value) { FShowModal = Value; }
    bool ShowOnTop() const { return FShowOnTop; }
    void SetShowOnTop(bool Value) { FShowOnTop = Value; }
    TAlignment TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment Value);
    TColor UseColorDefault() const { return FUseColorDefault; }
    void SetUseColorDefault(TColor Value);
    uint16_t UseColorIndent() const { return FUseColorIndent; }
    void SetUseColorIndent(uint16_t Value);
    uint16_t TextIndent() const { return FTextIndent; }

    // The chosen line's name; writing searches it.
    QString Item() const;
    void SetItem(const QString& Value) { SearchItem(Value); }
    // The chosen line's value (the whole line without "="); writing searches it.
    QString Value() const;
    void SetValue(const QString& Value) { SearchValue(Value); }
    // The value as a number, -1 when it is none.
    int ColorValue() const;
    void SetColorValue(int Value) { SearchColorValue(Value); }

    bool Popup(QWidget* Control);
    bool PopupAt(int X, int Y);
    bool SearchItem(const QString& S);
    bool SearchValue(const QString& S);
    bool SearchColorValue(TColor C);
    QString ItemByIndex(int I) const;
    QString ItemByValue(const QString& V) const;
    QString ItemByColorValue(TColor C) const;
    // Shows the window framed, with its name and index in the caption, for a
    // look at it while designing.
    virtual void PopupDesign();

    // The window and its parts, for tests and the designer.
    TForm* Window() const;
    TJXPanel* OuterPanel() const { return FOuter; }
    TJXPanel* InnerPanel() const { return FInner; }
    QListWidget* Grid() const { return FGrid; }
    // Draws line Index into R.
    void DrawRow(QPainter& P, const QRect& R, int Index, bool Selected) const;
    bool IsSeparator(int Index) const;

    TNotifyEvent OnShow;
    TJXPLCloseEvent OnClose;

private:
    friend class TJXPopupListWindow;
    enum Changed { chOther, chFont, chStyle, chUseColorValue, chRowHeight, chUseColorIndent };
    void UpdateSettings(Changed What);
    void Layout();
    bool Show(QPoint At, QWidget* Control);
    void CloseWith(bool Ok);
    void Select(int Row, int Direction);
    void KeyDown(int& Key);
    int GridRow() const;

    std::unique_ptr<TJXPopupListWindow> FWindow;
    TJXPanel* FOuter = nullptr;
    TJXPanel* FInner = nullptr;
    QListWidget* FGrid = nullptr;
    QWidget* FControl = nullptr;
    QPoint FAt;

    QStringList FItems;
    TJXPLStyle FStyle = plPopupMenu;
    QFont FFont;
    bool FUseColorValue = true;
    bool FAutoHeight = false;
    bool FAutoWidth = false;
    TColor FColor = clBtnFace;
    int FDefault = -1;
    int FIndex = -1;
    uint16_t FRowCount = 10;
    uint16_t FRowHeight = 19;
    uint16_t FRowWidth = 150;
    bool FShowModal = false;
    bool FShowOnTop = false;
    TAlignment FTextAlignment = taLeftJustify;
    TColor FUseColorDefault = clBtnFace;
    uint16_t FUseColorIndent = 4;
    uint16_t FTextIndent = 21;
    bool FLayingOut = false;
};
