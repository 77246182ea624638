#pragma once

#include "app/app_icon_storage.h"
#include "core/state/async_state_holder.h"
#include "core/state/provider_container.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>

class StorageWorker;

/// The app icon choice. Unlike the other settings, a change is shown only once it has been
/// written: the state keeps the previous selection while the write runs, becomes the new one
/// on success, and on failure passes through the error back to the previous selection (or
/// stays in error when there was none) while the failure goes to the caller.
class AppIconController final : public AsyncStateHolder<AppIconSelection> {
public:
    explicit AppIconController(ProviderContainer& container);

    QFuture<void> setPreset(AppIconPreset preset);
    QFuture<void> setCustomImage(const QString& path);
    QFuture<void> reset();

protected:
    QFuture<AppIconSelection> build() override;

private:
    QFuture<void> apply(std::function<AppIconSelection(const AppIconStorage&)> write);

    ProviderContainer& m_container;
    std::shared_ptr<StorageWorker> m_worker;
};

/// The loaded selection; the default one (orbital preset, no file) while loading and after a
/// failed load.
AppIconSelection resolveAppIconSelection(const AsyncValue<AppIconSelection>& state);

extern const Provider<AppIconController> appIconControllerProvider;
