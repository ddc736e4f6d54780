/*
 * Writes the shown booking as an order in one container and reads such an order back into a
 * booking. AuftragSchreiben collects the sections in an ini file, copies them as text, turns the
 * pictures into JPEG files and packs text and pictures; its working files are removed on success
 * and on failure. AuftragLesen goes through the sections of an ini file with the pictures beside
 * it, head data first, since later steps take the level and the cost bearers from the booking.
 * Plan, position and material rows already stored under their key stay untouched.
 */
#include "documents/Auftrag.h"

#include "platform/os/FileReplace.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "patients/Austausch.h"
#include "patients/AustauschBilder.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/os/Cp1252.h"
#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"
#include "platform/os/Format.h"
#include "platform/os/TDateTime.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QString Daruze = S("Daruze");
const QString VozevaRaved = S("VozevaRaved");
const QString ZahnIndexOrdnung = S("Buchung;PlanungNr;Zahn;ZahnIndex");
const QString GruppenOrdnung = S("Buchung;PlanungNr;Zahn;Gruppe");
const QString Anzahl = S("Anzahl");
const QString BUCHUNG = S("BUCHUNG"), PATIENT = S("PATIENT"), PATIENTENDATEN = S("PATIENTENDATEN"),
              SENDER = S("SENDER"), KOTR = S("KOTR"), PLANUNG = S("PLANUNG"), PLANWAHL = S("PLANWAHL"),
              MATERIAL = S("MATERIAL"), TERMINE = S("TERMINE"), BILDER = S("BILDER");

// The fields of a plan record in the order the file lists them.
const char* const PlanFelder[] = {"Jumbo",       "PlanungNr", "Planung",    "Gruppe",        "Funktion", "Aest",
                                  "Zaehne",      "Gold",      "Fertigteile", "KoTr",         "KoTrPraxis",
                                  "Teleskop",    "TeleskopPrivat", "Punktwert", "Export",     "ExportKasse"};

// Raises instead of handing out a null reference, so callers use the result without a check of
// their own.
TfrmMain& Host()
{
    if (!frmMain)
        throw Exception(S("Das Hauptfenster fehlt."));
    return *frmMain;
}

// Opens a table on an object of the caller's own, so searching and ranging do not move the row the
// session's tables stand on. Values passed to FindKey or SetRange afterwards must follow the field
// order given in Index.
void Cursor(TTable& T, const QString& Datenbank, const char* Tabelle, const char* Index)
{
    T.SetDatabaseName(Datenbank);
    T.SetTableName(S(Tabelle));
    T.SetIndexFieldNames(S(Index));
    T.Open();
}

QString Text(const TDataSet& T, const char* Feld)
{
    const TField* F = T.FindField(S(Feld));
    return F ? F->AsString() : QString();
}

// The text a field is written with: blobs that are pictures or binary data
// have no text form in an ini file and go as empty values.
QString FeldText(const TField& F)
{
    switch (F.DataType()) {
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
        return QString();
    default:
        return F.AsString();
    }
}

// Looks the file up without regard to case and leaves folders alone. A missing file is no error,
// and a failed removal is not reported.
void Entfernen(const QString& Pfad)
{
    QString Da;
    if (FindFileNoCase(Pfad, Da) && QFileInfo(Da).isFile())
        QFile::remove(Da);
}

QString Datei(const QString& Ordner, const QString& Name)
{
    return ResolvePathNoCase(JoinPath(Ordner, Name));
}

QString BildDatei(const QString& Ordner, int N, const char* Endung)
{
    return Datei(Ordner, QStringLiteral("Bild%1.%2").arg(N).arg(QLatin1String(Endung)));
}

// A value of the exchange file into a field: empty clears it, numbers and
// dates are read leniently; anything else raises.
void FeldSetzen(TField& F, const QString& Wert)
{
    // A text of blanks counts as empty too, so the field becomes null rather than 0 or an empty
    // text.
    if (Wert.trimmed().isEmpty()) {
        F.Clear();
        return;
    }
    switch (F.DataType()) {
    case ftFloat:
    case ftCurrency: {
        double Zahl = 0;
        if (!TryParseExchangeFloat(Wert, Zahl))
            throw EConvertError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert.").arg(Wert));
        F.SetAsFloat(Zahl);
        return;
    }
    // A date that cannot be read leniently goes on to SetAsString below, where the field's own
    // conversion has the last word.
    case ftDate: {
        TDateTime Datum = 0;
        if (TryParseExchangeDate(Wert, Datum)) {
            F.SetAsDateTime(Datum);
            return;
        }
        break;
    }
    case ftDateTime: {
        TDateTime Datum = 0;
        if (TryParseExchangeDate(Wert.trimmed(), Datum)) {
            F.SetAsDateTime(Datum);
            return;
        }
        break;
    }
    default:
        break;
    }
    F.SetAsString(Wert);
}

