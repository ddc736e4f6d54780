// The costing windows on a copy of the demonstration data: the practice
// positions window "Abrechnungspositionen" over the session's practice
// positions and the host's voucher lines, the fixed-allowance window over
// the voucher's allowance rows, and the HKP parameters of the booking.
//
// Demonstration catalogue used: practice services 20a (list 1, 148 points),
// 92 (list 1, 60 points), 2210 (list 0 only, 1322 points), 2220 (list 0,
// 1678 points); price list 0 private, 1 statutory; practice cost bearers 1
// statutory, 2 private. Allowance classes 1.1 and 2.1 of GZSRV.DB.
#include "tests/programsupport/PlanFixture.h"

#include "core/PrGlobal.h"
#include "core/PrintReport.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "costing/KostenFensterRegeln.h"
#include "costing/PlanSummen.h"
#include "costing/PraxisPositionen.h"
#include "costing/TfrmFKPos.h"
#include "costing/TfrmHKPParam.h"
#include "costing/TfrmZaPos.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanCursor.h"
#include "platform/os/Format.h"
#include "tests/support/MsgScript.h"
#include "tests/support/QtPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Decodes the literals as UTF-8, which the umlauts in messages and captions need. Field names and
// numbers are plain ASCII, and there QLatin1String is enough.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The session with the calls around the windows recorded: the optional
// positions, the laboratory expansion, the voucher lines and both prints.
class FensterSitzung : public RecordingSession {
public:
    // The order of the entries counts, since tests compare the list as a whole. The fixture's own
    // log, Calls, is separate from it.
    QStringList Protokoll;
    // While it is set, the voucher totals are these fixed numbers and a test need not create
    // voucher lines. Left empty, the real calculation runs over the host's lines, which the
    // goodwill test needs.
    std::optional<TBelegBrutto> Brutto;
    // Passes over the version of RecordingSession and runs the real costing, because the window
    // has to be opened by it in TheCostingRunShowsTheRealWindowOnTheLevelAndTakesItsOk.
    void SummenBerechnen() override { TPlanSitzung::SummenBerechnen(); }
    void LaborPositionenBerechnen() override
    {
        // The flag is read during the call and put into the text, because the caller lowers it
        // again afterwards and a later look would miss it.
        Protokoll << (PositionenBehalten ? S("LaborPositionenBerechnen(behalten)") : S("LaborPositionenBerechnen"));
    }
    void BelegZeilenBauen() override { Protokoll << S("BelegZeilenBauen"); }
    TBelegBrutto BelegSummenBerechnen() override
    {
        return Brutto ? *Brutto : TPlanSitzung::BelegSummenBerechnen();
    }
    bool PlanWahlSetzen(bool F, bool A, bool W, bool E, bool N) override
    {
        // Records the five switches as 0 or 1 and reports success without changing a row, so the
        // tests see what was asked for and not its effect.
        Protokoll << QStringLiteral("PlanWahlSetzen(%1,%2,%3,%4,%5)").arg(int(F)).arg(int(A)).arg(int(W)).arg(int(E)).arg(int(N));
        return true;
    }
    void PraxisKalkulationDrucken(int Kopien) override
    {
        // The direct flag is noted at the moment of printing, for the same reason as the keep flag
        // above: it is down again when the handler returns.
        Protokoll << QStringLiteral("PraxisKalkulationDrucken(%1) direkt %2").arg(Kopien).arg(int(PraxisDruckDirekt));
    }
    void LaborKalkulationDrucken(int Kopien) override
    {
        Protokoll << QStringLiteral("LaborKalkulationDrucken(%1) direkt %2").arg(Kopien).arg(int(PraxisDruckDirekt));
    }
};

// The messages and beeps asked, in order.
QStringList Transkript()
{
    // Beeps carry no text, so they get the word "Beep". This lets a test check that the beep comes
    // before its message.
    QStringList L;
    for (const MsgRequest& R : MsgLog())
        L << (R.Kind == MsgRequest::TKind::Beep ? S("Beep") : R.Text);
    return L;
}

// Finds the column by its field name, without regard to case, so the tests do not depend on the
// order of columns. The "?" for a missing column cannot be taken for an empty footer.
QString Fuss(TDBGrid& G, const char* Feld)
{
    const auto& Spalten = G.Model().Columns();
    for (size_t i = 0; i < Spalten.size(); ++i)
        if (Spalten[i].FieldName.compare(QLatin1String(Feld), Qt::CaseInsensitive) == 0)
            return G.Model().FooterText(int(i));
    return S("?");
}

