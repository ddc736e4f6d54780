// Every window the program can show, opened at its own size on a screen of
// 1600 × 1000 with the program's font, page by page: no caption, tab, column
// title (also scrolled sideways), combo or list entry, calendar heading, or
// number, date or time in a grid may be cut, and amounts stand right-aligned. A picture of each window and page goes to the folder named
// by QUORBEL_FENSTER_BILDER, else to Testing/Fenster under the build tree.
// On the same windows every button a user can press must be answered, and
// the help button and F1 ask for help on the window's own topic. With
// QUORBEL_FENSTER_LAUT set, each window outside the plan screen's factory is
// named as it opens, to find one that does not let go. Each window is owned
// by the window it was opened from, so it can never fall behind it.
#include "lib/kalvorutil/data/TempTbl.h"
#include "tests/screens/FensterGang.h"
#include "tests/screens/Knoepfe.h"
#include "tests/screens/TextPlatz.h"

#include "catalogue/TdlgArtikelImport.h"
#include "catalogue/TdlgArtikelPreise.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "catalogue/TdlgDsExport.h"
#include "catalogue/TdlgGzsDatenAssi1.h"
#include "catalogue/TdlgGzsJumboUpdate.h"
#include "catalogue/TdlgJZImport.h"
#include "catalogue/TdlgTitelSuchen.h"
#include "catalogue/TdlgUpdateAssi1.h"
#include "catalogue/TdlgUpdateAssi2.h"
#include "catalogue/TdlgZahl.h"
#include "catalogue/TfrmGzsGrafik.h"
#include "catalogue/TfrmLeistung.h"
#include "catalogue/TfrmMaterial.h"
#include "catalogue/TfrmSymbole.h"
#include "catalogue/TfrmZaLeistung.h"
#include "core/TdlgFileCopyProgress.h"
#include "core/TdlgFragen.h"
#include "core/TdlgPdxRepairRefCheck.h"
#include "core/TdlgSuchen.h"
#include "core/TdlgUsername.h"
#include "core/TfrmBackup.h"
#include "core/TfrmMailVersenden.h"
#include "costing/Preisspiegel.h"
#include "costing/TdlgTechNummer.h"
#include "patients/TAdressenFrm.h"
#include "patients/TdlgPatinfoTexte.h"
#include "patients/TfrmMail.h"
#include "patients/TfrmPatRecallDoit.h"
#include "patients/TfrmPatRecallSMS.h"
#include "patients/TfrmVddsMail.h"
#include "patients/TfrmVerbindung.h"
#include "patients/TfrmVerbindungLocal.h"
#include "repair/TdlgPdxRep.h"
#include "repair/TdlgPdxRepair.h"
#include "repair/TdlgPdxRepairFinishBackup.h"
#include "core/ExecutableName.h"
#include "core/PrintReport.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/DataAware.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "lib/kalvorutil/data/_DBRadio.h"
#include "platform/engine/TTable.h"
#include "plan/PlanBilder.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanLayout.h"
#include "plan/PlanSitzung.h"
#include "plan/TdlgMaterial.h"
#include "plan/TfrmGzs.h"
#include "patients/TdlgPatientDaten.h"
#include "patients/TdlgPatientSuchen.h"
#include "platform/help/HelpContext.h"
#include "platform/help/HelpService.h"
#include "tests/support/MsgScript.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

const char* TestPlatform()
{
    return "offscreen:configfile=" QUORBEL_SOURCE_DIR "/tests/screens/Bildschirm.json";
}

namespace {

QString BilderOrdner(const QString& Ausgabe)
{
    QString Ordner = qEnvironmentVariable("QUORBEL_FENSTER_BILDER");
    if (Ordner.isEmpty())
        Ordner = QStringLiteral(QUORBEL_FENSTER_BILDER_STANDARD);
    Ordner += QLatin1Char('/') + Ausgabe;
    QDir().mkpath(Ordner);
    return Ordner;
}

QString Dateiname(QString Name)
{
    static const QRegularExpression Fremd(QStringLiteral("[^A-Za-z0-9ÄÖÜäöüß_.-]+"));
    return Name.replace(Fremd, QStringLiteral("_"));
}

// A finding without its measures: window, control and text.
QString Schluessel(const QString& Befund)
{
    static const QRegularExpression Masse(QStringLiteral(" › braucht \\d+.*$"));
    return QString(Befund).remove(Masse);
}

// The open work: one finding per line, without its measures; "#" starts a comment.
QStringList OffeneArbeit(const char* Name)
{
    QFile Datei(QStringLiteral(QUORBEL_SOURCE_DIR "/tests/screens/") + QLatin1String(Name));
    QStringList Liste;
    if (!Datei.open(QIODevice::ReadOnly))
        return Liste;
    for (const QString& Zeile : QString::fromUtf8(Datei.readAll()).split(QLatin1Char('\n')))
        if (!Zeile.trimmed().isEmpty() && !Zeile.startsWith(QLatin1Char('#')))
            Liste << Zeile.trimmed();
    return Liste;
}

QStringList OffeneTexte()
{
    return OffeneArbeit("offene-texte.txt");
}

QStringList OffeneKnoepfe()
{
    return OffeneArbeit("offene-knoepfe.txt");
}

// What each edition's run found, for the check that the open list is current.
std::map<QString, QStringList>& Gefunden()
{
    static std::map<QString, QStringList> Je;
    return Je;
}

// The same for buttons nothing answers and help not asked as it should be.
std::map<QString, QStringList>& KnoepfeGefunden()
{
    static std::map<QString, QStringList> Je;
    return Je;
}

// The window that owns Fenster: the one the window system keeps it above,
// else the window of its parent; nullptr for a window of its own.
QWidget* Eigner(const QWidget& Fenster)
{
    if (const QWindow* Handle = Fenster.windowHandle())
        if (const QWindow* Ueber = Handle->transientParent())
            for (QWidget* W : QApplication::topLevelWidgets())
                if (W->windowHandle() == Ueber)
                    return W;
    return Fenster.parentWidget() ? Fenster.parentWidget()->window() : nullptr;
}

QString FensterName(const QWidget* Fenster)
{
    if (!Fenster)
        return QStringLiteral("niemandem");
    return Fenster->objectName() + QStringLiteral(" \"") + Fenster->windowTitle() + QLatin1Char('"');
}

// The topic a caller may give the window before showing it; nullptr for a
// window that has none.
THelpContext* HilfeKontext(QWidget& Fenster)
{
    if (auto* Form = dynamic_cast<TForm*>(&Fenster))
        return &Form->HelpContext;
    return nullptr;
}

// What the help system is asked for with a window's topic: the contents for
// 9999, as the host answers that number, else the topic of the number.
QString Anfrage(int Kontext)
{
    return Kontext == 9999 ? QStringLiteral("contents") : QStringLiteral("context: %1").arg(Kontext);
}

class FensterTexteTest : public FensterGang {
protected:
    void SetUp() override
    {
        FensterGang::SetUp();
        Ordner = BilderOrdner(QLatin1String(Programm()));
    }

