/*
 * Builds and runs the modal cost inquiry form for the open booking. The constructor assembles the
 * group boxes and binds most of their controls to record fields, so typed values go to the bound
 * records without a transfer step at the end. The lists for shade, cost bearer and insurer are
 * unbound: they are filled once at construction, and their handlers write a choice back. The
 * "Anfrage auf" boxes are stored in no record; Wahl() reads them when the print or mail texts are
 * made. Two free functions for the shade list and the registration of the dialogs with the factory
 * stand alongside the form.
 */
#include "documents/KostenAnfrage.h"

#include "core/PrintReport.h"
#include "core/TfrmMain.h"
#include "documents/LaborAuftrag.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientDatei.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Decodes as UTF-8, which captions such as "Kostenträger" need to keep their umlauts.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The teeth of one jaw row as the tooth cross lists them.
QList<int> Zaehne(bool Oberkiefer)
{
    QList<int> L;
    // The quadrant gives the tens digit and the tooth the units, so the upper row runs 18 to 11,
    // then 21 to 28, and the lower one 48 to 41, then 31 to 38. That makes 16 entries per row,
    // from which ZahnkreuzBauen also forms its field names.
    const int Links = Oberkiefer ? 1 : 4, Rechts = Oberkiefer ? 2 : 3;
    for (int T = 8; T >= 1; --T)
        L << Links * 10 + T;
    for (int T = 1; T <= 8; ++T)
        L << Rechts * 10 + T;
    return L;
}

// Counts as switched off when the main form is missing, the parameter table is closed or empty, or
// the table has no such field.
bool ArbFarbeAuto()
{
    if (!frmMain || !frmMain->tblParam.Active() || frmMain->tblParam.IsEmpty())
        return false;
    const TField* F = frmMain->tblParam.FindField(S("ArbFarbeAuto"));
    return F && F->AsBoolean();
}

}  // namespace

// The shade of the voucher from an editable list: a changed text goes into
// the voucher, marks the plan and, with ArbFarbeAuto, joins ZFARBEN.DB.
void ZahnfarbeUebernehmen(TPlanSitzung& Sitzung, const QString& Text)
{
    if (!frmMain)
        return;
    TTable& B = frmMain->tblBelege;
    // The comparison keeps an unchanged shade from putting the voucher into edit mode. A changed
    // one is only set in the record, not posted here.
    if (B.Active() && !B.IsEmpty() && B.FieldByName(S("Zahnfarbe")).AsString() != Text) {
        if (!InBearbeitung(B))
            B.Edit();
        B.FieldByName(S("Zahnfarbe")).SetAsString(Text);
    }
    TTable& Z = frmMain->tblZfarben;
    // This test stands outside the comparison above, so a shade the voucher already holds is still
    // handed to NeueZahnfarbe. An empty text never is.
    if (!Text.isEmpty() && ArbFarbeAuto()) {
        if (!Z.Active())
            Z.Open();
        NeueZahnfarbe(Z, Text, true);
    }
}

// Expects an editable combo box, as setEditText has no effect on others. The walk uses the main
// form's own shade table and leaves its cursor at the end.
void ZahnfarbenFuellen(QComboBox* Combo)
{
    Combo->clear();
    if (!frmMain)
        return;
    TTable& Z = frmMain->tblZfarben;
    if (!Z.Active())
        Z.Open();
    for (Z.First(); !Z.Eof(); Z.Next())
        Combo->addItem(Z.FieldByName(S("Farbe")).AsString());
    const TTable& B = frmMain->tblBelege;
    // Set after the items, because a combo box selects the first item added to an empty list and
    // would otherwise show that shade instead of the voucher's.
    Combo->setEditText(B.Active() && !B.IsEmpty() ? B.FieldByName(S("Zahnfarbe")).AsString() : QString());
}