int Spalte(TDBGrid& G, const char* Feld)
{
    const auto& Spalten = G.Model().Columns();
    for (size_t i = 0; i < Spalten.size(); ++i)
        if (Spalten[i].FieldName.compare(QLatin1String(Feld), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Answers the next modal window of class T with Antwort, after Pruefen has looked at it.
template <class T>
class ModalAntwort {
public:
    // Has to be created before the call that opens the window: that call blocks until the window
    // closes, and only the timer still gets to run inside the window's event loop.
    ModalAntwort(std::function<void(T&)> Pruefen) : Schritt(std::move(Pruefen))
    {
        Uhr.setInterval(10);
        QObject::connect(&Uhr, &QTimer::timeout, [this] {
            // Without a modal window, or with one of another class, the cast gives null and the
            // timer simply tries again 10 ms later.
            auto* F = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!F)
                return;
            // Stopped before the step runs. The step may open an event loop of its own, in which a
            // running timer would answer the same window a second time.
            Uhr.stop();
            ++Gezeigt;
            if (!F->isActiveWindow()) {
                F->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(F));
            }
            Schritt(*F);
        });
        Uhr.start();
    }
    // Lets the test tell a window that never came from one that was answered; the checks inside
    // the step would be silently skipped in the first case.
    int Gezeigt = 0;

private:
    QTimer Uhr;
    std::function<void(T&)> Schritt;
};

void Speichern(QWidget& W, const char* Datei)
{
    // Beside the test binary's folder, so the pictures outlive the test's tree.
    const QString Ordner = QDir(QCoreApplication::applicationDirPath()).filePath(S("../costing_screens"));
    QDir().mkpath(Ordner);
    EXPECT_TRUE(W.grab().save(Ordner + QLatin1Char('/') + QLatin1String(Datei)));
}

// Prepares a voucher, a booking tied to it and an empty practice position table, and offers
// helpers to fill them and open the windows. Statutory rows are worth their points because the
// voucher's point value is 1.0, and private rows are valued at 0.5625.
class KostenFensterTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    FensterSitzung* Z = nullptr;
    int Buchung = 0;
    // Ties the three sides together: the voucher carries it, the booking names it in BelegReferenz
    // and the allowance rows have it as the first part of their key.
    static constexpr int Referenz = 4712;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        // Also fills H, which the following lines use, so this has to come before any work on the
        // host's tables.
        Z = &EigeneSitzungOeffnen<FensterSitzung>(H);
        frmMain = H;
        Settings.DatenPfad = DataDir();
        // The same 0.5625 that Position() gives to private rows. A private factor that differs
        // from this parameter is shown in red, so the two have to agree for a row to start out
        // black.
        SetParam(H->tblParam, "PunktwertPrivat", 0.5625);
        H->tblBelege.Append();
        for (const auto& [Feld, Wert] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"Referenz", Referenz}, {"PatAnteil", 60.0}, {"Punktwert", 1.0}, {"MwSt_Satz", 19.0},
                 {"Preis", 0}, {"PreisPrivat", 1}, {"Laufzeit", 0}})
            H->tblBelege.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Erika Muster"), S("Krone"), 0, 2);
        Buchungsfelder({{"Labor", true}, {"Praxis", true}, {"KoTrPraxis", 1}, {"BelegReferenz", Referenz}});
        TTempTable& T = Z->tblTZaPos;
        // The fields have to be defined before the temporary table is opened.
        TZaPosFelderAnlegen(T);
        if (!T.Active())
            T.Open();
        // Forgets the calls made while preparing, so a test sees its own alone.
        Calls.clear();
    }

    void TearDown() override
    {
        // The hook may still hold a lambda with references to local variables of a finished test,
        // so it is cleared before anything else could call it. SendeModus is global too and would
        // carry over.
        DruckerDialogAusfuehren = nullptr;
        SendeModus = false;
        PlanSessionTest::TearDown();
    }

    void Buchungsfelder(std::initializer_list<std::pair<const char*, QVariant>> Felder)
    {
        TTable& B = Z->tblBuchung;
        B.Edit();
        for (const auto& [Feld, Wert] : Felder)
            B.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        B.Post();
    }

    void Beleg(const char* Feld, const QVariant& Wert)
    {
        H->tblBelege.Edit();
        H->tblBelege.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        H->tblBelege.Post();
    }

    // A practice position of level 2 as the practice costing leaves it, valued.
    void Position(const char* Nummer, int Liste, int KoTr, double Menge, double Punkte, bool Manuell = false)
    {
        TTempTable& T = Z->tblTZaPos;
        T.Append();
        const std::pair<const char*, QVariant> Felder[] = {
            {"PlanungNr", 2}, {"Liste", Liste},     {"Nummer", QLatin1String(Nummer)}, {"KoTr", KoTr},
            {"Manuell", Manuell}, {"Abdingung", 0}, {"Menge", Menge}, {"Punkte", Punkte}, {"Kenner", 0},
            {"Changed", false}};
        for (const auto& [Feld, Wert] : Felder)
            T.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        // Only a private row gets a factor of its own; 0 and 1 count as statutory and leave the
        // field empty. Example: 1322 points at 0.5625 give 743.625, stored as 743.63.
        if (KoTr > 1)
            T.FieldByName(S("Faktor")).SetAsFloat(0.5625);
        // Works on the current row, so it must run after the fields are set and before Post, which
        // then stores the values along with the rest.
        Z->PraxisPositionBewerten();
        T.Post();
    }

    // Moves the cursor to the row it reads. Several tests use this and read further fields of the
    // same row directly afterwards.
    double Wert(const char* Nummer, const char* Feld)
    {
        TTempTable& T = Z->tblTZaPos;
        EXPECT_TRUE(T.Locate(S("Nummer"), QLatin1String(Nummer), 0)) << Nummer;
        return T.FieldByName(QLatin1String(Feld)).AsFloat();
    }

    // Walks the table under its current filter and leaves the cursor at the end, so a test has to
    // locate its row again afterwards. An entry reads number:list:cost bearer:quantity:manual, and
    // "20a:1:0:3:False" is a generated statutory row with quantity 3.
    QStringList Zeilen()
    {
        QStringList L;
        TTempTable& T = Z->tblTZaPos;
        for (T.First(); !T.Eof(); T.Next())
            L << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(T.FieldByName(S("Nummer")).AsString(), T.FieldByName(S("Liste")).AsString(),
                          T.FieldByName(S("KoTr")).AsString(), T.FieldByName(S("Menge")).AsString(),
                          T.FieldByName(S("Manuell")).AsString());
        L.sort();
        return L;
    }

    // The window as its callers open it: filtered to level 2, then shown.
    // A generated row 20a and a manual row 92, shown as the active window.
    std::unique_ptr<TfrmZaPos> ZweiPositionenGezeigt()
    {
        // Zero voucher totals, so the numbers come from the practice rows alone: 3 x 148 + 60 =
        // 504.
        Z->Brutto = TBelegBrutto{};
        Position("20a", 1, 0, 3, 148);
        Position("92", 1, 0, 1, 60, true);
        auto F = Fenster();
        F->show();
        QApplication::setActiveWindow(F.get());
        // Shown as active also where the window system does not say so.
        (void)QTest::qWaitForWindowActive(F.get());
        return F;
    }

    // The allowance window over 1.1 (100) and 2.1 (480), shown and active.
    std::unique_ptr<TfrmFKPos> ZuschussFensterGezeigt(double MengeErste, bool ZweiteManuell)
    {
        // The amounts must be in the catalogue before the window is built. At the voucher's share
        // of 60 the factor is 1.2, so a quantity of 2 in the first row gives 2 x 120 + 576 = 816.
        Zuschuss("1.1", 100);
        Zuschuss("2.1", 480);
        Zuschusszeile("1.1", MengeErste, false);
        Zuschusszeile("2.1", 1, ZweiteManuell);
        auto F = std::make_unique<TfrmFKPos>(*Z);
        F->show();
        F->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(F.get()));
        F->FormShow();
        return F;
    }

    std::unique_ptr<TfrmZaPos> Fenster()
    {
        TTempTable& T = Z->tblTZaPos;
        // The filter belongs to the caller and not to the window, so it is set before the window
        // is built.
        T.SetFilter(S("PlanungNr=2"));
        T.SetFiltered(true);
        auto F = std::make_unique<TfrmZaPos>(*Z);
        // The events are called by hand and the window is not shown. Tests that use it like this
        // have to ask isHidden() and not isVisible(), which would be false for all controls.
        F->FormShow();
        F->FormActivate();
        return F;
    }

    void Zuschusszeile(const char* Klasse, double Menge, bool Manuell)
    {
        // A table object of its own, closed at the end of the helper, so the row is stored before
        // any window opens the same file.
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSRVPOS.DB"));
        T.Open();
        T.Append();
        T.FieldByName(S("Referenz")).SetAsInteger(Referenz);
        T.FieldByName(S("PlanungNr")).SetAsInteger(0);
        T.FieldByName(S("RVNummer")).SetAsString(QLatin1String(Klasse));
        T.FieldByName(S("Menge")).SetAsFloat(Menge);
        T.FieldByName(S("Manuell")).SetAsBoolean(Manuell);
        T.Post();
    }

    void Zuschuss(const char* Klasse, double Betrag)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSRV.DB"));
        T.Open();
        // The class has to exist in the catalogue already. If it does not, just this helper is
        // left and the test goes on with the old amount.
        ASSERT_TRUE(T.FindKey({QLatin1String(Klasse)})) << Klasse;
        T.Edit();
        T.FieldByName(S("Festzuschuss")).SetAsFloat(Betrag);
        T.Post();
    }
};

// ---------------------------------------------------------------------------
// Abrechnungspositionen

TEST_F(KostenFensterTest, TheSwitchesOfTheBookingChooseThePagesAndThePanelOfTotals)
{
    // The last number is the laboratory's gross total, which turns up as 107,10 in the footer of
    // the laboratory page.
    Z->Brutto = TBelegBrutto{0, 0, 0, 107.10};
    Position("20a", 1, 0, 1, 148);
    struct Fall {
        const char* Name;
        bool Labor, Praxis;
        int Seite;  // 0 Praxis, 1 Labor
        bool Summen;
    };
    // The practice page comes first when both are billed, and the panel that adds both sides makes
    // sense only then. With one side billed its page is the one opened.
    const Fall Faelle[] = {{"both", true, true, 0, true},
                           {"laboratory only", true, false, 1, false},
                           {"practice only", false, true, 0, false}};
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        Buchungsfelder({{"Labor", C.Labor}, {"Praxis", C.Praxis}});
        auto F = Fenster();
        EXPECT_EQ(F->PageControl1->currentIndex(), C.Seite);
        // Tab 0 is the practice and tab 1 the laboratory. The current page alone would not do as a
        // check, since the user could still turn to a page that is not billed.
        EXPECT_EQ(F->PageControl1->isTabVisible(0), C.Praxis);
        EXPECT_EQ(F->PageControl1->isTabEnabled(0), C.Praxis);
        EXPECT_EQ(F->PageControl1->isTabVisible(1), C.Labor);
        EXPECT_EQ(F->pnlSummen->isHidden(), !C.Summen);
        // The practice page's own controls show with it.
        EXPECT_EQ(F->chbWahlPos->isHidden(), C.Seite == 1);
        EXPECT_EQ(F->btnDrucken->statusTip(),
                  C.Seite == 0 ? S("Praxis-Kalkulation drucken") : S("Labor-Kalkulation drucken"));
        if (C.Labor) {
            EXPECT_EQ(Fuss(*F->grdLaborSummen, "GPreis"), S("107,10"));
        }
        if (C.Praxis) {
            EXPECT_EQ(Fuss(*F->grdSummen, "Gesamt"), S("148,00"));
        }
    }
}

