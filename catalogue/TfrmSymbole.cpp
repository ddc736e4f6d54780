/*
 * Runs the dialog that edits the catalogue's jumbo symbols, whose data and open tables belong to a
 * TKatalogSitzung held in S. The constructor builds the frame and the empty pages, opens the
 * tables through FormCreate and then ties the open grid cells to the navigator. Every page change
 * the user makes goes through tnbZLChange, which builds the page's controls when first needed,
 * tells the session and fits the navigator to it. A caller's presets arrive afterwards through
 * Vorbereiten, with the restricted mode applied last. TSymbolEditorFenster wraps the form for the
 * dialog factory, shows it and hands back its result.
 */
#include "catalogue/TfrmSymbole.h"

#include "catalogue/JumboKopie.h"
#include "catalogue/KatalogCheck.h"
#include "catalogue/KatalogRahmen.h"
#include "catalogue/SymbolSeiten.h"
#include "catalogue/TfrmTexte.h"
#include "catalogue/UebersetzungSeiten.h"
#include "core/PrGlobal.h"
#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "lib/kalvorutil/data/_DBNavigator.h"
#include "patients/PatientControls.h"
#include "platform/help/HelpService.h"
#include "platform/os/Exception.h"
#include "platform/os/FileNames.h"
#include "platform/os/TIniFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>

// Set in Vorbereiten, not in the constructor, so an editor that was built but never prepared is
// not found here. The destructor clears it.
TfrmSymbole* frmSymbole = nullptr;
// When set, it stands in for the modal loop: TSymbolEditorFenster::ShowModal runs it on the shown
// form and returns its number as the result.
std::function<int(TfrmSymbole&)> TSymbolEditorFenster::Skript;

namespace {
const QString Counter = QStringLiteral("Counter");

// Moves a cursor onto the row with this Counter; a row that is gone leaves it.
void AufZeile(TDataSet& T, const std::optional<int>& Nummer)
{
    if (Nummer && T.Active())
        T.Locate(Counter, *Nummer, 0);
}

// A press on a navigator button runs Vorher first; a text it refuses is
// shown and the press goes no further, so the button does not act. Vorher
// returns true when it did the button's work itself.
class TVorBefehl : public QObject {
public:
    TVorBefehl(QObject* Parent, std::function<bool(QObject* Knopf)> Schritt)
        : QObject(Parent), Vorher(std::move(Schritt))
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Everything but a left press takes the normal way to the button, so releases, moves and
        // painting are untouched.
        if (Event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(Event)->button() != Qt::LeftButton)
            return QObject::eventFilter(Watched, Event);
        // Starts as true so that a Vorher that throws swallows the press: the assignment in the
        // next line is then never reached, and the button must not act on data that was refused.
        bool Erledigt = true;
        AtControlEdge([&] { Erledigt = Vorher(Watched); });
        return Erledigt;
    }

private:
    std::function<bool(QObject*)> Vorher;
};
}  // namespace

TfrmSymbole::TfrmSymbole(QWidget* Owner, std::unique_ptr<TKatalogSitzung> Sitzung) : TForm(Owner)
{
    // The session comes first because the navigator is bound to its data source in RahmenBauen. A
    // session handed in is owned by the form from here on; without one, the form makes its own on
    // the open GzsDB, and an unopened data module ends the construction with an exception.
    if (Sitzung) {
        S = std::move(Sitzung);
    } else {
        if (!GzsDB)
            throw Exception(QStringLiteral("Das Katalog-Datenmodul ist nicht geöffnet."));
        S = std::make_unique<TKatalogSitzung>(*GzsDB);
    }
    setWindowTitle(QStringLiteral("ZL-Jumbo bearbeiten"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Taller than the editor's classic 792 x 654 so that the jumbo lines'
    // conditions stand one under the other with their texts whole.
    setFixedSize(792, 726);
    SetKeyPreview(true);
    HelpContext = RahmenHilfeKontext;
    // The order of these steps matters: the pages need the tab widget of RahmenBauen, and
    // FormCreate fills and hides controls that the building steps have made. NachOeffnen follows
    // FormCreate because the tables are opened there.
    RahmenBauen();
    SeitenBauen();
    Texte.Setzen(std::make_unique<TTexteSeiten>(*this));
    AktionenVerbinden();
    Uebersetzung.Setzen(std::make_unique<TUebersetzungSeiten>(*this));
    FormCreate();
    Texte.Gruppe().NachOeffnen();
    S->GetipptesUebernehmen = [this] {
        grdZeilen->CommitEditor();
        wwDBGrid4->CommitEditor();
    };
    // A cell still open when a navigator button or F4 acts is handed in
    // first: an open cell of an unchanged line has not yet put the symbol
    // into edit state, and the command would pass it by. A move off a new
    // symbol nobody typed into lands next to it, not a row further for the
    // symbol going on the way.
    auto* Vorher = new TVorBefehl(this, [this](QObject* Knopf) {
        // Runs for whichever navigator button was pressed, before the decision about moving, so
        // the typed text already counts when the symbol is judged empty or not.
        S->GetipptesUebernehmen();
        // The four moving buttons with the rows they move by, backwards being negative. With a
        // Jump of 10, nbRW stands for -10 and nbFF for 10. Jump is read at each press, so a
        // changed value takes effect at once.
        const std::pair<TNavigateBtn, int> Schritte[] = {
            {nbPrior, -1}, {nbNext, 1}, {nbRW, -Navi->Jump}, {nbFF, Navi->Jump}};
        for (const auto& [Index, Zeilen] : Schritte)
            if (Knopf == Navi->Buttons(Index))
                return S->LeeresSymbolVerlassen(Zeilen);
        return false;
    });
    for (int i = 0; i < NavButtonCount; ++i)
        if (QWidget* B = Navi->Buttons(static_cast<TNavigateBtn>(i)))
            B->installEventFilter(Vorher);
}

TfrmSymbole::~TfrmSymbole()
{
    // The function reaches into the grids through this form, so it is taken away before the
    // session is closed and the controls are freed.
    S->GetipptesUebernehmen = nullptr;
    // An exception leaving a destructor would end the program, so a failure while closing is
    // dropped here.
    try {
        FormDestroy();
    } catch (...) {
    }
    // Hidden here, while the pages and the session still live: QDialog's own
    // destructor hides the window only after they are gone, and the hide
    // reaches every control of every page.
    hide();
    // Another editor may have been prepared since and own the pointer now; it must not lose it
    // because this one goes.
    if (frmSymbole == this)
        frmSymbole = nullptr;
}

// ---------------------------------------------------------------------------
// Building

void TfrmSymbole::RahmenBauen()
{
    Navi = new T_DBNavigator(this);
    Navi->SetFlat(true);
    Navi->SetHints(NaviHints());
    Navi->SetDataSource(&S->dsJumSym);
    Navi->SetVisibleButtons(NaviKnoepfe(ksJumbos, false));
    Navi->move(4, 4);
    const auto Knopf = [this](const QString& Text, int X, int W) {
        auto* B = new QPushButton(Text, this);
        B->setGeometry(X, 4, W, 25);
        // In a QDialog an auto-default button would be pressed by Return, which this form uses to
        // move the focus on.
        B->setAutoDefault(false);
        return B;
    };
    btnListe = Knopf(QStringLiteral("Liste &drucken"), 440, 90);
    btnListe->setToolTip(ListenKnopf(ksJumbos).Hint);
    btnPosListe = Knopf(QStringLiteral("&Pos.-Liste"), 534, 80);
    btnPosListe->hide();
    btnCancel = Knopf(QStringLiteral("Abbrechen"), 618, 80);
    btnHelp = Knopf(QStringLiteral("&Hilfe"), 702, 80);
    tnbZL = new QTabWidget(this);
    // Leaves a margin of 4 on both sides and below: 4 + 784 = 788 of 792, and 34 + 688 = 722 of
    // 726.
    tnbZL->setGeometry(4, 34, 784, 688);
    connect(btnCancel, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnCancelClick(); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnHelpClick(); }); });
}

