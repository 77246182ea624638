/*
 * Checks quenlow-shot from outside: each test runs it as a process, then judges its exit code, its
 * error text and the PNG it wrote. initTestCase() first fills one temporary home with diary
 * entries and settings, and all later runs share it. Rendering tests compare pixels with a
 * backdrop drawn in this process or with other shots, while the refusal test looks for the message
 * and for the absence of a picture.
 */
#include "app/theme/theme_backdrops.h"
#include "core/platform/clock.h"
#include "core/platform/documents_folder.h"
#include "core/state/provider_container.h"
#include "features/diary/application/diary_controller.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {

/// Runs quenlow-shot with HOME (and so the Documents folder and the data root) in home, leaving
/// it to choose the offscreen platform itself.
ProgramRun shot(const QString& home, const QStringList& arguments)
{
    // A QT_QPA_PLATFORM set for the test run would otherwise be inherited and hide a failure to
    // choose the platform.
    return runProgram(QStringLiteral(QUENLOW_SHOT_EXECUTABLE), home, arguments, {QStringLiteral("QT_QPA_PLATFORM")});
}

/// Every file under the folder with its contents.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // With relative paths as keys and whole contents as values, two snapshots differ when a
        // file is added, removed, renamed or changed, but not when it is rewritten with the same
        // bytes.
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

// Looks at every third pixel in both directions, so the count is a lower bound: a 1280x820 picture
// gives 427 x 274 samples.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

} // namespace

class TestQuenlowShot final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QString settingsFolder() const { return m_home.filePath(QStringLiteral("Documents/quenlow/settings")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // A diary with two entries and stored choices of theme and language.
        ProviderContainer container;
        // The overrides come before the first read, so that the diary controller is built over the
        // temporary home.
        container.overrideWithValue<DocumentsFolder>(
            documentsFolderProvider,
            std::make_shared<FixedDocumentsFolder>(m_home.filePath(QStringLiteral("Documents"))));
        container.overrideWithValue<Clock>(clockProvider, std::make_shared<FakeClock>());
        auto diary = container.read(diaryControllerProvider);
        for (const QString& title : {QStringLiteral("Harbour walk"), QStringLiteral("Rainy Sunday")}) {
            DiaryEntryInput input;
            input.title = title;
            input.mood = DiaryMood::fallback();
            await(diary->addEntry(input));
        }
        // Finishes the container's storage work before the settings files are written and before
        // the container goes out of scope.
        drainStorage(container);
        // Written straight to disk as stored choices; in the rows that pass daylight or english,
        // the arguments must win over them.
        writeFile(QDir(settingsFolder()).filePath(QStringLiteral("theme_settings.json")), R"({"theme": "hacker"})");
        writeFile(QDir(settingsFolder()).filePath(QStringLiteral("language_settings.json")),
                  R"({"language": "chinese"})");
    }

