/*
 * Exchanges patient data, tooth crosses and pictures with an external module over an automation
 * object. Each fetch builds a positional argument list and hands it to Aufrufen, which starts the
 * call, waits while events keep running, and lets the answer through only if the same plan is
 * still shown. The fetch methods then write the answer into the voucher, booking, tooth-cross and
 * photo tables of the session. btnBrimmetClick picks tooth cross or pictures by the active page,
 * whereas PatStammHolen is called on its own. Incoming data is read before stored data is removed,
 * so an unreadable answer leaves the plan as it was.
 */
#include "documents/ArchivModul.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/automation/OleAutomation.h"
#include "platform/engine/TFieldDefs.h"
#include "platform/imaging/TPicture.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <filesystem>
#include <map>

namespace {

const QChar CR(13);

QString Feld(const TDataSet& T, const char* Name)
{
    // A closed or empty table gives an empty string instead of a field access, so the argument
    // lists can be built in any state of the session.
    return T.Active() && !T.IsEmpty() ? T.FieldByName(QString::fromUtf8(Name)).AsString() : QString();
}

// An answer element counts when it is not empty.
bool Vorhanden(const QStringList& Antwort, int Index)
{
    // value() returns an empty string beyond the end, so an answer that is too short counts as
    // having an empty element there.
    return Antwort.value(Index) > QString();
}

// Puts the screen back into its normal state however the import ends.
struct TBildschirmSperre {
    TPlanAnzeige& A;
    explicit TBildschirmSperre(TPlanAnzeige& A) : A(A)
    {
        A.Sanduhr = true;
        A.BildschirmAktiv = false;
    }
    ~TBildschirmSperre()
    {
        // Sets fixed values, not the ones found at the start; a second lock inside the first would
        // therefore release the screen early.
        A.Sanduhr = false;
        A.BildschirmAktiv = true;
    }
};

QString NichtGefunden(const QString& Art, const QString& ArtFeld, int Zahn, const QString& Code)
{
    // The question concerns only further messages: the code is deleted with either answer.
    return Art + QStringLiteral(" nicht gefunden: ") + CR + QStringLiteral("Zahn: ") + QString::number(Zahn) +
           QStringLiteral("     ") + ArtFeld + QStringLiteral(": ") + Code + CR + Art +
           QStringLiteral(" wird gelöscht!") + CR + CR + QStringLiteral("Meldung weiterhin anzeigen?");
}

// Reads the first record of the module's tooth-cross table: every tooth and
// jaw cell must be there. False with the reason otherwise.
bool ZahnkreuzLesen(const QString& Pfad, std::map<QString, QString>& Zellen, QString& Fehler)
{
    try {
        const QFileInfo Datei(NativePath(Pfad));
        TTable T;
        T.SetDatabaseName(Datei.absolutePath());
        T.SetTableName(Datei.fileName());
        T.ReadOnly = true;
        T.Open();
        T.First();
        if (T.IsEmpty()) {
            Fehler = Pfad + QStringLiteral(": Die Tabelle enthält kein Zahnkreuz.");
            return false;
        }
        for (const QString& Name : ZahnkreuzUebergabeZellen()) {
            // A missing field ends the reading with Zellen partly filled, so the caller may use
            // the cells only after a true result.
            const TField* F = T.FindField(Name);
            if (!F) {
                Fehler = Pfad + QStringLiteral(": Das Feld \"") + Name + QStringLiteral("\" fehlt.");
                return false;
            }
            Zellen[Name] = F->AsString().trimmed();
        }
        return true;
    } catch (const std::exception& E) {
        // Any failure to open or read the table becomes a reason text, which the caller shows in
        // its own message.
        Fehler = QString::fromUtf8(E.what());
        return false;
    }
}

}  // namespace

