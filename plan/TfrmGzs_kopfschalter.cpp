// The header switches of the tab "Planung": the cost bearers of laboratory
// and practice, insurer, price group and bonus class, the boxes of the
// optional kinds and of billing, and the photo tab's speed buttons. Each
// user action goes to the session's handler; the boxes and buttons show the
// booking's flags, the voucher's choices come from the host's voucher.
#include "plan/TfrmGzs.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "costing/KopfSchalter.h"
#include "plan/PlanCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// A lookup that tells the session before its list opens and when it closed
// without a choice.
class TKopfLookup : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> DropDown;
    std::function<void()> Zu;
    bool Gewaehlt = false;
    bool Offen = false;
    void showPopup() override
    {
        Gewaehlt = false;
        if (DropDown)
            DropDown();
        Offen = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        Offen = false;
        // The choice arrives after the list closed: only then is it known
        // whether there was one.
        if (Zu)
            QTimer::singleShot(0, this, [this] {
                if (!Gewaehlt)
                    Zu();
            });
    }
};

template <class W>
W* Benannt(W* Widget, const char* Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

void Bearbeiten(TTable& T)
{
    if (T.State() != dsEdit && T.State() != dsInsert)
        T.Edit();
}

bool Offen(const TTable& T)
{
    return T.Active() && !T.IsEmpty();
}

// The rows of a lookup table as items (shown text, key); the table's
// current row is kept, since the session reads it.
void LookupFuellen(QComboBox* Combo, TTable* T, const char* Text, const char* Schluessel,
                   const std::function<QVariantList(TTable&)>& Zurueck)
{
    const QSignalBlocker Block(Combo);
    Combo->clear();
    if (!T)
        return;
    // Without its table (no data folder yet) the list stays empty.
    try {
        TabelleOeffnen(*T);
    } catch (const std::exception&) {
        return;
    }
    if (!Offen(*T))
        return;
    const QVariantList Aktuell = Zurueck(*T);
    // The walk ends on the row it started from.
    const TOhneFolgen Still(*T);
    for (T->First(); !T->Eof(); T->Next())
        Combo->addItem(T->FieldByName(QLatin1String(Text)).AsString(),
                       T->FieldByName(QLatin1String(Schluessel)).Value());
    T->FindKey(Aktuell);
}
void KassenFuellen(QComboBox* Combo, TTable& Kassen)
{
    LookupFuellen(Combo, &Kassen, "Name", "Nummer",
                  [](TTable& K) { return QVariantList{6, K.FieldByName(QStringLiteral("Nummer")).Value()}; });
}
}  // namespace

bool TfrmGzs::BuchungsFlag(const char* Feld) const
{
    TTable& B = Sitzung->tblBuchung;
    return Offen(B) && B.FieldByName(QLatin1String(Feld)).AsBoolean();
}