// Picture n of a received order into the booking: the image is written
// beside its place first, the PHOTOS.DB row (the stored one of that number,
// else a new one) is posted, and only then does the image take the place of
// the stored file; any failure before leaves the stored picture and its row
// as they were.
void AuftragsBildUebernehmen(TTable& Photos, TTable& B, int Buchung, int n, const QString& Jpg,
                             const QString& Ordner, const QString& PhotoOrdner, const QString& Kategorie,
                             const QString& Bemerkung)
{
    const QString Bmp = JoinPath(Ordner, QStringLiteral("Bild%1.bmp").arg(n));
    const QString Ziel = Datei(PhotoOrdner, QStringLiteral("Photo%1_%2.cmp").arg(Buchung).arg(n));
    // The new image is built in the target's folder, so the exchange at the end is a rename and
    // not a copy that could break off halfway.
    const QString Neu = Ziel + QStringLiteral(".neu");
    // The destructor runs on each way out, exceptions included. After a successful exchange the
    // name in Neu no longer exists and its removal does nothing.
    struct TAufraeumen {
        QString Bmp, Neu;
        ~TAufraeumen()
        {
            Entfernen(Bmp);
            QFile::remove(Neu);
        }
    } Aufraeumen{Bmp, Neu};
    JpegToBitmap(Jpg, Bmp);
    if (!QDir().mkpath(PhotoOrdner))
        throw EFCreateError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(PhotoOrdner));
    QFile::remove(Neu);
    CopyIntoLead(Bmp, Neu, 24, 0);
    if (!QFileInfo(Neu).isFile())
        throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(Neu));

    if (Photos.FindKey({Buchung, n})) {
        Photos.Edit();
    } else {
        Photos.Append();
        Photos.FieldByName(S("Buchungs-Nr")).SetValue(Buchung);
        Photos.FieldByName(S("Bild-Nr")).SetValue(n);
    }
    // Cancel takes the shared cursor out of the edit state; the caller goes on with the next
    // picture on the same table.
    try {
        FeldSetzen(Photos.FieldByName(S("Kategorie")), Kategorie);
        FeldSetzen(Photos.FieldByName(S("Bemerkung")), Bemerkung);
        Photos.Post();
    } catch (...) {
        Photos.Cancel();
        throw;
    }
    if (!ReplaceFileByRename(Neu, Ziel))
        throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(Ziel));
    if (!InBearbeitung(B))
        B.Edit();
    B.FieldByName(QStringLiteral("Photo%1").arg(n)).SetAsInteger(n);
    // The received JPEG goes last, so a picture that failed earlier keeps its source.
    QFile::remove(Jpg);
}

// The whole text has to be a number: "12 " gives 12, while "12a" and an empty text raise.
// AuftragLesen relies on this to skip a record or to end a section when a value is missing.
int Ganzzahl(const QString& Wert)
{
    bool Ok = false;
    const int N = Wert.trimmed().toInt(&Ok);
    if (!Ok)
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(Wert));
    return N;
}

// The plan search view back on its usual order, also when the write raised.
struct TSuchOrdnung {
    TTable& T;
    explicit TSuchOrdnung(TTable& Tabelle) : T(Tabelle)
    {
        // ZahnIndex as the last index field brings the rows of a tooth in their stored sequence,
        // which AuftragSchreiben numbers as K.
        TabelleOeffnen(T);
        T.SetIndexFieldNames(ZahnIndexOrdnung);
    }
    ~TSuchOrdnung()
    {
        // Each step has its own try: an exception leaving a destructor ends the program, and a
        // failed CancelRange must not keep the usual order from coming back.
        try {
            T.CancelRange();
        } catch (...) {
        }
        try {
            T.SetIndexFieldNames(GruppenOrdnung);
        } catch (...) {
        }
    }
};

// Rebuilds the text from what is read back through Ini: a header in brackets, its lines and a
// blank line per section, with CR LF ends, stored in code page 1252.
void TextKopieSchreiben(TIniFile& Ini, const QString& Ziel)
{
    QString Inhalt;
    const QString Zeilenende = S("\r\n");
    for (const QString& Abschnitt : Ini.ReadSections()) {
        Inhalt += QLatin1Char('[') + Abschnitt + QLatin1Char(']') + Zeilenende;
        for (const QString& Zeile : Ini.ReadSectionValues(Abschnitt))
            Inhalt += Zeile + Zeilenende;
        Inhalt += Zeilenende;
    }
    Entfernen(Ziel);
    WriteFileAtomically(Ziel, UnicodeToCp1252(Inhalt));
}

}  // namespace

