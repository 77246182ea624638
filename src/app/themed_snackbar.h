#pragma once

#include "app/theme/theme_preset.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

struct DiaryTheme;

/// The tone of a toast: a success, a non-fatal notice or a failure.
enum class AppSnackBarTone { success, warning, error };

/// The colours of a toast card in one preset.
struct SnackBarPalette {
    /// The card's gradient, from its top left to its bottom right.
    QColor gradientStart;
    QColor gradientEnd;
    /// The ground of the icon bubble.
    QColor surface;
    QColor border;
    QColor text;
    QColor shadow;

    bool operator==(const SnackBarPalette&) const = default;
};

const SnackBarPalette& snackBarPalette(DiaryThemePreset preset);

/// The colour of a tone in a theme: primary for success, error for error, and for warning a
/// fixed amber (#FFC97A00 in light themes, #FFFFC857 in dark ones).
QColor snackBarToneColor(const DiaryTheme& theme, AppSnackBarTone tone);
/// The Material icon of a tone: a check-mark circle, an exclamation triangle, a cross circle.
QString snackBarToneIcon(AppSnackBarTone tone);

/// Linear interpolation of every channel, alpha included, from a (t = 0) to b (t = 1).
QColor lerpColor(const QColor& a, const QColor& b, qreal t);

/// How a toast shows at one moment of its life.
struct KitToastAppearance {
    qreal opacity = 0;
    /// Where it is, in fractions of its own height below its resting place (negative: above).
    qreal slide = 0;
    /// Its life is over and it is gone.
    bool removed = false;
};

/// The appearance at the given milliseconds after the toast was put on screen: sliding down
/// into place and fading in over the first 220 ms, resting until 3 s, then sliding back up and
/// fading out over 220 ms, removed after that. Both transitions follow the ease-out cubic curve.
KitToastAppearance kitToastAppearanceAt(int elapsedMs);

/// The toast card over a window: at its top centre, 10 below the top, at least 16 from the
/// sides and at most 460 wide, a gradient card with the tone's icon bubble and the message in at
/// most three lines. It takes no pointer input, so clicks reach what lies below it.
///
/// Its colours are taken when it is made (the preset in effect then, daylight while none is
/// loaded); its life runs on a Qt animation, so the animation driver in effect paces it.
class KitToastOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitToastOverlay)

public:
    static constexpr int lifeMs = 3000;
    static constexpr int transitionMs = 220;
    static constexpr qreal slideDistance = 0.12;
    static constexpr int maxCardWidth = 460;
    static constexpr int topSpacing = 10;
    static constexpr int sideSpacing = 16;
    static constexpr int maxLines = 3;
    static constexpr qreal lineHeight = 1.32;

    /// A toast over window (a top-level widget), hidden until start().
    KitToastOverlay(const QString& message, AppSnackBarTone tone, QWidget* window);

    QString message() const { return m_message; }
    AppSnackBarTone tone() const { return m_tone; }
    DiaryThemePreset preset() const { return m_preset; }
    const SnackBarPalette& palette() const { return m_palette; }
    QColor toneColor() const { return m_toneColor; }

    /// Puts it on screen and starts its life.
    void start();
    /// Takes it off screen at once, without the exit transition; its life ends there.
    void removeNow();

    /// Milliseconds of its life so far.
    int elapsed() const;
    KitToastAppearance appearance() const { return m_appearance; }
    /// The card's place at rest, in the window's coordinates.
    QRect restingCardGeometry() const { return m_restingCard; }
    /// The card's place now (sliding), in the window's coordinates.
    QRect cardGeometry() const;
    /// The message's lines as drawn: at most three, the last ending in an ellipsis when the
    /// message goes on.
    QStringList visibleLines() const { return m_lines; }
    /// What lies behind the card and a margin around it, blurred: the frosted backdrop the card
    /// lies on (visible while it fades). Null before it is first shown.
    QImage frostedBackdrop() const { return m_backdrop; }
    /// Where frostedBackdrop() lies, in the window's coordinates.
    QRect frostedBackdropGeometry() const { return m_backdropGeometry; }

Q_SIGNALS:
    /// It has left the screen, at the end of its life or removed early.
    void removed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void applyAppearance();
    void captureBackdrop();
    void finish();

    QString m_message;
    AppSnackBarTone m_tone;
    DiaryThemePreset m_preset;
    SnackBarPalette m_palette;
    QColor m_toneColor;
    QFont m_messageFont;
    QPointer<QWidget> m_window;
    QVariantAnimation m_life;
    KitToastAppearance m_appearance;
    QImage m_backdrop;
    QRect m_backdropGeometry;
    /// Set while the window is rendered for the backdrop, which must not show the toast itself.
    bool m_capturing = false;
    QRect m_restingCard;
    QStringList m_lines;
    bool m_finished = false;
};

/// Shows the message as a toast over the window of context and returns at once. A toast already
/// on screen, shown from any screen, goes at once. Without a context (or its window) nothing
/// shows.
void showAppSnackBar(QWidget* context, const QString& message, AppSnackBarTone tone);

/// The toast on screen now, if any.
KitToastOverlay* currentAppSnackBar();
