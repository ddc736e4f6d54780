/*
 * Keeps a station's received and filed mails in database tables, decides how an attachment may be
 * opened, and fetches new mail over POP3. TMailbox owns the rows, the folder list, the remembered
 * server ids and the attachment folders below PostEinPfad; TMailAbruf drives the mail client and
 * writes its results through TMailbox. Oeffnen has to run before rows are shown or appended, as it
 * opens the tables and picks the session number that forms the key of new rows together with the
 * mail number. During a fetch the attachments are moved first, then the row is written, then the
 * server id is remembered, and only then may the mail leave the server. AnhangAktion merely judges
 * a file; AnhangOeffnen acts on that judgement.
 */
#include "patients/Mailbox.h"

#include "core/CreateDB.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TKalvorMail.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/FileNames.h"
#include "platform/os/Process.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

namespace {

const QString Daruze = QStringLiteral("Daruze");
// Has the folder directly after the station, so that the mails of one folder form one contiguous
// range, sorted by session and mail number. SchluesselIndex leaves the folder out and finds a mail
// wherever it is filed.
const QString AnzeigeIndex = QStringLiteral("Benutzer;Konto;SitzungNr;MailNr");
const QString SchluesselIndex = QStringLiteral("Benutzer;SitzungNr;MailNr");

QString Quoted(const QString& Text)
{
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

void Fehler(const QString& Text)
{
    MessageDlg(Text, mtError, mbOK);
}

// Types whose opening runs something: programs, scripts, desktop entries
// and what the desktop treats like them.
bool IstProgramm(const QFileInfo& Info)
{
    // Three tests, of which one hit is enough: the execute permission, the file name's last suffix
    // in either case ("brief.pdf.EXE" counts as "exe"), and the MIME type, which also catches
    // programs under a harmless name.
    if (Info.isExecutable())
        return true;
    static const QStringList Endungen = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("msi"), QStringLiteral("vbs"),
        QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("hta"), QStringLiteral("ps1"), QStringLiteral("lnk"),
        QStringLiteral("url"), QStringLiteral("reg"), QStringLiteral("cpl"), QStringLiteral("jar"),
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("csh"), QStringLiteral("ksh"),
        QStringLiteral("zsh"), QStringLiteral("py"), QStringLiteral("pl"), QStringLiteral("rb"),
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("command"), QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("so")};
    if (Endungen.contains(Info.suffix(), Qt::CaseInsensitive))
        return true;
    static const QStringList Arten = {
        QStringLiteral("application/x-executable"), QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"), QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-msdownload"), QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-java-archive"), QStringLiteral("text/x-python"),
        QStringLiteral("application/x-perl"), QStringLiteral("text/x-script")};
    const QMimeType Art = QMimeDatabase().mimeTypeForFile(Info);
    // inherits() also matches types derived from a listed one, so a subtype needs no entry of its
    // own.
    return std::any_of(Arten.begin(), Arten.end(), [&](const QString& A) { return Art.inherits(A); });
}

QString Abgelehnt(const QString& Name)
{
    return QStringLiteral("Die Datei ") + Quoted(Name) + QStringLiteral(" wird aus Sicherheitsgründen nicht geöffnet.");
}

}  // namespace

QString AnhangOrdnerName(TDateTime Datum, int MailNr)
{
    // Date and time to the second, then the mail number, so two mails stored within the same
    // second still get different names as long as their numbers differ.
    return ToQDateTime(Datum).toString(QStringLiteral("yyyyMMdd_HHmmss")) + QLatin1Char('_') + QString::number(MailNr);
}

// Turns stored levels into a tree without gaps: a row may lie at most one level below the row
// before it, and levels stay within 1 to 3. Stored levels 3, 3, 0, 2 become 1, 2, 1, 2; a 5 after
// a 3 first becomes 4 and is then cut to 3. The order of the rows is kept, since it decides which
// row is whose parent.
QList<TAblage> AblagenInBaumordnung(const QList<TAblage>& Zeilen)
{
    QList<TAblage> Baum;
    int Vorige = 0;   // "Ablagen" itself
    for (TAblage A : Zeilen) {
        A.Level = A.Level > Vorige ? Vorige + 1 : std::max(1, A.Level);
        A.Level = std::min(A.Level, 3);
        Vorige = A.Level;
        Baum << A;
    }
    return Baum;
}

