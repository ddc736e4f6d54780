#pragma once
// The splash form that closes itself after three seconds.
#include <QDialog>

class QFrame;
class QTimer;
class TLabel3D;
class QLabel;

class TdlgStartBox : public QDialog {
    Q_OBJECT
public:
    explicit TdlgStartBox(QWidget* Parent = nullptr);

    void FormCreate();
    void Timer1Timer();

    QFrame* Bevel1;
    QFrame* Panel1;
    QLabel* Image1;
    QFrame* Bevel2;
    TLabel3D* lblApplication;
    TLabel3D* lblText;
    QLabel* lblLaden;
    QTimer* Timer1;
};
