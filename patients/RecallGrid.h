#pragma once
// What the two recall windows share about their grids: the marking of rows
// (Space and Ctrl+left click toggle the current row; the order of marking is
// kept), the column list as the user left it, and the common keys.
#include "platform/engine/TDataSet.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

class QPushButton;
class QWidget;
class TDBGrid;

class TRecallMarkierung : public QObject {
public:
    explicit TRecallMarkierung(TDBGrid& Grid);

    // Toggles the mark of the grid's current row.
    void Umschalten();
    void Entfernen(const TBookmark& B);
    void Leeren();
    // The marked rows in the order they were marked.
    std::vector<TBookmark> Markiert() const;
    int Anzahl() const { return static_cast<int>(Liste.size()); }
    // After a toggle, with the row count now marked.
    std::function<void()> Geaendert;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Zeigen();
    TDBGrid& Grid;
    std::vector<TBookmark> Liste;
};

// The grid's columns in their shown order and width, as the ini keeps them.
QStringList RecallAktuelleSpalten(const TDBGrid& Grid);

// Enter to the next control, Ctrl+Down/Up to the next or previous one, F4 to
// the main button when it is enabled (else a beep). True when consumed.
bool RecallFormTaste(const std::function<void(bool Vor)>& Fokus, QPushButton* Haupt, int Key,
                     Qt::KeyboardModifiers Shift);
