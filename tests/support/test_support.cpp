#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testing {

TestEnvironment::TestEnvironment()
    : m_clock(std::make_shared<FakeClock>())
    , m_documentsFolder(std::make_shared<FixedDocumentsFolder>(m_documents.path()))
{
    makeContainer();
}

QString TestEnvironment::dataRoot() const
{
    return QDir(m_documents.path()).filePath(QStringLiteral("quenlow"));
}

void TestEnvironment::restartContainer()
{
    m_container.reset();
    makeContainer();
}

void TestEnvironment::makeContainer()
{
    m_container = std::make_unique<ProviderContainer>();
    m_container->overrideWithValue<DocumentsFolder>(documentsFolderProvider, m_documentsFolder);
    m_container->overrideWithValue<Clock>(clockProvider, m_clock);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("could not write %s", qPrintable(path));
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

} // namespace testing
