/*
 * Shows a dental chart picture in a scroll area and turns mouse positions into tooth numbers with
 * a second bitmap, the mask, whose colours stand for teeth. Activation loads picture and mask,
 * opens five tables and reads the layout; the tooth and rectangle queries give 0 or an empty
 * rectangle while inactive. The image control's callbacks lead to the handlers here, which convert
 * control pixels into picture pixels and then raise this control's own events. That conversion
 * rests on FZoom, which CalcZoomAndSize sets after each picture load and resize.
 */
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"

#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace {

// Mask colours in the order they are tested, with the tooth of the upper
// and of the lower half.
struct MaskenFarbe {
    QRgb Farbe;
    int Oben, Unten;
};
// Each colour serves twice, so 16 colours tell 32 teeth apart: pure blue is tooth 11 in the upper
// half and 38 in the lower.
constexpr MaskenFarbe MaskenFarben[] = {
    {qRgb(0, 0, 255), 11, 38},     {qRgb(255, 0, 255), 12, 37},   {qRgb(255, 255, 128), 13, 36},
    {qRgb(0, 255, 128), 14, 35},   {qRgb(128, 255, 255), 15, 34}, {qRgb(128, 128, 255), 16, 33},
    {qRgb(255, 0, 128), 17, 32},   {qRgb(255, 128, 64), 18, 31},  {qRgb(0, 255, 255), 21, 48},
    {qRgb(0, 255, 0), 22, 47},     {qRgb(255, 255, 0), 23, 46},   {qRgb(255, 0, 0), 24, 45},
    {qRgb(192, 192, 192), 25, 44}, {qRgb(128, 128, 128), 26, 43}, {qRgb(128, 0, 0), 27, 42},
    {qRgb(128, 128, 0), 28, 41},
};

QString MitEndung(const QString& TableName, const QString& Endung)
{
    // Drops the folder and the last extension only: "Daten/a.b.db" with ".BMP" gives "a.b.BMP".
    return QFileInfo(TableName).completeBaseName() + Endung;
}

bool IstOrdner(const QString& Name)
{
    // A name with a slash, backslash or colon is taken as a path; without one it is treated as an
    // alias.
    return Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) || Name.contains(QLatin1Char(':'));
}

}  // namespace

int BildZahnVon(int Zahn)
{
    // Leads a mirrored tooth to its counterpart on the other side: 21 gives 11, and 36 gives 36 -
    // 10 + 20 = 46. Other numbers come back unchanged.
    return IstGespiegelt(Zahn) ? Zahn - 10 + (Zahn >= 31 ? 20 : 0) : Zahn;
}

bool IstGespiegelt(int Zahn)
{
    return (Zahn >= 21 && Zahn <= 28) || (Zahn >= 31 && Zahn <= 38);
}

TZahnschemaPhoto::TZahnschemaPhoto(QWidget* Parent, TSession* S)
    : QScrollArea(Parent), Session(S ? *S : TSession::Default()), Bild(new TZPImage)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(false);
    // The scroll area takes ownership of the image control here, so the destructor does not delete
    // it.
    setWidget(Bild);
    Bild->SetAutoSize(true);
    for (auto* T : {&tblZahnschema, &tblSymbole, &tblDefSym, &tblMaske, &tblJumSym})
        *T = std::make_unique<TTable>(&Session);
    Bild->OnMouseDown = [this](QMouseEvent& E) {
        MouseDown(Bild, MouseButtonOf(E.button()), ShiftStateOf(E), E.position().toPoint().x(), E.position().toPoint().y());
    };
    Bild->OnMouseMove = [this](QMouseEvent& E) {
        MouseMove(Bild, ShiftStateOf(E), E.position().toPoint().x(), E.position().toPoint().y());
    };
    Bild->OnMouseUp = [this](QMouseEvent& E) {
        MouseUp(Bild, MouseButtonOf(E.button()), ShiftStateOf(E), E.position().toPoint().x(), E.position().toPoint().y());
    };
    Bild->OnClick = [this] { Click(Bild); };
    Bild->OnDblClick = [this] { DblClick(Bild); };
    // The state is dsDragMove for a drag that has just entered too, because the image control
    // handles entering as a first move.
    Bild->OnDragOver = [this](QObject* Source, QPoint P) {
        return DragOver(Bild, Source, P.x(), P.y(), dsDragMove);
    };
    Bild->OnDragDrop = [this](QObject* Source, QPoint P) { DragDrop(Bild, Source, P.x(), P.y()); };
    FDrag = std::make_unique<TDragSupport>(Bild);
    FDrag->OnEndDrag = [this](QObject*, QObject* Target, int X, int Y) { EndDrag(Bild, Target, X, Y); };
}

