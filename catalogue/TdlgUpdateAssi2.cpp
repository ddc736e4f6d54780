/*
 * Walks the user through a row of pages, with one database change behind a button on five of them.
 * The constructor ties each button to a step method; a click runs it through RunStep, notes the
 * outcome in a done flag or in Versucht, and Zustand then decides which controls of the page are
 * live. PageEntered passes over pages whose part the host reported as done. Two steps edit Daruze
 * tables in a transaction; the others drive the jumbo update window or the text import.
 */
#include "catalogue/TdlgUpdateAssi2.h"

#include "patients/TdlgPatinfoImport.h"
#include "platform/engine/TDatabase.h"
#include "platform/engine/TTable.h"
#include "platform/engine/TTransactionScope.h"
#include "platform/os/Exception.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The text of the Punktwert page names the same number as 0,7143, so a new value has to be changed
// in both places.
constexpr double Einheitspunktwert = 0.7143;
const QString Daruze = QStringLiteral("Daruze");

// The index is set before Open, so the rows come in that order from the start. Without Order no
// index is chosen.
std::unique_ptr<TTable> Tabelle(const QString& Name, const QString& Order = QString())
{
    auto T = std::make_unique<TTable>();
    T->SetDatabaseName(Daruze);
    T->SetTableName(Name);
    if (!Order.isEmpty())
        T->SetIndexFieldNames(Order);
    T->Open();
    return T;
}

}  // namespace

// Pages are added in the order of the page enum, because PageEntered and Zustand compare the page
// index with those values.
TdlgUpdateAssi2::TdlgUpdateAssi2(QWidget* Owner) : TUpdateAssi(QStringLiteral("Orvanta"), Owner)
{
    setObjectName(QStringLiteral("dlgUpdateAssi2"));
    AddPage(QStringLiteral("Willkommen"),
            QStringLiteral("Herzlich Willkommen zum Kalvor-Quorbel Update-Assistenten, der Sie durch die neuen, "
                           "gesetzlichen Änderungen im Programm führen wird.\n\nBitte legen Sie vor dem Start eine "
                           "Sicherung Ihrer Daten an."))
        ->addWidget(cbSicherung);
    btnPunktwert = new QPushButton(QStringLiteral("Parameter und Punktwerte jetzt aktualisieren"));
    AddPage(QStringLiteral("Punktwert"),
            QStringLiteral("Im Zuge der Umstellung auf die neue Regelung wurden die Punktwerte für alle Krankenkassen "
                           "bundesweit einheitlich auf den Wert 0,7143 festgesetzt. Der Assistent wird die Datenbank "
                           "nun aktualisieren und den angegebenen Punktwert einsetzen."))
        ->addWidget(btnPunktwert);
    btnBefund = new QPushButton(QStringLiteral("Änderungen am Befund jetzt durchführen"));
    AddPage(QStringLiteral("Befund"),
            QStringLiteral("Die Befunde wurden an die Festzuschüsse angepasst. Die Änderung ist zwingend "
                           "erforderlich."))
        ->addWidget(btnBefund);
    btnZaPos = new QPushButton(QStringLiteral("Zahnarztpositionen jetzt aktualisieren"));
    cbZaPosNicht = new QCheckBox(QStringLiteral("Nicht aktualisieren (Positionen werden manuell gepflegt!)"));
    auto* Za = AddPage(QStringLiteral("ZaPos"),
                       QStringLiteral("Für die Abrechnung des Zahnarztes liegen neue Positionen in den Jumbos vor."));
    Za->addWidget(btnZaPos);
    Za->addWidget(cbZaPosNicht);
    btnFunAest = new QPushButton(QStringLiteral("Positionen in Jumbos jetzt aktualisieren"));
    cbFunAestNicht = new QCheckBox(QStringLiteral("Nicht aktualisieren (Kostenaufstellung wird noch gebraucht!)"));
    auto* Fa = AddPage(QStringLiteral("FunAest"),
                       QStringLiteral("Der Assistent wird die Positionen für die Kostenaufstellung nun als "
                                      "\"ausgeblendet\" und die Positionen für den Patientenbeleg als "
                                      "\"obligatorisch\" markieren."));
    Fa->addWidget(btnFunAest);
    Fa->addWidget(cbFunAestNicht);
    btnPatInfo = new QPushButton(QStringLiteral("Neue Patinfo-Texte jetzt importieren"));
    cbPatInfoNicht = new QCheckBox(QStringLiteral("Keinen Import durchführen (wird später manuell geschehen)!"));
    auto* Pi = AddPage(QStringLiteral("PatInfo"),
                       QStringLiteral("Es liegen neue, mehrsprachige Texte für die Patienteninformation vor."));
    Pi->addWidget(btnPatInfo);
    Pi->addWidget(cbPatInfoNicht);
    AddPage(QStringLiteral("Fertigstellen"), QStringLiteral("Der Update-Assistent wurde erfolgreich abgeschlossen!"));

    // Fertig refers to the dialog's own flag, so the stored handler still writes to the member
    // after this helper has returned.
    auto Knopf = [this](QPushButton* B, bool& Fertig, void (TdlgUpdateAssi2::*Schritt)()) {
        connect(B, &QPushButton::clicked, this, [this, B, &Fertig, Schritt] {
            // Locked before the work starts, so a click handled during the step can't start it
            // twice. Zustand opens it again where a retry is allowed.
            B->setEnabled(false);
            if (RunStep([&] { (this->*Schritt)(); }))
                Fertig = true;
            else if (B != btnPatInfo)  // the text import may be tried again
                Versucht.insert(B);
            Zustand();
        });
    };
    Knopf(btnPunktwert, PunktwertFertig, &TdlgUpdateAssi2::UpdateParameters);
    Knopf(btnBefund, BefundFertig, &TdlgUpdateAssi2::UpdateFindings);
    Knopf(btnZaPos, ZaPosFertig, &TdlgUpdateAssi2::UpdatePracticePositions);
    Knopf(btnFunAest, FunAestFertig, &TdlgUpdateAssi2::UpdateLineKinds);
    Knopf(btnPatInfo, PatInfoFertig, &TdlgUpdateAssi2::ImportPatientTexts);
    for (QCheckBox* Nicht : {cbZaPosNicht, cbFunAestNicht, cbPatInfoNicht})
        connect(Nicht, &QCheckBox::toggled, this, [this] { Zustand(); });
}

