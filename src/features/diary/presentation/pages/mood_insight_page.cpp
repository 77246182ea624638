/*
 * Shows statistics drawn from the diary entries: one selected year as pixels and monthly mood
 * bars, plus writing streaks and totals per year taken over the whole diary. The constructor
 * builds the widgets without their texts, then updateTexts fills the fixed ones and ends in sync,
 * which computes all that depends on entries, moods, date or year. Changes in either controller, a
 * newly selected year and a theme change go straight to sync, while a locale change goes through
 * updateTexts. Selected year and the flag that the user picked it are the only view state; the
 * rest is derived again on each sync.
 */
#include "features/diary/presentation/pages/mood_insight_page.h"

#include "app/kit/kit_control_look.h"
#include "app/kit/kit_pressable.h"
#include "app/router.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style_sheet.h"
#include "app/theme/diary_theme.h"
#include "core/platform/clock.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/insight_strings.h"
#include "features/diary/presentation/models/mood_insight.h"
#include "features/diary/presentation/views/diary_card.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/mood_month_bars.h"
#include "features/diary/presentation/views/mood_year_pixels.h"
#include "features/diary/presentation/views/page_scroll_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int maxContentWidth = 960;

/// A section of the page on the ground of an entry card.
class InsightCard final : public QWidget {
public:
    // Created without a parent; adding the card to the page's column hands it to the content
    // widget, which then owns it.
    explicit InsightCard(const QString& objectName)
    {
        setObjectName(objectName);
        content = new QVBoxLayout(this);
        content->setContentsMargins(DiaryCard::padding, DiaryCard::padding, DiaryCard::padding, DiaryCard::padding);
        content->setSpacing(12);
    }

    QVBoxLayout* content = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintEntryCardGround(painter, this, false);
    }
};

// The role is stored as a property for the style sheet to match, so no font or colour is set here.
// The label has no parent, so the caller must put it in a layout that belongs to a widget.
QLabel* textLabel(DiaryTextRole role, const QString& objectName = QString())
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setProperty(diaryStyleProperty::text, diaryTextRoleName(role));
    return label;
}

} // namespace

