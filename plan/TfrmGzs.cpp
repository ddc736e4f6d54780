#include "plan/TfrmGzs.h"

#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/TStatusBar.h"
#include "platform/engine/TTable.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGzs* frmGzs = nullptr;

namespace {
template <typename T>
T* Named(T* Widget, const char* Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}
}  // namespace

TfrmGzs::TfrmGzs(QWidget* Owner)
    : QDialog(Owner), tblBuchung(std::make_unique<TTable>())
{
    tblBuchung->Name = QStringLiteral("tblBuchung");
    tblBuchung->SetDatabaseName(QStringLiteral("Daruze"));
    tblBuchung->SetTableName(QStringLiteral("BUCHUNG.DB"));
    tblBuchungKundenNr = &tblBuchung->AddDataField(QStringLiteral("Kunden-Nr"));
    setObjectName(QStringLiteral("frmGzs"));
    edKunde = Named(new T_DBEdit(this), "edKunde");
    lblKunde = Named(new QLabel(this), "lblKunde");
    btnImport = Named(new QPushButton(this), "btnImport");
    btnNeuePlanung = Named(new QPushButton(QStringLiteral("&Neu"), this), "btnNeuePlanung");
    btnCancel = Named(new QPushButton(this), "btnCancel");
    btnRGTEST = Named(new QPushButton(QStringLiteral("RGTEST"), this), "btnRGTEST");
    btnOk = Named(new QPushButton(this), "btnOk");
    btnHilfe = Named(new QPushButton(QStringLiteral("&Hilfe"), this), "btnHilfe");
    btnPlanungSuchen = Named(new QPushButton(this), "btnPlanungSuchen");
    btnRGTEST->hide();
    cbKasse = Named(new QComboBox(this), "cbKasse");
    cbPraxis = Named(new QComboBox(this), "cbPraxis");
    od = Named(new QFileDialog(this), "od");
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    tblKassen.Name = QStringLiteral("tblKassen");
    tblKassen.SetDatabaseName(QStringLiteral("Daruze"));
    tblKassen.SetTableName(QStringLiteral("ADRESSEN.DB"));
    tblKassen.SetFilter(QStringLiteral("Typ=6"));
    tblPraxis.Name = QStringLiteral("tblPraxis");
    tblKassAnt.Name = QStringLiteral("tblKassAnt");
    dsKassen.SetDataSet(&tblKassen);
    dsPraxis.SetDataSet(&tblPraxis);
    dsKasseAnt.SetDataSet(&tblKassAnt);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(2);
    StatusBar1->AddPanel(0);
    StatusBar1->AddPanel(54, QStringLiteral("Benutzer"), Qt::AlignHCenter);
    StatusBar1->AddPanel(140);
    StatusBar1->AddPanel(2);

    auto* Header = new QHBoxLayout;
    Header->addWidget(lblKunde);
    Header->addWidget(edKunde);
    auto* Buttons = new QHBoxLayout;
    for (QPushButton* Button : {btnImport, btnNeuePlanung, btnPlanungSuchen, btnRGTEST, btnOk, btnCancel, btnHilfe})
        Buttons->addWidget(Button);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addLayout(Header);
    Layout->addStretch();
    Layout->addLayout(Buttons);
    Layout->addWidget(StatusBar1);
}

// Whoever reaches the plan screen through frmGzs must not find a dead one.
TfrmGzs::~TfrmGzs()
{
    if (frmGzs == this)
        frmGzs = nullptr;
}
