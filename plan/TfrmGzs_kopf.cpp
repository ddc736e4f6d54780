// The header of the tab "Planung": built once, then arranged by the level
// as the session's view state says.
#include "plan/TfrmGzs.h"

#include "core/TfrmMain.h"
#include "lib/kalvorutil/data/_DBCtrls.h"
#include "plan/PlanKopf.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {
// The level choice tells the session before its list opens and after it closed.
class TPlanungNrCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> DropDown;
    void showPopup() override
    {
        if (DropDown)
            DropDown();
        QComboBox::showPopup();
    }
};

// Selects an editable combo's whole text whenever it gets the focus, a
// click included; the selection waits for the click to have placed the caret.
class TTextWaehlenBeimEintritt : public QObject {
public:
    explicit TTextWaehlenBeimEintritt(QComboBox* Combo) : QObject(Combo), Combo(Combo) {}
    bool eventFilter(QObject* Objekt, QEvent* Ereignis) override
    {
        if (Ereignis->type() == QEvent::FocusIn)
            QTimer::singleShot(0, Combo, [C = Combo] {
                if (C->hasFocus() && C->lineEdit())
                    C->lineEdit()->selectAll();
            });
        return QObject::eventFilter(Objekt, Ereignis);
    }

private:
    QComboBox* Combo;
};

template <class W>
W* Benannt(W* Widget, const char* Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

QLabel* Beschriftung(QWidget* Parent, const char* Name, const QString& Text, int X, int Y)
{
    auto* L = Benannt(new QLabel(Text, Parent), Name);
    L->move(X, Y);
    L->adjustSize();
    return L;
}

// An amount of the sums record; only the practice total takes input.
QLineEdit* Betrag(QWidget* Parent, const char* Name, int X, int Y, TDataSource& Summen, const char* Feld,
                  const char* Hinweis)
{
    auto* E = Benannt(new T_DBEdit(Parent), Name);
    E->setGeometry(X, Y, 90, 21);
    E->setAlignment(Qt::AlignRight);
    E->SetDataSource(&Summen);
    E->SetDataField(QLatin1String(Feld));
    E->SetReadOnly(QLatin1String(Feld) != QLatin1String("PraxisGesamt"));
    if (*Hinweis)
        E->setToolTip(QString::fromUtf8(Hinweis));
    return E;
}
}  // namespace

