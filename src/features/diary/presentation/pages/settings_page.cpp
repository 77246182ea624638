/*
 * Builds the settings page as a column of cards: theme, language, diary list, passcode, app
 * identity, diary AI, mood library and migration. The page reads its state holders from the
 * container, builds most widgets without texts, then fills them through the update methods, which
 * run again when a holder reports a change or the locale changes. Theme, language and switch
 * changes follow one path: mark as busy, start an asynchronous write, clear the mark, report in a
 * snack bar. The widgets must exist before updateTexts() or another update method runs, as these
 * use them without null checks.
 */
#include "features/diary/presentation/pages/settings_page.h"

#include "app/app_icon_controller.h"
#include "app/icons/material_icons.h"
#include "app/kit/kit_activity_indicator.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_language_storage.h"
#include "app/localization/app_strings.h"
#include "app/modal_dialogs.h"
#include "app/router.h"
#include "app/theme/app_theme_controller.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"
#include "app/themed_snackbar.h"
#include "core/state/future_utils.h"
#include "features/diary/presentation/localization/passcode_strings.h"
#include "features/diary/presentation/localization/settings_strings.h"
#include "features/diary/presentation/views/app_identity_settings.h"
#include "features/diary/presentation/views/diary_ai_settings_form.h"
#include "features/diary/presentation/views/diary_shell.h"
#include "features/diary/presentation/views/mood_library_settings.h"
#include "features/diary/presentation/views/page_scroll_area.h"
#include "features/diary/presentation/views/passcode_dialog.h"
#include "features/diary/presentation/views/settings_toggle_tile.h"
#include "features/diary/presentation/views/snapshot_settings.h"
#include "features/diary/presentation/views/wrap_panel.h"
#include "features/diary/services/diary_ai_settings.h"
#include "features/diary/services/diary_list_settings.h"
#include "features/diary/services/password_settings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shared by the badge, the summary label and the card to decide when to redraw. A font change
// counts too, as it alters line heights and not just colours.
bool isThemeChange(QEvent::Type type)
{
    return type == QEvent::StyleChange || type == QEvent::PaletteChange || type == QEvent::FontChange;
}

/// The rounded badge that shows a section's icon.
class SectionBadge final : public QWidget {
public:
    SectionBadge(const QString& iconName, int size, QWidget* parent)
        : QWidget(parent)
        , m_iconName(iconName)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The theme is looked up at each paint and not stored, so a plain update() after a theme
        // change is enough to show the new colours.
        const DiaryTheme& theme = appliedDiaryTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(shape, colorAt(theme.scheme.primary, theme.pick(0.2, 0.12)));
        constexpr int iconSize = 22;
        // Centres the icon by halving the space left over: in a badge 40 pixels wide it starts at
        // (40 - 22) / 2 = 9.
        painter.drawPixmap((width() - iconSize) / 2, (height() - iconSize) / 2,
                           materialIcon(m_iconName, theme.scheme.primary, iconSize, this));
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (isThemeChange(event->type())) {
            update();
        }
    }

private:
    QString m_iconName;
};

} // namespace

// SettingsSummaryLabel

SettingsSummaryLabel::SettingsSummaryLabel(QWidget* parent)
    : QWidget(parent)
{
    // Without the height-for-width flag in the size policy, a layout would not call
    // heightForWidth(), and a summary that wraps to several lines would get the height of its size
    // hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// An unchanged text returns early, which spares the layout pass. A new one can change the number
// of lines, so the layout is asked for a new height as well as a repaint.
void SettingsSummaryLabel::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    updateGeometry();
    update();
}

void SettingsSummaryLabel::setMaxLines(int lines)
{
    // At least one line is kept because visibleLines() reads the entry at m_maxLines - 1, which
    // would be out of range for 0.
    m_maxLines = std::max(1, lines);
    updateGeometry();
    update();
}

// Wraps the text to the width and gives the lines to draw, at most m_maxLines of them. Both
// heightForWidth() and paintEvent() rely on it, so the height asked for matches the lines painted
// at the same width. A blank text or a width of zero or less gives no lines, and so a height of 0.
QStringList SettingsSummaryLabel::visibleLines(int width) const
{
    QStringList lines;
    if (m_text.trimmed().isEmpty() || width <= 0) {
        return lines;
    }
    // Where each wrapped line begins in m_text. The trimmed strings in lines no longer tell this,
    // and the shortening below needs it to find the rest of the text.
    QList<int> starts;
    QTextLayout layout(m_text, font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what breaks the text, so the start and length of the line can be
        // read only after it. When the text is used up, createLine() returns an invalid line and
        // the loop ends.
        line.setLineWidth(width);
        starts.append(line.textStart());
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.size() > m_maxLines) {
        // The last line shown takes the rest of the text, cut short with an ellipsis.
        lines = lines.mid(0, m_maxLines);
        // With m_maxLines at 2 and a text that wraps to five lines, starts.at(1) is where the
        // second line begins, and everything from there on is joined into one string. The ellipsis
        // is added first so that a mark remains even if collapsing the white space makes the rest
        // fit the width and elidedText() cuts nothing.
        const QString rest = m_text.mid(starts.at(m_maxLines - 1)).simplified() + QChar(0x2026);
        lines.last() = QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
    }
    return lines;
}

