/*
 * Builds the pieces that stand around the entry cards: the date filter, the section heading with
 * its count, the empty state and the card of earlier entries. None of them reads the diary; their
 * owner passes texts and callbacks in through setters. The four larger widgets create their fixed
 * children in the constructor and then run applyTheme, which changeEvent runs again after a theme
 * change, so theme-dependent styling belongs there. The pill instead reads the applied theme on
 * every paint and fades between its two looks.
 */
#include "features/diary/presentation/views/home_list_parts.h"

#include "app/icons/material_icons.h"
#include "app/kit/kit_flow_layout.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/views/diary_card.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Interpolates each channel linearly, alpha included, so a translucent colour fades in opacity
// too. At t = 0 the result is from, at t = 1 it is to; t is not clamped here, so the caller keeps
// it in that range.
QColor mix(const QColor& from, const QColor& to, qreal t)
{
    const auto channel = [t](float a, float b) {
        return a + (b - a) * static_cast<float>(t);
    };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

void styleLabel(QLabel* label, const DiaryTextStyle& style, const QFont& base)
{
    label->setFont(style.font(base));
    // Edits a copy of the label's palette, so its other colour roles stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
}

/// Centred text with a line height, as a rich text block (QLabel has no line-height setting).
QString spacedParagraph(const QString& text, int percent)
{
    // The text goes in last and escaped: a "<" or "&" shows as typed, and a "%1" inside it is not
    // taken for a placeholder.
    return QStringLiteral("<p style=\"line-height:%1%\" align=\"center\">%2</p>")
        .arg(percent)
        .arg(text.toHtmlEscaped());
}

} // namespace

// FilterActionPill

FilterActionPill::FilterActionPill(const QString& label, QWidget* parent)
    : KitPressable(label, QMargins(16, 10, 16, 10), parent)
{
    // Without an action the pill is a mere label: it takes no focus and lets the mouse through to
    // what lies beneath. setOnPressed lifts both.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade.setDuration(180);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the blend that look() reads, then asks for a repaint.
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_selection = value.toReal();
        update();
    });
}

// An empty function turns the pill back into an inert label, so one call switches focus, mouse
// handling and cursor together.
void FilterActionPill::setOnPressed(std::function<void()> action)
{
    // Must be read before the move below, after which the function's content is unspecified.
    const bool pressable = static_cast<bool>(action);
    storeOnPressed(std::move(action));
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !pressable);
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Switches the state at once but lets the colours follow: m_selected holds the choice, m_selection
// the blend from 0 to 1 that the fade moves. Setting the same value again does nothing, so a
// running fade is not restarted.
void FilterActionPill::setSelected(bool selected)
{
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    // The label's weight changes with the state, without a fade, so the pill may need a different
    // width straight away.
    updateGeometry();
    // Nobody would see a fade here, so the blend jumps to its end. This also covers a pill whose
    // parent is not shown yet.
    if (!isVisible()) {
        m_selection = selected ? 1 : 0;
        update();
        return;
    }
    // The new fade starts from the present blend, not from the opposite end, so a change halfway
    // does not flicker: a pill deselected at 0.6 runs from 0.6 to 0.
    m_fade.stop();
    m_fade.setStartValue(m_selection);
    m_fade.setEndValue(selected ? 1.0 : 0.0);
    m_fade.start();
}

// Mixes the plain and the chosen look by the fade's progress. Halfway, at 0.5, the background's
// opacity is 0.36 + (0.08 - 0.36) * 0.5 = 0.22. The weight is not blended; it follows m_selected
// directly.
KitControlLook FilterActionPill::look() const
{
    const DiaryColorScheme& s = appliedDiaryTheme().scheme;
    const KitControlLook plain{colorAt(s.surface, 0.36), s.onSurfaceVariant, colorAt(s.outlineVariant, 0.24), 600};
    const KitControlLook chosen{colorAt(s.primary, 0.08), s.primary, colorAt(s.primary, 0.14), 700};
    return {mix(plain.background, chosen.background, m_selection), mix(plain.content, chosen.content, m_selection),
            mix(plain.border, chosen.border, m_selection), m_selected ? 700 : 600};
}

// Uses the same 700 and 600 as look(), so a change of weight has to be made in both.
QFont FilterActionPill::labelFont() const
{
    return appliedDiaryTheme().text.labelLarge.withWeight(m_selected ? 700 : 600).font(font());
}

KitPressable::Leading FilterActionPill::leading() const
{
    return {};
}

void FilterActionPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const KitControlLook colors = look();
    // A pill without an action gets no state layer, so it does not appear to react.
    const QColor layer = hasOnPressed() ? kitStateLayer(this, colors.content) : QColor(Qt::transparent);
    drawKitControlBox(painter, rect(), height() / 2.0, colors, layer);
    if (hasOnPressed() && hasKeyboardFocus()) {
        drawKitFocusRing(painter, rect(), height() / 2.0, appliedDiaryTheme().scheme.primary);
    }
    paintContent(painter, colors.content);
}

// CalendarFilterCard

CalendarFilterCard::CalendarFilterCard(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home-filter-card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DiaryCard::padding, DiaryCard::padding, DiaryCard::padding, DiaryCard::padding);
    layout->setSpacing(0);
    m_selection = new QLabel;
    m_selection->setObjectName(QStringLiteral("home-filter-selection"));
    m_selection->setWordWrap(true);
    layout->addWidget(m_selection);
    layout->addSpacing(8);
    m_matched = new QLabel;
    m_matched->setObjectName(QStringLiteral("home-filter-matched"));
    layout->addWidget(m_matched);
    layout->addSpacing(18);
    // Created without a parent because the card already has its layout. The pills get the card as
    // their parent when addLayout below takes the flow in.
    auto* pills = new KitFlowLayout(nullptr, 10, 10);
    m_viewAll = new FilterActionPill(QString());
    m_viewAll->setObjectName(QStringLiteral("home-filter-all"));
    m_pickDay = new FilterActionPill(QString());
    m_pickDay->setObjectName(QStringLiteral("home-filter-day"));
    m_pickRange = new FilterActionPill(QString());
    m_pickRange->setObjectName(QStringLiteral("home-filter-range"));
    pills->addWidget(m_viewAll);
    pills->addWidget(m_pickDay);
    pills->addWidget(m_pickRange);
    layout->addLayout(pills);
    // Comes last, as applyTheme uses the labels created above.
    applyTheme();
}

void CalendarFilterCard::setTexts(const QString& selection, const QString& matched)
{
    m_selection->setText(selection);
    m_matched->setText(matched);
}

void CalendarFilterCard::applyTheme()
{
    const DiaryTheme& theme = appliedDiaryTheme();
    // A copy, so the changes below stay out of the shared theme.
    DiaryTextStyle heading = theme.text.titleLarge;
    heading.pixelSize = 24;
    heading.weight = 700;
    heading.lineHeight = 1.12;
    heading.letterSpacing = -0.5;
    // Starts from the default font rather than the label's current one, so repeated theme changes
    // do not build on each other.
    styleLabel(m_selection, heading, QFont());
    styleLabel(m_matched, theme.text.bodySmall, QFont());
}

void CalendarFilterCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintEntryCardGround(painter, this, false);
}

void CalendarFilterCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // applyTheme restyles only the child labels, so it does not send this card another change
    // event.
    if (isKitThemeChange(event->type())) {
        applyTheme();
    }
}

// SectionHeader

SectionHeader::SectionHeader(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home-section-header"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(12);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("home-section-title"));
    m_title->setWordWrap(true);
    // The title takes all the spare width and the pill keeps its own. Aligning both to the bottom
    // puts the pill beside the last line of a wrapped title.
    layout->addWidget(m_title, 1, Qt::AlignBottom);
    m_count = new CountPill(QString());
    m_count->setObjectName(QStringLiteral("home-count-pill"));
    layout->addWidget(m_count, 0, Qt::AlignBottom | Qt::AlignRight);
    applyTheme();
}

void SectionHeader::setTitle(const QString& title)
{
    m_title->setText(title);
    // A hidden label takes no room in the layout, so the count pill has the row to itself and its
    // right alignment keeps it at the edge.
    m_title->setVisible(!title.isEmpty());
}

void SectionHeader::setCount(const QString& count)
{
    m_count->setLabel(count);
    m_count->setAccessibleName(count);
}

// Restyles only when the value changes, so repeated calls with the same width class cost nothing.
// The title is 28 pixels when wide and 26 otherwise.
void SectionHeader::setWide(bool wide)
{
    if (wide != m_wide) {
        m_wide = wide;
        applyTheme();
    }
}

void SectionHeader::applyTheme()
{
    DiaryTextStyle style = appliedDiaryTheme().text.headlineMedium;
    style.pixelSize = m_wide ? 28 : 26;
    style.weight = 700;
    style.letterSpacing = -0.8;
    styleLabel(m_title, style, QFont());
}

void SectionHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isKitThemeChange(event->type())) {
        applyTheme();
    }
}

// EmptyStateCard

