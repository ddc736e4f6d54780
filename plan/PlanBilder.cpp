// The four picture slots of the tab "Bilder": loading, capturing from a
// scanner or camera, importing and exporting files, deleting, the full view
// and the picture blobs for reports.
#include "plan/PlanSitzung.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/SettingsKeys.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "patients/AustauschBilder.h"
#include "plan/PlanCursor.h"
#include "platform/engine/TField.h"
#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/Graphic.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"
#include "platform/scanner/Scanner.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString KeinGeraet = QStringLiteral("Es wurde kein TWAIN-Gerät für den Import gefunden!");
const QString QuelleFehler = QStringLiteral("Die angegebene Quelle konnte nicht importiert werden!");
const QString DateiFehler = QStringLiteral("Die angegebene Datei konnte nicht importiert werden!");

// Removes a file on the way out unless it was taken.
struct TDateiWeg {
    // An empty path means there is nothing to remove; whoever hands the file on clears it.
    QString Pfad;
    ~TDateiWeg()
    {
        if (!Pfad.isEmpty())
            QFile::remove(Pfad);
    }
};

// Looks the name up without regard to case and returns it as found; an empty string means no such
// file, so callers test isEmpty().
QString Vorhanden(const QString& Name)
{
    QString Gefunden;
    return FindFileNoCase(Name, Gefunden) ? Gefunden : QString();
}

void Hinweis(const QString& Text)
{
    MessageBeep(TBeepKind::Warning);
    MessageDlg(Text, mtInformation, mbOK);
}

// Slot counts from 1 while the array counts from 0, so slot 4 takes Tabellen[3]. The number is not
// checked; callers pass 1 to 4.
TTable& SlotTabelle(TPlanSitzung& S, int Slot)
{
    TTable* Tabellen[] = {&S.tblPhoto1, &S.tblPhoto2, &S.tblPhoto3, &S.tblPhoto4};
    return *Tabellen[Slot - 1];
}

// The field belongs to the row tblBuchung stands on, so the cursor must be on the booking shown.
TField& PhotoFeld(TPlanSitzung& S, int Slot)
{
    return S.tblBuchung.FieldByName(QStringLiteral("Photo%1").arg(Slot));
}

// FindKey({booking, picture number}) relies on this index order.
void PhotoTabelle(TTable& T)
{
    T.SetDatabaseName(QStringLiteral("Daruze"));
    T.SetTableName(QStringLiteral("PHOTOS.DB"));
    T.SetIndexFieldNames(QStringLiteral("Buchungs-Nr;Bild-Nr"));
}

// Shows a dialog of the factory and lets Nachher read it before it goes.
int DialogZeigen(TDialogFabrik& Dialoge, const QString& Klasse, const std::function<void(TPlanDialog&)>& Vorher,
                 const std::function<void(TPlanDialog&)>& Nachher)
{
    // The dialog dies when this function returns, so Nachher has to copy out what the caller
    // needs. It also runs after a cancel, and callers must check the result before using what it
    // read.
    std::unique_ptr<TPlanDialog> Dialog = Dialoge.Erzeugen(Klasse);
    Vorher(*Dialog);
    Dialoge.Aufrufe << Klasse;
    const int Ergebnis = Dialog->ShowModal();
    Nachher(*Dialog);
    return Ergebnis;
}

// A file dialog of the factory on Daten; true with Daten.FileName when a file was chosen.
bool DateiWaehlen(TDialogFabrik& Dialoge, const QString& Klasse, TDateiDialogDaten& Daten)
{
    // Daten keeps its old FileName unless the dialog ended with mrOk and a name. A dialog of
    // another class fails the cast, leaves Gewaehlt empty and so counts as a cancel.
    QString Gewaehlt;
    const int Ergebnis = DialogZeigen(
        Dialoge, Klasse,
        [&](TPlanDialog& D) {
            if (auto* Datei = dynamic_cast<TDateiDialog*>(&D))
                Datei->Daten = Daten;
        },
        [&](TPlanDialog& D) {
            if (auto* Datei = dynamic_cast<TDateiDialog*>(&D))
                Gewaehlt = Datei->Daten.FileName;
        });
    if (Ergebnis != mrOk || Gewaehlt.isEmpty())
        return false;
    Daten.FileName = Gewaehlt;
    return true;
}

}  // namespace