// Level, the two tooth digits and the row number come before the field name: level 1, tooth 36,
// second row, "Gold" gives "1362Gold". Levels 0 to 5 and teeth 11 to 48 have a fixed width, so a
// row number of two digits stays readable, as in "13610Gold". Writer and reader both build their
// keys here and must keep doing so.
QString AuftragPlanSchluessel(int Ebene, int Zahn, int K, const QString& Name)
{
    return QStringLiteral("%1%2%3%4").arg(Ebene).arg(Zahn / 10).arg(Zahn % 10).arg(K) + Name;
}

TAuftrag::TAuftrag(TPlanSitzung& S) : Z(S) {}

// ---------------------------------------------------------------------------
// Writing

bool TAuftrag::AuftragSchreiben(const QString& IniDatei, QStringList& Anhaenge)
{
    // Returns true when the container was packed. The JPEG files are added to Anhaenge and left on
    // disk for the caller, while the ini file, the text copy and the bitmaps are cleared away
    // before the return.
    const QString Ordner = NativePath(Settings.AuftragPfad);
    const QString IniPfad = ResolvePathNoCase(NativePath(IniDatei));
    const QString ExpDatei = Datei(Ordner, S("Auftrag.exp"));
    const QString Container = Datei(Ordner, S("AUFTRAG.SVP"));
    // WriteString changes single keys, so an ini file left from another order would mix its
    // entries into this one.
    Entfernen(IniPfad);
    QDir().mkpath(Ordner);

    TSuchOrdnung Ordnung(Z.tblPlanSuch);
    bool Erfolg = false;
    // Declared outside the try block because both clean-up paths need the count to find the
    // bitmaps.
    int Bilder = 0;
    try {
        {
            TIniFile Ini(IniPfad);
            TTable& B = Z.tblBuchung;
            TfrmMain& H = Host();
            const TTable& Beleg = H.tblBelege;
            const int Buchung = Z.GezeigteBuchung();

            // Head data and patient.
            Ini.WriteString(BUCHUNG, S("Nummer"), Text(Beleg, "AufNummer"));
            Ini.WriteString(BUCHUNG, S("PlanungNr"), Text(B, "PlanungNr"));
            Ini.WriteInteger(BUCHUNG, S("Belegart"), Z.PendingVoucherKind);
            Ini.WriteString(PATIENT, S("Nummer"), Text(B, "Patienten-Nr"));
            Ini.WriteString(PATIENT, S("Name"), Text(B, "PatientenName"));
            Ini.WriteString(PATIENT, S("Arbeitsart"), Text(B, "Arbeitsart"));
            Ini.WriteString(PATIENT, S("Zahnfarbe"), Text(Beleg, "Zahnfarbe"));
            Ini.WriteString(PATIENT, S("Datum"), DateToStr(Date()));
            Ini.WriteString(PATIENT, S("RecallHandy"), Z.PendingRecallHandy);
            Ini.WriteString(PATIENT, S("RecallEMail"), Z.PendingRecallEMail);
            Ini.WriteInteger(PATIENT, S("Factoring"), Z.PendingFactoringPartner);
            // Recall data and factoring partner belong to one order: once written they are reset,
            // so the next order does not inherit them.
            Z.PendingRecallHandy.clear();
            Z.PendingRecallEMail.clear();
            Z.PendingFactoringPartner = 0;

            {
                TTable P;
                Cursor(P, Daruze, "PATIENT.DB", "PatNummer");
                const QString Nummer = Text(B, "Patienten-Nr");
                const bool Da = !Nummer.isEmpty() && P.FindKey({Nummer});
                Ini.WriteString(PATIENTENDATEN, S("Vorhanden"), Da ? S("1") : S("0"));
                if (Da)
                    for (int i = 0; i < P.FieldCount(); ++i) {
                        // The field's own name is the key, so AuftragLesen can go by the columns
                        // of its own table and pass over a column that one side lacks.
                        const TField& F = P.Fields(i);
                        Ini.WriteString(PATIENTENDATEN, F.FieldName(), FeldText(F));
                    }
                P.Close();
            }

            {
                const TTable& Param = H.tblParam;
                Ini.WriteString(SENDER, S("Adr0"), Text(Param, "AnschriftText"));
                for (int i = 1; i <= 4; ++i)
                    Ini.WriteString(SENDER, QStringLiteral("Adr%1").arg(i),
                                    Text(Param, QStringLiteral("Labor_%1").arg(i).toUtf8().constData()));
            }

            Ini.WriteString(KOTR, S("KoTrLabKasse"), Text(B, "KoTr"));
            Ini.WriteString(KOTR, S("KoTrLabPrivat"), Text(B, "KoTrPrivat"));
            Ini.WriteString(KOTR, S("KoTrZAKasse"), Text(B, "KoTrPraxis"));
            Ini.WriteString(KOTR, S("KoTrZAPrivat"), Text(B, "KoTrPraxisPrivat"));
            Ini.WriteString(KOTR, S("PW"), Text(Beleg, "Punktwert"));
            Ini.WriteString(KOTR, S("KA"), Text(Beleg, "PatAnteil"));

            // Every plan record of levels 0 to 5 by tooth and row on the tooth.
            TTable& P = Z.tblPlanSuch;
            int Gesamt = 0;
            for (int L = 0; L <= 5; ++L) {
                // Quadrant and position give the tooth number: Q = 3 and T = 6 is tooth 36.
                // AuftragLesen runs through the same numbers, so both loops must change together.
                for (int Q = 1; Q <= 4; ++Q)
                    for (int T = 1; T <= 8; ++T) {
                        const int Zahn = 10 * Q + T;
                        P.SetRange({Buchung, L, Zahn}, {Buchung, L, Zahn});
                        // K starts anew per level and tooth and has no gaps, which AuftragLesen
                        // needs, as it stops at the first K without a Jumbo value.
                        int K = 0;
                        for (P.First(); !P.Eof(); P.Next()) {
                            ++K;
                            ++Gesamt;
                            for (const char* Feld : PlanFelder)
                                Ini.WriteString(PLANUNG, AuftragPlanSchluessel(L, Zahn, K, S(Feld)), Text(P, Feld));
                        }
                        P.CancelRange();
                    }
                // Rewritten after each level with the running total, so the last write holds the
                // sum over the six levels. AuftragLesen finds the records by their keys and does
                // not read it.
                Ini.WriteInteger(PLANUNG, Anzahl, Gesamt);
            }

            {
                TTable W;
                Cursor(W, Daruze, "GZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
                W.SetRange({Buchung}, {Buchung});
                int N = 0;
                for (W.First(); !W.Eof(); W.Next()) {
                    ++N;
                    for (const char* Feld : {"Jumbo", "Liste", "Nummer", "Zahn", "PlanungNr"})
                        Ini.WriteString(PLANWAHL, QString::number(N) + S(Feld), Text(W, Feld));
                }
                Ini.WriteInteger(PLANWAHL, Anzahl, N);
                W.Close();
            }

            {
                TTable M;
                Cursor(M, Daruze, "GZSMaterial.db", "BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer");
                M.SetRange({Buchung}, {Buchung});
                int N = 0;
                for (M.First(); !M.Eof(); M.Next()) {
                    ++N;
                    // LaborNr is not among the fields: AuftragLesen puts in the laboratory of the
                    // receiving booking.
                    for (const char* Feld : {"PlanungNr", "Kostentraeger", "Liste", "Nummer", "Menge"})
                        Ini.WriteString(MATERIAL, QString::number(N) + S(Feld), Text(M, Feld));
                }
                M.CancelRange();
                Ini.WriteInteger(MATERIAL, Anzahl, N);
                M.Close();
            }

            {
                // The host's own table is read here, not a separate cursor, so its current row set
                // is what goes out and it stands at the end afterwards. A closed table gives the
                // count 0.
                TTable& Ter = H.tblTTermine;
                int N = 0;
                if (Ter.Active())
                    for (Ter.First(); !Ter.Eof(); Ter.Next()) {
                        ++N;
                        Ini.WriteString(TERMINE, QString::number(N) + S("Text"), Text(Ter, "Bemerkung"));
                        Ini.WriteString(TERMINE, QString::number(N) + S("KdnAus"), Text(Ter, "KundeAus"));
                    }
                Ini.WriteInteger(TERMINE, Anzahl, N);
            }

            {
                TTable Photos;
                Cursor(Photos, Daruze, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
                try {
                    for (int Slot = 1; Slot <= 4; ++Slot) {
                        // The booking's field holds the Bild-Nr, which need not equal the slot. An
                        // empty slot or one without a PHOTOS.DB row is passed over and takes no
                        // number: with slots 1 and 3 filled, the order has pictures 1 and 2.
                        const TField& Nr = B.FieldByName(QStringLiteral("Photo%1").arg(Slot));
                        if (Nr.IsNull() || !Photos.FindKey({Buchung, Nr.AsInteger()}))
                            continue;
                        // Counted before the file is looked at, so texts and file names share the
                        // number even when the image is missing; the packing loop below then skips
                        // that number.
                        ++Bilder;
                        Ini.WriteString(BILDER, QString::number(Bilder) + S("Kategorie"), Text(Photos, "Kategorie"));
                        Ini.WriteString(BILDER, QString::number(Bilder) + S("Bemerkung"), Text(Photos, "Bemerkung"));
                        const QString Quelle = Datei(NativePath(Settings.DatenPfad),
                                                     QStringLiteral("Photos/Photo%1_%2.cmp").arg(Buchung).arg(Nr.AsInteger()));
                        if (QFileInfo(Quelle).isFile())
                            CopyIntoBMP(Quelle, JoinPath(Ordner, QStringLiteral("Bild%1.bmp").arg(Bilder)), 24);
                    }
                } catch (const std::exception&) {
                    // A picture that fails ends the pictures; those counted so far go.
                }
                Ini.WriteInteger(BILDER, Anzahl, Bilder);
                Photos.Close();
            }

            TextKopieSchreiben(Ini, ExpDatei);
        }

        Z.NachrichtenVerarbeiten();
        // An older container must not survive a failed pack: it would be
        // mailed as if it were this order.
        Entfernen(Container);
        try {
            for (int N = 1; N <= Bilder; ++N) {
                // Bitmaps are replaced by JPEG files, and a file enters Anhaenge only after its
                // conversion went through.
                const QString Bmp = BildDatei(Ordner, N, "bmp");
                if (!QFileInfo(Bmp).isFile())
                    continue;
                const QString Jpg = JoinPath(Ordner, QStringLiteral("Bild%1.jpg").arg(N));
                Entfernen(Jpg);
                BitmapToJpeg(Bmp, Jpg, 100);
                QFile::remove(Bmp);
                Anhaenge << Jpg;
            }
            // The callback is optional and runs when the JPEG files exist and the container does
            // not yet. A std::exception from it is handled like one from packing.
            if (VorDemPacken)
                VorDemPacken();
            Erfolg = PackContainer(ExpDatei, Anhaenge, JoinPath(Ordner, S("AUFTRAG.SVP")));
            if (!Erfolg)
                Entfernen(Container);
        } catch (const std::exception&) {
            // Erfolg is still false here, so the caller gets false along with the message. A pack
            // that merely returns false removes the container without a message.
            Entfernen(Container);
            ShowMessage(S("Die Dateien konnten nicht komprimiert werden"));
        }
    } catch (...) {
        // A failure while collecting the data takes the working files with it and goes on to the
        // caller, who has to report it.
        for (int N = 1; N <= Bilder; ++N)
            Entfernen(BildDatei(Ordner, N, "bmp"));
        Entfernen(IniPfad);
        Entfernen(ExpDatei);
        throw;
    }
    for (int N = 1; N <= Bilder; ++N)
        Entfernen(BildDatei(Ordner, N, "bmp"));
    Entfernen(IniPfad);
    Entfernen(ExpDatei);
    return Erfolg;
}

// ---------------------------------------------------------------------------
// Reading

void TAuftrag::AuftragLesen(const QString& IniDatei)
{
    // Input pending on the booking is posted first, so it is saved apart from the import and a
    // later failure does not discard it.
    TTable& B = Z.tblBuchung;
    if (InBearbeitung(B))
        B.Post();
    B.Edit();
    const QString IniPfad = ResolvePathNoCase(NativePath(IniDatei));
    const QString Ordner = QFileInfo(IniPfad).absolutePath();
    TIniFile Ini(IniPfad);
    auto Wert = [&Ini](const QString& Abschnitt, const QString& Schluessel, const QString& Vorgabe = QString()) {
        return Ini.ReadString(Abschnitt, Schluessel, Vorgabe);
    };
    auto Setzen = [](TDataSet& T, const char* Feld, const QVariant& W) { T.FieldByName(S(Feld)).SetValue(W); };

    // Head data: a failure skips the rest of the step.
    try {
        Setzen(B, "KoTr", Ini.ReadInteger(KOTR, S("KotrLabKasse"), 0));
        Setzen(B, "KoTrPraxis", Ini.ReadInteger(KOTR, S("KotrZAKasse"), 0));
        Setzen(B, "KoTrPrivat", Ini.ReadInteger(KOTR, S("KotrLabPrivat"), 0));
        Setzen(B, "KoTrPraxisPrivat", Ini.ReadInteger(KOTR, S("KotrZAPrivat"), 0));
        FeldSetzen(B.FieldByName(S("Patienten-Nr")), Wert(PATIENT, S("Nummer")));
        // A file without a level puts the booking on level 2.
        Setzen(B, "PlanungNr", Ini.ReadInteger(BUCHUNG, S("PlanungNr"), 2));
        FeldSetzen(B.FieldByName(S("PatientenName")), Wert(PATIENT, S("Name")));
        FeldSetzen(B.FieldByName(S("Arbeitsart")), Wert(PATIENT, S("Arbeitsart")));
        B.Post();
    } catch (const std::exception&) {
    }
    // A successful Post ended the edit state. It is opened again, as the picture step still writes
    // the Photo fields.
    if (!InBearbeitung(B)) {
        try {
            B.Edit();
        } catch (const std::exception&) {
        }
    }
    const int Buchung = Z.GezeigteBuchung();

    // The patient, only when the practice has none of that number.
    if (Ini.ReadInteger(PATIENTENDATEN, S("Vorhanden"), 0) > 0) {
        const QString Nummer = B.FieldByName(S("Patienten-Nr")).AsString();
        TTable P;
        Cursor(P, Daruze, "PATIENT.DB", "PatNummer");
        // An existing patient is left as is; an order does not overwrite the practice's own data.
        // Without a number no patient is created.
        if (!Nummer.isEmpty() && !P.FindKey({Nummer})) {
            P.Append();
            try {
                P.FieldByName(S("PatNummer")).SetAsString(Wert(PATIENT, S("Nummer")));
            } catch (const std::exception&) {
            }
            // The loop starts behind field 0, and PatNummer is passed over wherever it stands,
            // having been set above from the head data.
            for (int i = 1; i < P.FieldCount(); ++i) {
                TField& F = P.Fields(i);
                if (F.FieldName().compare(S("PatNummer"), Qt::CaseInsensitive) == 0)
                    continue;
                const QString W = Wert(PATIENTENDATEN, F.FieldName());
                // Pictures and binary fields were written as empty texts; skipping them keeps the
                // value of the new row instead of clearing it.
                if (W.isEmpty())
                    continue;
                try {
                    FeldSetzen(F, W);
                } catch (const std::exception&) {
                }
            }
            try {
                P.Post();
            } catch (const std::exception&) {
                P.Cancel();
            }
        }
        P.Close();
    }

    // The current cost bearers.
    {
        // Taken from the booking rather than from the file, so the steps below work with what the
        // head step really set.
        const int KoTr = B.FieldByName(S("KoTr")).AsInteger();
        const int KoTrPraxis = B.FieldByName(S("KoTrPraxis")).AsInteger();
        try {
            TabelleOeffnen(Z.tblZaGZSKoTr);
            TOrdnung Ordnung(Z.tblZaGZSKoTr, S("Counter"));
            Z.tblZaGZSKoTr.FindKey({KoTrPraxis});
        } catch (const std::exception&) {
        }
        // New records and materials take their cost bearers from the
        // catalogue's current rows.
        if (GzsDB) {
            for (const auto& [Tabelle, Counter] : {std::pair{&GzsDB->tblKoTr, KoTr}, {&GzsDB->tblKoTrPraxis, KoTrPraxis}}) {
                try {
                    TabelleOeffnen(*Tabelle);
                    Tabelle->Locate(S("Counter"), Counter, 0);
                } catch (const std::exception&) {
                }
            }
        }
        Z.ImportKoTr = KoTr;
        Z.ImportKoTrPraxis = KoTrPraxis;
        Z.ImportKoTrPrivat = B.FieldByName(S("KoTrPrivat")).AsInteger();
        Z.ImportKoTrPraxisPrivat = B.FieldByName(S("KoTrPraxisPrivat")).AsInteger();
    }

    // Point value and share class, together.
    {
        TTable& Beleg = Host().tblBelege;
        if (!InBearbeitung(Beleg))
            Beleg.Edit();
        try {
            // Both values are converted before either is set, so an unreadable one leaves the
            // voucher's pair unchanged. A missing PW counts as 1, a missing KA as 0.
            double PW = 0, KA = 0;
            if (!TryParseExchangeFloat(Wert(KOTR, S("PW"), S("1")), PW) ||
                !TryParseExchangeFloat(Wert(KOTR, S("KA"), S("0")), KA))
                throw EConvertError(S("Punktwert oder Kassenanteil ungültig"));
            Beleg.FieldByName(S("Punktwert")).SetAsFloat(PW);
            Beleg.FieldByName(S("PatAnteil")).SetAsFloat(KA);
        } catch (const std::exception&) {
        }
    }

    const int Aktuell = B.FieldByName(S("PlanungNr")).AsInteger();
    // With the booking on level 3, levels 0 and 1 stay as they are while 2, 4 and 5 become 3. The
    // plan records below do not go through this rule.
    auto Stufe = [Aktuell](int Ebene) { return Ebene <= 1 ? Ebene : Aktuell; };

    // Plan records: the writer's ranges, every row of a tooth until its
    // Jumbo key is missing.
    {
        // -1 means no restriction, also for a missing or unreadable entry. AuftragSchreiben does
        // not write this key.
        int Nur = -1;
        try {
            Nur = Ganzzahl(Wert(BUCHUNG, S("OnlyPlanungNr"), S("-1")));
        } catch (const std::exception&) {
            Nur = -1;
        }
        TTable P;
        Cursor(P, Daruze, "GZSPlanung.db", "Buchung;PlanungNr;Zahn;Planung;Jumbo");
        TTable Sym;
        Cursor(Sym, VozevaRaved, "GZSJumSym.DB", "Counter");
        bool Gelesen = false;
        for (int L = 0; L <= 5; ++L)
            for (int Q = 1; Q <= 4; ++Q)
                for (int T = 1; T <= 8; ++T) {
                    const int Zahn = 10 * Q + T;
                    // The loop has no upper bound; the first row without a Jumbo text ends it.
                    // Every continue below goes on with K + 1, so a skipped record does not hide
                    // those after it.
                    for (int K = 1;; ++K) {
                        auto Feld = [&](const char* Name, const QString& Vorgabe = QString()) {
                            return Wert(PLANUNG, AuftragPlanSchluessel(L, Zahn, K, S(Name)), Vorgabe);
                        };
                        const QString Jumbo = Feld("Jumbo");
                        if (Jumbo.isEmpty())
                            break;
                        try {
                            // The level comes from the record; L serves to find its keys. A record
                            // without a level yields -1 and is skipped.
                            int Ebene = Ganzzahl(Feld("PlanungNr", S("-1")));
                            if (Ebene < 0)
                                continue;
                            if (Nur >= 0) {
                                if (Ebene != Nur)
                                    continue;
                                // With Nur = 2 and the booking on level 3, a record of level 2 is
                                // stored on level 3 and records of other levels are left out.
                                Ebene = Aktuell;
                            }
                            const int Planung = Ganzzahl(Feld("Planung"));
                            const int JumboNr = Ganzzahl(Jumbo);
                            // A record already stored under this key is left unchanged, so reading
                            // the same order twice adds no duplicates.
                            if (P.FindKey({Buchung, Ebene, Zahn, Planung, JumboNr}))
                                continue;
                            P.Append();
                            try {
                                Setzen(P, "Buchung", Buchung);
                                Setzen(P, "Zahn", Zahn);
                                Setzen(P, "Planung", Planung);
                                Setzen(P, "Jumbo", JumboNr);
                                for (const char* Name : {"Gruppe", "Aest", "Funktion", "Gold", "Zaehne", "Fertigteile",
                                                         "KoTr", "KoTrPraxis", "TeleskopPrivat", "Teleskop"})
                                    FeldSetzen(P.FieldByName(S(Name)), Feld(Name));
                                Setzen(P, "PlanungNr", Ebene);
                                // The row number in the file becomes ZahnIndex, so the sequence of
                                // the rows on a tooth survives the transfer.
                                Setzen(P, "ZahnIndex", K);
                                Setzen(P, "Defekt", Z.DefektVorgabe);
                                // Export follows the symbol table of this installation, looked up
                                // by Planung, and not the value in the file. Without a match it is
                                // not set here.
                                if (Sym.FindKey({Planung}))
                                    Setzen(P, "Export", Sym.FieldByName(S("PlanungExport")).AsString());
                                P.Post();
                            } catch (...) {
                                // P is shared by the whole loop and must leave the insert state
                                // before the next record; the rethrow reaches the handler that
                                // drops this one.
                                P.Cancel();
                                throw;
                            }
                            Gelesen = true;
                        } catch (const std::exception&) {
                            // This record only.
                        }
                    }
                }
        if (Gelesen)
            Z.SummenVeraltet = true;
        // The rows were written through P, a separate cursor, so the session's table has to reread
        // them.
        if (Z.tblPlanung.Active())
            Z.tblPlanung.Refresh();
    }

    // Optional positions: levels 0 and 1 stay, the others go to the current one.
    {
        TTable W;
        Cursor(W, Daruze, "GZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer");
        // Without a count one entry is tried; its missing Jumbo raises and ends the section at
        // once.
        const int N = Ini.ReadInteger(PLANWAHL, Anzahl, 1);
        try {
            for (int n = 1; n <= N; ++n) {
                const QString R = QString::number(n);
                const int Ebene = Stufe(Ganzzahl(Wert(PLANWAHL, R + S("PlanungNr"), S("0"))));
                const int Jumbo = Ganzzahl(Wert(PLANWAHL, R + S("Jumbo")));
                const int Zahn = Ganzzahl(Wert(PLANWAHL, R + S("Zahn")));
                const int Liste = Ganzzahl(Wert(PLANWAHL, R + S("Liste")));
                const QString Nummer = Wert(PLANWAHL, R + S("Nummer"));
                // The level rule can bring two entries together: the same position on levels 2 and
                // 4 lands on the current level both times, and the second is skipped.
                if (W.FindKey({Buchung, Ebene, Jumbo, Zahn, Liste, Nummer}))
                    continue;
                try {
                    ZeileAnfuegen(W, {{"Buchung", Buchung},
                                      {"PlanungNr", Ebene},
                                      {"Jumbo", Jumbo},
                                      {"Zahn", Zahn},
                                      {"Liste", Liste},
                                      {"Nummer", Nummer}});
                } catch (const std::exception&) {
                }
            }
        } catch (const std::exception&) {
            // A value that does not convert ends the section.
        }
        if (Z.tblPlanWahl.Active())
            Z.tblPlanWahl.Refresh();
    }

    // Materials: the same level rule, the booking's laboratory.
    {
        TTable M;
        Cursor(M, Daruze, "GZSMaterial.db", "BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer");
        const QString Labor = B.FieldByName(S("LaborNr")).AsString();
        const int N = Ini.ReadInteger(MATERIAL, Anzahl, 0);
        try {
            for (int n = 1; n <= N; ++n) {
                const QString R = QString::number(n);
                const int Ebene = Stufe(Ganzzahl(Wert(MATERIAL, R + S("PlanungNr"), S("0"))));
                const int Kostentraeger = Ganzzahl(Wert(MATERIAL, R + S("Kostentraeger")));
                const int Liste = Ganzzahl(Wert(MATERIAL, R + S("Liste")));
                const QString Nummer = Wert(MATERIAL, R + S("Nummer"));
                double Menge = 0;
                const QString MengeText = Wert(MATERIAL, R + S("Menge"));
                // An empty amount is stored as null and not as 0. An amount that cannot be read
                // raises and ends the section.
                if (!MengeText.isEmpty() && !TryParseExchangeFloat(MengeText, Menge))
                    throw EConvertError(MengeText);
                if (M.FindKey({Buchung, Ebene, Labor, Kostentraeger, Liste, Nummer}))
                    continue;
                try {
                    ZeileAnfuegen(M, {{"BuchungsNr", Buchung},
                                      {"PlanungNr", Ebene},
                                      {"LaborNr", Labor},
                                      {"Kostentraeger", Kostentraeger},
                                      {"Liste", Liste},
                                      {"Nummer", Nummer},
                                      {"Menge", MengeText.isEmpty() ? QVariant() : QVariant(Menge)}});
                } catch (const std::exception&) {
                }
            }
        } catch (const std::exception&) {
        }
        if (Z.tblGzsMaterial.Active())
            Z.tblGzsMaterial.Refresh();
    }

    // Appointments: the voucher's list anew, from a file that carries them.
    // An answer without the section says nothing about them: the voucher
    // keeps its list, which the next save would otherwise delete.
    if (Ini.SectionExists(TERMINE)) {
        TTable& Ter = Host().tblTTermine;
        Ter.Close();
        Ter.Open();
        const int N = Ini.ReadInteger(TERMINE, Anzahl, 0);
        for (int n = 1; n <= N; ++n) {
            const QString R = QString::number(n);
            Ter.Append();
            try {
                FeldSetzen(Ter.FieldByName(S("Bemerkung")), Wert(TERMINE, R + S("Text")));
                FeldSetzen(Ter.FieldByName(S("KundeAus")), Wert(TERMINE, R + S("KdnAus")));
                Ter.Post();
            } catch (const std::exception&) {
                Ter.Cancel();
            }
        }
    }

    // Pictures: each one on its own, so that one that fails keeps the
    // booking's stored picture of that number and the others still come.
    {
        // The booking has four picture fields, Photo1 to Photo4, so a larger count in the file is
        // cut to 4.
        const int N = std::min(Ini.ReadInteger(S("Bilder"), Anzahl, 0), 4);
        TTable Photos;
        Cursor(Photos, Daruze, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
        const QString PhotoOrdner = JoinPath(NativePath(Settings.DatenPfad), S("Photos"));
        for (int n = 1; n <= N; ++n) {
            // A number without its JPEG is skipped, and the booking keeps the picture it has
            // there.
            const QString Jpg = BildDatei(Ordner, n, "jpg");
            if (!QFileInfo(Jpg).isFile())
                continue;
            try {
                // The running number of the file becomes both Bild-Nr and slot: for booking 15,
                // picture 2 goes into Photo15_2.cmp and the field Photo2.
                AuftragsBildUebernehmen(Photos, B, Buchung, n, Jpg, Ordner, PhotoOrdner,
                                        Wert(BILDER, QString::number(n) + S("Kategorie")),
                                        Wert(BILDER, QString::number(n) + S("Bemerkung")));
            } catch (const std::exception& E) {
                MessageDlg(QStringLiteral("Das Bild %1 des Auftrags konnte nicht übernommen werden.").arg(n) +
                               QLatin1Char('\r') + QString::fromUtf8(E.what()),
                           mtError, mbOK);
            }
        }
        Photos.Close();
        for (TTable* T : {&Z.tblPhoto1, &Z.tblPhoto2, &Z.tblPhoto3, &Z.tblPhoto4})
            if (T->Active())
                T->Refresh();
        Z.BilderNeuLaden();
    }

    // The text copy is cleared away after the sections were gone through; the ini file itself is
    // left in place.
    Entfernen(Datei(Ordner, S("Auftrag.exp")));
    Z.ZahnschemaNeuZeichnen();
}
