#pragma once
// "Wählen Sie die gewünschten Artikel": the lines of one jumbo under one cost
// bearer, copied into a selection table, all marked at first; the user
// unmarks the lines not to take over. The caller keeps the dialog after OK
// and later takes the marked rows.
#include "lib/jximports/controls/TForm.h"
#include "lib/kalvorutil/data/TempTbl.h"
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

class QPushButton;
class QWidget;
class TDBGrid;

// The dialog's height for Zeilen lines: the client height of one grid row
// per line (17 pixels in the class library's grid), the grid's title and
// frame (22 there) and the button panel, plus the window frame; at most the
// screen height less 24.
int JumZeilAuswahlHoehe(int Zeilen, int ZeilenHoehe, int KopfHoehe, int PanelHoehe, int Rahmen,
                        int BildschirmHoehe);
// "Kasse", "Kasse 2", "Privat 1" … "Privat 5" for the cost-bearer numbers 0 to 6.
QString KoTrText(int Kostentraeger);

class TdlgGZSJumZeilAuswahl : public TForm {
public:
    explicit TdlgGZSJumZeilAuswahl(QWidget* Owner = nullptr);
    ~TdlgGZSJumZeilAuswahl() override;

    // Copies the lines and shows the dialog; true on OK.
    bool Execute(int Jumbo, int KoTr);
    // The copy of Execute, without showing.
    void Fuellen(int Jumbo, int KoTr);
    void btnAuswahlClick();
    int Markiert() const { return AnzahlMarkiert; }
    std::vector<TBookmark> MarkierteZeilen() const;

    TTable tblJumZeil;
    TTable tblArtikel;
    TTempTable tblAuswahl;
    TDataSource dsAuswahl;
    TDBGrid* grdJumZeilWahl;
    QWidget* pnlKnoepfe;
    QPushButton* btnAuswahl;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHilfe;

protected:
    void FormShow() override;

private:
    void AuswahlGezaehlt();
    int AnzahlMarkiert = 0;
};
