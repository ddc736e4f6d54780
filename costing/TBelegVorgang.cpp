#include "costing/TBelegVorgang.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TUserRights.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/FestzuschussAblage.h"
#include "plan/PlanGrenze.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/Exception.h"
#include "platform/os/Format.h"
#include "platform/os/TDateTime.h"

#include <QDate>

#include <climits>

TLaborAuftragDialog* dlgLaborAuftrag = nullptr;

namespace {
const QString BelegDB = QStringLiteral("beleg.db");

bool Bearbeitet(const TDataSet& DataSet)
{
    return DataSet.State() == dsEdit || DataSet.State() == dsInsert;
}

QVariant ParamFeld(const TTable& Param, const char* Name)
{
    if (!Param.Active() || Param.IsEmpty())
        return {};
    const TField* F = Param.FindField(QLatin1String(Name));
    return F ? F->Value() : QVariant();
}

// Copies the named fields; the dates only when set.
void TerminKopieren(const TDataSet& Von, TDataSet& Nach)
{
    for (const char* Name : {"Nummer", "Bemerkung", "Art", "Abteilung", "AusgangErledigt", "EingangErledigt",
                             "ArbeitErledigt", "AusgangErledigtTe", "EingangErledigtTe", "ArbeitErledigtTe",
                             "AusgangErledigtAm", "EingangErledigtAm", "ArbeitErledigtAm"})
        Nach.FieldByName(QLatin1String(Name)).SetValue(Von.FieldByName(QLatin1String(Name)).Value());
    for (const char* Name : {"TechAus", "KundeAus", "KundeEin", "TechEin"}) {
        const TField& F = Von.FieldByName(QLatin1String(Name));
        if (!F.IsNull())
            Nach.FieldByName(QLatin1String(Name)).SetValue(F.Value());
    }
}

// The counter of an order number: characters 5 to 12 as a number, or -1.
int Zaehler(const QString& AufNummer)
{
    bool Ok = false;
    const int N = AufNummer.mid(4, 8).trimmed().toInt(&Ok);
    return Ok ? N : -1;
}
}  // namespace

TBelegVorgang::TBelegVorgang(TfrmMain& Host) : H(Host) {}

TPlanSitzung* TBelegVorgang::Sitzung() const
{
    return PlanSitzung;
}

// ---------------------------------------------------------------------------
// Numbers

// Inside a transaction the highest number is read under the write lock of
// BELEG.DB; the caller posts the voucher in that same transaction.
void TBelegVorgang::NextVoucherReference()
{
    if (!Sitzung())
        return;
    if (H.dbDental.InTransaction())
        H.dbDental.LockTableForWrite(BelegDB);
    TTable& T = H.tblBelegeTemp;
    const QString Index = T.IndexFieldNames();
    T.Close();
    T.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
    T.Open();
    T.Last();
    const int Referenz = T.IsEmpty() ? 1 : T.FieldByName(QStringLiteral("Referenz")).AsInteger() + 1;
    T.Close();
    T.SetIndexFieldNames(Index);
    H.tblBelege.FieldByName(QStringLiteral("Referenz")).SetAsInteger(Referenz);
}

void TBelegVorgang::NextOrderNumber()
{
    if (!Sitzung())
        return;
    if (H.dbDental.InTransaction())
        H.dbDental.LockTableForWrite(BelegDB);
    const QString Jahr = QString::number(ToQDate(Date()).year()).rightJustified(4, QLatin1Char('0'));
    TTable& T = H.tblBelegeTemp;
    T.Close();
    T.SetIndexFieldNames(QStringLiteral("Typ;AufNummer"));
    T.Open();
    T.SetPrefixRange({8}, Jahr);
    // The highest counter of the year that is a number: a row whose counter
    // is no number is skipped instead of blocking every new voucher.
    int N = 0;
    for (T.Last(); !T.Bof() && !T.IsEmpty(); T.Prior()) {
        const int Z = Zaehler(T.FieldByName(QStringLiteral("AufNummer")).AsString());
        if (Z >= 0) {
            N = Z;
            break;
        }
        if (T.Bof())
            break;
    }
    T.CancelRange();
    T.Close();
    N = N + 1 < 1 ? 1 : N + 1;
    H.tblBelege.FieldByName(QStringLiteral("RG_Nummer")).SetAsString(QString());
    H.tblBelege.FieldByName(QStringLiteral("AufNummer"))
        .SetAsString(Jahr + QStringLiteral("%1").arg(N, 8, 10, QLatin1Char('0')).left(8));
}

