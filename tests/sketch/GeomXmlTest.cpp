// Sketch geometry in a document file's XML text: every 2D and 3D kind written and read back to
// the same values and the same element, key points, dimension planes, the readers' rules for
// unusual and hostile elements with their clean refusals, the writers' refusals, mate entities
// refused in both directions, and the golden containers.
#include "support/DocumentImage.h"
#include "support/Golden.h"
#include "support/KernelSession.h"
#include "support/LogLines.h"
#include "support/ParsedXml.h"

#include "assembly/QzMateEntity.h"
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "document/QzXmlElements.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzGeomXml.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"

#include "zRCommonBase/zRcbFrame.h"
#include "zRCommonBase/zRcbPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using P2 = zRPoint2<double>;
using P3 = zRPoint3<double>;
using V3 = zRVector3<double>;

// These four texts stand directly before an id in the written XML. The ids belong to live entities
// and depend on what was created before, so the golden comparison is told where to find them.
const vt::GoldenRules kIdRules{{"doc_", "ent_", "uuid=\"", "<ref_uuid>"}, {}};

using vt::ParsedXml;

// An entity element of the tag with the children's text.
std::string Element(const char* tag, const std::string& children, const char* uuid = "7",
                    const char* attributes = "") {
    // The id goes into the element's name and its uuid attribute alike. Extra attributes are
    // pasted straight after the closing quote, so they must start with a blank, as in "
    // visible='0'".
    return std::string("<ent_") + uuid + " type='" + tag + "' uuid='" + uuid + "'" + attributes +
           ">" + children + "</ent_" + uuid + ">";
}

// The text is put in unescaped, which is what lets Vector, Plane and the rows below nest one child
// inside another.
std::string Child(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + text + "</" + name + ">";
}

// An empty z leaves the z child out and gives a 2D vector; the row "line of 2D vectors" uses this
// to hand the 3D reader a vector that is too short.
std::string Vector(const char* name, const std::string& x, const std::string& y,
                   const std::string& z = "") {
    return Child(name, Child("x", x) + Child("y", y) + (z.empty() ? "" : Child("z", z)));
}

// The origin is fixed at zero and the directions are passed as comma lists, so that a row can ask
// for a degenerate plane: "0,0,0" for X, or "1,0,0" with "-3,0,0" for two parallel directions.
std::string Plane(const char* dirX = "1,0,0", const char* dirY = "0,1,0") {
    // Cuts the list at its first two commas without turning the parts into numbers: "1,0,0" gives
    // x "1", leaves "0,0", then y "0" and z "0". Three components are needed for the cuts to fall
    // right.
    const auto vector = [](const char* name, const char* values) {
        std::string x, y, z;
        std::string text = values;
        x = text.substr(0, text.find(','));
        text = text.substr(text.find(',') + 1);
        y = text.substr(0, text.find(','));
        z = text.substr(text.find(',') + 1);
        return Vector(name, x, y, z);
    };
    return Child("cbPlane",
                 Vector("pos", "0", "0", "0") + vector("dirX", dirX) + vector("dirY", dirY));
}

// The element printed with its name and saved id left out, so that the elements of two
// entities compare; changes the element.
std::string NeutralText(QzXmlDocument& xml, QzXmlNode* element) {
    // The id is part of the element's name too, so clearing the uuid attribute alone would still
    // leave two entities' texts different.
    element->name("ent_");
    if (QzXmlAttribute* id = element->first_attribute("uuid"))
        id->value("");
    // The whole document is printed, not just the element, so a comparison holds when the element
    // is the document's sole content.
    return PrintXmlText(xml);
}

// Counts direct children of that name and does not look inside them; the x of a pos child, for
// example, would not be found from the entity element.
int ChildCount(const QzXmlNode* element, const char* name) {
    int count = 0;
    for (const QzXmlNode* child = element->first_node(name); child != nullptr;
         child = child->next_sibling(name))
        ++count;
    return count;
}

// A frame tilted against every global axis, away from the origin.
zRcbFrame TiltedFrame() {
    // The two directions are neither of unit length nor perpendicular: their dot product is -1 + 1
    // + 0.15 = 0.15. The frame has to straighten them itself, and the tests compare with the frame
    // it made, not with these numbers.
    return zRcbFrame(P3(1, -2, 3), V3(1, 1, 0.5), V3(-1, 1, 0.3), true);
}

// A cubic of five control points on the knots 0, 0.5, 1; the inner ones at height z.
zRBSplineData CubicData(bool weighted, double z) {
    zRBSplineData data;
    data.degree = 3;
    // Distinct knots with their multiplicities kept apart: 4 + 1 + 4 = 9 knots, which is what 5
    // control points of degree 3 need (5 + 3 + 1). The XML text used by the reader rows lists
    // repeated knots one by one instead.
    data.knots = {0.0, 0.5, 1.0};
    data.knotMultiplicities = {4, 1, 4};
    data.vertexDimension = 3;
    // Five points of three coordinates in one flat list. The first and last stay at height 0; with
    // z = 0 the same data serves the 2D splines, still with dimension 3.
    data.vertexCoords = {0, 0, 0, 1, 2, z, 2, -1, z, 3, 1, z, 4, 0, 0};
    // One weight for each of the five control points. Left empty otherwise, which marks the curve
    // as unweighted.
    if (weighted)
        data.weights = {1.0, 0.5, 2.0, 1.25, 1.0};
    return data;
}

// Degree, multiplicities and weights must match exactly, while knots and coordinates may differ by
// 1e-15.
void ExpectSameData(const zRBSplineData& actual, const zRBSplineData& expected) {
    EXPECT_EQ(actual.degree, expected.degree);
    EXPECT_EQ(actual.knotMultiplicities, expected.knotMultiplicities);
    // The sizes are asserted before the loops, so a shorter list ends this helper instead of being
    // indexed past its end. The assertion leaves the helper, not the calling test.
    ASSERT_EQ(actual.knots.size(), expected.knots.size());
    for (std::size_t i = 0; i < actual.knots.size(); ++i)
        EXPECT_NEAR(actual.knots[i], expected.knots[i], 1e-15);
    ASSERT_EQ(actual.vertexCoords.size(), expected.vertexCoords.size());
    for (std::size_t i = 0; i < actual.vertexCoords.size(); ++i)
        EXPECT_NEAR(actual.vertexCoords[i], expected.vertexCoords[i], 1e-15);
    EXPECT_EQ(actual.weights, expected.weights);
}

template <class Geometry>
void Decorate(Geometry& geometry) {
    // Leaves the fixed flag out; callers set it themselves where they want it, which lets the
    // golden container show it on a different geometry.
    geometry.setIsConstruction(true);
    geometry.setIsSysDefined(true);
    // The 2D and 3D geometries have status types of their own, so the type to cast to is taken
    // from the getter.
    geometry.set_cs_Status(static_cast<decltype(geometry.get_cs_Status())>(2));
    geometry.SetVisible(false);
}

template <class Geometry>
void ExpectSameFlags(const Geometry& read, const Geometry& original) {
    // Covers the fixed flag as well, though Decorate does not set it, so a reader that loses it is
    // noticed in the decorated passes.
    EXPECT_EQ(read.getIsConstruction(), original.getIsConstruction());
    EXPECT_EQ(read.getIsFixed(), original.getIsFixed());
    EXPECT_EQ(read.getIsSysDefined(), original.getIsSysDefined());
    EXPECT_EQ(read.get_cs_Status(), original.get_cs_Status());
    EXPECT_EQ(read.Visible(), original.Visible());
}

class GeomXmlTest : public vt::EngineSessionTest {
protected:
    void SetUp() override {
        // The engine session has to be running before the part and its sketches are made, so the
        // base class goes first.
        vt::EngineSessionTest::SetUp();
        ASSERT_TRUE(OpenLogger(nullptr));
        part = std::make_unique<QzPart>();
        sketch2d = new QzSketch2d();
        // The sketches and profiles are handed over as raw pointers and are not deleted in
        // TearDown; they go with the part.
        ASSERT_TRUE(part->addSketch(sketch2d));
        sketch2d->SetOwnerDoc(part.get());
        profile2d = new QzProfile2d();
        ASSERT_TRUE(sketch2d->addProfile(profile2d));
        sketch3d = new QzSketch3d();
        ASSERT_TRUE(part->addSketch(sketch3d));
        sketch3d->SetOwnerDoc(part.get());
        profile3d = new QzProfile3d();
        ASSERT_TRUE(sketch3d->addProfile(profile3d));
    }
    void TearDown() override {
        // The part is destroyed while the session is still up, the reverse of SetUp.
        part.reset();
        vt::EngineSessionTest::TearDown();
    }

