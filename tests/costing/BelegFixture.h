#pragma once
// A voucher of the plan session on a copy of the demonstration data: the host
// with its voucher open in edit, a booking that points to it, and the plan's
// laboratory positions written straight into tPos.DB. The copy's title
// catalogue gets one more title, "T09", built from catalogue articles: a
// fixed service, a scaled service, a scaled material, a fixed material of
// department 3 and an optional service.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TSettings.h"
#include "costing/BelegSaetze.h"
#include "costing/BelegZeilen.h"
#include "costing/LaborPositionen.h"
#include "platform/engine/TTable.h"

#include <QVariant>

#include <utility>
#include <vector>

using BelegWerte = std::vector<std::pair<const char*, QVariant>>;

// The plan's practice sums and fixed allowance as the practice costing would
// write them into the plan sums; the calls are noted.
class BelegSitzung : public RecordingSession {
public:
    using RecordingSession::RecordingSession;
    // PraxisKasse, PraxisPrivat, PraxisMat, Festzuschuss.
    double PlanSummen[4] = {0, 0, 0, 0};
    QStringList Laeufe;
    void PraxisSummenBerechnen() override
    {
        Laeufe << QStringLiteral("PraxisSummenBerechnen");
        if (!TtblSummen.Active())
            TtblSummen.Open();
        if (TtblSummen.IsEmpty())
            TtblSummen.Append();
        else
            TtblSummen.Edit();
        const char* Felder[] = {"PraxisKasse", "PraxisPrivat", "PraxisMat", "Festzuschuss"};
        for (int i = 0; i < 4; ++i)
            TtblSummen.FieldByName(QLatin1String(Felder[i])).SetAsFloat(PlanSummen[i]);
        TtblSummen.Post();
    }
    void FestzuschussBerechnen() override { Laeufe << QStringLiteral("FestzuschussBerechnen"); }
    // The practice positions' table open, as after a costing run.
    void PraxisTabelleOeffnen()
    {
        if (tblTZaPos.Active())
            return;
        // The fields of its order; the practice costing declares the rest.
        const std::pair<const char*, TFieldType> Felder[] = {{"PlanungNr", ftSmallint}, {"Liste", ftSmallint},
                                                             {"Nummer", ftString},      {"KoTr", ftSmallint},
                                                             {"Manuell", ftBoolean},    {"Abdingung", ftSmallint},
                                                             {"Counter", ftAutoInc}};
        if (tblTZaPos.FieldCount() == 0)
            for (const auto& [Name, Typ] : Felder)
                tblTZaPos.AddDataField(QLatin1String(Name), Typ, Typ == ftString ? 5 : 0);
        tblTZaPos.Open();
    }
};

