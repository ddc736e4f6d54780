/*
 * Gathers a group range, an article and a cost bearer and turns them into report file, formulas
 * and selection for PrintReport. Part of the choice lives in table cursors: the cost bearer
 * printed is the row tblKoTr stands on, and the article search hands back its result through
 * tblArtikel. List index and group range sit in a shared state record. The constructor opens just
 * the group table; cbPraxisChange opens the article and cost bearer tables for the chosen side and
 * fills their controls, so it has to run before an article can be looked up.
 */
#include "plan/TdlgPosListe.h"

#include "catalogue/TdlgArtikelSuchen.h"
#include "core/PrintReport.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/KatalogListen.h"
#include "plan/PlanDialoge.h"
#include "platform/help/HelpService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Slot in the print settings for printer and number of copies, also handed to PrintReport.
constexpr int DruckKlasse = 7;

// Gives an empty string for a closed or empty table, so callers can read a field without testing
// first.
QString Feld(const TTable& T, const char* Name)
{
    return T.Active() && !T.IsEmpty() ? T.FieldByName(QLatin1String(Name)).AsString() : QString();
}

// The table name may be changed only while the table is closed. The closing Open also opens a
// table that was not open before, which is how tblArtikel and tblKoTr are first opened.
void Umbenennen(TTable& T, const QString& Name)
{
    T.Close();
    T.SetTableName(Name);
    T.Open();
}
}  // namespace

TPosListeZustand& PosListeZustand()
{
    // One record for all instances of the dialog, built on the first call.
    static TPosListeZustand Zustand;
    return Zustand;
}

