/*
 * Checks TDBF on real files: a test builds a table byte by byte, opens it and compares either the
 * field values or the bytes on disk after Post and Close. The offsets follow the DBF layout of a
 * 32-byte header, 32 bytes per column, one end byte and then the records, each led by a deletion
 * mark, so with n columns the first record starts at 32 + 32 * n + 1. The table name and ReadOnly
 * have to be set before Open, and a table is closed before its file is replaced. Reading comes
 * first, then writing, damaged files and code pages, and at the end a second process shows who may
 * hold a file at the same time.
 */
#include "lib/kalvorutil/data/TDBF.h"

#include "platform/os/TDateTime.h"
#include "tests/lib/kalvorutil/data/DbfFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MsgScript.h"

#include <gtest/gtest.h>

namespace {

class DbfFile : public TempTreeTest {
protected:
    QString Name = Tree.Path(QStringLiteral("TABELLE.DBF"));
    TDBF Dbf;

    void Write(const QByteArray& Bytes) { WriteFileBytes(Name, Bytes); }
    // Sets ReadOnly on every call, so the mode of an earlier open in the same test doesn't carry
    // over.
    void Open(bool ReadOnly = false)
    {
        Dbf.SetTableName(Name);
        Dbf.ReadOnly = ReadOnly;
        Dbf.Open();
    }
    // Goes through the table the way callers do and so sees only records that aren't deleted. It
    // moves the cursor and leaves it at the end.
    QStringList Walk(const QString& Field)
    {
        QStringList Seen;
        for (Dbf.First(); !Dbf.Eof(); Dbf.Next())
            Seen << Dbf.FieldByName(Field).AsString();
        return Seen;
    }
};

// One record of this table takes 11 bytes, the mark and 10 characters, and the texts below are
// padded to match.
const QList<DbfColumn> OneText{{"BEZ", 'C', 10}};

TEST_F(DbfFile, DescriptorsGiveFieldsTypesAndSizesAndRecordsStartAfterThem)
{
    const int Widths[] = {8, 8, 10, 1, 8, 44, 8, 1, 8};
    QList<DbfColumn> Nine;
    for (int i = 0; i < 9; ++i)
        Nine << DbfColumn{QByteArray("F") + QByteArray::number(i), "CNFLDCNLD"[i], Widths[i]};
    Nine[2].Decimals = 2;
    Nine[5].Length = 44;
    // For text columns the decimals byte is the high byte of the length: 1 * 256 + 44 = 300. For
    // the number F2 the same byte really means decimals.
    Nine[5].Decimals = 1;  // a text of 300
    // The parts follow the column order and widths exactly. If F5 were read as 44 wide, the
    // columns F6 to F8 after it would be read from the wrong place.
    QByteArray Record = QByteArray("a").leftJustified(8) + "       1" + "      2.50" + "T" + "20240131" +
                        QByteArray("lang").leftJustified(300) + "       7" + "F" + "19991231";
    Write(DbfBytes(Nine, {Record}));
    Open();
    ASSERT_EQ(Dbf.FieldCount(), 9);
    EXPECT_EQ(Dbf.FieldByName("F0").AsString(), "a");
    const TFieldType Types[] = {ftString, ftFloat, ftFloat, ftBoolean, ftDate, ftString, ftFloat, ftBoolean, ftDate};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Dbf.Fields(i).DataType(), Types[i]) << i;
    EXPECT_EQ(Dbf.FieldByName("F5").Size(), 300);
    EXPECT_EQ(Dbf.FieldByName("F5").AsString(), "lang");
    EXPECT_EQ(Dbf.FieldByName("F2").AsFloat(), 2.5);
    EXPECT_EQ(Dbf.FieldByName("F8").AsDateTime(), EncodeDate(1999, 12, 31));
    EXPECT_EQ(Dbf.FieldDefs[2].Precision, 2);
}

TEST_F(DbfFile, HeaderShorterThanOneDescriptorGivesNoFields)
{
    QByteArray Bytes = DbfBytes({}, {});
    // Byte 8 is the low byte of the header length. Header and one descriptor need 32 + 32 = 64
    // bytes, so 63 leaves no room for a column, and the table opens empty instead of failing.
    Bytes[8] = 63;
    Write(Bytes);
    Open();
    EXPECT_EQ(Dbf.FieldCount(), 0);
    EXPECT_TRUE(Dbf.Eof());
}

