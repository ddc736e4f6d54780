// The picture slots of the plan session: numbering and files, capture through
// the scanner double, file import and export, deleting, the full view, the
// picture blobs for reports, and the layout rules of the tab.
#include "tests/plan/PlanBilderFixture.h"

#include "core/SettingsKeys.h"
#include "platform/os/TIniFile.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

namespace {

// The picture number is level times ten plus slot: level 2 and slot 3 give 23, level 5 and slot 4
// give 54, level 0 and slot 1 give plain 1. Both ways in must agree on it, and each case checks
// the booking field, the file, the row and the picture shown.
TEST_F(PlanBilderTest, ACaptureOrImportStoresTheLevelsNumberWithItsFileAndRow)
{
    const struct {
        const char* Name;
        bool Kamera;
        int Ebene, Slot, Nummer;
    } Faelle[] = {
        {"import on level 2 slot 3", false, 2, 3, 23},
        {"capture on level 2 slot 3", true, 2, 3, 23},
        {"import on level 0 slot 1", false, 0, 1, 1},
        {"capture on level 5 slot 4", true, 5, 4, 54},
    };
    // This local path hides the fixture's scanner pointer of the same name; the captures below
    // still use the double.
    const QString Quelle = ImportDatei(QStringLiteral("Kiefer.bmp"));
    Oeffnen(Quelle);
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // The level is posted before the click because the number is formed from the booking's
        // level.
        Buchung({{"PlanungNr", F.Ebene}});
        if (F.Kamera) {
            // Slots 1 to 3 ask whether to take a series. Slot 4 has no slot after it and asks
            // nothing, so no answer is scripted for it.
            if (F.Slot <= 3)
                ExpectQuestion(QStringLiteral("No"), QStringLiteral("mehrere Bilder"));
            S->BtnBild1234TwainClick(F.Slot);
        } else {
            S->BtnBild1234OpenClick(F.Slot);
        }
        EXPECT_EQ(Photo(F.Slot), QVariant(F.Nummer));
        EXPECT_TRUE(QFile::exists(Datei(F.Nummer)));
        // "23::" is a row with neither description nor remark, which is how a new picture has to
        // start.
        EXPECT_TRUE(BildZeilen().contains(QStringLiteral("%1::").arg(F.Nummer))) << BildZeilen().join(' ').toStdString();
        // The sizes tell the two sources apart: the scanner double delivers 40 by 30, the import
        // file measures 48 by 36.
        const QSize Erwartet = F.Kamera ? QSize(40, 30) : QSize(48, 36);
        EXPECT_EQ(S->ImgBild[F.Slot - 1].Image().size(), Erwartet);
        // The file holds the picture at 24 bits, read back as the slot loads it.
        TPicture Gelesen;
        Gelesen.LoadFromFile(Datei(F.Nummer));
        EXPECT_EQ(Gelesen.Image().size(), Erwartet);
    }
    EXPECT_TRUE(NeueDateien().isEmpty());
}

TEST_F(PlanBilderTest, TheSlotsLoadTheirFilesAndEmptyWithoutOne)
{
    DateiAnlegen(11, 30, 20);
    BildZeile(11, QStringLiteral("Front"));
    Buchung({{"Photo1", 11}, {"Photo2", 12}, {"Photo4", 11}});
    // Slot 3 is filled by hand first, so the check below proves that loading clears it and not
    // merely that it was empty before.
    S->ImgBild[2].SetBitmap(Muster(5, 5));
    // Changing to the picture page is what loads all four slots.
    S->PageControl1Change(TPlanSeite::tshBilder);
    EXPECT_EQ(S->ImgBild[0].Image().size(), QSize(30, 20));
    EXPECT_FALSE(S->ImgBild[1].HasGraphic());  // number without a file
    EXPECT_FALSE(S->ImgBild[2].HasGraphic());  // no number
    EXPECT_EQ(S->ImgBild[3].Image().size(), QSize(30, 20));
    // The file is found whatever the case of its name.
    QFile::rename(Datei(11), Photos() + QStringLiteral("/PHOTO%1_11.CMP").arg(b()));
    // Where the file system tells case apart, the name built for number 11 no longer matches the
    // file exactly, so the loading must look it up without regard to case.
    S->Bild1Laden();
    EXPECT_EQ(S->ImgBild[0].Image().size(), QSize(30, 20));
}

