/*
 * Builds and runs two pages of the symbol editor, one for a symbol's pictures and its references
 * to other symbols' graphics, one for the pictures of defect groups. Both fill 32 tooth images
 * from the pictures of 16 storage teeth, and both keep the selected tooth in the form, from which
 * the side picture is drawn. Loaded top views and jaw pictures wait in the form's Draufsichten for
 * the symbol's save, while side pictures and defect pictures are posted at once. On the symbol
 * page the constructor makes and connects the controls, Erstellt fills the lists, and
 * Aktualisieren draws the pictures.
 */
#include "catalogue/SymbolSeiten.h"

#include "catalogue/KatalogCheck.h"
#include "catalogue/KatalogRahmen.h"
#include "catalogue/TfrmGzsGrafik.h"
#include "catalogue/TfrmSymbole.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXImage.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/GZSAnsicht.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "platform/engine/TField.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace {
const QString Counter = QStringLiteral("Counter");

// A double click on a control that has no double-click event of its own.
class TDoppelklick : public QObject {
public:
    // Parent owns the filter and deletes it. Creating it is not enough: the caller also has to
    // install it on the control to be watched.
    TDoppelklick(QObject* Parent, std::function<void()> Tun) : QObject(Parent), Tun(std::move(Tun)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
            Tun();
            // True ends the handling of this event, so the control itself does not see the double
            // click.
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> Tun;
};
const QString LinkDraufsicht = QStringLiteral("LinkDraufsicht");
const QString LinkSymbol = QStringLiteral("LinkSymbol");
const QString Daruze = QStringLiteral("Daruze");

// The teeth of the four rows as they stand on the page.
const std::array<int, 32>& BildZaehne()
{
    // Filled once, on the first call. Indexes 0 to 15 are the upper jaw from left to right
    // (18..11, 21..28), 16 to 31 the lower one (48..41, 31..38).
    static const std::array<int, 32> Z = [] {
        std::array<int, 32> A{};
        for (int i = 0; i < 8; ++i) {
            A[i] = 18 - i;
            A[8 + i] = 21 + i;
            A[16 + i] = 48 - i;
            A[24 + i] = 31 + i;
        }
        return A;
    }();
    return Z;
}

// The 32 tooth images in four half-rows, upper jaw above the lower.
void ZahnBilderBauen(QWidget* Blatt, const QString& Praefix, int X0, int Y0, std::map<int, TJXImage*>& Bilder)
{
    for (int i = 0; i < 32; ++i) {
        const int Zahn = BildZaehne()[i];
        auto* B = new TJXImage(Blatt);
        // The name is more than a label: the click handlers get the tooth back from it through
        // ZahnAusBildName, so the prefix must be one that function knows.
        B->setObjectName(Praefix + QString::number(Zahn));
        B->SetStretch(true);
        const int Spalte = i % 16, Zeile = i / 16;
        // Images of 35 pixels stand 37 apart, with 8 more between the half-rows. With X0 = 8,
        // tooth 11 (column 7) lies at 267 and tooth 21 (column 8) at 312.
        B->setGeometry(X0 + Spalte * 37 + (Spalte >= 8 ? 8 : 0), Y0 + Zeile * 39, 35, 35);
        Bilder[Zahn] = B;
    }
}

void Zeigen(TJXImage* Bild, const TBitmap& B)
{
    if (!Bild)
        return;
    // An empty bitmap clears the image, so a tooth without a picture does not go on showing the
    // one of the symbol before.
    if (B.Empty())
        Bild->Picture().Clear();
    else
        Bild->Picture().SetBitmap(B);
}

bool BlobLeer(TTable& T)
{
    const auto& F = static_cast<TBlobField&>(T.FieldByName(QStringLiteral("Symbol")));
    // A blob that was written with no bytes counts as empty, just like a null one. The side
    // picture handlers delete such a row without asking.
    return F.IsNull() || F.BlobSize() == 0;
}

void InsBearbeiten(TDataSet& D)
{
    // A row already being edited or inserted is left in its state, so this can stand before every
    // group of writes.
    if (D.State() != dsEdit && D.State() != dsInsert)
        D.Edit();
}
}  // namespace

const QString OhneDefektGruppe = QStringLiteral("Bitte erfassen oder wählen Sie zuerst eine Defekt-Gruppe.");

const std::vector<std::pair<QString, int>>& DrawAsListe()
{
    // The order is that of the list on the page, not of the numbers stored in DrawAs.
    // DraufsichtLaden tests for 2 to show the jaw picture, so that number has to stay with
    // "Kiefer".
    static const std::vector<std::pair<QString, int>> L{
        {QStringLiteral("Normaler Zahn"), 0}, {QStringLiteral("Modellguss"), 1},
        {QStringLiteral("Kiefer"), 2},        {QStringLiteral("Quadrant"), 5},
        {QStringLiteral("Freistehend"), 3},   {QStringLiteral("extracoron. Geschiebe"), 4},
        {QStringLiteral("nicht darstellen"), 100}};
    return L;
}

void TVerweisCombo::mouseReleaseEvent(QMouseEvent* E)
{
    // The base class handles the release before the handler runs. The handler gets 0, 0 for the
    // position, and every button but the right one arrives as mbLeft.
    TDBWertCombo::mouseReleaseEvent(E);
    if (OnMouseUp)
        AtControlEdge([&] { OnMouseUp(this, E->button() == Qt::RightButton ? mbRight : mbLeft, ShiftStateOf(*E), 0, 0); });
}

// One graphic reference: the field, the other one, and what the list
// remembered when it opened.
struct TSymbolSeite::Verweis {
    TVerweisCombo* Combo = nullptr;
    QString FeldName, AndererName;
    // True when the field named the symbol itself as the list opened, which makes the symbol an
    // original whose change needs a confirmation.
    bool Selbst = false;
    // The field's value when the list opened; VerweisCloseUp compares with it to see whether
    // something else was chosen.
    QVariant Vorher;
};

// ---------------------------------------------------------------------------
// Page "Symbole"

