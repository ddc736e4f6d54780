/*
 * Turns the choices of the cost inquiry and the laboratory order into report formulas, mail text,
 * chart commands and appointment values, and runs the print or send of either form. The free
 * functions only compute; TAuftragsDruck works on the plan session, the voucher table and the
 * global Settings. Both runs write the voucher head, then create a TDruckBeleg, ask the caller for
 * the formulas, store the chart picture in the booking and end in PrintReport. The print goes
 * through the printer dialog and may write archive pages, while the send must first write the
 * order container with SendeModus set.
 */
#include "documents/AuftragsDruck.h"

#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/ArchivSeiten.h"
#include "documents/DruckBeleg.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "platform/os/Format.h"
#include "platform/reports/Formula.h"

#include <QDir>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QString CR(QChar(13));
const QString CRLF = S("\r\n");

QString Wahrheit(bool Wert)
{
    return Wert ? S("True") : S("False");
}

// One statement of the formula on its own line: "ParamGes" with "1" becomes "ParamGes:= 1;" and a
// carriage return.
QString Zuweisung(const char* Name, const QString& Wert)
{
    return S(Name) + S(":= ") + Wert + S(";") + CR;
}

QString Deklarationen(std::initializer_list<const char*> Namen)
{
    QString T;
    for (const char* Name : Namen)
        T += S(Name) + CR;
    return T;
}

// Declared by the cost inquiry and by the printed order, and each of them assigns all eleven names
// itself. A name added here needs its assignment in both functions.
const std::initializer_list<const char*> ElfBoolesche = {
    "BooleanVar GesMax;", "BooleanVar GesStd;", "BooleanVar GesMin;",  "BooleanVar MatKe;",
    "BooleanVar MatKs;",  "BooleanVar MatAu;",  "BooleanVar MatGa;",   "BooleanVar MatAg;",
    "BooleanVar MatTi;",  "BooleanVar VerTeil;", "BooleanVar VerVoll;"};

// Adds the outer quotes only; a quote inside the text is not doubled. Typed text bound for a
// formula therefore passes through QuoteFormulaString first, as in RecallFormel.
QString Zitiert(const QString& Text)
{
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

// A field the dataset lacks reads as empty text, so callers cannot tell it from an empty field.
QString Feldtext(const TDataSet& D, const char* Feld)
{
    const TField* F = D.FindField(S(Feld));
    return F ? F->AsString() : QString();
}

}  // namespace

// ---------------------------------------------------------------------------
// Formulas and mail text

QString KostenAnfrageBereich(const TAnfrageWahl& W, bool KoFu)
{
    // Declarations come first, then the assignments, and the quoted name last, because the last
    // expression of a report formula is its value.
    QString T = Deklarationen(ElfBoolesche) + S("BooleanVar KoFuFlag;") + CR;
    T += Zuweisung("GesMax", Wahrheit(W.GesMax)) + Zuweisung("GesStd", Wahrheit(W.GesStd)) +
         Zuweisung("GesMin", Wahrheit(W.GesMin)) + Zuweisung("MatKe", Wahrheit(W.MatKe)) +
         Zuweisung("MatKs", Wahrheit(W.MatKs)) + Zuweisung("MatAu", Wahrheit(W.MatAu)) +
         Zuweisung("MatGa", Wahrheit(W.MatGa)) + Zuweisung("MatAg", Wahrheit(W.MatAg)) +
         Zuweisung("MatTi", Wahrheit(W.MatTi)) + Zuweisung("VerTeil", Wahrheit(W.VerTeil)) +
         Zuweisung("VerVoll", Wahrheit(W.VerVoll)) + Zuweisung("KoFuFlag", Wahrheit(KoFu));
    return T + Zitiert(S("Kostenanfrage"));
}

