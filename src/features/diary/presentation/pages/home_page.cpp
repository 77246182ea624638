#include "features/diary/presentation/pages/home_page.h"

#include "app/app_display_name.h"
#include "app/icons/material_icons.h"
#include "app/kit/kit_activity_indicator.h"
#include "app/localization/app_strings.h"
#include "app/router.h"
#include "app/theme/diary_style_sheet.h"
#include "app/theme/diary_theme.h"
#include "app/theme/themed_shell_background.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/home_strings.h"
#include "features/diary/presentation/views/diary_shell.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const DiaryTheme& shellTheme(const DiaryShell* shell)
{
    return buildDiaryTheme(shell->background()->preset());
}

/// One entry of the list: its title and when it was written, on a card.
class EntryRow final : public QWidget {
public:
    EntryRow(const DiaryShell* shell, const DiaryEntry& entry, QWidget* parent)
        : QWidget(parent)
        , m_shell(shell)
        , m_entry(entry)
    {
        setObjectName(QStringLiteral("home-entry-row"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(entry.title);
    }

    const DiaryEntry& entry() const { return m_entry; }

    QSize sizeHint() const override
    {
        const DiaryTheme& theme = shellTheme(m_shell);
        const int titleHeight = QFontMetrics(theme.text.titleMedium.font(font())).height();
        const int dateHeight = QFontMetrics(theme.text.bodySmall.font(font())).height();
        return {240, 2 * padding + titleHeight + 6 + dateHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DiaryTheme& theme = shellTheme(m_shell);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(colorAt(theme.scheme.outlineVariant, 0.24), 1));
        painter.setBrush(colorAt(theme.cardColor, 0.82));
        painter.drawRoundedRect(card, 22, 22);

        const QFont titleFont = theme.text.titleMedium.font(font());
        const QFont dateFont = theme.text.bodySmall.font(font());
        const int titleHeight = QFontMetrics(titleFont).height();
        const int textWidth = width() - 2 * padding;
        const AppStrings strings(locale());
        const QString title =
            m_entry.title.trimmed().isEmpty() ? DiaryRecordStrings(locale()).untitledEntry() : m_entry.title;
        painter.setFont(titleFont);
        painter.setPen(theme.text.titleMedium.color);
        painter.drawText(QRect(padding, padding, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textWidth));
        painter.setFont(dateFont);
        painter.setPen(theme.text.bodySmall.color);
        painter.drawText(QRect(padding, padding + titleHeight + 6, textWidth, height() - padding - titleHeight - 6),
                         Qt::AlignLeft | Qt::AlignTop, strings.formatDateTime(m_entry.createdAt));
    }

private:
    static constexpr int padding = 18;
    const DiaryShell* m_shell;
    DiaryEntry m_entry;
};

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

} // namespace

HomePage::HomePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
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

    // The list of entries. The full home list (filters, cards) takes this place later; for now
    // each entry shows its title and time.
    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("home-entry-list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The painted backdrop shows through the list.
    m_list->setProperty(diaryStyleProperty::role, diaryStyleRoleName(DiaryStyleRole::transparent));
    m_list->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(body);
    m_listLayout->setContentsMargins(0, 0, 0, 36);
    m_listLayout->setSpacing(16);
    m_empty = new QLabel(body);
    m_empty->setObjectName(QStringLiteral("home-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setProperty(diaryStyleProperty::text, diaryTextRoleName(DiaryTextRole::bodyMedium));
    m_listLayout->addWidget(m_empty);
    m_listLayout->addStretch(1);
    m_list->setWidget(body);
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
}

HomePage::~HomePage() = default;

void HomePage::syncEntries()
{
    const AsyncValue<DiaryEntryList>& state = m_entries->state();
    if (state.hasError()) {
        const AppStrings strings(locale());
        m_error->setText(strings.failedToLoadEntries(state.error()->toString()));
        m_views->setCurrentWidget(m_error);
        return;
    }
    if (state.isLoading()) {
        // A first load, or an operation on the entries: the list is built afresh afterwards.
        m_views->setCurrentWidget(m_loading->parentWidget());
        return;
    }
    // Data, possibly refreshing because another list changed: the entries stay on screen.
    showEntries(*state.value());
    m_views->setCurrentWidget(m_list);
}

void HomePage::showEntries(const QList<DiaryEntry>& entries)
{
    if (m_shownEntries == entries) {
        return;
    }
    m_shownEntries = entries;
    QWidget* body = m_list->widget();
    qDeleteAll(m_rows);
    m_rows.clear();
    m_empty->setVisible(entries.isEmpty());
    for (const DiaryEntry& entry : entries) {
        auto* row = new EntryRow(m_shell, entry, body);
        m_listLayout->insertWidget(static_cast<int>(m_rows.size()), row);
        m_rows.append(row);
    }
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
    m_empty->setText(HomeStrings(locale()).noEntriesYet());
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
