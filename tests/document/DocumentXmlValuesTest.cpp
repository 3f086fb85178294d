// The XML vocabulary of document files: tag words, entity elements, number texts, the value
// elements read by position or by name, bounded list counts, reference planes, transforms and
// the nesting check that comes before every parse.
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ParsedXml.h"

#include "document/QzFolder.h"
#include "document/QzPart.h"
#include "document/QzXmlDocContent.h"
#include "document/QzXmlElements.h"
#include "entity/QzParam.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include "zRCommonBase/zRXform.h"
#include "zRCommonBase/zRcbPlane.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using vt::ParsedXml;

// Puts all the opening texts before all the closing ones, so Nested(2) is "<e><e></e></e>". With a
// self-contained opening text and an empty closing one, the copies stand side by side instead of
// inside each other.
std::string Nested(int depth, const char* open = "<e>", const char* close = "</e>") {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// Each row is checked in both directions. Several types share the word "ent", so the way back from
// that word cannot restore them and has to give the plain entity type.
TEST(DocumentXmlTagWords, MapTypesToWordsAndBackExactly) {
    const struct {
        QzEntityType_e type;
        const char* word;
        // True when the call must set the flag. False means that the flag is not written at all,
        // which is different from being set to false.
        bool document;
    } rows[] = {
        {QzEntityType_ModelDoc, "ent", true},
        {QzEntityType_Part, "part", true},
        {QzEntityType_Assembly, "assembly", true},
        {QzEntityType_DocReference, "component", false},
        {QzEntityType_DocRefProxy, "compProxy", false},
        {QzEntityType_RefPlane, "ref_plane", false},
        {QzEntityType_Point2d, "point2d", false},
        {QzEntityType_Line2d, "lineSeg2d", false},
        {QzEntityType_Circle2d, "circle2d", false},
        {QzEntityType_Ellipse2d, "ellipse2d", false},
        {QzEntityType_Arc2d, "arc2d", false},
        {QzEntityType_EllipticalArc2d, "ellipticalArc2d", false},
        {QzEntityType_BSpline2d, "bspline2d", false},
        {QzEntityType_Sketch2d, "sketch2d", false},
        {QzEntityType_Profile2d, "profile2d", false},
        {QzEntityType_Constraint2d, "constraint2d", false},
        {QzEntityType_Point3d, "point3d", false},
        {QzEntityType_Line3d, "lineSeg3d", false},
        {QzEntityType_Circle3d, "circle3d", false},
        {QzEntityType_Ellipse3d, "ellipse3d", false},
        {QzEntityType_EllipticalArc3d, "ellipticalArc3d", false},
        {QzEntityType_Arc3d, "arc3d", false},
        {QzEntityType_BSpline3d, "bspline3d", false},
        {QzEntityType_MateEntity, "mateEntity", false},
        {QzEntityType_Sketch3d, "sketch3d", false},
        {QzEntityType_Profile3d, "profile3d", false},
        {QzEntityType_Constraint3d, "constraint3d", false},
        {QzEntityType_Feature, "feature", false},
        // Types without a word of their own.
        {QzEntityType_Entity, "ent", false},
        {QzEntityType_HasSubDocRefProxies, "ent", false},
        {QzEntityType_RefPoint, "ent", false},
        {QzEntityType_SketchBase, "ent", false},
        {QzEntityType_Folder, "ent", false},
        {static_cast<QzEntityType_e>(43), "ent", false},
        {static_cast<QzEntityType_e>(-1), "ent", false},
    };
    for (const auto& row : rows) {
        bool isDocument = false;
        EXPECT_STREQ(EntityTypeToXmlTag(row.type, &isDocument), row.word) << row.type;
        EXPECT_EQ(isDocument, row.document) << row.type;
        // The first call started from false and cannot tell "wrote false" from "wrote nothing".
        // Starting from true settles it: a non-document row that cleared the flag would fail here.
        bool untouched = true;
        EntityTypeToXmlTag(row.type, &untouched);
        EXPECT_TRUE(untouched) << "a non-document type leaves the flag as it was";
        // The flag is optional, and passing null must not change the word.
        EXPECT_STREQ(EntityTypeToXmlTag(row.type, nullptr), row.word);
        // QzEntityType_ModelDoc is the one document type caught by this: it is written as "ent"
        // and reads back as QzEntityType_Entity.
        const QzEntityType_e back =
            std::strcmp(row.word, "ent") == 0 ? QzEntityType_Entity : row.type;
        EXPECT_EQ(XmlTagToEntityType(row.word), back) << row.word;
    }
    // Words match whole and case-sensitively, so a capital letter or a trailing blank makes a word
    // unknown. Unknown words fall back to the plain entity type instead of reporting an error.
    for (const char* unknown : {"Part", "PART", "ref_plane ", "", "folder", "x"})
        EXPECT_EQ(XmlTagToEntityType(unknown), QzEntityType_Entity) << unknown;
    EXPECT_EQ(XmlTagToEntityType(nullptr), QzEntityType_Entity);
}

TEST(DocumentXmlNumbers, WriteFixedSixteenDigitsAndReadBackTheSameText) {
    EXPECT_EQ(DoubleToText(0.1), "0.1000000000000000");
    // Sixteen digits after the point is a fixed format, not a precision relative to the value.
    // 1e-17 is less than half of the last digit, so it is written as zero and lost.
    EXPECT_EQ(DoubleToText(1e-17), "0.0000000000000000");
    EXPECT_EQ(XmlReadDouble(DoubleToText(1e-17).c_str()), 0.0);
    // Large values keep their whole integer part, here 21 digits before the point, so the text has
    // no short fixed length.
    EXPECT_EQ(DoubleToText(1e20), "100000000000000000000.0000000000000000");
    // Texts are compared, not numbers, because writing may drop digits of small values. The rule
    // is that a second write after a read gives the same text, so saving a loaded file again does
    // not drift.
    for (double value : {0.1, -2.5, 1.0 / 3.0, 123456.789, 1e20, -1e-9, 0.0})
        EXPECT_EQ(DoubleToText(std::atof(DoubleToText(value).c_str())), DoubleToText(value))
            << value;
}

// The children are deliberately out of order: "z" comes first and its 3 lands in values[0].
// Element names play no part in the reading.
TEST(DocumentXmlValues, VectorsAreReadByPosition) {
    ParsedXml text("<pos><z>3</z><x>1</x><y>2</y></pos>");
    ASSERT_TRUE(text.parsed);
    double values[3] = {};
    ASSERT_TRUE(ReadVectorElements(text.root(), values, 3));
    EXPECT_EQ(values[0], 3.0);
    EXPECT_EQ(values[1], 1.0);
    EXPECT_EQ(values[2], 2.0);
    // Surplus children are no error; asking for two of the three succeeds.
    double two[2] = {};
    EXPECT_TRUE(ReadVectorElements(text.root(), two, 2));
    // Too few children is a failure, here three where four are wanted.
    double four[4] = {};
    EXPECT_FALSE(ReadVectorElements(text.root(), four, 4));
    ParsedXml shortVector("<pos><x>1</x><y>2</y></pos>");
    EXPECT_FALSE(ReadVectorElements(shortVector.root(), values, 3));
    EXPECT_FALSE(ReadVectorElements(nullptr, values, 3));
}

// The count attribute must be present and not negative, but the text decides how many values are
// read. A count of 5 over "1 2 3" gives the single point (1, 2): the unpaired 3 is dropped. Runs
// of blanks act as one separator.
TEST(DocumentXmlValues, ListsReadTheirTextAndReserveNoMoreThanItHolds) {
    const struct {
        const char* text;
        std::vector<double> values;  // x, y pairs for points
        bool read;
    } pointRows[] = {
        {"<points count='5'>1 2 3</points>", {1, 2}, true},
        {"<points count='2'>1  2   3 4</points>", {1, 2, 3, 4}, true},
        {"<points count='0'></points>", {}, true},
        {"<points count='2000000000'>1 2</points>", {1, 2}, true},
        {"<points count='-1'>1 2</points>", {}, false},
        {"<points>1 2</points>", {}, false},
    };
    for (const auto& row : pointRows) {
        ParsedXml text(row.text);
        ASSERT_TRUE(text.parsed) << row.text;
        // A new vector for each row, so a refused row also proves that nothing was added before
        // the refusal.
        std::vector<zRPoint2<double>> points;
        EXPECT_EQ(ReadPoint2dList(text.root(), points), row.read) << row.text;
        std::vector<double> flat;
        for (const auto& point : points) {
            flat.push_back(point.X());
            flat.push_back(point.Y());
        }
        EXPECT_EQ(flat, row.values) << row.text;
        // A count of 2000000000 taken at its word would reserve tens of gigabytes for a text with
        // two numbers. No row holds more than four numbers, so 16 leaves room for the vector's
        // normal growth.
        EXPECT_LE(points.capacity(), 16u) << "the count reserved more than the text holds";
    }
    // Numbers in this list are separated by commas, and empty fields are passed over: "1,,2" gives
    // two values although the count says 3, and commas at either end add nothing.
    const struct {
        const char* text;
        std::vector<double> values;
        bool read;
    } doubleRows[] = {
        {"<knots count='3'>1,,2</knots>", {1, 2}, true},
        {"<knots count='1'>,0.5,</knots>", {0.5}, true},
        {"<knots count='2000000000'>1,2</knots>", {1, 2}, true},
        {"<knots count='-4'>1</knots>", {}, false},
        {"<knots>1</knots>", {}, false},
    };
    for (const auto& row : doubleRows) {
        ParsedXml text(row.text);
        ASSERT_TRUE(text.parsed) << row.text;
        std::vector<double> values;
        EXPECT_EQ(ReadDoubleList(text.root(), values), row.read) << row.text;
        EXPECT_EQ(values, row.values) << row.text;
        // Same bound as for points: the reserve has to follow the length of the text, not the
        // count attribute.
        EXPECT_LE(values.capacity(), 16u) << "the count reserved more than the text holds";
    }
}

TEST(DocumentXmlValues, WrittenListsAndIntervalsReadBack) {
    QzXmlDocument xml;
    QzXmlNode* root = AppendXmlElement(xml, nullptr, "root");
    // Empty lists differ by kind. An empty number list gives null and no element, while an empty
    // point list further down still gives an element with count 0.
    EXPECT_EQ(WriteDoubleList(xml, root, {}, "knots"), nullptr);
    EXPECT_EQ(root->first_node(), nullptr) << "an empty number list is not written";
    // These values are exact both in binary and in sixteen decimals, so the lists read back can be
    // compared with plain equality.
    const std::vector<double> knots = {0, 0.25, 1};
    QzXmlNode* list = WriteDoubleList(xml, root, knots, "knots");
    ASSERT_NE(list, nullptr);
    const std::vector<zRPoint2<double>> points = {{1, 2}, {-3.5, 4}};
    QzXmlNode* pointList = WritePoint2dList(xml, root, points);
    // Written after the filled list under the same parent, so the lookup of "points" by name below
    // still finds the filled one first.
    QzXmlNode* emptyPoints = WritePoint2dList(xml, root, {});
    QzXmlNode* interval = WriteIntervalElement(xml, root, -1.5, 2.0);

    // Printing and parsing again sends the values through the real text form, instead of reading
    // back the nodes just built.
    ParsedXml text(PrintXmlText(xml));
    ASSERT_TRUE(text.parsed);
    std::vector<double> knotsRead;
    EXPECT_TRUE(ReadDoubleList(text.root()->first_node("knots"), knotsRead));
    EXPECT_EQ(knotsRead, knots);
    std::vector<zRPoint2<double>> pointsRead;
    EXPECT_TRUE(ReadPoint2dList(text.root()->first_node("points"), pointsRead));
    EXPECT_EQ(pointsRead, points);
    EXPECT_STREQ(pointList->first_attribute("count")->value(), "2");
    EXPECT_STREQ(emptyPoints->first_attribute("count")->value(), "0");
    double start = 0, end = 0;
    EXPECT_TRUE(ReadIntervalElement(text.root()->first_node("interval"), &start, &end));
    EXPECT_EQ(start, -1.5);
    EXPECT_EQ(end, 2.0);
    // Interval bounds are attributes, but they use the same sixteen-digit format as the number
    // elements.
    EXPECT_STREQ(interval->first_attribute("start")->value(), "-1.5000000000000000");
    // Both bounds are required; a start without an end is refused.
    ParsedXml halfInterval("<interval start='1'/>");
    EXPECT_FALSE(ReadIntervalElement(halfInterval.root(), &start, &end));
}

TEST(DocumentXmlValues, APlaneNeedsAllThreeReadableVectors) {
    // The good plane from which other rows are cut. Its opening tag is 9 characters and its
    // closing tag 10, so substr(9, size - 19) leaves just the three children, and substr(9) leaves
    // the children with the closing tag.
    const char* complete =
        "<cbPlane><pos><x>1</x><y>2</y><z>3</z></pos><dirX><x>0</x><y>1</y><z>0</z></dirX>"
        "<dirY><x>0</x><y>0</y><z>1</z></dirY></cbPlane>";
    // The element's own name counts: the same children under "plane" are refused. The "abc" row
    // fails because that text reads as 0, which leaves Y with no length. In the 1e300 row the
    // squares overflow, so X has no finite length.
    const struct {
        std::string text;
        bool read;
    } rows[] = {
        {complete, true},
        {"<cbPlane><pos><x>1</x><y>2</y><z>3</z></pos><dirX><x>0</x><y>1</y><z>0</z></dirX>"
         "</cbPlane>",
         false},
        {"<cbPlane><pos><x>1</x><y>2</y></pos><dirX><x>0</x><y>1</y><z>0</z></dirX>"
         "<dirY><x>0</x><y>0</y><z>1</z></dirY></cbPlane>",
         false},
        {"<plane>" + std::string(complete).substr(9, std::string(complete).size() - 19) +
             "</plane>",
         false},
        // A failed "pos" is passed over and a later one is read.
        {"<cbPlane><pos><x>9</x></pos>" + std::string(complete).substr(9), true},
        // Directions that span no plane: zero X, zero Y, X along Y, X against Y, X too large to
        // have a length.
        {"<cbPlane><pos><x>1</x><y>2</y><z>3</z></pos><dirX><x>0</x><y>0</y><z>0</z></dirX>"
         "<dirY><x>0</x><y>0</y><z>1</z></dirY></cbPlane>",
         false},
        {"<cbPlane><pos><x>1</x><y>2</y><z>3</z></pos><dirX><x>0</x><y>1</y><z>0</z></dirX>"
         "<dirY><x>0</x><y>0</y><z>abc</z></dirY></cbPlane>",
         false},
        {"<cbPlane><pos><x>1</x><y>2</y><z>3</z></pos><dirX><x>0</x><y>1</y><z>0</z></dirX>"
         "<dirY><x>0</x><y>2</y><z>0</z></dirY></cbPlane>",
         false},
        {"<cbPlane><pos><x>1</x><y>2</y><z>3</z></pos><dirX><x>0</x><y>1</y><z>0</z></dirX>"
         "<dirY><x>0</x><y>-1</y><z>0</z></dirY></cbPlane>",
         false},
        {"<cbPlane><pos><x>1</x><y>2</y><z>3</z></pos><dirX><x>1e300</x><y>1e300</y><z>0</z>"
         "</dirX><dirY><x>0</x><y>0</y><z>1</z></dirY></cbPlane>",
         false},
    };
    for (const auto& row : rows) {
        ParsedXml text(row.text);
        ASSERT_TRUE(text.parsed) << row.text;
        // A default plane has its origin at (0, 0, 0), while the full "pos" texts in the rows say
        // (1, 2, 3). That difference is what lets the else branch notice a partial write.
        zRcbPlane plane;
        EXPECT_EQ(ReadPlaneElement(text.root(), plane), row.read) << row.text;
        if (row.read) {
            // In the row with two "pos" elements this also shows that the 9 from the failed first
            // one did not get into the result.
            EXPECT_EQ(plane.Origin(), zRPoint3<double>(1, 2, 3));
            EXPECT_EQ(plane.DirX(), zRVector3<double>(0, 1, 0));
        } else {
            EXPECT_EQ(plane.Origin(), zRPoint3<double>(0, 0, 0)) << "the plane is left unchanged";
        }
    }
}

// The writer names the sixteen entries m1 to m16, but the reader goes by position alone and fills
// what is absent with zero, not with an identity matrix.
TEST(DocumentXmlTransform, RoundTripsAndReadsByPositionWithMissingEntriesZero) {
    const zRXform placement(zRPoint3<double>(1, -2, 3.25), zRVector3<double>(0, 1, 0),
                            zRVector3<double>(-1, 0, 0));
    QzXmlDocument xml;
    QzXmlNode* holder = AppendXmlElement(xml, nullptr, "component");
    QzXmlNode* transform = WriteTransformElement(xml, holder, placement);
    ASSERT_NE(transform, nullptr);
    EXPECT_STREQ(transform->first_node()->name(), "m1");
    EXPECT_STREQ(transform->last_node()->name(), "m16");
    // The reader is given the element that holds the transform, here "component", and looks for
    // the "transform" child itself.
    ParsedXml text(PrintXmlText(xml));
    zRXform read;
    ASSERT_TRUE(ReadTransformElement(text.root(), &read));
    EXPECT_EQ(read.GetMatrix(true), placement.GetMatrix(true));

    // Three entries with misleading names: "m9" stands third, so its 4 goes to index 2, not 8. The
    // variable still holds the placement from the round trip, so an entry left unset would show up
    // as an old value.
    ParsedXml shortOne("<c><transform><a>2</a><b>3</b><m9>4</m9></transform></c>");
    ASSERT_TRUE(ReadTransformElement(shortOne.root(), &read));
    std::array<double, 16> expected{};
    expected[0] = 2;
    expected[1] = 3;
    expected[2] = 4;
    zRMatrix4 matrix(true);
    matrix.SetData(expected.data(), true);
    // The expected matrix also passes through zRXform, so whatever that type does to a matrix
    // applies to both sides of the comparison.
    EXPECT_EQ(read.GetMatrix(true), zRXform(matrix).GetMatrix(true));

    // A holder without a "transform" child is reported as false, not read as a zero or identity
    // placement.
    ParsedXml none("<c><placement/></c>");
    EXPECT_FALSE(ReadTransformElement(none.root(), &read));
    EXPECT_FALSE(ReadTransformElement(nullptr, &read));
}

// The limit is inclusive: 128 levels pass and 129 do not. Elements that close themselves add no
// lasting depth, so 500 in a row pass. Tags inside comments, processing instructions and CDATA are
// not counted; otherwise 200 of them would exceed the limit.
TEST(DocumentXmlNesting, CountsEveryElementTheParserWouldEnter) {
    const struct {
        // Some of these texts are not well-formed, which is fine because they go only to the
        // counter. 129 openings with no closings must still be refused, since a recursive parser
        // goes down through them before it notices that the ends are missing.
        std::string text;
        bool within;
    } rows[] = {
        {Nested(128), true},
        {Nested(129), false},
        {Nested(500, "<e/>", ""), true},
        {Nested(200, "<!-- <e> -->", ""), true},
        {Nested(200, "<?pi <e> ?>", ""), true},
        {Nested(200, "<![CDATA[<e>]]>", ""), true},
        {"<!DOCTYPE d [<!ELEMENT e ANY>]>" + Nested(100), true},
        // A closing mark inside an attribute value closes nothing.
        {Nested(129, "<e a='/>'>", "</e>"), false},
        {Nested(129, "<e a=\"x>\">", "</e>"), false},
        // A mark the parser does not skip cannot hide the elements behind it.
        {Nested(129, "<!x [ >", "") + Nested(129), false},
        {Nested(129, "<e>", ""), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(XmlNestingWithin(row.text.c_str(), row.text.size(), 128), row.within)
            << row.text.substr(0, 60);
    // The parser stops at the first zero byte, and so does the count.
    std::string withZero = Nested(10) + std::string(1, '\0') + Nested(200);
    // The size passed covers the whole string, so only the zero byte can end the count. Ten levels
    // come before it; the 200 behind it would be over the limit.
    EXPECT_TRUE(XmlNestingWithin(withZero.c_str(), withZero.size(), 128));
}

// The log has to be open before any parse, because the tests read the refusal messages from it. A
// failed assertion in SetUp keeps the test body from running.
class DocumentXmlParseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OpenLogger(nullptr)); }
};

