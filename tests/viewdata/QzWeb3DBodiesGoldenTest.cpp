// The view files of a small part (a block less a through cylinder) against the golden view
// folder that the viewer checks load: ids and uuids renumbered in order of appearance, floats to
// 1e-6 in the scene and the buffer.
#include "document/QzModelDoc.h"
#include "support/Golden.h"
#include "support/ShapeFactory.h"
#include "viewdata/QzWeb3DViewData.h"
#include "viewdata/ViewDataFixture.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>

namespace {

class QzWeb3DBodiesGoldenTest : public vt::ViewDataTest {};

// Engine ids and process counters differ from run to run: each distinct uuid becomes
// 1000, 1001, ... and each object id keeps its prefix with a number in order of appearance.
std::string RenumberIds(const std::string& scene) {
    std::map<std::string, std::string> uuids;
    std::map<std::string, std::string> objectIds;
    std::map<std::string, int> perPrefix;
    const std::regex id(R"re("(uuid|geometry|material|node|font)": "(\d+)")re");
    const std::regex objectId(R"re("objectId": "([a-z]+)_(\d+)")re");
    std::string out;
    auto rewrite = [](const std::string& text, const std::regex& pattern, auto replace) {
        std::string result;
        auto last = text.cbegin();
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
            result.append(last, (*it)[0].first);
            result += replace(*it);
            last = (*it)[0].second;
        }
        result.append(last, text.cend());
        return result;
    };
    out = rewrite(scene, id, [&](const std::smatch& m) {
        auto [found, added] = uuids.try_emplace(m[2].str(), std::to_string(1000 + uuids.size()));
        return "\"" + m[1].str() + "\": \"" + found->second + "\"";
    });
    out = rewrite(out, objectId, [&](const std::smatch& m) {
        const std::string key = m[1].str() + "_" + m[2].str();
        auto [found, added] =
            objectIds.try_emplace(key, m[1].str() + "_" + std::to_string(++perPrefix[m[1].str()]));
        if (!added) {
            --perPrefix[m[1].str()];
        }
        return "\"objectId\": \"" + found->second + "\"";
    });
    return std::regex_replace(out, std::regex(R"(Body_\d+)"), "Body_1");
}

// Word by word: the same bits, or two normal floats within 1e-6 (indices compare exactly).
void ExpectSameBuffer(const std::string& actual, const std::string& golden) {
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

TEST_F(QzWeb3DBodiesGoldenTest, BlockLessCylinderPartMatchesGoldenViewFolder) {
    ASSERT_TRUE(Document()->AddBody(vt::MakeBlockMinusCylinder()));
    ASSERT_TRUE(CreateWeb3DViewData(Document(), views_.path().c_str(), false));
    const std::string scene = vt::TempDirectory::readFile(views_.path() / "0" / "model.js");
    const std::string buffer = vt::TempDirectory::readFile(views_.path() / "0" / "geom.bin");
    vt::ExpectMatchesGolden("viewfiles/block_minus_cylinder/0/model.js", RenumberIds(scene));
    const std::filesystem::path goldenBuffer =
        vt::GoldenPath("viewfiles/block_minus_cylinder/0/geom.bin");
    if (vt::AcceptingGolden()) {
        std::ofstream(goldenBuffer, std::ios::binary | std::ios::trunc) << buffer;
        return;
    }
    ExpectSameBuffer(buffer, vt::TempDirectory::readFile(goldenBuffer));
}

}  // namespace
