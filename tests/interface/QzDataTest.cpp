// The request buffer: its hexadecimal text, the field writer and the bounds-checked reader,
// with the damaged inputs that the reader must refuse without reading past the end.
#include "interface/QzData.h"
#include "interface/QzDataIO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const QzData& data) {
    return data.Size() == 0 ? Bytes{} : Bytes(data.Data(), data.Data() + data.Size());
}

QzData DataOf(const Bytes& bytes) {
    return QzData(0, static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

// A writer that was given nothing makes no record at all, so the null from MakeData is turned into
// an empty vector here.
Bytes Written(const std::function<void(QzDataWriter&)>& write) {
    QzDataWriter writer;
    write(writer);
    std::unique_ptr<QzData> data(writer.MakeData(0));
    return data ? BytesOf(*data) : Bytes{};
}

TEST(QzDataTest, ConstructorCopiesTheBytesAndCopiesNeverShareThem) {
    std::uint8_t bytes[] = {1, 2, 3};
    QzData data(42, 3, bytes);
    // Changing the source after construction shows whether the record kept a pointer to it or took
    // a copy.
    bytes[0] = 9;
    EXPECT_EQ(BytesOf(data), (Bytes{1, 2, 3}));
    EXPECT_EQ(data.SourceWnd(), 42u);
    EXPECT_EQ(data.Channel(), 0u);
    EXPECT_EQ(data.TargetWnd(), 0u);
    const QzData copy = data;
    EXPECT_NE(copy.Data(), data.Data());
    EXPECT_EQ(BytesOf(copy), BytesOf(data));

    // A size without bytes and bytes without a size both end as the empty record, with size 0 and
    // a null pointer. Code that sees a nonzero Size() can thus count on Data() being there.
    for (const QzData& empty : {QzData(1, 0, bytes), QzData(1, 3, nullptr), QzData()}) {
        EXPECT_EQ(empty.Size(), 0u);
        EXPECT_EQ(empty.Data(), nullptr);
    }
    data.SetChannel(5);
    data.SetTargetWnd(77);
    EXPECT_EQ(data.Channel(), 5u);
    EXPECT_EQ(data.TargetWnd(), 77u);
}

TEST(QzDataTest, DataStringWritesTwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(QzData().DataString(), "");
    EXPECT_EQ(DataOf({0x00, 0xFF}).DataString(), "00FF");
    EXPECT_EQ(DataOf({0x00, 0x0A, 0xFF, 0x5c}).DataString(), "000AFF5C");
    // The byte 0xAB is negative where char is signed. It must be read as unsigned to give the two
    // digits AB and not a sign-extended number.
    EXPECT_EQ(HexEncode("\x01\xab", 2), "01AB");
}

TEST(QzDataTest, FromStringRoundTripsEveryByteInEitherCase) {
    Bytes all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(static_cast<std::uint8_t>(byte));
    }
    // The text carries the bytes alone. Channel and both windows are not part of it, so they come
    // back as 0 whatever the source record held.
    std::unique_ptr<QzData> decoded(QzData::FromString(DataOf(all).DataString()));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(BytesOf(*decoded), all);
    EXPECT_EQ(decoded->Channel(), 0u);
    EXPECT_EQ(decoded->TargetWnd(), 0u);
    EXPECT_EQ(decoded->SourceWnd(), 0u);

    std::unique_ptr<QzData> mixed(QzData::FromString("0a0B"));
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(BytesOf(*mixed), (Bytes{0x0A, 0x0B}));
}

// Empty text gives null and not an empty record, so the text of an empty record does not convert
// back. The other cases are odd lengths, a bad digit in either place of a pair, and the blanks and
// 0x prefix that a lenient number parser would take.
TEST(QzDataTest, FromStringRefusesMalformedText) {
    for (const char* text : {"", "A", "ABC", "0G", "G0", " 0", "0x12", "12 "}) {
        SCOPED_TRACE(text);
        std::unique_ptr<QzData> decoded(QzData::FromString(text));
        EXPECT_EQ(decoded, nullptr);
    }
    // The explicit length keeps the NUL as a second character. Without it the text would be just
    // "1" and would be refused for its odd length instead.
    std::unique_ptr<QzData> withNul(QzData::FromString(std::string("1\0", 2)));
    EXPECT_EQ(withNul, nullptr);
}

TEST(QzDataTest, TextShowsChannelRequestAndOperation) {
    struct Case {
        Bytes bytes;
        const char* text;
    };
    // The operation needs 4 whole bytes and the request id 8; a part that is cut short shows as 0.
    // In the full case the id bytes 9 and 1 give 9 + 256 = 265. An unknown operation does not hide
    // the id.
    const Case cases[] = {
        {{}, ":\tc-0,\tid=0,\tapi=API_Unkown"},
        {{7, 0, 0}, ":\tc-0,\tid=0,\tapi=API_Unkown"},
        {{7, 0, 0, 0}, ":\tc-0,\tid=0,\tapi=API_OpenFile"},
        {{7, 0, 0, 0, 9, 0, 0}, ":\tc-0,\tid=0,\tapi=API_OpenFile"},
        {{22, 0, 0, 0, 9, 1, 0, 0}, ":\tc-0,\tid=265,\tapi=API_Extrude"},
        {{87, 0, 0, 0, 1, 0, 0, 0}, ":\tc-0,\tid=1,\tapi=API_Unkown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataOf(c.bytes).Text(), c.text);
    }
    QzData onChannel = DataOf({1, 0, 0, 0});
    // The channel is a property of the record and not one of its bytes, so it is set after the
    // record is built.
    onChannel.SetChannel(3);
    EXPECT_EQ(onChannel.Text(), ":\tc-3,\tid=0,\tapi=API_StartModeler");
}

TEST(QzDataTest, WriterForms) {
    struct Case {
        const char* name;
        std::function<void(QzDataWriter&)> write;
        Bytes bytes;
    };
    const char* pair[] = {"a", nullptr};
    // The null cases are cast because WriteString takes both narrow and wide text, and a bare
    // nullptr would fit either. A null entry in a list still writes its zero length, which keeps
    // the count in step with the entries.
    const Case cases[] = {
        {"null string",
         [](QzDataWriter& w) { w.WriteString(static_cast<const char*>(nullptr)); },
         {0, 0, 0, 0}},
        {"empty string", [](QzDataWriter& w) { w.WriteString(""); }, {0, 0, 0, 0}},
        {"string", [](QzDataWriter& w) { w.WriteString("ab"); }, {2, 0, 0, 0, 'a', 'b'}},
        {"wide string",
         [](QzDataWriter& w) { w.WriteString(u"ab"); },
         {4, 0, 0, 0, 0x61, 0, 0x62, 0}},
        {"wide null",
         [](QzDataWriter& w) { w.WriteString(static_cast<const char16_t*>(nullptr)); },
         {0, 0, 0, 0}},
        {"no strings", [](QzDataWriter& w) { w.WriteStrings(0, nullptr); }, {0, 0, 0, 0}},
        {"strings with null entry",
         [&](QzDataWriter& w) { w.WriteStrings(2, pair); },
         {2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 0}},
        {"buffer", [](QzDataWriter& w) { w.WriteBuffer("xyz", 3); }, {3, 0, 0, 0, 'x', 'y', 'z'}},
        {"raw", [](QzDataWriter& w) { w.WriteRaw("xy", 2); }, {'x', 'y'}},
        {"number",
         [](QzDataWriter& w) { w.WriteNumber(std::int32_t{-2}); },
         {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.write), c.bytes);
    }
}

TEST(QzDataTest, MakeDataOnAFreshWriterIsNullAndTheWriterKeepsItsBytes) {
    QzDataWriter writer;
    EXPECT_EQ(writer.MakeData(0), nullptr);
    writer.WriteRaw("ab", 2);
    std::unique_ptr<QzData> first(writer.MakeData(5));
    // MakeData neither empties the writer nor shares its buffer: the first record stays at two
    // bytes, and the second holds all three.
    writer.WriteRaw("c", 1);
    std::unique_ptr<QzData> second(writer.MakeData(0));
    EXPECT_EQ(BytesOf(*first), (Bytes{'a', 'b'}));
    EXPECT_EQ(first->SourceWnd(), 5u);
    EXPECT_EQ(BytesOf(*second), (Bytes{'a', 'b', 'c'}));
}

TEST(QzDataTest, ReaderGivesBackWhatTheWriterWrote) {
    QzDataWriter writer;
    const char* list[] = {"one", "", "three"};
    writer.WriteString("text");
    writer.WriteString(u"wide\u00e9");
    writer.WriteStrings(3, list);
    writer.WriteString("");
    writer.WriteBuffer("odd", 3);
    const QzData* data = writer.MakeData(0);
    // The true hands the record over to the reader, so nothing in this test deletes it.
    QzDataReader reader(data, true);

    const char* text = nullptr;
    const char16_t* wide = nullptr;
    int count = 0;
    const char** strings = nullptr;
    const char* empty = "not read";
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_STREQ(text, "text");
    ASSERT_TRUE(reader.ReadString(wide));
    EXPECT_EQ(std::u16string(wide), u"wide\u00e9");
    ASSERT_TRUE(reader.ReadStrings(count, strings));
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(strings[0], "one");
    EXPECT_EQ(strings[1], nullptr);
    EXPECT_STREQ(strings[2], "three");
    ASSERT_TRUE(reader.ReadString(empty));
    EXPECT_EQ(empty, nullptr);
    // An odd-length block still ends as a UTF-16 string.
    ASSERT_TRUE(reader.ReadString(wide));
    // The bytes 'o', 'd', 'd' give one full unit and one made of the last 'd' with a zero high
    // byte, hence a size of 2 before the terminator.
    EXPECT_EQ(std::u16string(wide).size(), 2u);
    EXPECT_EQ(reader.Remaining(), 0u);
    // A read at the end fails and also clears the output, so the earlier text is not left looking
    // like a fresh result.
    EXPECT_FALSE(reader.ReadString(text));
    EXPECT_EQ(text, nullptr);

    reader.ResetReadIndex();
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_STREQ(text, "text");
}

TEST(QzDataTest, ReaderRefusesDamagedFieldsWithoutReadingPastTheEnd) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t indexAfter;
    };
    // A length that is itself cut short moves nothing, so the index stays 0. Once the length has
    // been read the index is 4, and it stays there when the bytes do not fit.
    const Case buffers[] = {
        {"no length", {5, 0, 0}, 0},
        {"length 5 over 3 bytes", {5, 0, 0, 0, 1, 2, 3}, 4},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, 4},
    };
    for (const Case& c : buffers) {
        SCOPED_TRACE(c.name);
        const QzData data = DataOf(c.bytes);
        QzDataReader reader(&data, false);
        const char* out = "not null";
        int size = -7;
        EXPECT_FALSE(reader.ReadBuffer(out, size));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(reader.ReadIndex(), c.indexAfter);
    }

    // In the first case 4 + 4 + 5 = 13 bytes are used before the second string is found missing.
    // In the second, a million strings would need at least four million bytes for their lengths,
    // so the count is refused before a list is made.
    const Case lists[] = {
        {"count 2 holding one string", {2, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'}, 13},
        {"count 1,000,000 over 8 bytes", {0x40, 0x42, 0x0F, 0, 0, 0, 0, 0}, 4},
        {"negative huge count refused too", {0, 0, 0, 0x80}, 4},
    };
    for (const Case& c : lists) {
        SCOPED_TRACE(c.name);
        const QzData data = DataOf(c.bytes);
        QzDataReader reader(&data, false);
        int count = 0;
        const char** list = nullptr;
        const bool read = reader.ReadStrings(count, list);
        // The negative count is left in the output as it was read, so a caller must test for a
        // count below 1 and not just for 0.
        if (count < 0) {
            // A count below 1 reads as an empty list.
            EXPECT_TRUE(read);
            EXPECT_EQ(list, nullptr);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(reader.ReadIndex(), c.indexAfter);
        // A list that breaks off midway keeps the strings read so far, and the entries not reached
        // are null.
        if (count == 2) {
            ASSERT_NE(list, nullptr);
            EXPECT_STREQ(list[0], "abcde");
            EXPECT_EQ(list[1], nullptr);
        } else {
            EXPECT_EQ(list, nullptr);
        }
    }

    // Three bytes hold neither a count nor the four raw bytes. Both reads fail without using up
    // any input, so the index is still 0 after the second.
    const QzData noCount = DataOf({0, 0, 0});
    QzDataReader reader(&noCount, false);
    int count = 1;
    const char** list = nullptr;
    EXPECT_FALSE(reader.ReadStrings(count, list));
    std::uint8_t raw[4];
    EXPECT_FALSE(reader.ReadRaw(raw, 4));
    EXPECT_EQ(reader.ReadIndex(), 0u);
}

TEST(QzDataTest, AnEmptyStringListReadsAsCountZeroAndNoList) {
    const QzData data = DataOf(Written([](QzDataWriter& w) { w.WriteStrings(0, nullptr); }));
    QzDataReader reader(&data, false);
    int count = 5;
    // Both outputs start with wrong values, and the pointer is never followed. The read has to
    // overwrite the two of them, even though it succeeds without any entry.
    const char** list = reinterpret_cast<const char**>(&count);
    EXPECT_TRUE(reader.ReadStrings(count, list));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
