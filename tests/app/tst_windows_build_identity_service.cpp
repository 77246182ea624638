/*
 * Checks the service that copies the chosen app icon into a source tree's Windows resources as an
 * ICO file. It finds the project by walking up from a start folder, backs up the original icon
 * once, writes the new one, and can put the backup back. The tests build small projects in a
 * temporary folder, run the service on a shared storage worker, and read the result with a strict
 * ICO parser of their own. Failures are compared by message, along with the files they must leave
 * untouched.
 */
#include "app/app_icon_image.h"
#include "app/app_icon_storage.h"
#include "app/windows_build_identity_service.h"
#include "core/storage/storage_worker.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <unistd.h>

using namespace testing;

namespace {

// One 16-byte directory entry as stored in the file, plus the image bytes it points to. Sizes are
// kept raw, so 256 shows up as 0.
struct IcoEntry {
    int width = 0;
    int height = 0;
    int colourCount = 0;
    int reserved = 0;
    int planes = 0;
    int bitsPerPixel = 0;
    quint32 size = 0;
    quint32 offset = 0;
    QByteArray data;
};

// Both readers use the bytes at the given offset without checking the length, so the caller must
// know that they are there.
quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 le32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

/// Reads an ICO file back, checking the header and that the images fill the file exactly.
QList<IcoEntry> parseIco(const QByteArray& ico)
{
    // The length is tested first, so the reads behind it stay inside the data. An ICO header has a
    // zero word, then type 1 for icons, then the image count.
    if (ico.size() < 6 || le16(ico, 0) != 0 || le16(ico, 2) != 1) {
        qWarning("bad ICO header");
        return {};
    }
    const int count = le16(ico, 4);
    QList<IcoEntry> entries;
    // The first image follows the directory directly. With seven images that is 6 + 16 * 7 = 118.
    quint32 expectedOffset = quint32(6 + 16 * count);
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + 16 * i;
        IcoEntry entry;
        entry.width = quint8(ico.at(at));
        entry.height = quint8(ico.at(at + 1));
        entry.colourCount = quint8(ico.at(at + 2));
        entry.reserved = quint8(ico.at(at + 3));
        entry.planes = le16(ico, at + 4);
        entry.bitsPerPixel = le16(ico, at + 6);
        entry.size = le32(ico, at + 8);
        entry.offset = le32(ico, at + 12);
        // Each image must begin exactly where the one before it ended, so gaps, overlaps and
        // reordered data are all refused.
        if (entry.offset != expectedOffset || entry.offset + entry.size > quint32(ico.size())) {
            qWarning("image %d is not where it should be", i);
            return {};
        }
        expectedOffset += entry.size;
        entry.data = ico.mid(entry.offset, entry.size);
        entries.append(entry);
    }
    // After the last image the running offset has to equal the file size. An empty list is the
    // parser's only sign of failure, so callers notice it through the count or a missing first
    // entry.
    if (expectedOffset != quint32(ico.size())) {
        qWarning("ICO has trailing bytes");
        return {};
    }
    return entries;
}

// One fixed pixel format lets images be compared directly. Data that is not PNG gives a null
// image, which fails any comparison with a real one.
QImage decodePng(const QByteArray& bytes)
{
    return QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGBA8888);
}

/// A folder that may hold the two project markers.
struct Project {
    QString root;

    void addManifest() const { writeFile(QDir(root).filePath(QStringLiteral("CMakeLists.txt")), "project(x)\n"); }
    // The text is not an ICO. As a marker the file only has to exist, and the plain bytes make it
    // easy to see whether the icon or its backup was changed.
    void addIcon(const QByteArray& bytes = "original icon bytes") const { writeFile(icon(), bytes); }
    // Asks the service for the folder, so the helpers look in the same place that it writes to.
    QString resources() const { return WindowsBuildIdentityService::resourcesFolder(root); }
    QString icon() const { return QDir(resources()).filePath(QStringLiteral("app_icon.ico")); }
    QString backup() const { return QDir(resources()).filePath(QStringLiteral("app_icon_default.ico")); }
    // Creates the folder as well as naming it, so the result can be used as a start for the
    // search.
    QString sub(const QString& path) const
    {
        const QString folder = QDir(root).filePath(path);
        QDir().mkpath(folder);
        return folder;
    }
};

// Builds the pair of callables that the service asks for its start folders, current directory
// first. The strings are captured by value, because the service calls them after this function has
// returned.
WindowsBuildIdentityService::SearchStarts startsAt(const QString& current, const QString& executable)
{
    return {[current] { return current; },
            [executable] {
                return executable;
            }};
}

} // namespace

