/*
 * Reads preferences from an INI file, with command-line pairs laid over it. The overrides are
 * parsed once at construction and value() asks them first; the typed getters build on value(), so
 * they see the overrides too.
 */
#include "platform/userdefaults.h"

#include <QStandardPaths>

UserDefaults::UserDefaults(const QStringList &arguments)
    : m_settings(std::make_unique<QSettings>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tarnwick/Tarnwick.conf"),
        QSettings::IniFormat))
    , m_overrides(parseArguments(arguments))
{
}

QHash<QString, QString> UserDefaults::parseArguments(const QStringList &arguments)
{
    QHash<QString, QString> pairs;
    // Stops one short of the end, so a last "-key" without a value is ignored. The word after a
    // key is taken even if it starts with "-": "-a -b x" gives a = "-b", and x is skipped.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg.size() > 1 && arg.startsWith(u'-') && !arg.startsWith(QLatin1String("--"))) {
            pairs.insert(arg.mid(1), arguments.at(i + 1));
            ++i;
        }
    }
    return pairs;
}

QVariant UserDefaults::value(const QString &key) const
{
    const auto it = m_overrides.constFind(key);
    if (it != m_overrides.constEnd())
        return *it;
    return m_settings->value(key);
}

QString UserDefaults::stringValue(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QString || v.canConvert<QString>() ? v.toString() : QString();
}

bool UserDefaults::boolValue(const QString &key) const
{
    const QString text = stringValue(key).trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("1");
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    // Leaves the overrides alone: an overridden key keeps reading as its override in this run.
    m_settings->setValue(key, value);
    m_settings->sync();
}
