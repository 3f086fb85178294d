// Cost of the request frame around an empty request (lock, channel switch, echo, active
// document and the log lines, with the log open), beside the same lock and document lookup
// done directly. Standard output goes to /dev/null while a benchmark runs.
#include "interface/QzInterfaceFrame.h"

#include "kernel/QzEngineConfig.h"
#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include "QzModel/QzModelLibrary.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

// The program's folder for the configuration and the log, removed at exit.
struct BenchFolder {
    BenchFolder()
        : path(std::filesystem::temp_directory_path() /
               ("varnholt-frame-bench-" + std::to_string(static_cast<long>(::getpid())))) {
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
    StartedEngine() {
        QzEngineConfig::SetConfigFolderForTesting(Folder().path.string());
        OpenLogger((Folder().path / "frame-bench").c_str());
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

void FramedEmptyRequest(benchmark::State& state, const QzFrameEntry& entry) {
    StartedEngine engine;
    QuietStandardOutput quiet;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunFramed(entry, 1, QzFrameOptions{}, [](QzRequestFrame& frame) {
            return frame.Document() != nullptr;
        }));
    }
}

void BM_FramedEmptyRequestStartEnd(benchmark::State& state) {
    FramedEmptyRequest(state, QzFrameOf("QzWeb_UndoRedo"));
}
BENCHMARK(BM_FramedEmptyRequestStartEnd)->Unit(benchmark::kMicrosecond);

void BM_FramedEmptyRequestBlock(benchmark::State& state) {
    FramedEmptyRequest(state, QzFrameOf("QzWeb_CreatePoint2d"));
}
BENCHMARK(BM_FramedEmptyRequestBlock)->Unit(benchmark::kMicrosecond);

// The same request on a cooperating channel's user: the switch looks up both documents.
void BM_FramedEmptyRequestOnAChannel(benchmark::State& state) {
    StartedEngine engine;
    QzModeler::SwitchActiveModelDoc(2, QzModeler::ActiveModelDoc(1));
    KernelClientChannel.store(1);
    {
        QuietStandardOutput quiet;
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                RunFramed(QzFrameOf("QzWeb_UndoRedo"), 2, QzFrameOptions{},
                          [](QzRequestFrame& frame) { return frame.Document() != nullptr; }));
        }
    }
    KernelClientChannel.store(0);
}
BENCHMARK(BM_FramedEmptyRequestOnAChannel)->Unit(benchmark::kMicrosecond);

// Without the frame: the mutex and the document lookup (with its log line) alone.
void BM_LockAndActiveDocumentDirectly(benchmark::State& state) {
    StartedEngine engine;
    for (auto _ : state) {
        std::lock_guard<std::recursive_mutex> lock(ApiMutex);
        benchmark::DoNotOptimize(QzModeler::ActiveModelDoc(1));
    }
}
BENCHMARK(BM_LockAndActiveDocumentDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace
