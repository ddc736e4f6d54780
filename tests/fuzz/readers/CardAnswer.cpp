// Answers of a card terminal to the reading of a health-insurance card. An
// input is the length the driver reports for the read (two bytes, little
// endian; a faulty driver may report any) and the card's bytes; the terminal
// stand-in answers the reading's commands with them, and the card's dates and
// status are then converted as the record sheet converts them.
#include "patients/Versichertenkarte.h"
#include "platform/ctapi/TCtApiDouble.h"
#include "platform/os/Exception.h"
#include "platform/os/TIniFile.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

const char* const Name = "card_answer";

QByteArray Input(const QByteArray& Card, int Reported)
{
    QByteArray B;
    B.append(char(Reported & 0xff)).append(char(Reported >> 8 & 0xff));
    return B + Card;
}

std::vector<QByteArray> Seeds()
{
    // The card's data objects in the order the card holds them; German
    // letters in the 7-bit variant ("}" is ü, "~" is ß).
    const std::pair<int, const char*> Tags[] = {
        {0x80, "AOK Nordwest"}, {0x81, "108310400"}, {0x8F, "17"},        {0x82, "A123456789"},
        {0x83, "1000"},         {0x90, "1"},         {0x84, "Dr."},       {0x85, "J}rgen"},
        {0x86, "von"},          {0x87, "M}ller"},    {0x88, "15031960"},  {0x89, "Hauptstra~e 1"},
        {0x8A, "D"},            {0x8B, "24103"},     {0x8C, "Kiel"},      {0x8D, "1227"}};
    QByteArray Card("\x60\x81\x80", 3);
    for (const auto& [Tag, Value] : Tags)
        Card.append(char(Tag)).append(char(qstrlen(Value))).append(Value);
    return {Input(Card, int(Card.size()) + 2), Input(Card, KartenPufferGroesse),
            Input(Card.left(Card.size() / 2), int(Card.size()) + 2)};
}

void Run(const QByteArray& In)
{
    if (In.size() < 2)
        return;
    const int Reported = uint8_t(In[0]) | uint8_t(In[1]) << 8;
    TCtApiDouble Api;
    const QByteArray Done("\x90\x00", 2);
    Api.QueueAnswer({CtOk, Done, {}});                        // reset
    Api.QueueAnswer({CtOk, Done, {}});                        // card request
    Api.QueueAnswer({CtOk, In.mid(2) + Done, Reported});      // read
    TIniFile Site(Fuzz::WriteInput(QStringLiteral("Site.ini"), QByteArray()));
    TKartenDaten Daten;
    if (!ReadInsuranceCard(Api, Site, Daten))
        Fuzz::Fail(Name, QStringLiteral("a sound terminal's reading failed"));
    for (const QString& Text : Daten) {
        try {
            KartenGeburtsdatum(Text);
        } catch (const EConvertError&) {
        }
        try {
            KartenGueltigBis(Text);
        } catch (const EConvertError&) {
        }
        KartenVersStatus(Text);
    }
}

}  // namespace

QUORBEL_FUZZ_TARGET(card_answer, Seeds, Run)