void TBelegVorgang::EditVoucher()
{
    if (!Bearbeitet(H.tblBelege))
        H.tblBelege.Edit();
}

// The voucher goes on naming its stored booking while the screen works on
// a copy: another station, or this one after a kill, never takes the copy
// for the plan. Only a new voucher names the new booking it gets.
void TBelegVorgang::OpenBooking(bool NeuerBeleg)
{
    TBelegTable& B = H.tblBelege;
    auto Feld = [&](const char* Name) -> TField& { return B.FieldByName(QLatin1String(Name)); };
    const int Buchung = Sitzung()->BuchungOeffnen(
        Feld("ZS_Referenz").AsInteger(), Feld("Kunde").AsString(), Feld("Patient").AsString(), QString(),
        Feld("Arbeitsart").AsString(), Feld("Referenz").AsInteger(), KassePreis, PrivatPreis,
        Feld("MwSt_Satz").AsFloat());
    EditVoucher();
    if (NeuerBeleg)
        Feld("ZS_Referenz").SetAsInteger(Buchung);
}

void TBelegVorgang::BelegAnhaengen(const std::function<void()>& Fuellen)
{
    TBelegTable& B = H.tblBelege;
    TTransactionScope Scope(H.dbDental);
    H.dbDental.LockTableForWrite(BelegDB);
    B.Append();
    try {
        NextVoucherReference();
        NextOrderNumber();
        B.FieldByName(QStringLiteral("BelegSplit")).SetAsInteger(0);
        Fuellen();
        Scope.Commit();
    } catch (...) {
        if (Bearbeitet(B))
            B.Cancel();
        throw;
    }
}

// The voucher with its reference and order number and its new booking are
// one transaction (BELEG.DB, its mirror, BUCHUNG.DB): a failure or a kill
// leaves neither, and no voucher without its booking.
void TBelegVorgang::StartFresh()
{
    TPlanSitzung* S = Sitzung();
    TBelegTable& B = H.tblBelege;
    if (Bearbeitet(B))
        B.Cancel();
    bool Gemerkt = false;
    try {
        BelegAnhaengen([&] {
            H.BelegVorhanden = false;
            H.AlteBuchung = B.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger();
            OpenBooking(true);
            B.Post();
            // Marked with the voucher's commit: a plan nobody saved is no
            // plan to list at another station, and no kill leaves one that
            // the next station meeting it does not know to discard.
            S->NeuePlanungMerken(B.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger());
            Gemerkt = true;
        });
    } catch (...) {
        if (Gemerkt)
            S->ArbeitskopieLoslassen();
        S->ResteAusstehend = 0;
        S->tblBuchung.Refresh();
        throw;
    }
    S->AusstehendeResteEntfernen();
    EditVoucher();
}

// ---------------------------------------------------------------------------
// Lifecycle

bool TBelegVorgang::NewVoucher(bool Save)
{
    if (!Sitzung())
        return false;
    SaveBooking(Save);
    StartFresh();
    LoadAppointments();
    return true;
}

