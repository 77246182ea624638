/*
 * Checks the camera texts in English and Chinese against one constant table. A row pairs a name
 * and a pointer to a CameraStrings member with the two expected wordings. The same table feeds the
 * wording comparison and the language check, so one new row brings a text under both. The slots
 * share nothing but that table, so they can run alone or in a different order.
 */
#include "features/diary/presentation/localization/camera_strings.h"
#include "support/strings_test_support.h"

#include <QTest>

using namespace testing;

namespace {

// Every fixed text, worded exactly as the product shows it.
const FixedText<CameraStrings> allFixedTexts[] = {
    {"recordVideo", &CameraStrings::recordVideo, u"Record video", u"录视频"},
    {"takePhoto", &CameraStrings::takePhoto, u"Take photo", u"拍照"},
    {"applyCrop", &CameraStrings::applyCrop, u"Apply crop", u"应用裁剪"},
    {"cameraCapture", &CameraStrings::cameraCapture, u"Camera capture", u"相机拍摄"},
    {"cameraLoading", &CameraStrings::cameraLoading, u"Initializing camera...", u"正在初始化相机..."},
    {"cameraPermissionDenied", &CameraStrings::cameraPermissionDenied, u"Camera permission denied.",
     u"相机权限被拒绝。"},
    {"cameraUnavailable", &CameraStrings::cameraUnavailable, u"No camera available.", u"未检测到可用相机。"},
    {"cancelCrop", &CameraStrings::cancelCrop, u"Cancel crop", u"取消裁剪"},
    {"cropPhoto", &CameraStrings::cropPhoto, u"Crop", u"裁剪"},
    {"croppingPhoto", &CameraStrings::croppingPhoto, u"Cropping...", u"裁剪中..."},
    {"photoCropped", &CameraStrings::photoCropped, u"Photo cropped.", u"照片裁剪完成。"},
    {"photoMode", &CameraStrings::photoMode, u"Photo", u"照片"},
    {"recordingVideo", &CameraStrings::recordingVideo, u"Recording video", u"正在录制视频"},
    {"retakePhoto", &CameraStrings::retakePhoto, u"Retake", u"重拍"},
    {"retakeVideo", &CameraStrings::retakeVideo, u"Record again", u"重新录制"},
    {"startVideoRecording", &CameraStrings::startVideoRecording, u"Start video recording", u"开始录视频"},
    {"stopVideoRecording", &CameraStrings::stopVideoRecording, u"Stop recording", u"停止录制"},
    {"usePhoto", &CameraStrings::usePhoto, u"Use photo", u"使用照片"},
    {"useVideo", &CameraStrings::useVideo, u"Use video", u"使用视频"},
    {"videoMode", &CameraStrings::videoMode, u"Video", u"视频"},
    {"videoRecordingSaved", &CameraStrings::videoRecordingSaved, u"Video recording saved.", u"视频已保存。"},
};

} // namespace

class TestCameraStrings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds this slot by the _data suffix and runs fixedTexts once per row, so the two
    // must be renamed together.
    void fixedTexts_data() { addFixedTextRows(allFixedTexts); }
    void fixedTexts() { compareFixedText(allFixedTexts); }
    // Without a _data slot of its own this runs once, over the whole table.
    void fixedTextsAreInTheirLanguage() { verifyFixedTextsAreInTheirLanguage(allFixedTexts); }
};

// Starts a QCoreApplication rather than a GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCameraStrings)
#include "tst_camera_strings.moc"
