#include "core/NeuerDatenordner.h"

#include "core/CreateDB.h"
#include "core/TWerksvorgaben.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "platform/os/FileWrite.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {
const QString Assistent = QStringLiteral("ASSISTENT");
const QString Release = QStringLiteral("GzsJumboRelease");
const QString Datenbank = QStringLiteral("NeuerDatenordner");
// Lies in the folder while it is being set up. The new tables are flushed to
// the disk together at the end, so a start that finds the note knows that a
// crash may have left them empty or cut and sets the folder up again.
const QString Vermerk = QStringLiteral("_Einrichtung.tmp");
// The point value that the statutory change set for every insurer; the
// folder counts that change as applied, so its parameters carry it.
constexpr double GesetzlicherPunktwert = 0.7143;

void Oeffnen(TTable& T, const QString& Name)
{
    T.SetDatabaseName(Datenbank);
    T.SetTableName(Name);
    T.Open();
}

// The Counter of the catalogue's default cost bearer that is not private; 0
// when the catalogue names none.
int VorgabeKostentraeger(TSession& Session, const QString& Name)
{
    TTable KoTr(&Session);
    Oeffnen(KoTr, Name);
    for (KoTr.First(); !KoTr.Eof(); KoTr.Next())
        if (KoTr.FieldByName(QStringLiteral("Vorgabe")).AsBoolean() &&
            !KoTr.FieldByName(QStringLiteral("Privat")).AsBoolean())
            return KoTr.FieldByName(QStringLiteral("Counter")).AsInteger();
    return 0;
}

// The one parameter row of a new folder: the fixed-allowance mode, the
// statutory point value, the catalogue's default statutory cost bearers and
// the statutory bonus class without a bonus, so the first plan has its cost
// bearers, point value and bonus at once. Everything else stays as a new
// row has it; the step-by-step and quantity questions, which the upgrade
// switches on for an old installation, would ask on the first start.
void ParameterAnlegen(TSession& Session)
{
    TTable Praxis(&Session);
    Oeffnen(Praxis, QStringLiteral("PRAXIS.DB"));
    if (Praxis.IsEmpty()) {
        Praxis.Append();
        Praxis.FieldByName(QStringLiteral("Punktwert")).SetAsFloat(GesetzlicherPunktwert);
        Praxis.Post();
    }
    const int KoTrLabor = VorgabeKostentraeger(Session, QStringLiteral("GZSKOTR.DB"));
    const int KoTrPraxis = VorgabeKostentraeger(Session, QStringLiteral("ZAGZSKOTR.DB"));
    TTable Param(&Session);
    Oeffnen(Param, QStringLiteral("DPARAM.DB"));
    if (!Param.IsEmpty())
        return;
    Param.Append();
    Param.FieldByName(QStringLiteral("Festkosten")).SetAsBoolean(true);
    Param.FieldByName(QStringLiteral("PraxisPunktwert")).SetAsFloat(GesetzlicherPunktwert);
    Param.FieldByName(QStringLiteral("GZSKoTr")).SetAsInteger(KoTrLabor);
    Param.FieldByName(QStringLiteral("GZSKoTrPraxis")).SetAsInteger(KoTrPraxis);
    Param.FieldByName(QStringLiteral("PatientenAnteil")).SetAsFloat(50);
    Param.Post();
}

// Every defined table that the interrupted setup left, whatever state it is in.
void AngelegteEntfernen(TDatabase& Daten)
{
    for (const TableDefinition& Definition : TableDefinitions()) {
        const QString Name = QString::fromLatin1(Definition.Name);
        if (Daten.TableExists(Name))
            Daten.DeleteTable(Name);
    }
}

// Runs Schritt on the folder's tables, opened on a session of their own;
// false with the engine's message in Fehler when it raises.
bool AufDenTabellen(const QString& DatenPfad, QString& Fehler,
                    const std::function<void(TSession&, TDatabase&)>& Schritt)
{
    try {
        TSession Session;
        TDatabase Daten(&Session);
        Daten.SetDatabaseName(Datenbank);
        Daten.SetDirectory(DatenPfad);
        Daten.Open();
        Schritt(Session, Daten);
    } catch (const std::exception& Error) {
        Fehler = QString::fromUtf8(Error.what());
        return false;
    }
    return true;
}

