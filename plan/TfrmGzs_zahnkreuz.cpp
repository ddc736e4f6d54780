// The tab "Zahnkreuz" of the plan screen: the cells of the HKP tooth cross,
// the jaw buttons, the symbol and findings lists and the chart picture. The
// logic is the session's (plan/PlanZahnkreuz.cpp); the form builds the
// controls, forwards their events and shows the session's view state.
#include "plan/TfrmGzs.h"

#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <vector>

namespace {
// The text columns share what the code columns leave of the list's width:
// the lists have room, and their descriptions were cut in columns sized for
// a few characters.
void TextSpaltenStrecken(TDBGrid* Gitter, std::initializer_list<int> Spalten)
{
    const std::vector<int> Text(Spalten);
    auto Strecken = [Gitter, Text] {
        for (int Spalte : Text)
            if (Spalte < Gitter->model()->columnCount())
                Gitter->horizontalHeader()->setSectionResizeMode(Spalte, QHeaderView::Stretch);
    };
    QObject::connect(Gitter->model(), &QAbstractItemModel::modelReset, Gitter, Strecken);
    Strecken();
}

QFont ZellenSchrift()
{
    // The cells ask for the cross's font by name, then for the fixed-pitch
    // fonts the program installs, so the columns stay aligned. The cells keep
    // their size; the font takes the largest size up to 11 pixels whose line
    // and widest code fit in them, as fonts differ in line height: the
    // fixed-pitch font of one desktop needs 15 pixels at 11 where another
    // needs 13.
    QFont Schrift;
    Schrift.setFamilies({QStringLiteral("UNIFONT"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")});
    Schrift.setStyleHint(QFont::TypeWriter);
    Schrift.setFixedPitch(true);
    for (int Pixel = 11; Pixel >= 7; --Pixel) {
        Schrift.setPixelSize(Pixel);
        const QFontMetrics Masse(Schrift);
        if (Masse.height() <= ZKZellenHoehe && Masse.horizontalAdvance(QStringLiteral("WWWW")) <= ZKZellenBreite)
            break;
    }
    return Schrift;
}

QLabel* Beschriftung(QWidget* Parent, const QString& Text, int Left, int Top, QWidget* Buddy = nullptr)
{
    auto* L = new QLabel(Text, Parent);
    L->setGeometry(Left, Top, 50, 14);
    if (Buddy)
        L->setBuddy(Buddy);
    return L;
}

// A practice cell shows a calculated field, the practice code of the
// laboratory code behind it. What the user types there is a code for the
// session to place (it reads the cell's text from the change notices), not a
// value for the field: writing it would be refused on every way out of the
// cell, the close of the screen included.
class TZKPraxisZelle : public T_DBEdit {
public:
    explicit TZKPraxisZelle(QWidget* Parent) : T_DBEdit(Parent)
    {
        Link.OnUpdateData = [](TFieldDataLink&) {};
    }
};

QString Kurz(const QString& Hinweis)
{
    const int Strich = Hinweis.indexOf(QLatin1Char('|'));
    return Strich < 0 ? Hinweis : Hinweis.left(Strich);
}

// The cross keeps its cells where the form puts them; the two lists under it
// take what the page offers beyond the drawn size, in width and in height,
// and the chart picture keeps its size to their right.
class TListenAnpassung : public QObject {
public:
    static constexpr int EntwurfBreite = 780, EntwurfHoehe = 470;
    static constexpr int BildBreite = 340, BildHoehe = 333, BildAbstand = 12, Rand = 10;
    TListenAnpassung(QWidget* Flaeche, QWidget* Planungen, QLabel* PlanungenTitel, QWidget* Befund,
                     QLabel* BefundTitel, QWidget* Abrechnung, QWidget* Bild)
        : QObject(Flaeche), Planungen(Planungen), PlanungenTitel(PlanungenTitel), Befund(Befund),
          BefundTitel(BefundTitel), Abrechnung(Abrechnung), Bild(Bild)
    {
        Flaeche->installEventFilter(this);
        Anordnen(Flaeche->size());
    }

protected:
    bool eventFilter(QObject* Objekt, QEvent* Ereignis) override
    {
        if (Ereignis->type() == QEvent::Resize)
            Anordnen(static_cast<QWidget*>(Objekt)->size());
        return false;
    }

private:
    void Anordnen(const QSize& Groesse)
    {
        const int Breite = std::max(Groesse.width(), EntwurfBreite);
        const int Hoehe = std::max(Groesse.height(), EntwurfHoehe);
        const int Mehr = Hoehe - EntwurfHoehe;
        const int ListenBreite = Breite - Rand - BildBreite - BildAbstand - 8;
        Planungen->setGeometry(8, 143, ListenBreite, 150 + Mehr / 2);
        PlanungenTitel->move(8, 127);
        const int BefundOben = 316 + Mehr / 2;
        BefundTitel->move(8, BefundOben - 16);
        Befund->setGeometry(8, BefundOben, ListenBreite, 144 + Mehr - Mehr / 2);
        Abrechnung->move(8 + ListenBreite - Abrechnung->width(), 124);
        Bild->setGeometry(8 + ListenBreite + BildAbstand, 127, BildBreite, BildHoehe);
    }

    QWidget* Planungen;
    QLabel* PlanungenTitel;
    QWidget* Befund;
    QLabel* BefundTitel;
    QWidget* Abrechnung;
    QWidget* Bild;
};
}  // namespace

void TfrmGzs::ZahnkreuzBauen()
{
    QWidget* Seite = PageControl1->widget(int(TPlanSeite::tshZahnkreuz));
    sbxZahnkreuz = new QScrollArea(Seite);
    sbxZahnkreuz->setObjectName(QStringLiteral("sbxZahnkreuz"));
    sbxZahnkreuz->setStatusTip(QStringLiteral("|Die Sonderfunktionen erreichen Sie mit der rechten Maustaste"));
    auto* Aussen = new QVBoxLayout(Seite);
    Aussen->setContentsMargins(0, 0, 0, 0);
    Aussen->addWidget(sbxZahnkreuz);
    auto* Flaeche = new QWidget;
    Flaeche->setObjectName(QStringLiteral("pnlZahnkreuz"));
    Flaeche->setMinimumSize(TListenAnpassung::EntwurfBreite, TListenAnpassung::EntwurfHoehe);
    sbxZahnkreuz->setWidget(Flaeche);
    sbxZahnkreuz->setWidgetResizable(true);

    puZahnkreuz = new QMenu(this);
    puZahnkreuz->setObjectName(QStringLiteral("puZahnkreuz"));
    puZKPlanung = new QMenu(this);
    puZKPlanung->setObjectName(QStringLiteral("puZKPlanung"));
    puZKBefund = new QMenu(this);
    puZKBefund->setObjectName(QStringLiteral("puZKBefund"));

    const QFont Schrift = ZellenSchrift();
    for (const TZKZelle& Z : ZahnkreuzZellen()) {
        if (Z.Art == TZKZellenArt::Zahnnummer) {
            auto* L = new QLabel(Flaeche);
            L->setObjectName(Z.Name);
            L->setGeometry(Z.Left, Z.Top, ZKZellenBreite, ZKZellenHoehe);
            L->setAlignment(Qt::AlignCenter);
            L->setFont(Schrift);
            ZKZahnnummern[Z.Name] = L;
            continue;
        }
        T_DBEdit* E = Z.Art == TZKZellenArt::Praxis ? new TZKPraxisZelle(Flaeche) : new T_DBEdit(Flaeche);
        E->setObjectName(Z.Name);
        E->setGeometry(Z.Left, Z.Top, ZKZellenBreite, ZKZellenHoehe);
        E->setFrame(false);
        E->setFont(Schrift);
        E->setTextMargins(0, 0, 0, 0);
        E->SetDataSource(&Sitzung->dsZahnkreuz);
        E->setContextMenuPolicy(Qt::CustomContextMenu);
        ZKZellen[Z.Name] = E;
    }
    auto Zelle = [this](const char* Name) -> QWidget* { return ZKZellen.at(QLatin1String(Name)); };
    Beschriftung(Flaeche, QStringLiteral("Praxis-"), 4, 2);
    Beschriftung(Flaeche, QStringLiteral("&Planung"), 4, 17, Zelle("edZK181"));
    Beschriftung(Flaeche, QStringLiteral("&Befund"), 4, 48, Zelle("edZK18B"));
    Beschriftung(Flaeche, QStringLiteral("Labor-"), 4, 80);
    Beschriftung(Flaeche, QStringLiteral("&Planung"), 4, 95, Zelle("edZK481"));
    lblPlan = new QLabel(Flaeche);
    lblPlan->setObjectName(QStringLiteral("lblPlan"));
    lblPlan->setGeometry(4, 63, 50, 14);

    btnZKOK = new QPushButton(QStringLiteral("&OK"), Flaeche);
    btnZKOK->setObjectName(QStringLiteral("btnZKOK"));
    btnZKUK = new QPushButton(QStringLiteral("&UK"), Flaeche);
    btnZKUK->setObjectName(QStringLiteral("btnZKUK"));
    for (auto [Knopf, Hinweis] : {std::pair{btnZKOK, "|Zum Unterkiefer"}, std::pair{btnZKUK, "|Zum Oberkiefer"}}) {
        Knopf->setGeometry(ZKKieferSpalte, 64, ZKZellenBreite, 14);
        Knopf->setStatusTip(QLatin1String(Hinweis));
        Knopf->setFont(Schrift);
        // Switching the jaw must not take the focus: the cell being typed in
        // would be left, and leaving a cell places its code.
        Knopf->setFocusPolicy(Qt::NoFocus);
    }
    btnZKUK->hide();
    connect(btnZKOK, &QPushButton::clicked, this, [this] {
        Handle([this] { Sitzung->btnZKKieferClick(false); });
        Anwenden();
    });
    connect(btnZKUK, &QPushButton::clicked, this, [this] {
        Handle([this] { Sitzung->btnZKKieferClick(true); });
        Anwenden();
    });

    grdPlanungen = new TDBGrid(Flaeche);
    grdPlanungen->setObjectName(QStringLiteral("grdPlanungen"));
    grdPlanungen->setGeometry(8, 143, 410, 150);
    grdPlanungen->SetDataSource(&Sitzung->dsJumSymZK);
    grdPlanungen->SetSelected({QStringLiteral("PlanungExport"), QStringLiteral("Planung"),
                               QStringLiteral("Beschreibung"), QStringLiteral("GruppeAnzeige")});
    grdPlanungen->SetReadOnly(true);
    grdPlanungen->SetRowSelect(true);
    TextSpaltenStrecken(grdPlanungen, {2, 3});
    grdPlanungen->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdPlanungen, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { puZKPlanung->popup(grdPlanungen->viewport()->mapToGlobal(P)); });
    grdPlanungen->OnCalcCellColors = [this](QObject*, TField*, bool Highlight, TColor& AFont, TColor&, bool&) {
        try {
            if (!Highlight && Sitzung->grdPlanungenCalcCellColors())
                AFont = clRed;
        } catch (const std::exception&) {
        }
    };
    QLabel* PlanungenTitel = Beschriftung(Flaeche, QStringLiteral("&Planung"), 8, 127, grdPlanungen);

    grdBefund = new TDBGrid(Flaeche);
    grdBefund->setObjectName(QStringLiteral("grdBefund"));
    grdBefund->setGeometry(8, 316, 410, 144);
    grdBefund->SetDataSource(&Sitzung->dsBefundZK);
    grdBefund->SetSelected({QStringLiteral("Export"), QStringLiteral("Planung"), QStringLiteral("Bezeichnung")});
    grdBefund->SetReadOnly(true);
    grdBefund->SetRowSelect(true);
    TextSpaltenStrecken(grdBefund, {2});
    grdBefund->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdBefund, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { puZKBefund->popup(grdBefund->viewport()->mapToGlobal(P)); });
    QLabel* BefundTitel = Beschriftung(Flaeche, QStringLiteral("&Befund"), 8, 300, grdBefund);

    btnAbrechnung = new QPushButton(QStringLiteral("Kalkulation"), Flaeche);
    btnAbrechnung->setObjectName(QStringLiteral("btnAbrechnung"));
    btnAbrechnung->setGeometry(330, 124, 88, 18);
    btnAbrechnung->hide();
    Sitzung->Anzeige.btnAbrechnung.Visible = false;

    ImgZs = new TJXScrollImage(Flaeche);
    ImgZs->setObjectName(QStringLiteral("ImgZs"));
    ImgZs->setGeometry(430, 127, 340, 333);
    ImgZs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImgZs->SetZoomFactor(92);
    new TListenAnpassung(Flaeche, grdPlanungen, PlanungenTitel, grdBefund, BefundTitel, btnAbrechnung, ImgZs);
    ImgZs->OnClick = [this](QObject*) {
        Handle([this] { Sitzung->ImgZSClick(); });
        Anwenden();
    };

    // The booking's HKP parameters, under the tooth menu's button on the tab "Planung".
    btnHKPParam = new QPushButton(QStringLiteral("&HKP-Param."), Panel6);
    btnHKPParam->setObjectName(QStringLiteral("btnHKPParam"));
    Sitzung->Anzeige.btnHKPParam.Hint = QStringLiteral("|Bearbeiten der buchungsspezifischen HKP-Parameter");
    if (auto* Spalte = qobject_cast<QBoxLayout*>(Panel6->layout()))
        Spalte->addWidget(btnHKPParam);
    connect(btnHKPParam, &QPushButton::clicked, this, [this] {
        Handle([this] { Sitzung->btnHKPParamClick(); });
        Anwenden();
    });
    Gespiegelt.emplace_back(btnHKPParam, &Sitzung->Anzeige.btnHKPParam);
    Gespiegelt.emplace_back(btnAbrechnung, &Sitzung->Anzeige.btnAbrechnung);
    ZahnkreuzEingabeBinden();
}

void TfrmGzs::ZahnkreuzAnwenden()
{
    TPlanAnzeige& A = Sitzung->Anzeige;
    const TZahnkreuzAnzeige& Z = A.Zahnkreuz;
    btnZKOK->setVisible(Z.btnZKOKVisible());
    btnZKUK->setVisible(Z.btnZKUKVisible());
    auto Feld = [&Z](const QString& Name) {
        const auto It = Z.Bindung.constFind(Name);
        return It != Z.Bindung.cend() ? *It : ZahnkreuzFeld(Name, Z.Unterkiefer);
    };
    for (auto& [Name, Edit] : ZKZellen) {
        const QString F = Feld(Name);
        if (Edit->DataField() != F)
            Edit->SetDataField(F);
    }
    for (auto& [Name, Label] : ZKZahnnummern)
        Label->setText(Feld(Name));
    lblPlan->setText(Z.lblPlan);
    // A refreshed picture is scrolled to the jaw shown; in between the user may scroll it.
    if (Z.ImgZsStand != ZKBildStand) {
        ZKBildStand = Z.ImgZsStand;
        ImgZs->SetPicture(Z.ImgZsBild);
        ImgZs->VertScrollBar.SetPosition(Z.ImgZsUnten ? ImgZs->VertScrollBar.Range() : 0);
    }
    btnZKOK->setToolTip(Kurz(btnZKOK->statusTip()));
    // Only one cell can take the focus. The page change asks for the findings
    // or the laboratory cell after the activation asked for edZK181, and a
    // cell that got the focus in between would be left again, which places
    // its code a second time: the later request wins without the detour.
    const char* Ziel = nullptr;
    for (auto [Zustand, Name] : {std::pair{&A.edZK181, "edZK181"}, std::pair{&A.edZK18B, "edZK18B"},
                                 std::pair{&A.edZK481, "edZK481"}}) {
        if (!Zustand->FokusAnfordern)
            continue;
        Zustand->FokusAnfordern = false;
        Ziel = Name;
    }
    if (Ziel)
        ZKZellen.at(QLatin1String(Ziel))->setFocus();
    ZahnkreuzEingabeAnwenden();
}
