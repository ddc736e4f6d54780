/*
 * Declares the date rules and the widget that displays them. The free functions work on plain
 * values: a TFeierTage holds the dates of one year and a TSchulFerien the school-holiday ranges,
 * and the calendar keeps one of each beside its own array of cells. Colours and school-holiday
 * dates are reached through numbered readers and writers, and thin wrappers give each number a
 * published property. Group neighbours are held as guarded pointers, so a calendar does not own
 * the others in its chain.
 */
#pragma once
// German public holidays by Land, further named days (observances, seasons,
// clock changes), the school-holiday ranges shown per Land, and the calendar
// grid that shows them.
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/FormReference.h"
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

// Converted to and from JXChoices::TBundesLand by plain number, so both enums must keep the same
// order. Alle comes first and is the calendar's initial setting.
enum class TBundesLand {
    Alle, Baden_Wuerttemberg, Bayern, Berlin, Brandenburg, Bremen, Hamburg, Hessen,
    Mecklenburg_Vorpommern, Niedersachsen, Nordrhein_Westfalen, Rheinland_Pfalz, Saarland,
    Sachsen, Sachsen_Anhalt, Schleswig_Holstein, Thueringen
};

// The entries of one year's table in the order they are compared: the public
// holidays first, so a date that is also another named day carries the
// holiday's name.
enum TFeierTag {
    // The values index both TFeierTage::Tag and the table of names, so moving an entry here means
    // moving its name as well.
    ftNeujahr, ftHeiligeDreiKoenige, ftKarfreitag, ftOstersonntag, ftOstermontag, ftTagDerArbeit,
    ftChristiHimmelfahrt, ftPfingstsonntag, ftPfingstmontag, ftFronleichnam, ftMariaeHimmelfahrt,
    ftTagDerDeutschenEinheit, ftReformationstag, ftAllerheiligen, ftBussUndBettag,
    // The state holidays from ftFrauentag on must stay in front of ftSiebenschlaefer, because
    // FeierTagInfo checks the Land's rules only for entries before it.
    ftErsterWeihnachtstag, ftZweiterWeihnachtstag, ftFrauentag, ftWeltkindertag, ftTagDerBefreiung,
    ftSiebenschlaefer, ftAllerseelen, ftSanktMartin, ftNikolaus, ftHeiligabend, ftSylvester,
    ftRosenmontag, ftAschermittwoch, ftBeginnSommerzeit, ftBeginnWinterzeit, ftMuttertag,
    ftErntedankfest, ftTotensonntag, ftErsterAdvent, ftZweiterAdvent, ftDritterAdvent,
    ftVierterAdvent, ftFruehlingsanfang, ftSommeranfang, ftHerbstanfang, ftWinteranfang,
    ftValentinstag,
    // The number of entries, 42, and not a day itself; it sizes the arrays and ends the loops, so
    // it must remain last.
    FeierTagAnzahl
};
// Splits the table into two searches: entries 0 to 19 are public holidays, those from 20 on are
// named but not free. A new public holiday placed before ftSiebenschlaefer moves the border by
// itself.
constexpr int ErsterAndererTag = ftSiebenschlaefer;

// One year's dates, one whole day per entry; a plain value, copied freely.
struct TFeierTage {
    // BerechneFeierTage reads this, so it has to be set before the call. The 0 marks a table that
    // has not been filled yet.
    int Jahr = 0;
    // Indexed by TFeierTag and zeroed at first. State holidays get a date in every year, even
    // outside the years they are kept, so a date here does not prove that the holiday exists.
    std::array<TDateTime, FeierTagAnzahl> Tag{};
};

// Tag is used as an index without a check, so it must be below FeierTagAnzahl.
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
    // In each pair A is the first day and E the last, both included. A pair counts only when
    // neither is 0.
    TDateTime _FerienWinterA = 0, _FerienWinterE = 0;
    TDateTime _FerienOsternA = 0, _FerienOsternE = 0;
    // Tested before the other ranges, and not shown in Hessen, Rheinland-Pfalz, Saarland and
    // Schleswig-Holstein.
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

