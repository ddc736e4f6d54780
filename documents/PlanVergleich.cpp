/*
 * Puts up to four plan levels of one booking side by side, with chart picture, patient's share,
 * instalment and pro and contra texts, and prints or sends the comparison. Choosing a level lets
 * the session visit it and recalculate silently; the results are then copied into the column's
 * widgets and into Bilder. A column is thus a snapshot, which the rotation moves without
 * calculating again. Printing reads the levels back through Wert, writes the snapshots into the
 * picture record of the session's level and posts it before the report starts. A level value of
 * VergleichLeer or more marks an empty column throughout.
 */
#include "documents/PlanVergleich.h"

#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "documents/Kalkulationsdruck.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/chart/JXLeadTools.h"
#include "lib/kalvorutil/data/QVPrinterDialog.h"
#include "lib/kalvorutil/chart/ZSchemaPhoto.h"
#include "platform/help/HelpService.h"
#include "platform/imaging/BmpCodec.h"
#include "platform/imaging/PixelOps.h"
#include "plan/PlanCursor.h"
#include "plan/PlanDialoge.h"
#include "plan/PlanSitzung.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The literals are read as UTF-8, which the umlauts in the window title need.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// A lone CR separates the lines of the formula and of the column text; the stored memo text uses
// CR LF instead.
const QString CR = QStringLiteral("\r");

// Names and index fields have to be set before Open. The key values given to FindKey and SetRange
// later follow the order of the fields named here.
void Oeffnen(TTable& T, const QString& Datenbank, const QString& Tabelle, const QString& Felder)
{
    T.SetDatabaseName(Datenbank);
    T.SetTableName(Tabelle);
    T.SetIndexFieldNames(Felder);
    T.Open();
}

// The precision pads with zeros: 1 gives "01" and 12 gives "12", as the numbered fields such as
// Bild01 are spelled.
QString Zwei(int Zahl)
{
    return QString::asprintf("%.2d", Zahl);
}

// The lines of a memo text, CR LF, CR or LF ending each.
QStringList Zeilen(const QString& Text)
{
    QString T = Text;
    // CR LF goes first; replacing the single CR before it would turn one line end into two.
    // "a\r\nb\r" becomes "a\nb\n" and, after the chop, the lines "a" and "b".
    T.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (T.isEmpty())
        return {};
    // One final line end closes the last line and opens no further one. Blank lines before it are
    // kept.
    if (T.endsWith(QLatin1Char('\n')))
        T.chop(1);
    return T.split(QLatin1Char('\n'));
}

// Without the main form, an open parameter table with a record, or the field, the result is empty,
// and the amounts are shown without a currency.
QString Waehrung()
{
    if (!frmMain || !frmMain->tblParam.Active() || frmMain->tblParam.IsEmpty())
        return QString();
    const TField* F = frmMain->tblParam.FindField(S("Waehrung"));
    return F ? F->AsString() : QString();
}

// The cast gives null for a field that is no blob, so such a field counts as having no picture, as
// does a null or zero-length blob.
bool HatBild(const TField& F)
{
    const auto* Blob = dynamic_cast<const TBlobField*>(&F);
    return Blob && !Blob->IsNull() && Blob->BlobSize() > 0;
}

// Takes the term from the record tblBelege currently stands on, without searching. The fallback 0
// becomes an empty text in VergleichLaufzeitText, and the column then shows no instalment.
int BelegLaufzeit()
{
    if (!frmMain || !frmMain->tblBelege.Active() || frmMain->tblBelege.IsEmpty())
        return 0;
    const TField* F = frmMain->tblBelege.FindField(S("Laufzeit"));
    return F ? F->AsInteger() : 0;
}

}  // namespace

// The treatment plans count from level 2: level 2 gives "1.Therapieplan" and level 5 gives
// "4.Therapieplan".
QString VergleichEbenenText(int Ebene)
{
    if (Ebene <= 0)
        return S("Befund");
    if (Ebene == 1)
        return S("Regelversorgung");
    return QString::number(Ebene - 1) + S(".Therapieplan");
}

