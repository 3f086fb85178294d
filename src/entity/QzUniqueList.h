// QzUniqueList<T>: distinct pointers in insertion order with logarithmic membership tests.
// It owns nothing; Add refuses null (by default) and Remove answers false for an absent value.
#pragma once

#include <cstddef>
#include <list>
#include <map>

template <class T>
class QzUniqueList {
public:
    using const_iterator = typename std::list<T>::const_iterator;

    QzUniqueList() = default;
    QzUniqueList(const QzUniqueList& other) { Assign(other); }
    // Takes the other's values in its order; this list's own null rule stays.
    QzUniqueList& operator=(const QzUniqueList& other) {
        if (this != &other) {
            Assign(other);
        }
        return *this;
    }
    virtual ~QzUniqueList() = default;

    bool RefuseNull() const { return refuseNull_; }
    void SetRefuseNull(bool refuse) { refuseNull_ = refuse; }

    bool Contains(T value) const { return index_.count(value) != 0; }

    // True also when the value is present already (nothing changes then).
    bool Add(T value) {
        // T{} is the null pointer for pointers and 0 for kernel tags.
        if (refuseNull_ && value == T{}) {
            return false;
        }
        if (Contains(value)) {
            return true;
        }
        values_.push_back(value);
        try {
            index_.emplace(value, std::prev(values_.end()));
        } catch (...) {
            values_.pop_back();
            throw;
        }
        return true;
    }

    bool Remove(T value) {
        auto found = index_.find(value);
        if (found == index_.end()) {
            return false;
        }
        values_.erase(found->second);
        index_.erase(found);
        return true;
    }

    void Clear() {
        index_.clear();
        values_.clear();
    }

    const std::list<T>& Values() const { return values_; }
    const_iterator begin() const { return values_.begin(); }
    const_iterator end() const { return values_.end(); }
    std::size_t Size() const { return values_.size(); }
    bool Empty() const { return values_.empty(); }

private:
    void Assign(const QzUniqueList& other) {
        std::list<T> values(other.values_);
        std::map<T, typename std::list<T>::iterator> index;
        for (auto it = values.begin(); it != values.end(); ++it) {
            index.emplace(*it, it);
        }
        values_.swap(values);
        index_.swap(index);
    }

    bool refuseNull_ = true;
    std::list<T> values_;
    std::map<T, typename std::list<T>::iterator> index_;
};
