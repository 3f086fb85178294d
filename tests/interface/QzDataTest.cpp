// Request records as hexadecimal text: the written form, the round trip, and the texts that
// decoding must refuse.
#include "interface/QzData.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(QzDataTest, DataStringWritesTwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(QzData().DataString(), "");
    EXPECT_EQ(QzData(3, {0x00, 0x0A, 0xFF, 0x5c}).DataString(), "000AFF5C");
}

TEST(QzDataTest, FromStringRoundTripsEveryByteInEitherCase) {
    std::vector<std::uint8_t> all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(static_cast<std::uint8_t>(byte));
    }
    const QzData original(7, all);
    std::unique_ptr<QzData> decoded(QzData::FromString(original.DataString()));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Bytes(), all);
    EXPECT_EQ(decoded->Size(), 256u);
    EXPECT_EQ(decoded->Channel(), 0);
    EXPECT_EQ(decoded->TargetWindow(), 0);
    EXPECT_EQ(decoded->SourceWindow(), 0);

    std::unique_ptr<QzData> lower(QzData::FromString("abcdef"));
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->DataString(), "ABCDEF");
}

TEST(QzDataTest, FromStringRefusesMalformedText) {
    for (const char* text : {"", "A", "ABC", "0G", "G0", " 0", "0x12", "12 "}) {
        SCOPED_TRACE(text);
        std::unique_ptr<QzData> decoded(QzData::FromString(text));
        EXPECT_EQ(decoded, nullptr);
    }
    std::unique_ptr<QzData> withNul(QzData::FromString(std::string("1\0", 2)));
    EXPECT_EQ(withNul, nullptr);
}

}  // namespace
