#pragma once

#include <QList>
#include <QString>

class DiaryDatabase;

/// One thing the data check found wrong.
struct DataCheckProblem {
    enum class Kind {
        missingFile,      ///< a media row names a file that does not exist
        unreferencedFile, ///< a file in the media folders that no row names
        misplacedFile,    ///< a file outside the folder its entry's trash state and media type call for
        database,         ///< the database file fails its integrity or foreign key check
        importBackup,     ///< a backup of an earlier diary that an interrupted import left beside the root
        outsideFile,      ///< a media row names a file that, with its links followed, lies outside the root
    };
    Kind kind = Kind::database;
    QString path;    ///< the file or folder concerned (empty for database problems)
    QString entryId; ///< the entry whose row is concerned, when there is one
    QString mediaId;
    QString detail; ///< the database's own words, or the folder a misplaced file should be in
};

/// A file that the repair moved out of the media folders.
struct DataCheckMove {
    QString from;
    QString to;
};

struct DataCheckReport {
    int entryCount = 0;
    int fileCount = 0; ///< files found in the media folders
    QList<DataCheckProblem> problems;
    QList<DataCheckMove> moved;
    /// What the repair could not move, with the reason.
    QList<DataCheckProblem> unrepaired;

    /// Nothing is wrong any more: every problem found was repaired.
    bool isClean() const;
};

/// Checks a data root against its database: rows naming missing files, files no row names,
/// entries whose trash state and folder disagree, rows naming files outside the root (which the
/// app never moves or deletes), the database's integrity, and backups an
/// interrupted import left behind. The repair only moves files that no row names into
/// "lost_and_found" under the data root, keeping their place below it; it deletes nothing.
///
/// Synchronous and touching the disk: run it on the storage worker.
class DiaryDataCheck final {
public:
    explicit DiaryDataCheck(QString dataRootPath);

    DataCheckReport run(DiaryDatabase& database, bool repair) const;

    /// The folder under the data root that the repair moves files into.
    static QString lostAndFoundName();
    /// The stable name of a problem kind, as the JSON report writes it ("missing_file", ...).
    static QString kindName(DataCheckProblem::Kind kind);

private:
    QString m_root;
};
