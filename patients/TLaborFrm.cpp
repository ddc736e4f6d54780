/*
 * Shows and edits the laboratory rows of the address table on two pages, one for the address and
 * one for three pictures. All bound controls share the cursor tblAdressen through dsAdressen,
 * while tblSuchen is a second cursor on the same table, so a search leaves the row shown alone.
 * The constructor builds the controls, hooks the table events and then calls FormCreate, which
 * opens the tables. Posts and deletes of tblAdressen, whatever key or button starts them, pass
 * through its BeforePost, BeforeDelete and AfterDelete handlers. Key presses and the focus changes
 * of the number field arrive in eventFilter, and pending input is settled by AenderungenAbfragen
 * before the window closes or a search moves on.
 */
#include "patients/TLaborFrm.h"

#include "core/TSettings.h"
#include "core/TdlgSuchen.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/CommandGate.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/Hints.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "patients/DataSetStateNames.h"
#include "patients/LaborAdressen.h"
#include "patients/NavigatorPaar.h"
#include "patients/PatientControls.h"
#include "patients/PatientDatei.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TField.h"
#include "platform/engine/TSession.h"
#include "platform/help/HelpContext.h"
#include "platform/imaging/Graphic.h"
#include "platform/os/Exception.h"
#include "platform/os/Process.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

const QString BildFilter = QStringLiteral("Bilder (*.bmp,*.jpg)|*.bmp;*.jpg");

// Falls back to an empty string when PlanBuchungLabor returns false, even if Nr was filled. The
// empty string is also the number of the home laboratory, so without a booked laboratory the
// window starts there if such a row exists.
QString PlanLabor()
{
    QString Nr;
    int Typ = 0;
    return PlanBuchungLabor(Nr, Typ) ? Nr : QString();
}

// The last argument is ignored on purpose of syntax: callers hand over BildFilter in the form with
// a bar between text and patterns, while QFileDialog wants the patterns in brackets and separated
// by blanks. A change to the accepted picture types has to be made in both strings.
QString DateiDialog(QWidget* Owner, const QString& Titel, const QString& Ordner, const QString&)
{
    return QFileDialog::getOpenFileName(Owner, Titel, Ordner, QStringLiteral("Bilder (*.bmp *.jpg)"));
}

}  // namespace