TEST_F(PlanBilderTest, ASeriesFromSlotTwoGoesOnWithThreeAndFourWithoutTheSourceChoice)
{
    // Level 1 makes the numbers of slots 2 to 4 come out as 12, 13 and 14.
    Buchung({{"PlanungNr", 1}});
    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Sollen automatisch mehrere Bilder aufgenommen werden?"));
    S->BtnBild1234TwainClick(2);
    // One choice of source serves all three captures of the series, so the device dialog may
    // appear only once.
    EXPECT_EQ(Quelle->Auswahlen, 1);
    EXPECT_EQ(Quelle->Aufnahmen, 3);
    EXPECT_EQ(S->Dialoge.Aufrufe.count(QStringLiteral("TdlgGeraetWahl")), 1);
    // The series runs forward from the slot clicked; slot 1 lies before it and stays empty.
    EXPECT_EQ(Photo(1), QVariant());
    EXPECT_EQ(Photo(2), QVariant(12));
    EXPECT_EQ(Photo(3), QVariant(13));
    EXPECT_EQ(Photo(4), QVariant(14));
    EXPECT_EQ(BildZeilen(), QStringList({"12::", "13::", "14::"}));
    EXPECT_EQ(MsgTexts().size(), 1);
    // The series marks must be back at zero when it ends, or a later click could be taken for part
    // of it.
    EXPECT_EQ(S->KameraTag, (std::array<int, 4>{0, 0, 0, 0}));
    // The text is put together from the maker, the model and, in brackets, the kind of the device
    // set in SetUp.
    EXPECT_EQ(GesehenGeraete, QStringList{"Noname frontend-tester (virtual device)"});

    // Slot 4 asks nothing and chooses the source; "No" captures one picture.
    S->BtnBild1234TwainClick(4);
    EXPECT_EQ(Quelle->Auswahlen, 2);
    EXPECT_EQ(MsgTexts().size(), 1);
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("mehrere Bilder"));
    S->BtnBild1234TwainClick(1);
    // Three captures from the series, one from slot 4 and one from slot 1 make five.
    EXPECT_EQ(Quelle->Aufnahmen, 5);
    EXPECT_EQ(Photo(1), QVariant(11));
}

