#include "features/diary/presentation/views/home_list.h"

#include "app/kit/kit_control_look.h"
#include "app/kit/kit_dialog.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/router.h"
#include "app/themed_snackbar.h"
#include "core/platform/clock.h"
#include "core/state/future_utils.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/localization/editor_strings.h"
#include "features/diary/presentation/localization/home_strings.h"
#include "features/diary/presentation/views/diary_card.h"
#include "features/diary/presentation/views/home_list_log.h"
#include "features/diary/presentation/views/home_list_parts.h"
#include "features/diary/services/diary_list_settings.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

/// Now on the monotonic clock, which every process of the machine shares.
qint64 monotonicMs()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

/// Cards are a little further apart in wide windows.
constexpr int wideWindow = 720;

} // namespace

HomeList::HomeList(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_visualMedia(container.read(diaryListVisualMediaVisibilityControllerProvider))
{
    setObjectName(QStringLiteral("home-list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_column = new KitLazyColumn;
    m_column->setObjectName(QStringLiteral("home-entry-list"));
    m_column->setContentWidthLimit(960, 860);
    m_column->setHeaderSpacing(18);
    m_column->setBottomMargin(36);
    // The painted backdrop shows through the list.
    m_column->viewport()->setAutoFillBackground(false);
    m_column->setAttribute(Qt::WA_TranslucentBackground);
    m_column->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    layout->addWidget(m_column);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("home-list-header"));
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    m_filterCard = new CalendarFilterCard;
    headerLayout->addWidget(m_filterCard);
    headerLayout->addSpacing(36);
    m_sectionHeader = new SectionHeader;
    headerLayout->addWidget(m_sectionHeader);
    m_column->setHeader(header);

    m_empty = new EmptyStateCard;
    m_empty->hide();
    m_column->setFooter(m_empty);

    m_filterCard->viewAll()->setOnPressed([this] { clearFilter(); });
    m_filterCard->pickDay()->setOnPressed([this] { pickDay(); });
    m_filterCard->pickRange()->setOnPressed([this] { pickRange(); });
    connect(m_column, &KitLazyColumn::itemActivated, this, [this](int index) {
        if (index >= 0 && index < m_shown.size()) {
            openEditor(m_entries.at(m_shown.at(index)));
        }
    });
    connect(m_column, &KitLazyColumn::itemDeleteRequested, this, [this](int index) {
        if (index >= 0 && index < m_shown.size()) {
            confirmMoveToTrash(m_entries.at(m_shown.at(index)));
        }
    });
    connect(m_visualMedia.get(), &AsyncStateHolderBase::changed, this, [this] { m_column->reload(); });

    m_column->setSource(this);
    applyFilter();
}

HomeList::~HomeList()
{
    m_column->setSource(nullptr);
}

void HomeList::setEntries(const QList<DiaryEntry>& entries)
{
    if (entries == m_entries) {
        return;
    }
    m_entries = entries;
    applyFilter();
}

void HomeList::resetFilter()
{
    setState(HomeListState{});
}

void HomeList::setState(const HomeListState& state)
{
    if (state == m_state) {
        return;
    }
    m_state = state;
    applyFilter();
    m_column->verticalScrollBar()->setValue(0);
}

void HomeList::clearFilter()
{
    setState(HomeListState{});
}

QDate HomeList::today() const
{
    return m_container.read(clockProvider)->now().date();
}

void HomeList::pickDay()
{
    if (m_picking) {
        return;
    }
    const QDate now = today();
    const SelectableDateBounds bounds = resolveSelectableBounds(m_entries, now);
    const QDate initial = initialPickerDay(m_state, latestEntryDate(m_entries), now, bounds);
    m_picking = true;
    continueOn(this, showKitDayPicker(m_container, this, initial, bounds),
               [this](QFuture<std::optional<QDate>> picked) {
                   m_picking = false;
                   const std::optional<QDate> day = takeResult(picked);
                   if (day) {
                       setState(HomeListState::forDay(*day));
                   }
               });
}

void HomeList::pickRange()
{
    if (m_picking) {
        return;
    }
    const QDate now = today();
    const SelectableDateBounds bounds = resolveSelectableBounds(m_entries, now);
    const DayRange initial = initialPickerRange(m_state, latestEntryDate(m_entries), now, bounds);
    m_picking = true;
    continueOn(this, showKitRangePicker(m_container, this, initial, bounds),
               [this](QFuture<std::optional<std::pair<QDate, QDate>>> picked) {
                   m_picking = false;
                   const std::optional<std::pair<QDate, QDate>> range = takeResult(picked);
                   if (range) {
                       // A range never inverts, whatever the picker hands back.
                       setState(HomeListState::forRange(std::minmax(range->first, range->second)));
                   }
               });
}

void HomeList::openEditor(const DiaryEntry& entry)
{
    m_container.read(appRouterProvider)->push(QStringLiteral("/editor"), entry);
}

void HomeList::confirmMoveToTrash(const DiaryEntry& entry)
{
    const AppStrings strings(locale());
    const EditorStrings editor(locale());
    const QFuture<bool> confirmed = showKitConfirmationDialog(m_container, this, editor.deleteEntryConfirmTitle(),
                                                              editor.deleteEntryConfirmMessage(entry.title),
                                                              editor.confirmDelete(), strings.cancelAction());
    continueOn(this, confirmed, [this, entry](QFuture<bool> answer) {
        if (!takeResult(answer)) {
            return;
        }
        // The list goes away while the controller works (the home screen shows its loading
        // view), so the toast is shown over the window rather than over this list.
        QPointer<QWidget> window = this->window();
        const QLocale language = locale();
        continueOn(window.data(), m_container.read(diaryControllerProvider)->moveEntryToTrash(entry),
                   [window, language](QFuture<void> done) {
                       try {
                           takeResult(done);
                           showAppSnackBar(window, EditorStrings(language).entryDeleted(), AppSnackBarTone::success);
                       } catch (const AppException& error) {
                           showAppSnackBar(window, AppStrings(language).deleteEntryFailed(error.toString()),
                                           AppSnackBarTone::error);
                       }
                   });
    });
}

void HomeList::applyFilter()
{
    m_shown = filteredEntryIndexes(m_entries, m_state);
    updateTexts();
    m_column->reload();
}

void HomeList::updateTexts()
{
    const AppStrings strings(locale());
    const HomeStrings home(locale());
    const HomeFilterTexts texts = homeFilterTexts(m_state, today(), locale());
    const int count = static_cast<int>(m_shown.size());
    m_filterCard->setTexts(texts.selectionLabel, strings.matchedEntryCountLabel(count));
    m_filterCard->viewAll()->setLabel(home.viewAll());
    m_filterCard->viewAll()->setSelected(m_state.mode == CalendarFilterMode::all);
    m_filterCard->pickDay()->setLabel(home.pickDate());
    m_filterCard->pickDay()->setSelected(m_state.mode == CalendarFilterMode::day);
    m_filterCard->pickRange()->setLabel(home.pickDateRange());
    m_filterCard->pickRange()->setSelected(m_state.mode == CalendarFilterMode::range);
    for (FilterActionPill* pill : {m_filterCard->viewAll(), m_filterCard->pickDay(), m_filterCard->pickRange()}) {
        pill->setAccessibleName(pill->label());
    }
    m_sectionHeader->setTitle(texts.sectionTitle);
    m_sectionHeader->setCount(strings.entryCountLabel(count));

    m_empty->setVisible(m_shown.isEmpty());
    if (m_entries.isEmpty()) {
        m_empty->setContent(home.noEntriesYet(), home.firstEntryPrompt(), QStringLiteral("add"), strings.newEntry());
        m_empty->setOnAction([this] { m_container.read(appRouterProvider)->go(QStringLiteral("/editor")); });
    } else {
        m_empty->setContent(texts.emptyStateTitle, home.calendarFilterEmptyHint(), QStringLiteral("highlight_off"),
                            home.clearDateFilter());
        m_empty->setOnAction([this] { clearFilter(); });
    }
    m_column->relayoutHeaderAndFooter();
}

const EntryListPreview::EstimateMetrics& HomeList::estimateMetrics() const
{
    return m_estimates.get(font());
}

bool HomeList::showsVisualMedia() const
{
    return resolveShowVisualMedia(m_visualMedia->state());
}

int HomeList::itemCount() const
{
    return static_cast<int>(m_shown.size());
}

int HomeList::estimatedHeight(int index, int width) const
{
    return DiaryCard::estimatedHeight(m_entries.at(m_shown.at(index)), showsVisualMedia(), width, estimateMetrics());
}

QWidget* HomeList::createItem(QWidget* parent)
{
    auto* card = new DiaryCard(m_container, parent);
    if (!m_firstPaintReported && lcHomeList().isInfoEnabled()) {
        card->installEventFilter(this);
    }
    return card;
}

bool HomeList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_firstPaintReported) {
        m_firstPaintReported = true;
        watched->removeEventFilter(this);
        // After this paint the window's frame is flushed to the screen; the timer fires then.
        QTimer::singleShot(0, this, [] { qCInfo(lcHomeList, "first cards painted at %lld ms", monotonicMs()); });
    }
    return QWidget::eventFilter(watched, event);
}

void HomeList::bindItem(QWidget* widget, int index)
{
    auto* card = static_cast<DiaryCard*>(widget);
    const DiaryEntry& entry = m_entries.at(m_shown.at(index));
    card->setEntry(entry, showsVisualMedia());
    const QString id = entry.id;
    const auto open = [this, id] {
        for (const DiaryEntry& candidate : std::as_const(m_entries)) {
            if (candidate.id == id) {
                openEditor(candidate);
                return;
            }
        }
    };
    card->setOnTap(open);
    card->setOnEdit(open);
}

void HomeList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideWindow;
    m_column->setSpacing(wide ? 18 : 16);
    m_sectionHeader->setWide(wide);
}

void HomeList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Another preset or font may change every card's height; a restyle that keeps the fonts (a
    // palette, say) keeps the guesses.
    if (isKitThemeChange(event->type()) && m_column && m_estimates.refresh(font())) {
        m_column->reload();
    }
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
        m_column->rebindVisible();
    }
}
