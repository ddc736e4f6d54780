// The booking working copy: opening a booking as a copy under a new number,
// deleting a booking with everything that hangs on its number, and storing
// the hand-made practice lines.
//
// Numbers are drawn as "highest + 1" only under the write lock of
// BUCHUNG.DB inside a transaction, so two stations never take the same
// number, and a station removes leftover rows only under a number it has just
// reserved. A copy is one transaction: it appears whole or not at all.
#include "plan/PlanSitzung.h"

#include "plan/Arbeitskopien.h"
#include "plan/FestzuschussAblage.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace {
const QChar CR(13);
const QString Daruze = QStringLiteral("Daruze");
const QString BuchungDB = QStringLiteral("BUCHUNG.DB");

struct TBuchungsTabelle {
    const char* Tabelle;
    const char* Schluessel;
    const char* Index;
};

// The tables the working copy writes, besides BUCHUNG.DB. With it and the
// fixed-allowance rows set aside (GZSRVPOS.DB) they are eleven table files,
// as many as one transaction may span.
const TBuchungsTabelle KopierTabellen[] = {
    {"GZSPlanung.db", "Buchung", "Buchung;PlanungNr;Zahn;Planung;Jumbo"},
    {"GZSPlanWahl.db", "Buchung", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer"},
    {"ZaGZSPlanWahl.db", "Buchung", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer"},
    {"GZSMaterial.db", "BuchungsNr", "BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer"},
    {"PHOTOS.DB", "Buchungs-Nr", "Buchungs-Nr;Bild-Nr"},
    {"GZSKreuz.DB", "Buchung", "Buchung;PlanungNr"},
    {"GZSBILDER.DB", "Buchung", "Buchung;PlanungNr"},
    {"GZSPZEILEN.DB", "BuchungNr", "BuchungNr;PlanungNr;Liste;Nummer"},
    {"BUCHZUS.DB", "Buchungs-Nr", "Buchungs-Nr;PlanungNr"},
};
// Rebuilt by the costing, never copied.
const TBuchungsTabelle NichtKopiert[] = {
    {"GZSLegende.db", "Buchung", "Buchung;PlanungNr;Planung"},
    {"GZSBZEILEN.DB", "RefNummer", "RefNummer;Zeile"},
    {"GZSZAZEILEN.DB", "RefNummer", "RefNummer;PlanungNr;Sort;Kenner;Zeile"},
};

bool Bearbeitet(const TDataSet& DataSet)
{
    return DataSet.State() == dsEdit || DataSet.State() == dsInsert;
}

void Oeffnen(TTable& T, const QString& Tabelle, const QString& Index)
{
    T.SetDatabaseName(Daruze);
    T.SetTableName(Tabelle);
    T.SetIndexFieldNames(Index);
    T.Open();
}

// Restricts an open table to the rows of one booking (the index's first field).
void Bereich(TTable& T, int Nummer)
{
    T.SetRange({Nummer}, {Nummer});
}

// Deleting in a range always takes the first row until the range is empty.
void BereichLeeren(TTable& T, int Nummer)
{
    Bereich(T, Nummer);
    for (T.First(); !T.IsEmpty(); T.First())
        T.Delete();
    T.CancelRange();
}

void Leeren(const TBuchungsTabelle& Tabelle, int Nummer)
{
    TTable T;
    Oeffnen(T, QLatin1String(Tabelle.Tabelle), QLatin1String(Tabelle.Index));
    BereichLeeren(T, Nummer);
}

// Every data field of the target that the source has, by name; the booking
// key gets the new number and an auto-increment key its own value.
void ZeileKopieren(const TDataSet& Quelle, TDataSet& Ziel, const QString& Schluessel, int Nummer)
{
    for (int i = 0; i < Ziel.FieldCount(); ++i) {
        TField& F = Ziel.Fields(i);
        if (F.FieldKind() != fkData || F.DataType() == ftAutoInc)
            continue;
        if (F.FieldName().compare(Schluessel, Qt::CaseInsensitive) == 0) {
            F.SetAsInteger(Nummer);
            continue;
        }
        if (const TField* Q = Quelle.FindField(F.FieldName()))
            F.SetValue(Q->Value());
    }
}

QString BildDatei(int Buchung, int BildNr)
{
    return JoinPath(Settings.DatenPfad, QStringLiteral("Photos"),
                    QStringLiteral("Photo%1_%2.cmp").arg(Buchung).arg(BildNr));
}

int HoechsteBuchung()
{
    TTable B;
    Oeffnen(B, BuchungDB, QStringLiteral("Buchungs-Nr"));
    B.Last();
    return B.IsEmpty() ? 0 : B.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger();
}

int ParamWert(const TTable& Table, const char* Name)
{
    if (!Table.Active() || Table.IsEmpty())
        return 0;
    const TField* Field = Table.FindField(QLatin1String(Name));
    return Field && !Field->IsNull() ? Field->AsInteger() : 0;
}

TDatabase& Datenbank(TTable& Tabelle)
{
    if (TDatabase* Db = Tabelle.DatabaseObject())
        return *Db;
    return frmMain->dbDental;
}
}  // namespace

// ---------------------------------------------------------------------------
// Opening

int TPlanSitzung::BuchungOeffnen(int BuchungsNr, const QString& Kunde, const QString& Patient,
                                 const QString& PatNummer, const QString& Arbeitsart, int BelegReferenz,
                                 int KassePreisNeu, int PrivatPreisNeu, double MwSt)
{
    // A booking being opened is not opened again from within (the header
    // boxes stay quiet meanwhile too).
    if (InternesSchreiben)
        return GezeigteBuchung();
    InternesSchreiben = true;
    struct Freigabe {
        bool& Flag;
        ~Freigabe() { Flag = false; }
    } Ende{InternesSchreiben};

    ProthetikFreistellen = false;
    puZahn.cmProthetikfreistellen.Checked = false;
    puZahn.cmHintergrundfarbe.Visible = false;
    puZahn.cmPrOhneZK.Visible = false;
    puZahn.cmPrOhneZK.Checked = Settings.PrOhneZK;
    if (Anzeige.AktiveSeite == TPlanSeite::tshZahnschemaPhoto) {
        TZahnschemaPhoto& Chart = ZahnSchemaPhoto();
        Chart.PrFrei = false;
        Chart.Color = TColor(0xFFFFFF);
        Chart.PrOhneZK = Settings.PrOhneZK;
    }
    MwStSatz = MwSt;
    KassePreis = KassePreisNeu;
    PrivatPreis = PrivatPreisNeu;
    ArbeitsartNeu = false;

    TfrmMain& H = Host();
    TDatabase& Db = Datenbank(tblBuchung);
    int Neu = 0;
    auto Schreiben = [&] {
        tblBuchung.FieldByName(QStringLiteral("BelegReferenz")).SetAsInteger(BelegReferenz);
        tblBuchung.FieldByName(QStringLiteral("Kunden-Nr")).SetAsString(Kunde);
        if (!PatNummer.isEmpty())
            tblBuchung.FieldByName(QStringLiteral("Patienten-Nr")).SetAsString(PatNummer);
        tblBuchung.FieldByName(QStringLiteral("PatientenName")).SetAsString(Patient);
        TField& Art = tblBuchung.FieldByName(QStringLiteral("Arbeitsart"));
        if (Art.AsString() != Arbeitsart) {
            Art.SetAsString(Arbeitsart);
            ArbeitsartNeu = true;
        } else if (BuchungsNr == 0) {
            ArbeitsartNeu = true;
        }
    };

    if (!tblBuchung.Active())
        tblBuchung.Open();
    tblBuchung.Refresh();
    if (BuchungsNr != 0 && tblBuchung.FindKey({BuchungsNr})) {
        Neu = tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger() + 1;
        const bool Typisch = tblBuchung.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger() > 0;
        // A copy rolls back whole, so one that met another station's long
        // transaction is simply tried again.
        bool Kopiert = false;
        for (int Versuch = 0; Versuch < 3 && !Kopiert; ++Versuch) {
            Kopiert = BuchungKopieren(Neu, Typisch);
            if (!Kopiert && !KopieBelegt)
                break;
        }
        if (!Kopiert) {
            ShowMessage(QStringLiteral("Die Planung konnte nicht temporär gesichert werden!") + CR + CR + KopierFehler);
            throw EBuchungKopieren(KopierFehler);
        }
        tblBuchung.Refresh();
        if (!tblBuchung.FindKey({Neu}))
            throw EBuchungKopieren(QStringLiteral("Die Kopie der Planung ist verschwunden."));
        tblBuchung.Edit();
        Schreiben();
        tblBuchung.Post();
    } else {
        if (BuchungsNr > 0)
            BuchungLoeschen(BuchungsNr, true, false);
        bool Eigene = false;
        {
            // Only the booking row is written under the lock; the number is
            // then reserved, and leftovers of it go after the commit. So the
            // reservation also fits into a caller's transaction (the voucher's).
            TTransactionScope Scope(Db);
            Eigene = Scope.Began();
            Db.LockTableForWrite(BuchungDB);
            Neu = HoechsteBuchung() + 1;
            try {
                tblBuchung.Append();
                tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Neu);
                Schreiben();
                tblBuchung.Post();
            } catch (...) {
                if (Bearbeitet(tblBuchung))
                    tblBuchung.Cancel();
                throw;
            }
            Scope.Commit();
        }
        ResteAusstehend = Neu;
        if (Eigene)
            AusstehendeResteEntfernen();
        tblBuchung.Refresh();
        tblBuchung.FindKey({Neu});
    }
    if (ArbeitsartNeu || !ParamWert(H.tblParam, "PlanungSchrittweise"))
        ZahnschemaNeuZeichnen();
    Anzeige.btnSenden.Enabled = SendenMoeglich();

    PlanGitterSetzen();

    if (GzsDB) {
        bool LaborPrivat = false;
        if (GzsDB->tblKoTr.Active())
            LaborPrivat =
                GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), tblBuchung.FieldByName(QStringLiteral("KoTr")).Value(), 0) &&
                GzsDB->tblKoTr.FieldByName(QStringLiteral("Privat")).AsBoolean();
        // The price group shown is the one of this booking's kind of cost
        // bearer, not the one of the plan shown before.
        Anzeige.luPreisFeld = LaborPrivat ? QStringLiteral("PreisPrivat") : QStringLiteral("Preis");
        if (GzsDB->tblKoTrPraxis.Active())
            GzsDB->tblKoTrPraxis.Locate(QStringLiteral("Counter"),
                                        tblBuchung.FieldByName(QStringLiteral("KoTrPraxis")).Value(), 0);
    }

    PraxisZeilenLaden(Neu);
    // The copy is the stored plan (a new plan as it starts). Leftovers of a
    // reserved number go after the caller's transaction; the state is noted
    // once they are gone.
    if (ResteAusstehend > 0)
        StandAusstehend = true;
    else
        StandMerken();
    Anzeige.Melden();
    return Neu;
}

