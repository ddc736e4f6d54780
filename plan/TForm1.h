#pragma once
// "Form1": a viewer of three catalogue tables on tabs, for support staff.
// Its tables are never opened, so the grids stay empty.
#include "lib/jximports/controls/TForm.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

class QTabWidget;
class TDBGrid;

class TForm1 : public TForm {
public:
    explicit TForm1(QWidget* Owner = nullptr);

    QTabWidget* PageControl1;
    TDBGrid* DBGrid1;
    TDBGrid* DBGrid2;
    TDBGrid* DBGrid3;
    TTable Table1, Table2, Table3;
    TDataSource DataSource1, DataSource2, DataSource3;
};
