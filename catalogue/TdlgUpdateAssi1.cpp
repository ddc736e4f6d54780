/*
 * Leads through an update of the jumbos and then of services, materials and prices, one wizard
 * page at a time. Each working button runs RunJumboUpdate or RunArticleImport inside RunStep, and
 * a success sets a flag from which Zustand works out what is still enabled. The article imports
 * share one hidden import dialog, held in dlgArtikelImport. It is opened on entering the service
 * page, fills the combo boxes of the later pages, and is dropped on reaching the last page or
 * closing the window.
 */
#include "catalogue/TdlgUpdateAssi1.h"

#include "catalogue/TdlgArtikelImport.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QStringList Eintraege(const QComboBox* Box)
{
    QStringList L;
    for (int i = 0; i < Box->count(); ++i)
        L << Box->itemText(i);
    return L;
}

// The laboratory's article interchange dialog, never shown: silent, in
// import mode, worked through its directory, open and start buttons. The
// dialog tells the user itself what went wrong with a file or a transfer;
// the run then raises a silent abort, so the step stays open.
class TArtikelImportDialogLauf : public TArtikelImportLauf {
public:
    TArtikelImportDialogLauf()
    {
        Dialog.Silent = true;
        // OnProgress is looked up at each call, not copied here, because OpenArticleImport assigns
        // it only after construction.
        Dialog.OnProgress = [this](QObject* Sender, int Wert, bool Gesamt) {
            if (OnProgress)
                OnProgress(Sender, Wert, Gesamt);
        };
    }

    void Oeffnen(const QString& Datei) override
    {
        // Waehlen leaves the dialog with no file open, so the click on btnOpen opens the new one.
        // Whether that worked shows only in DateiOffen, which Importieren checks.
        Waehlen(Datei);
        Dialog.btnOpen->click();
        Dialog.cbArtikelTyp->setCurrentIndex(0);
    }

    void Schliessen() override
    {
        // The same button opens and closes, so without this check a call with no file open would
        // open one.
        if (Dialog.DateiOffen())
            Dialog.btnOpen->click();
    }

    QString Pfad() const override { return Dialog.edPfad->text(); }
    QStringList Listen() const override { return Eintraege(Dialog.cbListe); }
    QStringList Preisspalten() const override { return Eintraege(Dialog.cbPreisVon); }
    QStringList Preisgruppen() const override { return Eintraege(Dialog.cbPreisAuf); }

    // Works the dialog as a user would: open the file, choose list and article type, set the range
    // and the check boxes, start, close. Failure is reported only by EAbort, either when the file
    // did not open or when the transfer did not end with mrOk.
    void Importieren(const TAuftrag& A) override
    {
        Oeffnen(A.Datei);
        if (!Dialog.DateiOffen())
            throw EAbort();
        Dialog.cbListe->setCurrentIndex(A.Liste);
        Dialog.cbArtikelTyp->setCurrentIndex(A.ArtikelArt);
        // Only a price run sets the price column and group; a master data run leaves both boxes as
        // they stand.
        if (A.NurPreise) {
            Dialog.cbPreisVon->setCurrentIndex(A.Preisspalte);
            Dialog.cbPreisAuf->setCurrentIndex(A.Preisgruppe);
        }
        // Needs the opened file, since the range is taken from the dialog's own list of numbers.
        GanzeDatei();
        // The two kinds of run exclude each other: a master data run ticks the six boxes below and
        // leaves prices out, a price run ticks chbPreis alone.
        const bool Stammdaten = !A.NurPreise;
        Dialog.chbNeuanlage->setChecked(Stammdaten);
        Dialog.chbBezeichnung->setChecked(Stammdaten);
        Dialog.chbLangtext->setChecked(Stammdaten);
        Dialog.chbErloeskonto->setChecked(Stammdaten);
        Dialog.chbMaxMenge->setChecked(Stammdaten);
        Dialog.chbVerweise->setChecked(Stammdaten);
        Dialog.chbPreis->setChecked(A.NurPreise);
        for (QCheckBox* C : {Dialog.chbABteilung, Dialog.chbZeitwert, Dialog.chbEinproben})
            C->setChecked(false);
        // The dialog sets its result only when the transfer ran through.
        Dialog.SetModalResult(mrNone);
        // click() returns after the handler has run, so the result can be read on the next line.
        // As it was reset just before, an mrOk left by an earlier transfer cannot pass for
        // success.
        Dialog.btnOK->click();
        const bool Gelungen = Dialog.ModalResult() == mrOk;
        // The file is closed before a failure is raised, so the dialog is ready for another
        // attempt.
        Schliessen();
        if (!Gelungen)
            throw EAbort();
    }

private:
    // Import mode, the directory button, then the file.
    void Waehlen(const QString& Datei)
    {
        // A file left open would turn the later click on btnOpen into a close.
        Schliessen();
        Dialog.cbAuswahl->setCurrentIndex(0);
        Dialog.btnImport->click();
        Dialog.edPfad->setText(Datei);
    }

