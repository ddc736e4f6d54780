/*
 * Edits the top-view picture of a catalogue symbol, or in defect mode that of a defect group, for
 * one tooth at a time. Quelle is the source, Arbeit the working result, imgZahn shows what a save
 * would store, and Gesichert is the stored state that unsaved changes are measured against.
 * FormShow or z18Click loads a picture; bars, spin boxes and overlay buttons recompose it, and
 * sbSaveClick writes it back. Layout values go into the chart at once, with the earlier ones kept
 * in LayoutVorher until they are saved or put back.
 */
#include "catalogue/TfrmGzsGrafik.h"

#include "catalogue/SymbolSeiten.h"
#include "catalogue/TfrmSymbole.h"
#include "lib/jximports/controls/Colors.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "patients/PatientControls.h"
#include "platform/engine/TField.h"
#include "platform/os/Process.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

int TfrmGzsGrafik::BearbeitenPauseMs = 1000;

const QString GrafikNichtGespeichert =
    QStringLiteral("Die Grafik ist noch nicht gespeichert.\rSoll sie gespeichert werden ?");
const QString LayoutNichtGespeichert =
    QStringLiteral("Die Werte aus GzsDefault.Rec sind geändert und noch nicht gespeichert.\r"
                   "Sollen sie gespeichert werden ?");

namespace {
const QString Counter = QStringLiteral("Counter");

QString Zahl(int V)
{
    return QString::number(V);
}
}  // namespace

// The text follows the drawing kind: 1 shows the model rectangle, 5 the quadrant offsets, anything
// else the tooth rectangle. For 5 the first digit of the tooth names the quadrant, so tooth 24
// gives "Q2-Offsets:" with Left and Top.
QString LayoutText(int DrawAs, int Zahn, const TLayoutWerte& R)
{
    const QString Vier =
        Zahl(R.Left) + QLatin1Char(':') + Zahl(R.Top) + QLatin1Char(':') + Zahl(R.Right) + QLatin1Char(':') + Zahl(R.Bottom);
    if (DrawAs == 1)
        return QStringLiteral("MG-Rect.:") + Vier;
    if (DrawAs == 5)
        return QStringLiteral("Q") + Zahl(Zahn).left(1) + QStringLiteral("-Offsets:") + Zahl(R.Left) + QLatin1Char(':')
               + Zahl(R.Top);
    return QStringLiteral("Zahn-Rect.:") + Vier;
}

bool ChartOben(int Zahn)
{
    return Zahn >= 11 && Zahn <= 28;
}

// Upper-jaw buttons exist for 11 to 18, so tooth 24 maps to button 14. The answer 0 is no button
// at all, and lower-jaw teeth get it too; callers check the number with count before using it.
int ZahnKnopf(int Zahn)
{
    if (Zahn >= 11 && Zahn <= 18)
        return Zahn;
    if (Zahn >= 21 && Zahn <= 28)
        return Zahn - 10;
    return 0;
}

// Leads to the same tooth on the other side of the jaw: 14 and 24 give each other, as do 34 and
// 44.
int SpiegelNachbar(int Zahn)
{
    if ((Zahn >= 11 && Zahn <= 18) || (Zahn >= 31 && Zahn <= 38))
        return Zahn + 10;
    return Zahn - 10;
}

int KieferStartZahn(int Zahn)
{
    return Zahn >= 31 ? 41 : 11;
}

