/*
 * Lists the trashed entries and lets the user search, select, preview, restore and clear them. The
 * trash holder drives the page: sync() picks the loading, message or list view and copies the
 * entries to m_all, applySearch() narrows them through m_matches to m_entries and trims
 * m_selected, and the column builds its cards from m_entries through the item methods at the end.
 * Restoring and clearing set a flag, call the holder and leave the lists to sync(). The toolbar
 * and the visible cards take callbacks and selection from the same state, so they are refreshed
 * together when it changes.
 */
#include "features/diary/presentation/pages/trash_page.h"

#include "app/context_tooltip.h"
#include "app/kit/kit_activity_indicator.h"
#include "app/kit/kit_control_look.h"
#include "app/kit/kit_flow_layout.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/router.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style_sheet.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "core/errors/app_exception.h"
#include "core/state/future_utils.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/localization/home_strings.h"
#include "features/diary/presentation/localization/trash_strings.h"
#include "features/diary/presentation/views/diary_card.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/trash_entry_card.h"
#include "features/diary/services/diary_list_settings.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

/// The card above the trashed entries: title, hint, selection count and the three actions.
class TrashToolbar final : public QWidget {
public:
    using QWidget::QWidget;

    bool hasHeightForWidth() const override { return true; }
    // The height comes from the flow layout, which wraps the controls into more rows as the width
    // shrinks. The layout must be in place before the toolbar is measured.
    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }
    QSize sizeHint() const override { return {760, heightForWidth(760)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintEntryCardGround(painter, this, false);
    }
};

} // namespace

