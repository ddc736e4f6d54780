/*
 * Runs a plan session whose dialogs and scanner answer from values a test has set, and offers
 * helpers that write and read the picture tables behind the session. A dialog request goes by
 * class name through the session's registry to a factory, which builds a fresh double; the double
 * first copies its presets into the fixture's Gesehen members and then answers. The table helpers
 * open a TTable of their own, so those that change bookings or picture rows refresh the session's
 * four photo tables afterwards. SetUp registers cancelling file dialogs, so a test has to call
 * Oeffnen or Speichern before an import or export can succeed.
 */
#pragma once
// A plan session on a copy of the demonstration data with a fresh voucher and
// booking shown, a photo folder, scripted file and device dialogs, and a
// scanner double in place of the platform's source.
#include "core/TSettings.h"
#include "core/TfrmMain.h"
#include "lib/jximports/system/MessageDlg.h"
#include "plan/PlanBilder.h"
#include "platform/engine/TField.h"
#include "platform/scanner/Scanner.h"
#include "tests/programsupport/PlanFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

// A file dialog that notes its presets and chooses Datei (empty: cancel).
class DateiAntwort : public TDateiDialog {
public:
    QString Datei;
    TDateiDialogDaten* Gesehen = nullptr;
    int ShowModal() override
    {
        // Copied before FileName is overwritten and also on cancel, so the test sees the presets
        // of the caller and not the answer given here.
        if (Gesehen)
            *Gesehen = Daten;
        if (Datei.isEmpty())
            return mrCancel;
        Daten.FileName = Datei;
        return mrOk;
    }
};

// The device choice: picks Index (negative: cancel) and notes the list.
class WahlAntwort : public TGeraetWahlDialog {
public:
    int Index = 0;
    QStringList* Gesehen = nullptr;
    int ShowModal() override
    {
        // The list is noted before the cancel check, so a cancelled choice still shows what was
        // offered.
        if (Gesehen)
            *Gesehen = Geraete;
        // Only negative values are told apart here; a test must keep Index below the length of
        // Geraete.
        if (Index < 0)
            return mrCancel;
        Gewaehlt = Index;
        return mrOk;
    }
};

// A picture with a coloured and a blue quarter on white.
inline QImage BildMuster(int Breite, int Hoehe, QColor Farbe = Qt::red)
{
    QImage Bild(Breite, Hoehe, QImage::Format_RGB888);
    Bild.fill(Qt::white);
    QPainter P(&Bild);
    P.fillRect(0, 0, Breite / 2, Hoehe / 2, Farbe);
    // Width and height are the remainder, not the half, so odd sizes are filled to the edge: at
    // width 5 the first quarter covers 2 columns and the blue one the other 3.
    P.fillRect(Breite / 2, Hoehe / 2, Breite - Breite / 2, Hoehe - Hoehe / 2, Qt::blue);
    return Bild;
}

class PlanBilderTest : public PlanSessionTest {
protected:
    RecordingHost* H = nullptr;
    RecordingSession* S = nullptr;
    // Not owned here: the double is handed on by unique_ptr, and this pointer must not be used
    // once TearDown has replaced it.
    TScannerDouble* Quelle = nullptr;
    TDateiDialogDaten GesehenOd, GesehenSd;
    QStringList GesehenGeraete;
    // Read by the device dialog's factory at each request, so a test can change the answer between
    // two captures without registering again.
    int Wahl = 0;

