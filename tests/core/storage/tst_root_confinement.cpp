/*
 * Checks whether a path really lies below a root folder after links and ".." are resolved. One
 * data table lists paths with placeholders, and the test builds a small tree of files and links,
 * fills in the placeholders and asks the confinement object. Each answer has to be the same when
 * the root is named through a link, so the result depends on real locations and not on spelling.
 */
#include "core/storage/root_confinement.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

class TestRootConfinement final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What lies inside the root once every link is followed, whatever the path says.
    void holdsWhatLiesInsideOnceLinksAreFollowed_data()
    {
        // {root} and {base} are placeholders because the temporary folder gets its name only when
        // the test body runs.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("held");
        QTest::newRow("a file inside") << QStringLiteral("{root}/user_data/a.jpg") << true;
        QTest::newRow("a folder inside") << QStringLiteral("{root}/user_data") << true;
        QTest::newRow("a link inside to a file inside") << QStringLiteral("{root}/user_data/same.jpg") << true;
        QTest::newRow("a file elsewhere") << QStringLiteral("{base}/elsewhere/secret.jpg") << false;
        QTest::newRow("a link inside to a file elsewhere") << QStringLiteral("{root}/user_data/out.jpg") << false;
        QTest::newRow("a file below a linked folder elsewhere") << QStringLiteral("{root}/linked/secret.jpg") << false;
        // The text starts with the root, but the two ".." steps lead from user_data up to the base
        // folder, so a plain prefix comparison would wrongly accept it.
        QTest::newRow("climbing out") << QStringLiteral("{root}/user_data/../../elsewhere/secret.jpg") << false;
        // With a root of /t/quenlow this is /t/quenlow2/a.jpg. It shares the leading characters
        // but not the folder, so the separator after the root has to count.
        QTest::newRow("a sibling whose name starts like the root") << QStringLiteral("{root}2/a.jpg") << false;
        // Only what lies below the root is held, never the root itself.
        QTest::newRow("the root itself") << QStringLiteral("{root}") << false;
        QTest::newRow("missing") << QStringLiteral("{root}/user_data/gone.jpg") << false;
        QTest::newRow("a link to nothing") << QStringLiteral("{root}/user_data/dangling.jpg") << false;
        QTest::newRow("empty") << QString() << false;
        // A system call that takes a C string stops at the NUL and would see the existing a.jpg,
        // so such a path has to be refused as a whole.
        QTest::newRow("a NUL inside") << QStringLiteral("{root}/user_data/a.jpg") + QChar(0) + QStringLiteral("x")
                                      << false;
    }

    void holdsWhatLiesInsideOnceLinksAreFollowed()
    {
        QFETCH(QString, path);
        QFETCH(bool, held);
        QTemporaryDir dir;
        const QString base = dir.path();
        const QString root = QDir(base).filePath(QStringLiteral("quenlow"));
        // The files outside the root really exist, here and in the next two lines. Their rows are
        // therefore refused for where they lie, not because something is missing.
        writeFile(QDir(root).filePath(QStringLiteral("user_data/a.jpg")), "a");
        writeFile(QDir(base).filePath(QStringLiteral("elsewhere/secret.jpg")), "secret");
        writeFile(QDir(base).filePath(QStringLiteral("quenlow2/a.jpg")), "a");
        QVERIFY(QFile::link(QDir(root).filePath(QStringLiteral("user_data/a.jpg")),
                            QDir(root).filePath(QStringLiteral("user_data/same.jpg"))));
        QVERIFY(QFile::link(QDir(base).filePath(QStringLiteral("elsewhere/secret.jpg")),
                            QDir(root).filePath(QStringLiteral("user_data/out.jpg"))));
        QVERIFY(QFile::link(QDir(base).filePath(QStringLiteral("elsewhere")),
                            QDir(root).filePath(QStringLiteral("linked"))));
        // Nothing ever creates the target "none", which leaves this link dangling.
        QVERIFY(QFile::link(QDir(base).filePath(QStringLiteral("none")),
                            QDir(root).filePath(QStringLiteral("user_data/dangling.jpg"))));
        path.replace(QStringLiteral("{root}"), root).replace(QStringLiteral("{base}"), base);

        QCOMPARE(RootConfinement(root).holds(path), held);
        // The same when the root is reached through a link (a Documents folder on another disk).
        const QString alias = QDir(base).filePath(QStringLiteral("alias"));
        QVERIFY(QFile::link(root, alias));
        // Here the root is given through the link while the path still uses the real folder name,
        // so both sides must be resolved before they are compared.
        QCOMPARE(RootConfinement(alias).holds(path), held);
        // Now the path goes through the link as well: /t/quenlow/user_data/a.jpg becomes
        // /t/alias/user_data/a.jpg. The sibling row also passes this test and turns into
        // /t/alias2/a.jpg, which does not exist and so is still refused.
        if (path.startsWith(root)) {
            QCOMPARE(RootConfinement(alias).holds(alias + path.mid(root.size())), held);
        }
    }
};

QTEST_GUILESS_MAIN(TestRootConfinement)
#include "tst_root_confinement.moc"
