// 3D constraints and mate entities as the documents use them: kind texts, the owner rule,
// sameness over valid geometries, and geometries that die.
#include "sketch/QzConstraint3d.h"
#include "assembly/QzMateEntity.h"
#include "document/QzFolder.h"
#include "sketch/QzCurve3d.h"

#include "support/EngineObjectFixture.h"
#include "support/SketchConstraints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using QzConstraint3dTest = vt::EngineObjectTest;

// Kinds run from 1 to 14 and the table starts at 0, so kind 1 reads texts[0] and kind 14 reads
// texts[13]. Kind 15 is the first value past the end and gives an empty text, as None does. The
// way back compares case, so "coincident" gives None just as a null text does.
TEST_F(QzConstraint3dTest, KindTextsRoundTripAndUnknownsAreEmptyOrZero) {
    const char* texts[] = {"Coincident",      "Concentric", "Tangent", "Parallel",
                           "Perpendicular",   "Symmetric",  "Equal",   "Angle",
                           "Radius",          "Distance",   "Pattern", "KinematicPair",
                           "CurveProperties", "GeometrySet"};
    for (int kind = 1; kind <= 14; ++kind) {
        SCOPED_TRACE(kind);
        const auto type = static_cast<QzConstraint3dType_e>(kind);
        EXPECT_STREQ(QzConstraint3d::GetTypeString(type), texts[kind - 1]);
        EXPECT_EQ(QzConstraint3d::GetTypeFromString(texts[kind - 1]), type);
    }
    EXPECT_STREQ(QzConstraint3d::GetTypeString(QzConstraint3d_None), "");
    EXPECT_STREQ(QzConstraint3d::GetTypeString(static_cast<QzConstraint3dType_e>(15)), "");
    EXPECT_EQ(QzConstraint3d::GetTypeFromString("coincident"), QzConstraint3d_None);
    EXPECT_EQ(QzConstraint3d::GetTypeFromString(nullptr), QzConstraint3d_None);
}

TEST_F(QzConstraint3dTest, OwnerIsReplacedOnlyFromOrToNothing) {
    QzFolder first("first");
    QzFolder second("second");
    vt::UncheckedConstraint3d constraint(QzConstraint3d_Angle, {});
    QzMateEntity connector(nullptr, QzEntityRef_cvFace, 5);
    // The two classes are driven through a pair of closures, so one loop can put both through the
    // same steps. The closures hold references, so constraint and connector have to outlive the
    // array.
    struct Owned {
        std::function<bool(QzEntity*)> set;
        std::function<QzEntity*()> get;
    };
    const Owned owned[] = {
        {[&](QzEntity* o) { return constraint.setOwner(o); },
         [&] {
             return constraint.getOwner();
         }},
        {[&](QzEntity* o) { return connector.setOwner(o); },
         [&] {
             return connector.getOwner();
         }},
    };
    for (const Owned& o : owned) {
        EXPECT_EQ(o.get(), nullptr);
        EXPECT_TRUE(o.set(&first));
        EXPECT_TRUE(o.set(&first));
        // With one owner set, a second one is refused and the first stays in place. Setting the
        // same owner again is accepted, and clearing to null first opens the way for another.
        EXPECT_FALSE(o.set(&second));
        EXPECT_EQ(o.get(), &first);
        EXPECT_TRUE(o.set(nullptr));
        EXPECT_TRUE(o.set(&second));
        EXPECT_EQ(o.get(), &second);
    }
    // An owner that dies no longer blocks a new one.
    auto gone = std::make_unique<QzFolder>("gone");
    vt::UncheckedConstraint3d orphan(QzConstraint3d_Angle, {});
    ASSERT_TRUE(orphan.setOwner(gone.get()));
    // The owner is destroyed without telling the constraint, which from then on has to report null
    // instead of the old address.
    gone.reset();
    EXPECT_EQ(orphan.getOwner(), nullptr);
    EXPECT_TRUE(orphan.setOwner(&first));
}

