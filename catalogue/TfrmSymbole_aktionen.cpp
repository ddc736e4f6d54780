// The catalogue editor's actions that reach beyond its own page: copying
// jumbos, the printed lists, the service and material editors, the symbol
// picture as a bitmap file and the jumbo-line import window.
#include "catalogue/TfrmSymbole.h"

#include "catalogue/GruppenTexte.h"
#include "catalogue/JumboKopie.h"
#include "catalogue/TdlgJZImport.h"
#include "catalogue/TfrmLeistung.h"
#include "catalogue/TfrmMaterial.h"
#include "catalogue/TfrmZaLeistung.h"
#include "core/PrintReport.h"
#include "core/TSettings.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "patients/PatientControls.h"
#include "plan/PlanSitzung.h"
#include "plan/TdlgPlanJumListe.h"
#include "plan/TdlgPosListe.h"
#include "platform/imaging/Graphic.h"
#include "platform/os/Exception.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

// The laboratory or the practice service file.
std::function<void(bool Praxis)> TfrmSymbole::LeistungsEditorOeffnen = [](bool Praxis) {
    // The hook is static and has no form at hand, so the editor opens over the window that is
    // active at the click. Practice and laboratory services are kept in two separate editors, and
    // the flag picks between them.
    if (Praxis)
        ZaLeistungsDateiOeffnen(QApplication::activeWindow());
    else
        LeistungsDateiOeffnen(QApplication::activeWindow());
};
std::function<void()> TfrmSymbole::MaterialEditorOeffnen = [] { MaterialDateiOeffnen(QApplication::activeWindow()); };

namespace {

// The document class and kind of the catalogue lists.
constexpr int KatalogListen = 7;

// Ctrl with the mouse button released over the symbol picture.
class TBildMaus : public QObject {
public:
    // The watched control is passed as the parent, so Qt deletes the filter together with it.
    TBildMaus(QObject* Eltern, std::function<void(Qt::KeyboardModifiers)> Los) : QObject(Eltern), Los(std::move(Los)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonRelease) {
            const Qt::KeyboardModifiers Tasten = static_cast<QMouseEvent*>(Event)->modifiers();
            AtControlEdge([&] { Los(Tasten); });
        }
        // The release is passed on after the handler ran, so the picture still gets its own mouse
        // handling.
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void(Qt::KeyboardModifiers)> Los;
};

}  // namespace

// Needs the session and the finished frame and "Jumbos" page, since it dereferences their widgets
// without a check.
void TfrmSymbole::AktionenVerbinden()
{
    Kopie = std::make_unique<TJumboKopie>(*S);
    // setChecked does not emit clicked, so the mode's handler is called by hand. Without that call
    // the button would show the new mode while the session and the columns stayed in the old one.
    Kopie->ModusWechseln = [this](bool Praxis) {
        if (Praxis) {
            btnPraxis->setChecked(true);
            btnPraxisClick();
        } else {
            btnLabor->setChecked(true);
            btnLaborClick();
        }
    };
    // While a cost bearer's lines are deleted the caption says so and the
    // form takes no input; both come back when the deletion ends or fails.
    S->Warten = [this, Titel = QString(), Aktiv = false](bool An) mutable {
        // The closure keeps caption and state between calls and ignores a repeated value. Qt
        // stacks override cursors, so the calls true, true, false must set one and restore one; a
        // second set would leave the wait cursor standing.
        if (An == Aktiv)
            return;
        Aktiv = An;
        if (An) {
            Titel = windowTitle();
            setWindowTitle(KostentraegerWirdEntfernt);
            setEnabled(false);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
            setEnabled(true);
            setWindowTitle(Titel);
        }
    };
    // The dialogs and the printing go through replaceable functions, and the click handlers call
    // these instead of the dialogs directly.
    PlanJumListeZeigen = [](TdlgPlanJumListe& D) { return D.Execute(0); };
    PosListeZeigen = [](TdlgPosListe& D) { return D.ShowModal(); };
    ListeDrucken = PrintReport;

    btnJumboEinfuegen->setEnabled(false);
    btnLeiBearb->setText(QStringLiteral("Leist. &bearbeiten"));
    btnMatBearb->setText(QStringLiteral("Mat. &bearbeiten"));
    btnLeiBearb->setVisible(bool(LeistungsEditorOeffnen));
    btnMatBearb->setVisible(bool(MaterialEditorOeffnen));

    // The form is the connection's context object, so Qt drops the connection when the form is
    // destroyed.
    const auto Knopf = [this](QPushButton* B, void (TfrmSymbole::*Handler)()) {
        connect(B, &QPushButton::clicked, this, [this, Handler] { AtControlEdge([this, Handler] { (this->*Handler)(); }); });
    };
    Knopf(btnJumboKopieren, &TfrmSymbole::btnJumboKopierenClick);
    Knopf(btnJumboEinfuegen, &TfrmSymbole::btnJumboEinfuegenClick);
    Knopf(btnListe, &TfrmSymbole::btnListeClick);
    Knopf(btnPosListe, &TfrmSymbole::btnPosListeClick);
    Knopf(btnLeiBearb, &TfrmSymbole::btnLeiBearbClick);
    Knopf(btnMatBearb, &TfrmSymbole::btnMatBearbClick);
    Knopf(btnJZI, &TfrmSymbole::btnJZIClick);
    DBImage1->OnDblClick = [this] { DBImage1DblClick(); };
    DBImage1->installEventFilter(new TBildMaus(DBImage1, [this](Qt::KeyboardModifiers Shift) { DBImage1MouseUp(Shift); }));
}