// The practice page's own controls are hidden on the laboratory page; the
// buttons beside and below the pages stay where they were, so a page change
// moves no button under the user's pointer.
TEST_F(KostenFensterTest, TurningToTheLaboratoryPageLeavesEveryButtonWhereItWas)
{
    Z->Brutto = TBelegBrutto{0, 0, 0, 107.10};
    Position("20a", 1, 0, 1, 148);
    Buchungsfelder({{"Labor", true}, {"Praxis", true}});
    auto F = Fenster();
    F->show();
    // The layout must be settled before the places are noted, or the first layout pass would look
    // like buttons moving.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F.get()));
    QPushButton* const Knoepfe[] = {F->btnOK, F->btnCancel, F->btnHelp, F->btnBearbeiten, F->btnDrucken};
    // Gives the place as text, so that a failure prints both positions in readable form.
    const auto Platz = [](const QPushButton* K) {
        const QRect R = K->geometry();
        return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height()).toStdString();
    };
    std::vector<std::string> Vorher;
    for (QPushButton* K : Knoepfe)
        Vorher.push_back(Platz(K));

    QTabBar* Reiter = F->PageControl1->tabBar();
    // A real click on the tab, which takes the same path as the user's and includes the page
    // change event.
    QTest::mouseClick(Reiter, Qt::LeftButton, {}, Reiter->tabRect(1).center());
    QApplication::processEvents();
    ASSERT_EQ(F->PageControl1->currentIndex(), 1);
    // Proves that something was in fact hidden by the page change; without that the buttons would
    // have had no reason to move.
    ASSERT_TRUE(F->Memo1->isHidden());
    for (size_t i = 0; i < std::size(Knoepfe); ++i) {
        SCOPED_TRACE(Knoepfe[i]->text().toStdString());
        EXPECT_EQ(Platz(Knoepfe[i]), Vorher[i]);
    }
}

