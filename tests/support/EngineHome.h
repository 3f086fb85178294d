// A temporary engine home for system tests: a private folder that stands for the library's
// folder (the engine reads and writes "Varnholt.ini" there) and holds the process log.
// Folder creation failure throws, which fails the test that asked for it.
#pragma once

#include "kernel/QzEngineConfig.h"
#include "kernel/QzModeler.h"
#include "support/LogLines.h"
#include "support/TempDirectory.h"

#include "QzModel/QzModelLibrary.h"

#include "zRCommonBase/zRLogger.h"

#include <filesystem>
#include <string>

namespace vt {

class EngineHome {
public:
    EngineHome() {
        QzEngineConfig::SetConfigFolderForTesting(folder_.path().string());
        // The process log opens once per process; the first home of the process keeps it. When
        // that home's folder is gone (several tests in one process), the log moves here.
        zRLogger& log = zRLogger::ProcessLog();
        if (log.IsOpen() && !std::filesystem::exists(log.GetPath()))
            log.Close();
        if (!log.IsOpen())
            log.Open((folder_.path() / "engine.log").string());
    }
    ~EngineHome() {
        QzEngineConfig::SetConfigFolderForTesting("");
        RemoveKernelJournal();
    }
    EngineHome(const EngineHome&) = delete;
    EngineHome& operator=(const EngineHome&) = delete;

    const TempDirectory& folder() const { return folder_; }
    std::filesystem::path iniPath() const { return folder_ / "Varnholt.ini"; }
    void writeIni(const std::string& text) const { folder_.writeFile("Varnholt.ini", text); }
    // Everything the process log holds so far.
    static std::string logText() {
        return TempDirectory::readFile(zRLogger::ProcessLog().GetPath());
    }

    // An engine start names its kernel journal beside the test program; the test's home takes
    // it away again.
    static void RemoveKernelJournal() {
        const std::string journal = QzModeler::KernelJournalPath();
        if (journal.empty())
            return;
        CloseQzModelLog();
        std::error_code ignored;
        std::filesystem::remove(journal, ignored);
    }

private:
    TempDirectory folder_;
};

// Starts the engine for user (web mode) and waits for the clean-up pass the start runs at once
// on the timer's thread: that pass reads the entity registry under ApiMutex, so a test that then
// makes or reads entities directly, without the lock, must not overlap it. False when either
// fails.
inline bool StartEngineAndSettle(int user) {
    LogCursor cursor;
    return QzModeler::StartEngine(user, true) &&
           WaitUntil([&] { return cursor.Saw("QzWeb_CleanUp: End."); });
}

}  // namespace vt
