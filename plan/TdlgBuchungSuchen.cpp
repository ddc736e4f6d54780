/*
 * Lists the bookings of BUCHUNG.DB so that the user can pick a plan or a template, or delete one.
 * The cursor of tblBuchung is the selection: FilterRecord decides which rows are seen, with
 * look-ups in tblBelege and tblPlanung, and BilderZeigen shows the pictures of the current row.
 * ArtFilter and TypischModus steer the filter, and a change to them takes effect through
 * Auffrischen. A choice closes the form through FormCloseQuery and Abschluss, which can still turn
 * OK into Cancel. Deleting either strips a booking of its template mark or has PlanungLoeschen
 * remove the whole plan.
 */
#include "plan/TdlgBuchungSuchen.h"

#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/Arbeitskopien.h"
#include "plan/PlanSitzung.h"
#include "platform/engine/EDatabaseError.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/imaging/Graphic.h"
#include "platform/os/FileNames.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QChar CR(13);
const QString Daruze = QStringLiteral("Daruze");
const QString Gesperrt = QStringLiteral("Diese Planung ist bereits durch einen anderen Benutzer gesperrt !");

// One table with the key order it is opened on. The booking number has to be the first field of
// that order, because BereichLeeren limits the rows by this one value; with another field in
// front, rows of other bookings would be deleted.
struct TBuchungsTeil {
    const char* Tabelle;
    const char* Index;
};
// Everything that hangs on a booking number besides its row in BUCHUNG.DB.
const TBuchungsTeil PlanTabellen[] = {
    {"GZSPlanung.db", "Buchung;PlanungNr;Zahn;Planung;Jumbo"},
    {"GZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer"},
    {"ZaGZSPlanWahl.db", "Buchung;PlanungNr;Jumbo;Zahn;Liste;Nummer"},
    {"GZSMaterial.db", "BuchungsNr;PlanungNr;LaborNr;Kostentraeger;Liste;Nummer"},
    {"PHOTOS.DB", "Buchungs-Nr;Bild-Nr"},
    {"GZSKreuz.DB", "Buchung;PlanungNr"},
    {"GZSBILDER.DB", "Buchung;PlanungNr"},
    {"GZSPZEILEN.DB", "BuchungNr;PlanungNr;Liste;Nummer"},
    {"BUCHZUS.DB", "Buchungs-Nr;PlanungNr"},
    {"GZSLegende.db", "Buchung;PlanungNr;Planung"},
    {"GZSBZEILEN.DB", "RefNummer;Zeile"},
    {"GZSZAZEILEN.DB", "RefNummer;PlanungNr;Sort;Kenner;Zeile"},
};

void Auf(TTable& T, const char* Tabelle, const char* Index)
{
    T.SetDatabaseName(Daruze);
    T.SetTableName(QLatin1String(Tabelle));
    T.SetIndexFieldNames(QLatin1String(Index));
    T.Open();
}

// Deletes the rows whose first key field equals Nummer. Each delete is followed by First, so the
// loop goes on from the top of what remains and ends when the range is empty. It opens no
// transaction of its own; PlanungLoeschen wraps its calls in one.
void BereichLeeren(TTable& T, int Nummer)
{
    T.SetRange({Nummer}, {Nummer});
    for (T.First(); !T.IsEmpty(); T.First())
        T.Delete();
    T.CancelRange();
}

// Booking 120 with picture 2 gives Photo120_2.cmp in the folder Photos below DatenPfad.
QString BildDatei(int Buchung, int BildNr)
{
    return JoinPath(Settings.DatenPfad, QStringLiteral("Photos"),
                    QStringLiteral("Photo%1_%2.cmp").arg(Buchung).arg(BildNr));
}

bool IstGesperrt(const EDatabaseError& E)
{
    return E.Kind() == TDbErrorKind::RecordLocked;
}

// Another station editing the voucher holds its record lock; taking and
// dropping the lock at once tells without keeping it.
bool AnderswoGesperrt(TTable& Belege)
{
    try {
        Belege.Edit();
        Belege.Cancel();
    } catch (const EDatabaseError& E) {
        // A failure can leave the table in edit state, which is dropped before the error is
        // judged. Errors other than a lock go on to the caller, so false means that the lock was
        // really obtained.
        if (Belege.State() != dsBrowse)
            Belege.Cancel();
        if (!IstGesperrt(E))
            throw;
        return true;
    }
    return false;
}