QString TPlanSitzung::BildDateiName(int BildNr) const
{
    // Booking 120 with picture number 23 gives Photo120_23.cmp in the Photos folder. The name
    // depends on the booking shown, so it must be built while that booking is current.
    return JoinPath(Settings.DatenPfad, QStringLiteral("Photos"),
                    QStringLiteral("Photo%1_%2.cmp").arg(GezeigteBuchung()).arg(BildNr));
}

void TPlanSitzung::BildLaden(int Slot)
{
    TPicture& Bild = ImgBild[Slot - 1];
    // Cleared before anything is checked, so a slot without a booking, number or file does not
    // keep the previous picture.
    Bild.Clear();
    if (tblBuchung.Active() && !tblBuchung.IsEmpty()) {
        const TField& Photo = PhotoFeld(*this, Slot);
        const QString Datei = Photo.IsNull() ? QString() : Vorhanden(BildDateiName(Photo.AsInteger()));
        if (!Datei.isEmpty()) {
            // A picture that cannot be read leaves its slot empty and the
            // booking usable; the user learns which file it is, once.
            try {
                // EInvalidGraphic alone is handled here; another exception passes to the caller.
                LoadLeadInImage(Datei, Bild);
            } catch (const EInvalidGraphic& E) {
                Bild.Clear();
                if (!UnlesbareBilder.contains(Datei)) {
                    // Noted before the message is shown, so a reload while the dialog is open does
                    // not report the same file again.
                    UnlesbareBilder.insert(Datei);
                    MessageBeep(TBeepKind::Warning);
                    MessageDlg(E.Message(), mtWarning, mbOK);
                }
            }
        }
    }
    Anzeige.Melden();
}

void TPlanSitzung::BilderNeuLaden()
{
    for (int k = 1; k <= 4; ++k)
        BildLaden(k);
}

// ---------------------------------------------------------------------------
// Capture and import

void TPlanSitzung::BtnBild1234TwainClick(int Slot)
{
    bool Serie = false;
    // The mark was set by the call for the preceding slot of a series. It is taken back at once,
    // so a capture that ends early does not leave the slot marked for its next click.
    const bool Fortsetzung = KameraTag[Slot - 1] != 0;
    if (Fortsetzung) {
        KameraTag[Slot - 1] = 0;
        // Slot 4 is never asked about a series, as no slot follows it.
        Serie = true;
    } else if (Slot <= 3) {
        MessageBeep(TBeepKind::Question);
        Serie = MessageDlg(QStringLiteral("Sollen automatisch mehrere Bilder aufgenommen werden?"), mtConfirmation,
                           mbYes | mbNo) == mrYes;
    }

    // The tens hold the level and the last digit the slot: level 2, slot 3 gives 23. With slots 1
    // to 4, two levels never share a number.
    const int N = AktuelleEbene() * 10 + Slot;
    // Declared outside the try block, because the file must outlive it until BildRegistrieren has
    // taken it over.
    TDateiWeg Neu;
    try {
        TScanner& Quelle = Scanner();
        if (!Quelle.IsAvailable()) {
            Hinweis(KeinGeraet);
            return;
        }
        // Within a series the device chosen for the first slot stays in use.
        if (!Fortsetzung) {
            const auto Waehlen = [this](const QList<TScanGeraet>& Geraete) {
                int Gewaehlt = -1;
                const int Ergebnis = DialogZeigen(
                    Dialoge, QStringLiteral("TdlgGeraetWahl"),
                    [&](TPlanDialog& D) {
                        // The captions keep the order of Geraete, so the index chosen in the
                        // dialog is also the index of the device.
                        if (auto* Wahl = dynamic_cast<TGeraetWahlDialog*>(&D))
                            for (const TScanGeraet& G : Geraete)
                                Wahl->Geraete << QStringLiteral("%1 %2 (%3)").arg(G.Hersteller, G.Modell, G.Art);
                    },
                    [&](TPlanDialog& D) {
                        if (auto* Wahl = dynamic_cast<TGeraetWahlDialog*>(&D))
                            Gewaehlt = Wahl->Gewaehlt;
                    });
                // A cancelled dialog yields -1 whatever was marked in the list.
                return Ergebnis == mrOk ? Gewaehlt : -1;
            };
            if (Quelle.SelectSource(Waehlen) < 1)
                return;
        }
        QImage Aufnahme;
        // A capture without a result ends silently and also ends a series, as the next slot is
        // started further down.
        if (Quelle.Acquire(Settings.Twain16Bit, Aufnahme) < 1)
            return;
        TPicture Bild;
        // Brought to 24 bits per pixel to match the depth the file is saved with below.
        Bild.SetBitmap(TBitmap(Aufnahme.convertToFormat(QImage::Format_RGB888), pf24bit));
        // The path is set before saving, so a file left half written by an exception is removed
        // too. The suffix keeps the slot's present file untouched until the tables are posted.
        Neu.Pfad = BildDateiName(N) + QStringLiteral(".neu");
        SaveImageInLead(Bild, Neu.Pfad, 24, 0);
    } catch (const std::exception&) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QuelleFehler, mtWarning, mbOK);
        return;
    }
    // Called outside the try block, so a failed post or rename reaches the caller with its own
    // error and not as a source that could not be imported.
    BildRegistrieren(Slot, N, Neu.Pfad);
    Neu.Pfad.clear();
    if (Serie && Slot < 4) {
        // KameraTag counts from 0, so index Slot belongs to the next slot. A series begun at slot
        // 2 fills 2, 3 and 4 unless a capture is cancelled or fails.
        KameraTag[Slot] = 1;
        BtnBild1234TwainClick(Slot + 1);
    }
}

