// Named typed attributes: element access by type and index, array access bounded by the
// caller's buffer, refused counts, deep copies, and the attribute list of the aspect.
#include "entity/QzAttribute.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Drives QzAttribute through two families of overloads, one taking an index and a single element,
// the other a buffer and a count, and then QzHasAttribute, which keeps attributes by name.
// Accessors answer a bool, and several refusals are followed by a check that the stored elements,
// the caller's buffer or the caller's pointer were left alone. Each test builds its own objects,
// so no order between tests matters. Ownership runs through the last two tests: a copy must
// survive its source, and the holder takes an attribute over only when it accepts it.
TEST(QzAttributeTest, SingleElementsCheckTypeAndIndex) {
    QzAttribute weight("weight", QzAttributeType_Double, 3);
    EXPECT_EQ(weight.Name(), "weight");
    EXPECT_EQ(weight.ValueType(), QzAttributeType_Double);
    EXPECT_EQ(weight.ValueNumber(), 3);

    // Starting at -1 makes the 0.0 below prove that GetD wrote the value; a get that answered true
    // without writing would leave -1.
    double d = -1;
    EXPECT_TRUE(weight.GetD(0, d));
    EXPECT_EQ(d, 0.0);  // elements start at zero
    EXPECT_TRUE(weight.SetD(2, 1.5));
    EXPECT_TRUE(weight.GetD(2, d));
    EXPECT_EQ(d, 1.5);
    // Three elements give the indices 0 to 2, so 3 is the first one past the end; -1 catches a
    // check that tests only the upper bound.
    EXPECT_FALSE(weight.GetD(3, d));
    EXPECT_FALSE(weight.GetD(-1, d));
    EXPECT_FALSE(weight.SetD(3, 2.0));
    int i = 0;
    EXPECT_FALSE(weight.GetI32(0, i));  // another element type
    EXPECT_FALSE(weight.SetF(0, 1.0f));

    QzAttribute labels("labels", QzAttributeType_String, 2);
    std::string s = "x";
    EXPECT_TRUE(labels.GetS(0, s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(labels.SetS(1, "\xE9\x9B\xB6\xE4\xBB\xB6"));  // UTF-8 text is kept as it is
    EXPECT_TRUE(labels.GetS(1, s));
    EXPECT_EQ(s, "\xE9\x9B\xB6\xE4\xBB\xB6");
}

TEST(QzAttributeTest, EveryTypeRoundTripsAnArrayThroughABufferOfItsSize) {
    QzAttribute b("b", QzAttributeType_Bool, 2);
    const bool bIn[] = {true, false};
    // The output starts as the opposite of the input, so both elements must really be copied for
    // the two checks to pass.
    bool bOut[2] = {false, true};
    EXPECT_TRUE(b.SetB(bIn, 2));
    EXPECT_TRUE(b.GetB(bOut, 2));
    EXPECT_TRUE(bOut[0]);
    EXPECT_FALSE(bOut[1]);

    QzAttribute i8("i8", QzAttributeType_Int8, 2);
    const char cIn[] = {-5, 7};
    char cOut[2] = {};
    EXPECT_TRUE(i8.SetI8(cIn, 2));
    EXPECT_TRUE(i8.GetI8(cOut, 2));
    EXPECT_EQ(cOut[0], -5);

    QzAttribute i16("i16", QzAttributeType_Int16, 1);
    // -300 does not fit in eight bits, so a round trip through a byte would change it.
    const short sIn[] = {-300};
    short sOut[1] = {};
    EXPECT_TRUE(i16.SetI16(sIn, 1));
    EXPECT_TRUE(i16.GetI16(sOut, 1));
    EXPECT_EQ(sOut[0], -300);

    QzAttribute i64("i64", QzAttributeType_Int64, 1);
    // Bit 40 lies above the low 32 bits, so a value cut to 32 bits would come back as 0.
    const std::int64_t lIn[] = {std::int64_t{1} << 40};
    std::int64_t lOut[1] = {};
    EXPECT_TRUE(i64.SetI64(lIn, 1));
    EXPECT_TRUE(i64.GetI64(lOut, 1));
    EXPECT_EQ(lOut[0], lIn[0]);

    QzAttribute f("f", QzAttributeType_Float, 2);
    const float fIn[] = {0.5f, -2.0f};
    float fOut[4] = {};
    EXPECT_TRUE(f.SetF(fIn, 2));
    EXPECT_TRUE(f.GetF(fOut, 4));  // a larger buffer is fine
    EXPECT_EQ(fOut[1], -2.0f);
    EXPECT_EQ(fOut[2], 0.0f);  // and is written only as far as the attribute reaches

    QzAttribute str("s", QzAttributeType_String, 2);
    const std::string strIn[] = {"a", "b"};
    std::string strOut[2];
    EXPECT_TRUE(str.SetS(strIn, 2));
    EXPECT_TRUE(str.GetS(strOut, 2));
    EXPECT_EQ(strOut[1], "b");
}

TEST(QzAttributeTest, ArrayAccessRefusesShortBuffersNullAndNegativeCounts) {
    QzAttribute ints("ints", QzAttributeType_Int32, 3);
    // The values differ from the attribute's initial zeros, so a leak shows in either direction: a
    // partial set would store 1 in element 0, and a partial get would put 0 over buffer[0].
    int buffer[3] = {1, 2, 3};
    struct Case {
        const char* what;
        int* data;
        int count;
    } cases[] = {
        {"buffer one short", buffer, 2},
        {"negative count", buffer, -1},
        {"null buffer", nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A count of 2 for three elements is refused as a whole; the first two are not copied.
        EXPECT_FALSE(ints.SetI32(c.data, c.count));
        EXPECT_FALSE(ints.GetI32(c.data, c.count));
    }
    int out = -1;
    EXPECT_TRUE(ints.GetI32(0, out));
    EXPECT_EQ(out, 0);        // nothing was written by the refused sets
    EXPECT_EQ(buffer[0], 1);  // nor read into the buffer
    double doubles[3] = {};
    // The buffer has room for all three elements, so only the type can cause this refusal.
    EXPECT_FALSE(ints.GetD(doubles, 3));  // another element type
}

// A bad count or type code does not make construction fail; it gives an attribute of no elements,
// which a caller can detect through ValueNumber().
TEST(QzAttributeTest, AttributesWithoutElementsRefuseEverything) {
    struct Case {
        const char* what;
        QzAttributeType type;
        int count;
    } cases[] = {
        {"count 0", QzAttributeType_Int32, 0},
        {"negative count", QzAttributeType_Int32, -4},
        {"unknown type", QzAttributeType(9), 3},
        {"type 0", QzAttributeType(0), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QzAttribute attribute("a", c.type, c.count);
        EXPECT_EQ(attribute.ValueNumber(), 0);
        int buffer[4] = {};
        int one = 0;
        // The buffer has more room than needed, so this pins that copying zero elements counts as
        // a refusal, not as a trivial success.
        EXPECT_FALSE(attribute.GetI32(buffer, 4));
        EXPECT_FALSE(attribute.SetI32(buffer, 4));
        EXPECT_FALSE(attribute.GetI32(0, one));
        EXPECT_FALSE(attribute.SetI32(0, 1));
    }
}

TEST(QzAttributeTest, CopiesAreDeepAndIndependent) {
    auto source = std::make_unique<QzAttribute>("tags", QzAttributeType_String, 1);
    source->SetS(0, "left");
    QzAttribute fromPointer(source.get());
    QzAttribute copied(*source);
    // Changing the source and then deleting it covers two ways of sharing: shared elements would
    // read "changed", and a kept pointer to the source would dangle.
    source->SetS(0, "changed");
    source.reset();
    std::string s;
    EXPECT_TRUE(fromPointer.GetS(0, s));
    EXPECT_EQ(s, "left");
    EXPECT_EQ(fromPointer.Name(), "tags");
    EXPECT_TRUE(copied.GetS(0, s));
    EXPECT_EQ(s, "left");

    // The cast selects the pointer constructor, which accepts null and gives an attribute without
    // elements.
    QzAttribute fromNull(static_cast<const QzAttribute*>(nullptr));
    EXPECT_EQ(fromNull.ValueNumber(), 0);
}

TEST(QzHasAttributeTest, AddGetRemove) {
    QzHasAttribute holder;
    EXPECT_TRUE(holder.RemoveAttribute(""));  // an empty list answers true for any name
    EXPECT_EQ(holder.GetAttribute("weight"), nullptr);

    QzAttribute* first = new QzAttribute("weight", QzAttributeType_Double, 1);
    // AddAttribute sets the caller's pointer to null on success, so the address is kept here for
    // comparing later.
    const QzAttribute* held = first;
    EXPECT_TRUE(holder.AddAttribute(first));
    EXPECT_EQ(first, nullptr);  // the aspect owns it now
    EXPECT_EQ(holder.GetAttribute("weight"), held);
    EXPECT_EQ(holder.GetAttribute("Weight"), nullptr);  // case counts
    EXPECT_EQ(holder.GetAttribute(""), nullptr);

    // The type differs from the stored attribute's, so the name alone makes it a duplicate. The
    // unique_ptr stays the owner because a refused attribute is not taken over.
    auto second = std::make_unique<QzAttribute>("weight", QzAttributeType_Int32, 1);
    QzAttribute* raw = second.get();
    EXPECT_FALSE(holder.AddAttribute(raw));
    EXPECT_EQ(raw, second.get());  // the caller keeps the refused object
    QzAttribute* none = nullptr;
    EXPECT_FALSE(holder.AddAttribute(none));

    QzAttribute* other = new QzAttribute("color", QzAttributeType_Int32, 3);
    EXPECT_TRUE(holder.AddAttribute(other));
    ASSERT_EQ(holder.Attributes().size(), 2u);
    EXPECT_EQ(holder.Attributes()[0]->Name(), "weight");
    EXPECT_EQ(holder.Attributes()[1]->Name(), "color");

    QzHasAttribute copy(holder);
    EXPECT_NE(copy.GetAttribute("color"), holder.GetAttribute("color"));
    EXPECT_EQ(copy.GetAttribute("color")->ValueNumber(), 3);

    // Once the list has entries an empty name is refused, unlike on the empty list above, while an
    // unknown name still answers true. True therefore does not mean that something was removed.
    EXPECT_FALSE(holder.RemoveAttribute(""));
    EXPECT_TRUE(holder.RemoveAttribute("missing"));
    EXPECT_TRUE(holder.RemoveAttribute("weight"));
    EXPECT_EQ(holder.GetAttribute("weight"), nullptr);
    EXPECT_EQ(holder.Attributes().size(), 1u);
    EXPECT_EQ(copy.Attributes().size(), 2u);
}

}  // namespace