QString Spalte(const char* Feld, int Breite, const char* Titel)
{
    return QLatin1String(Feld) + QLatin1Char('\t') + QString::number(Breite) + QLatin1Char('\t') +
           QString::fromUtf8(Titel);
}
}  // namespace

// Builds the controls first, then opens the tables, and connects the signals last. tblPlanung and
// tblBelege are opened before tblBuchung, because the filter and the calculated fields of
// tblBuchung look rows up in them.
TdlgBuchungSuchen::TdlgBuchungSuchen(QWidget* Owner)
    : TForm(Owner, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("dlgBuchungSuchen"));
    HelpContext = 44;

    auto* Oben = new QWidget(this);
    auto* Label1 = new QLabel(QStringLiteral("&Suchbegriff"), Oben);
    SearchED = new QLineEdit(Oben);
    SearchED->setObjectName(QStringLiteral("SearchED"));
    Label1->setBuddy(SearchED);
    NearestBut = new QToolButton(Oben);
    NearestBut->setCheckable(true);
    NearestBut->setChecked(true);
    NearestBut->setToolTip(QStringLiteral("Suche starten"));
    NearestBut->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    OKBtn = new QPushButton(QStringLiteral("OK"), Oben);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), Oben);
    HelpBtn = new QPushButton(QStringLiteral("&Hilfe"), Oben);
    chbTyp = new QCheckBox(QStringLiteral("Nur Wahlleist."), Oben);
    chbTyp->setVisible(false);
    chbTyp->setEnabled(false);
    auto* Edit = new QVBoxLayout;
    Edit->addWidget(Label1);
    Edit->addWidget(SearchED);
    auto* Leiste = new QHBoxLayout(Oben);
    Leiste->addLayout(Edit, 1);
    for (QWidget* W : std::initializer_list<QWidget*>{NearestBut, chbTyp, OKBtn, CancelBtn, HelpBtn})
        Leiste->addWidget(W, 0, Qt::AlignBottom);

    grdSuchen = new TDBGrid(this);
    grdSuchen->setObjectName(QStringLiteral("grdSuchen"));
    grdSuchen->SetReadOnly(true);
    grdSuchen->SetRowSelect(true);
    grdSuchen->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    cmPlanungLoeschen = PopupMenu1->addAction(QStringLiteral("Planung löschen"));

    DBImage1 = new TJXImage(this);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->SetStretch(true);
    DBImage1->SetAspectRatio(true);
    DBImage1->setMinimumSize(240, 240);
    sbxBilder = new QScrollArea(this);
    auto* Bilder = new QWidget;
    auto* BilderLayout = new QVBoxLayout(Bilder);
    for (TJXImage*& Bild : imgBilder) {
        Bild = new TJXImage(Bilder);
        Bild->SetStretch(true);
        Bild->SetAspectRatio(true);
        Bild->setMinimumSize(200, 150);
        BilderLayout->addWidget(Bild);
    }
    sbxBilder->setWidget(Bilder);
    sbxBilder->setWidgetResizable(true);
    sbxBilder->setMinimumWidth(240);

    auto* Mitte = new QHBoxLayout;
    Mitte->addWidget(grdSuchen, 1);
    Mitte->addWidget(DBImage1);
    Mitte->addWidget(sbxBilder);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Oben);
    Layout->addLayout(Mitte, 1);
    resize(900, 520);

    // The list and its look-ups.
    Auf(tblPlanung, "GZSPLANUNG.DB", "Buchung;PlanungNr;Zahn;Counter");
    tblBelege.SetDatabaseName(Daruze);
    tblBelege.SetTableName(QStringLiteral("BELEG.DB"));
    tblBelege.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
    tblBelege.Open();
    tblBuchung.SetDatabaseName(Daruze);
    tblBuchung.SetTableName(QStringLiteral("BUCHUNG.DB"));
    tblBuchung.ReadOnly = false;
    for (const char* Feld : {"Buchungs-Nr", "Kunden-Nr", "PatientenName", "Arbeitsart", "TypischeArbeit",
                             "ZahnschemaPhoto", "Zahnschema", "GrafikVorhanden", "BelegReferenz", "Photo1", "Photo2",
                             "Photo3", "Photo4"})
        tblBuchung.AddDataField(QLatin1String(Feld));
    TField& Auftrag = tblBuchung.AddCalcField(QStringLiteral("AufNummer"), ftString, 12);
    Auftrag.EditMask = QStringLiteral(">0000-00000000;0;_");
    // Puts a dash after the fourth character for display: 200100001234 is shown as 2001-00001234,
    // and a text of up to four characters stays as it is. The value of the field itself has no
    // dash added.
    Auftrag.OnGetText = [](TField& Sender, QString& Text, bool) {
        const QString Roh = Sender.AsString();
        Text = Roh.size() > 4 ? Roh.left(4) + QLatin1Char('-') + Roh.mid(4) : Roh;
    };
    tblBuchung.AddCalcField(QStringLiteral("RGNummer"), ftString, 20);
    tblBuchung.AddCalcField(QStringLiteral("Benutzer"), ftString, 30);
    tblBuchung.OnCalcFields = [this](TDataSet& D) { CalcFields(D); };
    tblBuchung.OnFilterRecord = [this](TDataSet& D, bool& Accept) { FilterRecord(D, Accept); };
    tblBuchung.SetIndexFieldNames(QStringLiteral("PatientenName"));
    tblBuchung.AfterScroll = [this](TDataSet&) { BilderZeigen(); };
    // Kopien must be filled before the filter runs, as FilterRecord hides the numbers in it;
    // otherwise working copies could be listed as plans.
    KopienLesen();
    tblBuchung.Open();
    tblBuchung.SetFiltered(true);
    tblBuchung.SetRange({QString()}, {QStringLiteral("{")});
    dsBuchung.SetDataSet(&tblBuchung);
    setWindowTitle(QStringLiteral("Bitte wählen Sie die gewünschte Planung"));
    SpaltenSetzen(true, true, 31);
    grdSuchen->SetDataSource(&dsBuchung);
    grdSuchen->OnCalcTitleAttributes = [this](QObject*, TField* Field, QFont& Font, TColor&, TColor&) {
        if (Field)
            Font.setItalic(TitelKursiv(Field->FieldName()));
    };
    Auffrischen();

    connect(SearchED, &QLineEdit::textEdited, this, [this] { NearestButClick(); });
    connect(NearestBut, &QToolButton::clicked, this, [this] { NearestButClick(); });
    connect(chbTyp, &QCheckBox::clicked, this, [this] { chbTypClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });
    // Deleting can throw, and Qt does not support exceptions that leave a slot, so they end here
    // as a message.
    connect(cmPlanungLoeschen, &QAction::triggered, this, [this] {
        try {
            cmPlanungLoeschenClick();
        } catch (const std::exception& E) {
            ShowMessage(QString::fromUtf8(E.what()));
        }
    });
    connect(grdSuchen, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { PopupMenu1->popup(grdSuchen->viewport()->mapToGlobal(P)); });
    connect(grdSuchen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Abschnitt) {
        if (Abschnitt >= 0 && Abschnitt < SpaltenListe.size())
            TitelClick(SpaltenListe.at(Abschnitt).section(QLatin1Char('\t'), 0, 0));
    });
    grdSuchen->OnDblClick = [this](QObject*) { SetModalResult(mrOk); };
    SetKeyPreview(true);
}

