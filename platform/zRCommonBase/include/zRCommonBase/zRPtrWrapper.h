// zRPtrWrapper<T*>: sole owner of one heap object, or empty. A conversion that cannot give a
// result answers an empty wrapper; nothing here throws.
#pragma once

#include <cstddef>
#include <utility>

template <class Pointer>
class zRPtrWrapper;

// Written with the pointer type, as in zRPtrWrapper<zRcbTrimmedCurve*>. Move-only: the object
// is deleted when the wrapper is destroyed or reset, unless Release handed it on.
template <class T>
class zRPtrWrapper<T*> {
public:
    zRPtrWrapper() = default;
    zRPtrWrapper(std::nullptr_t) {}
    explicit zRPtrWrapper(T* object) : object_(object) {}
    zRPtrWrapper(zRPtrWrapper&& other) noexcept : object_(other.Release()) {}
    // A wrapper of a derived class's object hands it to a wrapper of the base.
    template <class U>
    zRPtrWrapper(zRPtrWrapper<U*>&& other) noexcept : object_(other.Release()) {}
    zRPtrWrapper& operator=(zRPtrWrapper&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    zRPtrWrapper(const zRPtrWrapper&) = delete;
    zRPtrWrapper& operator=(const zRPtrWrapper&) = delete;
    ~zRPtrWrapper() { delete object_; }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool IsNull() const { return object_ == nullptr; }

    // Gives up ownership; the wrapper becomes empty.
    T* Release() {
        T* object = object_;
        object_ = nullptr;
        return object;
    }
    void Reset(T* object = nullptr) {
        if (object == object_)
            return;
        T* old = object_;
        object_ = object;
        delete old;
    }

private:
    T* object_ = nullptr;
};
