// Directory making and the view-data refresh. Failures answer false with a log line.
#include "viewdata/QzWeb3DViewData.h"

#include "document/QzModelDoc.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"
#include "viewdata/QzWeb3DBuilder.h"
#include "zRCommonBase/zRTimer.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

// Turns a path string into existing directories and runs one timed view-data build.
// CreateDirectoryPath uses IsDirectory both to pass over prefixes already present and to give its
// final answer; CreateWeb3DViewData is independent of it and takes the document through the
// optional update before a QzWeb3DBuilder gets it.
bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool CreateDirectoryPath(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::string normalised = path;
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    if (normalised.back() != '/') {
        normalised.push_back('/');
    }
    // The search starts at index 1, so the leading slash of an absolute path gives no empty
    // prefix: "/a/b" becomes "/a/b/" and yields "/a", then "/a/b".
    for (std::size_t slash = normalised.find('/', 1); slash != std::string::npos;
         slash = normalised.find('/', slash + 1)) {
        const std::string prefix = normalised.substr(0, slash);
        // EEXIST is tolerated because another process may make the directory between the check and
        // mkdir; a plain file in the way is caught by a later step.
        if (!IsDirectory(prefix) && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return IsDirectory(normalised);
}

bool CreateWeb3DViewData(QzModelDoc* document, const char* viewDataDirectory, bool walkthrough) {
    if (viewDataDirectory == nullptr) {
        LogLine("Create 3D view data: 'null' viewDataDirectory is input!");
        return true;
    }
    LogLine(std::string("Create 3D view data: ") + viewDataDirectory);
    if (walkthrough) {
        LogLine("\tWalkthrough-update subs of doc...");
        // A document the engine no longer knows is not touched.
        if (!QzModeler::ValidEntity(document) || !document->WalkthroughUpdateSubs()) {
            LogLine("\tWalkthrough-update subs of doc: Failed.");
            return false;
        }
        LogLine("\tWalkthrough-update subs of doc: Succeed.");
    }
    zRTimer timer(true);
    bool built = false;
    {
        QzWeb3DBuilder builder(viewDataDirectory);
        built = builder.CreateDisplayData(document, 1.0, 0);
        // Stopped before the builder leaves its scope, so the logged time excludes its
        // destruction.
        timer.Stop();
        LogLine(FormatString("Create 3D view data( %0.4f s): ", timer.TotalSeconds()) +
                (built ? "Successful." : "Failed."));
    }
    return built;
}
