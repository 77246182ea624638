/*
 * Shows diary entries as a column of cards under a header with a search field, a date filter and
 * an on-this-day card. m_entries holds what was handed in, and m_shown the positions in it that
 * pass the date filter and the search; applyFilter rebuilds m_shown whenever one of these changes.
 * The column uses this object as its source for row counts, height guesses and cards, so a row
 * number goes through m_shown to reach its entry, and m_shown must be current before a reload.
 * Searches, pickers and moves to the trash finish later, in continuations that must allow for
 * changes made meanwhile.
 */
#include "features/diary/presentation/views/home_list.h"

#include "app/icons/material_icons.h"
#include "app/kit/kit_control_look.h"
#include "app/kit/kit_dialog.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/router.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "core/platform/clock.h"
#include "core/state/future_utils.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/data/local/diary_search.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/editor_strings.h"
#include "features/diary/presentation/localization/home_strings.h"
#include "features/diary/presentation/models/on_this_day.h"
#include "features/diary/presentation/views/diary_card.h"
#include "features/diary/presentation/views/home_list_log.h"
#include "features/diary/presentation/views/home_list_parts.h"
#include "features/diary/services/diary_list_settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace {

/// Now on the monotonic clock, which every process of the machine shares.
qint64 monotonicMs()
{
    QElapsedTimer timer;
    timer.start();
    // Gives the clock reading taken by start(), not the time elapsed since then.
    return timer.msecsSinceReference();
}

// The static registers the type once; later calls return the same number, which customEvent relies
// on to recognise the event.
QEvent::Type firstFrameFlushedEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

/// Cards are a little further apart in wide windows.
constexpr int wideWindow = 720;

} // namespace

