/*
 * Checks the fixed English and Chinese wording of MediaStrings by handing one table to shared
 * helpers, which add the rows, compare each text and check its language.
 */
#include "features/diary/presentation/localization/media_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<MediaStrings> allFixedTexts[] = {
    {"audioPaused", &MediaStrings::audioPaused, u"Paused", u"已暂停"},
    {"audioPlaying", &MediaStrings::audioPlaying, u"Playing", u"播放中"},
    {"audioReady", &MediaStrings::audioReady, u"Ready to play", u"可播放"},
    {"noImageSelected", &MediaStrings::noImageSelected, u"No image selected for preview.", u"未选中要预览的图片。"},
    {"noVideoSelected", &MediaStrings::noVideoSelected, u"No video selected for preview.", u"未选中要预览的视频。"},
    {"previewPhoto", &MediaStrings::previewPhoto, u"Preview photo", u"预览照片"},
    {"previewVideo", &MediaStrings::previewVideo, u"Preview video", u"预览视频"},
};

} // namespace

class TestMediaStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Must keep the name of the slot below plus _data, since Qt Test pairs the two by name.
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    void fixedTexts() { compareFixedText(allFixedTexts); }
    // Has no _data partner, so it runs once and takes the whole table in a single call.
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }
};

QTEST_GUILESS_MAIN(TestMediaStrings)
#include "tst_media_strings.moc"