void TfrmGzs::KopfSchalterBauen()
{
    TPlanAnzeige& A = Sitzung->Anzeige;
    const int Links = 4, Oben = std::max(302, gbKredit->geometry().bottom() + 5);
    // The lookups start right of their longest label.
    int Feld = 94;
    for (const char* Text : {"Kostentr. Labor", "Kostentr. Praxis", "Krankenkasse", "Preisgruppe"})
        Feld = std::max(Feld, Links + QLabel(QString::fromUtf8(Text)).sizeHint().width() + 6);

    // Cost bearers, insurer and price group below the financing.
    struct Lookup {
        const char* Label;
        const char* Text;
        const char* Name;
        QLabel** L;
        QComboBox** C;
        int Breite;
    } const Lookups[] = {
        // Wide enough for "Gesetzliche Krankenkasse" closed.
        {"lblKoTr", "Kostentr. Labor", "luKoTr", &lblKoTr, &luKoTr, 196},
        {"lblKoTrPraxis", "Kostentr. Praxis", "luKoTrPraxis", &lblKoTrPraxis, &luKoTrPraxis, 196},
        {"lblKasseName", "Krankenkasse", "luKasse", &lblKasseName, &luKasse, 196},
        {"lblPreis", "Preisgruppe", "luPreis", &lblPreis, &luPreis, 60},
    };
    int Top = Oben;
    for (const Lookup& L : Lookups) {
        *L.L = Benannt(new QLabel(QString::fromUtf8(L.Text), Panel1), L.Label);
        (*L.L)->move(Links, Top + 3);
        (*L.L)->adjustSize();
        *L.C = Benannt(new TKopfLookup(Panel1), L.Name);
        (*L.C)->setGeometry(Feld, Top, L.Breite - (Feld - 94), 21);
        Top += 24;
    }
    luPreis->addItems(TKopfSchalter::PreisEintraege());
    luKasse->setToolTip(QStringLiteral("Krankenkasse des Patienten"));
    luPreis->setToolTip(QStringLiteral("Preisgruppe des Belegs"));

    // The boxes of the optional kinds right of the lookups.
    struct Box {
        const char* Name;
        const char* Text;
        QCheckBox** B;
    };
    Top = Oben;
    for (const Box& B : {Box{"chbFunktion", "Funktion", &chbFunktion}, Box{"chbAest", "Ästhetik", &chbAest},
                         Box{"chbWahlPos", "Wahlpos.", &chbWahlPos}}) {
        *B.B = Benannt(new QCheckBox(QString::fromUtf8(B.Text), Panel1), B.Name);
        (*B.B)->setGeometry(94 + 204, Top, 94, 21);
        Top += 24;
    }
    // The billing boxes in the billing group.
    chbLabor = Benannt(new QCheckBox(QStringLiteral("Labor"), gbAbrechnung), "chbLabor");
    chbLabor->setGeometry(2, 10, 63, 21);
    chbPraxis = Benannt(new QCheckBox(QStringLiteral("Praxis"), gbAbrechnung), "chbPraxis");
    chbPraxis->setGeometry(2, 34, 63, 21);

    // The photo tab's speed buttons, one row below the lookups.
    struct Knopf {
        const char* Name;
        const char* Text;
        const char* Hinweis;
        QPushButton** B;
        TControlZustand* Z;
    };
    int Links_ = Links;
    for (const Knopf& K :
         {Knopf{"btnFunktionPhoto", "F", "Funktionsleistungen", &btnFunktionPhoto, &A.btnFunktionPhoto},
          Knopf{"btnAestPhoto", "Ä", "Ästhetische Leistungen", &btnAestPhoto, &A.btnAestPhoto},
          Knopf{"btnWahlPosPhoto", "W", "Wahlpositionen", &btnWahlPosPhoto, &A.btnWahlPosPhoto},
          Knopf{"btnLabor", "L", "Laborabrechnung", &btnLabor, &A.btnLabor},
          Knopf{"btnPraxis", "P", "Praxisabrechnung", &btnPraxis, &A.btnPraxis}}) {
        *K.B = Benannt(new QPushButton(QString::fromUtf8(K.Text), Panel1), K.Name);
        (*K.B)->setCheckable(true);
        (*K.B)->setGeometry(Links_, Oben + 4 * 24 + 2, 28, 24);
        (*K.B)->setToolTip(QString::fromUtf8(K.Hinweis));
        Links_ += 30;
        KopfControls.emplace_back(*K.B, K.Z);
        connect(*K.B, &QPushButton::clicked, this, [this] {
            TPlanAnzeige& Z = Sitzung->Anzeige;
            Z.btnFunktionPhoto.Checked = btnFunktionPhoto->isChecked();
            Z.btnAestPhoto.Checked = btnAestPhoto->isChecked();
            Z.btnWahlPosPhoto.Checked = btnWahlPosPhoto->isChecked();
            Z.btnLabor.Checked = btnLabor->isChecked();
            Z.btnPraxis.Checked = btnPraxis->isChecked();
            Handle([this] { Sitzung->btnAnythingPhotoClick(); });
            Anwenden();
        });
    }

    // The cost bearers: the list shows the default ones while open; a
    // different choice goes into the booking and to the session.
    for (const auto& Paar : {std::pair{luKoTr, false}, std::pair{luKoTrPraxis, true}}) {
        // Plain variables, not a structured binding: lambdas below capture them.
        auto* Combo = Paar.first;
        const bool Praxis = Paar.second;
        auto* L = static_cast<TKopfLookup*>(Combo);
        L->DropDown = [this, Praxis, L] {
            Handle([this, Praxis] {
                if (Praxis)
                    Sitzung->luKoTrPraxisDropDown();
                else
                    Sitzung->luKoTrDropDown();
            });
            KopfSchalterAnwenden();
            L->setCurrentIndex(L->findData(Sitzung->tblBuchung.Active() && !Sitzung->tblBuchung.IsEmpty()
                                               ? Sitzung->tblBuchung.FieldByName(Praxis ? QStringLiteral("KoTrPraxis")
                                                                                        : QStringLiteral("KoTr"))
                                                     .AsInteger()
                                               : -1));
        };
        // Closed without a choice: the whole list again.
        L->Zu = [this, Praxis] {
            if (GzsDB)
                (Praxis ? GzsDB->tblKoTrPraxis : GzsDB->tblKoTr).SetFiltered(false);
            Anwenden();
        };
        connect(Combo, qOverload<int>(&QComboBox::activated), this, [this, Praxis, L](int Index) {
            L->Gewaehlt = true;
            const int Counter = L->itemData(Index).toInt();
            const QString Feld = Praxis ? QStringLiteral("KoTrPraxis") : QStringLiteral("KoTr");
            Handle([this, Praxis, Counter, Feld] {
                TTable& B = Sitzung->tblBuchung;
                if (!Offen(B))
                    return;
                if (B.FieldByName(Feld).AsInteger() == Counter) {
                    if (GzsDB)
                        (Praxis ? GzsDB->tblKoTrPraxis : GzsDB->tblKoTr).SetFiltered(false);
                    return;
                }
                Bearbeiten(B);
                B.FieldByName(Feld).SetAsInteger(Counter);
                if (Praxis)
                    Sitzung->luKoTrPraxisCloseUp();
                else
                    Sitzung->luKoTrCloseUp();
            });
            Anwenden();
        });
    }

    auto* Kasse = static_cast<TKopfLookup*>(luKasse);
    Kasse->DropDown = [this] {
        Handle([this] { Sitzung->luKasseDropDown(); });
        KassenFuellen(luKasse, Sitzung->tblKassen);
        KopfSchalterAnwenden();
    };
    connect(luKasse, qOverload<int>(&QComboBox::activated), this, [this, Kasse](int Index) {
        Kasse->Gewaehlt = true;
        const QString Nummer = luKasse->itemData(Index).toString();
        Handle([this, Nummer] { Sitzung->luKasseCloseUp(Nummer); });
        Anwenden();
    });
    connect(luPreis, qOverload<int>(&QComboBox::activated), this, [this](int Index) {
        static_cast<TKopfLookup*>(luPreis)->Gewaehlt = true;
        Handle([this, Index] { Sitzung->luPreisCloseUp(Index); });
        Anwenden();
    });

    // The bonus class: its text shown, the share kept.
    for (const QString& Eintrag : TKopfSchalter::BonusEintraege())
        cbBonus->addItem(Eintrag.section(QChar(9), 0, 0), Eintrag);
    connect(cbBonus, qOverload<int>(&QComboBox::activated), this, [this](int Index) {
        const QString Eintrag = cbBonus->itemData(Index).toString();
        Handle([this, Eintrag] { Sitzung->cbBonusCloseUp(Eintrag); });
        Anwenden();
    });

    // The boxes: nothing while the screen writes itself.
    for (auto [Kasten, Art] : {std::pair{chbFunktion, 1}, std::pair{chbAest, 2}, std::pair{chbWahlPos, 3},
                            std::pair{chbLabor, 4}, std::pair{chbPraxis, 4}})
        connect(Kasten, &QCheckBox::clicked, this, [this, Art = Art](bool Zustand) {
            if (Sitzung->InternesSchreiben)
                return;
            Handle([this, Art, Zustand] {
                switch (Art) {
                case 1:
                    Sitzung->chbFunktionClick(Zustand);
                    break;
                case 2:
                    Sitzung->chbAestClick(Zustand);
                    break;
                case 3:
                    Sitzung->chbWahlPosClick(Zustand);
                    break;
                default:
                    Sitzung->chbLaborClick(chbLabor->isChecked(), chbPraxis->isChecked());
                }
            });
            Anwenden();
        });
}

