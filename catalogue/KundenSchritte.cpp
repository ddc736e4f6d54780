/*
 * Edits the work steps kept per article and customer, one ARTZUS row keyed by Liste, Nummer and
 * KundenNummer. A change of article or customer ends the pending edit, stores the new key part,
 * and Folgen then narrows the cursor to that key. With Dauernd, Zeigen holds the row in edit or
 * insert state; with Bedarf it is only positioned. Aktiv marks typed text and drives the buttons
 * through KnoepfeSetzen. Oeffnen has to come first: until then Folgen and Zeigen do nothing and
 * the lookups find nothing.
 */
#include "catalogue/KundenSchritte.h"

#include "catalogue/GruppenTexte.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace {

const QString Daruze = QStringLiteral("Daruze");
const QString KundenNummerFeld = QStringLiteral("KundenNummer");
const QString Schritte = QStringLiteral("Arbeitsschritte");
// First key part of every ADRESSEN lookup here, and also written into new ARTZUS rows.
constexpr int KundenTyp = 1;

}  // namespace

const QString SchritteNichtGespeichert =
    QStringLiteral("Die Arbeitsschritte für den Kunden sind noch nicht gespeichert.\rSollen sie gespeichert werden ?");

TKundenSchritte::TKundenSchritte(TArt Art) : Art(Art)
{
    tblArtZus.Name = QStringLiteral("tblArtZus");
    tblArtZus.SetDatabaseName(Daruze);
    tblArtZus.SetTableName(QStringLiteral("ARTZUS.DB"));
    tblArtZus.SetIndexFieldNames(QStringLiteral("Liste;Nummer;KundenNummer"));
    // An inserted row gets the key of the current range here, so it stays within what Folgen
    // shows.
    tblArtZus.OnNewRecord = [this](TDataSet& D) {
        D.FieldByName(QStringLiteral("Liste")).SetValue(Liste);
        D.FieldByName(QStringLiteral("Nummer")).SetAsString(Nummer);
        D.FieldByName(KundenNummerFeld).SetAsString(KundenNummer);
        D.FieldByName(QStringLiteral("KundenTyp")).SetAsInteger(KundenTyp);
    };
    dsArtZus.SetDataSet(&tblArtZus);

    tblKunden.Name = QStringLiteral("tblKunden");
    tblKunden.SetDatabaseName(Daruze);
    tblKunden.SetTableName(QStringLiteral("ADRESSEN.DB"));
    tblKunden.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
    tblKunden.ReadOnly = true;

    tblQualitat.Name = QStringLiteral("tblQualitat");
    tblQualitat.SetDatabaseName(Daruze);
    tblQualitat.SetTableName(QStringLiteral("QUALITAT.DB"));
    tblQualitat.SetIndexFieldNames(QStringLiteral("Nummer;Release"));
    tblQualitat.ReadOnly = true;
}

TKundenSchritte::~TKundenSchritte()
{
    // An exception leaving a destructor would end the program, so a failed close is swallowed.
    try {
        Schliessen();
    } catch (...) {
    }
}

void TKundenSchritte::Oeffnen()
{
    tblKunden.Open();
    // The range stays set, so First, Next and IsEmpty see customers of this type only.
    tblKunden.SetRange({KundenTyp}, {KundenTyp});
    tblQualitat.Open();
    tblArtZus.Open();
    // Starts with the customer in the main window's number field; if that is empty or unknown,
    // with the first one, and with an empty number when there are no customers.
    const QString Haupt = frmMain && frmMain->edNummer ? frmMain->edNummer->text().trimmed() : QString();
    if (Haupt.isEmpty() || !tblKunden.FindKey({KundenTyp, Haupt}))
        tblKunden.First();
    KundenNummer = tblKunden.IsEmpty() ? QString() : tblKunden.FieldByName(QStringLiteral("Nummer")).AsString();
    Folgen();
}

void TKundenSchritte::Schliessen()
{
    // Pending input is dropped without a question; a caller that wants to keep it runs Abfragen
    // first. The :: is needed because the member of the same name hides the free function.
    if (tblArtZus.Active())
        ::Abbrechen(tblArtZus);
    tblArtZus.Close();
    tblKunden.Close();
    tblQualitat.Close();
    Aktiv = false;
}