TdlgBuchungSuchen::~TdlgBuchungSuchen()
{
    // The grid lets go of the data source and AfterScroll is removed before the tables close, so
    // that neither reacts to rows changing on the way. Exceptions stop here, because one leaving a
    // destructor ends the program.
    grdSuchen->SetDataSource(nullptr);
    try {
        tblBuchung.AfterScroll = nullptr;
        tblBuchung.SetFiltered(false);
        tblBuchung.Close();
        tblBelege.Close();
        tblPlanung.Close();
    } catch (const std::exception&) {
    }
}

QString TdlgBuchungSuchen::ArtWort(int Modus)
{
    switch (Modus) {
    case 1:
        return QStringLiteral("Arbeitsart mit Referenz-Bildern");
    case 2:
        return QStringLiteral("Wahleistung");
    default:
        return QString();
    }
}

void TdlgBuchungSuchen::SpaltenSetzen(bool MitPatient, bool MitAuftrag, int Breite)
{
    ArtBreite = Breite;
    SpaltenListe.clear();
    if (MitPatient)
        SpaltenListe << Spalte("PatientenName", 27, "Patient");
    SpaltenListe << Spalte("Arbeitsart", Breite, "Arbeitsart");
    if (MitAuftrag)
        SpaltenListe << Spalte("AufNummer", 13, "Auf.Nr.");
    SpaltenListe << Spalte("Benutzer", 10, "Benutzer");
    grdSuchen->SetSelected(SpaltenListe);
}

