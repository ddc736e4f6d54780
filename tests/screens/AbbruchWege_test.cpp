// Windows whose input is plain (numbers, names, choices, check boxes) and
// that store or start something only on their OK: after a change typed or
// chosen as a user makes it, the close box and Esc end the window as its
// "Abbrechen" does, with the cancel result and nothing stored or started.
// A window that starts its work only in its OK handler, which ends it with
// its own result, has started nothing when it ends with the cancel result.
#include "tests/programsupport/PlanScreenFixture.h"

#include "catalogue/TdlgArtikelPreise.h"
#include "catalogue/TdlgDsExport.h"
#include "catalogue/TdlgZahl.h"
#include "catalogue/TfrmLeistung.h"
#include "core/TdlgUsername.h"
#include "core/TfrmBackup.h"
#include "core/TfrmMailVersenden.h"
#include "costing/TdlgBelegSplit.h"
#include "costing/TdlgTechNummer.h"
#include "documents/DruckAuswahl.h"
#include "documents/FormularAuswahl.h"
#include "documents/VersandAuswahl.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanBilder.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"
#include "plan/TdlgPlanJumListe.h"
#include "plan/TdlgPosListe.h"
#include "plan/TdlgTKWahl.h"
#include "plan/TfrmGzs.h"
#include "platform/engine/TTable.h"
#include "tests/screens/Knoepfe.h"
#include "tests/support/MsgScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

// Runs a table of windows through three ways out and compares, as text, what the caller is left
// with against the text expected after a cancel. Each TFenster entry brings the blocking call that
// opens the window, the user's change and the expected text. Lauf starts a timer before that call;
// the timer fires inside the window's modal loop, makes the change and takes the way out, so that
// the call returns. The test body repeats this for each window and way. The values of TWeg index
// WegName, so both must keep the same order.
enum TWeg { Abbrechen, Schliessfeld, Esc };
const char* const WegName[] = {"Abbrechen", "Schließfeld", "Esc"};

// Keys into the focused control, as the user types them.
void Tippen(QWidget& Fenster, const QString& Text)
{
    // The focus counts only when it lies in this window; otherwise the keys go to the window
    // itself and not to a control of the plan screen behind it.
    QWidget* Fokus = QApplication::focusWidget();
    QTest::keyClicks(Fokus && Fokus->window() == &Fenster ? Fokus : &Fenster, Text);
}

void Fokus(QWidget* Steuer)
{
    Steuer->setFocus();
    // Delivers the pending focus events before the next key is sent, since Tippen looks up the
    // focused control.
    QCoreApplication::processEvents();
}

// The stored rows of a table file, as a second reader sees them.
QStringList Gespeichert(const QString& Datenbank, const QString& Tabelle)
{
    // A table object of its own reads the stored rows instead of another table's edit buffer. Each
    // row becomes one tab-separated line, so fields "A" and "2" give "A\t2", and a change in any
    // field changes the text.
    TTable Leser;
    Leser.SetDatabaseName(Datenbank);
    Leser.SetTableName(Tabelle);
    Leser.ReadOnly = true;
    Leser.Open();
    QStringList Zeilen;
    for (Leser.First(); !Leser.Eof(); Leser.Next()) {
        QStringList Werte;
        for (int i = 0; i < Leser.FieldCount(); ++i)
            Werte << Leser.Fields(i).AsString();
        Zeilen << Werte.join(QLatin1Char('\t'));
    }
    return Zeilen;
}

// One window: Oeffnen shows it modally as its caller does and returns what
// the caller is left with (the result and whatever the window hands back or
// stores); Aendern types or chooses in the shown window.
struct TFenster {
    const char* Name;
    // Must return only after the modal loop has ended. It is called once per way out, so it has to
    // build its window and its starting values anew each time.
    std::function<QString()> Oeffnen;
    // May be empty; Lauf then leaves the window without changing anything.
    std::function<void(QWidget&)> Aendern;
    // What the caller is left with after a cancel.
    QString Soll;
};

class AbbruchWegeTest : public PlanScreenTest {
protected:
    void SetUp() override
    {
        PlanScreenTest::SetUp();
        Plan = &CreateForm();
        Plan->show();
    }