    // A curve of the 3D sketch with its key points made, entered in the map under `savedId`.
    template <class Curve>
    Curve* InSketch3d(Curve* curve, std::int64_t savedId) {
        EXPECT_TRUE(profile3d->addElement(curve));
        EXPECT_TRUE(curve->setOwner(sketch3d));
        // Called for its side effect: key points are made on first use. Making them now keeps a
        // later lookup from adding live entities in the middle of a check that counts them.
        curve->getKeyPoints();
        options.entities[savedId] = curve;
        return curve;
    }
    template <class Curve>
    Curve* InSketch2d(Curve* curve, std::int64_t savedId) {
        // Same steps as InSketch3d, except that a 2D curve learns its sketch through
        // setOwningSketch2d.
        EXPECT_TRUE(profile2d->addElement(curve));
        EXPECT_TRUE(curve->setOwningSketch2d(sketch2d));
        curve->getKeyPoints();
        options.entities[savedId] = curve;
        return curve;
    }

    // Reads the text with the 2D or 3D reader; a refusal must leave the map, the live entities
    // and the sketches holding the mapped curves as they were.
    template <class Read>
    auto ReadChecked(const std::string& text, Read read) {
        // The text itself must parse, even in rows meant to be refused; a typing mistake in a row
        // would otherwise pass for a refusal by the reader.
        ParsedXml parsed(text);
        EXPECT_TRUE(parsed.parsed) << text;
        // A full copy, not a count, so that an entry replaced by another one is noticed too.
        const QzSavedIdMap entriesBefore = options.entities;
        const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
        // The type follows from the reader passed in, a QzGeom2d or QzGeom3d pointer. It is
        // declared ahead because the assignment happens inside the macro's argument below.
        decltype(read(parsed.root())) made = nullptr;
        // The part must stay the same on success as well: the geometry read is free and has not
        // been put into a sketch yet.
        EXPECT_DOCUMENT_UNCHANGED(*part, made = read(parsed.root()));
        if (made == nullptr) {
            // A refused element may neither leave an entry behind nor leak an entity it had begun.
            // After a successful read the new entry is left for the caller to check.
            EXPECT_EQ(options.entities, entriesBefore) << text;
            EXPECT_EQ(QzModeler::NumberOfLiveEntities(), liveBefore) << text;
        }
        return made;
    }
    std::unique_ptr<QzGeom2d> Read2d(const std::string& text) {
        // The caller owns the result, but the map keeps a plain pointer to it. Once the returned
        // object is gone, its entry must be erased or cleared before the map is used again.
        return std::unique_ptr<QzGeom2d>(ReadChecked(text, [&](const QzXmlNode* element) {
            return ReadGeom2dElement(element, options.entities);
        }));
    }
    std::unique_ptr<QzGeom3d> Read3d(const std::string& text) {
        // The 3D reader takes the whole options and not just the map, because it can also mark a
        // refusal in them. Not for elements that refer to a key point successfully: that result
        // belongs to its curve, and the unique_ptr here would delete it.
        return std::unique_ptr<QzGeom3d>(ReadChecked(
            text, [&](const QzXmlNode* element) { return ReadGeom3dElement(element, options); }));
    }

    std::unique_ptr<QzPart> part;
    // This pointer and the three after it point into the part and are invalid once TearDown resets
    // it.
    QzSketch2d* sketch2d = nullptr;
    QzProfile2d* profile2d = nullptr;
    QzSketch3d* sketch3d = nullptr;
    QzProfile3d* profile3d = nullptr;
    // Shared by the reads of one test. Both the map and the refusal record carry over from one
    // element to the next, so tests that loop over cases clear or erase map entries themselves.
    QzModelDocReadOptions options;
    QzModelDocSaveOptions saveOptions;
};

// ---------------------------------------------------------------- round trips

// The geometry written, read back and written again: both elements, with names and ids left out.
template <class Geometry, class Write, class Read>
std::unique_ptr<Geometry> RoundTrip(Geometry& original, Write write, Read read, std::string& first,
                                    std::string& second) {
    // Returns the geometry read back, or null when writing or reading gave nothing. If the second
    // writing fails, `second` stays empty and differs from `first`, so the caller's comparison
    // fails too.
    QzXmlDocument xml;
    QzXmlNode* element = write(xml, &original);
    EXPECT_NE(element, nullptr);
    if (element == nullptr)
        return nullptr;
    // Printed and parsed before NeutralText strips the id below: the reader needs the uuid and
    // refuses an element without one.
    ParsedXml parsed(PrintXmlText(xml));
    std::unique_ptr<Geometry> made(read(parsed.root()));
    // Filled before the null check, so that the caller can show the element that was not read.
    first = NeutralText(xml, element);
    if (made == nullptr)
        return nullptr;
    // A fresh document, since NeutralText prints everything its document holds.
    QzXmlDocument again;
    QzXmlNode* written = write(again, made.get());
    EXPECT_NE(written, nullptr);
    if (written != nullptr)
        second = NeutralText(again, written);
    return made;
}

struct Case2d {
    // The case holds a factory and not an object because each case runs twice, plain and with
    // flags, and flags set in one pass must not reach the other.
    const char* name;
    std::function<QzGeom2d*()> make;
};

TEST_F(GeomXmlTest, Every2dKindReadsBackToTheSameValuesAndElement) {
    const std::vector<P2> points = {P2(0, 0), P2(1, 1.5), P2(2.5, 0.5), P2(4, 1)};
    const Case2d cases[] = {
        {"point",
         [] {
             return new QzPoint2d(1.25, -2.5);
         }},
        {"line",
         [] {
             return new QzLine2d(P2(0, 0), P2(3.5, 1.25));
         }},
        {"circle",
         [] {
             return new QzCircle2d(P2(1, 2), 0.75);
         }},
        {"ellipse",
         [] {
             return new QzEllipse2d(P2(1, 2), 0.5, 2.0, 0.75);
         }},
        {"clockwise arc",
         [] {
             return new QzArc2d(P2(1, 2), 1.5, 0.25, 2.5, false);
         }},
        {"elliptical arc",
         [] {
             return new QzEllipticalArc2d(P2(1, 2), 0.5, 2.0, 1.0, 0.25, 1.5, true);
         }},
        {"interpolated spline",
         [&] {
             return new QzBSpline2d(points, 3, false, nullptr);
         }},
        {"trimmed spline",
         [&] {
             auto* spline = new QzBSpline2d(points, 2, false, nullptr);
             // Taken before trimming, when it is still the full range. An interpolated curve's
             // range follows from its points, so the cuts of 0.25 and 0.5 are made relative to it.
             const zRcbInterval full = spline->getInterval();
             spline->setInterval(full.Start() + 0.25, full.End() - 0.5);
             return spline;
         }},
        {"closed spline",
         [&] {
             return new QzBSpline2d(points, 3, true, nullptr);
         }},
        {"spline with data",
         [&] {
             // The data lives just as long as this factory call while the spline is used long
             // after it, so the constructor has to take over what it needs.
             const zRBSplineData data = CubicData(false, 0.0);
             return new QzBSpline2d(points, 3, false, &data);
         }},
        {"trimmed spline with data and weights",
         [&] {
             const zRBSplineData data = CubicData(true, 0.0);
             auto* spline = new QzBSpline2d(points, 3, false, &data);
             // Lies inside the data's range of 0 to 1 and on both sides of its inner knot 0.5.
             spline->setInterval(0.125, 0.75);
             return spline;
         }},
    };
    for (bool decorated : {false, true}) {
        for (const Case2d& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (decorated ? ", with flags" : ""));
            std::unique_ptr<QzGeom2d> original(c.make());
            if (decorated) {
                Decorate(*original);
                original->setIsFixed(true);
            }
            std::string first, second;
            // The entry of the previous case points to a geometry that has been destroyed by now.
            options.entities.clear();
            std::unique_ptr<QzGeom2d> read = RoundTrip(
                *original,
                [](QzXmlDocument& xml, QzGeom2d* g) { return WriteGeom2dElement(xml, nullptr, g); },
                [&](const QzXmlNode* e) { return ReadGeom2dElement(e, options.entities); }, first,
                second);
            ASSERT_NE(read, nullptr) << first;
            // Writing what was read must give the same text again, which catches a value that is
            // changed or dropped on the way even if no getter below looks at it.
            EXPECT_EQ(second, first);
            EXPECT_EQ(read->GetEntityType(), original->GetEntityType());
            ExpectSameFlags(*read, *original);
            // The id from the file is kept beside the new object's own one, and the map is keyed
            // by the former, so that later elements can refer to this geometry by the id they were
            // saved with.
            EXPECT_EQ(read->savedUuid, original->UUID());
            EXPECT_EQ(options.entities.at(original->UUID()), read.get());
            // The status child is written just when there is a status to save; a plain geometry's
            // element does without it.
            EXPECT_EQ(first.find("CS_Status") != std::string::npos, decorated);
            // The printed element says little about the curve that was rebuilt, so for splines the
            // trimmed interval, the origin of the curve and its control data are compared
            // directly.
            if (auto* spline = dynamic_cast<QzBSpline2d*>(original.get())) {
                auto* back = static_cast<QzBSpline2d*>(read.get());
                EXPECT_NEAR(back->getInterval().Start(), spline->getInterval().Start(), 1e-15);
                EXPECT_NEAR(back->getInterval().End(), spline->getInterval().End(), 1e-15);
                EXPECT_EQ(back->ModifiedFromInterpolating(), spline->ModifiedFromInterpolating());
                zRBSplineData written, again;
                ASSERT_TRUE(spline->GetBSpline2dData(written));
                ASSERT_TRUE(back->GetBSpline2dData(again));
                ExpectSameData(again, written);
            }
        }
    }
}

