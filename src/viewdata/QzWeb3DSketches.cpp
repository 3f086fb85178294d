// The sketch display of a part: its sketch folders, one node per sketch and, for the displayed
// document, line groups with the sketch's curves, key-point marks and axis lines. Nothing here
// fails: a curve the sketch cannot give is left out, invisible elements are skipped.
#include "viewdata/QzWeb3DBuilder.h"

#include "document/QzFolder.h"
#include "document/QzModelDoc.h"
#include "document/QzPart.h"
#include "document/QzXmlElements.h"
#include "entity/QzFormatString.h"
#include "kernel/QzLog.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzSketchBase.h"
#include "viewdata/QzWeb3DDescriptors.h"
#include "zRCommonBase/zRStringConverter.h"

#include <cstdint>

using namespace ModelTransfer;

namespace {

// Turns the sketches of a part into nodes under one or two folder nodes and, when the part is the
// displayed one, fills them with line geometry. The display's sizes are set for each sketch before
// its constraints and then its curves are shown. Curves are sorted into ordinary, fixed and axis
// groups, which must exist before the first curve is written. Each group keeps its own counters,
// so the segment range in a record counts within its group only. One template serves 2D and 3D
// sketches through a small access type for each.
constexpr const char* kFolderName = "草图绘制";
constexpr const char* kUsedFolderName = "使用的草图";
constexpr double kKeyPointFactor = 0.0008;
constexpr double kTextFactor = 0.004;
// Multiplied by the unit factor alone, so unlike the key-point marks and texts the dashes do not
// follow the symbol scale of the sketch.
constexpr double kDashFactor = 0.001;
constexpr int kPlaneNormalRunFactor = 15;

// Positions in SketchDisplay::groups. They must match the order of the styles in MakeSketchGroups,
// because the axis groups are reached by adding 0, 1 or 2 to kFirstAxis.
enum SketchGroupIndex {
    kCurves = 0,
    kFixed = 1,
    kFirstAxis = 2
};

// Keeps the low 32 bits, as records hold a 32-bit id: 0x100000005 becomes 5. Ids that differ only
// in their upper half give the same result, and a set bit 31 gives a negative one.
std::int32_t LowBits(std::int64_t id) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(id & 0xffffffff));
}

// The returned reference stays good when more children are added to partNode, since the list holds
// pointers and the node itself does not move. The caller relies on this when it adds the second
// folder.
JVRObject& AddFolderNode(QzWeb3DBuilder& builder, QzModelDoc& document, JVRObject& partNode,
                         const char* name) {
    QzFolder* folder = document.AddFolder(name);
    auto node = std::make_unique<JVRObject>();
    node->uuid = std::to_string(folder->UUID());
    node->name = zRStringConverter::toUtf8(folder->Name());
    node->visible = folder->Visible() ? 1 : 0;
    node->type = "Sketches";
    node->objectId = builder.CreateObjectId();
    partNode.children.push_back(std::move(node));
    return *partNode.children.back();
}

// The value starts at -1, and the symbol builders add drawn lengths to whatever they find there.
std::unique_ptr<JVREdgeInfo> NewRecord(std::int64_t id) {
    auto record = std::make_unique<JVREdgeInfo>();
    record->id = LowBits(id);
    record->value = -1.0f;
    return record;
}

// The mark of one key point: a square for a feature point, else a circle (two for a start
// point, crossed for a centre or on-curve point), written into its group.
void MarkKeyPoint(QzWeb3DBuilder::SketchDisplay& display, QzWeb3DBuilder::SketchGroup& group,
                  std::int64_t id, std::int32_t kind, const zRcbFrame& frame) {
    auto record = NewRecord(id);
    const double size = display.Size(kKeyPointFactor);
    if (kind == QzPoint2d_CurveFeature) {
        AddSquareSymbols(record.get(), *group.geometry, group.counters, {frame}, {size},
                         display.scale);
    } else {
        std::vector<double> radii{size};
        // A start point gets a second, concentric circle of half the size. It never gets a cross,
        // so the strokes below are drawn for one radius only.
        if (kind == QzPoint2d_CurveStart)
            radii.push_back(size / 2.0);
        const bool cross = kind == QzPoint2d_CurveCenter || kind == QzPoint2d_CurveOn;
        AddCircleSymbols(record.get(), *group.geometry, group.counters, {frame}, radii,
                         display.scale, cross);
    }
    // The symbol builders have added the outline's length by now, for example 4 * 0.5 = 2 for a
    // square of side 0.5, which turns -1 into 1. Key points carry no length, so the value is set
    // back.
    record->value = -1.0f;
    group.edgeGroup->infos.push_back(std::move(record));
}

