// The jumbo update window the host opens after the plan screen, on a copy of
// the demonstration folder and its factory catalogue, with the host's tables
// open as they are while the plan screen shows.
#include "catalogue/TdlgGzsJumboUpdate.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TSession.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "plan/TfrmGzs.h"
#include "tests/programsupport/PlanFixture.h"
#include "tests/support/MsgScript.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
const QString CR(QChar(13));
const QString Eingespielt = QStringLiteral(
    "Der Jumbo Update-Assistent wurde erfolgreich abgeschlossen!\r\rDer aktuelle Stand der Jumbos wurde eingespielt.");

// A host that opens the real jumbo update window, or runs Window in its place.
class JumboHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    std::function<void()> Window;

protected:
    void ShowJumboUpdate() override
    {
        Calls << QStringLiteral("JumboUpdate");
        if (Window)
            Window();
        else
            TfrmMain::ShowJumboUpdate();
    }
};

class HostJumboUpdateTest : public PlanSessionTest {
protected:
    JumboHost& StartedHost()
    {
        if (!QFileInfo::exists(Werk()))
            CopyDemoFolder();
        Host = std::make_unique<JumboHost>(QStringList());
        frmMain = Host.get();
        Settings.DatenPfad = DataDir();
        QString Failed;
        Host->OpenTables(Failed);
        EXPECT_TRUE(Failed.isEmpty()) << Failed.toStdString();
        Host->Calls.clear();
        Host->PlanResult = mrCancel;
        Host->CatalogUpdateRequested = true;
        return static_cast<JumboHost&>(*Host);
    }
    QString Werk() const { return DataDir() + QStringLiteral("/NeueGzsDb"); }

    // Rows of a table of the data folder (or a folder) whose field holds the value.
    static int Anzahl(const QString& Datenbank, const QString& Tabelle, const QString& Feld, const QString& Wert)
    {
        TTable T;
        T.SetDatabaseName(Datenbank);
        T.SetTableName(Tabelle);
        T.Open();
        int N = 0;
        for (T.First(); !T.Eof(); T.Next())
            N += T.FieldByName(Feld).AsString() == Wert ? 1 : 0;
        return N;
    }
    static int Anzahl(TTable& T, const QString& Feld, const QString& Wert)
    {
        int N = 0;
        for (T.First(); !T.Eof(); T.Next())
            N += T.FieldByName(Feld).AsString() == Wert ? 1 : 0;
        return N;
    }
};

// Presses "&Alle kopieren" in the open window once its first activation is
// through, with the day's support password taken as given; a window the
// take-over left open is closed, so the test never hangs.
void AlleKopierenImFenster()
{
    auto* Poll = new QTimer;
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll] {
        TdlgGzsJumboUpdate* F = dlgGzsJumboUpdate;
        if (!F || !F->isVisible() || MsgTexts().size() < 2)
            return;
        Poll->stop();
        Poll->deleteLater();
        F->SupportPasswortFragen = [] { return true; };
        ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Soll der Kopiervorgang jetzt gestartet werden?"));
        ExpectQuestion(QStringLiteral("OK"), QStringLiteral("wurde eingespielt"));
        F->btnAlleKopieren->click();
        if (dlgGzsJumboUpdate == F && F->isVisible() && F->Ergebnis != 1)
            F->btnSchliessen->click();
    });
    Poll->start(10);
}
}  // namespace