// Each way a capture can end without a picture must leave number, row, file and display alone.
// Cancelling is the user's own choice and stays silent; a lacking device and a device failure are
// named, with a warning beep.
TEST_F(PlanBilderTest, TheSourceEndsSilentlyOnCancelAndNamesItsFailures)
{
    const struct {
        const char* Name;
        bool KeinGeraet;
        int Wahl, Ergebnis;
        const char* Fehler;
        const char* Meldung;  // nullptr: silent
        TBeepKind Ton;
    } Faelle[] = {
        {"no device", true, 0, 1, "", "Es wurde kein TWAIN-Gerät für den Import gefunden!", TBeepKind::Warning},
        {"selection cancelled", false, -1, 1, "", nullptr, TBeepKind::Plain},
        {"acquisition cancelled", false, 0, 0, "", nullptr, TBeepKind::Plain},
        {"device failure", false, 0, 1, "Papierstau", "Die angegebene Quelle konnte nicht importiert werden!",
         TBeepKind::Warning},
    };
    // The slot already holds picture 11, the very number level 1 and slot 1 would give a new
    // capture. A file overwritten too early would therefore show, since the old picture is 30 by
    // 20 and the double's is 40 by 30.
    DateiAnlegen(11, 30, 20);
    BildZeile(11, QStringLiteral("Alt"));
    Buchung({{"PlanungNr", 1}, {"Photo1", 11}});
    S->Bild1Laden();
    const QStringList Vorher = BildZeilen();
    for (const auto& F : Faelle) {
        SCOPED_TRACE(F.Name);
        // Drops the messages of the case before, so the list compared below belongs to one case
        // only.
        TestResponder().Reset();
        // The first case empties the device list, so the later ones have to put a device back
        // before they can get as far as the choice.
        if (F.KeinGeraet)
            Quelle->Geraete.clear();
        else if (Quelle->Geraete.isEmpty())
            Quelle->Geraete = {{QStringLiteral("test:0"), {}, {}, {}}};
        Wahl = F.Wahl;
        Quelle->Ergebnis = F.Ergebnis;
        Quelle->Fehler = QString::fromUtf8(F.Fehler);
        ExpectQuestion(QStringLiteral("No"), QStringLiteral("mehrere Bilder"));
        S->BtnBild1234TwainClick(1);
        // The series question comes before the search for a device, so it heads the list even
        // where no device exists.
        QStringList Erwartet{QStringLiteral("Sollen automatisch mehrere Bilder aufgenommen werden?")};
        if (F.Meldung) {
            Erwartet << QString::fromUtf8(F.Meldung);
            ExpectBeep(F.Ton);
        }
        EXPECT_EQ(MsgTexts(), Erwartet);
        EXPECT_EQ(Photo(1), QVariant(11));
        EXPECT_EQ(BildZeilen(), Vorher);
        EXPECT_EQ(S->ImgBild[0].Image().size(), QSize(30, 20));
        EXPECT_TRUE(NeueDateien().isEmpty());
    }
}

TEST_F(PlanBilderTest, TheCaptureAsksForSixteenBitsOnlyUnderTheSetting)
{
    for (bool Sechzehn : {true, false}) {
        Settings.Twain16Bit = Sechzehn;
        // Slot 4 is used because it asks no series question. Going from true to false shows that
        // the setting is read anew at each capture.
        S->BtnBild1234TwainClick(4);
        EXPECT_EQ(Quelle->Sechzehn, Sechzehn);
    }
}

TEST_F(PlanBilderTest, TheImportPresetsItsDialogAndKeepsTheChosenFolder)
{
    const QString Quelle = ImportDatei(QStringLiteral("Modell.bmp"));
    Oeffnen(Quelle);
    S->BtnBild1234OpenClick(2);
    EXPECT_EQ(GesehenOd.Title, QStringLiteral("Bilder"));
    // No folder has been remembered yet, so the dialog starts in the program folder.
    EXPECT_EQ(GesehenOd.InitialDir, Settings.ProgramPath);
    EXPECT_EQ(GesehenOd.DefaultExt, QStringLiteral("bmp"));
    EXPECT_EQ(GesehenOd.Filter, QStringLiteral("Bilder (*.bmp,*.jpg)|*.bmp;*.jpg"));
    EXPECT_TRUE(GesehenOd.FileName.isEmpty());
    EXPECT_TRUE(GesehenOd.MussExistieren);
    const QString Ordner = Tree.Path(QStringLiteral("import"));
    // The folder alone is remembered, without the file's name, and the next import below starts
    // from it.
    EXPECT_EQ(OpenUserIni()->ReadString(QStringLiteral("Vorgaben"), QStringLiteral("Bildpfad"), {}), Ordner);
    S->BtnBild1234OpenClick(2);
    EXPECT_EQ(GesehenOd.InitialDir, Ordner);

    // Cancel changes nothing.
    Oeffnen(QString());
    // Slot 3 has not been touched so far, so a cancelled import that stored something would show
    // here.
    const QVariant Vorher = Photo(3);
    S->BtnBild1234OpenClick(3);
    EXPECT_EQ(Photo(3), Vorher);
    ExpectNothingAsked();
}

