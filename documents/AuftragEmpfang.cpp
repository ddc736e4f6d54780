/*
 * Takes a received order container into the practice: unpacks it, checks its number, offers its
 * pages to DS-WIN-PLUS and, with the user's consent, prepares a plan to be filled from it.
 * EmpfangenKnopf starts a new plan before the import; ImportExchangeFile then either fills that
 * plan's voucher or, when the order is already known, discards it and opens the stored booking.
 * The steps share the cursor of H.tblBelege, so whatever moves it must come after the values read
 * from the current row. The unpacked ini also carries data forward: keys are written into it here
 * before Plan->AuftragLesen receives its path.
 */
#include "documents/AuftragEmpfang.h"

#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "patients/Austausch.h"
#include "patients/AustauschBilder.h"
#include "patients/TfrmVerbindung.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QChar CR(13);
const QString BUCHUNG = S("BUCHUNG"), BELEG = S("BELEG"), PATIENT = S("PATIENT");

// Looks the file up without regard to case, because the name on disk may be spelled differently
// from the path. An empty path, a missing file or a folder is passed over silently.
void Entfernen(const QString& Pfad)
{
    QString Da;
    if (!Pfad.isEmpty() && FindFileNoCase(Pfad, Da) && QFileInfo(Da).isFile())
        QFile::remove(Da);
}

// The unpacked ini never survives the call.
struct TIniWeg {
    QString Pfad;
    // Runs on every way out of ImportExchangeFile, early returns and exceptions included. The
    // object is declared outside the block that holds the TIniFile, so the file is removed after
    // that object is gone.
    ~TIniWeg() { Entfernen(Pfad); }
};

void Setzen(TDataSet& T, const char* Feld, const QVariant& Wert)
{
    T.FieldByName(S(Feld)).SetValue(Wert);
}

// Edit is called just when the table is not already being edited, so callers can use this without
// knowing the state an earlier step left.
void Bearbeiten(TDataSet& T)
{
    if (!InBearbeitung(T))
        T.Edit();
}

}  // namespace

// Replaceable converter for one page. It returns nothing; SeitenUebergeben judges success by
// whether the target file exists afterwards.
std::function<void(const QString&, const QString&)> TAuftragEmpfang::SeiteUmwandeln = [](const QString& Jpeg,
                                                                                        const QString& Emf) {
    JpegToMetafile(Jpeg, Emf);
};

TAuftragEmpfang::TAuftragEmpfang(TfrmMain& Host) : H(Host) {}

// The number names a folder of the practice system's archive: what could
// lead out of it (a path or drive separator, a name of dots only such as "..",
// a control character) refuses it. Anything else, letters, blanks and further
// dashes included, goes to the voucher search as the laboratory wrote it.
QString TAuftragEmpfang::GueltigeAuftragsnummer(const QString& Nummer)
{
    QString Ohne = Nummer.trimmed();
    // Just the first dash goes: "12-345" becomes "12345", "1-2-3" becomes "12-3". The check runs
    // on the result, so ".-." turns into ".." and is refused. An empty result means refused or
    // empty input, and callers treat both alike.
    const int Strich = Ohne.indexOf(QLatin1Char('-'));
    if (Strich >= 0)
        Ohne.remove(Strich, 1);
    static const QRegularExpression Hinaus(S("[/\\\\:\\x00-\\x1f\\x7f]|^\\.+$"));
    return Ohne.contains(Hinaus) ? QString() : Ohne;
}

