// The group, symbol and findings bars of the tab "Planung": they move the
// catalogue's group, symbol and jumbo rows that the placement reads, and mark
// the teeth the chosen jumbo may go on.
#include "plan/PlanSitzung.h"

#include "core/TGzsDB.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "plan/PlanCursor.h"

namespace {
// Fills the bars from the catalogue cursors and turns button clicks back into cursor positions. A
// button stores no key: its index means the n-th row shown, so filling and clicking must skip the
// same hidden rows. The cursors of groups, symbols and jumbos are shared state, and the rules for
// jaw and teeth read whatever row they stand on, so they run after each move. The caption "Zurück"
// on the first group button marks that the symbols of a group are open.
const QString Zurueck = QStringLiteral("Zurück");

QString Text(const TTable& T, const char* Feld)
{
    return T.Active() && !T.IsEmpty() ? T.FieldByName(QLatin1String(Feld)).AsString() : QString();
}

// A closed or empty table yields 0, so Versteckt reports such a table as not hidden.
int Zahl(const TTable& T, const char* Feld)
{
    return T.Active() && !T.IsEmpty() ? T.FieldByName(QLatin1String(Feld)).AsInteger() : 0;
}

bool Versteckt(const TTable& Symbole)
{
    return Zahl(Symbole, "Ausblenden") == 1 || Zahl(Symbole, "AlleAusblenden") == 1;
}

// Shown on the photo group bar: not hidden and not the findings group.
bool GruppeAufLeiste(const TTable& Gruppen)
{
    return Zahl(Gruppen, "Ausblenden") != 1 && Zahl(Gruppen, "Counter") != 15;
}

// Moves the group cursor to the Nr-th group the bar shows; false (at the end)
// when there are fewer.
bool ZurGezeigtenGruppe(TTable& G, int Nr)
{
    // Starts at -1 because the count rises before it is compared, and only on rows the bar shows.
    // With a hidden row followed by A and B, Nr 0 stops at A and Nr 1 at B.
    int Gezeigt = -1;
    for (G.First(); !G.Eof(); G.Next())
        if (GruppeAufLeiste(G) && ++Gezeigt == Nr)
            return true;
    return false;
}

}  // namespace

