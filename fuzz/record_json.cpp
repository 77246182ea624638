// The JSON columns of an entry's row in the database ("tags_json" and "ai_analysis_json"): a
// damaged or hand-edited database file hands them to the reader as they are. The same text is
// read as both columns. What is read back must survive being written and read again unchanged,
// or saving an entry would alter it.
#include "features/diary/data/local/diary_record_json.h"
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzSupport::bytes(data, size));

    const QStringList tags = diaryRecordJson::decodeTags(text);
    if (diaryRecordJson::decodeTags(diaryRecordJson::encodeTags(tags)) != tags) {
        std::fprintf(stderr, "The tags change when written and read again\n");
        std::abort();
    }

    const std::optional<DiaryEntryAiAnalysis> analysis = diaryRecordJson::decodeAiAnalysis(text);
    if (analysis && diaryRecordJson::decodeAiAnalysis(diaryRecordJson::encodeAiAnalysis(analysis)) != analysis) {
        std::fprintf(stderr, "The analysis changes when written and read again\n");
        std::abort();
    }
    return 0;
}