    // The number range from the smallest to the largest number of the file,
    // so a file that is not sorted by number comes over whole.
    void GanzeDatei()
    {
        // Null means that no number has been seen yet. Numbers are compared as upper-case text,
        // not by value: "0201", "0010", "1001" give the range "0010" to "1001", while "9" and "10"
        // give "10" to "9".
        QString Von, Bis;
        for (int i = 0; i < Dialog.cbNummerVon->count(); ++i) {
            const QString N = Dialog.cbNummerVon->itemData(i).toString().trimmed().toUpper();
            if (Von.isNull() || QString::compare(N, Von) < 0)
                Von = N;
            if (Bis.isNull() || QString::compare(N, Bis) > 0)
                Bis = N;
        }
        // With no numbers in the list the dialog's range stays untouched.
        if (Von.isNull())
            return;
        Dialog.cbNummerVon->setEditText(Von);
        Dialog.cbNummerBis->setEditText(Bis);
    }

    TdlgArtikelImport Dialog;
};

}  // namespace

// Where the article interchange dialog is joined; tests put a double here.
TArtikelImportFabrik ArtikelImportFabrik = [] { return std::make_unique<TArtikelImportDialogLauf>(); };

namespace {

// The interchange file in the folder, found without regard to case.
QString ImFordner(const QString& Ordner, const QString& Name)
{
    return ResolvePathNoCase(QDir(Ordner).filePath(Name));
}

// One article import: the file, whether it holds materials, whether only prices are taken, and the
// progress text. Material also decides which list box and which article type RunArticleImport
// uses.
struct TSchritt {
    const char* Datei;
    bool Material;
    bool NurPreise;
    const char* Text;
};

// The position is the index the constructor's buttons hand to RunArticleImport, so a row inserted
// or moved here needs the same change there. Index 4, for example, takes the prices of Privat.dbf.
const TSchritt Schritte[] = {
    {"Dentnorm.dbf", false, false, "Leistungen werden importiert ..."},
    {"Privat.dbf", false, false, "Leistungen werden importiert ..."},
    {"Material.dbf", true, false, "Materialien werden importiert ..."},
    {"Dentnorm.dbf", false, true, "Preise werden importiert ..."},
    {"Privat.dbf", false, true, "Preise werden importiert ..."},
    {"Material.dbf", true, true, "Preise werden importiert ..."},
};

// An empty list leaves the box at index -1; RunArticleImport raises that to 0.
void Fuellen(QComboBox* Box, const QStringList& Eintraege)
{
    Box->clear();
    Box->addItems(Eintraege);
    if (Box->count() > 0)
        Box->setCurrentIndex(0);
}

}  // namespace

