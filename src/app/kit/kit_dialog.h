#pragma once

#include <QDialog>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QString>

class KitActionButton;
class QLabel;
class QPainter;
class QRectF;

/// The texts of a confirmation, all in the interface language of the caller.
struct KitConfirmationRequest {
    QString title;
    QString message;
    QString confirmLabel;
    QString cancelLabel;
    /// Whether confirming destroys something (drawn in the error colour). A safe confirmation
    /// is drawn as the dialog's default action and answers Enter instead.
    bool destructive = true;

    bool operator==(const KitConfirmationRequest&) const = default;
};

/// How a confirmation ended: its confirm action, its cancel action, or neither (Escape, the
/// window closed, the dialog destroyed), which asks for nothing to be done.
enum class KitConfirmationAnswer { confirmed, cancelled, dismissed };

/// The kit's modal dialog: a frameless window over the whole of its parent window, dimming it
/// (the barrier), with a card in the middle in the theme's dialog colours. Clicks on the barrier
/// do nothing; Escape or closing the window rejects. Without a parent window it is the card
/// alone, centred on the screen. Subclasses fill card() and say how wide it wants to be.
class KitDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitDialog)

public:
    static constexpr qreal barrierOpacity = 0.54;
    static constexpr int padding = 24;
    static constexpr int minCardWidth = 280;
    static constexpr int maxCardWidth = 560;
    /// Space kept free between the card and the window's edges.
    static constexpr int insetHorizontal = 40;
    static constexpr int insetVertical = 24;

    QWidget* card() const { return m_card; }

protected:
    /// Where the card lies over the window and how much the barrier dims it.
    struct Placement {
        qreal barrierOpacity = KitDialog::barrierOpacity;
        Qt::Alignment alignment = Qt::AlignCenter;
        /// Space kept free between the card and the window's edges.
        QMargins insets{insetHorizontal, insetVertical, insetHorizontal, insetVertical};
        int maxCardWidth = KitDialog::maxCardWidth;
    };

    /// A dialog with the card in the middle of the window.
    explicit KitDialog(QWidget* parent);
    KitDialog(QWidget* parent, const Placement& placement);

    /// The window the dialog covers; null without one.
    QWidget* parentWindow() const { return m_parentWindow; }
    /// Paints the card's ground (its border included) over the barrier; card is the card's
    /// place in the dialog. By default in the theme's dialog colours.
    virtual void paintCard(QPainter& painter, const QRectF& card);

    /// The card's width for its content, padding included; it is kept within the bounds above
    /// and within the window.
    virtual int preferredCardWidth() const = 0;
    /// Covers the parent window (or centres the card on the screen) and sizes the card; the
    /// subclass calls it once its content is in place.
    void coverParentWindow();

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCardWidth();

    Placement m_placement;
    QPointer<QWidget> m_parentWindow;
    QWidget* m_card = nullptr;
    /// Whether the window system blends this window over the one it covers.
    bool m_composited = true;
    /// Without that blending: the covered window as it looked when the dialog opened.
    QPixmap m_parentPicture;
};

/// The two-button confirmation dialog: the title, the message 8 below it and the two actions,
/// the cancel action first and the confirm action in the error colour (or, for a safe
/// confirmation, as the default action with the focus). The confirm action accepts, Escape and
/// closing reject, and the cancel action finishes with cancelledResult. Use
/// showKitConfirmationDialog.
class KitConfirmationDialog final : public KitDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitConfirmationDialog)

public:
    /// The dialog's result when its cancel action was chosen (told apart from a dismissal).
    static constexpr int cancelledResult = 2;

    explicit KitConfirmationDialog(const KitConfirmationRequest& request, QWidget* parent = nullptr);

    KitConfirmationRequest request() const { return m_request; }
    KitActionButton* confirmButton() const { return m_confirm; }
    KitActionButton* cancelButton() const { return m_cancel; }

protected:
    int preferredCardWidth() const override;

private:
    KitConfirmationRequest m_request;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    KitActionButton* m_cancel = nullptr;
    KitActionButton* m_confirm = nullptr;
};
