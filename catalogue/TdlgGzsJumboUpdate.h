#pragma once
// The jumbo update window: brings the delivered factory catalogue (folder
// NeueGzsDb of the data folder) into the live catalogue of "Daruze". It finds
// the planning symbols that are new, shows the factory catalogue symbol by
// symbol, copies single symbols or all new ones with fresh keys, or replaces
// the whole catalogue by the factory tables. The update assistants drive it
// without showing it.
#include "core/TExclusiveAccess.h"
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TDBGrid;

// The progress of a window that works for an assistant: a start with the new
// maximum, a step with the position (or -1 for one more).
using TAssiProgress = std::function<void(QObject* Sender, int Value, bool Start)>;

class TdlgGzsJumboUpdate : public TForm {
public:
    explicit TdlgGzsJumboUpdate(QWidget* Owner = nullptr);
    ~TdlgGzsJumboUpdate() override;

    // ---- Mode flags, set before showing or calling.
    bool SupportPasswort = false;  // the take-over asks the day's support password
    bool NurPraxis = false;        // take-over of the practice files only
    bool NeueZufuegen = false;     // reduced window that adds new symbols
    bool NurAnsicht = false;       // reduced window that shows the factory state

    // Set by a driving assistant; every progress step is passed on.
    TAssiProgress OnProgress;

    // The factory folder; DatenPfad + "/NeueGzsDb" unless set. A folder that
    // still holds the old table format is converted into a staging folder
    // first and read from there.
    QString NeuePfad;

    // The practice files of a practice-only take-over (upper case, no extension).
    static QStringList lstZAFiles();

    // ---- State.
    QStringList NeueJumbos;  // "Beschreibung=Counter" per new factory symbol
    int Index = 0;
    int Kopiert = 0;  // copied symbols; -1 after the whole catalogue was taken over
    int Ergebnis = 0;  // 1 done, 2 closed; also the modal result when shown

    // ---- Operations.
    void FindNewJumbos();
    // Copies the factory symbol with this Counter (the current one of the
    // view when 0) with its jumbos, lines, pictures and group; returns its
    // live key.
    int CopyJumboFromNewDb(int FactoryCounter = 0);
    void btnAlleAllClick();
    // The take-over itself, after the question and the password: every
    // factory table (or practice table) in place of the live one, all or
    // none, while no other station works.
    void AlleTabellenUebernehmen();
    void ReplaceFindingJumbos();
    void BefundSymboleLoeschen(int Befundgruppe);
    void BefundSymboleKopieren(int Befundgruppe);
    void AppendNewTranslations();
    // False when another station works (the user has been told).
    bool CopyPracticeJumboLines();

    void Navigate(int Richtung);  // 0 stay, 1 first, 2 prior, 3 next, 4 last
    void OpenViewTables();
    void CloseViewTables();
    void btnHinzufuegenClick();
    void btnAlleZufuegenClick();
    void btnSchliessenClick();

    // The exclusive access of a take-over (no retry), held through the
    // replacement in Guard; tests replace it.
    std::function<bool()> ExklusivPruefen;
    TExclusiveAccess Guard;
    // Asks the day's support password; true when it was right. Tests replace it.
    std::function<bool()> SupportPasswortFragen;

    // ---- Controls.
    QStackedWidget* Seiten;
    QLabel *lblInfo, *lblSymbol, *lblGruppe, *lblFortschritt;
    QProgressBar* pbFortschritt;
    QPushButton *btnErster, *btnZurueck, *btnWeiter, *btnLetzter;
    QPushButton *btnNeueJumbos, *btnAlleJumbos;
    QPushButton *btnHinzufuegen, *btnAlleZufuegen, *btnAlleKopieren, *btnSchliessen;

    // The view's factory tables; the jumbos follow the symbol, the lines the
    // jumbo and the cost bearer chosen in the live cost-bearer grid.
    TTable tblNeuSymbol, tblNeuGruppe, tblNeuJumbo, tblNeuZeilen;
    // The live cost bearers and services the view shows the lines by.
    TTable tblKoTr, tblArtikel;
    TDataSource dsNeuSymbol, dsNeuJumbo, dsKoTr, dsNeuZeilen;
    TDBGrid *grdKoTr, *grdJumbo, *grdZeilen;
    bool AnsichtNeue = true;  // view "Neue Jumbos" (else "Alle Jumbos")

    // The caption texts of the calculated fields of the view.
    QString GruppenText() const;
    static QString ArtikelText(int Liste, const QString& Nummer);
    static QString MaxMengeAufText(int Wert);
    static QString JeZKQAMText(int Wert);
    static QString FunAestText(int Wert);
    static QString KoTrText(int Wert);

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    struct TLiveAnsichtPause {
        explicit TLiveAnsichtPause(TdlgGzsJumboUpdate& F);
        ~TLiveAnsichtPause();
        TdlgGzsJumboUpdate& F;
        const bool Offen;
    };
    void Tabellen();
    QString Werk();
    void Fortschritt(int Wert, bool Start);
    void ProgressPage(const QString& Text, int Maximum);
    void ProgressStep(int Position = -1);
    void ProgressEnd();
    void EntryPage();
    void ErsteAktivierung();
    void Beenden(int Result);
    bool FindFactorySymbol(int Counter);

    QString Staging;  // the converted factory folder of this run
    QString Geprueft;  // the factory folder Staging was made from
    bool Aktiviert = false;
    QHash<int, int> Uebertragen;  // factory key -> live key of the symbols copied in this run
    std::unique_ptr<TTable> EigenerZugriff;
};

extern TdlgGzsJumboUpdate* dlgGzsJumboUpdate;
