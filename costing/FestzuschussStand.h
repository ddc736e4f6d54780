#pragma once
// The fixed-allowance rows of one voucher (GZSRVPOS.DB, level 0) as they
// were at one moment. The allowance window stores each change at once; it
// takes the rows when it opens, so that "Nein" at its close can bring them
// back as it found them.
#include <QStringList>
#include <QVariant>

#include <vector>

class TFestzuschussStand {
public:
    // The rows of the reference (the window's range) as stored now.
    explicit TFestzuschussStand(const QVariant& Referenz);

    // Whether the stored rows of the reference differ from those taken.
    bool Abweichend() const;
    // The stored rows of the reference become those taken, in one transaction.
    void Zuruecksetzen() const;

private:
    std::vector<QVariantList> Lesen() const;

    QVariant Referenz;
    QStringList Felder;
    std::vector<QVariantList> Zeilen;
};
