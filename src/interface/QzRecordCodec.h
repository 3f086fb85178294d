// The field kinds of request records and the one codec each: a record's layout is a list of
// fields, from which its Parse, its Package, the field comparison and the sample filling all
// come. Reads answer false at the first field that is cut short or disagrees with a tied field.
#pragma once

#include "interface/QzDataIO.h"
#include "interface/QzRecordFrame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace qzrecord {

// Fixed-width wire forms: numbers little-endian, flags one byte that must be 0 or 1, arrays
// their elements back to back.
template <class T>
struct Wire {
    static constexpr std::uint32_t kSize = sizeof(T);
    static void Put(std::uint8_t* at, const T& value) {
        // The value goes through a local copy and memcpy because the target address need not be
        // aligned for T.
        const T wire = ToLittleEndian(value);
        std::memcpy(at, &wire, sizeof wire);
    }
    // Any bit pattern is a valid number, so this form cannot refuse. It returns bool to match the
    // forms that can.
    static bool Get(const std::uint8_t* at, T& value) {
        T wire;
        std::memcpy(&wire, at, sizeof wire);
        value = FromLittleEndian(wire);
        return true;
    }
};
template <>
struct Wire<bool> {
    static constexpr std::uint32_t kSize = 1;
    static void Put(std::uint8_t* at, bool value) { *at = value ? 1 : 0; }
    static bool Get(const std::uint8_t* at, bool& value) {
        // Bytes 2 to 255 are refused before the value is touched. An accepted flag therefore packs
        // back to the byte it was read from.
        if (*at > 1) {
            return false;
        }
        value = *at == 1;
        return true;
    }
};
template <>
struct Wire<QzWebAPI_ID> {
    static constexpr std::uint32_t kSize = 4;
    static void Put(std::uint8_t* at, QzWebAPI_ID value) {
        Wire<std::int32_t>::Put(at, static_cast<std::int32_t>(value));
    }
    // Any 32-bit value is taken as an id. A caller that needs a particular operation compares the
    // field after parsing, as SampleRoundTrips does.
    static bool Get(const std::uint8_t* at, QzWebAPI_ID& value) {
        std::int32_t raw = 0;
        Wire<std::int32_t>::Get(at, raw);
        value = static_cast<QzWebAPI_ID>(raw);
        return true;
    }
};
template <class T, std::size_t N>
struct Wire<T[N]> {
    // The size multiplies through nested arrays: a double[3] takes 3 * 8 = 24 bytes, with its
    // elements at 0, 8 and 16.
    static constexpr std::uint32_t kSize = N * Wire<T>::kSize;
    static void Put(std::uint8_t* at, const T (&values)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            Wire<T>::Put(at + i * Wire<T>::kSize, values[i]);
        }
    }
    static bool Get(const std::uint8_t* at, T (&values)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            // A refusal stops the loop, but the elements before it have already been overwritten.
            if (!Wire<T>::Get(at + i * Wire<T>::kSize, values[i])) {
                return false;
            }
        }
        return true;
    }
};

// Backing store of the strings, lists and blocks of a sample record.
struct SampleArena {
    // The containers are deques because adding at the end of a deque does not move its existing
    // elements. The pointers handed out earlier stay valid; in a vector, growth would move the
    // strings, and short texts stored inside them would change address.
    std::deque<std::string> strings;
    std::deque<std::vector<const char*>> lists;
    std::deque<std::vector<double>> blocks;
    // One counter feeds the texts, numbers and blocks, so neighbouring numeric fields get
    // different values and a swapped pair shows up in the comparison.
    int next = 1;