QString KostenAnfrageMailText(const TAnfrageWahl& W)
{
    // Each group of boxes adds its line only when something in it is chosen. GesMax, GesStd, MatKe
    // and MatAu give "in der Anforderung: Hochwertig, Standard" and, on the next line, "in den
    // Materialien: Keramik, Gold".
    QString T = S("Mit der Bitte um Kostenangebot beiliegender Arbeit");
    QStringList Ges;
    if (W.GesMax)
        Ges << S("Hochwertig");
    if (W.GesStd)
        Ges << S("Standard");
    if (W.GesMin)
        Ges << S("Preiswert");
    if (!Ges.isEmpty())
        T += CRLF + CRLF + S("in der Anforderung: ") + Ges.join(S(", "));
    QStringList Mat;
    for (const auto& [An, Name] : {std::pair{W.MatKe, "Keramik"}, std::pair{W.MatKs, "Kunststoff"},
                                   std::pair{W.MatAu, "Gold"}, std::pair{W.MatGa, "Galvano"},
                                   std::pair{W.MatAg, "Silber"}, std::pair{W.MatTi, "Titan"}})
        if (An)
            Mat << S(Name);
    if (!Mat.isEmpty())
        T += CRLF + S("in den Materialien: ") + Mat.join(S(", "));
    // Both veneer boxes share one line, "Teilverblendet und Vollverblendet"; a single box gives
    // just its own word.
    if (W.VerTeil)
        T += CRLF + S("Teilverblendet") + (W.VerVoll ? S(" und Vollverblendet") : QString());
    else if (W.VerVoll)
        T += CRLF + S("Vollverblendet");
    return T;
}

QString LaborAuftragBereich(const TAuftragWahl& W, bool KoFu, bool Senden)
{
    QString T = Deklarationen({"NumberVar ParamGes;", "NumberVar ParamMat;", "NumberVar ParamVer;",
                               "BooleanVar KofuFlag;"});
    if (!Senden)
        T += Deklarationen(ElfBoolesche);
    T += Zuweisung("ParamGes", QString::number(W.Ges)) + Zuweisung("ParamMat", QString::number(W.Mat)) +
         Zuweisung("ParamVer", QString::number(W.Ver)) + Zuweisung("KoFuFlag", Wahrheit(KoFu));
    if (Senden)
        return T + Zitiert(S("Laborauftrag"));
    // Spreads each radio index over its Booleans: Mat = 2 makes MatAu true and the other five
    // materials false. An index of -1 matches no comparison, so its whole group stays false.
    T += Zuweisung("GesMax", Wahrheit(W.Ges == 0)) + Zuweisung("GesStd", Wahrheit(W.Ges == 1)) +
         Zuweisung("GesMin", Wahrheit(W.Ges == 2)) + Zuweisung("MatKe", Wahrheit(W.Mat == 0)) +
         Zuweisung("MatKs", Wahrheit(W.Mat == 1)) + Zuweisung("MatAu", Wahrheit(W.Mat == 2)) +
         Zuweisung("MatGa", Wahrheit(W.Mat == 3)) + Zuweisung("MatAg", Wahrheit(W.Mat == 4)) +
         Zuweisung("MatTi", Wahrheit(W.Mat == 5)) + Zuweisung("VerTeil", Wahrheit(W.Ver == 0)) +
         Zuweisung("VerVoll", Wahrheit(W.Ver == 1)) + Zuweisung("KoFuFlag", Wahrheit(KoFu));
    return T + Zitiert(S("Laborauftrag")) + CR;
}

int FactoringCode(const TFactoringWahl& W)
{
    // Without factoring the other boxes do not count, even when ticked. With it the values add up:
    // Privat and Teilzahlung give 2 + 4 = 6.
    if (!W.Factoring)
        return 0;
    return (W.Kasse ? 1 : 0) + (W.Privat ? 2 : 0) + (W.Teilzahlung ? 4 : 0);
}

QString FactoringFormel(const TFactoringWahl& W)
{
    // Stays empty without factoring, so the result is then a pair of quotes, which is still a
    // complete string formula.
    QString T;
    if (W.Factoring) {
        if (W.Kasse && W.Privat)
            T = S("Kasse + Privat");
        else if (W.Kasse)
            T = S("Kasse");
        else if (W.Privat)
            T = S("Privat");
        if (W.Teilzahlung)
            T += S(" (mit Patienten-Teilzahlung)");
    }
    return Zitiert(T);
}

QString RecallFormel(const QString& Text)
{
    return Zitiert(QuoteFormulaString(Text));
}

// ---------------------------------------------------------------------------
// Chart commands

TSchemaBefehle KostenAnfrageSchemaBefehle()
{
    // Leaves the prosthetics command as it stands, shows the construction drawing, and applies
    // without the photographic chart too.
    return {std::nullopt, true, false};
}

TSchemaBefehle LaborAuftragSchemaBefehle(int Druckauswahl)
{
    switch (Druckauswahl) {
    case daProthetik: return {true, false, true};
    case daKonstruktion: return {false, true, true};
    // Covers daPlanung and any unknown index: both commands are switched off.
    default: return {false, false, true};
    }
}

// ---------------------------------------------------------------------------
// Appointments

int TerminJahrMax()
{
    int J = 0, M = 0, T = 0;
    DecodeDate(Date(), J, M, T);
    return J + 20;
}

QString TerminZeitText(int Stunde, int Minute)
{
    return QString::asprintf("%02d:%02d", Stunde, Minute) + S(" Uhr");
}

QString TerminMonatText(int Monat, int Jahr)
{
    static const char* const Namen[] = {"Jan.", "Feb.", "März", "April", " Mai", "Juni",
                                        "Juli", "Aug.", "Sep.", "Okt.", "Nov.", "Dez."};
    // A month outside 1 to 12 leaves the name empty instead of reading past the table.
    const QString Name = Monat >= 1 && Monat <= 12 ? S(Namen[Monat - 1]) : QString();
    return Name + S(" / ") + QString::asprintf("%04d", Jahr);
}

TDateTime TerminAusKalender(TDateTime Datum, const QString& ZeitText)
{
    // "12:30 Uhr" is cut to "12:30", giving 12 from the first two characters and 30 from the two
    // after the colon. Characters that are no number count as 0.
    const QString Zeit = ZeitText.left(5);
    const int Stunde = Zeit.left(2).toInt();
    const int Minute = Zeit.mid(3, 2).toInt();
    // DateOf drops any time already in the calendar value; otherwise the two times would add up.
    return DateOf(Datum) + EncodeTime(Stunde, Minute, 0, 0);
}

QString TerminText(TDateTime Wert)
{
    // Zero stands for no appointment and shows as empty text.
    return Wert > 0 ? FormatDateTime(S("dd.mm.yyyy hh:nn"), Wert) : QString();
}

TTerminEingabe TerminEingabePruefen(const QString& Text)
{
    TTerminEingabe E;
    // The empty mask, 16 characters long; only its length is compared below.
    const QString Leer = S("  .  .       :  ");
    QString Ziffern = Text;
    Ziffern.remove(QLatin1Char('.')).remove(QLatin1Char(':')).remove(QLatin1Char(' '));
    // Nothing but dots, colon and blanks was left, so the user cleared the mask, which cancels
    // rather than counting as an error.
    if (Ziffern.isEmpty()) {
        E.Art = TTerminEingabe::Abbrechen;
        return E;
    }
    // Refusal is set up beforehand, so each early return below already carries the error and its
    // message.
    E.Art = TTerminEingabe::Fehler;
    E.Meldung = Zitiert(Text) + S(" ist kein gültiges Datum mit Uhrzeit");
    if (Text.size() != Leer.size())
        return E;
    // Position 10 is the blank between date and time, as in "01.02.2024 08:30". A blank anywhere
    // else is a digit not filled in.
    for (int i = 0; i < Text.size(); ++i)
        if (i != 10 && Text.at(i).isSpace())
            return E;
    // Also catches dates that do not exist, such as 31.02., which pass the checks above.
    const QDateTime Wert = QDateTime::fromString(Text, S("dd.MM.yyyy HH:mm"));
    if (!Wert.isValid())
        return E;
    E.Art = TTerminEingabe::Uebernehmen;
    E.Wert = FromQDate(Wert.date()) + EncodeTime(Wert.time().hour(), Wert.time().minute(), 0, 0);
    E.Meldung.clear();
    return E;
}

// ---------------------------------------------------------------------------
// Print and send

QString TAuftragsDruck::Bericht() const
{
    return Art == TAuftragsArt::KostenAnfrage ? S("KostenAnfrage.rpt") : S("LaborAuftrag.rpt");
}

