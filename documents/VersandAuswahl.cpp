/*
 * Builds the send dialog and lays it out afresh for each offer. The constructor makes the buttons
 * once; KnoepfeSetzen then shows, hides, places and enables them, taking the vertical positions
 * from VersandKnoepfeStapeln, which needs no window. Sichtbar, Oben and Knoepfe() are read with
 * one index, so their order must agree.
 */
#include "documents/VersandAuswahl.h"

#include "documents/ArchivModul.h"
#include "documents/AuswahlKnoepfe.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/help/HelpService.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

TdlgVersandAuswahl* dlgVersandAuswahl = nullptr;

namespace {

const int KnopfLinks = 8, KnopfBreite = 273, KnopfHoehe = 25;

// The mail stack stands apart: 4 pixels more above it and below it.
const int StapelAbstand = 4;

}  // namespace

// k counts the rows used so far, 26 pixels each. If AuswahlKnoepfeStapeln returns 11 and the stack
// shows, the stack sits at 26 * 11 + 34 = 320, cancel at 350 and help at 380, and a help button 25
// high makes the dialog 444 high. Without the stack, cancel moves up to 320 and help to 350.
TVersandStapel VersandKnoepfeStapeln(const TVersandKnoepfe& Knoepfe, int HilfeHoehe)
{
    TVersandStapel S;
    int k = AuswahlKnoepfeStapeln(Knoepfe.Sichtbar, S.Oben);
    const int Abstand = Knoepfe.Stapel ? StapelAbstand : 0;
    if (Knoepfe.Stapel)
        S.Stapel = 26 * k++ + 34;
    S.Abbrechen = 26 * k + 34 + Abstand;
    S.Hilfe = 26 * k + 64 + Abstand;
    S.Hoehe = S.Hilfe + HilfeHoehe + 39;
    return S;
}

TdlgVersandAuswahl::TdlgVersandAuswahl(QWidget* Owner) : TForm(Owner)
{
    dlgVersandAuswahl = this;
    setObjectName(QStringLiteral("dlgVersandAuswahl"));
    setWindowTitle(QStringLiteral("Versand-Auswahl"));
    HelpContext = 44;
    Label1 = new QLabel(QStringLiteral("Was soll versendet werden ?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    auto Knopf = [this](const char* Name, const QString& Caption, int Ergebnis) {
        return AuswahlKnopf(this, Name, Caption, Ergebnis);
    };
    BitBtn1 = Knopf("BitBtn1", QStringLiteral("&Kostenanfrage als E-Mail"), vwKostenanfrage);
    BitBtn2 = Knopf("BitBtn2", QStringLiteral("Labor&auftrag als E-Mail"), vwLaborauftrag);
    BitBtn3 = Knopf("BitBtn3", QStringLiteral("&Laborkalkulation als E-Mail"), vwLaborkalkulation);
    BitBtn4 = Knopf("BitBtn4", QStringLiteral("&Praxiskalkulation als E-Mail"), vwPraxiskalkulation);
    BitBtn5 = Knopf("BitBtn5", QStringLiteral("Patienten&information als E-Mail"), vwPatienteninformation);
    BitBtn12 = Knopf("BitBtn12", QString::fromUtf8("Lösungsvorschläge als E-Mail"), vwLoesungsvorschlaege);
    BitBtn13 = Knopf("BitBtn13", QStringLiteral("HKP && Zusatzformulare"), vwHKPFormulare);
    BitBtn10 = Knopf("BitBtn10", QStringLiteral("Ankaufa&nfrage als E-Mail"), vwAnkaufanfrage);
    BitBtn11 = Knopf("BitBtn11", QString::fromUtf8("&Einverständniserklärung als E-Mail"), vwEinverstaendnis);
    BitBtn6 = Knopf("BitBtn6", QStringLiteral("Patienteninformation nach &Tessaly / Dramsel"), vwPatInfoArchivModul);
    BitBtn7 = Knopf("BitBtn7", QStringLiteral("&Zahnkreuz nach Tessaly / Dramsel"), vwZahnkreuzArchivModul);
    btnStapel = Knopf("btnStapel", QStringLiteral("Mail-&Stapel"), vwMailStapel);
    BitBtn8 = Knopf("BitBtn8", QStringLiteral("Abbrechen"), mrCancel);
    BitBtn9 = Knopf("BitBtn9", QStringLiteral("&Hilfe"), mrNone);
    // HelpContext is read at the click, so a topic set after construction counts.
    connect(BitBtn9, &QPushButton::clicked, this, [this] { HelpService().ShowContext(HelpContext); });
    // Starts with everything shown, and only after the last button is made, because KnoepfeSetzen
    // touches them all.
    TVersandKnoepfe Alle;
    Alle.Sichtbar.fill(true);
    Alle.Stapel = true;
    KnoepfeSetzen(Alle);
}

TdlgVersandAuswahl::~TdlgVersandAuswahl()
{
    // A dialog made later may have taken over the global, which then must stay.
    if (dlgVersandAuswahl == this)
        dlgVersandAuswahl = nullptr;
}

std::array<QPushButton*, VersandKnopfAnzahl> TdlgVersandAuswahl::Knoepfe() const
{
    // Not in the order of the names: place 5 is BitBtn12, and BitBtn6 comes at place 9.
    return {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn12, BitBtn13, BitBtn10, BitBtn11, BitBtn6, BitBtn7};
}

void TdlgVersandAuswahl::KnoepfeSetzen(const TVersandKnoepfe& Vorgabe)
{
    const TVersandStapel S = VersandKnoepfeStapeln(Vorgabe, KnopfHoehe);
    const auto K = Knoepfe();
    // The buttons keep their width unless a caption needs more in the font
    // at hand; then all of them and the dialog grow alike.
    int Weite = std::max(KnopfBreite, Label1->sizeHint().width());
    // Hidden buttons are measured too, so the width does not depend on the offer.
    for (QPushButton* B : findChildren<QPushButton*>())
        Weite = std::max(Weite, B->sizeHint().width());
    Label1->setGeometry(KnopfLinks, 8, Weite, 16);
    for (size_t I = 0; I < K.size(); ++I) {
        K[I]->setVisible(Vorgabe.Sichtbar[I]);
        // A hidden button's top is -1, so it is not placed.
        if (Vorgabe.Sichtbar[I])
            K[I]->setGeometry(KnopfLinks, S.Oben[I], Weite, KnopfHoehe);
    }
    btnStapel->setVisible(Vorgabe.Stapel);
    if (Vorgabe.Stapel)
        btnStapel->setGeometry(KnopfLinks, S.Stapel, Weite, KnopfHoehe);
    // Without the module its two hand-overs cannot run: they stay in place,
    // disabled, and say why.
    const QString Grund = Vorgabe.ModulVerfuegbar ? QString() : ArchivModulNichtGeladenText();
    for (QPushButton* B : {BitBtn6, BitBtn7}) {
        B->setEnabled(Vorgabe.ModulVerfuegbar);
        B->setToolTip(Grund);
        B->setStatusTip(Grund);
    }
    BitBtn8->setGeometry(KnopfLinks, S.Abbrechen, Weite, KnopfHoehe);
    BitBtn9->setGeometry(KnopfLinks, S.Hilfe, Weite, KnopfHoehe);
    // The margin counts on both sides: at least 273 + 2 * 8 = 289 wide.
    setFixedSize(Weite + 2 * KnopfLinks, S.Hoehe);
}
