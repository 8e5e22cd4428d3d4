/*
 * Edits a user's settings file so that it carries a set of curl hook commands, or no longer does.
 * Install, upgrade and uninstall each take one process-wide lock and pass a change function to the
 * same edit loop, which parses, changes, backs up, compares and replaces. Installing strips the
 * marked entries before adding fresh ones, so repeating it piles up no duplicates. The status
 * checks take no lock themselves and do not parse the JSON: they search the file's raw text for
 * the marker, port and header argument.
 */
#include "services/hookinstaller.h"

#include "core/textutil.h"
#include "services/hookfile.h"
#include "services/hooktoken.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>

using json = nlohmann::json;

namespace HookInstaller {

namespace {

const QString legacyMarker = QStringLiteral("# corvelle");
constexpr int maxAttempts = 5;
// Deeper than any real settings file; keeps writing it back within the stack.
constexpr int maxDepth = 512;

// Held by every change of the settings file, whatever thread makes it. Never
// destroyed: holdForQuit keeps it to the end of the process.
std::timed_mutex &editTurn()
{
    static auto *turn = new std::timed_mutex;
    return *turn;
}

std::function<void()> &beforeReplace()
{
    static std::function<void()> step;
    return step;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The file to write: the target of a symbolic link, so a linked settings file
// stays linked.
QString realSettingsPath()
{
    const QFileInfo info(settingsPath());
    if (!info.isSymLink())
        return info.filePath();
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty when the link's target does not exist yet; the plain link target
    // then tells where to create it.
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// Runs before the parser and counts open brackets outside strings, so "[[[" inside a command adds
// nothing. Depth 512 passes and the 513th open bracket fails. Unbalanced text is left for the
// parser to reject.
bool tooDeep(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<json> parseSettings(const HookFile::Contents &contents, QString *error)
{
    // A missing or zero-byte file starts as an empty object. One holding only spaces goes on to
    // the parser and is refused as invalid.
    if (!contents.exists || contents.bytes.isEmpty())
        return json::object();
    if (tooDeep(contents.bytes)) {
        fail(error, QStringLiteral("settings.json is nested too deeply"));
        return std::nullopt;
    }
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    json settings = json::parse(contents.bytes.cbegin(), contents.bytes.cend(), nullptr, false);
    if (settings.is_discarded()) {
        fail(error, QStringLiteral("settings.json is not valid JSON"));
        return std::nullopt;
    }
    if (!settings.is_object()) {
        fail(error, QStringLiteral("settings.json is not a JSON object"));
        return std::nullopt;
    }
    return settings;
}

bool isOurEntry(const json &entry)
{
    if (!entry.is_object())
        return false;
    const auto command = entry.find("command");
    return command != entry.end() && command->is_string()
        && isOurs(QString::fromStdString(command->get<std::string>()));
}

// The "hooks" object without our entries. Groups left without entries and
// events left without groups go; values we do not understand stay as they are.
json strip(const json &hooks)
{
    json result = json::object();
    for (const auto &[event, groups] : hooks.items()) {
        if (!groups.is_array()) {
            result[event] = groups;
            continue;
        }
        json kept = json::array();
        for (const json &group : groups) {
            if (!group.is_object()) {
                kept.push_back(group);
                continue;
            }
            const auto entries = group.find("hooks");
            json keptEntries = json::array();
            if (entries != group.end() && entries->is_array()) {
                for (const json &entry : *entries) {
                    if (!isOurEntry(entry))
                        keptEntries.push_back(entry);
                }
            }
            if (keptEntries.empty())
                continue;
            // The group is copied so that its other keys, such as "matcher", survive. A group with
            // one of our entries and one foreign entry keeps just the foreign one.
            json changed = group;
            changed["hooks"] = std::move(keptEntries);
            kept.push_back(std::move(changed));
        }
        if (!kept.empty())
            result[event] = std::move(kept);
    }
    return result;
}

void add(json &hooks, const QString &event, const QString &command, int timeout, bool matcher)
{
    json group = json::object();
    if (matcher)
        group["matcher"] = "*";
    group["hooks"] = json::array({json{{"type", "command"}, {"command", command.toStdString()}, {"timeout", timeout}}});
    // For a new event operator[] creates a null, which the check below turns into an array. An
    // existing array keeps its groups and ours goes last.
    json &groups = hooks[event.toStdString()];
    if (!groups.is_array())
        groups = json::array();
    groups.push_back(std::move(group));
}

json hooksOf(const json &settings)
{
    const auto hooks = settings.find("hooks");
    return hooks != settings.end() && hooks->is_object() ? *hooks : json::object();
}

// Reads the settings file, changes it and writes it back. The old file is
// first saved as the backup, and the file is read again just before it is
// replaced: if someone (Claude Code itself) wrote it meanwhile, start again
// from their version so their change is not lost.
template<class Change>
bool edit(Change change, QString *error)
{
    // Resolved once, so every attempt reads, compares and replaces the same file even if the link
    // is changed meanwhile.
    const QString path = realSettingsPath();
    QString reason;
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const auto before = HookFile::read(path, &reason);
        if (!before)
            return fail(error, QStringLiteral("settings.json could not be read: ") + reason);
        std::optional<json> settings = parseSettings(*before, error);
        if (!settings)
            return false;
        // Each attempt applies the change to freshly parsed settings, so the function may run up
        // to five times and must not use up what it captures.
        change(*settings);
        QByteArray bytes;
        try {
            // dump throws on a string that is not valid UTF-8. Making the bytes here means such a
            // failure comes before anything on disk is touched.
            bytes = QByteArray::fromStdString(settings->dump(2));
        } catch (const json::exception &) {
            return fail(error, QStringLiteral("settings.json could not be written"));
        }

        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return fail(error, QStringLiteral("Could not create the folder of settings.json"));
        // With no file there is nothing to save, and a backup from an earlier change stays. After
        // a retry the backup is written again from the newer contents.
        if (before->exists && !HookFile::writeAtomically(backupPath(), before->bytes, 0600, &reason))
            return fail(error, QStringLiteral("Could not back up settings.json: ") + reason);

        if (beforeReplace())
            beforeReplace()();
        const auto now = HookFile::read(path, &reason);
        if (!now)
            return fail(error, QStringLiteral("settings.json could not be read: ") + reason);
        // Compares existence as well as bytes, so a file created or deleted meanwhile also causes
        // a new attempt.
        if (*now != *before)
            continue;
        // The rename puts a new file in place, so the old permissions must be carried over by
        // hand: a 0644 file stays 0644. A new file gets 0600.
        const mode_t mode = before->exists ? HookFile::mode(path).value_or(0600) : 0600;
        if (!HookFile::writeAtomically(path, bytes, mode, &reason))
            return fail(error, QStringLiteral("settings.json could not be written: ") + reason);
        return true;
    }
    return fail(error, QStringLiteral("settings.json kept changing while it was being updated; try again"));
}

// curl's "-H @file": the token header comes from the 0600 header file, so the
// command line holds only its path.
QString headerArgument()
{
    return QStringLiteral("-H ") + TextUtil::shellQuoted(u'@' + HookToken::headerFilePath());
}

// A text as it stands inside a JSON string of the settings file.
QString jsonStringText(const QString &text)
{
    // The file is searched as raw text, where quotes and backslashes stand escaped. For a"b dump
    // gives "a\"b", and cutting the outer quotes leaves a\"b.
    const std::string quoted = json(text.toStdString()).dump();
    return QString::fromStdString(quoted.substr(1, quoted.size() - 2));
}

// None when the file is missing, unreadable or not valid UTF-8; the callers then treat it as
// having no entries of ours.
std::optional<QString> settingsText()
{
    const auto contents = HookFile::read(settingsPath());
    if (!contents || !contents->exists)
        return std::nullopt;
    if (!QUtf8StringView(contents->bytes).isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(contents->bytes);
}

} // namespace

const QStringList &legacyMarkers()
{
    static const QStringList markers{legacyMarker};
    return markers;
}

const QStringList &eventHooks()
{
    static const QStringList events{
        QStringLiteral("SessionStart"), QStringLiteral("UserPromptSubmit"), QStringLiteral("PreToolUse"),
        QStringLiteral("PostToolUse"),  QStringLiteral("Notification"),     QStringLiteral("Stop"),
        QStringLiteral("SubagentStop"), QStringLiteral("SessionEnd"),
    };
    return events;
}

QString token()
{
    return HookToken::current();
}

// The curl limits of 590 and 2 seconds stay below the hook timeouts of 600 and 5 set on
// installing, so curl gives up first. The permission command keeps its standard output, while the
// event command discards it. "|| true" hides a curl failure from the exit status, and the marker
// comes last because the shell ignores everything after it.
QString command(int port, bool permission)
{
    const QString header = headerArgument();
    const QString target = QStringLiteral(" --data-binary @- http://127.0.0.1:") + QString::number(port);
    if (permission) {
        return QStringLiteral("curl -s -m 590 -X POST -H 'Content-Type: application/json' ") + header + target
            + QStringLiteral("/hook/permission 2>/dev/null || true ") + marker;
    }
    return QStringLiteral("curl -s -m 2 -X POST -H 'Content-Type: application/json' ") + header + target
        + QStringLiteral("/hook/event >/dev/null 2>&1 || true ") + marker;
}

namespace {

// install() within a turn already taken.
bool installInTurn(int port, QString *error)
{
    const QString current = token();
    if (!HookToken::isAcceptable(current))
        return fail(error, QStringLiteral("No hook token could be made"));
    // Written before the settings, so that no installed command names a header file that could not
    // be written. It stays behind if the edit then fails.
    if (!HookToken::writeHeaderFile(current))
        return fail(error, QStringLiteral("Could not write the hook header file ") + HookToken::headerFilePath());
    const QString eventCommand = command(port, false);
    const QString permissionCommand = command(port, true);
    return edit(
        [&](json &settings) {
            json hooks = strip(hooksOf(settings));
            for (const QString &event : eventHooks()) {
                const bool matcher = event == u"PreToolUse" || event == u"PostToolUse";
                add(hooks, event, eventCommand, 5, matcher);
            }
            add(hooks, QStringLiteral("PermissionRequest"), permissionCommand, 600, true);
            settings["hooks"] = std::move(hooks);
        },
        error);
}

} // namespace

bool install(int port, QString *error)
{
    const std::lock_guard turn(editTurn());
    return installInTurn(port, error);
}

bool upgrade(int port, QString *error)
{
    const std::lock_guard turn(editTurn());
    // Calls the inner function because the mutex is not recursive: install() would wait for the
    // lock held here. When nothing is out of date the result is false and *error is untouched.
    return needsUpgrade(port) && installInTurn(port, error);
}

bool holdForQuit(int timeoutMs)
{
    // On success the calling thread owns the lock, and later changes block on it.
    return editTurn().try_lock_for(std::chrono::milliseconds(timeoutMs)); // never given back
}

bool uninstall(QString *error)
{
    const std::lock_guard turn(editTurn());
    return edit(
        [](json &settings) {
            json hooks = strip(hooksOf(settings));
            // Drops the key when nothing is left, rather than leaving an empty "hooks" object.
            if (hooks.empty())
                settings.erase("hooks");
            else
                settings["hooks"] = std::move(hooks);
        },
        error);
}

bool isInstalled()
{
    const auto text = settingsText();
    return text && isOurs(*text);
}

bool needsUpgrade(int port)
{
    const auto text = settingsText();
    if (!text || !isOurs(*text))
        return false;
    // Some marker was found above, so without the current one the entries are all older.
    if (!text->contains(marker))
        return true;
    for (const QString &old : legacyMarkers()) {
        if (text->contains(old))
            return true;
    }
    // Entries from before the header file carry the token itself.
    if (text->contains(token()))
        return true;
    if (!text->contains(QStringLiteral("127.0.0.1:") + QString::number(port) + u'/'))
        return true;
    // Catches a header file path or quoting that differs from what would be written now.
    return !text->contains(jsonStringText(headerArgument()));
}

bool isOurs(QStringView text)
{
    if (text.contains(marker))
        return true;
    for (const QString &old : legacyMarkers()) {
        if (text.contains(old))
            return true;
    }
    return false;
}

void setBeforeReplaceForTesting(std::function<void()> step)
{
    beforeReplace() = std::move(step);
}

void endHoldForTesting()
{
    // Must run on the thread whose holdForQuit returned true, since a mutex may be unlocked only
    // by its owner.
    editTurn().unlock();
}

QString settingsPath()
{
    return QDir::homePath() + QStringLiteral("/.claude/settings.json");
}

QString backupPath()
{
    // Built from the unresolved path, so with a linked settings file the backup lies beside the
    // link, not its target.
    return settingsPath() + QStringLiteral(".tarnwick.bak");
}

} // namespace HookInstaller
