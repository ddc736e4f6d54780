#pragma once
// What the two catalogue lists hand to the report routine: report file,
// selection formula and the formula "Bereich". The dialogs gather the
// choices; these build the texts.
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

class QPushButton;
class QWidget;

// The print step of both list dialogs: its buttons off, a wait cursor and
// " wird erstellt (Bitte warten)" in the caption while Drucken runs; the
// dialog is hidden once a preview of the list shows.
void ListeErstellen(QWidget& Dialog, const QList<QPushButton*>& Knoepfe, const std::function<void()>& Drucken);

// The keys both list dialogs share: Return moves to the next field, Ctrl+Down
// and Ctrl+Up move between the fields, Escape cancels, F4 prints. True when
// the key was used.
bool ListenTaste(int Key, Qt::KeyboardModifiers Shift, const std::function<void(bool Vorwaerts)>& Weiter,
                 const std::function<void()>& Abbrechen, const std::function<void()>& Drucken);

// A category box of the planning-jumbo list: the line category it stands
// for, ticked, shown.
struct TKategorieBox {
    int FunAest = 0;
    bool Checked = false;
    bool Visible = true;
};

// Items of the side choice: 0 to 2 laboratory, 3 to 5 practice; modulo 3:
// all lines, statutory lines only, additional-cost lines only.
QString PlanJumListeReport(int Eintrag);
// True when at least one category is chosen: one of the five common boxes,
// or one of the others that is shown.
bool PlanJumListeKategorieGewaehlt(const QList<TKategorieBox>& Boxen);
// "Bereich": whether each jumbo starts a page.
QStringList PlanJumListeFormeln(bool Seitenweise);

struct TPlanJumListeWahl {
    int Eintrag = 0;
    int GruppeVon = 0, GruppeBis = 0;
    bool SymboleSichtbar = false;
    int SymbolVon = 0, SymbolBis = 0;
    QList<TKategorieBox> Boxen;
};
QString PlanJumListeAuswahl(const TPlanJumListeWahl& Wahl);

// The position-jumbo list: laboratory or practice.
QString PosListeReport(bool Praxis);
// "Bereich": the article and the cost bearer as one quoted text. The article
// part is cut to 213 characters before quoting, so the cost bearer always
// follows and a cut never splits a doubled quote.
QStringList PosListeFormeln(const QString& Nummer, const QString& Bezeichnung, const QString& Zusatz,
                            const QString& Kostentraeger);
QString PosListeAuswahl(bool Praxis, int GruppeVon, int GruppeBis, const QString& Nummer, int KoTrCounter);
