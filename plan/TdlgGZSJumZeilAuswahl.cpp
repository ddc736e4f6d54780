/*
 * Lets the user pick from the article lines stored for one jumbo and cost bearer. The constructor
 * builds a temporary table from the fields of the line table and ties the grid to it; Fuellen then
 * copies the matching lines in and marks them all. Execute fills first and shows afterwards,
 * because FormShow sizes the window by the number of copied rows. Marks live in the grid's
 * selection, and AnzahlMarkiert follows it through the selection signal and the toggle button.
 * MarkierteZeilen hands out bookmarks from the grid, so the dialog has to outlive their use.
 */
#include "plan/TdlgGZSJumZeilAuswahl.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "platform/help/HelpService.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

int JumZeilAuswahlHoehe(int Zeilen, int ZeilenHoehe, int KopfHoehe, int PanelHoehe, int Rahmen,
                        int BildschirmHoehe)
{
    const int Hoehe = Zeilen * ZeilenHoehe + KopfHoehe + PanelHoehe + Rahmen;
    // The limit applies to the whole window, frame included. With rows of 17, a head of 22, a
    // panel of 40 and a frame of 30 on a screen of 768, 10 lines give 262, while 50 lines would
    // give 942 and are held at 744; the grid then has to scroll.
    return std::min(Hoehe, BildschirmHoehe - 24);
}

QString KoTrText(int Kostentraeger)
{
    switch (Kostentraeger) {
    case 0:
        return QStringLiteral("Kasse");
    case 1:
        return QStringLiteral("Kasse 2");
    default:
        break;
    }
    // Private bearers count from 1 while their numbers start at 2, so 2 gives "Privat 1" and 6
    // gives "Privat 5". A negative number or one above 6 gives an empty text.
    return Kostentraeger >= 2 && Kostentraeger <= 6 ? QStringLiteral("Privat %1").arg(Kostentraeger - 1) : QString();
}

