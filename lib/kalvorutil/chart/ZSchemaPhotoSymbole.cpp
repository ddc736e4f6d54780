// Symbol drawing of the photographic chart: the symbol list of each tooth,
// the composition of its working picture and the drawing onto the chart.
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZahnHelfer.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"

#include <QFontDatabase>
#include <QPainter>

#include <map>

namespace {

// The picture with its bottom-left colour see-through.
QImage Durchsichtig(const TBitmap& Bitmap)
{
    // The flag is set on a local copy, so the source keeps its own Transparent setting.
    TBitmap Kopie = Bitmap;
    Kopie.Transparent = true;
    return Kopie.ImageForDrawing();
}

void ZeichneDurchsichtig(TBitmap& Ziel, QPoint Pos, const TBitmap& Quelle)
{
    if (Quelle.Empty() || Ziel.Empty())
        return;
    TCanvas C = Ziel.Canvas();
    C->drawImage(Pos, Durchsichtig(Quelle));
}

// The defect letter: "Arial Black" where installed, else the heaviest sans
// font there is; 14 points at 96 dpi.
QFont DefektSchrift()
{
    QFont F(QStringLiteral("Arial Black"));
    if (!QFontDatabase::families().contains(QStringLiteral("Arial Black")))
        F = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    F.setStyleHint(QFont::SansSerif);
    F.setWeight(QFont::Black);
    // 14 points at 96 dpi are 14 * 96 / 72 = 18.67, rounded to 19 pixels. A size in pixels keeps
    // the letter in proportion to the symbol pictures whatever the screen's resolution.
    F.setPixelSize(19);
    return F;
}

// The neighbours of a tooth within its quadrant.
std::vector<int> Nachbarn(int Zahn)
{
    // The last digit counts 1 to 8 outward from the midline: 14 gives 15 and 13, 11 gives just 12,
    // 18 just 17. The midline is not crossed, so 11 and 21 do not count as neighbours here.
    std::vector<int> N;
    if (Zahn % 10 <= 7)
        N.push_back(Zahn + 1);
    if (Zahn % 10 >= 2)
        N.push_back(Zahn - 1);
    return N;
}

}  // namespace

// Returns false for a closed table or a missing row and then leaves Bitmap as it was; InitAll
// depends on this to keep a slot's old working picture. The lookup moves the table's cursor
// although the method is const.
bool TZahnschemaPhoto::LeseSymbol(TTable& Table, int Symbol, int BildZahn, TBitmap& Bitmap) const
{
    if (!Table.Active() || !Table.FindKey({Symbol, BildZahn}))
        return false;
    // A row with an empty picture gives an empty bitmap.
    auto& Feld = static_cast<TBlobField&>(Table.FieldByName(QStringLiteral("Symbol")));
    UnzipBlobToBitmap(Bitmap, Feld, true);
    return true;
}

// Reads a picture for DrawModell and DrawQuadrantBitmap, already turned the right way round for
// the tooth: 25 takes the row of 15 and mirrors it.
bool TZahnschemaPhoto::LeseSymbolBild(int Symbol, int Zahn, TBitmap& Bitmap) const
{
    if (!LeseSymbol(*tblSymbole, Symbol, BildZahnVon(Zahn), Bitmap))
        return false;
    if (QuadrantVonZahn(Zahn) == 2 || QuadrantVonZahn(Zahn) == 3)
        ReverseBitmap(Bitmap);
    return true;
}

void TZahnschemaPhoto::AddSymbol(int Zahn, int Symbol, int DrawAs, bool Primaerteil, int Defekt, int DefektSymbol,
                                 int Prio)
{
    SymbolEintragen(Zahn, Symbol, nullptr, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio);
}

void TZahnschemaPhoto::AddSymbol(int Zahn, int Symbol, const TBitmap& Bild, int DrawAs, bool Primaerteil, int Defekt,
                                 int DefektSymbol, int Prio)
{
    SymbolEintragen(Zahn, Symbol, &Bild, DrawAs, Primaerteil, Defekt, DefektSymbol, Prio);
}