class TestWindowsBuildIdentityService final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_temp;
    std::shared_ptr<StorageWorker> m_worker = std::make_shared<StorageWorker>();
    // Numbers project folders and pictures. The temporary folder is shared by the whole run, so
    // reusing a name would let one test see another's files.
    int m_counter = 0;

    /// A fresh, empty folder under the temporary folder.
    Project newProject()
    {
        Project project{m_temp.filePath(QStringLiteral("p%1").arg(++m_counter))};
        QDir().mkpath(project.root);
        return project;
    }

    /// A complete project with the original icon and a PNG to sync from.
    Project fullProject()
    {
        Project project = newProject();
        project.addManifest();
        project.addIcon();
        return project;
    }

    // The search starts two levels below the root and has no executable path, so finding the
    // project always needs the walk upwards.
    WindowsBuildIdentityService serviceIn(const Project& project)
    {
        return WindowsBuildIdentityService(m_worker, startsAt(project.sub(QStringLiteral("build/bin")), QString()));
    }

    AppIconSelection selectionOf(const QString& pngPath)
    {
        AppIconSelection selection;
        selection.iconFilePath = pngPath;
        return selection;
    }

private Q_SLOTS:
    void rootNeedsBothMarkers_data()
    {
        QTest::addColumn<bool>("manifest");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("found");
        QTest::newRow("both") << true << true << true;
        QTest::newRow("manifest only") << true << false << false;
        QTest::newRow("icon only") << false << true << false;
        QTest::newRow("neither") << false << false << false;
    }

    void rootNeedsBothMarkers()
    {
        QFETCH(bool, manifest);
        QFETCH(bool, icon);
        QFETCH(bool, found);
        const Project project = newProject();
        if (manifest) {
            project.addManifest();
        }
        if (icon) {
            project.addIcon();
        }
        // Three levels down, to show that the walk goes on past folders without markers. The
        // second comparison starts at the root, which must count as a candidate itself.
        const QString deep = project.sub(QStringLiteral("build/src/deeper"));
        QCOMPARE(WindowsBuildIdentityService::walkUpForProjectRoot(deep),
                 found ? std::optional(project.root) : std::nullopt);
        QCOMPARE(WindowsBuildIdentityService::walkUpForProjectRoot(project.root),
                 found ? std::optional(project.root) : std::nullopt);
        const WindowsBuildIdentityService service(m_worker, startsAt(deep, QString()));
        QCOMPARE(service.canSyncBuildIcon(), found);
    }

    void nearestRootWinsAndTheCurrentDirectoryComesFirst()
    {
        const Project outer = fullProject();
        // A complete project inside another complete one: from inner/src both roots lie on the way
        // up, and the first one met must win.
        const Project inner{outer.sub(QStringLiteral("vendor/inner"))};
        inner.addManifest();
        inner.addIcon();
        const Project other = fullProject();
        const QString outside = newProject().root;

        QCOMPARE(WindowsBuildIdentityService::walkUpForProjectRoot(inner.sub(QStringLiteral("src"))),
                 std::optional(inner.root));
        QCOMPARE(WindowsBuildIdentityService::walkUpForProjectRoot(outer.sub(QStringLiteral("src"))),
                 std::optional(outer.root));

        const auto rootFrom = [&](const QString& current, const QString& executable) {
            return WindowsBuildIdentityService(m_worker, startsAt(current, executable)).findProjectRoot();
        };
        // Both starts lead to a project here, so the answer shows the order. In the lines below
        // the current directory leads nowhere or is empty, and the executable's folder is used
        // instead.
        QCOMPARE(rootFrom(outer.sub(QStringLiteral("a")), other.sub(QStringLiteral("b"))), std::optional(outer.root));
        QCOMPARE(rootFrom(outside, other.sub(QStringLiteral("b"))), std::optional(other.root));
        QCOMPARE(rootFrom(outside, outside), std::nullopt);
        QCOMPARE(rootFrom(QString(), other.root), std::optional(other.root));
        // Relative starts are taken from the working directory.
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(other.sub(QStringLiteral("build"))));
        // The working directory is the project's build folder, so ../src/.. names the project
        // root, although no src folder was made in it.
        QCOMPARE(rootFrom(QStringLiteral("../src/.."), QString()), std::optional(other.root));
        // The working directory belongs to the whole process, so it is put back for the tests that
        // follow.
        QVERIFY(QDir::setCurrent(saved));

        // With no callables set there is nowhere to start, which gives no root and not an error.
        QCOMPARE(WindowsBuildIdentityService(m_worker, {}).findProjectRoot(), std::nullopt);
    }

    void failingExistenceCheckIsAnError()
    {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes shortcuts on Windows, not symbolic links");
#endif
        // A symbolic link to itself cannot be looked into: that is a failure, not "no file".
        const Project project = newProject();
        const QString loop = QDir(project.root).filePath(QStringLiteral("loop"));
        // The link's target is its own path, so following it never ends and the system reports an
        // error other than "not found".
        QVERIFY(QFile::link(loop, loop));
        try {
            WindowsBuildIdentityService::walkUpForProjectRoot(loop);
            QFAIL("the search went on");
        } catch (const AppException& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Cannot check existence of file, path = '") + loop),
                     qPrintable(error.message()));
        }
        const WindowsBuildIdentityService service(m_worker, startsAt(loop, QString()));
        // The same failure shows up in two ways: the yes-or-no question answers false, while
        // applying passes the message on to the caller.
        QCOMPARE(service.canSyncBuildIcon(), false);
        QVERIFY(awaitFailure(service.applyBuildIcon(AppIconSelection())).startsWith(QStringLiteral("Cannot check")));
    }

    void applyWritesASevenImageIcoAndBacksUpOnce()
    {
        const Project project = fullProject();
        const WindowsBuildIdentityService service = serviceIn(project);
        TestEnvironment env;
        AppIconStorage storage(env.documents());

        const AppIconSelection sunrise = storage.writePreset(AppIconPreset::sunrise);
        await(service.applyBuildIcon(sunrise));
        QCOMPARE(readFile(project.backup()), QByteArray("original icon bytes"));

        const QList<IcoEntry> entries = parseIco(readFile(project.icon()));
        QCOMPARE(entries.size(), 7);
        const QImage drawn = appIconImage::renderPresetImage(AppIconPreset::sunrise);
        // Largest first, the order in which the service must write them. Other checks rely on
        // entry 0 being the 256 pixel image.
        const QList<int> sizes{256, 128, 64, 48, 32, 24, 16};
        for (int i = 0; i < 7; ++i) {
            const IcoEntry& entry = entries[i];
            const int side = sizes[i];
            // The directory has one byte for each side, which ends at 255, so the format writes
            // 256 as 0.
            QCOMPARE(entry.width, side == 256 ? 0 : side);
            QCOMPARE(entry.height, side == 256 ? 0 : side);
            QCOMPARE(entry.colourCount, 0);
            QCOMPARE(entry.reserved, 0);
            QCOMPARE(entry.planes, 0);
            QCOMPARE(entry.bitsPerPixel, 32);
            // The PNG signature: even the small images are stored as PNG and not as bitmaps.
            QVERIFY(entry.data.startsWith("\x89PNG\r\n\x1a\n"));
            const QImage image = decodePng(entry.data);
            QCOMPARE(image.size(), QSize(side, side));
            // The 256 image must equal the drawing pixel for pixel. Each smaller one is scaled
            // straight from the full drawing, not from the next larger size, which would give
            // other pixels.
            QCOMPARE(image, side == 256 ? drawn : appIconImage::resizeBilinear(drawn, side, side));
        }

        // A second sync replaces the icon but never the backup.
        const AppIconSelection navigator = storage.writePreset(AppIconPreset::navigator);
        // By now the icon file holds the first preset. Backing up again would put that over the
        // original, and a reset could no longer bring the original back.
        await(service.applyBuildIcon(navigator));
        QCOMPARE(readFile(project.backup()), QByteArray("original icon bytes"));
        // Asking for entry 0 with value() gives an empty entry if parsing failed, so the
        // comparison fails without reading past the list.
        QCOMPARE(decodePng(parseIco(readFile(project.icon())).value(0).data),
                 appIconImage::renderPresetImage(AppIconPreset::navigator));

        await(service.resetBuildIcon());
        QCOMPARE(readFile(project.icon()), QByteArray("original icon bytes"));
        // The backup is copied back and not moved, so a later reset still finds it.
        QCOMPARE(readFile(project.backup()), QByteArray("original icon bytes"));
    }

    void applyNormalisesAnyPictureItFinds()
    {
        const Project project = fullProject();
        // The middle 200 x 200 square, x from 50 to 249, is green and the bands beside it are red.
        // Cropping to that square leaves green corners; squeezing the whole picture would leave
        // red ones.
        QImage wide(300, 200, QImage::Format_RGB32);
        wide.fill(Qt::red);
        for (int y = 0; y < 200; ++y) {
            for (int x = 50; x < 250; ++x) {
                wide.setPixelColor(x, y, Qt::green);
            }
        }
        const QString picture = m_temp.filePath(QStringLiteral("wide.bin"));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // BMP data under a name ending in .bin: the format has to be recognised from the content,
        // since the name gives no hint.
        QVERIFY(wide.save(&buffer, "BMP"));
        writeFile(picture, bytes);

        await(serviceIn(project).applyBuildIcon(selectionOf(picture)));
        const QImage largest = decodePng(parseIco(readFile(project.icon())).value(0).data);
        QCOMPARE(largest.size(), QSize(256, 256));
        QCOMPARE(largest.pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(largest.pixelColor(255, 255), QColor(Qt::green));
    }

    void failuresLeaveTheIconAlone_data()
    {
        QTest::addColumn<QByteArray>("picture"); // null: no file
        QTest::addColumn<QString>("message");
        QTest::newRow("picture gone") << QByteArray()
                                      << QStringLiteral("The selected window icon image no longer exists.");
        QTest::newRow("not a picture") << QByteArray("GIF? no") << QStringLiteral("Unsupported image format.");
    }

    void failuresLeaveTheIconAlone()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QString, message);
        const Project project = fullProject();
        // A new name for each row, so the row without a picture cannot find one left by an earlier
        // row.
        const QString path = m_temp.filePath(QStringLiteral("picture%1.png").arg(++m_counter));
        if (!picture.isNull()) {
            writeFile(path, picture);
        }
        const QString failure = awaitFailure(serviceIn(project).applyBuildIcon(selectionOf(path)));
        QCOMPARE(failure, message);
        QCOMPARE(readFile(project.icon()), QByteArray("original icon bytes"));
        // The backup was made before the picture was looked at, and stays.
        QCOMPARE(readFile(project.backup()), QByteArray("original icon bytes"));
    }

    void resetNeedsABackup()
    {
        const Project project = fullProject();
        // No icon was applied in this project, so no backup exists, and the reset must fail
        // without creating one or touching the icon.
        QCOMPARE(awaitFailure(serviceIn(project).resetBuildIcon()),
                 QStringLiteral("No default Windows icon backup is available yet."));
        QCOMPARE(readFile(project.icon()), QByteArray("original icon bytes"));
        QVERIFY(!QFile::exists(project.backup()));
    }

    void withoutAProjectNothingIsTouched()
    {
        const Project project = newProject();
        project.addIcon(); // no manifest: not a project
        const WindowsBuildIdentityService service = serviceIn(project);
        QVERIFY(!service.canSyncBuildIcon());
        const QString png = m_temp.filePath(QStringLiteral("any.png"));
        // A real PNG, so the missing project is the only thing left that can make the call fail.
        writeFile(png, appIconImage::encodePng(appIconImage::renderPresetImage(AppIconPreset::orbital)));
        QCOMPARE(awaitFailure(service.applyBuildIcon(selectionOf(png))),
                 QStringLiteral("Windows build resources were not found."));
        QCOMPARE(awaitFailure(service.resetBuildIcon()), QStringLiteral("Windows build resources were not found."));
        QCOMPARE(readFile(project.icon()), QByteArray("original icon bytes"));
        QVERIFY(!QFile::exists(project.backup()));
    }

    void repositoryIconIsTheOrbitalPreset()
    {
        const QString path = QStringLiteral(QUENLOW_PROJECT_DIR "/windows/runner/resources/app_icon.ico");
        QVERIFY(!path.isEmpty());
        const QList<IcoEntry> entries = parseIco(readFile(path));
        // The expected images come from the current drawing code. When the orbital preset or the
        // scaling changes, the icon in the repository has to be generated again, or this test
        // fails.
        const QList<QImage> expected =
            WindowsBuildIdentityService::iconImages(appIconImage::renderPresetImage(AppIconPreset::orbital));
        QCOMPARE(entries.size(), expected.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QCOMPARE(decodePng(entries[i].data), expected[i]);
        }
        // Qt's own reader accepts the file too.
        QCOMPARE(QImage(path, "ICO").size(), QSize(256, 256));
    }
};

// Needs no GUI application: QImage works without one, and no window or pixmap is used here.
QTEST_GUILESS_MAIN(TestWindowsBuildIdentityService)
#include "tst_windows_build_identity_service.moc"