// What a 2D and a 3D sketch differ in when their curves are shown.
struct SketchCurveAccess2d {
    zRcbPlane plane;
    // The number of groups after kFirstAxis, and so the number of system-defined curves that can
    // have a group of their own. MakeSketchGroups must create kFirstAxis plus this many.
    static constexpr int kAxisGroups = 2;
    zRPtrWrapper<zRcbTrimmedCurve*> Curve(const QzGeom2d& element) const {
        return element.Get3DCurve(plane);
    }
    zRPoint3<double> Position(const QzPoint2d& point) const { return point.get3dPosition(plane); }
    // A 2D sketch has one plane for all its marks, so the curve is not asked; the 3D counterpart
    // takes the plane from the curve itself.
    zRcbFrame KeyPointFrame(const QzGeom2d&, const zRPoint3<double>& at) const {
        return zRcbFrame(at, plane.Frame().DirX(), plane.Frame().DirY(), true);
    }
};
struct SketchCurveAccess3d {
    static constexpr int kAxisGroups = 3;
    zRPtrWrapper<zRcbTrimmedCurve*> Curve(const QzCurve3d& element) const {
        return element.Get3DCurve();
    }
    zRPoint3<double> Position(const QzPoint3d& point) const { return point.getPosition(false); }
    zRcbFrame KeyPointFrame(const QzCurve3d& element, const zRPoint3<double>& at) const {
        const zRcbPlane plane = element.getDimPlane();
        return zRcbFrame(at, plane.Frame().DirX(), plane.Frame().DirY(), true);
    }
};

std::string FormatPosition(const zRPoint3<double>& p) {
    return FormatString(" (%.4f, %.4f, %.4f)", p[0], p[1], p[2]);
}

