/*
 * Checks the JSON writer and the strict decoder against literal bytes. Qt Test runs a slot whose
 * name ends in _data first to fill a table, then calls the matching test once per row, with QFETCH
 * picking columns by name. Expected values go through encodeJson or a JsonWriter driven by hand,
 * and several tests decode the text again, so both directions must agree. Failure shows as a null
 * byte array when encoding and an empty optional when decoding.
 */
#include "core/json.h"

#include <QtTest>

#include <cmath>
#include <limits>

class JsonTest : public QObject
{
    Q_OBJECT
private slots:
    void writesDoubles_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        // A whole number is written without a fraction or exponent, so 200.0 gives 200 and not
        // 200.0.
        QTest::newRow("integral") << 200.0 << QByteArray("200");
        QTest::newRow("large integral") << 5e8 << QByteArray("500000000");
        QTest::newRow("negative integral") << -3.0 << QByteArray("-3");
        QTest::newRow("zero") << 0.0 << QByteArray("0");
        // The sign of zero is dropped on writing, so this row cannot return the bit pattern it
        // started with.
        QTest::newRow("negative zero") << -0.0 << QByteArray("0");
        QTest::newRow("tenth") << 0.1 << QByteArray("0.1");
        QTest::newRow("half second date") << 757382400.5 << QByteArray("757382400.5");
        // 0.1 + 0.2 is a different double from 0.3, so all 17 digits are needed for the text to
        // read back as the same value.
        QTest::newRow("sum with rounding noise") << (0.1 + 0.2) << QByteArray("0.30000000000000004");
        QTest::newRow("tiny") << 1e-7 << QByteArray("1e-07");
        // This row and the next pin the switch to exponent form: 0.0001 stays plain, while 0.00001
        // becomes 1e-05 with a two-digit exponent.
        QTest::newRow("smallest plain") << 0.0001 << QByteArray("0.0001");
        QTest::newRow("below plain") << 0.00001 << QByteArray("1e-05");
        QTest::newRow("large fraction") << 123456789012345.6 << QByteArray("123456789012345.6");
        QTest::newRow("negative fraction") << -2.5 << QByteArray("-2.5");
        // 1e20 lies far above 2^53, beyond which doubles no longer hold every integer, and it
        // takes exponent form even though it is integral.
        QTest::newRow("beyond exact integers") << 1e20 << QByteArray("1e+20");
    }
    void writesDoubles()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        JsonWriter w;
        w.writeDouble(value);
        QVERIFY(w.ok());
        QCOMPARE(w.bytes(), text);
        // Reading the text back gives the same double, and writing it again the same text.
        const auto back = decodeJson<double>(text);
        QVERIFY(back);
        // -0.0 == 0 is true, so both zero rows expect plain 0.0. QCOMPARE on doubles allows a tiny
        // relative difference, which makes the text comparison on the next line the exact check.
        QCOMPARE(*back, value == 0 ? 0.0 : value);
        QCOMPARE(encodeJson(*back), text);
    }

    void nonFiniteDoubleFailsTheDocument_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }
    void nonFiniteDoubleFailsTheDocument()
    {
        QFETCH(double, value);
        // The bad value stands between two good ones, so the failure comes after output has begun
        // and must still void the whole document.
        const QByteArray bytes = encodeJson(QList<double>{1.0, value, 2.0});
        // isNull is stricter than isEmpty: an empty but non-null array would not pass as the
        // failure signal.
        QVERIFY(bytes.isNull());
    }

    void escapesStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("plain") << QStringLiteral("abc") << QByteArray("\"abc\"");
        // The slash is escaped too, which JSON permits but does not require. Changing this would
        // change the bytes of anything holding a path.
        QTest::newRow("slash") << QStringLiteral("/usr/bin") << QByteArray("\"\\/usr\\/bin\"");
        QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"");
        QTest::newRow("named controls") << QStringLiteral("\b\f\n\r\t") << QByteArray("\"\\b\\f\\n\\r\\t\"");
        QTest::newRow("other controls") << QString(QChar(0x01)) + QChar(0x1f) << QByteArray("\"\\u0001\\u001f\"");
        // The emoji is a surrogate pair in the QString, and the two halves must be joined into one
        // four-byte UTF-8 sequence.
        QTest::newRow("non-ascii as utf-8") << QStringLiteral("café…🙂") << QStringLiteral("\"café…🙂\"").toUtf8();
        // JSON requires escapes just below 0x20, so 0x7f goes out as it is.
        QTest::newRow("delete passes") << QString(QChar(0x7f)) << QByteArray("\"\x7f\"");
        // Switches between escaped and raw output in one string. The bytes c3 a9 are the UTF-8
        // form of é, and the backslash after them ends the C++ hex escape, which would otherwise
        // swallow following hex digits.
        QTest::newRow("escapes before and after non-ascii")
            << QStringLiteral("a/\né\t/") << QByteArray("\"a\\/\\n\xc3\xa9\\t\\/\"");
        // Each of the 300 characters grows to six bytes, so the result is 1800 bytes plus two
        // quotes, much longer than the input.
        QTest::newRow("long escaped run") << QString(300, QChar(0x01)) << "\"" + QByteArray("\\u0001").repeated(300) + "\"";
    }
    void escapesStrings()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, json);
        QCOMPARE(encodeJson(text), json);
        QCOMPARE(decodeJson<QString>(json), std::optional<QString>(text));
        // Names and text already in UTF-8 take the same form.
        JsonWriter w;
        w.beginObject();
        // The same text serves as key and as value, so the plain row must give {"abc":"abc"}. That
        // covers a UTF-16 key and a UTF-8 value in one document.
        w.key(QStringView(text));
        w.writeUtf8String(text.toUtf8());
        w.endObject();
        QCOMPARE(w.bytes(), "{" + json + ":" + json + "}");
    }

    void writesCompactObjectsInKeyOrder()
    {
        JsonWriter w;
        w.beginObject();
        // z is written before a to show that fields keep the order of the calls and are not
        // sorted.
        w.field("z", qint64(1));
        w.field("a", QList<QString>{QStringLiteral("x"), QStringLiteral("y")});
        w.key(QLatin1String("empty"));
        w.beginArray();
        w.endArray();
        w.field("o", true);
        // An empty optional leaves out the key as well as the value, and must not leave a stray
        // comma before the next field. An explicit null needs key and writeNull, as below.
        w.optionalField("absent", std::optional<double>());
        w.optionalField("present", std::optional<double>(1.5));
        w.key(QLatin1String("n"));
        w.writeNull();
        w.endObject();
        QVERIFY(w.ok());
        QCOMPARE(w.bytes(),
                 QByteArray("{\"z\":1,\"a\":[\"x\",\"y\"],\"empty\":[],\"o\":true,\"present\":1.5,\"n\":null}"));
    }

    // In rows that must not decode, the value column is a filler that the test never compares.
    void readsIntegersStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << QByteArray("42") << true << qint64(42);
        QTest::newRow("negative") << QByteArray("-7") << true << qint64(-7);
        // What counts is the value, not the spelling: 12.0 is integral and accepted, 12.5 is not.
        QTest::newRow("integral fraction form") << QByteArray("12.0") << true << qint64(12);
        // 2^63 - 1 has no exact double. Read through a double it would round up to 2^63 and fall
        // out of range, so this row needs a true integer path.
        QTest::newRow("largest") << QByteArray("9223372036854775807") << true
                                 << std::numeric_limits<qint64>::max();
        QTest::newRow("fraction") << QByteArray("12.5") << false << qint64(0);
        QTest::newRow("string") << QByteArray("\"12\"") << false << qint64(0);
        QTest::newRow("bool") << QByteArray("true") << false << qint64(0);
        QTest::newRow("null") << QByteArray("null") << false << qint64(0);
        // 1e30 is integral but far beyond the qint64 limit of about 9.22e18, so it must fail and
        // not wrap or clamp.
        QTest::newRow("out of range") << QByteArray("1e30") << false << qint64(0);
    }
    void readsIntegersStrictly()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(qint64, value);
        const auto result = decodeJson<qint64>(json);
        QCOMPARE(bool(result), decodes);
        if (decodes)
            QCOMPARE(*result, value);
    }

    void readsPidRange()
    {
        // The largest qint32 decodes, and one step past either end of the range is refused, not
        // cut down to 32 bits.
        QCOMPARE(decodeJson<qint32>("2147483647"), std::optional<qint32>(2147483647));
        QVERIFY(!decodeJson<qint32>("2147483648"));
        QVERIFY(!decodeJson<qint32>("-2147483649"));
    }

    void readsOtherTypesStrictly()
    {
        QVERIFY(!decodeJson<double>("\"1.5\""));
        QVERIFY(!decodeJson<double>("null"));
        QVERIFY(!decodeJson<double>("1e400")); // overflows to infinity
        QVERIFY(!decodeJson<bool>("1"));
        QVERIFY(!decodeJson<QString>("1"));
        QVERIFY(!decodeJson<QList<qint64>>("[1,2.5]")); // one bad element fails the list
        QCOMPARE(decodeJson<QList<qint64>>("[1,2]"), std::optional<QList<qint64>>(QList<qint64>{1, 2}));
    }

    void rejectsMalformedText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << QByteArray("[1,2");
        // Set between brackets, 1,2 would become the valid array [1,2], so a decoder that wraps
        // its input has to notice the second value.
        QTest::newRow("two values") << QByteArray("1,2");
        QTest::newRow("trailing garbage") << QByteArray("[1] x");
        QTest::newRow("breaking out of the wrapper") << QByteArray("1],[2");
    }
    void rejectsMalformedText()
    {
        QFETCH(QByteArray, json);
        // Each text is tried as a list and as a single number, so a text that merely has the wrong
        // shape for one type is still tested against the other.
        QVERIFY(!decodeJson<QList<qint64>>(json));
        QVERIFY(!decodeJson<qint64>(json));
    }

    void uuids_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("upper") << QByteArray("\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"") << true;
        QTest::newRow("lower") << QByteArray("\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\"") << true;
        // The all-zero UUID is what QUuid calls null, yet it is well-formed text and must not be
        // taken for a parse failure.
        QTest::newRow("all zero") << QByteArray("\"00000000-0000-0000-0000-000000000000\"") << true;
        // QUuid's own text form has braces, but here just the bare 8-4-4-4-12 form is accepted.
        QTest::newRow("braces") << QByteArray("\"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}\"") << false;
        QTest::newRow("not hex") << QByteArray("\"G621E1F8-C36C-495A-93FC-0C247A3E6E5F\"") << false;
        // The length is right but the first groups have 9 and 3 digits, so checking the length
        // alone is not enough.
        QTest::newRow("dash misplaced") << QByteArray("\"E621E1F8C-36C-495A-93FC-0C247A3E6E5F\"") << false;
        QTest::newRow("short") << QByteArray("\"E621E1F8-C36C-495A-93FC\"") << false;
        QTest::newRow("number") << QByteArray("1") << false;
    }
    void uuids()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto uuid = decodeJson<QUuid>(json);
        QCOMPARE(bool(uuid), decodes);
        // Output is upper case whatever the input was, so the lower-case row comes back changed in
        // case.
        if (decodes)
            QCOMPARE(encodeJson(*uuid), json.toUpper());
    }

    void datesAreSecondsSinceReference()
    {
        // The reference date is 2001-01-01 UTC, 978307200 seconds after the Unix epoch:
        // 1735689600.25 - 978307200 = 757382400.25. A quarter is exact in binary, so the
        // comparison below needs no tolerance.
        const Date d = Date::fromUnix(1735689600.25);
        QCOMPARE(encodeJson(d), QByteArray("757382400.25"));
        QCOMPARE(decodeJson<Date>("757382400.25"), std::optional<Date>(d));
    }
};

// Runs the slots without a GUI, so no display is needed. The moc file is included after the class
// because a Q_OBJECT class defined in a source file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(JsonTest)
#include "tst_json.moc"
