/*
 * Lets the user set finding codes for teeth by mouse or keyboard and keeps them as rows of the
 * temporary table tblEasy. The grid widget turns mouse positions into cells, a selection and a
 * current row; the window supplies, through callbacks, what a cell looks like and what a release
 * writes. Setting a finding, either way, deletes the tooth's rows and then appends one row, unless
 * the code is "g". Painting does not read the table but the set Gespeichert, so a change to
 * tblEasy shows only after Neuzeichnen has rebuilt that set.
 */
#include "plan/TfrmEasyClick.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/controls/MsgScrollBox.h"
#include "plan/EasyClick.h"
#include "platform/engine/TFieldDefs.h"
#include "platform/help/HelpService.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace EasyClick;

namespace {
const QString ZahnNr = QStringLiteral("ZahnNr");
const QString Befund = QStringLiteral("Befund");
}  // namespace

// ---------------------------------------------------------------------------
// The grid

TEasyGitter::TEasyGitter(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("grdEasy"));
    // Without tracking, Qt reports mouse moves only while a button is held, and the status bar and
    // hover colours would not follow the mouse.
    setMouseTracking(true);
    // Provisional sizes that give the geometry functions valid values before Anordnen sets the
    // real ones: 19 * 46 = 874 by 40 * 21 = 840 pixels.
    for (int& S : Spalten)
        S = 46;
    for (int& Z : Zeilen)
        Z = 21;
}

// Nothing calls this when Spalten or Zeilen change; whoever writes to them must call it
// afterwards.
void TEasyGitter::GroesseAnpassen()
{
    int B = 0, H = 0;
    for (int S : Spalten)
        B += S;
    for (int Z : Zeilen)
        H += Z;
    resize(B, H);
}

// The indices are not checked and must lie in 0..18 and 0..39. With columns of 46 and rows of 21
// pixels, cell (2, 1) starts at x 92, y 21.
QRect TEasyGitter::ZellRechteck(int Spalte, int Zeile) const
{
    int X = 0, Y = 0;
    for (int S = 0; S < Spalte; ++S)
        X += Spalten[S];
    for (int Z = 0; Z < Zeile; ++Z)
        Y += Zeilen[Z];
    return QRect(X, Y, Spalten[Spalte], Zeilen[Zeile]);
}

// Each cell owns its left and top edge but not the next cell's: with columns of 46 pixels, x = 45
// is column 0 and x = 46 column 1. A miss in one direction makes both results -1, so callers need
// to test only x.
QPoint TEasyGitter::ZelleBei(const QPoint& Punkt) const
{
    int Spalte = -1, Zeile = -1;
    for (int S = 0, X = 0; S < 19; X += Spalten[S++])
        if (Punkt.x() >= X && Punkt.x() < X + Spalten[S])
            Spalte = S;
    for (int Z = 0, Y = 0; Z < 40; Y += Zeilen[Z++])
        if (Punkt.y() >= Y && Punkt.y() < Y + Zeilen[Z])
            Zeile = Z;
    return Spalte < 0 || Zeile < 0 ? QPoint(-1, -1) : QPoint(Spalte, Zeile);
}

void TEasyGitter::paintEvent(QPaintEvent* Event)
{
    QPainter P(this);
    for (int Zeile = 0; Zeile < 40; ++Zeile)
        for (int Spalte = 0; Spalte < 19; ++Spalte) {
            const QRect R = ZellRechteck(Spalte, Zeile);
            if (OnDrawCell && R.intersects(Event->rect()))
                OnDrawCell(P, Spalte, Zeile, R, Auswahl.contains(Spalte, Zeile));
        }
}

void TEasyGitter::mousePressEvent(QMouseEvent* Event)
{
    const QPoint Zelle = ZelleBei(Event->position().toPoint());
    if (Zelle.x() >= 0) {
        // The anchor is the fixed corner of a drag; moves extend the selection from it for as long
        // as it is valid.
        Anker = Zelle;
        Row = Zelle.y();
        Auswahl = QRect(Zelle, QSize(1, 1));
        update();
    }
    if (OnMouseDown)
        OnMouseDown(Zelle);
}

