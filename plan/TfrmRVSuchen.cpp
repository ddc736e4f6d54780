/*
 * Shows a catalogue table in a grid, with the current entry's texts, pictures and upper-jaw codes
 * beside it, and lets the user pick an entry. Each scroll of tblRV runs EintragZeigen, which
 * refills the detail widgets from the current record. ShowRVCatalogue stores the caller's dataset
 * in Aufrufer and runs the window modally; OKBtnClick then moves that dataset to the chosen
 * Nummer. The widgets must exist before the table opens, and the grid must let go of its source
 * before the members are destroyed.
 */
#include "plan/TfrmRVSuchen.h"

#include "core/PrGlobal.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/help/HelpService.h"
#include "platform/imaging/Graphic.h"
#include "platform/imaging/TBitmap.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The upper jaw as the cross shows it: 18 to 11, then 21 to 28.
QList<int> ObereZaehne()
{
    // The order fixes the columns of Kreuz: index 0 is tooth 18, 7 is 11, 8 is 21 and 15 is 28.
    // The constructor and EintragZeigen both rely on it.
    QList<int> Z;
    for (int n = 18; n >= 11; --n)
        Z << n;
    for (int n = 21; n <= 28; ++n)
        Z << n;
    return Z;
}

QLabel* Bildfeld(QWidget* Eltern, const char* Name)
{
    auto* L = new QLabel(Eltern);
    L->setObjectName(QLatin1String(Name));
    L->setFixedSize(120, 90);
    L->setFrameShape(QFrame::Box);
    L->setAlignment(Qt::AlignCenter);
    return L;
}

QPlainTextEdit* Memofeld(QWidget* Eltern, const char* Name)
{
    auto* M = new QPlainTextEdit(Eltern);
    M->setObjectName(QLatin1String(Name));
    M->setReadOnly(true);
    return M;
}

}  // namespace

TRvBonusBetraege RvBonusBetraege(double Festzuschuss)
{
    // An amount of 100 gives 120, 130 and 200: 2 percent of it times 60 and times 65, and its
    // double. Each result is rounded on its own.
    return {RoundMoney(Festzuschuss * 0.02 * 60), RoundMoney(Festzuschuss * 0.02 * 65), RoundMoney(Festzuschuss * 2)};
}

