// Code entry on the tab "Zahnkreuz": the cells', pick lists' and menus'
// events go to the session (plan/PlanZahnkreuzEingabe.cpp); the focus moves,
// the navy mark of the cell a double click fills and the menu's captions
// come back as view state.
#include "plan/TfrmGzs.h"

#include "lib/jximports/controls/Colors.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>

namespace {
// Forwards what a cell or a tooth-number text receives.
class TZKFilter : public QObject {
public:
    // The watched widget is passed as parent, so the filter is deleted together with it and needs
    // no other owner.
    TZKFilter(QObject* Eltern, std::function<bool(QObject*, QEvent*)> A) : QObject(Eltern), Aktion(std::move(A)) {}
    bool eventFilter(QObject* Objekt, QEvent* Ereignis) override
    {
        // A true from Aktion swallows the event. On false QObject::eventFilter answers, which also
        // returns false, and the widget handles the event as usual.
        return Aktion(Objekt, Ereignis) || QObject::eventFilter(Objekt, Ereignis);
    }

private:
    std::function<bool(QObject*, QEvent*)> Aktion;
};
}  // namespace

// The menus, cells, tooth-number labels and both lists must exist before this runs. It may run
// only once per window: a second run would add the menu entries again and install second filters,
// so each event would reach the session twice.
void TfrmGzs::ZahnkreuzEingabeBinden()
{
    // The menu of the cells and tooth numbers, in its order.
    auto Punkt = [this](const char* Name, const char* Text, int Hilfe) {
        // The captions hold umlauts in UTF-8, hence fromUtf8; the object names are plain ASCII.
        QAction* A = puZahnkreuz->addAction(QString::fromUtf8(Text));
        A->setObjectName(QLatin1String(Name));
        A->setProperty("HelpContext", Hilfe);
        return A;
    };
    puZKNeuaufbau = Punkt("puZKNeuaufbau", "Zahnkreuz neu aufbauen", 31);
    puZahnkreuz->addSeparator();
    puZKZahnSymboleLoeschen = Punkt("puZKZahnSymboleLoeschen", "Planung des Zahnes löschen", 32);
    puZKSymboleLoeschen = Punkt("puZKSymboleLoeschen", "Gesamte Planung löschen", 34);
    puZahnkreuz->addSeparator();
    puZKZahnLoeschen = Punkt("puZKZahnLoeschen", "Gesamten Zahn löschen", 36);
    puZKZahnkreuzLoeschen = Punkt("puZKZahnkreuzLoeschen", "Gesamtes Zahnkreuz löschen", 37);
    // The separator is kept as an action of its own so that it can be shown and hidden together
    // with the command below it. Both stay hidden until ZahnkreuzEingabeAnwenden finds
    // MenueAbrechnung set.
    puZKAbrechnungStrich = puZahnkreuz->addSeparator();
    puZKAbrechnung = Punkt("puZKAbrechnung", "Kalkulation anzeigen", 26);
    puZKAbrechnung->setVisible(false);
    puZKAbrechnungStrich->setVisible(false);
    // F is captured by value because the connection outlives this call. The session works first
    // and Anwenden follows, so that the view shows the state after the command.
    auto Binden = [this](QAction* A, std::function<void()> F) {
        connect(A, &QAction::triggered, this, [this, F] {
            Handle(F);
            Anwenden();
        });
    };
    Binden(puZKNeuaufbau, [this] { Sitzung->puZKNeuaufbau(); });
    Binden(puZKZahnSymboleLoeschen, [this] { Sitzung->puZKZahnSymboleLoeschenClick(); });
    Binden(puZKSymboleLoeschen, [this] { Sitzung->puZKSymboleLoeschenClick(); });
    Binden(puZKZahnLoeschen, [this] { Sitzung->puZKZahnLoeschenClick(); });
    Binden(puZKZahnkreuzLoeschen, [this] { Sitzung->puZKZahnkreuzLoeschenClick(); });
    Binden(puZKAbrechnung, [this] { Sitzung->puZKAbrechnungClick(); });

    cmZKPlanung = puZKPlanung->addAction(QStringLiteral("&Bearbeiten"));
    cmZKPlanung->setObjectName(QStringLiteral("cmZKPlanung"));
    cmZKPlanung->setProperty("HelpContext", 4);
    cmZKBefund = puZKBefund->addAction(QStringLiteral("&Bearbeiten"));
    cmZKBefund->setObjectName(QStringLiteral("cmZKBefund"));
    cmZKBefund->setProperty("HelpContext", 13);
    Binden(cmZKPlanung, [this] { Sitzung->cmZKPlanungClick(); });
    Binden(cmZKBefund, [this] { Sitzung->cmZKBefundClick(); });

    auto MenueAuf = [this](QWidget* W) {
        connect(W, &QWidget::customContextMenuRequested, this, [this, W](const QPoint& P) {
            // The session learns which cell or tooth number was clicked before the menu opens.
            // Anwenden has to come before popup too, or the menu would open with the captions and
            // enabled states of the previous click.
            Handle([this, W] { Sitzung->puZahnkreuzPopup(W->objectName()); });
            Anwenden();
            puZahnkreuz->popup(W->mapToGlobal(P));
        });
    };
    for (auto& [Name, Label] : ZKZahnnummern) {
        // Qt emits customContextMenuRequested only under this policy; without it the labels would
        // never open the menu.
        Label->setContextMenuPolicy(Qt::CustomContextMenu);
        MenueAuf(Label);
    }

    for (auto& [Name, Edit] : ZKZellen) {
        // The handlers below outlive the loop step, so they capture these plain copies and not the
        // structured bindings, which lambdas cannot capture before C++20.
        T_DBEdit* E = Edit;
        const QString Zelle = Name;
        MenueAuf(E);
        // A cell missing from ZahnkreuzZellen counts as Labor: it uses the planning handlers and
        // its letters keep their case.
        const TZKZellenArt Art = [&Zelle] {
            for (const TZKZelle& Z : ZahnkreuzZellen())
                if (Z.Name == Zelle)
                    return Z.Art;
            return TZKZellenArt::Labor;
        }();
        const bool Befund = Art == TZKZellenArt::Befund;
        const bool Praxis = Art == TZKZellenArt::Praxis;
        // A change made while Anwendend is set is not typing and must not go back to the session
        // as input.
        E->OnChange = [this, E, Zelle, Befund](QObject*) {
            if (!Sitzung || Anwendend)
                return;
            Handle([&] {
                if (Befund)
                    Sitzung->edZK11BChange(Zelle, E->text());
                else
                    Sitzung->edZK111Change(Zelle, E->text());
            });
        };
        E->OnExit = [this, Zelle, Befund](QObject*) {
            if (!Sitzung || !isVisible())
                return;
            // This is null when no widget of the application has the focus; Liste is then false.
            QWidget* Neu = QApplication::focusWidget();
            // The focus may sit on a child of a grid instead of the grid itself, so descendants
            // count as the list too. Only the planning cells' exit is told about it.
            const bool Liste = Neu && (Neu == grdPlanungen || Neu == grdBefund || grdPlanungen->isAncestorOf(Neu) ||
                                       grdBefund->isAncestorOf(Neu));
            Handle([&] {
                if (Befund)
                    Sitzung->edZK11BExit(Zelle);
                else
                    Sitzung->edZK111Exit(Zelle, Liste);
            });
            Anwenden();
        };
        // Only a key press can be swallowed here. Focus and mouse events are reported and then
        // left to the edit, which still needs them for its cursor and selection.
        E->installEventFilter(new TZKFilter(E, [this, E, Zelle, Befund, Praxis](QObject*, QEvent* Ereignis) {
            if (!Sitzung || !isVisible())
                return false;
            switch (Ereignis->type()) {
            case QEvent::FocusIn:
                Handle([&] {
                    if (Befund)
                        Sitzung->edZK11BEnter(Zelle);
                    else
                        Sitzung->edZK111Enter(Zelle);
                });
                Anwenden();
                return false;
            case QEvent::MouseButtonRelease:
                if (Befund) {
                    Handle([&] { Sitzung->edZK18BMouseUp(Zelle); });
                    Anwenden();
                }
                return false;
            // The order matters: the session sees the raw key first, then the focus moves, then a
            // consumed key ends here. Only a key that the session left alone gets its letter case
            // changed.
            case QEvent::KeyPress: {
                auto* K = static_cast<QKeyEvent*>(Ereignis);
                TTastenErgebnis R;
                Handle([&] {
                    // Findings cells also get the shift state; the mouse button part is empty
                    // because a key event carries none.
                    R = Befund ? Sitzung->edZK11BKeyDown(Zelle, K->key(), ShiftStateOf(K->modifiers(), Qt::NoButton),
                                                         E->text())
                               : Sitzung->edZK111KeyDown(Zelle, K->key(), E->text());
                });
                // The focus moves whether or not the key was consumed. The move can run this
                // cell's exit and the next cell's enter handler before the lines below continue.
                if (R.Aktion == TTastenAktion::FokusWeiter)
                    focusNextChild();
                else if (R.Aktion == TTastenAktion::FokusZurueck)
                    focusPreviousChild();
                if (R.Verbraucht) {
                    Anwenden();
                    return true;
                }
                // Letter case: capitals in practice cells, small letters in findings cells.
                const QString T = K->text();
                // Arrow and function keys carry no text and pass through, as do keys in laboratory
                // cells.
                if (T.size() == 1 && (Befund || Praxis)) {
                    // A "k" typed in a practice cell comes back as "K", so a new event with the
                    // same key and modifiers but the text "K" takes its place. A "K" already
                    // matches and goes to the edit untouched.
                    const QChar Neu = Befund ? TPlanSitzung::edZK18BKeyPress(T[0]) : TPlanSitzung::edZK111KeyPress(T[0]);
                    if (Neu != T[0]) {
                        QKeyEvent Ersatz(QEvent::KeyPress, K->key(), K->modifiers(), QString(Neu));
                        // The replacement passes through this same filter, key-down call included.
                        // The two KeyPress functions must therefore return a converted letter
                        // unchanged, or this would recurse without end. sendEvent works
                        // synchronously, so an event on the stack is enough.
                        QCoreApplication::sendEvent(E, &Ersatz);
                        return true;
                    }
                }
                return false;
            }
            default:
                return false;
            }
        }));
    }

    // The pick lists.
    grdPlanungen->OnDblClick = [this](QObject*) {
        Handle([this] { Sitzung->grdPlanungenDblClick(); });
        Anwenden();
    };
    grdBefund->OnDblClick = [this](QObject*) {
        Handle([this] { Sitzung->grdBefundDblClick(); });
        Anwenden();
    };
    for (TDBGrid* G : {grdPlanungen, grdBefund}) {
        // Worked out per grid and captured by value, so one filter body serves both lists.
        const bool Planungen = G == grdPlanungen;
        G->installEventFilter(new TZKFilter(G, [this, Planungen](QObject*, QEvent* Ereignis) {
            if (!Sitzung || !isVisible())
                return false;
            // Gaining and losing the focus are both reported, since the navy mark depends on
            // whether the list has it.
            if (Ereignis->type() == QEvent::FocusIn || Ereignis->type() == QEvent::FocusOut) {
                const bool Rein = Ereignis->type() == QEvent::FocusIn;
                Handle([&] {
                    if (Planungen)
                        Rein ? Sitzung->grdPlanungenEnter() : Sitzung->grdPlanungenExit();
                    else
                        Rein ? Sitzung->grdBefundEnter() : Sitzung->grdBefundExit();
                });
                Anwenden();
                return false;
            }
            if (Ereignis->type() == QEvent::KeyPress) {
                auto* K = static_cast<QKeyEvent*>(Ereignis);
                TTastenErgebnis R;
                Handle([&] {
                    R = Planungen ? Sitzung->grdPlanungenKeyDown(K->key()) : Sitzung->grdBefundKeyDown(K->key());
                });
                // Keys that the session does not consume stay with the grid for its own
                // navigation. Unlike in the cells, R.Aktion is not looked at here.
                if (R.Verbraucht) {
                    Anwenden();
                    return true;
                }
            }
            return false;
        }));
    }
}

