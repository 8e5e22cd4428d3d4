#pragma once

#include "core/date.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <cstddef>
#include <optional>

// Compact JSON text in the exact form our saved files use: keys in the order
// they are written, "/" escaped as "\/", integral doubles without a fraction,
// other doubles in their shortest round-tripping form. Writing a non-finite
// double marks the writer failed: such a document must not be saved.
class JsonWriter
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(QLatin1String name); // an ASCII name
    void key(QStringView name);

    void writeString(QStringView text);
    // Text already in UTF-8, written as writeString writes its UTF-8 form.
    void writeUtf8String(QByteArrayView utf8);
    void writeBool(bool value);
    void writeInteger(qint64 value);
    void writeDouble(double value);
    void writeNull();

    template<class T>
    void field(const char *name, const T &value)
    {
        key(QLatin1String(name));
        toJson(*this, value);
    }
    // An optional without a value leaves its key out.
    template<class T>
    void optionalField(const char *name, const std::optional<T> &value)
    {
        if (value)
            field(name, *value);
    }

    bool ok() const { return m_ok; }
    const QByteArray &bytes() const { return m_out; }

private:
    void separate();
    void endKey();
    void appendQuoted(QStringView text);
    void appendQuotedUtf8(QByteArrayView utf8);
    // Room for extra bytes at the end, given back by commit up to end.
    char *grow(qsizetype extra);
    void commit(const char *end);

    QByteArray m_out;
    bool m_needComma = false;
    bool m_afterKey = false;
    bool m_ok = true;
};

// Values every record is built from. Reading is strict: the JSON type must
// match, integers must be integral and in range, numbers finite, UUIDs the
// 36-character form (either case).
void toJson(JsonWriter &w, const QString &value);
void toJson(JsonWriter &w, bool value);
void toJson(JsonWriter &w, qint64 value);
void toJson(JsonWriter &w, qint32 value);
void toJson(JsonWriter &w, double value);
void toJson(JsonWriter &w, Date value);    // seconds since 2001-01-01 UTC
void toJson(JsonWriter &w, const QUuid &value); // upper-case, no braces

bool fromJson(const QJsonValue &v, QString &out);
bool fromJson(const QJsonValue &v, bool &out);
bool fromJson(const QJsonValue &v, qint64 &out);
bool fromJson(const QJsonValue &v, qint32 &out);
bool fromJson(const QJsonValue &v, double &out);
bool fromJson(const QJsonValue &v, Date &out);
bool fromJson(const QJsonValue &v, QUuid &out);

template<class T>
void toJson(JsonWriter &w, const QList<T> &list)
{
    w.beginArray();
    for (const T &element : list)
        toJson(w, element);
    w.endArray();
}

// One element that does not decode fails the whole list.
template<class T>
bool fromJson(const QJsonValue &v, QList<T> &out)
{
    if (!v.isArray())
        return false;
    const QJsonArray array = v.toArray();
    QList<T> result;
    result.reserve(array.size());
    for (const QJsonValue &element : array) {
        T item{};
        if (!fromJson(element, item))
            return false;
        result.append(std::move(item));
    }
    out = std::move(result);
    return true;
}

namespace Json {

// A required member: missing or undecodable fails.
template<class T>
bool required(const QJsonObject &object, const char *name, T &out)
{
    const auto it = object.constFind(QLatin1String(name));
    return it != object.constEnd() && fromJson(*it, out);
}

// An optional member: absent or null gives no value; anything else must decode.
template<class T>
bool optional(const QJsonObject &object, const char *name, std::optional<T> &out)
{
    const auto it = object.constFind(QLatin1String(name));
    if (it == object.constEnd() || it->isNull()) {
        out.reset();
        return true;
    }
    T value{};
    if (!fromJson(*it, value))
        return false;
    out = std::move(value);
    return true;
}

// Enumerations stored as their raw strings: the table is indexed by the
// enumerator's value and matched exactly, case-sensitively.
template<class E, std::size_t N>
QString enumRawValue(const std::array<const char *, N> &names, E value)
{
    return QLatin1String(names[std::size_t(value)]);
}

template<class E, std::size_t N>
std::optional<E> enumFromRawValue(const std::array<const char *, N> &names, QStringView text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i]))
            return E(i);
    }
    return std::nullopt;
}

// Reads a JSON string through an enumeration's fromRawValue.
template<class E, class FromRawValue>
bool readEnum(const QJsonValue &v, E &out, FromRawValue fromRawValue)
{
    if (!v.isString())
        return false;
    const QString text = v.toString();
    const std::optional<E> value = fromRawValue(QStringView(text));
    if (!value)
        return false;
    out = *value;
    return true;
}

// Parses any JSON value at top level; false for malformed text.
bool parse(const QByteArray &bytes, QJsonValue &out);

} // namespace Json

// The compact JSON text of a value, or a null QByteArray when it cannot be
// encoded (a non-finite number), in which case nothing should be written.
template<class T>
QByteArray encodeJson(const T &value)
{
    JsonWriter w;
    toJson(w, value);
    if (!w.ok())
        return QByteArray();
    return w.bytes();
}

template<class T>
std::optional<T> decodeJson(const QByteArray &bytes)
{
    QJsonValue root;
    if (!Json::parse(bytes, root))
        return std::nullopt;
    T value{};
    if (!fromJson(root, value))
        return std::nullopt;
    return value;
}