struct Case3d {
    const char* name;
    // A factory for the same reason as in Case2d.
    std::function<QzGeom3d*()> make;
};

TEST_F(GeomXmlTest, Every3dKindReadsBackToTheSameValuesAndElementOnTiltedFrames) {
    const std::vector<P3> points = {P3(0, 0, 0), P3(1, 1.5, 0.25), P3(2.5, 0.5, -1), P3(4, 1, 2)};
    const zRcbFrame frame = TiltedFrame();
    const Case3d cases[] = {
        {"point",
         [] {
             return new QzPoint3d(1.25, -2.5, 0.5);
         }},
        {"line with a dimension plane",
         [&] {
             auto* line = new QzLine3d(P3(0, 0, 1), P3(3.5, 1.25, -2));
             // A line has no frame of its own, so this is the one plane in its element; the
             // circles and ellipses below write their frame as a plane.
             line->setDimPlane(zRcbPlane(frame));
             return line;
         }},
        {"circle",
         [&] {
             return new QzCircle3d(frame, 0.75);
         }},
        {"ellipse",
         [&] {
             return new QzEllipse3d(frame, 0.5, 2.0, 0.75);
         }},
        {"elliptical arc",
         [&] {
             return new QzEllipticalArc3d(frame, 0.5, 2.0, 1.0, 0.25, 1.5, false);
         }},
        {"clockwise arc",
         [&] {
             return new QzArc3d(frame, 1.5, 0.25, 2.5, false);
         }},
        {"interpolated spline",
         [&] {
             return new QzBSpline3d(points, 3, false, nullptr);
         }},
        {"trimmed spline with data and weights",
         [&] {
             // The inner control points are lifted to height 0.5, so the curve leaves the plane
             // and its third coordinate matters.
             const zRBSplineData data = CubicData(true, 0.5);
             auto* spline = new QzBSpline3d(points, 3, false, &data);
             spline->setInterval(0.125, 0.75);
             return spline;
         }},
    };
    for (bool decorated : {false, true}) {
        for (const Case3d& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (decorated ? ", with flags" : ""));
            std::unique_ptr<QzGeom3d> original(c.make());
            if (decorated) {
                Decorate(*original);
                original->setIsFixed(true);
            }
            std::string first, second;
            options.entities.clear();
            std::unique_ptr<QzGeom3d> read = RoundTrip(
                *original,
                [&](QzXmlDocument& xml, QzGeom3d* g) {
                    // Null on entry tells the writer to make the element itself and to report it
                    // through this variable; an element handed in would be filled instead.
                    QzXmlNode* element = nullptr;
                    return WriteGeom3dElement(xml, nullptr, g, element, saveOptions);
                },
                [&](const QzXmlNode* e) { return ReadGeom3dElement(e, options); }, first, second);
            ASSERT_NE(read, nullptr) << first;
            // The frames are stored as planes and read back as the same digits.
            EXPECT_EQ(second, first);
            EXPECT_EQ(read->GetEntityType(), original->GetEntityType());
            ExpectSameFlags(*read, *original);
            EXPECT_EQ(read->savedUuid, original->UUID());
            EXPECT_EQ(options.entities.at(original->UUID()), read.get());
            if (auto* framed = dynamic_cast<QzFramedCurve3d*>(original.get())) {
                const zRcbFrame back = static_cast<QzFramedCurve3d*>(read.get())->getFrame();
                // Both directions are of unit length, so a dot product of 1 means that they
                // coincide. Comparing them this way allows for the last digits of the straightened
                // frame.
                EXPECT_NEAR(back.DirX().Dot(framed->getFrame().DirX()), 1.0, 1e-15);
                EXPECT_NEAR(back.DirY().Dot(framed->getFrame().DirY()), 1.0, 1e-15);
                EXPECT_LT(back.Origin().DistanceTo(framed->getFrame().Origin()), 1e-15);
            }
            if (auto* spline = dynamic_cast<QzBSpline3d*>(original.get())) {
                auto* back = static_cast<QzBSpline3d*>(read.get());
                EXPECT_NEAR(back->getInterval().Start(), spline->getInterval().Start(), 1e-15);
                EXPECT_NEAR(back->getInterval().End(), spline->getInterval().End(), 1e-15);
                zRBSplineData written, again;
                ASSERT_TRUE(spline->GetBSpline3dData(written));
                ASSERT_TRUE(back->GetBSpline3dData(again));
                ExpectSameData(again, written);
            }
        }
    }
    // The options are shared by the sixteen runs above, so a refusal marked in one of them would
    // still stand here.
    EXPECT_FALSE(saveOptions.refusal.Refused());
}

// ---------------------------------------------------------------- key points

TEST_F(GeomXmlTest, A2dKeyPointIsWrittenWhereItsCurveIsAndReadsAsAFreePoint) {
    QzLine2d line(P2(0, 0), P2(2, 1));
    line.setIsFixed(true);
    line.setIsConstruction(true);
    // Fetched before the end is moved, to show that the point takes its position from the line
    // when it is written: (3, -1.5), not (2, 1).
    QzPoint2d* end = line.getKeyPoint(QzPoint2d_CurveEnd);
    ASSERT_NE(end, nullptr);
    line.setEndPoint(P2(3, -1.5));

    QzXmlDocument xml;
    QzXmlNode* element = WriteGeom2dElement(xml, nullptr, end);
    ASSERT_NE(element, nullptr);
    // The flags were set on the line, not on the point; a key point is written with those of its
    // curve.
    EXPECT_STREQ(element->first_node("IsFixed")->value(), "1");
    EXPECT_STREQ(element->first_node("IsConstruction")->value(), "1");
    // Read straight from the element just built, without printing and parsing it first.
    std::unique_ptr<QzGeom2d> read(ReadGeom2dElement(element, options.entities));
    auto* point = QzGeom2d::AsPoint2d(read.get());
    ASSERT_NE(point, nullptr);
    // The link to the line is not saved in 2D. What comes back is a plain point with no curve and
    // the index -1, which no longer follows the line.
    EXPECT_EQ(point->getRefType(), QzPoint2d_Simple);
    EXPECT_EQ(point->getRefGeom2d(), nullptr);
    EXPECT_EQ(point->Index(), -1);
    EXPECT_EQ(point->getPosition(false), P2(3, -1.5));
    EXPECT_TRUE(point->getIsFixed());
    EXPECT_TRUE(point->getIsConstruction());
}

