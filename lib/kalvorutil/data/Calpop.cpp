/*
 * Shows a month calendar as a popup of a date edit and hands the chosen day back to it. The
 * constructor sizes the grid from the edit's font and starts at the edit's date or today. Keys,
 * month buttons and mouse tracking all move the date through MoveDays, which calls SetShown to
 * keep date, month, selected cell and cell texts in step. Painting and hit testing share one
 * geometry of 42 cells, numbered from 1 row by row. PickAndClose writes the date to the edit; the
 * other ways of closing leave it alone.
 */
#include "lib/kalvorutil/data/Calpop.h"

#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/data/Dateedit.h"
#include "platform/os/Format.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

const int m_DaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeap(int Year)
{
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}


QString HeaderTextOf(TDateTime Value)
{
    // The day leads the header when the short date format begins with d; otherwise the month does.
    const bool DayFirst = FormatSettings().ShortDateFormat.startsWith(QLatin1Char('d'), Qt::CaseInsensitive);
    return FormatDateTime(DayFirst ? QStringLiteral("d mmmm , yyyy") : QStringLiteral("mmmm , d, yyyy"), Value);
}

const QColor Grey(0x80, 0x80, 0x80);
const QColor Silver(0xC0, 0xC0, 0xC0);

}  // namespace

TfrmCalPop::TfrmCalPop(TDateEdit& Edit) : QWidget(&Edit, Qt::Popup | Qt::FramelessWindowHint), Owner(Edit)
{
    setFocusPolicy(Qt::StrongFocus);
    // The edit's own font: a small fixed one is unreadable on today's screens.
    setFont(Edit.font());
    const QFontMetrics M(font());
    CellW = static_cast<int>(std::lround(1.6 * M.averageCharWidth()));
    CellH = static_cast<int>(std::lround(4.0 / 3.0 * M.height()));
    // The buttons fill the header row, so they never reach the day names.
    ButtonSize = CellH - 2;
    // Wide enough for the longest header between the two buttons.
    QFont Bold = font();
    Bold.setBold(true);
    const QFontMetrics B(Bold);
    int Widest = 0;
    // Day 28 exists in every month and has two digits, so it serves as the sample for each month
    // name.
    for (int Mon = 1; Mon <= 12; ++Mon)
        Widest = std::max(Widest, B.horizontalAdvance(HeaderTextOf(EncodeDate(2000, Mon, 28))));
    const int Needed = Widest + 2 * (ButtonSize + 4) + 8;
    // Adding 20 before dividing by 21 rounds up: Needed = 200 gives 212 / 21 = 10, and 21 * 10 + 8
    // = 218 is wide enough.
    CellW = std::max(CellW, (Needed - 8 + 20) / 21);
    // Seven columns of 3 * CellW across; down, one row for the header, one for the day names and
    // six for the weeks.
    resize(21 * CellW + 8, 8 * CellH + 2);

    const QPoint TopLeft = Edit.mapToGlobal(QPoint(0, 0));
    const QRect Screen = Edit.screen() ? Edit.screen()->geometry() : QRect(0, 0, 1024, 768);
    int Left = TopLeft.x() + 1;
    if (Left + width() > Screen.width())
        Left = Screen.width() - width() - 1;
    int Top = TopLeft.y() + Edit.height() + 1;
    if (Top + height() > Screen.height())
        Top = TopLeft.y() - height();
    move(Left, Top);

    TDateTime Start = ::Date();
    // Text that cannot be read as a date throws out of the constructor, so the caller gets no
    // calendar.
    if (StartsNonBlank(Edit.text()) && !TryReadShortDate(Edit.text(), Start))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiges Datum").arg(Edit.text()));
    SetShown(Start);
    // Zero means no cell was left yet; cells count from 1.
    Previous = 0;
}

int TfrmCalPop::MonthLength(int Y, int M) const
{
    // The table is indexed by month less one and holds 28 for February; the leap day is added
    // here.
    return M == 2 && IsLeap(Y) ? 29 : m_DaysPerMonth[M - 1];
}

int TfrmCalPop::FirstWeekday() const
{
    return DayOfWeek(EncodeDate(Year, Month, 1));
}

void TfrmCalPop::SetShown(TDateTime Value)
{
    const int OldYear = Year, OldMonth = Month;
    Shown = Value;
    DecodeDate(Value, Year, Month, Day);
    // The first weekday is also the cell of day 1: if the month starts in cell 4, day 15 sits in
    // cell 18.
    Selected = FirstWeekday() + Day - 1;
    if (Year != OldYear || Month != OldMonth)
        FillCells();
}

void TfrmCalPop::FillCells()
{
    const int First = FirstWeekday();
    const int Length = MonthLength(Year, Month);
    // Six rows hold any month: 31 days starting in cell 7 end in cell 37. Cells outside the month
    // get blanks, which HoldsDay trims away to tell them from days.
    for (int Cell = 1; Cell <= 42; ++Cell)
        Cells[Cell - 1] = Cell >= First && Cell < First + Length ? QString::number(Cell - First + 1)
                                                                  : QStringLiteral("  ");
}