// Common path of both AddSymbol forms: find the picture, mark the defect, mirror it, settle the
// priority, then either replace the tooth's symbols or add to them. Symbols with DrawAs 100, and
// non-primary parts under NurPrimaer, are dropped before any check of the tooth number.
void TZahnschemaPhoto::SymbolEintragen(int Zahn, int Symbol, const TBitmap* Bild, int DrawAs, bool Primaerteil,
                                       int Defekt, int DefektSymbol, int Prio)
{
    if (DrawAs == 100 || (NurPrimaer && !Primaerteil))
        return;
    // Numbers above 10000 share the picture and priority of the number without the 10000: 10045 is
    // looked up as 45. The list entry below still gets 10045.
    const int Nachschlag = Symbol > 10000 ? Symbol - 10000 : Symbol;
    // A jaw-wide picture (DrawAs 2) is read from the row of tooth 11 whichever tooth was named,
    // and is not mirrored further down.
    const int BildZahn = BildZahnVon(DrawAs == 2 ? 11 : Zahn);
    // Places the cursor for the priority that is read further down when Prio is negative.
    if (tblJumSym->Active())
        tblJumSym->FindKey({Nachschlag});
    if (Zahn == 1 || Zahn == -1) {
        bool& Marke = Zahn == 1 ? OberkieferMarke : UnterkieferMarke;
        // For a jaw, -4 sets the mark and other symbols are ignored. Nothing is drawn; GetSymbols
        // reports the mark.
        if (Nachschlag == -4)
            Marke = true;
        return;
    }
    if (!IstZahnNr(Zahn))
        throw EZahnSchemaError(ZahnSchemaText::ZahnNrUngueltig(Zahn));
    const int S = Slot(Zahn);
    TBitmap P;
    // A valid tooth number that the layout does not contain is skipped silently, unlike an invalid
    // one, which raises the error above.
    if (!S)
        return;
    // A picture passed in is mirrored below just like one from the table, so it must be in the
    // orientation of the picture tooth.
    if (Bild)
        P = *Bild;
    else if (!LeseSymbol(*tblSymbole, Nachschlag, BildZahn, P))
        return;
    // This has to come before the mirroring: the defect picture is read for the picture tooth too,
    // and both must be turned together.
    if (Defekt > 0)
        SchreibeDefekt(P, S, DefektSymbol, BildZahn);
    if (IstGespiegelt(Zahn) && DrawAs != 2)
        ReverseBitmap(P);
    // A negative Prio asks for the catalogue's value; a closed or empty table gives 0.
    if (Prio < 0)
        Prio = tblJumSym->Active() && !(tblJumSym->Bof() && tblJumSym->Eof())
                   ? tblJumSym->FieldByName(QStringLiteral("Prio")).AsInteger()
                   : 0;
    // Priority 100 is still layered, 101 replaces. Symbols -1 and -2 replace at any priority.
    if (Prio > 100 || Symbol == -1 || Symbol == -2)
        ErsetzeSymbole(Zahn, Slots[S], P, DrawAs, Symbol);
    else
        FuegeSymbolHinzu(Zahn, Slots[S], P, DrawAs, Primaerteil, Prio, Symbol);
}

// Marks the defect on P itself. Without a usable defect picture (table closed, row missing or
// picture empty) a letter is written instead.
void TZahnschemaPhoto::SchreibeDefekt(TBitmap& P, int SlotNr, int DefektSymbol, int BildZahn) const
{
    TBitmap D;
    if (LeseSymbol(*tblDefSym, DefektSymbol, BildZahn, D) && !D.Empty()) {
        // The default scaling ignores the aspect ratio and does not blend pixels, so the
        // background colour stays exact and can still be made see-through.
        TBitmap Gestreckt(D.Image().scaled(P.Width(), P.Height()), D.PixelFormat());
        ZeichneDurchsichtig(P, QPoint(0, 0), Gestreckt);
        return;
    }
    // The lower slots 17 to 32 share the offsets of 1 to 16: slot 20 uses those of 4.
    const TDefektOffset O = DefektOffsets.Get(SlotNr > 16 ? SlotNr - 16 : SlotNr);
    TCanvas C = P.Canvas();
    C->setFont(DefektSchrift());
    C->setPen(Qt::black);
    C->drawText(QRect(O.dX, O.dY, P.Width(), P.Height()), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("w"));
}

