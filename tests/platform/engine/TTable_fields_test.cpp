// Field types and values: every type code round-trips through close and
// reopen; the conversions read and assign as the screens expect.
#include "tests/platform/engine/EngineFixture.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

namespace {

// Writes values into a table with one or more fields of each kind and checks what comes back, as
// typed values, as text and as variants. SetUp creates the table empty for each test, and the
// order of its fields matters, because AppendRecord fills them by position and some checks use the
// index. Assignments work only between Append or Edit and the Post or Cancel that ends it, so the
// tests enter that state first. Blob fields are reached by casting the field to TBlobField, which
// adds bytes, files and streams.
class FieldValues : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        TFieldDefs F;
        F.Add(QStringLiteral("Nr"), ftAutoInc);
        F.Add(QStringLiteral("Name"), ftString, 10);
        F.Add(QStringLiteral("Lang"), ftString, 255);
        F.Add(QStringLiteral("Kurz"), ftSmallint);
        F.Add(QStringLiteral("Lang-Zahl"), ftInteger);
        F.Add(QStringLiteral("Betrag"), ftFloat);
        F.Add(QStringLiteral("Geld"), ftCurrency);
        F.Add(QStringLiteral("Ja"), ftBoolean);
        F.Add(QStringLiteral("Tag"), ftDate);
        F.Add(QStringLiteral("Uhr"), ftTime);
        F.Add(QStringLiteral("Zeitpunkt"), ftDateTime);
        // The declared size does not limit a memo: the round trip below stores two whole lines in
        // this field and gets them back uncut.
        F.Add(QStringLiteral("Notiz"), ftMemo, 1);
        F.Add(QStringLiteral("Daten"), ftBlob);
        F.Add(QStringLiteral("Bild"), ftGraphic);
        F.Add(QStringLiteral("Ole"), ftParadoxOle);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Nr"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("ALLTYPES.DB"), F, I);
    }
};

TEST_F(FieldValues, EveryTypeRoundTripsThroughCloseAndReopen)
{
    QByteArray Big(5 * 1024 * 1024, '\0');
    for (int i = 0; i < Big.size(); ++i)
        Big[i] = static_cast<char>((i * 7919) >> 3);
    // This makes 255 characters, exactly the field's size, but 256 bytes in UTF-8. It comes back
    // whole only if the limit counts characters.
    QString Full = QString(254, QLatin1Char('x')) + QStringLiteral("ü");
    {
        auto T = OpenTable(QStringLiteral("alltypes"));
        T->Append();
        T->FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Müßig-Äpfel und mehr"));
        T->FieldByName(QStringLiteral("Lang")).SetAsString(Full);
        // This row and the next take the lowest and highest values of the 16-bit and 32-bit fields
        // between them.
        T->FieldByName(QStringLiteral("Kurz")).SetAsInteger(-32768);
        T->FieldByName(QStringLiteral("Lang-Zahl")).SetAsInteger(2147483647);
        T->FieldByName(QStringLiteral("Betrag")).SetAsFloat(1e300);
        T->FieldByName(QStringLiteral("Geld")).SetAsString(QStringLiteral("12,34"));
        T->FieldByName(QStringLiteral("Ja")).SetAsBoolean(true);
        // This date is day number 0. It must come back as a date that is present, not as an empty
        // field.
        T->FieldByName(QStringLiteral("Tag")).SetAsDateTime(EncodeDate(1899, 12, 30));
        T->FieldByName(QStringLiteral("Uhr")).SetAsString(QStringLiteral("13:45:10"));
        T->FieldByName(QStringLiteral("Zeitpunkt")).SetAsDateTime(EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 58, 0));
        T->FieldByName(QStringLiteral("Notiz")).SetAsString(QStringLiteral("Zeile 1\r\nZeile 2 – € ß"));
        static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Daten"))).SetBytes(Big);
        T->Post();
        T->Append();
        T->FieldByName(QStringLiteral("Name")).SetAsString(QString());
        T->FieldByName(QStringLiteral("Kurz")).SetAsInteger(32767);
        // The lowest 32-bit value is written as a subtraction because the literal 2147483648 does
        // not fit an int before the minus sign applies.
        T->FieldByName(QStringLiteral("Lang-Zahl")).SetAsInteger(-2147483647 - 1);
        static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Daten"))).SetBytes(QByteArray());
        T->Post();
    }
    // The first cursor ended with its block, so the values below are read through a newly opened
    // one.
    auto T = OpenTable(QStringLiteral("ALLTYPES.DB"));
    ASSERT_EQ(T->RecordCount(), 2);
    T->First();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 1);
    // The field holds 10 characters, so the longer text was cut after the tenth without an error.
    EXPECT_EQ(T->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Müßig-Äpfe"));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Lang")).AsString(), Full);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Kurz")).AsInteger(), -32768);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Lang-Zahl")).AsInteger(), 2147483647);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Betrag")).AsFloat(), 1e300);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Betrag")).AsString(), QStringLiteral("1E300"));
    // The text 12,34 was assigned with a decimal comma. It reads back as the number and, below, as
    // the same text.
    EXPECT_EQ(T->FieldByName(QStringLiteral("Geld")).AsCurrency(), 12.34);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Geld")).AsString(), QStringLiteral("12,34"));
    EXPECT_TRUE(T->FieldByName(QStringLiteral("Ja")).AsBoolean());
    EXPECT_EQ(T->FieldByName(QStringLiteral("Ja")).AsString(), QStringLiteral("True"));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Tag")).AsString(), QStringLiteral("30.12.1899"));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Tag")).AsDateTime(), 0.0);
    EXPECT_FALSE(T->FieldByName(QStringLiteral("Tag")).IsNull());
    EXPECT_EQ(T->FieldByName(QStringLiteral("Uhr")).AsString(), QStringLiteral("13:45:10"));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Zeitpunkt")).AsString(), QStringLiteral("31.12.9999 23:59:58"));
    // Typed reads take the stored text straight: the same day numbers.
    EXPECT_EQ(T->FieldByName(QStringLiteral("Uhr")).AsDateTime(), EncodeTime(13, 45, 10, 0));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Zeitpunkt")).AsDateTime(), EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 58, 0));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Notiz")).AsString(), QStringLiteral("Zeile 1\r\nZeile 2 – € ß"));
    auto& Blob = static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Daten")));
    EXPECT_EQ(Blob.BlobSize(), Big.size());
    EXPECT_TRUE(Blob.Bytes() == Big);
    EXPECT_TRUE(T->FieldByName(QStringLiteral("Bild")).IsNull());
    T->Next();
    EXPECT_EQ(T->FieldByName(QStringLiteral("Nr")).AsInteger(), 2);
    // A null string is stored as an empty field: IsNull is true and Value gives an invalid
    // variant.
    EXPECT_TRUE(T->FieldByName(QStringLiteral("Name")).IsNull());
    EXPECT_FALSE(T->FieldByName(QStringLiteral("Name")).Value().isValid());
    EXPECT_EQ(T->FieldByName(QStringLiteral("Kurz")).AsInteger(), 32767);
    EXPECT_EQ(T->FieldByName(QStringLiteral("Lang-Zahl")).AsInteger(), -2147483647 - 1);
    EXPECT_EQ(static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Daten"))).BlobSize(), 0);
    // Null reads as "", 0 and false.
    EXPECT_EQ(T->FieldByName(QStringLiteral("Betrag")).AsString(), QString());
    EXPECT_EQ(T->FieldByName(QStringLiteral("Betrag")).AsFloat(), 0.0);
    EXPECT_FALSE(T->FieldByName(QStringLiteral("Ja")).AsBoolean());
    EXPECT_EQ(T->FieldByName(QStringLiteral("Tag")).AsString(), QString());
}

