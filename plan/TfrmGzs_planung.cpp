// The tab "Planung" around the chart: the chart's column with the buttons
// under the chart and, on narrow screens, the jaw plans under it; the jaw
// plans beside the chart on wide screens; the kind of work, the treating
// dentist and the laboratory addresses' button of the header.
#include "plan/TfrmGzs.h"

#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
template <class W>
W* Benannt(W* Widget, const char* Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

// A panel whose children are placed by hand after each change of its size.
class TAnordnenPanel : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> Anordnen;

protected:
    void resizeEvent(QResizeEvent* Event) override
    {
        QWidget::resizeEvent(Event);
        if (Anordnen)
            Anordnen();
    }
};

// A jaw's plan records: tooth, symbol and the jumbo's name.
TDBGrid* KieferGitter(QWidget* Parent, const char* Name, TDataSource& Quelle)
{
    auto* Gitter = Benannt(new TDBGrid(Parent), Name);
    Gitter->SetDataSource(&Quelle);
    Gitter->SetSelected({QStringLiteral("Zahn\t5\tZahn\t"), QStringLiteral("Planung\t7\tPlanung\t"),
                         QStringLiteral("JumboBezeichnung\t40\tBezeichnung\t")});
    Gitter->SetReadOnly(true);
    Gitter->SetRowSelect(true);
    return Gitter;
}

// The upper and the lower jaw one above the other.
TAnordnenPanel* KieferPanel(QWidget* Parent, const char* Name, TDBGrid*& OK, TDBGrid*& UK, const char* NameOK,
                            const char* NameUK, TDataSource& QuelleOK, TDataSource& QuelleUK)
{
    auto* Panel = Benannt(new TAnordnenPanel(Parent), Name);
    OK = KieferGitter(Panel, NameOK, QuelleOK);
    UK = KieferGitter(Panel, NameUK, QuelleUK);
    return Panel;
}

void KieferTeilen(QWidget* Panel, TDBGrid* OK, TDBGrid* UK, int ObenHoehe, int Abstand)
{
    const int W = Panel->width();
    OK->setGeometry(0, 0, W, ObenHoehe);
    UK->setGeometry(0, ObenHoehe + Abstand, W, std::max(0, Panel->height() - ObenHoehe - Abstand));
}
}  // namespace

