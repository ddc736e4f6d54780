/*
 * Changes the prices of one list by a percentage, for the laboratory catalogue and, as points, for
 * the practice catalogue. The base dialog holds the shared controls and the whole run, while the
 * two derived dialogs supply the list names, the row test, the question before the run and the
 * message after it. A constructor ends by presetting the number range, which is read again when
 * the list changes. OK or F4 gathers the controls into a TPreisAuftrag and hands it to
 * PreiseAendern with a table opened just for that run. Sperre spans the run, and the key and close
 * handlers consult it before they let the window go.
 */
#include "catalogue/TdlgArtikelPreise.h"

#include "catalogue/ArtikelPreise.h"
#include "catalogue/TdlgArtikelSuchen.h"
#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/controls/W95Meter.h"
#include "platform/os/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>

// Both point at a dialog on the stack of its opener below, so they are non-null only while that
// opener runs.
TdlgArtikelPreise* dlgArtikelPreise = nullptr;
TdlgZaArtikelPreise* dlgZaArtikelPreise = nullptr;

namespace {

const QString Nummer = QStringLiteral("Nummer");

int Ganz(const TDataSet& Zeile, const char* Feld)
{
    return Zeile.FieldByName(QLatin1String(Feld)).AsInteger();
}

}  // namespace

