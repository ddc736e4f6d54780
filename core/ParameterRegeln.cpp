/*
 * Turns the values gathered from the settings dialog into stored settings and posted records, and
 * holds the small rules its buttons and path edits need. TParameterSpeichern::Ausfuehren drives
 * the save: it first fills the process-wide Settings, writes them once, and then posts the
 * parameter, second parameter and bank records. Posting the parameter record may also carry new
 * price groups into the current voucher, after a question. The bank commands leave their rows in
 * edit state, and the later save steps post them.
 */
#include "core/ParameterRegeln.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"

#include <QFileInfo>

namespace {
const QChar CR(13);

// Both separators count on every platform, as stored paths may use either.
bool IstTrenner(QChar C)
{
    return C == QLatin1Char('\\') || C == QLatin1Char('/');
}

// True for a changed row and for a new one not yet posted; either has to be posted or reused
// before another edit starts.
bool Bearbeitet(const TDataSet& D)
{
    return D.State() == dsEdit || D.State() == dsInsert;
}
}  // namespace

const QString TabellenreparaturFrage = QStringLiteral("Achtung, Sie haben die Dateireparatur angewählt!") + CR
                                       + QStringLiteral("Alle nicht gespeicherten Daten gehen verloren!") + CR + CR
                                       + QStringLiteral("Das Programm wird nach der Reparatur beendet!");

const QString WerksvorgabenFrage =
    QStringLiteral("ACHTUNG! Sie haben \"Werksvorgaben wiederherstellen\" angewählt!") + CR + CR
    + QStringLiteral("Alle Jumbo-Stammdaten werden wiederhergestellt und Änderungen an den Jumbos gehen verloren!")
    + CR + QStringLiteral("Änderungen an Leistungen, Material, gespeicherte Planungen und die Parameter bleiben erhalten.")
    + CR + CR + QStringLiteral("Das Programm wird nach dem Vorgang beendet! Werksvorgaben wirklich wiederherstellen?");

const QString BankLoeschenFrage = QStringLiteral("Soll diese Bankverbindung wirklich gelöscht werden");
const QString NeueBankverbindung = QStringLiteral("Neue Bankverbindung");

QList<TLaufzeitEintrag> LaufzeitEintraege(TDataSet& Kredit)
{
    // "Keine" stands first in every case, so a closed table still gives a usable list of one
    // entry.
    QList<TLaufzeitEintrag> Eintraege{{QStringLiteral("Keine"), 0}};
    if (!Kredit.Active())
        return Eintraege;
    // The field is looked up once; its value follows the cursor as VisitRows moves from row to
    // row.
    const TField& Laufzeit = Kredit.FieldByName(QStringLiteral("Laufzeit"));
    Kredit.VisitRows(0, Kredit.RecordCount(), [&](int) {
        const int N = Laufzeit.AsInteger();
        if (N > 0)
            Eintraege.append({QString::number(N) + (N == 1 ? QStringLiteral(" Monat") : QStringLiteral(" Monate")), N});
    });
    return Eintraege;
}

QString OhneEndTrenner(const QString& Pfad)
{
    // Takes off one character at most. A root loses its meaning here: "C:\" becomes "C:" and "/"
    // becomes empty, which OrdnerDerDatei has to put right.
    if (!Pfad.isEmpty() && IstTrenner(Pfad.back()))
        return Pfad.chopped(1);
    return Pfad;
}

QString OrdnerDerDatei(const QString& Datei)
{
    // Afterwards i is the length up to and including the last separator, or 0 for a bare file
    // name. For "C:\Bilder\a.bmp" it is 10, giving "C:\Bilder"; for "C:\a.bmp" it is 3, and the
    // shortened "C:" is given back as "C:\".
    qsizetype i = Datei.size();
    while (i > 0 && !IstTrenner(Datei[i - 1]))
        --i;
    const QString Ordner = OhneEndTrenner(Datei.left(i));
    // A file in a root folder keeps the root ("/", "C:\").
    if (i > 0 && (Ordner.isEmpty() || Ordner.endsWith(QLatin1Char(':'))))
        return Datei.left(i);
    return Ordner;
}

