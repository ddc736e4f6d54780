/*
 * Builds and takes apart the entry names of the 3D views, keeps the ordered print list, stores a
 * default selection in an ini section and assembles formula texts. An entry name is level text,
 * view text and an optional face suffix; the parsing functions find these parts again by
 * substring, so a text changed on one side must be changed on the other. Vorgabe3DAusListe turns
 * names into numbers, which Vorgabe3DSchreiben stores and Vorgabe3DLesen brings back. The formula
 * builders only join their arguments into text and keep no state.
 */
#include "documents/Ansicht3D.h"

#include "documents/PatientenInfo.h"
#include "platform/os/TIniFile.h"
#include "platform/reports/Formula.h"

#include <algorithm>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QChar CR(13);

QString Wahrheit(bool Wert)
{
    return Wert ? S("True") : S("False");
}

QString Zeichenkette(const QString& Text)
{
    return QLatin1Char('"') + QuoteFormulaString(Text) + QLatin1Char('"');
}

// Writing, counting, reading and deleting the default all go through this one section name.
const QString Abschnitt = QStringLiteral("Default3D");

}  // namespace

QString Ansicht3DEbenenText(int Ebene)
{
    // The special levels come first; the rest are numbered one lower, so level 2 gives
    // "1.Therapieplan" and level 4 "3.Therapieplan".
    if (Ebene == 0)
        return S("Befund");
    if (Ebene == 100)
        return S("HKP-Befund");
    if (Ebene == 1)
        return S("Regelversorgung");
    return QString::number(Ebene - 1) + S(".Therapieplan");
}

QString Ansicht3DText(int Art)
{
    // The index is the view kind and must agree with the table in Ansicht3DArt. The leading blank
    // separates the level text, where Vorgabe3DAusListe cuts the name.
    static const char* const Texte[] = {" Frontansicht", " rechte Seite", " linke Seite", " Oberkiefer",
                                        " Unterkiefer", " Oberkiefer Prothetik freigestellt",
                                        " Unterkiefer Prothetik freigestellt"};
    return Art >= 0 && Art <= 6 ? S(Texte[Art]) : QString();
}

QString Ansicht3DEintrag(int Ebene, int Art, bool Gesicht)
{
    // Jaw views (kinds 3 to 6) drop the face flag: (3, 1, true) gives "2.Therapieplan rechte Seite
    // Patient", (3, 4, true) just "2.Therapieplan Unterkiefer".
    return Ansicht3DEbenenText(Ebene) + Ansicht3DText(Art) + (Gesicht && Art <= 2 ? S(" Patient") : QString());
}

int Ansicht3DArt(const QString& Eintrag)
{
    // The first contained text wins, so the longer "Oberkiefer Prothetik" must stand before
    // "Oberkiefer"; the other way round, kind 5 would be reported as 3 and kind 6 as 4.
    const std::pair<const char*, int> Folge[] = {{"Frontansicht", 0},         {"linke Seite", 2},
                                                 {"rechte Seite", 1},         {"Oberkiefer Prothetik", 5},
                                                 {"Unterkiefer Prothetik", 6}, {"Oberkiefer", 3},
                                                 {"Unterkiefer", 4}};
    for (const auto& [Text, Art] : Folge)
        if (Eintrag.contains(S(Text)))
            return Art;
    return -1;
}

bool Ansicht3DFuerEbene(const QString& Eintrag, int Ebene, bool MitBefund)
{
    // "Befund" is also contained in "HKP-Befund", so entries of levels 0 and 100 both end here,
    // whatever level was asked for.
    if (Eintrag.contains(S("Befund")))
        return MitBefund;
    if (Ebene == 1)
        return Eintrag.contains(S("Regelversorgung"));
    return Eintrag.contains(QString::number(Ebene - 1) + S(".Therapieplan"));
}

// test seam: the print asks per level with Ansicht3DFuerEbene.
int Ansicht3DPlanEbene(const QString& Eintrag)
{
    // Findings entries leave here, so the false passed in the loop decides nothing. An entry that
    // matches none of the levels 1 to 5 gives 0 as well.
    if (Eintrag.contains(S("Befund")))
        return 0;
    for (int L = 1; L <= 5; ++L)
        if (Ansicht3DFuerEbene(Eintrag, L, false))
            return L;
    return 0;
}

int TDruckliste3D::Index(const QString& Name) const
{
    for (int i = 0; i < Eintraege.size(); ++i)
        if (Eintraege[i].Name == Name)
            return i;
    return -1;
}