    // Runs the window's opening; once it is up, changes it and leaves it the
    // way given. "bleibt offen" when the window stayed after that way.
    QString Lauf(const TFenster& F, TWeg Weg, bool& Verlassen)
    {
        // Stays false when "Abbrechen" is asked for and the window has no such button; the test
        // then skips the comparison.
        Verlassen = false;
        bool Bleibt = false, Gesehen = false;
        // Becomes null if the window is destroyed on its way out, so the check after the exit does
        // not touch a dead widget.
        QPointer<QWidget> Gezeigt;
        QTimer Warten;
        QObject::connect(&Warten, &QTimer::timeout, [&] {
            QWidget* Modal = QApplication::activeModalWidget();
            // Ticks before the window is up do nothing and the timer keeps running; once a window
            // has been taken, a further tick must not handle it or another one again.
            if (!Modal || Gezeigt)
                return;
            Gezeigt = Modal;
            Gesehen = true;
            // Stopped before events are processed below, as those would otherwise let the timer
            // fire again in the middle of the change.
            Warten.stop();
            Modal->activateWindow();
            // The window must be the active one, or QApplication::focusWidget() would not give a
            // control inside it and typed keys would miss their target.
            QApplication::setActiveWindow(Modal);
            QCoreApplication::processEvents();
            if (F.Aendern)
                F.Aendern(*Modal);
            switch (Weg) {
            case Abbrechen:
                if (QAbstractButton* Knopf = Knoepfe::Abbrechen(*Modal)) {
                    Verlassen = true;
                    QTest::mouseClick(Knopf, Qt::LeftButton);
                }
                break;
            case Schliessfeld:
                Verlassen = true;
                // Passes through the window's close event, as a click on the close box does.
                Modal->close();
                break;
            case Esc: {
                Verlassen = true;
                QWidget* Fokus = QApplication::focusWidget();
                // Esc goes to the focused control first, as on the keyboard. A control that
                // consumes the key keeps the window open, and that is then reported.
                QTest::keyClick(Fokus && Fokus->window() == Modal ? Fokus : Modal, Qt::Key_Escape);
                break;
            }
            }
            QCoreApplication::processEvents();
            if (Gezeigt && Gezeigt->isVisible()) {
                // A window still visible counts as "bleibt offen" only if a way out was really
                // tried; without a cancel button it is still up simply because nothing was
                // pressed.
                Bleibt = Verlassen;
                if (auto* D = qobject_cast<QDialog*>(Gezeigt.data()))
                    D->QDialog::done(QDialog::Rejected);
            }
        });
        // Has to run before Oeffnen, which blocks until the window is gone.
        Warten.start(1);
        const QString Ausgang = F.Oeffnen();
        Warten.stop();
        EXPECT_TRUE(Gesehen) << F.Name << " zeigt kein Fenster";
        // Expected texts begin with a result number, so "bleibt offen" can match none of them and
        // the comparison fails.
        return Bleibt ? QStringLiteral("bleibt offen") : Ausgang;
    }

    static QString Ergebnis(int Result, const QString& Rest = {})
    {
        // The rest is added only when there is one: result 7 with "T1" gives "7 | T1", with an
        // empty rest just "7".
        return QString::number(Result) + (Rest.isEmpty() ? QString() : QStringLiteral(" | ") + Rest);
    }

    TfrmGzs* Plan = nullptr;
};

