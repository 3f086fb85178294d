// Sheets by imprinting sketch curves: the bounded sheet for each kind of surface (the cone's
// reaching its apex, the sphere's being a solid), arcs normalised to start at parameter 0, the
// regions a sketch's loops enclose (holes, islands, crossing circles, on planes, a sphere and a
// cone) with each edge carrying its curve's id, the Corvid road, the log, and refusals that
// leave the partition as it was.
#include "kernel/QzImprintSheet.h"

#include "KernelOperationSupport.h"
#include "kernel/QzGeometryConversion.h"
#include "kernel/QzModeler.h"
#include "kernel/QzMonikerAttribute.h"
#include "support/EngineHome.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"

#include "QzModel/PK.h"

#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <TopExp_Explorer.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

using vt::KernelSessionTest;

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;
constexpr double kPi = std::numbers::pi;

// Defined before kSketchPlane, which is built from it: namespace-scope objects in one source file
// are initialised in the order they are written.
const zRcbFrame kWorld(P3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), true);

zRBox3<double> Box(const P3& a, const P3& b) {
    return zRBox3<double>(a, b);
}

// The box holds the least x, y, z in coord[0..2] and the greatest in coord[3..5], so coord[2] is
// the lowest z and coord[5] the highest. If the kernel call fails, the failure is recorded and the
// zeroed box still comes back.
PK_BOX_t BoxOf(int body) {
    PK_BOX_t box{};
    EXPECT_EQ(PK_TOPOL_find_box(body, &box), PK_ERROR_no_errors);
    return box;
}

using MakeSheetForSurfaceTest = KernelSessionTest;