namespace {
QString KopieDatei()
{
    return StationIniFileName(QStringLiteral("Sitzung"));
}
}  // namespace

void TPlanSitzung::ArbeitskopieMerken(int Kopie, int Buchung)
{
    Arbeitskopien::Vergessen(KopieHalt);
    try {
        KopieHalt = Arbeitskopien::Merken(Kopie, Buchung);
    } catch (const std::exception&) {
        KopieHalt.reset();
    }
}

void TPlanSitzung::NeuePlanungMerken(int Buchung)
{
    ArbeitskopieMerken(Buchung, 0);
}

void TPlanSitzung::ArbeitskopieVergessen()
{
    Arbeitskopien::Vergessen(KopieHalt);
}

void TPlanSitzung::ArbeitskopieLoslassen()
{
    KopieHalt.reset();
}

namespace {
const QString RestAbschnitt = QStringLiteral("Zurueckgeblieben");
}

void TPlanSitzung::UebrigeBuchungMerken(int Buchung, int Beleg)
{
    if (Settings.ProgramPath.isEmpty() || Buchung <= 0)
        return;
    try {
        TIniFile Ini(KopieDatei());
        Ini.WriteString(RestAbschnitt, QString::number(Buchung),
                        QString::number(Beleg) + QLatin1Char('|') + QDir::cleanPath(Settings.DatenPfad));
    } catch (const std::exception&) {
    }
}

