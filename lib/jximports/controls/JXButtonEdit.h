#pragma once
// A single-line edit with a small push button at its right edge. The button
// shows an arrow or three dots; clicking it, Enter, or Alt with the matching
// arrow fires OnButtonClick and can drop a menu under the edit.
#include "lib/jximports/controls/Canvas.h"
#include "lib/jximports/controls/Choices.h"
#include "lib/jximports/controls/ControlTypes.h"
#include "lib/jximports/controls/JXPathDlg.h"
#include "lib/jximports/controls/KeyEvents.h"
#include "platform/engine/TDataSource.h"

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <functional>

enum TJXBEBitmap { bmLeft, bmUp, bmRight, bmDown, bmDots };

// The picture names of TJXBEBitmap, in its order.
QString ButtonBitmapName(TJXBEBitmap Bitmap);

// Before each paint of the button; the handler may draw into or replace both pictures.
using TGetButtonBitmapEvent = std::function<void(QObject* Sender, QImage& NormalBmp, QImage& DisabledBmp)>;

class TJXCustomButtonEdit;

class TJXBEButton : public QWidget {
    Q_OBJECT
public:
    explicit TJXBEButton(TJXCustomButtonEdit* Owner);

    TJXBEBitmap Bitmap() const { return FBitmap; }
    // Loads the two pictures when the picture changes.
    void SetBitmap(TJXBEBitmap Value);
    bool ButtonEnabled() const { return FEnabled; }
    void SetButtonEnabled(bool Value);
    bool Pressed() const { return FPressed; }
    void SetLook(bool ThreeD, bool Single);
    bool ThreeD() const { return FThreeD; }
    bool Single() const { return FSingle; }

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    TJXCustomButtonEdit* FOwner;
    QImage FNormal;
    QImage FDisabled;
    TJXBEBitmap FBitmap = bmDown;
    bool FEnabled = true;
    bool FPressed = false;
    bool FThreeD = true;
    bool FSingle = true;
};

class TJXCustomButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TJXCustomButtonEdit(QWidget* Parent = nullptr);

    TJXBEButton* Button() const { return FButton; }

    TJXBEBitmap ButtonBitmap() const { return FButton->Bitmap(); }
    void SetButtonBitmap(TJXBEBitmap Value) { FButton->SetBitmap(Value); }
    JXChoices::TJXBEBitmap ButtonBitmapChoice() const { return JXChoices::TJXBEBitmap(ButtonBitmap()); }
    void SetButtonBitmapChoice(JXChoices::TJXBEBitmap Value) { SetButtonBitmap(TJXBEBitmap(Value)); }
    bool ButtonClickArrow() const { return FButtonClickArrow; }
    void SetButtonClickArrow(bool Value) { FButtonClickArrow = Value; }
    bool ButtonClickEnter() const { return FButtonClickEnter; }
    void SetButtonClickEnter(bool Value) { FButtonClickEnter = Value; }
    QCursor ButtonCursor() const { return FButton->cursor(); }
    void SetButtonCursor(const QCursor& Value) { FButton->setCursor(Value); }
    bool ButtonEnabled() const { return FButton->ButtonEnabled(); }
    // Ignored while ButtonEnabledParent is on and the value differs from the edit's state.
    void SetButtonEnabled(bool Value);
    bool ButtonEnabledParent() const { return FButtonEnabledParent; }
    void SetButtonEnabledParent(bool Value);
    bool ButtonVisible() const { return FButtonVisible; }
    void SetButtonVisible(bool Value);
    int ButtonWidth() const { return FButton->width(); }
    // Ignored when wider than the client area.
    void SetButtonWidth(int Value);
    bool CorrectLeft() const { return FCorrectLeft; }
    void SetCorrectLeft(bool Value);
    bool CorrectTop() const { return FCorrectTop; }
    void SetCorrectTop(bool Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    // Not owned; forgotten when it is destroyed.
    QPointer<QMenu> DropDownMenu;

    // A click as if the user had clicked, only while the button is visible and enabled.
    void ClickButton();
    // The client area inside the frame, where the button and the text live.
    QRect ClientRect() const;
    // The rectangle the text is kept in (client coordinates of the edit).
    QRect EditRect() const { return FEditRect; }
    // Inserts text as a paste does, without line breaks.
    void PasteText(const QString& Text);

    TNotifyEvent OnButtonClick;
    TGetButtonBitmapEvent OnGetButtonBitmap;
    TKeyEvent OnKeyDown;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Called by the button before each paint.
    virtual void DoOnGetButtonBitmap(QImage& NormalBmp, QImage& DisabledBmp);

protected:
    // Descendants shrink the text rectangle here.
    virtual void DoSetEditRect(QRect& Rect) { Q_UNUSED(Rect); }
    virtual void DoButtonClick();
    void SetEditRect();
    void AlignControls();
    // The whole click: repaint, DoButtonClick, then the drop-down menu.
    void ButtonClick();

    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    // What Ctrl+V, the context menu's paste entry, the selection's middle
    // click and a drop run with their text.
    virtual void InsertPasted(const QString& Text);

private:
    TJXBEButton* FButton;
    QRect FEditRect;
    bool FButtonClickEnter = false;
    bool FButtonClickArrow = true;
    bool FButtonEnabledParent = false;
    bool FButtonVisible = true;
    bool FCorrectLeft = false;
    bool FCorrectTop = false;
    bool FCtl3D = true;
    bool FAutoSelect = true;
};

