/*
 * Builds the controls the article editors share and connects them to the objects that hold the
 * data. On the turnover page a change of month, year or kind goes into TArtikelUmsatz first, and
 * Anzeigen then reads it back and binds the edits again. The page of work steps passes its input
 * to TKundenSchritte, which switches the two buttons through the callback KnoepfeSetzen. An event
 * filter checks its three combos when they lose the focus, until Loesen removes the filter and the
 * callback.
 */
#include "catalogue/ArtikelSeiten.h"

#include "catalogue/GruppenTexte.h"
#include "catalogue/KundenSchritte.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "platform/os/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <utility>

T_DBEdit* ArtikelEdit(QWidget* Blatt, TDataSource& Quelle, const QString& Feld)
{
    auto* E = new T_DBEdit(Blatt);
    E->SetDataSource(&Quelle);
    E->SetDataField(Feld);
    return E;
}

void ArtikelZeile(QGridLayout* G, int Reihe, const QString& Text, QWidget* Control, int Spalte)
{
    // A pair takes two columns, so a second pair in the same row starts at Spalte 2, as
    // "Prüfanweisungen :" does.
    G->addWidget(new QLabel(Text, Control->parentWidget()), Reihe, Spalte);
    G->addWidget(Control, Reihe, Spalte + 1);
}

void ArtikelNummerEreignis(QEvent* Event, const std::function<void()>& Betreten,
                           const std::function<void()>& Verlassen)
{
    if (Event->type() == QEvent::FocusIn) {
        // Only the user's own step into the field (a click, Tab, a shortcut)
        // stores the shown record; the focus a page switch or the program
        // puts there leaves the record being edited.
        if (static_cast<QFocusEvent*>(Event)->reason() != Qt::OtherFocusReason)
            Betreten();
    } else if (Event->type() == QEvent::FocusOut) {
        // In both excepted cases the user has not finished with the field, so running Verlassen
        // would act on a half-typed number.
        const auto Grund = static_cast<QFocusEvent*>(Event)->reason();
        if (Grund != Qt::ActiveWindowFocusReason && Grund != Qt::PopupFocusReason)
            Verlassen();
    }
}

void ArtikelSchalter(QCheckBox* C, TTable& Artikel, const char* Feld, bool Zahl)
{
    // clicked comes from the user and not from setChecked, so showing a record's flag does not put
    // the article into edit state. The lambda keeps the pointer Feld and a reference to Artikel:
    // both must live as long as the check box, which a string literal does.
    QObject::connect(C, &QCheckBox::clicked, C, [&Artikel, Feld, Zahl](bool An) {
        if (!Bearbeitet(Artikel))
            Artikel.Edit();
        if (Zahl)
            Artikel.FieldByName(QLatin1String(Feld)).SetAsInteger(An ? 1 : 0);
        else
            Artikel.FieldByName(QLatin1String(Feld)).SetAsBoolean(An);
    });
}

// ---------------------------------------------------------------------------
// Turnover

TUmsatzSeite::TUmsatzSeite(QWidget* Blatt, TDataSource& Quelle, TArtikelUmsatz& Umsatz) : U(Umsatz)
{
    // Rows of the grid: 0 month and year, 1 the kinds, 2 to 11 the ten prices, 12 the sums.
    // ErsteFreieReihe is the row after that and must move along when rows are added here.
    auto* G = new QGridLayout(Blatt);
    Raster = G;
    cbMonat = new QComboBox(Blatt);
    cbMonat->addItems(FormatSettings().LongMonthNames);
    seJahr = new QSpinBox(Blatt);
    seJahr->setRange(1990, 2050);
    G->addWidget(cbMonat, 0, 0);
    G->addWidget(seJahr, 0, 1);
    tsUmsatz = new QTabWidget(Blatt);
    tsUmsatz->setObjectName(QStringLiteral("tsUmsatz"));
    // The tab pages stay empty; the tabs just choose the kind, and the same twenty edits below are
    // bound to its fields. The tab order gives the value of U.Art.
    for (const QString& T : {QStringLiteral("Umsatz"), QStringLiteral("Kulanz"), QStringLiteral("Reklamation")})
        tsUmsatz->addTab(new QWidget(tsUmsatz), T);
    G->addWidget(tsUmsatz, 1, 0, 1, 4);
    for (size_t i = 0; i < edST.size(); ++i) {
        const int Reihe = 2 + static_cast<int>(i);
        // The edits start without a field; Anzeigen binds them. Labels count from 1 and fields
        // from 0, so "Preis 1" shows the fields ending in ST0 and DM0.
        edST[i] = ArtikelEdit(Blatt, Quelle, QString());
        edDM[i] = ArtikelEdit(Blatt, Quelle, QString());
        ArtikelZeile(G, Reihe, QStringLiteral("Preis %1").arg(i + 1), edST[i]);
        G->addWidget(edDM[i], Reihe, 2);
    }
    lblSumMenge = new QLabel(Blatt);
    lblSumPreis = new QLabel(Blatt);
    G->addWidget(lblSumMenge, 12, 1);
    G->addWidget(lblSumPreis, 12, 2);
    // activated and editingFinished are not sent when Anzeigen sets the controls, so the handlers
    // do not call themselves. The tab signal is connected after addTab, because adding the first
    // tab already changes the current index. The lambdas hold this, so the page object must stay
    // in place while its controls live.
    QObject::connect(cbMonat, &QComboBox::activated, cbMonat, [this] { cbMonatChange(); });
    QObject::connect(seJahr, &QSpinBox::editingFinished, seJahr, [this] { seJahrChange(); });
    QObject::connect(tsUmsatz, &QTabWidget::currentChanged, tsUmsatz, [this] { tsUmsatzChange(); });
}

