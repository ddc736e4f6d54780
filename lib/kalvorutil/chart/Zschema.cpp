/*
 * Shows a dental chart as one picture, finds the tooth under the mouse through a table keyed by
 * pixel, and lays symbol pictures over the teeth. Activation shows the background, opens the pixel
 * and symbol tables, reads the layout and fills one slot per tooth with a base picture and a
 * symbol list. Symbol calls change the slot and the shown bitmap together, erasing a tooth with
 * its old picture as the mask before the new one is drawn. Events of the inner picture are passed
 * on to the chart's handlers.
 */
#include "lib/kalvorutil/chart/Zschema.h"

#include "lib/jximports/controls/JXImage.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {

const QString ModellKey = SchemaSymbolKey(1, -3);
const QString ZahnKey = SchemaSymbolKey(0, -1);

// Ignores case, whereas IndexVon compares exactly and gives -1 for an absent key.
bool HatKey(const TSymbolListe& L, const QString& Key)
{
    return L.Keys().contains(Key, Qt::CaseInsensitive);
}

int IndexVon(const TSymbolListe& L, const QString& Key)
{
    return L.Keys().indexOf(Key);
}

// The picture with its bottom-left colour see-through.
QImage Durchsichtig(const TBitmap& Bitmap)
{
    // The flag is set on a copy, so the caller's bitmap keeps its own Transparent setting.
    TBitmap Kopie = Bitmap;
    Kopie.Transparent = true;
    return Kopie.ImageForDrawing();
}

// The edges of a layout rectangle: right and bottom are Left + Width and
// Top + Height.
struct Kanten {
    int L, T, R, B;
};

}  // namespace

// The padding makes text order follow priority from 0 to 999. SchemaSymbolKey(1, -3) gives
// "001--3" and SchemaSymbolKey(0, -1) gives "000--1"; the second hyphen is the minus sign.
QString SchemaSymbolKey(int Prio, int JumSym)
{
    return QString::asprintf("%03d-%d", Prio, JumSym);
}

TZahnSchema::TZahnSchema(QWidget* Parent, TSession* S)
    : QScrollArea(Parent), Session(S ? *S : TSession::Default()), Bild(new TJXImage)
{
    // The picture keeps its natural size and the scroll area scrolls over it. setWidget also makes
    // the scroll area the owner of Bild, which is therefore not deleted here.
    setWidgetResizable(false);
    setWidget(Bild);
    Bild->SetAutoSize(true);
    tblZahnschema = std::make_unique<TTable>(&Session);
    tblSymbole = std::make_unique<TTable>(&Session);
    Bild->OnMouseDown = [this](QObject*, TMouseButton B, TShiftState Sh, int X, int Y) { MouseDown(Bild, B, Sh, X, Y); };
    Bild->OnMouseMove = [this](QObject*, TShiftState Sh, int X, int Y) { MouseMove(Bild, Sh, X, Y); };
    Bild->OnMouseUp = [this](QObject*, TMouseButton B, TShiftState Sh, int X, int Y) { MouseUp(Bild, B, Sh, X, Y); };
    Bild->OnClick = [this](QObject*) {
        if (OnClick)
            OnClick(this);
    };
    Bild->OnDblClick = [this](QObject*) {
        if (OnDblClick)
            OnDblClick(this);
    };
    Bild->Drag.OnDragOver = [this](QObject*, QObject* Source, int X, int Y, TDragState State, bool& Accept) {
        Accept = DragOver(Bild, Source, X, Y, State);
    };
    Bild->Drag.OnEndDrag = [this](QObject*, QObject* Target, int X, int Y) { EndDrag(Bild, Target, X, Y); };
}

TZahnSchema::~TZahnSchema() = default;

void TZahnSchema::Loaded()
{
    // Must be cleared before SetActive, which would otherwise only note the value again instead of
    // opening the chart.
    Loading = false;
    if (StreamedActive)
        SetActive(true);
}

// The pixel table alone stands for the active state. It is already open while Aktivieren is still
// reading the layout, which is why a failure there has to close it again.
bool TZahnSchema::GetActive() const
{
    return tblZahnschema && tblZahnschema->Active();
}

void TZahnSchema::SetActive(bool Value)
{
    if (Loading) {
        StreamedActive = Value;
        return;
    }
    if (Value)
        Aktivieren();
    else
        Deaktivieren();
}

// Only the tables and the shown picture go. Layout, Slots and the jaw flags keep their content, so
// Slot and GetZahnBitmap still answer from the last activation.
void TZahnSchema::Deaktivieren()
{
    tblZahnschema->Close();
    tblSymbole->Close();
    Bild->Picture().SetBitmap(TBitmap());
}

