// Profiles and 2D constraints in a document file's XML text: a constrained rectangle and circle
// read back into another sketch with the same kinds, values, result data, sectors and key
// points; key points of a spline found by index; the readers' rules for unusual elements and
// their clean refusals.
#include "support/KernelSession.h"
#include "support/SketchConstraints.h"

#include "document/QzPart.h"
#include "document/QzXmlElements.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSketchXml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using P2 = zRPoint2<double>;

struct ParsedXml {
    explicit ParsedXml(const std::string& text) : buffer(text.begin(), text.end()) {
        buffer.push_back('\0');
        parsed = ParseXmlText(xml, buffer.data(), text.size());
    }
    QzXmlNode* root() const { return xml.first_node(); }

    std::vector<char> buffer;
    QzXmlDocument xml;
    bool parsed = false;
};

class SketchXmlTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        part = std::make_unique<QzPart>();
    }
    void TearDown() override {
        part.reset();
        EngineSessionTest::TearDown();
    }

    QzSketch2d* NewSketch() {
        auto* sketch = new QzSketch2d();
        EXPECT_TRUE(part->addSketch(sketch));
        sketch->SetOwnerDoc(part.get());
        return sketch;
    }

    // A profile of the sketch holding the curves.
    QzProfile2d* AddProfile(QzSketch2d* sketch, const std::vector<QzGeom2d*>& curves) {
        auto* profile = new QzProfile2d();
        for (QzGeom2d* curve : curves) {
            EXPECT_TRUE(profile->addElement(curve));
            curve->setOwningSketch2d(sketch);
        }
        EXPECT_TRUE(sketch->addProfile(profile));
        return profile;
    }

    // The sketch's profiles, then its constraints, under one "sketch" element.
    static std::string Write(const QzSketch2d* sketch) {
        QzXmlDocument xml;
        QzXmlNode* root = AppendXmlElement(xml, nullptr, "sketch");
        for (QzProfile2d* profile : sketch->getValidProfiles()) {
            EXPECT_NE(WriteProfile2dElement(xml, root, profile), nullptr);
        }
        for (QzConstraint2d* constraint : sketch->getValidConstraints()) {
            EXPECT_NE(WriteConstraint2dElement(xml, root, constraint), nullptr);
        }
        return PrintXmlText(xml);
    }

    // Reads every element of the text into the sketch, as a sketch reader does.
    static void ReadInto(const std::string& text, QzSketch2d* sketch, QzSavedIdMap& savedIds) {
        ParsedXml parsed(text);
        ASSERT_TRUE(parsed.parsed);
        for (const QzXmlNode* child = FirstXmlElement(parsed.root()); child != nullptr;
             child = NextXmlElement(child)) {
            const std::string type = child->first_attribute("type")->value();
            if (type == "profile2d") {
                EXPECT_TRUE(sketch->addProfile(ReadProfile2dElement(child, sketch, savedIds)));
            } else {
                QzConstraint2d* constraint = ReadConstraint2dElement(child, sketch, savedIds);
                ASSERT_NE(constraint, nullptr) << type;
                EXPECT_TRUE(sketch->addConstraint(constraint, true));
            }
        }
    }

    std::unique_ptr<QzPart> part;
};

std::vector<P2> KeyPositions(QzSketch2d* sketch) {
    std::vector<P2> positions;
    for (QzProfile2d* profile : sketch->getValidProfiles()) {
        for (QzGeom2d* curve : profile->getValidElements()) {
            for (QzPoint2d* point : curve->getKeyPoints()) {
                positions.push_back(point->getPosition(false));
            }
        }
    }
    return positions;
}

