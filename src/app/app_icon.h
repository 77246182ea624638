#pragma once

#include "app/app_icon_storage.h"

#include <QImage>
#include <QWidget>

/// The app icon as a rounded square badge (corner radius 0.28 of its side). A custom selection
/// shows its picture, loaded off the UI thread and cached per selection key and size; while a
/// new picture loads the previous one stays, and when it cannot be read the preset badge stands
/// in. Otherwise the badge draws its preset: the preset's gradient (the same colours as the
/// window icon) under a few thin shapes and a Material glyph, drawn at the badge's own size so
/// that it stays crisp where the 256-pixel window icon would be blurred down.
class AppIconBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppIconBadge)

public:
    explicit AppIconBadge(int size, QWidget* parent = nullptr);

    int badgeSize() const { return m_size; }
    const AppIconSelection& selection() const { return m_selection; }
    void setSelection(const AppIconSelection& selection);

    QSize sizeHint() const override { return {m_size, m_size}; }

    /// The preset's badge as a square of side size (logical pixels) at the pixel ratio, before
    /// the rounded corners are cut: gradient and layers. Drawn once per preset, size and ratio.
    static QImage presetSquare(AppIconPreset preset, int size, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    QString imageKey() const;

    int m_size;
    AppIconSelection m_selection;
    QImage m_image;
    QString m_imageKey;
    quint64 m_loadGeneration = 0;
};
