/*
 * Checks whether the texts on a shown window fit the room they have and returns one line per
 * finding. Befunde walks the visible child widgets and passes tab bars, tables, combo boxes,
 * calendars and list views to a routine of their own; other widgets go through Beschriftung and
 * are held against the part Sichtbar leaves of them. Each routine fills a Messung, Passt judges it
 * and Melden writes the line. LinksBuendigeBetraege is a separate pass over the tables that looks
 * at the alignment of amounts. Sizes are read as laid out, so the window has to be shown first.
 */
#include "tests/screens/TextPlatz.h"

#include "lib/jximports/controls/JXKalender.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/data/TDBGrid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace TextPlatz {

namespace {

const QString Pfeil = QStringLiteral(" › ");

QString Bezeichnung(const QWidget* W)
{
    QString Name = W->objectName();
    if (!Name.isEmpty())
        return Name;
    // An unnamed control: its class under the nearest named ancestor.
    Name = QString::fromLatin1(W->metaObject()->className());
    // The climb stops below the window, whose name the callers put in front anyway. A label
    // without a name inside Panel1 becomes "Panel1/QLabel".
    for (const QWidget* P = W->parentWidget(); P && !P->isWindow(); P = P->parentWidget())
        if (!P->objectName().isEmpty())
            return P->objectName() + QLatin1Char('/') + Name;
    return Name;
}

// The double mark is parked as \x01 before single ones are removed, otherwise both would vanish:
// "Laden && &Ende" becomes "Laden & Ende".
QString OhneKuerzel(QString Text)
{
    // "&&" is a literal ampersand, a single one marks the access key.
    Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    Text.remove(QLatin1Char('&'));
    Text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return Text;
}

// The part of the control that its parents do not cut off, in its own
// coordinates. A scroll area's content is not cut: the user scrolls to it.
QRect Sichtbar(const QWidget* W)
{
    QRect R = W->rect();
    const QWidget* Kind = W;
    QPoint Versatz;  // of W within the current ancestor
    // Versatz sums up the positions on the way up, so shifting a parent's rectangle by its
    // negative brings it into the coordinates of W. A control 50 wide at x 80 in a parent 100 wide
    // keeps 0 to 19, that is 20 pixels. The walk ends at the window, as nothing beyond it cuts.
    for (const QWidget* P = W->parentWidget(); P && !Kind->isWindow(); Kind = P, P = P->parentWidget()) {
        // Leaving the loop here also spares the control the cuts of all ancestors outside the
        // scroll area.
        if (auto* Flaeche = qobject_cast<const QAbstractScrollArea*>(P->parentWidget());
            Flaeche && Flaeche->viewport() == P)
            break;
        Versatz += Kind->pos();
        R &= P->rect().translated(-Versatz);
    }
    return R;
}

// Needed and available size of one text. A routine that judges the width alone leaves both heights
// at 0, which Passt accepts.
struct Messung {
    QString Text;
    int BrauchtBreite = 0, BrauchtHoehe = 0;
    int HatBreite = 0, HatHoehe = 0;
};

void Melden(QStringList& Liste, const QString& Fenster, const QString& Control, const Messung& M)
{
    // The widths are always written, even when only the height is short; the height is added just
    // when it is the one that fails.
    QString Zeile = Fenster + Pfeil + Control + Pfeil + QLatin1Char('"') + M.Text + QLatin1Char('"') + Pfeil +
                    QStringLiteral("braucht %1, hat %2").arg(M.BrauchtBreite).arg(M.HatBreite);
    if (M.BrauchtHoehe > M.HatHoehe)
        Zeile += QStringLiteral(" (Höhe: braucht %1, hat %2)").arg(M.BrauchtHoehe).arg(M.HatHoehe);
    Liste << Zeile;
}

bool Passt(const Messung& M)
{
    return M.BrauchtBreite <= M.HatBreite && M.BrauchtHoehe <= M.HatHoehe;
}

// Caption of a plain control, measured as its style draws it.
bool Beschriftung(QWidget* W, Messung& M)
{
    const QFontMetrics Fm = W->fontMetrics();
    if (auto* L = qobject_cast<QLabel*>(W)) {
        if (L->text().isEmpty() || !L->pixmap().isNull())
            return false;
        // The stripped text serves the report and the count of line breaks; the size itself comes
        // from the label, which knows its markup.
        M.Text = L->textFormat() == Qt::PlainText ? L->text() : QString(L->text()).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        if (L->wordWrap()) {
            // A wrapped label can break its text to suit its width, so only the height it needs at
            // the present width is judged.
            M.BrauchtBreite = 0;
            M.BrauchtHoehe = L->heightForWidth(L->width());
        } else {
            const QSize H = L->sizeHint();
            M.BrauchtBreite = H.width();
            // The size hint may include margins that the text can do without, so it is capped at
            // the bare lines: with a font height of 16 and a hint of 20, one line needs 16.
            M.BrauchtHoehe = std::min(H.height(), Fm.height() * int(M.Text.count(QLatin1Char('\n')) + 1));
        }
        return true;
    }
    if (auto* S = dynamic_cast<TSpeedButton*>(W)) {
        if (S->Caption().isEmpty() && S->Glyph().isNull())
            return false;
        M.Text = S->Caption();
        // Caption and glyph inside the button's frame.
        QRect Inhalt = S->CaptionRect();
        if (!S->Glyph().isNull())
            Inhalt |= S->GlyphRect();
        // The need is the button's own size plus whatever sticks out of the frame. At width 80 the
        // inside runs from 2 to 77; content from -3 to 82 overhangs by 5 on each side and needs
        // 90. Content that fits needs exactly the button's size, so a button cut by its parents is
        // still reported.
        M.BrauchtBreite = S->width() + std::max(0, 2 - Inhalt.left()) + std::max(0, Inhalt.right() - (S->width() - 3));
        M.BrauchtHoehe = S->height() + std::max(0, 1 - Inhalt.top()) + std::max(0, Inhalt.bottom() - (S->height() - 2));
        if (M.Text.isEmpty())
            M.Text = QStringLiteral("(Bild)");
        return true;
    }
    if (auto* B = qobject_cast<QAbstractButton*>(W)) {
        const bool MitBild = !B->icon().isNull();
        if (B->text().isEmpty() && !MitBild)
            return false;
        M.Text = B->text().isEmpty() ? QStringLiteral("(Bild)") : OhneKuerzel(B->text());
        const int Text = B->text().isEmpty() ? 0 : Fm.horizontalAdvance(M.Text);
        const QSize Bild = MitBild ? B->iconSize() : QSize();
        // The size hint of these two already counts the indicator beside the text, which the font
        // metrics alone would miss.
        if (qobject_cast<QCheckBox*>(W) || qobject_cast<QRadioButton*>(W)) {
            M.BrauchtBreite = B->sizeHint().width();
            M.BrauchtHoehe = Fm.height();
        } else if (auto* T = qobject_cast<QToolButton*>(W)) {
            switch (T->toolButtonStyle()) {
            case Qt::ToolButtonIconOnly: M.BrauchtBreite = Bild.width(); M.BrauchtHoehe = Bild.height(); break;
            case Qt::ToolButtonTextOnly: M.BrauchtBreite = Text; M.BrauchtHoehe = Fm.height(); break;
            case Qt::ToolButtonTextUnderIcon:
                M.BrauchtBreite = std::max(Text, Bild.width());
                M.BrauchtHoehe = Bild.height() + Fm.height();
                break;
            // Text beside the icon with 4 pixels between them: an icon of 16 and a text of 50 need
            // 70. A button set to follow the style is measured this way too.
            default:
                M.BrauchtBreite = Bild.width() + (Text ? Text + 4 : 0);
                M.BrauchtHoehe = std::max(Bild.height(), Fm.height());
            }
        } else {
            // A push button draws its caption on the face inside a small frame.
            M.BrauchtBreite = Text + 6 + (MitBild ? Bild.width() + 4 : 0);
            M.BrauchtHoehe = std::max(MitBild ? Bild.height() : 0, Fm.height());
        }
        return true;
    }
    if (auto* G = qobject_cast<QGroupBox*>(W)) {
        if (G->title().isEmpty())
            return false;
        M.Text = OhneKuerzel(G->title());
        // A title 90 wide needs 102, or 122 when a check box stands before it.
        M.BrauchtBreite = Fm.horizontalAdvance(M.Text) + 12 + (G->isCheckable() ? 20 : 0);
        M.BrauchtHoehe = Fm.height();
        return true;
    }
    return false;
}

void Reiter(QTabBar* Bar, const QString& Fenster, QStringList& Liste)
{
    const QFontMetrics Fm = Bar->fontMetrics();
    // Only half of the style's horizontal tab space is demanded below, so a tab somewhat tighter
    // than the style would make it still passes. With a space of 24, a text of 60 and an icon of
    // 16 the need is 60 + 12 + 20 = 92.
    const int Rand = Bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, Bar);
    for (int i = 0; i < Bar->count(); ++i) {
        if (!Bar->isTabVisible(i))
            continue;
        Messung M;
        M.Text = OhneKuerzel(Bar->tabText(i));
        if (M.Text.isEmpty())
            continue;
        const QRect R = Bar->tabRect(i);
        M.BrauchtBreite = Fm.horizontalAdvance(M.Text) + Rand / 2 +
                          (Bar->tabIcon(i).isNull() ? 0 : Bar->iconSize().width() + 4);
        M.BrauchtHoehe = Fm.height();
        M.HatBreite = R.width();
        M.HatHoehe = R.height();
        // No break here: each tab that is too narrow gets its own line, with its index.
        if (!Passt(M))
            Melden(Liste, Fenster, Bezeichnung(Bar) + QStringLiteral(" Reiter %1").arg(i), M);
    }
}

