// The calendar grid of the JXKalender unit.
#include "lib/jximports/controls/JXKalender.h"

#include "lib/jximports/controls/ControlEdge.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// Set while a group-wide operation runs; every group-wide operation returns
// at once when it finds it set.
bool GroupLock = false;

// The destructor sets the flag to false and doesn't restore an earlier value, so two scopes must
// not nest. That is why the methods here test GroupLock before they create one.
class GroupLockScope {
public:
    GroupLockScope() { GroupLock = true; }
    ~GroupLockScope() { GroupLock = false; }
    GroupLockScope(const GroupLockScope&) = delete;
    GroupLockScope& operator=(const GroupLockScope&) = delete;
};

// One holiday table shared by all calendars: the year computed last.
TFeierTage SharedFeierTage;

// A single space marks a cell that is to look empty. DrawCell compares the cell text with this
// very string, so blank cells must be written through it.
QString Blank() { return QStringLiteral(" "); }

}  // namespace

// Both ends are inclusive: one cell has Left equal to Right and Top equal to Bottom, which is how
// GetRanged tells a click from a block.
TGridRect GridRect(int Left, int Top, int Right, int Bottom)
{
    return TGridRect{Left, Top, Right, Bottom};
}

TJXKalender::TJXKalender(QWidget* Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background with this attribute set, so paintEvent has to fill the
    // whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The tool tip flag makes the label a window of its own although it has a parent. It is placed
    // in global coordinates and is deleted with the calendar.
    FHintWindow = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FHintWindow->setAutoFillBackground(true);
    QPalette HintPalette = FHintWindow->palette();
    HintPalette.setColor(QPalette::Window, ColorToQColor(clInfoBk, HintPalette));
    HintPalette.setColor(QPalette::WindowText, ColorToQColor(clInfoText, HintPalette));
    FHintWindow->setPalette(HintPalette);
    FHintWindow->setWordWrap(true);
    FHintWindow->setMargin(2);
    FHintWindow->hide();
    FSelection = GridRect(FCol, FRow, FCol, FRow);
    FLastSel = FSelection;
    resize(FColCount * (FDefaultColWidth + FGridLineWidth) + FrameExtra(),
           FRowCount * (FDefaultRowHeight + FGridLineWidth) + FrameExtra());
    SetDatumInt(Date());
    UpdateKalender();
}

TJXKalender::~TJXKalender()
{
    // Partners must not keep a link to a calendar that is gone.
    for (TJXKalender* Partner : {FGroupPrev.data(), FGroupNext.data()}) {
        if (!Partner)
            continue;
        if (Partner->FGroupNext == this)
            Partner->FGroupNext = nullptr;
        if (Partner->FGroupPrev == this)
            Partner->FGroupPrev = nullptr;
        // A partner left without links must show its selection itself, since no other member of a
        // group can do so any more. The two neighbours are not joined: when the middle one of
        // three goes, two single calendars remain.
        if (!Partner->GetGrouped())
            Partner->FShowSelection = true;
        Partner->update();
    }
}

// --- grid geometry -------------------------------------------------------

int TJXKalender::FrameExtra() const
{
    // Pixels the frame takes from both sides together: two lines a side in 3D, one when flat.
    // Halved, this is the inset of the first cell.
    if (FBorderStyle != TKalBorderStyle::bsSingle)
        return 0;
    return FCtl3D ? 4 : 2;
}

// The grid line lies to the right of and below its cell, so cells repeat every width plus line.
// With an inset of 2, a width of 20 and a line of 1, column 3 starts at 2 + 3 * 21 = 65.
QRect TJXKalender::CellRect(int Col, int Row) const
{
    const int Inset = FrameExtra() / 2;
    return QRect(Inset + Col * (FDefaultColWidth + FGridLineWidth),
                 Inset + Row * (FDefaultRowHeight + FGridLineWidth), FDefaultColWidth, FDefaultRowHeight);
}

// A point on a grid line counts for the cell to its left or above it. Col and Row may hold values
// outside the grid when the result is false, so callers must test the result first.
bool TJXKalender::MouseToCell(QPoint At, int& Col, int& Row) const
{
    const int Inset = FrameExtra() / 2;
    const int X = At.x() - Inset, Y = At.y() - Inset;
    // Integer division rounds towards zero, so without this test a point on the frame would count
    // as column or row 0.
    if (X < 0 || Y < 0)
        return false;
    Col = X / (FDefaultColWidth + FGridLineWidth);
    Row = Y / (FDefaultRowHeight + FGridLineWidth);
    return Col < FColCount && Row < FRowCount;
}

// Derives the cell size from the widget size and then shrinks the widget to whole cells. With 8
// columns, a line of 1, a frame of 4 and a width of 200, a column gets (200 - 4 - 8) / 8 = 23 and
// the widget becomes 8 * 24 + 4 = 196. A second run gives the same numbers.
void TJXKalender::SizeRule()
{
    if (FSizing)
        return;
    const int Extra = FrameExtra();
    // At least one pixel per cell keeps the divisors in MouseToCell above zero, even for a tiny
    // widget.
    FDefaultColWidth = std::max(1, (width() - Extra - FColCount * FGridLineWidth) / FColCount);
    FDefaultRowHeight = std::max(1, (height() - Extra - FRowCount * FGridLineWidth) / FRowCount);
    // A hidden calendar keeps the size it was given (a form being read sets
    // the size before the columns and borders): it snaps once it shows.
    if (isVisible()) {
        // Resizing a visible widget calls resizeEvent, which comes back here; the flag makes that
        // inner call return at once.
        FSizing = true;
        resize(FColCount * (FDefaultColWidth + FGridLineWidth) + Extra,
               FRowCount * (FDefaultRowHeight + FGridLineWidth) + Extra);
        FSizing = false;
    }
    // Day names and the week heading follow the column width.
    SetAllCellTexts();
    update();
}

// The size a hidden calendar was given snaps to whole cells now.
void TJXKalender::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    SizeRule();
}

void TJXKalender::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    SizeRule();
}

// Needs at least one shown day, or clamp would get an upper bound below its lower one.
// Set_ZeigeTage ensures this by turning an empty set into all days.
void TJXKalender::SetColumns()
{
    FFixedCols = FZeigeWoche ? 1 : 0;
    FColCount = int(FZeigeTage.count()) + FFixedCols;
    FCol = std::clamp(FCol, FFixedCols, FColCount - 1);
    SizeRule();
}

// Turns a day column into its distance in days from the start of the week, skipping hidden days.
// If the week starts at Montag and only days 0, 2 and 4 are shown, the second day column yields 2.
// A column with no match yields 0.
int TJXKalender::DayIndexOfColumn(int Col) const
{
    const int Wanted = Col - FirstDayCol();
    int Shown = -1;
    // Shown advances only on days that are visible, because the right side of the && is not
    // evaluated for the others.
    for (int Index = 0; Index < 7; ++Index)
        if (FZeigeTage[(int(FTagZuerst) + Index) % 7] && ++Shown == Wanted)
            return Index;
    return 0;
}

QDate TJXKalender::ShownMonth() const
{
    return QDate(FJahr, FMonat, 1);
}

// --- cells ---------------------------------------------------------------