bool TBelegVorgang::OpenVoucher(bool Save, int TypischeArbeit)
{
    TPlanSitzung* S = Sitzung();
    if (!S)
        return false;
    TBelegTable& B = H.tblBelege;
    if (TypischeArbeit > 0) {
        // The plan shown is saved or discarded first, as what the screen
        // shows; only then does the screen go to the typical work.
        SaveBooking(Save);
        TTable& Gezeigt = S->tblBuchung;
        if (Gezeigt.Active()) {
            Gezeigt.Refresh();
            Gezeigt.FindKey({TypischeArbeit});
        }
        TypischeArbeitNehmen(TypischeArbeit);
    } else {
        const QVariant Referenz = H.tblBelegeTemp.Active() && !H.tblBelegeTemp.IsEmpty()
                                      ? H.tblBelegeTemp.FieldByName(QStringLiteral("Referenz")).Value()
                                      : QVariant();
        const QVariant Split = H.tblBelegeTemp.Active() && !H.tblBelegeTemp.IsEmpty()
                                   ? H.tblBelegeTemp.FieldByName(QStringLiteral("BelegSplit")).Value()
                                   : QVariant();
        SaveBooking(Save);
        bool Gefunden = false;
        try {
            B.CancelRange();
            Gefunden = !Referenz.isNull() &&
                       B.Locate(QStringLiteral("Referenz;BelegSplit"), QVariantList{Referenz, Split}, 0);
        } catch (const std::exception&) {
            Gefunden = false;
        }
        if (!Gefunden) {
            StartFresh();
        } else {
            // What a dead session left of this plan goes before the plan is
            // copied: the copy then starts from the stored plan whole.
            S->VerlasseneArbeitskopienEntfernen();
            EditVoucher();
            H.BelegVorhanden = true;
            H.AlteBuchung = B.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger();
            try {
                OpenBooking();
            } catch (const EBuchungKopieren&) {
                // The chosen voucher stays as stored; a fresh one is started.
                B.Cancel();
                StartFresh();
            }
        }
    }
    H.tblBelegeTemp.Close();
    B.Post();
    EditVoucher();
    LoadAppointments();
    return true;
}

// The voucher that already shows the typical work, else a voucher of its
// own. The voucher current before belongs to another plan: pointed at the
// typical work, that plan would open the typical work, its next save would
// delete it, and deleting the typical work would delete the other voucher.
void TBelegVorgang::TypischeArbeitNehmen(int Nummer)
{
    TBelegTable& B = H.tblBelege;
    if (Bearbeitet(B))
        B.Cancel();
    B.CancelRange();
    if (!B.Locate(QStringLiteral("ZS_Referenz"), Nummer, 0)) {
        BelegAnhaengen([&] {
            B.FieldByName(QStringLiteral("ZS_Referenz")).SetAsInteger(Nummer);
            B.Post();
        });
        TypischerBelegUngespeichert = B.FieldByName(QStringLiteral("Referenz")).AsInteger();
    }
    EditVoucher();
    H.BelegVorhanden = true;
    H.AlteBuchung = Nummer;
}

void TBelegVorgang::SaveBooking(bool Save)
{
    if (!Sitzung())
        return;
    // Saved or discarded, the working copy is no leftover any more. A save
    // or discard that fails keeps the note, so the next start still removes
    // the booking that is not the plan, and no plan is listed twice.
    if (BuchungAbschliessen(Save))
        Sitzung()->ArbeitskopieVergessen();
    else
        Sitzung()->ArbeitskopieLoslassen();
}

// The working copy the screen shows, else the booking the voucher names.
// Once a discard removed the copy, the screen still shows its number while
// the voucher stays in edit: a later save must not name a booking that is
// gone, nor delete the stored plan in favour of it.
int TBelegVorgang::GezeigteKopie(int ZS)
{
    TPlanSitzung* S = Sitzung();
    TTable& Gezeigt = S->tblBuchung;
    if (!Gezeigt.Active() || Gezeigt.IsEmpty())
        return ZS;
    const int Kopie = S->GezeigteBuchung();
    if (Kopie == ZS)
        return ZS;
    try {
        TTable Buchungen;
        Buchungen.SetDatabaseName(QStringLiteral("Daruze"));
        Buchungen.SetTableName(QStringLiteral("BUCHUNG.DB"));
        Buchungen.SetIndexFieldNames(QStringLiteral("Buchungs-Nr"));
        Buchungen.Open();
        return Buchungen.FindKey({Kopie}) ? Kopie : ZS;
    } catch (const std::exception&) {
        // Unreadable: a discard still tries to drop the copy shown.
        return Kopie;
    }
}

