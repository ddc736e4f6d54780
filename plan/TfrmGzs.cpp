#include "plan/TfrmGzs.h"

#include "plan/TStatusBar.h"

#include <QVBoxLayout>

TfrmGzs* frmGzs = nullptr;

TfrmGzs::TfrmGzs(QWidget* Owner)
    : QDialog(Owner)
{
    setObjectName(QStringLiteral("frmGzs"));
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(2);
    StatusBar1->AddPanel(0);
    StatusBar1->AddPanel(54, QStringLiteral("Benutzer"), Qt::AlignHCenter);
    StatusBar1->AddPanel(140);
    StatusBar1->AddPanel(2);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addStretch();
    Layout->addWidget(StatusBar1);
}

// Whoever reaches the plan screen through frmGzs must not find a dead one.
TfrmGzs::~TfrmGzs()
{
    if (frmGzs == this)
        frmGzs = nullptr;
}