QString TAuftragsDruck::Stamm() const
{
    return Art == TAuftragsArt::KostenAnfrage ? S("KA") : S("LA");
}

QString TAuftragsDruck::Selektion() const
{
    // Limits the report to the booking shown; for booking 17 the text is
    // "{buchung.Buchungs-Nr}=17".
    return S("{buchung.Buchungs-Nr}=") + QString::number(Sitzung.GezeigteBuchung());
}

bool TAuftragsDruck::KoFuWert() const
{
    // True needs the whole chain: the setting of class 5, the main form, an open parameter table
    // with a record, and bytes in "Kopf". Any gap means no header graphic.
    if (!Settings.KoFu[5] || !frmMain)
        return false;
    const TTable& P = frmMain->tblParam;
    if (!P.Active() || P.IsEmpty())
        return false;
    const TField* Kopf = P.FindField(S("Kopf"));
    return Kopf && !Kopf->IsNull() && !Kopf->Value().toByteArray().isEmpty();
}

void TAuftragsDruck::SchemaBefehleSetzen(bool Prothetik, bool Konstruktion)
{
    // The plan screen offers only toggles, so each is clicked just when its state differs from the
    // wanted one. Calling this again with the same values changes nothing.
    TPlanSitzung& Z = Sitzung;
    if (Z.ProthetikFreistellen != Prothetik)
        Z.cmProthetikfreistellenClick();
    // The command is ticked while the construction drawing shows.
    if (Z.GeschiebeAusblenden == Konstruktion)
        Z.cmGeschiebeausblendenClick();
}

