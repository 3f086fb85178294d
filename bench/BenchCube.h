// The 10-cube that the modelling benchmarks start from, standing on the origin and centred on
// the z axis: made through the layer and made directly, with its top face either way. Failures
// answer 0 or a null shape; nothing here throws.
#pragma once

#include "QzModel/PK.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

namespace bench {

inline PK_BODY_t CubeBody() {
    PK_AXIS2_sf_t basis{{{0, 0, 0}}, {{0, 0, 1}}, {{1, 0, 0}}};
    PK_BODY_t body = 0;
    PK_BODY_create_solid_block(10, 10, 10, &basis, &body);
    return body;
}

inline PK_FACE_t TopFaceTag(PK_BODY_t body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(body, &n, &faces);
    PK_FACE_t top = 0;
    for (int i = 0; i < n; ++i) {
        PK_BOX_t box;
        PK_TOPOL_find_box(faces[i], &box);
        if (box.coord[2] > 9.9)
            top = faces[i];
    }
    PK_MEMORY_free(faces);
    return top;
}

inline TopoDS_Shape Cube() {
    return BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, 0), 10, 10, 10).Shape();
}

inline TopoDS_Face TopOf(const TopoDS_Shape& box) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(box, TopAbs_FACE, faces);
    return TopoDS::Face(faces(6));  // MakeBox answers z max last
}

}  // namespace bench
