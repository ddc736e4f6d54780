#pragma once
// Starts an outside program with an argument list in a working folder, waits
// for its end when asked to, and turns its result codes into German texts.
// Every parameter line reaches the program as one argument, unchanged; nothing
// goes through a shell.
#include "lib/jximports/controls/ControlTypes.h"

#include <QObject>
#include <QStringList>

#include <functional>

using TJXAEOnChangeSize = std::function<void()>;
using TJXAEOnGetSize = std::function<void(int& Width, int& Height)>;

// Requested window size of the started program. Kept as data: Linux offers no
// portable way to hand a size to another program's window.
class TJXAEWSize {
public:
    bool Allow() const { return FAllow; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetAllow(bool Value);
    void SetWidth(int Value);   // below 1 is stored as 1
    void SetHeight(int Value);  // below 1 is stored as 1

    TJXAEOnChangeSize OnChange;  // after every assignment

private:
    void Changed();
    bool FAllow = false;
    int FWidth = 1;
    int FHeight = 1;
};

// Requested window position of the started program, kept as data like the size.
class TJXAEWPosition {
public:
    bool Allow() const { return FAllow; }
    bool Center() const { return FCenter; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    void SetAllow(bool Value);   // False also ends centring
    // True centres a window of OnGetSize's size on the primary screen; without
    // a size above 0 in both directions it falls back to False.
    void SetCenter(bool Value);
    void SetLeft(int Value);     // a different value ends centring
    void SetTop(int Value);      // a different value ends centring

    TJXAEOnGetSize OnGetSize;

private:
    bool FAllow = false;
    bool FCenter = false;
    int FLeft = 0;
    int FTop = 0;
};

class TJXAppExec : public QObject {
public:
    explicit TJXAppExec(QObject* Owner = nullptr);
    ~TJXAppExec() override;

    QString ExeName;       // program: a path, or a bare name looked up in ExePath (any case), then PATH
    bool UseShellOnError = false;  // a failed start opens ExeName alone by association
    bool Wait = false;     // block until the program ends
    TWindowState WindowState = wsNormal;  // kept as data, like size and position

    QString ExePath() const { return FExePath; }  // working folder, found without regard to case
    // One trailing "\" or "/" goes, but not from "\", "/" or a drive root such as "C:\".
    void SetExePath(const QString& Value);
    // The parameter lines joined with single blanks; a line that is empty or
    // holds blanks or quotes comes back quoted.
    QString ExeParam() const;
    // Splits the text into parameter lines the way the original platform's
    // programs split their command line: at blanks, with quotes grouping.
    void SetExeParam(const QString& Value);
    const QStringList& ExeParams() const { return FExeParams; }
    void SetExeParams(const QStringList& Value);
    TJXAEWSize& WindowSize() { return FWindowSize; }
    TJXAEWPosition& WindowPosition() { return FWindowPosition; }

    void Clear();
    // 0 when the program was started (with Wait: and has ended; its exit code
    // does not count); otherwise a code GetErrorMessage explains.
    int Execute();
    static QString GetErrorMessage(int Code);

    // The started program's window is never known here, so these do what the
    // starter does for a program without a window: nothing.
    void Close() {}
    void Terminate() {}
    void Minimize() {}
    void Restore() {}
    void Maximize() {}
    void Activate() {}
    void SetPosition(int, int) {}
    void SetSize(int, int) {}
    void SetBounds(int, int, int, int) {}

private:
    QString WorkingFolder() const;
    bool WorkingFolderUsable(const QString& Folder) const;
    QString ProgramToStart(const QString& Folder) const;
    int OpenThroughShell() const;

    QString FExePath;
    QStringList FExeParams;
    TJXAEWSize FWindowSize;
    TJXAEWPosition FWindowPosition;
};
