/*
 * Builds synthetic diaries for the benchmarks and stores them through DiaryDatabase. Entries are
 * first assembled in memory, with text, mood, tags and optional media drawn from one seeded
 * generator, then inserted in a single transaction and returned to the caller. Because that
 * generator is shared by all the helpers, adding, removing or reordering a draw changes everything
 * drawn after it for the same seed. Ids come from QUuid instead, so they differ between runs even
 * with equal options. The file also holds the median the benchmarks use to condense their runs.
 */
#include "support/diary_generator.h"

#include "features/diary/data/local/diary_database.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace {

// Tags are drawn by index, so changing the length or order of this list alters the diary a given
// seed yields.
const QStringList tagPool{QStringLiteral("#work"),   QStringLiteral("#family"), QStringLiteral("#生活"),
                          QStringLiteral("#travel"), QStringLiteral("#health"), QStringLiteral("#reading"),
                          QStringLiteral("#music"),  QStringLiteral("#随想")};

QString extensionFor(MediaType type)
{
    switch (type) {
    case MediaType::audio:
        return QStringLiteral(".m4a");
    case MediaType::video:
        return QStringLiteral(".mp4");
    // Images leave the switch for the final return, which also gives any value outside the
    // enumerators a result.
    case MediaType::image:
        break;
    }
    return QStringLiteral(".jpg");
}

// Fills the file with random bytes, so it has the requested size but no decodable picture or
// sound. A file that cannot be opened ends the process.
void writeMediaFile(const QString& path, qint64 bytes, QRandomGenerator& random)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    // May start uninitialized: 65536 is a multiple of 4, so the loop below overwrites the whole
    // block before each write.
    QByteArray block(1 << 16, Qt::Uninitialized);
    qint64 left = bytes;
    while (left > 0) {
        for (qsizetype i = 0; i < block.size(); i += 4) {
            const quint32 value = random.generate();
            std::memcpy(block.data() + i, &value, 4);
        }
        // The last block is cut to what is left: 100000 bytes are written as 65536 and then 34464.
        const qint64 chunk = std::min<qint64>(left, block.size());
        file.write(block.constData(), chunk);
        left -= chunk;
    }
}

const QStringList wordPool{
    QStringLiteral("morning"), QStringLiteral("coffee"), QStringLiteral("walked"),  QStringLiteral("the"),
    QStringLiteral("river"),   QStringLiteral("and"),    QStringLiteral("quiet"),   QStringLiteral("thought"),
    QStringLiteral("about"),   QStringLiteral("work"),   QStringLiteral("friends"), QStringLiteral("a"),
    QStringLiteral("long"),    QStringLiteral("day"),    QStringLiteral("of"),      QStringLiteral("rain"),
    QStringLiteral("letter"),  QStringLiteral("garden"), QStringLiteral("reading"), QStringLiteral("tired"),
    QStringLiteral("happy"),   QStringLiteral("dinner"), QStringLiteral("with"),    QStringLiteral("family"),
    QStringLiteral("早餐"),    QStringLiteral("散步"),   QStringLiteral("今天"),    QStringLiteral("朋友"),
    QStringLiteral("工作"),    QStringLiteral("下雨"),   QStringLiteral("读书"),    QStringLiteral("很好"),
};

QString prose(int words, QRandomGenerator& random)
{
    QString text;
    text.reserve(words * 7);
    for (int w = 0; w < words; ++w) {
        if (w > 0) {
            // The line break is tested first, so it wins where both rules match, as at word 207 (9
            // * 23). Otherwise a comma precedes words 9, 18, 27 and so on.
            text += (w % 23 == 0) ? QStringLiteral(".\n") : (w % 9 == 0 ? QStringLiteral(", ") : QStringLiteral(" "));
        }
        text += wordPool.at(int(random.bounded(wordPool.size())));
    }
    return text + QLatin1Char('.');
}

} // namespace

