/*
 * Turns a passcode into a salted digest, keeps it in a JSON settings file and decides whether this
 * run starts unlocked. The storage class reads and writes the file synchronously, and both
 * controllers hand that work to the storage worker and continue on themselves with the result. A
 * change goes from the current state through hashing to publishAndWrite, which shows the new state
 * first and puts the old one back if the write fails. The unlock controller shares only the file
 * with the settings controller: it reads it afresh at start and at each attempt.
 */
#include "features/diary/services/password_settings.h"

#include "core/json/json.h"
#include "core/platform/documents_folder.h"
#include "core/state/future_utils.h"
#include "core/storage/data_root.h"
#include "core/storage/settings_file.h"
#include "core/storage/storage_worker.h"
#include "features/diary/services/passcode_log.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

const Provider<PasswordSettingsStorage>
    passwordSettingsStorageProvider("passwordSettingsStorageProvider", [](ProviderContainer& container) {
        return std::make_shared<PasswordSettingsStorage>(container.read(documentsFolderProvider));
    });

const Provider<PasswordSettingsController>
    passwordSettingsControllerProvider("passwordSettingsControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<PasswordSettingsController>(container);
    });

const Provider<StartupUnlockSessionController>
    startupUnlockSessionControllerProvider("startupUnlockSessionControllerProvider", [](ProviderContainer& container) {
        return std::make_shared<StartupUnlockSessionController>(container);
    });

bool PasswordSettingsState::hasPassword() const
{
    // The flag alone is not enough: with a blank salt or digest there is nothing to check against,
    // so the state counts as having no passcode.
    return enabled && !salt.trimmed().isEmpty() && !passwordHash.trimmed().isEmpty();
}

PasswordSettingsException::PasswordSettingsException(PasswordSettingsFailure failure)
    : AppException(QStringLiteral("invalidCurrentPassword"),
                   QStringLiteral("PasswordSettingsException(PasswordSettingsFailure.invalidCurrentPassword)"))
    , m_failure(failure)
{
}

bool isValidPassword(const QString& text)
{
    return !text.trimmed().isEmpty();
}

QString generatePasswordSalt()
{
    // The buffer may start uninitialized because the fill covers all of it: 16 / 4 = 4 words of 32
    // bits. A size that is not a multiple of 4 would leave its last bytes unset. Base64 turns the
    // 16 bytes into 24 characters, the last two being padding.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

PasswordHashData hashPassword(const QString& passcode, const std::optional<QString>& salt)
{
    const QString usedSalt = salt ? *salt : generatePasswordSalt();
    // The salt goes in as its Base64 text, not as the decoded bytes. Changing the order, the
    // separator or the encoding would make every digest already stored fail to match.
    const QByteArray input = usedSalt.toUtf8() + ':' + passcode.toUtf8();
    const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Sha256);
    return PasswordHashData{usedSalt, QString::fromLatin1(digest.toHex())};
}

bool verifyPassword(const QString& passcode, const PasswordSettingsState& state)
{
    if (!state.hasPassword()) {
        qCDebug(lcPasscode) << "Check: no passcode is set";
        return false;
    }
    // Hashing again with the stored salt is what makes the two digests comparable; a fresh salt
    // would give a different one each time.
    const QByteArray computed = hashPassword(passcode, state.salt).hash.toLatin1();
    const QByteArray stored = state.passwordHash.toLatin1();
    // The loop below indexes both arrays by the computed length, so unequal lengths must leave
    // here.
    if (computed.size() != stored.size()) {
        qCDebug(lcPasscode) << "Check: the stored digest has the wrong length";
        return false;
    }
    // Every byte is looked at whatever the earlier ones held, so the time taken tells nothing.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < computed.size(); ++i) {
        // XOR gives 0 only for equal bytes, and OR keeps any bit once set: 'a' against 'c' is 0x61
        // ^ 0x63 = 0x02, and no later match clears it.
        difference |= static_cast<unsigned char>(computed.at(i) ^ stored.at(i));
    }
    qCDebug(lcPasscode) << "Check:" << (difference == 0 ? "the passcode matches" : "the passcode does not match");
    return difference == 0;
}

// --- storage ---------------------------------------------------------------------------------

PasswordSettingsStorage::PasswordSettingsStorage(std::shared_ptr<const DocumentsFolder> documents)
    : m_documents(std::move(documents))
{
}

QString PasswordSettingsStorage::settingsFile() const
{
    return dataRoot::settingsFilePath(*m_documents, QStringLiteral("password_settings.json"));
}

Json PasswordSettingsStorage::readRaw() const
{
    return settingsFile::readMap(settingsFile());
}

PasswordSettingsState PasswordSettingsStorage::read() const
{
    const Json raw = readRaw();
    const Json* enabled = json::member(raw, "enabled");
    const std::optional<QString> salt = settingsFile::stringMember(raw, "salt");
    const std::optional<QString> hash = settingsFile::stringMember(raw, "password_hash");
    // The order matters: the member must exist and be a boolean before its value is taken. A
    // missing or mistyped flag, or a missing salt or digest, reads as no passcode instead of an
    // error.
    if (!enabled || !enabled->is_boolean() || !enabled->get<bool>() || !salt || !hash) {
        return PasswordSettingsState::disabled();
    }
    // Trimming can leave an empty value with enabled still true, so callers must ask hasPassword()
    // and not look at the flag.
    return PasswordSettingsState{true, salt->trimmed(), hash->trimmed()};
}