TEST_F(GeomXmlTest, A3dKeyPointIsFoundOnItsCurveThroughTheMap) {
    auto* line = InSketch3d(new QzLine3d(P3(0, 0, 0), P3(2, 0, 0)), 100);
    auto* spline = InSketch3d(
        new QzBSpline3d({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 1), P3(3, 1, 1)}, 3, false, nullptr),
        101);
    // A mapped id that belongs to a curve of the wrong kind: the row "CurveStart of 102" must be
    // refused although the id is found.
    auto* curve2d = InSketch2d(new QzLine2d(P2(0, 0), P2(1, 1)), 102);
    (void)curve2d;
    // A null index leaves the ref_index child out, and "-1" is expected to mean the same. The rows
    // that return null cover the id 0, an unmapped id, a 2D curve, a kind the line does not have,
    // and an index past the spline's points.
    const struct {
        const char* kind;
        const char* curveId;
        const char* index;
        std::function<QzPoint3d*()> expected;
    } rows[] = {
        {"CurveStart", "100", nullptr,
         [&] {
             return line->getKeyPoint(QzPoint2d_CurveStart);
         }},
        {"CurveEnd", "100", "-1",
         [&] {
             return line->getKeyPoint(QzPoint2d_CurveEnd);
         }},
        {"CurveOn", "101", nullptr,
         [&] {
             return spline->getKeyPoint(QzPoint2d_CurveOn);
         }},
        {"CurveOn", "101", "2",
         [&] {
             return spline->getKeyPoint(QzPoint2d_CurveOn, 2);
         }},
        {"CurveFeature", "101", "3",
         [&] {
             return spline->getKeyPoint(QzPoint2d_CurveFeature, 3);
         }},
        {"CurveStart", "0", nullptr,
         [] {
             return nullptr;
         }},
        {"CurveStart", "777", nullptr,
         [] {
             return nullptr;
         }},
        {"CurveStart", "102", nullptr,
         [] {
             return nullptr;
         }},
        {"CurveCenter", "100", nullptr,
         [] {
             return nullptr;
         }},
        {"CurveOn", "101", "99",
         [] {
             return nullptr;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " of " + row.curveId);
        QzPoint3d* expected = row.expected();
        // Saved under 500, an id apart from those of the curves, and marked invisible, so that
        // both can be checked on the point found.
        const std::string text =
            Element("point3d",
                    Child("ref_type", row.kind) + Child("ref_uuid", row.curveId) +
                        (row.index != nullptr ? Child("ref_index", row.index) : ""),
                    "500", " visible='0'");
        if (expected == nullptr) {
            // Refusals go through Read3d for its check that nothing was left behind.
            std::unique_ptr<QzGeom3d> read = Read3d(text);
            EXPECT_EQ(read, nullptr);
            continue;
        }
        // Set to visible first, so that the false checked below can come from the element alone.
        expected->SetVisible(true);
        ParsedXml parsed(text);
        // Kept as a plain pointer: the reader returns the curve's own key point instead of a new
        // one, and the curve goes on owning it. Read3d would delete it.
        QzGeom3d* read = ReadGeom3dElement(parsed.root(), options);
        EXPECT_EQ(read, expected);
        // The point gets an entry of its own besides its curve's, so later elements can refer to
        // it by 500. The rows share this id and replace the entry in turn.
        EXPECT_EQ(options.entities.at(500), expected);
        EXPECT_EQ(expected->savedUuid, 500);
        EXPECT_FALSE(expected->Visible());
    }
}

TEST_F(GeomXmlTest, A3dKeyPointIsWrittenAsAReferenceToItsCurve) {
    QzLine3d line(P3(0, 0, 0), P3(2, 0, 0));
    // The flag is set to show that it is not repeated in the key point's element; the expected
    // children below have no IsFixed.
    line.setIsFixed(true);
    QzBSpline3d spline({P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 1)}, 3, false, nullptr);
    // A key point kind with no curve behind it, which is written with the id 0.
    QzPoint3d orphan(QzPoint2d_CurveStart, nullptr);
    const struct {
        const char* name;
        QzPoint3d* point;
        std::string children;
    } rows[] = {
        {"line end", line.getKeyPoint(QzPoint2d_CurveEnd),
         Child("ref_type", "CurveEnd") + Child("ref_uuid", std::to_string(line.UUID()))},
        {"spline point", spline.getKeyPoint(QzPoint2d_CurveOn, 1),
         Child("ref_type", "CurveOn") + Child("ref_uuid", std::to_string(spline.UUID())) +
             Child("ref_index", "1")},
        {"point without curve", &orphan, Child("ref_type", "CurveStart") + Child("ref_uuid", "0")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.point, nullptr);
        QzXmlDocument xml;
        QzXmlNode* element = nullptr;
        ASSERT_NE(WriteGeom3dElement(xml, nullptr, row.point, element, saveOptions), nullptr);
        std::string children;
        // The children are joined into one text, so a child too many, one missing or another order
        // fails alike.
        for (const QzXmlNode* child = FirstXmlElement(element); child != nullptr;
             child = NextXmlElement(child))
            children += Child(child->name(), child->value());
        EXPECT_EQ(children, row.children);
    }
    // The orphan's element names no curve and reads as nothing.
    QzXmlDocument xml;
    QzXmlNode* element = nullptr;
    WriteGeom3dElement(xml, nullptr, &orphan, element, saveOptions);
    EXPECT_EQ(Read3d(PrintXmlText(xml)), nullptr);
}

// ---------------------------------------------------------------- dimension planes

TEST_F(GeomXmlTest, DimensionPlanesAreWrittenOnlyWhenSetAndReadBackSo) {
    const zRcbFrame frame = TiltedFrame();
    QzCircle3d plain(frame, 1.0);
    QzCircle3d withPlane(frame, 1.0);
    withPlane.setDimPlane(zRcbPlane(frame));
    QzLine3d line(P3(0, 0, 0), P3(1, 2, 3));
    // Set on a line, whose direction alone does not settle a plane.
    const zRcbPlane linePlane(P3(0.5, 1, 1.5), V3(0, 0, 1), V3(1, 0, 0));
    line.setDimPlane(linePlane);
    const struct {
        const char* name;
        QzCurve3d* curve;
        int planes;
    } rows[] = {{"circle without", &plain, 1}, {"circle with", &withPlane, 2}, {"line", &line, 1}};
    // The circle's frame already takes up one cbPlane, so a dimension plane shows as a second one.
    // For the line the sole plane is the dimension plane.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QzXmlDocument xml;
        QzXmlNode* element = nullptr;
        ASSERT_NE(WriteGeom3dElement(xml, nullptr, row.curve, element, saveOptions), nullptr);
        EXPECT_EQ(ChildCount(element, "cbPlane"), row.planes);
        std::unique_ptr<QzGeom3d> read(ReadGeom3dElement(element, options));
        auto* curve = QzCurve3d::AsCurve3d(read.get());
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->hasSetDimPlane(), row.curve->hasSetDimPlane());
        // Compared for the circle without a set plane too: original and copy must then fall back
        // to the same default.
        const zRcbPlane back = curve->getDimPlane();
        const zRcbPlane expected = row.curve->getDimPlane();
        EXPECT_LT(back.Origin().DistanceTo(expected.Origin()), 1e-15);
        EXPECT_NEAR(back.DirX().Dot(expected.DirX()), 1.0, 1e-15);
        EXPECT_NEAR(back.DirY().Dot(expected.DirY()), 1.0, 1e-15);
    }
}

// ---------------------------------------------------------------- readers

struct ReaderRow {
    // Used by the 2D and the 3D test alike, which is why the check takes the common base class and
    // casts to the kind it expects.
    const char* name;
    std::string text;
    // Null when the element must read as nothing.
    std::function<void(QzEntity&)> check;
};