// Builds what both dialogs share but leaves the form rows, the entries of cbListe and the first
// NummernVorbelegen to the derived constructors. The row test is virtual and reads controls that
// do not exist yet at this point.
TArtikelPreisDialog::TArtikelPreisDialog(QWidget* Owner, const QString& Caption, const QString& Database,
                                         const QString& Table, const QString& Gruppe)
    : TForm(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(Caption);
    SetKeyPreview(true);
    tblArtikel.Name = QStringLiteral("tblArtikel");
    tblArtikel.SetDatabaseName(Database);
    tblArtikel.SetTableName(Table);
    // Liste must come first, since the ranges below are set on that field alone. Within a list the
    // rows then arrive ordered by Nummer, which is what lets the first and last row serve as the
    // number limits.
    tblArtikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));

    cbListe = new QComboBox(this);
    cbNummerVon = new QComboBox(this);
    cbNummerBis = new QComboBox(this);
    for (QComboBox* C : {cbNummerVon, cbNummerBis})
        C->setEditable(true);
    cbPreisVon = new QComboBox(this);
    cbPreisAuf = new QComboBox(this);
    // The captions count from 1 but the item positions from 0, and btnOKClick passes on the
    // positions: the entry "3. Preis" goes out as 2.
    for (int i = 1; i <= 10; ++i) {
        cbPreisVon->addItem(QStringLiteral("%1. %2").arg(i).arg(Gruppe));
        cbPreisAuf->addItem(QStringLiteral("%1. %2").arg(i).arg(Gruppe));
    }
    edAenderung = new QLineEdit(QStringLiteral("0,00"), this);
    edAenderung->setAlignment(Qt::AlignRight);
    edAenderung->installEventFilter(this);
    cbRundung = new QComboBox(this);
    cbRundung->addItems(RundungsSchritte());
    lblArtikel = new QLabel(this);
    Meter = new TW95Meter(this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);

    Rahmen = new QWidget(this);
    auto* Form = new QFormLayout(Rahmen);
    // The derived constructors fetch this layout by its object name, so the name must match their
    // findChild calls.
    Form->setObjectName(QStringLiteral("Form"));
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnOK);
    Knoepfe->addWidget(btnCancel);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Rahmen);
    Layout->addWidget(lblArtikel);
    Layout->addWidget(Meter);
    Layout->addLayout(Knoepfe);

    // The activated signal comes from a choice by the user, not from setCurrentIndex. That is why
    // the derived constructors call NummernVorbelegen themselves after presetting the list.
    connect(cbListe, &QComboBox::activated, this, [this] { cbListeChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TArtikelPreisDialog::~TArtikelPreisDialog() = default;

// The position in cbListe doubles as the value of the Liste field. An empty box reports -1, which
// becomes list 0.
int TArtikelPreisDialog::Liste() const
{
    return std::max(0, cbListe->currentIndex());
}

// Looks at the whole list, without the number limits or ZeilePasst, so true does not promise that
// a row will match the order. It leaves tblArtikel ranged to the list.
bool TArtikelPreisDialog::ListeHatArtikel()
{
    if (!tblArtikel.Active())
        tblArtikel.Open();
    tblArtikel.SetFiltered(false);
    tblArtikel.SetRange({Liste()}, {Liste()});
    return !tblArtikel.IsEmpty();
}

// Walks the chosen list once and writes its first and last number into the two boxes, replacing
// whatever the user had entered there. An empty list leaves both texts empty.
void TArtikelPreisDialog::NummernVorbelegen()
{
    if (!tblArtikel.Active())
        tblArtikel.Open();
    tblArtikel.SetRange({Liste()}, {Liste()});
    // With this filter the limits come from rows that ZeilePasst accepts; without it they span the
    // whole list.
    if (FilterVorbelegen()) {
        tblArtikel.OnFilterRecord = [this](TDataSet& D, bool& Accept) { Accept = ZeilePasst(D); };
        tblArtikel.SetFiltered(true);
    }
    cbNummerVon->clear();
    cbNummerBis->clear();
    QString Erste, Letzte;
    for (tblArtikel.First(); !tblArtikel.Eof(); tblArtikel.Next()) {
        const QString N = tblArtikel.FieldByName(Nummer).AsString();
        // Leading rows with an empty number are passed over for the lower limit, whereas the upper
        // limit takes the last row as it is.
        if (Erste.isEmpty())
            Erste = N;
        Letzte = N;
        if (NummernListen()) {
            const QString Text = N + QStringLiteral("  ") + tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString();
            // The visible text joins number and description; the bare number travels as item data,
            // from where btnOKClick takes it.
            cbNummerVon->addItem(Text, N);
            cbNummerBis->addItem(Text, N);
        }
    }
    tblArtikel.SetFiltered(false);
    tblArtikel.OnFilterRecord = nullptr;
    // This changes the text but not currentIndex, so the index of these boxes says nothing
    // reliable about the number shown.
    cbNummerVon->setEditText(Erste);
    cbNummerBis->setEditText(Letzte);
}

void TArtikelPreisDialog::cbListeChange()
{
    NummernVorbelegen();
}

// True when the text was accepted, in which case the field is rewritten in the form ProzentText
// returns.
bool TArtikelPreisDialog::edAenderungExit()
{
    const std::optional<QString> Text = ProzentText(edAenderung->text());
    if (!Text) {
        // A text that is no number is not taken: the user is told, with the
        // conversion error's own words, and the field keeps the focus.
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(edAenderung->text()));
        edAenderung->selectAll();
        edAenderung->setFocus();
        return false;
    }
    edAenderung->setText(*Text);
    return true;
}

void TArtikelPreisDialog::Fortschritt(const QString& Artikel)
{
    lblArtikel->setText(Artikel);
}

void TArtikelPreisDialog::btnOKClick()
{
    // Read afresh here because F4 starts the run without the focus leaving the field, so the check
    // on focus loss may not have happened. On failure edAenderungExit is called for its message.
    const std::optional<double> Prozent = ProzentLesen(edAenderung->text());
    if (!Prozent) {
        edAenderungExit();
        return;
    }
    if (!ListeHatArtikel()) {
        // Nothing to change: neither the overwrite question nor the end
        // message, which would report a change that never happened.
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Die gewählte Liste enthält keine Artikel.") + QChar(13) +
                    QStringLiteral("Es wurden keine Preise geändert."));
        return;
    }
    if (!Bestaetigen())
        return;
    TPreisAuftrag Auftrag;
    Auftrag.Liste = Liste();
    // Looks the entry up by its text, not its index. A picked "0010  Krone" is found and yields
    // its item data "0010"; a typed " 0010 " matches no item and is used trimmed.
    const auto Zahl = [](QComboBox* C) {
        const int i = C->findText(C->currentText());
        return i >= 0 && C->itemData(i).isValid() ? C->itemData(i).toString() : C->currentText().trimmed();
    };
    Auftrag.Von = Zahl(cbNummerVon);
    Auftrag.Bis = Zahl(cbNummerBis);
    Auftrag.Quelle = cbPreisVon->currentIndex();
    Auftrag.Ziel = cbPreisAuf->currentIndex();
    Auftrag.Prozent = *Prozent;
    Auftrag.Rundung = cbRundung->currentIndex();
    // The same test as in NummernVorbelegen, but it reads the controls at the time of each call,
    // so they must not change during the walk.
    Auftrag.Passt = [this](const TDataSet& Zeile) { return ZeilePasst(Zeile); };
    TPreisFortschritt F;
    F.Zeile = [this](const QString& Artikel) { Fortschritt(Artikel); };
    // Prozent here is the progress for the meter and hides the outer Prozent, which is the price
    // change.
    F.Stand = [this](int Prozent) { Meter->SetPercent(Prozent); };
    // The walk has a cursor of its own that nothing else ranges or filters;
    // a changed kind or list cannot reach it while the window is held.
    std::optional<QString> Fehler;
    {
        // Gehalten is destroyed at the end of this block, before any message box and before
        // Abschliessen. Moving those into the block would run them while the window is still held.
        const auto Gehalten = Sperre.Beginnen({Rahmen, btnOK, btnCancel});
        try {
            TTable Lauf;
            Lauf.Name = QStringLiteral("tblArtikelLauf");
            Lauf.SetDatabaseName(tblArtikel.DatabaseName());
            Lauf.SetTableName(tblArtikel.TableName());
            Lauf.SetIndexFieldNames(tblArtikel.IndexFieldNames());
            Lauf.Open();
            PreiseAendern(Lauf, Auftrag, F);
        } catch (const std::exception& E) {
            // Only the text is carried out of the block, so the error is shown after Lauf and
            // Gehalten are gone. Exceptions not derived from std::exception pass through to the
            // caller.
            Fehler = QString::fromUtf8(E.what());
        }
    }
    if (Fehler) {
        // Nothing of the run is kept; the error is shown and the dialog stays.
        lblArtikel->clear();
        Meter->SetPercent(0);
        ShowMessage(*Fehler);
        return;
    }
    lblArtikel->setText(QStringLiteral("Fertig"));
    MessageBeep(TBeepKind::Warning);
    // False keeps the dialog open with its settings for another run.
    if (Abschliessen())
        SetModalResult(mrOk);
}

