#include "features/diary/presentation/views/diary_shell.h"

#include "app/app_icon.h"
#include "app/app_icon_controller.h"
#include "app/icons/material_icons.h"
#include "app/localization/app_strings.h"
#include "app/router.h"
#include "app/router_outlet.h"
#include "app/theme/diary_theme.h"
#include "app/theme/themed_shell_background.h"
#include "core/state/future_utils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Geometry of the two layouts, in logical pixels.
constexpr int panelMargin = 16;
constexpr int titlePanelHeight = 56;
constexpr int bottomBarHeight = 50;
constexpr int navIconSize = 30;
constexpr int railWidth = 112;
constexpr int railGap = 24;
constexpr int floatingMargin = 16;
constexpr qreal titlePanelRadius = 28;
constexpr qreal bottomBarRadius = 28;
constexpr qreal railRadius = 30;

constexpr qreal backdropBlurSigma = 22;
constexpr qreal shadowBlurRadius = 24;
constexpr qreal shadowOffsetY = 12;

/// The radii of three successive box blurs that together come close to a Gaussian blur.
std::array<int, 3> boxBlurRadii(qreal sigma)
{
    constexpr int passes = 3;
    const qreal idealWidth = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = static_cast<int>(std::floor(idealWidth));
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const qreal idealLowerPasses =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
    const int lowerPasses = qRound(idealLowerPasses);
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i) {
        radii[i] = std::max(0, ((i < lowerPasses ? lower : upper) - 1) / 2);
    }
    return radii;
}

/// One box blur of radius r along a line of n values of four channels, edges repeated.
void boxBlurLine(const float* source, float* target, int n, int stride, int r)
{
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    auto at = [&](int i) {
        return source + static_cast<std::ptrdiff_t>(std::clamp(i, 0, n - 1)) * stride;
    };
    std::array<float, 4> sum{};
    for (int i = -r; i <= r; ++i) {
        for (int c = 0; c < 4; ++c) {
            sum[c] += at(i)[c];
        }
    }
    for (int i = 0; i < n; ++i) {
        float* out = target + static_cast<std::ptrdiff_t>(i) * stride;
        const float* in = at(i + r + 1);
        const float* gone = at(i - r);
        for (int c = 0; c < 4; ++c) {
            out[c] = sum[c] * scale;
            sum[c] += in[c] - gone[c];
        }
    }
}