void TEasyGitter::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint Zelle = ZelleBei(Event->position().toPoint());
    if ((Event->buttons() & Qt::LeftButton) && Anker.x() >= 0 && Zelle.x() >= 0) {
        Auswahl = QRect(Anker, Zelle).normalized();
        Row = Zelle.y();
    }
    if (OnMouseMove)
        OnMouseMove(Zelle);
}

void TEasyGitter::mouseReleaseEvent(QMouseEvent* Event)
{
    // Ends the drag but leaves Auswahl as it is, because the release handler still reads the
    // selected columns from it.
    Anker = QPoint(-1, -1);
    if (OnMouseUp)
        OnMouseUp(ZelleBei(Event->position().toPoint()));
}

// ---------------------------------------------------------------------------
// The window

TfrmEasyClick::TfrmEasyClick(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("frmEasyClick"));
    setWindowTitle(QStringLiteral("Quick-Befund"));
    HelpContext = 86;

    tblEasy.Name = QStringLiteral("tblEasy");
    tblEasy.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    tblEasy.SetTableName(QStringLiteral("tEasy1"));
    tblEasy.Exclusive = true;
    tblEasy.AddDataField(QStringLiteral("Counter"), ftAutoInc);
    tblEasy.AddDataField(ZahnNr, ftInteger);
    tblEasy.AddDataField(Befund, ftString, 4);
    tblEasy.AddDataField(QStringLiteral("Planung"), ftString, 4);
    tblEasy.PrimaryIndexFieldNames = QStringLiteral("Counter");
    tblEasy.Open();
    // The tooth has to be the first field of this index, since ZahnLoeschen sets its range with a
    // tooth number alone.
    tblEasy.SetAndAddIndex(QStringLiteral("Zahn."), QStringLiteral("ZahnNr;Befund"), ixCaseInsensitive);

    sbxGrid = new TMsgScrollBox(this);
    sbxGrid->setObjectName(QStringLiteral("sbxGrid"));
    sbxGrid->HorzScrollBar.SetVisible(false);
    grdEasy = new TEasyGitter(sbxGrid->Content());
    grdEasy->GroesseAnpassen();
    grdEasy->OnDrawCell = [this](QPainter& P, int S, int Z, QRect R, bool A) { ZelleZeichnen(P, S, Z, R, A); };
    grdEasy->OnMouseMove = [this](const QPoint& Zelle) { MausBewegt(Zelle); };
    // Keeps the row of the press. The grid's Row goes on following the mouse during a drag,
    // MausZeile does not.
    grdEasy->OnMouseDown = [this](const QPoint&) { MausZeile = grdEasy->Row; };
    grdEasy->OnMouseUp = [this](const QPoint&) { AtControlEdge([this] { MausLosgelassen(); }); };
    sbxGrid->OnScroll = [this](QChar Richtung, int Position) {
        if (Richtung == QLatin1Char('V'))
            sbsStat[0]->setText(AnsichtText(Position));
    };

    auto* Eingabe = new QLabel(QStringLiteral("&Direkteingabe"), this);
    edtKeys = new QLineEdit(this);
    edtKeys->setObjectName(QStringLiteral("edtKeys"));
    // The field does not edit itself; edtKeysKeyDown puts in the text that Taste returns.
    edtKeys->setReadOnly(true);
    edtKeys->installEventFilter(this);
    Eingabe->setBuddy(edtKeys);

    btnSave = new QPushButton(QStringLiteral("&Speichern"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnDont = new QPushButton(QStringLiteral("&Abbrechen"), this);
    btnDont->setObjectName(QStringLiteral("btnDont"));
    btnHelp = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    for (QPushButton* B : {btnSave, btnDont, btnHelp}) {
        // The Tab key passes over the buttons, and with autoDefault off none of them becomes a
        // default button for Enter.
        B->setFocusPolicy(Qt::ClickFocus);
        B->setAutoDefault(false);
    }
    connect(btnSave, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnDont, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { HelpService().ShowContext(HelpContext); });

    auto* Leiste = new QWidget(this);
    Leiste->setObjectName(QStringLiteral("sbsStat"));
    auto* LeisteLayout = new QHBoxLayout(Leiste);
    LeisteLayout->setContentsMargins(0, 0, 0, 0);
    const int Breiten[3] = {150, 100, 400};
    const char* Texte[3] = {"  Ansicht: Zentriert", "  Zahn:", "  Befund:"};
    for (int I = 0; I < 3; ++I) {
        sbsStat[I] = new QLabel(QString::fromUtf8(Texte[I]), Leiste);
        sbsStat[I]->setFixedWidth(Breiten[I]);
        sbsStat[I]->setFrameShape(QFrame::Panel);
        sbsStat[I]->setFrameShadow(QFrame::Sunken);
        LeisteLayout->addWidget(sbsStat[I]);
    }
    LeisteLayout->addStretch(1);

    auto* Unten = new QHBoxLayout;
    Unten->addWidget(Eingabe);
    Unten->addWidget(edtKeys, 1);
    Unten->addWidget(btnSave);
    Unten->addWidget(btnDont);
    Unten->addWidget(btnHelp);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 0);
    Layout->addWidget(sbxGrid, 1);
    Layout->addLayout(Unten);
    Layout->addWidget(Leiste);
    // A first layout for a nominal screen; showEvent repeats it with the real one.
    Anordnen(QSize(800, 600));
}

