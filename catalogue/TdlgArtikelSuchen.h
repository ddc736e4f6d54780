#pragma once
// The service searches: laboratory services and materials ("Artikel suchen")
// and practice services ("Praxis-Leistungen suchen"). Each opens a read-only
// table of its own on the caller's database and table name, narrows it by
// list, order, filter and the typed beginning of the order's second field, and
// on OK moves the caller's table to the chosen row.
#include "core/TSuchDialog.h"

#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TDataSet;

// The entries of the laboratory dialog's article filter.
const QStringList& ArtikelFilterNamen();
// Whether an article passes the filter entry (Kenner: the article kind).
bool ArtikelPasst(int Eintrag, int Kenner, const QString& Nummer, int Abteilung);
// "Sonder" of the search grid, from the article's Privat.
QString SonderText(int Privat);

class TArtikelSuchDialog : public TSuchDialog {
public:
    ~TArtikelSuchDialog() override;

    // Shows the search; 1 when a row was chosen (the caller's table then
    // stands on it, its range cancelled), else 2.
    int ShowSearch(TTable& Table, int Liste, const QString& Text, int Filter);
    // Everything ShowSearch does before the dialog is shown.
    void Prepare(TTable& Table, int Liste, const QString& Text, int Filter);

    QLabel* lblIndex = nullptr;
    QComboBox* cbIndex = nullptr;
    QComboBox* cbListe = nullptr;
    QLabel* lblSuchen = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    // The index names beside cbIndex, in its order ("" for the primary
    // index); test seam.
    const QStringList& IndexNamen() const { return IndexNames; }
    void cbIndexChange();
    void cbListeChange();
    void Suchen();

protected:
    TArtikelSuchDialog(QWidget* Owner, const QString& Caption, bool Praxis);
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // The current list of the dialog class.
    virtual int& Liste() = 0;
    virtual void FilterSetzen(int Filter) = 0;
    virtual void ListenFuellen() = 0;
    virtual void VorOK() {}
    void VorAuswahl() override;
    void Verlassen(bool Abgebrochen) override;
    // Another filter entry: the table filtered anew and searched.
    void FilterWechseln(int Filter);

    QWidget* Leiste = nullptr;

private:
    void TabelleOeffnen(TTable& Table);
    void IndexeFuellen();
    void ListeFolgen();
    bool AbteilungsOrdnung() const;

    bool PraxisDialog;
    QStringList IndexNames;
    bool Fuellt = false;
};

class TdlgArtikelSuchen : public TArtikelSuchDialog {
public:
    explicit TdlgArtikelSuchen(QWidget* Owner = nullptr);

    QComboBox* cbFilter = nullptr;
    QCheckBox* chbWeitereArtikel = nullptr;
    static int AktuelleListe;
    // The list a search opens on when its row names none: the list chosen
    // last in this run, else the laboratory's statutory list.
    static int StartListe();

protected:
    int& Liste() override { return AktuelleListe; }
    void FilterSetzen(int Filter) override;
    void ListenFuellen() override;
    // Left without a choice: no further search follows.
    void Verlassen(bool Abgebrochen) override;

private:
    void cbFilterChange();
};

class TdlgZaArtikelSuchen : public TArtikelSuchDialog {
public:
    explicit TdlgZaArtikelSuchen(QWidget* Owner = nullptr);

    QCheckBox* chbNurMaterial = nullptr;
    static int AktuelleListe;
    // Switches an open practice service editor to the list (set by that editor).
    static std::function<void(int Liste)> PraxisEditorListe;

protected:
    int& Liste() override { return AktuelleListe; }
    void FilterSetzen(int Filter) override;
    void ListenFuellen() override;
    void VorOK() override;
};

class TDialogFabrik;
// Both searches, under their class names, owned by the application as the
// callers that open them by name expect.
void ArtikelSucheRegistrieren(TDialogFabrik& Fabrik);

extern TdlgArtikelSuchen* dlgArtikelSuchen;
extern TdlgZaArtikelSuchen* dlgZaArtikelSuchen;
