#pragma once
// The hint dialogs of the two libraries: "Hint Editor" for the KalvorUtil
// controls and "Hint bearbeiten" (with its ten trays) for the JXImports ones.
#include <QDialog>
#include <QPoint>

#include <array>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;

namespace DesignTime {

class TfrmHintEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHintEditor(QWidget* Parent = nullptr);

    // Fills the memo and the edit from a hint (tip text "|" status text).
    void SetHint(const QString& Hint);
    // The hint the dialog's contents give.
    QString Hint() const;
    void btnCopyClick();

    QPlainTextEdit* memTip;
    QLineEdit* txtHint;
    QPushButton* btnCopy;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    bool CopyRequested = false;

protected:
    void showEvent(QShowEvent* Event) override;
};

class TJXHintEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TJXHintEditorForm(QWidget* Parent = nullptr);
    ~TJXHintEditorForm() override;

    // Stores the text as the current one and fills the edits.
    void SetHint(const QString& Text);
    // edtHint "|" edtStatus, or edtHint alone when the status is empty.
    QString JoinedText() const;
    QString CurrentText() const { return FCurrent; }
    // Written by "&Anwenden" at once (the property editor's SetValue).
    std::function<void(const QString&)> OnApply;

    void FormShow();
    void btnAnwendenClick();
    void btnWiederrufenClick();
    // The drops of the right-button drag: a tray takes an edit's text, an
    // edit takes a tray's text at the horizontal position X.
    void DropOnTray(QLineEdit* Tray, QLineEdit* Source);
    void DropOnEdit(QLineEdit* Target, QLineEdit* Source, int X);
    QLineEdit* Tray(int Digit) const { return FTrays[size_t(Digit)]; }

    // The trays and the last position, kept while the plugin is loaded.
    static void ResetSharedState();

    QLineEdit* edtHint;
    QLineEdit* edtStatus;
    QPushButton* btnUebernehmen;
    QPushButton* btnAnwenden;
    QPushButton* btnWiederrufen;
    QPushButton* btnAbbrechen;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void done(int Result) override;

private:
    bool FormKeyDown(QKeyEvent* Key);
    void StoreState();
    std::array<QLineEdit*, 10> FTrays{};
    QString FCurrent;
};

}  // namespace DesignTime
