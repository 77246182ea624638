/*
 * Builds the settings section that edits the app's name and icon and, where the build service
 * allows it, the icon of the Windows build. Once past the file picker, which only custom images
 * need, an action marks its group busy, gets a future from a controller or service, and in the
 * continuation clears the mark before reading the result and showing a toast. The name, icon and
 * build groups have separate flags, so one doesn't block another. Change signals from the two
 * controllers drive the first fill of the name field and the marks on the icon cards.
 */
#include "features/diary/presentation/views/app_identity_settings.h"

#include "app/app_display_name.h"
#include "app/app_icon_controller.h"
#include "app/context_tooltip.h"
#include "app/icon_option_card.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/theme/diary_style.h"
#include "app/themed_snackbar.h"
#include "app/windows_build_identity_service.h"
#include "core/state/future_utils.h"
#include "features/diary/presentation/localization/settings_strings.h"
#include "features/diary/presentation/views/wrap_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

/// A label in the small title style with an information tooltip after it.
QHBoxLayout* headingRow(QWidget* parent, QLabel*& label, QWidget*& tooltip, const QString& name)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // The label and tooltip go back through the reference parameters with empty texts, which
    // updateTexts fills in later.
    label = new QLabel(parent);
    label->setObjectName(name);
    setDiaryTextRole(label, DiaryTextRole::titleSmall);
    row->addWidget(label);
    tooltip = new ContextTooltip(QString(), parent);
    // The tooltip's name comes from the label's: "settings-app-icon-label" gives
    // "settings-app-icon-label-tooltip".
    tooltip->setObjectName(name + u"-tooltip");
    row->addWidget(tooltip, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return row;
}

QHBoxLayout* buttonRow()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    return row;
}

} // namespace