void TfrmSymbole::SeitenBauen()
{
    // The caption is also the key by which Seite finds a page again, so it has to stay exactly as
    // KatalogSeiten gives it.
    for (const QString& Caption : KatalogSeiten()) {
        auto* Blatt = new QWidget;
        Blatt->setObjectName(Caption);
        tnbZL->addTab(Blatt, Caption);
    }
    JumbosBauen(Seite(ksJumbos));
    DefektGruppenNummern(*this);
    // Only stored here and run when the page is first wanted. It yields null when the page has
    // been removed, as the restricted mode does. The explicit show is needed because a child made
    // on a page that is already visible stays hidden otherwise.
    Symbole.Bauen = [this]() -> TSymbolSeite* {
        QWidget* Blatt = Seite(ksSymbole);
        if (!Blatt)
            return nullptr;
        auto* P = new TSymbolSeite(*this, Blatt);
        P->Erstellt();
        P->show();
        return P;
    };
    Defekte.Bauen = [this]() -> TDefektSeite* {
        QWidget* Blatt = Seite(ksDefektSymbole);
        if (!Blatt)
            return nullptr;
        auto* P = new TDefektSeite(*this, Blatt);
        P->ZeigeDefektSymbole();
        P->ZeigeDefektSeitensymbol();
        P->show();
        return P;
    };
    // Refreshes the page only once it has been built; before that there is nothing to reload.
    SymbolSeiteLaden = [this] {
        if (Symbole)
            Symbole->Aktualisieren();
    };
    // The translation page's button; the group picture comes with the page "Gruppen".
    SpeedButton8 = new QPushButton(QStringLiteral("Werks-Übersetzung"), Seite(ksImportExport));
    SpeedButton8->setGeometry(8, 8, 140, 25);
    btnNeuRef = new QPushButton(QStringLiteral("Neu"), Seite(ksKassenRef));
    btnNeuRef->setGeometry(8, 8, 80, 25);
    cbPatLang = new QComboBox(Seite(ksPatinfoTexte));
    cbPatLang->setGeometry(8, 8, 160, 22);
    cbPatLang->hide();
    connect(tnbZL, &QTabWidget::currentChanged, this, [this](int Tab) {
        // Taking out a tab shifts the index and makes the tab widget report a change nobody asked
        // for. Only the number is noted then: with tab 5 shown and tab 2 removed, LetzterTab
        // becomes 4, so that a later refusal returns to the right page.
        if (Entfernend) {
            LetzterTab = Tab;
            return;
        }
        // A page the tables could not leave (a row that cannot be stored)
        // stays shown with the row.
        bool Erlaubt = false;
        AtControlEdge([&] { Erlaubt = tnbZLChange(Tab); });
        if (Erlaubt) {
            LetzterTab = Tab;
            return;
        }
        // Without the blocker, setting the old tab back would run the whole page change again.
        QSignalBlocker Sperre(tnbZL);
        tnbZL->setCurrentIndex(LetzterTab);
    });
}

// ---------------------------------------------------------------------------
// Pages

QWidget* TfrmSymbole::Seite(int Design) const
{
    // A design number counts in the full list of KatalogSeiten, a tab index only among the pages
    // still there, hence the search by caption. With A, B and C listed and B removed, design 2 is
    // found at tab 1. A number outside the list, or a removed page, gives null.
    if (Design < 0 || Design >= KatalogSeiten().size())
        return nullptr;
    for (int i = 0; i < tnbZL->count(); ++i)
        if (tnbZL->tabText(i) == KatalogSeiten().at(Design))
            return tnbZL->widget(i);
    return nullptr;
}

QStringList TfrmSymbole::VorhandeneSeiten() const
{
    QStringList Seiten;
    for (int i = 0; i < tnbZL->count(); ++i)
        Seiten << tnbZL->tabText(i);
    return Seiten;
}

