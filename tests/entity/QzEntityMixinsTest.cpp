// Entity aspects: name, visibility, time stamps, identifiers, reference count, material and
// texture, view-object ids.
#include "entity/QzEntityMixins.h"
#include "entity/QzGlobalConstants.h"
#include "entity/QzMaterial.h"
#include "entity/QzWeb3dObjId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Checks the small aspect classes one by one, each constructed directly and not through an entity
// that inherits it. The usual path is defaults first, then a change, then, where the aspect owns
// something, the independence of a copy. View-object ids are where two objects work together: a
// generator counts numbers for each prefix, and a holder draws one and keeps it until it is reset.
// No state passes from one test to the next.
TEST(QzEntityMixinsTest, NameVisibilityIdentifiersAndReferenceCount) {
    QzHasName named;
    EXPECT_EQ(named.Name(), "");
    EXPECT_TRUE(named.SetName(
        "\xE5\x8F\x82\xE8\x80\x83\xE5\xB9\xB3\xE9\x9D\xA2"));  // UTF-8 "reference plane"
    EXPECT_EQ(named.Name(), "\xE5\x8F\x82\xE8\x80\x83\xE5\xB9\xB3\xE9\x9D\xA2");

    QzHasVisibility visibility;
    EXPECT_TRUE(visibility.Visible());
    EXPECT_TRUE(visibility.SetVisible(false));
    EXPECT_FALSE(visibility.Visible());

    QzParentOfHasIdentifier parent;
    EXPECT_EQ(parent.Require_a_identifier(), 1);
    EXPECT_EQ(parent.Require_a_identifier(), 2);
    EXPECT_EQ(parent.Require_a_identifier(), 3);
    EXPECT_EQ(QzHasIdentifier(7).Identifier(), 7);

    QzHasReferenceNum counted;
    // The count is not held at zero: a release on a fresh object gives -1, and the two adds that
    // follow bring it to 1.
    counted.ReleaseRef();
    EXPECT_EQ(counted.RefNumber(), -1);
    counted.AddRef();
    counted.AddRef();
    EXPECT_EQ(counted.RefNumber(), 1);

    EXPECT_EQ(QzHasSavedUuid().savedUuid, 0);
}

TEST(QzEntityMixinsTest, TimeStampsAndInactivity) {
    // The two clock readings enclose the construction, so the bounds hold whatever the time is,
    // and the three stamps need not be equal.
    const std::int64_t before = QzHasTime::Now();
    QzHasTime times;
    const std::int64_t after = QzHasTime::Now();
    for (std::int64_t t : {times.GetCreateTime(), times.GetModifyTime(), times.GetAccessTime()}) {
        EXPECT_GE(t, before);
        EXPECT_LE(t, after);
    }
    // Moving the stamp back by 100 must read as 100 seconds, which ties the unit of Now() to
    // seconds. The tolerance of 1 allows for the clock ticking between the calls.
    EXPECT_TRUE(times.SetAccessTime(QzHasTime::Now() - 100));
    EXPECT_NEAR(times.NoActiveSeconds(), 100.0, 1.0);
    EXPECT_TRUE(times.UpdateAccessTime());
    EXPECT_NEAR(times.NoActiveSeconds(), 0.0, 1.0);
    EXPECT_TRUE(times.SetModifyTime(5));
    EXPECT_EQ(times.GetModifyTime(), 5);
    EXPECT_TRUE(times.UpdateModifyTime());
    // The stamp was 5 just before, so reaching at least the earlier clock reading shows that the
    // update took the current time.
    EXPECT_GE(times.GetModifyTime(), after);
    EXPECT_TRUE(times.SetCreateTime(9));
    EXPECT_EQ(times.GetCreateTime(), 9);
}

TEST(QzMaterialTest, DefaultsValidityAndEquality) {
    QzMaterial material;
    double values[QzMaterial::kValueCount];
    material.Get(values);
    const double defaults[] = {0.7529, 0.7529, 0.7529, 1.0, 0.0, 0.0, 1.0, 0.5, 0.4};
    for (int i = 0; i < QzMaterial::kValueCount; ++i) {
        EXPECT_EQ(values[i], defaults[i]);
    }
    EXPECT_TRUE(material.IsVaid());

    for (int place = 0; place < QzMaterial::kValueCount; ++place) {
        // NaN fails every ordered comparison, so a validity check that only asks whether a value
        // is below zero would let it through. Each place is spoiled alone, so a check that skips
        // one place is found.
        for (double bad : {-0.1, std::numeric_limits<double>::quiet_NaN()}) {
            SCOPED_TRACE(testing::Message() << "place " << place << " value " << bad);
            double changed[QzMaterial::kValueCount];
            material.Get(changed);
            changed[place] = bad;
            QzMaterial invalid;
            invalid.Set(changed);
            EXPECT_FALSE(invalid.IsVaid());
            EXPECT_NE(invalid, material);
        }
    }

    double close[QzMaterial::kValueCount];
    material.Get(close);
    // Place 4 is 0.0 by default, so the difference from the original is just the amount added:
    // 1e-9 still counts as equal, about 1e-3 does not. Equality with a tolerance is not
    // transitive, so it does not suit keys or hashing.
    close[4] += 1e-9;  // below the length accuracy
    QzMaterial almost;
    almost.Set(close);
    EXPECT_EQ(almost, material);
    close[4] += 1e-3;
    almost.Set(close);
    EXPECT_NE(almost, material);
}

TEST(QzMaterialTest, AspectHoldsOwnCopies) {
    QzHasMaterial holder;
    EXPECT_EQ(holder.Material(), nullptr);
    EXPECT_EQ(holder.Texture(), nullptr);

    double red[QzMaterial::kValueCount] = {1, 0, 0, 1, 0, 0, 1, 0.5, 0.4};
    QzMaterial material;
    material.Set(red);
    EXPECT_TRUE(holder.SetMaterial(material));
    QzTexture texture;
    texture.source = "wood.png";
    EXPECT_TRUE(holder.SetTexture(texture));
    ASSERT_NE(holder.Material(), nullptr);
    EXPECT_EQ(*holder.Material(), material);
    EXPECT_NE(holder.Material(), &material);

    QzHasMaterial copy(holder);
    ASSERT_NE(copy.Material(), nullptr);
    EXPECT_NE(copy.Material(), holder.Material());
    EXPECT_EQ(copy.Texture()->source, "wood.png");
    // Replacing the holder's material must leave the copy with the red one, which a shared pointer
    // would not.
    holder.SetMaterial(QzMaterial());
    EXPECT_EQ(*copy.Material(), material);
}

// Adds nothing of its own; the counters it inherits are what the copy at the end of the test
// carries along.
class Document : public QzWeb3dObjIdGenerator {};

TEST(QzWeb3dObjIdTest, NumbersCountPerPrefixAndStayUntilReset) {
    Document document;
    std::string text;
    EXPECT_EQ(document.genNextId("RefPlane", text), 1);
    EXPECT_EQ(text, "RefPlane_1");
    EXPECT_EQ(document.genNextId("Feature", text), 1);
    EXPECT_EQ(text, "Feature_1");

    QzHasWeb3dObjId plane("RefPlane");
    EXPECT_EQ(plane.getWeb3dObjId(), 0);
    EXPECT_EQ(plane.getWeb3dObjIdStr(), "");
    // A null generator is refused and uses up no number: the next update gets 2, following the 1
    // drawn directly above.
    EXPECT_FALSE(plane.updateWeb3dObjId(nullptr));
    EXPECT_TRUE(plane.updateWeb3dObjId(&document));
    EXPECT_EQ(plane.getWeb3dObjId(), 2);
    EXPECT_EQ(plane.getWeb3dObjIdStr(), "RefPlane_2");
    // The refused update must not draw from the generator either, or the number after the reset
    // would be 4 and not 3.
    EXPECT_FALSE(plane.updateWeb3dObjId(&document));  // it keeps its number
    EXPECT_EQ(plane.getWeb3dObjId(), 2);

    // The reset does not give 2 back to the generator, so a number once shown is not issued again
    // for this prefix.
    plane.resetWeb3dObjId();
    EXPECT_EQ(plane.getWeb3dObjId(), 0);
    EXPECT_EQ(plane.getWeb3dObjIdStr(), "RefPlane_2");  // the text stays until the next update
    EXPECT_TRUE(plane.updateWeb3dObjId(&document));
    EXPECT_EQ(plane.getWeb3dObjIdStr(), "RefPlane_3");

    Document copy(document);  // a copied generator continues from the same numbers
    // Both generators answer 4 because the counters are copied by value; with shared counters the
    // second call would give 5.
    EXPECT_EQ(copy.genNextId("RefPlane", text), 4);
    EXPECT_EQ(document.genNextId("RefPlane", text), 4);
}

TEST(QzGlobalConstantsTest, UnitAxes) {
    EXPECT_EQ(gsXAxis3d.X(), 1.0);
    EXPECT_EQ(gsYAxis3d.Y(), 1.0);
    EXPECT_EQ(gsZAxis3d.Z(), 1.0);
    EXPECT_EQ(gsZAxis3d.X(), 0.0);
    EXPECT_EQ(gsXAxis2d.X(), 1.0);
    EXPECT_EQ(gsYAxis2d.Y(), 1.0);
    EXPECT_EQ(gsYAxis2d.X(), 0.0);
}

}  // namespace
