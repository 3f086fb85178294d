// QzDataProcessor, the request records of every operation with an id: one _params record with
// the arguments and one _results record with the answer for each operation. Every record packs and
// parses through its Parse and Package, which refuse damaged data with false.
#pragma once

#include "interface/QzRecordFrame.h"

#include <cstdint>

// Gives the operations with an id typed records for their arguments and answers; the class itself
// holds no state and serves only as a scope for them. Each record derives from QzParamsRecord or
// QzResultsRecord, passing its own type and the operation id as template arguments, so the id is
// fixed at compile time and cannot drift from the fields. Operations with the same layout share a
// template and still get distinct types, while the others have a struct of their own. Lists are a
// count beside a raw pointer and strings are raw pointers, so the field types say nothing about
// who owns that memory. Each field starts at zero, null or false, and a fresh record therefore
// holds no leftover values.
class QzDataProcessor {
public:
    // Records that share one layout, one type per operation.

    template <QzWebAPI_ID Id>
    struct ArgumentWord_params : QzParamsRecord<ArgumentWord_params<Id>, Id> {
        // The start and stop operations send this one word and nothing else. The record gives it
        // no meaning of its own.
        std::uint32_t argument = 0;
    };
    // Shared by UndoRedo, MakeNewDocument and ApplyFeature, which each read number differently. A
    // change to suit one of them changes the layout of all three.
    template <QzWebAPI_ID Id>
    struct NumberAndDirectory_params : QzParamsRecord<NumberAndDirectory_params<Id>, Id> {
        // The default 0 selects neither undo nor redo and lies below the first feature index, 1,
        // so those two operations need it set explicitly.
        std::uint32_t number = 0;
        const char* viewDataDirectory = nullptr;
    };
    // The string means something different in each operation that uses this layout, SaveFile and
    // BeginEditSketch among them. As each id makes a separate type, a record built for one
    // operation does not match a function that expects another.
    template <QzWebAPI_ID Id>
    struct OneString_params : QzParamsRecord<OneString_params<Id>, Id> {
        const char* text = nullptr;
    };
    // Serves both deletions and both sketch toggles. What kind of id belongs in the list follows
    // from the operation, not from this type.
    template <QzWebAPI_ID Id>
    struct IdsAndDirectory_params : QzParamsRecord<IdsAndDirectory_params<Id>, Id> {
        // The count and the pointer describe one list and have to change together: a count of 3
        // goes with ids[0] to ids[2]. The default pair, 0 and null, is the empty list.
        int idCount = 0;
        const char** ids = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    // Shared by BlendEdges and Hollow, so neither value nor ids can be given a more exact name
    // here without being wrong for the other.
    template <QzWebAPI_ID Id>
    struct BodyIdsValue_params : QzParamsRecord<BodyIdsValue_params<Id>, Id> {
        const char* bodyId = nullptr;
        int idCount = 0;
        const char** ids = nullptr;
        double value = 0;
        const char* viewDataDirectory = nullptr;
    };
    // The same double is a length for Extrude2 and an angle for Spin2: a value of 90 is a distance
    // of 90 in the first and a quarter turn in the second.
    template <QzWebAPI_ID Id>
    struct ProfileAxisValue_params : QzParamsRecord<ProfileAxisValue_params<Id>, Id> {
        const char* bodyId = nullptr;
        int profileCount = 0;
        const char** profileIds = nullptr;
        // The axis is named by an id here. Spin_params gives it as a point and a direction
        // instead, and Extrude_params uses a vector.
        const char* axisId = nullptr;
        double value = 0;
        const char* viewDataDirectory = nullptr;
    };
    // Common layout of LinearPattern2 and CircularPattern2. It is ProfileAxisValue_params with two
    // counts added, but the types are unrelated, so a field added to one does not reach the other.
    template <QzWebAPI_ID Id>
    struct ProfileAxisPattern_params : QzParamsRecord<ProfileAxisPattern_params<Id>, Id> {
        const char* bodyId = nullptr;
        int profileCount = 0;
        const char** profileIds = nullptr;
        const char* axisId = nullptr;
        double value = 0;
        // Each sense of the axis has its own count, so one record can describe a pattern that runs
        // both ways, for example 2 backward and 3 forward.
        std::int32_t backwardCount = 0;
        std::int32_t forwardCount = 0;
        const char* viewDataDirectory = nullptr;
    };
    // Sent with the two reads that answer with a Values_results. GetSketchKeyPoints also sends a
    // capacity but has to name a sketch too, which is why it has its own record.
    template <QzWebAPI_ID Id>
    struct Capacity_params : QzParamsRecord<Capacity_params<Id>, Id> {
        std::int32_t capacity = 0;
    };

    template <QzWebAPI_ID Id>
    struct Status_results : QzResultsRecord<Status_results<Id>, Id> {
        // A 32-bit value, whereas NewId_results holds a 64-bit one under the same name. Moving an
        // operation from one template to the other changes the width of its answer.
        std::int32_t result = 0;
    };
    template <QzWebAPI_ID Id>
    struct NewId_results : QzResultsRecord<NewId_results<Id>, Id> {
        // Mostly an entity id, hence 64 bits, but the operation decides: a 1 can be an id, a
        // single frame from DoSimulation, or plain true from a rectangle. Do not use it as an id
        // without knowing which operation answered.
        std::int64_t result = 0;
    };
    template <QzWebAPI_ID Id>
    struct Count_results : QzResultsRecord<Count_results<Id>, Id> {
        // Kept apart from count, so a count of 0 need not be taken for a failure; look at result
        // first.
        std::int32_t result = 0;
        std::int32_t count = 0;
    };
    // The answer for reads whose length is not known at compile time. The number of doubles is
    // carried by valueCount and not by the type.
    template <QzWebAPI_ID Id>
    struct Values_results : QzResultsRecord<Values_results<Id>, Id> {
        // Counts doubles, not bytes: a block of 48 bytes holds 48 / 8 = 6 values.
        int valueCount = 0;
        const double* values = nullptr;
        // A bool here, while the other answers with a result field use an integer. Generic code
        // that reads result has to allow for both.
        bool result = false;
    };