// Counts from 0 for Monday to 6 for Sunday, whereas kPrevDay and kNextDay are given 6 for Saturday
// and 7 for Sunday; the two must not be mixed.
enum TTag { Montag, Dienstag, Mittwoch, Donnerstag, Freitag, Samstag, Sonntag };
// The shown week days, bit N for TTag N.
using TTage = std::bitset<7>;
// Sets all seven bits, the number 127.
inline TTage AlleTage() { return TTage().set(); }

enum class TFarbtypen { Ferien, Normal, Monate, Ueber, Woche, UeberWoche };
// Cast to and from JXChoices::TKalBorderStyle by number, so the order of the two must agree.
enum class TKalBorderStyle { bsNone, bsSingle };

// Single bits, so that both styles can be joined in one int: bold and italic together are 3, and 0
// is plain.
enum TKalFontStyle { fsBold = 0x01, fsItalic = 0x02 };

// One cell of the grid.
struct TTagesDatum {
    // Stays 0 until a date is assigned, the same "no date" value that the school-holiday ranges
    // use.
    TDateTime Datum = 0;
    QString Text;
    QString Hint;
    // A combination of TKalFontStyle bits.
    int FontStyle = 0;
    TColor Hintergrund = clWhite;
    TColor Schrift = clBlack;
};

// A block of cells, inclusive on every side.
struct TGridRect {
    // Since the sides are inclusive, the initial value is not empty: it covers the one cell in
    // column 0, row 0. An empty block needs a negative Left.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect&) const = default;
    // Takes the column first, as the cell array does. A block of 1, 2, 3, 4 holds column 3, row 4
    // but not column 4, row 3.
    bool Contains(int Col, int Row) const { return Col >= Left && Col <= Right && Row >= Top && Row <= Bottom; }
    // Looks at Left alone, so whoever marks a block as none must make that side negative.
    bool IsNone() const { return Left < 0; }
};
TGridRect GridRect(int Left, int Top, int Right, int Bottom);

// Bits that are joined in FOptions; each new option needs a free bit of its own.
enum TGridOption {
    goFixedVertLine = 0x01, goFixedHorzLine = 0x02, goVertLine = 0x04, goHorzLine = 0x08,
    goRangeSelect = 0x10, goDrawFocusSelected = 0x20
};

class TJXKalender;
using TClick = std::function<void(QObject* Sender, TDateTime Datum)>;
using TRange = std::function<void(QObject* Sender, TDateTime First, TDateTime Last, TDateList& Dates)>;

