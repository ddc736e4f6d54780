/*
 * Offers the stored mails of this workstation that carry a voucher container and yields the path
 * of the chosen one. FormCreate copies the matching mails into the temporary table tList1,
 * FormShow sorts it and moves to the patient named in edtPat, and Waehlen turns the current row
 * into a full path on closing. The caller has to fill edtPat before ShowModal and may use the path
 * only when the result is 1.
 */
#include "patients/TfrmVddsMail.h"

#include "core/PrGlobal.h"
#include "core/TSettings.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/engine/TSession.h"
#include "platform/os/FileNames.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// When set, ShowModal calls it instead of opening the window. Being static, it acts on each
// instance until it is cleared.
std::function<int(TfrmVddsMail&)> TfrmVddsMail::TestAnswer;

namespace {

QString F(const char* Name)
{
    return QString::fromLatin1(Name);
}

// The first attachment that is a voucher container: "Rechnung…" with ".SVQ".
QString Belegcontainer(const QString& Attachements)
{
    QString Text = Attachements;
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& Zeile : Text.split(QLatin1Char('\n'))) {
        const QString Name = Zeile.trimmed();
        // Both tests are case-sensitive: "Rechnung12.SVQ" is accepted, "rechnung12.svq" is not.
        if (Name.contains(QStringLiteral(".SVQ")) && Name.startsWith(QStringLiteral("Rechnung")))
            return Name;
    }
    return QString();
}

}  // namespace