// A term above 100 carries the marker 100, which is taken off: 136 and 36 both give "36 Monate". A
// term below 1 gives no text, which callers take as "no instalment".
QString VergleichLaufzeitText(int Laufzeit)
{
    if (Laufzeit < 1)
        return QString();
    return QString::number(Laufzeit > 100 ? Laufzeit - 100 : Laufzeit) + S(" Monate");
}

// The report gets formula text and not a value, so the flag is written out as the literal True or
// False.
QString VergleichBereichFormel(bool KoFuFlag)
{
    return S("StringVar Sprache;") + CR + S("BooleanVar KoFuFlag;") + CR + S("WhilePrintingRecords;") + CR +
           S("Sprache:= \"\";") + CR + S("KoFuFlag:= ") + (KoFuFlag ? S("True") : S("False")) + S(";") + CR;
}

// Heading lines end in CR while the share lines put CR between them. Level 2 with
// "1.Therapieplan", arbeitsart "Krone", share "500,00 EUR", label "36 Monate" and rate "15,00 EUR"
// gives four lines, the last being "oder 36 Monate 15,00 EUR". The instalment line depends on its
// text, not on visibility, so EbeneZeigen must clear that text when there is no term.
QString VergleichSpaltenText(int Ebene, bool EbeneSichtbar, const QString& EbenenText, const QString& Arbeitsart,
                             bool AnteilSichtbar, const QString& Anteil, const QString& KreditLabel,
                             const QString& KreditText)
{
    QString Text;
    if (Ebene > 0) {
        if (EbeneSichtbar)
            Text += EbenenText + CR;
        if (!Arbeitsart.isEmpty())
            Text += Arbeitsart + CR;
    }
    if (AnteilSichtbar && !Anteil.isEmpty()) {
        Text += S("Patientenanteil ca. : ") + Anteil;
        if (!KreditText.isEmpty())
            Text += CR + S("oder ") + KreditLabel + S(" ") + KreditText;
    }
    return Text;
}

// A heading is added just when lines follow it, so a level without texts gives an empty memo.
QStringList VergleichMemo(const QStringList& Pro, const QStringList& Contra)
{
    QStringList Memo;
    if (!Pro.isEmpty())
        Memo << S("Pro :") << Pro;
    if (!Contra.isEmpty())
        Memo << S("Contra :") << Contra;
    return Memo;
}