TEST_F(DbfFile, NavigationSkipsDeletedRecordsWhichStillCount)
{
    // The last argument gives one mark per record, so only "zwei" is deleted. It is skipped in
    // both directions but keeps its number: the record after "eins" is number 3.
    Write(DbfBytes(OneText, {"eins      ", "zwei      ", "drei      "}, " * "));
    Open();
    EXPECT_EQ(Walk("BEZ"), (QStringList{"eins", "drei"}));
    EXPECT_EQ(Dbf.RecordCount(), 3);
    Dbf.First();
    Dbf.Next();
    EXPECT_EQ(Dbf.RecNo(), 3);
    Dbf.Last();
    Dbf.Prior();
    EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), "eins");
    Dbf.SetRecNo(2);  // deleted: the next shown record
    EXPECT_EQ(Dbf.RecNo(), 3);
}

TEST_F(DbfFile, ValuesReadByTheRulesOfEachType)
{
    // Blank means different things by type: text gives an empty string, while number, date and
    // logical give null. Unreadable numbers and the lower-case "t" are null too and raise nothing.
    // The literal with \xfc is split because the "c" behind it would be read as part of the hex
    // code.
    struct Case {
        const char* Row;
        char Letter;
        QByteArray Text;
        QVariant Expected;
    } Cases[] = {
        {"text trimmed", 'C', "  Br\xfc" "cke \t", QStringLiteral("Brücke")},
        {"text to zero byte", 'C', QByteArray("ab\0cd", 5), QStringLiteral("ab")},
        {"blank text is empty, not null", 'C', "     ", QStringLiteral("")},
        {"blank number", 'N', "        ", QVariant()},
        {"number with point", 'N', "   12.50", 12.5},
        {"not a number", 'N', "   1x2  ", QVariant()},
        {"blank date", 'D', "        ", QVariant()},
        {"zero date", 'D', "00000000", QVariant()},
        {"date", 'D', "20240229", EncodeDate(2024, 2, 29)},
        {"lower-case t", 'L', "t", QVariant()},
        {"S is true", 'L', "S", true},
        {"Y is true", 'L', "Y", true},
        {"T is true", 'L', "T", true},
        {"N is false", 'L', "N", false},
        {"F is false", 'L', "F", false},
        {"unknown letter reads nothing", 'M', "0000000012", QVariant()},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        // Text values are padded to a column of 10; the other values set the column width by their
        // own length.
        QByteArray Text = C.Letter == 'C' ? (C.Text + QByteArray(10, ' ')).left(10) : C.Text;
        Dbf.Close();
        Write(DbfBytes({{"X", C.Letter, static_cast<int>(Text.size())}}, {Text}));
        Open(true);
        QVariant Got = Dbf.FieldByName("X").Data();
        EXPECT_EQ(Got.isNull(), C.Expected.isNull());
        if (!C.Expected.isNull()) {
            EXPECT_EQ(Got, C.Expected);
        }
    }
}

TEST_F(DbfFile, InvalidDateTextRaisesTheConversionError)
{
    // Month 13 and day 40: a date that is filled in but impossible raises an error, unlike blanks
    // and zeros, which read as null.
    Write(DbfBytes({{"D", 'D', 8}}, {"20241340"}));
    Open();
    EXPECT_THROW(Dbf.FieldByName("D").Value(), EConvertError);
}

TEST_F(DbfFile, PostWritesEachTypeInItsTextForm)
{
    QList<DbfColumn> Cols{{"BEZ", 'C', 6}, {"PREIS", 'N', 8, 2}, {"AB", 'D', 8}, {"OK", 'L', 1}};
    Write(DbfBytes(Cols, {QByteArray(6 + 8 + 8 + 1, ' ')}));
    Open();
    Dbf.Edit();
    Dbf.FieldByName("BEZ").SetAsString("Inlay-Krone");
    Dbf.FieldByName("PREIS").SetAsFloat(12.5);
    Dbf.FieldByName("AB").SetAsDateTime(EncodeDate(2025, 3, 7));
    Dbf.FieldByName("OK").SetAsBoolean(true);
    Dbf.Post();
    Dbf.Close();
    // Text is cut to its width, the number is right-aligned with two decimals, the date is written
    // as yyyymmdd and true as T. The blank in front is the deletion mark.
    EXPECT_EQ(ReadFileBytes(Name).mid(32 + 4 * 32 + 1), QByteArray(" Inlay-   12.5020250307T"));
}

