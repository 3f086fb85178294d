// Reference geometry: kinds, the frame's owned point and axes with their ids, plane default
// names that follow the view-object number, and base planes that refuse new geometry.
#include "document/QzRefGeometry.h"

#include "kernel/QzModeler.h"

#include <gtest/gtest.h>

namespace {

// Checks the reference entities by themselves, with no part around them. An engine object exists
// for the length of each test, and entities made in a test body are destroyed when the body ends,
// before TearDown removes the engine. The tests build points, axes, planes and frames from plain
// geometry and read back their kinds, ids, names and geometry.
class QzRefGeometryTest : public ::testing::Test {
protected:
    void SetUp() override { QzModeler::CreateEngineObject(); }
    void TearDown() override { QzModeler::DestroyEngineObject(); }
};

TEST_F(QzRefGeometryTest, KindsOfTheFourClasses) {
    QzRefPoint point(zRPoint3<double>(1, 2, 3));
    // The braces matter: with zRcbAxis() inside parentheses this line would declare a function
    // instead of an object. The frame below uses braces for the same reason.
    QzRefAxis axis(zRcbAxis{});
    QzRefPlane plane;
    QzRefFrame frame{zRcbFrame()};
    struct Case {
        const QzEntity* entity;
        QzEntityType_e own;
    };
    const Case cases[] = {{&point, QzEntityType_RefPoint},
                          {&axis, QzEntityType_RefAxis},
                          {&plane, QzEntityType_RefPlane},
                          {&frame, QzEntityType_RefFrame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        EXPECT_EQ(c.entity->GetEntityType(), c.own);
        // Goes through every kind code, so a wrong yes is found as well as a missing one. Each
        // entity may answer yes to three kinds: its own, the transactional entity and the entity.
        for (int code = 0; code < kQzEntityTypeCount; ++code) {
            const auto type = static_cast<QzEntityType_e>(code);
            const bool expected = type == c.own || type == QzEntityType_TransactionalEntity ||
                                  type == QzEntityType_Entity;
            EXPECT_EQ(c.entity->IsKindOf(type), expected) << code;
        }
    }
    EXPECT_TRUE(point.Visible());
    EXPECT_TRUE(point.Name().empty());
    EXPECT_EQ(point.Point(), zRPoint3<double>(1, 2, 3));
}

TEST_F(QzRefGeometryTest, FrameOwnsPointAndAxesWithTheFourFollowingIds) {
    // Moved from the origin and with X along (0, 1, 0) and Y along (-1, 0, 0), so an origin or
    // axis not taken from the source frame would show.
    const zRcbFrame placed(zRPoint3<double>(1, 2, 3), zRVector3<double>(0, 1, 0),
                           zRVector3<double>(-1, 0, 0), true);
    for (const zRcbFrame& source : {zRcbFrame(), placed}) {
        QzRefFrame frame(source);
        // The point and axes must take their ids directly after the frame and in this order: a
        // frame with id 10 has origin 11, X axis 12, Y axis 13 and Z axis 14.
        const std::int64_t n = frame.UUID();
        EXPECT_EQ(frame.Origin()->UUID(), n + 1);
        EXPECT_EQ(frame.XAxis()->UUID(), n + 2);
        EXPECT_EQ(frame.YAxis()->UUID(), n + 3);
        EXPECT_EQ(frame.ZAxis()->UUID(), n + 4);
        EXPECT_EQ(frame.Frame(), source);
        EXPECT_EQ(frame.Origin()->Point(), source.Origin());
        EXPECT_EQ(frame.XAxis()->Axis(), zRcbAxis(source.Origin(), source.DirX()));
        EXPECT_EQ(frame.YAxis()->Axis(), zRcbAxis(source.Origin(), source.DirY()));
        EXPECT_EQ(frame.ZAxis()->Axis(), zRcbAxis(source.Origin(), source.DirZ()));
        for (const QzEntity* part : {static_cast<const QzEntity*>(frame.Origin()),
                                     static_cast<const QzEntity*>(frame.XAxis()),
                                     static_cast<const QzEntity*>(frame.ZAxis())}) {
            EXPECT_TRUE(QzModeler::ValidEntity(part, part->UUID()));
        }
    }
}

TEST_F(QzRefGeometryTest, FrameCopyOwnsItsOwnPointAndAxes) {
    auto frame = std::make_unique<QzRefFrame>(zRcbFrame());
    QzRefFrame copy(*frame);
    EXPECT_NE(copy.Origin(), frame->Origin());
    // The copy keeps the source's id although its point is a different object, so an id alone does
    // not tell the two frames apart.
    EXPECT_EQ(copy.UUID(), frame->UUID());
    // Destroying the source first means a point or axis shared with it would be gone when the copy
    // is read.
    frame.reset();
    // The copy's point and axes survive the source.
    EXPECT_EQ(copy.ZAxis()->Axis().Direction(), zRcbFrame().DirZ());
    EXPECT_EQ(copy.Origin()->Point(), zRPoint3<double>(0, 0, 0));
}

TEST_F(QzRefGeometryTest, PlaneDefaultNameFollowsTheViewObjectNumberUntilANameIsSet) {
    const std::string prefix =
        "\xE5\x8F\x82\xE8\x80\x83\xE5\xB9\xB3\xE9\x9D\xA2_";  // 参考平面_ in UTF-8
    QzRefPlane plane(zRcbPlane(zRPoint3<double>(0, 0, 5), zRVector3<double>(0, 0, 1)));
    EXPECT_FALSE(plane.isBaseRefPlane());
    EXPECT_EQ(plane.Name(), prefix + "0");
    EXPECT_EQ(plane.Web3dObjIdPrefix(), "RefPlane");

    struct Generator : QzWeb3dObjIdGenerator {};
    Generator generator;
    std::string ignored;
    // Two numbers are used up for this prefix, 1 and 2, so the plane is given 3. Before that its
    // default name ends in 0.
    generator.genNextId("RefPlane", ignored);
    generator.genNextId("RefPlane", ignored);
    plane.updateWeb3dObjId(&generator);
    EXPECT_EQ(plane.Name(), prefix + "3");

    plane.SetName("Datum");
    EXPECT_EQ(plane.Name(), "Datum");
    // An empty name takes the set name away, and the default with the number 3 shows again.
    plane.SetName("");
    EXPECT_EQ(plane.Name(), prefix + "3");
}

TEST_F(QzRefGeometryTest, BasePlaneIgnoresNewGeometryAndUserPlaneTakesIt) {
    const zRcbPlane xy;
    const zRcbPlane moved(zRPoint3<double>(0, 0, 7), zRVector3<double>(1, 0, 0));
    // The third argument makes this a base plane. The user plane starts from the same geometry
    // without it, so only that flag can explain the different results below.
    QzRefPlane base(xy, "Front", true);
    QzRefPlane user(xy);
    // The refusal is silent at the call, so the test has to read the geometry back to see it.
    base.setGeometry(moved);
    user.setGeometry(moved);
    EXPECT_TRUE(base.isBaseRefPlane());
    EXPECT_EQ(base.Name(), "Front");
    EXPECT_EQ(base.getGeometry(), xy);
    EXPECT_EQ(user.getGeometry(), moved);
}

}  // namespace
