/*
 * Builds maintenance packages, delivers them to a file or by mail, and reads and applies received
 * ones. For an export the order is WriteMaintenanceIni, CopyMaintenanceTables, then
 * PackAndSendMaintenance; they hand over through the work folder and the Attachments list. For an
 * import ReadMaintenanceFile comes first: it unpacks into the same folder and sets the Gelesen
 * fields, after which ImportPrices reads the unpacked description and InstallReceivedTables the
 * unpacked tables. ListMaintenanceTables serves both directions, as the list of what to copy and
 * as the list of what may be installed.
 */
#include "catalogue/Datenpflege.h"

#include "core/CreateDB.h"
#include "core/StartupChecks.h"
#include "core/TSettings.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "patients/Austausch.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TableReplacement.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/engine/paradox/ParadoxImport.h"
#include "platform/os/Cp1252.h"
#include "platform/os/Format.h"
#include "platform/os/FileReplace.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

const QString PflegeEmpfaengerName = QStringLiteral("~OneSpecial~");

// The position of a text is the Art that ArticleMatchesSelection switches on, so the list and the
// switch have to be changed together.
const QStringList& PflegeArtikelArten()
{
    static const QStringList Arten = {
        QStringLiteral("Alle Artikel"),        QStringLiteral("Leistungen und Material"),
        QStringLiteral("Leistungen allgemein"), QStringLiteral("BEL I - Leistungen"),
        QStringLiteral("BEL II - Leistungen"),  QStringLiteral("BEB - Leistungen"),
        QStringLiteral("BEB 97 - Leistungen"),  QStringLiteral("PLZ 97 - Leistungen"),
        QStringLiteral("Material allgemein"),  QStringLiteral("Edelmetall"),
        QStringLiteral("Zähne"),               QStringLiteral("Sonstiges Material")};
    return Arten;
}

QString DefaultMaintenanceFileName(TDateTime Day)
{
    // The quoted underscores are literals of the format, so 31 January 2025 gives
    // "Datenpflege_2025_01_31.dpj", and such names sort by date.
    return QStringLiteral("Datenpflege_") + FormatDateTime(QStringLiteral("yyyy'_'mm'_'dd"), Day) +
           QStringLiteral(".dpj");
}

QString MaintenanceDate(TDateTime Day)
{
    // The German month names, whatever the process's format settings say.
    return FormatDateTime(QStringLiteral("dd'. 'mmm'. 'yyyy"), Day, TFormatSettings());
}

bool ArticleMatchesSelection(int Art, int Kenner, int Abteilung, const QString& Nummer)
{
    // Length 0 accepts a number of any length. The test for an empty number has to come before
    // Nummer[0], which must not be read on an empty string.
    auto Leistung = [&](QChar First, int Length) {
        return Kenner == 0 && !Nummer.isEmpty() && Nummer[0] == First && (Length == 0 || Nummer.size() == Length);
    };
    switch (Art) {
    case 0: return true;
    case 1: return Kenner == 0 || Kenner == 1;
    case 2: return Kenner == 0;
    // Kinds 3 and 4 share the first letter and differ only in length: with Kenner 0, "B101"
    // belongs to kind 3 and "B1010" to kind 4.
    case 3: return Leistung(QLatin1Char('B'), 4);
    case 4: return Leistung(QLatin1Char('B'), 5);
    case 5: return Leistung(QLatin1Char('9'), 0);
    case 6: return Leistung(QLatin1Char('7'), 0);
    case 7: return Leistung(QLatin1Char('6'), 0);
    // Kind 8 takes every row with Kenner 1 whatever its Abteilung; kinds 9 to 11 split the same
    // rows by Abteilung 0, 1 and 2.
    case 8: return Kenner == 1;
    case 9: return Kenner == 1 && Abteilung == 0;
    case 10: return Kenner == 1 && Abteilung == 1;
    case 11: return Kenner == 1 && Abteilung == 2;
    default: return false;
    }
}