void TPlanSitzung::UebrigeBuchungenEntfernen()
{
    if (Settings.ProgramPath.isEmpty())
        return;
    QList<std::pair<QString, QString>> Reste;
    try {
        const TIniFile Ini(KopieDatei());
        for (const QString& Schluessel : Ini.ReadSection(RestAbschnitt))
            Reste.append({Schluessel, Ini.ReadString(RestAbschnitt, Schluessel, QString())});
    } catch (const std::exception&) {
        return;
    }
    if (Reste.isEmpty())
        return;
    const QString Daten = QDir::cleanPath(Settings.DatenPfad);
    if (!tblBuchSuch.Active())
        tblBuchSuch.Open();
    tblBuchSuch.Refresh();
    TTable Belege;
    Oeffnen(Belege, QStringLiteral("BELEG.DB"), QStringLiteral("Referenz;BelegSplit"));
    QStringList Erledigt;
    // A marked booking is a session's working copy, never a leftover.
    const QSet<int> Markiert = Arbeitskopien::Alle();
    for (const auto& [Schluessel, Wert] : Reste) {
        if (Wert.section(QLatin1Char('|'), 1) != Daten)
            continue;
        const int Buchung = Schluessel.toInt();
        // Only the booking as it was noted, still for its voucher and named
        // by no voucher, is the leftover: anything else is a plan again.
        if (Markiert.contains(Buchung))
            continue;
        const bool Rest = Buchung > 0 && tblBuchSuch.FindKey({Buchung}) &&
                          tblBuchSuch.FieldByName(QStringLiteral("BelegReferenz")).AsInteger() ==
                              Wert.section(QLatin1Char('|'), 0, 0).toInt() &&
                          tblBuchSuch.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger() == 0 &&
                          !Belege.Locate(QStringLiteral("ZS_Referenz"), Buchung, 0);
        if (!Rest || BuchungLoeschen(Buchung, true, false))
            Erledigt << Schluessel;
    }
    try {
        TIniFile Ini(KopieDatei());
        for (const QString& Schluessel : Erledigt)
            Ini.DeleteKey(RestAbschnitt, Schluessel);
    } catch (const std::exception&) {
    }
}