TEST_F(DbfFile, ClearedValuesAreWrittenAsBlanksAndReadBackEmpty)
{
    Write(DbfBytes({{"BEZ", 'C', 4}, {"N", 'N', 3}}, {"abc   7"}));
    Open();
    Dbf.Edit();
    Dbf.FieldByName("BEZ").Clear();
    Dbf.FieldByName("N").Clear();
    Dbf.Post();
    EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), "");
    EXPECT_TRUE(Dbf.FieldByName("N").IsNull());
}

TEST_F(DbfFile, NumberWiderThanItsFieldIsRefusedAndNothingWritten)
{
    QByteArray Bytes = DbfBytes({{"PREIS", 'N', 6, 2}}, {"  1.00"});
    Write(Bytes);
    Open();
    Dbf.Edit();
    // 12345.50 needs 8 characters and the column has 6. Cutting it would store another number, so
    // Post refuses it.
    Dbf.FieldByName("PREIS").SetAsFloat(12345.5);
    try {
        Dbf.Post();
        FAIL() << "no error";
    } catch (const EDBFError& E) {
        EXPECT_STREQ(E.what(), "SetFieldData: Wert passt nicht in das Feld PREIS");
    }
    // After the failed Post the change is still pending and has to be dropped before the file is
    // compared.
    Dbf.Cancel();
    Dbf.Close();
    EXPECT_EQ(ReadFileBytes(Name), Bytes);
}

TEST_F(DbfFile, AppendWritesAtTheEndWhereverTheCursorStandsAndCountsInTheHeader)
{
    Write(DbfBytes(OneText, {"a         ", "b         ", "c         ", "d         ", "e         "}));
    Open();
    Dbf.First();
    Dbf.Next();
    // Insert is called on the second record, yet the new one goes to the end and becomes number 6;
    // records are never moved.
    Dbf.Insert();
    Dbf.FieldByName("BEZ").SetAsString("neu");
    Dbf.Post();
    EXPECT_EQ(Dbf.RecNo(), 6);
    Dbf.Close();
    QByteArray Bytes = ReadFileBytes(Name);
    // Byte 4 is the low byte of the record count. The comparison below starts at the sixth record,
    // 5 * 11 bytes behind the first, and runs to the end of the file, so nothing may follow the
    // new record.
    EXPECT_EQ(static_cast<unsigned char>(Bytes[4]), 6);
    EXPECT_EQ(Bytes.mid(32 + 32 + 1 + 5 * 11), QByteArray(" neu       "));
}

TEST_F(DbfFile, EmptyFileReadsNullAlsoWhileInserting)
{
    Write(DbfBytes({{"BEZ", 'C', 5}, {"N", 'N', 4}}, {}));
    Open();
    EXPECT_TRUE(Dbf.Eof());
    EXPECT_TRUE(Dbf.FieldByName("N").IsNull());
    Dbf.Append();
    // A column not yet filled in a new record is null even for text, which would read as empty
    // from a stored blank record.
    EXPECT_TRUE(Dbf.FieldByName("BEZ").IsNull());
    EXPECT_TRUE(Dbf.FieldByName("N").IsNull());
}

TEST_F(DbfFile, DeleteMarksTheRecordWhichThenStaysInTheCount)
{
    Write(DbfBytes(OneText, {"a         ", "b         "}));
    Open();
    // The record is only marked with "*" in its first byte and the cursor moves on to the next one
    // shown.
    Dbf.Delete();
    EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), "b");
    EXPECT_EQ(Dbf.RecordCount(), 2);
    Dbf.Close();
    EXPECT_EQ(ReadFileBytes(Name).at(32 + 32 + 1), '*');
}

TEST_F(DbfFile, FileShorterThanItsHeaderShowsOnlyCompleteRecordsAndReadingKeepsTheHeader)
{
    QByteArray Bytes = DbfBytes(OneText, {"a         ", "b         ", "c         "});
    // Leaves 7 of the 11 bytes of the third record. The count then comes from the file's size and
    // not from the header, which still says 3; it stays so after reading and is corrected only
    // when something is written.
    Bytes.chop(4);
    Write(Bytes);
    Open(true);
    EXPECT_EQ(Dbf.RecordCount(), 2);
    EXPECT_EQ(Walk("BEZ"), (QStringList{"a", "b"}));
    Dbf.Close();
    EXPECT_EQ(ReadFileBytes(Name), Bytes);
    Open();
    Dbf.Edit();
    Dbf.FieldByName("BEZ").SetAsString("x");
    Dbf.Post();
    Dbf.Close();
    EXPECT_EQ(static_cast<unsigned char>(ReadFileBytes(Name)[4]), 2);  // put right by the write
}