TEST_F(DocumentXmlParseTest, DeepOrBrokenTextIsRefusedWithTheErrorLine) {
    // Created before the first parse, so that the line count further down covers both refusals.
    vt::LogCursor cursor;
    // Far deeper than the parser's recursion survives on the default stack.
    ParsedXml deep(Nested(100000));
    // The refusal has to come from the nesting check. If this text reached the recursive parser,
    // the test would crash instead of failing.
    EXPECT_FALSE(deep.parsed);
    EXPECT_TRUE(cursor.Saw("XML error. elements nested too deeply"));
    // The attribute value opens with a single quote that is never closed, so this text is shallow
    // enough for the nesting check and fails in the parser.
    ParsedXml broken("<a><b x='1></b></a>");
    EXPECT_FALSE(broken.parsed);
    // One line for each refused text. Looking for the first message with Saw has not used it up,
    // so it is still counted.
    EXPECT_EQ(cursor.NewLines().size(), 2u);
    // rfind with position 0 tests for a prefix. The wording after it comes from the parser and is
    // left open.
    EXPECT_EQ(cursor.NewLines().back().rfind("XML error. ", 0), 0u);
    // Text exactly at the limit still parses, which shows that the ordinary parse allows at least
    // the 128 levels given by hand in the nesting test.
    ParsedXml fine(Nested(128));
    EXPECT_TRUE(fine.parsed);
}

