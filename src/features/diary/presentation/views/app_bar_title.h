#pragma once

#include <QWidget>

class AppIconBadge;
struct AppIconSelection;
struct DiaryTheme;

/// The app icon at size 30, 12 of space and the title in the medium title style at weight 700,
/// on one line, cut with an ellipsis.
class AppBarTitle final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppBarTitle)

public:
    explicit AppBarTitle(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    void setSelection(const AppIconSelection& selection);
    void setTheme(const DiaryTheme& theme);
    AppIconBadge* badge() const { return m_badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    AppIconBadge* m_badge = nullptr;
    QString m_title;
    const DiaryTheme* m_theme = nullptr;
};
