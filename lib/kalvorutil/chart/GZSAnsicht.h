#pragma once
// The planning view: a booking's plan seen from the front, from either side
// or as a picture of one jaw, with the side-view symbols of the planned items
// drawn over the teeth. The pictures come from the data path, the symbols
// from the side-view symbol table (one compressed picture per planning
// symbol, picture tooth and view code).
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/kalvorutil/chart/ZahnTypes.h"
#include "lib/kalvorutil/controls/UtilChoices.h"
#include "platform/imaging/TBitmap.h"

#include <QScrollArea>

#include <memory>
#include <vector>

class TJXImage;
class TSession;
class TTable;

enum TAnsicht { gaFront, gaRechts, gaLinks, gaOK, gaUK, gaOKFrei, gaUKFrei };

class TGZSAnsicht : public QScrollArea {
    Q_OBJECT
    // Set by the form designer's chart editors.
    Q_PROPERTY(QString DataBaseName MEMBER DataBaseName)
    Q_PROPERTY(QString TableName MEMBER TableName)
    Q_PROPERTY(UtilChoices::TAnsicht Ansicht READ AnsichtChoice WRITE SetAnsichtChoice)
    Q_PROPERTY(bool BefundAufPlan MEMBER BefundAufPlan)
    Q_PROPERTY(bool FaceMask MEMBER FaceMask)
    Q_PROPERTY(QColor Color READ ColorAsColor WRITE SetColorAsColor)
    JX_COLOR_MEMBER_PROPERTY(Color)
    Q_PROPERTY(bool PrFrei MEMBER PrFrei)
    Q_PROPERTY(bool Abdingung MEMBER Abdingung)
    // Last: it opens the chart's tables named above. A failure is shown and
    // leaves the chart inactive.
    Q_PROPERTY(bool Active READ GetActive WRITE SetActiveFromForm)

public:
    // Tables are opened in Session (the default session when none is given).
    explicit TGZSAnsicht(QWidget* Parent = nullptr, TSession* Session = nullptr);
    ~TGZSAnsicht() override;

    // Published properties; Color, PrFrei and Abdingung are stored only.
    TColor Color = clBtnFace;
    bool PrFrei = false;
    bool Abdingung = false;
    QString DataBaseName;
    QString TableName;
    bool BefundAufPlan = false;
    bool FaceMask = false;
    TNotifyEvent OnResize;
    // The view's own events, relayed from its image with unchanged coordinates.
    TNotifyEvent OnClick, OnDblClick;
    TMouseEvent OnMouseUp;

    TAnsicht Ansicht() const { return FAnsicht; }
    // Loads the new view's pictures; the current value loads nothing again.
    void SetzeAnsicht(TAnsicht Value);
    UtilChoices::TAnsicht AnsichtChoice() const { return UtilChoices::TAnsicht(Ansicht()); }
    void SetAnsichtChoice(UtilChoices::TAnsicht Value) { WritePublished([&] { SetzeAnsicht(TAnsicht(Value)); }); }
    // Base picture and face overlay of the view; the image shows the base.
    void LadeAnsicht();

    // While the owner sets the properties, SetActive(true) is only
    // remembered and Loaded applies it.
    bool Loading = false;
    void Loaded();
    // True loads the view and opens the side-view table; false closes it.
    void SetActive(bool Value);
    bool GetActive() const;
    void SetActiveFromForm(bool Value) { WritePublished([&] { SetActive(Value); }); }
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    // Draws the plan of the booking and level over the base picture.
    void ZeigePlanung(int Buchung, int PlanungNr);
    // Draws one side-view symbol of a tooth (virtual so that tests can record
    // the order ZeigePlanung draws in).
    virtual void AddSymbol(int Zahn, int LinkSymbol);
    // The bare view.
    void ClearSymbols() { LadeAnsicht(); }
    // Clears the side-view table's filter and switches filtering off.
    void InitAll();

    // Copies of the caller's jaw pictures.
    void SetOKBitmap(const TBitmap& Value) { OKBild = Value; }
    void SetUKBitmap(const TBitmap& Value) { UKBild = Value; }
    void SetOKBitmapFrei(const TBitmap& Value) { OKFreiBild = Value; }
    void SetUKBitmapFrei(const TBitmap& Value) { UKFreiBild = Value; }

    // The shown picture; the setter copies into it.
    TBitmap GetBitmap() const;
    void SetBitmap(const TBitmap& Value);
    TJXImage& Image() { return *Bild; }
    const TTable& SeitenTabelle() const { return *tblSeiten; }

    // The folder DataBaseName names, or the "PATH" of that alias; an alias
    // the engine does not list gives an empty path.
    QString GetDataPath() const;
    QString GetAlias(const QString& Alias) const;

    void RePaint() { repaint(); }
    void Refresh() { repaint(); }

    void Click();
    void DblClick();
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Resize();

    // The face overlay's colour that does not draw.
    static constexpr QRgb FaceTransparent = 0xff00de00;  // RGB(0, 222, 0)

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    struct Planungsleser;

    const TBitmap* Kieferbild() const;
    void LadeBild(const QString& Pfad, const QString& Name, TBitmap& Ziel) const;
    void ZeichneZahn(Planungsleser& Leser, int Buchung, int PlanungNr, int Zahn);
    void ZeichneSchluessel(int Zahn, QStringList Schluessel);
    void ZeichneGesicht();
    QImage& Leinwand();
    void BildGeaendert();

    TSession& Session;
    TJXImage* Bild;
    std::unique_ptr<TTable> tblSeiten;
    TAnsicht FAnsicht = gaFront;
    TBitmap Basis;
    TBitmap Gesicht;
    TBitmap OKBild, UKBild, OKFreiBild, UKFreiBild;
    bool StreamedActive = false;
};

// The view code of the side-view table: "F" front, "R" both sides, empty for
// the jaw views.
QString AnsichtCode(TAnsicht Ansicht);
// The teeth in the order ZeigePlanung draws them (none in the jaw views).
std::vector<int> ZahnReihenfolge(TAnsicht Ansicht);
