/*
 * Checks that the interface font gains a Simplified Chinese face when the chosen language is
 * Chinese and loses it otherwise. One test writes a settings file, loads the language, builds the
 * app on that container and asks Qt's text layout which faces drew the text. The other calls
 * fontForLanguage directly on a known base font.
 */
#include "app/app.h"
#include "app/localization/app_language_storage.h"
#include "app/theme/language_fonts.h"
#include "support/test_support.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

using namespace testing;

namespace {

/// The families of the faces that draw text in font, in order of the runs.
QStringList drawingFamilies(const QString& text, const QFont& font)
{
    // Qt splits a laid-out line into one glyph run per face, so the runs name the fallback faces
    // really used, where font.family() would only repeat the request.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        families.append(run.rawFont().familyName());
    }
    return families;
}

const QString chineseText = QStringLiteral("今天的早餐很好，骨与直");

} // namespace

class TestLanguageFonts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The case this mends: an English system, where fontconfig's first CJK face is not the
        // Simplified Chinese one.
        QCOMPARE(QLocale::system().language(), QLocale::English);
        // The tests below call first() on this list, which needs at least one entry; a failure
        // here keeps them from running.
        QVERIFY2(!simplifiedChineseFamilies().isEmpty(), "fonts-noto-cjk is installed by scripts/bootstrap");
    }

    void chineseTextUsesTheSimplifiedChineseFace_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<bool>("simplified");
        QTest::newRow("chinese") << QByteArray(R"({"language": "chinese"})") << true;
        QTest::newRow("english") << QByteArray(R"({"language": "english"})") << false;
    }

    void chineseTextUsesTheSimplifiedChineseFace()
    {
        QFETCH(QByteArray, language);
        QFETCH(bool, simplified);
        TestEnvironment env;
        writeFile(env.dataRoot() + QStringLiteral("/settings/language_settings.json"), language);
        // The language has to be loaded before DiaryApp is built, so that the label gets its font
        // from the stored choice.
        await(env.container().read(appLanguageProvider)->future());
        DiaryApp app(env.container());
        QLabel label(chineseText, &app);
        const QStringList families = drawingFamilies(chineseText, label.font());
        QVERIFY(!families.isEmpty());
        if (simplified) {
            for (const QString& family : families) {
                QCOMPARE(family, simplifiedChineseFamilies().first());
            }
        }
        // Latin text keeps the interface family.
        QVERIFY(!drawingFamilies(QStringLiteral("Diary"), label.font()).first().contains(QStringLiteral("CJK")));
        QCOMPARE(QApplication::font().families().contains(simplifiedChineseFamilies().first()), simplified);
    }

    void languageSwitchesReplaceTheFace()
    {
        const QFont base(QStringLiteral("DejaVu Sans"), 14);
        const QFont chinese = fontForLanguage(base, true);
        // The order matters: the base family stays first and draws what it can, and the Chinese
        // face only fills in.
        QCOMPARE(chinese.families(), (QStringList{QStringLiteral("DejaVu Sans"), simplifiedChineseFamilies().first()}));
        QCOMPARE(chinese.pointSize(), 14);
        // Applied twice, the face is named once; back in English it goes.
        QCOMPARE(fontForLanguage(chinese, true).families(), chinese.families());
        QCOMPARE(fontForLanguage(chinese, false).families(), QStringList{QStringLiteral("DejaVu Sans")});
    }
};

QTEST_MAIN(TestLanguageFonts)
#include "tst_language_fonts.moc"
