#pragma once
// A German search or search-and-replace dialog, modal or modeless, with
// search and replace histories, the usual follow-up questions and a text
// search routine. Searching the document is the caller's work in OnExecute.
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/TForm.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>

class QComboBox;
class QLabel;
class QPushButton;
class TJXCheckGroup;
class TJXRadioGroup;

enum TJXSRDFormat { dlgSearch, dlgReplace };

enum TJXSRDOption {
    ckMatchCase, ckWholeWords, ckMakeSure, chBackward, chMarkedText, chCursorPos,
    noDisableDir, noDisableRange, noDisableBegin, opModalDialog, opShowHelp, opShowReplaceAll,
    opReplaceAll
};

class TJXSRDOptions {
public:
    constexpr TJXSRDOptions() = default;
    constexpr TJXSRDOptions(std::initializer_list<TJXSRDOption> List)
    {
        for (TJXSRDOption O : List)
            Bits = uint16_t(Bits | (1u << O));
    }
    bool Contains(TJXSRDOption O) const { return Bits & (1u << O); }
    void Include(TJXSRDOption O) { Bits = uint16_t(Bits | (1u << O)); }
    void Exclude(TJXSRDOption O) { Bits = uint16_t(Bits & ~(1u << O)); }
    void Set(TJXSRDOption O, bool On) { On ? Include(O) : Exclude(O); }
    bool operator==(const TJXSRDOptions&) const = default;
    uint16_t Bits = 0;
};

class TJXSearchReplaceDlg;

// The dialog form itself; the component creates it for each run.
class TfrmJXSRDEditor : public TForm {
public:
    TfrmJXSRDEditor(TJXSearchReplaceDlg* Owner, bool Sample = false);

    QLabel* lblSearchText;
    QComboBox* cbxSearchText;
    QWidget* pnlSearchText;
    QLabel* lblReplaceText;
    QComboBox* cbxReplaceText;
    QWidget* pnlReplaceText;
    QWidget* pnlOptions;
    TJXCheckGroup* grpOptions;
    TJXRadioGroup* grpDirection;
    TJXRadioGroup* grpRange;
    TJXRadioGroup* grpBegin;
    QWidget* pnlButtons;
    QPushButton* btnOK;
    QPushButton* btnReplaceAll;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

    // The options the dialog shows now.
    TJXSRDOptions CurrentOptions() const;
    void btnOKClick();
    void btnReplaceAllClick();
    void btnCancelClick();
    void btnHelpClick();

protected:
    void FormShow() override;
    void FormClose(TCloseAction& Action) override;

private:
    friend class TJXSearchReplaceDlg;
    void SetUp();
    void RememberTexts();

    TJXSearchReplaceDlg* Owner;
    bool Sample;
    bool Modal = false;
    bool ReplaceAllPressed = false;
};

using TJXSRDExecuteEvent = std::function<void(TJXSearchReplaceDlg* Sender, const QString& SearchText,
                                              const QString& ReplaceText, TJXSRDOptions Options, bool& Continue)>;
// Runs the modal dialog and returns its modal result; tests drive the form here.
using TJXSRDModalRunner = std::function<int(TfrmJXSRDEditor& Form)>;
void SetSRDModalRunner(TJXSRDModalRunner Runner);   // empty: ShowModal

class TJXSearchReplaceDlg : public QObject {
    Q_OBJECT
public:
    explicit TJXSearchReplaceDlg(QObject* Owner = nullptr);
    ~TJXSearchReplaceDlg() override;

    TJXSRDFormat DialogFormat() const { return FFormat; }
    void SetFormat(TJXSRDFormat Value);
    TJXSRDOptions Options() const { return FOptions; }
    void SetOptions(TJXSRDOptions Value);
    QString SearchText;
    QString ReplaceText;
    QStringList SearchTexts;
    QStringList ReplaceTexts;
    int HelpContext = 0;
    QString Title = QStringLiteral("Text suchen");

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;
    TJXSRDExecuteEvent OnExecute;

    bool Execute();
    // The open dialog, or nullptr.
    TfrmJXSRDEditor* Form() const { return FForm; }

    int ShowDlgNotFound(int HelpContext, bool Beep);
    int ShowDlgAskBegin(int HelpContext, bool Beep);
    int ShowDlgMakeSure(int HelpContext, bool Beep, const QRect& Rect, bool AllowAll);
    // Moves the open dialog off Rect (screen coordinates).
    void StayAway(const QRect& Rect);
    // Where a window of Size goes so that it leaves Rect free.
    static QPoint StayAwayPos(const QRect& Rect, const QSize& Size);

    // Index of the first match from Start within Count characters, -1 for none.
    static int TextSearch(const QString& Text, const QString& SearchText, TJXSRDOptions Options, int Count,
                          int Start);

private:
    friend class TfrmJXSRDEditor;
    void TakeOver();
    void Apply(bool ByModelessOK, bool ReplaceAll);
    void FormClosed();

    TJXSRDFormat FFormat = dlgSearch;
    TJXSRDOptions FOptions{ckMakeSure, opShowReplaceAll};
    QPointer<TfrmJXSRDEditor> FForm;
};
