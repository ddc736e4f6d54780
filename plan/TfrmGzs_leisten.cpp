// The plan screen's group, symbol and findings bars, its tooth menu and its
// keys: the controls, and the session's view state put on them.
#include "plan/TfrmGzs.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/controls/ButWin.h"
#include "lib/jximports/controls/CaptionFit.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/controls/JXButtonBar.h"
#include "plan/TForm1.h"
#include "plan/TdlgModelle.h"
#include "plan/TfrmEasyClick.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {
// Gives the bar a fixed button size and one group for its buttons. With CustomContextMenu a right
// click arrives as customContextMenuRequested, which LeistenBauen connects to the menus.
TJXButtonBar* Leiste(QWidget* Parent, const char* Name, int Breite, int Hoehe)
{
    auto* Bar = new TJXButtonBar(Parent);
    Bar->setObjectName(QLatin1String(Name));
    Bar->SetAlign(alNone);
    Bar->SetAlignment(baVertikal);
    Bar->ButtonOptions.SetWidth(Breite);
    Bar->ButtonOptions.SetHeight(Hoehe);
    Bar->ButtonOptions.SetGrouped(true);
    // The bar keeps the size of its buttons; a scroll box or layout does not
    // stretch them.
    Bar->SetAutoSize(false);
    Bar->setContextMenuPolicy(Qt::CustomContextMenu);
    return Bar;
}

// setWidget makes the scroll area the owner of Inhalt, so a bar may come here without a parent.
// The content keeps its own size and only scrolls vertically.
QScrollArea* Kasten(QWidget* Parent, const char* Name, QWidget* Inhalt)
{
    auto* Box = new QScrollArea(Parent);
    Box->setObjectName(QLatin1String(Name));
    Box->setWidget(Inhalt);
    Box->setWidgetResizable(false);
    Box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Box->setFrameShape(QFrame::NoFrame);
    return Box;
}

void Uebertragen(TJXButtonBar& Bar, const TLeiste& L)
{
    Bar.SetBtnCount(L.Count());
    Bar.RefreshSize();
    for (int i = 0; i < L.Count(); ++i) {
        TSpeedButton* B = Bar.GetBtn(quint16(i));
        if (!B)
            continue;
        const TLeistenKnopf& K = L.Knoepfe[size_t(i)];
        B->SetCaption(K.Caption);
        B->SetHint(K.Hint);
        B->SetGlyph(K.Glyph);
        B->setEnabled(K.Enabled);
        B->setVisible(K.Visible);
    }
    // Two passes, all releases before the first press, because the buttons share a group. If the
    // pressed button changes from 1 to 0, a single pass would press 0 and then touch 1 again; this
    // way the last calls are the presses the session wants.
    for (int i = 0; i < L.Count(); ++i)
        if (TSpeedButton* B = Bar.GetBtn(quint16(i)); B && !L.Knoepfe[size_t(i)].Down)
            B->SetDown(false);
    for (int i = 0; i < L.Count(); ++i)
        if (TSpeedButton* B = Bar.GetBtn(quint16(i)); B && L.Knoepfe[size_t(i)].Down)
            B->SetDown(true);
    Bar.setVisible(L.Visible);
}

// The buttons' size and glyph are fixed, their captions come from the
// catalogue: a caption too long for the room beside the glyph ("Anker-
// Teleskope") gets a smaller font, never below 7 points, rather than running
// over the button's edges.
void BeschriftungenEinpassen(TJXButtonBar& Bar)
{
    // A caption fits when two pixel columns stay free on either side: in a button 114 pixels wide
    // it may reach from column 2 to column 111.
    auto Passt = [&Bar] {
        for (int i = 0; i < Bar.ButtonOptions.Count(); ++i) {
            const TSpeedButton* B = Bar.GetBtn(quint16(i));
            // isHidden asks for the button's own state. isVisible would also be false while the
            // tab or the window is not shown, and no caption would be measured then.
            if (!B || B->isHidden() || B->Caption().isEmpty())
                continue;
            const QRect R = B->CaptionRect();
            if (R.left() < 2 || R.right() > B->width() - 3)
                return false;
        }
        return true;
    };
    // Starts from the application's font on each call, so a bar shrunk for a long caption grows
    // again when its captions get shorter. All buttons of a bar share one size.
    QFont Schrift = QApplication::font();
    for (;;) {
        for (int i = 0; i < Bar.ButtonOptions.Count(); ++i)
            if (TSpeedButton* B = Bar.GetBtn(quint16(i)))
                B->setFont(Schrift);
        // From 9 points the sizes tried are 9, 8.5, 8, 7.5 and 7; the last one stays even if a
        // caption is still too wide. A font set in pixels reports -1 points and is left as it is
        // after the first round.
        if (Passt() || Schrift.pointSizeF() <= 7)
            return;
        Schrift.setPointSizeF(Schrift.pointSizeF() - 0.5);
    }
}
}  // namespace