/// The image blurred with a Gaussian-like blur of the given standard deviation (in the image's
/// pixels): three box blurs, in floating point so that the soft gradients of a backdrop do not
/// band. Large blurs run on a reduced copy, which for soft backdrops looks the same.
QImage blurred(const QImage& source, qreal sigma)
{
    if (source.isNull() || sigma <= 0) {
        return source;
    }
    const int reduction = std::max(1, static_cast<int>(sigma / 3.0));
    QImage work = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (reduction > 1) {
        work = work.scaled(std::max(1, work.width() / reduction), std::max(1, work.height() / reduction),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const int w = work.width();
    const int h = work.height();
    std::vector<float> pixels(static_cast<std::size_t>(w) * h * 4);
    std::vector<float> scratch(pixels.size());
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        float* out = pixels.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            out[4 * x] = static_cast<float>(qAlpha(line[x]));
            out[4 * x + 1] = static_cast<float>(qRed(line[x]));
            out[4 * x + 2] = static_cast<float>(qGreen(line[x]));
            out[4 * x + 3] = static_cast<float>(qBlue(line[x]));
        }
    }
    for (const int r : boxBlurRadii(sigma / reduction)) {
        if (r <= 0) {
            continue;
        }
        for (int y = 0; y < h; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * w * 4;
            boxBlurLine(pixels.data() + row, scratch.data() + row, w, 4, r);
        }
        for (int x = 0; x < w; ++x) {
            boxBlurLine(scratch.data() + 4 * x, pixels.data() + 4 * x, h, 4 * w, r);
        }
    }
    auto channel = [](float value) {
        return std::clamp(static_cast<int>(value + 0.5f), 0, 255);
    };
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(work.scanLine(y));
        const float* in = pixels.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const int alpha = channel(in[4 * x]);
            line[x] = qRgba(std::min(alpha, channel(in[4 * x + 1])), std::min(alpha, channel(in[4 * x + 2])),
                            std::min(alpha, channel(in[4 * x + 3])), alpha);
        }
    }
    if (reduction > 1) {
        work = work.scaled(source.width(), source.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return work;
}

QPainterPath roundedPath(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QColor onSurfaceVariant(const DiaryTheme& theme)
{
    return theme.scheme.onSurfaceVariant.isValid() ? theme.scheme.onSurfaceVariant : theme.scheme.onSurface;
}

/// Paints a round icon button: while hovered or focused a halo filling the given rectangle in
/// the icon's colour (stronger while pressed), and the tinted icon in the middle.
void paintRoundIconButton(QAbstractButton& button, const QString& iconName, const QColor& color, int iconSize,
                          const QRectF& halo)
{
    QPainter painter(&button);
    painter.setRenderHint(QPainter::Antialiasing);
    if (button.underMouse() || button.hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorAt(color, button.isDown() ? 0.14 : 0.08));
        painter.drawEllipse(halo);
    }
    painter.drawPixmap(QPointF((button.width() - iconSize) / 2.0, (button.height() - iconSize) / 2.0),
                       materialIcon(iconName, color, iconSize, button.devicePixelRatioF()));
}

/// One item of the bottom navigation bar: an icon of size 30, the outline form unless checked.
class ShellNavItem final : public QAbstractButton {
public:
    ShellNavItem(QString iconName, QString selectedIconName, QWidget* parent)
        : QAbstractButton(parent)
        , m_iconName(std::move(iconName))
        , m_selectedIconName(std::move(selectedIconName))
    {
        setCheckable(true);
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    void setTheme(const DiaryTheme& theme)
    {
        m_theme = &theme;
        update();
    }

    QSize sizeHint() const override { return {64, bottomBarHeight}; }

    /// Checking is the shell's business (it follows the location), not the click's.
    void nextCheckState() override {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_theme) {
            return;
        }
        const QColor color = isChecked() ? m_theme->scheme.primary : onSurfaceVariant(*m_theme);
        const qreal d = navIconSize + 12;
        paintRoundIconButton(*this, isChecked() ? m_selectedIconName : m_iconName, color, navIconSize,
                             QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d));
    }

private:
    QString m_iconName;
    QString m_selectedIconName;
    const DiaryTheme* m_theme = nullptr;
};

/// A round icon button of the title panel (the gear), icon in the primary colour.
class ShellIconButton final : public QAbstractButton {
public:
    ShellIconButton(QString iconName, QWidget* parent)
        : QAbstractButton(parent)
        , m_iconName(std::move(iconName))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    void setTheme(const DiaryTheme& theme)
    {
        m_theme = &theme;
        update();
    }

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_theme) {
            return;
        }
        paintRoundIconButton(*this, m_iconName, m_theme->scheme.primary, 24, QRectF(rect()));
    }

private:
    QString m_iconName;
    const DiaryTheme* m_theme = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// ShellGlassPanel

ShellGlassPanel::ShellGlassPanel(ThemedShellBackground* backdrop, qreal radius, bool bordered, QWidget* parent)
    : QWidget(parent)
    , m_backdrop(backdrop)
    , m_radius(radius)
    , m_bordered(bordered)
{
    if (backdrop) {
        connect(backdrop, &ThemedShellBackground::backdropChanged, this, qOverload<>(&QWidget::update));
    }
}

ShellGlassPanel::Key ShellGlassPanel::currentKey() const
{
    Key key;
    key.devicePixelRatio = devicePixelRatioF();
    if (m_backdrop) {
        key.place = QRect(mapTo(m_backdrop, QPoint(0, 0)), size());
        key.backdropSize = m_backdrop->size();
        key.preset = m_backdrop->preset();
    } else {
        key.place = QRect(QPoint(0, 0), size());
    }
    return key;
}

