// The page "Drucker": printer, copies, preview, orientation, margins and
// logo use of the calculations (class 0), the patient information (4) and
// the laboratory orders (5); the print texts of the parameter records; the
// logo and footer graphic of the parameter record.
#include "core/TfrmParameter.h"

#include "core/ParameterSeitenRegeln.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/TOpenDialog.h"
#include "platform/engine/TField.h"
#include "platform/engine/TTable.h"
#include "platform/os/Exception.h"
#include "platform/os/Process.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Describes one printer group box. Klasse is the key under which DruckerLaden and DruckerSpeichern
// reach the stored settings, Logo is the caption of the chkKoFu box, and Name ends the object
// names of the row's controls. Name is converted with QLatin1String and so must stay plain ASCII,
// while Titel and Logo are read as UTF-8 and may hold umlauts.
struct TZeilenArt {
    int Klasse;
    const char* Titel;
    const char* Logo;
    const char* Name;
};
// The position in this table is also the index into DruckerZeilen, and it differs from the class:
// index 1 is class 4. DruckerBauen loops to a fixed 3, so a further entry here also needs that
// bound and the size of DruckerZeilen raised.
const TZeilenArt ZeilenArten[] = {
    {0, "Drucker Kalkulationen", "Logo / Fußgrafik für Kalkulationen", "Kalkulationen"},
    {4, "Drucker Patienteninfo", "Logo / Fußgrafik für Patienteninfo", "Patienteninfo"},
    {5, "Drucker Laboraufträge", "Logo / Fußgrafik für Laboraufträge", "Laborauftraege"},
};

// Hands the widget back with its concrete type, so creating, naming and assigning to a member fit
// in one expression.
template <class T>
T* Benannt(T* W, const QString& Name)
{
    W->setObjectName(Name);
    return W;
}

// QSpinBox clamps whatever setValue passes to this range, so a stored value outside it appears as
// the nearest limit and is saved back that way.
QSpinBox* Zahl(QWidget* Eltern, const QString& Name, int Von, int Bis)
{
    auto* S = Benannt(new QSpinBox(Eltern), Name);
    S->setRange(Von, Bis);
    return S;
}

// Quelle may be null: DruckerBauen passes nullptr when there is no main form. Name and Datenfeld
// go through QLatin1String and must be ASCII.
T_DBEdit* Feld(QWidget* Eltern, const char* Name, TDataSource* Quelle, const char* Datenfeld)
{
    auto* E = Benannt(new T_DBEdit(Eltern), QLatin1String(Name));
    E->SetDataSource(Quelle);
    E->SetDataField(QLatin1String(Datenfeld));
    return E;
}

// In a QDialog push buttons are auto-default unless told otherwise, and Enter pressed in an edit
// could then trigger one of these graphic actions.
QPushButton* Knopf(QWidget* Eltern, const char* Name, const QString& Text)
{
    auto* B = Benannt(new QPushButton(Text, Eltern), QLatin1String(Name));
    B->setAutoDefault(false);
    return B;
}

// Fixed names of the working copies that btnGrafikBearbeitenClick writes for an external program.
// They differ so that editing the footer does not overwrite the file of a logo still open.
const QString LogoDatei = QStringLiteral("KOPFPI.BMP");
const QString FussDatei = QStringLiteral("FUSSER.BMP");
}  // namespace