// PageEntered and Zustand tell the pages apart by number, so the order of the AddPage calls
// matters. The done flags are handed to Knopf by address and live as long as the window.
TdlgUpdateAssi1::TdlgUpdateAssi1(QWidget* Owner) : TUpdateAssi(QStringLiteral("Quorbel"), Owner)
{
    setObjectName(QStringLiteral("dlgUpdateAssi1"));
    AddPage(QStringLiteral("Willkommen"),
            QStringLiteral("Herzlich Willkommen zum Kalvor-Quorbel Update-Assistenten, der Sie bei der Übernahme des "
                           "aktuellen Leistungskatalogs von Quorbel unterstützen wird.\n\nBitte legen Sie vor dem "
                           "Start eine Sicherung Ihrer Daten an."))
        ->addWidget(cbSicherung);
    btnBetrachten = new QPushButton(QStringLiteral("Neuen Stand betrachten"));
    btnInstallieren = new QPushButton(QStringLiteral("Neue Werksvorgaben jetzt installieren"));
    auto* Alle = AddPage(QStringLiteral("JumboAlle"),
                         QStringLiteral("Es wird empfohlen, die neuen Werksvorgaben der Jumbos vollständig zu "
                                        "installieren. Eigene Gruppen, Jumbos und Änderungen an den Zeilen gehen "
                                        "dabei verloren."));
    Alle->addWidget(btnBetrachten);
    Alle->addWidget(btnInstallieren);
    btnNeueJumbos = new QPushButton(QStringLiteral("Neue Jumbos jetzt betrachten und hinzufügen"));
    AddPage(QStringLiteral("JumboNeue"), QStringLiteral("Die Werksvorgaben wurden im letzten Schritt NICHT installiert!"))
        ->addWidget(btnNeueJumbos);
    btnPraxis = new QPushButton(QStringLiteral("Neue Praxis-Positionen jetzt übernehmen"));
    cbKeinePraxis = new QCheckBox(QStringLiteral("&Keine Übernahme der Praxis-Positionen (Nicht empfohlen!)"));
    auto* Za = AddPage(QStringLiteral("Zahnarzt"),
                       QStringLiteral("Es wird empfohlen, die Praxis-Positionen der Jumbos zu übernehmen."));
    Za->addWidget(btnPraxis);
    Za->addWidget(cbKeinePraxis);
    lblLeistungsliste = new QLabel(QStringLiteral("Leistungsliste"));
    cbLeistungsliste = new QComboBox;
    btnLeiKasse = new QPushButton(QStringLiteral("Kassen-Leistungen"));
    btnLeiPrivat = new QPushButton(QStringLiteral("Privat-Leistungen"));
    auto* Lei = AddPage(QStringLiteral("Leistung"), QStringLiteral("Neue Verzeichnisse jetzt importieren für"));
    Lei->addWidget(lblLeistungsliste);
    Lei->addWidget(cbLeistungsliste);
    Lei->addWidget(btnLeiKasse);
    Lei->addWidget(btnLeiPrivat);
    cbMaterialliste = new QComboBox;
    btnMaterial = new QPushButton(QStringLiteral("Neue Materialien jetzt importieren"));
    auto* Mat = AddPage(QStringLiteral("Material"), QStringLiteral("Materialliste"));
    Mat->addWidget(cbMaterialliste);
    Mat->addWidget(btnMaterial);
    lblInnung = new QLabel(QStringLiteral("Innung (Bundesland)"));
    cbInnung = new QComboBox;
    lblPreisgruppe = new QLabel(QStringLiteral("Preisgruppe"));
    cbPreisgruppe = new QComboBox;
    btnPreisKasse = new QPushButton(QStringLiteral("Kassen-Leistungen"));
    btnPreisPrivat = new QPushButton(QStringLiteral("Privat-Leistungen"));
    btnPreisMaterial = new QPushButton(QStringLiteral("Materialien"));
    auto* Pr = AddPage(QStringLiteral("Preise"),
                       QStringLiteral("Durch den Import werden ALLE vorhandenen Preise in der angegebenen Preisgruppe "
                                      "überschrieben! Für den Import der Kassenpreise wird die Angabe der Innung "
                                      "benötigt.\n\nPreise jetzt importieren für"));
    for (QWidget* W : std::initializer_list<QWidget*>{lblInnung, cbInnung, lblPreisgruppe, cbPreisgruppe,
                                                      btnPreisKasse, btnPreisPrivat, btnPreisMaterial})
        Pr->addWidget(W);
    AddPage(QStringLiteral("Fertigstellen"), QStringLiteral("Der Update-Assistent wurde erfolgreich abgeschlossen!"));
    resize(width(), 360);

    // Showing the jumbo window is a replaceable function; RunJumboUpdate uses it for kinds 0 and 2
    // only.
    JumboFensterZeigen = [](TdlgGzsJumboUpdate& F) { return F.ShowModal(); };

    // Viewing has no done flag: the result is dropped and the button can be used again.
    connect(btnBetrachten, &QPushButton::clicked, this, [this] { RunStep([this] { RunJumboUpdate(0); }); });
    Knopf(btnInstallieren, [this] { return RunJumboUpdate(1); }, &JumbosInstalliert);
    Knopf(btnNeueJumbos, [this] { return RunJumboUpdate(2); }, &NeueHinzugefuegt);
    Knopf(btnPraxis, [this] { return RunJumboUpdate(3); }, &PraxisUebernommen);
    Knopf(btnLeiKasse, [this] { return RunArticleImport(0); }, &VerzKasse);
    Knopf(btnLeiPrivat, [this] { return RunArticleImport(1); }, &VerzPrivat);
    Knopf(btnMaterial, [this] { return RunArticleImport(2); }, &Materialien);
    Knopf(btnPreisKasse, [this] { return RunArticleImport(3); }, &PreiseKasse);
    Knopf(btnPreisPrivat, [this] { return RunArticleImport(4); }, &PreisePrivat);
    Knopf(btnPreisMaterial, [this] { return RunArticleImport(5); }, &PreiseMaterial);
    // The check box alone can release btnWeiter on its page, so each toggle recomputes the state.
    connect(cbKeinePraxis, &QCheckBox::toggled, this, [this] { Zustand(); });
}