TSymbolSeite::TSymbolSeite(TfrmSymbole& AForm, QWidget* Blatt)
    : QWidget(Blatt), Form(AForm), VDraufsicht(std::make_unique<Verweis>()), VLinkSymbol(std::make_unique<Verweis>())
{
    setGeometry(0, 0, 780, 590);
    tblSeiSym.Name = QStringLiteral("tblSeiSym");
    tblSeiSym.SetDatabaseName(Daruze);
    tblSeiSym.SetTableName(QStringLiteral("GZSSEISYM.DB"));
    // The order of these fields is the order of the key values in each FindKey on this table:
    // symbol number, storage tooth, view letter.
    tblSeiSym.SetIndexFieldNames(QStringLiteral("JumSym;Zahn;Ansicht"));
    tblLinkSym.SetDatabaseName(QStringLiteral("VozevaRaved"));
    tblLinkSym.SetTableName(QStringLiteral("GZSJumSym.DB"));
    // VerweisCloseUp looks up a chosen symbol by its number alone, which needs this index. As a
    // table object of its own it can be walked for the lists without moving the symbol the form
    // stands on.
    tblLinkSym.SetIndexFieldNames(Counter);
    tblLinkSym.ReadOnly = true;
    // The controls have to exist before Verbinden, which sets handlers on them without testing for
    // null.
    Bauen(this);
    Verbinden();
}

// Defined here because Verweis is a complete type only in this file, and the unique_ptr members
// need that to delete it.
TSymbolSeite::~TSymbolSeite() = default;

void TSymbolSeite::Bauen(QWidget* Blatt)
{
    // All data controls of the page share the form's data source, so they follow the current
    // symbol together.
    TDataSource* Ds = &Form.S->dsJumSym;
    const auto Edit = [&](const QString& Feld, int X, int Y, int W) {
        auto* E = new T_DBEdit(Blatt);
        E->setGeometry(X, Y, W, 22);
        E->SetDataSource(Ds);
        E->SetDataField(Feld);
        return E;
    };
    edPlanung = Edit(QStringLiteral("Planung"), 8, 6, 70);
    edPlanung->SetReadOnly(true);
    edBeschreibung = Edit(QStringLiteral("Beschreibung"), 84, 6, 300);

    ZahnBilderBauen(Blatt, QStringLiteral("imgZahn"), 8, 36, imgZahn);
    imgKiefer = new TJXImage(Blatt);
    imgKiefer->setObjectName(QStringLiteral("imgKiefer"));
    imgKiefer->SetStretch(true);
    // The jaw picture begins at the same corner as the tooth rows. DraufsichtLaden shows one and
    // hides the other.
    imgKiefer->setGeometry(8, 36, 275, 275);
    imgKiefer->hide();

    GZSAnsicht1 = new TGZSAnsicht(Blatt);
    GZSAnsicht1->DataBaseName = Daruze;
    GZSAnsicht1->TableName = QStringLiteral("GZSSEISYM.DB");
    GZSAnsicht1->setGeometry(8, 320, 440, 230);
    const auto Knopf = [&](const QString& Text, int X) {
        auto* B = new TSpeedButton(Blatt);
        B->SetCaption(Text);
        // The common group index ties the three view buttons together, so pressing one releases
        // the others.
        B->SetGroupIndex(1);
        B->setGeometry(X, 556, 100, 24);
        return B;
    };
    sbAnsichtLinks = Knopf(QStringLiteral("Linke Seite"), 8);
    sbFrontansicht = Knopf(QStringLiteral("Frontansicht"), 112);
    sbAnsichtRechts = Knopf(QStringLiteral("Rechte Seite"), 216);
    sbFrontansicht->SetDown(true);

    stAktZahn = new QLabel(QStringLiteral("Zahn:11"), Blatt);
    stAktZahn->setGeometry(640, 36, 100, 36);
    imgSeite = new TJXImage(Blatt);
    imgSeite->setObjectName(QStringLiteral("imgSeite"));
    imgSeite->SetStretch(true);
    imgSeite->setGeometry(640, 76, 67, 67);
    imgSeite->setToolTip(QStringLiteral("Mit Doppelklick die Grafik erfassen/ändern"));

    const auto Beschriftung = [&](const QString& Text, int Y) {
        auto* L = new QLabel(Text, Blatt);
        L->setGeometry(460, Y, 170, 18);
    };
    const auto Verweisliste = [&](const QString& Feld, int Y) {
        // As wide as the longest symbol's name with its code, up to the
        // page's right edge, below the side picture.
        auto* C = new TVerweisCombo(Blatt);
        C->setGeometry(460, Y, 300, 22);
        C->SetDataSource(Ds);
        C->SetDataField(Feld);
        return C;
    };
    Beschriftung(QStringLiteral("Draufsicht:"), 126);
    luDraufsicht = Verweisliste(LinkDraufsicht, 144);
    Beschriftung(QStringLiteral("3D-Grafik:"), 166);
    luLinkSymbol = Verweisliste(LinkSymbol, 184);
    luLinkSymbol->setToolTip(QStringLiteral("Verweis auf die 3D-Grafiksymbole"));
    // Each record ties a combo to its field, so that VerweisDropDown and VerweisCloseUp can serve
    // both references.
    VDraufsicht->Combo = luDraufsicht;
    VDraufsicht->FeldName = LinkDraufsicht;
    VDraufsicht->AndererName = LinkSymbol;
    VLinkSymbol->Combo = luLinkSymbol;
    VLinkSymbol->FeldName = LinkSymbol;
    VLinkSymbol->AndererName = LinkDraufsicht;

    puDraufsicht = new QMenu(luDraufsicht);
    miDraufsichtZurueck = puDraufsicht->addAction(QStringLiteral("&Zurücksetzen"));
    puLinkSymbol = new QMenu(luLinkSymbol);
    miLinkSymbolZurueck = puLinkSymbol->addAction(QStringLiteral("&Zurücksetzen"));

    Beschriftung(QStringLiteral("Darstellen als:"), 208);
    cbDrawAs = new TDBWertCombo(Blatt);
    cbDrawAs->setGeometry(460, 226, 170, 22);
    TWertListe Werte;
    for (const auto& [Text, Wert] : DrawAsListe())
        Werte.emplace_back(Text, Wert);
    cbDrawAs->SetWerte(Werte);
    cbDrawAs->SetDataSource(Ds);
    cbDrawAs->SetDataField(QStringLiteral("DrawAs"));
    Beschriftung(QStringLiteral("Priorität:"), 252);
    edPrio = Edit(QStringLiteral("Prio"), 460, 270, 60);
    chbLegende = new TKatalogCheck(QStringLiteral("in Legende darstellen"), Blatt);
    chbLegende->setGeometry(460, 298, 200, 20);
    chbLegende->SetDataSource(Ds);
    chbLegende->SetDataField(QStringLiteral("DrawLegende"));
    chbPrimaerteil = new TKatalogCheck(QStringLiteral("Konstruktionselement"), Blatt);
    chbPrimaerteil->setGeometry(460, 320, 200, 20);
    chbPrimaerteil->SetDataSource(Ds);
    chbPrimaerteil->SetDataField(QStringLiteral("Primaerteil"));
    Beschriftung(QStringLiteral("Defekt-Gruppe:"), 346);
    luDefGru = new TDBWertCombo(Blatt);
    luDefGru->setGeometry(460, 364, 170, 22);
    luDefGru->SetDataSource(Ds);
    luDefGru->SetDataField(QStringLiteral("DefektSymbol"));
}