// The plane's and the cylinder's expected sizes come from HalfExtendDistanceForSheet itself, so
// these rows check that the sheet is built with that distance, not that the distance is right. The
// torus and the sphere are closed, and their expected sizes do not depend on the sketch box.
TEST_F(MakeSheetForSurfaceTest, EachKindOfSurfaceGivesTheSheetThatHoldsTheBox) {
    const zRBox3<double> sketchBox = Box(P3(-3, -2, 0), P3(3, 2, 4));
    const zRcbPlane plane(kWorld);
    const double planeHalf = plane.HalfExtendDistanceForSheet(sketchBox);
    const zRcbCylinder cylinder(kWorld, 2);
    const double cylinderHalf = cylinder.HalfExtendDistanceForSheet(sketchBox);
    struct Row {
        const char* name;
        std::shared_ptr<zRcbSurface> surface;
        PK_BODY_type_t type;
        double amount;                  // the sheet's area or the solid's volume
        double halfWidth, zLow, zHigh;  // the extent of the result
    };
    // Each amount follows from the shape: a square of side 2h for the plane; circumference 4 pi
    // times height 2h for the cylinder of radius 2; 4 pi^2 * 3 * 1, about 118.4, for the torus,
    // which reaches 3 + 1 = 4 outwards; and 4/3 pi * 2^3, about 33.5, for the ball.
    const Row rows[] = {
        {"plane", std::make_shared<zRcbPlane>(plane), PK_BODY_type_sheet_c,
         4 * planeHalf * planeHalf, planeHalf, 0, 0},
        {"cylinder", std::make_shared<zRcbCylinder>(cylinder), PK_BODY_type_sheet_c,
         2 * kPi * 2 * 2 * cylinderHalf, 2, -cylinderHalf, cylinderHalf},
        {"ring torus, whole", std::make_shared<zRcbTorus>(kWorld, 3, 1), PK_BODY_type_sheet_c,
         4 * kPi * kPi * 3 * 1, 4, -1, 1},
        {"sphere, a solid ball", std::make_shared<zRcbSphere>(kWorld, 2), PK_BODY_type_solid_c,
         4.0 / 3 * kPi * 8, 2, -2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const cvBody body = MakeSheetForSurface(row.surface.get(), sketchBox);
        // A refused surface gives 0, which is no body to question, so the test stops here instead
        // of passing it to the kernel calls below.
        ASSERT_NE(body, 0);
        PK_BODY_type_t type = 0;
        ASSERT_EQ(PK_BODY_ask_type(body, &type), PK_ERROR_no_errors);
        EXPECT_EQ(type, row.type);
        EXPECT_TRUE(vt::IsValidBody(body));
        // The row's amount is read as a volume or an area according to the type the kernel
        // reports, so a new row for a solid needs its volume there.
        if (type == PK_BODY_type_solid_c)
            EXPECT_TRUE(vt::HasVolume(body, row.amount, 1e-4));
        else
            EXPECT_TRUE(vt::HasArea(body, row.amount, 1e-4));
        const PK_BOX_t box = BoxOf(body);
        EXPECT_NEAR(box.coord[0], -row.halfWidth, 1e-6);
        EXPECT_NEAR(box.coord[3], row.halfWidth, 1e-6);
        EXPECT_NEAR(box.coord[2], row.zLow, 1e-6);
        EXPECT_NEAR(box.coord[5], row.zHigh, 1e-6);
    }
}

TEST_F(MakeSheetForSurfaceTest, ConeSheetReachesTheApex) {
    // Radius 1 at the origin, half-angle 30 degrees: the apex lies at z = -1 / tan(30).
    const double angle = kPi / 6;
    const zRcbCone cone(kWorld, angle, 1);
    const zRBox3<double> sketchBox = Box(P3(-2, -2, 0), P3(2, 2, 1.5));
    const cvBody sheet = MakeSheetForSurface(&cone, sketchBox);
    ASSERT_NE(sheet, 0);
    EXPECT_TRUE(vt::IsValidBody(sheet));
    const PK_BOX_t box = BoxOf(sheet);
    // The apex is at -1 / tan(30) = -1.732, well below the sketch box, whose lowest z is 0: the
    // lower end is set by the cone, not by the box.
    EXPECT_NEAR(box.coord[2], -1 / std::tan(angle), 1e-6);
    // Upwards nothing ends the cone, so there the sheet stops at the half extent measured from the
    // frame's origin.
    const double d = cone.HalfExtendDistanceForSheet(sketchBox);
    EXPECT_NEAR(box.coord[5], d, 1e-6);
}

TEST_F(MakeSheetForSurfaceTest, SurfacesWithoutASheetAreRefusedWithNothingMade) {
    const zRBox3<double> sketchBox = Box(P3(-1, -1, 0), P3(1, 1, 1));
    // With a half-angle of 0 the apex height, -radius / tan(angle), does not exist.
    const zRcbCone flatCone(kWorld, 0.0, 1);
    const zRcbExtrusionSurface extrusion(zRcbLine(P3(0, 0, 0), V3(1, 0, 0)), V3(0, 0, 1));
    // Null stands in the same list because it is refused in the same way, with 0 and no new
    // entity.
    const zRcbSurface* refused[] = {nullptr, &flatCone, &extrusion};
    for (const zRcbSurface* surface : refused)
        EXPECT_PARTITION_UNCHANGED(partition_,
                                   EXPECT_EQ(MakeSheetForSurface(surface, sketchBox), 0));
}

TEST(NormalizeArcTest, ArcStartsAtParameterZeroFromTheSameStartPoint) {
    const zRcbCircle circle(zRcbFrame(P3(1, 2, 3), V3(0, 0, 1), true), 2);
    // The arc spans 2.5 - 1.0 = 1.5 radians. To start at 0 from the same point, the normalised
    // circle's zero direction has to be turned by 1.0 radian, which is why the points are compared
    // as well as the interval.
    const zRcbArc arc(circle, 1.0, 2.5);
    zRPtrWrapper<zRcbArc*> normalized = NormalizeArc(&arc);
    ASSERT_TRUE(normalized);
    EXPECT_DOUBLE_EQ(normalized->Interval().Start(), 0.0);
    EXPECT_DOUBLE_EQ(normalized->Interval().End(), 1.5);
    EXPECT_NEAR((normalized->StartPoint() - arc.StartPoint()).Length(), 0, 1e-12);
    EXPECT_NEAR((normalized->EndPoint() - arc.EndPoint()).Length(), 0, 1e-12);
    // Another arc of the same radius joins the same two ends but bulges the other way; the
    // midpoint tells them apart.
    EXPECT_NEAR((normalized->MidPoint() - arc.MidPoint()).Length(), 0, 1e-12);
    EXPECT_EQ(normalized->Circle().Radius(), 2);

    // The three refusals give an empty wrapper: a straight segment, a circle held by a plain
    // trimmed curve, and null. Having a circle underneath is not enough, the object itself has to
    // be a zRcbArc.
    const zRcbTrimmedCurve segment(zRcbLine(P3(0, 0, 0), V3(1, 0, 0)), 0.0, 1.0);
    const zRcbTrimmedCurve circleCurve(circle, 1.0, 2.5);  // a circle, but not made as an arc
    EXPECT_FALSE(NormalizeArc(&segment));
    EXPECT_FALSE(NormalizeArc(&circleCurve));
    EXPECT_FALSE(NormalizeArc(nullptr));
}

// Sketch curves with their ids, kept alive for the pointer list the bridge takes.
class Sketch {
public:
    // The sketch owns a clone and sets the id on that, so the caller may pass a temporary, as
    // Segment and Circle do.
    Sketch& Add(const zRcbTrimmedCurve& curve, std::int32_t id) {
        curves_.push_back(std::unique_ptr<zRcbTrimmedCurve>(curve.Clone()));
        curves_.back()->SetTag(id);
        pointers_.push_back(curves_.back().get());
        return *this;
    }
    // The parameter counts length along the line, so the interval ends at |b - a|: a side from (0,
    // 0) to (100, 0) runs over [0, 100]. This relies on the line taking b - a as a direction only.
    Sketch& Segment(const P3& a, const P3& b, std::int32_t id) {
        return Add(zRcbTrimmedCurve(zRcbLine(a, b - a), 0.0, (b - a).Length()), id);
    }
    // Takes four ids in a row, for the sides a-b, b-c, c-d and d-a, each starting where the last
    // one ended. The next free id is firstId + 4, so a rectangle from 1 is followed by one from 5.
    Sketch& Rectangle(double x0, double y0, double x1, double y1, std::int32_t firstId) {
        const P3 a(x0, y0, 0), b(x1, y0, 0), c(x1, y1, 0), d(x0, y1, 0);
        return Segment(a, b, firstId)
            .Segment(b, c, firstId + 1)
            .Segment(c, d, firstId + 2)
            .Segment(d, a, firstId + 3);
    }
    // The full turn from 0 to 2 pi makes the curve a closed loop by itself, with no partner
    // needed.
    Sketch& Circle(const P3& centre, const V3& normal, double radius, std::int32_t id) {
        return Add(
            zRcbTrimmedCurve(zRcbCircle(zRcbFrame(centre, normal, true), radius), 0.0, 2 * kPi),
            id);
    }
    // Builds the zRcbArc in place instead of going through Add, because NormalizeArc accepts an
    // arc by its class and a plain trimmed curve on the same circle would not do.
    Sketch& Arc(const zRcbCircle& circle, double from, double to, std::int32_t id) {
        curves_.push_back(std::make_unique<zRcbArc>(circle, from, to));
        curves_.back()->SetTag(id);
        pointers_.push_back(curves_.back().get());
        return *this;
    }
    const std::vector<const zRcbTrimmedCurve*>& Curves() const { return pointers_; }

private:
    // The curves live on the heap, so pointers_ stays valid when the containers grow and when a
    // whole Sketch is moved. Owning them by unique_ptr also means that a Sketch cannot be copied.
    std::deque<std::unique_ptr<zRcbTrimmedCurve>> curves_;
    std::vector<const zRcbTrimmedCurve*> pointers_;
};

// The array comes back allocated with new[] and belongs to the caller, so it is copied before it
// is released. With no ids, a count of 0 and a null array give an empty vector.
std::vector<std::uint32_t> SidsOf(PK_EDGE_t edge) {
    int count = 0;
    std::uint32_t* sids = nullptr;
    EXPECT_TRUE(QzMonikerAttribute::GetAllMonikerSIDAttributeSids(edge, &count, &sids));
    std::vector<std::uint32_t> answer(sids, sids + count);
    delete[] sids;
    return answer;
}

// Counts the outer boundary as well as the holes, so a face with one hole answers 2.
int LoopCount(PK_FACE_t face) {
    cvEntArray<cvEnt> loops;
    EXPECT_EQ(PK_FACE_ask_loops(face, loops.CountOut(), loops.DataOut()), PK_ERROR_no_errors);
    return loops.Size();
}

double TotalArea(const std::vector<PK_FACE_t>& faces) {
    double area = 0;
    for (PK_FACE_t face : faces)
        area += GetTopolAmount(face);
    return area;
}

// Lives as long as the program, so its address can serve as a default argument and be kept in
// table rows.
const zRcbPlane kSketchPlane(kWorld);

class ImprintSheetTest : public KernelSessionTest {
protected:
    // The modeller receives bare pointers into the sketch, which must outlive the call; a
    // temporary such as DShape() does, as it lasts to the end of the full expression. A refusal
    // comes back as 0.
    cvBody Imprint(const Sketch& sketch, const zRcbSurface* surface = &kSketchPlane) {
        return QzModeler::CreateTrimmedSheetFromSketchByImprint(surface, sketch.Curves(), 1e-6);
    }

    vt::EngineHome home_;
};

TEST_F(ImprintSheetTest, RectangleWithAHoleGivesOneFaceWhoseEdgesCarryTheirCurvesIds) {
    Sketch sketch;
    // The hole's id is negative on purpose: ids are signed on the curve but unsigned on the edge,
    // and -7 has to arrive as 2^32 - 7 = 0xFFFFFFF9.
    sketch.Rectangle(0, 0, 100, 60, 0x12345670).Circle(P3(50, 30, 0), V3(0, 0, 1), 10, -7);
    const cvBody sheet = Imprint(sketch);
    ASSERT_NE(sheet, 0);
    EXPECT_TRUE(vt::IsValidBody(sheet));
    const std::vector<PK_FACE_t> faces = vt::FacesOf(sheet);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(LoopCount(faces[0]), 2);
    // 100 * 60 less the disc of radius 10, about 5685.84.
    EXPECT_NEAR(GetTopolAmount(faces[0]), 6000 - 100 * kPi, 1e-6);

    // A multiset, so that an id found on two edges, as after a side had been split, shows up as an
    // extra entry.
    std::multiset<std::uint32_t> sids;
    for (PK_EDGE_t edge : vt::EdgesOf(sheet)) {
        const std::vector<std::uint32_t> own = SidsOf(edge);
        EXPECT_EQ(own.size(), 1u) << "edge " << edge;
        sids.insert(own.begin(), own.end());
    }
    EXPECT_EQ(sids, (std::multiset<std::uint32_t>{0x12345670, 0x12345671, 0x12345672, 0x12345673,
                                                  0xFFFFFFF9}));
}

// The lens is 2 r^2 acos(d / 2r) - (d / 2) sqrt(4 r^2 - d^2) with r = d = 10, that is 209.44 -
// 86.60 = 122.84. It lies inside both circles, an even number, and is dropped.
TEST_F(ImprintSheetTest, LoopsBecomeTheRegionsInsideAnOddNumberOfThem) {
    // Two circles of radius 10 whose centres lie 10 apart share a lens of this area.
    const double lens = 200 * std::acos(0.5) - 5 * std::sqrt(300.0);
    struct Row {
        const char* name;
        Sketch sketch;
        std::size_t faces;
        double area;
    };
    // The island lies inside three loops and the band around it inside two, so the first row keeps
    // 3600 + 314.16 = 3914.16. Each crescent is 314.16 - 122.84 = 191.32, and the ring is 75 pi.
    // The sketches start empty and are filled below, since a Sketch cannot be copied into a row.
    Row rows[3] = {{"a ring with an island", {}, 2, 6000 - 2400 + 100 * kPi},
                   {"two crossing circles give the crescents", {}, 2, 2 * (100 * kPi - lens)},
                   {"nested circles give a ring", {}, 1, 100 * kPi - 25 * kPi}};
    rows[0]
        .sketch.Rectangle(0, 0, 100, 60, 1)
        .Rectangle(20, 10, 80, 50, 5)
        .Circle(P3(50, 30, 0), V3(0, 0, 1), 10, 9);
    rows[1].sketch.Circle(P3(0, 0, 0), V3(0, 0, 1), 10, 1).Circle(P3(10, 0, 0), V3(0, 0, 1), 10, 2);
    rows[2].sketch.Circle(P3(0, 0, 0), V3(0, 0, 1), 10, 1).Circle(P3(0, 0, 0), V3(0, 0, 1), 5, 2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const cvBody sheet = Imprint(row.sketch);
        ASSERT_NE(sheet, 0);
        // Regions that meet at most in points stay faces of one shell, which the checker calls
        // unconnected: each face is checked on its own.
        for (TopExp_Explorer face(vt::ShapeOfBody(sheet), TopAbs_FACE); face.More(); face.Next())
            EXPECT_TRUE(vt::IsValidShape(face.Current()));
        const std::vector<PK_FACE_t> faces = vt::FacesOf(sheet);
        EXPECT_EQ(faces.size(), row.faces);
        // The tolerance grows with the area: for 3914 it is about 0.004.
        EXPECT_NEAR(TotalArea(faces), row.area, 1e-6 * row.area);
    }
}

TEST_F(ImprintSheetTest, SketchOnASphereStartsFromTheSolidBall) {
    const zRcbSphere sphere(kWorld, 10);
    Sketch sketch;
    // The circle lies exactly on the sphere: at height 5 its radius squared is 10^2 - 5^2 = 75.
    sketch.Circle(P3(0, 0, 5), V3(0, 0, 1), std::sqrt(75.0), 1);
    const cvBody body = Imprint(sketch, &sphere);
    ASSERT_NE(body, 0);
    PK_BODY_type_t type = 0;
    ASSERT_EQ(PK_BODY_ask_type(body, &type), PK_ERROR_no_errors);
    // The circle cuts the ball's surface in two and both faces stay, so the result is still a
    // closed solid with the ball's full volume. This differs from a plane, where the part outside
    // the loop goes.
    EXPECT_EQ(type, PK_BODY_type_solid_c);
    EXPECT_TRUE(vt::HasVolume(body, 4.0 / 3 * kPi * 1000, 1e-4));
    EXPECT_EQ(vt::FacesOf(body).size(), 2u);
}

TEST_F(ImprintSheetTest, SketchOnAConeKeepsTheCapUpToTheApex) {
    // Radius 1 at the origin, half-angle 45 degrees: the circle of radius 2 at z = 1 bounds the
    // cap from the apex at z = -1, whose slant height is 2 sqrt(2).
    const zRcbCone cone(kWorld, kPi / 4, 1);
    Sketch sketch;
    sketch.Circle(P3(0, 0, 1), V3(0, 0, 1), 2, 1);
    const cvBody sheet = Imprint(sketch, &cone);
    ASSERT_NE(sheet, 0);
    const std::vector<PK_FACE_t> faces = vt::FacesOf(sheet);
    ASSERT_EQ(faces.size(), 1u);
    // A cone's side area is pi times radius times slant height: pi * 2 * 2.828, about 17.77.
    EXPECT_NEAR(GetTopolAmount(faces[0]), kPi * 2 * 2 * std::sqrt(2.0), 1e-4);
    PK_BOX_t box = BoxOf(sheet);
    EXPECT_NEAR(box.coord[2], -1, 1e-6);
    // The sheet ends at the circle, so the part of the cone above z = 1 has been removed.
    EXPECT_NEAR(box.coord[5], 1, 1e-6);
}

// The arc's edge: its interval and the point at the interval's start.
struct ArcEdge {
    PK_INTERVAL_t interval{};
    P3 start;
};

// With several circular edges the last one wins. With none the interval stays zeroed, and its end
// of 0 fails the caller's check against 1.5 or 2.5.
ArcEdge FindArcEdge(cvBody sheet) {
    ArcEdge found;
    for (PK_EDGE_t edge : vt::EdgesOf(sheet)) {
        zRPtrWrapper<zRcbCurve*> curve = PkCurveToCurve(GetEdgeCurve(edge));
        if (!curve || curve->GetType() != zRcbCurveCircle)
            continue;
        EXPECT_TRUE(GetEdgeInterval(edge, found.interval));
        found.start = curve->Evaluate(found.interval.value[0]);
    }
    return found;
}

// The engine as the Corvid modeller configures it: the layer keeps the marks' deltas.
class CorvidImprintSheetTest : public ImprintSheetTest {
protected:
    vt::KernelSessionOptions Options() const override { return {vt::Deltas::Layer, false, false}; }

    // As a member it is set when the fixture is constructed, before SetUp runs, and lasts until
    // the fixture is destroyed.
    vt::ModellerTypeScope corvid_{QzEngineConfig::QZ_GM_Corvid};
};

// A D-shaped region: the arc of radius 10 over [1.0, 2.5] closed by its chord. The arc's edge
// runs over [from, to] from the arc's own start point.
void ExpectArcImprintedOver(cvBody sheet, double from, double to) {
    ASSERT_NE(sheet, 0);
    EXPECT_TRUE(vt::IsValidBody(sheet));
    // A circular segment has the area r^2 / 2 * (angle - sin(angle)): 50 * (1.5 - 0.9975), about
    // 25.1.
    EXPECT_TRUE(vt::HasArea(sheet, 50 * (1.5 - std::sin(1.5))));
    const ArcEdge arc = FindArcEdge(sheet);
    EXPECT_NEAR(arc.interval.value[0], from, 1e-9);
    EXPECT_NEAR(arc.interval.value[1], to, 1e-9);
    // The start point, about (5.40, 8.41), is the same for both modellers; only the parameter
    // given to it differs.
    EXPECT_NEAR((arc.start - P3(10 * std::cos(1.0), 10 * std::sin(1.0), 0)).Length(), 0, 1e-9);
}

Sketch DShape() {
    const P3 start(10 * std::cos(1.0), 10 * std::sin(1.0), 0);
    const P3 end(10 * std::cos(2.5), 10 * std::sin(2.5), 0);
    Sketch sketch;
    // The chord runs from the arc's end back to its start, which closes the loop.
    sketch.Arc(zRcbCircle(kWorld, 10), 1.0, 2.5, 1).Segment(end, start, 2);
    return sketch;
}

TEST_F(CorvidImprintSheetTest, ArcsAreImprintedFromParameterZeroAtTheSameStart) {
    ExpectArcImprintedOver(Imprint(DShape()), 0, 1.5);
}

TEST_F(ImprintSheetTest, ParasolidImprintsArcsOverTheirOwnInterval) {
    ExpectArcImprintedOver(Imprint(DShape()), 1.0, 2.5);
}

TEST_F(CorvidImprintSheetTest, SeveralKeptRegionsAreCombinedIntoOneSheet) {
    Sketch sketch;
    sketch.Rectangle(0, 0, 10, 10, 1).Rectangle(20, 0, 30, 10, 5);
    const cvBody sheet = Imprint(sketch);
    ASSERT_NE(sheet, 0);
    EXPECT_EQ(vt::FacesOf(sheet).size(), 2u);
    EXPECT_TRUE(vt::HasArea(sheet, 200));
    // The combined sheet is the only body left in the partition, so no body for a single region
    // remains beside it.
    EXPECT_EQ(vt::BodiesOf(partition_), std::vector<PK_BODY_t>{sheet});
}

// The circle lies 5 above the plane and never meets it, while the single segment lies on the plane
// but encloses nothing.
TEST_F(CorvidImprintSheetTest, RefusedSketchesLeaveThePartitionAsItWas) {
    Sketch offThePlane, openChain;
    offThePlane.Circle(P3(0, 0, 5), V3(0, 0, 1), 3, 1);
    openChain.Segment(P3(0, 0, 0), P3(5, 0, 0), 1);
    for (const Sketch* sketch : {&offThePlane, &openChain})
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(Imprint(*sketch), 0));
}