void TPlanSitzung::InitOpenDialog()
{
    od.Title = QStringLiteral("Bilder");
    od.InitialDir = OpenUserIni()->ReadString(QStringLiteral("Vorgaben"), QStringLiteral("Bildpfad"),
                                              Settings.ProgramPath);
    // od is kept between calls and still holds the file chosen last.
    od.FileName.clear();
    od.DefaultExt = QStringLiteral("bmp");
    od.Filter = QStringLiteral("Bilder (*.bmp,*.jpg)|*.bmp;*.jpg");
    od.MussExistieren = true;
}

void TPlanSitzung::BtnBild1234OpenClick(int Slot)
{
    InitOpenDialog();
    if (!DateiWaehlen(Dialoge, QStringLiteral("TOpenDialog"), od))
        return;
    SavePicturePath(QFileInfo(od.FileName).absolutePath());

    const int N = AktuelleEbene() * 10 + Slot;
    TDateiWeg Neu;
    try {
        TPicture Bild;
        const QFileInfo Datei(od.FileName);
        // Compared in upper case, so Foto.jpg and Foto.JPG both take the detour through a bitmap;
        // other endings are loaded directly.
        if (QStringLiteral(".") + Datei.suffix().toUpper() == QStringLiteral(".JPG")) {
            // The guard removes the intermediate bitmap when this block ends, by which time Bild
            // has been loaded from it. That also holds when the conversion throws.
            TDateiWeg Zwischen{JoinPath(Settings.DatenPfad, QStringLiteral("Photos"),
                                        Datei.completeBaseName() + QStringLiteral("Temp.bmp"))};
            // Serves to reach the handler below, which shows the message and leaves the slot as it
            // was.
            if (!JpegToBitmap(od.FileName, Zwischen.Pfad))
                throw Exception(DateiFehler);
            Bild.LoadFromFile(Zwischen.Pfad);
        } else {
            Bild.LoadFromFile(od.FileName);
        }
        Neu.Pfad = BildDateiName(N) + QStringLiteral(".neu");
        SaveImageInLead(Bild, Neu.Pfad, 24, 0);
    } catch (const std::exception&) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(DateiFehler, mtWarning, mbOK);
        return;
    }
    // As with a capture, outside the try block, so errors while registering keep their own text.
    BildRegistrieren(Slot, N, Neu.Pfad);
    Neu.Pfad.clear();
}

int TPlanSitzung::AlteBildNr(int Slot) const
{
    // The cast serves reading only. A NULL field is returned as 0, so callers that must tell the
    // two apart have to test the field itself.
    const TField& Photo = const_cast<TPlanSitzung*>(this)->tblBuchung.FieldByName(QStringLiteral("Photo%1").arg(Slot));
    return Photo.IsNull() ? 0 : Photo.AsInteger();
}