TdlgPosListe::TdlgPosListe(QWidget* Owner, TDialogFabrik* Dialoge) : TForm(Owner), Fabrik(Dialoge)
{
    // A factory passed in is only borrowed and has to outlive the dialog. Without one,
    // EigeneFabrik owns a new factory with the article search registered, and Fabrik points to it,
    // so later code uses Fabrik in both cases.
    if (!Fabrik) {
        EigeneFabrik = std::make_unique<TDialogFabrik>();
        ArtikelSucheRegistrieren(*EigeneFabrik);
        Fabrik = EigeneFabrik.get();
    }
    setObjectName(QStringLiteral("dlgPosListe"));
    setWindowTitle(QStringLiteral("Positions-Jumbo-Liste"));
    SetKeyPreview(true);

    cbPraxis = new QComboBox(this);
    cbPraxis->setObjectName(QStringLiteral("cbPraxis"));
    // The order matters: Praxis() takes index 1 as the practice.
    cbPraxis->addItems({QStringLiteral("Labor-Jumbos"), QStringLiteral("Praxis-Jumbos")});
    cbVonGruppe = new QComboBox(this);
    cbVonGruppe->setObjectName(QStringLiteral("cbVonGruppe"));
    cbBisGruppe = new QComboBox(this);
    cbBisGruppe->setObjectName(QStringLiteral("cbBisGruppe"));
    cbArtikelTyp = new QComboBox(this);
    cbArtikelTyp->setObjectName(QStringLiteral("cbArtikelTyp"));
    // The index doubles as the value of Kenner in the article filter: 0 for "Leistung", 1 for
    // "Material".
    cbArtikelTyp->addItems({QStringLiteral("Leistung"), QStringLiteral("Material")});
    cbListe = new QComboBox(this);
    cbListe->setObjectName(QStringLiteral("cbListe"));
    edNummer = new QLineEdit(this);
    edNummer->setObjectName(QStringLiteral("edNummer"));
    btnNummer = new QPushButton(QStringLiteral("..."), this);
    btnNummer->setObjectName(QStringLiteral("btnNummer"));
    edKoTr = new QComboBox(this);
    edKoTr->setObjectName(QStringLiteral("edKoTr"));
    chbVorschau = new QCheckBox(QStringLiteral("Vorschau"), this);
    chbVorschau->setObjectName(QStringLiteral("chbVorschau"));
    btnOK = new QPushButton(QStringLiteral("&Drucken"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    for (QPushButton* B : {btnNummer, btnOK, btnCancel, btnHilfe})
        B->setAutoDefault(false);

    connect(cbPraxis, &QComboBox::activated, this, [this] { AtControlEdge([this] { cbPraxisChange(); }); });
    connect(cbArtikelTyp, &QComboBox::activated, this, [this] { AtControlEdge([this] { cbArtikelTypChange(); }); });
    connect(cbListe, &QComboBox::activated, this, [this] { AtControlEdge([this] { cbListeChange(); }); });
    for (QComboBox* C : {cbVonGruppe, cbBisGruppe})
        connect(C, &QComboBox::activated, this, [this] { GruppeGewaehlt(); });
    connect(edKoTr, &QComboBox::activated, this, [this] { AtControlEdge([this] { KostentraegerGewaehlt(); }); });
    // Turns typing into capitals. textEdited does not fire for setText, so the handler does not
    // call itself. setText moves the cursor to the end, hence the saved position: typing b after
    // the A of "A1" gives "Ab1" with the cursor at 2, and "AB1" keeps it at 2 instead of 3.
    connect(edNummer, &QLineEdit::textEdited, this, [this](const QString& T) {
        if (T != T.toUpper()) {
            const int Stelle = edNummer->cursorPosition();
            edNummer->setText(T.toUpper());
            edNummer->setCursorPosition(Stelle);
        }
    });
    // Fires on Enter and when the field loses the focus, so a number is checked before the user
    // moves on.
    connect(edNummer, &QLineEdit::editingFinished, this, [this] { AtControlEdge([this] { edNummerExit(); }); });
    connect(btnNummer, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnNummerClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { HelpService().ShowContext(HelpContext); });

    auto* G = new QGridLayout;
    int Zeile = 0;
    // Adds one labelled row and counts Zeile on; the optional third widget goes beside the field,
    // as the search button does for the article number.
    auto Reihe = [&](const QString& Text, QWidget* W, QWidget* Neben = nullptr) {
        G->addWidget(new QLabel(Text, this), Zeile, 0);
        G->addWidget(W, Zeile, 1);
        if (Neben)
            G->addWidget(Neben, Zeile, 2);
        ++Zeile;
    };
    Reihe(QStringLiteral("Jumbos"), cbPraxis);
    Reihe(QStringLiteral("Suchen von Gruppe"), cbVonGruppe);
    Reihe(QStringLiteral("Suchen bis Gruppe"), cbBisGruppe);
    Reihe(QStringLiteral("Artikel-Typ"), cbArtikelTyp);
    Reihe(QStringLiteral("Artikel-Liste"), cbListe);
    Reihe(QStringLiteral("Artikel-Nummer"), edNummer, btnNummer);
    Reihe(QStringLiteral("Suchen in Kostenträger"), edKoTr);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addWidget(chbVorschau);
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnOK);
    Knoepfe->addWidget(btnCancel);
    Knoepfe->addWidget(btnHilfe);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(G);
    Layout->addLayout(Knoepfe);

    tblGruppe.Name = QStringLiteral("tblGruppe");
    tblGruppe.SetDatabaseName(QStringLiteral("Daruze"));
    tblGruppe.SetTableName(QStringLiteral("GZSGRUPPE.DB"));
    tblGruppe.SetIndexFieldNames(QStringLiteral("Position;Bezeichnung"));
    tblArtikel.Name = QStringLiteral("tblArtikel");
    tblArtikel.SetDatabaseName(QStringLiteral("VozevaRaved"));
    tblArtikel.SetTableName(QStringLiteral("Artikel.db"));
    // Liste before Nummer serves both uses: a range on the list alone, and FindKey with list and
    // number.
    tblArtikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    // Matches the article type preselected at the end of the constructor.
    tblArtikel.SetFilter(QStringLiteral("Kenner = 0"));
    tblArtikel.SetFiltered(true);
    tblKoTr.Name = QStringLiteral("tblKoTr");
    tblKoTr.SetDatabaseName(QStringLiteral("Daruze"));
    tblKoTr.SetTableName(QStringLiteral("GZSKoTr.db"));
    // KostentraegerGewaehlt searches by Counter, so this index has to stay.
    tblKoTr.SetIndexFieldNames(QStringLiteral("Counter"));

    // The record outlives the dialog, but each new dialog starts with list 0 again.
    PosListeZustand().ListenIndex = 0;
    tblGruppe.Open();
    // One pass fills both combos with the same entries, each carrying its Position as data.
    for (tblGruppe.First(); !tblGruppe.Eof(); tblGruppe.Next())
        for (QComboBox* C : {cbVonGruppe, cbBisGruppe})
            C->addItem(Feld(tblGruppe, "Bezeichnung"), tblGruppe.FieldByName(QStringLiteral("Position")).AsInteger());
    cbVonGruppe->setCurrentIndex(cbVonGruppe->count() > 0 ? 0 : -1);
    cbBisGruppe->setCurrentIndex(cbBisGruppe->count() - 1);
    // setCurrentIndex does not fire activated, so the preselected range has to be stored by hand.
    GruppeGewaehlt();
    cbArtikelTyp->setCurrentIndex(0);
}

TdlgPosListe::~TdlgPosListe() = default;

bool TdlgPosListe::Praxis() const
{
    return cbPraxis->currentIndex() == 1;
}

void TdlgPosListe::cbPraxisChange()
{
    TPosListeZustand& Z = PosListeZustand();
    cbListe->clear();
    if (!Praxis()) {
        // The laboratory has ten lists with names from the settings; the entry's index is the list
        // number used in the article key.
        for (int n = 0; n < 10; ++n)
            cbListe->addItem(Settings.ListenNamen[size_t(n)]);
    } else if (GzsDB && GzsDB->tblPraxisPreislisten.Active()) {
        // On this side too, the row of the entry serves as list number. If GzsDB is missing or its
        // table closed, the combo stays empty.
        TTable& L = GzsDB->tblPraxisPreislisten;
        for (L.First(); !L.Eof(); L.Next())
            cbListe->addItem(L.FieldByName(QStringLiteral("Bezeichnung")).AsString());
    }
    // Keeps the list number across a change of side where it exists: with index 7 and three
    // practice lists, 7 < 3 fails and no entry is selected.
    cbListe->setCurrentIndex(Z.ListenIndex < cbListe->count() ? Z.ListenIndex : -1);
    // A range set by cbListeChange belongs to the table being left. On the first call the table is
    // not open yet, hence the test.
    if (tblArtikel.Active())
        tblArtikel.CancelRange();
    Umbenennen(tblArtikel, Praxis() ? QStringLiteral("ZaArtikel.db") : QStringLiteral("Artikel.db"));
    Umbenennen(tblKoTr, Praxis() ? QStringLiteral("ZaGZSKoTr.db") : QStringLiteral("GZSKoTr.db"));
    tblArtikel.First();
    // Suggests the first article of the new table; an empty table leaves the field as it was.
    if (!tblArtikel.IsEmpty())
        edNummer->setText(Feld(tblArtikel, "Nummer").toUpper());
    // Has to follow the renaming of tblKoTr, whose rows it reads.
    KostentraegerFuellen();
}

void TdlgPosListe::KostentraegerFuellen()
{
    edKoTr->clear();
    for (tblKoTr.First(); !tblKoTr.Eof(); tblKoTr.Next())
        edKoTr->addItem(Feld(tblKoTr, "Kostentraeger"), tblKoTr.FieldByName(QStringLiteral("Counter")).AsInteger());
    // The loop leaves the cursor at the end. Going back to the first row puts it in step with the
    // combo, which matters because Drucken reads the cursor.
    tblKoTr.First();
    edKoTr->setCurrentIndex(edKoTr->count() > 0 ? 0 : -1);
}

void TdlgPosListe::KostentraegerGewaehlt()
{
    // Moves the cursor to the chosen cost bearer; that position, not the combo, is what gets
    // printed.
    if (edKoTr->currentIndex() >= 0)
        tblKoTr.FindKey({edKoTr->currentData().toInt()});
}

void TdlgPosListe::cbArtikelTypChange()
{
    tblArtikel.SetFilter(QStringLiteral("Kenner = %1").arg(cbArtikelTyp->currentIndex()));
    tblArtikel.SetFiltered(true);
    tblArtikel.First();
}

void TdlgPosListe::cbListeChange()
{
    const int Liste = cbListe->currentIndex();
    // Stored for the article search and the number check, which build their key from it, while the
    // range narrows tblArtikel to the same list.
    PosListeZustand().ListenIndex = Liste;
    tblArtikel.SetRange({Liste}, {Liste});
}

// The search moves tblArtikel to the chosen article on OK.
void TdlgPosListe::btnNummerClick()
{
    const QString Klasse = Praxis() ? QStringLiteral("TdlgZaArtikelSuchen") : QStringLiteral("TdlgArtikelSuchen");
    // The condition covers the whole left side, so 7 is passed only for "Material" on the
    // laboratory side; the practice passes 1 for both article types.
    const int Filter = Praxis() || cbArtikelTyp->currentIndex() == 0 ? 1 : 7;
    // The callback prepares the search with the dialog's own table. If the dialog is not a
    // TArtikelSuchDialog, the preparation is skipped.
    const int Ergebnis = Fabrik->Zeigen(Klasse, [this, Filter](TPlanDialog& Dialog) {
        if (auto* Suche = DialogFenster<TArtikelSuchDialog>(Dialog))
            Suche->Prepare(tblArtikel, PosListeZustand().ListenIndex, QString(), Filter);
    });
    // Any result other than OK leaves the number in the field untouched.
    if (Ergebnis == mrOk && !tblArtikel.IsEmpty())
        edNummer->setText(Feld(tblArtikel, "Nummer"));
}

bool TdlgPosListe::edNummerExit()
{
    // Looks for list and number together, so a number that exists in another list alone is not
    // found. A hit also moves tblArtikel to the article.
    if (tblArtikel.FindKey({PosListeZustand().ListenIndex, edNummer->text()}))
        return true;
    const QChar Q = QLatin1Char('"');
    ShowMessage(QStringLiteral("Artikel-Nr. ") + edNummer->text() + QStringLiteral(" in Artikelliste ") + Q +
                cbListe->currentText() + Q + QStringLiteral(" nicht gefunden!"));
    // Puts the user back into the field with the text selected, so that typing replaces the
    // rejected number.
    edNummer->setFocus();
    edNummer->selectAll();
    return false;
}

void TdlgPosListe::GruppeGewaehlt()
{
    // Stores the Position of the groups, or 0 when there are none to select.
    PosListeZustand().GruppeVon = cbVonGruppe->currentIndex() >= 0 ? cbVonGruppe->currentData().toInt() : 0;
    PosListeZustand().GruppeBis = cbBisGruppe->currentIndex() >= 0 ? cbBisGruppe->currentData().toInt() : 0;
}

void TdlgPosListe::btnOKClick()
{
    ListeErstellen(*this, {btnOK, btnCancel, btnHilfe}, [this] { Drucken(); });
    SetModalResult(mrOk);
}

void TdlgPosListe::Drucken()
{
    TPosListeZustand& Z = PosListeZustand();
    Z.ReportDatei = PosListeReport(Praxis());
    const QString Nummer = edNummer->text();
    QString Bezeichnung, Zusatz;
    // Searched anew, since the cursor may have moved since the number was entered. Without a hit
    // both texts stay empty and the number goes out as typed.
    if (tblArtikel.FindKey({Z.ListenIndex, Nummer})) {
        Bezeichnung = Feld(tblArtikel, "Bezeichnung");
        Zusatz = Feld(tblArtikel, "Zusatz");
    }
    const QStringList Formeln = PosListeFormeln(Nummer, Bezeichnung, Zusatz, Feld(tblKoTr, "Kostentraeger"));
    // Falls back to 0 when there is no cost bearer row to read.
    const int KoTr = tblKoTr.Active() && !tblKoTr.IsEmpty() ? tblKoTr.FieldByName(QStringLiteral("Counter")).AsInteger() : 0;
    Z.Auswahl = PosListeAuswahl(Praxis(), Z.GruppeVon, Z.GruppeBis, Nummer, KoTr);
    // The last argument is fixed to true here instead of being read from the settings.
    PrintReport(Settings.Drucker[DruckKlasse], Z.ReportDatei, Z.Auswahl, chbVorschau->isChecked(), &Formeln,
                Settings.DruckAnzahl[DruckKlasse], DruckKlasse, QString(), true);
}

void TdlgPosListe::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Printing by key takes the same way as a click on btnOK.
    if (ListenTaste(
            Key, Shift, [this](bool Vorwaerts) { Vorwaerts ? focusNextChild() : focusPreviousChild(); },
            [this] { SetModalResult(mrCancel); }, [this] { AtControlEdge([this] { btnOKClick(); }); }))
        Key = 0;
}
