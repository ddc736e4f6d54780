#include "plan/TdlgJumboAuswahl.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/AuswahlGitter.h"
#include "platform/engine/TDataSource.h"

#include <QVBoxLayout>

TdlgJumboAuswahl::TdlgJumboAuswahl(TDataSource* Jumbos, QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("dlgJumboAuswahl"));
    setWindowTitle(QStringLiteral("Jumbo-Auswahl"));
    resize(430, 190);
    DBGrid1 = AuswahlGitter(*this, Jumbos, {QStringLiteral("Planung\t7"), QStringLiteral("Bezeichnung\t54")});
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(DBGrid1);

    DBGrid1->OnCalcCellColors = [](QObject*, TField* Field, bool Highlight, TColor& AFont, TColor&, bool&) {
        if (Highlight || !Field)
            return;
        const TDataSet& Jumbo = Field->DataSet();
        const TField* Aus = Jumbo.FindField(QStringLiteral("Ausblenden"));
        const TField* Alle = Jumbo.FindField(QStringLiteral("AlleAusblenden"));
        if ((Aus && Aus->AsInteger() > 0) || (Alle && Alle->AsInteger() > 0))
            AFont = clGrayText;
    };
}

// Any button pressed on a row takes that row and closes the list.
bool TdlgJumboAuswahl::eventFilter(QObject* Watched, QEvent* Event)
{
    if (ZeileGedrueckt(*DBGrid1, Watched, Event)) {
        SetModalResult(mrOk);
        return true;
    }
    return TForm::eventFilter(Watched, Event);
}

QRect JumboAuswahlLage(int Zeilen, const QPoint& LeisteRechtsOben, int SymbolRecNo, int KnopfHoehe, int Breite,
                       int PlanUnten)
{
    const int Hoehe = 16 * Zeilen + 30;
    int Oben = LeisteRechtsOben.y() + (SymbolRecNo - 1) * KnopfHoehe;
    if (Oben + Hoehe > PlanUnten)
        Oben = PlanUnten - Hoehe;
    return QRect(LeisteRechtsOben.x(), Oben, Breite, Hoehe);
}
