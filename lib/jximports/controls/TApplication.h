#pragma once
// The program's application object. Like the class library's application it
// is the last net under every event handler: whatever a handler (a slot of a
// signal included) lets escape is shown as an error message, written to the
// log, and the program goes on with the next event. It gives every dialog
// shown without an owner the window it was opened from (WindowOwner.h), and
// fits the columns of every file dialog to its German texts (FileDialogColumns.h).
#include <QApplication>

#include <exception>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* Event) override;
};

// Shows an exception that no handler caught: the program's own German text,
// a general German text for anything else; an abort stays silent. Logged either way.
void ReportUnhandledError(const std::exception* E);

class QTranslator;
// Loads the toolkit's German texts (context menus of the edits, file dialogs,
// standard buttons) for the application; the translator, owned by the
// application, or nullptr when the texts are not installed.
QTranslator* InstallGermanToolkitTexts();
