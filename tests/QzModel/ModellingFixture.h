// A session for the modelling operations' tests: the error handler's calls are recorded, and
// small builders make sheets, wires and acorns. A refusal row checks the code, the handler's
// call and that the test's partition is unchanged.
#pragma once

#include "EntityTable.h"
#include "PKHelpers.h"

#include "support/KernelSession.h"
#include "support/NothingChanged.h"
#include "support/ShapeChecks.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>

#include <string>
#include <vector>

namespace vt {

inline std::vector<std::string>& HandledErrors() {
    static std::vector<std::string> functions;
    return functions;
}

class ModellingTest : public LayerSessionTest {
protected:
    void SetUp() override {
        LayerSessionTest::SetUp();
        HandledErrors().clear();
        PK_ERROR_frustrum_t callbacks;
        callbacks.handler_fn = [](PK_ERROR_sf_t* error) {
            HandledErrors().push_back(error->function);
            return error->code;
        };
        ASSERT_EQ(PK_ERROR_register_callbacks(callbacks), PK_ERROR_no_errors);
    }
    void TearDown() override {
        PK_ERROR_register_callbacks(PK_ERROR_frustrum_t{});
        LayerSessionTest::TearDown();
    }
};

inline PK_BODY_t BodyOfShape(const TopoDS_Shape& shape) {
    std::lock_guard<qzmodel::RecursiveApiLock> lock(qzmodel::ApiLock());
    return qzmodel::CreateBodyFromShape(shape);
}

// A square sheet of side `side` in the plane z = `z`, its corner at the origin, normal +z.
inline PK_BODY_t SquareSheet(double side, double z = 0) {
    gp_Pln plane(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1));
    return BodyOfShape(BRepBuilderAPI_MakeFace(plane, 0, side, 0, side).Face());
}

inline PK_BODY_t SheetOfRectangle(double x0, double x1, double z0, double z1) {
    gp_Pln plane(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0)));
    return BodyOfShape(BRepBuilderAPI_MakeFace(plane, x0, x1, z0, z1).Face());
}

inline PK_BODY_t LineWire(gp_Pnt from, gp_Pnt to) {
    return BodyOfShape(BRepBuilderAPI_MakeEdge(from, to).Edge());
}

inline PK_BODY_t Acorn(gp_Pnt at) {
    return BodyOfShape(BRepBuilderAPI_MakeVertex(at).Vertex());
}

inline PK_BODY_type_t TypeOf(PK_BODY_t body) {
    PK_BODY_type_t type = PK_BODY_type_empty_c;
    EXPECT_EQ(PK_BODY_ask_type(body, &type), PK_ERROR_no_errors);
    return type;
}

// The face of the body whose box has its centre nearest `at`.
inline PK_FACE_t FaceNear(PK_BODY_t body, double x, double y, double z) {
    PK_FACE_t best = 0;
    double bestDistance = 1e300;
    for (PK_FACE_t face : AskList(PK_BODY_ask_faces, body)) {
        PK_BOX_t box;
        EXPECT_EQ(PK_TOPOL_find_box(face, &box), PK_ERROR_no_errors);
        double dx = (box.coord[0] + box.coord[3]) / 2 - x;
        double dy = (box.coord[1] + box.coord[4]) / 2 - y;
        double dz = (box.coord[2] + box.coord[5]) / 2 - z;
        double distance = dx * dx + dy * dy + dz * dz;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = face;
        }
    }
    return best;
}

inline bool Contains(const Tags& tags, PK_ENTITY_t tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace vt

// The call answers `code`, the error handler heard of it from `function`, and nothing changed.
#define EXPECT_REFUSED(code, function, statement)                               \
    do {                                                                        \
        ::vt::HandledErrors().clear();                                          \
        EXPECT_PARTITION_UNCHANGED(partition_, EXPECT_EQ((statement), (code))); \
        EXPECT_EQ(::vt::HandledErrors(), std::vector<std::string>{function});   \
    } while (0)