void TSymbolSeite::Verbinden()
{
    for (auto& [Zahn, Bild] : imgZahn) {
        // A plain pointer is copied for the lambdas, since structured bindings cannot be captured
        // before C++20. Each handler thereby knows its own image.
        TJXImage* B = Bild;
        B->OnClick = [this, B](QObject*) { AtControlEdge([&] { imgZahn11Click(B); }); };
        B->OnDblClick = [this, B](QObject*) { AtControlEdge([&] { imgZahn11DblClick(B); }); };
        B->OnMouseUp = [this, B](QObject*, TMouseButton Button, TShiftState Shift, int, int) {
            AtControlEdge([&] { imgZahn11MouseUp(B, Button, Shift); });
        };
    }
    imgKiefer->OnDblClick = [this](QObject*) { AtControlEdge([&] { imgKieferDblClick(); }); };
    imgSeite->OnDblClick = [this](QObject*) { AtControlEdge([&] { imgSeiteDblClick(); }); };
    // The tooth's caption above the side picture opens it as the picture does.
    stAktZahn->installEventFilter(new TDoppelklick(stAktZahn, [this] { AtControlEdge([&] { imgSeiteDblClick(); }); }));
    sbAnsichtLinks->OnClick = [this](QObject*) { AtControlEdge([&] { sbAnsichtLinksClick(); }); };
    sbFrontansicht->OnClick = [this](QObject*) { AtControlEdge([&] { sbFrontansichtClick(); }); };
    sbAnsichtRechts->OnClick = [this](QObject*) { AtControlEdge([&] { sbAnsichtRechtsClick(); }); };
    luDraufsicht->OnDropDown = [this] { luDraufsichtDropDown(); };
    luDraufsicht->OnCloseUp = [this] { luDraufsichtCloseUp(); };
    luDraufsicht->OnMouseUp = [this](QObject*, TMouseButton B, TShiftState S, int, int) { luDraufsichtMouseUp(B, S); };
    luLinkSymbol->OnDropDown = [this] { luLinkSymbolDropDown(); };
    luLinkSymbol->OnCloseUp = [this] { luLinkSymbolCloseUp(); };
    for (TVerweisCombo* C : {luDraufsicht, luLinkSymbol}) {
        // With this policy Qt emits the signal below instead of opening a menu of its own.
        C->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(C, &QWidget::customContextMenuRequested, this, [this, C](const QPoint& P) {
            AtControlEdge([&] {
                QMenu* M = C == luDraufsicht ? puDraufsicht : puLinkSymbol;
                // The entry is enabled or disabled for the current symbol before the menu appears.
                // The position comes in the combo's coordinates and is turned into screen
                // coordinates for the menu.
                if (C == luDraufsicht)
                    puDraufsichtPopup();
                else
                    puLinkSymbolPopup();
                M->popup(C->mapToGlobal(P));
            });
        });
    }
    connect(miDraufsichtZurueck, &QAction::triggered, this, [this] { AtControlEdge([&] { miDraufsichtZurueckClick(); }); });
    connect(miLinkSymbolZurueck, &QAction::triggered, this, [this] { AtControlEdge([&] { miLinkSymbolZurueckClick(); }); });
    connect(cbDrawAs, &QComboBox::activated, this, [this] { AtControlEdge([&] { cbDrawAsChange(); }); });
}

TTable& TSymbolSeite::JumSym() const
{
    return Form.S->tblJumSym;
}

int TSymbolSeite::Feld(const QString& Name) const
{
    return JumSym().FieldByName(Name).AsInteger();
}

int TSymbolSeite::AktZahn() const
{
    return Form.AktZahn;
}

void TSymbolSeite::SetzeAktZahn(int Zahn)
{
    Form.AktZahn = Zahn;
}

QString TSymbolSeite::AnsichtBuchstabe() const
{
    // The left and the right view share the letter "R", because a left tooth is shown as its
    // mirrored storage tooth. Tooth 24 in the left view therefore uses the row for tooth 14 with
    // "R".
    return GZSAnsicht1->Ansicht() == gaFront ? QStringLiteral("F") : QStringLiteral("R");
}

void TSymbolSeite::Erstellt()
{
    // Both lookups list every symbol: the list is read once.
    VerweisListeFuellen(luDraufsicht, LinkDraufsicht, false);
    // Takes over the finished list instead of walking the table a second time. That works because
    // the unfiltered list does not depend on the field name.
    luLinkSymbol->SetWerte(luDraufsicht->Werte());
    luDefGru->FillFrom(Form.S->tblDefGruSuch, Counter, QStringLiteral("Beschreibung"), false);
    // The view, the top view and the side picture are drawn when the page is
    // shown (Aktualisieren): decoding their pictures at creation cost the
    // editor's opening more than all its tables, for a page most openings
    // never show.
    stAktZahn->setText(QStringLiteral("Zahn : ") + QString::number(AktZahn()));
}

void TSymbolSeite::AnsichtAktivieren()
{
    if (AnsichtVersucht)
        return;
    // Set before the attempt, so a failed activation is not tried again at every redraw.
    AnsichtVersucht = true;
    // The editor works even when the view's pictures or the side-view table
    // are missing; the page then shows no view, and using it reports the
    // missing file through the message service.
    try {
        GZSAnsicht1->SetActive(true);
    } catch (const std::exception&) {
    }
}