namespace {

// Echt must already be a canonical path. The slash added to the folder keeps a neighbour with the
// same beginning out: a file in "/post/einalt" does not lie in "/post/ein". A folder that does not
// exist has an empty canonical path and contains nothing; without that test the prefix would be a
// bare "/" and match every absolute path.
bool LiegtIn(const QString& Echt, const QString& Ordner)
{
    const QString EchterOrdner = QFileInfo(Ordner).canonicalFilePath();
    return !EchterOrdner.isEmpty() && Echt.startsWith(EchterOrdner + QLatin1Char('/'));
}

// The checks of a file that lies where it may: a plain file, an exchange
// file, or anything but a program.
TAnhangAktion GepruefteDatei(TAnhangAktion A, const QString& Name, const QStringList& Ordner)
{
    // The order of the checks matters: the file must exist before its canonical path means
    // anything, and its place is checked before its type. Exchange files are recognised before the
    // program test, so one that carries the execute permission is still handed on as Austausch.
    static const QStringList Austausch = {QStringLiteral(".SVP"), QStringLiteral(".SVQ"), QStringLiteral(".DPJ"),
                                          QStringLiteral(".DPU")};
    const QFileInfo Info(A.Datei);
    if (!Info.exists()) {
        A.Art = TAnhangAktion::Fehlt;
        A.Meldung = QStringLiteral("Die Datei ") + Quoted(A.Datei) + QStringLiteral("\rkonnte nicht gefunden werden!");
        return A;
    }
    // A link inside the folder may point anywhere.
    const QString Echt = Info.canonicalFilePath();
    // Directories and other non-files are refused here too, with the same message as a file
    // outside every permitted folder.
    if (!Info.isFile() || std::none_of(Ordner.begin(), Ordner.end(), [&](const QString& O) { return LiegtIn(Echt, O); })) {
        A.Art = TAnhangAktion::Abgelehnt;
        A.Meldung = Abgelehnt(Name);
        return A;
    }
    if (Austausch.contains(Name.right(4).toUpper())) {
        A.Art = TAnhangAktion::Austausch;
        return A;
    }
    if (IstProgramm(Info)) {
        A.Art = TAnhangAktion::Abgelehnt;
        A.Meldung = Abgelehnt(Name);
        return A;
    }
    A.Art = TAnhangAktion::Oeffnen;
    return A;
}

}  // namespace

TAnhangAktion AnhangAktion(const QString& PostEinPfad, const QString& Pfad, const QString& Zeile,
                           const QStringList& EigeneOrdner)
{
    // An empty line returns the action as constructed, without file or message.
    TAnhangAktion A;
    const QString Name = Zeile.trimmed();
    if (Name.isEmpty())
        return A;
    // Sent and stacked mails name their files with the full path; such a
    // file opens where it lies, as long as that is one of the program's own
    // folders.
    const QString Vollstaendig = NativePath(Name);
    // Taken only when the caller names folders of its own. With an empty EigeneOrdner a full path
    // falls through to the next test and is refused there, because it contains a separator.
    if (!EigeneOrdner.isEmpty() && QDir::isAbsolutePath(Vollstaendig) && !Vollstaendig.endsWith(QLatin1Char('/'))) {
        // Resolves "." and ".." in the text of the path; links are resolved later, when
        // GepruefteDatei compares the canonical path with the folders.
        A.Datei = QDir::cleanPath(Vollstaendig);
        return GepruefteDatei(A, Name, EigeneOrdner);
    }
    const bool HatPfad = Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) ||
                         Name.contains(QLatin1Char(':')) || Name == QLatin1String(".") || Name == QLatin1String("..");
    // A received mail stores bare file names plus the name of its folder below PostEinPfad. A name
    // with any path part, or a missing or composite folder name, is refused before a path is built
    // from it.
    if (HatPfad || Pfad.isEmpty() || Pfad.contains(QLatin1Char('/')) || Pfad.contains(QLatin1Char('\\'))) {
        A.Art = TAnhangAktion::Abgelehnt;
        A.Datei = Name;
        A.Meldung = Abgelehnt(Name);
        return A;
    }
    const QString Ordner = QDir(PostEinPfad).filePath(Pfad);
    A.Datei = QDir(Ordner).filePath(Name);
    return GepruefteDatei(A, Name, {Ordner});
}

// Returns the text to show the user, empty when the file was handed to the desktop. For an action
// other than Oeffnen nothing is started and the message already set by AnhangAktion is passed
// through, so the caller needs no case of its own for refused or missing files.
QString AnhangOeffnen(const TAnhangAktion& Aktion)
{
    if (Aktion.Art != TAnhangAktion::Oeffnen)
        return Aktion.Meldung;
    const TProcessResult R = ShellOpener().Open(Aktion.Datei);
    if (R.Status == TProcessStatus::Started || R.Status == TProcessStatus::Exited)
        return {};
    // The file may have gone since AnhangAktion looked at it, so a failed start is first checked
    // for that before the missing file association gets the blame.
    if (!QFileInfo::exists(Aktion.Datei))
        return QStringLiteral("Die Datei ") + Quoted(Aktion.Datei) + QStringLiteral("\rkonnte nicht gefunden werden!");
    const QString Name = QFileInfo(Aktion.Datei).fileName();
    return QStringLiteral("Die Extension ") + Quoted(Name.right(4)) + QStringLiteral(" ist mit keiner Anwendung verknüpft!");
}

// ---------------------------------------------------------------------------

TMailbox::TMailbox(TSession* Session_, const QString& Station_, const QString& PostEinPfad_)
    : tblEMail(Session_), Station(Station_), PostEinPfad(PostEinPfad_), Session(Session_),
      tblEMailKonto(Session_), tblEMailUid(Session_)
{
    tblEMail.Name = QStringLiteral("tblEMail");
}

