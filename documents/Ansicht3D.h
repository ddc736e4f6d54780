#pragma once
// The print selection of the 3D views window and the texts of the 3D
// patient information: entry names of the views, the print list of at most
// 14 pictures, the stored default [Default3D] of the station's user ini, and
// the formula texts of the 3D patient information, its cover sheet and its
// picture annex.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The level text of a plan level: "Befund" (0), "HKP-Befund" (100),
// "Regelversorgung" (1), n + ".Therapieplan" (level n + 1).
QString Ansicht3DEbenenText(int Ebene);
// The view text of a view kind 0 to 6, with its leading blank.
QString Ansicht3DText(int Art);
// The entry name of a view: level text, view text and " Patient" when the
// face overlay is on a front or side view.
QString Ansicht3DEintrag(int Ebene, int Art, bool Gesicht);
// The view kind of an entry name (tested in the order the texts overlap);
// -1 when none matches.
int Ansicht3DArt(const QString& Eintrag);
// An entry belongs to the patient information of level L: findings views
// always (when asked for), else the level's own views.
bool Ansicht3DFuerEbene(const QString& Eintrag, int Ebene, bool MitBefund);
// The plan level an entry names, 1 to 5; 0 for findings entries (test seam:
// the print asks per level with Ansicht3DFuerEbene).
int Ansicht3DPlanEbene(const QString& Eintrag);

// The print list: ordered entries, each owning a copy of its picture.
class TDruckliste3D {
public:
    static constexpr int Maximum = 14;
    struct TEintrag {
        QString Name;
        QImage Bild;
    };
    int Anzahl() const { return int(Eintraege.size()); }
    bool Enthaelt(const QString& Name) const { return Index(Name) >= 0; }
    int Index(const QString& Name) const;
    // False when the list is full or holds the name already.
    bool Hinzufuegen(const QString& Name, const QImage& Bild);
    bool Entfernen(const QString& Name);
    void EntfernenAn(int i);
    // Exchanges entry i with its neighbour; returns the new index.
    int Hoch(int i);
    int Runter(int i);
    void Leeren() { Eintraege.clear(); }
    const TEintrag& operator[](int i) const { return Eintraege[i]; }
    QStringList Namen() const;

private:
    QList<TEintrag> Eintraege;
};

// One entry of [Default3D]: P the position of the level text in the
// findings view's level list, A the view kind, M the face overlay.
struct TVorgabe3D {
    int P = -1, A = 0;
    bool M = false;
    bool operator==(const TVorgabe3D&) const = default;
};
// The default of the entries: P is the first list position whose text
// begins with the entry's text up to its first blank; entries without a
// position are left out.
QList<TVorgabe3D> Vorgabe3DAusListe(const QStringList& Eintraege, const QStringList& EbenenListe);
void Vorgabe3DSchreiben(const QString& IniDatei, const QList<TVorgabe3D>& Vorgabe);
QList<TVorgabe3D> Vorgabe3DLesen(const QString& IniDatei);
int Vorgabe3DAnzahl(const QString& IniDatei);
void Vorgabe3DLoeschen(const QString& IniDatei);

// The formula texts of the 3D patient information ("Bereich").
struct TPatInfo3DWerte {
    QString Sprache;
    double K_Honorar = 0, P_Honorar = 0, PraxisMaterial = 0, K_Labor = 0, P_Labor = 0, LaborMaterial = 0;
    double Festzuschuss = 0, Patient = 0, Laufzeit = 0, KreditRate = 0;
    int EuroFlag = 0;
    double EuroFaktor = 0, EffektivZins = 0;
    QString EuroSymbol;
    bool Mail = false, LogoLabor = false, LogoPraxis = false, NeueReports = false;
};
QString PatInfo3DFormel(const TPatInfo3DWerte& W);
// The cover sheet: "Bereich" and "Slogan" with their texts (four lines).
QStringList Deckblatt3DFormeln(bool LogoLabor, bool LogoPraxis, const QString& Slogan);
// The picture annex: "Bereich" and its text.
QStringList Bilder3DFormeln(const QString& Sprache, bool LogoLabor, bool LogoPraxis);