// Switches the list from plans to templates: mode 1 shows those without planning rows, mode 2
// those with them, as FilterRecord tells them apart. The closing Auffrischen has the rows judged
// again under the new settings.
void TdlgBuchungSuchen::TypischModusSetzen(int Modus)
{
    TypischModus = Modus;
    setWindowTitle(QStringLiteral("Bitte wählen Sie die gewünschte ") + ArtWort(Modus));
    if (Modus == 2)
        HelpContext = 68;
    ArtFilter = 1;
    tblBuchung.SetIndexFieldNames(QStringLiteral("Arbeitsart"));
    // Arbeitsart takes over the room of the two columns left out: its usual 31, then 27 for
    // Patient and 13 for Auf.Nr., each with 1 more, which makes 73.
    SpaltenSetzen(false, false, 31 + 27 + 1 + 13 + 1);
    if (Modus == 1)
        cmPlanungLoeschen->setText(QStringLiteral("Arbeitsart mit Referenz-Bildern löschen"));
    else if (Modus == 2)
        cmPlanungLoeschen->setText(QStringLiteral("Wahleistung mit Referenz-Bildern löschen"));
    Auffrischen();
}

// What dead sessions left goes first; the copies of live ones are hidden.
void TdlgBuchungSuchen::KopienLesen()
{
    if (PlanSitzung)
        PlanSitzung->VerlasseneArbeitskopienEntfernen();
    Kopien = Arbeitskopien::Alle();
}

// The order matters: the filter of tblBuchung consults Kopien and tblBelege, so both are brought
// up to date before tblBuchung is read again. The selection goes back to the first row, and
// BilderZeigen also covers a list that came out empty.
void TdlgBuchungSuchen::Auffrischen()
{
    KopienLesen();
    tblBelege.Refresh();
    tblBuchung.Refresh();
    tblBuchung.First();
    BilderZeigen();
}

// Looks for the row with split 0. A hit leaves tblBelege on that voucher, and the callers read its
// fields from there. The filter and the calculated fields call this too, so reading rows of
// tblBuchung can move the cursor; search again before relying on it.
bool TdlgBuchungSuchen::BelegSuchen(int Referenz)
{
    return tblBelege.Active() && tblBelege.FindKey({Referenz, 0});
}

// The plan on screen is the working copy shown, the stored booking it was
// copied from and every other booking of the voucher the screen holds: none
// of them is another plan to open or delete.
bool TdlgBuchungSuchen::OffenerPlan(int Nummer, const TField& Referenz) const
{
    if (PlanSitzung && Nummer == PlanSitzung->GezeigteBuchung())
        return true;
    if (!frmMain)
        return false;
    if (frmMain->BelegVorhanden && frmMain->AlteBuchung > 0 && Nummer == frmMain->AlteBuchung)
        return true;
    // This is the main window's voucher table, and not the tblBelege of this dialog, whose cursor
    // moves with the look-ups of the filter. Without a current voucher there, no further booking
    // can belong to the screen.
    const TBelegTable& Beleg = frmMain->tblBelege;
    if (!Beleg.Active() || Beleg.IsEmpty())
        return false;
    if (Nummer == Beleg.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger())
        return true;
    return PlanSitzung && !Referenz.IsNull() &&
           Referenz.AsInteger() == Beleg.FieldByName(QStringLiteral("Referenz")).AsInteger();
}

