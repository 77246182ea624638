/*
 * Builds a column of widgets for one entry, once, in the constructor. The optional sections bring
 * their own spacing and are added only when the entry has something for them, so an absent one
 * leaves no gap. Media are split by type first, because pictures and videos go in a grid above the
 * text while voice notes close the column. Opening a grid item goes through openMediaPreview,
 * which pushes a route with the media as its argument. Nothing updates the widgets later, so
 * another entry needs another view.
 */
#include "features/diary/presentation/views/entry_readonly_view.h"

#include "app/kit/kit_flow_layout.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/router.h"
#include "app/theme/diary_style_sheet.h"
#include "features/diary/presentation/localization/diary_record_strings.h"
#include "features/diary/presentation/localization/trash_strings.h"
#include "features/diary/presentation/views/ai_analysis_section.h"
#include "features/diary/presentation/views/audio_attachment_tile.h"
#include "features/diary/presentation/views/image_media_grid.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

KitPill* iconPill(const QString& label, const QString& icon)
{
    auto* pill = new KitPill(label);
    pill->setIconName(icon);
    pill->setAccessibleName(label);
    return pill;
}

QLabel* selectableText(const QString& text, DiaryTextRole role, const QString& name)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    // QLabel guesses the format by default, so text that happens to look like HTML would be
    // rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setProperty(diaryStyleProperty::text, diaryTextRoleName(role));
    return label;
}

} // namespace

EntryReadonlyView::EntryReadonlyView(ProviderContainer& container, const DiaryEntry& entry, QWidget* parent)
    : QWidget(parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("entry-readonly-view"));
    const AppStrings strings(locale());
    const DiaryRecordStrings records(locale());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no automatic spacing, the explicit addSpacing calls alone decide the gaps between
    // sections.
    layout->setSpacing(0);

    layout->addWidget(
        selectableText(entry.title, DiaryTextRole::headlineMedium, QStringLiteral("entry-readonly-title")));

    layout->addSpacing(12);
    // Has no parent until addLayout below hands it to the column, which also gives the pills their
    // parent widget.
    auto* pills = new KitFlowLayout(nullptr, 10, 10);
    auto* mood = new KitPill(records.moodLabel(entry.mood));
    mood->setLeading(entry.mood.emoji);
    mood->setAccessibleName(records.moodLabel(entry.mood));
    pills->addWidget(mood);
    pills->addWidget(iconPill(strings.formatDateTime(entry.createdAt), QStringLiteral("schedule")));
    if (entry.location) {
        pills->addWidget(iconPill(*entry.location, QStringLiteral("place")));
    }
    if (entry.trashedAt) {
        pills->addWidget(
            iconPill(TrashStrings(locale()).trashedAtLabel(*entry.trashedAt), QStringLiteral("delete_outline")));
    }
    layout->addLayout(pills);

    if (!entry.tags.isEmpty()) {
        layout->addSpacing(12);
        auto* tags = new KitFlowLayout(nullptr, 8, 8);
        for (const QString& tag : entry.tags) {
            auto* pill = new KitPill(tag);
            pill->setAccessibleName(tag);
            tags->addWidget(pill);
        }
        layout->addLayout(tags);
    }

    // Each list keeps the order the media have in the entry.
    QList<DiaryMedia> visual;
    QList<DiaryMedia> voiceNotes;
    for (const DiaryMedia& media : entry.media) {
        (media.type == MediaType::audio ? voiceNotes : visual).append(media);
    }
    if (!visual.isEmpty()) {
        layout->addSpacing(20);
        auto* grid = new ImageMediaGrid(container, visual, 3, 190, 1.08);
        grid->setObjectName(QStringLiteral("entry-readonly-media"));
        // Holds the container by reference, so the container must outlive this view.
        grid->setOnOpen([&container](const DiaryMedia& media) { openMediaPreview(container, media); });
        layout->addWidget(grid);
    }
    // Trimming serves only the test for blank text; the label gets the content with its
    // whitespace.
    if (!entry.content.trimmed().isEmpty()) {
        layout->addSpacing(20);
        layout->addWidget(
            selectableText(entry.content, DiaryTextRole::bodyLarge, QStringLiteral("entry-readonly-content")));
    }
    // An analysis can be present and still be empty, so both are checked.
    if (entry.aiAnalysis && !entry.aiAnalysis->isEmpty()) {
        layout->addSpacing(20);
        layout->addWidget(new AiAnalysisSection(*entry.aiAnalysis));
    }
    if (!voiceNotes.isEmpty()) {
        layout->addSpacing(20);
        for (const DiaryMedia& media : voiceNotes) {
            layout->addWidget(new AudioAttachmentTile(container, media));
            // Follows every tile, the last one too: two notes give 20, tile, 10, tile, 10.
            layout->addSpacing(10);
        }
    }
}

void EntryReadonlyView::openMediaPreview(ProviderContainer& container, const DiaryMedia& media)
{
    switch (media.type) {
    case MediaType::video:
        container.read(appRouterProvider)->push(QStringLiteral("/video-preview"), media);
        return;
    case MediaType::image:
        container.read(appRouterProvider)->push(QStringLiteral("/image-preview"), media);
        return;
    // The grid never gets voice notes, but this is public and static, so a caller may pass one.
    case MediaType::audio:
        return;
    }
}
