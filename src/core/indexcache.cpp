#include "core/indexcache.h"

#include "core/indexjson.h"
#include "core/json.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

using namespace IndexJson;

void toJson(JsonWriter &w, const FileSummary &s)
{
    w.beginObject();
    w.field("sessionId", s.sessionId);
    w.field("agent", s.agent);
    w.optionalField("customTitle", s.customTitle);
    w.optionalField("agentName", s.agentName);
    w.optionalField("firstPrompt", s.firstPrompt);
    w.optionalField("lastPrompt", s.lastPrompt);
    w.optionalField("lastMessage", s.lastMessage);
    w.optionalField("currentTool", s.currentTool);
    w.optionalField("lastEventKind", s.lastEventKind);
    w.optionalField("cwd", s.cwd);
    w.optionalField("branch", s.branch);
    w.optionalField("model", s.model);
    w.optionalField("startedAt", s.startedAt);
    w.optionalField("updatedAt", s.updatedAt);
    w.field("input", s.input);
    w.field("output", s.output);
    w.field("cacheRead", s.cacheRead);
    w.field("cacheWrite", s.cacheWrite);
    w.field("cost", s.cost);
    w.field("linesAdded", s.linesAdded);
    w.field("linesRemoved", s.linesRemoved);
    w.field("todos", s.todos);
    w.field("isSubagent", s.isSubagent);
    w.field("path", s.path);
    w.endObject();
}

namespace {

// A JSON object assembled from encoded members; unlike JsonWriter's keys, its
// member names may be any text (transcript paths, model names).
class ObjectText
{
public:
    void member(const QString &name, const QByteArray &valueJson)
    {
        if (valueJson.isNull())
            m_ok = false;
        m_out.append(m_out.size() > 1 ? "," : "");
        m_out.append(encodeJson(name));
        m_out.append(':');
        m_out.append(valueJson);
    }
    template<class T>
    void field(const char *name, const T &value)
    {
        member(QLatin1String(name), encodeJson(value));
    }
    QByteArray finish()
    {
        m_out.append('}');
        return m_ok ? m_out : QByteArray();
    }

private:
    QByteArray m_out = "{";
    bool m_ok = true;
};

QByteArray encodeState(const FileState &state)
{
    ObjectText object;
    object.field("size", state.size);
    object.field("mtime", state.mtime);
    object.field("offset", state.offset);
    object.field("summary", state.summary);
    ObjectText buckets;
    for (auto it = state.buckets.cbegin(); it != state.buckets.cend(); ++it)
        buckets.member(it.key(), encodeJson(it.value()));
    object.member(QStringLiteral("buckets"), buckets.finish());
    JsonWriter keys;
    keys.beginArray();
    for (qsizetype i = 0; i < state.recentIds.size(); ++i)
        keys.writeString(QString::fromUtf8(state.recentIds.at(i)));
    keys.endArray();
    object.member(QStringLiteral("recentIds"), keys.bytes());
    JsonWriter counts;
    counts.beginArray();
    for (const TokenCounts &c : state.recentCounts) {
        counts.beginArray();
        counts.writeInteger(c.input);
        counts.writeInteger(c.output);
        counts.writeInteger(c.cacheRead);
        counts.writeInteger(c.cacheWrite);
        counts.endArray();
    }
    counts.endArray();
    object.member(QStringLiteral("recentCounts"), counts.bytes());
    if (state.codexPrev)
        object.field("codexPrev", *state.codexPrev);
    if (state.limits)
        object.field("limits", *state.limits);
    return object.finish();
}

} // namespace

namespace {

// Strict reading of our own file: required members present, JSON types right,
// integers integral, enumeration texts naming a case.
struct Reader
{
    bool ok = true;

    std::optional<Element> required(Object object, std::string_view key)
    {
        auto value = member(object, key);
        if (!value)
            ok = false;
        return value;
    }
    // Absent and null both give no value.
    std::optional<Element> optional(Object object, std::string_view key)
    {
        auto value = member(object, key);
        if (value && value->is_null())
            return std::nullopt;
        return value;
    }

