/*
 * Drives a patient-information run from start to finish without a user or a printer and records
 * what it did. SetUp fills one voucher, one booking and one row of sums, then puts recorders in
 * place of the report engine, the printer dialog and the sums dialog. A test adjusts Settings,
 * DialogAntwort, ImDialog or ExportScheitert before it starts the run, and afterwards reads
 * Auftraege, Dialoge and Calls. SendeModus, LaborkalkulationMitPatInfo and the printer hooks live
 * outside the fixture, so SetUp gives them known values and TearDown clears them again.
 */
#pragma once
// The patient-information prints on a plan session over the demonstration
// data: the jobs the report engine runs, the sums dialog as it was shown,
// the module double, and the flags and buttons every run must leave behind.
#include "tests/programsupport/PlanFixture.h"
#include "tests/programsupport/DruckFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/TdlgBelegSummen.h"
#include "documents/Kalkulationsdruck.h"
#include "documents/PatientenInfo.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrintServer.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "platform/os/TIniFile.h"
#include "tests/lib/kalvorutil/data/PrintDoubles.h"
#include "tests/support/ArchivModulFake.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace patinfo_test {

inline QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The sums agree with each other, so a mixed-up field shows: 410.50 + 120.25 + 88.10 = 618.85 for
// the laboratory, 250 + 80.50 + 12.30 = 342.80 for the practice, and both less the allowance of
// 196 leave 765.65.
inline TPatInfoSummen Muster()
{
    TPatInfoSummen Su;
    Su.LaborKasse = 410.5;
    Su.LaborPrivat = 120.25;
    Su.LaborMat = 88.1;
    Su.LaborGesamt = 618.85;
    Su.PraxisKasse = 250;
    Su.PraxisPrivat = 80.5;
    Su.PraxisMat = 12.3;
    Su.PraxisGesamt = 342.8;
    Su.Festzuschuss = -196;
    Su.PatAnteil = 765.65;
    return Su;
}

// A copy of the recorder's fields taken while the job runs, because all jobs write to the same
// recorder.
struct Auftrag {
    QString Bericht, Selektion, Formel, Export, Ausgabe;
    int Kopien = 0;
    bool Quer = false;
    bool HDBE = false;  // the header setting while the job ran
};

// Logs the steps around the print instead of carrying them out, so that a test can compare their
// order and arguments in Calls.
class InfoSitzung : public RecordingSession {
public:
    void BelegZeilenBauen() override { *Calls << S("BelegZeilenBauen"); }
    void LaborKalkulationDrucken(int Kopien) override
    {
        *Calls << S("LaborKalkulationDrucken(%1)").arg(Kopien);
        // Cleared as part of the call, so Abgeschlossen finds the flag false after a run that came
        // this far, whether or not the run clears it as well.
        LaborkalkulationMitPatInfo = false;
    }
    // PraxisDruckDirekt is logged as 0 or 1 at the moment of the call; afterwards the run has
    // already taken it back.
    void PraxisKalkulationDrucken(int Kopien) override
    {
        *Calls << S("PraxisKalkulationDrucken(%1,%2)").arg(Kopien).arg(PraxisDruckDirekt);
    }
};

// What the sums dialog looked like when it was shown.
struct DialogBild {
    QString Titel;
    int Hilfe = 0;
    bool PatAnteilSichtbar = false, PatAnteil = false, LaborSichtbar = false, Labor = false, PraxisSichtbar = false,
         Praxis = false, GruppenSichtbar = false, SummenSichtbar = false;
    // -1 is no valid choice, so a format that was not recorded cannot pass for 0, the upright one.
    int Format = -1, Seiten = 0;
    double VersGesamt = 0;
};

