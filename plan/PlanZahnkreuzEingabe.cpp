// Code entry in the HKP tooth cross: typed laboratory, practice, jaw and
// findings codes become plan records through the ordinary placement, an
// emptied cell removes what it stood for, the pick lists fill the cell used
// last, and the cross's menu deletes the plan of a tooth or of the booking.
#include "plan/PlanZahnkreuzEingabe.h"

#include "catalogue/KatalogRahmen.h"
#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "documents/KuerzelSchreibweise.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"
#include "plan/PlanZahnkreuz.h"
#include "platform/engine/TTransactionScope.h"

#include <functional>
#include <utility>
#include <QHash>

namespace {
// Read as UTF-8, because the message texts below contain umlauts, which a Latin-1 reading would
// turn into two characters each.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The two jaws share the tooth parameter with the real teeth: 1 is the upper jaw, -1 the lower
// one.
bool IstKiefer(int Zahn)
{
    return Zahn == 1 || Zahn == -1;
}

bool IstZiffer(QChar C, char Von, char Bis)
{
    return C >= QLatin1Char(Von) && C <= QLatin1Char(Bis);
}

// The write mode for a stretch of program writes, put back on every way out.
class TSchreibModus {
public:
    // Remembers the mode it finds and puts that back, not 0, so scopes can be nested: an inner one
    // ends with the outer one's mode still in force.
    TSchreibModus(int& M, int Wert) : Modus(M), Alt(M) { Modus = Wert; }
    ~TSchreibModus() { Modus = Alt; }
    TSchreibModus(const TSchreibModus&) = delete;
    TSchreibModus& operator=(const TSchreibModus&) = delete;

private:
    int& Modus;
    int Alt;
};

// A closed table or a missing field reads as empty text, which the callers treat like an empty
// cell.
QString Text(const TDataSet& T, const QString& Feld)
{
    const TField* F = T.Active() ? T.FindField(Feld) : nullptr;
    return F ? F->AsString() : QString();
}

// A prefix range without a match leaves the list with no current row. That gives an empty text
// here instead of a field access on nothing.
QString ListenText(const TTable& T, const char* Feld)
{
    return T.Active() && !T.IsEmpty() && !T.Eof() ? T.FieldByName(QLatin1String(Feld)).AsString() : QString();
}

// An empty code is stored as an empty field; a code as the four characters the cells keep.
void Schreiben(TDataSet& T, const QString& Feld, const QString& Wert)
{
    TField* F = T.FindField(Feld);
    if (!F)
        return;
    if (Wert.isEmpty())
        F->Clear();
    else
        F->SetAsString(ZKKuerzel(Wert));
}

}  // namespace

// ---------------------------------------------------------------------------
// What a cell stands for

TZKBedeutung ZKZellenBedeutung(const QString& Feld, bool Unterkiefer)
{
    TZKBedeutung B;
    // Compared in upper case, so the calculated fields with their small p, such as 283p, match the
    // tests below.
    const QString F = Feld.toUpper();
    // Turns the first two characters into a tooth: OK gives 1, UK gives -1, "48" gives 48.
    // Anything else, such as "19" or "51", gives 0, which no jaw or tooth uses.
    auto ZahnAus = [](const QString& Zwei) {
        if (Zwei == QLatin1String("OK"))
            return 1;
        if (Zwei == QLatin1String("UK"))
            return -1;
        if (!IstZiffer(Zwei[0], '1', '4') || !IstZiffer(Zwei[1], '1', '8'))
            return 0;
        return Zwei.toInt();
    };
    if (F.size() == 3) {
        const int Zahn = ZahnAus(F.left(2));
        if (Zahn == 0)
            return {};
        // The findings letter is tested before the jaws are told apart, so OKB is a findings cell
        // and not a jaw cell. A findings cell has row 0 and no laboratory field.
        if (F[2] == QLatin1Char('B'))
            return {TZKArt::Befund, Zahn, 0, QString()};
        if (!IstZiffer(F[2], '1', '3'))
            return {};
        // "183" becomes tooth 18, row 3, and "UK2" the lower jaw, row 2. For these cells the
        // laboratory field is the bound field itself.
        B.Art = IstKiefer(Zahn) ? TZKArt::Kiefer : TZKArt::Labor;
        B.Zahn = Zahn;
        B.Zeile = F[2].digitValue();
        B.LaborFeld = F;
        return B;
    }
    if (F.size() == 4 && F[3] == QLatin1Char('P') && (F[0] == QLatin1Char('1') || F[0] == QLatin1Char('2')) &&
        IstZiffer(F[1], '1', '8') && IstZiffer(F[2], '1', '3')) {
        // Practice fields name the side of the screen, not the quadrant. With the lower jaw shown,
        // side 1 is quadrant 4 and side 2 is quadrant 3, so 283p stands for tooth 38, row 3, with
        // the laboratory field 383.
        int Quadrant = F[0].digitValue();
        if (Unterkiefer)
            Quadrant = Quadrant == 1 ? 4 : 3;
        B.Art = TZKArt::Praxis;
        B.Zahn = Quadrant * 10 + F[1].digitValue();
        B.Zeile = F[2].digitValue();
        B.LaborFeld = QString::number(B.Zahn) + F[2];
        return B;
    }
    return {};
}

// The way back from a tooth to its field names, matching what ZKZellenBedeutung reads: 1 gives OK,
// -1 gives UK, 18 gives 18. The two functions below add the row digit or the B.
QString ZKZahnPraefix(int Zahn)
{
    if (Zahn == 1)
        return S("OK");
    if (Zahn == -1)
        return S("UK");
    return QString::number(Zahn);
}

QString ZKZeilenFeld(int Zahn, int Zeile)
{
    return ZKZahnPraefix(Zahn) + QString::number(Zeile);
}

QString ZKBefundFeld(int Zahn)
{
    return ZKZahnPraefix(Zahn) + QLatin1Char('B');
}

// The binding made by the last jaw switch is asked first; a cell missing there is worked out for
// the jaw on screen. The name of a tooth-number text leads to its caption, two digits long, which
// has no meaning as a cell.
TZKBedeutung TPlanSitzung::ZKZelle(const QString& Zelle) const
{
    const TZahnkreuzAnzeige& Z = Anzeige.Zahnkreuz;
    const auto It = Z.Bindung.constFind(Zelle);
    const QString Feld = It != Z.Bindung.cend() ? *It : ZahnkreuzFeld(Zelle, Z.Unterkiefer);
    return ZKZellenBedeutung(Feld, Z.Unterkiefer);
}

// ---------------------------------------------------------------------------
// Helpers of the entry

namespace {
// The session's steps the entry shares, on the cross row and the plan table.
struct TEingabe {
    // The helper holds nothing but this reference. Each handler makes its own, and all state stays
    // in the session.
    TPlanSitzung& Z;