void TSymbolSeite::Aktualisieren()
{
    // Comes first because a jaw symbol sets the selected tooth back to 11, and the side picture
    // drawn next depends on that tooth.
    DraufsichtLaden();
    ZeigeSeitensymbol();
    ZeigeAnsicht();
}

// A picture loaded and not yet stored shows in place of the stored one.
void TSymbolSeite::DraufsichtLesen(int Link, int Zahn, TBitmap& B)
{
    // Zahn must be a storage tooth, since both the pending pictures and the table are keyed that
    // way. B ends up empty when neither holds a picture.
    if (const TBitmap* Neu = Form.S->Draufsichten.Bild(Link, Zahn))
        B = *Neu;
    else
        BildLesen(Form.S->tblTmpSymbole, {Link, Zahn}, B);
}

void TSymbolSeite::DraufsichtLaden()
{
    const bool Leer = !JumSym().Active() || JumSym().IsEmpty();
    const int Link = Leer ? 0 : Feld(LinkDraufsicht);
    // Remembers whose pictures are on the screen. imgZahn11DblClick files a newly loaded picture
    // under this number, even if the reference field has changed since.
    GezeigteDraufsicht = Leer ? std::nullopt : std::optional<int>(Link);
    TBitmap B;
    if (!Leer && Feld(QStringLiteral("DrawAs")) == 2) {
        for (auto& [Zahn, Bild] : imgZahn)
            Bild->hide();
        imgKiefer->show();
        // A jaw symbol has one picture, kept under tooth 11. Selecting that tooth makes the side
        // picture and the caption agree with it.
        SetzeAktZahn(11);
        ZeigeSeitensymbol();
        DraufsichtLesen(Link, 11, B);
        Zeigen(imgKiefer, B);
        return;
    }
    imgKiefer->hide();
    for (auto& [Zahn, Bild] : imgZahn)
        Bild->show();
    // Sixteen reads fill 32 images. For i = 3 the picture of 13 also appears mirrored on 23, and
    // that of 43 mirrored on 33.
    for (int i = 1; i <= 8; ++i)
        for (int Basis : {10, 40}) {
            const int Zahn = Basis + i;
            if (!Leer)
                DraufsichtLesen(Link, Zahn, B);
            else
                B = TBitmap();
            Zeigen(imgZahn[Zahn], B);
            Zeigen(imgZahn[Basis == 10 ? Zahn + 10 : Zahn - 10], Gespiegelt(B));
        }
}

void TSymbolSeite::ZeigeSeitensymbol()
{
    stAktZahn->setText(QStringLiteral("Zahn : ") + QString::number(AktZahn()));
    // Stays empty when there is no symbol or no matching row, and the image is then cleared. For
    // tooth 36 in the front view the key ends in 46 and "F", and the picture found is mirrored for
    // display.
    TBitmap B;
    if (JumSym().Active() && !JumSym().IsEmpty())
        BildLesen(tblSeiSym, {Feld(LinkSymbol), SpeicherZahn(AktZahn()), AnsichtBuchstabe()}, B);
    Zeigen(imgSeite, AlsZahnBild(B, AktZahn()));
}

void TSymbolSeite::ZeigeAnsicht()
{
    AnsichtAktivieren();
    // When activation failed there is nothing to draw on, and the rest of the page works without
    // the view.
    if (!GZSAnsicht1->GetActive())
        return;
    // Cleared before the test for an empty table, so the last symbol does not remain in the view
    // when there is none to show.
    GZSAnsicht1->ClearSymbols();
    if (!JumSym().Active() || JumSym().IsEmpty())
        return;
    const int Link = Feld(LinkSymbol);
    switch (GZSAnsicht1->Ansicht()) {
    case gaFront:
        // The front view takes all four quadrants and adds the teeth from the back (18, 28, 38,
        // 48) to the middle (11, 21, 31, 41). The side views below add theirs the other way round.
        for (int n = 8; n >= 1; --n)
            for (int Q : {10, 20, 30, 40})
                GZSAnsicht1->AddSymbol(Q + n, Link);
        break;
    case gaRechts:
        // The right view holds quadrants 1 and 4, the left view 2 and 3.
        for (int i = 1; i <= 8; ++i) {
            GZSAnsicht1->AddSymbol(10 + i, Link);
            GZSAnsicht1->AddSymbol(40 + i, Link);
        }
        break;
    case gaLinks:
        for (int i = 1; i <= 8; ++i) {
            GZSAnsicht1->AddSymbol(20 + i, Link);
            GZSAnsicht1->AddSymbol(30 + i, Link);
        }
        break;
    default: break;
    }
}

void TSymbolSeite::imgZahn11Click(TJXImage* Sender)
{
    // The selection has to be set first, since ZeigeSeitensymbol reads the tooth from the form and
    // not from the image clicked.
    SetzeAktZahn(ZahnAusBildName(Sender->objectName()));
    ZeigeSeitensymbol();
}

void TSymbolSeite::imgZahn11DblClick(TJXImage* Sender)
{
    const int Zahn = ZahnAusBildName(Sender->objectName());
    SetzeAktZahn(Zahn);
    od.Title = QStringLiteral("Symbol Zahn[%1]").arg(Zahn);
    // The proposed name carries the storage tooth: with the code "AB" and tooth 26 it is
    // "AB16.bmp".
    od.FileName = SymbolDateiVorschlag(JumSym().FieldByName(QStringLiteral("Planung")).AsString(), Zahn);
    if (!od.Execute(this))
        return;
    TBitmap Geladen;
    Geladen.LoadFromFile(od.FileName);
    // The picture goes to the symbol whose pictures the page shows, and
    // waits for the symbol's save: "Nein" to the close question drops it.
    const int Speicher = SpeicherZahn(Zahn);
    const int Link = GezeigteDraufsicht ? *GezeigteDraufsicht : Feld(LinkDraufsicht);
    // The file is expected to look as the clicked tooth shows it. For quadrants 2 and 3 it is
    // turned round, because the storage tooth keeps the mirrored form.
    const TBitmap Gespeichert = SpiegelZahn(Zahn) ? Gespiegelt(Geladen) : Geladen;
    Form.S->SymbolBearbeiten();
    // The cost bearer is used only if the save has to make the row; an existing row keeps its own.
    Form.S->Draufsichten.Merken(Link, Speicher, Gespeichert, Feld(QStringLiteral("KoTr")));
    Zeigen(Sender, Geladen);
    // Both images of the pair are brought up to date without a reload. A file for 26 also changes
    // 16, one for 14 changes 24, and one for 44 changes 34.
    if (SpiegelZahn(Zahn))
        Zeigen(imgZahn[Speicher], Gespeichert);
    else
        Zeigen(imgZahn[Zahn < 20 ? Zahn + 10 : Zahn - 10], Gespiegelt(Geladen));
}

