#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QWidget>

#include <optional>

class LocalVideoPlayer;
class MediaPreviewCard;
class MediaPreviewFrame;
class ProviderContainer;

/// "/video-preview": one video in a player with controls (16:9, the whole picture shown), with
/// a card giving its capture time and length. Without a medium, a notice that nothing was chosen.
class VideoPreviewPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoPreviewPage)

public:
    static constexpr qreal cornerRadius = 28;

    VideoPreviewPage(ProviderContainer& container, std::optional<DiaryMedia> media, QWidget* parent = nullptr);

    const std::optional<DiaryMedia>& media() const { return m_media; }
    MediaPreviewFrame* frame() const { return m_frame; }
    LocalVideoPlayer* player() const { return m_player; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateTexts();

    std::optional<DiaryMedia> m_media;
    MediaPreviewFrame* m_frame = nullptr;
    LocalVideoPlayer* m_player = nullptr;
    MediaPreviewCard* m_card = nullptr;
};