    void SetUp() override
    {
        PlanSessionTest::SetUp();
        H = &OpenHost();
        Settings.DatenPfad = DataDir();
        Settings.MehrLaborModus = false;
        QDir().mkpath(Photos());
        QDir().mkpath(Tree.Path(QStringLiteral("import")));
        S = &CreateSession();
        SetParam(H->tblParam, "PlanungSchrittweise", false);
        SetParam(H->tblParam, "TypArbartSchrittweise", false);
        SetParam(H->tblParam2, "PatEinblenden", 0);
        SetParam(H->tblParam2, "KPREFAuto", 0);
        S->StartSeiteSetzen();
        S->Anzeige.AktiveSeite = TPlanSeite::tshBilder;
        H->NewVoucher(false);
        // Cleared after the voucher is made, so the recorded calls begin with the test's own
        // actions.
        Calls.clear();
        H->Calls.clear();
        auto Double = std::make_unique<TScannerDouble>();
        // Taken before the move below, which leaves Double empty.
        Quelle = Double.get();
        Quelle->Geraete = {{QStringLiteral("test:0"), QStringLiteral("Noname"), QStringLiteral("frontend-tester"),
                            QStringLiteral("virtual device")}};
        Quelle->Bild = Muster(40, 30);
        SetScanner(std::move(Double));
        S->Dialoge.Registrieren(QStringLiteral("TdlgGeraetWahl"), [this] {
            auto D = std::make_unique<WahlAntwort>();
            D->Index = Wahl;
            D->Gesehen = &GesehenGeraete;
            return D;
        });
        // Both file dialogs start out cancelling; a test names a file to change that.
        Oeffnen(QString());
        Speichern(QString());
    }
    void TearDown() override
    {
        // The double goes before the base class takes the session's surroundings down.
        SetScanner(nullptr);
        PlanSessionTest::TearDown();
    }

    // The open and save dialogs choose this file.
    void Oeffnen(const QString& Datei)
    {
        // Datei is captured by value because the factory runs later, when the dialog is requested.
        // A further call under the same name is how tests switch from a file to cancel.
        S->Dialoge.Registrieren(QStringLiteral("TOpenDialog"), [this, Datei] {
            auto D = std::make_unique<DateiAntwort>();
            D->Datei = Datei;
            D->Gesehen = &GesehenOd;
            return D;
        });
    }
    void Speichern(const QString& Datei)
    {
        S->Dialoge.Registrieren(QStringLiteral("TSaveDialog"), [this, Datei] {
            auto D = std::make_unique<DateiAntwort>();
            D->Datei = Datei;
            D->Gesehen = &GesehenSd;
            return D;
        });
    }

    static QImage Muster(int Breite, int Hoehe) { return BildMuster(Breite, Hoehe); }
    // A picture file to import, written by Qt in the format its name says.
    QString ImportDatei(const QString& Name, int Breite = 48, int Hoehe = 36, const char* Format = nullptr)
    {
        const QString Pfad = Tree.Path(QStringLiteral("import/") + Name);
        EXPECT_TRUE(Muster(Breite, Hoehe).save(Pfad, Format)) << Pfad.toStdString();
        return Pfad;
    }

    QString Photos() const { return DataDir() + QStringLiteral("/Photos"); }
    int b() const { return S->GezeigteBuchung(); }
    // Picture 23 of booking 18 is Photos/Photo18_23.cmp. The booking is asked for at each call, so
    // the path follows the one shown.
    QString Datei(int Nr) const { return Photos() + QStringLiteral("/Photo%1_%2.cmp").arg(b()).arg(Nr); }
    // A picture file of the booking with the given size.
    void DateiAnlegen(int Nr, int Breite = 20, int Hoehe = 10)
    {
        // The format is given because Qt would otherwise choose it by the suffix, and .cmp is none
        // it knows.
        ASSERT_TRUE(Muster(Breite, Hoehe).save(Datei(Nr), "JPG"));
    }

    // Writes the given fields into the booking shown and posts them. Edit is called only from
    // browse state, so an edit already under way is continued and posted with these values.
    void Buchung(const QList<std::pair<const char*, QVariant>>& Felder)
    {
        if (S->tblBuchung.State() == dsBrowse)
            S->tblBuchung.Edit();
        for (const auto& [Name, Wert] : Felder)
            S->tblBuchung.FieldByName(QLatin1String(Name)).SetValue(Wert);
        S->tblBuchung.Post();
        for (TTable* T : {&S->tblPhoto1, &S->tblPhoto2, &S->tblPhoto3, &S->tblPhoto4})
            T->Refresh();
    }
    // An empty field gives an invalid QVariant and not 0, so a test can tell "no picture" from a
    // number.
    QVariant Photo(int k) const
    {
        const TField& F = S->tblBuchung.FieldByName(QStringLiteral("Photo%1").arg(k));
        return F.IsNull() ? QVariant() : QVariant(F.AsInteger());
    }