// An optional page may be left once its step is done or its box is ticked. If btnZaPos fails it
// stays disabled through Versucht, but ticking cbZaPosNicht still opens btnWeiter.
void TdlgUpdateAssi2::Optional(QPushButton* Knopf, QCheckBox* Nicht, bool Fertig)
{
    Knopf->setEnabled(!Fertig && !Versucht.contains(Knopf));
    Nicht->setEnabled(!Fertig);
    btnWeiter->setEnabled(Fertig || Nicht->isChecked());
}

// Gesetz0412 covers pgPunktwert, pgFunAest and pgPatInfo, Gesetz0502 covers pgBefund and pgZaPos.
// With just Gesetz0412 set, the user still gets pgBefund and pgZaPos.
void TdlgUpdateAssi2::PageEntered(int Page)
{
    switch (Page) {
    case pgPunktwert:
    case pgFunAest:
    case pgPatInfo:
        if (SkipPage(Gesetz0412))
            return;
        break;
    case pgBefund:
    case pgZaPos:
        if (SkipPage(Gesetz0502))
            return;
        break;
    default:
        break;
    }
    // The tick is taken back on entry, so returning to an optional page asks for the decision
    // again unless its step is done.
    for (auto [Seite, Nicht] : {std::pair{int(pgZaPos), cbZaPosNicht}, std::pair{int(pgFunAest), cbFunAestNicht},
                                std::pair{int(pgPatInfo), cbPatInfoNicht}})
        if (Seite == Page)
            Nicht->setChecked(false);
    Zustand();
}

// Mandatory pages tie btnWeiter to the done flag alone, so a failed step there can't be passed by.
// Pages without a step are left untouched.
void TdlgUpdateAssi2::Zustand()
{
    switch (PageIndex()) {
    case pgPunktwert:
        btnPunktwert->setEnabled(!PunktwertFertig && !Versucht.contains(btnPunktwert));
        btnWeiter->setEnabled(PunktwertFertig);
        break;
    case pgBefund:
        btnBefund->setEnabled(!BefundFertig && !Versucht.contains(btnBefund));
        btnWeiter->setEnabled(BefundFertig);
        break;
    case pgZaPos:
        Optional(btnZaPos, cbZaPosNicht, ZaPosFertig);
        break;
    case pgFunAest:
        Optional(btnFunAest, cbFunAestNicht, FunAestFertig);
        break;
    case pgPatInfo:
        Optional(btnPatInfo, cbPatInfoNicht, PatInfoFertig);
        break;
    default:
        break;
    }
}

