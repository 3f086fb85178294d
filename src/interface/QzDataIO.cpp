// The field writer and the bounds-checked field reader of request buffers. Reads that run
// past the end answer false; writes past the 32-bit size of a record answer false.
#include "interface/QzDataIO.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

// The sum is taken in 64 bits and so cannot wrap: with 4294967290 bytes held, 5 more still fit and
// 6 are refused.
bool QzDataWriter::Fits(std::uint64_t more) const {
    return bytes_.size() + more <= std::numeric_limits<std::uint32_t>::max();
}

bool QzDataWriter::WriteRaw(const void* bytes, std::uint32_t size) {
    if (!Fits(size)) {
        return false;
    }
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    bytes_.insert(bytes_.end(), in, in + size);
    return true;
}

bool QzDataWriter::WriteBuffer(const void* bytes, std::uint32_t size) {
    // A null pointer overrides the size given, so that the length field agrees with the absent
    // bytes.
    if (bytes == nullptr) {
        size = 0;
    }
    // Length field and bytes are checked as one, so a refusal leaves no length without its block.
    // The 64-bit 4 keeps the sum from wrapping for sizes near the 32-bit limit.
    if (!Fits(std::uint64_t{4} + size)) {
        return false;
    }
    WriteNumber(size);
    return size == 0 || WriteRaw(bytes, size);
}

bool QzDataWriter::WriteString(const char* text) {
    const std::size_t length = text == nullptr ? 0 : std::strlen(text);
    // This test has to come before the cast below, which would keep just the low 32 bits of a
    // longer length.
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    return WriteBuffer(text, static_cast<std::uint32_t>(length));
}

bool QzDataWriter::WriteString(const char16_t* text) {
    const std::size_t units = text == nullptr ? 0 : std::char_traits<char16_t>::length(text);
    // Room for the whole string is checked here, which is why the writes below can ignore their
    // answers. Three units need 4 + 6 = 10 bytes.
    if (!Fits(std::uint64_t{4} + 2 * std::uint64_t{units})) {
        return false;
    }
    WriteNumber(static_cast<std::uint32_t>(2 * units));
    for (std::size_t i = 0; i < units; ++i) {
        WriteNumber(static_cast<std::uint16_t>(text[i]));
    }
    return true;
}

bool QzDataWriter::WriteStrings(int count, const char* const* list) {
    // A count of 0 or less is still written, and the loop then adds nothing; ReadStrings accepts
    // such a count too.
    if (!WriteNumber(static_cast<std::int32_t>(count))) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // A null list writes an empty string per entry, so the entries still match the count. A
        // refusal here leaves the count and the earlier entries in the writer.
        if (!WriteString(list == nullptr ? nullptr : list[i])) {
            return false;
        }
    }
    return true;
}

QzData* QzDataWriter::MakeData(QzEndpoint source) const {
    if (bytes_.empty()) {
        return nullptr;
    }
    return new QzData(source, static_cast<std::uint32_t>(bytes_.size()), bytes_.data());
}

QzDataReader::QzDataReader(const QzData* data, bool ownsData) : data_(data), ownsData_(ownsData) {}

QzDataReader::QzDataReader(QzDataReader&& other) noexcept
    : data_(other.data_),
      readIndex_(other.readIndex_),
      ownsData_(other.ownsData_),
      chunks_(std::move(other.chunks_)),
      chunkUsed_(other.chunkUsed_),
      chunkSize_(other.chunkSize_),
      lists_(std::move(other.lists_)) {
    // The moved-from reader gives up the record, so that it is deleted once, by its new owner.
    other.data_ = nullptr;
    other.ownsData_ = false;
    other.chunkSize_ = other.chunkUsed_ = 0;
}

QzDataReader::~QzDataReader() {
    if (ownsData_) {
        delete data_;
    }
}

std::uint32_t QzDataReader::Remaining() const {
    const std::uint32_t size = data_ == nullptr ? 0 : data_->Size();
    return size - readIndex_;
}