TLaborFrm::TLaborFrm(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("LaborFrm"));
    setWindowTitle(QStringLiteral("Laboradressen bearbeiten"));
    // FormCreate at the end of this constructor already asks AktivesLabor for the starting row. A
    // replacement set on the finished window therefore affects just the check before a delete.
    AktivesLabor = PlanLabor;
    BildDateiWaehlen = [this](const QString& T, const QString& O, const QString& F) { return DateiDialog(this, T, O, F); };
    if (frmMain)
        Anfrage = &frmMain->MaintenanceRequest;
    // The source gets its table before the navigators and edits are bound to it; the table itself
    // is still closed here and is opened by FormCreate.
    dsAdressen.SetDataSet(&tblAdressen);

    NavigatorPaarAnlegen(this, dsAdressen, DBNavigator1, DBNavigator2);
    lblStatus = new QLabel(this);
    HinweisSetzen(*lblStatus, QStringLiteral("Datei-Status|[Datensatz-Nr. : von Gesamt] Status"));
    lblName = new QLabel(this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setAutoDefault(false);
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { done(mrCancel); });
    HelpContext = 85;
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    btnHilfe->setAutoDefault(false);
    connect(btnHilfe, &QPushButton::clicked, this, [this] { AtControlEdge([this] { ApplicationHelpRequest(HelpContext); }); });
    auto* Kopf = new QHBoxLayout;
    Kopf->addWidget(DBNavigator1);
    Kopf->addWidget(DBNavigator2);
    auto* Status = new QVBoxLayout;
    Status->addWidget(lblStatus);
    Status->addWidget(lblName);
    Kopf->addLayout(Status, 1);
    Kopf->addWidget(btnAbbrechen);
    Kopf->addWidget(btnHilfe);

    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(SeiteAdresse(), QStringLiteral("Adresse"));
    PageControl1->addTab(SeiteGrafiken(), QStringLiteral("Grafiken"));
    auto* Haupt = new QVBoxLayout(this);
    Haupt->addLayout(Kopf);
    Haupt->addWidget(PageControl1, 1);

    tblAdressen.OnNewRecord = [](TDataSet& D) { LaborNeueZeile(D); };
    // An exception from this handler stops the delete while the row still exists, which is how
    // LaborVorDemLoeschen can refuse it.
    tblAdressen.BeforeDelete = [this](TDataSet&) { tblAdressenBeforeDelete(); };
    // Whichever way a post comes (F4, a navigator button, "Ja"), a new
    // laboratory is stored under a number of its own or not at all.
    tblAdressen.BeforePost = [this](TDataSet&) {
        if (!LaborNummerFehlt(tblAdressen, tblSuchen))
            return;
        // The message comes before the focus change, so the cursor ends up in the number field
        // after the box is gone.
        LaborNummerFehltMelden();
        if (edNummer->isEnabled())
            edNummer->setFocus();
        // Leaving by exception stops the post before the row is written. The row stays open with
        // everything typed, and a caller such as AenderungenAbfragen does not reach its return
        // true.
        throw EAbort();
    };
    // The folder goes after the row, so a delete that fails leaves the laboratory with its
    // catalogue. The exchange empties ZuLoeschen before the folder is touched; an error there
    // cannot leave an old number behind for the next delete.
    tblAdressen.AfterDelete = [this](TDataSet&) {
        const QString Nummer = std::exchange(ZuLoeschen, QString());
        LaborNachDemLoeschen(Settings.DatenPfad, Nummer);
    };
    // A null Field means that the whole row may have changed, so the pictures are decoded again.
    // With a Field they are redrawn just for the two picture types, which covers an import, a
    // take-over and a cleared picture.
    dsAdressen.OnDataChange = [this](TDataSource&, const TField* Field) {
        dsAdressenDataChange();
        // Typing into an address field leaves the pictures as they are.
        if (!Field || Field->DataType() == ftBlob || Field->DataType() == ftGraphic)
            BilderZeigen();
    };
    // A change of state alone, such as browse to edit, alters the status text but no field, so
    // this handler skips the pictures.
    dsAdressen.OnStateChange = [this](TDataSource&) { dsAdressenDataChange(); };
    resize(720, 520);
    // Has to come after the controls and handlers above: opening the tables fills the combos, sets
    // the labels and draws the pictures through pointers that are assigned by then.
    FormCreate();
    // The filter goes on each widget that exists at this point, so the form's keys work whichever
    // control has the focus. A control added to the window later needs its own installEventFilter
    // call.
    for (QWidget* W : findChildren<QWidget*>())
        W->installEventFilter(this);
    // The first function tells whether a typed number is waiting, the second takes it in. With the
    // field disabled, as FormCreate leaves it outside the multi-laboratory mode, nothing is ever
    // waiting.
    SetHandIn(*edNummer, {[this] { return edNummer->isEnabled() && edNummer->isModified(); },
                          [this] { NummerAbgeben(); }});
}

// The navigators are child widgets and are deleted by the base class after the members, dsAdressen
// among them, are gone. They are detached here so that they do not outlive their source while
// still pointing at it. The take-over ends first because its callback writes through this window.
TLaborFrm::~TLaborFrm()
{
    Uebernahme.reset();
    for (T_DBNavigator* N : {DBNavigator1, DBNavigator2})
        N->SetDataSource(nullptr);
}