    const char* String() {
        strings.push_back("id" + std::to_string(next++));
        return strings.back().c_str();
    }
    const char** List(int count) {
        lists.emplace_back();
        for (int i = 0; i < count; ++i) {
            lists.back().push_back(String());
        }
        // The address is taken after the last push_back, since the inner vector may reallocate
        // while it fills. The arena keeps the array, so it must outlive the record that points to
        // it.
        return lists.back().data();
    }
    const double* Block(int count) {
        blocks.emplace_back();
        for (int i = 0; i < count; ++i) {
            // The quarter is exact in binary and sets block values apart from single doubles,
            // which end in .5. Starting from next = 1, a block of two holds 1.25 and 2.25.
            blocks.back().push_back(next++ + 0.25);
        }
        return blocks.back().data();
    }
};

// A null text equals an empty one, so a record packed from a null pointer still matches if it is
// read back as empty text.
inline bool SameText(const char* a, const char* b) {
    return std::strcmp(a == nullptr ? "" : a, b == nullptr ? "" : b) == 0;
}
inline bool SameTexts(int count, const char* const* a, const char* const* b) {
    // With a count below 1 neither list is touched, so both may be null.
    for (int i = 0; i < count; ++i) {
        if (!SameText(a[i], b[i])) {
            return false;
        }
    }
    return true;
}
inline bool SameDoubles(int count, const double* a, const double* b) {
    // The bits are compared, not the numbers: a NaN equals its own copy, while 0.0 and -0.0
    // differ. The count is tested first because the pointers may be null for an empty block.
    return count <= 0 || std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(count)) == 0;
}

// The length comes back in bytes, whereas WriteDoubles takes a number of doubles; the block fields
// below convert between the two.
bool ReadDoubles(QzDataReader& reader, const double*& values, int& byteLength);
bool WriteDoubles(QzDataWriter& writer, const double* values, int count);

// A fixed-width number, flag or fixed array; offset is its place in a fixed-size record.
template <class R, class T>
struct Number {
    T R::*member;
    std::uint32_t offset = 0;

    bool Read(QzDataReader& reader, R& record) const {
        // The bytes pass through a local buffer, so when the reader runs short the record's field
        // keeps its old value.
        std::uint8_t bytes[Wire<T>::kSize];
        return reader.ReadRaw(bytes, sizeof bytes) && Wire<T>::Get(bytes, record.*member);
    }
    bool Write(QzDataWriter& writer, const R& record) const {
        std::uint8_t bytes[Wire<T>::kSize];
        Wire<T>::Put(bytes, record.*member);
        return writer.WriteRaw(bytes, sizeof bytes);
    }
    bool Equal(const R& a, const R& b) const {
        // This is a bitwise comparison too, which also covers fixed arrays in one call.
        return std::memcmp(&(a.*member), &(b.*member), sizeof(T)) == 0;
    }
    void Sample(R& record, SampleArena& arena) const {
        if constexpr (std::is_array_v<T>) {
            for (auto& element : record.*member) {
                SampleOne(element, arena);
            }
        } else {
            SampleOne(record.*member, arena);
        }
    }
    template <class E>
    static void SampleOne(E& element, SampleArena& arena) {
        if constexpr (std::is_same_v<E, bool>) {
            // Odd counter values give true and even ones false, so two flags sampled one after the
            // other differ.
            element = arena.next++ % 2 == 1;
        } else if constexpr (std::is_same_v<E, double>) {
            // The half is exact in binary, so the value survives packing unchanged.
            element = arena.next++ + 0.5;
        } else if constexpr (!std::is_enum_v<E>) {
            element = static_cast<E>(arena.next++);
        }
    }
};

template <class R>
struct String {
    const char* R::*member;
    bool Read(QzDataReader& reader, R& record) const { return reader.ReadString(record.*member); }
    bool Write(QzDataWriter& writer, const R& record) const {
        return writer.WriteString(record.*member);
    }
    bool Equal(const R& a, const R& b) const { return SameText(a.*member, b.*member); }
    void Sample(R& record, SampleArena& arena) const { record.*member = arena.String(); }
};

