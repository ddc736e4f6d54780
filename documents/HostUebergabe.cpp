#include "documents/HostUebergabe.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "costing/TBelegVorgang.h"
#include "lib/jximports/controls/TypedWork.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/TJXOneInst.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "plan/TfrmGzs.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <optional>
#include <utility>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QString Fehler = S("Fehler");

bool DateiDa(const QString& Pfad)
{
    QString Gefunden;
    return !Pfad.isEmpty() && FindFileNoCase(NativePath(Pfad), Gefunden) && QFileInfo(Gefunden).isFile();
}

// Whether the hand-over opens a booking of its own, the one its file names or
// a new one, rather than going on in the booking shown, as it does when no
// booking is named while a received exchange order is still to be taken in.
bool EigeneBuchung(const TPlanSitzung& Z, const TfrmMain& H)
{
    const TIniFile Datei(NativePath(Z.UebergabeImportDatei));
    return !Datei.ReadString(S("BUCHUNG"), S("Nummer"), QString()).isEmpty() ||
           !(SvpImportPending || H.CommandLine.SvpImport);
}

// A window shown modally above the plan screen (a dialog it opened, a
// message): a hand-over must not replace the plan beneath it, since that
// window's OK would then act on the hand-over's plan.
bool FensterUeberPlan()
{
    QWidget* Modal = QApplication::activeModalWidget();
    return Modal && Modal != frmGzs;
}

// Hand-overs that came while such a window was open, in the order they came;
// each runs once no window stands above the plan screen, from the event
// loop, after the code that opened the window has gone on.
std::deque<std::function<void(THostUebergabe&)>> Zurueckgehalten;
bool NachholenGeplant = false;

void Nachholen(TfrmMain& Host)
{
    if (NachholenGeplant)
        return;
    NachholenGeplant = true;
    QTimer::singleShot(50, &Host, [&Host] {
        NachholenGeplant = false;
        if (Zurueckgehalten.empty())
            return;
        if (FensterUeberPlan())
            return Nachholen(Host);
        const auto Schritt = std::move(Zurueckgehalten.front());
        Zurueckgehalten.pop_front();
        // The next one follows as if it came now: during the hand-over run
        // here it is ignored or waits, as the kind of hand-over says.
        if (!Zurueckgehalten.empty())
            Nachholen(Host);
        THostUebergabe Uebergabe(Host);
        Schritt(Uebergabe);
    });
}

void Zurueckhalten(TfrmMain& Host, std::function<void(THostUebergabe&)> Schritt)
{
    Zurueckgehalten.push_back(std::move(Schritt));
    Nachholen(Host);
}

// The kind mark of a hand-over, set for its run.
bool& Marke(TPlanSitzung& Z, THandoverArt Art)
{
    switch (Art) {
    case THandoverArt::DsWin:
        return Z.ModusDsWin;
    case THandoverArt::Dios:
        return Z.ModusDios;
    case THandoverArt::PlanFile:
        return Z.ModusPlanungImp;
    default:
        return Z.KlientModus;
    }
}

}  // namespace

THostUebergabe::THostUebergabe(TfrmMain& Host) : H(Host) {}

TPlanSitzung& THostUebergabe::Plan() const
{
    if (!PlanSitzung)
        throw Exception(S("Der Planungsbildschirm ist nicht geöffnet."));
    return *PlanSitzung;
}

void THostUebergabe::Fenster(TAppFensterSchritt Schritt)
{
    if (FensterSchritt)
        FensterSchritt(Schritt);
}

void THostUebergabe::Minimieren()
{
    if (FensterSchritt)
        FensterSchritt(TAppFensterSchritt::Minimieren);
    QCoreApplication::processEvents();
}

