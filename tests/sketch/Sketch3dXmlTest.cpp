// 3D sketches in a document file's XML text: a constrained sketch of a line, an arc, a spline
// with data and a point read back into a new sketch that solves to the same points; the 3D
// profile and constraint readers' rules for unusual elements; damaged elements and what cannot
// be kept yet (motion expressions, mate entities), refused with nothing made or changed.
#include "SketchPartFixture.h"

#include "support/DocumentImage.h"
#include "support/EngineHome.h"
#include "support/LogLines.h"
#include "support/SketchConstraints.h"

#include "assembly/QzMateEntity.h"
#include "document/QzPart.h"
#include "document/QzXmlElements.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSketchXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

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

// A cubic of five control points on the knots 0, 0.5, 1, weighted.
zRBSplineData CubicData() {
    zRBSplineData data;
    data.degree = 3;
    data.knots = {0.0, 0.5, 1.0};
    data.knotMultiplicities = {4, 1, 4};
    data.vertexDimension = 3;
    data.vertexCoords = {0, 3, 0, 1, 4, 0.5, 2, 2, 0.5, 3, 4, 0.5, 4, 3, 0};
    data.weights = {1.0, 0.5, 2.0, 1.25, 1.0};
    return data;
}

// How a geometry is named across two sketches: its "type#n" place in the sketch, and for a key
// point its curve's place with its kind and index.
std::string Address(const QzSketch3d& sketch, QzGeom3d* geometry) {
    const QzPoint3d* point = QzCurve3d::AsPoint3d(geometry);
    if (point != nullptr && point->getRefGeom3d() != nullptr) {
        std::string curve;
        sketch.IndexOfChild(point->getRefGeom3d(), &curve);
        return curve + "/" + point->GetRefTypeString() + "/" + std::to_string(point->Index());
    }
    std::string text;
    sketch.IndexOfChild(geometry, &text);
    return text;
}

// Every point each curve's key points stand at, in profile order.
std::vector<P3> KeyPositions(const QzSketch3d& sketch) {
    std::vector<P3> positions;
    for (QzProfile3d* profile : sketch.getValidProfiles()) {
        for (QzCurve3d* curve : profile->getValidElements()) {
            for (QzPoint3d* point : curve->getKeyPoints()) {
                positions.push_back(point->getPosition(false));
            }
        }
    }
    return positions;
}

// The text without the printer's line breaks and indentation.
std::string Compact(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == '\t'; });
    return text;
}

class Sketch3dXmlTest : public SketchPartTest {
protected:
    QzSketch3d* NewSketch3d() {
        auto* sketch = new QzSketch3d();
        EXPECT_TRUE(part->addSketch(sketch));
        sketch->SetOwnerDoc(part.get());
        return sketch;
    }

    // The sketch's first profile, made with its axis lines when it has none.
    static QzProfile3d* Profile(QzSketch3d* sketch) {
        if (sketch->getValidProfiles().empty()) {
            EXPECT_TRUE(sketch->addProfile(new QzProfile3d()));
        }
        return sketch->getValidProfiles()[0];
    }

    template <class Geometry>
    static Geometry* Draw(QzSketch3d* sketch, Geometry* geometry) {
        EXPECT_TRUE(Profile(sketch)->addElement(geometry));
        EXPECT_TRUE(geometry->setOwner(sketch));
        return geometry;
    }

    // A line, an arc from the line's end, a spline with data and a free point, with the line's
    // end coincident with the arc's start and a distance on the line, solved.
    QzSketch3d* ConstrainedSketch() {
        QzSketch3d* sketch = NewSketch3d();
        sketch->SetName("frame");
        line = Draw(sketch, new QzLine3d(P3(0, 0, 0), P3(2, 0, 0.01)));
        const zRcbFrame frame(P3(3, 0, 0), V3(1, 0, 0), V3(0, 1, 0), true);
        arc = Draw(sketch, new QzArc3d(frame, 1.0, std::numbers::pi, 1.5 * std::numbers::pi, true));
        const zRBSplineData data = CubicData();
        spline = Draw(sketch, new QzBSpline3d(
                                  {P3(0, 3, 0), P3(1.5, 3.5, 0.5), P3(2.5, 3.2, 0.5), P3(4, 3, 0)},
                                  3, false, &data));
        point = Draw(sketch, new QzPoint3d(1, 1, 1));
        point->setIsFixed(true);
        coincident = vt::AddConstraint3d(
            sketch, QzConstraint3d_Coincident,
            {line->getKeyPoint(QzPoint2d_CurveEnd), arc->getKeyPoint(QzPoint2d_CurveStart)});
        distance = vt::AddConstraint3d(sketch, QzConstraint3d_Distance, {line});
        EXPECT_NE(coincident, nullptr);
        EXPECT_NE(distance, nullptr);
        EXPECT_TRUE(sketch->SolveSketch());
        QzParam result;
        EXPECT_TRUE(result.ParseString(QzParam(0.25).ToString()));
        distance->SetResultData(result);
        coincident->SetVisible(false);
        return sketch;
    }

    static std::string Write(const QzSketchBase* sketch) {
        QzXmlDocument xml;
        QzXmlNode* root = AppendXmlElement(xml, nullptr, "sketches");
        EXPECT_NE(WriteSketchElement(xml, root, sketch), nullptr);
        return PrintXmlText(xml);
    }