// The curves of every profile into the display's groups; planeFrame, when given, adds the
// plane-normal run to the first system-defined curve. Logs the curve list.
template <class Access, class Profile>
void ShowCurves(QzWeb3DBuilder::SketchDisplay& display, const std::vector<Profile*>& profiles,
                const Access& access, const zRcbFrame* planeFrame) {
    const double dash = display.unitFactor * kDashFactor;
    int systemCurves = 0;
    // Without a plane frame the run counts as drawn already, which keeps it out of 3D sketches.
    bool planeNormalDrawn = planeFrame == nullptr;
    std::size_t counted = 0;
    std::string log = "\t\tCurves: ";
    for (const Profile* profile : profiles) {
        for (auto* element : profile->getValidElements()) {
            // Counted and logged before any test, so the log also holds elements that are
            // invisible or give no curve.
            ++counted;
            log += "\n\t\t\t\t\t" + std::to_string(element->UUID());
            if (!element->Visible())
                continue;
            int groupIndex =
                element->getIsFixed() || element->get_cs_Status() == 1 ? kFixed : kCurves;
            const bool system = element->getIsSysDefined();
            // A slot is used up only while one is free: the first visible system-defined curve
            // goes to group 2, the next to 3. In a 2D sketch a third one stays with the ordinary
            // or fixed curves.
            if (system && systemCurves < Access::kAxisGroups)
                groupIndex = kFirstAxis + systemCurves++;
            const auto curve = access.Curve(*element);
            if (!curve || curve->Curve() == nullptr)
                continue;
            auto& group = display.groups[static_cast<std::size_t>(groupIndex)];
            auto record = NewRecord(element->UUID());
            record->descriptor = MakeEdgeCurveInfo(curve->Curve());

            std::vector<double> parameters;
            QzLineRun points;
            curve->Curve()->Tessellate(curve->Interval(), 0.01, 6.0, 1, parameters, points);
            const bool construction = element->getIsConstruction();
            // Dashing takes two steps: the points are split at dash length here, and the pair flag
            // makes AppendLinePieces leave out every other piece. The split must come before the
            // points are copied into runs.
            if (construction)
                QzWeb3DBuilder::SplitPointListByLength(points, dash);
            QzLineRuns runs{points};
            std::vector<bool> pairFlags{construction};

            QzLineRun featurePoints;
            const auto& keyPoints = element->getKeyPoints();
            if (!keyPoints.empty()) {
                log += " [";
                log += EntityTypeToXmlTag(element->GetEntityType(), nullptr);
                log += ": ";
            }
            bool firstKeyPoint = true;
            for (const auto* keyPoint : keyPoints) {
                // A fixed key point of a free curve moves to the fixed group, while the key points
                // of a system-defined curve stay with their curve even when fixed.
                const int keyGroup = system || !keyPoint->getIsFixed() ? groupIndex : kFixed;
                const zRPoint3<double> at = access.Position(*keyPoint);
                const auto kind = static_cast<std::int32_t>(keyPoint->getRefType());
                MarkKeyPoint(display, display.groups[static_cast<std::size_t>(keyGroup)],
                             keyPoint->UUID(), kind, access.KeyPointFrame(*element, at));
                if (kind == QzPoint2d_CurveFeature)
                    featurePoints.push_back(at);
                log.append(firstKeyPoint ? " " : ", ")
                    .append(std::to_string(keyPoint->UUID()))
                    .append(FormatPosition(at));
                firstKeyPoint = false;
            }
            if (!keyPoints.empty())
                log += " ]";
            // Two or more feature points are joined by a dashed line in key-point order. Its flag
            // is pushed together with the run, since flags are matched to runs by position.
            if (featurePoints.size() >= 2) {
                QzWeb3DBuilder::SplitPointListByLength(featurePoints, dash);
                runs.push_back(featurePoints);
                pairFlags.push_back(true);
            }
            // Drawn once per sketch, from the plane's origin along its normal, and recorded as
            // part of the curve at hand. The run gets no flag and takes over the one before it;
            // having just two points, its single segment is drawn either way.
            if (system && !planeNormalDrawn) {
                planeNormalDrawn = true;
                const double length = kPlaneNormalRunFactor * display.Size(kKeyPointFactor);
                runs.push_back(
                    {planeFrame->Origin(), planeFrame->Origin() + planeFrame->DirZ() * length});
            }
            // The range of the record is taken inside this call. The key-point marks above may
            // have gone into the same group, but their segments come before the range and belong
            // to their own records.
            AppendLinePieces(record.get(), *group.geometry, group.counters, runs, pairFlags,
                             display.scale);
            group.edgeGroup->infos.push_back(std::move(record));
        }
    }
    log += ", n = " + std::to_string(counted);
    LogLine(log);
}

}  // namespace

bool QzWeb3DBuilder::ProcessPart2d3dSketches(QzModelDoc* document, JVRObject& partNode, bool top,
                                             double unitFactor, double scale) {
    const auto* part = dynamic_cast<const QzPart*>(document);
    if (part == nullptr)
        return true;
    const std::vector<const QzSketchBase*> sketches = part->getValidSketches();
    LogLine("\tsketches: n = " + std::to_string(sketches.size()));
    // A part without sketches gets no folders at all, neither in the document nor in the node
    // tree.
    if (sketches.empty())
        return true;
    // Folders are document state the part keeps, made outside any transaction.
    QzModelDoc& folders = *document;
    JVRObject& folder = AddFolderNode(*this, folders, partNode, kFolderName);
    JVRObject* usedFolder = nullptr;
    // The folder for used sketches is made only when at least one sketch needs it, and once
    // however many there are.
    for (const QzSketchBase* sketch : sketches) {
        if (sketch->IsUsed()) {
            usedFolder = &AddFolderNode(*this, folders, partNode, kUsedFolderName);
            break;
        }
    }
    for (const QzSketchBase* sketch : sketches) {
        auto node = std::make_unique<JVRObject>();
        node->uuid = std::to_string(sketch->UUID());
        node->objectId = sketch->getWeb3dObjIdStr();
        node->type = "Body";
        node->name = zRStringConverter::toUtf8(sketch->Name());
        node->visible = sketch->Visible() && top ? 1 : 0;
        JVRObject& parent = sketch->IsUsed() && usedFolder != nullptr ? *usedFolder : folder;
        parent.children.push_back(std::move(node));
        SketchDisplay display;
        // The node has been moved into the parent's list, so the local pointer is empty and the
        // address is fetched from there.
        display.node = parent.children.back().get();
        display.unitFactor = unitFactor;
        display.scale = scale;
        display.unit = &document->LengthUnit();
        LogLine("\tsketch " + display.node->uuid);
        // Sketches of other parts keep their node, marked invisible, but get no geometry.
        if (!top)
            continue;
        if (const auto* sketch2d = dynamic_cast<const QzSketch2d*>(sketch)) {
            BeginSketchDisplay(display, *sketch, sketch2d->GetBoundingBox());
            ShowSketch2dConstraints(display, *sketch2d);
            ShowSketch2dCurves(display, *sketch2d);
        } else if (const auto* sketch3d = dynamic_cast<const QzSketch3d*>(sketch)) {
            BeginSketchDisplay(display, *sketch, sketch3d->GetBoundingBox());
            ShowSketch3dConstraints(display, *sketch3d);
            ShowSketch3dCurves(display, *sketch3d);
        }
    }
    return true;
}