void TJXKalender::SetCellText(int Col, int Row)
{
    // The table is indexed column first, then row. The hint is cleared here because SetCellColor
    // appends to it, and a refill would otherwise make it longer each time.
    TTagesDatum& C = FTage[Col][Row];
    C.Hint.clear();
    // FDatum minus FOffset is the date at the top left of the day rows. Row 0 takes the dates of
    // row 1, so the headings can get day names and weekend colours from a real date.
    const TDateTime RowStart = FDatum - FOffset + (std::max(Row, 1) - 1) * 7;
    if (Col < FirstDayCol()) {
        if (Row == 0) {
            C.Datum = 0;
            // The heading takes the longest wording that fits the column width, which is why
            // SizeRule fills the cells again after a change of size.
            C.Text = QStringLiteral("KW");
            if (FLangeNamen && FDefaultColWidth >= 85)
                C.Text = QStringLiteral("Kalender-Woche");
            else if (FLangeNamen && FDefaultColWidth >= 60)
                C.Text = QStringLiteral("Kalend.-W.");
            SetCellColor(TFarbtypen::UeberWoche, Col, Row);
            return;
        }
        C.Datum = RowStart;
        C.Text = QString::number(kKWOfDate(RowStart));
        // If the last row begins in the following month, the next calendar of the group shows that
        // week, so its number is left out here.
        if (Row == 6 && kMonth(RowStart) != FMonat && !FZeigeVoll && FGroupNext)
            C.Text = Blank();
        SetCellColor(TFarbtypen::Woche, Col, Row);
        return;
    }
    // Hidden weekdays leave gaps between neighbouring cells, so the date comes from the day index
    // and not from the column number.
    C.Datum = RowStart + DayIndexOfColumn(Col);
    if (Row == 0) {
        C.Text = kDayNameOfDate(C.Datum, FLangeNamen && FDefaultColWidth >= 60 ? knLong : knShort);
        SetCellColor(TFarbtypen::Ueber, Col, Row);
        return;
    }
    const TkDayNameKind Kind = FLangeNamen ? knLong : knShortDot;
    // This must be set before SetCellColor runs, which adds the name of a holiday at the end.
    C.Hint = kDayNameOfDate(C.Datum, Kind) + QStringLiteral(", ") + QString::number(kDay(C.Datum)) +
             QStringLiteral(". ") + kMonthNameOfDate(C.Datum, Kind) + QLatin1Char(' ') +
             QString::number(kYear(C.Datum));
    const int Day = kDay(C.Datum);
    const QString Number = QString::number(Day);
    if (kMonth(C.Datum) == FMonat && kYear(C.Datum) == FJahr) {
        C.Text = Number;
        SetCellColor(TFarbtypen::Normal, Col, Row);
        return;
    }
    // In a group each foreign day should appear once. Days from 16 up can only belong to the month
    // before and show only in the first calendar; days below 15 belong to the month after and show
    // only in the last. Six rows hold at most 42 days, so after a month of 28 no more than 14 can
    // follow.
    if (FZeigeVoll)
        C.Text = Number;
    else if (!GetGrouped())
        C.Text = Blank();
    else
        C.Text = (Day >= 16 && !FGroupPrev) || (Day < 15 && !FGroupNext) ? Number : Blank();
    SetCellColor(TFarbtypen::Monate, Col, Row);
}

// Stores the colours and font style in the cell, and DrawCell only reads them. A changed colour
// therefore needs the cells filled again, not just a repaint.
void TJXKalender::SetCellColor(TFarbtypen Kind, int Col, int Row)
{
    TTagesDatum& C = FTage[Col][Row];
    C.FontStyle = 0;
    // The week heading has no date and counts as an ordinary weekday. Otherwise 6 is Saturday and
    // 7 is Sunday.
    const int WeekDay = C.Datum != 0 ? kDayOfWeek(C.Datum) : 1;
    auto ByDay = [&](TColor Sa, TColor So, TColor Wo) { return WeekDay == 6 ? Sa : WeekDay == 7 ? So : Wo; };
    switch (Kind) {
    case TFarbtypen::Ueber:
        C.Hintergrund = FFarbeUeberTH;
        C.Schrift = ByDay(FFarbeUebSaTV, FFarbeUebSoTV, FFarbeUebWoTV);
        break;
    case TFarbtypen::Normal: {
        C.Hintergrund = FFarbeNormalH;
        C.Schrift = ByDay(FFarbeNorSaTV, FFarbeNorSoTV, FFarbeNorWoTV);
        if (C.Text == Blank())
            break;
        // School holidays change only the background and public holidays only the font, so a day
        // that is both shows both.
        if (IstSchulFerienTag(FLand, FFerien, C.Datum))
            C.Hintergrund = FFarbeFerienH;
        bool IsFree = false;
        QString Name;
        FeierTagInfo(FLand, FZeigeFeierTage, FZeigeFreieTage, IsFree, Name, FFeierTage, C.Datum);
        // A free day becomes bold and its name follows a comma in the hint. A day that has a name
        // but is not free becomes italic with the name in brackets, and only if FZeigeFreieTage is
        // on.
        if (IsFree) {
            C.FontStyle |= fsBold;
            C.Hint += QStringLiteral(", ") + Name;
        } else if (!Name.isEmpty() && FZeigeFreieTage) {
            C.FontStyle |= fsItalic;
            C.Hint += QStringLiteral(" (") + Name + QLatin1Char(')');
        }
        break;
    }
    case TFarbtypen::Monate:
        C.Hintergrund = FFarbeMonateH;
        C.Schrift = FFarbeMonateV;
        break;
    case TFarbtypen::Woche:
        C.Hintergrund = FFarbeWochenH;
        C.Schrift = FFarbeWochenV;
        break;
    case TFarbtypen::UeberWoche:
        C.Hintergrund = FFarbeWocUebH;
        C.Schrift = FFarbeWocUebV;
        break;
    case TFarbtypen::Ferien:
        break;
    }
}

void TJXKalender::UpdateKalender()
{
    // The holiday table depends on the year alone, so moving within a year computes nothing. When
    // a group enters a new year, the first calendar computes the table and the others showing that
    // year copy it.
    if (FFeierTage.Jahr != FJahr) {
        if (SharedFeierTage.Jahr == FJahr) {
            FFeierTage = SharedFeierTage;
        } else {
            // A fresh table drops the entries of the old year. Jahr goes in before the call, which
            // gets nothing else that tells it the year.
            FFeierTage = TFeierTage{};
            FFeierTage.Jahr = FJahr;
            BerechneFeierTage(FFeierTage);
            SharedFeierTage = FFeierTage;
        }
    }
    // The texts need the holiday table from above, and ClearSelection collapses the selection onto
    // the cell FindPos has found, so this order must stay.
    SetAllCellTexts();
    FindPos();
    ClearSelection();
}

void TJXKalender::SetAllCellTexts()
{
    // While filling the cells, this also notes where the first and last day of the month stand.
    // FirstOfMonth, LastOfMonth and DoRangeNow rely on those positions.
    const TDateTime First = kFirstDateOfMonth(FDatum), Last = kLastDateOfMonth(FDatum);
    for (int Row = 0; Row < FRowCount; ++Row) {
        for (int Col = 0; Col < FColCount; ++Col) {
            SetCellText(Col, Row);
            if (Row == 0 || Col < FirstDayCol())
                continue;
            if (FTage[Col][Row].Datum == First)
                FErsterTag = QPoint(Col, Row);
            if (FTage[Col][Row].Datum == Last)
                FLetzterTag = QPoint(Col, Row);
        }
    }
}

// --- the current date ------------------------------------------------------

void TJXKalender::SetDatumInt(TDateTime Value)
{
    // Sets the date and what follows from it, without calling OnChange, filling cells or touching
    // partners. After a change of month the caller must run UpdateKalender.
    FDatum = DateOf(Value);
    FDatumAktuell = FDatum == Date();
    const TDateTime First = kFirstDateOfMonth(FDatum);
    // Counts the cells before the first of the month, then adds the days from there to FDatum. If
    // the week starts at Montag and the first is a Thursday, that is (4 - 0 - 1) = 3; for the 15th
    // the offset is 3 + 14 = 17. Adding 7 before the second modulo is needed because % keeps a
    // negative sign in C++.
    FOffset = ((kDayOfWeek(First) - int(FTagZuerst) - 1) % 7 + 7) % 7 + int(FDatum - First);
    int Y = 0, M = 0, D = 0;
    DecodeDate(FDatum, Y, M, D);
    FJahr = Y;
    FMonat = M;
    FTag = D;
    FindPos();
}