void TUmsatzSeite::Anzeigen()
{
    cbMonat->setCurrentIndex(U.Monat() - 1);
    seJahr->setValue(U.Jahr());
    const QString Prefix = TArtikelUmsatz::Prefix(U.Art);
    for (size_t i = 0; i < edST.size(); ++i) {
        edST[i]->SetDataField(Prefix + QStringLiteral("ST%1").arg(i));
        edDM[i]->SetDataField(Prefix + QStringLiteral("DM%1").arg(i));
    }
    lblSumMenge->setText(FormatFloat(QStringLiteral("0.##"), U.SumMenge()));
    lblSumPreis->setText(FormatFloat(QStringLiteral("0,.00"), U.SumPreis()));
}

void TUmsatzSeite::cbMonatChange()
{
    U.MonatWechseln(cbMonat->currentIndex() + 1);
    Anzeigen();
}

void TUmsatzSeite::seJahrChange()
{
    // editingFinished also comes when the field is left unchanged; the comparison spares a
    // needless change of year.
    if (seJahr->value() != U.Jahr())
        U.JahrWechseln(seJahr->value());
    Anzeigen();
}

void TUmsatzSeite::tsUmsatzChange()
{
    // The kind is stored first because Anzeigen takes the field prefix from U.Art; the other way
    // round the edits would stay on the previous kind.
    U.Art = tsUmsatz->currentIndex();
    U.Auffrischen();
    Anzeigen();
}

// ---------------------------------------------------------------------------
// Work steps

TSchritteSeite::TSchritteSeite(QWidget* Blatt, TDataSource& Artikel, TKundenSchritte& Schritte_,
                               std::function<void(const QString&)> KundeGewaehlt_)
    : QObject(Blatt), Schritte(Schritte_), KundeGewaehlt(std::move(KundeGewaehlt_))
{
    auto* G = new QGridLayout(Blatt);
    memArbeitsschritte = new T_DBMemo(Blatt);
    memArbeitsschritte->SetDataSource(&Artikel);
    memArbeitsschritte->SetDataField(QStringLiteral("Arbeitsschritte"));
    btnSpeichern = new QPushButton(QStringLiteral("Speichern"), Blatt);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), Blatt);
    lcbKundenNummer = new TKundenCombo(Blatt);
    lcbKundenNummer->setEditable(true);
    memKundenSchritte = new T_DBMemo(Blatt);
    memKundenSchritte->SetDataSource(&Schritte.dsArtZus);
    memKundenSchritte->SetDataField(QStringLiteral("Arbeitsschritte"));
    // Creates a document combo into the given member. Free text is allowed, so eventFilter has to
    // check what was typed.
    const auto Dokument = [&](TDBWertCombo*& C, const char* Feld) {
        C = new TDBWertCombo(Blatt);
        C->SetFreeText(true);
        C->SetDataSource(&Artikel);
        C->SetDataField(QLatin1String(Feld));
        C->installEventFilter(this);
    };
    Dokument(lcbArbeitsfolgen, "Arbeitsfolgen");
    Dokument(lcbPruefanweisungen, "Pruefanweisungen");
    G->addWidget(memArbeitsschritte, 0, 0, 1, 4);
    ArtikelZeile(G, 1, QStringLiteral("Arbeitsfolgen :"), lcbArbeitsfolgen);
    ArtikelZeile(G, 1, QStringLiteral("Prüfanweisungen :"), lcbPruefanweisungen, 2);
    ArtikelZeile(G, 2, QStringLiteral("Kunde :"), lcbKundenNummer);
    G->addWidget(memKundenSchritte, 3, 0, 1, 4);
    G->addWidget(btnSpeichern, 4, 0);
    G->addWidget(btnAbbrechen, 4, 1);
    btnSpeichern->setEnabled(false);
    btnAbbrechen->setEnabled(false);
    // Schritte is only referenced here and may outlive the page; Loesen therefore clears this
    // callback, which holds this.
    Schritte.KnoepfeSetzen = [this](bool Aktiv) {
        btnSpeichern->setEnabled(Aktiv);
        btnAbbrechen->setEnabled(Aktiv);
    };
    memKundenSchritte->OnChange = [this](QObject*) { Schritte.TextGeaendert(); };
    lcbKundenNummer->OnDropDown = [this] { Schritte.KundeAufklappen(); };
    connect(lcbKundenNummer, &QComboBox::activated, this, [this] { lcbKundenNummerCloseUp(); });
    connect(btnSpeichern, &QPushButton::clicked, this, [this] { btnSpeichernClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { btnAbbrechenClick(); });
    lcbKundenNummer->installEventFilter(this);
}

