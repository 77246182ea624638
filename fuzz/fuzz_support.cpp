#include "fuzz_support.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace fuzzSupport {

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void silenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
        }
        if (type == QtFatalMsg) {
            std::abort();
        }
    });
}

QString scratchFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quenlow-fuzz-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "Cannot create a temporary folder: %s\n", qPrintable(folder.errorString()));
        std::abort();
    }
    return folder.path();
}

} // namespace fuzzSupport
