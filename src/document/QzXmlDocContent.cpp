// Writing and reading the content block and the transform. The containers of topology proxies,
// mate connectors and 3D constraints are refused rather than dropped until their element readers
// and writers exist; a feature that cannot be read is left out with its line.
#include "document/QzXmlDocContent.h"

#include "document/QzModelDoc.h"
#include "entity/QzParam.h"
#include "entity/QzUnit.h"
#include "interface/QzFeature.h"
#include "interface/QzFeatureXml.h"
#include "kernel/QzLog.h"

#include "zRCommonBase/zRMatrix.h"
#include "zRCommonBase/zRXform.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads and writes the part of a document element that all document kinds share, plus the 4×4
// placement matrix. Writing goes one way through `WriteDocContent`, which first asks
// `UnwritableDocContent` whether anything would be lost, then appends the plain values and the
// features. Reading walks the children once, turns each tag into a content kind and applies the
// first child of each kind to the document. Features enter the document as they are read, and the
// saved id map passed along must stay in step with what the document really keeps.
constexpr const char* kSavedVersion = "2025.09.01";

// The values index both `kContentNames` and the `taken` array of `ReadDocContent`, so a new kind
// goes before `KindCount` and its tag at the same position in the name table.
enum ContentKind {
    Name,
    FileName,
    LengthUnit,
    SavedVersion,
    TopoProxy,
    MateConnector,
    Constraint3d,
    Feature,
    KindCount
};

constexpr const char* kContentNames[KindCount] = {
    "name",       "file_name",     "length_unit",  "saved_version",
    "topo_proxy", "mateConnector", "constraint3d", "feature",
};

// The match is exact and case-sensitive. `KindCount` stands for an unknown tag and is no valid
// index into the tables.
int ContentKindOf(const QzXmlNode* child) {
    for (int kind = 0; kind < KindCount; ++kind) {
        if (std::strcmp(child->name(), kContentNames[kind]) == 0) {
            return kind;
        }
    }
    return KindCount;
}

void ApplyLengthUnit(QzModelDoc* document, const char* name) {
    // Only the unit changes: the content keeps its values.
    QzUnit unit;
    // A name that is not predefined leaves the document with the unit it already had, without
    // failing the read.
    if (QzUnit::GetPredefinedUnit(name, unit)) {
        document->SetLengthUnit(unit);
    }
}

// Adds the features in the order of the file, which is the history order.
void ReadFeatures(QzModelDoc* document, const QzXmlNode* container, QzSavedIdMap& savedIdMap) {
    for (const QzXmlNode* child = FirstXmlElement(container); child != nullptr;
         child = NextXmlElement(child)) {
        QzFeature* feature = ReadFeatureElement(child, savedIdMap);
        // The base pointer is taken while the feature still exists, since converting the derived
        // pointer after a refusal would touch a deleted object. After the refusal it only
        // identifies map entries.
        const QzEntity* read = feature;
        if (feature != nullptr && !document->addFeature(feature, true)) {
            // The document deleted the feature it refused; no entry may name it.
            ForgetSavedIdEntries(savedIdMap, {read});
        }
    }
}

// False, with a log line, for a container whose entities cannot be read yet.
bool ApplyContentChild(QzModelDoc* document, int kind, const QzXmlNode* child,
                       QzSavedIdMap& savedIdMap) {
    switch (kind) {
        case Name:
            document->SetName(XmlNameText(child->value()));
            return true;
        case FileName:
            document->SetSavedFilePathName(child->value());
            return true;
        case LengthUnit:
            ApplyLengthUnit(document, child->value());
            return true;
        case SavedVersion:
            document->SetSavedVersion(child->value());
            return true;
        case Feature:
            ReadFeatures(document, child, savedIdMap);
            return true;
        // The three unsupported containers end here. An empty one loses nothing and is accepted;
        // `kind` is a valid index because the caller has already skipped unknown tags.
        default:
            if (FirstXmlElement(child) == nullptr) {
                return true;
            }
            LogLine(std::string("XML error. The \"") + kContentNames[kind] +
                    "\" container cannot be read yet.");
            return false;
    }
}

}  // namespace

// Answers with the first obstacle in the order tested, so a document with both proxies and 3D
// constraints reports only the proxies.
const char* UnwritableDocContent(const QzModelDoc* document) {
    if (!document->getValidTopoProxies().empty()) {
        return "topology proxies";
    }
    if (!document->getValidMateConnectors().empty()) {
        return "mate connectors";
    }
    if (!document->getValid3dConstraints().empty()) {
        return "3D constraints";
    }
    return nullptr;
}

