#pragma once
// The customer-specific work steps of a laboratory article (ARTZUS.DB) and the
// look-ups the service and the material editor share on their page
// "Arbeitsschritte": the customer chosen, the steps of the article for that
// customer with "Speichern" and "Abbrechen", and the quality documents of the
// work sequences ("AF…") and test instructions ("PA…").
#include "platform/engine/TDataSource.h"
#include "platform/engine/TTable.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The question before typed customer steps would be left unsaved.
extern const QString SchritteNichtGespeichert;

class TKundenSchritte {
public:
    // How the steps' row is kept:
    //  - Bedarf: a row comes into being when the user types in the memo;
    //    "Speichern" writes a non-empty text and drops an empty one.
    //  - Dauernd: the row of the customer is looked up (or inserted) whenever
    //    article, customer or page change and stays being edited; "Speichern"
    //    writes it whatever its text.
    enum class TArt { Bedarf, Dauernd };
    explicit TKundenSchritte(TArt Art);
    ~TKundenSchritte();
    TKundenSchritte(const TKundenSchritte&) = delete;
    TKundenSchritte& operator=(const TKundenSchritte&) = delete;

    TTable tblArtZus, tblKunden, tblQualitat;
    TDataSource dsArtZus;

    // Opens the tables; the customer is the one of the host window's number
    // field when that is a customer, else the first customer.
    void Oeffnen();
    // Pending steps cancelled, the tables closed.
    void Schliessen();

    // The article whose steps are shown (empty number: none).
    void ArtikelSetzen(const QVariant& Liste, const QString& Nummer);
    const QString& Kunde() const { return KundenNummer; }

    // ---- The customer field.
    // The customer list drops down: typed steps are saved first.
    void KundeAufklappen();
    // The list closed on a customer: pending steps are discarded and that
    // customer's steps shown.
    void KundeGewaehlt(const QString& Nummer);
    // Leaving the field: false after a warning beep when the number is no
    // customer (the focus stays); otherwise the customer is taken, typed
    // steps of the customer left saved first as the drop-down saves them.
    bool KundeVerlassen(const QString& Nummer);
    // The customers as the drop-down lists them: number, then name.
    QStringList Kunden();

    // ---- The steps.
    // Typing in the customer memo enables "Speichern" and "Abbrechen".
    void TextGeaendert();
    void Speichern();
    void Abbrechen();
    // Steps typed but not saved with their button: the user says whether
    // they are kept. False when the answer was "Abbrechen" (only offered
    // with MitAbbruch), the steps then still pending.
    bool Abfragen(bool MitAbbruch);
    // Turning to the page "Arbeitsschritte": the customer's steps looked up
    // and the two buttons disabled, unless typed steps are still pending.
    void SeiteBetreten();
    // Whether "Speichern" and "Abbrechen" are enabled (typed steps pending).
    bool KnoepfeAktiv() const { return Aktiv; }
    // Called whenever the two buttons change between enabled and disabled.
    std::function<void(bool Aktiv)> KnoepfeSetzen;
    bool Bearbeitet() const;

    // ---- Quality documents.
    // The numbers of Qualitat.DB beginning with Anfang ("AF", "PA"), in order.
    QStringList Dokumente(const QString& Anfang);
    // Leaving a document field: an empty field or a number of Qualitat.DB is
    // taken; any other number beeps, shows "Datensatz nicht gefunden" and
    // gives false (the focus stays).
    bool DokumentVerlassen(const QString& Nummer);

private:
    void Folgen();
    void Zeigen();
    void KnoepfeAus();
    TArt Art;
    QVariant Liste;
    QString Nummer;
    QString KundenNummer;
    bool Aktiv = false;
};

// The customer field of the page: a combo box that reports its drop-down
// before the list opens, so pending steps are saved first. A customer chosen
// on the closed list by the wheel or the arrow keys takes the same road.
class TKundenCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }

protected:
    void wheelEvent(QWheelEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

public:
    // The customer number of the text shown (an entry's number, or the text typed).
    QString Nummer() const
    {
        const int i = findText(currentText());
        return i >= 0 && itemData(i).isValid() ? itemData(i).toString() : currentText().trimmed();
    }
    // The customers of Schritte listed, the current one chosen.
    void Fuellen(TKundenSchritte& Schritte)
    {
        clear();
        for (const QString& Eintrag : Schritte.Kunden())
            addItem(Eintrag, Eintrag.section(QStringLiteral("  "), 0, 0));
        setCurrentIndex(findData(Schritte.Kunde()));
    }
};