    QString Feld(const QString& Zelle) const
    {
        const auto It = Z.Anzeige.Zahnkreuz.Bindung.constFind(Zelle);
        return It != Z.Anzeige.Zahnkreuz.Bindung.cend() ? *It
                                                         : ZahnkreuzFeld(Zelle, Z.Anzeige.Zahnkreuz.Unterkiefer);
    }
    QString Wert(const QString& Feldname) const { return Text(Z.tblZahnkreuz, Feldname); }
    void Bearbeiten() const
    {
        if (!InBearbeitung(Z.tblZahnkreuz))
            Z.tblZahnkreuz.Edit();
    }
    // A program write into the cross row: the cells' change handlers keep quiet.
    void Setzen(const QString& Feldname, const QString& Inhalt) const
    {
        // The larger value wins: a caller's mode 2 must stay, since mode 1 would let
        // tblZahnkreuzCalcFields run again in the middle of the caller's writes. With mode 0 it is
        // raised to 1, which silences the change handlers.
        TSchreibModus M(Z.ZahnkreuzSchreibModus, std::max(Z.ZahnkreuzSchreibModus, 1));
        Bearbeiten();
        Schreiben(Z.tblZahnkreuz, Feldname, Inhalt);
    }
    void Posten() const
    {
        TSchreibModus M(Z.ZahnkreuzSchreibModus, std::max(Z.ZahnkreuzSchreibModus, 1));
        if (InBearbeitung(Z.tblZahnkreuz))
            Z.tblZahnkreuz.Post();
    }
    void PostenUndBearbeiten() const
    {
        // Stores the row and opens it again at once, so what was written so far is kept while the
        // steps that follow can go on writing.
        Posten();
        TSchreibModus M(Z.ZahnkreuzSchreibModus, std::max(Z.ZahnkreuzSchreibModus, 1));
        Bearbeiten();
    }
    void FokusZurueck(const QString& Zelle) const
    {
        // A step of 0 leaves the focus in the cell itself, for a code that was refused.
        // ZelleWeiter asks for one step on instead.
        Z.Anzeige.Zahnkreuz.FokusZelle = Zelle;
        Z.Anzeige.Zahnkreuz.FokusSchritt = 0;
    }
    int Ebene() const { return Z.AktuelleEbene(); }
    // The level the planning cells work on: the booking's level 1 to 99, else 1.
    int L() const
    {
        // A booking on a findings level, 0 or 100, has no planning rows of its own in the cross,
        // so deletions from a planning cell then work on level 1.
        const int E = Ebene();
        return E >= 1 && E <= 99 ? E : 1;
    }
    void EbeneSetzen(int E) const
    {
        if (!Z.tblBuchung.Active() || Z.tblBuchung.IsEmpty())
            return;
        if (!InBearbeitung(Z.tblBuchung))
            Z.tblBuchung.Edit();
        // Writes the level number alone and loads no supplement values, unlike
        // EbeneMitZusatzWechseln. Callers that move the level just for a placement or a drawing
        // must therefore set the former one again, on the error path too.
        TField& F = Z.tblBuchung.FieldByName(S("PlanungNr"));
        if (F.AsInteger() != E)
            F.SetAsInteger(E);
    }
    // The plan records of (booking, level, tooth) that fit go; the plan
    // table is ranged back to the booking's level afterwards.
    template <class Bedingung>
    int SaetzeLoeschen(int Stufe, int Zahn, Bedingung Passt) const
    {
        TTable& P = Z.tblPlanung;
        if (!P.Active())
            return 0;
        // An open edit is stored before the range is set, because ranging moves the cursor away
        // from the edited row.
        if (InBearbeitung(P))
            P.Post();
        // The same key as lower and upper bound limits the loop to one tooth on one level of this
        // booking. Passt is asked with the plan table standing on the record in question, which
        // SymbolKuerzel relies on.
        const QVariantList Schluessel{Z.GezeigteBuchung(), Stufe, Zahn};
        TLoserBereich Bereich(P, Schluessel, Schluessel);
        return ZeilenLoeschen(P, Passt);
    }
    int EbeneLoeschen(int Stufe) const
    {
        TTable& P = Z.tblPlanung;
        if (!P.Active())
            return 0;
        if (InBearbeitung(P))
            P.Post();
        // With the tooth left out of the key the range covers the whole level, jaws included.
        const QVariantList Schluessel{Z.GezeigteBuchung(), Stufe};
        TLoserBereich Bereich(P, Schluessel, Schluessel);
        return ZeilenLoeschen(P);
    }
    // The laboratory code of the current plan record's symbol.
    QString SymbolKuerzel() const
    {
        // Reads the row the plan table stands on, so it belongs inside a condition handed to
        // SaetzeLoeschen. A symbol missing from the catalogue gives an empty text.
        TabelleOeffnen(Z.tblJumSym);
        return Z.tblJumSym.Lookup(S("Counter"), Z.tblPlanung.FieldByName(S("Planung")).Value(), S("Planung"))
            .toString();
    }
    bool InZeilen(int Zahn, const QString& Kuerzel) const
    {
        for (int r = 1; r <= 3; ++r) {
            // Compared through ZKKuerzelGleich because a cell keeps four characters: a record with
            // a five-character code must still be recognised in its row, or it would be deleted as
            // no longer shown.
            const QString Zelle = Wert(ZKZeilenFeld(Zahn, r));
            if (!Zelle.isEmpty() && ZKKuerzelGleich(Zelle, Kuerzel))
                return true;
        }
        return false;
    }
    int ListenSymbol() const
    {
        const TTable& T = Z.tblJumSymZK;
        // Without a current row the result is 0, which matches none of the negative symbol numbers
        // the handlers test for.
        return T.Active() && !T.IsEmpty() && !T.Eof() ? T.FieldByName(S("Counter")).AsInteger() : 0;
    }
    bool ListeLeer() const
    {
        const TTable& T = Z.tblJumSymZK;
        return !T.Active() || T.IsEmpty() || T.Eof();
    }
};

void Melden(const QString& Text)
{
    ShowMessage(Text);
}

// The practice cells show calculated fields, which take no typed text: what
// a practice cell shows is kept here from its change notices, per session.
struct TPraxisText {
    // The cell name is kept with the text, so edZK111Exit can tell whether the text belongs to the
    // cell being left or to one used before.
    QString Zelle, Text;
};
QHash<const TPlanSitzung*, TPraxisText>& PraxisTexte()
{
    static QHash<const TPlanSitzung*, TPraxisText> Texte;
    return Texte;
}
}  // namespace

// ---------------------------------------------------------------------------
// Planning cells