TdlgUpdateAssi1::~TdlgUpdateAssi1() = default;

// Ties a button to a step that can be completed once. The flag is set only when RunStep succeeds
// and the step itself returns true, so a cancelled or failed step can be repeated.
void TdlgUpdateAssi1::Knopf(QPushButton* B, const std::function<bool()>& Schritt, bool* Fertig)
{
    connect(B, &QPushButton::clicked, this, [this, B, Schritt, Fertig] {
        // Keeps a second click from starting the step again while it is still running.
        B->setEnabled(false);
        // Stays false when the step raises before it returns a value.
        bool Ergebnis = false;
        if (RunStep([&] { Ergebnis = Schritt(); }) && Ergebnis)
            *Fertig = true;
        // Enables the button again if its flag is still unset, otherwise leaves it disabled.
        Zustand();
    });
}

void TdlgUpdateAssi1::PageEntered(int Page)
{
    switch (Page) {
    case pgJumboNeue:
        // Once the factory settings are installed there is nothing to add singly, and the page is
        // passed over. The early return leaves out Zustand for the page skipped; the same holds
        // for the next case.
        if (SkipPage(JumbosInstalliert))
            return;
        break;
    case pgZahnarzt:
        if (SkipPage(JumbosInstalliert))
            return;
        // The opt-out has to be ticked anew on each visit, so an old tick does not release
        // btnWeiter.
        cbKeinePraxis->setChecked(false);
        break;
    case pgLeistung:
        // Costs time only on the first visit; later calls find the dialog already there.
        RunStep([this] { OpenArticleImport(); });
        break;
    case pgPreise:
        // Coming back from the last page, the import dialog has been dropped and must be opened
        // again. That also refills the boxes, so list, guild and price group return to their first
        // entries. Going forward, it is normally still open from the service page.
        if (MovingBack)
            RunStep([this] { OpenArticleImport(); });
        break;
    case pgFertigstellen:
        if (MovingForward)
            CloseArticleImport();
        break;
    default:
        break;
    }
    Zustand();
}