void TJXKalender::FindPos()
{
    // While the mouse button is held the current cell is the fixed corner of a drag and must not
    // move.
    if (FTracking)
        return;
    if (FRow >= 1 && FCol >= FirstDayCol() && DateOfCell(FCol, FRow) == FDatum) {
        update();
        return;
    }
    for (int Row = 1; Row < FRowCount; ++Row)
        for (int Col = FirstDayCol(); Col < FColCount; ++Col)
            if (DateOfCell(Col, Row) == FDatum) {
                // MoveCurrent ends in Click, which would report a click nobody made and run
                // DoClickNow again. The old value is put back, not simply true, because Navigate
                // may have switched delivery off already. If the weekday of the date is hidden, no
                // cell matches and the current one stays.
                const bool Deliver = FDeliver;
                FDeliver = false;
                MoveCurrent(Col, Row);
                FDeliver = Deliver;
                return;
            }
}

void TJXKalender::SetDatumExt(TDateTime Value)
{
    // The handler hears the new value while FDatum still holds the old one.
    if (OnChange)
        OnChange(this, Value);
    // Within the same month the cells stay valid and only the selection is cleared; another month
    // or year needs them all filled again.
    const int OldYear = FJahr, OldMonth = FMonat;
    SetDatumInt(Value);
    if (FJahr == OldYear && FMonat == OldMonth)
        ClearSelection();
    else
        UpdateKalender();
    // Partners are called with the lock set and stop here, so only the calendar where the change
    // began walks the chain.
    if (GroupLock)
        return;
    GroupLockScope Lock;
    // Each partner gets a date in the month next to its neighbour's. From 15 March 2024 the
    // calendars before get 29 February and 31 January, those after get 1 April and 1 May.
    TJXKalender* Before = this;
    for (TJXKalender* K = FGroupPrev; K; K = K->FGroupPrev) {
        K->SetDatumExt(kFirstDateOfMonth(Before->FDatum) - 1);
        Before = K;
    }
    Before = this;
    for (TJXKalender* K = FGroupNext; K; K = K->FGroupNext) {
        K->SetDatumExt(kLastDateOfMonth(Before->FDatum) + 1);
        Before = K;
    }
}

TDateTime TJXKalender::GetDatum() const
{
    // Outside a group operation every member answers with the date of the active calendar. During
    // one, each answers for itself, because the chain is only partly updated.
    if (GroupLock)
        return FDatum;
    return const_cast<TJXKalender*>(this)->GetActiveKal()->FDatum;
}

void TJXKalender::SetDatum(TDateTime Value)
{
    // A handler that sets the date while the chain is being updated is ignored; otherwise the
    // update would start again inside itself.
    if (GroupLock)
        return;
    TJXKalender* Active = GetActiveKal();
    Active->SetDatumExt(DateOf(Value));
}

// Index 1 is the year, 2 the month and 3 the day; another index sets the same date again. The new
// part must fit the other two: on 31 January, month 2 would ask EncodeDate for 31 February.
void TJXKalender::SetDatumsTeil(int Index, int Value)
{
    int Y = 0, M = 0, D = 0;
    DecodeDate(GetDatum(), Y, M, D);
    if (Index == 1)
        Y = Value;
    else if (Index == 2)
        M = Value;
    else if (Index == 3)
        D = Value;
    SetDatum(EncodeDate(Y, M, D));
}

// Writing false changes nothing, as there is no other date to go to.
void TJXKalender::Set_DatumAktuell(bool Value)
{
    if (Value)
        SetDatum(Date());
}

// --- the grid's current cell and selection ---------------------------------

void TJXKalender::MoveCurrent(int Col, int Row)
{
    FCol = Col;
    FRow = Row;
    FSelection = GridRect(Col, Row, Col, Row);
    update();
    Click();
}

// Selects a block without reporting it. The Select methods then call DoClickNow, which finds the
// block in FSelection and reports it as a range.
void TJXKalender::SetGridSelection(TGridRect R)
{
    const bool Deliver = FDeliver;
    FDeliver = false;
    MoveCurrent(R.Left, R.Top);
    FDeliver = Deliver;
    // MoveCurrent has just reduced FSelection to one cell, so the block can be stored only now.
    FSelection = R;
    update();
}

void TJXKalender::Click()
{
    if (FDeliver)
        DoClickNow(DateOfCell(FCol, FRow));
}

// Handles this calendar alone, so that loops over the group can call it under the lock. The
// rectangle of -1 stands for no range carried over from a partner.
void TJXKalender::ClearSelectionInt()
{
    FLastSel = GridRect(FCol, FRow, FCol, FRow);
    FGroupRange = GridRect(-1, -1, -1, -1);
    update();
}

void TJXKalender::ClearSelection()
{
    ClearSelectionInt();
    if (GroupLock)
        return;
    GroupLockScope Lock;
    for (TJXKalender* K = FGroupPrev; K; K = K->FGroupPrev)
        K->ClearSelectionInt();
    for (TJXKalender* K = FGroupNext; K; K = K->FGroupNext)
        K->ClearSelectionInt();
}

// The links form a chain with two ends. Its first member has no FGroupPrev, and events for the
// whole group end there.
bool TJXKalender::GetGrouped() const
{
    return FGroupPrev || FGroupNext;
}

bool TJXKalender::GetRanged() const
{
    return FLastSel.Left != FLastSel.Right || FLastSel.Top != FLastSel.Bottom;
}

// The active calendar of a group is the one with FShowSelection set. If none has it, or there is
// no group, the calendar asked answers for itself.
TJXKalender* TJXKalender::GetActiveKal()
{
    if (FShowSelection || !GetGrouped())
        return this;
    for (TJXKalender* K = FGroupPrev; K; K = K->FGroupPrev)
        if (K->FShowSelection)
            return K;
    for (TJXKalender* K = FGroupNext; K; K = K->FGroupNext)
        if (K->FShowSelection)
            return K;
    return this;
}

// --- clicks and ranges -----------------------------------------------------

void TJXKalender::DoClickNow(TDateTime Datum)
{
    // The selection moves to FLastSel, which is what gets painted and tested, and FSelection
    // shrinks to one cell. The calls to DoClickNow further down therefore see a plain click and
    // cannot loop. The month limits come from the month shown, not from Datum.
    FLastSel = FSelection;
    FSelection = GridRect(FCol, FRow, FCol, FRow);
    const TDateTime MonthFirst = kFirstDateOfMonth(FDatum), MonthLast = kLastDateOfMonth(FDatum);
    if (GetRanged()) {
        const TGridRect Sel = FLastSel;
        TDateTime Anchor = Datum;
        bool Found = true;
        if (Datum < MonthFirst) {
            Found = false;
            // The block began on a day before the month. Reading it in date order finds its first
            // day inside the month, which becomes the current date. If the month starts on a
            // Thursday, SelectMonth begins on the Monday before and lands on the 1st.
            for (int Row = Sel.Top; Row <= Sel.Bottom && !Found; ++Row)
                for (int Col = Sel.Left; Col <= Sel.Right && !Found; ++Col)
                    if (DateOfCell(Col, Row) >= MonthFirst) {
                        Anchor = DateOfCell(Col, Row);
                        Found = Anchor <= MonthLast;
                        if (!Found)
                            Row = Sel.Bottom + 1;  // the first later cell is already past the month
                    }
            if (!Found) {
                ClearSelection();
                DoClickNow(MonthFirst);
                return;
            }
        } else if (Datum > MonthLast) {
            Found = false;
            // The mirror case: reading backwards finds the last day of the block that still lies
            // in the month.
            for (int Row = Sel.Bottom; Row >= Sel.Top && !Found; --Row)
                for (int Col = Sel.Right; Col >= Sel.Left && !Found; --Col)
                    if (DateOfCell(Col, Row) <= MonthLast) {
                        Anchor = DateOfCell(Col, Row);
                        Found = Anchor >= MonthFirst;
                        if (!Found)
                            Row = Sel.Top - 1;
                    }
            if (!Found) {
                ClearSelection();
                DoClickNow(MonthLast);
                return;
            }
        }
        // SetDatumExt would clear the selection and lose the block, so only the inner date is set
        // before the range is reported.
        SetDatumInt(Anchor);
        DoRangeNow(Sel);
        return;
    }
    if (GetGrouped()) {
        if (Datum >= MonthFirst && Datum <= MonthLast) {
            SetDatumExt(Datum);
            DoClickGroup(this, Datum);
            return;
        }
        TJXKalender* Partner = Datum > MonthLast ? FGroupNext.data() : FGroupPrev.data();
        if (Partner) {
            // The click is not reported here. Giving the partner the focus runs its DoEnter, which
            // makes it the active calendar and reports the date.
            Partner->SetDatumExt(Datum);
            Partner->setFocus();
        } else {
            // With no partner on that side the whole group moves. If January and February are
            // shown, the day before 1 January turns them into December and January.
            SetDatumExt(Datum);
            DoClickGroup(this, Datum);
        }
        return;
    }
    // With UpdateBeforeClick the new date is already in place when OnClick runs, and the handler
    // receives the date that was shown before. Without it the handler receives the clicked date.
    if (UpdateBeforeClick) {
        const TDateTime Before = FDatum;
        SetDatumExt(Datum);
        DoClickGroup(this, Before);
    } else {
        DoClickGroup(this, Datum);
    }
    // With neither flag set, the click is only reported and FDatum stays as it was.
    if (UpdateAfterClick)
        SetDatumExt(Datum);
}