// Enter moves on to the next field instead of pressing a button; F4 is the key that starts the
// run. Esc and F4 are consumed even during a run, where they do nothing. Enter and F4 with Shift
// are left alone.
void TArtikelPreisDialog::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    const bool Umschalt = Shift & Qt::ShiftModifier;
    const bool Strg = Shift & Qt::ControlModifier;
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !Umschalt) {
        focusNextPrevChild(true);
        Key = 0;
    } else if (Strg && Key == Qt::Key_Up) {
        focusNextPrevChild(false);
        Key = 0;
    } else if (Strg && Key == Qt::Key_Down) {
        focusNextPrevChild(true);
        Key = 0;
    } else if (Key == Qt::Key_Escape) {
        Key = 0;
        if (!Sperre.Laeuft())
            SetModalResult(mrCancel);
    } else if (Key == Qt::Key_F4 && !Umschalt) {
        Key = 0;
        if (!Sperre.Laeuft())
            btnOKClick();
    }
}

// Hands the decision on closing to the same Sperre that FormKeyDown asks for Esc.
void TArtikelPreisDialog::FormCloseQuery(bool& CanClose)
{
    Sperre.Halten(CanClose);
}

bool TArtikelPreisDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    // Checks the percentage when the user leaves the field. Switching windows or opening a popup
    // does not count as leaving; otherwise the message box of edAenderungExit, which takes the
    // focus itself, could set off the check again.
    if (Watched == edAenderung && Event->type() == QEvent::FocusOut) {
        const auto Grund = static_cast<QFocusEvent*>(Event)->reason();
        if (Grund != Qt::ActiveWindowFocusReason && Grund != Qt::PopupFocusReason) {
            edAenderungExit();
            KeepFocusAgainstPress(*edAenderung, *static_cast<QFocusEvent*>(Event));
        }
    }
    return TForm::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// Laboratory

