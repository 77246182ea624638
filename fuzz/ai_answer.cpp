// The answer of the AI provider: its Content-Type header picks how the body is decoded, then the
// body's JSON is searched for the analysis. The first line of the input is the header's value,
// the rest the body.
#include "features/diary/services/diary_ai_service.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzzSupport::bytes(data, size);
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? QByteArray() : input.left(newline);
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);

    const std::optional<QString> text = DiaryAiService::decodeBody(body, contentType);
    if (!text) {
        return 0;
    }
    const std::optional<DiaryEntryAiAnalysis> analysis = DiaryAiService::parseSuggestion(*text);
    // The editor offers at most six tags, each once.
    if (analysis && analysis->suggestedTags.size() > 6) {
        std::abort();
    }
    return 0;
}
