#pragma once

#include "app/theme/theme_preset.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class ThemedShellBackground;

/// A frosted panel of the shell: what lies behind it (the painted backdrop of the shell's
/// background) blurred, under a diagonal tint of the card colour, with rounded corners, an
/// optional hairline border and a soft shadow (painted by the shell beneath the panel). The
/// frosted picture is made once per size, place, pixel ratio and preset and then only copied.
class ShellGlassPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellGlassPanel)

public:
    ShellGlassPanel(ThemedShellBackground* backdrop, qreal radius, bool bordered, QWidget* parent = nullptr);

    qreal radius() const { return m_radius; }
    bool isBordered() const { return m_bordered; }
    /// How many times the panel has blurred its backdrop so far.
    int blurCount() const { return m_blurCount; }

    /// Paints the panel's shadow at the panel's place in painter's coordinates (those of the
    /// panel's parent).
    void paintShadow(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Key {
        QRect place;
        QSize backdropSize;
        qreal devicePixelRatio = 0;
        DiaryThemePreset preset = DiaryThemePreset::daylight;
        bool operator==(const Key&) const = default;
    };
    Key currentKey() const;
    const QImage& frostedImage();

    QPointer<ThemedShellBackground> m_backdrop;
    qreal m_radius;
    bool m_bordered;
    std::optional<Key> m_frostedKey;
    QImage m_frosted;
    std::optional<Key> m_shadowKey;
    QImage m_shadow;
    int m_blurCount = 0;
};
