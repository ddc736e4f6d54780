#pragma once
// The windows that the plan logic opens, made through one factory keyed by
// the window's class name. The form registers the real windows; tests
// register scripted doubles that answer and move the rows the caller reads
// afterwards. A class nobody registered raises an error naming it; only under a
// test's scripted responder does a stand-in record the call and answer Cancel.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class TPlanDialog {
public:
    virtual ~TPlanDialog() = default;
    virtual int ShowModal() = 0;
    // The real window behind it, for the caller to preset; nullptr for doubles without one.
    virtual QWidget* Widget() { return nullptr; }
};

// A real window of class T, shown modally, or answered by Script when one is set.
template <class T>
class TFensterDialog : public TPlanDialog {
public:
    explicit TFensterDialog(std::unique_ptr<T> F, std::function<int(T&)> S = {})
        : Form(std::move(F)), Script(std::move(S))
    {
    }
    int ShowModal() override { return Script ? Script(*Form) : Form->exec(); }
    QWidget* Widget() override { return Form.get(); }
    std::unique_ptr<T> Form;
    std::function<int(T&)> Script;
};

// A double that gives a fixed result after running its action.
class TSkriptDialog : public TPlanDialog {
public:
    TSkriptDialog(int R, std::function<void()> A = {}) : Result(R), Aktion(std::move(A)) {}
    int ShowModal() override
    {
        if (Aktion)
            Aktion();
        return Result;
    }
    int Result;
    std::function<void()> Aktion;
};

class TDialogFabrik {
public:
    using TErzeuger = std::function<std::unique_ptr<TPlanDialog>()>;
    void Registrieren(const QString& Klasse, TErzeuger Erzeuger) { Erzeugers[Klasse] = std::move(Erzeuger); }
    bool Registriert(const QString& Klasse) const { return Erzeugers.count(Klasse) > 0; }
    // Every class name with a maker, in order.
    QStringList Klassen() const
    {
        QStringList Namen;
        for (const auto& Eintrag : Erzeugers)
            Namen << Eintrag.first;
        return Namen;
    }
    std::unique_ptr<TPlanDialog> Erzeugen(const QString& Klasse);
    // Creates, lets Vorbereiten preset it, shows it modally and releases it.
    int Zeigen(const QString& Klasse, const std::function<void(TPlanDialog&)>& Vorbereiten = {});

    // Every window shown, by class name, in order.
    QStringList Aufrufe;

private:
    std::map<QString, TErzeuger> Erzeugers;
};

template <class T>
T* DialogFenster(TPlanDialog& Dialog)
{
    return dynamic_cast<T*>(Dialog.Widget());
}

// The practice-positions window as the costing opens it: its caption gets
// the level, its print button can be hidden before it shows.
class TZaPosDialog : public TPlanDialog {
public:
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& Text) = 0;
    virtual void DruckenVerbergen() = 0;
};
