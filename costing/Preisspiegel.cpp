/*
 * Collects the sums of plans in a temporary table and shows them in a read-only grid window, one
 * row per booking, plan level and laboratory. A row read by PreisZeileLesen from the session's
 * tables ends in AddPriceRow, which updates or appends it under that three-part key.
 * btnPreisspiegelClick creates the window on demand and puts the row in, while
 * PreisspiegelNachfuehren only refreshes a row that is already there. Both find the window through
 * frmPreisspiegel, which has to be null once the window goes. An ordinary close only hides it;
 * PreisspiegelFreigeben sets Tag first, so that the close saves the layout and frees the window.
 */
#include "costing/Preisspiegel.h"

#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/kalvorutil/data/GridLayout.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "plan/PlanSitzung.h"
#include "platform/os/TIniFile.h"

#include <QAction>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

TfrmPreisspiegel* frmPreisspiegel = nullptr;

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

const QString Abschnitt = QStringLiteral("SPIEGEL");
const QString GitterAbschnitt = QStringLiteral("SPIEGELGRID");

// The designed column list: field, width in characters, title, flag.
QStringList Spalten()
{
    return {S("LaborName\t16\tLabor\tF"),    S("Leistung\t8\tLei.-G.\tF"),  S("Material\t8\tMat.-G.\tF"),
            S("Labor\t8\tLab.-G.\tF"),       S("Praxis\t8\tPrx.-G.\tF"),    S("Kasse\t8\tK.-Ant.\tF"),
            S("Patient\t8\tP.-Ant.\tF"),     S("KoTrLabor\t16\tKoTr.-L.\tF"), S("KoTrPraxis\t16\tKoTr.-P.\tF"),
            S("Arbeitsart\t16\tArbeit\tF")};
}

}  // namespace

// A window of its own, owned by the plan screen: it stays above the plan
// screen but never above a dialog opened later, and it is minimised alone.
TfrmPreisspiegel::TfrmPreisspiegel(QWidget* Owner)
    : TForm(Owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(S("frmPreisspiegel"));
    setWindowTitle(S("Preisspiegel"));
    setSizeGripEnabled(true);
    SetKeyPreview(true);

    tPrSp1.SetDatabaseName(S("DuzozeZevu"));
    tPrSp1.SetTableName(S("tPrSp1.DB"));
    tPrSp1.Exclusive = true;
    tPrSp1.AddDataField(S("Buchung"), ftInteger);
    tPrSp1.AddDataField(S("Planung"), ftInteger);
    tPrSp1.AddDataField(S("LaborNr"), ftString, 10);
    tPrSp1.AddDataField(S("LaborName"), ftString, 80);
    tPrSp1.AddDataField(S("Arbeitsart"), ftString, 80);
    tPrSp1.AddDataField(S("KoTrLabor"), ftString, 40);
    tPrSp1.AddDataField(S("KoTrPraxis"), ftString, 40);
    // The display format groups thousands and the edit format does not; both keep two decimals, so
    // 1234.5 is edited as 1234.50 with the local decimal sign.
    for (const char* Feld : {"Leistung", "Material", "Labor", "Praxis", "Kasse", "Patient"}) {
        TField& F = tPrSp1.AddDataField(S(Feld), ftFloat);
        F.DisplayFormat = S("0,.00");
        F.EditFormat = S("0.00");
    }
    // The FindKey calls pass booking, level and laboratory in exactly this order; changing the
    // field order here means changing them too.
    tPrSp1.PrimaryIndexFieldNames = S("Buchung;Planung;LaborNr");
    tPrSp1.SetIndexFieldNames(S("Buchung;Planung;LaborNr"));
    dsPrSp1.SetDataSet(&tPrSp1);

    grdSpiegel = new TDBGrid(this);
    grdSpiegel->setObjectName(S("grdSpiegel"));
    grdSpiegel->SetSelected(Spalten());
    grdSpiegel->SetReadOnly(true);
    grdSpiegel->SetRowSelect(true);
    grdSpiegel->verticalHeader()->hide();
    grdSpiegel->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grdSpiegel->setShowGrid(true);
    // The small font of tool windows: the system's fixed font at 7 points.
    QFont Klein = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Klein.setPointSize(7);
    grdSpiegel->setFont(Klein);
    grdSpiegel->Model().TitleFontColor = clNavy;

    mnuSpiegel = new QMenu(this);
    mnuDelOne = mnuSpiegel->addAction(S("&Eintrag löschen"));
    mnuDelAll = mnuSpiegel->addAction(S("&Komplett löschen"));
    mnuSpiegel->addSeparator();
    mnuStdPos = mnuSpiegel->addAction(S("&Standardposition"));
    connect(mnuDelOne, &QAction::triggered, this, [this] { AtControlEdge([&] { mnuDelVezIrudu(); }); });
    connect(mnuDelAll, &QAction::triggered, this, [this] { AtControlEdge([&] { mnuDelAllClick(); }); });
    connect(mnuStdPos, &QAction::triggered, this, [this] { AtControlEdge([&] { mnuStdPosClick(); }); });
    grdSpiegel->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the click position in coordinates of its viewport, so the viewport and
    // not the grid has to map it to the screen; otherwise the menu would be off by the header's
    // height.
    connect(grdSpiegel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { mnuSpiegel->popup(grdSpiegel->viewport()->mapToGlobal(P)); });

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(grdSpiegel);

    // Has to stay last: it opens the table, binds the grid and reads the column list, all of which
    // are set up above.
    FormCreate();
}

