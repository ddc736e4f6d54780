/*
 * Builds the laboratory order dialog and keeps three views of one appointment in step: the grid
 * row, the calendar and the four up-downs. A change in the calendar, the time up-downs or the date
 * edit is posted to the main form's appointment table, and Synchronisieren then carries the stored
 * value back to the controls. SyncLaeuft is held during that way back, so that the handlers
 * refresh their labels without writing again. Printing and sending hand the remaining choices to
 * TAuftragsDruck as callbacks and close the dialog when it reports success.
 */
#include "documents/LaborAuftrag.h"

#include "core/PrintReport.h"
#include "core/TfrmMain.h"
#include "costing/TdlgBelegSummen.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXKalender.h"
#include "lib/jximports/controls/JXUpDown.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanCursor.h"
#include "plan/PlanSitzung.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// Shared with the cost inquiry (KostenAnfrage.cpp).
void ZahnfarbeUebernehmen(TPlanSitzung& Sitzung, const QString& Text);
void ZahnfarbenFuellen(QComboBox* Combo);

namespace {

// Decodes the literals as UTF-8, which the captions with umlauts depend on.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The dialog shows appointments in its own format; the program's settings
// stay as they are.
const QString TerminFormat = QStringLiteral("dd.mm.yyyy hh:nn");

// The order's up-downs: the arrow pair alone, beside its label, stepping by
// one and wrapping round at both ends.
TJXUpDown* UpDown(QWidget* Parent, int Min, int Max, int Start)
{
    auto* U = new TJXUpDown(Parent);
    U->SetWrap(true);
    U->SetArrowKeys(false);
    U->SetAutoSize(false);
    U->SetThousands(false);
    U->SetBorderStyle(TUDBorderStyle::bsNone);
    U->SetOrientation(orVertical);
    // The bounds go in before the start position, so the position is set against the final range.
    U->SetMax(std::int16_t(Max));
    U->SetMin(std::int16_t(Min));
    U->SetPosition(std::int16_t(Start));
    // Pins the arrow pair to its present size; the grid layout would otherwise be free to stretch
    // it.
    U->setFixedSize(U->size());
    return U;
}

}  // namespace

// The three builders must run before the rest of the constructor, which already uses the calendar,
// the up-downs, their labels and the recall box they create.
TdlgLaborAuftrag::TdlgLaborAuftrag(TPlanSitzung& S_, QWidget* Owner) : TForm(Owner), Sitzung(S_), Befehle(S_)
{
    setWindowTitle(S("Labor-Auftrag bearbeiten"));
    HelpContext = 46;
    SetKeyPreview(true);
    auto* Haupt = new QHBoxLayout(this);
    auto* Links = new QVBoxLayout;
    Links->addWidget(TermineBauen());
    Links->addWidget(KalenderBauen());
    Haupt->addLayout(Links);
    Haupt->addWidget(AuswahlBauen());

    auto* Knoepfe = new QVBoxLayout;
    btnSenden = new QPushButton(S("&Senden"), this);
    btnDrucken = new QPushButton(S("&Drucken"), this);
    btnAbbrechen = new QPushButton(S("&Abbrechen"), this);
    btnHilfe = new QPushButton(S("&Hilfe"), this);
    // Printing: "&Drucken" takes the place of the hidden "&Senden".
    for (QPushButton* K : {btnSenden, btnDrucken, btnAbbrechen, btnHilfe})
        Knoepfe->addWidget(K);
    Knoepfe->addStretch();
    Haupt->addLayout(Knoepfe);
    // Exactly one of the two buttons shows. SendeModus is read here and again in Formeln when the
    // order goes out, so it should hold the same value at both times.
    btnSenden->setVisible(SendeModus);
    btnDrucken->setVisible(!SendeModus);
    connect(btnSenden, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnSendenClick(); }); });
    connect(btnDrucken, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnDruckenClick(); }); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });

    // The calendar on today; the up-downs on its month without moving the appointment.
    kalTermine->Set_Datum(Date());
    {
        // The flag covers this block. Without it updTermineZeitClick would go on to
        // kalTermineClick and write today's date into the current appointment as soon as the
        // dialog opens.
        TFlagSetzen Sync(SyncLaeuft);
        updTermineMon->SetPosition(std::int16_t(kalTermine->_Datum_Monat()));
        updTermineJahr->SetPosition(std::int16_t(kalTermine->_Datum_Jahr()));
        // Called by hand so that both labels match the up-downs even where a position did not
        // change.
        updTermineMonatClick();
        updTermineZeitClick();
    }
    const TTable& B = Sitzung.tblBuchung;
    const QString Patient = B.Active() && !B.IsEmpty() ? B.FieldByName(S("PatientenName")).AsString() : QString();
    // The first 7 characters of the caption are the word "Patient"; the patient's name takes their
    // place and the blank after them stays. Without a name the caption keeps its general wording.
    if (!Patient.isEmpty())
        chbPatRecall->setText(Patient + chbPatRecall->text().mid(7));
    if (QScreen* Schirm = QApplication::primaryScreen()) {
        // The size must be settled first, because the centring below works from rect().
        adjustSize();
        move(Schirm->availableGeometry().center() - rect().center());
    }
}