void TPlanSitzung::VerlasseneArbeitskopieVerwerfen()
{
    VerlasseneArbeitskopienEntfernen();
    if (Settings.ProgramPath.isEmpty())
        return;
    // The station's own note of an earlier version names nothing the marks
    // do not.
    try {
        TIniFile Ini(KopieDatei());
        if (Ini.SectionExists(QStringLiteral("Arbeitskopie")))
            Ini.EraseSection(QStringLiteral("Arbeitskopie"));
    } catch (const std::exception&) {
    }
    UebrigeBuchungenEntfernen();
}

void TPlanSitzung::VerlasseneArbeitskopienEntfernen()
{
    try {
        Arbeitskopien::VerlasseneAbarbeiten(
            [this](const Arbeitskopien::TMarke& Marke) { return VerlasseneKopieEntfernen(Marke); });
    } catch (const std::exception&) {
    }
}

bool TPlanSitzung::VerlasseneKopieEntfernen(const Arbeitskopien::TMarke& Marke)
{
    const int Kopie = Marke.Kopie;
    TTable Buchung;
    Oeffnen(Buchung, BuchungDB, QStringLiteral("Buchungs-Nr"));
    // A typical work is edited in place: it is its own plan, never a copy.
    if (!Buchung.FindKey({Kopie}) || Buchung.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger() > 0)
        return true;
    const TField& RefFeld = Buchung.FieldByName(QStringLiteral("BelegReferenz"));
    const int Referenz = RefFeld.IsNull() ? 0 : RefFeld.AsInteger();
    bool Benannt = false, Ungespeichert = false;
    if (Referenz > 0) {
        TTable Belege;
        Oeffnen(Belege, QStringLiteral("BELEG.DB"), QStringLiteral("Referenz;BelegSplit"));
        if (Belege.FindKey({Referenz, 0})) {
            Benannt = Belege.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger() == Kopie;
            Ungespeichert = Belege.FieldByName(QStringLiteral("NichtGespeichert")).AsBoolean();
        }
    }
    // The voucher is written only where it names the booking that goes,
    // through the host's cursor (with the voucher's mirror); one the host
    // has in edit waits for a later walk.
    // The host's cursor goes back to the voucher it stood on.
    QVariantList Vorher;
    const auto Zurueck = qScopeGuard([&] {
        if (Vorher.isEmpty() || !frmMain)
            return;
        try {
            frmMain->tblBelege.Locate(QStringLiteral("Referenz;BelegSplit"), Vorher, 0);
        } catch (const std::exception&) {
        }
    });
    auto Beleg = [&]() -> TTable* {
        if (!frmMain)
            return nullptr;
        TTable& B = frmMain->tblBelege;
        if (!B.Active() || Bearbeitet(B))
            return nullptr;
        B.CancelRange();
        B.Refresh();
        if (!B.IsEmpty())
            Vorher = {B.FieldByName(QStringLiteral("Referenz")).AsInteger(),
                      B.FieldByName(QStringLiteral("BelegSplit")).AsInteger()};
        return B.Locate(QStringLiteral("Referenz;BelegSplit"), QVariantList{Referenz, 0}, 0) ? &B : nullptr;
    };
    if (Marke.Buchung == 0) {
        // A new plan nobody saved: as its discard, the voucher goes first,
        // then the booking with the fixed-allowance rows. One saved meanwhile
        // is a plan.
        if (Benannt && !Ungespeichert)
            return true;
        if (Benannt) {
            TTable* B = Beleg();
            if (!B)
                return false;
            B->Delete();
        }
        return BuchungLoeschen(Kopie, true, Benannt);
    }
    if (Benannt) {
        // Left so by an earlier version of the program: the voucher names
        // the stored booking again before the copy goes.
        TTable Gespeichert;
        Oeffnen(Gespeichert, BuchungDB, QStringLiteral("Buchungs-Nr"));
        if (Marke.Buchung <= 0 || !Gespeichert.FindKey({Marke.Buchung}))
            return true;
        TTable* B = Beleg();
        if (!B)
            return false;
        B->Edit();
        B->FieldByName(QStringLiteral("ZS_Referenz")).SetAsInteger(Marke.Buchung);
        B->Post();
    }
    // What the dead session did to the fixed allowances goes with its copy.
    if (Referenz > 0)
        TFestzuschussAblage(Referenz).Zuruecklegen(Kopie);
    return BuchungLoeschen(Kopie, true, false);
}