bool TBelegVorgang::BuchungAbschliessen(bool Save)
{
    TPlanSitzung* S = Sitzung();
    TBelegTable& B = H.tblBelege;
    TTable& Gezeigt = S->tblBuchung;
    // A discard drops the working copy whole, with the edit of its booking
    // row the screen left open ("Nein" at the close posts nothing).
    if (!Save && Gezeigt.Active() && Bearbeitet(Gezeigt))
        Gezeigt.Cancel();
    // A voucher taken into the chart is kept in edit; one in browse state
    // was saved already or never taken in, and stays as it is.
    if (!B.Active() || !Bearbeitet(B))
        return true;
    if (Gezeigt.Active() && Bearbeitet(Gezeigt)) {
        if (Save)
            Gezeigt.Post();
        else
            Gezeigt.Cancel();
    }
    // The voucher names the stored plan (or, new, the booking it got); the
    // screen shows the working copy.
    const int ZS = B.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger();
    const int Kopie = GezeigteKopie(ZS);
    // A voucher made only to show a typical work goes again unless it is saved.
    const bool NurFuerTypisch = TypischerBelegUngespeichert != 0 && Kopie == H.AlteBuchung &&
                                B.FieldByName(QStringLiteral("Referenz")).AsInteger() == TypischerBelegUngespeichert;
    TypischerBelegUngespeichert = 0;
    bool Entfernt = true;
    if (Save) {
        // The voucher's save stores the plan.
        const TPlanGrenzeFrei Frei;
        EditVoucher();
        TTable& Buchung = S->tblBuchung;
        if (Buchung.Active() && Buchung.FindKey({Kopie})) {
            const bool Typisch = Buchung.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger() > 0;
            B.FieldByName(QStringLiteral("Patient"))
                .SetAsString(Typisch ? QString() : Buchung.FieldByName(QStringLiteral("PatientenName")).AsString());
            B.FieldByName(QStringLiteral("Arbeitsart"))
                .SetAsString(Buchung.FieldByName(QStringLiteral("Arbeitsart")).AsString());
        }
        B.FieldByName(QStringLiteral("ZS_Referenz")).SetAsInteger(Kopie);
        B.FieldByName(QStringLiteral("NichtGespeichert")).SetAsBoolean(false);
        B.Post();
        // The voucher points to the copy now; only then does the former
        // booking go (its fixed-allowance rows stay with the voucher); one
        // that stays is noted as a leftover.
        if (Kopie != H.AlteBuchung && H.BelegVorhanden && H.AlteBuchung > 0 &&
            !S->BuchungLoeschen(H.AlteBuchung, true, false))
            S->UebrigeBuchungMerken(H.AlteBuchung, B.FieldByName(QStringLiteral("Referenz")).AsInteger());
        // The fixed allowances as they were stored before are replaced now.
        TFestzuschussAblage(B.FieldByName(QStringLiteral("Referenz")).AsInteger()).Verwerfen();
        H.AlteBuchung = Kopie;
        H.BelegVorhanden = true;
        QString LatestOut;
        SaveAppointments(LatestOut);
        EditVoucher();
        if (BuildVoucherLines)
            BuildVoucherLines();
        Settings.PraxisName = B.FieldByName(QStringLiteral("Name")).AsString();
    } else if (Kopie != H.AlteBuchung && H.BelegVorhanden) {
        // An opened voucher: it names its stored booking as it did; its
        // other edits are dropped, and the working copy goes. Nothing here
        // must succeed for the discard: what stays is still marked, and the
        // next station that meets the mark removes it.
        B.Cancel();
        try {
            EditVoucher();
        } catch (const std::exception&) {
        }
        try {
            // The fixed allowances come back as stored, before the copy goes.
            TFestzuschussAblage(B.FieldByName(QStringLiteral("Referenz")).AsInteger()).Zuruecklegen(Kopie);
            Entfernt = S->BuchungLoeschen(Kopie, true, false);
        } catch (const std::exception&) {
            Entfernt = false;
        }
    } else if (Kopie != H.AlteBuchung) {
        // A new voucher: the voucher goes first, then its booking with the
        // fixed-allowance rows. What fails stays marked as a plan nobody
        // saved, for the next station that meets it.
        try {
            if (B.State() == dsInsert) {
                B.Cancel();
            } else {
                if (Bearbeitet(B))
                    B.Cancel();
                B.Delete();
            }
            Entfernt = S->BuchungLoeschen(Kopie, true, true);
        } catch (const std::exception&) {
            if (Bearbeitet(B))
                B.Cancel();
            Entfernt = false;
        }
    } else if (NurFuerTypisch) {
        if (Bearbeitet(B))
            B.Cancel();
        B.Delete();
    } else if (Bearbeitet(B)) {
        B.Cancel();
        EditVoucher();
    }
    try {
        ReopenLines();
    } catch (const std::exception&) {
        if (Save)
            throw;
    }
    return Entfernt;
}