TEST_F(PlanBilderTest, AJpegInAnyCaseGoesThroughATemporaryBitmapThatIsGoneAfterwards)
{
    for (const char* Name : {"Scan.JPG", "Seite.jpg"}) {
        SCOPED_TRACE(Name);
        // Written as real JPEG data, so the import has to decode it. The suffixes differ in case
        // to show that the choice of path ignores it.
        Oeffnen(ImportDatei(QString::fromUtf8(Name), 64, 32, "JPG"));
        S->BtnBild1234OpenClick(1);
        EXPECT_EQ(S->ImgBild[0].Image().size(), QSize(64, 32));
        // The second round lands on the same number, level times ten plus 1, and so also covers
        // replacing an existing file.
        EXPECT_TRUE(QFile::exists(Datei(S->AktuelleEbene() * 10 + 1)));
        EXPECT_TRUE(NeueDateien().isEmpty()) << NeueDateien().join(' ').toStdString();
    }
    ExpectNothingAsked();
}

TEST_F(PlanBilderTest, AnUnreadableFileIsRefusedAndChangesNothing)
{
    const QString Kaputt = Tree.Path(QStringLiteral("import/Scan.JPG"));
    QFile F(Kaputt);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // The same plain text serves under both suffixes, so the JPEG path with its temporary bitmap
    // and the direct bitmap path each meet unreadable data.
    F.write("kein Bild");
    F.close();
    const QString KeinBild = Tree.Path(QStringLiteral("import/Text.bmp"));
    QFile::copy(Kaputt, KeinBild);
    for (const QString& Datei : {Kaputt, KeinBild}) {
        TestResponder().Reset();
        Oeffnen(Datei);
        S->BtnBild1234OpenClick(1);
        EXPECT_EQ(MsgTexts(), QStringList{"Die angegebene Datei konnte nicht importiert werden!"});
        ExpectBeep(TBeepKind::Warning);
        // The booking must not get a number before the file has been read, or the slot would point
        // to a picture that does not exist.
        EXPECT_EQ(Photo(1), QVariant());
        EXPECT_TRUE(BildZeilen().isEmpty());
        EXPECT_TRUE(NeueDateien().isEmpty()) << NeueDateien().join(' ').toStdString();
    }
}

