#pragma once
// The catalogue editor's pages "Gruppen", "Befund", "Patinfo-Texte" and
// "Mat.-Vorgaben": their controls on the editor's notebook, bound to the
// session's cursors, and the handlers that call the page rules.
#include "catalogue/Ausblendlisten.h"
#include "catalogue/GruppenTexte.h"
#include "platform/engine/TDataSource.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class T_DBEdit;
class T_DBEditButton;
class T_DBMemo;
class T_DBNavigator;
class TDBBild;
class TDBGrid;
class TDBWertCombo;
class TfrmSymbole;
struct TOpenFileRequest;

class TTexteSeiten {
public:
    // Binds what the pages' rules and the frame's controls need; runs before
    // the editor opens its tables. The pages' controls come with SeiteBauen.
    explicit TTexteSeiten(TfrmSymbole& Form);
    // Builds the controls of the page of the design index on the editor's
    // notebook, once, when the notebook still has that page.
    void SeiteBauen(int Design);
    void AlleBauen();
    ~TTexteSeiten();
    TTexteSeiten(const TTexteSeiten&) = delete;
    TTexteSeiten& operator=(const TTexteSeiten&) = delete;

    TfrmSymbole& F;
    TGruppenTexte Regeln;
    TMaterialVorgaben Material;
    TDataSource dsArtNot, dsBefund, dsTexte, dsGruTexte, dsMatGru, dsMatVor, dsJumSymListe, dsSuchGruppe;

    // The file dialogs of the pictures (the open dialog's runner by default).
    std::function<std::optional<QString>(const TOpenFileRequest&)> DateiWaehlen;

    // ---- "Gruppen".
    TDBGrid *wwDBGrid3 = nullptr, *wwDBGrid9 = nullptr, *grdGrNot = nullptr, *grdSpanne = nullptr;
    QPushButton *btnLaborNot = nullptr, *btnPraxisNot = nullptr;
    T_DBEditButton* cbArtNotNummer = nullptr;
    TDBWertCombo *cbKriterium = nullptr, *cbGrNotGruppe = nullptr, *cbAuswahl = nullptr, *lcbSpannenGruppe = nullptr;
    // The dialog's title and whether the chosen file must exist, as the group picture leaves them.
    QString BildDialogTitel = QStringLiteral("Symbol");
    bool DateiMussExistieren = true;
    void DBImage2Click();
    void DBImage2MouseUp(Qt::KeyboardModifiers Shift);
    void btnLaborNotClick();
    void btnPraxisNotClick();
    // The exclusion list's buttons show the editor's line mode, whichever
    // button switched it and whether or not the page was shown before.
    void ZeilenModusZeigen();
    // The group grid's delete: asks first.
    void GruppeLoeschen();
    // A click into the group grid's hide column.
    void wwDBGrid3HideClick(const QString& Feld);

    // ---- "Befund".
    TDBGrid* grdBefund = nullptr;
    QComboBox* lcbGruppe = nullptr;
    TDBWertCombo* lcbJumbo = nullptr;
    void lcbGruppeCloseUp(int Index);
    // The group choice shows the current finding's group, from the groups as they are now.
    void GruppenWahlFuellen();
    void GruppeZeigen();

    // ---- "Patinfo-Texte".
    QPushButton *btnDetail = nullptr, *btnGruppenTexte = nullptr, *SpeedButton9 = nullptr;
    T_DBNavigator* NaviTexte = nullptr;
    TDBGrid* wwDBGrid2 = nullptr;
    T_DBMemo *DBMemo1 = nullptr, *DBMemo2 = nullptr, *DBMemo3 = nullptr, *DBMemo4 = nullptr;
    QLabel *lblLangtext = nullptr, *lblPro = nullptr, *lblContra = nullptr;
    TDBBild* DBImage3 = nullptr;
    QString BildFilter = QStringLiteral("Bilder (*.bmp)|*.bmp");
    void btnDetailClick(bool Detail);
    void DBImage3DblClick();
    void cbPatLangChange();

    // ---- "Mat.-Vorgaben".
    TDBGrid *grdMatGru = nullptr, *grdMatVor = nullptr;
    T_DBEditButton* cbMaterial = nullptr;
    TDBWertCombo *cbMengeJe = nullptr, *cbMatGruppe = nullptr, *cbMatKoTr = nullptr;
    TDBWertCombo *luMatVorJumboGruppe = nullptr, *luJumSym = nullptr, *luMatVorGruppe = nullptr;
    QWidget* Panel17 = nullptr;
    QLabel *lblPos1 = nullptr, *lblOK = nullptr, *lblUK = nullptr;
    std::array<QLabel*, 8> lblPos{};
    std::array<T_DBEdit*, 8> edOK{}, edUK{};
    void dsMatGruDataChange();
    void cbMengeJeCloseUp();

    // Column lists with or without the customer's hide column.
    void GruppenSpalten(bool MitAusblenden);
    // What needs the open tables: the lists of the lookups and the texts of the coded columns.
    void NachOeffnen();

private:
    void GruppenBauen(QWidget* Seite);
    void BefundBauen(QWidget* Seite);
    void TexteBauen(QWidget* Seite);
    void MaterialBauen(QWidget* Seite);
    void Verbinden();
    void GruppenVerbinden();
    void TexteVerbinden();
    void MaterialVerbinden();
    void GruppenListen();
    void BefundListen();
    void MaterialListen();
    bool Offen = false;
};
