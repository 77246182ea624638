/*
 * Loads the stored icon selection and runs changes to it as tasks on the storage worker. The
 * setters differ only in the storage call they hand to apply(), which submits it and continues on
 * this holder. The selection that call returns, not the caller's argument, becomes the new state.
 */
#include "app/app_icon_controller.h"

#include "core/state/future_utils.h"
#include "core/storage/storage_worker.h"

const Provider<AppIconController> appIconControllerProvider("appIconControllerProvider",
                                                            [](ProviderContainer& container) {
                                                                return std::make_shared<AppIconController>(container);
                                                            });

AppIconController::AppIconController(ProviderContainer& container)
    : m_container(container)
    , m_worker(container.read(storageWorkerProvider))
{
}

QFuture<AppIconSelection> AppIconController::build()
{
    auto storage = m_container.read(appIconStorageProvider);
    return m_worker->submit([storage] { return storage->read(); });
}

QFuture<void> AppIconController::setPreset(AppIconPreset preset)
{
    return apply([preset](const AppIconStorage& storage) { return storage.writePreset(preset); });
}

QFuture<void> AppIconController::setCustomImage(const QString& path)
{
    // The path is captured by value because the task may run after the caller's string is gone.
    return apply([path](const AppIconStorage& storage) { return storage.writeCustomImage(path); });
}

QFuture<void> AppIconController::reset()
{
    return apply([](const AppIconStorage& storage) { return storage.reset(); });
}

QFuture<void> AppIconController::apply(std::function<AppIconSelection(const AppIconStorage&)> write)
{
    // Taken before the write is submitted and empty when no selection has loaded; the continuation
    // picks its failure path by it.
    const std::optional<AppIconSelection> previous = state().dataOrNull();
    auto storage = m_container.read(appIconStorageProvider);
    return continueOn(this, m_worker->submit([storage, write = std::move(write)] { return write(*storage); }),
                      [this, previous](QFuture<AppIconSelection> done) {
                          try {
                              AppIconSelection selection = takeResult(done);
                              supersedeBuild();
                              setData(std::move(selection));
                          } catch (const AppException& error) {
                              if (previous) {
                                  restoreAfterFailure(*previous, error);
                              } else {
                                  setError(error);
                              }
                              // Rethrown so that the returned future fails too; otherwise the
                              // caller would see a failed write finish normally.
                              throw;
                          }
                      });
}

AppIconSelection resolveAppIconSelection(const AsyncValue<AppIconSelection>& state)
{
    // Tests for data rather than for an error, so a state without a value never gets dereferenced.
    return state.hasData() ? *state.value() : AppIconSelection{};
}