void TSymbolSeite::imgZahn11MouseUp(TJXImage* Sender, TMouseButton Button, TShiftState Shift)
{
    if (Button == mbRight) {
        // A right click is a short way to the side picture's dialog. imgSeiteDblClick works on the
        // selected tooth, so the tooth is switched before the call.
        SetzeAktZahn(ZahnAusBildName(Sender->objectName()));
        ZeigeSeitensymbol();
        imgSeiteDblClick();
    } else if (Button == mbLeft && Shift.testFlag(ssShift) && Shift.testFlag(ssCtrl)) {
        SetzeAktZahn(ZahnAusBildName(Sender->objectName()));
        GrafikEditorOeffnen();
    }
}

void TSymbolSeite::GrafikEditorOeffnen()
{
    // A symbol whose LinkDraufsicht names another one shows that symbol's pictures, so only a
    // symbol that names itself may be opened in the editor.
    if (Feld(Counter) != Feld(LinkDraufsicht)) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(QStringLiteral("Es können nur Original-Grafiken (ohne Verweis) bearbeitet werden !"), mtWarning, mbOK);
        return;
    }
    TfrmGzsGrafik Editor(Form);
    Editor.Vorbereiten();
    // A script set here drives the editor instead of a user: the window is shown without blocking,
    // the script runs to its end, and the window is hidden again.
    if (EditorSkript) {
        Editor.show();
        EditorSkript(Editor);
        Editor.hide();
    } else {
        Editor.ShowModal();
    }
}

void TSymbolSeite::imgKieferDblClick()
{
    if (!od.Execute(this))
        return;
    TBitmap Geladen;
    Geladen.LoadFromFile(od.FileName);
    Zeigen(imgKiefer, Geladen);
    // Stored under the symbol's own number with the symbol's save.
    Form.S->SymbolBearbeiten();
    // Tooth 11 is the one DraufsichtLaden reads for a jaw symbol. It is a storage tooth, so
    // nothing is mirrored, and a row made for the picture gets no cost bearer.
    Form.S->Draufsichten.Merken(Feld(Counter), 11, Geladen, std::nullopt);
}

void TSymbolSeite::imgSeiteDblClick()
{
    // Tooth and view letter are read once, so the row, the title and the question below all speak
    // of the same picture.
    const int Zahn = AktZahn();
    const QString Buchstabe = AnsichtBuchstabe();
    if (!tblSeiSym.Active())
        tblSeiSym.Open();
    const int Link = Feld(LinkSymbol);
    // The row is made before the dialog opens, so that storing and deleting both find the table
    // standing on it. If the dialog is cancelled, a row just made still has an empty blob and is
    // removed again without a question.
    if (!tblSeiSym.FindKey({Link, SpeicherZahn(Zahn), Buchstabe})) {
        const TTable& Oben = Form.S->tblSymbole;
        // A new row takes its priority from the current row of tblSymbole, or 0 when that table is
        // closed or empty.
        const int Prio = Oben.Active() && !Oben.IsEmpty() ? Oben.FieldByName(QStringLiteral("Prio")).AsInteger() : 0;
        tblSeiSym.Append();
        tblSeiSym.FieldByName(QStringLiteral("JumSym")).SetAsInteger(Link);
        tblSeiSym.FieldByName(QStringLiteral("Zahn")).SetAsInteger(SpeicherZahn(Zahn));
        tblSeiSym.FieldByName(QStringLiteral("Ansicht")).SetAsString(Buchstabe);
        tblSeiSym.FieldByName(QStringLiteral("Prio")).SetAsInteger(Prio);
        tblSeiSym.Post();
    }
    od.Title = QStringLiteral("Seitensymbol Zahn[%1]").arg(Zahn);
    // Runs after success, Cancel and failure alike: it puts the title back and redraws the view,
    // whose rows may have changed.
    const auto Ende = [this] {
        od.Title = QStringLiteral("Symbol");
        ZeigeAnsicht();
    };
    try {
        if (od.Execute(this)) {
            TBitmap Geladen;
            Geladen.LoadFromFile(od.FileName);
            if (SpiegelZahn(Zahn))
                Geladen = Gespiegelt(Geladen);
            Zeigen(imgSeite, Geladen);
            // The table is browsing on the row found or posted above, so BildSpeichern opens the
            // edit itself and posts it.
            BildSpeichern(tblSeiSym, Geladen);
        } else {
            const QString Wort =
                Buchstabe == QLatin1String("F") ? QStringLiteral("Frontansicht") : QStringLiteral("Seitenansicht");
            // Cancelling the dialog is also the way to delete a picture. A row without one goes at
            // once; one with a picture goes only after "Ja", and otherwise stays unchanged.
            bool Loeschen = BlobLeer(tblSeiSym);
            if (!Loeschen) {
                MessageBeep(TBeepKind::Warning);
                Loeschen = MessageDlg(QStringLiteral("Sollen die ") + Wort + QStringLiteral("-Symbole für den Zahn: ")
                                          + QString::number(Zahn) + QLatin1Char('\r')
                                          + QStringLiteral("wirklich gelöscht werden ?"),
                                      mtConfirmation, mbYes | mbNo)
                           == mrYes;
            }
            if (Loeschen) {
                tblSeiSym.Delete();
                imgSeite->Picture().Clear();
            }
        }
    } catch (...) {
        Ende();
        throw;
    }
    Ende();
}

void TSymbolSeite::sbAnsichtLinksClick()
{
    sbAnsichtLinks->SetDown(true);
    // The view is switched before anything is drawn, since the two calls below take the view
    // letter and the teeth to show from it.
    GZSAnsicht1->SetzeAnsicht(gaLinks);
    ZeigeSeitensymbol();
    ZeigeAnsicht();
}

