/*
 * Shows a window that describes a problem with the diary and offers two ways on: open it anyway,
 * or restore the snapshot named in the DamagedDiary passed in. Both end in the finished signal,
 * sent at once by the open button and, for a restore, only after its future has succeeded. A
 * failed restore shows an error bar and leaves the window up, with both buttons working again.
 */
#include "app/damaged_diary_window.h"

#include "app/app.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/themed_snackbar.h"
#include "core/state/future_utils.h"
#include "core/state/provider_container.h"
#include "features/diary/application/diary_replacement.h"
#include "features/diary/presentation/localization/snapshot_strings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

/// The page inside the window, wrapped like every screen.
class DamagedDiaryPage final : public QWidget {
public:
    explicit DamagedDiaryPage(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("damaged-diary-page"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }
};

} // namespace

DamagedDiaryWindow::DamagedDiaryWindow(ProviderContainer& container, DamagedDiary damaged, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_damaged(std::move(damaged))
{
    setObjectName(QStringLiteral("damaged-diary-window"));
    setWindowTitle(QStringLiteral("日记"));
    setMinimumSize(400, 560);
    resize(720, 560);
    container.read(applicationThemeProvider);

    auto* page = new DamagedDiaryPage;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    // This stretch of 1 and the closing stretch of 2 share the spare height: 300 spare pixels put
    // 100 above the title and 200 below the buttons.
    column->addStretch(1);
    m_title = new QLabel(page);
    m_title->setObjectName(QStringLiteral("damaged-diary-title"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    setDiaryTextRole(m_title, DiaryTextRole::titleLarge);
    column->addWidget(m_title);
    m_message = new QLabel(page);
    m_message->setObjectName(QStringLiteral("damaged-diary-message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Plain text keeps Qt from reading anything in the message that looks like markup as rich
    // text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setDiaryTextRole(m_message, DiaryTextRole::bodyLarge);
    column->addWidget(m_message);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_open = new KitActionButton(QString(), KitActionButtonVariant::outline, page);
    m_open->setObjectName(QStringLiteral("damaged-diary-open"));
    m_open->setOnPressed([this] { Q_EMIT finished(); });
    buttons->addWidget(m_open);
    m_restore = new KitActionButton(QString(), KitActionButtonVariant::filled, page);
    m_restore->setObjectName(QStringLiteral("damaged-diary-restore"));
    m_restore->setIconName(QStringLiteral("restore"));
    m_restore->setOnPressed([this] { restore(); });
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DiaryApp::wrapScreen(container, page));
    // Runs last because it writes to both labels and both buttons, which are created without text
    // and must exist by now.
    updateTexts();
}

void DamagedDiaryWindow::restore()
{
    if (m_restoring) {
        return;
    }
    m_restoring = true;
    m_restore->setLoading(true);
    // Taking the handler away keeps the open button from sending finished while the restore is
    // still running.
    m_open->setOnPressed({});
    QFuture<SnapshotRestoreResult> restored =
        m_container.read(diaryReplacementControllerProvider)->restoreSnapshot(m_damaged.snapshot.name);
    continueOn(this, restored, [this](QFuture<SnapshotRestoreResult> done) {
        // The buttons are reset before the result is looked at, so success and failure both leave
        // the window usable and a failed restore can be tried again.
        m_restoring = false;
        m_restore->setLoading(false);
        m_open->setOnPressed([this] { Q_EMIT finished(); });
        try {
            // Called for its exception only: a failed restore throws here and returns from the
            // catch, so finished below is reached on success alone.
            takeResult(done);
        } catch (const AppException& error) {
            const SnapshotStrings strings(locale());
            showAppSnackBar(this, strings.restoreFailed(strings.replacementFailure(error)), AppSnackBarTone::error);
            return;
        }
        Q_EMIT finished();
    });
}

void DamagedDiaryWindow::updateTexts()
{
    const SnapshotStrings strings(locale());
    m_title->setText(strings.damagedDiaryTitle());
    m_message->setText(strings.damagedDiaryMessage(m_damaged.problem,
                                                   AppStrings(locale()).formatDateTime(m_damaged.snapshot.createdAt),
                                                   m_damaged.snapshot.entryCount));
    m_restore->setLabel(strings.restoreNewestSnapshot());
    m_open->setLabel(strings.openAnyway());
}

void DamagedDiaryWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The texts are set once rather than looked up while painting, so a new locale has to write
    // them again, including the date format in the message.
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}
