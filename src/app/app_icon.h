#pragma once

#include "app/app_icon_storage.h"

#include <QImage>
#include <QWidget>

/// The app icon as a rounded square badge (corner radius 0.28 of its side). Shows the
/// selection's icon PNG, loaded off the UI thread and cached per selection key and size; while
/// a new picture loads the previous one stays, and without a file (or when it cannot be read)
/// the drawing of the selection's preset stands in.
class AppIconBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppIconBadge)

public:
    explicit AppIconBadge(int size, QWidget* parent = nullptr);

    int badgeSize() const { return m_size; }
    const AppIconSelection& selection() const { return m_selection; }
    void setSelection(const AppIconSelection& selection);

    QSize sizeHint() const override { return {m_size, m_size}; }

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
