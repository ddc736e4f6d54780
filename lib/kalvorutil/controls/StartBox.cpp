/*
 * Builds the whole splash dialog in its constructor: fixed pixel layout, picture, texts and
 * position, then FormCreate for the application's title and last the timer. The three seconds
 * therefore count from construction, not from showing. The first tick closes the dialog; nothing
 * here sets WA_DeleteOnClose, so closing does not delete it.
 */
#include "lib/kalvorutil/controls/StartBox.h"

#include "lib/jximports/system/MsgBox.h"
#include "lib/kalvorutil/controls/Label3D.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QTimer>

TdlgStartBox::TdlgStartBox(QWidget* Parent)
    : QDialog(Parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Bevel1(new QFrame(this)), Panel1(new QFrame(this)), Image1(new QLabel(Panel1)), Bevel2(new QFrame(this)),
      lblApplication(new TLabel3D(this)), lblText(new TLabel3D(this)),
      lblLaden(new QLabel(QStringLiteral("Programm wird geladen..."), this)),
      Timer1(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Infos"));
    setFixedSize(276, 205);
    // The picture stands in a lowered panel inside the first bevel, the texts
    // in the second one below it.
    for (QFrame* Bevel : {Bevel1, Bevel2}) {
        Bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
        // The bevels share their parent with the panel and the texts laid over them, so they go to
        // the bottom of the stacking order.
        Bevel->lower();
    }
    Bevel1->setGeometry(4, 4, 269, 129);
    Bevel2->setGeometry(4, 134, 269, 67);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(6, 6, 265, 125);
    Image1->setGeometry(1, 1, 263, 123);
    Image1->setScaledContents(true);
    Image1->setPixmap(QGuiApplication::windowIcon().pixmap(263, 123));
    QFont Bold = font();
    Bold.setBold(true);
    for (TLabel3D* Label : {lblApplication, lblText}) {
        Label->setFont(Bold);
        Label->SetAlignment(taCenter);
        Label->SetAutoSize(false);
    }
    lblApplication->setGeometry(8, 136, 260, 18);
    lblText->setGeometry(8, 156, 260, 18);
    lblText->SetCaption(QStringLiteral("Zahntechnische Planung und Kalkulation"));
    lblLaden->setGeometry(8, 180, 260, 16);
    lblLaden->setAlignment(Qt::AlignCenter);
    // On a 1920 by 1080 screen at the origin this gives (959, 539) less (137, 102), so the top
    // left corner lands at (822, 437).
    if (QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->geometry().center() - rect().center());
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &TdlgStartBox::Timer1Timer);
    FormCreate();
    Timer1->start();
}

void TdlgStartBox::FormCreate()
{
    lblApplication->SetCaption(ApplicationTitle());
}

void TdlgStartBox::Timer1Timer()
{
    // A QTimer repeats by default; without the stop it would fire again every three seconds.
    Timer1->stop();
    close();
}
