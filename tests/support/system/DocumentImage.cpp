// The canonical image of a model document, read through the document's and entities' own
// accessors and their lists of properties. Dead or undone entries are shown as such; taking an
// image changes nothing.
#include "support/DocumentImage.h"

#include "document/QzModelDoc.h"
#include "sketch/QzConstraint2d.h"
#include "sketch/QzConstraint3d.h"
#include "sketch/QzProfile.h"
#include "sketch/QzSketchBase.h"
#include "assembly/QzMateEntity.h"
#include "document/QzRefGeometry.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzProperty.h"
#include "entity/QzTransaction.h"
#include "entity/QzTransactionalEntity.h"
#include "interface/QzFeature.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace vt {

namespace {

template <class Vector>
std::string Coordinates(const Vector& v) {
    return QzValueText<Vector>::Of(v);
}

// Takes ", std::allocator<...>" out of a type name: the default allocators only lengthen it.
std::string WithoutDefaultAllocators(std::string name) {
    const std::string allocator = ", std::allocator<";
    for (size_t at = name.find(allocator); at != std::string::npos; at = name.find(allocator)) {
        size_t end = at + allocator.size();
        for (int depth = 1; end < name.size() && depth > 0; ++end)
            depth += name[end] == '<' ? 1 : name[end] == '>' ? -1 : 0;
        name.erase(at, end - at);
    }
    return name;
}

// The type of a property's value as the compiler names it ("double", "zRPoint2<double>").
std::string ValueTypeName(const QzProperty& property) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(property).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 ? demangled.get() : typeid(property).name();
    const std::string wrapper = "QzSimpleProperty<";
    if (name.starts_with(wrapper) && name.ends_with(">"))
        name = name.substr(wrapper.size(), name.size() - wrapper.size() - 1);
    while (name.ends_with(" "))
        name.pop_back();
    return WithoutDefaultAllocators(name);
}

// One line for each property, in the order the entity declares them: its place, the type of its
// value and the value's text form.
std::string Properties(const QzEntity& entity) {
    const auto* container = dynamic_cast<const QzPropertyContainer*>(&entity);
    std::string lines;
    if (!container)
        return lines;
    int place = 0;
    for (const QzProperty* property : container->Properties())
        lines.append("\nproperty ")
            .append(std::to_string(place++))
            .append(" ")
            .append(ValueTypeName(*property))
            .append(": ")
            .append(property->Describe());
    return lines;
}

std::string Names(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "\"" : " \"") + name + "\"";
    return "[" + text + "]";
}

template <class Entity>
std::string Ids(const std::vector<Entity*>& entities) {
    std::ostringstream out;
    out << "[";
    for (std::size_t i = 0; i < entities.size(); ++i)
        out << (i ? " " : "") << (entities[i] ? entities[i]->UUID() : 0);
    out << "]";
    return out.str();
}