// CheckMembers uses this list too, so a table added here is both exported and accepted on import.
// A plain paStandard package has 12 tables; paBasis with both extras has 12 + 4 + 7 + 3 = 26.
QStringList ListMaintenanceTables(int Art, bool PraxisDaten, bool VezIruduDaten)
{
    if (Art != paBasis && Art != paStandard)
        return {};
    QStringList Tables = {QStringLiteral("GZSAUSBLEND"), QStringLiteral("GZSGRUPPE"),  QStringLiteral("GZSGRNOT"),
                          QStringLiteral("GZSJUMBO"),    QStringLiteral("GZSJUMSYM"),  QStringLiteral("GZSJUMZEIL"),
                          QStringLiteral("GZSJUMBOREF"), QStringLiteral("GZSKOTR"),    QStringLiteral("GZSMATGRU"),
                          QStringLiteral("GZSMATVOR"),   QStringLiteral("ARTIKEL"),    QStringLiteral("ARTREF")};
    if (Art == paBasis)
        Tables << QStringLiteral("GZSMASKE") << QStringLiteral("GZSSPANNE") << QStringLiteral("GZSSEISYM")
               << QStringLiteral("GZSSYMBOLE");
    if (PraxisDaten)
        Tables << QStringLiteral("GZSBEMAREF") << QStringLiteral("GZSTRANSLATE") << QStringLiteral("ZAGZSAUSBLEND")
               << QStringLiteral("ZAGZSJUMZEIL") << QStringLiteral("ZAPREISLISTEN") << QStringLiteral("ZAARTIKEL")
               << QStringLiteral("ZAGZSKOTR");
    if (VezIruduDaten)
        Tables << QStringLiteral("GZSOCG") << QStringLiteral("GZSOCJ") << QStringLiteral("GZSOCZ");
    return Tables;
}

QString MaintenanceContentText(int Art, int Praxis, int VezIrudu)
{
    static const QStringList Arten = {QStringLiteral("Unbekannt"), QStringLiteral("Basis-Pflege"),
                                      QStringLiteral("Standard-Pflege"), QStringLiteral("Preis-Pflege")};
    static const QStringList Zusaetze = {QString(), QStringLiteral(" inkl. Praxis-Daten"),
                                         QStringLiteral(" inkl. VezIrudu-Daten"),
                                         QStringLiteral(" inkl. Praxis- & VezIrudu-Daten")};
    // Values outside their ranges read as unknown and without a suffix.
    QString Text = Arten.value(Art, Arten[0]);
    // The two flags form an index from 0 to 3: Praxis 1 and VezIrudu 0 give 1, both set give 1 + 2
    // = 3. The range test keeps values read from a foreign package from indexing past the list.
    if ((Praxis == 0 || Praxis == 1) && (VezIrudu == 0 || VezIrudu == 1))
        Text += Zusaetze[Praxis + 2 * VezIrudu];
    return Text;
}