void TSymbolSeite::sbFrontansichtClick()
{
    sbFrontansicht->SetDown(true);
    GZSAnsicht1->SetzeAnsicht(gaFront);
    // The front view has the letter "F", so the side picture now comes from another row than in
    // the side views.
    ZeigeSeitensymbol();
    ZeigeAnsicht();
}

void TSymbolSeite::sbAnsichtRechtsClick()
{
    sbAnsichtRechts->SetDown(true);
    // Between left and right the letter stays "R": the side picture remains the same, and only the
    // teeth in the view change.
    GZSAnsicht1->SetzeAnsicht(gaRechts);
    ZeigeSeitensymbol();
    ZeigeAnsicht();
}

void TSymbolSeite::VerweisListeFuellen(TVerweisCombo* Combo, const QString& FeldName, bool NurSelbst)
{
    // A table that is already open is read again, so symbols stored since the last time appear in
    // the list.
    if (!tblLinkSym.Active())
        tblLinkSym.Open();
    else
        tblLinkSym.Refresh();
    TWertListe Werte;
    for (tblLinkSym.First(); !tblLinkSym.Eof(); tblLinkSym.Next()) {
        const int Nummer = tblLinkSym.FieldByName(Counter).AsInteger();
        // With NurSelbst only originals are offered, which keeps references from forming chains.
        // Symbol 3 that names itself is listed; symbol 7 that names 3 is not.
        if (NurSelbst && tblLinkSym.FieldByName(FeldName).AsInteger() != Nummer)
            continue;
        // The combo shows code and description, but the value it stores is the symbol's number.
        Werte.emplace_back(tblLinkSym.FieldByName(QStringLiteral("Planung")).AsString() + QStringLiteral("  ")
                               + tblLinkSym.FieldByName(QStringLiteral("Beschreibung")).AsString(),
                           Nummer);
    }
    Combo->SetWerte(Werte);
}

void TSymbolSeite::VerweisDropDown(Verweis& V)
{
    // The list is narrowed to originals just for the time it is open. The state of the field is
    // noted here for the comparison when it closes.
    VerweisListeFuellen(V.Combo, V.FeldName, true);
    V.Vorher = JumSym().FieldByName(V.FeldName).Value();
    V.Selbst = Feld(V.FeldName) == Feld(Counter);
}

void TSymbolSeite::VerweisCloseUp(Verweis& V)
{
    // The full list returns before anything else, so the closed combo has a text for symbols the
    // narrowed list left out. This also leaves tblLinkSym open for the lookup below.
    VerweisListeFuellen(V.Combo, V.FeldName, false);
    const QVariant Neu = JumSym().FieldByName(V.FeldName).Value();
    if (Neu == V.Vorher)
        return;
    // The symbol was an original until now, and other symbols may show its graphics, hence the
    // question.
    if (V.Selbst) {
        if (MessageDlg(QStringLiteral("Wollen Sie wirklich die Grafiken dieses Referenzjumbos ändern?"), mtConfirmation,
                       mbYesNoCancel)
            != mrYes) {
            InsBearbeiten(JumSym());
            // "Nein" and "Abbrechen" both put the symbol's own number back, which is the value the
            // field had when the list opened.
            JumSym().FieldByName(V.FeldName).SetAsInteger(Feld(Counter));
            return;
        }
        InsBearbeiten(JumSym());
        // Marks an original that became a reference. VerweisZurueck takes the mark away once both
        // references name the symbol itself again.
        JumSym().FieldByName(QStringLiteral("ExportFlag")).SetAsBoolean(true);
    }
    auto& Eigenes = static_cast<TBlobField&>(JumSym().FieldByName(QStringLiteral("SymPlan")));
    // The plan picture is copied from the referenced symbol only if this one has none; an existing
    // one is not overwritten.
    if (Eigenes.IsNull() || Eigenes.BlobSize() == 0) {
        if (tblLinkSym.FindKey({Neu})) {
            auto& Fremdes = static_cast<TBlobField&>(tblLinkSym.FieldByName(QStringLiteral("SymPlan")));
            if (!Fremdes.IsNull() && Fremdes.BlobSize() > 0) {
                InsBearbeiten(JumSym());
                Eigenes.SetBytes(Fremdes.Bytes());
            }
        }
    }
    // Each reference feeds its own pictures: LinkDraufsicht the tooth rows or the jaw, LinkSymbol
    // the view and the side picture. Only the affected part is drawn again.
    if (V.FeldName == LinkDraufsicht) {
        DraufsichtLaden();
    } else {
        ZeigeAnsicht();
        ZeigeSeitensymbol();
    }
}

void TSymbolSeite::luDraufsichtDropDown()
{
    VerweisDropDown(*VDraufsicht);
}

void TSymbolSeite::luDraufsichtCloseUp()
{
    VerweisCloseUp(*VDraufsicht);
}

void TSymbolSeite::luLinkSymbolDropDown()
{
    VerweisDropDown(*VLinkSymbol);
}

void TSymbolSeite::luLinkSymbolCloseUp()
{
    VerweisCloseUp(*VLinkSymbol);
}

void TSymbolSeite::puDraufsichtPopup()
{
    // Resetting makes sense only while the field names another symbol.
    miDraufsichtZurueck->setEnabled(Feld(LinkDraufsicht) != Feld(Counter));
}

void TSymbolSeite::puLinkSymbolPopup()
{
    miLinkSymbolZurueck->setEnabled(Feld(LinkSymbol) != Feld(Counter));
}

void TSymbolSeite::VerweisZurueck(const QString& FeldName, const QString& AndererName)
{
    InsBearbeiten(JumSym());
    const int Eigen = Feld(Counter);
    JumSym().FieldByName(FeldName).SetAsInteger(Eigen);
    // The mark goes only when the other reference names the symbol itself too. If symbol 12 resets
    // its top view while its LinkSymbol is still 5, ExportFlag stays as it is.
    if (Feld(AndererName) == Eigen)
        JumSym().FieldByName(QStringLiteral("ExportFlag")).SetAsBoolean(false);
    // The page shows the pictures the reference names now.
    if (FeldName == LinkDraufsicht)
        DraufsichtLaden();
    else {
        ZeigeAnsicht();
        ZeigeSeitensymbol();
    }
}

void TSymbolSeite::miDraufsichtZurueckClick()
{
    VerweisZurueck(LinkDraufsicht, LinkSymbol);
}

