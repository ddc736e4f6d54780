/*
 * Puts a window around the rules object Auswahl. User input goes through Handle, which runs a
 * rule, shows an error if there is one and then calls Anwenden to copy Auswahl.Anzeige back into
 * the controls; only the quantity texts reach the rules without that round. The flag Anwendend
 * keeps the copying from being taken for user input. A shown run needs Vorbereiten before
 * ShowModal, since FormShow continues with Zeigen. TMaterialFenster offers the same question to
 * the plan screen and makes this form only when it is to be seen.
 */
#include "plan/TdlgMaterial.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXUpDown.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/jximports/system/MsgBox.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Hands back the same pointer with its concrete type, so a widget can be created, named and
// assigned in one expression.
template <typename T>
T* Named(T* Widget, const char* Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

// Both side buttons share group 1, so pressing one releases the other; Anwenden relies on this and
// presses only the one wanted.
TSpeedButton* Seitenknopf(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* Knopf = Named(new TSpeedButton(Parent), Name);
    Knopf->SetCaption(Caption);
    Knopf->SetGroupIndex(1);
    Knopf->setFixedSize(70, 25);
    return Knopf;
}

// The order gold, front, side, parts is that of the plain numbers in TdlgMaterial::Execute; both
// ways into the rules must keep it.
TMaterialMengen Mengen(const TMaterialStueck& Stueck)
{
    return {Stueck.Gold, Stueck.Front, Stueck.Seite, Stueck.Teile};
}
}  // namespace

