// Sweeps and spins of faces and bodies, the nearest vertex of a path, and sweeps of a profile
// along a path: the bodies they make, the accepted statuses, the option block, the start vertex
// rules, and refusals that leave the partition (or the document) as it was.
#include "kernel/QzCurveBodies.h"
#include "kernel/QzModeler.h"
#include "kernel/QzSweeps.h"

#include "document/QzPart.h"

#include "support/DocumentImage.h"
#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"
#include "support/ShapeFactory.h"
#include "support/TempDirectory.h"

#include "SeriousKernelErrors.h"
#include "TrimmedCurveLists.h"

#include "QzModel/QzModelLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vt::CurveList;
using vt::P3;
using vt::V3;

// The static helpers wrap kernel questions and body making so that the tests read as tables. The
// partition_ used by the nothing-changed checks comes from the base class.
class SweepsTest : public vt::EngineSessionTest {
protected:
    // Takes any kernel question of this shape, for faces, vertices or regions, and turns its array
    // into a vector. The error code is dropped: a question that fails and leaves its outputs alone
    // gives an empty list.
    static std::vector<PK_ENTITY_t> Ask(PK_ERROR_code_t (*ask)(PK_BODY_t, int*, PK_ENTITY_t**),
                                        PK_BODY_t body) {
        int n = 0;
        PK_ENTITY_t* tags = nullptr;
        ask(body, &n, &tags);
        // The tags are copied before the kernel's array is freed. The lower bound of 0 keeps a
        // negative count from forming a backwards range.
        std::vector<PK_ENTITY_t> list(tags, tags + std::max(n, 0));
        PK_MEMORY_free(tags);
        return list;
    }

    // The face of the body whose box lies at the coordinate's far end (axis 0, 1, 2).
    static PK_FACE_t FaceAtMaximum(PK_BODY_t body, int axis) {
        PK_FACE_t found = 0;
        double best = -1e300;
        for (PK_FACE_t face : Ask(PK_BODY_ask_faces, body)) {
            PK_BOX_t box;
            PK_TOPOL_find_box(face, &box);
            // The first three box coordinates are the minimum corner, so this looks for the
            // largest minimum. For axis 2 of a block of height 10, the side faces start at z = 0
            // and only the top face starts at 10; comparing maxima would tie them.
            if (box.coord[axis] > best) {
                best = box.coord[axis];
                found = face;
            }
        }
        return found;
    }

    static cvBody Sheet(const CurveList& curves) {
        const cvBody sheet = QzModeler::CreateSheetFromSketch(curves, 1e-6);
        EXPECT_NE(sheet, 0);
        return sheet;
    }

    static cvBody Wire(const CurveList& curves) {
        const cvBody wire = MakeWireBodyFromCurves(curves, false, nullptr, nullptr, 1e-6);
        EXPECT_NE(wire, 0);
        return wire;
    }

    // A disc of the radius about the centre, in the plane through it normal to `normal`.
    static cvBody Disc(const P3& centre, const V3& x, const V3& y, double radius) {
        // The temporary list lives until the end of the whole expression, so its curves are still
        // there while the sheet is made.
        return Sheet(std::move(CurveList().Circle(centre, x, y, radius)));
    }

    // The journal lines written while `run` runs.
    static std::string Journaled(const std::function<void()>& run) {
        vt::TempDirectory folder;
        const std::string path = (folder / "sweep.journal").string();
        const std::u16string wide(path.begin(), path.end());
        EXPECT_NE(InitializeQzModelLog(wide.c_str()), 0);
        run();
        // The journal has to be closed before it is read back, and the temporary folder is still
        // in scope at that point.
        CloseQzModelLog();
        return vt::TempDirectory::readFile(path);
    }
};