// Where the module is not set up at this station the message says what is
// missing and where it is set up; only a module that is there but does not
// start is reported bare.
QString ArchivModulNichtGeladenText()
{
    const QString Text = QStringLiteral("Das Modul Dramsel/Tessaly konnte nicht geladen werden");
    const QString Eintrag = QStringLiteral("in der Datei Kalvor.ini im Abschnitt [TESSALY] unter \"PfadTessaly\"");
    const QString Ordner =
        TIniFile(KalvorIniFileName()).ReadString(QStringLiteral("TESSALY"), QStringLiteral("PfadTessaly"), QString()).trimmed();
    if (Ordner.isEmpty())
        return Text + QStringLiteral(": Es ist an diesem Arbeitsplatz nicht eingerichtet.") + CR +
               QStringLiteral("Tragen Sie den Programmordner des Moduls ") + Eintrag + QStringLiteral(" ein.");
    if (!FileExistsNoCase(JoinPath(Ordner, QStringLiteral("Dramsel.exe"))) &&
        !FileExistsNoCase(JoinPath(Ordner, QStringLiteral("Tessaly.exe"))))
        return Text + QStringLiteral(": Im Ordner \"") + QDir::toNativeSeparators(Ordner) +
               QStringLiteral("\" liegt weder Dramsel.exe noch Tessaly.exe.") + CR +
               QStringLiteral("Prüfen Sie den Ordner des Moduls ") + Eintrag + QLatin1Char('.');
    return Text;
}

QString ArchivModulAntwortetNichtText()
{
    return QStringLiteral("Das Modul Dramsel/Tessaly antwortet nicht.");
}

QString ArchivModulAntwortVerworfenText()
{
    return QStringLiteral("Die Antwort des Moduls Dramsel/Tessaly wird nicht übernommen:") + CR +
           QStringLiteral("Die Planung, für die sie angefordert wurde, wird nicht mehr angezeigt.");
}

int ArchivModulTimeout()
{
    const int Sekunden =
        TIniFile(KalvorIniFileName()).ReadInteger(QStringLiteral("TESSALY"), QStringLiteral("Timeout"), 120);
    // Zero or a negative entry would make the wait give up at its first check, so it falls back to
    // 120 seconds as a missing entry does.
    return Sekunden > 0 ? Sekunden : 120;
}

bool ArchivModulVerfuegbar()
{
    // Asking also calls StartLabCommunication, so this is more than a plain query. A true result
    // guarantees that frmMain is set, which Aufrufen relies on.
    return frmMain && frmMain->StartLabCommunication();
}

void TArchivModulObjekt::ExecuteProc(QStringList& Argumente)
{
    QVariantList Feld;
    for (const QString& A : Argumente)
        Feld << A;
    // The strings travel as one array argument; without the outer list the call would get them as
    // separate arguments.
    Objekt->Invoke(QStringLiteral("ExecuteProc"), {QVariant(Feld)});
}

bool TArchivModulObjekt::Processing()
{
    return Objekt->Invoke(QStringLiteral("Processing")).toBool();
}

QStringList TArchivModulObjekt::Result()
{
    return Objekt->Invoke(QStringLiteral("Result")).toStringList();
}

void TArchivModulObjekt::Busy()
{
    Objekt->Invoke(QStringLiteral("Busy"));
}

bool TArchivModulObjekt::Warten(int Sekunden, int AbfrageMs)
{
    // Polls Processing and rests AbfrageMs between two queries in a local event loop, so the
    // window stays alive and the user can even change the plan meanwhile; Aufrufen checks for that
    // afterwards. The limit is tested only while the module is still busy, so a finished answer is
    // accepted however late it is noticed, and the wait can run over by about one pause.
    QElapsedTimer Uhr;
    Uhr.start();
    while (Processing()) {
        // The 64-bit product keeps a large configured timeout from overflowing when it is turned
        // into milliseconds.
        if (Uhr.elapsed() >= qint64(Sekunden) * 1000)
            return false;
        QEventLoop Schleife;
        QTimer::singleShot(AbfrageMs, &Schleife, &QEventLoop::quit);
        Schleife.exec();
    }
    return true;
}

TFieldDefs ZahnkreuzVLFelder()
{
    // One text field, the 136 cells in the order of ZahnkreuzUebergabeZellen and four amounts, 141
    // fields together.
    TFieldDefs D;
    D.Add(QStringLiteral("Arbeitsart"), ftString, 80);
    for (const QString& Name : ZahnkreuzUebergabeZellen())
        D.Add(Name, ftString, 4);
    for (const char* Betrag : {"LaborDM", "PraxisDM", "KasseDM", "PatientDM"})
        D.Add(QLatin1String(Betrag), ftFloat);
    return D;
}

QStringList ZahnkreuzUebergabeZellen()
{
    // The names are tooth number plus row: quadrant 2, tooth 3 gives 231, 232, 233 and 23B. The 32
    // teeth make 128 names, the two jaws add 8. ZahnkreuzLesen demands every one of them, so a
    // name added here becomes a required field of the module's table.
    QStringList L;
    for (int Q = 1; Q <= 4; ++Q)
        for (int T = 1; T <= 8; ++T)
            for (const char* Zeile : {"1", "2", "3", "B"})
                L << QString::number(10 * Q + T) + QLatin1String(Zeile);
    for (const char* Kiefer : {"OK", "UK"})
        for (const char* Zeile : {"1", "2", "3", "B"})
            L << QLatin1String(Kiefer) + QLatin1String(Zeile);
    return L;
}