QImage LeistenGlyphe(TTable& T, const char* Feld, int Kante)
{
    TField* Blob = T.Active() && !T.IsEmpty() ? T.FindField(QLatin1String(Feld)) : nullptr;
    if (!Blob || Blob->IsNull())
        return {};
    // An unreadable picture costs the button only its glyph; the bar is still built.
    try {
        TBitmap Bild;
        UnzipBlobToBitmap(Bild, static_cast<TBlobField&>(*Blob), false);
        if (Bild.Image().isNull())
            return {};
        return Bild.Image().scaled(Kante, Kante, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } catch (const std::exception&) {
        return {};
    }
}

namespace {

bool GruppeSuchen(int Gruppe)
{
    return GzsDB->tblGruppe.Locate(QStringLiteral("Counter"), Gruppe, 0);
}

// Cursor back to default with pending messages run, at every way out.
class TSanduhr {
public:
    // Messages are processed right after the flag is set, so other handlers can run before the
    // caller's next line.
    explicit TSanduhr(TPlanSitzung& S) : Sitzung(S)
    {
        Sitzung.Anzeige.Sanduhr = true;
        Sitzung.NachrichtenVerarbeiten();
    }
    ~TSanduhr()
    {
        Sitzung.Anzeige.Sanduhr = false;
        // The destructor also runs while an exception unwinds the stack, where a second one
        // escaping would end the program.
        try {
            Sitzung.NachrichtenVerarbeiten();
        } catch (...) {
        }
    }
    TSanduhr(const TSanduhr&) = delete;
    TSanduhr& operator=(const TSanduhr&) = delete;

private:
    TPlanSitzung& Sitzung;
};
}  // namespace

void TPlanSitzung::KieferRegelSetzen()
{
    // Both values come from the current symbol row, so the cursor has to be in place before this
    // is called.
    const int Symbol = SymbolWert("Counter");
    const int Gruppe = SymbolWert("Gruppe");
    const bool Kiefer = Symbol == -4 || Symbol == -2 || Symbol == -1 || Symbol == -7 || Gruppe == 6 || Gruppe == 9;
    ZahnSchemaPhoto().SetKieferAllowed(Kiefer);
}

void TPlanSitzung::ErlaubteZaehneSetzen()
{
    if (!GzsDB || !Schema || !Schema->Active())
        return;
    TZahnschemaPhoto& Chart = ZahnSchemaPhoto();
    auto Privat = [](const TTable& T) { return T.Active() && !T.IsEmpty() && T.FieldByName(QStringLiteral("Privat")).AsBoolean(); };
    // With a private cost bearer the jumbo's tooth fields are not consulted: all 32 teeth, 11 to
    // 18 through 41 to 48, are allowed.
    if (Privat(GzsDB->tblKoTr) || Privat(GzsDB->tblKoTrPraxis)) {
        for (int Q = 1; Q <= 4; ++Q)
            for (int N = 1; N <= 8; ++N)
                Chart.SetZahnAllowed(Q * 10 + N, true);
        return;
    }
    const int Gruppe = SymbolWert("Gruppe");
    Chart.Abdingung = Gruppe != 5 && Gruppe != 8 && Gruppe != 12 && JumboWert("TeleskopFlag") > 0;
    // The level decides which set of fields applies: tooth 36 is read from "KpZahn36" on level 1
    // and from "Zahn36" on the others.
    const char* Vorsilbe = AktuelleEbene() == 1 ? "KpZahn" : "Zahn";
    const TTable& J = GzsDB->tblJumbo;
    const bool Jumbo = J.Active() && !J.IsEmpty();
    for (int Q = 1; Q <= 4; ++Q)
        for (int N = 1; N <= 8; ++N) {
            const int Zahn = Q * 10 + N;
            // Without a jumbo row, or when the field does not exist, the tooth is locked.
            TField* F = Jumbo ? J.FindField(QLatin1String(Vorsilbe) + QString::number(Zahn)) : nullptr;
            Chart.SetZahnAllowed(Zahn, F && F->AsBoolean());
        }
}

void TPlanSitzung::LeistenVorbereiten()
{
    GruppenLeistePhotoFuellen();
}

void TPlanSitzung::LeistenZuruecksetzen()
{
    Anzeige.sbxJumbo.Visible = false;
    Anzeige.tbJumbo.Tag = 0;
}

void TPlanSitzung::GruppenLeistePhotoFuellen()
{
    TZahnschemaPhoto& Chart = ZahnSchemaPhoto();
    // Nothing is selected once the bar is rebuilt, so all teeth and the jaws are locked until a
    // symbol is chosen.
    for (int Q = 1; Q <= 4; ++Q)
        for (int N = 1; N <= 8; ++N)
            Chart.SetZahnAllowed(Q * 10 + N, false);
    Chart.SetKieferAllowed(false);
    Anzeige.Sanduhr = true;
    sbxGruppeEingeklappt = false;
    Anzeige.SymbolGewaehlt = false;
    JumboGewaehlt = false;
    Anzeige.sbxJumbo.Visible = false;
    tbJumboPhoto.SetCount(0);

    if (GzsDB && GzsDB->tblGruppe.Active()) {
        TTable& G = GzsDB->tblGruppe;
        std::vector<TLeistenKnopf> Knoepfe;
        // The symbols, jumbos and lines of each group are not needed for
        // its button; they follow the first group, where the walk ends.
        const TOhneFolgen Still(G);
        for (G.First(); !G.Eof(); G.Next()) {
            if (!GruppeAufLeiste(G))
                continue;
            TLeistenKnopf K;
            K.Caption = Text(G, "Bezeichnung");
            K.Hint = Text(G, "Beschreibung");
            // The glyph leaves 6 pixels of the button height free: a height of 28 gives a square
            // of 22.
            K.Glyph = LeistenGlyphe(G, "PhotoBild", tbGruppePhoto.KnopfHoehe - 6);
            Knoepfe.push_back(K);
        }
        tbGruppePhoto.Knoepfe = std::move(Knoepfe);
        G.First();
    } else {
        tbGruppePhoto.SetCount(0);
    }
    Anzeige.Sanduhr = false;
    Anzeige.Melden();
}

void TPlanSitzung::SichtbaresSymbolWaehlen(int Index)
{
    if (!GzsDB)
        return;
    TTable& S = GzsDB->tblJumSymb;
    auto Ueberspringen = [&S] {
        while (!S.Eof() && Versteckt(S))
            S.Next();
    };
    // Index counts visible symbols only. With rows A, hidden B and C, index 1 moves from A to B
    // and skips on to C. An index beyond the last visible symbol leaves the cursor at the end.
    S.First();
    Ueberspringen();
    for (int i = 0; i < Index && !S.Eof(); ++i) {
        S.Next();
        Ueberspringen();
    }
}

void TPlanSitzung::SymbolLeistePhotoFuellen()
{
    // On levels 0 and 100 the symbols are filled only when the first button already reads
    // "Zurück".
    const int Ebene = AktuelleEbene();
    if ((Ebene == 0 || Ebene == 100) && tbGruppePhoto.ErsteCaption() != Zurueck)
        return;
    if (!GzsDB)
        return;
    TSanduhr Uhr(*this);
    sbxGruppeEingeklappt = true;
    Anzeige.SymbolGewaehlt = true;
    Anzeige.sbxJumbo.Visible = true;
    // The symbols follow the group cursor, which may have moved since the click, so the chosen
    // group is looked up again; -1 stands for no group.
    if (GewaehlteGruppe > -1)
        GruppeSuchen(GewaehlteGruppe);

    TTable& S = GzsDB->tblJumSymb;
    std::vector<TLeistenKnopf> Knoepfe;
    for (S.First(); !S.Eof(); S.Next()) {
        if (Versteckt(S))
            continue;
        TLeistenKnopf K;
        K.Caption = Text(S, "Bezeichnung");
        K.Hint = Text(S, "Beschreibung");
        Knoepfe.push_back(K);
    }
    tbJumboPhoto.Knoepfe = std::move(Knoepfe);
    NachrichtenVerarbeiten();

    // The walk above left the cursor at the end. It returns to the first visible symbol, the one
    // whose button is pressed, before the status line and the rules for jaw and teeth read that
    // row.
    SichtbaresSymbolWaehlen(0);
    if (tbJumboPhoto.Count() > 0)
        tbJumboPhoto.Knoepfe.front().Down = true;
    StatuszeileSetzen(Text(S, "Beschreibung"));
    KieferRegelSetzen();
    ErlaubteZaehneSetzen();
    Anzeige.Melden();
}

std::optional<int> TPlanSitzung::GruppeAufKnopf(int Index)
{
    // While the first button reads "Zurück" the bar stands for an opened group, so an index names
    // no group.
    if (!GzsDB || !GzsDB->tblGruppe.Active() || Index < 0 || tbGruppePhoto.ErsteCaption() == Zurueck)
        return std::nullopt;
    TTable& G = GzsDB->tblGruppe;
    const std::optional<int> Vorher =
        G.IsEmpty() ? std::nullopt : std::optional<int>(G.FieldByName(QStringLiteral("Counter")).AsInteger());
    std::optional<int> Gefunden;
    {
        // The guard covers both the search and the way back to the former row, so looking up a
        // button does not drag the dependent tables along.
        const TOhneFolgen Still(G);
        if (ZurGezeigtenGruppe(G, Index))
            Gefunden = G.FieldByName(QStringLiteral("Counter")).AsInteger();
        if (Vorher)
            G.Locate(QStringLiteral("Counter"), *Vorher, {});
    }
    return Gefunden;
}

void TPlanSitzung::tbGruppePhotoButtonClick(bool Sender, int Index)
{
    if (!GzsDB)
        return;
    TSanduhr Uhr(*this);
    tbBefund1.AlleLoesen();
    tbBefund2.AlleLoesen();

    // Read before the bar is changed, since both branches below rewrite the first button.
    const bool WarZurueck = tbGruppePhoto.ErsteCaption() == Zurueck;
    Anzeige.SymbolGewaehlt = WarZurueck;
    DefektVorgabe = 0;
    ExportVorgabe.clear();
    if (Sender)
        JumboGewaehlt = false;

    TTable& G = GzsDB->tblGruppe;
    ZurGezeigtenGruppe(G, Index);

    // With Sender false neither branch runs: the group cursor moves and the presets are cleared,
    // but the bar keeps its buttons.
    if (Sender && !WarZurueck) {
        if (tbGruppePhoto.Count() > 0) {
            TLeistenKnopf& Erster = tbGruppePhoto.Knoepfe.front();
            // The caption has to be set before SymbolLeistePhotoFuellen, which checks it on levels
            // 0 and 100.
            Erster.Caption = Zurueck;
            Erster.Enabled = true;
            Erster.Hint = Text(G, "Beschreibung");
            Erster.Glyph = LeistenGlyphe(G, "PhotoBild", tbGruppePhoto.KnopfHoehe - 6);
        }
        GewaehlteGruppe = Zahl(G, "Counter");
        try {
            SymbolLeistePhotoFuellen();
        } catch (const std::exception&) {
            // The bar shows what was built.
        }
    } else if (Sender) {
        // Rebuilding replaces the buttons, and with them the "Zurück" caption.
        GruppenLeistePhotoFuellen();
        if (tbGruppePhoto.Count() > 0)
            tbGruppePhoto.Knoepfe.front().Enabled = true;
        GewaehlteGruppe = -1;
        ZurGezeigtenGruppe(G, 0);
    }

    // A group with a single symbol leaves nothing to pick on the symbol bar, so the choice among
    // its jumbos is offered at once.
    if (GzsDB->tblJumSymb.RecordCount() == 1) {
        const int Symbol = SymbolWert("Counter");
        if (GzsDB->tblJumbo.RecordCount() > 1) {
            if (Symbol == -4 || Symbol == -7) {
                MessageBeep(TBeepKind::Warning);
                ModelleWaehlen(Symbol);
            } else {
                JumboWaehlen();
                // Chosen here: the first click on the chart asks no more.
                JumboGewaehlt = true;
            }
        }
        StatuszeileSetzen(Text(GzsDB->tblJumbo, "Bezeichnung"));
        KieferRegelSetzen();
        ErlaubteZaehneSetzen();
    }
    Anzeige.Melden();
}

void TPlanSitzung::tbJumboPhotoButtonClick(bool, int Index)
{
    if (!GzsDB)
        return;
    TSanduhr Uhr(*this);
    JumboGewaehlt = true;
    // Other actions move the group cursor, so it is put back first; otherwise Index would count
    // symbols of another group.
    if (GewaehlteGruppe > -1)
        GruppeSuchen(GewaehlteGruppe);
    SichtbaresSymbolWaehlen(Index);
    for (int i = 0; i < tbJumboPhoto.Count(); ++i)
        tbJumboPhoto.Knoepfe[size_t(i)].Down = i == Index;

    DefektVorgabe = 0;
    ExportVorgabe = Text(GzsDB->tblJumSymb, "PlanungExport");
    const int Symbol = SymbolWert("Counter");
    if (GzsDB->tblJumbo.RecordCount() > 1 && Symbol != -4 && Symbol != -7 && Anzeige.tbJumbo.Tag == 0)
        JumboWaehlen();
    StatuszeileSetzen(Text(GzsDB->tblJumbo, "Bezeichnung"));
    KieferRegelSetzen();
    ErlaubteZaehneSetzen();
    Anzeige.Melden();
}

void TPlanSitzung::BefundLeistenFuellen()
{
    if (!GzsDB || !GzsDB->tblGruppe.Active())
        return;
    TTable& S = GzsDB->tblJumSymb;
    std::vector<TLeistenKnopf> Befunde;
    if (GruppeSuchen(15)) {
        // The two bars hold 14 buttons each, so the walk stops after 28 visible findings.
        for (S.First(); !S.Eof() && Befunde.size() < 28; S.Next()) {
            if (Versteckt(S))
                continue;
            TLeistenKnopf K;
            K.Caption = Text(S, "Bezeichnung");
            K.Hint = Text(S, "Beschreibung");
            K.Glyph = LeistenGlyphe(S, "SymPlan", tbBefund1.KnopfHoehe - 4);
            Befunde.push_back(K);
        }
    }
    tbBefund1.SetCount(14);
    tbBefund2.SetCount(14);
    // With 17 findings, numbers 0 to 13 fill the first bar and 14 to 16 become buttons 0 to 2 of
    // the second, whose other buttons are hidden.
    for (size_t i = 0; i < 28; ++i) {
        TLeistenKnopf& K = i < 14 ? tbBefund1.Knoepfe[i] : tbBefund2.Knoepfe[i - 14];
        if (i < Befunde.size())
            K = Befunde[i];
        else
            K.Visible = false;
    }
    tbBefund1.Visible = true;
    tbBefund2.Visible = Befunde.size() > 14;
    Anzeige.Melden();
}

void TPlanSitzung::tbBefundButtonClick(int Leiste, int Index)
{
    if (!GzsDB)
        return;
    TSanduhr Uhr(*this);
    // An opened group is closed by pressing its "Zurück" button. That call also releases both
    // findings bars, so it must come before the pressed button is marked.
    if (tbGruppePhoto.ErsteCaption() == Zurueck)
        tbGruppePhotoButtonClick(true, 0);
    TLeiste& Gedrueckt = Leiste == 2 ? tbBefund2 : tbBefund1;
    TLeiste& Andere = Leiste == 2 ? tbBefund1 : tbBefund2;
    Andere.AlleLoesen();
    for (int i = 0; i < Gedrueckt.Count(); ++i)
        Gedrueckt.Knoepfe[size_t(i)].Down = i == Index;

    GruppeSuchen(15);
    Anzeige.SymbolGewaehlt = true;
    // The second bar continues the count of the first: with 14 buttons there, its button 2 is
    // visible symbol 16.
    SichtbaresSymbolWaehlen(Leiste == 2 ? tbBefund1.Count() + Index : Index);
    DefektVorgabe = SymbolWert("Defekt");
    ExportVorgabe = Text(GzsDB->tblJumSymb, "PlanungExport");

    const int Symbol = SymbolWert("Counter");
    // Narrower than KieferRegelSetzen: for findings only these two symbols open the jaws, and the
    // group plays no part.
    ZahnSchemaPhoto().SetKieferAllowed(Symbol == -2 || Symbol == -1);
    ErlaubteZaehneSetzen();
    Anzeige.Melden();
}

int TPlanSitzung::GruppenKnopf(int Gruppe)
{
    if (!GzsDB || !GzsDB->tblGruppe.Active())
        return -1;
    TTable& G = GzsDB->tblGruppe;
    // Hidden groups take no number, so the result matches the index on the bar. The group cursor
    // stays on the row found, or at the end with -1.
    int Knopf = -1;
    for (G.First(); !G.Eof(); G.Next()) {
        if (!GruppeAufLeiste(G))
            continue;
        ++Knopf;
        if (Zahl(G, "Counter") == Gruppe)
            return Knopf;
    }
    return -1;
}

int TPlanSitzung::SichtbarerSymbolKnopf()
{
    if (!GzsDB || !GzsDB->tblJumSymb.Active() || GzsDB->tblJumSymb.Eof() || Versteckt(GzsDB->tblJumSymb))
        return -1;
    TTable& S = GzsDB->tblJumSymb;
    const int Satz = S.RecNo();
    int Knopf = 0;
    // Counts the visible symbols before the current row, then returns to it by record number. With
    // A, hidden B and C, the cursor on C gives 1.
    for (S.First(); !S.Eof() && S.RecNo() != Satz; S.Next())
        if (!Versteckt(S))
            ++Knopf;
    S.SetRecNo(Satz);
    return Knopf;
}