// Text of a cell or title as the grid shows it: the first of the columns a
// tab separates.
QString Anzeige(const QVariant& Wert)
{
    return Wert.toString().section(QLatin1Char('\t'), 0, 0);
}

// Numbers, amounts, percentages, codes of digits, dates and times: cut,
// they are wrong.
bool IstZahl(const QString& Text)
{
    // Matches "1.234,50 €", "45%" and "-3", but not "12 Stück".
    static const QRegularExpression Zahl(QStringLiteral(R"(^[-+]?\d[\d.,]*( ?[€%])?$)"));
    static const QRegularExpression Zeit(
        QStringLiteral(R"(^(\d{1,2}\.\d{1,2}\.\d{2,4})?( ?\d{1,2}:\d{2}(:\d{2})?( Uhr)?)?$)"));
    const QString T = Text.trimmed();
    // Date and time are both optional in the second pattern, so it would match an empty text; the
    // check for emptiness prevents that.
    return Zahl.match(T).hasMatch() || (!T.isEmpty() && Zeit.match(T).hasMatch());
}

bool IstBetrag(const QString& Text)
{
    // Stricter than IstZahl: two decimals are required and thousands need their dots. "1.234,50"
    // and "12,00 €" match, "1234,50" and "12,5" do not.
    static const QRegularExpression Betrag(QStringLiteral(R"(^-?\d{1,3}(\.\d{3})*,\d{2}( ?€)?$)"));
    return Betrag.match(Text.trimmed()).hasMatch();
}