template <class R>
struct WideString {
    const char16_t* R::*member;
    bool Read(QzDataReader& reader, R& record) const { return reader.ReadString(record.*member); }
    bool Write(QzDataWriter& writer, const R& record) const {
        return writer.WriteString(record.*member);
    }
    bool Equal(const R& a, const R& b) const {
        // Null is replaced by empty text before the strings are built, which gives the same rule
        // as SameText.
        const std::u16string left = a.*member == nullptr ? u"" : a.*member;
        const std::u16string right = b.*member == nullptr ? u"" : b.*member;
        return left == right;
    }
    // The literal holds a character outside ASCII, so the round trip covers one too. It has static
    // storage and needs no place in the arena.
    void Sample(R& record, SampleArena&) const { record.*member = u"Part\u00e91"; }
};

template <class R>
struct StringList {
    int R::*count;
    const char** R::*list;
    bool Read(QzDataReader& reader, R& record) const {
        return reader.ReadStrings(record.*count, record.*list);
    }
    bool Write(QzDataWriter& writer, const R& record) const {
        return writer.WriteStrings(record.*count, record.*list);
    }
    bool Equal(const R& a, const R& b) const {
        // The counts are compared first, so SameTexts does not run past the end of the shorter
        // list.
        return a.*count == b.*count && SameTexts(a.*count, a.*list, b.*list);
    }
    void Sample(R& record, SampleArena& arena) const {
        record.*count = 2;
        record.*list = arena.List(2);
    }
};

// Two lists that share one count: the count is written in front of both, and a second count
// that differs from the first is refused.
template <class R>
struct SharedCountLists {
    int R::*count;
    const char** R::*first;
    const char** R::*second;
    bool Read(QzDataReader& reader, R& record) const {
        // The second count goes into a local variable so that it can be checked against the first
        // instead of replacing it.
        int secondCount = 0;
        // Counts below 1 all mean an empty list, so 0 and -1 agree, whereas 2 and 3 are refused.
        return reader.ReadStrings(record.*count, record.*first) &&
               reader.ReadStrings(secondCount, record.*second) &&
               (secondCount == record.*count || (secondCount < 1 && record.*count < 1));
    }
    bool Write(QzDataWriter& writer, const R& record) const {
        return writer.WriteStrings(record.*count, record.*first) &&
               writer.WriteStrings(record.*count, record.*second);
    }
    bool Equal(const R& a, const R& b) const {
        return a.*count == b.*count && SameTexts(a.*count, a.*first, b.*first) &&
               SameTexts(a.*count, a.*second, b.*second);
    }
    void Sample(R& record, SampleArena& arena) const {
        record.*count = 2;
        record.*first = arena.List(2);
        record.*second = arena.List(2);
    }
};

// A list of a fixed number of entries: written with that count, refused when it holds fewer.
template <class R, std::size_t N>
struct FixedStringList {
    const char* (R::*entries)[N];
    bool Read(QzDataReader& reader, R& record) const {
        int count = 0;
        const char** list = nullptr;
        // Extra entries are accepted and dropped: with N = 3 a list of five keeps its first three,
        // and packing the record again writes three.
        if (!reader.ReadStrings(count, list) || count < static_cast<int>(N)) {
            return false;
        }
        for (std::size_t i = 0; i < N; ++i) {
            (record.*entries)[i] = list[i];
        }
        return true;
    }
    bool Write(QzDataWriter& writer, const R& record) const {
        return writer.WriteStrings(static_cast<int>(N), record.*entries);
    }
    bool Equal(const R& a, const R& b) const {
        return SameTexts(static_cast<int>(N), a.*entries, b.*entries);
    }
    void Sample(R& record, SampleArena& arena) const {
        for (auto& entry : record.*entries) {
            entry = arena.String();
        }
    }
};