// Builds the address page and binds its controls to dsAdressen. The page is created without a
// parent; the tab widget becomes its owner when the constructor adds it.
QWidget* TLaborFrm::SeiteAdresse()
{
    auto* Seite = new QWidget;
    auto* Form = new QFormLayout(Seite);
    // Makes one edit bound to one field. The hint is read as UTF-8 because some texts hold
    // umlauts, while the field names are plain ASCII. The lengths named in the hints are text for
    // the user and are not set as limits here.
    const auto Edit = [&](const char* Feld, const char* Hinweis) {
        auto* E = new T_DBEdit(Seite);
        E->SetDataSource(&dsAdressen);
        E->SetDataField(QString::fromLatin1(Feld));
        HinweisSetzen(*E, QString::fromUtf8(Hinweis));
        return E;
    };
    edNummer = new T_DBEditButton(Seite);
    edNummer->SetDataSource(&dsAdressen);
    edNummer->SetDataField(QStringLiteral("Nummer"));
    edNummer->OnButtonClick = [this](QObject*) { AtControlEdge([this] { Suchen(); }); };
    cbAnrede1 = new TDBWertCombo(Seite);
    cbAnrede1->SetDataSource(&dsAdressen);
    cbAnrede1->SetDataField(QStringLiteral("Anrede_1"));
    cbAnrede1->SetFreeText(true);
    cbAnrede1->setMaxVisibleItems(12);
    edName = Edit("Name", "Nachname, max. 40 Zeichen");
    edAnsprechpartner = Edit("Ansprechpartner", "Ansprechpartner, max. 40 Zeichen");
    edStrasse = Edit("Strasse", "Strasse , max. 40 Zeichen");
    edPLZ = Edit("PLZ", "Postleitzahl, max 6 Zeichen");
    edOrt = Edit("Ort", "Ort, max. 40 Zeichen");
    cbLand = new TDBWertCombo(Seite);
    cbLand->SetDataSource(&dsAdressen);
    cbLand->SetDataField(QStringLiteral("Land"));
    // The list is made wider than the field because each entry built in FormCreate joins three
    // tab-separated parts: name, currency and code of the country.
    cbLand->view()->setMinimumWidth(420);
    HinweisSetzen(*cbLand, QStringLiteral("Landeskennung für diese Adresse"));
    edTelFirma = Edit("TelFirma", "Telefon Firma, max. 25 Zeichen");
    edFaxFirma = Edit("FaxFirma", "Telefax Firma, max. 25 Zeichen");
    edModem = Edit("Modem", "DFÜ, Modem-Anschluß, max. 25 Zeichen");
    edMatchcode = Edit("Matchcode", "Matchcode, zusätzliche Suchbegriff, max. 20 Zeichen");
    edMail = Edit("Mail", "E-Mail-Adresse, max. 50 Zeichen (z.B. info@dentallabor-muster.de)");
    btnPreisImport = new QPushButton(QStringLiteral("&DATENPFLEGE"), Seite);
    btnPreisImport->setToolTip(QStringLiteral("Labor-Preise einlesen (Preispflege)"));
    btnPreisImport->setAutoDefault(false);
    connect(btnPreisImport, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnPreisImportClick(); }); });
    auto* Ort = new QHBoxLayout;
    Ort->addWidget(edPLZ);
    Ort->addWidget(edOrt, 1);
    Form->addRow(QStringLiteral("Nummer"), edNummer);
    Form->addRow(QStringLiteral("Anrede"), cbAnrede1);
    Form->addRow(QStringLiteral("Name 1"), edName);
    Form->addRow(QStringLiteral("Name 2"), edAnsprechpartner);
    Form->addRow(QStringLiteral("Strasse"), edStrasse);
    Form->addRow(QStringLiteral("PLZ / Ort"), Ort);
    Form->addRow(QStringLiteral("Land"), cbLand);
    Form->addRow(QStringLiteral("Telefon"), edTelFirma);
    Form->addRow(QStringLiteral("Telefax"), edFaxFirma);
    Form->addRow(QStringLiteral("DFÜ"), edModem);
    Form->addRow(QStringLiteral("Matchcode"), edMatchcode);
    Form->addRow(QStringLiteral("E-Mail"), edMail);
    Form->addRow(QString(), btnPreisImport);
    return Seite;
}