// The rows a grid shows without scrolling.
std::pair<int, int> SichtbareZeilen(QTableView* T)
{
    // The model must be set; both callers check it. For an empty table the range 0 to -1 keeps
    // their row loops from running.
    const int Zeilen = T->model()->rowCount();
    if (Zeilen == 0)
        return {0, -1};
    const int Erste = std::max(0, T->rowAt(0));
    // rowAt gives -1 when the rows end above the lower edge of the viewport; the last row of the
    // model is then the last one shown.
    int Letzte = T->rowAt(T->viewport()->height() - 1);
    if (Letzte < 0)
        Letzte = Zeilen - 1;
    // At most 61 rows are looked at, however tall the grid.
    return {Erste, std::min(Letzte, Erste + 60)};
}

// The titles of the columns the grid shows at its current sideways
// position: a title its left or right edge cuts is cut; one wholly beyond
// an edge is scrolled to.
void Titel(QTableView* T, const QString& Fenster, const QString& Stelle, QStringList& Liste)
{
    QAbstractItemModel* Modell = T->model();
    QHeaderView* Kopf = T->horizontalHeader();
    if (!Kopf->isVisible())
        return;
    auto* Gitter = dynamic_cast<TDBGrid*>(T);
    const int TitelRand = Gitter ? 2 * 2 : 2 * Kopf->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Kopf);
    for (int C = 0; C < Modell->columnCount(); ++C) {
        if (T->isColumnHidden(C) || T->columnWidth(C) <= 0)
            continue;
        const int Links = Kopf->sectionViewportPosition(C);
        const int Rechts = std::min(Links + T->columnWidth(C), Kopf->viewport()->width());
        // A column 100 wide starting at -30 ends at 70 and shows 70 pixels, so a title that needs
        // 80 is reported. Starting at -120 it ends at -20, and the negative result skips it.
        const int Sichtbar = Rechts - std::max(Links, 0);
        if (Sichtbar <= 0)
            continue;
        Messung M;
        M.Text = Anzeige(Modell->headerData(C, Qt::Horizontal, Qt::DisplayRole));
        if (M.Text.isEmpty())
            continue;
        const QVariant Schrift = Modell->headerData(C, Qt::Horizontal, Qt::FontRole);
        // A font given by the model takes precedence over the header's own, so a bold title is
        // measured bold.
        const QFont F = Schrift.isValid() ? Schrift.value<QFont>() : Kopf->font();
        M.BrauchtBreite = QFontMetrics(F).horizontalAdvance(M.Text) + TitelRand;
        M.HatBreite = Sichtbar;
        if (!Passt(M))
            Melden(Liste, Fenster, Bezeichnung(T) + Stelle, M);
    }
}