    // Checks the shown window, then every page of each of its page controls
    // (pages within pages too), and keeps a picture of each.
    void Pruefen(QWidget& Fenster, const QString& Name, std::set<QTabWidget*>& Erledigt)
    {
        QCoreApplication::processEvents();
        Befunde << TextPlatz::Befunde(Fenster, Name);
        Befunde << TextPlatz::LinksBuendigeBetraege(Fenster, Name);
        for (const QString& Befund : Knoepfe::Taube(Fenster, Basis))
            if (!KnopfBefunde.contains(Befund))
                KnopfBefunde << Befund;
        Fenster.grab().save(Ordner + QLatin1Char('/') + Dateiname(Name) + QStringLiteral(".png"));
        ++Geprueft;
        for (QTabWidget* Seiten : Fenster.findChildren<QTabWidget*>()) {
            if (!Seiten->isVisible() || Erledigt.count(Seiten))
                continue;
            Erledigt.insert(Seiten);
            const int Vorher = Seiten->currentIndex();
            for (int i = 0; i < Seiten->count(); ++i) {
                if (i == Vorher || !Seiten->isTabVisible(i) || !Seiten->isTabEnabled(i))
                    continue;
                Seiten->setCurrentIndex(i);
                Pruefen(Fenster, Name + QStringLiteral(" › ") + Seiten->tabText(i).remove(QLatin1Char('&')),
                        Erledigt);
                if (!Fenster.isVisible())
                    return;  // a page sent the window away
            }
            Seiten->setCurrentIndex(Vorher);
            QCoreApplication::processEvents();
        }
        // An assistant's steps likewise, each shown as its own page.
        for (QStackedWidget* Stapel : Fenster.findChildren<QStackedWidget*>()) {
            if (!Stapel->isVisible() || qobject_cast<QTabWidget*>(Stapel->parentWidget()) || Gestapelt.count(Stapel))
                continue;
            Gestapelt.insert(Stapel);
            const int Vorher = Stapel->currentIndex();
            for (int i = 0; i < Stapel->count(); ++i) {
                if (i == Vorher)
                    continue;
                Stapel->setCurrentIndex(i);
                Pruefen(Fenster, Name + QStringLiteral(" › Seite %1").arg(i + 1), Erledigt);
                if (!Fenster.isVisible())
                    return;  // a step sent the window away
            }
            Stapel->setCurrentIndex(Vorher);
            QCoreApplication::processEvents();
        }
    }
    // The steps walked in the window being checked.
    std::set<QStackedWidget*> Gestapelt;

    // Von names the window the program opens Fenster from when that is not
    // the plan screen: the window the test made it for without showing it.
    void FensterPruefen(QWidget& Fenster, const QString& Name, bool Seiten = true, QWidget* Von = nullptr) override
    {
        std::set<QTabWidget*> Erledigt;
        Gestapelt.clear();
        if (!Seiten) {
            for (QTabWidget* T : Fenster.findChildren<QTabWidget*>())
                Erledigt.insert(T);
            for (QStackedWidget* S : Fenster.findChildren<QStackedWidget*>())
                Gestapelt.insert(S);
        }
        // The user works in the plan screen when a window opens from it.
        const bool Hauptfenster = &Fenster == Plan || &Fenster == static_cast<QWidget*>(H);
        if (!Hauptfenster && !Fenster.isVisible() && Plan)
            Aktivieren(*Plan);
        if (Besucher) {
            // The plan screen and the host keep their own guard.
            if (!Hauptfenster) {
                Fenster.show();
                Besucher(Fenster, Name);
            }
            return;
        }
        Fenster.show();
        if (!Hauptfenster)
            EignerPruefen(Fenster, Name, Von ? Von : Plan.data());
        Basis = Name;
        TitelPruefen(Fenster, Name);
        Pruefen(Fenster, Name, Erledigt);
        HilfePruefen(Fenster, Name);
    }

    // A window shown over another belongs to it: the window system keeps it
    // above the window it was opened from.
    void EignerPruefen(QWidget& Fenster, const QString& Name, QWidget* Von)
    {
        QCoreApplication::processEvents();
        QWidget* Ist = Eigner(Fenster);
        if (Ist != Von)
            Eignerfehler << Name + QStringLiteral(" gehört ") + FensterName(Ist) + QStringLiteral(" statt ") +
                                FensterName(Von);
        ++EignerGeprueft;
    }