TdlgArtikelPreise::TdlgArtikelPreise(QWidget* Owner)
    : TArtikelPreisDialog(Owner, QStringLiteral("Preise ändern"), QStringLiteral("VozevaRaved"),
                          QStringLiteral("ARTIKEL.DB"), QStringLiteral("Preis"))
{
    setObjectName(QStringLiteral("dlgArtikelPreise"));
    // Eleven lists, 0 to 10, added in index order so that the position in the box equals the list
    // number.
    for (int i = 0; i <= 10; ++i)
        cbListe->addItem(Settings.ListenNamen[static_cast<size_t>(i)]);
    cbArtikelTyp = new QComboBox(this);
    cbArtikelTyp->addItems(ArtikelTypNamen());
    auto* Form = Rahmen->findChild<QFormLayout*>(QStringLiteral("Form"));
    // addRow moves the controls into Rahmen, so holding Rahmen during a run covers them all; the
    // two buttons lie outside it and are named separately there.
    Form->addRow(QStringLiteral("Leistungs/Material-Liste"), cbListe);
    Form->addRow(QStringLiteral("von Nummer"), cbNummerVon);
    Form->addRow(QStringLiteral("bis Nummer"), cbNummerBis);
    Form->addRow(QStringLiteral("Ausgangs-Preisgruppe"), cbPreisVon);
    Form->addRow(QStringLiteral("Ziel-Preisgruppe"), cbPreisAuf);
    Form->addRow(QStringLiteral("Preisänderung in %"), edAenderung);
    Form->addRow(QStringLiteral("Rundungssprung"), cbRundung);
    Form->addRow(QStringLiteral("Änderung für Artikeltyp"), cbArtikelTyp);
    // Starts with the list last used in the article search. A value outside 0 to 10, such as -1 or
    // 11, falls back to list 0, and KassePreis is limited to 0 to 9 in the same way.
    const int Vorgabe = TdlgArtikelSuchen::AktuelleListe;
    cbListe->setCurrentIndex(Vorgabe >= 0 && Vorgabe <= 10 ? Vorgabe : 0);
    const int Kasse = KassePreis >= 0 && KassePreis <= 9 ? KassePreis : 0;
    cbPreisVon->setCurrentIndex(Kasse);
    cbPreisAuf->setCurrentIndex(Kasse);
    connect(cbArtikelTyp, &QComboBox::activated, this, [this] { cbArtikelTypChange(); });
    // Has to stay after the creation of cbArtikelTyp, which ZeilePasst reads.
    NummernVorbelegen();
}

// Another article type can change which rows qualify, so the number limits are taken anew.
void TdlgArtikelPreise::cbArtikelTypChange()
{
    NummernVorbelegen();
}

bool TdlgArtikelPreise::ZeilePasst(const TDataSet& Zeile) const
{
    return ArtikelTypPasst(cbArtikelTyp->currentIndex(), Ganz(Zeile, "Kenner"), Zeile.FieldByName(Nummer).AsString(),
                           Ganz(Zeile, "Abteilung"));
}

bool TdlgArtikelPreise::Bestaetigen()
{
    MessageBeep(TBeepKind::Warning);
    // The position is shown as the user counts it: index 0 appears as group 1.
    const QString Frage = QStringLiteral("ACHTUNG !\rDie bestehenden Preise der ausgewählten Artikel\rwerden in der "
                                         "Ziel-Preisgruppe %1 überschrieben!\rWirklich ändern ?")
                              .arg(cbPreisAuf->currentIndex() + 1);
    return MessageDlg(Frage, mtWarning, mbYes | mbNo) == mrYes;
}

bool TdlgArtikelPreise::Abschliessen()
{
    ShowMessage(QStringLiteral("Preisänderung ist abgeschlossen !"));
    return true;
}

// ---------------------------------------------------------------------------
// Practice