// Must run before anything of the sketch is drawn: it drops the nodes and the font id left from
// the sketch before and sets the sizes that marks and texts are built with.
void QzWeb3DBuilder::BeginSketchDisplay(SketchDisplay& display, const QzSketchBase& sketch,
                                        const zRBox3<double>& box) {
    display.pmiNode = nullptr;
    display.brepBody = nullptr;
    named_.fontId.clear();
    display.pmiId = std::to_string(sketch.PmiUuid());
    // An empty box says nothing of the sketch's size: the previous scale stays.
    if (!IsBoxEmpty(box))
        UpdateSymbolScale((box.Max() - box.Min()).Length(), display.unitFactor);
    // Read after the scale update above, so that the sizes belong to this sketch and not to the
    // one before.
    display.sizeUnit = display.unitFactor * symbolScale;
    // The detour through float rounds the height to single precision but keeps it in a double: 0.1
    // becomes about 0.1000000015.
    display.textHeight = static_cast<double>(static_cast<float>(display.Size(kTextFactor)));
}

void QzWeb3DBuilder::MakeSketchGroups(SketchDisplay& display, bool threeD) {
    struct GroupStyle {
        const char* name;
        const std::string* material;
    };
    const GroupStyle styles[] = {
        {"Sketch curves Group", threeD ? &named_.curve3d : &named_.curve2d},
        {"Fixed sketch curves Group", &named_.fixedCurve},
        {"X axisGroup", &named_.xAxisLine},
        {"Y axis Group", &named_.yAxisLine},
        {"Z axis Group", &named_.zAxisLine},
    };
    // Two groups for curves plus the axes: 2 + 2 = 4 in 2D and 2 + 3 = 5 in 3D, where the Z axis
    // style is used as well. Groups from an earlier call are replaced.
    display.groups.assign(threeD ? 5 : 4, SketchGroup{});
    for (std::size_t at = 0; at < display.groups.size(); ++at) {
        SketchGroup& group = display.groups[at];
        CreateEdgeGroupGeometry(*display.node, styles[at].name, *styles[at].material,
                                display.brepBody, group.edgeGroup, group.geometry);
    }
}

void QzWeb3DBuilder::ShowSketch2dCurves(SketchDisplay& display, const QzSketch2d& sketch) {
    const std::vector<QzProfile2d*> profiles = sketch.getValidProfiles();
    if (profiles.empty())
        return;
    MakeSketchGroups(display, false);
    // Has to be a named local, because ShowCurves receives a pointer to the frame inside its
    // plane.
    const SketchCurveAccess2d access{sketch.getPlane()};
    ShowCurves(display, profiles, access, &access.plane.Frame());
}

void QzWeb3DBuilder::ShowSketch3dCurves(SketchDisplay& display, const QzSketch3d& sketch) {
    const std::vector<QzProfile3d*> profiles = sketch.getValidProfiles();
    if (profiles.empty())
        return;
    MakeSketchGroups(display, true);
    ShowCurves(display, profiles, SketchCurveAccess3d{}, nullptr);
}