void TZahnSchema::LadeHintergrund(const QString& Pfad)
{
    const QString Datei = JoinPath(Pfad, QStringLiteral("StdDefault.bmp"));
    QString Gefunden;
    if (!FindFileNoCase(Datei, Gefunden))
        throw EZahnSchemaError(ZahnSchemaText::HintergrundbildNichtGefunden(Datei));
    // Loading into a local keeps the former background if the file cannot be read.
    TBitmap Neu;
    Neu.LoadFromFile(Gefunden);
    FZahnkranz = Neu;
}

// Paints the background over the control's colour into a fresh image, so FZahnkranz itself stays
// unpainted and can be composed again after a change.
TBitmap TZahnSchema::EntwurfsBild() const
{
    QImage Bild(FZahnkranz.Image().size(), QImage::Format_RGB32);
    Bild.fill(ColorToQColor(Color));
    QPainter P(&Bild);
    P.drawImage(0, 0, FZahnkranz.ImageForDrawing());
    P.end();
    return TBitmap(Bild, pf24bit);
}

void TZahnSchema::Aktivieren()
{
    if (GetActive())
        return;
    // FZahnkranz is a member and always exists, so the design's
    // "Parameter Zahnkranz nicht gesetzt" cannot arise here.
    const QString Pfad = GetDataPath();
    if (FDesigning) {
        Bild->Picture().SetBitmap(EntwurfsBild());
    } else {
        LadeHintergrund(Pfad);
        Bild->Picture().SetBitmap(FZahnkranz);
    }
    Bild->Drag.DragMode = DragMode;
    // The background is already on show at this point, so a chart lacking either name raises with
    // its picture visible but stays inactive.
    if (DataBaseName.isEmpty() || TableName.isEmpty())
        throw EZahnSchemaError(ZahnSchemaText::DatenbankParameterFehlen());

    // The order matters: FuelleSlots takes the tooth numbers from the layout and the pictures from
    // the symbol table. Any failure closes both tables, so GetActive does not report a half-opened
    // chart.
    try {
        OeffneTabelle(*tblZahnschema, TableName, Pfad);
        OeffneTabelle(*tblSymbole, QStringLiteral("GZSSymbole.db"), Pfad);
        const QString LayoutDatei = TGzsLayout::DateiName(Pfad, TableName);
        QString Gefunden;
        if (!FindFileNoCase(LayoutDatei, Gefunden))
            throw EZahnSchemaError(ZahnSchemaText::NichtGefunden(LayoutDatei));
        // The checked reader refuses a damaged file before any slot changes.
        TGzsLayout Neu;
        Neu.LeseGzsDefault(Gefunden);
        Layout = Neu;
        FuelleSlots();
    } catch (...) {
        tblZahnschema->Close();
        tblSymbole->Close();
        throw;
    }
}

// Existence is checked through the database, before the table object is touched; Pfad only serves
// the message.
void TZahnSchema::OeffneTabelle(TTable& Table, const QString& Name, const QString& Pfad)
{
    if (!Session.OpenDatabase(DataBaseName).TableExists(Name))
        throw EZahnSchemaError(ZahnSchemaText::NichtGefunden(JoinPath(Pfad, Name)));
    Table.SetDatabaseName(DataBaseName);
    Table.SetTableName(Name);
    Table.Open();
}

int TZahnSchema::AktuellesJumSym() const
{
    // After a failed search the table stays on its row; an empty one has none.
    return tblSymbole->IsEmpty() ? -1 : tblSymbole->FieldByName(QStringLiteral("JumSym")).AsInteger();
}

void TZahnSchema::FuelleSlots()
{
    for (int S = 1; S <= TGzsLayout::SlotAnzahl; ++S) {
        ZahnSlot& Z = Slots[S];
        Z.Basis = TBitmap();
        // On success the row found has JumSym -1, which makes the key "000--1", the one
        // ClearSymbols looks for. If no row is found, Basis stays the empty bitmap set above.
        LeseSymbol(-1, Layout.Zahn(S).ZahnNr, Z.Basis);
        Z.Symbole.Clear();
        Z.Symbole.Add(SchemaSymbolKey(0, AktuellesJumSym()), Z.Basis);
    }
}

// Searches by symbol and tooth and leaves the table on the row found, which AktuellesJumSym then
// reads, so the method changes shared state although it is const. A false result leaves Bitmap and
// Prio untouched; unreadable picture data raises.
bool TZahnSchema::LeseSymbol(int JumSym, int Zahn, TBitmap& Bitmap, int* Prio) const
{
    if (!tblSymbole->Active() || !tblSymbole->FindKey({JumSym, Zahn}))
        return false;
    // Compressed and plain pictures both read.
    UnzipBlobToBitmap(Bitmap, static_cast<TBlobField&>(tblSymbole->FieldByName(QStringLiteral("Symbol"))), true);
    if (Prio)
        *Prio = tblSymbole->FieldByName(QStringLiteral("Prio")).AsInteger();
    return true;
}