// Parameter row, list of point values and addresses change in one transaction. Commit comes after
// the last address, so the new value isn't committed for one table and missing in another.
void TdlgUpdateAssi2::UpdateParameters()
{
    ProgressStart(QStringLiteral("Parameter werden geprüft"), 2);
    auto Param = Tabelle(QStringLiteral("DPARAM.DB"));
    auto Praxis = Tabelle(QStringLiteral("PRAXIS.DB"), QStringLiteral("Punktwert"));
    auto Adressen = Tabelle(QStringLiteral("ADRESSEN.DB"), QStringLiteral("Typ;Nummer"));
    TTransactionScope Schreiben(*Param->DatabaseObject());
    Param->First();
    if (Param->IsEmpty())
        Param->Append();
    else
        Param->Edit();
    Param->FieldByName(QStringLiteral("Festkosten")).SetAsBoolean(true);
    Param->FieldByName(QStringLiteral("PraxisPunktwert")).SetAsFloat(Einheitspunktwert);
    Param->Post();
    // Looks for the value before adding it, so a repeated run makes no second row. A stored 0.7143
    // matches within 1e-9; 0.7142 is off by 0.0001 and doesn't.
    bool Vorhanden = false;
    for (Praxis->First(); !Praxis->Eof() && !Vorhanden; Praxis->Next())
        Vorhanden = qAbs(Praxis->FieldByName(QStringLiteral("Punktwert")).AsFloat() - Einheitspunktwert) < 1e-9;
    if (!Vorhanden) {
        Praxis->Append();
        Praxis->FieldByName(QStringLiteral("Punktwert")).SetAsFloat(Einheitspunktwert);
        Praxis->Post();
    }
    // The range works on Typ, the first field of the index chosen above, and leaves the addresses
    // with Typ 6. PunktwertPraxis isn't part of that index, so writing it can't move a row during
    // the loop.
    Adressen->SetRange({6}, {6});
    ProgressStart(QStringLiteral("Punktwerte werden aktualisiert"), Adressen->RecordCount());
    for (Adressen->First(); !Adressen->Eof(); Adressen->Next()) {
        Adressen->Edit();
        Adressen->FieldByName(QStringLiteral("PunktwertPraxis")).SetAsFloat(Einheitspunktwert);
        Adressen->Post();
        ProgressStep();
    }
    Schreiben.Commit();
}

// The hook runs last and can therefore still replace what was set here.
std::unique_ptr<TdlgGzsJumboUpdate> TdlgUpdateAssi2::JumboFenster()
{
    auto F = std::make_unique<TdlgGzsJumboUpdate>(this);
    F->OnProgress = Fortschritt();
    if (JumboFensterEinrichten)
        JumboFensterEinrichten(*F);
    return F;
}

void TdlgUpdateAssi2::UpdateFindings()
{
    ProgressStart(QStringLiteral("Befund-Daten werden aktualisiert"), 1);
    auto F = JumboFenster();
    F->ReplaceFindingJumbos();
    F->AppendNewTranslations();
}

// Steps return nothing and report failure by throwing, so a false answer is turned into an EAbort.
void TdlgUpdateAssi2::UpdatePracticePositions()
{
    ProgressStart(QStringLiteral("Zahnarzt-Positionen werden aktualisiert"), 1);
    auto F = JumboFenster();
    // A refused exclusive access has been told to the user; the step stays open.
    if (!F->CopyPracticeJumboLines())
        throw EAbort(QString());
}

// Kind 5 becomes 4 and kind 6 becomes 0. Rows are walked by Counter, so rewriting FunAest doesn't
// reorder them, and a second run finds no 5 or 6 left to change.
void TdlgUpdateAssi2::UpdateLineKinds()
{
    auto Zeilen = Tabelle(QStringLiteral("GZSJUMZEIL.DB"), QStringLiteral("Counter"));
    ProgressStart(QStringLiteral("Jumbo-Zeilen werden aktualisiert"), Zeilen->RecordCount());
    TTransactionScope Schreiben(*Zeilen->DatabaseObject());
    for (Zeilen->First(); !Zeilen->Eof(); Zeilen->Next()) {
        ProgressStep();
        const int Art = Zeilen->FieldByName(QStringLiteral("FunAest")).AsInteger();
        if (Art != 5 && Art != 6)
            continue;
        Zeilen->Edit();
        Zeilen->FieldByName(QStringLiteral("FunAest")).SetAsInteger(Art == 5 ? 4 : 0);
        Zeilen->Post();
    }
    Schreiben.Commit();
}

// Errors collected in Fehlerliste become one exception, which keeps PatInfoFertig false. The
// button isn't put into Versucht, so the user can press it again.
void TdlgUpdateAssi2::ImportPatientTexts()
{
    ProgressStart(QStringLiteral("PatInfo-Texte (mehrere Sprachen) werden aktualisiert"), 1);
    TdlgPatinfoImport Import(this);
    Import.Silent = true;
    Import.OnProgress = Fortschritt();
    Import.TexteUebernehmen();
    // Silent means no boxes of its own; what failed is still told here.
    if (!Import.Fehlerliste.isEmpty())
        throw Exception(Import.Fehlerliste.join(QLatin1Char('\r')));
}
