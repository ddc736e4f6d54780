#pragma once
// "Quick-Befund": one finding code per tooth for all 32 teeth, chosen by a
// click or drag in a grid of codes by teeth or typed as "11=kw" into the
// direct-entry field. The caller fills tblEasy with the plan's findings and
// reads it back after "&Speichern" (1); the window touches no other table.
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/TempTbl.h"

#include <QSet>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TMsgScrollBox;

// The owner-drawn grid: 19 columns by 40 rows, whole cells, a range of
// cells selected by dragging.
class TEasyGitter : public QWidget {
public:
    explicit TEasyGitter(QWidget* Parent);
    int Spalten[19];
    int Zeilen[40];
    int Row = 0;                       // the current row
    QRect Auswahl{0, 0, 1, 1};         // selected cells (columns x, rows y)
    // The cell at a point of the grid, (-1, -1) outside.
    QPoint ZelleBei(const QPoint& Punkt) const;
    QRect ZellRechteck(int Spalte, int Zeile) const;
    void GroesseAnpassen();
    std::function<void(QPainter&, int, int, QRect, bool)> OnDrawCell;
    std::function<void(const QPoint&)> OnMouseMove, OnMouseDown, OnMouseUp;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    QPoint Anker{-1, -1};
};

class TfrmEasyClick : public TForm {
public:
    explicit TfrmEasyClick(QWidget* Owner = nullptr);
    ~TfrmEasyClick() override;

    TTempTable tblEasy;
    TMsgScrollBox* sbxGrid;
    TEasyGitter* grdEasy;
    QLineEdit* edtKeys;
    QPushButton* btnSave;
    QPushButton* btnDont;
    QPushButton* btnHelp;
    QLabel* sbsStat[3];

    // Sizes the window for a screen (the show uses the primary screen).
    void Anordnen(const QSize& Bildschirm);
    // Entry "TT=cc": the tooth's rows go and, unless the code is "g", the
    // row (tooth, code) is appended.
    void SetToothFinding(const QString& Eintrag);
    // Deletes the row (tooth, code) of the entry when it exists.
    void RemoveToothFinding(const QString& Eintrag);
    // A key of the direct-entry field.
    void edtKeysKeyDown(int Key);

    int HoverSpalte = -1, HoverHaelfte = -1, MausZeile = -1;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ZelleZeichnen(QPainter& P, int Spalte, int Zeile, QRect R, bool Ausgewaehlt);
    void MausBewegt(const QPoint& Zelle);
    void MausLosgelassen();
    void Neuzeichnen();
    void ZahnLoeschen(int Zahn);
    QSet<QString> Gespeichert;   // "tooth|code" of tblEasy, as of the last redraw
};