// The window steps on the application's top-level windows and the plan screen.
std::function<void(TAppFensterSchritt)> THostUebergabe::FensterSchritt = [](TAppFensterSchritt Schritt) {
    const QWidgetList Fenster = QApplication::topLevelWidgets();
    switch (Schritt) {
    case TAppFensterSchritt::Minimieren:
        for (QWidget* W : Fenster)
            if (W->isVisible())
                W->showMinimized();
        break;
    case TAppFensterSchritt::Wiederherstellen:
        for (QWidget* W : Fenster)
            if (W->isMinimized())
                W->showNormal();
        break;
    case TAppFensterSchritt::Vordergrund:
        if (QWidget* W = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : frmGzs) {
            W->raise();
            W->activateWindow();
        }
        break;
    case TAppFensterSchritt::PlanNormal:
        if (frmGzs && frmGzs->isMinimized())
            frmGzs->showNormal();
        break;
    case TAppFensterSchritt::PlanMaximiert:
        if (frmGzs && frmGzs->isVisible())
            frmGzs->showMaximized();
        break;
    }
};

std::function<bool()> THostUebergabe::PlanAktiv = [] {
    QWidget* Aktiv = QApplication::activeModalWidget();
    if (!Aktiv)
        Aktiv = QApplication::activeWindow();
    return frmGzs && Aktiv == frmGzs;
};

std::function<void(int)> THostUebergabe::PlanSchliessen = [](int Result) {
    if (frmGzs && frmGzs->isVisible())
        frmGzs->done(Result);
};

QString THostUebergabe::HandoverFileName()
{
    TIniFile Kalvor(KalvorIniFileName());
    return Kalvor.ReadString(S("QUORBEL"), S("Import"), JoinPath(Settings.ProgramPath, S("Planung"), S("Planung.imp")));
}

void THostUebergabe::SecondStart(const QString& P)
{
    if (!PlanSitzung)
        return;
    TPlanSitzung& Z = Plan();
    if (Z.UebergabeLaeuft && !Z.ModusDsWin)
        return;
    if (P.isEmpty())
        return;
    // The hand-over the parameter names, with its file.
    std::optional<std::pair<THandoverArt, QString>> Uebergabe;
    if (P.startsWith(S("DIOS:")))
        Uebergabe.emplace(THandoverArt::Dios, P.mid(5));
    else if (P.startsWith(S("DSWIN:")))
        Uebergabe.emplace(THandoverArt::DsWin, P.mid(6));
    else if (P.toUpper().contains(S("PLANUNG.IMP")))
        Uebergabe.emplace(THandoverArt::PlanFile, P);
    if (Uebergabe) {
        if (FensterUeberPlan())
            Zurueckhalten(H, [P](THostUebergabe& U) { U.SecondStart(P); });
        else
            Importieren(Uebergabe->first, Uebergabe->second);
    } else if (P.toUpper().contains(S(".DPJ"))) {
        if (!PlanAktiv || !PlanAktiv()) {
            MessageDlg(S("Bitte beenden Sie das aktive Modul von Quorbel, um\r"
                         "die gewünschte Datenpflege einzulesen und wählen Sie\r"
                         "die Datenpflege-Datei anschließend noch einmal an."),
                       mtWarning, mbOK);
            return;
        }
        H.MaintenancePending = true;
        H.MaintenanceImport = true;
        H.MaintenanceLab.clear();
        H.MaintenanceLabMail.clear();
        H.MaintenanceFile = P;
        if (PlanSchliessen)
            PlanSchliessen(mrCancel);
    }
}

// Runs the event loop until the plan screen has ended the running
// hand-over. The flag is looked at whenever the loop has handled its
// pending events, never on a timer.
void THostUebergabe::Warten()
{
    TPlanSitzung& Z = Plan();
    if (!Z.UebergabeLaeuft)
        return;
    QEventLoop Schleife;
    auto Pruefen = [&Z, &Schleife] {
        if (!Z.UebergabeLaeuft)
            Schleife.quit();
    };
    QAbstractEventDispatcher* Verteiler = QAbstractEventDispatcher::instance();
    const auto Verbindung = QObject::connect(Verteiler, &QAbstractEventDispatcher::aboutToBlock, &Schleife, Pruefen);
    QMetaObject::invokeMethod(&Schleife, Pruefen, Qt::QueuedConnection);
    Schleife.exec();
    QObject::disconnect(Verbindung);
}

