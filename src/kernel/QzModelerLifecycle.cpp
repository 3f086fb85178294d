// The engine's start and stop, the kernel journal and the engine's access to users' active
// documents. The start fails only when the clean-up thread cannot be made (std::system_error,
// with nothing left half-started); the stop always succeeds.
#include "kernel/QzModeler.h"

#include "document/QzModelDoc.h"
#include "document/QzPart.h"
#include "kernel/QzBodyIds.h"
#include "kernel/QzDeltaStore.h"
#include "kernel/QzInterfaceGuards.h"
#include "kernel/QzKernelErrors.h"
#include "kernel/QzKernelFileCallbacks.h"
#include "kernel/QzLog.h"
#include "kernel/QzUserManager.h"

#include "QzModel/PK.h"
#include "QzModel/QzModelLibrary.h"

#include "zRCommonBase/zRPahHelper.h"
#include "zRCommonBase/zRSafeFiles.h"
#include "zRCommonBase/zRStringConverter.h"

#include <Varnholt/VarnholtVersion.h>

#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Set while the kernel session runs; every access holds ApiMutex.
bool kernelSessionStarted = false;
std::string kernelJournalPath;
std::string startDirectory;

std::string CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : zRPahHelper::JoinPath(folder.string(), "");
}

std::string VersionLine() {
    return FormatString("Brannock Version: %d.%d.%d.%d ( PID = %d )", VARNHOLT_VERSION_MAJOR,
                        VARNHOLT_VERSION_MINOR, VARNHOLT_VERSION_PATCH, VARNHOLT_VERSION_BUILD,
                        static_cast<int>(::getpid()));
}

void PrepareCorvidModeller() {
    const QzModeler::QZ_GM_EngineType type = QzModeler::gsGMEngineTye;
    if (type != QzModeler::QZ_GM_Corvid && type != QzModeler::QZ_GM_CorvidCloud) {
        return;
    }
    SetQzModelType(1);
    if (type == QzModeler::QZ_GM_CorvidCloud) {
        EnableCorvidCloud();
        CVGMCreateCorvidModeller(&gWriteLogLine);
    } else {
        CVGMCreateCorvidModeller(&gWriteLogLine);
        CVGMRegisterGraphicOutputCallbacks(nullptr);
    }
}

// Registers the program's callbacks and starts a new kernel session with roll-forward on (redo
// needs it), the attribute definitions and the dummy partition current. The kernel's answers
// are not used: a session that does not start shows in every later request.
void StartKernelSession(const std::string& sessionJournal) {
    if (IsQzModelTypeCorvid() == 0) {
        const PK_SESSION_frustrum_t frustrum = MakeKernelFrustrum();
        PK_SESSION_register_frustrum(&frustrum);
    }
    const bool corvid = QzModeler::IsCorvidModeler();
    PK_DELTA_register_callbacks(corvid ? PK_DELTA_frustrum_t{} : QzDeltaStore::MakeDeltaFrustrum());
    if (!corvid) {
        QzDeltaStore::AllocateSlotTable();
    }
    PK_ERROR_frustrum_t errors;
    errors.handler_fn = PkErrorHandler;
    PK_ERROR_register_callbacks(errors);

    PK_SESSION_start_o_t options;
    options.o_t_version = 1;
    options.journal_file = sessionJournal.c_str();
    options.user_field = 0;
    options.journal_version = 1;
    PK_SESSION_start(&options);
    PK_SESSION_set_roll_forward(PK_LOGICAL_true);
    RegisterAttributeDefinitions();
    QzModeler::SwitchToDummyPartition();
    kernelSessionStarted = true;
}

}  // namespace

