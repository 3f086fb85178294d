// Undoable properties: typed values that tell their owning container before and after every
// assignment, which is how edits are recorded for undo, and that the container lists in their
// declaration order with a text form of each value. Paste of another type answers false.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzValueText.h"

#include <string>
#include <vector>

class QzProperty;

// The owner of properties. The notices mean nothing here; a transactional entity records the
// prior value of a property in its document's open transaction on the first notice.
// It lists the properties made with it as their container (members, in declaration order, base
// classes first); the detached copies that Copy makes for transactions are never listed.
class VARNHOLT_API QzPropertyContainer {
public:
    QzPropertyContainer() = default;
    // A copy, and a container assigned another, keeps a list of its own: the other's properties
    // belong to the other object.
    QzPropertyContainer(const QzPropertyContainer&) noexcept {}
    QzPropertyContainer& operator=(const QzPropertyContainer&) noexcept { return *this; }
    // A property that outlives its container (never a member) is left without one.
    virtual ~QzPropertyContainer();

    virtual void onBeforeChangeProperty(const QzProperty* property) {}
    virtual void onChangedProperty(const QzProperty* property) {}

    // The listed properties, in the order they were made.
    std::vector<const QzProperty*> Properties() const;

private:
    friend class QzProperty;
    void Enlist(QzProperty* property) noexcept;
    void Delist(QzProperty* property) noexcept;

    QzProperty* firstProperty_ = nullptr;
    QzProperty* lastProperty_ = nullptr;
};

class VARNHOLT_API QzProperty {
public:
    // Listed with the container, when there is one.
    explicit QzProperty(QzPropertyContainer* container) : container_(container) { Enlist(); }
    virtual ~QzProperty() { Delist(); }
    // A property is a member of one container: copying one would leave the copy listed with, and
    // notifying, the object it was copied from. Copy makes the detached copies transactions keep.
    QzProperty(const QzProperty&) = delete;
    QzProperty& operator=(const QzProperty&) = delete;

    // A new property of the same type and container holding a copy of the value, not listed
    // with the container; the caller owns it.
    virtual QzProperty* Copy() const = 0;
    // Takes the value of a property of the same type; false, with no notice, for any other.
    virtual bool Paste(const QzProperty* other) = 0;
    // The value's one-line text form (see QzValueText); made only when asked.
    virtual std::string Describe() const = 0;

    QzPropertyContainer* GetContainer() const { return container_; }
    // A listed property moves to the new container's list.
    void SetContainer(QzPropertyContainer* container) {
        Delist();
        container_ = container;
        Enlist();
    }

protected:
    struct DetachedCopy {};
    QzProperty(DetachedCopy, QzPropertyContainer* container)
        : container_(container), detached_(true) {}

    virtual void BeforeSetValue() {
        if (container_ != nullptr) {
            container_->onBeforeChangeProperty(this);
        }
    }
    virtual void AfterSetValue() {
        if (container_ != nullptr) {
            container_->onChangedProperty(this);
        }
    }

private:
    friend class QzPropertyContainer;
    void Enlist() noexcept {
        if (container_ != nullptr && !detached_) {
            container_->Enlist(this);
        }
    }
    void Delist() noexcept {
        if (listed_) {
            container_->Delist(this);
        }
    }

    QzPropertyContainer* container_;
    bool detached_ = false;
    bool listed_ = false;
    QzProperty* previous_ = nullptr;
    QzProperty* next_ = nullptr;
};

inline QzPropertyContainer::~QzPropertyContainer() {
    while (firstProperty_ != nullptr) {
        QzProperty* orphan = firstProperty_;
        Delist(orphan);
        orphan->container_ = nullptr;
    }
}

inline std::vector<const QzProperty*> QzPropertyContainer::Properties() const {
    std::vector<const QzProperty*> properties;
    for (const QzProperty* property = firstProperty_; property != nullptr;
         property = property->next_) {
        properties.push_back(property);
    }
    return properties;
}

inline void QzPropertyContainer::Enlist(QzProperty* property) noexcept {
    property->previous_ = lastProperty_;
    property->next_ = nullptr;
    (lastProperty_ != nullptr ? lastProperty_->next_ : firstProperty_) = property;
    lastProperty_ = property;
    property->listed_ = true;
}

inline void QzPropertyContainer::Delist(QzProperty* property) noexcept {
    (property->previous_ != nullptr ? property->previous_->next_ : firstProperty_) =
        property->next_;
    (property->next_ != nullptr ? property->next_->previous_ : lastProperty_) = property->previous_;
    property->previous_ = property->next_ = nullptr;
    property->listed_ = false;
}

// One value of type T. Every SetValue notifies, also when the value does not change, so that
// each edit is recorded the same way.
template <class T>
class VARNHOLT_API QzSimpleProperty : public QzProperty {
public:
    QzSimpleProperty(QzPropertyContainer* container, const T& value)
        : QzProperty(container), value_(value) {}
    explicit QzSimpleProperty(QzPropertyContainer* container) : QzProperty(container), value_() {}

    const T& Value() const { return value_; }

    void SetValue(const T& value) {
        BeforeSetValue();
        value_ = value;
        AfterSetValue();
    }

    QzProperty* Copy() const override {
        return new QzSimpleProperty<T>(DetachedCopy{}, GetContainer(), value_);
    }

    bool Paste(const QzProperty* other) override {
        const auto* same = dynamic_cast<const QzSimpleProperty<T>*>(other);
        if (same == nullptr) {
            return false;
        }
        SetValue(same->value_);
        return true;
    }

    std::string Describe() const override { return QzValueText<T>::Of(value_); }

private:
    QzSimpleProperty(DetachedCopy detached, QzPropertyContainer* container, const T& value)
        : QzProperty(detached, container), value_(value) {}

    T value_;
};