TEST_F(DbfFile, FieldOfAnUnknownTypeKeepsItsPlaceAndIsNeverWritten)
{
    // The unknown column still takes its 4 bytes, otherwise BEZ would start with "0012". Setting
    // it gives a message instead of an exception, and Post leaves its bytes alone.
    QByteArray Bytes = DbfBytes({{"MEMO", 'M', 4}, {"BEZ", 'C', 3}}, {"0012abc"});
    Write(Bytes);
    Open();
    EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), "abc");
    Dbf.Edit();
    Dbf.FieldByName("MEMO").SetValue(QStringLiteral("x"));
    Dbf.Post();
    EXPECT_EQ(MsgTexts(), QStringList{"very bad error in setfield data"});
    Dbf.Close();
    EXPECT_EQ(ReadFileBytes(Name), Bytes);
}

TEST_F(DbfFile, TableNameIsFoundWhateverItsCase)
{
    Write(DbfBytes(OneText, {"a         "}));
    // The file on disk is TABELLE.DBF, so on a file system that tells case apart the name has to
    // be searched for.
    Dbf.SetTableName(Tree.Path(QStringLiteral("tabelle.dbf")));
    Dbf.Open();
    EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), "a");
}

TEST_F(DbfFile, BookmarksHoldTheRecordIndex)
{
    Write(DbfBytes(OneText, {"a         ", "b         "}));
    Open();
    Dbf.Next();
    TBookmark B = Dbf.GetBookmark();
    // The Id counts from 0 while RecNo counts from 1, so the second record has Id 1.
    EXPECT_EQ(B.Id, 1);
    Dbf.First();
    Dbf.GotoBookmark(B);
    EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), "b");
    try {
        Dbf.GotoBookmark(TBookmark{7, true});
        FAIL() << "no error";
    } catch (const EDBFError& E) {
        EXPECT_STREQ(E.what(), "Bookmark 7 not found");
    }
}

TEST_F(DbfFile, MissingOrDamagedFilesRaiseClearErrors)
{
    Dbf.SetTableName(Name);
    try {
        Dbf.Open();
        FAIL() << "no error";
    } catch (const EDBFError& E) {
        EXPECT_STREQ(E.what(), "Open: Datei nicht gefunden");
    }
    EXPECT_FALSE(Dbf.Active());
    // 20 bytes end within the 32-byte header and 50 within the first descriptor. A failed open has
    // to leave the table inactive and the file as it was, even though it was opened for writing.
    struct Case {
        const char* Row;
        QByteArray Bytes;
    } Cases[] = {
        {"header cut", DbfBytes(OneText, {}).left(20)},
        {"descriptors cut", DbfBytes(OneText, {}).left(50)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        Write(C.Bytes);
        EXPECT_THROW(Dbf.Open(), EDBFError);
        EXPECT_FALSE(Dbf.Active());
        EXPECT_EQ(ReadFileBytes(Name), C.Bytes);
    }
}

TEST_F(DbfFile, ReadOnlyOpenRefusesWritesAndLeavesTheFileAlone)
{
    QByteArray Bytes = DbfBytes(OneText, {"a         "});
    Write(Bytes);
    Open(true);
    // Refused at Edit already, so no change can build up that Post would have to reject.
    EXPECT_THROW(Dbf.Edit(), EDatabaseError);
    Dbf.Close();
    EXPECT_EQ(ReadFileBytes(Name), Bytes);
}

TEST_F(DbfFile, NamesAndTextsKeepTheirUmlautsThroughEditAndCloseByteForByte)
{
    QByteArray Name1252 = "GR\xd6\xdf" "E";  // GRÖßE
    QByteArray Bytes = DbfBytes({{Name1252, 'C', 8}, {"N", 'N', 4}}, {"M\xfchle   " "   1"});
    Write(Bytes);
    Open();
    EXPECT_EQ(Dbf.Fields(0).FieldName(), QStringLiteral("GRÖßE"));
    EXPECT_EQ(Dbf.Fields(0).AsString(), QStringLiteral("Mühle"));
    Dbf.Edit();
    // Sets the value it already has. The round trip through the code page must then give back the
    // same bytes, header included.
    Dbf.Fields(0).SetAsString(QStringLiteral("Mühle"));
    Dbf.Post();
    Dbf.Close();
    EXPECT_EQ(ReadFileBytes(Name), Bytes);
}

TEST_F(DbfFile, LanguageDriverByteChoosesTheCodePageElseTheProperty)
{
    Write(DbfBytes({{"BEZ", 'C', 5}}, {"M\x81hle"}, {}, 0x02));  // cp850
    Open();
    EXPECT_EQ(Dbf.FileCodePage(), 850);
    EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), QStringLiteral("Mühle"));
    Dbf.Close();
    // A driver byte of 0 names no code page, so the CodePage property decides. Byte 0x81 is "ü" in
    // 850 and 437 alike, but not in 1252.
    Write(DbfBytes({{"BEZ", 'C', 5}}, {"M\x81hle"}, {}, 0x00));
    Dbf.CodePage = 437;
    Open();
    EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), QStringLiteral("Mühle"));
}

