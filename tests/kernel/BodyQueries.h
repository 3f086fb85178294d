// Small bodies and lookups for the tests of the modelling operations: a square sheet, a body's
// faces and edges as vectors, the face whose outward normal points a given way, the edge two
// faces share. A kernel refusal fails the test and answers an empty list or 0.
#pragma once

#include "kernel/QzTopologyQueries.h"
#include "kernel/pkMemory.h"

#include "QzModel/PK.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vt {

using TagList = std::vector<int>;

template <class Query>
TagList AskTags(Query query, int owner) {
    pkMemory<int> tags;
    EXPECT_EQ(query(owner, tags.CountOut(), tags.DataOut()), PK_ERROR_no_errors);
    return TagList(tags.begin(), tags.end());
}

inline TagList FacesOf(int body) {
    return AskTags(PK_BODY_ask_faces, body);
}
inline TagList EdgesOf(int body) {
    return AskTags(PK_BODY_ask_edges, body);
}
inline TagList EdgesOfFace(int face) {
    return AskTags(PK_FACE_ask_edges, face);
}

// The first face of the body whose outward normal at its middle is (x, y, z); 0 when none is.
inline int FaceFacing(int body, double x, double y, double z) {
    for (int face : FacesOf(body)) {
        zRPoint3<double> point;
        zRVector3<double> normal;
        if (GetFacePointAndNormal(face, point, normal) &&
            (normal - zRVector3<double>(x, y, z)).Length() < 1e-9)
            return face;
    }
    ADD_FAILURE() << "no face facing (" << x << ", " << y << ", " << z << ")";
    return 0;
}

// The edge the two faces share; 0 when they share none.
inline int SharedEdge(int face, int other) {
    const TagList otherEdges = EdgesOfFace(other);
    for (int edge : EdgesOfFace(face))
        if (std::find(otherEdges.begin(), otherEdges.end(), edge) != otherEdges.end())
            return edge;
    ADD_FAILURE() << "faces " << face << " and " << other << " share no edge";
    return 0;
}

// A square sheet of the given side centred on (0, 0, z), its normal +z.
inline int MakeSquareSheet(double side, double z = 0) {
    PK_PLANE_sf_t sf{{{{0, 0, z}}, {{0, 0, 1}}, {{1, 0, 0}}}};
    PK_PLANE_t plane = 0;
    EXPECT_EQ(PK_PLANE_create(&sf, &plane), PK_ERROR_no_errors);
    const double h = side / 2;
    PK_BODY_t sheet = 0;
    EXPECT_EQ(PK_SURF_make_sheet_body(plane, PK_UVBOX_t{{-h, -h, h, h}}, &sheet),
              PK_ERROR_no_errors);
    return sheet;
}

}  // namespace vt
