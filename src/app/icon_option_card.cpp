/*
 * Draws one selectable icon card and turns its clicks into a stored action. The size hint and the
 * painting both take their text from labelLines(), which wraps in the font chosen by labelFont(),
 * so height and drawn text agree as long as both use the same constants. A change of label,
 * selection, style or font can move the line breaks, so each asks for a new layout as well as a
 * repaint. The badge is a child widget that paints itself above the card's ground.
 */
#include "app/icon_option_card.h"

#include "app/app_icon.h"
#include "app/theme/application_theme.h"
#include "app/theme/diary_theme.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

IconOptionCard::IconOptionCard(AppIconPreset preset, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_preset(preset)
    , m_label(label)
{
    // The object name ends in the preset's id, so each preset's card can be found by name.
    setObjectName(QStringLiteral("icon-option-") + appIconPresetId(preset));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    m_badge = new AppIconBadge(badgeSize, this);
    AppIconSelection selection;
    selection.preset = preset;
    m_badge->setSelection(selection);
    // Without this the badge would take the presses that land on it, and the card's middle would
    // not react.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centred across the card: (134 - 52) / 2 = 41 from the left, 14 from the top.
    m_badge->move((cardWidth - badgeSize) / 2, padding);
    // The action is looked up at click time, so setOnPressed can replace it without connecting
    // again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed) {
            m_onPressed();
        }
    });
    // No action is set yet; setOnPressed enables the card once it gets one.
    setEnabled(false);
}

void IconOptionCard::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void IconOptionCard::setSelected(bool selected)
{
    m_selected = selected;
    // The selected label is bolder and so wider; it may wrap onto another line and change the
    // card's height.
    updateGeometry();
    update();
}

void IconOptionCard::setOnPressed(std::function<void()> action)
{
    m_onPressed = std::move(action);
    // An empty function disables the card again, which also dims it in paintEvent.
    setEnabled(static_cast<bool>(m_onPressed));
}

QFont IconOptionCard::labelFont() const
{
    const DiaryTheme& theme = appliedDiaryTheme();
    return theme.text.bodyMedium.withWeight(m_selected ? 700 : 500).font(font());
}

QStringList IconOptionCard::labelLines() const
{
    const int width = cardWidth - 2 * padding;
    const QFont font = labelFont();
    QStringList lines;
    QList<int> starts;
    QTextLayout layout(m_label, font);
    layout.beginLayout();
    // Each line needs its width before its start and length are read, since setting the width is
    // what breaks the text. createLine gives an invalid line once the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(line.textStart());
        lines.append(m_label.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.size() > 2) {
        lines = lines.mid(0, 2);
        // The second line is rebuilt from all the text after the first break: with lines starting
        // at 0, 9 and 17, it takes everything from 9 on and cuts that to the width. The ellipsis
        // is appended beforehand so that the line ends in one even if the simplified rest happens
        // to fit.
        lines.last() = QFontMetrics(font).elidedText(m_label.mid(starts.at(1)).simplified() + QChar(0x2026),
                                                     Qt::ElideRight, width);
    }
    return lines;
}

QSize IconOptionCard::sizeHint() const
{
    const int lineSpacing = QFontMetrics(labelFont()).lineSpacing();
    const int lines = std::max<int>(1, static_cast<int>(labelLines().size()));
    // With one line of 18 pixels this is 14 + 52 + 10 + 18 + 14 = 108, with two 126.
    return {cardWidth, padding + badgeSize + gap + lines * lineSpacing + padding};
}

void IconOptionCard::paintEvent(QPaintEvent*)
{
    const DiaryTheme& theme = appliedDiaryTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        // This fades only what this painter draws, not the badge.
        painter.setOpacity(0.5);
    }
    const qreal borderWidth = m_selected ? 1.6 : 1.0;
    // The pen is centred on the path, so the box shrinks by half its width (0.8 when selected) to
    // keep the whole outline inside the widget.
    const QRectF box = QRectF(0, 0, cardWidth, height())
                           .adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    QLinearGradient ground(box.topLeft(), box.bottomRight());
    if (m_selected) {
        ground.setColorAt(0, colorAt(theme.scheme.primary, 0.18));
        ground.setColorAt(1, colorAt(theme.scheme.secondary, 0.08));
        // A soft shadow below, inside the card's own box: the cards sit close together.
        painter.save();
        painter.setClipRect(rect());
        painter.fillPath(shape.translated(0, 3), colorAt(theme.scheme.primary, 0.12));
        painter.restore();
        // The card colour goes between the shadow and the tint, which is too faint to serve as a
        // ground by itself.
        painter.fillPath(shape, theme.cardColor.isValid() ? theme.cardColor : theme.scheme.surface);
    } else {
        const QColor card = theme.cardColor.isValid() ? theme.cardColor : theme.scheme.surface;
        ground.setColorAt(0, colorAt(card, 0.92));
        ground.setColorAt(1, colorAt(theme.scheme.surface, 0.72));
    }
    painter.fillPath(shape, ground);
    painter.setPen(m_selected ? QPen(theme.scheme.primary, borderWidth)
                              : QPen(colorAt(theme.scheme.outlineVariant, 0.46), borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    if (hasFocus()) {
        painter.setPen(QPen(colorAt(theme.scheme.primary, 0.6), 2, Qt::DotLine));
        // Inset and radius both change by 3 (22 becomes 19), which keeps the ring's corners
        // parallel to the card's.
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
    }

    painter.setFont(labelFont());
    painter.setPen(theme.scheme.onSurface);
    const int lineSpacing = QFontMetrics(labelFont()).lineSpacing();
    // The text starts at 14 + 52 + 10 = 76, the same sum as in sizeHint; change both together.
    int y = padding + badgeSize + gap;
    for (const QString& line : labelLines()) {
        painter.drawText(QRect(padding, y, cardWidth - 2 * padding, lineSpacing), Qt::AlignHCenter | Qt::AlignVCenter,
                         line);
        y += lineSpacing;
    }
}

void IconOptionCard::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
}