// Edits two cells through the grid's model and follows each change through the mark, the stored
// value, the column footer, the total and the panel with the laboratory added. The row must be
// posted by the edit itself, which is why the state is checked.
TEST_F(KostenFensterTest, EditingQuantityAndFactorMarksTheRowRevaluesItAndUpdatesTheFooters)
{
    Z->Brutto = TBelegBrutto{0, 0, 0, 100};
    Position("20a", 1, 0, 1, 148);
    // 1322 x 0,5625 = 743,625: 743,63 private.
    Position("2210", 0, 2, 1, 1322);
    auto F = Fenster();
    // 148,00 statutory and 743,63 private. The panel below adds the laboratory's 100 to it and
    // shows 991,63 with a blank at the end.
    EXPECT_EQ(Fuss(*F->grdSummen, "Gesamt"), S("891,63"));
    EXPECT_EQ(Fuss(*F->grdSummen, "Menge"), S("Gesamt"));
    EXPECT_EQ(Fuss(*F->grdSummen, "Faktor"), S("1,0000"));
    EXPECT_EQ(F->pnlSumme->text(), S("991,63 "));

    TDBGrid& G = *F->grdSummen;
    ASSERT_TRUE(Z->tblTZaPos.Locate(S("Nummer"), S("20a"), 0));
    // The row comes from the cursor set by Locate and the column from the field name. Setting the
    // data this way starts the edit, triggers the window's update and posts.
    ASSERT_TRUE(G.Model().setData(G.Model().index(G.Model().CurrentRow(), Spalte(G, "Menge")), S("2"), Qt::EditRole));
    EXPECT_TRUE(Z->tblTZaPos.FieldByName(S("Changed")).AsBoolean());
    EXPECT_EQ(Z->tblTZaPos.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(Wert("20a", "WertKasse"), 296);
    EXPECT_EQ(Fuss(G, "WertKasse"), S("296,00"));

    // The private factor changed away from DPARAM's: 1322 x 1 = 1322,00.
    ASSERT_TRUE(Z->tblTZaPos.Locate(S("Nummer"), S("2210"), 0));
    ASSERT_TRUE(G.Model().setData(G.Model().index(G.Model().CurrentRow(), Spalte(G, "Faktor")), S("1"), Qt::EditRole));
    EXPECT_DOUBLE_EQ(Wert("2210", "WertPrivat"), 1322);
    EXPECT_EQ(Fuss(G, "WertPrivat"), S("1.322,00"));
    // 2 x 148 = 296 and 1 x 1322 = 1322 make 1618; with the 100 of the laboratory the panel shows
    // 1718.
    EXPECT_EQ(Fuss(G, "Gesamt"), S("1.618,00"));
    EXPECT_EQ(F->pnlSumme->text(), S("1.718,00 "));

    // Its factor and quantity cells are red now; the statutory row's factor
    // stays black until it was changed by hand.
    TColor Font = clWindowText, Brush = clWindow;
    bool Fett = false;
    ASSERT_TRUE(Z->tblTZaPos.Locate(S("Nummer"), S("2210"), 0));
    // The handler changes the colours it is given and leaves them alone where no rule applies.
    // They are therefore set to the default before the next question, or the red of this one would
    // remain.
    F->grdSummenCalcCellColors(&Z->tblTZaPos.FieldByName(S("Faktor")), false, Font, Brush, Fett);
    EXPECT_EQ(Font, clRed);
    Font = clWindowText;
    F->grdSummenCalcCellColors(&Z->tblTZaPos.FieldByName(S("Nummer")), false, Font, Brush, Fett);
    // The row was changed but not entered by hand, so its number stays black.
    EXPECT_EQ(Font, clWindowText);
}

// A generated row needs two steps, first to 0 and then away, while a manual one goes at once. The
// first step works from anywhere in the window, the deletion only with the focus in the practice
// grid, so that a key meant for a text field cannot remove a row.
TEST_F(KostenFensterTest, CtrlDelZeroesAGeneratedRowThenDeletesItAndDeletesAManualRowAtOnce)
{
    auto F = ZweiPositionenGezeigt();
    ASSERT_TRUE(F->isActiveWindow());
    EXPECT_EQ(Fuss(*F->grdSummen, "Gesamt"), S("504,00"));
    // The focus is set first because the window decides by the focused control whether it may
    // delete.
    auto StrgEntf = [](QWidget* W, Qt::KeyboardModifiers M = Qt::ControlModifier) {
        W->setFocus();
        QTest::keyClick(W, Qt::Key_Delete, M);
    };

    // A generated row is zeroed from any control, even the number's edit.
    ASSERT_TRUE(Z->tblTZaPos.Locate(S("Nummer"), S("20a"), 0));
    StrgEntf(F->edZaehne);
    EXPECT_DOUBLE_EQ(Wert("20a", "Menge"), 0);
    EXPECT_DOUBLE_EQ(Wert("20a", "WertKasse"), 0);
    EXPECT_TRUE(Z->tblTZaPos.FieldByName(S("Changed")).AsBoolean());
    // Without the 3 x 148 only the 60 of the manual row is left.
    EXPECT_EQ(Fuss(*F->grdSummen, "Gesamt"), S("60,00"));
    TColor Font = clWindowText, Brush = clWindow;
    bool Fett = false;
    F->grdSummenCalcCellColors(&Z->tblTZaPos.FieldByName(S("Menge")), false, Font, Brush, Fett);
    // Zeroing counts as a change by hand, so the quantity turns red.
    EXPECT_EQ(Font, clRed);

    // A row at 0 or a manual one is deleted only by the grid: the key in
    // another control, on either page, leaves it where it is.
    ASSERT_TRUE(Z->tblTZaPos.Locate(S("Nummer"), S("20a"), 0));
    for (QWidget* W : std::initializer_list<QWidget*>{F->edZaehne, F->cbZaArtikel}) {
        SCOPED_TRACE(W->objectName().toStdString());
        StrgEntf(W);
        EXPECT_EQ(Zeilen().size(), 2);
    }
    // The practice row is still the current one behind the laboratory page, and the key there must
    // not reach it.
    F->PageControl1->setCurrentWidget(F->tshLabor);
    StrgEntf(F->grdLaborSummen);
    EXPECT_EQ(Zeilen().size(), 2);
    F->PageControl1->setCurrentWidget(F->tshPraxis);

    ASSERT_TRUE(Z->tblTZaPos.Locate(S("Nummer"), S("20a"), 0));
    // The second Ctrl+Del on the same row: its quantity is 0 by now, so this one deletes.
    StrgEntf(F->grdSummen);
    EXPECT_EQ(Zeilen(), QStringList{S("92:1:0:1:True")});

    ASSERT_TRUE(Z->tblTZaPos.Locate(S("Nummer"), S("92"), 0));
    StrgEntf(F->edZaehne);
    EXPECT_EQ(Zeilen().size(), 1);
    StrgEntf(F->grdSummen);
    EXPECT_TRUE(Zeilen().isEmpty());
    EXPECT_EQ(Fuss(*F->grdSummen, "Gesamt"), S("0,00"));

    // Del alone is the grid's and deletes nothing here.
    Position("20a", 1, 0, 3, 148);
    // Without Ctrl the key belongs to the grid, and a generated row with quantity 3 keeps its
    // place.
    StrgEntf(F->grdSummen, Qt::NoModifier);
    EXPECT_EQ(Zeilen().size(), 1);
    ExpectNothingAsked();
}

// The teeth of a practice row come from the plan records by the costing
// run, and the stored practice lines keep none: teeth typed into "Zähne :"
// went with the next run (a generated row) or with the save (a row added by
// hand). The field shows the teeth and takes no typing, on either row.
TEST_F(KostenFensterTest, TheTeethOfAPracticeRowAreShownAndNotTyped)
{
    auto F = ZweiPositionenGezeigt();
    for (const char* Nummer : {"20a", "92"}) {
        SCOPED_TRACE(Nummer);
        ASSERT_TRUE(Z->tblTZaPos.Locate(S("Nummer"), S(Nummer), 0));
        const QString Vorher = Z->tblTZaPos.FieldByName(S("Zaehne")).AsString();
        F->edZaehne->setFocus();
        // The cursor goes to the end of the text so that typing, if it were accepted, would
        // lengthen it and show in the comparison.
        QTest::keyClick(F->edZaehne, Qt::Key_End);
        QTest::keyClicks(F->edZaehne, S("11,12"));
        // Leaving the field is the moment at which a bound edit writes its text to the record, so
        // the check has to come after it.
        QTest::keyClick(F->edZaehne, Qt::Key_Tab);
        EXPECT_EQ(F->edZaehne->text(), Vorher);
        ASSERT_TRUE(Z->tblTZaPos.Locate(S("Nummer"), S(Nummer), 0));
        EXPECT_EQ(Z->tblTZaPos.FieldByName(S("Zaehne")).AsString(), Vorher);
        // Not even an edit of the row may have been started by the typing.
        EXPECT_EQ(Z->tblTZaPos.State(), dsBrowse);
    }
}

// Tries the four outcomes of a typed number: found in the list of the booking's cost bearer, found
// just in the other list, found nowhere, and already there. The first two are posted by the
// handler, the third leaves the row open with an empty number, and the fourth cancels the row.
TEST_F(KostenFensterTest, ATypedNumberIsTakenFromEitherListOrRefused)
{
    Z->Brutto = TBelegBrutto{};
    auto F = Fenster();
    TTempTable& T = Z->tblTZaPos;
    // Calls the handler while the new row is still in insert state, as it is when the user leaves
    // the number cell.
    auto Tippen = [&](const char* Nummer) {
        T.Append();
        T.FieldByName(S("Nummer")).SetAsString(QLatin1String(Nummer));
        F->cbZaArtikelAfterUpdateField(&T.FieldByName(S("Nummer")));
    };
    // Found in the statutory list of the booking's practice cost bearer.
    Tippen("20a");
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(Zeilen(), QStringList{S("20a:1:0:1:True")});
    EXPECT_DOUBLE_EQ(Wert("20a", "Punkte"), 148);
    EXPECT_DOUBLE_EQ(Wert("20a", "WertKasse"), 148);
    // Only in the private list: taken from there, as a private position.
    Tippen("2210");
    EXPECT_EQ(Zeilen(), QStringList({S("20a:1:0:1:True"), S("2210:0:2:1:True")}));
    // A private position takes the private point value as its factor, and its value follows from
    // it: 1322 x 0.5625, rounded to 743.63.
    EXPECT_DOUBLE_EQ(Wert("2210", "Faktor"), 0.5625);
    EXPECT_DOUBLE_EQ(Wert("2210", "WertPrivat"), 743.63);
    EXPECT_EQ(Fuss(*F->grdSummen, "Gesamt"), S("891,63"));
    EXPECT_TRUE(Transkript().isEmpty());

    // In neither: the number cell is emptied.
    Tippen("XY9");
    EXPECT_EQ(Transkript(), QStringList({S("Beep"), S("Nummer nicht gefunden !")}));
    EXPECT_TRUE(T.FieldByName(S("Nummer")).AsString().isEmpty());
    // The row that was not found is still being inserted. It has to be dropped here, or the next
    // Append would first try to store it without a number.
    T.Cancel();

    // The same service a second time by hand: refused, the row cancelled.
    Tippen("20a");
    // Skips the beep and the message of the unknown number before it.
    EXPECT_EQ(Transkript().mid(2), QStringList({S("Beep"), S("Position bereits vorhanden !")}));
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(Zeilen(), QStringList({S("20a:1:0:1:True"), S("2210:0:2:1:True")}));
}

// The cost bearer decides in which list the search opens, but not what may be chosen there. Both
// choices below come from the other list and take their cost bearer from the list they were found
// in.
TEST_F(KostenFensterTest, TheSearchStartsInTheListOfThePracticeCostBearer)
{
    Z->Brutto = TBelegBrutto{};
    auto F = Fenster();
    QList<int> Listen;
    QString Gewaehlt = S("2220");
    // Replaces the search window. It notes the list it is started with, puts the table on the
    // chosen service, whatever that list is, and returns 1 for a service found, upon which the
    // window takes the record the table stands on.
    F->ZaArtikelSuche = [&](TTable& A, int Liste) {
        Listen << Liste;
        return A.FindKey({Gewaehlt == S("92") ? 1 : 0, Gewaehlt}) ? 1 : 2;
    };
    TTempTable& T = Z->tblTZaPos;
    // The search fills the row being inserted, so one must be open before it is called.
    T.Append();
    F->cbZaArtikelCustomDlg();
    EXPECT_EQ(Zeilen(), QStringList{S("2220:0:2:1:True")});
    // 1678 x 0,5625 = 943,875: 943,88.
    EXPECT_DOUBLE_EQ(Wert("2220", "WertPrivat"), 943.88);

    Buchungsfelder({{"KoTrPraxis", 2}});
    T.Append();
    Gewaehlt = S("92");
    F->cbZaArtikelCustomDlg();
    // Cost bearer 1 starts in the statutory list 1, cost bearer 2 in the private list 0.
    EXPECT_EQ(Listen, QList<int>({1, 0}));
    EXPECT_EQ(Zeilen(), QStringList({S("2220:0:2:1:True"), S("92:1:0:1:True")}));
    EXPECT_TRUE(Transkript().isEmpty());
}

// The search used to cancel a clashing position without a word, while the
// typed way said why.
TEST_F(KostenFensterTest, AServiceFromTheSearchThatIsThereAlreadyIsRefusedWithAMessage)
{
    Z->Brutto = TBelegBrutto{};
    auto F = Fenster();
    TTempTable& T = Z->tblTZaPos;
    T.Append();
    T.FieldByName(S("Nummer")).SetAsString(S("92"));
    F->cbZaArtikelAfterUpdateField(&T.FieldByName(S("Nummer")));
    ASSERT_EQ(Zeilen(), QStringList{S("92:1:0:1:True")});

    // Finds the same service 92 of list 1 that was typed above, so the clash comes from the search
    // path alone.
    F->ZaArtikelSuche = [](TTable& A, int) { return A.FindKey({1, S("92")}) ? 1 : 2; };
    T.Append();
    F->cbZaArtikelCustomDlg();
    // The beep and the text are those of a typed number, and the inserted row is gone while the
    // first one stays.
    EXPECT_EQ(Transkript(), QStringList({S("Beep"), S("Position bereits vorhanden !")}));
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(Zeilen(), QStringList{S("92:1:0:1:True")});
}

// The box needs plan records, since elective rows are derived from them. With a record the order
// is fixed: change the elective choice, work out the laboratory positions again while keeping the
// practice positions, then build the voucher lines from the result.
TEST_F(KostenFensterTest, WahlSwitchesTheElectivePracticeRowsOnlyWhenThePlanHasRecords)
{
    Z->Brutto = TBelegBrutto{};
    Buchungsfelder({{"Wahlpos", false}});
    auto F = Fenster();
    // Without plan records nothing happens, not even to Wahlpos.
    F->chbWahlPos->setChecked(true);
    F->chbWahlPosClick();
    EXPECT_TRUE(Z->Protokoll.isEmpty());
    EXPECT_FALSE(Z->tblBuchung.FieldByName(S("Wahlpos")).AsBoolean());

    PlanSaetzeEinfuegen(Buchung, {{2, 14, 10, 101, 2}});
    // The record was inserted through another table object, and the session sees it only after
    // reading again.
    Z->tblPlanung.Refresh();
    F->chbWahlPosClick();
    // The third switch names the elective kind. The fourth is 0 when the box is switched on and 1
    // when it is switched off, as the second half shows.
    EXPECT_EQ(Z->Protokoll, QStringList({S("PlanWahlSetzen(0,0,1,0,1)"), S("LaborPositionenBerechnen(behalten)"),
                                         S("BelegZeilenBauen")}));
    // The keep flag holds for this one run; left up it would reach into later costing runs.
    EXPECT_FALSE(Z->PositionenBehalten);
    EXPECT_TRUE(Z->tblBuchung.FieldByName(S("Wahlpos")).AsBoolean());
    EXPECT_TRUE(Z->tblTZaPos.Filtered());
    // The recalculation works on the very table the window shows, so filter and display order have
    // to be there again afterwards.
    EXPECT_EQ(Z->tblTZaPos.IndexFieldNames(), ZaPosAnzeigeIndex);

    Z->Protokoll.clear();
    F->chbWahlPos->setChecked(false);
    F->chbWahlPosClick();
    EXPECT_EQ(Z->Protokoll.value(0), S("PlanWahlSetzen(0,0,1,1,1)"));
    EXPECT_FALSE(Z->tblBuchung.FieldByName(S("Wahlpos")).AsBoolean());

    // Before the window shows, the box's setting counts nothing.
    Z->Protokoll.clear();
    // Built but never shown. Setting up the box while the window is being prepared may not start a
    // recalculation.
    TfrmZaPos Neu(*Z);
    Neu.chbWahlPosClick();
    EXPECT_TRUE(Z->Protokoll.isEmpty());
}

TEST_F(KostenFensterTest, PrintingRunsTheCalculationOfThePageWithTheDirectFlagAndKeepsThePrinter)
{
    TQVPrinterDialog Dialog;
    // Restores the global dialog pointer on every way out, a failed ASSERT included. It is
    // declared after Dialog and so destroyed before it, which means the pointer never refers to a
    // dialog that is gone.
    struct TDialogZurueck {
        TQVPrinterDialog* Vorher = PrinterDialog;
        ~TDialogZurueck() { PrinterDialog = Vorher; }
    } Zurueck;
    PrinterDialog = &Dialog;
    Z->Brutto = TBelegBrutto{};
    Settings.Drucker[0] = 3;
    Settings.DruckAnzahl[0] = 2;
    std::pair<int, int> Gezeigt;
    bool Abbrechen = false;
    // Stands in for running the dialog: it notes what the dialog was prepared with, makes a choice
    // of its own and returns false for a cancelled one.
    DruckerDialogAusfuehren = [&](TQVPrinterDialog& D) {
        Gezeigt = {D.Index(), D.Copies()};
        D.SetIndex(0);
        D.SetCopies(4);
        return !Abbrechen;
    };
    auto F = Fenster();
    F->btnDruckenClick(true);
    // The dialog starts on the class's copies (its printer index is that of
    // the printers present).
    EXPECT_EQ(Gezeigt.second, 2);
    F->PageControl1->setCurrentWidget(F->tshLabor);
    F->btnDruckenClick(true);
    // The 4 copies come from the dialog and not from the stored 2, and which calculation is
    // printed depends on the page in front.
    EXPECT_EQ(Z->Protokoll,
              QStringList({S("PraxisKalkulationDrucken(4) direkt 1"), S("LaborKalkulationDrucken(4) direkt 1")}));
    EXPECT_FALSE(Z->PraxisDruckDirekt);
    // The dialog chose printer 0, yet the stored choice stays at 3, so printing from here does not
    // change the setting for other printouts.
    EXPECT_EQ(Settings.Drucker[0], 3);
    EXPECT_FALSE(SendeModus);

    Abbrechen = true;
    Z->Protokoll.clear();
    F->btnDruckenClick(true);
    // A cancelled dialog must end the handler before any calculation is printed.
    EXPECT_TRUE(Z->Protokoll.isEmpty());
    EXPECT_EQ(Settings.Drucker[0], 3);
}

// The window used to add up every voucher line with one VAT step, so a
// goodwill line and the voucher's discount made its patient share differ
// from the plan's.
TEST_F(KostenFensterTest, AGoodwillLineAndADiscountGiveTheWindowThePlansPatientShare)
{
    // Brutto stays empty in this test, so the totals really come from the two lines below and this
    // discount.
    Beleg("ZuschlagAuf", 0);
    Beleg("Zuschlag", -10.0);
    TTempTable& Linien = H->tblBTZeilen;
    TabelleOeffnen(Linien);
    const std::initializer_list<std::pair<const char*, QVariant>> Zeilen[] = {
        {{"Typ", 0}, {"Sonder", 0}, {"LNummer", S("1022")}, {"Menge", 1.0}, {"Preis", 100.0}, {"Abteilung", 0}},
        {{"Typ", 0}, {"Sonder", 7}, {"LNummer", S("0010")}, {"Menge", 1.0}, {"Preis", 50.0}, {"Abteilung", 0}}};
    for (const auto& Felder : Zeilen) {
        Linien.Append();
        for (const auto& [Feld, Wert] : Felder)
            Linien.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        Linien.Post();
    }
    Position("20a", 1, 0, 1, 148);
    Zuschusszeile("1.1", 1, true);
    // The plan's own totals are worked out first and serve as the expected values; the window has
    // to arrive at the same ones.
    TPlanSummen(*Z).SummenBerechnen();
    const double Labor = Z->TtblSummen.FieldByName(S("LaborGesamt")).AsFloat();
    const double Anteil = Z->TtblSummen.FieldByName(S("PatAnteil")).AsFloat();
    // The line summed the old way: RoundMoney(150 x 1,19) = 178,50.
    EXPECT_NE(Labor, 178.50);

    auto F = Fenster();
    EXPECT_DOUBLE_EQ(F->Laborsumme(), Labor);
    EXPECT_EQ(F->pnlPatanteil->text(), FormatFloat(S("#,##0.00"), Anteil) + QLatin1Char(' '));
    EXPECT_EQ(Fuss(*F->grdLaborSummen, "Bezeichnung"), S("Laborsumme incl. 19,00% MwSt."));
    // The window keeps its filter and order through the totals.
    EXPECT_TRUE(Z->tblTZaPos.Filtered());
    EXPECT_EQ(Z->tblTZaPos.IndexFieldNames(), ZaPosAnzeigeIndex);
}

TEST_F(KostenFensterTest, TheCostingRunShowsTheRealWindowOnTheLevelAndTakesItsOk)
{
    // Registers the real windows with the session, so no double stands between the costing run and
    // the window.
    KostenFensterRegistrieren(*Z, nullptr);
    Z->Brutto = TBelegBrutto{0, 0, 0, 50};
    Position("20a", 1, 0, 1, 148);
    Position("92", 1, 0, 1, 60);
    {
        // A row of another level stays out of the window.
        TTempTable& T = Z->tblTZaPos;
        // It would add 19 to the total, so 208 = 148 + 60 shows that the filter for level 2 holds
        // for the sums as well.
        T.Append();
        T.FieldByName(S("PlanungNr")).SetAsInteger(3);
        T.FieldByName(S("Nummer")).SetAsString(S("19"));
        T.FieldByName(S("WertKasse")).SetAsFloat(19);
        T.Post();
    }
    // Makes the costing run stop and show the window; without it the run would go through without
    // one.
    Z->ZaPosFensterZeigen = true;
    QString Titel, Summe, Filter;
    int Seite = -1;
    // Everything is read inside the step, since the window is closed by the click at its end and
    // its caption, page and filter can no longer be looked at afterwards.
    ModalAntwort<TfrmZaPos> Antwort([&](TfrmZaPos& F) {
        Titel = F.windowTitle();
        Seite = F.PageControl1->currentIndex();
        Summe = Fuss(*F.grdSummen, "Gesamt");
        Filter = Z->tblTZaPos.Filter();
        Speichern(F, "abrechnungspositionen.png");
        F.btnOK->click();
    });
    Z->SummenBerechnen();
    EXPECT_EQ(Antwort.Gezeigt, 1);
    EXPECT_TRUE(Titel.startsWith(S("Abrechnungspositionen ("))) << Titel.toStdString();
    EXPECT_TRUE(Titel.endsWith(QLatin1Char(')')));
    EXPECT_EQ(Seite, 0);
    EXPECT_EQ(Filter, S("PlanungNr=2"));
    EXPECT_EQ(Summe, S("208,00"));
    // The run has to take back the filter and the display order once the window is closed, because
    // the rows of other levels belong to the same table.
    EXPECT_FALSE(Z->tblTZaPos.Filtered());
    EXPECT_EQ(Z->tblTZaPos.IndexFieldNames(), ZaPosPrimaerIndex);
}

// ---------------------------------------------------------------------------
// Festzuschuss

TEST_F(KostenFensterTest, AllowanceRowsShowTheirAmountAtTheVouchersShareAsTheStoredSubsidy)
{
    // At a share of 60 the factor is 1.2: 55.55 becomes 66.66 for one and 133.32 for the quantity
    // of 2.
    Zuschuss("1.1", 55.55);
    Zuschusszeile("1.1", 2, false);
    {
        // The block ends the first window before the stored row is changed, so the second one has
        // to read the new quantity and share.
        TfrmFKPos F(*Z);
        F.FormShow();
        ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("1.1")}));
        EXPECT_DOUBLE_EQ(F.tblPRV.FieldByName(S("Summe")).AsFloat(), 133.32);
        EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("133,32"));
        EXPECT_EQ(Fuss(*F.grdSummen, "Festzuschuss"), S("Gesamt"));
        ASSERT_TRUE(F.tblRV.FindKey({S("1.1")}));
        EXPECT_DOUBLE_EQ(F.tblRV.FieldByName(S("FZ60")).AsFloat(), 66.66);
    }
    // A share that leaves a fraction of a cent: 55,57 x 1,3 = 72,241.
    Zuschuss("1.1", 55.57);
    Beleg("PatAnteil", 65.0);
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSRVPOS.DB"));
        T.Open();
        ASSERT_TRUE(T.FindKey({Referenz, 0, S("1.1")}));
        T.Edit();
        T.FieldByName(S("Menge")).SetAsFloat(1);
        T.Post();
    }
    TfrmFKPos F(*Z);
    F.FormShow();
    // 72.241 is rounded to 72.24. The plan stores the same subsidy with a minus sign, which the
    // comparison below takes into account.
    EXPECT_DOUBLE_EQ(F.Festzuschusssumme(), 72.24);
    TPlanSummen(*Z).FestzuschussBerechnen();
    EXPECT_DOUBLE_EQ(Z->TtblSummen.FieldByName(S("Festzuschuss")).AsFloat(), -F.Festzuschusssumme());
}

