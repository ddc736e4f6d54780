/*
 * Shows a modal dialog that moves laboratory services and their prices between an article
 * catalogue and DS-WIN-PLUS, in the direction set by DsExportZeigen. Ticking a box re-evaluates
 * the start button; starting asks for confirmation, locks the controls and then exports or
 * imports. Both runs take their choice from Auswahl and report through the callbacks of Melder,
 * which write to the status label and the progress bar and process pending events. Because events
 * are handled in the middle of a run, the start, Escape, F4 and close paths consult the same run
 * lock.
 */
#include "catalogue/TdlgDsExport.h"

#include "catalogue/TdlgArtikelSuchen.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Indexed by schema number. The import casts the same index to TDsSchema, so the order here has to
// follow that enumeration.
const char* const SchemaNamen[DsSchemaAnzahl] = {"BEL 1", "BEL II", "BEB 90", "BEB 97"};

}  // namespace

TdlgDsExport::TdlgDsExport(TDsExportEditor* Editor, QWidget* Owner) : TForm(Owner), Editor(Editor)
{
    setObjectName(QStringLiteral("dlgDsExport"));
    auto* Haupt = new QVBoxLayout(this);
    auto* Raster = new QGridLayout;
    Raster->addWidget(new QLabel(QStringLiteral("Liste/Preisgruppe"), this), 0, 0);
    for (int Spalte = 0; Spalte < 4; ++Spalte)
        Raster->addWidget(new QLabel(QStringLiteral("Preis %1").arg(Spalte + 1), this), 0, Spalte + 1);
    // These tables hold the addresses of the named members, so one loop can create the boxes and
    // still fill chbBEL1, cbp11 and the rest. Row s and column p match Preise[s][p]; for example s
    // = 1, p = 2 creates cbp23.
    QCheckBox** Gruppen[DsSchemaAnzahl] = {&chbBEL1, &chbBEL2, &chbBEB90, &chbBEB97};
    QCheckBox** Boxen[DsSchemaAnzahl][4] = {{&cbp11, &cbp12, &cbp13, &cbp14},
                                           {&cbp21, &cbp22, &cbp23, &cbp24},
                                           {&cbp31, &cbp32, &cbp33, &cbp34},
                                           {&cbp41, &cbp42, &cbp43, &cbp44}};
    for (int s = 0; s < DsSchemaAnzahl; ++s) {
        *Gruppen[s] = new QCheckBox(QLatin1String(SchemaNamen[s]), this);
        Raster->addWidget(*Gruppen[s], s + 1, 0);
        connect(*Gruppen[s], &QCheckBox::toggled, this, &TdlgDsExport::CheckBoxClick);
        for (int p = 0; p < 4; ++p) {
            *Boxen[s][p] = Preise[s][p] = new QCheckBox(this);
            Raster->addWidget(Preise[s][p], s + 1, p + 1);
            connect(Preise[s][p], &QCheckBox::toggled, this, &TdlgDsExport::CheckBoxClick);
        }
    }
    Haupt->addLayout(Raster);
    cbListe = new QComboBox(this);
    for (int i = 0; i < 11; ++i)
        cbListe->addItem(Settings.ListenNamen[static_cast<size_t>(i)]);
    // The box has entries 0 to 10, so a list number outside that range is brought to the nearest
    // one: -1 selects entry 0, 12 selects entry 10.
    cbListe->setCurrentIndex(std::clamp(TdlgArtikelSuchen::AktuelleListe, 0, 10));
    Haupt->addWidget(cbListe);
    lblArtikel = new QLabel(this);
    pb1 = new QProgressBar(this);
    pb1->setRange(0, 100);
    pb1->setValue(0);
    Haupt->addWidget(lblArtikel);
    Haupt->addWidget(pb1);
    btnOK = new QPushButton(QStringLiteral("Starten (F4)"), this);
    btnOK->setToolTip(QStringLiteral("Datenübergabe an DS-WIN starten"));
    // Nothing is ticked yet; CheckBoxClick enables the button once DsStartMoeglich accepts the
    // choice.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Abbruch"), this);
    auto* Fuss = new QHBoxLayout;
    Fuss->addStretch();
    Fuss->addWidget(btnOK);
    Fuss->addWidget(btnCancel);
    Haupt->addLayout(Fuss);
    // Connected only after the start entry was set, so opening the dialog does not make the editor
    // change its list.
    connect(cbListe, &QComboBox::currentIndexChanged, this, &TdlgDsExport::cbListeChange);
    connect(btnOK, &QPushButton::clicked, this, &TdlgDsExport::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    SetKeyPreview(true);
}

QCheckBox* TdlgDsExport::Gruppe(int Schema) const
{
    QCheckBox* const G[DsSchemaAnzahl] = {chbBEL1, chbBEL2, chbBEB90, chbBEB97};
    return G[Schema];
}

QCheckBox* TdlgDsExport::Preis(int Schema, int Spalte) const
{
    return Preise[Schema][Spalte];
}

TDsAuswahl TdlgDsExport::Auswahl() const
{
    TDsAuswahl A;
    for (int s = 0; s < DsSchemaAnzahl; ++s) {
        A.Gruppe[static_cast<size_t>(s)] = Gruppe(s)->isChecked();
        for (int p = 0; p < 4; ++p)
            A.Preise[static_cast<size_t>(s)][static_cast<size_t>(p)] = Preis(s, p)->isChecked();
    }
    // QComboBox reports -1 when nothing is selected; that counts as list 0.
    A.Liste = std::max(0, cbListe->currentIndex());
    return A;
}

void TdlgDsExport::CheckBoxClick()
{
    // Also runs when code changes a box, because toggled fires for setChecked too. The lock test
    // keeps the button disabled while a run is unticking groups.
    btnOK->setEnabled(!Sperre.Laeuft() && DsStartMoeglich(Auswahl()));
}

void TdlgDsExport::cbListeChange()
{
    if (Editor)
        Editor->ListeWechseln(std::max(0, cbListe->currentIndex()));
}

void TdlgDsExport::FormShow()
{
    setWindowTitle((Import ? QStringLiteral("Laborleistungen von DS-WIN-PLUS importieren")
                           : QStringLiteral("Laborleistungen an DS-WIN-PLUS exportieren")) +
                   CaptionZusatz);
    // The title names the direction and the laboratory: both stay readable.
    setMinimumWidth(std::max(minimumWidth(), MsgTitleWidth(windowTitle())));
}

TDsMelder TdlgDsExport::Melder()
{
    TDsMelder M;
    M.Status = [this](const QString& T) { lblArtikel->setText(T); };
    // A maximum of 0 gives the range 0 to 0, which Qt draws as a busy indicator; negative values
    // are raised to that.
    M.Maximum = [this](int Max) { pb1->setRange(0, std::max(0, Max)); };
    // QProgressBar ignores a value beyond its range, so the position is capped: 120 with a maximum
    // of 100 shows 100 instead of leaving the bar where it was.
    M.Position = [this](int Wert) { pb1->setValue(std::min(Wert, pb1->maximum())); };
    M.Nachrichten = [] { QCoreApplication::processEvents(); };
    return M;
}

void TdlgDsExport::btnOKClick()
{
    // F4 calls this method without going through the button, so the enabled state has to be tested
    // here as well.
    if (Sperre.Laeuft() || !btnOK->isEnabled())
        return;
    MessageBeep(TBeepKind::Warning);
    const QString Frage = Import ? QStringLiteral("Sollen die angewählten Daten wirklich von DS-WIN-PLUS übernommen werden ?")
                                 : QStringLiteral("Sollen die angewählten Daten wirklich an DS-WIN-PLUS übergeben werden ?");
    if (MessageDlg(Frage, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // Another list would move the editor's table under the walk.
    std::vector<QWidget*> Gesperrt{cbListe, btnOK, btnCancel};
    for (int s = 0; s < DsSchemaAnzahl; ++s) {
        Gesperrt.push_back(Gruppe(s));
        for (int p = 0; p < 4; ++p)
            Gesperrt.push_back(Preis(s, p));
    }
    // Lauf lives until the method returns, so the lock also covers the error message in the
    // handler below. The callback recomputes the start button, since an export leaves the groups
    // unticked.
    const auto Lauf = Sperre.Beginnen(Gesperrt, [this] { CheckBoxClick(); });
    try {
        if (Import)
            Importieren();
        else
            Exportieren();
    } catch (const Exception& E) {
        MessageDlg(E.Message(), mtError, mbOK);
    }
}

void TdlgDsExport::Exportieren()
{
    if (!Editor)
        return;
    Anzahl = DsLeistungenExportieren(*Editor, Auswahl(), Melder());
    MessageBeep(TBeepKind::Warning);
    lblArtikel->setText(QStringLiteral("FERTIG ! [") + QString::number(Anzahl) + QStringLiteral(" Laborleistungen exportiert.]"));
    // The price boxes keep their ticks; only the groups are cleared after a finished export.
    for (int s = 0; s < DsSchemaAnzahl; ++s)
        Gruppe(s)->setChecked(false);
}

void TdlgDsExport::Importieren()
{
    if (!DsWinVorhanden)
        return;
    // Taken once before the loop, so every schema of this run works with the same groups, prices
    // and list.
    const TDsAuswahl A = Auswahl();
    const TDsMelder M = Melder();
    Anzahl = 0;
    QStringList Fehler;
    for (int s = 0; s < DsSchemaAnzahl; ++s) {
        if (!A.Gruppe[static_cast<size_t>(s)])
            continue;
        const QString Pfad = DsWinDateiPfad(Settings.DsWinPfad, static_cast<TDsSchema>(s));
        lblArtikel->setText(QDir::toNativeSeparators(Pfad));
        QCoreApplication::processEvents();
        // A missing file skips only its own schema; the remaining ticked ones are still imported.
        if (!FileExistsNoCase(Pfad)) {
            MessageBeep(TBeepKind::Warning);
            ShowMessage(QStringLiteral("Die DS-WIN-PLUS Datei :") + QLatin1Char('\r') + QDir::toNativeSeparators(Pfad) +
                        QLatin1Char('\r') + QStringLiteral("ist nicht vorhanden !"));
            continue;
        }
        // A record the editor has started but not posted is discarded before the import writes
        // through a table of its own.
        if (Editor && Editor->Leistungen().State() == dsInsert)
            Editor->Leistungen().Cancel();
        // The prices go into the catalogue the editor edits: in multi-laboratory
        // mode that is the laboratory shown, not the own one.
        TTable Artikel;
        Artikel.SetDatabaseName(Editor ? Editor->KatalogDatenbank() : QStringLiteral("VozevaRaved"));
        Artikel.SetTableName(QStringLiteral("ARTIKEL.DB"));
        Artikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
        Artikel.Open();
        // The count adds up over the schemas and Fehler collects from each of them: 120 and 80
        // services end as 200 in the status line.
        Anzahl += DsWinDateiImportieren(Artikel, Pfad, static_cast<TDsSchema>(s), A.Preise[static_cast<size_t>(s)], A.Liste, M,
                                        &Fehler);
        Artikel.Close();
        if (Editor)
            Editor->LeistungenAktualisieren();
    }
    QString Ergebnis = QStringLiteral("FERTIG ! [") + QString::number(Anzahl) +
                       QStringLiteral(" Laborleistungen (Preise) importiert.]");
    if (!Fehler.isEmpty())
        Ergebnis += QStringLiteral(" [") + QString::number(Fehler.size()) + QStringLiteral(" nicht gespeichert !]");
    lblArtikel->setText(Ergebnis);
    // The status line named each failed row only until the next one.
    if (!Fehler.isEmpty()) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(DsImportFehler(Fehler), mtWarning, mbOK);
    }
}

QString DsImportFehler(const QStringList& Fehler)
{
    // The heading states the full number while the list stops here: 17 failures give 15 lines and
    // a closing "...", exactly 15 give no "...".
    constexpr int Gezeigt = 15;
    QString Text = QString::number(Fehler.size()) +
                   QStringLiteral(" Laborleistungen konnten nicht gespeichert werden und blieben unverändert:");
    for (int i = 0; i < Fehler.size() && i < Gezeigt; ++i)
        Text += QLatin1Char('\r') + Fehler.at(i);
    if (Fehler.size() > Gezeigt)
        Text += QStringLiteral("\r...");
    return Text;
}

void TdlgDsExport::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Enter moves the focus on as Tab would, instead of starting a run.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && Shift == Qt::NoModifier) {
        focusNextChild();
    } else if (Key == Qt::Key_Down && Shift == Qt::ControlModifier) {
        focusNextChild();
    } else if (Key == Qt::Key_Up && Shift == Qt::ControlModifier) {
        focusPreviousChild();
    } else if (Key == Qt::Key_Escape) {
        // During a run Escape does nothing, but it still counts as handled because control reaches
        // the reset of Key below.
        if (!Sperre.Laeuft())
            SetModalResult(mrCancel);
    } else if (Key == Qt::Key_F4 && Shift == Qt::NoModifier) {
        if (!Sperre.Laeuft())
            btnOKClick();
    } else {
        return;
    }
    // Zero marks the key as consumed; keys not handled here return earlier with their value
    // intact.
    Key = 0;
}

void TdlgDsExport::FormCloseQuery(bool& CanClose)
{
    Sperre.Halten(CanClose);
}

void DsExportZeigen(QWidget* Owner, TDsExportEditor* Editor, bool Import, const QString& CaptionZusatz)
{
    TdlgDsExport Dialog(Editor, Owner);
    // Both values must be in place before ShowModal, because FormShow builds the window title from
    // them.
    Dialog.Import = Import;
    Dialog.CaptionZusatz = CaptionZusatz;
    Dialog.ShowModal();
}