// Both controllers are read once and kept by shared pointer, while the container is held by
// reference and must outlive the widget, because later actions still read services from it.
AppIdentitySettings::AppIdentitySettings(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_displayName(container.read(appDisplayNameControllerProvider))
    , m_icon(container.read(appIconControllerProvider))
{
    setObjectName(QStringLiteral("settings-app-identity"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    column->addLayout(headingRow(this, m_nameLabel, m_nameTooltip, QStringLiteral("settings-app-name-label")));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("settings-app-name"));
    column->addWidget(m_name);
    QHBoxLayout* nameButtons = buttonRow();
    m_resetName = new KitActionButton(QString(), KitActionButtonVariant::outline, this);
    m_resetName->setObjectName(QStringLiteral("settings-app-name-reset"));
    nameButtons->addWidget(m_resetName);
    m_saveName = new KitActionButton(QString(), KitActionButtonVariant::filled, this);
    m_saveName->setObjectName(QStringLiteral("settings-app-name-save"));
    nameButtons->addWidget(m_saveName);
    nameButtons->addStretch(1);
    column->addLayout(nameButtons);
    column->addSpacing(8);

    column->addLayout(headingRow(this, m_iconLabel, m_iconTooltip, QStringLiteral("settings-app-icon-label")));
    m_cardPanel = new WrapPanel(this, 12);
    m_cardPanel->setObjectName(QStringLiteral("settings-app-icon-cards"));
    const QList<AppIconPreset>& presets = allAppIconPresets();
    // Card i stands for preset i. updateTexts relies on this order to pair each card with its
    // label, and selectIcon takes the same index.
    for (qsizetype i = 0; i < presets.size(); ++i) {
        auto* card = new IconOptionCard(presets[i], QString(), m_cardPanel);
        m_cards.append(card);
        m_cardPanel->addItem(card);
    }
    column->addWidget(m_cardPanel);
    QHBoxLayout* iconButtons = buttonRow();
    m_pickIcon = new KitActionButton(QString(), KitActionButtonVariant::tinted, this);
    m_pickIcon->setObjectName(QStringLiteral("settings-app-icon-pick"));
    m_pickIcon->setIconName(QStringLiteral("image_search"));
    iconButtons->addWidget(m_pickIcon);
    m_resetIcon = new KitActionButton(QString(), KitActionButtonVariant::outline, this);
    m_resetIcon->setObjectName(QStringLiteral("settings-app-icon-reset"));
    m_resetIcon->setIconName(QStringLiteral("restart_alt"));
    iconButtons->addWidget(m_resetIcon);
    iconButtons->addStretch(1);
    column->addLayout(iconButtons);

    // Only on a machine that holds the app's own source project (a developer's).
    if (container.read(windowsBuildIdentityServiceProvider)->canSyncBuildIcon()) {
        // When this block is left out, its pointers stay null, so code that touches these widgets
        // checks m_syncBuildIcon first.
        column->addSpacing(8);
        column->addLayout(headingRow(this, m_buildLabel, m_buildTooltip, QStringLiteral("settings-build-icon-label")));
        QHBoxLayout* buildButtons = buttonRow();
        m_syncBuildIcon = new KitActionButton(QString(), KitActionButtonVariant::filled, this);
        m_syncBuildIcon->setObjectName(QStringLiteral("settings-build-icon-sync"));
        m_syncBuildIcon->setIconName(QStringLiteral("install_desktop"));
        buildButtons->addWidget(m_syncBuildIcon);
        m_resetBuildIcon = new KitActionButton(QString(), KitActionButtonVariant::outline, this);
        m_resetBuildIcon->setObjectName(QStringLiteral("settings-build-icon-reset"));
        buildButtons->addWidget(m_resetBuildIcon);
        buildButtons->addStretch(1);
        column->addLayout(buildButtons);
    }

    // Enter calls the method directly and not through the save button, so taking away the button's
    // action isn't enough to stop a second save; the busy check inside saveAppName does that.
    connect(m_name, &QLineEdit::returnPressed, this, &AppIdentitySettings::saveAppName);
    // The signal goes out on every change of the controller's state, even if the resolved name
    // comes out the same, so listeners should read displayName() again.
    connect(m_displayName.get(), &AsyncStateHolderBase::changed, this, [this] {
        fillNameOnceLoaded();
        Q_EMIT displayNameChanged();
    });
    connect(m_icon.get(), &AsyncStateHolderBase::changed, this, &AppIdentitySettings::updateIconSelection);

    // These calls come after every button and card has been made, because they use them directly.
    // The first three install the press actions. The last one fills the name at once if it has
    // already loaded, without waiting for a change signal.
    setNameBusy(nullptr);
    setIconBusy(false);
    setBuildBusy(nullptr);
    updateTexts();
    fillNameOnceLoaded();
}

QString AppIdentitySettings::displayName() const
{
    return resolveAppDisplayName(m_displayName->state());
}

void AppIdentitySettings::fillNameOnceLoaded()
{
    // The field is filled a single time, so that a later state change can't overwrite what the
    // user is typing. While the name is still loading the flag stays unset, and the next change
    // signal tries again.
    if (m_nameFilled || m_displayName->state().isLoading()) {
        return;
    }
    m_nameFilled = true;
    // The stored name, or the default one when none is stored or it could not be read.
    m_name->setText(displayName());
    // Puts the cursor after the last character without selecting the text.
    m_name->end(false);
}

void AppIdentitySettings::saveAppName()
{
    if (m_nameBusy) {
        return;
    }
    setNameBusy(m_saveName);
    // The text is handed over just as typed. If the save fails, the field keeps it, so the user
    // can correct it and try again.
    continueOn(this, m_displayName->save(m_name->text()), [this](QFuture<void> done) {
        // Cleared before the result is read, so the buttons come back after a failure as well as
        // after a success.
        setNameBusy(nullptr);
        try {
            takeResult(done);
        } catch (const AppException& error) {
            showAppSnackBar(this, AppStrings(locale()).appNameUpdateFailed(error.toString()), AppSnackBarTone::error);
            return;
        }
        showAppSnackBar(this, SettingsStrings(locale()).appNameUpdated(), AppSnackBarTone::success);
    });
}

void AppIdentitySettings::resetAppName()
{
    if (m_nameBusy) {
        return;
    }
    setNameBusy(m_resetName);
    continueOn(this, m_displayName->reset(), [this](QFuture<void> done) {
        setNameBusy(nullptr);
        try {
            takeResult(done);
        } catch (const AppException& error) {
            showAppSnackBar(this, AppStrings(locale()).appNameUpdateFailed(error.toString()), AppSnackBarTone::error);
            return;
        }
        // Written here because fillNameOnceLoaded leaves the field alone once it has filled it.
        // After a failed reset the old text stays.
        m_name->setText(defaultAppDisplayName());
        m_name->end(false);
        showAppSnackBar(this, SettingsStrings(locale()).appNameReset(), AppSnackBarTone::success);
    });
}

void AppIdentitySettings::selectIcon(int index)
{
    // The cards pass their own position, but the method is public, so the index is checked too.
    // With five cards, 0 to 4 are accepted, while -1 and 5 do nothing.
    if (m_changingIcon || index < 0 || index >= m_cards.size()) {
        return;
    }
    // The controller call is an argument, so the change has already been started when
    // runIconChange marks the group busy.
    runIconChange(
        m_icon->setPreset(m_cards[index]->preset()), [this] { return SettingsStrings(locale()).appIconUpdated(); },
        nullptr);
}

void AppIdentitySettings::pickCustomIcon()
{
    if (m_changingIcon) {
        return;
    }
    const FileTypeFilter images{SettingsStrings(locale()).appIconTitle(),
                                {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                 QStringLiteral("webp"), QStringLiteral("bmp")}};
    QFuture<std::optional<QString>> picked =
        m_container.read(modalDialogsProvider)->pickFile(SettingsStrings(locale()).pickWindowIcon(), images);
    continueOn(this, picked, [this](QFuture<std::optional<QString>> answer) {
        std::optional<QString> path;
        try {
            path = takeResult(answer);
        } catch (const AppException&) {
            // A picker that went away counts as cancelled.
        }
        // The icon group isn't marked busy while the picker is open, so another icon change may
        // have begun in the meantime; the picked file is then dropped. A missing or blank path
        // ends the action without a toast.
        if (!path || path->trimmed().isEmpty() || m_changingIcon) {
            return;
        }
        runIconChange(
            m_icon->setCustomImage(*path), [this] { return SettingsStrings(locale()).appIconUpdated(); }, m_pickIcon);
    });
}

void AppIdentitySettings::resetIcon()
{
    if (m_changingIcon) {
        return;
    }
    runIconChange(
        m_icon->reset(), [this] { return SettingsStrings(locale()).appIconReset(); }, m_resetIcon);
}

// The common path of the preset, custom image and reset actions. The success text comes as a
// function, so it is built when the change finishes and follows the locale in force at that
// moment.
void AppIdentitySettings::runIconChange(QFuture<void> change, const std::function<QString()>& success,
                                        KitActionButton* running)
{
    // A card starts it without a button of its own: then no button spins, but all of them wait.
    setIconBusy(true, running);
    // The success function is captured by value, because the caller's temporary may be gone by the
    // time the continuation runs.
    continueOn(this, change, [this, success](QFuture<void> done) {
        setIconBusy(false);
        try {
            takeResult(done);
        } catch (const AppException& error) {
            showAppSnackBar(this, AppStrings(locale()).appIconUpdateFailed(error.toString()), AppSnackBarTone::error);
            return;
        }
        showAppSnackBar(this, success(), AppSnackBarTone::success);
    });
}

void AppIdentitySettings::syncBuildWindowIcon()
{
    if (m_buildBusy) {
        return;
    }
    setBuildBusy(m_syncBuildIcon);
    // Resolved from the controller's state at the moment of the press, not from which card looks
    // selected, so a custom image is covered as well.
    const AppIconSelection selection = resolveAppIconSelection(m_icon->state());
    continueOn(this, m_container.read(windowsBuildIdentityServiceProvider)->applyBuildIcon(selection),
               [this](QFuture<void> done) {
                   setBuildBusy(nullptr);
                   try {
                       takeResult(done);
                   } catch (const AppException& error) {
                       showAppSnackBar(this, AppStrings(locale()).buildWindowIconFailed(error.toString()),
                                       AppSnackBarTone::error);
                       return;
                   }
                   showAppSnackBar(this, SettingsStrings(locale()).buildWindowIconApplied(), AppSnackBarTone::success);
               });
}

void AppIdentitySettings::resetBuildWindowIcon()
{
    if (m_buildBusy) {
        return;
    }
    setBuildBusy(m_resetBuildIcon);
    continueOn(this, m_container.read(windowsBuildIdentityServiceProvider)->resetBuildIcon(),
               [this](QFuture<void> done) {
                   setBuildBusy(nullptr);
                   try {
                       takeResult(done);
                   } catch (const AppException& error) {
                       // Both build actions report a failure with the same message; only their
                       // success texts differ.
                       showAppSnackBar(this, AppStrings(locale()).buildWindowIconFailed(error.toString()),
                                       AppSnackBarTone::error);
                       return;
                   }
                   showAppSnackBar(this, SettingsStrings(locale()).buildWindowIconReset(), AppSnackBarTone::success);
               });
}

void AppIdentitySettings::setNameBusy(KitActionButton* running)
{
    // Saving and resetting write the same file: both buttons wait for either.
    m_nameBusy = running != nullptr;
    // The argument serves two purposes: a button means the group is busy and that button spins,
    // while null matches neither button and so stops both spinners.
    m_saveName->setLoading(running == m_saveName);
    m_resetName->setLoading(running == m_resetName);
    // An empty function leaves the button with nothing to run while the group is busy; the lambda
    // gives the action back afterwards.
    m_saveName->setOnPressed(m_nameBusy ? std::function<void()>() : [this] { saveAppName(); });
    m_resetName->setOnPressed(m_nameBusy ? std::function<void()>() : [this] { resetAppName(); });
}

void AppIdentitySettings::setIconBusy(bool busy, KitActionButton* running)
{
    m_changingIcon = busy;
    m_pickIcon->setLoading(running == m_pickIcon);
    m_resetIcon->setLoading(running == m_resetIcon);
    m_pickIcon->setOnPressed(m_changingIcon ? std::function<void()>() : [this] { pickCustomIcon(); });
    m_resetIcon->setOnPressed(m_changingIcon ? std::function<void()>() : [this] { resetIcon(); });
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        // Copied into each handler, so every card keeps its own position after the loop has moved
        // on.
        const int index = int(i);
        m_cards[i]->setOnPressed(m_changingIcon ? std::function<void()>() : [this, index] { selectIcon(index); });
    }
    updateIconSelection();
}

void AppIdentitySettings::setBuildBusy(KitActionButton* running)
{
    // The constructor calls this even when the build block was left out.
    if (!m_syncBuildIcon) {
        return;
    }
    m_buildBusy = running != nullptr;
    m_syncBuildIcon->setLoading(running == m_syncBuildIcon);
    m_resetBuildIcon->setLoading(running == m_resetBuildIcon);
    // Syncing needs a picture of the current icon to write.
    const bool hasIcon = !resolveAppIconSelection(m_icon->state()).iconFilePath.trimmed().isEmpty();
    // The two buttons differ when idle: with a blank icon path syncing has no action, while
    // resetting still has one.
    m_syncBuildIcon->setOnPressed(m_buildBusy || !hasIcon ? std::function<void()>()
                                                          : [this] { syncBuildWindowIcon(); });
    m_resetBuildIcon->setOnPressed(m_buildBusy ? std::function<void()>() : [this] { resetBuildWindowIcon(); });
}

void AppIdentitySettings::updateIconSelection()
{
    // The marks follow the controller's state and not the press, so a card is marked only while
    // the state names its preset. If the selection isn't a preset, no card is marked.
    const AppIconSelection selection = resolveAppIconSelection(m_icon->state());
    for (IconOptionCard* card : std::as_const(m_cards)) {
        card->setSelected(selection.isPreset() && selection.preset == card->preset());
    }
    // A changed icon may bring or remove the file that syncing needs, so the press actions are
    // worked out again. This is skipped while a build action runs, because passing null would
    // clear its busy flag early; the continuation of that action makes the same call when it ends.
    if (m_syncBuildIcon && !m_buildBusy) {
        setBuildBusy(nullptr);
    }
}

void AppIdentitySettings::updateTexts()
{
    const SettingsStrings strings(locale());
    m_nameLabel->setText(strings.appNameLabel());
    // The member is declared as a plain QWidget, but headingRow creates a ContextTooltip for it,
    // so the cast holds. Another kind of widget there would break it.
    static_cast<ContextTooltip*>(m_nameTooltip)->setHelpText(strings.appNameDesktopHint());
    m_name->setPlaceholderText(strings.appNameHint());
    m_resetName->setLabel(strings.resetAppName());
    m_saveName->setLabel(strings.saveAction());
    m_iconLabel->setText(strings.appIconTitle());
    static_cast<ContextTooltip*>(m_iconTooltip)->setHelpText(strings.appIconHint());
    // Taken in the same order as in the constructor, which is what makes presets[i] belong to card
    // i.
    const QList<AppIconPreset>& presets = allAppIconPresets();
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setLabel(strings.titleForAppIcon(presets[i]));
    }
    m_pickIcon->setLabel(strings.pickWindowIcon());
    m_resetIcon->setLabel(strings.resetAppIcon());
    if (m_syncBuildIcon) {
        m_buildLabel->setText(strings.buildWindowIconLabel());
        static_cast<ContextTooltip*>(m_buildTooltip)->setHelpText(strings.buildWindowIconHint());
        m_syncBuildIcon->setLabel(strings.syncBuildWindowIcon());
        m_resetBuildIcon->setLabel(strings.resetBuildWindowIcon());
    }
}

void AppIdentitySettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The texts were copied into the widgets, so a new locale needs them fetched again. The name
    // in the field is the user's own and isn't touched.
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}
