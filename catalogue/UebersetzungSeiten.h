#pragma once
// The catalogue editor's pages "Import/Export", "VezIrudu" and
// "Regelversorgung": their controls on the editor's notebook, bound to the
// session's cursors, and the handlers that call the page rules.
#include "catalogue/ExportKarte.h"
#include "catalogue/VezIrudu.h"
#include "platform/engine/TDataSource.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class T_DBEdit;
class T_DBMemo;
class TDBBild;
class TDBGrid;
class TDBWertCombo;
class TfrmRvCheck;
class TfrmSymbole;
struct TOpenFileRequest;

class TUebersetzungSeiten {
public:
    // Binds what the pages' rules need; their controls come with SeiteBauen.
    explicit TUebersetzungSeiten(TfrmSymbole& Form);
    // Builds the controls of the page of the design index on the editor's
    // notebook, once, when the notebook still has that page.
    void SeiteBauen(int Design);
    void AlleBauen();
    ~TUebersetzungSeiten();
    TUebersetzungSeiten(const TUebersetzungSeiten&) = delete;
    TUebersetzungSeiten& operator=(const TUebersetzungSeiten&) = delete;

    TfrmSymbole& F;
    TExportKarte Karte;
    TVezIrudu Vez;
    TDataSource dsExport;

    // The file dialogs of the pictures (the open dialog's runner by default).
    std::function<std::optional<QString>(const TOpenFileRequest&)> DateiWaehlen;
    // Runs in place of the standard-care check's modal loop (tests); the window is shown meanwhile.
    static std::function<int(TfrmRvCheck&)> RvCheckSkript;

    // ---- "Import/Export".
    TDBGrid *wwDBGrid5 = nullptr, *wwDBGrid11 = nullptr;
    QComboBox* luJumbo = nullptr;
    TDBWertCombo* cbBefund = nullptr;
    QPushButton *sbToJumSymb = nullptr, *SpeedButton7 = nullptr;
    void SpeedButton7Click();
    void SpeedButton8Click();
    // Fills the jumbo list from the jumbo view (its filter on).
    void luJumboDropDown();
    void luJumboCloseUp(int Index);

    // ---- "VezIrudu".
    TDBGrid *grdOCG = nullptr, *grdOCJ = nullptr, *grdOCZ = nullptr;
    TDBBild* imgOCG = nullptr;
    QComboBox* luOczJumbo = nullptr;
    TDBWertCombo *cbAllowedOn = nullptr, *cbValidFor = nullptr, *cbValidPlan = nullptr;
    void imgOCGDblClick();
    void luOczJumboDropDown();
    void luOczJumboCloseUp(int Index);

    // ---- "Regelversorgung".
    TDBGrid* wwDBGrid8 = nullptr;
    T_DBMemo *DBMemo5 = nullptr, *DBMemo6 = nullptr, *DBMemo7 = nullptr;
    TDBBild *DBImage4 = nullptr, *DBImage5 = nullptr, *DBImage6 = nullptr;
    QLabel* lblMehrkosten = nullptr;
    std::array<T_DBEdit*, 16> edZK{}, edZKr{};  // edZK11..edZK28, edZK11r..edZK28r
    // A double click on the picture of kind Art ('b', 'r', 'm').
    void DBImage4DblClick(QChar Art);

private:
    void ImportExportBauen(QWidget* Seite);
    void VezIruduBauen(QWidget* Seite);
    void RegelversorgungBauen(QWidget* Seite);
    void ImportExportVerbinden();
    void VezIruduVerbinden();
    void JumboListeFuellen(QComboBox* Liste);
};