// The two controllers are held by shared pointer for the life of the page, but the container only
// by reference, so it must outlive the page.
MoodInsightPage::MoodInsightPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_entries(container.read(diaryControllerProvider))
    , m_moods(container.read(moodLibraryControllerProvider))
{
    setObjectName(QStringLiteral("insight-page"));
    // Only a starting value: sync moves it to the newest entry's year once there are entries.
    m_year = today().year();
    m_shell = new DiaryShell(container, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    QScrollArea* scroll = makePageScrollArea(QStringLiteral("insight-scroll"));
    auto* viewport = new QWidget;
    // The outer row takes the full width and the content in it stops growing at its maximum, so
    // the rest is split between the sides: a viewport 1200 wide leaves 120 on the left and 120 on
    // the right.
    auto* centring = new QHBoxLayout(viewport);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(viewport);
    content->setObjectName(QStringLiteral("insight-content"));
    content->setMaximumWidth(maxContentWidth);
    centring->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(18);
    scroll->setWidget(viewport);

    // The order of these calls matters: updateTexts pairs the labels with their texts by index, so
    // a new headed card needs its text at the same place in that list.
    const auto heading = [this](InsightCard* card) {
        QLabel* label = textLabel(DiaryTextRole::titleMedium);
        card->content->addWidget(label);
        m_headings.append(label);
        return label;
    };

    // The year and its arrows.
    auto* yearCard = new InsightCard(QStringLiteral("insight-year-card"));
    auto* yearRow = new QHBoxLayout;
    m_previous = new KitActionButton(QString(), KitActionButtonVariant::tinted);
    m_previous->setObjectName(QStringLiteral("insight-year-previous"));
    m_previous->setIconName(QStringLiteral("chevron_left"));
    m_previous->setStadium(true);
    m_previous->setOnPressed([this] { setYear(m_year - 1); });
    m_next = new KitActionButton(QString(), KitActionButtonVariant::tinted);
    m_next->setObjectName(QStringLiteral("insight-year-next"));
    m_next->setIconName(QStringLiteral("chevron_right"));
    m_next->setStadium(true);
    m_next->setOnPressed([this] { setYear(m_year + 1); });
    m_yearLabel = textLabel(DiaryTextRole::headlineMedium, QStringLiteral("insight-year"));
    m_yearLabel->setAlignment(Qt::AlignCenter);
    yearRow->addWidget(m_previous);
    yearRow->addWidget(m_yearLabel, 1);
    yearRow->addWidget(m_next);
    // Until here the row belongs to no widget; adding it to the card's layout gives the card both
    // the row and the buttons and label in it.
    yearCard->content->addLayout(yearRow);
    column->addWidget(yearCard);

    // Year in pixels.
    auto* pixelsCard = new InsightCard(QStringLiteral("insight-pixels-card"));
    heading(pixelsCard);
    QLabel* pixelsHint = textLabel(DiaryTextRole::bodySmall);
    m_hints.append(pixelsHint);
    pixelsCard->content->addWidget(pixelsHint);
    m_pixels = new MoodYearPixels;
    pixelsCard->content->addWidget(m_pixels);
    m_emptyYear = textLabel(DiaryTextRole::bodyMedium, QStringLiteral("insight-empty-year"));
    pixelsCard->content->addWidget(m_emptyYear);
    m_legend = textLabel(DiaryTextRole::bodySmall, QStringLiteral("insight-legend"));
    // Set explicitly, so the coloured spans that sync writes are parsed as markup and not left to
    // Qt's guess from the text.
    m_legend->setTextFormat(Qt::RichText);
    pixelsCard->content->addWidget(m_legend);
    column->addWidget(pixelsCard);
    connect(m_pixels, &MoodYearPixels::dayActivated, this, [this](QDate day) {
        // The home list, filtered to the day, in place of everything above it.
        m_container.read(appRouterProvider)->go(QStringLiteral("/"), day);
    });

    // Moods by month.
    auto* barsCard = new InsightCard(QStringLiteral("insight-months-card"));
    heading(barsCard);
    m_bars = new MoodMonthBars;
    barsCard->content->addWidget(m_bars);
    column->addWidget(barsCard);

    // Streaks.
    auto* streakCard = new InsightCard(QStringLiteral("insight-streaks-card"));
    heading(streakCard);
    auto* streakRow = new QHBoxLayout;
    streakRow->setSpacing(24);
    // Takes the pointers by reference, so each call fills in two members: the number, written by
    // sync, and its caption, written by updateTexts. Equal stretch gives both figures the same
    // share of the row.
    const auto figure = [&](QLabel*& value, QLabel*& title, const QString& name) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        value = textLabel(DiaryTextRole::headlineMedium, name);
        title = textLabel(DiaryTextRole::bodySmall);
        box->addWidget(value);
        box->addWidget(title);
        streakRow->addLayout(box, 1);
    };
    figure(m_currentStreak, m_currentStreakTitle, QStringLiteral("insight-current-streak"));
    figure(m_longestStreak, m_longestStreakTitle, QStringLiteral("insight-longest-streak"));
    streakCard->content->addLayout(streakRow);
    column->addWidget(streakCard);

    // Entries and words per year.
    auto* totalsCard = new InsightCard(QStringLiteral("insight-years-card"));
    heading(totalsCard);
    // Stays empty here; sync adds one label for each year it has totals for.
    m_yearTotals = new QVBoxLayout;
    m_yearTotals->setSpacing(6);
    totalsCard->content->addLayout(m_yearTotals);
    column->addWidget(totalsCard);
    column->addStretch(1);
    m_shell->setChild(scroll);

    connect(m_entries.get(), &AsyncStateHolderBase::changed, this, &MoodInsightPage::sync);
    connect(m_moods.get(), &AsyncStateHolderBase::changed, this, &MoodInsightPage::sync);
    // Must come last, since it and the sync it calls write to nearly every widget created above.
    updateTexts();
}

MoodInsightPage::~MoodInsightPage() = default;

// Read from the container's clock at each call, so year bounds, pixels and streaks follow the same
// clock, and a new day counts from the next sync on.
QDate MoodInsightPage::today() const
{
    return m_container.read(clockProvider)->now().date();
}

// A year out of range goes to the nearest bound: with entries from 2021 and today in 2024, 2030
// becomes 2024. The pick is recorded even when the year stays the same, and from then on sync no
// longer jumps to the newest entry's year.
void MoodInsightPage::setYear(int year)
{
    const QList<DiaryEntry> entries = m_entries->state().value().value_or(QList<DiaryEntry>{});
    const auto [first, last] = insightYearBounds(entries, today());
    const int clamped = std::clamp(year, first, last);
    m_yearPicked = true;
    if (clamped != m_year) {
        m_year = clamped;
        sync();
    }
}

// Reads the labels back, so it returns what the last sync put on screen and computes nothing
// itself.
QStringList MoodInsightPage::yearTotalLines() const
{
    QStringList lines;
    for (QLabel* label : m_yearTotalLabels) {
        lines.append(label->text());
    }
    return lines;
}