bool QzModeler::StartEngine(int user, bool webMode) {
    // Callers hold ApiMutex already; taking it again keeps a direct call safe from the
    // clean-up thread as well.
    std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    if (defaultModeler_ != nullptr) {
        LogLine("\tThe Brannock is already started.");
    } else {
        // The log opens first, so that the version line leads what the engine writes: the
        // configuration's lines and the clean-up thread's follow it. Paths are absolute
        // throughout: the current directory belongs to the host.
        startDirectory = CurrentDirectory();
        OpenLogger(nullptr);
        LogLine(VersionLine());
        InitializeEngineTye();
        CreateEngineObject();
        defaultModeler_->webMode_ = webMode;
        try {
            defaultModeler_->userManager_ = new QzUserManager(webMode);
        } catch (...) {
            // Without its clean-up thread the engine does not start; a later start tries again.
            DestroyEngineObject();
            throw;
        }
        InitializeQzModelLog2();
        PrepareCorvidModeller();
        const std::string sessionJournal =
            zRPahHelper::JoinPath(zRPahHelper::GetLibraryDirectory(), QzLogName());
        if (!kernelSessionStarted) {
            StartKernelSession(sessionJournal);
        }
    }

    if (user < 0 || !IsWebMode() || ActiveModelDoc(user) != nullptr) {
        return true;
    }
    SwitchActiveModelDoc(user, new QzPart());
    return true;
}

bool QzModeler::StopEngine(int /*user*/) {
    std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    if (defaultModeler_ != nullptr) {
        // Documents first, in registry order; deleting one may take others with it, so each is
        // checked again by the id it was listed under.
        std::vector<std::pair<QzModelDoc*, std::int64_t>> documents;
        EnumerateLiveEntities([&](QzEntity* entity) {
            if (entity->IsKindOf(QzEntityType_ModelDoc)) {
                if (auto* document = dynamic_cast<QzModelDoc*>(entity)) {
                    documents.emplace_back(document, entity->UUID());
                }
            }
            return false;
        });
        for (const auto& [document, id] : documents) {
            if (IsLiveEntity(document, id)) {
                delete document;
            }
        }
        QzBodyIds::Clear();
        // The clean-up thread ends without waiting for ApiMutex, which this thread holds.
        delete defaultModeler_->userManager_;
        defaultModeler_->userManager_ = nullptr;
        DestroyEngineObject();
    }
    if (kernelSessionStarted) {
        PK_SESSION_stop();
        kernelSessionStarted = false;
    }
    return true;
}

bool QzModeler::IsWebMode() {
    return defaultModeler_ == nullptr || defaultModeler_->webMode_;
}

bool QzModeler::KernelSessionStarted() {
    std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    return kernelSessionStarted;
}

bool QzModeler::InitializeQzModelLog2() {
    const std::string folder =
        zRPahHelper::JoinPath(zRPahHelper::GetExeDirectory(), "QzModelJournals/");
    // The journals' folder is made 0750 whatever the umask; an existing folder is left as it is.
    zRSafeFiles::MakeDirectory(folder, 0750);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = FormatString(
        "%02u-%02u-%02u-%02u-%02u-%02u-%d.journal", static_cast<unsigned>(local.tm_year + 1900),
        static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
        static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
        static_cast<unsigned>(local.tm_sec), static_cast<int>(::getpid()));
    kernelJournalPath = zRPahHelper::JoinPath(folder, name);
    return InitializeQzModelLog(zRStringConverter::Utf8ToUtf16(kernelJournalPath).c_str()) != 0;
}

std::string QzModeler::StartDirectory() {
    std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    return startDirectory;
}

std::string QzModeler::KernelJournalPath() {
    std::lock_guard<std::recursive_mutex> lock(ApiMutex);
    return kernelJournalPath;
}

QzUserManager* QzModeler::UserManager() {
    return defaultModeler_ != nullptr ? defaultModeler_->userManager_ : nullptr;
}

QzModelDoc* QzModeler::ActiveModelDoc(int userId) {
    QzUserManager* manager = UserManager();
    QzUserManager::QzUser* user = manager != nullptr ? manager->FindUser(userId) : nullptr;
    if (user == nullptr) {
        return nullptr;
    }
    QzModelDoc* document = user->ActiveModelDoc(true);
    if (!user->HasValidDocument()) {
        return nullptr;
    }
    LogLine(FormatString("\tCurrent active doc is: user = %d, doc = %ld ", userId,
                         static_cast<long>(document->UUID())));
    return document;
}

bool QzModeler::SwitchActiveModelDoc(int userId, QzModelDoc* document) {
    QzUserManager* manager = UserManager();
    if (manager == nullptr || document == nullptr || !ValidEntity(document)) {
        return false;
    }
    manager->SwitchActiveModelDoc(userId, document);
    LogLine(FormatString("\tSwitch active doc: user = %d, doc = %ld ", userId,
                         static_cast<long>(document->UUID())));
    return true;
}