TfrmPreisspiegel::~TfrmPreisspiegel()
{
    // The plan screen is the parent and may destroy the window without FormClose having run;
    // clearing the pointer here keeps the free functions from using a dead window.
    if (frmPreisspiegel == this)
        frmPreisspiegel = nullptr;
}

void TfrmPreisspiegel::FormCreate()
{
    tPrSp1.Open();
    grdSpiegel->SetDataSource(&dsPrSp1);
    const TIniFile Ini(IniFileName(2));
    const QRect Gespeichert(Ini.ReadInteger(Abschnitt, S("Left"), 0), Ini.ReadInteger(Abschnitt, S("Top"), 0),
                            Ini.ReadInteger(Abschnitt, S("Width"), 0), Ini.ReadInteger(Abschnitt, S("Height"), 0));
    // Bounds that lie wholly outside the plan screen (a window closed on a
    // monitor since removed) count as none, so the window never opens unseen.
    const QWidget* Host = Bezug();
    // With a plan screen of 1200 by 800, a stored Left of 3000 does not intersect it and is
    // ignored; a window that overlaps it by a strip is still accepted.
    const bool Sichtbar = !Host || Gespeichert.intersects(Host->rect());
    if ((Gespeichert.width() != 0 || Gespeichert.height() != 0) && Sichtbar)
        GrenzenSetzen(Gespeichert);
    // The designed columns are the starting list, which the stored layout then modifies; without a
    // stored layout the grid is meant to keep them.
    QStringList Liste = grdSpiegel->Selected();
    LoadGridLayout(Ini, Liste, GitterAbschnitt);
    grdSpiegel->SetSelected(Liste);
}

QWidget* TfrmPreisspiegel::Bezug() const
{
    // FHost turns null by itself when the host widget is destroyed, and is null until
    // PlaceOverGrid names one; the parent then serves as the reference. During FormCreate it is
    // therefore the parent.
    return FHost ? FHost.data() : parentWidget();
}

QRect TfrmPreisspiegel::Grenzen() const
{
    // FormClose writes these zeros to the ini, and the next FormCreate reads a width and height of
    // 0 as "no bounds stored".
    if (!HatGrenzen)
        return QRect(0, 0, 0, 0);
    const QWidget* Host = Bezug();
    // The window is top-level, so geometry() is in screen coordinates and must be converted;
    // stored this way, the position follows the plan screen when that is moved.
    const QPoint Links = Host ? Host->mapFromGlobal(geometry().topLeft()) : geometry().topLeft();
    return QRect(Links, size());
}

void TfrmPreisspiegel::GrenzenSetzen(const QRect& R)
{
    // The inverse of Grenzen: with the host's client origin at screen point (100, 50), a rectangle
    // at (20, 30) puts the window at (120, 80). A size of 0 by 0 leaves HatGrenzen false.
    const QWidget* Host = Bezug();
    setGeometry(QRect(Host ? Host->mapToGlobal(R.topLeft()) : R.topLeft(), R.size()));
    HatGrenzen = R.width() != 0 || R.height() != 0;
}

