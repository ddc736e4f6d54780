// The composer's rules that need no window.
#include "patients/MailRegeln.h"

#include <gtest/gtest.h>

namespace {

// The recipient field is split at semicolons, and each part is compared as a whole after trimming
// and without regard to case. An empty address must match nothing, not even an empty field.
TEST(MailRecipients, AContactMatchesOnlyAsAWholeRecipientWhateverTheCaseAndBlanks)
{
    struct Fall {
        const char *Name, *An, *Mail;
        bool Erwartet;
    };
    // The first column only labels a failing case in the test's output.
    const Fall Faelle[] = {
        // The substring test logged "anna@x.de" for a mail to "johanna@x.de" only.
        {"tail of another address", "johanna@x.de", "anna@x.de", false},
        {"head of another address", "anna@x.de.vu", "anna@x.de", false},
        {"one of two, other case", "ANNA@x.de;b@y", "anna@x.de", true},
        {"blanks around the part", "b@y ;  anna@x.de ", "anna@x.de", true},
        {"the one recipient", "anna@x.de", "anna@x.de", true},
        {"empty contact address", "anna@x.de", "", false},
        {"empty recipient field", "", "anna@x.de", false},
    };
    for (const Fall& F : Faelle) {
        SCOPED_TRACE(F.Name);
        EXPECT_EQ(EmpfaengerEnthaelt(QString::fromUtf8(F.An), QString::fromUtf8(F.Mail)), F.Erwartet);
    }
}

TEST(MailRecipients, AddressesFromTheAddressWindowJoinWithSingleSemicolons)
{
    const QStringList Zwei = {QStringLiteral("a@x.de"), QStringLiteral("b@y.de")};
    EXPECT_EQ(EmpfaengerAnfuegen(QString(), Zwei), "a@x.de;b@y.de");
    EXPECT_EQ(EmpfaengerAnfuegen(QStringLiteral("c@z.de"), Zwei), "c@z.de;a@x.de;b@y.de");
    // A semicolon already at the end serves as the separator, so no empty recipient arises between
    // the two addresses.
    EXPECT_EQ(EmpfaengerAnfuegen(QStringLiteral("c@z.de;"), Zwei), "c@z.de;a@x.de;b@y.de");
    // With nothing to add, the field comes back unchanged and gains no semicolon at its end.
    EXPECT_EQ(EmpfaengerAnfuegen(QStringLiteral("c@z.de"), {}), "c@z.de");
}

TEST(MailPhrases, APhraseGoesAloneIntoAnEmptyMessageElseOnALineOfItsOwn)
{
    const QString Floskel = QStringLiteral("Mit freundlichen Grüßen");
    EXPECT_EQ(FloskelAnfuegen(QString(), Floskel), Floskel);
    // The blank at the end is kept and a line break still follows it: only a line break counts as
    // the end of the line.
    EXPECT_EQ(FloskelAnfuegen(QStringLiteral("Danke. "), Floskel), "Danke. \n" + Floskel);
    // The text already ends its line, so no second break is added and no empty line appears before
    // the phrase.
    EXPECT_EQ(FloskelAnfuegen(QStringLiteral("Danke.\n"), Floskel), "Danke.\n" + Floskel);
    EXPECT_EQ(FloskelAnfuegen(QStringLiteral("Danke."), Floskel), "Danke.\n" + Floskel);
}

TEST(MailPatientNumber, OnlyAWholeNumberOtherThanZeroWillDo)
{
    // "00" is refused although it is not the text "0": the value is what counts. "12a" shows that
    // leading digits do not suffice.
    for (const char* Falsch : {"", "0", "abc", "12a", "00"})
        EXPECT_FALSE(PatientenNummerGueltig(QString::fromLatin1(Falsch))) << Falsch;
    // Blanks around the number are ignored, and a negative number is accepted because only zero is
    // excluded.
    for (const char* Gut : {"17", " 17 ", "-3"})
        EXPECT_TRUE(PatientenNummerGueltig(QString::fromLatin1(Gut))) << Gut;
}

TEST(MailKinds, TelemailIsFoundInAnyCaseAndTheLaboratoryDocumentsByExactFileName)
{
    EXPECT_TRUE(IstTelemailArt(QStringLiteral("Telemail (Zahnarzt)")));
    EXPECT_TRUE(IstTelemailArt(QStringLiteral("per TELEMAIL")));
    EXPECT_FALSE(IstTelemailArt(QStringLiteral("Acrobat-Reader-Format (.PDF)")));
    EXPECT_TRUE(IstLaborDokument(QStringLiteral("/post/aus/LaborAuftrag.rpt")));
    // The backslash must count as a separator on every platform, including those where Qt does not
    // treat it as one.
    EXPECT_TRUE(IstLaborDokument(QStringLiteral("C:\\Post\\KostenAnfrage.rpt")));
    EXPECT_TRUE(IstLaborDokument(QStringLiteral("KostenAnfrage.rpt")));
    EXPECT_FALSE(IstLaborDokument(QStringLiteral("/post/aus/laborauftrag.rpt")));   // compared case-sensitively
    // The whole file name must be equal; a name that merely contains "labor" does not qualify.
    EXPECT_FALSE(IstLaborDokument(QStringLiteral("/post/aus/GZSlabor.rpt")));
    EXPECT_FALSE(IstLaborDokument(QString()));
}

TEST(MailSubject, PlainTextKeepsTheSubjectAsideUntilAnotherKindIsChosen)
{
    // The object changes the passed subject in place and holds the kept text between calls.
    // Switching to message only moves "Auftrag Nr. 2025-1" into it and empties the field; choosing
    // PDF puts the text back.
    TBetreffMerker M;
    QString Betreff = QStringLiteral("Auftrag Nr. 2025-1");
    M.ArtGewechselt(AnhangNurNachricht, Betreff);
    EXPECT_EQ(Betreff, "");
    M.ArtGewechselt(AnhangPdf, Betreff);
    EXPECT_EQ(Betreff, "Auftrag Nr. 2025-1");

    // "Nur Nachricht" twice keeps the emptied subject: nothing comes back.
    M.ArtGewechselt(AnhangNurNachricht, Betreff);
    M.ArtGewechselt(AnhangNurNachricht, Betreff);
    M.ArtGewechselt(AnhangPdf, Betreff);
    EXPECT_EQ(Betreff, "");

    // Without anything kept, a typed subject stays.
    TBetreffMerker Neu;
    // A new object is used because M carries what the steps before left in it. The first choice of
    // a kind must not overwrite what the user typed.
    Betreff = QStringLiteral("getippt");
    Neu.ArtGewechselt(AnhangPdf, Betreff);
    EXPECT_EQ(Betreff, "getippt");
}

}  // namespace