void TfrmGzs::KopfSchalterAnwenden()
{
    TPlanAnzeige& A = Sitzung->Anzeige;
    TTable& B = Sitzung->tblBuchung;
    auto Zahl = [&B](const char* Feld) { return Offen(B) ? B.FieldByName(QLatin1String(Feld)).AsInteger() : -1; };

    // The lookups are left alone while their list is open.
    auto Frei = [](QComboBox* C) { return !static_cast<TKopfLookup*>(C)->Offen; };
    for (auto [Combo, T, Feld] : {std::tuple{luKoTr, GzsDB ? &GzsDB->tblKoTr : nullptr, "KoTr"},
                                  std::tuple{luKoTrPraxis, GzsDB ? &GzsDB->tblKoTrPraxis : nullptr, "KoTrPraxis"}}) {
        if (Frei(Combo))
            LookupFuellen(Combo, T, "Kostentraeger", "Counter",
                          [](TTable& K) { return QVariantList{K.FieldByName(QStringLiteral("Counter")).Value()}; });
        const QSignalBlocker Block(Combo);
        Combo->setCurrentIndex(Combo->findData(Zahl(Feld)));
    }
    // The insurers are read once and again each time their list opens.
    if (Frei(luKasse) && luKasse->count() == 0)
        KassenFuellen(luKasse, Sitzung->tblKassen);
    {
        const QSignalBlocker Block(luKasse);
        const QString Kasse = BelegText(QStringLiteral("Kasse"));
        luKasse->setCurrentIndex(Kasse.isEmpty() ? -1 : luKasse->findData(Kasse));
    }
    {
        // The price group follows the voucher field the laboratory cost bearer chose.
        const QSignalBlocker Block(luPreis);
        const QString Preis = BelegText(A.luPreisFeld);
        luPreis->setCurrentIndex(Preis.isEmpty() ? -1 : Preis.toInt());
    }
    {
        const QSignalBlocker Block(cbBonus);
        const QString Anteil = BelegText(QStringLiteral("PatAnteil"));
        int Index = -1;
        for (int I = 0; I < cbBonus->count() && !Anteil.isEmpty(); ++I)
            if (cbBonus->itemData(I).toString().section(QChar(9), -1).trimmed().toDouble() == Anteil.toDouble())
                Index = I;
        cbBonus->setCurrentIndex(Index);
    }

    // Boxes and speed buttons show the booking's flags.
    const bool DaBuchung = Offen(B);
    for (auto [Box, Knopf, Feld] : {std::tuple{chbFunktion, btnFunktionPhoto, "Funktion"},
                                    std::tuple{chbAest, btnAestPhoto, "Aest"},
                                    std::tuple{chbWahlPos, btnWahlPosPhoto, "Wahlpos"},
                                    std::tuple{chbLabor, btnLabor, "Labor"},
                                    std::tuple{chbPraxis, btnPraxis, "Praxis"}}) {
        const QSignalBlocker Block1(Box), Block2(Knopf);
        Box->setChecked(BuchungsFlag(Feld));
        Knopf->setChecked(BuchungsFlag(Feld));
        Box->setEnabled(DaBuchung);
    }

    // A switch moves the focus on, as a Tab key would.
    if (A.KopfWeiter) {
        A.KopfWeiter = false;
        for (QWidget* W : std::initializer_list<QWidget*>{luKoTr, luKoTrPraxis, luKasse, luPreis, cbBonus, chbFunktion,
                                                          chbAest, chbWahlPos, chbLabor, chbPraxis})
            if (W->hasFocus()) {
                W->nextInFocusChain()->setFocus(Qt::TabFocusReason);
                break;
            }
    }
}
