/*
 * Checks the widget that shows the AI analysis of a diary entry: which of its blocks appear, how
 * texts and tags are tidied for display, how the blocks are spaced, and that no text is cut in
 * either language or theme. The tests build a DiaryEntryAiAnalysis with the helpers at the top,
 * hand it to a fresh AiAnalysisSection and read the result back through blocks() or by looking
 * children up by object name. Those object names are therefore a contract between the widget and
 * these tests. The applied diary theme is shared by the whole program, so it has to be set before
 * a section is built.
 */
#include "app/kit/kit_flow_layout.h"
#include "app/kit/kit_pressable.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/views/ai_analysis_section.h"
#include "support/widget_test_support.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace testing;

// Both types travel through test data columns, which store values by meta type. The macro has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(DiaryEntryAiAnalysis)
Q_DECLARE_METATYPE(DiaryThemePreset)

namespace {

// The two optional parts default to absent, which is a different input from a part that is present
// but blank; the rows below try both.
DiaryEntryAiAnalysis analysisOf(const QString& overview, const QStringList& tags,
                                std::optional<QString> emotional = std::nullopt,
                                std::optional<QString> tips = std::nullopt)
{
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = overview;
    analysis.suggestedTags = tags;
    analysis.emotionalSupportText = std::move(emotional);
    analysis.questionSuggestionText = std::move(tips);
    // A fixed time gives the first test something definite to look for: 09:30 must not turn up in
    // a label.
    analysis.analyzedAt = QDateTime(QDate(2025, 5, 3), QTime(9, 30));
    return analysis;
}

// Fills all four parts. The line break splits the overview into the two lines that the height
// check in the spacing test counts on, and the tags mix both spellings, with and without a hash.
DiaryEntryAiAnalysis fullAnalysis()
{
    return analysisOf(QStringLiteral("A calm day by the sea.\nThe walk helped."),
                      {QStringLiteral("#sea"), QStringLiteral("walk"), QStringLiteral("#calm")},
                      QStringLiteral("It sounds like the quiet did you good."),
                      QStringLiteral("Keep a short walk in tomorrow's plan."));
}

// Keeps the order of blocks(), so comparing the result checks the order of the blocks as well as
// their presence.
QStringList blockTitles(const AiAnalysisSection& section)
{
    QStringList titles;
    for (const AiReadonlyBlock* block : section.blocks()) {
        titles.append(block->title());
    }
    return titles;
}

// A section without the pill container gives an empty list, the same as a container without pills.
// The order is that of the child widgets, so it matches the tags only if the pills are created in
// tag order.
QStringList pillLabels(const AiAnalysisSection& section)
{
    QStringList labels;
    if (auto* pills = section.findChild<QWidget*>(QStringLiteral("ai-analysis-tag-pills"))) {
        for (const KitPill* pill : pills->findChildren<KitPill*>()) {
            labels.append(pill->label());
        }
    }
    return labels;
}

// Writes a picture only when the environment variable names a folder; an ordinary run leaves no
// files. The results of mkpath and save are not checked, so a picture that cannot be written does
// not fail the test.
void keepPicture(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUENLOW_PICTURE_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + u".png"));
    }
}

} // namespace