int TfrmSymbole::AktuelleDesignSeite() const
{
    // The way back from tab index to design number, again by way of the captions, because removed
    // pages make the two differ.
    return DesignIndex(tnbZL->currentIndex(), VorhandeneSeiten());
}

bool TfrmSymbole::SeiteZeigen(int Design)
{
    QWidget* Ziel = Seite(Design);
    if (!Ziel)
        return false;
    tnbZL->setCurrentWidget(Ziel);
    // The tab change is handled before setCurrentWidget returns, and a refusal has already set the
    // old tab back by then. Comparing afterwards therefore tells whether the page was really
    // reached.
    return tnbZL->currentWidget() == Ziel;
}

void TfrmSymbole::SeiteEntfernen(const QString& Caption)
{
    for (int i = 0; i < tnbZL->count(); ++i) {
        if (tnbZL->tabText(i) != Caption)
            continue;
        QWidget* Blatt = tnbZL->widget(i);
        Entfernend = true;
        tnbZL->removeTab(i);
        Entfernend = false;
        // removeTab only takes the page out of the tab widget, so it is freed here together with
        // every control on it; pointers to those controls must not be used afterwards. A caption
        // that is not found changes nothing.
        delete Blatt;
        return;
    }
}

// Most openings of the editor show only "Jumbos": the other pages get their
// controls when they are first shown, which spares the opening their
// building, their filling as the tables open, and their freeing.
void TfrmSymbole::SeiteAufbauen(int Design)
{
    if (Design == ksSymbole)
        Symbole.Holen();
    else if (Design == ksDefektSymbole)
        Defekte.Holen();
    Texte.Gruppe().SeiteBauen(Design);
    Uebersetzung.Gruppe().SeiteBauen(Design);
}

bool TfrmSymbole::tnbZLChange(int NeuerTab)
{
    // Refuses every page change once the caller has locked the pages; the handler of the tab
    // widget then puts the old tab back.
    if (SeitenSperre)
        return false;
    const int Design = DesignIndex(NeuerTab, VorhandeneSeiten());
    // Built before the session hears of the change, so that the page's controls exist when its
    // data moves.
    SeiteAufbauen(Design);
    HelpContext = SeitenHilfeKontext(Design, HelpContext);
    const TListenKnopf Liste = ListenKnopf(Design);
    btnListe->setEnabled(Liste.Enabled);
    // A page without a hint of its own keeps the one last shown.
    if (!Liste.Hint.isEmpty())
        btnListe->setToolTip(Liste.Hint);
    S->SeiteGewechselt(Design);
    if (Design == ksImportExport) {
        // Without the factory translation there is nothing to take over.
        const QString Werk = QDir(Settings.DatenPfad).filePath(QStringLiteral("NeueGzsDB/gzstranslate.db"));
        SpeedButton8->setVisible(FileExistsNoCase(Werk));
    }
    if (Design == ksSymbole && SymbolSeiteLaden)
        SymbolSeiteLaden();
    // The navigator serves the jumbo symbols on every page; a source set elsewhere in the meantime
    // is put back before its buttons are chosen.
    if (Navi->DataSource() != &S->dsJumSym)
        Navi->SetDataSource(&S->dsJumSym);
    Navi->SetVisibleButtons(NaviKnoepfe(Design, Eingeschraenkt));
    return true;
}

// ---------------------------------------------------------------------------
// Creation and end

