/*
 * Keeps a counter that is raised before its signal fires, so listeners read the new value.
 */
#include "features/diary/application/diary_revision.h"

const Provider<DiaryRevision> diaryRevisionProvider("diaryRevisionProvider", [](ProviderContainer&) {
    return std::make_shared<DiaryRevision>();
});

quint64 DiaryRevision::advance()
{
    ++m_value;
    Q_EMIT changed(m_value);
    return m_value;
}
