#pragma once

#include <QWidget>

#include <functional>

class AppStrings;
class KitActionButton;
class ProviderContainer;
class QLabel;
class QScrollArea;

/// What the photo and video previews share: a navigation bar (a back control and the page's
/// title), and a body that holds either a centred notice (no medium) or a panel and an info
/// card. From a width of 1024 the card (280 wide) stands right of the panel, 24 apart, inset
/// 24; narrower, the panel, 20, then the card scroll in one column inset 24.
class MediaPreviewFrame final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaPreviewFrame)

public:
    static constexpr int wideThreshold = 1024;
    static constexpr int inset = 24;
    static constexpr int wideGap = 24;
    static constexpr int narrowGap = 20;
    static constexpr int cardWidth = 280;

    /// The panel's height for the space the body offers (its width, and its height inside the
    /// insets above and below) and the width the panel gets.
    using PanelHeight = std::function<int(QSize available, int panelWidth, bool wide)>;
    using Text = std::function<QString(const QLocale&)>;

    MediaPreviewFrame(ProviderContainer& container, Text title, QWidget* parent = nullptr);

    /// Shows the notice in the middle of the body instead of a panel and a card.
    void setNotice(Text notice);
    /// Shows the panel and the card (the frame takes them).
    void setContent(QWidget* panel, QWidget* card, PanelHeight panelHeight);

    static bool isWide(int width) { return width >= wideThreshold; }
    QWidget* panel() const { return m_panel; }
    QWidget* card() const { return m_card; }
    QLabel* notice() const { return m_notice; }
    /// The area below the navigation bar.
    QWidget* body() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Body;

    void updateTexts();
    void goBack();

    ProviderContainer& m_container;
    Text m_title;
    Text m_noticeText;
    KitActionButton* m_back = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_notice = nullptr;
    Body* m_body = nullptr;
    QWidget* m_panel = nullptr;
    QWidget* m_card = nullptr;
};

/// The rounded card beside or under a preview's panel: a title in the large title style, then
/// lines of text.
class MediaPreviewCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaPreviewCard)

public:
    explicit MediaPreviewCard(QWidget* parent = nullptr);

    /// The title and the lines, each line after its gap.
    struct Line {
        QString text;
        int gapBefore = 8;
    };
    void setTexts(const QString& title, const QList<Line>& lines);
    QStringList texts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyFonts();

    QLabel* m_title = nullptr;
    QList<QLabel*> m_lines;
    class QVBoxLayout* m_layout = nullptr;
};
