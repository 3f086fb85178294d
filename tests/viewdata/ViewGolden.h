// Comparing written view folders with golden ones: engine ids renumbered in order of
// appearance, buffers compared word by word with floats to 1e-6. Failures are test failures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <regex>
#include <string>

namespace vt {

// Engine ids and process counters differ from run to run: each distinct uuid (also where a
// node names its PMI nodes) becomes 1000, 1001, ..., each object id keeps its prefix with a number
// in order of appearance, and each record id (minus a kernel tag) becomes -1, -2, ... Rewrites the
// last group of each match of the pattern, keeping the rest of the text.
template <class Replace>
inline std::string RewriteLastGroup(const std::string& text, const std::regex& pattern,
                                    Replace replace) {
    std::string result;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const auto& group = (*it)[it->size() - 1];
        result.append(last, group.first);
        result.append(replace(*it));
        last = group.second;
    }
    result.append(last, text.cend());
    return result;
}

inline std::string RenumberIds(const std::string& scene) {
    std::map<std::string, std::string> uuids;
    std::string out = RewriteLastGroup(
        scene, std::regex(R"re("(uuid|geometry|material|node|font)": "(\d+)")re"),
        [&](const std::smatch& m) {
            return uuids.try_emplace(m[2].str(), std::to_string(1000 + uuids.size())).first->second;
        });
    // A node names its PMI nodes by their uuids: the same numbers as those nodes get.
    out = RewriteLastGroup(
        out, std::regex(R"re("pmiIds": \[([^\]]*)\])re"), [&](const std::smatch& m) {
            return RewriteLastGroup(
                m[1].str(), std::regex(R"re("(\d+)")re"), [&](const std::smatch& id) {
                    return uuids.try_emplace(id[1].str(), std::to_string(1000 + uuids.size()))
                        .first->second;
                });
        });
    std::map<std::string, std::string> objectIds;
    std::map<std::string, int> perPrefix;
    out = RewriteLastGroup(out, std::regex(R"re("objectId": "([a-z][a-z0-9]*_\d+))re"),
                           [&](const std::smatch& m) {
                               const std::string id = m[1].str();
                               const std::string prefix = id.substr(0, id.find('_') + 1);
                               const auto found = objectIds.find(id);
                               if (found != objectIds.end()) {
                                   return found->second;
                               }
                               std::string renumbered = prefix;
                               renumbered.append(std::to_string(++perPrefix[prefix]));
                               return objectIds.emplace(id, renumbered).first->second;
                           });
    // Face and edge records carry minus their kernel tags.
    std::map<std::string, std::string> tags;
    out = RewriteLastGroup(out, std::regex(R"re("id": -(\d+))re"), [&](const std::smatch& m) {
        return tags.try_emplace(m[1].str(), std::to_string(tags.size() + 1)).first->second;
    });
    return std::regex_replace(out, std::regex(R"(Body_\d+)"), "Body_1");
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
