/*
 * Runs commands of the plan session against real tables and logs the steps around them, so that
 * tests can check both stored rows and call order. The session class turns some virtual steps into
 * log entries and logs others before running the real code. The test class builds the session,
 * gives it the shared call list, starts a voucher and then empties the logs, so a test body begins
 * with a clean record. Its helpers read and write rows through table objects of their own, which
 * is why rows added behind the session's back need a refresh of the session's tables.
 */
#pragma once
// A plan session on the demonstration data with a real voucher lifecycle:
// the host starts a fresh voucher and booking as the plan screen does, and
// the session records the neighbours that the new-plan, open-plan and
// typical-work commands call.
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "plan/TdlgBuchungSuchen.h"
#include "tests/programsupport/PlanFixture.h"

#include <QFile>

// Overrides here either replace a step by a log entry, or log it and pass on to TPlanSitzung.
// Which of the two applies decides whether a test may look for stored effects or only for the
// entry.
class NeuSession : public RecordingSession {
public:
    using RecordingSession::RecordingSession;
    using TPlanSitzung::btnPlanungSuchenClick;
    using TPlanSitzung::luArbeitsartCustomDlg;
    // When true, the real patient sheet runs and no entry is written here; when false, only the
    // entry appears. Tests looking for the entry must leave it off.
    bool EchtesDatenblatt = false;
    // When false, TypischePlanungUebernehmen stops after its log entry, so a test can see that the
    // plan part was reached without its effects on the plan.
    bool EchteTypischePlanung = true;

    // Without a call list the entry is dropped, so steps that run before Calls is assigned do not
    // crash.
    void Notiz(const QString& Text)
    {
        if (Calls)
            *Calls << Text;
    }
    void PatientendatenZeigen() override
    {
        if (EchtesDatenblatt)
            TPlanSitzung::PatientendatenZeigen();
        else
            Notiz(QStringLiteral("PatientendatenZeigen"));
    }
    // Goes straight to the TPlanSitzung code, passing over whatever RecordingSession puts in
    // between, and leaves no entry of its own.
    void TypischeArbeitAnbieten() override { TPlanSitzung::TypischeArbeitAnbieten(); }
    // Stores nothing. The entry carries the voucher reference current at the moment of the call,
    // for example PraxisZeilenSpeichern@15, which lets a test prove that the lines were due for
    // storing before the voucher changed.
    void PraxisZeilenSpeichern() override
    {
        Notiz(QStringLiteral("PraxisZeilenSpeichern@%1").arg(BelegJetzt()));
    }
    void TypischeArbeitUebernehmen() override
    {
        // Logged before the real take-over runs, so the entry shows the step-by-step flag as it
        // stood on entry, even if the take-over changes it.
        Notiz(QStringLiteral("TypischeArbeitUebernehmen(%1)").arg(SchrittweiseUebernahme ? "schrittweise" : "ganz"));
        TPlanSitzung::TypischeArbeitUebernehmen();
    }
    void TypischePlanungUebernehmen() override
    {
        Notiz(QStringLiteral("TypischePlanungUebernehmen"));
        if (EchteTypischePlanung)
            TPlanSitzung::TypischePlanungUebernehmen();
    }
    void luKoTrCloseUp() override { Notiz(QStringLiteral("luKoTrCloseUp")); }
    void luKoTrPraxisCloseUp() override { Notiz(QStringLiteral("luKoTrPraxisCloseUp")); }
    void ImgZSClick() override { Notiz(QStringLiteral("ImgZSClick")); }
    void tbGruppePhotoErsterClick() override { Notiz(QStringLiteral("tbGruppePhotoErsterClick")); }
    void BildLaden(int Slot) override { Notiz(QStringLiteral("BildLaden(%1)").arg(Slot)); }
    void PlanWahlSetzen() override { Notiz(QStringLiteral("PlanWahlSetzen")); }
    void SchemaSymbolHinzufuegen(int Zahn, int Planung) override
    {
        Notiz(QStringLiteral("Schema %1:%2").arg(Zahn).arg(Planung));
    }
    void ReferenzJumbosEinfuegen(int Zahn) override { Notiz(QStringLiteral("ReferenzJumbosEinfuegen(%1)").arg(Zahn)); }
    void UndoLeeren() override
    {
        Notiz(QStringLiteral("UndoLeeren"));
        TPlanSitzung::UndoLeeren();
    }