// The colours and school-holiday dates, which the library sets through one
// indexed writer each, are published one property per index.
class TJXKalender : public QWidget {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TKalBorderStyle BorderStyle READ BorderStyleChoice WRITE SetBorderStyleChoice)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(bool BorderGrid READ BorderGrid WRITE SetBorderGrid)
    Q_PROPERTY(bool UpdateBeforeClick MEMBER UpdateBeforeClick)
    Q_PROPERTY(bool UpdateAfterClick MEMBER UpdateAfterClick)
    Q_PROPERTY(bool ShowSelection READ ShowSelection WRITE SetShowSelection)
    Q_PROPERTY(bool ShowSelFocused READ ShowSelFocused WRITE SetShowSelFocused)
    Q_PROPERTY(bool RangeSelect READ RangeSelect WRITE SetRangeSelect)
    Q_PROPERTY(bool KeyClick READ KeyClick WRITE SetKeyClick)
    // The calendars before and after this one in its group, by their names on the form.
    Q_PROPERTY(QString GroupPrev READ GroupPrevName WRITE SetGroupPrevName)
    Q_PROPERTY(QString GroupNext READ GroupNextName WRITE SetGroupNextName)
    Q_PROPERTY(QColor SelectedColor READ FarbeSelectedColorAsColor WRITE SetFarbeSelectedColorAsColor)
    JX_COLOR_PROPERTY(FarbeSelectedColor, SetFarbeSelectedColor)
    Q_PROPERTY(QColor SelectedFontColor READ FarbeSelectedFontColorAsColor WRITE SetFarbeSelectedFontColorAsColor)
    JX_COLOR_PROPERTY(FarbeSelectedFontColor, SetFarbeSelectedFontColor)
    Q_PROPERTY(QColor _FarbeFerienH READ Farbe_FarbeFerienHAsColor WRITE SetFarbe_FarbeFerienHAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeFerienH, SetFarbe_FarbeFerienH)
    Q_PROPERTY(QColor _FarbeMonateH READ Farbe_FarbeMonateHAsColor WRITE SetFarbe_FarbeMonateHAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeMonateH, SetFarbe_FarbeMonateH)
    Q_PROPERTY(QColor _FarbeMonateV READ Farbe_FarbeMonateVAsColor WRITE SetFarbe_FarbeMonateVAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeMonateV, SetFarbe_FarbeMonateV)
    Q_PROPERTY(QColor _FarbeNormalH READ Farbe_FarbeNormalHAsColor WRITE SetFarbe_FarbeNormalHAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeNormalH, SetFarbe_FarbeNormalH)
    Q_PROPERTY(QColor _FarbeNorSaTV READ Farbe_FarbeNorSaTVAsColor WRITE SetFarbe_FarbeNorSaTVAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeNorSaTV, SetFarbe_FarbeNorSaTV)
    Q_PROPERTY(QColor _FarbeNorSoTV READ Farbe_FarbeNorSoTVAsColor WRITE SetFarbe_FarbeNorSoTVAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeNorSoTV, SetFarbe_FarbeNorSoTV)
    Q_PROPERTY(QColor _FarbeNorWoTV READ Farbe_FarbeNorWoTVAsColor WRITE SetFarbe_FarbeNorWoTVAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeNorWoTV, SetFarbe_FarbeNorWoTV)
    Q_PROPERTY(QColor _FarbeUeberTH READ Farbe_FarbeUeberTHAsColor WRITE SetFarbe_FarbeUeberTHAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeUeberTH, SetFarbe_FarbeUeberTH)
    Q_PROPERTY(QColor _FarbeUebSaTV READ Farbe_FarbeUebSaTVAsColor WRITE SetFarbe_FarbeUebSaTVAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeUebSaTV, SetFarbe_FarbeUebSaTV)
    Q_PROPERTY(QColor _FarbeUebSoTV READ Farbe_FarbeUebSoTVAsColor WRITE SetFarbe_FarbeUebSoTVAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeUebSoTV, SetFarbe_FarbeUebSoTV)
    Q_PROPERTY(QColor _FarbeUebWoTV READ Farbe_FarbeUebWoTVAsColor WRITE SetFarbe_FarbeUebWoTVAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeUebWoTV, SetFarbe_FarbeUebWoTV)
    Q_PROPERTY(QColor _FarbeWocUebH READ Farbe_FarbeWocUebHAsColor WRITE SetFarbe_FarbeWocUebHAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeWocUebH, SetFarbe_FarbeWocUebH)
    Q_PROPERTY(QColor _FarbeWocUebV READ Farbe_FarbeWocUebVAsColor WRITE SetFarbe_FarbeWocUebVAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeWocUebV, SetFarbe_FarbeWocUebV)
    Q_PROPERTY(QColor _FarbeWochenH READ Farbe_FarbeWochenHAsColor WRITE SetFarbe_FarbeWochenHAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeWochenH, SetFarbe_FarbeWochenH)
    Q_PROPERTY(QColor _FarbeWochenV READ Farbe_FarbeWochenVAsColor WRITE SetFarbe_FarbeWochenVAsColor)
    JX_COLOR_PROPERTY(Farbe_FarbeWochenV, SetFarbe_FarbeWochenV)
    Q_PROPERTY(double _FerienWinterA READ Ferien_FerienWinterA WRITE SetFerien_FerienWinterA)
    Q_PROPERTY(double _FerienWinterE READ Ferien_FerienWinterE WRITE SetFerien_FerienWinterE)
    Q_PROPERTY(double _FerienOsternA READ Ferien_FerienOsternA WRITE SetFerien_FerienOsternA)
    Q_PROPERTY(double _FerienOsternE READ Ferien_FerienOsternE WRITE SetFerien_FerienOsternE)
    Q_PROPERTY(double _FerienPfingstenA READ Ferien_FerienPfingstenA WRITE SetFerien_FerienPfingstenA)
    Q_PROPERTY(double _FerienPfingstenE READ Ferien_FerienPfingstenE WRITE SetFerien_FerienPfingstenE)
    Q_PROPERTY(double _FerienSommerA READ Ferien_FerienSommerA WRITE SetFerien_FerienSommerA)
    Q_PROPERTY(double _FerienSommerE READ Ferien_FerienSommerE WRITE SetFerien_FerienSommerE)
    Q_PROPERTY(double _FerienHerbstA READ Ferien_FerienHerbstA WRITE SetFerien_FerienHerbstA)
    Q_PROPERTY(double _FerienHerbstE READ Ferien_FerienHerbstE WRITE SetFerien_FerienHerbstE)
    Q_PROPERTY(double _FerienWeihnachtA READ Ferien_FerienWeihnachtA WRITE SetFerien_FerienWeihnachtA)
    Q_PROPERTY(double _FerienWeihnachtE READ Ferien_FerienWeihnachtE WRITE SetFerien_FerienWeihnachtE)
    Q_PROPERTY(JXChoices::TBundesLand _ZeigeBundesLand READ ZeigeBundesLandChoice WRITE SetZeigeBundesLandChoice)
    Q_PROPERTY(bool _ZeigeFeierTage READ _ZeigeFeierTage WRITE Set_ZeigeFeierTage)
    Q_PROPERTY(bool _ZeigeFreieTage READ _ZeigeFreieTage WRITE Set_ZeigeFreieTage)
    Q_PROPERTY(bool _ZeigeKalenderVoll READ _ZeigeKalenderVoll WRITE Set_ZeigeKalenderVoll)
    Q_PROPERTY(bool _ZeigeKalenderWoche READ _ZeigeKalenderWoche WRITE Set_ZeigeKalenderWoche)
    Q_PROPERTY(bool _ZeigeLangeNamen READ _ZeigeLangeNamen WRITE Set_ZeigeLangeNamen)
    Q_PROPERTY(JXChoices::TTage _ZeigeTage READ ZeigeTageChoice WRITE SetZeigeTageChoice)
    Q_PROPERTY(JXChoices::TTag _ZeigeTagZuerst READ ZeigeTagZuerstChoice WRITE SetZeigeTagZuerstChoice)
    // Last: the date is shown with the settings above.
    Q_PROPERTY(double _Datum READ _Datum WRITE SetDatumFromForm)
