#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>

class AppDisplayNameController;
class AppIconController;
class IconOptionCard;
class KitActionButton;
class ProviderContainer;
class QLabel;
class QLineEdit;
class WrapPanel;

/// The app identity section of the settings page: the app's name ("settings-app-name", filled
/// once from the stored name, Enter saves; "settings-app-name-reset", "settings-app-name-save"),
/// the icon (a card per preset, "settings-app-icon-pick" for an image of one's own,
/// "settings-app-icon-reset") and, only when the app's own source project is found, the buttons
/// that write the icon into the Windows build resources or put the original back
/// ("settings-build-icon-sync", "settings-build-icon-reset").
///
/// Each group of buttons waits while one of its actions runs; outcomes are toasts.
class AppIdentitySettings final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppIdentitySettings)

public:
    explicit AppIdentitySettings(ProviderContainer& container, QWidget* parent = nullptr);

    /// The current display name, for the section's summary.
    QString displayName() const;
    QLineEdit* nameField() const { return m_name; }
    bool isNameFilled() const { return m_nameFilled; }
    QList<IconOptionCard*> iconCards() const { return m_cards; }
    KitActionButton* saveNameButton() const { return m_saveName; }
    KitActionButton* resetNameButton() const { return m_resetName; }
    KitActionButton* pickIconButton() const { return m_pickIcon; }
    KitActionButton* resetIconButton() const { return m_resetIcon; }
    /// Null when the build-icon block is left out.
    KitActionButton* syncBuildIconButton() const { return m_syncBuildIcon; }
    KitActionButton* resetBuildIconButton() const { return m_resetBuildIcon; }
    bool isChangingIcon() const { return m_changingIcon; }

    void saveAppName();
    void resetAppName();
    void selectIcon(int index);
    void pickCustomIcon();
    void resetIcon();
    void syncBuildWindowIcon();
    void resetBuildWindowIcon();

Q_SIGNALS:
    void displayNameChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void fillNameOnceLoaded();
    void setNameBusy(KitActionButton* running);
    void setIconBusy(bool busy, KitActionButton* running = nullptr);
    void setBuildBusy(KitActionButton* running);
    void runIconChange(QFuture<void> change, const std::function<QString()>& success, KitActionButton* running);
    void updateIconSelection();
    void updateTexts();

    ProviderContainer& m_container;
    std::shared_ptr<AppDisplayNameController> m_displayName;
    std::shared_ptr<AppIconController> m_icon;
    bool m_nameFilled = false;
    bool m_nameBusy = false;
    bool m_changingIcon = false;
    bool m_buildBusy = false;

    QLabel* m_nameLabel = nullptr;
    QWidget* m_nameTooltip = nullptr;
    QLineEdit* m_name = nullptr;
    KitActionButton* m_resetName = nullptr;
    KitActionButton* m_saveName = nullptr;
    QLabel* m_iconLabel = nullptr;
    QWidget* m_iconTooltip = nullptr;
    WrapPanel* m_cardPanel = nullptr;
    QList<IconOptionCard*> m_cards;
    KitActionButton* m_pickIcon = nullptr;
    KitActionButton* m_resetIcon = nullptr;
    QLabel* m_buildLabel = nullptr;
    QWidget* m_buildTooltip = nullptr;
    KitActionButton* m_syncBuildIcon = nullptr;
    KitActionButton* m_resetBuildIcon = nullptr;
};
