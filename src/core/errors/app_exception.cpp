/*
 * Builds the app's errors from a message or from a caught exception, and keeps the message as
 * UTF-8 too, so that the pointer from what() lives as long as the error.
 */
#include "core/errors/app_exception.h"

#include <QUnhandledException>

#include <stdexcept>

// m_what reads the member, not the moved-from parameter, so m_message must stay declared before
// it.
AppException::AppException(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{
}

AppException::AppException(QString message, QString textForm)
    : m_message(std::move(message))
    , m_textForm(std::move(textForm))
    , m_what(m_message.toUtf8())
{
}

QString AppException::toString() const
{
    return m_textForm.isEmpty() ? QStringLiteral("Exception: ") + m_message : m_textForm;
}

AppException AppException::from(const std::exception_ptr& error)
{
    if (!error) {
        return AppException(QStringLiteral("Unknown error"));
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e;
    } catch (const QUnhandledException& e) {
        // Qt's wrapper says nothing useful itself, so the exception inside it is converted
        // instead.
        if (e.exception()) {
            return from(e.exception());
        }
        return AppException(QStringLiteral("Unknown error"));
    } catch (const std::exception& e) {
        return AppException(QString::fromUtf8(e.what()));
    } catch (...) {
        return AppException(QStringLiteral("Unknown error"));
    }
}
