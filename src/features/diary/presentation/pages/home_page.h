#pragma once

#include "features/diary/domain/diary_entry.h"
#include "features/diary/presentation/models/home_first_screen.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class AppDisplayNameController;
class DiaryController;
class DiaryShell;
class HomeList;
class KitActivityIndicator;
class ProviderContainer;
class QAbstractButton;
class QLabel;
class QStackedWidget;

/// The home screen: the live entries inside the shell, titled with the app's display name, with
/// a "New Entry" button that opens the editor on a new entry. While the list loads (at first,
/// and while an operation on the entries runs) a small activity indicator shows; a reload that
/// another list asked for keeps the last entries on screen; a failed load or operation shows
/// the failure until the list loads again.
class HomePage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomePage)

public:
    explicit HomePage(ProviderContainer& container, QWidget* parent = nullptr);
    ~HomePage() override;

    DiaryShell* shell() const { return m_shell; }
    HomeList* list() const { return m_list; }
    /// Filters the list to one day (as the day picker does) once the entries are shown.
    void showDay(QDate day);

protected:
    void changeEvent(QEvent* event) override;

private:
    void syncEntries();
    void showFirstScreen(QFuture<HomeFirstScreen>& loaded);
    void syncTitle();
    void updateTexts();

    ProviderContainer& m_container;
    /// Submitted before the entries are asked for, so that it is read ahead of them.
    std::optional<QFuture<HomeFirstScreen>> m_firstScreenLoad;
    std::shared_ptr<DiaryController> m_entries;
    std::shared_ptr<AppDisplayNameController> m_displayName;
    DiaryShell* m_shell = nullptr;
    QStackedWidget* m_views = nullptr;
    KitActivityIndicator* m_loading = nullptr;
    QLabel* m_error = nullptr;
    HomeList* m_list = nullptr;
    QAbstractButton* m_newEntry = nullptr;
    /// Set while an operation runs: the list then starts again with every entry shown.
    bool m_listBuiltAnew = false;
    /// The first screen stands in for the whole list, which is still being read.
    bool m_showingFirstScreen = false;
    std::optional<QDate> m_pendingDay;
};