std::optional<QString> DsWinOrdner(const QString& Eingabe, const QString& Bisher)
{
    const QString Ordner = OhneEndTrenner(Eingabe.trimmed());
    if (Ordner.isEmpty() || Ordner == OhneEndTrenner(Bisher))
        return std::nullopt;
    QString Gefunden;
    try {
        if (!FindFileNoCase(JoinPath(Ordner, QStringLiteral("DSWIN.EXE")), Gefunden))
            return std::nullopt;
    } catch (const Exception&) {
        return std::nullopt;   // two spellings of the file: none of them counts
    }
    // A folder that happens to be called DSWIN.EXE does not count.
    if (!QFileInfo(Gefunden).isFile())
        return std::nullopt;
    return Ordner;
}

QString PreisgruppenFrage(int Kasse, int Privat, int BelegKasse, int BelegPrivat)
{
    // Group 0 is shown as "1", group 2 as "3".
    auto Gruppe = [](int G) { return QString::number(G + 1); };
    return QStringLiteral("Die in den Parametern hinterlegten Preisgruppen (") + Gruppe(Kasse) + QStringLiteral("./")
           + Gruppe(Privat) + QStringLiteral(".)") + CR
           + QStringLiteral("stimmen nicht mit denen der aktuellen Planung (") + Gruppe(BelegKasse)
           + QStringLiteral("./") + Gruppe(BelegPrivat) + QStringLiteral(".) überein.") + CR
           + QStringLiteral("Soll die Planung auf die neuen Preisgruppen umgestellt werden?");
}

void BankAnlegen(TDataSet& Param, TTable& Bank)
{
    // An edit already under way is kept, so values entered in the dialog survive the new bank.
    if (!Bearbeitet(Param))
        Param.Edit();
    if (Bearbeitet(Bank))
        Bank.Post();
    Bank.Append();
    // The empty row is posted before its Nummer is read, so the parameter record refers to a row
    // that exists in the table. The name is entered in a second edit, which stays open for the
    // user.
    Bank.Post();
    Bank.Edit();
    Bank.FieldByName(QStringLiteral("Bank")).SetAsString(NeueBankverbindung);
    Param.FieldByName(QStringLiteral("Bank")).SetAsInteger(Bank.FieldByName(QStringLiteral("Nummer")).AsInteger());
}

