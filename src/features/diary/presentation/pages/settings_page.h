#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>

template <typename T>
class AsyncStateHolder;
class AppIdentitySettings;
class AppLanguageController;
class AppThemeController;
class DiaryAiConfigController;
class DiaryAiSettingsForm;
class DiaryAiVisibilityController;
class DiaryShell;
class KitActionButton;
class KitActivityIndicator;
class KitPill;
class MoodLibrarySettings;
class PasswordSettingsController;
class ProviderContainer;
class QLabel;
class QToolButton;
class QVBoxLayout;
class SettingsToggleTile;
class SnapshotSettings;

/// Text in at most a given number of lines, the last one ending in an ellipsis when the text
/// goes on.
class SettingsSummaryLabel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsSummaryLabel)

public:
    explicit SettingsSummaryLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int lines);
    /// The lines as drawn at the given width.
    QStringList visibleLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    int m_maxLines = 2;
};

/// One section card of the settings page: a header (a rounded badge with the section's icon,
/// the title in bold, the hint in small type) and the content under it. A collapsible card adds
/// a summary line under the hint (two lines at most, four when expanded; left out when blank)
/// and a chevron at the right; clicking the header text or the chevron shows or hides the
/// content. The card's ground is a faint diagonal gradient from the primary colour to the card
/// colour.
class SettingsSectionCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsSectionCard)

public:
    static constexpr int padding = 20;
    static constexpr int badgeSize = 40;

    /// Object names derive from key: "settings-section-{key}", its chevron
    /// "settings-section-{key}-toggle".
    SettingsSectionCard(const QString& key, const QString& iconName, bool collapsible, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setHint(const QString& hint);
    void setSummary(const QString& summary);
    QString title() const;
    QString summary() const;

    /// Where the content goes.
    QVBoxLayout* contentLayout() const { return m_contentLayout; }

    bool isCollapsible() const { return m_collapsible; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }
    QToolButton* chevron() const { return m_chevron; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateChevron();

    bool m_collapsible;
    bool m_expanded;
    QString m_iconName;
    QWidget* m_badge = nullptr;
    QWidget* m_headerText = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    SettingsSummaryLabel* m_summary = nullptr;
    QToolButton* m_chevron = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
};

/// The settings screen: in the navigation shell (titled "Settings", without the title panel), a
/// scrolling column, at most 980 wide and centred, of section cards. It owns no data: every
/// control calls an operation of a state holder and reports the outcome as a toast; each action
/// disables its own control while it runs, and nothing is shown once the page has closed.
///
/// The sections, in order: theme (a pill per preset), language (system, English, Chinese), the
/// diary list (whether list cards show photos and videos), the startup passcode (set or change
/// it in the passcode dialog, turn it off after a confirmation), the app identity (name, icon,
/// Windows build icon), the diary AI (its three switches and the provider form; the summary
/// names the analysis switch, the provider and the model), the mood library, and the data: the
/// way to the migration screen and the snapshots. The last five fold away and start folded.
class SettingsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPage)

public:
    static constexpr int maxContentWidth = 980;
    static constexpr int sectionSpacing = 18;

    explicit SettingsPage(ProviderContainer& container, QWidget* parent = nullptr);

    DiaryShell* shell() const { return m_shell; }
    /// The scrolling column of cards.
    QWidget* content() const { return m_content; }
    /// The section cards in page order.
    QList<SettingsSectionCard*> sections() const;
    SettingsSectionCard* themeSection() const { return m_themeCard; }
    SettingsSectionCard* languageSection() const { return m_languageCard; }
    SettingsSectionCard* diaryListSection() const { return m_diaryListCard; }
    SettingsSectionCard* passcodeSection() const { return m_passcodeCard; }
    SettingsSectionCard* appIdentitySection() const { return m_appIdentityCard; }
    SettingsSectionCard* diaryAiSection() const { return m_diaryAiCard; }
    SettingsSectionCard* moodLibrarySection() const { return m_moodCard; }
    SettingsSectionCard* migrationSection() const { return m_migrationCard; }
    /// "settings-theme-{id}", in preset order.
    QList<KitPill*> themePills() const { return m_themePills; }
    /// "settings-language-{id}": system, english, chinese.
    QList<KitPill*> languagePills() const { return m_languagePills; }
    /// "settings-diary-list-media", "settings-ai-analysis", "settings-emotional-companion",
    /// "settings-problem-suggestion".
    SettingsToggleTile* listMediaTile() const { return m_listMediaTile; }
    SettingsToggleTile* onThisDayTile() const { return m_onThisDayTile; }
    SettingsToggleTile* aiAnalysisTile() const { return m_aiAnalysisTile; }
    SettingsToggleTile* emotionalCompanionTile() const { return m_companionTile; }
    SettingsToggleTile* problemSuggestionTile() const { return m_suggestionTile; }
    AppIdentitySettings* appIdentity() const { return m_appIdentity; }
    DiaryAiSettingsForm* diaryAiForm() const { return m_diaryAiForm; }
    MoodLibrarySettings* moodLibrary() const { return m_moodLibrary; }
    /// "settings-open-migration".
    KitActionButton* migrationButton() const { return m_openMigration; }
    /// The snapshots, in the data (migration) section.
    SnapshotSettings* snapshotSettings() const { return m_snapshotSettings; }
    /// Whether the passcode is being turned off.
    bool isDisablingPasscode() const { return m_disablingPasscode; }
    bool isChangingTheme() const { return m_changingTheme; }
    bool isChangingLanguage() const { return m_changingLanguage; }

