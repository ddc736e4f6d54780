#pragma once
// The title search ("Titel suchen"): the caller's title table in an own
// read-only copy, narrowed by the typed beginning of the title number; on a
// chosen title the caller's table stands on it.
#include "core/TSuchDialog.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

class TdlgTitelSuchen : public TSuchDialog {
public:
    explicit TdlgTitelSuchen(QWidget* Owner = nullptr);
    ~TdlgTitelSuchen() override;

    // 1 when a title was chosen (Table stands on it), else 2.
    int ShowSearch(TTable& Table, const QString& Text);
    // Everything ShowSearch does before the dialog is shown.
    void Prepare(TTable& Table, const QString& Text);

    QLabel* lblIndex = nullptr;
    QComboBox* cbIndex = nullptr;
    QLabel* lblSuchen = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void cbIndexChange();
    void Suchen();

private:
    QStringList IndexNames;
};