// The widgets are built in arrays and then handed to the named members. SendeModus is read once
// here to decide which of the two buttons shows, so it must be set before the form is built.
TfrmPlanVergleich::TfrmPlanVergleich(TPlanSitzung& Z, QWidget* Owner) : TForm(Owner), Sitzung(Z)
{
    setObjectName(S("frmPlanVergleich"));
    setWindowTitle(S("Lösungsvorschläge vergleichen"));
    HelpContext = 77;
    resize(980, 640);

    // Returns the pointer with its own type, so a widget can be created, named and assigned in one
    // expression.
    auto Benannt = [](auto* W, const QString& Name) {
        W->setObjectName(Name);
        return W;
    };
    auto* Raster = new QGridLayout;
    QComboBox* Wahl[VergleichSpalten];
    QLabel *Titel[VergleichSpalten], *Bild[VergleichSpalten], *Anteil[VergleichSpalten], *KLabel[VergleichSpalten],
        *KText[VergleichSpalten];
    QWidget* Pat[VergleichSpalten];
    QPlainTextEdit* Memo[VergleichSpalten];
    for (int I = 0; I < VergleichSpalten; ++I) {
        const QString N = QString::number(I + 1);
        Wahl[I] = Benannt(new QComboBox(this), S("cbPlan") + N);
        Titel[I] = Benannt(new QLabel(this), S("Label") + N);
        QFont F = Titel[I]->font();
        F.setBold(true);
        Titel[I]->setFont(F);
        Bild[I] = Benannt(new QLabel(this), S("Image") + N);
        Bild[I]->setScaledContents(true);
        Bild[I]->setMinimumSize(220, 200);
        Bild[I]->setFrameShape(QFrame::Box);
        Pat[I] = Benannt(new QWidget(this), S("PanelPat") + N);
        auto* PatLayout = new QGridLayout(Pat[I]);
        PatLayout->setContentsMargins(0, 0, 0, 0);
        PatLayout->addWidget(new QLabel(S("Patientenanteil :"), Pat[I]), 0, 0);
        Anteil[I] = Benannt(new QLabel(Pat[I]), S("PanelPatant") + N);
        PatLayout->addWidget(Anteil[I], 0, 1);
        KLabel[I] = Benannt(new QLabel(Pat[I]), S("LabelKredit") + N);
        PatLayout->addWidget(KLabel[I], 1, 0);
        KText[I] = Benannt(new QLabel(Pat[I]), S("PanelKredit") + N);
        PatLayout->addWidget(KText[I], 1, 1);
        Memo[I] = Benannt(new QPlainTextEdit(this), S("MemoPlan") + N);
        Memo[I]->setReadOnly(true);
        Raster->addWidget(Wahl[I], 0, I);
        Raster->addWidget(Titel[I], 1, I);
        Raster->addWidget(Bild[I], 2, I);
        Raster->addWidget(Pat[I], 3, I);
        Raster->addWidget(Memo[I], 4, I);
        // The signal activated comes from the user's choice and not from setCurrentIndex.
        // FormCreate and Drehen can therefore set the index without starting a recalculation.
        connect(Wahl[I], QOverload<int>::of(&QComboBox::activated), this,
                [this, W = Wahl[I]](int) { AtControlEdge([this, W] { cbPlan1CloseUp(W); }); });
    }
    // Spalte reads these members, so they must be assigned before FormCreate runs at the end of
    // the constructor.
    cbPlan1 = Wahl[0], cbPlan2 = Wahl[1], cbPlan3 = Wahl[2], cbPlan4 = Wahl[3];
    Label1 = Titel[0], Label2 = Titel[1], Label3 = Titel[2], Label4 = Titel[3];
    Image1 = Bild[0], Image2 = Bild[1], Image3 = Bild[2], Image4 = Bild[3];
    PanelPat1 = Pat[0], PanelPat2 = Pat[1], PanelPat3 = Pat[2], PanelPat4 = Pat[3];
    PanelPatant1 = Anteil[0], PanelPatant2 = Anteil[1], PanelPatant3 = Anteil[2], PanelPatant4 = Anteil[3];
    LabelKredit1 = KLabel[0], LabelKredit2 = KLabel[1], LabelKredit3 = KLabel[2], LabelKredit4 = KLabel[3];
    PanelKredit1 = KText[0], PanelKredit2 = KText[1], PanelKredit3 = KText[2], PanelKredit4 = KText[3];
    MemoPlan1 = Memo[0], MemoPlan2 = Memo[1], MemoPlan3 = Memo[2], MemoPlan4 = Memo[3];

    btnROL = Benannt(new QPushButton(S("<<<<"), this), S("btnROL"));
    btnROR = Benannt(new QPushButton(S(">>>>"), this), S("btnROR"));
    btnDrucken = Benannt(new QPushButton(S("&Drucken"), this), S("btnDrucken"));
    btnSenden = Benannt(new QPushButton(S("&Senden"), this), S("btnSenden"));
    btnHelp = Benannt(new QPushButton(S("&Hilfe"), this), S("btnHelp"));
    btnCancel = Benannt(new QPushButton(S("Schliessen"), this), S("btnCancel"));
    connect(btnROL, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnROLClick(); }); });
    connect(btnROR, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnRORClick(); }); });
    connect(btnDrucken, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnDruckenClick(false); }); });
    connect(btnSenden, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnDruckenClick(true); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    btnDrucken->setVisible(!SendeModus);
    btnSenden->setVisible(SendeModus);

    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addWidget(btnROL);
    Knoepfe->addWidget(btnROR);
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnDrucken);
    Knoepfe->addWidget(btnSenden);
    Knoepfe->addWidget(btnCancel);
    Knoepfe->addWidget(btnHelp);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Raster, 1);
    Layout->addLayout(Knoepfe);

    // Comes last because it fills the widgets through Spalte and may already rotate the columns.
    FormCreate();
}

