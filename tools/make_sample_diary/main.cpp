// Writes a made-up diary into DOCUMENTS_FOLDER/quenlow through the app's own repository, so the
// pictures made from it show what a real diary looks like. Every run gives the same entries at
// the same times; the photos are drawn here. With --passcode the diary also gets that passcode,
// so that the app starts at its lock screen. With --years N it writes a long diary instead: one
// entry a day for N years, each about 120 words, with a photo on every tenth entry, for trying
// the app (lists, migration) at the size of a diary kept for years.

#include "app/app_icon_image.h"
#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/state/future_utils.h"
#include "core/state/provider_container.h"
#include "core/storage/data_root.h"
#include "core/storage/storage_worker.h"
#include "features/diary/data/diary_repository.h"
#include "features/diary/data/local/diary_media_files.h"
#include "features/diary/services/password_settings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTextStream>
#include <QUuid>

#include <memory>
#include <utility>

namespace {

/// Runs the job on the storage worker, as the app runs every read and write, and waits for it.
template <typename Job>
auto runOnWorker(StorageWorker& worker, Job job)
{
    // Moved, so a job is not copied on its way to the worker. Waiting for each one also keeps the
    // steps of writeDiary in order: the clock is only changed while no submitted job is still
    // running.
    auto future = worker.submit(std::move(job));
    return takeResult(future);
}

/// A clock the writer sets before each entry, so that entries get their own days.
class SettableClock final : public Clock {
public:
    // An invalid time until set() has been called, so writeDiary sets the clock before it creates
    // an entry.
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
};

// The colours of one drawn picture. Where the sun stands is not part of it; drawPhoto gets that
// from the photo's place within its entry.
struct Photo {
    QList<Rgb> sky;
    QColor sun;
    QColor ground;
};

// An entry before it is turned into a DiaryEntryInput. The hand-written samples and the long diary
// both use this form, so writeDiary needs only one loop for them.
struct SampleEntry {
    // Counted back from lastDay: 0 is 18 May 2025 and 3 is 15 May. Being fixed, the dates do not
    // move with the day the tool is run.
    int daysAgo;
    // Must be in the form HH:mm, the format writeDiary parses it with.
    QString time;
    QString title;
    QString content;
    // A mood id that DiaryMood::byId knows; writeDiary uses the result without testing it.
    QString mood;
    QStringList tags;
    QString location;
    QList<Photo> photos;
    // Last and with a default, so that the samples that are not in the trash can leave it out.
    bool trashed = false;
};

/// The last evening of the diary; the entries go back from here.
const QDateTime lastDay(QDate(2025, 5, 18), QTime(0, 0));

// Entries need not be in the order of their days, because each carries its own daysAgo: the two
// trashed ones, from 2 and 6 days ago, stand at the end.
QList<SampleEntry> sampleEntries()
{
    const Photo dusk{{{255, 183, 120}, {240, 122, 120}, {96, 84, 160}}, QColor(255, 236, 190), QColor(40, 52, 92)};
    const Photo sea{{{160, 214, 255}, {96, 170, 240}, {40, 110, 200}}, QColor(255, 255, 240), QColor(20, 80, 150)};
    const Photo blossom{
        {{255, 236, 244}, {255, 200, 222}, {236, 150, 190}}, QColor(255, 255, 255), QColor(120, 90, 110)};
    const Photo garden{{{220, 240, 255}, {190, 226, 250}, {170, 214, 240}}, QColor(255, 240, 170), QColor(70, 140, 70)};
    return {
        {0,
         QStringLiteral("20:40"),
         QStringLiteral("Harbour walk at dusk"),
         QStringLiteral("Walked the long way home along the harbour. The boats were coming in and the whole sky "
                        "went orange, then purple. Bought chestnuts from the stall by the ferry."),
         QStringLiteral("happy"),
         {QStringLiteral("walk"), QStringLiteral("sea")},
         QStringLiteral("Harbour Road"),
         {dusk, sea}},
        {1,
         QStringLiteral("10:15"),
         QStringLiteral("Rainy Sunday"),
         QStringLiteral("Rain all morning. Tea, the second half of the novel and a long nap. Nothing else, and "
                        "that was the point."),
         QStringLiteral("calm"),
         {QStringLiteral("home"), QStringLiteral("reading")},
         QString(),
         {}},
        {3,
         QStringLiteral("18:05"),
         QStringLiteral("First swim of the year"),
         QStringLiteral("The water was still cold, 17 degrees, but the sun was out. Three lengths to the buoy "
                        "and back."),
         QStringLiteral("happy"),
         {QStringLiteral("sport"), QStringLiteral("sea")},
         QStringLiteral("North Beach"),
         {sea}},
        {5,
         QStringLiteral("21:30"),
         QStringLiteral("周末去看樱花"),
         QStringLiteral("公园里的樱花开得正好，风一吹，花瓣落了一地。拍了很多照片，回家路上买了草莓。"),
         QStringLiteral("happy"),
         {QStringLiteral("旅行"), QStringLiteral("花")},
         QStringLiteral("上海"),
         {blossom}},
        {8,
         QStringLiteral("22:10"),
         QStringLiteral("A slow day"),
         QStringLiteral("Meetings until four, then an hour on the report that went nowhere. Tomorrow starts with "
                        "the hard part first."),
         QStringLiteral("neutral"),
         {QStringLiteral("work")},
         QString(),
         {}},
        {10,
         QStringLiteral("23:45"),
         QStringLiteral("Missed the last train"),
         QStringLiteral("Stayed too long at the station café and watched the last train leave. Long walk home."),
         QStringLiteral("sad"),
         {QStringLiteral("city")},
         QStringLiteral("Central Station"),
         {}},
        {13,
         QStringLiteral("09:20"),
         QStringLiteral("Planting tomatoes"),
         QStringLiteral("Six plants along the fence, two of them the yellow kind. Watered them twice."),
         QStringLiteral("calm"),
         {QStringLiteral("garden")},
         QStringLiteral("Back garden"),
         {garden}},
        {2,
         QStringLiteral("08:00"),
         QStringLiteral("Shopping list"),
         QStringLiteral("Bread, eggs, tomatoes, coffee."),
         QStringLiteral("neutral"),
         {},
         QString(),
         {},
         true},
        {6,
         QStringLiteral("19:00"),
         QStringLiteral("Letter to Anna (draft)"),
         QStringLiteral("Dear Anna, it has been far too long."),
         QStringLiteral("calm"),
         {QStringLiteral("letters")},
         QString(),
         {},
         true},
    };
}

/// One entry a day for the given number of years (365 days each), ending on the last day, each of
/// about 120 words made from a fixed set of sentences, a photo on every tenth. The same count
/// always gives the same diary.
QList<SampleEntry> longDiaryEntries(int years)
{
    // The long diary borrows only the photos of the samples. Collected in order they are five:
    // dusk, sea, sea, blossom, garden.
    const QList<SampleEntry> samples = sampleEntries();
    QList<Photo> photos;
    for (const SampleEntry& sample : samples) {
        photos.append(sample.photos);
    }
    // The texts are picked by random index, so adding, removing or moving a sentence or title
    // changes the diary that a given count produces.
    static const QStringList sentences{
        QStringLiteral("Woke up before the alarm and watched the light come over the roofs."),
        QStringLiteral("The morning went to emails, a call with the team and a list that only grew."),
        QStringLiteral("Lunch was soup at the small place by the bridge, where the owner remembers my order."),
        QStringLiteral("In the afternoon I finally fixed the squeaking door and oiled the bicycle chain."),
        QStringLiteral("Mum called; the cherry tree in her garden is heavy with fruit again this year."),
        QStringLiteral("A long walk by the river after work cleared my head better than any coffee."),
        QStringLiteral("Read forty pages of the novel and fell asleep on the sofa halfway through a chapter."),
        QStringLiteral("It rained on and off all day, the kind of soft rain that makes the city smell of earth."),
        QStringLiteral("Tried a new recipe with lentils and lemon; it needs more salt next time."),
        QStringLiteral("Met Lin for tea and we talked about the trip we keep planning and never take."),
        QStringLiteral("The report is done at last, and I sent it off before I could change my mind again."),
        QStringLiteral("Felt tired and a little low tonight, so I went to bed early with the window open."),
        QStringLiteral("The neighbours' kids drew a hopscotch court on the pavement in bright blue chalk."),
        QStringLiteral("Spent an hour sorting old photos and found the one from the lake we swam in years ago."),
        QStringLiteral("今天的风很大，树叶沙沙作响，我在阳台上喝了一杯热茶。"),
        QStringLiteral("Wrote three pages by hand, which always feels slower and more honest than typing."),
        QStringLiteral("Bought flowers at the market for no reason at all, yellow ones for the kitchen table."),
        QStringLiteral("The train was late, but the sunset from the platform made up for the wait."),
    };
    static const QStringList titles{
        QStringLiteral("Morning notes"), QStringLiteral("A quiet day"),  QStringLiteral("By the river"),
        QStringLiteral("Rain again"),    QStringLiteral("Small things"), QStringLiteral("Long evening"),
        QStringLiteral("Market day"),    QStringLiteral("平常的一天"),   QStringLiteral("Letters and tea"),
        QStringLiteral("Late train"),
    };
    static const QStringList tags{QStringLiteral("walk"),   QStringLiteral("work"),    QStringLiteral("home"),
                                  QStringLiteral("family"), QStringLiteral("reading"), QStringLiteral("food"),
                                  QStringLiteral("生活")};
    // The empty strings are entries without a location. They sit at the even places of a list of
    // six, so every second day has none.
    static const QStringList places{QString(), QStringLiteral("Harbour Road"),   QString(), QStringLiteral("上海"),
                                    QString(), QStringLiteral("Central Station")};
    QList<DiaryMood> moods = DiaryMood::defaults();
    // A fixed seed, so the generator gives the same numbers on every run.
    QRandomGenerator random(20250518);
    QList<SampleEntry> entries;
    const int days = 365 * years;
    entries.reserve(days);
    for (int day = 0; day < days; ++day) {
        SampleEntry entry;
        entry.daysAgo = day;
        // bounded(16) gives 0 to 15, so the hour lies between 7 and 22 and the minute between 0
        // and 59.
        entry.time = QTime(7 + int(random.bounded(16)), int(random.bounded(60))).toString(QStringLiteral("HH:mm"));
        entry.title = titles.at(int(random.bounded(titles.size())));
        QStringList words;
        QStringList text;
        // Whole sentences are added until the count reaches 120, so an entry usually runs a few
        // words over. The words are only counted; the text is joined from the sentences. A Chinese
        // sentence has no spaces and counts as one word.
        while (words.size() < 120) {
            const QString sentence = sentences.at(int(random.bounded(sentences.size())));
            text.append(sentence);
            words.append(sentence.split(u' '));
        }
        entry.content = text.join(u' ');
        // Mood, tag and place go round by day rather than by chance, so each value turns up
        // regularly. Day 8, for example, gets the second of the seven tags and the third of the
        // six places.
        entry.mood = moods.at(day % moods.size()).id;
        entry.tags = {tags.at(day % tags.size())};
        entry.location = places.at(day % places.size());
        if (day % 10 == 0) {
            // Divided by ten first, so that successive photo days step through the list: day 0
            // takes photo 0, day 40 photo 4, and day 50 starts again at 0.
            entry.photos = {photos.at((day / 10) % photos.size())};
        }
        entries.append(entry);
    }
    return entries;
}

/// A landscape: a sky gradient, a sun and a line of hills.
QImage drawPhoto(const Photo& photo, int variant)
{
    // The coordinates below are fixed to this size, so another size needs new ones.
    QImage image(1200, 800, QImage::Format_RGBA8888);
    appIconImage::fillVerticalGradient(image, photo.sky);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(photo.sun);
    // Variant 0 puts the sun at x 300 and variant 1 at x 800. A variant of 2 would put it at 1300,
    // beyond the right edge, so this suits entries with two photos at most. Its lower edge, at y
    // 420, stays above the hills, whose curves do not rise past y 470.
    painter.drawEllipse(QPointF(300 + 500 * variant, 330), 90, 90);
    painter.setBrush(photo.ground);
    // The outline starts at the lower left corner, follows the hills to the right edge and ends in
    // the lower right corner, so the filled shape covers everything down to the bottom.
    QPainterPath hills(QPointF(0, 800));
    hills.lineTo(0, 560);
    hills.cubicTo(300, 470, 500, 640, 800, 560);
    hills.cubicTo(1000, 510, 1100, 540, 1200, 580);
    hills.lineTo(1200, 800);
    painter.drawPath(hills);
    return image;
}

// Puts its own documents folder and clock into the container, refuses a folder that already has
// entries, then writes one entry after another through the repository and the passcode last.
// Failures it detects itself are thrown as AppException, which main turns into exit code 1.
void writeDiary(const QString& documentsPath, const std::optional<QString>& passcode, int years)
{
    // Both overrides are made before the first read, so that the worker and the repository are
    // asked for only when the given folder and the settable clock are in place.
    ProviderContainer container;
    auto documents = std::make_shared<FixedDocumentsFolder>(documentsPath);
    container.overrideWithValue<DocumentsFolder>(documentsFolderProvider, documents);
    auto clock = std::make_shared<SettableClock>();
    container.overrideWithValue<Clock>(clockProvider, clock);
    auto worker = container.read(storageWorkerProvider);
    auto repository = container.read(diaryRepositoryProvider);
    // Checked before anything is drawn or created. A second run into the same folder therefore
    // ends here instead of adding the same entries again.
    if (!runOnWorker(*worker, [repository] { return repository->listEntries(); }).isEmpty()) {
        throw AppException(QStringLiteral("%1 already holds a diary").arg(dataRoot::rootPath(*documents)));
    }

    // The image folder the app itself uses, taken from DiaryMediaFiles so that the two cannot
    // drift apart.
    const QString images =
        QDir(dataRoot::rootPath(*documents)).filePath(DiaryMediaFiles::relativeFolder(MediaType::image, false));
    QTextStream out(stdout);
    // Zero years stands for no --years option and selects the hand-written samples.
    const QList<SampleEntry> entries = years > 0 ? longDiaryEntries(years) : sampleEntries();
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const SampleEntry& sample = entries.at(index);
        // One progress line per 365 entries: index 364 is the 365th, so two years print "365 of
        // 730" and "730 of 730". It is printed just before that entry is written.
        if (years > 0 && index % 365 == 364) {
            out << "make_sample_diary: " << index + 1 << " of " << entries.size() << " entries\n";
            // The stream buffers its output; without the flush the progress would only show up
            // late.
            out.flush();
        }
        // For the sample with daysAgo 3 and 18:05 this is 15 May 2025 at 18:05.
        const QDateTime when =
            lastDay.addDays(-sample.daysAgo)
                .addMSecs(QTime::fromString(sample.time, QStringLiteral("HH:mm")).msecsSinceStartOfDay());
        DiaryEntryInput input;
        input.title = sample.title;
        input.content = sample.content;
        input.mood = *DiaryMood::byId(sample.mood);
        input.tags = sample.tags;
        input.location = sample.location;
        for (qsizetype i = 0; i < sample.photos.size(); ++i) {
            DiaryMedia media;
            // A new random id on each run, so the photo file names differ between runs while the
            // entries and their times do not.
            media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            media.type = MediaType::image;
            media.path = QDir(images).filePath(media.id + QStringLiteral(".jpg"));
            // Ten minutes before the entry for its first photo and twenty for the second: the
            // entry of 20:40 has photos from 20:30 and 20:20.
            media.capturedAt = when.addSecs(-600 * (i + 1));
            // QImage::save does not create folders, so the path has to exist first. mkpath also
            // succeeds when it is already there.
            QDir().mkpath(images);
            if (!drawPhoto(sample.photos[i], int(i)).save(media.path, "JPEG", 85)) {
                throw AppException(QStringLiteral("Could not write %1").arg(media.path));
            }
            input.media.append(media);
        }
        // Has to come before the job, since the repository reads its time from this clock and the
        // entry would otherwise get that of the entry before it.
        clock->set(when);
        const bool trashed = sample.trashed;
        // Creating and trashing share one job because trashEntry needs the entry that createEntry
        // returns. The captures are copies, so the job does not depend on the loop's variables.
        runOnWorker(*worker, [repository, input, trashed] {
            const DiaryEntry entry = repository->createEntry(input);
            if (trashed) {
                repository->trashEntry(entry);
            }
        });
    }