TMailbox::~TMailbox()
{
    // Closing may still post an edited row, which can throw. An exception leaving a destructor
    // would end the program, so it stops here; a caller who needs to hear of the failure has to
    // call Schliessen itself beforehand.
    try {
        Schliessen();
    } catch (const std::exception&) {
    }
}

void TMailbox::OpenTable(TTable& T, const QString& Name, const QString& Index)
{
    // A table that is already open is left exactly as it is, including its index and range.
    // Callers that reuse an open table must therefore set or cancel the range themselves, as
    // UidBekannt does.
    if (T.Active())
        return;
    T.SetDatabaseName(Daruze);
    T.SetTableName(Name);
    T.SetIndexFieldNames(Index);
    T.Open();
}

QList<TAblage> TMailbox::Oeffnen()
{
    // The order counts: the id table is created before anything reads it, and mails without a
    // folder are filed before ZeigeOrdner, since its range asks for a folder number and would not
    // show a row that has none.
    OpenTable(tblEMail, QStringLiteral("EMail.DB"), SchluesselIndex);
    OpenTable(tblEMailKonto, QStringLiteral("EMAILKONTO.DB"), QStringLiteral("Benutzer;Counter"));
    UidTabelleAnlegen();
    // One above the highest session stored for this station: after 41 comes 42, and a station
    // without mails starts at 1.
    SitzungNr = HoechsteSitzung() + 1;
    QList<TAblage> Ablagen;
    AblagenLesen(Ablagen);
    UngeordneteAblegen();
    ZeigeOrdner(KontoPosteingang);
    return Ablagen;
}

void TMailbox::Schliessen()
{
    if (tblEMail.Active()) {
        // A row still being edited is written rather than dropped. This must happen before the
        // range is cancelled and the table closed.
        if (tblEMail.State() == dsEdit || tblEMail.State() == dsInsert)
            tblEMail.Post();
        tblEMail.CancelRange();
        tblEMail.Close();
    }
    tblEMailKonto.Close();
    tblEMailUid.Close();
}

void TMailbox::SitzungAuffrischen()
{
    // Only ever raises the number. With 8 held here and 9 now stored by somebody else it becomes
    // 10; with 5 stored it stays 8.
    SitzungNr = std::max(SitzungNr, HoechsteSitzung() + 1);
}

int TMailbox::HoechsteSitzung()
{
    // A table object of its own, so the range and the current row of the visible tblEMail are not
    // disturbed. Within the station's range the key index sorts by session first, so the last row
    // carries the highest one.
    TTable T(Session);
    OpenTable(T, QStringLiteral("EMail.DB"), SchluesselIndex);
    T.SetRange({Station}, {Station});
    T.Last();
    return T.IsEmpty() ? 0 : T.FieldByName(QStringLiteral("SitzungNr")).AsInteger();
}

void TMailbox::AblagenLesen(QList<TAblage>& Ablagen)
{
    int Hoechste = 0;
    QList<TAblage> Zeilen;
    // Walks the rows of all stations because the highest folder number is sought across all of
    // them, while only this station's rows go into the list. If this station's highest is 11 and
    // another's is 14, NaechsteKonto becomes 15. The table must therefore carry no station range
    // at this point.
    for (tblEMailKonto.First(); !tblEMailKonto.Eof(); tblEMailKonto.Next()) {
        const int K = tblEMailKonto.FieldByName(QStringLiteral("Konto")).AsInteger();
        Hoechste = std::max(Hoechste, K);
        if (tblEMailKonto.FieldByName(QStringLiteral("Benutzer")).AsString() == Station)
            Zeilen << TAblage{tblEMailKonto.FieldByName(QStringLiteral("Name")).AsString(),
                              tblEMailKonto.FieldByName(QStringLiteral("Level")).AsInteger(), K};
    }
    NaechsteKonto = Hoechste + 1;
    Ablagen = AblagenInBaumordnung(Zeilen);
}

void TMailbox::UngeordneteAblegen()
{
    TTable T(Session);
    OpenTable(T, QStringLiteral("EMail.DB"), SchluesselIndex);
    T.SetRange({Station}, {Station});
    for (T.First(); !T.Eof(); T.Next()) {
        // A waiting mail that an older log marked sent as well was filed
        // under "Postversand"; it goes back to "Postausgang", where it waits.
        const bool Wartet = T.FieldByName(QStringLiteral("Stapel")).AsBoolean();
        TField& Ordnerfeld = T.FieldByName(QStringLiteral("Konto"));
        // A row is left alone when it has a folder and is either not waiting or already in
        // "Postausgang". Rows without a folder are always filed, from their two marks.
        if (!Ordnerfeld.IsNull() && !(Wartet && Ordnerfeld.AsInteger() != KontoPostausgang))
            continue;
        const int Ordner = MailOrdner(T.FieldByName(QStringLiteral("Versand")).AsBoolean(),
                                      T.FieldByName(QStringLiteral("Stapel")).AsBoolean());
        // Konto is not part of the index T runs on, so changing it does not move the row, and the
        // loop neither skips a mail nor meets one twice.
        T.Edit();
        T.FieldByName(QStringLiteral("Konto")).SetAsInteger(Ordner);
        T.Post();
    }
    if (tblEMail.Active())
        tblEMail.Refresh();
}

