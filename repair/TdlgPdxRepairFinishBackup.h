#pragma once
// The backup question at program end ("Bestätigen"): on "Ja" the data folder
// is copied into a folder the user confirms. The folder and whether to ask
// at all live in Daruze.ini [Vorgaben] FinBackPath and FinBackAsk.
//
// A folder is refused when it is the data or program folder, lies inside
// either, or contains the data folder: a backup there would be emptied with
// the data or would hold the data it saves.
#include "lib/jximports/controls/TForm.h"
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class TTable;

class TdlgPdxRepairFinishBackup : public TForm {
public:
    explicit TdlgPdxRepairFinishBackup(QWidget* Owner = nullptr);
    ~TdlgPdxRepairFinishBackup() override;

    // Reads the settings, asks when asked to and writes the settings back.
    // HostLock is the lock table the running program holds open; the
    // exclusive check must close that one, or the program's own shared open
    // refuses it.
    static void AskFinishBackup(TTable* HostLock = nullptr);
    // How AskFinishBackup shows the dialog; tests answer through it.
    static std::function<int(TdlgPdxRepairFinishBackup&)> Execute;

    // The folder chooser: the folder of the file picked (empty: cancelled).
    struct TFileChooser {
        QString Filter = QStringLiteral("Steuerungsdatei|_Version.ini");
        QString Title = QStringLiteral("Wählen Sie den Pfad für die Datensicherung");
        QString InitialDir;
        QString FileName = QStringLiteral("_Version.ini");
        std::function<QString(const TFileChooser&)> Execute;
    } dlgAsk;

    // May "Ja" close the dialog? Runs the backup when it may.
    bool FormCloseQuery();
    // True when a backup in Folder would lie in or around the data or program folder.
    static bool RefusedFolder(const QString& Folder);

    QFrame* shpAsk;
    QLabel* imgAsk;
    QLabel* lblAsk;
    QCheckBox* chbAsk;
    QPushButton* btnYes;
    QPushButton* btnNoo;

    // Without a trailing separator.
    QString FinBackPath;
    // The host's lock table; without it the dialog opens its own.
    TTable* LockTable = nullptr;

protected:
    // "Ja" closes only once the backup has run.
    void FormCloseQuery(bool& CanClose) override;

private:
    std::unique_ptr<TTable> OwnLockTable;
    TTable& Lock();
};
