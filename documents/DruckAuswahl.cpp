/*
 * Builds the print choice dialog and computes where its buttons go. DruckKnoepfeStapeln turns the
 * visibility flags into pixel positions without touching a widget, and KnoepfeSetzen applies that
 * result to the real buttons and fixes the window size. The constructor creates the buttons first
 * and lays them all out once; the caller then narrows the choice with KnoepfeSetzen. Flags,
 * positions and buttons are matched by array index alone, so the three must keep the same order.
 */
#include "documents/DruckAuswahl.h"

#include "documents/AuswahlKnoepfe.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/help/HelpService.h"

#include <QLabel>
#include <QPushButton>

TdlgDruckAuswahl* dlgDruckAuswahl = nullptr;

namespace {

const int KnopfLinks = 8, KnopfBreite = 193, KnopfHoehe = 25, Breite = 209;

}  // namespace

TDruckStapel DruckKnoepfeStapeln(const TDruckKnoepfe& Sichtbar, int HilfeHoehe)
{
    TDruckStapel S;
    const int k = AuswahlKnoepfeStapeln(Sichtbar, S.Oben);
    // For k = 9 and a help height of 25, cancel sits at 268, help at 298 and the dialog is 362
    // high.
    S.Abbrechen = 26 * k + 34;
    S.Hilfe = 26 * k + 64;
    S.Hoehe = S.Hilfe + HilfeHoehe + 39;
    return S;
}

TdlgDruckAuswahl::TdlgDruckAuswahl(QWidget* Owner) : TForm(Owner)
{
    dlgDruckAuswahl = this;
    setObjectName(QStringLiteral("dlgDruckAuswahl"));
    setWindowTitle(QStringLiteral("Druck-Auswahl"));
    HelpContext = 44;
    Label1 = new QLabel(QStringLiteral("Was soll gedruckt werden ?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(KnopfLinks, 8, KnopfBreite, 16);

    auto Knopf = [this](const char* Name, const QString& Caption, int Ergebnis) {
        return AuswahlKnopf(this, Name, Caption, Ergebnis);
    };
    BitBtn1 = Knopf("BitBtn1", QStringLiteral("&Kostenanfrage"), dwKostenanfrage);
    BitBtn2 = Knopf("BitBtn2", QStringLiteral("Labor&auftrag"), dwLaborauftrag);
    BitBtn3 = Knopf("BitBtn3", QStringLiteral("&Laborkalkulation"), dwLaborkalkulation);
    BitBtn4 = Knopf("BitBtn4", QStringLiteral("&Praxiskalkulation"), dwPraxiskalkulation);
    BitBtn5 = Knopf("BitBtn5", QStringLiteral("Patienten&information"), dwPatienteninformation);
    BitBtn10 = Knopf("BitBtn10", QString::fromUtf8("Lösungsvorschläge"), dwLoesungsvorschlaege);
    BitBtn11 = Knopf("BitBtn11", QStringLiteral("HKP && Zusatzformulare"), dwHKPFormulare);
    BitBtn8 = Knopf("BitBtn8", QStringLiteral("Ankaufa&nfrage"), dwAnkaufanfrage);
    BitBtn9 = Knopf("BitBtn9", QString::fromUtf8("&Einverständniserklärung"), dwEinverstaendnis);
    BitBtn6 = Knopf("BitBtn6", QStringLiteral("Abbrechen"), mrCancel);
    BitBtn7 = Knopf("BitBtn7", QStringLiteral("&Hilfe"), mrNone);
    connect(BitBtn7, &QPushButton::clicked, this, [this] { HelpService().ShowContext(HelpContext); });
    // Gives each button a place and the window a size even if the caller never calls
    // KnoepfeSetzen.
    KnoepfeSetzen({true, true, true, true, true, true, true, true, true});
}

TdlgDruckAuswahl::~TdlgDruckAuswahl()
{
    // A dialog created later has taken over the global pointer, so only the current holder may
    // clear it.
    if (dlgDruckAuswahl == this)
        dlgDruckAuswahl = nullptr;
}

std::array<QPushButton*, DruckKnopfAnzahl> TdlgDruckAuswahl::Knoepfe() const
{
    // BitBtn10 and BitBtn11 come before BitBtn8 and BitBtn9; sorting by name would attach flags
    // and tops to the wrong documents.
    return {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn10, BitBtn11, BitBtn8, BitBtn9};
}

void TdlgDruckAuswahl::KnoepfeSetzen(const TDruckKnoepfe& Sichtbar)
{
    const TDruckStapel S = DruckKnoepfeStapeln(Sichtbar, KnopfHoehe);
    const auto K = Knoepfe();
    for (size_t I = 0; I < K.size(); ++I) {
        K[I]->setVisible(Sichtbar[I]);
        // A hidden button has no usable top (-1), so its old geometry stays.
        if (Sichtbar[I])
            K[I]->setGeometry(KnopfLinks, S.Oben[I], KnopfBreite, KnopfHoehe);
    }
    BitBtn6->setGeometry(KnopfLinks, S.Abbrechen, KnopfBreite, KnopfHoehe);
    BitBtn7->setGeometry(KnopfLinks, S.Hilfe, KnopfBreite, KnopfHoehe);
    setFixedSize(Breite, S.Hoehe);
}
