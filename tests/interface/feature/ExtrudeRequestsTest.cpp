// The extrusion requests on real bodies and sketches: the edge cases of each request as one
// table of volumes and face counts, the bounds, the replacement of a profile body, refusals that
// leave document and partition as they were, the view directory cases, and the records with
// their replay on the part as saved before and after undo.
#include "interface/feature/QzFeatureCatalog.h"

#include "document/QzModelDocOptions.h"
#include "interface/QzDataProcessor.h"
#include "interface/QzFeature.h"
#include "interface/QzFeatureReplay.h"
#include "interface/QzRequestRecording.h"
#include "interface/sketch/SketchRequestFixture.h"
#include "kernel/QzBodyCopies.h"
#include "kernel/QzBodyIds.h"
#include "kernel/QzTopologyQueries.h"
#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/TempDirectory.h"

#include "QzModel/PK.h"

#include <Varnholt/QzWeb.h>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Runs the three extrusion requests through the exported functions and measures the bodies they
// make or change. The fixture supplies a block and sketches a disc, and turns bodies, faces and
// edges into the id texts the requests take; small wrappers pass those texts on as C arrays.
// Request values are in the document's unit, while the expected sizes are in metres. Where a test
// runs several cases on one part, the volume and replay cases undo back to the step count or state
// they started from, so that the next case meets the same block.
constexpr double kPi = std::numbers::pi;
// The sketch circle of the tests: radius 5 mm about the origin of the XY plane.
constexpr double kDiscArea = kPi * 0.005 * 0.005;

// Ids come in two forms. Faces and edges are named by their negated kernel tag, so tag 57 becomes
// "-57", while bodies, axes and sketches are named by the id of their entity.
class ExtrudeRequestsTest : public vt::SketchRequestTest {
protected:
    // The base fixture goes first, because the block is added to the part that it sets up.
    void SetUp() override {
        SketchRequestTest::SetUp();
        // 10 x 20 x 30 mm, centred on the Z axis, from z = 0 up.
        block_ = ListedBody([] { return vt::MakeBlock(0.01, 0.02, 0.03); });
    }

    // Changes how the numbers of later requests are read; the block itself keeps its size in
    // metres.
    void UseUnit(const QzUnit& unit) const { Part()->SetLengthUnit(unit); }
    std::size_t Features() const { return Part()->getValidFeatures().size(); }
    std::size_t Bodies() const { return Part()->AliveBodies().size(); }
    // Relies on the part listing its bodies in the order they were added. The list must not be
    // empty, as back() on an empty vector is undefined.
    cvBody NewestBody() const { return Part()->AliveBodies().back(); }

    // The tags are copied into a vector, so the result does not depend on the kernel's array. A
    // failed query is recorded as a test failure, but the function still returns.
    static std::vector<cvEnt> Faces(cvBody body) {
        cvEntArray<cvEnt> items;
        EXPECT_EQ(PK_BODY_ask_faces(body, items.CountOut(), items.DataOut()), PK_ERROR_no_errors);
        return {items.begin(), items.end()};
    }
    static std::vector<cvEnt> Edges(cvBody body) {
        cvEntArray<cvEnt> items;
        EXPECT_EQ(PK_BODY_ask_edges(body, items.CountOut(), items.DataOut()), PK_ERROR_no_errors);
        return {items.begin(), items.end()};
    }
    // The face of the body whose outward normal is the given axis direction.
    static std::string FaceFacing(cvBody body, double x, double y, double z) {
        for (cvEnt face : Faces(body)) {
            zRPoint3<double> point;
            zRVector3<double> normal;
            // For unit vectors a dot product above 0.999 means an angle below about 2.6 degrees,
            // enough to tell the sides of a block apart while allowing for rounding.
            if (GetFacePointAndNormal(face, point, normal) &&
                normal.Dot(zRVector3<double>(x, y, z)) > 0.999)
                return std::to_string(-face);
        }
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and an empty text goes back to the caller.
        ADD_FAILURE() << "no face facing (" << x << ", " << y << ", " << z << ")";
        return "";
    }
    // An edge of the body of the given length.
    static std::string EdgeOfLength(cvBody body, double length) {
        // The block has four edges of each length and the first match is taken. For a length of
        // 0.03 the choice does not matter for the direction line, as all four run parallel to Z.
        for (cvEnt edge : Edges(body))
            if (std::fabs(GetEdgeLength(edge) - length) < 1e-12)
                return std::to_string(-edge);
        ADD_FAILURE() << "no edge of length " << length;
        return "";
    }
    static std::string BodyId(cvBody body) { return std::to_string(QzBodyIds::UUID(body)); }
    std::string ZAxisId() const { return std::to_string(Part()->BaseRefFrame()->ZAxis()->UUID()); }

