#include "plan/TdlgJumboAuswahl.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDataSet.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

TdlgJumboAuswahl::TdlgJumboAuswahl(TDataSource* Jumbos, QWidget* Owner)
    : TAuswahlListe(QStringLiteral("dlgJumboAuswahl"), QStringLiteral("Jumbo-Auswahl"), Jumbos,
                    {QStringLiteral("Planung\t7"), QStringLiteral("Bezeichnung\t54")}, Owner)
{
    // A pop-up window: Qt closes it on a press outside and hands that press
    // on to the window under the mouse.
    setWindowFlags(Qt::Popup);
    resize(430, 190);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(DBGrid1);
    VerborgeneGrau([](const TDataSet& Jumbo) { return AusblendMarke(Jumbo); });
}

int TdlgJumboAuswahl::ShowModal()
{
    SetModalResult(mrNone);
    QEventLoop Schleife;
    const QMetaObject::Connection Ende = connect(this, &QDialog::finished, &Schleife, &QEventLoop::quit);
    show();
    if (isVisible())
        Schleife.exec();
    disconnect(Ende);
    return ModalResult() == mrNone ? mrCancel : ModalResult();
}

int TdlgJumboAuswahl::ZeilenHoehe() const
{
    return DBGrid1->verticalHeader()->defaultSectionSize();
}

int TdlgJumboAuswahl::Rahmen() const
{
    int Hoehe = DBGrid1->horizontalHeader()->sizeHint().height() + 2 * DBGrid1->frameWidth();
    // Columns wider than the list bring the horizontal scroll bar, which
    // takes its height from the rows.
    if (DBGrid1->horizontalHeader()->length() > width() - 2 * DBGrid1->frameWidth())
        Hoehe += DBGrid1->horizontalScrollBar()->sizeHint().height();
    return Hoehe;
}

QRect JumboAuswahlLage(int Zeilen, const QPoint& LeisteRechtsOben, int SymbolRecNo, int KnopfHoehe, int Breite,
                       int PlanUnten, int ZeilenHoehe, int Rahmen)
{
    const int Hoehe = ZeilenHoehe * Zeilen + Rahmen;
    int Oben = LeisteRechtsOben.y() + (SymbolRecNo - 1) * KnopfHoehe;
    if (Oben + Hoehe > PlanUnten)
        Oben = PlanUnten - Hoehe;
    return QRect(LeisteRechtsOben.x(), Oben, Breite, Hoehe);
}
