/*
 * Supplies the camera page's texts in two languages. Each method is independent and passes one
 * pair to the inherited pick, English first and Chinese second; swapping the two would show the
 * wrong language without any compile error.
 */
#include "features/diary/presentation/localization/camera_strings.h"

// The two modes

QString CameraStrings::recordVideo() const
{
    return pick(u"Record video", u"录视频");
}

QString CameraStrings::takePhoto() const
{
    return pick(u"Take photo", u"拍照");
}

// Camera capture page

QString CameraStrings::applyCrop() const
{
    return pick(u"Apply crop", u"应用裁剪");
}

QString CameraStrings::cameraCapture() const
{
    return pick(u"Camera capture", u"相机拍摄");
}

// Both languages use three plain dots for work in progress, as croppingPhoto does.
QString CameraStrings::cameraLoading() const
{
    return pick(u"Initializing camera...", u"正在初始化相机...");
}

QString CameraStrings::cameraPermissionDenied() const
{
    return pick(u"Camera permission denied.", u"相机权限被拒绝。");
}

QString CameraStrings::cameraUnavailable() const
{
    return pick(u"No camera available.", u"未检测到可用相机。");
}

QString CameraStrings::cancelCrop() const
{
    return pick(u"Cancel crop", u"取消裁剪");
}

QString CameraStrings::cropPhoto() const
{
    return pick(u"Crop", u"裁剪");
}

QString CameraStrings::croppingPhoto() const
{
    return pick(u"Cropping...", u"裁剪中...");
}

// Reports the finished crop as a full sentence, while cropPhoto and croppingPhoto hold the short
// texts for the action and its progress.
QString CameraStrings::photoCropped() const
{
    return pick(u"Photo cropped.", u"照片裁剪完成。");
}

QString CameraStrings::photoMode() const
{
    return pick(u"Photo", u"照片");
}

QString CameraStrings::recordingVideo() const
{
    return pick(u"Recording video", u"正在录制视频");
}

QString CameraStrings::retakePhoto() const
{
    return pick(u"Retake", u"重拍");
}

// Worded apart from retakePhoto in both languages, so the two cannot share one text.
QString CameraStrings::retakeVideo() const
{
    return pick(u"Record again", u"重新录制");
}

QString CameraStrings::startVideoRecording() const
{
    return pick(u"Start video recording", u"开始录视频");
}

// The editor's stopRecording has the same English words, but its Chinese text speaks of sound
// recording, so the two must stay separate.
QString CameraStrings::stopVideoRecording() const
{
    return pick(u"Stop recording", u"停止录制");
}

QString CameraStrings::usePhoto() const
{
    return pick(u"Use photo", u"使用照片");
}

QString CameraStrings::useVideo() const
{
    return pick(u"Use video", u"使用视频");
}

QString CameraStrings::videoMode() const
{
    return pick(u"Video", u"视频");
}

QString CameraStrings::videoRecordingSaved() const
{
    return pick(u"Video recording saved.", u"视频已保存。");
}
