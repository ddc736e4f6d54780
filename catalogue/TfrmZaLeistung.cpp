/*
 * Builds the modal editor for the practice services and hands its events to the session S, which
 * owns the table and the rules. Controls bound to S.dsArtikel follow the current row by
 * themselves, while the number, the checkbox and the position label are refilled by Anzeigen,
 * mostly from the table's scroll callback. After a change of list, the combo box, the
 * list-dependent controls and the display are brought back in line with S.Liste. The callbacks
 * that point at the form are set in the constructor and must be taken back in the destructor.
 */
#include "catalogue/TfrmZaLeistung.h"

#include "catalogue/ArtikelSeiten.h"
#include "catalogue/EditorTasten.h"
#include "catalogue/GruppenTexte.h"
#include "catalogue/TdlgArtikelImport.h"
#include "catalogue/TdlgArtikelPreise.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString Nummer = QStringLiteral("Nummer");

}  // namespace

// Works in a fixed order: controls, connections, scroll callback, then S.Oeffnen. Opening or
// scrolling the table can call Anzeigen, which uses edNummer, chbAbdingung and lblNavi without
// testing them for null.
TfrmZaLeistung::TfrmZaLeistung(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmZaLeistung"));
    setWindowTitle(QStringLiteral("Praxis-Leistungs-Datei bearbeiten"));
    SetKeyPreview(true);
    // Both dialogs can be replaced through these members; the click handlers skip an empty one but
    // still refresh the display.
    PunkteDialog = ZaArtikelPreiseZeigen;
    ImportDialog = ZaLeiImportZeigen;
    TDataSource& A = S.dsArtikel;

    cbListe = new QComboBox(this);
    Notebook = new QTabWidget(this);
    auto* Blatt = new QWidget(Notebook);
    auto* Parameter = new QWidget(Notebook);
    Notebook->addTab(Blatt, QStringLiteral("Leistung"));
    Notebook->addTab(Parameter, QStringLiteral("Parameter"));

    auto* G = new QGridLayout(Blatt);
    edNummer = new QLineEdit(Blatt);
    edNummer->setMaxLength(5);
    btnSuchen = new QPushButton(QStringLiteral("..."), Blatt);
    edBezeichnung = ArtikelEdit(Blatt, A, QStringLiteral("Bezeichnung"));
    G->addWidget(new QLabel(QStringLiteral("Nummer :"), Blatt), 0, 0);
    G->addWidget(edNummer, 0, 1);
    G->addWidget(btnSuchen, 0, 2);
    G->addWidget(new QLabel(QStringLiteral("Bezeichnung :"), Blatt), 1, 0);
    G->addWidget(edBezeichnung, 1, 1, 1, 4);
    // Two blocks of five rows. For k = 7 the field is Preis7, the caption "Punkte 8", the row 2 +
    // 7 % 5 = 4, with the caption in column 3 and the edit in column 4.
    for (int k = 0; k < 10; ++k) {
        edPreis[static_cast<size_t>(k)] = ArtikelEdit(Blatt, A, QStringLiteral("Preis%1").arg(k));
        G->addWidget(new QLabel(QStringLiteral("Punkte %1").arg(k + 1), Blatt), 2 + k % 5, k < 5 ? 0 : 3);
        G->addWidget(edPreis[static_cast<size_t>(k)], 2 + k % 5, k < 5 ? 1 : 4);
    }
    cbKenner = new T_DBComboBox(Blatt);
    cbKenner->addItems({QStringLiteral("Leistung"), QStringLiteral("Material")});
    cbKenner->SetDataSource(&A);
    cbKenner->SetDataField(QStringLiteral("Kenner"));
    G->addWidget(cbKenner, 7, 1);
    chbAbdingung = new QCheckBox(QStringLiteral("Abdingung"), Blatt);
    chbAbdingung->setToolTip(QStringLiteral("Abdingungs-Position bei gleicher BEMA"));
    G->addWidget(chbAbdingung, 7, 3, 1, 2);
    memInfoText = new T_DBMemo(Blatt);
    memInfoText->SetDataSource(&A);
    memInfoText->SetDataField(QStringLiteral("Zusatz"));
    G->addWidget(memInfoText, 8, 0, 1, 5);
    G->addWidget(new QLabel(QStringLiteral("Begründung"), Blatt), 9, 0);
    memBegruendung = new T_DBMemo(Blatt);
    memBegruendung->SetDataSource(&A);
    memBegruendung->SetDataField(QStringLiteral("Begruendung"));
    G->addWidget(memBegruendung, 10, 0, 1, 5);

    auto* P = new QVBoxLayout(Parameter);
    grdPreislisten = new TDBGrid(Parameter);
    // Without the shared database the grid stays unbound and the list choice has no entries.
    if (GzsDB) {
        if (!GzsDB->tblPraxisPreislisten.Active())
            GzsDB->tblPraxisPreislisten.Open();
        grdPreislisten->SetDataSource(&GzsDB->dsPraxisPreislisten);
        grdPreislisten->SetSelected({QStringLiteral("Counter\t4\tNr."), QStringLiteral("Bezeichnung\t40\tBezeichnung"),
                                     QStringLiteral("Privat\t6\tPrivat")});
        // The combo index doubles as the list number that S.ListeWechseln receives, so the entries
        // must keep the table's order: the third row is list 2.
        TTable& L = GzsDB->tblPraxisPreislisten;
        for (L.First(); !L.Eof(); L.Next())
            cbListe->addItem(L.FieldByName(QStringLiteral("Bezeichnung")).AsString());
        // The loop leaves the table at its end; the grid on it should start at the first row.
        L.First();
    }
    grdBEMAREF = new TDBGrid(Parameter);
    grdBEMAREF->SetDataSource(&S.dsBEMAREF);
    grdBEMAREF->SetSelected({QStringLiteral("GOZNummer\t5\tNr."), QStringLiteral("Bezeichnung\t40\tBezeichnung")});
    btnGozHolen = new QPushButton(QStringLiteral("GOZ aus DSWIN holen"), Parameter);
    P->addWidget(grdPreislisten, 1);
    P->addWidget(grdBEMAREF, 1);
    P->addWidget(btnGozHolen);

    btnImport = new QPushButton(QStringLiteral("Import/Export..."), this);
    btnImport->hide();
    btnPunkteAendern = new QPushButton(QStringLiteral("Punkte ändern"), this);
    lblNavi = new QLabel(this);
    auto* Kopf = new QHBoxLayout;
    Kopf->addWidget(new QLabel(QStringLiteral("Liste :"), this));
    Kopf->addWidget(cbListe);
    Kopf->addStretch(1);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addWidget(btnImport);
    Knoepfe->addWidget(btnPunkteAendern);
    Knoepfe->addStretch(1);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Kopf);
    Layout->addWidget(Notebook, 1);
    Layout->addLayout(Knoepfe);
    Layout->addWidget(lblNavi);

    // activated comes only from a choice by the user, so the setCurrentIndex calls in this form
    // don't start another change of list.
    connect(cbListe, &QComboBox::activated, this, [this] { cbListeChange(); });
    connect(btnSuchen, &QPushButton::clicked, this, [this] { btnSuchenClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnPunkteAendern, &QPushButton::clicked, this, [this] { btnPunkteAendernClick(); });
    connect(btnGozHolen, &QPushButton::clicked, this, [this] { btnGozHolenClick(); });
    // clicked, unlike toggled, isn't sent by setChecked. Anzeigen can therefore show a row's value
    // without putting the table into edit mode.
    connect(chbAbdingung, &QCheckBox::clicked, this, [this](bool An) {
        if (!S.Bearbeitet())
            S.tblArtikel.Edit();
        S.tblArtikel.FieldByName(QStringLiteral("Versand")).SetAsBoolean(An);
    });
    edNummer->installEventFilter(this);
    S.tblArtikel.AfterScroll = [this](TDataSet&) { Anzeigen(); };
    S.Oeffnen();
    cbListe->setCurrentIndex(S.Liste);
    // A hook shared by the whole search dialog class, so the editor built last receives it. If the
    // session refuses the list, the combo box keeps its entry.
    TdlgZaArtikelSuchen::PraxisEditorListe = [this](int Liste) {
        if (S.ListeWechseln(Liste))
            cbListe->setCurrentIndex(Liste);
        ListenTeileSetzen();
    };
    ListenTeileSetzen();
    Anzeigen();
    Notebook->setCurrentIndex(0);
}

