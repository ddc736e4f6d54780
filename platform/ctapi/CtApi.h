#pragma once
// A card terminal spoken to through the three functions of the CT-API: open
// the terminal, exchange one command with it (or with the card in it), close
// it. Every call answers the interface's signed 8-bit code, 0 for success.
//
// The terminal and port numbers are 16-bit; the destination and source
// addresses are single bytes the terminal may change (it names itself as the
// answer's source); the response length goes in as the buffer's size and
// comes back as the number of bytes written.
#include <cstdint>

// Codes of the interface itself, for what happens before a terminal answers.
constexpr std::int8_t CtOk = 0;
constexpr std::int8_t CtErrInvalid = -1;   // ERR_INVALID: no function to call
constexpr std::int8_t CtErrHtsi = -128;    // ERR_HTSI: the host side failed

// Addresses of the units a command goes to or comes from.
constexpr std::uint8_t CtCard = 0;
constexpr std::uint8_t CtTerminal = 1;
constexpr std::uint8_t CtHost = 2;

class TCtApi {
public:
    virtual ~TCtApi() = default;

    virtual std::int8_t CT_init(std::uint16_t Ctn, std::uint16_t Pn) = 0;
    virtual std::int8_t CT_data(std::uint16_t Ctn, std::uint8_t& Dad, std::uint8_t& Sad, std::uint16_t LenC,
                                const std::uint8_t* Command, std::uint16_t& LenR, std::uint8_t* Response) = 0;
    virtual std::int8_t CT_close(std::uint16_t Ctn) = 0;
};