void TBelegVorgang::ReopenLines()
{
    H.tblBTZeilen.Close();
    H.tblBTZeilen.Open();
}

bool TBelegVorgang::DeleteVoucher()
{
    TPlanSitzung* S = Sitzung();
    if (!S)
        return false;
    TBelegTable& B = H.tblBelege;
    // Deleting the plan removes the stored plan with its copy.
    const TPlanGrenzeFrei Frei;
    if (Bearbeitet(S->tblBuchung))
        S->tblBuchung.Post();
    const int ZS = B.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger();
    const int Kopie = S->tblBuchung.Active() && !S->tblBuchung.IsEmpty() ? S->GezeigteBuchung() : ZS;
    const int Alt = H.AlteBuchung;
    // The voucher row goes before its bookings.
    if (B.State() == dsInsert) {
        B.Cancel();
    } else if (!B.IsEmpty()) {
        if (Bearbeitet(B))
            B.Cancel();
        B.Delete();
    }
    // The working copy, the booking the voucher names and the stored one.
    QList<int> Buchungen;
    for (int Nummer : {Kopie, ZS, Alt})
        if (Nummer > 0 && !Buchungen.contains(Nummer))
            Buchungen << Nummer;
    for (int Nummer : Buchungen)
        S->BuchungLoeschen(Nummer, true, true);
    S->ArbeitskopieVergessen();
    B.Refresh();
    bool Geoeffnet = false;
    if (!B.IsEmpty()) {
        try {
            B.Last();
            B.Edit();
            H.BelegVorhanden = true;
            Geoeffnet = true;
        } catch (const std::exception&) {
            Geoeffnet = false;
        }
    }
    if (Geoeffnet) {
        if (BuildVoucherLines)
            BuildVoucherLines();
        ReopenLines();
        H.tblBelegeTemp.Close();
        H.AlteBuchung = B.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger();
        try {
            OpenBooking();
        } catch (const EBuchungKopieren&) {
            B.Cancel();
            StartFresh();
        }
        B.Post();
        EditVoucher();
    } else {
        StartFresh();
    }
    LoadAppointments();
    return true;
}

void TBelegVorgang::StartWithoutHandover()
{
    if (!Sitzung())
        return;
    StartFresh();
    if (ShowLaboratory)
        ShowLaboratory();
    LoadAppointments();
}

// ---------------------------------------------------------------------------
// Voucher handlers