// Creates the controls from top to bottom: three printer boxes, the data-bound texts, then the
// graphic buttons. It has to run before DruckerLaden, which uses the row widgets without testing
// them; DruckWerte and DruckerSpeichern skip rows that have no combo box.
void TfrmParameter::DruckerBauen()
{
    QWidget* S = tshDrucker;
    auto* Spalte = new QVBoxLayout(S);
    for (int i = 0; i < 3; ++i) {
        const TZeilenArt& Art = ZeilenArten[i];
        const QString N = QLatin1String(Art.Name);
        TDruckerZeile& Z = DruckerZeilen[i];
        // Copied into the row so that loading and saving need only DruckerZeilen and not the table
        // above.
        Z.Klasse = Art.Klasse;
        auto* Box = Benannt(new QGroupBox(QString::fromUtf8(Art.Titel), S), QStringLiteral("gbDrucker") + N);
        auto* G = new QGridLayout(Box);
        Z.cbDrucker = Benannt(new QComboBox(Box), QStringLiteral("cbDrucker") + N);
        Z.cbDrucker->setMinimumWidth(220);
        Z.seAnzahl = Zahl(Box, QStringLiteral("seAnzahl") + N, 1, 10);
        Z.chkVorschau = Benannt(new QCheckBox(QStringLiteral("Vorschau"), Box), QStringLiteral("chkVorschau") + N);
        Z.chkQuerdruck = Benannt(new QCheckBox(QStringLiteral("Querdruck"), Box), QStringLiteral("chkQuerdruck") + N);
        // Top and bottom accept up to 300 mm but left only up to 50. A stored left margin of 60 is
        // therefore shown as 50, and DruckWerte then returns 50.
        Z.seOben = Zahl(Box, QStringLiteral("seOben") + N, 0, 300);
        Z.seUnten = Zahl(Box, QStringLiteral("seUnten") + N, 0, 300);
        Z.seLinks = Zahl(Box, QStringLiteral("seLinks") + N, 0, 50);
        Z.chkKoFu = Benannt(new QCheckBox(QString::fromUtf8(Art.Logo), Box), QStringLiteral("chkKoFu") + N);
        G->addWidget(Z.cbDrucker, 0, 0, 1, 2);
        auto* lblAnzahl = new QLabel(QStringLiteral("Anzahl"), Box);
        lblAnzahl->setBuddy(Z.seAnzahl);
        G->addWidget(lblAnzahl, 0, 2);
        G->addWidget(Z.seAnzahl, 0, 3);
        G->addWidget(Z.chkVorschau, 0, 4);
        G->addWidget(Z.chkQuerdruck, 0, 5);
        auto* Raender = new QHBoxLayout;
        Raender->addWidget(new QLabel(QStringLiteral("Ränder in mm"), Box));
        const std::pair<const char*, QSpinBox*> Rand[] = {{"Oben", Z.seOben}, {"Unten", Z.seUnten}, {"Links", Z.seLinks}};
        // Inside this loop the name Feld means the spin box and hides the helper function Feld.
        for (const auto& [Text, Feld] : Rand) {
            auto* L = new QLabel(QLatin1String(Text), Box);
            L->setBuddy(Feld);
            Raender->addWidget(L);
            Raender->addWidget(Feld);
        }
        Raender->addStretch();
        G->addLayout(Raender, 1, 0, 1, 4);
        G->addWidget(Z.chkKoFu, 1, 4, 1, 2);
        Spalte->addWidget(Box);
    }

    // The bound fields come from two sources: FussPraxisKalk and HKPFormular hang on dsParam2, the
    // other ones on dsParam. Binding a field to the wrong source would look it up in the wrong
    // record.
    TDataSource* Param = frmMain ? &frmMain->dsParam : nullptr;
    TDataSource* Param2 = frmMain ? &frmMain->dsParam2 : nullptr;
    auto* Texte = new QGridLayout;
    int Reihe = 0;
    // Reihe is captured by reference and moves on only when the control is added. The label must
    // therefore be added first, or the two would land in different rows.
    auto Zeile = [&](const QString& Text, QWidget* Control) {
        auto* L = new QLabel(Text, S);
        L->setBuddy(Control);
        Texte->addWidget(L, Reihe, 0);
        Texte->addWidget(Control, Reihe++, 1);
    };
    edLaborBelegName = Feld(S, "edLaborBelegName", Param, "LaborBelegName");
    Zeile(QStringLiteral("Laborkalk.-Bezeichn.:"), edLaborBelegName);
    edPatAntText = Feld(S, "edPatAntText", Param, "PatAntText");
    Zeile(QStringLiteral("Patientenanteiltext"), edPatAntText);
    edFussPatinfo = Feld(S, "edFussPatinfo", Param, "FussPatinfo");
    Zeile(QStringLiteral("Fußtext Patienteninfo"), edFussPatinfo);
    edFussRechnung = Feld(S, "edFussRechnung", Param, "FussRechnung");
    Zeile(QStringLiteral("Fußtext Laborkalk."), edFussRechnung);
    edFussPraxisKalk = Feld(S, "edFussPraxisKalk", Param2, "FussPraxisKalk");
    Zeile(QStringLiteral("Text Praxiskalkulation"), edFussPraxisKalk);
    cbLaborBelegDrucken = Benannt(new T_DBComboBox(S), QStringLiteral("cbLaborBelegDrucken"));
    // The user can pick one of the four entries but not type a text of his own.
    cbLaborBelegDrucken->setEditable(false);
    cbLaborBelegDrucken->addItems({QStringLiteral("nichts drucken oder senden"),
                                   QStringLiteral("Laborkalkulation erstellen"),
                                   QStringLiteral("Praxiskalkulation erstellen"),
                                   QStringLiteral("Labor- und Praxiskalkulation erstellen")});
    cbLaborBelegDrucken->SetDataSource(Param);
    cbLaborBelegDrucken->SetDataField(QStringLiteral("LaborBelegDrucken"));
    Zeile(QStringLiteral("nach Patienteninfo"), cbLaborBelegDrucken);
    chkHKPFormular = Benannt(new TJXDBCheckBox(S), QStringLiteral("chkHKPFormular"));
    chkHKPFormular->SetCaption(QStringLiteral("HKP-Formularvordruck benutzen"));
    // The field holds the texts "1" and "0" for the two states of the box.
    chkHKPFormular->SetValueChecked(QStringLiteral("1"));
    chkHKPFormular->SetValueUnchecked(QStringLiteral("0"));
    chkHKPFormular->SetDataSource(Param2);
    chkHKPFormular->SetDataField(QStringLiteral("HKPFormular"));
    chkHKPFormular->setMinimumSize(240, 17);
    // The box carries its own caption, so it bypasses Zeile, spans both columns and has to advance
    // Reihe itself.
    Texte->addWidget(chkHKPFormular, Reihe++, 0, 1, 2);
    Spalte->addLayout(Texte);

    btnLogoImportieren = Knopf(S, "btnLogoImportieren", QStringLiteral("Praxis-Logo importieren"));
    btnLogoBearbeiten = Knopf(S, "btnLogoBearbeiten", QStringLiteral("Praxis-Logo bearbeiten"));
    btnLogoLoeschen = Knopf(S, "btnLogoLoeschen", QStringLiteral("Praxis-Logo löschen"));
    btnFussImportieren = Knopf(S, "btnFussImportieren", QStringLiteral("Praxis-Fußgrafik importieren"));
    btnFussBearbeiten = Knopf(S, "btnFussBearbeiten", QStringLiteral("Praxis-Fußgrafik bearbeiten"));
    btnFussLoeschen = Knopf(S, "btnFussLoeschen", QStringLiteral("Praxis-Fußgrafik löschen"));
    auto* Grafik = new QGridLayout;
    Grafik->addWidget(btnLogoImportieren, 0, 0);
    Grafik->addWidget(btnLogoBearbeiten, 0, 1);
    Grafik->addWidget(btnLogoLoeschen, 0, 2);
    Grafik->addWidget(btnFussImportieren, 1, 0);
    Grafik->addWidget(btnFussBearbeiten, 1, 1);
    Grafik->addWidget(btnFussLoeschen, 1, 2);
    Spalte->addLayout(Grafik);
    Spalte->addStretch();

    // The flag selects the graphic: true is the logo, false the footer. Three handlers thus serve
    // six buttons.
    const std::pair<QPushButton*, std::function<void()>> Knoepfe[] = {
        {btnLogoImportieren, [this] { btnGrafikImportierenClick(true); }},
        {btnLogoBearbeiten, [this] { btnGrafikBearbeitenClick(true); }},
        {btnLogoLoeschen, [this] { btnGrafikLoeschenClick(true); }},
        {btnFussImportieren, [this] { btnGrafikImportierenClick(false); }},
        {btnFussBearbeiten, [this] { btnGrafikBearbeitenClick(false); }},
        {btnFussLoeschen, [this] { btnGrafikLoeschenClick(false); }},
    };
    // The array is local and gone once this method returns, so each connection keeps its own copy
    // of the step in S, which hides the page pointer of the same name inside the lambda.
    for (const auto& [B, Schritt] : Knoepfe)
        connect(B, &QPushButton::clicked, this, [S = Schritt] { AtControlEdge(S); });
}