    // A sketch on the XY plane holding the circle of kDiscArea, whatever the document's unit.
    std::string DiscSketch() const {
        const std::int64_t sketch = BeginOnPlane(0);
        const double centre[2] = {0, 0};
        // The request reads the radius in the document's unit, so the 5 mm are converted first:
        // 0.005 / 0.001 gives 5 in millimetres, and 0.005 / 1 gives 0.005 in metres.
        const double radius = 0.005 / Part()->LengthUnit().ScaleToSys();
        EXPECT_NE(QzWeb_CreateCircle2d_2d(1, nullptr, centre, radius), 0);
        EXPECT_TRUE(QzWeb_EndSketch(1, nullptr, sketch, nullptr));
        return std::to_string(sketch);
    }
    // A sheet of the document: a copy of the block's top face (10 x 20 mm at z = 30 mm).
    cvBody TopSheet() const {
        // Held until the function returns, so that the sheet is made in the part's own partition.
        const PartitionSwitch restore = Part()->Partition().MakeCurrent();
        // FaceFacing answers the negated tag as text; negating it once more gives the kernel tag
        // that the sheet function takes.
        const int face = -std::stoi(FaceFacing(block_, 0, 0, 1));
        const cvBody sheet = MakeSheetBodiesFromFaces(block_, 1, &face);
        EXPECT_TRUE(Part()->AddBody(sheet));
        return sheet;
    }

    // Extrude on one of the block's faces changes this body in place, so the tag stays good
    // afterwards. Extrude3 on the same face makes a new body instead.
    cvBody block_ = 0;
};

// The z extent of a body.
std::pair<double, double> HeightRange(cvBody body) {
    Bnd_Box box;
    // The two false flags leave out the triangulation and the shape tolerance. With the tolerance
    // added, the box would be padded by an amount that matters against the 1e-7 the callers allow.
    BRepBndLib::AddOptimal(vt::ShapeOfBody(body), box, false, false);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return {z0, z1};
}

bool SawLine(const vt::LogCursor& cursor, const std::string& line) {
    return vt::Has(cursor.NewLines(), line);
}

// Owns the id texts together with the array of C pointers into them. The texts must not change
// after construction, and a copy would hold pointers into the source's strings, so it is used as a
// local that lives through one call.
struct Ids {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    explicit Ids(std::vector<std::string> given) : texts(std::move(given)) {
        for (const std::string& text : texts)
            pointers.push_back(text.c_str());
    }
    int Count() const { return static_cast<int>(pointers.size()); }
    // An empty list is passed as a null array with count 0, the form used when a sketch is the
    // whole profile.
    const char** Data() { return pointers.empty() ? nullptr : pointers.data(); }
};

// Calls as user 1. The path goes through untouched, so a test can pass null to check the refusal;
// a null directory asks for no view data.
bool Extrude(const std::string& body, std::vector<std::string> faces, const double path[3],
             const char* directory = nullptr) {
    Ids ids(std::move(faces));
    return QzWeb_Extrude(1, nullptr, body.c_str(), ids.Count(), ids.Data(), path, directory);
}
// The axis text may name an edge or a reference axis. With a distance of 0 an edge supplies its
// own length, whereas a reference axis has none to give and the request fails.
bool Extrude2(const std::string& body, std::vector<std::string> faces, const std::string& axis,
              double distance, const char* directory = nullptr) {
    Ids ids(std::move(faces));
    return QzWeb_Extrude2(1, nullptr, body.c_str(), ids.Count(), ids.Data(), axis.c_str(), distance,
                          directory);
}
// Index 0 is the start and index 1 the end. The tests use type 0 for a distance, 1 for the surface
// of a face, 2 for a face and 3 for a body; type 4 is refused. The nearest flag chooses the side
// at which a body bound stops.
struct Bounds {
    int types[2] = {0, 0};
    double distances[2] = {0, 0};
    bool nearests[2] = {false, false};
    std::string entities[2];
};
// A bound without an entity is passed as an empty text, not as null. With the default empty axis
// the direction is the normal of the first face. The entity pointers refer to the caller's bounds,
// which outlive the call.
bool Extrude3(const std::string& body, std::vector<std::string> faces, const Bounds& bounds,
              const char* directory = nullptr, const std::string& axis = "") {
    Ids ids(std::move(faces));
    const char* entities[2] = {bounds.entities[0].c_str(), bounds.entities[1].c_str()};
    return QzWeb_Extrude3(1, nullptr, body.c_str(), ids.Count(), ids.Data(), axis.c_str(),
                          bounds.types, bounds.distances, bounds.nearests, entities, directory);
}

// Only the distances are set, so both bounds keep type 0. A start of -5 and an end of 10 give a
// solid 15 units long that reaches to both sides of the profile.
Bounds Distances(double start, double end) {
    Bounds bounds;
    bounds.distances[0] = start;
    bounds.distances[1] = end;
    return bounds;
}

