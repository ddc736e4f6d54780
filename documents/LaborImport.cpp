/*
 * Turns the numbers of services and materials into fixed-width records for the DS-WIN laboratory
 * import and starts its program once per record. One of three mappings picks the list and the
 * number's spelling there, LabImportRecord lays out the columns, and TLaborImportStarter runs the
 * program. A number that fits no mapping yields no records, so nothing is started for it.
 * PlanLaborleistungUebergeben ties these steps together for the plan.
 */
#include "documents/LaborImport.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "plan/PlanSitzung.h"
#include "lib/jximports/system/TJXAppExec.h"
#include "platform/os/FileNames.h"
#include "platform/os/Format.h"
#include "platform/os/TIniFile.h"

#include <QFileInfo>

namespace {

const QString ProgrammName = QStringLiteral("DSLABIMP.EXE");

// Characters From to To (counting from 1) of the number; fewer when it is shorter.
QString Zeichen(const QString& Nummer, int Von, int Bis = -1)
{
    if (Bis < 0)
        return Nummer.mid(Von - 1);
    return Nummer.mid(Von - 1, Bis - Von + 1);
}

QString OhneFuehrendeNullen(QString Text)
{
    // The last character stays even if it is a zero: "012" becomes "12" and "000" becomes "0".
    while (Text.size() > 1 && Text.front() == QLatin1Char('0'))
        Text.remove(0, 1);
    return Text;
}

QString OhneAB(const QString& Text)
{
    return Text.left(2).toUpper() == QLatin1String("AB") ? Text.mid(2) : Text;
}

bool ErstesZeichen(const QString& Nummer, char C)
{
    return !Nummer.isEmpty() && Nummer.front() == QLatin1Char(C);
}

bool BMitLaenge(const QString& Nummer, int Laenge)
{
    return ErstesZeichen(Nummer, 'B') && Nummer.size() == Laenge;
}

bool ZifferMitVier(const QString& Nummer)
{
    return Nummer.size() == 4 && Nummer.front().isDigit();
}

std::optional<QString> MaterialPraefix(int Gruppe)
{
    switch (Gruppe) {
    case 0:
        return QStringLiteral("m");
    case 1:
        return QStringLiteral("z");
    case 2:
        return QStringLiteral("f");
    // An unknown group has no prefix, and the callers turn that into no record at all.
    default:
        return std::nullopt;
    }
}

// The record again with the list's digit replaced, for each list 1 to Letzte.
QStringList InListen(const QString& Record, int Letzte)
{
    QStringList L;
    for (int i = 1; i <= Letzte; ++i) {
        QString R = Record;
        // The record starts with its list, "L" and a digit, so index 1 is that digit and the rest
        // is the same in every copy. Letzte must stay below 10 to fit the one place.
        R[1] = QChar(QLatin1Char(char('0' + i)));
        L << R;
    }
    return L;
}

}  // namespace

std::optional<TLaborNummer> LeistungLaborNummer(const QString& Nummer)
{
    // "B012" becomes "12" in L1, and "B1234" becomes "123-4" in L5.
    if (BMitLaenge(Nummer, 4))
        return TLaborNummer{QStringLiteral("L1"), OhneFuehrendeNullen(Zeichen(Nummer, 2, 4))};
    if (BMitLaenge(Nummer, 5))
        return TLaborNummer{QStringLiteral("L5"), Zeichen(Nummer, 2, 4) + QLatin1Char('-') + Zeichen(Nummer, 5, 5)};
    // The leading digit is exchanged: "9123" becomes "5123" in L3, and "7123" below becomes "0123"
    // in L4.
    if (ErstesZeichen(Nummer, '9'))
        return TLaborNummer{QStringLiteral("L3"), QLatin1Char('5') + Zeichen(Nummer, 2)};
    if (ErstesZeichen(Nummer, '7'))
        return TLaborNummer{QStringLiteral("L4"), QLatin1Char('0') + Zeichen(Nummer, 2)};
    return std::nullopt;
}

