/*
 * Works out from the group number "Sonder" of each voucher line whether the voucher is split
 * between several payers. A first pass collects the groups in use; if only one of them has main
 * lines, the user may move the other lines to it, which rewrites their group, price group and
 * price. The selection flags are then set from the groups that remain. The results are left in the
 * globals, and the return value tells whether splitting applies.
 */
#include "costing/BelegSplit.h"

#include "core/PrGlobal.h"
#include "core/TfrmMain.h"
#include "costing/FeldWerte.h"
#include "lib/jximports/system/MessageDlg.h"
#include "platform/engine/TTable.h"

#include <array>
#include <optional>

TBelegSplitAuswahl BelegSplitAuswahl{};
bool BelegNurEinKostentraeger = true;
bool BelegNichtDrucken = false;

using namespace FeldWerte;

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// Groups 0 to 6 take part; 7 "Kulanz", 8 "Reklamation" and anything outside
// the groups never do.
bool Teilnehmend(int Gruppe)
{
    return Gruppe >= 0 && Gruppe <= 6;
}

// Vorhanden marks groups with at least one line, Haupt those with a line of Typ 0 or 2.
// HauptGruppe and HauptPreisGruppe come from the last such line, so they are unambiguous only when
// AnzahlHaupt() is 1.
struct TGruppen {
    std::array<bool, 7> Vorhanden{};
    std::array<bool, 7> Haupt{};
    int HauptGruppe = 0;
    int HauptPreisGruppe = 0;

    int AnzahlVorhanden() const
    {
        int n = 0;
        for (bool V : Vorhanden)
            n += V ? 1 : 0;
        return n;
    }
    int AnzahlHaupt() const
    {
        int n = 0;
        for (bool H : Haupt)
            n += H ? 1 : 0;
        return n;
    }
};

// Settles a pending change before the passes move the cursor: an edited line is posted and counts
// with its new values, a line still being inserted is discarded.
void ZeilenVorbereiten(TDataSet& Zeilen)
{
    if (Zeilen.State() == dsEdit)
        Zeilen.Post();
    else if (Zeilen.State() == dsInsert)
        Zeilen.Cancel();
}

TGruppen GruppenErmitteln(TDataSet& Zeilen, TBelegSplitAuswahl& A)
{
    TGruppen G;
    for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
        const int g = Int(Zeilen, "Sonder");
        if (g == 0 || g == 1)
            A[0] = true;
        else if (g == 2)
            A[2] = true;
        else if (g >= 3 && g <= 6)
            A[3] = true;
        if (!Teilnehmend(g))
            continue;
        G.Vorhanden[size_t(g)] = true;
        const int Typ = Int(Zeilen, "Typ");
        if (Typ == 0 || Typ == 2) {
            G.Haupt[size_t(g)] = true;
            G.HauptGruppe = g;
            G.HauptPreisGruppe = Int(Zeilen, "PrGruppe");
        }
        // Set as soon as one line belongs to groups 1 to 6. If it stays false, the caller stops
        // without asking the user.
        if (g > 0)
            A[20] = true;
    }
    return G;
}

// The article's price in the price group, raised by the voucher surcharge for
// a service that is no shipping article.
std::optional<double> ArtikelPreis(TTable& Artikel, const TDataSet& Zeile, const TDataSet& Beleg, int PrGruppe)
{
    if (!Artikel.FindKey({Int(Zeile, "Liste"), Zeile.FieldByName(S("LNummer")).AsString()}))
        return std::nullopt;
    // The article has a price looked up only for groups 0 to 9. Without a result the caller leaves
    // the line's price as it is, but still changes its group.
    if (PrGruppe < 0 || PrGruppe > 9)
        return std::nullopt;
    double Preis = Artikel.FieldByName(S("Preis") + QString::number(PrGruppe)).AsFloat();
    const bool MitBeleg = Beleg.Active() && !Beleg.IsEmpty();
    const double Zuschlag = MitBeleg ? Beleg.FieldByName(S("Zuschlag")).AsFloat() : 0.0;
    // A price of 80.00 with a surcharge of 5 becomes 84.00. A closed or empty voucher table means
    // no surcharge.
    if (Int(Zeile, "Typ") == 0 && MitBeleg && Int(Beleg, "ZuschlagAuf") == 1 && IsNonZeroAmount(Zuschlag) &&
        !Artikel.FieldByName(S("Versand")).AsBoolean())
        Preis = RoundMoney(Preis + Zuschlag * Preis * 0.01);
    return Preis;
}

