#pragma once
// The dialog around the patient-information import: what it does, a status
// line, a progress bar and "Starten (F4)".
#include "lib/jximports/controls/TForm.h"
#include "patients/PatinfoImport.h"

#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TdlgPatinfoImport : public TForm {
    // Declared first: the public references below point into them.
    TPatinfoImport Import;
    std::function<void(QObject*, int, bool)> ZusatzFortschritt;

public:
    explicit TdlgPatinfoImport(QWidget* Owner = nullptr);

    static constexpr int mrCancel = 2;

    QPlainTextEdit* Memo1;
    QLabel* lblStatus;
    QProgressBar* ProgressBar1;
    QPushButton* btnStarten;
    QPushButton* btnAbbruch;
    QPushButton* btnHilfe;

    // The update assistant sets these before calling TexteUebernehmen itself.
    bool& Silent = Import.Silent;
    std::function<void(QObject*, int, bool)>& OnProgress = ZusatzFortschritt;
    // What went wrong in the last run, shown or not.
    const QStringList& Fehlerliste = Import.Fehlerliste;

    void TexteUebernehmen();
    void btnStartenClick();
    bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);

protected:
    // "Abbruch", Esc and the close box while a run goes on: the window
    // closes once the run has finished, never under it.
    void FormCloseQuery(bool& CanClose) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool Laeuft = false;
    std::optional<int> SchliessenNachLauf;
};
