/*
 * Checks that removing a folder tree deletes the links in it without touching what they point to.
 * Each row builds the tree and plants at most one link leading to a folder, a file or nothing
 * outside it. After the removal the tree must be gone and both outside files must keep their
 * bytes.
 */
#include "core/storage/tree_removal.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

class TestTreeRemoval final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Links planted where a tree is removed: the tree goes, whatever they point to stays.
    void removesTheTreeAndNothingALinkPointsTo_data()
    {
        // The link path is relative to the tree. An empty one makes the tree itself the link, and
        // "-" plants none.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("pointsTo");
        QTest::newRow("the tree itself is a link to a folder") << QString() << QStringLiteral("folder");
        QTest::newRow("a link to a folder inside") << QStringLiteral("a/b/escape") << QStringLiteral("folder");
        QTest::newRow("a link to a file inside") << QStringLiteral("a/photo.jpg") << QStringLiteral("file");
        QTest::newRow("a link to nothing inside") << QStringLiteral("a/gone") << QStringLiteral("nothing");
        QTest::newRow("no link") << QStringLiteral("-") << QString();
    }

    void removesTheTreeAndNothingALinkPointsTo()
    {
        QFETCH(QString, link);
        QFETCH(QString, pointsTo);
        QTemporaryDir dir;
        const QDir base(dir.path());
        // What lies outside the tree: a folder of the user's and a file.
        writeFile(base.filePath(QStringLiteral("outside/holiday/1.jpg")), "one");
        writeFile(base.filePath(QStringLiteral("outside/notes.txt")), "notes");
        const QString target = pointsTo == u"folder" ? base.filePath(QStringLiteral("outside"))
                               : pointsTo == u"file" ? base.filePath(QStringLiteral("outside/notes.txt"))
                                                     : base.filePath(QStringLiteral("outside/none"));
        const QString tree = base.filePath(QStringLiteral("tree"));
        if (link.isEmpty()) {
            // No folder is created at this path first, because QFile::link does not replace an
            // existing entry.
            QVERIFY(QFile::link(target, tree));
        } else {
            writeFile(QDir(tree).filePath(QStringLiteral("a/b/c.jpg")), "inside");
            // A folder can be deleted only once it is empty, so a listing that skipped hidden
            // entries would leave the tree standing.
            writeFile(QDir(tree).filePath(QStringLiteral(".hidden")), "inside");
            if (link != u"-") {
                QVERIFY(QFile::link(target, QDir(tree).filePath(link)));
            }
        }

        QVERIFY(removeTree(tree));
        // exists() follows links and is false for a dangling one, so a leftover link could pass as
        // removed; isSymLink() looks at the entry itself.
        QVERIFY(!QFileInfo(tree).exists() && !QFileInfo(tree).isSymLink());
        QCOMPARE(readFile(base.filePath(QStringLiteral("outside/holiday/1.jpg"))), QByteArray("one"));
        QCOMPARE(readFile(base.filePath(QStringLiteral("outside/notes.txt"))), QByteArray("notes"));
    }

    void aPathThatIsNotThereIsNoError()
    {
        QTemporaryDir dir;
        // The result says that nothing is left at the path, not that something was deleted, so a
        // missing path and an empty one both count as success.
        QVERIFY(removeTree(QDir(dir.path()).filePath(QStringLiteral("none"))));
        QVERIFY(removeTree(QString()));
    }
};

QTEST_GUILESS_MAIN(TestTreeRemoval)
#include "tst_tree_removal.moc"