TfrmRVSuchen::TfrmRVSuchen(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("frmRVSuchen"));
    setWindowTitle(QStringLiteral("Regelversorgungs-Katalog"));
    HelpContext = 69;
    // Wide enough for the list to show its columns, the bonus amounts too.
    resize(1160, 640);

    tblRV.Name = QStringLiteral("tblRV");
    tblRV.SetDatabaseName(QStringLiteral("Daruze"));
    tblRV.SetTableName(QStringLiteral("GZSRV.DB"));
    tblRV.SetIndexFieldNames(QStringLiteral("Nummer"));
    for (const char* Feld : {"Nummer", "Bezeichnung", "Beschreibung", "Praxis", "Labor", "BefundBild", "RVBild"})
        tblRV.AddDataField(QLatin1String(Feld));
    tblRV.AddDataField(QStringLiteral("Festzuschuss")).DisplayFormat = QStringLiteral("0,.00");
    // Adds two fields for each of the 16 teeth, 32 in all, from "18b" and "18r" to "28b" and
    // "28r". EintragZeigen builds the same names again.
    for (int Zahn : ObereZaehne())
        for (const char* Art : {"b", "r"})
            tblRV.AddDataField(QString::number(Zahn) + QLatin1String(Art));
    // These three are not stored in the table; OnCalcFields fills them for each record, and the
    // grid shows them like ordinary columns.
    for (const char* Feld : {"FZ60", "FZ65", "FZ100"})
        tblRV.AddCalcField(QLatin1String(Feld), ftFloat).DisplayFormat = QStringLiteral("0,.00");
    tblRV.OnCalcFields = [](TDataSet& D) {
        const TRvBonusBetraege B = RvBonusBetraege(D.FieldByName(QStringLiteral("Festzuschuss")).AsFloat());
        D.FieldByName(QStringLiteral("FZ60")).SetAsFloat(B.FZ60);
        D.FieldByName(QStringLiteral("FZ65")).SetAsFloat(B.FZ65);
        D.FieldByName(QStringLiteral("FZ100")).SetAsFloat(B.FZ100);
    };
    // Keeps the details in step with the grid's row. The handler touches widgets created further
    // down, so the table must not be opened before they exist.
    tblRV.AfterScroll = [this](TDataSet&) { EintragZeigen(); };
    dsRV.SetDataSet(&tblRV);

    wwDBGrid8 = new TDBGrid(this);
    wwDBGrid8->setObjectName(QStringLiteral("wwDBGrid8"));
    wwDBGrid8->SetDataSource(&dsRV);
    // Each entry is field name, width and optional caption, separated by tabs. The first three
    // entries give no caption.
    wwDBGrid8->SetSelected({QStringLiteral("Nummer\t8"), QStringLiteral("Bezeichnung\t39"),
                            QStringLiteral("Festzuschuss\t10"), QStringLiteral("FZ60\t10\t20% Bonus"),
                            QStringLiteral("FZ65\t10\t30% Bonus"), QStringLiteral("FZ100\t10\tHärtefall")});
    wwDBGrid8->SetReadOnly(true);
    wwDBGrid8->SetRowSelect(true);
    wwDBGrid8->verticalHeader()->hide();
    wwDBGrid8->OnDblClick = [this](QObject*) { AtControlEdge([this] { OKBtnClick(); }); };

    BefundBild = Bildfeld(this, "BefundBild");
    RVBild = Bildfeld(this, "RVBild");
    Beschreibung = Memofeld(this, "Beschreibung");
    Praxis = Memofeld(this, "Praxis");
    Labor = Memofeld(this, "Labor");

    const QList<int> Zaehne = ObereZaehne();
    Kreuz = new QTableWidget(2, int(Zaehne.size()), this);
    Kreuz->setObjectName(QStringLiteral("Kreuz"));
    Kreuz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Kreuz->setVerticalHeaderLabels({QStringLiteral("Befund"), QStringLiteral("Regelvers.")});
    for (int i = 0; i < Zaehne.size(); ++i) {
        Kreuz->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::number(Zaehne[i])));
        Kreuz->setColumnWidth(i, 34);
        // Each cell gets an empty item now, because QTableWidget::item returns null for a cell
        // without one and EintragZeigen writes to the items unchecked.
        for (int r = 0; r < 2; ++r)
            Kreuz->setItem(r, i, new QTableWidgetItem);
    }
    Kreuz->setFixedHeight(80);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    Abbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    Abbruch->setObjectName(QStringLiteral("Abbruch"));
    auto* Hilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    connect(OKBtn, &QPushButton::clicked, this, [this] { AtControlEdge([this] { OKBtnClick(); }); });
    connect(Abbruch, &QPushButton::clicked, this, [this] { AbbruchClick(); });
    connect(Hilfe, &QPushButton::clicked, this, [this] { HelpService().ShowContext(HelpContext); });

    auto* Bilder = new QHBoxLayout;
    Bilder->addWidget(BefundBild);
    Bilder->addWidget(RVBild);
    Bilder->addStretch(1);
    auto* Texte = new QGridLayout;
    Texte->addWidget(new QLabel(QStringLiteral("Beschreibung :"), this), 0, 0);
    Texte->addWidget(Beschreibung, 1, 0);
    Texte->addWidget(new QLabel(QStringLiteral("Praxis :"), this), 2, 0);
    Texte->addWidget(Praxis, 3, 0);
    Texte->addWidget(new QLabel(QStringLiteral("Labor :"), this), 4, 0);
    Texte->addWidget(Labor, 5, 0);
    auto* Rechts = new QVBoxLayout;
    Rechts->addLayout(Bilder);
    Rechts->addLayout(Texte, 1);
    auto* Oben = new QHBoxLayout;
    Oben->addWidget(wwDBGrid8, 2);
    Oben->addLayout(Rechts, 1);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(OKBtn);
    Knoepfe->addWidget(Abbruch);
    Knoepfe->addWidget(Hilfe);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Oben, 1);
    Layout->addWidget(Kreuz);
    Layout->addLayout(Knoepfe);

    // Opening comes last, when all the widgets that EintragZeigen fills are in place.
    tblRV.Open();
    // Called directly so that the details are set even if opening causes no scroll, as with an
    // empty table.
    EintragZeigen();
}

