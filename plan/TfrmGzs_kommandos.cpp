// The plan screen's help menu behind btnHilfe, the tooth menu's check marks,
// help contexts and hints, the calculation button of the tooth cross and the
// windows these commands open.
#include "plan/TfrmGzs.h"

#include "core/TdlgSupportPW.h"
#include "patients/TdlgPatinfoImport.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {
// Copies a menu item's help data to its action. A help context of 0 leaves the property unset, and
// an empty hint leaves the texts as they are.
void MenuePunktEinrichten(QAction* Aktion, const TMenuePunkt& Punkt)
{
    if (Punkt.HelpContext)
        Aktion->setProperty("HelpContext", Punkt.HelpContext);
    if (!Punkt.Hint.isEmpty()) {
        // A hint may hold two texts: "Info|Zeigt die Version" gives the tooltip "Info" and the
        // status text "Zeigt die Version". Without a bar both show the whole hint.
        const int Strich = Punkt.Hint.indexOf(QLatin1Char('|'));
        Aktion->setToolTip(Strich < 0 ? Punkt.Hint : Punkt.Hint.left(Strich));
        Aktion->setStatusTip(Strich < 0 ? Punkt.Hint : Punkt.Hint.mid(Strich + 1));
    }
}
}  // namespace

void TfrmGzs::KommandosBauen()
{
    // The display options show their state as a check mark.
    TZahnMenue& M = Sitzung->puZahn;
    // The mark means the opposite of the flag: it is set while GeschiebeAusblenden is false. This
    // must precede the loop, which copies Checked into the action.
    M.cmGeschiebeausblenden.Checked = !Sitzung->GeschiebeAusblenden;
    for (auto& [Aktion, Punkt] : ZahnMenuePunkte) {
        MenuePunktEinrichten(Aktion, *Punkt);
        // Compares addresses, so an action becomes checkable only if it was registered with that
        // very item of the session's menu.
        for (const TMenuePunkt* Schalter :
             {&M.cmGeschiebeausblenden, &M.cmNurPrimaer, &M.cmProthetikfreistellen, &M.cmPrOhneZK})
            if (Punkt == Schalter) {
                Aktion->setCheckable(true);
                Aktion->setChecked(Punkt->Checked);
            }
    }

    puHilfe = new QMenu(this);
    puHilfe->setObjectName(QStringLiteral("puHilfe"));
    THilfeMenue& H = Sitzung->puHilfe;
    // The order here is the order in the menu; an entry without a handler becomes a separator.
    const std::pair<TMenuePunkt*, void (TPlanSitzung::*)()> Punkte[] = {
        {&H.cmHilfe, &TPlanSitzung::cmHilfeClick},
        {&H.N1, nullptr},
        {&H.cmInfo, &TPlanSitzung::cmInfoClick},
        {&H.N3, nullptr},
        {&H.cmDateireparatur, &TPlanSitzung::cmDateireparaturClick},
        {&H.N10, nullptr},
        {&H.cmPatinfoImport, &TPlanSitzung::cmPatinfoImportClick},
        {&H.cmJumboUpdateAssistent, &TPlanSitzung::cmJumboUpdateAssistentClick},
    };
    for (const auto& [Punkt, Handler] : Punkte) {
        QAction* Aktion =
            Handler ? puHilfe->addAction(Punkt->Caption) : puHilfe->addSeparator();
        if (Handler)
            connect(Aktion, &QAction::triggered, this, [this, H = Handler] {
                Handle([this, H] { (Sitzung.get()->*H)(); });
                Anwenden();
            });
        MenuePunktEinrichten(Aktion, *Punkt);
        // Separators are kept too, so their visibility can follow the session. The pointers lead
        // into Sitzung->puHilfe, so later changes there are seen by HilfeMenueAnwenden.
        HilfeMenuePunkte.emplace_back(Aktion, Punkt);
    }
    HilfeMenueAnwenden();
    connect(btnHilfe, &QPushButton::clicked, this, [this] { btnHilfeClick(); });

    connect(btnAbrechnung, &QPushButton::clicked, this, [this] {
        Handle([this] { Sitzung->btnAbrechnungClick(); });
        Anwenden();
    });
}

// Transfers visibility and enabling alone; captions and hints are set once in KommandosBauen.
void TfrmGzs::HilfeMenueAnwenden()
{
    for (auto& [Aktion, Punkt] : HilfeMenuePunkte) {
        Aktion->setVisible(Punkt->Visible);
        Aktion->setEnabled(Punkt->Enabled);
    }
}

void TfrmGzs::btnHilfeClick()
{
    // The session goes first because it may change the items' state. That state is applied before
    // sizeHint() is read, since hidden items alter the menu's width.
    Handle([this] { Sitzung->btnHilfeClick(); });
    HilfeMenueAnwenden();
    // Right-aligned: the menu's right edge lies at the button's lower right corner.
    const QPoint Ecke =
        btnHilfe->parentWidget()->mapToGlobal(TPlanSitzung::HilfeMenuePunkt(btnHilfe->geometry()));
    // popup() expects the top left corner: with the button's corner at x 500 and a menu 180 wide,
    // the menu starts at x 320.
    puHilfe->popup(Ecke - QPoint(puHilfe->sizeHint().width(), 0));
}

// The factories hand ownership of the new window to its TFensterDialog wrapper.
void TfrmGzs::KommandosDialogeRegistrieren()
{
    Sitzung->Dialoge.Registrieren(QStringLiteral("QColorDialog"), [this] {
        return std::make_unique<TFensterDialog<QColorDialog>>(std::make_unique<QColorDialog>(this));
    });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgSupportPW"), [] {
        // This window is made without the form as parent and brings its own function for running
        // it, which calls its ShowModal.
        return std::make_unique<TFensterDialog<TdlgSupportPW>>(std::make_unique<TdlgSupportPW>(),
                                                               [](TdlgSupportPW& D) { return D.ShowModal(); });
    });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgPatinfoImport"), [this] {
        return std::make_unique<TFensterDialog<TdlgPatinfoImport>>(std::make_unique<TdlgPatinfoImport>(this));
    });
}
