#pragma once
// A dialog whose run lets messages through, for its status line,
// its gauge and "Abbruch", holds its window and its choices meanwhile: Esc,
// the close box and F4 arriving then, as from a user who gives up waiting or
// presses again, neither end the window under the run nor start a second one
// (a second export inside the first wrote its file over the first one's), and
// a changed choice cannot move the tables under the walk.
//
// The dialog starts a run with Beginnen and asks Laeuft() before its Esc and
// F4 act; its close query calls Halten.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class TLaufSperre {
public:
    // The widgets stay shut for as long as the run lives; then each gets back
    // the state it had, and Danach sets what depends on the choices.
    class TLauf {
    public:
        TLauf(const TLauf&) = delete;
        TLauf& operator=(const TLauf&) = delete;
        ~TLauf()
        {
            for (const auto& [W, An] : Zustand)
                if (W)
                    W->setEnabled(An);
            Sperre.Aktiv = false;
            if (Danach)
                Danach();
        }

    private:
        friend class TLaufSperre;
        TLauf(TLaufSperre& Sperre, const std::vector<QWidget*>& Widgets, std::function<void()> Danach)
            : Sperre(Sperre), Danach(std::move(Danach))
        {
            for (QWidget* W : Widgets) {
                Zustand.emplace_back(W, W->isEnabled());
                W->setEnabled(false);
            }
            Sperre.Aktiv = true;
        }
        TLaufSperre& Sperre;
        std::vector<std::pair<QPointer<QWidget>, bool>> Zustand;
        std::function<void()> Danach;
    };

    [[nodiscard]] TLauf Beginnen(const std::vector<QWidget*>& Widgets, std::function<void()> Danach = {})
    {
        return TLauf(*this, Widgets, std::move(Danach));
    }
    bool Laeuft() const { return Aktiv; }
    // For the close query: the window stays while a run walks.
    void Halten(bool& CanClose) const
    {
        if (Aktiv)
            CanClose = false;
    }

private:
    bool Aktiv = false;
};