QWidget* TLaborFrm::SeiteGrafiken()
{
    auto* Seite = new QWidget;
    auto* Gitter = new QGridLayout(Seite);
    const char* Namen[3] = {"Logo", "Kopfgrafik", "Fußgrafik"};
    const char* Groessen[3] = {"(mit möglichst 911 x 322 Pixeln)", "(mit möglichst 2050 x 350 Pixeln)",
                               "(mit möglichst 2050 x 200 Pixeln)"};
    const char* Titel[3] = {"Logo für die Patienten- Informationen", "Kopfgrafik für die Labor- Kalkulation",
                            "Fußgrafik für die Labor- Kalkulation"};
    const char* BildHinweise[3] = {"", "(Kopfgrafik wird gestaucht dargestellt)",
                                   "(Fußgrafik wird gestaucht dargestellt)"};
    // Addresses of the member pointers, so that the loop can assign the buttons to the members.
    // The inner order is import, edit, delete and must match Texts and the three connect calls
    // below.
    QPushButton** Knoepfe[3][3] = {{&btnLogoImportieren, &btnLogo, &btnLogoLoeschen},
                                   {&btnKopfImportieren, &btnKopf, &btnKopfLoeschen},
                                   {&btnFussImportieren, &btnFuss, &btnFussLoeschen}};
    TJXImage** Bilder[3] = {&imgLogo, &imgKopf, &imgFuss};
    // Each picture: its caption, its three buttons beside its view.
    for (int I = 0; I < 3; ++I) {
        const QString Name = QString::fromUtf8(Namen[I]);
        const auto Bild = TLaborBild(I);
        // Each picture takes two grid rows, caption and content. The third one (I = 2) uses rows 4
        // and 5, which is why the take-over button further down sits in row 6.
        const int Zeile = 2 * I;
        Gitter->addWidget(new QLabel(QString::fromUtf8(Titel[I]), Seite), Zeile, 0, 1, 2);
        auto* Ansicht = new TJXImage(Seite);
        Ansicht->setObjectName(QStringLiteral("img") + QString::fromLatin1(LaborBildArt(Bild).Feld));
        Ansicht->SetStretch(true);
        // The minimum sizes follow the recommended pixel sizes roughly in proportion. The logo's
        // 911 x 322 is about 2.8 to 1, as is 180 x 64; the footer's 2050 x 200 is about 10 to 1,
        // as is 360 x 36.
        Ansicht->setMinimumSize(I == 0 ? QSize(180, 64) : QSize(360, I == 1 ? 62 : 36));
        Ansicht->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The logo has an empty text here and so gets no hint; the other two say that the view
        // squeezes the picture.
        if (*BildHinweise[I])
            HinweisSetzen(*Ansicht, QString::fromUtf8(BildHinweise[I]));
        *Bilder[I] = Ansicht;
        auto* Spalte = new QVBoxLayout;
        const QString Texte[3] = {Name + QStringLiteral(" importieren"), Name + QStringLiteral(" bearbeiten"),
                                  Name + QStringLiteral(" löschen")};
        for (int K = 0; K < 3; ++K) {
            auto* B = new QPushButton(Texte[K], Seite);
            B->setAutoDefault(false);
            *Knoepfe[I][K] = B;
            Spalte->addWidget(B);
        }
        Spalte->addStretch(1);
        Gitter->addLayout(Spalte, Zeile + 1, 0);
        // The frame shows where the picture goes while the field is empty.
        auto* Rahmen = new QFrame(Seite);
        Rahmen->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        auto* Innen = new QVBoxLayout(Rahmen);
        Innen->setContentsMargins(1, 1, 1, 1);
        // The view was created on the page and moves into the frame, whose one-pixel inner margin
        // keeps the border visible around a stretched picture.
        Ansicht->setParent(Rahmen);
        Innen->addWidget(Ansicht);
        Gitter->addWidget(Rahmen, Zeile + 1, 1);
        Gitter->setRowStretch(Zeile + 1, 1);
        (*Knoepfe[I][0])->setToolTip(Name + QStringLiteral(" importieren ") + QString::fromUtf8(Groessen[I]));
        // Bild is captured by value because the loop variable is gone when the button is clicked.
        // The inner function may refer to that copy, which belongs to the connected handler.
        connect(*Knoepfe[I][0], &QPushButton::clicked, this, [this, Bild] { AtControlEdge([&] { BildImportieren(Bild); }); });
        connect(*Knoepfe[I][1], &QPushButton::clicked, this, [this, Bild] { AtControlEdge([&] { BildBearbeiten(Bild); }); });
        connect(*Knoepfe[I][2], &QPushButton::clicked, this, [this, Bild] { AtControlEdge([&] { BildLoeschen(Bild); }); });
    }
    Gitter->setColumnStretch(1, 1);
    // Stays hidden until BildBearbeiten has sent a picture out for editing, since before that
    // there is nothing to take over.
    btnUebernehmen = new QPushButton(QStringLiteral("Grafik übernehmen ?"), Seite);
    btnUebernehmen->setAutoDefault(false);
    btnUebernehmen->setVisible(false);
    connect(btnUebernehmen, &QPushButton::clicked, this, [this] {
        AtControlEdge([this] {
            // FormClose and the destructor drop the watch, so the pointer is tested before it is
            // asked to act at once.
            if (Uebernahme)
                Uebernahme->Jetzt();
        });
    });
    Gitter->addWidget(btnUebernehmen, 6, 0, 1, 2);
    return Seite;
}