TfrmEasyClick::~TfrmEasyClick()
{
    // An exception leaving a destructor would end the program, so a failing Close is swallowed.
    try {
        tblEasy.Close();
    } catch (const std::exception&) {
    }
}

void TfrmEasyClick::Anordnen(const QSize& Bildschirm)
{
    const TGroesse G = Groesse(Bildschirm);
    // Columns 0, 9 and 18 are gaps, which leaves two blocks of 8 tooth columns. Rows 0 and 39 are
    // margins and 19 and 20 hold the tooth numbers, which leaves 18 code rows above (1 to 18) and
    // 18 below (21 to 38).
    for (int S = 0; S < 19; ++S)
        grdEasy->Spalten[S] = (S == 0 || S == 9 || S == 18) ? G.Abstand : G.ZellBreite;
    for (int Z = 0; Z < 40; ++Z)
        grdEasy->Zeilen[Z] = (Z == 0 || Z == 39) ? G.Rand : (Z == 19 || Z == 20) ? G.Zahnzeile : G.ZellHoehe;
    QFont Schrift = font();
    if (G.Schrift > 0)
        Schrift.setPointSize(G.Schrift);
    // ZelleZeichnen takes its base font from the grid, so the size has to be set there.
    grdEasy->setFont(Schrift);
    grdEasy->GroesseAnpassen();
    // Has to follow GroesseAnpassen, which would otherwise replace this fixed size with the sum of
    // the cells.
    if (G.Gross)
        grdEasy->resize(1012, 1000);
    setGeometry(G.Fenster);
    sbxGrid->VertScrollBar.SetPosition(G.Scroll);
}

void TfrmEasyClick::showEvent(QShowEvent* Event)
{
    if (const QScreen* S = QGuiApplication::primaryScreen())
        Anordnen(S->size());
    // Picks up the rows the caller put into tblEasy after construction.
    Neuzeichnen();
    TForm::showEvent(Event);
}

