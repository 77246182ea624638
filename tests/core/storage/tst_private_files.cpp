/*
 * Checks on a POSIX system that stored files and folders end up reachable by their owner alone.
 * Two routes are covered: tightening a tree that already exists, and restricting what the process
 * creates from then on. The tests set permission bits with chmod, run the code, and read the bits
 * back with lstat, so a link is measured itself and not its target.
 */
#include "core/storage/private_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace testing;

namespace {

/// The permission bits of a path as the system keeps them (links not followed).
int mode(const QString& path)
{
    // A path that cannot be examined yields -1, which equals no real mode, so a comparison with
    // the expected bits fails instead of passing by chance.
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return -1;
    }
    // The mask strips the file type that st_mode also carries: a regular file's 0100644 becomes
    // 0644.
    return int(info.st_mode & 07777);
}

void setMode(const QString& path, int bits)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(bits)) == 0);
}

} // namespace

class TestPrivateFiles final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tighteningTakesAwayWhatOthersCouldReach_data()
    {
        // In each row the owner's bits survive and those of group and others are cleared, which is
        // before & 0700: 0775 gives 0700, 0644 gives 0600. Nothing is added either, so 0444
        // becomes 0400 and not 0600.
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("the root itself") << QString() << true << 0755 << 0700;
        QTest::newRow("a media folder") << QStringLiteral("user_data/diary/images") << true << 0775 << 0700;
        QTest::newRow("the database") << QStringLiteral("db/diary.db") << false << 0644 << 0600;
        QTest::newRow("a settings file") << QStringLiteral("settings/theme_settings.json") << false << 0666 << 0600;
        QTest::newRow("a hidden file") << QStringLiteral(".import_finished") << false << 0640 << 0600;
        QTest::newRow("a read-only file stays read-only")
            << QStringLiteral("user_data/diary/images/a.jpg") << false << 0444 << 0400;
        QTest::newRow("a private file stays as it is") << QStringLiteral("db/old.db") << false << 0600 << 0600;
    }

    void tighteningTakesAwayWhatOthersCouldReach()
    {
        QFETCH(QString, relativePath);
        QFETCH(bool, isFolder);
        QFETCH(int, before);
        QFETCH(int, after);
        QTemporaryDir documents;
        const QString root = QDir(documents.path()).filePath(QStringLiteral("quenlow"));
        // An empty relative path stands for the root itself, so that row changes and checks the
        // same folder.
        const QString path = relativePath.isEmpty() ? root : QDir(root).filePath(relativePath);
        if (isFolder) {
            QVERIFY(QDir().mkpath(path));
        } else {
            writeFile(path, "x");
        }
        setMode(path, before);

        QCOMPARE(privateFiles::tighten(root), QStringList());
        QCOMPARE(mode(path), after);
        // The root is checked in every row, so tightening a file deep inside must not leave the
        // root as it was.
        QCOMPARE(mode(root), 0700);
    }

    void linksAndWhatTheyPointToAreLeftAlone()
    {
        QTemporaryDir documents;
        const QString root = QDir(documents.path()).filePath(QStringLiteral("quenlow"));
        const QString outside = QDir(documents.path()).filePath(QStringLiteral("shared.jpg"));
        writeFile(outside, "shared");
        // chmod follows symbolic links, so a walk that treated link.jpg like a plain file would
        // turn this 0644 into 0600 outside the root.
        setMode(outside, 0644);
        QVERIFY(QDir().mkpath(root));
        QVERIFY(QFile::link(outside, QDir(root).filePath(QStringLiteral("link.jpg"))));
        QCOMPARE(privateFiles::tighten(root), QStringList());
        QCOMPARE(mode(outside), 0644);
        // A missing root is nothing to tighten.
        QCOMPARE(privateFiles::tighten(QDir(documents.path()).filePath(QStringLiteral("none"))), QStringList());
    }

    void newFilesAndFoldersArePrivate()
    {
        // The mask belongs to the whole process. Starting from 0022, under which new folders get
        // 0755 and files 0644, makes sure that the private modes below come from the call under
        // test and not from the caller's shell.
        const mode_t previous = ::umask(0022);
        privateFiles::restrictNewFiles();
        QTemporaryDir documents;
        const QString folder = QDir(documents.path()).filePath(QStringLiteral("quenlow/user_data"));
        const bool made = QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QStringLiteral("new.txt"));
        QFile created(file);
        const bool opened = created.open(QIODevice::WriteOnly);
        created.close();
        ::umask(previous);
        // The results were kept until here because a failing QVERIFY returns at once; checked
        // earlier, it would skip the restored mask and affect whatever runs later in this process.
        QVERIFY(made && opened);
        QCOMPARE(mode(folder), 0700);
        QCOMPARE(mode(file), 0600);
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
