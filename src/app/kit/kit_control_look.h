#pragma once

#include <QColor>
#include <QEvent>

class QAbstractButton;
class QFont;
class QPainter;
class QRectF;
class QString;
struct DiaryTheme;

// The controls every screen shares. They paint from the theme the application is styled in
// (appliedDiaryTheme) at the moment they paint, and repaint on QEvent::StyleChange, which each
// restyle (ApplicationThemeSync) delivers to every widget: a preset change shows on all of them
// at once, without any of them holding on to a container or controller. This file holds their
// colours and the painting they share.

/// The font for text that is an emoji (a mood, a pill's leading text): the colour emoji font
/// first, so that emoji that the text font also draws in outline still come out in colour.
/// Mixed text keeps the normal font, which spaces Latin letters better.
QFont kitEmojiFont(const QFont& base);

/// The four looks of KitActionButton, in this order.
enum class KitActionButtonVariant { filled, tinted, outline, plain };

/// The colours of a kit control in one state; transparent means none.
struct KitControlLook {
    QColor background;
    QColor content;
    QColor border;
    /// The weight of the label (100 to 900).
    int weight = 700;

    bool operator==(const KitControlLook&) const = default;
};

/// The look of an action button in a theme: the accent is the error colour when danger, else
/// the primary colour.
KitControlLook kitActionButtonLook(const DiaryTheme& theme, KitActionButtonVariant variant, bool danger);
/// The look of a pill in a theme, selected or not.
KitControlLook kitPillLook(const DiaryTheme& theme, bool selected);

/// How the arc of an activity indicator is drawn: its width (with round caps) and how far
/// inside the indicator's box its centre line runs.
struct KitSpinnerStroke {
    qreal width = 2.0;
    qreal inset = 2.0;

    bool operator==(const KitSpinnerStroke&) const = default;
};

/// The kit's activity indicator: a three-quarter arc inside box, turned clockwise by angle
/// degrees; by default 2 wide and inset by 2.
void drawKitSpinner(QPainter& painter, const QRectF& box, qreal angle, const QColor& color,
                    const KitSpinnerStroke& stroke = {});

/// Whether the event restyles a widget (a new theme, palette or font): kit controls repaint,
/// and those sized by the theme's text styles lay themselves out again.
bool isKitThemeChange(QEvent::Type type);

/// The whole pixels a line of text takes (its exact advance rounded up), so that a control sized
/// to its text never elides it.
int kitTextWidth(const QFont& font, const QString& text);

/// Fills the rounded box (the radius at most half its height), lays the hover or press layer
/// over it and strokes its 1-wide border.
void drawKitControlBox(QPainter& painter, const QRectF& bounds, qreal radius, const KitControlLook& look,
                       const QColor& stateLayer);

/// A ring just inside the bounds that shows keyboard focus.
void drawKitFocusRing(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color);

/// The hover or press layer of an enabled control: the content colour at 0.12 when pressed,
/// 0.08 under the mouse, transparent otherwise.
QColor kitStateLayer(const QAbstractButton* button, const QColor& content);
