/*
 * Edits the notes field of a data source's current record and can undo the typing. The constructor
 * notes the old value and whether the record was already in edit; the memo's change event sets
 * Getippt. The buttons set a modal result, OK after writing the memo, and FormCloseQuery then lets
 * mrOk pass or asks about typed text before Zuruecksetzen runs.
 */
#include "plan/TfrmNotizen.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/TDataSet.h"
#include "platform/engine/TDataSource.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNotizen* frmNotizen = nullptr;

namespace {
const QString NotizFeld = QStringLiteral("Notizen");

bool InBearbeitung(const TDataSet* D)
{
    return D && (D->State() == dsEdit || D->State() == dsInsert);
}
}  // namespace

TfrmNotizen::TfrmNotizen(TDataSource* Beleg, QWidget* Owner) : TForm(Owner), Quelle(Beleg)
{
    setObjectName(QStringLiteral("frmNotizen"));
    setWindowTitle(QStringLiteral("Notizen"));
    HelpContext = 24;
    resize(420, 300);

    TDataSet* D = Beleg ? Beleg->DataSet() : nullptr;
    // Both values must be taken before any typing, as Zuruecksetzen compares against them.
    WarInBearbeitung = InBearbeitung(D);
    if (D && D->Active())
        if (const TField* F = D->FindField(NotizFeld))
            Vorher = F->Value();

    Memo1 = new T_DBMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetDataSource(Beleg);
    Memo1->SetDataField(NotizFeld);
    Memo1->OnChange = [this](QObject*) { Getippt = true; };

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFlat(true);
    btnAbbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    btnAbbruch->setObjectName(QStringLiteral("btnAbbruch"));
    btnAbbruch->setFlat(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnOKClick(); }); });
    connect(btnAbbruch, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnAbbruchClick(); }); });

    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnOK);
    Knoepfe->addWidget(btnAbbruch);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Memo1, 1);
    Layout->addLayout(Knoepfe);
    frmNotizen = this;
}

TfrmNotizen::~TfrmNotizen()
{
    // A later window may have taken the pointer over; only the one it still names clears it.
    if (frmNotizen == this)
        frmNotizen = nullptr;
}

// Leaving the memo writes its text into the voucher record.
void TfrmNotizen::btnOKClick()
{
    Memo1->DoExit();
    btnOK->setFocus();
    SetModalResult(mrOk);
}

// "Abbruch" is the close box: typed notes are asked about there.
void TfrmNotizen::btnAbbruchClick()
{
    SetModalResult(mrCancel);
}

void TfrmNotizen::FormCloseQuery(bool& CanClose)
{
    // OK has already written the text, so nothing is asked or reset.
    if (ModalResult() == mrOk)
        return;
    if (Getippt) {
        switch (MessageDlg(QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"), mtConfirmation,
                           mbYesNoCancel)) {
        case mrYes:
            // The answer "Ja" does what OK does and turns the cancel into mrOk for the caller.
            Memo1->DoExit();
            SetModalResult(mrOk);
            return;
        case mrNo: break;
        // "Abbrechen" keeps the window open and the typed text in place.
        default: CanClose = false; return;
        }
    }
    Zuruecksetzen();
}

// The typing goes: a voucher that was only browsed is put back by a cancel,
// one already in edit gets its notes back and stays in edit.
void TfrmNotizen::Zuruecksetzen()
{
    Memo1->Reset();
    TDataSet* D = Quelle ? Quelle->DataSet() : nullptr;
    // Without typing, a record in edit is left alone, so changes to its other fields survive.
    if (Getippt && InBearbeitung(D)) {
        // Cancel would also drop the voucher's other pending changes, so it is used only if the
        // edit began after the window opened.
        if (!WarInBearbeitung)
            D->Cancel();
        else if (TField* F = D->FindField(NotizFeld); F && F->Value() != Vorher)
            F->SetValue(Vorher);
    }
}
