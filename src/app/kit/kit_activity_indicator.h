#pragma once

#include <QVariantAnimation>
#include <QWidget>

/// A small spinning activity indicator in the theme's primary colour, of a fixed size. It turns
/// only while it is shown.
class KitActivityIndicator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitActivityIndicator)

public:
    static constexpr int defaultSize = 24;
    static constexpr int turnMs = 900;

    explicit KitActivityIndicator(QWidget* parent = nullptr, int size = defaultSize);

    /// Whether it is turning now.
    bool isSpinning() const { return m_spinner.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_spinner;
};
