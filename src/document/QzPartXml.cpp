// The part's element of a document file: written from a part's content, planes and sketches,
// and read back into a new part. A refused write answers null and changes nothing; a failed read
// deletes the part it made and takes its entries out of the saved-id map.
#include "document/QzModelDocOptions.h"
#include "document/QzPart.h"
#include "document/QzXmlDocContent.h"
#include "document/QzXmlElements.h"
#include "entity/QzPartition.h"
#include "kernel/QzLog.h"

#include "QzModel/PK_session.h"

#include <cstring>
#include <memory>
#include <unordered_set>

namespace {

// What the part holds that its element cannot describe yet, or null.
const char* UnwritablePartContent(const QzPart* part) {
    if (const char* content = UnwritableDocContent(part)) {
        return content;
    }
    return part->getValidSketches().empty() ? nullptr : "sketches";
}

// The sketch container: "sketches", or the older "sketch2d" when that is absent.
const QzXmlNode* SketchContainer(const QzXmlNode* element) {
    const QzXmlNode* sketches = element->first_node("sketches");
    return sketches != nullptr ? sketches : element->first_node("sketch2d");
}

// Owns the part while it is read: unless released, it takes every map entry of the part and of
// the planes read into it out of the map, then deletes the part with its planes and makes the
// partition that was current again current.
class PartUnderRead {
public:
    explicit PartUnderRead(QzSavedIdMap& savedIdMap)
        : savedIdMap_(savedIdMap), part_(std::make_unique<QzPart>()) {}
    ~PartUnderRead() {
        if (part_ == nullptr) {
            return;
        }
        made_.insert(part_.get());
        ForgetSavedIdEntries(savedIdMap_, made_);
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
        if (!part_->AddRefPlane(plane)) {
            // The reader entered the plane under its saved id only.
            const auto entry = savedIdMap_.find(plane->savedUuid);
            if (entry != savedIdMap_.end() && entry->second == plane) {
                savedIdMap_.erase(entry);
            }
            delete plane;
            return;
        }
        made_.insert(plane);
    }

private:
    QzSavedIdMap& savedIdMap_;
    std::unique_ptr<QzPart> part_;
    // The planes added to the part, which go with it.
    std::unordered_set<const QzEntity*> made_;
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
        AppendXmlElement(xml, element, "sketches");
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
        PartUnderRead part(options.entities);
        if (ReadDocContent(part.get(), element, options.entities) == QzDocContentRead::Refused) {
            return nullptr;
        }
        for (const QzXmlNode* child = FirstXmlElement(element->first_node("ref_plane"));
             child != nullptr; child = NextXmlElement(child)) {
            part.AddPlane(ReadRefPlaneElement(child, options.entities));
        }
        const QzXmlNode* sketches = SketchContainer(element);
        if (sketches != nullptr && FirstXmlElement(sketches) != nullptr) {
            LogLine(std::string("XML error. The \"") + sketches->name() +
                    "\" container cannot be read yet.");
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