// Derives the enabled state of the current page from the done flags alone, so it can be called
// after any step, page change or toggle. Widgets of other pages are left until their page is
// entered.
void TdlgUpdateAssi1::Zustand()
{
    switch (PageIndex()) {
    case pgJumboAlle:
        btnBetrachten->setEnabled(true);
        btnInstallieren->setEnabled(!JumbosInstalliert);
        btnWeiter->setEnabled(true);
        break;
    case pgJumboNeue:
        btnNeueJumbos->setEnabled(!NeueHinzugefuegt);
        btnWeiter->setEnabled(true);
        break;
    case pgZahnarzt:
        btnPraxis->setEnabled(!PraxisUebernommen);
        // The one page here that can hold the user back: the positions must be taken over or
        // expressly declined.
        btnWeiter->setEnabled(PraxisUebernommen || cbKeinePraxis->isChecked());
        break;
    case pgLeistung:
        btnLeiKasse->setEnabled(!VerzKasse);
        btnLeiPrivat->setEnabled(!VerzPrivat);
        // Both service imports read the same list choice, so it stays open until both are done.
        for (QWidget* W : std::initializer_list<QWidget*>{cbLeistungsliste, lblLeistungsliste})
            W->setEnabled(!(VerzKasse && VerzPrivat));
        btnWeiter->setEnabled(true);
        break;
    case pgMaterial:
        cbMaterialliste->setEnabled(!Materialien);
        btnMaterial->setEnabled(!Materialien);
        btnWeiter->setEnabled(true);
        break;
    case pgPreise:
        // Locked after the Kassen prices, but the box keeps its index, and the other two price
        // imports still pass it on.
        cbInnung->setEnabled(!PreiseKasse);
        lblInnung->setEnabled(!PreiseKasse);
        for (QWidget* W : std::initializer_list<QWidget*>{cbPreisgruppe, lblPreisgruppe})
            W->setEnabled(!(PreiseKasse && PreisePrivat && PreiseMaterial));
        btnPreisKasse->setEnabled(!PreiseKasse);
        btnPreisPrivat->setEnabled(!PreisePrivat);
        btnPreisMaterial->setEnabled(!PreiseMaterial);
        btnWeiter->setEnabled(true);
        break;
    default:
        break;
    }
}

// Art 0 shows the new state, 1 installs everything, 2 offers the new jumbos, 3 takes over only the
// practice positions. Kinds 1 and 3 run without showing the window, 0 and 2 wait for the user.
// Only the result 1 counts as done.
bool TdlgUpdateAssi1::RunJumboUpdate(int Art)
{
    TdlgGzsJumboUpdate Fenster(this);
    if (Art == 2)
        Fenster.NeueZufuegen = true;
    else
        Fenster.NurAnsicht = true;
    // Runs before NurPraxis and OnProgress are set, so for kinds 1 and 3 the values below win over
    // anything set here.
    if (JumboFensterEinrichten)
        JumboFensterEinrichten(Fenster);
    int Ergebnis = 0;
    if (Art == 1 || Art == 3) {
        ProgressStart(Art == 1 ? QStringLiteral("Werksvorgaben werden installiert ...")
                               : QStringLiteral("Praxis-Positionen werden installiert ..."),
                      1);
        Fenster.NurPraxis = Art == 3;
        Fenster.OnProgress = Fortschritt();
        // Calls the handler directly, so the outcome is read from the window's Ergebnis instead of
        // a modal result.
        Fenster.btnAlleAllClick();
        Ergebnis = Fenster.Ergebnis;
        ProgressEnd();
    } else {
        Ergebnis = JumboFensterZeigen(Fenster);
    }
    return Ergebnis == 1;
}

