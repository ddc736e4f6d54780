#pragma once
// The texts of the per-tooth planning dialog that follow from a record's or a
// service line's fields alone, so they are built and checked without a window.
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The line break of the details memo.
extern const QString ZahnPlanZeilenumbruch;

// The tooth column of a plan record: the tooth above 10, "OK" for the upper
// and "UK" for the lower jaw, else empty.
QString ZahnNrText(int Zahn);

// A jumbo's name, or "[" + number + "] - nicht gefunden !" when it is missing.
QString JumboBezeichnung(int Jumbo, const QVariant& Name);

// The cost-bearer column of an obligatory line, by the line's Kostentraeger
// (0 "Kasse  1" ... 6 "Privat 5"; other values empty).
QString KostenText(int Kostentraeger);
// The laboratory column: "Privat 2" when the screen runs for DS-WIN and the
// record's laboratory cost bearer is private.
QString LaborKostenText(int Kostentraeger, bool ModusDsWin, bool KoTrPrivat);
// The practice column: "Kasse 2" (one blank) for a private-telescope mark 1,
// "Privat 1" for 2, else the line's own.
QString PraxisKostenText(int Kostentraeger, int TeleskopPrivat);

// The practice factor column: the line's own factor, or the point value that
// applies to the line's cost bearer, as "#,##0.0000".
QString FaktorText(double Faktor, int Kostentraeger, double Punktwert, double PunktwertPrivat);

// A service line as the details explain it. Art is the list it is shown in:
// 0 obligatory, 1 aesthetics, 2 function, 3 choice.
struct TDetailsZeile {
    QString Nummer;
    int Art = 0;
    double Anzahl = 0;
    int JeZKQAM = 0;
    int MaxMengeAuf = 0;
    double MaxMenge = 0;
    int NotFlag = 0;
    // NotGruppe, NotGruppe1 and NotGruppe2 (null when empty) with Flag, Flag1, Flag2.
    QVariant NotGruppe[3];
    int Flag[3] = {0, 0, 0};
};

// The counting and exclusion rules of a line in words, ending with the billing
// note. Gruppe gives a group's name, nullopt when it does not exist.
QString DetailsText(const TDetailsZeile& Zeile, const std::function<std::optional<QString>(int)>& Gruppe,
                    const QString& Info);
