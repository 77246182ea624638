/*
 * Opens confirmation dialogs, date sheets and file pickers without blocking, and hands each answer
 * back as a future. Each opening connects the dialog's finished signal to a DialogAnswer, adds a
 * fallback for its destruction, then calls open() and returns the future. The free functions at
 * the end reach the same dialogs through the provider, so an overridden service answers them as
 * well. A caller must continue from the future, as the answer normally comes after the call has
 * returned.
 */
#include "app/modal_dialogs.h"

#include "app/kit/kit_dialog.h"
#include "app/kit/kit_picker_sheet.h"
#include "features/diary/presentation/localization/home_strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QPromise>
#include <QWidget>

#include <memory>

namespace {

/// One answer of a dialog, given once: when the user chooses, or with the fallback when the
/// dialog goes away without an answer (its parent window closed under it, say).
template <typename T>
class DialogAnswer final {
public:
    // The promise is shared because QPromise can be moved but not copied, while the finished
    // handler and the destruction handler each hold a copy of this object.
    DialogAnswer()
        : m_promise(std::make_shared<QPromise<T>>())
    {
        m_promise->start();
    }

    QFuture<T> future() const { return m_promise->future(); }

    // The first answer wins. A dialog that closes normally answers through finished and is
    // destroyed later, so the fallback then arrives second and is dropped here. Without the check,
    // the destruction handler would try to answer a second time.
    void give(T value) const
    {
        if (m_promise->future().isFinished()) {
            return;
        }
        m_promise->addResult(std::move(value));
        m_promise->finish();
    }

    /// Answers with the fallback when the dialog is destroyed before it was answered.
    void fallBackOnDestruction(QObject* dialog, T fallback) const
    {
        // No context object: the dialog itself is going away when this runs.
        QObject::connect(dialog, &QObject::destroyed, [answer = *this, fallback] { answer.give(fallback); });
    }

private:
    // Every copy of one DialogAnswer points to this same promise, which is what lets give() see an
    // answer that came through another copy.
    std::shared_ptr<QPromise<T>> m_promise;
};

// Builds and configures the dialog but does not show it: the caller connects its handlers first
// and then calls open(). The dialog deletes itself on closing, so the caller must not delete it. A
// null filter leaves the name filter unset.
QFileDialog* openFileDialog(const QString& title, QFileDialog::FileMode mode, const FileTypeFilter* filter)
{
    // With no active window the parent is null, and the dialog stands on its own.
    auto* dialog = new QFileDialog(QApplication::activeWindow(), title);
    dialog->setObjectName(QStringLiteral("file-picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(mode);
    if (mode == QFileDialog::Directory) {
        dialog->setOption(QFileDialog::ShowDirsOnly);
    }
    if (filter) {
        dialog->setNameFilter(fileDialogNameFilter(*filter));
    }
    return dialog;
}

} // namespace

QFuture<bool> openModalDialog(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    DialogAnswer<bool> answer;
    // The handlers are connected before open(), so no ending can be missed. Any result other than
    // Accepted counts as false.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answer](int result) { answer.give(result == QDialog::Accepted); });
    answer.fallBackOnDestruction(dialog, false);
    // open(), not exec(): the dialog is modal for the user, while the caller returns at once.
    dialog->open();
    // The future holds its own share of the result, so it stays readable after the dialog has
    // deleted itself.
    return answer.future();
}

QFuture<bool> QtModalDialogs::confirm(QWidget* context, const KitConfirmationRequest& request)
{
    // window() gives the top-level window around context, so the dialog is modal for that whole
    // window even when a small child widget asks.
    return openModalDialog(new KitConfirmationDialog(request, context ? context->window() : nullptr));
}

QFuture<KitConfirmationAnswer> QtModalDialogs::ask(QWidget* context, const KitConfirmationRequest& request)
{
    auto* dialog = new KitConfirmationDialog(request, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    DialogAnswer<KitConfirmationAnswer> answer;
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) {
        // Three endings instead of two: accepting, the dialog's own cancel code, and everything
        // else. A result code not named here therefore counts as a dismissal, the same answer as
        // when the dialog is destroyed unanswered.
        answer.give(result == QDialog::Accepted                        ? KitConfirmationAnswer::confirmed
                    : result == KitConfirmationDialog::cancelledResult ? KitConfirmationAnswer::cancelled
                                                                       : KitConfirmationAnswer::dismissed);
    });
    answer.fallBackOnDestruction(dialog, KitConfirmationAnswer::dismissed);
    dialog->open();
    return answer.future();
}

// The sheet receives initial and bounds as they are; nothing is checked or adjusted here.
QFuture<std::optional<QDate>> QtModalDialogs::pickDay(QWidget* context, const QString& title, QDate initial,
                                                      DatePickerBounds bounds)
{
    auto* sheet = new KitDayPickerSheet(title, initial, bounds, context ? context->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    DialogAnswer<std::optional<QDate>> answer;
    // The sheet can be read in this handler because it is the sender and still exists while
    // finished is being delivered. Its day is taken only on acceptance.
    QObject::connect(sheet, &QDialog::finished, sheet, [answer, sheet](int result) {
        answer.give(result == QDialog::Accepted ? std::optional(sheet->selectedDay()) : std::nullopt);
    });
    answer.fallBackOnDestruction(sheet, std::nullopt);
    sheet->open();
    return answer.future();
}

QFuture<std::optional<std::pair<QDate, QDate>>> QtModalDialogs::pickRange(QWidget* context, const QString& title,
                                                                          std::pair<QDate, QDate> initial,
                                                                          DatePickerBounds bounds)
{
    auto* sheet = new KitRangePickerSheet(title, initial, bounds, context ? context->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    DialogAnswer<std::optional<std::pair<QDate, QDate>>> answer;
    QObject::connect(sheet, &QDialog::finished, sheet, [answer, sheet](int result) {
        // Only a reference into the sheet, so the two days are copied into a pair at once; the
        // sheet is gone soon after.
        const KitDateRangeSelection& range = sheet->selection();
        answer.give(result == QDialog::Accepted ? std::optional(std::pair(range.first(), range.last())) : std::nullopt);
    });
    answer.fallBackOnDestruction(sheet, std::nullopt);
    sheet->open();
    return answer.future();
}

QFuture<std::optional<QString>> QtModalDialogs::pickFile(const QString& title, const FileTypeFilter& filter)
{
    QFileDialog* dialog = openFileDialog(title, QFileDialog::ExistingFile, &filter);
    DialogAnswer<std::optional<QString>> answer;
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog](int result) {
        // An accepted dialog with an empty list gives nothing, since first() on an empty list is
        // not allowed.
        const QStringList files = dialog->selectedFiles();
        answer.give(result == QDialog::Accepted && !files.isEmpty() ? std::optional(files.first()) : std::nullopt);
    });
    answer.fallBackOnDestruction(dialog, std::nullopt);
    dialog->open();
    return answer.future();
}

QFuture<QStringList> QtModalDialogs::pickFiles(const QString& title, const FileTypeFilter& filter)
{
    QFileDialog* dialog = openFileDialog(title, QFileDialog::ExistingFiles, &filter);
    DialogAnswer<QStringList> answer;
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog](int result) {
        // Cancelling gives an empty list, not an empty optional as in pickFile(), so callers check
        // isEmpty().
        answer.give(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    answer.fallBackOnDestruction(dialog, QStringList());
    dialog->open();
    return answer.future();
}

QFuture<std::optional<QString>> QtModalDialogs::pickFolder(const QString& title)
{
    QFileDialog* dialog = openFileDialog(title, QFileDialog::Directory, nullptr);
    DialogAnswer<std::optional<QString>> answer;
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog](int result) {
        // In directory mode selectedFiles() holds the chosen folder, so the handling matches
        // pickFile().
        const QStringList folders = dialog->selectedFiles();
        answer.give(result == QDialog::Accepted && !folders.isEmpty() ? std::optional(folders.first()) : std::nullopt);
    });
    answer.fallBackOnDestruction(dialog, std::nullopt);
    dialog->open();
    return answer.future();
}