QString TArchivModul::PatientenNr() const
{
    return Feld(Sitzung.tblBuchung, "Patienten-Nr");
}

QString TArchivModul::BelegPatient() const
{
    return frmMain ? Feld(frmMain->tblBelege, "Patient") : QString();
}

QStringList TArchivModul::PatStammArgumente() const
{
    // The fourth argument is passed empty on purpose of position: the list keeps its length of
    // four.
    return {QStringLiteral("PatStamm"), PatientenNr(), Feld(Sitzung.tblBuchung, "PatientenName"), QString()};
}

QStringList TArchivModul::PatKreuzArgumente() const
{
    return {QStringLiteral("PatKreuz"), PatientenNr(), BelegPatient()};
}

QStringList TArchivModul::PatInfoArgumente() const
{
    TPlanSitzung& Z = Sitzung;
    // The position carries the meaning. Slots 1 and 2 fill elements 3 to 6, slots 3 and 4 follow
    // behind the word in element 7. Remarks come from the photo tables, which must be open or they
    // are sent empty; BilderHolen opens them first.
    QStringList A(12);
    A[0] = QStringLiteral("PatInfo");
    A[1] = PatientenNr();
    A[2] = BelegPatient();
    A[3] = Feld(Z.tblBuchung, "Photo1");
    A[4] = Feld(Z.tblBuchung, "Photo2");
    A[5] = Feld(Z.tblPhoto1, "Bemerkung");
    A[6] = Feld(Z.tblPhoto2, "Bemerkung");
    A[7] = QStringLiteral("Extended");
    A[8] = Feld(Z.tblBuchung, "Photo3");
    A[9] = Feld(Z.tblBuchung, "Photo4");
    A[10] = Feld(Z.tblPhoto3, "Bemerkung");
    A[11] = Feld(Z.tblPhoto4, "Bemerkung");
    return A;
}

bool TArchivModul::Aufrufen(const QStringList& Argumente, QStringList& Antwort)
{
    // Returns true only when the module was reached, answered in time, left element 0 empty and
    // the asking plan is still shown. Antwort may already be filled when the result is false, so
    // callers must look at the result first. The order of the test matters: the first part makes
    // sure of frmMain before it is used.
    if (!ArchivModulVerfuegbar() || !frmMain->LabCommObject) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(ArchivModulNichtGeladenText(), mtWarning, mbOK);
        // The button goes off with the reason as its hint, and nothing in this method switches it
        // on again.
        Sitzung.Anzeige.btnBrimmet.Enabled = false;
        Sitzung.Anzeige.btnBrimmet.Hint = ArchivModulNichtGeladenText().replace(CR, QLatin1Char('\n'));
        Sitzung.Anzeige.Melden();
        return false;
    }
    TArchivModulObjekt Modul(frmMain->LabCommObject);
    // The plan that asks: its voucher, its booking and, where the answer
    // goes into a level, the level shown.
    const bool JeEbene = Argumente.value(0) != QLatin1String("PatStamm");
    auto Gezeigt = [this, JeEbene] {
        return QStringList{Feld(frmMain->tblBelege, "Referenz"), QString::number(Sitzung.GezeigteBuchung()),
                           JeEbene ? QString::number(Sitzung.AktuelleEbene()) : QString()};
    };
    // Taken before the call, because Warten lets events through and the user may move to another
    // plan meanwhile.
    const QStringList Fragte = Gezeigt();
    try {
        QStringList Feld = Argumente;
        Modul.ExecuteProc(Feld);
        if (!Modul.Warten(ArchivModulTimeout())) {
            MessageDlg(ArchivModulAntwortetNichtText(), mtWarning, mbOK);
            return false;
        }
        Antwort = Modul.Result();
    } catch (const EOleError& E) {
        MessageDlg(ArchivModulNichtGeladenText() + CR + E.Message(), mtWarning, mbOK);
        return false;
    }
    // A filled element 0 ends the call without a message; the fetch methods read their data from
    // element 1 on.
    if (Vorhanden(Antwort, 0))
        return false;
    // If level 2 asked and level 3 is shown now, the answer would be written into the wrong level,
    // so it is dropped with a message.
    if (Gezeigt() != Fragte) {
        MessageDlg(ArchivModulAntwortVerworfenText(), mtWarning, mbOK);
        return false;
    }
    return true;
}

