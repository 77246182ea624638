#pragma once

#include "app/theme/diary_style_sheet.h"

#include <QProxyStyle>

struct DiaryTheme;

/// The application style under the theme's style sheet: Fusion, with the check boxes, switches
/// (check boxes whose role is DiaryStyleRole::switchToggle) and combo boxes drawn in the theme's
/// colours, which a style sheet alone cannot do (tinted glyphs, a thumb with its icon, a field
/// with a drop-down chevron).
class DiaryProxyStyle final : public QProxyStyle {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiaryProxyStyle)

public:
    /// Takes ownership of base; Fusion when none is given.
    explicit DiaryProxyStyle(const DiaryTheme& theme, QStyle* base = nullptr);

    const DiaryTheme& theme() const { return *m_theme; }
    /// The theme must outlive the style (the cached themes of buildDiaryTheme do).
    void setTheme(const DiaryTheme& theme) { m_theme = &theme; }

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    /// Combo boxes look like the text fields, with a chevron for the drop-down.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    /// The clear button of text fields is the theme's own close glyph. Qt's stock one is a PNG
    /// file whose loading asks every image format plugin first (a dozen libraries loaded while
    /// the first screen is built).
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    /// Scroll areas get thin overlay indicators (KitScrollIndicator) in place of scroll bars.
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    static constexpr int switchWidth = 52;
    static constexpr int switchHeight = 32;
    static constexpr int checkBoxSize = 18;
    static constexpr int comboArrowWidth = 24;

private:
    void drawSwitch(const QStyleOption* option, QPainter* painter) const;
    void drawCheckBox(const QStyleOption* option, QPainter* painter) const;

    const DiaryTheme* m_theme;
};

/// Gives a widget its role for the style sheet (and re-polishes it when it is already shown).
void setDiaryStyleRole(QWidget* widget, DiaryStyleRole role);
/// Gives a label its typography role for the style sheet.
void setDiaryTextRole(QWidget* widget, DiaryTextRole role);
/// Marks a text field as showing an error (its border turns to the error colour).
void setDiaryError(QWidget* widget, bool error);