// Builds keys such as "11|kw" for the lookup in ZelleZeichnen. The walk leaves the table's cursor
// at the end, so callers can't count on their current row afterwards; an inactive table gives an
// empty set.
void TfrmEasyClick::Neuzeichnen()
{
    Gespeichert.clear();
    if (tblEasy.Active())
        for (tblEasy.First(); !tblEasy.Eof(); tblEasy.Next())
            Gespeichert.insert(tblEasy.FieldByName(ZahnNr).AsString() + QLatin1Char('|') +
                               tblEasy.FieldByName(Befund).AsString());
    grdEasy->update();
}

void TfrmEasyClick::ZelleZeichnen(QPainter& P, int Spalte, int Zeile, QRect R, bool Ausgewaehlt)
{
    R.setRight(R.right() - 1);
    const QColor Gitterfarbe = palette().color(QPalette::Window);
    QColor Linie = Spalte == 18 ? Gitterfarbe : (Zeile == 0 || Zeile == 39) ? QColor(Qt::white) : QColor(Qt::black);
    const int Zahn = ToothAtCell(Spalte, Zeile);
    const int Index = CodeIndexAtRow(Zeile);
    const TBand Band = Zahn && Index >= 0 ? Codes[Index].Band : TBand::Keins;
    QColor Grund = Band == TBand::Keins ? QColor(Qt::white) : BandFarbe(Band);
    // Only the pressed row lights up, even if the drag covers several, because only that row's
    // code will be written. MausZeile is -1 after a release, which ends the highlight.
    const bool Hervor = Ausgewaehlt && Band != TBand::Keins && Zeile == MausZeile;
    if (Hervor)
        Grund = palette().color(QPalette::Highlight);
    P.fillRect(R, Grund);
    P.setPen(Linie);
    P.drawLine(R.topRight(), R.bottomRight());
    if (!Zahn)
        return;

    QFont Schrift = grdEasy->font();
    QColor Farbe = Qt::black;
    QString Text;
    if (Zeile == 19 || Zeile == 20) {
        Text = QString::number(Zahn);
        Schrift.setBold(true);
    } else {
        Text = FindingAtCell(Spalte, Zeile, false);
        // The order of the cases is their priority: a stored finding stays red even while it is
        // dragged over or hovered, and a dragged cell takes its band colour as text because its
        // background is the highlight.
        if (Gespeichert.contains(QString::number(Zahn) + QLatin1Char('|') + Text)) {
            Farbe = Qt::red;
            Schrift.setBold(true);
        } else if (Hervor) {
            Farbe = BandFarbe(Band);
        } else if (Spalte == HoverSpalte && (Zeile <= 19 ? 19 : 20) == HoverHaelfte) {
            Farbe = Qt::black;
        } else {
            Farbe = QColor(0xC0, 0xC0, 0xC0);
        }
        Schrift.setItalic(Text == QLatin1String("g"));
    }
    P.setFont(Schrift);
    P.setPen(Farbe);
    P.drawText(R, Qt::AlignCenter | Qt::TextSingleLine, Text);
}

void TfrmEasyClick::MausBewegt(const QPoint& Zelle)
{
    const int Zahn = ToothAtCell(Zelle.x(), Zelle.y());
    sbsStat[1]->setText(QStringLiteral("  Zahn: ") + (Zahn ? QString::number(Zahn) : QString()));
    sbsStat[2]->setText(QStringLiteral("  Befund: ") + FindingAtCell(Zelle.x(), Zelle.y(), true));
    HoverSpalte = Zelle.x();
    // Rows up to 19 count as the upper half, the others as the lower. With the mouse in row 7 the
    // value is 19, so that column's codes turn black above the tooth numbers and stay grey below
    // them.
    HoverHaelfte = Zelle.y() < 0 ? -1 : Zelle.y() <= 19 ? 19 : 20;
    grdEasy->update();
}

