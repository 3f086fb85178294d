// The symbol sheet: one line group holding one of each symbol and dimension, with the
// dimensions' texts under a "PMI_dimensions" node, written as view files and compared with the
// golden folder that the viewer's checks load and count.
#include "viewdata/QzWeb3DBuilder.h"
#include "viewdata/QzWeb3DDimensions.h"
#include "viewdata/QzWeb3DSymbols.h"

#include "support/Golden.h"
#include "viewdata/ViewDataFixture.h"

using namespace ModelTransfer;

namespace {

using Point = zRPoint3<double>;

// Draws one of each symbol and dimension into a single edge group and compares the written files
// with golden copies. The sheet sets up the node, body, group and geometry once; each drawing call
// then gets a new record and adds to the same geometry with the same counters. A dimension call
// also hands back a text and its position, which the sheet places as a separate step. Writing
// comes after all drawing, and the order of the calls fixes both the ranges of the records and the
// bytes compared.
class QzSymbolSheetTest : public vt::ViewDataTest {};

zRcbFrame At(double x, double y) {
    return zRcbFrame(Point(x, y, 0), {1, 0, 0}, {0, 1, 0}, true);
}

// The sheet, in metres on the XY plane, drawn at the scale the view build uses, 1.
struct SymbolSheet {
    // The builder is held by reference and must outlive the sheet. The new node is handed over to
    // the tree, and parent is a plain pointer to it.
    explicit SymbolSheet(QzWeb3DBuilder& builder) : builder(builder) {
        auto node = std::make_unique<JVRObject>();
        node->uuid = QzWeb3DBuilder::CreateGuid();
        node->name = "Sheet";
        parent = builder.Root().AddChild(std::move(node));
        // Fills body, group and geometry, which are null until then, so Record can be used only
        // after this call.
        builder.CreateEdgeGroupGeometry(*parent, "SymbolSheet", builder.Named().symbol, body, group,
                                        geometry);
    }

    JVREdgeInfo* Record() {
        group->infos.push_back(std::make_unique<JVREdgeInfo>());
        // The id is the size after the insertion, so ids start at 1. The group owns the record
        // through a unique_ptr, so the returned pointer stays good when the vector grows.
        group->infos.back()->id = static_cast<std::int32_t>(group->infos.size());
        return group->infos.back().get();
    }
    void Text(const std::string& text, const Point& at) {
        builder.CreateDimsionText(*parent, pmiNode, "7001", text, at, zRcbPlane(), 1.0, kScale);
    }

    static constexpr double kScale = 1.0;
    QzWeb3DBuilder& builder;
    JVRObject* parent = nullptr;
    JVRBrepBody* body = nullptr;
    JVREdgeGroup* group = nullptr;
    JVRGeometry* geometry = nullptr;
    JVRObject* pmiNode = nullptr;
    // Shared by all drawing calls, as the segment ranges have to run on from one record to the
    // next.
    QzLinePieceCounters counters;
};

TEST_F(QzSymbolSheetTest, OneOfEachSymbolAndDimensionMatchesGoldenViewFolder) {
    QzWeb3DBuilder builder(views_.path().c_str());
    SymbolSheet sheet(builder);
    const double s = 0.004, k = SymbolSheet::kScale;
    JVRGeometry& g = *sheet.geometry;
    QzLinePieceCounters& c = sheet.counters;
    ASSERT_TRUE(AddCircleSymbols(sheet.Record(), g, c, {At(0, 0)}, {0.002, 0.0015}, k, true));
    ASSERT_TRUE(AddSquareSymbols(sheet.Record(), g, c, {At(0.01, 0)}, {s}, k));
    ASSERT_TRUE(AddParallelSymbols(sheet.Record(), g, c, {At(0.02, 0)}, s, k));
    ASSERT_TRUE(AddPlusSymbols(sheet.Record(), g, c, {At(0.03, 0)}, s, k));
    // This line and the next cross at (0.04, 0, 0), which lies inside both, so the right angle has
    // a corner to sit on.
    const zRcbLineSegment across({0.036, 0, 0}, {0.046, 0, 0});
    const zRcbLineSegment up({0.04, -0.003, 0}, {0.04, 0.004, 0});
    Point corner;
    ASSERT_TRUE(AddRightAngleSymbol(sheet.Record(), g, c, 0.001, &across, &up, k, corner));
    ASSERT_TRUE(AddKSymbols(sheet.Record(), g, c, {At(0, 0.01)}, s, k));
    ASSERT_TRUE(AddDSymbols(sheet.Record(), g, c, {At(0.01, 0.01)}, s, k, 2));
    ASSERT_TRUE(AddNSymbols(sheet.Record(), g, c, {At(0.02, 0.01)}, s, k));
    ASSERT_TRUE(AddCrossSymbols(sheet.Record(), g, c, {At(0.03, 0.01)}, s, k));

    const zRcbPlane plane;
    const double ts = 0.0015;
    Point at;
    std::string text;
    const zRcbLineSegment base({0, 0.02, 0}, {0.012, 0.02, 0});
    // Rises 0.006 * sqrt(3) over a run of 0.006, a slope of sqrt(3), which is the 60 degrees
    // passed to the call below.
    const zRcbLineSegment slope({0, 0.02, 0}, {0.006, 0.02 + 0.006 * std::sqrt(3.0), 0});
    std::array<std::int32_t, 2> sides{0, 0};
    ASSERT_TRUE(AddAngleDimension(sheet.Record(), g, c, plane, sides, 60.0, 0.008, &base, &slope, k,
                                  ts, at, text));
    // The variables text and at are reused, so each text must be placed before the next dimension
    // overwrites them.
    sheet.Text(text, at);
    const zRVector3<double> along(1, 0, 0);
    // The two points lie 0.02 m apart along X, which is 20 mm in the unit asked for.
    ASSERT_TRUE(AddLinearDimension(sheet.Record(), g, c, plane, &along, {0.02, 0.02, 0},
                                   {0.04, 0.02, 0}, 0.006, 0.001, 0.0005, k, QzUnit::MetricMM, ts,
                                   at, text));
    sheet.Text(text, at);
    ASSERT_TRUE(AddRadialDimension(sheet.Record(), g, c, plane, {0.05, 0.03, 0}, {0.058, 0.03, 0},
                                   0.001, 0.0005, k, QzUnit::MetricMM, ts, at, text));
    sheet.Text(text, at);

    // Every record owns its own range of the geometry's segments, in drawing order.
    std::int32_t next = 0;
    for (const auto& record : sheet.group->infos) {
        // Starting exactly where the previous record ended rules out both gaps and overlaps.
        EXPECT_EQ(record->first, next) << record->id;
        EXPECT_GE(record->last, record->first);
        next = record->last + 1;
    }
    // After the loop next is the number of segments, and each takes two indices: 10 segments would
    // need 20.
    EXPECT_EQ(2 * static_cast<std::size_t>(next), g.indices.size());

    // Writes the two files read below, so it must come first.
    ASSERT_TRUE(builder.UpdateGeometryBBoxAndWrite());
    const std::string bytes = vt::TempDirectory::readFile(views_.path() / "0" / "geom.bin");
    // Binary data can by chance look like the text of a number. This makes sure that the
    // normaliser leaves these bytes as they are.
    ASSERT_EQ(vt::NormaliseFloats(bytes), bytes);
    vt::ExpectMatchesGolden("viewfiles/symbol_sheet/0/model.js",
                            vt::TempDirectory::readFile(views_.path() / "0" / "model.js"));
    vt::ExpectMatchesGolden("viewfiles/symbol_sheet/0/geom.bin", bytes);
}

}  // namespace
