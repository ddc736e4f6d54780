// The page "Auftragsbewertung" of the voucher totals: chart, track bar,
// grade buttons, the department grid and the evaluation's rows. The
// computing is the calculator's (BelegSummen_bewertung.cpp); the page shows
// it and hands the user's target on.
#include "costing/TdlgBelegSummen.h"

#include "core/TfrmMain.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Changes the text colour alone; the other roles of the palette are taken over from the widget.
void Farbe(QWidget* W, TColor Farbe)
{
    QPalette P = W->palette();
    P.setColor(QPalette::WindowText, ColorToQColor(Farbe));
    W->setPalette(P);
}

QLineSeries* Linie(QChart* Chart, const char* Name, TColor Farbe)
{
    auto* L = new QLineSeries(Chart);
    L->setName(S(Name));
    L->setColor(ColorToQColor(Farbe));
    Chart->addSeries(L);
    return L;
}

}  // namespace

void TdlgBelegSummen::BewertungAufbauen()
{
    QWidget* Seite = tshAuftragsbewertung;
    auto* Layout = new QGridLayout(Seite);

    auto* Chart = new QChart();
    Chart->setTitle(S("Auftragsbewertung"));
    Chart->legend()->hide();
    AchseUmsatz = new QValueAxis(Chart);
    AchseKosten = new QValueAxis(Chart);
    AchseUmsatz->setTitleText(S("Umsatz"));
    AchseKosten->setTitleText(S("Kosten"));
    AchseUmsatz->setRange(0, 1000);
    AchseKosten->setRange(0, 1000);
    Chart->addAxis(AchseUmsatz, Qt::AlignBottom);
    Chart->addAxis(AchseKosten, Qt::AlignLeft);
    Series1 = Linie(Chart, "Series1", clRed);
    Series2 = Linie(Chart, "VK", clBlue);
    Series3 = Linie(Chart, "BreakEven", clTeal);
    // A series can be attached to an axis only when both already belong to the chart, so this loop
    // has to follow addAxis and Linie.
    for (QLineSeries* L : {Series1, Series2, Series3}) {
        L->attachAxis(AchseUmsatz);
        L->attachAxis(AchseKosten);
    }
    chtAuftragsbewertung = new QChartView(Chart, Seite);
    chtAuftragsbewertung->setObjectName(S("Auftragsbewertung"));
    chtAuftragsbewertung->setMinimumSize(360, 240);

    TrackBar1 = new QSlider(Qt::Horizontal, Seite);
    TrackBar1->setRange(0, 1000);
    // Fires for the user's moves and for those Skalieren makes; TrackBarSperre tells the two
    // apart.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int) { AtControlEdge([&] { TrackBar1Change(); }); });

    auto* Noten = new QWidget(Seite);
    auto* NotenLayout = new QVBoxLayout(Noten);
    const char* Texte[] = {"1 sehr gut", "2 gut", "3 befriedigend", "4 ausreichend", "5 mangelhaft", "6 ungenügend"};
    for (int i = 0; i < 6; ++i) {
        auto* K = new TSpeedButton(Noten);
        K->setObjectName(QStringLiteral("btnKalk_%1").arg(i + 1));
        K->SetCaption(S(Texte[i]));
        // The shared group index makes the six buttons one group, of which BewertungAnzeigen
        // presses the one for the current grade.
        K->SetGroupIndex(1);
        K->setMinimumSize(110, 25);
        K->OnClick = [this, K](QObject*) { AtControlEdge([&] { btnKalk_1Click(K); }); };
        NotenLayout->addWidget(K);
        // Grade n is stored at index n - 1; NotenKnopf and btnKalk_1Click both count on it.
        btnKalk[i] = K;
    }
    NotenLayout->addStretch();

    grdKalk = new TDBGrid(Seite);
    grdKalk->setObjectName(S("grdKalk"));
    // Each column is described by its field name, width and title, separated by tabs.
    grdKalk->SetSelected({S("Nummer\t4\tNr.\tT"), S("Bezeichnung\t20\tBezeichnung\tT"), S("Minuten\t8\tMinuten\tT"),
                          S("Ruestzeit\t7\tRüstzeit\tT"), S("Risiko\t7\tRisiko\tT"), S("Gewinn\t7\tGewinn\tT"),
                          S("SelbstMinute\t7\tSelbstk.\tT")});
    grdKalk->SetReadOnly(true);
    grdKalk->SetRowSelect(true);
    grdKalk->verticalHeader()->hide();
    // The page is as wide as the grid's columns, the last title included.
    grdKalk->setMinimumWidth(grdKalk->WholeColumnsWidth());

    auto* Zahlen = new QWidget(Seite);
    auto* G = new QGridLayout(Zahlen);
    int Zeile = 0;
    // Adds one row with an amount and, if Prozent is given, a percentage. The labels go through
    // WertLabel, so Anzeigen fills them like those of the other page.
    auto Reihe = [&](QLabel* Text, const char* Betrag, const char* Prozent) {
        G->addWidget(Text, Zeile, 0);
        G->addWidget(WertLabel(S(Betrag), Zahlen), Zeile, 1);
        if (Prozent)
            G->addWidget(WertLabel(S(Prozent), Zahlen), Zeile, 2);
        ++Zeile;
    };
    Reihe(new QLabel(S("Gesamtbetrag netto"), Zahlen), "NettoBetrag", nullptr);
    Reihe(new QLabel(S("Gesamt Zeitaufwand"), Zahlen), "GesamtZeit", nullptr);
    // Reihe has already moved on, so Zeile - 1 is the row of the working time, whose third column
    // is free because it has no percentage.
    G->addWidget(new QLabel(S("Stunden"), Zahlen), Zeile - 1, 2);
    Reihe(new QLabel(S("abzüglich Materialkosten"), Zahlen), "MaterialSelbstKosten", "PrMatkosten");
    Reihe(new QLabel(S("abzüglich Fixkosten"), Zahlen), "FixKosten", "PrFixkosten");
    Reihe(new QLabel(S("abzüglich variable Kosten"), Zahlen), "VariableKosten", "PrVariableKosten");
    Reihe(new QLabel(S("abzügl. Selbstk. Kulanzen"), Zahlen), "Kulanz", "PrKulanz");
    Reihe(new QLabel(S("abzügl. Selbstk. Reklam."), Zahlen), "Reklamation", "PrReklamation");
    Reihe(new QLabel(S("Gesamtkosten netto"), Zahlen), "GesKosten", "PrGesKosten");
    // Gets its text and colour in BewertungAnzeigen, as both depend on the result.
    lblErgebnis = new QLabel(Zahlen);
    lblErgebnis->setObjectName(S("lblErgebnis"));
    Reihe(lblErgebnis, "Gewinn", "PrGewinn");

    SpeedButton1 = new TSpeedButton(Seite);
    SpeedButton1->setObjectName(S("SpeedButton1"));
    SpeedButton1->SetCaption(S("Berechnen"));
    SpeedButton1->setMinimumSize(100, 25);
    SpeedButton1->OnClick = [this](QObject*) { AtControlEdge([&] { SpeedButton1Click(); }); };
    SpeedButton2 = new TSpeedButton(Seite);
    SpeedButton2->setObjectName(S("SpeedButton2"));
    SpeedButton2->SetCaption(S("Zurücksetzen"));
    SpeedButton2->SetHint(S("liest die Originalpreise aus der Leistungsdatei ein"));
    SpeedButton2->setMinimumSize(100, 25);
    SpeedButton2->OnClick = [this](QObject*) { AtControlEdge([&] { SpeedButton2Click(); }); };
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addWidget(SpeedButton1);
    Knoepfe->addWidget(SpeedButton2);
    Knoepfe->addStretch();

    Layout->addWidget(chtAuftragsbewertung, 0, 0);
    Layout->addWidget(Noten, 0, 1, 2, 1);
    Layout->addWidget(TrackBar1, 1, 0);
    Layout->addWidget(Zahlen, 2, 0, 1, 2);
    Layout->addLayout(Knoepfe, 3, 0, 1, 2);
    Layout->addWidget(grdKalk, 4, 0, 1, 2);
    Layout->setRowStretch(0, 1);
}

