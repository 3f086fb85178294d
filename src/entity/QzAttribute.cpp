// Element storage and typed access of attributes, and the attribute list of the aspect.
// Access checks the type, the index and the caller's buffer size and answers false.
#include "entity/QzAttribute.h"

#include <algorithm>

namespace {
// The element as stored: bools are kept as bytes.
template <class T>
struct StoredElement {
    using type = T;
};
// This mapping must agree with the constructor, which creates std::vector<std::uint8_t> for the
// bool type. If the two differed, Elements<bool>() would find no matching alternative and every
// bool get and set would answer false.
template <>
struct StoredElement<bool> {
    using type = std::uint8_t;
};

template <class T>
std::vector<T> ZeroedElements(int count) {
    // The cast needs a count of zero or more, since a negative one would turn into a huge size.
    // The constructor returns before it gets here with one.
    return std::vector<T>(static_cast<std::size_t>(count), T());
}
}  // namespace

// type_ keeps whatever was passed, even when no storage is made: Int32 with count -1 still reports
// Int32 from ValueType(), while ValueNumber() gives 0.
QzAttribute::QzAttribute(const std::string& name, QzAttributeType type, int count) : type_(type) {
    SetName(name);
    if (count < 0) {
        return;
    }
    switch (type) {
        case QzAttributeType_Bool:
            elements_ = ZeroedElements<std::uint8_t>(count);
            break;
        case QzAttributeType_Int8:
            elements_ = ZeroedElements<char>(count);
            break;
        case QzAttributeType_Int16:
            elements_ = ZeroedElements<short>(count);
            break;
        case QzAttributeType_Int32:
            elements_ = ZeroedElements<int>(count);
            break;
        case QzAttributeType_Int64:
            elements_ = ZeroedElements<std::int64_t>(count);
            break;
        case QzAttributeType_Float:
            elements_ = ZeroedElements<float>(count);
            break;
        case QzAttributeType_Double:
            elements_ = ZeroedElements<double>(count);
            break;
        case QzAttributeType_String:
            elements_ = ZeroedElements<std::string>(count);
            break;
        // An unknown type leaves the variant at std::monostate, which no typed lookup matches.
        default:
            break;
    }
}

// A null source gives an attribute with an empty name, type 0 and no elements, so the pointer need
// not be checked first.
QzAttribute::QzAttribute(const QzAttribute* other)
    : QzAttribute(other != nullptr ? *other : QzAttribute(std::string(), QzAttributeType(0), 0)) {
    if (other != nullptr) {
        // Through Name(), so that a class giving a default name passes it on.
        SetName(other->Name());
    }
}

int QzAttribute::ValueNumber() const {
    return std::visit(
        [](const auto& held) -> int {
            // std::monostate has no size(), so this branch has to be chosen at compile time for
            // the visitor to build.
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>) {
                return 0;
            } else {
                return static_cast<int>(held.size());
            }
        },
        elements_);
}

// This is the type check behind every accessor. It answers null unless the variant holds exactly
// the vector for T, and nothing is converted: GetF on a Double attribute fails.
template <class T>
const auto* QzAttribute::Elements() const {
    return std::get_if<std::vector<typename StoredElement<T>::type>>(&elements_);
}

template <class T>
auto* QzAttribute::Elements() {
    return std::get_if<std::vector<typename StoredElement<T>::type>>(&elements_);
}

template <class T>
bool QzAttribute::GetOne(int index, T& out) const {
    const auto* held = Elements<T>();
    // The negative test comes before the cast, which would otherwise make -1 a very large index.
    // On failure out keeps its old value.
    if (held == nullptr || index < 0 || static_cast<std::size_t>(index) >= held->size()) {
        return false;
    }
    out = static_cast<T>((*held)[static_cast<std::size_t>(index)]);
    return true;
}

template <class T>
bool QzAttribute::SetOne(int index, const T& value) {
    auto* held = Elements<T>();
    if (held == nullptr || index < 0 || static_cast<std::size_t>(index) >= held->size()) {
        return false;
    }
    (*held)[static_cast<std::size_t>(index)] = value;
    return true;
}

// All or nothing: for three elements, a buffer of two gets nothing, while a buffer of five has its
// first three filled and the rest left alone. An attribute with zero elements answers false
// whatever the buffer.
template <class T>
bool QzAttribute::GetAll(T* out, int bufferCount) const {
    const auto* held = Elements<T>();
    if (held == nullptr || held->empty() || out == nullptr || bufferCount < 0 ||
        static_cast<std::size_t>(bufferCount) < held->size()) {
        return false;
    }
    // The cast for each element turns stored bytes back into bool; for the other types it changes
    // nothing.
    std::transform(held->begin(), held->end(), out,
                   [](const auto& element) { return static_cast<T>(element); });
    return true;
}

