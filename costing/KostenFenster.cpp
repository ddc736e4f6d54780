// The costing windows in the plan session's dialog factory, behind the
// interfaces their callers preset them through.
#include "costing/Regelversorgung.h"
#include "costing/TfrmFKPos.h"
#include "costing/TfrmHKPParam.h"
#include "costing/TfrmZaPos.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"

#include <QPushButton>

namespace {

// Forwards the dialog interface to the form, so callers can preset and show it without its class.
// The wrapper owns the form; the pointer Widget() lends is valid only as long as the wrapper
// lives.
class TZaPosFenster : public TZaPosDialog {
public:
    explicit TZaPosFenster(std::unique_ptr<TfrmZaPos> F) : Form(std::move(F)) {}
    QString Caption() const override { return Form->windowTitle(); }
    void SetCaption(const QString& Text) override { Form->setWindowTitle(Text); }
    void DruckenVerbergen() override { Form->btnDrucken->hide(); }
    int ShowModal() override { return Form->ShowModal(); }
    QWidget* Widget() override { return Form.get(); }
    std::unique_ptr<TfrmZaPos> Form;
};

// The same forwarding for the fixed-allowance form. TKopfSchalter::btnFestkostenClick reaches it
// by a dynamic_cast to TFKPosDialog to set the caption.
class TFKPosFenster : public TFKPosDialog {
public:
    explicit TFKPosFenster(std::unique_ptr<TfrmFKPos> F) : Form(std::move(F)) {}
    void SetCaption(const QString& Text) override { Form->setWindowTitle(Text); }
    QString Caption() const override { return Form->windowTitle(); }
    int ShowModal() override { return Form->ShowModal(); }
    QWidget* Widget() override { return Form.get(); }
    std::unique_ptr<TfrmFKPos> Form;
};

}  // namespace

// Stores one factory per window name; a window is built only when its factory runs, and each run
// builds a new one. The factories keep plain pointers to the session and Owner, so both must still
// exist whenever a window is requested.
void KostenFensterRegistrieren(TPlanSitzung& Sitzung, QWidget* Owner)
{
    TPlanSitzung* Z = &Sitzung;
    Sitzung.Dialoge.Registrieren(QStringLiteral("TfrmZaPos"), [Z, Owner] {
        return std::make_unique<TZaPosFenster>(std::make_unique<TfrmZaPos>(*Z, Owner));
    });
    Sitzung.Dialoge.Registrieren(QStringLiteral("TfrmFKPos"), [Z, Owner] {
        return std::make_unique<TFKPosFenster>(std::make_unique<TfrmFKPos>(*Z, Owner));
    });
    Sitzung.Dialoge.Registrieren(QStringLiteral("TfrmHKPParam"), [Z, Owner] {
        // This form gets no interface of its own: the general wrapper is told by the lambda how to
        // show it.
        return std::make_unique<TFensterDialog<TfrmHKPParam>>(std::make_unique<TfrmHKPParam>(*Z, Owner),
                                                              [](TfrmHKPParam& F) { return F.ShowModal(); });
    });
}