TdlgZaArtikelPreise::TdlgZaArtikelPreise(QWidget* Owner)
    : TArtikelPreisDialog(Owner, QStringLiteral("Punkte ändern"), QStringLiteral("Daruze"),
                          QStringLiteral("ZAARTIKEL.DB"), QStringLiteral("Punkte"))
{
    setObjectName(QStringLiteral("dlgZaArtikelPreise"));
    // Replaces only the captions, "1. Punkte" becoming "Punkte 1"; the positions and thus the
    // group indexes stay.
    for (int i = 0; i < 10; ++i) {
        cbPreisVon->setItemText(i, QStringLiteral("Punkte %1").arg(i + 1));
        cbPreisAuf->setItemText(i, QStringLiteral("Punkte %1").arg(i + 1));
    }
    // The order of reading fixes the list numbers: the first row stands for list 0, the second for
    // list 1. Sorting or skipping entries here would make Liste() address other articles. Without
    // GzsDB the box stays empty and Liste() gives 0.
    if (GzsDB) {
        TTable& Listen = GzsDB->tblPraxisPreislisten;
        if (!Listen.Active())
            Listen.Open();
        for (Listen.First(); !Listen.Eof(); Listen.Next())
            cbListe->addItem(Listen.FieldByName(QStringLiteral("Bezeichnung")).AsString());
    }
    chbLeistungen = new QCheckBox(QStringLiteral("Leistungen"), this);
    chbLeistungen->setChecked(true);
    chbMaterial = new QCheckBox(QStringLiteral("Material"), this);
    auto* Form = Rahmen->findChild<QFormLayout*>(QStringLiteral("Form"));
    Form->addRow(QStringLiteral("Praxis-Liste"), cbListe);
    Form->addRow(QStringLiteral("von Nummer"), cbNummerVon);
    Form->addRow(QStringLiteral("bis Nummer"), cbNummerBis);
    Form->addRow(QStringLiteral("Ausgangs-Punktgruppe"), cbPreisVon);
    Form->addRow(QStringLiteral("Ziel-Punktgruppe"), cbPreisAuf);
    Form->addRow(QStringLiteral("Punktänderung in %"), edAenderung);
    Form->addRow(QStringLiteral("Rundungssprung"), cbRundung);
    Form->addRow(chbLeistungen);
    Form->addRow(chbMaterial);
    // The user cannot edit the limits here, but NummernVorbelegen still fills them and btnOKClick
    // still passes them on as Von and Bis.
    for (QComboBox* C : {cbNummerVon, cbNummerBis})
        C->setEnabled(false);
    const int Vorgabe = TdlgZaArtikelSuchen::AktuelleListe;
    cbListe->setCurrentIndex(Vorgabe >= 0 && Vorgabe < cbListe->count() ? Vorgabe : 0);
    const int Kasse = KassePreis >= 0 && KassePreis <= 9 ? KassePreis : 0;
    cbPreisVon->setCurrentIndex(Kasse);
    cbPreisAuf->setCurrentIndex(Kasse);
    NummernVorbelegen();
}

bool TdlgZaArtikelPreise::ZeilePasst(const TDataSet& Zeile) const
{
    // Kenner 0 goes with the services box and 1 with the material box. Rows with another Kenner
    // never pass, and with both boxes clear no row does.
    const int Kenner = Ganz(Zeile, "Kenner");
    return (chbLeistungen->isChecked() && Kenner == 0) || (chbMaterial->isChecked() && Kenner == 1);
}

bool TdlgZaArtikelPreise::Bestaetigen()
{
    MessageBeep(TBeepKind::Warning);
    return MessageDlg(QStringLiteral("ACHTUNG !\rAlle bestehenden Preise in dieser Preisgruppe werden "
                                     "überschrieben!\rWirklich ändern ?"),
                      mtWarning, mbYes | mbNo) == mrYes;
}

bool TdlgZaArtikelPreise::Abschliessen()
{
    ShowMessage(QStringLiteral("Punktänderung ist abgeschlossen !"));
    // The question is whether to go on, so "No" is the answer that returns true and closes the
    // dialog.
    return MessageDlg(QStringLiteral("Sollen noch weitere Punktänderungen durchgeführt werden ?"), mtConfirmation,
                      mbYes | mbNo) == mrNo;
}

// ---------------------------------------------------------------------------
// Openers

void ArtikelPreiseZeigen(QWidget* Owner)
{
    TdlgArtikelPreise Dialog(Owner);
    // The pointer is reset on the normal path and on an exception alike, since Dialog is destroyed
    // on return and would leave it dangling. The exception itself goes on to the caller.
    dlgArtikelPreise = &Dialog;
    Dialog.HelpContext = 7;
    if (!ActiveLabSuffix.isEmpty())
        Dialog.setWindowTitle(Dialog.windowTitle() + ActiveLabSuffix);
    try {
        Dialog.ShowModal();
    } catch (...) {
        dlgArtikelPreise = nullptr;
        throw;
    }
    dlgArtikelPreise = nullptr;
}

void ZaArtikelPreiseZeigen(QWidget* Owner)
{
    TdlgZaArtikelPreise Dialog(Owner);
    // Set and cleared as in ArtikelPreiseZeigen, again on both ways out.
    dlgZaArtikelPreise = &Dialog;
    Dialog.HelpContext = 7;
    try {
        Dialog.ShowModal();
    } catch (...) {
        dlgZaArtikelPreise = nullptr;
        throw;
    }
    dlgZaArtikelPreise = nullptr;
}