void TfrmPreisspiegel::PlaceOverGrid(QWidget* Host, QWidget* Control)
{
    if (Host) {
        // Host and control are remembered even when stored bounds win, because the menu's standard
        // position needs them later.
        FHost = Host;
        FControl = Control;
        if (HatGrenzen)
            return;
    }
    if (!FHost || !FControl)
        return;
    // The control's position is relative to its own parent, which need not be the host, so it goes
    // through screen coordinates into those of the host.
    const QWidget* Eltern = FControl->parentWidget();
    const QPoint Bildschirm = Eltern ? Eltern->mapToGlobal(FControl->pos()) : FControl->pos();
    GrenzenSetzen(QRect(FHost->mapFromGlobal(Bildschirm), FControl->size()));
}

void TfrmPreisspiegel::AddPriceRow(int Buchung, int Planung, const QString& LaborNr, const QString& LaborName,
                                   const QString& Arbeitsart, const QString& KoTrLabor, const QString& KoTrPraxis,
                                   double Leistung, double Material, double Labor, double Praxis, double Kasse,
                                   double Patient)
{
    // Only a new row gets its key fields; an existing one is edited in place, so a second click
    // for the same booking, level and laboratory never posts a duplicate key.
    if (tPrSp1.FindKey({Buchung, Planung, LaborNr})) {
        tPrSp1.Edit();
    } else {
        tPrSp1.Append();
        tPrSp1.FieldByName(S("Buchung")).SetAsInteger(Buchung);
        tPrSp1.FieldByName(S("Planung")).SetAsInteger(Planung);
        tPrSp1.FieldByName(S("LaborNr")).SetAsString(LaborNr);
    }
    tPrSp1.FieldByName(S("LaborName")).SetAsString(LaborName);
    tPrSp1.FieldByName(S("Arbeitsart")).SetAsString(Arbeitsart);
    tPrSp1.FieldByName(S("KoTrLabor")).SetAsString(KoTrLabor);
    tPrSp1.FieldByName(S("KoTrPraxis")).SetAsString(KoTrPraxis);
    const std::pair<const char*, double> Betraege[] = {{"Leistung", Leistung}, {"Material", Material},
                                                        {"Labor", Labor},       {"Praxis", Praxis},
                                                        {"Kasse", Kasse},       {"Patient", Patient}};
    for (const auto& [Feld, Wert] : Betraege)
        tPrSp1.FieldByName(S(Feld)).SetAsFloat(Wert);
    tPrSp1.Post();
}

void TfrmPreisspiegel::AddPriceRow(const TPreisZeile& Z)
{
    AddPriceRow(Z.Buchung, Z.Planung, Z.LaborNr, Z.LaborName, Z.Arbeitsart, Z.KoTrLabor, Z.KoTrPraxis, Z.Leistung,
                Z.Material, Z.Labor, Z.Praxis, Z.Kasse, Z.Patient);
}

void TfrmPreisspiegel::mnuDelVezIrudu()
{
    if (tPrSp1.Active() && !tPrSp1.IsEmpty())
        tPrSp1.Delete();
}

// Closing the temporary table empties it.
void TfrmPreisspiegel::mnuDelAllClick()
{
    tPrSp1.Close();
    tPrSp1.Open();
}

void TfrmPreisspiegel::mnuStdPosClick()
{
    // Without a host the check for existing bounds is skipped, so the window moves back over the
    // grid even after the user has placed it.
    PlaceOverGrid(nullptr, nullptr);
}

void TfrmPreisspiegel::FormKeyDown(int& Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Escape)
        return;
    hide();
    // A key set to 0 counts as handled and goes no further.
    Key = 0;
}

void TfrmPreisspiegel::FormCloseQuery(bool& CanClose)
{
    // Tag is nonzero only on the way through PreisspiegelFreigeben; then CanClose is left alone
    // and the close proceeds.
    if (Tag != 0)
        return;
    CanClose = false;
    hide();
}

void TfrmPreisspiegel::FormClose(TCloseAction& Action)
{
    TIniFile Ini(IniFileName(2));
    {
        TIniBatch Stapel(Ini);
        const QRect R = Grenzen();
        Ini.WriteInteger(Abschnitt, S("Left"), R.left());
        Ini.WriteInteger(Abschnitt, S("Top"), R.top());
        Ini.WriteInteger(Abschnitt, S("Width"), R.width());
        Ini.WriteInteger(Abschnitt, S("Height"), R.height());
        SaveGridLayout(Ini, grdSpiegel->Selected(), GitterAbschnitt);
        Stapel.Commit();
    }
    tPrSp1.Close();
    Action = caFree;
    if (frmPreisspiegel == this)
        frmPreisspiegel = nullptr;
    // Deletion waits for the event loop, since this runs inside the window's own close. The
    // pointer is already null by then, so a click in between creates a new window.
    deleteLater();
}