class BelegTest : public PlanSessionTest {
protected:
    int Buchung = 0;
    BelegSitzung* Sitzung = nullptr;
    static constexpr int Referenz = 7;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        TitelFixMenge = false;
        Settings.PlanWahlpos = false;
        Settings.Schweiz = false;
        OpenPlanHost();
        frmMain = Host.get();
        for (const char* T : {"BELEG.DB", "BELEG2.DB", "BUCHUNG.DB", "GZSRVPOS.DB"})
            Leeren(T);
        Zeile("TITEL.DB", {{"Nummer", "T09"}, {"Bezeichnung", "Brücke Testtitel"}, {"Privat", 0},
                           {"Zusatz", "Gerüst, Glied"}});
        const BelegWerte T09[] = {
            {{"Liste", 1}, {"Nummer", "0010"}, {"Menge", 1.0}, {"FunAest", 0}, {"FixMenge", true}},
            {{"Liste", 1}, {"Nummer", "1102"}, {"Menge", 2.0}, {"FunAest", 0}, {"FixMenge", false},
             {"Techniker", "MÜLLER"}},
            {{"Liste", 5}, {"Nummer", "M002"}, {"Menge", 3.0}, {"FunAest", 0}, {"FixMenge", false}},
            {{"Liste", 5}, {"Nummer", "M010"}, {"Menge", 2.0}, {"FunAest", 0}, {"FixMenge", true}},
            {{"Liste", 1}, {"Nummer", "1602"}, {"Menge", 1.0}, {"FunAest", 3}, {"FixMenge", false}},
        };
        for (BelegWerte W : T09) {
            W.push_back({"Referenz", "T09"});
            Zeile("TIZEIL.DB", W);
        }
        auto Neu = std::make_unique<BelegSitzung>();
        Sitzung = Neu.get();
        Neu->Calls = &Calls;
        Neu->Erstellen();
        Calls.clear();
        Session = std::move(Neu);
        Buchung = AppendBooking(QStringLiteral("Erika Muster"), QStringLiteral("Brücke"));
        TTable& B = Session->tblBuchung;
        B.Edit();
        B.FieldByName(QStringLiteral("BelegReferenz")).SetAsInteger(Referenz);
        B.Post();
        TBelegTable& V = Host->tblBelege;
        V.Append();
        V.FieldByName(QStringLiteral("Referenz")).SetAsInteger(Referenz);
        V.FieldByName(QStringLiteral("ZS_Referenz")).SetAsInteger(Buchung);
        V.FieldByName(QStringLiteral("Preis")).SetAsInteger(0);
        V.FieldByName(QStringLiteral("PreisPrivat")).SetAsInteger(1);
        V.FieldByName(QStringLiteral("MwSt_Satz")).SetAsFloat(19);
        V.FieldByName(QStringLiteral("PatAnteil")).SetAsFloat(60);
        V.Post();
        V.Edit();
        TTempTable& Pos = Session->tblTPos;
        if (!Pos.Active()) {
            TPosFelderAnlegen(Pos);
            Pos.Open();
        }
    }

    void TearDown() override
    {
        TitelFixMenge = false;
        Settings.Schweiz = false;
        Settings.PlanWahlpos = false;
        PlanSessionTest::TearDown();
    }

    static void Zeile(const char* Tabelle, const BelegWerte& Felder)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        T.Append();
        for (const auto& [Feld, Wert] : Felder)
            T.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        T.Post();
    }

    static void Leeren(const char* Tabelle)
    {
        TTable T;
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Tabelle));
        T.Open();
        for (T.First(); !T.IsEmpty(); T.First())
            T.Delete();
    }

    void Beleg(const BelegWerte& Felder)
    {
        TBelegTable& V = Host->tblBelege;
        if (V.State() != dsEdit)
            V.Edit();
        for (const auto& [Feld, Wert] : Felder)
            V.FieldByName(QLatin1String(Feld)).SetValue(Wert);
        V.Post();
        V.Edit();
    }

    void Position(int Liste, const char* Nummer, int KoTr, double Menge, int PreisGruppe)
    {
        TTempTable& Pos = Session->tblTPos;
        Pos.Append();
        Pos.FieldByName(QStringLiteral("Liste")).SetAsInteger(Liste);
        Pos.FieldByName(QStringLiteral("Nummer")).SetAsString(QLatin1String(Nummer));
        Pos.FieldByName(QStringLiteral("KoTr")).SetAsInteger(KoTr);
        Pos.FieldByName(QStringLiteral("Menge")).SetAsFloat(Menge);
        Pos.FieldByName(QStringLiteral("PreisGruppe")).SetAsInteger(PreisGruppe);
        Pos.Post();
    }

    // The hand-checked voucher: positions of cost bearers 0, 1, 100 and 203,
    // a split article, materials of departments 0 and 3 and title T09.
    void MusterPositionen()
    {
        Position(1, "0010", 0, 2, 0);
        Position(1, "1022", 1, 1, 0);
        Position(1, "1602", 100, 1, 0);
        Position(2, "0211", 203, 1, 1);
        Position(5, "M001", 0, 2.5, 0);
        Position(5, "M010", 0, 4, 0);
        Position(99, "T09", 0, 3, 0);
    }

    // Moves the voucher lines onto their n-th line (from 0) in table order.
    TTempTable& ZeileNr(int n)
    {
        TTempTable& Z = Host->tblBTZeilen;
        Z.First();
        Z.MoveBy(n);
        return Z;
    }

    QVariant Feld(const char* Name) const { return Host->tblBTZeilen.FieldByName(QLatin1String(Name)).Value(); }
    QByteArray BlobFeld(const char* Name) const { return Feld(Name).toByteArray(); }
};