namespace {

// A database of the default session bound to a folder for one routine.
class FolderDatabase {
public:
    // The counter gives each instance its own database name ("Datenpflege1", "Datenpflege2", ...),
    // so several can be open side by side, as InstallReceivedTables needs. Tables attach through
    // Db.DatabaseName().
    explicit FolderDatabase(const QString& Folder)
    {
        static int Serial = 0;
        Db.SetDatabaseName(QStringLiteral("Datenpflege%1").arg(++Serial));
        Db.SetDirectory(Folder);
        Db.Open();
    }
    TDatabase Db;
};

// Removes the content but keeps the folder itself. Hidden entries are listed explicitly because
// QDir would otherwise leave them out.
void EmptyFolder(const QString& Folder)
{
    QDir Dir(Folder);
    for (const QString& Name : Dir.entryList(QDir::Files | QDir::Hidden))
        Dir.remove(Name);
    for (const QString& Name : Dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        QDir(Dir.filePath(Name)).removeRecursively();
}

QString FileNamePart(const QString& Path)
{
    QString P = Path;
    // Qt treats a backslash as a separator only on Windows, so it is turned into a slash first:
    // "D:\Pflege\a.dpj" gives "a.dpj" on every platform.
    P.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(P).fileName();
}

QString ReadingError(const QString& Why)
{
    return QStringLiteral("Die Pflegedatei ist beschädigt oder unvollständig: ") + Why;
}

}  // namespace

// The folder name is fixed and the folder is emptied here, so files left by an interrupted run
// cannot get into a new package. For the same reason only one instance should be alive at a time:
// a second one would empty the folder of the first.
TDatenpflege::TDatenpflege() : FWorkFolder(QDir(GetTempDirectory()).filePath(QStringLiteral("TempDpj")))
{
    QDir().mkpath(FWorkFolder);
    EmptyFolder(FWorkFolder);
}

TDatenpflege::~TDatenpflege()
{
    EmptyFolder(FWorkFolder);
    // rmdir removes only an empty folder, hence the emptying before it.
    QDir().rmdir(FWorkFolder);
}

void TDatenpflege::Progress(const QString& Text, int Maximum)
{
    if (ProgressStart)
        ProgressStart(Text, Maximum);
}

void TDatenpflege::Step(int Position)
{
    // The progress callbacks are optional; without them the routines run silently.
    if (ProgressStep)
        ProgressStep(Position);
}

QString TDatenpflege::IniPath() const
{
    return QDir(FWorkFolder).filePath(QStringLiteral("_Data.ini"));
}

QString TDatenpflege::TableFolder(const QString& Table, const QString& Nummer)
{
    // The list of catalogue tables is built on first use, because this static method can be called
    // before any routine has built it.
    if (!CatalogTables)
        BuildCatalogTableList();
    // All three conditions are needed for a laboratory's own folder. With Nummer "12" a catalogue
    // table is then found in "Labor12" below the data folder; an empty number means the own
    // laboratory, whose tables stay in the data folder itself.
    if (Settings.MehrLaborModus && !Nummer.isEmpty() && CatalogTables->contains(Table.toUpper()))
        return QDir(Settings.DatenPfad).filePath(QStringLiteral("Labor") + Nummer);
    return Settings.DatenPfad;
}

void TDatenpflege::WriteMaintenanceIni(TDateTime Day)
{
    // A0 carries the recipient's mail address, and ReadMaintenanceFile compares it with the
    // address of the laboratory chosen there. A2 to A4 tell the reader which members it may
    // accept.
    QStringList Lines = {QStringLiteral("[ABSENDER]"),
                         QStringLiteral("A0=") + Empfaenger.Mail,
                         QStringLiteral("A1=Datenpflege vom ") + MaintenanceDate(Day),
                         QStringLiteral("A2=%1").arg(Art),
                         QStringLiteral("A3=%1").arg(PraxisDaten ? 1 : 0),
                         QStringLiteral("A4=%1").arg(VezIruduDaten ? 1 : 0)};
    {
        FolderDatabase Data(Settings.DatenPfad);
        TTable Param;
        Param.SetDatabaseName(Data.Db.DatabaseName());
        Param.SetTableName(QStringLiteral("DPARAM.DB"));
        Param.Open();
        Param.First();
        // The keys count from 0 and the fields from 1: L0 holds Labor_1 and L4 holds Labor_5. With
        // no row in the table the five keys are still written, but empty.
        for (int i = 0; i < 5; ++i)
            Lines << QStringLiteral("L%1=").arg(i) +
                         (Param.Eof() ? QString() : Param.FieldByName(QStringLiteral("Labor_%1").arg(i + 1)).AsString());
    }
    // The article keys reuse letters of the sender section (A0, L0 and so on); only the section
    // header keeps them apart, so everything after this line belongs to the articles.
    Lines << QString() << QStringLiteral("[ARTIKEL]");
    int Count = 0;
    // In all other cases the section holds just "C0=0", and ImportPrices returns at once on such a
    // package.
    if (Art == paPreis && !OhnePreise) {
        FolderDatabase Lab(TableFolder(QStringLiteral("ARTIKEL"), Empfaenger.Nummer));
        TTable Artikel;
        Artikel.SetDatabaseName(Lab.Db.DatabaseName());
        Artikel.SetTableName(QStringLiteral("ARTIKEL.DB"));
        Artikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        Artikel.Open();
        // A range on the first field of the index limits the loop to the rows of one price list;
        // it depends on the index "Liste;Nummer" set above.
        Artikel.SetRange({ExportListe}, {ExportListe});
        Progress(QStringLiteral("Preise werden zusammengestellt..."), static_cast<int>(Artikel.RecordCount()));
        // Prices go out with a decimal comma, whatever the process's settings.
        const TFormatSettings German;
        const QString PreisFeld = QStringLiteral("Preis%1").arg(ExportPreis);
        for (Artikel.First(); !Artikel.Eof(); Artikel.Next()) {
            Step();
            if (!ArticleMatchesSelection(ArtikelArt, Artikel.FieldByName(QStringLiteral("Kenner")).AsInteger(),
                                         Artikel.FieldByName(QStringLiteral("Abteilung")).AsInteger(),
                                         Artikel.FieldByName(QStringLiteral("Nummer")).AsString()))
                continue;
            // A missing price is written as an empty value, not as 0, so that the import can clear
            // the field again. A price of 12.5 goes out as "12,5".
            const TField& Preis = Artikel.FieldByName(PreisFeld);
            const QString N = QString::number(Count);
            Lines << QStringLiteral("A") + N + QLatin1Char('=') + Artikel.FieldByName(QStringLiteral("Nummer")).AsString()
                  << QStringLiteral("B") + N + QLatin1Char('=') +
                         Artikel.FieldByName(QStringLiteral("Bezeichnung")).AsString()
                  << QStringLiteral("L") + N + QLatin1Char('=') +
                         QString::number(Artikel.FieldByName(QStringLiteral("Abteilung")).AsInteger())
                  << QStringLiteral("K") + N + QLatin1Char('=') +
                         QString::number(Artikel.FieldByName(QStringLiteral("Kenner")).AsInteger())
                  << QStringLiteral("R") + N + QLatin1Char('=') +
                         QString::number(Artikel.FieldByName(QStringLiteral("Privat")).AsInteger())
                  << QStringLiteral("P") + N + QLatin1Char('=') +
                         (Preis.IsNull() ? QString() : FloatToStr(Preis.AsFloat(), German));
            // Counted only for rows that are written, so the key numbers run without gaps from 0
            // to C0 - 1, which is how ImportPrices walks them.
            ++Count;
        }
    }
    // Written last because the number is known only after the loop; the key still falls into the
    // article section.
    Lines << QStringLiteral("C0=%1").arg(Count);
    QFile Ini(IniPath());
    if (!Ini.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        Ini.write(UnicodeToCp1252(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0)
        throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(IniPath()));
}

void TDatenpflege::CopyMaintenanceTables()
{
    // Builds the list afresh for the run, while TableFolder builds it only when there is none yet.
    BuildCatalogTableList();
    // Empty for a price package, so nothing is copied and its one member is made in
    // PackAndSendMaintenance.
    const QStringList Tables = ListMaintenanceTables(Art, PraxisDaten, VezIruduDaten);
    Progress(QStringLiteral("Daten werden zusammengestellt..."), static_cast<int>(Tables.size()));
    for (const QString& Table : Tables) {
        CopyTableFiles(Table, Attachments);
        Step();
    }
}

void TDatenpflege::CopyTableFiles(const QString& Table, QStringList& List)
{
    // One consistent copy of the table file, made by the engine.
    FolderDatabase Source(TableFolder(Table, Empfaenger.Nummer));
    QString Target = QDir(FWorkFolder).filePath(Table + QStringLiteral(".DB"));
    Source.Db.ExportTable(Table, Target);
    // The path is appended and the list is not cleared here; whatever it already holds goes into
    // the package as well.
    List << Target;
}

void TDatenpflege::PackAndSendMaintenance(TDateTime Day)
{
    // By mail, or without a target path, the package gets the default name of the day; otherwise
    // it takes the file name of the target.
    QString Name = PerMail || ExportPfad.isEmpty() ? DefaultMaintenanceFileName(Day) : FileNamePart(ExportPfad);
    FLocalPackage = QDir(FWorkFolder).filePath(Name);
    // The uncompressed container lies beside the package under the same base name: "a.dpj" is
    // compressed from "a.dpz".
    QString Container = QDir(FWorkFolder).filePath(QFileInfo(Name).completeBaseName() + QStringLiteral(".dpz"));
    // A price package has its data in the description; this small file is its only other member
    // and the only one CheckMembers lets through for that kind. F is closed at the end of the
    // block, so its four bytes are on disk before PackContainer reads the file.
    if (Art == paPreis) {
        QString Tmp = QDir(FWorkFolder).filePath(QStringLiteral("_Data.tmp"));
        QFile F(Tmp);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write("Temp", 4) != 4)
            throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(Tmp));
        if (!Attachments.contains(Tmp))
            Attachments << Tmp;
    }
    // When packing fails the routine ends here, before anything is compressed or delivered.
    if (!PackContainer(IniPath(), Attachments, Container))
        Abort();
    Step();
    {
        QFile Plain(Container), Zipped(FLocalPackage);
        if (!Plain.open(QIODevice::ReadOnly) || !Zipped.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(FLocalPackage));
        ZipStream(Plain, Zipped);
        // Writes are buffered, so an error such as a full disk may show only on flushing. It has
        // to show here, before the package is delivered.
        if (!Zipped.flush())
            throw EInOutError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(FLocalPackage));
    }
    Step();
    if (!PerMail) {
        // The copy is made beside the target so that the final step is a rename within one folder.
        // A leftover ".tmp" is removed first, since QFile::copy does not overwrite an existing
        // file.
        QString Temp = ExportPfad + QStringLiteral(".tmp");
        QFile::remove(Temp);
        // One rename replaces an older package: removing it first lost both
        // when the rename then failed.
        if (!QFile::copy(FLocalPackage, Temp) || !ReplaceFileByRename(Temp, ExportPfad)) {
            QFile::remove(Temp);
            throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(ExportPfad));
        }
        return;
    }
    // A connection that cannot be made ends the run instead of passing as sent.
    if (!MailVerbinden || !MailVerbinden())
        throw Exception(QStringLiteral("Verbindung zu \"%1\" fehlgeschlagen").arg(MailServer));
    Step();
    QStringList Body = {QStringLiteral("Sehr geehrte Damen und Herren,"), QString(),
                        QStringLiteral("anbei eine aktuelle Datenpflege für KALVOR-Orvanta."), QString(),
                        QStringLiteral("Mit freundlichem Gruß")};
    {
        // The mail is signed with the same five Labor_ fields that the description carries as L0
        // to L4.
        FolderDatabase Data(Settings.DatenPfad);
        TTable Param;
        Param.SetDatabaseName(Data.Db.DatabaseName());
        Param.SetTableName(QStringLiteral("DPARAM.DB"));
        Param.Open();
        Param.First();
        for (int i = 1; i <= 5; ++i)
            Body << (Param.Eof() ? QString() : Param.FieldByName(QStringLiteral("Labor_%1").arg(i)).AsString());
    }
    if (!MailSenden)
        throw Exception(QStringLiteral("Verbindung zu \"%1\" fehlgeschlagen").arg(MailServer));
    MailSenden(QStringLiteral("Datenpflege vom ") + MaintenanceDate(Day), Body, {FLocalPackage}, {Empfaenger.Mail});
}

