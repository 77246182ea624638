#include "features/diary/presentation/pages/home_page.h"

#include "app/app_display_name.h"
#include "app/icons/material_icons.h"
#include "app/kit/kit_activity_indicator.h"
#include "app/localization/app_strings.h"
#include "app/router.h"
#include "app/theme/diary_style_sheet.h"
#include "app/theme/diary_theme.h"
#include "app/theme/themed_shell_background.h"
#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "core/state/future_utils.h"
#include "core/state/provider_container.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/home_list.h"
#include "features/diary/services/diary_list_settings.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const DiaryTheme& shellTheme(const DiaryShell* shell)
{
    return buildDiaryTheme(shell->background()->preset());
}

/// The home screen's floating button: a pill in the primary colour with a plus and "New Entry".
class NewEntryButton final : public QAbstractButton {
public:
    NewEntryButton(const DiaryShell* shell, QWidget* parent)
        : QAbstractButton(parent)
        , m_shell(shell)
    {
        setObjectName(QStringLiteral("home-new-entry"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(labelFont());
        return {horizontalPadding * 2 + iconSize + gap + metrics.horizontalAdvance(text()), 52};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DiaryTheme& theme = shellTheme(m_shell);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor background = theme.scheme.primary;
        if (isDown()) {
            background = blendOver(colorAt(theme.scheme.onPrimary, 0.12), background);
        } else if (underMouse() || hasFocus()) {
            background = blendOver(colorAt(theme.scheme.onPrimary, 0.08), background);
        }
        const QRectF pill(rect());
        const qreal radius = pill.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(pill, radius, radius);

        const QColor foreground = theme.scheme.onPrimary;
        const QFont font = labelFont();
        const int textWidth = QFontMetrics(font).horizontalAdvance(text());
        const qreal contentWidth = iconSize + gap + textWidth;
        const qreal left = (width() - contentWidth) / 2;
        painter.drawPixmap(QPointF(left, (height() - iconSize) / 2.0),
                           materialIcon(QStringLiteral("add"), foreground, iconSize, devicePixelRatioF()));
        painter.setFont(font);
        painter.setPen(foreground);
        painter.drawText(QRectF(left + iconSize + gap, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }

private:
    QFont labelFont() const { return shellTheme(m_shell).text.labelLarge.withWeight(700).font(font()); }

    static constexpr int horizontalPadding = 22;
    static constexpr int iconSize = 22;
    static constexpr int gap = 8;
    const DiaryShell* m_shell;
};

/// At start, before anything has asked for the entries, the home list's first screen is read
/// ahead of them: the window shows its rows as soon as it is painted, while the whole diary is
/// still being read. The list's two switches (pictures in the cards, the "on this day" card)
/// are asked for first, so that the first screen is painted as it will stay.
std::optional<QFuture<HomeFirstScreen>> loadFirstScreenAtStart(ProviderContainer& container)
{
    if (container.exists(diaryControllerProvider)) {
        return std::nullopt;
    }
    container.read(diaryListVisualMediaVisibilityControllerProvider);
    container.read(diaryListOnThisDayControllerProvider);
    return loadHomeFirstScreen(container, container.read(clockProvider)->now().date());
}

} // namespace

HomePage::HomePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_firstScreenLoad(loadFirstScreenAtStart(container))
    , m_entries(container.read(diaryControllerProvider))
    , m_displayName(container.read(appDisplayNameControllerProvider))
    , m_shell(new DiaryShell(container, this))
{
    setObjectName(QStringLiteral("home-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    m_views = new QStackedWidget;
    m_views->setObjectName(QStringLiteral("home-content"));

    auto* loadingView = new QWidget;
    loadingView->setObjectName(QStringLiteral("home-loading-view"));
    auto* loadingLayout = new QVBoxLayout(loadingView);
    // Larger than the kit's default, with a bolder arc that turns a little slower, in the
    // primary colour of the shell's preset.
    m_loading = new KitActivityIndicator(loadingView, 36);
    m_loading->setObjectName(QStringLiteral("home-loading"));
    m_loading->setStroke({3.5, 4.0});
    m_loading->setTurnDuration(1100);
    m_loading->setColor(shellTheme(m_shell).scheme.primary);
    loadingLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    m_views->addWidget(loadingView);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("home-error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setProperty(diaryStyleProperty::text, diaryTextRoleName(DiaryTextRole::bodyMedium));
    m_views->addWidget(m_error);

    m_list = new HomeList(container);
    m_views->addWidget(m_list);

    m_shell->setChild(m_views);

    auto* newEntry = new NewEntryButton(m_shell, nullptr);
    connect(newEntry, &QAbstractButton::clicked, this,
            [this] { m_container.read(appRouterProvider)->go(QStringLiteral("/editor")); });
    m_newEntry = newEntry;
    m_shell->setFloatingActionButton(newEntry);

    connect(m_entries.get(), &AsyncStateHolderBase::changed, this, &HomePage::syncEntries);
    connect(m_displayName.get(), &AsyncStateHolderBase::changed, this, &HomePage::syncTitle);
    connect(m_shell->background(), &ThemedShellBackground::backdropChanged, this, [this] {
        m_loading->setColor(shellTheme(m_shell).scheme.primary);
        m_views->update();
        m_newEntry->update();
    });
    updateTexts();
    syncTitle();
    syncEntries();
    if (m_firstScreenLoad) {
        continueOn(this, *m_firstScreenLoad, [this](QFuture<HomeFirstScreen> loaded) { showFirstScreen(loaded); });
    }
}

void HomePage::showFirstScreen(QFuture<HomeFirstScreen>& loaded)
{
    m_firstScreenLoad.reset();
    HomeFirstScreen screen;
    try {
        screen = takeResult(loaded);
    } catch (const AppException&) {
        // The whole list, read next, reports what failed.
        return;
    }
    if (!m_entries->state().isLoading() || !m_listBuiltAnew) {
        return;
    }
    // The list is built afresh here, with its filter at all dates; the whole list replaces the
    // entries under whatever filter is chosen meanwhile.
    m_listBuiltAnew = false;
    m_showingFirstScreen = true;
    m_list->resetFilter();
    m_list->showFirstScreen(screen);
    m_views->setCurrentWidget(m_list);
}

HomePage::~HomePage() = default;

void HomePage::syncEntries()
{
    const AsyncValue<DiaryEntryList>& state = m_entries->state();
    if (!state.isLoading()) {
        m_showingFirstScreen = false;
    }
    if (state.hasError()) {
        const AppStrings strings(locale());
        m_error->setText(strings.failedToLoadEntries(state.error()->toString()));
        m_views->setCurrentWidget(m_error);
        return;
    }
    if (state.isLoading()) {
        if (m_showingFirstScreen) {
            return;
        }
        // A first load, or an operation on the entries: the list is built afresh afterwards,
        // with its filter back at all dates.
        m_listBuiltAnew = true;
        m_views->setCurrentWidget(m_loading->parentWidget());
        return;
    }
    // Data, possibly refreshing because another list changed: the entries stay on screen and
    // the filter stays as it is.
    if (m_listBuiltAnew) {
        m_listBuiltAnew = false;
        m_list->resetFilter();
    }
    m_list->setEntries(*state.value());
    if (m_pendingDay) {
        m_list->showDay(*m_pendingDay);
        m_pendingDay.reset();
    }
    m_views->setCurrentWidget(m_list);
}

void HomePage::showDay(QDate day)
{
    m_pendingDay = day;
    syncEntries();
}

void HomePage::syncTitle()
{
    m_shell->setTitle(resolveAppDisplayName(m_displayName->state()));
}

void HomePage::updateTexts()
{
    const AppStrings strings(locale());
    m_newEntry->setText(strings.newEntry());
    m_newEntry->setAccessibleName(strings.newEntry());
    m_newEntry->updateGeometry();
    if (m_entries->state().hasError()) {
        m_error->setText(strings.failedToLoadEntries(m_entries->state().error()->toString()));
    }
}

void HomePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
        update();
    }
}
