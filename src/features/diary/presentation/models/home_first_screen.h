#pragma once

#include "features/diary/domain/diary_entry.h"

#include <QDate>
#include <QFuture>
#include <QList>

class ProviderContainer;

/// What the home list shows before the whole diary has been read at start: the newest entries
/// (more than any window shows at once) and the ones of today's "on this day" card, newest
/// first, and how many live entries there are. Reading these takes a few milliseconds; reading
/// ten years of entries takes tens, and the window would wait for them.
struct HomeFirstScreen {
    QList<DiaryEntry> entries;
    qsizetype total = 0;
};

/// How many of the newest entries the first screen holds.
inline constexpr int homeFirstScreenEntries = 40;

/// Reads the first screen on the storage worker, ahead of whatever is submitted after it.
QFuture<HomeFirstScreen> loadHomeFirstScreen(ProviderContainer& container, QDate today);
