/* A CT-API terminal library for tests: it answers like a card terminal
 * holding a recorded card, scripted by files the test names in the
 * environment, and writes every call it receives to a log.
 *
 *   QUORBEL_CTAPI_CARD    the card's data bytes; the read command answers
 *                         them followed by 90 00
 *   QUORBEL_CTAPI_SCRIPT  lines "key=value": init, reset, request, read,
 *                         eject, close = the result code of that call
 *                         (decimal or 0x.., 0xF8 is -8); nocard = how many
 *                         card requests answer "no card" (62 00) before the
 *                         card is there; readlen = the response length the
 *                         read reports, whatever it wrote
 *   QUORBEL_CTAPI_LOG     one line per call is appended:
 *                         "CT_init ctn=1 pn=1",
 *                         "CT_data ctn=1 dad=1 sad=2 cmd=20 11 00 00 00 lenr=301",
 *                         "CT_close ctn=1"
 *
 * Built a second time with SIM_CTAPI_NO_CLOSE, without CT_close, to stand for
 * a driver that lacks a function. Plain C, so the library unloads whole. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static int NoCardAnswered;

static void LogLine(const char* Line)
{
    const char* Path = getenv("QUORBEL_CTAPI_LOG");
    FILE* F;
    if (!Path || !*Path)
        return;
    F = fopen(Path, "a");
    if (!F)
        return;
    fputs(Line, F);
    fputc('\n', F);
    fclose(F);
}

/* The script's value of Key, or Default when the script or the key is missing. */
static long ScriptValue(const char* Key, long Default)
{
    const char* Path = getenv("QUORBEL_CTAPI_SCRIPT");
    char Line[256];
    size_t KeyLength = strlen(Key);
    long Value = Default;
    FILE* F;
    if (!Path || !*Path)
        return Default;
    F = fopen(Path, "r");
    if (!F)
        return Default;
    while (fgets(Line, sizeof Line, F))
        if (strncmp(Line, Key, KeyLength) == 0 && Line[KeyLength] == '=')
            Value = strtol(Line + KeyLength + 1, NULL, 0);
    fclose(F);
    return Value;
}

static signed char Code(const char* Key)
{
    return (signed char)(unsigned char)ScriptValue(Key, 0);
}

/* Copies Bytes into the response, never more than the caller's buffer holds,
 * and reports Reported (or what was written when Reported < 0). */
static void Answer(const unsigned char* Bytes, long Length, long Reported, unsigned short* LenR, unsigned char* Response)
{
    long Written = Length < *LenR ? Length : *LenR;
    if (Written > 0)
        memcpy(Response, Bytes, (size_t)Written);
    *LenR = (unsigned short)(Reported >= 0 ? Reported : Written);
}

static void AnswerCard(unsigned short* LenR, unsigned char* Response)
{
    const char* Path = getenv("QUORBEL_CTAPI_CARD");
    unsigned char Card[4096];
    long Length = 0;
    FILE* F = Path && *Path ? fopen(Path, "rb") : NULL;
    if (F) {
        Length = (long)fread(Card, 1, sizeof Card - 2, F);
        fclose(F);
    }
    Card[Length++] = 0x90;
    Card[Length++] = 0x00;
    Answer(Card, Length, ScriptValue("readlen", -1), LenR, Response);
}

EXPORT signed char CT_init(unsigned short Ctn, unsigned short Pn)
{
    char Line[64];
    snprintf(Line, sizeof Line, "CT_init ctn=%u pn=%u", Ctn, Pn);
    LogLine(Line);
    NoCardAnswered = 0;
    return Code("init");
}

EXPORT signed char CT_data(unsigned short Ctn, unsigned char* Dad, unsigned char* Sad, unsigned short LenC,
                           unsigned char* Command, unsigned short* LenR, unsigned char* Response)
{
    static const unsigned char Ok[] = {0x90, 0x00};
    static const unsigned char NoCard[] = {0x62, 0x00};
    static const unsigned char Unknown[] = {0x6D, 0x00};
    char Line[1024];
    int Used = snprintf(Line, sizeof Line, "CT_data ctn=%u dad=%u sad=%u cmd=", Ctn, *Dad, *Sad);
    unsigned short i;
    unsigned char Destination = *Dad;
    signed char Result = 0;
    for (i = 0; i < LenC && Used < (int)sizeof Line - 16; ++i)
        Used += snprintf(Line + Used, sizeof Line - (size_t)Used, i ? " %02X" : "%02X", Command[i]);
    snprintf(Line + Used, sizeof Line - (size_t)Used, " lenr=%u", *LenR);
    LogLine(Line);

    /* The answer comes from the unit the command went to. */
    *Sad = Destination;
    *Dad = 2;
    if (LenC >= 2 && Command[0] == 0x20 && Command[1] == 0x11) {
        Result = Code("reset");
        Answer(Ok, 2, -1, LenR, Response);
    } else if (LenC >= 2 && Command[0] == 0x20 && Command[1] == 0x12) {
        Result = Code("request");
        if (NoCardAnswered < ScriptValue("nocard", 0)) {
            ++NoCardAnswered;
            Answer(NoCard, 2, -1, LenR, Response);
        } else {
            Answer(Ok, 2, -1, LenR, Response);
        }
    } else if (LenC >= 2 && Command[0] == 0x00 && Command[1] == 0xB0) {
        Result = Code("read");
        AnswerCard(LenR, Response);
    } else if (LenC >= 2 && Command[0] == 0x20 && Command[1] == 0x14) {
        Result = Code("eject");
        Answer(Ok, 2, -1, LenR, Response);
    } else {
        Answer(Unknown, 2, -1, LenR, Response);
    }
    return Result;
}

#ifndef SIM_CTAPI_NO_CLOSE
EXPORT signed char CT_close(unsigned short Ctn)
{
    char Line[64];
    snprintf(Line, sizeof Line, "CT_close ctn=%u", Ctn);
    LogLine(Line);
    return Code("close");
}
#endif
