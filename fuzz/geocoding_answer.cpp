// The reverse-geocoding service's answer (Nominatim's JSON), turned into the place text of an
// entry. The first input byte picks the user's language, which decides the order of the parts.
#include "features/diary/services/location_service.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale& locale = (data[0] & 1) ? chinese : english;
    LocationService::placeTextFromAnswer(fuzzSupport::bytes(data + 1, size - 1), locale);
    return 0;
}