QString TZahnSchema::GetDataPath() const
{
    return ChartDatenPfad(Session, DataBaseName);
}

// The pixel table has priority; only a pixel without an entry falls back to the jaw halves. With a
// picture 400 high, row 199 gives 1, row 201 gives -1 and the middle row 200 gives 0. An inactive
// chart gives 0.
int TZahnSchema::GetZahnNo(int X, int Y) const
{
    if (!GetActive())
        return 0;
    if (tblZahnschema->FindKey({X, Y}))
        return tblZahnschema->FieldByName(QStringLiteral("Zahn")).AsInteger();
    const QImage& B = Bild->Picture().Image();
    const int H = B.height() / 2;
    if (X < B.width() && Y < H)
        return 1;
    if (X < B.width() && Y > H)
        return -1;
    return 0;
}

// Slots count from 1, so 0 can mean "no slot" and callers can test the result directly as a
// condition. Numbers that are no teeth do not reach the layout lookup.
int TZahnSchema::Slot(int Zahn) const
{
    const int S = IstZahnNr(Zahn) ? Layout.GetZahnIndex(Zahn) : TGzsLayout::KeinSlot;
    return S == TGzsLayout::KeinSlot ? 0 : S;
}

bool TZahnSchema::IsZahnAllowed(int Zahn) const
{
    const int S = Slot(Zahn);
    return S > 0 && Erlaubt[S];
}

// A tooth without a slot is ignored here and reads as not allowed. The flag steers the cursor in
// MouseMove; MouseDown reports the click whatever it says.
void TZahnSchema::SetZahnAllowed(int Zahn, bool Value)
{
    if (const int S = Slot(Zahn))
        Erlaubt[S] = Value;
}

void TZahnSchema::SetCurZahn(int Value)
{
    // 0 is accepted and means no current tooth, the state each mouse press starts from.
    if (Value != 0 && !IstZahnNr(Value))
        throw EZahnSchemaError(ZahnSchemaText::AktuelleZahnNrUngueltig(Value));
    AktZahn = Value;
}

void TZahnSchema::SetCurKiefer(int Value)
{
    if (Value < -1 || Value > 1)
        throw EZahnSchemaError(ZahnSchemaText::AktuelleZahnNrUngueltig(Value));
    AktKiefer = Value;
}

QRect TZahnSchema::GetZahnRect(int Zahn) const
{
    // While the chart is inactive even an invalid number gives an empty rectangle; the exception
    // is raised only when active.
    if (!GetActive())
        return QRect();
    if (!Slot(Zahn))
        throw EZahnSchemaError(ZahnSchemaText::ZahnNrUngueltig(Zahn));
    return Layout.GetZahnRect(Zahn);
}

// The pointer leads into the chart's own slot: the caller must not delete it, and its content
// changes with the next symbol. A number without a slot gives null.
TBitmap* TZahnSchema::GetZahnBitmap(int Zahn)
{
    const int S = Slot(Zahn);
    return S ? &Slots[S].Basis : nullptr;
}

TSymbolListe TZahnSchema::GetSymbols(int Zahn) const
{
    if (const int S = Slot(Zahn))
        return Slots[S].Symbole;
    TSymbolListe Liste;
    // A jaw has no slot, so its drawn model is reported as a one-entry list whose empty bitmap is
    // only a marker.
    if ((Zahn == 1 && ModellOK) || (Zahn == -1 && ModellUK))
        Liste.Add(ModellKey, TBitmap());
    return Liste;
}

// In the form designer the chart's picture is its own Zahnkranz field,
// which the design-time activation paints from; in the program it is the
// picture shown.
TBitmap TZahnSchema::GetBitmap() const
{
    return FDesigning ? FZahnkranz : Bild->Picture().GetBitmap();
}

void TZahnSchema::ZahnkranzGetippt(const QString& Text)
{
    // Reacts only when the text equals the value the chart itself shows for its table; other text
    // changes nothing.
    if (!FDesigning || TableName.isEmpty() || Text != ZahnkranzWert())
        return;
    // DataBaseName serves as the folder here: table "Plan.DB" leads to "Plan.bmp" in it.
    QString Datei = QDir(QDir::fromNativeSeparators(DataBaseName))
                        .filePath(QFileInfo(TableName).completeBaseName() + QStringLiteral(".bmp"));
    if (!FindFileNoCase(Datei, Datei))
        return;
    // In the designer a picture that no longer reads leaves the chart empty.
    try {
        TBitmap Neu;
        Neu.LoadFromFile(Datei);
        SetBitmap(Neu);
        update();
    } catch (const std::exception&) {
    }
}