TdlgLaborAuftrag::~TdlgLaborAuftrag()
{
    // The field belongs to the main form's table and outlives the dialog, so the format replaced
    // in TermineBauen is put back here.
    if (TField* F = KundeAus())
        F->DisplayFormat = KundeAusFormatVorher;
}

TField* TdlgLaborAuftrag::KundeAus() const
{
    // Gives null without a main form or without the field, so callers test the result. A field
    // found also proves that frmMain is set, which Synchronisieren relies on.
    return frmMain ? frmMain->tblTTermine.FindField(S("KundeAus")) : nullptr;
}

// Hands the dialog's own two controls to the grid as the editors of their
// columns and keeps them when the grid lets an editor go.
class TdlgLaborAuftrag::TTermineEditor : public QStyledItemDelegate {
public:
    TTermineEditor(TdlgLaborAuftrag& Dialog, QObject* Parent) : QStyledItemDelegate(Parent), D(Dialog) {}

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const override
    {
        // The same two widgets are handed out for each edit instead of new ones, since the dialog
        // keeps pointers to them.
        QWidget* W = IstTermin(Index) ? static_cast<QWidget*>(D.edtTermineKundeAus) : D.lcbTerBesch;
        // Qt hides a widget when its parent is set, so this is done just when the parent really
        // differs.
        if (W->parentWidget() != Parent)
            W->setParent(Parent);
        return W;
    }
    // Qt's own version deletes the editor, which would leave edtTermineKundeAus and lcbTerBesch
    // dangling; hiding keeps them for the next edit.
    void destroyEditor(QWidget* Editor, const QModelIndex&) const override { Editor->hide(); }
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        const TField* F = Feld(Index);
        if (Editor == D.edtTermineKundeAus) {
            // A missing date and a value of zero or less both open as an empty mask instead of a
            // date around 1899.
            const bool Leer = !F || F->IsNull() || F->AsDateTime() <= 0;
            D.edtTermineKundeAus->setText(Leer ? QString() : TerminText(F->AsDateTime()));
            // Typing starts at the first digit of the day.
            D.edtTermineKundeAus->setCursorPosition(0);
        } else {
            D.lcbTerBesch->setEditText(F ? F->AsString() : QString());
        }
    }
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        if (Editor == D.edtTermineKundeAus) {
            // Only a complete date is taken; Enter tells what is wrong.
            const TTerminEingabe E = TerminEingabePruefen(D.edtTermineKundeAus->displayText());
            // The date goes through the table rather than the model, so the calendar and up-downs
            // follow as well. An incomplete text is dropped here without a message.
            if (E.Art == TTerminEingabe::Uebernehmen)
                D.TerminUebernehmen(E.Wert);
            return;
        }
        Model->setData(Index, D.lcbTerBesch->currentText(), Qt::EditRole);
    }
    // Asks the view to close the editor without committing it: by then the date is either posted
    // already or meant to be dropped.
    void Schliessen(QWidget* Editor) { emit closeEditor(Editor, QAbstractItemDelegate::RevertModelCache); }

private:
    const TField* Feld(const QModelIndex& Index) const { return D.grdTermine->Model().ColumnField(Index.column()); }
    bool IstTermin(const QModelIndex& Index) const
    {
        const TField* F = Feld(Index);
        return F && F->FieldName().compare(QLatin1String("KundeAus"), Qt::CaseInsensitive) == 0;
    }
    TdlgLaborAuftrag& D;
};

