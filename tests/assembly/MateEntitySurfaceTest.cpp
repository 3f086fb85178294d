// The surface a mate entity of the document itself answers: each face of real bodies with the
// face's own uv box and outward normal, the bounded plane of a reference plane, a 2D sketch and
// a sketch curve, and none for every other target.
#include "assembly/QzMateEntity.h"

#include "document/QzRefGeometry.h"
#include "kernel/QzTopologyQueries.h"
#include "kernel/pkMemory.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"

#include "support/KernelSession.h"
#include "support/ShapeFactory.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

namespace {

using MateEntitySurfaceTest = vt::EngineSessionTest;

// Neither through the origin nor square to an axis, so an answer that fell back to a default plane
// would not compare equal.
const zRcbPlane kTiltedPlane(zRPoint3<double>(1, 2, 3), zRVector3<double>(0, 1, 1));

// The ASSERT macros return from this helper only, so after a failure the calling test still goes
// on to its next target. The cast gives null when the surface is of another type than a plane, and
// the box must reach 10 to either side of the plane's origin in both directions.
void ExpectBoundedPlane(const QzMateEntity& mate, const zRcbPlane& plane) {
    zRPtrWrapper<zRcbBoundedSurface*> surface = mate.Get3DSurface();
    ASSERT_TRUE(surface);
    const auto* answered = dynamic_cast<const zRcbPlane*>(surface->Surface());
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(*answered, plane);
    EXPECT_EQ(surface->Box(), zRcbBoxUV(-10, 10, -10, 10));
    EXPECT_FALSE(surface->IsReversed());
}

TEST_F(MateEntitySurfaceTest, FaceGivesItsSurfaceOverItsBoxFacingOutward) {
    // The block has only planar faces; the cylinder adds a curved one, where the normal depends on
    // the point at which it is taken.
    for (const cvBody body : {vt::MakeBlock(2, 3, 4), vt::MakeCylinder(1, 2)}) {
        cvEntArray<cvFace> faces;
        ASSERT_EQ(PK_BODY_ask_faces(body, faces.CountOut(), faces.DataOut()), PK_ERROR_no_errors);
        for (const cvFace face : faces) {
            SCOPED_TRACE(face);
            const QzMateEntity mate(nullptr, QzEntityRef_cvFace, face);
            zRPtrWrapper<zRcbBoundedSurface*> surface = mate.Get3DSurface();
            ASSERT_TRUE(surface);
            PK_UVBOX_t uv{};
            ASSERT_EQ(PK_FACE_find_uvbox(face, &uv), PK_ERROR_no_errors);
            // The kernel lists low u, low v, high u, high v, but zRcbBoxUV takes both u limits
            // first, hence the order 0, 2, 1, 3: a kernel box of {0, 0, 2, 3} becomes (0, 2, 0,
            // 3).
            EXPECT_EQ(surface->Box(),
                      zRcbBoxUV(uv.param[0], uv.param[2], uv.param[1], uv.param[3]));
            zRPoint3<double> point;
            zRVector3<double> normal;
            ASSERT_TRUE(GetFacePointAndNormal(face, point, normal));
            const zRcbBoxUV& box = surface->Box();
            // The normal is taken at the middle of the box, the same place as the point and
            // outward normal from the kernel query, so a surface whose own normal runs into the
            // body must be answered as reversed to match.
            const zRUnitVector3<double> answered = surface->Normal(box.UMiddle(), box.VMiddle());
            EXPECT_NEAR((zRVector3<double>(answered) - normal).Length(), 0, 1e-9);
            EXPECT_NEAR((surface->MidPoint() - point).Length(), 0, 1e-9);
        }
    }
}

TEST_F(MateEntitySurfaceTest, PlanesOfReferencePlanesSketchesAndSketchCurvesAreBounded) {
    QzRefPlane refPlane(kTiltedPlane);
    ExpectBoundedPlane(QzMateEntity(nullptr, &refPlane), kTiltedPlane);

    QzSketch2d sketch(kTiltedPlane);
    ExpectBoundedPlane(QzMateEntity(nullptr, &sketch), kTiltedPlane);

    QzLine2d line(zRPoint2<double>(0, 0), zRPoint2<double>(1, 0));
    // The line answers with the plane of its sketch, so it needs an owner first; the loose line in
    // the next test has none and gives no surface.
    ASSERT_TRUE(line.setOwningSketch2d(&sketch));
    ExpectBoundedPlane(QzMateEntity(nullptr, &line), kTiltedPlane);
}

TEST_F(MateEntitySurfaceTest, OtherTargetsGiveNoSurface) {
    const cvBody block = vt::MakeBlock(1, 1, 1);
    cvEntArray<cvEdge> edges;
    ASSERT_EQ(PK_BODY_ask_edges(block, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    QzRefPoint point(zRPoint3<double>(1, 2, 3));
    QzLine2d looseLine(zRPoint2<double>(0, 0), zRPoint2<double>(1, 0));

    EXPECT_FALSE(QzMateEntity(nullptr, QzEntityRef_cvBody, block).Get3DSurface());
    EXPECT_FALSE(QzMateEntity(nullptr, QzEntityRef_cvEdge, edges[0]).Get3DSurface());
    // An edge's tag under the face type: the type alone is not enough, the tag must belong to a
    // face as well.
    EXPECT_FALSE(QzMateEntity(nullptr, QzEntityRef_cvFace, edges[0]).Get3DSurface());
    EXPECT_FALSE(QzMateEntity(nullptr, &point).Get3DSurface());
    EXPECT_FALSE(QzMateEntity(nullptr, &looseLine).Get3DSurface());

    // Made on the heap so that it can be deleted while the mate still refers to it. The surface is
    // asked for once before the deletion, which shows that the later refusal comes from the plane
    // being gone.
    auto* gone = new QzRefPlane(kTiltedPlane);
    const QzMateEntity mate(nullptr, gone);
    ASSERT_TRUE(mate.Get3DSurface());
    delete gone;
    EXPECT_FALSE(mate.Get3DSurface());
}

}  // namespace
