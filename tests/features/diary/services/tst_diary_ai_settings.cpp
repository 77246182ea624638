/*
 * Checks how the diary's AI provider settings are named, normalized, written to a JSON file and
 * read back. The table tests of presets and normalization use plain values, while the storage
 * tests build a TestEnvironment, put bytes into its settings file or save through a controller,
 * and then compare the file with the controller's state. Starting bytes are written before the
 * container is asked for anything, so that the first load sees them. After restartContainer a
 * holder has to be fetched again, which proves that a value came from the file and not from
 * memory.
 */
#include "core/json/json.h"
#include "core/platform/data_protection.h"
#include "core/storage/storage_worker.h"
#include "features/diary/services/diary_ai_settings.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTest>

using namespace testing;

// QTest::addColumn and QFETCH work through Qt's metatype system, so the two types used as table
// columns are declared before the class whose slots use them.
Q_DECLARE_METATYPE(DiaryAiProviderPreset)
Q_DECLARE_METATYPE(DiaryAiProviderConfig)

namespace {

// The non-ASCII characters make the key cover the UTF-8 path: its protected bytes are later
// compared with apiKey.toUtf8(), and a narrower encoding on the way would lose them.
const QString apiKey = QStringLiteral("sk-live-密钥-4f9a2b");

/// A protection that cannot protect anything, as when no keyring answers and no key file can be made.
class BrokenProtection final : public DataProtection {
public:
    // The refusal is carried by the returned future, and its text is what the test of a failed
    // protection expects to get back from the save.
    QFuture<QByteArray> protect(const QByteArray&) override
    {
        return failedFuture<QByteArray>(AppException(QStringLiteral("Cannot protect")));
    }
    // The future finishes normally with an empty optional, so reading a protected key yields no
    // plain text instead of an error.
    QFuture<std::optional<QByteArray>> unprotect(const QByteArray&) override
    {
        return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    }
};

// Puts in the preset's canonical id and passes the other values on untrimmed, so that a test can
// hand blank or padded text to the code under test. Leaving the key out means no key; a blank
// string is a key that is present but blank, and the two must end up the same after normalizing.
DiaryAiProviderConfig config(DiaryAiProviderPreset preset, const QString& baseUrl, const QString& model,
                             std::optional<QString> key = std::nullopt)
{
    return DiaryAiProviderConfig{diaryAiPresetId(preset), baseUrl, model, std::move(key)};
}

} // namespace

// QTest runs each private slot as a test. A slot whose name ends in _data is not a test itself but
// fills the table for the slot it is named after. The helpers stand in the plain private section
// so that QTest does not take them for tests.
class TestDiaryAiSettings final : public QObject {
    Q_OBJECT

private:
    // Worked out from the environment's own data root, so a test with two environments has two
    // separate files. Asking for the path creates nothing.
    static QString settingsPath(const TestEnvironment& env)
    {
        return QDir(env.dataRoot()).filePath(QStringLiteral("settings/diary_ai_settings.json"));
    }

    // Reaches the storage without a controller, for tests about the file's content alone, where
    // holder state would only get in the way.
    static std::shared_ptr<DiaryAiSettingsStorage> storage(TestEnvironment& env)
    {
        return env.container().read(diaryAiSettingsStorageProvider);
    }

    // Text that does not parse gives a null Json, on which contains() is false. Callers therefore
    // look for a member that must be there, not just for the lack of one.
    static Json fileJson(const TestEnvironment& env)
    {
        const std::optional<Json> value = json::parse(QByteArrayView(readFile(settingsPath(env))));
        return value.value_or(Json());
    }

    /// The settings file holds the key in no readable form: neither its text nor its Base64.
    static void verifyNoPlainKey(const TestEnvironment& env, const QString& key)
    {
        // A failed QVERIFY returns from this helper, not from its caller: the test is marked as
        // failed but goes on after the call.
        const QByteArray bytes = readFile(settingsPath(env));
        // An empty file would pass all the searches below without proving anything.
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains(key.toUtf8()));
        QVERIFY(!bytes.contains(key.toUtf8().toBase64()));
        // The closing quote belongs to the pattern. It matches the name of the plain member but
        // not ai_api_key_protected, where an underscore follows, and that member is allowed.
        QVERIFY(!bytes.contains("ai_api_key\""));
        QVERIFY(!bytes.contains("dashscope_api_key"));
    }

