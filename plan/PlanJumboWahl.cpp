// The jumbo choice: a symbol with several visible jumbos lets the user pick
// the one the next placements use.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/TdlgJumboAuswahl.h"

// The result is the row tblJumbo stands on afterwards. With exactly one visible row the table goes
// there without asking, with none it goes back to the first row.
void TPlanSitzung::JumboWaehlen()
{
    if (!GzsDB || !GzsDB->tblJumbo.Active())
        return;
    TTable& T = GzsDB->tblJumbo;
    struct Ende {
        TTable& T;
        int& Merk;
        // Merk is held by reference, so each way out uses its latest value. An exception leaving a
        // destructor would end the program, hence the catch.
        ~Ende()
        {
            try {
                if (T.Filtered())
                    T.SetFiltered(false);
                T.SetRecNo(Merk);
            } catch (...) {
                // Going back is a courtesy; the table stays where it is.
            }
        }
    };
    T.First();
    int Merk = T.RecNo();
    Ende Zurueck{T, Merk};
    int Sichtbar = 0;
    // Two visible rows are enough to know that there is a choice, so the count stops there.
    while (!T.Eof() && Sichtbar < 2) {
        if (T.FieldByName(QStringLiteral("Ausblenden")).AsInteger() != 1 &&
            T.FieldByName(QStringLiteral("AlleAusblenden")).AsInteger() != 1) {
            Merk = T.RecNo();
            ++Sichtbar;
        }
        T.Next();
    }
    if (Sichtbar < 2)
        return;

    MessageBeep(TBeepKind::Warning);
    T.SetFiltered(true);
    T.Refresh();
    T.First();
    // The loop left Merk on the second visible row. Setting it to the first filtered row makes
    // that the one kept when the dialog is cancelled.
    Merk = T.RecNo();
    NachrichtenVerarbeiten();
    const bool AufPlanung = Anzeige.AktiveSeite == TPlanSeite::tshZahnschemaPhoto;
    const int Zeilen = T.RecordCount();
    const int SymbolRecNo = GzsDB->tblJumSymb.RecNo();
    const int Ergebnis = Dialoge.Zeigen(QStringLiteral("TdlgJumboAuswahl"), [&](TPlanDialog& Dialog) {
        auto* Fenster = DialogFenster<TdlgJumboAuswahl>(Dialog);
        if (!Fenster || !AufPlanung)
            return;
        Fenster->setGeometry(JumboAuswahlLage(Zeilen, Anzeige.SymbolLeisteRechtsOben, SymbolRecNo,
                                              Anzeige.SymbolKnopfHoehe, Fenster->width(), Anzeige.PlanUnten,
                                              Fenster->ZeilenHoehe(), Fenster->Rahmen()));
    });
    if (Ergebnis == mrOk)
        Merk = T.RecNo();
}