void TPlanSitzung::edZK111Enter(const QString& Zelle)
{
    const TEingabe E{*this};
    const TZKBedeutung B = ZKZelle(Zelle);
    // Three things are remembered for later: the cell the pick list is to fill, the cell the old
    // values belong to, and the laboratory code that a refusal in edZK111Exit puts back.
    ZKPlanungsZelle = Zelle;
    ZKAlteZelle = Zelle;
    ZKAlterWert = E.Wert(E.Feld(Zelle));
    ZKAlterLaborWert = E.Wert(B.LaborFeld);
    if (tblJumSymZK.Active()) {
        // The list must be sorted by the kind of code the cell shows, since edZK111Change narrows
        // it with a prefix range on the current index.
        const QString Index = B.Art == TZKArt::Praxis ? S(".PlanungExport") : S(".Planung");
        if (tblJumSymZK.IndexName() != Index)
            tblJumSymZK.SetIndexName(Index);
    }
    // From a findings level the booking moves to the cross's level on entering a planning cell, so
    // that the chart drawn below shows the plan.
    if (tblBuchung.Active() && !tblBuchung.IsEmpty() && AktuelleEbene() <= 0)
        E.EbeneSetzen(ZahnkreuzPlanungNr);
    // grdPlanungenCalcCellColors reads this number to mark the list symbols that are not permitted
    // on the tooth.
    ZahnkreuzZahn = B.Zahn;
    ZahnschemaNeuZeichnen();
    KopfbereichAnpassen();
    ImgZSClick();
    // Called by hand to bring the list to the code already in the cell. It also sets ZKGetippt, so
    // the mark has to be cleared after this call; otherwise merely passing through a cell would
    // place its code again.
    edZK111Change(Zelle, E.Wert(E.Feld(Zelle)));
    ZKGetippt = false;
    Anzeige.Melden();
}

void TPlanSitzung::edZK111Change(const QString& Zelle, const QString& Eingabe)
{
    // Recorded before the mode is tested: a practice cell also changes when the program computes
    // it, and that text is what edZK111Exit needs later.
    if (ZKZelle(Zelle).Art == TZKArt::Praxis)
        PraxisTexte()[this] = {Zelle, Eingabe};
    if (!tblZahnkreuz.Active() || ZahnkreuzSchreibModus > 0 || !tblJumSymZK.Active())
        return;
    ZKGetippt = true;
    // Typing narrows the list to the codes that begin with the text, and its first match is what
    // leaving the cell completes to. An emptied cell shows the whole list again.
    if (!Eingabe.isEmpty()) {
        tblJumSymZK.SetPrefixRange({}, Eingabe);
    } else {
        tblJumSymZK.CancelRange();
        tblJumSymZK.First();
    }
}

TTastenErgebnis TPlanSitzung::edZK111KeyDown(const QString& Zelle, int Key, const QString& Eingabe)
{
    TTastenErgebnis R;
    const TEingabe E{*this};
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        // Return does not place the code itself. It moves the focus on, and leaving the cell does
        // the work in edZK111Exit.
        R.Aktion = TTastenAktion::FokusWeiter;
        R.Verbraucht = true;
        return R;
    }
    if (Key == Qt::Key_Down || Key == Qt::Key_Up) {
        R.Verbraucht = true;
        if (tblJumSymZK.Active() && !tblJumSymZK.IsEmpty()) {
            const char* Spalte = ZKZelle(Zelle).Art == TZKArt::Praxis ? "PlanungExport" : "Planung";
            const bool Runter = Key == Qt::Key_Down;
            // Whether the list stood at its edge before the step. A step that only now reaches the
            // edge found no further row and needs no check. A step down tried from the end is
            // checked: ListenText is empty there, so typed text leads to the warning and a step
            // back.
            const bool Rand = Runter ? tblJumSymZK.Eof() : tblJumSymZK.Bof();
            Runter ? tblJumSymZK.Next() : tblJumSymZK.Prior();
            const bool Bewegt = !(Runter ? tblJumSymZK.Eof() : tblJumSymZK.Bof()) || Rand;
            // The arrow keys stay among the codes that begin with the typed text: with "k" typed,
            // a step onto a code beginning with m sounds the warning and is taken back.
            if (Bewegt && !ListenText(tblJumSymZK, Spalte).startsWith(Eingabe, Qt::CaseInsensitive)) {
                MessageBeep(TBeepKind::Warning);
                Runter ? tblJumSymZK.Prior() : tblJumSymZK.Next();
            }
        }
        if (tblZahnkreuz.Active())
            E.Bearbeiten();
        // Picking with the arrows changes no text, so the cell is marked as typed here; otherwise
        // edZK111Exit would ignore the row chosen.
        ZKGetippt = true;
        return R;
    }
    // The key is not used up, so the edit field still deletes the text. Here the row is just
    // opened and the cell marked, so that leaving it handles the removal.
    if (Key == Qt::Key_Delete && tblZahnkreuz.Active()) {
        E.Bearbeiten();
        ZKGetippt = true;
    }
    return R;
}

