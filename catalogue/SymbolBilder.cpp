/*
 * Turns stored symbol pictures into bitmaps and back, maps teeth to the storage tooth that holds
 * their picture, and draws the bitmaps the editors compose. A read goes from a row key through
 * BildLesen and ZeilenBild to an unpacked bitmap; a write ends in BildSpeichern, which packs and
 * posts it. Neither of them mirrors: the caller passes the storage tooth and turns the picture
 * with AlsZahnBild or Gespiegelt. TAusstehendeBilder holds pictures in memory until Speichern
 * writes them through the same BildSpeichern.
 */
#include "catalogue/SymbolBilder.h"

#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/FileNames.h"

#include <QFileDialog>
#include <QFileInfo>

std::function<QString(const TBildDialog&)> TBildDialog::TestAntwort;

namespace {
const QString SymbolFeld = QStringLiteral("Symbol");

// The cast is unchecked, so T must be a table whose "Symbol" column is a blob field.
TBlobField& Blob(TTable& T)
{
    return static_cast<TBlobField&>(T.FieldByName(SymbolFeld));
}

// "Bilder (*.bmp)|*.bmp" becomes "Bilder (*.bmp) (*.bmp)".
QString QtFilter(const QString& Filter)
{
    // Texts and patterns alternate; a last text without a pattern is dropped. Qt separates
    // patterns by blanks, so "*.bmp;*.jpg" ends as "(*.bmp *.jpg)".
    const QStringList Teile = Filter.split(QLatin1Char('|'));
    QStringList Ergebnis;
    for (int i = 0; i + 1 < Teile.size(); i += 2)
        Ergebnis << Teile[i] + QStringLiteral(" (") + QString(Teile[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                        + QLatin1Char(')');
    return Ergebnis.join(QStringLiteral(";;"));
}
}  // namespace

int SpeicherZahn(int Zahn)
{
    // The position digit stays and only the quadrant changes: 23 gives 13, and 36 gives 46.
    if (Zahn >= 21 && Zahn <= 28)
        return Zahn - 10;
    if (Zahn >= 31 && Zahn <= 38)
        return Zahn + 10;
    return Zahn;
}

bool SpiegelZahn(int Zahn)
{
    return (Zahn >= 21 && Zahn <= 28) || (Zahn >= 31 && Zahn <= 38);
}

int ZahnAusBildName(const QString& Name)
{
    QString Ziffern;
    if (Name.startsWith(QLatin1String("imgZahn")))
        Ziffern = Name.mid(7, 2);
    else if (Name.startsWith(QLatin1String("imgDef")))
        Ziffern = Name.right(2);
    bool Ok = false;
    const int Zahn = Ziffern.toInt(&Ok);
    // The last digit is tested on its own because 19 or 40 lies within 11..48 and is still no
    // tooth. "imgDefSeite" ends in "te", fails the conversion and gives 0.
    return Ok && Zahn >= 11 && Zahn <= 48 && Zahn % 10 >= 1 && Zahn % 10 <= 8 ? Zahn : 0;
}

QString SymbolDateiVorschlag(const QString& Planung, int Zahn)
{
    return Planung + QString::number(SpeicherZahn(Zahn)) + QStringLiteral(".bmp");
}

QString DefektDateiVorschlag(int Zahn)
{
    return QStringLiteral("Def") + QString::number(SpeicherZahn(Zahn)) + QStringLiteral(".bmp");
}

TBitmap Gespiegelt(const TBitmap& Bild)
{
    TBitmap Kopie = Bild;
    if (!Kopie.Empty())
        ReverseBitmap(Kopie);
    return Kopie;
}

TBitmap AlsZahnBild(const TBitmap& Gespeichert, int Zahn)
{
    return SpiegelZahn(Zahn) ? Gespiegelt(Gespeichert) : Gespeichert;
}

TBitmap AlsSpeicherBild(const TBitmap& Gezeigt, int Zahn)
{
    // Mirroring is its own inverse.
    return AlsZahnBild(Gezeigt, Zahn);
}

bool BildLesen(TTable& Tabelle, const QVariantList& Key, TBitmap& Bild)
{
    // Emptied first, so a caller that reuses one bitmap in a loop does not keep the previous row's
    // picture when a key is not found.
    Bild = TBitmap();
    if (!Tabelle.Active())
        Tabelle.Open();
    if (!Tabelle.FindKey(Key))
        return false;
    Bild = ZeilenBild(Tabelle);
    return true;
}

TBitmap ZeilenBild(TTable& Tabelle)
{
    TBitmap Bild;
    if (Tabelle.IsEmpty())
        return Bild;
    UnzipBlobToBitmap(Bild, Blob(Tabelle), true);
    return Bild;
}

void TAusstehendeBilder::Merken(int JumSym, int Zahn, const TBitmap& Bild, std::optional<int> KoTr)
{
    // A second picture for the same row replaces the first. Zahn is taken as the key unchanged, so
    // it has to be the storage tooth already.
    Eintraege[{JumSym, Zahn}] = {Bild, KoTr};
}

const TBitmap* TAusstehendeBilder::Bild(int JumSym, int Zahn) const
{
    // The pointer leads into the map: Vergessen, Verwerfen and Speichern can end its life, so copy
    // the bitmap to keep it.
    const auto It = Eintraege.find({JumSym, Zahn});
    return It == Eintraege.end() ? nullptr : &It->second.Bild;
}

void TAusstehendeBilder::Speichern(TTable& Symbole)
{
    if (Eintraege.empty())
        return;
    if (!Symbole.Active())
        Symbole.Open();
    TTransactionScope Scope(*Symbole.DatabaseObject());
    for (const auto& [Schluessel, Eintrag] : Eintraege) {
        if (!Symbole.FindKey({Schluessel.first, Schluessel.second})) {
            // The new row is not posted here. BildSpeichern finds it in insert state and posts key
            // and picture together.
            Symbole.Append();
            Symbole.FieldByName(QStringLiteral("JumSym")).SetAsInteger(Schluessel.first);
            Symbole.FieldByName(QStringLiteral("Zahn")).SetAsInteger(Schluessel.second);
            if (Eintrag.KoTr)
                Symbole.FieldByName(QStringLiteral("Kostenträger")).SetAsInteger(*Eintrag.KoTr);
        }
        BildSpeichern(Symbole, Eintrag.Bild);
    }
    Scope.Commit();
    // Cleared after the commit, so an exception on the way leaves the entries for another try.
    Eintraege.clear();
}

void BildSpeichern(TTable& Tabelle, const TBitmap& Bild)
{
    const bool Eigen = Tabelle.State() == dsBrowse;
    if (Eigen)
        Tabelle.Edit();
    try {
        ZipBitmapToBlob(Bild, Blob(Tabelle), true);
        Tabelle.Post();
    } catch (...) {
        // For a row just appended, Cancel discards the whole row.
        if (Tabelle.State() == dsEdit || Tabelle.State() == dsInsert)
            Tabelle.Cancel();
        throw;
    }
}

QRgb Durchsichtfarbe(const TBitmap& Bild)
{
    return Bild.Empty() ? qRgb(255, 255, 255) : Bild.TransparentColor();
}

TBitmap Verschoben(const TBitmap& Quelle, int W, int H, int X, int Y, QRgb Fuellfarbe)
{
    TBitmap Ziel(W, H, Quelle.Empty() ? pf24bit : Quelle.PixelFormat());
    if (W <= 0 || H <= 0)
        return TBitmap();
    {
        TCanvas C = Ziel.Canvas();
        C->fillRect(QRect(0, 0, W, H), QColor::fromRgb(Fuellfarbe));
        // With X = 3 and Y = -2 the top two rows of Quelle are lost and three columns at the left
        // keep the fill colour.
        if (!Quelle.Empty())
            C->drawImage(QPoint(X, Y), Quelle.Image());
    }
    return Ziel;
}

TBitmap Zusammengesetzt(int W, int H, QRgb Fuellfarbe, const std::vector<TEbene>& Ebenen)
{
    if (W <= 0 || H <= 0)
        return TBitmap();
    // The first layer with a picture sets the pixel format; without one it stays at 24 bits.
    TPixelFormat Format = pf24bit;
    for (const TEbene& E : Ebenen)
        if (E.Bild && !E.Bild->Empty()) {
            Format = E.Bild->PixelFormat();
            break;
        }
    TBitmap Ziel(W, H, Format);
    {
        TCanvas C = Ziel.Canvas();
        C->fillRect(QRect(0, 0, W, H), QColor::fromRgb(Fuellfarbe));
        for (const TEbene& E : Ebenen) {
            if (!E.Bild || E.Bild->Empty())
                continue;
            // The flag is set on a copy, since the layer's own bitmap is const.
            TBitmap Kopie = *E.Bild;
            Kopie.Transparent = true;
            C->drawImage(E.Versatz, Kopie.ImageForDrawing());
        }
    }
    return Ziel;
}

bool TBildDialog::Execute(QWidget* Parent)
{
    QString Gewaehlt;
    if (TestAntwort) {
        Gewaehlt = TestAntwort(*this);
    } else {
        QFileDialog Dialog(Parent, Title, QString(), QtFilter(Filter));
        Dialog.setFileMode(DateiMussExistieren ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        Dialog.setAcceptMode(DateiMussExistieren ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        Dialog.setDefaultSuffix(DefaultExt.toLower());
        if (!FileName.isEmpty())
            Dialog.selectFile(FileName);
        if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty())
            Gewaehlt = Dialog.selectedFiles().first();
    }
    // On Cancel FileName keeps the proposal it was preset with.
    if (Gewaehlt.isEmpty())
        return false;
    // A name typed as "K16" becomes "K16.bmp"; a name with a suffix stays as it is.
    if (!DefaultExt.isEmpty() && QFileInfo(Gewaehlt).suffix().isEmpty())
        Gewaehlt += QLatin1Char('.') + DefaultExt.toLower();
    FileName = Gewaehlt;
    return true;
}
