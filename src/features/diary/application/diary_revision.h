#pragma once

#include "core/state/provider_container.h"

#include <QObject>

/// A counter that every write to the diary moves on. The lists watch it instead of telling each
/// other to reload: a list that did not make the change loads again, so a new list needs no edit
/// in any operation.
class DiaryRevision final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiaryRevision)

public:
    DiaryRevision() = default;

    quint64 value() const { return m_value; }
    /// Moves the revision on and returns the new value; emits changed().
    quint64 advance();

Q_SIGNALS:
    void changed(quint64 revision);

private:
    quint64 m_value = 0;
};

extern const Provider<DiaryRevision> diaryRevisionProvider;
