// Undoable properties: typed values that tell their owning container before and after every
// assignment, which is how edits are recorded for undo. Paste of another type answers false.
#pragma once

#include "Varnholt/VarnholtExport.h"

class QzProperty;

// The owner of properties. The notices mean nothing here; a transactional entity records the
// prior value of a property in its document's open transaction on the first notice.
class VARNHOLT_API QzPropertyContainer {
public:
    virtual ~QzPropertyContainer() = default;
    virtual void onBeforeChangeProperty(const QzProperty* property) {}
    virtual void onChangedProperty(const QzProperty* property) {}
};

class VARNHOLT_API QzProperty {
public:
    explicit QzProperty(QzPropertyContainer* container) : container_(container) {}
    virtual ~QzProperty() = default;

    // A new property of the same type and container holding a copy of the value; the caller
    // owns it.
    virtual QzProperty* Copy() const = 0;
    // Takes the value of a property of the same type; false, with no notice, for any other.
    virtual bool Paste(const QzProperty* other) = 0;

    QzPropertyContainer* GetContainer() const { return container_; }
    void SetContainer(QzPropertyContainer* container) { container_ = container; }

protected:
    QzProperty(const QzProperty&) = default;
    QzProperty& operator=(const QzProperty&) = default;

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
    QzPropertyContainer* container_;
};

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

    QzProperty* Copy() const override { return new QzSimpleProperty<T>(GetContainer(), value_); }

    bool Paste(const QzProperty* other) override {
        const auto* same = dynamic_cast<const QzSimpleProperty<T>*>(other);
        if (same == nullptr) {
            return false;
        }
        SetValue(same->value_);
        return true;
    }

private:
    T value_;
};
