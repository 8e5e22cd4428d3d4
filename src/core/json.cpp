/*
 * Builds compact JSON by appending to one byte array, and decodes parsed values back into typed
 * ones. Keys and values go through separate(), which places commas from two flags instead of a
 * stack of open containers. Nesting is not checked: callers must pair each begin with its end and
 * write a key before each object member's value. The fromJson overloads and Json::parse assign
 * their output only on success, so a failed read leaves the old value.
 */
#include "core/json.h"

#include <QJsonDocument>
#include <QVariant>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

void JsonWriter::separate()
{
    // The value after a key follows the colon directly, so the key's flag is used up and no comma
    // is written. In {"a":1,"b":2} the 1 sets m_needComma, which puts the comma before "b".
    if (m_afterKey)
        m_afterKey = false;
    else if (m_needComma)
        m_out.append(',');
}

void JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    m_needComma = false;
}

void JsonWriter::endObject()
{
    m_out.append('}');
    // The closed object is itself a value of the container around it, so a following sibling needs
    // a comma. This is why no outer state has to be restored.
    m_needComma = true;
}

void JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_needComma = false;
}

void JsonWriter::endArray()
{
    m_out.append(']');
    m_needComma = true;
}

namespace {

// Bytes that stand for themselves inside a JSON string in our form.
constexpr bool isPlain(unsigned char byte)
{
    // Bytes from 0x80 up count as plain, so multi-byte UTF-8 sequences are copied unchanged.
    return byte >= 0x20 && byte != '"' && byte != '\\' && byte != '/';
}

// Writes the escaped form of one byte that is not plain; returns the end.
char *escapeByte(char *out, unsigned char byte)
{
    static const char hex[] = "0123456789abcdef";
    *out++ = '\\';
    switch (byte) {
    case '"': *out++ = '"'; break;
    case '\\': *out++ = '\\'; break;
    case '/': *out++ = '/'; break;
    case '\b': *out++ = 'b'; break;
    case '\f': *out++ = 'f'; break;
    case '\n': *out++ = 'n'; break;
    case '\r': *out++ = 'r'; break;
    case '\t': *out++ = 't'; break;
    default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = hex[byte >> 4];
        *out++ = hex[byte & 0xf];
    }
    return out;
}

// The longest escape of one byte: \u00XX.
constexpr qsizetype maxEscape = 6;

} // namespace

char *JsonWriter::grow(qsizetype extra)
{
    // The returned pointer is into m_out's own buffer, so nothing else may change m_out between
    // grow and commit. The added bytes are uninitialised until written.
    const qsizetype used = m_out.size();
    m_out.resize(used + extra);
    return m_out.data() + used;
}

void JsonWriter::commit(const char *end)
{
    m_out.truncate(end - m_out.constData());
}

void JsonWriter::appendQuotedUtf8(QByteArrayView utf8)
{
    // Reserving the worst case, six bytes per input byte and two quotes, lets the loop write
    // without bounds checks. For a/b that is 20 bytes; 6 are written and commit drops the other
    // 14.
    char *out = grow(utf8.size() * maxEscape + 2);
    *out++ = '"';
    const auto *byte = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = byte + utf8.size();
    while (byte < end) {
        const auto *run = byte;
        while (byte < end && isPlain(*byte))
            ++byte;
        std::memcpy(out, run, size_t(byte - run));
        out += byte - run;
        if (byte < end)
            out = escapeByte(out, *byte++);
    }
    *out++ = '"';
    commit(out);
}

void JsonWriter::appendQuoted(QStringView text)
{
    // Plain ASCII, by far the most common text here, is written unit by unit
    // straight into the output; anything else goes through UTF-8 first.
    const qsizetype start = m_out.size();
    char *out = grow(text.size() * maxEscape + 2);
    *out++ = '"';
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80) {
            // Cutting back to start discards the opening quote and whatever was already written,
            // since the UTF-8 path writes the whole string again.
            m_out.truncate(start);
            appendQuotedUtf8(text.toUtf8());
            return;
        }
        if (isPlain(uchar(unit)))
            *out++ = char(unit);
        else
            out = escapeByte(out, uchar(unit));
    }
    *out++ = '"';
    commit(out);
}

void JsonWriter::key(QLatin1String name)
{
    separate();
    appendQuotedUtf8(QByteArrayView(name.data(), name.size()));
    endKey();
}

void JsonWriter::key(QStringView name)
{
    separate();
    appendQuoted(name);
    endKey();
}

void JsonWriter::endKey()
{
    m_out.append(':');
    m_afterKey = true;
    m_needComma = false;
}