void TdlgBelegSummen::BewertungAnzeigen()
{
    if (!Rechner)
        return;
    // The grid is bound at the first display and not while the page is built, because the
    // calculator is created only afterwards.
    if (!dsKalk.DataSet()) {
        dsKalk.SetDataSet(&Rechner->tKalk);
        grdKalk->SetDataSource(&dsKalk);
    }
    // With the evaluation switched off, the result text, the colours and the pressed grade stay as
    // they were.
    if (!Rechner->MitBewertung)
        return;
    const TColor Ergebnis = Rechner->ErgebnisGewinn ? clGreen : clRed;
    lblErgebnis->setText(Rechner->ErgebnisText);
    Farbe(lblErgebnis, Ergebnis);
    for (const char* Feld : {"Gewinn", "PrGewinn"}) {
        const auto Gefunden = Werte.find(S(Feld));
        if (Gefunden != Werte.end())
            Farbe(Gefunden->second, Ergebnis);
    }
    // The clamp keeps the index of NotenKnopf within 0 to 5: a grade of 0 presses button 1, a
    // grade of 9 presses button 6.
    NotenKnopf(std::clamp(Rechner->Note, 1, 6))->SetDown(true);
}

// Redraws the three curves for the position of the track bar. A move by the user also becomes the
// new target; a move made under TrackBarSperre must not, or the dialog would overwrite the target
// it is just displaying.
void TdlgBelegSummen::TrackBar1Change()
{
    if (!Rechner)
        return;
    // The curves are computed up to the end of the turnover axis, which Skalieren keeps equal to
    // the maximum of the track bar.
    const double M = AchseUmsatz->max();
    const int Position = TrackBar1->value();
    if (!TrackBarSperre) {
        Rechner->MitBewertung = tbSummen->count() >= 2;
        Rechner->ZielSetzen(Position);
    }
    const TBelegSummen::TKurven K = Rechner->Kurven(M, Position);
    Series1->replace(K.Series1);
    Series2->replace(K.Series2);
    Series3->replace(K.Series3);
}

