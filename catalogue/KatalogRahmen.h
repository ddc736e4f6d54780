#pragma once
// The frame of the catalogue editor without a window: its pages by design
// index, the page-change rules (which design index a tab stands for, the help
// context, the list button, the navigator's buttons) and the close question.
#include "lib/kalvorutil/data/_DBNavigator.h"

#include <QString>
#include <QStringList>

// The twelve pages in design order; a page's position is its design index.
const QStringList& KatalogSeiten();
enum TKatalogSeite {
    ksJumbos = 0, ksSymbole = 1, ksKassenRef = 2, ksGruppen = 3, ksPatinfoTexte = 4, ksBefund = 5,
    ksImportExport = 6, ksAusblenden = 7, ksMatVorgaben = 8, ksVezIrudu = 9, ksRegelversorgung = 10,
    ksDefektSymbole = 11
};

// The design index of the tab at TabIndex, given the captions of the pages
// the notebook still holds: every page that can be removed and lies at or
// before the tab counts one on.
int DesignIndex(int TabIndex, const QStringList& VorhandeneSeiten);

// The form's help context while a page is shown; the page "Kassen-Ref."
// leaves the current one.
int SeitenHilfeKontext(int DesignIndex, int Bisher);
constexpr int RahmenHilfeKontext = 4;

// The list button on a page: enabled, and its hint (empty: kept).
struct TListenKnopf {
    bool Enabled = true;
    QString Hint;
};
TListenKnopf ListenKnopf(int DesignIndex);

// The navigator's buttons on a page; the restricted mode never shows insert
// and delete.
TButtonSet NaviKnoepfe(int DesignIndex, bool Eingeschraenkt);

// The navigator's hints, button by button.
const QStringList& NaviHints();

// The question of the close with unsaved rows.
extern const QString BearbeitungAbbrechen;
