#pragma once
// A plan session on a copy of the demonstration data for the header
// switches: the host's voucher open in edit, a booking on level 2 with the
// laboratory and practice switches on, and plan records written straight
// into GZSPlanung.db. The session notes the costing runs and the per-tooth
// optional-position dialog instead of running them.
//
// From the demonstration catalogue (data/Katalog.txt): jumbo 101 "K"
// (Vollgusskrone, Kasse) has the laboratory lines 1/1602 (kind 1), 1/0052
// (kind 2) and 1/0012 (kind 3) and the practice line 0/0065 (kind 2); jumbo
// 111 "KM" has no optional laboratory line and the practice lines 0/2190
// (kind 3) and 0/2210 (kind 1). Cost bearers: laboratory 1 statutory default,
// 2 private default, 3 statutory; practice 1 statutory default, 2 private
// default, 3 private.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "platform/engine/TTable.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>

class SchalterSitzung : public RecordingSession {
public:
    using RecordingSession::RecordingSession;
    // The per-tooth optional-position dialog.
    void cmPlanungAufZahnAnzeigenClick() override { *Calls << QStringLiteral("cmPlanungAufZahnAnzeigenClick"); }
    void ErlaubteZaehneSetzen() override { *Calls << QStringLiteral("ErlaubteZaehneSetzen"); }
    void RegelversorgungErstellen(bool Uebernahme) override
    {
        *Calls << QStringLiteral("RegelversorgungErstellen(%1)").arg(Uebernahme);
    }
};

// A plan record as the tests write it.
struct Satz {
    int Zahn = 14, Jumbo = 101, KoTr = 1, KoTrPraxis = 1, TeleskopPrivat = 0, Ebene = 2;
};

class KopfSchalterTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    SchalterSitzung* S = nullptr;
    int Buchung = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenHost();
        Settings.DatenPfad = DataDir();
        Settings.MehrLaborModus = false;
        frmMain = H;
        auto Neu = std::make_unique<SchalterSitzung>();
        S = Neu.get();
        Neu->Calls = &Calls;
        Neu->Erstellen();
        Session = std::move(Neu);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(QStringLiteral("Preis")).SetAsInteger(3);
        H->tblBelege.FieldByName(QStringLiteral("PreisPrivat")).SetAsInteger(7);
        H->tblBelege.FieldByName(QStringLiteral("PatAnteil")).SetAsFloat(60);
        H->tblBelege.FieldByName(QStringLiteral("Punktwert")).SetAsFloat(1);
        H->tblBelege.Post();
        H->tblBelege.Edit();
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Krone"), 0, 2);
        BuchungSetzen({{"KoTr", 1}, {"KoTrPraxis", 1}, {"Labor", true}, {"Praxis", true}});
        S->PlanGitterSetzen();
        Calls.clear();
    }

    void TearDown() override
    {
        frmMain = nullptr;
        PlanSessionTest::TearDown();
    }

    // Fields of the booking, posted as the screen's own write, then back in edit.
    void BuchungSetzen(std::initializer_list<std::pair<const char*, QVariant>> Werte)
    {
        TTable& B = S->tblBuchung;
        if (B.State() != dsEdit)
            B.Edit();
        for (const auto& [Feld, Wert] : Werte)
            B.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        B.Post();
        B.Edit();
    }

    QVariant BuchungsFeld(const char* Feld) { return S->tblBuchung.FieldByName(QLatin1String(Feld)).Value(); }
    QVariant BelegFeld(const char* Feld) { return H->tblBelege.FieldByName(QLatin1String(Feld)).Value(); }

    void Saetze(const QList<Satz>& Liste, int Fuer = 0)
    {
        QMap<std::pair<int, int>, int> Index;
        for (const Satz& R : Liste)
            Anhaengen(QStringLiteral("Daruze"), QStringLiteral("GZSPlanung.db"),
                      {{QStringLiteral("Buchung"), Fuer ? Fuer : Buchung},
                       {QStringLiteral("PlanungNr"), R.Ebene},
                       {QStringLiteral("Zahn"), R.Zahn},
                       {QStringLiteral("Planung"), R.Jumbo == 301 ? 30 : R.Jumbo == 111 ? 11 : 10},
                       {QStringLiteral("Jumbo"), R.Jumbo},
                       {QStringLiteral("Gruppe"), 0},
                       {QStringLiteral("KoTr"), R.KoTr},
                       {QStringLiteral("KoTrPraxis"), R.KoTrPraxis},
                       {QStringLiteral("Anzahl"), 1},
                       {QStringLiteral("TeleskopPrivat"), R.TeleskopPrivat},
                       {QStringLiteral("Funktion"), false},
                       {QStringLiteral("Aest"), false},
                       {QStringLiteral("ZahnIndex"), ++Index[{R.Ebene, R.Zahn}]}});
        S->tblPlanung.Refresh();
        S->PlanGitterSetzen();
        for (TTable* T : {&S->tblPlanungOK, &S->tblPlanungUK})
            if (T->Active())
                T->Refresh();
    }

    // Rows of a table of the data folder, one text per row from the fields
    // named, sorted.
    static QStringList Zeilen(const char* Tabelle, const QStringList& Felder, const QString& Filter = {})
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        if (!Filter.isEmpty()) {
            T.SetFilter(Filter);
            T.SetFiltered(true);
        }
        T.Open();
        QStringList L;
        for (T.First(); !T.Eof(); T.Next()) {
            QStringList Teile;
            for (const QString& F : Felder)
                Teile << T.FieldByName(F).AsString();
            L << Teile.join(QLatin1Char('/'));
        }
        std::sort(L.begin(), L.end());
        return L;
    }

    // Optional rows of a table: "level/jumbo/tooth/list/number" of every booking
    // ("booking:" before it when it is not the test's booking).
    QStringList Wahl(const char* Tabelle)
    {
        QStringList L;
        for (const QString& Z : Zeilen(Tabelle, {QStringLiteral("Buchung"), QStringLiteral("PlanungNr"),
                                                 QStringLiteral("Jumbo"), QStringLiteral("Zahn"),
                                                 QStringLiteral("Liste"), QStringLiteral("Nummer")})) {
            const QString B = Z.section(QLatin1Char('/'), 0, 0);
            const QString Rest = Z.section(QLatin1Char('/'), 1);
            L << (B.toInt() == Buchung ? Rest : B + QLatin1Char(':') + Rest);
        }
        return L;
    }
    QStringList Labor() { return Wahl("GZSPlanWahl.db"); }
    QStringList Praxis() { return Wahl("ZaGZSPlanWahl.db"); }

    void WahlZeile(const char* Tabelle, int Fuer, int Ebene, int Jumbo, int Zahn, int Liste, const QString& Nummer)
    {
        Anhaengen(QStringLiteral("Daruze"), QLatin1String(Tabelle),
                  {{QStringLiteral("Buchung"), Fuer},
                   {QStringLiteral("PlanungNr"), Ebene},
                   {QStringLiteral("Jumbo"), Jumbo},
                   {QStringLiteral("Zahn"), Zahn},
                   {QStringLiteral("Liste"), Liste},
                   {QStringLiteral("Nummer"), Nummer}});
    }

    // The records of the level: "tooth:KoTr/KoTrPraxis" and the optional flags.
    QStringList PlanSaetze(int Ebene = 2)
    {
        return Zeilen("GZSPlanung.db",
                      {QStringLiteral("Zahn"), QStringLiteral("KoTr"), QStringLiteral("KoTrPraxis"),
                       QStringLiteral("Funktion"), QStringLiteral("Aest")},
                      QStringLiteral("Buchung=%1 and PlanungNr=%2").arg(Buchung).arg(Ebene));
    }

    int Laeufe() const { return int(Calls.count(QStringLiteral("SummenBerechnen"))); }
};