    // The title in the title bar's bold font, beside the bar's icon and
    // buttons, must fit the window's width; a window without a frame shows none.
    void TitelPruefen(QWidget& Fenster, const QString& Name)
    {
        const QString Titel = Fenster.windowTitle();
        if (Titel.isEmpty() || (Fenster.windowFlags() & Qt::FramelessWindowHint))
            return;
        QFont Fett = QApplication::font();
        Fett.setBold(true);
        const int Braucht = QFontMetrics(Fett).horizontalAdvance(Titel) + TitelleisteRest;
        if (Braucht > Fenster.width())
            Befunde << Name + QStringLiteral(" › Fenstertitel › \"") + Titel +
                           QStringLiteral("\" › braucht %1, hat %2").arg(Braucht).arg(Fenster.width());
    }
    static constexpr int TitelleisteRest = 100;

    // The help system's requests since the last clear, without the help file.
    QStringList Anfragen() const
    {
        QStringList Liste;
        for (const QString& Aufruf : Hilfe.Calls)
            if (!Aufruf.startsWith(QStringLiteral("file: ")))
                Liste << Aufruf;
        return Liste;
    }

    // Presses each help button of the shown window, then F1 with the window
    // itself active: both must ask for the window's topic. A form that has
    // none until its caller gives one gets a topic as from a caller; a
    // window that cannot have one opens the contents. A help button that
    // opens a menu (the plan screen's) must ask for help through the menu's
    // "&Hilfe".
    void HilfePruefen(QWidget& Fenster, const QString& Name)
    {
        if (!Fenster.isVisible())
            return;
        THelpContext* Form = HilfeKontext(Fenster);
        const int Entwurf = Form ? int(*Form) : 0;
        if (Form && Entwurf == 0)
            *Form = 4711;
        const int Kontext = FindHelpContext(&Fenster);
        const QString Soll = Kontext == 0 ? QStringLiteral("contents") : Anfrage(Kontext);
        for (QWidget* Knopf : Knoepfe::Hilfe(Fenster)) {
            const QString Stelle = Name + QStringLiteral(" › ") + Knoepfe::Name(*Knopf);
            ++HilfeGedrueckt;
            MitHilfe << Name;
            Hilfe.Calls.clear();
            QTest::mouseClick(Knopf, Qt::LeftButton);
            QCoreApplication::processEvents();
            QStringList Ist = Anfragen();
            if (auto* Menue = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* Aktion : Menue->actions())
                    if (Aktion->text() == QStringLiteral("&Hilfe") && Aktion->isVisible())
                        Aktion->trigger();
                Menue->close();
                Ist = Anfragen();
                if (Ist.isEmpty())
                    KnopfBefunde << Stelle + QStringLiteral(" › das Menü der Hilfe fragt nach keiner Hilfe");
            } else if (Ist != QStringList{Soll})
                KnopfBefunde << Stelle + QStringLiteral(" › fragt nach \"") + Ist.join(QStringLiteral(", ")) +
                                    QStringLiteral("\" statt \"") + Soll + QLatin1Char('"');
            if (!Fenster.isVisible())
                break;
        }
        if (Kontext != 0 && Fenster.isVisible())
            FEinsPruefen(Fenster, Name, Soll);
        if (Form)
            *Form = Entwurf;
    }

    void FEinsPruefen(QWidget& Fenster, const QString& Name, const QString& Soll)
    {
        QApplication::setActiveWindow(&Fenster);
        if (QWidget* Fokus = QApplication::focusWidget())
            Fokus->clearFocus();
        Hilfe.Calls.clear();
        QTest::keyClick(&Fenster, Qt::Key_F1);
        QCoreApplication::processEvents();
        if (Anfragen() != QStringList{Soll})
            KnopfBefunde << Name + QStringLiteral(" › F1 fragt nach \"") + Anfragen().join(QStringLiteral(", ")) +
                                QStringLiteral("\" statt \"") + Soll + QLatin1Char('"');
    }

    void AllePruefen();

    // The close guard over every window (see Bewachen below).
    void WaechterPruefen();
    void Bewachen(QWidget& Fenster, const QString& Name);
    // Set while the guard's pass walks the windows: it takes each window in
    // place of the checks of texts and buttons.
    std::function<void(QWidget&, const QString&)> Besucher;
    int Runde = 0;
    // The commands over every window (see Befehlen below).
    void BefehlePruefen();
    void Befehlen(QWidget& Fenster, const QString& Name);
    QStringList BefehlBefunde;
    QStringList BefehlGegeben;
    QStringList WaechterBefunde;
    std::map<QString, QString> Uebergangen;
    QSet<QString> Bewacht;

    QStringList Eignerfehler;
    int EignerGeprueft = 0;

    QString Ordner;
    QString Basis;
    QStringList Befunde;
    QStringList KnopfBefunde;
    int Geprueft = 0;
    int HilfeGedrueckt = 0;
    QStringList MitHilfe;
};