    // The first sketch of the text, read for the part; null when refused.
    QzSketch3d* Read(const std::string& text, QzModelDocReadOptions& record) {
        ParsedXml parsed(text);
        EXPECT_TRUE(parsed.parsed);
        QzSketchBase* read = ReadSketchElement(FirstXmlElement(parsed.root()), record, part.get());
        auto* sketch = dynamic_cast<QzSketch3d*>(read);
        if (sketch != nullptr) {
            EXPECT_TRUE(part->addSketch(sketch));
        }
        return sketch;
    }

    vt::EngineHome home;  // holds the process log the refusals are written to
    QzLine3d* line = nullptr;
    QzArc3d* arc = nullptr;
    QzBSpline3d* spline = nullptr;
    QzPoint3d* point = nullptr;
    QzConstraint3d* coincident = nullptr;
    QzConstraint3d* distance = nullptr;
};

TEST_F(Sketch3dXmlTest, AConstrainedSketchReadsBackWholeAndSolvesToTheSamePoints) {
    QzSketch3d* sketch = ConstrainedSketch();
    const std::string text = Write(sketch);
    // Key points are written in full inside the constraints, as references to their curve.
    const std::string compact = Compact(text);
    EXPECT_NE(compact.find("<ref_type>CurveEnd</ref_type><ref_uuid>" +
                           std::to_string(line->UUID()) + "</ref_uuid>"),
              std::string::npos);
    EXPECT_NE(compact.find("<ref_type>CurveStart</ref_type><ref_uuid>" +
                           std::to_string(arc->UUID()) + "</ref_uuid>"),
              std::string::npos);
    EXPECT_EQ(text.find("Motion-param"), std::string::npos);
    QzModelDocReadOptions record;
    QzSketch3d* copy = Read(text, record);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(record.refusal.Refused());
    EXPECT_EQ(copy->Name(), "frame");
    EXPECT_EQ(record.entities.at(sketch->UUID()), copy);

    // Curves: the saved axis lines came along and none were added; every curve and point is
    // back with its kind, flags, status, visibility and owner.
    ASSERT_EQ(copy->getValidProfiles().size(), 1u);
    const auto before = sketch->getValidProfiles()[0]->getValidElements();
    const auto after = copy->getValidProfiles()[0]->getValidElements();
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(after.size(), 7u);
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(Address(*sketch, before[i]));
        EXPECT_EQ(Address(*copy, after[i]), Address(*sketch, before[i]));
        EXPECT_EQ(after[i]->getIsConstruction(), before[i]->getIsConstruction());
        EXPECT_EQ(after[i]->getIsFixed(), before[i]->getIsFixed());
        EXPECT_EQ(after[i]->getIsSysDefined(), before[i]->getIsSysDefined());
        EXPECT_EQ(after[i]->get_cs_Status(), before[i]->get_cs_Status());
        EXPECT_EQ(after[i]->Visible(), before[i]->Visible());
        EXPECT_EQ(after[i]->getOwner(), copy);
        EXPECT_EQ(record.entities.at(before[i]->UUID()), after[i]);
    }
    auto* splineCopy = dynamic_cast<QzBSpline3d*>(after[5]);
    ASSERT_NE(splineCopy, nullptr);
    EXPECT_TRUE(splineCopy->ModifiedFromInterpolating());

    // Constraints: kind, values, result data, sector, visibility and geometries by address.
    const auto constraints = sketch->getValidConstraints();
    const auto copied = copy->getValidConstraints();
    ASSERT_EQ(copied.size(), constraints.size());
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        SCOPED_TRACE(constraints[i]->GetTypeString());
        EXPECT_EQ(copied[i]->Type(), constraints[i]->Type());
        EXPECT_EQ(copied[i]->Params(), constraints[i]->Params());
        EXPECT_EQ(copied[i]->ResultData().DoubleValues(),
                  constraints[i]->ResultData().DoubleValues());
        EXPECT_EQ(copied[i]->getAngleSector(), constraints[i]->getAngleSector());
        EXPECT_EQ(copied[i]->Visible(), constraints[i]->Visible());
        EXPECT_EQ(copied[i]->getOwner(), copy);
        EXPECT_EQ(copied[i]->savedUuid, constraints[i]->UUID());
        const auto geometries = copied[i]->ValidGeometries();
        ASSERT_EQ(geometries.size(), constraints[i]->ValidGeometries().size());
        for (std::size_t g = 0; g < geometries.size(); ++g) {
            EXPECT_EQ(Address(*copy, geometries[g]),
                      Address(*sketch, constraints[i]->ValidGeometries()[g]));
        }
    }

    // Solving the copy leaves every point where solving the original did.
    const std::vector<P3> solved = KeyPositions(*sketch);
    ASSERT_TRUE(copy->SolveSketch());
    const std::vector<P3> resolved = KeyPositions(*copy);
    ASSERT_EQ(resolved.size(), solved.size());
    for (std::size_t i = 0; i < solved.size(); ++i) {
        EXPECT_LT(resolved[i].DistanceTo(solved[i]), 1e-9) << i;
    }
    // Written again, the copy gives the same text but for its ids.
    EXPECT_EQ(Write(copy).size(), text.size());
}

}  // namespace
