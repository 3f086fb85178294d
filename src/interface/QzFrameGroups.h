// The frame group of every exported QzWeb_ function: whether it locks, and how it logs. A
// request takes its entry at compile time (QzFrameOf), so a misspelt name does not build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

// How a request's frame writes the log.
enum class QzFrameLog : std::uint8_t {
    // Locks; an empty line and the name before the lock, "<name>: Start ..." once it holds it,
    // "<name>: End." after releasing it.
    StartEnd,
    // Locks; the name and "{", the request's lines, "}".
    Block,
    // Locks; the block lines inside the start and end lines.
    StartEndAndBlock,
    // No lock and no frame lines: engine-wide settings, test exports and forwarders.
    Unframed,
};

struct QzFrameEntry {
    std::string_view name;
    QzFrameLog log;
};

// Every exported QzWeb_ function, in the order of their operation ids, followed by those that
// have none.
inline constexpr QzFrameEntry kQzFrameTable[] = {
    {"QzWeb_StartModeler", QzFrameLog::StartEnd},
    {"QzWeb_StopModeler", QzFrameLog::StartEnd},
    {"QzWeb_UndoRedo", QzFrameLog::StartEnd},
    {"QzWeb_CreateSolidSphere", QzFrameLog::StartEnd},
    {"QzWeb_CreateSolidBox", QzFrameLog::StartEnd},
    {"QzWeb_CreateSolidCylinder", QzFrameLog::StartEnd},
    {"QzWeb_OpenFile", QzFrameLog::StartEnd},
    {"QzWeb_SaveFile", QzFrameLog::StartEnd},
    {"QzWeb_SaveFileWithModel", QzFrameLog::StartEnd},
    {"QzWeb_MakeNewDocument", QzFrameLog::StartEnd},
    {"QzWeb_InsertComponent", QzFrameLog::StartEnd},
    {"QzWeb_InsertComponent2", QzFrameLog::StartEnd},
    {"QzWeb_TransformComponent", QzFrameLog::StartEnd},
    {"QzWeb_TransformComponent2", QzFrameLog::StartEnd},
    {"QzWeb_DeleteComponent", QzFrameLog::StartEnd},
    {"QzWeb_SetDocumentLengthUnit", QzFrameLog::StartEnd},
    {"QzWeb_DeleteEntites", QzFrameLog::StartEnd},
    {"QzWeb_BlendEdges", QzFrameLog::StartEnd},
    {"QzWeb_ChamferEdges", QzFrameLog::StartEnd},
    {"QzWeb_BooleanBodies", QzFrameLog::StartEnd},
    {"QzWeb_Update3DViewData", QzFrameLog::StartEnd},
    {"QzWeb_Extrude", QzFrameLog::StartEnd},
    {"QzWeb_Extrude2", QzFrameLog::StartEnd},
    {"QzWeb_Spin", QzFrameLog::StartEnd},
    {"QzWeb_Spin2", QzFrameLog::StartEnd},
    {"QzWeb_LinearPattern", QzFrameLog::StartEnd},
    {"QzWeb_LinearPattern2", QzFrameLog::StartEnd},
    {"QzWeb_CircularPattern", QzFrameLog::StartEnd},
    {"QzWeb_CircularPattern2", QzFrameLog::StartEnd},
    {"QzWeb_TestGetDoubleNumber", QzFrameLog::Unframed},
    {"QzWeb_TestGetDoubleValues", QzFrameLog::Unframed},
    {"QzWeb_BeginSketch2dOnRefPlane", QzFrameLog::Block},
    {"QzWeb_BeginSketch2dOnPlanarFace", QzFrameLog::Block},
    {"QzWeb_BeginEditSketch", QzFrameLog::Block},
    {"QzWeb_GetSketchKeyPoints", QzFrameLog::Block},
    {"QzWeb_CreatePoint2d", QzFrameLog::Block},
    {"QzWeb_CreateLine2d", QzFrameLog::Block},
    {"QzWeb_CreateCircle2dByCenterPoint", QzFrameLog::Block},
    {"QzWeb_CreateArc2dByCenterPoint", QzFrameLog::Block},
    {"QzWeb_CreateArc2dByCenterPointEx", QzFrameLog::Block},
    {"QzWeb_CreateArc2dBy3Points", QzFrameLog::Block},
    {"QzWeb_CreateEllipse2dByCenterPoint", QzFrameLog::Block},
    {"QzWeb_CreateEllipse2dByCenterPointEx", QzFrameLog::Block},
    {"QzWeb_CreateRectangle2dBy2Points", QzFrameLog::Block},
    {"QzWeb_CreateRectangle2dBy3Points", QzFrameLog::Block},
    {"QzWeb_CreateBSpline2d", QzFrameLog::Block},
    {"QzWeb_EvaluateCurve2d", QzFrameLog::Block},
    {"QzWeb_TrimCurve2d", QzFrameLog::Block},
    {"QzWeb_EndSketch", QzFrameLog::Block},
    {"QzWeb_AbortSketch", QzFrameLog::Block},
    {"QzWeb_SketchReverseConstructions", QzFrameLog::Block},
    {"QzWeb_SketchReverseFixed", QzFrameLog::Block},
    // Gathers its arguments and calls QzWeb_CreateConstraint2d_2, whose frame locks.
    {"QzWeb_CreateConstraint2d", QzFrameLog::Unframed},
    {"QzWeb_CreateConstraint2d_2", QzFrameLog::Block},
    {"QzWeb_EditConstraint2d", QzFrameLog::Block},
    {"QzWeb_ResolveSketchConstraint2ds", QzFrameLog::Block},
    {"QzWeb_CreateConstraint3d", QzFrameLog::Block},
    {"QzWeb_EditConstraint3d", QzFrameLog::Block},
    {"QzWeb_BeginSketch3d", QzFrameLog::Block},
    {"QzWeb_CreatePoint3d", QzFrameLog::Block},
    {"QzWeb_CreateLine3d", QzFrameLog::Block},
    {"QzWeb_CreateCircle3dByCenterPoint", QzFrameLog::Block},
    {"QzWeb_CreateArc3dByCenterPoint", QzFrameLog::Block},
    {"QzWeb_CreateArc3dByCenterPointEx", QzFrameLog::Block},
    {"QzWeb_CreateArc3dBy3Points", QzFrameLog::Block},
    {"QzWeb_CreateEllipse3dByCenterPointEx", QzFrameLog::Block},
    {"QzWeb_CreateRectangle3dBy3Points", QzFrameLog::Block},
    {"QzWeb_CreateBSpline3d", QzFrameLog::Block},
    {"QzWeb_EvaluateCurve3d", QzFrameLog::Block},
    {"QzWeb_TrimCurve3d", QzFrameLog::Block},
    {"QzWeb_Sweep", QzFrameLog::Block},
    {"QzWeb_Hollow", QzFrameLog::Block},
    {"QzWeb_CreateMateConnector", QzFrameLog::Block},
    {"QzWeb_DoSimulation", QzFrameLog::Block},
    {"QzWeb_GetSimulationData", QzFrameLog::Block},
    {"QzWeb_CreateSketchFromEntities", QzFrameLog::Block},
    {"QzWeb_CreateRefEntity", QzFrameLog::Block},
    {"QzWeb_MirrorEntities", QzFrameLog::StartEndAndBlock},
    {"QzWeb_CreateHelix", QzFrameLog::Block},
    {"QzWeb_Loft", QzFrameLog::Block},
    {"QzWeb_Route", QzFrameLog::Block},
    {"QzWeb_ApplyFeature", QzFrameLog::Block},
    {"QzWeb_Extrude3", QzFrameLog::StartEnd},
    {"QzWeb_GetComponentsDataSize", QzFrameLog::Block},
    {"QzWeb_GetComponentsData", QzFrameLog::Block},
    {"QzWeb_Taper", QzFrameLog::Block},
    // Without an operation id.
    {"QzWeb_SetChannelNo", QzFrameLog::Unframed},
    {"QzWeb_GetChannelNo", QzFrameLog::Unframed},
    {"QzWeb_SetLoadByViZAD", QzFrameLog::Unframed},
    {"QzWeb_BeginSketch2dOnPlane", QzFrameLog::Block},
    {"QzWeb_CreateLine2d_2d", QzFrameLog::Block},
    {"QzWeb_CreateCircle2d_2d", QzFrameLog::Block},
    {"QzWeb_CreateArc2d_2d", QzFrameLog::Block},
    {"QzWeb_CreateEllipse2d_2d", QzFrameLog::Block},
    {"QzWeb_CreateEllipticalArc2d_2d", QzFrameLog::Block},
    {"QzWeb_CreateBSpline2d_2d", QzFrameLog::Block},
};

