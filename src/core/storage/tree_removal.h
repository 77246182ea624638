#pragma once

#include <QString>

/// Removes a folder with everything in it without following any symbolic link: a link (the
/// path itself or anything below it) is removed as a link and never descended into, so nothing
/// outside the tree is touched. A path that does not exist is no error. Every item is tried;
/// false when something could not be removed.
bool removeTree(const QString& path);