void TZahnSchema::SetBitmap(const TBitmap& Value)
{
    // FZahnkranz has to be stored first, because EntwurfsBild composes the shown picture from it.
    if (FDesigning)
        FZahnkranz = Value;
    Bild->Picture().SetBitmap(FDesigning && GetActive() ? EntwurfsBild() : Value);
}

// Hands out the shown image itself for painting. Whoever draws into it must call Geaendert
// afterwards, so that the picture and the widget learn of the change.
QImage& TZahnSchema::Ziel()
{
    return Bild->Picture().Bitmap();
}

void TZahnSchema::Geaendert()
{
    Bild->Picture().Changed();
    Bild->update();
}

// ---- symbols -----------------------------------------------------------------

void TZahnSchema::AddSymbol(int Zahn, int JumSym)
{
    // A jaw takes only symbol -4, and only once until ClearSymbols or InitAll resets its flag.
    // Other symbols are ignored without an exception.
    if (Zahn == 1 || Zahn == -1) {
        bool& Gezeichnet = Zahn == 1 ? ModellOK : ModellUK;
        if (JumSym == -4 && !Gezeichnet) {
            Gezeichnet = true;
            DrawModell(Zahn, dmOverride);
        }
        return;
    }
    if (!IstZahnNr(Zahn))
        throw EZahnSchemaError(ZahnSchemaText::ZahnNrUngueltig(Zahn));
    const int S = Slot(Zahn);
    TBitmap P;
    int Prio = 0;
    // A tooth outside the layout, or a symbol with no row for this tooth, leaves the chart
    // unchanged.
    if (!S || !LeseSymbol(JumSym, Zahn, P, &Prio))
        return;
    // The priority of the symbol's row decides: up to 99 it joins the symbols already there, from
    // 100 on it takes their place.
    if (Prio < 100)
        Ueberlagere(Zahn, Slots[S], P, Prio, JumSym);
    else
        Ersetze(Zahn, Slots[S], P, JumSym);
    CheckOverlapSingle(Zahn);
}

void TZahnSchema::Ueberlagere(int Zahn, ZahnSlot& S, const TBitmap& P, int Prio, int JumSym)
{
    S.Symbole.Add(SchemaSymbolKey(Prio, JumSym), P);
    // Erasing uses the old Basis as its mask, so it must come before Basis is rebuilt.
    DrawZahn(Zahn, &S.Basis, dmClear);
    S.Basis = S.Symbole[0].Bild;
    // Basis is built anew from the whole list rather than from its last state. Merging entry 0
    // onto its own copy adds nothing. The model outline is painted on the chart and does not enter
    // Basis.
    for (int J = 0; J < S.Symbole.Count(); ++J) {
        if (S.Symbole[J].Key == ModellKey)
            DrawModell(Zahn, dmOverride);
        else
            DrawBitmap(S.Basis, S.Symbole[J].Bild, dmMerge);
    }
    DrawZahn(Zahn, &S.Basis, dmOverride);
}

void TZahnSchema::Ersetze(int Zahn, ZahnSlot& S, const TBitmap& P, int JumSym)
{
    // The outline is taken off while the list still names it; clearing the list first would leave
    // it on the chart with nothing recording it.
    const int Modell = IndexVon(S.Symbole, ModellKey);
    if (Modell >= 0) {
        DrawModell(Zahn, dmClear);
        S.Symbole.Delete(Modell);
        // Clearing may have cut into the outlines of neighbours.
        for (int T = 1; T <= TGzsLayout::SlotAnzahl; ++T)
            if (&Slots[T] != &S && HatKey(Slots[T].Symbole, ModellKey))
                DrawModell(Layout.Zahn(T).ZahnNr, dmOverride);
    }
    DrawZahn(Zahn, &S.Basis, dmClear);
    S.Symbole.Clear();
    S.Basis = P;
    // The key gets priority 0 whatever the row held: priority 120 with symbol 5 is stored as
    // "000-5". That lets ClearSymbols recognise symbol -1 by its fixed key.
    S.Symbole.Add(SchemaSymbolKey(0, JumSym), P);
    // The teeth beside the midline can overlap the one across it, so both are drawn; the others
    // are drawn alone.
    if (Zahn == 11 || Zahn == 21 || Zahn == 31 || Zahn == 41)
        CheckOverlapDouble(Zahn);
    else
        DrawZahn(Zahn, &S.Basis, dmOverride);
}