TfrmZaLeistung::~TfrmZaLeistung()
{
    // The hooks go first, so nothing that happens during the teardown calls back into a
    // half-destroyed form.
    TdlgZaArtikelSuchen::PraxisEditorListe = nullptr;
    S.tblArtikel.AfterScroll = nullptr;
    edNummer->removeEventFilter(this);
    // The base class would delete the child widgets only after the member S is gone, yet many of
    // them are bound to its data sources. Only direct children are listed, because each one
    // deletes its own children and a recursive list would hold dangling pointers.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void TfrmZaLeistung::Anzeigen()
{
    if (!S.tblArtikel.Active())
        return;
    // A new row being inserted counts as a row even while the table is still empty; with no row at
    // all the number is cleared and the box unchecked.
    const bool Zeile = !S.tblArtikel.IsEmpty() || S.tblArtikel.State() == dsInsert;
    edNummer->setText(Zeile ? S.tblArtikel.FieldByName(Nummer).AsString() : QString());
    chbAbdingung->setChecked(Zeile && S.tblArtikel.FieldByName(QStringLiteral("Versand")).AsBoolean());
    lblNavi->setText(S.NaviText());
}

void TfrmZaLeistung::ListenTeileSetzen()
{
    grdBEMAREF->setVisible(S.ReferenzenSichtbar());
    // This also decides again about a button that btnGozHolenClick has hidden.
    btnGozHolen->setVisible(S.GozSichtbar());
}

void TfrmZaLeistung::FokusNach(TArtikelFokus Fokus)
{
    switch (Fokus) {
    case TArtikelFokus::Nummer:
        edNummer->setFocus();
        break;
    case TArtikelFokus::Bezeichnung:
        edBezeichnung->setFocus();
        break;
    case TArtikelFokus::Weiter:
        focusNextPrevChild(true);
        break;
    case TArtikelFokus::Bleiben:
        break;
    }
}

void TfrmZaLeistung::edNummerEnter()
{
    S.NummerBetreten();
    lblNavi->setText(S.NaviText());
}

void TfrmZaLeistung::edNummerExit()
{
    // The typed text must be read before Anzeigen, which overwrites the edit with the number of
    // the current row. The focus moves last, to where the session's answer points.
    const TArtikelFokus Fokus = S.NummerVerlassen(edNummer->text());
    Anzeigen();
    FokusNach(Fokus);
}

void TfrmZaLeistung::cbListeChange()
{
    if (!S.ListeWechseln(cbListe->currentIndex())) {
        // The combo box already shows the refused choice and is put back to the list still in
        // force.
        cbListe->setCurrentIndex(S.Liste);
        return;
    }
    ListenTeileSetzen();
    Anzeigen();
}

void TfrmZaLeistung::btnSuchenClick()
{
    // A search set in the session takes the place of the dialog.
    const auto Suche = S.ArtikelSuche ? S.ArtikelSuche : [](TTable& T, int Liste) {
        TdlgZaArtikelSuchen Dialog;
        return Dialog.ShowSearch(T, Liste, QString(), 1);
    };
    // The search moves the table: what was typed is saved or dropped first, as the user says.
    if (!S.VorSuche())
        return;
    if (!S.Suchen(Suche))
        return;
    // The search may have ended in another list, so the list-dependent parts are set again as
    // well.
    cbListe->setCurrentIndex(S.Liste);
    ListenTeileSetzen();
    Anzeigen();
    edBezeichnung->setFocus();
}

void TfrmZaLeistung::btnImportClick()
{
    if (ImportDialog)
        ImportDialog(this);
    // The dialog can change the service file, so the rows are read again before they are shown.
    ArtikelNeuLesen(S.tblArtikel);
    Anzeigen();
}

void TfrmZaLeistung::btnPunkteAendernClick()
{
    if (PunkteDialog)
        PunkteDialog(this);
    // Refresh is left out when the table stands at its end; the display is renewed either way.
    if (!S.tblArtikel.Eof())
        S.tblArtikel.Refresh();
    Anzeigen();
}

void TfrmZaLeistung::btnGozHolenClick()
{
    if (S.GozAusDsWinHolen())
        btnGozHolen->hide();
}

void TfrmZaLeistung::FormShow()
{
    edNummer->setFocus();
}

void TfrmZaLeistung::FormCloseQuery(bool& CanClose)
{
    // A data-aware edit may still hold text that hasn't reached its field, for instance when a key
    // closes the form. It is written through first, so that the session's question covers the last
    // input too.
    for (T_DBEdit* E : edPreis)
        E->UpdateRecord();
    edBezeichnung->UpdateRecord();
    CanClose = S.SchliessenAbfragen();
}

void TfrmZaLeistung::FormClose(TCloseAction& /*Action*/)
{
    S.Schliessen();
}

bool TfrmZaLeistung::ImGitter() const
{
    QWidget* F = focusWidget();
    // While a cell is edited the focus can sit in a child of the grid, so descendants count as
    // well as the grid itself.
    return F && (F == grdBEMAREF || grdBEMAREF->isAncestorOf(F) || F == grdPreislisten || grdPreislisten->isAncestorOf(F));
}

void TfrmZaLeistung::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // F3 searches from every control; Enter in a grid is the grid's own.
    if (Key == Qt::Key_F3 && !(Shift & Qt::ControlModifier)) {
        // A zeroed key counts as handled and goes no further.
        Key = 0;
        btnSuchenClick();
        return;
    }
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && ImGitter())
        return;
    // The shared editor keys come first; only a key they don't take reaches the record keys for
    // deleting and adding.
    if (EditorTasteGemeinsam(
            Key, Shift, *Notebook, S.tblArtikel, [this](bool Vor) { focusNextPrevChild(Vor); },
            [this] { CloseForm(); }, [this] { return S.ZeileAbgeben(); })) {
        return;
    }
    EditorTasteDatensatz(*this, Key, Shift, [this] { S.Loeschen(); }, [this] { return S.NeueLeistung(); });
}

bool TfrmZaLeistung::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edNummer)
        ArtikelNummerEreignis(Event, [this] { edNummerEnter(); }, [this] { edNummerExit(); });
    // The event is only observed and still reaches the edit, so its normal focus handling stays
    // intact.
    return TForm::eventFilter(Watched, Event);
}

void ZaLeistungsDateiOeffnen(QWidget* Owner)
{
    // The form lives on the stack: ShowModal returns after closing, and the destructor then
    // releases the hooks. The import button, hidden by the constructor, is shown for this way in.
    TfrmZaLeistung Editor(Owner);
    Editor.btnImport->setVisible(true);
    Editor.ShowModal();
}