void TPlanSitzung::edZK111Exit(const QString& Zelle, bool ListeAktiv)
{
    // When the focus goes to the pick list the entry stays open: the list is about to fill this
    // cell, and grdPlanungenDblClick calls this handler again afterwards.
    if (ListeAktiv || !tblZahnkreuz.Active() || !InBearbeitung(tblZahnkreuz) || !ZKGetippt)
        return;
    // Cleared before any work starts, so a further exit caused by a message or a change of focus
    // below does not process the same entry twice.
    ZKGetippt = false;
    const TEingabe E{*this};
    const TZKBedeutung B = ZKZelle(Zelle);
    if (B.Art != TZKArt::Labor && B.Art != TZKArt::Kiefer && B.Art != TZKArt::Praxis)
        return;
    const QString Feld = E.Feld(Zelle);
    const bool Praxis = B.Art == TZKArt::Praxis;
    const auto Gezeigt = PraxisTexte().constFind(this);
    // A practice field is calculated and cannot hold typed text, so the text comes from the last
    // change notice, provided it was for this cell. Otherwise the value in the field counts.
    const QString Wert = Praxis && Gezeigt != PraxisTexte().cend() && Gezeigt->Zelle == Zelle ? Gezeigt->Text
                                                                                            : E.Wert(Feld);
    const int T = B.Zahn;
    const int L = E.L();

    // What the cell and its laboratory field held when it was entered.
    const bool AltBekannt = ZKAlteZelle == Zelle;
    // If the remembered values belong to another cell there is nothing to go back to, and a
    // refusal then leaves the cell empty.
    const QString AlterLaborWert = AltBekannt ? ZKAlterLaborWert : QString();

    if (Wert.isEmpty()) {
        // For a practice cell this empties the laboratory field behind it, from which the practice
        // code is calculated.
        E.Setzen(B.LaborFeld, QString());
        bool AlleLeer = true;
        for (int r = 1; r <= 3; ++r)
            AlleLeer = AlleLeer && E.Wert(ZKZeilenFeld(T, r)).isEmpty();
        // With the last row emptied, the tooth's whole plan on this level goes, by the same path
        // as the menu command, which also clears the rows and redraws the chart.
        if (AlleLeer) {
            puZKZahnSymboleLoeschenClick(Zelle);
            ZKAlteZelle.clear();
            return;
        }
        // Removes the records whose code no row shows any more. With K, M and T in the rows and M
        // emptied, the records of K and T stay and that of M goes. A code still standing in
        // another row keeps its records.
        const int Geloescht = E.SaetzeLoeschen(L, T, [&] { return !E.InZeilen(T, E.SymbolKuerzel()); });
        if (Geloescht > 0 && tblPlanung.Active())
            tblPlanung.Refresh();
        E.PostenUndBearbeiten();
        // The rows close up in one pass.
        const QString Z1 = ZKZeilenFeld(T, 1), Z2 = ZKZeilenFeld(T, 2), Z3 = ZKZeilenFeld(T, 3);
        // With row 1 emptied and M and T below it, M moves up to row 1 and then T to row 2,
        // leaving row 3 free for the next code.
        if (E.Wert(Z1).isEmpty() && !E.Wert(Z2).isEmpty()) {
            E.Setzen(Z1, E.Wert(Z2));
            E.Setzen(Z2, QString());
        }
        if (E.Wert(Z2).isEmpty() && !E.Wert(Z3).isEmpty()) {
            E.Setzen(Z2, E.Wert(Z3));
            E.Setzen(Z3, QString());
        }
        ZahnkreuzPraxisKuerzel();
        E.Posten();
        ZKAlteZelle.clear();
        ZahnschemaNeuZeichnen();
        ImgZSClick();
        Anzeige.Melden();
        return;
    }

    // A refused code leaves the tooth's records and puts the cell back.
    auto Ablehnen = [&](const QString& Meldung) {
        // An empty message means that the placement itself refused. The laboratory field is put
        // back in either case; a practice cell follows from it through ZahnkreuzPraxisKuerzel, and
        // the focus returns to the cell.
        if (!Meldung.isEmpty())
            Melden(Meldung);
        E.Setzen(B.LaborFeld, AlterLaborWert);
        ZahnkreuzPraxisKuerzel();
        E.Posten();
        E.FokusZurueck(Zelle);
        Anzeige.Melden();
    };

    // Models and articulators go on a jaw only, and a jaw takes nothing else.
    const int Symbol = E.ListenSymbol();
    if (!E.ListeLeer()) {
        if (IstKiefer(T) && Symbol != -4 && Symbol != -7)
            return Ablehnen(S("Unter OK bzw. UK können nur Modelle bzw. Artikulatoren eingetragen werden."));
        if (Symbol == -4 && !IstKiefer(T))
            return Ablehnen(S("Modelle können nur unter OK bzw. UK eintragen werden."));
        if (Symbol == -7 && !IstKiefer(T))
            return Ablehnen(S("Artikulatoren können nur unter OK bzw. UK eintragen werden."));
    }

    // The code: the typed beginning completed to the list's code.
    const QString Code = ListenText(tblJumSymZK, Praxis ? "PlanungExport" : "Planung");
    // Practice codes must match exactly, while laboratory codes are compared as the four
    // characters a cell keeps. If they differ, the typed text still counts as a beginning in
    // either case: "k" is accepted when the current list row starts with K.
    const bool Gleich = !E.ListeLeer() && (Praxis ? Code == Wert : ZKKuerzelGleich(Code, Wert));
    if (!Gleich) {
        if (E.ListeLeer() || !Code.startsWith(Wert, Qt::CaseInsensitive))
            return Ablehnen((Praxis ? S("Praxis-Planung nicht gefunden: ") : S("Labor-Planung nicht gefunden: ")) +
                            Wert);
        // Only a laboratory or jaw cell takes the completed code itself. For a practice cell the
        // laboratory code of the same list row is written further down.
        if (!Praxis)
            E.Setzen(Feld, Code);
    }
    const QString Labor = ListenText(tblJumSymZK, "Planung");
    if (Praxis)
        E.Setzen(B.LaborFeld, Labor);

    // Clean-up and placement in one transaction: a refused placement keeps
    // the tooth's records.
    const int Gespeichert = E.Ebene();
    bool Gesetzt = false;
    bool Geaendert = false;
    {
        TTransactionScope Scope(*tblPlanung.DatabaseObject());
        try {
            // The row already holds the new code here. If K was replaced by M, the record of K is
            // in no row and goes, which also asks for a redraw. An existing record of M goes as
            // well, because the placement creates it anew and would otherwise double it.
            E.SaetzeLoeschen(L, T, [&] {
                const QString K = E.SymbolKuerzel();
                if (!E.InZeilen(T, K)) {
                    Geaendert = true;
                    return true;
                }
                return ZKKuerzelGleich(Labor, K);
            });
            if (tblPlanung.Active())
                tblPlanung.Refresh();
            // On a findings level the code would be stored as a finding, so for the placement the
            // booking moves to the level the cross shows.
            E.EbeneSetzen(Gespeichert == 0 || Gespeichert == 100 ? ZahnkreuzPlanungNr : Gespeichert);
            Gesetzt = ZKPlanungSetzen(T);
            if (Gesetzt)
                Scope.Commit();
        } catch (...) {
            // A failure while putting things back is swallowed, so that the original error is the
            // one passed on.
            try {
                E.EbeneSetzen(Gespeichert);
                if (tblPlanung.Active())
                    tblPlanung.Refresh();
            } catch (...) {
            }
            throw;
        }
    }
    // Read again once the transaction has ended, so the plan table shows the stored result or,
    // after a refusal, the records as they were.
    if (tblPlanung.Active())
        tblPlanung.Refresh();
    if (Gesetzt) {
        E.PostenUndBearbeiten();
        if (Geaendert)
            ZahnschemaNeuZeichnen();
        ImgZSClick();
        E.EbeneSetzen(Gespeichert);
        // The accepted code becomes the value to go back to: a second, refused entry in the same
        // cell restores this one and not the code from before.
        ZKAlteZelle = Zelle;
        ZKAlterWert = E.Wert(Feld);
        ZKAlterLaborWert = E.Wert(B.LaborFeld);
        // For these symbols the typed row need not match the records, as models and articulators
        // go through a dialog of their own. The cross is therefore rebuilt from the plan records.
        if (Symbol == -4 || Symbol == -7 || Symbol == -1)
            tshZahnkreuzEnter();
        ZahnkreuzPraxisKuerzel();
        Anzeige.Melden();
        return;
    }
    E.EbeneSetzen(Gespeichert);
    Ablehnen(QString());
}

// ---------------------------------------------------------------------------
// The placement behind a cell