void TZahnschemaPhoto::ErsetzeSymbole(int Zahn, ZahnSlot& S, const TBitmap& P, int DrawAs, int Symbol)
{
    // An old attachment may reach over the neighbours, so their pictures are drawn again. This
    // must precede Clear, because HatGeschiebe looks for the attachment in the list. The tooth
    // itself is not drawn here; its working picture is merely replaced.
    if (!GeschiebeAus && HatGeschiebe(Zahn))
        for (int N : Nachbarn(Zahn))
            ZeichneArbeitsbild(N);
    S.Symbole.Clear();
    S.Arbeitsbild = P;
    S.Symbole.Add(TSymbolListe::Key(DrawAs, 0, Symbol), P);
}

// Adds the symbol, rebuilds the working picture from the tooth's whole list and draws the result.
// Model, jaw and quadrant pictures go straight onto the chart instead of into the working picture.
void TZahnschemaPhoto::FuegeSymbolHinzu(int Zahn, ZahnSlot& S, const TBitmap& P, int DrawAs, bool Primaerteil,
                                        int Prio, int Symbol)
{
    // Every priority-0 entry gives way to the next symbol, except those whose
    // symbol text begins with 1 or 2 (masked symbols among them).
    for (int J = S.Symbole.Count() - 1; J >= 0; --J) {
        // In a key, characters 2 to 4 hold the priority, 5 a hyphen and the rest the symbol
        // number. At priority 0, symbol 34 is deleted, while 12 and 10045 stay because "-1" stands
        // at position 5. Symbol -1 has "--" there and is deleted.
        const QString& Key = S.Symbole[J].Key;
        const QString Zeichen67 = Key.mid(5, 2);
        if (Zeichen67 == QLatin1String("-1") || Zeichen67 == QLatin1String("-2") || Key.mid(2, 3) != QLatin1String("  0"))
            continue;
        if (S.Symbole[J].Bild.Empty())
            ShowMessage(QStringLiteral("Zahn [%1:%2] ohne Grafik").arg(int(&S - Slots.data())).arg(J));
        S.Symbole.Delete(J);
    }
    const int Neu = S.Symbole.Add(TSymbolListe::Key(DrawAs, Prio, Symbol), P);
    if (DrawAs == 2) {
        // The jaw picture covers more than one tooth, so it bypasses the working picture, which
        // stays unchanged.
        DrawKieferBitmap(Zahn, &S.Symbole[Neu].Bild, dmOverride);
        return;
    }
    // Composition starts afresh from the first entry. A quadrant symbol keeps the working picture
    // built so far.
    if (DrawAs != 5)
        S.Arbeitsbild = S.Symbole[0].Bild;
    for (int J = 0; J < S.Symbole.Count(); ++J) {
        const TBitmap& Bild = S.Symbole[J].Bild;
        const int SymbolNr = S.Symbole[J].Key.mid(6).toInt();
        // In these modes the second entry replaces the first one's picture instead of lying over
        // it; later entries are layered on top again.
        const bool Kopie = J == 1 && (PrFrei || NurPrimaer || Primaerteil);
        switch (S.Symbole.ArtVon(J)) {
        case 1:
            if (DrawAs == 1)
                DrawModell(SymbolNr, Zahn, dmOverride);
            break;
        case 2:
            break;
        case 3:
            if (PrFrei && J == 1)
                S.Arbeitsbild = Bild;
            else
                DrawBitmap(S.Arbeitsbild, Bild, 3);
            break;
        case 4:
            if (GeschiebeAus)
                break;
            // Unlike kind 3, an attachment at any index from 1 on replaces the picture under
            // PrFrei.
            if (PrFrei && J >= 1)
                S.Arbeitsbild = Bild;
            else
                DrawBitmap(S.Arbeitsbild, Bild, 3);
            break;
        case 5:
            if (DrawAs == 5)
                DrawQuadrantBitmap(SymbolNr, Zahn, dmOverride);
            break;
        default:
            if (Kopie)
                S.Arbeitsbild = Bild;
            else
                DrawBitmap(S.Arbeitsbild, Bild, 3);
        }
    }
    // Model and quadrant pictures are already on the chart; drawing the tooth now would cover
    // parts of them.
    if (DrawAs != 1 && DrawAs != 5)
        DrawZahn(Zahn, &S.Arbeitsbild, dmOverride);
    if (GeschiebeAus)
        return;
    // Attachments reach over the neighbours: draw them again on top.
    for (int N : Nachbarn(Zahn))
        for (int M : Nachbarn(N))
            ZeichneGeschiebe(M);
    // For 14 the loops above redraw the attachments of 16, 14 and 12; those of 15 and 13 come last
    // and so lie on top.
    for (int N : Nachbarn(Zahn))
        ZeichneGeschiebe(N);
}