void Tabelle(QTableView* T, const QString& Fenster, QStringList& Liste)
{
    QAbstractItemModel* Modell = T->model();
    if (!Modell)
        return;
    QHeaderView* Kopf = T->horizontalHeader();
    auto* Gitter = dynamic_cast<TDBGrid*>(T);
    const int ZellRand =
        Gitter ? Gitter->CellPadding() : 2 * (T->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, T) + 1);
    Titel(T, Fenster, QStringLiteral(" Spaltentitel"), Liste);
    // Scrolled sideways to the end, as a user does to reach the last
    // columns: the first column still showing must show its title.
    if (QScrollBar* Quer = T->horizontalScrollBar(); Quer && Quer->isVisible() && Quer->maximum() > Quer->minimum()) {
        // The old position is put back after the second look, so the window is left as it was
        // found. Events are processed after each move so that pending updates are done before
        // anything is measured.
        const int Vorher = Quer->value();
        Quer->setValue(Quer->maximum());
        QCoreApplication::processEvents();
        Titel(T, Fenster, QStringLiteral(" Spaltentitel seitlich gerollt"), Liste);
        Quer->setValue(Vorher);
        QCoreApplication::processEvents();
    }
    const auto [Erste, Letzte] = SichtbareZeilen(T);
    for (int C = 0; C < Modell->columnCount(); ++C) {
        if (T->isColumnHidden(C) || T->columnWidth(C) <= 0)
            continue;
        const int Breite = T->columnWidth(C);
        const bool Gestreckt = Kopf->sectionResizeMode(C) == QHeaderView::Stretch;
        for (int R = Erste; R <= Letzte; ++R) {
            const QModelIndex I = Modell->index(R, C);
            Messung M;
            M.Text = Anzeige(Modell->data(I, Qt::DisplayRole));
            // In a stretched column any text has to fit; elsewhere only numbers, dates and times,
            // since "1.234,50" cut to "1.234" reads as another value while a shortened name does
            // not.
            if (M.Text.isEmpty() || !(Gestreckt || IstZahl(M.Text)))
                continue;
            const QVariant Schrift = Modell->data(I, Qt::FontRole);
            const QFont F = Schrift.isValid() ? Schrift.value<QFont>() : T->font();
            M.BrauchtBreite = QFontMetrics(F).horizontalAdvance(M.Text) + ZellRand;
            // The full column width counts, not the part in view, so a column half scrolled away
            // is not reported for that.
            M.HatBreite = Breite;
            if (!Passt(M)) {
                Melden(Liste, Fenster,
                       Bezeichnung(T) + QStringLiteral(" Spalte \"%1\"")
                                            .arg(Anzeige(Modell->headerData(C, Qt::Horizontal, Qt::DisplayRole))),
                       M);
                break;  // one cut cell names its column
            }
        }
    }
}

