#pragma once

#include "app/localization/localized_strings.h"

struct DiaryMedia;
struct DiaryMood;
enum class MediaType;

/// The names the diary's records go by wherever they are shown or written: the title of an
/// untitled entry, mood names, media labels.
class DiaryRecordStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    /// The title shown for an entry whose own title is blank.
    QString untitledEntry() const;
    /// The localized name of a built-in mood id; any other id unchanged.
    QString defaultMoodLabel(const QString& id) const;
    /// The mood's own label, trimmed, or defaultMoodLabel of its id when that is empty.
    QString moodLabel(const DiaryMood& mood) const;
    /// "Mood: {moodLabel}" / "情绪: {moodLabel}".
    QString moodStatusLabel(const DiaryMood& mood) const;
    /// "Image: clip.jpg", "Video 00:12: clip.mp4", "录音：a.m4a" ...; fileName is the last
    /// component of the media file's path. A blank duration label counts as none.
    QString mediaLabel(const DiaryMedia& media, const QString& fileName) const;
    /// The word a media label starts with: "Image", "Audio", "Video" / "图片", "录音", "视频".
    QString mediaKind(MediaType type) const;
    /// What stands between a media label's kind (and duration) and the file name: ": " / "：".
    QString mediaLabelSeparator() const;
};