void TPlanSitzung::PlanGitterSetzen()
{
    // The plan grids and the automatic statutory reference.
    const int Neu = GezeigteBuchung();
    const int Ebene = AktuelleEbene();
    if (tblPlanungOK.Active() && tblPlanungUK.Active()) {
        tblPlanungOK.SetRange({Neu, 1}, {Neu, 1});
        Anzeige.chbKPREF.Checked =
            ParamWert(Host().tblParam2, "KPREFAuto") > 0 && Ebene >= 2 && tblPlanungOK.IsEmpty();
        tblPlanungOK.SetRange({Neu, Ebene, 11}, {Neu, Ebene, 28});
        tblPlanungUK.SetRange({Neu, Ebene, 31}, {Neu, Ebene, 48});
    } else {
        Anzeige.chbKPREF.Checked = false;
    }
}

void TPlanSitzung::AusstehendeResteEntfernen()
{
    const int Nummer = ResteAusstehend;
    ResteAusstehend = 0;
    if (Nummer <= 0)
        return;
    for (const TBuchungsTabelle& T : KopierTabellen)
        Leeren(T, Nummer);
    for (const TBuchungsTabelle& T : NichtKopiert)
        Leeren(T, Nummer);
    if (StandAusstehend) {
        StandAusstehend = false;
        StandMerken();
    }
}

void TPlanSitzung::PraxisZeilenLaden(int Buchung)
{
    if (tblTZaPos.FieldCount() == 0 && tblTZaPos.FieldDefs.Count() == 0)
        return;
    tblTZaPos.Close();
    tblTZaPos.Open();
    if (!tblBuchung.FieldByName(QStringLiteral("Praxis")).AsBoolean())
        return;
    TTable Zeilen;
    Oeffnen(Zeilen, QStringLiteral("GZSPZEILEN.DB"), QStringLiteral("BuchungNr;PlanungNr;Liste;Nummer"));
    Bereich(Zeilen, Buchung);
    for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
        tblTZaPos.Append();
        tblTZaPos.Tag = 1;
        try {
            for (const char* Name :
                 {"PlanungNr", "Liste", "Nummer", "KoTr", "Changed", "Manuell", "Menge", "Faktor", "Punkte", "Abdingung"})
                if (TField* F = tblTZaPos.FindField(QLatin1String(Name)))
                    F->SetValue(Zeilen.FieldByName(QLatin1String(Name)).Value());
            if (TField* Kenner = tblTZaPos.FindField(QStringLiteral("Kenner"))) {
                Kenner->SetAsInteger(0);
                if (GzsDB && GzsDB->tblZaArtikel.Active()) {
                    const QVariant K = GzsDB->tblZaArtikel.Lookup(
                        QStringLiteral("Liste;Nummer"),
                        QVariantList{Zeilen.FieldByName(QStringLiteral("Liste")).Value(),
                                     Zeilen.FieldByName(QStringLiteral("Nummer")).Value()},
                        QStringLiteral("Kenner"));
                    if (!K.isNull())
                        Kenner->SetAsInteger(K.toInt());
                }
            }
        } catch (...) {
            tblTZaPos.Tag = 0;
            tblTZaPos.Cancel();
            throw;
        }
        tblTZaPos.Tag = 0;
        tblTZaPos.Post();
    }
}

// ---------------------------------------------------------------------------
// Copy

