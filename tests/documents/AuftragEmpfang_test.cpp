// Receiving containers: the pages of an estimate into the practice system's
// archive, the order into a new or a known plan, refused order numbers, and
// the plan screen's receive button.
#include "tests/documents/AuftragFixture.h"

#include "plan/PlanDialoge.h"
#include "platform/imaging/Graphic.h"

#include <QDirIterator>
#include <QProcess>

namespace {

const QChar CR(13);

class AuftragEmpfangTest : public AuftragTest {
protected:
    QString Eingang(const char* Name) const { return Tree.Path(S("Eingang/") + S(Name)); }
    QString Seitenordner(const char* Nummer) const
    {
        return QDir(Settings.DsWinPfad).filePath(S("Kalvor/") + S(Nummer));
    }

    // A container as the laboratory sends it: the ini and attachments made
    // in a folder of their own.
    QString Senden(const char* Name, const char* IniName, const Abschnitte& Inhalt, const QStringList& Seiten = {},
                   const QStringList& Bilder = {})
    {
        QDir().mkpath(Eingang(""));
        const QString Ini = Eingang(IniName);
        IniSchreiben(Ini, Inhalt);
        QStringList Anhaenge;
        for (const QString& Seite : Seiten) {
            Anhaenge << Eingang(Seite.toUtf8().constData());
            JpegAnlegen(Anhaenge.last(), QColor(40, 90, 160));
        }
        for (const QString& Bild : Bilder) {
            Anhaenge << Eingang(Bild.toUtf8().constData());
            JpegAnlegen(Anhaenge.last(), QColor(220, 180, 20));
        }
        const QString Datei = Eingang(Name);
        ContainerAnlegen(Datei, Ini, Anhaenge);
        return Datei;
    }

    QString Importieren(const QString& Datei) { return TAuftragEmpfang(*H).ImportExchangeFile(Datei, Ordner()); }

    static void Alt(const QString& Datei)
    {
        QDir().mkpath(QFileInfo(Datei).path());
        QFile F(Datei);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("alt");
    }
    static QByteArray Inhalt(const QString& Datei)
    {
        QFile F(Datei);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }

    static Abschnitte Auftrag(const char* Nummer, int Ebene = 1, const QList<std::pair<QString, QString>>& Extra = {})
    {
        QList<std::pair<QString, QString>> Kopf{{S("Nummer"), S(Nummer)}, {S("Belegart"), S("8")},
                                                {S("PlanungNr"), QString::number(Ebene)}};
        Kopf << Extra;
        auto P = [&](const char* N) { return AuftragPlanSchluessel(Ebene, 14, 1, S(N)); };
        return {{S("BUCHUNG"), Kopf},
                {S("PATIENT"), {{S("Nummer"), S("P-77")}, {S("Name"), S("Erika Labor")}, {S("Arbeitsart"), S("Brücke")}}},
                {S("PLANUNG"),
                 {{S("Anzahl"), S("1")}, {P("Jumbo"), S("801")}, {P("PlanungNr"), QString::number(Ebene)},
                  {P("Planung"), QString::number(SymA)}, {P("Gruppe"), S("4")}}},
                {S("BILDER"), {{S("1Kategorie"), S("Abdruck")}, {S("1Bemerkung"), S("OK")}, {S("Anzahl"), S("1")}}}};
    }

    static Abschnitte Kostenvoranschlag(const char* Nummer)
    {
        return {{S("BELEG"), {{S("Typ"), S("4")}, {S("Auftrag"), S(Nummer)}}}, {S("BUCHUNG"), {{S("Nummer"), S(Nummer)}}}};
    }