QString THostUebergabe::Importieren(THandoverArt Art, const QString& Pfad)
{
    TPlanSitzung& Z = Plan();
    const bool Nachricht = Art == THandoverArt::Message;
    if (Nachricht)
        Fenster(TAppFensterSchritt::PlanMaximiert);
    Fenster(TAppFensterSchritt::Minimieren);
    Fenster(TAppFensterSchritt::Wiederherstellen);
    if (Art == THandoverArt::DsWin)
        Fenster(TAppFensterSchritt::PlanNormal);
    if (Nachricht)
        Fenster(TAppFensterSchritt::PlanMaximiert);
    Fenster(TAppFensterSchritt::Vordergrund);

    auto Fehlt = [&] {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(S("Die Datenimport-Datei :\r") + Pfad + S("\rist nicht vorhanden !"), mtWarning, mbOK);
        Fenster(TAppFensterSchritt::Minimieren);
        return Fehler;
    };
    if (!DateiDa(Pfad))
        return Fehlt();
    if (Z.UebergabeLaeuft) {
        MessageBeep(TBeepKind::Plain);
        ShowMessage(S("Bitte speichern Sie die aktuelle Planung, bevor Sie eine neue Planung übernehmen !"));
        // The request waits for the running hand-over, then runs with its own file.
        Warten();
        if (!DateiDa(Pfad))
            return Fehlt();
    }
    try {
        if (!ArbeitskopieKlaeren())
            return {};
    } catch (const std::exception& E) {
        // The plan being edited stays open; the hand-over is not taken.
        MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
        return Fehler;
    }
    Z.Anzeige.btnCancel.Visible = false;
    Z.Anzeige.btnNeuePlanung.Visible = false;
    Z.Anzeige.btnPlanungSuchen.Visible = false;
    Z.Anzeige.Melden();
    Z.UebergabeLaeuft = true;
    Z.UebergabeImportDatei = Pfad;
    bool& Art_ = Marke(Z, Art);
    Art_ = true;
    try {
        // The plan shown gives way to the hand-over's booking, and its copy
        // goes whole (a changed plan was kept or dropped above): an unchanged
        // plan would otherwise stay listed beside its stored booking, and a
        // new one as an empty voucher and booking.
        if (!Abgeschlossen && EigeneBuchung(Z, H))
            H.SaveBooking(false);
        H.OpenHandoverBooking();
        if (Nachricht || Z.UebergabeImportAusstehend) {
            Z.PlanungImportieren();
            if (Nachricht) {
                Z.SummenBerechnen();
                Z.Anzeige.btnSumme.RoteSchrift = true;
            }
        }
    } catch (const std::exception&) {
        ShowMessage(S("Datenimport fehlgeschlagen !"));
        Z.UebergabeLaeuft = false;
        Art_ = false;
        Fenster(TAppFensterSchritt::Minimieren);
        return Fehler;
    }
    Warten();
    Art_ = false;
    Fenster(TAppFensterSchritt::Minimieren);
    return {};
}

// A hand-over opens a booking of its own in place of the plan being edited:
// unsaved changes are kept or dropped as the user says, with the question
// "&Neu" asks, and Cancel leaves the plan as it is and takes no hand-over.
bool THostUebergabe::ArbeitskopieKlaeren()
{
    TPlanSitzung& Z = Plan();
    // The practice system's call takes no focus: what the user is still
    // typing in a field of the plan goes into its record first, as leaving
    // the field does at "&Ende", so that it is compared, kept or dropped with
    // the rest. A text the record refuses counts as a change.
    bool Ungeschrieben = false;
    if (frmGzs && frmGzs->Sitzung.get() == &Z && frmGzs->isVisible())
        Ungeschrieben = !TakeTypedWork(*frmGzs).isEmpty();
    if (!Ungeschrieben && !Z.PlanUngespeichert())
        return true;
    MessageBeep(TBeepKind::Warning);
    const int Antwort = MessageDlg(S("Soll(en) die jetzt bearbeitete(n) bzw. angezeigte(n) Planung(en)\r"
                                     "gespeichert bleiben oder gespeichert werden ?"),
                                   mtConfirmation, mbYes | mbNo | mbCancel);
    if (Antwort != mrYes && Antwort != mrNo)
        return false;
    const bool Behalten = Antwort == mrYes;
    {
        // The header boxes take no click while the positions are kept.
        TFlagSetzen Intern(Z.InternesSchreiben);
        {
            TFlagSetzen Behalt(Z.PositionenBehalten);
            Z.LaborPositionenBerechnen();
        }
        Z.PraxisZeilenSpeichern();
        Z.BuchZusSpeichern();
    }
    H.SaveBooking(Behalten);
    Abgeschlossen = true;
    Z.BefundGeaendert = false;
    return true;
}

