#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QWidget>

#include <optional>

class ImageZoomView;
class MediaPreviewCard;
class MediaPreviewFrame;
class ProviderContainer;

/// "/image-preview": one photo in a zoom-and-pan viewer, with a card naming it. Without a
/// medium, a notice that nothing was chosen.
class ImagePreviewPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImagePreviewPage)

public:
    ImagePreviewPage(ProviderContainer& container, std::optional<DiaryMedia> media, QWidget* parent = nullptr);

    /// The viewer's height: from a width of 1024 the available height less 24, within 420..760;
    /// narrower, 0.56 of the available height, within 280..520.
    static int panelHeight(int availableHeight, bool wide);

    const std::optional<DiaryMedia>& media() const { return m_media; }
    MediaPreviewFrame* frame() const { return m_frame; }
    ImageZoomView* viewer() const { return m_viewer; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateTexts();

    std::optional<DiaryMedia> m_media;
    MediaPreviewFrame* m_frame = nullptr;
    ImageZoomView* m_viewer = nullptr;
    MediaPreviewCard* m_card = nullptr;
};