    void read(std::optional<Element> value, QString &out)
    {
        const auto s = value ? string(*value) : std::nullopt;
        s ? void(out = text(*s)) : fail();
    }
    void read(std::optional<Element> value, qint64 &out)
    {
        const auto n = value ? integer(*value) : std::nullopt;
        n ? void(out = *n) : fail();
    }
    void read(std::optional<Element> value, double &out)
    {
        const auto n = value ? number(*value) : std::nullopt;
        n &&std::isfinite(*n) ? void(out = *n) : fail();
    }
    void read(std::optional<Element> value, Date &out)
    {
        double seconds = 0;
        read(value, seconds);
        out = Date::fromReference(seconds);
    }
    void read(std::optional<Element> value, bool &out)
    {
        bool flag = false;
        value && value->get_bool().get(flag) == simdjson::SUCCESS ? void(out = flag) : fail();
    }
    void read(std::optional<Element> value, AgentKind &out)
    {
        QString raw;
        read(value, raw);
        const auto kind = Agents::fromRawValue(raw);
        kind ? void(out = *kind) : fail();
    }
    template<class T>
    void readOptional(std::optional<Element> value, std::optional<T> &out)
    {
        if (!value)
            return out.reset();
        T item{};
        read(value, item);
        out = item;
    }
    // Records seen rarely in the file go through their own JSON decoding.
    template<class T>
    void readRecord(std::optional<Element> value, T &out)
    {
        if (!value || !fromJson(toQJson(*value), out))
            fail();
    }
    void read(std::optional<Element> value, QList<qint64> &out)
    {
        Array array;
        if (!value || value->get_array().get(array) != simdjson::SUCCESS)
            return fail();
        out.clear();
        for (const Element element : array) {
            qint64 n = 0;
            read(element, n);
            out.append(n);
        }
    }

    void fail() { ok = false; }

    static QJsonValue toQJson(Element value)
    {
        using simdjson::dom::element_type;
        switch (value.type()) {
        case element_type::OBJECT: {
            QJsonObject object;
            for (const auto field : Object(value))
                object.insert(text(field.key), toQJson(field.value));
            return object;
        }
        case element_type::ARRAY: {
            QJsonArray array;
            for (const Element element : Array(value))
                array.append(toQJson(element));
            return array;
        }
        case element_type::STRING:
            return text(std::string_view(value));
        case element_type::INT64:
            return qint64(int64_t(value));
        case element_type::UINT64:
            return double(uint64_t(value));
        case element_type::DOUBLE:
            return double(value);
        case element_type::BOOL:
            return bool(value);
        case element_type::NULL_VALUE:
            return QJsonValue::Null;
        }
        return QJsonValue();
    }

    void readBucket(Element value, UsageBucket &b)
    {
        const auto o = object(value);
        if (!o)
            return fail();
        read(required(*o, "hour"), b.hour);
        read(required(*o, "agent"), b.agent);
        read(required(*o, "model"), b.model);
        read(required(*o, "project"), b.project);
        read(required(*o, "sessionId"), b.sessionId);
        read(required(*o, "input"), b.input);
        read(required(*o, "output"), b.output);
        read(required(*o, "cacheRead"), b.cacheRead);
        read(required(*o, "cacheWrite"), b.cacheWrite);
        read(required(*o, "cost"), b.cost);
    }

    void readSummary(std::optional<Element> value, FileSummary &s)
    {
        const auto o = value ? object(*value) : std::nullopt;
        if (!o)
            return fail();
        read(required(*o, "sessionId"), s.sessionId);
        read(required(*o, "agent"), s.agent);
        readOptional(optional(*o, "customTitle"), s.customTitle);
        readOptional(optional(*o, "agentName"), s.agentName);
        readOptional(optional(*o, "firstPrompt"), s.firstPrompt);
        readOptional(optional(*o, "lastPrompt"), s.lastPrompt);
        readOptional(optional(*o, "lastMessage"), s.lastMessage);
        readOptional(optional(*o, "currentTool"), s.currentTool);
        readOptional(optional(*o, "lastEventKind"), s.lastEventKind);
        readOptional(optional(*o, "cwd"), s.cwd);
        readOptional(optional(*o, "branch"), s.branch);
        readOptional(optional(*o, "model"), s.model);
        readOptional(optional(*o, "startedAt"), s.startedAt);
        readOptional(optional(*o, "updatedAt"), s.updatedAt);
        read(required(*o, "input"), s.input);
        read(required(*o, "output"), s.output);
        read(required(*o, "cacheRead"), s.cacheRead);
        read(required(*o, "cacheWrite"), s.cacheWrite);
        read(required(*o, "cost"), s.cost);
        read(required(*o, "linesAdded"), s.linesAdded);
        read(required(*o, "linesRemoved"), s.linesRemoved);
        readRecord(required(*o, "todos"), s.todos);
        read(required(*o, "isSubagent"), s.isSubagent);
        read(required(*o, "path"), s.path);
    }

