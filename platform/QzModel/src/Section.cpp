// Sectioning a body with a sheet through BRepAlgoAPI_Splitter: the target keeps its tag on one
// piece, the others become new bodies whose entities carry copies of the attributes of those
// they came from, all in one Edit. Refusals throw PkFailure; a sheet that
// does not cut the target answers the no-cut status and changes nothing.
#include "QzModel/PK_section.h"

#include "ModellingResult.h"
#include "ShapeValidity.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp_Face.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <cstddef>

using namespace qzmodel;

namespace {

static_assert(offsetof(PK_BODY_section_o_t, option16) == 16);
static_assert(offsetof(PK_BODY_section_o_t, option17) == 17);
static_assert(offsetof(PK_BODY_section_o_t, option20) == 20);
static_assert(offsetof(PK_BODY_section_o_t, tolerance) == 24);

const PK_BODY_section_o_t kDefaultSection;

// The side of a piece that meets none of the sheet's faces: where its centre lies against the
// normal of the nearest face of the sheet.
bool CentreInFront(const TopoDS_Shape& piece, const TopoDS_Shape& sheet) {
    gp_Pnt centre = CentreOfMass(piece);
    BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(centre).Vertex(), sheet);
    if (!distance.IsDone() || distance.NbSolution() == 0)
        return true;
    for (int i = 1; i <= distance.NbSolution(); ++i) {
        if (distance.SupportTypeShape2(i) != BRepExtrema_IsInFace)
            continue;
        double u, v;
        distance.ParOnFaceS2(i, u, v);
        gp_Pnt point;
        gp_Vec normal;
        BRepGProp_Face(TopoDS::Face(distance.SupportOnShape2(i))).Normal(u, v, point, normal);
        return gp_Vec(point, centre).Dot(normal) >= 0;
    }
    return true;
}

// A piece whose boundary holds a piece of the sheet lies behind the sheet when its outward
// normal there runs with the sheet's normal.
bool InFront(const TopoDS_Shape& piece, const TopTools_MapOfShape& sheetPieces,
             const TopTools_DataMapOfShapeInteger& orientationOf, const TopoDS_Shape& sheet) {
    for (TopExp_Explorer face(piece, TopAbs_FACE); face.More(); face.Next())
        if (sheetPieces.Contains(face.Current()))
            return face.Current().Orientation() !=
                   TopAbs_Orientation(orientationOf.Find(face.Current()));
    return CentreInFront(piece, sheet);
}

struct Section {
    std::vector<TopoDS_Shape> front, back;
    Handle(BRepTools_History) history;
    bool valid = false;
};

Section Split(const TopoDS_Shape& target, const TopoDS_Shape& sheet, double fuzzy,
              PK_BODY_t blame) {
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(Unshared(target));
    tools.Append(Unshared(sheet));
    splitter.SetArguments(arguments);
    splitter.SetTools(tools);
    splitter.SetNonDestructive(Standard_True);  // the inputs are shared with marks
    splitter.SetRunParallel(Standard_False);
    if (fuzzy > 0)
        splitter.SetFuzzyValue(fuzzy);
    splitter.Build();
    Require(splitter.IsDone() && !splitter.HasErrors(), PK_ERROR_boolean_failed, blame);
    // The faces of the pieces that came from the sheet, with the sheet's orientation.
    TopTools_MapOfShape sheetPieces;
    TopTools_DataMapOfShapeInteger orientationOf;
    for (TopExp_Explorer face(sheet, TopAbs_FACE); face.More(); face.Next()) {
        TopTools_ListOfShape images = splitter.Modified(face.Current());
        if (images.IsEmpty())
            images.Append(face.Current());
        for (const TopoDS_Shape& image : images) {
            TopoDS_Shape oriented = image;
            oriented.Orientation(face.Current().Orientation());
            sheetPieces.Add(oriented);
            orientationOf.Bind(oriented, int(oriented.Orientation()));
        }
    }
    Section section;
    section.history = splitter.History();
    section.valid = IsValidShape(splitter.Shape());
    TopAbs_ShapeEnum pieceType =
        TopExp_Explorer(target, TopAbs_SOLID).More() ? TopAbs_SOLID : TopAbs_FACE;
    for (TopExp_Explorer piece(splitter.Shape(), pieceType); piece.More(); piece.Next())
        (InFront(piece.Current(), sheetPieces, orientationOf, sheet) ? section.front : section.back)
            .push_back(piece.Current());
    return section;
}