void TfrmGzs::PlanungBauen()
{
    TPlanAnzeige& A = Sitzung->Anzeige;
    QWidget* Blatt = PageControl1->widget(int(TPlanSeite::tshZahnschemaPhoto));
    auto* Zeile = qobject_cast<QBoxLayout*>(Blatt->layout());

    // The chart's column places its children from the chart's size, so
    // that it never asks the window for more height.
    auto* Spalte = Benannt(new TAnordnenPanel(Blatt), "pnlSchema");
    pnlSchema = Spalte;
    delete Zeile->replaceWidget(ZahnSchemaPhoto, pnlSchema);
    ZahnSchemaPhoto->setParent(pnlSchema);
    ZahnSchemaPhoto->move(0, 0);
    ZahnSchemaPhoto->show();

    // Undo, the tooth menu's button and the HKP parameters side by side
    // under the chart, the smoothing box right of them.
    auto* Kopf = qobject_cast<QBoxLayout*>(Zeile->itemAt(Zeile->count() - 1)->layout());
    for (QWidget* W : std::initializer_list<QWidget*>{btnBearbeiten, btnHKPParam})
        Panel6->layout()->removeWidget(W);
    for (QWidget* W : std::initializer_list<QWidget*>{btnUndo, btnBearbeiten, btnHKPParam, chbRendered})
        W->setParent(pnlSchema);
    btnUndo->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowBack));
    btnUndo->setToolTip(A.btnUndo.Hint);
    chbKPREF = Benannt(new QCheckBox(QStringLiteral("Kassenreferenz automatisch ableiten"), pnlSchema), "chbKPREF");
    A.chbKPREF.Hint = QStringLiteral("Erzeugt die Kassenplanung aus den hinterlegten Referenzleistungen ");
    A.btnBearbeiten.Hint = QStringLiteral("Zeigt das Bearbeiten Menue");
    connect(chbKPREF, &QCheckBox::clicked, this, [this](bool An) { Sitzung->Anzeige.chbKPREF.Checked = An; });

    auto* Unten = KieferPanel(pnlSchema, "Panel8", grdPlanungOK, grdPlanungUK, "grdPlanungOK", "grdPlanungUK",
                              Sitzung->dsPlanungOK, Sitzung->dsPlanungUK);
    Unten->Anordnen = [this] { KieferTeilen(Panel8, grdPlanungOK, grdPlanungUK, Panel8->height() / 2, 0); };
    Panel8 = Unten;
    Spalte->Anordnen = [this] { SchemaSpalteAnordnen(); };

    // Beside the chart, under the header, which keeps the room of the
    // findings bars; the sums button goes into the header's billing column.
    auto* Daneben = KieferPanel(Blatt, "Panel20", grdPlanungOK1, grdPlanungUK1, "grdPlanungOK1", "grdPlanungUK1",
                                Sitzung->dsPlanungOK, Sitzung->dsPlanungUK);
    Daneben->Anordnen = [this] {
        KieferTeilen(Panel20, grdPlanungOK1, grdPlanungUK1, (Panel20->height() - 4) / 2, 4);
    };
    Panel20 = Daneben;
    btnSumme->setParent(Panel1);
    btnSumme->setGeometry(310, 180, 66, 23);
    Kopf->addSpacing(8);
    Kopf->addWidget(Panel20, 1);

    // The header: the kind of work right of the level choice, the treating
    // dentist under the speed buttons, the addresses' button beside the
    // laboratory.
    lblArbeitsart = Benannt(new QLabel(QStringLiteral("Arbeitsart"), Panel1), "lblArbeitsart");
    lblArbeitsart->move(172, 63);
    lblArbeitsart->adjustSize();
    luArbeitsart = Benannt(new T_DBEditButton(Panel1), "luArbeitsart");
    const int ArbeitsartLinks = lblArbeitsart->geometry().right() + 5;
    luArbeitsart->setGeometry(ArbeitsartLinks, 60, std::max(120, 376 - ArbeitsartLinks), 21);
    luArbeitsart->SetDataSource(&Sitzung->dsBuchung);
    luArbeitsart->SetDataField(QStringLiteral("Arbeitsart"));
    luArbeitsart->Button()->setToolTip(QStringLiteral("Sucht und öffnet eine bestehende typische Arbeit"));
    luArbeitsart->Button()->setStatusTip(QStringLiteral("Sucht und öffnet eine bestehende typische Arbeit"));
    luArbeitsart->OnButtonClick = [this](QObject*) {
        Handle([this] { Sitzung->luArbeitsartCustomDlg(TPlanSitzung::TArbeitsartAufruf::luArbeitsart); });
        Anwenden();
    };

    const int BehandlerOben = btnFunktionPhoto->geometry().bottom() + 7;
    lblBehandler = Benannt(new QLabel(QStringLiteral("Behandler"), Panel1), "lblBehandler");
    lblBehandler->move(4, BehandlerOben + 3);
    lblBehandler->adjustSize();
    luBehandler = Benannt(new QComboBox(Panel1), "luBehandler");
    luBehandler->setGeometry(luKoTr->x(), BehandlerOben, luKoTr->width(), 21);
    Panel1->setMinimumHeight(std::max(Panel1->minimumHeight(), BehandlerOben + 21 + 4));
    connect(luBehandler, qOverload<int>(&QComboBox::activated), this, [this](int Index) {
        const QString Nummer = luBehandler->itemData(Index).toString();
        Handle([this, Nummer] { Sitzung->luBehandlerCloseUp(Nummer); });
        Anwenden();
    });

    btnLaborBearbeiten = Benannt(new QPushButton(QStringLiteral("..."), Panel1), "btnLaborBearbeiten");
    btnLaborBearbeiten->setGeometry(276, 8, 24, 21);
    A.btnLaborBearbeiten.Hint = QStringLiteral("Laboradressen bearbeiten");
    connect(btnLaborBearbeiten, &QPushButton::clicked, this, [this] {
        Handle([this] { Sitzung->btnLaborBearbeitenClick(); });
        Anwenden();
    });

    for (auto [W, Z] : {std::pair<QWidget*, TControlZustand*>{btnBearbeiten, &A.btnBearbeiten},
                        {chbKPREF, &A.chbKPREF}, {Panel8, &A.Panel8}, {Panel20, &A.Panel20},
                        {luBehandler, &A.luBehandler}, {lblBehandler, &A.lblBehandler},
                        {btnLaborBearbeiten, &A.btnLaborBearbeiten}})
        Gespiegelt.emplace_back(W, Z);
}