void TJXKalender::DoClickGroup(QObject* Sender, TDateTime Datum)
{
    // The event travels back to the first calendar of the chain, so one handler there serves the
    // whole group. Sender remains the calendar that was clicked. Every calendar on the way must
    // have FDeliver set.
    if (!FDeliver)
        return;
    if (FGroupPrev)
        FGroupPrev->DoClickGroup(Sender, Datum);
    else if (OnClick)
        OnClick(Sender, Datum);
}

void TJXKalender::DoRangeGroup(QObject* Sender, TDateTime First, TDateTime Last, TDateList& Dates)
{
    // Takes the same way to the first calendar as DoClickGroup does.
    if (!FDeliver)
        return;
    if (FGroupPrev)
        FGroupPrev->DoRangeGroup(Sender, First, Last, Dates);
    else if (OnRange)
        OnRange(Sender, First, Last, Dates);
}

void TJXKalender::DoRangeNow(TGridRect Rect)
{
    const TDateTime First = DateOfCell(Rect.Left, Rect.Top), Last = DateOfCell(Rect.Right, Rect.Bottom);
    if (GetGrouped()) {
        if (First < kFirstDateOfMonth(FDatum) && FGroupPrev) {
            // The days before the month share a week with the end of the previous month, so the
            // partner marks the same columns in the row of its last day.
            const int Row = FGroupPrev->FLetzterTag.y();
            FGroupPrev->FGroupRange = GridRect(Rect.Left, Row, Rect.Right, Row);
            FGroupPrev->update();
        }
        if (Last > kLastDateOfMonth(FDatum) && FGroupNext) {
            // The row of the last day is row 1 in the next calendar if the month ends within that
            // week. With the last day in row 5 and a block down to row 6, the partner marks rows 1
            // to 6 - 5 + 1 = 2.
            FGroupNext->FGroupRange = GridRect(Rect.Left, 1, Rect.Right, Rect.Bottom - FLetzterTag.y() + 1);
            FGroupNext->update();
        }
    }
    // The list holds the dates of the cells, so hidden weekdays are missing from it while days of
    // the neighbouring months are included.
    TDateList Dates;
    for (int Row = Rect.Top; Row <= Rect.Bottom; ++Row)
        for (int Col = Rect.Left; Col <= Rect.Right; ++Col)
            Dates.Add(DateOfCell(Col, Row));
    DoRangeGroup(this, First, Last, Dates);
}

// --- navigation --------------------------------------------------------------

void TJXKalender::Navigate(const std::function<void(TJXKalender&)>& Step)
{
    // Runs a step on the active calendar, whichever member was asked. Clicks are reported only if
    // FKeyClick is on. An exception from a handler must not leave delivery switched off, hence the
    // catch before it is passed on.
    TJXKalender* Active = GetActiveKal();
    Active->FDeliver = Active->FKeyClick;
    try {
        Step(*Active);
    } catch (...) {
        Active->FDeliver = true;
        throw;
    }
    Active->FDeliver = true;
}

// The steps go through DoClickNow like a mouse click, so leaving the month moves on to the partner
// or shifts the group.
void TJXKalender::NextDay() { Navigate([](TJXKalender& K) { K.DoClickNow(K.FDatum + 1); }); }
void TJXKalender::PrevDay() { Navigate([](TJXKalender& K) { K.DoClickNow(K.FDatum - 1); }); }
void TJXKalender::NextWeek() { Navigate([](TJXKalender& K) { K.DoClickNow(K.FDatum + 7); }); }
void TJXKalender::PrevWeek() { Navigate([](TJXKalender& K) { K.DoClickNow(K.FDatum - 7); }); }
// Adding the length of the month shown keeps the day number if the next month has it: 15 March
// plus 31 days is 15 April.
void TJXKalender::NextMonth() { Navigate([](TJXKalender& K) { K.DoClickNow(K.FDatum + kDaysOfMonth(K.FDatum)); }); }
void TJXKalender::PrevMonth() { Navigate([](TJXKalender& K) { K.DoClickNow(K.FDatum - kDaysOfMonth(K.FDatum)); }); }
void TJXKalender::NextYear() { Navigate([](TJXKalender& K) { K.DoClickNow(K.FDatum + kDaysOfYear(K.FDatum)); }); }
void TJXKalender::PrevYear() { Navigate([](TJXKalender& K) { K.DoClickNow(K.FDatum - kDaysOfYear(K.FDatum)); }); }

void TJXKalender::FirstOfMonth()
{
    // Uses the cell noted by SetAllCellTexts when the month was last filled.
    Navigate([](TJXKalender& K) { K.DoClickNow(K.DateOfCell(K.FErsterTag.x(), K.FErsterTag.y())); });
}

void TJXKalender::LastOfMonth()
{
    Navigate([](TJXKalender& K) { K.DoClickNow(K.DateOfCell(K.FLetzterTag.x(), K.FLetzterTag.y())); });
}

void TJXKalender::FirstOfYear()
{
    if (!GetGrouped()) {
        Navigate([](TJXKalender& K) { K.DoClickNow(kFirstDateOfYear(K.FDatum)); });
        return;
    }
    // The target is read before any date changes. Setting it in the first calendar puts January
    // there and the following months in the others, and the focus then makes that calendar active
    // and reports the date.
    const TDateTime Target = kFirstDateOfYear(GetDatum());
    TJXKalender* First = this;
    while (First->FGroupPrev)
        First = First->FGroupPrev;
    First->SetDatumExt(Target);
    First->setFocus();
}

void TJXKalender::LastOfYear()
{
    if (!GetGrouped()) {
        Navigate([](TJXKalender& K) { K.DoClickNow(kLastDateOfYear(K.FDatum)); });
        return;
    }
    // The last calendar gets December and the ones before it count back: a group of three shows
    // October, November and December.
    const TDateTime Target = kLastDateOfYear(GetDatum());
    TJXKalender* Last = this;
    while (Last->FGroupNext)
        Last = Last->FGroupNext;
    Last->SetDatumExt(Target);
    Last->setFocus();
}

void TJXKalender::ToDay()
{
    const TDateTime Today = Date();
    auto ShowsToday = [Today](const TJXKalender& K) {
        return K.FMonat == kMonth(Today) && K.FJahr == kYear(Today);
    };
    auto ClickToday = [Today](TJXKalender& K) {
        K.FDeliver = K.FKeyClick;
        K.DoClickNow(Today);
        K.FDeliver = true;
    };
    // If this calendar shows today's month, it takes the focus first. In a group that makes it the
    // active one before the click is handled.
    if (!GetGrouped() || ShowsToday(*this)) {
        setFocus();
        ClickToday(*this);
        return;
    }
    // Walking both ways from the active calendar reaches the other members. The one that shows
    // today's month gets the date and the focus, and no month moves.
    TJXKalender* Active = GetActiveKal();
    for (TJXKalender* K = Active->FGroupPrev; K; K = K->FGroupPrev)
        if (ShowsToday(*K)) {
            K->SetDatumExt(Today);
            K->setFocus();
            return;
        }
    for (TJXKalender* K = Active->FGroupNext; K; K = K->FGroupNext)
        if (ShowsToday(*K)) {
            K->SetDatumExt(Today);
            K->setFocus();
            return;
        }
    // No member shows today's month, so the active calendar handles it as a click outside its
    // month.
    ClickToday(*Active);
}