class TJXButtonEdit : public TJXCustomButtonEdit {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TJXBEBitmap ButtonBitmap READ ButtonBitmapChoice WRITE SetButtonBitmapChoice)
    Q_PROPERTY(bool ButtonClickArrow READ ButtonClickArrow WRITE SetButtonClickArrow)
    Q_PROPERTY(bool ButtonClickEnter READ ButtonClickEnter WRITE SetButtonClickEnter)
    Q_PROPERTY(QCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_PROPERTY(bool ButtonEnabled READ ButtonEnabled WRITE SetButtonEnabled)
    Q_PROPERTY(bool ButtonEnabledParent READ ButtonEnabledParent WRITE SetButtonEnabledParent)
    Q_PROPERTY(bool ButtonVisible READ ButtonVisible WRITE SetButtonVisible)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(bool CorrectLeft READ CorrectLeft WRITE SetCorrectLeft)
    Q_PROPERTY(bool CorrectTop READ CorrectTop WRITE SetCorrectTop)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
public:
    using TJXCustomButtonEdit::TJXCustomButtonEdit;
};

// ---------------------------------------------------------------------------
// The path edit



enum TJXPEDlgLookFor { lfFileOnly, lfPathOnly, lfPathAndFile };
enum TJXPEOpenOption { ofPathMustExist = 0x1, ofFileMustExist = 0x2 };

using TJXPEBeforeDialogEvent = std::function<void(QObject* Sender, bool& ShowDialog)>;
using TJXPEAfterDialogEvent = std::function<void(QObject* Sender, bool DialogOK)>;

// What the path edit's dialogs are opened with.
struct TJXPEDlgOptions {
    TJXPEDlgLookFor LookFor = lfPathAndFile;
    TJXPDRootFolder Root = rfDesktop;
    QString RootUser;   // overrides Root
    QString DefaultExt;
    QString Filter = QStringLiteral("Alle Dateien|*.*");
    int FilterIndex = 1;
    int HelpContext = 0;
    QString InitialDir;
    unsigned Options = 0;   // TJXPEOpenOption flags
    QString Title;          // of both dialogs
};