HomeList::HomeList(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_visualMedia(container.read(diaryListVisualMediaVisibilityControllerProvider))
    , m_onThisDaySetting(container.read(diaryListOnThisDayControllerProvider))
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
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("home-search-field"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(44);
    m_search->addAction(new QAction(m_search), QLineEdit::LeadingPosition);
    // Lets eventFilter see Escape before the field does.
    m_search->installEventFilter(this);
    headerLayout->addWidget(m_search);
    headerLayout->addSpacing(18);
    m_filterCard = new CalendarFilterCard;
    headerLayout->addWidget(m_filterCard);
    // The card brings its own room above it, so that the gaps stay even while it is hidden.
    m_onThisDayRoom = new QWidget;
    auto* onThisDayLayout = new QVBoxLayout(m_onThisDayRoom);
    onThisDayLayout->setContentsMargins(0, 18, 0, 0);
    m_onThisDay = new OnThisDayCard;
    onThisDayLayout->addWidget(m_onThisDay);
    // Stays hidden until updateOnThisDay finds something to put in it.
    m_onThisDayRoom->hide();
    headerLayout->addWidget(m_onThisDayRoom);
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
    // Rows are positions in m_shown, not in m_entries: with m_shown holding 0 and 3, row 1 opens
    // m_entries[3]. The bounds check drops a row number that no longer fits the list.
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
    // Pictures change the height of cards, so the rows are loaded again; the setting below touches
    // the header alone and needs only a new layout of it.
    connect(m_visualMedia.get(), &AsyncStateHolderBase::changed, this, [this] { m_column->reload(); });
    connect(m_onThisDaySetting.get(), &AsyncStateHolderBase::changed, this, [this] {
        updateOnThisDay();
        m_column->relayoutHeaderAndFooter();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this] { runSearch(); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] { focusSearch(); });
    updateSearchIcon();

    // Comes last because from here on the column may call back for rows, and applyFilter writes to
    // the header and footer widgets made above.
    m_column->setSource(this);
    applyFilter();
}

HomeList::~HomeList()
{
    // The column is a child widget, deleted by the base destructor after this object's own members
    // are gone. Detaching the source first keeps it from asking a half-destroyed list for rows.
    m_column->setSource(nullptr);
}

void HomeList::setEntries(const QList<DiaryEntry>& entries)
{
    // Noted before the reset, since a list equal to the first screen otherwise returns early and
    // the borrowed total would stay in the labels.
    const bool endsFirstScreen = m_firstScreenTotal.has_value();
    m_firstScreenTotal.reset();
    if (entries == m_entries) {
        if (endsFirstScreen) {
            // The first screen was the whole diary; only its count was borrowed.
            updateTexts();
        }
        return;
    }
    m_entries = entries;
    applyFilter();
    // Until this search answers, applyFilter has used the ids of the previous one, so a new entry
    // that matches shows up only with the answer.
    if (m_searchMatches) {
        // An entry saved or changed elsewhere may now match, or no longer.
        runSearch();
    }
}

void HomeList::showFirstScreen(const HomeFirstScreen& screen)
{
    // Set before applyFilter, whose updateTexts reads it. With 8 entries handed in and a total of
    // 240, the labels say 240 until setEntries drops the total.
    m_firstScreenTotal = screen.total;
    m_entries = screen.entries;
    applyFilter();
}

void HomeList::resetFilter()
{
    setState(HomeListState{});
}

void HomeList::setState(const HomeListState& state)
{
    // Choosing the same filter again keeps the scroll position; a different one starts at the top.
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

void HomeList::showDay(QDate day)
{
    setState(HomeListState::forDay(day));
}

void HomeList::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    // With the old words selected, typing replaces them.
    m_search->selectAll();
}

void HomeList::clearSearch()
{
    // The field's textChanged signal leads to runSearch, which sees the empty query and restores
    // the unsearched list.
    m_search->clear();
}

// Runs one search at a time. Words typed meanwhile only set m_searchAgain, and the finished search
// then starts one more with the text as it stands. If "r" is still being searched while "rain" is
// typed, its answer is dropped and "rain" is searched next; "ra" and "rai" never are.
void HomeList::runSearch()
{
    const QString query = m_search->text().trimmed();
    if (query.isEmpty()) {
        // A search still running is not stopped here; its answer is dropped later because the
        // field no longer holds its query.
        m_searchAgain = false;
        // Without matches the list was not narrowed, so there is nothing to restore and no reload.
        if (m_searchMatches) {
            m_searchMatches.reset();
            m_highlightTerms.clear();
            applyFilter();
        }
        return;
    }
    if (m_searchRunning) {
        m_searchAgain = true;
        return;
    }
    m_searchRunning = true;
    continueOn(this, m_container.read(diaryControllerProvider)->searchEntryIds(query),
               [this, query](QFuture<QStringList> done) {
                   // Cleared before takeResult can throw, or one failed search would block all
                   // later ones.
                   m_searchRunning = false;
                   QStringList ids;
                   try {
                       ids = takeResult(done);
                   } catch (const AppException& error) {
                       showAppSnackBar(window(), HomeStrings(locale()).searchFailed(error.toString()),
                                       AppSnackBarTone::error);
                       return;
                   }
                   // The flag matters even when the words are the same: setEntries may have asked
                   // for a new search during this one, whose ids can predate the change.
                   if (m_searchAgain || m_search->text().trimmed() != query) {
                       m_searchAgain = false;
                       runSearch();
                       return;
                   }
                   const QStringList terms = diarySearch::queryTerms(query);
                   // New words start at the top; the same words searched again after a save keep
                   // the place in the list.
                   const bool newWords = terms != m_highlightTerms || !m_searchMatches;
                   // An empty set still counts as a search, one without hits, and leads to the
                   // no-results card; only a missing value means that no search is active.
                   m_searchMatches = QSet<QString>(ids.cbegin(), ids.cend());
                   // Must be stored before applyFilter, since bindItem hands these terms to the
                   // cards as they are bound.
                   m_highlightTerms = terms;
                   applyFilter();
                   if (newWords) {
                       m_column->verticalScrollBar()->setValue(0);
                   }
               });
}

// Both glyphs are fixed images that do not follow the theme by themselves, so this runs at
// construction and again from changeEvent.
void HomeList::updateSearchIcon()
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const QList<QAction*> actions = m_search->actions();
    if (!actions.isEmpty()) {
        actions.first()->setIcon(materialQIcon(QStringLiteral("search"), theme.scheme.onSurfaceVariant,
                                               theme.scheme.onSurfaceVariant, 20, devicePixelRatioF()));
    }
    // The clear button took the style's glyph when it was turned on. Turning it off and on again
    // here would delete its button while a new style sheet is being applied to every widget, so
    // the glyph is changed on the field's own action (the name Qt gives it).
    if (auto* clear = m_search->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton, nullptr, m_search));
    }
}

// Asked anew each time and stored nowhere, so after midnight the next refresh of the texts or the
// next picker works with the new date.
QDate HomeList::today() const
{
    return m_container.read(clockProvider)->now().date();
}

