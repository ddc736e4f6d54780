#pragma once
// The editor of the patient-information texts (GZSTexte.db): titles in a
// grid, the example picture, the long and the short text of each.
#include "core/TGzsDB.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"
#include "lib/jximports/controls/TForm.h"

#include <functional>

class QPushButton;
class T_DBMemo;
class TDBBild;
class TDBGrid;

class TdlgPatinfoTexte : public TForm {
public:
    explicit TdlgPatinfoTexte(QWidget* Owner = nullptr);
    ~TdlgPatinfoTexte() override;

    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // A row added in the grid gets the next number, as the catalogue's text
    // editor numbers its texts.
    TCounterTable tblTexte;
    TDataSource dsTexte;
    TDBGrid* grdTexte;
    TDBBild* imgBeispiel;
    T_DBMemo* mmText;
    T_DBMemo* mmTextKurz;
    QPushButton* btnBildLoeschen;
    QPushButton* btnOK;
    QPushButton* btnAbbruch;

    // Asks for the picture file (title, filter); empty: cancelled.
    std::function<QString(const QString& Title, const QString& Filter)> BildDateiWaehlen;

    void imgBeispielDblClick();
    void btnBildLoeschenClick();
    void btnOKClick();
    bool FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift);

protected:
    void FormCloseQuery(bool& CanClose) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Bearbeiten();
    // Leaving without "OK" asks before typed changes go; false: stay open.
    bool SchliessenAbfragen();
};
