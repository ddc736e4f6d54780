#include "plan/TdlgJumboAuswahl.h"

#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TDataSet.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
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
    // Qt replays such a press only on some window systems; the list hands it
    // on itself (mousePressEvent), so it arrives once everywhere.
    setAttribute(Qt::WA_NoMouseReplay);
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
    // A pop-up hands the keyboard to its focus widget when it opens: the
    // rows, so that the arrows, Enter and Space reach them.
    DBGrid1->setFocus(Qt::PopupFocusReason);
    show();
    if (isVisible())
        Schleife.exec();
    disconnect(Ende);
    // The click that closed the list reaches its control only after the
    // choice has ended and the jumbo table stands where the choice left it.
    if (Weiterreichen) {
        Weiterreichen();
        Weiterreichen = nullptr;
    }
    return ModalResult() == mrNone ? mrCancel : ModalResult();
}

// A press outside the list closes it as closing the window does and goes on,
// as a click, to the control under the mouse once the choice has ended: the
// tooth clicked gets the jumbo the list stood on.
void TdlgJumboAuswahl::mousePressEvent(QMouseEvent* Event)
{
    if (rect().contains(Event->position().toPoint())) {
        TAuswahlListe::mousePressEvent(Event);
        return;
    }
    const QPoint Global = Event->globalPosition().toPoint();
    const Qt::MouseButton Knopf = Event->button();
    const Qt::MouseButtons Knoepfe = Event->buttons();
    const Qt::KeyboardModifiers Tasten = Event->modifiers();
    Event->accept();
    close();
    QWidget* Darunter = QApplication::widgetAt(Global);
    if (!Darunter) {
        // A window reaching past the screen's edge is not found by the
        // screen; the windows themselves know where they are.
        QWidgetList Fenster = QApplication::topLevelWidgets();
        if (QWidget* Aktiv = QApplication::activeWindow())
            Fenster.prepend(Aktiv);
        for (QWidget* F : Fenster)
            if (F != this && F->isVisible() && F->windowType() != Qt::Popup && F->geometry().contains(Global)) {
                Darunter = F->childAt(F->mapFromGlobal(Global));
                if (!Darunter)
                    Darunter = F;
                break;
            }
    }
    if (!Darunter || Darunter == this || isAncestorOf(Darunter))
        return;
    // Qt eats the release of a press that closed a pop-up, so the click is
    // handed on whole.
    const QPointF Lokal = Darunter->mapFromGlobal(QPointF(Global));
    Weiterreichen = [Ziel = QPointer<QWidget>(Darunter), Lokal, Global, Knopf, Knoepfe, Tasten] {
        if (!Ziel)
            return;
        QCoreApplication::postEvent(Ziel, new QMouseEvent(QEvent::MouseButtonPress, Lokal, QPointF(Global), Knopf,
                                                          Knoepfe, Tasten));
        QCoreApplication::postEvent(Ziel, new QMouseEvent(QEvent::MouseButtonRelease, Lokal, QPointF(Global), Knopf,
                                                          Knoepfe & ~Knopf, Tasten));
    };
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