// A number still shown by a slot of the booking or kept by the supplement
// record of another level.
bool TPlanSitzung::BildNrBenutzt(int BildNr) const
{
    // BildRegistrieren asks after posting the new number, so the slot just changed no longer
    // counts for its former one.
    for (int k = 1; k <= 4; ++k)
        if (AlteBildNr(k) == BildNr)
            return true;
    // A cursor of its own leaves the position and range of tblBuchZus alone.
    TTable Zus;
    Zus.SetDatabaseName(QStringLiteral("Daruze"));
    Zus.SetTableName(QStringLiteral("BUCHZUS.DB"));
    Zus.SetIndexFieldNames(QStringLiteral("Buchungs-Nr;PlanungNr"));
    Zus.Open();
    const int b = GezeigteBuchung();
    const int L = AktuelleEbene();
    // Only the first index field is bounded, which takes in the rows of all levels of the booking.
    Zus.SetRange({b}, {b});
    for (Zus.First(); !Zus.Eof(); Zus.Next()) {
        if (Zus.FieldByName(QStringLiteral("PlanungNr")).AsInteger() == L)
            continue;  // the level shown keeps its numbers in the booking
        for (int k = 1; k <= 4; ++k) {
            const TField& F = Zus.FieldByName(QStringLiteral("Photo%1").arg(k));
            if (!F.IsNull() && F.AsInteger() == BildNr)
                return true;
        }
    }
    return false;
}

// The new picture, written to Neu, becomes the picture N of the slot: the
// booking and the slot's row are posted first, then the file takes its place.
// A refused post leaves booking, row and slot as they were. The slot's row
// starts anew with empty texts, as the picture it described is gone from the
// slot; the former picture's file is never deleted here, so a capture can
// cost no one a photograph.
void TPlanSitzung::BildRegistrieren(int Slot, int N, const QString& Neu)
{
    // Removes the new file if a post or the rename below throws.
    TDateiWeg Weg{Neu};
    TTable& Zeile = SlotTabelle(*this, Slot);
    const int b = GezeigteBuchung();
    // Must be read before the field is overwritten; both the way back and the removal of the old
    // row need it.
    const int Alt = AlteBildNr(Slot);
    {
        // Changes already pending are posted on their own, so that undoing the picture number
        // further down does not touch them.
        if (InBearbeitung(tblBuchung))
            tblBuchung.Post();
        tblBuchung.Edit();
        PhotoFeld(*this, Slot).SetAsInteger(N);
        tblBuchung.Post();
        try {
            TabelleOeffnen(Zeile);
            Zeile.Refresh();
            if (Zeile.IsEmpty()) {
                Zeile.Append();
                Zeile.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(b);
                Zeile.FieldByName(QStringLiteral("Bild-Nr")).SetAsInteger(N);
            } else {
                Zeile.Edit();
                // Filling the same slot again on the same level gives the same number, such as 23
                // for level 2, slot 3. The row found then still carries the texts of the picture
                // being replaced.
                if (Alt == N) {
                    Zeile.FieldByName(QStringLiteral("Kategorie")).Clear();
                    Zeile.FieldByName(QStringLiteral("Bemerkung")).Clear();
                }
            }
            Zeile.Post();
        } catch (...) {
            // The row's edit is dropped first, then the booking gets its former number back. An
            // Alt of 0 stood for an empty field and is restored as NULL, not as the number 0.
            if (InBearbeitung(Zeile))
                Zeile.Cancel();
            tblBuchung.Edit();
            if (Alt != 0)
                PhotoFeld(*this, Slot).SetAsInteger(Alt);
            else
                PhotoFeld(*this, Slot).Clear();
            tblBuchung.Post();
            if (Zeile.Active())
                Zeile.Refresh();
            throw;
        }
    }

    const QString Ziel = BildDateiName(N);
    // QFile::rename does not overwrite, so a file of that name has to go first, also one spelled
    // in other case.
    if (const QString Bisher = Vorhanden(Ziel); !Bisher.isEmpty())
        QFile::remove(Bisher);
    if (!QFile::rename(Neu, Ziel))
        throw EInOutError(QStringLiteral("Die Bilddatei %1 konnte nicht geschrieben werden.").arg(NativePath(Ziel)));
    // The file now lives under its final name, so there is nothing left to remove.
    Weg.Pfad.clear();

    // The former picture's row goes once nothing names it any more; its
    // file stays on disk.
    if (Alt != 0 && Alt != N && !BildNrBenutzt(Alt)) {
        TTable Bilder;
        PhotoTabelle(Bilder);
        Bilder.Open();
        if (Bilder.FindKey({b, Alt}))
            Bilder.Delete();
    }
    // The slot tables are separate cursors on the same rows and would otherwise show the state
    // before the changes.
    for (int k = 1; k <= 4; ++k)
        if (SlotTabelle(*this, k).Active())
            SlotTabelle(*this, k).Refresh();
    // Read back from the stored file, so the slot shows what a later BildLaden will show.
    LoadLeadInImage(Ziel, ImgBild[Slot - 1]);
    Anzeige.Melden();
}

