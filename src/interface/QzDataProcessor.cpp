// The layouts of the engine, document, feature and assembly request records, each declared
// once as its list of fields; Parse and Package of every record come from it. Parse refuses
// damaged data with false, Package does not fail on records whose counts match their lists.
#include "interface/QzDataProcessor.h"

#include "interface/QzRecordDefinition.h"
#include "interface/QzRecordSharedLayouts.h"

#include <tuple>

using namespace qzrecord;

namespace qzrecord {

// As a function-local static the catalog is built on the first call, so code that registers
// entries during static initialization finds it ready, whichever source file is initialized first.
std::vector<QzRecordCodecEntry>& MutableCatalog() {
    static std::vector<QzRecordCodecEntry> catalog;
    return catalog;
}

// The length comes back in bytes, not in values: a block of three doubles gives 24. An empty block
// is a success with null values and length 0, so a caller tells it from damaged data by the answer
// and not by the pointer.
bool ReadDoubles(QzDataReader& reader, const double*& values, int& byteLength) {
    const char* block = nullptr;
    if (!reader.ReadBuffer(block, byteLength)) {
        values = nullptr;
        return false;
    }
    // The reader's block is its own, allocated writable and aligned for any type.
    auto* doubles = reinterpret_cast<double*>(const_cast<char*>(block));
    // On a little-endian host the bytes are already in the form the host needs and are used in
    // place. Elsewhere each value is swapped inside the reader's block, which leaves the record
    // itself unchanged. A null block has length 0, so the loop does not touch it.
    if constexpr (std::endian::native == std::endian::big) {
        for (int i = 0; i < byteLength / 8; ++i) {
            doubles[i] = FromLittleEndian(doubles[i]);
        }
    }
    values = doubles;
    return true;
}

bool WriteDoubles(QzDataWriter& writer, const double* values, int count) {
    // A missing array or a count of 0 or less becomes a zero length field, which ReadDoubles turns
    // back into a null pointer. The field is still written, because the reader expects a length at
    // this place before the fields that follow.
    if (count <= 0 || values == nullptr) {
        return writer.WriteBuffer(nullptr, 0);
    }
    // The length field counts bytes, as ReadBuffer expects: three doubles write 24.
    if (!writer.WriteNumber(static_cast<std::uint32_t>(count) * 8)) {
        return false;
    }
    // The block can be copied in one piece where memory order equals wire order. The loop below
    // produces the same wire bytes on a big-endian host, one swapped value at a time.
    if constexpr (std::endian::native == std::endian::little) {
        return writer.WriteRaw(values, static_cast<std::uint32_t>(count) * 8);
    }
    for (int i = 0; i < count; ++i) {
        if (!writer.WriteNumber(values[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace qzrecord

// Sorts the shared catalog in place and answers a reference to it, so callers see one list and no
// copy. Sorting moves entries, which makes it necessary that registration is over before anyone
// keeps a pointer to an entry.
const std::vector<QzRecordCodecEntry>& QzRecordCodecs() {
    auto& catalog = MutableCatalog();
    // false orders before true, so negating isParams puts the params record of an operation ahead
    // of its results record: (5, false) comes before (5, true).
    const auto inOrder = [](const QzRecordCodecEntry& a, const QzRecordCodecEntry& b) {
        return std::make_tuple(a.operation, !a.isParams) <
               std::make_tuple(b.operation, !b.isParams);
    };
    // Registration order follows the files of layouts; sort once, on first use.
    if (!std::is_sorted(catalog.begin(), catalog.end(), inOrder)) {
        // A stable sort keeps entries with the same operation and kind in the order they were
        // registered.
        std::stable_sort(catalog.begin(), catalog.end(), inOrder);
    }
    return catalog;
}

// Turns an operation id into the codec of its params record by a plain index, after one pass over
// the catalog. The table holds pointers into the catalog, so each registration has to come before
// the first call; an entry added later would not be found here.
const QzRecordCodecEntry* FindParamsCodec(QzWebAPI_ID operation) {
    // One slot per operation id, filled once from the sorted catalog.
    static const std::vector<const QzRecordCodecEntry*> byOperation = [] {
        // One slot more than the last id lets the id itself be the index; slot 0 stays null.
        std::vector<const QzRecordCodecEntry*> slots(kQzWebAPILastId + 1, nullptr);
        for (const QzRecordCodecEntry& entry : QzRecordCodecs()) {
            // Results entries are passed over, as they share the operation id with the params and
            // would overwrite the slot. The range test keeps the index inside the table. Should
            // two params entries have one id, the one registered later stays.
            if (entry.isParams && entry.operation >= 1 && entry.operation <= kQzWebAPILastId) {
                slots[entry.operation] = &entry;
            }
        }
        return slots;
    }();
    // The range is tested before the index is used, because an id taken from a request can be any
    // number. Null therefore means either an id out of range or an operation with no params codec.
    return operation >= 1 && operation <= kQzWebAPILastId ? byOperation[operation] : nullptr;
}

// _params records, in operation order.

QZ_RECORD_CODEC(StartModeler_params);
QZ_RECORD_CODEC(StopModeler_params);
QZ_RECORD_CODEC(UndoRedo_params);
// The numbers are byte offsets and close without a gap: center runs from 16 to 40, room for three
// doubles, and radius from 40 to 48, the size given to Fixed. A changed field has to keep that sum
// right.
QZ_RECORD(CreateSolidSphere_params, Fixed<48, Rec>(Num(&Rec::center, 16), Num(&Rec::radius, 40)));
// Four fields of 24 bytes each: 16, 40, 64 and 88, ending at 112.
QZ_RECORD(CreateSolidBox_params,
          Fixed<112, Rec>(Num(&Rec::origin, 16), Num(&Rec::axisDirection, 40),
                          Num(&Rec::referenceDirection, 64), Num(&Rec::sizes, 88)));
// Two fields of 24 bytes are followed by two of 8: radius at 64, height at 72, end at 80.
QZ_RECORD(CreateSolidCylinder_params,
          Fixed<80, Rec>(Num(&Rec::baseCenter, 16), Num(&Rec::axisDirection, 40),
                         Num(&Rec::radius, 64), Num(&Rec::height, 72)));
// Fields of a Variable record have no offsets, so their order in the list decides their place.
// Parse and Package both follow this list; changing the order here makes records packaged earlier
// unreadable.
QZ_RECORD(OpenFile_params,
          Variable<Rec>(Str(&Rec::fileName), Str(&Rec::identifier), Str(&Rec::viewDataDirectory)));
QZ_RECORD_CODEC(SaveFile_params);
QZ_RECORD(SaveFileWithModel_params, Variable<Rec>(Str(&Rec::fileName), Num(&Rec::saveModel)));
QZ_RECORD_CODEC(MakeNewDocument_params);
QZ_RECORD(InsertComponent_params,
          Variable<Rec>(Str(&Rec::fileName), Str(&Rec::identifier), Num(&Rec::placement),
                        Str(&Rec::viewDataDirectory)));
// Differs from InsertComponent_params in its third field, which is text here and numbers there.
// The bytes do not tell the two apart, so the operation id has to pick the codec.
QZ_RECORD(InsertComponent2_params,
          Variable<Rec>(Str(&Rec::fileName), Str(&Rec::identifier), Str(&Rec::placementText),
                        Str(&Rec::viewDataDirectory)));
// List joins a count member to its pointer member; the count must match the array it describes
// when the record is packaged.
QZ_RECORD(TransformComponent_params, Variable<Rec>(List(&Rec::componentCount, &Rec::componentIds),
                                                   Num(&Rec::transform), Num(&Rec::absolute)));
// The transform is text here; the fields around it are those of TransformComponent_params.
QZ_RECORD(TransformComponent2_params, Variable<Rec>(List(&Rec::componentCount, &Rec::componentIds),
                                                    Str(&Rec::transformText), Num(&Rec::absolute)));
QZ_RECORD_CODEC(DeleteComponent_params);
QZ_RECORD_CODEC(SetDocumentLengthUnit_params);
QZ_RECORD_CODEC(DeleteEntites_params);
QZ_RECORD_CODEC(BlendEdges_params);
QZ_RECORD(ChamferEdges_params,
          Variable<Rec>(Str(&Rec::bodyId), List(&Rec::edgeCount, &Rec::edgeIds),
                        Num(&Rec::firstDistance), Num(&Rec::secondDistance),
                        Str(&Rec::viewDataDirectory)));
QZ_RECORD(BooleanBodies_params,
          Variable<Rec>(Str(&Rec::targetBodyId), List(&Rec::toolCount, &Rec::toolBodyIds),
                        Num(&Rec::booleanType), Str(&Rec::viewDataDirectory)));
QZ_RECORD_CODEC(Update3DViewData_params);
QZ_RECORD(Extrude_params,
          Variable<Rec>(Str(&Rec::bodyId), List(&Rec::profileCount, &Rec::profileIds),
                        Num(&Rec::pathVector), Str(&Rec::viewDataDirectory)));
QZ_RECORD_CODEC(Extrude2_params);
QZ_RECORD(Spin_params, Variable<Rec>(Str(&Rec::bodyId), List(&Rec::profileCount, &Rec::profileIds),
                                     Num(&Rec::axisPoint), Num(&Rec::axisDirection),
                                     Num(&Rec::angleDegrees), Str(&Rec::viewDataDirectory)));
QZ_RECORD_CODEC(Spin2_params);
QZ_RECORD(LinearPattern_params,
          Variable<Rec>(Str(&Rec::bodyId), List(&Rec::profileCount, &Rec::profileIds),
                        Num(&Rec::direction), Num(&Rec::spacing), Num(&Rec::backwardCount),
                        Num(&Rec::forwardCount), Str(&Rec::viewDataDirectory)));
QZ_RECORD_CODEC(LinearPattern2_params);
QZ_RECORD(CircularPattern_params,
          Variable<Rec>(Str(&Rec::bodyId), List(&Rec::profileCount, &Rec::profileIds),
                        Num(&Rec::axisPoint), Num(&Rec::axisDirection), Num(&Rec::angleDegrees),
                        Num(&Rec::backwardCount), Num(&Rec::forwardCount),
                        Str(&Rec::viewDataDirectory)));
QZ_RECORD_CODEC(CircularPattern2_params);
// Two lists, each with a count of its own, so profiles and path curves may differ in number.
QZ_RECORD(Sweep_params,
          Variable<Rec>(Str(&Rec::bodyId), List(&Rec::profileCount, &Rec::profileIds),
                        List(&Rec::pathCount, &Rec::pathCurveIds), Str(&Rec::viewDataDirectory)));
QZ_RECORD_CODEC(Hollow_params);
// One count serves both lists, so geometryIds and referenceComponentIds must have the same number
// of entries, paired by index.
QZ_RECORD(CreateMateConnector_params,
          Variable<Rec>(SharedLists(&Rec::geometryCount, &Rec::geometryIds,
                                    &Rec::referenceComponentIds),
                        Num(&Rec::pickedPoint), Str(&Rec::viewDataDirectory)));
QZ_RECORD(DoSimulation_params, Variable<Rec>(Block(&Rec::parameterCount, &Rec::parameters)));
QZ_RECORD_CODEC(GetSimulationData_params);
QZ_RECORD(CreateSketchFromEntities_params,
          Variable<Rec>(List(&Rec::entityCount, &Rec::entityIds), Num(&Rec::tryPlanar),
                        Str(&Rec::viewDataDirectory)));
QZ_RECORD(CreateRefEntity_params,
          Variable<Rec>(Num(&Rec::referenceType), List(&Rec::entityCount, &Rec::entityIds),
                        Num(&Rec::parameters), Str(&Rec::viewDataDirectory)));
QZ_RECORD(MirrorEntities_params,
          Variable<Rec>(List(&Rec::entityCount, &Rec::entityIds), Str(&Rec::mirrorPlaneId),
                        Str(&Rec::viewDataDirectory)));
QZ_RECORD(CreateHelix_params,
          Variable<Rec>(Str(&Rec::bodyId), List(&Rec::profileCount, &Rec::profileIds),
                        Str(&Rec::axisId), Num(&Rec::rightHanded),
                        Block(&Rec::parameterCount, &Rec::parameters),
                        Str(&Rec::viewDataDirectory)));
// sectionPoints has no count member of its own: it is tied to sectionCount by the factor 3, so 2
// sections go with 6 values. The list that carries sectionCount stands before the block that
// depends on it.
QZ_RECORD(Loft_params,
          Variable<Rec>(List(&Rec::sectionCount, &Rec::sectionIds),
                        TiedBlock(&Rec::sectionCount, &Rec::sectionPoints, 3),
                        List(&Rec::guideCount, &Rec::guideCurveIds), Str(&Rec::viewDataDirectory)));
// specificRadii is tied to pathCount by the factor 1, one value for each path curve, while
// specificPointIds has its own pointCount.
QZ_RECORD(Route_params, Variable<Rec>(Num(&Rec::radii), List(&Rec::pathCount, &Rec::pathCurveIds),
                                      TiedBlock(&Rec::pathCount, &Rec::specificRadii, 1),
                                      List(&Rec::pointCount, &Rec::specificPointIds),
                                      Str(&Rec::viewDataDirectory)));
QZ_RECORD_CODEC(ApplyFeature_params);
// boundEntityIds names no count member, unlike profileIds, so its number of entries is fixed by
// the member itself and not by the request.
QZ_RECORD(Extrude3_params,
          Variable<Rec>(Str(&Rec::bodyId), List(&Rec::profileCount, &Rec::profileIds),
                        Str(&Rec::axisId), Num(&Rec::boundTypes), Num(&Rec::boundDistances),
                        Num(&Rec::boundNearest), FixedList(&Rec::boundEntityIds),
                        Str(&Rec::viewDataDirectory)));
// No fields are listed, so the 12 bytes hold nothing particular to this operation.
QZ_RECORD(GetComponentsDataSize_params, Fixed<12, Rec>());
QZ_RECORD_CODEC(GetComponentsData_params);
// Each list is followed by the angle that belongs to it, above first and below second. The two
// counts are independent.
QZ_RECORD(Taper_params, Variable<Rec>(Str(&Rec::bodyId), Str(&Rec::partingBodyId),
                                      Str(&Rec::axisId), List(&Rec::aboveCount, &Rec::aboveIds),
                                      Num(&Rec::angleAbove), List(&Rec::belowCount, &Rec::belowIds),
                                      Num(&Rec::angleBelow), Str(&Rec::viewDataDirectory)));

// _results records.

QZ_RECORD_CODEC(StartModeler_results);
// The order of these lines carries no meaning, since QzRecordCodecs sorts the catalog by
// operation. Their entries are not params, so FindParamsCodec does not answer them.
QZ_RECORD_CODEC(StopModeler_results);
QZ_RECORD_CODEC(OpenFile_results);
QZ_RECORD_CODEC(SaveFile_results);
QZ_RECORD_CODEC(SaveFileWithModel_results);
QZ_RECORD_CODEC(TransformComponent_results);
QZ_RECORD_CODEC(TransformComponent2_results);
QZ_RECORD_CODEC(DeleteComponent_results);
QZ_RECORD_CODEC(SetDocumentLengthUnit_results);
QZ_RECORD_CODEC(DeleteEntites_results);
QZ_RECORD_CODEC(BlendEdges_results);
QZ_RECORD_CODEC(ChamferEdges_results);
QZ_RECORD_CODEC(BooleanBodies_results);
QZ_RECORD_CODEC(Update3DViewData_results);
QZ_RECORD_CODEC(Extrude_results);
QZ_RECORD_CODEC(Extrude2_results);
QZ_RECORD_CODEC(Extrude3_results);
QZ_RECORD_CODEC(Spin_results);
QZ_RECORD_CODEC(Spin2_results);
QZ_RECORD_CODEC(LinearPattern_results);
QZ_RECORD_CODEC(LinearPattern2_results);
QZ_RECORD_CODEC(CircularPattern_results);
QZ_RECORD_CODEC(CircularPattern2_results);
QZ_RECORD_CODEC(Sweep_results);
QZ_RECORD_CODEC(Hollow_results);
QZ_RECORD_CODEC(MirrorEntities_results);
QZ_RECORD_CODEC(Route_results);
QZ_RECORD_CODEC(Taper_results);
QZ_RECORD_CODEC(CreateSolidSphere_results);
QZ_RECORD_CODEC(CreateSolidBox_results);
QZ_RECORD_CODEC(CreateSolidCylinder_results);
QZ_RECORD_CODEC(InsertComponent_results);
QZ_RECORD_CODEC(InsertComponent2_results);
QZ_RECORD_CODEC(CreateMateConnector_results);
QZ_RECORD_CODEC(DoSimulation_results);
QZ_RECORD_CODEC(CreateSketchFromEntities_results);
QZ_RECORD_CODEC(CreateRefEntity_results);
QZ_RECORD_CODEC(CreateHelix_results);
QZ_RECORD_CODEC(Loft_results);
QZ_RECORD_CODEC(ApplyFeature_results);
QZ_RECORD_CODEC(GetComponentsDataSize_results);
// Three fields of 4 bytes at 8, 12 and 16 fill the record up to its size of 20.
QZ_RECORD(UndoRedo_results,
          Fixed<20, Rec>(Num(&Rec::result, 8), Num(&Rec::undoCount, 12), Num(&Rec::redoCount, 16)));
// The name is declared with Wide, where file names in this file use Str. The two forms are not
// interchangeable, so a client has to read the field as wide text.
QZ_RECORD(MakeNewDocument_results, Variable<Rec>(Num(&Rec::documentId), Wide(&Rec::documentName)));
QZ_RECORD_CODEC(GetSimulationData_results);
QZ_RECORD_CODEC(GetComponentsData_results);