TfrmPlanVergleich::TSpalte TfrmPlanVergleich::Spalte(int I) const
{
    switch (I) {
    case 0: return {cbPlan1, Label1, Image1, PanelPat1, PanelPatant1, LabelKredit1, PanelKredit1, MemoPlan1};
    case 1: return {cbPlan2, Label2, Image2, PanelPat2, PanelPatant2, LabelKredit2, PanelKredit2, MemoPlan2};
    case 2: return {cbPlan3, Label3, Image3, PanelPat3, PanelPatant3, LabelKredit3, PanelKredit3, MemoPlan3};
    default: return {cbPlan4, Label4, Image4, PanelPat4, PanelPatant4, LabelKredit4, PanelKredit4, MemoPlan4};
    }
}

// Asks whether the widget would show once the form does. A plain isVisible would be false for all
// widgets while the constructor runs, and the rotation in FormCreate would then hide every panel
// and memo.
bool TfrmPlanVergleich::Sichtbar(const QWidget* W) const
{
    return W->isVisibleTo(this);
}

// Turns the chosen entry into its level by walking the list up to it. With the entries
// VergleichLeer, 0, 1, 3 the index 3 gives level 3; no choice at all gives 0.
int TfrmPlanVergleich::Wert(int I) const
{
    const QComboBox* C = Spalte(I).cbPlan;
    // An entry without a number counts as the one before it, 0 at first.
    int Ergebnis = 0;
    for (int K = 0; K <= C->currentIndex() && K < C->count(); ++K) {
        bool Ok = false;
        const int W = C->itemData(K).toInt(&Ok);
        if (Ok)
            Ergebnis = W;
    }
    return C->currentIndex() < 0 ? 0 : Ergebnis;
}

// Offers the levels that have planning rows, fills the columns from the left and calculates each
// one filled.
void TfrmPlanVergleich::FormCreate()
{
    TPlanSitzung& Z = Sitzung;
    const int L = std::max(Z.AktuelleEbene(), 1);
    const int Buchung = Z.GezeigteBuchung();
    QList<int> Ebenen;
    {
        TTable Planung;
        Oeffnen(Planung, Z.tblPlanSuch.DatabaseName(), Z.tblPlanSuch.TableName(), S("Buchung;PlanungNr"));
        for (int E = 1; E <= 5; ++E) {
            Planung.SetRange({Buchung, E}, {Buchung, E});
            // The current level is offered even without rows. With rows for levels 1 and 3 and
            // current level 2, the list becomes 1, 2, 3.
            if (!Planung.IsEmpty() || E == L)
                Ebenen << E;
        }
    }
    for (int I = 0; I < VergleichSpalten; ++I) {
        QComboBox* C = Spalte(I).cbPlan;
        C->clear();
        C->addItem(S("(Leer)"), VergleichLeer);
        C->addItem(VergleichEbenenText(0), 0);
        for (int E : Ebenen)
            C->addItem(VergleichEbenenText(E), E);
        C->setCurrentIndex(0);
        BildSetzen(I, QImage());
        Spalte(I).MemoPlan->setVisible(false);
        Spalte(I).PanelPat->setVisible(false);
    }
    btnDrucken->setEnabled(!Ebenen.isEmpty());
    btnSenden->setEnabled(!Ebenen.isEmpty());
    for (int I = 0; I < VergleichSpalten && I < Ebenen.size(); ++I) {
        // The entries "(Leer)" and "Befund" come before the levels, so the first level has index
        // 2. With five levels the fifth gets no column here but can be chosen from the list.
        Spalte(I).cbPlan->setCurrentIndex(2 + I);
        EbeneZeigen(I);
    }
    // With at most two levels the right half is empty; one step to the right centres them: 1, 2,
    // empty, empty becomes empty, 1, 2, empty.
    if (Wert(2) == VergleichLeer && Wert(3) == VergleichLeer)
        btnRORClick();
}