// ---------------------------------------------------------------------------
// Export, delete, full view

void TPlanSitzung::BtnBild1234SaveClick(int Slot)
{
    const TPicture& Bild = ImgBild[Slot - 1];
    if (!Bild.HasGraphic() || Bild.Image().isNull()) {
        Hinweis(QStringLiteral("Es ist kein Bild zum Speichern vorhanden!"));
        return;
    }
    sd.Title = QStringLiteral("Bild speichern");
    sd.Filter = QStringLiteral("Bilder (*.bmp)|*.bmp");
    sd.DefaultExt = QStringLiteral("bmp");
    sd.UeberschreibenFragen = true;
    sd.MussExistieren = true;
    if (!DateiWaehlen(Dialoge, QStringLiteral("TSaveDialog"), sd))
        return;
    const TBitmap Bmp = Bild.GetBitmap();
    // A pixel format without a bit count gives 0 and is written with 24 bits.
    const int Bits = BitsOfPixelFormat(Bmp.PixelFormat());
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed export
    // leaves an existing file as it was.
    QSaveFile Datei(sd.FileName);
    if (!Datei.open(QIODevice::WriteOnly) || Datei.write(EncodeBmp(Bmp.Image(), Bits ? Bits : 24)) < 0 ||
        !Datei.commit())
        throw EFCreateError(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(NativePath(sd.FileName)));
}

void TPlanSitzung::BtnBild1234DeleteClick(int Slot)
{
    const int n = AlteBildNr(Slot);
    // AlteBildNr gives 0 for an empty field as well as for a stored 0; the IsNull test lets a
    // stored 0 still count as a picture number.
    const QString Datei = n != 0 || !PhotoFeld(*this, Slot).IsNull() ? Vorhanden(BildDateiName(n)) : QString();
    if (Datei.isEmpty()) {
        Hinweis(QStringLiteral("Es ist kein Bild zum Löschen vorhanden!"));
        return;
    }
    MessageBeep(TBeepKind::Question);
    if (MessageDlg(QStringLiteral("Möchten Sie das Bild Nr. %1 wirklich löschen?").arg(n), mtConfirmation,
                   mbYes | mbNo) != mrYes)
        return;
    const int b = GezeigteBuchung();
    {
        if (!InBearbeitung(tblBuchung))
            tblBuchung.Edit();
        // Clears every slot that shows this number, not just the one clicked, since they share the
        // one file about to be removed.
        for (int j = 1; j <= 4; ++j) {
            TField& Photo = PhotoFeld(*this, j);
            if (Photo.IsNull() || Photo.AsInteger() != n)
                continue;
            Photo.Clear();
            ImgBild[j - 1].Clear();
        }
        {
            TTable Bilder;
        PhotoTabelle(Bilder);
            Bilder.Open();
            if (Bilder.FindKey({b, n}))
                Bilder.Delete();
        }
        // The supplement records of the levels name pictures too and would otherwise point to a
        // deleted one.
        PhotoVerweiseLoeschen(b, n);
        tblBuchung.Post();
    }
    // The file goes last: if a table step above throws, the photograph is still on disk.
    QFile::remove(Datei);
    for (int k = 1; k <= 4; ++k)
        if (SlotTabelle(*this, k).Active())
            SlotTabelle(*this, k).Refresh();
    Anzeige.Melden();
}