void TfrmGzs::KopfBauen()
{
    TPlanAnzeige& A = Sitzung->Anzeige;
    const int Links = 4, Feld = 72, Rechts = 200;
    A.luLabor.Top = 8;
    A.lblKunde.Top = 12;
    A.edPraxis.Top = 88;

    Panel1 = Benannt(new QWidget(this), "Panel1");
    Panel1->setMinimumSize(380, 300);

    lblKunde->setParent(Panel1);
    lblKunde->setText(QStringLiteral("Labor"));
    lblKunde->move(Links, A.lblKunde.Top);
    luLabor = Benannt(new QComboBox(Panel1), "luLabor");
    luLabor->setGeometry(Feld, A.luLabor.Top, 200, 21);
    Label2 = Beschriftung(Panel1, "Label2", QStringLiteral("Patient"), Links, A.lblKunde.Top + 24);
    edPatientenName->setParent(Panel1);
    edPatientenName->setGeometry(Feld, A.luLabor.Top + 24, 200, 21);
    cbPlanungNr = Benannt(new TPlanungNrCombo(Panel1), "cbPlanungNr");
    cbPlanungNr->setGeometry(Links, 60, 160, 21);
    QFont Fett = cbPlanungNr->font();
    Fett.setBold(true);
    cbPlanungNr->setFont(Fett);
    cbPlanungNr->setMaxVisibleItems(8);
    QPalette Knopf = cbPlanungNr->palette();
    Knopf.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    cbPlanungNr->setPalette(Knopf);
    // The form's own items, every level without a mark: the list is rebuilt
    // with its marks only when a plan is made, opened or saved, and until
    // then the user still chooses the level of the plan on screen.
    if (A.cbPlanungNr.Items.isEmpty())
        for (int Ebene = 0; Ebene <= 5; ++Ebene)
            A.cbPlanungNr.Items << EbenenText(Ebene) + QChar(9) + QString::number(Ebene);

    gbBetraege = Benannt(new QGroupBox(Panel1), "gbBetraege");
    gbBetraege->setGeometry(Links, 88, 300, 170);
    struct Zeile {
        const char* Label;
        const char* Edit;
        const char* Text;
        int Top;
        QLabel** L;
        QLineEdit** E;
        const char* Feld;
        const char* Hinweis;
    } const Zeilen[] = {
        {"lblLeistung", "edLeistung", "Leistung", 16, &lblLeistung, &edLeistung, "LaborKassePrivat",
         "Brutto-Leistung der aktuellen Planung"},
        {"lblMaterial", "edMaterial", "Material", 40, &lblMaterial, &edMaterial, "LaborMat", ""},
        {"lblLabor", "edLabor", "Labor Ges.", 64, &lblLabor, &edLabor, "LaborGesamt", ""},
        {"lblPraxis", "edPraxis", "Praxis Ges.", 88, &lblPraxis, &edPraxis, "PraxisGesamt", ""},
        {"lblKasse", "edKasse", "Kassenanteil", 112, &lblKasse, &edKasse, "Festzuschuss", "Gesamter Kassenanteil"},
        {"lblPatient", "edPatient", "Patientenanteil", 142, &lblPatient, &edPatient, "PatAnteil",
         "Gesamter Patientenanteil"},
    };
    for (const Zeile& Z : Zeilen) {
        *Z.L = Beschriftung(gbBetraege, Z.Label, QString::fromUtf8(Z.Text), Links + 4, Z.Top + 3);
        *Z.E = Betrag(gbBetraege, Z.Edit, Rechts, Z.Top, Sitzung->dsSummen, Z.Feld, Z.Hinweis);
    }
    // The choices between the captions and the amounts; the bonus classes
    // ("20% Bonus") are their widest texts.
    const int Auswahl = Rechts - 6 - (Links + 90);
    cbPraxis->setParent(gbBetraege);
    cbPraxis->setGeometry(Links + 90, A.edPraxis.Top, Auswahl, 21);
    cbKasse->setParent(gbBetraege);
    cbKasse->setGeometry(Links + 90, A.edPraxis.Top + 24, Auswahl, 21);
    cbBonus = Benannt(new QComboBox(gbBetraege), "cbBonus");
    cbBonus->setGeometry(Links + 90, A.edPraxis.Top + 24, Auswahl, 21);
    btnFestkosten = Benannt(new QPushButton(QStringLiteral("Festzuschuss"), gbBetraege), "btnFestkosten");
    // As wide as the room left of the bonus choice allows: its caption is
    // the widest of the column.
    btnFestkosten->setGeometry(Links + 2, A.edPraxis.Top + 24, 88, 21);

    gbKredit = Benannt(new QGroupBox(QStringLiteral("Finanzierung"), Panel1), "gbKredit");
    // The box's title takes its first line; the controls start under it.
    const int KreditOben = std::max(10, gbKredit->fontMetrics().height() + 1);
    gbKredit->setGeometry(Links, 262, 300, KreditOben + 21 + 3);
    luLaufzeit = Benannt(new QComboBox(gbKredit), "luLaufzeit");
    luLaufzeit->setGeometry(Links + 4, KreditOben, 110, 21);
    stRate = Benannt(new QLabel(gbKredit), "stRate");
    stRate->setGeometry(Links + 120, KreditOben + 2, 110, 17);
    stRate->setToolTip(QStringLiteral("Monatlich vom Patient zu zahlender Betrag"));
    btnKredit = Benannt(new QPushButton(QStringLiteral("..."), gbKredit), "btnKredit");
    btnKredit->setGeometry(Links + 236, KreditOben, 56, 21);
    btnKredit->setToolTip(QStringLiteral("Finanzierungs-Daten bearbeiten"));
    cbKasse->setToolTip(QStringLiteral("Prozentualer Kassenanteil"));
    btnSumme->setToolTip(QStringLiteral("Beträge kalkulieren"));
    connect(luLaufzeit, &QComboBox::activated, this, [this](int Index) {
        const int Laufzeit = luLaufzeit->itemData(Index).toInt();
        Handle([this, Laufzeit] { Sitzung->luLaufzeitCloseUp(Laufzeit); });
        Anwenden();
    });
    // Both combos take a value from their list or one typed in: a share the
    // list lacks is asked about, a point value the list lacks is taken and
    // may be stored.
    for (QComboBox* Combo : {cbKasse, cbPraxis}) {
        Combo->setEditable(true);
        Combo->setInsertPolicy(QComboBox::NoInsert);
        Combo->setCompleter(nullptr);  // "6" must not turn into "60" while a value is typed
    }
    // A choice from the list, and a typed value once its edit is left; a
    // value the voucher already holds runs nothing.
    auto Binden = [this](QComboBox* Combo, const QString& Feld, std::function<void(const QString&)> Auswahl,
                         std::function<void(const QString&)> Eingabe) {
        connect(Combo, &QComboBox::activated, this, [this, Combo, Auswahl](int Index) {
            const QString Text = Combo->itemText(Index);
            Handle([&] { Auswahl(Text); });
            Anwenden();
        });
        connect(Combo->lineEdit(), &QLineEdit::editingFinished, this, [this, Combo, Feld, Eingabe] {
            const QString Text = Combo->currentText();
            Combo->lineEdit()->setModified(false);
            if (Text == BelegText(Feld))
                return;
            Handle([&] { Eingabe(Text); });
            Anwenden();
        });
    };
    Binden(cbKasse, QStringLiteral("PatAnteil"), [this](const QString& T) { Sitzung->cbKasseAuswahl(T); },
           [this](const QString& T) { Sitzung->cbKasseEingabe(T); });
    Binden(cbPraxis, QStringLiteral("Punktwert"), [this](const QString& T) { Sitzung->cbPraxisAuswahl(T); },
           [this](const QString& T) {
               if (cbPraxis->findText(T) >= 0)
                   Sitzung->cbPraxisAuswahl(T);
               else
                   Sitzung->cbPraxisNotInList(T);  // not a number: the voucher's value comes back
           });
    // Entering the point value selects it, so a typed value replaces it.
    cbPraxis->installEventFilter(new TTextWaehlenBeimEintritt(cbPraxis));
    connect(btnKredit, &QPushButton::clicked, this, [this] {
        Handle([this] { Sitzung->btnKreditClick(); });
        Anwenden();
    });
    connect(btnFestkosten, &QPushButton::clicked, this, [this] {
        Handle([this] { Sitzung->btnFestkostenClick(); });
        Anwenden();
    });
    gbAbrechnung = Benannt(new QGroupBox(Panel1), "gbAbrechnung");
    gbAbrechnung->setGeometry(310, 88, 66, 60);
    btnPreisspiegel = Benannt(new QPushButton(QStringLiteral("Preise"), Panel1), "btnPreisspiegel");
    btnPreisspiegel->setGeometry(310, 152, 66, 23);
    btnPreisspiegel->setToolTip(QStringLiteral("Preisspiegel aufrufen"));
    connect(btnPreisspiegel, &QPushButton::clicked, this, [this] { Handle([this] { btnPreisspiegelClick(); }); });

    Panel4 = Benannt(new QWidget(Panel1), "Panel4");
    Panel4->setAutoFillBackground(true);
    auto* Titel = Beschriftung(Panel4, "lblBefundplanung", QStringLiteral("Befundplanung"), Links, 64);
    Titel->setFont(Fett);
    Titel->adjustSize();  // the bold title is wider than the label made for the plain one
    Panel4->hide();

    KopfControls = {{Panel4, &A.Panel4},           {gbBetraege, &A.gbBetraege},   {gbKredit, &A.gbKredit},
                    {gbAbrechnung, &A.gbAbrechnung}, {edLeistung, &A.edLeistung},   {lblLeistung, &A.lblLeistung},
                    {edMaterial, &A.edMaterial},   {lblMaterial, &A.lblMaterial}, {edLabor, &A.edLabor},
                    {lblLabor, &A.lblLabor},       {edPraxis, &A.edPraxis},       {lblPraxis, &A.lblPraxis},
                    {edKasse, &A.edKasse},         {lblKasse, &A.lblKasse},       {edPatient, &A.edPatient},
                    {lblPatient, &A.lblPatient},   {Label2, &A.Label2},           {cbBonus, &A.cbBonus},
                    {btnFestkosten, &A.btnFestkosten}, {btnPreisspiegel, &A.btnPreisspiegel},
                    {luLabor, &A.luLabor},         {cbPlanungNr, &A.cbPlanungNr}};

    KopfSchalterBauen();

    static_cast<TPlanungNrCombo*>(cbPlanungNr)->DropDown = [this] {
        Handle([this] { Sitzung->cbPlanungNrDropDown(); });
        Sitzung->Anzeige.cbPlanungNrOffen = true;
    };
    connect(cbPlanungNr, qOverload<int>(&QComboBox::activated), this, [this](int Index) {
        Sitzung->Anzeige.cbPlanungNrOffen = false;
        Handle([this, Index] { Sitzung->EbeneGewaehlt(cbPlanungNr->itemData(Index).toInt()); });
        Anwenden();
    });
    connect(luLabor, qOverload<int>(&QComboBox::activated), this, [this](int Index) {
        Handle([this, Index] {
            Sitzung->tblTLabor.FindKey({luLabor->itemData(Index).toString()});
            Sitzung->luLaborCloseUp();
        });
        Anwenden();
    });
}