void TfrmParameter::DruckerLaden()
{
    // Fetched once, so the three combo boxes offer the same printers in the same order. The
    // setting stores a position in this list, not a printer name.
    const QStringList Liste = DruckerListe();
    for (TDruckerZeile& Z : DruckerZeilen) {
        const TDruckEinstellung E = DruckEinstellungLesen(Settings, Z.Klasse);
        Z.cbDrucker->clear();
        Z.cbDrucker->addItems(Liste);
        // With three printers the positions 0 to 2 are accepted; a stored 5 or -1 selects the
        // first one. If the list is empty the combo box stays at -1, which DruckWerte turns into
        // 0.
        Z.cbDrucker->setCurrentIndex(E.Drucker >= 0 && E.Drucker < Liste.size() ? E.Drucker : 0);
        Z.seAnzahl->setValue(E.Anzahl);
        Z.chkVorschau->setChecked(E.Vorschau);
        Z.chkQuerdruck->setChecked(E.Querdruck);
        Z.seOben->setValue(E.Oben);
        Z.seUnten->setValue(E.Unten);
        Z.seLinks->setValue(E.Links);
        Z.chkKoFu->setChecked(E.KoFu);
    }
}

// Reads the controls without touching Settings. The values carry no class set here, so whoever
// uses them must match them to the rows by order.
std::vector<TDruckEinstellung> TfrmParameter::DruckWerte() const
{
    std::vector<TDruckEinstellung> Werte;
    for (const TDruckerZeile& Z : DruckerZeilen) {
        // A row without a combo box was never built and has no controls to read. Before
        // DruckerBauen the result is therefore empty.
        if (!Z.cbDrucker)
            continue;
        TDruckEinstellung E;
        E.Drucker = std::max(0, Z.cbDrucker->currentIndex());
        E.Anzahl = Z.seAnzahl->value();
        E.Vorschau = Z.chkVorschau->isChecked();
        E.Querdruck = Z.chkQuerdruck->isChecked();
        E.Oben = Z.seOben->value();
        E.Unten = Z.seUnten->value();
        E.Links = Z.seLinks->value();
        E.KoFu = Z.chkKoFu->isChecked();
        Werte.push_back(E);
    }
    return Werte;
}