TfrmRVSuchen::~TfrmRVSuchen()
{
    // The members are destroyed before the child widgets, which go with the QWidget base. The grid
    // is therefore detached while dsRV still exists, and no late scroll can call back into a
    // half-destroyed window.
    tblRV.AfterScroll = nullptr;
    wwDBGrid8->SetDataSource(nullptr);
}

void TfrmRVSuchen::EintragZeigen()
{
    // With a closed or empty table no field is read, and every text becomes empty instead of
    // keeping the last entry's.
    const bool Da = tblRV.Active() && !tblRV.IsEmpty();
    auto Text = [&](const QString& Feld) { return Da ? tblRV.FieldByName(Feld).AsString() : QString(); };
    Beschreibung->setPlainText(Text(QStringLiteral("Beschreibung")));
    Praxis->setPlainText(Text(QStringLiteral("Praxis")));
    Labor->setPlainText(Text(QStringLiteral("Labor")));
    const QList<int> Zaehne = ObereZaehne();
    for (int i = 0; i < Zaehne.size(); ++i) {
        Kreuz->item(0, i)->setText(Text(QString::number(Zaehne[i]) + QLatin1Char('b')).toLower());
        Kreuz->item(1, i)->setText(Text(QString::number(Zaehne[i]) + QLatin1Char('r')).toLower());
    }
    // Each picture field is paired with its label. A failure in one is caught inside the loop, so
    // the other picture is still shown.
    for (auto [Feld, Ziel] : {std::pair{"BefundBild", BefundBild}, std::pair{"RVBild", RVBild}}) {
        // Cleared before anything can fail, so that the previous entry's picture never stays
        // beside the new texts.
        Ziel->clear();
        if (!Da)
            continue;
        try {
            const TBitmap Bild = DecodeBlobPicture(tblRV.FieldByName(QLatin1String(Feld)).Value().toByteArray(), QLatin1String(Feld));
            // The picture is fitted into the 120 by 90 label without distortion: one of 240 by 90
            // becomes 120 by 45.
            if (!Bild.Image().isNull())
                Ziel->setPixmap(QPixmap::fromImage(Bild.Image()).scaled(Ziel->size(), Qt::KeepAspectRatio));
        } catch (const std::exception&) {
            // An unreadable picture leaves its place empty.
        }
    }
}

void TfrmRVSuchen::OKBtnClick()
{
    // Without a calling dataset there is nothing to position, and OK simply closes with mrOk.
    if (Aufrufer) {
        // With no entry to take, the window beeps and closes as cancelled, and the caller's
        // dataset stays where it was.
        if (!tblRV.Active() || tblRV.IsEmpty()) {
            MessageBeep(TBeepKind::Warning);
            SetModalResult(mrCancel);
            return;
        }
        // A record just being inserted is dropped before the move, so that choosing an entry
        // leaves no half-filled one behind.
        if (Aufrufer->State() == dsInsert)
            Aufrufer->Cancel();
        // The entry is found by its number, not by its position, so the two datasets may be sorted
        // differently.
        Aufrufer->Locate(QStringLiteral("Nummer"), tblRV.FieldByName(QStringLiteral("Nummer")).Value(), 0);
    }
    SetModalResult(mrOk);
}

void TfrmRVSuchen::AbbruchClick()
{
    SetModalResult(mrCancel);
}

int ShowRVCatalogue(TfrmRVSuchen& Fenster, TDataSet* Tabelle)
{
    // Set before the window is shown, because OKBtnClick reads it while ShowModal is still
    // running. Null is allowed and means that the catalogue is only browsed.
    Fenster.Aufrufer = Tabelle;
    return Fenster.ShowModal();
}