// Serves all four choices; the column is found by comparing the sender's pointer.
void TfrmPlanVergleich::cbPlan1CloseUp(QComboBox* Sender)
{
    for (int I = 0; I < VergleichSpalten; ++I)
        if (Spalte(I).cbPlan == Sender)
            EbeneZeigen(I);
}

// The image is kept in Bilder beside the label's pixmap, because rotation and printing work from
// the image. A null image clears both.
void TfrmPlanVergleich::BildSetzen(int I, const QImage& Bild)
{
    Bilder[size_t(I)] = Bild;
    Spalte(I).Image->setPixmap(Bild.isNull() ? QPixmap() : QPixmap::fromImage(Bild));
}

void TfrmPlanVergleich::EbeneZeigen(int I)
{
    TPlanSitzung& Z = Sitzung;
    const TSpalte C = Spalte(I);
    if (InBearbeitung(Z.tblBuchung))
        Z.tblBuchung.Post();
    const int Ebene = Wert(I);
    C.MemoPlan->clear();
    C.MemoPlan->setVisible(false);
    C.PanelPat->setVisible(false);
    C.PanelPatant->clear();
    C.Label->clear();
    if (Ebene < VergleichLeer)
        C.Label->setText(C.cbPlan->currentText());
    // An empty column ends here without a visit, so the session stays on the level it had.
    if (Ebene >= VergleichLeer) {
        BildSetzen(I, QImage());
        return;
    }

    const int Buchung = Z.GezeigteBuchung();
    Z.EbeneBesuchen(Ebene);
    Z.LegendeLoeschen(Buchung, Ebene, true);
    Z.ZahnschemaNeuZeichnen();
    Z.Anzeige.btnSumme.RoteSchrift = true;
    {
        // The recalculation runs silently: no material question, no cost
        // overview, no billing positions window.
        struct TZurueck {
            // The members take the old global settings when Zurueck is created, which must happen
            // before they are overwritten below. The destructor puts them back even if the
            // calculation throws, while the two session flags are set to false and not to their
            // former values.
            TPlanSitzung& Z;
            bool Matabfrage = MatabfrageZeigen;
            int Kostauf = KostaufZeigen;
            ~TZurueck()
            {
                Z.SummenVeraltet = false;
                Z.PositionenBehalten = false;
                MatabfrageZeigen = Matabfrage;
                KostaufZeigen = Kostauf;
            }
        } Zurueck{Z};
        MatabfrageZeigen = false;
        KostaufZeigen = 0;
        Z.ZaPosFensterZeigen = false;
        Z.SummenVeraltet = true;
        Z.PositionenBehalten = true;
        Z.SummenBerechnen();
    }
    // A deep copy, so that the column keeps its own picture when the next level is drawn.
    BildSetzen(I, Z.ZahnSchemaPhoto().GetBitmap().Image().copy());

    // The finding, level 0, has just a title and a picture; share, instalment and memo belong to
    // the levels from 1 on.
    if (Ebene > 0) {
        C.PanelPat->setVisible(true);
        C.MemoPlan->setVisible(true);
        QString Anteil;
        if (Z.TtblSummen.Active() && !Z.TtblSummen.IsEmpty())
            if (const TField* F = Z.TtblSummen.FindField(S("PatAnteil")))
                Anteil = F->DisplayText();
        C.PanelPatant->setText(Anteil + S(" ") + Waehrung());
        const QString Laufzeit = VergleichLaufzeitText(BelegLaufzeit());
        if (Laufzeit.isEmpty()) {
            C.LabelKredit->clear();
            // Hiding the panel is not enough: the printed column text goes by this text and would
            // otherwise carry the rate of the level shown before.
            C.PanelKredit->clear();
            C.PanelKredit->setVisible(false);
        } else {
            C.LabelKredit->setText(Laufzeit);
            C.PanelKredit->setText(Z.Anzeige.stRate.Caption + S(" ") + Waehrung());
            C.PanelKredit->setVisible(true);
        }
        QStringList Pro, Contra;
        ProContra(Ebene, Pro, Contra);
        C.MemoPlan->setPlainText(VergleichMemo(Pro, Contra).join(QLatin1Char('\n')));
    }
}

