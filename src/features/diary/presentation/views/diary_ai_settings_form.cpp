/*
 * Edits the provider configuration of the diary AI and hands it to a controller that saves or
 * resets it. Stored values enter the fields once, through fillOnceLoaded; after that the fields
 * change by typing, by choosing a pill, or when a save or reset has succeeded. Both of these lock
 * the buttons and pills with setSaving and then meet in finish, which unlocks them, reports the
 * outcome and refills the fields on success. The words come from updateTexts, which runs again
 * when the language changes.
 */
#include "features/diary/presentation/views/diary_ai_settings_form.h"

#include "app/kit/kit_flow_layout.h"
#include "app/kit/kit_pressable.h"
#include "app/localization/app_strings.h"
#include "app/theme/diary_style.h"
#include "app/themed_snackbar.h"
#include "core/errors/app_exception.h"
#include "core/state/future_utils.h"
#include "features/diary/presentation/localization/settings_strings.h"
#include "features/diary/presentation/views/passcode_fields.h"
#include "features/diary/services/diary_ai_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* noteLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setDiaryTextRole(label, DiaryTextRole::bodySmall);
    return label;
}

} // namespace

DiaryAiSettingsForm::DiaryAiSettingsForm(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_config(container.read(diaryAiConfigControllerProvider))
{
    setObjectName(QStringLiteral("settings-diary-ai-form"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_compatibility = noteLabel(this);
    column->addWidget(m_compatibility);

    m_providerLabel = new QLabel(this);
    setDiaryTextRole(m_providerLabel, DiaryTextRole::titleSmall);
    column->addWidget(m_providerLabel);
    // The pills wrap like words at their own widths: in fixed columns a narrow window cut the
    // longer provider names short.
    auto* pillBox = new QWidget(this);
    auto* pills = new KitFlowLayout(pillBox, 10, 10);
    pills->setContentsMargins(0, 0, 0, 0);
    for (const DiaryAiProviderPreset preset : allDiaryAiProviderPresets()) {
        auto* pill = new KitPill(diaryAiPresetLabel(preset), pillBox);
        pill->setObjectName(QStringLiteral("settings-diary-ai-preset-") + diaryAiPresetId(preset));
        pill->setOnPressed([this, preset] { selectPreset(preset); });
        pills->addWidget(pill);
        // The pills are kept in the order of allDiaryAiProviderPresets, because showPreset and
        // presetPill match a pill to its preset by index alone.
        m_pills.append(pill);
    }
    column->addWidget(pillBox);

    m_baseUrl = new QLineEdit(this);
    m_baseUrl->setObjectName(QStringLiteral("settings-diary-ai-base-url"));
    m_baseUrl->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(m_baseUrl);
    m_warning = new PasscodeErrorLabel(this);
    m_warning->setObjectName(QStringLiteral("settings-diary-ai-base-url-warning"));
    column->addWidget(m_warning);

    m_model = new QLineEdit(this);
    m_model->setObjectName(QStringLiteral("settings-diary-ai-model"));
    m_model->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(m_model);

    m_apiKey = new PasswordDialogField(this);
    m_apiKey->setObjectName(QStringLiteral("settings-diary-ai-api-key"));
    column->addWidget(m_apiKey);

    m_environmentHint = noteLabel(this);
    column->addWidget(m_environmentHint);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_reset = new KitActionButton(QString(), KitActionButtonVariant::outline, this);
    m_reset->setObjectName(QStringLiteral("settings-diary-ai-reset"));
    buttons->addWidget(m_reset);
    m_save = new KitActionButton(QString(), KitActionButtonVariant::filled, this);
    m_save->setObjectName(QStringLiteral("settings-diary-ai-save"));
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // Enter moves on from field to field; in the key field it saves.
    connect(m_baseUrl, &QLineEdit::returnPressed, m_model, qOverload<>(&QWidget::setFocus));
    connect(m_model, &QLineEdit::returnPressed, m_apiKey, qOverload<>(&QWidget::setFocus));
    connect(m_apiKey, &QLineEdit::returnPressed, this, &DiaryAiSettingsForm::save);
    // textChanged also fires when the code sets the text, so the warning follows fill and
    // selectPreset without a call of their own.
    connect(m_baseUrl, &QLineEdit::textChanged, this, &DiaryAiSettingsForm::updateWarning);
    // Covers a configuration that is still loading; the direct call at the end of the constructor
    // covers one that has loaded already and may send no further change.
    connect(m_config.get(), &AsyncStateHolderBase::changed, this, &DiaryAiSettingsForm::fillOnceLoaded);

    // Gives the two buttons their press actions, which they lack until now, so it is needed here
    // although nothing is being saved.
    setSaving(nullptr);
    updateTexts();
    showPreset(m_preset);
    fillOnceLoaded();
}

QLabel* DiaryAiSettingsForm::clearTextWarning() const
{
    return m_warning;
}

KitPill* DiaryAiSettingsForm::presetPill(DiaryAiProviderPreset preset) const
{
    // A preset missing from the list has index -1, for which value() returns a null pointer
    // instead of failing.
    return m_pills.value(allDiaryAiProviderPresets().indexOf(preset));
}

void DiaryAiSettingsForm::fillOnceLoaded()
{
    const AsyncValue<DiaryAiProviderConfig>& state = m_config->state();
    // While loading goes on, m_filled stays false and the next change asks again. Once it is true,
    // later changes of the controller's state end here, including those that the form's own save
    // causes.
    if (m_filled || state.isLoading()) {
        return;
    }
    m_filled = true;
    // A load that ended in an error has no data, so the form then starts from the dashScope
    // defaults.
    fill(state.dataOrNull().value_or(DiaryAiProviderConfig::forPreset(DiaryAiProviderPreset::dashScope)));
}

void DiaryAiSettingsForm::fill(const DiaryAiProviderConfig& config)
{
    // The pill is set with showPreset and not with selectPreset, which would put the preset's
    // default address and model into the fields and is refused during a save.
    showPreset(config.preset());
    m_baseUrl->setText(config.normalizedBaseUrl());
    m_model->setText(config.normalizedModel());
    m_apiKey->setText(config.normalizedApiKey().value_or(QString()));
    // The cast gives the list one element type, since the key field is of a derived class.
    // end(false) leaves the cursor behind the text with nothing selected.
    for (QLineEdit* field : {m_baseUrl, m_model, static_cast<QLineEdit*>(m_apiKey)}) {
        field->end(false);
    }
}

void DiaryAiSettingsForm::selectPreset(DiaryAiProviderPreset preset)
{
    // The pills are disabled during a save, but this method is public and can be called without
    // them.
    if (m_saving) {
        return;
    }
    showPreset(preset);
    // Custom has no defaults to offer, so the fields keep their text: choosing it after another
    // provider leaves that provider's address and model there to be edited. The API key is left
    // alone for every preset.
    if (preset == DiaryAiProviderPreset::custom) {
        return;
    }
    m_baseUrl->setText(diaryAiPresetDefaultBaseUrl(preset));
    m_model->setText(diaryAiPresetDefaultModel(preset));
    m_baseUrl->end(false);
    m_model->end(false);
}

void DiaryAiSettingsForm::showPreset(DiaryAiProviderPreset preset)
{
    m_preset = preset;
    const QList<DiaryAiProviderPreset>& presets = allDiaryAiProviderPresets();
    for (qsizetype i = 0; i < m_pills.size(); ++i) {
        // Reads both lists at the same index, so there must not be more pills than presets.
        m_pills[i]->setSelected(presets[i] == preset);
    }
}

void DiaryAiSettingsForm::updateWarning()
{
    const bool inClear = DiaryAiService::travelsInClear(m_baseUrl->text());
    m_warning->setError(inClear ? SettingsStrings(locale()).diaryAiClearTextWarning() : QString());
}

void DiaryAiSettingsForm::save()
{
    // Enter in the key field calls save directly and not through the button, so removing the
    // button's action is not enough to stop a second save.
    if (m_saving) {
        return;
    }
    const DiaryAiProviderConfig config{diaryAiPresetId(m_preset), m_baseUrl->text(), m_model->text(), m_apiKey->text()};
    // The lock comes before the controller is called, so the form is already closed to a second
    // action when the work begins.
    setSaving(m_save);
    // The function runs after the save has finished, so it reads the state as it is then. The
    // captured config, with the texts as typed, is the fallback for a state without data.
    finish(m_config->save(config), false, [this, config] {
        // What was saved, normalized: blanks show the preset's defaults, the key is trimmed.
        return m_config->state().dataOrNull().value_or(config);
    });
}

void DiaryAiSettingsForm::reset()
{
    if (m_saving) {
        return;
    }
    setSaving(m_reset);
    // The fields will show the same defaults that fillOnceLoaded falls back on; the controller's
    // state is not read here.
    finish(m_config->reset(), true, [] { return DiaryAiProviderConfig::forPreset(DiaryAiProviderPreset::dashScope); });
}

void DiaryAiSettingsForm::finish(QFuture<void> done, bool wasReset,
                                 std::function<DiaryAiProviderConfig()> shownAfterwards)
{
    // Tied to this widget, because the body uses its members and the work may outlast the form.
    continueOn(this, done, [this, wasReset, shownAfterwards](QFuture<void> finished) {
        // Unlocks before the result is looked at, so a failure also leaves the buttons usable for
        // another try.
        setSaving(nullptr);
        try {
            // Throws the error the work ended with. The early return below then skips fill, and
            // the fields keep what the user typed.
            takeResult(finished);
        } catch (const AppException& error) {
            showAppSnackBar(this, AppStrings(locale()).diaryAiConfigUpdateFailed(error.toString()),
                            AppSnackBarTone::error);
            return;
        }
        fill(shownAfterwards());
        const SettingsStrings strings(locale());
        showAppSnackBar(this, wasReset ? strings.diaryAiConfigReset() : strings.diaryAiConfigUpdated(),
                        AppSnackBarTone::success);
    });
}

void DiaryAiSettingsForm::setSaving(KitActionButton* running)
{
    // Saving and resetting write the same file: both buttons and the pills wait for either.
    m_saving = running != nullptr;
    // The button that was pressed shows the activity, while both lose their actions below. With
    // nullptr neither comparison holds, so both stop loading.
    m_save->setLoading(running == m_save);
    m_reset->setLoading(running == m_reset);
    m_save->setOnPressed(m_saving ? std::function<void()>() : [this] { save(); });
    m_reset->setOnPressed(m_saving ? std::function<void()>() : [this] { reset(); });
    for (KitPill* pill : std::as_const(m_pills)) {
        pill->setEnabled(!m_saving);
    }
}

void DiaryAiSettingsForm::updateTexts()
{
    // The fields have no separate labels: the placeholder carries the label and the hint, joined
    // by the separator.
    const SettingsStrings strings(locale());
    const QString separator = QStringLiteral(" · ");
    m_compatibility->setText(strings.diaryAiCompatibilityHint());
    m_providerLabel->setText(strings.diaryAiProviderLabel());
    m_baseUrl->setPlaceholderText(strings.diaryAiBaseUrlLabel() + separator + strings.diaryAiBaseUrlHint());
    m_model->setPlaceholderText(strings.diaryAiModelLabel() + separator + strings.diaryAiModelHint());
    m_apiKey->setPlaceholderText(strings.diaryAiApiKeyLabel() + separator + strings.diaryAiApiKeyHint());
    m_environmentHint->setText(strings.diaryAiApiKeyEnvironmentHint());
    m_reset->setLabel(strings.resetDiaryAiConfig());
    m_save->setLabel(strings.saveAction());
    // The warning's text is set when it appears, so one that is already showing has to be set
    // again in the new language.
    updateWarning();
}

void DiaryAiSettingsForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateTexts();
    }
}
