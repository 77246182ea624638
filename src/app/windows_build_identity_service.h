#pragma once

#include "core/state/provider_container.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct AppIconSelection;
class StorageWorker;

/// Copies the current app icon into the Windows build resources of the app's own source
/// project (windows/runner/resources/app_icon.ico), so that the next build carries it as the
/// executable's icon, and puts the original back. The project is looked for above the current
/// directory and above the running executable. Holds no state.
class WindowsBuildIdentityService final {
public:
    /// Where to start looking for the project, in this order; a null function is skipped.
    struct SearchStarts {
        std::function<QString()> currentDirectory;
        std::function<QString()> executableDirectory;

        /// The process's working directory and the folder of the running executable.
        static SearchStarts ofProcess();
    };

    explicit WindowsBuildIdentityService(std::shared_ptr<StorageWorker> worker,
                                         SearchStarts starts = SearchStarts::ofProcess());

    /// Whether a project root is found. Synchronous: a few existence checks per folder level.
    /// A folder whose files cannot be checked counts as no project.
    bool canSyncBuildIcon() const;
    /// The project root, if any; throws when an existence check fails.
    std::optional<QString> findProjectRoot() const;

    /// Writes the selection's PNG as a seven-image ICO over app_icon.ico, after backing the
    /// original up once as app_icon_default.ico.
    QFuture<void> applyBuildIcon(const AppIconSelection& selection) const;
    /// Copies app_icon_default.ico back over app_icon.ico; the backup stays.
    QFuture<void> resetBuildIcon() const;

    /// The resources folder under a project root: windows/runner/resources.
    static QString resourcesFolder(const QString& projectRoot);
    /// The first folder, from start upwards, that holds the project's CMakeLists.txt and
    /// windows/runner/resources/app_icon.ico; throws when an existence check fails.
    static std::optional<QString> walkUpForProjectRoot(const QString& start);
    /// The seven square sizes of the built icon, largest first.
    static const QList<int>& iconSizes();
    /// The 256 × 256 icon followed by bilinear resizes to the other sizes.
    static QList<QImage> iconImages(const QImage& icon);
    /// An ICO file holding each image as a 32-bit PNG, in the given order.
    static QByteArray encodeIco(const QList<QImage>& images);

private:
    QStringList searchStarts() const;

    std::shared_ptr<StorageWorker> m_worker;
    SearchStarts m_starts;
};

extern const Provider<WindowsBuildIdentityService> windowsBuildIdentityServiceProvider;