QString TAuftragEmpfang::ImportExchangeFile(const QString& Datei, const QString& Ordner)
{
    const QString Ziel = NativePath(Ordner);
    QDir().mkpath(Ziel);
    QStringList Anhaenge;
    QString IniPfad;
    UnpackContainer(NativePath(Datei), Anhaenge, IniPfad, Ziel);
    TIniWeg Weg{IniPfad};

    // The return value comes from the text copy, not from the ini, and stays empty without that
    // copy. It is returned whether or not the user accepts the order, so it does not tell a caller
    // that a plan was read.
    QString Ergebnis;
    {
        QString Exp;
        if (FindFileNoCase(JoinPath(Ziel, S("AUFTRAG.EXP")), Exp))
            Ergebnis = TIniFile(Exp).ReadString(BUCHUNG, S("Nummer"), QString());
    }

    // Reading is only noted here and done after the block, when Ini no longer exists and the keys
    // changed below have been written through it.
    bool Lesen = false;
    TPlanSitzung* Plan = PlanSitzung;
    {
        TIniFile Ini(IniPfad);
        const QString Buchungsnummer = Ini.ReadString(BUCHUNG, S("Nummer"), QString());
        // The booking's number has precedence; the voucher's number stands in when it is empty.
        const QString Roh =
            Buchungsnummer.isEmpty() ? Ini.ReadString(BELEG, S("Auftrag"), QString()) : Buchungsnummer;
        const QString Nummer = GueltigeAuftragsnummer(Roh);
        // A number that could lead out of the archive folder refuses the
        // container before anything is written or read.
        if (Nummer.isEmpty()) {
            MessageBeep(TBeepKind::Warning);
            MessageDlg(S("Die Datei :") + Datei + CR + S("enthält keine gültige Planung !"), mtWarning, mbOK);
            return QString();
        }

        if (DsWinVorhanden) {
            // Pages need the booking's own number. If the order is identified just by the voucher
            // number, this stays empty and the question about DS-WIN-PLUS is not asked.
            const QString Seitennummer = GueltigeAuftragsnummer(Buchungsnummer);
            // A missing type counts as 0 here, whereas the later read uses -1 to notice the gap
            // and fall back to BELEGART.
            const int Art = Ini.ReadInteger(BELEG, S("Typ"), 0);
            QStringList Seiten;
            for (const QString& A : Anhaenge)
                if (QFileInfo(A).fileName().contains(S("Seite")) && QFileInfo(A).isFile())
                    Seiten << A;
            if (!Seitennummer.isEmpty() && (Art == 0 || Art == 4) && !Seiten.isEmpty() &&
                MessageDlg(S("Sollen die Daten aus : ") + Datei + CR + S("an DS-WIN-PLUS übergeben werden ?"),
                           mtConfirmation, mbYes | mbNo) == mrYes)
                SeitenUebergeben(Datei, Seitennummer, Art, Seiten);
        }

        // Other containers end here, after their pages could still be handed over; the voucher
        // search is for .SVQ and .SVP.
        const QString Gross = Datei.toUpper();
        if (!Gross.contains(S(".SVQ")) && !Gross.contains(S(".SVP")))
            return Ergebnis;
        int Art = Ini.ReadInteger(BELEG, S("Typ"), -1);
        if (Art < 0)
            Art = Ini.ReadInteger(BUCHUNG, S("BELEGART"), 0);
        if (Art != 0 && Art != 4 && Art != 8)
            return Ergebnis;

        TTable& Beleg = H.tblBelege;
        // "&Empfangen" started a new plan for the order; one already known is
        // read into its own plan instead, and the new one must not stay.
        const TNeuerPlan Neu = NeuerPlan();
        // Neu had to be taken before this search, since a successful FindKey moves tblBelege away
        // from the new plan's row.
        bool Gefunden = false;
        {
            // FindKey needs the index on exactly these two fields. The former index is restored on
            // success and on an exception, because the table belongs to the main form and is used
            // elsewhere.
            const QString Alt = Beleg.IndexFieldNames();
            Beleg.SetIndexFieldNames(S("Typ;AufNummer"));
            try {
                Gefunden = Beleg.FindKey({8, Nummer});
            } catch (...) {
                Beleg.SetIndexFieldNames(Alt);
                throw;
            }
            Beleg.SetIndexFieldNames(Alt);
        }

        if (!Gefunden) {
            MessageBeep(TBeepKind::Warning);
            if (MessageDlg(S("Der Auftrag ist nicht vorhanden !") + CR + S("Sollen die Daten aus dem Auftrag :") +
                               Nummer + CR + S("als neue Planung angelegt werden ?"),
                           mtConfirmation, mbYes | mbNo) == mrYes) {
                // The order is unknown, so the current voucher, normally the new plan's, takes its
                // data. This works without a plan screen too; then the voucher is filled but no
                // plan is read.
                Bearbeiten(Beleg);
                H.BelegVorhanden = false;
                Ini.WriteInteger(BUCHUNG, S("OnlyPlanungNr"), -1);
                Setzen(Beleg, "Patient", Ini.ReadString(PATIENT, S("Name"), QString()));
                Setzen(Beleg, "Arbeitsart", Ini.ReadString(PATIENT, S("Arbeitsart"), QString()));
                Setzen(Beleg, "AufNrAusQuorbel", Nummer);
                // Posting stores the copied fields; the row is then reopened so that KTyp, where
                // the table has such a column, can be set as a further edit.
                Beleg.Post();
                Beleg.Edit();
                if (TField* KTyp = Beleg.FindField(S("KTyp")))
                    KTyp->SetAsInteger(6);
                if (Plan)
                    Plan->UebergabeAktiv = true;
                Lesen = true;
            }
        } else if (Plan) {
            MessageBeep(TBeepKind::Warning);
            TTable& Bu = Plan->tblBuchung;
            const int Referenz = Beleg.FieldByName(S("ZS_Referenz")).AsInteger();
            // Plan number offered for the order. A highest stored number of 0 or 1 gives 2, 3
            // gives 4, and 5 or more leaves 5; a booking without plan rows also gets 5. The user
            // sees one less: 2 is shown as "1. Therapieplanung".
            int Vorschlag = 5;
            if (Bu.FindKey({Referenz})) {
                TTable P;
                P.SetDatabaseName(S("Daruze"));
                P.SetTableName(S("GZSPlanung.db"));
                P.SetIndexFieldNames(S("Buchung;PlanungNr;Zahn;Planung;Jumbo"));
                P.Open();
                // The index sorts by Buchung, then PlanungNr, so within one booking's range the
                // last row holds the highest plan number.
                P.SetRange({Referenz}, {Referenz});
                P.First();
                if (!P.Eof()) {
                    P.Last();
                    const int Hoechste = P.FieldByName(S("PlanungNr")).AsInteger();
                    if (Hoechste < 5)
                        Vorschlag = Hoechste <= 0 ? 2 : Hoechste + 1;
                }
                P.Close();
            }
            if (MessageDlg(S("Sollen die Daten aus dem Auftrag :") + Nummer + CR + S("als ") +
                               QString::number(Vorschlag - 1) + S(". Therapieplanung eingelesen werden ?"),
                           mtConfirmation, mbYes | mbNo) == mrYes) {
                // The new plan is dropped only when the known order has a booking to read into.
                // Dropping it deletes records, so the booking is looked up again before its fields
                // are used.
                if (Bu.FindKey({Referenz}))
                    NeuenPlanVerwerfen(Neu, *Plan);
                Bearbeiten(Beleg);
                H.BelegVorhanden = true;
                if (Bu.FindKey({Referenz})) {
                    H.AlteBuchung = Referenz;
                    // The order goes into a working copy of the stored
                    // booking, so the plan screen's save or discard decides
                    // whether the cleared level and the read records stay.
                    Plan->BuchungOeffnen(
                        Referenz, Beleg.FieldByName(S("Kunde")).AsString(), Beleg.FieldByName(S("Patient")).AsString(),
                        Bu.FieldByName(S("Patienten-Nr")).AsString(), Beleg.FieldByName(S("Arbeitsart")).AsString(),
                        Beleg.FieldByName(S("Referenz")).AsInteger(), KassePreis, PrivatPreis,
                        Beleg.FieldByName(S("MwSt_Satz")).AsFloat());
                    const bool NotChanged = Ini.ReadInteger(BUCHUNG, S("NotChanged"), 0) == 1;
                    // The order's own number must be saved before PlanungNr is overwritten. With
                    // PlanungNr 2 in the file and 4 proposed, OnlyPlanungNr becomes 2 and
                    // PlanungNr 4. With NotChanged set, PlanungNr stays as sent and nothing is
                    // cleared.
                    Ini.WriteInteger(BUCHUNG, S("OnlyPlanungNr"), Ini.ReadInteger(BUCHUNG, S("PlanungNr"), 5));
                    if (!NotChanged) {
                        Ini.WriteInteger(BUCHUNG, S("PlanungNr"), Vorschlag);
                        Bearbeiten(Bu);
                        Setzen(Bu, "PlanungNr", Vorschlag);
                        Bu.Post();
                        Plan->PlanungLeeren(false);
                    } else {
                        Plan->UebergabeImportAusstehend = false;
                    }
                } else {
                    // The voucher points to a booking that does not exist. The reference is reset
                    // and the order is still read, into the new plan, which was not discarded in
                    // this case.
                    Setzen(Beleg, "ZS_Referenz", 0);
                    H.AlteBuchung = -1;
                }
                if (TField* KTyp = Beleg.FindField(S("KTyp")))
                    KTyp->SetAsInteger(6);
                Plan->UebergabeAktiv = true;
                Plan->LaborAnzeigen();
                Plan->LaborWechseln(S("Labor") + Plan->tblBuchungLaborNr().AsString());
                Lesen = true;
            }
        }
    }
    if (Lesen && Plan)
        Plan->AuftragLesen(IniPfad);
    return Ergebnis;
}