bool TPlanSitzung::ZKPlanungSetzen(int Zahn)
{
    const TEingabe E{*this};
    if (!GzsDB || E.ListeLeer())
        return false;
    // The symbol's values are copied out of the list before the group and symbol presses below, so
    // the placement does not depend on where those leave the list.
    const int Counter = tblJumSymZK.FieldByName(S("Counter")).AsInteger();
    const int Gruppe = tblJumSymZK.FieldByName(S("Gruppe")).AsInteger();
    const QString Planung = tblJumSymZK.FieldByName(S("Planung")).AsString();
    const QString PlanungExport = tblJumSymZK.FieldByName(S("PlanungExport")).AsString();
    const TField* DefektFeld = tblJumSymZK.FindField(S("Defekt"));
    const int Defekt = DefektFeld ? DefektFeld->AsInteger() : 0;

    TTable& G = GzsDB->tblGruppe;
    TTable& Sy = GzsDB->tblJumSymb;
    // The main window's group and symbol tables are borrowed for the placement. Their record,
    // order and master link are noted here, with 0 standing for no record to return to.
    const int GruppeSatz = G.Active() && !G.IsEmpty() ? G.RecNo() : 0;
    const QString SymbolIndex = Sy.IndexFieldNames();
    TDataSource* SymbolMaster = Sy.MasterSource();
    const QString SymbolMasterFelder = Sy.MasterFields();
    const int SymbolSatz = Sy.Active() && !Sy.IsEmpty() ? Sy.RecNo() : 0;
    const int GewaehlteVorher = GewaehlteGruppe;

    // Order and master link come back before the record, because a record number counts within the
    // rows these two leave visible. Errors are swallowed, so that the clean-up cannot hide the
    // result or the error of the placement.
    auto Zurueck = [&] {
        try {
            if (G.Active() && GruppeSatz > 0)
                G.SetRecNo(GruppeSatz);
            if (Sy.IndexFieldNames() != SymbolIndex)
                Sy.SetIndexFieldNames(SymbolIndex);
            Sy.SetMasterFields(SymbolMasterFelder);
            Sy.SetMasterSource(SymbolMaster);
            if (Sy.Active() && SymbolSatz > 0 && !Sy.IsEmpty())
                Sy.SetRecNo(SymbolSatz);
        } catch (...) {
        }
        GewaehlteGruppe = GewaehlteVorher;
        ZKPlanungsZahn = 0;
    };

    bool Ergebnis = true;
    try {
        // The group of the symbol chosen on the bar, as a press of its button.
        TabelleOeffnen(G);
        G.Locate(S("Counter"), Gruppe, {});
        // The tooth is set for the duration of the group press alone; afterwards it is 0 again, so
        // that a later press by the user is not taken for one from the cross.
        ZKPlanungsZahn = Zahn;
        const int Knopf = GruppenKnopf(Gruppe);
        if (Knopf >= 0) {
            // One button is down and all others are up, as if the user had pressed the group on
            // the bar.
            for (int i = 0; i < tbGruppePhoto.Count(); ++i)
                tbGruppePhoto.Knoepfe[size_t(i)].Down = i == Knopf;
            tbGruppePhotoButtonClick(false, Knopf);
        } else {
            G.Locate(S("Counter"), Gruppe, {});
        }
        ZKPlanungsZahn = 0;
        // The symbol among the group's symbols.
        if (Sy.Active())
            for (Sy.First(); !Sy.Eof() && Sy.FieldByName(S("Planung")).AsString() != Planung; Sy.Next()) {
            }
        // Models and articulators: the group press offered the model dialog.
        if (Counter == -4 || Counter == -7) {
            Zurueck();
            // Reported as placed without a call of PlanungSetzen. The callers rebuild the cross
            // for these symbols, which brings in whatever the dialog stored.
            return true;
        }
        // The symbol button is pressed on planning levels only; a finding, entered with the
        // booking on the findings level, goes straight to the placement. If the search above ran
        // to the end, no button is pressed either.
        const int Ebene = E.Ebene();
        if (Ebene >= 1 && Ebene <= 99 && Sy.Active() && !Sy.Eof()) {
            const int SymbolKnopf = SichtbarerSymbolKnopf();
            if (SymbolKnopf >= 0) {
                GewaehlteGruppe = Gruppe;
                tbJumboPhotoButtonClick(false, SymbolKnopf);
            }
            Anzeige.tbJumbo.Tag = 0;
        }
        DefektVorgabe = 0;
        ExportVorgabe.clear();

        // Without the master link the table is no longer limited to one group, so the symbol is
        // found by its number wherever it belongs. ErlaubteZaehneSetzen and PlanungSetzen run
        // after this search and with the table standing on that symbol.
        Sy.SetMasterSource(nullptr);
        Sy.SetIndexFieldNames(S("Counter"));
        TabelleOeffnen(Sy);
        Sy.FindKey({Counter});
        ErlaubteZaehneSetzen();
        // The defect value goes along for findings alone. From a planning cell it stays at the 0
        // set above.
        if (ZahnkreuzBefundEingabe)
            DefektVorgabe = Defekt;
        ExportVorgabe = PlanungExport;
        Ergebnis = PlanungSetzen(Zahn);
    } catch (...) {
        Zurueck();
        throw;
    }
    Zurueck();
    return Ergebnis;
}

// ---------------------------------------------------------------------------
// Findings cells

void TPlanSitzung::edZK11BEnter(const QString& Zelle)
{
    const TEingabe E{*this};
    ZKBefundZelle = Zelle;
    if (tblJumSymZK.Active()) {
        // A practice cell may have left the list sorted by practice codes and narrowed to a
        // prefix; both are undone, since findings look symbols up by their laboratory code.
        if (tblJumSymZK.IndexName() != S(".Planung"))
            tblJumSymZK.SetIndexName(S(".Planung"));
        tblJumSymZK.CancelRange();
    }
    edZK11BChange(Zelle, E.Wert(E.Feld(Zelle)));
    // edZK11BChange has just set the mark. It is cleared for a plain visit, but stays when
    // grdBefundDblClick filled the cell, because leaving the cell must then place the finding.
    // Reading the flag also resets it, so it counts for one entry.
    ZKGetippt = std::exchange(ZKBefundAusListe, false);
}

void TPlanSitzung::edZK11BChange(const QString&, const QString& Eingabe)
{
    if (!tblZahnkreuz.Active() || ZahnkreuzSchreibModus > 0 || !tblBefundZK.Active())
        return;
    ZKGetippt = true;
    // The findings list moves to the nearest code and is not narrowed, so all its rows stay in
    // view, unlike the planning list.
    if (!Eingabe.isEmpty())
        tblBefundZK.FindNearest({Eingabe.toLower()});
    else
        tblBefundZK.First();
}

TTastenErgebnis TPlanSitzung::edZK11BKeyDown(const QString& Zelle, int Key, TShiftState Shift,
                                             const QString& Eingabe)
{
    TTastenErgebnis R;
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        R.Verbraucht = true;
        // Shift and Return goes back one cell. The cell edZK18B is the first of the row, so there
        // the key is used up without a move.
        if (!(Shift & ssShift))
            R.Aktion = TTastenAktion::FokusWeiter;
        else if (Zelle != S("edZK18B"))
            R.Aktion = TTastenAktion::FokusZurueck;
        return R;
    }
    if (Key == Qt::Key_Down || Key == Qt::Key_Up) {
        R.Verbraucht = true;
        TTable& L = tblBefundZK;
        if (L.Active() && !L.IsEmpty()) {
            const bool Runter = Key == Qt::Key_Down;
            // The same rule at the edge as in edZK111KeyDown, here with the practice codes in the
            // field Export, which findings cells hold.
            const bool Rand = Runter ? L.Eof() : L.Bof();
            Runter ? L.Next() : L.Prior();
            const bool Bewegt = !(Runter ? L.Eof() : L.Bof()) || Rand;
            if (Bewegt && !ListenText(L, "Export").startsWith(Eingabe, Qt::CaseInsensitive)) {
                MessageBeep(TBeepKind::Warning);
                Runter ? L.Prior() : L.Next();
            }
        }
        ZKGetippt = true;
    }
    return R;
}

// Turns the letters A to Z into small ones while typing, as findings are written. Umlauts, digits
// and control keys pass unchanged.
QChar TPlanSitzung::edZK18BKeyPress(QChar Key)
{
    if (Key >= QLatin1Char('A') && Key <= QLatin1Char('Z'))
        return Key.toLower();
    return Key;
}

