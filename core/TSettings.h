#pragma once
// The process-wide setting variables, each named after the ini key that
// stores it. LoadSettings fills them, SaveSettings writes them back, and every
// part of the program reads them here. Tests start from ResetSettings().
//
// A member's initial value is also the default for a missing key; defaults
// built from ProgramPath or DatenPfad are filled in by LoadSettings.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The document classes 0 to 12 of the per-class print settings.
inline constexpr int DocumentClassCount = 13;

struct TSettings {
    template <typename T>
    using PerClass = std::array<T, DocumentClassCount>;

    // Identity, set by LoadSettings before any ini file is opened.
    QString ProgramPath;   // without a trailing separator
    QString HelpFile;      // ProgramPath + "QUORBEL.HLP", for the help viewer
    QString WindowsUserName;
    QString ComputerName;
    bool TerminalServerMode = false;   // set from the command line; names the station inis per user
    int Datenaustausch = 0;            // registry; handed on to a sibling program

    // Site ini [Vorgaben].
    QString DatenPfad;
    QString PraxisName = QStringLiteral("Praxis Name");
    bool FlushBuffers = true;
    bool Schweiz = false;   // money rounds to 0.05; read, never written
    bool KPUA = false;
    bool BA = true, SL = true, RGSL = false, ST = true;
    bool HDBE = false, HDST = false, HDSA = false;
    bool BSSO = true;
    QString DsWinPfad;   // key DSWIN_PATH
    // Taken from the site ini only while not positive, so a value set during
    // the run wins over a reload.
    int StatistikMonat = 0, StatistikJahr = 0, StatistikGesamtJahre = 0, JahresAbschluss = 0;
    bool RegisterAutostart = false;
    bool BelegReorg = false, TipsAnzeigen = true, Behandler = false, SRMR = false;
    bool DBINFO = false;   // read, never written
    // The company and user the site is registered to, shown by the about box;
    // set by the installation, read, never written.
    QString RegFirma, RegName;
    bool KVPic = true, KuGrund = true, TeSplitAbt = true, BSuchDatAb = false;
    // Sibling programs of the maker: Windows places, kept as stored data.
    QString LohnPfad = QStringLiteral("C:\\Programme\\KALVOR\\Wagmira");
    QString CashPfad = QStringLiteral("C:\\Programme\\KALVOR\\Pennara");
    QString FibuPfad = QStringLiteral("C:\\Programme\\KALVOR\\Ledvora");
    QString FibuMandant, LohnMandant;
    // The catalogue tables' master passwords; never written back, so they do
    // not land in the ini unless a site puts them there.
    QString KatalogPasswort1 = QStringLiteral("QX4K9");
    QString KatalogPasswort2 = QStringLiteral("QX4KQ");
    // The key of the day's support password ([Vorgaben] SupportSchluessel). A
    // site that sets its own key needs the supportpw tool run with its ini.
    // Never written back, never shown, never logged.
    QString SupportSchluessel = QStringLiteral("vW8#kL2q-Tz5r!Np");

    // Site ini [ArtikelListen] and [Videos].
    std::array<QString, 16> ListenNamen;        // Liste0 .. Liste15
    std::array<QString, 10> PraxisListenNamen;  // PraxisListe0 .. PraxisListe9
    QString VideoPfad;                          // [Videos] Pfad

