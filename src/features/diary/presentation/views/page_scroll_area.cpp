/*
 * Builds a page's scroll area without a parent, so the caller must give it one or delete it.
 */
#include "features/diary/presentation/views/page_scroll_area.h"

#include "app/theme/diary_style.h"

#include <QScrollArea>

QScrollArea* makePageScrollArea(const QString& objectName)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDiaryStyleRole(scroll, DiaryStyleRole::transparent);
    // A viewport that fills itself would hide what lies behind, however transparent the scroll
    // area is.
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}
