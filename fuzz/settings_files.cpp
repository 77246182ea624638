// The small JSON files in quenlow/settings, which the user or another program may have edited.
// The first input byte picks the reader; the rest is written as that reader's file into a
// private temporary data root, and the reader reads it the way the app does at start.
#include "app/app_display_name.h"
#include "app/app_icon_storage.h"
#include "app/localization/app_language_storage.h"
#include "app/theme/app_theme_storage.h"
#include "core/errors/app_exception.h"
#include "core/platform/data_protection.h"
#include "core/platform/documents_folder.h"
#include "core/state/future_utils.h"
#include "core/storage/data_root.h"
#include "core/storage/storage_worker.h"
#include "features/diary/services/diary_ai_settings.h"
#include "features/diary/services/diary_list_settings.h"
#include "features/diary/services/password_settings.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

/// The master key of the protected AI key, fixed so that a seed can carry a key that opens:
/// 32 bytes 0x00, 0x01, … 0x1f. No keyring and no key file is touched.
class FixedMasterKeyStore final : public MasterKeyStore {
public:
    QFuture<std::optional<QByteArray>> read() override
    {
        QByteArray key(32, Qt::Uninitialized);
        for (int i = 0; i < key.size(); ++i) {
            key[i] = char(i);
        }
        return readyFuture(std::optional<QByteArray>(key));
    }
    QFuture<void> write(const QByteArray&) override { return readyFuture(); }
};

struct Readers {
    std::shared_ptr<const DocumentsFolder> documents =
        std::make_shared<FixedDocumentsFolder>(fuzzSupport::scratchFolder());
    std::shared_ptr<StorageWorker> worker = std::make_shared<StorageWorker>();
    std::shared_ptr<DataProtection> protection = std::make_shared<SodiumDataProtection>(
        std::make_shared<FixedMasterKeyStore>(), std::make_shared<FixedMasterKeyStore>());

    AppThemeStorage theme{documents};
    AppLanguageStorage language{documents};
    AppDisplayNameStorage displayName{documents};
    AppIconStorage appIcon{documents};
    DiaryListSettingsStorage list{documents};
    PasswordSettingsStorage passcode{documents};
    DiaryAiSettingsStorage ai{documents, worker, protection};
};

Readers* readers = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSupport::silenceQtMessages();
    readers = new Readers;
    QDir().mkpath(dataRoot::settingsDirectory(*readers->documents));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray bytes = fuzzSupport::bytes(data + 1, size - 1);
    Readers& r = *readers;
    try {
        switch (data[0] % 7) {
        case 0:
            fuzzSupport::writeFile(r.theme.settingsFile(), bytes);
            r.theme.read();
            break;
        case 1:
            fuzzSupport::writeFile(r.language.settingsFile(), bytes);
            r.language.read();
            break;
        case 2:
            fuzzSupport::writeFile(r.displayName.settingsFile(), bytes);
            r.displayName.read();
            break;
        case 3:
            fuzzSupport::writeFile(r.appIcon.settingsFile(), bytes);
            r.appIcon.readStoredChoice();
            break;
        case 4:
            fuzzSupport::writeFile(r.list.settingsFile(), bytes);
            r.list.readShowVisualMedia();
            break;
        case 5: {
            fuzzSupport::writeFile(r.passcode.settingsFile(), bytes);
            verifyPassword(QStringLiteral("1234"), r.passcode.read());
            break;
        }
        case 6: {
            fuzzSupport::writeFile(r.ai.settingsFile(), bytes);
            r.ai.readVisibility();
            r.ai.readEmotionalCompanionVisibility();
            r.ai.readProblemSuggestionVisibility();
            QFuture<DiaryAiProviderConfig> config = r.ai.readConfig();
            config.waitForFinished();
            config.result();
            break;
        }
        }
    } catch (const AppException&) {
        // Bytes that are no UTF-8 fail the read; that is the documented outcome.
    }
    return 0;
}
