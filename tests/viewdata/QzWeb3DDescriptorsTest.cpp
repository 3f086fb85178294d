// The curve and surface descriptors of the view records, word by word: every kind with its
// block size and the order of its words, the null and "other" shapes.
#include "viewdata/QzWeb3DDescriptors.h"

#include "zRCommonBase/zRcbBCurve.h"
#include "zRCommonBase/zRcbCircle.h"
#include "zRCommonBase/zRcbEllipse.h"
#include "zRCommonBase/zRcbLine.h"
#include "zRCommonBase/zRcbPlane.h"
#include "zRCommonBase/zRcbSurfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// The starting kind of -1 matches no row of the table, so a kind that was never read cannot pass
// for a real one.
struct Decoded {
    std::int32_t kind = -1;
    std::vector<float> words;
};

// Splits a block into its first four bytes, read as a signed integer, and the rest, read as 32-bit
// floats. The bytes are copied out with memcpy, so the block's data needs no particular alignment.
Decoded Decode(const QzDescriptorBlock& block) {
    Decoded decoded;
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(block->size() % 4, 0u);
    std::memcpy(&decoded.kind, block->data(), 4);
    for (std::size_t at = 4; at < block->size(); at += 4) {
        float word = 0;
        std::memcpy(&word, block->data() + at, 4);
        decoded.words.push_back(word);
    }
    return decoded;
}

// A frame at (1, 2, 3) whose X is world Y and Z is world X.
zRcbFrame Turned() {
    // The two vectors are X and Y, and Z follows as their cross product: (0, 1, 0) x (0, 0, 1) =
    // (1, 0, 0). Origin and axes all differ, so words written in a wrong order show up as wrong
    // values.
    return zRcbFrame(zRPoint3<double>(1, 2, 3), zRVector3<double>(0, 1, 0),
                     zRVector3<double>(0, 0, 1), true);
}

// The words leave out the kind, which has its own field. The geometry is built inside make and is
// gone when make returns, so the block has to carry its own bytes.
struct Row {
    const char* name;
    std::function<QzDescriptorBlock()> make;
    std::int32_t kind;
    std::vector<float> words;
};

TEST(QzWeb3DDescriptorsTest, EveryKindWithItsWordsInOrder) {
    const zRcbFrame f = Turned();
    const Row rows[] = {
        {"line",
         [] {
             const zRcbLine line(zRPoint3<double>(0, 0, 0), zRVector3<double>(1, 0, 0));
             return MakeEdgeCurveInfo(&line);
         },
         0,
         {}},
        {"circle",
         [&] {
             // The circle gives its radius, its centre and the frame's Z, seven words with no X
             // direction.
             const zRcbCircle circle(f, 2.5);
             return MakeEdgeCurveInfo(&circle);
         },
         1,
         {2.5f, 1, 2, 3, 1, 0, 0}},
        {"ellipse",
         [&] {
             // The ellipse needs X as well, to orient its two radii, and X comes before Z here.
             // The cylinder, cone and torus put Z first.
             const zRcbEllipse ellipse(f, 4, 1.5);
             return MakeEdgeCurveInfo(&ellipse);
         },
         2,
         {4, 1.5f, 1, 2, 3, 0, 1, 0, 1, 0, 0}},
        {"B-curve",
         [] {
             const auto curve = zRcbBCurve::MakeBcurveByInterpolatingPoints(
                 {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}}, 3, false);
             EXPECT_NE(curve.Get(), nullptr);
             return MakeEdgeCurveInfo(curve.Get());
         },
         3,
         {}},
        {"no curve", [] { return MakeEdgeCurveInfo(nullptr); }, 4, {}},
        {"plane",
         [&] {
             const zRcbPlane plane(f);
             return MakeFaceSurfaceInfo(&plane);
         },
         0,
         {1, 2, 3, 1, 0, 0}},
        {"cylinder",
         [&] {
             const zRcbCylinder c(f, 0.75);
             return MakeFaceSurfaceInfo(&c);
         },
         1,
         {0, 0.75f, 1, 2, 3, 1, 0, 0, 0, 1, 0}},
        {"cone",
         [&] {
             // The 0.3 given to the constructor appears in no word; 1.25 follows the leading 0.
             const zRcbCone c(f, 0.3, 1.25);
             return MakeFaceSurfaceInfo(&c);
         },
         2,
         {0, 1.25f, 1, 2, 3, 1, 0, 0, 0, 1, 0}},
        {"sphere",
         [&] {
             const zRcbSphere s(f, 3);
             return MakeFaceSurfaceInfo(&s);
         },
         3,
         {3, 1, 2, 3, 0, 1, 0, 1, 0, 0}},
        {"torus",
         [&] {
             // Unlike the other round surfaces, the torus puts its centre before its two radii.
             const zRcbTorus t(f, 5, 0.5);
             return MakeFaceSurfaceInfo(&t);
         },
         4,
         {1, 2, 3, 5, 0.5f, 1, 0, 0, 0, 1, 0}},
        {"offset",
         [&] {
             const zRcbOffsetSurface o(zRcbPlane(f), 0.1);
             return MakeFaceSurfaceInfo(&o);
         },
         5,
         {}},
        {"no surface", [] { return MakeFaceSurfaceInfo(nullptr); }, 6, {}},
    };
    for (const Row& row : rows) {
        const QzDescriptorBlock block = row.make();
        const Decoded decoded = Decode(block);
        EXPECT_EQ(decoded.kind, row.kind) << row.name;
        // Kind plus words, four bytes each: the circle's seven words make 4 + 4 x 7 = 32 bytes,
        // and a kind without words is 4 bytes long.
        EXPECT_EQ(block->size(), 4 + 4 * row.words.size()) << row.name;
        // The loop below indexes both lists by the row's length, so a wrong count has to end the
        // test here.
        ASSERT_EQ(decoded.words.size(), row.words.size()) << row.name;
        for (std::size_t at = 0; at < row.words.size(); ++at) {
            EXPECT_NEAR(decoded.words[at], row.words[at], 1e-6) << row.name << " word " << at + 1;
        }
    }
}

}  // namespace