void TdlgUpdateAssi1::OpenArticleImport()
{
    // Keeps the open dialog and, with it, the choices already made in the combo boxes.
    if (dlgArtikelImport)
        return;
    // Calling an empty function would raise an unspecific error; this gives the user a readable
    // message.
    if (!ArtikelImportFabrik)
        throw Exception(QStringLiteral("Der Artikel-Import steht nicht zur Verfügung."));
    // Reading the interchange file takes seconds: the page just entered
    // shows at once, with the progress, instead of the page left.
    ProgressStart(QStringLiteral("Die Import-Dateien werden gelesen ..."), 1);
    // Held locally until all lists are read. If anything below raises, the half-prepared dialog is
    // destroyed, dlgArtikelImport stays empty and the next call starts afresh.
    std::unique_ptr<TArtikelImportLauf> Lauf = ArtikelImportFabrik();
    Lauf->OnProgress = Fortschritt();
    Lauf->Oeffnen(ImFordner(QDir(Settings.ProgramPath).filePath(QStringLiteral("Import")),
                            QStringLiteral("Dentnorm.dbf")));
    Fuellen(cbLeistungsliste, Lauf->Listen());
    // Services and materials choose from the same lists, each with its own box.
    Fuellen(cbMaterialliste, Lauf->Listen());
    Fuellen(cbInnung, Lauf->Preisspalten());
    Fuellen(cbPreisgruppe, Lauf->Preisgruppen());
    // The lists are copied by now, and Pfad still answers after closing, as it reads the dialog's
    // path field.
    Lauf->Schliessen();
    dlgArtikelImport = std::move(Lauf);
}

bool TdlgUpdateAssi1::RunArticleImport(int Index)
{
    // Normally returns at once; it opens the dialog here if the attempt on entering the page had
    // failed.
    OpenArticleImport();
    const TSchritt& S = Schritte[Index];
    TArtikelImportLauf::TAuftrag Auftrag;
    // Each file is looked for beside the one last chosen: after ".../Import/Dentnorm.dbf", index 2
    // gives ".../Import/Material.dbf". As all files come from this folder, it stays the same from
    // step to step.
    Auftrag.Datei = ImFordner(QFileInfo(dlgArtikelImport->Pfad()).absolutePath(), QString::fromLatin1(S.Datei));
    // A box without a selection reports -1 and counts as the first entry.
    Auftrag.Liste = qMax(0, (S.Material ? cbMaterialliste : cbLeistungsliste)->currentIndex());
    Auftrag.ArtikelArt = S.Material ? 4 : 0;
    Auftrag.NurPreise = S.NurPreise;
    if (S.NurPreise) {
        Auftrag.Preisspalte = qMax(0, cbInnung->currentIndex());
        Auftrag.Preisgruppe = qMax(0, cbPreisgruppe->currentIndex());
    }
    ProgressStart(QString::fromUtf8(S.Text), 1);
    // A failed transfer raises: its message is shown and the step stays open.
    dlgArtikelImport->Importieren(Auftrag);
    ProgressEnd();
    // Reached only on success, as Importieren reports failure by raising; Knopf then sets the
    // flag.
    return true;
}

void TdlgUpdateAssi1::CloseArticleImport()
{
    // Harmless when nothing is open, so the last page and FormClose may both call it.
    dlgArtikelImport.reset();
}

void TdlgUpdateAssi1::FormClose(TCloseAction& Action)
{
    // Covers leaving the wizard early, before the last page has dropped the import dialog.
    CloseArticleImport();
    TUpdateAssi::FormClose(Action);
}