void TArchivModul::PatStammHolen()
{
    QStringList A;
    if (!frmMain || !Aufrufen(PatStammArgumente(), A))
        return;
    Sitzung.Anzeige.Melden();
    TTable& Beleg = frmMain->tblBelege;
    // The voucher is put into edit mode and left there unposted, while the booking below is posted
    // at once.
    if (!InBearbeitung(Beleg))
        Beleg.Edit();
    // Element 5 stands before the comma and element 3 behind it: "Muster" and "Eva" give
    // "Muster,Eva". Without element 3 there is no comma either.
    const QString Patient = Vorhanden(A, 3) ? A.value(5) + QLatin1Char(',') + A.value(3) : A.value(5);
    Beleg.FieldByName(QStringLiteral("Patient")).SetAsString(Patient);
    // Without a patient number the booking stays untouched and only the voucher gets the name.
    if (Vorhanden(A, 1)) {
        TTable& B = Sitzung.tblBuchung;
        if (!InBearbeitung(B))
            B.Edit();
        B.FieldByName(QStringLiteral("Kunden-Nr")).SetAsString(Beleg.FieldByName(QStringLiteral("Kunde")).AsString());
        B.FieldByName(QStringLiteral("PatientenName")).SetAsString(Patient);
        B.FieldByName(QStringLiteral("Patienten-Nr")).SetAsString(A.value(1));
        B.Post();
    }
}

void TArchivModul::btnBrimmetClick()
{
    TabelleOeffnen(Sitzung.tblBuchung);
    // A booking being edited is left alone; otherwise the row is read again so that the arguments
    // carry its stored values.
    if (!InBearbeitung(Sitzung.tblBuchung))
        Sitzung.tblBuchung.Refresh();
    if (Sitzung.Anzeige.AktiveSeite == TPlanSeite::tshZahnkreuz)
        ZahnkreuzHolen();
    else
        BilderHolen();
}