void TfrmSymbole::AktionenFreigeben()
{
    Kopie.reset();
    // The import window is held in a pointer outside this class. It is deleted here only if this
    // form is its parent; a window belonging to another parent is left alone.
    if (dlgJZImport && dlgJZImport->parent() == this)
        delete dlgJZImport;
}

// ---------------------------------------------------------------------------
// Copy and insert

void TfrmSymbole::btnJumboKopierenClick()
{
    const bool Bereit = Kopie->Kopieren();
    // A copy that yields nothing also switches the insert button off again, even if an earlier
    // copy had switched it on.
    btnJumboEinfuegen->setEnabled(Bereit);
}

void TfrmSymbole::btnJumboEinfuegenClick()
{
    Kopie->Einfuegen();
    JumbosAnzeigen();
}

void TfrmSymbole::JumboVorlageClick()
{
    S->JumboVorlageEinlesen();
    JumbosAnzeigen();
}

// ---------------------------------------------------------------------------
// Lists

void TfrmSymbole::btnListeClick()
{
    // The page is recognised by its caption, because tab positions shift once a page has been
    // deleted.
    const QString Seite = tnbZL->tabText(tnbZL->currentIndex());
    QString Bericht;
    if (Seite == QLatin1String("Regelversorgung"))
        Bericht = QStringLiteral("GZSRV.rpt");
    else if (Seite == QLatin1String("Import/Export"))
        Bericht = QStringLiteral("GZSTranslate.rpt");
    if (!Bericht.isEmpty()) {
        const QStringList Formeln;
        // The list class picks the printer, the number of copies and the landscape setting alike.
        // The true asks for the preview; selection and export file stay empty.
        ListeDrucken(Settings.Drucker[KatalogListen], Bericht, QString(), true, &Formeln,
                    Settings.DruckAnzahl[KatalogListen], KatalogListen, QString(), Settings.Querdruck[KatalogListen]);
        return;
    }
    TdlgPlanJumListe Dialog(this);
    // "Labor gesamt" or "Praxis gesamt", as the lines shown.
    Dialog.cbPraxis->setCurrentIndex(S->PraxisModus ? 3 : 0);
    // Called by hand because a combo reports no change when the index set is already the current
    // one, as index 0 may be for the laboratory.
    Dialog.cbPraxisChange();
    PlanJumListeZeigen(Dialog);
}

void TfrmSymbole::btnPosListeClick()
{
    // Without an open plan session the dialog is given a null pointer in place of the session's
    // dialogs.
    TdlgPosListe Dialog(this, PlanSitzung ? &PlanSitzung->Dialoge : nullptr);
    // "Labor-Jumbos" or "Praxis-Jumbos".
    Dialog.cbPraxis->setCurrentIndex(S->PraxisModus ? 1 : 0);
    Dialog.cbPraxisChange();
    PosListeZeigen(Dialog);
}

// ---------------------------------------------------------------------------
// Service and material editors

void TfrmSymbole::btnLeiBearbClick()
{
    // Calling an empty std::function throws, so the hook is tested at the click as well as when
    // the button's visibility is set.
    if (LeistungsEditorOeffnen)
        LeistungsEditorOeffnen(S->PraxisModus);
}

void TfrmSymbole::btnMatBearbClick()
{
    if (MaterialEditorOeffnen)
        MaterialEditorOeffnen();
}

// ---------------------------------------------------------------------------
// The symbol picture as a bitmap file

void TfrmSymbole::DBImage1DblClick()
{
    if (Eingeschraenkt || !S->tblJumSym.Active() || S->tblJumSym.IsEmpty())
        return;
    if (!od.Execute(this))
        return;
    QFile Datei(od.FileName);
    if (!Datei.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden.").arg(od.FileName));
    const QByteArray Bytes = Datei.readAll();
    // An unreadable file is refused before the symbol changes.
    DecodeGraphic(Bytes, od.FileName);
    S->SymbolBearbeiten();
    // The field takes the file's bytes as they were read. The decoded picture served as a test and
    // is dropped.
    S->tblJumSym.FieldByName(QStringLiteral("SymPlan")).SetValue(Bytes);
}

void TfrmSymbole::DBImage1MouseUp(Qt::KeyboardModifiers Shift)
{
    if (!(Shift & Qt::ControlModifier))
        return;
    od.Title = QStringLiteral("Grafik speichern");
    od.DateiMussExistieren = false;
    // Loading and saving share the one dialog "od". The destructor puts title and file check back
    // on every way out, including cancel, an empty field and an exception while decoding, so the
    // next double click finds the dialog set for loading.
    struct TZurueck {
        TBildDialog& D;
        ~TZurueck()
        {
            D.Title = QStringLiteral("Symbol");
            D.DateiMussExistieren = true;
        }
    } Zurueck{od};
    if (!od.Execute(this) || !S->tblJumSym.Active() || S->tblJumSym.IsEmpty())
        return;
    const TField& F = S->tblJumSym.FieldByName(QStringLiteral("SymPlan"));
    if (F.IsNull())
        return;
    const TBitmap Bild = DecodeBlobPicture(F.Value().toByteArray(), QStringLiteral("SymPlan"));
    if (!Bild.Empty())
        BildMitKleinkopieSpeichern(Bild, od.FileName);
}

// ---------------------------------------------------------------------------
// Jumbo-line import

void TfrmSymbole::btnJZIClick()
{
    // The window is created at the first click and reused afterwards, so AufEditorSymbol runs at
    // each click and not just at creation. It is shown without a modal loop, and the editor stays
    // usable beside it.
    if (!dlgJZImport)
        dlgJZImport = new TdlgJZImport(*this);
    dlgJZImport->AufEditorSymbol();
    dlgJZImport->show();
}
