// QzEngineConfig: the engine's process-wide configuration, read once per process from
// "Varnholt.ini" beside the library (modeller, solver, default unit), and the channel number.
// Nothing here fails: a missing file is written from the template, unknown lines are skipped.
#pragma once

#include "Varnholt/VarnholtExport.h"

#include <atomic>
#include <string>
#include <vector>

// The channel number of this process (0 until the host sets it) and the load-by-desktop flag.
// The host sets both from any thread without the interface lock, so they are atomic; the
// configuration reads them at the first engine start of the process.
extern std::atomic<int> KernelClientChannel;
extern std::atomic<bool> LoadByDesktopFlag;

// QzModeler derives from this class, so that the values read here are QzModeler's statics
// (QzModeler::gsGMEngineTye, QzModeler::IsCorvidModeler, ...).
class VARNHOLT_API QzEngineConfig {
public:
    enum QZ_GM_EngineType {
        QZ_GM_Unknown = 0,
        QZ_GM_Parasolid = 1,
        QZ_GM_Corvid = 2,
        QZ_GM_CorvidCloud = 3
    };
    enum QZ_GS_EngineType {
        QZ_GS_Unknown = 0,
        QZ_GS_DCM = 1,
        QZ_GS_Corvid = 2,
        QZ_GS_CorvidCloud = 3
    };

    // Set once per process by the first engine start and never reset.
    static QZ_GM_EngineType gsGMEngineTye;
    static QZ_GS_EngineType gsGSEngineTye;

    // True for the Corvid modeller in either form; isCloud (may be null) tells the cloud form.
    static bool IsCorvidModeler(bool* isCloud = nullptr);
    static bool IsCorvidSolver(bool* isCloud = nullptr);
    // "PK-Local", "CV-Local" or "CV-Cloud", then " + DCM-Local", " + CV-Local" or " + CV-Cloud".
    static std::string KernelInfo();

    // What one reading of the configuration found. A unit name is empty when no line named a
    // predefined unit; otherwise it is the unit's own spelling ("mm", "In", ...).
    struct Settings {
        QZ_GM_EngineType modeller = QZ_GM_Unknown;
        QZ_GS_EngineType solver = QZ_GS_Unknown;
        std::string defaultUnit;
    };
    // Reads configuration lines as the engine does for the given channel; a later line
    // overrides an earlier one. Found-unit lines are logged.
    static Settings ReadSettings(const std::vector<std::string>& lines, int channel);
    // Whether a key's channel list ("3", "2,5-8,11", already lower-cased) names the channel.
    static bool ChannelListAccepts(const std::string& list, int channel);

    // The configuration file: "Varnholt.ini" in the folder of the library.
    static std::string ConfigFilePath();
    // The template written when the file is missing.
    static const char* ConfigTemplate();

    // Tests point the configuration at a folder of their own; an empty folder restores the
    // library's folder. Production code never calls it.
    static void SetConfigFolderForTesting(const std::string& folder);

protected:
    // Reads the configuration unless the modeller type is already set (once per process).
    static void InitializeEngineTye();
};