void TfrmSymbole::FormCreate()
{
    btnJZI->show();
    // The settings as another program or station may have changed them
    // since the start; unchanged files are not read again.
    LoadSettingsIfChanged();
    S->LetzteLeistungsListe = 0;
    // Everything below that asks for fields or for an empty table relies on the tables being open.
    S->Oeffnen();
    btnNeuRef->setVisible(S->tblJumboRef.IsEmpty());
    // The pages "Defekt-Symbole" and "Symbole" load their tooth's pictures
    // when they are built, at their first showing.
    AktDefektZahn = 11;
    try {
        SeiteEntfernen(QStringLiteral("Kassen-Ref."));
    } catch (const std::exception&) {
    }
    AktZahn = 11;
    btnPraxis->setVisible(Settings.PlanPraxis);
    S->tblJumbo.FieldByName(QStringLiteral("Bezeichnung")).SetDisplayWidth(38);
    // With a single language there is nothing to choose and the box stays hidden. Of each entry
    // only the part before the first equals sign is listed, so "Deutsch=de" appears as "Deutsch".
    if (Settings.PatientLanguages && Settings.PatientLanguages->size() > 1) {
        for (const QString& Eintrag : *Settings.PatientLanguages)
            cbPatLang->addItem(Eintrag.section(QLatin1Char('='), 0, 0));
        cbPatLang->show();
        cbPatLang->setCurrentIndex(Settings.PatientLanguage);
        if (cbPatLangChange)
            cbPatLangChange();
    }
    SeiteEntfernen(QStringLiteral("Ausblenden"));
    // Asked for with FindField first, because a table may lack this column; the same holds for the
    // optional columns below.
    if (S->tblMatVor.FindField(QStringLiteral("Kunde")))
        S->tblMatVor.FieldByName(QStringLiteral("Kunde")).Visible = false;
    for (TDataSet* T : {static_cast<TDataSet*>(&S->tblGruppe), static_cast<TDataSet*>(&S->tblJumbo),
                        static_cast<TDataSet*>(&S->tblJumZeil), static_cast<TDataSet*>(&S->tblOCG),
                        static_cast<TDataSet*>(&S->tblOCJ)})
        if (TField* F = T->FindField(QStringLiteral("AlleAusblenden")))
            F->Visible = false;
    chbAlleAusblenden->hide();
    if (TField* F = S->tblGruppe.FindField(QStringLiteral("Bezeichnung")))
        F->SetDisplayWidth(16);
    if (TField* F = S->tblGruppe.FindField(QStringLiteral("Beschreibung")))
        F->SetDisplayWidth(40);
    btnPosListe->setVisible(TIniFile(IniFileName(0)).ReadBool(QStringLiteral("Vorgaben"), QStringLiteral("Support"), false));
    GrillenBinden();
    ListenFuellen();
    JumbosAnzeigen();
}

void TfrmSymbole::FormCloseQuery(bool& CanClose)
{
    CanClose = S->SchliessenAbfragen();
}

void TfrmSymbole::FormClose(TCloseAction&)
{
    S->Schliessen();
    // Tells FormDestroy that the session is already closed, so it is not closed twice.
    Geschlossen = true;
}

void TfrmSymbole::FormDestroy()
{
    // The actions are released while the session is still open. The session is closed here only if
    // the window never went through FormClose, for instance when it was prepared but not shown.
    AktionenFreigeben();
    if (!Geschlossen)
        S->Schliessen();
    Geschlossen = true;
}

// ---------------------------------------------------------------------------
// Restricted mode

void TfrmSymbole::Schritt(const QString& Name, const std::function<void()>& Arbeit)
{
    // The hook hears the name before the work starts, so an exception from it skips the step and
    // is treated by RestrictEditing like a failure of the step itself.
    if (EinschraenkenSchritt)
        EinschraenkenSchritt(Name);
    Arbeit();
}

