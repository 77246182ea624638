#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

/// A kind of file a picker offers: a label for the user and the extensions it accepts, without
/// dots ("png", "jpg"). No extensions means any file.
struct FileTypeFilter {
    QString label;
    QStringList extensions;

    bool operator==(const FileTypeFilter&) const = default;
};

/// The filter in the notation of Qt's file dialogs: "Images (*.png *.jpg)", or "(*)" for any file.
QString fileDialogNameFilter(const FileTypeFilter& filter);

/// The system's file and folder pickers. Every call is made on the UI thread and finishes there
/// once the user has chosen or cancelled; a cancelled pick gives nothing (or an empty list).
/// Screens reach them through the modal dialog service, which tests replace with pre-answered
/// doubles.
class FilePickers {
public:
    virtual ~FilePickers() = default;

    /// One existing file of the given type.
    virtual QFuture<std::optional<QString>> pickFile(const QString& title, const FileTypeFilter& filter) = 0;
    /// Any number of existing files of the given type, in the order the picker lists them.
    virtual QFuture<QStringList> pickFiles(const QString& title, const FileTypeFilter& filter) = 0;
    /// One existing folder.
    virtual QFuture<std::optional<QString>> pickFolder(const QString& title) = 0;
};