    // Done after all entries, so a run that fails earlier leaves no passcode behind. What is
    // passed on to the storage is the salt and the hash, not the passcode itself.
    if (passcode) {
        auto storage = container.read(passwordSettingsStorageProvider);
        const PasswordHashData hash = hashPassword(*passcode);
        runOnWorker(*worker, [storage, hash] { storage->write(PasswordSettingsState{true, hash.salt, hash.hash}); });
    }
}

} // namespace

// Exit codes: 0 when the diary is written, 2 for wrong arguments, 1 when writing fails with an
// AppException.
int main(int argc, char* argv[])
{
    // Drawing the photos needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must be set before QGuiApplication is constructed, which is when the platform plugin is
        // chosen. A value the caller has set is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a made-up diary into DOCUMENTS_FOLDER/quenlow."));
    parser.addHelpOption();
    const QCommandLineOption passcode(QStringLiteral("passcode"), QStringLiteral("Lock the diary with this passcode."),
                                      QStringLiteral("code"));
    parser.addOption(passcode);
    const QCommandLineOption years(QStringLiteral("years"),
                                   QStringLiteral("Write a long diary instead: one entry a day for this many years."),
                                   QStringLiteral("count"));
    parser.addOption(years);
    parser.addPositionalArgument(QStringLiteral("DOCUMENTS_FOLDER"), QStringLiteral("Where the quenlow folder goes."));
    // Ends the program by itself for --help and for unknown options, so the code below only sees
    // options that were parsed.
    parser.process(application);

    QTextStream err(stderr);
    if (parser.positionalArguments().size() != 1) {
        err << parser.helpText();
        return 2;
    }
    int yearCount = 0;
    if (parser.isSet(years)) {
        bool ok = false;
        yearCount = parser.value(years).toInt(&ok);
        // toInt clears ok for input such as "2.5" or "ten". The upper limit keeps the diary to
        // 36500 entries, 365 for each of 100 years.
        if (!ok || yearCount < 1 || yearCount > 100) {
            err << "make_sample_diary: --years takes a whole number from 1 to 100\n";
            return 2;
        }
    }
    try {
        // Made absolute, so that a relative folder is taken from the directory the tool was
        // started in. A missing --passcode becomes an empty optional, which writeDiary takes as no
        // lock.
        writeDiary(QDir(parser.positionalArguments().constFirst()).absolutePath(),
                   parser.isSet(passcode) ? std::optional(parser.value(passcode)) : std::nullopt, yearCount);
    } catch (const AppException& error) {
        err << "make_sample_diary: " << error.toString() << '\n';
        return 1;
    }
    return 0;
}