QString THostUebergabe::ImportCommand()
{
    if (FensterUeberPlan()) {
        Zurueckhalten(H, [](THostUebergabe& U) { U.ImportCommand(); });
        return {};
    }
    H.MessageImportActive = true;
    return Importieren(THandoverArt::Message, HandoverFileName());
}

void THostUebergabe::NeuerBeleg(const QString& Patient, const QString& Arbeitsart)
{
    H.Belege().StartWithoutHandover();
    TPlanSitzung& Z = Plan();
    TTable& Beleg = H.tblBelege;
    if (Beleg.State() != dsEdit && Beleg.State() != dsInsert)
        Beleg.Edit();
    Beleg.FieldByName(S("Patient")).SetAsString(Patient);
    Beleg.FieldByName(S("Arbeitsart")).SetAsString(Arbeitsart);
    Beleg.Post();
    Beleg.Edit();
    Z.tblBuchung.Edit();
    Z.tblBuchung.FieldByName(S("PatientenName")).SetAsString(Patient);
    Z.tblBuchung.FieldByName(S("Arbeitsart")).SetAsString(Arbeitsart);
    Z.tblBuchung.Post();
}

void THostUebergabe::BuchungOeffnen()
{
    TPlanSitzung& Z = Plan();
    // Only a hand-over reads its file; a plain start never looks at an old one.
    const bool Uebergabe = Z.ModusDsWin || Z.ModusDios || Z.ModusPlanungImp || Z.KlientModus;
    const TIniFile Datei(NativePath(Z.UebergabeImportDatei));
    const QString Nummer = Uebergabe ? Datei.ReadString(S("BUCHUNG"), S("Nummer"), QString()) : QString();
    const QString Patient = Datei.ReadString(S("PATIENT"), S("Name"), QString());
    const QString Arbeitsart = Datei.ReadString(S("PATIENT"), S("Arbeitsart"), QString());
    TTable& Beleg = H.tblBelege;
    bool Geoeffnet = false;
    auto Neu = [&] {
        Geoeffnet = true;
        NeuerBeleg(Patient, Arbeitsart);
        Z.UebergabeImportAusstehend = true;
        Z.UebergabeAktiv = true;
    };
    if (Nummer == S("0")) {
        Neu();
    } else if (!Nummer.isEmpty()) {
        if (Beleg.State() == dsEdit || Beleg.State() == dsInsert)
            Beleg.Cancel();
        Beleg.CancelRange();
        if (!Beleg.Locate(S("Typ;AufNummer"), QVariantList{8, Nummer}, 0)) {
            MessageBeep(TBeepKind::Warning);
            MessageDlg(S("Die Buchung >") + Nummer + S("< wurde nicht gefunden !"), mtWarning, mbOK);
            Neu();
        } else {
            Geoeffnet = true;
            H.BelegVorhanden = true;
            const int Alt = Beleg.FieldByName(S("ZS_Referenz")).AsInteger();
            TTable Buchungen;
            Buchungen.SetDatabaseName(S("Daruze"));
            Buchungen.SetTableName(S("BUCHUNG.DB"));
            Buchungen.SetIndexFieldNames(S("Buchungs-Nr"));
            Buchungen.Open();
            QString PatNummer;
            bool Behalten = true;
            Beleg.Edit();
            if (Alt > 0 && Buchungen.FindKey({Alt})) {
                PatNummer = Buchungen.FieldByName(S("Patienten-Nr")).AsString();
                H.AlteBuchung = Alt;
                const bool DsWin = Z.ModusDsWin;
                const QString Wert = Datei.ReadString(S("BUCHUNG"), S("NotChanged"), DsWin ? S("1") : S("0"));
                Behalten = DsWin ? Wert == S("0") : Wert == S("1");
            } else {
                Beleg.FieldByName(S("ZS_Referenz")).SetAsInteger(0);
                H.AlteBuchung = -1;
            }
            if (TField* Kasse = Beleg.FindField(S("KasseTyp")))
                Kasse->SetAsInteger(6);
            Z.UebergabeAktiv = true;
            const int Gezeigt = Z.BuchungOeffnen(
                Beleg.FieldByName(S("ZS_Referenz")).AsInteger(), Beleg.FieldByName(S("Kunde")).AsString(),
                Beleg.FieldByName(S("Patient")).AsString(), PatNummer, Beleg.FieldByName(S("Arbeitsart")).AsString(),
                Beleg.FieldByName(S("Referenz")).AsInteger(), KassePreis, PrivatPreis,
                Beleg.FieldByName(S("MwSt_Satz")).AsFloat());
            // The voucher names its stored booking while the screen works on
            // the copy; one without a booking names the new one.
            if (H.AlteBuchung <= 0)
                Beleg.FieldByName(S("ZS_Referenz")).SetAsInteger(Gezeigt);
            // The old plan goes from the working copy only: the stored
            // booking keeps it until the user takes the new one over.
            if (!Behalten)
                Z.PlanungLeeren(true);
            Z.UebergabeImportAusstehend = !Behalten;
        }
    }
    if (!Geoeffnet) {
        if (!SvpImportPending && !H.CommandLine.SvpImport)
            H.Belege().StartWithoutHandover();
        return;
    }
    if ((SvpImportPending || Z.UebergabeImportAusstehend) &&
        !(Z.ModusDsWin || Z.ModusDios || Z.ModusPlanungImp))
        H.AlteBuchung = -1;
    Z.LaborAnzeigen();
    Z.LaborWechseln(S("Labor") + Z.tblBuchung.FieldByName(S("LaborNr")).AsString());
    H.LoadAppointments();
}