TdlgKostenAnfrage::TdlgKostenAnfrage(TPlanSitzung& S_, QWidget* Owner)
    : TForm(Owner), Sitzung(S_), Befehle(S_)
{
    setWindowTitle(S("Kostenanfrage bearbeiten/ändern"));
    HelpContext = 45;
    auto* Haupt = new QVBoxLayout(this);
    auto* Oben = new QHBoxLayout;
    Oben->addWidget(AbsenderBauen());
    Oben->addWidget(KopfBauen());
    Haupt->addLayout(Oben);
    Haupt->addWidget(ZahnkreuzBauen(S("Befund"), {S("B")}));
    Haupt->addWidget(ZahnkreuzBauen(S("Planung"), {S("1"), S("2"), S("3")}));
    Haupt->addWidget(AnfrageBauen());
    auto* Notizen = new QGroupBox(S("Notizen"), this);
    auto* NL = new QVBoxLayout(Notizen);
    memNotizen = new T_DBMemo(Notizen);
    memNotizen->setFixedHeight(60);
    if (frmMain) {
        memNotizen->SetDataSource(&frmMain->dsBelege);
        memNotizen->SetDataField(S("Notizen"));
    }
    NL->addWidget(memNotizen);
    Haupt->addWidget(Notizen);

    auto* Knoepfe = new QHBoxLayout;
    btnSenden = new QPushButton(S("&Senden"), this);
    btnDrucken = new QPushButton(S("&Drucken"), this);
    btnAbbrechen = new QPushButton(S("&Abbrechen"), this);
    btnHilfe = new QPushButton(S("&Hilfe"), this);
    Knoepfe->addStretch();
    for (QPushButton* K : {btnSenden, btnDrucken, btnAbbrechen, btnHilfe})
        Knoepfe->addWidget(K);
    Haupt->addLayout(Knoepfe);
    // Exactly one of the two buttons shows. SendeModus is read only here, so changing it later
    // does not affect a form already built.
    btnSenden->setVisible(SendeModus);
    btnDrucken->setVisible(!SendeModus);
    connect(btnSenden, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnSendenClick(); }); });
    connect(btnDrucken, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnDruckenClick(); }); });
    connect(btnAbbrechen, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ApplicationHelpRequest(HelpContext); });
    // Comes last because it fills the combo boxes that KopfBauen has created.
    ListenFuellen();
}

// Defined here and not in the header, where TTable is only declared: destroying the unique_ptr
// member needs the complete type.
TdlgKostenAnfrage::~TdlgKostenAnfrage() = default;

QWidget* TdlgKostenAnfrage::AbsenderBauen()
{
    auto* Box = new QGroupBox(S("Absender"), this);
    auto* L = new QVBoxLayout(Box);
    // The order sets which edAbsender index shows which field. The number of names, the loop bound
    // and the array size in the header must stay at five together.
    const char* const Felder[] = {"AnschriftText", "Labor_1", "Labor_2", "Labor_3", "Labor_4"};
    for (int i = 0; i < 5; ++i) {
        edAbsender[i] = new T_DBEdit(Box);
        if (frmMain) {
            edAbsender[i]->SetDataSource(&frmMain->dsParam);
            edAbsender[i]->SetDataField(S(Felder[i]));
        }
        L->addWidget(edAbsender[i]);
    }
    return Box;
}

