#pragma once
// German public holidays by Land, further named days (observances, seasons,
// clock changes), the school-holiday ranges shown per Land, and the calendar
// grid that shows them.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXDrag.h"
#include "lib/jximports/controls/uKalender.h"

#include "platform/os/TDateTime.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <bitset>
#include <functional>
#include <memory>
#include <array>

enum class TBundesLand {
    Alle, Baden_Wuerttemberg, Bayern, Berlin, Brandenburg, Bremen, Hamburg, Hessen,
    Mecklenburg_Vorpommern, Niedersachsen, Nordrhein_Westfalen, Rheinland_Pfalz, Saarland,
    Sachsen, Sachsen_Anhalt, Schleswig_Holstein, Thueringen
};

// The entries of one year's table in the order they are compared: the public
// holidays first, so a date that is also another named day carries the
// holiday's name.
enum TFeierTag {
    ftNeujahr, ftHeiligeDreiKoenige, ftKarfreitag, ftOstersonntag, ftOstermontag, ftTagDerArbeit,
    ftChristiHimmelfahrt, ftPfingstsonntag, ftPfingstmontag, ftFronleichnam, ftMariaeHimmelfahrt,
    ftTagDerDeutschenEinheit, ftReformationstag, ftAllerheiligen, ftBussUndBettag,
    ftErsterWeihnachtstag, ftZweiterWeihnachtstag, ftFrauentag, ftWeltkindertag, ftTagDerBefreiung,
    ftSiebenschlaefer, ftAllerseelen, ftSanktMartin, ftNikolaus, ftHeiligabend, ftSylvester,
    ftRosenmontag, ftAschermittwoch, ftBeginnSommerzeit, ftBeginnWinterzeit, ftMuttertag,
    ftErntedankfest, ftTotensonntag, ftErsterAdvent, ftZweiterAdvent, ftDritterAdvent,
    ftVierterAdvent, ftFruehlingsanfang, ftSommeranfang, ftHerbstanfang, ftWinteranfang,
    ftValentinstag,
    FeierTagAnzahl
};
constexpr int ErsterAndererTag = ftSiebenschlaefer;

// One year's dates, one whole day per entry; a plain value, copied freely.
struct TFeierTage {
    int Jahr = 0;
    std::array<TDateTime, FeierTagAnzahl> Tag{};
};

QString FeierTagName(TFeierTag Tag);

// Easter Sunday; up to 1582 the Julian computus (day and month as the Julian
// calendar counts them), from 1583 the Gregorian one.
TDateTime OsterSonntag(int Year);
// Fills every date of Table for Table.Jahr.
void BerechneFeierTage(TFeierTage& Table);
// Names the day and tells whether it is free in Land. A public holiday that is
// not free in Land keeps its name with IsFree false.
void FeierTagInfo(TBundesLand Land, bool ShowPublic, bool ShowOther, bool& IsFree, QString& Name,
                  const TFeierTage& Table, TDateTime Date);
// Whether Date is a free public holiday in Land, with the day's name. Keeps
// one year's table, recomputed only when the year changes; any failure
// inside answers false.
bool IstFeierTag(TBundesLand Land, QString& Name, TDateTime Date);

// The school-holiday ranges of a calendar; a date of 0 leaves a range unset.
struct TSchulFerien {
    TDateTime _FerienWinterA = 0, _FerienWinterE = 0;
    TDateTime _FerienOsternA = 0, _FerienOsternE = 0;
    TDateTime _FerienPfingstenA = 0, _FerienPfingstenE = 0;
    TDateTime _FerienSommerA = 0, _FerienSommerE = 0;
    TDateTime _FerienHerbstA = 0, _FerienHerbstE = 0;
    TDateTime _FerienWeihnachtA = 0, _FerienWeihnachtE = 0;
};

