#pragma once

#include <QWidget>

class HomePage;
class ProviderContainer;

/// "/timeline": the same screen as the home page.
class TimelinePage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimelinePage)

public:
    explicit TimelinePage(ProviderContainer& container, QWidget* parent = nullptr);

    HomePage* homePage() const { return m_home; }

private:
    HomePage* m_home = nullptr;
};
