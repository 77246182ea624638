/*
 * Builds the names shown for moods, media and untitled entries. Mood texts run from
 * moodStatusLabel through moodLabel to defaultMoodLabel; media labels join mediaKind, an optional
 * duration, mediaLabelSeparator and the file name.
 */
#include "features/diary/presentation/localization/diary_record_strings.h"

#include "features/diary/domain/diary_entry.h"

namespace {

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

QString DiaryRecordStrings::untitledEntry() const
{
    return pick(u"Untitled entry", u"无标题日记");
}

// The ids must match those in DiaryMood::defaults; a built-in mood missing here would show its raw
// id.
QString DiaryRecordStrings::defaultMoodLabel(const QString& id) const
{
    if (id == u"happy") {
        return pick(u"Happy", u"开心");
    }
    if (id == u"calm") {
        return pick(u"Calm", u"平静");
    }
    if (id == u"neutral") {
        return pick(u"Neutral", u"一般");
    }
    if (id == u"sad") {
        return pick(u"Sad", u"难过");
    }
    if (id == u"angry") {
        return pick(u"Angry", u"生气");
    }
    return id;
}

// A user mood with a blank label ends up showing its id.
QString DiaryRecordStrings::moodLabel(const DiaryMood& mood) const
{
    const QString label = mood.label.trimmed();
    return label.isEmpty() ? defaultMoodLabel(mood.id) : label;
}

QString DiaryRecordStrings::moodStatusLabel(const DiaryMood& mood) const
{
    return pick(u"Mood", u"情绪") % u": " % moodLabel(mood);
}

QString DiaryRecordStrings::mediaKind(MediaType type) const
{
    switch (type) {
    case MediaType::image:
        return pick(u"Image", u"图片");
    case MediaType::video:
        return pick(u"Video", u"视频");
    case MediaType::audio:
        break;
    }
    // Serves audio and any value outside the enum.
    return pick(u"Audio", u"录音");
}

QString DiaryRecordStrings::mediaLabelSeparator() const
{
    // The full-width Chinese colon carries its own spacing, so no space follows it.
    return pick(u": ", u"：");
}

QString DiaryRecordStrings::mediaLabel(const DiaryMedia& media, const QString& fileName) const
{
    QString kind = mediaKind(media.type);
    // Photos have no length; a duration label on one is ignored.
    if (media.type != MediaType::image && !isBlank(media.durationLabel)) {
        // The blank check above guarantees a value to dereference. "Video" with "00:12" becomes
        // "Video 00:12" before the separator is added.
        kind += u' ' % *media.durationLabel;
    }
    return kind % mediaLabelSeparator() % fileName;
}