void TZahnSchema::ClearSymbols(int Zahn)
{
    if (Zahn == 1 || Zahn == -1) {
        // The arcs are traced again in the background colour. Resetting the flag afterwards lets
        // symbol -4 draw them anew.
        DrawModell(Zahn, dmClear);
        (Zahn == 1 ? ModellOK : ModellUK) = false;
    } else if (IstZahnNr(Zahn)) {
        const int S = Slot(Zahn);
        // Clearing is itself a symbol: -1 if the list still holds "000--1", otherwise -2. The list
        // is emptied only if that row's priority is 100 or more, as AddSymbol decides.
        AddSymbol(Zahn, S && HatKey(Slots[S].Symbole, ZahnKey) ? -1 : -2);
    } else {
        throw EZahnSchemaError(ZahnSchemaText::ZahnNrUngueltig(Zahn));
    }
}

void TZahnSchema::InitAll()
{
    QImage& B = Ziel();
    // The fill is needed because the background is drawn see-through: where it has its transparent
    // colour, old symbols would remain visible.
    if (!B.isNull()) {
        QPainter P(&B);
        P.fillRect(B.rect(), ColorToQColor(Color, palette()));
    }
    LadeHintergrund(GetDataPath());
    if (!B.isNull()) {
        QPainter P(&B);
        P.drawImage(0, 0, Durchsichtig(FZahnkranz));
    }
    // Slots are reset without drawing them; the picture shows just the background. Layout is
    // reused and not read again.
    for (int S = 1; S <= TGzsLayout::SlotAnzahl; ++S) {
        ZahnSlot& Z = Slots[S];
        LeseSymbol(-1, Layout.Zahn(S).ZahnNr, Z.Basis);
        Z.Symbole.Clear();
        // A closed symbol table has no current row to ask, so -1 is used directly.
        Z.Symbole.Add(SchemaSymbolKey(0, tblSymbole->Active() ? AktuellesJumSym() : -1), Z.Basis);
    }
    ModellOK = ModellUK = false;
    Geaendert();
}

// ---- drawing -----------------------------------------------------------------

void TZahnSchema::DrawZahn(int Zahn, const TBitmap* Bitmap, TDrawMode Mode)
{
    // The inactive case comes before the argument checks, so a missing bitmap or wrong number
    // raises only on an active chart. A valid tooth without a slot is skipped.
    if (!GetActive())
        return;
    if (!Bitmap)
        throw EZahnSchemaError(ZahnSchemaText::BitmapNichtAssigned());
    if (!IstZahnNr(Zahn))
        throw EZahnSchemaError(ZahnSchemaText::ZahnNrUngueltig(Zahn));
    if (Slot(Zahn))
        DrawRect(Layout.GetZahnRect(Zahn), Bitmap, Mode);
}

void TZahnSchema::DrawRect(const QRect& Rect, const TBitmap* Bitmap, TDrawMode Mode)
{
    if (!GetActive())
        return;
    if (!Bitmap)
        throw EZahnSchemaError(ZahnSchemaText::BitmapNichtZugewiesen());
    QImage& B = Ziel();
    // dmOverride and dmMerge are drawn alike here: unscaled, from the top-left corner. The size of
    // Rect matters only for dmClear.
    if (B.isNull() || Bitmap->Empty() || Mode == dmNone)
        return;
    if (Mode == dmClear) {
        // Right and bottom edge included: one pixel beyond the area each way.
        const QRgb Farbe = ColorToQColor(Color, palette()).rgb();
        const QImage& Q = Bitmap->Image();
        // With Left 10 and Width 20 the columns run from 10 to 30.
        for (int Y = Rect.top(); Y <= Rect.top() + Rect.height(); ++Y)
            for (int X = Rect.left(); X <= Rect.left() + Rect.width(); ++X) {
                const int QX = X - Rect.left(), QY = Y - Rect.top();
                // The bitmap is the mask: its black pixels leave the chart as it is, all others
                // become background. The bounds tests are needed since the area may reach beyond
                // either image; the AND drops the alpha byte, which would make black look
                // non-zero.
                if (B.valid(X, Y) && Q.valid(QX, QY) && (Q.pixel(QX, QY) & 0xffffff) != 0)
                    B.setPixel(X, Y, Farbe);
            }
    } else {
        QPainter P(&B);
        P.drawImage(Rect.topLeft(), Durchsichtig(*Bitmap));
    }
    Geaendert();
}

