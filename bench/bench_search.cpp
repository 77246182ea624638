// Searches a ten-year diary (3,650 entries, about 450,000 words of English and Chinese) the way
// the home list does while the user types: each keystroke's query goes to the database, and the
// ids it finds become the list's shown rows. Also times building the search index from scratch,
// as the first start after an upgrade does. Prints "name: value" lines; with BENCH_SEARCH_VERBOSE
// set, also each keystroke's query, result count, CPU time and the database's share of it on
// stderr, and three more queries (all entries, none, a short scan without a match).

#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "features/diary/data/local/diary_database.h"
#include "features/diary/presentation/models/home_list_filter.h"
#include "support/diary_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

/// CPU time of this thread, which a loaded machine does not inflate the way it does wall time.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void print(const char* name, double value)
{
    std::printf("%s: %.2f\n", name, value);
    std::fflush(stdout);
}

/// Every prefix of each query, as typed one key at a time (Chinese as an input method commits
/// it: a character or a word at a time).
QStringList keystrokes()
{
    const QStringList typed{QStringLiteral("garden with"), QStringLiteral("Morning coffee"), QStringLiteral("rain"),
                            QStringLiteral("thought about work")};
    QStringList queries;
    for (const QString& text : typed) {
        for (qsizetype length = 1; length <= text.size(); ++length) {
            if (!text.at(length - 1).isSpace()) {
                queries.append(text.left(length));
            }
        }
    }
    queries << QStringLiteral("早") << QStringLiteral("早餐") << QStringLiteral("读") << QStringLiteral("读书")
            << QStringLiteral("读书 很") << QStringLiteral("读书 很好") << QStringLiteral("下雨 朋友")
            << QStringLiteral("生活") << QStringLiteral("#生活");
    if (qEnvironmentVariableIsSet("BENCH_SEARCH_VERBOSE")) {
        queries << QStringLiteral(" ") << QStringLiteral("volcano") << QStringLiteral("qq");
    }
    return queries;
}

} // namespace

int main(int argc, char* argv[])
{
    pinLocalTimeZone(); // as the app does at start
    QCoreApplication app(argc, argv);
    const int entryCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3650;
    const int rounds = 5;

    QTemporaryDir documents;
    auto folder = std::make_shared<FixedDocumentsFolder>(documents.path());
    auto clock = std::make_shared<SystemClock>();
    DiaryDatabase database(folder, clock);

    DiaryGeneratorOptions options;
    options.entries = entryCount;
    options.mediaPerEntry = 1;
    options.contentWords = 123; // 61 to 184 words an entry, about 450,000 in all
    options.hoursBetweenEntries = 24;
    const QList<DiaryEntry> generated = generateDiary(database, options);
    qsizetype words = 0;
    for (const DiaryEntry& entry : generated) {
        words += entry.content.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    }

    QElapsedTimer timer;
    QList<double> buildTimes;
    for (int round = 0; round < 3; ++round) {
        timer.start();
        database.rebuildSearchIndex();
        buildTimes.append(double(timer.nsecsElapsed()) / 1e6);
    }

    const QList<DiaryEntry> entries = database.listEntries();
    const HomeListState filter;
    const QStringList queries = keystrokes();
    QList<double> keystrokeTimes;
    QList<double> keystrokeCpu;
    qsizetype shownTotal = 0;
    for (int round = 0; round <= rounds; ++round) {
        for (const QString& query : queries) {
            const double cpu = threadCpuMs();
            timer.restart();
            const QStringList ids = database.searchEntryIds(query, false);
            const double searchCpu = threadCpuMs() - cpu;
            const QList<int> shown = filteredEntryIndexes(entries, filter, QSet<QString>(ids.cbegin(), ids.cend()));
            const double elapsed = double(timer.nsecsElapsed()) / 1e6;
            const double elapsedCpu = threadCpuMs() - cpu;
            // The first round warms the caches, as the first keystroke after the start does not.
            if (round > 0) {
                if (qEnvironmentVariableIsSet("BENCH_SEARCH_VERBOSE")) {
                    std::fprintf(stderr, "%s\t%zu\t%.2f\t%.2f\n", query.toUtf8().constData(), size_t(ids.size()),
                                 elapsedCpu, searchCpu);
                }
                keystrokeTimes.append(elapsed);
                keystrokeCpu.append(elapsedCpu);
                shownTotal += shown.size();
            }
        }
    }

    print("entries", entryCount);
    print("words", double(words));
    print("keystrokes", double(queries.size()));
    print("mean_results_per_keystroke", double(shownTotal) / double(keystrokeTimes.size()));
    print("search_keystroke_ms_median", median(keystrokeTimes));
    print("search_keystroke_ms_worst", *std::max_element(keystrokeTimes.cbegin(), keystrokeTimes.cend()));
    print("search_keystroke_cpu_ms_median", median(keystrokeCpu));
    print("search_keystroke_cpu_ms_worst", *std::max_element(keystrokeCpu.cbegin(), keystrokeCpu.cend()));
    print("search_index_build_ms", median(buildTimes));
    return 0;
}