void TArchivModul::ZahnkreuzHolen()
{
    TPlanSitzung& Z = Sitzung;
    TTable& Symbole = Z.tblJumSymZK;
    // The symbols are searched later with Locate; a filter still set could hide a valid code,
    // which would then be deleted as unknown. The filter is not put back here.
    Symbole.SetFiltered(false);
    Symbole.SetFilter(QString());
    QStringList A;
    if (!Aufrufen(PatKreuzArgumente(), A) || !Vorhanden(A, 1))
        return;
    // Anything but Yes, closing the message included, leaves the plan as it is.
    if (MessageDlg(QStringLiteral("Bei der Übernahme der Planung wird die bereits") + CR +
                       QStringLiteral("bestehende Planung gelöscht. Fortfahren?"),
                   mtWarning, mbYes | mbNo | mbHelp) != mrYes)
        return;
    // The module's table is read whole before anything of the plan goes.
    std::map<QString, QString> Zellen;
    QString Fehler;
    if (!ZahnkreuzLesen(A.value(1), Zellen, Fehler)) {
        MessageDlg(QStringLiteral("Das Zahnkreuz des Moduls Dramsel/Tessaly kann nicht übernommen werden.") + CR +
                       Fehler + CR + QStringLiteral("Die bestehende Planung bleibt erhalten."),
                   mtError, mbOK);
        return;
    }
    {
        // The lock ends with this block, also when an exception leaves it, so the Melden behind
        // the block already reports the normal screen state.
        TBildschirmSperre Sperre(Z.Anzeige);
        Z.Anzeige.Melden();
        Z.PlanungLeeren(true);

        TTable& K = Z.tblZahnkreuz;
        TabelleOeffnen(K);
        K.Refresh();
        // A row already being edited is used as it is. An empty table gets a new row, which needs
        // booking and level as its link to the plan shown; an existing row is changed in place.
        if (InBearbeitung(K)) {
        } else if (K.IsEmpty()) {
            K.Append();
            K.FieldByName(QStringLiteral("Buchung")).SetAsInteger(Z.GezeigteBuchung());
            K.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Z.AktuelleEbene());
        } else {
            K.Edit();
        }
        for (const auto& [Name, Wert] : Zellen)
            if (TField* F = K.FindField(Name))
                F->SetAsString(Wert);

        TabelleOeffnen(Symbole);
        // Checks rows 1 to 3 of the 32 teeth against the symbols; jaw cells are taken over
        // unchecked. Quadrant 1, tooth 8, row 2 is cell "182".
        bool Fragen = true;
        for (int Q = 1; Q <= 4; ++Q)
            for (int T = 1; T <= 8; ++T)
                for (int R = 1; R <= 3; ++R) {
                    const QString Name = QString::number(10 * Q + T) + QString::number(R);
                    TField* F = K.FindField(Name);
                    const QString Code = F ? F->AsString().trimmed() : QString();
                    if (Code.isEmpty())
                        continue;
                    if (Symbole.Locate(QStringLiteral("Planung"), Code, {})) {
                        // Runs while the symbol table stands on the symbol just found, once per
                        // filled cell, so up to three times for one tooth.
                        if (ZKPlanungSetzen)
                            ZKPlanungSetzen(10 * Q + T);
                        continue;
                    }
                    // No silences the following messages of this pass, but this code and later
                    // unknown ones are still cleared.
                    if (Fragen && MessageDlg(NichtGefunden(QStringLiteral("Planung"), QStringLiteral("Planung"),
                                                           10 * Q + T, Code),
                                             mtConfirmation, mbYes | mbNo) == mrNo)
                        Fragen = false;
                    // F is set here, since a missing field gives an empty code and has already
                    // been skipped.
                    F->SetAsString(QString());
                }

        TTable Uebersetzung;
        Uebersetzung.SetDatabaseName(QStringLiteral("Daruze"));
        Uebersetzung.SetTableName(QStringLiteral("GZSTRANSLATE.DB"));
        Uebersetzung.SetIndexFieldNames(QStringLiteral("Export;AufBefund"));
        Uebersetzung.ReadOnly = true;
        Uebersetzung.Open();
        // Asked afresh, so messages silenced for the planning rows appear again for the findings.
        Fragen = true;
        for (int Q = 1; Q <= 4; ++Q)
            for (int T = 1; T <= 8; ++T) {
                const QString Name = QString::number(10 * Q + T) + QLatin1Char('B');
                TField* F = K.FindField(Name);
                const QString Code = F ? F->AsString().trimmed() : QString();
                // The table only decides whether a findings code is known; the code itself stays
                // in the cell untranslated.
                if (Code.isEmpty() || Uebersetzung.Locate(QStringLiteral("Export"), Code, {}))
                    continue;
                if (Fragen &&
                    MessageDlg(NichtGefunden(QStringLiteral("Befund"), QStringLiteral("Befund"), 10 * Q + T, Code),
                               mtConfirmation, mbYes | mbNo) == mrNo)
                    Fragen = false;
                F->SetAsString(QString());
            }
        K.Post();
    }
    Z.Anzeige.Melden();
    // Called after the lock has ended and the row is posted, so the handler meets the finished
    // tooth cross.
    if (edZK111Change)
        edZK111Change();
}

// A slot's new picture is read before anything of the old one goes: a file
// that cannot be read keeps the slot's stored picture and row; a readable
// one is written beside its place and takes it only once its row is posted,
// and the old number's row and file go last.
void TArchivModul::BilderHolen()
{
    TPlanSitzung& Z = Sitzung;
    TTable* Tabellen[4] = {&Z.tblPhoto1, &Z.tblPhoto2, &Z.tblPhoto3, &Z.tblPhoto4};
    // Opening the tables makes their remarks available to PatInfoArgumente, and posting first
    // sends along a remark still being typed.
    for (TTable* T : Tabellen) {
        TabelleOeffnen(*T);
        if (InBearbeitung(*T))
            T->Post();
    }
    QStringList A;
    if (!Aufrufen(PatInfoArgumente(), A))
        return;
    QStringList Nicht;
    for (int s = 1; s <= 4; ++s) {
        // Each slot owns three answer elements: number 3s-2, file 3s-1, remark 3s. Slot 2 reads 4,
        // 5 and 6, slot 4 reads 10, 11 and 12. Without a file name the slot is skipped, number and
        // remark included.
        if (!Vorhanden(A, 3 * s - 1))
            continue;
        try {
            BildUebernehmen(s, A.value(3 * s - 2).trimmed().toInt(), NativePath(A.value(3 * s - 1)), A.value(3 * s));
        } catch (const std::exception& E) {
            // A failure is noted for its slot and the loop goes on, so one bad picture does not
            // hold up the others.
            Nicht << QStringLiteral("Bild %1: ").arg(s) + QString::fromUtf8(E.what());
        }
    }
    // BildUebernehmen writes through a table object of its own, so the session's photo tables have
    // to read the rows again.
    for (TTable* T : Tabellen)
        if (T->Active())
            T->Refresh();
    Z.Anzeige.Melden();
    if (!Nicht.isEmpty())
        MessageDlg(QStringLiteral("Nicht jedes Bild aus dem Bild-Archiv konnte übernommen werden;") + CR +
                       QStringLiteral("die bisherigen Bilder dieser Plätze bleiben erhalten.") + CR + Nicht.join(CR),
                   mtWarning, mbOK);
}