    // Engine and documents.

    using StartModeler_params = ArgumentWord_params<QzWebAPI_StartModeler>;
    using StopModeler_params = ArgumentWord_params<QzWebAPI_StopModeler>;
    // number: 1 undo, 2 redo.
    using UndoRedo_params = NumberAndDirectory_params<QzWebAPI_UndoRedo>;
    // The file name and identifier pair returns in InsertComponent_params and
    // InsertComponent2_params, which add a placement to it.
    struct OpenFile_params : QzParamsRecord<OpenFile_params, QzWebAPI_OpenFile> {
        const char* fileName = nullptr;
        const char* identifier = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    using SaveFile_params = OneString_params<QzWebAPI_SaveFile>;
    struct SaveFileWithModel_params
        : QzParamsRecord<SaveFileWithModel_params, QzWebAPI_SaveFileWithModel> {
        const char* fileName = nullptr;
        // A full 32-bit word, unlike flags such as absolute and tryPlanar, which are bool.
        // Changing its type would change the record's layout.
        std::uint32_t saveModel = 0;
    };
    // number: the document type.
    using MakeNewDocument_params = NumberAndDirectory_params<QzWebAPI_MakeNewDocument>;
    using SetDocumentLengthUnit_params = OneString_params<QzWebAPI_SetDocumentLengthUnit>;
    using DeleteEntites_params = IdsAndDirectory_params<QzWebAPI_DeleteEntites>;
    using Update3DViewData_params = OneString_params<QzWebAPI_Update3DViewData>;
    // number: the 1-based feature index.
    using ApplyFeature_params = NumberAndDirectory_params<QzWebAPI_ApplyFeature>;

    // Solid primitives.

    struct CreateSolidSphere_params
        : QzParamsRecord<CreateSolidSphere_params, QzWebAPI_CreateSolidSphere> {
        // The solid primitives take coordinates directly and need neither a sketch nor a body id.
        // The id of the new solid comes back in a NewId_results.
        double center[3] = {};
        double radius = 0;
    };
    // It takes two directions to orient a box: axisDirection alone leaves it free to turn about
    // that axis, and referenceDirection settles the turn. If the two are parallel the turn stays
    // undetermined, and both start as zero vectors, so both need to be filled.
    struct CreateSolidBox_params : QzParamsRecord<CreateSolidBox_params, QzWebAPI_CreateSolidBox> {
        double origin[3] = {};
        double axisDirection[3] = {};
        double referenceDirection[3] = {};
        double sizes[3] = {};
    };
    // One direction is enough here, because a cylinder looks the same at every turn about its
    // axis. That is why there is no referenceDirection as in the box.
    struct CreateSolidCylinder_params
        : QzParamsRecord<CreateSolidCylinder_params, QzWebAPI_CreateSolidCylinder> {
        double baseCenter[3] = {};
        double axisDirection[3] = {};
        double radius = 0;
        double height = 0;
    };

    // Assemblies.