// Sitzung must be set, as it is used unchecked. The reference to the view state is not const
// because the focus request at the end is used up.
void TfrmGzs::ZahnkreuzEingabeAnwenden()
{
    TZahnkreuzAnzeige& Z = Sitzung->Anzeige.Zahnkreuz;
    // The menu as it opens.
    if (puZKZahnSymboleLoeschen) {
        // One check covers the whole block, because ZahnkreuzEingabeBinden creates these actions
        // together.
        puZKZahnSymboleLoeschen->setText(Z.MenueBefund ? QStringLiteral("Befund des Zahnes löschen")
                                                       : QStringLiteral("Planung des Zahnes löschen"));
        // The help context changes with the caption: 33 and 35 for findings, 32 and 34 for
        // planning.
        puZKZahnSymboleLoeschen->setProperty("HelpContext", Z.MenueBefund ? 33 : 32);
        puZKSymboleLoeschen->setText(Z.MenueBefund ? QStringLiteral("Gesamten Befund löschen")
                                                   : QStringLiteral("Gesamte Planung löschen"));
        puZKSymboleLoeschen->setProperty("HelpContext", Z.MenueBefund ? 35 : 34);
        // Only the two commands for a single tooth depend on this; those for the whole cross stay
        // enabled.
        puZKZahnSymboleLoeschen->setEnabled(Z.MenueZahnBefehle);
        puZKZahnLoeschen->setEnabled(Z.MenueZahnBefehle);
        puZKAbrechnung->setVisible(Z.MenueAbrechnung);
        puZKAbrechnungStrich->setVisible(Z.MenueAbrechnung);
    }
    // The cell a double click fills is navy while its list has the focus.
    for (auto& [Name, Edit] : ZKZellen) {
        QPalette P = Edit->palette();
        // TColor holds blue in the high byte, so 0x800000 is half blue without green or red, which
        // is navy.
        const QColor Soll = ColorToQColor(Name == Z.Markiert ? TColor(0x800000) : clWindow);
        // Setting a palette triggers a change event and a repaint, so cells that already have the
        // right colour are skipped.
        if (P.color(QPalette::Base) != Soll) {
            P.setColor(QPalette::Base, Soll);
            Edit->setPalette(P);
        }
    }
    // The labels' accelerators lead back to the last planning or findings cell.
    const QString& Planung = Sitzung->ZKPlanungsZelle;
    const QString& Befund = Sitzung->ZKBefundZelle;
    if (!ZKZellen.empty()) {
        // The first cell's parent stands for all: only labels lying directly on that same surface
        // are found.
        QWidget* Flaeche = ZKZellen.begin()->second->parentWidget();
        for (QLabel* L : Flaeche->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // Labels without a buddy, or with one that is no T_DBEdit, give null here and keep
            // what they have.
            auto* Partner = dynamic_cast<T_DBEdit*>(L->buddy());
            if (!Partner)
                continue;
            // The current buddy's name decides the kind, so ZKBefundZelle must name a cell ending
            // in "B" and ZKPlanungsZelle one that does not. Otherwise the label would change sides
            // on the next pass.
            const bool IstBefund = Partner->objectName().endsWith(QLatin1Char('B'));
            const QString& Ziel = IstBefund ? Befund : Planung;
            const auto It = ZKZellen.find(Ziel);
            if (It != ZKZellen.end() && It->second != Partner)
                L->setBuddy(It->second);
        }
    }
    if (!Z.FokusZelle.isEmpty()) {
        // The request is copied and cleared before the focus moves. setFocus can run the cell's
        // enter handler, which calls Anwenden again, and a nested pass must not find the same
        // request still waiting.
        const QString Zelle = Z.FokusZelle;
        const int Schritt = Z.FokusSchritt;
        Z.FokusZelle.clear();
        Z.FokusSchritt = 0;
        const auto It = ZKZellen.find(Zelle);
        if (It != ZKZellen.end()) {
            // The step starts from the focused widget, so the named cell has to get the focus
            // first. Only the sign counts: 2 moves one widget on, just as 1 does.
            It->second->setFocus();
            if (Schritt > 0)
                focusNextChild();
            else if (Schritt < 0)
                focusPreviousChild();
        }
    }
}