// Scales track bar and axes so that the target sits in the middle: a target of 500 gives a range
// up to 1000 with the bar at 500. With Betrag, -300 counts as 300 and the range ends at 600. A
// target of zero or below leaves the old scale and only redraws the curves.
void TdlgBelegSummen::Skalieren(bool Betrag)
{
    int n = Rechner->Skalenziel();
    if (Betrag)
        n = std::abs(n);
    const bool Vorher = TrackBarSperre;
    TrackBarSperre = true;
    // Puts the lock back to its earlier value on every way out, an exception included.
    struct Frei {
        bool& Sperre;
        bool Wert;
        ~Frei() { Sperre = Wert; }
    } Ende{TrackBarSperre, Vorher};
    if (n > 0) {
        // The maximum goes first, because a slider cuts a value off at its maximum: with the old
        // limit of 1000, a target of 1500 would end up at 1000.
        TrackBar1->setMaximum(2 * n);
        TrackBar1->setValue(n);
        AchseUmsatz->setMax(2 * n);
        AchseKosten->setMax(2 * n);
    }
    // Any redraw triggered by the slider above still used the old axes, and a slider whose value
    // did not change sends no signal, so the curves are drawn once more with the final scale.
    TrackBar1Change();
}

void TdlgBelegSummen::btnKalk_1Click(TSpeedButton* Sender)
{
    // Stays at 6 if Sender is none of the six buttons.
    int Note = 6;
    for (int i = 0; i < 6; ++i)
        if (btnKalk[i] == Sender)
            Note = i + 1;
    Rechner->MitBewertung = tbSummen->count() >= 2;
    // The grade sets the target first; Skalieren then reads it for the scale, and the evaluation
    // is computed from it. The Post at the end refreshes the labels through the AfterPost hook.
    Rechner->ZielAusNote(Note);
    Skalieren();
    Rechner->CalcJobEvaluation();
    Rechner->tSum.Post();
}

void TdlgBelegSummen::SpeedButton1Click()
{
    Rechner->MitBewertung = tbSummen->count() >= 2;
    Rechner->Berechnen();
    // Refreshes the labels directly, without relying on a post, before the scale follows the
    // possibly changed target.
    Anzeigen();
    Skalieren();
}

void TdlgBelegSummen::SpeedButton2Click()
{
    Rechner->MitBewertung = tbSummen->count() >= 2;
    Rechner->Zuruecksetzen();
    Anzeigen();
    Skalieren();
}

// A test run of the standard care passes the dialog without a user: it
// closes as "Abbrechen" once the pending events have run.
void TdlgBelegSummen::FormShow()
{
    Anzeigen();
    // isHidden asks whether the panel itself was hidden, so the answer does not depend on which
    // tab is in front. The absolute value is used here so that a negative target also gets a
    // scale.
    if (!pnlVorkalkulation->isHidden() && tbSummen->count() >= 2) {
        Skalieren(true);
        btnOK->setFocus();
    }
    if (TestRunActive)
        QTimer::singleShot(0, this, [this] { SetModalResult(mrCancel); });
}
