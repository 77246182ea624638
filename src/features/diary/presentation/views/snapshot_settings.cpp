/*
 * Lists the diary's snapshots and lets the user take one, restore one or switch the daily ones on
 * and off. Two state holders feed it: the snapshots' state drives rebuild, which makes the rows
 * anew, and the daily setting's state drives the toggle tile. Taking and restoring share m_busy,
 * so one keeps the other out, while the daily switch has a busy flag of its own in the tile. The
 * work runs as futures whose continuations first lift the busy state and then take the result,
 * ending in a snack bar for success or for an AppException.
 */
#include "features/diary/presentation/views/snapshot_settings.h"

#include "app/kit/kit_activity_indicator.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/theme/diary_style.h"
#include "app/themed_snackbar.h"
#include "core/state/future_utils.h"
#include "features/diary/application/diary_replacement.h"
#include "features/diary/presentation/localization/settings_strings.h"
#include "features/diary/presentation/localization/snapshot_strings.h"
#include "features/diary/presentation/views/settings_toggle_tile.h"
#include "features/diary/services/snapshot_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SnapshotSettings::SnapshotSettings(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_snapshots(container.read(diarySnapshotsControllerProvider))
    , m_dailySetting(container.read(dailySnapshotsControllerProvider))
{
    setObjectName(QStringLiteral("snapshot-settings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(12);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("settings-snapshots-title"));
    setDiaryTextRole(m_title, DiaryTextRole::titleSmall);
    column->addWidget(m_title);
    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    setDiaryTextRole(m_hint, DiaryTextRole::bodySmall);
    column->addWidget(m_hint);

    m_daily = new SettingsToggleTile(QStringLiteral("settings-snapshots-daily"), this);
    column->addWidget(m_daily);
    const auto showDaily = [this] {
        // On while the setting loads or could not be read, as it is when never set.
        const AsyncValue<bool>& state = m_dailySetting->state();
        m_daily->setChecked(state.hasData() ? *state.value() : true);
    };
    // The tile is the context object, so Qt drops the connection when the tile is destroyed and
    // the lambda does not touch a dead one.
    connect(m_dailySetting.get(), &AsyncStateHolderBase::changed, m_daily, showDaily);
    // The connection covers later changes only; the value held now has to be shown by hand.
    showDaily();
    connect(m_daily, &SettingsToggleTile::toggledByUser, this, [this](bool checked) {
        // A busy tile has its switch disabled, but a toggle made in code still emits the signal;
        // this keeps it from starting a second write.
        if (m_daily->isBusy()) {
            return;
        }
        m_daily->setBusy(true);
        continueOn(this, m_dailySetting->setEnabled(checked), [this](QFuture<void> done) {
            // Lifted before the result is taken, so that a failed write frees the switch too.
            m_daily->setBusy(false);
            try {
                // There is no value to fetch; the call is made because it throws the failure. The
                // switch needs no putting back then, since the tile shows only what showDaily
                // gives it.
                takeResult(done);
            } catch (const AppException& error) {
                showAppSnackBar(this, SnapshotStrings(locale()).dailySnapshotsUpdateFailed(error.toString()),
                                AppSnackBarTone::error);
                return;
            }
            showAppSnackBar(this, SnapshotStrings(locale()).dailySnapshotsUpdated(), AppSnackBarTone::success);
        });
    });

    auto* summary = new QHBoxLayout;
    summary->setSpacing(12);
    m_space = new QLabel(this);
    m_space->setObjectName(QStringLiteral("settings-snapshots-space"));
    m_space->setWordWrap(true);
    setDiaryTextRole(m_space, DiaryTextRole::bodyMedium);
    summary->addWidget(m_space, 1);
    m_take = new KitActionButton(QString(), KitActionButtonVariant::outline, this);
    m_take->setObjectName(QStringLiteral("settings-snapshot-take"));
    m_take->setIconName(QStringLiteral("save"));
    m_take->setOnPressed([this] { takeSnapshot(); });
    summary->addWidget(m_take, 0, Qt::AlignRight);
    column->addLayout(summary);

    m_loading = new KitActivityIndicator(this, 20);
    m_loading->setObjectName(QStringLiteral("settings-snapshots-loading"));
    column->addWidget(m_loading);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("settings-snapshots-error"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_error, DiaryTextRole::bodyMedium);
    column->addWidget(m_error);

    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("settings-snapshots-list"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    column->addWidget(m_list);

    connect(m_snapshots.get(), &AsyncStateHolderBase::changed, this, &SnapshotSettings::rebuild);
    // Also fills the list for the first time, as it ends in rebuild. It must come last, because
    // rebuild uses the indicator, the error label and the list layout made above.
    updateTexts();
}

KitActionButton* SnapshotSettings::restoreButton(const QString& name) const
{
    // Null when no row has that name or its snapshot cannot be restored, since such a row gets no
    // button. The pointer holds only until the next rebuild, which deletes the rows.
    return m_list->findChild<KitActionButton*>(QStringLiteral("settings-snapshot-restore-") + name);
}

QList<QWidget*> SnapshotSettings::rows() const
{
    QList<QWidget*> rows;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        // Layout items that hold no widget are skipped. The rows come in the order of the
        // overview.
        if (QWidget* row = m_listLayout->itemAt(i)->widget()) {
            rows.append(row);
        }
    }
    return rows;
}

void SnapshotSettings::rebuild()
{
    const AsyncValue<SnapshotOverview>& state = m_snapshots->state();
    const SnapshotStrings strings(locale());
    // The indicator is for the first load; while a reload still has the old data, the rows stay in
    // view without it.
    m_loading->setVisible(state.isLoading() && !state.hasData());
    // Judged apart from the data: a state with both an error and data shows the message above the
    // rows.
    m_error->setVisible(state.hasError());
    if (state.hasError()) {
        m_error->setText(state.error()->toString());
    }
    // takeAt gives up the item but leaves its widget a child of m_list, so both are deleted, the
    // widget first because it is reached through the item. The deletion is immediate, so rebuild
    // must not run while a row's button is still handling its press.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without data the rows are already gone; the space line is emptied as well, so that no old
    // count stays behind.
    if (!state.hasData()) {
        m_space->clear();
        return;
    }
    const SnapshotOverview& overview = *state.value();
    m_space->setText(overview.snapshots.isEmpty()
                         ? strings.noSnapshots()
                         : strings.snapshotsSpace(int(overview.snapshots.size()), overview.spaceUsed));
    const AppStrings app(locale());
    for (const DiarySnapshot& snapshot : overview.snapshots) {
        auto* row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("settings-snapshot-") + snapshot.name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        // Date, reason and entry count are given for each row, and up to two remarks follow: a
        // damaged snapshot that holds only the database gets five parts.
        QStringList parts{app.formatDateTime(snapshot.createdAt), strings.reasonLabel(snapshot.reason),
                          strings.entryCount(snapshot.entryCount)};
        if (snapshot.media == SnapshotMedia::databaseOnly) {
            parts.append(strings.databaseOnly());
        }
        if (!snapshot.isRestorable()) {
            parts.append(strings.damagedSnapshot());
        }
        auto* label = new QLabel(parts.join(QStringLiteral(" · ")), row);
        label->setObjectName(QStringLiteral("settings-snapshot-label"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        setDiaryTextRole(label, DiaryTextRole::bodyMedium);
        line->addWidget(label, 1);
        if (snapshot.isRestorable()) {
            auto* restore = new KitActionButton(strings.restoreSnapshot(), KitActionButtonVariant::tinted, row);
            restore->setObjectName(QStringLiteral("settings-snapshot-restore-") + snapshot.name);
            restore->setIconName(QStringLiteral("restore"));
            restore->setMinHeight(36);
            // The handler outlives this loop, and the overview may be replaced by then, so it
            // keeps its own copy of the name.
            const QString name = snapshot.name;
            // While an operation runs the row gets an empty handler; setBusy(false) makes the rows
            // again with a working one.
            restore->setOnPressed(m_busy ? std::function<void()>() : [this, name] { confirmRestore(name); });
            line->addWidget(restore, 0, Qt::AlignRight | Qt::AlignVCenter);
        }
        m_listLayout->addWidget(row);
    }
}

void SnapshotSettings::setBusy(bool busy)
{
    // Set before rebuild, which reads it to choose the handlers of the restore buttons. The take
    // button is not remade there, so its handler is exchanged here.
    m_busy = busy;
    m_take->setOnPressed(busy ? std::function<void()>() : [this] { takeSnapshot(); });
    rebuild();
}

void SnapshotSettings::takeSnapshot()
{
    if (m_busy) {
        return;
    }
    setBusy(true);
    m_take->setLoading(true);
    continueOn(this, m_snapshots->takeSnapshot(), [this](QFuture<DiarySnapshot> done) {
        // Both are undone before the result is taken, so that a failure leaves the controls usable
        // again.
        m_take->setLoading(false);
        setBusy(false);
        try {
            // Only success or failure matters here; the rows come from the snapshots' state
            // through rebuild, not from this result.
            takeResult(done);
        } catch (const AppException& error) {
            showAppSnackBar(this, SnapshotStrings(locale()).snapshotFailed(error.toString()), AppSnackBarTone::error);
            return;
        }
        showAppSnackBar(this, SnapshotStrings(locale()).snapshotTaken(), AppSnackBarTone::success);
    });
}

void SnapshotSettings::confirmRestore(const QString& name)
{
    // The state must hold data before its value is dereferenced below.
    if (m_busy || !m_snapshots->state().hasData()) {
        return;
    }
    const QList<DiarySnapshot>& snapshots = m_snapshots->state().value()->snapshots;
    const auto found = std::find_if(snapshots.cbegin(), snapshots.cend(),
                                    [&](const DiarySnapshot& snapshot) { return snapshot.name == name; });
    // A name that is not in the current state ends here, without a question to the user.
    if (found == snapshots.cend()) {
        return;
    }
    const SnapshotStrings strings(locale());
    QFuture<bool> confirmed =
        showKitConfirmationDialog(m_container, this, strings.restoreSnapshotTitle(),
                                  strings.restoreSnapshotMessage(AppStrings(locale()).formatDateTime(found->createdAt)),
                                  strings.confirmRestoreSnapshot(), AppStrings(locale()).cancelAction());
    // Only the name goes along: found points into a list that may be replaced while the dialog is
    // open.
    continueOn(this, confirmed, [this, name](QFuture<bool> answer) {
        bool yes = false;
        try {
            yes = takeResult(answer);
        } catch (const AppException&) {
            // Dismissed: the same as cancelled.
        }
        // m_busy is asked again because another operation may have begun between the question and
        // the answer.
        if (!yes || m_busy) {
            return;
        }
        setBusy(true);
        // Restoring goes through the diary replacement controller, not through m_snapshots, which
        // takes the snapshots.
        continueOn(this, m_container.read(diaryReplacementControllerProvider)->restoreSnapshot(name),
                   [this](QFuture<SnapshotRestoreResult> done) {
                       setBusy(false);
                       // Declared outside the try block so that the success message can read it;
                       // the failure path returns before that.
                       SnapshotRestoreResult result;
                       try {
                           result = takeResult(done);
                       } catch (const AppException& error) {
                           const SnapshotStrings strings(locale());
                           // The error is first put into words by replacementFailure, where a
                           // failed snapshot shows the error's own text.
                           showAppSnackBar(this, strings.restoreFailed(strings.replacementFailure(error)),
                                           AppSnackBarTone::error);
                           return;
                       }
                       showAppSnackBar(this, SnapshotStrings(locale()).snapshotRestored(result.restored.entryCount),
                                       AppSnackBarTone::success);
                   });
    });
}

void SnapshotSettings::updateTexts()
{
    const SnapshotStrings strings(locale());
    m_title->setText(strings.snapshotsTitle());
    m_hint->setText(strings.snapshotsHint());
    m_daily->setLabel(strings.dailySnapshots());
    m_daily->setHint(strings.dailySnapshotsHint());
    m_daily->setStatusTexts(SettingsStrings(locale()).enabledLabel(), SettingsStrings(locale()).disabledLabel());
    m_take->setLabel(strings.takeSnapshot());
    // The rows hold translated words and formatted dates, so they have to be made again in the new
    // language.
    rebuild();
}

void SnapshotSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this once the widget's locale has changed, so locale() in updateTexts already gives
    // the new one.
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}