TEST_F(ImprintSheetTest, LogSaysEachStep) {
    Sketch sketch;
    // The curves cut the rectangle sheet into three faces: outside the rectangle, the ring, and
    // the disc in the hole. Only the ring is kept, hence the 2 deleted faces in the log.
    sketch.Rectangle(0, 0, 100, 60, 1).Circle(P3(50, 30, 0), V3(0, 0, 1), 10, 5);
    // Created before the imprint, so that it picks up the lines the imprint writes.
    vt::LogCursor cursor;
    ASSERT_NE(Imprint(sketch), 0);
    EXPECT_TRUE(vt::InOrder(cursor.NewLines(),
                            {"\tCreateSheetFromSketch: Making surface." + kSketchPlane.Dump(),
                             "\tCreateSheetFromSketch: Making rectangle sheet.",
                             "\tCreateSheetFromSketch: Imprint sketch curves.",
                             "\tCreateSheetFromSketch: Searching unwanted faces.",
                             "\tCreateSheetFromSketch: deleting 2 faces."}))
        << ::testing::PrintToString(cursor.NewLines());
}

// Here a null surface is a valid request, unlike in MakeSheetForSurface, which answers 0 for it.
TEST_F(ImprintSheetTest, NullSurfaceMakesTheSheetFromTheCurvesAlone) {
    Sketch sketch;
    sketch.Rectangle(0, 0, 4, 3, 1);
    const cvBody sheet = Imprint(sketch, nullptr);
    ASSERT_NE(sheet, 0);
    EXPECT_TRUE(vt::HasArea(sheet, 12));
}

