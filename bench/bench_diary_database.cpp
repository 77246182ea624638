// Lists 10,000 entries with 3 media each through DiaryDatabase and, as a baseline, reads the same
// rows with the plain SQLite C API; also times single inserts. Prints "name: value" lines.

#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "features/diary/data/local/diary_database.h"
#include "support/diary_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Fills a temporary diary first, then reads it back in alternating rounds: once through the app's
// own listing and once through a raw SQLite connection to the same file. These structs own their
// strings, so the baseline pays for copying each value out but not for converting it to the app's
// types. Each round records wall time and CPU time for both readers, and the ratios printed at the
// end compare medians. The inserts run last, because they add rows and the listing check expects
// exactly the generated number.
struct RawEntry {
    std::string id, title, content, mood, location, tags, analysis;
    sqlite3_int64 createdAt = 0, trashedAt = 0;
};
struct RawMedia {
    std::string diaryId, id, type, path, duration;
    sqlite3_int64 capturedAt = 0;
};

// SQLite returns a null pointer for an SQL NULL, which becomes an empty string here. The length is
// asked for after the text, so it counts the bytes of the UTF-8 form just fetched, and a zero byte
// inside the value does not cut it short. The copy is needed because the pointer stops being valid
// at the next step or finalize.
std::string text(sqlite3_stmt* statement, int column)
{
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return value ? std::string(value, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

// Reads the same rows listEntries reads, with no mapping beyond copying the values out, over a
// connection that stays open between rounds (as the app's does).
size_t baselineRead(sqlite3* db)
{
    std::vector<RawEntry> entries;
    std::vector<RawMedia> media;
    sqlite3_stmt* statement = nullptr;
    // The unary plus keeps SQLite from using an index for the trashed_at condition, which leaves
    // the planner free to choose its path by the ORDER BY.
    sqlite3_prepare_v2(db,
                       "SELECT id, title, content, mood, created_at, location, trashed_at, tags_json, ai_analysis_json "
                       "FROM diary_entries WHERE +trashed_at IS NULL ORDER BY created_at DESC",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        RawEntry entry;
        entry.id = text(statement, 0);
        entry.title = text(statement, 1);
        entry.content = text(statement, 2);
        entry.mood = text(statement, 3);
        entry.createdAt = sqlite3_column_int64(statement, 4);
        entry.location = text(statement, 5);
        // The query admits only rows where this column is NULL, and SQLite reads NULL as the
        // integer 0, so the value stays 0. It is fetched to keep the column work comparable.
        entry.trashedAt = sqlite3_column_int64(statement, 6);
        entry.tags = text(statement, 7);
        entry.analysis = text(statement, 8);
        entries.push_back(std::move(entry));
    }
    sqlite3_finalize(statement);
    // The statement pointer can be reused because the first query was finalized. This one has no
    // condition, so it reads every media row in a single pass instead of one query per entry.
    sqlite3_prepare_v2(db,
                       "SELECT diary_id, id, type, path, duration_label, captured_at FROM diary_media ORDER BY rowid",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        RawMedia item;
        item.diaryId = text(statement, 0);
        item.id = text(statement, 1);
        item.type = text(statement, 2);
        item.path = text(statement, 3);
        item.duration = text(statement, 4);
        item.capturedAt = sqlite3_column_int64(statement, 5);
        media.push_back(std::move(item));
    }
    sqlite3_finalize(statement);
    // With 10,000 entries and 3 media each this is 10,000 + 30,000 = 40,000.
    return entries.size() + media.size();
}

/// CPU time of this thread, which a loaded machine does not inflate the way it does wall time.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Only the difference between two readings means anything. A reading of 2 s and 500,000,000 ns
    // gives 2000 + 500 = 2500 ms.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void print(const char* name, double value)
{
    std::printf("%s: %.2f\n", name, value);
    // Flushed line by line, so figures already measured still reach a pipe or file if a later
    // qFatal aborts the process.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    pinLocalTimeZone(); // as the app does at start
    QCoreApplication app(argc, argv);
    const int entryCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int rounds = 7;

    // Declared before the database, so it is destroyed after it and the folder outlives the open
    // file.
    QTemporaryDir documents;
    auto folder = std::make_shared<FixedDocumentsFolder>(documents.path());
    auto clock = std::make_shared<SystemClock>();
    DiaryDatabase database(folder, clock);

    QElapsedTimer timer;
    timer.start();
    DiaryGeneratorOptions options;
    options.entries = entryCount;
    options.mediaPerEntry = 3;
    generateDiary(database, options);
    print("generate_ms", double(timer.nsecsElapsed()) / 1e6);

    sqlite3* raw = nullptr;
    // Opened after the generator has run, since a read-only open without the create flag fails
    // when the file does not exist.
    if (sqlite3_open_v2(database.filePath().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        qFatal("cannot open the database");
    }
    QList<double> listTimes;
    QList<double> baselineTimes;
    QList<double> listCpu;
    QList<double> baselineCpu;
    // The two readers take turns within a round, so a slow spell of the machine tends to touch
    // both.
    for (int round = 0; round < rounds; ++round) {
        double cpu = threadCpuMs();
        timer.restart();
        const QList<DiaryEntry> entries = database.listEntries();
        listTimes.append(double(timer.nsecsElapsed()) / 1e6);
        listCpu.append(threadCpuMs() - cpu);
        // Checked after the times are taken, so it costs the measurement nothing. A short or long
        // list would make the comparison with the baseline meaningless.
        if (entries.size() != entryCount) {
            qFatal("listed %lld entries", qlonglong(entries.size()));
        }
        cpu = threadCpuMs();
        timer.restart();
        baselineRead(raw);
        baselineTimes.append(double(timer.nsecsElapsed()) / 1e6);
        baselineCpu.append(threadCpuMs() - cpu);
    }

    sqlite3_close(raw);

    QList<double> insertTimes;
    for (int i = 0; i < 50; ++i) {
        DiaryEntry entry;
        entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        entry.title = QStringLiteral("Insert");
        entry.content = QStringLiteral("Body");
        entry.mood = DiaryMood::fallback();
        entry.createdAt = QDateTime::currentDateTime();
        entry.tags = {QStringLiteral("#bench")};
        for (int m = 0; m < 3; ++m) {
            entry.media.append(DiaryMedia{QUuid::createUuid().toString(QUuid::WithoutBraces), MediaType::image,
                                          QStringLiteral("/bench/x.jpg"), std::nullopt, QDateTime::currentDateTime()});
        }
        // Restarted after the entry and its ids are built, so only the insert itself is timed.
        timer.restart();
        database.insertEntry(entry);
        insertTimes.append(double(timer.nsecsElapsed()) / 1e6);
    }

    const double list = median(listTimes);
    const double baseline = median(baselineTimes);
    print("entries", entryCount);
    print("list_entries_ms", list);
    print("baseline_sqlite_c_api_ms", baseline);
    print("list_to_baseline_ratio", list / baseline);
    print("list_entries_cpu_ms", median(listCpu));
    print("baseline_sqlite_c_api_cpu_ms", median(baselineCpu));
    // A ratio of two medians, not a median of per-round ratios: 30 ms against 20 ms prints 1.50.
    print("list_to_baseline_cpu_ratio", median(listCpu) / median(baselineCpu));
    print("insert_entry_ms", median(insertTimes));
    return 0;
}