void TJXKalender::SelectDay()
{
    TJXKalender* K = GetActiveKal();
    // Any marked block in the group goes first, so that only the one day is painted and reported.
    K->ClearSelection();
    K->DoClickNow(K->FDatum);
}

void TJXKalender::SelectWeek()
{
    TJXKalender* K = GetActiveKal();
    // Starting at FirstDayCol leaves the week numbers out of the block.
    K->SetGridSelection(GridRect(K->FirstDayCol(), K->FRow, K->FColCount - 1, K->FRow));
    K->DoClickNow(K->DateOfCell(K->FSelection.Left, K->FSelection.Top));
}

void TJXKalender::SelectWorkWeek()
{
    TJXKalender* K = GetActiveKal();
    if (K->FTagZuerst != Montag || K->FZeigeTage != AlleTage())
        return;
    // The last two columns are Saturday and Sunday only when the week starts at Montag and all
    // days are shown, which the test above ensures. With the week column there are 8 columns, and
    // 8 - 3 = 5 is Friday.
    K->SetGridSelection(GridRect(K->FirstDayCol(), K->FRow, K->FColCount - 3, K->FRow));
    K->DoClickNow(K->DateOfCell(K->FSelection.Left, K->FSelection.Top));
}

void TJXKalender::SelectMonth()
{
    TJXKalender* K = GetActiveKal();
    // All six day rows are taken, including days of the neighbouring months. DoClickNow then looks
    // for a current date inside the month.
    K->SetGridSelection(GridRect(K->FirstDayCol(), 1, K->FColCount - 1, 6));
    K->DoClickNow(K->DateOfCell(K->FSelection.Left, K->FSelection.Top));
}

void TJXKalender::SelectWorkMonth()
{
    TJXKalender* K = GetActiveKal();
    if (K->FTagZuerst != Montag || K->FZeigeTage != AlleTage())
        return;
    // The block is one rectangle, so dropping the last two columns removes every weekend at once.
    // This needs the same layout as SelectWorkWeek.
    K->SetGridSelection(GridRect(K->FirstDayCol(), 1, K->FColCount - 3, 6));
    K->DoClickNow(K->DateOfCell(K->FSelection.Left, K->FSelection.Top));
}

// --- painting ----------------------------------------------------------------

void TJXKalender::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const QPalette& Pal = palette();
    P.fillRect(rect(), ColorToQColor(clWindow, Pal));
    if (FBorderStyle == TKalBorderStyle::bsSingle) {
        const QRect R = rect();
        // Two nested lines on each side, matching the 4 pixels FrameExtra reports. Both must
        // change together, or the cells would cover the frame.
        if (FCtl3D) {
            P.setPen(ColorToQColor(clBtnShadow, Pal));
            P.drawLine(R.topLeft(), R.topRight());
            P.drawLine(R.topLeft(), R.bottomLeft());
            P.setPen(ColorToQColor(clBtnHighlight, Pal));
            P.drawLine(R.bottomLeft(), R.bottomRight());
            P.drawLine(R.topRight(), R.bottomRight());
            const QRect I = R.adjusted(1, 1, -1, -1);
            P.setPen(ColorToQColor(cl3DDkShadow, Pal));
            P.drawLine(I.topLeft(), I.topRight());
            P.drawLine(I.topLeft(), I.bottomLeft());
            P.setPen(ColorToQColor(cl3DLight, Pal));
            P.drawLine(I.bottomLeft(), I.bottomRight());
            P.drawLine(I.topRight(), I.bottomRight());
        } else {
            P.setPen(Qt::black);
            // drawRect paints one pixel beyond the given width and height, so the rectangle is
            // made smaller to stay inside the widget.
            P.drawRect(R.adjusted(0, 0, -1, -1));
        }
    }
    if (FGridLineWidth > 0) {
        const QColor Line = ColorToQColor(clSilver, Pal);
        // QRect::right and bottom name the last pixel inside, so a line starts one further on. The
        // last cell gives the length, so that the lines also close the grid at its right and lower
        // edge.
        const QRect Last = CellRect(FColCount - 1, FRowCount - 1);
        const int Left = CellRect(0, 0).left(), Top = CellRect(0, 0).top();
        for (int Col = 0; Col < FColCount; ++Col)
            P.fillRect(QRect(CellRect(Col, 0).right() + 1, Top, FGridLineWidth, Last.bottom() + FGridLineWidth - Top + 1), Line);
        for (int Row = 0; Row < FRowCount; ++Row)
            P.fillRect(QRect(Left, CellRect(0, Row).bottom() + 1, Last.right() + FGridLineWidth - Left + 1, FGridLineWidth), Line);
    }
    for (int Row = 0; Row < FRowCount; ++Row)
        for (int Col = 0; Col < FColCount; ++Col)
            DrawCell(P, Col, Row, CellRect(Col, Row));
}

void TJXKalender::DrawCell(QPainter& P, int Col, int Row, QRect Rect)
{
    const TTagesDatum& C = FTage[Col][Row];
    const QPalette& Pal = palette();
    const bool Heading = IsHeading(Col, Row);
    const bool Empty = C.Text == Blank();
    bool Selected = false, Focused = false;
    if (!Heading) {
        // The active calendar paints its own selection: the growing block during a drag, otherwise
        // the last one completed. The others paint only the part of a range that a partner passed
        // on in FGroupRange.
        if (FShowSelection || (FShowSelFocused && hasFocus())) {
            const TGridRect Sel = FSelecting ? FSelection : FLastSel;
            // Blank cells of a grouped calendar stay unmarked, because another member shows those
            // days.
            Selected = Sel.Contains(Col, Row) && !(Empty && GetGrouped());
            Focused = Col == FCol && Row == FRow;
        } else {
            Selected = !FGroupRange.IsNone() && FGroupRange.Contains(Col, Row) && !Empty;
        }
        if (FTracking)
            Focused = false;
    }
    QRect R = Rect;
    TColor Back = C.Hintergrund, Fore = C.Schrift;
    // A selected blank cell keeps its background and gets only a frame further down, so it doesn't
    // look like a day.
    if (Selected && !Empty) {
        Back = FSelectedColor;
        Fore = FSelectedFontColor;
    }
    P.fillRect(R, ColorToQColor(Back, Pal));
    if (Heading && FBorderGrid && FCtl3D) {
        const QRect F = R;
        P.setPen(ColorToQColor(clBtnHighlight, Pal));
        P.drawLine(F.topLeft(), F.topRight());
        P.drawLine(F.topLeft(), F.bottomLeft());
        P.setPen(ColorToQColor(clBtnShadow, Pal));
        P.drawLine(F.bottomLeft(), F.bottomRight());
        P.drawLine(F.topRight(), F.bottomRight());
    } else if (Heading && !FBorderGrid && Row == 0) {
        P.setPen(Qt::black);
        P.drawLine(R.bottomLeft(), R.bottomRight());
    }
    if (Selected && Empty) {
        P.setPen(ColorToQColor(FSelectedColor, Pal));
        P.drawRect(R.adjusted(0, 0, -1, -1));
    }
    QFont F = font();
    F.setBold(C.FontStyle & fsBold);
    F.setItalic(C.FontStyle & fsItalic);
    P.setFont(F);
    const QFontMetrics M(F);
    // If the text is wider than the cell, X falls to the left of it; the clip rectangle keeps the
    // text out of the neighbouring cells.
    const int X = R.left() + (R.width() - M.horizontalAdvance(C.Text)) / 2;
    const int Y = R.top() + (R.height() - M.height()) / 2 + M.ascent();
    P.setPen(ColorToQColor(Fore, Pal));
    P.setClipRect(R);
    P.drawText(X, Y, C.Text);
    P.setClipping(false);
    if (Focused && hasFocus()) {
        QPen Pen(ColorToQColor(Fore, Pal));
        Pen.setStyle(Qt::DotLine);
        P.setPen(Pen);
        P.drawRect(R.adjusted(0, 0, -1, -1));
    }
}

