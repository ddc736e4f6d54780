/*
 * Edits the patient-information texts in one window: the grid, the picture and the two memos all
 * work on the current row of tblTexte through the shared dsTexte. A pending row is posted by
 * btnOKClick, or SchliessenAbfragen asks whether to post or to cancel it. Both first move the
 * focus to a button, so that the control last used hands over its content. FormCloseQuery lets a
 * close with mrOk pass and sends the other results through that question.
 */
#include "patients/TdlgPatinfoTexte.h"

#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/Hints.h"
#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "patients/PatientControls.h"
#include "platform/os/Exception.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TdlgPatinfoTexte::TdlgPatinfoTexte(QWidget* Owner) : TForm(Owner)
{
    setObjectName(QStringLiteral("dlgPatinfoTexte"));
    setWindowTitle(QStringLiteral("Patienten-Info-Texte bearbeiten"));
    // Default chooser, which a caller can replace. It leaves the passed filter unused, because Qt
    // expects the pattern in parentheses and not behind a bar as in "Bilder (*.bmp)|*.bmp".
    BildDateiWaehlen = [this](const QString& Titel, const QString&) {
        return QFileDialog::getOpenFileName(this, Titel, QString(), QStringLiteral("Bilder (*.bmp)"));
    };
    dsTexte.SetDataSet(&tblTexte);
    grdTexte = new TDBGrid(this);
    imgBeispiel = new TDBBild(this);
    imgBeispiel->setScaledContents(true);   // the example picture is shown stretched
    imgBeispiel->setMinimumSize(200, 150);
    imgBeispiel->SetDataSource(&dsTexte);
    imgBeispiel->SetDataField(QStringLiteral("Beispiel"));
    imgBeispiel->OnDblClick = [this] { AtControlEdge([this] { imgBeispielDblClick(); }); };
    mmText = new T_DBMemo(this);
    mmText->SetDataSource(&dsTexte);
    mmText->SetDataField(QStringLiteral("Text"));
    HinweisSetzen(*mmText, QStringLiteral("Ausdruck auf Patienteninfo (außer mit 4 Bildern)|Bis auf die Patienten-Info mit "
                                      "4 Bildern (Querdruck) wird dieser Text gedruckt"));
    mmTextKurz = new T_DBMemo(this);
    mmTextKurz->SetDataSource(&dsTexte);
    mmTextKurz->SetDataField(QStringLiteral("TextKurz"));
    HinweisSetzen(*mmTextKurz, QStringLiteral("Ausdruck auf Patienteninfo mit 4 Bildern|Auf der Patienten-Information mit "
                                          "4 Bildern (Querdruck) wird dieser Text gedruckt"));
    btnBildLoeschen = new QPushButton(QStringLiteral("Bild &löschen"), this);
    btnBildLoeschen->setToolTip(QStringLiteral("löscht das Beispielbild"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAbbruch = new QPushButton(QStringLiteral("Abbruch"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and an Enter that the grid
    // passes on could then press one of them.
    for (QPushButton* B : {btnBildLoeschen, btnOK, btnAbbruch})
        B->setAutoDefault(false);
    connect(btnBildLoeschen, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnBildLoeschenClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { AtControlEdge([this] { btnOKClick(); }); });
    connect(btnAbbruch, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* Rechts = new QGridLayout;
    Rechts->addWidget(imgBeispiel, 0, 0);
    Rechts->addWidget(btnBildLoeschen, 1, 0, Qt::AlignLeft);
    Rechts->addWidget(mmText, 2, 0);
    Rechts->addWidget(mmTextKurz, 3, 0);
    auto* Oben = new QHBoxLayout;
    Oben->addWidget(grdTexte, 1);
    Oben->addLayout(Rechts, 2);
    auto* Knoepfe = new QHBoxLayout;
    Knoepfe->addStretch(1);
    Knoepfe->addWidget(btnOK);
    Knoepfe->addWidget(btnAbbruch);
    auto* Haupt = new QVBoxLayout(this);
    Haupt->addLayout(Oben, 1);
    Haupt->addLayout(Knoepfe);

    tblTexte.SetDatabaseName(QStringLiteral("Daruze"));
    tblTexte.SetTableName(QStringLiteral("GZSTEXTE.DB"));
    tblTexte.SetIndexFieldNames(QStringLiteral("Counter"));
    tblTexte.NumberFromTable(1);
    // Set before Open, so the handler is in place for the first row that can be added. It fills
    // Counter, which is also the field the table is ordered by.
    tblTexte.OnNewRecord = [this](TDataSet& D) {
        D.FieldByName(QStringLiteral("Counter")).SetAsInteger(tblTexte.NextCounter());
    };
    tblTexte.Open();
    grdTexte->SetSelected({QStringLiteral("Bezeichnung\t56\tBezeichnung")});
    grdTexte->SetDataSource(&dsTexte);
    resize(900, 560);
    // Runs after all controls are built, as only existing children are found. The grid's viewport
    // is among them, which is why FormKeyDown compares with it as well.
    for (QWidget* W : findChildren<QWidget*>())
        W->installEventFilter(this);
}

TdlgPatinfoTexte::~TdlgPatinfoTexte()
{
    // The grid is a child widget and is deleted by the base class, after the members dsTexte and
    // tblTexte are gone. It has to let go of the source while that still exists.
    grdTexte->SetDataSource(nullptr);
}

// Called before code writes a field. A row that is already being edited or inserted keeps its
// state and the values typed so far.
void TdlgPatinfoTexte::Bearbeiten()
{
    if (tblTexte.State() != dsEdit && tblTexte.State() != dsInsert)
        tblTexte.Edit();
}

void TdlgPatinfoTexte::imgBeispielDblClick()
{
    const QString Datei = BildDateiWaehlen(QStringLiteral("Symbole"), QStringLiteral("Bilder (*.bmp)|*.bmp"));
    if (Datei.isEmpty())
        return;
    // The file is opened before the row goes into edit state, so a cancelled choice or an
    // unreadable file leaves the row untouched. The content is stored as raw bytes and is not
    // posted here.
    QFile F(Datei);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Die Datei ") + Datei + QStringLiteral(" kann nicht geöffnet werden."));
    Bearbeiten();
    tblTexte.FieldByName(QStringLiteral("Beispiel")).SetValue(F.readAll());
}

void TdlgPatinfoTexte::btnBildLoeschenClick()
{
    MessageBeep(TBeepKind::Warning);
    if (MessageDlg(QStringLiteral("Möchten Sie wirklich das Beispielbild löschen ?"), mtConfirmation, mbYes | mbNo) !=
        mrYes)
        return;
    // Only the pending row loses its picture. As long as it is not posted, the answer "No" when
    // closing takes the deletion back.
    Bearbeiten();
    tblTexte.FieldByName(QStringLiteral("Beispiel")).Clear();
}

void TdlgPatinfoTexte::btnOKClick()
{
    // F4 comes from the control the user types in: leaving it hands what it
    // shows, an open cell of the grid too, to the row before the post.
    if (QWidget* Fokus = focusWidget(); Fokus && Fokus != btnOK)
        btnOK->setFocus(Qt::OtherFocusReason);
    // Without a pending row there is nothing to post. If Post throws, done is not reached, and the
    // window stays open with the typed data.
    if (tblTexte.State() == dsEdit || tblTexte.State() == dsInsert)
        tblTexte.Post();
    done(mrOk);
}

bool TdlgPatinfoTexte::SchliessenAbfragen()
{
    // Esc and the close box leave the control holding the focus as a click
    // on "Abbruch" does, so what it shows is in the row before the question.
    if (QWidget* Fokus = focusWidget(); Fokus && Fokus != btnAbbruch)
        btnAbbruch->setFocus(Qt::OtherFocusReason);
    // A row that was opened for editing but not changed is no reason to ask. The state is read
    // only after the focus has moved, because that move can itself bring a change into the row.
    if ((tblTexte.State() != dsEdit && tblTexte.State() != dsInsert) || !tblTexte.Modified())
        return true;
    MessageBeep(TBeepKind::Warning);
    switch (MessageDlg(QStringLiteral("Bearbeitung der Patienten-Info-Texte abbrechen.\rSollen die Daten noch "
                                      "gespeichert werden ?"),
                       mtConfirmation, mbYes | mbNo | mbAbort)) {
    case mrYes:
        tblTexte.Post();
        return true;
    case mrNo:
        tblTexte.Cancel();
        return true;
    // "Abort", like any other answer, keeps the window open with the row still pending.
    default:
        return false;
    }
}

void TdlgPatinfoTexte::FormCloseQuery(bool& CanClose)
{
    if (ModalResult() == mrOk)
        return;
    // Set beforehand for the failing case: if Post throws inside SchliessenAbfragen, the
    // assignment below is not reached and CanClose remains false.
    CanClose = false;
    AtControlEdge([&] { CanClose = SchliessenAbfragen(); });
}

bool TdlgPatinfoTexte::eventFilter(QObject* Watched, QEvent* Event)
{
    // Watched is passed along because the meaning of Enter depends on the control it was pressed
    // in.
    if (PreviewKey(
            Event, [&](int Key, Qt::KeyboardModifiers Shift) { return FormKeyDown(Watched, Key, Shift); }))
        return true;
    return QDialog::eventFilter(Watched, Event);
}

bool TdlgPatinfoTexte::FormKeyDown(QObject* Control, int Key, Qt::KeyboardModifiers Shift)
{
    const Qt::KeyboardModifiers Held = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ImGitter = Control == grdTexte || Control == grdTexte->viewport();
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The grid and the multi-line fields need Enter for themselves, in a memo as a line break.
        // In the other controls it moves the focus.
        if (ImGitter || qobject_cast<QPlainTextEdit*>(Control))
            return false;
        // Any of Shift, Ctrl or Alt reverses the direction, not just Shift.
        Held == Qt::NoModifier ? focusNextChild() : focusPreviousChild();
        return true;
    case Qt::Key_Escape:
        done(mrCancel);
        return true;
    case Qt::Key_F4:
        btnOKClick();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Plain arrows must reach the grid and the memos, where they move the row or the cursor.
        // Ctrl has to be the only modifier, so Ctrl+Shift+Down goes to the control as well.
        if (Held != Qt::ControlModifier)
            return false;
        Key == Qt::Key_Down ? focusNextChild() : focusPreviousChild();
        return true;
    default:
        return false;
    }
}
