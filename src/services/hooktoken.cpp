/*
 * Settles on one secret and publishes it twice: bare in one file, and as a complete header line in
 * another. current() tries the token file, then the value remembered by this process, then the old
 * settings, then the random source, and the first acceptable value wins. The winner is remembered
 * and passed to writeHeaderFile(). A mutex is held across that whole sequence, while the other
 * functions take no lock themselves.
 */
#include "services/hooktoken.h"

#include "services/hookfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <sys/random.h>

namespace HookToken {

namespace {

const QString legacyKey = QStringLiteral("hookToken");

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tarnwick");
}

// 24 bytes from the kernel's random source as 48 lower-case hex digits.
QString newToken()
{
    unsigned char bytes[24];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop continues from what is already filled.
        const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        filled += size_t(n);
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

bool store(const QString &token)
{
    QDir().mkpath(configFolder());
    return HookFile::writeAtomically(filePath(), token.toLatin1() + '\n', 0600);
}

// An absent, unreadable or malformed file gives the same empty result, which sends current() on to
// its next source.
QString storedToken()
{
    const auto contents = HookFile::read(filePath());
    if (!contents || !contents->exists)
        return {};
    const QString token = QString::fromLatin1(contents->bytes).trimmed();
    if (!isAcceptable(token))
        return {};
    // Mode 0644 & 077 leaves 044, so the file is narrowed to 0600. An unknown mode counts as 0 and
    // changes nothing.
    if (HookFile::mode(filePath()).value_or(0) & 077) // a secret: the owner's alone
        QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return token;
}

QMutex mutex;
// The token in use for each token file seen in this run, so a file deleted or
// damaged meanwhile does not change the token under the running listener.
QHash<QString, QString> &tokensInUse()
{
    static QHash<QString, QString> tokens;
    return tokens;
}

} // namespace

QString current()
{
    // Held from the read to the last write; otherwise two first calls could each make a token and
    // hand out different ones.
    QMutexLocker lock(&mutex);
    const QString path = filePath();
    QString token = storedToken();
    if (token.isEmpty()) {
        token = tokensInUse().value(path);
        if (!token.isEmpty()) {
            store(token);
        } else {
            QSettings legacy(legacySettingsPath(), QSettings::IniFormat);
            const QString old = legacy.value(legacyKey).toString();
            if (isAcceptable(old)) {
                token = old;
                // The old copy goes only once the new one is safely stored.
                if (store(token)) {
                    legacy.remove(legacyKey);
                    legacy.sync();
                }
            } else {
                token = newToken();
                // A failed store does not stop the token from being used: it is remembered below,
                // and the next call tries to store it again.
                if (!token.isEmpty())
                    store(token);
            }
        }
    }
    if (!token.isEmpty()) {
        tokensInUse().insert(path, token);
        writeHeaderFile(token);
    }
    return token;
}

bool writeHeaderFile(const QString &token)
{
    // Letters and digits only, so the token cannot bring a line break into the header line.
    if (!isAcceptable(token))
        return false;
    const QString path = headerFilePath();
    const QByteArray line = "X-Tarnwick-Token: " + token.toLatin1() + '\n';
    const auto contents = HookFile::read(path);
    if (contents && contents->exists && contents->bytes == line && HookFile::mode(path) == mode_t(0600))
        return true;
    QDir().mkpath(configFolder());
    return HookFile::writeAtomically(path, line, 0600);
}

bool isAcceptable(QStringView token)
{
    if (token.size() < 32)
        return false;
    for (QChar c : token) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')))
            return false;
    }
    return true;
}

// The loop runs over the whole token whatever was presented, gathering differing bits: 'c' ^ 'd'
// leaves 7, and later equal bytes cannot clear it. Missing bytes count as 0. An empty token
// matches nothing, not even an empty presentation.
bool matches(QByteArrayView presented, QByteArrayView token)
{
    unsigned difference = presented.size() == token.size() ? 0 : 1;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const unsigned char given = i < presented.size() ? static_cast<unsigned char>(presented[i]) : 0;
        difference |= given ^ static_cast<unsigned char>(token[i]);
    }
    return difference == 0 && !token.isEmpty();
}

QString filePath()
{
    return configFolder() + QStringLiteral("/hook-token");
}

QString headerFilePath()
{
    return configFolder() + QStringLiteral("/hook-header");
}

QString legacySettingsPath()
{
    return configFolder() + QStringLiteral("/Tarnwick.conf");
}

} // namespace HookToken
