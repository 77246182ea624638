/*
 * Shows the moods as a wrapping row of pills and reports taps through a callback. rebuild()
 * creates the pills from the mood list and updateTexts() names them in the widget's locale. Both
 * lists run in parallel, so pill i stands for mood i, and the mood list must not change without a
 * rebuild. A tap leaves the selection alone until the owner calls setSelectedMoodId().
 */
#include "features/diary/presentation/views/mood_selector.h"

#include "app/kit/kit_flow_layout.h"
#include "app/kit/kit_pressable.h"
#include "features/diary/presentation/localization/diary_record_strings.h"

#include <QEvent>

MoodSelector::MoodSelector(QList<DiaryMood> moods, const QString& selectedMoodId,
                           std::function<void(const DiaryMood&)> onSelected, QWidget* parent)
    : QWidget(parent)
    , m_moods(std::move(moods))
    , m_selectedId(selectedMoodId)
    , m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("mood-selector"));
    new KitFlowLayout(this, spacing, spacing);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a parent layout ask for the height at a given width, which depends on how many rows the
    // pills wrap into.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

// The selected id is kept, so its pill is selected again if the new list still holds that mood.
void MoodSelector::setMoods(QList<DiaryMood> moods)
{
    m_moods = std::move(moods);
    rebuild();
}

// An id that is not in the list leaves no pill selected. The callback is not called from here.
void MoodSelector::setSelectedMoodId(const QString& id)
{
    m_selectedId = id;
    for (qsizetype i = 0; i < m_pills.size(); ++i) {
        m_pills[i]->setSelected(m_moods[i].id == m_selectedId);
    }
}

void MoodSelector::setOnSelected(std::function<void(const DiaryMood&)> action)
{
    m_onSelected = std::move(action);
}

int MoodSelector::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

void MoodSelector::rebuild()
{
    // Deleting a pill also takes it out of the layout, so no stale items remain before the new
    // ones are added.
    qDeleteAll(m_pills);
    m_pills.clear();
    for (const DiaryMood& mood : std::as_const(m_moods)) {
        auto* pill = new KitPill(QString(), this);
        pill->setObjectName(QStringLiteral("mood-pill-") + mood.id);
        pill->setLeading(mood.emoji);
        pill->setLeadingPixelSize(emojiPixelSize);
        pill->setSelected(mood.id == m_selectedId);
        pill->setOnPressed([this, mood] {
            if (m_onSelected) {
                // The copy keeps the function alive while it runs, even if it calls
                // setOnSelected() and replaces the stored one.
                const auto action = m_onSelected;
                action(mood);
            }
        });
        layout()->addWidget(pill);
        m_pills.append(pill);
    }
    // The pills were created with empty labels, so this must follow the loop; the new labels may
    // then wrap into a different number of rows.
    updateTexts();
    updateGeometry();
}

void MoodSelector::updateTexts()
{
    const DiaryRecordStrings strings(locale());
    for (qsizetype i = 0; i < m_pills.size(); ++i) {
        m_pills[i]->setLabel(strings.moodLabel(m_moods[i]));
        m_pills[i]->setAccessibleName(strings.moodLabel(m_moods[i]));
    }
}

void MoodSelector::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}