void TPlanSitzung::edZK18BMouseUp(const QString& Zelle)
{
    const TEingabe E{*this};
    const int Befund = BefundEbene();
    if (!tblBuchung.Active() || tblBuchung.IsEmpty() || E.Ebene() == Befund)
        return;
    const int Gespeichert = E.Ebene();
    {
        // The booking stands on the findings level just long enough to draw the chart picture from
        // it. Mode 1 keeps the cells' change handlers quiet meanwhile, and the former level
        // returns even if the drawing fails.
        TSchreibModus M(ZahnkreuzSchreibModus, 1);
        E.EbeneSetzen(Befund);
        try {
            ZahnschemaNeuZeichnen();
            KopfbereichAnpassen();
            ImgZSClick();
        } catch (...) {
            E.EbeneSetzen(Gespeichert);
            throw;
        }
        E.EbeneSetzen(Gespeichert);
    }
    E.FokusZurueck(Zelle);
    // Moves the findings list to the cell's code. Since this call also marks the cell as typed,
    // the mark is taken back in the next line: a click is no entry.
    edZK11BChange(Zelle, E.Wert(E.Feld(Zelle)));
    ZKGetippt = false;
    Anzeige.Melden();
}

void TPlanSitzung::edZK11BExit(const QString& Zelle)
{
    if (!tblZahnkreuz.Active() || !InBearbeitung(tblZahnkreuz) || !ZKGetippt)
        return;
    ZKGetippt = false;
    const TEingabe E{*this};
    const TZKBedeutung B = ZKZelle(Zelle);
    if (B.Art != TZKArt::Befund)
        return;
    const QString Feld = E.Feld(Zelle);
    const QString Wert = E.Wert(Feld);
    const int T = B.Zahn;
    const int Befund = BefundEbene();

    // A refused finding empties its cell, whereas a refused planning code gets its former value
    // back. The tooth's plan records are not touched here.
    auto Leeren = [&](const QString& Meldung) {
        if (!Meldung.isEmpty())
            Melden(Meldung);
        E.Setzen(Feld, QString());
        E.Posten();
        E.FokusZurueck(Zelle);
        Anzeige.Melden();
    };

    if (Wert.isEmpty()) {
        if (E.Wert(ZKBefundFeld(T)).isEmpty()) {
            // An emptied cell removes all findings records of the tooth. BefundGeaendert then
            // makes tshZahnkreuzExit leave the booking on level 0.
            const int Geloescht = E.SaetzeLoeschen(Befund, T, [] { return true; });
            if (Geloescht > 0)
                BefundGeaendert = true;
            if (tblPlanung.Active())
                tblPlanung.Refresh();
            ZahnschemaNeuZeichnen();
            ImgZSClick();
        }
        E.Posten();
        Anzeige.Melden();
        return;
    }
    // Comes after the branch for an empty cell, so findings on a jaw can be removed here but not
    // entered.
    if (IstKiefer(T))
        return Leeren(S("Unter OK bzw. UK kann zur Zeit noch nichts eingetragen werden."));
    const QString Export = ListenText(tblBefundZK, "Export");
    // A full match in any case leaves the cell as typed. A mere beginning is completed to the
    // list's code in small letters; anything else is refused.
    if (Export.isEmpty() || Export.compare(Wert, Qt::CaseInsensitive) != 0) {
        if (Export.isEmpty() || !Export.startsWith(Wert, Qt::CaseInsensitive))
            return Leeren(S("Befund nicht gefunden: ") + Wert);
        E.Setzen(Feld, KuerzelKleinschreiben(Export));
        E.Posten();
    }

    const int Gespeichert = E.Ebene();
    // The filter that hides symbols goes back on at the end if the booking stood on a planning
    // level. The search below needs it off, or a hidden symbol could not be found for a finding.
    const bool Filtern = Gespeichert >= 1 && Gespeichert <= 99;
    const QString Code = ListenText(tblBefundZK, "Planung");
    E.EbeneSetzen(Befund);
    tblJumSymZK.SetFiltered(false);
    // While this is set, ZKPlanungSetzen hands the symbol's defect value to the placement.
    TFlagSetzen Eingabe(ZahnkreuzBefundEingabe);
    bool Gefunden = false;
    if (tblJumSymZK.Active()) {
        if (tblJumSymZK.IndexName() != S(".Planung"))
            tblJumSymZK.SetIndexName(S(".Planung"));
        tblJumSymZK.CancelRange();
        // The findings list gives the laboratory code, and the symbol list must stand on that
        // symbol, because ZKPlanungSetzen places the current list row. If the code is not found,
        // the cell is emptied at the end like a refused one.
        Gefunden = tblJumSymZK.FindKey({Code});
    }
    if (!Gefunden)
        Melden(S("Symbol nicht gefunden : >") + Code + S("<"));
    bool Gesetzt = false;
    try {
        Gesetzt = Gefunden && ZKPlanungSetzen(T);
    } catch (...) {
        E.EbeneSetzen(Gespeichert);
        if (Filtern)
            tblJumSymZK.SetFiltered(true);
        throw;
    }
    if (Gesetzt) {
        // Set after a successful placement only, with the same effect on leaving the tab as a
        // removed finding.
        BefundGeaendert = true;
        E.Posten();
        ImgZSClick();
        E.EbeneSetzen(Gespeichert);
        const int Symbol = E.ListenSymbol();
        if (Symbol == -4 || Symbol == -7 || Symbol == -1)
            tshZahnkreuzEnter();
        if (Filtern)
            tblJumSymZK.SetFiltered(true);
        Anzeige.Melden();
        return;
    }
    // The level goes back before the cell is emptied, so the message to the form at the end of
    // Leeren already finds the booking where the user had it.
    E.EbeneSetzen(Gespeichert);
    Leeren(QString());
    if (Filtern)
        tblJumSymZK.SetFiltered(true);
}

// ---------------------------------------------------------------------------
// Pick lists

namespace {

// A pick list shows which cell it fills while it has the focus.
void ListeBetreten(TPlanAnzeige& A, const QString& Zelle)
{
    A.Zahnkreuz.Markiert = Zelle;
    A.Melden();
}

void ListeVerlassen(TPlanAnzeige& A, const QString& Zelle)
{
    // Cleared only if the mark is still this list's own. When the focus passes straight to the
    // other list, that one may already have marked its cell.
    if (A.Zahnkreuz.Markiert == Zelle)
        A.Zahnkreuz.Markiert.clear();
    A.Melden();
}

// After a list filled a cell the focus goes back to it, one step on.
void ZelleWeiter(TPlanAnzeige& A, const QString& Zelle)
{
    A.Zahnkreuz.FokusZelle = Zelle;
    // The step on makes the form leave the cell again, which runs its exit handler. For a finding
    // picked from the list this is what places it.
    A.Zahnkreuz.FokusSchritt = 1;
    A.Melden();
}

// Enter in a pick list takes the entry as a double click does.
TTastenErgebnis ListenTaste(int Key, const std::function<void()>& Uebernehmen)
{
    TTastenErgebnis R;
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Uebernehmen();
        R.Verbraucht = true;
    }
    return R;
}

}  // namespace

