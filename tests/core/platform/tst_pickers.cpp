/*
 * Checks how fileDialogNameFilter turns a label and a list of extensions into a Qt name filter
 * string, with one table row per case.
 */
#include "core/platform/pickers.h"

#include <QTest>

class TestPickers final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nameFilterForQtDialogs_data()
    {
        // Qt Test runs this slot first, then calls the test once per row; the column names must
        // match the QFETCH names there.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("image types") << QStringLiteral("Images")
                                     << QStringList{QStringLiteral("png"), QStringLiteral("jpg")}
                                     << QStringLiteral("Images (*.png *.jpg)");
        // A leading dot or star-dot is not doubled: ".webp" and "*.bmp" give the same patterns as
        // bare names.
        QTest::newRow("dots and stars are tolerated")
            << QStringLiteral("Images") << QStringList{QStringLiteral(".webp"), QStringLiteral("*.bmp")}
            << QStringLiteral("Images (*.webp *.bmp)");
        QTest::newRow("no label") << QString() << QStringList{QStringLiteral("json")} << QStringLiteral("(*.json)");
        // An empty list becomes the catch-all "(*)", not empty brackets.
        QTest::newRow("any file") << QStringLiteral("All files") << QStringList() << QStringLiteral("All files (*)");
        QTest::newRow("blank extensions dropped")
            << QStringLiteral("Pictures") << QStringList{QStringLiteral(" "), QStringLiteral("jpeg")}
            << QStringLiteral("Pictures (*.jpeg)");
    }

    void nameFilterForQtDialogs()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, extensions);
        QFETCH(QString, expected);
        QCOMPARE(fileDialogNameFilter({label, extensions}), expected);
    }
};

QTEST_GUILESS_MAIN(TestPickers)
#include "tst_pickers.moc"