// Code page 850 lacks "€", "Š" and "ł"; 1252 lacks only "ł". Byte values from
// the code-page tables (ü: 0x81 in 850, 0xFC in 1252).
TEST_F(DbfFile, CharactersTheCodePageLacksAreWrittenAsQuestionMarksNotAsControlBytesAndTheLossIsReported)
{
    struct Case {
        const char* Row;
        unsigned char Driver;
        QString Value;
        QByteArray Stored;
        QString ReadBack;
    } Cases[] = {
        {"850 lossy", 0x02, QStringLiteral("€ Šłü"), "? ??\x81", QStringLiteral("? ??ü")},
        {"850 whole", 0x02, QStringLiteral("Mühle"), "M\x81hle", QStringLiteral("Mühle")},
        {"1252 lossy", 0x03, QStringLiteral("€ Šłü"), "\x80 \x8a?\xfc", QStringLiteral("€ Š?ü")},
        {"1252 whole", 0x03, QStringLiteral("Mühle"), "M\xfchle", QStringLiteral("Mühle")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        Dbf.Close();
        Write(DbfBytes({{"BEZ", 'C', 5}, {"ORT", 'C', 5}}, {QByteArray(10, ' ')}, {}, C.Driver));
        Open();
        QStringList Reports;
        // The handler only notes the report and leaves the action as it is, so Post carries on and
        // stores the text with question marks. It is set anew in each round because it refers to
        // that round's list.
        Dbf.OnPostError = [&Reports](TDataSet&, EDatabaseError& E, TDataAction&) { Reports << E.Message(); };
        Dbf.Edit();
        Dbf.FieldByName("BEZ").SetAsString(C.Value);
        Dbf.FieldByName("ORT").SetAsString(QStringLiteral("Kiel"));
        Dbf.Post();
        EXPECT_EQ(Dbf.State(), dsBrowse);
        EXPECT_EQ(Dbf.FieldByName("BEZ").AsString(), C.ReadBack);
        Dbf.Close();
        EXPECT_EQ(ReadFileBytes(Name).mid(32 + 2 * 32 + 1 + 1, 5), C.Stored);
        // None of the values contains a question mark, so one in the stored bytes means a
        // character was lost. Several lost characters give a single report, and the lossless ORT
        // adds none.
        if (C.Stored.contains('?')) {
            ASSERT_EQ(Reports.size(), 1);
            EXPECT_TRUE(Reports[0].startsWith(QStringLiteral("Feld BEZ in "))) << Reports[0].toStdString();
            EXPECT_TRUE(Reports[0].contains(QStringLiteral("Codepage %1").arg(C.Driver == 0x02 ? 850 : 1252)));
        } else {
            EXPECT_TRUE(Reports.isEmpty());
        }
    }
}

TEST_F(DbfFile, ErrorEventThatAbortsALossyPostLeavesTheFileAsItWas)
{
    QByteArray Bytes = DbfBytes(OneText, {"alt       "}, {}, 0x02);
    Write(Bytes);
    Open();
    // The report comes before anything is written, so an abort here can still keep the file
    // unchanged. The record stays in edit mode for the user to correct.
    Dbf.OnPostError = [](TDataSet&, EDatabaseError&, TDataAction& Action) { Action = daAbort; };
    Dbf.Edit();
    Dbf.FieldByName("BEZ").SetAsString(QStringLiteral("Preis 5 €"));
    EXPECT_THROW(Dbf.Post(), EAbort);
    EXPECT_EQ(Dbf.State(), dsEdit);
    Dbf.Cancel();
    Dbf.Close();
    EXPECT_EQ(ReadFileBytes(Name), Bytes);
}

TEST_F(DbfFile, NegativeValuesThatRoundToZeroAreWrittenWithoutMinusSign)
{
    // Rounding decides about the sign: -0.4 without decimals is 0 and must not be stored as "-0",
    // while -0.6 becomes -1 and -0.4 with two decimals stays -0.40.
    struct Case {
        const char* Row;
        int Length, Decimals;
        double Value;
        QByteArray Stored;
    } Cases[] = {
        {"-0.4 in N(5,0)", 5, 0, -0.4, "    0"},
        {"-0.001 in N(6,2)", 6, 2, -0.001, "  0.00"},
        {"-0.0 in N(6,2)", 6, 2, -0.0, "  0.00"},
        {"-0.6 in N(5,0) stays negative", 5, 0, -0.6, "   -1"},
        {"-0.4 in N(6,2) stays negative", 6, 2, -0.4, " -0.40"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Row);
        Dbf.Close();
        Write(DbfBytes({{"N", 'N', C.Length, C.Decimals}}, {QByteArray(C.Length, ' ')}));
        Open();
        Dbf.Edit();
        Dbf.FieldByName("N").SetAsFloat(C.Value);
        Dbf.Post();
        Dbf.Close();
        EXPECT_EQ(ReadFileBytes(Name).mid(32 + 32 + 1 + 1), C.Stored);
    }
}

// Runs in a process of its own and holds the file open. It says "open" only once Open has
// succeeded, then waits until the test closes its input, after which it ends and lets go of the
// file.
QUORBEL_CHILD_ENTRY(DbfHolder)
{
    TDBF Dbf;
    Dbf.SetTableName(Args.value(0));
    Dbf.ReadOnly = Args.value(1) == QLatin1String("ro");
    Dbf.Open();
    ChildSay(QStringLiteral("open"));
    ChildHear();
    return 0;
}

TEST_F(DbfFile, ReadWriteOpenHoldsTheFileAgainstOtherProcesses)
{
    Write(DbfBytes(OneText, {"a         "}));
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("DbfHolder"), {Name, QStringLiteral("rw")}));
    // Without this wait the test could open the file before the child has it and would pass or
    // fail by chance.
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("open"), 10000)) << Child.StandardError().toStdString();
    // While a writer has the file, neither another writer nor a reader gets in, and the error has
    // to name the file.
    for (bool ReadOnly : {false, true}) {
        Dbf.SetTableName(Name);
        Dbf.ReadOnly = ReadOnly;
        try {
            Dbf.Open();
            ADD_FAILURE() << "second open succeeded";
        } catch (const EDBFError& E) {
            EXPECT_TRUE(QString::fromUtf8(E.what()).contains(Name));
        }
    }
    // Ends the child; the open that follows shows that the hold goes with the process.
    Child.CloseInput();
    ASSERT_TRUE(Child.WaitForExit(10000));
    Open();
    EXPECT_TRUE(Dbf.Active());
}

TEST_F(DbfFile, ReadOnlyOpensShareTheFileButKeepWritersOut)
{
    Write(DbfBytes(OneText, {"a         "}));
    ChildProcess Child;
    ASSERT_TRUE(Child.Start(QStringLiteral("DbfHolder"), {Name, QStringLiteral("ro")}));
    ASSERT_TRUE(Child.WaitForLine(QStringLiteral("open"), 10000)) << Child.StandardError().toStdString();
    Dbf.SetTableName(Name);
    // The child only reads here. An open for writing is still refused, while the read-only one
    // after it succeeds beside the child.
    EXPECT_THROW(Dbf.Open(), EDBFError);
    Open(true);
    EXPECT_TRUE(Dbf.Active());
    Child.CloseInput();
    ASSERT_TRUE(Child.WaitForExit(10000));
}

}  // namespace