void TDatenpflege::ReadMaintenanceFile(const QString& FileName)
{
    Progress(QStringLiteral("Informationen werden ausgelesen..."), 4);
    // Clears the remains of a package read earlier. The file to be read must therefore not lie in
    // the work folder.
    EmptyFolder(FWorkFolder);
    Attachments.clear();
    QString Copy = QDir(FWorkFolder).filePath(FileNamePart(FileName));
    if (!QFile::copy(FileName, Copy))
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(FileName));
    QString Container = QDir(FWorkFolder).filePath(QFileInfo(Copy).completeBaseName() + QStringLiteral(".dpz"));
    Step();
    {
        QFile Zipped(Copy), Plain(Container);
        if (!Zipped.open(QIODevice::ReadOnly) || !Plain.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(FileName));
        // Errors of the decompression are raised again with the German text for a damaged package,
        // so the user sees one kind of message whichever step fails.
        try {
            UnzipStream(Plain, Zipped);
        } catch (const Exception& E) {
            throw Exception(ReadingError(E.Message()));
        }
    }
    QFile::remove(Copy);
    QString Ini;
    try {
        // Puts the members into the work folder, their paths into Attachments and the path of the
        // description into Ini.
        UnpackContainer(Container, Attachments, Ini, FWorkFolder);
    } catch (const Exception& E) {
        throw Exception(ReadingError(E.Message()));
    }
    QFile::remove(Container);
    // ImportPrices later opens the description by its fixed path, so a package whose description
    // has another name is refused here.
    if (QFileInfo(Ini).fileName().compare(QLatin1String("_Data.ini"), Qt::CaseInsensitive) != 0)
        throw Exception(ReadingError(QStringLiteral("die Beschreibung \"_Data.ini\" fehlt.")));
    Step();
    TIniFile Data(Ini);
    const QString A0 = Data.ReadString(QStringLiteral("Absender"), QStringLiteral("A0"), QString());
    // A missing A2 reads as 0, the unknown kind, which CheckMembers refuses.
    GelesenArt = Data.ReadInteger(QStringLiteral("Absender"), QStringLiteral("A2"), 0);
    GelesenPraxis = Data.ReadInteger(QStringLiteral("Absender"), QStringLiteral("A3"), 0);
    GelesenVezIrudu = Data.ReadInteger(QStringLiteral("Absender"), QStringLiteral("A4"), 0);
    // Needs the three values just read, and runs before the user is asked anything, so a package
    // with foreign members is turned away without questions.
    CheckMembers();
    if (AsksForLaboratory) {
        FolderDatabase Data2(Settings.DatenPfad);
        TTable Adressen;
        Adressen.SetDatabaseName(Data2.Db.DatabaseName());
        Adressen.SetTableName(QStringLiteral("ADRESSEN.DB"));
        Adressen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
        Adressen.Open();
        // Keeps only the address rows with Typ 19, which are taken as the laboratories; this needs
        // the index that begins with Typ.
        Adressen.SetRange({19}, {19});
        bool Labore = Adressen.RecordCount() > 0;
        // The own laboratory is the one without a number.
        for (Adressen.First(); !Adressen.Eof(); Adressen.Next())
            if (Adressen.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty()) {
                // The own laboratory becomes the choice unless the question below selects another.
                // If no row lacks a number, the values set by the host stay.
                LaborNummer.clear();
                LaborMail = Adressen.FieldByName(QStringLiteral("Mail")).AsString();
                break;
            }
        Adressen.Close();
        // Asked only in multi-laboratory mode, with at least one laboratory on file and a handler
        // set. Answering No or leaving the search without a choice keeps the laboratory determined
        // above.
        if (Settings.MehrLaborModus && Labore && FrageJaNein &&
            FrageJaNein(QStringLiteral("Möchten Sie die Datenpflege für ein bestimmtes Labor einlesen?\rFalls \"Nein\", "
                                       "so werden die Daten des Eigenlabors gepflegt."))) {
            QString Nummer, Mail;
            if (LaborSuchen && LaborSuchen(Nummer, Mail)) {
                LaborNummer = Nummer;
                LaborMail = Mail;
            }
        }
    }
    Step();
    // Has to follow the choice of laboratory, because LaborMail may have changed there. Case is
    // ignored, and a package without A0 passes without this comparison.
    if (!A0.isEmpty() && A0.toUpper() != LaborMail.toUpper())
        throw Exception(QStringLiteral("Die E-Mail-Adresse des Absenders der Datenpflege stimmt\rnicht mit der Adresse "
                                       "des ausgewählten Labors überein!\rBitte prüfen Sie die E-Mail-Adresse in der "
                                       "Labor-Datei."));
    // The display texts are set only after all checks, so a refused package leaves the earlier
    // ones standing, although the Gelesen fields already describe the refused package.
    Inhalt = MaintenanceContentText(GelesenArt, GelesenPraxis, GelesenVezIrudu);
    Betreff = Data.ReadString(QStringLiteral("Absender"), QStringLiteral("A1"), QString());
    Sender.clear();
    for (int i = 0; i < 5; ++i)
        Sender << Data.ReadString(QStringLiteral("Absender"), QStringLiteral("L%1").arg(i), QString());
    Step();
}