// The setup proper; the note is set and taken away around it.
bool Einrichten(const QString& DatenPfad, const QString& Werksdaten, bool Unterbrochen, QString& Fehler)
{
    if (Unterbrochen && !AufDenTabellen(DatenPfad, Fehler, [](TSession&, TDatabase& Daten) { AngelegteEntfernen(Daten); }))
        return false;
    DatenordnerErgaenzen(DatenPfad, Werksdaten);
    // The factory catalogue is the catalogue of a new folder; its release is
    // then the installed one, so the release assistant has nothing to offer.
    const QString Werksordner = ResolvePathNoCase(JoinPath(DatenPfad, QStringLiteral("NeueGzsDb")));
    if (QFileInfo(Werksordner).isDir()) {
        TWerksvorgaben Werk(DatenPfad);
        if (!Werk.Restore()) {
            Fehler = QStringLiteral("Der Werkskatalog konnte nicht übernommen werden:") + QLatin1Char('\r') + Werk.Fehler;
            return false;
        }
        const TIniFile Geliefert(JoinPath(Werksordner, QStringLiteral("_Version.ini")));
        TIniFile Installiert(JoinPath(DatenPfad, QStringLiteral("_Version.ini")));
        Installiert.WriteInteger(Assistent, Release, Geliefert.ReadInteger(Assistent, Release, 0));
    }
    MarkStatutoryChangesApplied(DatenPfad);
    return AufDenTabellen(DatenPfad, Fehler, [](TSession& Session, TDatabase& Daten) {
        CreateMissingTables(Daten);
        ParameterAnlegen(Session);
    });
}

// A row among the plans, vouchers, patients or addresses is the practice's own
// work: the setup writes none there. A table that cannot be read shows none.
bool HaeltArbeit(const QString& Ordner)
{
    bool Arbeit = false;
    QString Fehler;
    AufDenTabellen(Ordner, Fehler, [&Arbeit](TSession& Session, TDatabase& Daten) {
        for (const char* Name : {"BUCHUNG.DB", "BELEG.DB", "PATIENT.DB", "ADRESSEN.DB"}) {
            if (Arbeit || !Daten.TableExists(QLatin1String(Name)))
                continue;
            try {
                TTable T(&Session);
                Oeffnen(T, QLatin1String(Name));
                Arbeit = !T.IsEmpty();
            } catch (const std::exception&) {
            }
        }
    });
    return Arbeit;
}
}  // namespace

// A note left by a cut-off setup makes the folder new again, unless the folder
// was worked in since: then the note is stale (a second station, a note that
// could not be removed) and the folder's tables are kept and checked as any
// folder's are.
bool IstNeuerDatenordner(const QString& DatenPfad)
{
    const QString Ordner = ResolvePathNoCase(DatenPfad);
    if (!QFileInfo(Ordner).isDir() || HoldsNoDefinedTable(Ordner))
        return true;
    return QFileInfo::exists(JoinPath(Ordner, Vermerk)) && !HaeltArbeit(Ordner);
}

bool NeueEinrichtungUnterbrochen(const QString& DatenPfad)
{
    const QString Ordner = ResolvePathNoCase(DatenPfad);
    return QFileInfo(Ordner).isDir() && QFileInfo::exists(JoinPath(Ordner, Vermerk)) && !HaeltArbeit(Ordner);
}

bool NeuenDatenordnerEinrichten(const QString& DatenPfad, const QString& Werksdaten, QString& Fehler)
{
    Fehler.clear();
    if (!QDir().mkpath(DatenPfad)) {
        Fehler = QStringLiteral("Der Datenordner %1 kann nicht angelegt werden.").arg(NativePath(DatenPfad));
        return false;
    }
    const QString Ordner = ResolvePathNoCase(DatenPfad);
    const QString Notiz = JoinPath(Ordner, Vermerk);
    const bool Unterbrochen = QFileInfo::exists(Notiz) && !HaeltArbeit(Ordner);
    try {
        WriteFileAtomically(Notiz, QByteArrayLiteral("Der Datenordner wird eingerichtet.\r\n"));
    } catch (const std::exception& Error) {
        Fehler = QString::fromUtf8(Error.what());
        return false;
    }
    SyncToDisk(Ordner);
    const bool Ok = Einrichten(DatenPfad, Werksdaten, Unterbrochen, Fehler);
    // Also after a failure the note goes: the user has been told, and the
    // folder may be worked in from now on, so a later start must not set it
    // up again. What the setup wrote is on the disk by now.
    QFile::remove(Notiz);
    SyncToDisk(Ordner);
    return Ok;
}