void Auswahl(QComboBox* Box, const QString& Fenster, QStringList& Liste)
{
    // The option is filled by hand because the combo box's own initStyleOption is protected. The
    // style needs it to tell where the text field lies beside the arrow.
    QStyleOptionComboBox Opt;
    Opt.initFrom(Box);
    Opt.editable = Box->isEditable();
    Opt.frame = Box->hasFrame();
    Opt.subControls = QStyle::SC_All;
    const QRect Feld = Box->style()->subControlRect(QStyle::CC_ComboBox, &Opt, QStyle::SC_ComboBoxEditField, Box);
    const QRect Sicht = Sichtbar(Box);
    // The room ends at the field or at the visible edge, whichever comes first: a field 90 wide
    // starting at 3 in a box of which 80 pixels show has 77.
    const int Hat = std::min(Feld.width(), Sicht.width() - Feld.left());
    const QFontMetrics Fm = Box->fontMetrics();
    // Long lists are checked up to their first 200 entries.
    for (int i = 0; i < std::min(Box->count(), 200); ++i) {
        Messung M;
        M.Text = Anzeige(Box->itemText(i));
        if (M.Text.isEmpty())
            continue;
        M.BrauchtBreite = Fm.horizontalAdvance(M.Text) + 2 +
                          (Box->itemIcon(i).isNull() ? 0 : Box->iconSize().width() + 4);
        M.HatBreite = Hat;
        if (!Passt(M)) {
            Melden(Liste, Fenster, Bezeichnung(Box), M);
            break;  // the longest entries are alike; one names the combo
        }
    }
}

// The calendar's heading row (the day names) and its week column, each
// text against its cell, in the cell's own font.
void Kalender(TJXKalender* K, const QString& Fenster, QStringList& Liste)
{
    const QRect Sicht = Sichtbar(K);
    for (int Spalte = 0; Spalte < K->ColCount(); ++Spalte)
        for (int Zeile = 0; Zeile < K->RowCount(); ++Zeile) {
            // Skips the day cells. With one fixed column, cells (4, 0) and (0, 3) are measured and
            // (4, 3) is not.
            if (Zeile != 0 && Spalte >= K->FixedCols())
                continue;
            const TTagesDatum& Z = K->Cell(Spalte, Zeile);
            Messung M;
            M.Text = Z.Text.trimmed();
            if (M.Text.isEmpty())
                continue;
            QFont F = K->font();
            F.setBold(Z.FontStyle & fsBold);
            F.setItalic(Z.FontStyle & fsItalic);
            const QFontMetrics Fm(F);
            // A heading that the parents cut off entirely gets an empty rectangle and so is
            // reported.
            const QRect R = K->CellRect(Spalte, Zeile) & Sicht;
            M.BrauchtBreite = Fm.horizontalAdvance(M.Text) + 2;
            M.BrauchtHoehe = Fm.height();
            M.HatBreite = R.width();
            M.HatHoehe = R.height();
            if (!Passt(M)) {
                Melden(Liste, Fenster, Bezeichnung(K) + QStringLiteral(" Kopf"), M);
                return;  // one cut heading names the calendar
            }
        }
}

// Entries of a list against the place each has; a list that shows its
// sideways scroll bar lets the user scroll to the rest.
void Eintraege(QListView* L, const QString& Fenster, QStringList& Liste)
{
    QAbstractItemModel* Modell = L->model();
    // A list without a model has nothing to measure.
    if (!Modell || (L->horizontalScrollBar() && L->horizontalScrollBar()->isVisible()))
        return;
    const int Rand = 2 * (L->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, L) + 1);
    const int Sicht = L->viewport()->width();
    for (int R = 0; R < std::min(Modell->rowCount(L->rootIndex()), 200); ++R) {
        const QModelIndex I = Modell->index(R, L->modelColumn(), L->rootIndex());
        if (L->isRowHidden(R))
            continue;
        Messung M;
        M.Text = Anzeige(Modell->data(I, Qt::DisplayRole));
        if (M.Text.isEmpty())
            continue;
        const QVariant Schrift = Modell->data(I, Qt::FontRole);
        const QFont F = Schrift.isValid() ? Schrift.value<QFont>() : L->font();
        const bool MitBild = !Modell->data(I, Qt::DecorationRole).isNull();
        const QRect Platz = L->visualRect(I);
        // In icon mode the picture stands above the text and takes none of its width.
        const bool Nebeneinander = L->viewMode() == QListView::ListMode;
        M.BrauchtBreite = QFontMetrics(F).horizontalAdvance(M.Text) + Rand +
                          (MitBild && Nebeneinander ? L->iconSize().width() + 4 : 0);
        // The entry's rectangle may reach past the viewport. With a viewport of 180, an entry 300
        // wide starting at 10 has 170.
        M.HatBreite = std::min(Platz.width(), Sicht - std::max(0, Platz.left()));
        // No room at all means the entry lies beyond the right edge, not that its text is cut.
        if (M.HatBreite > 0 && !Passt(M)) {
            Melden(Liste, Fenster, Bezeichnung(L) + QStringLiteral(" Eintrag"), M);
            return;  // one cut entry names the list
        }
    }
}

}  // namespace

