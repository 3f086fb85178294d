// The part's element of a document file: written from a part's content, planes and sketches,
// and read back into a new part. A refused write answers null and changes nothing; a failed read
// deletes the part it made with all read into it and puts the saved-id map back as it was.
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "document/QzXmlDocContent.h"
#include "document/QzXmlElements.h"
#include "entity/QzPartition.h"
#include "kernel/QzLog.h"
#include "sketch/QzSketchBase.h"
#include "sketch/QzSketchXml.h"

#include "QzModel/PK_session.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

// What the part holds that its element cannot describe yet, or null. Every sketch is checked
// before anything is written, so that a refused save writes nothing at all.
const char* UnwritablePartContent(const QzPart* part) {
    if (const char* content = UnwritableDocContent(part)) {
        return content;
    }
    for (const QzSketchBase* sketch : part->getValidSketches()) {
        if (!SketchCanBeWritten(sketch)) {
            return "sketches";
        }
    }
    return nullptr;
}

// False when a valid sketch could not be written: the save must not drop it.
bool WriteSketches(const QzPart* part, QzXmlDocument& xml, QzXmlNode* element) {
    QzXmlNode* sketches = AppendXmlElement(xml, element, "sketches");
    for (const QzSketchBase* sketch : part->getValidSketches()) {
        if (WriteSketchElement(xml, sketches, sketch) == nullptr) {
            LogLine("XML error. The sketch " + XmlIntegerText(sketch->UUID()) +
                    " could not be written.");
            return false;
        }
    }
    return true;
}

// The sketch container: "sketches", or the older "sketch2d" when that is absent.
const QzXmlNode* SketchContainer(const QzXmlNode* element) {
    const QzXmlNode* sketches = element->first_node("sketches");
    return sketches != nullptr ? sketches : element->first_node("sketch2d");
}

// Owns the part while it is read: unless released, it puts the saved-id map back as it was
// before the part was read, so that no entry names what goes with the part, then deletes the
// part with everything added to it and makes the partition that was current again current.
class PartUnderRead {
public:
    explicit PartUnderRead(QzModelDocReadOptions& options)
        : options_(options),
          savedIdMap_(options.entities),
          before_(options.entities),
          part_(std::make_unique<QzPart>()) {}
    ~PartUnderRead() {
        if (part_ == nullptr) {
            return;
        }
        savedIdMap_ = std::move(before_);
        // Deleting the part's partition switches the session away from the current one; a
        // refused read leaves the session as it found it.
        cvPartition current = 0;
        PK_SESSION_ask_curr_partition(&current);
        const PartitionSwitch restore(current != part_->Partition().Tag() ? current : 0);
        part_.reset();
    }
    PartUnderRead(const PartUnderRead&) = delete;
    PartUnderRead& operator=(const PartUnderRead&) = delete;

    QzPart* get() const { return part_.get(); }
    QzPart* release() { return part_.release(); }

    // Adds a plane the reader made; a refused one is deleted and forgotten at once.
    void AddPlane(QzRefPlane* plane) {
        if (plane == nullptr) {
            return;
        }
        const QzEntity* read = plane;
        if (!part_->AddRefPlane(plane)) {
            ForgetSavedIdEntries(savedIdMap_, {read});
            delete plane;
        }
    }

    // Adds the sketches of the container in the order of the file; the sketch reader logs each
    // one it leaves out and marks the read refused for one that cannot be read yet.
    bool AddSketches(const QzXmlNode* container) {
        for (const QzXmlNode* child = FirstXmlElement(container); child != nullptr;
             child = NextXmlElement(child)) {
            QzSketchBase* sketch = ReadSketchElement(child, options_, part_.get());
            // A new sketch cannot collide with one of the part; should it, the part is not read
            // rather than read without it.
            if (sketch != nullptr && !part_->addSketch(sketch)) {
                LogDroppedElement(child);
                delete sketch;
                return false;
            }
        }
        return true;
    }

private:
    QzModelDocReadOptions& options_;
    QzSavedIdMap& savedIdMap_;
    // The map as it was before the part was read: what a refused read puts back.
    QzSavedIdMap before_;
    std::unique_ptr<QzPart> part_;
};

void ApplyNameAndVisibility(QzPart* part, const QzXmlAttribute* name,
                            const QzXmlAttribute* visible) {
    if (name != nullptr) {
        part->SetName(XmlNameText(name->value()));
    }
    if (visible != nullptr) {
        part->SetVisible(XmlReadInt(visible->value()) != 0);
    }
}

}  // namespace

rapidxml::xml_node<char>* QzPart::CreateXMLNode(rapidxml::xml_document<char>& xml,
                                                rapidxml::xml_node<char>* parent,
                                                QzModelDocSaveOptions& options,
                                                QzUniqueList<const QzModelDoc*>& documents) {
    if (const char* unwritable = UnwritablePartContent(this)) {
        LogLine(std::string("XML error. The part's ") + unwritable + " cannot be written yet.");
        return nullptr;
    }
    QzXmlNode* element = nullptr;
    const bool written = QzXmlGuarded(false, [&] {
        element = WriteEntityElement(this, xml, parent);
        if (element == nullptr || !WriteDocContent(this, xml, element)) {
            return false;
        }
        QzXmlNode* planes = AppendXmlElement(xml, element, "ref_plane");
        for (const QzRefPlane* plane : getBaseRefPlanes()) {
            if (!plane->isBaseRefPlane()) {
                WriteRefPlaneElement(xml, planes, const_cast<QzRefPlane*>(plane));
            }
        }
        if (!WriteSketches(this, xml, element)) {
            return false;
        }
        // An element that cannot be written yet refuses the whole part: nothing is dropped.
        return !options.refusal.Refused();
    });
    if (!written) {
        // Nothing half-written stays in the text.
        if (element != nullptr && element->parent() != nullptr) {
            element->parent()->remove_node(element);
        }
        return nullptr;
    }
    documents.Add(this);
    options.writtenDocuments.Add(this);
    return element;
}

QzPart* QzPart::ParseXMLNode(const rapidxml::xml_node<char>* element,
                             QzModelDocReadOptions& options) {
    return QzXmlGuarded(static_cast<QzPart*>(nullptr), [&]() -> QzPart* {
        std::int64_t savedId = 0;
        QzXmlAttribute* name = nullptr;
        QzXmlAttribute* visible = nullptr;
        if (!ReadEntityAttributesOfType(QzEntityType_Part, element, &savedId, &name, &visible)) {
            return nullptr;
        }
        PartUnderRead part(options);
        if (ReadDocContent(part.get(), element, options.entities) == QzDocContentRead::Refused) {
            return nullptr;
        }
        for (const QzXmlNode* child = FirstXmlElement(element->first_node("ref_plane"));
             child != nullptr; child = NextXmlElement(child)) {
            part.AddPlane(ReadRefPlaneElement(child, options.entities));
        }
        // The content comes first: the sketches' visibility depends on its saved version.
        if (!part.AddSketches(SketchContainer(element))) {
            return nullptr;
        }
        // An element that cannot be read yet fails the part with everything read into it.
        if (options.refusal.Refused()) {
            return nullptr;
        }
        ApplyNameAndVisibility(part.get(), name, visible);
        part.get()->savedUuid = savedId;
        options.entities.insert_or_assign(savedId, part.get());
        return part.release();
    });
}
