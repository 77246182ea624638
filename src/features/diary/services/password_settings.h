#pragma once

#include "core/errors/app_exception.h"
#include "core/json/json_fwd.h"
#include "core/state/async_state_holder.h"
#include "core/state/provider_container.h"

#include <QString>

#include <memory>
#include <optional>

class DocumentsFolder;
class StorageWorker;

/// The stored passcode state. The passcode itself is never stored: only a salt and a digest.
struct PasswordSettingsState {
    bool enabled = false;
    QString salt;
    QString passwordHash;

    /// A passcode is on and both stored values are usable.
    bool hasPassword() const;
    static PasswordSettingsState disabled() { return {}; }

    bool operator==(const PasswordSettingsState&) const = default;
};

struct PasswordHashData {
    QString salt;
    QString hash;
};

enum class PasswordSettingsFailure { invalidCurrentPassword };

/// The current passcode did not match when changing it.
class PasswordSettingsException final : public AppException {
public:
    explicit PasswordSettingsException(PasswordSettingsFailure failure);
    void raise() const override { throw *this; }
    PasswordSettingsException* clone() const override { return new PasswordSettingsException(*this); }
    PasswordSettingsFailure failure() const { return m_failure; }

private:
    PasswordSettingsFailure m_failure;
};

/// Non-empty after trimming; nothing else is required.
bool isValidPassword(const QString& text);
/// 16 random bytes from the system's secure generator, URL-safe Base64 with padding.
QString generatePasswordSalt();
/// SHA-256 of the UTF-8 of salt + ":" + passcode (as typed), as 64 lower-case hex digits. A new
/// salt is drawn when none is given.
PasswordHashData hashPassword(const QString& passcode, const std::optional<QString>& salt = std::nullopt);
/// Whether the passcode matches the state; the digests are compared in constant time.
bool verifyPassword(const QString& passcode, const PasswordSettingsState& state);

/// "password_settings.json": written whole each time. Synchronous; runs on the storage worker.
class PasswordSettingsStorage final {
public:
    explicit PasswordSettingsStorage(std::shared_ptr<const DocumentsFolder> documents);

    QString settingsFile() const;
    Json readRaw() const;
    PasswordSettingsState read() const;
    void write(const PasswordSettingsState& state) const;

private:
    std::shared_ptr<const DocumentsFolder> m_documents;
};

/// The stored passcode state, changed from the settings page.
class PasswordSettingsController final : public AsyncStateHolder<PasswordSettingsState> {
public:
    explicit PasswordSettingsController(ProviderContainer& container);

    QFuture<void> setPassword(const QString& passcode);
    /// Fails with PasswordSettingsException before anything changes when the current passcode
    /// does not match.
    QFuture<void> changePassword(const QString& current, const QString& passcode);
    QFuture<void> disablePassword();

protected:
    QFuture<PasswordSettingsState> build() override;

private:
    /// The value to fall back on: the loaded one, else a fresh read of the file.
    QFuture<PasswordSettingsState> currentValue();
    QFuture<void> publishAndWrite(const PasswordSettingsState& remembered, const PasswordSettingsState& next);

    ProviderContainer& m_container;
};

/// Whether the app is unlocked in this run: locked at start exactly when a passcode exists.
class StartupUnlockSessionController final : public AsyncStateHolder<bool> {
public:
    explicit StartupUnlockSessionController(ProviderContainer& container);

    /// Checks the passcode against the file as it is now; returns whether the app is unlocked.
    QFuture<bool> unlock(const QString& passcode);
    void keepUnlocked();

protected:
    QFuture<bool> build() override;

private:
    ProviderContainer& m_container;
};

extern const Provider<PasswordSettingsStorage> passwordSettingsStorageProvider;
extern const Provider<PasswordSettingsController> passwordSettingsControllerProvider;
extern const Provider<StartupUnlockSessionController> startupUnlockSessionControllerProvider;