TEST_F(GeomXmlTest, The2dReaderFollowsItsRulesAndRefusesCleanly) {
    // Curves of the sketch in the map, with their key points, that every refusal leaves alone.
    InSketch2d(new QzCircle2d(P2(0, 0), 1.0), 70);
    InSketch2d(new QzArc2d(P2(0, 0), 1.0, 0.0, 1.0, true), 71);

    const std::string centre = Vector("pos", "1", "2");
    // The odd spelling is the child's name in the file format. An arc without this child is
    // refused, as the row "arc without sense" shows.
    const std::string arcTail = Child("IsCouterClockwise", "1");
    const std::string ellipse =
        centre + Child("angle", "0.5") + Child("radius1", "2") + Child("radius2", "1");
    // The 2D list counts points and separates its numbers with blanks: count 3 goes with six
    // numbers. The 3D list counts the numbers themselves, 9 for three points, and uses commas.
    const std::string spline = Child("degree", "2") + Child("isClosed", "0") +
                               "<interval start='0' end='1'/>" +
                               "<points count='3'>0 0 1 1 2 0</points>";
    // A complete set for the rows to damage one piece at a time: 3 control points of degree 2 need
    // 3 + 2 + 1 = 6 knots, and 3 points of dimension 3 make 9 coordinates.
    const std::string goodData = Child("degree", "2") + "<knots count='6'>0,0,0,1,1,1</knots>" +
                                 Child("vertexDimension", "3") +
                                 "<vertexCoords count='9'>0,0,0,1,3,0,2,0,0</vertexCoords>";
    // The data is added to a spline that reads well without it, so when the data is rejected there
    // are still points to build the curve from.
    const auto withData = [&](const std::string& data) {
        return Element("bspline2d", spline + Child("bSplineData", data));
    };
    // Returns a check that holds its own copies of the numbers, because it runs later, in the loop
    // over the rows.
    const auto circle = [](double x, double y, double r) {
        return [=](QzEntity& e) {
            auto* c = QzGeom2d::AsCircle2d(&e);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->getCenter(), P2(x, y));
            EXPECT_EQ(c->getRadius(), r);
        };
    };
    const auto arc = [](double start, double end, bool ccw) {
        return [=](QzEntity& e) {
            auto* a = QzGeom2d::AsArc2d(&e);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->getStartAngle(), start);
            EXPECT_EQ(a->getEndAngle(), end);
            EXPECT_EQ(a->isCouterClockwise(), ccw);
        };
    };
    // A status outside 0 to 3 becomes 0 and does not refuse the element. The elements have no
    // IsFixed child either, which must read as not fixed.
    const auto status = [](int expected) {
        return [=](QzEntity& e) {
            EXPECT_EQ(static_cast<int>(dynamic_cast<QzGeom2d&>(e).get_cs_Status()), expected);
            EXPECT_FALSE(dynamic_cast<QzGeom2d&>(e).getIsFixed());
        };
    };
    // Expected for damaged data: the element is still read, but the curve is interpolated through
    // the points, with the degree 2 of the spline itself.
    const auto pointsOnly = [](QzEntity& e) {
        auto& s = dynamic_cast<QzBSpline2d&>(e);
        EXPECT_FALSE(s.ModifiedFromInterpolating());
        ASSERT_NE(s.getBCurve(), nullptr);
        EXPECT_EQ(s.getBCurve()->Degree(), 2);
    };
    // Three outcomes are covered. A missing or impossible required value refuses the element, such
    // as a radius of 0, -1 or nan, or a spline without an interval. An odd but harmless value is
    // replaced: degree 12 becomes 3, sense 2 counts as true, and seven numbers under count 30 give
    // three points, the last number being dropped. Damaged spline data is ignored while the spline
    // stays. Plain arcs also accept angle1 and angle2, which elliptical arcs refuse.
    const ReaderRow rows[] = {
        {"radius 0", Element("circle2d", centre + Child("radius", "0")), nullptr},
        {"radius -1", Element("circle2d", centre + Child("radius", "-1")), nullptr},
        {"radius abc", Element("circle2d", centre + Child("radius", "abc")), nullptr},
        {"radius nan", Element("circle2d", centre + Child("radius", "nan")), nullptr},
        {"radius 0.5", Element("circle2d", centre + Child("radius", "0.5")), circle(1, 2, 0.5)},
        {"no radius", Element("circle2d", centre), nullptr},
        {"centre of one component",
         Element("circle2d", Child("pos", Child("x", "1")) + Child("radius", "1")), nullptr},
        {"ellipse radius 0", Element("ellipse2d", centre + Child("angle", "0.5") +
                                                      Child("radius1", "0") + Child("radius2", "1")),
         nullptr},
        {"ellipse without angle",
         Element("ellipse2d", centre + Child("radius1", "2") + Child("radius2", "1")), nullptr},
        {"arc by angle1 and angle2",
         Element("arc2d", centre + Child("radius", "1") + Child("angle1", "0.25") +
                              Child("angle2", "1.5") + arcTail),
         arc(0.25, 1.5, true)},
        {"arc without sense",
         Element("arc2d", centre + Child("radius", "1") + Child("startAngle", "0.25") +
                              Child("endAngle", "1.5")),
         nullptr},
        {"arc with sense 2",
         Element("arc2d", centre + Child("radius", "1") + Child("startAngle", "0.25") +
                              Child("endAngle", "1.5") + Child("IsCouterClockwise", "2")),
         arc(0.25, 1.5, true)},
        {"elliptical arc by angle1 and angle2",
         Element("ellipticalArc2d",
                 ellipse + Child("angle1", "0.25") + Child("angle2", "1.5") + arcTail),
         nullptr},
        {"elliptical arc",
         Element("ellipticalArc2d",
                 ellipse + Child("startAngle", "0.25") + Child("spanAngle", "1.5") + arcTail),
         [](QzEntity& e) {
             // The second angle of an elliptical arc is stored as a span, not as an end: 1.5 comes
             // back from getAngle as it is, without the start angle 0.25 added.
             auto* a = QzGeom2d::AsEllipticalArc2d(&e);
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->getAngle(), 1.5);
         }},
        {"status 7", Element("circle2d", centre + Child("radius", "1") + Child("CS_Status", "7")),
         status(0)},
        {"status -1",
         Element("circle2d", centre + Child("radius", "1") + Child("CS_Status", "-1")), status(0)},
        {"status 4", Element("circle2d", centre + Child("radius", "1") + Child("CS_Status", "4")),
         status(0)},
        {"status 3", Element("circle2d", centre + Child("radius", "1") + Child("CS_Status", "3")),
         status(3)},
        {"point from a first child of another name",
         Element("point2d", Vector("where", "1.5", "-2") + Vector("pos", "9", "9")),
         [](QzEntity& e) {
             // The position is taken from the first child whatever its name, so "where" wins over
             // the later "pos".
             EXPECT_EQ(QzGeom2d::AsPoint2d(&e)->getPosition(false), P2(1.5, -2));
         }},
        {"point without children", Element("point2d", ""), nullptr},
        {"line end from a second child of any name",
         Element("lineSeg2d", Vector("a", "1", "2") + Vector("b", "3", "4")),
         [](QzEntity& e) {
             // The two ends go by order as well: the second child is the end point.
             EXPECT_EQ(dynamic_cast<QzLine2d&>(e).getEndPoint(), P2(3, 4));
         }},
        {"line of one point", Element("lineSeg2d", Vector("pos1", "1", "2")), nullptr},
        {"spline without interval",
         Element("bspline2d", Child("degree", "2") + Child("isClosed", "0") +
                                  "<points count='3'>0 0 1 1 2 0</points>"),
         nullptr},
        {"spline without points",
         Element("bspline2d", Child("degree", "2") + Child("isClosed", "0") +
                                  "<interval start='0' end='1'/>"),
         nullptr},
        {"spline with a nonsense interval",
         Element("bspline2d", Child("degree", "2") + Child("isClosed", "0") +
                                  "<interval start='abc' end='1e300'/>" +
                                  "<points count='3'>0 0 1 1 2 0</points>"),
         [](QzEntity& e) {
             // Bounds that are no number or lie far outside the curve do not refuse the spline; it
             // is used untrimmed.
             auto& s = dynamic_cast<QzBSpline2d&>(e);
             EXPECT_EQ(s.getInterval(), s.getFullInterval());
         }},
        {"spline with a miscounted point list",
         Element("bspline2d", Child("degree", "2") + Child("isClosed", "0") +
                                  "<interval start='0' end='1'/>" +
                                  "<points count='30'>0 0 1 1 2 0 5</points>"),
         [](QzEntity& e) { EXPECT_EQ(dynamic_cast<QzBSpline2d&>(e).getPoints().size(), 3u); }},
        {"degree 12",
         Element("bspline2d", Child("degree", "12") + Child("isClosed", "0") +
                                  "<interval start='0' end='1'/>" +
                                  "<points count='4'>0 0 1 1 2 0 3 2</points>"),
         [](QzEntity& e) { EXPECT_EQ(dynamic_cast<QzBSpline2d&>(e).getDegree(), 3); }},
        {"data", withData(goodData),
         [](QzEntity& e) {
             // The curve now comes from the control points and not from interpolation. No weights
             // were given, so it must be an unweighted one.
             auto& s = dynamic_cast<QzBSpline2d&>(e);
             EXPECT_TRUE(s.ModifiedFromInterpolating());
             EXPECT_TRUE(s.getBCurve()->Weights().empty());
         }},
        {"data without vertexCoords",
         withData(Child("degree", "2") + "<knots count='6'>0,0,0,1,1,1</knots>" +
                  Child("vertexDimension", "3")),
         pointsOnly},
        {"data with empty knots",
         withData(Child("degree", "2") + "<knots count='0'></knots>" +
                  Child("vertexDimension", "3") +
                  "<vertexCoords count='9'>0,0,0,1,3,0,2,0,0</vertexCoords>"),
         pointsOnly},
        {"data with miscounted vertexCoords",
         withData(Child("degree", "2") + "<knots count='6'>0,0,0,1,1,1</knots>" +
                  Child("vertexDimension", "3") +
                  "<vertexCoords count='12'>0,0,0,1,3,0,2,0,0</vertexCoords>"),
         pointsOnly},
        {"data without degree",
         withData("<knots count='6'>0,0,0,1,1,1</knots>" + Child("vertexDimension", "3") +
                  "<vertexCoords count='9'>0,0,0,1,3,0,2,0,0</vertexCoords>"),
         pointsOnly},
        {"data with decreasing knots",
         withData(Child("degree", "2") + "<knots count='6'>0,0,1,0.5,1,1</knots>" +
                  Child("vertexDimension", "3") +
                  "<vertexCoords count='9'>0,0,0,1,3,0,2,0,0</vertexCoords>"),
         pointsOnly},
        {"data with a negative weight",
         withData(goodData + "<weights count='3'>1,-1,1</weights>"), pointsOnly},
        {"data with too few knots",
         withData(Child("degree", "2") + "<knots count='5'>0,0,0,1,1</knots>" +
                  Child("vertexDimension", "3") +
                  "<vertexCoords count='9'>0,0,0,1,3,0,2,0,0</vertexCoords>"),
         pointsOnly},
        {"data of dimension 4",
         withData(Child("degree", "2") + "<knots count='6'>0,0,0,1,1,1</knots>" +
                  Child("vertexDimension", "4") +
                  "<vertexCoords count='9'>0,0,0,1,3,0,2,0,0</vertexCoords>"),
         pointsOnly},
        {"no type", "<ent_7 uuid='7'><pos><x>1</x><y>2</y></pos></ent_7>", nullptr},
        {"no uuid", "<ent_7 type='point2d'><pos><x>1</x><y>2</y></pos></ent_7>", nullptr},
        {"a 3D kind", Element("point3d", Vector("pos", "1", "2", "3")), nullptr},
        {"another kind", Element("sketch2d", Vector("pos", "1", "2")), nullptr},
    };
    for (const ReaderRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The checks on the map, the live entities and the part run inside this call, so a refused
        // row needs just the null result here.
        std::unique_ptr<QzGeom2d> read = Read2d(row.text);
        if (!row.check) {
            EXPECT_EQ(read, nullptr) << row.text;
            continue;
        }
        ASSERT_NE(read, nullptr) << row.text;
        row.check(*read);
        EXPECT_EQ(options.entities.at(7), read.get());
        EXPECT_EQ(read->savedUuid, 7);
        // The geometry dies at the end of this pass and the next row uses the saved id 7 again.
        // The entry has to go first, or it would point to a destroyed object.
        options.entities.erase(7);
    }
}