EmptyStateCard::EmptyStateCard(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home-empty-state"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 32, 24, 32);
    // An inner widget carries the maximum width, so the ground fills the whole card while the text
    // stays narrow and centred. In a card 600 wide, the margins leave 552, and the content's 360
    // has 96 free on either side.
    auto* content = new QWidget;
    content->setMaximumWidth(360);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_icon = new QLabel;
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon);
    layout->addSpacing(14);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("home-empty-title"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addSpacing(8);
    m_hint = new QLabel;
    m_hint->setObjectName(QStringLiteral("home-empty-hint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    // setContent passes the hint as a marked-up paragraph.
    m_hint->setTextFormat(Qt::RichText);
    layout->addWidget(m_hint);
    layout->addSpacing(18);
    m_action = new KitActionButton(QString(), KitActionButtonVariant::tinted);
    m_action->setObjectName(QStringLiteral("home-empty-action"));
    m_action->setStadium(true);
    layout->addWidget(m_action, 0, Qt::AlignHCenter);
    outer->addWidget(content);
    applyTheme();
}

// iconName is for the button; the picture above the title is chosen in applyTheme. The hint's
// accessible name gets the plain words, without the markup that sets its line height.
void EmptyStateCard::setContent(const QString& title, const QString& hint, const QString& iconName,
                                const QString& action)
{
    m_title->setText(title);
    m_hint->setText(spacedParagraph(hint, 150));
    m_hint->setAccessibleName(hint);
    m_action->setIconName(iconName);
    m_action->setLabel(action);
    m_action->setAccessibleName(action);
}

void EmptyStateCard::setOnAction(std::function<void()> action)
{
    m_action->setOnPressed(std::move(action));
}

void EmptyStateCard::applyTheme()
{
    const DiaryTheme& theme = appliedDiaryTheme();
    // The pixmap has its colour drawn in, so a new theme needs a new pixmap.
    m_icon->setPixmap(materialIcon(QStringLiteral("menu_book"), colorAt(theme.scheme.onSurfaceVariant, 0.8), 32, this));
    styleLabel(m_title, theme.text.titleMedium, QFont());
    styleLabel(m_hint, theme.text.bodySmall, QFont());
}

void EmptyStateCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintEntryCardGround(painter, this, false);
}

void EmptyStateCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isKitThemeChange(event->type())) {
        applyTheme();
    }
}

// OnThisDayCard

OnThisDayCard::OnThisDayCard(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home-on-this-day"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DiaryCard::padding, DiaryCard::padding, DiaryCard::padding, DiaryCard::padding);
    layout->setSpacing(14);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    m_icon = new QLabel;
    heading->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("home-on-this-day-title"));
    heading->addWidget(m_title, 1, Qt::AlignVCenter);
    layout->addLayout(heading);
    // Kept as a member because setItems adds pills to it later.
    m_flow = new KitFlowLayout(nullptr, 10, 10);
    layout->addLayout(m_flow);
    applyTheme();
}

void OnThisDayCard::setTitle(const QString& title)
{
    m_title->setText(title);
}

// Reuses the pills by position instead of rebuilding the row. Going from 5 items to 2 deletes the
// last three and rewrites the first two; going from 2 to 3 rewrites two and creates one. An empty
// list leaves no pills.
void OnThisDayCard::setItems(const QList<Item>& items)
{
    while (m_pills.size() > items.size()) {
        // Deleting the widget also takes it out of the flow layout.
        delete m_pills.takeLast();
    }
    for (qsizetype index = 0; index < items.size(); ++index) {
        // The index can equal the number of pills but not pass it, since each missing pill is
        // appended before the next pass.
        if (index == m_pills.size()) {
            auto* pill = new FilterActionPill(QString(), this);
            // The name stays true to the position, because pills are added and removed only at the
            // end.
            pill->setObjectName(QStringLiteral("home-on-this-day-entry-%1").arg(index));
            m_flow->addWidget(pill);
            m_pills.append(pill);
        }
        FilterActionPill* pill = m_pills.at(index);
        pill->setLabel(items.at(index).label);
        pill->setAccessibleName(items.at(index).label);
        // Replaces the previous item's action too, so a reused pill does not open the old entry.
        pill->setOnPressed(items.at(index).open);
    }
    updateGeometry();
}

void OnThisDayCard::applyTheme()
{
    const DiaryTheme& theme = appliedDiaryTheme();
    // Redrawn here for the same reason as the empty state's picture: the primary colour is part of
    // the pixmap.
    m_icon->setPixmap(materialIcon(QStringLiteral("event"), theme.scheme.primary, 22, this));
    DiaryTextStyle heading = theme.text.titleMedium;
    heading.weight = 700;
    styleLabel(m_title, heading, QFont());
}

void OnThisDayCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintEntryCardGround(painter, this, false);
}

void OnThisDayCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (isKitThemeChange(event->type())) {
        applyTheme();
    }
}