// A button edit holding a folder or file path: its button opens the folder
// dialog or the open-file dialog, every change goes through SetPath, and
// leaving checks that the path exists as the options ask.
// The dialog options are published as properties named "DlgOptions_...".
// The path comes after them: they decide how it is taken.
class TJXPathEdit : public TJXCustomButtonEdit {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TJXPEDlgLookFor DlgOptions_LookFor READ DlgLookFor WRITE SetDlgLookFor)
    Q_PROPERTY(JXChoices::TJXPDRootFolder DlgOptions_Root READ DlgRoot WRITE SetDlgRoot)
    Q_PROPERTY(QString DlgOptions_RootUser READ DlgRootUser WRITE SetDlgRootUser)
    Q_PROPERTY(QString DlgOptions_DefaultExt READ DlgDefaultExt WRITE SetDlgDefaultExt)
    Q_PROPERTY(QString DlgOptions_Filter READ DlgFilter WRITE SetDlgFilter)
    Q_PROPERTY(int DlgOptions_FilterIndex READ DlgFilterIndex WRITE SetDlgFilterIndex)
    Q_PROPERTY(int DlgOptions_HelpContext READ DlgHelpContext WRITE SetDlgHelpContext)
    Q_PROPERTY(QString DlgOptions_InitialDir READ DlgInitialDir WRITE SetDlgInitialDir)
    Q_PROPERTY(JXChoices::TJXPEOpenOptions DlgOptions_Options READ DlgOpenOptions WRITE SetDlgOpenOptions)
    Q_PROPERTY(QString DlgOptions_Title READ DlgTitle WRITE SetDlgTitle)
    Q_PROPERTY(bool AllowEmpty READ AllowEmpty WRITE SetAllowEmpty)
    Q_PROPERTY(bool ButtonNewStyle READ ButtonNewStyle WRITE SetButtonNewStyle)
    Q_PROPERTY(QCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(bool ButtonClickEnter READ ButtonClickEnter WRITE SetButtonClickEnter)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool CorrectLeft READ CorrectLeft WRITE SetCorrectLeft)
    Q_PROPERTY(bool CorrectTop READ CorrectTop WRITE SetCorrectTop)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QString Path READ Path WRITE SetPath)
public:
    explicit TJXPathEdit(QWidget* Parent = nullptr);

    TJXPEDlgOptions DlgOptions;
    JXChoices::TJXPEDlgLookFor DlgLookFor() const { return JXChoices::TJXPEDlgLookFor(DlgOptions.LookFor); }
    void SetDlgLookFor(JXChoices::TJXPEDlgLookFor Value) { DlgOptions.LookFor = TJXPEDlgLookFor(Value); }
    JXChoices::TJXPDRootFolder DlgRoot() const { return JXChoices::TJXPDRootFolder(DlgOptions.Root); }
    void SetDlgRoot(JXChoices::TJXPDRootFolder Value) { DlgOptions.Root = TJXPDRootFolder(Value); }
    JXChoices::TJXPEOpenOptions DlgOpenOptions() const
    {
        return JXChoices::TJXPEOpenOptions::fromInt(int(DlgOptions.Options));
    }
    void SetDlgOpenOptions(JXChoices::TJXPEOpenOptions Value) { DlgOptions.Options = unsigned(Value.toInt()); }
    QString DlgRootUser() const { return DlgOptions.RootUser; }
    void SetDlgRootUser(const QString& Value) { DlgOptions.RootUser = Value; }
    QString DlgDefaultExt() const { return DlgOptions.DefaultExt; }
    void SetDlgDefaultExt(const QString& Value) { DlgOptions.DefaultExt = Value; }
    QString DlgFilter() const { return DlgOptions.Filter; }
    void SetDlgFilter(const QString& Value) { DlgOptions.Filter = Value; }
    int DlgFilterIndex() const { return DlgOptions.FilterIndex; }
    void SetDlgFilterIndex(int Value) { DlgOptions.FilterIndex = Value; }
    int DlgHelpContext() const { return DlgOptions.HelpContext; }
    void SetDlgHelpContext(int Value) { DlgOptions.HelpContext = Value; }
    QString DlgInitialDir() const { return DlgOptions.InitialDir; }
    void SetDlgInitialDir(const QString& Value) { DlgOptions.InitialDir = Value; }
    QString DlgTitle() const { return DlgOptions.Title; }
    void SetDlgTitle(const QString& Value) { DlgOptions.Title = Value; }

    QString Path() const { return FPath; }
    // The one entry for a new path: normalised by DlgOptions.LookFor; the
    // case stays as given.
    void SetPath(const QString& Value);
    bool AllowEmpty() const { return FAllowEmpty; }
    void SetAllowEmpty(bool Value) { FAllowEmpty = Value; }
    bool ButtonNewStyle() const { return FButtonNewStyle; }
    // On shows the folder picture and clicks with Alt+Down; off the dots and Alt+Enter.
    void SetButtonNewStyle(bool Value);

    // EInOutError when the path or file the options ask for does not exist;
    // an empty path passes while AllowEmpty.
    void ValidatePath() const;
    // The same tests as a Boolean, without the exemption of an empty path.
    bool IsPathValid() const;

    // What the open-file dialog starts with.
    QString DialogFileName() const { return FDialogFileName; }
    QString DialogInitialDir() const { return FDialogInitialDir; }

    TJXPEBeforeDialogEvent BeforeDialog;
    TJXPEAfterDialogEvent AfterDialog;
    TNotifyEvent OnChange;

    void DoOnGetButtonBitmap(QImage& NormalBmp, QImage& DisabledBmp) override;

