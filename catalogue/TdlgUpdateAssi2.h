#pragma once
// The statutory-change assistant: brings an installation to the rules of the
// fixed-allowance system (parameters and the uniform point value, findings,
// practice positions, line kinds, patient-information texts). Its steps form
// two parts the host records in _Version.ini when the assistant finishes.
#include "catalogue/UpdateAssi.h"

#include <QSet>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;

class TdlgUpdateAssi2 : public TUpdateAssi {
public:
    explicit TdlgUpdateAssi2(QWidget* Owner = nullptr);

    // The parts already done, from the host.
    bool Gesetz0502 = false;
    bool Gesetz0412 = false;

    enum { pgWillkommen, pgPunktwert, pgBefund, pgZaPos, pgFunAest, pgPatInfo, pgFertigstellen };
    QPushButton *btnPunktwert, *btnBefund, *btnZaPos, *btnFunAest, *btnPatInfo;
    QCheckBox *cbZaPosNicht, *cbFunAestNicht, *cbPatInfoNicht;
    bool PunktwertFertig = false, BefundFertig = false, ZaPosFertig = false, FunAestFertig = false,
         PatInfoFertig = false;

    void UpdateParameters();
    void UpdateFindings();
    void UpdatePracticePositions();
    void UpdateLineKinds();
    void ImportPatientTexts();

    // The jumbo update window the findings and practice steps drive; tests
    // point it at their own factory folder or exclusive-access check.
    std::function<void(TdlgGzsJumboUpdate&)> JumboFensterEinrichten;

protected:
    void PageEntered(int Page) override;

private:
    std::unique_ptr<TdlgGzsJumboUpdate> JumboFenster();
    void Zustand();
    // The buttons of failed steps, which stay disabled (a failed mandatory
    // step leaves its page only by cancelling).
    QSet<QPushButton*> Versucht;
    void Optional(QPushButton* Knopf, QCheckBox* Nicht, bool Fertig);
};
