/*
 * Shows one trashed entry read-only in a shell with a restore button, or a centred message when no
 * entry was given. The constructor picks one of these layouts for the life of the page, so
 * m_restore and m_message are never both set, and the other methods test for null before touching
 * them. A press runs restoreEntry(), which hands the entry to the trash controller and, when the
 * future finishes, reports the outcome and goes to the trash on success. updateAction() mirrors
 * m_restoring on the button.
 */
#include "features/diary/presentation/pages/trash_preview_page.h"

#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/router.h"
#include "app/theme/diary_style_sheet.h"
#include "app/themed_snackbar.h"
#include "core/state/future_utils.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/presentation/localization/home_strings.h"
#include "features/diary/presentation/localization/trash_strings.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/entry_readonly_view.h"
#include "features/diary/presentation/views/page_scroll_area.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TrashPreviewPage::TrashPreviewPage(ProviderContainer& container, std::optional<DiaryEntry> entry, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_entry(std::move(entry))
    , m_shell(new DiaryShell(container, this))
{
    setObjectName(QStringLiteral("trash-preview-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    if (!m_entry) {
        auto* message = new QLabel;
        message->setObjectName(QStringLiteral("trash-preview-empty"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        message->setProperty(diaryStyleProperty::text, diaryTextRoleName(DiaryTextRole::bodyMedium));
        m_message = message;
        m_shell->setChild(message);
    } else {
        QScrollArea* scroll = makePageScrollArea(QStringLiteral("trash-preview-scroll"));
        auto* body = new QWidget;
        body->setAutoFillBackground(false);
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(4, 4, 4, 24);
        bodyLayout->addWidget(new EntryReadonlyView(container, *m_entry));
        // The stretch takes up spare height, so a short entry stays at the top.
        bodyLayout->addStretch(1);
        scroll->setWidget(body);
        m_shell->setChild(scroll);

        auto* restore = new KitActionButton(QString(), KitActionButtonVariant::plain);
        restore->setObjectName(QStringLiteral("trash-preview-restore"));
        restore->setIconName(QStringLiteral("undo"));
        restore->setMinHeight(0);
        restore->setInsets(QMargins(10, 10, 10, 10));
        m_restore = restore;
        m_shell->setActions({restore});
        // Until this call the button has no press handler.
        updateAction();
    }
    // Runs after both branches because the label and the button are created without words.
    updateTexts();
}

void TrashPreviewPage::restoreEntry()
{
    // Without an entry there is nothing to restore, and a second call during a running restore
    // must not start another one.
    if (!m_entry || m_restoring) {
        return;
    }
    // Set before updateAction(), which reads the flag to show the loading state and drop the
    // handler.
    m_restoring = true;
    updateAction();
    auto trash = m_container.read(trashDiaryControllerProvider);
    continueOn(this, trash->restoreEntries({*m_entry}), [this](QFuture<void> done) {
        // Cleared before takeResult(), which can throw, so a failed restore leaves the button
        // usable for another try.
        m_restoring = false;
        updateAction();
        try {
            takeResult(done);
        } catch (const AppException& error) {
            showAppSnackBar(this, AppStrings(locale()).restoreFailed(error.toString()), AppSnackBarTone::error);
            return;
        }
        // The toast belongs to the window: this page is replaced by the trash right after.
        showAppSnackBar(window(), AppStrings(locale()).restoredEntries(1), AppSnackBarTone::success);
        m_container.read(appRouterProvider)->go(QStringLiteral("/trash"));
    });
}

void TrashPreviewPage::updateAction()
{
    // The cast holds because the constructor stores nothing but a KitActionButton in this field; a
    // null stays null.
    auto* restore = static_cast<KitActionButton*>(m_restore);
    if (!restore) {
        return;
    }
    restore->setLoading(m_restoring);
    // An empty function removes the handler while a restore runs. Both arms are written as
    // std::function because the conditional needs one common type.
    restore->setOnPressed(m_restoring ? std::function<void()>() : std::function<void()>([this] { restoreEntry(); }));
}

void TrashPreviewPage::updateTexts()
{
    const AppStrings strings(locale());
    m_shell->setTitle(strings.previewEntry());
    if (auto* message = qobject_cast<QLabel*>(m_message)) {
        message->setText(HomeStrings(locale()).noEntriesYet());
    }
    if (m_restore) {
        // The button shows an icon without text, so its words go to the tooltip and to assistive
        // tools.
        const QString label = TrashStrings(locale()).restoreEntry();
        m_restore->setAccessibleName(label);
        m_restore->setToolTip(label);
    }
}

void TrashPreviewPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}
