#pragma once
// A plan session on a copy of the demonstration data folder with one
// voucher and one booking, for the hand-over import and its translation.
// The session runs the real import; it records the optional-positions offer
// and the neighbours' calls, and the dialogs are scripted per test.
#include "tests/programsupport/PlanFixture.h"

#include "core/TGzsDB.h"
#include "core/TfrmMain.h"
#include "documents/PlanungImport.h"
#include "lib/jximports/system/MessageDlg.h"
#include "tests/support/MsgScript.h"

#include <QDir>

#include <gtest/gtest.h>

inline QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

class ImportSession : public RecordingSession {
public:
    QStringList Zusatz;
    QStringList Nachbarn;
    bool RegelversorgungEcht = false;
    void ZusatzleistungenWaehlen(int Von, int, int Jumbo) override
    {
        Zusatz << QStringLiteral("%1:%2").arg(Von).arg(Jumbo);
    }
    TImportErgebnis PlanungImportieren() override { return TPlanSitzung::PlanungImportieren(); }
    void RegelversorgungUebernehmen() override
    {
        Nachbarn << S("RegelversorgungUebernehmen");
        if (RegelversorgungEcht)
            TPlanSitzung::RegelversorgungUebernehmen();
    }
    void ImgZSClick() override { Nachbarn << S("ImgZSClick"); }
};

class ImportTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    ImportSession* Z = nullptr;
    int Buchung = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        Z = &EigeneSitzungOeffnen<ImportSession>(H);
        H->tblBelege.Append();
        H->tblBelege.FieldByName(S("PatAnteil")).SetAsFloat(50);
        H->tblBelege.FieldByName(S("Punktwert")).SetAsFloat(0.9);
        H->tblBelege.Post();
        Buchung = AppendBooking(S("Erika Muster"), S("Krone"), 0, 1);
        Z->UebergabeImportDatei = QDir(DataDir()).filePath(S("Planung/Planung.imp"));
        Calls.clear();
        Z->Dialoge.Aufrufe.clear();
    }

    // The plan records of a level: tooth|export|jumbo, by tooth in the order placed.
    QStringList Saetze(int Ebene)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSPlanung.db"));
        T.SetIndexFieldNames(S("Buchung;PlanungNr;Zahn;Counter"));
        T.Open();
        T.SetRange({Buchung, Ebene}, {Buchung, Ebene});
        QStringList L;
        for (T.First(); !T.Eof(); T.Next())
            L << QStringLiteral("%1|%2|%3")
                     .arg(T.FieldByName(S("Zahn")).AsInteger())
                     .arg(T.FieldByName(S("Export")).AsString())
                     .arg(T.FieldByName(S("Jumbo")).AsInteger());
        return L;
    }

    // A translation row, appended through the engine.
    static void Uebersetzung(const QString& Export, int JumboCounterRef, const QString& Planung, bool Befund,
                             int DSdefault = 1, int Privat = 0)
    {
        Anhaengen(S("Daruze"), S("GZSTRANSLATE.DB"),
                  {{S("Export"), Export}, {S("JumboCounterRef"), JumboCounterRef}, {S("Planung"), Planung},
                   {S("Jumbo"), Planung}, {S("AufBefund"), Befund ? 1 : 0}, {S("AufPlanung"), Befund ? 0 : 1},
                   {S("DSdefault"), DSdefault}, {S("Privat"), Privat}});
    }

    static int Uebersetzungen(const QString& Export)
    {
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("GZSTRANSLATE.DB"));
        T.Open();
        int N = 0;
        for (T.First(); !T.Eof(); T.Next())
            N += T.FieldByName(S("Export")).AsString() == Export;
        return N;
    }

    // Every beep and box of the test, CR shown as "|".
    static QStringList Protokoll()
    {
        QStringList L;
        for (const MsgRequest& R : MsgLog())
            L << (R.Kind == MsgRequest::TKind::Beep ? S("BEEP")
                                                      : QString(R.Text).replace(QLatin1Char('\r'), QLatin1Char('|')));
        return L;
    }

    QVariant Buchungswert(const char* Feld)
    {
        return Z->tblBuchung.FieldByName(QLatin1String(Feld)).Value();
    }
    QVariant Belegwert(const char* Feld) { return H->tblBelege.FieldByName(QLatin1String(Feld)).Value(); }
};
