#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QString>

class DiaryDatabase;

/// Fills a database with a synthetic diary for benchmarks: a mix of moods, tags, places,
/// analyses and media records. With mediaBytes > 0 the media files are written too.
struct DiaryGeneratorOptions {
    int entries = 1000;
    int mediaPerEntry = 3;
    /// Size of each media file; 0 writes no files (paths only).
    qint64 mediaBytes = 0;
    /// Folder of the media files (the data root's user_data/diary when files are written).
    QString mediaFolder;
    int trashedEvery = 0; ///< every n-th entry goes to the trash; 0 for none
    /// Words of text per entry (about; a mix of English and Chinese); 0 for a short fixed line.
    int contentWords = 0;
    /// Hours between entries, oldest first from 1 January 2016.
    int hoursBetweenEntries = 7;
    quint32 seed = 42;
};

/// Builds the entries (and files) and inserts them in one transaction; returns what it inserted.
QList<DiaryEntry> generateDiary(DiaryDatabase& database, const DiaryGeneratorOptions& options);

/// Median of a list of figures.
double median(QList<double> values);
