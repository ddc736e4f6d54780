#include "lib/kalvorutil/controls/StartBox.h"

#include "lib/jximports/system/MsgBox.h"
#include "lib/kalvorutil/controls/Label3D.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

TdlgStartBox::TdlgStartBox(QWidget* Parent)
    : QDialog(Parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      lblApplication(new TLabel3D(this)), lblText(new TLabel3D(this)),
      lblLaden(new QLabel(QStringLiteral("Programm wird geladen..."), this)),
      Timer1(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Infos"));
    setFixedSize(276, 205);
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
    Timer1->stop();
    close();
}