TZahnschemaPhoto::~TZahnschemaPhoto()
{
    // The override cursor belongs to the whole application. It must go if the control dies in
    // mid-drag, but only if this control set it, or another one's cursor would be removed.
    if (Zauber)
        QApplication::restoreOverrideCursor();
}

void TZahnschemaPhoto::SetDesigning(bool Value)
{
    FDesigning = Value;
    Bild->SetDesignFrame(Value);
}

void TZahnschemaPhoto::Loaded()
{
    Loading = false;
    if (StreamedActive)
        SetActive(true);
}

const TTable& TZahnschemaPhoto::Tabelle(TTabelle Welche) const
{
    // Welche is used directly as an index, so this order must match the enumerators of TTabelle.
    const std::unique_ptr<TTable>* Tabellen[] = {&tblZahnschema, &tblSymbole, &tblDefSym, &tblMaske, &tblJumSym};
    return **Tabellen[Welche];
}

bool TZahnschemaPhoto::GetActive() const
{
    // The chart table alone decides; the other four may be open or closed.
    return tblZahnschema && tblZahnschema->Active();
}

void TZahnschemaPhoto::SetActive(bool Value)
{
    // While properties are still being loaded the names needed for opening may be missing, so the
    // wish is only noted and Loaded carries it out. A later false does not take back an earlier
    // true.
    if (Loading) {
        StreamedActive = StreamedActive || Value;
        return;
    }
    if (Value)
        Aktivieren();
    else
        Deaktivieren();
}

void TZahnschemaPhoto::Deaktivieren()
{
    // The defect and planning-symbol tables stay open for the next activation.
    tblZahnschema->Close();
    tblSymbole->Close();
    tblMaske->Close();
    Bild->SetPicture(TBitmap());
}

// Loads the picture and the mask before any table is opened, so a missing bitmap needs no tables
// closed again. The layout comes last, and its failure undoes the openings of this call.
void TZahnschemaPhoto::Aktivieren()
{
    Layout.QuadrantenZuruecksetzen();
    const QString Pfad = GetDataPath();
    LadeZahnkranz(Pfad);
    const QString MaskenDatei = JoinPath(Pfad, QStringLiteral("Hinter.bmp"));
    QString Gefunden;
    // The search ignores case and hands back the name as it exists on disk, which matters on file
    // systems that tell upper from lower case.
    if (!FindFileNoCase(MaskenDatei, Gefunden))
        throw EZahnSchemaError(ZahnSchemaText::HintergrundbildNichtGefunden(MaskenDatei));
    Maske.LoadFromFile(Gefunden);
    if (DataBaseName.isEmpty() || TableName.isEmpty())
        throw EZahnSchemaError(ZahnSchemaText::DatenbankParameterFehlen());

    // What this call opens is closed again when a later step fails.
    std::vector<TTable*> Geoeffnet;
    try {
        const std::pair<TTable*, QString> Tabellen[] = {
            {tblZahnschema.get(), TableName},
            {tblSymbole.get(), QStringLiteral("GZSSymbole.db")},
            {tblDefSym.get(), QStringLiteral("GZSDefSym.db")},
            {tblMaske.get(), QStringLiteral("GZSMaske.db")},
            {tblJumSym.get(), QStringLiteral("GZSJumSym.db")},
        };
        for (const auto& [Table, Name] : Tabellen) {
            // Tables left open by an earlier activation are skipped and not recorded, so a failure
            // below does not close them.
            if (Table->Active())
                continue;
            OeffneTabelle(*Table, Name, Pfad);
            // Recorded only once the opening has succeeded; a table that failed to open is not in
            // the list.
            Geoeffnet.push_back(Table);
        }
        const QString LayoutDatei = TGzsLayout::DateiName(Pfad, TableName);
        if (!FileExistsNoCase(LayoutDatei))
            throw EZahnSchemaError(ZahnSchemaText::NichtGefunden(LayoutDatei));
        DefektOffsets.LeseDefPos(JoinPath(Pfad, QStringLiteral("DefPos.ini")));
        Layout.LeseGzsDefault(LayoutDatei);
    } catch (...) {
        // Once the chart table is closed again GetActive returns false, although the picture and
        // mask loaded above stay in memory.
        for (TTable* Table : Geoeffnet)
            Table->Close();
        throw;
    }
}

