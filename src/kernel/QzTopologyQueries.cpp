// Small kernel queries about edges, faces and entities. Kernel errors come back as the neutral
// answer; only the mass amount also absorbs an exception thrown out of the kernel.
#include "kernel/QzTopologyQueries.h"

#include "QzModel/PK.h"

#include <map>

namespace {

// Each query hands one tag to the kernel, starts its outputs at a neutral value and turns the
// status code into the answer, so no state is kept between calls and no order is needed. The edge
// queries share PK_EDGE_ask_geometry: its logical argument asks for the interval, and null
// pointers stand for the outputs not wanted. Names of entities go from tag to class token to the
// text in this table, which is built on first use and then only read.
const std::map<int, const char*>& ClassNames() {
    static const std::map<int, const char*> names = {
        {500, "null"},      {501, "class"},      {502, "primitive"},     {503, "error"},
        {504, "session"},   {505, "memory"},     {506, "mark"},          {507, "pmark"},
        {508, "partition"}, {509, "bb"},         {510, "int"},           {511, "double"},
        {512, "char"},      {513, "string"},     {514, "logical"},       {515, "vector"},
        {516, "interval"},  {517, "box"},        {518, "uvbox"},         {519, "uv"},
        {520, "pointer"},   {521, "vector1"},    {522, "size"},          {523, "item"},
        {524, "appitem"},   {1000, "entity"},    {1001, "geom"},         {1002, "topol"},
        {1003, "attrib"},   {2002, "curve"},     {2003, "surf"},         {2004, "transf"},
        {2005, "nabox"},    {2501, "point"},     {3001, "line"},         {3002, "circle"},
        {3003, "ellipse"},  {3004, "icurve"},    {3005, "bcurve"},       {3006, "spcurve"},
        {3007, "fcurve"},   {3008, "cpcurve"},   {3009, "trcurve"},      {4001, "plane"},
        {4002, "cyl"},      {4003, "cone"},      {4004, "sphere"},       {4005, "torus"},
        {4006, "bsurf"},    {4007, "blendsf"},   {4008, "offset"},       {4009, "swept"},
        {4010, "spun"},     {4011, "fsurf"},     {5001, "vertex"},       {5002, "edge"},
        {5003, "loop"},     {5004, "face"},      {5005, "shell"},        {5006, "body"},
        {5007, "instance"}, {5008, "assembly"},  {5010, "fin"},          {5011, "region"},
        {5012, "part"},     {6002, "ki_list"},   {6003, "attdef"},       {6005, "group"},
        {100001, "mesh"},   {100007, "pline"},   {100014, "mtopol"},     {100015, "mfacet"},
        {100016, "mfin"},   {100017, "mvertex"}, {100018, "mfin_index"}, {100020, "lattice"},
        {100021, "ltopol"}, {100022, "lrod"},    {100023, "lball"},      {100024, "frame"},
    };
    return names;
}

}  // namespace

cvBody GetEdgeBody(cvEdge edge) {
    PK_BODY_t body = 0;
    return PK_EDGE_ask_body(edge, &body) == PK_ERROR_no_errors ? body : 0;
}

bool IsEdgeReversed(cvEdge edge) {
    PK_LOGICAL_t sense = PK_LOGICAL_false;
    PK_CURVE_t curve = 0;
    // The status is not tested: sense starts as false, so a refused call that writes nothing ends
    // in the answer true. Another starting value would turn that answer round.
    PK_EDGE_ask_geometry(edge, PK_LOGICAL_false, &curve, nullptr, nullptr, nullptr, &sense);
    return sense == PK_LOGICAL_false;
}

int GetEdgeCurve(cvEdge edge) {
    PK_CURVE_t curve = 0;
    if (PK_EDGE_ask_geometry(edge, PK_LOGICAL_false, &curve, nullptr, nullptr, nullptr, nullptr) !=
        PK_ERROR_no_errors) {
        // A 0 does not tell a refusal from an edge that has no curve attached, since the kernel
        // reports the latter as success with a null curve.
        return 0;
    }
    return curve;
}

bool GetEdgeInterval(cvEdge edge, PK_INTERVAL_t& interval) {
    PK_CURVE_t curve = 0;
    return PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, nullptr, nullptr, &interval,
                                nullptr) == PK_ERROR_no_errors;
}

bool GetEdgeMidPoint(cvEdge edge, zRPoint3<double>& point) {
    PK_CURVE_t curve = 0;
    PK_INTERVAL_t interval{};
    if (PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, nullptr, nullptr, &interval, nullptr) !=
        PK_ERROR_no_errors) {
        return false;
    }
    PK_VECTOR_t position;
    // The middle is taken in the curve's parameter, not in length: an interval from 0 to 4 is
    // evaluated at 2, which need not halve the edge on an unevenly parametrised curve. Zero
    // derivatives are asked for, because position has room for one vector only.
    if (PK_CURVE_eval(curve, (interval.value[0] + interval.value[1]) * 0.5, 0, &position) !=
        PK_ERROR_no_errors) {
        return false;
    }
    point = zRPoint3<double>(position.coord);
    return true;
}