// A length-prefixed block of doubles whose count is its length divided by 8.
template <class R>
struct DoubleBlock {
    int R::*count;
    const double* R::*values;
    bool Read(QzDataReader& reader, R& record) const {
        int length = 0;
        const bool read = ReadDoubles(reader, record.*values, length);
        // The prefix counts bytes, so 24 gives three doubles. A failed read sets the count to 0,
        // so the record does not keep a count for values it did not get.
        record.*count = read ? length / 8 : 0;
        return read;
    }
    bool Write(QzDataWriter& writer, const R& record) const {
        return WriteDoubles(writer, record.*values, record.*count);
    }
    bool Equal(const R& a, const R& b) const {
        return a.*count == b.*count && SameDoubles(a.*count, a.*values, b.*values);
    }
    void Sample(R& record, SampleArena& arena) const {
        record.*count = 2;
        record.*values = arena.Block(2);
    }
};

// A block of doubles with perElement doubles for each entry counted by a field read before it:
// refused unless its length holds exactly that many elements (integer division), so a negative
// count is refused too.
template <class R>
struct TiedDoubleBlock {
    int R::*count;
    const double* R::*values;
    int perElement;
    bool Read(QzDataReader& reader, R& record) const {
        int length = 0;
        // With three doubles per element and a count of 2, the length 48 gives 48 / 24 = 2 and
        // passes; 24 gives 1 and is refused. The count must already have been read, so its field
        // has to stand earlier in the layout.
        return ReadDoubles(reader, record.*values, length) &&
               length / (8 * perElement) == record.*count;
    }
    bool Write(QzDataWriter& writer, const R& record) const {
        // A negative count is clamped to 0 and written as an empty block.
        return WriteDoubles(writer, record.*values, std::max(record.*count, 0) * perElement);
    }
    bool Equal(const R& a, const R& b) const {
        // The counts themselves are not compared here. The count's own field does that, and
        // because it stands earlier in the layout a difference ends the comparison before b's
        // block is read.
        return SameDoubles(std::max(a.*count, 0) * perElement, a.*values, b.*values);
    }
    void Sample(R& record, SampleArena& arena) const {
        // The block is sized by the count already sampled, so here too the count's field must come
        // first.
        record.*values = arena.Block(std::max(record.*count, 0) * perElement);
    }
};

// This and the functions below let a layout name members without spelling out the field types,
// which are deduced from the member pointers. The offset matters in fixed layouts alone; variable
// ones leave it at 0.
template <class R, class T>
Number<R, T> Num(T R::*member, std::uint32_t offset = 0) {
    return {member, offset};
}
template <class R>
String<R> Str(const char* R::*member) {
    return {member};
}
template <class R>
WideString<R> Wide(const char16_t* R::*member) {
    return {member};
}
template <class R>
StringList<R> List(int R::*count, const char** R::*list) {
    return {count, list};
}
template <class R>
SharedCountLists<R> SharedLists(int R::*count, const char** R::*first, const char** R::*second) {
    return {count, first, second};
}
template <class R, std::size_t N>
FixedStringList<R, N> FixedList(const char* (R::*entries)[N]) {
    return {entries};
}
template <class R>
DoubleBlock<R> Block(int R::*count, const double* R::*values) {
    return {count, values};
}
template <class R>
TiedDoubleBlock<R> TiedBlock(int R::*count, const double* R::*values, int perElement) {
    return {count, values, perElement};
}

// A record whose bytes are the whole record at fixed offsets, reserved bytes 0.
template <std::uint32_t Size, class... Fields>
struct FixedLayout {
    static constexpr std::uint32_t kSize = Size;
    std::tuple<Fields...> fields;
};
// A record whose fields follow one another with no gaps.
template <class... Fields>
struct VariableLayout {
    // Zero marks a record of variable size in the catalog.
    static constexpr std::uint32_t kSize = 0;
    std::tuple<Fields...> fields;
};

template <class R>
auto HeadFields() {
    // The head takes 12 bytes in a _params record and 8 in a _results record, so a fixed record's
    // own fields start at 12 or 8. The Number types are written out because &R::operation is a
    // pointer to a member of the base, from which Num would deduce the base instead of R.
    if constexpr (std::is_base_of_v<QzParamsHead, R>) {
        return std::make_tuple(Number<R, QzWebAPI_ID>{&R::operation, 0},
                               Number<R, std::uint32_t>{&R::requestId, 4},
                               Number<R, std::uint32_t>{&R::userId, 8});
    } else {
        return std::make_tuple(Number<R, QzWebAPI_ID>{&R::operation, 0},
                               Number<R, std::uint32_t>{&R::requestId, 4});
    }
}