// The place of a function's entry in the table; the table's size for a name it does not hold.
constexpr std::size_t FrameIndexOf(std::string_view name) {
    std::size_t index = 0;
    while (index < std::size(kQzFrameTable) && kQzFrameTable[index].name != name) {
        ++index;
    }
    return index;
}

// The entry of a function by name; null for a name the table does not hold.
constexpr const QzFrameEntry* FindFrameEntry(std::string_view name) {
    const std::size_t index = FrameIndexOf(name);
    return index < std::size(kQzFrameTable) ? &kQzFrameTable[index] : nullptr;
}

namespace qz_frame_detail {
// Not constexpr: reaching it while a name is looked up at compile time stops the build.
inline void NotAFramedFunction() {}
}  // namespace qz_frame_detail

// The entry of an exported function that runs in a frame, looked up while compiling: a name
// the table does not hold, or that of an unframed function, stops the build. (Found by index:
// some sanitizer builds cannot compare the table's addresses while compiling.)
consteval QzFrameEntry QzFrameOf(std::string_view name) {
    const std::size_t index = FrameIndexOf(name);
    if (index == std::size(kQzFrameTable) || kQzFrameTable[index].log == QzFrameLog::Unframed) {
        qz_frame_detail::NotAFramedFunction();
    }
    return kQzFrameTable[index];
}
