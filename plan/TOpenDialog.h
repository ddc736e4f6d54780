#pragma once
// The open-file dialog as callers preset it: title, initial folder, filter
// ("Text|*.ext|..."), file name and default extension, then Execute, which
// is true when the user chose a file (FileName then holds it).
#include <QString>

#include <functional>

class QWidget;

class TOpenDialog {
public:
    explicit TOpenDialog(QWidget* Owner = nullptr) : Parent(Owner) {}

    QString Title;
    QString InitialDir;
    QString Filter;
    QString FileName;
    QString DefaultExt;

    bool Execute();
    // Tests answer in place of the window: the chosen file, or empty for Cancel.
    static std::function<QString(const TOpenDialog&)> TestAnswer;

private:
    QWidget* Parent;
};