void TMailbox::ZeigeOrdner(int Ordner)
{
    Konto = Ordner;
    // The index has to be set before the range, whose two values are its first two fields, station
    // and folder. Last() then puts the cursor on the mail with the highest session and mail
    // number, the one stored latest.
    tblEMail.SetIndexFieldNames(AnzeigeIndex);
    tblEMail.SetRange({Station, Ordner}, {Station, Ordner});
    tblEMail.Last();
}

QList<TMailSchluessel> TMailbox::Zeilen()
{
    QList<TMailSchluessel> Liste;
    // Reading the rows moves the visible cursor, so the position is remembered and restored if its
    // row can still be found. Only the rows of the current range are listed.
    const TBookmark Stelle = tblEMail.GetBookmark();
    for (tblEMail.First(); !tblEMail.Eof(); tblEMail.Next())
        Liste << Aktuell();
    if (tblEMail.BookmarkValid(Stelle))
        tblEMail.GotoBookmark(Stelle);
    return Liste;
}

TMailSchluessel TMailbox::Aktuell() const
{
    if (tblEMail.IsEmpty())
        return {};
    return {tblEMail.FieldByName(QStringLiteral("SitzungNr")).AsInteger(),
            tblEMail.FieldByName(QStringLiteral("MailNr")).AsInteger()};
}

bool TMailbox::Gehe(const TMailSchluessel& Mail)
{
    return tblEMail.Locate(QStringLiteral("SitzungNr;MailNr"), QVariantList{Mail.SitzungNr, Mail.MailNr}, 0);
}

// Changes mails by key through a second table. Setting Konto on tblEMail itself would move the row
// out of the displayed range while the loop is still working. Setzen is called between Edit and
// Post and should only set fields; keys whose row no longer exists are skipped.
void TMailbox::SetzeOrdner(const QList<TMailSchluessel>& Mails, const std::function<void(TTable&)>& Setzen)
{
    TTable T(Session);
    OpenTable(T, QStringLiteral("EMail.DB"), SchluesselIndex);
    for (const TMailSchluessel& M : Mails) {
        if (!T.FindKey({Station, M.SitzungNr, M.MailNr}))
            continue;
        T.Edit();
        Setzen(T);
        T.Post();
    }
    tblEMail.Refresh();
}

void TMailbox::Verschieben(const QList<TMailSchluessel>& Mails, int Ordner)
{
    // Folder and marks change together so that they cannot contradict each other. Moving a mail to
    // "Postausgang" therefore puts it on the sending stack, and moving it anywhere else takes it
    // off; the sent mark is set for "Postversand" and cleared for every other folder.
    SetzeOrdner(Mails, [Ordner](TTable& T) {
        T.FieldByName(QStringLiteral("Konto")).SetAsInteger(Ordner);
        T.FieldByName(QStringLiteral("Stapel")).SetAsBoolean(Ordner == KontoPostausgang);
        T.FieldByName(QStringLiteral("Versand")).SetAsBoolean(Ordner == KontoPostversand);
    });
}

// A waiting mail put into the trash leaves the stack with it; the stack
// would otherwise send it from there.
void TMailbox::InPapierkorb(const QList<TMailSchluessel>& Mails)
{
    // Versand is not touched, unlike in Verschieben, so a sent mail keeps its sent mark in the
    // trash.
    SetzeOrdner(Mails, [](TTable& T) {
        T.FieldByName(QStringLiteral("Konto")).SetAsInteger(KontoPapierkorb);
        T.FieldByName(QStringLiteral("Stapel")).SetAsBoolean(false);
    });
}