// The former picture's row goes only when neither another slot nor the record of another level
// names its number; its file stays in every case.
TEST_F(PlanBilderTest, ANewPictureStartsAnEmptyRowAndNeverDeletesTheFormerFile)
{
    const struct {
        const char* Name;
        QList<std::pair<const char*, QVariant>> Buchung;
        QList<QVariant> Ebene1;  // pictures of level 1's supplement record
        // Whether the row of picture 7 is expected to outlive the replacement in slot 1.
        bool AltZeileBleibt;
    } Faelle[] = {
        {"nothing else names it", {{"Photo3", QVariant()}}, {}, false},
        {"another slot shows it", {{"Photo3", 7}}, {}, true},
        {"another level keeps it", {{"Photo3", QVariant()}}, {QVariant(), 7}, true},
    };
    Oeffnen(ImportDatei(QStringLiteral("Neu.bmp")));
    for (const auto& F : Faelle) {
        for (bool Kamera : {false, true}) {
            SCOPED_TRACE(F.Name);
            SCOPED_TRACE(Kamera ? "capture" : "import");
            BildZeile(7, QStringLiteral("Seitenansicht"), QStringLiteral("vor der Präparation"));
            DateiAnlegen(7);
            // Slot 1 shows 7 although level 2 would number it 21, so the new picture takes another
            // number and leaves 7 behind.
            Buchung({{"PlanungNr", 2}, {"Photo1", 7}});
            Buchung(F.Buchung);
            // An empty list clears all four fields, which removes what the preceding case left on
            // level 1.
            ZusatzSatz(1, F.Ebene1);
            ZusatzSatz(2, {7});  // the level shown: the booking is what counts
            const auto Neu = [&] {
                if (Kamera) {
                    ExpectQuestion(QStringLiteral("No"), QStringLiteral("mehrere Bilder"));
                    S->BtnBild1234TwainClick(1);
                } else {
                    S->BtnBild1234OpenClick(1);
                }
            };
            Neu();
            EXPECT_EQ(Photo(1), QVariant(21));
            // Slot 1 of level 2 gives 21, with empty texts.
            QStringList Erwartet{QStringLiteral("21::")};
            // Put in front because the rows are read in ascending number, 7 before 21.
            if (F.AltZeileBleibt)
                Erwartet.prepend(QStringLiteral("7:Seitenansicht:vor der Präparation"));
            EXPECT_EQ(BildZeilen(), Erwartet);
            EXPECT_TRUE(QFile::exists(Datei(7)));

            // A new picture into the same number replaces the texts as well.
            S->tblPhoto1.Edit();
            S->tblPhoto1.FieldByName(QStringLiteral("Kategorie")).SetAsString(QStringLiteral("Aufbiss"));
            S->tblPhoto1.Post();
            // The slot now holds 21 already, so number and file name stay the same while the
            // description typed above must be gone.
            Neu();
            EXPECT_EQ(BildZeilen(), Erwartet);
            EXPECT_TRUE(QFile::exists(Datei(21)));
            // Clean up for the next case.
            TTable P;
            Tabelle(P, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
            P.SetRange({b()}, {b()});
            // Deleting moves the range on to the next row, so the loop returns to the first until
            // none is left.
            for (P.First(); !P.IsEmpty(); P.First())
                P.Delete();
            // The references are emptied as well, or the next case would start with slots that
            // name deleted rows.
            Buchung({{"Photo1", QVariant()}, {"Photo3", QVariant()}});
        }
    }
}

TEST_F(PlanBilderTest, ARefusedPostLeavesTheSlotAsItWasAndNoFileBehind)
{
    // Slot 1 of level 1 shows picture 7; a stray file of number 11 lies there.
    DateiAnlegen(7, 30, 20);
    // The new picture would be number 11, one times ten plus 1, so this file lies exactly where
    // the refused picture would go.
    DateiAnlegen(11, 8, 8);
    BildZeile(7, QStringLiteral("Alt"));
    Buchung({{"PlanungNr", 1}, {"Photo1", 7}});
    S->Bild1Laden();
    const auto Inhalt = [this](int Nr) {
        QFile F(Datei(Nr));
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    };
    // Whole contents are kept, because a mere check for existence would miss a file that was
    // overwritten.
    const QByteArray Vorher7 = Inhalt(7), Vorher11 = Inhalt(11);
    // Stands for a row the database refuses to store: every post of the slot's photo table now
    // throws, at a point where the new picture may already lie on disk.
    S->tblPhoto1.BeforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("Satz gesperrt")); };
    for (bool Kamera : {false, true}) {
        SCOPED_TRACE(Kamera ? "capture" : "import");
        Oeffnen(ImportDatei(QStringLiteral("Neu.bmp")));
        if (Kamera)
            ExpectQuestion(QStringLiteral("No"), QStringLiteral("mehrere Bilder"));
        EXPECT_THROW(Kamera ? S->BtnBild1234TwainClick(1) : S->BtnBild1234OpenClick(1), EDatabaseError);
        // The refusal has to undo the booking's number as well as the row, and the slot must go on
        // showing picture 7.
        EXPECT_EQ(Photo(1), QVariant(7));
        EXPECT_EQ(S->tblPhoto1.FieldByName(QStringLiteral("Kategorie")).AsString(), QStringLiteral("Alt"));
        EXPECT_EQ(BildZeilen(), QStringList{"7:Alt:"});
        EXPECT_EQ(S->ImgBild[0].Image().size(), QSize(30, 20));
        EXPECT_EQ(Inhalt(7), Vorher7);
        // The stray file must come through byte for byte, neither replaced by the new picture nor
        // removed by the cleaning up.
        EXPECT_EQ(Inhalt(11), Vorher11);
        EXPECT_TRUE(NeueDateien().isEmpty());
    }
}