void HomeList::pickDay()
{
    // The flag is shared with pickRange, so a second press, or a press on the other pill, opens no
    // second picker.
    if (m_picking) {
        return;
    }
    const QDate now = today();
    // Based on all the entries rather than the shown ones, so an active filter does not narrow the
    // days on offer.
    const SelectableDateBounds bounds = resolveSelectableBounds(m_entries, now);
    const QDate initial = initialPickerDay(m_state, latestEntryDate(m_entries), now, bounds);
    m_picking = true;
    continueOn(this, showKitDayPicker(m_container, this, initial, bounds),
               [this](QFuture<std::optional<QDate>> picked) {
                   // Cleared before the answer is looked at, so a cancelled picker, which gives no
                   // day and keeps the filter, can be opened again.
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
                   // The ends are put in order below: a range handed back as the 9th and the 3rd
                   // becomes the 3rd to the 9th.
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
    // The entry is captured by value, because the reference points into m_entries, which
    // setEntries may replace while the dialog is open.
    continueOn(this, confirmed, [this, entry](QFuture<bool> answer) {
        if (!takeResult(answer)) {
            return;
        }
        // The list goes away while the controller works (the home screen shows its loading
        // view), so the toast is shown over the window rather than over this list.
        QPointer<QWidget> window = this->window();
        // Copied now, since this list may no longer exist to ask when the move is done. For the
        // same reason the next continuation hangs on the window and does not capture this.
        const QLocale language = locale();
        continueOn(window.data(), m_container.read(diaryControllerProvider)->moveEntryToTrash(entry),
                   [window, language](QFuture<void> done) {
                       try {
                           // The result carries no value; it is taken so that a failed move throws
                           // here and reaches the error toast instead of the success one.
                           takeResult(done);
                           showAppSnackBar(window, EditorStrings(language).entryDeleted(), AppSnackBarTone::success);
                       } catch (const AppException& error) {
                           showAppSnackBar(window, AppStrings(language).deleteEntryFailed(error.toString()),
                                           AppSnackBarTone::error);
                       }
                   });
    });
}

// The one place that computes m_shown. It has to run after each replacement of m_entries, since
// old positions could point at other entries or past the end.
void HomeList::applyFilter()
{
    m_shown = filteredEntryIndexes(m_entries, m_state, m_searchMatches);
    // The column learns the new rows before the header changes its height (the on-this-day card
    // comes and goes with the filter): laying out the header binds the rows in view.
    m_column->reload();
    updateTexts();
}

// Sets every text of the header and the empty card, so it serves a changed language as well as
// changed rows. Expects m_shown to be up to date.
void HomeList::updateTexts()
{
    const AppStrings strings(locale());
    const HomeStrings home(locale());
    const HomeFilterTexts texts = homeFilterTexts(m_state, today(), locale());
    // The borrowed total is right only for the unfiltered, unsearched diary. With 8 entries loaded
    // of 240, the plain list counts 240, but a day filter that leaves 3 rows counts 3.
    const bool wholeDiary = m_firstScreenTotal && m_state.mode == CalendarFilterMode::all && !m_searchMatches;
    const int count = static_cast<int>(wholeDiary ? *m_firstScreenTotal : m_shown.size());
    m_filterCard->setTexts(texts.selectionLabel, strings.matchedEntryCountLabel(count));
    m_search->setPlaceholderText(home.searchPlaceholder());
    m_search->setAccessibleName(home.searchPlaceholder());
    m_filterCard->viewAll()->setLabel(home.viewAll());
    m_filterCard->viewAll()->setSelected(m_state.mode == CalendarFilterMode::all);
    m_filterCard->pickDay()->setLabel(home.pickDate());
    m_filterCard->pickDay()->setSelected(m_state.mode == CalendarFilterMode::day);
    m_filterCard->pickRange()->setLabel(home.pickDateRange());
    m_filterCard->pickRange()->setSelected(m_state.mode == CalendarFilterMode::range);
    for (FilterActionPill* pill : {m_filterCard->viewAll(), m_filterCard->pickDay(), m_filterCard->pickRange()}) {
        pill->setAccessibleName(pill->label());
    }
    const bool searching = m_searchMatches.has_value();
    // A date filter's own title wins during a search; the general results title only fills in
    // where there is none.
    m_sectionHeader->setTitle(searching && texts.sectionTitle.isEmpty() ? home.searchResultsTitle()
                                                                        : texts.sectionTitle);
    m_sectionHeader->setCount(strings.entryCountLabel(count));
    updateOnThisDay();

    m_empty->setVisible(m_shown.isEmpty());
    // The order of the cases picks the action offered. An empty diary comes first, as clearing a
    // search or filter would not help there; with both a search and a date filter active, the
    // search is the one to clear first.
    if (m_entries.isEmpty()) {
        m_empty->setContent(home.noEntriesYet(), home.firstEntryPrompt(), QStringLiteral("add"), strings.newEntry());
        m_empty->setOnAction([this] { m_container.read(appRouterProvider)->go(QStringLiteral("/editor")); });
    } else if (searching) {
        m_empty->setContent(home.noSearchResults(m_search->text().trimmed()), home.searchEmptyHint(),
                            QStringLiteral("search"), home.clearSearch());
        m_empty->setOnAction([this] { clearSearch(); });
    } else {
        m_empty->setContent(texts.emptyStateTitle, home.calendarFilterEmptyHint(), QStringLiteral("highlight_off"),
                            home.clearDateFilter());
        m_empty->setOnAction([this] { clearFilter(); });
    }
    // New texts, the on-this-day card and the empty card may all change the height of the header
    // or footer.
    m_column->relayoutHeaderAndFooter();
}

// Shows or hides the card but does not lay out the header again; both callers follow it with
// relayoutHeaderAndFooter.
void HomeList::updateOnThisDay()
{
    const bool wanted = resolveShowOnThisDay(m_onThisDaySetting->state()) && m_state.mode == CalendarFilterMode::all &&
                        !m_searchMatches;
    const QList<OnThisDayItem> found = wanted ? onThisDayEntries(m_entries, today()) : QList<OnThisDayItem>{};
    if (found.isEmpty()) {
        // Hiding the room rather than the card alone also removes its top margin of 18.
        m_onThisDayRoom->hide();
        return;
    }
    const HomeStrings home(locale());
    const DiaryRecordStrings records(locale());
    QList<OnThisDayCard::Item> items;
    for (const OnThisDayItem& item : found) {
        // This index refers to m_entries directly, unlike the column's rows, which go through
        // m_shown.
        const DiaryEntry& entry = m_entries.at(item.index);
        const QString title = entry.title.trimmed().isEmpty() ? records.untitledEntry() : entry.title;
        // The action keeps the id, not the index or a copy: the entries may be replaced before the
        // press. Looking it up then opens the current version, and does nothing if the entry is
        // gone.
        const QString id = entry.id;
        items.append({home.yearsAgo(item.yearsAgo) + u" · " + title, [this, id] {
                          for (const DiaryEntry& candidate : std::as_const(m_entries)) {
                              if (candidate.id == id) {
                                  openEditor(candidate);
                                  return;
                              }
                          }
                      }});
    }
    m_onThisDay->setTitle(home.onThisDayTitle());
    m_onThisDay->setItems(items);
    m_onThisDayRoom->show();
}

const EntryListPreview::EstimateMetrics& HomeList::estimateMetrics() const
{
    return m_estimates.get(font());
}

bool HomeList::showsVisualMedia() const
{
    // Read from the setting at each call, so the height guess and the bound card go by the same
    // value.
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
    // Made without an entry; bindItem fills it in, and may later give the same card another one.
    auto* card = new DiaryCard(m_container, parent);
    if (!m_firstPaintReported && lcHomeList().isInfoEnabled()) {
        card->installEventFilter(this);
    }
    return card;
}

void HomeList::customEvent(QEvent* event)
{
    if (event->type() == firstFrameFlushedEvent()) {
        qCInfo(lcHomeList, "first cards painted at %lld ms", monotonicMs());
        return;
    }
    QWidget::customEvent(event);
}

// Watches two kinds of objects: the search field for Escape, and cards for their first paint.
bool HomeList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search) {
        // Escape is used up only while there is text to clear; in an empty field it passes on as
        // usual.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            !m_search->text().isEmpty()) {
            clearSearch();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Paint && !m_firstPaintReported) {
        watched->removeEventFilter(this);
        // After this paint the window's frame is flushed to the screen, and the event loop takes
        // this event first, ahead of work queued meanwhile (such as the whole list arriving).
        QCoreApplication::postEvent(this, new QEvent(firstFrameFlushedEvent()), Qt::HighEventPriority);
    }
    return QWidget::eventFilter(watched, event);
}

void HomeList::bindItem(QWidget* widget, int index)
{
    // The cast holds because createItem makes nothing but DiaryCard widgets.
    auto* card = static_cast<DiaryCard*>(widget);
    const DiaryEntry& entry = m_entries.at(m_shown.at(index));
    card->setEntry(entry, showsVisualMedia());
    // Set on every bind, also when empty, so that a reused card loses the marks of an earlier
    // search.
    card->preview()->setHighlightTerms(m_highlightTerms);
    // Captured instead of the row number, which may mean another entry by the time the card is
    // pressed. Each bind replaces both callbacks, so a reused card does not open its former entry.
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
    // At a width of 720 the cards are 18 apart, at 719 they are 16.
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
    // The icons are drawn in theme colours, so they are renewed even when the fonts, and with them
    // the height guesses, stay the same.
    if (isKitThemeChange(event->type()) && m_search) {
        updateSearchIcon();
    }
    // A new language does not change which entries are shown, so m_shown stays; the texts are set
    // again and the visible cards bound anew.
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
        m_column->rebindVisible();
    }
}
