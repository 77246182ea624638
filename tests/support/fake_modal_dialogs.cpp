/*
 * Answers dialog requests from queues filled beforehand, so no window opens and nobody has to
 * click. Each method first appends what it was asked to a record list, then takes the front of the
 * queue for its kind and hands it back in a future. A queue that has run dry yields the cancelled
 * answer, so a dialog nobody prepared for counts as a cancel.
 */
#include "support/fake_modal_dialogs.h"

#include "core/state/future_utils.h"

namespace testing {

namespace {

/// The next queued answer, or the cancelled one.
template <typename T>
T takeAnswer(std::deque<T>& answers, const T& cancelled)
{
    if (answers.empty()) {
        return cancelled;
    }
    // Copied before pop_front(), which destroys the element that front() refers to.
    const T answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

QFuture<bool> FakeModalDialogs::confirm(QWidget*, const KitConfirmationRequest& request)
{
    m_confirmationRequests.append(request);
    // Draws on the same queue as ask(), so the two use up answers in the order they were put in.
    // Cancelled, dismissed and an empty queue all come out as false.
    return readyFuture(takeAnswer(m_confirmations, KitConfirmationAnswer::dismissed) ==
                       KitConfirmationAnswer::confirmed);
}

QFuture<KitConfirmationAnswer> FakeModalDialogs::ask(QWidget*, const KitConfirmationRequest& request)
{
    m_confirmationRequests.append(request);
    return readyFuture(takeAnswer(m_confirmations, KitConfirmationAnswer::dismissed));
}

QFuture<std::optional<QDate>> FakeModalDialogs::pickDay(QWidget*, const QString& title, QDate initial,
                                                        DatePickerBounds bounds)
{
    m_datePickerCalls.append({DatePickerCall::Kind::day, title, {initial, initial}, bounds});
    // T is spelled out because std::nullopt has a type of its own and would clash with the one
    // deduced from the queue.
    return readyFuture(takeAnswer<std::optional<QDate>>(m_days, std::nullopt));
}

QFuture<std::optional<std::pair<QDate, QDate>>>
FakeModalDialogs::pickRange(QWidget*, const QString& title, std::pair<QDate, QDate> initial, DatePickerBounds bounds)
{
    m_datePickerCalls.append({DatePickerCall::Kind::range, title, initial, bounds});
    return readyFuture(takeAnswer<std::optional<std::pair<QDate, QDate>>>(m_ranges, std::nullopt));
}

QFuture<std::optional<QString>> FakeModalDialogs::pickFile(const QString& title, const FileTypeFilter& filter)
{
    m_pickerCalls.append({PickerCall::Kind::file, title, filter});
    return readyFuture(takeAnswer<std::optional<QString>>(m_files, std::nullopt));
}

QFuture<QStringList> FakeModalDialogs::pickFiles(const QString& title, const FileTypeFilter& filter)
{
    m_pickerCalls.append({PickerCall::Kind::files, title, filter});
    // There is no optional here: an empty list is the cancelled answer, so a queued empty list and
    // an empty queue look alike.
    return readyFuture(takeAnswer(m_fileLists, QStringList()));
}

QFuture<std::optional<QString>> FakeModalDialogs::pickFolder(const QString& title)
{
    m_pickerCalls.append({PickerCall::Kind::folder, title, {}});
    return readyFuture(takeAnswer<std::optional<QString>>(m_folders, std::nullopt));
}

} // namespace testing