void TdlgBuchungSuchen::FilterRecord(TDataSet& D, bool& Accept)
{
    const int Nummer = D.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger();
    const int Typisch = D.FieldByName(QStringLiteral("TypischeArbeit")).AsInteger();
    const TField& Referenz = D.FieldByName(QStringLiteral("BelegReferenz"));
    // A working copy, of this station or another, is no plan of its own.
    if (OffenerPlan(Nummer, Referenz) || Kopien.contains(Nummer)) {
        Accept = false;
        return;
    }
    if (!Referenz.IsNull() && BelegSuchen(Referenz.AsInteger())) {
        // A plan is the booking its voucher names; any other booking of the
        // voucher is a copy or a leftover, never the plan.
        if (Typisch == 0 && tblBelege.FieldByName(QStringLiteral("ZS_Referenz")).AsInteger() != Nummer) {
            Accept = false;
            return;
        }
        // An invoiced plan is not offered, while a template stays whatever its voucher says. With
        // ArtFilter 0, a booking of kind 0 passes if RG_Nummer is blank and fails if it is filled;
        // with ArtFilter 1, kind 1 passes in both cases.
        const bool OhneRechnung = tblBelege.FieldByName(QStringLiteral("RG_Nummer")).AsString().trimmed().isEmpty();
        Accept = (OhneRechnung || Typisch == 1) && Typisch == ArtFilter;
    } else {
        Accept = ArtFilter == 1 && Typisch == 1;
    }
    if (Accept && TypischModus != 0) {
        const bool HatPlanung = tblPlanung.FindKey({Nummer});
        Accept = TypischModus == 1 ? !HatPlanung : HatPlanung;
    }
}

void TdlgBuchungSuchen::CalcFields(TDataSet& D)
{
    const TField& Referenz = D.FieldByName(QStringLiteral("BelegReferenz"));
    if (Referenz.IsNull() || !BelegSuchen(Referenz.AsInteger()))
        return;
    D.FieldByName(QStringLiteral("AufNummer")).SetAsString(tblBelege.FieldByName(QStringLiteral("AufNummer")).AsString());
    D.FieldByName(QStringLiteral("RGNummer")).SetAsString(tblBelege.FieldByName(QStringLiteral("RG_Nummer")).AsString());
    D.FieldByName(QStringLiteral("Benutzer")).SetAsString(tblBelege.FieldByName(QStringLiteral("Benutzer")).AsString());
}

// Takes over the caller's voucher table, which Abschluss later moves to the chosen voucher. Only
// its address is kept, so the table has to live as long as the dialog may use it.
void TdlgBuchungSuchen::Vorbereiten(TTable& B)
{
    if (!B.Active())
        B.Open();
    Belege = &B;
}

int TdlgBuchungSuchen::ShowPlanSearch(TTable& B)
{
    Vorbereiten(B);
    return ShowModal() == mrOk ? mrOk : mrCancel;
}

void TdlgBuchungSuchen::FormShow()
{
    SearchED->setFocus();
}

// Runs on each edit of the search text and on the button. While the button is down, the text
// narrows the list by the key order in force, so the sorted column is the one searched. An empty
// text or a released button lifts the range, though the filter still applies.
void TdlgBuchungSuchen::NearestButClick()
{
    if (!NearestBut->isChecked()) {
        tblBuchung.CancelRange();
        BilderZeigen();
        return;
    }
    if (SearchED->text().isEmpty())
        tblBuchung.CancelRange();
    else
        tblBuchung.SetPrefixRange({}, SearchED->text());
    tblBuchung.First();
    if (tblBuchung.IsEmpty())
        MessageBeep(TBeepKind::Warning);
    BilderZeigen();
}

// Sorts by the clicked column. AufNummer and Benutzer are calculated fields, which give no key
// order, so clicks on them do nothing. The header is repainted because TitelKursiv now picks
// another column for italics.
void TdlgBuchungSuchen::TitelClick(const QString& Feld)
{
    if (Feld != QLatin1String("PatientenName") && Feld != QLatin1String("Arbeitsart"))
        return;
    tblBuchung.SetIndexFieldNames(Feld);
    tblBuchung.First();
    grdSuchen->horizontalHeader()->viewport()->update();
}

bool TdlgBuchungSuchen::TitelKursiv(const QString& Feld) const
{
    return (Feld == QLatin1String("PatientenName") || Feld == QLatin1String("Arbeitsart")) &&
           tblBuchung.IndexFieldNames() == Feld;
}

void TdlgBuchungSuchen::chbTypClick()
{
    if (chbTyp->isChecked()) {
        ArtFilter = 1;
        tblBuchung.SetIndexFieldNames(QStringLiteral("Arbeitsart"));
        SpaltenSetzen(false, true, 59);
    } else {
        ArtFilter = 0;
        tblBuchung.SetIndexFieldNames(QStringLiteral("PatientenName"));
        SpaltenSetzen(true, true, 31);
    }
    Auffrischen();
}