bool TPlanSitzung::BuchungKopieren(int& NeueNummer, bool TypischBehalten, bool AlsGespeicherterStand)
{
    KopierFehler.clear();
    KopieBelegt = false;
    const TBookmark Quelle = tblBuchung.GetBookmark();
    const int S = tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger();
    const bool Praxis = tblBuchung.FieldByName(QStringLiteral("Praxis")).AsBoolean();
    TDatabase& Db = Datenbank(tblBuchung);
    // Picture files: copied under temporary names, put in place after the commit.
    QList<std::pair<QString, QString>> Bilder;
    auto BilderWeg = [&] {
        for (const auto& [Temp, Ziel] : Bilder)
            QFile::remove(Temp);
        Bilder.clear();
    };
    try {
        TTransactionScope Scope(Db);
        Db.LockTableForWrite(BuchungDB);
        const int T = std::max(NeueNummer, HoechsteBuchung() + 1);
        for (const TBuchungsTabelle& Tab : KopierTabellen)
            Leeren(Tab, T);

        TTable Buchung;
        Oeffnen(Buchung, BuchungDB, QStringLiteral("Buchungs-Nr"));
        if (!Buchung.FindKey({S}))
            throw Exception(QStringLiteral("Die Planung %1 ist nicht mehr vorhanden.").arg(S));
        TTable Neu;
        Oeffnen(Neu, BuchungDB, QStringLiteral("Buchungs-Nr"));
        Neu.OnNewRecord = nullptr;
        Neu.Append();
        ZeileKopieren(Buchung, Neu, QStringLiteral("Buchungs-Nr"), T);
        if (!TypischBehalten)
            Neu.FieldByName(QStringLiteral("TypischeArbeit")).SetAsInteger(0);
        Neu.Post();
        if (KopierSchritt)
            KopierSchritt(BuchungDB);

        for (const TBuchungsTabelle& Tab : KopierTabellen) {
            const QString Name = QLatin1String(Tab.Tabelle);
            if (Name == QLatin1String("GZSPZEILEN.DB") && !Praxis)
                continue;
            TTable Von, Nach;
            Oeffnen(Von, Name, QLatin1String(Tab.Index));
            Oeffnen(Nach, Name, QLatin1String(Tab.Index));
            Bereich(Von, S);
            const QString Schluessel = QLatin1String(Tab.Schluessel);
            for (Von.First(); !Von.Eof(); Von.Next()) {
                Nach.Append();
                ZeileKopieren(Von, Nach, Schluessel, T);
                Nach.Post();
                if (Name == QLatin1String("PHOTOS.DB")) {
                    const int BildNr = Von.FieldByName(QStringLiteral("Bild-Nr")).AsInteger();
                    QString Datei;
                    if (FindFileNoCase(BildDatei(S, BildNr), Datei)) {
                        const QString Ziel = BildDatei(T, BildNr);
                        const QString Temp = Ziel + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
                        QFile::remove(Temp);
                        if (!QFile::copy(Datei, Temp))
                            throw Exception(QStringLiteral("Das Bild %1 konnte nicht kopiert werden.").arg(Datei));
                        Bilder.append({Temp, Ziel});
                    }
                }
            }
            if (KopierSchritt)
                KopierSchritt(Name);
        }
        // The voucher's fixed-allowance rows are keyed by its reference, which
        // copy and stored plan share: the stored ones are set aside for the
        // working copy, so that dropping the copy can put them back.
        TFestzuschussAblage(Buchung.FieldByName(QStringLiteral("BelegReferenz")).AsInteger())
            .Beiseitelegen(AlsGespeicherterStand ? S : T);
        Scope.Commit();
        NeueNummer = T;
        // The copy's transaction already spans as many table files as one
        // may; the mark follows it. A copy left unmarked by a kill in between
        // is named by no voucher, so no plan search lists it.
        if (AlsGespeicherterStand)
            ArbeitskopieMerken(S, T);
        else
            ArbeitskopieMerken(T, S);
    } catch (const std::exception& E) {
        BilderWeg();
        KopierFehler = QString::fromUtf8(E.what());
        const auto* Db = dynamic_cast<const EDatabaseError*>(&E);
        KopieBelegt = Db && Db->Kind() == TDbErrorKind::Busy;
        if (tblBuchung.BookmarkValid(Quelle))
            tblBuchung.GotoBookmark(Quelle);
        return false;
    }
    for (const auto& [Temp, Ziel] : Bilder) {
        QString Alt;
        if (FindFileNoCase(Ziel, Alt))
            QFile::remove(Alt);
        QFile::rename(Temp, Ziel);
    }
    // Leftovers under the number just reserved in the tables the copy does
    // not write; nobody else writes under it.
    for (const TBuchungsTabelle& Tab : NichtKopiert)
        Leeren(Tab, NeueNummer);
    return true;
}