QStringList Befunde(QWidget& Fenster, const QString& FensterName)
{
    QStringList Liste;
    for (QWidget* W : Fenster.findChildren<QWidget*>()) {
        if (!W->isVisible() || W->width() <= 0 || W->height() <= 0)
            continue;
        const QRect Sicht = Sichtbar(W);
        // A control wholly cut off by its parents is passed over rather than reported.
        if (Sicht.isEmpty())
            continue;
        // Each kind with a routine of its own ends in continue, so it never reaches the plain
        // caption check below.
        if (auto* Bar = qobject_cast<QTabBar*>(W)) {
            Reiter(Bar, FensterName, Liste);
            continue;
        }
        if (auto* T = qobject_cast<QTableView*>(W)) {
            Tabelle(T, FensterName, Liste);
            continue;
        }
        if (auto* Box = qobject_cast<QComboBox*>(W)) {
            Auswahl(Box, FensterName, Liste);
            continue;
        }
        if (auto* K = dynamic_cast<TJXKalender*>(W)) {
            Kalender(K, FensterName, Liste);
            continue;
        }
        if (auto* L = qobject_cast<QListView*>(W)) {
            Eintraege(L, FensterName, Liste);
            continue;
        }
        Messung M;
        if (!Beschriftung(W, M))
            continue;
        // What its parents cut off is lost as well.
        M.HatBreite = std::min(W->width(), Sicht.right() + 1);
        // right() and bottom() of a QRect name the last pixel inside, hence the + 1. A control 30
        // high that shows rows 5 to 24 has min(30, 25) - 5 = 20; the width loses its left part in
        // the same way below.
        M.HatHoehe = std::min(W->height(), Sicht.bottom() + 1) - std::max(0, Sicht.top());
        if (Sicht.left() > 0)
            M.HatBreite -= Sicht.left();
        if (!Passt(M))
            Melden(Liste, FensterName, Bezeichnung(W), M);
    }
    return Liste;
}

QStringList LinksBuendigeBetraege(QWidget& Fenster, const QString& FensterName)
{
    QStringList Liste;
    for (QTableView* T : Fenster.findChildren<QTableView*>()) {
        if (!T->isVisible() || !T->model())
            continue;
        QAbstractItemModel* Modell = T->model();
        const auto [Erste, Letzte] = SichtbareZeilen(T);
        for (int C = 0; C < Modell->columnCount(); ++C) {
            if (T->isColumnHidden(C))
                continue;
            for (int R = Erste; R <= Letzte; ++R) {
                const QModelIndex I = Modell->index(R, C);
                const QString Text = Anzeige(Modell->data(I, Qt::DisplayRole));
                if (!IstBetrag(Text))
                    continue;
                // A model that gives no alignment yields 0 here and counts as not right-aligned,
                // as does a centred cell.
                const int Ausrichtung = Modell->data(I, Qt::TextAlignmentRole).toInt();
                if (!(Ausrichtung & Qt::AlignRight))
                    Liste << FensterName + Pfeil + Bezeichnung(T) +
                                 QStringLiteral(" Spalte \"%1\"")
                                     .arg(Anzeige(Modell->headerData(C, Qt::Horizontal, Qt::DisplayRole))) +
                                 Pfeil + QLatin1Char('"') + Text + QStringLiteral("\" steht nicht rechtsbündig");
                // The first amount found decides for the whole column, whether it passes or not;
                // texts that are no amounts are skipped until then.
                break;
            }
        }
    }
    return Liste;
}

}  // namespace TextPlatz