private Q_SLOTS:
    // The ids are what settings files hold, so changing one here also changes how existing files
    // read: an id that is no longer known is taken as custom.
    void presetsHaveTheirIdsLabelsAndDefaults_data()
    {
        // QFETCH finds a column by the name of its variable and expects the same type, so a column
        // renamed or retyped here must be changed in the test function too.
        QTest::addColumn<DiaryAiProviderPreset>("preset");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("display");
        QTest::newRow("dashScope") << DiaryAiProviderPreset::dashScope << "dashscope"
                                   << "Qwen / DashScope"
                                   << "https://dashscope.aliyuncs.com/compatible-mode/v1/"
                                   << "qwen-plus"
                                   << "DiaryAiProviderPreset.dashScope";
        QTest::newRow("openAi") << DiaryAiProviderPreset::openAi << "openai"
                                << "OpenAI"
                                << "https://api.openai.com/v1/"
                                << "gpt-4.1-mini"
                                << "DiaryAiProviderPreset.openAi";
        QTest::newRow("anthropic") << DiaryAiProviderPreset::anthropic << "anthropic"
                                   << "Claude (compat)"
                                   << "https://api.anthropic.com/v1/"
                                   << "claude-sonnet-4-5"
                                   << "DiaryAiProviderPreset.anthropic";
        QTest::newRow("gemini") << DiaryAiProviderPreset::gemini << "gemini"
                                << "Gemini (compat)"
                                << "https://generativelanguage.googleapis.com/v1beta/openai/"
                                << "gemini-2.5-flash"
                                << "DiaryAiProviderPreset.gemini";
        QTest::newRow("openRouter") << DiaryAiProviderPreset::openRouter << "openrouter"
                                    << "OpenRouter"
                                    << "https://openrouter.ai/api/v1/"
                                    << "openai/gpt-4.1-mini"
                                    << "DiaryAiProviderPreset.openRouter";
        QTest::newRow("custom") << DiaryAiProviderPreset::custom << "custom"
                                << "Custom"
                                << ""
                                << ""
                                << "DiaryAiProviderPreset.custom";
    }

    // The id is checked in both directions, from preset to id and back, which can hold for the
    // whole table only if no two presets share an id.
    void presetsHaveTheirIdsLabelsAndDefaults()
    {
        QFETCH(DiaryAiProviderPreset, preset);
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, baseUrl);
        QFETCH(QString, model);
        QFETCH(QString, display);
        QCOMPARE(diaryAiPresetId(preset), id);
        QCOMPARE(diaryAiPresetLabel(preset), label);
        QCOMPARE(diaryAiPresetDefaultBaseUrl(preset), baseUrl);
        QCOMPARE(diaryAiPresetDefaultModel(preset), model);
        QCOMPARE(diaryAiPresetDisplayString(preset), display);
        QCOMPARE(diaryAiPresetFromId(id), preset);
        const DiaryAiProviderConfig defaults = DiaryAiProviderConfig::forPreset(preset);
        // A configuration made from a preset has no key at all. The comparison tells std::nullopt
        // from an empty string, so a default of "" would fail here.
        QCOMPARE(defaults, (DiaryAiProviderConfig{id, baseUrl, model, std::nullopt}));
    }

    // Comparing lists covers order and length, so a preset that is added or moved makes this fail
    // until the expected list follows.
    void presetOrderIsTheOfferedOrder()
    {
        QCOMPARE(allDiaryAiProviderPresets(),
                 (QList<DiaryAiProviderPreset>{DiaryAiProviderPreset::dashScope, DiaryAiProviderPreset::openAi,
                                               DiaryAiProviderPreset::anthropic, DiaryAiProviderPreset::gemini,
                                               DiaryAiProviderPreset::openRouter, DiaryAiProviderPreset::custom}));
        QCOMPARE(defaultDiaryAiConfig(), DiaryAiProviderConfig::forPreset(DiaryAiProviderPreset::dashScope));
    }

    // Ids may have been typed or edited by hand, so reading ignores case and outer spaces, and
    // text that matches no id becomes custom instead of an error.
    void presetIdsAreReadLeniently_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<DiaryAiProviderPreset>("preset");
        // Trimming and lowering the case turn "  OpenRouter  " into "openrouter", which is the
        // stored id.
        QTest::newRow("capitals and spaces") << "  OpenRouter  " << DiaryAiProviderPreset::openRouter;
        QTest::newRow("upper case") << "GEMINI" << DiaryAiProviderPreset::gemini;
        QTest::newRow("unknown") << "mistral" << DiaryAiProviderPreset::custom;
        QTest::newRow("blank") << "   " << DiaryAiProviderPreset::custom;
        QTest::newRow("null text") << QString() << DiaryAiProviderPreset::custom;
        // Ignoring case turns openAi into openai, which is the id. The row therefore yields the
        // preset although the text is spelled like the enum member.
        QTest::newRow("member name is no id") << "openAi" << DiaryAiProviderPreset::openAi;
        // Labels are not searched, so a label is treated like any other unknown text.
        QTest::newRow("label is no id") << "Qwen / DashScope" << DiaryAiProviderPreset::custom;
    }

    void presetIdsAreReadLeniently()
    {
        QFETCH(QString, id);
        QFETCH(DiaryAiProviderPreset, preset);
        QCOMPARE(diaryAiPresetFromId(id), preset);
        // An absent id is a case of its own beside null text. It does not depend on the row and is
        // simply repeated with each one.
        QCOMPARE(diaryAiPresetFromId(std::nullopt), DiaryAiProviderPreset::custom);
    }

    // The rows pair what is entered with what normalizing makes of it: blank base URLs and models
    // take the preset's default, other text is trimmed, and a blank key becomes no key.
    void configNormalizesBlankFields_data()
    {
        QTest::addColumn<DiaryAiProviderPreset>("preset");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("model");
        // A null QString in this column means that no key is passed at all, while a blank one is
        // passed on as a present but blank key.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("normalizedBaseUrl");
        QTest::addColumn<QString>("normalizedModel");
        QTest::addColumn<QString>("normalizedKey"); // null: no key

        QTest::newRow("blank fields take the preset's defaults") << DiaryAiProviderPreset::openAi << "  "
                                                                 << "" << QString() << "https://api.openai.com/v1/"
                                                                 << "gpt-4.1-mini" << QString();
        // Trimming removes spaces and the tab at the ends and nothing else, so a base URL entered
        // without a closing slash stays without one.
        QTest::newRow("entered values are trimmed") << DiaryAiProviderPreset::gemini << "  https://example.test/v1  "
                                                    << " my-model\t"
                                                    << "  sk-1  "
                                                    << "https://example.test/v1"
                                                    << "my-model"
                                                    << "sk-1";
        // With custom there is nothing to fall back on: the blank base URL and model come out
        // empty, and the key of three spaces comes out as no key.
        QTest::newRow("custom has no defaults") << DiaryAiProviderPreset::custom << " "
                                                << " "
                                                << "   "
                                                << ""
                                                << "" << QString();
        QTest::newRow("an empty key is no key") << DiaryAiProviderPreset::dashScope << ""
                                                << ""
                                                << ""
                                                << "https://dashscope.aliyuncs.com/compatible-mode/v1/"
                                                << "qwen-plus" << QString();
    }

    void configNormalizesBlankFields()
    {
        QFETCH(DiaryAiProviderPreset, preset);
        QFETCH(QString, baseUrl);
        QFETCH(QString, model);
        QFETCH(QString, key);
        QFETCH(QString, normalizedBaseUrl);
        QFETCH(QString, normalizedModel);
        QFETCH(QString, normalizedKey);
        // isNull decides, not isEmpty. A key that is merely blank has to reach the configuration
        // as present, or its normalization would go untested.
        const DiaryAiProviderConfig value =
            config(preset, baseUrl, model, key.isNull() ? std::nullopt : std::optional<QString>(key));
        QCOMPARE(value.preset(), preset);
        QCOMPARE(value.normalizedBaseUrl(), normalizedBaseUrl);
        QCOMPARE(value.normalizedModel(), normalizedModel);
        QCOMPARE(value.normalizedApiKey(),
                 normalizedKey.isNull() ? std::nullopt : std::optional<QString>(normalizedKey));
    }

    // The key is the first argument of copyWith, before base URL and model, and has three cases:
    // omitted keeps the old key, cleared removes it, and a text replaces it.
    void copyWithTellsAnOmittedKeyFromAClearedOne()
    {
        const DiaryAiProviderConfig original =
            config(DiaryAiProviderPreset::openRouter, QStringLiteral("b"), QStringLiteral("m"), QStringLiteral("k"));
        QCOMPARE(original.copyWith(), original);
        // The bare {} stands for an omitted key, so "k" survives. It must not be confused with the
        // typed std::optional<QString>() further down, which clears the key.
        QCOMPARE(original.copyWith({}, QStringLiteral("b2")).apiKey, std::optional<QString>(QStringLiteral("k")));
        QCOMPARE(original.copyWith({}, QStringLiteral("b2")).baseUrl, QStringLiteral("b2"));
        // For the base URL an empty optional means unchanged, unlike for the key, where it means
        // cleared.
        QCOMPARE(original.copyWith({}, std::nullopt, QStringLiteral("m2")).model, QStringLiteral("m2"));
        QCOMPARE(original.copyWith(clearValue).apiKey, std::nullopt);
        QCOMPARE(original.copyWith(std::optional<QString>()).apiKey, std::nullopt);
        QCOMPARE(original.copyWith(QStringLiteral("k2")).apiKey, std::optional<QString>(QStringLiteral("k2")));
        // With key, base URL and model all given, the preset id is still carried over from the
        // original.
        QCOMPARE(original.copyWith(clearValue, QStringLiteral("x"), QStringLiteral("y")).presetId,
                 QStringLiteral("openrouter"));
    }

    // Each row is the raw content of a settings file and the configuration it must give. The
    // preset is settled first, as it decides the defaults for a missing or blank base URL and
    // model. The key is looked for on its own: protected form, then ai_api_key, then
    // dashscope_api_key.
    void storedMembersAreReadWithTheirFallbacks_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<DiaryAiProviderPreset>("preset");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("key"); // null: no key

        const QString dashScopeUrl = diaryAiPresetDefaultBaseUrl(DiaryAiProviderPreset::dashScope);
        // With no preset, base URL or model in it, the file counts as an old one and gets the
        // dashScope defaults. The key " sk-old " is trimmed to "sk-old".
        QTest::newRow("only the oldest plain key") << QByteArray(R"({"dashscope_api_key": " sk-old "})")
                                                   << DiaryAiProviderPreset::dashScope << dashScopeUrl << "qwen-plus"
                                                   << "sk-old";
        // A stored base URL without a preset rules out the dashScope default: the result is
        // custom, and the model stays empty instead of becoming qwen-plus.
        QTest::newRow("base URL without preset is custom")
            << QByteArray("{\"ai_base_url\": \"https://llm.example/v1/\"}") << DiaryAiProviderPreset::custom
            << "https://llm.example/v1/"
            << "" << QString();
        // What counts is that the member is there, not its type. The number 5 is no usable model
        // and reads as empty, yet its presence moves the file from dashScope to custom.
        QTest::newRow("a model of another type still marks a newer file")
            << QByteArray(R"({"ai_model": 5})") << DiaryAiProviderPreset::custom << ""
            << "" << QString();
        QTest::newRow("preset in capitals with spaces")
            << QByteArray(R"({"ai_provider_preset": "  OpenRouter "})") << DiaryAiProviderPreset::openRouter
            << "https://openrouter.ai/api/v1/"
            << "openai/gpt-4.1-mini" << QString();
        // The unknown id becomes custom, but the model stored beside it is kept.
        QTest::newRow("unknown preset") << QByteArray(R"({"ai_provider_preset": "mistral", "ai_model": "m"})")
                                        << DiaryAiProviderPreset::custom << ""
                                        << "m" << QString();
        // A preset member that is no text is still a preset member, so the result is custom and
        // not the dashScope default of a file without one.
        QTest::newRow("preset of another type")
            << QByteArray(R"({"ai_provider_preset": 1})") << DiaryAiProviderPreset::custom << ""
            << "" << QString();
        // Blank text and null are treated alike: both give way to the defaults of the stored
        // preset, openai.
        QTest::newRow("blank values take defaults")
            << QByteArray(R"({"ai_provider_preset": "openai", "ai_base_url": "  ", "ai_model": null})")
            << DiaryAiProviderPreset::openAi << "https://api.openai.com/v1/"
            << "gpt-4.1-mini" << QString();
        QTest::newRow("values are trimmed") << QByteArray("{\"ai_provider_preset\": \"gemini\", \"ai_base_url\": \" "
                                                          "https://g.example/ \", \"ai_model\": \" g \"}")
                                            << DiaryAiProviderPreset::gemini << "https://g.example/"
                                            << "g" << QString();
        // A key alone does not mark a newer file. Although ai_api_key is present, the preset is
        // still dashScope with its defaults.
        QTest::newRow("newer plain key wins")
            << QByteArray(R"({"ai_api_key": "sk-new", "dashscope_api_key": "sk-old"})")
            << DiaryAiProviderPreset::dashScope << dashScopeUrl << "qwen-plus"
            << "sk-new";
        // A blank value does not end the search for a key; the next older member is tried.
        QTest::newRow("blank newer plain key gives way")
            << QByteArray(R"({"ai_api_key": "  ", "dashscope_api_key": "sk-old"})") << DiaryAiProviderPreset::dashScope
            << dashScopeUrl << "qwen-plus"
            << "sk-old";
        // Text that cannot be parsed reads like a file without members, with defaults and no
        // failure.
        QTest::newRow("not json") << QByteArray("{not json") << DiaryAiProviderPreset::dashScope << dashScopeUrl
                                  << "qwen-plus" << QString();
        // The array holds the text ai_model as an element, not as a member, so it must not be
        // mistaken for a newer file and read as custom.
        QTest::newRow("not an object") << QByteArray(R"(["ai_model"])") << DiaryAiProviderPreset::dashScope
                                       << dashScopeUrl << "qwen-plus" << QString();
        // "%%%" holds no Base64 characters, so there is nothing to unprotect. The search goes on
        // to the plain key instead of failing the whole read.
        QTest::newRow("protected key that is no Base64")
            << QByteArray(
                   R"({"ai_provider_preset": "openai", "ai_api_key_protected": "%%%", "ai_api_key": "sk-plain"})")
            << DiaryAiProviderPreset::openAi << "https://api.openai.com/v1/"
            << "gpt-4.1-mini"
            << "sk-plain";
    }

    void storedMembersAreReadWithTheirFallbacks()
    {
        QFETCH(QByteArray, file);
        QFETCH(DiaryAiProviderPreset, preset);
        QFETCH(QString, baseUrl);
        QFETCH(QString, model);
        QFETCH(QString, key);
        TestEnvironment env;
        writeFile(settingsPath(env), file);
        const DiaryAiProviderConfig read = await(storage(env)->readConfig());
        // The expected id is the canonical one, so a file with "  OpenRouter " must come back with
        // openrouter as its preset id, not with the text it holds.
        QCOMPARE(read, (DiaryAiProviderConfig{diaryAiPresetId(preset), baseUrl, model,
                                              key.isNull() ? std::nullopt : std::optional<QString>(key)}));
        QCOMPARE(readFile(settingsPath(env)), file); // reading never rewrites
    }

    // A missing file is a normal state, as on a first start: the configuration has its defaults
    // and all three switches are on.
    void missingFileReadsAsDefaults()
    {
        TestEnvironment env;
        QCOMPARE(await(storage(env)->readConfig()), defaultDiaryAiConfig());
        QCOMPARE(storage(env)->readVisibility(), true);
        QCOMPARE(storage(env)->readEmotionalCompanionVisibility(), true);
        QCOMPARE(storage(env)->readProblemSuggestionVisibility(), true);
        // Checked after the reads above, since none of them may create the settings folder as a
        // side effect.
        QVERIFY(!QDir(QDir(env.dataRoot()).filePath(QStringLiteral("settings"))).exists());
    }

    // The files are compared byte for byte, which fixes the order of the members, the indentation
    // of two spaces and the missing line break at the end.
    void savedConfigurationsAreWrittenInTheExactLayout_data()
    {
        QTest::addColumn<DiaryAiProviderConfig>("saved");
        QTest::addColumn<QByteArray>("file");
        // The default model is written out in place of the blank one, so the file holds the
        // normalized values and not what was entered.
        QTest::newRow("openAi with a blank model")
            << config(DiaryAiProviderPreset::openAi, QString(), QStringLiteral("  "))
            << QByteArray("{\n  \"ai_provider_preset\": \"openai\",\n  \"ai_base_url\": \"https://api.openai.com/v1/\","
                          "\n  \"ai_model\": \"gpt-4.1-mini\"\n}");
        // The blank key leaves no member behind, neither an empty one nor a protected form of
        // nothing.
        QTest::newRow("custom with blank base URL and model")
            << config(DiaryAiProviderPreset::custom, QStringLiteral(" "), QString(), QStringLiteral("   "))
            << QByteArray(
                   "{\n  \"ai_provider_preset\": \"custom\",\n  \"ai_base_url\": \"\",\n  \"ai_model\": \"\"\n}");
        QTest::newRow("preset id written in canonical form")
            << DiaryAiProviderConfig{QStringLiteral(" OpenRouter "), QStringLiteral(" https://or.example/ "),
                                     QStringLiteral("模型"), std::nullopt}
            << QStringLiteral(
                   "{\n  \"ai_provider_preset\": \"openrouter\",\n  \"ai_base_url\": \"https://or.example/\","
                   "\n  \"ai_model\": \"模型\"\n}")
                   .toUtf8();
    }

    void savedConfigurationsAreWrittenInTheExactLayout()
    {
        QFETCH(DiaryAiProviderConfig, saved);
        QFETCH(QByteArray, file);
        TestEnvironment env;
        auto controller = env.container().read(diaryAiConfigControllerProvider);
        // The file is read right afterwards, so the save has to be awaited until its write is
        // done.
        await(controller->save(saved));
        QCOMPARE(readFile(settingsPath(env)), file);
    }

    void theKeyIsStoredOnlyInProtectedForm()
    {
        TestEnvironment env;
        auto controller = env.container().read(diaryAiConfigControllerProvider);
        // The padding must be gone both in the controller's state and in the protected bytes,
        // which are compared further down with the bare key.
        await(controller->save(config(DiaryAiProviderPreset::openAi, QString(), QString(), u"  " + apiKey + u"  ")));
        QCOMPARE(controller->state().value()->apiKey, std::optional<QString>(apiKey));
        verifyNoPlainKey(env, apiKey);

        const Json stored = fileJson(env);
        QStringList members;
        for (const auto& [name, value] : stored.items()) {
            members.append(QString::fromStdString(name));
        }
        // The order matters too: items() has to give the members as they were written, while
        // sorted names would start with ai_api_key_protected.
        QCOMPARE(members, (QStringList{QStringLiteral("ai_provider_preset"), QStringLiteral("ai_base_url"),
                                       QStringLiteral("ai_model"), QStringLiteral("ai_api_key_protected")}));
        // Undoes the steps of the save in reverse: Base64 text to sealed bytes, sealed bytes to
        // the UTF-8 of the key.
        const QByteArray sealed =
            QByteArray::fromBase64(QByteArray::fromStdString(stored["ai_api_key_protected"].get<std::string>()));
        QCOMPARE(await(env.dataProtection()->unprotect(sealed)), std::optional<QByteArray>(apiKey.toUtf8()));

        // After a restart the key is read back from its protected form.
        env.restartContainer();
        // Fetched anew because the earlier controller still has the key in its state and would
        // prove nothing about the file.
        const auto next = env.container().read(diaryAiConfigControllerProvider);
        QCOMPARE(await(next->future()).apiKey, std::optional<QString>(apiKey));
    }

    void savingLegacyKeysRemovesThemAndKeepsUnknownMembers()
    {
        TestEnvironment env;
        // Puts an old plain key beside a member the settings code does not know and a switch that
        // is off. The save below may change only the first of them.
        writeFile(settingsPath(env),
                  QStringLiteral("{\"dashscope_api_key\": \"sk-old-plain\", \"theme_hint\": [1, \"二\"], "
                                 "\"ai_analysis_enabled\": false}")
                      .toUtf8());
        auto controller = env.container().read(diaryAiConfigControllerProvider);
        const DiaryAiProviderConfig loaded = await(controller->future());
        QCOMPARE(loaded.preset(), DiaryAiProviderPreset::dashScope);
        QCOMPARE(loaded.apiKey, std::optional<QString>(QStringLiteral("sk-old-plain")));

        // Saving the loaded configuration unchanged is enough to move the key from the plain
        // member to the protected one.
        await(controller->save(loaded));
        verifyNoPlainKey(env, QStringLiteral("sk-old-plain"));
        const Json stored = fileJson(env);
        // Compared as parsed values, because the rewritten file may lay out the nested list
        // differently.
        QVERIFY(stored["theme_hint"] == Json::parse(R"([1, "二"])"));
        QVERIFY(stored["ai_analysis_enabled"] == Json(false));
        QVERIFY(stored.contains("ai_api_key_protected"));

        env.restartContainer();
        // The plain member is gone by now, so the key can come only from the protected one.
        QCOMPARE(await(env.container().read(diaryAiConfigControllerProvider)->future()).apiKey,
                 std::optional<QString>(QStringLiteral("sk-old-plain")));
    }

    void switchWritesKeepLegacyKeysAndEverythingElse()
    {
        TestEnvironment env;
        const QByteArray before = R"({"ai_api_key": "sk-plain", "x": {"y": null}})";
        writeFile(settingsPath(env), before);
        // A switch write changes its own member and nothing else. The plain key stays plain, as
        // turning it into the protected form is left to a save of the configuration.
        storage(env)->writeProblemSuggestionVisibility(false);
        // The new member goes to the end and the old ones keep their order and values, the nested
        // null included, while the whole file takes on the two-space layout.
        QCOMPARE(readFile(settingsPath(env)),
                 QByteArray("{\n  \"ai_api_key\": \"sk-plain\",\n  \"x\": {\n    \"y\": null\n  },\n"
                            "  \"problem_suggestion_enabled\": false\n}"));
    }

    void aBlankKeyLeavesNoKeyOfAnyForm()
    {
        TestEnvironment env;
        auto controller = env.container().read(diaryAiConfigControllerProvider);
        await(controller->save(config(DiaryAiProviderPreset::openAi, QString(), QString(), apiKey)));
        QVERIFY(fileJson(env).contains("ai_api_key_protected"));
        // Adds a plain key beside the protected one. The pattern fits only the brace that closes
        // the file, since a nested one would be indented, and the file then has both forms for the
        // next save to remove.
        writeFile(settingsPath(env), readFile(settingsPath(env)).replace("\n}", ",\n  \"ai_api_key\": \"sk-x\"\n}"));

        await(controller->save(config(DiaryAiProviderPreset::openAi, QString(), QString(), QStringLiteral(" \t "))));
        QCOMPARE(controller->state().value()->apiKey, std::nullopt);
        const QByteArray bytes = readFile(settingsPath(env));
        // The fragment api_key is part of all three key names, so one search covers the protected,
        // the plain and the oldest member.
        QVERIFY(!bytes.contains("api_key"));

        env.restartContainer();
        QCOMPARE(await(env.container().read(diaryAiConfigControllerProvider)->future()).apiKey, std::nullopt);
    }

    void resetKeepsTheSwitches()
    {
        TestEnvironment env;
        auto visibility = env.container().read(diaryAiVisibilityControllerProvider);
        auto emotional = env.container().read(emotionalCompanionVisibilityControllerProvider);
        auto controller = env.container().read(diaryAiConfigControllerProvider);
        // The switches are set first and so come first in the file. The later save and reset leave
        // them in that place, which the exact comparison below relies on.
        await(visibility->setEnabled(false));
        await(emotional->setEnabled(false));
        await(controller->save(
            config(DiaryAiProviderPreset::gemini, QStringLiteral("https://g.example/"), QStringLiteral("g"), apiKey)));
        await(controller->reset());
        QCOMPARE(*controller->state().value(), defaultDiaryAiConfig());
        // A reset writes the default values out instead of dropping the members. The only thing
        // that disappears is the key.
        QCOMPARE(readFile(settingsPath(env)),
                 QByteArray("{\n  \"ai_analysis_enabled\": false,\n  \"emotional_companion_enabled\": false,\n"
                            "  \"ai_provider_preset\": \"dashscope\",\n"
                            "  \"ai_base_url\": \"https://dashscope.aliyuncs.com/compatible-mode/v1/\",\n"
                            "  \"ai_model\": \"qwen-plus\"\n}"));
    }

    void aSwitchWrittenIntoAMissingFileIsTheOnlyMember()
    {
        TestEnvironment env;
        auto emotional = env.container().read(emotionalCompanionVisibilityControllerProvider);
        // The first load is finished before the switch is changed, and with no file it gives true.
        QCOMPARE(await(emotional->future()), true);
        await(emotional->setEnabled(false));
        // Writing one switch must not bring defaults of the configuration or of the other switches
        // into the file.
        QCOMPARE(readFile(settingsPath(env)), QByteArray("{\n  \"emotional_companion_enabled\": false\n}"));
        QCOMPARE(resolveDiaryAiSwitch(emotional->state()), false);
        await(emotional->setEnabled(true));
        // Setting the switch again replaces the member's value in place and does not add a second
        // one.
        QCOMPARE(readFile(settingsPath(env)), QByteArray("{\n  \"emotional_companion_enabled\": true\n}"));
    }

    void switchesReadOnlyBooleans_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("emotional");
        QTest::addColumn<bool>("problem");
        QTest::newRow("booleans") << QByteArray(R"({"ai_analysis_enabled": false, "emotional_companion_enabled": true,)"
                                                R"( "problem_suggestion_enabled": false})")
                                  << false << true << false;
        // The text "false", the number 0 and null are not converted to a boolean. Each is ignored,
        // and its switch stays at the default of true.
        QTest::newRow("other types") << QByteArray(
                                            R"({"ai_analysis_enabled": "false", "emotional_companion_enabled": 0,)"
                                            R"( "problem_suggestion_enabled": null})")
                                     << true << true << true;
        // The bare word false is valid JSON but has no members, so it must not be taken for the
        // value of a switch.
        QTest::newRow("not json") << QByteArray("false") << true << true << true;
    }

    void switchesReadOnlyBooleans()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, visible);
        QFETCH(bool, emotional);
        QFETCH(bool, problem);
        TestEnvironment env;
        writeFile(settingsPath(env), file);
        // Taken by reference so that all three holders come from the environment's own container.
        auto& c = env.container();
        QCOMPARE(await(c.read(diaryAiVisibilityControllerProvider)->future()), visible);
        QCOMPARE(await(c.read(emotionalCompanionVisibilityControllerProvider)->future()), emotional);
        QCOMPARE(await(c.read(problemSuggestionVisibilityControllerProvider)->future()), problem);
    }

    void invalidJsonIsReplacedByTheNextWrite()
    {
        TestEnvironment env;
        writeFile(settingsPath(env), "{\"ai_model\": ");
        auto visibility = env.container().read(diaryAiVisibilityControllerProvider);
        // The cut-off text does not make the load fail; the switch just has its default.
        QCOMPARE(await(visibility->future()), true);
        await(visibility->setEnabled(false));
        // The write starts from an empty object, so nothing of the damaged text is carried over.
        QCOMPARE(readFile(settingsPath(env)), QByteArray("{\n  \"ai_analysis_enabled\": false\n}"));
    }

    void aKeyProtectedByAnotherUserCountsAsAbsent()
    {
        // Each environment has its own data protection, so what one has sealed the other cannot
        // open.
        TestEnvironment mine;
        TestEnvironment theirs;
        await(storage(theirs)->writeConfig(config(DiaryAiProviderPreset::openAi, QString(), QString(), apiKey)));
        const QByteArray theirFile = readFile(settingsPath(theirs));

        // Their file copied into my data root: the key cannot be unprotected here.
        writeFile(settingsPath(mine), theirFile);
        // Only the key is lost. Preset, base URL and model are stored in the open and still read,
        // and the read itself does not fail.
        QCOMPARE(await(storage(mine)->readConfig()),
                 config(DiaryAiProviderPreset::openAi, diaryAiPresetDefaultBaseUrl(DiaryAiProviderPreset::openAi),
                        QStringLiteral("gpt-4.1-mini")));
        // The plain keys of older files then stand in, newest first.
        writeFile(settingsPath(mine),
                  QByteArray(theirFile).replace("\n}", ",\n  \"dashscope_api_key\": \"sk-old\"\n}"));
        QCOMPARE(await(storage(mine)->readConfig()).apiKey, std::optional<QString>(QStringLiteral("sk-old")));
        // The owner still reads it.
        QCOMPARE(await(storage(theirs)->readConfig()).apiKey, std::optional<QString>(apiKey));
    }

    // A save is shown at once and taken back if the write fails, with the failure attached to the
    // restored value.
    void aFailedWriteShowsTheNewValueThenRestoresThePrevious()
    {
        TestEnvironment env;
        auto controller = env.container().read(diaryAiConfigControllerProvider);
        const DiaryAiProviderConfig first =
            config(DiaryAiProviderPreset::openAi, QStringLiteral("https://a.example/"), QStringLiteral("a"), apiKey);
        await(controller->save(first));
        // A file where the settings folder should be makes every write fail.
        const QString settings = QDir(env.dataRoot()).filePath(QStringLiteral("settings"));
        QVERIFY(QDir(settings).removeRecursively());
        writeFile(settings, "in the way");

        QStringList seen;
        // Connected after the first save, so the list records only what the second one does to the
        // state.
        connect(controller.get(), &AsyncStateHolderBase::changed, this, [&] {
            // hasError() is false for a failure that still carries a value, and error() has to be
            // asked for it as well. The list can thus tell a bare failure from "a!".
            const auto& s = controller->state();
            // "!" marks a failure carried with the value.
            seen.append(s.hasError() ? QStringLiteral("error")
                                     : s.value()->model + (s.error() ? QStringLiteral("!") : QString()));
        });
        const DiaryAiProviderConfig second = config(DiaryAiProviderPreset::gemini, QString(), QStringLiteral("b"));
        // The future of the save fails too, so a caller learns of it without watching the state.
        // The text depends on the system, so it is only required not to be empty.
        QVERIFY(!awaitFailure(controller->save(second)).isEmpty());
        // "b" appears while the write is still under way, and "a!" follows once it has failed.
        QCOMPARE(seen, (QStringList{QStringLiteral("b"), QStringLiteral("a!")}));
        QCOMPARE(*controller->state().value(), first);
        QVERIFY(controller->state().hasData());

        auto problem = env.container().read(problemSuggestionVisibilityControllerProvider);
        // The settings path now runs through a regular file, so there is no settings file, and the
        // load gives the default instead of failing.
        QCOMPARE(await(problem->future()), true);
        QVERIFY(!awaitFailure(problem->setEnabled(false)).isEmpty());
        QCOMPARE(problem->state().dataOrNull(), std::optional<bool>(true));
    }

    void aFailureToProtectWritesNothingAndRestoresTheLoadedValue()
    {
        TestEnvironment env;
        const QByteArray before = R"({"ai_provider_preset": "openai", "ai_model": "loaded"})";
        writeFile(settingsPath(env), before);
        // Replaced before the controller is first read, so that the save meets BrokenProtection.
        env.container().overrideWithValue<DataProtection>(dataProtectionProvider, std::make_shared<BrokenProtection>());
        // Holding the storage worker keeps the first load running while the save starts.
        QSemaphore release;
        // The semaphore starts at zero, so this job blocks the worker and the first load queues up
        // behind it until release() is called.
        const QFuture<void> held =
            env.container().read(storageWorkerProvider)->submit([&release] { release.acquire(); });
        auto controller = env.container().read(diaryAiConfigControllerProvider);
        QVERIFY(controller->state().isLoading());
        // Saved while the first load still runs: the save waits for it, so what comes back after
        // the failure is the loaded configuration, not the default one.
        const QFuture<void> saved =
            controller->save(config(DiaryAiProviderPreset::gemini, QString(), QStringLiteral("new"), apiKey));
        // While the load runs, the new value is not shown yet. The state stays loading instead of
        // jumping to "new".
        QVERIFY(controller->state().isLoading());
        release.release();
        const QString failure = awaitFailure(saved);
        // The job refers to the local semaphore, so it has to be finished before the test ends and
        // the semaphore is destroyed.
        await(held);
        QCOMPARE(failure, QStringLiteral("Cannot protect"));
        // Failure texts may be shown or logged, so the key must not be part of one.
        QVERIFY(!failure.contains(apiKey));
        QCOMPARE(controller->state().value()->model, QStringLiteral("loaded"));
        // The key is protected before anything is written, so a failure at that step leaves the
        // file as it was, byte for byte.
        QCOMPARE(readFile(settingsPath(env)), before);
    }

    void anUnreadableFileLeavesTheHoldersFailedWithTheirFallbacks()
    {
        TestEnvironment env;
        QVERIFY(QDir().mkpath(settingsPath(env))); // a folder cannot be read as a file
        auto controller = env.container().read(diaryAiConfigControllerProvider);
        auto visibility = env.container().read(diaryAiVisibilityControllerProvider);
        // Unlike a missing file or bad JSON, a file that is there but cannot be read is a failure
        // of the load and is not hidden behind defaults.
        QVERIFY(!awaitFailure(controller->future()).isEmpty());
        QVERIFY(!awaitFailure(visibility->future()).isEmpty());
        // The resolve functions turn the failed state into the default value, so code that needs
        // some setting can go on.
        QCOMPARE(resolveDiaryAiConfig(controller->state()), defaultDiaryAiConfig());
        QCOMPARE(resolveDiaryAiSwitch(visibility->state()), true);
    }
};

// Awaiting futures needs an application object but no GUI, so the guiless main is enough. The moc
// output is included below because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestDiaryAiSettings)
#include "tst_diary_ai_settings.moc"
