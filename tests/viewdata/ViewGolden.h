// Comparing written view folders with golden ones: engine ids renumbered in order of
// appearance, buffers compared word by word with floats to 1e-6. Failures are test failures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <initializer_list>
#include <string>

namespace vt {

// Engine ids and process counters differ from run to run: each distinct uuid (also where a
// node names its PMI nodes) becomes 1000, 1001, ..., each object id keeps its prefix with a number
// in order of appearance, and each record id (minus a kernel tag) becomes -1, -2, ... The scan is
// written out by hand: std::regex draws false uninitialised-use warnings from GCC under ASan.
inline std::size_t DigitsAt(const std::string& text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    return end - at;
}

inline bool IsLowerOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The length of an object id ([a-z][a-z0-9]*_digits) at the position, or 0.
inline std::size_t ObjectIdAt(const std::string& text, std::size_t at) {
    if (at >= text.size() || text[at] < 'a' || text[at] > 'z') {
        return 0;
    }
    std::size_t end = at + 1;
    while (end < text.size() && IsLowerOrDigit(text[end])) {
        ++end;
    }
    if (end >= text.size() || text[end] != '_') {
        return 0;
    }
    const std::size_t digits = DigitsAt(text, end + 1);
    return digits == 0 ? 0 : end + 1 + digits - at;
}

// Rewrites every token that follows one of the prefixes: token(text, at) answers the token's
// length there (0 for none), replace its new text.
template <class Token, class Replace>
inline std::string RewriteAfter(const std::string& text,
                                std::initializer_list<const char*> prefixes, Token token,
                                Replace replace) {
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = 0;
        for (const char* prefix : prefixes) {
            const std::size_t size = std::strlen(prefix);
            if (text.compare(at, size, prefix) == 0 && (length = token(text, at + size)) > 0) {
                result.append(prefix);
                result.append(replace(text.substr(at + size, length)));
                at += size + length;
                break;
            }
        }
        if (length == 0) {
            result.push_back(text[at++]);
        }
    }
    return result;
}

// Digits closed by a quote.
inline std::size_t QuotedDigitsAt(const std::string& text, std::size_t at) {
    const std::size_t digits = DigitsAt(text, at);
    return digits > 0 && at + digits < text.size() && text[at + digits] == '"' ? digits : 0;
}

inline std::string RenumberIds(const std::string& scene) {
    std::map<std::string, std::string> uuids;
    const auto uuid = [&](const std::string& id) {
        return uuids.try_emplace(id, std::to_string(1000 + uuids.size())).first->second;
    };
    std::string out = RewriteAfter(
        scene,
        {"\"uuid\": \"", "\"geometry\": \"", "\"material\": \"", "\"node\": \"", "\"font\": \""},
        QuotedDigitsAt, uuid);
    // A node names its PMI nodes by their uuids: the same numbers as those nodes get.
    const auto pmiList = [](const std::string& text, std::size_t at) {
        const std::size_t close = text.find(']', at);
        return close == std::string::npos ? std::size_t{0} : close - at;
    };
    out = RewriteAfter(out, {"\"pmiIds\": ["}, pmiList, [&](const std::string& list) {
        return RewriteAfter(list, {"\""}, QuotedDigitsAt, uuid);
    });
    std::map<std::string, std::string> objectIds;
    std::map<std::string, int> perPrefix;
    out = RewriteAfter(out, {"\"objectId\": \""}, ObjectIdAt, [&](const std::string& id) {
        const auto found = objectIds.find(id);
        if (found != objectIds.end()) {
            return found->second;
        }
        const std::string prefix = id.substr(0, id.find('_') + 1);
        return objectIds.emplace(id, prefix + std::to_string(++perPrefix[prefix])).first->second;
    });
    // Face and edge records carry minus their kernel tags.
    std::map<std::string, std::string> tags;
    out = RewriteAfter(out, {"\"id\": -"}, DigitsAt, [&](const std::string& tag) {
        return tags.try_emplace(tag, std::to_string(tags.size() + 1)).first->second;
    });
    return RewriteAfter(out, {"Body_"}, DigitsAt, [](const std::string&) { return "1"; });
}

// Word by word: the same bits, or two normal floats within 1e-6 (indices compare exactly).
inline void ExpectSameBuffer(const std::string& actual, const std::string& golden) {
    ASSERT_EQ(actual.size(), golden.size());
    int differing = 0;
    for (std::size_t at = 0; at + 4 <= actual.size(); at += 4) {
        float a = 0, b = 0;
        std::memcpy(&a, actual.data() + at, 4);
        std::memcpy(&b, golden.data() + at, 4);
        const bool same = std::memcmp(actual.data() + at, golden.data() + at, 4) == 0 ||
                          (std::isnormal(a) && std::isnormal(b) &&
                           std::abs(a - b) <= 1e-6 * std::max(1.0f, std::abs(b)));
        if (!same && ++differing <= 5) {
            ADD_FAILURE() << "geom.bin differs at byte " << at << ": " << a << " against " << b;
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace vt
