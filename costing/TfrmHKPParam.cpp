/*
 * Builds a dialog of check boxes, an age spinner and a reason line over the session's booking row.
 * The boxes and the reason are bound to the booking's data source, whereas the spinner is filled
 * once in the constructor and written back by spAlterChange. Nothing is posted here: closing
 * flushes a pending edit into the row and leaves it in edit state.
 */
#include "costing/TfrmHKPParam.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

}  // namespace

TfrmHKPParam::TfrmHKPParam(TPlanSitzung& Sitzung, QWidget* Owner) : TForm(Owner), Z(Sitzung)
{
    setWindowTitle(S("Parameter für den Heil- und Kostenplan"));
    auto* G = new QGridLayout(this);
    int Zeile = 0;
    // Zeile is captured by reference, so each call takes the next grid row and the order of the
    // calls is the order on screen.
    auto Box = [&](const char* Feld, const char* Text) {
        auto* B = new TJXDBCheckBox(this);
        B->SetCaption(S(Text));
        B->SetValueChecked(S("1"));
        B->SetValueUnchecked(S("0"));
        B->SetDataSource(&Z.dsBuchung);
        B->SetDataField(S(Feld));
        B->setMinimumHeight(20);
        G->addWidget(B, Zeile++, 0, 1, 3);
        return B;
    };
    chbUnfall = Box("Unfall", "Unfall/Unfallfolgen");
    chbVersorgungsleiden = Box("Versorgungsleiden", "Versorgungsleiden");
    edDirektauszahlung = Box("Direktauszahlung", "Direktauszahlung an den Versicherten (bei andersartigem Zahnersatz)");
    chbInterims = Box("Interims", "Interimsversorgung");
    chbIntermediat = Box("Intermediat", "Immediatversorgung");
    chbUnbrauchbar = Box("Unbrauchbar", "unbrauchbare Prothese/Krone/Brücke");
    G->addWidget(new QLabel(S("Alter ca."), this), Zeile, 0);
    spAlter = new QSpinBox(this);
    spAlter->setSingleStep(1);
    // QSpinBox clamps to this range: a stored age of 120 would show as 100, and the row keeps 120
    // until the spinner is changed.
    spAlter->setRange(0, 100);
    G->addWidget(spAlter, Zeile, 1);
    G->addWidget(new QLabel(S("Jahre"), this), Zeile++, 2);
    chbNEM = Box("NEM", "NEM");
    G->addWidget(new QLabel(S("Begründungstext"), this), Zeile++, 0, 1, 3);
    edBegruendung = new T_DBEdit(this);
    edBegruendung->SetDataSource(&Z.dsBuchung);
    edBegruendung->SetDataField(S("Begruendung"));
    G->addWidget(edBegruendung, Zeile++, 0, 1, 3);
    btnOk = new QPushButton(S("OK"), this);
    btnOk->setToolTip(S("Notizen übernehmen"));
    btnOk->setStatusTip(S("Notizen in Planung übernehmen"));
    btnOk->setDefault(true);
    G->addWidget(btnOk, Zeile, 2);
    resize(540, 360);

    {
        // A closed table or a missing field shows 0. The value is set before valueChanged is
        // connected, and AlterSetzen holds spAlterChange back as well, so opening the window does
        // not put the booking into edit.
        const TField* Alter = Z.tblBuchung.Active() ? Z.tblBuchung.FindField(S("Alter")) : nullptr;
        AlterSetzen = true;
        spAlter->setValue(Alter ? Alter->AsInteger() : 0);
        AlterSetzen = false;
    }
    connect(btnOk, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(spAlter, &QSpinBox::valueChanged, this, [this](int Wert) { AtControlEdge([&] { spAlterChange(Wert); }); });
    chbInterims->OnClick = [this](QObject*) { chbInterimsClick(); };
}

TfrmHKPParam::~TfrmHKPParam() = default;

void TfrmHKPParam::FormClose(TCloseAction&)
{
    // A box changed last is written before the caller looks at the booking,
    // whichever way the window closes.
    if (InBearbeitung(Z.tblBuchung))
        Z.tblBuchung.UpdateRecord();
}

void TfrmHKPParam::chbInterimsClick()
{
    // Set by a click in either direction and not cleared here, so ticking and unticking the box
    // still leaves it true.
    Z.BefundGeaendert = true;
}

void TfrmHKPParam::spAlterChange(int Wert)
{
    if (AlterSetzen || !Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
        return;
    // An edit or insert already under way is kept, along with its other unsaved fields.
    if (!InBearbeitung(Z.tblBuchung))
        Z.tblBuchung.Edit();
    Z.tblBuchung.FieldByName(S("Alter")).SetAsInteger(Wert);
}