// Gives the faces, edges and vertices of a new piece copies of the attributes of the target's
// entities they came from (the target's own records are still in the edit).
void CopyAttributesToPiece(Edit& edit, PK_BODY_t piece, const TopologyImage& before,
                           const Handle(BRepTools_History) & history) {
    const BodyData& made = *edit.Find(piece)->As<BodyData>();
    for (const auto& [tag, shape] : before) {
        const Record* source = edit.Find(tag);
        if (!source || source->attribs.empty() || history->IsRemoved(shape))
            continue;
        TopTools_ListOfShape images = history->Modified(shape);
        if (images.IsEmpty())
            images.Append(shape);
        for (const TopoDS_Shape& image : images)
            if (PK_ENTITY_t to = made.TagOf(image)) {
                Record record = *edit.Find(to);
                CopyAttributes(edit, *source, to, record);
                edit.Put(to, std::move(record));
            }
    }
}

}  // namespace

extern "C" {

PK_ERROR_code_t PK_BODY_section_with_sheet_2(PK_BODY_t target, PK_BODY_t sheet,
                                             const PK_BODY_section_o_t* options,
                                             PK_TOPOL_track_r_t* tracking,
                                             PK_section_2_r_t* result) {
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    if (result)
        *result = PK_section_2_r_t{};
    const PK_BODY_section_o_t& o = options ? *options : kDefaultSection;
    return Guarded(
        "PK_BODY_section_with_sheet_2",
        [&] {
            Require(o.o_t_version == kDefaultSection.o_t_version, PK_ERROR_bad_option_version);
            Require(std::isfinite(o.tolerance) && o.tolerance >= 0, PK_ERROR_bad_value);
            const Record& targetRecord = RecordOfClass(target, PK_CLASS_body);
            const Record& sheetRecord = RecordOfClass(sheet, PK_CLASS_body);
            Require(sheet != target, PK_ERROR_bad_value, sheet);
            Require(sheetRecord.partition == targetRecord.partition, PK_ERROR_bad_value, sheet);
            Require(BodyOf(sheet).type == PK_BODY_type_sheet_c, PK_ERROR_bad_value, sheet);
            Section section = Split(BodyOf(target).shape, BodyOf(sheet).shape, o.tolerance, target);
            if (section.front.size() + section.back.size() < 2 || !section.valid)
                return;  // no cut, or pieces that fail the check: the status says so
            TopologyImage before = TopologyOfBodies({target});
            Edit edit(targetRecord.partition);
            // The target keeps its tag on the first piece in front (else the first behind); the
            // other pieces are made first, while the target's records are still there to copy
            // attributes from.
            std::vector<TopoDS_Shape> pieces = section.front;
            pieces.insert(pieces.end(), section.back.begin(), section.back.end());
            std::vector<PK_BODY_t> bodies{target};
            for (size_t i = 1; i < pieces.size(); ++i) {
                bodies.push_back(AddBody(edit, pieces[i]));
                CopyAttributesToPiece(edit, bodies.back(), before, section.history);
            }
            ReplaceBodyShape(edit, target, pieces.front(), section.history);
            std::vector<PK_BODY_t> front(bodies.begin(), bodies.begin() + section.front.size());
            std::vector<PK_BODY_t> back(bodies.begin() + section.front.size(), bodies.end());
            edit.Commit();
            OutputTracking(before, bodies, tracking);
            if (result) {
                result->status = PK_section_result_success_c;
                OutputArray(front, &result->front.length, &result->front.array);
                OutputArray(back, &result->back.length, &result->back.array);
            }
        },
        target, sheet);
}

void PK_section_2_r_f(PK_section_2_r_t* result) {
    if (!result)
        return;
    std::lock_guard<RecursiveApiLock> lock(ApiLock());
    try {
        FreeKernel(result->front.array);
        FreeKernel(result->back.array);
    } catch (...) {
    }
    *result = PK_section_2_r_t{};
}

}  // extern "C"