TrashPage::TrashPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_trash(container.read(trashDiaryControllerProvider))
    , m_visualMedia(container.read(diaryListVisualMediaVisibilityControllerProvider))
{
    setObjectName(QStringLiteral("trash-page"));
    // Made here rather than among the initialisers: the shell restyles the application, whose
    // events reach this page, which must have all its members by then.
    m_shell = new DiaryShell(container, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    m_views = new QStackedWidget;
    m_views->setObjectName(QStringLiteral("trash-content"));
    auto* loadingView = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loadingView);
    m_loading = new KitActivityIndicator(loadingView);
    m_loading->setObjectName(QStringLiteral("trash-loading"));
    loadingLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    m_views->addWidget(loadingView);

    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("trash-message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setProperty(diaryStyleProperty::text, diaryTextRoleName(DiaryTextRole::bodyMedium));
    m_views->addWidget(m_message);

    m_column = new KitLazyColumn;
    m_column->setObjectName(QStringLiteral("trash-list"));
    m_column->setSpacing(12);
    m_column->setHeaderSpacing(16);
    m_column->setBottomMargin(12);
    m_column->setContentWidthLimit(1100, 1000);
    // The viewport fills in no ground of its own, so what lies behind the list shows between the
    // cards.
    m_column->viewport()->setAutoFillBackground(false);
    m_column->viewport()->setAttribute(Qt::WA_TranslucentBackground);

    auto* toolbar = new TrashToolbar;
    toolbar->setObjectName(QStringLiteral("trash-toolbar"));
    auto* row = new KitFlowLayout(toolbar, 12, 12);
    row->setContentsMargins(DiaryCard::padding, DiaryCard::padding, DiaryCard::padding, DiaryCard::padding);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("trash-title"));
    m_title->setProperty(diaryStyleProperty::text, diaryTextRoleName(DiaryTextRole::titleMedium));
    row->addWidget(m_title);
    m_hint = new ContextTooltip(TrashStrings(locale()).trashedEntryHint());
    m_hint->setObjectName(QStringLiteral("trash-hint"));
    row->addWidget(m_hint);
    m_selectedPill = new KitPill(QString());
    m_selectedPill->setObjectName(QStringLiteral("trash-selected-count"));
    row->addWidget(m_selectedPill);
    m_restoreSelected = new KitActionButton(QString(), KitActionButtonVariant::filled);
    m_restoreSelected->setObjectName(QStringLiteral("trash-restore-selected"));
    m_restoreSelected->setIconName(QStringLiteral("restore"));
    row->addWidget(m_restoreSelected);
    m_toggle = new KitActionButton(QString(), KitActionButtonVariant::outline);
    m_toggle->setObjectName(QStringLiteral("trash-select-all"));
    m_toggle->setOnPressed([this] { toggleSelectAll(); });
    row->addWidget(m_toggle);
    m_clear = new KitActionButton(QString(), KitActionButtonVariant::tinted);
    m_clear->setObjectName(QStringLiteral("trash-clear"));
    m_clear->setIconName(QStringLiteral("delete_sweep"));
    m_clear->setDanger(true);
    row->addWidget(m_clear);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("trash-search-field"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(44);
    m_search->setMinimumWidth(240);
    row->addWidget(m_search);
    m_column->setHeader(toolbar);
    m_noResults = new QLabel;
    m_noResults->setObjectName(QStringLiteral("trash-no-results"));
    m_noResults->setAlignment(Qt::AlignCenter);
    m_noResults->setWordWrap(true);
    m_noResults->setContentsMargins(0, 24, 0, 24);
    m_noResults->setProperty(diaryStyleProperty::text, diaryTextRoleName(DiaryTextRole::bodyMedium));
    // Starts hidden; applySearch() shows it when a search finds nothing in a trash that has
    // entries.
    m_noResults->hide();
    m_column->setFooter(m_noResults);
    connect(m_search, &QLineEdit::textChanged, this, [this] { runSearch(); });
    m_views->addWidget(m_column);
    m_shell->setChild(m_views);

    // Positions refer to m_entries, the narrowed list, and one outside it is ignored.
    connect(m_column, &KitLazyColumn::itemActivated, this, [this](int index) {
        if (index >= 0 && index < m_entries.size()) {
            openPreview(m_entries.at(index));
        }
    });
    connect(m_column, &KitLazyColumn::itemToggled, this, [this](int index) {
        if (index >= 0 && index < m_entries.size()) {
            setSelected(m_entries.at(index).id, !m_selected.contains(m_entries.at(index).id));
        }
    });
    connect(m_trash.get(), &AsyncStateHolderBase::changed, this, &TrashPage::sync);
    connect(m_visualMedia.get(), &AsyncStateHolderBase::changed, this, [this] { m_column->reload(); });
    m_column->setSource(this);
    // This also runs updateToolbar(), which gives the restore and clear buttons their callbacks;
    // up to here they have none.
    updateTexts();
    sync();
}

TrashPage::~TrashPage()
{
    // The column is a child widget, deleted by the QWidget destructor after this class's members
    // are gone. Detaching it here keeps it from calling back into a source that no longer exists.
    m_column->setSource(nullptr);
}

void TrashPage::sync()
{
    const AsyncValue<DiaryEntryList>& state = m_trash->state();
    // An error wins over a value the state may still hold. This return and the loading one leave
    // m_all, the search and the selection untouched, so they survive a reload.
    if (state.hasError()) {
        m_message->setText(AppStrings(locale()).failedToLoadTrash(state.error()->toString()));
        m_views->setCurrentWidget(m_message);
        return;
    }
    if (state.isLoading() || !state.value()) {
        // The indicator is centred inside a wrapper, and the wrapper is what the stack holds as a
        // page.
        m_views->setCurrentWidget(m_loading->parentWidget());
        return;
    }
    const QList<DiaryEntry>& entries = *state.value();
    // sync() also runs for changes that leave the entries alone, such as a new language; the
    // comparison spares the list a rebuild then.
    if (entries != m_all) {
        m_all = entries;
        // The old matches are applied first, so entries that have gone disappear at once. New
        // entries that fit the words show up only when the repeated search answers.
        applySearch();
        if (m_matches) {
            // The trash changed under a search: the same words are asked again.
            runSearch();
        }
    }
    // The whole trash decides here, not the search result: a search without hits must keep the
    // list view, because the search field sits in its header.
    if (entries.isEmpty()) {
        m_message->setText(TrashStrings(locale()).trashEmpty());
        m_views->setCurrentWidget(m_message);
    } else {
        m_views->setCurrentWidget(m_column);
    }
    updateToolbar();
}

// Derives the shown list, the selection and the "nothing found" line from m_all and m_matches. An
// unset m_matches means no search, while an empty set means a search without hits. With a, b, c in
// the trash, matches {b, c} and selection {a, b}, the list shows b and c and the selection shrinks
// to {b}.
void TrashPage::applySearch()
{
    QList<DiaryEntry> shown;
    if (!m_matches) {
        shown = m_all;
    } else {
        // Walking m_all keeps the order of the trash, whatever order the search returned its ids
        // in.
        for (const DiaryEntry& entry : std::as_const(m_all)) {
            if (m_matches->contains(entry.id)) {
                shown.append(entry);
            }
        }
    }
    // Entries that left the list (restored here or elsewhere, or not found by the search) leave
    // the selection too, so the toolbar acts on what can be seen.
    QSet<QString> listed;
    for (const DiaryEntry& entry : std::as_const(shown)) {
        listed.insert(entry.id);
    }
    m_selected.intersect(listed);
    const bool nothingFound = m_matches && shown.isEmpty() && !m_all.isEmpty();
    m_noResults->setText(nothingFound ? TrashStrings(locale()).noTrashSearchResults(m_search->text().trimmed())
                                      : QString());
    // isVisibleTo() tells whether the label would show if the column did, so the answer holds
    // while another view of the stack is in front. The header and footer are laid out again only
    // when the label appears or goes.
    if (nothingFound != m_noResults->isVisibleTo(m_column)) {
        m_noResults->setVisible(nothingFound);
        m_column->relayoutHeaderAndFooter();
    }
    if (shown != m_entries) {
        // The list must be replaced before the reload, since the column reads it back through
        // itemCount() and bindItem().
        m_entries = shown;
        m_column->reload();
    }
    updateToolbar();
}

// Runs at most one search at a time. If "a" is being searched when the text becomes "ab", the
// second call only sets m_searchAgain; when "a" answers, its ids are dropped and "ab" is searched.
void TrashPage::runSearch()
{
    const QString query = m_search->text().trimmed();
    // An empty query drops the filter without asking the holder. A search still running then finds
    // that the text differs from its query, and its ids are not applied.
    if (query.isEmpty()) {
        m_searchAgain = false;
        if (m_matches) {
            m_matches.reset();
            applySearch();
        }
        return;
    }
    if (m_searchRunning) {
        m_searchAgain = true;
        return;
    }
    m_searchRunning = true;
    continueOn(this, m_trash->searchEntryIds(query), [this, query](QFuture<QStringList> done) {
        // Cleared first, because the runSearch() call below would otherwise take this search as
        // still running and only set the flag.
        m_searchRunning = false;
        QStringList ids;
        try {
            ids = takeResult(done);
        } catch (const AppException& error) {
            showAppSnackBar(this, HomeStrings(locale()).searchFailed(error.toString()), AppSnackBarTone::error);
            // The earlier matches and the shown list stay as they were.
            return;
        }
        // The text comparison alone would miss a repeat for the same words, which sync() asks for
        // when the trash changes during a search; the flag covers that case.
        if (m_searchAgain || m_search->text().trimmed() != query) {
            m_searchAgain = false;
            runSearch();
            return;
        }
        m_matches = QSet<QString>(ids.cbegin(), ids.cend());
        applySearch();
        // A new result is shown from its top, since the old scroll position belonged to another
        // list.
        m_column->verticalScrollBar()->setValue(0);
    });
}

void TrashPage::setSelected(const QString& id, bool selected)
{
    if (selected) {
        m_selected.insert(id);
    } else {
        m_selected.remove(id);
    }
    updateToolbar();
    // Selecting changes neither the entries nor their order, so refreshing the cards on screen is
    // enough and no reload is needed.
    m_column->rebindVisible();
}

void TrashPage::toggleSelectAll()
{
    // Comparing sizes is enough because applySearch() keeps the selection within the listed
    // entries. With 3 of 5 selected the press selects all 5, and the next one clears them. An
    // empty list never counts as fully selected.
    const bool allSelected = !m_entries.isEmpty() && m_selected.size() == m_entries.size();
    m_selected.clear();
    if (!allSelected) {
        for (const DiaryEntry& entry : std::as_const(m_entries)) {
            m_selected.insert(entry.id);
        }
    }
    updateToolbar();
    m_column->rebindVisible();
}

void TrashPage::restoreSelected()
{
    // Collected from the list rather than from the set, which has no order, so the entries go out
    // in the order shown.
    QList<DiaryEntry> chosen;
    for (const DiaryEntry& entry : std::as_const(m_entries)) {
        if (m_selected.contains(entry.id)) {
            chosen.append(entry);
        }
    }
    restore(chosen);
}

// Serves both the toolbar, with the whole selection, and a single card, with its one entry. An
// empty list or a running action makes it do nothing.
void TrashPage::restore(const QList<DiaryEntry>& entries)
{
    if (entries.isEmpty() || busy()) {
        return;
    }
    // Set before the refresh, because updateToolbar() reads the flag for the button's loading
    // state.
    m_restoring = true;
    updateToolbar();
    m_column->rebindVisible();
    continueOn(this, m_trash->restoreEntries(entries), [this, entries](QFuture<void> done) {
        // Reset before takeResult() may throw, so a failed restore does not leave the page busy.
        m_restoring = false;
        try {
            takeResult(done);
            // Only the restored ids leave the selection: restoring one card keeps the ticks on
            // others. After a failure the selection stays whole for another try.
            for (const DiaryEntry& entry : entries) {
                m_selected.remove(entry.id);
            }
            showAppSnackBar(this, AppStrings(locale()).restoredEntries(static_cast<int>(entries.size())),
                            AppSnackBarTone::success);
        } catch (const AppException& error) {
            showAppSnackBar(this, AppStrings(locale()).restoreFailed(error.toString()), AppSnackBarTone::error);
        }
        updateToolbar();
        m_column->rebindVisible();
    });
}

void TrashPage::confirmAndClearTrash()
{
    // The whole trash, also while a search narrows the list: the button says "Empty trash".
    const QList<DiaryEntry> entries = m_all;
    if (entries.isEmpty() || busy()) {
        return;
    }
    const AppStrings strings(locale());
    const TrashStrings trash(locale());
    const int count = static_cast<int>(entries.size());
    // The copy above supplies both the count in the question and the list handed to clearTrash(),
    // so entries that arrive while the dialog is open are not part of the request.
    const QFuture<bool> confirmed =
        showKitConfirmationDialog(m_container, this, trash.clearTrashConfirmTitle(),
                                  strings.clearTrashConfirmMessage(count), trash.clearTrash(), strings.cancelAction());
    continueOn(this, confirmed, [this, entries, count](QFuture<bool> answer) {
        // The answer comes later, so the busy check is repeated: another action may have started
        // since the dialog opened.
        if (!takeResult(answer) || busy()) {
            return;
        }
        m_clearing = true;
        updateToolbar();
        m_column->rebindVisible();
        continueOn(this, m_trash->clearTrash(entries), [this, count](QFuture<QStringList> done) {
            m_clearing = false;
            try {
                const QStringList left = takeResult(done);
                // Reached only when clearing did not throw; after a failure the selection is kept.
                m_selected.clear();
                const AppStrings strings(locale());
                if (left.isEmpty()) {
                    showAppSnackBar(this, strings.trashCleared(count), AppSnackBarTone::success);
                } else {
                    // The entries are gone; only files stayed behind, which the user may remove.
                    showAppSnackBar(this, strings.trashCleared(count) + u' ' + strings.filesNotRemoved(left),
                                    AppSnackBarTone::warning);
                }
            } catch (const AppException& error) {
                showAppSnackBar(this, AppStrings(locale()).clearTrashFailed(error.toString()), AppSnackBarTone::error);
            }
            updateToolbar();
            m_column->rebindVisible();
        });
    });
}

void TrashPage::openPreview(const DiaryEntry& entry)
{
    m_container.read(appRouterProvider)->push(QStringLiteral("/trash/preview"), entry);
}

void TrashPage::updateToolbar()
{
    const AppStrings strings(locale());
    const TrashStrings trash(locale());
    m_selectedPill->setLabel(strings.selectedEntries(static_cast<int>(m_selected.size())));
    m_selectedPill->setAccessibleName(m_selectedPill->label());
    m_restoreSelected->setLoading(m_restoring);
    // The callback is chosen anew on each refresh and is empty while an action runs or nothing is
    // selected. This method therefore has to run after every change of the selection or of the
    // flags.
    m_restoreSelected->setOnPressed(!busy() && !m_selected.isEmpty()
                                        ? std::function<void()>([this] { restoreSelected(); })
                                        : std::function<void()>());
    const bool allSelected = !m_entries.isEmpty() && m_selected.size() == m_entries.size();
    m_toggle->setLabel(allSelected ? trash.clearSelection() : trash.selectAll());
    m_toggle->setAccessibleName(m_toggle->label());
    m_clear->setLoading(m_clearing);
    m_clear->setOnPressed(!busy() ? std::function<void()>([this] { confirmAndClearTrash(); })
                                  : std::function<void()>());
    // New labels can be wider or narrower and wrap the toolbar into a different number of rows, so
    // the header's height is measured again.
    m_column->relayoutHeaderAndFooter();
}

void TrashPage::updateTexts()
{
    const AppStrings strings(locale());
    const TrashStrings trash(locale());
    m_shell->setTitle(strings.trashNav());
    m_title->setText(strings.trashNav());
    m_restoreSelected->setLabel(trash.restoreSelected());
    m_restoreSelected->setAccessibleName(trash.restoreSelected());
    m_clear->setLabel(trash.clearTrash());
    m_clear->setAccessibleName(trash.clearTrash());
    m_search->setPlaceholderText(trash.searchTrash());
    m_search->setAccessibleName(trash.searchTrash());
    // The line quotes the search words inside a translated sentence, so it is rebuilt while it
    // shows.
    if (m_noResults->isVisibleTo(m_column)) {
        m_noResults->setText(trash.noTrashSearchResults(m_search->text().trimmed()));
    }
    updateToolbar();
    // Rewrites the empty or error message in the new language; with unchanged entries the list
    // itself is not rebuilt.
    sync();
}

const EntryListPreview::EstimateMetrics& TrashPage::estimateMetrics() const
{
    return m_estimates.get(font());
}

bool TrashPage::showsVisualMedia() const
{
    return resolveShowVisualMedia(m_visualMedia->state());
}

int TrashPage::itemCount() const
{
    return static_cast<int>(m_entries.size());
}

int TrashPage::estimatedHeight(int index, int width) const
{
    // Works from the entry, the width and the font metrics alone, so no card has to exist yet. The
    // index must lie within m_entries.
    return TrashEntryCard::estimatedHeight(m_entries.at(index), showsVisualMedia(), width, estimateMetrics());
}

QWidget* TrashPage::createItem(QWidget* parent)
{
    return new TrashEntryCard(m_container, parent);
}

// Sets everything the card shows and does, because the same widget is bound again on each refresh.
// The callbacks capture the entry's id, not its position or a reference, since m_entries may be
// replaced before they run.
void TrashPage::bindItem(QWidget* widget, int index)
{
    // The cast relies on createItem() making nothing but TrashEntryCard.
    auto* card = static_cast<TrashEntryCard*>(widget);
    const DiaryEntry& entry = m_entries.at(index);
    card->setEntry(entry, showsVisualMedia(), m_selected.contains(entry.id));
    const QString id = entry.id;
    // Looks the entry up at the moment of the press, so the action gets the current copy and does
    // nothing once the entry has left the list.
    const auto find = [this, id]() -> std::optional<DiaryEntry> {
        for (const DiaryEntry& candidate : std::as_const(m_entries)) {
            if (candidate.id == id) {
                return candidate;
            }
        }
        return std::nullopt;
    };
    card->setOnSelectedChanged([this, id](bool selected) { setSelected(id, selected); });
    card->setOnPreview([this, find] {
        if (const auto found = find()) {
            openPreview(*found);
        }
    });
    if (busy()) {
        // An empty callback replaces the one from an earlier binding, so the card offers no
        // restore during an action.
        card->setOnRestore({});
    } else {
        card->setOnRestore([this, find] {
            if (const auto found = find()) {
                restore({*found});
            }
        });
    }
}

// Only keys that the focused child did not use arrive here; in the search field, for instance, the
// select-all shortcut selects the text and not the entries.
void TrashPage::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Find)) {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
        return;
    }
    // With the field already empty, Escape falls through to the base class and stays available to
    // the parents.
    if (event->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
        m_search->clear();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        // Unlike the button, the shortcut never clears: with everything selected it does nothing.
        if (m_selected.size() != m_entries.size()) {
            toggleSelectAll();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrashPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Another preset or font may change every card's height; a restyle that keeps the fonts (a
    // palette, say) keeps the guesses.
    if (isKitThemeChange(event->type()) && m_column && m_estimates.refresh(font())) {
        m_column->reload();
    }
    if (event->type() == QEvent::LocaleChange) {
        m_hint->setHelpText(TrashStrings(locale()).trashedEntryHint());
        updateTexts();
        m_column->rebindVisible();
    }
}
