#include "plan/TdlgKredit.h"

#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/PlanCursor.h"
#include "platform/help/HelpService.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/os/Exception.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

TdlgKredit::TdlgKredit(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("dlgKredit"));
    setWindowTitle(QStringLiteral("Finanzierungs-Daten bearbeiten"));
    HelpContext = 28;
    resize(360, 300);
    SetKeyPreview(true);

    grdKredit = new TDBGrid(this);
    grdKredit->setObjectName(QStringLiteral("grdKredit"));
    grdKredit->SetDataSource(GzsDB ? &GzsDB->dsKredit : nullptr);
    grdKredit->SetSelected({QStringLiteral("Laufzeit\t17\tLaufzeit in Monaten"),
                            QStringLiteral("Effektiv\t20\tEffektiv-Zinssatz p.a.")});
    grdKredit->verticalHeader()->hide();

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnHilfe->setObjectName(QStringLiteral("btnHilfe"));
    // Enter is the form's (next control) or the grid's: no button takes it.
    for (QPushButton* Knopf : {btnOk, btnCancel, btnHilfe})
        Knopf->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { HelpService().ShowContext(HelpContext); });

    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnOk);
    Knoepfe->addWidget(btnCancel);
    Knoepfe->addWidget(btnHilfe);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(grdKredit, 1);
    Layout->addLayout(Knoepfe);
}

// Stores a typed term as "OK" does; a term of 0 is none and goes. False
// when the store failed: the row stays to be mended or cancelled.
bool TdlgKredit::AusstehendesSpeichern()
{
    if (GzsDB) {
        TTable& Kredit = GzsDB->tblKredit;
        if (InBearbeitung(Kredit) && Kredit.FieldByName(QStringLiteral("Laufzeit")).AsInteger() > 0) {
            try {
                Kredit.Post();
            } catch (const EAbort&) {
                // A term already there: the table's post-error handler has
                // told the user and dropped the row.
            } catch (const EDatabaseError& E) {
                // Anything else is no reason to close as if stored: the user
                // sees why and keeps the row to mend or cancel.
                MessageDlg(QString::fromUtf8(E.what()), mtError, mbOK);
                return false;
            }
        }
        AusstehendesVerwerfen();
    }
    return true;
}

void TdlgKredit::btnOkClick()
{
    if (AusstehendesSpeichern())
        SetModalResult(mrOk);
}

// Esc, "Abbrechen" and the close box ask about a typed term, the text of an
// open cell included.
void TdlgKredit::FormCloseQuery(bool& CanClose)
{
    if (ModalResult() == mrOk || !GzsDB || !InBearbeitung(GzsDB->tblKredit) || !GzsDB->tblKredit.Modified())
        return;
    switch (MessageDlg(QStringLiteral("Sollen die Änderungen noch gespeichert werden ?"), mtConfirmation,
                       mbYesNoCancel)) {
    case mrYes:
        CanClose = AusstehendesSpeichern();
        break;
    case mrNo:
        AusstehendesVerwerfen();
        break;
    default:
        CanClose = false;
    }
}

// The close box is "Abbrechen" too.
void TdlgKredit::FormClose(TCloseAction&)
{
    if (ModalResult() != mrOk)
        AusstehendesVerwerfen();
}

// A row not stored here (a term of 0, or a cancel) must not be stored by the
// caller's refill of its term list, which walks the table.
void TdlgKredit::AusstehendesVerwerfen()
{
    if (GzsDB && InBearbeitung(GzsDB->tblKredit))
        GzsDB->tblKredit.Cancel();
}

void TdlgKredit::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    QWidget* Fokus = focusWidget();
    const bool ImGitter = Fokus && (Fokus == grdKredit || grdKredit->isAncestorOf(Fokus));
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && Shift == Qt::NoModifier) {
        if (!ImGitter) {
            focusNextChild();
            Key = 0;
        }
    } else if (Key == Qt::Key_Escape) {
        // The way out of "Abbrechen", with its question about a typed term.
        SetModalResult(mrCancel);
        Key = 0;
    } else if (Shift == Qt::ControlModifier && (Key == Qt::Key_Up || Key == Qt::Key_Down)) {
        if (Key == Qt::Key_Down)
            focusNextChild();
        else
            focusPreviousChild();
        Key = 0;
    }
}
