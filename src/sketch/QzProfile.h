// Profiles: QzProfile2d and QzProfile3d, the ordered curve lists of a sketch. Adds and removes
// inside the document's open transaction are recorded; refusals answer false.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "document/QzEntityRecord.h"
#include "entity/QzEntityMixins.h"
#include "entity/QzTransactionDoc.h"
#include "entity/QzTransactionalEntity.h"
#include "sketch/QzCurve3d.h"
#include "sketch/QzGeom2d.h"

#include <algorithm>
#include <functional>
#include <vector>

// One body serves both profiles. The profile owns its elements; the document it belongs to is
// its transaction owner.
template <class Element, QzEntityType_e Code>
class QzProfileOf : public QzTransactionalEntity, public QzHasChildren {
public:
    QzProfileOf() = default;
    QzProfileOf(const QzProfileOf&) = delete;
    QzProfileOf& operator=(const QzProfileOf&) = delete;
    ~QzProfileOf() override {
        for (const auto& element : elements_) {
            delete element.LiveOrNull();
        }
    }

    QZ_ENTITY_TYPE(Code)

    bool hasElement(const Element* element) const { return IsRecorded(elements_, element); }

    // False for null or an element already listed. In a document the element joins it, with its
    // insertion recorded in the open transaction.
    bool addElement(Element* element) {
        if (element == nullptr || hasElement(element)) {
            return false;
        }
        if (QzTransactionDoc* document = OwnerDoc()) {
            element->SetOwnerDoc(document);
            document->LogInsert(element);
        }
        elements_.emplace_back(element);
        return true;
    }

    // Inside the document's open transaction the element stays listed, undone; otherwise it is
    // taken out (and deleted with deleteIt).
    bool removeElement(Element* element, bool deleteIt) {
        const QzRemoval removal = RemoveListedEntity(elements_, element, OwnerDoc());
        if (removal == QzRemoval::TakenOut && deleteIt) {
            delete element;
        }
        return removal != QzRemoval::Refused;
    }

    // The elements that are live and not undone, in profile order.
    std::vector<Element*> getValidElements() const {
        std::vector<Element*> valid;
        for (const auto& element : elements_) {
            if (element.Valid()) {
                valid.push_back(element.Get());
            }
        }
        return valid;
    }

    // Gives live elements the profile's document and drops the dead ones.
    virtual bool WalkthroughUpdateSubs() {
        std::erase_if(elements_,
                      [](const QzEntityRecord<Element>& element) { return !element.Live(); });
        if (QzTransactionDoc* document = OwnerDoc()) {
            for (const auto& element : elements_) {
                element.Get()->SetOwnerDoc(document);
            }
        }
        return true;
    }

    // Every live element, undone or not, for type 0 or a type of the profile's family.
    bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                           QzEntity*) const override {
        if (type != QzEntityType_Entity && !IsElementType(type)) {
            return false;
        }
        return std::any_of(elements_.begin(), elements_.end(),
                           [&](const QzEntityRecord<Element>& element) {
                               return element.Live() && callback(element.Get());
                           });
    }

private:
    static bool IsElementType(QzEntityType_e type) {
        return Code == QzEntityType_Profile2d
                   ? type >= QzEntityType_Geom2d && type <= QzEntityType_BSpline2d
                   : type >= QzEntityType_Curve3d && type <= QzEntityType_BSpline3d;
    }
    std::vector<QzEntityRecord<Element>> elements_;
};

class VARNHOLT_API QzProfile2d : public QzProfileOf<QzGeom2d, QzEntityType_Profile2d> {};
class VARNHOLT_API QzProfile3d : public QzProfileOf<QzCurve3d, QzEntityType_Profile3d> {};
