/*
 * Checks the camera error type and the Qt camera backend without needing a camera. The first test
 * sends an error through a failed future and compares what arrives with a table. The others ask a
 * real backend for its cameras, then take a controller for an id that matches no device through
 * creation, a failed initialize and calls made while it is closed.
 */
#include "core/platform/camera.h"
#include "support/test_support.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QTest>

using namespace testing;

// Lets the optional serve as a column type in the test table; it has to stand before the first use
// of that type there.
Q_DECLARE_METATYPE(std::optional<QString>)

/// The camera through Qt Multimedia on this machine, and the camera error's forms.
class TestCamera final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theErrorKeepsItsCodeAndDescription_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<QString>>("description");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("textForm");
        QTest::newRow("with a description")
            << u"CameraAccessDenied"_qs << std::optional(u"The user refused"_qs) << u"The user refused"_qs
            << u"CameraException(CameraAccessDenied, The user refused)"_qs;
        // Without a description, detail falls back to the code, while the text form writes null in
        // its place.
        QTest::newRow("code only") << u"CaptureFailed"_qs << std::optional<QString>() << u"CaptureFailed"_qs
                                   << u"CameraException(CaptureFailed, null)"_qs;
    }

    void theErrorKeepsItsCodeAndDescription()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<QString>, description);
        QFETCH(QString, detail);
        QFETCH(QString, textForm);
        // It travels through a future as itself, as the page receives it.
        std::optional<CameraException> received;
        try {
            await(failedFuture<void>(CameraException(code, description)));
        } catch (const CameraException& error) {
            // The copy outlives the handler. If the future delivered another type, the catch-all
            // below would leave received empty and the check after it would fail.
            received = error;
        } catch (...) {
        }
        QVERIFY(received);
        QCOMPARE(received->code(), code);
        QCOMPARE(received->description(), description);
        QCOMPARE(received->detail(), detail);
        QCOMPARE(CameraException(code, description).toString(), textForm);
    }

    void theQtBackendListsTheCamerasOfThisMachine()
    {
        QtCameraBackend backend;
        const QList<CameraDescription> cameras = await(backend.availableCameras());
        // This machine has none; a machine with cameras lists each with an id.
        QCOMPARE(cameras.size(), QMediaDevices::videoInputs().size());
        for (const CameraDescription& camera : cameras) {
            QVERIFY(!camera.id.isEmpty());
        }
    }

    void openingACameraThatIsNotThereFails()
    {
        QtCameraBackend backend;
        std::unique_ptr<CameraController> controller =
            backend.createController(CameraDescription{u"no-such-camera"_qs, u"Gone"_qs}, CameraSettings{});
        QCOMPARE(controller->description().id, u"no-such-camera"_qs);
        QVERIFY(!controller->isInitialized());
        // Before a camera is open, the ratio is a usable 1.0 rather than zero.
        QCOMPARE(controller->aspectRatio(), 1.0);
        try {
            await(controller->initialize());
            // QFAIL returns from the test instead of throwing, so the handler below can't swallow
            // it.
            QFAIL("a camera that is not there opened");
        } catch (const CameraException& error) {
            QCOMPARE(error.code(), QString::fromLatin1(CameraException::notFound));
        }
        QVERIFY(!controller->isInitialized());
        // Nothing can be taken from a camera that is not open, and that is said, not crashed on.
        try {
            await(controller->takePicture());
            QFAIL("a picture came from a closed camera");
        } catch (const CameraException& error) {
            QCOMPARE(error.code(), QString::fromLatin1(CameraException::notInitialized));
        }
        // Only the presence of a failure text is checked here, not its code.
        QVERIFY(!awaitFailure(controller->stopVideoRecording()).isEmpty());
    }
};

QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
