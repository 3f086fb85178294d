// libFuzzer target: a document file's XML text through the nesting check, the parse, the part
// reader and the sketch-geometry readers. The part reader takes each top-level element; both
// geometry readers take each child of the first one, with one fresh read record for the input,
// so that key points find the curves read before them; the profile and constraint readers of
// both families take the same children into one sketch of each, and the sketch reader takes
// each child on its own. Whatever is read is deleted, no entry of a read record may outlive its
// entity, and no entity may be left alive.
#include "FuzzEngineSession.h"

#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "document/QzXmlFrame.h"
#include "kernel/QzModeler.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"
#include "sketch/QzGeomXml.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSketchXml.h"

#include "QzModel/PK.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void ExpectEntriesAlive(const QzModelDocReadOptions& options) {
    for (const auto& [id, entity] : options.entities)
        if (!QzModeler::ValidEntity(entity, true))
            std::abort();
}

void ReadParts(const QzXmlDocument& xml) {
    QzModelDocReadOptions options;
    for (QzXmlNode* element = xml.first_node(); element; element = element->next_sibling()) {
        QzPart* part = QzPart::ParseXMLNode(element, options);
        ExpectEntriesAlive(options);
        delete part;
        options.entities.clear();
    }
}

// A key point found on a curve belongs to the curve; everything else a reader answers is new.
bool OwnedByReader(QzGeom3d* geometry) {
    const QzPoint3d* point = QzCurve3d::AsPoint3d(geometry);
    return point == nullptr || point->getRefGeom3d() == nullptr;
}

void ReadGeometries(const QzXmlNode* container) {
    QzModelDocReadOptions options;
    std::vector<std::unique_ptr<QzEntity>> made;
    for (const QzXmlNode* child = FirstXmlElement(container); child;
         child = NextXmlElement(child)) {
        if (QzGeom2d* geometry = ReadGeom2dElement(child, options.entities))
            made.emplace_back(geometry);
        QzGeom3d* geometry = ReadGeom3dElement(child, options);
        if (geometry != nullptr && OwnedByReader(geometry))
            made.emplace_back(geometry);
        ExpectEntriesAlive(options);
    }
    options.entities.clear();
    // Newest first, so that no curve goes before a geometry read after it.
    while (!made.empty())
        made.pop_back();
}

// A constraint a reader made, added as a sketch reader adds it: one the sketch refuses is deleted
// by the sketch and its entry taken out of the record.
template <class Sketch, class Constraint>
void AddConstraint(Sketch& sketch, Constraint* constraint, QzModelDocReadOptions& options) {
    const QzEntity* read = constraint;
    if (constraint != nullptr && !sketch.addConstraint(constraint, true))
        ForgetSavedIdEntries(options.entities, {read});
}

// Profiles and constraints of both families among the first element's children, each added to a
// sketch of its family as a sketch reader adds them; the sketches then delete them with
// everything they hold.
void ReadProfilesAndConstraints(const QzXmlNode* container) {
    QzModelDocReadOptions options;
    auto sketch = std::make_unique<QzSketch2d>();
    auto sketch3d = std::make_unique<QzSketch3d>();
    for (const QzXmlNode* child = FirstXmlElement(container); child;
         child = NextXmlElement(child)) {
        if (QzProfile2d* profile = ReadProfile2dElement(child, sketch.get(), options.entities)) {
            if (!sketch->addProfile(profile))
                std::abort();
        }
        AddConstraint(*sketch, ReadConstraint2dElement(child, sketch.get(), options.entities),
                      options);
        if (QzProfile3d* profile = ReadProfile3dElement(child, sketch3d.get(), options)) {
            if (!sketch3d->addProfile(profile))
                std::abort();
        }
        AddConstraint(*sketch3d, ReadConstraint3dElement(child, sketch3d.get(), options), options);
        ExpectEntriesAlive(options);
    }
    options.entities.clear();
}

// Each of the first element's children as a sketch of either family, deleted at once.
void ReadSketches(const QzXmlNode* container) {
    for (const QzXmlNode* child = FirstXmlElement(container); child;
         child = NextXmlElement(child)) {
        QzModelDocReadOptions options;
        std::unique_ptr<QzSketchBase> sketch(ReadSketchElement(child, options, nullptr));
        ExpectEntriesAlive(options);
        if (sketch == nullptr && !options.entities.empty())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartEngineSession();
    if (!started)
        std::abort();
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const std::size_t liveBefore = QzModeler::NumberOfLiveEntities();
    QzXmlDocument xml;
    if (ParseXmlText(xml, text.data(), size)) {
        ReadParts(xml);
        ReadGeometries(xml.first_node());
        ReadProfilesAndConstraints(xml.first_node());
        ReadSketches(xml.first_node());
    }
    if (QzModeler::NumberOfLiveEntities() != liveBefore)
        std::abort();
    return 0;
}