void TPlanSitzung::PhotoVerweiseLoeschen(int Buchung, int BildNr)
{
    TabelleOeffnen(tblBuchZus);
    // Lifts the range and drops an open edit on every way out, since tblBuchZus is shared by the
    // session. Exceptions are swallowed because one leaving a destructor would end the program.
    struct TBereichWeg {
        TTable& T;
        ~TBereichWeg()
        {
            try {
                if (InBearbeitung(T))
                    T.Cancel();
                T.CancelRange();
            } catch (...) {
            }
        }
    } Weg{tblBuchZus};
    tblBuchZus.SetRange({Buchung}, {Buchung});
    for (tblBuchZus.First(); !tblBuchZus.Eof(); tblBuchZus.Next()) {
        bool Geaendert = false;
        for (int k = 1; k <= 4; ++k) {
            TField& F = tblBuchZus.FieldByName(QStringLiteral("Photo%1").arg(k));
            if (F.IsNull() || F.AsInteger() != BildNr)
                continue;
            // Edit starts with the first match, so a row naming the picture in several fields is
            // posted once and a row without a match is not written at all.
            if (!InBearbeitung(tblBuchZus))
                tblBuchZus.Edit();
            F.Clear();
            Geaendert = true;
        }
        if (Geaendert)
            tblBuchZus.Post();
    }
}

void TPlanSitzung::BtnBild1234ZoomClick(int Slot)
{
    const TPicture& Bild = ImgBild[Slot - 1];
    if (!Bild.HasGraphic() || Bild.Image().isNull()) {
        Hinweis(QStringLiteral("Es ist kein Bild zum Anzeigen vorhanden!"));
        return;
    }
    // The full view gets its picture before it is brought to the front and the display is told.
    imgVollbild.Assign(Bild);
    VollbildVorne = true;
    Anzeige.Melden();
}

void TPlanSitzung::ImgBild1234DblClick(int Slot)
{
    // An empty slot offers the import, a filled one the full view.
    const TPicture& Bild = ImgBild[Slot - 1];
    if (!Bild.HasGraphic() || Bild.Image().isNull())
        BtnBild1234OpenClick(Slot);
    else
        BtnBild1234ZoomClick(Slot);
}

void TPlanSitzung::imgVollbildClick()
{
    VollbildVorne = false;
    imgVollbild.Clear();
    Anzeige.Melden();
}

// ---------------------------------------------------------------------------
// Picture blobs for reports

namespace {
// Empties the picture blob in each row of the booking and lets Zeile fill it again. The result is
// true when Zeile reported a picture for at least one row.
template <typename F>
bool BilderDurchgehen(TTable& Bilder, int Buchung, F Zeile)
{
    Bilder.Open();
    // Leaves the table closed and without range or open edit, also when Zeile throws in the middle
    // of a row.
    struct TZu {
        TTable& T;
        ~TZu()
        {
            try {
                if (InBearbeitung(T))
                    T.Cancel();
                T.CancelRange();
                T.Close();
            } catch (...) {
            }
        }
    } Zu{Bilder};
    Bilder.SetRange({Buchung}, {Buchung});
    bool Gefunden = false;
    for (Bilder.First(); !Bilder.Eof(); Bilder.Next()) {
        Bilder.Edit();
        // The cast is unchecked, so Bild must be a blob field in the table passed in.
        auto& Bild = static_cast<TBlobField&>(Bilder.FieldByName(QStringLiteral("Bild")));
        Bild.Clear();
        // Zeile stands on the left of the || on purpose: the other way round it would be skipped
        // for the rows after the first picture found.
        Gefunden = Zeile(Bilder, Bild) || Gefunden;
        Bilder.Post();
    }
    return Gefunden;
}
}  // namespace

bool TPlanSitzung::BilderInDatenbankLaden()
{
    const int b = GezeigteBuchung();
    // A row whose file is missing keeps the empty blob, so reports do not get an outdated picture
    // for it.
    return BilderDurchgehen(tblTPhoto, b, [this](TTable& Bilder, TBlobField& Bild) {
        const QString Datei = Vorhanden(BildDateiName(Bilder.FieldByName(QStringLiteral("Bild-Nr")).AsInteger()));
        if (Datei.isEmpty())
            return false;
        LoadLeadInDB(Datei, Bild);
        return true;
    });
}

void TPlanSitzung::BilderAusDatenbankEntfernen()
{
    // The callback adds nothing, so the clearing done for each row is the whole effect.
    BilderDurchgehen(tblTPhoto, GezeigteBuchung(), [](TTable&, TBlobField&) { return false; });
}
