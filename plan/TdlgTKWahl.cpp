/*
 * Puts three buttons in a column, each storing its own number in Versorgung and closing the dialog
 * with mrOk, so a caller reads the choice after the modal run.
 */
#include "plan/TdlgTKWahl.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"

#include <QPushButton>
#include <QVBoxLayout>

TdlgTKWahl::TdlgTKWahl(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("dlgTKWahl"));
    setWindowTitle(QStringLiteral("Auswahl der Versorgung"));
    btnTeleskope = Knopf("btnTeleskope", QStringLiteral("Teleskope"), 1);
    btnWurzelstiftkappen = Knopf("btnWurzelstiftkappen", QStringLiteral("Wurzelstiftkappen"), 2);
    btnModellguss = Knopf("btnModellguss", QStringLiteral("Modellguss"), 0);
    auto* Layout = new QVBoxLayout(this);
    for (QPushButton* B : {btnTeleskope, btnWurzelstiftkappen, btnModellguss})
        Layout->addWidget(B);
    // The title says what is chosen; the buttons alone would make it narrower.
    setMinimumWidth(MsgTitleWidth(windowTitle()));
}

QPushButton* TdlgTKWahl::Knopf(const char* Name, const QString& Text, int Art)
{
    auto* B = new QPushButton(Text, this);
    B->setObjectName(QLatin1String(Name));
    B->setAutoDefault(false);
    // Art is captured by value because the parameter is gone when the click comes. Versorgung is
    // set before the dialog closes: Teleskope leaves 1, Wurzelstiftkappen 2.
    connect(B, &QPushButton::clicked, this, [this, Art] {
        Versorgung = Art;
        SetModalResult(mrOk);
    });
    return B;
}
