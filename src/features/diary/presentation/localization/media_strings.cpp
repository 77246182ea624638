/*
 * Gives the media tiles, the audio player and the previews their wording; each method hands an
 * English and a Chinese literal to pick() and takes no arguments, so choosing the text that fits
 * the playback or selection state is left to the caller.
 */
#include "features/diary/presentation/localization/media_strings.h"

QString MediaStrings::audioPaused() const
{
    return pick(u"Paused", u"已暂停");
}

QString MediaStrings::audioPlaying() const
{
    return pick(u"Playing", u"播放中");
}

QString MediaStrings::audioReady() const
{
    return pick(u"Ready to play", u"可播放");
}

QString MediaStrings::noImageSelected() const
{
    return pick(u"No image selected for preview.", u"未选中要预览的图片。");
}

QString MediaStrings::noVideoSelected() const
{
    return pick(u"No video selected for preview.", u"未选中要预览的视频。");
}

QString MediaStrings::previewPhoto() const
{
    return pick(u"Preview photo", u"预览照片");
}

QString MediaStrings::previewVideo() const
{
    return pick(u"Preview video", u"预览视频");
}