int SettingsSummaryLabel::heightForWidth(int width) const
{
    return static_cast<int>(visibleLines(width).size()) * QFontMetrics(font()).lineSpacing();
}

// Prefers the whole text on one line: a text 180 pixels wide asks for 180 by one line spacing. The
// width handed on is at least 1, since visibleLines() takes 0 as nothing to show.
QSize SettingsSummaryLabel::sizeHint() const
{
    const int width = QFontMetrics(font()).horizontalAdvance(m_text);
    return {width, heightForWidth(std::max(1, width))};
}

// A minimum width of 0 lets the layout make the label narrower than its text, which then wraps or
// is cut short. One line of height is kept unless the text is blank.
QSize SettingsSummaryLabel::minimumSizeHint() const
{
    return {0, m_text.trimmed().isEmpty() ? 0 : QFontMetrics(font()).lineSpacing()};
}

void SettingsSummaryLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int lineSpacing = QFontMetrics(font()).lineSpacing();
    int y = 0;
    // Wraps again at the real width, which may differ from the width of the size hint. Each line
    // gets a strip one line spacing high, the same step heightForWidth() counts with.
    for (const QString& line : visibleLines(width())) {
        painter.drawText(QRect(0, y, width(), lineSpacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineSpacing;
    }
}

void SettingsSummaryLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isThemeChange(event->type())) {
        // A new font changes both the wrapping and the line spacing, so a repaint alone would
        // leave the old height in place.
        updateGeometry();
        update();
    }
}

// SettingsSectionCard