void FensterTexteTest::AllePruefen()
{
    // The screen the windows are measured on.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1600, 1000));
    TfrmGzs& F = PlanZeigen();
    QStringList OhneFenster;
    AlleOeffnen(F, OhneFenster);

    std::cout << Geprueft << " Fenster und Seiten geprüft, Bilder in " << Ordner.toStdString() << "\n";
    if (!OhneFenster.isEmpty())
        std::cout << "Ohne eigenes Fenster: " << OhneFenster.join(QStringLiteral(", ")).toStdString() << "\n";
    // Texts known to be cut that are still to be mended are listed as open
    // work; every other one fails, and so does an entry that no window shows
    // any more in both editions (the list only shrinks).
    const QStringList Offen = OffeneTexte();
    QStringList Neu, Bekannt;
    for (const QString& Befund : Befunde)
        (Offen.contains(Schluessel(Befund)) ? Bekannt : Neu) << Befund;
    if (!Bekannt.isEmpty())
        std::cout << Bekannt.size() << " bekannte offene Stellen:\n"
                  << Bekannt.join(QLatin1Char('\n')).toStdString() << "\n";
    EXPECT_TRUE(Neu.isEmpty()) << Neu.size() << " abgeschnittene Texte:\n"
                               << Neu.join(QLatin1Char('\n')).toStdString();
    Gefunden()[QLatin1String(Programm())] = Befunde;

    // Buttons likewise, from their own list of open work.
    std::cout << HilfeGedrueckt << " Hilfe-Knöpfe gedrückt: " << MitHilfe.join(QStringLiteral(", ")).toStdString()
              << "\n";
    const QStringList OffenKnoepfe = OffeneKnoepfe();
    QStringList Taub, BekannteKnoepfe;
    for (const QString& Befund : KnopfBefunde)
        (OffenKnoepfe.contains(Befund) ? BekannteKnoepfe : Taub) << Befund;
    if (!BekannteKnoepfe.isEmpty())
        std::cout << BekannteKnoepfe.size() << " bekannte offene Knöpfe:\n"
                  << BekannteKnoepfe.join(QLatin1Char('\n')).toStdString() << "\n";
    EXPECT_TRUE(Taub.isEmpty()) << Taub.size() << " Knöpfe ohne Antwort oder mit falscher Hilfe:\n"
                                << Taub.join(QLatin1Char('\n')).toStdString();
    KnoepfeGefunden()[QLatin1String(Programm())] = KnopfBefunde;

    // Owners have no open list: every window checked has its own.
    std::cout << EignerGeprueft << " Fenster auf ihren Eigner geprüft\n";
    EXPECT_GT(EignerGeprueft, 40);
    EXPECT_TRUE(Eignerfehler.isEmpty()) << Eignerfehler.size() << " Fenster ohne ihren Eigner:\n"
                                        << Eignerfehler.join(QLatin1Char('\n')).toStdString();
}

// ---- The close guard over every window
//
// In each window on the form base, each data-aware control and grid gets a
// typed change (a few characters, or the next choice of a list, box or
// radio group); then the window is left by its close box, by Esc and by its
// "Abbrechen": each way must ask (or the window stays), and "Nein" leaves the
// stored rows as they were. Once "Ja" must store the change. A window finds
// its way in by the tags of its data-aware controls, so a window that moves
// onto the form base is checked without a word here.

// Windows on the form base with data-aware controls that the pass does not
// drive, and why.
const std::map<QString, QString>& WaechterAusnahmen()
{
    static const std::map<QString, QString> Liste{
        {QStringLiteral("TdlgMaterial"),
         QStringLiteral("stellt eine offene Menge beim Schließen ohne Frage in die Arbeitskopie des Plans "
                        "(GZSMaterial.db); was daraus wird, fragt der Plan beim Schließen")},
    };
    return Liste;
}

enum TWeg { Schliessfeld, Esc, Abbrechen };
struct TRunde {
    TWeg Weg;
    const char* Antwort;
    const char* Name;
};
// "Ja" last: the rounds before it compare with the rows as they were.
const TRunde Runden[] = {
    {Schliessfeld, "No", "Schließfeld, Nein"},
    {Esc, "No", "Esc, Nein"},
    {Abbrechen, "No", "Abbrechen, Nein"},
    {Schliessfeld, "Yes", "Schließfeld, Ja"},
};