bool TKundenSchritte::Bearbeitet() const
{
    return ::Bearbeitet(tblArtZus);
}

void TKundenSchritte::ArtikelSetzen(const QVariant& NeueListe, const QString& NeueNummer)
{
    // toInt gives 0 for a null list as well as for list 0, so isNull is compared too: going from
    // null to 0 counts as a change.
    if (NeueListe.isNull() == Liste.isNull() && NeueListe.toInt() == Liste.toInt() && NeueNummer == Nummer)
        return;
    // The steps typed for the article left are kept when the user says so.
    Abfragen(false);
    // With Dauernd, the save or cancel inside Abfragen has already reopened the old article's row
    // through Zeigen, so the edit is ended once more before the key changes.
    if (tblArtZus.Active())
        ::Abbrechen(tblArtZus);
    Liste = NeueListe;
    Nummer = NeueNummer;
    KnoepfeAus();
    Folgen();
}

// The cursor shows the row of (article, customer), or none.
void TKundenSchritte::Folgen()
{
    if (!tblArtZus.Active())
        return;
    // A range no row can meet while there is no article or customer: the
    // steps of another article never show.
    tblArtZus.SetRange({Liste, Nummer, KundenNummer}, {Liste, Nummer, KundenNummer});
    if (Art == TArt::Dauernd)
        Zeigen();
}

// The row stays being edited: looked up, or inserted when there is none.
void TKundenSchritte::Zeigen()
{
    if (!tblArtZus.Active())
        return;
    ::Abbrechen(tblArtZus);
    if (Nummer.isEmpty() || KundenNummer.isEmpty())
        return;
    // IsEmpty refers to the range set by Folgen, that is, to this article and customer, not to the
    // whole table.
    if (tblArtZus.IsEmpty())
        tblArtZus.Insert();
    else
        tblArtZus.Edit();
}

void TKundenSchritte::KnoepfeAus()
{
    // The form is called only when Aktiv really drops from true to false; SeiteBetreten relies on
    // this.
    const bool War = Aktiv;
    Aktiv = false;
    if (War && KnoepfeSetzen)
        KnoepfeSetzen(false);
}

// Only typed steps are saved: a look at the list writes no empty row.
void TKundenSchritte::KundeAufklappen()
{
    if (Aktiv && Bearbeitet())
        Speichern();
}

void TKundenSchritte::KundeGewaehlt(const QString& NeueNummer)
{
    // Drops what is still being edited without saving; KundeAufklappen has to run before it if
    // typed steps are to be kept.
    if (tblArtZus.Active())
        ::Abbrechen(tblArtZus);
    KundenNummer = NeueNummer.trimmed();
    KnoepfeAus();
    Folgen();
}

bool TKundenSchritte::KundeVerlassen(const QString& Text)
{
    const QString N = Text.trimmed();
    // An empty or unknown number is refused and the current customer stays. The number already
    // shown is accepted without touching the row, so typed steps survive.
    if (N.isEmpty() || !tblKunden.Active() || !tblKunden.FindKey({KundenTyp, N})) {
        MessageBeep(TBeepKind::Warning);
        return false;
    }
    if (N != KundenNummer) {
        // Another customer typed into the field takes the list's road:
        // steps typed for the customer left are saved first.
        KundeAufklappen();
        KundeGewaehlt(N);
    }
    return true;
}

QStringList TKundenSchritte::Kunden()
{
    QStringList L;
    if (!tblKunden.Active())
        return L;
    // Leaves the cursor at the end, which is harmless because the chosen customer is held in
    // KundenNummer, not in the cursor's position.
    for (tblKunden.First(); !tblKunden.Eof(); tblKunden.Next())
        L << tblKunden.FieldByName(QStringLiteral("Nummer")).AsString() + QStringLiteral("  ") +
                 tblKunden.FieldByName(QStringLiteral("Name")).AsString();
    return L;
}

void TKundenSchritte::TextGeaendert()
{
    if (Aktiv)
        return;
    Aktiv = true;
    if (KnoepfeSetzen)
        KnoepfeSetzen(true);
}

