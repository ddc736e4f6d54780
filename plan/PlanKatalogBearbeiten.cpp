// The catalogue editor opened from the bars' menus, and the bars rebuilt
// after it.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"

namespace {
std::optional<int> Zeile(const TTable& T)
{
    if (!T.Active() || T.IsEmpty() || T.Eof())
        return std::nullopt;
    return T.FieldByName(QStringLiteral("Counter")).AsInteger();
}

TSymbolEditorVorgaben Vorgaben(int Nummer, bool Gruppen)
{
    TSymbolEditorVorgaben V;
    V.CaptionZusatz = ActiveLabSuffix;
    V.AusblendenSichtbar = !ActiveLabSuffix.isEmpty();
    V.BildFeld = ChartMode == 'G' ? QStringLiteral("Bild") : QStringLiteral("PhotoBild");
    V.SeiteGruppen = Gruppen;
    V.Nummer = Nummer;
    if (GzsDB) {
        V.Gruppe = Zeile(GzsDB->tblGruppe);
        if (!Gruppen) {
            V.KoTr = Zeile(GzsDB->tblKoTr);
            V.Symbol = Zeile(GzsDB->tblJumSymb);
        }
    }
    return V;
}
}  // namespace

// The catalogue editor with the session's presets; true when it ran and the
// photo chart's bars are to be rebuilt.
bool TPlanSitzung::KatalogEditorZeigen(bool Gruppen, std::optional<int> Gruppe)
{
    if (!RechtPruefen(QStringLiteral("ZLJumbos"), true))
        return false;
    TSymbolEditorVorgaben V = Vorgaben(EditorNummer, Gruppen);
    if (Gruppe)
        V.Gruppe = Gruppe;
    V.Eingeschraenkt = !RechtPruefen(QStringLiteral("Kunden"), false);
    Dialoge.Zeigen(QStringLiteral("TfrmSymbole"), [&V](TPlanDialog& Dialog) {
        if (auto* Editor = dynamic_cast<TSymbolEditorDialog*>(&Dialog))
            Editor->Vorbereiten(V);
    });
    return Anzeige.AktiveSeite == TPlanSeite::tshZahnschemaPhoto;
}

void TPlanSitzung::cmToolsBearbeitenClick()
{
    if (!KatalogEditorZeigen(false))
        return;
    try {
        const int Satz = GzsDB ? GzsDB->tblJumSymb.RecNo() : 0;
        SymbolLeistePhotoFuellen();
        VezIruduLeisteFuellen();
        if (Anzeige.Panel4.Visible && GzsDB) {
            BefundLeistenFuellen();
            GzsDB->tblJumSymb.SetRecNo(Satz);
        }
    } catch (const std::exception&) {
        // The bars show what was built.
    }
    Anzeige.Melden();
}

// The editor starts on the group whose button was right-clicked, not on the
// group the bar last showed.
void TPlanSitzung::cmGruppeBearbeitenClick()
{
    const std::optional<int> Gruppe = GruppeAufKnopf(GruppeUnterMaus);
    GruppeUnterMaus = -1;
    if (!KatalogEditorZeigen(true, Gruppe))
        return;
    try {
        GruppenLeistePhotoFuellen();
    } catch (const std::exception&) {
    }
    Anzeige.Melden();
}
