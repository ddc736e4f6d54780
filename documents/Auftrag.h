#pragma once
// The order file that carries one booking's whole plan between practice and
// laboratory, and its container "AUFTRAG.SVP": head data, the patient's
// master record, sender, cost bearers, every plan record of every level,
// optional positions, materials, appointments and up to four pictures.
//
// Numbers and dates are written in the program's exchange format (decimal
// comma, "dd.mm.yyyy") and read leniently ("," or ".", ISO dates too), so a
// file from a machine with other settings keeps its values.
#include <QString>
#include <QStringList>

#include <functional>

class TPlanSitzung;

class TAuftrag {
public:
    explicit TAuftrag(TPlanSitzung& S);

    // Writes the order of the open booking into IniDatei, its text copy
    // "Auftrag.exp" and the pictures as "Bild" n ".jpg" into the order folder
    // and packs them into "AUFTRAG.SVP" there; the JPEG paths are added to
    // Anhaenge. False when the container could not be made: then no
    // "AUFTRAG.SVP" is left in the folder (an older one is gone as well), so
    // no caller can send a container of an earlier order.
    bool AuftragSchreiben(const QString& IniDatei, QStringList& Anhaenge);

    // Reads an unpacked order file into the open booking; its pictures are
    // looked for in the file's folder.
    void AuftragLesen(const QString& IniDatei);

    // Called before the container is packed; tests raise here.
    std::function<void()> VorDemPacken;

private:
    TPlanSitzung& Z;
};

// The name of a plan record's key in [PLANUNG]: level, quadrant, tooth digit
// and number on the tooth, then the field.
QString AuftragPlanSchluessel(int Ebene, int Zahn, int K, const QString& Name);