const QImage& ShellGlassPanel::frostedImage()
{
    const Key key = currentKey();
    if (m_frostedKey == key) {
        return m_frosted;
    }
    m_frostedKey = key;
    ++m_blurCount;

    // Everything is composed in device pixels and handed out with the pixel ratio set.
    const qreal ratio = key.devicePixelRatio;
    const DiaryTheme& theme = buildDiaryTheme(key.preset);
    const bool dark = theme.isDark();
    const QSize deviceSize(qCeil(width() * ratio), qCeil(height() * ratio));
    m_frosted = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    m_frosted.fill(Qt::transparent);
    m_frosted.setDevicePixelRatio(ratio);
    if (deviceSize.isEmpty()) {
        return m_frosted;
    }

    // What lies behind the panel, blurred with a margin of three deviations so that the edges
    // blur against their real surroundings.
    const QColor base = theme.cardColor.isValid() ? theme.cardColor : theme.scheme.surface;
    QImage frosted(deviceSize, QImage::Format_ARGB32_Premultiplied);
    frosted.fill(colorAt(base, 1.0)); // what shows where there is no backdrop
    const QImage backdrop = m_backdrop ? m_backdrop->backdrop() : QImage();
    if (!backdrop.isNull()) {
        const qreal sigma = backdropBlurSigma * ratio;
        const int margin = qCeil(3 * sigma);
        const QRect devicePlace(qFloor(key.place.x() * ratio), qFloor(key.place.y() * ratio), deviceSize.width(),
                                deviceSize.height());
        const QRect region = devicePlace.adjusted(-margin, -margin, margin, margin).intersected(backdrop.rect());
        if (!region.isEmpty()) {
            QImage behind = blurred(backdrop.copy(region), sigma);
            behind.setDevicePixelRatio(1);
            QPainter painter(&frosted);
            painter.drawImage(region.topLeft() - devicePlace.topLeft(), behind);
        }
    }

    // The tint: the card colour with a breath of the primary colour, its opacity fading along
    // the diagonal from the top-left to the bottom-right corner. Blended here per pixel rather
    // than painted as a gradient, which would band at these low opacities.
    const QColor tint = blendOver(colorAt(theme.scheme.primary, dark ? 0.06 : 0.018), base);
    const float startAlpha = dark ? 0.62f : 0.5f;
    const float endAlpha = dark ? 0.5f : 0.36f;
    const float tintChannels[3] = {static_cast<float>(tint.red()), static_cast<float>(tint.green()),
                                   static_cast<float>(tint.blue())};
    const float w = static_cast<float>(deviceSize.width());
    const float h = static_cast<float>(deviceSize.height());
    const float lengthSquared = w * w + h * h;
    for (int y = 0; y < deviceSize.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(frosted.scanLine(y));
        for (int x = 0; x < deviceSize.width(); ++x) {
            const float t = std::clamp((x * w + y * h) / lengthSquared, 0.0f, 1.0f);
            const float a = startAlpha + (endAlpha - startAlpha) * t;
            const QRgb below = line[x];
            auto mix = [a](float over, int under) {
                return std::clamp(static_cast<int>(over * a + under * (1.0f - a) + 0.5f), 0, 255);
            };
            line[x] = qRgb(mix(tintChannels[0], qRed(below)), mix(tintChannels[1], qGreen(below)),
                           mix(tintChannels[2], qBlue(below)));
        }
    }

    QPainter painter(&m_frosted);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(1 / ratio, 1 / ratio); // the image's pixel ratio scales the painter; draw in device pixels
    const QRectF area(0, 0, deviceSize.width(), deviceSize.height());
    const qreal radius = m_radius * ratio;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(frosted));
    painter.drawPath(roundedPath(area, radius));
    if (m_bordered) {
        // A hairline: one device pixel wide.
        painter.setPen(QPen(colorAt(theme.scheme.outlineVariant, dark ? 0.2 : 0.12), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedPath(area.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    }
    return m_frosted;
}

void ShellGlassPanel::paintShadow(QPainter& painter)
{
    if (isHidden() || size().isEmpty()) {
        return;
    }
    const Key key = currentKey();
    const DiaryTheme& theme = buildDiaryTheme(key.preset);
    // A blur radius of 24 is a deviation of about 14.4; the shadow reaches three deviations out.
    const qreal sigma = shadowBlurRadius * 0.57735 + 0.5;
    const int margin = qCeil(3 * sigma);
    Key shadowKey = key;
    shadowKey.place.moveTo(0, 0); // the shadow depends on the size only
    if (m_shadowKey != shadowKey) {
        m_shadowKey = shadowKey;
        const qreal ratio = key.devicePixelRatio;
        const QSize logical(width() + 2 * margin, height() + 2 * margin);
        QImage shape(QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter shapePainter(&shape);
            shapePainter.setRenderHint(QPainter::Antialiasing);
            shapePainter.scale(ratio, ratio);
            const QColor shadow = theme.scheme.shadow.isValid() ? theme.scheme.shadow : QColor(Qt::black);
            shapePainter.fillPath(roundedPath(QRectF(margin, margin, width(), height()), m_radius),
                                  colorAt(shadow, theme.isDark() ? 0.16 : 0.03));
        }
        m_shadow = blurred(shape, sigma * ratio);
        m_shadow.setDevicePixelRatio(ratio);
    }
    painter.drawImage(QPointF(x() - margin, y() - margin + shadowOffsetY), m_shadow);
}

void ShellGlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), frostedImage());
}

