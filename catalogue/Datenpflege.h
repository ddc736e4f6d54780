#pragma once
// Data-maintenance packages (".dpj"): the catalogue or a price list of one
// laboratory carried to another installation on a disk or by mail.
//
// A package is a zlib stream (fastest level) of an exchange container whose
// first member is "_Data.ini" and whose other members are the carried tables,
// one engine table file "<TABLE>.DB" each, or for a price package the single
// member "_Data.tmp". Packages of older installations carry Paradox files
// instead; they are read through the Paradox importer and brought to the
// schema's layout. Received tables are put in place all together or not at
// all.
#include "platform/os/Exception.h"
#include "platform/os/TDateTime.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The kinds of package, as "A2" of "[ABSENDER]" names them.
enum TPflegeArt { paUnbekannt = 0, paBasis = 1, paStandard = 2, paPreis = 3 };

// The laboratory a package is written for (the recipient row).
struct TPflegeEmpfaenger {
    QString Name;
    QString Mail;
    QString Nummer;
};

// The name of the recipient row of the run's laboratory.
extern const QString PflegeEmpfaengerName;  // "~OneSpecial~"

// The kind list of the price export, in the order of its items.
const QStringList& PflegeArtikelArten();

// "Datenpflege_YYYY_MM_DD.dpj" of the day.
QString DefaultMaintenanceFileName(TDateTime Day);
// "31. Jan. 2025": two-digit day, German short month name, four-digit year.
QString MaintenanceDate(TDateTime Day);

// Whether an article row belongs to the kind (index into PflegeArtikelArten).
bool ArticleMatchesSelection(int Art, int Kenner, int Abteilung, const QString& Nummer);
// The tables a package of the kind carries, in the package's order, without
// extension. None for PREIS.
QStringList ListMaintenanceTables(int Art, bool PraxisDaten, bool VezIruduDaten);
// "Standard-Pflege inkl. Praxis-Daten" and the like, from A2, A3 and A4.
QString MaintenanceContentText(int Art, int Praxis, int VezIrudu);

// The routines that write, read and apply packages; the assistant holds one
// and sets the run's choices.
class TDatenpflege {
public:
    // Creates the work folder "TempDpj" in the process's temporary folder and
    // empties it.
    TDatenpflege();
    // Empties and removes the work folder.
    virtual ~TDatenpflege();
    TDatenpflege(const TDatenpflege&) = delete;
    TDatenpflege& operator=(const TDatenpflege&) = delete;

    // test seam: where the run unpacks and builds its files.
    const QString& WorkFolder() const { return FWorkFolder; }
    QStringList Attachments;

    // ---- The run's laboratory (set by the host) and what the run asks.
    bool AsksForLaboratory = false;
    QString LaborNummer;
    QString LaborMail;
    TPflegeEmpfaenger Empfaenger;

    // ---- Export choices.
    int Art = paStandard;
    bool PraxisDaten = false;
    bool VezIruduDaten = false;
    bool OhnePreise = true;   // "Fortsetzen, ohne Preise zu exportieren"
    int ArtikelArt = 0;       // index into PflegeArtikelArten
    int ExportListe = 0;      // 0 to 9
    int ExportPreis = 0;      // 0 to 9: "Preis0" to "Preis9"
    bool PerMail = false;
    QString ExportPfad;       // the package's target on a disk

    // ---- Import choices and what the package said.
    int ImportListe = 0;
    int ImportPreis = 0;
    QString Inhalt, Betreff;
    QStringList Sender;

    // ---- Seams: questions, the laboratory search, mail and progress.
    // Yes/No question; true for Yes.
    std::function<bool(const QString& Text)> FrageJaNein;
    // The address search over laboratories; true when one was chosen (its
    // number and mail are returned).
    std::function<bool(QString& Nummer, QString& Mail)> LaborSuchen;
    // OpenMailConnection and SendMailNow of the host window.
    std::function<bool()> MailVerbinden;
    std::function<void(const QString& Subject, const QStringList& Body, const QStringList& Attachments,
                       const QStringList& Recipients)>
        MailSenden;
    // The mail server's name for the connection-failure message.
    QString MailServer;
    std::function<void(const QString& Text, int Maximum)> ProgressStart;
    std::function<void(int Position)> ProgressStep;  // -1: one step

    // ---- The routines.
    // The folder of a table: the laboratory's own for its catalogue tables in
    // multi-laboratory mode, else the data folder.
    static QString TableFolder(const QString& Table, const QString& Nummer);
    void WriteMaintenanceIni(TDateTime Day);
    void CopyMaintenanceTables();
    void CopyTableFiles(const QString& Table, QStringList& List);
    // Packs, compresses and delivers one package for the recipient; raises
    // when the mail cannot be sent.
    void PackAndSendMaintenance(TDateTime Day);
    // Unpacks and checks a received package and fills Inhalt, Betreff and
    // Sender; raises with a German text on a damaged or foreign package, a
    // member the package's kind does not carry, or a failed sender check.
    void ReadMaintenanceFile(const QString& FileName);
    // Merges the price lines of the package into the chosen list and price.
    void ImportPrices();
    // Puts the received tables in place, all or none; false for a price
    // package (nothing installed).
    bool InstallReceivedTables(const QStringList& CatalogTablesCopy);

    // The kind, practice and VezIrudu flags of the package read last.
    int GelesenArt = 0, GelesenPraxis = 0, GelesenVezIrudu = 0;

private:
    void Progress(const QString& Text, int Maximum);
    void Step(int Position = -1);
    QString IniPath() const;
    void CheckMembers() const;
    QString PrepareMember(const QString& File, const QString& Table);

    QString FWorkFolder;
    QString FLocalPackage;
};