// Identifies the unsaved new plan by the current voucher row, so it depends on the cursor. When
// there is none, the result is empty and NeuenPlanVerwerfen does nothing for a Beleg of 0 or less.
TAuftragEmpfang::TNeuerPlan TAuftragEmpfang::NeuerPlan() const
{
    const TTable& Beleg = H.tblBelege;
    if (H.BelegVorhanden || !Beleg.Active() || Beleg.IsEmpty() ||
        !Beleg.FieldByName(S("NichtGespeichert")).AsBoolean())
        return {};
    return {Beleg.FieldByName(S("Referenz")).AsInteger(), Beleg.FieldByName(S("ZS_Referenz")).AsInteger()};
}

// As the discard of a new plan: the voucher first, then its booking with the
// fixed-allowance rows; the voucher of the order found is current again.
void TAuftragEmpfang::NeuenPlanVerwerfen(const TNeuerPlan& Neu, TPlanSitzung& Plan)
{
    if (Neu.Beleg <= 0)
        return;
    TTable& Beleg = H.tblBelege;
    // Pending changes are stored before the cursor leaves the order's row.
    if (InBearbeitung(Beleg))
        Beleg.Post();
    const QVariantList Auftrag{Beleg.FieldByName(S("Referenz")).Value(), Beleg.FieldByName(S("BelegSplit")).Value()};
    // The order found may itself be the new plan's voucher; deleting it would remove the very row
    // the order is to be read into.
    if (Auftrag.first().toInt() == Neu.Beleg)
        return;
    if (Beleg.Locate(S("Referenz;BelegSplit"), QVariantList{Neu.Beleg, 0}, {}))
        Beleg.Delete();
    if (Neu.Buchung > 0)
        Plan.BuchungLoeschen(Neu.Buchung, true, true);
    Plan.ArbeitskopieVergessen();
    // The caller goes on to edit the current voucher, so failing to return to the order's row must
    // stop the import rather than change another voucher.
    if (!Beleg.Locate(S("Referenz;BelegSplit"), Auftrag, {}))
        throw Exception(S("Der Auftrag ist nicht mehr vorhanden !"));
}