double GetEdgeLength(cvEdge edge) {
    PK_CURVE_t curve = 0;
    PK_INTERVAL_t interval{};
    // Success alone is not enough here: an edge without a curve of its own also answers no error,
    // and there is then nothing to measure.
    if (PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, nullptr, nullptr, &interval, nullptr) !=
            PK_ERROR_no_errors ||
        curve == 0) {
        return 0.0;
    }
    double length = 0.0;
    // The edge's interval bounds the measure, so a quarter of a circle of radius 2 gives about
    // 3.14 and not the full 12.57.
    return PK_CURVE_find_length(curve, interval, &length) == PK_ERROR_no_errors ? length : 0.0;
}

cvBody GetFaceBody(cvFace face) {
    PK_BODY_t body = 0;
    return PK_FACE_ask_body(face, &body) == PK_ERROR_no_errors ? body : 0;
}

int GetFaceEdges(cvFace face, int** edges) {
    int count = 0;
    // The null test must precede the call, as the kernel writes the array's address through edges.
    // A face without edges, such as a whole sphere, also answers 0.
    if (edges == nullptr || PK_FACE_ask_edges(face, &count, edges) != PK_ERROR_no_errors) {
        return 0;
    }
    return count;
}

int GetFaceSurface(cvFace face) {
    PK_SURF_t surface = 0;
    return PK_FACE_ask_surf(face, &surface) == PK_ERROR_no_errors ? surface : 0;
}

bool GetFacePointAndNormal(cvFace face, zRPoint3<double>& point, zRVector3<double>& normal) {
    PK_SURF_t surface = 0;
    PK_LOGICAL_t orientation = PK_LOGICAL_true;
    if (PK_FACE_ask_oriented_surf(face, &surface, &orientation) != PK_ERROR_no_errors ||
        surface == 0) {
        return false;
    }
    PK_UVBOX_t box;
    if (PK_FACE_find_uvbox(face, &box) != PK_ERROR_no_errors) {
        return false;
    }
    PK_UV_t uv;
    // The box holds low u, low v, high u, high v, so 0, 1, 4, 3 gives the middle (2, 2). That
    // point can lie outside the trimmed face, for instance in a hole, but it is still on the
    // surface.
    uv.param[0] = (box.param[0] + box.param[2]) * 0.5;
    uv.param[1] = (box.param[1] + box.param[3]) * 0.5;
    PK_VECTOR_t position{};
    PK_VECTOR_t surfaceNormal{};
    PK_SURF_eval_with_normal(surface, uv, 0, 0, PK_LOGICAL_false, &position, &surfaceNormal);
    point = zRPoint3<double>(position.coord);
    normal = zRVector3<double>(surfaceNormal.coord);
    if (orientation == PK_LOGICAL_false) {
        // The evaluated normal belongs to the surface; a face oriented against its surface has the
        // opposite one.
        normal = -normal;
    }
    return true;
}

bool IsPkEntity(int tag) {
    if (tag == 0) {
        return false;
    }
    PK_LOGICAL_t alive = PK_LOGICAL_false;
    return PK_ENTITY_is(tag, &alive) == PK_ERROR_no_errors && alive == PK_LOGICAL_true;
}

const char* PkClassTokenName(int classToken) {
    const auto found = ClassNames().find(classToken);
    // A token outside the table gets the same text as token 500, so callers cannot tell the two
    // apart.
    return found != ClassNames().end() ? found->second : "null";
}

const char* PkClassName(int tag) {
    PK_CLASS_t cls = PK_CLASS_null;
    // A refused query that writes nothing leaves the null class in cls, which is how failure turns
    // into "null" without a test of the status.
    PK_ENTITY_ask_class(tag, &cls);
    return PkClassTokenName(cls);
}

int CopyPkEntity(int tag) {
    PK_ENTITY_t copy = 0;
    return PK_ENTITY_copy(tag, &copy) == PK_ERROR_no_errors ? copy : 0;
}

double GetTopolAmount(int topol) {
    try {
        PK_TOPOL_eval_mass_props_o_t options;
        double amount = 0.0;
        double mass = 0.0;
        PK_VECTOR_t centre{};
        double inertia[9] = {};
        double periphery = 0.0;
        const PK_TOPOL_t topols[1] = {topol};
        if (PK_TOPOL_eval_mass_props(1, topols, 0.9999, &options, &amount, &mass, &centre, inertia,
                                     &periphery) != PK_ERROR_no_errors) {
            return 0.0;
        }
        // The amount is purely geometric, whereas mass also depends on density; the other results
        // are received only because the call delivers them together.
        return amount;
    } catch (...) {
        // A serious kernel error has already been logged and the session tidied.
        return 0.0;
    }
}