namespace {

// False when a valid feature could not be written: the save must not drop it.
bool WriteFeatures(const QzModelDoc* document, QzXmlDocument& xml, QzXmlNode* element) {
    const std::vector<QzFeature*> features = document->getValidFeatures();
    if (features.empty()) {
        return true;
    }
    QzXmlNode* container = AppendXmlElement(xml, element, "feature");
    for (const QzFeature* feature : features) {
        // On a failure the container and the features written before it stay in the tree, so the
        // caller must discard the XML rather than save it.
        if (WriteFeatureElement(xml, container, feature) == nullptr) {
            LogLine("XML error. The feature " + XmlIntegerText(feature->UUID()) +
                    " could not be written.");
            return false;
        }
    }
    return true;
}

}  // namespace

// No "name" child is written here, although the reader accepts one.
bool WriteDocContent(QzModelDoc* document, QzXmlDocument& xml, QzXmlNode* element) {
    return QzXmlGuarded(false, [&] {
        if (document == nullptr || element == nullptr) {
            return false;
        }
        if (const char* unwritable = UnwritableDocContent(document)) {
            LogLine(std::string("XML error. The document's ") + unwritable +
                    " cannot be written yet.");
            return false;
        }
        AppendXmlElement(xml, element, "file_name", XmlString(xml, document->SavedFilePathName()));
        AppendXmlElement(xml, element, "length_unit",
                         XmlString(xml, document->LengthUnit().PostFix()));
        // The version is a constant of static storage and is passed as it is, while the texts
        // built at run time go through `XmlString`.
        AppendXmlElement(xml, element, "saved_version", kSavedVersion);
        return WriteFeatures(document, xml, element);
    });
}

QzDocContentRead ReadDocContent(QzModelDoc* document, const QzXmlNode* element,
                                QzSavedIdMap& savedIdMap) {
    return QzXmlGuarded(QzDocContentRead::Interrupted, [&] {
        if (document == nullptr || element == nullptr) {
            return QzDocContentRead::Interrupted;
        }
        bool taken[KindCount] = {};
        int left = KindCount;
        // Marking the kind as taken makes the loop skip an assembly's "constraint3d" instead of
        // refusing it. `left` drops from 8 to 7 to match, as it must equal the number of kinds
        // still open.
        if (document->IsKindOf(QzEntityType_Assembly)) {
            taken[Constraint3d] = true;
            --left;
        }
        for (const QzXmlNode* child = FirstXmlElement(element); child != nullptr && left > 0;
             child = NextXmlElement(child)) {
            const int kind = ContentKindOf(child);
            if (kind == KindCount || taken[kind]) {
                continue;
            }
            // Marked before it is applied, so a second "length_unit" further down is ignored
            // whatever became of the first.
            taken[kind] = true;
            --left;
            if (!ApplyContentChild(document, kind, child, savedIdMap)) {
                return QzDocContentRead::Refused;
            }
        }
        return QzDocContentRead::Read;
    });
}

QzXmlNode* WriteTransformElement(QzXmlDocument& xml, QzXmlNode* parent, const zRXform& transform) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&] {
        QzXmlNode* element = AppendXmlElement(xml, parent, "transform");
        const std::array<double, 16> values = transform.GetMatrix(true);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Names count from 1 while the array counts from 0: index 0 becomes "m1" and index 15
            // becomes "m16".
            AppendXmlElement(xml, element,
                             XmlString(xml, std::string("m").append(std::to_string(i + 1))),
                             XmlString(xml, DoubleToText(values[i])));
        }
        return element;
    });
}

bool ReadTransformElement(const QzXmlNode* element, zRXform* out) {
    return QzXmlGuarded(false, [&] {
        const QzXmlNode* transform =
            element != nullptr ? element->first_node("transform") : nullptr;
        if (transform == nullptr || out == nullptr) {
            return false;
        }
        double values[16] = {};
        int read = 0;
        for (const QzXmlNode* child = FirstXmlElement(transform); child != nullptr && read < 16;
             child = NextXmlElement(child)) {
            // The tag is not looked at, so reordered children would land in other cells; a
            // seventeenth child is ignored.
            values[read++] = XmlReadDouble(child->value());
        }
        zRMatrix4 matrix(true);
        // The flag has to agree with the one given to `GetMatrix` in the writer, or the matrix
        // would come back transposed.
        matrix.SetData(values, true);
        *out = zRXform(matrix);
        return true;
    });
}
