// The recorded feature's element: written from a valid feature, read back into a new feature
// with status 0. A reader that cannot make the feature logs its tag word and saved id, deletes
// what it made and answers null.
#include "interface/QzFeatureXml.h"

#include "document/QzXmlElements.h"
#include "interface/QzData.h"
#include "interface/QzFeature.h"
#include "kernel/QzModeler.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

const QzXmlNode* FirstChildNamed(const QzXmlNode* element, const char* name) {
    return element->first_node(name, std::strlen(name));
}

// The feature's name: a "name" child wins over the attribute; null when neither is there.
const char* FeatureNameText(const QzXmlNode* element, const QzXmlAttribute* attribute) {
    if (const QzXmlNode* child = FirstChildNamed(element, "name")) {
        return XmlTextOf(child);
    }
    return attribute != nullptr ? XmlTextOf(attribute) : nullptr;
}

}  // namespace

QzXmlNode* WriteFeatureElement(QzXmlDocument& xml, QzXmlNode* parent, const QzFeature* feature) {
    return QzXmlGuarded(static_cast<QzXmlNode*>(nullptr), [&]() -> QzXmlNode* {
        auto* entity = const_cast<QzFeature*>(feature);
        if (!QzModeler::ValidEntity(entity, false)) {
            return nullptr;
        }
        QzXmlNode* element = WriteEntityElement(entity, xml, parent);
        if (element == nullptr) {
            return nullptr;
        }
        AppendXmlElement(xml, element, "apiId", XmlString(xml, XmlIntegerText(feature->APIid())));
        const QzData* request = feature->Request();
        AppendXmlElement(xml, element, "feature_data",
                         XmlString(xml, request != nullptr ? request->DataString() : ""));
        return element;
    });
}

QzFeature* ReadFeatureElement(const QzXmlNode* element, QzSavedIdMap& savedIds) {
    QzFeature* read = QzXmlGuarded(static_cast<QzFeature*>(nullptr), [&]() -> QzFeature* {
        std::int64_t savedId = 0;
        QzXmlAttribute* nameAttribute = nullptr;
        QzXmlAttribute* visible = nullptr;
        if (!ReadEntityAttributesOfType(QzEntityType_Feature, element, &savedId, &nameAttribute,
                                        &visible)) {
            return nullptr;
        }
        const QzXmlNode* operation = FirstChildNamed(element, "apiId");
        const char* name = FeatureNameText(element, nameAttribute);
        const QzXmlNode* data = FirstChildNamed(element, "feature_data");
        if (operation == nullptr || name == nullptr || data == nullptr) {
            return nullptr;
        }
        // Only the text form is checked here; the record's own codec reads the bytes at replay.
        std::unique_ptr<QzData> request(QzData::FromString(XmlTextOf(data)));
        if (request == nullptr) {
            return nullptr;
        }
        auto feature =
            std::make_unique<QzFeature>(static_cast<QzWebAPI_ID>(XmlReadInt(XmlTextOf(operation))),
                                        request.release(), XmlNameText(name).c_str());
        if (visible != nullptr) {
            feature->SetVisible(XmlReadInt(XmlTextOf(visible)) != 0);
        }
        savedIds.insert_or_assign(savedId, feature.get());
        return feature.release();
    });
    if (read == nullptr && element != nullptr) {
        LogDroppedElement(element);
    }
    return read;
}