// The host's catalogue tables, the plan screen and the catalogue module let
// go of the catalogue for the window: the whole factory catalogue is taken
// over, and the host reads it through its tables again.
TEST_F(HostJumboUpdateTest, TheTakeOverAfterThePlanScreenReplacesTheCatalogueTheHostHeldOpen)
{
    CopyDemoFolder();
    Anhaengen(Werk(), QStringLiteral("GZSJUMSYM.DB"),
              {{"Counter", 9401}, {"Beschreibung", "Nur im Werk"}, {"Gruppe", 1}, {"Position", 1},
               {"LinkDraufsicht", 9401}, {"LinkSymbol", 9401}});
    Anhaengen(Werk(), QStringLiteral("ARTIKEL.DB"), {{"Liste", 1}, {"Nummer", "W9401"}, {"Bezeichnung", "Werksleistung"}});
    JumboHost& H = StartedHost();
    ASSERT_TRUE(H.tblArtikel.Active());
    ASSERT_NE(GzsDB, nullptr);
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Herzlich Willkommen zum Jumbo Update-Assistenten"));
    ExpectQuestion(QStringLiteral("OK"), QStringLiteral("Der Jumbo Update-Assistent hat 1 neue Jumbos gefunden."));
    AlleKopierenImFenster();
    H.ZeigeGZS();

    EXPECT_EQ(H.Calls, QStringList({"ShowPlanScreen", "SaveBooking(0)", "JumboUpdate", "OpenTables"}));
    EXPECT_TRUE(MsgTexts().contains(Eingespielt)) << MsgTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Anzahl(QStringLiteral("Daruze"), QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("Beschreibung"),
                     QStringLiteral("Nur im Werk")),
              1);
    // The host's own tables are open again and read the new catalogue.
    EXPECT_EQ(frmGzs, nullptr);
    EXPECT_NE(GzsDB, nullptr);
    for (TTable* T : {&H.tblArtikel, &H.tblArtSplit, &H.tblTitel, &H.tblTiZeil, &H.tblParam, &H.tblZugriff})
        EXPECT_TRUE(T->Active()) << T->TableName().toStdString();
    EXPECT_EQ(Anzahl(H.tblArtikel, QStringLiteral("Nummer"), QStringLiteral("W9401")), 1);
    EXPECT_EQ(H.ExitCode, -1);
}

// Whatever the window did, the host's tables come back; an error is shown,
// and a table that cannot be opened again is told with the engine's reason
// and ends the program.
TEST_F(HostJumboUpdateTest, AfterTheWindowTheHostsTablesComeBackAndErrorsAreShown)
{
    const QString NichtGeoeffnet = QStringLiteral("Einige Tabellen konnten nicht geöffnet werden!") + CR +
                                   QStringLiteral("Tabelle <TerBesch.db>") + CR +
                                   QStringLiteral("Tabelle TerBesch.db nicht gefunden.") + CR +
                                   QStringLiteral("Das Programm wird jetzt beendet!") + CR +
                                   QStringLiteral("Bitte versuchen Sie dann, es erneut zu starten.");
    struct Fall {
        const char* Name;
        bool Wirft, TabelleFehlt;
        QStringList Meldungen;
        int ExitCode;
    };
    const Fall Faelle[] = {
        {"the window raises", true, false, {QStringLiteral("Tabelle GZSJUMSYM.DB ist gesperrt.")}, -1},
        {"a table is gone", false, true, {NichtGeoeffnet}, 1},
    };
    for (const Fall& C : Faelle) {
        SCOPED_TRACE(C.Name);
        JumboHost& H = StartedHost();
        H.Window = [&C, &H] {
            // The window sees the host's tables closed.
            EXPECT_FALSE(H.tblArtikel.Active());
            EXPECT_FALSE(H.tblTitel.Active());
            EXPECT_EQ(GzsDB, nullptr);
            if (C.TabelleFehlt) {
                TSession Session;
                TDatabase Db(&Session);
                Db.SetDatabaseName(QStringLiteral("X"));
                Db.SetDirectory(Settings.DatenPfad);
                Db.DeleteTable(QStringLiteral("TERBESCH.DB"));
            }
            if (C.Wirft)
                throw Exception(QStringLiteral("Tabelle GZSJUMSYM.DB ist gesperrt."));
        };
        H.ZeigeGZS();
        EXPECT_EQ(MsgTexts(), C.Meldungen) << MsgTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(H.ExitCode, C.ExitCode);
        if (C.ExitCode < 0) {
            EXPECT_EQ(H.Calls, QStringList({"ShowPlanScreen", "SaveBooking(0)", "JumboUpdate", "OpenTables"}));
            EXPECT_TRUE(H.tblArtikel.Active());
            EXPECT_TRUE(H.tblTerBesch.Active());
        } else {
            EXPECT_EQ(H.Calls, QStringList({"ShowPlanScreen", "SaveBooking(0)", "JumboUpdate",
                                            "OpenTables failed TerBesch.db", "End(1)"}));
            EXPECT_FALSE(H.dbDental.Connected());
        }
        delete GzsDB;
        GzsDB = nullptr;
        Host.reset();
        frmMain = nullptr;
        TestResponder().Reset();
    }
}