TEST_F(GeomXmlTest, The3dReaderFollowsItsRulesAndRefusesCleanly) {
    // As in the 2D test, these give the part and the map some content that a refusal could
    // disturb.
    InSketch3d(new QzCircle3d(TiltedFrame(), 1.0), 70);
    InSketch3d(new QzLine3d(P3(0, 0, 0), P3(1, 1, 1)), 71);

    const std::string tail = Child("IsCouterClockwise", "0");
    const std::string ellipse =
        Plane() + Child("angle", "0.5") + Child("radius1", "2") + Child("radius2", "1");
    // Ends before the points, since the rows differ in their point lists.
    const std::string splineHead =
        Child("degree", "2") + Child("isClosed", "0") + "<interval start='0' end='1'/>";
    // Counts the points, not the numbers in the list: seven numbers make two points, and the
    // seventh is dropped.
    const auto points = [](std::size_t count) {
        return [=](QzEntity& e) {
            EXPECT_EQ(dynamic_cast<QzBSpline3d&>(e).getPoints().size(), count);
        };
    };
    // The exact position tells which of several vectors in the element was used.
    const auto position = [](double x, double y, double z) {
        return [=](QzEntity& e) {
            EXPECT_EQ(QzCurve3d::AsPoint3d(&e)->getPosition(false), P3(x, y, z));
        };
    };
    // Unlike in 2D, the count of a point list must be there and match the numbers found: 9 over
    // six numbers is refused. A point without ref_type takes its first child. With ref_type
    // "Simple" it takes the vector after that child, so (1, 2, 3) is read and the (9, 9, 9) before
    // it is skipped. An unknown kind is treated like "Simple". A key point needs a curve that is
    // in the map.
    const ReaderRow rows[] = {
        {"circle", Element("circle3d", Plane() + Child("radius", "2")),
         [](QzEntity& e) {
             auto* c = QzCurve3d::AsCircle3d(&e);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->getRadius(), 2.0);
             // The single plane in the element was used up as the circle's frame and must not
             // count as a dimension plane too.
             EXPECT_FALSE(c->hasSetDimPlane());
         }},
        {"circle with zero X", Element("circle3d", Plane("0,0,0") + Child("radius", "2")), nullptr},
        {"circle with parallel directions",
         Element("circle3d", Plane("1,0,0", "-3,0,0") + Child("radius", "2")), nullptr},
        {"circle without plane", Element("circle3d", Child("radius", "2")), nullptr},
        {"circle radius nan", Element("circle3d", Plane() + Child("radius", "nan")), nullptr},
        {"arc by angle1 and angle2",
         Element("arc3d", Plane() + Child("radius", "1") + Child("angle1", "0.25") +
                              Child("angle2", "1.5") + tail),
         [](QzEntity& e) {
             // Plain arcs accept the names angle1 and angle2 in 3D as well, both taken as angles
             // of the arc's ends; the elliptical arc below does not.
             auto* a = QzCurve3d::AsArc3d(&e);
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->getStartAngle(), 0.25);
             EXPECT_EQ(a->getEndAngle(), 1.5);
             EXPECT_FALSE(a->isCouterClockwise());
         }},
        {"elliptical arc by angle1 and angle2",
         Element("ellipticalArc3d",
                 ellipse + Child("angle1", "0.25") + Child("angle2", "1.5") + tail),
         nullptr},
        {"ellipse radius -1",
         Element("ellipse3d",
                 Plane() + Child("angle", "0") + Child("radius1", "-1") + Child("radius2", "1")),
         nullptr},
        {"status 4",
         Element("lineSeg3d",
                 Vector("a", "0", "0", "0") + Vector("b", "1", "0", "0") + Child("CS_Status", "4")),
         [](QzEntity& e) {
             // The same fallback as in 2D: 4 is past the last status, so the line is read with 0.
             EXPECT_EQ(static_cast<int>(dynamic_cast<QzGeom3d&>(e).get_cs_Status()), 0);
         }},
        {"line of 2D vectors", Element("lineSeg3d", Vector("a", "0", "0") + Vector("b", "1", "0")),
         nullptr},
        {"point without ref_type", Element("point3d", Vector("q", "1", "2", "3")),
         position(1, 2, 3)},
        {"simple point after ref_type",
         Element("point3d", Vector("q", "9", "9", "9") + Child("ref_type", "Simple") +
                                Vector("where", "1", "2", "3")),
         position(1, 2, 3)},
        {"point of an unknown kind",
         Element("point3d", Child("ref_type", "Bogus") + Vector("pos", "4", "5", "6")),
         position(4, 5, 6)},
        {"simple point with nothing after ref_type",
         Element("point3d", Child("ref_type", "Simple")), nullptr},
        {"spline of 7 values",
         Element("bspline3d", splineHead + "<points count='7'>0,0,0,1,1,1,2</points>"), points(2)},
        {"spline of 9 values",
         Element("bspline3d", splineHead + "<points count='9'>0,0,0,1,1,1,2,0,1</points>"),
         points(3)},
        {"spline without count", Element("bspline3d", splineHead + "<points>0,0,0,1,1,1</points>"),
         nullptr},
        {"spline with a wrong count",
         Element("bspline3d", splineHead + "<points count='9'>0,0,0,1,1,1</points>"), nullptr},
        {"spline without points", Element("bspline3d", splineHead), nullptr},
        {"spline without interval",
         Element("bspline3d", Child("degree", "2") + Child("isClosed", "0") +
                                  "<points count='9'>0,0,0,1,1,1,2,0,1</points>"),
         nullptr},
        {"a 2D kind", Element("lineSeg2d", Vector("a", "0", "0") + Vector("b", "1", "0")), nullptr},
        {"key point of an unmapped curve",
         Element("point3d", Child("ref_type", "CurveCenter") + Child("ref_uuid", "55")), nullptr},
        {"key point without ref_uuid", Element("point3d", Child("ref_type", "CurveCenter")),
         nullptr},
    };
    for (const ReaderRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QzGeom3d> read = Read3d(row.text);
        if (!row.check) {
            EXPECT_EQ(read, nullptr) << row.text;
            continue;
        }
        ASSERT_NE(read, nullptr) << row.text;
        row.check(*read);
        EXPECT_EQ(options.entities.at(7), read.get());
        EXPECT_EQ(read->savedUuid, 7);
        // Needed for the same reason as in the 2D loop: the entry would outlive its geometry.
        options.entities.erase(7);
    }
    // A malformed element reads as null without marking the options. The record is left for
    // elements that must make the whole document fail.
    EXPECT_FALSE(options.refusal.Refused());
}