// Follows each legend row of the level to its symbol, from there through TextVerweis to the text
// record, and appends that record's lines. Rows whose symbol or text is not found are passed over.
// The lists are not cleared, so the caller hands in empty ones.
void TfrmPlanVergleich::ProContra(int Ebene, QStringList& Pro, QStringList& Contra) const
{
    TPlanSitzung& Z = Sitzung;
    TTable Legende, Symbole, Texte;
    Oeffnen(Legende, Z.tblLegende.DatabaseName(), Z.tblLegende.TableName(), S("Buchung;PlanungNr;Planung"));
    Oeffnen(Symbole, Z.tblJumSym.DatabaseName(), Z.tblJumSym.TableName(), S("Counter"));
    Oeffnen(Texte, S("Daruze"), S("GZSTexte.db"), S("Counter"));
    // The range gives the first two of the three index fields, so it holds the level's rows
    // whatever their Planung.
    Legende.SetRange({Z.GezeigteBuchung(), Ebene}, {Z.GezeigteBuchung(), Ebene});
    QList<int> Gesehen;
    for (Legende.First(); !Legende.Eof(); Legende.Next()) {
        if (!Symbole.FindKey({Legende.FieldByName(S("Planung")).AsInteger()}))
            continue;
        const int Verweis = Symbole.FieldByName(S("TextVerweis")).AsInteger();
        // Several symbols can share one text, which should appear once: references 7, 7, 9 give
        // the texts 7 and 9 in legend order.
        if (Gesehen.contains(Verweis))
            continue;
        Gesehen << Verweis;
        if (!Texte.FindKey({Verweis}))
            continue;
        Pro << Zeilen(Texte.FieldByName(S("ProText")).AsString());
        Contra << Zeilen(Texte.FieldByName(S("ContraText")).AsString());
    }
}

// Moves the contents of all columns by one place, the outermost going round to the other end.
// Everything is copied first, since writing in place would overwrite a column before its neighbour
// had taken it over.
void TfrmPlanVergleich::Drehen(bool NachRechts)
{
    struct TInhalt {
        QString Titel;
        int Index;
        QString Anteil, KreditLabel, KreditText, Memo;
        QImage Bild;
        bool MemoSichtbar, PatSichtbar, KreditSichtbar;
    };
    std::array<TInhalt, VergleichSpalten> Inhalt;
    for (int I = 0; I < VergleichSpalten; ++I) {
        const TSpalte C = Spalte(I);
        Inhalt[size_t(I)] = {C.Label->text(),       C.cbPlan->currentIndex(), C.PanelPatant->text(),
                             C.LabelKredit->text(), C.PanelKredit->text(),    C.MemoPlan->toPlainText(),
                             Bilder[size_t(I)],     Sichtbar(C.MemoPlan),     Sichtbar(C.PanelPat),
                             Sichtbar(C.PanelKredit)};
    }
    for (int I = 0; I < VergleichSpalten; ++I) {
        // Names the source column. To the right, column 0 takes from (0 + 3) % 4 = 3; adding the
        // count first keeps the value from going negative.
        const int Von = NachRechts ? (I + VergleichSpalten - 1) % VergleichSpalten : (I + 1) % VergleichSpalten;
        const TInhalt& X = Inhalt[size_t(Von)];
        const TSpalte C = Spalte(I);
        C.Label->setText(X.Titel);
        // The index can move between columns because FormCreate gives all four lists the same
        // entries in the same order.
        C.cbPlan->setCurrentIndex(X.Index);
        C.PanelPatant->setText(X.Anteil);
        C.LabelKredit->setText(X.KreditLabel);
        C.PanelKredit->setText(X.KreditText);
        C.MemoPlan->setPlainText(X.Memo);
        BildSetzen(I, X.Bild);
        C.MemoPlan->setVisible(X.MemoSichtbar);
        C.PanelPat->setVisible(X.PatSichtbar);
        C.PanelKredit->setVisible(X.KreditSichtbar);
    }
}