bool BankLoeschen(TTable& Bank)
{
    if (!Bank.Active() || Bank.IsEmpty())
        return false;
    if (MessageDlg(BankLoeschenFrage, mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    Bank.Delete();
    return true;
}

// ---- Save steps

void TParameterSpeichern::Ausfuehren(const TParameterWerte& Werte)
{
    // Each step that changes Settings has to stand before EinstellungenSchreiben, which saves
    // them; the records are posted after that.
    DsWinPfadUebernehmen(Werte.DsWinEingabe);
    PlanVorgabenUebernehmen(Werte);
    // Calling an empty std::function throws, so a page without a hook is skipped.
    if (DruckerSeiteSpeichern)
        DruckerSeiteSpeichern();
    SchalterUebernehmen(Werte);
    if (EMailSeiteSpeichern)
        EMailSeiteSpeichern();
    EinstellungenSchreiben(Werte);
    ParameterSatzBuchen();
    RestBuchen();
}

void TParameterSpeichern::DsWinPfadUebernehmen(const QString& Eingabe)
{
    // Without a valid new folder both the path and the DsWinVorhanden flag stay as they were.
    if (const std::optional<QString> Ordner = DsWinOrdner(Eingabe, Settings.DsWinPfad)) {
        DsWinVorhanden = true;
        Settings.DsWinPfad = *Ordner;
    }
}

void TParameterSpeichern::PlanVorgabenUebernehmen(const TParameterWerte& Werte)
{
    // These values change in memory only; they reach the settings file with SaveSettings in
    // EinstellungenSchreiben.
    Settings.PlanFunAest = Werte.PlanFunAest;
    Settings.PlanFun = Werte.PlanFun;
    Settings.PlanAest = Werte.PlanAest;
    Settings.PlanWahlpos = Werte.PlanWahlpos;
    Settings.PlanLabor = Werte.PlanLabor;
    Settings.PlanPraxis = Werte.PlanPraxis;
    Settings.SendKostenanfrage = Werte.SendKostenanfrage;
    Settings.SendLaborAuftrag = Werte.SendLaborAuftrag;
    Settings.SendLaborBeleg = Werte.SendLaborBeleg;
    Settings.SendPraxisBeleg = Werte.SendPraxisBeleg;
    Settings.SendPatInfo = Werte.SendPatInfo;
    Settings.SendAAEE = Werte.SendAAEE;
    Settings.SendZahnkreuz = Werte.SendZahnkreuz;
}

void TParameterSpeichern::SchalterUebernehmen(const TParameterWerte& Werte)
{
    MatabfrageZeigen = Werte.Materialabfrage;
    Settings.Twain16Bit = Werte.Twain16Bit;
}

// The paths, the CD drive and the card reader are taken over only here, so a
// cancelled dialog leaves the running program and the settings file on the
// folders they had.
void TParameterSpeichern::EinstellungenSchreiben(const TParameterWerte& Werte)
{
    Settings.DatenPfad = Werte.DatenPfad;
    Settings.VideoPfad = Werte.VideoPfad;
    Settings.CDPfad = Werte.CDPfad;
    Settings.Kartenleser = Werte.Kartenleser;
    // Comes last, so the values taken over by the earlier steps are saved along with the paths.
    SaveSettings();
}

void TParameterSpeichern::ParameterSatzBuchen()
{
    // A parameter record that was not being edited has no new price groups, so neither the post
    // nor the comparison is needed.
    if (!tblParam.Active() || tblParam.State() != dsEdit)
        return;
    tblParam.Post();
    PreisgruppenAbgleichen();
}

void TParameterSpeichern::PreisgruppenAbgleichen()
{
    const int Kasse = tblParam.FieldByName(QStringLiteral("KassePreis")).AsInteger();
    const int Privat = tblParam.FieldByName(QStringLiteral("PrivatPreis")).AsInteger();
    // The groups just posted are compared with those the program works with. With 0/1 in both
    // places nothing is asked; a change to 2/1 goes on.
    if (Kasse == KassePreis && Privat == PrivatPreis)
        return;
    // Taken over before the voucher is looked at, so the new groups hold for the program even
    // without a voucher or when the user answers No.
    KassePreis = Kasse;
    PrivatPreis = Privat;
    // Without a current voucher there is no plan to switch.
    if (!tblBelege || !tblBelege->Active() || tblBelege->IsEmpty())
        return;
    TField& Preis = tblBelege->FieldByName(QStringLiteral("Preis"));
    TField& PreisPrivat = tblBelege->FieldByName(QStringLiteral("PreisPrivat"));
    if (MessageDlg(PreisgruppenFrage(Kasse, Privat, Preis.AsInteger(), PreisPrivat.AsInteger()), mtWarning,
                   mbYes | mbNo)
        != mrYes)
        return;
    // The voucher's after-edit handler takes its own groups into the
    // process-wide ones, so they are set again once it is editing.
    if (!Bearbeitet(*tblBelege))
        tblBelege->Edit();
    KassePreis = Kasse;
    PrivatPreis = Privat;
    // The voucher is left in edit state with its new groups; this class does not post it.
    Preis.SetAsInteger(Kasse);
    PreisPrivat.SetAsInteger(Privat);
}

void TParameterSpeichern::RestBuchen()
{
    // The bank table is also posted from insert state, since a new row may be pending there; the
    // second parameter record only from edit state.
    if (tblParam2.Active() && tblParam2.State() == dsEdit)
        tblParam2.Post();
    if (tblBank.Active() && Bearbeitet(tblBank))
        tblBank.Post();
}