// Can run at any time and any number of times. While the controllers have no value yet, it works
// with no entries and the default moods.
void MoodInsightPage::sync()
{
    const QList<DiaryEntry> entries = m_entries->state().value().value_or(QList<DiaryEntry>{});
    const QList<DiaryMood> library = m_moods->state().value().value_or(DiaryMood::defaults());
    const QDate now = today();
    const auto [first, last] = insightYearBounds(entries, now);
    if (!m_yearPicked && !entries.isEmpty()) {
        // A diary not written in this year yet opens on the last year it was written in.
        m_year = entries.first().createdAt.toLocalTime().date().year();
    }
    // A picked year is clamped again too, because the bounds can shrink when entries go away.
    m_year = std::clamp(m_year, first, last);
    const InsightStrings strings(locale());
    const DiaryRecordStrings records(locale());

    m_yearLabel->setText(strings.yearLabel(m_year));
    // With bounds 2021 to 2024 and 2024 shown, only the previous arrow is enabled; when both
    // bounds are the same year, neither is.
    m_previous->setEnabled(m_year > first);
    m_next->setEnabled(m_year < last);

    // Computed once, so the pixels, the bars and the empty notice all show the same data.
    const MoodYear year = moodYear(entries, m_year);
    m_pixels->setYear(year, library, now);
    m_bars->setYear(year, library);
    m_emptyYear->setText(strings.noEntriesInYear(m_year));
    m_emptyYear->setVisible(year.dayMoods.isEmpty());

    // The legend names the moods of the library, each after a square of its colour.
    const DiaryTheme& theme = appliedDiaryTheme();
    QStringList legend;
    for (const DiaryMood& mood : library) {
        // Emoji and label are escaped because the text is rich text. The three values go in
        // through one arg call, so a "%1" inside a label is not replaced in turn. Non-breaking
        // spaces hold the square, emoji and label together; the plain space in the separator below
        // lets the line wrap between moods.
        legend.append(QStringLiteral("<span style=\"color:%1\">■</span>&nbsp;%2&nbsp;%3")
                          .arg(moodColor(mood, library, theme.isDark()).name(), mood.emoji.toHtmlEscaped(),
                               records.moodLabel(mood).toHtmlEscaped()));
    }
    m_legend->setText(legend.join(QStringLiteral("&nbsp;&nbsp;&nbsp; ")));

    // Streaks run over all entries up to today and do not depend on the selected year.
    const WritingStreaks streaks = writingStreaks(entries, now);
    m_currentStreak->setText(strings.days(streaks.current));
    m_longestStreak->setText(strings.days(streaks.longest));

    const QList<YearTotals> totals = yearTotals(entries);
    // Labels are reused and only the surplus is removed, from the end, so the index in each object
    // name stays equal to its position: going from five years to three deletes labels 4 and 3.
    // Deleting a label also takes it out of the layout.
    while (m_yearTotalLabels.size() > totals.size()) {
        delete m_yearTotalLabels.takeLast();
    }
    while (m_yearTotalLabels.size() < totals.size()) {
        QLabel* label = textLabel(DiaryTextRole::bodyMedium);
        label->setObjectName(QStringLiteral("insight-year-total-%1").arg(m_yearTotalLabels.size()));
        m_yearTotals->addWidget(label);
        m_yearTotalLabels.append(label);
    }
    for (qsizetype index = 0; index < totals.size(); ++index) {
        const YearTotals& year = totals.at(index);
        m_yearTotalLabels.at(index)->setText(strings.yearLabel(year.year) + u"  ·  " +
                                             strings.yearTotals(year.entries, year.words));
    }
}

// Ends in sync because the year, day counts, legend and totals are worded by locale as well.
void MoodInsightPage::updateTexts()
{
    const InsightStrings strings(locale());
    m_shell->setTitle(strings.title());
    const QStringList headings{strings.yearInPixels(), strings.moodsByMonth(), strings.writingStreaks(),
                               strings.entriesAndWords()};
    for (qsizetype index = 0; index < m_headings.size() && index < headings.size(); ++index) {
        m_headings.at(index)->setText(headings.at(index));
    }
    m_hints.first()->setText(strings.yearInPixelsHint());
    // The arrows show only an icon, so this name is what a screen reader has to announce.
    m_previous->setAccessibleName(strings.previousYear());
    m_next->setAccessibleName(strings.nextYear());
    m_currentStreakTitle->setText(strings.currentStreak());
    m_longestStreakTitle->setText(strings.longestStreak());
    sync();
}

void MoodInsightPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && m_shell) {
        // The locale branch needs no sync of its own, as updateTexts already runs it.
        updateTexts();
    } else if (isKitThemeChange(event->type()) && m_legend) {
        // The legend's colours follow the theme.
        sync();
    }
}