TEST_F(QzConstraint3dTest, SamenessOutsideSketchesMatchesGeometriesOneToOne) {
    // The mate entities belong to a holder, so that no constraint takes them over.
    QzFolder holder("holder");
    // The face is on the heap because it is deleted halfway through while constraints still refer
    // to it. The two edges live on the stack to the end of the test.
    auto* face = new QzMateEntity(nullptr, QzEntityRef_cvFace, 11);
    QzMateEntity edge(nullptr, QzEntityRef_cvEdge, 12);
    QzMateEntity sameEdge(nullptr, QzEntityRef_cvEdge, 12);
    for (QzMateEntity* mate : {face, &edge, &sameEdge}) {
        ASSERT_TRUE(mate->setOwner(&holder));
    }
    using C = vt::UncheckedConstraint3d;
    C a(QzConstraint3d_Distance, {face, &edge});
    C b(QzConstraint3d_Distance, {face, &edge});
    C other(QzConstraint3d_Angle, {face, &edge});
    C reversed(QzConstraint3d_Distance, {&edge, face});
    // sameEdge is another object with the same reference type and number as edge, so the match
    // goes by what a mate entity refers to and not by its address.
    C sameTarget(QzConstraint3d_Distance, {face, &sameEdge});
    C fewer(QzConstraint3d_Distance, {face});
    // Both sides hold two geometries here, so the count alone does not tell them apart. One face
    // pairs with the face of a, the second face finds no partner left, and the edge stays
    // unmatched.
    C twice(QzConstraint3d_Distance, {face, face});
    EXPECT_TRUE(a.IsSame(&a));
    EXPECT_TRUE(a.IsSame(&b));
    EXPECT_FALSE(a.IsSame(&other));
    EXPECT_TRUE(a.IsSame(&reversed));
    EXPECT_TRUE(a.IsSame(&sameTarget));
    EXPECT_FALSE(a.IsSame(&fewer));
    EXPECT_FALSE(fewer.IsSame(&a));
    EXPECT_FALSE(a.IsSame(&twice));
    EXPECT_FALSE(a.IsSame(nullptr));

    // Parameter kinds from EqualK on must agree; Distance modes too (0 to 3, others count as 0).
    QzConstraint3dParam rigid(QzConstraint3dParam::RigidSet);
    QzConstraint3dParam scalable(QzConstraint3dParam::ScalableSet);
    C near(QzConstraint3d_Distance, {face, &edge}, QzConstraint3dParam(1));
    C far(QzConstraint3d_Distance, {face, &edge}, QzConstraint3dParam(2));
    // Mode 7 lies outside 0 to 3 and is read as 0, which is also what a has without a parameter,
    // so the two are the same.
    C unknownMode(QzConstraint3d_Distance, {face, &edge}, QzConstraint3dParam(7));
    // A single integer and a single double are both kinds below EqualK, so for an Angle neither
    // the kind nor the value 1 against 45.0 makes a difference.
    C angleInt(QzConstraint3d_Angle, {face, &edge}, QzConstraint3dParam(1));
    C angleDouble(QzConstraint3d_Angle, {face, &edge}, QzConstraint3dParam(45.0));
    C rigidSet(QzConstraint3d_GeometrySet, {face, &edge}, rigid);
    C scalableSet(QzConstraint3d_GeometrySet, {face, &edge}, scalable);
    EXPECT_FALSE(near.IsSame(&far));
    EXPECT_TRUE(a.IsSame(&unknownMode));
    EXPECT_TRUE(angleInt.IsSame(&angleDouble));
    EXPECT_FALSE(rigidSet.IsSame(&scalableSet));
    EXPECT_EQ(near.getAngleSector(), 1);

    // Undone is a flag that can be taken back: the geometry drops out of the valid list while the
    // object and the constraint's hold on it remain. It is cleared again so that the deletion
    // below is tested by itself.
    face->SetUndone(true);
    EXPECT_EQ(a.ValidGeometries(), (std::vector<QzGeom3d*>{&edge}));
    face->SetUndone(false);
    delete face;
    EXPECT_EQ(a.ValidGeometries(), (std::vector<QzGeom3d*>{&edge}));
    EXPECT_TRUE(a.ContainsGeometry(&edge));
    // The valid list is the same before and after this call, because dead geometries were already
    // being filtered out when it was read.
    a.CleanDeletedGeoms(true);
    EXPECT_EQ(a.ValidGeometries(), (std::vector<QzGeom3d*>{&edge}));
    EXPECT_TRUE(a.IsSame(&b));  // b's dead geometry no longer counts either
}