void TAuftragsDruck::SchemaBildSpeichern(const TSchemaBefehle& Befehle)
{
    TPlanSitzung& Z = Sitzung;
    if (!Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    const bool PhotoSchema = Z.Schema && Z.Schema->Active();
    // The commands are set before the picture is fetched further down. An unset Prothetik passes
    // the current state, so that toggle is not clicked.
    if (!Befehle.NurMitPhotoSchema || PhotoSchema)
        SchemaBefehleSetzen(Befehle.Prothetik.value_or(Z.ProthetikFreistellen), Befehle.Konstruktion);
    {
        // The booking may already be in edit; the Post below then stores those pending changes as
        // well.
        if (!InBearbeitung(Z.tblBuchung))
            Z.tblBuchung.Edit();
        // Without the photographic chart the picture field keeps its content, and only the flag
        // below is set.
        if (PhotoSchema)
            Z.tblBuchung.FieldByName(S("ZahnschemaPhoto")).SetValue(Z.SchemaBild());
        Z.tblBuchung.FieldByName(S("GrafikVorhanden")).SetAsBoolean(true);
        Z.tblBuchung.Post();
    }
    // The list is created on first use and holds each booking number once, however often it is
    // printed.
    if (!Z.DruckGrafikBuchungen)
        Z.DruckGrafikBuchungen = std::make_unique<QStringList>();
    const QString Nummer = QString::number(Z.GezeigteBuchung());
    if (!Z.DruckGrafikBuchungen->contains(Nummer))
        Z.DruckGrafikBuchungen->append(Nummer);
}

// The head goes into the voucher as the screen holds it; the print reads
// voucher and appointments from its own copies (TDruckBeleg), since both
// wait for the plan's save.
void TAuftragsDruck::BelegKopfSchreiben()
{
    if (!frmMain)
        return;
    TTable& B = frmMain->tblBelege;
    // Writes only into a voucher already being edited. It neither starts an edit nor posts, so the
    // values wait for the plan's save.
    if (!InBearbeitung(B) || !Sitzung.tblBuchung.Active())
        return;
    B.FieldByName(S("Patient")).SetAsString(Feldtext(Sitzung.tblBuchung, "PatientenName"));
    B.FieldByName(S("Arbeitsart")).SetAsString(Feldtext(Sitzung.tblBuchung, "Arbeitsart"));
}

bool TAuftragsDruck::Drucken(const std::function<QStringList()>& Formeln, const TSchemaBefehle& Befehle)
{
    BelegKopfSchreiben();
    if (!PrinterDialog)
        return false;
    // Created after the head is written, so its copies include it, and kept alive until
    // PrintReport has returned.
    const TDruckBeleg Beleg;
    // Settings count printers from 1 and the dialog from 0: stored printer 3 is index 2, and the
    // choice is turned back below.
    PrinterDialog->SetIndex(Settings.Drucker[5] - 1);
    PrinterDialog->SetCopies(Settings.DruckAnzahl[5]);
    if (!DruckerDialogZeigen(Settings.Querdruck[5]))
        return false;
    // The chosen printer serves this print only.
    struct TDruckerZurueck {
        // Holds the printer stored before the dialog's choice overwrites it; the destructor
        // restores it on every way out.
        int Wert;
        ~TDruckerZurueck() { Settings.Drucker[5] = Wert; }
    } Zurueck{Settings.Drucker[5]};
    const int Kopien = PrinterDialog->Copies();
    // An orientation chosen in the dialog wins over the stored one.
    const bool Quer = PrinterDialog->Landscape.value_or(Settings.Querdruck[5]);
    Settings.Drucker[5] = PrinterDialog->Index() + 1;
    SchemaBildSpeichern(Befehle);
    const QStringList Liste = Formeln();
    if (DsWinVorhanden && ArchivSeitenEingeschaltet()) {
        QString Fehler;
        const QString AufNummer = frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty()
                                      ? Feldtext(frmMain->tblBelege, "AufNummer")
                                      : QString();
        const QString Ordner = ArchivOrdner(Settings.DsWinPfad, AufNummer, &Fehler);
        // A missing archive folder brings a warning only; the print itself still runs.
        if (Ordner.isEmpty())
            MessageDlg(S("Für das Dokumentenarchiv wurden keine Seiten geschrieben.") + CR + Fehler, mtWarning, mbOK);
        else
            ArchivSeitenSchreiben({Bericht(), Selektion(), Liste}, Ordner, Stamm());
    }
    PrintReport(Settings.Drucker[5], Bericht(), Selektion(), Settings.Vorschau[5], &Liste, Kopien, 5, QString(), Quer);
    return true;
}

bool TAuftragsDruck::Senden(const std::function<void()>& Vorbereiten, const std::function<QStringList()>& Formeln,
                            const TSchemaBefehle& Befehle)
{
    // Declared first and so destroyed last: SendeModus stays set while Beleg is released, and is
    // cleared on each return and on an exception.
    struct TSendeModusAus {
        ~TSendeModusAus() { SendeModus = false; }
    } Aus;
    BelegKopfSchreiben();
    const TDruckBeleg Beleg;
    // Set before the two callbacks run, so they already see the send mode.
    SendeModus = true;
    if (Vorbereiten)
        Vorbereiten();
    const QStringList Liste = Formeln();
    QStringList Anhaenge;
    // Without its container the order must not go: the laboratory would get
    // the report alone. The writer has said why.
    if (!Sitzung.AuftragSchreiben(QDir(Settings.AuftragPfad).filePath(S("Auftrag.ini")), Anhaenge))
        return false;
    SetMailExportFile(Bericht());
    // Reached only once the container is written; a failed order leaves the booking's picture as
    // it was.
    SchemaBildSpeichern(Befehle);
    // No dialog here: stored printer and orientation, one copy, and the export file as target.
    return PrintReport(Settings.Drucker[5], Bericht(), Selektion(), Settings.Vorschau[5], &Liste, 1, 5,
                       MailExportFile, Settings.Querdruck[5]);
}

// ---------------------------------------------------------------------------

TSchemaBefehleMerker::TSchemaBefehleMerker(TPlanSitzung& S)
    : Sitzung(S), Prothetik(S.ProthetikFreistellen), Konstruktion(!S.GeschiebeAusblenden)
{
}

void TSchemaBefehleMerker::Zuruecksetzen()
{
    // The kind passed here has no effect, since SchemaBefehleSetzen looks only at the session. The
    // toggles make this harmless when nothing was changed.
    TAuftragsDruck(Sitzung, TAuftragsArt::KostenAnfrage).SchemaBefehleSetzen(Prothetik, Konstruktion);
}