void PlanImportKnopf(TPlanSitzung& Z)
{
    const bool Aktiv = Z.UebergabeAktiv, Ausstehend = Z.UebergabeImportAusstehend;
    Z.UebergabeAktiv = true;
    Z.UebergabeImportAusstehend = true;
    Z.Anzeige.Sanduhr = true;
    TImportErgebnis Ergebnis = TImportErgebnis::Importiert;
    try {
        Z.NachrichtenVerarbeiten();
        Ergebnis = Z.PlanungImportieren();
    } catch (...) {
        Z.Anzeige.Sanduhr = false;
        throw;
    }
    Z.Anzeige.Sanduhr = false;
    Z.NachrichtenVerarbeiten();
    if (Ergebnis != TImportErgebnis::Importiert) {
        // A refused file changes nothing, also not the hand-over marks.
        Z.UebergabeAktiv = Aktiv;
        Z.UebergabeImportAusstehend = Ausstehend;
        return;
    }
    Z.Anzeige.btnSumme.RoteSchrift = true;
    Z.SummenBerechnen();
    Z.UebergabeImportAusstehend = false;
}

void WireGuard(TJXOneInst& Guard, TfrmMain& Host)
{
    Guard.setParent(&Host);
    Host.JXOneInstQuorbel = &Guard;
    Guard.OnSecondStart = [&Host](QObject*) { Host.JXOneInstQuorbelSecondStart(); };
    Guard.OnCommand = [&Host](QObject*, quint32 Command, qint32 WParam, qint32 LParam) {
        if (Command == quint32(TJXOneInstCommand::CancelAutostart))
            Host.CancelAutostart(WParam, LParam);
        else if (Command == quint32(TJXOneInstCommand::ImportPlan))
            THostUebergabe(Host).ImportCommand();
        else if (Command == quint32(TJXOneInstCommand::MinimizeApp))
            THostUebergabe::Minimieren();
    };
}
