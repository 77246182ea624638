#pragma once

#include "app/localization/localized_strings.h"

/// The texts of media tiles, the audio player and the photo and video previews.
class MediaStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    QString audioPaused() const;
    QString audioPlaying() const;
    QString audioReady() const;
    QString noImageSelected() const;
    QString noVideoSelected() const;
    QString previewPhoto() const;
    QString previewVideo() const;
};
