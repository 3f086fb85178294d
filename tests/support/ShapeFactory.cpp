// The shared test bodies, each made by a fixed sequence of PK calls so that tags, faces and
// their order are the same in every run. A refused PK call is a test failure, answered as 0.
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vt {

namespace {

// Builds solids from blocks and cylinders, with Subtract cutting the tools out of a target whose
// tag stays the answer. MakeBlock and MakeCylinder give 0 on refusal, and the composite makers
// test for it before going on. KnownBodies pairs makers with figures worked out by hand, so
// changing a maker's dimensions means changing its row.
PK_BODY_t Subtract(PK_BODY_t target, const std::vector<PK_BODY_t>& tools) {
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    const PK_ERROR_code_t code =
        PK_BODY_subtract_bodies(target, static_cast<int>(tools.size()), tools.data(), &n, &bodies);
    EXPECT_EQ(code, PK_ERROR_no_errors) << "subtracting " << tools.size() << " tools";
    // The returned list is not read, only released, on refusal too; it starts as null in case the
    // call sets nothing.
    PK_MEMORY_free(bodies);
    return code == PK_ERROR_no_errors ? target : 0;
}

}  // namespace

PK_AXIS2_sf_t Basis(double x, double y, double z) {
    return PK_AXIS2_sf_t{{{x, y, z}}, {{0, 0, 1}}, {{1, 0, 0}}};
}

PK_BODY_t MakeBlock(double x, double y, double z, PK_AXIS2_sf_t basis) {
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_block(x, y, z, &basis, &body), PK_ERROR_no_errors);
    return body;
}

PK_BODY_t MakeCylinder(double r, double h, PK_AXIS2_sf_t basis) {
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_cyl(r, h, &basis, &body), PK_ERROR_no_errors);
    return body;
}

PK_BODY_t MakeBlockMinusCylinder() {
    PK_BODY_t block = MakeBlock(10, 10, 10);
    // The tool runs from z = -2 to 12, past both ends of the block, so no cap lies on a block
    // face. It removes pi * 4 * 10 = 40 pi.
    PK_BODY_t hole = MakeCylinder(2, 14, Basis(0, 0, -2));
    return block && hole ? Subtract(block, {hole}) : 0;
}

PK_BODY_t MakePlate(int faces) {
    const int holes = faces > 6 ? faces - 6 : 0;
    // For 100 faces there are 94 holes, so 10 columns and 10 rows. Six faces or fewer give one
    // cell without a hole, a plain 5 x 5 x 2 block.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(holes))));
    const int rows = std::max(1, (holes + columns - 1) / columns);
    const double pitch = 5.0;
    PK_BODY_t plate = MakeBlock(columns * pitch, rows * pitch, 2);
    if (!plate || holes == 0)
        return plate;
    std::vector<PK_BODY_t> tools;
    for (int i = 0; i < holes; ++i) {
        // Centres the grid: ten columns run from -22.5 to 22.5. Dividing by 2.0 keeps the half
        // pitch, while i / columns below must stay an integer division to give the row.
        const double x = (i % columns - (columns - 1) / 2.0) * pitch;
        const double y = (i / columns - (rows - 1) / 2.0) * pitch;
        tools.push_back(MakeCylinder(1.0, 4, Basis(x, y, -1)));
    }
    return Subtract(plate, tools);
}

const std::vector<KnownBody>& KnownBodies() {
    const double pi = std::acos(-1.0);
    // The plate's 200 edges are 12 + 2 * 94, and its 196 vertices 8 + 2 * 94.
    static const std::vector<KnownBody> bodies = {
        {"block", [] { return MakeBlock(1, 2, 3); }, 6.0, 6, 12, 8},
        {"cylinder", [] { return MakeCylinder(1, 2); }, 2 * pi, 3, 2, 2},
        {"block_minus_cylinder", MakeBlockMinusCylinder, 1000 - 40 * pi, 7, 14, 10},
        // A 50 x 50 x 2 plate with 94 holes, each with two circular edges of one vertex each.
        {"plate_100", [] { return MakePlate(100); }, 5000 - 188 * pi, 100, 200, 196},
    };
    return bodies;
}

PK_ATTDEF_t MakeAttdef(const char* name, std::initializer_list<PK_CLASS_t> owners, int fieldType) {
    PK_ATTDEF_sf_t definition;
    definition.name = name;
    definition.n_owner_types = static_cast<int>(owners.size());
    // The definition only points at the name, the owner list and the parameter, all of which
    // outlive the call.
    definition.owner_types = owners.begin();
    definition.n_field_types = 1;
    definition.field_types = &fieldType;
    PK_ATTDEF_t attdef = 0;
    EXPECT_EQ(PK_ATTDEF_create(&definition, &attdef), PK_ERROR_no_errors) << name;
    return attdef;
}

}  // namespace vt