void TfrmSymbole::RestrictEditing()
{
    try {
        Schritt(QStringLiteral("Navigator"), [this] {
            // Set before anything else, because tnbZLChange reads it and would otherwise offer the
            // full set of buttons at the next page change.
            Eingeschraenkt = true;
            Navi->SetVisibleButtons(NaviKnoepfe(AktuelleDesignSeite(), true));
        });
        Schritt(QStringLiteral("Seiten"), [this] {
            for (const char* Caption : {"Symbole", "Mat.-Vorgaben", "Defekt-Symbole"})
                SeiteEntfernen(QString::fromUtf8(Caption));
        });
        Schritt(QStringLiteral("Symbol"), [this] {
            DBLookupComboBox1->setEnabled(false);
            wwDBLookupCombo1->setEnabled(false);
            for (T_DBEdit* E : {_DBEdit4, _DBEdit3, _DBEdit1})
                E->SetReadOnly(true);
            DBImage1->setEnabled(false);
        });
        Schritt(QStringLiteral("Jumbos"), [this] {
            wwDBGrid4->SetReadOnly(true);
            wwDBGrid4->SetRowSelect(true);
            SpaltenSetzen();
            chbAusblenden->hide();
            for (TKatalogCheck* C : {chbGold, chbZaehne, chbFertigteile})
                C->hide();
        });
        Schritt(QStringLiteral("Praxis"), [this] {
            // setChecked does not send the clicked signal, so the click handler is called by hand
            // to make the view follow the button.
            btnPraxis->setChecked(true);
            btnPraxisClick();
            btnLabor->hide();
        });
    } catch (...) {
        // A half-restricted editor would still allow changes, so one failed step bars the window
        // from being shown at all. The exception goes on to the caller, who reports it.
        AnzeigeVerweigert = true;
        throw;
    }
}

int TfrmSymbole::ShowModal()
{
    if (AnzeigeVerweigert)
        return mrCancel;
    return TForm::ShowModal();
}

// ---------------------------------------------------------------------------
// Keys and buttons

QWidget* TfrmSymbole::Fokus() const
{
    // Falls back on the control the form itself remembers when the focus is in another window or
    // nowhere. The result can be null.
    QWidget* F = QApplication::focusWidget();
    return F && isAncestorOf(F) ? F : focusWidget();
}

void TfrmSymbole::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // Keys of the number pad carry an extra modifier, which would make the comparison with
    // NoModifier fail.
    const Qt::KeyboardModifiers Ohne = Shift & ~Qt::KeypadModifier;
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        QWidget* F = Fokus();
        // The focus is often in a cell editor or viewport inside a grid, so the parents are
        // searched too. Lists and multi-line texts keep Return for themselves: Key stays unchanged
        // and the focus does not move.
        for (QWidget* W = F; W && W != this; W = W->parentWidget())
            if (qobject_cast<QAbstractItemView*>(W) || qobject_cast<QPlainTextEdit*>(W) || qobject_cast<QTextEdit*>(W))
                return;
        // Return goes to the next control, Shift+Return to the previous one. Key 0 marks the key
        // as used up.
        focusNextPrevChild(!(Ohne & Qt::ShiftModifier));
        Key = 0;
    } else if (Key == Qt::Key_Escape) {
        Key = 0;
        CloseForm();
    } else if ((Key == Qt::Key_Down || Key == Qt::Key_Up) && (Ohne & Qt::ControlModifier)) {
        focusNextPrevChild(Key == Qt::Key_Down);
        Key = 0;
    } else if (Key == Qt::Key_F4 && Ohne == Qt::NoModifier) {
        Key = 0;
        S->GetipptesUebernehmen();
        TDataSource* Quelle = Navi->DataSource();
        // BtnClick does not pass through the mouse filter, which is why the open cells were handed
        // in above. It posts only when that, or earlier typing, has left the record in dsEdit.
        if (Quelle && Quelle->DataSet() && Quelle->DataSet()->State() == dsEdit)
            Navi->BtnClick(nbPost);
    }
}

void TfrmSymbole::btnHelpClick()
{
    HelpService().ShowContext(HelpContext);
}

void TfrmSymbole::btnCancelClick()
{
    SetModalResult(mrCancel);
}

// ---------------------------------------------------------------------------
// The callers' presets

