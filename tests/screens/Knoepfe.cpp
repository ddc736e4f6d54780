#include "tests/screens/Knoepfe.h"

#include "lib/jximports/controls/TSpeedButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QToolButton>

namespace Knoepfe {
namespace {

// QObject tells whether a signal has a receiver only to its own kind; a
// pointer to the member taken through a derived class reads it from outside.
struct TEmpfaenger : QObject {
    static bool Hat(const QObject* Sender, const QMetaMethod& Signal)
    {
        const auto Frage = &TEmpfaenger::isSignalConnected;
        return (Sender->*Frage)(Signal);
    }
    static int Zahl(const QObject* Sender, const char* Signal)
    {
        const auto Frage = &TEmpfaenger::receivers;
        return (Sender->*Frage)(Signal);
    }
};

template <class Signal>
bool Verbunden(const QObject* Sender, Signal Zeiger)
{
    return TEmpfaenger::Hat(Sender, QMetaMethod::fromSignal(Zeiger));
}

bool AktionAntwortet(const QAction* Aktion)
{
    if (!Aktion)
        return false;
    if (Aktion->menu() || Verbunden(Aktion, &QAction::triggered) || Verbunden(Aktion, &QAction::toggled))
        return true;
    const QActionGroup* Gruppe = Aktion->actionGroup();
    return Gruppe && (Verbunden(Gruppe, &QActionGroup::triggered) || Verbunden(Gruppe, &QActionGroup::hovered));
}

bool GruppeAntwortet(const QButtonGroup* Gruppe)
{
    if (!Gruppe)
        return false;
    return Verbunden(Gruppe, &QButtonGroup::buttonClicked) || Verbunden(Gruppe, &QButtonGroup::buttonPressed) ||
           Verbunden(Gruppe, &QButtonGroup::buttonReleased) || Verbunden(Gruppe, &QButtonGroup::buttonToggled) ||
           Verbunden(Gruppe, &QButtonGroup::idClicked) || Verbunden(Gruppe, &QButtonGroup::idPressed) ||
           Verbunden(Gruppe, &QButtonGroup::idReleased) || Verbunden(Gruppe, &QButtonGroup::idToggled);
}

// A button box answers its buttons through its own signals. It listens to
// each button's click itself, so there a click needs a second receiver.
bool KastenAntwortet(const QDialogButtonBox& Kasten, const QAbstractButton& Knopf)
{
    return Verbunden(&Kasten, &QDialogButtonBox::clicked) || Verbunden(&Kasten, &QDialogButtonBox::accepted) ||
           Verbunden(&Kasten, &QDialogButtonBox::rejected) || Verbunden(&Kasten, &QDialogButtonBox::helpRequested) ||
           TEmpfaenger::Zahl(&Knopf, SIGNAL(clicked(bool))) > 1;
}

bool Antwortet(const QAbstractButton& Knopf)
{
    const auto* Kasten = qobject_cast<const QDialogButtonBox*>(Knopf.parentWidget());
    if (Kasten ? KastenAntwortet(*Kasten, Knopf) : Verbunden(&Knopf, &QAbstractButton::clicked))
        return true;
    // A tool button listens to its own press and release for its menu.
    const int Eigene = qobject_cast<const QToolButton*>(&Knopf) ? 1 : 0;
    if (TEmpfaenger::Zahl(&Knopf, SIGNAL(pressed())) > Eigene ||
        TEmpfaenger::Zahl(&Knopf, SIGNAL(released())) > Eigene || Verbunden(&Knopf, &QAbstractButton::toggled))
        return true;
    if (GruppeAntwortet(Knopf.group()))
        return true;
    if (auto* Druck = qobject_cast<const QPushButton*>(&Knopf))
        return Druck->menu() != nullptr;
    if (auto* Werkzeug = qobject_cast<const QToolButton*>(&Knopf))
        return Werkzeug->menu() || AktionAntwortet(Werkzeug->defaultAction());
    return false;
}

// A speed button of a group keeps its state down for the window to read, so
// the group answers it; any other one answers through its events.
bool Antwortet(const TSpeedButton& Knopf)
{
    return Knopf.OnClick || Knopf.OnMouseDown || Knopf.OnMouseUp || Knopf.OnDblClick || Knopf.GroupIndex() != 0;
}

// Push, tool and speed buttons; check and radio boxes are choices, not commands.
bool Knopf(const QWidget& W)
{
    return qobject_cast<const QPushButton*>(&W) || qobject_cast<const QToolButton*>(&W) ||
           qobject_cast<const TSpeedButton*>(&W);
}

bool Druckbar(const QWidget& W)
{
    return W.isVisible() && W.isEnabled();
}

}  // namespace

QString Text(const QWidget& Knopf)
{
    QString T;
    if (auto* A = qobject_cast<const QAbstractButton*>(&Knopf))
        T = A->text();
    else if (auto* S = qobject_cast<const TSpeedButton*>(&Knopf))
        T = S->Caption();
    if (T.isEmpty())
        T = Knopf.toolTip().section(QLatin1Char('|'), 0, 0);
    return T.remove(QLatin1Char('&')).simplified();
}

QString Name(const QWidget& Knopf)
{
    return Knopf.objectName().isEmpty() ? QString::fromLatin1(Knopf.metaObject()->className()) : Knopf.objectName();
}

QStringList Taube(QWidget& Fenster, const QString& FensterName)
{
    QStringList Befunde;
    for (QWidget* W : Fenster.findChildren<QWidget*>()) {
        if (!Druckbar(*W))
            continue;
        bool Taub = false;
        if (auto* S = qobject_cast<TSpeedButton*>(W))
            Taub = !Antwortet(*S);
        else if (Knopf(*W))
            Taub = !Antwortet(*static_cast<QAbstractButton*>(W));
        if (Taub)
            Befunde << FensterName + QStringLiteral(" › ") + Name(*W) + QStringLiteral(" › \"") + Text(*W) +
                           QLatin1Char('"');
    }
    return Befunde;
}

QList<QWidget*> Hilfe(QWidget& Fenster)
{
    QList<QWidget*> Liste;
    for (QWidget* W : Fenster.findChildren<QWidget*>())
        if (Druckbar(*W) && Knopf(*W) && Text(*W) == QStringLiteral("Hilfe"))
            Liste << W;
    return Liste;
}

QAbstractButton* Abbrechen(QWidget& Fenster)
{
    for (QAbstractButton* Knopf : Fenster.findChildren<QAbstractButton*>()) {
        const QString Text = Knopf->text().remove(QLatin1Char('&'));
        if ((Text == QStringLiteral("Abbrechen") || Text == QStringLiteral("Abbruch")) && Knopf->isVisible() &&
            Knopf->isEnabled() && Knopf->window() == &Fenster)
            return Knopf;
    }
    return nullptr;
}

}  // namespace Knoepfe