// Whether the calendar colours Date as a school holiday in Land: the first
// range holding Date decides, in the order Pfingsten, Winter, Ostern, Sommer,
// Herbst, Weihnacht.
bool IstSchulFerienTag(TBundesLand Land, const TSchulFerien& Ferien, TDateTime Date);

// The calendar grid: one heading row of day names over six week rows, with an
// optional calendar-week column in front. Several calendars chained through
// GroupPrev/GroupNext show consecutive months and act as one control.
class QLabel;
class QMenu;

enum TTag { Montag, Dienstag, Mittwoch, Donnerstag, Freitag, Samstag, Sonntag };
// The shown week days, bit N for TTag N.
using TTage = std::bitset<7>;
inline TTage AlleTage() { return TTage().set(); }

enum class TFarbtypen { Ferien, Normal, Monate, Ueber, Woche, UeberWoche };
enum class TKalBorderStyle { bsNone, bsSingle };

enum TKalFontStyle { fsBold = 0x01, fsItalic = 0x02 };

// One cell of the grid.
struct TTagesDatum {
    TDateTime Datum = 0;
    QString Text;
    QString Hint;
    int FontStyle = 0;
    TColor Hintergrund = clWhite;
    TColor Schrift = clBlack;
};

// A block of cells, inclusive on every side.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect&) const = default;
    bool Contains(int Col, int Row) const { return Col >= Left && Col <= Right && Row >= Top && Row <= Bottom; }
    bool IsNone() const { return Left < 0; }
};
TGridRect GridRect(int Left, int Top, int Right, int Bottom);

enum TGridOption {
    goFixedVertLine = 0x01, goFixedHorzLine = 0x02, goVertLine = 0x04, goHorzLine = 0x08,
    goRangeSelect = 0x10, goDrawFocusSelected = 0x20
};

class TJXKalender;
using TClick = std::function<void(QObject* Sender, TDateTime Datum)>;
using TRange = std::function<void(QObject* Sender, TDateTime First, TDateTime Last, TDateList& Dates)>;

class TJXKalender : public QWidget {
    Q_OBJECT
public:
    explicit TJXKalender(QWidget* Parent = nullptr);
    ~TJXKalender() override;

