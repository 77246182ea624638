/*
 * Places an icon badge at the left edge and paints the title beside it by hand, so that the text
 * can be cut to whatever width is left. A change of title or theme asks for both a new layout and
 * a repaint, because either can alter the measured text. Until a theme is set, no title is drawn.
 */
#include "features/diary/presentation/views/app_bar_title.h"

#include "app/app_icon.h"
#include "app/theme/diary_theme.h"

#include <QPainter>

#include <algorithm>

AppBarTitle::AppBarTitle(QWidget* parent)
    : QWidget(parent)
    , m_badge(new AppIconBadge(30, this))
{
    setObjectName(QStringLiteral("app-bar-title"));
    m_badge->move(0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppBarTitle::setTitle(const QString& title)
{
    if (title == m_title) {
        return;
    }
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void AppBarTitle::setSelection(const AppIconSelection& selection)
{
    m_badge->setSelection(selection);
}

void AppBarTitle::setTheme(const DiaryTheme& theme)
{
    // Only the address is kept, so the theme passed in must stay alive until another one replaces
    // it or the widget is gone.
    m_theme = &theme;
    updateGeometry();
    update();
}

QFont AppBarTitle::titleFont() const
{
    return m_theme ? m_theme->text.titleMedium.withWeight(700).font(font()) : font();
}

QSize AppBarTitle::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    return {30 + 12 + metrics.horizontalAdvance(m_title), std::max(30, metrics.height())};
}

QSize AppBarTitle::minimumSizeHint() const
{
    // Makes room for the badge alone: a layout may squeeze the title away, and painting stops at a
    // width of 42 or less.
    return {30, std::max(30, QFontMetrics(titleFont()).height())};
}

void AppBarTitle::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_badge->move(0, (height() - m_badge->height()) / 2);
}

void AppBarTitle::paintEvent(QPaintEvent*)
{
    const int left = 30 + 12;
    if (width() <= left || !m_theme) {
        return;
    }
    QPainter painter(this);
    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(m_theme->text.titleMedium.color);
    const QRect textRect(left, 0, width() - left, height());
    const QString elided = QFontMetrics(font).elidedText(m_title, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, elided);
}