    void rendersARoute_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("preset");
        // Neither --route nor --size is given, so this row also pins the default size of 1280x820.
        QTest::newRow("home, wide, daylight")
            << QStringList{u"--theme"_qs, u"daylight"_qs, u"--language"_qs, u"english"_qs} << QSize(1280, 820)
            << u"daylight"_qs;
        QTest::newRow("trash, compact, night")
            << QStringList{u"--route"_qs,    u"/trash"_qs,  u"--theme"_qs, u"night"_qs,
                           u"--language"_qs, u"chinese"_qs, u"--size"_qs,  u"600x900"_qs}
            << QSize(600, 900) << u"night"_qs;
        // No --theme here: the backdrop has to come from the stored hacker theme.
        QTest::newRow("settings, stored theme")
            << QStringList{u"--route"_qs, u"/settings"_qs, u"--size"_qs, u"900x700"_qs} << QSize(900, 700)
            << u"hacker"_qs;
        // The empty preset makes rendersARoute() leave out the backdrop comparison.
        QTest::newRow("camera in video mode")
            << QStringList{u"--route"_qs, u"/camera?mode=video"_qs, u"--theme"_qs, u"cyberpunk"_qs, u"--size"_qs,
                           u"700x500"_qs}
            << QSize(700, 500) << QString();
    }

    void rendersARoute()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QSize, size);
        QFETCH(QString, preset);
        const QMap<QString, QByteArray> settingsBefore = snapshot(settingsFolder());
        const QString out = m_home.filePath(QStringLiteral("shot.png"));
        // Every row writes the same file; a picture left by the row before would pass for this
        // one's.
        QFile::remove(out);

        const ProgramRun run = shot(m_home.path(), QStringList{u"--out"_qs, out} + arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QImage image(out);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size);
        QVERIFY2(distinctColours(image) > 40, qPrintable(QString::number(distinctColours(image))));

        // The backdrop is drawn at the full size of the shot, so the same pixel can be compared
        // exactly. The preset must be a known id, because the lookup's result is dereferenced.
        if (!preset.isEmpty()) {
            // The corner shows the chosen theme's backdrop.
            const QImage backdrop = renderThemeBackdrop(*themePresetFromId(preset), size);
            QCOMPARE(image.pixelColor(3, 3).rgb(), backdrop.pixelColor(3, 3).rgb());
        }
        // Theme and language were only shown: the settings folder is as it was (the icon PNG the
        // app draws at start was drawn elsewhere).
        QCOMPARE(snapshot(settingsFolder()), settingsBefore);
    }

    void languageChangesTheTexts()
    {
        const QString english = m_home.filePath(QStringLiteral("english.png"));
        const QString chinese = m_home.filePath(QStringLiteral("chinese.png"));
        for (const auto& [language, out] : {std::pair{u"english"_qs, english}, std::pair{u"chinese"_qs, chinese}}) {
            // Just the language and the output file differ between the two runs. The home stores
            // chinese, so the english run also needs its argument to win.
            const ProgramRun run = shot(m_home.path(), {u"--out"_qs, out, u"--route"_qs, u"/trash"_qs, u"--theme"_qs,
                                                        u"daylight"_qs, u"--language"_qs, language});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        }
        // The rail's labels differ; the backdrop does not.
        const QImage a(english);
        const QImage b(chinese);
        QCOMPARE(a.size(), b.size());
        // The strip covers x 16 to 127 and y 16 to 315, clear of the backdrop pixel compared next.
        QVERIFY(a.copy(16, 16, 112, 300) != b.copy(16, 16, 112, 300));
        QCOMPARE(a.pixel(3, 3), b.pixel(3, 3));
    }

    void opensAndScrollsToSettingsSections()
    {
        const QStringList common{u"--route"_qs,    u"/settings"_qs, u"--theme"_qs, u"daylight"_qs,
                                 u"--language"_qs, u"english"_qs,   u"--size"_qs,  u"700x600"_qs};
        const QString folded = m_home.filePath(QStringLiteral("folded.png"));
        const QString opened = m_home.filePath(QStringLiteral("opened.png"));
        const QString top = m_home.filePath(QStringLiteral("top.png"));
        const QString scroll{u"settings-section-mood-library"_qs};
        // folded and opened share every argument but --expand, so they would match if it had no
        // effect. top expands all sections and stays unscrolled.
        for (const auto& [out, extra] :
             {std::pair{folded, QStringList{u"--scroll-to"_qs, scroll}},
              std::pair{opened, QStringList{u"--expand"_qs, u"mood-library,migration"_qs, u"--scroll-to"_qs, scroll}},
              std::pair{top, QStringList{u"--expand"_qs, u"all"_qs}}}) {
            const ProgramRun run = shot(m_home.path(), QStringList{u"--out"_qs, out} + common + extra);
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        }
        const QImage a(folded);
        const QImage b(opened);
        const QImage c(top);
        QCOMPARE(a.size(), QSize(700, 600));
        // The opened section shows its content below its header; both are scrolled alike, so the
        // header itself sits at the same place.
        QVERIFY(a != b);
        // Opening every section without scrolling shows the top of the page, not the mood library.
        QVERIFY(b != c);
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // refusesBadArguments() knows this row by its message and leaves --out away for it.
        QTest::newRow("no output") << QStringList{u"--route"_qs, u"/"_qs} << u"--out"_qs;
        QTest::newRow("unknown theme") << QStringList{u"--theme"_qs, u"purple"_qs} << u"Unknown theme: purple"_qs;
        QTest::newRow("unknown language")
            << QStringList{u"--language"_qs, u"klingon"_qs} << u"Unknown language: klingon"_qs;
        QTest::newRow("bad size") << QStringList{u"--size"_qs, u"big"_qs} << u"1280x820"_qs;
        QTest::newRow("unknown route") << QStringList{u"--route"_qs, u"/nowhere"_qs} << u"Unknown route: /nowhere"_qs;
        QTest::newRow("relative route") << QStringList{u"--route"_qs, u"trash"_qs} << u"must start with /"_qs;
        // This row and the next look for something on the settings page, so they pass its route.
        QTest::newRow("unknown section") << QStringList{u"--route"_qs, u"/settings"_qs, u"--expand"_qs, u"weather"_qs}
                                         << u"No such settings section: weather"_qs;
        QTest::newRow("unknown widget") << QStringList{u"--route"_qs, u"/settings"_qs, u"--scroll-to"_qs,
                                                       u"nothing-here"_qs}
                                        << u"No widget named nothing-here"_qs;
    }

    void refusesBadArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // No other test writes this name, so a file found there can only come from a run that
        // should have been refused.
        const QString out = m_home.filePath(QStringLiteral("refused.png"));
        QStringList all = arguments;
        if (message != u"--out") {
            all = QStringList{u"--out"_qs, out} + arguments;
        }
        const ProgramRun run = shot(m_home.path(), all);
        // A crash gives -1 and passes this line; the message check below tells a refusal from it.
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(out));
    }
};

// Supplies the application object whose event loop await() and drainStorage() spin in
// initTestCase().
QTEST_MAIN(TestQuenlowShot)
#include "tst_quenlow_shot.moc"