void FensterTexteTest::Bewachen(QWidget& Fenster, const QString& Name)
{
    using namespace Waechter;
    auto* Form = dynamic_cast<TForm*>(&Fenster);
    const auto Uebergehen = [&](const QString& Grund) { Uebergangen.emplace(Name, Grund); };
    if (!Form)
        return Uebergehen(QStringLiteral("leitet von QDialog ab, nicht von der Formbasis"));
    if (const auto Ausnahme = WaechterAusnahmen().find(Name); Ausnahme != WaechterAusnahmen().end())
        return Uebergehen(Ausnahme->second);
    const TRunde& R = Runden[Runde];
    const QList<TDataAwareTag*> Liste = Marken(Fenster);
    if (Liste.isEmpty())
        return Uebergehen(QStringLiteral("ohne datengebundenes Steuerelement"));
    Aktivieren(Fenster);
    QList<QPointer<QWidget>> Steuer;
    QList<TDataSet*> Saetze;
    SteuerUndSaetze(Liste, Steuer, Saetze);
    std::map<TDataSet*, QStringList> Vorher;
    for (TDataSet* D : Saetze)
        Vorher[D] = Gespeichert(*D);
    const auto Aufgeben = [&] {
        for (TDataSet* D : Saetze)
            if (Bearbeitet(*D))
                D->Cancel();
    };
    TestResponder().Reset();
    for (const QPointer<QWidget>& W : Steuer) {
        const QVariant NurLesen = W ? W->property("ReadOnly") : QVariant();
        if (!W || (NurLesen.isValid() && NurLesen.toBool()) || !Zeigen(*W, Fenster))
            continue;
        try {
            Aendern(*W);
        } catch (const std::exception&) {
        }
        if (!Fenster.isVisible())
            break;
    }
    TestResponder().Reset();
    if (!Fenster.isVisible())
        return Uebergehen(QStringLiteral("geht schon beim Tippen"));
    bool Geaendert = false;
    for (TDataSet* D : Saetze)
        Geaendert = Geaendert || Bearbeitet(*D);
    if (!Geaendert) {
        Aufgeben();
        return Uebergehen(QStringLiteral("nichts änderbar (nur lesend oder ohne Zeile)"));
    }
    QAbstractButton* Knopf = R.Weg == Abbrechen ? Knoepfe::Abbrechen(Fenster) : nullptr;
    if (R.Weg == Abbrechen && !Knopf) {
        Aufgeben();
        Bewacht << Name;
        return;
    }
    Bewacht << Name;
    const QString Stelle = Name + QStringLiteral(" › ") + QString::fromUtf8(R.Name) + QStringLiteral(" › ");
    // A window may confirm its question once more; both get the round's answer.
    ExpectQuestion(QLatin1String(R.Antwort));
    ExpectQuestion(QLatin1String(R.Antwort));
    bool ImGitter = false;
    // A working copy the opener keeps (a temporary table only the window's
    // side may open) cannot be read beside it: what the close posts into it
    // is what it stores.
    std::set<TDataSet*> InArbeitskopie;
    std::map<TDataSet*, std::function<void(TDataSet&)>> NachPostenVorher;
    for (TDataSet* D : Saetze)
        if (dynamic_cast<TTempTable*>(D)) {
            NachPostenVorher[D] = D->AfterPost;
            D->AfterPost = [&InArbeitskopie, Bisher = D->AfterPost](TDataSet& Satz) {
                InArbeitskopie.insert(&Satz);
                if (Bisher)
                    Bisher(Satz);
            };
        }
    try {
        switch (R.Weg) {
        case Schliessfeld: Fenster.close(); break;
        case Esc: {
            // Esc in a control outside a grid's cell, where it means the cell.
            QWidget* Fokus = QApplication::focusWidget();
            if (!Fokus || Fokus->window() != &Fenster || dynamic_cast<TDBGrid*>(Fokus->parentWidget()) ||
                (Fokus->parentWidget() && dynamic_cast<TDBGrid*>(Fokus->parentWidget()->parentWidget())) ||
                dynamic_cast<TDBGrid*>(Fokus))
                for (const QPointer<QWidget>& W : Steuer)
                    if (W && !dynamic_cast<TDBGrid*>(W.data()) && W->isVisible()) {
                        Fokus = W;
                        break;
                    }
            // A window whose only typing is in a grid: Esc there is the grid's own.
            ImGitter = Fokus && (dynamic_cast<TDBGrid*>(Fokus) || dynamic_cast<TDBGrid*>(Fokus->parentWidget()) ||
                                 (Fokus->parentWidget() && dynamic_cast<TDBGrid*>(Fokus->parentWidget()->parentWidget())));
            QTest::keyClick(Fokus && Fokus->window() == &Fenster ? Fokus : &Fenster, Qt::Key_Escape);
            break;
        }
        case Abbrechen: QTest::mouseClick(Knopf, Qt::LeftButton); break;
        }
    } catch (const std::exception& E) {
        WaechterBefunde << Stelle + QStringLiteral("Fehler: ") + QString::fromUtf8(E.what());
    }
    QCoreApplication::processEvents();
    for (const auto& [D, Bisher] : NachPostenVorher)
        D->AfterPost = Bisher;
    const QStringList Gefragt = MsgTexts();
    TestResponder().Reset();
    const bool Offen = Fenster.isVisible();
    // A change kept in a record that was being edited for the opener is
    // stored with the opener's save.
    bool FuerDenAufrufer = false;
    for (TDataSet* D : Saetze)
        FuerDenAufrufer = FuerDenAufrufer || (Bearbeitet(*D) && D->Modified());
    if (Gefragt.isEmpty() && !Offen && !ImGitter)
        WaechterBefunde << Stelle + QStringLiteral("geht ohne Frage");
    if (Offen) {
        Aufgeben();
        if (auto* D = qobject_cast<QDialog*>(&Fenster))
            D->QDialog::done(QDialog::Rejected);
        Fenster.hide();
    }
    Aufgeben();
    const bool Ja = QLatin1String(R.Antwort) == QLatin1String("Yes");
    bool IrgendeinGespeichert = false;
    for (TDataSet* D : Saetze) {
        if (!dynamic_cast<TTable*>(D))
            continue;
        const bool Gleich = Gespeichert(*D) == Vorher[D] && !InArbeitskopie.count(D);
        IrgendeinGespeichert = IrgendeinGespeichert || !Gleich;
        if (!Ja && !Gleich)
            WaechterBefunde << Stelle + QStringLiteral("Nein ändert ") + static_cast<TTable*>(D)->TableName() +
                                   QStringLiteral(" (gefragt: ") + Gefragt.join(QStringLiteral(" | ")) + QLatin1Char(')');
    }
    // A window whose question asks whether to drop the changes ("verwerfen")
    // drops them on "Ja", as its text says.
    const bool FragtVerwerfen = Gefragt.join(QLatin1Char(' ')).contains(QStringLiteral("verwerfen"));
    if (Ja && !Offen && !Gefragt.isEmpty() && !IrgendeinGespeichert && !FragtVerwerfen && !FuerDenAufrufer)
        WaechterBefunde << Stelle + QStringLiteral("Ja speichert nichts (gefragt: ") +
                               Gefragt.join(QStringLiteral(" | ")) + QLatin1Char(')');
}

