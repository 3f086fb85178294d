// The small mix-in aspects of entities: name, visibility, time stamps, children and parent,
// identifiers, saved id and reference count. Every setter answers true; nothing fails.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntity.h"

#include <cstdint>
#include <functional>
#include <string>

class VARNHOLT_API QzHasName {
public:
    QzHasName() = default;
    QzHasName(const QzHasName&) = default;
    QzHasName& operator=(const QzHasName&) = default;
    virtual ~QzHasName() = default;

    // Classes override this to give a default name while none is set.
    virtual std::string Name() const { return name_; }
    virtual bool SetName(const std::string& name) {
        name_ = name;
        return true;
    }

private:
    std::string name_;
};

class VARNHOLT_API QzHasVisibility {
public:
    virtual ~QzHasVisibility() = default;
    virtual bool Visible() const { return visible_; }
    virtual bool SetVisible(bool visible) {
        visible_ = visible;
        return true;
    }

private:
    bool visible_ = true;
};

// Create, modify and access times in whole seconds since 1970-01-01 UTC, all "now" at first.
class VARNHOLT_API QzHasTime {
public:
    QzHasTime();
    virtual ~QzHasTime() = default;

    virtual std::int64_t GetCreateTime() const { return createTime_; }
    virtual bool SetCreateTime(std::int64_t time);
    virtual std::int64_t GetModifyTime() const { return modifyTime_; }
    virtual bool SetModifyTime(std::int64_t time);
    virtual bool UpdateModifyTime();
    virtual std::int64_t GetAccessTime() const { return accessTime_; }
    virtual bool SetAccessTime(std::int64_t time);
    virtual bool UpdateAccessTime();
    // Seconds since the last access; positive when the access lies in the past.
    virtual double NoActiveSeconds() const;

    static std::int64_t Now();

private:
    std::int64_t createTime_;
    std::int64_t modifyTime_;
    std::int64_t accessTime_;
};

class VARNHOLT_API QzHasChildren {
public:
    virtual ~QzHasChildren() = default;
    // Calls callback for each child of `type` (0: every type) until it answers true (stop).
    virtual bool EnumerateChildren(QzEntityType_e type, std::function<bool(QzEntity*)> callback,
                                   QzEntity* parent) const = 0;
};

class VARNHOLT_API QzHasParent {
public:
    virtual ~QzHasParent() = default;
    virtual QzEntity* Parent() const = 0;
};

class VARNHOLT_API QzHasIdentifier {
public:
    explicit QzHasIdentifier(int identifier) : identifier_(identifier) {}
    int Identifier() const { return identifier_; }

private:
    int identifier_;
};

// Hands out identifiers to children, the first one being 1.
class VARNHOLT_API QzParentOfHasIdentifier {
public:
    int Require_a_identifier() { return ++lastIdentifier_; }

private:
    int lastIdentifier_ = 0;
};

// The id the entity had in the document file it was read from; 0 when none. Readers and
// writers of the document file set it directly.
class VARNHOLT_API QzHasSavedUuid {
public:
    std::int64_t savedUuid = 0;
};

class VARNHOLT_API QzHasReferenceNum {
public:
    void AddRef() { ++count_; }
    // No lower bound: a surplus release shows as a negative count.
    void ReleaseRef() { --count_; }
    int RefNumber() const { return count_; }

private:
    int count_ = 0;
};