// Opens the lookup tables, then the laboratories, and picks the first row to show. The index and
// the range have to be set before the row is searched, because FindKey works on the key fields Typ
// and Nummer.
void TLaborFrm::FormCreate()
{
    tblAnreden.SetDatabaseName(QStringLiteral("Daruze"));
    tblAnreden.SetTableName(QStringLiteral("ANREDEN.DB"));
    tblAnreden.SetIndexFieldNames(QStringLiteral("Anrede"));
    tblAnreden.Open();
    cbAnrede1->FillFrom(tblAnreden, QStringLiteral("Anrede"), QStringLiteral("Anrede"), false);
    tblLand.SetDatabaseName(QStringLiteral("Daruze"));
    tblLand.SetTableName(QStringLiteral("LAENDER.DB"));
    tblLand.SetIndexFieldNames(QStringLiteral("Nummer"));
    tblLand.Open();
    // The list pairs the text shown with the country's number, and that number is what the Land
    // field stores. The three tab-separated parts give the columns of the drop-down.
    TWertListe Laender;
    for (tblLand.First(); !tblLand.Eof(); tblLand.Next())
        Laender.emplace_back(tblLand.FieldByName(QStringLiteral("Bezeichnung")).AsString() + QLatin1Char('\t') +
                                 tblLand.FieldByName(QStringLiteral("Waehrung")).AsString() + QLatin1Char('\t') +
                                 tblLand.FieldByName(QStringLiteral("Kennung")).AsString(),
                             tblLand.FieldByName(QStringLiteral("Nummer")).AsInteger());
    cbLand->SetWerte(Laender);
    // Both cursors read the same file. tblAdressen carries the edits, tblSuchen is used for
    // lookups and is marked read-only before anything opens it.
    for (TTable* T : {&tblAdressen, &tblSuchen}) {
        T->SetDatabaseName(QStringLiteral("Daruze"));
        T->SetTableName(QStringLiteral("ADRESSEN.DB"));
    }
    tblSuchen.ReadOnly = true;
    tblAdressen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
    tblAdressen.Open();
    // Lower and upper bound are the same kind, so First, Next and the navigators stay within the
    // laboratories and do not reach other addresses of the shared file.
    tblAdressen.SetRange({LaborAdressTyp}, {LaborAdressTyp});
    // In the multi-laboratory mode an empty table begins with a new row, otherwise the window
    // starts on the active laboratory, or on the first one if its number is not found.
    if (Settings.MehrLaborModus) {
        if (tblAdressen.IsEmpty())
            tblAdressen.Insert();
        else if (!tblAdressen.FindKey({LaborAdressTyp, AktivesLabor ? AktivesLabor() : QString()}))
            tblAdressen.First();
    } else {
        // Outside that mode existing laboratories are edited but none is created: the second
        // navigator is cut down to five buttons without an insert, and the number, being the key,
        // is locked.
        DBNavigator2->SetVisibleButtons({nbNext, nbFF, nbLast, nbDelete, nbPost});
        tblAdressen.First();
        edNummer->setEnabled(false);
    }
    // Called directly so that labels and pictures match the starting row regardless of which
    // events the opening above has raised.
    dsAdressenDataChange();
    BilderZeigen();
}

void TLaborFrm::dsAdressenDataChange()
{
    // A change event can also come while the table is closed, when there is no current row to read
    // from.
    if (!tblAdressen.Active())
        return;
    lblStatus->setText(DataSetStatusLabel(tblAdressen).Text);
    lblName->setText(tblAdressen.FieldByName(QStringLiteral("Name")).AsString());
}

// Decodes each picture field of the current row into its view. An empty field and one that fails
// to decode both end with a null image, which clears the view, so no picture of the previous
// laboratory stays on screen. The field itself is not changed.
void TLaborFrm::BilderZeigen()
{
    const std::pair<TJXImage*, TLaborBild> Ansichten[] = {
        {imgLogo, TLaborBild(0)}, {imgKopf, TLaborBild(1)}, {imgFuss, TLaborBild(2)}};
    for (const auto& [Ansicht, Bild] : Ansichten) {
        const QString Feld = QString::fromLatin1(LaborBildArt(Bild).Feld);
        // The field name is passed on to the decoder together with the raw bytes, which are stored
        // as the picture file held them.
        const QByteArray Bytes = tblAdressen.FieldByName(Feld).Value().toByteArray();
        QImage Pixel;
        try {
            if (!Bytes.isEmpty())
                Pixel = DecodeBlobPicture(Bytes, Feld).Image();
        } catch (const std::exception&) {
            // Another program's bytes the view cannot read: the field keeps
            // them, the view stays empty.
        }
        if (Pixel.isNull())
            Ansicht->Picture().Clear();
        else
            Ansicht->Picture().SetBitmap(Pixel);
        // Announces the change after either branch, for a cleared picture as well as for a new
        // one.
        Ansicht->Picture().Changed();
    }
}

// A stored row is kept before the number field is used to move on; the home
// laboratory's empty number is its own, so its changes are kept too, or
// leaving the field would cancel them.
void TLaborFrm::edNummerEnter()
{
    // Just a stored row under change is posted. A new row (dsInsert) is left open, because it may
    // still be waiting for the number about to be typed.
    if (tblAdressen.State() == dsEdit)
        tblAdressen.Post();
}