void FensterTexteTest::WaechterPruefen()
{
    TfrmGzs& F = PlanZeigen();
    QStringList OhneFenster;
    Besucher = [this](QWidget& Fenster, const QString& Name) { Bewachen(Fenster, Name); };
    for (Runde = 0; Runde < int(std::size(Runden)); ++Runde)
        AlleOeffnen(F, OhneFenster);
    Besucher = nullptr;
    TestResponder().Reset();
    std::cout << Bewacht.size() << " Fenster bewacht: " << QStringList(Bewacht.values()).join(QStringLiteral(", ")).toStdString()
              << "\n";
    for (const auto& [Name, Grund] : Uebergangen)
        if (!Bewacht.contains(Name))
            std::cout << "  übergangen: " << Name.toStdString() << " › " << Grund.toStdString() << "\n";
    EXPECT_GT(Bewacht.size(), 5);
    EXPECT_TRUE(WaechterBefunde.isEmpty()) << WaechterBefunde.size() << " Wege aus einem Fenster ohne Schutz:\n"
                                           << WaechterBefunde.join(QLatin1Char('\n')).toStdString();
}


// ---- Every command takes in what is typed first
//
// In each window on the form base with data-aware controls, text is typed
// into the first control that takes it and left there (a grid's cell editor
// stays open); then a command is given: each button of each navigator but
// its cancel, each other page of each page control, each of the window's
// own buttons that neither leaves the window nor asks for help, and F4 last
// (it may store and close). A command is given with text typed into a
// control that is on screen beside it. After each the typed text must be
// stored, asked about (a message, or a window the command opens, which is
// closed at once), or kept with the record or the control: a command that
// ran without it, or a record that went back to what it was without a
// word, is a finding. What the command does besides is the window's own.

// Windows on the form base with data-aware controls whose commands the pass
// does not give, and why.
const std::map<QString, QString>& BefehlAusnahmen()
{
    static const std::map<QString, QString> Liste{
        {QStringLiteral("TdlgMaterial"),
         QStringLiteral("stellt eine offene Menge ohne Frage in die Arbeitskopie des Plans (GZSMaterial.db); "
                        "was daraus wird, fragt der Plan beim Schließen")},
    };
    return Liste;
}