// ---------------------------------------------------------------------------

TPreisZeile PreisZeileLesen(TPlanSitzung& Sitzung)
{
    // Whatever cannot be read keeps its default of 0 or empty text, so a closed or empty table
    // yields a partial row and no error.
    TPreisZeile Z;
    TTable& B = Sitzung.tblBuchung;
    if (B.Active() && !B.IsEmpty()) {
        Z.Buchung = B.FieldByName(S("Buchungs-Nr")).AsInteger();
        Z.LaborNr = Sitzung.tblBuchungLaborNr().AsString();
        Z.Arbeitsart = B.FieldByName(S("Arbeitsart")).AsString();
        // The cost bearers' names as their lookups show them; the lookups'
        // cursors stay where they are.
        auto Name = [&](TTable& Tabelle, const char* Feld) {
            if (!GzsDB || !Tabelle.Active() || B.FieldByName(S(Feld)).IsNull())
                return QString();
            const QVariant Wert =
                Tabelle.Lookup(S("Counter"), B.FieldByName(S(Feld)).Value(), S("Kostentraeger"));
            return Wert.isValid() && !Wert.isNull() ? Wert.toString() : QString();
        };
        if (GzsDB) {
            Z.KoTrLabor = Name(GzsDB->tblKoTr, "KoTr");
            Z.KoTrPraxis = Name(GzsDB->tblKoTrPraxis, "KoTrPraxis");
        }
    }
    Z.Planung = Sitzung.AktuelleEbene();
    Z.LaborName = Sitzung.Anzeige.luLabor.Caption;
    TTempTable& Su = Sitzung.TtblSummen;
    if (Su.Active() && !Su.IsEmpty()) {
        auto W = [&](const char* Feld) { return Su.FieldByName(S(Feld)).AsFloat(); };
        // The fee is the sum of both shares: 200 from LaborKasse and 50 from LaborPrivat give 250.
        Z.Leistung = W("LaborKasse") + W("LaborPrivat");
        Z.Material = W("LaborMat");
        Z.Labor = W("LaborGesamt");
        Z.Praxis = W("PraxisGesamt");
        Z.Kasse = W("Festzuschuss");
        Z.Patient = W("PatAnteil");
    }
    return Z;
}

void btnPreisspiegelClick(QWidget* Plan, QWidget* Gitter, const TPreisZeile& Zeile)
{
    // Only a new window is placed over the grid; later clicks leave it where the user put it.
    if (!frmPreisspiegel) {
        frmPreisspiegel = new TfrmPreisspiegel(Plan);
        frmPreisspiegel->PlaceOverGrid(Plan, Gitter);
    }
    frmPreisspiegel->AddPriceRow(Zeile);
    // Shown alone, a mirror that lies behind the plan screen or is minimised
    // takes the row unseen: it comes back and to the front.
    frmPreisspiegel->setWindowState(frmPreisspiegel->windowState() & ~Qt::WindowMinimized);
    frmPreisspiegel->show();
    frmPreisspiegel->raise();
    frmPreisspiegel->activateWindow();
}

void PreisspiegelNachfuehren(TPlanSitzung& Sitzung)
{
    // Every costing run passes here: the row is read only for an open mirror.
    if (!frmPreisspiegel || !frmPreisspiegel->tPrSp1.Active())
        return;
    const TPreisZeile Zeile = PreisZeileLesen(Sitzung);
    // A row the user deleted, or a level never added, is not brought in by a recalculation; only
    // the button adds rows.
    if (frmPreisspiegel->tPrSp1.FindKey({Zeile.Buchung, Zeile.Planung, Zeile.LaborNr}))
        frmPreisspiegel->AddPriceRow(Zeile);
}

void PreisspiegelFreigeben()
{
    if (!frmPreisspiegel)
        return;
    TfrmPreisspiegel* F = frmPreisspiegel;
    // Has to come before CloseForm, or FormCloseQuery would merely hide the window.
    F->Tag = 1;
    F->CloseForm();
}
