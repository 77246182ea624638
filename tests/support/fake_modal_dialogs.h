#pragma once

#include "app/kit/kit_dialog.h"
#include "app/modal_dialogs.h"

#include <QList>

#include <deque>

namespace testing {

/// Dialogs that answer from what the test put in before: each call takes the next answer of
/// its kind, or cancels when there is none. Every call is recorded with what it asked.
/// An answered day or range is given back as it was put in, even outside the picker's bounds,
/// so that a test can see what its screen does with any answer.
class FakeModalDialogs final : public ModalDialogs {
public:
    struct PickerCall {
        enum class Kind { file, files, folder } kind;
        QString title;
        FileTypeFilter filter;
    };

    /// What a date picker was opened with.
    struct DatePickerCall {
        enum class Kind { day, range } kind;
        QString title;
        /// For a day picker, the initial day twice.
        std::pair<QDate, QDate> initial;
        DatePickerBounds bounds;
    };

    /// The next confirmation is confirmed, or cancelled with its cancel action.
    void answerConfirmation(bool confirmed)
    {
        m_confirmations.push_back(confirmed ? KitConfirmationAnswer::confirmed : KitConfirmationAnswer::cancelled);
    }
    /// The next confirmation is dismissed (Escape, the window closed).
    void dismissConfirmation() { m_confirmations.push_back(KitConfirmationAnswer::dismissed); }
    void answerDay(std::optional<QDate> day) { m_days.push_back(day); }
    void answerRange(std::optional<std::pair<QDate, QDate>> range) { m_ranges.push_back(range); }
    void answerFile(std::optional<QString> path) { m_files.push_back(std::move(path)); }
    void answerFiles(QStringList paths) { m_fileLists.push_back(std::move(paths)); }
    void answerFolder(std::optional<QString> path) { m_folders.push_back(std::move(path)); }

    QList<KitConfirmationRequest> confirmationRequests() const { return m_confirmationRequests; }
    QList<PickerCall> pickerCalls() const { return m_pickerCalls; }
    QList<DatePickerCall> datePickerCalls() const { return m_datePickerCalls; }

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

private:
    std::deque<KitConfirmationAnswer> m_confirmations;
    std::deque<std::optional<QDate>> m_days;
    std::deque<std::optional<std::pair<QDate, QDate>>> m_ranges;
    std::deque<std::optional<QString>> m_files;
    std::deque<QStringList> m_fileLists;
    std::deque<std::optional<QString>> m_folders;
    QList<KitConfirmationRequest> m_confirmationRequests;
    QList<PickerCall> m_pickerCalls;
    QList<DatePickerCall> m_datePickerCalls;
};

} // namespace testing