// A click sets one tooth's finding, a drag along a row every tooth crossed.
void TfrmEasyClick::MausLosgelassen()
{
    const int Zeile = MausZeile;
    // Columns come from the selection but the row from the press, so a slanting drag still writes
    // a single code. Cells without a tooth or code are skipped.
    for (int Spalte = grdEasy->Auswahl.left(); Spalte <= grdEasy->Auswahl.right(); ++Spalte) {
        const int Zahn = ToothAtCell(Spalte, Zeile);
        const QString Code = FindingAtCell(Spalte, Zeile, false);
        if (!Zahn || Code.isEmpty())
            continue;
        ZahnLoeschen(Zahn);
        // The empty first value leaves Counter to the table's auto-increment. After "g" the
        // deletion above is the whole result.
        if (Code != QLatin1String("g"))
            tblEasy.AppendRecord({QVariant(), Zahn, Code});
    }
    // Shows the half just edited: position 344 for rows from 20 on, the top for the rest.
    sbxGrid->VertScrollBar.SetPosition(Zeile >= 20 ? 344 : 0);
    MausZeile = -1;
    Neuzeichnen();
}

// Narrows the table to one tooth and deletes until the range is empty, so duplicate rows go too.
// The range must be lifted on failure as well, or later reads would see only this tooth.
void TfrmEasyClick::ZahnLoeschen(int Zahn)
{
    tblEasy.SetRange({Zahn}, {Zahn});
    try {
        while (!tblEasy.IsEmpty()) {
            tblEasy.First();
            tblEasy.Delete();
        }
    } catch (...) {
        tblEasy.CancelRange();
        throw;
    }
    tblEasy.CancelRange();
}

void TfrmEasyClick::SetToothFinding(const QString& Eintrag)
{
    const int Zahn = EintragZahn(Eintrag);
    const QString Code = EintragBefund(Eintrag);
    if (Zahn <= 0 || Code.isEmpty())
        return;
    ZahnLoeschen(Zahn);
    // Redrawing between the steps keeps Gespeichert in line with the table even if the append
    // throws.
    Neuzeichnen();
    if (Code != QLatin1String("g")) {
        tblEasy.AppendRecord({QVariant(), Zahn, Code});
        Neuzeichnen();
    }
}

void TfrmEasyClick::RemoveToothFinding(const QString& Eintrag)
{
    const int Zahn = EintragZahn(Eintrag);
    const QString Code = EintragBefund(Eintrag);
    if (Zahn <= 0 || Code.isEmpty())
        return;
    // Tooth and code must both match: "11=kw" leaves tooth 11 alone when it holds another code.
    if (tblEasy.Locate(QStringLiteral("ZahnNr;Befund"), QVariantList{Zahn, Code}, loCaseInsensitive)) {
        tblEasy.Delete();
        Neuzeichnen();
    }
}

// Taste decides what a key means; the results are applied in a fixed order. Clearing and removing
// come before setting, so new entries survive, and closing comes last, when the table is complete.
void TfrmEasyClick::edtKeysKeyDown(int Key)
{
    const TTastenFolge F = Taste(edtKeys->text(), Key);
    edtKeys->setText(F.Text);
    edtKeys->end(false);
    if (F.AllesLoeschen) {
        while (!tblEasy.IsEmpty()) {
            tblEasy.First();
            tblEasy.Delete();
        }
        Neuzeichnen();
    }
    for (const QString& E : F.Entfernen)
        RemoveToothFinding(E);
    for (const QString& E : F.Setzen)
        SetToothFinding(E);
    if (F.Schliessen)
        SetModalResult(mrOk);
}

// Every key that reaches the direct-entry field is used up there.
bool TfrmEasyClick::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtKeys && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        // Tab keys go on to the normal handling so that the focus can move. For other keys the
        // true below stops the event, so Enter or Esc act only through Taste.
        if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab)
            return TForm::eventFilter(Watched, Event);
        AtControlEdge([&] { edtKeysKeyDown(Key); });
        return true;
    }
    return TForm::eventFilter(Watched, Event);
}