TdlgMaterial::TdlgMaterial(TPlanSitzung& Sitzung, QWidget* Owner) : TForm(Owner), Auswahl(Sitzung)
{
    setObjectName(QStringLiteral("dlgMaterial"));
    setWindowTitle(QStringLiteral("Material-Auswahl"));
    HelpContext = 20;
    SetKeyPreview(true);
    resize(560, 520);

    cbMatgruppe = Named(new QComboBox(this), "cbMatgruppe");
    // The position in the list is the group number, which cbMatgruppeChange passes on as it is.
    // Filling comes before the signals are connected, so it starts no group change.
    for (int Gruppe = 0; Gruppe < MaterialGruppenAnzahl; ++Gruppe)
        cbMatgruppe->addItem(TMaterialAuswahl::GruppenName(Gruppe));

    grdMaterial = Named(new TDBGrid(this), "grdMaterial");
    grdMaterial->SetDataSource(&Auswahl.dsArtikel);
    grdMaterial->SetSelected({QStringLiteral("Nummer\t7"), QStringLiteral("Bezeichnung\t47")});
    grdMaterial->SetReadOnly(true);
    grdMaterial->SetRowSelect(true);
    grdMaterial->verticalHeader()->hide();
    grdMaterial->OnDblClick = [this](QObject*) { AddBtnClick(); };

    edMenge = Named(new QLineEdit(QStringLiteral("1"), this), "edMenge");
    edMenge->setFixedWidth(60);
    udMenge = Named(new TJXUpDown(this), "udMenge");
    udMenge->setFixedSize(17, edMenge->sizeHint().height());
    udMenge->SetMin(0);
    udMenge->SetMax(1000);
    udMenge->SetAssociate(edMenge);
    udMenge->SetPosition(1);
    AddBtn = Named(new QPushButton(QStringLiteral("H&inzufügen"), this), "AddBtn");
    btnKasse = Seitenknopf(this, "btnKasse", QStringLiteral("Kasse"));
    btnPrivat = Seitenknopf(this, "btnPrivat", QStringLiteral("Privat"));
    btnKasse->SetDown(true);

    grdMatPos = Named(new TDBGrid(this), "grdMatPos");
    grdMatPos->SetDataSource(&Auswahl.dsMatPos);
    // Only the quantity is the user's to change; the rest is the row's key.
    grdMatPos->SetSelected({QStringLiteral("Nummer\t7\t\tT"), QStringLiteral("Bezeichnung\t34\t\tT"),
                            QStringLiteral("Menge\t5"), QStringLiteral("KoTrText\t5\tKo.-Tr.\tT")});
    grdMatPos->verticalHeader()->hide();
    // Colours the quantity alone. TColor holds red in its low byte, so 255 is pure red: a row with
    // Manuell above 0 shows its quantity in red, the others in the normal text colour.
    grdMatPos->OnCalcCellColors = [this](QObject*, TField* Field, bool, TColor& AFont, TColor&, bool&) {
        if (!Field || Field->FieldName() != QLatin1String("Menge"))
            return;
        const TField* Manuell = Field->DataSet().FindField(QStringLiteral("Manuell"));
        AFont = Manuell && Manuell->AsInteger() > 0 ? TColor(255) : clWindowText;
    };
    // The rules hear of an edited quantity from here; this call does not pass through Handle.
    grdMatPos->AfterUpdateField = [this](QObject*, TField* Field) {
        if (Field && Field->FieldName() == QLatin1String("Menge"))
            Auswahl.MengeBearbeitet();
    };
    grdMatPos->OnKeyDown = [this](QObject*, int& Key, TShiftState Shift) { grdMatPosKeyDown(Key, Shift); };

    ClrBtn = Named(new QPushButton(QStringLiteral("L&eeren"), this), "ClrBtn");
    DelBtn = Named(new QPushButton(QStringLiteral("&Löschen"), this), "DelBtn");
    btnEinlesen = Named(new QPushButton(QStringLiteral("&Neu einlesen"), this), "btnEinlesen");
    CloseBtn = Named(new QPushButton(QStringLiteral("OK"), this), "CloseBtn");
    CloseBtn->setDefault(true);
    HelpBtn = Named(new QPushButton(QStringLiteral("&Hilfe"), this), "HelpBtn");

    auto* Gruppe = new QHBoxLayout;
    Gruppe->addWidget(new QLabel(QStringLiteral("Materialgruppe:"), this));
    Gruppe->addWidget(cbMatgruppe, 1);
    auto* Mitte = new QHBoxLayout;
    Mitte->addWidget(new QLabel(QStringLiteral("Menge:"), this));
    Mitte->addWidget(edMenge);
    Mitte->addWidget(udMenge);
    Mitte->addWidget(AddBtn);
    Mitte->addStretch();
    Mitte->addWidget(btnKasse);
    Mitte->addWidget(btnPrivat);
    auto* Unten = new QHBoxLayout;
    for (QPushButton* B : {ClrBtn, DelBtn, btnEinlesen})
        Unten->addWidget(B);
    Unten->addStretch();
    Unten->addWidget(CloseBtn);
    Unten->addWidget(HelpBtn);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Gruppe);
    Layout->addWidget(grdMaterial, 1);
    Layout->addLayout(Mitte);
    Layout->addWidget(grdMatPos, 1);
    Layout->addLayout(Unten);

    connect(cbMatgruppe, &QComboBox::currentIndexChanged, this, [this] {
        if (!Anwendend)
            cbMatgruppeChange();
    });
    // Typing only stores the text. No Anwenden follows, so the field is not rewritten under the
    // user's cursor.
    connect(edMenge, &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (!Anwendend)
            Auswahl.Anzeige.Menge = Text;
    });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(ClrBtn, &QPushButton::clicked, this, [this] { ClrBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(btnEinlesen, &QPushButton::clicked, this, [this] { btnEinlesenClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { CallMsgHelpHandler(HelpContext); });
    btnKasse->OnClick = [this](QObject*) { btnKasseClick(); };
    btnPrivat->OnClick = [this](QObject*) { btnPrivatClick(); };
    Anwenden();
}

TdlgMaterial::~TdlgMaterial() = default;

int TdlgMaterial::Execute(int Buchung, int Ebene, double KasseGold, double KasseFront, double KasseSeite,
                          double KasseTeile, int Seite, double PrivatGold, double PrivatFront, double PrivatSeite,
                          double PrivatTeile, const QString& LaborNr, bool Zeigen)
{
    const TMaterialMengen Kasse{KasseGold, KasseFront, KasseSeite, KasseTeile};
    const TMaterialMengen Privat{PrivatGold, PrivatFront, PrivatSeite, PrivatTeile};
    // The silent run ends here, before the title, the controls or the window are touched.
    if (!Zeigen)
        return Auswahl.StillAusfuehren(Buchung, Ebene, Kasse, Seite, Privat, LaborNr);
    // The booking's state must be in place before the title and controls are set, and before
    // ShowModal leads to FormShow.
    Auswahl.Vorbereiten(Buchung, Ebene, Kasse, Seite, Privat, LaborNr);
    setWindowTitle(QStringLiteral("Material-Auswahl") + TMaterialAuswahl::TitelZusatz(Ebene));
    Anwenden();
    return ShowModal();
}

void TdlgMaterial::FormShow()
{
    // Run through Handle, so an error while the lists are brought up is shown here and the
    // controls then match the state reached.
    Handle([this] { Auswahl.Zeigen(); });
}

// An edit of a quantity still open in the grid is kept.
void TdlgMaterial::FormCloseQuery(bool&)
{
    // CanClose is left alone: a refused post is reported, but it does not hold the dialog open.
    Handle([this] {
        if (Auswahl.tblMatPos.Active() && (Auswahl.tblMatPos.State() == dsEdit || Auswahl.tblMatPos.State() == dsInsert)) {
            try {
                Auswahl.tblMatPos.Post();
            } catch (...) {
                // The refused row leaves its edit state first; the rethrown error is then shown by
                // Handle.
                Auswahl.tblMatPos.Cancel();
                throw;
            }
        }
    });
}

void TdlgMaterial::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // The keypad's Del arrives with KeypadModifier added to Ctrl. Masking that bit lets both Del
    // keys match, while Ctrl+Shift+Del still does not.
    if (Key != Qt::Key_Delete || (Shift & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return;
    Handle([&] {
        // The key is used up only if the rules acted on it. Otherwise it goes on, and in the lower
        // grid grdMatPosKeyDown can still ask about the row.
        if (Auswahl.StrgEntf())
            Key = 0;
    });
}

// The grid's own Ctrl+Del: the row goes after a confirmation.
void TdlgMaterial::grdMatPosKeyDown(int& Key, TShiftState Shift)
{
    if (Key != Qt::Key_Delete || Shift != TShiftState(ssCtrl))
        return;
    // Cleared before the question, so the grid does nothing of its own with the key, whatever the
    // answer, even on an empty list.
    Key = 0;
    Handle([this] {
        TTable& T = Auswahl.tblMatPos;
        if (T.IsEmpty())
            return;
        if (MessageDlg(QStringLiteral("Datensatz löschen?"), mtConfirmation, mbOKCancel) == mrOk)
            T.Delete();
    });
}

// Anwenden also follows a handler that failed, so the controls return to what the rules hold and
// not to what the user tried.
void TdlgMaterial::Handle(const std::function<void()>& Handler)
{
    AtControlEdge(Handler);
    Anwenden();
}

void TdlgMaterial::cbMatgruppeChange()
{
    Handle([this] { Auswahl.GruppeWaehlen(cbMatgruppe->currentIndex()); });
}

void TdlgMaterial::AddBtnClick()
{
    Handle([this] { Auswahl.AddBtnClick(); });
}

void TdlgMaterial::DelBtnClick()
{
    Handle([this] { Auswahl.DelBtnClick(); });
}

void TdlgMaterial::ClrBtnClick()
{
    Handle([this] { Auswahl.ClrBtnClick(); });
}

void TdlgMaterial::btnEinlesenClick()
{
    Handle([this] { Auswahl.btnEinlesenClick(); });
}

void TdlgMaterial::btnKasseClick()
{
    Handle([this] { Auswahl.btnKasseClick(); });
}

void TdlgMaterial::btnPrivatClick()
{
    Handle([this] { Auswahl.btnPrivatClick(); });
}

void TdlgMaterial::Anwenden()
{
    // Setting a control below can raise its change signal. The flag stops a second pass here and
    // silences the group and quantity handlers.
    if (Anwendend)
        return;
    Anwendend = true;
    TMaterialAnzeige& A = Auswahl.Anzeige;
    cbMatgruppe->setCurrentIndex(A.Gruppe);
    // setText moves the cursor to the end and drops the selection, so an unchanged text is left
    // alone.
    if (edMenge->text() != A.Menge)
        edMenge->setText(A.Menge);
    // Acts only on a difference: with Privat set and btnPrivat up, btnPrivat is pressed and the
    // group releases btnKasse.
    if (A.Privat != btnPrivat->Down())
        (A.Privat ? btnPrivat : btnKasse)->SetDown(true);
    QPalette Palette = btnEinlesen->palette();
    Palette.setColor(QPalette::ButtonText, ColorToQColor(A.EinlesenFarbe));
    btnEinlesen->setPalette(Palette);
    if (A.Fokus == TMaterialAnzeige::TFokus::Einlesen)
        btnEinlesen->setFocus();
    else if (A.Fokus == TMaterialAnzeige::TFokus::OK)
        CloseBtn->setFocus();
    // A focus wish counts once. Left standing, it would pull the focus back after each later
    // handler.
    A.Fokus = TMaterialAnzeige::TFokus::Keiner;
    Anwendend = false;
}

// ---------------------------------------------------------------------------
// The plan screen's material question

int TMaterialFenster::Execute(int Buchung, int Ebene, const TMaterialStueck& Kasse, int Seite,
                              const TMaterialStueck& Privat, const QString& LaborNr, bool Zeigen)
{
    // The rules work on a local object that ends with the call, so no widget is created.
    if (!Zeigen) {
        TMaterialAuswahl Auswahl(Sitzung);
        return Auswahl.StillAusfuehren(Buchung, Ebene, Mengen(Kasse), Seite, Mengen(Privat), LaborNr);
    }
    // The dialog lives on the stack for one modal run and is gone when the result is returned.
    TdlgMaterial Dialog(Sitzung, Owner);
    return Dialog.Execute(Buchung, Ebene, Kasse.Gold, Kasse.Front, Kasse.Seite, Kasse.Teile, Seite, Privat.Gold,
                          Privat.Front, Privat.Seite, Privat.Teile, LaborNr, true);
}

// Booking, level and laboratory number are read from the session at the moment of the call.
int TMaterialFenster::ShowModal()
{
    return Execute(Sitzung.GezeigteBuchung(), Sitzung.AktuelleEbene(), {}, 0, {},
                   Sitzung.tblBuchungLaborNr().AsString(), true);
}

// The factory keeps a reference to the session and the bare owner pointer, so both must outlive
// the registration. A call of the stored function makes a new TMaterialFenster.
void MaterialDialogRegistrieren(TDialogFabrik& Fabrik, TPlanSitzung& Sitzung, QWidget* Owner)
{
    Fabrik.Registrieren(QStringLiteral("TdlgMaterial"),
                        [&Sitzung, Owner] { return std::make_unique<TMaterialFenster>(Sitzung, Owner); });
}