TEST_F(GeomXmlTest, ASecondElementOfTheSameSavedIdReplacesTheEntry) {
    // Both elements carry the id 40 and differ in their positions, so the map can show which of
    // them it kept.
    const std::string text = "<geom>" + Element("point2d", Vector("pos", "1", "2"), "40") +
                             Element("point2d", Vector("pos", "3", "4"), "40") + "</geom>";
    ParsedXml parsed(text);
    ASSERT_TRUE(parsed.parsed);
    const QzXmlNode* first = FirstXmlElement(parsed.root());
    std::unique_ptr<QzGeom2d> a(ReadGeom2dElement(first, options.entities));
    // Both points stay alive side by side; the second reading takes over the map entry but does
    // not delete or change the first point.
    std::unique_ptr<QzGeom2d> b(ReadGeom2dElement(NextXmlElement(first), options.entities));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(options.entities.size(), 1u);
    EXPECT_EQ(options.entities.at(40), b.get());
    EXPECT_EQ(a->savedUuid, 40);
    EXPECT_EQ(b->savedUuid, 40);
}

// ---------------------------------------------------------------- writers' refusals

TEST_F(GeomXmlTest, WritersWriteNothingForGoneUndoneOrForeignGeometry) {
    auto* gone = new QzLine2d(P2(0, 0), P2(1, 0));
    auto* undone2d = new QzCircle2d(P2(0, 0), 1.0);
    auto* undone3d = new QzCircle3d(TiltedFrame(), 1.0);
    // Added in a transaction and then undone, so the two circles are no longer part of the
    // document while the test still holds pointers to them.
    part->BeginTransaction("Add");
    ASSERT_TRUE(profile2d->addElement(undone2d));
    ASSERT_TRUE(undone2d->setOwningSketch2d(sketch2d));
    ASSERT_TRUE(profile3d->addElement(undone3d));
    ASSERT_TRUE(undone3d->setOwner(sketch3d));
    part->EndTransaction();
    ASSERT_TRUE(part->Undo());
    // Deleted in a transaction of its own: listed until the deletion is final, not valid.
    part->BeginTransaction("Add");
    ASSERT_TRUE(profile2d->addElement(gone));
    part->EndTransaction();
    part->BeginTransaction("Delete");
    ASSERT_TRUE(profile2d->removeElement(gone, true));
    part->EndTransaction();
    QzLine3d curve3d(P3(0, 0, 0), P3(1, 0, 0));
    QzLine2d curve2d(P2(0, 0), P2(1, 0));

    QzXmlDocument xml;
    QzXmlNode* parent = AppendXmlElement(xml, nullptr, "geom");
    EXPECT_EQ(WriteGeom2dElement(xml, parent, gone), nullptr);
    EXPECT_EQ(WriteGeom2dElement(xml, parent, undone2d), nullptr);
    // A 3D curve handed to the 2D writer. It is a valid entity, so the kind alone has to be the
    // reason for writing nothing.
    EXPECT_EQ(WriteGeom2dElement(xml, parent, &curve3d), nullptr);
    EXPECT_EQ(WriteGeom2dElement(xml, parent, nullptr), nullptr);
    QzXmlNode* element = nullptr;
    EXPECT_EQ(WriteGeom3dElement(xml, parent, undone3d, element, saveOptions), nullptr);
    EXPECT_EQ(WriteGeom3dElement(xml, parent, &curve2d, element, saveOptions), nullptr);
    // The refused calls must leave this null, and the parent below without a child: no empty
    // element is started and then given up.
    EXPECT_EQ(element, nullptr);
    EXPECT_EQ(parent->first_node(), nullptr);

    // A handed-in element stays as it was.
    QzXmlNode* handed = WriteEntityElement(&curve3d, xml, parent);
    const std::string before = PrintXmlText(xml);
    // The two refusals answer differently. For the undone circle the result is null, for the line
    // of the wrong kind it is the handed-in element itself, left unfilled. A caller cannot take a
    // non-null result as proof that something was written.
    EXPECT_EQ(WriteGeom3dElement(xml, parent, undone3d, handed, saveOptions), nullptr);
    EXPECT_EQ(WriteGeom3dElement(xml, parent, &curve2d, handed, saveOptions), handed);
    EXPECT_EQ(PrintXmlText(xml), before);
    // Skipping such geometry is no reason to fail a save, so the record stays unmarked.
    EXPECT_FALSE(saveOptions.refusal.Refused());
    // The flag helpers report a missing element or a missing curve with false.
    EXPECT_FALSE(WriteCurve3dFlags(xml, nullptr, &curve3d));
    EXPECT_FALSE(ReadCurve3dFlags(handed, nullptr));
}

TEST_F(GeomXmlTest, AHandedInElementIsFilledAsAConstraintHandsIt) {
    QzArc3d arc(TiltedFrame(), 1.5, 0.25, 2.5, true);
    // Two documents, because the texts compared at the end are those of whole documents. Both
    // elements belong to the same arc, so the ids agree and need not be taken out.
    QzXmlDocument xml, own;
    QzXmlNode* handed = WriteEntityElement(&arc, xml, nullptr);
    QzXmlNode* made = nullptr;
    // With an element handed in, the writer returns that same element, filled, and makes none of
    // its own.
    EXPECT_EQ(WriteGeom3dElement(xml, nullptr, &arc, handed, saveOptions), handed);
    ASSERT_NE(WriteGeom3dElement(own, nullptr, &arc, made, saveOptions), nullptr);
    EXPECT_EQ(PrintXmlText(xml), PrintXmlText(own));
}

// ---------------------------------------------------------------- mate entities