void TfrmSymbole::Vorbereiten(const TSymbolEditorVorgaben& V)
{
    frmSymbole = this;
    if (!V.CaptionZusatz.isEmpty()) {
        setWindowTitle(windowTitle() + V.CaptionZusatz);
        chbAusblenden->setVisible(!Eingeschraenkt);
    }
    if (!V.BildFeld.isEmpty()) {
        // The picture control may not exist yet, as pages are built at their first showing. The
        // field name is kept for that moment and also given to a control already there.
        DBImage2Feld = V.BildFeld;
        if (DBImage2)
            DBImage2->SetDataField(V.BildFeld);
    }
    // SeiteGruppen wins over a page number, and a negative number leaves the page as it is. This
    // has to come before the page lock further down, which would refuse the change.
    if (V.SeiteGruppen)
        SeiteZeigen(ksGruppen);
    else if (V.Seite >= 0)
        SeiteZeigen(V.Seite);
    AufZeile(S->tblGruppe, V.Gruppe);
    AufZeile(S->tblKoTr, V.KoTr);
    AufZeile(S->tblJumSym, V.Symbol);
    AufZeile(S->tblBefund, V.Befund);
    if (V.TranslateExport || V.TranslateSatz) {
        if (!S->tblTranslate.Active())
            S->tblTranslate.Open();
        // When both presets are given, the record number is applied last and decides the row.
        if (V.TranslateExport)
            S->tblTranslate.Locate(QStringLiteral("Export"), *V.TranslateExport, loCaseInsensitive);
        if (V.TranslateSatz)
            S->tblTranslate.SetRecNo(*V.TranslateSatz);
    }
    // The findings list's caller edits the finding's translation: the grid
    // has the focus when the editor opens.
    if (V.TranslateFokus && V.Seite == ksImportExport && Uebersetzung && Uebersetzung.Gruppe().wwDBGrid5)
        Uebersetzung.Gruppe().wwDBGrid5->setFocus();
    if (V.ListenVerbergen) {
        btnListe->hide();
        btnPosListe->hide();
    }
    if (V.SeitenSperre)
        SeitenSperre = true;
    S->LetzteLeistungsListe = V.Nummer;
    // Comes last so that it lies over the presets above: it hides chbAusblenden again, which a
    // caption addition may just have shown.
    if (V.Eingeschraenkt)
        RestrictEditing();
}

std::optional<int> TfrmSymbole::JumboCounterRef() const
{
    const TTable& T = S->tblTranslate;
    // A closed or empty table has no current row to read from, which the caller sees as no value.
    if (!T.Active() || T.IsEmpty())
        return std::nullopt;
    return T.FieldByName(QStringLiteral("JumboCounterRef")).AsInteger();
}

// ---------------------------------------------------------------------------
// The factory's window

TSymbolEditorFenster::TSymbolEditorFenster(std::unique_ptr<TfrmSymbole> F) : Form(std::move(F)) {}

void TSymbolEditorFenster::Vorbereiten(const TSymbolEditorVorgaben& Vorgaben)
{
    // A failed preset is shown here; the editor then refuses to show when
    // its restriction is incomplete.
    AtControlEdge([&] { Form->Vorbereiten(Vorgaben); });
}

int TSymbolEditorFenster::ShowModal()
{
    // Asked here as well as in the form, because the script's way below uses show and would pass
    // by the form's own refusal.
    if (Form->Verweigert())
        return mrCancel;
    if (!Skript)
        return Form->ShowModal();
    Form->show();
    const int Ergebnis = Skript(*Form);
    // The script may have closed the window itself; otherwise it is hidden here, as the end of a
    // modal run would do.
    if (Form->isVisible())
        Form->hide();
    return Ergebnis;
}

std::optional<int> TSymbolEditorFenster::JumboCounterRef() const
{
    return Form->JumboCounterRef();
}

void KatalogEditorRegistrieren(TDialogFabrik& Fabrik, QWidget* Owner)
{
    // Each request builds a fresh editor with its own session on GzsDB. The form is held by the
    // unique_ptr and is also a Qt child of Owner, so Owner has to outlive every window made here,
    // or the form would be deleted twice.
    Fabrik.Registrieren(QStringLiteral("TfrmSymbole"), [Owner] {
        return std::make_unique<TSymbolEditorFenster>(std::make_unique<TfrmSymbole>(Owner));
    });
}