TEST_F(ExtrudeRequestsTest, EachRequestMakesASolidOfTheExpectedVolume) {
    const double up5[3] = {0, 0, 5};
    struct Row {
        const char* what;
        QzUnit unit;
        // The request draws its own sketch where it needs one, so it must run after the row's unit
        // has been set.
        std::function<bool()> request;
        // The body to check: the block (false) or the newest body (true).
        bool newBody;
        // In cubic metres. The disc has an area of about 7.854e-5, so 5 mm of height give about
        // 3.927e-7.
        double volume;
        // A cylinder counts three faces, two discs and the side; a block counts six, and still
        // does after its top face has moved.
        int faces;
        std::pair<double, double> heights;
        // A log line that the row must produce; for several rows it shows which branch the request
        // took, such as taking the length from the edge.
        const char* line;
    } rows[] = {
        {"path (0, 0, 5) in mm offsets the top face by 0.005",
         QzUnit::MetricMM,
         [&] { return Extrude(BodyId(block_), {FaceFacing(block_, 0, 0, 1)}, up5); },
         false,
         0.01 * 0.02 * 0.035,
         6,
         {0, 0.035},
         "\tCheck the input path: (0.00000000, 0.00000000, 5.00000000)"},
        {"path (0, 0, -5) in mm moves the top face into the block by 0.005",
         QzUnit::MetricMM,
         [&] {
             // The path points against the face's outward normal, so the block shrinks: 0.030 -
             // 0.005 = 0.025.
             const double down5[3] = {0, 0, -5};
             return Extrude(BodyId(block_), {FaceFacing(block_, 0, 0, 1)}, down5);
         },
         false,
         0.01 * 0.02 * 0.025,
         6,
         {0, 0.025},
         "\tExtrude faces successfully."},
        {"a sketch along (0, 0, 5) in mm",
         QzUnit::MetricMM,
         [&] { return Extrude(DiscSketch(), {}, up5); },
         true,
         kDiscArea * 0.005,
         3,
         {0, 0.005},
         "\tExtrude faces successfully."},
        {"Extrude2: distance 0 along an edge of 0.03 in mm",
         QzUnit::MetricMM,
         [&] { return Extrude2(DiscSketch(), {}, EdgeOfLength(block_, 0.03), 0); },
         true,
         kDiscArea * 0.03,
         3,
         {0, 0.03},
         "\tZero length is input, then take the length of the edge for extrude."},
        {"Extrude2: distance 0 along an edge of 0.03 in m",
         QzUnit::MetricM,
         [&] { return Extrude2(DiscSketch(), {}, EdgeOfLength(block_, 0.03), 0); },
         true,
         kDiscArea * 0.03,
         3,
         {0, 0.03},
         "\tZero length is input, then take the length of the edge for extrude."},
        {"Extrude2: 7 mm along the Z axis",
         QzUnit::MetricMM,
         [&] { return Extrude2(DiscSketch(), {}, ZAxisId(), 7); },
         true,
         kDiscArea * 0.007,
         3,
         {0, 0.007},
         "\tExtrude faces successfully."},
        {"Extrude2: an axis object that names nothing takes the face normal",
         QzUnit::MetricMM,
         [&] { return Extrude2(DiscSketch(), {}, "nothing", 4); },
         true,
         kDiscArea * 0.004,
         3,
         {0, 0.004},
         "\tInput invlid axis: nothing"},
        {"Extrude3: distances (-5, 10) in mm",
         QzUnit::MetricMM,
         [&] { return Extrude3(DiscSketch(), {}, Distances(-5, 10)); },
         true,
         kDiscArea * 0.015,
         3,
         {-0.005, 0.010},
         "\tStart advanced extruding."},
        {"Extrude3: distances (-5, 10) in cm",
         QzUnit::MetricCM,
         [&] { return Extrude3(DiscSketch(), {}, Distances(-5, 10)); },
         true,
         kDiscArea * 0.15,
         3,
         {-0.05, 0.10},
         "\tCheck the input distance: -5.00000000, 10.00000000"},
        {"Extrude3: the top face of the solid copied and extruded 10 mm",
         QzUnit::MetricMM,
         [&] { return Extrude3(BodyId(block_), {FaceFacing(block_, 0, 0, 1)}, Distances(0, 10)); },
         true,
         0.01 * 0.02 * 0.01,
         6,
         {0.03, 0.04},
         "\tExtrude faces successfully."},
        {"Extrude3: up to the block's top face",
         QzUnit::MetricMM,
         [&] {
             // The start stays a distance of 0 in the sketch plane, and the end is the face at z =
             // 0.03. The disc is 10 mm across and so just fits within the 10 mm width of that
             // face.
             Bounds bounds;
             bounds.types[1] = 2;
             bounds.entities[1] = FaceFacing(block_, 0, 0, 1);
             return Extrude3(DiscSketch(), {}, bounds);
         },
         true,
         kDiscArea * 0.03,
         3,
         {0, 0.03},
         "\tSet end-bound."},
        {"Extrude3: up to the surface of the block's top face",
         QzUnit::MetricMM,
         [&] {
             // Type 1 bounds by the surface that carries the face, not by the face's outline. Both
             // lie in the plane z = 0.03, so the result equals that of the row above.
             Bounds bounds;
             bounds.types[1] = 1;
             bounds.entities[1] = FaceFacing(block_, 0, 0, 1);
             return Extrude3(DiscSketch(), {}, bounds);
         },
         true,
         kDiscArea * 0.03,
         3,
         {0, 0.03},
         "\tSet end-bound."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Set before the request runs, because DiscSketch divides its radius by this unit's scale
        // and the request reads its distances in it.
        UseUnit(row.unit);
        const std::size_t features = Features();
        // Counted before the request, so the undo loop at the end of the row also takes back the
        // steps of a sketch drawn inside it.
        const std::size_t steps = Part()->UndoTransNames().size();
        vt::LogCursor cursor;
        // Fatal, because after a failed request the newest body would be some other body and the
        // checks below would measure the wrong one.
        ASSERT_TRUE(row.request()) << Joined(cursor);
        const cvBody body = row.newBody ? NewestBody() : block_;
        EXPECT_TRUE(vt::IsValidBody(body));
        EXPECT_TRUE(vt::HasVolume(body, row.volume, 1e-5));
        EXPECT_EQ(vt::BodyTopology(body).faces, row.faces);
        const auto [low, high] = HeightRange(body);
        EXPECT_NEAR(low, row.heights.first, 1e-7);
        EXPECT_NEAR(high, row.heights.second, 1e-7);
        EXPECT_TRUE(SawLine(cursor, row.line)) << Joined(cursor);
        // Just one more, even where the row also drew a sketch: the sketch adds no feature to this
        // list.
        EXPECT_EQ(Features(), features + 1);
        EXPECT_EQ(Part()->PendingFeature, nullptr);
        // Each row starts again from the block alone, its sketch undone too.
        while (Part()->UndoTransNames().size() > steps)
            ASSERT_TRUE(Part()->Undo());
    }
}

TEST_F(ExtrudeRequestsTest, UpToABodyStopsAtItsNearOrFarSide) {
    // A plate 10 mm thick whose underside lies 20 mm above the sketch.
    const cvBody plate =
        ListedBody([] { return vt::MakeBlock(0.04, 0.04, 0.01, vt::Basis(0, 0, 0.02)); });
    // The plate reaches from z = 0.02 to z = 0.03. The nearest side stops the solid at the
    // underside, giving a height of 0.02; the farthest lets it run through to the top, giving 0.02
    // + 0.01 = 0.03.
    for (const bool nearest : {true, false}) {
        SCOPED_TRACE(nearest ? "nearest" : "farthest");
        const std::size_t steps = Part()->UndoTransNames().size();
        Bounds bounds;
        // Only the end is bound by the body; the start keeps type 0 and distance 0, the sketch
        // plane.
        bounds.types[1] = 3;
        bounds.nearests[1] = nearest;
        bounds.entities[1] = BodyId(plate);
        vt::LogCursor cursor;
        ASSERT_TRUE(Extrude3(DiscSketch(), {}, bounds)) << Joined(cursor);
        const cvBody body = NewestBody();
        EXPECT_TRUE(vt::IsValidBody(body));
        const double height = nearest ? 0.02 : 0.03;
        EXPECT_TRUE(vt::HasVolume(body, kDiscArea * height, 1e-5));
        EXPECT_NEAR(HeightRange(body).second, height, 1e-7);
        while (Part()->UndoTransNames().size() > steps)
            ASSERT_TRUE(Part()->Undo());
    }
}

TEST_F(ExtrudeRequestsTest, AllFacesOfASheetAreReplacedByTheSolidAndUndoBringsTheSheetBack) {
    const cvBody sheet = TopSheet();
    const std::size_t bodies = Bodies();
    vt::LogCursor cursor;
    ASSERT_TRUE(Extrude3(BodyId(sheet), {FaceFacing(sheet, 0, 0, 1)}, Distances(0, 10)))
        << Joined(cursor);
    EXPECT_FALSE(vt::IsAlive(sheet));
    // The sheet goes and the solid comes, so the number of bodies stays the same although the
    // profile was used up.
    EXPECT_EQ(Bodies(), bodies);
    const cvBody solid = NewestBody();
    EXPECT_TRUE(vt::IsValidBody(solid));
    EXPECT_TRUE(vt::HasVolume(solid, 0.01 * 0.02 * 0.01, 1e-6));
    EXPECT_EQ(vt::BodyTopology(solid).faces, 6);

    ASSERT_TRUE(Part()->Undo());
    // The sheet comes back under the same tag, so an id taken before the extrusion names it again.
    EXPECT_TRUE(vt::IsAlive(sheet));
    EXPECT_FALSE(vt::IsAlive(solid));
    const std::vector<cvBody> alive = Part()->AliveBodies();
    // Compares the order too: the restored sheet takes its place after the block, which NewestBody
    // relies on.
    EXPECT_EQ(alive, (std::vector<cvBody>{block_, sheet}));
    // After the redo only the sheet and the body count are checked, because the solid need not
    // come back under its former tag.
    ASSERT_TRUE(Part()->Redo());
    EXPECT_FALSE(vt::IsAlive(sheet));
    EXPECT_EQ(Bodies(), bodies);
}

TEST_F(ExtrudeRequestsTest, RefusedRequestsLeaveDocumentAndPartitionAsTheyWere) {
    const double up5[3] = {0, 0, 5};
    const double none[3] = {0, 0, 0};
    const std::string top = FaceFacing(block_, 0, 0, 1);
    // The sketch, the sheet and the ball are made before the rows. Made inside a row they would
    // change the document, and the comparison around the request would fail.
    const std::string disc = DiscSketch();
    const cvBody sheet = TopSheet();
    // Asked before the rows: the first question for a face's surface makes its geometry entity.
    const std::string sheetFace = FaceFacing(sheet, 0, 0, 1);
    // The distances are ones that would make a solid, so the type alone causes the refusal.
    Bounds fourth = Distances(0, 10);
    fourth.types[0] = 4;
    Bounds endFourth = Distances(0, 10);
    endFourth.types[1] = 4;
    // The id is a valid one but names a body, while type 2 asks for a face.
    Bounds faceNamedByABody = Distances(0, 10);
    faceNamedByABody.types[1] = 2;
    faceNamedByABody.entities[1] = BodyId(block_);
    const int types[2] = {0, 0};
    const double distances[2] = {0, 10};
    const bool nearests[2] = {false, false};
    const char* entities[2] = {"", ""};
    const char* faceIds[1] = {top.c_str()};
    const std::string block = BodyId(block_);
    // Nulls one array at a time, 0 for types, 1 for distances, 2 for nearest flags and 3 for
    // entities. The other three stay valid, so the message must come from the one left out.
    auto nullArrays = [&](int which) {
        return QzWeb_Extrude3(1, nullptr, block.c_str(), 1, faceIds, "",
                              which == 0 ? nullptr : types, which == 1 ? nullptr : distances,
                              which == 2 ? nullptr : nearests, which == 3 ? nullptr : entities,
                              nullptr);
    };
    // A body without edges: the profile has no reference line.
    const cvBody ball = ListedBody([] {
        PK_SPHERE_sf_t form{};
        // Centred at z = 0.1 with a radius of 0.004, the ball starts at z = 0.096, well clear of
        // the block that ends at 0.03.
        form.basis_set = vt::Basis(0, 0, 0.1);
        form.radius = 0.004;
        PK_SPHERE_t surface = 0;
        PK_BODY_t body = 0;
        PK_SPHERE_create(&form, &surface);
        PK_SPHERE_make_solid_body(surface, &body);
        return body;
    });
    struct Row {
        const char* what;
        std::function<bool()> request;
        // Looked for anywhere in the joined log, not compared with a whole line.
        const char* line;
        // Whether the request opens its transaction.
        bool opensTransaction;
    } rows[] = {
        {"Extrude: no active document",
         [&] { return QzWeb_Extrude(9, nullptr, block.c_str(), 1, faceIds, up5, nullptr); },
         "\tNo active document is found.", false},
        {"Extrude2: no active document",
         [&] { return QzWeb_Extrude2(9, nullptr, block.c_str(), 1, faceIds, "", 5, nullptr); },
         "\tNo active document is found.", false},
        {"Extrude3: no active document",
         [&] {
             // User 9 has no document here, so the request ends before it opens a transaction.
             return QzWeb_Extrude3(9, nullptr, block.c_str(), 1, faceIds, "", types, distances,
                                   nearests, entities, nullptr);
         },
         "\tNo active document is found.", false},
        {"Extrude: a body that names nothing", [&] { return Extrude("nothing", {}, up5); },
         "\tInvalid body id.", true},
        {"Extrude3: a body that names nothing",
         [&] { return Extrude3("nothing", {}, Distances(0, 10)); }, "\tInvalid body id.", true},
        {"Extrude: a null path", [&] { return Extrude(block, {top}, nullptr); },
         "The input path is null for n = 3.", false},
        {"Extrude: zero path without a valid face", [&] { return Extrude(block, {"-1"}, none); },
         "\tFailed to get the normal of the first face as extrude-direction.", true},
        {"Extrude3: zero direction without a valid face",
         [&] { return Extrude3(block, {"-1"}, Distances(0, 10)); },
         "\tFailed to get the normal of the first face as extrude-direction.", true},
        {"Extrude: path (0, 0, 0) on the top face", [&] { return Extrude(block, {top}, none); },
         "\tFailed to extrude faces.", true},
        {"Extrude: a sketch along (0, 0, 0)", [&] { return Extrude(disc, {}, none); },
         "\tFailed to extrude faces.", true},
        {"Extrude2: distance 0 along a reference axis",
         [&] { return Extrude2(disc, {}, ZAxisId(), 0); }, "\tFailed to extrude faces.", true},
        {"Extrude3: start bound of type 4", [&] { return Extrude3(disc, {}, fourth); },
         "\tWrong start bound entity input.", true},
        {"Extrude3: end bound of type 4", [&] { return Extrude3(block, {top}, endFourth); },
         "\tWrong end bound entity input.", true},
        {"Extrude3: a face bound named by a body",
         [&] { return Extrude3(disc, {}, faceNamedByABody); }, "\tWrong end bound entity input.",
         true},
        {"Extrude3: distances (0, 0) make nothing",
         [&] { return Extrude3(disc, {}, Distances(0, 0)); }, "\tExtrude faces failed.", true},
        // The whole sheet is the profile: it stays when nothing replaces it.
        {"Extrude3: all faces of a sheet, extrusion refused",
         [&] { return Extrude3(BodyId(sheet), {sheetFace}, Distances(0, 0)); },
         "\tExtrude faces failed.", true},
        {"Extrude3: a profile body without edges",
         [&] {
             // A sphere has a single face, so this one face is the whole profile.
             return Extrude3(BodyId(ball), {std::to_string(-Faces(ball)[0])}, Distances(0, 10));
         },
         "\tExtrude faces failed.", true},
        {"Extrude3: null bound types", [&] { return nullArrays(0); },
         "The input boundTypes is null for n = 2.", false},
        {"Extrude3: null bound distances", [&] { return nullArrays(1); },
         "The input boundDistances is null for n = 2.", false},
        {"Extrude3: null nearest flags", [&] { return nullArrays(2); },
         "The input boundNearests is null for n = 2.", false},
        {"Extrude3: null bound entities", [&] { return nullArrays(3); },
         "The input boundEntitiesIds is null for n = 2.", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        vt::LogCursor cursor;
        // The request runs once, inside both comparisons, so one call is checked against the
        // document as well as the kernel partition.
        EXPECT_DOCUMENT_UNCHANGED(*Part(), EXPECT_PARTITION_UNCHANGED(Part()->Partition().Tag(),
                                                                      EXPECT_FALSE(row.request())));
        EXPECT_EQ(Part()->PendingFeature, nullptr);
        const std::string lines = Joined(cursor);
        EXPECT_NE(lines.find(row.line), std::string::npos) << lines;
        // Null arrays and a missing document are refused before a transaction opens. Unusable ids
        // and impossible shapes are found only inside it, so those rows also show that the
        // transaction is rolled back without a trace.
        EXPECT_EQ(lines.find("Open transaction") != std::string::npos, row.opensTransaction)
            << lines;
        // No body made from the sketch stays behind.
        EXPECT_EQ(lines.find("Extrude faces successfully."), std::string::npos) << lines;
    }
}

TEST_F(ExtrudeRequestsTest, TheViewDirectoryIsWrittenSkippedOrItsFailureReported) {
    const double up5[3] = {0, 0, 5};
    vt::TempDirectory folder;
    const std::string views = (folder / "views").string();
    // A folder below a plain file cannot be made.
    const std::string blocked = (folder.writeFile("plain", "x") / "views").string();
    struct Row {
        const char* what;
        std::function<bool(const char*)> request;
    } rows[] = {
        {"Extrude",
         [&](const char* dir) {
             // Draws a new sketch on each call, so the three calls of a row do not share a
             // profile.
             return Extrude(DiscSketch(), {}, up5, dir);
         }},
        {"Extrude2 with an axis object that names nothing",
         [&](const char* dir) {
             return Extrude2(DiscSketch(), {}, "nothing", 5, dir);
         }},
        {"Extrude3",
         [&](const char* dir) {
             return Extrude3(DiscSketch(), {}, Distances(0, 5), dir);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // No directory: true, and nothing written.
        const std::size_t features = Features();
        EXPECT_TRUE(row.request(nullptr));
        EXPECT_EQ(Features(), features + 1);
        // The view files go into a subfolder named "0", as the checks below show, so its absence
        // here means that nothing was written beside them.
        EXPECT_FALSE(std::filesystem::exists(folder / "0"));

        // Removes what the previous row wrote, so the files found below come from this row. In the
        // first row the folder does not exist yet, which remove_all accepts.
        std::filesystem::remove_all(views);
        EXPECT_TRUE(row.request(views.c_str()));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "views" / "0" / "model.js"));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "views" / "0" / "geom.bin"));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "views" / "Configurations.json"));

        // A refresh that fails answers false and keeps body, feature and undo entry.
        const std::size_t bodies = Bodies();
        const std::size_t steps = Part()->UndoTransNames().size();
        vt::LogCursor cursor;
        // The view data is written after the solid is complete, so false here does not mean that
        // the model is unchanged. A caller who repeats the request would get a second solid.
        EXPECT_FALSE(row.request(blocked.c_str()));
        EXPECT_TRUE(SawLine(cursor, "\tExtrude faces successfully.")) << Joined(cursor);
        EXPECT_EQ(Bodies(), bodies + 1);
        // Counted from the start of the row: one feature each for the call without a directory,
        // the one that wrote files and the one whose refresh failed.
        EXPECT_EQ(Features(), features + 3);
        // Fatal, because back() on the next line needs a list that is not empty.
        ASSERT_GT(Part()->UndoTransNames().size(), steps);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(Part()->UndoTransNames().back().rfind("Make Extrusion", 0), 0u);
        EXPECT_TRUE(vt::IsValidBody(NewestBody()));
    }
}

