// Every module logs through a category of its own. Out of the box a category prints warnings and
// nothing below them, so a normal run of the app or of the tests stays quiet; a person looking into
// a problem switches debug output on with a logging rule.

#include "app/command_line_log.h"
#include "core/platform/keyring_log.h"
#include "core/storage/storage_log.h"
#include "features/diary/data/local/database_log.h"
#include "features/diary/data/local/snapshot_log.h"
#include "features/diary/data/repository_log.h"
#include "features/diary/presentation/views/home_list_log.h"
#include "features/diary/presentation/views/media_log.h"
#include "features/diary/services/diary_ai_log.h"
#include "features/diary/services/export_log.h"
#include "features/diary/services/location_log.h"
#include "features/diary/services/migration_log.h"
#include "features/diary/services/passcode_log.h"

#include <QLoggingCategory>
#include <QTest>

using CategoryFunction = const QLoggingCategory& (*)();
// Lets the function pointer be a test data column, which addColumn and QFETCH look up by its meta
// type.
Q_DECLARE_METATYPE(CategoryFunction)

class TestLogCategories final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after every data row, also after a failed one. The filter rules hold for
    // the whole process, so a row that stops before its own reset would otherwise leave debug
    // output on for the next.
    void cleanup()
    {
        // Back to the rules the process started with.
        QLoggingCategory::setFilterRules(QString());
    }

    // The rows hold the accessor functions rather than the categories, so a category is first
    // asked for inside the test. Both tests share this table: a new category needs its header
    // above and one row here.
    void warnsOnlyByDefault_data()
    {
        QTest::addColumn<CategoryFunction>("category");
        QTest::addColumn<QString>("name");
        QTest::newRow("database") << &lcDatabase << QStringLiteral("quenlow.db");
        QTest::newRow("storage") << &lcStorage << QStringLiteral("quenlow.storage");
        QTest::newRow("repository") << &lcRepository << QStringLiteral("quenlow.repository");
        QTest::newRow("migration") << &lcMigration << QStringLiteral("quenlow.migration");
        QTest::newRow("ai") << &lcAi << QStringLiteral("quenlow.ai");
        QTest::newRow("home") << &lcHomeList << QStringLiteral("quenlow.home");
        QTest::newRow("location") << &lcLocation << QStringLiteral("quenlow.location");
        QTest::newRow("export") << &lcExport << QStringLiteral("quenlow.export");
        QTest::newRow("passcode") << &lcPasscode << QStringLiteral("quenlow.passcode");
        QTest::newRow("keyring") << &lcKeyring << QStringLiteral("quenlow.keyring");
        QTest::newRow("command line") << &lcCli << QStringLiteral("quenlow.cli");
        QTest::newRow("media") << &lcMedia << QStringLiteral("quenlow.media");
        QTest::newRow("snapshots") << &lcSnapshots << QStringLiteral("quenlow.snapshots");
    }

    // The defaults are only visible if nothing outside changes them; a QT_LOGGING_RULES setting
    // that covers quenlow categories would alter the result.
    void warnsOnlyByDefault()
    {
        QFETCH(CategoryFunction, category);
        QFETCH(QString, name);
        const QLoggingCategory& logging = category();
        QCOMPARE(QString::fromLatin1(logging.categoryName()), name);
        QVERIFY(!logging.isDebugEnabled());
        QVERIFY(!logging.isInfoEnabled());
        QVERIFY(logging.isWarningEnabled());
        QVERIFY(logging.isCriticalEnabled());
    }

    // Same rows as above; the name column is simply not fetched.
    void aRuleSwitchesDebugOutputOn_data() { warnsOnlyByDefault_data(); }

    void aRuleSwitchesDebugOutputOn()
    {
        QFETCH(CategoryFunction, category);
        // Fetched before the rule is set, so the test shows that a rule also reaches a category
        // already in use.
        const QLoggingCategory& logging = category();
        // The last part names the message type and the rest is the category pattern, so this
        // covers "quenlow.db" and the other names that start with "quenlow.".
        QLoggingCategory::setFilterRules(QStringLiteral("quenlow.*.debug=true"));
        QVERIFY(logging.isDebugEnabled());
        // Clearing the rules must bring the default back on the same object, without asking for
        // the category again.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!logging.isDebugEnabled());
    }
};

QTEST_GUILESS_MAIN(TestLogCategories)
#include "tst_log_categories.moc"
