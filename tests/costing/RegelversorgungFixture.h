#pragma once
// The standard-care engine's fixture: a plan session on a copy of the
// demonstration data folder with a voucher that has an insurer share, a
// booking, findings written by code, and readers of the subsidy rows, the
// level-1 records, the rule status and the messages of a run.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "costing/Regelversorgung.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanCursor.h"
#include "tests/support/MsgScript.h"

#include <QMap>

#include <gtest/gtest.h>

namespace RVTest {

inline QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// The session with the optional-positions offer recorded.
class RVSession : public RecordingSession {
public:
    QStringList Zusatz;
    void ZusatzleistungenWaehlen(int Von, int, int Jumbo) override
    {
        Zusatz << QStringLiteral("%1:%2").arg(Von).arg(Jumbo);
    }
};

// The findings symbols and jumbos of the demonstration catalogue, by code.
inline const QMap<QString, std::pair<int, int>>& BefundSymbole()
{
    static const QMap<QString, std::pair<int, int>> M = {
        {S("f"), {-2, 2}},       {S("x"), {36, 361}},     {S("ww"), {78, 781}},    {S("pw"), {79, 791}},
        {S("kw"), {80, 801}},    {S("e"), {1043, 10431}}, {S("NORV"), {300, 3001}}, {S("b"), {302, 3021}},
        {S("k"), {303, 3031}},   {S("bw"), {304, 3041}},  {S("ew"), {305, 3051}},  {S("t"), {306, 3061}},
        {S("tw"), {307, 3071}},  {S("r"), {308, 3081}},   {S("rw"), {309, 3091}},  {S(")("), {310, 3101}},
        {S("i"), {311, 3111}},   {S("ix"), {312, 3121}},  {S("sw"), {313, 3131}},  {S("a"), {314, 3141}},
        {S("DP"), {316, 3161}},  {S("wwk"), {317, 3171}}, {S("wwg"), {318, 3181}},
    };
    return M;
}

class RegelversorgungTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    RVSession* Z = nullptr;
    int Buchung = 0;
    int Referenz = 4711;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<RVSession>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("PatAnteil")).SetAsFloat(50);
        H->tblBelege.Post();
        NeueBuchung();
        Calls.clear();
    }

    void NeueBuchung()
    {
        Buchung = AppendBooking(S("Erika Muster"), S("Krone"), 0, 1);
        Buchungsfeld("BelegReferenz", ++Referenz);
        Z->Dialoge.Aufrufe.clear();
        Z->Zusatz.clear();
    }

    void Anteil(double Wert)
    {
        H->tblBelege.Edit();
        H->tblBelege.FieldByName(S("PatAnteil")).SetAsFloat(Wert);
        H->tblBelege.Post();
    }

    // Findings codes on a level (0 by default).
    void Befund(const QList<std::pair<int, QString>>& Codes, int Ebene = 0)
    {
        QList<PlanSatzDaten> Saetze;
        for (const auto& [Zahn, Code] : Codes) {
            const auto [Symbol, Jumbo] = BefundSymbole().value(Code);
            Saetze << PlanSatzDaten{Ebene, Zahn, Symbol, Jumbo, 15, Code};
        }
        PlanSaetzeEinfuegen(Buchung, Saetze);
    }

    // The subsidy rows of the voucher: class, quantity, [teeth], jaw fields,
    // optional mark and optional quantity.
    QStringList Zeilen()
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSRVPOS.DB"));
        T.Open();
        T.SetRange({Referenz, 0}, {Referenz, 0});
        QStringList L;
        for (T.First(); !T.Eof(); T.Next()) {
            auto N = [&](const char* F) { return QString::number(T.FieldByName(QLatin1String(F)).AsFloat()); };
            L << QStringLiteral("%1 %2 [%3] OK%4 UK%5 W%6 A%7")
                     .arg(T.FieldByName(S("RVNummer")).AsString(), N("Menge"), T.FieldByName(S("Zaehne")).AsString(),
                          N("MengeOK"), N("MengeUK"))
                     .arg(int(T.FieldByName(S("Wahlpos")).AsBoolean()))
                     .arg(N("MengeAuto"));
        }
        return L;
    }

    // The plan records of a level: tooth|export|ByRV|ZahnIndex|jumbo.
    QStringList Saetze(int Ebene = 1)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSPlanung.db"));
        T.SetIndexFieldNames(S("Buchung;PlanungNr;Zahn;ZahnIndex"));
        T.Open();
        T.SetRange({Buchung, Ebene}, {Buchung, Ebene});
        QStringList L;
        for (T.First(); !T.Eof(); T.Next()) {
            auto I = [&](const char* F) { return QString::number(T.FieldByName(QLatin1String(F)).AsInteger()); };
            L << QStringList{I("Zahn"), T.FieldByName(S("Export")).AsString(), I("ByRV"), I("ZahnIndex"), I("Jumbo")}
                     .join(QLatin1Char('|'));
        }
        return L;
    }

    // The rule status of the run, tooth:status for every slot not 0.
    QString Status()
    {
        QStringList L;
        for (int i = 1; i <= 32; ++i)
            if (Z->RVLauf.Status[i] != 0)
                L << QStringLiteral("%1:%2").arg(Z->ZahnFolge[i]).arg(Z->RVLauf.Status[i]);
        return L.join(QLatin1Char(' '));
    }

    // Every beep and box of the test, CR shown as "|".
    static QStringList Protokoll()
    {
        QStringList L;
        for (const MsgRequest& R : MsgLog())
            L << (R.Kind == MsgRequest::TKind::Beep ? S("BEEP") : QString(R.Text).replace(QLatin1Char('\r'), QLatin1Char('|')));
        return L;
    }

    void Gruppenwahl(int Gruppe, int Wert)
    {
        TTable T;
        T.SetDatabaseName(S("VozevaRaved"));
        T.SetTableName(S("GZSGruppe.DB"));
        T.Open();
        ASSERT_TRUE(T.Locate(S("Counter"), Gruppe, {}));
        T.Edit();
        T.FieldByName(S("ImportWahlJeZahn")).SetAsInteger(Wert);
        T.Post();
    }

    void Manuell(const QString& Klasse, double Menge, double OK = 0, bool Wahlpos = false)
    {
        Anhaengen(S("Daruze"), S("GZSRVPOS.DB"),
                  {{S("Referenz"), Referenz}, {S("PlanungNr"), 0}, {S("RVNummer"), Klasse}, {S("Menge"), Menge},
                   {S("Manuell"), true}, {S("Zaehne"), S("16")}, {S("MengeOK"), OK}, {S("MengeUK"), 0},
                   {S("Wahlpos"), Wahlpos}, {S("MengeAuto"), 0}});
    }
};

}  // namespace RVTest