// A record's text; an empty one reads back as null.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

// The record of the newest feature parsed as R, handed to check while its texts live.
template <class R, class Check>
void CheckNewestRecord(QzModelDoc* document, Check check) {
    // A fatal assertion in here leaves only this helper, not the test that called it; the test
    // goes on with its next request.
    const std::vector<QzFeature*> features = document->getValidFeatures();
    ASSERT_FALSE(features.empty());
    QzDataReader reader(features.back()->Request(), false);
    R record;
    ASSERT_TRUE(R::Parse(reader, record));
    check(record);
}

TEST_F(ExtrudeRequestsTest, RecordsHoldTheCallersValuesAsPersistentAddresses) {
    UseUnit(QzUnit::MetricMM);
    const std::string top = FaceFacing(block_, 0, 0, 1);
    // Found before the first request. That request raises the top by 2.5 mm, after which the
    // upright edges measure 32.5 mm and a search for 0.03 would find none.
    const std::string edge = EdgeOfLength(block_, 0.03);
    // Turns one id into the text under which a record stores the entity, by asking for a list of
    // one and taking its first entry.
    const auto address = [&](const std::string& id) {
        const char* ids[1] = {id.c_str()};
        return MakeEntityIndexStrings(Part(), 1, ids, nullptr, nullptr).front();
    };
    // Taken before the block changes. The second request is expected to record the same face text,
    // although the first has already moved that face.
    const std::string body = address(BodyId(block_)), face = address(top), axis = address(edge);
    ASSERT_FALSE(face.empty());
    ASSERT_FALSE(axis.empty());

    const double path[3] = {0, 0, 2.5};
    ASSERT_TRUE(Extrude(BodyId(block_), {top}, path, nullptr));
    CheckNewestRecord<QzDataProcessor::Extrude_params>(Part(), [&](const auto& record) {
        EXPECT_EQ(record.operation, QzWebAPI_Extrude);
        EXPECT_EQ(record.userId, 1u);
        EXPECT_STREQ(record.bodyId, body.c_str());
        ASSERT_EQ(record.profileCount, 1);
        EXPECT_STREQ(record.profileIds[0], face.c_str());
        // The value is the caller's 2.5 in millimetres, not 0.0025. It is stored unconverted, so
        // an exact comparison of doubles is right here.
        EXPECT_EQ(record.pathVector[2], 2.5);
        EXPECT_EQ(Text(record.viewDataDirectory), "");
        EXPECT_STREQ(Part()->getValidFeatures().back()->Name().c_str(), "Extrude");
    });
    ASSERT_TRUE(Extrude2(BodyId(block_), {top}, edge, 1.5, nullptr));
    CheckNewestRecord<QzDataProcessor::Extrude2_params>(Part(), [&](const auto& record) {
        EXPECT_EQ(record.operation, QzWebAPI_Extrude2);
        EXPECT_STREQ(record.profileIds[0], face.c_str());
        EXPECT_STREQ(record.axisId, axis.c_str());
        EXPECT_EQ(record.value, 1.5);
        // One feature, of the variant itself.
        EXPECT_EQ(Part()->getValidFeatures().back()->APIid(), QzWebAPI_Extrude2);
    });
    // Mixes a distance at the start with a face at the end, so that a swap of the two entries in
    // the record would show.
    Bounds bounds = Distances(-1, 2);
    bounds.types[1] = 2;
    bounds.nearests[1] = true;
    bounds.entities[1] = top;
    const std::string disc = DiscSketch();
    ASSERT_TRUE(Extrude3(disc, {}, bounds, nullptr, ZAxisId()));
    CheckNewestRecord<QzDataProcessor::Extrude3_params>(Part(), [&](const auto& record) {
        EXPECT_EQ(record.operation, QzWebAPI_Extrude3);
        EXPECT_STREQ(record.bodyId, address(disc).c_str());
        EXPECT_EQ(record.profileCount, 0);
        EXPECT_STREQ(record.axisId, address(ZAxisId()).c_str());
        EXPECT_EQ(record.boundTypes[0], 0);
        EXPECT_EQ(record.boundTypes[1], 2);
        EXPECT_EQ(record.boundDistances[0], -1);
        EXPECT_EQ(record.boundDistances[1], 2);
        EXPECT_FALSE(record.boundNearest[0]);
        EXPECT_TRUE(record.boundNearest[1]);
        // Two entries always: none named for the distance bound.
        EXPECT_EQ(Text(record.boundEntityIds[0]), "");
        EXPECT_FALSE(Text(record.boundEntityIds[1]).empty());
        EXPECT_STREQ(Part()->getValidFeatures().back()->Name().c_str(), "Extrude_Adv");
    });
}

