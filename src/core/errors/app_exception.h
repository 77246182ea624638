#pragma once

#include <QException>
#include <QString>

#include <exception>

/// The one error type of the system. Its text form ("Exception: " followed by the message)
/// is what toasts and error views show after their localized prefix.
class AppException : public QException {
public:
    explicit AppException(QString message);
    /// An error whose text form is not "Exception: " + message (errors with a kind of their own).
    AppException(QString message, QString textForm);

    void raise() const override { throw *this; }
    AppException* clone() const override { return new AppException(*this); }
    const char* what() const noexcept override { return m_what.constData(); }

    const QString& message() const { return m_message; }
    /// The error's text form, shown after the localized prefix of a failure message.
    QString toString() const;

    /// Turns any exception into an AppException, keeping the message of known kinds.
    static AppException from(const std::exception_ptr& error);
    /// Shortcut for the exception currently being handled in a catch block.
    static AppException current() { return from(std::current_exception()); }

private:
    QString m_message;
    QString m_textForm;
    QByteArray m_what;
};