// Each row rounds its unit amount at the share, 55,55 x 1,3 = 72,215 -> 72,22;
// the plan stores the subsidy of the summed allowances, 111,10 x 1,3 =
// 144,43. The window used to add its rows to 144,44 as its total.
TEST_F(KostenFensterTest, TheTotalIsTheStoredSubsidyAndARoundingDifferenceIsNamed)
{
    Zuschuss("1.1", 55.55);
    Zuschuss("2.1", 55.55);
    Zuschusszeile("1.1", 1, false);
    Zuschusszeile("2.1", 1, false);
    Beleg("PatAnteil", 65.0);
    TfrmFKPos F(*Z);
    // The window is really shown here because the label is checked with isVisible(), which needs a
    // visible window.
    F.show();
    F.FormShow();
    for (const char* Klasse : {"1.1", "2.1"}) {
        ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S(Klasse)}));
        EXPECT_DOUBLE_EQ(F.tblPRV.FieldByName(S("Summe")).AsFloat(), 72.22) << Klasse;
    }
    // The total is worked out from the summed allowances and not from the two rows above it, which
    // would add up to 144,44.
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("144,43"));
    TPlanSummen(*Z).FestzuschussBerechnen();
    EXPECT_DOUBLE_EQ(Z->TtblSummen.FieldByName(S("Festzuschuss")).AsFloat(), -144.43);
    EXPECT_DOUBLE_EQ(F.Festzuschusssumme(), 144.43);
    // The label names the one cent between the rows and the total, so a user who adds up the rows
    // finds the reason for the difference.
    EXPECT_TRUE(F.lblRundungsdifferenz->isVisible());
    EXPECT_TRUE(F.lblRundungsdifferenz->text().startsWith(S("Rundungsdifferenz: "))) << F.lblRundungsdifferenz->text().toStdString();
    EXPECT_TRUE(F.lblRundungsdifferenz->text().contains(S("144,44")));
    Speichern(F, "festzuschuss_rundung.png");

    // Quantity 2 of one class: 2 x 72,22 = 144,44 and 111,10 x 1,3 = 144,43
    // again; with one row at 1 the rows and the total agree and the line goes.
    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("2.1")}));
    F.tblPRV.Delete();
    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("1.1")}));
    F.tblPRV.Edit();
    F.tblPRV.FieldByName(S("Menge")).SetAsFloat(2);
    F.tblPRV.Post();
    // The rows were changed directly in the table, so the window is told to work out its amounts
    // and total again.
    F.FormShow();
    EXPECT_DOUBLE_EQ(F.tblPRV.FieldByName(S("Summe")).AsFloat(), 144.44);
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("144,43"));
    EXPECT_TRUE(F.lblRundungsdifferenz->isVisible());
    F.tblPRV.Edit();
    F.tblPRV.FieldByName(S("Menge")).SetAsFloat(1);
    F.tblPRV.Post();
    F.FormShow();
    // With a single unit there is just one rounding, 72.215 to 72.22, so row and total agree and
    // the label has to disappear.
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("72,22"));
    EXPECT_FALSE(F.lblRundungsdifferenz->isVisible());
    TPlanSummen(*Z).FestzuschussBerechnen();
    EXPECT_DOUBLE_EQ(Z->TtblSummen.FieldByName(S("Festzuschuss")).AsFloat(), -F.Festzuschusssumme());
}