void TPlanSitzung::grdPlanungenEnter()
{
    ListeBetreten(Anzeige, ZKPlanungsZelle);
}

void TPlanSitzung::grdPlanungenExit()
{
    ListeVerlassen(Anzeige, ZKPlanungsZelle);
}

void TPlanSitzung::grdBefundEnter()
{
    ListeBetreten(Anzeige, ZKBefundZelle);
}

void TPlanSitzung::grdBefundExit()
{
    ListeVerlassen(Anzeige, ZKBefundZelle);
}

void TPlanSitzung::grdPlanungenDblClick()
{
    // Until a planning cell has been entered the list has no target, so a double click only sounds
    // the warning.
    if (ZKPlanungsZelle.isEmpty() || !tblZahnkreuz.Active()) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    const TEingabe E{*this};
    // Copied, because the placement below can enter cells and so change ZKPlanungsZelle while this
    // handler still works with the old one.
    const QString Zelle = ZKPlanungsZelle;
    const TZKBedeutung B = ZKZelle(Zelle);
    const QString Feld = E.Feld(Zelle);
    {
        // Mode 2 also stops the calculation of practice codes, which is done once at the end,
        // outside this block, after the row has settled.
        TSchreibModus M(ZahnkreuzSchreibModus, 2);
        E.FokusZurueck(Zelle);
        // After an emptied cell the remembered values are void. They are taken again before the
        // list overwrites the cell, so a refusal can restore what stood there.
        if (ZKAlteZelle != Zelle) {
            ZKAlteZelle = Zelle;
            ZKAlterWert = E.Wert(Feld);
            ZKAlterLaborWert = E.Wert(B.LaborFeld);
        }
        E.Bearbeiten();
        if (B.Art == TZKArt::Praxis) {
            // The practice cell shows a calculated field, so the laboratory code is written behind
            // it. The practice code goes into the kept text, from which edZK111Exit reads the
            // entry.
            Schreiben(tblZahnkreuz, B.LaborFeld, ListenText(tblJumSymZK, "Planung"));
            PraxisTexte()[this] = {Zelle, ListenText(tblJumSymZK, "PlanungExport")};
        } else {
            Schreiben(tblZahnkreuz, Feld, ListenText(tblJumSymZK, "Planung"));
        }
        // Without this mark edZK111Exit would return at once and the chosen symbol would stand in
        // the cell without a plan record.
        ZKGetippt = true;
        edZK111Exit(Zelle);
        E.Bearbeiten();
    }
    ZahnkreuzPraxisKuerzel();
    E.Posten();
    ZelleWeiter(Anzeige, Zelle);
}

void TPlanSitzung::grdBefundDblClick()
{
    if (ZKBefundZelle.isEmpty() || !tblZahnkreuz.Active()) {
        MessageBeep(TBeepKind::Warning);
        return;
    }
    const TEingabe E{*this};
    // Only the cell is filled here. The record is made when the focus, given back below, leaves
    // the cell and edZK11BExit runs with the mark kept by ZKBefundAusListe.
    E.Setzen(E.Feld(ZKBefundZelle), KuerzelKleinschreiben(ListenText(tblBefundZK, "Export")));
    ZKGetippt = ZKBefundAusListe = true;
    ZelleWeiter(Anzeige, ZKBefundZelle);
}

TTastenErgebnis TPlanSitzung::grdPlanungenKeyDown(int Key)
{
    return ListenTaste(Key, [this] { grdPlanungenDblClick(); });
}

TTastenErgebnis TPlanSitzung::grdBefundKeyDown(int Key)
{
    return ListenTaste(Key, [this] { grdBefundDblClick(); });
}

// ---------------------------------------------------------------------------
// Menu of the cross

void TPlanSitzung::puZahnkreuzPopup(const QString& Komponente)
{
    // The menu commands come without a cell, so the one the menu was opened on is kept for them.
    ZKPopupKomponente = Komponente;
    const TZKBedeutung B = ZKZelle(Komponente);
    TZahnkreuzAnzeige& Z = Anzeige.Zahnkreuz;
    Z.MenueBefund = B.Art == TZKArt::Befund;
    // A tooth number has no cell behind it: the tooth commands need one.
    Z.MenueZahnBefehle = B.Art != TZKArt::Keine;
    Z.MenueAbrechnung = frmMain && frmMain->tblParam.Active() && !frmMain->tblParam.IsEmpty() &&
                        frmMain->tblParam.FindField(S("AbrechnungsAssistent")) &&
                        frmMain->tblParam.FieldByName(S("AbrechnungsAssistent")).AsBoolean();
    Anzeige.Melden();
}

void TPlanSitzung::puZKZahnSymboleLoeschenClick(const QString& Zelle)
{
    // The menu calls this with an empty name and means the cell it was opened on; edZK111Exit
    // passes the cell just emptied.
    const QString Ziel = Zelle.isEmpty() ? ZKPopupKomponente : Zelle;
    const TZKBedeutung B = ZKZelle(Ziel);
    if (B.Art == TZKArt::Keine || !tblZahnkreuz.Active())
        return;
    const TEingabe E{*this};
    const int T = B.Zahn;
    // A findings cell loses its finding alone. Any other cell stands for the whole tooth or jaw on
    // the planning level, so all three rows go and not just the one clicked.
    if (B.Art == TZKArt::Befund) {
        E.Setzen(ZKBefundFeld(T), QString());
        E.Posten();
        E.SaetzeLoeschen(BefundEbene(), T, [] { return true; });
    } else {
        E.SaetzeLoeschen(E.L(), T, [] { return true; });
        for (int r = 1; r <= 3; ++r)
            E.Setzen(ZKZeilenFeld(T, r), QString());
        E.Posten();
    }
    if (tblPlanung.Active())
        tblPlanung.Refresh();
    ZahnschemaNeuZeichnen();
    ImgZSClick();
    ZahnkreuzPraxisKuerzel();
    E.Posten();
    Anzeige.Melden();
}

void TPlanSitzung::puZKZahnLoeschenClick()
{
    const TZKBedeutung B = ZKZelle(ZKPopupKomponente);
    if (B.Art == TZKArt::Keine || !tblZahnkreuz.Active())
        return;
    const TEingabe E{*this};
    const int T = B.Zahn;
    // This command clears the tooth on both levels, findings and plan, whichever of its cells was
    // clicked.
    E.SaetzeLoeschen(BefundEbene(), T, [] { return true; });
    E.SaetzeLoeschen(E.L(), T, [] { return true; });
    if (tblPlanung.Active())
        tblPlanung.Refresh();
    for (int r = 1; r <= 3; ++r)
        E.Setzen(ZKZeilenFeld(T, r), QString());
    E.Setzen(ZKBefundFeld(T), QString());
    E.Posten();
    ZahnschemaNeuZeichnen();
    ImgZSClick();
    ZahnkreuzPraxisKuerzel();
    E.Posten();
    Anzeige.Melden();
}

