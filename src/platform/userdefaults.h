#pragma once

#include <QHash>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <memory>

// The user's preferences ($XDG_CONFIG_HOME/Tarnwick/Tarnwick.conf). Arguments of
// the form "-key value" on the command line override a key for this run only,
// without being written.
class UserDefaults
{
public:
    explicit UserDefaults(const QStringList &arguments = {});

    QVariant value(const QString &key) const;
    // Missing or unparsable values give the empty string / false.
    QString stringValue(const QString &key) const;
    bool boolValue(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);

    QSettings &settings() { return *m_settings; }

    // "-key value" pairs from an argument list (the program name first is skipped).
    static QHash<QString, QString> parseArguments(const QStringList &arguments);

private:
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QString> m_overrides;
};