bool TZahnschemaPhoto::HatGeschiebe(int Zahn) const
{
    const int S = Slot(Zahn);
    if (!S)
        return false;
    for (int J = 0; J < Slots[S].Symbole.Count(); ++J)
        if (Slots[S].Symbole.ArtVon(J) == 4)
            return true;
    return false;
}

void TZahnschemaPhoto::ZeichneGeschiebe(int Zahn)
{
    const int S = Slot(Zahn);
    if (!S)
        return;
    const TSymbolListe& L = Slots[S].Symbole;
    // Searches from the end, so of several attachments just the last in the list is drawn.
    for (int J = L.Count() - 1; J >= 0; --J)
        if (L.ArtVon(J) == 4) {
            DrawZahn(Zahn, &L[J].Bild, dmMerge);
            return;
        }
}

void TZahnschemaPhoto::ZeichneArbeitsbild(int Zahn)
{
    if (const int S = Slot(Zahn))
        DrawZahn(Zahn, &Slots[S].Arbeitsbild, dmOverride);
}

// Clearing a tooth adds symbol -1, which replaces the list. Afterwards the list holds that one
// entry rather than being empty.
void TZahnschemaPhoto::ClearSymbols(int Zahn)
{
    if (Zahn == 1)
        OberkieferMarke = false;
    else if (Zahn == -1)
        UnterkieferMarke = false;
    else if (IstZahnNr(Zahn))
        AddSymbol(Zahn, -1, 0, false, 0, 0, -1);
    else
        throw EZahnSchemaError(ZahnSchemaText::ZahnNrUngueltig(Zahn));
}