// The expected text pins the exact layout: tabs for indentation, single quotes around attribute
// values and a blank line at the end. Any change in the printer's format fails here.
TEST(DocumentXmlPrint, DeclarationEmptyElementsAndQuotedNames) {
    QzXmlDocument xml;
    AppendXmlDeclaration(xml);
    QzXmlNode* element = AppendXmlElement(xml, nullptr, "doc_1");
    // Double quotes can stay as they are because the value is printed in single quotes; the
    // ampersand and the angle brackets have to be escaped.
    AppendXmlAttribute(xml, element, "name", "say \"a\" & <b>");
    // An empty value prints as a self-closing tag, not as an opening and closing pair.
    AppendXmlElement(xml, element, "file_name", "");
    EXPECT_EQ(PrintXmlText(xml),
              "<?xml version='1.0' encoding='utf-8' ?>\n"
              "<doc_1 name='say \"a\" &amp; &lt;b&gt;'>\n"
              "\t<file_name/>\n"
              "</doc_1>\n\n");
    ParsedXml text(PrintXmlText(xml));
    ASSERT_TRUE(text.parsed);
    EXPECT_STREQ(text.root()->first_attribute("name")->value(), "say \"a\" & <b>");
    EXPECT_EQ(text.root()->first_node()->first_node(), nullptr)
        << "flags 0 make no whitespace-only data nodes";
}