class TestAiAnalysisSection final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so the night theme set by
    // the rendering test does not carry over into the next one.
    void init() { applyDiaryTheme(buildDiaryTheme(DiaryThemePreset::daylight)); }

    // A part counts only if something other than white space is left in it. In the second row the
    // overview is blank, the tag list is empty and the emotional note is absent, so of the four
    // titles only the one for tips remains.
    void onlyBlocksWithSomethingToSayShow_data()
    {
        QTest::addColumn<DiaryEntryAiAnalysis>("analysis");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("titles");
        const QString overview = QStringLiteral("Overview");
        const QString tags = QStringLiteral("Suggested tags");
        const QString emotional = QStringLiteral("Emotional companion");
        const QString tips = QStringLiteral("AI tips");
        QTest::newRow("every part") << fullAnalysis() << true << QStringList{overview, tags, emotional, tips};
        QTest::newRow("blank overview, no tags, tips")
            << analysisOf(QStringLiteral("  \n "), {}, std::nullopt, QStringLiteral("Rest early.")) << true
            << QStringList{tips};
        // An optional that holds a value still counts as nothing to say when that value is blank,
        // so here the whole section reports that it should not be shown.
        QTest::newRow("all blank") << analysisOf(QStringLiteral(" "), {}, QStringLiteral("\t"), QStringLiteral(""))
                                   << false << QStringList{};
        QTest::newRow("all absent") << analysisOf(QString(), {}) << false << QStringList{};
        QTest::newRow("tags only") << analysisOf(QString(), {QStringLiteral("sea")}) << true << QStringList{tags};
        QTest::newRow("blank emotional note, overview")
            << analysisOf(QStringLiteral("Fine."), {}, QStringLiteral("   "), std::nullopt) << true
            << QStringList{overview};
        QTest::newRow("emotional note only")
            << analysisOf(QString(), {}, QStringLiteral("You did well.")) << true << QStringList{emotional};
    }

    void onlyBlocksWithSomethingToSayShow()
    {
        QFETCH(DiaryEntryAiAnalysis, analysis);
        QFETCH(bool, shown);
        QFETCH(QStringList, titles);
        // isShown is static and judges the analysis alone, so a caller can decide before building
        // a widget. The section is built below even when the answer is no, and must then have its
        // heading but no blocks.
        QCOMPARE(AiAnalysisSection::isShown(analysis), shown);
        AiAnalysisSection section(analysis);
        // Pins the titles to English whatever language the machine uses. It comes after
        // construction, so the section has to retitle itself when its locale changes.
        section.setLocale(QLocale(QLocale::English));
        QCOMPARE(blockTitles(section), titles);
        auto* heading = section.findChild<QLabel*>(QStringLiteral("ai-analysis-heading"));
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("AI diary assistant"));
        // The analysis time is not part of the card.
        for (const QLabel* label : section.findChildren<QLabel*>()) {
            QVERIFY(!label->text().contains(u"09:30"));
        }
    }

    void textsAreTrimmedAndSelectable()
    {
        DiaryEntryAiAnalysis analysis = fullAnalysis();
        // White space with line breaks at both ends must go, while the angle brackets must stay.
        // Read as rich text, <by> would be swallowed as a tag and the selection below would come
        // back shorter.
        analysis.overviewText = QStringLiteral("  \n A calm day <by> the sea. \n ");
        AiAnalysisSection section(analysis);
        const QStringList names{QStringLiteral("ai-analysis-overview-text"),
                                QStringLiteral("ai-analysis-emotional-text"), QStringLiteral("ai-analysis-tips-text")};
        for (const QString& name : names) {
            auto* body = section.findChild<QLabel*>(name);
            QVERIFY2(body, qPrintable(name));
            QVERIFY(body->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
            QVERIFY(body->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
            QVERIFY(body->wordWrap());
        }
        auto* overview = section.findChild<QLabel*>(names.at(0));
        // What a reader selects is the trimmed text as written, markup-like characters included.
        QCOMPARE(overview->accessibleName(), QStringLiteral("A calm day <by> the sea."));
        // Selects from 0 over the length of the accessible name, 24 characters here. QLabel takes
        // a selection only while its text is selectable, so this depends on the flags checked
        // above.
        overview->setSelection(0, int(overview->accessibleName().size()));
        QCOMPARE(overview->selectedText(), QStringLiteral("A calm day <by> the sea."));
    }

    // A missing hash is added and an existing one is not doubled: walk becomes #walk while #calm
    // stays as it is. The order of the tags is kept.
    void tagsReadAlikeWithOrWithoutTheirHash_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("with hash") << QStringList{QStringLiteral("#sea")} << QStringList{QStringLiteral("#sea")};
        QTest::newRow("without hash") << QStringList{QStringLiteral("sea")} << QStringList{QStringLiteral("#sea")};
        QTest::newRow("mixed, in order") << QStringList{QStringLiteral("walk"), QStringLiteral("#calm"),
                                                        QStringLiteral("海边")}
                                         << QStringList{QStringLiteral("#walk"), QStringLiteral("#calm"),
                                                        QStringLiteral("#海边")};
    }

    void tagsReadAlikeWithOrWithoutTheirHash()
    {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, shown);
        AiAnalysisSection section(analysisOf(QString(), tags));
        QCOMPARE(pillLabels(section), shown);
        for (const KitPill* pill : section.findChildren<KitPill*>()) {
            // Plain pills: a label, not a button.
            QVERIFY(!pill->isPressable());
        }
    }

    // With no margins the section gets the full 560 of the host, so its real height can be
    // compared with heightForWidth(560) further down. The stretch takes up what is left of the
    // 1200.
    void blocksAreSpacedAndHeightFollowsWidth()
    {
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new AiAnalysisSection(fullAnalysis()), 0, Qt::AlignTop);
        column->addStretch(1);
        host.resize(560, 1200);
        host.show();
        // Positions and heights are settled only once the layouts have run for the shown window,
        // so this wait must come before the first measurement.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* section = host.findChild<AiAnalysisSection*>();
        const QList<AiReadonlyBlock*> blocks = section->blocks();
        QCOMPARE(blocks.size(), 4);
        auto* heading = section->findChild<QLabel*>(QStringLiteral("ai-analysis-heading"));
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a heading at 0
        // with height 20 has bottom 19, and a block at 32 gives 32 - 19 - 1 = 12 of free space.
        // Positions are relative to the parent, so this works only while heading and blocks share
        // one.
        QCOMPARE(blocks.at(0)->y() - heading->geometry().bottom() - 1, AiAnalysisSection::firstBlockSpacing);
        for (int i = 1; i < blocks.size(); ++i) {
            QCOMPARE(blocks.at(i)->y() - blocks.at(i - 1)->geometry().bottom() - 1, AiAnalysisSection::blockSpacing);
        }
        // Each block: its title, 8 of space, then its body.
        auto* title = blocks.at(0)->findChild<QLabel*>(QStringLiteral("ai-readonly-block-title"));
        QCOMPARE(blocks.at(0)->child()->y() - title->geometry().bottom() - 1, AiReadonlyBlock::titleSpacing);

        // Body lines are 1.5 times the body size apart: the two-line overview takes two of them.
        auto* overview = section->findChild<QLabel*>(QStringLiteral("ai-analysis-overview-text"));
        // With a body size of 14, for example, line is 21 and two lines are 42, so heights from 40
        // to 44 pass; the leeway absorbs rounding. The check relies on 560 being wide enough that
        // neither sentence wraps.
        const qreal line = appliedDiaryTheme().text.bodyMedium.pixelSize * 1.5;
        QVERIFY2(std::abs(overview->height() - 2 * line) <= 2, qPrintable(QString::number(overview->height())));

        QVERIFY(section->hasHeightForWidth());
        const int wide = section->heightForWidth(560);
        const int narrow = section->heightForWidth(240);
        QVERIFY2(narrow > wide, qPrintable(QStringLiteral("%1 <= %2").arg(narrow).arg(wide)));
        // The layout must really have used the height-for-width answer; a section that only
        // reported it would have a different height here.
        QCOMPARE(section->height(), wide);

        // Pills wrap onto further rows when the width runs short.
        auto* pills = section->findChild<QWidget*>(QStringLiteral("ai-analysis-tag-pills"));
        auto* wrap = dynamic_cast<KitFlowLayout*>(pills->layout());
        QVERIFY(wrap);
        // At 2000 the three short pills fit on one row, which gives the height to measure against.
        // At 60 they must stack up to more than twice that.
        const int oneRow = wrap->heightForWidth(2000);
        QVERIFY(wrap->heightForWidth(60) > 2 * oneRow);
    }

    // Two themes times two languages make four rows. The row names are put together at run time,
    // which is why addRow with a format is used.
    void rendersInBothLanguagesAndThemes_data()
    {
        QTest::addColumn<DiaryThemePreset>("preset");
        QTest::addColumn<bool>("inChinese");
        for (DiaryThemePreset preset : {DiaryThemePreset::daylight, DiaryThemePreset::night}) {
            QTest::addRow("%s/en", qPrintable(themePresetId(preset))) << preset << false;
            QTest::addRow("%s/zh", qPrintable(themePresetId(preset))) << preset << true;
        }
    }

    void rendersInBothLanguagesAndThemes()
    {
        QFETCH(DiaryThemePreset, preset);
        QFETCH(bool, inChinese);
        // Replaces the daylight theme from init() and has to come before the section is built.
        applyDiaryTheme(buildDiaryTheme(preset));
        DiaryEntryAiAnalysis analysis = fullAnalysis();
        if (inChinese) {
            // Chinese text has no spaces to break at, so this also tries wrapping between
            // characters.
            analysis = analysisOf(
                QStringLiteral("今天在海边散步，心情平静了很多。傍晚的风很舒服，让人想起小时候的夏天。"),
                {QStringLiteral("#海边"), QStringLiteral("散步"), QStringLiteral("#平静")},
                QStringLiteral("听起来这份安静对你很有帮助。"), QStringLiteral("明天也留一点时间散散步吧。"));
        }
        QScrollArea area;
        // Makes the content follow the width of the viewport, so the section has to wrap its texts
        // within 360 instead of taking the width it would like.
        area.setWidgetResizable(true);
        // Set on the outermost widget only: the section inherits the locale from its parents once
        // the content is placed in the area.
        area.setLocale(inChinese ? QLocale(QLocale::Chinese, QLocale::China) : QLocale(QLocale::English));
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(new AiAnalysisSection(analysis));
        column->addStretch(1);
        area.setWidget(content);
        area.resize(360, 900);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto* section = content->findChild<AiAnalysisSection*>();
        const QStringList expected =
            inChinese ? QStringList{QStringLiteral("综合总结"), QStringLiteral("推荐标签"), QStringLiteral("情绪陪伴"),
                                    QStringLiteral("AI 小建议")}
                      : QStringList{QStringLiteral("Overview"), QStringLiteral("Suggested tags"),
                                    QStringLiteral("Emotional companion"), QStringLiteral("AI tips")};
        // Polls instead of comparing once, so titles that change only after pending events are
        // handled still pass.
        QTRY_COMPARE(blockTitles(*section), expected);
        // Nothing cut: every label is as tall as its text needs at its width, and every pill is
        // as wide as its label.
        for (const QLabel* label : section->findChildren<QLabel*>()) {
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
            // right() is the last column inside the label, so a label may reach the edge of its
            // parent but not cross it: in a parent 300 wide the last allowed column is 299.
            QVERIFY(label->geometry().right() < label->parentWidget()->width());
        }
        for (const KitPill* pill : section->findChildren<KitPill*>()) {
            QCOMPARE(pill->displayedLabel(), pill->label());
        }
        const QImage picture = section->grab().toImage();
        keepPicture(picture, QStringLiteral("ai-%1-%2")
                                 .arg(themePresetId(preset), inChinese ? QStringLiteral("zh") : QStringLiteral("en")));
        // The blocks' fill shows the surface through, unlike the card around them.
        const AiReadonlyBlock* block = section->blocks().at(0);
        // Samples one point 4 pixels inside the left edge of the block and one 6 pixels outside
        // it, both at half height and so away from the corners. The two colours must differ by
        // more than the tolerance of 1.
        const QPoint inBlock = block->mapTo(section, QPoint(4, block->height() / 2));
        const QPoint inCard = block->mapTo(section, QPoint(-6, block->height() / 2));
        QVERIFY(!colorsNear(picture.pixelColor(inBlock), picture.pixelColor(inCard), 1));
    }
};

QTEST_MAIN(TestAiAnalysisSection)
#include "tst_ai_analysis_section.moc"