void PasswordSettingsStorage::write(const PasswordSettingsState& state) const
{
    Json object = Json::object();
    // The flag is derived, not copied, so an enabled state with a blank salt is written as off.
    // The object starts empty, and a switched-off passcode leaves neither salt nor digest in it.
    object["enabled"] = state.hasPassword();
    if (state.hasPassword()) {
        object["salt"] = json::fromString(state.salt);
        object["password_hash"] = json::fromString(state.passwordHash);
    }
    settingsFile::write(settingsFile(), object);
}

// --- PasswordSettingsController --------------------------------------------------------------

PasswordSettingsController::PasswordSettingsController(ProviderContainer& container)
    : m_container(container)
{
}

QFuture<PasswordSettingsState> PasswordSettingsController::build()
{
    auto storage = m_container.read(passwordSettingsStorageProvider);
    // The job holds the storage by shared pointer and not this controller, so it can run on the
    // worker without touching the controller.
    return m_container.read(storageWorkerProvider)->submit([storage] { return storage->read(); });
}

QFuture<PasswordSettingsState> PasswordSettingsController::currentValue()
{
    if (state().hasData()) {
        return readyFuture(*state().value());
    }
    auto storage = m_container.read(passwordSettingsStorageProvider);
    return m_container.read(storageWorkerProvider)->submit([storage] { return storage->read(); });
}

QFuture<void> PasswordSettingsController::publishAndWrite(const PasswordSettingsState& remembered,
                                                          const PasswordSettingsState& next)
{
    supersedeBuild();
    setData(next);
    auto storage = m_container.read(passwordSettingsStorageProvider);
    // The job and the continuation run after this call has returned, so they capture copies of the
    // states, not the references passed in.
    return continueOn(this, m_container.read(storageWorkerProvider)->submit([storage, next] { storage->write(next); }),
                      [this, remembered, enabled = next.hasPassword()](QFuture<void> done) {
                          try {
                              takeResult(done);
                          } catch (const AppException& error) {
                              qCDebug(lcPasscode) << "Writing the passcode state failed; the previous one stays";
                              // The new state is already published here, so the remembered one
                              // must come back. Rethrowing then makes the caller's future fail as
                              // well.
                              restoreAfterFailure(remembered, error);
                              throw;
                          }
                          qCDebug(lcPasscode) << "Passcode" << (enabled ? "set" : "switched off");
                      });
}

QFuture<void> PasswordSettingsController::setPassword(const QString& passcode)
{
    return continueOn(this, currentValue(),
                      [this, passcode](QFuture<PasswordSettingsState> current) {
                          const PasswordSettingsState remembered = takeResult(current);
                          // No salt is passed, so each change draws a new one, and setting the
                          // same passcode twice stores two different digests.
                          const PasswordHashData hashed = hashPassword(passcode);
                          return publishAndWrite(remembered, PasswordSettingsState{true, hashed.salt, hashed.hash});
                      })
        .unwrap();
}

QFuture<void> PasswordSettingsController::changePassword(const QString& current, const QString& passcode)
{
    return continueOn(this, currentValue(),
                      [this, current, passcode](QFuture<PasswordSettingsState> value) {
                          const PasswordSettingsState remembered = takeResult(value);
                          // Without a passcode verifyPassword returns false, so hasPassword() is
                          // asked first; then the current passcode is ignored and this acts like
                          // setPassword.
                          if (remembered.hasPassword() && !verifyPassword(current, remembered)) {
                              throw PasswordSettingsException(PasswordSettingsFailure::invalidCurrentPassword);
                          }
                          const PasswordHashData hashed = hashPassword(passcode);
                          return publishAndWrite(remembered, PasswordSettingsState{true, hashed.salt, hashed.hash});
                      })
        .unwrap();
}

QFuture<void> PasswordSettingsController::disablePassword()
{
    return continueOn(this, currentValue(),
                      [this](QFuture<PasswordSettingsState> current) {
                          return publishAndWrite(takeResult(current), PasswordSettingsState::disabled());
                      })
        .unwrap();
}

// --- StartupUnlockSessionController ----------------------------------------------------------

StartupUnlockSessionController::StartupUnlockSessionController(ProviderContainer& container)
    : m_container(container)
{
}

QFuture<bool> StartupUnlockSessionController::build()
{
    auto storage = m_container.read(passwordSettingsStorageProvider);
    // The value means unlocked, hence the negation: no passcode gives true.
    return m_container.read(storageWorkerProvider)->submit([storage] { return !storage->read().hasPassword(); });
}

QFuture<bool> StartupUnlockSessionController::unlock(const QString& passcode)
{
    auto storage = m_container.read(passwordSettingsStorageProvider);
    QFuture<bool> checked = m_container.read(storageWorkerProvider)->submit([storage, passcode] {
        const PasswordSettingsState stored = storage->read();
        // verifyPassword refuses when nothing is set, so that case is answered with true here;
        // otherwise a diary without a passcode could not be opened this way.
        return stored.hasPassword() ? verifyPassword(passcode, stored) : true;
    });
    return continueOn(this, checked, [this](QFuture<bool> done) {
        const bool unlocked = takeResult(done);
        qCDebug(lcPasscode) << "Unlock" << (unlocked ? "accepted" : "refused");
        supersedeBuild();
        // A refused attempt is published too, so a wrong passcode sets the state to locked even if
        // it was unlocked before.
        setData(unlocked);
        return unlocked;
    });
}

void StartupUnlockSessionController::keepUnlocked()
{
    // Only the state in memory changes; the file is neither read nor written, so the next start
    // decides again from what is stored.
    supersedeBuild();
    setData(true);
}
