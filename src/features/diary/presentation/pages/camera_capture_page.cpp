#include "features/diary/presentation/pages/camera_capture_page.h"

#include "features/diary/presentation/localization/camera_strings.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

CameraCaptureMode cameraCaptureModeFromQuery(const QMap<QString, QString>& query)
{
    return query.value(QStringLiteral("mode")) == u"video" ? CameraCaptureMode::video : CameraCaptureMode::photo;
}

CameraCapturePage::CameraCapturePage(CameraCaptureMode initialMode, QWidget* parent)
    : QWidget(parent)
    , m_initialMode(initialMode)
    , m_caption(new QLabel(this))
{
    setObjectName(QStringLiteral("camera-capture-page"));
    setAutoFillBackground(true);
    m_caption->setObjectName(QStringLiteral("camera-capture-caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    updateTexts();
}

void CameraCapturePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}

void CameraCapturePage::updateTexts()
{
    const CameraStrings strings(locale());
    const QString mode = m_initialMode == CameraCaptureMode::video ? strings.recordVideo() : strings.takePhoto();
    m_caption->setText(strings.cameraCapture() + u"\n" + mode);
}