TEST_F(KostenFensterTest, DoubleClickAddsOrRaisesAClassAndTheFooterFollowsEveryChange)
{
    Zuschuss("1.1", 100);
    Zuschuss("2.1", 480);
    Zuschusszeile("1.1", 1, false);
    TfrmFKPos F(*Z);
    F.show();
    F.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F));
    F.FormShow();
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("120,00"));

    ASSERT_TRUE(F.tblRV.FindKey({S("1.1")}));
    // The class is in the voucher already, so its quantity goes from 1 to 2 instead of a second
    // row being added. The row also becomes manual, which marks it as the user's.
    F.grdRVPosDblClick();
    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("1.1")}));
    EXPECT_DOUBLE_EQ(F.tblPRV.FieldByName(S("Menge")).AsFloat(), 2);
    EXPECT_TRUE(F.tblPRV.FieldByName(S("Manuell")).AsBoolean());
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("240,00"));

    ASSERT_TRUE(F.tblRV.FindKey({S("2.1")}));
    F.grdRVPosDblClick();
    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("2.1")}));
    EXPECT_DOUBLE_EQ(F.tblPRV.FieldByName(S("Menge")).AsFloat(), 1);
    EXPECT_TRUE(F.tblPRV.FieldByName(S("Manuell")).AsBoolean());
    // 2 x 120 for the first class and 480 x 1.2 = 576 for the new one.
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("816,00"));

    // The catalogue row of a class in use is aqua, red while selected; a
    // class not in use keeps its colour.
    TColor Font = clWindowText, Brush = clWindow;
    bool Fett = false;
    F.grdRVPosCalcCellColors(&F.tblRV.FieldByName(S("Nummer")), false, Font, Brush, Fett);
    EXPECT_EQ(Brush, clAqua);
    // The brush still holds aqua from the call before and has to be replaced by red, so the
    // selection wins over the mark.
    F.grdRVPosCalcCellColors(&F.tblRV.FieldByName(S("Nummer")), true, Font, Brush, Fett);
    EXPECT_EQ(Brush, clRed);
    // Stops on the first class that is not in use; the check behind it makes sure that there is
    // one, since the cursor would otherwise be past the last row.
    for (F.tblRV.First(); !F.tblRV.Eof(); F.tblRV.Next())
        if (!QStringList({S("1.1"), S("2.1")}).contains(F.tblRV.FieldByName(S("Nummer")).AsString()))
            break;
    ASSERT_FALSE(F.tblRV.Eof());
    Brush = clWindow;
    F.grdRVPosCalcCellColors(&F.tblRV.FieldByName(S("Nummer")), false, Font, Brush, Fett);
    EXPECT_EQ(Brush, clWindow);
    Speichern(F, "festzuschuss.png");
}

