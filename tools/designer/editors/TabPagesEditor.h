#pragma once
// The page-list editor of a TJXTabPages: the tabs in a grid, and a page to
// add or edit one tab with its page's help context and colour.
#include "lib/jximports/controls/Colors.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TJXTabPages;

namespace DesignTime {

// How the editor adds and deletes a page. Alone the notebook does it
// itself; in the form designer the designer must do it, or its object list,
// selection and undo would keep a page freed behind its back.
struct TTabPageOps {
    std::function<void(int Position, const QString& Line, TColor Color, int HelpContext)> Insert;
    std::function<void(int Position)> Delete;
    // Swaps the tab at Position with its neighbour (Direction -1 or +1).
    std::function<void(int Position, int Direction)> Move;
    std::function<void(int Position, const QString& Line, int HelpContext, TColor Color)> Replace;
};
TTabPageOps DirectTabPageOps(TJXTabPages& Pages);

class TJXTabPagesEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TJXTabPagesEditorForm(TJXTabPages* Component, QWidget* Parent = nullptr);
    TJXTabPagesEditorForm(TJXTabPages* Component, TTabPageOps Ops, QWidget* Parent = nullptr);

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
    // Shows the grid (0) or the edit page (1) with its default button.
    void ShowPage(int Index);
    int Selected() const;
    void Select(int Row);
    TJXTabPages* FComponent;
    TTabPageOps FOps;
    TColor FSwatch = 0;
    bool FChanged = false;
};

}  // namespace DesignTime
