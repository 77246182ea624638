/*
 * Checks the nesting limit of the JSON parser and the text written for values. One table of texts
 * goes through the three ways of parsing, which must agree on what is accepted: two return an
 * empty optional on refusal, the third throws. The text form is tested on parsed values and on
 * values built in code, which can be far deeper than the parser allows.
 */
#include "core/json/json.h"

#include <QTest>

namespace {

// Builds bare arrays around inner: nested(2) gives [[1]].
QByteArray nested(int depth, const QByteArray& inner = "1")
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

} // namespace

class TestJson final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nestingLimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("64 arrays") << nested(json::maxDepth) << true;
        QTest::newRow("65 arrays") << nested(json::maxDepth + 1) << false;
        QByteArray objects;
        for (int i = 0; i < json::maxDepth + 1; ++i) {
            objects += "{\"a\":";
        }
        objects += "1" + QByteArray(json::maxDepth + 1, '}');
        QTest::newRow("65 objects") << objects << false;
        QTest::newRow("brackets inside a string") << QByteArray("{\"a\":\"" + QByteArray(1000, '[') + "\"}") << true;
        // The text starts with [" and then \", so a depth count that took the escaped quote for
        // the end of the string would see 200 more arrays and refuse it.
        QTest::newRow("escaped quote keeps the string open")
            << QByteArray("[\"\\\"" + QByteArray(200, '[') + "\"]") << true;
        QTest::newRow("200,000 levels") << nested(200000) << false;
        QTest::newRow("deep inside a member") << QByteArray("{\"format_version\": ") + nested(200000) + "}" << false;
    }

    void nestingLimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        QCOMPARE(json::parse(QByteArrayView(text)).has_value(), accepted);
        QCOMPARE(json::parse(QString::fromUtf8(text)).has_value(), accepted);
        bool threw = false;
        try {
            json::parseOrThrow(text);
        } catch (const Json::parse_error& error) {
            // Only this exception type counts as a refusal; another type would escape the catch
            // and fail the test.
            threw = true;
            QVERIFY(QByteArray(error.what()).contains("parse error at byte"));
        }
        QCOMPARE(threw, !accepted);
    }

    void textFormKeepsShallowValues()
    {
        QCOMPARE(json::textForm(*json::parse(QByteArrayView("[\"a\", {\"b\": 1}]"))),
                 QStringLiteral("[\"a\",{\"b\":1}]"));
        QCOMPARE(json::textForm(*json::parse(QByteArrayView(nested(json::maxDepth)))),
                 QString::fromLatin1(nested(json::maxDepth)));
        // The fraction is kept, so a floating-point 2.0 doesn't turn into the integer 2.
        QCOMPARE(json::textForm(Json(2.0)), QStringLiteral("2.0"));
        QCOMPARE(json::textForm(Json(nullptr)), QStringLiteral("null"));
    }

    void textFormOfADeepBuiltValueIsFixed()
    {
        // Values built in code are not limited by the parser; their text form must still not
        // recurse once per level.
        Json array = Json::array();
        Json object = Json::object();
        for (int i = 0; i < 100000; ++i) {
            // Moving keeps the cost of each round constant; a copy would duplicate all the levels
            // built so far.
            array = Json::array({std::move(array)});
            Json wrapper = Json::object();
            wrapper["a"] = std::move(object);
            object = std::move(wrapper);
        }
        QCOMPARE(json::textForm(array), QStringLiteral("[…]"));
        QCOMPARE(json::textForm(object), QStringLiteral("{…}"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