void TBelegVorgang::tblBelegeNewRecord(TDataSet& D)
{
    auto Setzen = [&](const char* Name, const QVariant& Wert) { D.FieldByName(QLatin1String(Name)).SetValue(Wert); };
    TTable& P = H.tblParam;
    Setzen("Name", Settings.PraxisName);
    Setzen("MwSt_Satz", ParamFeld(P, "ZaMwstSatz"));
    Setzen("MwSt_Name", ParamFeld(P, "ZaMwstName"));
    Setzen("Storno", false);
    Setzen("AuftragErledigt", 0);
    Setzen("Zuschlag", 0.0);
    Setzen("ZuschlagAuf", 0);
    Setzen("ZS_Referenz", 0);
    Setzen("Privat", 0);
    Setzen("BelegSplit", 0);
    Setzen("KasseTyp", 6);
    Setzen("KundeTyp", 1);
    Setzen("BelegTyp", 8);
    Setzen("Typ", 8);
    Setzen("DruckTyp", 99);
    Setzen("NichtGespeichert", true);
    Setzen("ZeilenTyp", 9);
    if (CurrentUser.isEmpty() && Sitzung() && !Sitzung()->Anzeige.StatusPanel3.isEmpty())
        CurrentUser = Sitzung()->Anzeige.StatusPanel3;
    Setzen("Benutzer", CurrentUser);
    Setzen("TechnikerTyp", 2);
    Setzen("KostenGruppe", 0);
    Setzen("FestkostenDM", 0.0);
    Setzen("Waehrung", ParamFeld(P, "Waehrung"));
    Setzen("PatAnteil", ParamFeld(P, "PatientenAnteil"));
    // A new voucher is a new patient's: its price groups are the settings',
    // not those of the voucher edited before, and the process-wide groups
    // follow it as they follow every voucher put into edit.
    auto Vorgabe = [&P](const char* Name, int& Prozessweit) {
        const QVariant Wert = ParamFeld(P, Name);
        bool Zahl = false;
        const int Gruppe = Wert.toInt(&Zahl);
        if (Zahl && Gruppe >= 0 && Gruppe <= 9)
            Prozessweit = Gruppe;
    };
    Vorgabe("KassePreis", KassePreis);
    Vorgabe("PrivatPreis", PrivatPreis);
    Setzen("Preis", KassePreis);
    Setzen("PreisPrivat", PrivatPreis);
    if (P.Active() && !P.IsEmpty() && !P.FieldByName(QStringLiteral("Festkosten")).AsBoolean()) {
        P.Edit();
        P.FieldByName(QStringLiteral("Festkosten")).SetAsBoolean(true);
        P.Post();
    }
    Setzen("Festkosten", true);
    if (D.FieldByName(QStringLiteral("BelegDatum")).IsNull())
        D.FieldByName(QStringLiteral("BelegDatum")).SetAsDateTime(Date());
    D.FieldByName(QStringLiteral("EingliedDatum")).SetAsDateTime(Now());
    Setzen("Punktwert", ParamFeld(P, "PraxisPunktwert"));
    Setzen("Laufzeit", ParamFeld(P, "Laufzeit"));
    Setzen("EffJahreszins", 0.0);
    Setzen("SpezialBeleg", 0);
}

void TBelegVorgang::tblBelegeAfterEdit(TDataSet& D)
{
    auto Gruppe = [&](const char* Name, int& Prozessweit) {
        TField& F = D.FieldByName(QLatin1String(Name));
        const int Wert = F.AsInteger();
        if (F.IsNull() || Wert < 0 || Wert > 9)
            F.SetAsInteger(Prozessweit);
        else
            Prozessweit = Wert;
    };
    Gruppe("Preis", KassePreis);
    Gruppe("PreisPrivat", PrivatPreis);
}

void TBelegVorgang::tblBTZeilenCalcFields(TDataSet& D)
{
    const double Betrag =
        RoundMoney(D.FieldByName(QStringLiteral("Menge")).AsFloat() * D.FieldByName(QStringLiteral("Preis")).AsFloat());
    D.FieldByName(QStringLiteral("GPreis")).SetAsString(FormatFloat(QStringLiteral("#,##0.00"), Betrag));
}

