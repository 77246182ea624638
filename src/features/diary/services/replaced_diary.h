#pragma once

#include <QString>
#include <QStringList>

/// What the snapshot taken before a replacement of the data root (an import, a restore) holds
/// besides the diary's media: the settings folder, what a repair set aside (lost_and_found) and
/// the media of an unsaved draft, so that nothing the replacement drops is lost with it.
QStringList keptBeforeReplacement(const QString& dataRootPath);