void TZahnschemaPhoto::OeffneTabelle(TTable& Table, const QString& Name, const QString& Pfad)
{
    // Checked before opening, so that a missing table is reported with its full path.
    if (!Session.OpenDatabase(DataBaseName).TableExists(Name))
        throw EZahnSchemaError(ZahnSchemaText::NichtGefunden(JoinPath(Pfad, Name)));
    Table.SetDatabaseName(DataBaseName);
    Table.SetTableName(Name);
    Table.Open();
}

void TZahnschemaPhoto::LadeZahnkranz(const QString& Pfad)
{
    const QString Datei = JoinPath(Pfad, MitEndung(TableName, QStringLiteral(".BMP")));
    QString Gefunden;
    if (!FindFileNoCase(Datei, Gefunden))
        throw EZahnSchemaError(ZahnSchemaText::HintergrundbildNichtGefunden(Datei));
    Bild->SetPicture(ZahnkranzDatei.Lesen(Gefunden));
    // Must follow SetPicture, because the zoom is worked out from the new picture's width.
    CalcZoomAndSize();
}

QString TZahnschemaPhoto::GetDataPath() const
{
    return ChartDatenPfad(Session, DataBaseName);
}

QString TZahnschemaPhoto::GetAlias(const QString& Alias) const
{
    return ChartAliasPfad(Session, Alias);
}

QString ChartDatenPfad(const TSession& Session, const QString& DataBaseName, bool UnbekanntLeer)
{
    // An empty name or a path is its own answer; only an alias has to be looked up.
    if (DataBaseName.isEmpty() || IstOrdner(DataBaseName))
        return DataBaseName;
    return ChartAliasPfad(Session, DataBaseName, UnbekanntLeer);
}

QString ChartAliasPfad(const TSession& Session, const QString& Alias, bool UnbekanntLeer)
{
    // With UnbekanntLeer an unknown alias gives an empty path without its parameters being asked
    // for.
    if (UnbekanntLeer && !Session.GetAliasNames().contains(Alias, Qt::CaseInsensitive))
        return QString();
    QString Pfad;
    // The driver's parameters come first and the loop keeps the last PATH, so the alias's own
    // entry wins and the driver's is the fallback. With neither the result is empty.
    const QStringList Parameter = Session.GetDriverParams(QStringLiteral("STANDARD")) + Session.GetAliasParams(Alias);
    for (const QString& P : Parameter)
        if (P.section(QLatin1Char('='), 0, 0).compare(QLatin1String("PATH"), Qt::CaseInsensitive) == 0)
            Pfad = P.section(QLatin1Char('='), 1);
    return Pfad;
}

// Expects picture coordinates, not zoomed ones. The result is a tooth number on a mask colour, 1
// or -1 for the upper or lower jaw beside the teeth or outside the mask, and 0 while inactive.
int TZahnschemaPhoto::GetZahnNo(int X, int Y) const
{
    if (!Aktiv())
        return 0;
    // The middle row counts as upper: with a mask 700 high, Y = 350 is upper and 351 is lower.
    const bool Oben = Y <= Maske.Height() / 2;
    if (Maske.Image().valid(X, Y)) {
        // qRgb builds the table's colours with full alpha, so the pixel's alpha is forced to the
        // same value or the comparison could fail on equal colours.
        const QRgb Farbe = Maske.Image().pixel(X, Y) | 0xff000000;
        for (const MaskenFarbe& M : MaskenFarben)
            if (M.Farbe == Farbe)
                return Oben ? M.Oben : M.Unten;
    }
    return Oben ? 1 : -1;
}