// The tests below create real entities, so they run inside an engine session, unlike the tests
// above that handle only XML.
class DocumentXmlEntityTest : public vt::EngineSessionTest {};

// Documents get the prefix "doc_" and other entities "ent_", each followed by the id. A folder has
// no type word of its own, so its type attribute is "ent".
TEST_F(DocumentXmlEntityTest, EntityElementsAreNamedByKindAndId) {
    QzPart part;
    QzRefPlane plane(zRcbPlane(), "P", false);
    QzFolder folder("F");
    QzXmlDocument xml;
    const struct {
        QzEntity* entity;
        // Built at run time because ids are given out when the entities are created.
        std::string name;
        const char* type;
        bool named;
    } rows[] = {
        {&part, "doc_" + std::to_string(part.UUID()), "part", true},
        {&plane, "ent_" + std::to_string(plane.UUID()), "ref_plane", true},
        {&folder, "ent_" + std::to_string(folder.UUID()), "ent", true},
    };
    for (const auto& row : rows) {
        QzXmlNode* element = WriteEntityElement(row.entity, xml, nullptr);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->name(), row.name);
        std::vector<std::string> attributes;
        for (auto* a = element->first_attribute(); a; a = a->next_attribute())
            attributes.push_back(a->name());
        // The comparison covers the order of the attributes as well as their presence.
        const std::vector<std::string> expected = {"type", "uuid", "name", "visible"};
        EXPECT_EQ(attributes, expected);
        EXPECT_STREQ(element->first_attribute("type")->value(), row.type);
        // Reading the element just written checks that the writer and the attribute reader agree
        // on names and formats.
        std::int64_t savedId = 0;
        QzEntityType_e type = QzEntityType_Entity;
        QzXmlAttribute *name = nullptr, *visible = nullptr;
        ASSERT_TRUE(ReadEntityAttributes(element, &savedId, &type, &name, &visible));
        EXPECT_EQ(savedId, row.entity->UUID());
        EXPECT_NE(name, nullptr);
        EXPECT_STREQ(visible->value(), "1");
    }
    ParsedXml missing("<ent_1 type='part' name='n'/>");
    // Starts at 5 to show that a missing uuid resets the id to 0 and does not leave the caller's
    // old value. The name is still handed out although the call fails.
    std::int64_t savedId = 5;
    QzXmlAttribute *name = nullptr, *visible = nullptr;
    EXPECT_FALSE(ReadEntityAttributes(missing.root(), &savedId, nullptr, &name, &visible));
    EXPECT_EQ(savedId, 0);
    EXPECT_STREQ(name->value(), "n");
    // The typed reader refuses an element of another type even if its id is readable. The same
    // element passes once the type fits, and its missing name and visibility do not matter when
    // null is passed for them.
    ParsedXml plane2("<ent_1 type='ref_plane' uuid='1'/>");
    EXPECT_FALSE(
        ReadEntityAttributesOfType(QzEntityType_Part, plane2.root(), &savedId, nullptr, nullptr));
    EXPECT_TRUE(ReadEntityAttributesOfType(QzEntityType_RefPlane, plane2.root(), &savedId, nullptr,
                                           nullptr));
}