QList<DiaryEntry> generateDiary(DiaryDatabase& database, const DiaryGeneratorOptions& options)
{
    QRandomGenerator random(options.seed);
    const QList<DiaryMood>& moods = DiaryMood::defaults();
    const QDateTime start(QDate(2016, 1, 1), QTime(8, 0));
    QList<DiaryEntry> entries;
    entries.reserve(options.entries);
    for (int i = 0; i < options.entries; ++i) {
        DiaryEntry entry;
        entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        entry.title = QStringLiteral("Entry %1").arg(i);
        // The length varies evenly around contentWords: 120 gives 60 to 180 words. Zero selects a
        // fixed sentence, repeated four times, that takes no draw from the generator.
        entry.content =
            options.contentWords > 0
                ? prose(options.contentWords / 2 + int(random.bounded(options.contentWords + 1)), random)
                : QStringLiteral("Today I wrote line %1 of my diary. 今天写了一些东西。").arg(i).repeated(4);
        entry.mood = moods.at(int(random.bounded(moods.size())));
        // Widening i first keeps the product in 64 bits. With 24 hours between entries, entry 3649
        // falls 3649 days after the start, so the list runs from oldest to newest.
        entry.createdAt = start.addSecs(qint64(i) * 3600 * options.hoursBetweenEntries);
        if (i % 3 == 0) {
            entry.location = QStringLiteral("Harbour Street %1").arg(i % 50);
        }
        // Zero turns trashing off and also guards the modulo. With 10, entries 0, 10, 20 and so on
        // are trashed, the first one included.
        if (options.trashedEvery > 0 && i % options.trashedEvery == 0) {
            entry.trashedAt = entry.createdAt.addDays(2);
        }
        // Up to three draws; a repeated tag is dropped, so an entry can end up with fewer tags
        // than tagCount.
        const int tagCount = int(random.bounded(4));
        for (int t = 0; t < tagCount; ++t) {
            const QString tag = tagPool.at(int(random.bounded(tagPool.size())));
            if (!entry.tags.contains(tag)) {
                entry.tags.append(tag);
            }
        }
        if (i % 4 == 0) {
            DiaryEntryAiAnalysis analysis;
            analysis.overviewText = QStringLiteral("A calm day\nwith some work and a walk.");
            analysis.suggestedTags = {QStringLiteral("work"), QStringLiteral("walk")};
            analysis.emotionalSupportText = QStringLiteral("You are doing fine.");
            analysis.analyzedAt = entry.createdAt.addSecs(600);
            entry.aiAnalysis = analysis;
        }
        for (int m = 0; m < options.mediaPerEntry; ++m) {
            // Types rotate by position: image, audio, video, then image again.
            const MediaType type = m % 3 == 0 ? MediaType::image : (m % 3 == 1 ? MediaType::audio : MediaType::video);
            DiaryMedia media;
            media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            media.type = type;
            const QString base = options.mediaFolder.isEmpty() ? QStringLiteral("/bench/media") : options.mediaFolder;
            media.path =
                QDir(base).filePath(mediaFolderName(type) + QStringLiteral("/") + media.id + extensionFor(type));
            if (type != MediaType::image) {
                media.durationLabel = QStringLiteral("00:%1").arg(10 + m, 2, 10, QLatin1Char('0'));
            }
            media.capturedAt = entry.createdAt.addSecs(m * 60);
            // With mediaBytes at zero the entry only names a path and no file is created there.
            // Otherwise the file's bytes are drawn from the same generator, which shifts the text
            // and tags of later entries.
            if (options.mediaBytes > 0) {
                writeMediaFile(media.path, options.mediaBytes, random);
            }
            entry.media.append(media);
        }
        entries.append(entry);
    }
    database.runInTransaction([&] {
        for (const DiaryEntry& entry : std::as_const(entries)) {
            database.insertEntry(entry);
        }
    });
    return entries;
}

// Takes its list by value, so sorting leaves the caller's order alone. An even count averages the
// two middle values: 9, 1, 5, 3 gives 4. An empty list gives 0.
double median(QList<double> values)
{
    if (values.isEmpty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}