    // User ini [Vorgaben] (and [Karte] Kartenleser, [Dokumente] BasisPfad).
    int VorgabeBelegart = 0;
    bool Twain16Bit = true;
    int Kartenleser = 0;
    bool BefundAufPlanungAnzeigen = true;
    int PlanFunAest = 2;
    bool PlanFun = false, PlanAest = false, PlanWahlpos = false;
    bool PlanLabor = true, PlanPraxis = true;
    bool SendKostenanfrage = true, SendLaborAuftrag = true, SendLaborBeleg = true,
         SendPraxisBeleg = true, SendPatInfo = true, SendZahnkreuz = true, SendAAEE = true;
    bool GZSGruppeAusblend = true, GZSJumboAusblend = true, ArbeitsartZwingend = false;
    int AppLeft = 0, AppTop = 0, AppHeight = 0, AppWidth = 0, AppWinState = 2;
    int ZyvCalcLeft = 0, ZyvCalcTop = 0;
    bool PlanPrivat = false;
    int LaborKoTr = 0, LaborKoTrPrivat = 0, PraxisKoTr = 0, PraxisKoTrPrivat = 0;
    bool Rendered = false;
    int GZSFarbe = -2147483633;   // the system button-face colour
    bool PrOhneZK = false;
    QString DentnormPfad;
    QString ZaDentnormPfad = QStringLiteral("A:ZaDENTNORM.DBF");
    QString BEB97Pfad = QStringLiteral("A:BEB'97.DBF");
    QString PLZ97Pfad = QStringLiteral("A:PLZ97.DBF");
    QString CDPfad = QStringLiteral("D:\\");
    QString ExportPfad;
    QString ZEFLohnDatei = QStringLiteral("c:\\NovaTime\\Daten\\Lohn.lst");
    QString ZEFAbwDatei = QStringLiteral("c:\\NovaTime\\prg\\Abw.txt");
    QString DavIZIDatei;
    QString TextProgramm = QStringLiteral("C:\\Programme\\Windows NT\\Zubehör\\wordpad.exe");
    QString Kassenbuch;
    QString DATEV;
    std::array<QString, 5> ExtProgramm;   // keys ExtProgramm1 .. ExtProgramm5
    std::array<QString, 5> ExtName;       // keys ExtName1 .. ExtName5
    int VonTagVorGeburtstag = 0, BisTagVorGeburtstag = 0;
    bool ShowNotizen = false, ShowZettel = false, ShowAufNotizen = false, ShowAufZettel = false,
         AufZettelEdit = false, ShowWandelZettel = false, ShowFixZettel = false;
    int ABuchStartseite = 1, ABuchVorgabe = 1, ABuchAnzeige = 1, ABuchVorgang = 0, ABuchBearbeiten = 0;
    bool ABuchLeseStd = false, ABuchLeseWeg = false, ABuchLeseDrin = false, ABuchLeseOffen = false;
    bool MakeFixSicher = false;
    int MakeFixBearbeiten = 0;
    bool MakeFixEingang = false;
    int MakeFixAnzeige = 0;
    QString DokumentePfad;    // [Dokumente] BasisPfad, ends with a separator
    QString DocumentFolder;   // the documents folder in use; starts as DokumentePfad
    bool PdfDruckerChecked = false;

    // User ini [EMail]: the station's mail account. The passwords are held
    // here in clear and stored scrambled.
    QString PostEinPfad, PostAusPfad;
    QString EMailAdresse;   // key EMail
    QString Absender, SMTP, POP3, KontoName, UserPW;
    bool AutoMail = false;
    int Zeitintervall = 1;
    int Authentifizierung = 0;
    QString SMTPKontoName, SMTPUserPW;
    bool SMTPFromPOP3 = false;
    bool KlartextAnmeldung = false;   // credentials may cross an unencrypted connection
    QString CAFile;                   // certificates trusted besides the system's
    int BelegVersandArt = 2;
    int DFUE = 0;
    bool VerbTrennen = true;
    bool LocalClient = false;
    QString LocalKontoName, LocalKontoPW;
    bool LocalLogon = false, LocalLogonSmtp = false, LocalLogonPop3 = false, LocalLogonStay = false;
    bool LocalDelete = true, LocalDialog = true, AutoLoeschen = true;
    bool DebugLog = false;   // the mail client's log switch; read, never written
    bool SVQMitPreis = true, AuftragNrAusSVQ = false;
    QString Explorer;

    // Per document class: printer and copies from the user ini, page layout
    // from the printer ini. Printer indexes count from 1; 0 is the default printer.
    PerClass<int> Drucker{}, KopieDrucker{};
    PerClass<bool> Vorschau{}, Querdruck{};
    PerClass<int> DruckAnzahl;
    PerClass<bool> KoFu{}, KopieKoFu{}, Formular{}, Nadeldrucker{}, KopieNadeldrucker{};
    PerClass<int> LinkerRand{}, RechterRand{}, ObererRand{}, UntererRand{}, ZeilenJeZoll{};
    PerClass<int> KopieLinkerRand{}, KopieRechterRand{}, KopieObererRand{}, KopieUntererRand{};

    // Maker's machine ini.
    QString AuftragPfad;       // [QUORBEL] Auftrag, without a trailing separator
    QString PfadOrvantaRead;   // [TESSALY] PFADORVANTAREAD

    // Language ini: absent until a load finds the file.
    std::optional<QStringList> PatientLanguages;   // "name=charset"
    int PatientLanguage = -1;                      // read while negative

    // Run-time values, not stored.
    QString PatientLanguagePrefix;
    int PatientLanguageCharset = 0;
    bool MehrLaborModus = true;
    QDateTime SiteIniAge;   // file date of the site ini at the last load

    TSettings();
};

extern TSettings Settings;

// Back to the state before the first load; a test seam, as the program loads once.
void ResetSettings();