void AlleAufHauptgruppe(TDataSet& Zeilen, const TDataSet& Beleg, TTable& Artikel, TGruppen& G)
{
    for (Zeilen.First(); !Zeilen.Eof(); Zeilen.Next()) {
        const int g = Int(Zeilen, "Sonder");
        // Lines outside the groups ("Kulanz", "Reklamation" and unknown
        // values) keep their group.
        if (g == G.HauptGruppe || !Teilnehmend(g))
            continue;
        Zeilen.Edit();
        // May be cleared at the group's first line, because this same pass moves all its other
        // lines too. Afterwards only the main group is left.
        G.Vorhanden[size_t(g)] = false;
        Zeilen.FieldByName(S("Sonder")).SetAsInteger(G.HauptGruppe);
        Zeilen.FieldByName(S("PrGruppe")).SetAsInteger(G.HauptPreisGruppe);
        if (const auto Preis = ArtikelPreis(Artikel, Zeilen, Beleg, G.HauptPreisGruppe))
            Zeilen.FieldByName(S("Preis")).SetAsFloat(*Preis);
        Zeilen.Post();
    }
}

}  // namespace

bool BelegSplittingErmitteln(TDataSet& Zeilen, const TDataSet& Beleg, TTable& Artikel)
{
    TBelegSplitAuswahl& A = BelegSplitAuswahl;
    for (int Byte : {0, 2, 18, 19, 20})
        A[size_t(Byte)] = false;
    BelegNurEinKostentraeger = true;
    BelegNichtDrucken = false;
    if (!Zeilen.Active())
        return false;
    ZeilenVorbereiten(Zeilen);

    TGruppen G = GruppenErmitteln(Zeilen, A);
    if (!A[20])
        return false;

    // With two or more main groups the target would be ambiguous, and with a single group there is
    // nothing to move, so neither case asks.
    if (G.AnzahlHaupt() == 1 && G.AnzahlVorhanden() >= 2) {
        MessageBeep(TBeepKind::Warning);
        if (MessageDlg(S("Sollen alle Belegpositionen auf den gleichen Kostenträger gesetzt werden ?"), mtConfirmation,
                       mbYes | mbNo) == mrYes)
            AlleAufHauptgruppe(Zeilen, Beleg, Artikel, G);
    }

    // Counted after the question, since moving the lines may have reduced the groups to one.
    const int n = G.AnzahlVorhanden();
    A[0] = G.Vorhanden[0] || G.Vorhanden[1];
    A[2] = G.Vorhanden[2];
    A[3] = G.Vorhanden[3] || G.Vorhanden[4] || G.Vorhanden[5] || G.Vorhanden[6];
    A[19] = n <= 1;
    BelegNurEinKostentraeger = n <= 1;
    // A single group still counts as splitting unless it is group 0: only group 2 gives true, only
    // group 0 gives false, groups 0 and 3 give true.
    A[20] = n > 1 || (n == 1 && !G.Vorhanden[0]);
    return A[20];
}

bool BelegSplittingErmitteln()
{
    // Without the main form there are no tables to scan; the selection flags keep the values of
    // the previous run.
    if (!frmMain) {
        BelegNichtDrucken = false;
        return false;
    }
    return BelegSplittingErmitteln(frmMain->tblBTZeilen, frmMain->tblBelege, frmMain->tblArtikel);
}