void TfrmParameter::DruckerSpeichern()
{
    // The values line up with the built rows only, which is why i advances just when a row is
    // written. If the first row were missing, Werte[0] would belong to the second. The test on
    // cbDrucker must stay the same as in DruckWerte.
    const std::vector<TDruckEinstellung> Werte = DruckWerte();
    size_t i = 0;
    for (const TDruckerZeile& Z : DruckerZeilen)
        if (Z.cbDrucker && i < Werte.size())
            DruckEinstellungSchreiben(Settings, Z.Klasse, Werte[i++]);
}

// ---- Logo and footer graphic

TBlobField* TfrmParameter::Grafikfeld(bool Logo) const
{
    // Returns null without a main form or while the parameter table is closed. The three graphic
    // handlers take null as nothing to do and return silently.
    if (!frmMain || !frmMain->tblParam.Active())
        return nullptr;
    // The pointer form of dynamic_cast gives null when the field is not a blob, so that case ends
    // in the same quiet exit.
    return dynamic_cast<TBlobField*>(
        &frmMain->tblParam.FieldByName(Logo ? QStringLiteral("Kopf") : QStringLiteral("FussER")));
}

namespace {
// Continues an edit or insert already under way instead of starting another. The graphic handlers
// do not post, so their change stays pending on the record.
void InBearbeitung(TDataSet& Param)
{
    if (Param.State() != dsEdit && Param.State() != dsInsert)
        Param.Edit();
}
}  // namespace

void TfrmParameter::btnGrafikImportierenClick(bool Logo)
{
    TBlobField* Feld = Grafikfeld(Logo);
    if (!Feld)
        return;
    // The dialog object outlives this call, so title, folder, filter, file name and extension are
    // all set anew before it is shown.
    TOpenDialog& od = OpenDialog();
    od.Title = Logo ? QStringLiteral("Logo") : QStringLiteral("Fussgrafik");
    od.InitialDir = GrafikOrdner(Settings.DatenPfad);
    od.Filter = QStringLiteral("Bilder (*.bmp,*.jpg)|*.bmp;*.jpg");
    od.FileName.clear();
    od.DefaultExt = QStringLiteral("bmp");
    if (!od.Execute())
        return;
    // Edit state is entered only after a file was chosen; cancelling the dialog leaves the record
    // untouched.
    InBearbeitung(frmMain->tblParam);
    Feld->LoadFromFile(od.FileName);
}

// Makes a round trip: the blob is written to a file, the file is opened in the program the system
// assigns to it, and after confirmation it is read back into the field.
void TfrmParameter::btnGrafikBearbeitenClick(bool Logo)
{
    TBlobField* Feld = Grafikfeld(Logo);
    if (!Feld)
        return;
    const QString Ordner = GrafikOrdner(Settings.DatenPfad);
    const QString Datei = GrafikDateiSchreiben(*Feld, Ordner, Logo ? LogoDatei : FussDatei);
    // Only the start is checked here. The question further down is what gives the user time to
    // edit and save before the file is read.
    const TProcessResult Start = ShellOpener().Open(Datei);
    if (Start.Status != TProcessStatus::Started)
        throw Exception(Start.ErrorText.isEmpty() ? QStringLiteral("%1 kann nicht geöffnet werden.").arg(Datei)
                                                  : Start.ErrorText);
    MessageBeep(TBeepKind::Warning);
    // Any answer but Yes keeps the field as it was; the working copy stays in the folder.
    if (MessageDlg(QStringLiteral("Grafik übernehmen ?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    InBearbeitung(frmMain->tblParam);
    // Reads the very path written above, so work saved under another name in the graphics program
    // is not picked up.
    Feld->LoadFromFile(Datei);
}

void TfrmParameter::btnGrafikLoeschenClick(bool Logo)
{
    TBlobField* Feld = Grafikfeld(Logo);
    if (!Feld)
        return;
    const QString Was = Logo ? QStringLiteral("Das Logo") : QStringLiteral("Die Fussgrafik");
    if (MessageDlg(Was + QStringLiteral(" wirklich löschen?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // Reached only after a Yes, so a declined question does not put the record into edit state.
    InBearbeitung(frmMain->tblParam);
    Feld->Clear();
}
