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
#include "tests/programsupport/PlanScreenFixture.h"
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

class FensterTexteTest : public PlanScreenTest {
protected:
    // The name the program is started under, which chooses the edition.
    virtual const char* Programm() const = 0;

    void SetUp() override
    {
        SetExecutableName(QStringLiteral("/opt/quorbel/") + QLatin1String(Programm()));
        PlanScreenTest::SetUp();
        // The windows open as they are: what they would ask at once is not
        // the question here.
        AlterEinwand = TestResponder().OnUnexpected;
        TestResponder().OnUnexpected = [](const QString&) {};
        Ordner = BilderOrdner(QLatin1String(Programm()));
        // The offscreen platform says for every window that it cannot pass
        // size hints or raise it; nothing here depends on either.
        static QtMessageHandler Vorher = nullptr;
        Vorher = qInstallMessageHandler([](QtMsgType Art, const QMessageLogContext& Ort, const QString& Text) {
            if (!Text.startsWith(QStringLiteral("This plugin does not support")) && Vorher)
                Vorher(Art, Ort, Text);
        });
        AlterHandler = Vorher;
        SetHelpService(&Hilfe);
    }
    void TearDown() override
    {
        SetHelpService(nullptr);
        qInstallMessageHandler(AlterHandler);
        TestResponder().OnUnexpected = AlterEinwand;
        TestResponder().Reset();
        PlanScreenTest::TearDown();
        SetExecutableName(QString());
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
    void FensterPruefen(QWidget& Fenster, const QString& Name, bool Seiten = true, QWidget* Von = nullptr)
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

    static void Aktivieren(QWidget& Fenster)
    {
        Fenster.activateWindow();
        QApplication::setActiveWindow(&Fenster);
        QCoreApplication::processEvents();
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

    // Closes what opening the windows left open beside the plan screen.
    void Aufraeumen()
    {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (W != Form.get() && W->isVisible() && W != static_cast<QWidget*>(H))
                W->hide();
    }

    // Opens the window as the program does, in its modal loop, checks it
    // there and closes it. Klasse names the window awaited; another modal
    // window showing first is closed as an answer the opening asks for.
    void ModalPruefen(const QString& Name, const std::function<bool(QWidget*)>& Klasse,
                      const std::function<void()>& Oeffnen);
    template <class T>
    void ModalPruefen(const QString& Name, const std::function<void()>& Oeffnen)
    {
        ModalPruefen(Name, [](QWidget* W) { return dynamic_cast<T*>(W) != nullptr; }, Oeffnen);
    }
    // A window the program shows without a loop of its own, or that the test
    // makes as its opener does.
    void EinzelnPruefen(const QString& Name, std::unique_ptr<QWidget> Fenster, QWidget* Von = nullptr);
    void WeitereFensterPruefen(TfrmGzs& F);

    void AllePruefen();
    TfrmGzs& PlanZeigen();
    // Opens every window in turn, each handed to FensterPruefen.
    void AlleOeffnen(TfrmGzs& F, QStringList& OhneFenster);
    bool LinienAngelegt = false;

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

    // The plan screen, from which the windows open.
    QPointer<QWidget> Plan;
    QStringList Eignerfehler;
    int EignerGeprueft = 0;

    // ModalPruefen waits for its window, then checks it.
    bool ModalWarten = false;
    QPointer<QWidget> ModalFenster;

    std::function<void(const QString&)> AlterEinwand;
    QtMessageHandler AlterHandler = nullptr;
    QString Ordner;
    QString Basis;
    QStringList Befunde;
    QStringList KnopfBefunde;
    THelpServiceDouble Hilfe;
    int Geprueft = 0;
    int HilfeGedrueckt = 0;
    QStringList MitHilfe;
};


void FensterTexteTest::ModalPruefen(const QString& Name, const std::function<bool(QWidget*)>& Klasse,
                                     const std::function<void()>& Oeffnen)
{
    if (qEnvironmentVariableIsSet("QUORBEL_FENSTER_LAUT"))
        std::cout << Name.toStdString() << std::endl;
    bool Gesehen = false;
    QTimer Fangen;
    QObject::connect(&Fangen, &QTimer::timeout, [&] {
        QWidget* Modal = QApplication::activeModalWidget();
        if (!Modal || ModalFenster)
            return;
        if (!Klasse(Modal)) {
            if (auto* D = qobject_cast<QDialog*>(Modal))
                D->reject();
            return;
        }
        Fangen.stop();
        ModalFenster = Modal;
        Gesehen = true;
        FensterPruefen(*Modal, Name);
        // A window that would ask before it goes ends its loop all the same.
        if (auto* D = qobject_cast<QDialog*>(ModalFenster.data())) {
            D->reject();
            if (ModalFenster && D->isVisible())
                D->QDialog::done(QDialog::Rejected);
        }
    });
    ModalWarten = true;
    Fangen.start(1);
    if (Plan)
        Aktivieren(*Plan);
    try {
        Oeffnen();
    } catch (const std::exception& E) {
        ADD_FAILURE() << Name.toStdString() << " lässt sich nicht öffnen: " << E.what();
    }
    Fangen.stop();
    ModalWarten = false;
    ModalFenster = nullptr;
    EXPECT_TRUE(Gesehen) << Name.toStdString() << " zeigt kein Fenster";
    Aufraeumen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void FensterTexteTest::EinzelnPruefen(const QString& Name, std::unique_ptr<QWidget> Fenster, QWidget* Von)
{
    if (qEnvironmentVariableIsSet("QUORBEL_FENSTER_LAUT"))
        std::cout << Name.toStdString() << std::endl;
    FensterPruefen(*Fenster, Name, true, Von);
    Fenster->hide();
    Fenster.reset();
    Aufraeumen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The windows the plan screen's factory does not make, or makes without a
// window of its own: the host's and the catalogue's own, the material and
// picture-source questions, the mail and recall windows and the repair. The
// open and save dialogs are the system's and not the program's to measure.
void FensterTexteTest::WeitereFensterPruefen(TfrmGzs& F)
{
    QWidget* Eigner = &F;
    // Catalogue files, their imports and prices.
    ModalPruefen<TfrmMaterial>(QStringLiteral("TfrmMaterial"), [&] { MaterialDateiOeffnen(Eigner); });
    ModalPruefen<TfrmLeistung>(QStringLiteral("TfrmLeistung"), [&] { LeistungsDateiOeffnen(Eigner); });
    ModalPruefen<TfrmZaLeistung>(QStringLiteral("TfrmZaLeistung"), [&] { ZaLeistungsDateiOeffnen(Eigner); });
    ModalPruefen<TdlgArtikelPreise>(QStringLiteral("TdlgArtikelPreise"), [&] { ArtikelPreiseZeigen(Eigner); });
    ModalPruefen<TdlgZaArtikelPreise>(QStringLiteral("TdlgZaArtikelPreise"), [&] { ZaArtikelPreiseZeigen(Eigner); });
    ModalPruefen<TdlgArtikelImport>(QStringLiteral("TdlgArtikelImport"), [&] { ArtikelImportZeigen(Eigner); });
    ModalPruefen<TdlgZaLeiImport>(QStringLiteral("TdlgZaLeiImport"), [&] { ZaLeiImportZeigen(Eigner); });
    {
        TfrmLeistung Leistung(Eigner);
        Leistung.Vorbereiten();
        for (const bool Import : {false, true})
            ModalPruefen<TdlgDsExport>(
                Import ? QStringLiteral("TdlgDsExport Import") : QStringLiteral("TdlgDsExport"),
                [&] { DsExportZeigen(&Leistung, &Leistung, Import, ActiveLabSuffix); });
    }
    ModalPruefen<TdlgTitelSuchen>(QStringLiteral("TdlgTitelSuchen"), [&] {
        TdlgTitelSuchen Suche;
        Suche.ShowSearch(H->tblTitel, QString());
    });
    ModalPruefen<TdlgZahl>(QStringLiteral("TdlgZahl"), [&] {
        TdlgZahl Zahl(Eigner);
        double Menge = 2;
        Zahl.AskQuantity(QStringLiteral("Menge:"), Menge);
    });
    // The plan's material question.
    ModalPruefen<TdlgMaterial>(QStringLiteral("TdlgMaterial"),
                               [&] { F.Sitzung->Dialoge.Zeigen(QStringLiteral("TdlgMaterial")); });
    // The choice among the picture sources the system offers, with two of them.
    ModalPruefen(
        QStringLiteral("TdlgGeraetWahl"),
        [](QWidget* W) { return W->windowTitle() == QStringLiteral("Quelle wählen"); },
        [&] {
            F.Sitzung->Dialoge.Zeigen(QStringLiteral("TdlgGeraetWahl"), [](TPlanDialog& D) {
                static_cast<TGeraetWahlDialog&>(D).Geraete = {QStringLiteral("Kamera"), QStringLiteral("Scanner")};
            });
        });
    // The symbol editor's picture editors and jumbo-line import.
    if (auto Editor = F.Sitzung->Dialoge.Erzeugen(QStringLiteral("TfrmSymbole")))
        if (auto* Symbole = DialogFenster<TfrmSymbole>(*Editor)) {
            for (const bool Defekt : {false, true}) {
                auto Grafik = Defekt ? std::make_unique<TfrmGzsGrafikDef>(*Symbole)
                                     : std::make_unique<TfrmGzsGrafik>(*Symbole);
                Grafik->Vorbereiten();
                EinzelnPruefen(Defekt ? QStringLiteral("TfrmGzsGrafikDef") : QStringLiteral("TfrmGzsGrafik"),
                               std::move(Grafik), Symbole);
            }
            auto Import = std::make_unique<TdlgJZImport>(*Symbole);
            Import->AufEditorSymbol();
            EinzelnPruefen(QStringLiteral("TdlgJZImport"), std::move(Import), Symbole);
        }
    // The price comparison over the plan's grid.
    {
        TPreisZeile Zeile;
        Zeile.Buchung = 1;
        Zeile.Planung = 1;
        Zeile.LaborNr = QStringLiteral("1");
        Zeile.LaborName = QStringLiteral("Dentallabor am Markt");
        Zeile.Leistung = 1234.5;
        btnPreisspiegelClick(&F, F.PageControl1, Zeile);
        if (frmPreisspiegel)
            FensterPruefen(*frmPreisspiegel, QStringLiteral("TfrmPreisspiegel"));
        PreisspiegelFreigeben();
        Aufraeumen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The local mail client's import window is not reached here: the desktop's
    // mail program cannot hand mail over, and "Verbinden" says so instead.
    // The voucher's technician and address search.
    ModalPruefen<TdlgTechNummer>(QStringLiteral("TdlgTechNummer"), [&] {
        TdlgTechNummer Abfrage(&H->tblAdressen, Eigner);
        QString Techniker;
        Abfrage.Execute(QStringLiteral("Techniker-Nummer:"), Techniker, false);
    });
    ModalPruefen<TdlgSuchen>(QStringLiteral("TdlgSuchen"), [&] {
        TdlgSuchen Suche(Eigner);
        Suche.SucheAdresse(H->tblAdressen, 2);
    });
    // The host's text question, login, assistants and services, made as the
    // host makes them.
    ModalPruefen<TdlgFragen>(QStringLiteral("TdlgFragen"), [&] {
        TdlgFragen Fragen(H);
        Fragen.Execute(QStringLiteral("Abfrage ?"), QString(), 40, 0);
    });
    EinzelnPruefen(QStringLiteral("TdlgUsername"), std::make_unique<TdlgUsername>());
    ModalPruefen<TdlgGzsDatenAssi1>(QStringLiteral("TdlgGzsDatenAssi1"), [] { TdlgGzsDatenAssi1().ShowModal(); });
    EinzelnPruefen(QStringLiteral("TdlgGzsDatenAssi2"), std::make_unique<TdlgGzsDatenAssi2>(H), H);
    ModalPruefen<TdlgGzsJumboUpdate>(QStringLiteral("TdlgGzsJumboUpdate"), [] {
        TdlgGzsJumboUpdate Dialog;
        Dialog.SupportPasswort = true;
        Dialog.ShowModal();
    });
    ModalPruefen<TdlgUpdateAssi1>(QStringLiteral("TdlgUpdateAssi1"), [] { TdlgUpdateAssi1().ShowModal(); });
    ModalPruefen<TdlgUpdateAssi2>(QStringLiteral("TdlgUpdateAssi2"), [] { TdlgUpdateAssi2().ShowModal(); });
    {
        // It shows itself at its start, over the window the user works in.
        Aktivieren(F);
        auto Fortschritt = std::make_unique<TdlgFileCopyProgress>();
        Fortschritt->Start(12, QStringLiteral("Werksvorgaben werden wiederhergestellt..."));
        Fortschritt->Progress(-1, QStringLiteral("GZSJumbo.db"));
        EinzelnPruefen(QStringLiteral("TdlgFileCopyProgress"), std::move(Fortschritt));
    }
    EinzelnPruefen(QStringLiteral("TfrmMailVersenden"), std::make_unique<TfrmMailVersenden>());
    EinzelnPruefen(QStringLiteral("TfrmBackup"), std::make_unique<TfrmBackup>());
    // The repair and its pieces, on the data folder.
    {
        TDatabase Daten;
        Daten.SetParams({QStringLiteral("Path=") + Settings.DatenPfad});
        ModalPruefen<TdlgPdxRepair>(QStringLiteral("TdlgPdxRepair"), [&] {
            TdlgPdxRepair Fenster(Daten);
            Fenster.HelpContext = 43;
            Fenster.ShowModal();
        });
        EinzelnPruefen(QStringLiteral("TdlgPdxRep"), std::make_unique<TdlgPdxRep>(Daten));
    }
    ModalPruefen<TdlgPdxRepairRefCheck>(QStringLiteral("TdlgPdxRepairRefCheck"), [&] {
        // A voucher as the check lists one, with the longest kind's name.
        TBelegRec Beleg;
        Beleg.BelegTyp = 4;
        Beleg.RG_Nummer = QStringLiteral("202401000123");
        Beleg.AufNummer = QStringLiteral("20240815");
        Beleg.Kunde = QStringLiteral("10023");
        Beleg.Name = QStringLiteral("Zahnarztpraxis Dr. Sommerfeld");
        Beleg.BelegDatum = 45300;
        std::vector<TBelegRec> Liste{Beleg};
        TdlgPdxRepairRefCheck Dialog;
        Dialog.ShowReferences(Liste);
    });
    {
        auto Sicherung = std::make_unique<TdlgPdxRepairFinishBackup>();
        Sicherung->FinBackPath = Settings.DatenPfad + QStringLiteral("_BackupFinish");
        EinzelnPruefen(QStringLiteral("TdlgPdxRepairFinishBackup"), std::move(Sicherung));
    }
    // Mail, addresses, recall and the patient texts.
    EinzelnPruefen(QStringLiteral("TfrmMail"), std::make_unique<TfrmMail>());
    EinzelnPruefen(QStringLiteral("TAdressenFrm"), std::make_unique<TAdressenFrm>(Eigner));
    EinzelnPruefen(QStringLiteral("TfrmVddsMail"), std::make_unique<TfrmVddsMail>(Eigner));
    EinzelnPruefen(QStringLiteral("TfrmPatRecallDoit"), std::make_unique<TfrmPatRecallDoit>(Eigner));
    EinzelnPruefen(QStringLiteral("TfrmPatRecallSMS"), std::make_unique<TfrmPatRecallSMS>(Eigner));
    EinzelnPruefen(QStringLiteral("TdlgPatinfoTexte"), std::make_unique<TdlgPatinfoTexte>(Eigner));
}

TfrmGzs& FensterTexteTest::PlanZeigen()
{
    TfrmGzs& F = CreateForm();
    Plan = &F;
    // The plan screen at the size it first opens with.
    const QSize Bildschirm = QGuiApplication::primaryScreen()->geometry().size();
    F.setGeometry(0, 0, std::min(FormEntwurfBreite, Bildschirm.width()), std::min(FormEntwurfHoehe, Bildschirm.height()));
    F.show();
    F.Aktivieren();
    return F;
}

void FensterTexteTest::AlleOeffnen(TfrmGzs& F, QStringList& OhneFenster)
{
    QStringList Namen = F.Sitzung->Dialoge.Klassen();
    ASSERT_GT(Namen.size(), 40);
    // Windows that a tab or a window's first showing opens modally are
    // measured on their own; here they are closed at once.
    QTimer Schliessen;
    QObject::connect(&Schliessen, &QTimer::timeout, [&] {
        if (ModalWarten && !ModalFenster)
            return;  // the window awaited is not yet there
        if (auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            if (D != ModalFenster)
                D->reject();
    });
    Schliessen.start(5);
    FensterPruefen(F, QStringLiteral("TfrmGzs"));
    // The VezIrudu bar in place of the group bar, with the catalogue's groups.
    F.PageControl1->setCurrentIndex(int(TPlanSeite::tshZahnschemaPhoto));
    F.Sitzung->Anzeige.VezIruduModus = true;
    F.Sitzung->VezIruduLeisteFuellen();
    F.Anwenden();
    FensterPruefen(F, QStringLiteral("TfrmGzs VezIrudu"), false);
    F.Sitzung->Anzeige.VezIruduModus = false;
    F.Anwenden();
    FensterPruefen(*H, QStringLiteral("TfrmMain"));
    H->hide();
    Aufraeumen();

    // Two laboratory lines on the host's voucher, for the lists that show them.
    if (!LinienAngelegt) {
        LinienAngelegt = true;
        TTable& Linien = H->tblBTZeilen;
        TabelleOeffnen(Linien);
        for (const char* Nummer : {"0010", "1022"}) {
            Linien.Append();
            Linien.FieldByName(QStringLiteral("Typ")).SetAsInteger(0);
            Linien.FieldByName(QStringLiteral("LNummer")).SetAsString(QLatin1String(Nummer));
            Linien.FieldByName(QStringLiteral("Bezeichnung")).SetAsString(QStringLiteral("Modell aus Superhartgips"));
            Linien.FieldByName(QStringLiteral("Menge")).SetAsFloat(2);
            Linien.FieldByName(QStringLiteral("Preis")).SetAsFloat(1234.5);
            Linien.Post();
        }
    }

    for (const QString& Klasse : Namen) {
        std::unique_ptr<TPlanDialog> Dialog;
        try {
            Dialog = F.Sitzung->Dialoge.Erzeugen(Klasse);
        } catch (const std::exception& E) {
            ADD_FAILURE() << Klasse.toStdString() << " lässt sich nicht öffnen: " << E.what();
            continue;
        }
        QWidget* Fenster = Dialog ? Dialog->Widget() : nullptr;
        if (!Fenster) {
            OhneFenster << Klasse;
            continue;
        }
        FensterPruefen(*Fenster, Klasse);
        Fenster->hide();
        Dialog.reset();
        Aufraeumen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The patient search, which the patient sheet opens itself.
    if (auto Blatt = F.Sitzung->Dialoge.Erzeugen(QStringLiteral("TdlgPatientDaten")))
        if (auto* Patient = DialogFenster<TdlgPatientDaten>(*Blatt)) {
            TdlgPatientSuchen Suche(Patient);
            Suche.Prepare(Patient->tblPatient, QString());
            FensterPruefen(Suche, QStringLiteral("TdlgPatientSuchen"), true, Patient);
            Suche.hide();
        }
    Aufraeumen();
    WeitereFensterPruefen(F);
}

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

namespace Waechter {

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

bool Bearbeitet(const TDataSet& D)
{
    return D.Active() && (D.State() == dsEdit || D.State() == dsInsert);
}

// The tags of the window's own data-aware controls (the form's own data
// sets left out: no control shows them).
QList<TDataAwareTag*> Marken(QWidget& Fenster)
{
    QList<TDataAwareTag*> Liste;
    for (QObject* Kind : Fenster.findChildren<QObject*>()) {
        auto* Marke = dynamic_cast<TDataAwareTag*>(Kind);
        if (!Marke || !Marke->parent()->isWidgetType())
            continue;
        auto* Steuer = static_cast<QWidget*>(Marke->parent());
        if (Steuer != &Fenster && Steuer->window() == &Fenster)
            Liste << Marke;
    }
    return Liste;
}

// The stored rows of the table file behind D, as a second reader sees them;
// empty for a data set that is no table.
QStringList Gespeichert(TDataSet& D)
{
    auto* T = dynamic_cast<TTable*>(&D);
    if (!T)
        return {};
    QStringList Zeilen;
    try {
        TTable Leser;
        Leser.SetDatabaseName(T->DatabaseName());
        Leser.SetTableName(T->TableName());
        Leser.ReadOnly = true;
        Leser.Open();
        for (Leser.First(); !Leser.Eof(); Leser.Next()) {
            QStringList Werte;
            for (int i = 0; i < Leser.FieldCount(); ++i)
                Werte << Leser.Fields(i).AsString();
            Zeilen << Werte.join(QLatin1Char('\t'));
        }
    } catch (const std::exception& E) {
        Zeilen << QStringLiteral("(nicht lesbar: %1)").arg(QString::fromUtf8(E.what()));
    }
    return Zeilen;
}

// Brings Steuer onto the screen: the pages and steps that hold it come up.
bool Zeigen(QWidget& Steuer, QWidget& Fenster)
{
    for (QWidget* W = &Steuer; W && W != &Fenster; W = W->parentWidget())
        if (auto* Stapel = qobject_cast<QStackedWidget*>(W->parentWidget())) {
            if (auto* Seiten = qobject_cast<QTabWidget*>(Stapel->parentWidget())) {
                const int Index = Seiten->indexOf(W);
                if (Index >= 0 && (!Seiten->isTabEnabled(Index) || !Seiten->isTabVisible(Index)))
                    return false;
                Seiten->setCurrentWidget(W);
            } else {
                Stapel->setCurrentWidget(W);
            }
        }
    QCoreApplication::processEvents();
    return Fenster.isVisible() && Steuer.isVisible() && Steuer.isEnabled();
}

// Keys into whatever has the focus, as the user types them.
void Tippen(const QString& Text)
{
    for (const QChar C : Text)
        if (QWidget* Fokus = QApplication::focusWidget())
            QTest::sendKeyEvent(QTest::Click, Fokus, Qt::Key_unknown, QString(C), Qt::NoModifier);
}

// A change typed into the control as a user makes it.
void Aendern(QWidget& Steuer)
{
    Steuer.setFocus();
    QCoreApplication::processEvents();
    if (auto* Gitter = dynamic_cast<TDBGrid*>(&Steuer)) {
        if (Gitter->Model().rowCount() > 0)
            for (int Spalte = 0; Spalte < Gitter->Model().columnCount(); ++Spalte)
                if (Gitter->Model().flags(Gitter->Model().index(0, Spalte)) & Qt::ItemIsEditable) {
                    Gitter->setCurrentIndex(Gitter->Model().index(0, Spalte));
                    break;
                }
        Tippen(QStringLiteral("1"));
    } else if (auto* Zeile = qobject_cast<QLineEdit*>(&Steuer)) {
        Zeile->end(false);
        QTest::keyClicks(&Steuer, QStringLiteral("1"));
    } else if (qobject_cast<QPlainTextEdit*>(&Steuer)) {
        QTest::keyClick(&Steuer, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&Steuer, QStringLiteral("x"));
    } else if (auto* Liste = qobject_cast<QComboBox*>(&Steuer)) {
        const int Vorher = Liste->currentIndex();
        QTest::keyClick(&Steuer, Qt::Key_Down);
        if (Liste->currentIndex() == Vorher)
            QTest::keyClick(&Steuer, Qt::Key_Up);
    } else if (dynamic_cast<TJXCustomCheckBox*>(&Steuer)) {
        QTest::keyClick(&Steuer, Qt::Key_Space);
    } else if (auto* Gruppe = dynamic_cast<T_DBRadioGroup*>(&Steuer)) {
        const int Vorher = Gruppe->ItemIndex();
        QTest::keyClick(&Steuer, Qt::Key_Right);
        if (Gruppe->ItemIndex() == Vorher)
            QTest::keyClick(&Steuer, Qt::Key_Left);
    }
    QCoreApplication::processEvents();
}

// The data-aware controls behind Liste, and each open data set they edit once.
void SteuerUndSaetze(const QList<TDataAwareTag*>& Liste, QList<QPointer<QWidget>>& Steuer, QList<TDataSet*>& Saetze)
{
    for (TDataAwareTag* Marke : Liste) {
        Steuer << static_cast<QWidget*>(Marke->parent());
        if (TDataSet* D = Marke->EditedDataSet(); D && D->Active() && !Saetze.contains(D))
            Saetze << D;
    }
}

}  // namespace Waechter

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
    for (Runde = 0; Runde < int(std::size(Waechter::Runden)); ++Runde)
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

namespace Kommandos {

// Buttons that end the window with or without its result: the close guard
// over every window covers them.
bool Ausgang(const QWidget& Knopf)
{
    static const QStringList Texte{QStringLiteral("OK"),         QStringLiteral("Abbrechen"),
                                   QStringLiteral("Abbruch"),    QStringLiteral("Übernehmen"),
                                   QStringLiteral("Schließen"),  QStringLiteral("Schliessen"),
                                   QStringLiteral("Fertig"),     QStringLiteral("Hilfe")};
    const QString Text = ::Knoepfe::Text(Knopf);
    // "Speichern" in the window's own row stores and closes; on a page it
    // stores the page's rows.
    return Texte.contains(Text) || (Text == QStringLiteral("Speichern") && Knopf.parentWidget() == Knopf.window()) ||
           Knopf.property("quorbelWayOut").toBool();
}

// A part of an item view (a cell editor, a header's corner), of a tab bar or
// of a bound control (a spin box's line, an edit's button): given with it.
bool InAnsicht(const QWidget& W)
{
    for (QWidget* P = W.parentWidget(); P && !P->isWindow(); P = P->parentWidget())
        if (qobject_cast<QAbstractItemView*>(P) || qobject_cast<QTabBar*>(P) || qobject_cast<QAbstractSpinBox*>(P) ||
            qobject_cast<QComboBox*>(P))
            return true;
    return false;
}

// A list for findings: its object name, else its first entry.
QString ListenName(const QComboBox& Liste)
{
    if (!Liste.objectName().isEmpty())
        return Liste.objectName();
    return Liste.count() > 0 ? QLatin1Char('"') + Liste.itemText(0) + QStringLiteral("\" …")
                             : QStringLiteral("ohne Einträge");
}

// The window's own buttons a user presses for a command: push, tool and
// speed buttons, without the navigators' (given on their own), the parts of
// item views and tab bars, buttons with a menu and ways out.
QList<QPointer<QWidget>> Knoepfe(QWidget& Fenster)
{
    QList<QPointer<QWidget>> Liste;
    for (QWidget* W : Fenster.findChildren<QWidget*>()) {
        if (W->window() != &Fenster || Ausgang(*W))
            continue;
        auto* Druck = qobject_cast<QPushButton*>(W);
        auto* Werkzeug = qobject_cast<QToolButton*>(W);
        if (!Druck && !Werkzeug && !qobject_cast<TSpeedButton*>(W))
            continue;
        if ((Druck && Druck->menu()) || (Werkzeug && Werkzeug->menu()) || dynamic_cast<TNavButton*>(W))
            continue;
        if (!InAnsicht(*W))
            Liste << W;
    }
    return Liste;
}

// A button for findings: its caption, else its name.
QString Text(const QWidget& Knopf)
{
    const QString T = ::Knoepfe::Text(Knopf);
    return T.isEmpty() ? ::Knoepfe::Name(Knopf) : T;
}

// Set when a command asked for the printer.
bool& Druckerwahl()
{
    static bool Gefragt = false;
    return Gefragt;
}

// Notes each window or menu that shows over Fenster while a command runs,
// and closes it at once: the command asked.
class TUeberFenster : public QObject {
public:
    explicit TUeberFenster(QWidget& Fenster) : Fenster(Fenster)
    {
        qApp->installEventFilter(this);
        QObject::connect(&Zeit, &QTimer::timeout, [this] { Schliessen(); });
        Zeit.start(0);
    }
    ~TUeberFenster() override { qApp->removeEventFilter(this); }
    QStringList Gezeigt;

protected:
    bool eventFilter(QObject* Ziel, QEvent* Ereignis) override
    {
        if (Ereignis->type() == QEvent::Show && Ziel->isWidgetType()) {
            auto* W = static_cast<QWidget*>(Ziel);
            if (W != &Fenster && W->isWindow() && (W->isModal() || qobject_cast<QMenu*>(W) ||
                                                   QApplication::activeModalWidget() == W))
                Gezeigt << (W->windowTitle().isEmpty() ? QString::fromLatin1(W->metaObject()->className())
                                                      : W->windowTitle());
        }
        return false;
    }

private:
    void Schliessen()
    {
        if (QWidget* Menue = QApplication::activePopupWidget())
            Menue->close();
        QWidget* Modal = QApplication::activeModalWidget();
        if (!Modal || Modal == &Fenster || Modal->isAncestorOf(&Fenster))
            return;
        if (auto* D = qobject_cast<QDialog*>(Modal))
            D->QDialog::done(QDialog::Rejected);
        else
            Modal->hide();
    }
    QWidget& Fenster;
    QTimer Zeit;
};

}  // namespace Kommandos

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
