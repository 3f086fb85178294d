// The engine configuration: reading "Varnholt.ini" once per process and the values it sets.
// A missing file is written from the template; a file that cannot be read finds nothing.
#include "kernel/QzEngineConfig.h"

#include "entity/QzFormatString.h"
#include "entity/QzUnit.h"
#include "kernel/QzLog.h"
#include "kernel/QzModeler.h"

#include "zRCommonBase/zRFileReader.h"
#include "zRCommonBase/zRPahHelper.h"
#include "zRCommonBase/zRSafeFiles.h"
#include "zRCommonBase/zRStringConverter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

std::atomic<int> KernelClientChannel{0};
std::atomic<bool> LoadByDesktopFlag{false};

// Unknown also means that the configuration has not been read yet; InitializeEngineTye uses the
// modeller value as its run-once guard.
QzEngineConfig::QZ_GM_EngineType QzEngineConfig::gsGMEngineTye = QzEngineConfig::QZ_GM_Unknown;
QzEngineConfig::QZ_GS_EngineType QzEngineConfig::gsGSEngineTye = QzEngineConfig::QZ_GS_Unknown;

namespace {

constexpr const char* kConfigFileName = "Varnholt.ini";

// Guards testFolder, which may be set on one thread while another builds the path.
std::mutex testFolderMutex;
std::string testFolder;

std::string LowerCase(std::string text) {
    // The characters pass through unsigned char because tolower is undefined for negative values
    // other than EOF, which plain char can give for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A channel-list item as a decimal number; an item that is not one counts as -1, so that it
// never names a channel (an empty item would otherwise read as channel 0).
int ChannelItem(std::string item) {
    zRStringConverter::Trim(item);
    int value = -1;
    const char* first = item.data();
    const char* last = item.data() + item.size();
    // from_chars does not accept a leading plus sign, so it is skipped by hand and "+5" reads as
    // 5.
    if (!item.empty() && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole item must be used up: "5x" parses as 5 but stops before the end, and so counts as
    // no number.
    if (error != std::errc() || end != last || first == last)
        return -1;
    return value;
}

// The template is created only where nothing exists, not even a dangling link: O_EXCL with
// O_NOFOLLOW. It takes the mode a new file gets; a failure leaves the defaults in force.
void WriteTemplate(const std::string& path) {
    const int fd = zRSafeFiles::OpenNoFollow(path, O_EXCL, zRSafeFiles::DefaultFileMode());
    if (fd < 0)
        return;
    const std::string text = std::string(QzEngineConfig::ConfigTemplate()) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // A short write counts as a failure and the file is removed; otherwise the next start would
    // find a cut-off file and not write the template again.
    if (!written)
        ::unlink(path.c_str());
}

}  // namespace

bool QzEngineConfig::IsCorvidModeler(bool* isCloud) {
    if (isCloud != nullptr)
        *isCloud = gsGMEngineTye == QZ_GM_CorvidCloud;
    return gsGMEngineTye == QZ_GM_Corvid || gsGMEngineTye == QZ_GM_CorvidCloud;
}

bool QzEngineConfig::IsCorvidSolver(bool* isCloud) {
    if (isCloud != nullptr)
        *isCloud = gsGSEngineTye == QZ_GS_CorvidCloud;
    return gsGSEngineTye == QZ_GS_Corvid || gsGSEngineTye == QZ_GS_CorvidCloud;
}

std::string QzEngineConfig::KernelInfo() {
    std::string info;
    switch (gsGMEngineTye) {
        case QZ_GM_Corvid:
            info = "CV-Local";
            break;
        case QZ_GM_CorvidCloud:
            info = "CV-Cloud";
            break;
        // An engine type that is still Unknown is also shown as the default, here and in the
        // solver part below.
        default:
            info = "PK-Local";
            break;
    }
    switch (gsGSEngineTye) {
        case QZ_GS_Corvid:
            info += " + CV-Local";
            break;
        case QZ_GS_CorvidCloud:
            info += " + CV-Cloud";
            break;
        default:
            info += " + DCM-Local";
            break;
    }
    return info;
}

// The list is split at "-" first and then at ",", so a range joins the last item of one group to
// the first item of the next. "2,5-8,11" gives the groups "2,5" and "8,11": 2, 5, 8 and 11 match
// as single items, and 6 and 7 match through the range from 5 to 8.
bool QzEngineConfig::ChannelListAccepts(const std::string& list, int channel) {
    // The end of the previous range group, so that "5-8" accepts 5 to 8.
    int remembered = -1;
    for (const std::string& group : zRStringConverter::Split(list, "-")) {
        const std::vector<std::string> items = zRStringConverter::Split(group, ",");
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int item = ChannelItem(items[i]);
            if (item >= 0 && item == channel)
                return true;
            // Only the first item of a group can close a range. Taking the minimum and maximum
            // lets "8-5" work like "5-8", and a bound that is no number, held as -1, forms no
            // range.
            if (i == 0 && item >= 0 && remembered >= 0 && channel >= std::min(item, remembered) &&
                channel <= std::max(item, remembered))
                return true;
            if (i + 1 == items.size())
                remembered = item;
        }
    }
    return false;
}

QzEngineConfig::Settings QzEngineConfig::ReadSettings(const std::vector<std::string>& lines,
                                                      int channel) {
    Settings settings;
    for (const std::string& rawLine : lines) {
        // Comments are cut before anything is parsed, so a commented-out setting has no effect.
        // Without "//" find gives npos and substr keeps the whole line.
        std::string line = rawLine.substr(0, rawLine.find("//"));
        line = LowerCase(line);
        const std::vector<std::string> pieces = zRStringConverter::Split(line, "=");
        if (pieces.size() != 2)
            continue;
        // The part after the underscore is the channel list: "GeometryModeler_3 = Corvid" gives
        // the key "geometrymodeler" and the list "3".
        const std::vector<std::string> keyParts = zRStringConverter::Split(pieces[0], "_");
        std::string key = keyParts[0];
        zRStringConverter::Trim(key);
        if (key != "geometrymodeler" && key != "geometrysolver" && key != "defaultunit")
            continue;
        // A key without a list applies to every channel. As later lines win, a general line should
        // come before its exceptions: "GeometryModeler = Parasolid" followed by "GeometryModeler_3
        // = Corvid" gives Corvid on channel 3 and Parasolid elsewhere. In the reverse order the
        // general line would win on channel 3 too.
        if (keyParts.size() > 1 && !ChannelListAccepts(keyParts[1], channel))
            continue;
        std::string value = pieces[1];
        zRStringConverter::Trim(value);

        // A value that matches none of the names changes nothing, so a setting from an earlier
        // line stays in force.
        if (key == "geometrymodeler") {
            if (value == "parasolid")
                settings.modeller = QZ_GM_Parasolid;
            else if (value == "corvid")
                settings.modeller = QZ_GM_Corvid;
            else if (value == "corvidcloud")
                settings.modeller = QZ_GM_CorvidCloud;
        } else if (key == "geometrysolver") {
            if (value == "dcm")
                settings.solver = QZ_GS_DCM;
            else if (value == "corvid")
                settings.solver = QZ_GS_Corvid;
            else if (value == "corvidcloud")
                settings.solver = QZ_GS_CorvidCloud;
        } else {
            QzUnit unit;
            if (QzUnit::GetPredefinedUnit(value.c_str(), unit)) {
                settings.defaultUnit = unit.PostFix();
                LogLine(FormatString("Found and set default-unit as: %s", unit.PostFix()));
            }
        }
    }
    return settings;
}

// The values here match the defaults that InitializeEngineTye falls back on, so a start gives the
// same engines and unit whether or not the template could be written. Change both together.
const char* QzEngineConfig::ConfigTemplate() {
    return "// The Geometry-Modeler can be: Parasolid, Corvid, CorvidCloud\n"
           "// The Geometry-Solver can be: DCM, Corvid, CorvidCloud\n"
           "// The default Unit can be: mm, cm, dm, m, km, In, Ft\n"
           "\n"
           "GeometryModeler = Parasolid\n"
           "GeometrySolver = DCM\n"
           "DefaultUnit = mm";
}

void QzEngineConfig::SetConfigFolderForTesting(const std::string& folder) {
    std::lock_guard lock(testFolderMutex);
    testFolder = folder;
}

std::string QzEngineConfig::ConfigFilePath() {
    std::string folder;
    {
        // The folder is copied under the lock, which is released before the path work begins.
        std::lock_guard lock(testFolderMutex);
        folder = testFolder;
    }
    if (folder.empty())
        folder = zRPahHelper::GetLibraryDirectory();
    return zRPahHelper::JoinPath(folder, kConfigFileName);
}

// Both branches of the modeller choice below leave a value other than Unknown, so later calls
// return at once. Changes to the file, the channel or the desktop flag after that have no effect
// in this process.
void QzEngineConfig::InitializeEngineTye() {
    if (gsGMEngineTye != QZ_GM_Unknown)
        return;
    // The default is set before the file is read and stays unless a line names a predefined unit.
    QzModeler::gsDefaultUnit = QzUnit::MetricMM;

    const std::string path = ConfigFilePath();
    // The template is written before the read, so a first start parses the file it has just made.
    // If that fails, no lines are found and the defaults below apply.
    if (!zRPahHelper::IsFileExist(path))
        WriteTemplate(path);

    std::vector<std::string> lines;
    zRFileReader::ReadAllLines(path, lines);
    const Settings settings = ReadSettings(lines, KernelClientChannel.load());

    QzUnit unit;
    // Settings carries only the unit's spelling, so the unit itself is looked up again here.
    if (!settings.defaultUnit.empty() &&
        QzUnit::GetPredefinedUnit(settings.defaultUnit.c_str(), unit))
        QzModeler::gsDefaultUnit = unit;

    if (settings.modeller != QZ_GM_Unknown) {
        gsGMEngineTye = settings.modeller;
        LogLine(FormatString(
            "Found Geometry-Modeler(1-Parasolid, 2-Corvid, 3-CorvidCloud) from ini-file : %d",
            static_cast<int>(gsGMEngineTye)));
    } else {
        gsGMEngineTye = QZ_GM_Parasolid;
        LogLine(
            "Failed to find Geometry-Modeler from the ini file, 'Parasolid' is taken as default.");
    }
    // This comes after the file's choice so that the flag overrides it, including CorvidCloud,
    // which becomes the local Corvid. The solver is still taken from the file.
    if (LoadByDesktopFlag.load()) {
        gsGMEngineTye = QZ_GM_Corvid;
        LogLine("Cannot be loaded by Ra-VUR with 'Parasolid', so switch to 'Corvid'.");
    }
    if (settings.solver != QZ_GS_Unknown) {
        gsGSEngineTye = settings.solver;
        LogLine(
            FormatString("Found Geometry-Solver(1-DCM, 2-Corvid, 3-CorvidCloud) from ini-file : %d",
                         static_cast<int>(gsGSEngineTye)));
    } else {
        gsGSEngineTye = QZ_GS_DCM;
        LogLine("Failed to find Geometry-Solver from the ini file, 'DCM' is taken as default.");
    }
}
