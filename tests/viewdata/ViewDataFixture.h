// The view-data tests' engine: started for user 1 from a start directory of the test's own,
// with the process's current directory moved elsewhere afterwards, so that a test sees which
// of the two a relative view-data directory lands in. Failures to set up fail the test.
#pragma once

#include "kernel/QzEngineConfig.h"
#include "kernel/QzModeler.h"
#include "support/EngineHome.h"
#include "support/LogLines.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace vt {

class ViewDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(start_.path());
        ASSERT_TRUE(StartEngineAndSettle(1));
        ASSERT_NE(QzModeler::ActiveModelDoc(1), nullptr);
        std::filesystem::current_path(elsewhere_.path());
    }
    void TearDown() override {
        QzModeler::StopEngine(0);
        std::filesystem::current_path(previous_);
    }

    QzModelDoc* Document() const { return QzModeler::ActiveModelDoc(1); }
    static nlohmann::json ReadScene(const std::filesystem::path& directory) {
        return nlohmann::json::parse(TempDirectory::readFile(directory / "0" / "model.js"));
    }
    static bool Empty(const std::filesystem::path& folder) {
        return std::filesystem::is_empty(folder);
    }

    EngineHome home_;
    TempDirectory start_;
    TempDirectory elsewhere_;
    TempDirectory views_;
    std::filesystem::path previous_;
};

}  // namespace vt
