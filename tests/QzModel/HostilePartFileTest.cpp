// Hand-made hostile part files, each with a correct checksum: shape data that would crash,
// stall or exhaust OpenCASCADE's readers, shapes that are invalid once read, and paths that are
// not regular files. Each is refused, adds nothing, prints nothing, and the next receive works.
#include "PKHelpers.h"
#include "support/NothingChanged.h"
#include "support/ShapeFactory.h"

#include "RecordCodec.h"
#include "support/TempDirectory.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <Geom_Line.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace vt;

namespace {

// The sections of text shape data; each row replaces one. The default is one lone vertex.
struct TextSections {
    std::string curves2d = "0\n";
    std::string curves = "0\n";
    std::string polygons = "0\n";
    std::string surfaces = "0\n";
    std::string triangulations = "0\n";
};

std::string TextShape(const TextSections& s) {
    return "\nCASCADE Topology V3, (c) Open Cascade\nLocations 0\nCurve2ds " + s.curves2d +
           "Curves " + s.curves + "Polygon3D " + s.polygons + "PolygonOnTriangulations 0\n" +
           "Surfaces " + s.surfaces + "Triangulations " + s.triangulations +
           "\nTShapes 1\nVe\n1e-07\n0 0 0\n0 0\n\n0101101\n*\n\n+1 0 \n";
}

// Binary shape data is written field by field.
struct Binary {
    std::string bytes;
    Binary& Text(const std::string& text) {
        bytes += text;
        return *this;
    }
    Binary& Byte(int value) {
        bytes += static_cast<char>(value);
        return *this;
    }
    Binary& Int(std::int32_t value) {
        bytes.append(reinterpret_cast<const char*>(&value), 4);
        return *this;
    }
    Binary& Real(double value) {
        bytes.append(reinterpret_cast<const char*>(&value), 8);
        return *this;
    }
};

// Binary shape data of one vertex with the root's orientation byte, after the given geometry
// tables ("Curve2ds N\n" and its items, ...).
std::string BinaryShape(const std::string& tables, int rootOrientation = 0) {
    Binary b;
    b.Text("\nOpen CASCADE Topology V4, (c) Open Cascade\nLocations 0\n").Text(tables);
    b.Text("\nTShapes 1\n").Byte(7).Real(1e-7).Real(0).Real(0).Real(0).Byte(0);
    for (int flag = 0; flag < 7; ++flag)
        b.Byte(flag == 2 ? 1 : 0);
    b.Text("*").Byte(rootOrientation).Int(1).Int(0);
    return b.bytes;
}

std::string EmptyBinaryTables() {
    return "Curve2ds 0\nCurves 0\nPolygon3D 0\nPolygonOnTriangulations 0\nSurfaces 0\n"
           "Triangulations 0\n";
}

// An edge whose end vertex lies far from its line: it reads, but is not a valid shape.
std::string InvalidEdge(bool text) {
    BRep_Builder builder;
    TopoDS_Edge bad;
    builder.MakeEdge(bad, new Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 1e-7);
    TopoDS_Vertex start, end;
    builder.MakeVertex(start, gp_Pnt(0, 0, 0), 1e-7);
    builder.MakeVertex(end, gp_Pnt(5, 5, 5), 1e-7);
    builder.Add(bad, start.Oriented(TopAbs_FORWARD));
    builder.Add(bad, end.Oriented(TopAbs_REVERSED));
    builder.Range(bad, 0, 10);
    return qzmodel::ShapeData(bad, text);
}

// A part file holding one body record (tag 1) with the given shape data and a point record
// (tag 2), listing `part` as its part, checksum and all.
std::string PartWithShape(const std::string& shape, bool text, int part = 1) {
    qzmodel::Encoder content(text);
    content.Int(0);  // attribute definitions
    content.Int(2);  // records
    content.Int(1);  // tag
    content.Int(PK_CLASS_body);
    content.Int(0);  // owning body
    content.Int(0);  // attributes
    content.Int(2);  // the body payload
    content.Int(PK_BODY_type_solid_c);
    content.Bytes(shape);
    content.Int(0);  // bindings
    content.Int(2);  // tag
    content.Int(PK_CLASS_point);
    content.Int(0);
    content.Int(0);
    content.Int(0);  // no payload
    content.Int(1);  // parts
    content.Int(part);
    return qzmodel::FramePartFile(content.bytes(), text);
}

struct HostileCase {
    const char* name;
    bool text;
    std::string shape;
    int part = 1;
};

std::vector<HostileCase> HostileCases() {
    std::vector<HostileCase> cases;
    auto text = [&](const char* name, TextSections sections) {
        cases.push_back({name, true, TextShape(sections)});
    };
    TextSections s;
    s.curves = "1\n8 0 1\n99 0 0 0 1 0 0\n";
    text("TrimmedCurveOfUnknownBasis", s);
    s = {};
    s.surfaces = "1\n10 0 1 0 1\n99 0\n";
    text("TrimmedSurfaceOfUnknownBasis", s);
    s = {};
    s.surfaces = "1\n11 1\n99 0\n";
    text("OffsetSurfaceOfUnknownBasis", s);
    s = {};
    s.surfaces = "1\n6 0 0 1\n99 0\n";
    text("ExtrusionOfUnknownBasis", s);
    s = {};
    s.curves2d = "1\n9 1\n99 0\n";
    text("OffsetCurve2dOfUnknownBasis", s);
    s = {};
    s.curves = "1\n8 0 1\n1 0 0 0 0 0 0\n";
    text("TrimmedCurveOfBasisThatFailsToConstruct", s);
    s = {};
    s.curves2d = "999999999\n1 0 0 1 0\n";
    text("Curve2dCountNearOneBillion", s);
    s = {};
    s.curves = "1\n7 0 0 1 999999999 2\n0 0 0\n";
    text("BSplinePoleCountNearOneBillion", s);
    s = {};
    s.polygons = "1\n999999999 0\n0.1\n1 2 3\n";
    text("PolygonNodeCountNearOneBillion", s);
    s = {};
    s.triangulations = "1\n999999999 1 0 0.1\n0 0 0\n";
    text("TriangulationNodeCountNearOneBillion", s);
    cases.push_back({"TextInvalidShape", true, InvalidEdge(true)});

    cases.push_back({"OrientationOutsideTable", false, BinaryShape(EmptyBinaryTables(), 7)});
    cases.push_back(
        {"BinaryCurve2dCountNearOneBillion", false,
         BinaryShape(Binary().Text("Curve2ds 999999999\n").Byte(1).Real(0).Real(0).bytes)});
    cases.push_back({"BinaryBSplinePoleCountNearOneBillion", false,
                     BinaryShape(Binary()
                                     .Text("Curve2ds 0\nCurves 1\n")
                                     .Byte(7)
                                     .Byte(0)
                                     .Byte(0)
                                     .Byte(1)
                                     .Byte(0)
                                     .Int(999999999)
                                     .Int(2)
                                     .bytes)});
    cases.push_back({"BinaryTriangulationNodeCountNearOneBillion", false,
                     BinaryShape("Curve2ds 0\nCurves 0\nPolygon3D 0\nPolygonOnTriangulations 0\n"
                                 "Surfaces 0\nTriangulations 1\n" +
                                 Binary().Int(999999999).Int(1).Byte(0).Real(0.1).bytes)});
    cases.push_back({"BinaryInvalidShape", false, InvalidEdge(false)});
    // Found by fuzzing: a part list naming an entity that is not a part could not be saved.
    for (bool form : {true, false})
        cases.push_back({form ? "PartListNamesAPoint" : "BinaryPartListNamesAPoint", form,
                         form ? TextShape({}) : BinaryShape(EmptyBinaryTables()), 2});
    return cases;
}

class HostilePartFileTest : public LayerSessionTest,
                            public ::testing::WithParamInterface<HostileCase> {
protected:
    static PK_PARTITION_t Partition() {
        PK_PARTITION_t partition = 0;
        PK_SESSION_ask_curr_partition(&partition);
        return partition;
    }

    static PK_PART_receive_o_t Options(bool text) {
        PK_PART_receive_o_t options;
        options.transmit_format = text ? PK_transmit_format_text_c : PK_transmit_format_binary_c;
        return options;
    }

    PK_ERROR_code_t Receive(const std::string& path, bool text, int* n = nullptr) {
        PK_PART_receive_o_t options = Options(text);
        int count = 0;
        PK_PART_t* parts = nullptr;
        PK_ERROR_code_t code = PK_PART_receive(path.c_str(), &options, &count, &parts);
        PK_MEMORY_free(parts);
        if (n)
            *n = count;
        return code;
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = folder.path().string() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A good part file of the same form, to show that the next call works.
    void ExpectNextReceiveWorks(bool text) {
        PK_BODY_t block = MakeBlock(1, 2, 3);
        PK_PART_transmit_o_t options;
        options.transmit_format = Options(text).transmit_format;
        std::string key = folder.path().string() + "/good";
        ASSERT_EQ(PK_PART_transmit(1, &block, key.c_str(), &options), PK_ERROR_no_errors);
        int n = 0;
        EXPECT_EQ(Receive(key + (text ? ".x_t" : ".x_b"), text, &n), PK_ERROR_no_errors);
        EXPECT_EQ(n, 1);
    }

    vt::TempDirectory folder;
};

TEST_P(HostilePartFileTest, IsRefusedAsCorruptAddingNothing) {
    const HostileCase& hostile = GetParam();
    std::string path = Write("hostile", PartWithShape(hostile.shape, hostile.text, hostile.part));
    ::testing::internal::CaptureStdout();
    EXPECT_PARTITION_UNCHANGED(Partition(),
                               EXPECT_EQ(Receive(path, hostile.text), PK_ERROR_corrupt_file));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "OpenCASCADE printed to stdout";
    ExpectNextReceiveWorks(hostile.text);
}

INSTANTIATE_TEST_SUITE_P(FaultClasses, HostilePartFileTest, ::testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same builders give a file that is received, so the refusals above are the scan's.
TEST_F(HostilePartFileTest, TheLoneVertexTheRowsStartFromIsReceived) {
    for (bool text : {true, false}) {
        std::string shape = text ? TextShape({}) : BinaryShape(EmptyBinaryTables());
        std::string path = Write("vertex", PartWithShape(shape, text));
        int n = 0;
        EXPECT_EQ(Receive(path, text, &n), PK_ERROR_no_errors) << (text ? "text" : "binary");
        EXPECT_EQ(n, 1);
    }
}

// A device or a FIFO is not read: no endless read of /dev/zero, no wait for a writer.
TEST_F(HostilePartFileTest, PathsThatAreNotRegularFilesAreRefused) {
    std::string fifo = folder.path().string() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), fifo, folder.path().string()}) {
        EXPECT_PARTITION_UNCHANGED(Partition(), EXPECT_EQ(Receive(path, true), PK_ERROR_file_access)
                                                    << path);
    }
    ExpectNextReceiveWorks(true);
}

}  // namespace
