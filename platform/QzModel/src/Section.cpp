// Sectioning a body with a sheet through BRepAlgoAPI_Splitter: the target keeps its tag on one
// piece, the others become new bodies, all in one Edit. Refusals throw PkFailure; a sheet that
// does not cut the target answers the no-cut status and changes nothing.
#include "QzModel/PK_section.h"

#include "ModellingResult.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <GProp_GProps.hxx>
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

gp_Pnt CentreOf(const TopoDS_Shape& piece) {
    GProp_GProps props;
    if (TopExp_Explorer(piece, TopAbs_SOLID).More())
        BRepGProp::VolumeProperties(piece, props);
    else
        BRepGProp::SurfaceProperties(piece, props);
    return props.CentreOfMass();
}

// The side of a piece that meets none of the sheet's faces: where its centre lies against the
// normal of the nearest face of the sheet.
bool CentreInFront(const TopoDS_Shape& piece, const TopoDS_Shape& sheet) {
    gp_Pnt centre = CentreOf(piece);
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
    section.valid = BRepCheck_Analyzer(splitter.Shape()).IsValid();
    TopAbs_ShapeEnum pieceType =
        TopExp_Explorer(target, TopAbs_SOLID).More() ? TopAbs_SOLID : TopAbs_FACE;
    for (TopExp_Explorer piece(splitter.Shape(), pieceType); piece.More(); piece.Next())
        (InFront(piece.Current(), sheetPieces, orientationOf, sheet) ? section.front : section.back)
            .push_back(piece.Current());
    return section;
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
            std::vector<PK_BODY_t> front, back;
            bool targetPlaced = false;
            for (auto [pieces, bodies] :
                 {std::pair{&section.front, &front}, std::pair{&section.back, &back}})
                for (const TopoDS_Shape& piece : *pieces) {
                    if (!targetPlaced) {
                        ReplaceBodyShape(edit, target, piece, section.history);
                        bodies->push_back(target);
                        targetPlaced = true;
                    } else {
                        bodies->push_back(AddBody(edit, piece));
                    }
                }
            edit.Commit();
            std::vector<PK_BODY_t> all = front;
            all.insert(all.end(), back.begin(), back.end());
            OutputTracking(before, all, tracking);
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
    std::lock_guard<std::recursive_mutex> lock(ApiLock());
    try {
        FreeKernel(result->front.array);
        FreeKernel(result->back.array);
    } catch (...) {
    }
    *result = PK_section_2_r_t{};
}

}  // extern "C"