// The sketch model's plain members, which no property holds: a sketch's plane, profiles and
// constraints in list order, a profile's elements, a constraint's geometries, owner and solver
// id, a key point's kind and curve, a 3D geometry's owner.
std::string SketchModel(const QzEntity& entity) {
    if (const auto* sketch = dynamic_cast<const QzSketch2d*>(&entity)) {
        const zRcbPlane plane = sketch->getPlane();
        return ", plane " + Coordinates(plane.Origin()) + " " + Coordinates(plane.DirX()) + " " +
               Coordinates(plane.Direction()) + ", pmi " + std::to_string(sketch->PmiUuid()) +
               ", profiles " + Ids(sketch->getValidProfiles()) + ", constraints " +
               Ids(sketch->getValidConstraints());
    }
    if (const auto* profile = dynamic_cast<const QzProfile2d*>(&entity))
        return ", elements " + Ids(profile->getValidElements());
    if (const auto* constraint = dynamic_cast<const QzConstraint2d*>(&entity)) {
        const QzSketch2d* owner = constraint->getOwningSketch2d();
        return ", kind " + std::to_string(constraint->Type()) + ", geometries " +
               Ids(constraint->ValidGeometries()) + ", solver id " +
               std::to_string(constraint->CVId()) + ", sketch " +
               (owner ? std::to_string(owner->UUID()) : "null");
    }
    if (const auto* point = dynamic_cast<const QzPoint2d*>(&entity))
        return ", key kind " + std::to_string(point->getRefType()) + " of " +
               (point->getRefGeom2d() ? std::to_string(point->getRefGeom2d()->UUID()) : "none") +
               ", at " + Coordinates(point->getPosition(false));
    if (const auto* sketch = dynamic_cast<const QzSketch3d*>(&entity))
        return ", pmi " + std::to_string(sketch->PmiUuid()) + ", profiles " +
               Ids(sketch->getValidProfiles()) + ", constraints " +
               Ids(sketch->getValidConstraints());
    if (const auto* profile = dynamic_cast<const QzProfile3d*>(&entity))
        return ", elements " + Ids(profile->getValidElements());
    if (const auto* constraint = dynamic_cast<const QzConstraint3d*>(&entity)) {
        const QzEntity* owner = constraint->getOwner();
        return ", kind " + std::to_string(constraint->Type()) + ", geometries " +
               Ids(constraint->ValidGeometries()) + ", owner " +
               (owner ? std::to_string(owner->UUID()) : "null");
    }
    if (const auto* point = dynamic_cast<const QzPoint3d*>(&entity))
        return ", key kind " + std::to_string(point->getRefType()) + " of " +
               (point->getRefGeom3d() ? std::to_string(point->getRefGeom3d()->UUID()) : "none") +
               ", at " + Coordinates(point->getPosition(false));
    if (const auto* geometry = dynamic_cast<const QzGeom3d*>(&entity)) {
        const QzEntity* owner = geometry->getOwner();
        return ", owner " + (owner ? std::to_string(owner->UUID()) : std::string("null"));
    }
    return "";
}

// The reference geometry an entity carries, when it is reference geometry.
std::string Geometry(const QzEntity& entity) {
    if (const auto* point = dynamic_cast<const QzRefPoint*>(&entity))
        return ", point " + Coordinates(point->Point());
    if (const auto* axis = dynamic_cast<const QzRefAxis*>(&entity))
        return ", axis " + Coordinates(axis->Axis().Origin()) + " " +
               Coordinates(axis->Axis().Direction());
    if (const auto* plane = dynamic_cast<const QzRefPlane*>(&entity))
        return ", plane " + Coordinates(plane->getGeometry().Origin()) + " " +
               Coordinates(plane->getGeometry().DirX()) + " " +
               Coordinates(plane->getGeometry().Direction()) +
               (plane->isBaseRefPlane() ? ", base" : "");
    if (const auto* frame = dynamic_cast<const QzRefFrame*>(&entity))
        return ", frame " + Coordinates(frame->Frame().Origin()) + " " +
               Coordinates(frame->Frame().DirX()) + " " + Coordinates(frame->Frame().DirZ());
    return "";
}

std::string Aspects(const QzEntity& entity) {
    std::ostringstream out;
    out << "type " << entity.GetEntityType();
    if (const auto* named = dynamic_cast<const QzHasName*>(&entity))
        out << ", name \"" << named->Name() << "\"";
    if (const auto* shown = dynamic_cast<const QzHasVisibility*>(&entity))
        out << ", visible " << shown->Visible();
    const QzEntityVersion& version = entity.Version();
    out << ", version " << version.MajorVersion() << "." << version.MiddleVersion() << "."
        << version.MinorVersion() << ", modified " << entity.Modified();
    if (const auto* transactional = dynamic_cast<const QzTransactionalEntity*>(&entity))
        out << ", undone " << transactional->Undone();
    return out.str();
}