    // --- the grid part ---
    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    int FixedCols() const { return FFixedCols; }
    int FixedRows() const { return 1; }
    int DefaultColWidth() const { return FDefaultColWidth; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    int GridLineWidth() const { return FGridLineWidth; }
    int Options() const { return FOptions; }
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    TGridRect Selection() const { return FSelection; }
    TGridRect LastSelection() const { return FLastSel; }
    TGridRect GroupRange() const { return FGroupRange; }
    const TTagesDatum& Cell(int Col, int Row) const { return FTage[Col][Row]; }
    QRect CellRect(int Col, int Row) const;
    // The cell under a point of the control, or false outside the cells.
    bool MouseToCell(QPoint At, int& Col, int& Row) const;
    // The cells of the shown month's first and last day.
    QPoint FirstDayCell() const { return FErsterTag; }
    QPoint LastDayCell() const { return FLetzterTag; }
    int GridOffset() const { return FOffset; }
    const TFeierTage& FeierTage() const { return FFeierTage; }

    // --- published properties ---
    bool BorderGrid() const { return FBorderGrid; }
    void SetBorderGrid(bool Value);
    bool UpdateBeforeClick = false;
    bool UpdateAfterClick = true;
    bool ShowSelection() const { return FShowSelection; }
    void SetShowSelection(bool Value);
    bool ShowSelFocused() const { return FShowSelFocused; }
    void SetShowSelFocused(bool Value);
    bool RangeSelect() const { return FOptions & goRangeSelect; }
    void SetRangeSelect(bool Value);
    TJXKalender* GroupPrev() const { return FGroupPrev; }
    void SetGroupPrev(TJXKalender* Value);
    TJXKalender* GroupNext() const { return FGroupNext; }
    void SetGroupNext(TJXKalender* Value);
    bool KeyClick() const { return FKeyClick; }
    void SetKeyClick(bool Value);

    TDateTime _Datum() const { return GetDatum(); }
    void Set_Datum(TDateTime Value) { SetDatum(Value); }
    int _Datum_Jahr() const { return FJahr; }
    int _Datum_Monat() const { return FMonat; }
    int _Datum_Tag() const { return FTag; }
    bool _DatumAktuell() const { return FDatumAktuell; }
    void Set_DatumAktuell(bool Value);

    // Indexed colour writer: 0 SelectedColor, 1 SelectedFontColor, 10 _FarbeFerienH,
    // 11/12 _FarbeMonateH/V, 21 _FarbeNormalH, 22..24 _FarbeNorSaTV/SoTV/WoTV,
    // 31 _FarbeUeberTH, 32..34 _FarbeUebSaTV/SoTV/WoTV, 41/42 _FarbeWocUebH/V,
    // 43/44 _FarbeWochenH/V.
    void SetFarbe(int Index, TColor Value);
    TColor Farbe(int Index) const;
    // Indexed school-holiday writer: 1/2 Winter, 11/12 Ostern, 21/22 Pfingsten,
    // 31/32 Sommer, 41/42 Herbst, 51/52 Weihnacht (start/end).
    void SetFerien(int Index, TDateTime Value);
    TDateTime Ferien(int Index) const;
    const TSchulFerien& SchulFerien() const { return FFerien; }

    TBundesLand _ZeigeBundesLand() const { return FLand; }
    void Set_ZeigeBundesLand(TBundesLand Value);
    bool _ZeigeFeierTage() const { return FZeigeFeierTage; }
    void Set_ZeigeFeierTage(bool Value);
    bool _ZeigeFreieTage() const { return FZeigeFreieTage; }
    void Set_ZeigeFreieTage(bool Value);
    bool _ZeigeKalenderVoll() const { return FZeigeVoll; }
    void Set_ZeigeKalenderVoll(bool Value);
    bool _ZeigeKalenderWoche() const { return FZeigeWoche; }
    void Set_ZeigeKalenderWoche(bool Value);
    bool _ZeigeLangeNamen() const { return FLangeNamen; }
    void Set_ZeigeLangeNamen(bool Value);
    TTage _ZeigeTage() const { return FZeigeTage; }
    void Set_ZeigeTage(TTage Value);
    TTag _ZeigeTagZuerst() const { return FTagZuerst; }
    void Set_ZeigeTagZuerst(TTag Value);

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    TKalBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TKalBorderStyle Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }

    TClick OnChange;
    TClick OnClick;
    TRange OnRange;
    std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown, OnKeyUp;
    TNotifyEvent OnDblClick;
    QPointer<QMenu> PopupMenu;
    TDragSupport Drag{this};

    // --- operations ---
    void NextDay();
    void PrevDay();
    void NextWeek();
    void PrevWeek();
    void NextMonth();
    void PrevMonth();
    void NextYear();
    void PrevYear();
    void FirstOfMonth();
    void LastOfMonth();
    void FirstOfYear();
    void LastOfYear();
    void ToDay();
    void SelectDay();
    void SelectWeek();
    void SelectWorkWeek();
    void SelectMonth();
    void SelectWorkMonth();
    void ClearSelection();
    void UpdateKalender();
    TDateTime GetDatum() const;
    void SetDatum(TDateTime Value);
    void SetDatumsTeil(int Index, int Value);