// Absent settings have defaults: without an "IsBaseRefPlane" child the plane is a base plane, and
// without a "visible" attribute it is visible. A "name" child wins over the name attribute, so the
// second row gives "B", not "A".
TEST_F(DocumentXmlEntityTest, ReferencePlanesReadTheirChildrenOrNothing) {
    const std::string geometry =
        "<cbPlane><pos><x>0</x><y>0</y><z>5</z></pos><dirX><x>1</x><y>0</y><z>0</z></dirX>"
        "<dirY><x>0</x><y>1</y><z>0</z></dirY></cbPlane>";
    const struct {
        std::string text;
        // False for a plane whose geometry cannot be read and for an element of another type, even
        // when its geometry is good.
        bool made;
        bool base;
        const char* name;
        bool visible;
    } rows[] = {
        {"<ent_7 type='ref_plane' uuid='7' name='A'>" + geometry + "</ent_7>", true, true, "A",
         true},
        {"<ent_7 type='ref_plane' uuid='7' name='A' visible='0'>" + geometry +
             "<IsBaseRefPlane>0</IsBaseRefPlane><name>B</name></ent_7>",
         true, false, "B", false},
        {"<ent_7 type='ref_plane' uuid='7'><cbPlane><pos/></cbPlane></ent_7>", false, false, "",
         false},
        {"<ent_7 type='part' uuid='7'>" + geometry + "</ent_7>", false, false, "", false},
    };
    for (const auto& row : rows) {
        ParsedXml text(row.text);
        ASSERT_TRUE(text.parsed);
        QzSavedIdMap map;
        // Taken before the read, so that a refused element can be shown to leave no half-built
        // entity alive.
        const std::size_t live = QzModeler::NumberOfLiveEntities();
        // The caller owns the returned plane and has to delete it. The map is filled by the same
        // call and must stay empty when no plane is made.
        std::unique_ptr<QzRefPlane> plane(ReadRefPlaneElement(text.root(), map));
        ASSERT_EQ(plane != nullptr, row.made) << row.text;
        if (!plane) {
            EXPECT_TRUE(map.empty());
            EXPECT_EQ(QzModeler::NumberOfLiveEntities(), live);
            continue;
        }
        EXPECT_EQ(plane->isBaseRefPlane(), row.base);
        EXPECT_EQ(plane->Name(), row.name);
        EXPECT_EQ(plane->Visible(), row.visible);
        // The id from the file is kept in savedUuid, apart from the plane's own id, and it is also
        // the key under which the map finds the new plane.
        EXPECT_EQ(plane->savedUuid, 7);
        EXPECT_EQ(plane->getGeometry().Origin(), zRPoint3<double>(0, 0, 5));
        EXPECT_EQ(map.at(7), plane.get());
    }
}

// A plane marked as undone counts as not valid. The writer then returns null and adds nothing to
// the parent, and it treats a null plane the same way.
TEST_F(DocumentXmlEntityTest, TheWriterSkipsPlanesThatAreNotValid) {
    QzXmlDocument xml;
    QzXmlNode* root = AppendXmlElement(xml, nullptr, "ref_plane");
    QzRefPlane plane(zRcbPlane(), "P", false);
    plane.SetUndone(true);
    EXPECT_EQ(WriteRefPlaneElement(xml, root, &plane), nullptr);
    EXPECT_EQ(WriteRefPlaneElement(xml, root, nullptr), nullptr);
    // Checked after both calls, so neither may leave even an empty element behind.
    EXPECT_EQ(root->first_node(), nullptr);
}

}  // namespace