// Shared step for leaving the field and for commands. The number is compared without outer blanks
// and in capitals, so " l12 " is looked up as "L12". The decision itself lies in
// LaborNummerVerlassen; this method supplies the table cursors and the folder callback and then
// places the focus.
TLaborNummerErgebnis TLaborFrm::NummerVerlassen(bool VorBefehl)
{
    const QString Nummer = edNummer->text().trimmed().toUpper();
    const TLaborNummerErgebnis Ergebnis = LaborNummerVerlassen(
        tblAdressen, tblSuchen, Nummer,
        [&Nummer] {
            // The catalogue is created below the open database "Daruze"; if no such database is
            // registered in the session, the callback does nothing.
            if (TDatabase* Daten = TSession::Default().FindDatabase(QStringLiteral("Daruze")))
                LaborKatalogAnlegen(*Daten, Nummer);
        },
        VorBefehl);
    // A found laboratory leads on to the first address field, a refusal to move leads back to the
    // number. Other results leave the focus where it is, and NummerAbgeben handles them for
    // commands.
    if (Ergebnis == TLaborNummerErgebnis::Gefunden)
        cbAnrede1->setFocus();
    else if (Ergebnis == TLaborNummerErgebnis::Geblieben)
        edNummer->setFocus();
    return Ergebnis;
}

void TLaborFrm::edNummerExit()
{
    // False marks the user's own move out of the field. The result is not needed here, since no
    // command is waiting to be stopped.
    NummerVerlassen(false);
}

// A command (F4, a navigator button, Ctrl+PgDn) takes a typed number in by
// the field's own step: it jumps to or creates the laboratory, with the
// question and the catalogue folder a new one needs, and never writes the
// text over the key of the laboratory shown. A number refused or not taken
// stops the command with the focus in the field.
void TLaborFrm::NummerAbgeben()
{
    // Remembered before the step runs, because that step can replace the field's text and the user
    // should find his own input again.
    const QString Getippt = edNummer->text();
    switch (NummerVerlassen(true)) {
    case TLaborNummerErgebnis::Ungueltig:
    case TLaborNummerErgebnis::Vergeben:
        // The text stays for the user to correct.
        if (edNummer->text() != Getippt)
            edNummer->setText(Getippt);
        edNummer->setFocus();
        throw EAbort();
    // Here the user has decided against the number or stayed, so the text is left as the step set
    // it; the command is stopped all the same.
    case TLaborNummerErgebnis::Abgelehnt:
    case TLaborNummerErgebnis::Geblieben:
        edNummer->setFocus();
        throw EAbort();
    default:
        // The number has been dealt with. Clearing the flag makes the condition given to SetHandIn
        // false, so the next command does not run the same step again.
        edNummer->setModified(false);
        break;
    }
}

// The search stands on its own cursor: what is typed into the row shown is
// asked about before the window moves to the chosen laboratory.
void TLaborFrm::Suchen()
{
    // The search cursor is normally closed between searches. Opening it afresh lets the dialog see
    // rows stored meanwhile, and it has no range, so the kind is passed to SucheAdresse.
    if (!tblSuchen.Active()) {
        tblSuchen.SetIndexFieldNames(QStringLiteral("Typ;Nummer"));
        tblSuchen.Open();
    }
    int Ergebnis = 0;
    {
        // The inner block destroys the dialog before its table is read for the result and closed.
        TdlgSuchen Suche(this);
        Ergebnis = Suche.SucheAdresse(tblSuchen, LaborAdressTyp);
    }
    // The number must be copied before Close, as the field has no current row afterwards. An empty
    // number is a valid choice, the home laboratory, so the result code and not the text decides
    // below whether something was chosen.
    const QString Nummer = Ergebnis == 1 ? tblSuchen.FieldByName(QStringLiteral("Nummer")).AsString() : QString();
    tblSuchen.Close();
    // Counts as typed: a changed stored row, or a new row with input or a number. A row merely
    // switched to edit is passed over without a question.
    const bool Getippt = (tblAdressen.State() == dsEdit && tblAdressen.Modified()) || NeueZeileGetippt();
    if (Ergebnis != 1 || (Getippt && !AenderungenAbfragen()))
        return;
    // After "Ja" or "Nein" the row is already closed. This catches the cases without a question,
    // an untouched new row or an unchanged one in edit state, which would otherwise still be open
    // when the cursor moves.
    if (tblAdressen.State() == dsEdit || tblAdressen.State() == dsInsert)
        tblAdressen.Cancel();
    tblAdressen.FindKey({LaborAdressTyp, Nummer});
    cbAnrede1->setFocus();
}

