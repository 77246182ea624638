#pragma once

#include "app/kit/kit_control_look.h"

#include <QAbstractButton>
#include <QFont>
#include <QMargins>
#include <QStaticText>
#include <QVariantAnimation>

#include <functional>

/// What the kit's buttons share: a label in one line (elided when it does not fit) after an
/// optional leading piece (an icon, an activity indicator or some text, 8 before the label),
/// space around that content, and an optional action that a click, Space or Enter runs (emitting
/// clicked() as well). They repaint when hovered and on every restyle, and show a focus ring
/// when focus came from the keyboard.
class KitPressable : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitPressable)

public:
    static constexpr int contentSpacing = 8;

    QString label() const { return text(); }
    void setLabel(const QString& label);

    /// A Material icon by name (see materialIcon), tinted in the content colour; empty for none.
    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }

    void setInsets(const QMargins& insets);
    QMargins insets() const { return m_insets; }

    bool hasOnPressed() const { return static_cast<bool>(m_onPressed); }

    /// The colours in the theme in effect.
    virtual KitControlLook look() const = 0;
    /// The label as it is drawn at the current width (elided when it does not fit).
    QString displayedLabel() const;

    /// The content and the insets around it.
    QSize sizeHint() const override;
    /// Room for the leading piece and an ellipsis.
    QSize minimumSizeHint() const override;

protected:
    /// The piece before the label.
    struct Leading {
        enum class Kind { none, icon, spinner, text } kind = Kind::none;
        /// The icon's or indicator's size.
        int size = 0;
        qreal spinnerAngle = 0;
        QString text;
        QFont font;
    };

    KitPressable(const QString& label, const QMargins& insets, QWidget* parent);

    void storeOnPressed(std::function<void()> action);
    bool hasKeyboardFocus() const { return hasFocus() && m_keyboardFocus; }
    virtual QFont labelFont() const = 0;
    virtual Leading leading() const = 0;
    /// Paints the leading piece and the label as one row, centred inside the insets.
    void paintContent(QPainter& painter, const QColor& color) const;

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void runAction();
    /// The width the leading piece and its spacing take, 0 without one.
    int leadingWidth(const Leading& piece) const;

    /// The label as last painted.
    struct LabelCache {
        QString text;
        QFont font;
        int available = -1;
        int width = 0;
        qreal ascent = 0;
        QStaticText shown;
    };

    std::function<void()> m_onPressed;
    mutable LabelCache m_label;
    QString m_iconName;
    QMargins m_insets;
    bool m_keyboardFocus = false;
};

/// An action button: a rounded box (radius 18, a 1-wide border) at least minHeight tall, with
/// the icon (size 18; while loading, a small activity indicator in its place) and the label in
/// the large label style at weight 700.
///
/// Enabled exactly when an action is set (setOnPressed) and it is not loading. Disabled, it is
/// drawn at half opacity, except while loading, when it stays fully opaque.
class KitActionButton final : public KitPressable {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitActionButton)

public:
    static constexpr int defaultMinHeight = 46;
    static constexpr int iconSize = 18;
    static constexpr qreal cornerRadius = 18;
    static constexpr qreal dimmedOpacity = 0.5;

    /// Insets of 16 horizontal and 12 vertical, minimum height 46, no action yet (disabled).
    KitActionButton(const QString& label, KitActionButtonVariant variant, QWidget* parent = nullptr);

    /// The action run on a press; an empty function disables the button.
    void setOnPressed(std::function<void()> action);

    /// Shows the activity indicator in place of the icon and disables the button.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    void setVariant(KitActionButtonVariant variant);
    KitActionButtonVariant variant() const { return m_variant; }

    /// Takes the theme's error colour instead of its primary colour.
    void setDanger(bool danger);
    bool isDanger() const { return m_danger; }

    /// Takes all the width it is given, content centred; otherwise as wide as its content.
    void setExpand(bool expand);
    bool expands() const { return m_expand; }

    void setMinHeight(int height);
    int minHeight() const { return m_minHeight; }

    /// A stadium (semicircular ends) instead of the radius of 18.
    void setStadium(bool stadium);
    bool isStadium() const { return m_stadium; }

    /// While loading, the indicator takes the place of the label (and icon), in the middle of the
    /// button, and the button is dimmed like any disabled one: the look of a submit action that
    /// is waiting for its result. The button keeps the size its label gives it.
    void setSpinnerInPlaceOfLabel(bool replace);
    bool spinnerInPlaceOfLabel() const { return m_spinnerInPlaceOfLabel; }

    KitControlLook look() const override;
    /// Whether it is drawn dimmed: disabled and not loading, or loading with the indicator in
    /// place of the label.
    bool isDimmed() const { return !isEnabled() && (!m_loading || m_spinnerInPlaceOfLabel); }
    /// The opacity it is drawn at: dimmedOpacity when dimmed, else 1.
    qreal paintOpacity() const { return isDimmed() ? dimmedOpacity : 1.0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QFont labelFont() const override;
    Leading leading() const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateEnabled();
    void updateSpinner();

    KitActionButtonVariant m_variant;
    bool m_loading = false;
    bool m_danger = false;
    bool m_expand = false;
    bool m_stadium = false;
    bool m_spinnerInPlaceOfLabel = false;
    int m_minHeight = defaultMinHeight;
    QVariantAnimation m_spinner;
};

/// A stadium-shaped label or chip: the leading text (an emoji, say, drawn with the emoji font) or
/// the icon (size 16), then the label in the large label size, at weight 700 when selected and
/// 600 otherwise. With an action (setOnPressed) the whole pill is a button that takes focus;
/// without, it is a plain label that lets clicks through to what lies below.
class KitPill final : public KitPressable {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitPill)

public:
    static constexpr int iconSize = 16;

    /// Insets of 12 horizontal and 8 vertical, not selected, not pressable.
    explicit KitPill(const QString& label, QWidget* parent = nullptr);

    /// Text shown before the label instead of the icon.
    void setLeading(const QString& leading);
    QString leadingText() const { return m_leading; }
    /// The pixel size of the leading text (a mood's emoji is larger than the label); 0, the
    /// default, draws it at the label's size.
    void setLeadingPixelSize(int pixelSize);
    int leadingPixelSize() const { return m_leadingPixelSize; }

    /// The action that makes the pill pressable; an empty function makes it a plain label.
    void setOnPressed(std::function<void()> action);
    bool isPressable() const { return hasOnPressed(); }

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    KitControlLook look() const override;

protected:
    QFont labelFont() const override;
    Leading leading() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_leading;
    int m_leadingPixelSize = 0;
    bool m_selected = false;
};
