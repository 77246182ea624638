/*
 * Checks SqliteRows, a forward reader over the rows of a SELECT that can work in two ways: through
 * QSqlQuery, or directly on SQLite where the Qt driver uses the same library. A fixture builds a
 * small database file, and the tests read it with the path chosen automatically and with QSqlQuery
 * forced. Both have to give the same values and the same error text.
 */
#include "core/errors/app_exception.h"
#include "features/diary/data/local/sqlite_rows.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// Lets QTest::addColumn() and QFETCH carry the path as a column value.
Q_DECLARE_METATYPE(SqliteRows::Path)

namespace {

/// A database file in a temporary folder with one table of awkward values, opened the way
/// the diary opens its own.
class RowsFixture {
public:
    // The connection name is a fresh UUID because Qt keeps connections in one list by name, and
    // adding a name twice would replace the earlier connection.
    RowsFixture()
        : m_name(QUuid::createUuid().toString())
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("rows.db")));
        // qFatal() ends the program: a constructor cannot report a test failure, and without the
        // table no check would mean anything.
        if (!m_db.open()) {
            qFatal("cannot open the test database");
        }
        QSqlQuery query(m_db);
        query.exec(QStringLiteral("CREATE TABLE t (id TEXT, n INTEGER, body TEXT)"));
        query.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"));
        // The rows cover text beyond ASCII with a line break, a negative number, NULL, and an
        // empty text.
        const QList<QVariantList> rows{
            {u"a"_qs, qint64(42), u"héllo 你好 🙂\nline"_qs},
            {u"b"_qs, qint64(-7), QVariant()},
            // Beyond what a double holds exactly, and an empty text that is not NULL.
            {u"c"_qs, qint64(9007199254740993), QString(u""_qs)},
        };
        for (const QVariantList& row : rows) {
            for (int i = 0; i < row.size(); ++i) {
                query.bindValue(i, row.at(i));
            }
            if (!query.exec()) {
                qFatal("cannot insert the test rows");
            }
        }
    }
    ~RowsFixture()
    {
        m_db.close();
        // The member must let go of the connection before removeDatabase(), or Qt warns that it is
        // still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    Q_DISABLE_COPY_MOVE(RowsFixture)

    const QSqlDatabase& db() const { return m_db; }

private:
    // Deletes the folder and the database file when the fixture goes, after the destructor's body
    // has closed the connection.
    QTemporaryDir m_dir;
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace

class TestSqliteRows : public QObject {
    Q_OBJECT

private slots:
    void readsEveryKindOfValueTheSameWayOnBothPaths_data()
    {
        QTest::addColumn<SqliteRows::Path>("path");
        QTest::newRow("automatic") << SqliteRows::Path::automatic;
        QTest::newRow("QSqlQuery") << SqliteRows::Path::qtSql;
    }

    void readsEveryKindOfValueTheSameWayOnBothPaths()
    {
        QFETCH(SqliteRows::Path, path);
        RowsFixture fixture;
        SqliteRows rows(fixture.db(), "SELECT id, n, body FROM t ORDER BY id", path);

        QVERIFY(rows.next());
        QCOMPARE(rows.text(0), u"a"_qs);
        QCOMPARE(rows.integer(1), 42);
        QCOMPARE(rows.text(2), u"héllo 你好 🙂\nline"_qs);
        // utf8() must give the bytes of the same text that text() decodes.
        QCOMPARE(rows.utf8(2), u"héllo 你好 🙂\nline"_qs.toUtf8());
        QVERIFY(!rows.isNull(2));

        QVERIFY(rows.next());
        QCOMPARE(rows.integer(1), -7);
        QVERIFY(rows.isNull(2));
        // For NULL both readers give an empty value, so isNull() is what tells it from an empty
        // text.
        QVERIFY(rows.text(2).isEmpty());
        QVERIFY(rows.utf8(2).isEmpty());

        QVERIFY(rows.next());
        // Read through a double, this value would come back as 9007199254740992.
        QCOMPARE(rows.integer(1), Q_INT64_C(9007199254740993));
        QVERIFY(!rows.isNull(2));
        // QString's comparison treats null and empty as equal, so the isNull() check before it
        // carries the difference.
        QCOMPARE(rows.text(2), QString());

        QVERIFY(!rows.next());
    }

    void readsStraightFromSqliteWhereTheDriverSharesTheLibrary()
    {
        RowsFixture fixture;
        SqliteRows automatic(fixture.db(), "SELECT id FROM t");
        SqliteRows viaQtSql(fixture.db(), "SELECT id FROM t", SqliteRows::Path::qtSql);
        QVERIFY(!viaQtSql.isDirect());
#if defined(Q_OS_LINUX)
        // Debian's Qt driver runs on the system's SQLite, which this program links too.
        QVERIFY(SqliteRows::driverSharesLibrary(fixture.db()));
        QVERIFY(automatic.isDirect());
#endif
        // Holds on any platform: the automatic choice is direct exactly when the driver shares the
        // library.
        QCOMPARE(automatic.isDirect(), SqliteRows::driverSharesLibrary(fixture.db()));
    }

    void aStatementThatFailsThrowsSqlitesMessage_data()
    {
        // Reuses the rows of the first test, so the failure is tried on both paths too.
        readsEveryKindOfValueTheSameWayOnBothPaths_data();
    }

    void aStatementThatFailsThrowsSqlitesMessage()
    {
        QFETCH(SqliteRows::Path, path);
        RowsFixture fixture;
        try {
            // The constructor alone has to throw, as next() is never called.
            SqliteRows rows(fixture.db(), "SELECT id FROM missing_table", path);
            QFAIL("a statement on a missing table was prepared");
        } catch (const AppException& error) {
            QVERIFY2(error.toString().contains(u"no such table: missing_table"), qPrintable(error.toString()));
        }
    }
};

QTEST_GUILESS_MAIN(TestSqliteRows)
#include "tst_sqlite_rows.moc"
