// Every key the settings store reads and writes by its tables lands in the
// variable it names: the store's rule is that a variable bears its key's name
// unless the settings listing names another, so the listing below spells each
// key once and takes the variable of that name, and the few keys stored
// under another name are listed as such.
#include "core/PrGlobal.h"
#include "core/SettingsKeys.h"
#include "platform/os/TIniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <variant>

namespace {

using S = TSettings;

// Ties a section and key, as they stand in the ini file, to a pointer to the settings member
// expected to hold the value. The member's type, bool, int or text, travels with the pointer and
// decides how Setzen and Roh treat it.
struct TListed {
    const char* Section;
    const char* Key;
    TSettingMember Member;
};

// One name gives both the key's text and the member, so SAME("EMail", SMTP) becomes {"EMail",
// "SMTP", &S::SMTP}. A name that TSettings lacks fails to compile, and a key stored under another
// name needs a written-out TListed.
#define SAME(Section, Name) TListed{Section, #Name, &S::Name}

// An entry's index is the position Setzen derives its test value from, so entries may be reordered
// freely but must stay below 256 for eight passes to tell yes/no values apart. User and site
// entries share the section Vorgaben, and the search knows no file, so a key must not appear there
// twice with different members.
const TListed Listing[] = {
    // user ini [Vorgaben]
    SAME("Vorgaben", VorgabeBelegart), SAME("Vorgaben", Twain16Bit), SAME("Karte", Kartenleser),
    SAME("Vorgaben", BefundAufPlanungAnzeigen), SAME("Vorgaben", PlanFunAest), SAME("Vorgaben", PlanFun),
    SAME("Vorgaben", PlanAest), SAME("Vorgaben", PlanWahlpos), SAME("Vorgaben", PlanLabor),
    SAME("Vorgaben", PlanPraxis), SAME("Vorgaben", SendKostenanfrage), SAME("Vorgaben", SendLaborAuftrag),
    SAME("Vorgaben", SendLaborBeleg), SAME("Vorgaben", SendPraxisBeleg), SAME("Vorgaben", SendPatInfo),
    SAME("Vorgaben", SendZahnkreuz), SAME("Vorgaben", SendAAEE), SAME("Vorgaben", GZSGruppeAusblend),
    SAME("Vorgaben", GZSJumboAusblend), SAME("Vorgaben", AppLeft), SAME("Vorgaben", AppTop),
    SAME("Vorgaben", AppHeight), SAME("Vorgaben", AppWidth), SAME("Vorgaben", AppWinState),
    SAME("Vorgaben", ZyvCalcLeft), SAME("Vorgaben", ZyvCalcTop), SAME("Vorgaben", PlanPrivat),
    SAME("Vorgaben", LaborKoTr), SAME("Vorgaben", LaborKoTrPrivat), SAME("Vorgaben", PraxisKoTr),
    SAME("Vorgaben", PraxisKoTrPrivat), SAME("Vorgaben", ZEFLohnDatei), SAME("Vorgaben", ZEFAbwDatei),
    SAME("Vorgaben", DavIZIDatei), SAME("Vorgaben", TextProgramm), SAME("Vorgaben", Kassenbuch),
    SAME("Vorgaben", DATEV), SAME("Vorgaben", DentnormPfad), SAME("Vorgaben", ZaDentnormPfad),
    SAME("Vorgaben", BEB97Pfad), SAME("Vorgaben", PLZ97Pfad), SAME("Vorgaben", Rendered),
    SAME("Vorgaben", VonTagVorGeburtstag), SAME("Vorgaben", BisTagVorGeburtstag), SAME("Vorgaben", ShowNotizen),
    SAME("Vorgaben", ShowZettel), SAME("Vorgaben", ShowAufNotizen), SAME("Vorgaben", ShowAufZettel),
    SAME("Vorgaben", AufZettelEdit), SAME("Vorgaben", ShowWandelZettel), SAME("Vorgaben", ShowFixZettel),
    SAME("Vorgaben", ABuchStartseite), SAME("Vorgaben", ABuchVorgabe), SAME("Vorgaben", ABuchAnzeige),
    SAME("Vorgaben", ABuchVorgang), SAME("Vorgaben", ABuchBearbeiten), SAME("Vorgaben", ABuchLeseStd),
    SAME("Vorgaben", ABuchLeseWeg), SAME("Vorgaben", ABuchLeseDrin), SAME("Vorgaben", ABuchLeseOffen),
    SAME("Vorgaben", MakeFixSicher), SAME("Vorgaben", MakeFixBearbeiten), SAME("Vorgaben", MakeFixEingang),
    SAME("Vorgaben", MakeFixAnzeige),
    // user ini [EMail]
    TListed{"EMail", "EMail", &S::EMailAdresse}, SAME("EMail", Absender), SAME("EMail", SMTP), SAME("EMail", POP3),
    SAME("EMail", KontoName), SAME("EMail", UserPW), SAME("EMail", AutoMail), SAME("EMail", Zeitintervall),
    SAME("EMail", Authentifizierung), SAME("EMail", SMTPKontoName), SAME("EMail", SMTPUserPW),
    SAME("EMail", SMTPFromPOP3), SAME("EMail", BelegVersandArt), SAME("EMail", DFUE), SAME("EMail", VerbTrennen),
    SAME("EMail", LocalClient), SAME("EMail", LocalKontoName), SAME("EMail", LocalKontoPW),
    SAME("EMail", LocalLogon), SAME("EMail", LocalLogonSmtp), SAME("EMail", LocalLogonPop3),
    SAME("EMail", LocalLogonStay), SAME("EMail", LocalDelete), SAME("EMail", LocalDialog),
    SAME("EMail", AutoLoeschen), SAME("EMail", SVQMitPreis), SAME("EMail", AuftragNrAusSVQ),
    SAME("EMail", Explorer), SAME("EMail", KlartextAnmeldung), SAME("EMail", CAFile),
    // site ini [Vorgaben]
    SAME("Vorgaben", BelegReorg), SAME("Vorgaben", TipsAnzeigen), SAME("Vorgaben", FlushBuffers),
    SAME("Vorgaben", Behandler), SAME("Vorgaben", SRMR), SAME("Vorgaben", LohnPfad), SAME("Vorgaben", CashPfad),
    SAME("Vorgaben", FibuPfad), SAME("Vorgaben", FibuMandant), SAME("Vorgaben", LohnMandant), SAME("Vorgaben", BA),
    SAME("Vorgaben", SL), SAME("Vorgaben", RGSL), SAME("Vorgaben", ST), SAME("Vorgaben", KPUA),
    SAME("Vorgaben", KVPic), SAME("Vorgaben", KuGrund), SAME("Vorgaben", TeSplitAbt), SAME("Vorgaben", BSuchDatAb),
};

#undef SAME

// Only the groups named here are checked, so a new key table has to be added and the array size
// raised with it.
const std::array<TSettingKeys, 13> Groups = {UserStartKeys, PlanSendKeys,  HideKeys,        PlacementKeys, CalcKeys,
                                             ProgramKeys,   ImportPathKeys, MailKeys,       ViewKeys,      SiteSwitchKeys,
                                             SiblingKeys,   PrintFlagKeys, SiteFlagKeys};

// Finds the first entry whose section and key both match, ignoring case, so a difference in case
// alone doesn't count as an unknown key. The result points into Listing and is null for a key
// without an entry.
const TListed* ListedFor(const TSettingKey& K)
{
    for (const TListed& L : Listing)
        if (qstricmp(L.Section, K.Section) == 0 && qstricmp(L.Key, K.Ident) == 0)
            return &L;
    return nullptr;
}

// The value a listed variable gets in a pass: texts and numbers differ from
// every other entry's in one pass; yes/no values take the bits of their
// position one pass after another, so no two of them agree in every pass.
void Setzen(S& Target, const TSettingMember& Member, int Position, int Pass)
{
    // Target.*M yields a reference, which has to be stripped before the type can be compared with
    // bool or int.
    std::visit(
        [&](auto M) {
            using T = std::remove_reference_t<decltype(Target.*M)>;
            // Position 5 is binary 101, so a yes/no value there is true in passes 0 and 2 and
            // false in the others. In pass 2 a number at that position gets 1000 + 5 + 14 = 1019
            // and a text gets "Wert 5/2".
            if constexpr (std::is_same_v<T, bool>)
                Target.*M = ((Position >> Pass) & 1) != 0;
            else if constexpr (std::is_same_v<T, int>)
                Target.*M = 1000 + Position + 7 * Pass;
            else
                Target.*M = QStringLiteral("Wert %1/%2").arg(Position).arg(Pass);
        },
        Member);
}

// Gives a variable's value in the form the ini file is expected to hold, with yes/no as 1 or 0.
// The load check uses it too, so both checks compare plain text whatever the member's type.
QString Roh(const S& Source, const TSettingMember& Member)
{
    return std::visit(
        [&](auto M) -> QString {
            using T = std::remove_cvref_t<decltype(Source.*M)>;
            // Source is const, so const has to go along with the reference; otherwise T would be
            // const bool or const int and match neither branch.
            if constexpr (std::is_same_v<T, bool>)
                return Source.*M ? QStringLiteral("1") : QStringLiteral("0");
            else if constexpr (std::is_same_v<T, int>)
                return QString::number(Source.*M);
            else
                return Source.*M;
        },
        Member);
}

TEST(SettingsKeys, EveryKeyIsWrittenFromAndReadIntoTheVariableOfItsName)
{
    int Position = 0;
    for (const TSettingKeys& Group : Groups)
        for (const TSettingKey& K : Group) {
            SCOPED_TRACE(K.Ident);
            // An unlisted key fails here without ending the test, so one run reports all of them;
            // the loops further down skip such keys.
            EXPECT_NE(ListedFor(K), nullptr) << "a key the settings listing does not know";
            ++Position;
        }
    // Position counts the keys of all groups here. Without this bound, empty tables would let the
    // loops below pass without checking anything.
    ASSERT_GT(Position, 100);

    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // Eight passes show eight bits of each position, enough to separate yes/no values at positions
    // 0 to 255.
    for (int Pass = 0; Pass < 8; ++Pass) {
        SCOPED_TRACE(Pass);
        S Gespeichert;
        // The whole listing is filled before any group is written, so a key wired to a variable of
        // another group also shows a wrong value.
        for (int i = 0; i < int(std::size(Listing)); ++i)
            Setzen(Gespeichert, Listing[i].Member, i, Pass);
        for (size_t g = 0; g < Groups.size(); ++g) {
            // Each group and pass has a file of its own, so a key that isn't written can't be
            // hidden by a value left from an earlier round.
            const QString Datei = Dir.filePath(QStringLiteral("gruppe%1_%2.ini").arg(g).arg(Pass));
            {
                // The inner scope destroys the writing object before the same file is opened for
                // reading.
                TIniFile Ini(Datei);
                WriteKeys(Ini, Gespeichert, Groups[g]);
            }
            // Save: each key holds its own variable's value.
            const TIniFile Gelesen(Datei);
            for (const TSettingKey& K : Groups[g]) {
                const TListed* L = ListedFor(K);
                if (!L)
                    continue;
                SCOPED_TRACE(K.Ident);
                // The default "?" equals no value that Setzen hands out, so a key missing from the
                // file fails the comparison.
                QString Wert = Gelesen.ReadString(QLatin1String(K.Section), QLatin1String(K.Ident), QStringLiteral("?"));
                // Scrambled keys are turned back first, since Roh gives plain text. The test texts
                // are non-empty and lie within the code page, which the scrambling needs to be
                // reversible.
                if (K.Scrambled)
                    Wert = ScrambleText(Wert, true);
                EXPECT_EQ(Wert, Roh(Gespeichert, L->Member));
            }
            // Load: each variable takes its own key's value.
            S Geladen;
            // Geladen starts fresh and shares nothing with Gespeichert, so a number or text that
            // matches has come through the file. A yes/no value can match by chance in one pass,
            // which is why the load is repeated in every pass.
            ReadKeys(Gelesen, Geladen, S(), Groups[g]);
            for (const TSettingKey& K : Groups[g])
                if (const TListed* L = ListedFor(K)) {
                    SCOPED_TRACE(K.Ident);
                    EXPECT_EQ(Roh(Geladen, L->Member), Roh(Gespeichert, L->Member));
                }
        }
    }
}

}  // namespace