// ---------------------------------------------------------------------------
// Delete

bool TPlanSitzung::BuchungLoeschen(int Buchung, bool, bool FestzuschussLoeschen)
{
    Anzeige.Sanduhr = true;
    struct Cursor {
        TPlanAnzeige& A;
        ~Cursor() { A.Sanduhr = false; }
    } Zurueck{Anzeige};
    // Building the tooth cross leaves its row in edit for the calculated
    // fields. A row of the booking that goes must not be posted back later:
    // the next move of the booking table did that, and "Neu" or "Öffnen"
    // after a cost inquiry failed on a row deleted under it.
    if (tblZahnkreuz.Active() && (tblZahnkreuz.State() == dsEdit || tblZahnkreuz.State() == dsInsert) &&
        tblZahnkreuz.FieldByName(QStringLiteral("Buchung")).AsInteger() == Buchung)
        tblZahnkreuz.Cancel();
    try {
        TDatabase& Db = Datenbank(tblBuchung);
        QList<int> BildNummern;
        {
            // The booking row first: rows a failure leaves after this commit
            // lie under a number no booking holds, and a new reservation of
            // that number clears them.
            TTransactionScope Scope(Db);
            TTable B;
            Oeffnen(B, BuchungDB, QStringLiteral("Buchungs-Nr"));
            if (B.FindKey({Buchung})) {
                if (FestzuschussLoeschen) {
                    TTable RV;
                    Oeffnen(RV, QStringLiteral("GZSRVPOS.DB"), QStringLiteral("Referenz;PlanungNr;RVNummer"));
                    const int Referenz = B.FieldByName(QStringLiteral("BelegReferenz")).AsInteger();
                    BereichLeeren(RV, Referenz);
                    // and those set aside while the plan was open
                    if (Referenz > 0)
                        BereichLeeren(RV, -Referenz);
                }
                B.Delete();
            }
            Scope.Commit();
        }
        {
            TTable P;
            Oeffnen(P, QStringLiteral("PHOTOS.DB"), QStringLiteral("Buchungs-Nr;Bild-Nr"));
            Bereich(P, Buchung);
            for (P.First(); !P.Eof(); P.Next())
                BildNummern << P.FieldByName(QStringLiteral("Bild-Nr")).AsInteger();
        }
        std::vector<TBuchungsTabelle> Rest(std::begin(KopierTabellen), std::end(KopierTabellen));
        Rest.insert(Rest.end(), std::begin(NichtKopiert), std::end(NichtKopiert));
        // At most 11 table files per transaction.
        for (size_t Start = 0; Start < Rest.size(); Start += 11) {
            TTransactionScope Scope(Db);
            for (size_t i = Start; i < std::min(Rest.size(), Start + 11); ++i)
                Leeren(Rest[i], Buchung);
            Scope.Commit();
        }
        for (int BildNr : BildNummern) {
            QString Datei;
            if (FindFileNoCase(BildDatei(Buchung, BildNr), Datei))
                QFile::remove(Datei);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Practice lines and handlers

// The practice lines a save writes: those typed by hand or changed.
QList<TStandFelder> TPlanSitzung::GespeichertePraxiszeilen()
{
    QList<TStandFelder> Liste;
    if (!tblTZaPos.Active())
        return Liste;
    const TBookmark Stelle = tblTZaPos.GetBookmark();
    tblTZaPos.DisableControls();
    for (tblTZaPos.First(); !tblTZaPos.Eof(); tblTZaPos.Next()) {
        if (!tblTZaPos.FieldByName(QStringLiteral("Manuell")).AsBoolean() &&
            !tblTZaPos.FieldByName(QStringLiteral("Changed")).AsBoolean())
            continue;
        TStandFelder Zeile;
        for (const char* Name : {"PlanungNr", "Liste", "Nummer", "KoTr", "Manuell", "Changed", "Menge", "Faktor", "Punkte"})
            Zeile.append({QLatin1String(Name), tblTZaPos.FieldByName(QLatin1String(Name)).Value()});
        Liste << Zeile;
    }
    if (tblTZaPos.BookmarkValid(Stelle))
        tblTZaPos.GotoBookmark(Stelle);
    tblTZaPos.EnableControls();
    return Liste;
}

void TPlanSitzung::PraxisZeilenSpeichern()
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    if (tblBuchung.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger() == 1) {
        if (!Bearbeitet(tblBuchung))
            tblBuchung.Edit();
        // The plan search shows a typical work by its chart picture. The
        // schematic chart is never active in this program, so its field
        // keeps what it holds.
        if (Schema && Schema->Active())
            tblBuchung.FieldByName(QStringLiteral("ZahnschemaPhoto")).SetValue(SchemaBild());
        tblBuchung.FieldByName(QStringLiteral("GrafikVorhanden")).SetAsBoolean(true);
        tblBuchung.FieldByName(QStringLiteral("PatientenName")).SetAsString(QString());
        tblBuchung.FieldByName(QStringLiteral("BelegReferenz")).Clear();
    }
    if (Bearbeitet(tblBuchung))
        tblBuchung.Post();
    const int Buchung = tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger();
    const bool Praxis = tblBuchung.FieldByName(QStringLiteral("Praxis")).AsBoolean();
    TDatabase& Db = Datenbank(tblBuchung);
    TTransactionScope Scope(Db);
    TTable Zeilen;
    Oeffnen(Zeilen, QStringLiteral("GZSPZEILEN.DB"), QStringLiteral("BuchungNr;PlanungNr;Liste;Nummer"));
    BereichLeeren(Zeilen, Buchung);
    if (Praxis)
        for (const TStandFelder& Zeile : GespeichertePraxiszeilen()) {
            Zeilen.Append();
            Zeilen.FieldByName(QStringLiteral("BuchungNr")).SetAsInteger(Buchung);
            for (const auto& [Name, Wert] : Zeile)
                Zeilen.FieldByName(Name).SetValue(Wert);
            Zeilen.Post();
        }
    Scope.Commit();
}

void TPlanSitzung::tblBuchungNewRecord(TDataSet& DataSet)
{
    // Without the host window (catalogue tools) the parameter values are 0.
    auto Param = [](const char* Name, bool Zweite = false) {
        return frmMain ? ParamWert(Zweite ? frmMain->tblParam2 : frmMain->tblParam, Name) : 0;
    };
    auto Setzen = [&](const char* Name, const QVariant& Wert) { DataSet.FieldByName(QLatin1String(Name)).SetValue(Wert); };
    const int KoTr = Param("GZSKoTr");
    Setzen("KoTr", KoTr);
    if (GzsDB && GzsDB->tblKoTr.Active())
        GzsDB->tblKoTr.Locate(QStringLiteral("Counter"), KoTr, 0);
    Setzen("KoTrPraxis", Param("GZSKoTrPraxis"));
    Setzen("Funktion", Settings.PlanFun);
    Setzen("Aest", Settings.PlanAest);
    Setzen("Labor", Settings.PlanLabor);
    Setzen("Praxis", Settings.PlanPraxis);
    Setzen("Wahlpos", Settings.PlanWahlpos);
    Setzen("TypischeArbeit", 0);
    Setzen("GrafikVorhanden", false);
    Setzen("PlanungNr", Param("VorgabePlanungNr", true));
    Setzen("LaborTyp", 19);
    Setzen("PlanungRV", 1);
    for (const char* Name : {"Intermediat", "Unfall", "Unbrauchbar", "Versorgungsleiden", "Alter", "NEM",
                             "Direktauszahlung"})
        Setzen(Name, 0);
}

// The post fails with the engine's own error, which the caller or the
// screen's edge shows; the row stays in edit. Abandoning it silently would
// let the user believe the plan was kept.
void TPlanSitzung::tblBuchungPostError(TDataSet&, EDatabaseError&, TDataAction& Action)
{
    Action = daFail;
}

void TPlanSitzung::tblPlanungBeforeDelete(TDataSet& DataSet)
{
    const int Buchung = DataSet.FieldByName(QStringLiteral("Buchung")).AsInteger();
    const int Ebene = DataSet.FieldByName(QStringLiteral("PlanungNr")).AsInteger();
    const int Zahn = DataSet.FieldByName(QStringLiteral("Zahn")).AsInteger();
    TTransactionScope Scope(Datenbank(tblBuchung));
    for (const char* Name : {"GZSPlanWahl.db", "ZaGZSPlanWahl.db"}) {
        TTable W;
        Oeffnen(W, QLatin1String(Name), QStringLiteral("Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer"));
        W.SetRange({Buchung, Ebene}, {Buchung, Ebene});
        for (W.First(); !W.Eof();) {
            if (W.FieldByName(QStringLiteral("Zahn")).AsInteger() == Zahn)
                W.Delete();
            else
                W.Next();
        }
    }
    Scope.Commit();
}
