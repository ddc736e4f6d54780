// The page "Benutzer": the users of DUsr.DB and their rights. The panel is
// shown only to a user who holds "BenutzerBearbeiten".
#include "core/TfrmParameter.h"

#include "core/TBenutzerPflege.h"
#include "core/TfrmMain.h"
#include "lib/jximports/controls/ControlEdge.h"
#include "lib/jximports/controls/JXCheckBox.h"
#include "lib/jximports/controls/TSpeedButton.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "lib/kalvorutil/data/_DBCtrls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QValidator>
#include <QVBoxLayout>

namespace {
// The unnamed namespace keeps this template private to the file, so it does not collide with the
// one of the same name in core/TfrmParameter_bau.cpp.
template <class T>
T* Benannt(T* W, const char* Name)
{
    W->setObjectName(QLatin1String(Name));
    return W;
}

// User names are kept in upper case, as the login compares them.
class TGrossschrift : public QValidator {
public:
    using QValidator::QValidator;
    // Changes the text in place, and QLineEdit takes over the changed text. No input is refused,
    // not even an empty one: "anna" becomes "ANNA". The length can change too, as "ß" turns into
    // "SS".
    State validate(QString& Text, int&) const override
    {
        Text = Text.toUpper();
        return Acceptable;
    }
};

// Binds one right to its field. Unlike Schalter on the other pages, it sets no values for ticked
// and unticked and keeps those of the class.
TJXDBCheckBox* Recht(QWidget* Eltern, const char* Name, const QString& Text, TDataSource* Quelle,
                     const char* Feld)
{
    auto* C = Benannt(new TJXDBCheckBox(Eltern), Name);
    C->SetCaption(Text);
    C->SetDataSource(Quelle);
    C->SetDataField(QLatin1String(Feld));
    C->setMinimumSize(200, 17);
    return C;
}
}  // namespace

// Grid, edits and rights share one data source, so the controls on the right show the user
// selected on the left. The method just builds; which controls can be used at a given time is
// decided in BenutzerZustand.
void TfrmParameter::BenutzerBauen()
{
    TDataSource* Quelle = frmMain ? &frmMain->dtsUser : nullptr;
    auto* Seite = new QVBoxLayout(tshBenutzer);
    pnlBenutzer = Benannt(new QWidget(tshBenutzer), "pnlBenutzer");
    Seite->addWidget(pnlBenutzer);
    auto* Spalten = new QHBoxLayout(pnlBenutzer);

    auto* Links = new QVBoxLayout;
    auto* lblBenutzer = new QLabel(QStringLiteral("Benutzer"), pnlBenutzer);
    grdBenutzer = Benannt(new TDBGrid(pnlBenutzer), "grdBenutzer");
    grdBenutzer->SetSelected({QStringLiteral("Benutzer\t20\tBenutzer")});
    grdBenutzer->SetDataSource(Quelle);
    // The grid serves only to pick a user, a whole row at a time. Changes are made in the edits
    // and boxes beside it.
    grdBenutzer->SetReadOnly(true);
    grdBenutzer->SetRowSelect(true);
    grdBenutzer->setMinimumSize(200, 260);
    lblBenutzer->setBuddy(grdBenutzer);
    Links->addWidget(lblBenutzer);
    Links->addWidget(grdBenutzer);
    auto* Knoepfe = new QHBoxLayout;
    // Holds the addresses of the members, because the buttons do not exist yet. The loop creates
    // each button and writes it back through the address, which has to happen before the click
    // handlers are assigned below.
    const std::pair<TSpeedButton**, std::pair<const char*, const char*>> Buttons[] = {
        {&btnBenutzerEinfuegen, {"btnBenutzerEinfuegen", "Benutzer einfügen"}},
        {&btnBenutzerBearbeiten, {"btnBenutzerBearbeiten", "Benutzer bearbeiten"}},
        {&btnBenutzerLoeschen, {"btnBenutzerLoeschen", "Benutzer löschen"}},
        {&btnBenutzerSpeichern, {"btnBenutzerSpeichern", "Änderungen speichern"}},
        {&btnBenutzerVerwerfen, {"btnBenutzerVerwerfen", "Änderungen verwerfen"}},
    };
    for (const auto& [Ziel, Text] : Buttons) {
        auto* B = Benannt(new TSpeedButton(pnlBenutzer), Text.first);
        // The captions contain umlauts in UTF-8, so they are decoded as such, while the object
        // names are plain ASCII.
        B->SetCaption(QString::fromUtf8(Text.second));
        B->SetHint(QString::fromUtf8(Text.second));
        B->setMinimumSize(QFontMetrics(B->font()).horizontalAdvance(B->Caption()) + 12, 25);
        Knoepfe->addWidget(B);
        *Ziel = B;
    }
    Knoepfe->addStretch();
    Links->addLayout(Knoepfe);
    Spalten->addLayout(Links, 1);

    auto* gbRechte = Benannt(new QGroupBox(QStringLiteral("Rechte"), pnlBenutzer), "gbRechte");
    auto* Rechte = new QVBoxLayout(gbRechte);
    edBenutzer = Benannt(new T_DBEdit(gbRechte), "edBenutzer");
    edBenutzer->SetDataSource(Quelle);
    edBenutzer->SetDataField(QStringLiteral("Benutzer"));
    // The edit owns the validator and deletes it. The password field gets none, so its letters
    // keep their case.
    edBenutzer->setValidator(new TGrossschrift(edBenutzer));
    edPasswort = Benannt(new T_DBEdit(gbRechte), "edPasswort");
    edPasswort->SetDataSource(Quelle);
    edPasswort->SetDataField(QStringLiteral("Passwort"));
    edPasswort->setEchoMode(QLineEdit::Password);
    edPasswort->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    // The first pair spells out the type and the second one takes it over. The loop also fixes the
    // order: the label above its edit, the name before the password.
    for (const auto& [Text, Edit] : {std::pair<const char*, QWidget*>{"Name", edBenutzer}, {"Passwort", edPasswort}}) {
        auto* L = new QLabel(QLatin1String(Text), gbRechte);
        L->setBuddy(Edit);
        Rechte->addWidget(L);
        Rechte->addWidget(Edit);
    }
    chkZLJumbos = Recht(gbRechte, "chkZLJumbos", QStringLiteral("Jumbo's bearbeiten"), Quelle, "ZLJumbos");
    chkKunden = Recht(gbRechte, "chkKunden", QStringLiteral("Labordaten bearbeiten"), Quelle, "Kunden");
    chkParameterRecht = Recht(gbRechte, "chkParameterRecht", QStringLiteral("Parameter bearbeiten"), Quelle, "Parameter");
    chkELab = Recht(gbRechte, "chkELab", QStringLiteral("Mailadressen ändern"), Quelle, "ELab");
    chkBenutzerBearbeiten = Recht(gbRechte, "chkBenutzerBearbeiten", QStringLiteral("Benutzer bearbeiten"), Quelle,
                                  "BenutzerBearbeiten");
    for (QWidget* W : std::initializer_list<QWidget*>{chkZLJumbos, chkKunden, chkParameterRecht, chkELab,
                                                      chkBenutzerBearbeiten})
        Rechte->addWidget(W);
    Rechte->addStretch();
    Spalten->addWidget(gbRechte);
    // The panel starts hidden, so the page is empty until other code has checked the right and
    // shows it.
    pnlBenutzer->hide();

    btnBenutzerEinfuegen->OnClick = [this](QObject*) { AtControlEdge([this] { btnBenutzerEinfuegenClick(); }); };
    btnBenutzerBearbeiten->OnClick = [this](QObject*) { AtControlEdge([this] { btnBenutzerBearbeitenClick(); }); };
    btnBenutzerLoeschen->OnClick = [this](QObject*) { AtControlEdge([this] { btnBenutzerLoeschenClick(); }); };
    btnBenutzerSpeichern->OnClick = [this](QObject*) { AtControlEdge([this] { btnBenutzerSpeichernClick(); }); };
    btnBenutzerVerwerfen->OnClick = [this](QObject*) { AtControlEdge([this] { btnBenutzerVerwerfenClick(); }); };
}

