#pragma once
// The release update assistant: leads once through taking over a delivered
// factory catalogue and the article interchange files (service directories,
// materials and prices). It drives the jumbo update window and the article
// interchange dialog without showing them, or shows them where the user is
// to choose.
#include "catalogue/UpdateAssi.h"

#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The article interchange dialog as this assistant drives it without a
// window (silent flag, import mode, its directory, open and start buttons).
class TArtikelImportLauf {
public:
    virtual ~TArtikelImportLauf() = default;

    // One transfer of an interchange table.
    struct TAuftrag {
        QString Datei;          // full path of the interchange file
        int Liste = 0;          // index into Listen()
        int ArtikelArt = 0;     // 0 "Leistungen allgemein", 4 "Material allgemein"
        bool NurPreise = false;  // prices only, else new rows, names, long texts, revenue account,
                                 // maximum quantity and BEB references without prices
        int Preisspalte = 0;    // index into Preisspalten(), prices only
        int Preisgruppe = 0;    // index into Preisgruppen(), prices only
    };

    // The directory button with this file, then the open button.
    virtual void Oeffnen(const QString& Datei) = 0;
    // The open button again: closes the file.
    virtual void Schliessen() = 0;
    // The path the dialog holds.
    virtual QString Pfad() const = 0;
    virtual QStringList Listen() const = 0;
    virtual QStringList Preisspalten() const = 0;
    virtual QStringList Preisgruppen() const = 0;
    // Opens the file, sets the list, article type and options, presses the
    // start button and closes the file. Raises when the transfer fails.
    virtual void Importieren(const TAuftrag& Auftrag) = 0;
    // Bound to the assistant's bar.
    std::function<void(QObject* Sender, int Value, bool Start)> OnProgress;
};

using TArtikelImportFabrik = std::function<std::unique_ptr<TArtikelImportLauf>()>;
// Creates the driven article interchange dialog; empty until it is joined.
extern TArtikelImportFabrik ArtikelImportFabrik;

class TdlgUpdateAssi1 : public TUpdateAssi {
public:
    explicit TdlgUpdateAssi1(QWidget* Owner = nullptr);
    ~TdlgUpdateAssi1() override;

    enum { pgWillkommen, pgJumboAlle, pgJumboNeue, pgZahnarzt, pgLeistung, pgMaterial, pgPreise, pgFertigstellen };
    QPushButton *btnBetrachten, *btnInstallieren, *btnNeueJumbos, *btnPraxis;
    QCheckBox* cbKeinePraxis;
    QComboBox *cbLeistungsliste, *cbMaterialliste, *cbInnung, *cbPreisgruppe;
    QLabel *lblLeistungsliste, *lblInnung, *lblPreisgruppe;
    QPushButton *btnLeiKasse, *btnLeiPrivat, *btnMaterial, *btnPreisKasse, *btnPreisPrivat, *btnPreisMaterial;

    // The nine steps done.
    bool JumbosInstalliert = false, NeueHinzugefuegt = false, PraxisUebernommen = false, VerzKasse = false,
         VerzPrivat = false, Materialien = false, PreiseKasse = false, PreisePrivat = false, PreiseMaterial = false;

    bool RunJumboUpdate(int Art);
    void OpenArticleImport();
    bool RunArticleImport(int Index);
    void CloseArticleImport();

    std::unique_ptr<TArtikelImportLauf> dlgArtikelImport;
    // Shows the jumbo update window modally (kinds 0 and 2); tests answer it.
    std::function<int(TdlgGzsJumboUpdate&)> JumboFensterZeigen;
    // Sets up every jumbo update window before use; tests point it elsewhere.
    std::function<void(TdlgGzsJumboUpdate&)> JumboFensterEinrichten;

protected:
    void PageEntered(int Page) override;
    void FormClose(TCloseAction& Action) override;

private:
    void Zustand();
    void Knopf(QPushButton* B, const std::function<bool()>& Schritt, bool* Fertig);
};
