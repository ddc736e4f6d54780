#pragma once
// The page-list editor of a TJXTabPages: the tabs in a grid, and a page to
// add or edit one tab with its page's help context and colour.
#include "lib/jximports/controls/Colors.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TJXTabPages;

namespace DesignTime {

class TJXTabPagesEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TJXTabPagesEditorForm(TJXTabPages* Component, QWidget* Parent = nullptr);

    void FillGrid();
    void btnEditierenClick();
    void btnHinzufuegenClick();
    void btnLoeschenClick();
    void btnAufwaertsClick();
    void btnAbwaertsClick();
    void btnOKClick();
    void btnAbbrechenClick();
    void SetSwatch(TColor Color);
    bool Changed() const { return FChanged; }

    QStackedWidget* Notebook;
    QTableWidget* Grid;
    QPushButton* btnEditieren;
    QPushButton* btnHinzufuegen;
    QPushButton* btnLoeschen;
    QPushButton* btnAufwaerts;
    QPushButton* btnAbwaerts;
    QPushButton* btnSchliessen;
    QLabel* lblHeadline;
    QLineEdit* edtCaption;
    QLineEdit* edtHint;
    QLineEdit* edtHelpContext;
    QLabel* shpColor;
    QPushButton* btnColor;
    QPushButton* btnOK;
    QPushButton* btnAbbrechen;

private:
    int Selected() const;
    void Select(int Row);
    TJXTabPages* FComponent;
    TColor FSwatch = 0;
    bool FChanged = false;
};

}  // namespace DesignTime