QWidget* TdlgLaborAuftrag::TermineBauen()
{
    auto* Box = new QGroupBox(S("Termine:"), this);
    auto* L = new QVBoxLayout(Box);
    grdTermine = new TDBGrid(Box);
    grdTermine->setMinimumWidth(380);
    // Each entry holds field name, width and title, parted by tabs.
    grdTermine->SetSelected({S("Nummer\t3\tNr"), S("Bemerkung\t32\tBezeichnung"), S("KundeAus\t20\tTermin")});
    if (TField* F = KundeAus()) {
        // The old format must be kept before it is overwritten, as the destructor has no other
        // source for it.
        KundeAusFormatVorher = F->DisplayFormat;
        F->DisplayFormat = TerminFormat;
    }
    if (frmMain)
        grdTermine->SetDataSource(&frmMain->dsTTermine);
    grdTermine->OnRowChanged = [this](QObject*) { grdTermineColEnter(); };
    grdTermine->AfterUpdateField = [this](QObject*, TField*) { grdTermineAfterUpdateField(); };
    grdTermine->OnKeyDown = [this](QObject*, int& Key, TShiftState) {
        if (Key != Qt::Key_Delete)
            return;
        const QModelIndex I = grdTermine->currentIndex();
        const TField* F = I.isValid() ? grdTermine->Model().ColumnField(I.column()) : nullptr;
        // Delete empties the current cell and leaves the row in place. The field name is copied
        // into the callback, so no field pointer has to be kept.
        if (F)
            AtControlEdge([this, Name = F->FieldName()] { grdTermineKeyDelete(Name); });
        // The key is used up even when no cell is current, so the grid does not act on it itself.
        Key = 0;
    };
    // Every column shows without a sideways scroll, so no title is ever
    // scrolled out of sight while its column still shows.
    int Breite = 2 * grdTermine->frameWidth() + grdTermine->verticalScrollBar()->sizeHint().width();
    for (int Spalte = 0; Spalte < grdTermine->model()->columnCount(); ++Spalte)
        if (!grdTermine->isColumnHidden(Spalte))
            Breite += grdTermine->columnWidth(Spalte);
    grdTermine->setMinimumWidth(std::max(380, Breite));
    L->addWidget(grdTermine);
    // The two cell editors stand over the cell being edited: the description
    // list over "Bezeichnung", the masked date over "Termin".
    edtTermineKundeAus = new QLineEdit(grdTermine->viewport());
    edtTermineKundeAus->setObjectName(S("edtTermineKundeAus"));
    // Each "0" demands a digit, and the blank after ";" fills the open places. displayText
    // therefore keeps every digit at its fixed position, which the checks of a half-typed date
    // read from.
    edtTermineKundeAus->setInputMask(S("00.00.0000 00:00; "));
    edtTermineKundeAus->setVisible(false);
    lcbTerBesch = new QComboBox(grdTermine->viewport());
    lcbTerBesch->setObjectName(S("lcbTerBesch"));
    lcbTerBesch->setEditable(true);
    // A description typed by hand goes into the appointment without joining the list.
    lcbTerBesch->setInsertPolicy(QComboBox::NoInsert);
    if (frmMain) {
        TTable& T = frmMain->tblTerBesch;
        // The table is opened on demand and stays open; the loop below leaves its cursor at the
        // end.
        if (!T.Active())
            T.Open();
        for (T.First(); !T.Eof(); T.Next())
            lcbTerBesch->addItem(T.FieldByName(S("Beschreibung")).AsString());
    }
    lcbTerBesch->setVisible(false);
    // The grid is the delegate's parent and frees it; setItemDelegateForColumn itself takes no
    // ownership.
    TermineEditor = new TTermineEditor(*this, grdTermine);
    // The columns are found by field name, so the delegate follows its fields if the column order
    // changes. Other columns keep the grid's own editing.
    for (const char* Feld : {"Bemerkung", "KundeAus"})
        for (int Spalte = 0; Spalte < grdTermine->Model().columnCount(); ++Spalte)
            if (const TField* F = grdTermine->Model().ColumnField(Spalte);
                F && F->FieldName().compare(QLatin1String(Feld), Qt::CaseInsensitive) == 0)
                grdTermine->setItemDelegateForColumn(Spalte, TermineEditor);
    return Box;
}