TEST_F(QzConstraint3dTest, MateEntitiesAreSameForTheSameTarget) {
    QzFolder target("target");
    QzMateEntity face(nullptr, QzEntityRef_cvFace, 21);
    QzMateEntity sameFace(nullptr, QzEntityRef_cvFace, 21);
    // The number 21 is the one the faces use. Only the reference type differs, and that is enough
    // to make the two entities different.
    QzMateEntity edge(nullptr, QzEntityRef_cvEdge, 21);
    QzMateEntity entity(nullptr, &target);
    QzMateEntity sameEntity(nullptr, &target);
    EXPECT_TRUE(face.IsSame(&sameFace));
    EXPECT_FALSE(face.IsSame(&edge));
    EXPECT_TRUE(entity.IsSame(&sameEntity));
    EXPECT_FALSE(entity.IsSame(&face));
    EXPECT_STREQ(face.GetRefTypeString(), "cvFace");
    EXPECT_EQ(QzEntityReference::GetRefTypeFromString("cvEdge"), QzEntityRef_cvEdge);
    EXPECT_EQ(QzEntityReference::GetRefTypeFromString("cvedge"), QzEntityRef_None);
    EXPECT_STREQ(entity.GetRefTypeString(), "qzEntity");
    EXPECT_EQ(face.Web3dObjIdPrefix(), "MateEntity");
    EXPECT_EQ(entity.RefType(), QzEntityRef_qzEntity);
    EXPECT_EQ(entity.RefEntity(), &target);
    EXPECT_TRUE(entity.IsValid());
    // Type 9 is not a known reference type. It is kept as None, and an entity that refers to
    // nothing is invalid even though it was given the number 3.
    QzMateEntity nothing(nullptr, static_cast<QzEntityRefType_e>(9), 3);
    EXPECT_EQ(nothing.RefType(), QzEntityRef_None);
    EXPECT_FALSE(nothing.IsValid());

    // The constraints see mate entities as 3D geometry: the kind test and the validity test
    // answer through the base, and a mate entity takes no part in sketching.
    const QzGeom3d* geometries[] = {&entity, &nothing};
    EXPECT_TRUE(geometries[0]->IsKindOf(QzEntityType_MateEntity));
    EXPECT_TRUE(geometries[0]->IsValid());
    EXPECT_FALSE(geometries[1]->IsValid());
    // Nothing is asserted about this call: it only has to return for an entity that has neither a
    // sketch nor a target.
    nothing.AutoConstraintOnSketching(1e-4);
    EXPECT_FALSE(nothing.Get3DCurve());
    const QzPoint3d point(1.0, 2.0, 3.0);
    const QzGeom3d& sketchGeometry = point;
    EXPECT_TRUE(sketchGeometry.IsValid());
    EXPECT_FALSE(sketchGeometry.IsKindOf(QzEntityType_MateEntity));

    // Without an owner the factory makes nothing.
    vt::UncheckedConstraint3d placeholder(QzConstraint3d_Angle, {});
    // The pointer starts out non-null so that the null found afterwards must have been written by
    // the factory, and is not just the initial value left alone.
    QzConstraint3d* made = &placeholder;
    EXPECT_FALSE(QzConstraint3d::TryMakeConstraint3d(nullptr, QzConstraint3d_Coincident,
                                                     {&face, &edge}, nullptr, made, false));
    EXPECT_EQ(made, nullptr);
}

}  // namespace