TEST_F(GeomXmlTest, MateEntitiesAreRefusedInBothDirectionsWithALine) {
    QzMateEntity mate(nullptr, QzEntityRef_cvFace, 42);
    QzXmlDocument xml;
    QzXmlNode* parent = AppendXmlElement(xml, nullptr, "geom3d");
    QzXmlNode* handed = WriteEntityElement(&mate, xml, parent);
    const std::string before = PrintXmlText(xml);
    // Placed after the preparations, so that the lines counted below come from the calls under
    // test.
    vt::LogCursor log;
    // Null is returned although an element was handed in, unlike for geometry of the wrong kind,
    // and the element stays as it was.
    EXPECT_EQ(WriteGeom3dElement(xml, parent, &mate, handed, saveOptions), nullptr);
    EXPECT_EQ(PrintXmlText(xml), before);
    QzXmlNode* none = nullptr;
    EXPECT_EQ(WriteGeom3dElement(xml, parent, &mate, none, saveOptions), nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(PrintXmlText(xml), before);
    const std::string writeLine =
        "XML error. The mate entity " + std::to_string(mate.UUID()) + " cannot be written yet.";
    // Two attempts, with and without a handed-in element, and each one logs its line.
    EXPECT_EQ(log.Count(writeLine), 2);
    EXPECT_EQ(saveOptions.refusal.kind, "mateEntity");
    EXPECT_EQ(saveOptions.refusal.line, writeLine);

    InSketch3d(new QzCircle3d(TiltedFrame(), 1.0), 5);
    // Read3d also makes sure that the mate element leaves no map entry and no live entity behind.
    EXPECT_EQ(Read3d(Element("mateEntity",
                             Child("ref_type", "cvFace") + Child("ref_uuid", "-42") +
                                 Child("ref_component", "") + Child("value", "1"),
                             "9")),
              nullptr);
    // The message names the saved id from the element, 9, since no entity exists whose own id
    // could be given.
    const std::string readLine =
        "XML error. The \"mateEntity\" element of saved id 9 cannot be "
        "read yet.";
    EXPECT_TRUE(log.Saw(readLine));
    EXPECT_EQ(options.refusal.kind, "mateEntity");
    EXPECT_EQ(options.refusal.line, readLine);
    // The first refusal is the one the record keeps.
    Read3d(Element("mateEntity", "", "10"));
    EXPECT_EQ(options.refusal.line, readLine);
}

TEST_F(GeomXmlTest, ARefusalMarkedDuringAPartFailsItsSaveAndItsRead) {
    QzPart other;
    QzUniqueList<const QzModelDoc*> documents;
    QzXmlDocument xml;
    // Marked by hand before the call, which stands in for a mate entity met while the part is
    // being written.
    saveOptions.refusal.Mark("mateEntity", "line");
    EXPECT_EQ(other.CreateXMLNode(xml, nullptr, saveOptions, documents), nullptr);
    // The failed save leaves nothing in the document, so the same one can take the clean save
    // below.
    EXPECT_EQ(xml.first_node(), nullptr);

    // New options are needed because a marked record stays marked and would fail this save as
    // well.
    QzModelDocSaveOptions clean;
    ASSERT_NE(other.CreateXMLNode(xml, nullptr, clean, documents), nullptr);
    ParsedXml parsed(PrintXmlText(xml));
    options.refusal.Mark("mateEntity", "line");
    // Counted after the text is parsed and before the part is read, so the difference comes from
    // the read alone.
    const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
    EXPECT_EQ(QzPart::ParseXMLNode(parsed.root(), options), nullptr);
    // Nothing was entered in the map by this test, so anything found here would be left over from
    // the failed read.
    EXPECT_TRUE(options.entities.empty());
    EXPECT_EQ(QzModeler::NumberOfLiveEntities(), liveBefore);
}

// ---------------------------------------------------------------- golden containers

TEST_F(GeomXmlTest, GoldenGeom2dContainer) {
    const std::vector<P2> points = {P2(0, 0), P2(1, 1.5), P2(2.5, 0.5), P2(4, 1)};
    const zRBSplineData data = CubicData(true, 0.0);
    std::vector<std::unique_ptr<QzGeom2d>> geometries;
    geometries.emplace_back(new QzPoint2d(1.25, -2.5));
    geometries.emplace_back(new QzLine2d(P2(0, 0), P2(3.5, 1.25)));
    geometries.emplace_back(new QzCircle2d(P2(1, 2), 0.75));
    geometries.emplace_back(new QzEllipse2d(P2(1, 2), 0.5, 2.0, 0.75));
    geometries.emplace_back(new QzArc2d(P2(1, 2), 1.5, 0.25, 2.5, false));
    geometries.emplace_back(new QzEllipticalArc2d(P2(1, 2), 0.5, 2.0, 1.0, 0.25, 1.5, true));
    // Held in a plain pointer first because the interval has to be set through the spline's own
    // type; the vector then takes it over.
    auto* spline = new QzBSpline2d(points, 3, false, &data);
    spline->setInterval(0.125, 0.75);
    geometries.emplace_back(spline);
    // The line carries the other flags and the circle the fixed one, so the golden file shows them
    // on separate elements. The positions in the vector matter here.
    Decorate(*geometries[1]);
    geometries[2]->setIsFixed(true);

    QzXmlDocument xml;
    QzXmlNode* container = AppendXmlElement(xml, nullptr, "geom2d");
    // The elements are written in the order of the vector, which is therefore part of what the
    // golden file fixes.
    for (const auto& geometry : geometries)
        ASSERT_NE(WriteGeom2dElement(xml, container, geometry.get()), nullptr);
    vt::ExpectMatchesGolden("sketch/geom2d.xml", PrintXmlText(xml), kIdRules);
}

TEST_F(GeomXmlTest, GoldenGeom3dContainer) {
    const zRcbFrame frame = TiltedFrame();
    const std::vector<P3> points = {P3(0, 0, 0), P3(1, 1.5, 0.25), P3(2.5, 0.5, -1), P3(4, 1, 2)};
    const zRBSplineData data = CubicData(true, 0.5);
    std::vector<std::unique_ptr<QzGeom3d>> geometries;
    geometries.emplace_back(new QzPoint3d(1.25, -2.5, 0.5));
    // The plain pointers to the line and, further down, the spline are used again for their key
    // points; the vector owns both curves and keeps them alive until then.
    auto* line = new QzLine3d(P3(0, 0, 1), P3(3.5, 1.25, -2));
    line->setDimPlane(zRcbPlane(frame));
    geometries.emplace_back(line);
    geometries.emplace_back(new QzCircle3d(frame, 0.75));
    geometries.emplace_back(new QzEllipse3d(frame, 0.5, 2.0, 0.75));
    geometries.emplace_back(new QzEllipticalArc3d(frame, 0.5, 2.0, 1.0, 0.25, 1.5, false));
    geometries.emplace_back(new QzArc3d(frame, 1.5, 0.25, 2.5, false));
    auto* spline = new QzBSpline3d(points, 3, false, &data);
    spline->setInterval(0.125, 0.75);
    geometries.emplace_back(spline);
    Decorate(*geometries[1]);

    QzXmlDocument xml;
    QzXmlNode* container = AppendXmlElement(xml, nullptr, "geom3d");
    for (const auto& geometry : geometries) {
        // Declared anew in each pass: with the previous element still in it, the writer would fill
        // that one instead of adding another.
        QzXmlNode* element = nullptr;
        ASSERT_NE(WriteGeom3dElement(xml, container, geometry.get(), element, saveOptions),
                  nullptr);
    }
    QzXmlNode* element = nullptr;
    // Written after its line, as a reference by id. The position does not appear in the element,
    // so a reader has to meet the curve first.
    ASSERT_NE(WriteGeom3dElement(xml, container, line->getKeyPoint(QzPoint2d_CurveEnd), element,
                                 saveOptions),
              nullptr);
    // The call before has put its element here, so it is set back to null to get a new one for the
    // spline's point.
    element = nullptr;
    ASSERT_NE(WriteGeom3dElement(xml, container, spline->getKeyPoint(QzPoint2d_CurveOn, 2), element,
                                 saveOptions),
              nullptr);
    vt::ExpectMatchesGolden("sketch/geom3d.xml", PrintXmlText(xml), kIdRules);
}

}  // namespace