template <class T>
bool QzAttribute::SetAll(const T* values, int valueCount) {
    auto* held = Elements<T>();
    if (held == nullptr || held->empty() || values == nullptr || valueCount < 0 ||
        static_cast<std::size_t>(valueCount) < held->size()) {
        return false;
    }
    // The length comes from the held array, not from valueCount. With three elements and five
    // values, the first three are taken and the rest ignored, so a set never resizes the
    // attribute.
    std::copy(values, values + held->size(), held->begin());
    return true;
}

QzHasAttribute::QzHasAttribute(const QzHasAttribute& other) {
    *this = other;
}

QzHasAttribute& QzHasAttribute::operator=(const QzHasAttribute& other) {
    if (this != &other) {
        // The copies are built aside and swapped in at the end, so an allocation that throws
        // midway leaves the current list as it was. The old attributes are deleted when this local
        // list goes out of scope, which ends the life of pointers handed out earlier.
        std::list<std::unique_ptr<QzAttribute>> copies;
        for (const auto& attribute : other.attributes_) {
            copies.push_back(std::make_unique<QzAttribute>(attribute.get()));
        }
        attributes_.swap(copies);
    }
    return *this;
}

const QzAttribute* QzHasAttribute::GetAttribute(const std::string& name) const {
    if (name.empty()) {
        return nullptr;
    }
    for (const auto& attribute : attributes_) {
        if (attribute->Name() == name) {
            return attribute.get();
        }
    }
    return nullptr;
}

bool QzHasAttribute::AddAttribute(QzAttribute*& attribute) {
    if (attribute == nullptr || GetAttribute(attribute->Name()) != nullptr) {
        return false;
    }
    // The caller's pointer is cleared only after the list has taken the object; if allocating the
    // list node throws, the caller still owns it.
    attributes_.emplace_back(attribute);
    attribute = nullptr;
    return true;
}

bool QzHasAttribute::RemoveAttribute(const std::string& name) {
    // This test comes first, so an empty list answers true even for the empty name, which is
    // refused once something is held.
    if (attributes_.empty()) {
        return true;
    }
    if (name.empty()) {
        return false;
    }
    auto found = std::find_if(attributes_.begin(), attributes_.end(),
                              [&name](const auto& attribute) { return attribute->Name() == name; });
    if (found != attributes_.end()) {
        attributes_.erase(found);
    }
    return true;
}

// The pointers are borrowed and follow the order of adding. Each stays valid until its own
// attribute is removed or the whole list is replaced or destroyed; adding or removing others does
// not move it.
std::vector<const QzAttribute*> QzHasAttribute::Attributes() const {
    std::vector<const QzAttribute*> held;
    for (const auto& attribute : attributes_) {
        held.push_back(attribute.get());
    }
    return held;
}

// The typed accessors, one family per element type.
#define QZ_ATTRIBUTE_ACCESSORS(Suffix, Element)                            \
    bool QzAttribute::Get##Suffix(int index, Element& out) const {         \
        return GetOne(index, out);                                         \
    }                                                                      \
    bool QzAttribute::Set##Suffix(int index, Element value) {              \
        return SetOne(index, value);                                       \
    }                                                                      \
    bool QzAttribute::Get##Suffix(Element* out, int bufferCount) const {   \
        return GetAll(out, bufferCount);                                   \
    }                                                                      \
    bool QzAttribute::Set##Suffix(const Element* values, int valueCount) { \
        return SetAll(values, valueCount);                                 \
    }

QZ_ATTRIBUTE_ACCESSORS(B, bool)
QZ_ATTRIBUTE_ACCESSORS(I8, char)
QZ_ATTRIBUTE_ACCESSORS(I16, short)
QZ_ATTRIBUTE_ACCESSORS(I32, int)
QZ_ATTRIBUTE_ACCESSORS(I64, std::int64_t)
QZ_ATTRIBUTE_ACCESSORS(F, float)
QZ_ATTRIBUTE_ACCESSORS(D, double)
#undef QZ_ATTRIBUTE_ACCESSORS

bool QzAttribute::GetS(int index, std::string& out) const {
    // The string accessors are written out because their single setter takes a const reference,
    // where the macro passes by value.
    return GetOne(index, out);
}
bool QzAttribute::SetS(int index, const std::string& value) {
    return SetOne(index, value);
}
bool QzAttribute::GetS(std::string* out, int bufferCount) const {
    // The strings are assigned, so out must point to already constructed ones.
    return GetAll(out, bufferCount);
}
bool QzAttribute::SetS(const std::string* values, int valueCount) {
    return SetAll(values, valueCount);
}