// ---------------------------------------------------------------------------
// Appointments

void TBelegVorgang::LoadAppointments()
{
    if (!Sitzung())
        return;
    TTempTable& T = H.tblTTermine;
    T.DisableControls();
    struct Fortsetzen {
        TDataSet& D;
        ~Fortsetzen() { D.EnableControls(); }
    } Ende{T};
    if (Bearbeitet(T))
        T.Cancel();
    T.Close();
    T.Open();
    const std::pair<const char*, const char*> Labels[] = {
        {"Nummer", "Nr."}, {"TechAus", "Techniker-Term."}, {"KundeAus", "Kunden-Term."}, {"KundeEin", "Kunden-Eingang"},
        {"TechEin", "Tech.-Fortsetz."}, {"Art", "Kopf"}, {"Bemerkung", "Beschreibung"}};
    for (const auto& [Feld, Label] : Labels)
        if (TField* F = T.FindField(QLatin1String(Feld)))
            F->SetDisplayLabel(QString::fromUtf8(Label));
    if (TField* F = T.FindField(QStringLiteral("KundeAus")))
        F->OnValidate = [this](TField& Sender) { H.tblTTermineKdnAusValidate(Sender); };
    H.NaechsteTerminNummer = 1;
    const int Referenz = H.tblBelege.FieldByName(QStringLiteral("Referenz")).AsInteger();
    TTable& Termine = H.tblTermine;
    Termine.Close();
    Termine.SetIndexFieldNames(QStringLiteral("Referenz;Nummer"));
    Termine.Open();
    Termine.SetRange({Referenz, 0}, {Referenz, INT_MAX});
    int Hoechste = 0;
    for (Termine.First(); !Termine.Eof(); Termine.Next()) {
        T.Append();
        TerminKopieren(Termine, T);
        T.Post();
        Hoechste = std::max(Hoechste, Termine.FieldByName(QStringLiteral("Nummer")).AsInteger());
    }
    // The rows above took their own numbers; the counter follows them.
    H.NaechsteTerminNummer = Hoechste + 1;
    Termine.CancelRange();
    Termine.Close();
}

void OffenenTerminAbschliessen(TDataSet& T)
{
    if (T.State() == dsEdit) {
        T.Post();
    } else if (T.State() == dsInsert) {
        bool Datum = false;
        for (const char* Name : {"TechAus", "KundeAus", "KundeEin", "TechEin"})
            Datum = Datum || !T.FieldByName(QLatin1String(Name)).IsNull();
        if (Datum)
            T.Post();
        else
            T.Cancel();
    }
}