void TDatenpflege::CheckMembers() const
{
    // Only what the package's kind carries may be installed: a member naming
    // another table (rights, vouchers, patients) makes the whole package void.
    if (GelesenArt == paPreis) {
        for (const QString& Member : Attachments)
            if (QFileInfo(Member).fileName().compare(QLatin1String("_Data.tmp"), Qt::CaseInsensitive) != 0)
                throw Exception(ReadingError(QStringLiteral("eine Preis-Pflege enthält die Datei %1.")
                                                 .arg(QFileInfo(Member).fileName())));
        return;
    }
    if (GelesenArt != paBasis && GelesenArt != paStandard)
        throw Exception(ReadingError(QStringLiteral("die Art der Datenpflege ist unbekannt.")));
    // Only the value 1 switches an extra group on; any other value narrows the allowed tables.
    const QStringList Allowed = ListMaintenanceTables(GelesenArt, GelesenPraxis == 1, GelesenVezIrudu == 1);
    // Allows the engine's table file and the Paradox companion files. The base name may hold no
    // dot, so "ARTIKEL.DB" and "ARTIKEL.X01" match but "ARTIKEL.ALT.DB" does not; the captured
    // name is then looked up in the allowed list.
    static const QRegularExpression Plain(QStringLiteral("^([A-Za-z0-9_]+)\\.(DB|PX|MB|VAL|TV|[XY][0-9A-Fa-f]{2})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& Member : Attachments) {
        QString Name = QFileInfo(Member).fileName();
        auto M = Plain.match(Name);
        if (!M.hasMatch() || !Allowed.contains(M.captured(1).toUpper()))
            throw Exception(ReadingError(QStringLiteral("die Datei %1 gehört nicht zu dieser Datenpflege.").arg(Name)));
    }
}

void TDatenpflege::ImportPrices()
{
    // Reads the description that ReadMaintenanceFile left in the work folder, so that method must
    // have run on this instance first.
    TIniFile Data(IniPath());
    int Count = Data.ReadInteger(QStringLiteral("Artikel"), QStringLiteral("C0"), 0);
    if (Count < 1)
        return;
    Progress(QStringLiteral("Preise werden importiert..."), Count);
    FolderDatabase Lab(TableFolder(QStringLiteral("ARTIKEL"), LaborNummer));
    TTable Artikel;
    Artikel.SetDatabaseName(Lab.Db.DatabaseName());
    Artikel.SetTableName(QStringLiteral("ARTIKEL.DB"));
    Artikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    Artikel.Open();
    const QString PreisFeld = QStringLiteral("Preis%1").arg(ImportPreis);
    // All price lines or none.
    Lab.Db.StartTransaction();
    try {
        for (int n = 0; n < Count; ++n) {
            Step();
            const QString N = QString::number(n);
            QString Nummer = Data.ReadString(QStringLiteral("Artikel"), QStringLiteral("A") + N, QString());
            // Skipped before Edit or Append, so no record is left open.
            if (Nummer.isEmpty())
                continue;
            // The key matches the index "Liste;Nummer". An existing article keeps its name and
            // attributes and gets only the new price; an unknown one is created with the values of
            // the package. If a number occurs twice, the second line finds the row of the first
            // and its price wins.
            if (Artikel.FindKey({ImportListe, Nummer})) {
                Artikel.Edit();
            } else {
                Artikel.Append();
                Artikel.FieldByName(QStringLiteral("Liste")).SetAsInteger(ImportListe);
                Artikel.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
                Artikel.FieldByName(QStringLiteral("Bezeichnung"))
                    .SetAsString(Data.ReadString(QStringLiteral("Artikel"), QStringLiteral("B") + N, QString()));
                Artikel.FieldByName(QStringLiteral("Abteilung"))
                    .SetAsInteger(Data.ReadInteger(QStringLiteral("Artikel"), QStringLiteral("L") + N, 0));
                Artikel.FieldByName(QStringLiteral("Kenner"))
                    .SetAsInteger(Data.ReadInteger(QStringLiteral("Artikel"), QStringLiteral("K") + N, 0));
                Artikel.FieldByName(QStringLiteral("Privat"))
                    .SetAsInteger(Data.ReadInteger(QStringLiteral("Artikel"), QStringLiteral("R") + N, 0));
            }
            QString Text = Data.ReadString(QStringLiteral("Artikel"), QStringLiteral("P") + N, QString()).trimmed();
            double Value = 0;
            // An empty text is a missing price and clears the field. A text that is no number
            // raises an error, and the rollback below then undoes the lines already posted.
            if (Text.isEmpty())
                Artikel.FieldByName(PreisFeld).Clear();
            else if (TryParseExchangeFloat(Text, Value))
                Artikel.FieldByName(PreisFeld).SetAsFloat(Value);
            else
                throw EConvertError(QStringLiteral("\"%1\" ist kein gültiger Preis (Artikel %2).").arg(Text, Nummer));
            Artikel.Post();
        }
        Lab.Db.Commit();
    } catch (...) {
        // A record still being edited or appended is dropped first, so that the table is back in
        // browse state before the transaction is undone.
        if (Artikel.State() != dsBrowse)
            Artikel.Cancel();
        Lab.Db.Rollback();
        throw;
    }
}

QString TDatenpflege::PrepareMember(const QString& File, const QString& Table)
{
    // A file already in the engine's format needs no conversion and is handed on where it lies.
    if (!Paradox::IsParadoxTable(File))
        return File;
    // A table of an older installation: read into the engine, then copied
    // field by field by name into a table of the schema's layout.
    QString Scratch = QDir(FWorkFolder).filePath(QStringLiteral("Paradox"));
    QDir().mkpath(Scratch);
    FolderDatabase Work(Scratch);
    // The prefix keeps the imported table apart from the new table of the same name, as both live
    // in the same scratch database.
    const QString Read = QStringLiteral("PDX_") + Table;
    ImportParadoxTable(Work.Db, File, Read);
    QString DatabaseName;
    TFieldDefs Fields;
    TIndexDefs Indexes;
    // The layout comes from the program's own schema, not from the received file; a table the
    // schema does not know cannot be converted.
    if (!FillTableStructure(Table + QStringLiteral(".DB"), DatabaseName, Fields, Indexes))
        throw Exception(ReadingError(QStringLiteral("die Tabelle %1 ist unbekannt.").arg(Table)));
    Work.Db.CreateTable(Table, Fields, Indexes);
    {
        // Both tables live only in this block, so they are closed before the result is exported
        // below.
        TTable From, To;
        From.SetDatabaseName(Work.Db.DatabaseName());
        From.SetTableName(Read);
        From.Open();
        To.SetDatabaseName(Work.Db.DatabaseName());
        To.SetTableName(Table);
        To.Open();
        // The copy runs in one transaction and stops at the first bad row, so a partly copied
        // table is never exported.
        Work.Db.StartTransaction();
        try {
            To.BatchMove(From, bmStopAtFirstError);
            Work.Db.Commit();
        } catch (...) {
            Work.Db.Rollback();
            throw;
        }
    }
    QString Converted = QDir(Scratch).filePath(Table + QStringLiteral(".neu"));
    Work.Db.ExportTable(Table, Converted);
    // The converted file stays in the work folder, since InstallReceivedTables needs it until all
    // tables are replaced. The folder is next emptied by another read or by the destructor.
    return Converted;
}

bool TDatenpflege::InstallReceivedTables(const QStringList& CatalogTablesCopy)
{
    // Prices go in through ImportPrices, so a price package only has its member list cleared here.
    if (GelesenArt == paPreis || Attachments.isEmpty()) {
        Attachments.clear();
        return false;
    }
    Progress(QStringLiteral("Daten werden importiert..."), static_cast<int>(Attachments.size()));
    // Checked again because Attachments and the Gelesen fields are public and may have changed
    // since the package was read.
    CheckMembers();
    // Held by pointer because Set keeps the address of each database: the vector may move its
    // elements as it grows, but the databases stay where they are. They must live until
    // ReplaceTables has returned.
    std::vector<std::unique_ptr<FolderDatabase>> Folders;
    auto DatabaseOf = [&](const QString& Folder) -> TDatabase* {
        // Members for the same folder share one open database; a folder that is not there yet is
        // created.
        for (auto& F : Folders)
            if (QDir(F->Db.Directory()) == QDir(Folder))
                return &F->Db;
        QDir().mkpath(Folder);
        Folders.push_back(std::make_unique<FolderDatabase>(Folder));
        return &Folders.back()->Db;
    };
    std::vector<TTableReplacement> Set;
    for (const QString& Member : Attachments) {
        Step();
        QFileInfo Info(Member);
        if (Info.suffix().compare(QLatin1String("DB"), Qt::CaseInsensitive) != 0)
            continue;  // Paradox companions are read with their table file
        QString Table = Info.completeBaseName().toUpper();
        // The same rule as in TableFolder, but decided with the list the caller passes in. With
        // LaborNummer "12" a table in that list goes to "Labor12", any other to the data folder.
        QString Folder = !LaborNummer.isEmpty() && Settings.MehrLaborModus && CatalogTablesCopy.contains(Table)
                             ? QDir(Settings.DatenPfad).filePath(QStringLiteral("Labor") + LaborNummer)
                             : Settings.DatenPfad;
        TDatabase* Target = DatabaseOf(Folder);
        QString File;
        // An engine error while converting a member is reported as a damaged package; other
        // exceptions pass through unchanged.
        try {
            File = PrepareMember(Member, Table);
        } catch (const EDatabaseError& E) {
            throw Exception(ReadingError(E.Message()));
        }
        Set.push_back({Target, Table, File});
    }
    // Called only when every member is prepared, so an error in the loop ends the run before any
    // existing table is replaced.
    ReplaceTables(Set);
    return true;
}
