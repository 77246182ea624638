/*
 * Draws a stored AI analysis as a card of titled boxes. build() does the work: it empties the
 * card's layout, then adds the heading and one AiReadonlyBlock for each part with content, in a
 * fixed order. It runs at construction and again on each locale change, since the titles are fixed
 * in the labels when they are made. The analysis is copied at construction, so a rebuild needs
 * nothing from the caller.
 */
#include "features/diary/presentation/views/ai_analysis_section.h"

#include "app/kit/kit_control_look.h"
#include "app/kit/kit_flow_layout.h"
#include "app/kit/kit_pressable.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_style.h"
#include "app/theme/diary_theme.h"
#include "features/diary/presentation/localization/editor_strings.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

/// Lines of body text are 1.5 times the font size apart.
constexpr qreal bodyLineHeight = 1.5;

/// Body text of a block: trimmed, wrapped, selectable, in the medium body style with its lines
/// bodyLineHeight apart. A label only spaces lines in rich text, so the text goes in escaped;
/// the height is in pixels because a percentage there scales the font's own line spacing,
/// which for Chinese faces is already far taller than the size.
QLabel* bodyText(const QString& text, const QString& name)
{
    const QString trimmed = text.trimmed();
    const int lineHeight = qRound(appliedDiaryTheme().text.bodyMedium.pixelSize * bodyLineHeight);
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    // pre-wrap keeps the line breaks and runs of spaces of the text, which HTML would otherwise
    // collapse. The text is filled in last, so a "%1" written in it is not taken for a
    // placeholder.
    label->setText(QStringLiteral("<div style=\"line-height:%1px; white-space:pre-wrap\">%2</div>")
                       .arg(lineHeight)
                       .arg(trimmed.toHtmlEscaped()));
    // The label's own text is markup, so the plain words are given separately for screen readers.
    label->setAccessibleName(trimmed);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    setDiaryTextRole(label, DiaryTextRole::bodyMedium);
    return label;
}

// True means the optional holds a value too, so callers may dereference it straight after.
bool hasText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

// AiReadonlyBlock

AiReadonlyBlock::AiReadonlyBlock(const QString& title, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
{
    setObjectName(QStringLiteral("ai-readonly-block"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("ai-readonly-block-title"));
    // Keeps a title with characters such as "<" from being read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    setDiaryTextRole(m_title, DiaryTextRole::labelLarge);
    column->addWidget(m_title);
    column->addSpacing(titleSpacing);
    // The block becomes the owner, so deleting the block deletes its child as well.
    child->setParent(this);
    column->addWidget(child);
}

QString AiReadonlyBlock::title() const
{
    return m_title->text();
}

void AiReadonlyBlock::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colorAt(theme.scheme.outlineVariant, theme.pick(0.34, 0.28)), 1.0));
    painter.setBrush(colorAt(theme.scheme.surface, theme.pick(0.36, 0.52)));
    // A 1 pixel pen is centred on its path, so the half pixel inset keeps the outline inside the
    // widget: at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void AiReadonlyBlock::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colours are read from the theme on each paint, so a repaint is enough to pick up a new
    // one.
    if (isKitThemeChange(event->type())) {
        update();
    }
}

// AiAnalysisSection

AiAnalysisSection::AiAnalysisSection(const DiaryEntryAiAnalysis& analysis, QWidget* parent)
    : QFrame(parent)
    , m_analysis(analysis)
{
    setObjectName(QStringLiteral("ai-analysis-section"));
    setDiaryStyleRole(this, DiaryStyleRole::card);
    // Created once and kept across rebuilds; build() casts layout() to this type, so it must exist
    // before the first call.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    build();
}

bool AiAnalysisSection::isShown(const DiaryEntryAiAnalysis& analysis)
{
    return !analysis.isEmpty();
}

QString AiAnalysisSection::displayedTag(const QString& tag)
{
    // For example, "calm" becomes "#calm", while "#calm" stays as it is.
    return tag.startsWith(u'#') ? tag : u'#' + tag;
}

void AiAnalysisSection::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // Replaces the blocks, so pointers obtained from blocks() before a locale change are no
        // longer valid.
        build();
    }
}

void AiAnalysisSection::build()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // takeAt() passes ownership of the item but not of its widget, so both are deleted. Spacing
    // items have no widget, and deleting null does nothing. The loop ends when the layout is empty
    // and takeAt() returns null.
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The pointers in the list now refer to deleted blocks. The list must also be empty for
    // addBlock to recognise the first block again.
    m_blocks.clear();

    const EditorStrings strings(locale());
    m_heading = new QLabel(strings.diaryAiToolsTitle(), this);
    m_heading->setObjectName(QStringLiteral("ai-analysis-heading"));
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);
    setDiaryTextRole(m_heading, DiaryTextRole::titleLarge);
    column->addWidget(m_heading);

    auto addBlock = [&](const QString& title, QWidget* body, const QString& name) {
        auto* block = new AiReadonlyBlock(title, body, this);
        block->setObjectName(name);
        // The gap is chosen before the block is appended, so it depends on what is really shown:
        // with just an overview and tips, 16 goes above the overview and 14 above the tips.
        column->addSpacing(m_blocks.isEmpty() ? firstBlockSpacing : blockSpacing);
        column->addWidget(block);
        m_blocks.append(block);
    };

    if (!m_analysis.overviewText.trimmed().isEmpty()) {
        addBlock(strings.aiOverviewSectionTitle(),
                 bodyText(m_analysis.overviewText, QStringLiteral("ai-analysis-overview-text")),
                 QStringLiteral("ai-analysis-overview"));
    }
    if (!m_analysis.suggestedTags.isEmpty()) {
        auto* pills = new QWidget;
        pills->setObjectName(QStringLiteral("ai-analysis-tag-pills"));
        auto* wrap = new KitFlowLayout(pills, 8, 8);
        // The pills keep the stored order of the tags, and the flow layout wraps them onto further
        // rows when the width runs out.
        for (const QString& tag : m_analysis.suggestedTags) {
            wrap->addWidget(new KitPill(displayedTag(tag), pills));
        }
        addBlock(strings.aiSuggestedTagsLabel(), pills, QStringLiteral("ai-analysis-tags"));
    }
    // This part and the next are optional values, so hasText() covers both a missing and a blank
    // text; either way the block and its spacing are left out.
    if (hasText(m_analysis.emotionalSupportText)) {
        addBlock(strings.emotionalCompanionSectionTitle(),
                 bodyText(*m_analysis.emotionalSupportText, QStringLiteral("ai-analysis-emotional-text")),
                 QStringLiteral("ai-analysis-emotional"));
    }
    if (hasText(m_analysis.questionSuggestionText)) {
        addBlock(strings.problemSuggestionSectionTitle(),
                 bodyText(*m_analysis.questionSuggestionText, QStringLiteral("ai-analysis-tips-text")),
                 QStringLiteral("ai-analysis-tips"));
    }
}