// Works in stages: convert into a temporary folder, copy beside the old pages under a provisional
// name, remove the old pages, rename. A failure is reported to the user and not passed on, so the
// order import continues. Nummer becomes a folder name and must have come through
// GueltigeAuftragsnummer.
void TAuftragEmpfang::SeitenUebergeben(const QString& Datei, const QString& Nummer, int Art,
                                       const QStringList& Seiten)
{
    const QString Vorsilbe = Art == 4 ? S("KA") : S("LB");
    const QString Zielordner = JoinPath(NativePath(Settings.DsWinPfad), S("Kalvor"), Nummer);
    QStringList Neu;
    try {
        // Every page is converted and copied before an older page goes, so a
        // page that fails leaves the archive as it was.
        QTemporaryDir Arbeit(JoinPath(GetTempDirectory(), S("SeitenXXXXXX")));
        if (!Arbeit.isValid())
            throw EFCreateError(S("Der Arbeitsordner für die Seiten kann nicht angelegt werden."));
        QStringList Metadateien;
        for (int k = 1; k <= Seiten.size(); ++k) {
            const QString Emf = JoinPath(Arbeit.path(), Vorsilbe + QString::number(k) + S(".EMF"));
            SeiteUmwandeln(Seiten[k - 1], Emf);
            QString Da;
            if (!FindFileNoCase(Emf, Da))
                throw EFCreateError(S("Die Seite ") + Seiten[k - 1] + S(" konnte nicht umgewandelt werden."));
            Metadateien << Da;
        }
        if (!QDir().mkpath(Zielordner))
            throw EFCreateError(S("Der Ordner ") + Zielordner + S(" kann nicht angelegt werden."));
        for (int k = 1; k <= Metadateien.size(); ++k) {
            // The suffix ".neu" keeps the copy outside the pattern for old pages below, so it
            // survives their removal. A leftover of an earlier run goes first because QFile::copy
            // does not overwrite.
            const QString Kopie = JoinPath(Zielordner, Vorsilbe + QString::number(k) + S(".EMF.neu"));
            QFile::remove(Kopie);
            // Noted before copying, so that the handler also removes a partly written copy.
            Neu << Kopie;
            if (!QFile::copy(Metadateien[k - 1], Kopie))
                throw EFCreateError(S("Die Seite ") + Kopie + S(" kann nicht geschrieben werden."));
        }
        // Matches pages of the current prefix alone: replacing "LB1.EMF" leaves "KA1.EMF" in
        // place.
        const QRegularExpression Alte(S("^") + Vorsilbe + S("[1-9]\\.EMF$"), QRegularExpression::CaseInsensitiveOption);
        for (const QString& Name : QDir(Zielordner).entryList(QDir::Files))
            if (Alte.match(Name).hasMatch() && !QFile::remove(JoinPath(Zielordner, Name)))
                throw EFCreateError(S("Die Seite ") + Name + S(" kann nicht ersetzt werden."));
        for (const QString& Kopie : Neu) {
            // Cuts off ".neu", so "LB1.EMF.neu" becomes "LB1.EMF". QFile::rename refuses an
            // existing target, which is why the old pages had to go first.
            const QString Endgueltig = Kopie.chopped(4);
            if (!QFile::rename(Kopie, Endgueltig))
                throw EFCreateError(S("Die Seite ") + Endgueltig + S(" kann nicht geschrieben werden."));
        }
        // All copies now bear their final names, leaving the handler nothing to remove. The
        // unpacked pages are deleted only from here on; after a failure they stay in the order
        // folder.
        Neu.clear();
        for (const QString& Seite : Seiten)
            QFile::remove(Seite);
    } catch (const std::exception& Fehler) {
        for (const QString& Kopie : Neu)
            QFile::remove(Kopie);
        MessageDlg(S("Die Seiten aus : ") + Datei + CR + S("konnten nicht an DS-WIN-PLUS übergeben werden !") + CR +
                       QString::fromUtf8(Fehler.what()),
                   mtError, mbOK);
    }
}