void TPlanSitzung::puZKSymboleLoeschenClick()
{
    if (!tblZahnkreuz.Active())
        return;
    const TEingabe E{*this};
    // The cell under the menu decides what is deleted: from a findings cell all findings of the
    // booking, from any other the plan. The question to the user changes with it.
    const bool Befund = ZKZelle(ZKPopupKomponente).Art == TZKArt::Befund;
    MessageBeep(TBeepKind::Warning);
    const QString Frage = Befund ? S("Möchten Sie wirklich den gesamten Befund löschen ?")
                                 : S("Möchten Sie wirklich alle Symbole löschen ?");
    if (MessageDlg(Frage, mtConfirmation, mbYes | mbCancel) != mrYes)
        return;
    Anzeige.Sanduhr = true;
    // The hourglass is taken back in a destructor, so it also goes when a deletion throws.
    struct Ende {
        TPlanSitzung& Z;
        ~Ende() { Z.Anzeige.Sanduhr = false; }
    } Sanduhr{*this};
    // The cells to empty: 34 for the findings, from 32 teeth and two jaws, or 102 for the plan
    // with its three rows each.
    QStringList Felder;
    for (int q = 1; q <= 4; ++q)
        for (int i = 1; i <= 8; ++i) {
            const int T = q * 10 + i;
            if (Befund)
                Felder << ZKBefundFeld(T);
            else
                for (int r = 1; r <= 3; ++r)
                    Felder << ZKZeilenFeld(T, r);
        }
    for (int Kiefer : {1, -1}) {
        if (Befund)
            Felder << ZKBefundFeld(Kiefer);
        else
            for (int r = 1; r <= 3; ++r)
                Felder << ZKZeilenFeld(Kiefer, r);
    }
    if (Befund) {
        for (const QString& F : Felder)
            E.Setzen(F, QString());
        E.Posten();
        E.FokusZurueck(S("edZK18B"));
        // One range over the whole findings level takes its records in a single pass, instead of
        // one deletion for each tooth.
        E.EbeneLoeschen(BefundEbene());
        if (tblPlanung.Active())
            tblPlanung.Refresh();
        ZahnschemaNeuZeichnen();
    } else {
        PlanungLeeren(false);
        for (const QString& F : Felder)
            E.Setzen(F, QString());
        E.Posten();
        E.FokusZurueck(S("edZK181"));
    }
    ImgZSClick();
    ZahnkreuzPraxisKuerzel();
    E.Posten();
    Anzeige.Melden();
}

void TPlanSitzung::puZKZahnkreuzLoeschenClick()
{
    if (!tblZahnkreuz.Active())
        return;
    const TEingabe E{*this};
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(S("Möchten Sie wirklich die gesamte Planung löschen ?"), mtConfirmation, mbYes | mbCancel) !=
        mrYes)
        return;
    Anzeige.Sanduhr = true;
    struct Ende {
        TPlanSitzung& Z;
        ~Ende() { Z.Anzeige.Sanduhr = false; }
    } Sanduhr{*this};
    PlanungLeeren(true);
    {
        TSchreibModus M(ZahnkreuzSchreibModus, std::max(ZahnkreuzSchreibModus, 1));
        E.Bearbeiten();
        // Clears the stored fields of the row, print fields included. Booking and level stay, as
        // they tie the row to its booking, and calculated fields are passed over because they
        // follow from the laboratory cells.
        for (int i = 0; i < tblZahnkreuz.FieldCount(); ++i) {
            TField& F = tblZahnkreuz.Fields(i);
            const QString Name = F.FieldName();
            if (F.FieldKind() != fkData || Name.compare(S("Buchung"), Qt::CaseInsensitive) == 0 ||
                Name.compare(S("PlanungNr"), Qt::CaseInsensitive) == 0)
                continue;
            F.Clear();
        }
    }
    E.Posten();
    E.FokusZurueck(S("edZK181"));
    ImgZSClick();
    ZahnkreuzPraxisKuerzel();
    E.Posten();
    Anzeige.Melden();
}

// ---------------------------------------------------------------------------
// The catalogue editor on a list row

namespace {
// No current row is told apart from a number: the editor then gets no preset for this value
// instead of a 0.
std::optional<int> Zeile(const TTable& T, const char* Feld = "Counter")
{
    if (!T.Active() || T.IsEmpty() || T.Eof())
        return std::nullopt;
    return T.FieldByName(QLatin1String(Feld)).AsInteger();
}
}  // namespace

void TPlanSitzung::cmZKPlanungClick()
{
    if (!RechtPruefen(S("ZLJumbos"), true))
        return;
    TSymbolEditorVorgaben V;
    V.CaptionZusatz = ActiveLabSuffix;
    V.AusblendenSichtbar = !ActiveLabSuffix.isEmpty();
    V.BildFeld = S("PhotoBild");
    V.Nummer = EditorNummer;
    V.Gruppe = Zeile(tblJumSymZK, "Gruppe");
    if (GzsDB)
        V.KoTr = Zeile(GzsDB->tblKoTr);
    V.Symbol = Zeile(tblJumSymZK);
    V.Befund = Zeile(tblBefundZK);
    V.Eingeschraenkt = !RechtPruefen(S("Kunden"), false);
    Dialoge.Zeigen(S("TfrmSymbole"), [&V](TPlanDialog& Dialog) {
        // The presets are handed over before the editor is shown, so that it opens on the symbol,
        // group and finding the lists stand on.
        if (auto* Editor = dynamic_cast<TSymbolEditorDialog*>(&Dialog))
            Editor->Vorbereiten(V);
    });
    // The editor may have changed codes or symbols, so the list is read again and the cross
    // rebuilt from the plan records, which hold symbol numbers and not codes.
    if (tblJumSymZK.Active())
        tblJumSymZK.Refresh();
    tshZahnkreuzEnter();
    Anzeige.Melden();
}

void TPlanSitzung::cmZKBefundClick()
{
    if (!RechtPruefen(S("ZLJumbos"), true))
        return;
    TSymbolEditorVorgaben V;
    V.CaptionZusatz = ActiveLabSuffix;
    V.AusblendenSichtbar = !ActiveLabSuffix.isEmpty();
    V.BildFeld = S("PhotoBild");
    V.Nummer = EditorNummer;
    // The same editor as in cmZKPlanungClick, but opened on the page ksImportExport with the
    // practice code of the current finding and the focus on the translation.
    V.Seite = ksImportExport;
    V.Gruppe = Zeile(tblJumSymZK, "Gruppe");
    if (GzsDB)
        V.KoTr = Zeile(GzsDB->tblKoTr);
    V.Symbol = Zeile(tblJumSymZK);
    V.Befund = Zeile(tblBefundZK);
    if (tblBefundZK.Active() && !tblBefundZK.IsEmpty() && !tblBefundZK.Eof())
        V.TranslateExport = tblBefundZK.FieldByName(S("Export")).AsString();
    V.TranslateFokus = true;
    V.Eingeschraenkt = !RechtPruefen(S("Kunden"), false);
    Dialoge.Zeigen(S("TfrmSymbole"), [&V](TPlanDialog& Dialog) {
        if (auto* Editor = dynamic_cast<TSymbolEditorDialog*>(&Dialog))
            Editor->Vorbereiten(V);
    });
    if (tblBefundZK.Active())
        tblBefundZK.Refresh();
    tshZahnkreuzEnter();
    Anzeige.Melden();
}