// Both sides are converted to one pixel format first, so pictures that differ just in how they are
// stored count as equal. An empty picture equals another empty one and nothing else.
bool GleichesBild(const TBitmap& A, const TBitmap& B)
{
    if (A.Empty() || B.Empty())
        return A.Empty() == B.Empty();
    return A.Image().convertToFormat(QImage::Format_RGB32) == B.Image().convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------------------

TfrmGzsGrafik::TfrmGzsGrafik(TfrmSymbole& AOwner, bool ADefekt) : TForm(&AOwner), Defekt(ADefekt), Owner(AOwner)
{
    setWindowTitle(Defekt ? QStringLiteral("Defekt-Grafik für Zahnschema bearbeiten")
                          : QStringLiteral("Grafik für Zahnschema bearbeiten"));
    setFixedSize(900, 640);
    Pause = new QTimer(this);
    Pause->setSingleShot(true);
    connect(Pause, &QTimer::timeout, this, [this] { AtControlEdge([&] { NachBearbeitenFragen(); }); });
    // Verbinden needs the widgets from Bauen, and because it comes second, the start values set in
    // Bauen trigger no handler.
    Bauen();
    Verbinden();
    FormCreate();
}

TfrmGzsGrafik::~TfrmGzsGrafik() = default;

void TfrmGzsGrafik::Bauen()
{
    imgZahn = new TJXImage(this);
    imgZahn->setObjectName(QStringLiteral("imgZahn"));
    imgZahn->setGeometry(8, 8, 150, 150);
    imgZahn->SetCenter(true);
    imgZahn->SetParentColor(false);
    imgZahn->SetColor(clWhite);

    // Bars run from 0 to 200 and rest at 100; the handlers subtract 100, which gives shifts from
    // -100 to 100.
    const auto Leiste = [this](Qt::Orientation O, const QRect& R) {
        auto* B = new QScrollBar(O, this);
        B->setRange(0, 200);
        B->setValue(100);
        B->setGeometry(R);
        return B;
    };
    const auto Beschriftung = [this](const QString& Text, const QRect& R) {
        auto* L = new QLabel(Text, this);
        L->setGeometry(R);
        return L;
    };
    sbh = Leiste(Qt::Horizontal, QRect(8, 162, 150, 16));
    sbv = Leiste(Qt::Vertical, QRect(162, 8, 16, 150));
    lblx = Beschriftung(QStringLiteral("x:0"), QRect(8, 182, 70, 16));
    lbly = Beschriftung(QStringLiteral("y:0"), QRect(84, 182, 70, 16));
    sbh1 = Leiste(Qt::Horizontal, QRect(8, 202, 150, 16));
    sbv1 = Leiste(Qt::Vertical, QRect(182, 8, 16, 150));
    lblx1 = Beschriftung(QStringLiteral("Overlay x:0"), QRect(8, 222, 90, 16));
    lbly1 = Beschriftung(QStringLiteral("Overlay y:0"), QRect(100, 222, 90, 16));
    for (QWidget* W : std::initializer_list<QWidget*>{sbh1, sbv1, lblx1, lbly1})
        W->hide();

    const auto Spin = [this](int Max, const QRect& R) {
        auto* S = new QSpinBox(this);
        S->setRange(0, Max);
        S->setGeometry(R);
        return S;
    };
    lblBreite = Beschriftung(QStringLiteral("Breite:"), QRect(210, 8, 60, 20));
    sbWidth = Spin(1000, QRect(270, 8, 70, 22));
    lblHoehe = Beschriftung(QStringLiteral("Höhe:"), QRect(210, 34, 60, 20));
    sbHeight = Spin(1000, QRect(270, 34, 70, 22));

    lblWerte = Beschriftung(QStringLiteral("Werte aus GzsDefault.Rec :"), QRect(210, 66, 190, 18));
    lblTop = Beschriftung(QStringLiteral("Top:"), QRect(210, 88, 60, 20));
    spTop = Spin(32767, QRect(270, 88, 70, 22));
    lblLeft = Beschriftung(QStringLiteral("Left:"), QRect(210, 114, 60, 20));
    spLeft = Spin(32767, QRect(270, 114, 70, 22));
    lblWidth = Beschriftung(QStringLiteral("Width:"), QRect(210, 140, 60, 20));
    spWidth = Spin(32767, QRect(270, 140, 70, 22));
    lblHeight = Beschriftung(QStringLiteral("Height:"), QRect(210, 166, 60, 20));
    spHeight = Spin(32767, QRect(270, 166, 70, 22));
    lblDrawAs = Beschriftung(QString(), QRect(210, 192, 200, 18));
    lblZsp = Beschriftung(QString(), QRect(520, 574, 360, 18));

    zsp = new TZahnschemaPhoto(this);
    zsp->DataBaseName = QStringLiteral("Daruze");
    zsp->TableName = QStringLiteral("gzsdefault.DB");
    zsp->setGeometry(520, 8, 372, 560);

    const auto Knopf = [this](const QString& Text, const QRect& R) {
        auto* B = new TSpeedButton(this);
        B->SetCaption(Text);
        B->setGeometry(R);
        return B;
    };
    sbSave1 = Knopf(QStringLiteral("GzsDefault speich."), QRect(210, 214, 150, 24));
    sbSpiegeln = Knopf(QStringLiteral("Grafik spiegeln"), QRect(8, 246, 190, 24));
    sbSave = Knopf(QStringLiteral("Speichern >>>"), QRect(8, 274, 190, 24));
    SpeedButton1 = Knopf(QStringLiteral("Grafik speichern"), QRect(8, 302, 190, 24));
    btnBearbeiten = Knopf(QStringLiteral("Grafik bearbeiten"), QRect(8, 330, 190, 24));
    sbFehlend = Knopf(QStringLiteral("mit Fehlend unterlegen"), QRect(8, 358, 190, 24));
    btnGesund = Knopf(QStringLiteral("mit Gesund unterlegen"), QRect(8, 386, 190, 24));
    btnJS = Knopf(QStringLiteral("aktuelle Grafik mit diesem Symbol überlagern"), QRect(8, 596, 302, 24));
    btnJS1 = Knopf(QStringLiteral("aktuelle Grafik mit diesem Symbol überschreiben"), QRect(8, 568, 302, 24));
    sbUndo = Knopf(QStringLiteral("Rückgängig"), QRect(312, 596, 100, 24));
    sbUndo->hide();
    SpeedButton2 = Knopf(QStringLiteral("Alle symbole zeigen und als BMP speichern"), QRect(210, 246, 300, 24));

    lblOK = Beschriftung(QStringLiteral("OK :"), QRect(210, 280, 40, 20));
    lblUK = Beschriftung(QStringLiteral("UK :"), QRect(210, 306, 40, 20));
    // Two rows from the back teeth to the front: i = 0 makes 18 and 48, i = 7 makes 11 and 41.
    // Quadrants 2 and 3 get no buttons. The shared group index keeps one button down at a time.
    for (int i = 0; i < 8; ++i) {
        for (int Basis : {18, 48}) {
            const int Zahn = Basis - i;
            auto* B = Knopf(Zahl(Zahn), QRect(250 + i * 32, Basis == 18 ? 278 : 304, 30, 24));
            B->setObjectName(QStringLiteral("z") + Zahl(Zahn));
            B->SetGroupIndex(1);
            ZahnKnoepfe[Zahn] = B;
        }
    }

    // A master and detail pair: tblJumSym is indexed by Gruppe first and linked to the group's
    // Counter, so wwDBGrid1 lists the symbols of the group selected in wwDBGrid2. Both stay closed
    // here; FormCreate opens them outside defect mode.
    tblGruppe.SetDatabaseName(QStringLiteral("Daruze"));
    tblGruppe.SetTableName(QStringLiteral("GZSGRUPPE.DB"));
    tblGruppe.SetIndexFieldNames(QStringLiteral("Position;Bezeichnung"));
    tblGruppe.ReadOnly = true;
    dsGruppe.SetDataSet(&tblGruppe);
    tblJumSym.SetDatabaseName(QStringLiteral("Daruze"));
    tblJumSym.SetTableName(QStringLiteral("GZSJUMSYM.DB"));
    tblJumSym.SetIndexFieldNames(QStringLiteral("Gruppe;Position"));
    tblJumSym.SetMasterSource(&dsGruppe);
    tblJumSym.SetMasterFields(Counter);
    tblJumSym.ReadOnly = true;
    dsJumSym.SetDataSet(&tblJumSym);
    wwDBGrid2 = new TDBGrid(this);
    wwDBGrid2->setGeometry(8, 420, 254, 140);
    wwDBGrid2->SetDataSource(&dsGruppe);
    wwDBGrid2->SetSelected({QStringLiteral("Counter\t5\tCounter"), QStringLiteral("Bezeichnung\t12\tBezeichnung"),
                            QStringLiteral("Beschreibung\t20\tBeschreibung")});
    wwDBGrid1 = new TDBGrid(this);
    wwDBGrid1->setGeometry(264, 420, 248, 140);
    wwDBGrid1->SetDataSource(&dsJumSym);
    wwDBGrid1->SetSelected({QStringLiteral("Counter\t5\tCounter"), QStringLiteral("LinkDraufsicht\t5\tLink"),
                            QStringLiteral("Planung\t6\tPlanung"), QStringLiteral("Bezeichnung\t12\tBezeichnung"),
                            QStringLiteral("Beschreibung\t20\tBeschreibung")});
    DBImage1 = new TDBBild(this);
    DBImage1->setGeometry(420, 566, 90, 28);
    DBImage1->SetDataSource(&dsJumSym);
    DBImage1->SetDataField(QStringLiteral("SymPlan"));

    // Defect mode works without tooth buttons, layout values and symbol grids. The controls are
    // created all the same and then hidden, so code that touches them needs no null checks.
    if (Defekt) {
        for (auto& [Zahn, B] : ZahnKnoepfe)
            B->hide();
        for (QWidget* W : std::initializer_list<QWidget*>{
                 lblOK, lblUK, wwDBGrid2, wwDBGrid1, DBImage1, btnJS, btnJS1, btnGesund, SpeedButton2, lblZsp, sbSave1,
                 sbFehlend, spTop, spLeft, spWidth, spHeight, lblWerte, lblTop, lblLeft, lblWidth, lblHeight})
            W->hide();
    }
}

void TfrmGzsGrafik::Verbinden()
{
    // Edge drops the arguments of the signal, as the handlers read the widgets themselves. That
    // lets both bars of a pair, and all four layout boxes, share one handler.
    const auto Edge = [](auto F) { return [F](auto&&...) { AtControlEdge([&] { F(); }); }; };
    connect(sbh, &QScrollBar::valueChanged, this, Edge([this] { sbhChange(); }));
    connect(sbv, &QScrollBar::valueChanged, this, Edge([this] { sbhChange(); }));
    connect(sbh1, &QScrollBar::valueChanged, this, Edge([this] { sbv1Change(); }));
    connect(sbv1, &QScrollBar::valueChanged, this, Edge([this] { sbv1Change(); }));
    connect(sbWidth, &QSpinBox::valueChanged, this, Edge([this] { sbWidthChange(); }));
    connect(sbHeight, &QSpinBox::valueChanged, this, Edge([this] { sbWidthChange(); }));
    for (QSpinBox* S : {spTop, spLeft, spWidth, spHeight})
        connect(S, &QSpinBox::valueChanged, this, Edge([this] { spTopChange(); }));
    const auto Klick = [](TSpeedButton* B, std::function<void()> F) {
        B->OnClick = [F](QObject*) { AtControlEdge([&] { F(); }); };
    };
    Klick(sbSave1, [this] { sbSave1Click(); });
    Klick(sbSpiegeln, [this] { sbSpiegelnClick(); });
    Klick(sbSave, [this] { sbSaveClick(); });
    Klick(SpeedButton1, [this] { SpeedButton1Click(); });
    Klick(btnBearbeiten, [this] { btnBearbeitenClick(); });
    Klick(sbFehlend, [this] { sbFehlendClick(); });
    Klick(btnGesund, [this] { btnGesundClick(); });
    Klick(btnJS, [this] { btnJSClick(); });
    Klick(btnJS1, [this] { btnJS1Click(); });
    Klick(sbUndo, [this] { sbUndoClick(); });
    Klick(SpeedButton2, [this] { SpeedButton2Click(); });
    for (auto& [Zahn, B] : ZahnKnoepfe) {
        // A lambda can't capture a structured binding before C++20, so the tooth is copied into a
        // plain int.
        const int Z = Zahn;
        Klick(B, [this, Z] { z18Click(Z); });
    }
    imgZahn->OnDblClick = [this](QObject*) { AtControlEdge([&] { imgZahnDblClick(); }); };
}

// ---------------------------------------------------------------------------
// Reading the catalogue editor

int TfrmGzsGrafik::AktZahn() const
{
    // The tooth is held by the owner and read afresh on each call, so setting Owner.AktZahn in
    // z18Click moves the whole editor to the new tooth.
    return Defekt ? Owner.AktDefektZahn : Owner.AktZahn;
}

TTable& TfrmGzsGrafik::BildTabelle() const
{
    TTable& T = Defekt ? Owner.S->tblDefSym : Owner.S->tblTmpSymbole;
    if (!T.Active())
        T.Open();
    return T;
}

// A top-view picture loaded on the page and waiting for the symbol's save is
// the one the editor works on.
void TfrmGzsGrafik::GespeichertesBild(int Speicher, TBitmap& Bild) const
{
    if (const TBitmap* Neu = Defekt ? nullptr : Owner.S->Draufsichten.Bild(BildSchluessel(), Speicher))
        Bild = *Neu;
    else
        BildLesen(BildTabelle(), {BildSchluessel(), Speicher}, Bild);
}

// Stored by the editor's own save: the picture waiting on the page is replaced.
void TfrmGzsGrafik::BildGespeichert(int Speicher)
{
    if (!Defekt)
        Owner.S->Draufsichten.Vergessen(BildSchluessel(), Speicher);
}

// A closed or empty symbol table yields 0, so callers need no check of their own but can't tell
// that from a stored 0.
int TfrmGzsGrafik::SymbolFeld(const QString& Name) const
{
    const TTable& J = Owner.S->tblJumSym;
    return J.Active() && !J.IsEmpty() ? J.FieldByName(Name).AsInteger() : 0;
}

// First half of the picture key; the storage tooth is the second. Symbols with the same
// LinkDraufsicht therefore share their pictures. Defect mode uses the Counter of the current row
// in tblDefGru.
int TfrmGzsGrafik::BildSchluessel() const
{
    if (!Defekt)
        return SymbolFeld(QStringLiteral("LinkDraufsicht"));
    const TTable& G = Owner.S->tblDefGru;
    return G.Active() && !G.IsEmpty() ? G.FieldByName(Counter).AsInteger() : 0;
}

int TfrmGzsGrafik::DrawAs() const
{
    return Defekt ? 0 : SymbolFeld(QStringLiteral("DrawAs"));
}

QString TfrmGzsGrafik::Planung() const
{
    const TTable& J = Owner.S->tblJumSym;
    return J.Active() && !J.IsEmpty() ? J.FieldByName(QStringLiteral("Planung")).AsString() : QString();
}

// ---------------------------------------------------------------------------
// Creation and show

void TfrmGzsGrafik::FormCreate()
{
    const int Zahn = AktZahn();
    if (Defekt) {
        setWindowTitle(windowTitle() + QStringLiteral(" für Zahn [") + Zahl(Zahn) + QLatin1Char(']'));
        return;
    }
    setWindowTitle(QStringLiteral("Grafik für Zahn [") + Zahl(Zahn) + QStringLiteral("] bearbeiten"));
    ChartScrollen(ChartOben(Zahn));
    // count is asked first because operator[] on the map would add a null button for a number that
    // has none.
    if (TSpeedButton* B = ZahnKnoepfe.count(ZahnKnopf(Zahn)) ? ZahnKnoepfe[ZahnKnopf(Zahn)] : nullptr)
        B->SetDown(true);
    tblGruppe.Open();
    tblJumSym.Open();
}

// Has to run before FormShow: while zsp is inactive, LayoutLesen returns four zeros and
// SymbolZeichnen draws nothing.
void TfrmGzsGrafik::Vorbereiten()
{
    zsp->SetRendered(false);
    zsp->SetActive(true);
    zsp->InitAll();
}

void TfrmGzsGrafik::FormShow()
{
    // Keeps the setValue calls below from running spTopChange, which would write a rectangle half
    // old and half new into the chart and note it as a change.
    Sperre = true;
    const int Zahn = AktZahn();
    Layout = LayoutLesen();
    lblDrawAs->setText(LayoutText(DrawAs(), Zahn, Layout));
    if (DrawAs() == 5)
        for (QWidget* W : std::initializer_list<QWidget*>{spWidth, spHeight, lblWidth, lblHeight})
            W->hide();
    spTop->setValue(Layout.Top);
    spLeft->setValue(Layout.Left);
    spWidth->setValue(Layout.Right - Layout.Left);
    spHeight->setValue(Layout.Bottom - Layout.Top);
    zsp->CalcZoomAndSize();
    ChartScrollen(ChartOben(Zahn));
    const TBitmap& Kranz = zsp->GetBitmap();
    lblZsp->setText(QStringLiteral("Zahnkranz Breite:") + Zahl(Kranz.Width()) + QStringLiteral(" x Höhe:")
                    + Zahl(Kranz.Height()));
    SymbolZeichnen();
    TBitmap Gespeichert;
    GespeichertesBild(SpeicherZahn(Zahn), Gespeichert);
    // The picture is edited as the tooth shows it.
    Quelle = AlsZahnBild(Gespeichert, Zahn);
    Arbeit = Quelle;
    ZeigeBild(Quelle);
    Gesichert = imgZahn->Picture().GetBitmap();
    GroesseZeigen();
    Sperre = false;
}

void TfrmGzsGrafik::FormCloseQuery(bool& CanClose)
{
    CanClose = GrafikAbfragen() && LayoutAbfragen();
}

bool TfrmGzsGrafik::LayoutAbfragen()
{
    // A number typed and not yet taken by its edit counts as typed.
    for (QSpinBox* S : {spTop, spLeft, spWidth, spHeight})
        S->interpretText();
    // The loop has to follow interpretText, which can still add entries through spTopChange.
    // Values are compared with the chart as it stands now, so a number changed and set back isn't
    // asked about.
    bool Geaendert = false;
    for (const auto& [Schluessel, Werte] : LayoutVorher) {
        const TLayoutWerte Jetzt = LayoutLesen(Schluessel.first, Schluessel.second);
        Geaendert = Geaendert || Jetzt.Left != Werte.Left || Jetzt.Top != Werte.Top || Jetzt.Right != Werte.Right ||
                    Jetzt.Bottom != Werte.Bottom;
    }
    if (!Geaendert)
        return true;
    MessageBeep(TBeepKind::Question);
    switch (MessageDlg(LayoutNichtGespeichert, mtConfirmation, mbYes | mbNo | mbAbort)) {
    case mrYes: {
        // Set after the save has returned, so a save that throws leaves it false and the window
        // open.
        bool Gespeichert = false;
        AtControlEdge([&] {
            sbSave1Click();
            Gespeichert = true;
        });
        return Gespeichert;
    }
    case mrNo:
        // The chart already carries the new values, so declining has to write the earlier ones
        // back for each drawing kind and tooth that was touched.
        for (const auto& [Schluessel, Werte] : LayoutVorher)
            LayoutSetzen(Schluessel.first, Schluessel.second, Werte);
        LayoutVorher.clear();
        return true;
    default:
        return false;
    }
}

bool TfrmGzsGrafik::Ungespeichert() const
{
    return !GleichesBild(imgZahn->Picture().GetBitmap(), Gesichert);
}

// True means the caller may go on, with the picture unchanged, stored or given up. No restores
// nothing here, since the callers go on to close the window or load another picture.
bool TfrmGzsGrafik::GrafikAbfragen()
{
    if (!Ungespeichert())
        return true;
    MessageBeep(TBeepKind::Question);
    switch (MessageDlg(GrafikNichtGespeichert, mtConfirmation, mbYes | mbNo | mbAbort)) {
    case mrYes: {
        // A picture that could not be stored keeps the window open.
        bool Gespeichert = false;
        AtControlEdge([&] {
            sbSaveClick();
            Gespeichert = true;
        });
        return Gespeichert;
    }
    case mrNo:
        return true;
    default:
        return false;
    }
}

// Changes the display alone. Quelle and Arbeit are up to the caller, depending on whether the
// picture is a new source or just a result.
void TfrmGzsGrafik::ZeigeBild(const TBitmap& Bild)
{
    if (Bild.Empty())
        imgZahn->Picture().Clear();
    else
        imgZahn->Picture().SetBitmap(Bild);
}

// The earlier Sperre is put back instead of false, so a caller that holds the lock, as FormShow
// does, keeps it.
void TfrmGzsGrafik::GroesseZeigen()
{
    const bool Alt = Sperre;
    Sperre = true;
    sbWidth->setValue(Arbeit.Width());
    sbHeight->setValue(Arbeit.Height());
    Sperre = Alt;
}

void TfrmGzsGrafik::ChartScrollen(bool Oben)
{
    // Remembers the latest wish. If tooth 14 is followed by 44 before the delayed call runs, the
    // call for 14 sees the mismatch and leaves the bar alone.
    ChartAmAnfang = Oben;
    QScrollBar* V = zsp->verticalScrollBar();
    V->setValue(Oben ? V->minimum() : V->maximum());
    // A chart not yet laid out gets its range later: scroll again then.
    QTimer::singleShot(0, this, [this, Oben] {
        if (ChartAmAnfang != Oben)
            return;
        QScrollBar* B = zsp->verticalScrollBar();
        B->setValue(Oben ? B->minimum() : B->maximum());
    });
}

void TfrmGzsGrafik::SymbolZeichnen()
{
    if (!zsp->GetActive())
        return;
    // The symbol is drawn on the tooth and on its mirror tooth, 14 together with 24. In defect
    // mode the symbol number is -1 and the group's key goes into an argument of its own.
    const int Zahn = AktZahn();
    const int Prio = SymbolFeld(QStringLiteral("Prio"));
    for (int Z : {Zahn, SpiegelNachbar(Zahn)}) {
        if (Defekt)
            zsp->AddSymbol(Z, -1, 0, false, 1, BildSchluessel(), Prio);
        else
            zsp->AddSymbol(Z, BildSchluessel(), DrawAs(), SymbolFeld(QStringLiteral("Primaerteil")) != 0, 0, 0, Prio);
    }
}

TLayoutWerte TfrmGzsGrafik::LayoutLesen() const
{
    return LayoutLesen(DrawAs(), AktZahn());
}

// Right and Bottom lie just past the rectangle: left 10 and width 30 give 40, where QRect::right()
// would say 39. So Right minus Left is the width again in FormShow and LayoutSetzen.
TLayoutWerte TfrmGzsGrafik::LayoutLesen(int Art, int Zahn) const
{
    QRect R;
    if (zsp->GetActive()) {
        if (Art == 1)
            R = zsp->GetModellRect(Zahn);
        else if (Art == 5)
            R = zsp->GetQuadrantRect(Zahn);
        else
            R = zsp->GetZahnRect(Zahn);
    }
    return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

void TfrmGzsGrafik::LayoutSchreiben(const TLayoutWerte& W)
{
    // The earlier values are kept at the first change per drawing kind and tooth, and read before
    // LayoutSetzen overwrites them. If Top goes from 10 to 12 and then 15, LayoutVorher still
    // holds 10, and declining the save goes back to that.
    const std::pair<int, int> Schluessel{DrawAs(), AktZahn()};
    if (!LayoutVorher.count(Schluessel))
        LayoutVorher[Schluessel] = LayoutLesen(Schluessel.first, Schluessel.second);
    LayoutSetzen(Schluessel.first, Schluessel.second, W);
    Layout = W;
}

void TfrmGzsGrafik::LayoutSetzen(int Art, int Zahn, const TLayoutWerte& W)
{
    const QRect R(W.Left, W.Top, W.Right - W.Left, W.Bottom - W.Top);
    if (Art == 1)
        zsp->SetModellRect(Zahn, R);
    else if (Art == 5)
        zsp->SetQuadrantRect(Zahn, R);
    else
        zsp->SetZahnRect(Zahn, R);
}

// ---------------------------------------------------------------------------
// Shift, size and layout

void TfrmGzsGrafik::sbhChange()
{
    const int X = sbh->value() - 100, Y = sbv->value() - 100;
    lblx->setText(QStringLiteral("x:") + Zahl(X));
    lbly->setText(QStringLiteral("y:") + Zahl(Y));
    if (Quelle.Empty())
        return;
    const int W = Arbeit.Empty() ? Quelle.Width() : Arbeit.Width();
    const int H = Arbeit.Empty() ? Quelle.Height() : Arbeit.Height();
    // Starts from Quelle every time, so shifts replace each other and pixels pushed over the edge
    // come back. Moving the bar from 130 to 110 gives x 10, not 40.
    Arbeit = Verschoben(Quelle, W, H, X, Y, Durchsichtfarbe(Quelle));
    ZeigeBild(Arbeit);
}

void TfrmGzsGrafik::sbWidthChange()
{
    if (Sperre)
        return;
    Sperre = true;
    const auto Ende = [this] { Sperre = false; };
    try {
        // Here the size of Arbeit is what counts: sbhChange takes width and height from it and
        // draws the content anew from Quelle.
        Arbeit.SetSize(sbWidth->value(), sbHeight->value());
        sbhChange();
    } catch (...) {
        // Without this release an exception would leave Sperre set, and later changes of the spin
        // boxes would be ignored.
        Ende();
        throw;
    }
    Ende();
}

void TfrmGzsGrafik::spTopChange()
{
    if (Sperre)
        return;
    Sperre = true;
    const auto Ende = [this] { Sperre = false; };
    try {
        // The boxes hold a corner and a size, the chart takes edges: Top 20 with Height 50 becomes
        // Bottom 70.
        TLayoutWerte R;
        R.Top = spTop->value();
        R.Left = spLeft->value();
        R.Bottom = spTop->value() + spHeight->value();
        R.Right = spLeft->value() + spWidth->value();
        LayoutSchreiben(R);
        lblDrawAs->setText(LayoutText(DrawAs(), AktZahn(), Layout));
        sbhChange();
    } catch (...) {
        Ende();
        throw;
    }
    Ende();
}

void TfrmGzsGrafik::sbSave1Click()
{
    zsp->SchreibeGzsDefault();
    // Reached when the write has succeeded. If it throws, LayoutVorher is kept and the question on
    // closing comes again.
    LayoutVorher.clear();
}

void TfrmGzsGrafik::sbSpiegelnClick()
{
    TBitmap B = imgZahn->Picture().GetBitmap();
    if (B.Empty())
        return;
    ReverseBitmap(B);
    ZeigeBild(B);
    Arbeit = B;
}

// ---------------------------------------------------------------------------
// Files and the catalogue

void TfrmGzsGrafik::ZeileFindenOderAnlegen()
{
    // Leaves the cursor on the row for this key and storage tooth, adding the row if it is
    // missing. BildSpeichern is given the table but no key, so this has to run before it.
    TTable& T = BildTabelle();
    const int Schluessel = BildSchluessel();
    const int Speicher = SpeicherZahn(AktZahn());
    if (T.FindKey({Schluessel, Speicher}))
        return;
    T.Append();
    T.FieldByName(QStringLiteral("JumSym")).SetAsInteger(Schluessel);
    T.FieldByName(QStringLiteral("Zahn")).SetAsInteger(Speicher);
    if (!Defekt)
        T.FieldByName(QStringLiteral("Kostenträger")).SetAsInteger(SymbolFeld(QStringLiteral("KoTr")));
    T.Post();
}

void TfrmGzsGrafik::imgZahnDblClick()
{
    const int Zahn = AktZahn();
    od.Title = (Defekt ? QStringLiteral("Defekt-Symbol Zahn[") : QStringLiteral("Symbol Zahn[")) + Zahl(Zahn)
               + QLatin1Char(']');
    od.FileName = Defekt ? DefektDateiVorschlag(Zahn) : SymbolDateiVorschlag(Planung(), Zahn);
    if (!od.Execute(this))
        return;
    TBitmap Geladen;
    // Loaded before anything is changed, so a file that throws on loading leaves picture and table
    // as they were.
    Geladen.LoadFromFile(od.FileName);
    ZeigeBild(Geladen);
    // Shifts and underlays work on the picture now shown.
    Quelle = Geladen;
    Arbeit = Geladen;
    GroesseZeigen();
    ZeileFindenOderAnlegen();
    // The chosen file goes into the catalogue at once, without sbSaveClick. AlsSpeicherBild turns
    // it from the tooth's view to the stored side, the reverse of AlsZahnBild in FormShow.
    BildSpeichern(BildTabelle(), AlsSpeicherBild(Geladen, Zahn));
    BildGespeichert(SpeicherZahn(Zahn));
    Gesichert = imgZahn->Picture().GetBitmap();
}

void TfrmGzsGrafik::sbSaveClick()
{
    const int Zahn = AktZahn();
    ZeileFindenOderAnlegen();
    // imgZahn shows the tooth's own side; a tooth of quadrant 2 or 3 keeps
    // its storage tooth's picture mirrored.
    BildSpeichern(BildTabelle(), AlsSpeicherBild(imgZahn->Picture().GetBitmap(), Zahn));
    BildGespeichert(SpeicherZahn(Zahn));
    Gesichert = imgZahn->Picture().GetBitmap();
    if (Defekt) {
        // The chart is built up again and the symbol redrawn, so that it shows the picture just
        // stored; the owner's own view follows if it exists.
        zsp->InitAll();
        SymbolZeichnen();
        if (Owner.Defekte)
            Owner.Defekte->ZeigeDefektSymbole();
        return;
    }
    zsp->InitAll();
    SymbolZeichnen();
    if (Owner.Symbole)
        Owner.Symbole->DraufsichtLaden();
}

bool TfrmGzsGrafik::InDateiSpeichern(QString& Datei)
{
    const int Zahn = AktZahn();
    od.Title = (Defekt ? QStringLiteral("Defekt-Symbol speichern Zahn[") : QStringLiteral("Symbol speichern Zahn["))
               + Zahl(Zahn) + QLatin1Char(']');
    // od also serves the load in imgZahnDblClick. The demand for an existing file is lifted for
    // saving under a new name and set again on both ways out, the exception included.
    od.DateiMussExistieren = false;
    od.FileName = (Defekt ? QStringLiteral("Def") : Planung()) + Zahl(SpeicherZahn(Zahn));
    bool Gewaehlt = false;
    try {
        Gewaehlt = od.Execute(this);
        if (Gewaehlt)
            imgZahn->Picture().GetBitmap().SaveToFile(od.FileName);
    } catch (...) {
        od.DateiMussExistieren = true;
        throw;
    }
    od.DateiMussExistieren = true;
    // Filled on cancel too, so callers have to go by the return value.
    Datei = od.FileName;
    return Gewaehlt;
}

void TfrmGzsGrafik::SpeedButton1Click()
{
    QString Datei;
    InDateiSpeichern(Datei);
}

void TfrmGzsGrafik::btnBearbeitenClick()
{
    QString Datei;
    if (!InDateiSpeichern(Datei))
        return;
    BearbeiteteDatei = Datei;
    // Without a program for the file nothing opens; the question still comes.
    ShellOpener().Open(Datei);
    Pause->start(BearbeitenPauseMs);
}

// test seam
bool TfrmGzsGrafik::FrageOffen() const
{
    return Pause->isActive();
}

void TfrmGzsGrafik::NachBearbeitenFragen()
{
    if (MessageDlg(QStringLiteral("Geänderte Grafik übernehmen ?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    TBitmap Geaendert;
    Geaendert.LoadFromFile(BearbeiteteDatei);
    ZeigeBild(Geaendert);
    // Gesichert stays as it was, so a changed picture counts as unsaved until it is stored.
    Quelle = Geaendert;
}

// ---------------------------------------------------------------------------
// Compositions

void TfrmGzsGrafik::Unterlegen(int Basis)
{
    // Basis takes the place of the symbol's key in tblTmpSymbole. With a source present the ground
    // goes below it and Quelle stays untouched, so the other underlay button swaps the ground
    // instead of adding a second. Without a source the ground itself becomes the picture to edit.
    TBitmap Grund;
    if (!BildLesen(Owner.S->tblTmpSymbole, {Basis, SpeicherZahn(AktZahn())}, Grund) || Grund.Empty())
        return;
    Grund = AlsZahnBild(Grund, AktZahn());
    if (!Quelle.Empty()) {
        const int W = Arbeit.Empty() ? Quelle.Width() : Arbeit.Width();
        const int H = Arbeit.Empty() ? Quelle.Height() : Arbeit.Height();
        Arbeit = Zusammengesetzt(W, H, Durchsichtfarbe(Quelle), {{&Grund, {}}, {&Quelle, {}}});
        ZeigeBild(Arbeit);
        return;
    }
    Quelle = Grund;
    Arbeit = Grund;
    ZeigeBild(Grund);
    GroesseZeigen();
}

void TfrmGzsGrafik::sbFehlendClick()
{
    Unterlegen(-2);
}

void TfrmGzsGrafik::btnGesundClick()
{
    Unterlegen(-1);
}

void TfrmGzsGrafik::MitSymbol(bool Ueberlagern)
{
    if (tblJumSym.IsEmpty())
        return;
    TBitmap Symbol;
    const int Link = tblJumSym.FieldByName(QStringLiteral("LinkDraufsicht")).AsInteger();
    if (!BildLesen(Owner.S->tblTmpSymbole, {Link, SpeicherZahn(AktZahn())}, Symbol))
        return;
    Symbol = AlsZahnBild(Symbol, AktZahn());
    // Kept for sbUndoClick and as the lower layer. A further call replaces it, so undo goes back
    // one step.
    Sicherung = imgZahn->Picture().GetBitmap();
    sbUndo->show();
    // The result keeps the size being worked on: with Arbeit at 40 x 60, a symbol of 30 x 50 still
    // gives 40 x 60. The symbol's own size counts when there is no picture yet.
    const TBitmap& Mass = !Arbeit.Empty() ? Arbeit : !Sicherung.Empty() ? Sicherung : Symbol;
    std::vector<TEbene> Ebenen;
    if (Ueberlagern)
        Ebenen.push_back({&Sicherung, {}});
    // Layers go from the bottom up. Overwriting leaves Sicherung out, so the symbol stands alone.
    // Ebenen holds pointers, so both bitmaps must live until Zusammengesetzt returns.
    Ebenen.push_back({&Symbol, {}});
    Arbeit = Zusammengesetzt(Mass.Width(), Mass.Height(), Durchsichtfarbe(Quelle.Empty() ? Symbol : Quelle), Ebenen);
    ZeigeBild(Arbeit);
    if (!Ueberlagern)
        return;
    {
        // Blocked because setValue would otherwise run sbv1Change and compose the overlay again
        // while it is being set up.
        const QSignalBlocker A(sbh1), B(sbv1);
        sbh1->setValue(100);
        sbv1->setValue(100);
    }
    for (QWidget* W : std::initializer_list<QWidget*>{sbh1, sbv1, lblx1, lbly1})
        W->show();
}

void TfrmGzsGrafik::btnJSClick()
{
    MitSymbol(true);
}

void TfrmGzsGrafik::btnJS1Click()
{
    MitSymbol(false);
}

void TfrmGzsGrafik::sbv1Change()
{
    // Each move is composed on Sicherung anew, so overlay shifts don't add up: going from 120 to
    // 110 gives x 10.
    const int X = sbh1->value() - 100, Y = sbv1->value() - 100;
    lblx1->setText(QStringLiteral("Overlay x:") + Zahl(X));
    lbly1->setText(QStringLiteral("Overlay y:") + Zahl(Y));
    if (tblJumSym.IsEmpty())
        return;
    TBitmap Symbol;
    if (!BildLesen(Owner.S->tblTmpSymbole, {tblJumSym.FieldByName(Counter).AsInteger(), SpeicherZahn(AktZahn())}, Symbol))
        return;
    Symbol = AlsZahnBild(Symbol, AktZahn());
    const QRgb Farbe = Durchsichtfarbe(Quelle.Empty() ? Symbol : Quelle);
    const TBitmap& Mass = !Sicherung.Empty() ? Sicherung : Symbol;
    Arbeit = Verschoben(Symbol, Mass.Width(), Mass.Height(), X, Y, Farbe);
    const TBitmap Ergebnis = Zusammengesetzt(Mass.Width(), Mass.Height(), Durchsichtfarbe(Mass), {{&Sicherung, {}}, {&Arbeit, {}}});
    ZeigeBild(Ergebnis);
}

void TfrmGzsGrafik::sbUndoClick()
{
    ZeigeBild(Sicherung);
    sbUndo->hide();
}

void TfrmGzsGrafik::SpeedButton2Click()
{
    // Draws one whole jaw: 11 to 18 with 21 to 28 for an upper tooth, 41 to 48 with 31 to 38 for a
    // lower one.
    const int Start = KieferStartZahn(AktZahn());
    const QRgb Durchsicht = Durchsichtfarbe(imgZahn->Picture().GetBitmap());
    zsp->PrFrei = true;
    zsp->PrOhneZK = true;
    zsp->Color = QColorToColor(QColor::fromRgb(Durchsicht));
    zsp->InitAll();
    const int Prio = SymbolFeld(QStringLiteral("Prio"));
    const bool Primaer = SymbolFeld(QStringLiteral("Primaerteil")) != 0;
    for (int i = 0; i < 8; ++i)
        for (int Z : {Start + i, SpiegelNachbar(Start + i)})
            zsp->AddSymbol(Z, BildSchluessel(), DrawAs(), Primaer, 0, 0, Prio);
    zsp->PrFrei = false;
    zsp->PrOhneZK = false;
    zsp->Color = clWhite;
    const TBitmap& Kranz = zsp->GetBitmap();
    // The upper jaw is the top half of the chart, the lower jaw the bottom half measured from the
    // lower edge. With a height of 301, H is 150 and the lower part starts at row 151.
    const int H = Kranz.Height() / 2;
    TBitmap Kiefer(Kranz.Image().copy(0, Start == 11 ? 0 : Kranz.Height() - H, Kranz.Width(), H), Kranz.PixelFormat());
    od.Title = QStringLiteral("Kiefer-Grafik speichern Zahn[") + Zahl(Start) + QLatin1Char(']');
    od.DateiMussExistieren = false;
    od.FileName = Planung() + Zahl(Start);
    try {
        if (od.Execute(this))
            Kiefer.SaveToFile(od.FileName);
    } catch (...) {
        od.DateiMussExistieren = true;
        throw;
    }
    od.DateiMussExistieren = true;
}

void TfrmGzsGrafik::z18Click(int Zahn)
{
    if (!GrafikAbfragen()) {
        // The user stays on the tooth: its button is pressed again.
        const int Alt = AktZahn();
        // The click has already moved the pressed state, so it goes back to the current tooth's
        // button or to its mirror tooth's: 24 uses 14.
        const int Knopf = ZahnKnoepfe.count(Alt) ? Alt : ZahnKnopf(Alt);
        if (ZahnKnoepfe.count(Knopf)) {
            ZahnKnoepfe[Knopf]->SetDown(true);
        } else if (ZahnKnoepfe.count(Zahn)) {
            // A tooth such as 34 has no button to go back to, so the clicked one is released. A
            // group lets its last pressed button up just while AllowAllUp is on.
            TSpeedButton* B = ZahnKnoepfe[Zahn];
            B->SetAllowAllUp(true);
            B->SetDown(false);
            B->SetAllowAllUp(false);
        }
        return;
    }
    Owner.AktZahn = Zahn;
    if (ZahnKnoepfe.count(Zahn))
        ZahnKnoepfe[Zahn]->SetDown(true);
    setWindowTitle(QStringLiteral("Grafik für Zahn [") + Zahl(Zahn) + QStringLiteral("] bearbeiten"));
    ChartScrollen(ChartOben(Zahn));
    Quelle = TBitmap();
    Arbeit = TBitmap();
    ZeigeBild(TBitmap());
    {
        // Centres the bars silently; their handlers would otherwise draw before the new picture is
        // loaded.
        const QSignalBlocker A(sbh), B(sbv), C(sbh1), D(sbv1);
        for (QScrollBar* S : {sbh, sbv, sbh1, sbv1})
            S->setValue(100);
    }
    TBitmap Gespeichert;
    // Buttons exist for quadrants 1 and 4 alone, whose teeth are their own storage teeth, so the
    // picture needs no turning here.
    GespeichertesBild(Zahn, Gespeichert);
    Quelle = Gespeichert;
    Arbeit = Gespeichert;
    ZeigeBild(Gespeichert);
    Gesichert = imgZahn->Picture().GetBitmap();
    GroesseZeigen();
}