void FensterTexteTest::Befehlen(QWidget& Fenster, const QString& Name)
{
    using namespace Waechter;
    const auto Uebergehen = [&](const QString& Grund) { Uebergangen.emplace(Name, Grund); };
    if (!dynamic_cast<TForm*>(&Fenster))
        return Uebergehen(QStringLiteral("leitet von QDialog ab, nicht von der Formbasis"));
    if (const auto Ausnahme = BefehlAusnahmen().find(Name); Ausnahme != BefehlAusnahmen().end())
        return Uebergehen(Ausnahme->second);
    const QList<TDataAwareTag*> Liste = Marken(Fenster);
    if (Liste.isEmpty())
        return Uebergehen(QStringLiteral("ohne datengebundenes Steuerelement"));
    Aktivieren(Fenster);
    QList<QPointer<QWidget>> Steuer;
    QList<TDataSet*> Saetze;
    SteuerUndSaetze(Liste, Steuer, Saetze);
    const auto Aufgeben = [&] {
        for (TDataSet* D : Saetze)
            if (Bearbeitet(*D))
                D->Cancel();
    };
    // Types into the first control that takes it and leaves the command
    // within reach (Passt); empty when none does.
    const auto Eintippen = [&](const std::function<bool()>& Passt) -> QString {
        Aktivieren(Fenster);
        for (const QPointer<QWidget>& W : Steuer) {
            const QVariant NurLesen = W ? W->property("ReadOnly") : QVariant();
            if (!W || (NurLesen.isValid() && NurLesen.toBool()) || !Zeigen(*W, Fenster) || !Passt())
                continue;
            TestResponder().Reset();
            try {
                Aendern(*W);
            } catch (const std::exception&) {
            }
            if (!Fenster.isVisible())
                return QString();
            if (TypedTextPending())
                return W->objectName().isEmpty() ? QString::fromLatin1(W->metaObject()->className()) : W->objectName();
        }
        return QString();
    };
    const auto Bereit = [](const QPointer<QWidget>& W) { return W && W->isVisible() && W->isEnabled(); };
    // A command: whether it is within reach beside the typed text, and how
    // the user gives it.
    struct TBefehl {
        QString Name;
        std::function<bool()> Erreichbar;
        std::function<void()> Geben;
    };
    QList<TBefehl> Befehle;
    for (T_DBNavigator* Navigator : Fenster.findChildren<T_DBNavigator*>()) {
        if (Navigator->window() != &Fenster)
            continue;
        const QString Leiste = QStringLiteral("Navigator ") + (Navigator->objectName().isEmpty()
                                                                  ? QStringLiteral("ohne Namen")
                                                                  : Navigator->objectName());
        // Cancel takes the typing back on purpose.
        for (const auto& [Art, Was] : {std::pair{nbFirst, "erster"}, std::pair{nbPrior, "voriger"},
                                       std::pair{nbNext, "nächster"}, std::pair{nbLast, "letzter"},
                                       std::pair{nbInsert, "einfügen"}, std::pair{nbDelete, "löschen"},
                                       std::pair{nbEdit, "bearbeiten"}, std::pair{nbPost, "speichern"},
                                       std::pair{nbRefresh, "auffrischen"}}) {
            QPointer<QWidget> Knopf = Navigator->Buttons(Art);
            Befehle << TBefehl{Leiste + QStringLiteral(" › ") + QString::fromUtf8(Was),
                               [=] { return Bereit(Knopf); },
                               [=] { QTest::mouseClick(Knopf, Qt::LeftButton); }};
        }
    }
    for (QTabBar* Reiter : Fenster.findChildren<QTabBar*>()) {
        if (Reiter->window() != &Fenster)
            continue;
        QPointer<QTabBar> Leiste = Reiter;
        for (int i = 0; i < Reiter->count(); ++i)
            Befehle << TBefehl{QStringLiteral("Seite ") + Reiter->tabText(i).remove(QLatin1Char('&')),
                               [=] {
                                   return Leiste && Leiste->isVisible() && Leiste->currentIndex() != i &&
                                          Leiste->isTabEnabled(i) && Leiste->isTabVisible(i);
                               },
                               [=] {
                                   const QRect Ort = Leiste->tabRect(i);
                                   QTest::mouseClick(Leiste, Qt::LeftButton, Qt::NoModifier, Ort.center());
                               }};
    }
    // Lists and spin boxes of the window's own (not bound to a field): a
    // click on the list and the next item by the arrow key, a click on the
    // up arrow.
    for (QWidget* W : Fenster.findChildren<QWidget*>()) {
        if (W->window() != &Fenster || Steuer.contains(W) || Kommandos::InAnsicht(*W))
            continue;
        QPointer<QWidget> Wahl = W;
        if (qobject_cast<QComboBox*>(W))
            Befehle << TBefehl{QStringLiteral("Liste ") + Kommandos::ListenName(*static_cast<QComboBox*>(W)),
                               [=] { return Bereit(Wahl); }, [=] {
                                   QTest::mouseClick(Wahl, Qt::LeftButton);
                                   QCoreApplication::processEvents();
                                   if (QWidget* Auf = QApplication::activePopupWidget())
                                       Auf->close();
                                   if (Wahl)
                                       QTest::keyClick(Wahl, Qt::Key_Down);
                               }};
        else if (auto* Zahl = qobject_cast<QAbstractSpinBox*>(W))
            if (!Zahl->isReadOnly() && Zahl->buttonSymbols() != QAbstractSpinBox::NoButtons)
                Befehle << TBefehl{QStringLiteral("Pfeil ") + Knoepfe::Name(*W), [=] { return Bereit(Wahl); }, [=] {
                                       QStyleOptionSpinBox Art;
                                       Art.initFrom(Wahl);
                                       Art.subControls = QStyle::SC_SpinBoxUp;
                                       const QRect Pfeil = Wahl->style()->subControlRect(
                                           QStyle::CC_SpinBox, &Art, QStyle::SC_SpinBoxUp, Wahl);
                                       QTest::mouseClick(Wahl, Qt::LeftButton, Qt::NoModifier, Pfeil.center());
                                   }};
    }
    for (const QPointer<QWidget>& Knopf : Kommandos::Knoepfe(Fenster))
        Befehle << TBefehl{QStringLiteral("Knopf \"") + Kommandos::Text(*Knopf) + QLatin1Char('"'),
                           [=] { return Bereit(Knopf); },
                           [=] { QTest::mouseClick(Knopf, Qt::LeftButton); }};
    Befehle << TBefehl{QStringLiteral("F4"), [] { return true; }, [&] {
                           QWidget* Fokus = QApplication::focusWidget();
                           QTest::keyClick(Fokus && Fokus->window() == &Fenster ? Fokus : &Fenster, Qt::Key_F4);
                       }};
    bool Gegeben = false;
    // The command that ended the window: the ones after it are not given.
    QString Geschlossen;
    // Commands never within reach beside a control that takes typing.
    QStringList Unerreicht;
    for (const TBefehl& Befehl : Befehle) {
        if (!Fenster.isVisible()) {
            if (!Geschlossen.isEmpty())
                Uebergangen.emplace(Name + QStringLiteral(" › ") + Befehl.Name,
                                    QStringLiteral("das Fenster ging mit ") + Geschlossen);
            continue;
        }
        const QString Getippt = Eintippen(Befehl.Erreichbar);
        if (Getippt.isEmpty()) {
            if (Fenster.isVisible())
                Unerreicht << Befehl.Name;
            continue;
        }
        // A command before may have bound a control to another data set
        // (the practice lines in place of the laboratory's).
        {
            QList<QPointer<QWidget>> Dieselben;
            SteuerUndSaetze(Liste, Dieselben, Saetze);
        }
        const QString Stelle = Name + QStringLiteral(" › ") + Getippt + QStringLiteral(" › ") + Befehl.Name +
                               QStringLiteral(" › ");
        if (qEnvironmentVariableIsSet("QUORBEL_FENSTER_LAUT"))
            std::cout << Stelle.toStdString() << std::endl;
        std::map<TDataSet*, QStringList> Vorher;
        for (TDataSet* D : Saetze)
            Vorher[D] = Gespeichert(*D);
        bool Gepostet = false;
        std::map<TDataSet*, std::function<void(TDataSet&)>> NachPostenVorher;
        for (TDataSet* D : Saetze) {
            NachPostenVorher[D] = D->AfterPost;
            D->AfterPost = [&Gepostet, Bisher = D->AfterPost](TDataSet& Satz) {
                Gepostet = true;
                if (Bisher)
                    Bisher(Satz);
            };
        }
        TestResponder().Reset();
        QStringList Geoeffnet;
        try {
            Kommandos::TUeberFenster Darueber(Fenster);
            Kommandos::Druckerwahl() = false;
            Befehl.Geben();
            QCoreApplication::processEvents();
            Geoeffnet = Darueber.Gezeigt;
            if (Kommandos::Druckerwahl())
                Geoeffnet << QStringLiteral("Druckerauswahl");
        } catch (const std::exception& E) {
            BefehlBefunde << Stelle + QStringLiteral("Fehler: ") + QString::fromUtf8(E.what());
        }
        for (const auto& [D, Bisher] : NachPostenVorher)
            D->AfterPost = Bisher;
        const QStringList Gefragt = MsgTexts() + Geoeffnet;
        TestResponder().Reset();
        Gegeben = true;
        BefehlGegeben << Name + QStringLiteral(" › ") + Befehl.Name;
        if (!Fenster.isVisible())
            Geschlossen = Befehl.Name;
        bool Behalten = Gepostet || !Gefragt.isEmpty();
        for (TDataSet* D : Saetze) {
            Behalten = Behalten || (Bearbeitet(*D) && D->Modified());
            if (auto* T = dynamic_cast<TTable*>(D); T && !dynamic_cast<TTempTable*>(D))
                Behalten = Behalten || Gespeichert(*D) != Vorher[D];
        }
        if (Fenster.isVisible() && TypedTextPending() && Gefragt.isEmpty())
            BefehlBefunde << Stelle + QStringLiteral("läuft ohne das Getippte");
        else if (!Behalten)
            BefehlBefunde << Stelle + QStringLiteral("verwirft das Getippte ohne ein Wort");
        Aufgeben();
    }
    Aufgeben();
    if (!Gegeben)
        return Uebergehen(QStringLiteral("nichts tippbar (nur lesend oder ohne Zeile)"));
    for (const QString& Befehl : Unerreicht)
        if (!BefehlGegeben.contains(Name + QStringLiteral(" › ") + Befehl))
            Uebergangen.emplace(Name + QStringLiteral(" › ") + Befehl,
                                QStringLiteral("nie neben einem Feld, das Getipptes nimmt, oder gesperrt"));
    Bewacht << Name;
}

