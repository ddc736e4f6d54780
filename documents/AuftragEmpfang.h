#pragma once
// Receiving exchange containers from the laboratory: ".SVP" orders written
// by the order writer and ".SVQ" vouchers or estimates with their printed
// pages. The container is unpacked into the order folder, the pages go to
// the practice system's archive folder, and the order is read into the plan
// it belongs to (found by its order number) or into a new plan.
//
// The order number names a folder of the archive, so only digits with at
// most one "-" are accepted; any other number refuses the whole container.
#include <QString>
#include <QStringList>

#include <functional>

class TfrmMain;
class TPlanSitzung;

// What the mail folders window hands back besides its result: the chosen
// attachment. Dialog doubles of tests implement it.
class TAnhangWahl {
public:
    virtual ~TAnhangWahl() = default;
    virtual QString Anhang() const = 0;
};

class TAuftragEmpfang {
public:
    explicit TAuftragEmpfang(TfrmMain& Host);

    // Unpacks Datei into Ordner and reads it; the order number of the
    // unpacked "AUFTRAG.EXP" comes back (empty when there is none).
    QString ImportExchangeFile(const QString& Datei, const QString& Ordner);

    // The order number of a container as the archive and the voucher search
    // use it: the first "-" removed; empty when it could name a folder outside
    // the archive (a separator, a name of dots only, a control character).
    static QString GueltigeAuftragsnummer(const QString& Nummer);

    // Converts one page picture into a metafile; tests raise here.
    static std::function<void(const QString& Jpeg, const QString& Emf)> SeiteUmwandeln;

private:
    // The new plan "&Empfangen" started for the container: its voucher's
    // reference and its booking; none (0) when the voucher shown is stored.
    struct TNeuerPlan {
        int Beleg = 0, Buchung = 0;
    };
    TNeuerPlan NeuerPlan() const;
    void NeuenPlanVerwerfen(const TNeuerPlan& Neu, TPlanSitzung& Plan);
    void SeitenUebergeben(const QString& Datei, const QString& Nummer, int Art, const QStringList& Anhaenge);
    TfrmMain& H;
};

// The plan screen's receive button.
void EmpfangenKnopf(TPlanSitzung& Z);