template <std::uint32_t Size, class R, class... Fields>
auto Fixed(Fields... fields) {
    // The head fields are put in front of the record's own, so a layout lists just what follows
    // the head. R has to be given explicitly because the head depends on it.
    return std::apply(
        [&](auto... head) {
            return FixedLayout<Size, decltype(head)..., Fields...>{{head..., fields...}};
        },
        HeadFields<R>());
}
template <class R, class... Fields>
auto Variable(Fields... fields) {
    return std::apply(
        [&](auto... head) {
            return VariableLayout<decltype(head)..., Fields...>{{head..., fields...}};
        },
        HeadFields<R>());
}

template <class R, std::uint32_t Size, class... Fields>
bool ParseWith(QzDataReader& reader, R& record, const FixedLayout<Size, Fields...>& layout) {
    // Parsing starts at the first byte whatever was read before, so one reader can be parsed
    // repeatedly.
    reader.ResetReadIndex();
    std::uint8_t bytes[Size];
    // The null test must precede the call to Size. The size has to match exactly, so a longer
    // buffer is refused as well as a shorter one.
    if (reader.Data() == nullptr || reader.Data()->Size() != Size || !reader.ReadRaw(bytes, Size)) {
        return false;
    }
    // The fold stops at the first refused field, and the fields before it are already filled in,
    // so the record is not to be used after a false. Bytes between the fields are not looked at.
    return std::apply(
        [&](const auto&... field) {
            return (Wire<std::remove_reference_t<decltype(record.*field.member)>>::Get(
                        bytes + field.offset, record.*field.member) &&
                    ...);
        },
        layout.fields);
}

template <class R, class... Fields>
bool ParseWith(QzDataReader& reader, R& record, const VariableLayout<Fields...>& layout) {
    reader.ResetReadIndex();
    // The fold over && runs from left to right: each field starts where the previous one ended,
    // and the first failure stops the reading. The order in the layout is therefore the wire
    // format.
    return std::apply([&](const auto&... field) { return (field.Read(reader, record) && ...); },
                      layout.fields);
}

template <class R, std::uint32_t Size, class... Fields>
QzData* PackageWith(QzEndpoint source, const R& record,
                    const FixedLayout<Size, Fields...>& layout) {
    // The buffer starts as zeros, so bytes that no field covers go out as 0 and equal records give
    // equal bytes.
    std::uint8_t bytes[Size] = {};
    std::apply(
        [&](const auto&... field) {
            (Wire<std::remove_cvref_t<decltype(record.*field.member)>>::Put(bytes + field.offset,
                                                                            record.*field.member),
             ...);
        },
        layout.fields);
    return new QzData(source, Size, bytes);
}

template <class R, class... Fields>
QzData* PackageWith(QzEndpoint source, const R& record, const VariableLayout<Fields...>& layout) {
    QzDataWriter writer;
    const bool written = std::apply(
        [&](const auto&... field) { return (field.Write(writer, record) && ...); }, layout.fields);
    // A failed write stops the remaining ones and gives null instead of a partly filled buffer.
    return written ? writer.MakeData(source) : nullptr;
}

template <class R, class Layout>
bool EqualWith(const R& a, const R& b, const Layout& layout) {
    return std::apply([&](const auto&... field) { return (field.Equal(a, b) && ...); },
                      layout.fields);
}

template <class R, class Layout>
void SampleWith(R& record, SampleArena& arena, const Layout& layout) {
    // The comma fold runs in layout order, which is what lets a tied block use the count sampled
    // before it.
    std::apply([&](const auto&... field) { (field.Sample(record, arena), ...); }, layout.fields);
    record.operation = R::kOperation;
}

}  // namespace qzrecord
