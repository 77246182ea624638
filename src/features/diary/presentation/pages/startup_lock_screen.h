#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class KitActionButton;
class PasscodeErrorLabel;
class PasswordDialogField;
class ProviderContainer;
class QLabel;
class StartupUnlockSessionController;

/// The lock screen: a card of at most 420 in the middle of a page in the theme's background
/// colour, with the title, the hint, the passcode field ("startup-passcode-field"), an error line
/// and the full-width Unlock button ("startup-unlock-button").
///
/// Unlocking (the button or Enter in the field) takes the text exactly as typed. Blank text
/// shows "Password cannot be empty." without reading anything; otherwise the screen is busy
/// while the session checks the passcode against the file, and a wrong passcode shows "Incorrect
/// password. Please try again." with the text kept. When the file cannot be read the screen
/// leaves its busy state and stays locked, showing the read failure. Any change of the text
/// removes a shown error.
class StartupLockScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupLockScreen)

public:
    static constexpr int maxCardWidth = 420;
    static constexpr int cardPadding = 24;
    /// Space kept around the card.
    static constexpr int pageMargin = 24;

    explicit StartupLockScreen(ProviderContainer& container, QWidget* parent = nullptr);

    PasswordDialogField* field() const { return m_field; }
    KitActionButton* unlockButton() const { return m_unlock; }
    QWidget* card() const { return m_card; }
    /// The error shown now, empty for none.
    QString errorText() const;
    bool isBusy() const { return m_busy; }

    /// Runs the unlock flow with the field's text (what the button and Enter do).
    void unlock();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBusy(bool busy);
    void updateTexts();
    /// The card's shadow, blurred once per card size, pixel ratio and colour; it extends
    /// shadowMargin() beyond the card on every side.
    const QImage& cardShadow(const QSizeF& size, qreal radius, const QColor& color);
    static int shadowMargin();

    std::shared_ptr<StartupUnlockSessionController> m_session;
    QWidget* m_card = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    PasswordDialogField* m_field = nullptr;
    PasscodeErrorLabel* m_error = nullptr;
    KitActionButton* m_unlock = nullptr;
    bool m_busy = false;
    QImage m_shadow;
    QString m_shadowKey;
};