std::optional<TLaborNummer> MaterialLaborNummer(const QString& Nummer, int Gruppe)
{
    QString Praefix;
    // In group 2 an "AB" after the first character moves into the prefix, and OhneAB takes it off
    // the number so that it does not appear twice: "BAB12" becomes "ab12".
    if (Gruppe == 2)
        Praefix = Zeichen(Nummer, 2, 3).toUpper() == QLatin1String("AB") ? QStringLiteral("ab") : QStringLiteral("f");
    else if (const auto P = MaterialPraefix(Gruppe))
        Praefix = *P;
    else
        return std::nullopt;
    if (BMitLaenge(Nummer, 4))
        return TLaborNummer{QStringLiteral("L1"), Praefix + OhneAB(OhneFuehrendeNullen(Zeichen(Nummer, 2, 4)))};
    if (BMitLaenge(Nummer, 5))
        return TLaborNummer{QStringLiteral("L2"), Praefix + OhneAB(Zeichen(Nummer, 2, 5))};
    // Must come before the tests for "9" and "7": with group 0, "9123" becomes "m9123" in L2,
    // while the longer "91234" reaches the next rule and becomes "m51234" in L3.
    if (ZifferMitVier(Nummer))
        return TLaborNummer{QStringLiteral("L2"), Praefix + Nummer};
    if (ErstesZeichen(Nummer, '9'))
        return TLaborNummer{QStringLiteral("L3"), Praefix + QLatin1Char('5') + Zeichen(Nummer, 2)};
    if (ErstesZeichen(Nummer, '7'))
        return TLaborNummer{QStringLiteral("L4"), Praefix + QLatin1Char('0') + Zeichen(Nummer, 2)};
    return std::nullopt;
}

std::optional<TLaborNummer> PlanLaborNummer(const QString& Nummer, bool Material, int Gruppe)
{
    QString Praefix;
    // The group counts for materials alone; a service keeps an empty prefix, so its group may hold
    // any value.
    if (Material) {
        const auto P = MaterialPraefix(Gruppe);
        if (!P)
            return std::nullopt;
        Praefix = *P;
    }
    if (BMitLaenge(Nummer, 4))
        return TLaborNummer{QStringLiteral("L1"), Praefix + OhneFuehrendeNullen(Zeichen(Nummer, 2, 4))};
    // "B1234" becomes "z1234" as a material of group 1, but "123-4" as a service.
    if (BMitLaenge(Nummer, 5))
        return TLaborNummer{QStringLiteral("L5"), Material ? Praefix + Zeichen(Nummer, 2, 5)
                                                           : Zeichen(Nummer, 2, 4) + QLatin1Char('-') +
                                                                 Zeichen(Nummer, 5, 5)};
    if (ZifferMitVier(Nummer))
        return TLaborNummer{QStringLiteral("L5"), Praefix + Nummer};
    if (ErstesZeichen(Nummer, '9'))
        return TLaborNummer{QStringLiteral("L3"), Praefix + QLatin1Char('5') + Zeichen(Nummer, 2)};
    if (ErstesZeichen(Nummer, '7'))
        return TLaborNummer{QStringLiteral("L4"), Praefix + QLatin1Char('0') + Zeichen(Nummer, 2)};
    return std::nullopt;
}

QString LaborPreisBlock(const std::array<std::optional<double>, 4>& Preise)
{
    QString Block;
    // Four columns of ten characters make the 40 the record reserves. A missing price fills its
    // column with blanks, so the prices after it keep their places; 12.5 is written as five blanks
    // and "12.50".
    for (const auto& Preis : Preise)
        Block += Preis ? Format(QStringLiteral("%10.2f"), *Preis) : QString(10, QLatin1Char(' '));
    return Block;
}

QString EditorEigenlaborCode(const QString& Code)
{
    if (Code == QLatin1String("J") || Code == QLatin1String("N") || Code == QLatin1String("A"))
        return Code;
    // Anything but the three exact capitals counts as "N", an empty code and lower case included.
    return QStringLiteral("N");
}

QString LabImportRecord(const TLaborNummer& Nummer, const QString& Text, const QString& PreisBlock,
                        const QString& Code)
{
    // With a two-character list the record is 2 + 6 + 40 + 40 + 1 = 89 characters long. Shorter
    // fields are padded and longer ones cut, and an empty code still takes its blank.
    return Nummer.Liste + Format(QStringLiteral("%-6.6s"), Nummer.Nummer) +
           Format(QStringLiteral("%-40.40s"), Text) + Format(QStringLiteral("%-40.40s"), PreisBlock) +
           (Code.isEmpty() ? QStringLiteral(" ") : Format(QStringLiteral("%1.1s"), Code));
}

QStringList LeistungRecords(const QString& Nummer, const QString& Text,
                            const std::array<std::optional<double>, 4>& Preise, const QString& Eigenlabor)
{
    const auto N = LeistungLaborNummer(Nummer);
    if (!N)
        return {};
    return {LabImportRecord(*N, Text, LaborPreisBlock(Preise), EditorEigenlaborCode(Eigenlabor))};
}