void TfrmParameter::btnBenutzerEinfuegenClick()
{
    Benutzer().Einfuegen();
    BenutzerZustand();
}

void TfrmParameter::btnBenutzerBearbeitenClick()
{
    // Even when the call fails, the state of the record may have changed, so the controls are
    // brought up to date first. The bare throw then passes the same exception on to AtControlEdge,
    // which called this handler.
    try {
        Benutzer().Bearbeiten();
    } catch (...) {
        BenutzerZustand();
        throw;
    }
    BenutzerZustand();
}

void TfrmParameter::btnBenutzerLoeschenClick()
{
    // Refreshes on both ways out, as for editing: after a failed deletion the buttons again match
    // what is really in the table.
    try {
        Benutzer().Loeschen();
    } catch (...) {
        BenutzerZustand();
        throw;
    }
    BenutzerZustand();
}

void TfrmParameter::btnBenutzerSpeichernClick()
{
    // If saving throws, the next line is not reached: the controls stay as they were, so the
    // entries can still be corrected or discarded.
    Benutzer().Speichern();
    BenutzerZustand();
}

void TfrmParameter::btnBenutzerVerwerfenClick()
{
    Benutzer().Verwerfen();
    BenutzerZustand();
}

// Sets all controls from two questions: is a user being edited, and is there a user at all. With
// an empty table and no editing, only inserting is possible; during editing, only saving and
// discarding. The click handlers call it after their action, and new actions should do the same.
void TfrmParameter::BenutzerZustand()
{
    // Without a main form the data source was null when the page was built, so it returns before
    // Benutzer() is called.
    if (!frmMain)
        return;
    TBenutzerPflege& B = Benutzer();
    const bool Bearbeitet = B.Bearbeitet();
    grdBenutzer->setEnabled(!Bearbeitet);
    btnBenutzerEinfuegen->setEnabled(!Bearbeitet);
    btnBenutzerBearbeiten->setEnabled(!Bearbeitet && B.HatBenutzer());
    // Takes over the state set one line above, so the two lines must stay in this order.
    btnBenutzerLoeschen->setEnabled(btnBenutzerBearbeiten->isEnabled());
    edBenutzer->SetReadOnly(!Bearbeitet);
    edPasswort->SetReadOnly(!Bearbeitet);
    for (TJXDBCheckBox* C : {chkZLJumbos, chkKunden, chkParameterRecht, chkELab})
        C->SetReadOnly(!Bearbeitet);
    // This right has an extra lock: while RechtFest() is true it stays read-only even during
    // editing, when the other four boxes can be changed.
    chkBenutzerBearbeiten->SetReadOnly(!Bearbeitet || B.RechtFest());
    btnBenutzerSpeichern->setEnabled(Bearbeitet);
    btnBenutzerVerwerfen->setEnabled(Bearbeitet);
    // The focus comes last because a disabled widget cannot take it, and the grid may have been
    // enabled again only a few lines above.
    if (Bearbeitet)
        edBenutzer->setFocus();
    else
        grdBenutzer->setFocus();
}