void TArchivModul::BildUebernehmen(int Slot, int Nummer, const QString& Datei, const QString& Bemerkung)
{
    TPlanSitzung& Z = Sitzung;
    TTable& B = Z.tblBuchung;
    const QString PhotoFeld = QStringLiteral("Photo") + QString::number(Slot);
    const int Buchung = Z.GezeigteBuchung();
    const int Alt = B.FieldByName(PhotoFeld).AsInteger();
    TTable Fotos;
    Fotos.SetDatabaseName(QStringLiteral("Daruze"));
    Fotos.SetTableName(QStringLiteral("PHOTOS.DB"));
    Fotos.SetIndexFieldNames(QStringLiteral("Buchungs-Nr;Bild-Nr"));
    Fotos.Open();
    // The number 0 stands for an empty slot. A number whose row is missing counts as no old
    // picture too, so nothing is protected or deleted for it.
    const bool AltDa = Alt != 0 && Fotos.FindKey({Buchung, Alt});

    TPicture Bild;
    bool Gelesen = false;
    if (QFile::exists(Datei)) {
        try {
            LoadLeadInImage(Datei, Bild);
            // A load that ends without an exception but yields no graphic counts as not read.
            Gelesen = Bild.HasGraphic();
        } catch (const std::exception&) {
            Gelesen = false;
        }
    }
    // Without a picture an empty slot still gets its row and remark; a
    // slot with a stored picture keeps it.
    if (!Gelesen && AltDa)
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(Datei));
    const QString Ziel = Z.BildDateiName(Nummer);
    // The temporary file lies in the target's folder, so the later rename stays within one volume
    // and can replace the target in one step.
    const QString Neu = Ziel + QStringLiteral(".neu");
    struct TWeg {
        QString Datei;
        // Clears the temporary file on every way out; after a successful rename it no longer
        // exists and the removal does nothing.
        ~TWeg() { QFile::remove(Datei); }
    } Weg{Neu};
    if (Gelesen) {
        QDir().mkpath(QFileInfo(Ziel).absolutePath());
        SaveImageInLead(Bild, Neu, 24, 0);
    }
    // A row with this booking and number is reused; appending a second one would repeat the key
    // pair.
    if (Fotos.FindKey({Buchung, Nummer})) {
        Fotos.Edit();
    } else {
        Fotos.Append();
        Fotos.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Buchung);
        Fotos.FieldByName(QStringLiteral("Bild-Nr")).SetAsInteger(Nummer);
    }
    try {
        Fotos.FieldByName(QStringLiteral("Bemerkung")).SetAsString(Bemerkung);
        Fotos.Post();
    } catch (...) {
        // Takes the table out of edit mode, then passes the error on to the slot loop in
        // BilderHolen.
        Fotos.Cancel();
        throw;
    }
    if (Gelesen) {
        std::error_code Fehler;
        std::filesystem::rename(QFile::encodeName(Neu).constData(), QFile::encodeName(Ziel).constData(), Fehler);
        // Leaves before the booking is changed, so the slot still names its old number.
        if (Fehler)
            throw EFCreateError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(Ziel));
        // Slots count from 1, the picture array from 0.
        Z.ImgBild[size_t(Slot - 1)].Assign(Bild);
    }
    if (!InBearbeitung(B))
        B.Edit();
    B.FieldByName(PhotoFeld).SetAsInteger(Nummer);
    B.Post();
    // Reached last, when the booking already names the new number. From 7 to 9, row and file of 7
    // go; with 7 again, the rename has replaced the file and nothing may be deleted. The key is
    // searched anew because the cursor stands on the new row.
    if (AltDa && Alt != Nummer && Fotos.FindKey({Buchung, Alt})) {
        Fotos.Delete();
        QFile::remove(Z.BildDateiName(Alt));
    }
}