void TZahnschemaPhoto::InitAll()
{
    // Either branch wipes what was drawn on the chart before, so the symbol lists can be emptied
    // below without leaving old symbols visible.
    if ((PrFrei || NurPrimaer) && PrOhneZK) {
        TCanvas C = GetBitmap().Canvas();
        C->fillRect(QRect(0, 0, GetBitmap().Width(), GetBitmap().Height()), ColorToQColor(Color, palette()));
    } else {
        LadeZahnkranz(GetDataPath());
    }
    BeginUpdate();
    for (ZahnSlot& S : Slots)
        S.Symbole.Clear();
    // The teeth of the second and third quadrant show their neighbours'
    // pictures mirrored: each picture is decoded once for this pass.
    std::map<int, TBitmap> Gelesen;
    for (int S = 1; S <= TGzsLayout::SlotAnzahl; ++S) {
        const int Zahn = Layout.Zahn(S).ZahnNr;
        const int BildZahn = BildZahnVon(Zahn);
        TBitmap& Arbeitsbild = Slots[S].Arbeitsbild;
        const auto Schon = Gelesen.find(BildZahn);
        if (Schon == Gelesen.end()) {
            if (!LeseSymbol(*tblSymbole, -1, BildZahn, Arbeitsbild))
                continue;
            // Stored before the mirroring below, so the second tooth sharing the picture also
            // starts from the unmirrored one.
            Gelesen.emplace(BildZahn, Arbeitsbild);
        } else {
            // Where the cursor stands afterwards stays as a read would leave it.
            tblSymbole->FindKey({-1, BildZahn});
            // The assignment would bring along the cached picture's Transparent setting; the slot
            // keeps its own.
            const bool Transparent = Arbeitsbild.Transparent;
            Arbeitsbild = Schon->second;
            Arbeitsbild.Transparent = Transparent;
        }
        if (IstGespiegelt(Zahn))
            ReverseBitmap(Arbeitsbild);
    }
    OberkieferMarke = UnterkieferMarke = false;
    // Slots the layout leaves empty have no tooth to draw.
    if (!PrFrei)
        for (int S = 1; S <= TGzsLayout::SlotAnzahl; ++S)
            if (IstZahnNr(Layout.Zahn(S).ZahnNr))
                DrawZahn(Layout.Zahn(S).ZahnNr, &Slots[S].Arbeitsbild, dmOverride);
    tblSymbole->SetFilter(QString());
    EndUpdate();
}

// The pointer leads into the slot itself: changes made through it stay until the picture is next
// composed or replaced.
TBitmap* TZahnschemaPhoto::GetZahnBitmap(int Zahn)
{
    const int S = Slot(Zahn);
    return S ? &Slots[S].Arbeitsbild : nullptr;
}

TSymbolListe TZahnschemaPhoto::GetSymbols(int Zahn) const
{
    TSymbolListe Liste;
    if (const int S = Slot(Zahn))
        return Slots[S].Symbole;
    if ((Zahn == 1 && OberkieferMarke) || (Zahn == -1 && UnterkieferMarke)) {
        // A marked jaw has no list of its own, so these fixed entries stand in for one, with empty
        // pictures.
        const std::pair<const char*, int> Texte[] = {{"  1-", -3}, {"  3-", 76}, {"  4-", 77}, {"  5-", 89}, {"  6-", 90}};
        for (const auto& [Prefix, Nr] : Texte)
            Liste.Add(QLatin1String(Prefix) + QString::number(Nr), TBitmap());
    }
    return Liste;
}

void TZahnschemaPhoto::DrawZahn(int Zahn, const TBitmap* Bitmap, TDrawMode Mode)
{
    if (!Aktiv())
        return;
    if (!Bitmap)
        throw EZahnSchemaError(ZahnSchemaText::BitmapNichtAssigned());
    if (!IstZahnNr(Zahn))
        throw EZahnSchemaError(ZahnSchemaText::ZahnNrUngueltig(Zahn));
    DrawRect(GetZahnRect(Zahn), Bitmap, Mode);
}

void TZahnschemaPhoto::DrawRect(const QRect& Rect, const TBitmap* Bitmap, TDrawMode Mode)
{
    if (!Aktiv())
        return;
    if (!Bitmap)
        throw EZahnSchemaError(ZahnSchemaText::BitmapNichtZugewiesen());
    if (Mode != dmOverride && Mode != dmMerge)
        return;
    // Just the corner of Rect counts; the picture is drawn unscaled at its own size. Both accepted
    // modes draw alike.
    ZeichneDurchsichtig(GetBitmap(), Rect.topLeft(), *Bitmap);
    BildGeaendert();
}