// Shows either the single picture from ZahnschemaPhoto or the four photos, and hides the other
// area. Mode 1 goes to the photos even when the row has that single picture. With the table closed
// or empty the four photos are cleared, so nothing of an earlier row remains.
void TdlgBuchungSuchen::BilderZeigen()
{
    const bool Zeile = tblBuchung.Active() && !tblBuchung.IsEmpty();
    const TField* Schema = Zeile ? tblBuchung.FindField(QStringLiteral("ZahnschemaPhoto")) : nullptr;
    if (TypischModus != 1 && Schema && !Schema->IsNull()) {
        try {
            DBImage1->Picture().SetBitmap(DecodeBlobPicture(Schema->Value().toByteArray(), QStringLiteral("ZahnschemaPhoto")));
        } catch (const std::exception&) {
            DBImage1->Picture().Clear();
        }
        DBImage1->Picture().Changed();
        DBImage1->setVisible(true);
        sbxBilder->setVisible(false);
        return;
    }
    DBImage1->setVisible(false);
    sbxBilder->setVisible(true);
    const int Nummer = Zeile ? tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger() : 0;
    for (int k = 0; k < 4; ++k) {
        TPicture& Bild = imgBilder[k]->Picture();
        if (!Zeile) {
            Bild.Clear();
        } else {
            // The field holds a picture number, not an image: 7 in Photo3 of booking 120 leads to
            // Photo120_7.cmp. A file that fails to load leaves its place blank and does not
            // disturb the others.
            const int BildNr = tblBuchung.FieldByName(QStringLiteral("Photo%1").arg(k + 1)).AsInteger();
            QString Datei = BildDatei(Nummer, BildNr);
            FindFileNoCase(Datei, Datei);
            try {
                LoadLeadInImage(Datei, Bild);
            } catch (const std::exception&) {
                Bild.Clear();
            }
        }
        Bild.Changed();
        imgBilder[k]->update();
    }
}

void TdlgBuchungSuchen::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Qt adds a keypad flag to keys of the number pad. Keeping just Shift, Ctrl and Alt lets Enter
    // on the number pad count as pressed without modifiers.
    const Qt::KeyboardModifiers Mods = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QWidget* Fokus = focusWidget();
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && Mods == Qt::NoModifier) {
        Key = 0;
        // Enter chooses the row from the search field or the grid; on other controls it moves the
        // focus on, so on a button it does not press it.
        if (Fokus == SearchED || Fokus == grdSuchen || (Fokus && grdSuchen->isAncestorOf(Fokus)))
            SetModalResult(mrOk);
        else
            focusNextChild();
    } else if (Key == Qt::Key_Escape) {
        Key = 0;
        SetModalResult(mrCancel);
    } else if ((Key == Qt::Key_Up || Key == Qt::Key_Down) && Mods == Qt::ControlModifier) {
        if (Key == Qt::Key_Up)
            focusPreviousChild();
        else
            focusNextChild();
        Key = 0;
    } else if ((Key == Qt::Key_Up || Key == Qt::Key_Down) && Mods == Qt::NoModifier && Fokus == SearchED) {
        if (Key == Qt::Key_Up)
            tblBuchung.Prior();
        else
            tblBuchung.Next();
        Key = 0;
    } else if (Key == Qt::Key_F12 && Mods == Qt::ControlModifier) {
        Key = 0;
        // setChecked does not emit clicked, so the handler is called by hand.
        chbTyp->setChecked(!chbTyp->isChecked());
        chbTypClick();
    }
}

// Closing is never refused here; only the result changes. If Abschluss turns the choice down, the
// dialog still closes, with mrCancel.
void TdlgBuchungSuchen::FormCloseQuery(bool& CanClose)
{
    CanClose = true;
    if (ModalResult() == mrOk)
        SetModalResult(Abschluss(mrOk));
}