void TBelegVorgang::SaveAppointments(QString& LatestOut)
{
    LatestOut.clear();
    if (!Sitzung())
        return;
    TTempTable& T = H.tblTTermine;
    if (!T.Active())
        return;
    T.DisableControls();
    struct Fortsetzen {
        TDataSet& D;
        ~Fortsetzen() { D.EnableControls(); }
    } Ende{T};
    OffenenTerminAbschliessen(T);
    const int Referenz = H.tblBelege.FieldByName(QStringLiteral("Referenz")).AsInteger();
    TTable& Termine = H.tblTermine;
    Termine.Close();
    Termine.SetIndexFieldNames(QStringLiteral("Referenz;Nummer"));
    Termine.Open();
    // Done marks set meanwhile at another station win, unless changed here.
    for (T.First(); !T.Eof(); T.Next()) {
        const int Alt = T.FieldByName(QStringLiteral("AlteNummer")).AsInteger();
        const int Nummer = Alt != 0 ? Alt : T.FieldByName(QStringLiteral("Nummer")).AsInteger();
        if (Nummer <= 0 || !Termine.FindKey({Referenz, Nummer}))
            continue;
        T.Edit();
        for (const char* Schritt : {"Ausgang", "Eingang", "Arbeit"}) {
            const QString S = QLatin1String(Schritt) + QStringLiteral("Erledigt");
            if (T.FieldByName(S + QStringLiteral("Changed")).AsBoolean())
                continue;
            for (const QString& F : {S, S + QStringLiteral("Te"), S + QStringLiteral("Am")})
                T.FieldByName(F).SetValue(Termine.FieldByName(F).Value());
        }
        T.Post();
    }
    // Deleting and writing back are one transaction: a failure keeps the
    // stored appointments.
    TTransactionScope Scope(H.dbDental);
    Termine.SetRange({Referenz, 0}, {Referenz, INT_MAX});
    for (Termine.First(); !Termine.IsEmpty(); Termine.First())
        Termine.Delete();
    Termine.CancelRange();
    TDateTime Spaetester = 0;
    for (T.First(); !T.Eof(); T.Next()) {
        Termine.Append();
        Termine.FieldByName(QStringLiteral("Referenz")).SetAsInteger(Referenz);
        TerminKopieren(T, Termine);
        Termine.Post();
        if (T.FieldByName(QStringLiteral("KundeEin")).IsNull()) {
            const TField& Kunde = T.FieldByName(QStringLiteral("KundeAus"));
            const TDateTime Aus =
                Kunde.IsNull() ? T.FieldByName(QStringLiteral("TechAus")).AsDateTime() : Kunde.AsDateTime();
            if (Aus != 0 && (Spaetester == 0 || Spaetester < Aus))
                Spaetester = Aus;
        }
    }
    Scope.Commit();
    Termine.Close();
    if (Spaetester != 0)
        LatestOut = DateTimeToStr(Spaetester);
}

void TBelegVorgang::tblTTermineNewRecord(TDataSet& D)
{
    D.FieldByName(QStringLiteral("Art")).SetValue(ParamFeld(H.tblParam, "AuftragTerminArt").toBool());
    D.FieldByName(QStringLiteral("Nummer")).SetAsInteger(H.NaechsteTerminNummer);
    ++H.NaechsteTerminNummer;
}

void TBelegVorgang::tblTTermineBeforeCancel(TDataSet& D)
{
    if (H.NaechsteTerminNummer == D.FieldByName(QStringLiteral("Nummer")).AsInteger() + 1)
        --H.NaechsteTerminNummer;
}

void TBelegVorgang::tblTTermineBeforeDelete(TDataSet& D)
{
    tblTTermineBeforeCancel(D);
}

void TBelegVorgang::tblTTermineAfterPost(TDataSet& D)
{
    const QString Text = D.FieldByName(QStringLiteral("Bemerkung")).AsString();
    if (Text.isEmpty())
        return;
    TTable& B = H.tblTerBesch;
    if (!B.Active())
        B.Open();
    if (B.Locate(QStringLiteral("Beschreibung"), Text, 0))
        return;
    B.Append();
    B.FieldByName(QStringLiteral("Beschreibung")).SetAsString(Text);
    B.Post();
}

void TBelegVorgang::tblTTermineAfterScroll(TDataSet&)
{
    if (dlgLaborAuftrag)
        dlgLaborAuftrag->grdTermineColEnter();
}

void TBelegVorgang::tblTTermineKdnAusValidate(TField& Sender)
{
    if (!dlgLaborAuftrag || Sender.IsNull())
        return;
    const TDateTime Wert = Sender.AsDateTime();
    QString Ende;
    if (Wert < Now())
        Ende = QStringLiteral(" liegt in der Vergangenheit");
    else if (DayOfWeek(Wert) == 1)
        Ende = QStringLiteral(" liegt auf einem Sonntag");
    else if (DayOfWeek(Wert) == 7)
        Ende = QStringLiteral(" liegt auf einem Samstag");
    if (!Ende.isEmpty())
        ShowMessage(QStringLiteral("Der Termin \"") + Sender.DisplayLabel() + QStringLiteral("\" [") + Sender.Text() +
                    QLatin1Char(']') + Ende);
}