void TSymbolSeite::miLinkSymbolZurueckClick()
{
    VerweisZurueck(LinkSymbol, LinkDraufsicht);
}

void TSymbolSeite::luDraufsichtMouseUp(TMouseButton Button, TShiftState Shift)
{
    // Ctrl with the left button is a shortcut for resetting the top-view reference; other releases
    // have no further effect here.
    if (Button != mbLeft || !Shift.testFlag(ssCtrl))
        return;
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Sollen die Grafik-Verweise wirklich zurückgesetzt werden ?"), mtConfirmation,
                   mbYes | mbNo)
        != mrYes)
        return;
    InsBearbeiten(JumSym());
    JumSym().FieldByName(LinkDraufsicht).SetAsInteger(Feld(Counter));
    DraufsichtLaden();
    ZeigeAnsicht();
    ZeigeSeitensymbol();
}

void TSymbolSeite::cbDrawAsChange()
{
    // DrawAs decides between the jaw picture and the tooth rows, so the whole page is drawn again.
    Aktualisieren();
}

// ---------------------------------------------------------------------------
// Page "Defekt-Symbole"

TDefektSeite::TDefektSeite(TfrmSymbole& AForm, QWidget* Blatt) : QWidget(Blatt), Form(AForm)
{
    setGeometry(0, 0, 780, 590);
    dsDefGru.SetDataSet(&Form.S->tblDefGru);
    wwDBGrid10 = new TDBGrid(this);
    wwDBGrid10->setGeometry(8, 8, 300, 200);
    wwDBGrid10->SetDataSource(&dsDefGru);
    // Each entry gives field, width and heading, separated by tabs.
    wwDBGrid10->SetSelected({QStringLiteral("Counter\t6\tNummer"), QStringLiteral("Beschreibung\t30\tBezeichnung")});
    ZahnBilderBauen(this, QStringLiteral("imgDef"), 8, 220, imgDef);
    stDefAktZahn = new QLabel(QStringLiteral("Zahn:11"), this);
    stDefAktZahn->setGeometry(640, 220, 100, 36);
    imgDefSeite = new TJXImage(this);
    imgDefSeite->setObjectName(QStringLiteral("imgDefSeite"));
    imgDefSeite->SetStretch(true);
    imgDefSeite->setGeometry(640, 260, 67, 67);
    const auto Knopf = [&](int X) {
        auto* B = new TSpeedButton(this);
        B->SetGroupIndex(1);
        B->setGeometry(X, 340, 60, 24);
        // The view buttons stay hidden, as this page reads and stores side pictures under the
        // letter "F" alone.
        B->hide();
        return B;
    };
    sbDefLeft = Knopf(560);
    sbDefFront = Knopf(624);
    sbDefRight = Knopf(688);
    sbDefFront->SetDown(true);

    for (auto& [Zahn, Bild] : imgDef) {
        TJXImage* B = Bild;
        B->OnClick = [this, B](QObject*) { AtControlEdge([&] { imgDef18Click(B); }); };
        B->OnDblClick = [this, B](QObject*) { AtControlEdge([&] { imgDef18DblClick(B); }); };
        B->OnMouseUp = [this, B](QObject*, TMouseButton Button, TShiftState Shift, int, int) {
            AtControlEdge([&] { imgDef18MouseUp(B, Button, Shift); });
        };
    }
    imgDefSeite->OnDblClick = [this](QObject*) { AtControlEdge([&] { imgDefSeiteDblClick(); }); };
    dsDefGru.OnDataChange = [this](TDataSource&, const TField* F) {
        // A null field means the change is not limited to one field, as when another group is
        // selected. Typing in a single field thus does not reload all the pictures.
        if (!F)
            AtControlEdge([&] {
                ZeigeDefektSymbole();
                ZeigeDefektSeitensymbol();
            });
    };
}

void DefektGruppenNummern(TfrmSymbole& Form)
{
    for (TCounterTable* T : {&Form.S->tblDefGru, &Form.S->tblDefGruSuch}) {
        // The handler runs whenever a record is added later, so Form has to live as long as the
        // tables can call it. Whether the page exists is asked at that moment, not when the
        // handler is set.
        T->OnNewRecord = [&Form, T](TDataSet& D) {
            // While the editor has the page "Defekt-Symbole" the number
            // counts over the search view, as the page's own new groups do.
            TCounterTable& Basis = Form.Seite(ksDefektSymbole) ? Form.S->tblDefGruSuch : *T;
            D.FieldByName(Counter).SetAsInteger(TCounterTable::HighestPlusOne(Basis, 1));
        };
        // A number taken meanwhile by another station is replaced by the next free one.
        T->NumberFromTable(1);
    }
}

TDefektSeite::~TDefektSeite() = default;

int TDefektSeite::Gruppe() const
{
    const TTable& T = Form.S->tblDefGru;
    // Without a group the result is 0, for which no picture row is found, so the images are
    // cleared.
    return T.Active() && !T.IsEmpty() ? T.FieldByName(Counter).AsInteger() : 0;
}

void TDefektSeite::ZeigeDefektSymbole()
{
    TTable& T = Form.S->tblDefSym;
    // With the table closed the images are left as they are; this method does not open it.
    if (!T.Active())
        return;
    const int G = Gruppe();
    TBitmap B;
    for (int i = 1; i <= 8; ++i)
        for (int Basis : {10, 40}) {
            const int Zahn = Basis + i;
            // B is emptied for each tooth that has no row, so pictures of the group shown before
            // disappear from both images of the pair.
            BildLesen(T, {G, Zahn}, B);
            Zeigen(imgDef[Zahn], B);
            Zeigen(imgDef[Basis == 10 ? Zahn + 10 : Zahn - 10], Gespiegelt(B));
        }
}

void TDefektSeite::ZeigeDefektSeitensymbol()
{
    const int Zahn = Form.AktDefektZahn;
    stDefAktZahn->setText(QStringLiteral("Zahn : ") + QString::number(Zahn));
    TBitmap B;
    // BildLesen opens the table if needed. Tooth 22 is looked up as 12 and mirrored for display.
    BildLesen(Form.S->tblDefSei, {Gruppe(), SpeicherZahn(Zahn), QStringLiteral("F")}, B);
    Zeigen(imgDefSeite, AlsZahnBild(B, Zahn));
}