TfrmVddsMail::TfrmVddsMail(QWidget* Owner)
    : TForm(Owner), tblMail(&TSession::Default()), tList1(&TSession::Default())
{
    setObjectName(QStringLiteral("frmVddsMail"));
    setWindowTitle(QStringLiteral("Wählen Sie eine Orvanta-Belegmail"));
    edtPat = new QLineEdit(this);
    edtPat->setObjectName(QStringLiteral("edtPat"));
    grdList = new TDBGrid(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    auto* Sortierung = new QGroupBox(QStringLiteral("Sortiert nach"), this);
    rbPatient = new QRadioButton(QStringLiteral("Patient"), Sortierung);
    rbDatum = new QRadioButton(QStringLiteral("Datum"), Sortierung);
    // Checked before toggled is connected below, so this does not sort a table that is not open
    // yet.
    rbPatient->setChecked(true);
    auto* SortLayout = new QHBoxLayout(Sortierung);
    SortLayout->addWidget(rbPatient);
    SortLayout->addWidget(rbDatum);
    btnOk = new QPushButton(QStringLiteral("&Übernehmen"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addWidget(Sortierung);
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnOk);
    Knoepfe->addWidget(btnCancel);
    auto* Haupt = new QVBoxLayout(this);
    Haupt->addWidget(edtPat);
    Haupt->addWidget(grdList, 1);
    Haupt->addLayout(Knoepfe);
    connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Connecting one button is enough: the two exclude each other, so each change of the order
    // toggles rbPatient.
    connect(rbPatient, &QRadioButton::toggled, this, [this] { AtControlEdge([this] { SortierungWechseln(); }); });
    // In an empty list a double click counts as cancel, since there is no row to take.
    grdList->OnDblClick = [this](QObject*) { done(tList1.RecordCount() > 0 ? 1 : 2); };
    resize(760, 380);
    FormCreate();
}

TfrmVddsMail::~TfrmVddsMail()
{
    // The grid is deleted after the members it shows, so it is detached first.
    grdList->SetDataSource(nullptr);
    try {
        tList1.Close();
        tblMail.Close();
    } catch (const std::exception&) {
    }
}

void TfrmVddsMail::FormCreate()
{
    tblMail.SetDatabaseName(QStringLiteral("Daruze"));
    tblMail.SetTableName(QStringLiteral("EMAIL.DB"));
    // The range set below needs the station field, Benutzer, at the front of the index.
    tblMail.SetIndexFieldNames(QStringLiteral("Benutzer;SitzungNr;MailNr"));
    tblMail.Open();

    tList1.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    tList1.SetTableName(QStringLiteral("tList1.DB"));
    tList1.Exclusive = true;
    tList1.AddDataField(F("Counter"), ftAutoInc);
    tList1.AddDataField(F("SitzNr"), ftInteger);
    tList1.AddDataField(F("MailNr"), ftInteger);
    tList1.AddDataField(F("Sender"), ftString, 40);
    tList1.AddDataField(F("Betreff"), ftString, 80);
    tList1.AddDataField(F("Patient"), ftString, 40);
    tList1.AddDataField(F("Datum"), ftDate).DisplayFormat = QStringLiteral("DD.MM.YYYY");
    tList1.AddDataField(F("Pfad"), ftString, 80);
    tList1.PrimaryIndexFieldNames = F("Counter");
    // "Datum" does not sort by the date field but by session and mail number.
    tList1.IndexDefs.Add(QStringLiteral("ByDate"), QStringLiteral("SitzNr;MailNr"), ixCaseInsensitive);
    tList1.IndexDefs.Add(QStringLiteral("ByPatient"), QStringLiteral("Patient"), ixCaseInsensitive);
    tList1.Open();
    dsList.SetDataSet(&tList1);
    grdList->SetSelected({QStringLiteral("Sender\t20\tVon"), QStringLiteral("Betreff\t30\tBetreff"),
                          QStringLiteral("Patient\t20\tPatient"), QStringLiteral("Datum\t10\tErhalten")});
    grdList->SetReadOnly(true);
    grdList->SetRowSelect(true);
    grdList->SetDataSource(&dsList);

    const QString Station = GetStationId();
    // One value for a three-part index limits the leading field only, so all sessions and mails of
    // this station remain.
    tblMail.SetRange({Station}, {Station});
    for (tblMail.First(); !tblMail.Eof(); tblMail.Next()) {
        if (tblMail.FieldByName(F("Versand")).AsBoolean() || tblMail.FieldByName(F("Stapel")).AsBoolean())
            continue;
        const QString Name = Belegcontainer(tblMail.FieldByName(F("Attachements")).AsString());
        if (Name.isEmpty())
            continue;
        const QString Betreff = tblMail.FieldByName(F("Betreff")).AsString();
        // The name starts behind the nine characters of "Patient: ", hence the + 9 below. A
        // subject without that text gives -1, and the row is listed with an empty patient.
        const int Stelle = int(Betreff.indexOf(QStringLiteral("Patient: ")));
        tList1.Append();
        tList1.FieldByName(F("SitzNr")).SetAsInteger(tblMail.FieldByName(F("SitzungNr")).AsInteger());
        tList1.FieldByName(F("MailNr")).SetAsInteger(tblMail.FieldByName(F("MailNr")).AsInteger());
        // Cut to the width the field was defined with, as are the subject and the patient.
        tList1.FieldByName(F("Sender")).SetAsString(tblMail.FieldByName(F("Von")).AsString().left(40));
        tList1.FieldByName(F("Betreff")).SetAsString(Betreff.left(80));
        if (Stelle >= 0)
            tList1.FieldByName(F("Patient")).SetAsString(Betreff.mid(Stelle + 9).trimmed().left(40));
        if (tblMail.FieldByName(F("Datum")).AsDateTime() > 0)
            tList1.FieldByName(F("Datum")).SetAsDateTime(tblMail.FieldByName(F("Datum")).AsDateTime());
        tList1.FieldByName(F("Pfad")).SetAsString(JoinPath(tblMail.FieldByName(F("Pfad")).AsString(), Name).left(80));
        tList1.Post();
    }
}

void TfrmVddsMail::FormShow()
{
    btnOk->setEnabled(tList1.RecordCount() > 0);
    rbPatient->setChecked(true);
    // Set here explicitly because rbPatient is usually checked already and then sends no signal.
    // FindNearest needs this index, as it searches by patient.
    tList1.SetIndexName(QStringLiteral("ByPatient"));
    if (tList1.RecordCount() > 0)
        tList1.FindNearest({edtPat->text()});
}

void TfrmVddsMail::SortierungWechseln()
{
    tList1.SetIndexName(rbPatient->isChecked() ? QStringLiteral("ByPatient") : QStringLiteral("ByDate"));
}

int TfrmVddsMail::ShowModal()
{
    // Does by hand what showing and closing the window do otherwise, so a test gets the same
    // sorting and the same chosen path.
    if (TestAnswer) {
        FormShow();
        const int Ergebnis = TestAnswer(*this);
        Waehlen(Ergebnis);
        return Ergebnis;
    }
    // Showing the window prepares it.
    return exec();
}

void TfrmVddsMail::FormClose(TCloseAction&)
{
    Waehlen(ModalResult());
}

// Clears first, so a cancelled choice leaves no earlier path behind. The stored path is relative
// and gets the inbox folder from the settings in front; the row is the one current at closing.
void TfrmVddsMail::Waehlen(int Result)
{
    Gewaehlt.clear();
    if (Result == 1 && tList1.RecordCount() > 0)
        Gewaehlt = JoinPath(Settings.PostEinPfad, tList1.FieldByName(F("Pfad")).AsString());
}
