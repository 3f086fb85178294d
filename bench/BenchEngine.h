// The engine of a benchmark program: started for user 1 with its configuration and log in a
// folder of the program's own (removed at exit), and standard output sent to /dev/null while
// requests echo their names. Set-up failures surface as the benchmarked calls failing.
#pragma once

#include "kernel/QzEngineConfig.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include "QzModel/QzModelLibrary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The program's folder for the configuration and the log, removed at exit.
struct BenchFolder {
    BenchFolder()
        : path(std::filesystem::temp_directory_path() /
               ("varnholt-engine-bench-" + std::to_string(static_cast<long>(::getpid())))) {
        std::filesystem::create_directories(path);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

const BenchFolder& Folder() {
    static const BenchFolder folder;
    return folder;
}

// The engine started for user 1, with the log open in the program's folder.
class StartedEngine {
public:
    explicit StartedEngine(const char* logName) {
        QzEngineConfig::SetConfigFolderForTesting(Folder().path.string());
        OpenLogger((Folder().path / logName).c_str());
        QzModeler::StartEngine(1, true);
    }
    ~StartedEngine() {
        QzModeler::StopEngine(0);
        const std::string journal = QzModeler::KernelJournalPath();
        CloseQzModelLog();
        std::error_code ignored;
        std::filesystem::remove(journal, ignored);
        QzEngineConfig::SetConfigFolderForTesting("");
    }
    StartedEngine(const StartedEngine&) = delete;
    StartedEngine& operator=(const StartedEngine&) = delete;
};

// Sends standard output to /dev/null for its scope: the frame echoes every request's name.
class QuietStandardOutput {
public:
    QuietStandardOutput() : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int sink = ::open("/dev/null", O_WRONLY);
        ::dup2(sink, STDOUT_FILENO);
        ::close(sink);
    }
    ~QuietStandardOutput() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    int saved_;
};

}  // namespace
