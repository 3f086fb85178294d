// Named typed attributes that a host hangs on entities: QzAttribute (a named array of one
// element type) and the QzHasAttribute aspect. Every get and set answers false on a type
// mismatch, an index out of range or a buffer too small; none throws.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "entity/QzEntityMixins.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

enum QzAttributeType : std::int32_t {
    QzAttributeType_Bool = 1,
    QzAttributeType_Int8 = 2,
    QzAttributeType_Int16 = 3,
    QzAttributeType_Int32 = 4,
    QzAttributeType_Int64 = 5,
    QzAttributeType_Float = 6,
    QzAttributeType_Double = 7,
    QzAttributeType_String = 8,
};

// The array forms take the caller's buffer size in elements and copy only when it holds the
// whole array; the attribute's own count is ValueNumber().
class VARNHOLT_API QzAttribute : public QzHasName {
public:
    // Elements start at zero (strings empty). A type outside 1 to 8 or a negative count gives
    // an attribute without elements, on which every get and set fails.
    QzAttribute(const std::string& name, QzAttributeType type, int count);
    explicit QzAttribute(const QzAttribute* other);
    QzAttribute(const QzAttribute& other) = default;
    QzAttribute& operator=(const QzAttribute& other) = default;
    ~QzAttribute() override = default;

    QzAttributeType ValueType() const { return type_; }
    int ValueNumber() const;

    bool GetB(int index, bool& out) const;
    bool SetB(int index, bool value);
    bool GetB(bool* out, int bufferCount) const;
    bool SetB(const bool* values, int valueCount);

    bool GetI8(int index, char& out) const;
    bool SetI8(int index, char value);
    bool GetI8(char* out, int bufferCount) const;
    bool SetI8(const char* values, int valueCount);

    bool GetI16(int index, short& out) const;
    bool SetI16(int index, short value);
    bool GetI16(short* out, int bufferCount) const;
    bool SetI16(const short* values, int valueCount);

    bool GetI32(int index, int& out) const;
    bool SetI32(int index, int value);
    bool GetI32(int* out, int bufferCount) const;
    bool SetI32(const int* values, int valueCount);

    bool GetI64(int index, std::int64_t& out) const;
    bool SetI64(int index, std::int64_t value);
    bool GetI64(std::int64_t* out, int bufferCount) const;
    bool SetI64(const std::int64_t* values, int valueCount);

    bool GetF(int index, float& out) const;
    bool SetF(int index, float value);
    bool GetF(float* out, int bufferCount) const;
    bool SetF(const float* values, int valueCount);

    bool GetD(int index, double& out) const;
    bool SetD(int index, double value);
    bool GetD(double* out, int bufferCount) const;
    bool SetD(const double* values, int valueCount);

    bool GetS(int index, std::string& out) const;
    bool SetS(int index, const std::string& value);
    bool GetS(std::string* out, int bufferCount) const;
    bool SetS(const std::string* values, int valueCount);

private:
    // bool elements are kept as bytes so that each one is a real object.
    using Storage = std::variant<std::monostate, std::vector<std::uint8_t>, std::vector<char>,
                                 std::vector<short>, std::vector<int>, std::vector<std::int64_t>,
                                 std::vector<float>, std::vector<double>, std::vector<std::string>>;

    template <class T>
    const auto* Elements() const;
    template <class T>
    auto* Elements();
    template <class T>
    bool GetOne(int index, T& out) const;
    template <class T>
    bool SetOne(int index, const T& value);
    template <class T>
    bool GetAll(T* out, int bufferCount) const;
    template <class T>
    bool SetAll(const T* values, int valueCount);

    QzAttributeType type_;
    Storage elements_;
};

class VARNHOLT_API QzHasAttribute {
public:
    QzHasAttribute() = default;
    // Copies hold copies of every attribute.
    QzHasAttribute(const QzHasAttribute& other);
    QzHasAttribute& operator=(const QzHasAttribute& other);
    virtual ~QzHasAttribute() = default;

    // The first attribute named exactly `name`; null for the empty name or when none is.
    const QzAttribute* GetAttribute(const std::string& name) const;
    // Takes ownership and nulls the caller's pointer; false (the caller keeps the object) for
    // null or when an attribute of the same name is held.
    bool AddAttribute(QzAttribute*& attribute);
    // Deletes the first attribute of that name; true also when none is held by that name.
    bool RemoveAttribute(const std::string& name);
    std::vector<const QzAttribute*> Attributes() const;

private:
    std::list<std::unique_ptr<QzAttribute>> attributes_;
};