    struct InsertComponent_params
        : QzParamsRecord<InsertComponent_params, QzWebAPI_InsertComponent> {
        const char* fileName = nullptr;
        const char* identifier = nullptr;
        // All sixteen values start at zero, which is not an identity matrix. A caller who wants
        // the component left unmoved has to write the identity in.
        double placement[16] = {};
        const char* viewDataDirectory = nullptr;
    };
    struct InsertComponent2_params
        : QzParamsRecord<InsertComponent2_params, QzWebAPI_InsertComponent2> {
        const char* fileName = nullptr;
        const char* identifier = nullptr;
        // Text in place of the sixteen numbers of InsertComponent_params; the other fields are the
        // same. The operation id tells the two forms apart, so nothing has to be guessed from the
        // content.
        const char* placementText = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    struct TransformComponent_params
        : QzParamsRecord<TransformComponent_params, QzWebAPI_TransformComponent> {
        // Counts components only. The single transform below applies to the whole list, so moving
        // two components differently takes two records.
        int componentCount = 0;
        const char** componentIds = nullptr;
        double transform[16] = {};
        // Changes how the same transform is to be taken, so it has to be set together with it. The
        // default is not absolute.
        bool absolute = false;
    };
    struct TransformComponent2_params
        : QzParamsRecord<TransformComponent2_params, QzWebAPI_TransformComponent2> {
        int componentCount = 0;
        const char** componentIds = nullptr;
        // The text counterpart of transform in TransformComponent_params, as placementText is to
        // placement for insertion.
        const char* transformText = nullptr;
        bool absolute = false;
    };
    using DeleteComponent_params = IdsAndDirectory_params<QzWebAPI_DeleteComponent>;
    struct CreateMateConnector_params
        : QzParamsRecord<CreateMateConnector_params, QzWebAPI_CreateMateConnector> {
        // One count for both lists.
        int geometryCount = 0;
        // Both arrays need geometryCount entries: with a count of 2, each holds two pointers.
        // Removing a geometry means removing the entry at the same index from
        // referenceComponentIds, or the later pairs shift against each other.
        const char** geometryIds = nullptr;
        const char** referenceComponentIds = nullptr;
        double pickedPoint[3] = {};
        const char* viewDataDirectory = nullptr;
    };
    // The answer to this operation holds a frame count and no frame data. The doubles come from
    // the separate GetSimulationData operation, which takes a capacity.
    struct DoSimulation_params : QzParamsRecord<DoSimulation_params, QzWebAPI_DoSimulation> {
        int parameterCount = 0;
        const double* parameters = nullptr;
    };
    using GetSimulationData_params = Capacity_params<QzWebAPI_GetSimulationData>;
    // Empty because the operation takes no arguments; the type still ties the record to its id.
    // The answer is a Count_results, while the values themselves are read through
    // GetComponentsData_params.
    struct GetComponentsDataSize_params
        : QzParamsRecord<GetComponentsDataSize_params, QzWebAPI_GetComponentsDataSize> {};
    using GetComponentsData_params = Capacity_params<QzWebAPI_GetComponentsData>;

    // Features.

    // value: the radius.
    using BlendEdges_params = BodyIdsValue_params<QzWebAPI_BlendEdges>;
    // Needs its own layout because BodyIdsValue_params has room for one value and a chamfer has
    // two distances. With equal distances the cut is symmetric; otherwise swapping them changes
    // the shape.
    struct ChamferEdges_params : QzParamsRecord<ChamferEdges_params, QzWebAPI_ChamferEdges> {
        const char* bodyId = nullptr;
        int edgeCount = 0;
        const char** edgeIds = nullptr;
        double firstDistance = 0;
        double secondDistance = 0;
        const char* viewDataDirectory = nullptr;
    };
    // The target stands outside the list, so toolCount covers the tools alone: one target and two
    // tools give a count of 2.
    struct BooleanBodies_params : QzParamsRecord<BooleanBodies_params, QzWebAPI_BooleanBodies> {
        const char* targetBodyId = nullptr;
        int toolCount = 0;
        const char** toolBodyIds = nullptr;
        std::int32_t booleanType = 0;
        const char* viewDataDirectory = nullptr;
    };
    struct Extrude_params : QzParamsRecord<Extrude_params, QzWebAPI_Extrude> {
        const char* bodyId = nullptr;
        int profileCount = 0;
        const char** profileIds = nullptr;
        // There is no separate distance, so the vector has to express direction and length
        // together: {0, 0, 25} is 25 along z. Extrude2 splits the two into an axis id and a value.
        double pathVector[3] = {};
        const char* viewDataDirectory = nullptr;
    };
    // value: the distance.
    using Extrude2_params = ProfileAxisValue_params<QzWebAPI_Extrude2>;
    struct Extrude3_params : QzParamsRecord<Extrude3_params, QzWebAPI_Extrude3> {
        const char* bodyId = nullptr;
        int profileCount = 0;
        const char** profileIds = nullptr;
        const char* axisId = nullptr;
        // The four bound arrays run in parallel: index 0 of the types, distances, nearest flags
        // and entity ids describes one bound, and index 1 the other. Swapping the two ends means
        // swapping all four pairs.
        std::int32_t boundTypes[2] = {};
        double boundDistances[2] = {};
        bool boundNearest[2] = {};
        // Always two entries on the wire.
        const char* boundEntityIds[2] = {};
        const char* viewDataDirectory = nullptr;
    };
    struct Spin_params : QzParamsRecord<Spin_params, QzWebAPI_Spin> {
        const char* bodyId = nullptr;
        int profileCount = 0;
        const char** profileIds = nullptr;
        double axisPoint[3] = {};
        // Starts as the zero vector, which defines no axis, so it has to be filled together with
        // axisPoint. Spin2 replaces both with an axis id.
        double axisDirection[3] = {};
        double angleDegrees = 0;
        const char* viewDataDirectory = nullptr;
    };
    // value: the angle in degrees.
    using Spin2_params = ProfileAxisValue_params<QzWebAPI_Spin2>;
    struct LinearPattern_params : QzParamsRecord<LinearPattern_params, QzWebAPI_LinearPattern> {
        const char* bodyId = nullptr;
        int profileCount = 0;
        const char** profileIds = nullptr;
        // Stands beside a separate spacing, in contrast to pathVector in Extrude_params, where one
        // vector has to carry both.
        double direction[3] = {};
        double spacing = 0;
        std::int32_t backwardCount = 0;
        std::int32_t forwardCount = 0;
        const char* viewDataDirectory = nullptr;
    };
    // value: the spacing.
    using LinearPattern2_params = ProfileAxisPattern_params<QzWebAPI_LinearPattern2>;
    struct CircularPattern_params
        : QzParamsRecord<CircularPattern_params, QzWebAPI_CircularPattern> {
        const char* bodyId = nullptr;
        int profileCount = 0;
        const char** profileIds = nullptr;
        double axisPoint[3] = {};
        double axisDirection[3] = {};
        // Takes the place that spacing has in LinearPattern_params. This match is what lets the
        // axis-id forms of both patterns share ProfileAxisPattern_params.
        double angleDegrees = 0;
        std::int32_t backwardCount = 0;
        std::int32_t forwardCount = 0;
        const char* viewDataDirectory = nullptr;
    };
    // value: the angle in degrees.
    using CircularPattern2_params = ProfileAxisPattern_params<QzWebAPI_CircularPattern2>;
    struct Sweep_params : QzParamsRecord<Sweep_params, QzWebAPI_Sweep> {
        const char* bodyId = nullptr;
        int profileCount = 0;
        const char** profileIds = nullptr;
        // The path has a count of its own, independent of the profiles: one profile swept along
        // four curves has counts of 1 and 4.
        int pathCount = 0;
        const char** pathCurveIds = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    // value: the offset; ids: the pierced faces.
    using Hollow_params = BodyIdsValue_params<QzWebAPI_Hollow>;
    // No sketch id is passed in, since the operation makes the sketch and returns its id in a
    // NewId_results.
    struct CreateSketchFromEntities_params
        : QzParamsRecord<CreateSketchFromEntities_params, QzWebAPI_CreateSketchFromEntities> {
        int entityCount = 0;
        const char** entityIds = nullptr;
        bool tryPlanar = false;
        const char* viewDataDirectory = nullptr;
    };
    struct CreateRefEntity_params
        : QzParamsRecord<CreateRefEntity_params, QzWebAPI_CreateRefEntity> {
        // 1 plane, 2 axis, 3 point.
        std::int32_t referenceType = 0;
        // The entity list can vary in length while parameters below always holds six doubles, so
        // the count says nothing about how many of the six matter. The default referenceType of 0
        // matches none of the three kinds and has to be replaced.
        int entityCount = 0;
        const char** entityIds = nullptr;
        double parameters[6] = {};
        const char* viewDataDirectory = nullptr;
    };
    struct MirrorEntities_params : QzParamsRecord<MirrorEntities_params, QzWebAPI_MirrorEntities> {
        int entityCount = 0;
        const char** entityIds = nullptr;
        // The plane is named apart from the entities and is not included in entityCount.
        const char* mirrorPlaneId = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    struct CreateHelix_params : QzParamsRecord<CreateHelix_params, QzWebAPI_CreateHelix> {
        const char* bodyId = nullptr;
        int profileCount = 0;
        const char** profileIds = nullptr;
        const char* axisId = nullptr;
        // The default false is the left-handed helix, so a right-handed one has to be asked for.
        bool rightHanded = false;
        // The first is the pitch.
        int parameterCount = 0;
        // parameters[0] may be read only when parameterCount is at least 1; with a count of 0
        // there is no pitch. New values belong after the first, since the pitch is found by
        // position.
        const double* parameters = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    struct Loft_params : QzParamsRecord<Loft_params, QzWebAPI_Loft> {
        // Sizes two arrays at different rates: sectionIds has one entry per section and
        // sectionPoints three. Four sections need 4 ids and 12 doubles, and the point of section i
        // starts at index 3 * i, so the third one starts at 6.
        int sectionCount = 0;
        const char** sectionIds = nullptr;
        // Three doubles per section.
        const double* sectionPoints = nullptr;
        // The guides have their own count, and 0 with a null pointer stands for a loft without
        // guides.
        int guideCount = 0;
        const char** guideCurveIds = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    struct Route_params : QzParamsRecord<Route_params, QzWebAPI_Route> {
        double radii[3] = {};
        // Sizes specificRadii as well as pathCurveIds: a path of 5 curves goes with 5 ids and 5
        // radii. Adding a curve without a radius would leave the second array one entry short.
        int pathCount = 0;
        const char** pathCurveIds = nullptr;
        // One per path curve.
        const double* specificRadii = nullptr;
        // Covers specificPointIds only. In spite of the similar name, specificRadii follows
        // pathCount and not this count.
        int pointCount = 0;
        const char** specificPointIds = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    struct Taper_params : QzParamsRecord<Taper_params, QzWebAPI_Taper> {
        const char* bodyId = nullptr;
        const char* partingBodyId = nullptr;
        const char* axisId = nullptr;
        // The two sides are independent: each has its own count, list and angle. A side with a
        // count of 0 has nothing for its angle to act on.
        int aboveCount = 0;
        const char** aboveIds = nullptr;
        double angleAbove = 0;
        int belowCount = 0;
        const char** belowIds = nullptr;
        double angleBelow = 0;
        const char* viewDataDirectory = nullptr;
    };

    // Sketches: begin, edit, end and abort. Sketch and curve ids are 64-bit entity ids.

    template <QzWebAPI_ID Id>
    struct Sketch_params : QzParamsRecord<Sketch_params<Id>, Id> {
        // The numeric form of a sketch id, as BeginSketch_results returns it.
        // BeginEditSketch_params and GetSketchKeyPoints_params name the sketch by a string
        // instead, so an id cannot pass from one group to the other without conversion.
        std::int64_t sketchId = 0;
    };
    using BeginSketch2dOnRefPlane_params = OneString_params<QzWebAPI_BeginSketch2dOnRefPlane>;
    // A face is given by two strings, the body and the face in it, so this operation does not fit
    // OneString_params as the reference-plane form does.
    struct BeginSketch2dOnPlanarFace_params
        : QzParamsRecord<BeginSketch2dOnPlanarFace_params, QzWebAPI_BeginSketch2dOnPlanarFace> {
        const char* bodyId = nullptr;
        const char* faceId = nullptr;
    };
    using BeginEditSketch_params = OneString_params<QzWebAPI_BeginEditSketch>;
    struct GetSketchKeyPoints_params
        : QzParamsRecord<GetSketchKeyPoints_params, QzWebAPI_GetSketchKeyPoints> {
        // A string, although EndSketch and the curve records use a 64-bit number. The unit of the
        // capacity matters too: room for 10 points of three coordinates is 30, not 10.
        const char* sketchId = nullptr;
        // In doubles.
        std::int32_t capacity = 0;
    };
    // Carries a directory that AbortSketch does not, and therefore cannot use the plain
    // Sketch_params layout.
    struct EndSketch_params : QzParamsRecord<EndSketch_params, QzWebAPI_EndSketch> {
        std::int64_t sketchId = 0;
        const char* viewDataDirectory = nullptr;
    };
    using AbortSketch_params = Sketch_params<QzWebAPI_AbortSketch>;
    // There is nothing to choose at the start, because a 3D sketch is not tied to one plane. The
    // 3D circles, arcs and ellipses bring a sketchPlane of their own instead.
    struct BeginSketch3d_params : QzParamsRecord<BeginSketch3d_params, QzWebAPI_BeginSketch3d> {};

    // Sketch curves. Points are model-space (x, y, z); angles are in degrees.

    template <QzWebAPI_ID Id>
    struct SketchPoint_params : QzParamsRecord<SketchPoint_params<Id>, Id> {
        std::int64_t sketchId = 0;
        // Three coordinates even for a 2D sketch, because points are given in model space and not
        // in the sketch plane. This is what lets one layout serve CreatePoint2d and CreatePoint3d.
        double point[3] = {};
    };
    template <QzWebAPI_ID Id>
    struct SketchTwoPoints_params : QzParamsRecord<SketchTwoPoints_params<Id>, Id> {
        std::int64_t sketchId = 0;
        // The order matters for a line, which runs from the first point to the second. Swapping
        // the corners of a rectangle still names the same diagonal.
        double firstPoint[3] = {};
        double secondPoint[3] = {};
    };
    template <QzWebAPI_ID Id>
    struct SketchThreePoints_params : QzParamsRecord<SketchThreePoints_params<Id>, Id> {
        std::int64_t sketchId = 0;
        double firstPoint[3] = {};
        double secondPoint[3] = {};
        // For an arc this is the point between the ends, though it comes last: a half circle from
        // (1, 0, 0) to (-1, 0, 0) over (0, 1, 0) has (0, 1, 0) here. Passing the points in the
        // order along the curve would describe a different arc.
        double thirdPoint[3] = {};
    };
    template <QzWebAPI_ID Id>
    struct TrimCurve_params : QzParamsRecord<TrimCurve_params<Id>, Id> {
        std::int64_t sketchId = 0;
        std::int64_t curveId = 0;
        // curveId names the whole curve, so only this point can tell one piece of it from another.
        double pickedPoint[3] = {};
    };
    template <QzWebAPI_ID Id>
    struct BSpline_params : QzParamsRecord<BSpline_params<Id>, Id> {
        std::int64_t sketchId = 0;
        // Counts points, not doubles: 4 points need an array of 12, with point i at index 3 * i.
        int pointCount = 0;
        // Three doubles a point.
        const double* points = nullptr;
        std::int32_t degree = 0;
        bool closed = false;
    };

    using CreatePoint2d_params = SketchPoint_params<QzWebAPI_CreatePoint2d>;
    // first and second: the start and end points.
    using CreateLine2d_params = SketchTwoPoints_params<QzWebAPI_CreateLine2d>;
    struct CreateCircle2dByCenterPoint_params
        : QzParamsRecord<CreateCircle2dByCenterPoint_params, QzWebAPI_CreateCircle2dByCenterPoint> {
        std::int64_t sketchId = 0;
        // No plane is sent, since the 2D sketch supplies it. The 3D counterpart has the same
        // center and radius with a sketchPlane before them.
        double center[3] = {};
        double radius = 0;
    };
    struct CreateArc2dByCenterPoint_params
        : QzParamsRecord<CreateArc2dByCenterPoint_params, QzWebAPI_CreateArc2dByCenterPoint> {
        std::int64_t sketchId = 0;
        double center[3] = {};
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        // Two angles alone fit two arcs: from 0 to 90 is a quarter circle counterclockwise, but
        // the remaining 270 degrees clockwise. The default false picks the clockwise one.
        bool counterClockwise = false;
    };
    struct CreateArc2dByCenterPointEx_params
        : QzParamsRecord<CreateArc2dByCenterPointEx_params, QzWebAPI_CreateArc2dByCenterPointEx> {
        std::int64_t sketchId = 0;
        double center[3] = {};
        // Also fixes the radius, which has no field of its own: with the center at (0, 0, 0) and
        // the start at (3, 4, 0) the radius is 5.
        double startPoint[3] = {};
        // Measured from the start point and not an end angle: an arc that starts at 30 degrees and
        // sweeps 60 counterclockwise ends at 90.
        double sweptAngle = 0;
        bool counterClockwise = false;
    };
    // first, second, third: the start point, the end point and a point on the arc.
    using CreateArc2dBy3Points_params = SketchThreePoints_params<QzWebAPI_CreateArc2dBy3Points>;
    struct CreateEllipse2dByCenterPoint_params
        : QzParamsRecord<CreateEllipse2dByCenterPoint_params,
                         QzWebAPI_CreateEllipse2dByCenterPoint> {
        std::int64_t sketchId = 0;
        double center[3] = {};
        // Turns the primary axis in the sketch plane. The secondary axis needs no angle, as it is
        // perpendicular to the primary one.
        double primaryAxisAngle = 0;
        double primaryRadius = 0;
        double secondaryRadius = 0;
    };
    struct CreateEllipse2dByCenterPointEx_params
        : QzParamsRecord<CreateEllipse2dByCenterPointEx_params,
                         QzWebAPI_CreateEllipse2dByCenterPointEx> {
        std::int64_t sketchId = 0;
        double center[3] = {};
        // Replaces both the angle and the primary radius of the form above: its direction from the
        // center gives the axis and its distance the radius. A center at (0, 0, 0) and an end at
        // (0, 5, 0) give a radius of 5.
        double primaryAxisEnd[3] = {};
        double secondaryRadius = 0;
    };
    // first and second: opposite corners.
    using CreateRectangle2dBy2Points_params =
        SketchTwoPoints_params<QzWebAPI_CreateRectangle2dBy2Points>;
    using CreateRectangle2dBy3Points_params =
        SketchThreePoints_params<QzWebAPI_CreateRectangle2dBy3Points>;
    using CreateBSpline2d_params = BSpline_params<QzWebAPI_CreateBSpline2d>;
    struct EvaluateCurve2d_params
        : QzParamsRecord<EvaluateCurve2d_params, QzWebAPI_EvaluateCurve2d> {
        // The sketch is named as well as the curve, unlike in EvaluateCurve3d_params, and the
        // answer gives the position both in the sketch plane and in model space.
        std::int64_t sketchId = 0;
        std::int64_t curveId = 0;
        double parameter = 0;
    };
    using TrimCurve2d_params = TrimCurve_params<QzWebAPI_TrimCurve2d>;

    using CreatePoint3d_params = SketchPoint_params<QzWebAPI_CreatePoint3d>;
    using CreateLine3d_params = SketchTwoPoints_params<QzWebAPI_CreateLine3d>;
    // sketchPlane: the plane origin, then its normal.
    struct CreateCircle3dByCenterPoint_params
        : QzParamsRecord<CreateCircle3dByCenterPoint_params, QzWebAPI_CreateCircle3dByCenterPoint> {
        std::int64_t sketchId = 0;
        // Indices 0 to 2 are the origin and 3 to 5 the normal, so the xy plane is {0, 0, 0, 0, 0,
        // 1}. The default has a zero normal, which defines no plane.
        double sketchPlane[6] = {};
        double center[3] = {};
        double radius = 0;
    };
    struct CreateArc3dByCenterPoint_params
        : QzParamsRecord<CreateArc3dByCenterPoint_params, QzWebAPI_CreateArc3dByCenterPoint> {
        std::int64_t sketchId = 0;
        double sketchPlane[6] = {};
        double center[3] = {};
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        // Counterclockwise has a meaning only with respect to the normal in sketchPlane. Negating
        // that normal reverses the direction of the arc.
        bool counterClockwise = false;
    };
    struct CreateArc3dByCenterPointEx_params
        : QzParamsRecord<CreateArc3dByCenterPointEx_params, QzWebAPI_CreateArc3dByCenterPointEx> {
        std::int64_t sketchId = 0;
        double sketchPlane[6] = {};
        double center[3] = {};
        double startPoint[3] = {};
        // Plays the part that sweptAngle has in CreateArc2dByCenterPointEx_params. Code written
        // for both records has to map the one name to the other.
        double arcAngle = 0;
        bool counterClockwise = false;
    };
    struct CreateArc3dBy3Points_params
        : QzParamsRecord<CreateArc3dBy3Points_params, QzWebAPI_CreateArc3dBy3Points> {
        std::int64_t sketchId = 0;
        // The extra plane is why this arc cannot use SketchThreePoints_params as the 2D one does.
        // The points keep the same order: start, end, then the point on the arc.
        double sketchPlane[6] = {};
        double startPoint[3] = {};
        double endPoint[3] = {};
        double pointOnArc[3] = {};
    };
    struct CreateEllipse3dByCenterPointEx_params
        : QzParamsRecord<CreateEllipse3dByCenterPointEx_params,
                         QzWebAPI_CreateEllipse3dByCenterPointEx> {
        std::int64_t sketchId = 0;
        double sketchPlane[6] = {};
        double center[3] = {};
        // As in the 2D form, stands for both the direction and the length of the primary axis, so
        // only the secondary radius is given as a number.
        double primaryAxisEnd[3] = {};
        double secondaryRadius = 0;
    };
    using CreateRectangle3dBy3Points_params =
        SketchThreePoints_params<QzWebAPI_CreateRectangle3dBy3Points>;
    using CreateBSpline3d_params = BSpline_params<QzWebAPI_CreateBSpline3d>;
    struct EvaluateCurve3d_params
        : QzParamsRecord<EvaluateCurve3d_params, QzWebAPI_EvaluateCurve3d> {
        // Enough by itself to name the curve, as there is no sketch id here. The answer
        // accordingly holds a model position without a sketch-plane one.
        std::int64_t curveId = 0;
        double parameter = 0;
    };
    using TrimCurve3d_params = TrimCurve_params<QzWebAPI_TrimCurve3d>;

    // Construction and fixed toggles.

    using SketchReverseConstructions_params =
        IdsAndDirectory_params<QzWebAPI_SketchReverseConstructions>;
    using SketchReverseFixed_params = IdsAndDirectory_params<QzWebAPI_SketchReverseFixed>;

    // Constraints. valueText: the text form of a constraint parameter, or a bare number.

    struct CreateConstraint2d_params
        : QzParamsRecord<CreateConstraint2d_params, QzWebAPI_CreateConstraint2d> {
        // This form has exactly two places for geometry. CreateConstraint2d_2_params takes a
        // counted list instead and is the one to use for more than two.
        const char* firstGeometryId = nullptr;
        const char* secondGeometryId = nullptr;
        // A QzConstraint2dType_e.
        std::int32_t constraintType = 0;
        const char* valueText = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    struct CreateConstraint2d_2_params
        : QzParamsRecord<CreateConstraint2d_2_params, QzWebAPI_CreateConstraint2d_2> {
        // Replaces the fixed pair of CreateConstraint2d_params; the remaining fields are the same
        // in both records.
        int geometryCount = 0;
        const char** geometryIds = nullptr;
        // A QzConstraint2dType_e.
        std::int32_t constraintType = 0;
        const char* valueText = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    struct EditConstraint2d_params
        : QzParamsRecord<EditConstraint2d_params, QzWebAPI_EditConstraint2d> {
        const char* constraintId = nullptr;
        // A number, although creation takes text and EditConstraint3d_params does as well. A
        // parameter that is more than a single number therefore does not fit this record.
        double value = 0;
        const char* viewDataDirectory = nullptr;
    };
    using ResolveSketchConstraint2ds_params = OneString_params<QzWebAPI_ResolveSketchConstraint2ds>;
    struct CreateConstraint3d_params
        : QzParamsRecord<CreateConstraint3d_params, QzWebAPI_CreateConstraint3d> {
        // One count for both lists.
        int geometryCount = 0;
        // Paired by index with referenceComponentIds, as in CreateMateConnector_params, so both
        // arrays must have geometryCount entries.
        const char** geometryIds = nullptr;
        const char** referenceComponentIds = nullptr;
        // A QzConstraint3dType_e.
        std::int32_t constraintType = 0;
        const char* valueText = nullptr;
        const char* viewDataDirectory = nullptr;
    };
    struct EditConstraint3d_params
        : QzParamsRecord<EditConstraint3d_params, QzWebAPI_EditConstraint3d> {
        const char* constraintId = nullptr;
        // Takes the same text form as creation does, so a value need not be a single number here.
        const char* valueText = nullptr;
        const char* viewDataDirectory = nullptr;
    };

    // Results.

    using StartModeler_results = Status_results<QzWebAPI_StartModeler>;
    using StopModeler_results = Status_results<QzWebAPI_StopModeler>;
    using OpenFile_results = Status_results<QzWebAPI_OpenFile>;
    using SaveFile_results = Status_results<QzWebAPI_SaveFile>;
    using SaveFileWithModel_results = Status_results<QzWebAPI_SaveFileWithModel>;
    using TransformComponent_results = Status_results<QzWebAPI_TransformComponent>;
    using TransformComponent2_results = Status_results<QzWebAPI_TransformComponent2>;
    using DeleteComponent_results = Status_results<QzWebAPI_DeleteComponent>;
    using SetDocumentLengthUnit_results = Status_results<QzWebAPI_SetDocumentLengthUnit>;
    using DeleteEntites_results = Status_results<QzWebAPI_DeleteEntites>;
    using BlendEdges_results = Status_results<QzWebAPI_BlendEdges>;
    using ChamferEdges_results = Status_results<QzWebAPI_ChamferEdges>;
    using BooleanBodies_results = Status_results<QzWebAPI_BooleanBodies>;
    using Update3DViewData_results = Status_results<QzWebAPI_Update3DViewData>;
    using Extrude_results = Status_results<QzWebAPI_Extrude>;
    using Extrude2_results = Status_results<QzWebAPI_Extrude2>;
    using Extrude3_results = Status_results<QzWebAPI_Extrude3>;
    using Spin_results = Status_results<QzWebAPI_Spin>;
    using Spin2_results = Status_results<QzWebAPI_Spin2>;
    using LinearPattern_results = Status_results<QzWebAPI_LinearPattern>;
    using LinearPattern2_results = Status_results<QzWebAPI_LinearPattern2>;
    using CircularPattern_results = Status_results<QzWebAPI_CircularPattern>;
    using CircularPattern2_results = Status_results<QzWebAPI_CircularPattern2>;
    using Sweep_results = Status_results<QzWebAPI_Sweep>;
    using Hollow_results = Status_results<QzWebAPI_Hollow>;
    using MirrorEntities_results = Status_results<QzWebAPI_MirrorEntities>;
    using Route_results = Status_results<QzWebAPI_Route>;
    using Taper_results = Status_results<QzWebAPI_Taper>;

    using CreateSolidSphere_results = NewId_results<QzWebAPI_CreateSolidSphere>;
    using CreateSolidBox_results = NewId_results<QzWebAPI_CreateSolidBox>;
    using CreateSolidCylinder_results = NewId_results<QzWebAPI_CreateSolidCylinder>;
    using InsertComponent_results = NewId_results<QzWebAPI_InsertComponent>;
    using InsertComponent2_results = NewId_results<QzWebAPI_InsertComponent2>;
    using CreateMateConnector_results = NewId_results<QzWebAPI_CreateMateConnector>;
    // result: the frame count.
    using DoSimulation_results = NewId_results<QzWebAPI_DoSimulation>;
    using CreateSketchFromEntities_results = NewId_results<QzWebAPI_CreateSketchFromEntities>;
    using CreateRefEntity_results = NewId_results<QzWebAPI_CreateRefEntity>;
    using CreateHelix_results = NewId_results<QzWebAPI_CreateHelix>;
    using Loft_results = NewId_results<QzWebAPI_Loft>;

    using ApplyFeature_results = Count_results<QzWebAPI_ApplyFeature>;
    using GetComponentsDataSize_results = Count_results<QzWebAPI_GetComponentsDataSize>;

    struct UndoRedo_results : QzResultsRecord<UndoRedo_results, QzWebAPI_UndoRedo> {
        std::int32_t result = 0;
        // Both counts are in the answer whichever direction was asked for, so a caller can refresh
        // its undo and redo state from one reply.
        std::int32_t undoCount = 0;
        std::int32_t redoCount = 0;
    };
    struct MakeNewDocument_results
        : QzResultsRecord<MakeNewDocument_results, QzWebAPI_MakeNewDocument> {
        // This is the one answer without a result field, so code that checks result on any record
        // cannot be used on it.
        std::int64_t documentId = 0;
        // The one string here made of 16-bit units. It has to be converted before it can go into a
        // const char* field of another record.
        const char16_t* documentName = nullptr;
    };
    using GetSimulationData_results = Values_results<QzWebAPI_GetSimulationData>;
    using GetComponentsData_results = Values_results<QzWebAPI_GetComponentsData>;

    // Results of the sketch and constraint operations. The fixed ones put the operation's result
    // at offset 8 and every 8-byte value after it from offset 16 on, reserved bytes between.

    // 24 bytes: result at 8, the new sketch's id at 16.
    template <QzWebAPI_ID Id>
    struct BeginSketch_results : QzResultsRecord<BeginSketch_results<Id>, Id> {
        // The 4 bytes at 8 end at 12, and the id has to start at a multiple of 8, which leaves 4
        // reserved bytes up to 16. The id then ends at 16 + 8 = 24.
        std::int32_t result = 0;
        std::int64_t sketchId = 0;
    };
    using BeginSketch2dOnRefPlane_results = BeginSketch_results<QzWebAPI_BeginSketch2dOnRefPlane>;
    using BeginSketch2dOnPlanarFace_results =
        BeginSketch_results<QzWebAPI_BeginSketch2dOnPlanarFace>;
    using BeginSketch3d_results = BeginSketch_results<QzWebAPI_BeginSketch3d>;
    // 72 bytes: result at 8, the key-point count as a 64-bit number at 16, the plane point at 24
    // and the plane normal at 48.
    struct BeginEditSketch_results
        : QzResultsRecord<BeginEditSketch_results, QzWebAPI_BeginEditSketch> {
        std::int32_t result = 0;
        // Counts key points, while the capacity in GetSketchKeyPoints_params counts doubles. It
        // has to be scaled by the coordinates per point before it is used there.
        std::int64_t keyPointCount = 0;
        // The offsets follow from the order of the fields: the count ends at 16 + 8 = 24, this
        // point at 24 + 3 * 8 = 48 and the normal at 48 + 24 = 72. Moving or widening a field
        // shifts all that come after it.
        double planePoint[3] = {};
        double planeNormal[3] = {};
    };
    // The key-point coordinates; their count is the block length / 8.
    using GetSketchKeyPoints_results = Values_results<QzWebAPI_GetSketchKeyPoints>;
    // 56 bytes: result at 8, the sketch-plane position at 16, the model-space position at 32.
    struct EvaluateCurve2d_results
        : QzResultsRecord<EvaluateCurve2d_results, QzWebAPI_EvaluateCurve2d> {
        std::int32_t result = 0;
        // Two coordinates, because a position in the plane needs no third. They fill 16 to 32, and
        // the three of modelPosition run from 32 to 56.
        double sketchPosition[2] = {};
        double modelPosition[3] = {};
    };
    // 40 bytes: result at 8, the position at 16.
    struct EvaluateCurve3d_results
        : QzResultsRecord<EvaluateCurve3d_results, QzWebAPI_EvaluateCurve3d> {
        std::int32_t result = 0;
        // Three doubles from 16 on give 16 + 3 * 8 = 40 bytes. In the 2D answer offset 16 holds
        // the sketch-plane position instead, so the two cannot be read the same way.
        double position[3] = {};
    };

    using TrimCurve2d_results = Status_results<QzWebAPI_TrimCurve2d>;
    using EndSketch_results = Status_results<QzWebAPI_EndSketch>;
    using AbortSketch_results = Status_results<QzWebAPI_AbortSketch>;
    using SketchReverseConstructions_results = Status_results<QzWebAPI_SketchReverseConstructions>;
    using SketchReverseFixed_results = Status_results<QzWebAPI_SketchReverseFixed>;
    using EditConstraint2d_results = Status_results<QzWebAPI_EditConstraint2d>;
    using ResolveSketchConstraint2ds_results = Status_results<QzWebAPI_ResolveSketchConstraint2ds>;
    using EditConstraint3d_results = Status_results<QzWebAPI_EditConstraint3d>;
    using TrimCurve3d_results = Status_results<QzWebAPI_TrimCurve3d>;

    // The new entity's id, or the boolean result of the rectangles.
    using CreatePoint2d_results = NewId_results<QzWebAPI_CreatePoint2d>;
    using CreateLine2d_results = NewId_results<QzWebAPI_CreateLine2d>;
    using CreateCircle2dByCenterPoint_results = NewId_results<QzWebAPI_CreateCircle2dByCenterPoint>;
    using CreateArc2dByCenterPoint_results = NewId_results<QzWebAPI_CreateArc2dByCenterPoint>;
    using CreateArc2dByCenterPointEx_results = NewId_results<QzWebAPI_CreateArc2dByCenterPointEx>;
    using CreateArc2dBy3Points_results = NewId_results<QzWebAPI_CreateArc2dBy3Points>;
    using CreateEllipse2dByCenterPoint_results =
        NewId_results<QzWebAPI_CreateEllipse2dByCenterPoint>;
    using CreateEllipse2dByCenterPointEx_results =
        NewId_results<QzWebAPI_CreateEllipse2dByCenterPointEx>;
    using CreateRectangle2dBy2Points_results = NewId_results<QzWebAPI_CreateRectangle2dBy2Points>;
    using CreateRectangle2dBy3Points_results = NewId_results<QzWebAPI_CreateRectangle2dBy3Points>;
    using CreateBSpline2d_results = NewId_results<QzWebAPI_CreateBSpline2d>;
    using CreateConstraint2d_results = NewId_results<QzWebAPI_CreateConstraint2d>;
    using CreateConstraint2d_2_results = NewId_results<QzWebAPI_CreateConstraint2d_2>;
    using CreateConstraint3d_results = NewId_results<QzWebAPI_CreateConstraint3d>;
    using CreatePoint3d_results = NewId_results<QzWebAPI_CreatePoint3d>;
    using CreateLine3d_results = NewId_results<QzWebAPI_CreateLine3d>;
    using CreateCircle3dByCenterPoint_results = NewId_results<QzWebAPI_CreateCircle3dByCenterPoint>;
    using CreateArc3dByCenterPoint_results = NewId_results<QzWebAPI_CreateArc3dByCenterPoint>;
    using CreateArc3dByCenterPointEx_results = NewId_results<QzWebAPI_CreateArc3dByCenterPointEx>;
    using CreateArc3dBy3Points_results = NewId_results<QzWebAPI_CreateArc3dBy3Points>;
    using CreateEllipse3dByCenterPointEx_results =
        NewId_results<QzWebAPI_CreateEllipse3dByCenterPointEx>;
    using CreateRectangle3dBy3Points_results = NewId_results<QzWebAPI_CreateRectangle3dBy3Points>;
    using CreateBSpline3d_results = NewId_results<QzWebAPI_CreateBSpline3d>;
};