bool TDruckliste3D::Hinzufuegen(const QString& Name, const QImage& Bild)
{
    if (Anzahl() >= Maximum || Enthaelt(Name))
        return false;
    // QImage shares its pixels until one side writes; copy() makes the entry independent at once,
    // also of a buffer the caller may own.
    Eintraege.append({Name, Bild.copy()});
    return true;
}

bool TDruckliste3D::Entfernen(const QString& Name)
{
    const int i = Index(Name);
    if (i < 0)
        return false;
    Eintraege.removeAt(i);
    return true;
}

void TDruckliste3D::EntfernenAn(int i)
{
    if (i >= 0 && i < Eintraege.size())
        Eintraege.removeAt(i);
}

int TDruckliste3D::Hoch(int i)
{
    // The first entry and an index outside the list stay where they are and come back unchanged,
    // so the caller can use the result as the new selection: 2 becomes 1, 0 stays 0.
    if (i <= 0 || i >= Eintraege.size())
        return i;
    Eintraege.swapItemsAt(i, i - 1);
    return i - 1;
}

int TDruckliste3D::Runter(int i)
{
    // Covers the last entry and the empty list too, since i + 1 then reaches the size.
    if (i < 0 || i + 1 >= Eintraege.size())
        return i;
    Eintraege.swapItemsAt(i, i + 1);
    return i + 1;
}

QStringList TDruckliste3D::Namen() const
{
    QStringList L;
    for (const TEintrag& E : Eintraege)
        L << E.Name;
    return L;
}

QList<TVorgabe3D> Vorgabe3DAusListe(const QStringList& Eintraege, const QStringList& EbenenListe)
{
    QList<TVorgabe3D> V;
    for (const QString& E : Eintraege) {
        // With a level list whose fifth text is "2.Therapieplan", the entry "2.Therapieplan linke
        // Seite Patient" is cut to "2.Therapieplan" and becomes P = 4, A = 2, M = true.
        const QString Ebene = E.section(QLatin1Char(' '), 0, 0);
        TVorgabe3D Satz;
        for (int i = 0; i < EbenenListe.size(); ++i)
            if (EbenenListe[i].startsWith(Ebene)) {
                Satz.P = i;
                break;
            }
        if (Satz.P < 0)
            continue;
        // A name without a known view text is kept as a front view (0) instead of being dropped.
        Satz.A = std::max(0, Ansicht3DArt(E));
        Satz.M = E.contains(S("Patient"));
        V << Satz;
    }
    return V;
}

void Vorgabe3DSchreiben(const QString& IniDatei, const QList<TVorgabe3D>& Vorgabe)
{
    TIniFile Ini(IniDatei);
    // Without erasing first, a shorter default would leave old keys behind: going from five
    // entries to two, P2 to P4 would remain.
    Ini.EraseSection(Abschnitt);
    Ini.WriteInteger(Abschnitt, S("Count"), int(Vorgabe.size()));
    for (int i = 0; i < Vorgabe.size(); ++i) {
        Ini.WriteInteger(Abschnitt, S("P") + QString::number(i), Vorgabe[i].P);
        Ini.WriteInteger(Abschnitt, S("A") + QString::number(i), Vorgabe[i].A);
        Ini.WriteInteger(Abschnitt, S("M") + QString::number(i), Vorgabe[i].M ? 1 : 0);
    }
}

int Vorgabe3DAnzahl(const QString& IniDatei)
{
    return TIniFile(IniDatei).ReadInteger(Abschnitt, S("Count"), 0);
}

QList<TVorgabe3D> Vorgabe3DLesen(const QString& IniDatei)
{
    TIniFile Ini(IniDatei);
    QList<TVorgabe3D> V;
    const int n = Ini.ReadInteger(Abschnitt, S("Count"), 0);
    for (int i = 0; i < n; ++i) {
        TVorgabe3D Satz;
        // Count alone fixes the length of the result. A missing P key gives an entry with position
        // -1, which the caller has to expect; a missing A means front view, and any M other than 1
        // means no face overlay.
        Satz.P = Ini.ReadInteger(Abschnitt, S("P") + QString::number(i), -1);
        Satz.A = Ini.ReadInteger(Abschnitt, S("A") + QString::number(i), 0);
        Satz.M = Ini.ReadInteger(Abschnitt, S("M") + QString::number(i), 0) == 1;
        V << Satz;
    }
    return V;
}

void Vorgabe3DLoeschen(const QString& IniDatei)
{
    TIniFile(IniDatei).EraseSection(Abschnitt);
}