void TfrmGzs::SchemaSpalteAnordnen()
{
    const TPlanAnzeige& A = Sitzung->Anzeige;
    const int Breite = A.SchemaBreite, Hoehe = A.SchemaHoehe;
    pnlSchema->setMinimumWidth(Breite);
    const int Knopf = 23;
    // The undo button shows only its arrow, with the frame and a little air
    // on either side, so the arrow is not cut at the button's edges.
    const int UndoBreite = std::max(Knopf, btnUndo->iconSize().width() + 2 * 5);
    int X = 0;
    for (QPushButton* B : {btnUndo, static_cast<QPushButton*>(btnBearbeiten), btnHKPParam}) {
        const int W = B == btnUndo ? UndoBreite : std::max(B->sizeHint().width(), 84);
        B->setGeometry(X, Hoehe + 2, W, Knopf);
        X += W;
    }
    // Beside the buttons, or under them where the small chart leaves too
    // little room for the whole caption.
    int Unter = Hoehe + 2 + Knopf + 2;
    if (chbRendered->sizeHint().width() <= Breite - X - 2) {
        chbRendered->setGeometry(X + 2, Hoehe + 2, Breite - X - 2, Knopf);
    } else {
        chbRendered->setGeometry(0, Unter, Breite, Knopf);
        Unter += Knopf + 2;
    }
    // Under the buttons, which are higher than the box's 17 pixels.
    chbKPREF->setGeometry(0, Unter, Breite, std::max(17, chbKPREF->sizeHint().height()));
    Panel8->setGeometry(0, Hoehe, pnlSchema->width(), std::max(0, pnlSchema->height() - Hoehe));
}

void TfrmGzs::PlanungAnwenden()
{
    const TPlanAnzeige& A = Sitzung->Anzeige;
    SchemaSpalteAnordnen();
    {
        const QSignalBlocker Block(chbKPREF);
        chbKPREF->setChecked(A.chbKPREF.Checked);
    }
    btnUndo->setText(QString());

    // The treating dentists of the practice; the booking's one is shown.
    const QSignalBlocker Block(luBehandler);
    TTable& Behandler = Sitzung->tblBehandler;
    luBehandler->clear();
    if (Behandler.Active())
        for (Behandler.First(); !Behandler.Eof(); Behandler.Next())
            luBehandler->addItem(Behandler.FieldByName(QStringLiteral("Name")).AsString(),
                                 Behandler.FieldByName(QStringLiteral("NummerBehandler")).AsString());
    TTable& B = Sitzung->tblBuchung;
    const QString Nummer =
        B.Active() && !B.IsEmpty() ? B.FieldByName(QStringLiteral("BehandlerNr")).AsString() : QString();
    luBehandler->setCurrentIndex(luBehandler->findData(Nummer));
}
