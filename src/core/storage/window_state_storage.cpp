/*
 * Stores the main window's last place as a JSON object and works out where the window goes at the
 * next start. read() gives either a complete, checked state or nothing. place() takes that
 * optional state together with the current screens, so a damaged file and a vanished screen both
 * end in the default placement.
 */
#include "core/storage/window_state_storage.h"

#include "core/errors/app_exception.h"
#include "core/json/json.h"
#include "core/platform/documents_folder.h"
#include "core/storage/data_root.h"
#include "core/storage/settings_file.h"
#include "core/storage/storage_log.h"

#include <algorithm>

const Provider<WindowStateStorage>
    windowStateStorageProvider("windowStateStorageProvider", [](ProviderContainer& container) {
        return std::make_shared<WindowStateStorage>(container.read(documentsFolderProvider));
    });

namespace windowPlacement {

namespace {

/// The geometry shrunk to fit the area and moved inside it, keeping its top-left where it can.
QRect fitInto(QRect geometry, const QRect& area)
{
    geometry.setWidth(std::min(geometry.width(), area.width()));
    geometry.setHeight(std::min(geometry.height(), area.height()));
    // Shrinking comes first because std::clamp needs a lower bound that does not exceed the upper
    // one. QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 1919, a window
    // 800 wide may start at 1919 - 800 + 1 = 1120 at most.
    geometry.moveLeft(std::clamp(geometry.left(), area.left(), area.right() - geometry.width() + 1));
    geometry.moveTop(std::clamp(geometry.top(), area.top(), area.bottom() - geometry.height() + 1));
    return geometry;
}

bool showsEnoughOn(const QRect& geometry, const QRect& area)
{
    const QRect visible = geometry.intersected(area);
    // A window smaller than the minimum need only be wholly visible: one that is 100 wide needs
    // 100 columns on the screen, not 120.
    return visible.width() >= std::min(minimumVisibleWidth, geometry.width()) &&
           visible.height() >= std::min(minimumVisibleHeight, geometry.height());
}

} // namespace

WindowPlacement defaultPlacement(const WindowScreen& primary, QSize defaultSize)
{
    const QRect area = primary.availableGeometry;
    QRect geometry(QPoint(0, 0), defaultSize.boundedTo(area.size()));
    geometry.moveCenter(area.center());
    return WindowPlacement{geometry, false};
}

WindowPlacement place(const std::optional<WindowState>& saved, const QList<WindowScreen>& screens,
                      const WindowScreen& primary, QSize defaultSize)
{
    if (!saved || saved->normalGeometry.isEmpty()) {
        return defaultPlacement(primary, defaultSize);
    }
    for (const WindowScreen& screen : screens) {
        // With an empty saved name the screens are tried in list order, and the first that shows
        // enough wins.
        if (!saved->screenName.isEmpty() && screen.name != saved->screenName) {
            continue;
        }
        // The test uses the saved geometry as it was; after fitInto() it would lie inside the area
        // anyway and the test would decide nothing.
        if (showsEnoughOn(saved->normalGeometry, screen.availableGeometry)) {
            return WindowPlacement{fitInto(saved->normalGeometry, screen.availableGeometry), saved->maximized};
        }
    }
    return defaultPlacement(primary, defaultSize);
}

} // namespace windowPlacement

WindowStateStorage::WindowStateStorage(std::shared_ptr<const DocumentsFolder> documents)
    : m_documents(std::move(documents))
{
}

QString WindowStateStorage::settingsFile() const
{
    return dataRoot::settingsFilePath(*m_documents, QStringLiteral("window_state.json"));
}

std::optional<WindowState> WindowStateStorage::read() const
{
    std::optional<Json> value;
    try {
        // Before :: the name settingsFile means the namespace; the argument calls the member
        // function of the same name.
        value = settingsFile::read(settingsFile());
    } catch (const AppException& error) {
        // The window's place is a convenience: a file that cannot be read gives the default place.
        qCDebug(lcStorage).noquote() << "Window state not read:" << error.message();
        return std::nullopt;
    }
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    const auto integer = [&](const char* key) -> std::optional<int> {
        const Json* member = json::member(*value, key);
        if (!member || !member->is_number_integer()) {
            return std::nullopt;
        }
        const auto number = member->get<long long>();
        // Far beyond any desktop: such a value is damage, not a place.
        if (number < -1'000'000 || number > 1'000'000) {
            return std::nullopt;
        }
        return int(number);
    };
    const std::optional<int> x = integer("x");
    const std::optional<int> y = integer("y");
    const std::optional<int> width = integer("width");
    const std::optional<int> height = integer("height");
    const Json* maximized = json::member(*value, "maximized");
    const std::optional<QString> screen = settingsFile::stringMember(*value, "screen");
    // One bad member discards the whole state. Only the sizes must be positive: x and y may be
    // negative, as on a screen left of the primary one.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0 || !maximized || !maximized->is_boolean() ||
        !screen) {
        return std::nullopt;
    }
    return WindowState{QRect(*x, *y, *width, *height), maximized->get<bool>(), *screen};
}

void WindowStateStorage::write(const WindowState& state) const
{
    // The keys must match those in read(). The state is not checked here, so an empty geometry
    // would be written but read back as nothing.
    Json object = Json::object();
    object["x"] = state.normalGeometry.x();
    object["y"] = state.normalGeometry.y();
    object["width"] = state.normalGeometry.width();
    object["height"] = state.normalGeometry.height();
    object["maximized"] = state.maximized;
    object["screen"] = json::fromString(state.screenName);
    settingsFile::write(settingsFile(), object);
}