QWidget* TdlgKostenAnfrage::KopfBauen()
{
    auto* Box = new QGroupBox(S("Kopfdaten"), this);
    auto* L = new QGridLayout(Box);
    edArbeitsart = new T_DBEditButton(Box);
    edArbeitsart->SetDataSource(&Sitzung.dsBuchung);
    edArbeitsart->SetDataField(S("Arbeitsart"));
    edArbeitsart->OnButtonClick = [this](QObject*) { AtControlEdge([this] { edArbeitsartButtonClick(); }); };
    edPatient = new T_DBEditButton(Box);
    edPatient->SetDataSource(&Sitzung.dsBuchung);
    edPatient->SetDataField(S("PatientenName"));
    edPatient->OnButtonClick = [this](QObject*) { AtControlEdge([this] { edPatientButtonClick(); }); };
    luZfarben = new QComboBox(Box);
    luZfarben->setEditable(true);
    luKoTr = new QComboBox(Box);
    luKasse = new QComboBox(Box);
    const std::pair<const char*, QWidget*> Zeilen[] = {{"Arbeitsart", edArbeitsart}, {"Patient", edPatient},
                                                        {"Zahnfarbe", luZfarben},    {"Kostenträger", luKoTr},
                                                        {"Kasse", luKasse}};
    int R = 0;
    for (const auto& [Text, W] : Zeilen) {
        L->addWidget(new QLabel(S(Text), Box), R, 0);
        L->addWidget(W, R++, 1);
    }
    // Qt emits editingFinished on Return and again when the focus leaves, so the handler can run
    // twice for one entry. The second run finds the text equal and leaves the voucher alone.
    connect(luZfarben->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { AtControlEdge([this] { luZfarbenExit(); }); });
    // The activated signal comes only from a choice by the user, so the setCurrentIndex calls in
    // ListenFuellen do not write back into the booking. With currentIndexChanged they would.
    connect(luKoTr, qOverload<int>(&QComboBox::activated), this,
            [this](int I) { AtControlEdge([this, I] { luKoTrCloseUp(I); }); });
    connect(luKasse, qOverload<int>(&QComboBox::activated), this,
            [this](int I) { AtControlEdge([this, I] { luKasseCloseUp(I); }); });
    return Box;
}

QWidget* TdlgKostenAnfrage::ZahnkreuzBauen(const QString& Titel, const QStringList& Zeilen)
{
    auto* Box = new QGroupBox(Titel, this);
    auto* L = new QGridLayout(Box);
    L->setHorizontalSpacing(1);
    L->setVerticalSpacing(1);
    int R = 0;
    for (bool Oberkiefer : {true, false}) {
        const QList<int> Reihe = Zaehne(Oberkiefer);
        // The tooth numbers above the upper rows and below the lower ones.
        const int Beschriftung = Oberkiefer ? R : R + int(Zeilen.size());
        for (int C = 0; C < Reihe.size(); ++C) {
            auto* Nr = new QLabel(QString::number(Reihe[C]), Box);
            Nr->setAlignment(Qt::AlignCenter);
            L->addWidget(Nr, Beschriftung, C);
        }
        // With three rows the upper jaw has its numbers in grid row 0 and its edits in 1 to 3. R
        // then becomes 4, the lower edits take 4 to 6 and their numbers row 7, so both jaws meet
        // in the middle.
        const int Erste = Oberkiefer ? R + 1 : R;
        for (int Z = 0; Z < Zeilen.size(); ++Z)
            for (int C = 0; C < Reihe.size(); ++C) {
                auto* E = new T_DBEdit(Box);
                E->setFixedWidth(38);
                E->SetDataSource(&Sitzung.dsZahnkreuz);
                // Tooth 18 with row "B" gives the field "18B", with row "1" the field "181". The
                // suffixes passed in must therefore match fields of the tooth-cross table.
                E->SetDataField(QString::number(Reihe[C]) + Zeilen[Z]);
                E->setObjectName(QString::number(Reihe[C]) + Zeilen[Z]);
                // Both calls append to the same vector: first the 32 edits of the findings, then
                // the 96 of the planning, each upper jaw before lower and row by row.
                edZahnkreuz.push_back(E);
                L->addWidget(E, Erste + Z, C);
            }
        R += int(Zeilen.size()) + 1;
    }
    return Box;
}

QWidget* TdlgKostenAnfrage::AnfrageBauen()
{
    auto* Box = new QGroupBox(S("Anfrage auf"), this);
    auto* L = new QHBoxLayout(Box);
    // Takes the addresses of the check box members, since the boxes are created inside. Those
    // members have no initial value in the header, so Wahl() must not be called before this method
    // has run.
    auto Gruppe = [&](const char* Titel, std::initializer_list<std::pair<QCheckBox**, const char*>> Boxen) {
        auto* G = new QGroupBox(S(Titel), Box);
        auto* GL = new QVBoxLayout(G);
        for (const auto& [Ziel, Text] : Boxen) {
            *Ziel = new QCheckBox(S(Text), G);
            GL->addWidget(*Ziel);
        }
        L->addWidget(G);
    };
    Gruppe("Qualität", {{&chbGesMax, "Hochwertig"}, {&chbGesStd, "Standard"}, {&chbGesMin, "Preiswert"}});
    Gruppe("Materialien", {{&chbMatKe, "Keramik"},
                           {&chbMatAu, "Gold"},
                           {&chbMatKs, "Kunststoff"},
                           {&chbMatGa, "Galvano"},
                           {&chbMatTi, "Titan"},
                           {&chbMatAg, "Silber"}});
    Gruppe("Verblendung", {{&chbVerTeil, "Teil"}, {&chbVerVoll, "Voll"}});
    return Box;
}

