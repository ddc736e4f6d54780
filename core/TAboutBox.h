#pragma once
// The program information window ("Infos"). The opener sets Version, the
// range of years in Label3D2 and the help context; the system figures are
// filled in when the box is about to be shown, before it takes its size and
// is centred. "Firma" and "Name" show the company and user the site has
// registered in its settings, else the machine's registered ones.
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/sysinfo.h"

class QLabel;
class QPushButton;
class TLabel3D;

class TAboutBox : public TForm {
public:
    explicit TAboutBox(QWidget* Owner = nullptr, const TSysInfoSource& Source = MachineSysInfo());

    QLabel* ProgramIcon;
    TLabel3D* ProductName;
    TLabel3D* Label3D2;
    QLabel* Version;
    QLabel* lblBdeVersion;
    QLabel* lblSpeicher;
    QLabel* lblBetriebssystem;
    QLabel* lblFirma;
    QLabel* lblName;
    QLabel* lblComputerName;
    QLabel* lblBenutzerName;
    QPushButton* OKButton;
    TSysInfo SysInfo;

    void setVisible(bool Visible) override;

private:
    void Fuellen();
};
