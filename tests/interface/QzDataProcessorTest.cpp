// Request records: the operation texts, every record against its golden bytes and through a
// round trip, the fixed offsets and sizes, and the damaged or inconsistent records that Parse
// must refuse.
#include "interface/QzDataProcessor.h"
#include "interface/QzRecordCatalog.h"

#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

using P = QzDataProcessor;
using Bytes = std::vector<std::uint8_t>;

// A record without bytes has a null Data(), so it becomes an empty vector before any pointer
// arithmetic is done on it.
Bytes BytesOf(const QzData& data) {
    return data.Size() == 0 ? Bytes{} : Bytes(data.Data(), data.Data() + data.Size());
}

// The record gets its own copy of the bytes, so it may outlive the vector, and a later change to
// the vector does not reach a record already made.
QzData DataOf(const Bytes& bytes) {
    return QzData(0, static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

// The bytes are copied out because reading them through a cast pointer would break the aliasing
// rules. The offset is not checked: offset + 8 must lie within the vector, so callers assert the
// size of the record first.
double DoubleAt(const Bytes& bytes, std::size_t offset) {
    double value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A _params head of the given operation, then whatever the case writes.
template <class Write>
QzData Params(QzWebAPI_ID operation, Write write) {
    // The head is 12 bytes: the operation, then the request id and the user id, both zero. What
    // write adds therefore begins at offset 12.
    QzDataWriter writer;
    writer.WriteNumber(static_cast<std::int32_t>(operation));
    writer.WriteNumber(std::uint32_t{0});
    writer.WriteNumber(std::uint32_t{0});
    write(writer);
    // MakeData gives an allocated record that the caller must free. The return value is a separate
    // copy, made before the unique_ptr deletes the original.
    std::unique_ptr<QzData> data(writer.MakeData(0));
    return *data;
}

// Tells only whether R::Parse accepts the bytes. The record and its reader are gone on return, so
// a test that wants to look at the parsed fields must build its own reader.
template <class R>
bool Parses(const QzData& data) {
    // The false leaves the record with the caller. Here the reader is given the address of an
    // object that it did not allocate and must not delete.
    QzDataReader reader(&data, false);
    R record;
    return R::Parse(reader, record);
}

// The ids 0, -1 and 87 lie just outside the range 1 to 86, or below it, and must give the fallback
// text. The texts are compared letter by letter, so this test also fixes their spelling.
TEST(QzDataProcessorTest, OperationTexts) {
    const std::pair<int, const char*> cases[] = {
        {0, "API_Unkown"},       {-1, "API_Unkown"},        {87, "API_Unkown"},
        {1, "API_StartModeler"}, {17, "API_DeleteEntites"}, {54, "API_CreateConstraint2d_2"},
        {83, "API_Extrude3"},    {86, "API_Taper"},
    };
    for (const auto& [id, text] : cases) {
        EXPECT_STREQ(GetAPIString(static_cast<QzWebAPI_ID>(id)), text) << id;
    }
}

TEST(QzDataProcessorTest, EveryOperationButTheTwoTestExportsHasBothRecords) {
    // The key joins the operation with its params or results side. Inserting a key a second time
    // gives false in second, which catches a record listed twice.
    std::set<std::pair<int, bool>> seen;
    for (const QzRecordCodecEntry& entry : QzRecordCodecs()) {
        EXPECT_TRUE(seen.insert({entry.operation, entry.isParams}).second) << entry.name;
    }
    // Going through the ids instead of the catalog finds an operation that has no entry: raising
    // kQzWebAPILastId for a new one fails here until both its records are listed. For the two test
    // exports expected is false, so an entry for either fails too.
    for (int id = 1; id <= kQzWebAPILastId; ++id) {
        const bool expected =
            id != QzWebAPI_TestGetDoubleNumber && id != QzWebAPI_TestGetDoubleValues;
        EXPECT_EQ(seen.count({id, true}) == 1, expected) << id;
        EXPECT_EQ(seen.count({id, false}) == 1, expected) << id;
    }
}

// The golden file is found by the name of the entry, so renaming an entry means renaming its file.
// Comparing with stored bytes catches a change of layout that a round trip alone would miss, since
// Package and Parse could change together and still agree.
TEST(QzDataProcessorTest, EveryRecordMatchesItsGoldenBytesAndRoundTrips) {
    for (const QzRecordCodecEntry& entry : QzRecordCodecs()) {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<QzData> packed(entry.packSample());
        // This assertion ends the test on failure because the lines below dereference packed.
        ASSERT_NE(packed, nullptr);
        EXPECT_EQ(packed->SourceWnd(), 0u);
        vt::ExpectMatchesGolden(std::string("interface/records/") + entry.name + ".hex",
                                packed->DataString());
        EXPECT_TRUE(entry.sampleRoundTrips());
        EXPECT_EQ(entry.checkRoundTrip(*packed), 1);
        // A fixedSize of 0 marks a record of variable length, which has no single size to compare
        // with.
        if (entry.fixedSize != 0) {
            EXPECT_EQ(packed->Size(), entry.fixedSize);
        }
        std::int32_t operation = 0;
        std::memcpy(&operation, packed->Data(), 4);
        EXPECT_EQ(operation, entry.operation);
    }
}

// The cuts run from no bytes at all to one byte short of the whole, so a 48-byte record is tried
// at 0 to 47. Because losing only the last byte must already be refused, no record can treat its
// tail as optional.
TEST(QzDataProcessorTest, EveryPrefixOfEveryRecordIsRefused) {
    for (const QzRecordCodecEntry& entry : QzRecordCodecs()) {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<QzData> packed(entry.packSample());
        for (std::uint32_t size = 0; size < packed->Size(); ++size) {
            // The prefix is copied into a record of its own, so the bytes after the cut are not in
            // the buffer that Parse is given.
            const QzData prefix(0, size, packed->Data());
            EXPECT_EQ(entry.checkRoundTrip(prefix), 0) << size;
        }
    }
}

TEST(QzDataProcessorTest, FixedRecordsNeedTheirExactSizeVariableOnesAcceptExtraBytes) {
    for (const QzRecordCodecEntry& entry : QzRecordCodecs()) {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<QzData> packed(entry.packSample());
        Bytes longer = BytesOf(*packed);
        longer.push_back(0);
        // For the 48-byte sphere record, 49 bytes give 0. A variable record gives 1, as whatever
        // follows its last field is ignored.
        EXPECT_EQ(entry.checkRoundTrip(DataOf(longer)), entry.fixedSize == 0 ? 1 : 0);
    }
}

TEST(QzDataProcessorTest, FixedRecordsKeepTheirOffsetsAndZeroReservedBytes) {
    // The head ends at 12 and four reserved bytes bring the first double to 16, a multiple of 8.
    // The centre then takes 16 to 39 and the radius 40 to 47, which makes 48 bytes.
    P::CreateSolidSphere_params sphere;
    sphere.requestId = 3;
    sphere.userId = 4;
    sphere.center[0] = 1.5;
    sphere.center[2] = -2.5;
    sphere.radius = 7.25;
    std::unique_ptr<QzData> packed(P::CreateSolidSphere_params::Package(0, sphere));
    const Bytes bytes = BytesOf(*packed);
    ASSERT_EQ(bytes.size(), 48u);
    // Looking at single bytes is enough here, since these values are below 256 and numbers are
    // stored low byte first.
    EXPECT_EQ(bytes[0], QzWebAPI_CreateSolidSphere);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[8], 4);
    EXPECT_EQ((Bytes(bytes.begin() + 12, bytes.begin() + 16)), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(DoubleAt(bytes, 16), 1.5);
    EXPECT_EQ(DoubleAt(bytes, 32), -2.5);
    EXPECT_EQ(DoubleAt(bytes, 40), 7.25);

    // Readers ignore the reserved bytes, and the operation id is not theirs to check.
    Bytes stray = bytes;
    stray[13] = 0xAB;
    stray[0] = QzWebAPI_Extrude;
    const QzData strayData = DataOf(stray);
    QzDataReader reader(&strayData, false);
    P::CreateSolidSphere_params parsed;
    ASSERT_TRUE(P::CreateSolidSphere_params::Parse(reader, parsed));
    EXPECT_EQ(parsed.radius, 7.25);
    EXPECT_EQ(parsed.userId, 4u);
    // The foreign id is handed back as it was read, so a successful Parse does not prove that the
    // record was meant for this operation.
    EXPECT_EQ(parsed.operation, QzWebAPI_Extrude);
}

TEST(QzDataProcessorTest, AFlagByteOtherThanZeroOrOneIsRefused) {
    P::TransformComponent_params transform;
    // This flag is the last byte of the packed record, which is why bytes.back() reaches it below.
    transform.absolute = true;
    std::unique_ptr<QzData> packed(P::TransformComponent_params::Package(0, transform));
    Bytes bytes = BytesOf(*packed);
    ASSERT_EQ(bytes.back(), 1);
    EXPECT_TRUE(Parses<P::TransformComponent_params>(DataOf(bytes)));
    bytes.back() = 2;
    EXPECT_FALSE(Parses<P::TransformComponent_params>(DataOf(bytes)));

    P::GetComponentsData_results values;
    values.result = true;
    std::unique_ptr<QzData> results(P::GetComponentsData_results::Package(0, values));
    Bytes resultBytes = BytesOf(*results);
    // C++ would take any nonzero value as true, but a results record ending in 0xFF is refused
    // just as the 2 above is.
    resultBytes.back() = 0xFF;
    EXPECT_FALSE(Parses<P::GetComponentsData_results>(DataOf(resultBytes)));
}

TEST(QzDataProcessorTest, EmptyListsAndStringsComeBackNull) {
    P::Extrude_params extrude;
    // An empty body id is written as a zero length with nothing after it and is read back as null,
    // so "" and null cannot be told apart after a round trip.
    extrude.bodyId = "";
    extrude.pathVector[2] = 10;
    std::unique_ptr<QzData> packed(P::Extrude_params::Package(0, extrude));
    // Head, empty body id, count 0, three doubles, empty directory.
    ASSERT_EQ(packed->Size(), 12u + 4 + 4 + 24 + 4);
    EXPECT_EQ((Bytes(packed->Data() + 16, packed->Data() + 20)), (Bytes{0, 0, 0, 0}));
    QzDataReader reader(packed.get(), false);
    P::Extrude_params parsed;
    // Any non-null address would do, as it is never followed. It shows that Parse itself sets the
    // pointer to null for a count of 0 and does not leave what was there.
    parsed.profileIds = reinterpret_cast<const char**>(&parsed);
    ASSERT_TRUE(P::Extrude_params::Parse(reader, parsed));
    EXPECT_EQ(parsed.bodyId, nullptr);
    EXPECT_EQ(parsed.profileCount, 0);
    EXPECT_EQ(parsed.profileIds, nullptr);
    EXPECT_EQ(parsed.pathVector[2], 10);
    EXPECT_EQ(parsed.viewDataDirectory, nullptr);

    // The body is only a block length of 0, so the record has 16 bytes. It must be accepted as an
    // empty list and not refused for having no parameters.
    QzData simulation =
        Params(QzWebAPI_DoSimulation, [](QzDataWriter& w) { w.WriteBuffer(nullptr, 0); });
    QzDataReader simulationReader(&simulation, false);
    P::DoSimulation_params parsedSimulation;
    ASSERT_TRUE(P::DoSimulation_params::Parse(simulationReader, parsedSimulation));
    EXPECT_EQ(parsedSimulation.parameterCount, 0);
    EXPECT_EQ(parsedSimulation.parameters, nullptr);
}

TEST(QzDataProcessorTest, TiedFieldsMustAgree) {
    const char* two[] = {"s1", "s2"};
    const char* three[] = {"c1", "c2", "c3"};
    // Six doubles are 48 bytes, the most that one write below takes from this array. That is why
    // the transform case writes its 128 bytes as 48 + 48 + 32.
    const double points[6] = {};
    // Each section needs three doubles in the block, so two sections need 2 * 24 = 48 bytes. With
    // 24 bytes there is data for one section only, and 47 cuts the last double short.
    auto loft = [&](std::uint32_t blockBytes) {
        return Params(QzWebAPI_Loft, [&](QzDataWriter& w) {
            w.WriteStrings(2, two);
            w.WriteBuffer(points, blockBytes);
            w.WriteStrings(0, nullptr);
            w.WriteString("");
        });
    };
    // Here the tie is one 8-byte value for each curve: three curves need 24 bytes, and 16 cover
    // only two. The 24 raw bytes in front are a separate field and have no part in it.
    auto route = [&](std::uint32_t blockBytes) {
        return Params(QzWebAPI_Route, [&](QzDataWriter& w) {
            w.WriteRaw(points, 24);
            w.WriteStrings(3, three);
            w.WriteBuffer(points, blockBytes);
            w.WriteStrings(0, nullptr);
            w.WriteString("");
        });
    };
    // Each list carries its own count, so both are well formed even when secondCount is 1. Only
    // comparing the two counts can refuse the record.
    auto mate = [&](int secondCount) {
        return Params(QzWebAPI_CreateMateConnector, [&](QzDataWriter& w) {
            w.WriteStrings(2, two);
            w.WriteStrings(secondCount, two);
            w.WriteRaw(points, 24);
            w.WriteString("");
        });
    };
    auto extrude3 = [&](int boundCount) {
        return Params(QzWebAPI_Extrude3, [&](QzDataWriter& w) {
            w.WriteString("body");
            w.WriteStrings(0, nullptr);
            w.WriteString("axis");
            // These 26 zero bytes fill the fixed fields before the bounds. They are the same in
            // both cases, so the number of bounds alone decides the outcome.
            w.WriteRaw(points, 8 + 16 + 2);
            w.WriteStrings(boundCount, two);
            w.WriteString("");
        });
    };
    // Without the flag the record ends exactly at a field boundary, after the last full double,
    // and must still be refused.
    auto transform = [&](bool withFlag) {
        return Params(QzWebAPI_TransformComponent, [&](QzDataWriter& w) {
            w.WriteStrings(1, two);
            w.WriteRaw(points, 48);
            w.WriteRaw(points, 48);
            w.WriteRaw(points, 32);
            if (withFlag) {
                w.WriteRaw("\x01", 1);
            }
        });
    };
    // The record types differ from case to case, so each Parses call runs while the table is being
    // filled and only its verdict is kept for the loop.
    struct Case {
        const char* name;
        bool parses;
        bool actual;
    };
    const Case cases[] = {
        {"loft, 2 sections, 48 bytes", true, Parses<P::Loft_params>(loft(48))},
        {"loft, 2 sections, 47 bytes", false, Parses<P::Loft_params>(loft(47))},
        {"loft, 2 sections, 24 bytes", false, Parses<P::Loft_params>(loft(24))},
        {"route, 3 curves, 24 bytes", true, Parses<P::Route_params>(route(24))},
        {"route, 3 curves, 16 bytes", false, Parses<P::Route_params>(route(16))},
        {"mate connector, equal counts", true, Parses<P::CreateMateConnector_params>(mate(2))},
        {"mate connector, second count 1", false, Parses<P::CreateMateConnector_params>(mate(1))},
        {"extrude3, two bounds", true, Parses<P::Extrude3_params>(extrude3(2))},
        {"extrude3, one bound", false, Parses<P::Extrude3_params>(extrude3(1))},
        {"transform with its flag", true, Parses<P::TransformComponent_params>(transform(true))},
        {"transform cut after the matrix", false,
         Parses<P::TransformComponent_params>(transform(false))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.parses) << c.name;
    }
}

TEST(QzDataProcessorTest, BlocksTakeTheirCountFromTheirLength) {
    P::CreateHelix_params helix;
    // Three doubles make a block of 24 bytes, and Parse gets the count back as 24 / 8 = 3.
    const double parameters[] = {2.5, 10, 3};
    helix.parameterCount = 3;
    helix.parameters = parameters;
    helix.rightHanded = true;
    std::unique_ptr<QzData> packed(P::CreateHelix_params::Package(7, helix));
    EXPECT_EQ(packed->SourceWnd(), 7u);
    QzDataReader reader(packed.get(), false);
    P::CreateHelix_params parsed;
    ASSERT_TRUE(P::CreateHelix_params::Parse(reader, parsed));
    ASSERT_EQ(parsed.parameterCount, 3);
    EXPECT_EQ(parsed.parameters[0], 2.5);
    EXPECT_EQ(parsed.parameters[2], 3);
    EXPECT_TRUE(parsed.rightHanded);
}

// A results head has no user id, so the document id starts at 8, low byte first. The name's length
// counts bytes, not characters: two UTF-16 units give 4, and no terminator is written.
TEST(QzDataProcessorTest, NewDocumentNameIsWideOnTheWire) {
    P::MakeNewDocument_results results;
    results.requestId = 9;
    results.documentId = 0x0102030405060708;
    results.documentName = u"ab";
    std::unique_ptr<QzData> packed(P::MakeNewDocument_results::Package(0, results));
    const Bytes expected = {QzWebAPI_MakeNewDocument,
                            0,
                            0,
                            0,
                            9,
                            0,
                            0,
                            0,
                            8,
                            7,
                            6,
                            5,
                            4,
                            3,
                            2,
                            1,
                            4,
                            0,
                            0,
                            0,
                            'a',
                            0,
                            'b',
                            0};
    EXPECT_EQ(BytesOf(*packed), expected);
    QzDataReader reader(packed.get(), false);
    P::MakeNewDocument_results parsed;
    ASSERT_TRUE(P::MakeNewDocument_results::Parse(reader, parsed));
    // Building the string relies on a terminator. As the wire has none, the reader must supply it.
    EXPECT_EQ(std::u16string(parsed.documentName), u"ab");
    EXPECT_EQ(parsed.documentId, 0x0102030405060708);
}

TEST(QzDataProcessorTest, SketchRecordsKeepTheirOffsets) {
    P::AbortSketch_params abort;
    // The id starts at 16, after the 12-byte head and four bytes of padding, and the record ends
    // at 24. The 20-byte cut below stops in the middle of the id.
    abort.sketchId = 0x1122334455667788;
    std::unique_ptr<QzData> aborted(P::AbortSketch_params::Package(0, abort));
    const Bytes abortBytes = BytesOf(*aborted);
    ASSERT_EQ(abortBytes.size(), 24u);
    std::int64_t sketchId = 0;
    std::memcpy(&sketchId, abortBytes.data() + 16, 8);
    EXPECT_EQ(sketchId, abort.sketchId);
    EXPECT_FALSE(Parses<P::AbortSketch_params>(QzData(0, 20, abortBytes.data())));

    P::CreateArc2dByCenterPoint_params arc;
    arc.radius = 2;
    arc.endAngle = 90;
    // The flag goes to offset 72 and seven zero bytes follow it, bringing the record from 73 bytes
    // to 80, a multiple of 8.
    arc.counterClockwise = true;
    std::unique_ptr<QzData> arcData(P::CreateArc2dByCenterPoint_params::Package(0, arc));
    const Bytes arcBytes = BytesOf(*arcData);
    ASSERT_EQ(arcBytes.size(), 80u);
    EXPECT_EQ(DoubleAt(arcBytes, 48), 2);
    EXPECT_EQ(DoubleAt(arcBytes, 64), 90);
    EXPECT_EQ((Bytes(arcBytes.begin() + 72, arcBytes.end())), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));

    // A record with no fields of its own is the bare 12-byte head, without padding after it.
    std::unique_ptr<QzData> head(P::BeginSketch3d_params::Package(0, {}));
    EXPECT_EQ(BytesOf(*head), (Bytes{QzWebAPI_BeginSketch3d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The arrangement chosen for the edit results: result, then the count and the plane from 16.
    P::BeginEditSketch_results edit;
    edit.result = 1;
    edit.keyPointCount = 7;
    edit.planePoint[0] = 1.5;
    // The normal follows the three doubles of the point, so it starts at 24 + 24 = 48 and its
    // third component lies at 48 + 16 = 64.
    edit.planeNormal[2] = -1;
    std::unique_ptr<QzData> editData(P::BeginEditSketch_results::Package(0, edit));
    const Bytes editBytes = BytesOf(*editData);
    ASSERT_EQ(editBytes.size(), 72u);
    EXPECT_EQ(editBytes[8], 1);
    EXPECT_EQ(editBytes[16], 7);
    EXPECT_EQ(DoubleAt(editBytes, 24), 1.5);
    EXPECT_EQ(DoubleAt(editBytes, 64), -1);
}

TEST(QzDataProcessorTest, SketchRecordTiesMustAgree) {
    // Thirteen doubles are 104 bytes. Twelve would hold four points in 96 bytes, one byte too few
    // for the 97-byte case, which would then read past the array.
    const double points[13] = {};
    // The count is written beside the block, so the two can disagree. Four points need 4 * 24 = 96
    // bytes: 72 is refused, while one stray byte after the last whole point, 97, is accepted in
    // the 2D record. A count of -1 does not match an empty block either.
    auto spline = [&](QzWebAPI_ID operation, std::int32_t count, std::uint32_t blockBytes) {
        return Params(operation, [&](QzDataWriter& w) {
            w.WriteNumber(std::int64_t{5});
            w.WriteNumber(count);
            w.WriteBuffer(points, blockBytes);
            w.WriteNumber(std::int32_t{3});
            w.WriteRaw("\x01", 1);
        });
    };
    const char* two[] = {"g1", "g2"};
    // An empty second list is not taken as left out: against two entries in the first list, a
    // count of 0 is refused just as 1 is.
    auto constraint3d = [&](int secondCount) {
        return Params(QzWebAPI_CreateConstraint3d, [&](QzDataWriter& w) {
            w.WriteStrings(2, two);
            w.WriteStrings(secondCount, two);
            w.WriteNumber(std::int32_t{4});
            w.WriteString("10");
            w.WriteString("");
        });
    };
    struct Case {
        const char* name;
        bool parses;
        bool actual;
    };
    const Case cases[] = {
        {"2D spline, 4 points, 96 bytes", true,
         Parses<P::CreateBSpline2d_params>(spline(QzWebAPI_CreateBSpline2d, 4, 96))},
        {"2D spline, 4 points, 72 bytes", false,
         Parses<P::CreateBSpline2d_params>(spline(QzWebAPI_CreateBSpline2d, 4, 72))},
        {"2D spline, 4 points, 97 bytes", true,
         Parses<P::CreateBSpline2d_params>(spline(QzWebAPI_CreateBSpline2d, 4, 97))},
        {"2D spline, -1 points, no block", false,
         Parses<P::CreateBSpline2d_params>(spline(QzWebAPI_CreateBSpline2d, -1, 0))},
        {"3D spline, 3 points, 72 bytes", true,
         Parses<P::CreateBSpline3d_params>(spline(QzWebAPI_CreateBSpline3d, 3, 72))},
        {"3D spline, 3 points, 96 bytes", false,
         Parses<P::CreateBSpline3d_params>(spline(QzWebAPI_CreateBSpline3d, 3, 96))},
        {"3D constraint, equal counts", true,
         Parses<P::CreateConstraint3d_params>(constraint3d(2))},
        {"3D constraint, second count 1", false,
         Parses<P::CreateConstraint3d_params>(constraint3d(1))},
        {"3D constraint, second count 0", false,
         Parses<P::CreateConstraint3d_params>(constraint3d(0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.parses) << c.name;
    }

    P::CreateBSpline2d_params record;
    const double four[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    record.pointCount = 4;
    record.points = four;
    record.degree = 3;
    record.closed = true;
    std::unique_ptr<QzData> packed(P::CreateBSpline2d_params::Package(0, record));
    // Head, sketch id, count, block length 96 and its points, degree, the closed byte.
    ASSERT_EQ(packed->Size(), 12u + 8 + 4 + 4 + 96 + 4 + 1);
    // The block length starts at 12 + 8 + 4 = 24, with no padding in front of it, and 96 fits in
    // its low byte.
    EXPECT_EQ(packed->Data()[24], 96);
    EXPECT_EQ(packed->Data()[packed->Size() - 1], 1);
    QzDataReader reader(packed.get(), false);
    P::CreateBSpline2d_params parsed;
    ASSERT_TRUE(P::CreateBSpline2d_params::Parse(reader, parsed));
    EXPECT_EQ(parsed.pointCount, 4);
    // Index 7 is the second coordinate of the third point, 2 * 3 + 1, so the check reaches into
    // the middle of the block.
    EXPECT_EQ(parsed.points[7], 1);
    EXPECT_TRUE(parsed.closed);
}

// Each two-character id takes 4 bytes of length and 2 of text, which gives the two sixes in the
// expected size of 36.
TEST(QzDataProcessorTest, AnEmptyConstraintValuePacksAZeroLengthAndComesBackNull) {
    P::CreateConstraint2d_params constraint;
    constraint.firstGeometryId = "12";
    constraint.secondGeometryId = "13";
    constraint.constraintType = 2;
    constraint.valueText = "";
    std::unique_ptr<QzData> packed(P::CreateConstraint2d_params::Package(0, constraint));
    // Head, "12", "13", the type, then the value's zero length and the directory's.
    ASSERT_EQ(packed->Size(), 12u + 6 + 6 + 4 + 4 + 4);
    EXPECT_EQ((Bytes(packed->Data() + 32, packed->Data() + 36)), (Bytes{0, 0, 0, 0}));
    QzDataReader reader(packed.get(), false);
    P::CreateConstraint2d_params parsed;
    // The old text shows that Parse overwrites the field with null when the length is 0, so a
    // reused record keeps no value from before.
    parsed.valueText = "stale";
    ASSERT_TRUE(P::CreateConstraint2d_params::Parse(reader, parsed));
    EXPECT_STREQ(parsed.secondGeometryId, "13");
    EXPECT_EQ(parsed.constraintType, 2);
    EXPECT_EQ(parsed.valueText, nullptr);
}

}  // namespace