// Builds the bars and menus and connects them. A click runs a session method inside Handle, then
// Anwenden puts the changed state on the controls. It has to run before PlanungBauen and
// ZahnkreuzBauen, which use Panel6, and before MaterialAnbinden, which searches ZahnMenuePunkte.
void TfrmGzs::LeistenBauen()
{
    Panel6 = new QWidget(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    // No parent yet: Kasten hands both bars to their scroll areas.
    tbGruppePhoto = Leiste(nullptr, "tbGruppePhoto", 114, 28);
    tbJumboPhoto = Leiste(nullptr, "tbJumboPhoto", 114, 28);
    sbxGruppe = Kasten(Panel6, "sbxGruppe", tbGruppePhoto);
    sbxJumbo = Kasten(Panel6, "sbxJumbo", tbJumboPhoto);
    btnBearbeiten = new QPushButton(QStringLiteral("&Bearbeiten"), Panel6);
    btnBearbeiten->setObjectName(QStringLiteral("btnBearbeiten"));
    btnBearbeiten->setToolTip(QStringLiteral("Zeigt das Bearbeiten Menue"));
    // VezIrudu: its button above the bars, its one-click bar in place of
    // the group bar while it is on.
    auto* VezIrudu = new QToolButton(Panel6);
    VezIrudu->setObjectName(QStringLiteral("btnVezIrudu"));
    VezIrudu->setText(QStringLiteral("VezIrudu"));
    VezIrudu->setCheckable(true);
    VezIrudu->setFixedSize(114, 28);
    btnVezIrudu = VezIrudu;
    tbOCGPhoto = Leiste(nullptr, "tbOCGPhoto", 114, 48);
    sbxOCG = Kasten(Panel6, "sbxOCG", tbOCGPhoto);
    sbxOCG->hide();
    auto* Spalte = new QVBoxLayout(Panel6);
    Spalte->setContentsMargins(0, 0, 0, 0);
    Spalte->setSpacing(2);
    Spalte->addWidget(btnVezIrudu);
    // The stretch of 1 gives the spare height to this box or to sbxJumbo below; sbxGruppe gets
    // none.
    Spalte->addWidget(sbxOCG, 1);
    Spalte->addWidget(sbxGruppe);
    Spalte->addWidget(sbxJumbo, 1);
    Spalte->addWidget(btnBearbeiten);
    // Room for the buttons, a vertical scroll bar beside them and 4 pixels more: with a scroll bar
    // of 16 pixels that is 134. Without it the scroll bar would cover the buttons.
    const int Breite = 114 + QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    Panel6->setFixedWidth(Breite);
    if (auto* Planung = qobject_cast<QBoxLayout*>(PageControl1->widget(int(TPlanSeite::tshZahnschemaPhoto))->layout()))
        Planung->insertWidget(0, Panel6);

    tbBefund1 = Leiste(Panel4, "tbBefund1", 130, 28);
    tbBefund2 = Leiste(Panel4, "tbBefund2", 130, 28);
    // The first bar covers the columns 4 to 133 with its 130 pixels, so the second one at 138
    // leaves a gap of 4.
    tbBefund1->move(4, 124);
    tbBefund2->move(138, 124);
    pnlEasyClick = new QWidget(Panel4);
    pnlEasyClick->setObjectName(QStringLiteral("pnlEasyClick"));
    pnlEasyClick->setGeometry(4, 104, 16, 16);
    auto* Q = new QToolButton(pnlEasyClick);
    Q->setObjectName(QStringLiteral("btnEasyClick"));
    Q->setText(QStringLiteral("Q"));
    QFont Fett = Q->font();
    Fett.setBold(true);
    Q->setFont(Fett);
    Q->setGeometry(0, 0, 16, 16);
    btnEasyClick = Q;
    // Height for 14 buttons of 28 pixels below the bars' top at 124, and 8 to spare: 524.
    // PlanungBauen can only raise this minimum.
    Panel1->setMinimumHeight(124 + 14 * 28 + 8);

    tbGruppe = new TButWin(this);
    tbGruppe->setObjectName(QStringLiteral("tbGruppe"));
    tbJumbo = new TButWin(this);
    tbJumbo->setObjectName(QStringLiteral("tbJumbo"));
    tbGruppe->hide();
    tbJumbo->hide();

    puGruppe = new QMenu(this);
    puGruppe->setObjectName(QStringLiteral("puGruppe"));
    puTools = new QMenu(this);
    puTools->setObjectName(QStringLiteral("puTools"));
    // Turns a session method into a menu handler. Handler is captured by value, as the parameter
    // is gone when the menu item is triggered, and the session is fetched only at that moment.
    auto Befehl = [this](void (TPlanSitzung::*Handler)()) {
        return [this, Handler] {
            Handle([this, Handler] { (Sitzung.get()->*Handler)(); });
            Anwenden();
        };
    };
    connect(puGruppe->addAction(QStringLiteral("&Bearbeiten")), &QAction::triggered, this,
            Befehl(&TPlanSitzung::cmGruppeBearbeitenClick));
    connect(puTools->addAction(QStringLiteral("&Bearbeiten")), &QAction::triggered, this,
            Befehl(&TPlanSitzung::cmToolsBearbeitenClick));
    // Notes the group button under the mouse, or -1 beside the buttons. Qt calls slots in the
    // order of their connection, so this one has to be connected before the popup below for the
    // index to be set when the menu opens.
    connect(tbGruppePhoto, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
        Sitzung->GruppeUnterMaus = -1;
        for (int I = 0; I < tbGruppePhoto->BtnCount(); ++I)
            if (TSpeedButton* Knopf = tbGruppePhoto->GetBtn(quint16(I));
                Knopf && Knopf->isVisible() && Knopf->rect().contains(Knopf->mapFrom(tbGruppePhoto, P))) {
                Sitzung->GruppeUnterMaus = I;
                break;
            }
    });
    // Bar and Menu are copied into the handler because Paar ends with its round of the loop. Three
    // bars share puTools.
    for (const auto& Paar : {std::pair{tbGruppePhoto, puGruppe}, std::pair{tbJumboPhoto, puTools},
                             std::pair{tbBefund1, puTools}, std::pair{tbBefund2, puTools}})
        connect(Paar.first, &QWidget::customContextMenuRequested, this,
                [Bar = Paar.first, Menu = Paar.second](const QPoint& P) { Menu->popup(Bar->mapToGlobal(P)); });

    // Index is captured by reference here and in the handlers below, so Handle has to run the
    // function before it returns; a deferred call would read a dead variable.
    tbGruppePhoto->OnButtonClick = [this](TJXButtonBar*, TSpeedButton*, quint16 Index) {
        Handle([&] { Sitzung->tbGruppePhotoButtonClick(true, Index); });
        Anwenden();
    };
    tbJumboPhoto->OnButtonClick = [this](TJXButtonBar*, TSpeedButton*, quint16 Index) {
        Handle([&] { Sitzung->tbJumboPhotoButtonClick(true, Index); });
        Anwenden();
    };
    // The session gets the button's place in screen coordinates and the size of the screen.
    // Without a button the rectangle is empty, without a screen the size is invalid.
    tbOCGPhoto->OnButtonClick = [this](TJXButtonBar*, TSpeedButton* Knopf, quint16 Index) {
        const QRect Rechteck(Knopf ? Knopf->mapToGlobal(QPoint(0, 0)) : QPoint(), Knopf ? Knopf->size() : QSize());
        const QSize Bildschirm = screen() ? screen()->size() : QSize();
        Handle([&] { Sitzung->tbOCGPhotoButtonClick(Index, Rechteck, Bildschirm); });
        Anwenden();
    };
    // Connected to clicked, which setChecked does not emit: LeistenAnwenden can set the check mark
    // without calling the session again. It also corrects the button's own toggling if the mode
    // did not change.
    connect(btnVezIrudu, &QAbstractButton::clicked, this, [this] {
        Handle([this] { Sitzung->btnVezIruduClick(); });
        Anwenden();
    });
    connect(btnEasyClick, &QAbstractButton::clicked, this, [this] {
        Handle([this] { Sitzung->btnEasyClickClick(); });
        Anwenden();
    });
    // Only the factory is stored here; the dialog is built when the factory is called.
    Sitzung->Dialoge.Registrieren(QStringLiteral("TfrmEasyClick"), [] {
        return std::make_unique<TFensterDialog<TfrmEasyClick>>(std::make_unique<TfrmEasyClick>(),
                                                               [](TfrmEasyClick& F) { return F.ShowModal(); });
    });
    tbBefund1->OnButtonClick = [this](TJXButtonBar*, TSpeedButton*, quint16 Index) {
        Handle([&] { Sitzung->tbBefundButtonClick(1, Index); });
        Anwenden();
    };
    tbBefund2->OnButtonClick = [this](TJXButtonBar*, TSpeedButton*, quint16 Index) {
        Handle([&] { Sitzung->tbBefundButtonClick(2, Index); });
        Anwenden();
    };

    // The tooth menu, on the chart and behind btnBearbeiten.
    puZahn = new QMenu(this);
    puZahn->setObjectName(QStringLiteral("puZahn"));
    // ZahnMenuePunkte keeps pointers into this menu, so the session's puZahn must stay at its
    // address as long as the form uses the actions.
    TZahnMenue& M = Sitzung->puZahn;
    // The order here is the order in the menu. An empty handler leaves the action unconnected;
    // MaterialAnbinden connects the one of cmMaterialbearbeiten later.
    const std::pair<TMenuePunkt*, std::function<void()>> Punkte[] = {
        {&M.cmPlanungLeeren, Befehl(&TPlanSitzung::cmPlanungLeerenClick)},
        {&M.cmGesamtePlanungLoeschen, Befehl(&TPlanSitzung::cmGesamtePlanungLoeschenClick)},
        {&M.cmLastPlanUndo, Befehl(&TPlanSitzung::cmLastPlanUndoClick)},
        {&M.cmPlanungAufZahnAnzeigen, Befehl(&TPlanSitzung::cmPlanungAufZahnAnzeigenClick)},
        {&M.cmMaterialbearbeiten, {}},
        {&M.HKPParameterbearbeiten1, Befehl(&TPlanSitzung::btnHKPParamClick)},
        {&M.cmGeschiebeausblenden, Befehl(&TPlanSitzung::cmGeschiebeausblendenClick)},
        {&M.cmNurPrimaer, Befehl(&TPlanSitzung::cmNurPrimaerClick)},
        {&M.cmProthetikfreistellen, Befehl(&TPlanSitzung::cmProthetikfreistellenClick)},
        {&M.cmPrOhneZK, Befehl(&TPlanSitzung::cmPrOhneZKClick)},
        {&M.cmBefundaufPlanunganzeigen, Befehl(&TPlanSitzung::cmBefundaufPlanunganzeigenClick)},
        {&M.cmHintergrundfarbe, Befehl(&TPlanSitzung::cmHintergrundfarbeClick)},
        {&M.N4, {}},
        {&M.cm3DAnsichtAnzeigen, Befehl(&TPlanSitzung::btn3DClick)},
        {&M.cmPruefAssi, Befehl(&TPlanSitzung::cmPruefAssiClick)},
        {&M.cmPosListe, Befehl(&TPlanSitzung::cmPosListeClick)},
        {&M.cmNotizen, Befehl(&TPlanSitzung::cmNotizenClick)},
        {&M.N2, {}},
        {&M.btnTypischAdd, Befehl(&TPlanSitzung::btnTypischAddClick)},
    };
    for (const auto& [Punkt, Handler] : Punkte) {
        QAction* Aktion = Punkt->Caption == QLatin1String("-") ? puZahn->addSeparator() : puZahn->addAction(Punkt->Caption);
        // The display options show their state as a check mark.
        Aktion->setCheckable(Punkt == &M.cmGeschiebeausblenden || Punkt == &M.cmNurPrimaer ||
                             Punkt == &M.cmProthetikfreistellen || Punkt == &M.cmPrOhneZK ||
                             Punkt == &M.cmBefundaufPlanunganzeigen);
        // Calling an empty std::function throws, so such items get no connection.
        if (Handler)
            connect(Aktion, &QAction::triggered, this, Handler);
        ZahnMenuePunkte.emplace_back(Aktion, Punkt);
    }
    // aboutToShow comes before the menu is drawn, whether the chart or btnBearbeiten opened it, so
    // each opening shows fresh state.
    connect(puZahn, &QMenu::aboutToShow, this, [this] {
        Handle([this] { Sitzung->puZahnPopup(); });
        ZahnMenueAnwenden();
    });
    ZahnSchemaPhoto->setContextMenuPolicy(Qt::CustomContextMenu);
    // The chart is a scroll area: the menu's point comes in the viewport's
    // coordinates, the tooth is looked up in the unzoomed picture's.
    connect(ZahnSchemaPhoto, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
        const QPoint Bild = ZahnSchemaPhoto->PictureControl().mapFrom(ZahnSchemaPhoto->viewport(), P);
        // Set before popup, because popup emits aboutToShow and puZahnPopup runs from there.
        Sitzung->PopupZahn =
            ZahnSchemaPhoto->GetZahnNo(ZahnSchemaPhoto->UnZoomInt(Bild.x()), ZahnSchemaPhoto->UnZoomInt(Bild.y()));
        puZahn->popup(ZahnSchemaPhoto->mapToGlobal(P));
    });
    connect(btnBearbeiten, &QAbstractButton::clicked, this, [this] { btnBearbeitenClick(); });
}