void TMailbox::AnhangOrdnerEntfernen(const QString& Pfad)
{
    // Pfad comes from the table; one naming anything but a folder directly
    // below PostEinPfad is left alone.
    if (Pfad.isEmpty() || Pfad.contains(QLatin1Char('/')) || Pfad.contains(QLatin1Char('\\')) ||
        Pfad == QLatin1String(".") || Pfad == QLatin1String(".."))
        return;
    QDir Ordner(QDir(PostEinPfad).filePath(Pfad));
    if (!Ordner.exists())
        return;
    // Hidden and system files are included because rmdir removes only an empty directory.
    // Subfolders are not descended into; a folder containing one loses its files but stays.
    for (const QFileInfo& Datei : Ordner.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(Datei.filePath());
    QDir(PostEinPfad).rmdir(Pfad);
}

// The row goes first and its files after it, and only while no other row
// names the same folder: mails imported twice by earlier versions share one.
void TMailbox::Loeschen(const QList<TMailSchluessel>& Mails)
{
    TTable T(Session);
    OpenTable(T, QStringLiteral("EMail.DB"), SchluesselIndex);
    // Has no station range, so a row of any station that names the same folder protects its files.
    TTable Andere(Session);
    OpenTable(Andere, QStringLiteral("EMail.DB"), SchluesselIndex);
    for (const TMailSchluessel& M : Mails) {
        if (!T.FindKey({Station, M.SitzungNr, M.MailNr}))
            continue;
        // Read before Delete, after which T no longer stands on this row.
        const QString Pfad = T.FieldByName(QStringLiteral("Pfad")).AsString();
        T.Delete();
        // Brings the second table up to date; otherwise the search could still meet the row just
        // deleted and the folder would never be removed.
        Andere.Refresh();
        if (!Pfad.isEmpty() && !Andere.Locate(QStringLiteral("Pfad"), Pfad, {}))
            AnhangOrdnerEntfernen(Pfad);
    }
    tblEMail.Refresh();
}

QString TMailbox::FreierAnhangOrdner(TDateTime Datum, int MailNr) const
{
    const QString Name = AnhangOrdnerName(Datum, MailNr);
    const QDir Eingang(PostEinPfad);
    QString Frei = Name;
    // Counts up from 2 until no entry of that name exists: with "X" and "X_2" present the result
    // is "X_3". The folder is not created here, so the name is only free until somebody takes it;
    // AnhaengeAblegen creates it right afterwards.
    for (int n = 2; Eingang.exists(Frei); ++n)
        Frei = Name + QLatin1Char('_') + QString::number(n);
    return Frei;
}

// Replaces the station's whole folder list: its rows are deleted and the given ones appended in
// list order. Folders missing from Ablagen are gone afterwards, but mails filed under them are not
// touched here.
void TMailbox::AblagenSpeichern(const QList<TAblage>& Ablagen)
{
    OpenTable(tblEMailKonto, QStringLiteral("EMAILKONTO.DB"), QStringLiteral("Benutzer;Counter"));
    // Spans deletion and rewriting. Commit comes after the last row, so an error on the way does
    // not commit a half-written list.
    TTransactionScope Scope(*tblEMailKonto.DatabaseObject());
    // Confines the deleting loop to this station; without the range it would empty the list of
    // every station. It is cancelled before appending, which also leaves the table unrestricted
    // for AblagenLesen.
    tblEMailKonto.SetRange({Station}, {Station});
    tblEMailKonto.First();
    while (!tblEMailKonto.IsEmpty())
        tblEMailKonto.Delete();
    tblEMailKonto.CancelRange();
    for (const TAblage& A : Ablagen) {
        tblEMailKonto.Append();
        tblEMailKonto.FieldByName(QStringLiteral("Benutzer")).SetAsString(Station);
        tblEMailKonto.FieldByName(QStringLiteral("Name")).SetAsString(A.Name);
        tblEMailKonto.FieldByName(QStringLiteral("Level")).SetAsInteger(A.Level);
        tblEMailKonto.FieldByName(QStringLiteral("Konto")).SetAsInteger(A.Konto);
        tblEMailKonto.Post();
    }
    Scope.Commit();
}

// A data folder the table check has not seen since the id table came gets
// it here, from the same definition.
void TMailbox::UidTabelleAnlegen()
{
    const QString Name = QStringLiteral("EMAILUID.DB");
    // Without a session of its own the mailbox looks the database up in the default session. If
    // the database is unknown, nothing is created.
    TDatabase* Db = Session ? Session->FindDatabase(Daruze) : TSession::Default().FindDatabase(Daruze);
    if (!Db || Db->TableExists(Name))
        return;
    QString DatabaseName;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    if (FillTableStructure(Name, DatabaseName, Fields, Indexes))
        Db->CreateTable(Name, Fields, Indexes);
}

void TMailbox::RangeStation(TTable& T, const QString& Server)
{
    OpenTable(T, QStringLiteral("EMAILUID.DB"), QStringLiteral("Benutzer;Server;Uidl"));
    T.SetRange({Station, Server}, {Station, Server});
}

bool TMailbox::UidBekannt(const QString& Server, const QString& Uid)
{
    OpenTable(tblEMailUid, QStringLiteral("EMAILUID.DB"), QStringLiteral("Benutzer;Server;Uidl"));
    // The table stays open between calls, and a leftover range could hide the row sought. On
    // success the cursor stands on the row found; UidVergessen relies on this when it deletes the
    // current row.
    tblEMailUid.CancelRange();
    return tblEMailUid.FindKey({Station, Server, Uid});
}

void TMailbox::UidMerken(const QString& Server, const QString& Uid, const TMailSchluessel& Mail)
{
    // An id is stored once per station and server. If it is already known, the row keeps the mail
    // it was first remembered for.
    if (UidBekannt(Server, Uid))
        return;
    tblEMailUid.Append();
    tblEMailUid.FieldByName(QStringLiteral("Benutzer")).SetAsString(Station);
    tblEMailUid.FieldByName(QStringLiteral("Server")).SetAsString(Server);
    tblEMailUid.FieldByName(QStringLiteral("Uidl")).SetAsString(Uid);
    tblEMailUid.FieldByName(QStringLiteral("SitzungNr")).SetAsInteger(Mail.SitzungNr);
    tblEMailUid.FieldByName(QStringLiteral("MailNr")).SetAsInteger(Mail.MailNr);
    tblEMailUid.Post();
}

QString TMailbox::UidDerMail(const QString& Server, const TMailSchluessel& Mail)
{
    TTable T(Session);
    RangeStation(T, Server);
    // The index is ordered by id, not by mail, so the station's rows for this server are read one
    // after another. An empty result means that no id was remembered for this mail.
    for (T.First(); !T.Eof(); T.Next())
        if (T.FieldByName(QStringLiteral("SitzungNr")).AsInteger() == Mail.SitzungNr &&
            T.FieldByName(QStringLiteral("MailNr")).AsInteger() == Mail.MailNr)
            return T.FieldByName(QStringLiteral("Uidl")).AsString();
    return {};
}

void TMailbox::UidVergessen(const QString& Server, const QString& Uid)
{
    if (UidBekannt(Server, Uid))
        tblEMailUid.Delete();
}

void TMailbox::MailAnfuegen(int MailNr, TDateTime Datum, const QString& Von, const QString& Betreff,
                            const QStringList& Nachricht, const QStringList& Anhaenge, const QString& Pfad)
{
    // SitzungNr is the member shared by all mails of one fetch and MailNr the number on the
    // server; with the station they form the key. The folder and both marks are set at once, so
    // UngeordneteAblegen has nothing left to do for this row.
    tblEMail.Append();
    tblEMail.FieldByName(QStringLiteral("Benutzer")).SetAsString(Station);
    tblEMail.FieldByName(QStringLiteral("SitzungNr")).SetAsInteger(SitzungNr);
    tblEMail.FieldByName(QStringLiteral("MailNr")).SetAsInteger(MailNr);
    tblEMail.FieldByName(QStringLiteral("Datum")).SetAsDateTime(Datum);
    tblEMail.FieldByName(QStringLiteral("Von")).SetAsString(Von);
    tblEMail.FieldByName(QStringLiteral("Betreff")).SetAsString(Betreff);
    tblEMail.FieldByName(QStringLiteral("Nachricht")).SetAsString(Nachricht.join(QStringLiteral("\r\n")));
    tblEMail.FieldByName(QStringLiteral("Attachements")).SetAsString(Anhaenge.join(QStringLiteral("\r\n")));
    tblEMail.FieldByName(QStringLiteral("Pfad")).SetAsString(Pfad);
    tblEMail.FieldByName(QStringLiteral("Versand")).SetAsBoolean(false);
    tblEMail.FieldByName(QStringLiteral("Stapel")).SetAsBoolean(false);
    tblEMail.FieldByName(QStringLiteral("Konto")).SetAsInteger(KontoPosteingang);
    tblEMail.Post();
}

// ---------------------------------------------------------------------------

TMailAbruf::TMailAbruf(TMailbox& Box_, TKalvorMail& Client_) : Box(Box_), Client(Client_) {}

void TMailAbruf::ZeigeStatus(const QString& Text)
{
    if (Status)
        Status(Text);
}

QString TMailAbruf::Server() const
{
    // This form is the key of the remembered ids. Retyping the server with other capitals or stray
    // spaces keeps the known ids known, while a really different server name starts with none.
    return Settings.POP3.trimmed().toLower();
}

namespace {
// The client's own reason (a TLS failure, a time-out, the server's refusal)
// as a line of its own; the user learns more from it than from the bare
// failure.
QString Grund(const TKalvorMail& Client)
{
    const QString Text = Client.RefusalText();
    return Text.isEmpty() ? QString() : QChar(13) + QStringLiteral("Grund: ") + Text;
}
}  // namespace

bool TMailAbruf::Anmelden()
{
    // Without a server there is nothing to connect to: the user is told where
    // the account is set up rather than that the server "" failed.
    if (Server().isEmpty()) {
        ZeigeStatus(QStringLiteral("Fehler"));
        Fehler(QStringLiteral("Es ist kein E-Mail-Konto eingerichtet.") + QChar(13) +
               QStringLiteral("Bitte tragen Sie POP3-Server, POP3-Kontoname und POP3-Passwort in den Einstellungen "
                              "auf der Seite \"E-Mail\" ein."));
        return false;
    }
    // Ends a connection that may be left from before. The login options are set ahead of
    // connectPOP, and the save directory must be PostEinPfad because MailHolen and AnhaengeAblegen
    // look for the attachments there.
    Client.disconnect();
    Client.AllowPlainAuth = Settings.KlartextAnmeldung;
    Client.CAFile = Settings.CAFile;
    Client.SetSaveDir(Box.PostEinPfad);
    ZeigeStatus(QStringLiteral("Verbindung wird aufgebaut..."));
    const int Ergebnis = Client.connectPOP(Settings.KontoName, Settings.UserPW, Settings.POP3);
    // Only 1 means logged in; every other result is reported to the user here, so callers simply
    // stop on false.
    if (Ergebnis == 1)
        return true;
    ZeigeStatus(QStringLiteral("Fehler"));
    if (Ergebnis == -2 || Ergebnis == -3)
        Fehler(QStringLiteral("Falscher Kontoname oder falsches Passwort!"));
    else if (Ergebnis == TKalvorMail::PopNichtVerschluesselt)
        Fehler(QStringLiteral("Der Server ") + Quoted(Settings.POP3) +
               QStringLiteral(" bietet keine verschlüsselte Verbindung an; Kontoname und Passwort wurden deshalb "
                              "nicht gesendet.") +
               QChar(13) +
               QStringLiteral("Soll die Anmeldung trotzdem unverschlüsselt erfolgen, setzen Sie in den Einstellungen "
                              "auf der Seite \"E-Mail\" das Häkchen bei \"Anmeldung ohne Verschlüsselung erlauben\"."));
    else if (Ergebnis == -4)
        Fehler(QStringLiteral("Der Server ") + Quoted(Settings.POP3) +
               QStringLiteral(" hat die Abfrage des Postfachs abgelehnt!") + Grund(Client));
    else
        Fehler(QStringLiteral("Verbindung zum Server ") + Quoted(Settings.POP3) + QStringLiteral(" fehlgeschlagen!") +
               Grund(Client));
    return false;
}

int TMailAbruf::Abrufen()
{
    int Gespeichert = 0;
    // Disconnects on every way out of the function, including the early returns and exceptions.
    struct Trennen {
        TKalvorMail& C;
        ~Trennen() { C.disconnect(); }
    } AmEnde{Client};
    if (!Anmelden())
        return 0;
    ZeigeStatus(QStringLiteral("Posteingang prüfen..."));
    if (Client.MailCount == 0) {
        ZeigeStatus(QStringLiteral("Keine E-Mails vorhanden"));
        return 0;
    }
    ZeigeStatus(QStringLiteral("E-Mails abrufen..."));
    if (!Client.GetHeaders()) {
        ZeigeStatus(QStringLiteral("Fehler"));
        Fehler(QStringLiteral("Die Header konnten nicht ermittelt werden!"));
        return 0;
    }
    // A copy, so the client calls inside the loop cannot change the list being walked.
    const QStringList Kopfzeilen = Client.Headers;
    // A server without unique ids gets every message stored, as before.
    const bool MitIds = Client.GetUidls();
    const QStringList Ids = MitIds ? Client.Uidls : QStringList();
    // A row logged by the composer since the window opened may hold the batch.
    Box.SitzungAuffrischen();
    bool Gestoppt = false;
    for (const QString& Zeile : Kopfzeilen) {
        // Asked between mails only, so a mail is never left half stored. What was stored before
        // the stop stays.
        if (Abbrechen && Abbrechen()) {
            Gestoppt = true;
            break;
        }
        const qsizetype Gleich = Zeile.indexOf(QLatin1Char('='));
        // A header line starts with the message number: "7=..." gives 7, and its id is Ids[6],
        // since the ids are counted from 0. A line without "=" or without a valid number gives 0
        // and is skipped. If the id list is shorter than the number, the mail is stored without an
        // id and cannot be recognised next time.
        const int Nummer = Gleich < 0 ? 0 : Zeile.left(Gleich).trimmed().toInt();
        if (Nummer < 1)
            continue;
        const QString Uid = Nummer <= Ids.size() ? Ids[Nummer - 1] : QString();
        // A mail stored before (fetched while deletion was off, or whose
        // delete failed) is not stored twice, but it leaves the server now.
        if (!Uid.isEmpty() && Box.UidBekannt(Server(), Uid)) {
            if (Settings.AutoLoeschen)
                AufServerEntfernen(Nummer);
            continue;
        }
        // A mail that could not be fetched stays on the server and does not end the run. Deletion
        // follows only after MailHolen has written the row. POP3 merely marks messages until the
        // session ends, so the numbers of later ones do not shift.
        if (!MailHolen(Nummer, Uid, Gespeichert))
            continue;
        if (Settings.AutoLoeschen)
            AufServerEntfernen(Nummer);
        QApplication::processEvents();
    }
    // The next fetch may count its messages from 1 again; the new session number keeps mail 1 of
    // session 42 and mail 1 of session 43 apart. A stopped run gets here as well, since it may
    // have stored mails.
    ++Box.SitzungNr;
    ZeigeStatus(Gestoppt ? QStringLiteral("Abruf abgebrochen") : QStringLiteral("Fertig"));
    return Gespeichert;
}

bool TMailAbruf::MailHolen(int Nummer, const QString& Uid, int& Gespeichert)
{
    // The list must hold this message's files only, because everything in it is moved into the
    // mail's folder or, on failure, deleted.
    Client.Attachments.clear();
    if (!Client.GetSingleMail(Nummer)) {
        ZeigeStatus(QStringLiteral("Fehler"));
        Fehler(QStringLiteral("Der E-Mail-Inhalt/-Anhang konnte nicht geladen werden!"));
        // What the client saved of it stays nowhere.
        for (const QString& Datei : Client.Attachments)
            QFile::remove(QDir(Box.PostEinPfad).filePath(Datei));
        return false;
    }
    // The time of fetching, used for both the folder name and the row's Datum.
    const TDateTime Datum = Now();
    const QString Pfad = Client.Attachments.isEmpty() ? QString() : Box.FreierAnhangOrdner(Datum, Nummer);
    const QStringList Anhaenge = Pfad.isEmpty() ? QStringList() : AnhaengeAblegen(Pfad);
    Box.MailAnfuegen(Nummer, Datum, Client.MailFrom, Client.MailSubject, Client.Body, Anhaenge, Pfad);
    // Remembered last: if writing the row throws, the id stays unknown and the next run fetches
    // the mail again instead of taking it for stored.
    if (!Uid.isEmpty())
        Box.UidMerken(Server(), Uid, {Box.SitzungNr, Nummer});
    ++Gespeichert;
    return true;
}

// Only the files the client saved for this message move into its folder;
// anything else lying in PostEinPfad stays where it is.
QStringList TMailAbruf::AnhaengeAblegen(const QString& Pfad)
{
    const QDir Eingang(Box.PostEinPfad);
    Eingang.mkpath(Pfad);
    QStringList Namen;
    for (const QString& Datei : Client.Attachments) {
        // The row gets bare names without a path, the form AnhangAktion expects for received
        // mails.
        const QString Name = QFileInfo(Datei).fileName();
        if (QFile::rename(Eingang.filePath(Datei), Eingang.filePath(Pfad + QLatin1Char('/') + Name)) ||
            QFileInfo::exists(Eingang.filePath(Pfad + QLatin1Char('/') + Name)))
            Namen << Name;
    }
    return Namen;
}

void TMailAbruf::AufServerEntfernen(int Nummer)
{
    // Repeats until the server accepts or the user gives up. Giving up loses nothing: the mail is
    // already stored, and if its id was remembered, the next fetch tries the deletion again.
    while (!Client.DeleteMail(Nummer)) {
        if (MessageDlg(QStringLiteral("Die abgeholte E-Mail konnte\rauf dem Server nicht gelöscht werden!\r"
                                      "Löschen wiederholen?"),
                       mtError, mbYes | mbNo) != mrYes)
            return;
    }
}

// Deletes one stored mail on the server only; its row and its remembered id are left as they are.
// True means that the server accepted the deletion, while false also covers a user who declined.
bool TMailAbruf::AufServerLoeschen(const TMailSchluessel& Mail)
{
    if (MessageDlg(QStringLiteral("Soll diese E-Mail wirklich vom Server gelöscht werden?"), mtConfirmation,
                   mbYes | mbNo) != mrYes)
        return false;
    struct Trennen {
        TKalvorMail& C;
        ~Trennen() { C.disconnect(); }
    } AmEnde{Client};
    Client.disconnect();
    Client.AllowPlainAuth = Settings.KlartextAnmeldung;
    Client.CAFile = Settings.CAFile;
    ZeigeStatus(QStringLiteral("Verbindung wird aufgebaut..."));
    if (Client.connectPOP(Settings.KontoName, Settings.UserPW, Settings.POP3) != 1) {
        ZeigeStatus(QStringLiteral("Fehler"));
        Fehler(QStringLiteral("Fehler beim Verbindungsaufbau!"));
        return false;
    }
    ZeigeStatus(QStringLiteral("E-Mail wird gelöscht"));
    const QString Uid = Box.UidDerMail(Server(), Mail);
    // Message numbers are given anew in each POP3 session, so the stored MailNr must not be used
    // for deleting. A mail stored as number 5 may now be third: its id is found at index 2, and
    // DeleteMail gets 3. Without a remembered id, or without ids from the server, nothing is
    // deleted.
    const qsizetype Stelle = Uid.isEmpty() || !Client.GetUidls() ? -1 : Client.Uidls.indexOf(Uid);
    if (Stelle < 0) {
        ZeigeStatus(QStringLiteral("Fehler"));
        Fehler(QStringLiteral("Die E-Mail Nr. %1 ist auf dem Server nicht mehr vorhanden;\res wurde nichts gelöscht.")
                   .arg(Mail.MailNr));
        return false;
    }
    if (!Client.DeleteMail(int(Stelle) + 1)) {
        ZeigeStatus(QStringLiteral("Fehler"));
        Fehler(QStringLiteral("Die E-Mail Nr. %1\r konnte auf dem Server nicht gelöscht werden!\r").arg(Mail.MailNr));
        return false;
    }
    ZeigeStatus(QStringLiteral("Fertig"));
    return true;
}