void TdlgKostenAnfrage::ListenFuellen()
{
    ZahnfarbenFuellen(luZfarben);
    tblKoTr = std::make_unique<TTable>();
    tblKoTr->SetDatabaseName(S("VozevaRaved"));
    tblKoTr->SetTableName(S("GZSKoTr.db"));
    tblKoTr->SetIndexFieldNames(S("Counter"));
    const TTable& B = Sitzung.tblBuchung;
    const bool Buchung = B.Active() && !B.IsEmpty();
    // Covers the walk as well as the opening. If reading fails midway, the entries added until
    // then stay in the list.
    try {
        tblKoTr->Open();
        for (tblKoTr->First(); !tblKoTr->Eof(); tblKoTr->Next())
            luKoTr->addItem(tblKoTr->FieldByName(S("Kostentraeger")).AsString(),
                            tblKoTr->FieldByName(S("Counter")).AsInteger());
    } catch (const std::exception&) {
        // Without the catalogue the list stays empty; the booking keeps its cost bearer.
    }
    // findData returns -1 for a cost bearer that is not in the list, which shows no selection. The
    // -1 without a booking also undoes the automatic selection of the first item.
    luKoTr->setCurrentIndex(Buchung ? luKoTr->findData(B.FieldByName(S("KoTr")).AsInteger()) : -1);
    TTable& K = Sitzung.tblKassen;
    if (K.Active()) {
        for (K.First(); !K.Eof(); K.Next())
            luKasse->addItem(K.FieldByName(S("Name")).AsString(), K.FieldByName(S("Nummer")).AsString());
    }
    const TTable* Beleg = frmMain ? &frmMain->tblBelege : nullptr;
    // The insurer comes from the voucher, not the booking, and is matched as text against Nummer,
    // so "7" would not find "07".
    luKasse->setCurrentIndex(Beleg && Beleg->Active() && !Beleg->IsEmpty()
                                 ? luKasse->findData(Beleg->FieldByName(S("Kasse")).AsString())
                                 : -1);
}

TAnfrageWahl TdlgKostenAnfrage::Wahl() const
{
    TAnfrageWahl W;
    W.GesMax = chbGesMax->isChecked();
    W.GesStd = chbGesStd->isChecked();
    W.GesMin = chbGesMin->isChecked();
    W.MatKe = chbMatKe->isChecked();
    W.MatKs = chbMatKs->isChecked();
    W.MatAu = chbMatAu->isChecked();
    W.MatGa = chbMatGa->isChecked();
    W.MatAg = chbMatAg->isChecked();
    W.MatTi = chbMatTi->isChecked();
    W.VerTeil = chbVerTeil->isChecked();
    W.VerVoll = chbVerVoll->isChecked();
    return W;
}

QStringList TdlgKostenAnfrage::Formeln() const
{
    // A name followed by its text. The text is built anew on each call from the boxes as they are
    // ticked then.
    return {S("Bereich"), KostenAnfrageBereich(Wahl(), TAuftragsDruck(Sitzung, TAuftragsArt::KostenAnfrage).KoFuWert())};
}

void TdlgKostenAnfrage::btnDruckenClick()
{
    // The formulas go in as a callback, so the boxes are read when Drucken asks for them. Unless
    // it reports success the form stays open with its ticks.
    if (TAuftragsDruck(Sitzung, TAuftragsArt::KostenAnfrage)
            .Drucken([this] { return Formeln(); }, KostenAnfrageSchemaBefehle()))
        SetModalResult(mrOk);
}