void TDefektSeite::imgDef18Click(TJXImage* Sender)
{
    Form.AktDefektZahn = ZahnAusBildName(Sender->objectName());
    ZeigeDefektSeitensymbol();
}

// The pictures belong to a defect group that is stored: without one they
// would land under the number 0, which no group has.
std::optional<int> TDefektSeite::GruppeFuerBilder()
{
    TTable& T = Form.S->tblDefGru;
    // A group still being entered is posted first, so its number is fixed before a picture refers
    // to it. If the post throws, no picture is stored.
    if (T.Active() && (T.State() == dsInsert || T.State() == dsEdit))
        T.Post();
    if (!T.Active() || T.IsEmpty()) {
        MessageBeep(TBeepKind::Warning);
        MessageDlg(OhneDefektGruppe, mtWarning, mbOK);
        // The user has already had the message, so callers simply return on an empty result.
        return std::nullopt;
    }
    return T.FieldByName(Counter).AsInteger();
}

void TDefektSeite::imgDef18DblClick(TJXImage* Sender)
{
    const int Zahn = ZahnAusBildName(Sender->objectName());
    Form.AktDefektZahn = Zahn;
    // Asked before the file dialog, so nobody picks a file that has no group to go to.
    const std::optional<int> DefGruppe = GruppeFuerBilder();
    if (!DefGruppe)
        return;
    od.Title = QStringLiteral("Defekt-Symbol Zahn[%1]").arg(Zahn);
    // For tooth 35 the proposal is "Def45.bmp", again named after the storage tooth.
    od.FileName = DefektDateiVorschlag(Zahn);
    if (!od.Execute(this))
        return;
    TBitmap Geladen;
    Geladen.LoadFromFile(od.FileName);
    Zeigen(Sender, Geladen);
    const int Speicher = SpeicherZahn(Zahn);
    const int G = *DefGruppe;
    TTable& T = Form.S->tblDefSym;
    if (!T.Active())
        T.Open();
    // Unlike the top views of a symbol, this picture does not wait for a save. The key row is
    // posted at once, and BildSpeichern then edits it.
    if (!T.FindKey({G, Speicher})) {
        T.Append();
        // In the defect tables the column JumSym holds the number of the defect group.
        T.FieldByName(QStringLiteral("JumSym")).SetAsInteger(G);
        T.FieldByName(QStringLiteral("Zahn")).SetAsInteger(Speicher);
        T.Post();
    }
    // A file for tooth 22 is stored mirrored under 12 and shown there that way. A file for 12 is
    // stored as loaded, and 22 gets the mirrored copy.
    if (SpiegelZahn(Zahn)) {
        const TBitmap Gespeichert = Gespiegelt(Geladen);
        BildSpeichern(T, Gespeichert);
        Zeigen(imgDef[Speicher], Gespeichert);
    } else {
        BildSpeichern(T, Geladen);
        Zeigen(imgDef[Zahn < 20 ? Zahn + 10 : Zahn - 10], Gespiegelt(Geladen));
    }
}

void TDefektSeite::imgDef18MouseUp(TJXImage* Sender, TMouseButton Button, TShiftState Shift)
{
    if (Button == mbRight) {
        Form.AktDefektZahn = ZahnAusBildName(Sender->objectName());
        ZeigeDefektSeitensymbol();
        imgDefSeiteDblClick();
    } else if (Button == mbLeft && Shift.testFlag(ssShift) && Shift.testFlag(ssCtrl)) {
        // The editor is handed nothing but the form, so the tooth is set there before it is
        // created.
        Form.AktDefektZahn = ZahnAusBildName(Sender->objectName());
        TfrmGzsGrafikDef Editor(Form);
        Editor.Vorbereiten();
        if (EditorSkript) {
            Editor.show();
            EditorSkript(Editor);
            Editor.hide();
        } else {
            Editor.ShowModal();
        }
    }
}

void TDefektSeite::imgDefSeiteDblClick()
{
    const int Zahn = Form.AktDefektZahn;
    // This may post the group being entered, so it comes before the table of side pictures is
    // touched.
    const std::optional<int> DefGruppe = GruppeFuerBilder();
    if (!DefGruppe)
        return;
    TTable& T = Form.S->tblDefSei;
    if (!T.Active())
        T.Open();
    const int G = *DefGruppe;
    const QString F = QStringLiteral("F");
    // The row exists before the dialog opens, so both outcomes have a row to work on; a new one
    // left without a picture is removed on Cancel.
    if (!T.FindKey({G, SpeicherZahn(Zahn), F})) {
        T.Append();
        T.FieldByName(QStringLiteral("JumSym")).SetAsInteger(G);
        T.FieldByName(QStringLiteral("Zahn")).SetAsInteger(SpeicherZahn(Zahn));
        T.FieldByName(QStringLiteral("Ansicht")).SetAsString(F);
        T.Post();
    }
    od.Title = QStringLiteral("Defekt-Seitensymbol Zahn[%1]").arg(Zahn);
    // Only the title has to be put back, since this page has no jaw view to redraw.
    const auto Ende = [this] { od.Title = QStringLiteral("Symbol"); };
    try {
        if (od.Execute(this)) {
            TBitmap Geladen;
            Geladen.LoadFromFile(od.FileName);
            if (SpiegelZahn(Zahn))
                Geladen = Gespiegelt(Geladen);
            Zeigen(imgDefSeite, Geladen);
            BildSpeichern(T, Geladen);
        } else {
            // Here too Cancel leads to deletion: silently for an empty row, after a question for
            // one that holds a picture.
            bool Loeschen = BlobLeer(T);
            if (!Loeschen) {
                MessageBeep(TBeepKind::Warning);
                Loeschen = MessageDlg(QStringLiteral("Sollen die Frontansicht-Defekt-Symbole für den Zahn: ")
                                          + QString::number(Zahn) + QLatin1Char('\r')
                                          + QStringLiteral("wirklich gelöscht werden ?"),
                                      mtConfirmation, mbYes | mbNo)
                           == mrYes;
            }
            if (Loeschen) {
                T.Delete();
                imgDefSeite->Picture().Clear();
            }
        }
    } catch (...) {
        // The dialog object is kept between calls, so its title is restored on failure as well
        // before the exception goes on.
        Ende();
        throw;
    }
    Ende();
}
