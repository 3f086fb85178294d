// QzDataWriter builds the bytes of a QzData field by field and QzDataReader walks them. Every
// read checks the remaining bytes first and answers false with null or 0 out-values; a writer
// refuses (false) to grow past the 32-bit size of a record.
#pragma once

#include "Varnholt/VarnholtExport.h"
#include "interface/QzData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

// The wire is little-endian whatever the host; these swap on a big-endian host only.
template <class T>
T FromLittleEndian(T value) {
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
        auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
        std::reverse(bytes.begin(), bytes.end());
        return std::bit_cast<T>(bytes);
    }
    return value;
}
template <class T>
T ToLittleEndian(T value) {
    return FromLittleEndian(value);
}

class VARNHOLT_API QzDataWriter {
public:
    QzDataWriter() = default;
    QzDataWriter(QzDataWriter&&) = default;
    QzDataWriter& operator=(QzDataWriter&&) = default;
    virtual ~QzDataWriter() = default;

    // The 32-bit size, then the bytes when size is not 0.
    bool WriteBuffer(const void* bytes, std::uint32_t size);
    // Length strlen (0 for null), then the characters without a terminator.
    bool WriteString(const char* text);
    // Length in bytes (two per code unit, 0 for null), then the UTF-16LE code units.
    bool WriteString(const char16_t* text);
    // The count, then list[0] to list[count - 1] as by WriteString when count is at least 1.
    bool WriteStrings(int count, const char* const* list);
    // The bytes as they are, with no length.
    bool WriteRaw(const void* bytes, std::uint32_t size);
    // One number little-endian, with no length.
    template <class T>
    bool WriteNumber(T value) {
        const T wire = ToLittleEndian(value);
        return WriteRaw(&wire, sizeof wire);
    }

    // Null when nothing has been written; otherwise a new record (the caller owns it) holding a
    // copy of the bytes so far. The writer keeps its bytes.
    QzData* MakeData(QzEndpoint source) const;
    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }

private:
    bool Fits(std::uint64_t more) const;

    std::vector<std::uint8_t> bytes_;
};

// Everything a reader hands out (blocks, strings, lists and the strings in them) stays valid
// until the reader is destroyed and is freed by it. The reader is move-only.
class VARNHOLT_API QzDataReader {
public:
    // With ownsData the reader deletes the record in its destructor.
    QzDataReader(const QzData* data, bool ownsData);
    QzDataReader(QzDataReader&& other) noexcept;
    QzDataReader& operator=(QzDataReader&&) = delete;
    QzDataReader(const QzDataReader&) = delete;
    QzDataReader& operator=(const QzDataReader&) = delete;
    virtual ~QzDataReader();

    void ResetReadIndex() { readIndex_ = 0; }
    std::uint32_t ReadIndex() const { return readIndex_; }
    std::uint32_t Remaining() const;
    const QzData* Data() const { return data_; }

    // Copies size bytes and advances; false and nothing read when fewer remain.
    bool ReadRaw(void* out, std::uint32_t size);
    // One little-endian number.
    template <class T>
    bool ReadNumber(T& out) {
        T wire{};
        if (!ReadRaw(&wire, sizeof wire)) {
            return false;
        }
        out = FromLittleEndian(wire);
        return true;
    }
    // A length-prefixed block, followed in memory by two zero bytes (three for an odd length,
    // so that it ends as a UTF-16 string too). Length 0 gives true with a null block. A length
    // that runs past the end gives false; the read index then stays after the length field.
    bool ReadBuffer(const char*& out, int& size);
    bool ReadString(const char*& out);
    // The block seen as UTF-16 code units, zero-terminated.
    bool ReadString(const char16_t*& out);
    // A count, then that many strings. A count below 1 gives true with a null list; a count
    // that the remaining bytes cannot hold (4 bytes an entry at least) is refused before
    // anything is allocated. Entries not read stay null.
    bool ReadStrings(int& count, const char**& list);

private:
    // Zero-filled memory for one handed-out block, carved from chunks that the reader owns so
    // that a record of many short strings costs a few allocations, not one per string.
    char* AllocateBlock(std::size_t size);

    const QzData* data_;
    std::uint32_t readIndex_ = 0;
    bool ownsData_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t chunkUsed_ = 0;
    std::size_t chunkSize_ = 0;
    std::vector<std::unique_ptr<const char*[]>> lists_;
};