QWidget* TdlgLaborAuftrag::KalenderBauen()
{
    auto* Box = new QWidget(this);
    auto* L = new QGridLayout(Box);
    kalTermine = new TJXKalender(Box);
    // The neighbouring months' days show their numbers, since a click on one
    // takes that date; the up-downs, not the calendar, take the keys.
    kalTermine->SetTabStop(false);
    kalTermine->Set_ZeigeBundesLand(TBundesLand::Alle);
    kalTermine->Set_ZeigeKalenderVoll(true);
    kalTermine->Set_ZeigeKalenderWoche(false);
    kalTermine->Set_ZeigeLangeNamen(true);
    // Each day column takes the longest day name in the heading's bold face.
    QFont Fett = kalTermine->font();
    Fett.setBold(true);
    const QFontMetrics Fm(Fett);
    // 61 is the least column width. If the longest bold name needs 80 pixels, the column gets 88
    // and the calendar at least 7 * 88 + 4 = 620.
    int Tag = 61;
    for (const char* Name : {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"})
        Tag = std::max(Tag, Fm.horizontalAdvance(S(Name)) + 8);
    kalTermine->setMinimumSize(7 * Tag + 4, 7 * 19 + 4);
    kalTermine->OnClick = [this](QObject*, TDateTime D) { AtControlEdge([this, D] { kalTermineClick(D); }); };
    L->addWidget(kalTermine, 0, 0, 1, 3);
    // The start values agree with the two label texts below. The constructor then moves month and
    // year to today, while the time stays at 12:00.
    updTermineMon = UpDown(Box, 1, 12, 6);
    updTermineJahr = UpDown(Box, TerminJahrMin, TerminJahrMax(), 2000);
    edtTermineKal = new QLabel(S("Jun. / 2000"), Box);
    updTermineStd = UpDown(Box, 0, 23, 12);
    updTermineMin = UpDown(Box, 0, 59, 0);
    edtTermineZeit = new QLabel(S("12:00 Uhr"), Box);
    L->addWidget(updTermineMon, 1, 0);
    L->addWidget(updTermineJahr, 1, 1);
    L->addWidget(edtTermineKal, 1, 2);
    L->addWidget(updTermineStd, 2, 0);
    L->addWidget(updTermineMin, 2, 1);
    L->addWidget(edtTermineZeit, 2, 2);
    // The handlers are attached after the start positions are set, so building the controls writes
    // nothing. The up-downs wrap independently: stepping the month from 12 to 1 leaves the year as
    // it is, and 59 to 0 minutes leaves the hour.
    for (TJXUpDown* U : {updTermineMon, updTermineJahr})
        U->OnChanged = [this](QObject*, std::int16_t, std::int16_t) {
            AtControlEdge([this] { updTermineMonatClick(); });
        };
    for (TJXUpDown* U : {updTermineStd, updTermineMin})
        U->OnChanged = [this](QObject*, std::int16_t, std::int16_t) {
            AtControlEdge([this] { updTermineZeitClick(); });
        };
    return Box;
}

QWidget* TdlgLaborAuftrag::AuswahlBauen()
{
    auto* Box = new QWidget(this);
    auto* L = new QVBoxLayout(Box);
    L->addWidget(new QLabel(S("Zahnfarbe:"), Box));
    luZfarben = new QComboBox(Box);
    luZfarben->setEditable(true);
    luZfarben->lineEdit()->setMaxLength(40);
    ZahnfarbenFuellen(luZfarben);
    // editingFinished comes with Enter or when the field loses the focus, so the shade is taken
    // over once per entry and not with each letter.
    connect(luZfarben->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { AtControlEdge([this] { luZfarbenExit(); }); });
    L->addWidget(luZfarben);
    L->addWidget(new QLabel(S("Notizen:"), Box));
    memNotizen = new T_DBMemo(Box);
    memNotizen->setFixedHeight(60);
    if (frmMain) {
        // The notes are bound to the voucher's own data source and therefore do not appear in
        // Formeln.
        memNotizen->SetDataSource(&frmMain->dsBelege);
        memNotizen->SetDataField(S("Notizen"));
    }
    L->addWidget(memNotizen);

    auto* Gruppen = new QGridLayout;
    rgpGes = new TRadioGruppe(S(" Preiskategorie "), {S("Hochwertig"), S("Standard"), S("Preiswert")}, Box);
    rgpMat = new TRadioGruppe(S(" Materialauswahl "),
                              {S("Keramik"), S("Kunststoff"), S("Gold"), S("Galvano"), S("Silber"), S("Titan")}, Box);
    rgpVer = new TRadioGruppe(S(" Verblendung "), {S("Teilverblendet"), S("Vollverblendet"), S("Unverblendet")}, Box);
    rgpAusdruck = new TRadioGruppe(S(" Druckauswahl"), {S("Planung"), S("Prothetik"), S("Konstruktion")}, Box);
    // A first choice is set everywhere, so Wahl and the print selection have a valid index from
    // the start.
    for (TRadioGruppe* G : {rgpGes, rgpMat, rgpVer, rgpAusdruck})
        G->SetItemIndex(0);
    Gruppen->addWidget(rgpGes, 0, 0);
    Gruppen->addWidget(rgpMat, 0, 1, 2, 1);
    Gruppen->addWidget(rgpVer, 1, 0);
    Gruppen->addWidget(rgpAusdruck, 0, 2);
    L->addLayout(Gruppen);

    chbPatRecall = new QCheckBox(S("Patient nimmt am Recall-System teil"), Box);
    L->addWidget(chbPatRecall);
    auto* Recall = new QGridLayout;
    edtHandy = new QLineEdit(Box);
    edtEMail = new QLineEdit(Box);
    Recall->addWidget(new QLabel(S("Handy-Nr.:"), Box), 0, 0);
    Recall->addWidget(edtHandy, 0, 1);
    Recall->addWidget(new QLabel(S("E-Mail:"), Box), 1, 0);
    Recall->addWidget(edtEMail, 1, 1);
    L->addLayout(Recall);
    chbFactoring = new QCheckBox(S("(Teil-) Abrechnung über Factoring-Gesellschaft"), Box);
    L->addWidget(chbFactoring);
    auto* Fact = new QHBoxLayout;
    chbFactKasse = new QCheckBox(S("Kasse"), Box);
    chbFactPrivat = new QCheckBox(S("Privat"), Box);
    chbFactTeil = new QCheckBox(S("Patienten-Teilzahlung"), Box);
    for (QCheckBox* C : {chbFactKasse, chbFactPrivat, chbFactTeil})
        Fact->addWidget(C);
    L->addLayout(Fact);
    connect(chbPatRecall, &QCheckBox::toggled, this, [this] { chbPatRecallClick(); });
    connect(chbFactoring, &QCheckBox::toggled, this, [this] { chbFactoringClick(); });
    // toggled fires on a change alone. Both boxes start unticked, so these calls are what disables
    // the dependent fields at the beginning.
    chbPatRecallClick();
    chbFactoringClick();
    return Box;
}

TAuftragWahl TdlgLaborAuftrag::Wahl() const
{
    // The values are matched by position: price category, material, veneer.
    return {rgpGes->ItemIndex(), rgpMat->ItemIndex(), rgpVer->ItemIndex()};
}

TFactoringWahl TdlgLaborAuftrag::Factoring() const
{
    // Disabled boxes keep their ticks, so the main box goes first and tells whether the other
    // three count.
    return {chbFactoring->isChecked(), chbFactKasse->isChecked(), chbFactPrivat->isChecked(),
            chbFactTeil->isChecked()};
}

QStringList TdlgLaborAuftrag::Formeln() const
{
    // The flag is read afresh at each call, so it follows the booking as it stands when the report
    // asks.
    const bool KoFu = TAuftragsDruck(Sitzung, TAuftragsArt::LaborAuftrag).KoFuWert();
    // A flat list in which names and values alternate; an entry added here must bring both.
    return {S("Bereich"),  LaborAuftragBereich(Wahl(), KoFu, SendeModus),
            S("PatHandy"), RecallFormel(edtHandy->text()),
            S("PatEMail"), RecallFormel(edtEMail->text()),
            S("Factoring"), FactoringFormel(Factoring())};
}

void TdlgLaborAuftrag::btnDruckenClick()
{
    // The formulas go in as a callback and are read from the controls when the printing asks for
    // them, whereas the layout choice is fixed at the click. When Drucken returns false the dialog
    // stays open with its entries.
    if (TAuftragsDruck(Sitzung, TAuftragsArt::LaborAuftrag)
            .Drucken([this] { return Formeln(); }, LaborAuftragSchemaBefehle(rgpAusdruck->ItemIndex())))
        SetModalResult(mrOk);
}

void TdlgLaborAuftrag::btnSendenClick()
{
    const bool Gesendet = TAuftragsDruck(Sitzung, TAuftragsArt::LaborAuftrag)
                              .Senden(
                                  [this] {
                                      // The contacts and the factoring code are left in the
                                      // session from inside the callback, so they change when
                                      // Senden calls for them and not by the click alone.
                                      Sitzung.PendingRecallHandy = edtHandy->text();
                                      Sitzung.PendingRecallEMail = edtEMail->text();
                                      Sitzung.PendingFactoringPartner = FactoringCode(Factoring());
                                  },
                                  [this] { return Formeln(); }, LaborAuftragSchemaBefehle(rgpAusdruck->ItemIndex()));
    if (Gesendet)
        SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------
// Appointments

void TdlgLaborAuftrag::kalTermineClick(TDateTime Datum)
{
    if (!frmMain)
        return;
    TTempTable& T = frmMain->tblTTermine;
    // Without a current appointment there is nothing to date; a click then just moves the
    // calendar.
    if (!T.Active() || T.IsEmpty())
        return;
    // An edit already begun is carried on, so its pending values go out with the same Post.
    if (!InBearbeitung(T))
        T.Edit();
    // The calendar supplies the day and the label text the time, so edtTermineZeit must be up to
    // date before this is called.
    T.FieldByName(S("KundeAus")).SetAsDateTime(TerminAusKalender(Datum, edtTermineZeit->text()));
    T.Post();
    grdTermine->RefreshCurrentRow();
    // Brings the month and year up-downs along when the day clicked belongs to a neighbouring
    // month.
    Synchronisieren();
}

void TdlgLaborAuftrag::updTermineZeitClick()
{
    // The label comes first because kalTermineClick reads the time from it.
    edtTermineZeit->setText(TerminZeitText(updTermineStd->Position(), updTermineMin->Position()));
    // Synchronisieren calls this method itself. Without the test that call would post the row and
    // start Synchronisieren again, without end.
    if (!SyncLaeuft)
        kalTermineClick(kalTermine->_Datum());
}

void TdlgLaborAuftrag::updTermineMonatClick()
{
    edtTermineKal->setText(TerminMonatText(updTermineMon->Position(), updTermineJahr->Position()));
    // The first is a day every month has, so stepping from 31 January to February needs no
    // correction. This writes no appointment, but the calendar now stands on the 1st, and a
    // following time step takes its date from there.
    if (!SyncLaeuft)
        kalTermine->Set_Datum(EncodeDate(updTermineJahr->Position(), updTermineMon->Position(), 1));
}

void TdlgLaborAuftrag::Synchronisieren()
{
    const TField* F = KundeAus();
    // An appointment without a date leaves the calendar and up-downs where they are, ready to give
    // it one.
    if (!F || F->IsNull() || F->AsDateTime() <= 0 || !frmMain->tblTTermine.Active() || frmMain->tblTTermine.IsEmpty())
        return;
    const TDateTime Wert = F->AsDateTime();
    // Held until the method returns. The handlers run by the changes below then stop after their
    // labels, so no half-set value, such as a new hour with the old minute, reaches the table.
    TFlagSetzen Sync(SyncLaeuft);
    int J = 0, M = 0, T = 0, H = 0, N = 0, Sek = 0, MS = 0;
    DecodeDate(Wert, J, M, T);
    DecodeTime(Wert, H, N, Sek, MS);
    // A year outside the up-down's range leaves it at its nearest bound.
    updTermineMon->SetPosition(std::int16_t(M));
    updTermineJahr->SetPosition(std::int16_t(qBound(int(updTermineJahr->Min()), J, int(updTermineJahr->Max()))));
    updTermineMonatClick();
    // Set after the month label and with the full date, so the calendar shows the true day even
    // where the year up-down stopped at its bound.
    kalTermine->Set_Datum(DateOf(Wert));
    updTermineStd->SetPosition(std::int16_t(H));
    updTermineMin->SetPosition(std::int16_t(N));
    updTermineZeitClick();
}

void TdlgLaborAuftrag::grdTermineColEnter()
{
    Synchronisieren();
}

void TdlgLaborAuftrag::grdTermineAfterUpdateField()
{
    Synchronisieren();
}

void TdlgLaborAuftrag::grdTermineKeyDelete(const QString& Feld)
{
    if (!frmMain)
        return;
    TTempTable& T = frmMain->tblTTermine;
    if (!T.Active() || T.IsEmpty())
        return;
    if (!InBearbeitung(T))
        T.Edit();
    // Clear makes the field null, which is different from a zero date, though the date editor
    // shows both as empty.
    T.FieldByName(Feld).Clear();
    T.Post();
}

void TdlgLaborAuftrag::edtTermineKundeAusEnter()
{
    const TTerminEingabe E = TerminEingabePruefen(edtTermineKundeAus->displayText());
    switch (E.Art) {
    // Closes the editor and leaves the stored appointment as it was.
    case TTerminEingabe::Abbrechen:
        TerminEditorSchliessen();
        return;
    case TTerminEingabe::Fehler:
        // The edit stays open on the text, for the user to mend.
        ShowMessage(E.Meldung);
        return;
    case TTerminEingabe::Uebernehmen:
        break;
    }
    // The value is posted before the editor closes, because closing discards whatever the editor
    // still holds.
    TerminUebernehmen(E.Wert);
    TerminEditorSchliessen();
}

// The common way in for a typed date, from Enter and from the grid committing its editor. It takes
// the complete date and time, unlike kalTermineClick, which joins the two from separate controls.
void TdlgLaborAuftrag::TerminUebernehmen(TDateTime Wert)
{
    if (!frmMain)
        return;
    TTempTable& T = frmMain->tblTTermine;
    if (!T.Active() || T.IsEmpty())
        return;
    if (!InBearbeitung(T))
        T.Edit();
    T.FieldByName(S("KundeAus")).SetAsDateTime(Wert);
    T.Post();
    grdTermine->RefreshCurrentRow();
    // The calendar and up-downs follow the typed date.
    grdTermineAfterUpdateField();
}

void TdlgLaborAuftrag::TerminEditorSchliessen()
{
    // The view is told just when an edit is really open; hiding and the return of the focus to the
    // grid happen in both cases.
    if (edtTermineKundeAus->isVisible())
        TermineEditor->Schliessen(edtTermineKundeAus);
    edtTermineKundeAus->setVisible(false);
    grdTermine->setFocus();
}

void TdlgLaborAuftrag::luZfarbenExit()
{
    ZahnfarbeUebernehmen(Sitzung, luZfarben->currentText());
}

void TdlgLaborAuftrag::chbPatRecallClick()
{
    // The fields are merely locked; text typed before stays in them.
    edtHandy->setEnabled(chbPatRecall->isChecked());
    edtEMail->setEnabled(chbPatRecall->isChecked());
}

void TdlgLaborAuftrag::chbFactoringClick()
{
    for (QCheckBox* C : {chbFactKasse, chbFactPrivat, chbFactTeil})
        C->setEnabled(chbFactoring->isChecked());
}

void TdlgLaborAuftrag::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Enter works like Tab in this form. Other keys and Ctrl+Enter pass through untouched.
    if ((Key != Qt::Key_Return && Key != Qt::Key_Enter) || (Shift & Qt::ControlModifier))
        return;
    QWidget* F = QApplication::focusWidget();
    // This test must come before the walk up the parents: the date edit sits inside the grid, and
    // the loop would leave its Enter to the grid.
    if (F == edtTermineKundeAus) {
        Key = 0;
        AtControlEdge([this] { edtTermineKundeAusEnter(); });
        return;
    }
    // Anywhere else in the grid, the description list included, Enter stays with the grid.
    for (QWidget* W = F; W; W = W->parentWidget())
        if (W == grdTermine)
            return;
    focusNextChild();
    // A key set to 0 counts as handled, so Enter does not also press a button.
    Key = 0;
}

void TdlgLaborAuftrag::FormClose(TCloseAction&)
{
    // Runs on closing without asking for the modal result, so an order sent, printed or cancelled
    // is treated alike.
    Befehle.Zuruecksetzen();
}
