#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QWidget>

class ProviderContainer;

/// A whole entry to read, not to edit (the trash preview): the title, its mood, time, place and
/// trash time as pills, the tags, the photos and videos (each opens its preview), the full text,
/// the stored AI analysis and the voice notes. Its height follows its width.
class EntryReadonlyView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryReadonlyView)

public:
    EntryReadonlyView(ProviderContainer& container, const DiaryEntry& entry, QWidget* parent = nullptr);

    const DiaryEntry& entry() const { return m_entry; }

    /// Opens the full preview of a photo ("/image-preview") or a video ("/video-preview"); a
    /// voice note opens nothing.
    static void openMediaPreview(ProviderContainer& container, const DiaryMedia& media);

private:
    DiaryEntry m_entry;
};