    static void Tabelle(TTable& T, const char* Name, const char* Index)
    {
        // The index fields decide what FindKey and SetRange compare, so callers must pass their
        // key values in the order of Index.
        T.SetDatabaseName(QStringLiteral("Daruze"));
        T.SetTableName(QLatin1String(Name));
        T.SetIndexFieldNames(QLatin1String(Index));
        T.Open();
    }
    // Adds a picture row through a separate table. Buchung 0 stands for the booking shown; any
    // other value lets a test plant rows of a foreign booking.
    void BildZeile(int Nr, const QString& Kategorie, const QString& Bemerkung = {}, int Buchung = 0)
    {
        TTable P;
        Tabelle(P, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
        P.Append();
        P.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(Buchung ? Buchung : b());
        P.FieldByName(QStringLiteral("Bild-Nr")).SetAsInteger(Nr);
        P.FieldByName(QStringLiteral("Kategorie")).SetAsString(Kategorie);
        P.FieldByName(QStringLiteral("Bemerkung")).SetAsString(Bemerkung);
        P.Post();
        for (TTable* T : {&S->tblPhoto1, &S->tblPhoto2, &S->tblPhoto3, &S->tblPhoto4})
            T->Refresh();
    }
    // The booking's picture rows as "number:description:remark".
    QStringList BildZeilen()
    {
        TTable P;
        Tabelle(P, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
        // The range fixes only the first index field, so it takes in every picture of the booking,
        // in ascending number: 7 comes before 21.
        P.SetRange({b()}, {b()});
        QStringList Zeilen;
        for (P.First(); !P.Eof(); P.Next())
            Zeilen << QStringLiteral("%1:%2:%3")
                          .arg(P.FieldByName(QStringLiteral("Bild-Nr")).AsInteger())
                          .arg(P.FieldByName(QStringLiteral("Kategorie")).AsString(),
                               P.FieldByName(QStringLiteral("Bemerkung")).AsString());
        return Zeilen;
    }
    // A supplement record of the booking's level with its four pictures.
    void ZusatzSatz(int Ebene, const QList<QVariant>& Bilder, int Buchung = 0)
    {
        TTable Z;
        Tabelle(Z, "BUCHZUS.DB", "Buchungs-Nr;PlanungNr");
        const int n = Buchung ? Buchung : b();
        // An existing record of that level is overwritten, so a second call with the same level
        // replaces its pictures instead of adding a record.
        if (Z.FindKey({n, Ebene}))
            Z.Edit();
        else {
            Z.Append();
            Z.FieldByName(QStringLiteral("Buchungs-Nr")).SetAsInteger(n);
            Z.FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(Ebene);
        }
        // value(k) past the end of the list gives an invalid QVariant, so {11} sets Photo1 to 11
        // and empties the other three fields.
        for (int k = 0; k < 4; ++k)
            Z.FieldByName(QStringLiteral("Photo%1").arg(k + 1)).SetValue(Bilder.value(k));
        Z.Post();
    }
    // The pictures of every supplement record of the booking, "level:p1,p2,p3,p4".
    QStringList ZusatzBilder(int Buchung = 0)
    {
        TTable Z;
        Tabelle(Z, "BUCHZUS.DB", "Buchungs-Nr;PlanungNr");
        const int n = Buchung ? Buchung : b();
        Z.SetRange({n}, {n});
        QStringList Zeilen;
        for (Z.First(); !Z.Eof(); Z.Next()) {
            QStringList Nr;
            // Empty fields become empty strings, so a record of level 0 with only its third
            // picture set to 3 reads "0:,,3,".
            for (int k = 1; k <= 4; ++k)
                Nr << Z.FieldByName(QStringLiteral("Photo%1").arg(k)).AsString();
            Zeilen << QStringLiteral("%1:%2").arg(Z.FieldByName(QStringLiteral("PlanungNr")).AsInteger()).arg(Nr.join(','));
        }
        return Zeilen;
    }
    QStringList NeueDateien() const
    {
        // The patterns of the intermediate files; tests expect this list to be empty after
        // success, cancel and failure alike.
        return QDir(Photos()).entryList({QStringLiteral("*.neu"), QStringLiteral("*Temp.bmp")}, QDir::Files);
    }
};