public:
    explicit TJXKalender(QWidget* Parent = nullptr);
    ~TJXKalender() override;

    // --- the grid part ---
    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    // The number of heading columns on the left, which IsHeading uses to tell headings from days;
    // 0 to begin with.
    int FixedCols() const { return FFixedCols; }
    // Fixed at one: IsHeading relies on row 0 being the only heading row.
    int FixedRows() const { return 1; }
    int DefaultColWidth() const { return FDefaultColWidth; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    int GridLineWidth() const { return FGridLineWidth; }
    int Options() const { return FOptions; }
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    TGridRect Selection() const { return FSelection; }
    TGridRect LastSelection() const { return FLastSel; }
    // IsNone() holds for it at first, unlike the two selections above, which start as a real cell.
    TGridRect GroupRange() const { return FGroupRange; }
    // Column first, then row, with no range check: Col must be 0 to 7 and Row 0 to 6. The
    // reference points into the calendar's own array, so its contents change when the cell is
    // filled again.
    const TTagesDatum& Cell(int Col, int Row) const { return FTage[Col][Row]; }
    QRect CellRect(int Col, int Row) const;
    // The cell under a point of the control, or false outside the cells.
    bool MouseToCell(QPoint At, int& Col, int& Row) const;
    // The cells of the shown month's first and last day.
    QPoint FirstDayCell() const { return FErsterTag; }
    QPoint LastDayCell() const { return FLetzterTag; }
    int GridOffset() const { return FOffset; }
    // The calendar's own table, separate from the one that IstFeierTag keeps for its callers.
    const TFeierTage& FeierTage() const { return FFeierTage; }

    // --- published properties ---
    bool BorderGrid() const { return FBorderGrid; }
    void SetBorderGrid(bool Value);
    // A plain public member that the property writes directly, so changing it triggers nothing at
    // that moment.
    bool UpdateBeforeClick = false;
    bool UpdateAfterClick = true;
    bool ShowSelection() const { return FShowSelection; }
    void SetShowSelection(bool Value);
    bool ShowSelFocused() const { return FShowSelFocused; }
    void SetShowSelFocused(bool Value);
    // Kept as the goRangeSelect bit of FOptions and not in a field of its own, so changing the
    // options as a whole changes this too.
    bool RangeSelect() const { return FOptions & goRangeSelect; }
    void SetRangeSelect(bool Value);
    // Null when there is no neighbour, and also once the neighbour has been destroyed, since the
    // link is a QPointer.
    TJXKalender* GroupPrev() const { return FGroupPrev; }
    void SetGroupPrev(TJXKalender* Value);
    TJXKalender* GroupNext() const { return FGroupNext; }
    void SetGroupNext(TJXKalender* Value);
    QString GroupPrevName() const { return FGroupPrevRef.Name(FGroupPrev); }
    // The property carries a name while the group itself works with pointers; FGroupPrevRef gets
    // the name together with the function that sets the pointer.
    void SetGroupPrevName(const QString& Name) { FGroupPrevRef.SetName(*this, Name, AssignGroupPrev()); }
    QString GroupNextName() const { return FGroupNextRef.Name(FGroupNext); }
    void SetGroupNextName(const QString& Name) { FGroupNextRef.SetName(*this, Name, AssignGroupNext()); }
    bool KeyClick() const { return FKeyClick; }
    void SetKeyClick(bool Value);

    TDateTime _Datum() const { return GetDatum(); }
    void Set_Datum(TDateTime Value) { SetDatum(Value); }
    // The three parts are stored beside the full date and read without any calculation, so they
    // are right only if each change of the date updates them as well.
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
    // Takes the same numbers as SetFarbe.
    TColor Farbe(int Index) const;
    // Indexed school-holiday writer: 1/2 Winter, 11/12 Ostern, 21/22 Pfingsten,
    // 31/32 Sommer, 41/42 Herbst, 51/52 Weihnacht (start/end).
    void SetFerien(int Index, TDateTime Value);
    // Takes the same numbers as SetFerien.
    TDateTime Ferien(int Index) const;
    const TSchulFerien& SchulFerien() const { return FFerien; }
    // This pair and those that follow tie one property to one number of SetFarbe. Reader and
    // writer must use the same number, or a form would save one colour and load it into another.
    int FarbeSelectedColor() const { return Farbe(0); }
    void SetFarbeSelectedColor(int Value) { SetFarbe(0, Value); }
    int FarbeSelectedFontColor() const { return Farbe(1); }
    void SetFarbeSelectedFontColor(int Value) { SetFarbe(1, Value); }
    int Farbe_FarbeFerienH() const { return Farbe(10); }
    void SetFarbe_FarbeFerienH(int Value) { SetFarbe(10, Value); }
    int Farbe_FarbeMonateH() const { return Farbe(11); }
    void SetFarbe_FarbeMonateH(int Value) { SetFarbe(11, Value); }
    int Farbe_FarbeMonateV() const { return Farbe(12); }
    void SetFarbe_FarbeMonateV(int Value) { SetFarbe(12, Value); }
    int Farbe_FarbeNormalH() const { return Farbe(21); }
    void SetFarbe_FarbeNormalH(int Value) { SetFarbe(21, Value); }
    int Farbe_FarbeNorSaTV() const { return Farbe(22); }
    void SetFarbe_FarbeNorSaTV(int Value) { SetFarbe(22, Value); }
    int Farbe_FarbeNorSoTV() const { return Farbe(23); }
    void SetFarbe_FarbeNorSoTV(int Value) { SetFarbe(23, Value); }
    int Farbe_FarbeNorWoTV() const { return Farbe(24); }
    void SetFarbe_FarbeNorWoTV(int Value) { SetFarbe(24, Value); }
    int Farbe_FarbeUeberTH() const { return Farbe(31); }
    void SetFarbe_FarbeUeberTH(int Value) { SetFarbe(31, Value); }
    int Farbe_FarbeUebSaTV() const { return Farbe(32); }
    void SetFarbe_FarbeUebSaTV(int Value) { SetFarbe(32, Value); }
    int Farbe_FarbeUebSoTV() const { return Farbe(33); }
    void SetFarbe_FarbeUebSoTV(int Value) { SetFarbe(33, Value); }
    int Farbe_FarbeUebWoTV() const { return Farbe(34); }
    void SetFarbe_FarbeUebWoTV(int Value) { SetFarbe(34, Value); }
    int Farbe_FarbeWocUebH() const { return Farbe(41); }
    void SetFarbe_FarbeWocUebH(int Value) { SetFarbe(41, Value); }
    int Farbe_FarbeWocUebV() const { return Farbe(42); }
    void SetFarbe_FarbeWocUebV(int Value) { SetFarbe(42, Value); }
    int Farbe_FarbeWochenH() const { return Farbe(43); }
    void SetFarbe_FarbeWochenH(int Value) { SetFarbe(43, Value); }
    int Farbe_FarbeWochenV() const { return Farbe(44); }
    void SetFarbe_FarbeWochenV(int Value) { SetFarbe(44, Value); }
    // The dates are published as double, the type the property is declared with, and converted to
    // TDateTime at SetFerien.
    double Ferien_FerienWinterA() const { return Ferien(1); }
    // The lambda captures Value by reference, so it must have run by the time this setter returns;
    // the same goes for the other date setters.
    void SetFerien_FerienWinterA(double Value) { WritePublished([&] { SetFerien(1, Value); }); }
    double Ferien_FerienWinterE() const { return Ferien(2); }
    void SetFerien_FerienWinterE(double Value) { WritePublished([&] { SetFerien(2, Value); }); }
    double Ferien_FerienOsternA() const { return Ferien(11); }
    void SetFerien_FerienOsternA(double Value) { WritePublished([&] { SetFerien(11, Value); }); }
    double Ferien_FerienOsternE() const { return Ferien(12); }
    void SetFerien_FerienOsternE(double Value) { WritePublished([&] { SetFerien(12, Value); }); }
    // Pfingsten has the numbers 21 and 22, after Ostern, although IstSchulFerienTag tests it
    // first; the numbers say nothing about that order.
    double Ferien_FerienPfingstenA() const { return Ferien(21); }
    void SetFerien_FerienPfingstenA(double Value) { WritePublished([&] { SetFerien(21, Value); }); }
    double Ferien_FerienPfingstenE() const { return Ferien(22); }
    void SetFerien_FerienPfingstenE(double Value) { WritePublished([&] { SetFerien(22, Value); }); }
    double Ferien_FerienSommerA() const { return Ferien(31); }
    void SetFerien_FerienSommerA(double Value) { WritePublished([&] { SetFerien(31, Value); }); }
    double Ferien_FerienSommerE() const { return Ferien(32); }
    void SetFerien_FerienSommerE(double Value) { WritePublished([&] { SetFerien(32, Value); }); }
    double Ferien_FerienHerbstA() const { return Ferien(41); }
    void SetFerien_FerienHerbstA(double Value) { WritePublished([&] { SetFerien(41, Value); }); }
    double Ferien_FerienHerbstE() const { return Ferien(42); }
    void SetFerien_FerienHerbstE(double Value) { WritePublished([&] { SetFerien(42, Value); }); }
    double Ferien_FerienWeihnachtA() const { return Ferien(51); }
    void SetFerien_FerienWeihnachtA(double Value) { WritePublished([&] { SetFerien(51, Value); }); }
    double Ferien_FerienWeihnachtE() const { return Ferien(52); }
    void SetFerien_FerienWeihnachtE(double Value) { WritePublished([&] { SetFerien(52, Value); }); }
    JXChoices::TKalBorderStyle BorderStyleChoice() const { return JXChoices::TKalBorderStyle(BorderStyle()); }
    void SetBorderStyleChoice(JXChoices::TKalBorderStyle Value) { SetBorderStyle(TKalBorderStyle(Value)); }
    JXChoices::TBundesLand ZeigeBundesLandChoice() const { return JXChoices::TBundesLand(_ZeigeBundesLand()); }
    void SetZeigeBundesLandChoice(JXChoices::TBundesLand Value) { Set_ZeigeBundesLand(TBundesLand(Value)); }
    // Carries the set over as a number with bit N for day N: Monday and Wednesday give 1 + 4 = 5.
    // The flags in JXChoices::TTage must therefore have the values 1, 2, 4 and so on in the order
    // of TTag.
    JXChoices::TTage ZeigeTageChoice() const { return JXChoices::TTage::fromInt(int(_ZeigeTage().to_ulong())); }
    // The bitset keeps the lowest seven bits and drops higher ones, so no day beyond Sunday can
    // get in.
    void SetZeigeTageChoice(JXChoices::TTage Value) { Set_ZeigeTage(TTage(unsigned(Value.toInt()))); }
    JXChoices::TTag ZeigeTagZuerstChoice() const { return JXChoices::TTag(_ZeigeTagZuerst()); }
    void SetZeigeTagZuerstChoice(JXChoices::TTag Value) { Set_ZeigeTagZuerst(TTag(Value)); }
    // The writer for form files; code that sets the date itself uses Set_Datum, which goes
    // straight to SetDatum.
    void SetDatumFromForm(double Value) { WritePublished([&] { SetDatum(Value); }); }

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

    // The focus policy itself, so that a calendar set to take no focus in
    // the form designer neither takes the focus nor moves its date by keys.
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool Value);
    TKalBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TKalBorderStyle Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    // The hint of the whole control is Qt's tool tip; the hint of a single day is in its
    // TTagesDatum.
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& Value) { setToolTip(Value); }

    // Like the other handlers this is an empty std::function until assigned, and calling an empty
    // one throws, so it must be tested first.
    TClick OnChange;
    TClick OnClick;
    // Dates is passed by reference and not const, so the handler can change the list for its
    // caller.
    TRange OnRange;
    // Key is a reference, so a handler can replace the key that its caller goes on with.
    std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown, OnKeyUp;
    TNotifyEvent OnDblClick;
    // Not owned by the calendar; it turns null when the menu is destroyed elsewhere.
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
    // Has the parameters of OnRange, including the list that can be changed.
    virtual void DoRangeGroup(QObject* Sender, TDateTime First, TDateTime Last, TDateList& Dates);
    virtual void DoRangeNow(TGridRect Rect);
    // Has the parameters of OnClick, while DoClickNow takes the date alone.
    virtual void DoClickGroup(QObject* Sender, TDateTime Datum);
    virtual void DoClickNow(TDateTime Datum);
    virtual bool GetGrouped() const;
    virtual bool GetRanged() const;
    // Not const and returning a pointer, since in a group the active calendar can be another one
    // than this.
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
    // Key is a reference here as well, so an override can change what its caller sees afterwards.
    virtual void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void DoEnter();
    virtual void DoExit();

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    // Qt delivers events here first and reaches the special handlers below through the base class,
    // so an override must pass on what it does not deal with.
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    // Qt calls this for Tab and Shift+Tab, so it decides whether the focus moves on from the
    // calendar.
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
    // When Qt announces the end of an object, its derived part is already gone. Partner is then
    // good for comparing addresses, not for calling calendar methods.
    void PartnerDestroyed(QObject* Partner);
    void SizeRule();
    void SetAllCellTexts();
    void SetColumns();
    int DayIndexOfColumn(int Col) const;
    // The calendar-week column takes column 0 when it is shown and pushes the days one to the
    // right: seven days then fill columns 1 to 7, otherwise 0 to 6.
    int FirstDayCol() const { return FZeigeWoche ? 1 : 0; }
    int FrameExtra() const;
    // With FFixedCols at 1, column 0 is a heading in every row; at 0 only the row of day names is.
    bool IsHeading(int Col, int Row) const { return Row == 0 || Col < FFixedCols; }
    QDate ShownMonth() const;
    // No range check, so the cell must lie inside the grid.
    TDateTime DateOfCell(int Col, int Row) const { return FTage[Col][Row].Datum; }

    // Column first: eight columns for the week numbers and seven days, seven rows for the day
    // names and six weeks. Swapped indexes still compile, but column 7 used as a row would reach
    // outside the array.
    TTagesDatum FTage[8][7];
    // Holds the same date as the three parts below, so they have to change together.
    TDateTime FDatum = 0;
    int FJahr = 0, FMonat = 0, FTag = 0;
    bool FDatumAktuell = false;
    int FOffset = 0;
    QPoint FErsterTag, FLetzterTag;
    TGridRect FLastSel;
    TGridRect FGroupRange{-1, -1, -1, -1};
    bool FTracking = false;
    bool FDeliver = true;
    // Its year starts at 0, so it has to be filled before its dates mean anything.
    TFeierTage FFeierTage;

    // Fits the settings below, seven days and no week column. FColCount must not exceed 8 nor
    // FRowCount 7, the size of FTage.
    int FColCount = 7, FRowCount = 7, FFixedCols = 0;
    int FDefaultColWidth = 30, FDefaultRowHeight = 18, FGridLineWidth = 1;
    // goRangeSelect is missing, so RangeSelect() is false at first.
    int FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goDrawFocusSelected;
    // Row 1, because row 0 holds the day names and has no date.
    int FCol = 0, FRow = 1;
    TGridRect FSelection;
    bool FSelecting = false;
    bool FSizing = false;

    bool FBorderGrid = true;
    bool FShowSelection = true;
    bool FShowSelFocused = true;
    bool FKeyClick = false;
    // Guarded pointers without ownership: deleting one calendar leaves null in its neighbours and
    // not a dangling address.
    QPointer<TJXKalender> FGroupPrev, FGroupNext;
    TFormReference FGroupPrevRef, FGroupNextRef;
    // Supplies the function through which FGroupPrevRef sets the link once it has a calendar for
    // the name.
    TFormReference::TAssign AssignGroupPrev();
    TFormReference::TAssign AssignGroupNext();
    TColor FSelectedColor = clHighlight, FSelectedFontColor = clHighlightText;
    TColor FFarbeFerienH = clGray, FFarbeMonateH = clWhite, FFarbeMonateV = clGray;
    TColor FFarbeNormalH = clWhite, FFarbeNorWoTV = clBlack, FFarbeNorSaTV = clBlack, FFarbeNorSoTV = clBlack;
    TColor FFarbeUeberTH = clSilver, FFarbeUebWoTV = clBlack, FFarbeUebSaTV = clBlack, FFarbeUebSoTV = clBlack;
    TColor FFarbeWochenH = clSilver, FFarbeWochenV = clBlack, FFarbeWocUebH = clSilver, FFarbeWocUebV = clBlack;
    // All dates are 0, so no day counts as a school holiday until both ends of a range are set.
    TSchulFerien FFerien;
    TBundesLand FLand = TBundesLand::Alle;
    bool FZeigeFeierTage = true, FZeigeFreieTage = true, FZeigeVoll = false, FZeigeWoche = false;
    bool FLangeNamen = false;
    // Bits follow TTag, so bit 0 is Monday whatever day FTagZuerst puts first.
    TTage FZeigeTage = AlleTage();
    TTag FTagZuerst = Montag;
    TKalBorderStyle FBorderStyle = TKalBorderStyle::bsSingle;
    bool FCtl3D = true;
    // Null at first, so users of HintWindow() must be ready for a null pointer.
    QLabel* FHintWindow = nullptr;
};