class PatientenInfoTest : public PlanSessionTest {
protected:
    // Both pointers are set when SetUp opens the session; the fixture does not delete them.
    RecordingHost* H = nullptr;
    InfoSitzung* Z = nullptr;
    int Buchung = 0;
    RecordedEngine R;
    std::vector<Auftrag> Auftraege;
    bool ExportScheitert = false;
    std::unique_ptr<ArchivModulFake> Modul;
    // The sums dialog: its answer and what the test does in it.
    int DialogAntwort = mrOk;
    // Runs after the DialogBild was taken, so whatever it changes in the dialog shows up in the
    // print but not in Dialoge.
    std::function<void(TdlgBelegSummen&)> ImDialog;
    std::vector<DialogBild> Dialoge;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<InfoSitzung>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("Kunde")).SetAsString(S("10001"));
        H->tblBelege.FieldByName(S("PatAnteil")).SetAsFloat(60);
        // A term with the marker 100 added: the report must show 12, not 112.
        H->tblBelege.FieldByName(S("Laufzeit")).SetAsInteger(112);
        H->tblBelege.FieldByName(S("EffJahreszins")).SetAsFloat(9.9);
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Maier, Petra"), S("Krone"), 0, 2);
        Buchungsfeld("Patienten-Nr", S("P-100"));
        Buchungsfeld("Labor", true);
        Buchungsfeld("Praxis", true);
        SetParam(H->tblParam, "LaborBelegDrucken", 3);
        Summen(Muster());
        Settings.DatenPfad = DataDir();
        Settings.ProgramPath = Tree.ProgramDir();
        QDir().mkpath(Tree.ProgramDir());
        // If the reports cannot be laid out, SetUp ends here and googletest skips the test body,
        // but TearDown still runs.
        ASSERT_TRUE(BerichtsAttrappen(Tree.ProgramDir(),
                                      {"PATINFO3D.RPT", "PATINFODECKBLATT.RPT", "PATINFOBILDER.RPT", "patinfo.rpt",
                                       "patinfo2.rpt", "patinfoQuer.rpt", "patinfo2Quer.rpt", "patinfo3Quer.rpt"}));
        AufzeichnendeDruckobjekte(R, [this] {
            Auftrag A;
            A.Bericht = QFileInfo(R.ReportName).fileName();
            A.Selektion = R.Selection.value_or(QString());
            // Takes the first formula only; an empty map gives an empty text, as begin() must not
            // be read then.
            A.Formel = R.Formulas.empty() ? QString() : R.Formulas.begin()->second;
            A.Export = R.ExportFile;
            A.Ausgabe = R.Output;
            A.Kopien = R.Copies;
            A.Quer = R.Landscape;
            A.HDBE = Settings.HDBE;
            Auftraege.push_back(A);
            // An export writes its file, unless the test makes it fail.
            if (R.Output == S("file") && !R.ExportFile.isEmpty() && !ExportScheitert) {
                // The job was stored just before, so the number in the file counts from 1: the
                // first export holds "Patienten-Information 1".
                QFile F(R.ExportFile);
                if (F.open(QIODevice::WriteOnly))
                    F.write("Patienten-Information " + QByteArray::number(int(Auftraege.size())));
            }
        });
        Settings.HDBE = Settings.HDST = Settings.HDSA = false;
        // Printer 3 and 2 copies differ from the printer dialog's answer below (index 1, 4
        // copies), so a test can tell the setting from the user's choice.
        Settings.Drucker[4] = 3;
        Settings.DruckAnzahl[4] = 2;
        Settings.DruckAnzahl[0] = 1;
        Settings.Querdruck[4] = false;
        Settings.KoFu[4] = false;
        Settings.PlanLabor = Settings.PlanPraxis = Settings.SendLaborBeleg = Settings.SendPraxisBeleg = true;
        SendeModus = false;
        LaborkalkulationMitPatInfo = false;
        DruckerDialogAusfuehren = [](TQVPrinterDialog& D) {
            D.SetIndex(1);
            D.SetCopies(4);
            return true;
        };
        // The run asks for the dialog by this name and gets a real TdlgBelegSummen, but the
        // function below answers in the user's place: it records the state, lets the test act and
        // returns DialogAntwort.
        Z->Dialoge.Registrieren(S("TdlgBelegSummen"), [this] {
            return std::make_unique<TFensterDialog<TdlgBelegSummen>>(
                std::make_unique<TdlgBelegSummen>(*H), [this](TdlgBelegSummen& D) {
                    DialogBild B;
                    B.Titel = D.windowTitle();
                    B.Hilfe = D.HelpContext;
                    // isHidden() instead of isVisible(): in a window that is not on screen every
                    // child counts as not visible, while isHidden() still tells which ones were
                    // hidden on purpose.
                    B.PatAnteilSichtbar = !D.chbPatAnteil->isHidden();
                    B.PatAnteil = D.chbPatAnteil->isChecked();
                    B.LaborSichtbar = !D.chbLaborBeleg->isHidden();
                    B.Labor = D.chbLaborBeleg->isChecked();
                    B.PraxisSichtbar = !D.chbPraxisBeleg->isHidden();
                    B.Praxis = D.chbPraxisBeleg->isChecked();
                    B.GruppenSichtbar = !D.rgrFormat->isHidden();
                    B.SummenSichtbar = !D.pnlRechnung->isHidden();
                    B.Format = D.rgrFormat->ItemIndex();
                    B.Seiten = D.tbSummen->count();
                    B.VersGesamt = D.tSum().FieldByName(S("VersGesamt")).AsFloat();
                    Dialoge.push_back(B);
                    if (ImDialog)
                        ImDialog(D);
                    return DialogAntwort;
                });
        });
        // Drops what the preparation itself logged, so that Calls holds the steps of the run
        // alone.
        Calls.clear();
    }

    void TearDown() override
    {
        // The main form lets go of its communication object before the module double is destroyed.
        if (frmMain)
            frmMain->LabCommObject.reset();
        Modul.reset();
        DruckerDialogAusfuehren = nullptr;
        SendeModus = false;
        TestRunActive = false;
        LaborkalkulationMitPatInfo = false;
        // The recording print objects work with R and a function that uses this fixture, so they
        // go before its members do.
        FreePrintObjects();
        SetPrinterListSource({});
        PlanSessionTest::TearDown();
    }

    void Buchungsfeld(const char* Feld, const QVariant& Wert)
    {
        // Edit only if the record is not being edited already; each call ends with Post, so every
        // field is stored on its own.
        if (!InBearbeitung(Session->tblBuchung))
            Session->tblBuchung.Edit();
        Session->tblBuchung.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        Session->tblBuchung.Post();
    }

    void Summen(const TPatInfoSummen& Su)
    {
        TTempTable& T = Z->TtblSummen;
        if (!T.Active())
            T.Open();
        // Keeps the table at one row: the first call appends it, a later one from a test
        // overwrites the sums of SetUp.
        if (T.IsEmpty())
            T.Append();
        else
            T.Edit();
        const std::pair<const char*, double> Werte[] = {
            {"LaborKasse", Su.LaborKasse},   {"LaborPrivat", Su.LaborPrivat},   {"LaborMat", Su.LaborMat},
            {"LaborGesamt", Su.LaborGesamt}, {"PraxisKasse", Su.PraxisKasse},   {"PraxisPrivat", Su.PraxisPrivat},
            {"PraxisMat", Su.PraxisMat},     {"PraxisGesamt", Su.PraxisGesamt}, {"Festzuschuss", Su.Festzuschuss},
            {"PatAnteil", Su.PatAnteil}};
        for (const auto& [Feld, Wert] : Werte)
            T.FieldByName(QLatin1String(Feld)).SetAsFloat(Wert);
        T.Post();
    }

    // Makes the module look installed: a program file of two bytes in its folder and the folder's
    // path in the ini file. The fixture owns the double; a second call replaces it, and references
    // to the earlier one are then invalid.
    ArchivModulFake& ModulAnschliessen()
    {
        const QString Ordner = Tree.Path(S("tessaly"));
        QDir().mkpath(Ordner);
        QFile F(Ordner + S("/Dramsel.exe"));
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("MZ");
        F.close();
        TIniFile(KalvorIniFileName()).WriteString(S("TESSALY"), S("PfadTessaly"), Ordner);
        Modul = std::make_unique<ArchivModulFake>();
        return *Modul;
    }

    // Flags cleared and buttons as the run found them.
    void Abgeschlossen(bool DruckenAn = true)
    {
        EXPECT_FALSE(SendeModus);
        EXPECT_FALSE(LaborkalkulationMitPatInfo);
        // DruckenAn is the state the test gave the button before the run, since the run must
        // restore it and not simply switch it on.
        EXPECT_EQ(Z->Anzeige.btnDrucken.Enabled, DruckenAn);
        // The send button is measured by what the session allows now, not by its earlier state.
        EXPECT_EQ(Z->Anzeige.btnSenden.Enabled, Z->SendenMoeglich());
        EXPECT_FALSE(Z->Anzeige.btnSumme.RoteSchrift);
    }
};


}  // namespace patinfo_test