// The chart's centre goes to the session in form coordinates, and the point it returns is read in
// the same coordinates. mapTo needs the form to be an ancestor of the chart.
void TfrmGzs::btnBearbeitenClick()
{
    const QPoint Mitte = ZahnSchemaPhoto->mapTo(this, ZahnSchemaPhoto->rect().center());
    const QPoint Punkt = Sitzung->btnBearbeitenClick(Mitte);
    puZahn->popup(mapToGlobal(Punkt));
}

void TfrmGzs::ZahnMenueAnwenden()
{
    for (auto& [Aktion, Punkt] : ZahnMenuePunkte) {
        // A separator gets no text, since some styles draw a separator's text as a heading.
        if (!Aktion->isSeparator())
            Aktion->setText(Punkt->Caption);
        Aktion->setVisible(Punkt->Visible);
        Aktion->setEnabled(Punkt->Enabled);
        // setChecked emits toggled but not triggered, so showing the state does not run the item's
        // command.
        if (Aktion->isCheckable())
            Aktion->setChecked(Punkt->Checked);
    }
}

// Copies the session's state to the bars, and at the end writes three measures of the screen
// layout back to the session.
void TfrmGzs::LeistenAnwenden()
{
    TPlanSitzung& S = *Sitzung;
    // The transfer comes before the fitting, which measures the new captions and skips hidden
    // buttons.
    Uebertragen(*tbGruppePhoto, S.tbGruppePhoto);
    BeschriftungenEinpassen(*tbGruppePhoto);
    Uebertragen(*tbJumboPhoto, S.tbJumboPhoto);
    Uebertragen(*tbBefund1, S.tbBefund1);
    Uebertragen(*tbBefund2, S.tbBefund2);
    Uebertragen(*tbOCGPhoto, S.tbOCGPhoto);
    // A one-click button's glyph is as high as the bar's buttons less 4, and
    // its caption ("Kronen und Brücken") does not fit beside it in the
    // column's 114 pixels: the caption goes under the glyph, the button grows
    // by a line, and a caption still too wide gets a smaller font.
    {
        // With a text line of 15 pixels this gives 48 + 15 + 4 = 67. The size is only refreshed
        // when the height differs.
        const int Hoehe = 48 + TextLineHeight(QFontMetrics(QApplication::font())) + 4;
        if (tbOCGPhoto->ButtonOptions.Height() != Hoehe) {
            tbOCGPhoto->ButtonOptions.SetHeight(Hoehe);
            tbOCGPhoto->RefreshSize();
        }
        // The layout has to be set before the fitting: a caption under the glyph has the button's
        // whole width, one beside it does not.
        for (int i = 0; i < tbOCGPhoto->ButtonOptions.Count(); ++i)
            if (TSpeedButton* B = tbOCGPhoto->GetBtn(quint16(i)))
                B->SetLayout(blGlyphTop);
        BeschriftungenEinpassen(*tbOCGPhoto);
    }
    btnVezIrudu->setChecked(S.Anzeige.VezIruduModus);
    btnVezIrudu->setText(S.Anzeige.VezIruduModus ? QStringLiteral("Zurück") : QStringLiteral("VezIrudu"));
    btnVezIrudu->setEnabled(S.Anzeige.btnVezIrudu.Enabled);
    // The one-click bar and the group bar take turns in the column; exactly one of them is
    // switched on.
    sbxOCG->setVisible(S.Anzeige.VezIruduModus);
    sbxGruppe->setVisible(!S.Anzeige.VezIruduModus);
    pnlEasyClick->setVisible(S.Anzeige.pnlEasyClick.Visible);
    // Collapsed, the box is one button high plus the border and scrolled to the top, so the first
    // button shows.
    if (S.sbxGruppeEingeklappt) {
        sbxGruppe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sbxGruppe->setFixedHeight(tbGruppePhoto->BorderWidth() + S.tbGruppePhoto.KnopfHoehe);
        sbxGruppe->verticalScrollBar()->setValue(0);
    } else {
        sbxGruppe->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // setFixedHeight set both the minimum and the maximum, so both are released; otherwise the
        // box would stay one button high after expanding.
        sbxGruppe->setMinimumHeight(0);
        sbxGruppe->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    sbxJumbo->setVisible(S.Anzeige.sbxJumbo.Visible);
    // Screen coordinates as they are at this call; a later move of the window does not change the
    // stored values by itself.
    S.Anzeige.SymbolLeisteRechtsOben = tbJumboPhoto->mapToGlobal(QPoint(tbJumboPhoto->width(), 0));
    S.Anzeige.SymbolKnopfHoehe = S.tbJumboPhoto.KnopfHoehe;
    S.Anzeige.PlanUnten = mapToGlobal(QPoint(0, height())).y();
}

// Registers the factories of two more dialogs. Both capture the form as parent, and TdlgModelle
// also holds a reference to the session, so neither may be called after the form is gone.
void TfrmGzs::LeistenDialogeRegistrieren()
{
    Sitzung->Dialoge.Registrieren(QStringLiteral("TForm1"), [this] {
        return std::make_unique<TFensterDialog<TForm1>>(std::make_unique<TForm1>(this),
                                                        [](TForm1& F) { return F.ShowModal(); });
    });
    Sitzung->Dialoge.Registrieren(QStringLiteral("TdlgModelle"), [this] {
        return std::make_unique<TFensterDialog<TdlgModelle>>(
            std::make_unique<TdlgModelle>(*Sitzung, this),
            [](TdlgModelle& D) { return D.ShowSelection(D.VorgabeSymbol(), 1.0, 1.0); });
    });
}

// The session decides what a key means and returns an action; the form carries out what needs its
// widgets. Key goes both ways: 0 tells the caller that the key is used up.
void TfrmGzs::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    QWidget* Fokus = QApplication::focusWidget();
    // Without a focused widget the cast gives null, and the key counts as Sonstige.
    const TFokusArt Art = qobject_cast<QAbstractItemView*>(Fokus) ? TFokusArt::Gitter : TFokusArt::Sonstige;
    TTastenErgebnis Ergebnis;
    Handle([&] { Ergebnis = Sitzung->FormKeyDown(Key, ShiftStateOf(Shift, Qt::NoButton), Art); });
    // Zeroed only after the session has read the key. The action below runs whether or not the key
    // was used up.
    if (Ergebnis.Verbraucht)
        Key = 0;
    switch (Ergebnis.Aktion) {
    case TTastenAktion::FokusWeiter:
        focusNextChild();
        break;
    case TTastenAktion::FokusZurueck:
        focusPreviousChild();
        break;
    case TTastenAktion::Schliessen:
        CloseForm();
        break;
    case TTastenAktion::Speichern:
        // Takes the same way as a mouse click on the button, and does nothing while btnOk is
        // disabled.
        btnOk->click();
        break;
    default:
        break;
    }
    // Also runs after CloseForm, which therefore must not delete the form at once.
    Anwenden();
}