void TZahnSchema::DrawBitmap(TBitmap& Dest, const TBitmap& Source, TDrawMode Mode) const
{
    if (Dest.Empty() || Source.Empty() || Mode == dmNone)
        return;
    // Both sides are worked on as 32-bit images, because setPixel on a palette image would expect
    // an index instead of a colour. SetImage puts the result back in Dest's former pixel format.
    QImage Werk = Dest.Image().convertToFormat(QImage::Format_RGB32);
    const QImage Q = Source.Image().convertToFormat(QImage::Format_RGB32);
    if (Mode == dmOverride) {
        // The AND lives on a painter of its own, so later drawing onto Dest is
        // ordinary again.
        QPainter P(&Werk);
        P.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        P.drawImage(0, 0, Q);
    } else {
        // The top-left pixel serves as the background colour for dmClear and is read before the
        // loop can overwrite it.
        const QRgb Ecke = Werk.pixel(0, 0);
        // Only the shared area is touched: 40 x 60 and 50 x 50 give 40 x 50.
        const int W = std::min(Werk.width(), Q.width()), H = std::min(Werk.height(), Q.height());
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                const QRgb S = Q.pixel(X, Y) & 0xffffff;
                if (Mode == dmClear && S != 0)
                    Werk.setPixel(X, Y, Ecke);
                else if (Mode == dmMerge && S != 0 && S != 0xffffff)
                    Werk.setPixel(X, Y, Q.pixel(X, Y));
            }
    }
    Dest.SetImage(Werk, Dest.PixelFormat());
}

void TZahnSchema::DrawModell(int Zahn, TDrawMode Mode)
{
    if (!GetActive() || Mode == dmNone)
        return;
    if (Zahn == 1 || Zahn == -1) {
        ZeichneKieferModell(Zahn == 1, Mode);
        return;
    }
    TBitmap B;
    const int S = Slot(Zahn);
    // The outline is read anew for each call, so clearing uses the same picture as drawing. This
    // moves the symbol table's row, so callers must have read what they need from it before.
    if (!S || !LeseSymbol(-3, Zahn, B))
        return;
    // The outline has its own position in the layout, apart from the tooth's rectangle, and takes
    // its size from the picture.
    const TLayoutSatz& M = Layout.Modell(S);
    DrawRect(QRect(M.Left, M.Top, B.Width(), B.Height()), &B, Mode);
}

void TZahnSchema::ZeichneKieferModell(bool Oben, TDrawMode Mode)
{
    for (int Z : {11, 18, 21, 28, 31, 38, 41, 48})
        if (!Slot(Z))
            return;  // the arcs need both arches' end and middle teeth
    const auto K = [this](int Zahn) {
        const TLayoutSatz& R = Layout.Zahn(Slot(Zahn));
        return Kanten{R.Left, R.Top, R.Left + R.Width, R.Top + R.Height};
    };
    const Kanten Z11 = K(11), Z18 = K(18), Z21 = K(21), Z28 = K(28), Z31 = K(31), Z38 = K(38), Z41 = K(41), Z48 = K(48);
    struct Bogen {
        QPoint Ecke1, Ecke2, Start, Ende;
    };
    // The first two arcs are the outer and inner curve over the whole arch, the last two round off
    // its ends at 18 and 28. With 18 on the left, the curves start at the right and run over the
    // top, while the end arcs start at the left and run underneath.
    const Bogen Oberkiefer[] = {
        {{Z18.L - 5, Z11.T - 5}, {Z28.R + 5, Z31.B}, {Z28.R + 5, Z28.B - 17}, {Z18.L - 5, Z28.B - 17}},
        {{Z18.R + 1, Z18.B + 35}, {Z28.L - 1, Z18.B - 35}, {Z28.L - 1, Z28.B - 17}, {Z18.R + 1, Z28.B - 17}},
        {{Z18.R + 10, Z18.B + 3}, {Z18.L - 5, Z18.B - 43}, {Z18.L - 5, Z18.B - 17}, {Z18.R + 10, Z18.B - 17}},
        {{Z28.R + 5, Z28.B + 3}, {Z28.L - 10, Z28.B - 43}, {Z28.L - 10, Z28.B - 17}, {Z28.R + 5, Z28.B - 17}},
    };
    // Mirrored: the long curves start at 48 on the left and run underneath to 38, and the end arcs
    // run over the top.
    const Bogen Unterkiefer[] = {
        {{Z38.R, Z41.B}, {Z48.L, Z21.T}, {Z48.L, Z48.T + 20}, {Z38.R, Z48.T + 20}},
        {{Z38.L - 10, Z21.B}, {Z48.R + 11, Z41.T}, {Z48.R + 11, Z48.T + 20}, {Z38.L - 10, Z48.T + 20}},
        {{Z48.R + 13, Z48.T + 48}, {Z48.L + 1, Z48.T}, {Z48.R + 13, Z48.T + 22}, {Z48.L + 1, Z48.T + 22}},
        {{Z38.R - 1, Z38.T + 48}, {Z38.L - 12, Z38.T}, {Z38.R - 1, Z38.T + 22}, {Z38.L - 12, Z38.T + 22}},
    };
    QImage& B = Ziel();
    if (B.isNull())
        return;
    QPainter P(&B);
    P.setPen(Mode == dmClear ? ColorToQColor(Color, palette()) : QColor(Qt::red));
    P.setBrush(Qt::NoBrush);
    for (const Bogen& A : Oben ? Oberkiefer : Unterkiefer) {
        // The ellipse fills the box of the two corners (right and bottom
        // exclusive) and runs counter-clockwise from the ray through the start
        // point to the ray through the end point.
        const QRectF Box = QRectF(QPointF(A.Ecke1), QPointF(A.Ecke2)).normalized().adjusted(0, 0, -1, -1);
        const QPointF M = Box.center();
        // The lower limit of 0.5 keeps a flat box from causing a division by zero in the angle.
        const double RX = std::max(Box.width() / 2, 0.5), RY = std::max(Box.height() / 2, 0.5);
        const auto Winkel = [&](QPoint Pt) {
            // The y difference is negated because screen rows grow downwards while angles grow
            // counter-clockwise. Dividing by the radii treats the ellipse as a circle.
            return std::atan2(-(Pt.y() - M.y()) / RY, (Pt.x() - M.x()) / RX) * 180.0 / M_PI;
        };
        const double Start = Winkel(A.Start);
        double Spanne = Winkel(A.Ende) - Start;
        // atan2 jumps at 180 degrees: a start of 170 and an end of -170 give -340, which becomes
        // 20. Equal points become a full turn.
        while (Spanne <= 0)
            Spanne += 360;
        // drawArc counts in sixteenths of a degree, so 90 degrees are passed as 1440.
        P.drawArc(Box, int(std::lround(Start * 16)), int(std::lround(Spanne * 16)));
    }
    P.end();
    Geaendert();
}