// Value() reads a shown row straight from the stored cell; the row an edit
// holds goes through the buffer. Both must give the same variant, of the
// same type, for every field type and for empty fields.
TEST_F(FieldValues, ValueOfAShownRowEqualsValueOfTheSameRowBeingEditedForEveryType)
{
    auto T = OpenTable(QStringLiteral("ALLTYPES.DB"));
    // The values go in by field position. The leading empty variant leaves Nr to the
    // autoincrement, and the 13 values end at Daten, so Bild and Ole stay empty. The byte array
    // needs its length because its first byte is zero.
    T->AppendRecord({QVariant(), QStringLiteral("Zahn"), QStringLiteral("Ärger über €"), -7, 70000, 2.5, 3.0, true,
                     EncodeDate(2023, 3, 15), EncodeTime(8, 30, 0, 0), EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 0),
                     QStringLiteral("Notiz"), QByteArray("\x00\x01", 2)});
    // This row gets nothing but its number, so the comparison also covers empty fields.
    T->AppendRecord({});
    for (T->First(); !T->Eof(); T->Next()) {
        std::vector<QVariant> Shown;
        // The shown values have to be collected before Edit, which switches the same fields over
        // to the buffer.
        for (int i = 0; i < T->FieldCount(); ++i)
            Shown.push_back(T->Fields(i).Value());
        T->Edit();
        for (int i = 0; i < T->FieldCount(); ++i) {
            SCOPED_TRACE(T->Fields(i).FieldName().toStdString() + " of row " + std::to_string(T->RecNo()));
            const QVariant Edited = T->Fields(i).Value();
            // The types are compared separately because two variants of different number types can
            // still be equal, such as an int 3 and a double 3.0.
            EXPECT_EQ(Shown[static_cast<size_t>(i)].typeId(), Edited.typeId());
            EXPECT_EQ(Shown[static_cast<size_t>(i)], Edited);
        }
        T->Cancel();
    }
    T->First();
    // A date field gives a date and time at midnight, a small integer gives an int and a currency
    // field a double.
    EXPECT_EQ(T->FieldByName(QStringLiteral("Tag")).Value(), QVariant(QDateTime(QDate(2023, 3, 15), QTime(0, 0))));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Kurz")).Value(), QVariant(-7));
    EXPECT_EQ(T->FieldByName(QStringLiteral("Geld")).Value(), QVariant(3.0));
}