TEST_F(KostenFensterTest, CtrlDelZeroesAnEngineRowAndDeletesAManualOne)
{
    // The first class is an engine row with quantity 2, the second a manual row, so both branches
    // of the key can be tried in one window.
    auto Gezeigt = ZuschussFensterGezeigt(2, true);
    TfrmFKPos& F = *Gezeigt;
    F.grdSummen->setFocus();
    ASSERT_EQ(F.focusWidget(), F.grdSummen);
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("816,00"));

    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("1.1")}));
    TColor Font = clWindowText, Brush = clWindow;
    bool Fett = false;
    F.grdSummenCalcCellColors(&F.tblPRV.FieldByName(S("Menge")), false, Font, Brush, Fett);
    EXPECT_EQ(Font, clWindowText);
    int Key = Qt::Key_Delete;
    F.FormKeyDown(Key, Qt::ControlModifier);
    // The key is passed by reference, and 0 tells the caller that it has been used up, so the grid
    // does not act on it as well.
    EXPECT_EQ(Key, 0);
    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("1.1")}));
    EXPECT_DOUBLE_EQ(F.tblPRV.FieldByName(S("Menge")).AsFloat(), 0);
    // An engine row set to 0 turns manual instead of disappearing. The mark keeps the user's zero
    // apart from a quantity the engine has worked out.
    EXPECT_TRUE(F.tblPRV.FieldByName(S("Manuell")).AsBoolean());
    // 816 less the 2 x 120 of the first class.
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("576,00"));
    F.grdSummenCalcCellColors(&F.tblPRV.FieldByName(S("Menge")), false, Font, Brush, Fett);
    // The same cell was black before the key; the manual mark now colours it.
    EXPECT_EQ(Font, clRed);

    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("2.1")}));
    // The first call has set the variable to 0, so the key must be put in again.
    Key = Qt::Key_Delete;
    F.FormKeyDown(Key, Qt::ControlModifier);
    EXPECT_FALSE(F.tblPRV.FindKey({Referenz, 0, S("2.1")}));
    // The first class is still in the table, but with quantity 0 it adds nothing.
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("0,00"));
    ExpectNothingAsked();
}

// A row started with Insert and dropped with Ctrl+Del goes alone, in both
// windows: the stored row the cursor returns to stays, and nothing is asked.
TEST_F(KostenFensterTest, CtrlDelOnANewRowDropsOnlyThatRow)
{
    {
        auto F = ZweiPositionenGezeigt();
        ASSERT_TRUE(F->isActiveWindow());
        ASSERT_TRUE(Z->tblTZaPos.Locate(S("Nummer"), S("92"), 0));
        F->grdSummen->setFocus();
        QTest::keyClick(F->grdSummen, Qt::Key_Insert);
        // Confirms that Insert really opened a new row; if it had not, Ctrl+Del would act on the
        // stored manual row 92 and the test would try something else.
        ASSERT_EQ(Z->tblTZaPos.State(), dsInsert);
        QTest::keyClick(F->grdSummen, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(Z->tblTZaPos.State(), dsBrowse);
        EXPECT_EQ(Zeilen(), (QStringList{S("20a:1:0:3:False"), S("92:1:0:1:True")}));
        // The total is that of the two stored rows, 3 x 148 + 60, as before the new row.
        EXPECT_EQ(Fuss(*F->grdSummen, "Gesamt"), S("504,00"));
    }

    auto Gezeigt = ZuschussFensterGezeigt(2, true);
    TfrmFKPos& F = *Gezeigt;
    F.grdSummen->setFocus();
    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("2.1")}));
    QTest::keyClick(F.grdSummen, Qt::Key_Insert);
    ASSERT_EQ(F.tblPRV.State(), dsInsert);
    QTest::keyClick(F.grdSummen, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(F.tblPRV.State(), dsBrowse);
    // Both stored classes are looked up, since either could be the one the cursor fell back to
    // when the new row was dropped.
    EXPECT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("1.1")}));
    EXPECT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("2.1")}));
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("816,00"));
    ExpectNothingAsked();
}

// A quantity the user changes makes the row his own, whether typed into the
// grid or stepped in the spin box: the engine keeps it from then on.
TEST_F(KostenFensterTest, AQuantityChangedInTheGridOrTheSpinBoxMakesTheRowManual)
{
    auto Gezeigt = ZuschussFensterGezeigt(1, false);
    TfrmFKPos& F = *Gezeigt;
    auto Manuell = [&](const char* Klasse) {
        // A quantity from the spin box may still be waiting in an open edit. It is posted first,
        // so that what is read is the stored row.
        if (InBearbeitung(F.tblPRV))
            F.tblPRV.Post();
        EXPECT_TRUE(F.tblPRV.FindKey({Referenz, 0, S(Klasse)}));
        return F.tblPRV.FieldByName(S("Manuell")).AsBoolean();
    };

    // Typed into the grid's quantity cell.
    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("1.1")}));
    TDBGrid& G = *F.grdSummen;
    G.setFocus();
    // The key goes to the current cell of the grid, so the quantity column has to be chosen before
    // typing.
    G.setCurrentIndex(G.Model().index(G.Model().CurrentRow(), Spalte(G, "Menge")));
    QTest::keyClick(&G, Qt::Key_3);
    // The first digit opens an editor in the cell. Once the events have run it has the focus, and
    // Return is sent to it instead of to the grid.
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(Manuell("1.1"));
    EXPECT_DOUBLE_EQ(F.tblPRV.FieldByName(S("Menge")).AsFloat(), 3);
    // The change is confined to its own row, so the second class is still the engine's.
    EXPECT_FALSE(Manuell("2.1"));

    // Stepped in the spin box.
    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("2.1")}));
    F.speMenge->setFocus();
    QTest::keyClick(F.speMenge, Qt::Key_Up);
    EXPECT_TRUE(Manuell("2.1"));
    EXPECT_DOUBLE_EQ(F.tblPRV.FieldByName(S("Menge")).AsFloat(), 2);
}

// The voucher's allowance rows as a second reader sees them: class,
// quantity, hand mark and tooth area.
QStringList Zuschusszeilen()
{
    // Opened anew on each call and apart from the window's own table, so an edit that is not yet
    // posted does not show here.
    TTable T;
    T.SetDatabaseName(S("Daruze"));
    T.SetTableName(S("GZSRVPOS.DB"));
    T.Open();
    QStringList L;
    for (T.First(); !T.Eof(); T.Next())
        L << QStringList{T.FieldByName(S("Referenz")).AsString(), T.FieldByName(S("RVNummer")).AsString(),
                         T.FieldByName(S("Menge")).AsString(), T.FieldByName(S("Manuell")).AsString(),
                         T.FieldByName(S("Zaehne")).AsString()}
                 .join(QLatin1Char(' '));
    return L;
}

// Each change of the allowance window is stored at once. Every way out but
// "OK" asks once the rows are no longer as the window found them: "Nein"
// puts them back, "Ja" keeps them, "Abbrechen" keeps the window open. The
// window used to close with its changes stored whatever the answer, and a
// class added by double click or a row deleted went without a question.
TEST_F(KostenFensterTest, NoAtAnyWayOutOfTheAllowanceWindowPutsItsRowsBack)
{
    // A change made the way a user makes it, with mouse and keys. Calling the handlers directly
    // would pass by the focus and the open edit that the ways out have to cope with.
    struct TAenderung {
        const char* Name;
        std::function<void(TfrmFKPos&)> Tun;
    };
    const TAenderung Aenderungen[] = {
        {"double click on 1.1",
         [](TfrmFKPos& F) {
             // In a lambda an ASSERT ends just the lambda, which is why the loop asks
             // HasFatalFailure() after each change.
             ASSERT_TRUE(F.tblRV.FindKey({S("1.1")}));
             TDBGrid& G = *F.grdRVPos;
             const QRect Zelle = G.visualRect(G.model()->index(G.Model().CurrentRow(), 0));
             QTest::mouseDClick(G.viewport(), Qt::LeftButton, {}, Zelle.center());
         }},
        {"Ctrl+Del on the manual 2.1",
         [](TfrmFKPos& F) {
             ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("2.1")}));
             F.grdSummen->setFocus();
             QTest::keyClick(F.grdSummen, Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"quantity stepped up",
         [](TfrmFKPos& F) {
             ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("1.1")}));
             F.speMenge->setFocus();
             QTest::keyClick(F.speMenge, Qt::Key_Up);
         }},
        {"tooth area typed",
         [](TfrmFKPos& F) {
             ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("1.1")}));
             F.DBEdit1->setFocus();
             // The field is not left after typing, so each way out also has to deal with text that
             // may not have reached the record yet.
             QTest::keyClicks(F.DBEdit1, S("11"));
         }},
    };
    enum TWeg { Schliessfeld, Esc, Abbrechen, Ok };
    struct TFall {
        const char* Name;
        TWeg Weg;
        const char* Antwort;  // empty: no question
        bool Bleibt;          // the window stays open, the rows as the change left them
        bool Behalten;        // the change is stored
    };
    // With the four changes above this makes 24 runs. "Ja" at the close box and "OK" end in the
    // same stored state, and "Abbrechen" in the question counts as a return to the window with the
    // change still there.
    const TFall Faelle[] = {
        {"close box, No", Schliessfeld, "No", false, false},
        {"Esc, No", Esc, "No", false, false},
        {"Abbrechen, No", Abbrechen, "No", false, false},
        {"close box, Yes", Schliessfeld, "Yes", false, true},
        {"Abbrechen, Cancel", Abbrechen, "Cancel", true, true},
        {"OK", Ok, "", false, true},
    };
    const QString Frage = S("Sollen die Änderungen noch gespeichert werden ?");
    for (const TAenderung& A : Aenderungen)
        for (const TFall& C : Faelle) {
            SCOPED_TRACE(std::string(A.Name) + ", " + C.Name);
            {
                TTable T;
                T.SetDatabaseName(S("Daruze"));
                T.SetTableName(S("GZSRVPOS.DB"));
                T.Open();
                // Each run starts with an empty table. The loop goes back to the first row after
                // each deletion and ends when none is left.
                for (T.First(); !T.IsEmpty(); T.First())
                    T.Delete();
            }
            auto Gezeigt = ZuschussFensterGezeigt(1, true);
            TfrmFKPos& F = *Gezeigt;
            const QStringList Vorher = Zuschusszeilen();
            A.Tun(F);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(F.isVisible());
            // The state right after the change. It is needed for the case in which the window
            // stays open, where nothing may be put back and nothing added.
            const QStringList Getan = Zuschusszeilen();
            // An empty answer text means that no question is expected, so none is prepared and the
            // list of messages below must be empty.
            if (*C.Antwort)
                ExpectQuestion(S(C.Antwort), Frage);
            switch (C.Weg) {
            case Schliessfeld: F.close(); break;
            // Sent to the control that has the focus, since a grid or an edit could swallow the
            // key before it reaches the window.
            case Esc: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
            case Abbrechen: F.btnCancel->click(); break;
            case Ok: F.btnOK->click(); break;
            }
            QCoreApplication::processEvents();
            // One question at most, whichever way is taken: a cancel button that closes the window
            // must not ask a second time on closing.
            EXPECT_EQ(MsgTexts(), *C.Antwort ? QStringList{Frage} : QStringList());
            EXPECT_EQ(F.isVisible(), C.Bleibt);
            // The rows are joined to one text so that a failure shows both states completely.
            if (C.Bleibt)
                EXPECT_EQ(Zuschusszeilen().join(S(" | ")), Getan.join(S(" | ")));
            else if (C.Behalten)
                EXPECT_NE(Zuschusszeilen().join(S(" | ")), Vorher.join(S(" | ")));
            else
                EXPECT_EQ(Zuschusszeilen().join(S(" | ")), Vorher.join(S(" | ")));
            TestResponder().Reset();
        }
}

