/*
 * Turns the table of file states into one JSON file and back. Loading splits the text into
 * members, decodes them in runs that threads can share, and rejects everything if one member
 * fails; the raw text of each member is put aside in m_encoded. Saving encodes only the members
 * that have no text there, then writes all of them to a temporary file and renames it. A caller
 * that alters a state must call markChanged for its path before save, or the old text is written
 * again. The writing functions and Reader must agree on member names and on the order inside each
 * counts array.
 */
#include "core/indexcache.h"

#include "core/indexjson.h"
#include "core/json.h"
#include "core/jsonsplit.h"
#include "core/paddedfile.h"
#include "core/parallelfor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

using namespace IndexJson;

// Reader::readSummary looks up these same names. What is written with field is required there, so
// dropping or renaming one here makes the whole file unreadable, while the optional ones may be
// missing.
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

// Counterpart of Reader::readState, which insists on size, mtime, offset, summary, buckets and
// recentIds and accepts an entry without the rest.
void writeState(JsonWriter &w, const FileState &state)
{
    w.beginObject();
    w.field("size", state.size);
    w.field("mtime", state.mtime);
    w.field("offset", state.offset);
    if (state.inode)
        w.field("inode", *state.inode);
    w.field("summary", state.summary);
    w.key(QLatin1String("buckets"));
    w.beginObject();
    for (auto it = state.buckets.cbegin(); it != state.buckets.cend(); ++it) {
        w.key(QStringView(it.key()));
        toJson(w, it.value());
    }
    w.endObject();
    w.key(QLatin1String("recentIds"));
    w.beginArray();
    for (qsizetype i = 0; i < state.recentIds.size(); ++i) {
        const QByteArrayView key = state.recentIds.at(i);
        // Keys come from parsed JSON and so are valid UTF-8; anything else is
        // written as its text would be, with replacement characters.
        if (simdjson::validate_utf8(key.data(), size_t(key.size())))
            w.writeUtf8String(key);
        else
            w.writeString(QString::fromUtf8(key));
    }
    w.endArray();
    w.key(QLatin1String("recentCounts"));
    w.beginArray();
    // readCounts assigns these numbers by position, so their order is part of the format: 5 input,
    // 7 output, 0 cacheRead and 2 cacheWrite become [5,7,0,2].
    for (const TokenCounts &c : state.recentCounts) {
        w.beginArray();
        w.writeInteger(c.input);
        w.writeInteger(c.output);
        w.writeInteger(c.cacheRead);
        w.writeInteger(c.cacheWrite);
        w.endArray();
    }
    w.endArray();
    w.optionalField("codexPrev", state.codexPrev);
    w.optionalField("limits", state.limits);
    w.endObject();
}

} // namespace

namespace {

// Strict reading of our own file: required members present, JSON types right,
// integers integral, enumeration texts naming a case.
struct Reader
{
    // Drops to false at the first failure and is never set back, so the methods need not return
    // errors and decodeRun checks once per entry. Values filled in after a failure mean nothing.
    bool ok = true;

    // A missing member is recorded as a failure here, and the empty result can still be passed on
    // to the read overloads. A member that is present but null is returned, and then fails their
    // type check.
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
    // Only the lack of a value is allowed: a member that is present with the wrong type fails the
    // entry just as a required one would. T decides which read overload does the work.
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

    // [input, output, cacheRead, cacheWrite]; read in place, as there is one
    // such array per remembered key.
    void readCounts(Element value, TokenCounts &out)
    {
        Array array;
        // The loop below steps through a table of four pointers without a bound check of its own,
        // so a longer array would run past its end.
        if (value.get_array().get(array) != simdjson::SUCCESS || array.size() != 4)
            return fail();
        qint64 *fields[] = {&out.input, &out.output, &out.cacheRead, &out.cacheWrite};
        qint64 **field = fields;
        for (const Element element : array)
            read(element, **field++);
    }

    void fail() { ok = false; }

    // Converts recursively and copies strings out of the parser's memory. Integers that fit qint64
    // stay exact; simdjson reports UINT64 for larger ones only, and these become doubles, so
    // 18446744073709551615 turns into 18446744073709551616.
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