void FensterTexteTest::BefehlePruefen()
{
    TfrmGzs& F = PlanZeigen();
    QStringList OhneFenster;
    // A print asks for the printer first, as the program does; the pass
    // answers "Abbrechen" there, and the question counts as asked.
    CreatePrintObjects();
    const auto Drucker = DruckerDialogAusfuehren;
    DruckerDialogAusfuehren = [](TQVPrinterDialog&) {
        Kommandos::Druckerwahl() = true;
        return false;
    };
    Besucher = [this](QWidget& Fenster, const QString& Name) { Befehlen(Fenster, Name); };
    AlleOeffnen(F, OhneFenster);
    Besucher = nullptr;
    DruckerDialogAusfuehren = Drucker;
    FreePrintObjects();
    TestResponder().Reset();
    std::cout << Bewacht.size() << " Fenster mit Befehlen geprüft: "
              << QStringList(Bewacht.values()).join(QStringLiteral(", ")).toStdString() << "\n"
              << "Befehle: " << BefehlGegeben.join(QStringLiteral("; ")).toStdString() << "\n";
    for (const auto& [Name, Grund] : Uebergangen)
        if (!Bewacht.contains(Name))
            std::cout << "  übergangen: " << Name.toStdString() << " › " << Grund.toStdString() << "\n";
    EXPECT_GT(Bewacht.size(), 5);
    EXPECT_TRUE(BefehlBefunde.isEmpty()) << BefehlBefunde.size() << " Befehle ohne das Getippte:\n"
                                         << BefehlBefunde.join(QLatin1Char('\n')).toStdString();
}

class PraxisFenster : public FensterTexteTest {
    const char* Programm() const override { return "quorbel"; }
};
class LaborFenster : public FensterTexteTest {
    const char* Programm() const override { return "vashel"; }
};

TEST_F(PraxisFenster, EveryWindowShowsItsTextsWhole)
{
    AllePruefen();
}

TEST_F(LaborFenster, EveryWindowShowsItsTextsWhole)
{
    AllePruefen();
}

TEST_F(PraxisFenster, EveryWayOutOfAWindowAsksBeforeTypedWorkGoes)
{
    WaechterPruefen();
}

TEST_F(LaborFenster, EveryWayOutOfAWindowAsksBeforeTypedWorkGoes)
{
    WaechterPruefen();
}

TEST_F(PraxisFenster, EveryCommandTakesInWhatIsTypedFirst)
{
    BefehlePruefen();
}

TEST_F(LaborFenster, EveryCommandTakesInWhatIsTypedFirst)
{
    BefehlePruefen();
}

// Runs after both editions: an open entry that neither shows is mended and
// leaves the list.
TEST(FensterTexteListe, EveryOpenEntryIsStillFound)
{
    if (Gefunden().size() < 2)
        GTEST_SKIP() << "nur mit beiden Ausgaben im selben Lauf";
    QSet<QString> Alle;
    for (const auto& [Ausgabe, Befunde] : Gefunden())
        for (const QString& Befund : Befunde)
            Alle << Schluessel(Befund);
    for (const QString& Eintrag : OffeneTexte())
        EXPECT_TRUE(Alle.contains(Eintrag)) << "nicht mehr abgeschnitten: " << Eintrag.toStdString();
}

// The same for the buttons' open list.
TEST(FensterKnoepfeListe, EveryOpenEntryIsStillFound)
{
    if (KnoepfeGefunden().size() < 2)
        GTEST_SKIP() << "nur mit beiden Ausgaben im selben Lauf";
    QSet<QString> Alle;
    for (const auto& [Ausgabe, Befunde] : KnoepfeGefunden())
        for (const QString& Befund : Befunde)
            Alle << Befund;
    for (const QString& Eintrag : OffeneKnoepfe())
        EXPECT_TRUE(Alle.contains(Eintrag)) << "nicht mehr offen: " << Eintrag.toStdString();
}

}  // namespace