// A picture number belongs to the whole booking, so deleting it through one slot has to clear the
// other slots and the records of every level, while other bookings that use the same number keep
// theirs.
TEST_F(PlanBilderTest, DeletingAPictureShownInTwoSlotsClearsItEverywhere)
{
    DateiAnlegen(11);
    DateiAnlegen(12);
    BildZeile(11, QStringLiteral("Oben"));
    BildZeile(12, QStringLiteral("Unten"));
    Buchung({{"PlanungNr", 1}, {"Photo1", 11}, {"Photo2", 12}, {"Photo3", 11}});
    ZusatzSatz(0, {11, QVariant(), 3});
    ZusatzSatz(1, {11, 12, 11});
    ZusatzSatz(2, {QVariant(), QVariant(), QVariant(), 11});
    ZusatzSatz(1, {11}, 999999);  // another booking keeps its number
    S->BilderNeuLaden();

    ExpectQuestion(QStringLiteral("Yes"), QStringLiteral("Möchten Sie das Bild Nr. 11 wirklich löschen?"));
    // Slot 3 is clicked, yet slot 1 shows the same number 11 and must empty too; slot 2 with 12
    // stays.
    S->BtnBild1234DeleteClick(3);
    ExpectBeep(TBeepKind::Question);
    EXPECT_EQ(Photo(1), QVariant());
    EXPECT_EQ(Photo(2), QVariant(12));
    EXPECT_EQ(Photo(3), QVariant());
    EXPECT_FALSE(S->ImgBild[0].HasGraphic());
    EXPECT_TRUE(S->ImgBild[1].HasGraphic());
    EXPECT_FALSE(S->ImgBild[2].HasGraphic());
    EXPECT_EQ(BildZeilen(), QStringList{"12:Unten:"});
    EXPECT_FALSE(QFile::exists(Datei(11)));
    EXPECT_TRUE(QFile::exists(Datei(12)));
    // Only the 11s vanish: {11, empty, 3} becomes "0:,,3,", {11, 12, 11} becomes "1:,12,," and the
    // single 11 in the fourth field of level 2 leaves "2:,,,".
    EXPECT_EQ(ZusatzBilder(), QStringList({"0:,,3,", "1:,12,,", "2:,,,"}));
    EXPECT_EQ(ZusatzBilder(999999), QStringList{"1:11,,,"});
    // Clearing the fields needs an edit of the booking, which must be posted and not left open.
    EXPECT_EQ(S->tblBuchung.State(), dsBrowse);
}

TEST_F(PlanBilderTest, DeletingAsksFirstAndNeedsTheFile)
{
    BildZeile(11, QStringLiteral("Oben"));
    Buchung({{"Photo1", 11}});
    // Number and row exist but no file does, so the warning comes at once and no question is
    // asked.
    S->BtnBild1234DeleteClick(1);
    EXPECT_EQ(MsgTexts(), QStringList{"Es ist kein Bild zum Löschen vorhanden!"});
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(BildZeilen(), QStringList{"11:Oben:"});
    EXPECT_EQ(Photo(1), QVariant(11));

    DateiAnlegen(11);
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Bild Nr. 11"));
    S->BtnBild1234DeleteClick(1);
    // "No" leaves the row and the file; only a "Yes" may start the deletion.
    EXPECT_EQ(BildZeilen(), QStringList{"11:Oben:"});
    EXPECT_TRUE(QFile::exists(Datei(11)));
}

