#pragma once
// "Mail-Stapel": the station's stacked mails by document kind, sent in one
// run or taken off the stack. The run itself is TMailStapel's.
#include "lib/jximports/controls/TForm.h"
#include "patients/MailStapel.h"

#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TW95Meter;
class TSession;

class TdlgMailStapel : public TForm {
public:
    explicit TdlgMailStapel(TSession* Session, QWidget* Owner = nullptr);
    ~TdlgMailStapel() override;

    QCheckBox* chbText;
    QCheckBox* chbBeleg;
    QCheckBox* chbAuftrag;
    QCheckBox* chbPatinfo;
    QCheckBox* chbAnfrage;
    std::array<QCheckBox*, StapelArtAnzahl> Boxen{};
    std::array<QLineEdit*, StapelArtAnzahl> Anzahlen{};
    TW95Meter* Meter;
    QLabel* lblStatus;
    QPushButton* btnAbbrechen;
    QPushButton* btnHilfe;
    QPushButton* btnSenden;
    QPushButton* btnStapelLoeschen;
    QTimer tmrPunkte;

    TMailStapel Stapel;
    bool Sendet = false;
    bool Abbruch = false;

    void FormShow() override;
    void Summe();
    void btnSendenClick();
    void btnAbbrechenClick();
    void btnStapelLoeschenClick();
    bool StatusRot() const;

protected:
    void FormCloseQuery(bool& CanClose) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
    void ZeigeStatus(const QString& Text, bool Rot = false);
    void StapelBedienbar(bool An);
    // The counts of the stack as it stands, into the boxes and their edits.
    void AnzahlenLesen();
};