// A const at namespace scope would be local to this unit; the extern declaration in the header
// makes it visible to the others.
const Provider<ModalDialogs> modalDialogsProvider("modalDialogsProvider", [](ProviderContainer&) {
    return std::make_shared<QtModalDialogs>();
});

QFuture<bool> showKitConfirmationDialog(ProviderContainer& container, QWidget* context, const QString& title,
                                        const QString& message, const QString& confirmLabel, const QString& cancelLabel)
{
    // The request is filled by position, so these four texts must stay in the order of the fields
    // of KitConfirmationRequest.
    return container.read(modalDialogsProvider)->confirm(context, {title, message, confirmLabel, cancelLabel});
}

namespace {

// Without a context widget the application's default locale decides the language of the sheet's
// title.
QLocale localeOf(const QWidget* context)
{
    return context ? context->locale() : QLocale();
}

} // namespace

QFuture<std::optional<QDate>> showKitDayPicker(ProviderContainer& container, QWidget* context, QDate initial,
                                               DatePickerBounds bounds)
{
    // The title is made for each call from the context's locale, so it follows a language switch.
    return container.read(modalDialogsProvider)
        ->pickDay(context, HomeStrings(localeOf(context)).pickDate(), initial, bounds);
}

QFuture<std::optional<std::pair<QDate, QDate>>> showKitRangePicker(ProviderContainer& container, QWidget* context,
                                                                   std::pair<QDate, QDate> initial,
                                                                   DatePickerBounds bounds)
{
    return container.read(modalDialogsProvider)
        ->pickRange(context, HomeStrings(localeOf(context)).pickDateRange(), initial, bounds);
}
