// The manifest.json of a migration package, which may come from anywhere: every check of the
// import runs on it before anything on disk changes.
#include "core/errors/app_exception.h"
#include "features/diary/services/migration_service.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        DiaryMigrationService::parseManifest(fuzzSupport::bytes(data, size));
    } catch (const AppException&) {
        // A refused manifest is the expected outcome for most inputs.
    }
    return 0;
}