// Checks the choice against the current state of the vouchers. The record lock is only tried and
// given back, so on return the voucher is not yet reserved for the caller.
int TdlgBuchungSuchen::Abschluss(int Ergebnis)
{
    if (Ergebnis != mrOk)
        return Ergebnis;
    if (!tblBuchung.Active() || tblBuchung.IsEmpty()) {
        MessageBeep(TBeepKind::Warning);
        return mrCancel;
    }
    if (!tblBelege.Active())
        return mrCancel;
    tblBelege.Refresh();
    const TField& Referenz = tblBuchung.FieldByName(QStringLiteral("BelegReferenz"));
    if (!Referenz.IsNull() && BelegSuchen(Referenz.AsInteger())) {
        if (AnderswoGesperrt(tblBelege)) {
            ShowMessage(Gesperrt);
            return mrCancel;
        }
        if (Belege && Belege->Active())
            Belege->Locate(QStringLiteral("Referenz;BelegSplit"), QVariantList{Referenz.AsInteger(), 0}, 0);
        return mrOk;
    }
    // A row without a voucher is accepted only in the template views, which are recognised here by
    // the Arbeitsart order or the ticked box.
    if (tblBuchung.IndexFieldNames() == QLatin1String("Arbeitsart") || chbTyp->isChecked())
        return mrOk;
    MessageBeep(TBeepKind::Warning);
    return mrCancel;
}