// Replays a copy of the feature while the document replays; answers the request's result.
std::int64_t Replay(QzModelDoc* document, const QzFeature& feature) {
    // Receives the outcome of the replayed call; the tests take any value other than 0 as success.
    QzReplayContext context;
    // Must stand while the call runs: the document counts as replaying until this scope ends, and
    // the replayed call then adds no feature of its own.
    const QzReplayingFeatureScope replaying(document);
    ReplayApiCall(feature.Request(), context);
    return context.result;
}

TEST_F(ExtrudeRequestsTest, EachRecordReplaysOnThePartAsSavedBeforeTheRequest) {
    vt::TempDirectory folder;
    const std::string path = (folder / "before.qzdoc").string();
    std::string error;
    const std::string top = FaceFacing(block_, 0, 0, 1);
    const std::string edge = EdgeOfLength(block_, 0.03);
    // Saved before any request, so each reopened copy holds the plain block that the records refer
    // to.
    ASSERT_TRUE(Part()->SaveDocument(path, QzModelDocSaveModel_EmbedUnsaved, error)) << error;

    const double up5[3] = {0, 0, 5};
    Bounds bounds = Distances(-2, 4);
    const std::function<bool()> requests[] = {
        [&] { return Extrude(BodyId(block_), {top}, up5); },
        [&] { return Extrude2(BodyId(block_), {top}, edge, 0); },
        [&] { return Extrude3(BodyId(block_), {top}, bounds); },
    };
    for (const auto& request : requests) {
        const std::size_t steps = Part()->UndoTransNames().size();
        ASSERT_TRUE(request());
        // A copy, because the undo below takes the feature off the part before it is replayed.
        const QzFeature feature(*Part()->getValidFeatures().back());
        SCOPED_TRACE(GetAPIString(feature.APIid()));
        const std::vector<cvBody> made = Part()->AliveBodies();
        // Summed over all bodies, because Extrude and Extrude2 change the block itself while
        // Extrude3 adds a body next to it. One total covers both cases.
        double volume = 0;
        for (cvBody body : made)
            volume += vt::ShapeVolume(vt::ShapeOfBody(body));
        while (Part()->UndoTransNames().size() > steps)
            ASSERT_TRUE(Part()->Undo());

        // Kept so that the part can be made active again at the end of the pass.
        QzModelDoc* before = Part();
        QzModelDoc* reopened = QzModelDoc::OpenDocument(path, error);
        ASSERT_NE(reopened, nullptr) << error;
        // The reopened document must be the active one before the replay, as the recorded request
        // works on its user's active document. The persistent addresses in the record then find
        // their entities in this copy.
        Activate(reopened);
        vt::LogCursor cursor;
        EXPECT_NE(Replay(reopened, feature), 0) << Joined(cursor);
        // The variant replays itself, its core inside it.
        EXPECT_TRUE(SawLine(
            cursor,
            std::string(GetAPIString(feature.APIid())).replace(0, 4, "QzWeb_") + ": Start ..."));
        EXPECT_TRUE(reopened->getValidFeatures().empty());
        double replayed = 0;
        for (cvBody body : reopened->AliveBodies()) {
            EXPECT_TRUE(vt::IsValidBody(body));
            replayed += vt::ShapeVolume(vt::ShapeOfBody(body));
        }
        // The tolerance scales with the volume, one part in a million, since an absolute one would
        // mean little for volumes this small.
        EXPECT_NEAR(replayed, volume, volume * 1e-6);
        // The next request names the block of the first part, so that part has to be active again.
        Activate(before);
    }
}