protected:
    void DoButtonClick() override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void TextChanged();
    // Raises the first failing check's text.
    void Check(bool ExemptEmpty) const;

    QString FPath;
    QString FDialogFileName;
    QString FDialogInitialDir;
    bool FAllowEmpty = true;
    bool FButtonNewStyle = false;
    bool FFocused = false;
    bool FTyping = false;
};

// ---------------------------------------------------------------------------
// The button edit bound to a field



class TJXDBButtonEdit : public TJXCustomButtonEdit {
    Q_OBJECT
    Q_PROPERTY(JXChoices::TJXBEBitmap ButtonBitmap READ ButtonBitmapChoice WRITE SetButtonBitmapChoice)
    Q_PROPERTY(bool ButtonClickArrow READ ButtonClickArrow WRITE SetButtonClickArrow)
    Q_PROPERTY(bool ButtonClickEnter READ ButtonClickEnter WRITE SetButtonClickEnter)
    Q_PROPERTY(QCursor ButtonCursor READ ButtonCursor WRITE SetButtonCursor)
    Q_PROPERTY(bool ButtonEnabled READ ButtonEnabled WRITE SetButtonEnabled)
    Q_PROPERTY(bool ButtonEnabledParent READ ButtonEnabledParent WRITE SetButtonEnabledParent)
    Q_PROPERTY(bool ButtonVisible READ ButtonVisible WRITE SetButtonVisible)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(bool CorrectLeft READ CorrectLeft WRITE SetCorrectLeft)
    Q_PROPERTY(bool CorrectTop READ CorrectTop WRITE SetCorrectTop)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TJXDBButtonEdit(QWidget* Parent = nullptr);
    ~TJXDBButtonEdit() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* Value);
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& Value);
    bool ReadOnly() const { return FDataLink.ReadOnly; }
    void SetReadOnly(bool Value) { FDataLink.ReadOnly = Value; }
    TField* Field() const { return FDataLink.Field(); }
    TFieldDataLink& DataLink() { return FDataLink; }
    // Resets the link and selects the whole text.
    void Reset();

    TNotifyEvent OnChange;

    // In the form designer a control without a field shows its own name;
    // the program never switches this on.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void InsertPasted(const QString& Text) override;

private:
    void DataChange();
    void UpdateData();

    TFieldDataLink FDataLink;
    TAlignment FAlignment = taLeftJustify;
    bool FFocused = false;
    bool FDesigning = false;
};