TEST_F(KostenFensterTest, AnUnknownClassIsStoredByHandWithABeepAndCountsNothing)
{
    TfrmFKPos F(*Z);
    F.FormShow();
    F.tblPRV.Append();
    F.tblPRV.FieldByName(S("RVNummer")).SetAsString(S("9.9"));
    F.tblPRV.FieldByName(S("Menge")).SetAsFloat(1);
    // Run by hand on the row still being inserted. It accepts a class that is missing from the
    // catalogue, with a beep as the warning, and posts the row.
    F.grdSummenAfterUpdateField(&F.tblPRV.FieldByName(S("RVNummer")));
    EXPECT_EQ(Transkript(), QStringList{S("Beep")});
    ASSERT_TRUE(F.tblPRV.FindKey({Referenz, 0, S("9.9")}));
    EXPECT_TRUE(F.tblPRV.FieldByName(S("Manuell")).AsBoolean());
    // Empty and not 0, because no allowance amount is known for the class; the total below treats
    // it as nothing.
    EXPECT_TRUE(F.tblPRV.FieldByName(S("Summe")).IsNull());
    EXPECT_EQ(Fuss(*F.grdSummen, "Summe"), S("0,00"));

    // The same class again: refused, the row cancelled.
    F.tblPRV.Append();
    F.tblPRV.FieldByName(S("RVNummer")).SetAsString(S("9.9"));
    F.grdSummenAfterUpdateField(&F.tblPRV.FieldByName(S("RVNummer")));
    // The class is still unknown, so it beeps for that again before the beep and the message of
    // the refusal follow.
    EXPECT_EQ(Transkript().mid(1), QStringList({S("Beep"), S("Beep"), S("Position bereits vorhanden !")}));
    EXPECT_EQ(F.tblPRV.State(), dsBrowse);
}

TEST_F(KostenFensterTest, TheAllowanceButtonShowsTheRealWindowWithTheLevelInItsCaption)
{
    KostenFensterRegistrieren(*Z, nullptr);
    Z->Brutto = TBelegBrutto{};
    QString Titel;
    // The window has no changes, so the cancel button closes it without a question and the handler
    // called below can return.
    ModalAntwort<TfrmFKPos> Antwort([&](TfrmFKPos& F) {
        Titel = F.windowTitle();
        F.btnCancel->click();
    });
    Z->btnFestkostenClick();
    EXPECT_EQ(Antwort.Gezeigt, 1);
    EXPECT_TRUE(Titel.startsWith(S("Festzuschuss ("))) << Titel.toStdString();
}

// ---------------------------------------------------------------------------
// Parameter für den Heil- und Kostenplan

TEST_F(KostenFensterTest, EachHkpBoxStoresOneOrZero)
{
    // The boxes are bound to the booking and can write to it only while it is in edit, which is
    // the state the window expects to find.
    Z->tblBuchung.Edit();
    TfrmHKPParam F(*Z);
    const std::pair<TJXDBCheckBox*, const char*> Boxen[] = {
        {F.chbUnfall, "Unfall"},         {F.chbVersorgungsleiden, "Versorgungsleiden"},
        {F.edDirektauszahlung, "Direktauszahlung"}, {F.chbInterims, "Interims"},
        {F.chbIntermediat, "Intermediat"}, {F.chbUnbrauchbar, "Unbrauchbar"},
        {F.chbNEM, "NEM"}};
    for (const auto& [Box, Feld] : Boxen) {
        SCOPED_TRACE(Feld);
        Box->SetChecked(true);
        // Moves the state of the box into the field without posting the booking, so both values
        // can be checked in one and the same edit.
        Z->tblBuchung.UpdateRecord();
        EXPECT_EQ(Z->tblBuchung.FieldByName(QLatin1String(Feld)).AsString(), S("1"));
        // An unticked box has to store "0" and not leave the field empty.
        Box->SetChecked(false);
        Z->tblBuchung.UpdateRecord();
        EXPECT_EQ(Z->tblBuchung.FieldByName(QLatin1String(Feld)).AsString(), S("0"));
    }
    F.spAlter->setValue(42);
    // The spin box writes to the field at once, without the UpdateRecord the boxes need here.
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("Alter")).AsInteger(), 42);
    EXPECT_EQ(F.spAlter->maximum(), 100);
    Z->BefundGeaendert = false;
    // Unlike SetChecked above, Click stands for the user's own click and runs the handler that
    // marks the findings as changed. The mark is lowered first, so it can only come from here.
    F.chbInterims->Click();
    EXPECT_TRUE(Z->BefundGeaendert);
}

TEST_F(KostenFensterTest, OkOfTheHkpParametersPostsTheBookingAndAnyOtherCloseLeavesItInEdit)
{
    KostenFensterRegistrieren(*Z, nullptr);
    // It stops after its one window, so it cannot answer the second one below although it is still
    // alive then.
    ModalAntwort<TfrmHKPParam> Ok([&](TfrmHKPParam& F) {
        EXPECT_EQ(int(F.HelpContext), 87);
        F.chbUnfall->SetChecked(true);
        Speichern(F, "hkp_parameter.png");
        F.btnOk->click();
    });
    Z->btnHKPParamClick();
    EXPECT_EQ(Ok.Gezeigt, 1);
    EXPECT_EQ(Z->tblBuchung.State(), dsBrowse);
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("Unfall")).AsString(), S("1"));

    ModalAntwort<TfrmHKPParam> Schliessen([&](TfrmHKPParam& F) {
        F.chbNEM->SetChecked(true);
        // Neither OK nor a cancel button, but the plain closing of the window. The booking is not
        // posted and not cancelled either; the caller gets it back in edit with the ticked box.
        F.close();
    });
    Z->btnHKPParamClick();
    EXPECT_EQ(Schliessen.Gezeigt, 1);
    EXPECT_EQ(Z->tblBuchung.State(), dsEdit);
    // The box was ticked but not yet written to its field, so this is needed before the value can
    // be read. The result shows that closing did not throw the user's choice away.
    Z->tblBuchung.UpdateRecord();
    EXPECT_EQ(Z->tblBuchung.FieldByName(S("NEM")).AsString(), S("1"));
}

}  // namespace
