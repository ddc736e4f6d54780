/*
 * Translates grid cells into teeth and findings, and key presses into edits of the direct-entry
 * text. Nothing here keeps state between calls apart from the constant code table. Taste reads its
 * progress from the text alone: CurrentEntry cuts off the entry being typed, and that entry's
 * length decides which keys are accepted next. The caller therefore has to carry the returned text
 * into the next call and carry out the entries listed in Setzen and Entfernen itself.
 */
#include "plan/EasyClick.h"

#include <Qt>

#include <cstring>

namespace EasyClick {

// The order is part of the grid layout: CodeIndexAtRow yields 0 to 17, so the first 18 codes have
// rows and the last two, ix and sw, can be reached by typing but not by a cell. Moving an entry
// moves its row in both halves.
const TBefundCode Codes[20] = {
    {"g", "g - gesunder Zahn", TBand::Blau},
    {"f", "f - fehlender Zahn", TBand::Blau},
    {"x", "x - nicht erhaltungswürdiger Zahn", TBand::Blau},
    {"ww", "ww - erhaltungswürdiger Zahn mit weitgehender Zerstörung", TBand::Blau},
    {"pw", "pw - erhaltungswürdiger Zahn mit partiellen Substanzdefekten", TBand::Blau},
    {")(", ")( - Lückenschluss", TBand::Blau},
    {"k", "k - klinisch intakte Krone", TBand::Gruen},
    {"kw", "kw - erneuerungsbedürftige Krone", TBand::Gruen},
    {"b", "b - Brückenglied", TBand::Gruen},
    {"bw", "bw - erneuerungsbedürftiges Brückenglied", TBand::Gruen},
    {"a", "a - Adhäsivbrücke (Anker, Spanne)", TBand::Gruen},
    {"r", "r - Wurzelstiftkappe", TBand::Gruen},
    {"rw", "rw - erneuerungsbedürftige Wurzelstiftkappe", TBand::Gelb},
    {"e", "e - ersetzter Zahn", TBand::Gelb},
    {"ew", "ew - erneuerungsbedürftiger ersetzter Zahn", TBand::Gelb},
    {"t", "t - Teleskop", TBand::Gelb},
    {"tw", "tw - erneuerungsbedürftiges Teleskop", TBand::Gelb},
    {"i", "i - Implantat mit intakter Suprakonstuktion", TBand::Gelb},
    {"ix", "ix - zu entferndendes Implantat", TBand::Keins},
    {"sw", "sw - erneuerungsbedürftige Suprakonstuktion", TBand::Keins},
};

QColor BandFarbe(TBand Band)
{
    switch (Band) {
    case TBand::Blau: return QColor(0xF2, 0xF2, 0xFF);
    case TBand::Gruen: return QColor(0xF2, 0xFF, 0xF2);
    case TBand::Gelb: return QColor(0xFF, 0xFF, 0xF2);
    case TBand::Keins: break;
    }
    return QColor(Qt::white);
}

// Columns 1 to 8 count down towards the middle and 10 to 17 count up from it. Column 1 is tooth 18
// above and 48 below, column 8 is 11 and 41, column 10 is 21 and 31, column 17 is 28 and 38. Rows
// 19 and 20 give a tooth too, although they offer no finding.
int ToothAtCell(int Spalte, int Zeile)
{
    if (Zeile < 1 || Zeile > 38)
        return 0;
    const bool Oben = Zeile <= 19;
    if (Spalte >= 1 && Spalte <= 8)
        return Oben ? 19 - Spalte : 49 - Spalte;
    if (Spalte >= 10 && Spalte <= 17)
        return Oben ? Spalte + 11 : Spalte + 21;
    return 0;
}

// The lower half mirrors the upper: rows 18 and 21, next to the tooth numbers, both give index 0,
// and the outer rows 1 and 38 both give 17.
int CodeIndexAtRow(int Zeile)
{
    if (Zeile >= 1 && Zeile <= 18)
        return 18 - Zeile;
    if (Zeile >= 21 && Zeile <= 38)
        return Zeile - 21;
    return -1;
}

QString FindingAtCell(int Spalte, int Zeile, bool Lang)
{
    const int Index = CodeIndexAtRow(Zeile);
    if (ToothAtCell(Spalte, Zeile) == 0 || Index < 0)
        return {};
    return QString::fromUtf8(Lang ? Codes[Index].Text : Codes[Index].Code);
}

TGroesse Groesse(const QSize& Bildschirm)
{
    const int W = Bildschirm.width();
    if (W < 1024)
        return {QRect(4, 0, 791, 571), 10, 8, 30, 46, 21, 0, 176, false};
    // Wider screens centre a nominal width of 1024, not the 1015 of the window: 1280 by 1024 gives
    // the corner (128, 142).
    const QPoint Ecke = W == 1024 ? QPoint(4, 0) : QPoint((W - 1024) / 2, (Bildschirm.height() - 739) / 2);
    return {QRect(Ecke, QSize(1015, 739)), 10, 14, 36, 60, 25, 10, 172, true};
}

QString AnsichtText(int Position)
{
    if (Position < 150)
        return QStringLiteral("  Ansicht: Oberkiefer");
    // Both ends count as centred, and so do the scroll positions 176 and 172 that Groesse hands
    // out.
    if (Position <= 200)
        return QStringLiteral("  Ansicht: Zentriert");
    return QStringLiteral("  Ansicht: Unterkiefer");
}

QString CurrentEntry(const QString& Text)
{
    // Without a blank lastIndexOf gives -1, so the whole text is the entry. "11=f ; 2" gives "2",
    // and a text ending in the separator gives an empty entry.
    const QString Nach = Text.mid(Text.lastIndexOf(QLatin1Char(' ')) + 1);
    return Nach.right(6);
}

int EintragZahn(const QString& Eintrag)
{
    bool Ok = false;
    const int Zahn = Eintrag.left(2).toInt(&Ok);
    return Ok ? Zahn : 0;
}

QString EintragBefund(const QString& Eintrag)
{
    // Skips the two tooth digits and the equals sign; an entry of three characters or fewer yields
    // an empty code.
    return Eintrag.mid(3, 2);
}

namespace {

// Letters come as lower case; every other key code is its own character.
QChar Zeichen(int Key)
{
    // Qt's letter key codes are those of the capitals, whatever the shift state. Codes from
    // 0x10000 up, such as the function keys, become the null character, which Ziffer and Unter
    // both refuse.
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
        return QChar(QLatin1Char(char('a' + (Key - Qt::Key_A))));
    if (Key > 0 && Key < 0x10000)
        return QChar(char16_t(Key));
    return QChar();
}

bool Ziffer(QChar C, char Von, char Bis)
{
    return C >= QLatin1Char(Von) && C <= QLatin1Char(Bis);
}

bool Unter(QChar C, const char* Menge)
{
    // The lower bound matters: strchr also finds the terminating zero, so a null character would
    // otherwise belong to every set. The upper bound keeps the cast to char from turning another
    // character into a listed one.
    return C.unicode() > 0 && C.unicode() < 128 && std::strchr(Menge, char(C.unicode())) != nullptr;
}

const QString Trenner = QStringLiteral(" ; ");

}  // namespace

TTastenFolge Taste(const QString& Text, int Key)
{
    TTastenFolge F;
    F.Text = Text;
    const QString E = CurrentEntry(Text);
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        // These letters can still take a second one, so their finding has not been handed out yet;
        // Enter stores it as it stands. Any shorter entry is dropped.
        if (E.size() == 4 && Unter(E.at(3), "beikrt"))
            F.Setzen << E;
        F.Schliessen = true;
        return F;
    }
    if (Key == Qt::Key_Delete) {
        F.Text.clear();
        F.AllesLoeschen = true;
        return F;
    }
    if (Key == Qt::Key_Backspace) {
        QString Eintrag = E;
        // Backspace takes back a whole entry, not one character. From "11=f ; " the separator's
        // three characters go first, then "11=f" is reported for removal and cut, leaving an empty
        // text. An unfinished "12=" just disappears from the text.
        if (Eintrag.isEmpty() && F.Text.endsWith(Trenner)) {
            F.Text.chop(3);
            Eintrag = CurrentEntry(F.Text);
            F.Entfernen << Eintrag;
        } else if (Eintrag.size() >= 4) {
            F.Entfernen << Eintrag;
        }
        F.Text.chop(Eintrag.size());
        return F;
    }
    const QChar C = Zeichen(Key);
    switch (E.size()) {
    case 0:
        if (Ziffer(C, '1', '4'))
            F.Text += C;
        break;
    case 1:
        // The equals sign is added at once, so the length jumps from 1 to 3 and a length of 2
        // needs no case.
        if (Ziffer(C, '1', '8'))
            F.Text += C + QStringLiteral("=");
        break;
    case 3:
        // These codes are complete with one letter: the finding goes out at once and the separator
        // makes the next entry start empty. The letters p, s and w get their w added, and l is a
        // second way to type the gap closure.
        if (Unter(C, "afgx")) {
            F.Setzen << E + C;
            F.Text += C + Trenner;
        } else if (Unter(C, "psw")) {
            F.Setzen << E + C + QLatin1Char('w');
            F.Text += C + QStringLiteral("w") + Trenner;
        } else if (C == QLatin1Char('(') || C == QLatin1Char(')') || C == QLatin1Char('l')) {
            F.Setzen << E + QStringLiteral(")(");
            F.Text += QStringLiteral(")(") + Trenner;
        } else if (Unter(C, "beikrt")) {
            F.Text += C;
        }
        break;
    case 4: {
        const QChar Offen = E.at(3);
        if (C == QLatin1Char('w') && Unter(Offen, "bekrt")) {
            F.Setzen << E + C;
            F.Text += QStringLiteral("w") + Trenner;
        } else if (C == QLatin1Char('x') && Offen == QLatin1Char('i')) {
            F.Setzen << E + C;
            // Only i takes an x; the other open letters take a w.
            F.Text += QStringLiteral("x") + Trenner;
        } else if (Ziffer(C, '1', '4')) {
            // A quadrant digit ends the open entry and begins the next: "11=k" and 2 store "11=k"
            // and leave "11=k ; 2".
            F.Setzen << E;
            F.Text += Trenner + C;
        }
        break;
    }
    default:
        break;
    }
    return F;
}

}  // namespace EasyClick
