#include "core/NeuerDatenordner.h"

#include "core/CreateDB.h"
#include "core/TWerksvorgaben.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString Assistent = QStringLiteral("ASSISTENT");
const QString Release = QStringLiteral("GzsJumboRelease");
const QString Datenbank = QStringLiteral("NeuerDatenordner");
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
}  // namespace

bool IstNeuerDatenordner(const QString& DatenPfad)
{
    return !QFileInfo(ResolvePathNoCase(DatenPfad)).isDir() || HoldsNoDefinedTable(ResolvePathNoCase(DatenPfad));
}

bool NeuenDatenordnerEinrichten(const QString& DatenPfad, const QString& Werksdaten, QString& Fehler)
{
    Fehler.clear();
    if (!QDir().mkpath(DatenPfad)) {
        Fehler = QStringLiteral("Der Datenordner %1 kann nicht angelegt werden.").arg(NativePath(DatenPfad));
        return false;
    }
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
    try {
        TSession Session;
        TDatabase Daten(&Session);
        Daten.SetDatabaseName(Datenbank);
        Daten.SetDirectory(DatenPfad);
        Daten.Open();
        CreateMissingTables(Daten);
        ParameterAnlegen(Session);
    } catch (const std::exception& Error) {
        Fehler = QString::fromUtf8(Error.what());
        return false;
    }
    return true;
}