protected:
    void changeEvent(QEvent* event) override;

private:
    using SwitchText = std::function<QString(const QLocale&)>;
    using SwitchFailure = std::function<QString(const QLocale&, const QString&)>;

    void buildThemeSection();
    void buildLanguageSection();
    void buildDiaryListSection();
    void buildDiaryAiSection();
    void buildMoodSection();
    void buildMigrationSection();
    /// Shows the switch's setting in the tile and writes a change through set, with the common
    /// action pattern.
    void bindSwitch(SettingsToggleTile* tile, std::shared_ptr<AsyncStateHolder<bool>> holder,
                    std::function<QFuture<void>(bool)> set, SwitchText success, SwitchFailure failure);
    void updateThemePills();
    void updateLanguagePills();
    void changeTheme(int index);
    void changeLanguage(int index);
    void buildPasscodeSection();
    void updatePasscodeSection();
    /// The passcode counts as off while its state loads or failed.
    bool hasPasscode() const;
    void openPasscodeDialog();
    void disablePasscode();
    void setDisablingPasscode(bool busy);
    void updateDiaryAiSummary();
    void updateTexts();

    ProviderContainer& m_container;
    std::shared_ptr<AppThemeController> m_theme;
    std::shared_ptr<AppLanguageController> m_language;
    std::shared_ptr<DiaryAiConfigController> m_diaryAiConfig;
    std::shared_ptr<DiaryAiVisibilityController> m_diaryAiVisibility;
    std::shared_ptr<PasswordSettingsController> m_passcodeSettings;
    DiaryShell* m_shell = nullptr;
    QWidget* m_content = nullptr;

    SettingsSectionCard* m_themeCard = nullptr;
    QList<KitPill*> m_themePills;
    bool m_changingTheme = false;
    SettingsSectionCard* m_languageCard = nullptr;
    QList<KitPill*> m_languagePills;
    bool m_changingLanguage = false;
    SettingsSectionCard* m_diaryListCard = nullptr;
    SettingsToggleTile* m_listMediaTile = nullptr;
    SettingsToggleTile* m_onThisDayTile = nullptr;
    SettingsSectionCard* m_appIdentityCard = nullptr;
    AppIdentitySettings* m_appIdentity = nullptr;
    SettingsToggleTile* m_aiAnalysisTile = nullptr;
    SettingsToggleTile* m_companionTile = nullptr;
    SettingsToggleTile* m_suggestionTile = nullptr;
    SettingsSectionCard* m_moodCard = nullptr;
    MoodLibrarySettings* m_moodLibrary = nullptr;
    SettingsSectionCard* m_migrationCard = nullptr;
    KitActionButton* m_openMigration = nullptr;
    SnapshotSettings* m_snapshotSettings = nullptr;

    SettingsSectionCard* m_passcodeCard = nullptr;
    KitActivityIndicator* m_passcodeLoading = nullptr;
    QLabel* m_passcodeError = nullptr;
    QWidget* m_passcodeControls = nullptr;
    QLabel* m_passcodeHint = nullptr;
    KitActionButton* m_setPasscode = nullptr;
    KitActionButton* m_changePasscode = nullptr;
    KitActionButton* m_disablePasscode = nullptr;
    bool m_disablingPasscode = false;

    SettingsSectionCard* m_diaryAiCard = nullptr;
    DiaryAiSettingsForm* m_diaryAiForm = nullptr;
};
