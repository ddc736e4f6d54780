#pragma once
// Fixed placement of controls on the catalogue's notebook pages, as their
// layouts give them in pixels.
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>

#include <functional>
#include <memory>

template <class T>
T* Platz(T* Control, int X, int Y, int W, int H = 22)
{
    Control->setGeometry(X, Y, W, H);
    return Control;
}

// A caption of one line at (X, Y), W pixels wide.
inline QLabel* Beschriftung(QWidget* Blatt, const QString& Text, int X, int Y, int W = 60)
{
    return Platz(new QLabel(Text, Blatt), X, Y, W, 20);
}

// Builds a page's controls when the page is first used, on a surface that
// fills the page and lies under the controls the frame put there before, so
// those stay reachable. The surface is shown once its controls are in place,
// which shows them also on a page that is already visible.
inline void AufSeiteBauen(QWidget* Blatt, const std::function<void(QWidget* Flaeche)>& Bauen)
{
    auto* Flaeche = new QWidget(Blatt);
    auto* Layout = new QVBoxLayout(Blatt);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Flaeche);
    Flaeche->lower();
    Bauen(Flaeche);
    Flaeche->show();
}

// A group of pages whose controls are built when one of its pages is first
// shown. Reaching into the group from outside builds every page it still
// has, so its controls are there for whoever asks; the editor itself uses
// Gruppe() to leave unbuilt pages alone.
template <class T>
class TSeitenGruppe {
public:
    void Setzen(std::unique_ptr<T> G) { P = std::move(G); }
    T* operator->() const { return &operator*(); }
    T& operator*() const
    {
        P->AlleBauen();
        return *P;
    }
    T& Gruppe() const { return *P; }
    explicit operator bool() const { return P != nullptr; }
    void reset() { P.reset(); }

private:
    std::unique_ptr<T> P;
};

// A page widget built when its page is first shown or first reached from
// outside; it tests false until then, and again once its page was deleted.
template <class T>
class TSeitenWidget {
public:
    // Builds the widget on its notebook page; null when the page is gone.
    std::function<T*()> Bauen;
    T* operator->() const { return Holen(); }
    T& operator*() const { return *Holen(); }
    explicit operator bool() const { return !P.isNull(); }
    T* Holen() const
    {
        if (!P && Bauen)
            P = Bauen();
        return P.data();
    }

private:
    mutable QPointer<T> P;
};
