#pragma once
// The walk over every window the program can show: the plan screen, each
// window of its factory, the host's and the catalogue's own, the mail,
// recall and repair windows, each opened as the program opens it (modal ones
// in their own loop) and handed to FensterPruefen while it is shown. The
// passes over every window derive from it and decide what to do with each.
#include "tests/programsupport/PlanScreenFixture.h"

#include "platform/help/HelpService.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QComboBox;
class QWidget;
class TDataAwareTag;
class TDataSet;
class TfrmGzs;

class FensterGang : public PlanScreenTest {
protected:
    // The name the program is started under, which chooses the edition.
    virtual const char* Programm() const = 0;

    void SetUp() override;
    void TearDown() override;

    // Takes one window while it is shown. Von names the window the program
    // opens it from when that is not the plan screen.
    virtual void FensterPruefen(QWidget& Fenster, const QString& Name, bool Seiten = true,
                                QWidget* Von = nullptr) = 0;

    static void Aktivieren(QWidget& Fenster);
    // Closes what opening the windows left open beside the plan screen.
    void Aufraeumen();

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

    TfrmGzs& PlanZeigen();
    // Opens every window in turn, each handed to FensterPruefen.
    void AlleOeffnen(TfrmGzs& F, QStringList& OhneFenster);
    bool LinienAngelegt = false;

    // The plan screen, from which the windows open.
    QPointer<QWidget> Plan;

    // ModalPruefen waits for its window, then checks it.
    bool ModalWarten = false;
    QPointer<QWidget> ModalFenster;

    std::function<void(const QString&)> AlterEinwand;
    QtMessageHandler AlterHandler = nullptr;
    THelpServiceDouble Hilfe;
};

// Typing into the data-aware controls of a window, as the passes over every
// window do it.
namespace Waechter {

bool Bearbeitet(const TDataSet& D);
// The tags of the window's own data-aware controls (the form's own data
// sets left out: no control shows them).
QList<TDataAwareTag*> Marken(QWidget& Fenster);
// The stored rows of the table file behind D, as a second reader sees them;
// empty for a data set that is no table.
QStringList Gespeichert(TDataSet& D);
// Brings Steuer onto the screen: the pages and steps that hold it come up.
bool Zeigen(QWidget& Steuer, QWidget& Fenster);
// Keys into whatever has the focus, as the user types them.
void Tippen(const QString& Text);
// A change typed into the control as a user makes it.
void Aendern(QWidget& Steuer);
// The data-aware controls behind Liste, and each open data set they edit once.
void SteuerUndSaetze(const QList<TDataAwareTag*>& Liste, QList<QPointer<QWidget>>& Steuer, QList<TDataSet*>& Saetze);

}  // namespace Waechter

// The commands of a window.
namespace Kommandos {

// Buttons that end the window with or without its result.
bool Ausgang(const QWidget& Knopf);
// A part of an item view (a cell editor, a header's corner), of a tab bar or
// of a bound control (a spin box's line, an edit's button): given with it.
bool InAnsicht(const QWidget& W);
// A list for findings: its object name, else its first entry.
QString ListenName(const QComboBox& Liste);
// The window's own buttons a user presses for a command: push, tool and
// speed buttons, without the navigators' (given on their own), the parts of
// item views and tab bars, buttons with a menu and ways out.
QList<QPointer<QWidget>> Knoepfe(QWidget& Fenster);
// A button for findings: its caption, else its name.
QString Text(const QWidget& Knopf);
// Set when a command asked for the printer.
bool& Druckerwahl();

// Notes each window or menu that shows over Fenster while a command runs,
// and closes it at once: the command asked.
class TUeberFenster : public QObject {
public:
    explicit TUeberFenster(QWidget& Fenster);
    ~TUeberFenster() override;
    QStringList Gezeigt;

protected:
    bool eventFilter(QObject* Ziel, QEvent* Ereignis) override;

private:
    void Schliessen();
    QWidget& Fenster;
    QTimer Zeit;
};

}  // namespace Kommandos