void TZahnschemaPhoto::DrawBitmap(TBitmap& Dest, const TBitmap& Source, int Mode) const
{
    if (Mode == 1 || Mode == 3) {
        ZeichneDurchsichtig(Dest, QPoint(0, 0), Source);
    } else if (Mode == 2 && !Dest.Empty() && !Source.Empty()) {
        // The AND lives on a painter of its own, so later drawing onto Dest is
        // ordinary again.
        QImage Werk = Dest.Image().convertToFormat(QImage::Format_RGB32);
        QPainter P(&Werk);
        // With AND, white in Source leaves Dest unchanged and black turns it black.
        P.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        P.drawImage(0, 0, Source.Image().convertToFormat(QImage::Format_RGB32));
        // The painter must let go of the image before it is handed on.
        P.end();
        Dest.SetImage(Werk, Dest.PixelFormat());
    }
}

void TZahnschemaPhoto::DrawModell(int Symbol, int Zahn, TDrawMode Mode)
{
    TBitmap B;
    if (!Slot(Zahn) || !LeseSymbolBild(Symbol, Zahn, B))
        return;
    const TLayoutSatz& M = Layout.Modell(Slot(Zahn));
    DrawRect(QRect(M.Left, M.Top, B.Width(), B.Height()), &B, Mode);
}

void TZahnschemaPhoto::DrawQuadrantBitmap(int Symbol, int Zahn, TDrawMode Mode)
{
    TBitmap B;
    if (!Slot(Zahn) || !LeseSymbolBild(Symbol, Zahn, B))
        return;
    const QRect Q = Layout.Quadrant(Slot(Zahn)).Rect();
    const int W = GetBitmap().Width();
    const int H2 = GetBitmap().Height() / 2;
    // Quadrants 2 and 3 are aligned to the right edge, shifted by the layout's left value: chart
    // width 800, picture 380 and left -10 give 410.
    const int Rechts = W - B.Width() + Q.left();
    const QPoint Pos[] = {{0, 0}, {Rechts, Q.top()}, {Rechts, H2 + Q.top()}, {0, H2 + Q.top()}};
    DrawRect(QRect(Pos[QuadrantVonZahn(Zahn) - 1], QSize(B.Width(), B.Height())), &B, Mode);
}

void TZahnschemaPhoto::DrawKieferBitmap(int Zahn, const TBitmap* Bitmap, TDrawMode Mode)
{
    if (!Aktiv())
        return;
    if (!Bitmap)
        throw EZahnSchemaError(ZahnSchemaText::BitmapNichtZugewiesen());
    if (!IstZahnNr(Zahn))
        throw EZahnSchemaError(ZahnSchemaText::ZahnNrUngueltig(Zahn));
    // Upper teeth end at 28 and lower ones begin at 31, so this comparison decides the half.
    const int Top = Zahn <= 28 ? 0 : GetBitmap().Height() / 2;
    DrawRect(QRect(QPoint(0, Top), QSize(Bitmap->Width(), Bitmap->Height())), Bitmap, Mode);
}

void TZahnschemaPhoto::CheckOverlapDouble(int Zahn)
{
    if (Zahn != 11 && Zahn != 21 && Zahn != 31 && Zahn != 41)
        return;
    // The partner is the tooth across the midline, which Nachbarn does not cover.
    const int Partner = Zahn == 11 ? 21 : Zahn == 21 ? 11 : Zahn == 31 ? 41 : 31;
    ZeichneArbeitsbild(Zahn);
    ZeichneArbeitsbild(Partner);
    CheckOverlapSingle(Partner);
}

void TZahnschemaPhoto::CheckOverlapSingle(int Zahn)
{
    if (!IstZahnNr(Zahn))
        return;
    // Looks at the teeth beyond Zahn, not at Zahn itself: from 14 it checks 15 to 18.
    for (int T = Zahn; T % 10 < 8; ++T) {
        const int S = Slot(T + 1);
        if (!S)
            continue;
        const QStringList Keys = Slots[S].Symbole.Keys();
        if (Keys.contains(QStringLiteral(" 99-OGES"), Qt::CaseInsensitive) ||
            Keys.contains(QStringLiteral(" 99-OGESG"), Qt::CaseInsensitive))
            ZeichneArbeitsbild(T + 1);
    }
}