void TZahnSchema::CheckOverlapDouble(int Zahn)
{
    int Partner = 0;
    if (Zahn == 11 || Zahn == 31)
        Partner = Zahn + 10;
    else if (Zahn == 21 || Zahn == 41)
        Partner = Zahn - 10;
    else
        return;
    // The partner is drawn second and so lies on top. For 11 these are 11, then 21.
    for (int T : {Zahn, Partner})
        if (const int S = Slot(T))
            DrawZahn(T, &Slots[S].Basis, dmOverride);
    // Only the partner's side is checked here, since AddSymbol checks the side of the tooth itself
    // once Ersetze returns.
    CheckOverlapSingle(Partner);
}

void TZahnSchema::CheckOverlapSingle(int Zahn)
{
    // An x8 has no neighbour further out, so there is nothing to check beyond it.
    if (!IstZahnNr(Zahn) || Zahn % 10 > 7)
        return;
    for (int T = Zahn + 1; T % 10 <= 8; ++T) {
        const int S = Slot(T);
        if (!S)
            return;
        const TSymbolListe& L = Slots[S].Symbole;
        if (!HatKey(L, QStringLiteral(" 99-OGES")) && !HatKey(L, QStringLiteral(" 99-OGESG")))
            return;
        DrawZahn(T, &Slots[S].Basis, dmOverride);
        if (T % 10 == 8)
            return;
    }
}

// ---- the picture's bitmap ------------------------------------------------------

void TZahnSchema::LoadFromFile(const QString& FileName)
{
    // The call replaces the database and table names, which must not happen under open tables.
    if (GetActive())
        throw EZahnSchemaError(QStringLiteral("Funktion bei geöffneter Datenmenge nicht ausführbar."));
    QString Gefunden;
    if (!FindFileNoCase(FileName, Gefunden))
        throw EZahnSchemaError(QStringLiteral("Datei ") + FileName + QStringLiteral(" nicht gefunden."));
    const QFileInfo Info(Gefunden);
    // The suffix is taken from the name as passed, not from the file found, and compared in upper
    // case: "Plan.BMP" passes, "Plan.bmp" raises.
    if (QLatin1Char('.') + QFileInfo(FileName).suffix() != QLatin1String(".BMP"))
        throw EZahnSchemaError(QStringLiteral("Datei ") + FileName + QStringLiteral(" ungültig."));
    FZahnkranz.LoadFromFile(Gefunden);
    // Folder and table follow from the picture: "Plan.BMP" sets its folder as the database and
    // "Plan.DB" as the table.
    DataBaseName = Info.absolutePath();
    TableName = Info.completeBaseName() + QStringLiteral(".DB");
    Open();
}

std::unique_ptr<TBitmap> TZahnSchema::PopUK() const
{
    const QImage& B = Bild->Picture().Image();
    const int H = B.height() / 2;
    const TBitmap Ganz = GetBitmap();
    // The copy belongs to the caller and is independent of the chart, so later drawing does not
    // alter it.
    return std::make_unique<TBitmap>(B.copy(0, H, B.width(), H), Ganz.PixelFormat());
}

