#pragma once
// What the catalogue's service and material editors build alike: data-aware
// edits with their labels, flag check boxes, the turnover page and the page
// of work steps with the customer's steps and the quality documents.
#include "catalogue/LeistungSitzung.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QEvent;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TDBWertCombo;
class TKundenCombo;
class T_DBEdit;
class T_DBMemo;

T_DBEdit* ArtikelEdit(QWidget* Blatt, TDataSource& Quelle, const QString& Feld);
// A label and its control in a row of the grid, from column Spalte on.
void ArtikelZeile(QGridLayout* G, int Reihe, const QString& Text, QWidget* Control, int Spalte = 0);
// The number field's focus events: entering, and leaving for another
// control of the window (not for another window or a drop-down list).
void ArtikelNummerEreignis(QEvent* Event, const std::function<void()>& Betreten,
                           const std::function<void()>& Verlassen);
// A check box that writes a flag of the article (Zahl: stored 1/0), the
// article put into edit state first.
void ArtikelSchalter(QCheckBox* C, TTable& Artikel, const char* Feld, bool Zahl);
// The page "Umsatz": month, year, the kinds "Umsatz", "Kulanz",
// "Reklamation" with the ten quantities and amounts of the kind and their
// sums. Rows from ErsteFreieReihe on are the caller's.
class TUmsatzSeite {
public:
    TUmsatzSeite(QWidget* Blatt, TDataSource& Quelle, TArtikelUmsatz& Umsatz);
    static constexpr int ErsteFreieReihe = 13;

    QGridLayout* Raster = nullptr;
    QComboBox* cbMonat = nullptr;
    QSpinBox* seJahr = nullptr;
    QTabWidget* tsUmsatz = nullptr;
    std::array<T_DBEdit*, 10> edST{}, edDM{};
    QLabel *lblSumMenge = nullptr, *lblSumPreis = nullptr;

    void cbMonatChange();
    void seJahrChange();
    void tsUmsatzChange();
    // Month and year into their controls, the edits bound to the kind, the sums.
    void Anzeigen();

private:
    TArtikelUmsatz& U;
};

// The page "Arbeitsschritte": the article's own steps, the quality
// documents ("AF…", "PA…"), the customer and the customer's steps with
// "Speichern" and "Abbrechen".
class TSchritteSeite : public QObject {
public:
    // KundeGewaehlt: the customer list closed on a customer.
    TSchritteSeite(QWidget* Blatt, TDataSource& Artikel, TKundenSchritte& Schritte,
                   std::function<void(const QString& Kunde)> KundeGewaehlt);
    ~TSchritteSeite() override;

    T_DBMemo* memArbeitsschritte = nullptr;
    TDBWertCombo *lcbArbeitsfolgen = nullptr, *lcbPruefanweisungen = nullptr;
    TKundenCombo* lcbKundenNummer = nullptr;
    T_DBMemo* memKundenSchritte = nullptr;
    QPushButton *btnSpeichern = nullptr, *btnAbbrechen = nullptr;

    // The document lists and the customers, after the tables were opened.
    void Fuellen();
    // Turning to the page.
    void SeiteBetreten();
    // The fields are no longer checked when they lose the focus (the form goes).
    void Loesen();
    void lcbKundenNummerCloseUp();
    void btnSpeichernClick();
    void btnAbbrechenClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TKundenSchritte& Schritte;
    std::function<void(const QString&)> KundeGewaehlt;
};
