#pragma once

#include "core/errors/app_exception.h"
#include "core/state/provider_container.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

/// Protects small secrets (the AI key) so that only the current user account can read them back.
/// The protected bytes are opaque; callers store them as they are (Base64 in a JSON file).
///
/// Both operations may be called from any thread and never block: a keyring answers later, so
/// the results come as futures. Their continuations may run on another thread than the caller's.
class DataProtection {
public:
    virtual ~DataProtection() = default;

    /// The protected form of the bytes. Fails with AppException when nothing can protect them.
    virtual QFuture<QByteArray> protect(const QByteArray& plain) = 0;
    /// The original bytes; nothing when these bytes cannot be unprotected by this user account
    /// (made by another user or machine, damaged, or the user's master key is lost). Never fails.
    virtual QFuture<std::optional<QByteArray>> unprotect(const QByteArray& protectedBytes) = 0;
};

#ifdef Q_OS_WIN

/// The Windows data protection interface (DPAPI) in user scope, without extra entropy. The
/// protected form is the DPAPI blob itself.
class WindowsDataProtection final : public DataProtection {
public:
    QFuture<QByteArray> protect(const QByteArray& plain) override;
    QFuture<std::optional<QByteArray>> unprotect(const QByteArray& protectedBytes) override;
};

#else

/// Raised by a master-key store that does not exist on this machine (no keyring service runs, or
/// there is no session bus to reach one). Any other failure means the store exists but refused:
/// locked, access denied, or broken for now.
class KeyStoreMissingError final : public AppException {
public:
    using AppException::AppException;

    void raise() const override { throw *this; }
    KeyStoreMissingError* clone() const override { return new KeyStoreMissingError(*this); }
};

/// Somewhere the per-user master key of SodiumDataProtection can be kept.
class MasterKeyStore {
public:
    virtual ~MasterKeyStore() = default;
    /// The stored key; nothing when none is stored. Fails when the store does not answer
    /// (KeyStoreMissingError when there is no such store). A locked keyring may also answer
    /// "nothing stored".
    virtual QFuture<std::optional<QByteArray>> read() = 0;
    /// Keeps a new key. Fails when the store cannot keep it (KeyStoreMissingError when there is
    /// no such store).
    virtual QFuture<void> write(const QByteArray& key) = 0;
};

/// The master key in the user's keyring (Secret Service, KWallet, macOS Keychain) through
/// QtKeychain. The keyring jobs run on the main thread's event loop, whatever thread asks.
class KeyringMasterKeyStore final : public MasterKeyStore {
public:
    explicit KeyringMasterKeyStore(QString service = QStringLiteral("quenlow"),
                                   QString key = QStringLiteral("data-protection-master-key"));

    QFuture<std::optional<QByteArray>> read() override;
    QFuture<void> write(const QByteArray& key) override;

private:
    QString m_service;
    QString m_key;
};

/// The master key in a file that only its owner may read or write (mode 0600). The file is
/// created once and never replaced, so a second writer cannot swap the key under the first.
/// File work runs on the thread pool.
class FileMasterKeyStore final : public MasterKeyStore {
public:
    explicit FileMasterKeyStore(QString path);

    QString path() const { return m_path; }
    QFuture<std::optional<QByteArray>> read() override;
    QFuture<void> write(const QByteArray& key) override;

    /// The key file in the user's configuration folder (for example ~/.config/quenlow), which
    /// is never inside the data root: the data root travels in backups and migrations, the key
    /// must not travel with it.
    static QString defaultPath();

private:
    QString m_path;
};

/// libsodium secretbox (XSalsa20-Poly1305) under a random 32-byte master key of the user. The
/// key is looked up in the keyring first, then in the key file; a new key goes to the keyring,
/// or to the key file only when there is no keyring at all. A keyring that exists but is locked
/// or refuses fails the protection instead: a second key made then would leave whatever the
/// keyring's key protects unreadable once it is unlocked. Unprotecting tries the keyring's key and
/// then the file's. The key used for protecting is kept in memory once found.
///
/// Protected form, version 1: one byte 0x01, the 24-byte nonce, then the secretbox output
/// (16-byte authentication tag followed by the encrypted bytes).
class SodiumDataProtection final : public DataProtection {
public:
    SodiumDataProtection(std::shared_ptr<MasterKeyStore> keyring, std::shared_ptr<MasterKeyStore> keyFile);

    QFuture<QByteArray> protect(const QByteArray& plain) override;
    QFuture<std::optional<QByteArray>> unprotect(const QByteArray& protectedBytes) override;

    static constexpr char formatVersion = 0x01;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

#endif

/// The platform's protection: DPAPI on Windows, libsodium with the keyring or a key file elsewhere.
extern const Provider<DataProtection> dataProtectionProvider;