// A field of the host's voucher as its combo shows it; empty without a voucher.
QString TfrmGzs::BelegText(const QString& Feld) const
{
    return frmMain && frmMain->tblBelege.Active() && !frmMain->tblBelege.IsEmpty()
               ? frmMain->tblBelege.FieldByName(Feld).AsString()
               : QString();
}

namespace {
// The header's fields in the order they stand. The patient's field is moved
// between the panels and the kind of work is made with the plan page, which
// put both behind the rest of the window.
void KopfTabReihenfolge(QWidget* Labor, QWidget* Patient, QWidget* Ebene, QWidget* Arbeitsart)
{
    QWidget::setTabOrder(Labor, Patient);
    QWidget::setTabOrder(Patient, Ebene);
    QWidget::setTabOrder(Ebene, Arbeitsart);
}
}  // namespace

void TfrmGzs::KopfAnwenden()
{
    const TPlanAnzeige& A = Sitzung->Anzeige;
    const std::pair<QString, QWidget*> Eltern[] = {
        {QStringLiteral("Panel1"), Panel1}, {QStringLiteral("Panel4"), Panel4}, {QStringLiteral("gbBetraege"), gbBetraege}};
    auto Platzieren = [&](QWidget* W, const TControlZustand& Z) {
        if (Z.Parent.isEmpty())
            return;
        for (const auto& [Name, Eltern_] : Eltern)
            if (Name == Z.Parent && W->parentWidget() != Eltern_) {
                W->setParent(Eltern_);
                W->show();
            }
        W->move(W->x(), Z.Top);
    };
    Panel4->setGeometry(Panel1->rect());
    for (auto& [W, Z] : KopfControls) {
        Platzieren(W, *Z);
        W->setVisible(Z->Visible);
        W->setEnabled(Z->Enabled);
        // The level choice after "&Neu" takes the focus from here.
        if (Z->FokusAnfordern) {
            W->setFocus();
            Z->FokusAnfordern = false;
        }
    }
    for (auto& [W, Z] : std::initializer_list<std::pair<QWidget*, const TControlZustand*>>{
             {edPatientenName, &A.edPatientenName}, {cbKasse, &A.cbKasse}}) {
        Platzieren(W, *Z);
        W->setVisible(Z->Visible);
    }
    // A control moved onto another panel went to the end of the tab order.
    KopfTabReihenfolge(luLabor, edPatientenName, cbPlanungNr, luArbeitsart);
    // Panel4 lies over the header; the moved controls are brought above it.
    if (A.Panel4Vorn && A.Panel4.Visible) {
        Panel4->raise();
        // The level choice and the sums button stay reachable over the findings panel.
        for (QWidget* W : std::initializer_list<QWidget*>{edPatientenName, Label2, cbKasse, cbBonus, edKasse,
                                                          btnFestkosten, cbPlanungNr, btnSumme})
            W->raise();
    }
    if (A.cbPlanungNrWeiter) {
        Sitzung->Anzeige.cbPlanungNrWeiter = false;
        if (cbPlanungNr->hasFocus())
            cbPlanungNr->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    }
    edPraxis->setReadOnly(A.edPraxis.ReadOnly);
    QPalette P = edPraxis->palette();
    P.setColor(QPalette::Base, QApplication::palette().color(A.edPraxis.ReadOnly ? QPalette::Button : QPalette::Base));
    edPraxis->setPalette(P);

    // Financing: the terms show their texts and keep their months.
    {
        const QSignalBlocker Block(luLaufzeit);
        const int Laufzeit = BelegText(QStringLiteral("Laufzeit")).toInt();
        luLaufzeit->clear();
        for (const QString& Item : A.luLaufzeit.Items)
            luLaufzeit->addItem(Item.section(QChar(9), 0, 0), Item.section(QChar(9), 1).toInt());
        luLaufzeit->setCurrentIndex(luLaufzeit->findData(Laufzeit));
    }
    stRate->setText(A.stRate.Caption);
    for (auto [Combo, Zustand, Feld] : {std::tuple{cbKasse, &A.cbKasse, "PatAnteil"},
                                        std::tuple{cbPraxis, &A.cbPraxis, "Punktwert"}}) {
        // A share being typed is left alone until it is taken.
        if (Combo->isEditable() && Combo->lineEdit()->isModified())
            continue;
        const QSignalBlocker Block(Combo);
        QStringList Vorher;
        for (int I = 0; I < Combo->count(); ++I)
            Vorher << Combo->itemText(I);
        if (Vorher != Zustand->Items) {
            Combo->clear();
            Combo->addItems(Zustand->Items);
        }
        // A value already shown is left as it is, so the selection made on
        // entering the combo survives the key preview's refresh.
        const QString Wert = BelegText(QLatin1String(Feld));
        if (Combo->currentIndex() != Combo->findText(Wert))
            Combo->setCurrentIndex(Combo->findText(Wert));
        if (Combo->isEditable() && Combo->currentText() != Wert)
            Combo->setEditText(Wert);
    }
    for (auto [Weiter, W] : {std::pair{&Sitzung->Anzeige.luLaufzeitWeiter, static_cast<QWidget*>(luLaufzeit)},
                             std::pair{&Sitzung->Anzeige.cbKasseWeiter, static_cast<QWidget*>(cbKasse)}})
        if (*Weiter) {
            *Weiter = false;
            if (W->hasFocus())
                W->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        }

    // The level choice shows the texts and keeps the numbers. Only a list
    // the user really holds open keeps its items; a list that is not shown
    // takes the session's, else it would stay empty or show the levels of
    // the booking before.
    if (!cbPlanungNr->view()->isVisible())
        Sitzung->Anzeige.cbPlanungNrOffen = false;
    if (!A.cbPlanungNrOffen) {
        const QSignalBlocker Block(cbPlanungNr);
        cbPlanungNr->clear();
        for (const QString& Item : A.cbPlanungNr.Items)
            cbPlanungNr->addItem(Item.section(QChar(9), 0, 0), Item.section(QChar(9), 1).toInt());
        const int Ebene = A.cbPlanungNrGehalten >= 0 ? A.cbPlanungNrGehalten : Sitzung->AktuelleEbene();
        cbPlanungNr->setCurrentIndex(cbPlanungNr->findData(Ebene));
    }
    {
        const QSignalBlocker Block(luLabor);
        luLabor->clear();
        TTable& L = Sitzung->tblTLabor;
        if (L.Active() && !L.IsEmpty()) {
            // The session reads the list's current row: it is kept.
            const QString Aktuell = L.FieldByName(QStringLiteral("Nummer")).AsString();
            for (L.First(); !L.Eof(); L.Next())
                luLabor->addItem(L.FieldByName(QStringLiteral("Name")).AsString(),
                                 L.FieldByName(QStringLiteral("Nummer")).AsString());
            L.FindKey({Aktuell});
        }
        luLabor->setCurrentIndex(luLabor->findText(A.luLabor.Caption));
    }
    KopfSchalterAnwenden();
}