// --- keyboard, mouse and focus -----------------------------------------------

void TJXKalender::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Key is passed by reference, and 0 tells the caller that it is used up. Without a tab stop
    // each key is swallowed this way.
    if (!TabStop()) {
        Key = 0;
        return;
    }
    const bool Ctrl = Shift & Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With FKeyClick on, each move by key has already reported its day, so Enter would report
        // it twice.
        if (!FKeyClick)
            GetActiveKal()->DoClickNow(GetDatum());
        break;
    case Qt::Key_PageUp: Ctrl ? PrevYear() : PrevMonth(); break;
    case Qt::Key_PageDown: Ctrl ? NextYear() : NextMonth(); break;
    case Qt::Key_End: Ctrl ? LastOfYear() : LastOfMonth(); break;
    case Qt::Key_Home: Ctrl ? FirstOfYear() : FirstOfMonth(); break;
    case Qt::Key_Left: PrevDay(); break;
    case Qt::Key_Up: PrevWeek(); break;
    case Qt::Key_Right: NextDay(); break;
    case Qt::Key_Down: NextWeek(); break;
    case Qt::Key_Insert:
    case Qt::Key_Delete: ToDay(); break;
    // Other keys leave with their value unchanged, so OnKeyDown can act on them.
    default: return;
    }
    Key = 0;
}

void TJXKalender::keyPressEvent(QKeyEvent* Event)
{
    // Esc is the dialog's cancel; Enter its default button where it has one,
    // else the calendar's click on the day shown.
    if (TabStop() && KeyForTheDialog(*this, *Event)) {
        // An ignored key event is passed on by Qt to the parent widget, and so reaches the dialog.
        Event->ignore();
        return;
    }
    AtControlEdge([&] {
        int Key = Event->key();
        KeyDown(Key, Event->modifiers());
        // The handler runs after the calendar and gets 0 for a key that KeyDown has used.
        if (OnKeyDown)
            OnKeyDown(this, Key, Event->modifiers());
    });
    Event->accept();
}

void TJXKalender::keyReleaseEvent(QKeyEvent* Event)
{
    AtControlEdge([&] {
        int Key = TabStop() ? Event->key() : 0;
        if (OnKeyUp)
            OnKeyUp(this, Key, Event->modifiers());
    });
    Event->accept();
}

bool TJXKalender::focusNextPrevChild(bool Next)
{
    // A result of false tells Qt that the focus did not move, and Tab then arrives in
    // keyPressEvent like another key.
    return TabStop() && QWidget::focusNextPrevChild(Next);
}

void TJXKalender::mousePressEvent(QMouseEvent* Event)
{
    AtControlEdge([&] {
        if (Event->button() != Qt::LeftButton)
            return;
        // An old range goes in the whole group before the new selection starts.
        ClearSelection();
        QToolTip::hideText();
        // Taking the focus runs DoEnter, which reports nothing while the left button is down. The
        // click is reported once, by MoveCurrent below.
        if (TabStop())
            setFocus(Qt::MouseFocusReason);
        int Col = 0, Row = 0;
        if (MouseToCell(Event->position().toPoint(), Col, Row) && Row >= 1 && Col >= FirstDayCol()) {
            FSelecting = true;
            MoveCurrent(Col, Row);
        }
        // This comes after MoveCurrent on purpose: FindPos does nothing while tracking, so a click
        // that changes the month could no longer move the current cell to the new date.
        FTracking = true;
        // With its old text gone, the label cannot match the new hint, so ShowHintFor sets it up
        // afresh.
        FHintWindow->clear();
        ShowHintFor(Event->position().toPoint());
    });
}

void TJXKalender::mouseMoveEvent(QMouseEvent* Event)
{
    AtControlEdge([&] {
        if (!(Event->buttons() & Qt::LeftButton))
            return;
        const QPoint At = Event->position().toPoint();
        int Col = 0, Row = 0;
        if (FSelecting && RangeSelect() && MouseToCell(At, Col, Row) && Row >= 1 && Col >= FirstDayCol()) {
            // FCol and FRow stay at the cell where the drag began; min and max let it run in any
            // direction. From column 5, row 3 to column 2, row 4 the block is columns 2 to 5 and
            // rows 3 to 4.
            FSelection = GridRect(std::min(Col, FCol), std::min(Row, FRow), std::max(Col, FCol), std::max(Row, FRow));
            update();
        }
        if (FTracking)
            ShowHintFor(At);
    });
}

void TJXKalender::mouseReleaseEvent(QMouseEvent* Event)
{
    AtControlEdge([&] {
        if (Event->button() != Qt::LeftButton)
            return;
        CloseHint();
        FHintWindow->clear();
        // Must be cleared before Click, because the range handling sets a new date and FindPos
        // does nothing while tracking.
        FTracking = false;
        if (FSelecting) {
            FSelecting = false;
            // The press already clicked the cell; only a dragged block is news.
            if (FSelection.Left != FSelection.Right || FSelection.Top != FSelection.Bottom)
                Click();
        }
        update();
    });
}

void TJXKalender::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt sends the second press of a double click as this event only, so the press handling has to
    // be run from here.
    mousePressEvent(Event);
    AtControlEdge([&] {
        if (OnDblClick)
            OnDblClick(this);
    });
}

void TJXKalender::contextMenuEvent(QContextMenuEvent* Event)
{
    if (PopupMenu)
        PopupMenu->popup(Event->globalPos());
}

void TJXKalender::ShowHintFor(QPoint At)
{
    int Col = 0, Row = 0;
    QString Text;
    if (MouseToCell(At, Col, Row))
        Text = FTage[Col][Row].Hint;
    // Headings, week numbers and points outside the grid have no hint, so moving onto them closes
    // the window.
    if (Text.isEmpty()) {
        CloseHint();
        return;
    }
    // Without this test the window would be hidden and shown again at each mouse move within one
    // cell.
    if (Text == FHintWindow->text() && FHintWindow->isVisible())
        return;
    FHintWindow->hide();
    FHintWindow->setText(Text);
    // The hint is as wide as its text needs but not wider than the calendar; a longer one wraps,
    // and the height follows from the width.
    const int Natural = FHintWindow->fontMetrics().horizontalAdvance(Text) + 2 * FHintWindow->margin() + 2;
    FHintWindow->setFixedWidth(std::min(Natural, width()));
    FHintWindow->setFixedHeight(FHintWindow->heightForWidth(FHintWindow->width()));
    FHintWindow->move(mapToGlobal(QPoint(0, height())));
    FHintWindow->show();
}

void TJXKalender::CloseHint()
{
    FHintWindow->hide();
}

void TJXKalender::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    AtControlEdge([&] { DoEnter(); });
}

void TJXKalender::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    AtControlEdge([&] { DoExit(); });
}

void TJXKalender::DoEnter()
{
    if (!GetGrouped()) {
        update();
        return;
    }
    // The calendar that gets the focus takes over the selection, so the others give up theirs and
    // their marks. Under the lock this is left to the operation that is running.
    if (!GroupLock) {
        GroupLockScope Lock;
        for (TJXKalender* K = FGroupPrev; K; K = K->FGroupPrev) {
            K->FShowSelection = false;
            K->ClearSelectionInt();
        }
        for (TJXKalender* K = FGroupNext; K; K = K->FGroupNext) {
            K->FShowSelection = false;
            K->ClearSelectionInt();
        }
    }
    FShowSelection = true;
    update();
    // With the button down, the press that brought the focus reports its own click.
    if (QApplication::mouseButtons() & Qt::LeftButton)
        return;
    // Reports the selection again on entry. DoClickNow counts on this when it passes a click to a
    // partner by moving the focus.
    if (GetRanged())
        DoRangeNow(FLastSel);
    else
        DoClickGroup(this, FDatum);
}

