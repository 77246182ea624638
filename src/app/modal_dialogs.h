#pragma once

#include "app/kit/kit_date_selection.h"
#include "core/platform/pickers.h"
#include "core/state/provider_container.h"

#include <QFuture>

#include <optional>
#include <utility>

class QDialog;
class QWidget;
struct KitConfirmationRequest;
enum class KitConfirmationAnswer;

/// Opens the dialog window-modal and returns at once, without a nested event loop (never exec()).
/// Finishes with true when the dialog is accepted, and false when it is rejected or destroyed
/// before it was answered. The dialog deletes itself when it closes.
QFuture<bool> openModalDialog(QDialog* dialog);

/// Everything that asks the user in a window of its own: the confirmation dialog and the file
/// and folder pickers. Screens go through this service (never a dialog's exec()), so that tests
/// can answer in advance and nothing ever waits on a real modal loop.
class ModalDialogs : public FilePickers {
public:
    /// Asks for a confirmation over the window of context (which may be null). Finishes with
    /// true when the user confirms, false otherwise.
    virtual QFuture<bool> confirm(QWidget* context, const KitConfirmationRequest& request) = 0;
    /// The same question, answered with how it ended: where cancelling does something of its own
    /// (discarding), a dismissal must do nothing.
    virtual QFuture<KitConfirmationAnswer> ask(QWidget* context, const KitConfirmationRequest& request) = 0;
    /// Asks for one calendar day within bounds, starting on initial (kept within bounds).
    /// Finishes with the day when the user saves, and with nothing when they cancel.
    virtual QFuture<std::optional<QDate>> pickDay(QWidget* context, const QString& title, QDate initial,
                                                  DatePickerBounds bounds) = 0;
    /// Asks for a range of calendar days (first, last) within bounds, starting on initial. The
    /// range given back never has its first day after its last. Nothing when the user cancels.
    virtual QFuture<std::optional<std::pair<QDate, QDate>>>
    pickRange(QWidget* context, const QString& title, std::pair<QDate, QDate> initial, DatePickerBounds bounds) = 0;
};

/// The real dialogs: KitConfirmationDialog, the kit's date picker sheets and Qt's file dialogs,
/// each opened window-modal over the active window without a nested event loop.
class QtModalDialogs final : public ModalDialogs {
public:
    QFuture<bool> confirm(QWidget* context, const KitConfirmationRequest& request) override;
    QFuture<KitConfirmationAnswer> ask(QWidget* context, const KitConfirmationRequest& request) override;
    QFuture<std::optional<QDate>> pickDay(QWidget* context, const QString& title, QDate initial,
                                          DatePickerBounds bounds) override;
    QFuture<std::optional<std::pair<QDate, QDate>>> pickRange(QWidget* context, const QString& title,
                                                              std::pair<QDate, QDate> initial,
                                                              DatePickerBounds bounds) override;
    QFuture<std::optional<QString>> pickFile(const QString& title, const FileTypeFilter& filter) override;
    QFuture<QStringList> pickFiles(const QString& title, const FileTypeFilter& filter) override;
    QFuture<std::optional<QString>> pickFolder(const QString& title) override;
};

/// The dialogs of this run. Tests override it with a double that answers in advance.
extern const Provider<ModalDialogs> modalDialogsProvider;

/// Asks the user to confirm through the modal dialog service of the container (the themed
/// KitConfirmationDialog in the app, a pre-answered double in tests). Finishes with true when
/// the user confirms and false when they cancel or dismiss the dialog in any other way; it
/// returns at once.
QFuture<bool> showKitConfirmationDialog(ProviderContainer& container, QWidget* context, const QString& title,
                                        const QString& message, const QString& confirmLabel,
                                        const QString& cancelLabel);

/// The day picker sheet titled "Choose date", through the modal dialog service of the container.
/// Finishes with the chosen day, or nothing when cancelled; it returns at once.
QFuture<std::optional<QDate>> showKitDayPicker(ProviderContainer& container, QWidget* context, QDate initial,
                                               DatePickerBounds bounds);

/// The range picker sheet titled "Choose range", through the modal dialog service of the
/// container. Finishes with the chosen first and last day, or nothing when cancelled.
QFuture<std::optional<std::pair<QDate, QDate>>> showKitRangePicker(ProviderContainer& container, QWidget* context,
                                                                   std::pair<QDate, QDate> initial,
                                                                   DatePickerBounds bounds);