ImageEntry DocumentEntry(const QzModelDoc& document) {
    std::ostringstream out;
    out << Aspects(document) << ", doc type " << document.DocType() << ", identifier \""
        << document.Identifier() << "\", unit \"" << document.LengthUnit().PostFix()
        << "\", saved \"" << document.SavedFilePathName() << "\" version \""
        << document.SavedVersion() << "\", partition " << document.Partition().Tag() << "\n";
    out << "undo " << Names(document.UndoTransNames()) << "\nredo "
        << Names(document.RedoTransNames()) << "\nopen transaction "
        << (document.OpenTransaction() != nullptr);
    if (const QzTransaction* open = document.OpenTransaction()) {
        out << " entries";
        // An entry may outlive its entity: only a live one is asked for its id.
        for (const QzTransactionEntry* entry : open->Entries())
            out << " "
                << (entry->EntityIsLive() ? std::to_string(entry->Entity()->UUID()) : "gone");
    }
    // A request that failed must not leave a feature behind for a later one to add.
    out << "\npending feature " << (document.PendingFeature != nullptr) << "\nbodies";
    for (cvBody body : document.ListedBodies())
        out << " " << body;
    out << "\nalive bodies";
    for (cvBody body : document.AliveBodies())
        out << " " << body;
    return {"document", out.str()};
}

template <class Entity>
void AddOnce(std::vector<const QzEntity*>& children, const std::vector<Entity*>& listed) {
    for (const QzEntity* entity : listed)
        if (entity && std::find(children.begin(), children.end(), entity) == children.end())
            children.push_back(entity);
}

std::vector<QzEntity*> EnumeratedChildren(const QzHasChildren& parent) {
    std::vector<QzEntity*> children;
    parent.EnumerateChildren(
        QzEntityType_Entity,
        [&](QzEntity* child) {
            children.push_back(child);
            return false;
        },
        nullptr);
    return children;
}

// Adds the entities below `entity` depth first, each once (geometry also offers the constraints
// of its sketch, so the walk meets entities more than once).
void AddDescendants(std::vector<const QzEntity*>& entities, const QzEntity* entity) {
    const auto* parent = dynamic_cast<const QzHasChildren*>(entity);
    if (!parent)
        return;
    for (const QzEntity* child : EnumeratedChildren(*parent))
        if (child && std::find(entities.begin(), entities.end(), child) == entities.end()) {
            entities.push_back(child);
            AddDescendants(entities, child);
        }
}

// The document's entities: its children as it enumerates them with their own children, then the
// members of its lists that the enumeration leaves out (the base planes, topology proxies).
std::vector<const QzEntity*> Children(const QzModelDoc& document) {
    std::vector<const QzEntity*> children;
    AddDescendants(children, &document);
    children.erase(std::remove(children.begin(), children.end(), &document), children.end());
    AddOnce(children, document.getBaseRefPlanes());
    AddOnce(children, document.getValidMateConnectors());
    AddOnce(children, document.getValid3dConstraints());
    AddOnce(children, document.getValidFeatures());
    AddOnce(children, document.getValidTopoProxies());
    return children;
}

}  // namespace

DocumentImage TakeDocumentImage(const QzModelDoc& document) {
    DocumentImage image;
    image.entries.push_back(DocumentEntry(document));
    for (const QzEntity* child : Children(document))
        image.entries.push_back(
            {"entity " + std::to_string(child->UUID()),
             Aspects(*child) + Geometry(*child) + SketchModel(*child) + Properties(*child)});
    std::vector<ImageEntry> kernel;
    if (!document.Partition().IsNull()) {
        kernel = TakePartitionImage(document.Partition().Tag()).entries;
    } else {
        for (cvBody body : document.ListedBodies())
            for (ImageEntry& entry : TakeBodyImage(body).entries)
                kernel.push_back(std::move(entry));
    }
    for (ImageEntry& entry : kernel)
        image.entries.push_back({"kernel " + entry.name, std::move(entry.text)});
    return image;
}

}  // namespace vt