TEST_F(ExtrudeRequestsTest, SketchExtrusionsReplayOnThePartAfterUndo) {
    const double up5[3] = {0, 0, 5};
    // One sketch serves all three requests. It is drawn before the loop, so the undo steps inside
    // never take it away and its pointer stays usable.
    const std::string disc = DiscSketch();
    const std::function<bool()> requests[] = {
        [&] { return Extrude(disc, {}, up5); },
        [&] { return Extrude2(disc, {}, EdgeOfLength(block_, 0.03), 0); },
        [&] { return Extrude3(disc, {}, Distances(-5, 10)); },
    };
    // In the order of the requests. The distances are in millimetres: 5 gives 0.005, the edge
    // supplies 0.03, and -5 to 10 spans 0.015.
    const double volumes[] = {kDiscArea * 0.005, kDiscArea * 0.03, kDiscArea * 0.015};
    QzSketchBase* sketch = static_cast<QzSketchBase*>(QzModeler::GetQzEntity(std::stoll(disc)));
    for (std::size_t i = 0; i < std::size(requests); ++i) {
        ASSERT_TRUE(requests[i]());
        // Extruding a sketch hides it, and that change belongs to the same undo step as the solid.
        EXPECT_FALSE(sketch->Visible());
        const QzFeature feature(*Part()->getValidFeatures().back());
        SCOPED_TRACE(GetAPIString(feature.APIid()));
        // Counted with the solid in place, so the undo must give one body less and the replay the
        // same number again.
        const std::size_t bodies = Bodies();
        ASSERT_TRUE(Part()->Undo());
        // The sketch is shown again and its body gone.
        EXPECT_TRUE(sketch->Visible());
        EXPECT_EQ(Bodies(), bodies - 1);
        EXPECT_NE(Replay(Part(), feature), 0);
        EXPECT_EQ(Bodies(), bodies);
        EXPECT_TRUE(vt::IsValidBody(NewestBody()));
        EXPECT_TRUE(vt::HasVolume(NewestBody(), volumes[i], 1e-5));
        // The replay leaves an undo step of its own. Taking it back removes the solid and lets the
        // next request start from the sketch alone.
        ASSERT_TRUE(Part()->Undo());
    }
}

}  // namespace