void TJXKalender::DoExit()
{
    // Qt has already set the new focus widget here. The selection is given up only to another
    // calendar; if the focus goes to a button, say, this one stays active for GetActiveKal.
    if (GetGrouped() && qobject_cast<TJXKalender*>(QApplication::focusWidget()))
        FShowSelection = false;
    update();
}

// --- links -------------------------------------------------------------------

void TJXKalender::SetGroupNext(TJXKalender* Value)
{
    if (Value == FGroupNext)
        return;
    if (Value == this)
        throw Exception(QStringLiteral("Das kann ich nicht selbst sein!"));
    // A ring would keep the loops over the group from ending. With A, B and C linked in that
    // order, setting A after C is refused, as the walk from A reaches C. The check comes before
    // any change, so the links are intact when it throws.
    for (TJXKalender* K = Value; K; K = K->FGroupNext)
        if (K == this)
            throw Exception(QStringLiteral("Das gäbe eine Ringverknüpfung!"));
    TJXKalender* Old = FGroupNext;
    if (Old) {
        // Both ends are cut before AfterLinkChange runs, because it decides by the links whether
        // the calendar is grouped and first. The old partner keeps its own followers.
        Old->FGroupPrev = nullptr;
        FGroupNext = nullptr;
        Old->AfterLinkChange();
    }
    if (Value) {
        // A calendar has one predecessor at most, so the new partner is first taken out of the
        // chain it was in.
        if (TJXKalender* Before = Value->FGroupPrev) {
            Before->FGroupNext = nullptr;
            Value->FGroupPrev = nullptr;
            Before->AfterLinkChange();
        }
        FGroupNext = Value;
        Value->FGroupPrev = this;
        QWidget::setTabOrder(this, Value);
        // The date is the same, but the call walks the chain and gives the newly linked calendars
        // the months that follow.
        SetDatumExt(FDatum);
        Value->AfterLinkChange();
    }
    AfterLinkChange();
}

namespace {

// A group partner named on the form must be a calendar.
TJXKalender* CalendarNamed(QWidget* W)
{
    auto* K = qobject_cast<TJXKalender*>(W);
    // Null passes through and leads to a setter call with null, which removes the link.
    if (W && !K)
        throw EPropertyError();
    return K;
}

}  // namespace

TFormReference::TAssign TJXKalender::AssignGroupPrev()
{
    // The function returned holds this pointer, so it must not be called after the calendar is
    // gone.
    return [this](QWidget* W) { SetGroupPrev(CalendarNamed(W)); };
}

TFormReference::TAssign TJXKalender::AssignGroupNext()
{
    return [this](QWidget* W) { SetGroupNext(CalendarNamed(W)); };
}

bool TJXKalender::event(QEvent* Event)
{
    // Qt sends this event before the widget is first shown. The links are made here and not while
    // the form is being read, when a named partner may not exist yet.
    if (Event->type() == QEvent::Polish) {
        FGroupPrevRef.Resolve(*this, AssignGroupPrev());
        FGroupNextRef.Resolve(*this, AssignGroupNext());
    }
    return QWidget::event(Event);
}

void TJXKalender::SetGroupPrev(TJXKalender* Value)
{
    if (Value == FGroupPrev)
        return;
    if (Value == this)
        throw Exception(QStringLiteral("Das kann ich nicht selbst sein!"));
    // The ring check follows the chain backwards here, as Value becomes the predecessor.
    for (TJXKalender* K = Value; K; K = K->FGroupPrev)
        if (K == this)
            throw Exception(QStringLiteral("Das gäbe eine Ringverknüpfung!"));
    TJXKalender* Old = FGroupPrev;
    if (Old) {
        Old->FGroupNext = nullptr;
        FGroupPrev = nullptr;
        Old->AfterLinkChange();
    }
    if (Value) {
        if (TJXKalender* After = Value->FGroupNext) {
            After->FGroupPrev = nullptr;
            Value->FGroupNext = nullptr;
            After->AfterLinkChange();
        }
        FGroupPrev = Value;
        Value->FGroupNext = this;
        // The tab order follows the chain, so the partner comes before this calendar.
        QWidget::setTabOrder(Value, this);
        // This calendar keeps its month, and the new partner gets the one before it.
        SetDatumExt(FDatum);
        Value->AfterLinkChange();
    }
    AfterLinkChange();
}

// A calendar whose links changed: a group shows all days from Monday (the
// columns are recounted, as the shown-days writer does), its first member
// shows the selection; a calendar left alone goes back to today.
void TJXKalender::AfterLinkChange()
{
    FZeigeTage = AlleTage();
    FTagZuerst = Montag;
    FShowSelection = !FGroupPrev;
    FShowSelFocused = true;
    SetColumns();
    if (GetGrouped()) {
        // FOffset depends on the first day of the week, which may just have changed, so it is
        // computed again before UpdateKalender fills the cells from it.
        SetDatumInt(FDatum);
        UpdateKalender();
    } else {
        SetDatumExt(Date());
        // Needed even after SetDatumExt, which fills no cells when the month stays the same,
        // although the columns may have changed.
        UpdateKalender();
    }
}

// --- settings ----------------------------------------------------------------

void TJXKalender::CopySettingsTo(TJXKalender& O) const
{
    // The fields are written directly, since a setter would start copying to the group itself. The
    // date, the shown days and the first day of the week remain the partner's own.
    O.FBorderGrid = FBorderGrid;
    O.FOptions = FOptions;
    O.FGridLineWidth = FGridLineWidth;
    O.FBorderStyle = FBorderStyle;
    O.FShowSelFocused = FShowSelFocused;
    O.FKeyClick = FKeyClick;
    O.FSelectedColor = FSelectedColor;
    O.FSelectedFontColor = FSelectedFontColor;
    O.FFarbeFerienH = FFarbeFerienH;
    O.FFarbeMonateH = FFarbeMonateH;
    O.FFarbeMonateV = FFarbeMonateV;
    O.FFarbeNormalH = FFarbeNormalH;
    O.FFarbeNorWoTV = FFarbeNorWoTV;
    O.FFarbeNorSaTV = FFarbeNorSaTV;
    O.FFarbeNorSoTV = FFarbeNorSoTV;
    O.FFarbeUeberTH = FFarbeUeberTH;
    O.FFarbeUebWoTV = FFarbeUebWoTV;
    O.FFarbeUebSaTV = FFarbeUebSaTV;
    O.FFarbeUebSoTV = FFarbeUebSoTV;
    O.FFarbeWochenH = FFarbeWochenH;
    O.FFarbeWochenV = FFarbeWochenV;
    O.FFarbeWocUebH = FFarbeWocUebH;
    O.FFarbeWocUebV = FFarbeWocUebV;
    O.FFerien = FFerien;
    O.FLand = FLand;
    O.FZeigeFeierTage = FZeigeFeierTage;
    O.FZeigeFreieTage = FZeigeFreieTage;
    O.FZeigeVoll = FZeigeVoll;
    // Week numbers belong to rows that start on Monday, so a partner with another first day
    // doesn't get the column.
    O.FZeigeWoche = FZeigeWoche && O.FTagZuerst == Montag;
    O.FLangeNamen = FLangeNamen;
    // The column count must be right before the cells are filled, and the date offset before
    // UpdateKalender uses it.
    O.SetColumns();
    O.SetDatumInt(O.FDatum);
    O.UpdateKalender();
}

void TJXKalender::CopySettings()
{
    if (GroupLock)
        return;
    GroupLockScope Lock;
    for (TJXKalender* K = FGroupPrev; K; K = K->FGroupPrev)
        CopySettingsTo(*K);
    for (TJXKalender* K = FGroupNext; K; K = K->FGroupNext)
        CopySettingsTo(*K);
}

void TJXKalender::SetBorderGrid(bool Value)
{
    if (Value == FBorderGrid)
        return;
    FBorderGrid = Value;
    const int Lines = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
    if (Value) {
        FOptions |= Lines;
        FGridLineWidth = 1;
        // The pixel for the line comes out of the cell, so the calendar keeps its size: 20 + 0
        // becomes 19 + 1. Switching the lines off gives it back.
        FDefaultColWidth = std::max(1, FDefaultColWidth - 1);
        FDefaultRowHeight = std::max(1, FDefaultRowHeight - 1);
    } else {
        FOptions &= ~Lines;
        FGridLineWidth = 0;
        ++FDefaultColWidth;
        ++FDefaultRowHeight;
    }
    update();
    CopySettings();
}

