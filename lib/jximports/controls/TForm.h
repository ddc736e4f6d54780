#pragma once
// The base of the program's dialog forms. A form runs modally through
// ShowModal and answers with the result codes of the message boxes (mrOk,
// mrCancel, ...). Setting ModalResult while the form runs modally ends it,
// but only after FormCloseQuery allowed it; the close button, Esc, accept()
// and reject() take the same road, so a form has one place that may refuse.
//
// The hooks run at the moments their names say. The constructor of a derived
// form builds its controls and then calls its own FormCreate: a base
// constructor cannot reach the derived one.
#include "platform/help/HelpContext.h"
#include <QDialog>

class QEvent;

// What happens to a form whose close was allowed.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TForm : public QDialog {
public:
    explicit TForm(QWidget* Owner = nullptr, Qt::WindowFlags Flags = Qt::WindowFlags());

    // Shows the form modally and returns its modal result (mrCancel when the
    // loop ended without one).
    int ShowModal();
    int ModalResult() const { return Result; }
    // A result other than mrNone ends a modal run, unless the close query refuses.
    void SetModalResult(int Value);
    // Ends a non-modal or modal form as the close button does.
    bool CloseForm();

    THelpContext HelpContext{this, 0};
    // The form sees every key of its controls first (FormKeyDown).
    bool KeyPreview() const { return Preview; }
    void SetKeyPreview(bool Value);

    // QDialog's own ends, routed through the close query.
    void done(int Code) override;

protected:
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormDeactivate() {}
    virtual void FormCloseQuery(bool& /*CanClose*/) {}
    virtual void FormClose(TCloseAction& /*Action*/) {}
    // Key is set to 0 when the key was used up.
    virtual void FormKeyDown(int& /*Key*/, Qt::KeyboardModifiers /*Shift*/) {}
    // The form is being left: what its controls hand in now is decided by
    // the close query and the save question, not stored on the way.
    bool IsClosing() const { return Closing; }

    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // Watches the application's keys while the preview is on. It is an object
    // of its own, not the form: a form also watches some of its controls for
    // their own events, and as the application's filter as well it would see
    // each of those events twice (a refused value reported twice on leaving).
    class TKeyPreview;
    bool TryClose();

    int Result = 0;
    bool Preview = false;
    TKeyPreview* PreviewFilter = nullptr;
    bool Closing = false;
};