void TfrmPlanVergleich::btnROLClick()
{
    Drehen(false);
}

void TfrmPlanVergleich::btnRORClick()
{
    Drehen(true);
}

// Stores the columns as shown in the picture record and starts the report. Printing first asks for
// printer, copies and orientation, and cancelling leaves before anything is written; sending skips
// the dialog and uses one copy in landscape.
void TfrmPlanVergleich::btnDruckenClick(bool SenderSenden)
{
    TPlanSitzung& Z = Sitzung;
    const int Drucker = Settings.Drucker[4];
    // The printer chosen in the dialog holds for this run; the destructor restores the setting on
    // every way out, the early returns included.
    struct TZurueck {
        int Wert;
        ~TZurueck() { Settings.Drucker[4] = Wert; }
    } Zurueck{Drucker};
    int Kopien = 1;
    bool Quer = true;
    SendeModus = SenderSenden;
    if (!SenderSenden) {
        if (!PrinterDialog)
            return;
        // The setting counts printers from 1 and the dialog from 0: setting 3 selects index 2 and
        // is read back as 3.
        PrinterDialog->SetIndex(Drucker - 1);
        PrinterDialog->SetCopies(Settings.DruckAnzahl[4]);
        if (!DruckerDialogZeigen(true))
            return;
        Settings.Drucker[4] = PrinterDialog->Index() + 1;
        Kopien = PrinterDialog->Copies();
        // A dialog that reports no orientation means landscape.
        Quer = PrinterDialog->Landscape.value_or(true);
    }

    if (InBearbeitung(Z.tblBuchung))
        Z.tblBuchung.Post();
    // Opened from the plan screen, the level printed is one the comparison
    // visits: its values are not stored.
    const TEbenenBesuch Besuch(Z);
    const int Buchung = Z.GezeigteBuchung();
    const int Ebene = Z.AktuelleEbene();

    bool KoFuFlag = false;
    if (Settings.KoFu[4]) {
        TTable Adressen;
        Oeffnen(Adressen, S("Daruze"), S("ADRESSEN.DB"), S("Typ;Nummer"));
        // The logo is read after the key has been found; otherwise the field would belong to
        // whatever record the table stands on.
        KoFuFlag = Adressen.FindKey({19, Z.tblBuchungLaborNr().AsString()}) &&
                   HatBild(Adressen.FieldByName(S("Logo")));
    }

    // The arbeitsart of each level as its supplement record holds it.
    TTable Zusatz;
    Oeffnen(Zusatz, Z.tblBuchZus.DatabaseName(), Z.tblBuchZus.TableName(), S("Buchungs-Nr;PlanungNr"));
    auto Arbeitsart = [&](int E) {
        // Without a supplement record the text is empty, and trimming makes a blank one empty too,
        // so VergleichSpaltenText leaves the line out.
        return Zusatz.FindKey({Buchung, E}) ? Zusatz.FieldByName(S("Arbeitsart")).AsString().trimmed() : QString();
    };

    TTable B;
    Oeffnen(B, S("Daruze"), S("GZSBILDER.DB"), S("Buchung;PlanungNr"));
    // There is one picture record for a booking and level, reused by later runs. A missing one is
    // posted with its key first, so that the edit below starts from an existing record either way.
    if (!B.FindKey({Buchung, Ebene})) {
        B.Append();
        B.FieldByName(S("Buchung")).SetAsInteger(Buchung);
        B.FieldByName(S("PlanungNr")).SetAsInteger(Ebene);
        B.Post();
    }
    B.Edit();
    B.FieldByName(S("Anzahl")).SetAsInteger(1);
    QStringList Leeren;
    for (int N = 1; N <= 20; ++N)
        Leeren << S("Text") + Zwei(N) << S("Bild") + Zwei(N);
    for (int N = 1; N <= 4; ++N)
        Leeren << S("TextVergleich") + Zwei(N);
    // Texts and pictures of an earlier run must go, as the columns left empty below write nothing.
    // Fields the table does not have are skipped.
    for (const QString& Feld : Leeren)
        if (TField* F = B.FindField(Feld))
            F->Clear();
    for (int I = 0; I < VergleichSpalten; ++I) {
        const int E = Wert(I);
        // The column number is not closed up: with columns 2 and 3 filled, Bild02 and Bild03 are
        // written and Bild01 stays cleared.
        if (E >= VergleichLeer)
            continue;
        const TSpalte C = Spalte(I);
        const QString N = Zwei(I + 1);
        if (TField* F = B.FindField(S("Bild") + N)) {
            if (Bilder[size_t(I)].isNull()) {
                F->Clear();
            } else {
                TLeadBitmap Lead;
                BmpToLead(TBitmap(Bilder[size_t(I)], pf24bit), Lead, 24);
                // Half the width and height are stored, at least one pixel each: 801 by 600
                // becomes 400 by 300.
                const QImage Halb =
                    Resample(Lead.Pixels, std::max(1, Lead.Pixels.width() / 2), std::max(1, Lead.Pixels.height() / 2));
                // The cast is unchecked and relies on the Bild fields being blob fields.
                static_cast<TBlobField*>(F)->SetBytes(EncodeBmp(Halb, 24));
            }
        }
        // Built from what the column shows at this moment. For the finding the text stays empty,
        // since level 0 gets no heading and its share panel is hidden.
        const QString Text =
            VergleichSpaltenText(E, Sichtbar(C.cbPlan), C.cbPlan->currentText(), Arbeitsart(E), Sichtbar(C.PanelPat),
                                 C.PanelPatant->text(), C.LabelKredit->text(), C.PanelKredit->text());
        if (TField* F = B.FindField(S("Text") + N))
            F->SetAsString(Text);
        // The memo widget separates lines with LF, while the table field is given CR LF.
        if (TField* F = B.FindField(S("TextVergleich") + N))
            F->SetAsString(C.MemoPlan->toPlainText().replace(QLatin1Char('\n'), S("\r\n")));
    }
    B.FieldByName(S("Anzahl")).SetAsInteger(5);
    // The report call receives just the booking's selection and the formula, not the columns, so
    // the record must be posted before it.
    B.Post();
    B.Close();

    // The list holds a formula's name followed by its text.
    const QStringList Formeln{S("Bereich"), VergleichBereichFormel(KoFuFlag)};
    const QString Bericht = S("PATINFOVERGLEICH.RPT");
    // Has to come before PrintReport, which is handed MailExportFile.
    SetMailExportFile(Bericht);
    PrintReport(Settings.Drucker[4], Bericht, BuchungsSelektion(Buchung), Settings.Vorschau[4], &Formeln, Kopien, 4,
                MailExportFile, Quer);
}

void TfrmPlanVergleich::btnHelpClick()
{
    HelpService().ShowContext(HelpContext);
}

void TfrmPlanVergleich::btnCancelClick()
{
    SetModalResult(mrCancel);
}

// Each request builds a new form, which reads the levels and SendeModus afresh. The session is
// captured by reference and the owner as a pointer, so both must outlive the registration.
void PlanVergleichRegistrieren(TDialogFabrik& Dialoge, TPlanSitzung& Sitzung, QWidget* Owner)
{
    Dialoge.Registrieren(S("TfrmPlanVergleich"), [&Sitzung, Owner] {
        return std::make_unique<TFensterDialog<TfrmPlanVergleich>>(std::make_unique<TfrmPlanVergleich>(Sitzung, Owner),
                                                                   [](TfrmPlanVergleich& F) { return F.ShowModal(); });
    });
}