bool TfrmCalPop::HoldsDay(int Cell) const
{
    return Cell >= 1 && Cell <= 42 && Cells[Cell - 1].trimmed().size() > 0;
}

void TfrmCalPop::MoveDays(int Days)
{
    // The old cell must be noted before SetShown overwrites Selected.
    Previous = Selected;
    SetShown(Shown + Days);
    update();
}

void TfrmCalPop::PriorMonth()
{
    // Stepping back by the prior month's length keeps the day number where that month has it: 15
    // March 2023 less 28 days is 15 February. From January the length is that of December of the
    // year before.
    const int PriorMonthNo = Month == 1 ? 12 : Month - 1;
    MoveDays(-MonthLength(Month == 1 ? Year - 1 : Year, PriorMonthNo));
}

void TfrmCalPop::NextMonth()
{
    MoveDays(MonthLength(Year, Month));
}

void TfrmCalPop::MoveYears(int Years)
{
    const int NewYear = Year + Years;
    // The day is limited to the target month's length, so 29 February 2024 plus one year becomes
    // 28 February 2025.
    const int NewDay = std::min(Day, MonthLength(NewYear, Month));
    // DateOf drops the time of day, which leaves a difference of whole days.
    MoveDays(static_cast<int>(EncodeDate(NewYear, Month, NewDay) - DateOf(Shown)));
}

int TfrmCalPop::CellAt(int X, int Y) const
{
    const QRect Grid(QPoint(4, 2 * CellH + 2), QPoint(21 * CellW + 4, 8 * CellH + 2));
    if (X <= Grid.left() || X >= Grid.right() || Y <= Grid.top() || Y >= Grid.bottom())
        return -1;
    // With CellH = 20, Y = 65 gives 63 / 20 - 1 = 2.15, so week row 2; in column 3 that is cell
    // 10. CellRect is the inverse and must change together with this.
    const int Row = static_cast<int>(std::trunc(double(Y - 2) / CellH - 1));
    for (int Column = 1; Column <= 7; ++Column) {
        const int Left = 4 + 3 * CellW * (Column - 1);
        if (X >= Left && X <= Left + 3 * CellW)
            return 7 * (Row - 1) + Column;
    }
    return -1;
}

QRect TfrmCalPop::CellRect(int Cell) const
{
    const int Row = (Cell - 1) / 7 + 1;
    const int Column = Cell - 7 * (Row - 1);
    return {4 + 3 * CellW * (Column - 1), (Row + 1) * CellH + 2, 3 * CellW, CellH};
}

QRect TfrmCalPop::PriorButtonRect() const
{
    return {4, 2, ButtonSize, ButtonSize};
}

QRect TfrmCalPop::NextButtonRect() const
{
    return {21 * CellW + 4 - ButtonSize, 2, ButtonSize, ButtonSize};
}

QRect TfrmCalPop::HeaderRect() const
{
    const int Left = PriorButtonRect().right() + 3, Right = NextButtonRect().left() - 3;
    return {Left, 2, Right - Left + 1, CellH - 1};
}

QString TfrmCalPop::HeaderText() const
{
    return HeaderTextOf(Shown);
}

void TfrmCalPop::CloseUp()
{
    hide();
    Owner.setFocus();
}

void TfrmCalPop::PickAndClose()
{
    Owner.SetDate(Shown);
    CloseUp();
}

void TfrmCalPop::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: PickAndClose(); break;
    case Qt::Key_Escape: CloseUp(); break;
    case Qt::Key_PageUp: PriorMonth(); break;
    case Qt::Key_PageDown: NextMonth(); break;
    // End goes a year back and Home a year forward.
    case Qt::Key_End: MoveYears(-1); break;
    case Qt::Key_Home: MoveYears(1); break;
    case Qt::Key_Left: MoveDays(-1); break;
    case Qt::Key_Right: MoveDays(1); break;
    case Qt::Key_Up: MoveDays(-7); break;
    case Qt::Key_Down: MoveDays(7); break;
    // Returns before the accept below, so the base class decides what becomes of other keys.
    default: QWidget::keyPressEvent(Event); return;
    }
    Event->accept();
}

void TfrmCalPop::TrackTo(int Cell)
{
    // A blank cell, or -1 from outside the grid, keeps the last day selected while the mouse is
    // dragged.
    if (!HoldsDay(Cell)) {
        return;
    }
    if (Cell != Selected)
        MoveDays(Cell - Selected);
}

void TfrmCalPop::mousePressEvent(QMouseEvent* Event)
{
    const QPoint P = Event->position().toPoint();
    if (!rect().contains(P)) {
        PressOutside(*Event);
        return;
    }
    if (PriorButtonRect().contains(P)) {
        PriorMonth();
        return;
    }
    if (NextButtonRect().contains(P)) {
        NextMonth();
        return;
    }
    const int Cell = CellAt(P.x(), P.y());
    if (Cell < 0)
        return;
    // Tracking starts only on a day, so letting go after a press on a month button or a blank cell
    // picks nothing.
    IsTracking = HoldsDay(Cell);
    TrackTo(Cell);
}