// ---------------------------------------------------------------------------------------------
// AppBarTitle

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

// ---------------------------------------------------------------------------------------------
// RailFooterAction

namespace {
constexpr int railIconSize = 28;
constexpr int railIconGap = 6;
constexpr int railVerticalPadding = 10;
constexpr int railHorizontalPadding = 4;
} // namespace

RailFooterAction::RailFooterAction(QString iconName, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(std::move(iconName))
{
    setCheckable(true);
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RailFooterAction::nextCheckState()
{
    // Which item is marked follows the location, not the click.
}

void RailFooterAction::setTheme(const DiaryTheme& theme)
{
    m_theme = &theme;
    updateGeometry();
    update();
}

QFont RailFooterAction::labelFont() const
{
    if (!m_theme) {
        return font();
    }
    return m_theme->text.labelMedium.withWeight(isChecked() ? 700 : 600).font(font());
}

QStringList RailFooterAction::labelLines(int width) const
{
    const QFont font = labelFont();
    QTextLayout layout(text(), font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line takes the rest, cut with an ellipsis.
            const QString rest = text().mid(line.textStart());
            lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text().mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize RailFooterAction::sizeHint() const
{
    const int lineHeight = QFontMetrics(labelFont()).height();
    const int lines = std::max<qsizetype>(1, labelLines(railWidth - 16 - 2 * railHorizontalPadding).size());
    return {railWidth - 16,
            2 * railVerticalPadding + railIconSize + railIconGap + static_cast<int>(lines) * lineHeight};
}

void RailFooterAction::paintEvent(QPaintEvent*)
{
    if (!m_theme) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = isChecked() ? m_theme->scheme.primary : onSurfaceVariant(*m_theme);
    if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorAt(color, isDown() ? 0.12 : 0.07));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 0, -2, 0), 18, 18);
    }
    painter.drawPixmap(QPointF((width() - railIconSize) / 2.0, railVerticalPadding),
                       materialIcon(m_iconName, color, railIconSize, devicePixelRatioF()));
    const QFont font = labelFont();
    painter.setFont(font);
    painter.setPen(color);
    const int lineHeight = QFontMetrics(font).height();
    int y = railVerticalPadding + railIconSize + railIconGap;
    const int textWidth = width() - 2 * railHorizontalPadding;
    for (const QString& line : labelLines(textWidth)) {
        painter.drawText(QRect(railHorizontalPadding, y, textWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
        y += lineHeight;
    }
}

// ---------------------------------------------------------------------------------------------
// DiaryShell

/// Lies over the painted background and holds everything else; paints the panels' shadows
/// before the panels themselves are painted over them.
class DiaryShell::Canvas final : public QWidget {
public:
    explicit Canvas(DiaryShell* shell)
        : m_shell(shell)
    {
        setObjectName(QStringLiteral("shell-canvas"));
    }

    QList<ShellGlassPanel*> panels;

protected:
    bool event(QEvent* event) override
    {
        // A floating button or child whose size hint changed asks its parent to lay it out again.
        if (event->type() == QEvent::LayoutRequest) {
            m_shell->relayout();
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (ShellGlassPanel* panel : std::as_const(panels)) {
            panel->paintShadow(painter);
        }
    }

private:
    DiaryShell* m_shell;
};

DiaryShell::DiaryShell(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_router(container.read(appRouterProvider))
    , m_iconController(container.read(appIconControllerProvider))
{
    setObjectName(QStringLiteral("diary-shell"));
    m_canvas = new Canvas(this);
    m_background = new ThemedShellBackground(container, m_canvas, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_background);

    // Title panel: the app bar title or empty space on the left, the actions on the right.
    m_titlePanel = new ShellGlassPanel(m_background, titlePanelRadius, true, m_canvas);
    m_titlePanel->setObjectName(QStringLiteral("shell-title-panel"));
    m_titleLayout = new QHBoxLayout(m_titlePanel);
    m_titleLayout->setContentsMargins(14, 8, 8, 8);
    m_titleLayout->setSpacing(8);
    m_appBarTitle = new AppBarTitle(m_titlePanel);
    m_titleSpacer = new QWidget(m_titlePanel);
    m_titleSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_titleLayout->addWidget(m_appBarTitle, 1);
    m_titleLayout->addWidget(m_titleSpacer, 1);
    auto* gear = new ShellIconButton(QStringLiteral("settings_outlined"), m_titlePanel);
    gear->setObjectName(QStringLiteral("shell-settings-button"));
    connect(gear, &QAbstractButton::clicked, this, [this] { openSettings(true); });
    m_settingsButton = gear;
    m_titleLayout->addWidget(gear);

    // Bottom bar: Home, Write, Trash.
    m_bottomBar = new ShellGlassPanel(m_background, bottomBarRadius, false, m_canvas);
    m_bottomBar->setObjectName(QStringLiteral("shell-bottom-bar"));
    auto* barLayout = new QHBoxLayout(m_bottomBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    const std::array<std::pair<const char16_t*, const char16_t*>, 3> barIcons{
        {{u"home_outlined", u"home"}, {u"note_alt_outlined", u"note_alt_outlined"}, {u"delete_outline", u"delete"}}};
    const std::array<const char16_t*, 3> barNames{u"shell-nav-home", u"shell-nav-write", u"shell-nav-trash"};
    for (int i = 0; i < 3; ++i) {
        auto* item = new ShellNavItem(QString::fromUtf16(barIcons[i].first), QString::fromUtf16(barIcons[i].second),
                                      m_bottomBar);
        item->setObjectName(QString::fromUtf16(barNames[i]));
        connect(item, &QAbstractButton::clicked, this, [this, i] { goToIndex(i); });
        barLayout->addWidget(item);
        m_barItems.append(item);
    }

    // Side rail: Home, Write, Settings, and Trash at the bottom.
    m_rail = new ShellGlassPanel(m_background, railRadius, false, m_canvas);
    m_rail->setObjectName(QStringLiteral("shell-rail"));
    auto* railLayout = new QVBoxLayout(m_rail);
    railLayout->setContentsMargins(8, 18, 8, 18);
    railLayout->setSpacing(0);
    auto addRailItem = [this](const QString& icon, const QString& name) {
        auto* item = new RailFooterAction(icon, m_rail);
        item->setObjectName(name);
        m_railItems.append(item);
        return item;
    };
    RailFooterAction* railHome = addRailItem(QStringLiteral("home"), QStringLiteral("shell-rail-home"));
    RailFooterAction* railWrite = addRailItem(QStringLiteral("note_alt"), QStringLiteral("shell-rail-write"));
    m_railSettings = addRailItem(QStringLiteral("settings"), QStringLiteral("shell-rail-settings"));
    RailFooterAction* railTrash = addRailItem(QStringLiteral("delete"), QStringLiteral("shell-rail-trash"));
    railLayout->addWidget(railHome);
    railLayout->addSpacing(8);
    railLayout->addWidget(railWrite);
    railLayout->addSpacing(8);
    railLayout->addWidget(m_railSettings);
    railLayout->addStretch(1);
    railLayout->addWidget(railTrash);
    connect(railHome, &QAbstractButton::clicked, this, [this] { goToIndex(0); });
    connect(railWrite, &QAbstractButton::clicked, this, [this] { goToIndex(1); });
    connect(railTrash, &QAbstractButton::clicked, this, [this] { goToIndex(2); });
    connect(m_railSettings, &QAbstractButton::clicked, this, [this] { openSettings(false); });
    m_canvas->panels = {m_titlePanel, m_bottomBar, m_rail};

    connect(m_background, &ThemedShellBackground::backdropChanged, this, &DiaryShell::applyTheme);
    connect(m_iconController.get(), &AsyncStateHolderBase::changed, this, &DiaryShell::applyIconSelection);
    connect(m_router.get(), &AppRouter::stackChanged, this, &DiaryShell::refresh);

    applyTheme();
    applyIconSelection();
    updateTexts();
    refresh();
}

DiaryShell::~DiaryShell() = default;

QString DiaryShell::title() const
{
    return m_appBarTitle->title();
}

void DiaryShell::setTitle(const QString& title)
{
    m_appBarTitle->setTitle(title);
}

void DiaryShell::setShowTitle(bool show)
{
    m_showTitle = show;
    refresh();
}

void DiaryShell::setChild(QWidget* child)
{
    // Under the panels, which float over the content.
    if (adopt(m_child, child)) {
        child->lower();
    }
}

void DiaryShell::setFloatingActionButton(QWidget* button)
{
    if (adopt(m_floatingActionButton, button)) {
        button->raise();
    }
}

bool DiaryShell::adopt(QPointer<QWidget>& slot, QWidget* widget)
{
    if (widget == slot) {
        return false;
    }
    delete slot;
    slot = widget;
    if (widget) {
        widget->setParent(m_canvas);
        widget->show();
    }
    relayout();
    return widget != nullptr;
}

QList<QWidget*> DiaryShell::actions() const
{
    QList<QWidget*> result;
    for (const QPointer<QWidget>& action : m_actions) {
        if (action) {
            result.append(action);
        }
    }
    return result;
}

void DiaryShell::setActions(const QList<QWidget*>& actions)
{
    for (const QPointer<QWidget>& action : std::as_const(m_actions)) {
        if (action && !actions.contains(action.data())) {
            delete action;
        }
    }
    m_actions.clear();
    // After the title (or the space) and before the gear, in the given order.
    int index = m_titleLayout->indexOf(m_settingsButton);
    for (QWidget* action : actions) {
        m_titleLayout->insertWidget(index++, action);
        m_actions.append(action);
    }
    refresh();
}

void DiaryShell::setCompactInsets(const QMargins& insets)
{
    m_compactInsets = insets;
    relayout();
}

void DiaryShell::setWideInsets(const QMargins& insets)
{
    m_wideInsets = insets;
    relayout();
}

void DiaryShell::setNavigationRequest(NavigationRequest request)
{
    m_navigationRequest = std::move(request);
}

std::optional<int> DiaryShell::primaryIndexForLocation(const QString& location)
{
    if (location.startsWith(u"/settings")) {
        return std::nullopt;
    }
    if (location.startsWith(u"/editor")) {
        return 1;
    }
    if (location.startsWith(u"/trash")) {
        return 2;
    }
    return 0;
}

bool DiaryShell::isSettingsLocation(const QString& location)
{
    return location.startsWith(u"/settings");
}

QString DiaryShell::location() const
{
    return RouterOutlet::pageLocationOf(this).value_or(m_router->location());
}

QFuture<bool> DiaryShell::canNavigate(const QString& location) const
{
    if (!m_navigationRequest) {
        return readyFuture(true);
    }
    try {
        return m_navigationRequest(location);
    } catch (...) {
        return failedFuture<bool>(AppException::current());
    }
}

void DiaryShell::goToIndex(int index)
{
    static const std::array<QString, 3> targets{QStringLiteral("/"), QStringLiteral("/editor"),
                                                QStringLiteral("/trash")};
    navigate(targets.at(static_cast<std::size_t>(std::clamp(index, 0, 2))), false);
}

void DiaryShell::openSettings(bool push)
{
    navigate(QStringLiteral("/settings"), push);
}

void DiaryShell::navigate(const QString& target, bool push)
{
    // The answer may come after the shell is gone; then, and on a refusal or a failed question,
    // nothing changes.
    continueOn(this, canNavigate(target), [this, target, push](QFuture<bool> answered) {
        bool allowed = false;
        try {
            allowed = takeResult(answered);
        } catch (const AppException&) {
            return;
        }
        if (!allowed) {
            return;
        }
        if (push) {
            m_router->push(target);
        } else {
            m_router->go(target);
        }
    });
}

void DiaryShell::refresh()
{
    const QString here = location();
    const bool settingsShowing = isSettingsLocation(here);
    const std::optional<int> index = primaryIndexForLocation(here);
    const bool wide = isWideLayout();

    // The bar marks Home while the settings screen shows; the rail marks Settings instead.
    const int barIndex = index.value_or(0);
    for (int i = 0; i < m_barItems.size(); ++i) {
        m_barItems[i]->setChecked(i == barIndex);
    }
    const std::array<RailFooterAction*, 3> railPrimary{m_railItems[0], m_railItems[1], m_railItems[3]};
    for (int i = 0; i < 3; ++i) {
        railPrimary[i]->setChecked(index == i);
    }
    m_railSettings->setChecked(settingsShowing);

    const bool gear = !wide && !settingsShowing;
    m_settingsButton->setVisible(gear);
    m_appBarTitle->setVisible(m_showTitle);
    m_titleSpacer->setVisible(!m_showTitle);
    const bool hasActions = gear || !actions().isEmpty();
    m_titlePanel->setVisible(m_showTitle || hasActions);
    m_bottomBar->setVisible(!wide);
    m_rail->setVisible(wide);
    relayout();
}

void DiaryShell::relayout()
{
    if (!m_canvas) {
        return;
    }
    const int w = width();
    const int h = height();
    const bool wide = isWideLayout();
    const bool titleShown = !m_titlePanel->isHidden();
    QRect content;
    QPoint fabCorner; // bottom-right corner the floating button keeps its margin from
    if (wide) {
        m_rail->setGeometry(panelMargin, panelMargin, railWidth, std::max(0, h - 2 * panelMargin));
        const int left = panelMargin + railWidth + railGap;
        int top = 0;
        if (titleShown) {
            m_titlePanel->setGeometry(left, panelMargin, std::max(0, w - left - panelMargin), titlePanelHeight);
            top = panelMargin + titlePanelHeight;
        }
        content = QRect(left, top, std::max(0, w - left), std::max(0, h - top)).marginsRemoved(m_wideInsets);
        fabCorner = QPoint(w - floatingMargin, h - floatingMargin);
    } else {
        int top = 0;
        if (titleShown) {
            m_titlePanel->setGeometry(panelMargin, panelMargin, std::max(0, w - 2 * panelMargin), titlePanelHeight);
            top = panelMargin + titlePanelHeight;
        }
        const int barTop = h - panelMargin - bottomBarHeight;
        m_bottomBar->setGeometry(panelMargin, barTop, std::max(0, w - 2 * panelMargin), bottomBarHeight);
        content = QRect(0, top, w, std::max(0, barTop - top)).marginsRemoved(m_compactInsets);
        fabCorner = QPoint(w - floatingMargin, barTop - floatingMargin);
    }
    if (m_child) {
        m_child->setGeometry(content.x(), content.y(), std::max(0, content.width()), std::max(0, content.height()));
    }
    if (m_floatingActionButton) {
        const QSize size = m_floatingActionButton->sizeHint();
        m_floatingActionButton->setGeometry(QRect(fabCorner - QPoint(size.width(), size.height()), size));
        m_floatingActionButton->raise();
    }
    m_canvas->update();
}

void DiaryShell::applyTheme()
{
    const DiaryTheme& theme = buildDiaryTheme(m_background->preset());
    if (m_theme == &theme) {
        return;
    }
    m_theme = &theme;
    m_appBarTitle->setTheme(theme);
    static_cast<ShellIconButton*>(m_settingsButton)->setTheme(theme);
    for (QAbstractButton* item : std::as_const(m_barItems)) {
        static_cast<ShellNavItem*>(item)->setTheme(theme);
    }
    for (RailFooterAction* item : std::as_const(m_railItems)) {
        item->setTheme(theme);
    }
    relayout();
}

void DiaryShell::applyIconSelection()
{
    m_appBarTitle->setSelection(resolveAppIconSelection(m_iconController->state()));
}

void DiaryShell::updateTexts()
{
    const AppStrings strings(locale());
    const std::array<QString, 3> labels{strings.homeNav(), strings.writeNav(), strings.trashNav()};
    for (int i = 0; i < 3; ++i) {
        m_barItems[i]->setText(labels[i]);
        m_barItems[i]->setToolTip(labels[i]);
        m_barItems[i]->setAccessibleName(labels[i]);
    }
    m_railItems[0]->setText(strings.homeNav());
    m_railItems[1]->setText(strings.writeNav());
    m_railItems[2]->setText(strings.settingsTitle());
    m_railItems[3]->setText(strings.trashNav());
    for (RailFooterAction* item : std::as_const(m_railItems)) {
        item->setAccessibleName(item->text());
        item->updateGeometry();
    }
    m_settingsButton->setToolTip(strings.settingsTitle());
    m_settingsButton->setAccessibleName(strings.settingsTitle());
}

void DiaryShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Crossing the breakpoint switches between the bar and the rail.
    if (m_rail->isHidden() == isWideLayout()) {
        refresh();
    } else {
        relayout();
    }
}

void DiaryShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Inside a routed page the location is known only once the page is in the outlet.
    refresh();
}

void DiaryShell::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}
