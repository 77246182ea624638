/*
 * Paints a preset's backdrop behind one child widget that a margin-free layout stretches over the
 * whole area. A preset change, set directly or signalled by the theme object, and a resize both
 * emit backdropChanged(); the image itself is fetched from the cache on demand, keyed by preset,
 * size and pixel ratio.
 */
#include "app/theme/themed_shell_background.h"

#include "app/theme/application_theme.h"
#include "app/theme/row_bands.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

ThemedShellBackground::ThemedShellBackground(DiaryThemePreset preset, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_preset(preset)
{
    setObjectName(QStringLiteral("themed-shell-background"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
}

ThemedShellBackground::ThemedShellBackground(ProviderContainer& container, QWidget* child, QWidget* parent)
    : ThemedShellBackground(DiaryThemePreset::daylight, child, parent)
{
    m_theme = container.read(applicationThemeProvider);
    // Connected first, then brought up to date by hand, since the signal reports later changes and
    // not the preset already applied.
    connect(m_theme.get(), &ApplicationThemeSync::themeApplied, this, &ThemedShellBackground::setPreset);
    setPreset(m_theme->appliedPreset());
}

ThemedShellBackground::~ThemedShellBackground() = default;

void ThemedShellBackground::setPreset(DiaryThemePreset preset)
{
    if (preset == m_preset) {
        return;
    }
    m_preset = preset;
    update();
    Q_EMIT backdropChanged();
}

void ThemedShellBackground::setChild(QWidget* child)
{
    if (child == m_child) {
        return;
    }
    delete m_child;
    m_child = child;
    if (child) {
        layout()->addWidget(child);
    }
}

QImage ThemedShellBackground::backdrop() const
{
    return m_cache.image(m_preset, size(), devicePixelRatioF());
}

void ThemedShellBackground::paintEvent(QPaintEvent* event)
{
    const QImage image = backdrop();
    if (image.isNull()) {
        return;
    }
    QPainter painter(this);
    const qreal ratio = image.devicePixelRatio();
    paintInRowBands(painter, QRectF(event->rect()), [&](const QRectF& band) {
        // The target is in logical pixels, the source in device pixels: at ratio 2, a band at (0,
        // 100) of 400 x 50 reads (0, 200) of 800 x 100.
        painter.drawImage(band, image, QRectF(band.topLeft() * ratio, band.size() * ratio));
    });
}

void ThemedShellBackground::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Q_EMIT backdropChanged();
}