int TZahnschemaPhoto::Slot(int Zahn) const
{
    // Folds an invalid number and a tooth the layout does not hold into 0, which the callers read
    // as "no slot"; Erlaubt[0] is thus neither read nor written through them.
    const int S = IstZahnNr(Zahn) ? Layout.GetZahnIndex(Zahn) : TGzsLayout::KeinSlot;
    return S == TGzsLayout::KeinSlot ? 0 : S;
}

bool TZahnschemaPhoto::IsZahnAllowed(int Zahn) const
{
    const int S = Slot(Zahn);
    return S > 0 && Erlaubt[S];
}

void TZahnschemaPhoto::SetZahnAllowed(int Zahn, bool Value)
{
    // Setting an unknown tooth is silently ignored, and IsZahnAllowed answers false for it.
    if (const int S = Slot(Zahn))
        Erlaubt[S] = Value;
}

void TZahnschemaPhoto::SetCurZahn(int Value)
{
    // 0 stands for no current tooth and is accepted.
    if (Value != 0 && !IstZahnNr(Value))
        throw EZahnSchemaError(ZahnSchemaText::AktuelleZahnNrUngueltig(Value));
    AktZahn = Value;
}

void TZahnschemaPhoto::SetCurKiefer(int Value)
{
    // 1 is the upper jaw, -1 the lower and 0 none, as MouseDown sets them.
    if (Value < -1 || Value > 1)
        throw EZahnSchemaError(ZahnSchemaText::AktuelleZahnNrUngueltig(Value));
    AktKiefer = Value;
}

QRect TZahnschemaPhoto::LayoutRect(int Art, int Zahn) const
{
    // Tested before the tooth number, so an invalid number raises an error only while the control
    // is active.
    if (!Aktiv())
        return QRect();
    // A tooth the layout does not hold has no slot and counts as invalid.
    if (!Slot(Zahn))
        throw EZahnSchemaError(Art == 0   ? ZahnSchemaText::ZahnNrUngueltig(Zahn)
                               : Art == 1 ? ZahnSchemaText::ModellZahnNrUngueltig(Zahn)
                                          : ZahnSchemaText::QuadrantZahnNrUngueltig(Zahn));
    return Art == 0 ? Layout.GetZahnRect(Zahn) : Art == 1 ? Layout.GetModellRect(Zahn) : Layout.GetQuadrantRect(Zahn);
}

QRect TZahnschemaPhoto::GetZahnRect(int Zahn) const { return LayoutRect(0, Zahn); }
QRect TZahnschemaPhoto::GetModellRect(int Zahn) const { return LayoutRect(1, Zahn); }
QRect TZahnschemaPhoto::GetQuadrantRect(int Zahn) const { return LayoutRect(2, Zahn); }

void TZahnschemaPhoto::SetZahnRect(int Zahn, const QRect& Rect)
{
    // Unlike the getters, the three setters raise nothing here while inactive; the new rectangle
    // is simply dropped.
    if (Aktiv())
        Layout.SetZahnRect(Zahn, Rect);
}

void TZahnschemaPhoto::SetModellRect(int Zahn, const QRect& Rect)
{
    if (Aktiv())
        Layout.SetModellRect(Zahn, Rect);
}

void TZahnschemaPhoto::SetQuadrantRect(int Zahn, const QRect& Rect)
{
    if (Aktiv())
        Layout.SetQuadrantRect(Zahn, Rect);
}

void TZahnschemaPhoto::SchreibeGzsDefault() const
{
    Layout.SchreibeGzsDefault(TGzsLayout::DateiName(GetDataPath(), TableName));
}

void TZahnschemaPhoto::LeseGzsDefault()
{
    Layout.LeseGzsDefault(TGzsLayout::DateiName(GetDataPath(), TableName));
}