// Lets the user choose a received file and acts on its extension: DPJ is left to the main form,
// SVP and SVQ are imported as orders, others are ignored.
void EmpfangenKnopf(TPlanSitzung& Z)
{
    QString Pfad;
    {
        const QString Klasse = S("TfrmVerbindung");
        std::unique_ptr<TPlanDialog> Dialog = Z.Dialoge.Erzeugen(Klasse);
        TfrmVerbindung* Fenster = DialogFenster<TfrmVerbindung>(*Dialog);
        if (Fenster)
            Fenster->HelpContext = 44;
        Z.Dialoge.Aufrufe << Klasse;
        if (Dialog->ShowModal() == TfrmVerbindung::mrAustausch) {
            // The path is copied out before the dialog is destroyed at the end of this block. A
            // dialog without a TfrmVerbindung window can supply it through TAnhangWahl.
            if (Fenster)
                Pfad = Fenster->AttachmentFile;
            else if (const auto* Wahl = dynamic_cast<const TAnhangWahl*>(Dialog.get()))
                Pfad = Wahl->Anhang();
        }
    }
    if (Pfad.isEmpty() || !frmMain)
        return;
    TfrmMain& H = *frmMain;
    const QString Endung = QFileInfo(Pfad).suffix().toUpper();
    if (Endung == S("DPJ")) {
        // Nothing is imported here: the file and the flags are stored in the main form first, then
        // the plan screen is ended with mrCancel.
        H.MaintenancePending = true;
        H.MaintenanceImport = true;
        H.MaintenanceLab.clear();
        H.MaintenanceLabMail.clear();
        H.MaintenanceFile = Pfad;
        Z.Anzeige.ModalResult = mrCancel;
        Z.Anzeige.Melden();
        return;
    }
    if (Endung != S("SVP") && Endung != S("SVQ"))
        return;
    // Every branch that goes on calls btnNeuePlanungClick, so the import starts from a fresh plan;
    // cancelling leaves the plan on screen untouched.
    if (Z.PlanUngespeichert()) {
        MessageBeep(TBeepKind::Warning);
        switch (MessageDlg(S("Neuen Auftrag importieren!") + CR + S("Sollen die Änderungen noch gespeichert werden?"),
                           mtConfirmation, mbYesNoCancel)) {
        case mrYes:
            // The received order becomes a plan of its own: the plan on
            // screen is saved first, and a save that failed or was refused
            // keeps it on screen with its changes and receives nothing.
            Z.btnOKClick();
            if (Z.PlanUngespeichert())
                return;
            Z.btnNeuePlanungClick();
            break;
        case mrNo:
            Z.OhneFrageVerwerfen();
            Z.btnNeuePlanungClick();
            break;
        default:
            return;
        }
    } else {
        Z.btnNeuePlanungClick();
    }
    Z.NachrichtenVerarbeiten();
    H.ImportExchangeFile(Pfad, Settings.AuftragPfad);
    // Whatever the import did, even if the user declined it, the current voucher is left in edit
    // mode.
    Bearbeiten(H.tblBelege);
}
