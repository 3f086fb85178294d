// Directory making and the view-data refresh entry. Failures answer false with a log line.
#include "viewdata/QzWeb3DViewData.h"

#include "document/QzModelDoc.h"
#include "kernel/QzModeler.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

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
    for (std::size_t slash = normalised.find('/', 1); slash != std::string::npos;
         slash = normalised.find('/', slash + 1)) {
        const std::string prefix = normalised.substr(0, slash);
        if (!IsDirectory(prefix) && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return IsDirectory(normalised);
}

bool CreateWeb3DViewData(QzModelDoc* document, const char* viewDataDirectory, bool walkthrough) {
    if (walkthrough && document != nullptr) {
        QzModeler::WriteLogLine("\tWalkthrough-update subs of doc...", true, true);
        const bool relinked = document->WalkthroughUpdateSubs();
        QzModeler::WriteLogLine(relinked ? "\tWalkthrough-update subs of doc: Succeed."
                                         : "\tWalkthrough-update subs of doc: Failed.",
                                true, true);
    }
    if (viewDataDirectory == nullptr || viewDataDirectory[0] == '\0') {
        return true;
    }
    QzModeler::WriteLogLine(
        "\tView data cannot be written: the view-data builder is not available.", true, true);
    return false;
}