TEST_F(SweepsTest, RepairedStatusCountsAsSuccessLikeTheValidOne) {
    // Both values have to be good: a sweep that reports ok together with an error code is a
    // failure, and so is a clean error code with the failed status or with 0.
    const struct {
        PK_ERROR_code_t code;
        PK_sweep_status_t status;
        bool success;
    } cases[] = {
        {PK_ERROR_no_errors, PK_sweep_status_ok_c, true},
        {PK_ERROR_no_errors, PK_sweep_status_repaired_c, true},
        {PK_ERROR_no_errors, PK_sweep_status_failed_c, false},
        {PK_ERROR_no_errors, 0, false},
        {PK_ERROR_modelling_failed, PK_sweep_status_ok_c, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSweepSuccess(c.code, c.status), c.success) << c.code << " " << c.status;
}

TEST_F(SweepsTest, SweepsAndSpinsMakeTheBodiesOfTheirMotion) {
    const struct {
        const char* name;
        std::function<PK_BODY_t()> run;  // the body that should have grown
        double volume;
    } cases[] = {
        {"top face of a cube swept up by 5",
         [] {
             const PK_BODY_t cube = vt::MakeBlock(10, 10, 10);
             const PK_FACE_t top = FaceAtMaximum(cube, 2);
             const double path[3] = {0, 0, 5};
             // The sweep changes the cube in place, so the tag held from before is the one
             // returned. The volume becomes 10 * 10 * (10 + 5) = 1500.
             EXPECT_TRUE(SweepFaces(nullptr, 1, &top, path));
             return cube;
         },
         1500.0},
        {"square sheet swept into a slab",
         [] {
             const PK_BODY_t sheet = Sheet(vt::Square(0, 0, 2));
             const double path[3] = {0, 0, 3};
             // A sheet turns into a solid under its own tag: 2 * 2 * 3 = 12.
             EXPECT_TRUE(SweepBody(sheet, path));
             return sheet;
         },
         12.0},
        {"side face of a block spun outwards by a quarter turn",
         [] {
             const PK_BODY_t block = vt::MakeBlock(2, 2, 2);
             const PK_FACE_t side = FaceAtMaximum(block, 0);
             // The block spans x -1 to 1 and stands on z = 0, so this axis runs along the bottom
             // edge of the side face. A positive turn about Y carries Z towards X, away from the
             // block, and adds a quarter cylinder of radius 2 and length 2: pi * 4 / 4 * 2 = 2 pi
             // on top of the 8.
             const zRcbAxis axis(P3(1, 0, 0), V3(0, 1, 0));
             EXPECT_TRUE(SpinFaces(nullptr, 1, &side, axis, M_PI / 2));
             return block;
         },
         8.0 + 2 * M_PI},
        {"rectangle sheet spun a full turn into a ring",
         [] {
             CurveList rectangle;
             rectangle.Segment(P3(1, 0, 0), P3(2, 0, 0))
                 .Segment(P3(2, 0, 0), P3(2, 0, 1))
                 .Segment(P3(2, 0, 1), P3(1, 0, 1))
                 .Segment(P3(1, 0, 1), P3(1, 0, 0));
             const PK_BODY_t sheet = Sheet(rectangle);
             // The rectangle spans radius 1 to 2 and height 1, so the ring holds pi * (4 - 1) * 1
             // = 3 pi.
             EXPECT_TRUE(SpinBody(sheet, zRcbAxis(P3(0, 0, 0), V3(0, 0, 1)), 2 * M_PI));
             return sheet;
         },
         3 * M_PI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PK_BODY_t body = c.run();
        EXPECT_TRUE(vt::IsValidBody(body));
        EXPECT_TRUE(vt::HasVolume(body, c.volume, 1e-6));
    }
}

// All cases share the same bodies, which works only because each call must leave the partition as
// it found it; a case that changed something would disturb those after it.
TEST_F(SweepsTest, RefusedSweepsAndSpinsChangeNothing) {
    const PK_BODY_t block = vt::MakeBlock(2, 2, 2);
    const PK_FACE_t top = FaceAtMaximum(block, 2);
    const PK_BODY_t sheet = Sheet(vt::Square(0, 0, 2));
    const double up[3] = {0, 0, 1};
    const double zero[3] = {0, 0, 0};
    const double alongSheet[3] = {1, 0, 0};
    const zRcbAxis zAxis(P3(0, 0, 0), V3(0, 0, 1));
    const zRcbAxis noDirection(P3(0, 0, 0), V3(0, 0, 0));
    // A tag far above those handed out in this small session, used both as a face and as a body.
    const int missing = 999999;
    const struct {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"face sweep by a zero path",
         [&] {
             return SweepFaces(nullptr, 1, &top, zero);
         }},
        {"face sweep of no faces",
         [&] {
             // The pointer is valid here, so it is the count of 0 alone that has to cause the
             // refusal.
             return SweepFaces(nullptr, 0, &top, up);
         }},
        {"face sweep of a missing face",
         [&] {
             return SweepFaces(nullptr, 1, &missing, up);
         }},
        {"body sweep of a solid",
         [&] {
             return SweepBody(block, up);
         }},
        {"body sweep of a sheet along its own plane (the failed status)",
         [&] {
             // The path lies in the plane of the sheet, so the motion would enclose no volume.
             return SweepBody(sheet, alongSheet);
         }},
        {"body sweep by a zero path",
         [&] {
             return SweepBody(sheet, zero);
         }},
        {"face spin about no direction",
         [&] {
             return SpinFaces(nullptr, 1, &top, noDirection, 1.0);
         }},
        {"body spin of a missing body",
         [&] {
             return SpinBody(missing, zAxis, 1.0);
         }},
        {"body spin about an axis in the sheet",
         [&] {
             // The sheet covers 0 to 2 in x and y, and this axis runs through its middle at y = 1,
             // so the two halves would turn to opposite sides of the axis.
             return SpinBody(sheet, zRcbAxis(P3(1, 1, 0), V3(1, 0, 0)), 1.0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_FALSE(c.call()));
    }
}

TEST_F(SweepsTest, NearestVertexIsAnEndOrANewVertexInsideTheEdge) {
    const PK_BODY_t wire = Wire(std::move(CurveList().Segment(P3(0, 0, 0), P3(10, 0, 0))));
    // This block spans x -3.5 to -2.5, so the nearest point of the wire is its start at the
    // origin.
    const PK_BODY_t beforeStart = vt::MakeBlock(1, 1, 1, vt::Basis(-3, 0, 0));
    const PK_BODY_t aboveMiddle = Wire(std::move(CurveList().Segment(P3(4, 0, 2), P3(4, 0, 5))));
    // The end vertices are noted before any search, so that a vertex found later can be told apart
    // as old or new.
    const std::vector<PK_ENTITY_t> ends = Ask(PK_BODY_ask_vertices, wire);
    int found = 0;
    // The nearest point is an existing vertex, so nothing needs to be imprinted and the check for
    // an unchanged partition applies.
    EXPECT_PARTITION_UNCHANGED(partition_, found = FindOrImprintNearestVertex(wire, beforeStart));
    EXPECT_TRUE(std::find(ends.begin(), ends.end(), found) != ends.end());
    EXPECT_TRUE(vt::Near(vt::VertexPosition(found), P3(0, 0, 0)));

    // The lower end of the other wire, (4, 0, 2), stands over (4, 0, 0), inside the edge. This
    // call does change the path, so it runs without the unchanged check.
    const int inside = FindOrImprintNearestVertex(wire, aboveMiddle);
    ASSERT_NE(inside, 0);
    EXPECT_TRUE(std::find(ends.begin(), ends.end(), inside) == ends.end());
    EXPECT_TRUE(vt::Near(vt::VertexPosition(inside), P3(4, 0, 0), 1e-6));
    // The new vertex splits the edge: no faces, two edges, three vertices.
    EXPECT_TRUE(vt::HasTopology(wire, 0, 2, 3));

    // With no second body, or with a path that does not exist, the answer is 0 and no vertex is
    // left behind.
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(FindOrImprintNearestVertex(wire, 0), 0));
    EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(FindOrImprintNearestVertex(999999, wire), 0));
}

TEST_F(SweepsTest, SweptBodyOptionsFollowTheProfileTypeAndTheFlag) {
    // The flag alone decides the output member, and the profile type alone decides the profile
    // member, where only the acorn differs from the others. Alignment and version stay the same in
    // every row.
    const struct {
        PK_BODY_type_t profile;
        bool flag;
        int output, profileMember;
    } cases[] = {
        {PK_BODY_type_acorn_c, true, 21560, 21831},   {PK_BODY_type_acorn_c, false, 21561, 21831},
        {PK_BODY_type_sheet_c, true, 21560, 21832},   {PK_BODY_type_wire_c, false, 21561, 21832},
        {PK_BODY_type_minimum_c, true, 21560, 21832},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.profile << " " << c.flag);
        const PK_BODY_make_swept_body_2_o_t options = SweptBodyOptions(c.profile, c.flag);
        EXPECT_EQ(options.o_t_version, 18);
        EXPECT_EQ(options.output, c.output);
        EXPECT_EQ(options.alignment, 21520);
        EXPECT_EQ(options.profile, c.profileMember);
    }
}

TEST_F(SweepsTest, SweepAlongAClosedPathStartsAtAVertexImprintedNearTheProfile) {
    const PK_BODY_t path =
        Wire(std::move(CurveList().Circle(P3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), 10)));
    // The disc is centred on the circle at (0, 10, 0) and its normal runs along X, the tangent of
    // the path there.
    const PK_BODY_t profile = Disc(P3(0, 10, 0), V3(0, 1, 0), V3(0, 0, 1), 1);
    // A start vertex of 0 means that none is given, so one has to be found on the path, or
    // imprinted, close to the profile.
    const int swept = MakeSweptBodyAlongPath(profile, path, 0, true);
    ASSERT_NE(swept, 0);
    EXPECT_TRUE(vt::IsValidBody(swept));
    // The result is a torus of ring radius 10 and pipe radius 1: 2 * pi^2 * 10 * 1^2, about 197.4.
    EXPECT_TRUE(vt::HasVolume(swept, 2 * M_PI * M_PI * 10, 1e-3));
    // The ring edge now has a second vertex where the profile meets it.
    const std::vector<PK_ENTITY_t> vertices = Ask(PK_BODY_ask_vertices, path);
    // One vertex came with the closed edge and one was imprinted; the next check takes the new one
    // to be second in the kernel's list.
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_TRUE(vt::Near(vt::VertexPosition(vertices[1]), P3(0, 10, 0), 1e-6));
}