TEST_F(ImprintSheetTest, RefusedSketchesLeaveThePartitionAsItWas) {
    const zRcbExtrusionSurface extrusion(zRcbLine(P3(0, 0, 0), V3(1, 0, 0)), V3(0, 0, 1));
    Sketch empty, offThePlane, unconvertible, openChain;
    offThePlane.Circle(P3(0, 0, 5), V3(0, 0, 1), 3, 1);
    // The trimmed curve has no curve underneath, so there is nothing to convert; the sketch is not
    // empty, which sets this row apart from the first one.
    unconvertible.Add(zRcbTrimmedCurve(nullptr, zRcbInterval(0, 1)), 1);
    openChain.Segment(P3(0, 0, 0), P3(5, 0, 0), 1);
    Sketch square;
    // A closed loop that would give a sheet on the plane, so that the surface alone causes the
    // refusal in the last row.
    square.Rectangle(0, 0, 4, 3, 1);
    struct Row {
        const char* name;
        // A reference, since a Sketch cannot be copied; the sketches are declared before the rows
        // and outlive them.
        const Sketch& sketch;
        const zRcbSurface* surface;
    };
    const Row rows[] = {
        {"no curves", empty, &kSketchPlane},
        {"a circle off the plane", offThePlane, &kSketchPlane},
        {"no curve that converts", unconvertible, &kSketchPlane},
        {"no closed region", openChain, &kSketchPlane},
        {"a surface without a sheet", square, &extrusion},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ(Imprint(row.sketch, row.surface), 0));
    }
}

}  // namespace