void TJXKalender::SetShowSelection(bool Value)
{
    // In a group the focus and the links decide who shows the selection, so a value from outside
    // is ignored.
    if (Value == FShowSelection || GetGrouped())
        return;
    FShowSelection = Value;
    update();
}

void TJXKalender::SetShowSelFocused(bool Value)
{
    if (Value == FShowSelFocused || GetGrouped())
        return;
    FShowSelFocused = Value;
    update();
    CopySettings();
}

void TJXKalender::SetRangeSelect(bool Value)
{
    if (Value == RangeSelect())
        return;
    // Range selection is one bit of FOptions, and partners receive it because CopySettingsTo
    // copies the whole set.
    if (Value)
        FOptions |= goRangeSelect;
    else
        FOptions &= ~goRangeSelect;
    CopySettings();
}

void TJXKalender::SetKeyClick(bool Value)
{
    if (Value == FKeyClick)
        return;
    FKeyClick = Value;
    CopySettings();
}

TColor TJXKalender::Farbe(int Index) const
{
    // The numbers must match those in SetFarbe. An unknown one reads as clNone here and is ignored
    // there.
    switch (Index) {
    case 0: return FSelectedColor;
    case 1: return FSelectedFontColor;
    case 10: return FFarbeFerienH;
    case 11: return FFarbeMonateH;
    case 12: return FFarbeMonateV;
    case 21: return FFarbeNormalH;
    case 22: return FFarbeNorSaTV;
    case 23: return FFarbeNorSoTV;
    case 24: return FFarbeNorWoTV;
    case 31: return FFarbeUeberTH;
    case 32: return FFarbeUebSaTV;
    case 33: return FFarbeUebSoTV;
    case 34: return FFarbeUebWoTV;
    case 41: return FFarbeWocUebH;
    case 42: return FFarbeWocUebV;
    case 43: return FFarbeWochenH;
    case 44: return FFarbeWochenV;
    default: return clNone;
    }
}

void TJXKalender::SetFarbe(int Index, TColor Value)
{
    TColor* Field = nullptr;
    switch (Index) {
    case 0: Field = &FSelectedColor; break;
    case 1: Field = &FSelectedFontColor; break;
    case 10: Field = &FFarbeFerienH; break;
    case 11: Field = &FFarbeMonateH; break;
    case 12: Field = &FFarbeMonateV; break;
    case 21: Field = &FFarbeNormalH; break;
    case 22: Field = &FFarbeNorSaTV; break;
    case 23: Field = &FFarbeNorSoTV; break;
    case 24: Field = &FFarbeNorWoTV; break;
    case 31: Field = &FFarbeUeberTH; break;
    case 32: Field = &FFarbeUebSaTV; break;
    case 33: Field = &FFarbeUebSoTV; break;
    case 34: Field = &FFarbeUebWoTV; break;
    case 41: Field = &FFarbeWocUebH; break;
    case 42: Field = &FFarbeWocUebV; break;
    case 43: Field = &FFarbeWochenH; break;
    case 44: Field = &FFarbeWochenV; break;
    default: return;
    }
    if (*Field == Value)
        return;
    *Field = Value;
    // The cells hold copies of their colours, so they have to be filled again before the new one
    // shows.
    UpdateKalender();
    CopySettings();
}

namespace {
// Gives reading and writing one shared table of numbers. An unknown number yields null, which
// reads as 0 and makes a write do nothing.
TDateTime* FerienField(TSchulFerien& F, int Index)
{
    switch (Index) {
    case 1: return &F._FerienWinterA;
    case 2: return &F._FerienWinterE;
    case 11: return &F._FerienOsternA;
    case 12: return &F._FerienOsternE;
    case 21: return &F._FerienPfingstenA;
    case 22: return &F._FerienPfingstenE;
    case 31: return &F._FerienSommerA;
    case 32: return &F._FerienSommerE;
    case 41: return &F._FerienHerbstA;
    case 42: return &F._FerienHerbstE;
    case 51: return &F._FerienWeihnachtA;
    case 52: return &F._FerienWeihnachtE;
    default: return nullptr;
    }
}
}  // namespace

TDateTime TJXKalender::Ferien(int Index) const
{
    // The const_cast only lets the shared lookup be used; the field is read and not changed.
    TDateTime* Field = FerienField(const_cast<TSchulFerien&>(FFerien), Index);
    return Field ? *Field : 0;
}

void TJXKalender::SetFerien(int Index, TDateTime Value)
{
    TDateTime* Field = FerienField(FFerien, Index);
    if (!Field || *Field == Value)
        return;
    *Field = Value;
    UpdateKalender();
    CopySettings();
}

void TJXKalender::Set_ZeigeBundesLand(TBundesLand Value)
{
    if (Value == FLand)
        return;
    FLand = Value;
    // The holiday table of the year stays as it is. The state is applied when SetCellColor looks
    // up each day, so filling the cells again is enough.
    UpdateKalender();
    CopySettings();
}

void TJXKalender::Set_ZeigeFeierTage(bool Value)
{
    if (Value == FZeigeFeierTage)
        return;
    FZeigeFeierTage = Value;
    UpdateKalender();
    CopySettings();
}

void TJXKalender::Set_ZeigeFreieTage(bool Value)
{
    if (Value == FZeigeFreieTage)
        return;
    FZeigeFreieTage = Value;
    UpdateKalender();
    CopySettings();
}

void TJXKalender::Set_ZeigeKalenderVoll(bool Value)
{
    if (Value == FZeigeVoll)
        return;
    FZeigeVoll = Value;
    UpdateKalender();
    CopySettings();
}

void TJXKalender::Set_ZeigeLangeNamen(bool Value)
{
    if (Value == FLangeNamen)
        return;
    FLangeNamen = Value;
    UpdateKalender();
    CopySettings();
}

void TJXKalender::Set_ZeigeKalenderWoche(bool Value)
{
    // The column is refused unless the week starts at Montag, because one week number has to hold
    // for the whole row.
    if (Value == FZeigeWoche || FTagZuerst != Montag)
        return;
    FZeigeWoche = Value;
    SetColumns();
    UpdateKalender();
    CopySettings();
}

void TJXKalender::Set_ZeigeTage(TTage Value)
{
    if (Value == FZeigeTage)
        return;
    // An empty set would leave no day column at all, so it counts as all days.
    FZeigeTage = Value.none() ? AlleTage() : Value;
    // A first day that is no longer shown cannot start the rows, so the week starts at Montag
    // again.
    if (!FZeigeTage[FTagZuerst]) {
        FZeigeWoche = false;
        FTagZuerst = Montag;
    }
    SetColumns();
    // Although the date stays the same, its offset depends on the first day of the week and has to
    // be worked out before the cells are filled.
    SetDatumInt(FDatum);
    UpdateKalender();
}

void TJXKalender::Set_ZeigeTagZuerst(TTag Value)
{
    // A hidden day cannot start the week, so the call is ignored; it has to be shown first through
    // Set_ZeigeTage.
    if (Value == FTagZuerst || !FZeigeTage[Value])
        return;
    FTagZuerst = Value;
    if (Value != Montag)
        FZeigeWoche = false;
    SetColumns();
    SetDatumInt(FDatum);
    UpdateKalender();
}

void TJXKalender::SetTabStop(bool Value)
{
    // Without a tab stop the calendar doesn't take the focus by mouse either, and KeyDown swallows
    // its keys.
    setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

void TJXKalender::SetBorderStyle(TKalBorderStyle Value)
{
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    // The frame takes its pixels from the cells, so their size has to be worked out again.
    SizeRule();
}

void TJXKalender::SetCtl3D(bool Value)
{
    if (Value == FCtl3D)
        return;
    FCtl3D = Value;
    SizeRule();
}