    void readState(Element value, FileState &state)
    {
        const auto o = object(value);
        if (!o)
            return fail();
        read(required(*o, "size"), state.size);
        read(required(*o, "mtime"), state.mtime);
        read(required(*o, "offset"), state.offset);
        // A negative position cannot be a place in a file.
        if (state.size < 0 || state.offset < 0)
            fail();
        readSummary(required(*o, "summary"), state.summary);
        const auto buckets = required(*o, "buckets");
        const auto bucketObject = buckets ? object(*buckets) : std::nullopt;
        if (!bucketObject)
            return fail();
        for (const auto field : *bucketObject) {
            UsageBucket bucket;
            readBucket(field.value, bucket);
            state.buckets.insert(text(field.key), bucket);
        }
        const auto ids = required(*o, "recentIds");
        Array idArray;
        if (!ids || ids->get_array().get(idArray) != simdjson::SUCCESS)
            return fail();
        state.recentIds.reserve(qsizetype(idArray.size()));
        for (const Element id : idArray) {
            const auto key = string(id);
            if (!key)
                return fail();
            state.recentIds.append(QByteArrayView(key->data(), qsizetype(key->size())));
        }
        if (const auto counts = optional(*o, "recentCounts")) {
            Array countArray;
            if (counts->get_array().get(countArray) != simdjson::SUCCESS)
                return fail();
            for (const Element entry : countArray) {
                QList<qint64> four;
                read(entry, four);
                if (four.size() != 4)
                    return fail();
                state.recentCounts.append(TokenCounts{four[0], four[1], four[2], four[3]});
            }
        }
        readOptional(optional(*o, "codexPrev"), state.codexPrev);
        if (const auto limits = optional(*o, "limits")) {
            RateLimits value;
            readRecord(limits, value);
            state.limits = value;
        }
    }
};

} // namespace

IndexCache::IndexCache(QString dataDir) : m_dataDir(std::move(dataDir)) { }

QString IndexCache::path() const
{
    return m_dataDir + QLatin1Char('/') + fileName();
}

namespace {

// data must be followed by simdjson's padding.
std::optional<FileTable> decodePadded(const char *data, size_t size)
{
    simdjson::dom::parser parser;
    Element root;
    if (parser.parse(data, size, false).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    const auto top = object(root);
    if (!top)
        return std::nullopt;
    Reader reader;
    FileTable table;
    for (const auto field : *top) {
        FileState state;
        reader.readState(field.value, state);
        if (!reader.ok)
            return std::nullopt;
        table.insert_or_assign(text(field.key), std::move(state));
    }
    return table;
}

} // namespace

std::optional<FileTable> IndexCache::decode(const QByteArray &bytes)
{
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    return decodePadded(padded.data(), padded.size());
}

std::optional<FileTable> IndexCache::load() const
{
    // Read straight into a padded buffer: the file can be many megabytes.
    simdjson::padded_string bytes;
    if (simdjson::padded_string::load(QFile::encodeName(path()).toStdString()).get(bytes) != simdjson::SUCCESS)
        return std::nullopt;
    return decodePadded(bytes.data(), bytes.size());
}

QByteArray IndexCache::encodeMember(const QString &path, const FileState &state)
{
    const QByteArray value = encodeState(state);
    if (value.isNull())
        return QByteArray();
    return encodeJson(path) + ':' + value;
}

bool IndexCache::save(const FileTable &table)
{
    QByteArray out;
    out.append('{');
    std::map<QString, QByteArray> encoded;
    for (const auto &[path, state] : table) {
        const auto known = m_encoded.find(path);
        QByteArray member = known != m_encoded.end() ? known->second : encodeMember(path, state);
        if (member.isNull())
            return false;
        if (out.size() > 1)
            out.append(',');
        out.append(member);
        encoded.emplace(path, std::move(member));
    }
    out.append('}');
    m_encoded = std::move(encoded);

    // Temporary file and rename: the file on disk is always the old or the new
    // table. No sync: a cache lost in a crash is rebuilt from the transcripts.
    QDir().mkpath(m_dataDir);
    const QString target = path();
    const QString temporary = target + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(out) == out.size();
    file.close();
    if (!written || file.error() != QFileDevice::NoError
        || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}
