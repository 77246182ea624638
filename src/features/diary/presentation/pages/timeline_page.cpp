/*
 * Fills the timeline page with a single home page, edge to edge; all behaviour comes from that
 * inner page.
 */
#include "features/diary/presentation/pages/timeline_page.h"

#include "features/diary/presentation/pages/home_page.h"

#include <QVBoxLayout>

TimelinePage::TimelinePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_home(new HomePage(container, this))
{
    setObjectName(QStringLiteral("timeline-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_home);
}