bool QzDataReader::ReadRaw(void* out, std::uint32_t size) {
    // Comparing with the remainder, instead of adding the size to the index, keeps a huge size
    // from wrapping past the check.
    if (Remaining() < size) {
        return false;
    }
    // With nothing to copy, Data() may be null, and memcpy must not be given a null pointer.
    if (size != 0) {
        std::memcpy(out, data_->Data() + readIndex_, size);
    }
    readIndex_ += size;
    return true;
}

bool QzDataReader::ReadBuffer(const char*& out, int& size) {
    out = nullptr;
    size = 0;
    std::int32_t length = 0;
    if (!ReadNumber(length)) {
        return false;
    }
    size = length;
    if (length == 0) {
        return true;
    }
    // The sign is tested first, because -1 cast to unsigned would read as 4294967295.
    if (length < 0 || Remaining() < static_cast<std::uint32_t>(length)) {
        return false;
    }
    // Length 4 takes 6 bytes and length 5 takes 8. The terminating zeros need no write, since
    // chunks are zero-filled and no part of one is handed out twice.
    const std::size_t padded = static_cast<std::size_t>(length) + 2 + (length & 1);
    char* block = AllocateBlock(padded);
    ReadRaw(block, static_cast<std::uint32_t>(length));
    out = block;
    return true;
}

char* QzDataReader::AllocateBlock(std::size_t size) {
    // Every block starts aligned for any number type, so blocks of doubles can be read in place.
    constexpr std::size_t kAlign = alignof(std::max_align_t);
    // Rounds up to a multiple of kAlign: where that is 16, a request of 17 takes 32 bytes. Keeping
    // chunkUsed_ a multiple is what aligns the next block.
    const std::size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
    if (chunks_.empty() || chunkSize_ - chunkUsed_ < rounded) {
        constexpr std::size_t kChunk = 4096;
        // A block above 1024 bytes gets a chunk of exactly its size, which is full at once; a
        // smaller one opens a chunk of 4096. Space left in the previous chunk is given up, as
        // blocks are carved from the last chunk.
        chunkSize_ = rounded > kChunk / 4 ? rounded : kChunk;
        // When the vector grows it moves the pointers, not the memory behind them, so blocks
        // handed out earlier stay where they are.
        chunks_.push_back(std::make_unique<char[]>(chunkSize_));  // zero-filled
        chunkUsed_ = 0;
    }
    char* block = chunks_.back().get() + chunkUsed_;
    chunkUsed_ += rounded;
    return block;
}

bool QzDataReader::ReadString(const char*& out) {
    int size = 0;
    return ReadBuffer(out, size);
}

bool QzDataReader::ReadString(const char16_t*& out) {
    out = nullptr;
    const char* block = nullptr;
    int size = 0;
    if (!ReadBuffer(block, size)) {
        return false;
    }
    if (block == nullptr) {
        return true;
    }
    // The cast is allowed because the block lies in the reader's own writable, aligned memory, not
    // in the record.
    auto* units = reinterpret_cast<char16_t*>(const_cast<char*>(block));
    for (int i = 0; i < size / 2; ++i) {
        units[i] = static_cast<char16_t>(FromLittleEndian(static_cast<std::uint16_t>(units[i])));
    }
    out = units;
    return true;
}

bool QzDataReader::ReadStrings(int& count, const char**& list) {
    list = nullptr;
    count = 0;
    std::int32_t wireCount = 0;
    if (!ReadNumber(wireCount)) {
        return false;
    }
    count = wireCount;
    if (wireCount < 1) {
        return true;
    }
    // Each string needs at least its 4-byte length, so 40 remaining bytes admit 10 entries and 11
    // are refused.
    if (static_cast<std::uint32_t>(wireCount) > Remaining() / 4) {
        return false;
    }
    auto entries = std::make_unique<const char*[]>(static_cast<std::size_t>(wireCount));
    list = entries.get();
    // The list is handed to the reader before the entries are read, so it is freed with the reader
    // even when an entry fails. Moving the owner does not change the address in list.
    lists_.push_back(std::move(entries));
    for (int i = 0; i < wireCount; ++i) {
        int size = 0;
        if (!ReadBuffer(list[i], size)) {
            return false;
        }
    }
    return true;
}