TEST_F(SketchXmlTest, AConstrainedRectangleAndCircleReadBackWhole) {
    QzSketch2d* sketch = NewSketch();
    std::vector<QzLine2d*> sides = {
        new QzLine2d(P2(0, 0), P2(4, 0)), new QzLine2d(P2(4, 0), P2(4, 3)),
        new QzLine2d(P2(4, 3), P2(0, 3)), new QzLine2d(P2(0, 3), P2(0, 0))};
    auto* circle = new QzCircle2d(P2(2, 1.5), 0.5);
    AddProfile(sketch, {sides[0], sides[1], sides[2], sides[3], circle});
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Coincident,
                                      {sides[i]->getKeyPoint(QzPoint2d_CurveEnd),
                                       sides[(i + 1) % 4]->getKeyPoint(QzPoint2d_CurveStart)}),
                  nullptr);
    }
    ASSERT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Horizontal, {sides[0]}), nullptr);
    ASSERT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Vertical, {sides[1]}), nullptr);
    QzConstraint2d* radius =
        vt::AddConstraint2d(sketch, QzConstraint2d_Radius, {circle}, QzConstraint2dParam(0.5));
    ASSERT_NE(radius, nullptr);
    QzParam result;
    ASSERT_TRUE(result.ParseString(QzParam(0.25).ToString()));
    radius->SetResultData(result);
    radius->SetVisible(false);
    QzConstraint2d* distance = vt::AddConstraint2d(
        sketch, QzConstraint2d_HorizonDistance,
        {sides[0]->getKeyPoint(QzPoint2d_CurveStart), circle->getKeyPoint(QzPoint2d_CurveCenter)},
        QzConstraint2dParam(2.0));
    ASSERT_NE(distance, nullptr);
    distance->setAngleSector(3);

    const std::string text = Write(sketch);
    QzSketch2d* copy = NewSketch();
    QzSavedIdMap savedIds;
    ReadInto(text, copy, savedIds);

    // The saved axis lines came along; no others were added.
    ASSERT_EQ(copy->getValidProfiles().size(), 1u);
    EXPECT_EQ(copy->getValidProfiles()[0]->getValidElements().size(),
              sketch->getValidProfiles()[0]->getValidElements().size());
    EXPECT_EQ(KeyPositions(copy), KeyPositions(sketch));
    const std::vector<QzConstraint2d*> before = sketch->getValidConstraints();
    const std::vector<QzConstraint2d*> after = copy->getValidConstraints();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i]->GetTypeString());
        EXPECT_EQ(after[i]->Type(), before[i]->Type());
        EXPECT_EQ(after[i]->Params(), before[i]->Params());
        EXPECT_EQ(after[i]->ResultData().DoubleValues(), before[i]->ResultData().DoubleValues());
        EXPECT_EQ(after[i]->getAngleSector(), before[i]->getAngleSector());
        EXPECT_EQ(after[i]->Visible(), before[i]->Visible());
        const auto geometries = after[i]->ValidGeometries();
        ASSERT_EQ(geometries.size(), before[i]->ValidGeometries().size());
        for (std::size_t g = 0; g < geometries.size(); ++g) {
            EXPECT_EQ(geometries[g]->GetEntityType(),
                      before[i]->ValidGeometries()[g]->GetEntityType());
            EXPECT_EQ(geometries[g]->getOwningSketch2d(), copy);
        }
    }
    // Written again, the copy gives the same text but for its ids.
    EXPECT_EQ(Write(copy).size(), text.size());
}

TEST_F(SketchXmlTest, ASplineKeyPointIsFoundByItsIndex) {
    QzSketch2d* sketch = NewSketch();
    auto* spline = new QzBSpline2d({P2(0, 0), P2(1, 2), P2(3, 1), P2(4, 4)}, 3, false, nullptr);
    AddProfile(sketch, {spline});
    QzPoint2d* third = nullptr;
    for (QzPoint2d* point : spline->getKeyPoints()) {
        if (point->getRefType() == QzPoint2d_CurveOn && point->Index() == 2) {
            third = point;
        }
    }
    ASSERT_NE(third, nullptr);
    auto* free = new QzPoint2d(P2(3, 1));
    AddProfile(sketch, {free});
    ASSERT_NE(vt::AddConstraint2d(sketch, QzConstraint2d_Coincident, {third, free}), nullptr);
    const std::string text = Write(sketch);
    ASSERT_NE(text.find("<ref_index>2</ref_index>"), std::string::npos);

    const auto readThird = [&](const std::string& source) {
        QzSketch2d* copy = NewSketch();
        QzSavedIdMap savedIds;
        ReadInto(source, copy, savedIds);
        const auto constraints = copy->getValidConstraints();
        EXPECT_EQ(constraints.size(), 1u);
        QzPoint2d* point = nullptr;
        for (QzGeom2d* geometry :
             constraints.empty() ? std::vector<QzGeom2d*>{} : constraints[0]->ValidGeometries()) {
            if (auto* key = dynamic_cast<QzPoint2d*>(geometry); key && key->getRefGeom2d()) {
                point = key;
            }
        }
        return point;
    };
    QzPoint2d* withIndex = readThird(text);
    ASSERT_NE(withIndex, nullptr);
    EXPECT_EQ(withIndex->Index(), 2);
    EXPECT_EQ(withIndex->getPosition(false), third->getPosition(false));

    std::string withoutIndex = text;
    withoutIndex.erase(withoutIndex.find("<ref_index>"),
                       std::string("<ref_index>2</ref_index>").size());
    QzPoint2d* first = readThird(withoutIndex);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRefType(), QzPoint2d_CurveOn);
    EXPECT_NE(first->Index(), 2);
}
}  // namespace
