// The buffer of the request channel and its hexadecimal text form. Decoding refuses malformed
// text with null; the log line never fails.
#include "interface/QzData.h"

#include "interface/QzDataIO.h"
#include "interface/QzWebAPI.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Upper and lower case both decode, so 'c' and 'C' each give 12. The -1 for any other character
// lets FromString test a digit by its sign.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::string HexEncode(const void* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    std::string text;
    text.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // The high four bits go first: byte 0x3F becomes '3' at 2 * i and 'F' right after it.
        text[2 * i] = kDigits[in[i] >> 4];
        text[2 * i + 1] = kDigits[in[i] & 0x0F];
    }
    return text;
}

QzData::QzData(QzEndpoint source, std::uint32_t size, const void* bytes) : source_(source) {
    if (bytes != nullptr && size != 0) {
        const auto* in = static_cast<const std::uint8_t*>(bytes);
        bytes_.assign(in, in + size);
    }
}

std::string QzData::Text() const {
    // The reader must not own the record: with true its destructor would delete this object.
    QzDataReader reader(this, false);
    std::int32_t operation = 0;
    std::uint32_t requestId = 0;
    // A failed ReadRaw leaves its target untouched, so the zeros set above are what a short buffer
    // shows.
    if (reader.ReadRaw(&operation, 4)) {
        reader.ReadRaw(&requestId, 4);
    }
    operation = FromLittleEndian(operation);
    requestId = FromLittleEndian(requestId);
    // snprintf cuts a longer line to 159 characters and a terminator.
    char line[160];
    std::snprintf(line, sizeof line, ":\tc-%d,\tid=%d,\tapi=%s", static_cast<int>(channel_),
                  static_cast<int>(requestId), GetAPIString(static_cast<QzWebAPI_ID>(operation)));
    return line;
}

std::string QzData::DataString() const {
    return HexEncode(bytes_.data(), bytes_.size());
}

QzData* QzData::FromString(const std::string& text) {
    if (text.size() < 2 || text.size() % 2 != 0 ||
        text.size() / 2 > std::numeric_limits<std::uint32_t>::max()) {
        return nullptr;
    }
    auto* record = new QzData();
    record->bytes_.resize(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            // The half-filled record is held by a plain pointer, so it has to be freed before the
            // null answer.
            delete record;
            return nullptr;
        }
        // The pair "4a" gives 4 << 4 | 10, which is 74.
        record->bytes_[i / 2] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return record;
}
