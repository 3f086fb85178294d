// libFuzzer target: the request reader. The input is parsed, as bytes and through its
// hexadecimal text, as every request record; whatever parses must pack and parse again to the
// same fields and, packed once more, to the same bytes.
#include "interface/QzData.h"
#include "interface/QzRecordCatalog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void ParseAsEveryRecord(const QzData& data) {
    for (const QzRecordCodecEntry& entry : QzRecordCodecs()) {
        if (entry.checkRoundTrip(data) < 0) {
            std::abort();
        }
    }
    // The log line reads the head through a reader of its own.
    (void)data.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu) {
        return 0;
    }
    const QzData bytes(0, static_cast<std::uint32_t>(size), data);
    ParseAsEveryRecord(bytes);

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<QzData> decoded(QzData::FromString(text));
    if (decoded == nullptr) {
        return 0;
    }
    std::unique_ptr<QzData> again(QzData::FromString(decoded->DataString()));
    if (again == nullptr || again->Size() != decoded->Size() ||
        std::memcmp(again->Data(), decoded->Data(), decoded->Size()) != 0) {
        std::abort();
    }
    ParseAsEveryRecord(*decoded);
    return 0;
}