void TLaborFrm::tblAdressenBeforeDelete()
{
    // Cleared first and set last: if LaborVorDemLoeschen throws, ZuLoeschen stays empty and no
    // folder is tied to a delete that did not happen.
    ZuLoeschen.clear();
    const QString Nummer = tblAdressen.FieldByName(QStringLiteral("Nummer")).AsString();
    LaborVorDemLoeschen(Nummer, AktivesLabor ? AktivesLabor() : QString());
    ZuLoeschen = Nummer;
}

// A new row the user has given a number or typed into.
bool TLaborFrm::NeueZeileGetippt() const
{
    return tblAdressen.State() == dsInsert &&
           (tblAdressen.Modified() || !tblAdressen.FieldByName(QStringLiteral("Nummer")).AsString().isEmpty());
}

// The home laboratory has an empty number and is asked about like any other:
// its address and pictures are as much the user's work. Only a new row
// nobody typed into goes without a question; a typed one without a number
// is named at "Ja" and kept.
bool TLaborFrm::AenderungenAbfragen()
{
    // True means that the row may be left, either because nothing was pending or because it has
    // been saved or dropped. A row in edit state is asked about even if no field was changed.
    if (tblAdressen.State() != dsEdit && !NeueZeileGetippt())
        return true;
    MessageBeep(TBeepKind::Warning);
    switch (MessageDlg(QStringLiteral("Bearbeitung der Laboradressen-Datei abbrechen.\rSollen die Daten noch "
                                      "gespeichert werden ?"),
                       mtConfirmation, mbYes | mbNo | mbAbort)) {
    case mrYes:
        // The post runs through BeforePost. For a new row without a number that handler throws, so
        // true is not returned and the caller does not move on.
        tblAdressen.Post();
        return true;
    case mrNo:
        tblAdressen.Cancel();
        return true;
    default:
        // The window stays open with the row and what was typed into it.
        return false;
    }
}

void TLaborFrm::FormCloseQuery(bool& CanClose)
{
    // Set after a data-maintenance request was accepted; the window must then close without a
    // second question.
    if (Schliessen)
        return;
    // A save that fails keeps the window open on the row.
    CanClose = false;
    // CanClose is false before this call and becomes true just when the question has been answered
    // and any save has gone through. An exception on the way leaves it false.
    AtControlEdge([&] {
        CanClose = AenderungenAbfragen();
        // A new row without a number goes as it came, without a question.
        if (CanClose && tblAdressen.State() == dsInsert)
            tblAdressen.Cancel();
    });
}

void TLaborFrm::FormClose(TCloseAction&)
{
    // Ends the watch with the window, so an edited picture is no longer written into the table
    // after closing.
    Uebernahme.reset();
}

// Puts the row into edit state before a picture field is written. A new row stays in insert state,
// so pictures can be added before it is first stored.
void TLaborFrm::Bearbeiten()
{
    if (tblAdressen.State() != dsEdit && tblAdressen.State() != dsInsert)
        tblAdressen.Edit();
}

// Stores the file's bytes unchanged in the field; whether they can be shown is found out by
// BilderZeigen. The change is saved with the row's next post and can be dropped with it.
void TLaborFrm::BildImportieren(TLaborBild Bild)
{
    const QString Datei = BildDateiWaehlen(QString::fromLatin1(LaborBildArt(Bild).Titel),
                                           QDir(Settings.DatenPfad).filePath(QStringLiteral("KoFuText")), BildFilter);
    if (Datei.isEmpty())
        return;
    QFile F(Datei);
    // The file is opened before the row is switched to edit, so an unreadable file leaves the
    // table as it was.
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Die Datei ") + Datei + QStringLiteral(" kann nicht geöffnet werden."));
    Bearbeiten();
    tblAdressen.FieldByName(QString::fromLatin1(LaborBildArt(Bild).Feld)).SetValue(F.readAll());
}

// Writes the picture to a copy, opens that copy with the system's program and watches it. When the
// watch delivers new bytes, they go into the same field they came from.
void TLaborFrm::BildBearbeiten(TLaborBild Bild)
{
    const QString Feld = QString::fromLatin1(LaborBildArt(Bild).Feld);
    const QString Kopie =
        LaborBildKopieSchreiben(Settings.DatenPfad, Bild, tblAdressen.FieldByName(Feld).Value().toByteArray());
    ShellOpener().Open(Kopie);
    // The callback runs long after this method has returned, so the field name is captured by
    // value. There is one watch for the window: assigning the new one ends the one before, even if
    // that belonged to another picture.
    Uebernahme = std::make_unique<TGrafikUebernahme>(Kopie, [this, Feld](const QByteArray& Bytes) {
        Bearbeiten();
        tblAdressen.FieldByName(Feld).SetValue(Bytes);
    });
    btnUebernehmen->setVisible(true);
}