TEST_F(SweepsTest, FailedSweepAlongAPathRollsBackItsImprintedStart) {
    // The profile meets the open path in its middle: the new vertex there cannot start a sweep.
    const PK_BODY_t path = Wire(std::move(CurveList().Segment(P3(0, 0, 0), P3(10, 0, 0))));
    const PK_BODY_t profile = Disc(P3(5, 0, 0), V3(0, 1, 0), V3(0, 0, 1), 1);
    // The start vertex is imprinted before the sweep is tried, so a refusal must also undo the
    // imprint. The topology check that follows shows the path back at one edge and two vertices.
    EXPECT_PARTITION_UNCHANGED(partition_,
                               EXPECT_EQ(MakeSweptBodyAlongPath(profile, path, 0, true), 0));
    EXPECT_TRUE(vt::HasTopology(path, 0, 1, 2));
}

TEST_F(SweepsTest, PathOfSeveralRegionsUsesTheGivenStartVertex) {
    PK_BODY_t path = vt::MakeBlock(1, 1, 1);
    // The second block spans x 4.5 to 5.5 and does not touch the first, which ends at x = 0.5.
    PK_BODY_t other = vt::MakeBlock(1, 1, 1, vt::Basis(5, 0, 0));
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_unite_bodies(path, 1, &other, &n, &bodies), PK_ERROR_no_errors);
    PK_MEMORY_free(bodies);
    ASSERT_EQ(Ask(PK_BODY_ask_regions, path).size(), 2u);
    const PK_BODY_t profile = Disc(P3(0, 0, 3), V3(1, 0, 0), V3(0, 1, 0), 0.2);
    const int given = Ask(PK_BODY_ask_vertices, path).back();
    // The sweep itself is refused, so its result cannot show which start was used. The journal
    // can: no PK_TOPOL_range call means that no nearest point was searched for, and the sweep call
    // must carry the given vertex.
    const std::string journal = Journaled([&] {
        EXPECT_PARTITION_UNCHANGED(
            partition_, EXPECT_EQ(MakeSweptBodyAlongPath(profile, path, given, true), 0));
    });
    EXPECT_EQ(journal.find("PK_TOPOL_range("), std::string::npos) << journal;
    // This text has to match the journal's own layout, down to the comma and space between
    // arguments.
    const std::string call = "PK_BODY_make_swept_body_2(1, " + std::to_string(profile) + ", " +
                             std::to_string(path) + ", " + std::to_string(given) + ")";
    EXPECT_NE(journal.find(call), std::string::npos) << journal;
}

