// QzData, the unit of transfer of the request channel: a channel number, the target and source
// endpoints of the data channel and an owned byte buffer, with its hexadecimal text form.
// FromString answers null for text that is not an even run of hexadecimal digits.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The id of a data-channel endpoint; 0 is none, and every record the library builds has 0.
using QzEndpoint = std::uint64_t;

// Two upper-case hexadecimal digits per byte, high digit first, no separators.
VARNHOLT_API std::string HexEncode(const void* bytes, std::size_t count);

// Copies are deep: no two records ever share a buffer. The size is 32 bits, as on every wire
// form, so a buffer can never be larger than that.
class VARNHOLT_API QzData {
public:
    QzData() = default;
    // A fresh copy of size bytes; no buffer when bytes is null or size is 0.
    QzData(QzEndpoint source, std::uint32_t size, const void* bytes);
    virtual ~QzData() = default;

    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    // Null exactly when the size is 0.
    const std::uint8_t* Data() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    QzEndpoint SourceWnd() const { return source_; }

    // Set by the host before it sends the record; the library leaves them 0.
    std::uint32_t Channel() const { return channel_; }
    void SetChannel(std::uint32_t channel) { channel_ = channel; }
    QzEndpoint TargetWnd() const { return target_; }
    void SetTargetWnd(QzEndpoint target) { target_ = target; }

    // The log line ":\tc-<channel>,\tid=<request id>,\tapi=<operation text>"; a buffer too
    // short for the operation id or the request id shows 0 for it.
    std::string Text() const;

    // The data bytes (not the channel or endpoints) as hexadecimal text; "" when empty.
    std::string DataString() const;
    // A new record of channel 0 with no endpoints holding the decoded bytes; null when the text
    // is shorter than 2, of odd length, holds any character that is not a hexadecimal digit or
    // would decode to more bytes than a record can hold.
    static QzData* FromString(const std::string& text);

private:
    std::uint32_t channel_ = 0;
    QzEndpoint target_ = 0;
    QzEndpoint source_ = 0;
    std::vector<std::uint8_t> bytes_;
};
