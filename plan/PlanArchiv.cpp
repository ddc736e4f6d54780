// The plan session's entries into the archive module and the document archive.
#include "plan/PlanSitzung.h"

#include "documents/ArchivModul.h"
#include "documents/ArchivSeiten.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanZahnkreuz.h"

namespace {

// Joins the module's tooth-cross import to the tooth-cross entry of the plan screen.
void ZahnkreuzEingabeVerbinden(TArchivModul& Modul, TPlanSitzung& Sitzung)
{
    // The take-over places each code as a typed cell would, and afterwards
    // restricts the symbol list as typing in the first plan cell does.
    Modul.ZKPlanungSetzen = [&Sitzung](int Zahn) { Sitzung.ZKPlanungSetzen(Zahn); };
    Modul.edZK111Change = [&Sitzung] {
        const QString Zelle = QStringLiteral("edZK181");
        const TField* F = Sitzung.tblZahnkreuz.Active()
                              ? Sitzung.tblZahnkreuz.FindField(
                                    ZahnkreuzFeld(Zelle, Sitzung.Anzeige.Zahnkreuz.Unterkiefer))
                              : nullptr;
        Sitzung.edZK111Change(Zelle, F ? F->AsString() : QString());
        Sitzung.ZKGetippt = false;  // nothing was typed into the cell
    };
}

}  // namespace

void TPlanSitzung::btnBrimmetClick()
{
    TArchivModul Modul(*this);
    ZahnkreuzEingabeVerbinden(Modul, *this);
    Modul.btnBrimmetClick();
}

void TPlanSitzung::ArchivPatStammHolen()
{
    TArchivModul(*this).PatStammHolen();
}

void TPlanSitzung::ArchivModulKnopfPruefen()
{
    if (ArchivModulVerfuegbar())
        return;
    Anzeige.btnBrimmet.Enabled = false;
    Anzeige.btnBrimmet.Hint = QString(ArchivModulNichtGeladenText()).replace(QChar(13), QLatin1Char('\n'));
}

void TPlanSitzung::QuensilSeitenLoeschen()
{
    ::QuensilSeitenLoeschen();
}

bool TPlanSitzung::EmfDateienVerschieben(const QString& Quelle, const QString& Ziel)
{
    const TSeitenVerschiebung V = ::EmfDateienVerschieben(Quelle, Ziel);
    if (!V.Erfolgreich())
        MessageDlg(QStringLiteral("Diese Seiten konnten nicht nach ") + Ziel + QStringLiteral(" übertragen werden: ") +
                       V.NichtVerschoben.join(QStringLiteral(", ")),
                   mtError, mbOK);
    return V.Erfolgreich();
}