void TdlgBuchungSuchen::cmPlanungLoeschenClick()
{
    if (!tblBuchung.Active() || tblBuchung.IsEmpty())
        return;
    const QString Wort = TypischModus == 1   ? QStringLiteral("Arbeitsart")
                         : TypischModus == 2 ? QStringLiteral("Wahleistung")
                                             : QStringLiteral("Planung");
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Das Löschen einer ") + Wort + QStringLiteral(" kann nicht rückgängig gemacht werden!") +
                       CR + QStringLiteral("Sind sie sicher, dass Sie die ") + Wort +
                       QStringLiteral(" wirklich löschen wollen?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    const int Nummer = tblBuchung.FieldByName(QStringLiteral("Buchungs-Nr")).AsInteger();
    if (TypischModus == 1 || TypischModus == 2) {
        // The booking stays; it is no template any more.
        TTable Eigene;
        TTable* Typisch = &Eigene;
        if (PlanSitzung && PlanSitzung->tblTypisch.Active())
            Typisch = &PlanSitzung->tblTypisch;
        else
            Auf(Eigene, "BUCHUNG.DB", "Buchungs-Nr");
        const QString Index = Typisch->IndexFieldNames();
        // Typisch may be the session's own table, so its former key order is given back on each
        // way out, exceptions included. This object is declared after Eigene and so destroyed
        // first, while that table still exists. The destructor swallows errors because throwing
        // during unwinding would end the program.
        struct Zurueck {
            TTable& T;
            QString I;
            ~Zurueck()
            {
                try {
                    if (T.IndexFieldNames() != I)
                        T.SetIndexFieldNames(I);
                } catch (...) {
                }
            }
        } Wieder{*Typisch, Index};
        Typisch->SetIndexFieldNames(QStringLiteral("Buchungs-Nr"));
        if (Typisch->FindKey({Nummer})) {
            Typisch->Edit();
            // With the mark at 0 the row no longer matches ArtFilter 1, and Auffrischen below
            // drops it from the list.
            Typisch->FieldByName(QStringLiteral("TypischeArbeit")).SetAsInteger(0);
            Typisch->FieldByName(QStringLiteral("GrafikVorhanden")).SetAsBoolean(false);
            Typisch->FieldByName(QStringLiteral("Zahnschema")).Clear();
            Typisch->FieldByName(QStringLiteral("ZahnschemaPhoto")).Clear();
            Typisch->Post();
        }
        Typisch->Refresh();
        Auffrischen();
        return;
    }
    const TField& Referenz = tblBuchung.FieldByName(QStringLiteral("BelegReferenz"));
    if (OffenerPlan(Nummer, Referenz)) {
        MessageBeep(TBeepKind::Warning);
        ShowMessage(QStringLiteral("Die aktuelle in Arbeit befindliche Buchung kann nicht gelöscht werden !"));
        return;
    }
    // A missing reference is passed as -1, which makes PlanungLoeschen skip the voucher part. The
    // number is handed over by value, since Referenz is a live field of tblBuchung and follows its
    // cursor.
    PlanungLoeschen(Nummer, Referenz.IsNull() ? -1 : Referenz.AsInteger());
    Auffrischen();
}

// The voucher, its mirror row, the fixed-allowance rows and the booking rows
// go in one transaction; the plan tables follow in further ones, as one
// transaction spans at most 11 table files. Rows a later failure leaves lie
// under a number no booking holds, and the next reservation of that number
// clears them. Picture files go only after their rows.
//
// With the voucher go all of its plan's rows: the allowance rows a station
// set aside while it had the plan open (under the negated reference), and the
// other booking of the voucher, the working copy or the stored booking that a
// killed station left beside the one listed. Nobody reads them once the
// voucher is gone, and the killed station's next start must find nothing of
// the plan to put back. A station that still has the plan open holds the
// voucher, and the delete is refused before anything goes.
void TdlgBuchungSuchen::PlanungLoeschen(int Buchung, int Referenz)
{
    tblBelege.Refresh();
    if (Referenz >= 0 && BelegSuchen(Referenz)) {
        if (AnderswoGesperrt(tblBelege)) {
            ShowMessage(Gesperrt);
            return;
        }
    }
    TDatabase* Db = tblBuchung.DatabaseObject();
    if (!Db)
        return;
    // Declared outside the try block because tblBelege is given a pointer to it: both ways out,
    // the error handler included, have to detach it before it is destroyed.
    TTable Spiegel;
    QList<int> Buchungen{Buchung};
    try {
        TTransactionScope Scope(*Db);
        if (Referenz >= 0 && BelegSuchen(Referenz)) {
            if (frmMain) {
                Spiegel.SetDatabaseName(frmMain->tblBelegSuch.DatabaseName());
                Spiegel.SetTableName(frmMain->tblBelegSuch.TableName());
                Spiegel.SetIndexFieldNames(QStringLiteral("Referenz;BelegSplit"));
                tblBelege.Set_SearchTable(&Spiegel);
            }
            tblBelege.Delete();
            TTable RV;
            Auf(RV, "GZSRVPOS.DB", "Referenz;PlanungNr;RVNummer");
            BereichLeeren(RV, Referenz);
            // For reference 57 this clears -57 as well; 0 has no negated twin, and its rows went
            // with the call before.
            if (Referenz > 0)
                BereichLeeren(RV, -Referenz);
            for (int Nummer : PlanBuchungenDesBelegs(Referenz))
                if (Nummer != Buchung)
                    Buchungen << Nummer;
        }
        TTable B;
        Auf(B, "BUCHUNG.DB", "Buchungs-Nr");
        for (int Nummer : Buchungen)
            if (B.FindKey({Nummer}))
                B.Delete();
        // The hook is called before Commit, so if it throws, the commit is not reached and the
        // handler below takes over.
        if (LoeschSchritt)
            LoeschSchritt(1);
        Scope.Commit();
    } catch (const std::exception& E) {
        tblBelege.Set_SearchTable(nullptr);
        tblBelege.Refresh();
        ShowMessage(QString::fromUtf8(E.what()));
        return;
    }
    tblBelege.Set_SearchTable(nullptr);

    // The picture numbers are collected while the rows of PHOTOS.DB still exist; once those are
    // deleted, the file names could not be formed any more.
    QList<std::pair<int, int>> Bilder;
    try {
        {
            TTable P;
            Auf(P, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
            for (int Nummer : Buchungen) {
                P.SetRange({Nummer}, {Nummer});
                for (P.First(); !P.Eof(); P.Next())
                    Bilder.append({Nummer, P.FieldByName(QStringLiteral("Bild-Nr")).AsInteger()});
            }
        }
        // With 12 entries in PlanTabellen and 11 per round, step 2 clears entries 0 to 10 and step
        // 3 clears entry 11. Each round commits by itself, so a failure in step 3 does not bring
        // back what step 2 removed.
        constexpr int Je = 11;
        const int Anzahl = int(std::size(PlanTabellen));
        for (int Start = 0, Schritt = 2; Start < Anzahl; Start += Je, ++Schritt) {
            TTransactionScope Scope(*Db);
            for (int i = Start; i < std::min(Anzahl, Start + Je); ++i) {
                TTable T;
                Auf(T, PlanTabellen[i].Tabelle, PlanTabellen[i].Index);
                for (int Nummer : Buchungen)
                    BereichLeeren(T, Nummer);
            }
            if (LoeschSchritt)
                LoeschSchritt(Schritt);
            Scope.Commit();
        }
    } catch (const std::exception& E) {
        ShowMessage(QString::fromUtf8(E.what()));
        return;
    }
    // Removing a file cannot be rolled back, hence its place after the commits. A file that is not
    // found is skipped.
    for (const auto& [Nummer, BildNr] : Bilder) {
        QString Datei;
        if (FindFileNoCase(BildDatei(Nummer, BildNr), Datei))
            QFile::remove(Datei);
    }
}
