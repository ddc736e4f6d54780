#include "tests/screens/FensterGang.h"
#include "tests/screens/Knoepfe.h"

#include "lib/kalvorutil/data/TempTbl.h"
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

#include <gtest/gtest.h>

#include <iostream>

void FensterGang::SetUp()
{
    SetExecutableName(QStringLiteral("/opt/quorbel/") + QLatin1String(Programm()));
    PlanScreenTest::SetUp();
    // The windows open as they are: what they would ask at once is not
    // the question here.
    AlterEinwand = TestResponder().OnUnexpected;
    TestResponder().OnUnexpected = [](const QString&) {};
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

void FensterGang::TearDown()
{
    SetHelpService(nullptr);
    qInstallMessageHandler(AlterHandler);
    TestResponder().OnUnexpected = AlterEinwand;
    TestResponder().Reset();
    PlanScreenTest::TearDown();
    SetExecutableName(QString());
}

void FensterGang::Aktivieren(QWidget& Fenster)
{
    Fenster.activateWindow();
    QApplication::setActiveWindow(&Fenster);
    QCoreApplication::processEvents();
}

void FensterGang::Aufraeumen()
{
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W != Form.get() && W->isVisible() && W != static_cast<QWidget*>(H))
            W->hide();
}

void FensterGang::ModalPruefen(const QString& Name, const std::function<bool(QWidget*)>& Klasse,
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

void FensterGang::EinzelnPruefen(const QString& Name, std::unique_ptr<QWidget> Fenster, QWidget* Von)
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
void FensterGang::WeitereFensterPruefen(TfrmGzs& F)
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

TfrmGzs& FensterGang::PlanZeigen()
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

void FensterGang::AlleOeffnen(TfrmGzs& F, QStringList& OhneFenster)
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

namespace Waechter {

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

TUeberFenster::TUeberFenster(QWidget& Fenster) : Fenster(Fenster)
{
    qApp->installEventFilter(this);
    QObject::connect(&Zeit, &QTimer::timeout, [this] { Schliessen(); });
    Zeit.start(0);
}

TUeberFenster::~TUeberFenster()
{
    qApp->removeEventFilter(this);
}

bool TUeberFenster::eventFilter(QObject* Ziel, QEvent* Ereignis)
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

void TUeberFenster::Schliessen()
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

}  // namespace Kommandos
