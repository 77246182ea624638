#pragma once

#include "app/localization/localized_strings.h"

/// The camera capture page's texts, and the names of its two modes that the editor's buttons
/// carry too.
class CameraStrings final : public LocalizedStrings {
public:
    using LocalizedStrings::LocalizedStrings;

    // The two modes, also named on the editor's buttons that open the camera
    QString recordVideo() const;
    QString takePhoto() const;

    // Camera capture page
    QString applyCrop() const;
    QString cameraCapture() const;
    QString cameraLoading() const;
    QString cameraPermissionDenied() const;
    QString cameraUnavailable() const;
    QString cancelCrop() const;
    QString cropPhoto() const;
    QString croppingPhoto() const;
    QString photoCropped() const;
    QString photoMode() const;
    QString recordingVideo() const;
    QString retakePhoto() const;
    QString retakeVideo() const;
    QString startVideoRecording() const;
    QString stopVideoRecording() const;
    QString usePhoto() const;
    QString useVideo() const;
    QString videoMode() const;
    QString videoRecordingSaved() const;
};