void TLaborFrm::BildLoeschen(TLaborBild Bild)
{
    // The question comes before Bearbeiten, so a "Nein" does not even bring the row into edit
    // state.
    if (MessageDlg(QString::fromUtf8(LaborBildArt(Bild).Nomen) + QStringLiteral(" wirklich löschen?"), mtConfirmation,
                   mbYes | mbNo) != mrYes)
        return;
    Bearbeiten();
    tblAdressen.FieldByName(QString::fromLatin1(LaborBildArt(Bild).Feld)).Clear();
}

void TLaborFrm::btnPreisImportClick()
{
    // Takes the place of the host's request when none is connected. It lives just for this call,
    // so its content is dropped.
    TMaintenanceRequest Ersatz;
    // A false result keeps the window open as it was.
    if (!LaborDatenpflegeAnfordern(tblAdressen, Anfrage ? *Anfrage : Ersatz))
        return;
    Schliessen = true;   // nothing is pending any more
    done(mrDatenpflege);
}

bool TLaborFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Coming back from another window or a popup is not a new entry by the user, so the row is not
    // posted then. NummerEintritt is told of each focus gain, whatever its reason, as the
    // counterpart to the Leave test below.
    if (Watched == edNummer && Event->type() == QEvent::FocusIn) {
        NummerEintritt.Enter();
        const Qt::FocusReason Grund = static_cast<QFocusEvent*>(Event)->reason();
        if (Grund != Qt::ActiveWindowFocusReason && Grund != Qt::PopupFocusReason)
            AtControlEdge([this] { edNummerEnter(); });
    }
    // A message box or another program taking the activation leaves the
    // field where it is: only the user's own move on runs its step.
    if (Watched == edNummer && Event->type() == QEvent::FocusOut && edNummer->isEnabled() &&
        static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason &&
        NummerEintritt.Leave(*static_cast<QFocusEvent*>(Event)))
        AtControlEdge([this] { edNummerExit(); });
    if (Watched == edNummer && Event->type() == QEvent::MouseButtonDblClick)
        AtControlEdge([this] { Suchen(); });
    // A key that FormKeyDown has handled is swallowed here; returning false from there lets the
    // focused control have it.
    if (PreviewKey(
            Event, [&](int Key, Qt::KeyboardModifiers Shift) { return FormKeyDown(Watched, Key, Shift); }))
        return true;
    return QDialog::eventFilter(Watched, Event);
}

bool TLaborFrm::FormKeyDown(QObject*, int Key, Qt::KeyboardModifiers Shift)
{
    // Reduces the modifiers to Shift, Ctrl and Alt. Qt also reports a keypad flag, and without
    // this mask the Enter key of the keypad would not count as unmodified.
    const Qt::KeyboardModifiers Held = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool Ctrl = Held == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on like Tab. With a modifier it is left to the control.
        if (Held != Qt::NoModifier)
            return false;
        focusNextChild();
        return true;
    case Qt::Key_Escape:
        done(mrCancel);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Without Ctrl the arrows stay with the control, where a combo box uses them to change its
        // entry.
        if (!Ctrl)
            return false;
        Key == Qt::Key_Down ? focusNextChild() : focusPreviousChild();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!Ctrl)
            return false;
        Key == Qt::Key_PageUp ? tblAdressen.Prior() : tblAdressen.Next();
        return true;
    case Qt::Key_F3:
        if (Ctrl)
            return false;
        Suchen();
        return true;
    case Qt::Key_F4:
        // Ctrl+F4 deletes the laboratory shown and passes through the same checks as the
        // navigator's button.
        if (Ctrl) {
            tblAdressen.Delete();
            return true;
        }
        // Shift+F4 and above all Alt+F4, which closes windows on the desktop, are not taken for
        // the command.
        if (Held != Qt::NoModifier)
            return false;
        // A new row typed into is stored like a changed one (without a
        // number it is named and kept); only an untouched one goes.
        if (tblAdressen.State() == dsEdit || NeueZeileGetippt())
            tblAdressen.Post();
        else if (tblAdressen.State() == dsInsert)
            tblAdressen.Cancel();
        // Without the multi-laboratory mode the window edits the existing
        // laboratories only: a new row could get no number.
        if (Settings.MehrLaborModus) {
            // Reached after the previous row has been posted or cancelled; if the post threw, no
            // new row is opened.
            tblAdressen.Insert();
            edNummer->setFocus();
        }
        return true;
    default:
        return false;
    }
}