QStringList MaterialRecords(const QString& Nummer, int Gruppe, const QString& Text,
                            const std::array<std::optional<double>, 4>& Preise, const QString& Eigenlabor)
{
    const auto N = MaterialLaborNummer(Nummer, Gruppe);
    if (!N)
        return {};
    // A material goes into lists 1 to 4, so the list digit chosen by the mapping is replaced and
    // just its number spelling matters.
    return InListen(LabImportRecord(*N, Text, LaborPreisBlock(Preise), EditorEigenlaborCode(Eigenlabor)), 4);
}

QStringList PlanRecords(const QString& Nummer, const QString& Text, const QString& Eigenlabor, double Preis,
                        bool Material, int Gruppe, int PreisGruppe)
{
    const auto N = PlanLaborNummer(Nummer, Material, Gruppe);
    if (!N)
        return {};
    std::array<std::optional<double>, 4> Preise;
    // The plan knows one price, which goes into the column of its price group; the others stay
    // blank. A group outside 0 to 3 leaves all four blank.
    if (PreisGruppe >= 0 && PreisGruppe <= 3)
        Preise[std::size_t(PreisGruppe)] = Preis;
    // The code goes in as given, without EditorEigenlaborCode, so an empty one becomes a blank
    // here and not "N".
    const QString Record = LabImportRecord(*N, Text, LaborPreisBlock(Preise), Eigenlabor);
    // Plan materials go into five lists, a service just into the one it was mapped to.
    return Material ? InListen(Record, 5) : QStringList{Record};
}

// Trimming makes a starter of mere blanks count as none. Exec is held by reference and must
// outlive this object.
TLaborImportStarter::TLaborImportStarter(TJXAppExec& E, const QString& Pfad, const QString& S)
    : Exec(E), DsWinPfad(Pfad), Starter(S.trimmed())
{
}

QString TLaborImportStarter::Programm() const
{
    if (DsWinPfad.isEmpty())
        return {};
    QString Found;
    // The name is matched without regard to case, and a directory of that name does not count as
    // the program.
    if (!FindFileNoCase(JoinPath(DsWinPfad, ProgrammName), Found) || !QFileInfo(Found).isFile())
        return {};
    return QFileInfo(Found).absoluteFilePath();
}

int TLaborImportStarter::Starten(const QStringList& Records)
{
    const QString Pfad = Programm();
    if (Pfad.isEmpty())
        return 0;
    int Gestartet = 0;
    for (const QString& Record : Records) {
        // The launcher object is shared, so the settings of the previous start are cleared before
        // each record.
        Exec.Clear();
        Exec.UseShellOnError = false;
        // The programs are not waited for, so the count returned tells how many were started, not
        // how many records were imported.
        Exec.Wait = false;
        Exec.WindowState = wsMinimized;
        if (Starter.isEmpty()) {
            Exec.ExeName = Pfad;
            Exec.SetExeParams({Record});
        } else {
            // With a starter set, that is the program run, and the import program's path becomes
            // its first parameter, ahead of the record.
            Exec.ExeName = Starter;
            Exec.SetExeParams({Pfad, Record});
        }
        // Zero means the start succeeded. A failed one is left out of the count and the remaining
        // records still follow.
        if (Exec.Execute() == 0)
            ++Gestartet;
    }
    Exec.Clear();
    return Gestartet;
}

QString DsWinStarter()
{
    // Without an entry the result is empty, and the import program is then started directly.
    return TIniFile(IniFileName(0)).ReadString(QStringLiteral("Vorgaben"), QStringLiteral("DSWIN_STARTER"), QString());
}

void PlanLaborleistungUebergeben(TPlanSitzung& Z, const QString& Nummer, const QString& Text,
                                 const QString& Eigenlabor, double Preis, bool Material, int Gruppe, int PreisGruppe)
{
    if (!DsWinVorhanden || !Z.ModusDsWin)
        return;
    if (!frmMain || !frmMain->AppExec)
        return;
    TLaborImportStarter Starter(*frmMain->AppExec, Settings.DsWinPfad, DsWinStarter());
    // Ends early when the import program is not found; Starten looks it up again for itself.
    if (Starter.Programm().isEmpty())
        return;
    Starter.Starten(PlanRecords(Nummer, Text, Eigenlabor, Preis, Material, Gruppe, PreisGruppe));
}