TEST_F(FieldValues, ConversionsAndRangeErrors)
{
    auto T = OpenTable(QStringLiteral("ALLTYPES"));
    T->Append();
    TField& Kurz = T->FieldByName(QStringLiteral("kurz"));
    // The values are 64 bits wide so that they reach the field unclipped. Each lies one step
    // outside the 16-bit range of -32768 to 32767.
    struct Case {
        const char* Row;
        qint64 Value;
    } OutOfRange[] = {{"above S", 32768}, {"below S", -32769}};
    for (const Case& C : OutOfRange) {
        SCOPED_TRACE(C.Row);
        try {
            Kurz.SetValue(QVariant(C.Value));
            ADD_FAILURE() << "no range error";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(E.Kind(), TDbErrorKind::OutOfRange);
            EXPECT_TRUE(E.Message().contains(QStringLiteral("kurz"), Qt::CaseInsensitive));
        }
    }
    // This is one more than the largest 32-bit value. The range is checked for text and for
    // floating-point input alike.
    EXPECT_THROW(T->FieldByName(QStringLiteral("Lang-Zahl")).SetAsString(QStringLiteral("2147483648")), EDatabaseError);
    EXPECT_THROW(T->FieldByName(QStringLiteral("Lang-Zahl")).SetAsFloat(3e9), EDatabaseError);
    TField& Betrag = T->FieldByName(QStringLiteral("Betrag"));
    // Text input may use a decimal comma or a point, but output uses the comma: 0.25 reads back as
    // 0,25.
    Betrag.SetAsString(QStringLiteral("3,5"));
    EXPECT_EQ(Betrag.AsFloat(), 3.5);
    Betrag.SetAsString(QStringLiteral("0.25"));
    EXPECT_EQ(Betrag.AsString(), QStringLiteral("0,25"));
    // Text that is no number raises a conversion error, a different class from the range errors
    // above.
    EXPECT_THROW(Betrag.SetAsString(QStringLiteral("abc")), EConvertError);
    TField& Tag = T->FieldByName(QStringLiteral("Tag"));
    Tag.SetAsString(QStringLiteral("24.12.2024"));
    EXPECT_EQ(Tag.AsDateTime(), EncodeDate(2024, 12, 24));
    TField& Ja = T->FieldByName(QStringLiteral("Ja"));
    Ja.SetAsString(QStringLiteral("False"));
    EXPECT_EQ(Ja.AsString(), QStringLiteral("False"));
    EXPECT_THROW(T->FieldByName(QStringLiteral("Nr")).SetAsInteger(5), EDatabaseError);
    // Cancel returns the table to browse state, which the next check needs. The field references
    // taken earlier stay usable.
    T->Cancel();
    // Assignment outside edit and insert raises.
    try {
        Betrag.SetAsFloat(1);
        ADD_FAILURE() << "assignment in browse state";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Kind(), TDbErrorKind::NotEditing);
    }
    // FindField answers an unknown name with a null pointer, while FieldByName raises.
    EXPECT_EQ(T->FindField(QStringLiteral("gibtsnicht")), nullptr);
    EXPECT_EQ(T->FindField(QStringLiteral("LANG-ZAHL")), &T->Fields(4));
    EXPECT_THROW(T->FieldByName(QStringLiteral("gibtsnicht")), EDatabaseError);
}

TEST_F(FieldValues, BlobStreamsAndFilesRoundTripBytes)
{
    QByteArray Bytes;
    // The 1000 bytes run through all 256 values more than three times, including zero and line-end
    // bytes that handling as text could alter.
    for (int i = 0; i < 1000; ++i)
        Bytes.append(static_cast<char>(i % 256));
    WriteFileBytes(Tree.Path(QStringLiteral("in.bin")), Bytes);
    auto T = OpenTable(QStringLiteral("ALLTYPES"));
    T->Append();
    auto& Blob = static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Bild")));
    Blob.LoadFromFile(Tree.Path(QStringLiteral("in.bin")));
    {
        // The inner block ends the write stream before Post stores the row.
        auto S = static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Ole"))).CreateBlobStream(bmWrite);
        S->write(Bytes.left(10));
    }
    T->Post();
    // After Post the cursor stands on the new row, so the same field reference now reads the
    // stored bytes.
    Blob.SaveToFile(Tree.Path(QStringLiteral("out.bin")));
    EXPECT_TRUE(ReadFileBytes(Tree.Path(QStringLiteral("out.bin"))) == Bytes);
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Ole"))).SaveToStream(Out);
    EXPECT_TRUE(Out.data() == Bytes.left(10));
    auto R = Blob.CreateBlobStream(bmRead);
    EXPECT_TRUE(R->readAll() == Bytes);
}

}  // namespace