int TZahnschemaPhoto::ZoomInt(int V) const
{
    // With a zoom of 0.75 picture position 400 becomes 300, and UnZoomInt turns 300 back into 400.
    // The exact comparison works because CalcZoomAndSize assigns 1.0 itself when the widths agree.
    return FZoom == 1.0 ? V : Nearest(V * FZoom);
}

int TZahnschemaPhoto::UnZoomInt(int V) const
{
    return FZoom == 1.0 ? V : Nearest(V / FZoom);
}

void TZahnschemaPhoto::CalcZoomAndSize()
{
    const TBitmap& Zahnkranz = Bild->Bitmap();
    // Without a picture there is nothing to fit, and the division below would be by zero.
    if (Zahnkranz.Width() <= 0)
        return;
    // The panel frame is the single border (1 pixel a side) with its 3D look
    // (1 more); the vertical scroll bar is always shown.
    const int W = width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A control 821 wide with a frame of 2 and a scroll bar of 17 leaves W = 800, so a picture
    // 1000 wide gets a zoom of 0.8. Only the width is fitted; the height follows and is scrolled.
    FZoom = W != Zahnkranz.Width() ? double(W) / Zahnkranz.Width() : 1.0;
    if (FZoom != 1.0) {
        // Has to be off while zoomed, or the image control would return to the picture's natural
        // size at its next paint.
        Bild->SetAutoSize(false);
        Bild->SetStretch(true);
        Bild->resize(ZoomInt(Zahnkranz.Width()), ZoomInt(Zahnkranz.Height()));
    } else {
        Bild->SetStretch(false);
        Bild->SetAutoSize(true);
        Bild->resize(Zahnkranz.Width(), Zahnkranz.Height());
    }
}

void TZahnschemaPhoto::resizeEvent(QResizeEvent* Event)
{
    QScrollArea::resizeEvent(Event);
    CalcZoomAndSize();
    if (OnResize)
        OnResize(this);
}

void TZahnschemaPhoto::MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Positions from the image control are in zoomed pixels; everything below works in picture
    // pixels, as the mask and the layout do.
    if (Sender == Bild) {
        X = UnZoomInt(X);
        Y = UnZoomInt(Y);
    }
    // Cleared on every press with any button, so a press that hits nothing leaves no earlier tooth
    // behind.
    AktZahn = 0;
    AktKiefer = 0;
    const bool Links = Button == mbLeft && Aktiv();
    if (Links) {
        const int T = GetZahnNo(X, Y);
        // 1 and -1 name a jaw without a tooth, so only larger values are kept.
        if (T > 1)
            AktZahn = T;
    }
    const int Breite = Bild->Bitmap().Width();
    const int Haelfte = Bild->Bitmap().Height() / 2;
    // No jaw is hit to the right of the picture or exactly on the middle row: at a height of 701
    // that is Y = 350.
    const int Kiefer = X < Breite ? (Y < Haelfte ? 1 : Y > Haelfte ? -1 : 0) : 0;
    if (Kiefer != 0) {
        AktKiefer = Kiefer;
        // Only a jaw hit beside the teeth is reported here, with 1 or -1 in place of a tooth
        // number; a hit tooth is just kept in AktZahn.
        if (Links && AktZahn == 0 && KieferErlaubt && OnZahnClick && !ReadOnly) {
            const int Hoehe = Bild->Bitmap().Height();
            // The lower half takes the odd row: a height of 701 gives 350 rows above and 351
            // below.
            QRect Position = Kiefer == 1 ? QRect(0, 0, Breite, Haelfte) : QRect(0, Haelfte, Breite, Hoehe - Haelfte);
            OnZahnClick(Sender, Kiefer, Position, Shift);
        }
    }
    // Raised last, so the handler already finds the new tooth and jaw.
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