    // Every file below the tree whose path holds Teil.
    QStringList Gefunden(const QString& Teil) const
    {
        QStringList L;
        QDirIterator It(Tree.Root(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (It.hasNext()) {
            const QString P = It.next();
            if (P.mid(Tree.Root().size()).contains(Teil))
                L << P;
        }
        return L;
    }
};

// Only the first dash goes; what could lead out of the archive folder
// refuses the number, anything else is searched for as it stands.
TEST(AuftragsnummerTest, TheFirstDashGoesAndOnlyWhatCouldLeaveTheArchiveFolderIsRefused)
{
    const std::pair<const char*, const char*> Faelle[] = {
        {"2024-17", "202417"}, {"202417", "202417"}, {" 4711 ", "4711"}, {"-12", "12"},
        {"2024-1-7", "20241-7"}, {"12a", "12a"}, {"AB 2024-17", "AB 202417"}, {"..x", "..x"},
        {"../x", ""}, {"2024/1", ""}, {"C:1", ""}, {"12\\3", ""}, {"..", ""}, {".-", ""},
        {"12\t3", ""}, {"12\x7f", ""}, {"", ""}, {"-", ""},
    };
    for (const auto& [Roh, Erwartet] : Faelle)
        EXPECT_EQ(TAuftragEmpfang::GueltigeAuftragsnummer(S(Roh)), S(Erwartet)) << Roh;
}

// An estimate's three pages replace the older estimate pages of that order;
// the voucher pages stay.
TEST_F(AuftragEmpfangTest, EstimatePagesReplaceTheOlderOnesInTheArchive)
{
    DsWinVorhanden = true;
    for (int k = 1; k <= 9; ++k)
        Alt(QDir(Seitenordner("202417")).filePath(QStringLiteral("KA%1.EMF").arg(k)));
    Alt(QDir(Seitenordner("202417")).filePath(S("LB1.EMF")));
    Alt(QDir(Seitenordner("202417")).filePath(S("LB2.EMF")));
    const QString Datei = Senden("KV.SVQ", "Beleg.ini", Kostenvoranschlag("2024-17"),
                                 {S("Seite1.jpg"), S("Seite2.jpg"), S("Seite3.jpg")});
    ExpectQuestion(S("Yes"), S("an DS-WIN-PLUS übergeben werden ?"));
    ExpectQuestion(S("No"), S("als neue Planung angelegt werden ?"));

    Importieren(Datei);

    EXPECT_EQ(MsgTexts().value(0), S("Sollen die Daten aus : ") + Datei + CR + S("an DS-WIN-PLUS übergeben werden ?"));
    EXPECT_EQ(Dateien(Seitenordner("202417")),
              QStringList({S("KA1.EMF"), S("KA2.EMF"), S("KA3.EMF"), S("LB1.EMF"), S("LB2.EMF")}));
    EXPECT_NE(Inhalt(QDir(Seitenordner("202417")).filePath(S("KA1.EMF"))), QByteArray("alt"));
    EXPECT_EQ(Inhalt(QDir(Seitenordner("202417")).filePath(S("LB1.EMF"))), QByteArray("alt"));
    // The pages left the order folder, the unpacked ini is gone.
    EXPECT_EQ(Dateien(Ordner()), QStringList());

    const QString Svg = Tree.Path(S("KA1.svg"));
    QProcess P;
    P.start(S("emf2svg-conv"), {S("-i"), QDir(Seitenordner("202417")).filePath(S("KA1.EMF")), S("-o"), Svg});
    ASSERT_TRUE(P.waitForFinished(30000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    EXPECT_TRUE(Inhalt(Svg).contains("<svg"));
}

// A laboratory voucher's pages (kind 0) go to the archive as "LB" pages and
// replace the older voucher pages; the estimate's pages stay.
TEST_F(AuftragEmpfangTest, VoucherPagesReplaceTheOlderVoucherPagesInTheArchive)
{
    DsWinVorhanden = true;
    for (int k = 1; k <= 3; ++k)
        Alt(QDir(Seitenordner("202417")).filePath(QStringLiteral("LB%1.EMF").arg(k)));
    Alt(QDir(Seitenordner("202417")).filePath(S("KA1.EMF")));
    Abschnitte Beleg = Kostenvoranschlag("2024-17");
    Beleg[0].second[0].second = S("0");
    const QString Datei = Senden("LB.SVQ", "Beleg.ini", Beleg, {S("Seite1.jpg"), S("Seite2.jpg")});
    ExpectQuestion(S("Yes"), S("an DS-WIN-PLUS übergeben werden ?"));
    ExpectQuestion(S("No"), S("als neue Planung angelegt werden ?"));

    Importieren(Datei);

    EXPECT_EQ(Dateien(Seitenordner("202417")), QStringList({S("KA1.EMF"), S("LB1.EMF"), S("LB2.EMF")}));
    EXPECT_NE(Inhalt(QDir(Seitenordner("202417")).filePath(S("LB1.EMF"))), QByteArray("alt"));
    EXPECT_EQ(Inhalt(QDir(Seitenordner("202417")).filePath(S("KA1.EMF"))), QByteArray("alt"));
}

// A page that fails keeps the archive and the pictures as they were, says
// so, and the plan step still runs.
TEST_F(AuftragEmpfangTest, AFailingPageKeepsTheOlderPagesAndThePlanStepStillAsks)
{
    DsWinVorhanden = true;
    for (int k = 1; k <= 3; ++k)
        Alt(QDir(Seitenordner("4711")).filePath(QStringLiteral("KA%1.EMF").arg(k)));
    const QString Datei =
        Senden("KV.SVQ", "Beleg.ini", Kostenvoranschlag("4711"), {S("Seite1.jpg"), S("Seite2.jpg"), S("Seite3.jpg")});
    int Aufrufe = 0;
    TAuftragEmpfang::SeiteUmwandeln = [&Aufrufe](const QString& Jpeg, const QString& Emf) {
        if (++Aufrufe == 2)
            throw EInvalidGraphic(S("Seite unlesbar"));
        JpegToMetafile(Jpeg, Emf);
    };
    ExpectQuestion(S("Yes"), S("an DS-WIN-PLUS übergeben werden ?"));
    ExpectQuestion(S("No"), S("als neue Planung angelegt werden ?"));

    Importieren(Datei);

    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(Inhalt(QDir(Seitenordner("4711")).filePath(QStringLiteral("KA%1.EMF").arg(k))), QByteArray("alt"));
    EXPECT_EQ(Dateien(Seitenordner("4711")), QStringList({S("KA1.EMF"), S("KA2.EMF"), S("KA3.EMF")}));
    EXPECT_EQ(Dateien(Ordner()), QStringList({S("Seite1.jpg"), S("Seite2.jpg"), S("Seite3.jpg")}));
    ASSERT_EQ(MsgTexts().size(), 3);
    EXPECT_TRUE(MsgTexts()[1].contains(S("konnten nicht an DS-WIN-PLUS übergeben werden !"))) << MsgTexts()[1].toStdString();
    EXPECT_TRUE(MsgTexts()[1].contains(S("Seite unlesbar")));
}

// An order with pictures has no pages: no archive question, and an unknown
// order number offers a new plan that takes the records on their own levels.
TEST_F(AuftragEmpfangTest, AnUnknownOrderWithPicturesBecomesANewPlan)
{
    DsWinVorhanden = true;
    const QString Datei = Senden("20245.SVP", "Auftrag.exp", Auftrag("20245", 1), {}, {S("Bild1.jpg")});
    ExpectQuestion(S("Yes"), S("als neue Planung angelegt werden ?"));

    EXPECT_EQ(Importieren(Datei), S("20245"));
    if (InBearbeitung(Z->tblBuchung))
        Z->tblBuchung.Post();

    EXPECT_EQ(MsgTexts(), QStringList{S("Der Auftrag ist nicht vorhanden !") + CR + S("Sollen die Daten aus dem Auftrag :") +
                                      S("20245") + CR + S("als neue Planung angelegt werden ?")});
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(Belegwert("AufNrAusQuorbel").toString(), S("20245"));
    EXPECT_EQ(Belegwert("Patient").toString(), S("Erika Labor"));
    EXPECT_EQ(Belegwert("Arbeitsart").toString(), S("Brücke"));
    EXPECT_FALSE(H->BelegVorhanden);
    EXPECT_TRUE(Z->UebergabeAktiv);
    EXPECT_EQ(PlanSaetze(Buchung).size(), 1);
    EXPECT_TRUE(PlanSaetze(Buchung).value(0).startsWith(S("1|14|1|9101|801")));
    EXPECT_EQ(Buchungswert("Photo1").toInt(), 1);
    EXPECT_TRUE(QFileInfo(PhotoDatei(Buchung, 1)).isFile());
    EXPECT_EQ(Dateien(Ordner()), QStringList());
    EXPECT_TRUE(Gefunden(S("dswin")).isEmpty());
}

// An order number with a second dash, letters or blanks was refused as "no
// valid plan" before the voucher search; it goes to the search as it stands.
TEST_F(AuftragEmpfangTest, AnOrderNumberWithLettersBlanksOrASecondDashIsSearchedFor)
{
    for (const char* Nummer : {"2024-1-7", "AB-2024", "LAB 4711"}) {
        SCOPED_TRACE(Nummer);
        TestResponder().Reset();
        const QString Gesucht = TAuftragEmpfang::GueltigeAuftragsnummer(S(Nummer));
        const QString Datei = Senden("X.SVP", "Auftrag.exp", Auftrag(Nummer, 1));
        ExpectQuestion(S("No"), S("als neue Planung angelegt werden ?"));
        Importieren(Datei);
        EXPECT_EQ(MsgTexts(), QStringList{S("Der Auftrag ist nicht vorhanden !") + CR +
                                          S("Sollen die Daten aus dem Auftrag :") + Gesucht + CR +
                                          S("als neue Planung angelegt werden ?")});
    }
}

// A number that could name a folder outside the archive refuses the
// container: nothing is written there, nothing read.
TEST_F(AuftragEmpfangTest, AnInvalidOrderNumberWritesAndReadsNothing)
{
    DsWinVorhanden = true;
    for (const char* Nummer : {"../x", "2024/1", ""}) {
        const QString Datei = Senden("X.SVQ", "Beleg.ini", Kostenvoranschlag(Nummer), {S("Seite1.jpg")});
        Importieren(Datei);
        EXPECT_EQ(MsgTexts().value(0), S("Die Datei :") + Datei + CR + S("enthält keine gültige Planung !")) << Nummer;
        TestResponder().Reset();
        EXPECT_FALSE(QFileInfo::exists(Ordner("Beleg.ini"))) << Nummer;
    }
    EXPECT_TRUE(Gefunden(S("dswin")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Tree.Path(S("x"))));
    EXPECT_FALSE(QFileInfo::exists(Tree.Path(S("dswin/x"))));
    EXPECT_TRUE(PlanSaetze(Buchung).isEmpty());
    EXPECT_TRUE(Belegwert("AufNrAusQuorbel").toString().isEmpty());
}

// A known order proposes the level after the booking's highest (2 for none
// or only findings, 5 at most) and reads the file's level onto it.
TEST_F(AuftragEmpfangTest, AKnownOrderIsReadOntoTheProposedLevel)
{
    struct Fall {
        QList<int> Ebenen;
        int Vorschlag;
    };
    for (const Fall& F : {Fall{{0, 1, 2}, 3}, Fall{{0, 1, 2, 3, 4, 5}, 5}, Fall{{}, 5}, Fall{{0}, 2}}) {
        const int B = AppendBooking(S("Erika Muster"), S("Krone"), 0, 1);
        for (int Ebene : F.Ebenen)
            Satz(B, Ebene, 21, 1, SymB, 900 + Ebene);
        Belegfeld("Typ", 8);
        Belegfeld("AufNummer", S("202417"));
        Belegfeld("ZS_Referenz", B);
        const QString Datei = Senden("A.SVP", "Auftrag.exp", Auftrag("2024-17", 1));
        const QString Frage = S("Sollen die Daten aus dem Auftrag :202417") + CR + S("als ") +
                              QString::number(F.Vorschlag - 1) + S(". Therapieplanung eingelesen werden ?");
        ExpectQuestion(S("Yes"), Frage);
        Z->Aufrufe.clear();

        Importieren(Datei);
        if (InBearbeitung(Z->tblBuchung))
            Z->tblBuchung.Post();

        EXPECT_EQ(MsgTexts(), QStringList{Frage});
        TestResponder().Reset();
        // The order went into a working copy; the stored booking is as it
        // was, and the voucher goes on naming it.
        const int Kopie = Z->GezeigteBuchung();
        EXPECT_NE(Kopie, B);
        EXPECT_EQ(Belegwert("ZS_Referenz").toInt(), B);
        EXPECT_EQ(PlanSaetze(B).size(), F.Ebenen.size());
        EXPECT_EQ(Buchungswert("PlanungNr").toInt(), F.Vorschlag);
        EXPECT_EQ(H->AlteBuchung, B);
        EXPECT_TRUE(H->BelegVorhanden);
        EXPECT_TRUE(Z->UebergabeAktiv);
        EXPECT_EQ(Z->Aufrufe, QStringList({S("LaborAnzeigen"), S("LaborWechseln(Labor") + Z->tblBuchungLaborNr().AsString() + S(")")}));
        // The proposed level was cleared and holds the file's record.
        QStringList Erwartet;
        for (int Ebene : F.Ebenen)
            if (Ebene != F.Vorschlag)
                Erwartet << QStringLiteral("%1|21|1|9102|%2").arg(Ebene).arg(900 + Ebene);
        Erwartet << QStringLiteral("%1|14|1|9101|801").arg(F.Vorschlag);
        QStringList Ist;
        for (const QString& Satz_ : PlanSaetze(Kopie))
            Ist << Satz_.section(QLatin1Char('|'), 0, 4);
        Erwartet.sort();
        Ist.sort();
        EXPECT_EQ(Ist, Erwartet) << F.Vorschlag;
    }
}

// "NotChanged": no level is cleared; the booking takes the file's level and
// the file's records of that level are added to it.
TEST_F(AuftragEmpfangTest, NotChangedClearsNoLevel)
{
    for (int Ebene : {0, 1, 2})
        Satz(Buchung, Ebene, 21, 1, SymB, 900 + Ebene);
    Belegfeld("Typ", 8);
    Belegfeld("AufNummer", S("555"));
    Belegfeld("ZS_Referenz", Buchung);
    Z->UebergabeImportAusstehend = true;
    const QString Datei = Senden("A.SVP", "Auftrag.exp", Auftrag("555", 2, {{S("NotChanged"), S("1")}}));
    ExpectQuestion(S("Yes"), S("als 2. Therapieplanung eingelesen werden ?"));

    Importieren(Datei);
    if (InBearbeitung(Z->tblBuchung))
        Z->tblBuchung.Post();

    QStringList Ist;
    for (const QString& Satz_ : PlanSaetze(Z->GezeigteBuchung()))
        Ist << Satz_.section(QLatin1Char('|'), 0, 4);
    EXPECT_EQ(Ist, QStringList({S("0|21|1|9102|900"), S("1|21|1|9102|901"), S("2|14|1|9101|801"), S("2|21|1|9102|902")}));
    EXPECT_EQ(Buchungswert("PlanungNr").toInt(), 2);
    EXPECT_FALSE(Z->UebergabeImportAusstehend);
}

// A known order is read into the working copy: leaving the plan without
// saving keeps the stored booking with all its levels, saving takes the
// order over.
TEST_F(AuftragEmpfangTest, AReceivedOrderStaysInTheStoredPlanOnlyWhenSaved)
{
    for (bool Speichern : {false, true}) {
        SCOPED_TRACE(Speichern ? "gespeichert" : "verworfen");
        const int B = AppendBooking(S("Erika Muster"), S("Krone"), 0, 1);
        for (int Ebene : {0, 1, 2})
            Satz(B, Ebene, 21, 1, SymB, 900 + Ebene);
        Belegfeld("Typ", 8);
        Belegfeld("AufNummer", S("557"));
        Belegfeld("ZS_Referenz", B);
        H->AlteBuchung = B;
        H->BelegVorhanden = true;
        const QStringList Gespeichert = PlanSaetze(B);
        const QString Datei = Senden("A.SVP", "Auftrag.exp", Auftrag("557", 1));
        ExpectQuestion(S("Yes"), S("als 2. Therapieplanung eingelesen werden ?"));

        Importieren(Datei);
        const int Kopie = Z->GezeigteBuchung();
        H->SaveBooking(Speichern);

        TestResponder().Reset();
        if (!Speichern) {
            EXPECT_EQ(PlanSaetze(B), Gespeichert);
            EXPECT_EQ(Belegwert("ZS_Referenz").toInt(), B);
        } else {
            EXPECT_EQ(Belegwert("ZS_Referenz").toInt(), Kopie);
            QStringList Ist;
            for (const QString& Satz_ : PlanSaetze(Kopie))
                Ist << Satz_.section(QLatin1Char('|'), 0, 4);
            EXPECT_EQ(Ist, QStringList({S("0|21|1|9102|900"), S("1|21|1|9102|901"), S("2|21|1|9102|902"),
                                       S("3|14|1|9101|801")}))
                << Ist.join(S(", ")).toStdString();
        }
    }
}

// A laboratory's answer to a known order that carries no appointments
// emptied the voucher's list, and the next save deleted the stored ones. A
// missing section keeps them; a section, even an empty one, replaces them.
TEST_F(AuftragEmpfangTest, AnAnswerWithoutAppointmentsKeepsTheStoredOnes)
{
    struct Fall {
        const char* Name;
        bool Abschnitt;
        int Referenz;
        QStringList Gespeichert;
    } const Faelle[] = {{"no section", false, 4711, {S("1|Gerüstanprobe"), S("2|Fertig")}},
                        {"empty section", true, 4712, {}}};
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The known order's stored plan: findings and two levels.
        const int B = AppendBooking(S("Erika Muster"), S("Krone"), 0, 1);
        for (int Ebene : {0, 1, 2})
            Satz(B, Ebene, 21, 1, SymB, 900 + Ebene);
        Belegfeld("Typ", 8);
        Belegfeld("AufNummer", S("558"));
        Belegfeld("ZS_Referenz", B);
        H->AlteBuchung = B;
        H->BelegVorhanden = true;
        // A stored voucher: its appointments are kept under its reference.
        Belegfeld("Referenz", F.Referenz);
        const int Referenz = F.Referenz;
        for (const auto& [Nummer, Text] : {std::pair{1, "Gerüstanprobe"}, std::pair{2, "Fertig"}})
            Anhaengen(S("Daruze"), S("TERMINE.DB"),
                      {{S("Referenz"), Referenz}, {S("Nummer"), Nummer}, {S("Bemerkung"), S(Text)},
                       {S("KundeAus"), EncodeDate(2026, 3, 9 + Nummer)}});
        H->LoadAppointments();
        ASSERT_EQ(H->tblTTermine.RecordCount(), 2);
        Abschnitte Antwort = Auftrag("558", 1);
        if (F.Abschnitt)
            Antwort << std::make_pair(S("TERMINE"), QList<std::pair<QString, QString>>{{S("Anzahl"), S("0")}});
        const QString Datei = Senden("A.SVQ", "Auftrag.exp", Antwort);
        ExpectQuestion(S("Yes"), S("als 2. Therapieplanung eingelesen werden ?"));

        Importieren(Datei);
        H->SaveBooking(true);
        QString Spaetester;
        H->TfrmMain::SaveAppointments(Spaetester);

        TestResponder().Reset();
        QStringList Gespeichert;
        TTable T;
        T.SetDatabaseName(S("Daruze"));
        T.SetTableName(S("TERMINE.DB"));
        T.SetIndexFieldNames(S("Referenz;Nummer"));
        T.Open();
        T.SetRange({Referenz, 0}, {Referenz, INT_MAX});
        for (T.First(); !T.Eof(); T.Next())
            Gespeichert << T.FieldByName(S("Nummer")).AsString() + S("|") + T.FieldByName(S("Bemerkung")).AsString();
        EXPECT_EQ(Gespeichert, F.Gespeichert);
    }
}

// Answering No to the plan question leaves the plan untouched.
TEST_F(AuftragEmpfangTest, NoReadsNothing)
{
    Belegfeld("Typ", 8);
    Belegfeld("AufNummer", S("556"));
    Belegfeld("ZS_Referenz", Buchung);
    const QString Datei = Senden("A.SVP", "Auftrag.exp", Auftrag("556"));
    ExpectQuestion(S("No"), S("Therapieplanung eingelesen werden ?"));
    Importieren(Datei);
    EXPECT_TRUE(PlanSaetze(Buchung).isEmpty());
    EXPECT_FALSE(Z->UebergabeAktiv);
    EXPECT_EQ(Dateien(Ordner()), QStringList());
}

// The mail folders window's double: a result and the attachment it chose.
class AnhangDialog : public TSkriptDialog, public TAnhangWahl {
public:
    AnhangDialog(int R, QString P) : TSkriptDialog(R), Pfad(std::move(P)) {}
    QString Anhang() const override { return Pfad; }
    QString Pfad;
};

TEST_F(AuftragEmpfangTest, TheReceiveButton)
{
    QString Gewaehlt;
    int Ergebnis = 5;
    Z->Dialoge.Registrieren(S("TfrmVerbindung"),
                            [&] { return std::make_unique<AnhangDialog>(Ergebnis, Gewaehlt); });
    H->ImportSucceeds = true;

    // The stand-in's answer: nothing happens.
    Ergebnis = 2;
    Gewaehlt = S("/irgendwo/a.SVP");
    Z->btnEmpfangenClick();
    EXPECT_FALSE(H->Calls.contains(S("ImportExchangeFile")));
    EXPECT_TRUE(Z->Aufrufe.isEmpty());

    // A data-maintenance package: the request for the host, the screen closes.
    Ergebnis = 5;
    Gewaehlt = Tree.Path(S("pflege.dpj"));
    H->MaintenanceLab = S("7");
    H->MaintenanceLabMail = S("l@x.de");
    Z->btnEmpfangenClick();
    EXPECT_TRUE(H->MaintenancePending);
    EXPECT_TRUE(H->MaintenanceImport);
    EXPECT_TRUE(H->MaintenanceLab.isEmpty());
    EXPECT_TRUE(H->MaintenanceLabMail.isEmpty());
    EXPECT_EQ(H->MaintenanceFile, Gewaehlt);
    EXPECT_EQ(Z->Anzeige.ModalResult, mrCancel);

    // A container with changes: Cancel stops, No starts a new plan and imports.
    Gewaehlt = Tree.Path(S("x.svp"));
    BegruendungTippen(*Z);
    const QString Frage = S("Neuen Auftrag importieren!") + CR + S("Sollen die Änderungen noch gespeichert werden?");
    ExpectQuestion(S("Cancel"), Frage);
    Z->btnEmpfangenClick();
    EXPECT_FALSE(H->Calls.contains(S("ImportExchangeFile")));
    EXPECT_EQ(MsgTexts(), QStringList{Frage});
    ExpectQuestion(S("No"), Frage);
    Z->btnEmpfangenClick();
    EXPECT_FALSE(Z->PlanUngespeichert());
    EXPECT_EQ(Z->Aufrufe, QStringList{S("btnNeuePlanungClick")});
    EXPECT_EQ(H->Calls.count(S("ImportExchangeFile")), 1);
    EXPECT_TRUE(InBearbeitung(H->tblBelege));

    // "Ja" saved the plan and read the order into the plan just saved. The
    // order gets a new plan as after "Nein"; a save the user stops (here at
    // the missing patient) keeps the plan with its changes and reads nothing.
    Z->Aufrufe.clear();
    Z->Anzeige.AktiveSeite = TPlanSeite::tshZahnschemaPhoto;
    Z->tblBuchung.Edit();
    Z->tblBuchung.FieldByName(S("PatientenName")).SetAsString(QString());
    ExpectQuestion(S("Yes"), Frage);
    ExpectQuestion(S("Abort"), S("Sie haben keinen Patienten zugeordnet."));
    Z->btnEmpfangenClick();
    EXPECT_TRUE(Z->PlanUngespeichert());
    EXPECT_TRUE(Z->Aufrufe.isEmpty());
    EXPECT_EQ(H->Calls.count(S("ImportExchangeFile")), 1);
    Z->tblBuchung.Edit();
    Z->tblBuchung.FieldByName(S("PatientenName")).SetAsString(S("Erika Muster"));
    BegruendungTippen(*Z);
    ExpectQuestion(S("Yes"), Frage);
    Z->btnEmpfangenClick();
    EXPECT_FALSE(Z->PlanUngespeichert());
    EXPECT_EQ(H->tblBelege.FieldByName(S("Patient")).AsString(), S("Erika Muster"));
    EXPECT_EQ(Z->Aufrufe, QStringList{S("btnNeuePlanungClick")});
    EXPECT_EQ(H->Calls.count(S("ImportExchangeFile")), 2);
    Z->Aufrufe = QStringList{S("btnNeuePlanungClick")};

    // Without changes a new plan is started without a question; another
    // extension does nothing.
    Gewaehlt = Tree.Path(S("y.SVQ"));
    Z->btnEmpfangenClick();
    EXPECT_EQ(Z->Aufrufe.size(), 2);
    EXPECT_EQ(H->Calls.count(S("ImportExchangeFile")), 3);
    Gewaehlt = Tree.Path(S("z.pdf"));
    Z->btnEmpfangenClick();
    EXPECT_EQ(H->Calls.count(S("ImportExchangeFile")), 3);
    EXPECT_EQ(Z->Dialoge.Aufrufe.count(S("TfrmVerbindung")), 8);
}

}  // namespace
