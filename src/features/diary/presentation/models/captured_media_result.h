#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QDateTime>
#include <QString>

#include <optional>

/// What the camera page hands back to the editor when the user accepts a photo or a video: the
/// copy it made in the app's storage. The page pops with this value inside a std::any; closing
/// the page without accepting pops with an empty std::any.
struct CapturedMediaResult {
    MediaType type = MediaType::image;
    /// Absolute path of the copy in the images folder (photo) or the video folder (video).
    QString path;
    /// The recording's length as minutes and seconds; only for a video.
    std::optional<QString> durationLabel;
    /// Local time at which the recording stopped; only for a video.
    std::optional<QDateTime> capturedAt;

    friend bool operator==(const CapturedMediaResult&, const CapturedMediaResult&) = default;
};