TEST_F(PlanBilderTest, TheSupplementReferencesLoseTheirRangeAlsoOnFailure)
{
    ZusatzSatz(1, {11});
    ZusatzSatz(1, {11}, 999999);
    // The session's own handler is kept, so it can be put back once the forced failure has been
    // seen.
    const auto Bisher = S->tblBuchZus.BeforePost;
    S->tblBuchZus.BeforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("gesperrt")); };
    EXPECT_THROW(S->PhotoVerweiseLoeschen(b(), 11), EDatabaseError);
    // The failed post must not leave the record in edit state, or later work on this shared table
    // would meet the half-made change.
    EXPECT_EQ(S->tblBuchZus.State(), dsBrowse);
    S->tblBuchZus.BeforePost = Bisher;
    // A record of another booking can be found only when the range on booking b() has been lifted
    // again, here after the exception and at the end after success.
    EXPECT_TRUE(S->tblBuchZus.FindKey({999999, 1}));
    S->PhotoVerweiseLoeschen(b(), 11);
    EXPECT_EQ(ZusatzBilder(), QStringList{"1:,,,"});
    EXPECT_TRUE(S->tblBuchZus.FindKey({999999, 1}));
}

TEST_F(PlanBilderTest, AnEmptySlotNamesWhatIsMissing)
{
    const struct {
        // A pointer to the method lets one loop drive both buttons.
        void (TPlanSitzung::*Handler)(int);
        const char* Meldung;
    } Faelle[] = {
        {&TPlanSitzung::BtnBild1234SaveClick, "Es ist kein Bild zum Speichern vorhanden!"},
        {&TPlanSitzung::BtnBild1234ZoomClick, "Es ist kein Bild zum Anzeigen vorhanden!"},
    };
    for (const auto& F : Faelle) {
        TestResponder().Reset();
        (S->*F.Handler)(2);
        EXPECT_EQ(MsgTexts(), QStringList{QString::fromUtf8(F.Meldung)});
        ExpectBeep(TBeepKind::Warning);
    }
    EXPECT_FALSE(S->VollbildVorne);
    // The check for a picture comes before the dialog, so the user is not asked for a file name in
    // vain.
    EXPECT_FALSE(S->Dialoge.Aufrufe.contains(QStringLiteral("TSaveDialog")));
}

TEST_F(PlanBilderTest, ADoubleClickImportsIntoAnEmptySlotAndShowsAFilledOneFull)
{
    Oeffnen(ImportDatei(QStringLiteral("Modell.bmp"), 50, 40));
    S->ImgBild1234DblClick(2);
    // The count tells the two meanings of the double click apart: it rises to 1 for the empty slot
    // and stays there when the filled slot is shown in full.
    EXPECT_EQ(S->Dialoge.Aufrufe.count(QStringLiteral("TOpenDialog")), 1);
    EXPECT_FALSE(S->VollbildVorne);
    EXPECT_EQ(S->ImgBild[1].Image().size(), QSize(50, 40));

    S->ImgBild1234DblClick(2);
    EXPECT_EQ(S->Dialoge.Aufrufe.count(QStringLiteral("TOpenDialog")), 1);
    EXPECT_TRUE(S->VollbildVorne);
    EXPECT_EQ(S->imgVollbild.Image(), S->ImgBild[1].Image());

    S->imgVollbildClick();
    EXPECT_FALSE(S->VollbildVorne);
    // Closing the full view also releases its picture, not just the view's place in front.
    EXPECT_FALSE(S->imgVollbild.HasGraphic());
    ExpectNothingAsked();
}

TEST_F(PlanBilderTest, TheExportWritesAWindowsBitmapToTheChosenFile)
{
    DateiAnlegen(11, 30, 20);
    Buchung({{"Photo1", 11}});
    S->Bild1Laden();
    const QString Ziel = Tree.Path(QStringLiteral("import/Export.bmp"));
    Speichern(Ziel);
    S->BtnBild1234SaveClick(1);
    EXPECT_EQ(GesehenSd.Title, QStringLiteral("Bild speichern"));
    EXPECT_EQ(GesehenSd.Filter, QStringLiteral("Bilder (*.bmp)|*.bmp"));
    EXPECT_EQ(GesehenSd.DefaultExt, QStringLiteral("bmp"));
    EXPECT_TRUE(GesehenSd.UeberschreibenFragen);
    QFile F(Ziel);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    // The letters "BM" open every Windows bitmap file, so this tells a real conversion from a
    // plain copy of the stored JPEG.
    EXPECT_TRUE(F.read(2) == "BM");
    F.close();
    TPicture Gelesen;
    Gelesen.LoadFromFile(Ziel);
    EXPECT_EQ(Gelesen.Image().size(), QSize(30, 20));

    Speichern(QString());
    // The earlier export is removed first; otherwise the check after the cancel would find the old
    // file.
    QFile::remove(Ziel);
    S->BtnBild1234SaveClick(1);
    EXPECT_FALSE(QFile::exists(Ziel));
}