SettingsSectionCard::SettingsSectionCard(const QString& key, const QString& iconName, bool collapsible, QWidget* parent)
    : QWidget(parent)
    , m_collapsible(collapsible)
    , m_expanded(!collapsible)
    , m_iconName(iconName)
{
    // Object names are derived from the key: "theme" gives "settings-section-theme", with
    // "-header", "-toggle" and "-content" added for the parts. The title, hint and summary names
    // are the same in all cards, so look them up inside one card. Two cards with the same key
    // would share their names.
    setObjectName(QStringLiteral("settings-section-") + key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    m_badge = new SectionBadge(iconName, badgeSize, this);
    header->addWidget(m_badge, 0, Qt::AlignTop);

    m_headerText = new QWidget(this);
    m_headerText->setObjectName(QStringLiteral("settings-section-") + key + u"-header");
    auto* texts = new QVBoxLayout(m_headerText);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    m_title = new QLabel(m_headerText);
    m_title->setObjectName(QStringLiteral("settings-section-title"));
    m_title->setWordWrap(true);
    setDiaryTextRole(m_title, DiaryTextRole::titleMedium);
    texts->addWidget(m_title);
    m_hint = new QLabel(m_headerText);
    m_hint->setObjectName(QStringLiteral("settings-section-hint"));
    m_hint->setWordWrap(true);
    setDiaryTextRole(m_hint, DiaryTextRole::bodySmall);
    texts->addWidget(m_hint);
    // The stretch of 1 gives the header text all the width left beside the badge and the chevron,
    // which keeps the chevron at the right edge.
    header->addWidget(m_headerText, 1);

    // Only a collapsible card gets a summary and a chevron. The other methods test these pointers
    // for null before they use them, and code added here must do the same.
    if (collapsible) {
        m_summary = new SettingsSummaryLabel(m_headerText);
        m_summary->setObjectName(QStringLiteral("settings-section-summary"));
        // Hidden until setSummary() brings a text that is not blank, so an unused summary takes no
        // room below the hint.
        m_summary->setVisible(false);
        texts->addSpacing(2);
        texts->addWidget(m_summary);
        // The header text toggles the section like the chevron does.
        m_headerText->setCursor(Qt::PointingHandCursor);
        // The filter sends mouse releases on the header text to eventFilter(), which spares a
        // widget subclass just for this click.
        m_headerText->installEventFilter(this);

        m_chevron = new QToolButton(this);
        m_chevron->setObjectName(QStringLiteral("settings-section-") + key + u"-toggle");
        m_chevron->setAutoRaise(true);
        m_chevron->setCursor(Qt::PointingHandCursor);
        m_chevron->setIconSize(QSize(24, 24));
        setDiaryStyleRole(m_chevron, DiaryStyleRole::iconButton);
        connect(m_chevron, &QToolButton::clicked, this, &SettingsSectionCard::toggle);
        header->addWidget(m_chevron, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("settings-section-") + key + u"-content");
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(12);
    // A card that cannot collapse starts open and stays so, because m_expanded begins as the
    // opposite of collapsible and setExpanded() ignores such a card. A collapsible card starts
    // closed.
    m_content->setVisible(m_expanded);
    column->addWidget(m_content);
    updateChevron();
}

void SettingsSectionCard::setTitle(const QString& title)
{
    m_title->setText(title);
}

void SettingsSectionCard::setHint(const QString& hint)
{
    m_hint->setText(hint);
}

// Does nothing on a card that cannot collapse, as it has no summary label. A blank text hides the
// label, so it leaves no gap in the header.
void SettingsSectionCard::setSummary(const QString& summary)
{
    if (!m_summary) {
        return;
    }
    m_summary->setText(summary);
    m_summary->setVisible(!summary.trimmed().isEmpty());
}

QString SettingsSectionCard::title() const
{
    return m_title->text();
}

// Gives an empty string for a card without a summary label, the same as for a summary that was
// never set.
QString SettingsSectionCard::summary() const
{
    return m_summary ? m_summary->text() : QString();
}

// Returns before the signal when nothing changes, so expandedChanged() is emitted for real changes
// only and a listener may call this method back with the same value without a loop.
void SettingsSectionCard::setExpanded(bool expanded)
{
    if (!m_collapsible || expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    m_content->setVisible(expanded);
    if (m_summary) {
        // An open card lets the summary run to four lines, a closed one to two. The label shortens
        // the rest with an ellipsis.
        m_summary->setMaxLines(expanded ? 4 : 2);
    }
    updateChevron();
    Q_EMIT expandedChanged(expanded);
}

void SettingsSectionCard::updateChevron()
{
    if (!m_chevron) {
        return;
    }
    const QColor color = appliedDiaryTheme().scheme.onSurfaceVariant;
    const QString name = m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more");
    // The colours and the pixel ratio go into the icon when it is made. It does not follow the
    // theme by itself, so changeEvent() has to call this method again.
    m_chevron->setIcon(materialQIcon(name, color, colorAt(color, 0.38), 24, devicePixelRatioF()));
    // Records which icon is shown, as it cannot be read back from the QIcon by this name.
    m_chevron->setProperty("iconName", name);
}

void SettingsSectionCard::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    const auto& style = theme.components.card;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = style.border.width;
    // Moves the outline inwards by half the border, because a pen paints to both sides of its
    // path. With a border of 2 the box starts at 1 and the stroke covers 0 to 2; without the inset
    // its outer half would be clipped by the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, style.radius, style.radius);
    // Runs from the top left corner to the bottom right: a weak tint of the primary colour fades
    // into the plain card colour.
    QLinearGradient ground(box.topLeft(), box.bottomRight());
    ground.setColorAt(0, colorAt(theme.scheme.primary, theme.pick(0.08, 0.04)));
    ground.setColorAt(1, theme.cardColor);
    // The faint tint lies over the card colour, so the card stays as opaque as the theme's cards.
    painter.fillPath(shape, theme.cardColor);
    painter.fillPath(shape, ground);
    if (border > 0 && style.border.color.alpha() > 0) {
        painter.setPen(QPen(style.border.color, border));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

void SettingsSectionCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isThemeChange(event->type())) {
        // The chevron's icon has the old colour drawn into it, so it is rebuilt; the card's own
        // ground takes the new colours from the repaint.
        updateChevron();
        update();
    }
}

bool SettingsSectionCard::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release and only inside the header text, as a button does: whoever presses and
    // then drags away does not toggle the card. Releases on the labels arrive here as well, since
    // Qt hands mouse events a child leaves unhandled to its parent. A handled release is consumed;
    // everything else goes to the base class.
    if (watched == m_headerText && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_headerText->rect().contains(mouse->position().toPoint())) {
            toggle();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// SettingsPage

SettingsPage::SettingsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_theme(container.read(appThemeControllerProvider))
    , m_language(container.read(appLanguageProvider))
    , m_diaryAiConfig(container.read(diaryAiConfigControllerProvider))
    , m_diaryAiVisibility(container.read(diaryAiVisibilityControllerProvider))
    , m_passcodeSettings(container.read(passwordSettingsControllerProvider))
{
    setObjectName(QStringLiteral("settings-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // In the navigation shell, named in the shell but without its title panel.
    m_shell = new DiaryShell(container, this);
    m_shell->setShowTitle(false);
    layout->addWidget(m_shell);

    QScrollArea* scroll = makePageScrollArea(QStringLiteral("settings-scroll"));

    auto* viewport = new QWidget;
    // The row gives the content the full width up to maxContentWidth and leaves it in the middle
    // when the window is wider.
    auto* centring = new QHBoxLayout(viewport);
    centring->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(viewport);
    m_content->setObjectName(QStringLiteral("settings-content"));
    m_content->setMaximumWidth(maxContentWidth);
    centring->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    scroll->setWidget(viewport);

    // Each build method creates its card and stores it in a member, but does not place it on the
    // page. That happens in the loop below, so all cards must be built before it.
    buildThemeSection();
    buildLanguageSection();
    buildDiaryListSection();
    buildPasscodeSection();
    m_appIdentityCard =
        new SettingsSectionCard(QStringLiteral("app-identity"), QStringLiteral("badge"), true, m_content);
    m_appIdentity = new AppIdentitySettings(container, m_appIdentityCard);
    m_appIdentityCard->contentLayout()->addWidget(m_appIdentity);
    // The summary of this card repeats the display name. The signal covers later changes; the
    // first value is set by updateTexts().
    connect(m_appIdentity, &AppIdentitySettings::displayNameChanged, this,
            [this] { m_appIdentityCard->setSummary(m_appIdentity->displayName()); });
    buildDiaryAiSection();
    buildMoodSection();
    buildMigrationSection();
    for (SettingsSectionCard* card : sections()) {
        column->addWidget(card);
    }
    // Takes up the spare height below the last card, so that a tall window does not stretch the
    // cards.
    column->addStretch(1);
    m_shell->setChild(scroll);

    // Connected after the build methods, since the slots use the widgets made there. The signals
    // report later changes only, so the calls that follow put in the first values.
    connect(m_theme.get(), &AsyncStateHolderBase::changed, this, &SettingsPage::updateThemePills);
    connect(m_language.get(), &AsyncStateHolderBase::changed, this, &SettingsPage::updateLanguagePills);
    connect(m_passcodeSettings.get(), &AsyncStateHolderBase::changed, this, &SettingsPage::updatePasscodeSection);
    connect(m_diaryAiConfig.get(), &AsyncStateHolderBase::changed, this, &SettingsPage::updateDiaryAiSummary);
    connect(m_diaryAiVisibility.get(), &AsyncStateHolderBase::changed, this, &SettingsPage::updateDiaryAiSummary);
    updateTexts();
    updateThemePills();
    updateLanguagePills();
    updatePasscodeSection();
}

// Sets the order of the cards from top to bottom, as the constructor adds them in this order. A
// new card has to be listed here, or it never gets into the column.
QList<SettingsSectionCard*> SettingsPage::sections() const
{
    return {m_themeCard,       m_languageCard, m_diaryListCard, m_passcodeCard,
            m_appIdentityCard, m_diaryAiCard,  m_moodCard,      m_migrationCard};
}

namespace {

/// The icon of a theme preset's pill.
QString themeIconName(DiaryThemePreset preset)
{
    // Has no default label, so a compiler can warn when a preset is added without an icon. Until
    // then such a preset gets the palette icon from the last line.
    switch (preset) {
    case DiaryThemePreset::daylight:
        return QStringLiteral("light_mode");
    case DiaryThemePreset::girlPink:
        return QStringLiteral("favorite_border");
    case DiaryThemePreset::barbieShockPink:
        return QStringLiteral("auto_awesome");
    case DiaryThemePreset::kidPink:
        return QStringLiteral("toys");
    case DiaryThemePreset::happyBoy:
        return QStringLiteral("sports_basketball");
    case DiaryThemePreset::night:
        return QStringLiteral("dark_mode");
    case DiaryThemePreset::cyberpunk:
        return QStringLiteral("bolt");
    case DiaryThemePreset::hacker:
        return QStringLiteral("memory");
    case DiaryThemePreset::spaceLines:
        return QStringLiteral("rocket_launch");
    }
    return QStringLiteral("palette");
}

// A fixed id for the object names of the language pills, independent of the language shown. The
// system choice and any value without a case both end at "system".
QString languageId(AppLanguage language)
{
    switch (language) {
    case AppLanguage::english:
        return QStringLiteral("english");
    case AppLanguage::chinese:
        return QStringLiteral("chinese");
    case AppLanguage::system:
        break;
    }
    return QStringLiteral("system");
}

} // namespace

// Makes one pill per preset, in the order of allThemePresets(). The position links the two lists:
// changeTheme(), updateThemePills() and updateTexts() use the same index for the pill and the
// preset, so the pills must not be reordered or filtered on their own. The labels stay empty until
// updateTexts().
void SettingsPage::buildThemeSection()
{
    m_themeCard = new SettingsSectionCard(QStringLiteral("theme"), QStringLiteral("palette"), false, m_content);
    auto* pills = new WrapPanel(m_themeCard, 10);
    pills->setObjectName(QStringLiteral("settings-theme-pills"));
    const QList<DiaryThemePreset>& presets = allThemePresets();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        auto* pill = new KitPill(QString(), pills);
        pill->setObjectName(QStringLiteral("settings-theme-") + themePresetId(presets[i]));
        pill->setIconName(themeIconName(presets[i]));
        const int index = int(i);
        pill->setOnPressed([this, index] { changeTheme(index); });
        pills->addItem(pill);
        m_themePills.append(pill);
    }
    m_themeCard->contentLayout()->addWidget(pills);
}

// Marks the pill of the preset in force and locks all pills while a change is running. It reads
// the selection from the holder and not from the last press, so a failed change does not leave the
// wrong pill selected.
void SettingsPage::updateThemePills()
{
    const DiaryThemePreset current = resolveThemePreset(m_theme->state());
    const QList<DiaryThemePreset>& presets = allThemePresets();
    for (qsizetype i = 0; i < m_themePills.size(); ++i) {
        m_themePills[i]->setSelected(presets[i] == current);
        m_themePills[i]->setEnabled(!m_changingTheme);
    }
}

// Runs one change at a time. The flag is checked here as well as shown through the disabled pills,
// so a second call during a running change has no effect.
void SettingsPage::changeTheme(int index)
{
    if (m_changingTheme) {
        return;
    }
    m_changingTheme = true;
    updateThemePills();
    continueOn(this, m_theme->setTheme(allThemePresets().at(index)), [this](QFuture<void> done) {
        // The flag is cleared before takeResult(), which throws if the write failed. The other way
        // round, the error path would leave the pills locked.
        m_changingTheme = false;
        updateThemePills();
        try {
            takeResult(done);
        } catch (const AppException& error) {
            showAppSnackBar(this, AppStrings(locale()).themeUpdateFailed(error.toString()), AppSnackBarTone::error);
            return;
        }
        showAppSnackBar(this, SettingsStrings(locale()).themeUpdated(), AppSnackBarTone::success);
    });
}

// Built like the theme pills: the index captured by a pill is its position in allAppLanguages().
// The labels are set by updateLanguagePills(), not here.
void SettingsPage::buildLanguageSection()
{
    m_languageCard = new SettingsSectionCard(QStringLiteral("language"), QStringLiteral("language"), false, m_content);
    auto* pills = new WrapPanel(m_languageCard, 10);
    pills->setObjectName(QStringLiteral("settings-language-pills"));
    const QList<AppLanguage>& languages = allAppLanguages();
    for (qsizetype i = 0; i < languages.size(); ++i) {
        auto* pill = new KitPill(QString(), pills);
        pill->setObjectName(QStringLiteral("settings-language-") + languageId(languages[i]));
        const int index = int(i);
        pill->setOnPressed([this, index] { changeLanguage(index); });
        pills->addItem(pill);
        m_languagePills.append(pill);
    }
    m_languageCard->contentLayout()->addWidget(pills);
}

// Sets the labels as well as the selection, because the names of the languages are themselves
// translated. That is why updateTexts() calls it after a change of locale.
void SettingsPage::updateLanguagePills()
{
    const AppLanguage current = resolveAppLanguage(m_language->state());
    const QList<AppLanguage>& languages = allAppLanguages();
    const SettingsStrings strings(locale());
    for (qsizetype i = 0; i < m_languagePills.size(); ++i) {
        m_languagePills[i]->setLabel(strings.titleForLanguage(languages[i]));
        m_languagePills[i]->setSelected(languages[i] == current);
        m_languagePills[i]->setEnabled(!m_changingLanguage);
    }
}

void SettingsPage::changeLanguage(int index)
{
    if (m_changingLanguage) {
        return;
    }
    // The outcome is told in the language the user read when choosing.
    const QLocale before = locale();
    m_changingLanguage = true;
    // Locks the pills before the write starts. If the texts are refreshed while it runs,
    // updateLanguagePills() reads the flag again and keeps them locked.
    updateLanguagePills();
    continueOn(this, m_language->setLanguage(allAppLanguages().at(index)), [this, before](QFuture<void> done) {
        m_changingLanguage = false;
        updateLanguagePills();
        try {
            takeResult(done);
        } catch (const AppException& error) {
            showAppSnackBar(this, AppStrings(before).languageUpdateFailed(error.toString()), AppSnackBarTone::error);
            return;
        }
        showAppSnackBar(this, SettingsStrings(before).languageUpdated(), AppSnackBarTone::success);
    });
}

// Joins a tile and a stored on/off value in both directions: the holder's changes set the tile,
// and the user's toggles go out through set. The success and failure texts are passed as functions
// of the locale, so the message is made in the language in force when the write ends and not when
// the tile was bound.
void SettingsPage::bindSwitch(SettingsToggleTile* tile, std::shared_ptr<AsyncStateHolder<bool>> holder,
                              std::function<QFuture<void>(bool)> set, SwitchText success, SwitchFailure failure)
{
    auto show = [tile, holder] {
        // On while the value loads or when it could not be read.
        tile->setChecked(resolveDiaryAiSwitch(holder->state()));
    };
    // The tile is the context of the connection, so the connection ends with the tile. Until then
    // the lambda's copy of the pointer keeps the holder alive.
    connect(holder.get(), &AsyncStateHolderBase::changed, tile, show);
    show();
    connect(tile, &SettingsToggleTile::toggledByUser, this, [this, tile, set, success, failure](bool checked) {
        // A toggle during a running write is dropped and not queued, so two writes from one tile
        // never overlap.
        if (tile->isBusy()) {
            return;
        }
        tile->setBusy(true);
        continueOn(this, set(checked), [this, tile, success, failure](QFuture<void> done) {
            // Ends the busy state before the result is read, so that a failed write frees the tile
            // too.
            tile->setBusy(false);
            try {
                takeResult(done);
            } catch (const AppException& error) {
                showAppSnackBar(this, failure(locale(), error.toString()), AppSnackBarTone::error);
                return;
            }
            showAppSnackBar(this, success(locale()), AppSnackBarTone::success);
        });
    });
}

void SettingsPage::buildDiaryListSection()
{
    m_diaryListCard =
        new SettingsSectionCard(QStringLiteral("diary-list"), QStringLiteral("view_agenda"), false, m_content);
    m_listMediaTile = new SettingsToggleTile(QStringLiteral("settings-diary-list-media"), m_diaryListCard);
    m_diaryListCard->contentLayout()->addWidget(m_listMediaTile);
    // The lambda passed to bindSwitch() captures this shared pointer by value, so the controller
    // stays valid after this method returns.
    auto controller = m_container.read(diaryListVisualMediaVisibilityControllerProvider);
    bindSwitch(
        m_listMediaTile, controller, [controller](bool enabled) { return controller->setEnabled(enabled); },
        [](const QLocale& locale) { return SettingsStrings(locale).diaryListShowVisualMediaUpdated(); },
        [](const QLocale& locale, const QString& error) {
            return AppStrings(locale).diaryListShowVisualMediaUpdateFailed(error);
        });
    m_onThisDayTile = new SettingsToggleTile(QStringLiteral("settings-diary-list-on-this-day"), m_diaryListCard);
    m_diaryListCard->contentLayout()->addWidget(m_onThisDayTile);
    auto onThisDay = m_container.read(diaryListOnThisDayControllerProvider);
    bindSwitch(
        m_onThisDayTile, onThisDay, [onThisDay](bool enabled) { return onThisDay->setEnabled(enabled); },
        [](const QLocale& locale) { return SettingsStrings(locale).diaryListShowOnThisDayUpdated(); },
        [](const QLocale& locale, const QString& error) {
            return SettingsStrings(locale).diaryListShowOnThisDayUpdateFailed(error);
        });
}

// Puts three switches above the form for the AI settings. Each switch is bound to a controller of
// its own, so they are saved and report errors separately.
void SettingsPage::buildDiaryAiSection()
{
    m_diaryAiCard =
        new SettingsSectionCard(QStringLiteral("diary-ai"), QStringLiteral("auto_awesome"), true, m_content);
    QVBoxLayout* content = m_diaryAiCard->contentLayout();
    m_aiAnalysisTile = new SettingsToggleTile(QStringLiteral("settings-ai-analysis"), m_diaryAiCard);
    m_companionTile = new SettingsToggleTile(QStringLiteral("settings-emotional-companion"), m_diaryAiCard);
    m_suggestionTile = new SettingsToggleTile(QStringLiteral("settings-problem-suggestion"), m_diaryAiCard);
    for (SettingsToggleTile* tile : {m_aiAnalysisTile, m_companionTile, m_suggestionTile}) {
        content->addWidget(tile);
    }
    // Uses the holder the page already keeps, the one whose changes also refresh the summary.
    // Turning this switch therefore updates the card's header; the other two switches have no part
    // in the summary.
    auto analysis = m_diaryAiVisibility;
    bindSwitch(
        m_aiAnalysisTile, analysis, [analysis](bool enabled) { return analysis->setEnabled(enabled); },
        [](const QLocale& locale) { return SettingsStrings(locale).diaryAiVisibilityUpdated(); },
        [](const QLocale& locale, const QString& error) {
            return AppStrings(locale).diaryAiVisibilityUpdateFailed(error);
        });
    auto companion = m_container.read(emotionalCompanionVisibilityControllerProvider);
    bindSwitch(
        m_companionTile, companion, [companion](bool enabled) { return companion->setEnabled(enabled); },
        [](const QLocale& locale) { return SettingsStrings(locale).emotionalCompanionUpdated(); },
        [](const QLocale& locale, const QString& error) {
            return AppStrings(locale).emotionalCompanionUpdateFailed(error);
        });
    auto suggestion = m_container.read(problemSuggestionVisibilityControllerProvider);
    bindSwitch(
        m_suggestionTile, suggestion, [suggestion](bool enabled) { return suggestion->setEnabled(enabled); },
        [](const QLocale& locale) { return SettingsStrings(locale).problemSuggestionUpdated(); },
        [](const QLocale& locale, const QString& error) {
            return AppStrings(locale).problemSuggestionUpdateFailed(error);
        });
    m_diaryAiForm = new DiaryAiSettingsForm(m_container, m_diaryAiCard);
    content->addWidget(m_diaryAiForm);
}

void SettingsPage::buildMoodSection()
{
    m_moodCard =
        new SettingsSectionCard(QStringLiteral("mood-library"), QStringLiteral("sentiment_satisfied"), true, m_content);
    m_moodLibrary = new MoodLibrarySettings(m_container, m_moodCard);
    m_moodCard->contentLayout()->addWidget(m_moodLibrary);
}

void SettingsPage::buildMigrationSection()
{
    m_migrationCard =
        new SettingsSectionCard(QStringLiteral("migration"), QStringLiteral("import_export"), true, m_content);
    m_openMigration = new KitActionButton(QString(), KitActionButtonVariant::outline, m_migrationCard);
    m_openMigration->setObjectName(QStringLiteral("settings-open-migration"));
    m_openMigration->setIconName(QStringLiteral("open_in_new"));
    // The router is read from the container when the button is pressed, not when the page is
    // built.
    m_openMigration->setOnPressed([this] { m_container.read(appRouterProvider)->push(QStringLiteral("/migration")); });
    m_migrationCard->contentLayout()->addWidget(m_openMigration, 0, Qt::AlignLeft);
    m_snapshotSettings = new SnapshotSettings(m_container, m_migrationCard);
    m_migrationCard->contentLayout()->addWidget(m_snapshotSettings);
}

// Builds the header line from the analysis switch, the preset's label and the model name. It runs
// when either holder changes and from updateTexts(), so it must cope with states that hold no data
// yet.
void SettingsPage::updateDiaryAiSummary()
{
    // While loading or after a failed load: the analysis counts as on, the configuration as the
    // default one.
    const bool analysis = resolveDiaryAiSwitch(m_diaryAiVisibility->state());
    const DiaryAiProviderConfig config = m_diaryAiConfig->state().dataOrNull().value_or(
        DiaryAiProviderConfig::forPreset(DiaryAiProviderPreset::dashScope));
    m_diaryAiCard->setSummary(SettingsStrings(locale()).diaryAiSummary(analysis, diaryAiPresetLabel(config.preset()),
                                                                       config.normalizedModel()));
}

// Creates the three faces of this card: a loading indicator, an error text and the controls. All
// are in the layout from the start, and updatePasscodeSection() shows the ones that fit the state.
void SettingsPage::buildPasscodeSection()
{
    m_passcodeCard = new SettingsSectionCard(QStringLiteral("passcode"), QStringLiteral("lock"), true, m_content);
    QVBoxLayout* content = m_passcodeCard->contentLayout();

    m_passcodeLoading = new KitActivityIndicator(m_passcodeCard, 20);
    m_passcodeLoading->setObjectName(QStringLiteral("settings-passcode-loading"));
    content->addWidget(m_passcodeLoading);

    m_passcodeError = new QLabel(m_passcodeCard);
    m_passcodeError->setObjectName(QStringLiteral("settings-passcode-state-error"));
    m_passcodeError->setWordWrap(true);
    // The text includes an error message made at run time. As plain text, any markup characters in
    // it are shown as they are and not read as formatting.
    m_passcodeError->setTextFormat(Qt::PlainText);
    setDiaryTextRole(m_passcodeError, DiaryTextRole::bodyMedium);
    content->addWidget(m_passcodeError);

    m_passcodeControls = new QWidget(m_passcodeCard);
    m_passcodeControls->setObjectName(QStringLiteral("settings-passcode-controls"));
    auto* controls = new QVBoxLayout(m_passcodeControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(14);
    m_passcodeHint = new QLabel(m_passcodeControls);
    m_passcodeHint->setWordWrap(true);
    setDiaryTextRole(m_passcodeHint, DiaryTextRole::bodyMedium);
    controls->addWidget(m_passcodeHint);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_setPasscode = new KitActionButton(QString(), KitActionButtonVariant::filled, m_passcodeControls);
    m_setPasscode->setObjectName(QStringLiteral("settings-set-passcode-button"));
    m_setPasscode->setIconName(QStringLiteral("lock"));
    // The set and change buttons open the same dialog, and hasPasscode() decides on the press
    // which kind it is. The user sees one of the two at a time.
    m_setPasscode->setOnPressed([this] { openPasscodeDialog(); });
    buttons->addWidget(m_setPasscode);
    m_changePasscode = new KitActionButton(QString(), KitActionButtonVariant::filled, m_passcodeControls);
    m_changePasscode->setObjectName(QStringLiteral("settings-change-passcode-button"));
    m_changePasscode->setIconName(QStringLiteral("edit"));
    m_changePasscode->setOnPressed([this] { openPasscodeDialog(); });
    buttons->addWidget(m_changePasscode);
    m_disablePasscode = new KitActionButton(QString(), KitActionButtonVariant::outline, m_passcodeControls);
    m_disablePasscode->setObjectName(QStringLiteral("settings-disable-passcode-button"));
    m_disablePasscode->setOnPressed([this] { disablePasscode(); });
    buttons->addWidget(m_disablePasscode);
    buttons->addStretch(1);
    controls->addLayout(buttons);
    content->addWidget(m_passcodeControls);
}

// False also while no state is available, that is before loading ends or after it failed. Callers
// that must tell "none" from "unknown" have to look at the state itself.
bool SettingsPage::hasPasscode() const
{
    const std::optional<PasswordSettingsState> state = m_passcodeSettings->state().dataOrNull();
    return state && state->hasPassword();
}

// Shows the part of the card that fits the state, then picks the buttons: without a passcode just
// the set button, with one the change and disable buttons. The summary is set here and not in
// updateTexts(), since it depends on the state as well as the language.
void SettingsPage::updatePasscodeSection()
{
    const AsyncValue<PasswordSettingsState>& state = m_passcodeSettings->state();
    const bool passcode = hasPasscode();
    m_passcodeCard->setSummary(SettingsStrings(locale()).passwordStatus(passcode));
    m_passcodeLoading->setVisible(state.isLoading());
    m_passcodeError->setVisible(state.hasError());
    // The error is read only when there is one, and the label keeps its old text otherwise, which
    // does not matter while it is hidden.
    if (state.hasError()) {
        m_passcodeError->setText(AppStrings(locale()).passwordInitializationFailed(state.error()->toString()));
    }
    m_passcodeControls->setVisible(state.hasData());
    m_setPasscode->setVisible(!passcode);
    m_changePasscode->setVisible(passcode);
    m_disablePasscode->setVisible(passcode);
}

void SettingsPage::openPasscodeDialog()
{
    // Remembered before the dialog opens. Once a first passcode is saved, hasPasscode() can
    // already be true, and the message would speak of an update.
    const bool isChange = hasPasscode();
    continueOn(this, showPasscodeDialog(m_container, this, isChange), [this, isChange](QFuture<bool> answer) {
        bool saved = false;
        try {
            saved = takeResult(answer);
        } catch (const AppException&) {
            // Dismissed without an answer.
        }
        if (saved) {
            const SettingsStrings strings(locale());
            showAppSnackBar(this, isChange ? strings.passcodeUpdated() : strings.passcodeSaved(),
                            AppSnackBarTone::success);
        }
    });
}

// Asks first and removes the passcode after a yes. The flag is set only once the user has
// confirmed, so it does not cover the time the dialog is open.
void SettingsPage::disablePasscode()
{
    if (m_disablingPasscode) {
        return;
    }
    const SettingsStrings strings(locale());
    QFuture<bool> confirmed =
        showKitConfirmationDialog(m_container, this, strings.disablePasscodeTitle(), strings.disablePasscodeMessage(),
                                  strings.disablePasscode(), AppStrings(locale()).cancelAction());
    continueOn(this, confirmed, [this](QFuture<bool> answer) {
        bool confirmed = false;
        try {
            confirmed = takeResult(answer);
        } catch (const AppException&) {
            // Dismissed: the same as cancelled.
        }
        // Checked a second time because another confirmation may have been answered meanwhile and
        // its removal may still be running.
        if (!confirmed || m_disablingPasscode) {
            return;
        }
        setDisablingPasscode(true);
        continueOn(this, m_passcodeSettings->disablePassword(), [this](QFuture<void> done) {
            // Comes before takeResult() so that the buttons work again after a failure as well.
            setDisablingPasscode(false);
            try {
                takeResult(done);
            } catch (const AppException& error) {
                showAppSnackBar(this, AppStrings(locale()).passcodeSaveFailed(error.toString()),
                                AppSnackBarTone::error);
                return;
            }
            // Reached only when the removal succeeded, as the error path returns above.
            m_container.read(startupUnlockSessionControllerProvider)->keepUnlocked();
            showAppSnackBar(this, SettingsStrings(locale()).passcodeDisabled(), AppSnackBarTone::success);
        });
    });
}

// Switches the disable button's loading state and takes the action away from the set and change
// buttons while the removal runs. Their action is put back afterwards, so it must stay the same as
// the one given in buildPasscodeSection().
void SettingsPage::setDisablingPasscode(bool busy)
{
    m_disablingPasscode = busy;
    m_disablePasscode->setLoading(busy);
    // The other passcode button waits as well.
    for (KitActionButton* button : {m_setPasscode, m_changePasscode}) {
        button->setOnPressed(busy ? std::function<void()>() : [this] { openPasscodeDialog(); });
    }
}

// Fills in the texts that depend on the locale and runs once at the end of construction and again
// on each locale change. A new label on this page needs its line here, or it stays empty or in the
// old language. The passcode status and error text are left to updatePasscodeSection().
void SettingsPage::updateTexts()
{
    const SettingsStrings strings(locale());
    const PasscodeStrings passcode(locale());
    m_shell->setTitle(AppStrings(locale()).settingsTitle());
    m_themeCard->setTitle(strings.theme());
    m_themeCard->setHint(strings.themeSettingsHint());
    const QList<DiaryThemePreset>& presets = allThemePresets();
    // Presets and pills share their positions, so the label for pill i comes from preset i.
    for (qsizetype i = 0; i < m_themePills.size(); ++i) {
        m_themePills[i]->setLabel(strings.titleForTheme(presets[i]));
    }
    m_languageCard->setTitle(strings.language());
    m_languageCard->setHint(strings.languageSettingsHint());
    updateLanguagePills();
    m_diaryListCard->setTitle(strings.diaryListSettingsTitle());
    m_diaryListCard->setHint(strings.diaryListSettingsHint());
    m_listMediaTile->setLabel(strings.diaryListShowVisualMediaLabel());
    m_listMediaTile->setHint(strings.diaryListShowVisualMediaHint());
    m_onThisDayTile->setLabel(strings.diaryListShowOnThisDayLabel());
    m_onThisDayTile->setHint(strings.diaryListShowOnThisDayHint());
    m_appIdentityCard->setTitle(strings.appIdentityTitle());
    m_appIdentityCard->setHint(strings.appIdentityHint());
    // The name is not translated; it is set here so that the summary is filled when the page is
    // first built.
    m_appIdentityCard->setSummary(m_appIdentity->displayName());
    m_aiAnalysisTile->setLabel(strings.diaryAiVisibilityLabel());
    m_aiAnalysisTile->setHint(strings.diaryAiVisibilityHint());
    m_companionTile->setLabel(strings.emotionalCompanionLabel());
    m_companionTile->setHint(strings.emotionalCompanionHint());
    m_suggestionTile->setLabel(strings.problemSuggestionLabel());
    m_suggestionTile->setHint(strings.problemSuggestionHint());
    for (SettingsToggleTile* tile :
         {m_listMediaTile, m_onThisDayTile, m_aiAnalysisTile, m_companionTile, m_suggestionTile}) {
        tile->setStatusTexts(strings.enabledLabel(), strings.disabledLabel());
    }
    m_moodCard->setTitle(strings.moodLibraryTitle());
    m_moodCard->setHint(strings.moodLibraryHint());
    m_migrationCard->setTitle(AppStrings(locale()).migrationTitle());
    m_migrationCard->setHint(strings.migrationHint());
    m_migrationCard->setSummary(strings.currentDataLocation());
    m_openMigration->setLabel(strings.openMigrationPage());
    m_passcodeCard->setTitle(strings.passwordSettingsTitle());
    m_passcodeCard->setHint(strings.passwordSettingsHint());
    m_passcodeHint->setText(strings.passwordSettingsHint());
    m_setPasscode->setLabel(passcode.setPasscodeAction());
    m_changePasscode->setLabel(passcode.changePasscodeAction());
    m_disablePasscode->setLabel(strings.disablePasscode());
    m_diaryAiCard->setTitle(strings.diaryAiSettingsTitle());
    m_diaryAiCard->setHint(strings.diaryAiSettingsHint());
    updateDiaryAiSummary();
}

void SettingsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this event when the widget's locale changes, also when the new locale comes from a
    // parent. Both calls are needed, because updateTexts() does not touch the passcode status or
    // its error text.
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
        updatePasscodeSection();
    }
}