// A pipe of radius 0.5 along a path up 8, a quarter bend of radius 2 and 8 along x.
struct PipeCase {
    CurveList path;
    PipeCase() {
        // The arc starts at angle 0 along -X from its centre (2, 0, 8), which is (0, 0, 8), and
        // ends a quarter turn later at (2, 0, 10). It leaves upwards and arrives along X, so the
        // path has no corner at either joint.
        path.Segment(P3(0, 0, 0), P3(0, 0, 8))
            .Arc(P3(2, 0, 8), V3(-1, 0, 0), V3(0, 0, 1), 2, 0, M_PI / 2)
            .Segment(P3(2, 0, 10), P3(10, 0, 10));
    }
    static constexpr double kRadius = 0.5;
    // The volume is the cross section times the path length: 8 + 8 for the straight parts and 2 *
    // pi / 2 = pi for the bend, giving about 15.03.
    static double Volume() { return M_PI * kRadius * kRadius * (16 + M_PI); }
};

// Runs each test with an active document, for the calls that add their result to one.
class SweptBodyInDocumentTest : public SweepsTest {
protected:
    void SetUp() override {
        // The session has to be up before a document can be made. TearDown goes the other way
        // round and drops the document while the session still runs.
        SweepsTest::SetUp();
        doc_ = std::make_unique<QzPart>();
        ASSERT_TRUE(doc_->SetAsActiveDoc());
    }
    void TearDown() override {
        doc_.reset();
        SweepsTest::TearDown();
    }

    // Lists what the kernel holds in the document's partition, which includes bodies the document
    // itself does not list, such as a profile or a leftover path wire.
    std::vector<PK_BODY_t> PartitionBodies() const {
        int n = 0;
        PK_BODY_t* bodies = nullptr;
        PK_PARTITION_ask_bodies(doc_->Partition().Tag(), &n, &bodies);
        std::vector<PK_BODY_t> list(bodies, bodies + std::max(n, 0));
        PK_MEMORY_free(bodies);
        return list;
    }

    std::unique_ptr<QzPart> doc_;
};