    // Gives 0 when there is no main form, the voucher table is closed or it is empty. The order of
    // the tests matters: each one guards the access to its right.
    int BelegJetzt() const
    {
        return frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty()
                   ? frmMain->tblBelege.FieldByName(QStringLiteral("Referenz")).AsInteger()
                   : 0;
    }
};

class PlanNeuTest : public PlanSessionTest {
protected:
    // Both pointers only borrow: H points to the object OpenHost returns by reference, and S to
    // the session owned by Session. Neither may be deleted here.
    RecordingHost* H = nullptr;
    NeuSession* S = nullptr;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenHost();
        Settings.DatenPfad = DataDir();
        QDir().mkpath(DataDir() + QStringLiteral("/Photos"));
        auto Neu = std::make_unique<NeuSession>();
        // The raw pointer has to be taken before the move, because Neu is empty afterwards.
        S = Neu.get();
        Session = std::move(Neu);
        Session->Calls = &Calls;
        Session->Erstellen();
        Settings.MehrLaborModus = false;
        // With both step-by-step settings off and the patient sheet not shown, a command asks no
        // extra question. Tests that need one of these switch it on themselves.
        SetParam(H->tblParam, "PlanungSchrittweise", false);
        SetParam(H->tblParam, "TypArbartSchrittweise", false);
        SetParam(H->tblParam2, "PatEinblenden", 0);
        SetParam(H->tblParam2, "KPREFAuto", 0);
        S->StartSeiteSetzen();
        S->Anzeige.AktiveSeite = TPlanSeite::tshZahnschemaPhoto;
        H->NewVoucher(false);
        // Creating the session and the first voucher writes entries as well. Without clearing both
        // lists, tests that compare the first three calls would see those of the set-up.
        Calls.clear();
        H->Calls.clear();
    }

    // The voucher shown and its booking.
    int Beleg() const { return S->BelegJetzt(); }
    int Gezeigt() const { return S->GezeigteBuchung(); }

    // Sets fields of the booking shown, in its working copy: a change of
    // the plan like any the user makes.
    void Buchung(const QList<std::pair<const char*, QVariant>>& Felder)
    {
        // A row already being edited or inserted is continued, so earlier unposted values go along
        // with the Post below.
        if (S->tblBuchung.State() == dsBrowse)
            S->tblBuchung.Edit();
        for (const auto& [Name, Wert] : Felder)
            S->tblBuchung.FieldByName(QLatin1String(Name)).SetValue(Wert);
        S->tblBuchung.Post();
    }

    // A change of the user's: a reason typed into the booking.
    void Aendern() { PlanAendern(); }

    // Saves the plan shown under its voucher and starts a fresh one; returns
    // the saved voucher's reference.
    int PlanAblegen(const QString& Patient, const QString& Arbeitsart)
    {
        Buchung({{"PatientenName", Patient}, {"Arbeitsart", Arbeitsart}});
        // The reference must be read before NewVoucher, because Beleg names the fresh voucher
        // afterwards. Both logs are emptied below so that filing the plan leaves no trace in the
        // test's record.
        const int Referenz = Beleg();
        H->NewVoucher(true);
        Calls.clear();
        H->Calls.clear();
        return Referenz;
    }

    // A field of a stored voucher; invalid when the voucher is gone.
    QVariant BelegFeld(int Referenz, const char* Feld)
    {
        TTable B;
        B.SetDatabaseName(QStringLiteral("Daruze"));
        B.SetTableName(QStringLiteral("BELEG.DB"));
        B.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
        B.Open();
        // Only split 0 of the voucher is looked up. The table is opened anew for each call, so the
        // value comes from the posted row and not from the session's edit buffer.
        if (!B.FindKey({Referenz, 0}))
            return {};
        return B.FieldByName(QLatin1String(Feld)).Value();
    }
    // Reads the stored booking in the same way, with an invalid value when the number is not
    // found.
    QVariant BuchungFeld(int Nummer, const char* Feld)
    {
        TTable B;
        B.SetDatabaseName(QStringLiteral("Daruze"));
        B.SetTableName(QStringLiteral("BUCHUNG.DB"));
        B.SetIndexFieldNames(QStringLiteral("Buchungs-Nr"));
        B.Open();
        if (!B.FindKey({Nummer}))
            return {};
        return B.FieldByName(QLatin1String(Feld)).Value();
    }

    // The plan search answers with Script on the real dialog.
    void PlanSucheSkript(std::function<int(TdlgBuchungSuchen&)> Script)
    {
        // The factory holds its own copy of Script and builds a new dialog whenever it is called,
        // so one registration can serve several openings.
        S->Dialoge.Registrieren(QStringLiteral("TdlgBuchungSuchen"), [Script] {
            return std::make_unique<TFensterDialog<TdlgBuchungSuchen>>(std::make_unique<TdlgBuchungSuchen>(),
                                                                       Script);
        });
    }
    // A script that picks the booking and closes with OK.
    static std::function<int(TdlgBuchungSuchen&)> Waehle(int Nummer)
    {
        return [Nummer](TdlgBuchungSuchen& F) {
            // Locate searches only what the dialog currently lists. A booking that is filtered out
            // ends the dialog with 2, the result the tests use for Cancel, and the session keeps
            // its plan.
            if (!F.tblBuchung.Locate(QStringLiteral("Buchungs-Nr"), Nummer, {}))
                return 2;
            return F.Abschluss(1);
        };
    }

    static void Datei(const QString& Pfad, const QByteArray& Inhalt)
    {
        QFile F(Pfad);
        // A fatal assertion leaves only this helper; the test itself goes on after a failed open,
        // with the failure recorded.
        ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Pfad.toStdString();
        F.write(Inhalt);
    }
    static QByteArray Lesen(const QString& Pfad)
    {
        QFile F(Pfad);
        // A missing file and an empty one both give an empty array, so comparisons need content
        // that is not empty.
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    QString Bild(int Buchung, int Nr) const
    {
        // Booking 12 with picture 21 gives Photo12_21.cmp in the Photos folder that SetUp creates.
        return DataDir() + QStringLiteral("/Photos/Photo%1_%2.cmp").arg(Buchung).arg(Nr);
    }
    void BildZeile(int Buchung, int Nr, const QString& Kategorie)
    {
        TTable P;
        P.SetDatabaseName(QStringLiteral("Daruze"));
        P.SetTableName(QStringLiteral("PHOTOS.DB"));
        P.Open();
        P.Append();
        P.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Buchung);
        P.FieldByName(QStringLiteral("Bild-Nr")).SetAsInteger(Nr);
        P.FieldByName(QStringLiteral("Kategorie")).SetAsString(Kategorie);
        P.Post();
    }
    QStringList BildZeilen(int Buchung)
    {
        TTable P;
        P.SetDatabaseName(QStringLiteral("Daruze"));
        P.SetTableName(QStringLiteral("PHOTOS.DB"));
        P.SetIndexFieldNames(QStringLiteral("Buchungs-Nr;Bild-Nr"));
        P.Open();
        // The range limits the walk to one booking and the index puts its rows in picture order,
        // so the result can be compared as a list such as 11:alt, 21:T3.
        P.SetRange({Buchung}, {Buchung});
        QStringList Zeilen;
        for (P.First(); !P.Eof(); P.Next())
            Zeilen << QStringLiteral("%1:%2")
                          .arg(P.FieldByName(QStringLiteral("Bild-Nr")).AsInteger())
                          .arg(P.FieldByName(QStringLiteral("Kategorie")).AsString());
        return Zeilen;
    }
    // A booking row written directly (templates and listed plans).
    int BuchungAnlegen(const QString& Patient, const QString& Arbeitsart, int Typisch,
                       const QVariant& BelegReferenz = {}, const QList<std::pair<const char*, QVariant>>& Mehr = {})
    {
        TTable B;
        B.SetDatabaseName(QStringLiteral("Daruze"));
        B.SetTableName(QStringLiteral("BUCHUNG.DB"));
        B.SetIndexFieldNames(QStringLiteral("Buchungs-Nr"));
        B.Open();
        B.Last();
        // The index sorts by booking number, so the last row holds the highest one and the next
        // number is free.
        const int Nummer = B.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger() + 1;
        B.Append();
        B.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Nummer);
        B.FieldByName(QStringLiteral("PatientenName")).SetAsString(Patient);
        B.FieldByName(QStringLiteral("Arbeitsart")).SetAsString(Arbeitsart);
        B.FieldByName(QStringLiteral("TypischeArbeit")).SetAsInteger(Typisch);
        B.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(1);
        if (BelegReferenz.isValid())
            B.FieldByName(QStringLiteral("BelegReferenz")).SetValue(BelegReferenz);
        // Applied after the fixed values, so an entry in Mehr can override one of them, such as
        // the level.
        for (const auto& [Name, Wert] : Mehr)
            B.FieldByName(QLatin1String(Name)).SetValue(Wert);
        B.Post();
        // The session's own tables were opened earlier; they are refreshed so that the new row can
        // be found in them.
        S->tblBuchung.Refresh();
        S->tblTypisch.Refresh();
        return Nummer;
    }
    // A voucher row written directly.
    void BelegAnlegen(int Referenz, int Buchung, const QString& RGNummer = {}, const QString& Benutzer = {})
    {
        TTable B;
        B.SetDatabaseName(QStringLiteral("Daruze"));
        B.SetTableName(QStringLiteral("BELEG.DB"));
        B.Open();
        B.Append();
        B.FieldByName(QStringLiteral("Referenz")).SetAsInteger(Referenz);
        B.FieldByName(QStringLiteral("BelegSplit")).SetAsInteger(0);
        B.FieldByName(QStringLiteral("Kunde")).SetAsString(QStringLiteral("1"));
        B.FieldByName(QStringLiteral("Typ")).SetAsInteger(8);
        B.FieldByName(QStringLiteral("ZS_Referenz")).SetAsInteger(Buchung);
        B.FieldByName(QStringLiteral("RG_Nummer")).SetAsString(RGNummer);
        // The reference is padded with zeros to eight digits: 42 gives 202600000042.
        B.FieldByName(QStringLiteral("AufNummer")).SetAsString(QStringLiteral("2026%1").arg(Referenz, 8, 10, QLatin1Char('0')));
        B.FieldByName(QStringLiteral("Benutzer")).SetAsString(Benutzer);
        B.Post();
        // Its row in the search mirror, as the voucher table writes it.
        TTable M;
        M.SetDatabaseName(QStringLiteral("Daruze"));
        M.SetTableName(QStringLiteral("BELEG2.DB"));
        M.Open();
        M.Append();
        M.FieldByName(QStringLiteral("Referenz")).SetAsInteger(Referenz);
        M.FieldByName(QStringLiteral("BelegSplit")).SetAsInteger(0);
        M.FieldByName(QStringLiteral("Kunde")).SetAsString(QStringLiteral("1"));
        M.Post();
    }
};