TEST_F(PlanBilderTest, ThePictureBlobsAreFilledFromTheFilesAndClearedAgain)
{
    BildZeile(11, QStringLiteral("mit Datei"));
    BildZeile(12, QStringLiteral("ohne Datei"));
    // Shares picture number 11 with the booking shown, so filling blobs by number alone would be
    // noticed.
    BildZeile(11, QStringLiteral("fremd"), {}, 999999);
    const auto Blobs = [this](int Buchung) {
        TTable P;
        Tabelle(P, "PHOTOS.DB", "Buchungs-Nr;Bild-Nr");
        P.SetRange({Buchung}, {Buchung});
        QStringList Ergebnis;
        for (P.First(); !P.Eof(); P.Next())
            Ergebnis << QStringLiteral("%1:%2").arg(P.FieldByName(QStringLiteral("Bild-Nr")).AsInteger())
                            .arg(static_cast<TBlobField&>(P.FieldByName(QStringLiteral("Bild"))).Bytes().isEmpty()
                                     ? "leer"
                                     : "Bild");
        return Ergebnis;
    };
    // Without any file nothing can be filled, and the answer is false.
    EXPECT_FALSE(S->BilderInDatenbankLaden());
    EXPECT_EQ(Blobs(b()), QStringList({"11:leer", "12:leer"}));

    DateiAnlegen(11, 30, 20);
    // One file out of two is enough for true; picture 12 simply stays empty.
    EXPECT_TRUE(S->BilderInDatenbankLaden());
    EXPECT_EQ(Blobs(b()), QStringList({"11:Bild", "12:leer"}));
    EXPECT_EQ(Blobs(999999), QStringList{"11:leer"});
    // The helper table is closed after filling as well as after clearing, so it does not stay open
    // between reports.
    EXPECT_FALSE(S->tblTPhoto.Active());

    S->BilderAusDatenbankEntfernen();
    EXPECT_EQ(Blobs(b()), QStringList({"11:leer", "12:leer"}));
    EXPECT_FALSE(S->tblTPhoto.Active());
}

// The expected values fit (value - 16) / 2 for the upper height and (value - 8) / 2 for the left
// width, cut toward zero: 417 gives 200.5 and 204.5, so 200 and 204, while 7 gives -4.5 and -0.5,
// so -4 and 0.
TEST(PlanBilderLayout, TheThreeLayoutRulesRoundTowardZero)
{
    const struct {
        int Wert, Oben, Links;
    } Faelle[] = {{417, 200, 204}, {416, 200, 204}, {16, 0, 4}, {7, -4, 0}};
    for (const auto& F : Faelle) {
        EXPECT_EQ(BilderObenHoehe(F.Wert), F.Oben) << F.Wert;
        EXPECT_EQ(BilderLinksBreite(F.Wert), F.Links) << F.Wert;
    }
    // Each of the first four buttons gets a fifth, rounded down, and the last takes the rest, so
    // the sum equals the whole: 103 gives four times 20 and then 23, and 4 gives four zeros and
    // then 4.
    EXPECT_EQ(BildKnopfHoehen(103), QList<int>({20, 20, 20, 20, 23}));
    EXPECT_EQ(BildKnopfHoehen(100), QList<int>({20, 20, 20, 20, 20}));
    EXPECT_EQ(BildKnopfHoehen(4), QList<int>({0, 0, 0, 0, 4}));
}

}  // namespace