    // The hint window shown while the left button is held over a day.
    QLabel* HintWindow() const { return FHintWindow; }

protected:
    virtual void DoRangeGroup(QObject* Sender, TDateTime First, TDateTime Last, TDateList& Dates);
    virtual void DoRangeNow(TGridRect Rect);
    virtual void DoClickGroup(QObject* Sender, TDateTime Datum);
    virtual void DoClickNow(TDateTime Datum);
    virtual bool GetGrouped() const;
    virtual bool GetRanged() const;
    virtual TJXKalender* GetActiveKal();
    virtual void FindPos();
    virtual void ClearSelectionInt();
    virtual void SetDatumExt(TDateTime Value);
    virtual void SetDatumInt(TDateTime Value);
    virtual void SetCellColor(TFarbtypen Kind, int Col, int Row);
    virtual void SetCellText(int Col, int Row);
    virtual void DrawCell(QPainter& P, int Col, int Row, QRect Rect);
    // The grid's click: the current cell changed.
    virtual void Click();
    virtual void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void DoEnter();
    virtual void DoExit();

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    bool focusNextPrevChild(bool Next) override;

private:
    // Runs Step on the active calendar with events delivered only under KeyClick.
    void Navigate(const std::function<void(TJXKalender&)>& Step);
    void MoveCurrent(int Col, int Row);
    void SetGridSelection(TGridRect R);
    void ShowHintFor(QPoint At);
    void CloseHint();
    void CopySettings();
    void CopySettingsTo(TJXKalender& Other) const;
    void AfterLinkChange();
    void PartnerDestroyed(QObject* Partner);
    void SizeRule();
    void SetAllCellTexts();
    void SetColumns();
    int DayIndexOfColumn(int Col) const;
    int FirstDayCol() const { return FZeigeWoche ? 1 : 0; }
    int FrameExtra() const;
    bool IsHeading(int Col, int Row) const { return Row == 0 || Col < FFixedCols; }
    QDate ShownMonth() const;
    TDateTime DateOfCell(int Col, int Row) const { return FTage[Col][Row].Datum; }

    TTagesDatum FTage[8][7];
    TDateTime FDatum = 0;
    int FJahr = 0, FMonat = 0, FTag = 0;
    bool FDatumAktuell = false;
    int FOffset = 0;
    QPoint FErsterTag, FLetzterTag;
    TGridRect FLastSel;
    TGridRect FGroupRange{-1, -1, -1, -1};
    bool FTracking = false;
    bool FDeliver = true;
    TFeierTage FFeierTage;

    int FColCount = 7, FRowCount = 7, FFixedCols = 0;
    int FDefaultColWidth = 30, FDefaultRowHeight = 18, FGridLineWidth = 1;
    int FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goDrawFocusSelected;
    int FCol = 0, FRow = 1;
    TGridRect FSelection;
    bool FSelecting = false;
    bool FSizing = false;

    bool FBorderGrid = true;
    bool FShowSelection = true;
    bool FShowSelFocused = true;
    bool FKeyClick = false;
    QPointer<TJXKalender> FGroupPrev, FGroupNext;
    TColor FSelectedColor = clHighlight, FSelectedFontColor = clHighlightText;
    TColor FFarbeFerienH = clGray, FFarbeMonateH = clWhite, FFarbeMonateV = clGray;
    TColor FFarbeNormalH = clWhite, FFarbeNorWoTV = clBlack, FFarbeNorSaTV = clBlack, FFarbeNorSoTV = clBlack;
    TColor FFarbeUeberTH = clSilver, FFarbeUebWoTV = clBlack, FFarbeUebSaTV = clBlack, FFarbeUebSoTV = clBlack;
    TColor FFarbeWochenH = clSilver, FFarbeWochenV = clBlack, FFarbeWocUebH = clSilver, FFarbeWocUebV = clBlack;
    TSchulFerien FFerien;
    TBundesLand FLand = TBundesLand::Alle;
    bool FZeigeFeierTage = true, FZeigeFreieTage = true, FZeigeVoll = false, FZeigeWoche = false;
    bool FLangeNamen = false;
    TTage FZeigeTage = AlleTage();
    TTag FTagZuerst = Montag;
    bool FTabStop = true;
    TKalBorderStyle FBorderStyle = TKalBorderStyle::bsSingle;
    bool FCtl3D = true;
    QLabel* FHintWindow = nullptr;
};
