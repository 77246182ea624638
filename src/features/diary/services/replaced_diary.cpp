/*
 * Builds the list from paths alone: the two fixed folders come first, whether or not they exist,
 * then whatever draft media are found.
 */
#include "features/diary/services/replaced_diary.h"

#include "features/diary/services/diary_data_check.h"
#include "features/diary/services/draft_recovery.h"

#include <QDir>

QStringList keptBeforeReplacement(const QString& dataRootPath)
{
    QStringList kept{QDir(dataRootPath).filePath(QStringLiteral("settings")),
                     QDir(dataRootPath).filePath(DiaryDataCheck::lostAndFoundName())};
    kept.append(DraftRecoveryStorage::mediaPathsUnder(dataRootPath));
    return kept;
}