TdlgGZSJumZeilAuswahl::TdlgGZSJumZeilAuswahl(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("dlgGZSJumZeilAuswahl"));
    setWindowTitle(QStringLiteral("Wählen Sie die gewünschten Artikel"));
    HelpContext = 254;

    tblJumZeil.Name = QStringLiteral("tblJumZeil");
    tblJumZeil.SetDatabaseName(QStringLiteral("VozevaRaved"));
    tblJumZeil.SetTableName(QStringLiteral("GZSJUMZEIL.DB"));
    // Fuellen ranges over the first two fields of this index, so the lines of one jumbo and bearer
    // come out ordered by Liste and then Nummer.
    tblJumZeil.SetIndexFieldNames(QStringLiteral("Jumbo;KoTr;Liste;Nummer"));
    tblArtikel.Name = QStringLiteral("tblArtikel");
    tblArtikel.SetDatabaseName(QStringLiteral("VozevaRaved"));
    tblArtikel.SetTableName(QStringLiteral("ARTIKEL.DB"));
    // The look-up in OnCalcFields passes its key values in this field order.
    tblArtikel.SetIndexFieldNames(QStringLiteral("Liste;Nummer"));
    tblJumZeil.Open();
    tblArtikel.Open();

    // The selection rows hold every field of the lines under its own name.
    tblAuswahl.Name = QStringLiteral("tblAuswahl");
    tblAuswahl.SetDatabaseName(QStringLiteral("DuzozeZevu"));
    tblAuswahl.SetTableName(QStringLiteral("JumZeilWahl.DB"));
    tblAuswahl.Exclusive = true;
    tblAuswahl.AddDataField(QStringLiteral("Counter"), ftAutoInc);
    // Takes the fields from tblJumZeil, so a field added there is carried along without a change
    // here. Counter is left out because the selection table numbers its own rows with the field
    // added above. The loop needs tblJumZeil open and has to finish before tblAuswahl is opened.
    for (int i = 0; i < tblJumZeil.FieldCount(); ++i) {
        const TField& F = tblJumZeil.Fields(i);
        if (F.FieldName().compare(QLatin1String("Counter"), Qt::CaseInsensitive) != 0)
            tblAuswahl.AddDataField(F.FieldName(), F.DataType(), F.Size());
    }
    tblAuswahl.AddCalcField(QStringLiteral("Bezeichnung"), ftString, 60);
    tblAuswahl.AddCalcField(QStringLiteral("KoTrText"), ftString, 10);
    // Works out the two display columns from the row itself: Liste and Nummer find the article's
    // name, Kostentraeger gives the bearer's text. A line whose article is missing stays in the
    // list with a substitute text.
    tblAuswahl.OnCalcFields = [this](TDataSet& D) {
        const bool Da = tblArtikel.Active() &&
                        tblArtikel.FindKey({D.FieldByName(QStringLiteral("Liste")).AsInteger(),
                                            D.FieldByName(QStringLiteral("Nummer")).AsString()});
        D.FieldByName(QStringLiteral("Bezeichnung"))
            .SetAsString(Da ? tblArtikel.FieldByName(QStringLiteral("Bezeichnung")).AsString()
                            : QStringLiteral("Artikel nicht gefunden"));
        D.FieldByName(QStringLiteral("KoTrText"))
            .SetAsString(KoTrText(D.FieldByName(QStringLiteral("Kostentraeger")).AsInteger()));
    };
    tblAuswahl.Open();
    dsAuswahl.SetDataSet(&tblAuswahl);

    grdJumZeilWahl = new TDBGrid(this);
    grdJumZeilWahl->setObjectName(QStringLiteral("grdJumZeilWahl"));
    grdJumZeilWahl->setToolTip(QStringLiteral("Datensatz wählen: Maustaste/Space"));
    grdJumZeilWahl->SetDataSource(&dsAuswahl);
    grdJumZeilWahl->SetSelected({QStringLiteral("Nummer\t10"), QStringLiteral("Bezeichnung\t44"),
                                 QStringLiteral("KoTrText\t10\tPrivat"), QStringLiteral("Teleskop\t4\tMKV")});
    for (const char* Feld : {"Nummer", "Bezeichnung", "KoTrText", "Teleskop"})
        grdJumZeilWahl->SetTitleAlignment(QLatin1String(Feld), taLeftJustify);
    grdJumZeilWahl->SetReadOnly(true);
    grdJumZeilWahl->SetMultiSelect(true);
    // A plain click or Space toggles the current row's mark and a move keeps
    // the others; the grid's usual extended selection would leave only the
    // clicked row marked.
    grdJumZeilWahl->setSelectionMode(QAbstractItemView::MultiSelection);
    grdJumZeilWahl->verticalHeader()->hide();
    // Marks changed by mouse or keyboard reach the count through this signal.
    connect(grdJumZeilWahl->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { AuswahlGezaehlt(); });

    pnlKnoepfe = new QWidget(this);
    btnAuswahl = new QPushButton(QStringLiteral("&Auswahl aufheben"), pnlKnoepfe);
    btnAuswahl->setObjectName(QStringLiteral("btnAuswahl"));
    btnAuswahl->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    btnOK = new QPushButton(QStringLiteral("OK"), pnlKnoepfe);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), pnlKnoepfe);
    btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), pnlKnoepfe);
    // Keeps Enter from pressing a button merely because it has the focus or comes first in the
    // dialog.
    for (QPushButton* B : {btnAuswahl, btnOK, btnCancel, btnHilfe})
        B->setAutoDefault(false);
    connect(btnAuswahl, &QPushButton::clicked, this, [this] { btnAuswahlClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { HelpService().ShowContext(HelpContext); });
    auto* Knoepfe = new QHBoxLayout(pnlKnoepfe);
    Knoepfe->addWidget(btnAuswahl);
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnOK);
    Knoepfe->addWidget(btnCancel);
    Knoepfe->addWidget(btnHilfe);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(grdJumZeilWahl, 1);
    Layout->addWidget(pnlKnoepfe);
}

TdlgGZSJumZeilAuswahl::~TdlgGZSJumZeilAuswahl()
{
    // The grid is a child widget and is deleted only by the base class, after the member tables
    // and dsAuswahl are gone. Detaching it here keeps it from reaching into destroyed members.
    grdJumZeilWahl->SetDataSource(nullptr);
    dsAuswahl.SetDataSet(nullptr);
}

