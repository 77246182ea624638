#pragma once

// Checks shared by the tests of the strings classes (AppStrings and each screen's texts): every
// class is built from a locale, and each text is checked word for word in both languages.

#include <QDateTime>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstddef>
#include <functional>

namespace testing {

/// Han characters, CJK punctuation and full-width forms: what marks a text as Chinese.
inline bool hasChineseCharacters(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x9fff) || (u >= 0xff00 && u <= 0xffef)) {
            return true;
        }
    }
    return false;
}

inline QDateTime at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

template <typename Strings>
Strings stringsIn(bool chinese)
{
    return Strings(QLocale(chinese ? QLocale::Chinese : QLocale::English));
}

/// One text without arguments, worded exactly as the product shows it.
template <typename Strings>
struct FixedText {
    const char* key;
    QString (Strings::*text)() const;
    QStringView english;
    QStringView chinese;
};

/// Rows "{key}/en" and "{key}/zh" with the columns index and chinese, for compareFixedText.
template <typename Strings, std::size_t N>
void addFixedTextRows(const FixedText<Strings> (&texts)[N])
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("chinese");
    for (std::size_t i = 0; i < N; ++i) {
        QTest::addRow("%s/en", texts[i].key) << int(i) << false;
        QTest::addRow("%s/zh", texts[i].key) << int(i) << true;
    }
}

/// The text of the current row (see addFixedTextRows) against its wording.
template <typename Strings, std::size_t N>
void compareFixedText(const FixedText<Strings> (&texts)[N])
{
    QFETCH(int, index);
    QFETCH(bool, chinese);
    const FixedText<Strings>& fixed = texts[index];
    QCOMPARE((stringsIn<Strings>(chinese).*fixed.text)(), (chinese ? fixed.chinese : fixed.english).toString());
}

/// No English text is blank or has Chinese characters; every Chinese text has some, except
/// those written in Latin letters on purpose; the two languages differ except where the same
/// word serves both.
template <typename Strings, std::size_t N>
void verifyFixedTextsAreInTheirLanguage(const FixedText<Strings> (&texts)[N], const QStringList& latinInChinese = {},
                                        const QStringList& sameInBoth = {})
{
    const Strings english = stringsIn<Strings>(false);
    const Strings chinese = stringsIn<Strings>(true);
    for (const FixedText<Strings>& fixed : texts) {
        const QString key = QString::fromLatin1(fixed.key);
        const QString inEnglish = (english.*fixed.text)();
        const QString inChinese = (chinese.*fixed.text)();
        QVERIFY2(!inEnglish.trimmed().isEmpty(), fixed.key);
        QVERIFY2(!hasChineseCharacters(inEnglish), fixed.key);
        if (!latinInChinese.contains(key)) {
            QVERIFY2(hasChineseCharacters(inChinese), fixed.key);
        }
        if (!sameInBoth.contains(key)) {
            QVERIFY2(inEnglish != inChinese, fixed.key);
        }
    }
}

template <typename Strings>
using Composed = std::function<QString(const Strings&)>;

/// Composed texts with sample values that carry no language of their own, by name.
template <typename Strings>
using ComposedSamples = QList<QPair<QString, Composed<Strings>>>;

/// Each sample reads without Chinese characters in English and with them in Chinese.
template <typename Strings>
void verifyComposedTextsAreInTheirLanguage(const ComposedSamples<Strings>& samples)
{
    const Strings english = stringsIn<Strings>(false);
    const Strings chinese = stringsIn<Strings>(true);
    for (const auto& [name, compose] : samples) {
        const QByteArray label = name.toUtf8();
        QVERIFY2(!hasChineseCharacters(compose(english)), label.constData());
        QVERIFY2(hasChineseCharacters(compose(chinese)), label.constData());
    }
}

/// The columns of addComposedRow: the composed texts and the expected ones.
inline void addComposedColumns()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("expectedEnglish");
    QTest::addColumn<QString>("expectedChinese");
}

/// A row with the text composed in both languages and the wording expected of each.
template <typename Strings>
void addComposedRow(const char* name, const Composed<Strings>& compose, const char* english, const char* chinese)
{
    QTest::newRow(name) << compose(stringsIn<Strings>(false)) << compose(stringsIn<Strings>(true))
                        << QString::fromUtf8(english) << QString::fromUtf8(chinese);
}

/// The current row of addComposedRow.
inline void compareComposedRow()
{
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QFETCH(QString, expectedEnglish);
    QFETCH(QString, expectedChinese);
    QCOMPARE(english, expectedEnglish);
    QCOMPARE(chinese, expectedChinese);
}

/// Rows of times with how they read: the columns time, dateTime ("yyyy-MM-dd HH:mm") and day.
inline void addTimeRows()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("day");
    QTest::newRow("afternoon") << at(2024, 3, 5, 14, 7) << QStringLiteral("2024-03-05 14:07")
                               << QStringLiteral("2024-03-05");
    QTest::newRow("just after midnight") << at(2023, 12, 31, 0, 5) << QStringLiteral("2023-12-31 00:05")
                                         << QStringLiteral("2023-12-31");
    QTest::newRow("late evening") << at(2026, 1, 9, 23, 59) << QStringLiteral("2026-01-09 23:59")
                                  << QStringLiteral("2026-01-09");
    // Shown as given: a UTC value is not moved into the local zone.
    QTest::newRow("utc") << QDateTime(QDate(2024, 3, 5), QTime(22, 30), Qt::UTC) << QStringLiteral("2024-03-05 22:30")
                         << QStringLiteral("2024-03-05");
}

} // namespace testing
