// More small bodies and lookups for the kernel-operation tests, beside KernelOperationSupport.h:
// a square sheet, one cut in two, a straight wire, the edges of a face and the edge two faces
// share. A kernel refusal fails the test and answers an empty list or 0.
#pragma once

#include "KernelOperationSupport.h"

#include <algorithm>
#include <vector>

namespace vt {

inline std::vector<PK_EDGE_t> EdgesOfFace(PK_FACE_t face) {
    cvEntArray<cvEdge> edges;
    EXPECT_EQ(PK_FACE_ask_edges(face, edges.CountOut(), edges.DataOut()), PK_ERROR_no_errors);
    return std::vector<PK_EDGE_t>(edges.begin(), edges.end());
}

// The edge the two faces share; 0 when they share none.
inline PK_EDGE_t SharedEdge(PK_FACE_t face, PK_FACE_t other) {
    const std::vector<PK_EDGE_t> otherEdges = EdgesOfFace(other);
    for (PK_EDGE_t edge : EdgesOfFace(face))
        if (std::find(otherEdges.begin(), otherEdges.end(), edge) != otherEdges.end())
            return edge;
    ADD_FAILURE() << "faces " << face << " and " << other << " share no edge";
    return 0;
}

// A square sheet of the given side centred on (0, 0, z), its normal +z.
inline PK_BODY_t MakeSquareSheet(double side, double z = 0) {
    const double h = side / 2;
    return PlaneSheet(z, PK_UVBOX_t{{-h, -h, h, h}});
}

// A wire of one straight edge from `from` to `to`.
inline PK_BODY_t MakeSegmentWire(const zRPoint3<double>& from, const zRPoint3<double>& to) {
    const zRVector3<double> along = to - from;
    const double length = along.Length();
    PK_LINE_sf_t sf{{{{from.X(), from.Y(), from.Z()}},
                     {{along.X() / length, along.Y() / length, along.Z() / length}}}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    const PK_INTERVAL_t interval{{0.0, length}};
    PK_CURVE_make_wire_body_o_t options;
    PK_BODY_t wire = 0;
    EXPECT_EQ(
        PK_CURVE_make_wire_body_2(1, &line, &interval, &options, &wire, nullptr, nullptr, nullptr),
        PK_ERROR_no_errors);
    return wire;
}

// The square sheet cut in two along x = 0 by an imprinted line: two faces of half its area.
inline PK_BODY_t MakeTwoFaceSheet(double side) {
    const PK_BODY_t sheet = MakeSquareSheet(side);
    PK_LINE_sf_t sf{{{{0, -side, 0}}, {{0, 1, 0}}}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    const PK_INTERVAL_t interval{{0.0, 2 * side}};
    const PK_FACE_imprint_curves_2_o_t options;
    EXPECT_EQ(
        PK_FACE_imprint_curves_2(FacesOf(sheet).at(0), 1, &line, &interval, &options, nullptr),
        PK_ERROR_no_errors);
    EXPECT_EQ(FacesOf(sheet).size(), 2u);
    return sheet;
}

}  // namespace vt