// A press anywhere else closes the calendar, as every popup closes. The press
// then reaches what lies under it, except the edit's own date button: that one
// would open the calendar again at once instead of closing it.
void TfrmCalPop::PressOutside(QMouseEvent& Event)
{
    IsTracking = false;
    const QWidget* Button = Owner.Button();
    const QPoint OnButton = Button->mapFromGlobal(Event.globalPosition().toPoint());
    // The attribute outlasts this press, so it is set to true or false each time rather than only
    // switched on.
    setAttribute(Qt::WA_NoMouseReplay, Button->isVisible() && Button->rect().contains(OnButton));
    Event.accept();
    close();
}

void TfrmCalPop::mouseMoveEvent(QMouseEvent* Event)
{
    if (IsTracking)
        TrackTo(CellAt(Event->position().toPoint().x(), Event->position().toPoint().y()));
}

void TfrmCalPop::mouseReleaseEvent(QMouseEvent*)
{
    if (!IsTracking)
        return;
    // The release picks the last day tracked, even when the mouse is no longer over a day.
    IsTracking = false;
    PickAndClose();
}

void TfrmCalPop::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    // Losing the focus only hides the calendar; unlike CloseUp it does not pull the focus back to
    // the edit.
    hide();
}

void TfrmCalPop::DrawFrame3D(QPainter& P, const QRect& R) const
{
    P.setPen(Qt::black);
    P.setBrush(Qt::NoBrush);
    // drawRect with a one pixel pen reaches one pixel beyond the rectangle's size, hence the
    // reduction.
    P.drawRect(R.adjusted(0, 0, -1, -1));
    P.setPen(Qt::white);
    P.drawLine(R.left() + 1, R.top() + 1, R.right() - 1, R.top() + 1);
    P.drawLine(R.left() + 1, R.top() + 1, R.left() + 1, R.bottom() - 1);
    P.setPen(Grey);
    P.drawLine(R.right() - 1, R.top() + 1, R.right() - 1, R.bottom() - 1);
    P.drawLine(R.left() + 1, R.bottom() - 1, R.right() - 1, R.bottom() - 1);
}

void TfrmCalPop::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    P.fillRect(rect(), Silver);
    DrawFrame3D(P, rect());

    QFont Bold = font();
    Bold.setBold(true);
    const QRect Header = HeaderRect();
    P.fillRect(Header, Silver);
    P.setFont(Bold);
    P.setPen(Qt::black);
    P.drawText(Header, Qt::AlignCenter, HeaderText());

    P.setFont(font());
    for (int Column = 0; Column < 7; ++Column)
        P.drawText(QRect(4 + 3 * CellW * Column, CellH + 2, 3 * CellW, CellH), Qt::AlignCenter,
                   FormatSettings().ShortDayNames.value(Column).left(2));
    P.setPen(Grey);
    P.drawLine(4, 2 * CellH - 1, 21 * CellW + 4, 2 * CellH - 1);
    P.setPen(Qt::white);
    P.drawLine(4, 2 * CellH, 21 * CellW + 4, 2 * CellH);

    P.setPen(Qt::black);
    for (int Cell = 1; Cell <= 42; ++Cell)
        P.drawText(CellRect(Cell), Qt::AlignCenter, Cells[Cell - 1]);

    for (bool Left : {true, false}) {
        const QRect Square = Left ? PriorButtonRect() : NextButtonRect();
        DrawFrame3D(P, Square);
        const QPoint C = Square.center();
        const QPolygon Arrow = Left ? QPolygon({C + QPoint(2, -4), C + QPoint(-2, 0), C + QPoint(2, 4)})
                                    : QPolygon({C + QPoint(-2, -4), C + QPoint(2, 0), C + QPoint(-2, 4)});
        // DrawFrame3D leaves a grey pen and no brush, so both are set again for the arrow.
        P.setPen(Qt::black);
        P.setBrush(Qt::black);
        P.drawPolygon(Arrow);
    }

    if (Previous > 0 && Previous <= 41 && HoldsDay(Previous) && Previous != Selected)
        P.fillRect(CellRect(Previous), Silver), P.drawText(CellRect(Previous), Qt::AlignCenter, Cells[Previous - 1]);
    // The selected day is drawn a second time in bold over its plain digits, with grey above and
    // left and white below and right, so that it looks pressed in.
    if (Selected >= 1 && Selected <= 41 && HoldsDay(Selected)) {
        const QRect R = CellRect(Selected);
        P.setFont(Bold);
        P.setPen(Qt::black);
        P.drawText(R, Qt::AlignCenter, Cells[Selected - 1]);
        P.setPen(Grey);
        P.drawLine(R.topLeft(), R.topRight());
        P.drawLine(R.topLeft(), R.bottomLeft());
        P.setPen(Qt::white);
        P.drawLine(R.topRight(), R.bottomRight());
        P.drawLine(R.bottomLeft(), R.bottomRight());
    }
}