void TZahnSchema::PushUK(std::unique_ptr<TBitmap> Bitmap)
{
    QImage& B = Ziel();
    if (Bitmap && !B.isNull()) {
        QPainter P(&B);
        // Uses the same starting row as PopUK, row 200 of 400, so a half returns to its place as
        // long as the picture's height has not changed.
        P.drawImage(0, B.height() / 2, Bitmap->Image());
    }
    Bitmap.reset();
    Geaendert();
    repaint();
}

// ---- mouse -------------------------------------------------------------------

void TZahnSchema::MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Both are reset for every button and even on an inactive chart, so a press that hits nothing
    // leaves no old selection behind.
    AktZahn = 0;
    AktKiefer = 0;
    const bool Links = Button == mbLeft && GetActive();
    bool ZahnGetroffen = false;
    if (Links && tblZahnschema->FindKey({X, Y})) {
        const int Zahn = tblZahnschema->FieldByName(QStringLiteral("Zahn")).AsInteger();
        // A pixel of a tooth the layout does not hold has no area to report.
        if (Slot(Zahn)) {
            QRect Position = Layout.GetZahnRect(Zahn);
            // AktZahn is set after the handler returns, so inside it the current tooth is still 0.
            // Position is a local copy, and changes made to it by the handler do not reach the
            // layout.
            if (OnZahnClick)
                OnZahnClick(Sender, Zahn, Position, Shift);
            AktZahn = Zahn;
            ZahnGetroffen = true;
        }
    }
    // Fetched after the tooth handler, which may have changed the picture.
    const QImage& B = Bild->Picture().Image();
    const int W = B.width(), H = B.height() / 2;
    if (X < W && Y != H) {
        const int Kiefer = Y < H ? 1 : -1;
        // The jaw is noted even when a tooth was hit; only the jaw's click event is held back
        // then, so one press reports at most one of the two. Unlike the tooth, it is set before
        // its handler runs.
        AktKiefer = Kiefer;
        if (Links && !ZahnGetroffen && KieferErlaubt && OnZahnClick) {
            // The lower half takes the remainder: a height of 401 gives 200 rows above and 201
            // below.
            QRect Position = Kiefer == 1 ? QRect(0, 0, W, H) : QRect(0, H, W, B.height() - H);
            OnZahnClick(Sender, Kiefer, Position, Shift);
        }
    } else if (OnMouseDown) {
        // Reached only on the middle row or to the right of the picture.
        OnMouseDown(this, Button, Shift, X, Y);
    }
}

void TZahnSchema::MouseMove(QObject*, TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
    // An inactive chart gives 0 here and so ends at the forbidden cursor.
    const int Zahn = GetZahnNo(X, Y);
    if (IstZahnNr(Zahn)) {
        if (IsZahnAllowed(Zahn)) {
            ZeigeCursor(Qt::ArrowCursor);
        } else if (Abdingung && Slot(Zahn)) {
            ZeigeCursor(Qt::WhatsThisCursor);
            // Handles pending events at once, so other handlers may run before this one returns.
            QCoreApplication::processEvents();
        } else {
            ZeigeCursor(Qt::ForbiddenCursor);
        }
    } else if (Zahn == 1 || Zahn == -1) {
        ZeigeCursor(KieferErlaubt ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    } else {
        ZeigeCursor(Qt::ForbiddenCursor);
    }
}

void TZahnSchema::ZeigeCursor(Qt::CursorShape Form)
{
    // The arrow is the default: a picture without a cursor of its own keeps it.
    if (Form == Qt::ArrowCursor && !Bild->testAttribute(Qt::WA_SetCursor))
        return;
    // Once another shape has been set, the arrow must be set explicitly too, or that shape would
    // remain.
    Bild->setCursor(Form);
}

void TZahnSchema::MouseUp(QObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

bool TZahnSchema::DragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State)
{
    bool Accept = false;
    // Without a handler the drop is refused. A drag that began on the inner picture is presented
    // as coming from the chart, so handlers need not know Bild as a source.
    if (OnDragOver)
        OnDragOver(Sender, Source == Bild ? this : Source, X, Y, State, Accept);
    return Accept;
}

void TZahnSchema::EndDrag(QObject* Sender, QObject* Target, int X, int Y)
{
    if (OnEndDrag)
        OnEndDrag(Sender, Target, X, Y);
}

void TZahnSchema::resizeEvent(QResizeEvent* Event)
{
    // The base class goes first, so the handler runs after the scroll area has processed its new
    // size.
    QScrollArea::resizeEvent(Event);
    if (OnResize)
        OnResize(this);
}