QString PatInfo3DFormel(const TPatInfo3DWerte& W)
{
    // Each variable assigned below must be declared here under the same name and with a fitting
    // type.
    static const char* const Deklarationen[] = {
        "StringVar Sprache;",        "NumberVar Festzuschuss;",    "NumberVar Patient;",
        "NumberVar Laufzeit;",       "NumberVar KreditRate;",      "NumberVar EuroFlag;",
        "NumberVar EuroFaktor;",     "StringVar EuroSymbol;",      "NumberVar EffektivZins;",
        "BooleanVar Langform;",      "BooleanVar Mail;",           "BooleanVar LogoLabor;",
        "BooleanVar LogoPraxis;",    "BooleanVar NeueReports;",    "NumberVar  K_Honorar;",
        "NumberVar  P_Honorar;",     "NumberVar  PraxisMaterial;", "NumberVar  K_Labor;",
        "NumberVar  P_Labor;",       "NumberVar  LaborMaterial;",  "WhilePrintingRecords;"};
    QString T;
    for (const char* Zeile : Deklarationen)
        T += S(Zeile) + CR;
    // The declarations end with a CR, so this first assignment has none of its own; each later one
    // puts a CR in front, and the text ends without one.
    T += S("Sprache := ") + Zeichenkette(W.Sprache) + S(";");
    const auto Betrag = [&T](const char* Name, double Wert) { T += CR + S(Name) + FormelBetrag(Wert) + S(";"); };
    Betrag("K_Honorar := ", W.K_Honorar);
    Betrag("P_Honorar := ", W.P_Honorar);
    Betrag("PraxisMaterial := ", W.PraxisMaterial);
    Betrag("K_Labor := ", W.K_Labor);
    Betrag("P_Labor := ", W.P_Labor);
    Betrag("LaborMaterial := ", W.LaborMaterial);
    Betrag("Festzuschuss  := ", W.Festzuschuss);
    Betrag("Patient  := ", W.Patient);
    Betrag("Laufzeit := ", W.Laufzeit);
    Betrag("KreditRate:= ", W.KreditRate);
    // The flag is an integer and is written as it is, without the amount formatting of
    // FormelBetrag.
    T += CR + S("EuroFlag := ") + QString::number(W.EuroFlag) + S(";");
    Betrag("EuroFaktor := ", W.EuroFaktor);
    Betrag("EffektivZins := ", W.EffektivZins);
    T += CR + S("EuroSymbol := ") + Zeichenkette(W.EuroSymbol) + S(";");
    T += CR + S("Langform := False;");
    T += CR + S("Mail := ") + Wahrheit(W.Mail) + S(";");
    T += CR + S("LogoLabor := ") + Wahrheit(W.LogoLabor) + S(";");
    T += CR + S("LogoPraxis := ") + Wahrheit(W.LogoPraxis) + S(";");
    T += CR + S("NeueReports := ") + Wahrheit(W.NeueReports) + S(";");
    return T;
}

QStringList Deckblatt3DFormeln(bool LogoLabor, bool LogoPraxis, const QString& Slogan)
{
    // Names and texts alternate, so a reader takes the list in pairs: element 0 names the text in
    // element 1, element 2 the one in element 3.
    return {S("Bereich"),
            S("BooleanVar LogoLabor;") + CR + S("BooleanVar LogoPraxis;") + CR + S("WhilePrintingRecords;") + CR +
                S("LogoLabor:= ") + Wahrheit(LogoLabor) + S(";") + CR + S("LogoPraxis:= ") + Wahrheit(LogoPraxis) +
                S(";") + CR,
            S("Slogan"),
            S("StringVar Slogan;") + CR + S("WhilePrintingRecords;") + CR + S("Slogan:= ") + Zeichenkette(Slogan) +
                CR};
}

QStringList Bilder3DFormeln(const QString& Sprache, bool LogoLabor, bool LogoPraxis)
{
    // One pair in the same layout as the cover sheet, with the language added to the two logo
    // flags.
    return {S("Bereich"), S("StringVar Sprache;") + CR + S("BooleanVar LogoLabor;") + CR +
                              S("BooleanVar LogoPraxis;") + CR + S("WhilePrintingRecords;") + CR + S("Sprache:= ") +
                              Zeichenkette(Sprache) + S(";") + CR + S("LogoLabor:= ") + Wahrheit(LogoLabor) + S(";") +
                              CR + S("LogoPraxis:= ") + Wahrheit(LogoPraxis) + S(";") + CR};
}