TEST_F(AbbruchWegeTest, CloseBoxAndEscEndAWindowAsItsCancelDoes)
{
    QWidget* Eigner = Plan;
    TPlanSitzung& S = *Plan->Sitzung;
    // A plan-factory window, shown as the plan screen shows it.
    const auto AusDerFabrik = [&S](const char* Klasse, std::function<void(TPlanDialog&)> Vorbereiten = {}) {
        // Klasse and Vorbereiten are captured by value because the returned function is called
        // long after this one has ended; the session is held by reference and belongs to the plan
        // form.
        return [&S, Klasse, Vorbereiten] {
            auto Dialog = S.Dialoge.Erzeugen(QLatin1String(Klasse));
            if (Vorbereiten)
                Vorbereiten(*Dialog);
            return Ergebnis(Dialog->ShowModal());
        };
    };
    const QString Artikel = QStringLiteral("VozevaRaved"), Praxis = QStringLiteral("Daruze");
    const QString Abbruch = Ergebnis(mrCancel);
    // The expected texts, including the stored rows of the article tables, are read while this
    // table is built, before the first window opens. A row stored on one way therefore also shows
    // on the ways after it.
    const TFenster Fenster[] = {
        {"TdlgZahl",
         [&] {
             TdlgZahl Zahl(Eigner);
             double Menge = 2;
             const int R = Zahl.AskQuantity(QStringLiteral("Menge:"), Menge);
             return Ergebnis(R, QString::number(Menge));
         },
         [](QWidget& W) { Tippen(W, QStringLiteral("7")); }, Ergebnis(mrCancel, QStringLiteral("2"))},
        // Its close counts as "Modellguss" (0), as the caller reads it.
        {"TdlgTKWahl",
         [&S] {
             auto Dialog = S.Dialoge.Erzeugen(QStringLiteral("TdlgTKWahl"));
             const int R = Dialog->ShowModal();
             // Read while Dialog still exists, because the choice is a field of the window and not
             // a value handed back.
             return Ergebnis(R, QString::number(static_cast<TdlgTKWahl*>(Dialog->Widget())->Versorgung));
         },
         [](QWidget& W) { Fokus(static_cast<TdlgTKWahl&>(W).btnWurzelstiftkappen); },
         Ergebnis(mrCancel, QStringLiteral("0"))},
        {"TdlgTechNummer",
         [&] {
             TdlgTechNummer Abfrage(&H->tblAdressen, Eigner);
             QString Techniker = QStringLiteral("T1");
             const int R = Abfrage.Execute(QStringLiteral("Techniker-Nummer:"), Techniker, false);
             return Ergebnis(R, Techniker);
         },
         [](QWidget& W) { Tippen(W, QStringLiteral("X")); }, Ergebnis(mrCancel, QStringLiteral("T1"))},
        {"TdlgArtikelPreise",
         [&] {
             TdlgArtikelPreise Dialog(Eigner);
             const int R = Dialog.ShowModal();
             return Ergebnis(R, Gespeichert(Artikel, QStringLiteral("ARTIKEL.DB")).join(QLatin1Char('\n')));
         },
         [](QWidget& W) {
             auto& D = static_cast<TdlgArtikelPreise&>(W);
             D.cbPreisAuf->setCurrentIndex(1);
             // The focus has to move from the choice to the edit first, since Tippen writes into
             // whatever has it.
             Fokus(D.edAenderung);
             Tippen(W, QStringLiteral("10"));
         },
         Ergebnis(mrCancel, Gespeichert(Artikel, QStringLiteral("ARTIKEL.DB")).join(QLatin1Char('\n')))},
        {"TdlgZaArtikelPreise",
         [&] {
             TdlgZaArtikelPreise Dialog(Eigner);
             const int R = Dialog.ShowModal();
             return Ergebnis(R, Gespeichert(Praxis, QStringLiteral("ZAARTIKEL.DB")).join(QLatin1Char('\n')));
         },
         [](QWidget& W) {
             auto& D = static_cast<TdlgZaArtikelPreise&>(W);
             D.cbPreisAuf->setCurrentIndex(1);
             Fokus(D.edAenderung);
             Tippen(W, QStringLiteral("10"));
         },
         Ergebnis(mrCancel, Gespeichert(Praxis, QStringLiteral("ZAARTIKEL.DB")).join(QLatin1Char('\n')))},
        {"TdlgUsername",
         [&] {
             TdlgUsername Anmeldung(Eigner);
             QString Name = QStringLiteral("ALT"), Kennwort = QStringLiteral("alt");
             // Login only says yes or no, so its answer is mapped to a result code to fit the
             // common comparison. Name and password must still hold what was passed in, not the
             // typed "NEU".
             const bool Ok = Anmeldung.Login(Name, Kennwort);
             return Ergebnis(Ok ? mrOk : mrCancel, Name + QLatin1Char('/') + Kennwort);
         },
         [](QWidget& W) { Tippen(W, QStringLiteral("NEU")); }, Ergebnis(mrCancel, QStringLiteral("ALT/alt"))},
        {"TdlgDsExport",
         [&] {
             // Declared before the dialog that is given its address, so it is destroyed after it.
             TfrmLeistung Leistung(Eigner);
             Leistung.Vorbereiten();
             TdlgDsExport Dialog(&Leistung, Eigner);
             const int R = Dialog.ShowModal();
             return Ergebnis(R, Gespeichert(Artikel, QStringLiteral("ARTIKEL.DB")).join(QLatin1Char('\n')));
         },
         [](QWidget& W) {
             auto& D = static_cast<TdlgDsExport&>(W);
             QTest::mouseClick(D.chbBEL1, Qt::LeftButton);
             QTest::mouseClick(D.cbp11, Qt::LeftButton);
         },
         Ergebnis(mrCancel, Gespeichert(Artikel, QStringLiteral("ARTIKEL.DB")).join(QLatin1Char('\n')))},
        {"TdlgBelegSplit",
         [&] {
             TdlgBelegSplit Split(Eigner);
             TBelegSplitAuswahl Auswahl{};
             // Only entry 0 is set here. The expected text has a second 1 further on, so an entry
             // set by Execute itself belongs to what a cancel leaves behind.
             Auswahl[0] = true;
             const int R = Split.Execute(Auswahl);
             QString Bytes;
             // One digit per entry, entry 0 first, so a single changed entry shows at its place in
             // the text.
             for (const bool B : Auswahl)
                 Bytes += B ? QLatin1Char('1') : QLatin1Char('0');
             return Ergebnis(R, Bytes);
         },
         [](QWidget& W) { QTest::mouseClick(static_cast<TdlgBelegSplit&>(W).chbBeleg[1], Qt::LeftButton); },
         Ergebnis(mrCancel, QStringLiteral("100000000100000000000"))},
        {"TdlgFormularAuswahl", AusDerFabrik("TdlgFormularAuswahl"),
         [](QWidget& W) { QTest::mouseClick(static_cast<TdlgFormularAuswahl&>(W).chbFormular01, Qt::LeftButton); },
         Abbruch},
        {"TdlgDruckAuswahl", AusDerFabrik("TdlgDruckAuswahl"),
         [](QWidget& W) { Fokus(static_cast<TdlgDruckAuswahl&>(W).BitBtn2); }, Abbruch},
        {"TdlgVersandAuswahl", AusDerFabrik("TdlgVersandAuswahl"),
         [](QWidget& W) { Fokus(static_cast<TdlgVersandAuswahl&>(W).BitBtn2); }, Abbruch},
        {"TdlgPosListe", AusDerFabrik("TdlgPosListe"),
         [](QWidget& W) {
             QComboBox* Typ = static_cast<TdlgPosListe&>(W).cbArtikelTyp;
             Fokus(Typ);
             QTest::keyClick(Typ, Qt::Key_Down);
         },
         Abbruch},
        {"TdlgPlanJumListe", AusDerFabrik("TdlgPlanJumListe"),
         [](QWidget& W) { QTest::mouseClick(static_cast<TdlgPlanJumListe&>(W).chbObligat, Qt::LeftButton); },
         Abbruch},
        {"TdlgGeraetWahl",
         AusDerFabrik("TdlgGeraetWahl",
                      [](TPlanDialog& D) {
                          // Filled before the window is shown; with two devices the Down key has
                          // an entry to move to.
                          static_cast<TGeraetWahlDialog&>(D).Geraete = {QStringLiteral("Kamera"),
                                                                        QStringLiteral("Scanner")};
                      }),
         [](QWidget& W) {
             auto* Liste = W.findChild<QListWidget*>();
             Fokus(Liste);
             QTest::keyClick(Liste, Qt::Key_Down);
         },
         Abbruch},
        {"TfrmBackup",
         [&] {
             TfrmBackup Sicherung(Eigner);
             Sicherung.ShowPage(QStringLiteral("Backup"));
             const int R = Sicherung.ShowModal();
             // A backup still running after the cancel adds "läuft" to the text, which then no
             // longer equals the bare cancel result.
             return Ergebnis(R, Sicherung.Busy() ? QStringLiteral("läuft") : QString());
         },
         {}, Abbruch},
        {"TfrmMailVersenden",
         [&] {
             TfrmMailVersenden Status(Eigner);
             Status.lblStatus->setText(QStringLiteral("Verbindung wird hergestellt..."));
             return Ergebnis(Status.ShowModal());
         },
         {}, Abbruch},
    };
    for (const TFenster& F : Fenster) {
        SCOPED_TRACE(F.Name);
        QStringList Wege;
        for (const TWeg Weg : {Abbrechen, Schliessfeld, Esc}) {
            SCOPED_TRACE(WegName[Weg]);
            // Clears what an earlier way left behind, so that the check after the run concerns
            // this way alone.
            TestResponder().Reset();
            bool Verlassen = false;
            const QString Ausgang = Lauf(F, Weg, Verlassen);
            ExpectNothingAsked();
            if (!Verlassen)
                continue;  // no cancel button
            // WegName holds UTF-8 bytes, as in "Schließfeld", so the name is decoded and not taken
            // as Latin-1.
            Wege << QString::fromUtf8(WegName[Weg]);
            EXPECT_EQ(Ausgang.toStdString(), F.Soll.toStdString());
        }
        // Prints the ways really taken; a window without a cancel button shows only "Schließfeld,
        // Esc".
        std::cout << F.Name << ": " << Wege.join(QStringLiteral(", ")).toStdString() << "\n";
    }
}

}  // namespace