const QCursor& TZahnschemaPhoto::ZauberCursor()
{
    // A small star, drawn here in place of the library's cursor resource.
    static const QCursor Cursor = [] {
        // Built at the first call and then shared; a pixmap needs the running application, so this
        // cannot be a global constant.
        QPixmap Bild(16, 16);
        Bild.fill(Qt::transparent);
        QPainter P(&Bild);
        P.setPen(QPen(Qt::black, 2));
        P.drawLine(8, 1, 8, 15);
        P.drawLine(1, 8, 15, 8);
        P.setPen(QPen(Qt::black, 1));
        P.drawLine(3, 3, 13, 13);
        P.drawLine(3, 13, 13, 3);
        // The painter has to let go of the pixmap before the cursor is made from it.
        P.end();
        return QCursor(Bild, 8, 8);
    }();
    return Cursor;
}

void TZahnschemaPhoto::MouseMove(QObject* Sender, TShiftState Shift, int X, int Y)
{
    if (Sender == Bild) {
        X = UnZoomInt(X);
        Y = UnZoomInt(Y);
    }
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
    // Qt stacks override cursors. Zauber makes sure that one drag sets just one, matching the
    // single restore in MouseUp.
    if (Shift.testFlag(ssLeft) && !Zauber) {
        QApplication::setOverrideCursor(ZauberCursor());
        // Set before events are processed, because a mouse move handled in there would otherwise
        // push a second cursor.
        Zauber = true;
        QCoreApplication::processEvents();
    }
    WaehleCursor(GetZahnNo(X, Y));
}

void TZahnschemaPhoto::WaehleCursor(int T)
{
    // The arrow also stays for T = 0, which GetZahnNo returns while inactive.
    Qt::CursorShape Form = Qt::ArrowCursor;
    if (ReadOnly)
        Form = Qt::ArrowCursor;
    else if (T == 1 || T == -1)
        Form = KieferErlaubt ? Qt::DragCopyCursor : Qt::ForbiddenCursor;
    else if (IstZahnNr(T))
        Form = IsZahnAllowed(T)              ? Qt::PointingHandCursor
               : (AusfPlan || Abdingung) ? Qt::WhatsThisCursor
                                         : Qt::ForbiddenCursor;
    // Compared first, so that events are processed only on a change of shape and not at every
    // mouse move.
    if (cursor().shape() != Form) {
        setCursor(Form);
        QCoreApplication::processEvents();
    }
}

void TZahnschemaPhoto::MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Sender == Bild) {
        X = UnZoomInt(X);
        Y = UnZoomInt(Y);
    }
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
    // The cursor is restored after OnMouseUp, so the handler still runs under the drag cursor.
    if (Zauber) {
        QApplication::restoreOverrideCursor();
        Zauber = false;
        QCoreApplication::processEvents();
    }
}

void TZahnschemaPhoto::DragDrop(QObject* Sender, QObject* Source, int X, int Y)
{
    if (Sender == Bild) {
        X = UnZoomInt(X);
        Y = UnZoomInt(Y);
    }
    if (OnDragDrop)
        OnDragDrop(this, Source, X, Y);
}

bool TZahnschemaPhoto::DragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State)
{
    if (Sender == Bild) {
        X = UnZoomInt(X);
        Y = UnZoomInt(Y);
    }
    // Stays false without a handler, which refuses the drag; a handler changes it by reference.
    bool Accept = false;
    if (OnDragOver)
        OnDragOver(Sender, Source == Bild ? this : Source, X, Y, State, Accept);
    return Accept;
}

void TZahnschemaPhoto::EndDrag(QObject* Sender, QObject* Target, int X, int Y)
{
    if (Sender == Bild) {
        X = UnZoomInt(X);
        Y = UnZoomInt(Y);
    }
    if (OnEndDrag)
        OnEndDrag(Sender, Target, X, Y);
}

void TZahnschemaPhoto::Click(QObject*)
{
    // A click carries no position; AktZahn and AktKiefer hold what the press before it found,
    // unless a handler has changed them.
    if (OnClick)
        OnClick(this);
}

void TZahnschemaPhoto::DblClick(QObject*)
{
    // The image control reports a press before each double click, so the tooth and jaw are up to
    // date here as well.
    if (OnDblClick)
        OnDblClick(this);
}