    // Expects a newly constructed state: buckets are added without clearing, and an absent
    // recentCounts or limits leaves the default in place. The result counts only if ok is still
    // true afterwards.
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
        readOptional(optional(*o, "inode"), state.inode);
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
        // The first pass checks every id and adds up the lengths, so the second can convert
        // without checks and the storage is reserved once. The ids "ab" and "cde" reserve 2 keys
        // and 5 bytes.
        qsizetype idBytes = 0;
        for (const Element id : idArray) {
            const auto key = string(id);
            if (!key)
                return fail();
            idBytes += qsizetype(key->size());
        }
        state.recentIds.reserve(qsizetype(idArray.size()), idBytes);
        for (const Element id : idArray) {
            const std::string_view key(id);
            state.recentIds.append(QByteArrayView(key.data(), qsizetype(key.size())));
        }
        if (const auto counts = optional(*o, "recentCounts")) {
            Array countArray;
            if (counts->get_array().get(countArray) != simdjson::SUCCESS)
                return fail();
            state.recentCounts.reserve(qsizetype(countArray.size()));
            for (const Element entry : countArray) {
                TokenCounts counts;
                readCounts(entry, counts);
                if (!ok)
                    return;
                state.recentCounts.append(counts);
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

using EncodedEntries = std::map<QString, QByteArray>;

// One run of the file's entries, decoded by one thread with its own parser.
struct DecodedRun
{
    std::vector<std::pair<QString, FileState>> states;
    std::vector<QByteArray> texts; // each entry as written, when asked for
    bool ok = true;
};

// Decodes the members from begin up to but not including end and stops at the first failure, since
// one bad entry rejects the whole table. Parser and reader are local, so runs on different threads
// share only the member list and the text behind it, which they merely read.
DecodedRun decodeRun(const std::vector<JsonSplit::Member> &members, size_t begin, size_t end, bool keepTexts)
{
    DecodedRun run;
    run.states.reserve(end - begin);
    if (keepTexts)
        run.texts.reserve(end - begin);
    simdjson::dom::parser parser;
    Reader reader;
    for (size_t i = begin; i < end; ++i) {
        // Every piece lies inside the padded buffer, so the padding after it
        // is readable, as the parser needs.
        const JsonSplit::Member &member = members[i];
        Element key;
        std::string_view keyText;
        // The key is a JSON text of its own, quotes and escapes included, so it needs the parser
        // too. Passing false makes simdjson parse in place instead of copying the piece to add
        // padding.
        if (parser.parse(member.key.data(), member.key.size(), false).get(key) != simdjson::SUCCESS
            || key.get_string().get(keyText) != simdjson::SUCCESS) {
            run.ok = false;
            return run;
        }
        // Copied before the value is parsed: keyText points into the parser's memory, which the
        // next parse reuses.
        QString path = text(keyText);
        Element value;
        FileState state;
        if (parser.parse(member.value.data(), member.value.size(), false).get(value) != simdjson::SUCCESS)
            reader.fail();
        else
            reader.readState(value, state);
        if (!reader.ok) {
            run.ok = false;
            return run;
        }
        // Only complete entries get here, so states[i] and texts[i] belong together. The
        // QByteArray copies the text and thus outlives the file buffer.
        run.states.emplace_back(std::move(path), std::move(state));
        if (keepTexts)
            run.texts.emplace_back(member.whole.data(), qsizetype(member.whole.size()));
    }
    return run;
}

// data must be followed by simdjson's padding. The file is split into its
// entries first, so each thread parses small pieces with a parser of its own:
// one parse of the whole file would need several times its size in fresh
// memory, and faulting that in cost more than the parse itself.
std::optional<FileTable> decodePadded(const char *data, size_t size, QThreadPool *pool, int helpers,
                                      EncodedEntries *encoded)
{
    const auto members = JsonSplit::objectOfObjects(std::string_view(data, size));
    if (!members)
        return std::nullopt;
    constexpr size_t entriesPerRun = 64;
    // Rounds up, with at least one run: 130 members give (130 + 63) / 64 = 3 runs, covering 0 to
    // 63, 64 to 127 and 128 to 129. An empty object gives one run that decodes nothing, and so an
    // empty table.
    const size_t runCount = std::max<size_t>(1, (members->size() + entriesPerRun - 1) / entriesPerRun);
    std::vector<DecodedRun> runs(runCount);
    // Each call writes only its own slot of runs, which has its full size beforehand, so no lock
    // is needed.
    parallelFor(pool, helpers, qsizetype(runCount), [&](qsizetype r) {
        runs[size_t(r)] = decodeRun(*members, size_t(r) * entriesPerRun,
                                    std::min(members->size(), size_t(r + 1) * entriesPerRun), encoded != nullptr);
    });
    FileTable table;
    EncodedEntries texts;
    // Merged one run after another in file order, so if a path occurs twice, the later entry wins
    // in the table and in the texts alike.
    for (DecodedRun &run : runs) {
        if (!run.ok)
            return std::nullopt;
        for (size_t i = 0; i < run.states.size(); ++i) {
            auto &[path, state] = run.states[i];
            // The path is copied here first, because the next statement moves it away.
            if (encoded)
                texts.insert_or_assign(path, std::move(run.texts[i]));
            table.insert_or_assign(std::move(path), std::move(state));
        }
    }
    // Handed over only after every run has succeeded; a failed load leaves the caller's texts as
    // they were.
    if (encoded)
        *encoded = std::move(texts);
    return table;
}

} // namespace

// Copies the bytes into a padded_string, because a QByteArray does not promise the readable
// padding the parser needs. No pool is used and no member texts are kept.
std::optional<FileTable> IndexCache::decode(const QByteArray &bytes)
{
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    return decodePadded(padded.data(), padded.size(), nullptr, 0, nullptr);
}

// On success m_encoded is replaced by the texts just read, so save takes every loaded entry as
// unchanged until markChanged removes its text.
std::optional<FileTable> IndexCache::load(QThreadPool *pool, int helpers)
{
    const PaddedFile file(path(), simdjson::SIMDJSON_PADDING);
    if (!file.ok())
        return std::nullopt;
    return decodePadded(file.data(), file.size(), pool, helpers, &m_encoded);
}

// Writes a key and its value with no object around them, so the result is a fragment that save can
// set between braces and commas. The null result is how save learns of a failure.
QByteArray IndexCache::encodeMember(const QString &path, const FileState &state)
{
    JsonWriter w;
    w.key(QStringView(path));
    writeState(w, state);
    if (!w.ok())
        return QByteArray();
    // Kept until the entry changes: without the writer's spare room.
    QByteArray member = w.bytes();
    member.squeeze();
    return member;
}

namespace {

// Writes every piece, in order, however the kernel splits the writes.
bool writeAll(int fd, std::vector<iovec> pieces)
{
    iovec *next = pieces.data();
    iovec *const end = next + pieces.size();
    while (next < end) {
        const ssize_t n = ::writev(fd, next, int(std::min<ptrdiff_t>(end - next, IOV_MAX)));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as a failure too, since trying again might never end.
        if (n <= 0)
            return false;
        // Steps over the pieces written in full and trims the one cut in the middle. With pieces
        // of 1, 10 and 1 bytes and 6 bytes written, the first is passed, 5 bytes remain, and the
        // second goes on at its index 5 with 5 bytes left.
        size_t left = size_t(n);
        while (next < end && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
        }
        if (next < end) {
            next->iov_base = static_cast<char *>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return true;
}

// iovec has no const form, so the const is cast away; writev only reads the memory. The text must
// stay alive and unchanged until the write is over.
iovec piece(const char *data, size_t size)
{
    return iovec{const_cast<char *>(data), size};
}

} // namespace

// m_encoded is replaced after all encoding has succeeded but before the file is touched. A failed
// encoding therefore leaves the old texts in place, and after a failed write the new ones are
// kept, so a later save need not encode them again. Paths no longer in the table drop out, as the
// new map is built from the table alone.
bool IndexCache::save(const FileTable &table, QThreadPool *pool, int helpers)
{
    std::map<QString, QByteArray> encoded;
    std::vector<std::pair<const FileTable::value_type *, QByteArray *>> toEncode;
    for (const auto &entry : table) {
        const auto known = m_encoded.find(entry.first);
        // The table is walked in key order, so the end is the right hint for each insertion. An
        // entry without a known text gets a null placeholder.
        const auto added = encoded.emplace_hint(encoded.end(), entry.first,
                                                known != m_encoded.end() ? known->second : QByteArray());
        // Pointers into a std::map stay valid while more entries are inserted, so the threads
        // below can fill the values in place. Each call has an entry of its own, and none changes
        // the map's structure.
        if (known == m_encoded.end())
            toEncode.emplace_back(&entry, &added->second);
    }
    parallelFor(pool, helpers, qsizetype(toEncode.size()), [&](qsizetype i) {
        const auto &[entry, member] = toEncode[size_t(i)];
        *member = encodeMember(entry->first, entry->second);
    });
    for (const auto &[entry, member] : toEncode) {
        if (member->isNull())
            return false;
    }
    m_encoded = std::move(encoded);

    // The members go to the file as they are, without being joined first.
    std::vector<iovec> pieces;
    // Three members need 3 texts, 2 commas and 2 braces, 7 pieces in all, and 8 are reserved. The
    // pieces point into m_encoded, which must not change until they are written.
    pieces.reserve(m_encoded.size() * 2 + 2);
    pieces.push_back(piece("{", 1));
    for (const auto &[path, member] : m_encoded) {
        if (pieces.size() > 1)
            pieces.push_back(piece(",", 1));
        pieces.push_back(piece(member.constData(), size_t(member.size())));
    }
    pieces.push_back(piece("}", 1));

    // Temporary file and rename: the file on disk is always the old or the new
    // table. No sync: a cache lost in a crash is rebuilt from the transcripts.
    QDir().mkpath(m_dataDir);
    const QByteArray target = QFile::encodeName(path());
    // Placed in the same folder as the target, so the rename can replace the old file in one step.
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, std::move(pieces));
    // Closed even when writing failed, so the descriptor does not leak. A failing close counts as
    // well, because a write error may only show up there.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}