TSchritteSeite::~TSchritteSeite()
{
    Loesen();
}

void TSchritteSeite::Loesen()
{
    // Can run more than once: the form may call it early and the destructor calls it again, and
    // removing a filter that is no longer installed does nothing. The three combos must still
    // exist.
    for (QWidget* W : std::initializer_list<QWidget*>{lcbKundenNummer, lcbArbeitsfolgen, lcbPruefanweisungen})
        W->removeEventFilter(this);
    Schritte.KnoepfeSetzen = nullptr;
}

void TSchritteSeite::Fuellen()
{
    for (auto [C, Anfang] : {std::pair{lcbArbeitsfolgen, "AF"}, std::pair{lcbPruefanweisungen, "PA"}}) {
        TWertListe Werte;
        for (const QString& N : Schritte.Dokumente(QLatin1String(Anfang)))
            Werte.emplace_back(N, N);
        C->SetWerte(Werte);
    }
    lcbKundenNummer->Fuellen(Schritte);
}

void TSchritteSeite::SeiteBetreten()
{
    // Schritte goes first, so that KnoepfeAktiv answers for the state after the page was entered.
    Schritte.SeiteBetreten();
    btnSpeichern->setEnabled(Schritte.KnoepfeAktiv());
    btnAbbrechen->setEnabled(Schritte.KnoepfeAktiv());
}

void TSchritteSeite::lcbKundenNummerCloseUp()
{
    // KundeGewaehlt must be set, as calling an empty std::function throws. It runs before the
    // focus moves, because leaving the combo sends the number through KundeVerlassen in
    // eventFilter.
    KundeGewaehlt(lcbKundenNummer->Nummer());
    memKundenSchritte->setFocus();
}

void TSchritteSeite::btnSpeichernClick()
{
    // Brings the memo's text into its record first, so that Speichern works with what was typed
    // last.
    memKundenSchritte->UpdateRecord();
    Schritte.Speichern();
}

void TSchritteSeite::btnAbbrechenClick()
{
    Schritte.Abbrechen();
}

bool TSchritteSeite::eventFilter(QObject* Watched, QEvent* Event)
{
    // Opening a drop-down list is no leaving. The filter returns false on each path, so the
    // control still handles its own focus event.
    if (Event->type() != QEvent::FocusOut || static_cast<QFocusEvent*>(Event)->reason() == Qt::PopupFocusReason)
        return false;
    // Leaving with a number that is not a customer or no quality document
    // keeps the focus.
    if (Watched == lcbKundenNummer) {
        if (!Schritte.KundeVerlassen(lcbKundenNummer->Nummer()))
            lcbKundenNummer->setFocus();
    } else if (Watched == lcbArbeitsfolgen || Watched == lcbPruefanweisungen) {
        auto* C = static_cast<TDBWertCombo*>(Watched);
        if (!Schritte.DokumentVerlassen(C->currentText()))
            C->setFocus();
    }
    return false;
}