void TKundenSchritte::Speichern()
{
    if (Bearbeitet()) {
        // Brings the text of the bound controls into the fields first; otherwise the blank test
        // and Post would work on the old contents.
        tblArtZus.UpdateRecord();
        // Steps belong to a saved article and a customer.
        const bool Ohne = Nummer.isEmpty() || KundenNummer.isEmpty();
        // With Bedarf, steps of blanks only are cancelled, with Dauernd they are posted.
        if (Ohne || (Art == TArt::Bedarf && tblArtZus.FieldByName(Schritte).AsString().trimmed().isEmpty()))
            tblArtZus.Cancel();
        else
            tblArtZus.Post();
    }
    KnoepfeAus();
    if (Art == TArt::Dauernd)
        Zeigen();
}

bool TKundenSchritte::Abfragen(bool MitAbbruch)
{
    // Aktiv is tested too, because with Dauernd a row is in edit state even when nobody has typed.
    if (!Aktiv || !Bearbeitet())
        return true;
    MessageBeep(TBeepKind::Question);
    const int Antwort = MessageDlg(SchritteNichtGespeichert, mtConfirmation,
                                   MitAbbruch ? mbYes | mbNo | mbAbort : mbYes | mbNo);
    if (Antwort == mrYes)
        Speichern();
    else if (Antwort == mrNo)
        Abbrechen();
    // Any answer other than yes or no gives false, and the edit and the buttons stay as they were.
    return Antwort == mrYes || Antwort == mrNo;
}

void TKundenSchritte::Abbrechen()
{
    if (tblArtZus.Active())
        ::Abbrechen(tblArtZus);
    KnoepfeAus();
    if (Art == TArt::Dauernd)
        Zeigen();
}

void TKundenSchritte::SeiteBetreten()
{
    // Steps typed before the page was left are still there when it is
    // entered again, with their buttons.
    if (Aktiv && Bearbeitet()) {
        if (KnoepfeSetzen)
            KnoepfeSetzen(true);
        return;
    }
    if (Art == TArt::Dauernd)
        Zeigen();
    // The buttons start disabled: nothing is typed yet.
    Aktiv = true;
    // Aktiv was raised just before so that KnoepfeAus sees a change and really calls
    // KnoepfeSetzen(false).
    KnoepfeAus();
}

QStringList TKundenSchritte::Dokumente(const QString& Anfang)
{
    QStringList L;
    if (!tblQualitat.Active())
        return L;
    for (tblQualitat.First(); !tblQualitat.Eof(); tblQualitat.Next()) {
        const QString N = tblQualitat.FieldByName(QStringLiteral("Nummer")).AsString();
        // The index runs over Nummer and Release, so a number with two releases comes up twice but
        // is listed once. An empty Anfang matches every number.
        if (N.startsWith(Anfang) && !L.contains(N))
            L << N;
    }
    return L;
}

bool TKundenSchritte::DokumentVerlassen(const QString& Text)
{
    const QString N = Text.trimmed();
    if (N.isEmpty())
        return true;
    // Only the leading key field is given, so any release of the document will do.
    if (tblQualitat.Active() && tblQualitat.FindKey({N}))
        return true;
    MessageBeep(TBeepKind::Warning);
    ShowMessage(QStringLiteral("Datensatz nicht gefunden"));
    return false;
}

void TKundenCombo::wheelEvent(QWheelEvent* Event)
{
    // With the list closed, the wheel changes the selection in the base call, so OnDropDown has to
    // run before it, while the old entry is still selected.
    if (OnDropDown && !view()->isVisible())
        OnDropDown();
    QComboBox::wheelEvent(Event);
}

void TKundenCombo::keyPressEvent(QKeyEvent* Event)
{
    // These keys step through the entries of a closed list. Ctrl and Alt are left out since they
    // don't step: Alt+Down, for one, opens the list.
    const bool Waehlt = (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier
        && (Event->key() == Qt::Key_Up || Event->key() == Qt::Key_Down || Event->key() == Qt::Key_PageUp
            || Event->key() == Qt::Key_PageDown);
    if (Waehlt && OnDropDown && !view()->isVisible())
        OnDropDown();
    QComboBox::keyPressEvent(Event);
}