void TdlgGZSJumZeilAuswahl::Fuellen(int Jumbo, int KoTr)
{
    // Both ends of the range are the same pair, so exactly the lines of this jumbo and bearer
    // remain, whatever their Liste and Nummer.
    tblJumZeil.SetRange({Jumbo, KoTr}, {Jumbo, KoTr});
    tblJumZeil.Refresh();
    // The grid stays still while rows are appended and catches up once at EnableControls; marking
    // all has to wait until then.
    tblAuswahl.DisableControls();
    for (tblJumZeil.First(); !tblJumZeil.Eof(); tblJumZeil.Next()) {
        tblAuswahl.Append();
        for (int i = 0; i < tblJumZeil.FieldCount(); ++i) {
            const TField& F = tblJumZeil.Fields(i);
            if (F.FieldName().compare(QLatin1String("Counter"), Qt::CaseInsensitive) == 0)
                continue;
            // Fields are matched by name, not by position, since the selection table has its own
            // Counter and extra calculated columns.
            if (TField* Ziel = tblAuswahl.FindField(F.FieldName()))
                Ziel->SetValue(F.Value());
        }
        tblAuswahl.Post();
    }
    tblAuswahl.EnableControls();
    tblAuswahl.First();
    grdJumZeilWahl->SelectAll();
    AnzahlMarkiert = tblAuswahl.RecordCount();
}

bool TdlgGZSJumZeilAuswahl::Execute(int Jumbo, int KoTr)
{
    Fuellen(Jumbo, KoTr);
    return ShowModal() == mrOk;
}

void TdlgGZSJumZeilAuswahl::AuswahlGezaehlt()
{
    AnzahlMarkiert = int(grdJumZeilWahl->selectionModel()->selectedRows().size());
}

void TdlgGZSJumZeilAuswahl::btnAuswahlClick()
{
    // The label itself holds what the next click does. Its text must match the one set in the
    // constructor and in the other branch exactly, or the click would mark everything instead.
    if (btnAuswahl->text() == QLatin1String("&Auswahl aufheben")) {
        grdJumZeilWahl->UnselectAll();
        AnzahlMarkiert = 0;
        btnAuswahl->setText(QStringLiteral("&Alles markieren"));
        btnAuswahl->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    } else {
        grdJumZeilWahl->SelectAll();
        AnzahlMarkiert = tblAuswahl.RecordCount();
        btnAuswahl->setText(QStringLiteral("&Auswahl aufheben"));
        btnAuswahl->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    }
}

std::vector<TBookmark> TdlgGZSJumZeilAuswahl::MarkierteZeilen() const
{
    return grdJumZeilWahl->SelectedBookmarks();
}

void TdlgGZSJumZeilAuswahl::FormShow()
{
    const QScreen* S = screen() ? screen() : QGuiApplication::primaryScreen();
    const int Bildschirm = S ? S->geometry().height() : 768;
    const int Rahmen = frameGeometry().height() - height();
    // The grid's own row and title heights: the font here is not the class
    // library's, and 17 pixels a row would hide the last line behind the
    // panel.
    TDBGrid& G = *grdJumZeilWahl;
    const int GitterRahmen = 2 * G.frameWidth();
    const int Hoehe = JumZeilAuswahlHoehe(tblAuswahl.RecordCount(), G.verticalHeader()->defaultSectionSize(),
                                          G.horizontalHeader()->height() + GitterRahmen,
                                          pnlKnoepfe->sizeHint().height(), Rahmen, Bildschirm);
    // Wide enough for all four columns, with room for the scroll bar that a
    // list taller than the screen needs.
    const int Breite = G.horizontalHeader()->length() + GitterRahmen + G.verticalScrollBar()->sizeHint().width();
    // Hoehe covers the whole window but resize takes the size without the frame, so the frame is
    // taken off again. The width only grows: a window already wider than its columns keeps its
    // width.
    resize(std::max(width(), Breite), Hoehe - Rahmen);
}