TEST_F(SweptBodyInDocumentTest, PipeAlongAnLPathIsAddedAndLeavesNoPathWire) {
    PipeCase pipe;
    // The profile is made while the document is active, so it lands in the document's partition
    // and is counted among the two bodies at the end.
    cvBody profile = Disc(P3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), PipeCase::kRadius);
    ASSERT_TRUE(QzModeler::MakeSweptBody(doc_.get(), &profile, pipe.path, true));
    const std::vector<cvBody> listed = doc_->AliveBodies();
    // Only the pipe is listed: the profile was made directly in the kernel and never added to the
    // document.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(vt::IsValidBody(listed[0]));
    EXPECT_TRUE(vt::HasVolume(listed[0], PipeCase::Volume(), 1e-3));
    // Only the profile and the pipe are left: no wire.
    const std::vector<PK_BODY_t> bodies = PartitionBodies();
    EXPECT_EQ(bodies.size(), 2u);
    for (PK_BODY_t body : bodies) {
        PK_BODY_type_t type = 0;
        PK_BODY_ask_type(body, &type);
        EXPECT_NE(type, PK_BODY_type_wire_c) << body;
    }
}

TEST_F(SweptBodyInDocumentTest, RefusedSweptBodyLeavesTheDocumentAsItWas) {
    PipeCase pipe;
    cvBody disc = Disc(P3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), PipeCase::kRadius);
    cvBody solid = vt::MakeBlock(1, 1, 1);
    // The first line ends at z = 4 and the second starts at z = 5, so the curves cannot form one
    // connected wire.
    const CurveList gap =
        std::move(CurveList().Segment(P3(0, 0, 0), P3(0, 0, 4)).Segment(P3(0, 0, 5), P3(0, 0, 9)));
    const std::vector<const zRcbTrimmedCurve*> none;
    const struct {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"no path curves",
         [&] {
             return QzModeler::MakeSweptBody(doc_.get(), &disc, none, true);
         }},
        {"a path with a gap",
         [&] {
             return QzModeler::MakeSweptBody(doc_.get(), &disc, gap, true);
         }},
        {"a solid profile",
         [&] {
             return QzModeler::MakeSweptBody(doc_.get(), &solid, pipe.path, true);
         }},
        {"no profile",
         [&] {
             return QzModeler::MakeSweptBody(doc_.get(), nullptr, pipe.path, true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOCUMENT_UNCHANGED(*doc_, EXPECT_FALSE(c.call()));
    }
    // With no document given there is nothing for a result to be added to, so only the refusal is
    // checked.
    EXPECT_FALSE(QzModeler::MakeSweptBody(nullptr, &disc, pipe.path, true));
}

TEST_F(SweptBodyInDocumentTest, KernelExceptionsMidwayAnswerFailureAndChangeNothing) {
    // The disc sits halfway along the path, so the start vertex is imprinted first and the error
    // comes only from the sweep that follows. This is what makes the failure happen midway.
    cvBody disc = Disc(P3(5, 0, 0), V3(0, 1, 0), V3(0, 0, 1), 1);
    const PK_BODY_t path = Wire(std::move(CurveList().Segment(P3(0, 0, 0), P3(10, 0, 0))));
    const PK_BODY_t block = vt::MakeBlock(2, 2, 2);
    const PK_FACE_t top = FaceAtMaximum(block, 2);
    const CurveList middle = std::move(CurveList().Segment(P3(0, 0, 0), P3(10, 0, 0)));
    const double zero[3] = {0, 0, 0};
    const struct {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"start imprinted, then the sweep throws",
         [&] {
             return MakeSweptBodyAlongPath(disc, path, 0, true) != 0;
         }},
        {"path wire made and imprinted, then the sweep throws",
         [&] {
             return QzModeler::MakeSweptBody(doc_.get(), &disc, middle, true);
         }},
        {"face sweep throws",
         [&] {
             return SweepFaces(nullptr, 1, &top, zero);
         }},
        {"body spin throws",
         [&] {
             return SpinBody(block, zRcbAxis(P3(0, 0, 0), V3(0, 0, 1)), 1.0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The guard lives for one case only: the bodies above were made under the normal handler,
        // and it is back before the next case begins.
        vt::SeriousKernelErrors serious;
        // Two things are asked of each call: the exception must not get out of it, since it has to
        // answer failure, and any work done before the throw must be undone.
        EXPECT_DOCUMENT_UNCHANGED(*doc_, EXPECT_FALSE(c.call()));
    }
}

}  // namespace