void JsonWriter::writeString(QStringView text)
{
    separate();
    appendQuoted(text);
    m_needComma = true;
}

void JsonWriter::writeUtf8String(QByteArrayView utf8)
{
    separate();
    appendQuotedUtf8(utf8);
    m_needComma = true;
}

void JsonWriter::writeBool(bool value)
{
    separate();
    m_out.append(value ? "true" : "false");
    m_needComma = true;
}

void JsonWriter::writeInteger(qint64 value)
{
    separate();
    char buffer[24];
    // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator,
    // so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr - buffer);
    m_needComma = true;
}

void JsonWriter::writeDouble(double value)
{
    separate();
    m_needComma = true;
    if (!std::isfinite(value)) {
        // The null keeps the text well formed, but m_ok stays false from here on and encodeJson
        // then returns a null array.
        m_ok = false;
        m_out.append("null");
        return;
    }
    if (value == 0) {
        m_out.append('0'); // also for -0
        return;
    }
    // The shortest text that reads back as the same double, in plain decimals
    // from 1e-4 up to 1e16 (so integral values carry no fraction) and in
    // exponent form outside that span.
    const double magnitude = std::fabs(value);
    const auto format = magnitude >= 1e-4 && magnitude < 1e16 ? std::chars_format::fixed
                                                               : std::chars_format::scientific;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    m_out.append(buffer, result.ptr - buffer);
}

void JsonWriter::writeNull()
{
    separate();
    m_out.append("null");
    m_needComma = true;
}

void toJson(JsonWriter &w, const QString &value) { w.writeString(value); }
void toJson(JsonWriter &w, bool value) { w.writeBool(value); }
void toJson(JsonWriter &w, qint64 value) { w.writeInteger(value); }
void toJson(JsonWriter &w, qint32 value) { w.writeInteger(value); }
void toJson(JsonWriter &w, double value) { w.writeDouble(value); }
void toJson(JsonWriter &w, Date value) { w.writeDouble(value.sinceReference); }

void toJson(JsonWriter &w, const QUuid &value)
{
    w.writeString(QString::fromLatin1(value.toByteArray(QUuid::WithoutBraces).toUpper()));
}

bool fromJson(const QJsonValue &v, QString &out)
{
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

bool fromJson(const QJsonValue &v, bool &out)
{
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

bool fromJson(const QJsonValue &v, qint64 &out)
{
    if (!v.isDouble())
        return false;
    // A number held as an integer is taken without going through double, which would round beyond
    // 2^53: 9007199254740993 would become 9007199254740992.
    const QVariant variant = v.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        out = variant.toLongLong();
        return true;
    }
    const double d = v.toDouble();
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // -2^63 itself fits and passes, 5.5 fails. The range test must come before the cast, as
    // converting an out-of-range double is undefined.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -limit || d >= limit)
        return false;
    out = static_cast<qint64>(d);
    return true;
}

bool fromJson(const QJsonValue &v, qint32 &out)
{
    qint64 wide = 0;
    // The range is checked on the wide value, as narrowing first would turn 2147483648 into
    // -2147483648 and accept it.
    if (!fromJson(v, wide) || wide < std::numeric_limits<qint32>::min()
        || wide > std::numeric_limits<qint32>::max())
        return false;
    out = static_cast<qint32>(wide);
    return true;
}

bool fromJson(const QJsonValue &v, double &out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return false;
    out = d;
    return true;
}

bool fromJson(const QJsonValue &v, Date &out)
{
    double seconds = 0;
    if (!fromJson(v, seconds))
        return false;
    out = Date::fromReference(seconds);
    return true;
}

bool fromJson(const QJsonValue &v, QUuid &out)
{
    if (!v.isString())
        return false;
    const QString text = v.toString();
    if (text.size() != 36)
        return false;
    // fromString signals bad text only by a null UUID, so the form is checked here first: hex
    // digits in groups of 8, 4, 4, 4 and 12 with dashes between.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hexDigit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dashPlace ? c != u'-' : !hexDigit)
            return false;
    }
    out = QUuid::fromString(text);
    return true;
}

namespace Json {

bool parse(const QByteArray &bytes, QJsonValue &out)
{
    // QJsonDocument only takes an object or array at top level; wrapping the
    // text in an array lets any single value through and nothing more.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + bytes + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    const QJsonArray array = document.array();
    // Empty input becomes [] with no elements and 1,2 becomes [1,2] with two, so both fail here,
    // while 5 passes as the single element.
    if (array.size() != 1)
        return false;
    out = array.first();
    return true;
}

} // namespace Json