void TdlgKostenAnfrage::btnSendenClick()
{
    // The first callback puts the mail text for the current ticks into the global
    // KostenAnfrageText, the second supplies the report formulas. Only a reported success closes
    // the form.
    const bool Gesendet = TAuftragsDruck(Sitzung, TAuftragsArt::KostenAnfrage)
                              .Senden([this] { KostenAnfrageText = KostenAnfrageMailText(Wahl()); },
                                      [this] { return Formeln(); }, KostenAnfrageSchemaBefehle());
    if (Gesendet)
        SetModalResult(mrOk);
}

void TdlgKostenAnfrage::edArbeitsartButtonClick()
{
    // Hands over the text still in the edit before the session's dialog opens, so that the dialog
    // does not work on an older field value.
    edArbeitsart->UpdateRecord();
    Sitzung.luArbeitsartCustomDlg(TPlanSitzung::TArbeitsartAufruf::Sonstige);
    Sitzung.tshZahnkreuzEnter();
    // Brings this form back to the front once the session's dialog has closed.
    raise();
    activateWindow();
}

void TdlgKostenAnfrage::edPatientButtonClick()
{
    edPatient->UpdateRecord();
    Sitzung.edPatientenNameCustomDlg();
    raise();
    activateWindow();
}

void TdlgKostenAnfrage::luZfarbenExit()
{
    ZahnfarbeUebernehmen(Sitzung, luZfarben->currentText());
}

void TdlgKostenAnfrage::luKoTrCloseUp(int Index)
{
    TTable& B = Sitzung.tblBuchung;
    if (Index < 0 || !B.Active() || B.IsEmpty())
        return;
    if (!InBearbeitung(B))
        B.Edit();
    // The item data is the Counter value stored by ListenFuellen. The field is set before the
    // session's handler is called, as that handler is not given the choice.
    B.FieldByName(S("KoTr")).SetAsInteger(luKoTr->itemData(Index).toInt());
    Sitzung.luKoTrCloseUp();
}

void TdlgKostenAnfrage::luKasseCloseUp(int Index)
{
    if (Index < 0)
        return;
    // Unlike the cost bearer, the insurer's number is passed on as an argument, and nothing is
    // written here.
    Sitzung.luKasseCloseUp(luKasse->itemData(Index).toString());
}

// Does not look at the modal result, so sender lines still being edited are posted after a cancel
// too.
void TdlgKostenAnfrage::FormClose(TCloseAction&)
{
    // The sender lines are the parameter record's.
    if (frmMain && InBearbeitung(frmMain->tblParam))
        frmMain->tblParam.Post();
    Befehle.Zuruecksetzen();
}

void AuftragsDialogeRegistrieren(TDialogFabrik& Dialoge, TPlanSitzung& Sitzung, QWidget* Owner)
{
    // Each call of the factory function builds a new form, which thus reads the send mode and the
    // lists afresh. The session is captured by reference and must outlive the registration.
    Dialoge.Registrieren(S("TdlgKostenAnfrage"), [&Sitzung, Owner] {
        return std::make_unique<TFensterDialog<TdlgKostenAnfrage>>(
            std::make_unique<TdlgKostenAnfrage>(Sitzung, Owner), [](TdlgKostenAnfrage& D) { return D.ShowModal(); });
    });
    Dialoge.Registrieren(S("TdlgLaborAuftrag"), [&Sitzung, Owner] {
        return std::make_unique<TFensterDialog<TdlgLaborAuftrag>>(
            std::make_unique<TdlgLaborAuftrag>(Sitzung, Owner), [](TdlgLaborAuftrag& D) {
                // Reachable by the host's appointment table while it shows.
                dlgLaborAuftrag = &D;
                // The destructor clears the global pointer on every way out, including an
                // exception from ShowModal, so it does not keep pointing to a destroyed form.
                struct TFrei {
                    ~TFrei() { dlgLaborAuftrag = nullptr; }
                } Frei;
                return D.ShowModal();
            });
    });
}
