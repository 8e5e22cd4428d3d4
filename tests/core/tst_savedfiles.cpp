/*
 * Checks how settings, saved actions, workspaces and widgets are read from JSON with decodeJson
 * and written back with encodeJson. Decoding gives an optional that is empty when the input is
 * refused, so the tests look both at the decoded fields and at whether there is a value at all.
 * Input comes from record files found through TARNWICK_TEST_DATA, from literals, or from freshly
 * encoded defaults that edited() changes in one place. Slots ending in _data fill the rows that Qt
 * Test feeds, one at a time, to the slot of the same name without the suffix.
 */
#include "core/appsettings.h"
#include "core/json.h"
#include "core/savedaction.h"
#include "core/widgetspec.h"
#include "core/workspace.h"

#include <QtTest>

#include <pwd.h>
#include <unistd.h>

namespace {

// A file that can't be opened gives a warning and then empty bytes, since readAll on a closed file
// returns nothing; the calling test carries on with those.
QByteArray fixture(const QString &name)
{
    // With the variable unset the path starts at /records/, because an unset variable reads as an
    // empty string.
    QFile file(qEnvironmentVariable("TARNWICK_TEST_DATA") + QStringLiteral("/records/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qWarning("missing fixture %s (TARNWICK_TEST_DATA not set?)", qPrintable(name));
    return file.readAll();
}

// Parses an object, lets the callback change it and writes it out compactly. QJsonObject sorts its
// keys, so the result no longer has the key order of encodeJson: use it as input for decoding, not
// for comparing bytes. Input that isn't an object reaches the callback as an empty object.
QByteArray edited(const QByteArray &json, const std::function<void(QJsonObject &)> &edit)
{
    QJsonObject o = QJsonDocument::fromJson(json).object();
    edit(o);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The keys of a settings file, in the order in which settingsDefaults expects them to be written.
// Each one gets a row that removes it, so a new required key belongs here too. A name that is not
// in the encoded defaults would remove nothing, and its row would fail because the file still
// decodes.
const char *const settingsKeys[] = {
    "monthlyBudget", "monthlyTokenTarget", "monthlySessionTarget", "claudeFiveHourTokenLimit",
    "claudeWeeklyTokenLimit", "limitWarningPercent", "hoverToExpand", "expandOnPermission", "notifyOnPermission",
    "notifyOnFinish", "showMenuBarIcon", "activeWindowMinutes", "hookPort", "alwaysAllowRules", "userName"};

} // namespace

class SavedFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void settingsDefaults()
    {
        const AppSettings s;
        QCOMPARE(s.monthlyBudget, 200.0);
        QCOMPARE(s.monthlyTokenTarget, 5e8);
        QCOMPARE(s.hookPort, qint64(47823));
        QVERIFY(s.alwaysAllowRules.isEmpty());
        QVERIFY(!s.userName.isEmpty());

        // Pins the exact bytes: key order, no spaces, and whole doubles without a fraction or
        // exponent, so 5e8 appears as 500000000. The user name depends on the account running the
        // test, so it is encoded on the spot, which also takes care of quotes and escapes.
        const QByteArray expected =
            "{\"monthlyBudget\":200,\"monthlyTokenTarget\":500000000,\"monthlySessionTarget\":120,"
            "\"claudeFiveHourTokenLimit\":0,\"claudeWeeklyTokenLimit\":0,\"limitWarningPercent\":80,"
            "\"hoverToExpand\":true,\"expandOnPermission\":true,\"notifyOnPermission\":true,\"notifyOnFinish\":true,"
            "\"showMenuBarIcon\":true,\"activeWindowMinutes\":30,\"hookPort\":47823,\"alwaysAllowRules\":[],"
            "\"userName\":" + encodeJson(s.userName) + "}";
        QCOMPARE(encodeJson(s), expected);
        QCOMPARE(decodeJson<AppSettings>(expected), std::optional<AppSettings>(s));
    }

    void userNameIsTheAccountsFullName()
    {
        // getpwuid returns storage that a later call may overwrite, so the fields are copied into
        // QStrings before currentUserFullName is called.
        const passwd *account = getpwuid(getuid());
        QVERIFY(account);
        // The field holds comma-separated parts, the full name first: "Ada Lovelace,Room 1,,"
        // gives "Ada Lovelace". When that part is blank, as in ",,,", the login name is expected
        // instead.
        const QString gecosName = QString::fromLocal8Bit(account->pw_gecos).section(u',', 0, 0).trimmed();
        const QString expected = gecosName.isEmpty() ? QString::fromLocal8Bit(account->pw_name) : gecosName;
        QCOMPARE(AppSettings::currentUserFullName(), expected);
        QVERIFY(!AppSettings::currentUserFullName().contains(u','));
    }

    // A key that AppSettings does not know is ignored on reading rather than refused, but it does
    // not survive the next save.
    void settingsFileWithExtraKey()
    {
        const auto s = decodeJson<AppSettings>(fixture(QStringLiteral("settings-extra-key.json")));
        QVERIFY(s);
        QCOMPARE(s->userName, QStringLiteral("Ada Lovelace"));
        QCOMPARE(s->hookPort, qint64(48000));
        QCOMPARE(s->monthlyBudget, 350.5);
        QCOMPARE(s->hoverToExpand, false);
        QCOMPARE(s->alwaysAllowRules, (QStringList{"Bash|$ npm test", "Read|/etc/hosts"}));
        // The next save writes the known keys only, in their own order.
        const QByteArray saved = encodeJson(*s);
        QVERIFY(!saved.contains("theme"));
        QVERIFY(saved.startsWith("{\"monthlyBudget\":350.5,"));
        // Slashes are written escaped, as \/, so /etc/hosts is stored as \/etc\/hosts. The last
        // comparison shows that reading undoes this.
        QVERIFY(saved.endsWith("\"alwaysAllowRules\":[\"Bash|$ npm test\",\"Read|\\/etc\\/hosts\"],"
                               "\"userName\":\"Ada Lovelace\"}"));
        QCOMPARE(decodeJson<AppSettings>(saved), s);
    }

    // One missing key or one value of the wrong type refuses the whole file; no default is filled
    // in for it. Each row but the last starts from an encoding that decodes well, so the single
    // edit is what causes the refusal.
    void settingsAreAllOrNothing_data()
    {
        QTest::addColumn<QByteArray>("json");
        const QByteArray good = encodeJson(AppSettings());
        for (const char *key : settingsKeys)
            QTest::addRow("without %s", key) << edited(good, [key](QJsonObject &o) { o.remove(QLatin1String(key)); });
        QTest::newRow("hookPort as text") << edited(good, [](QJsonObject &o) { o["hookPort"] = "47823"; });
        // A fraction is not rounded to a port, and in the next row the number 1 does not pass for
        // true.
        QTest::newRow("fractional hookPort") << edited(good, [](QJsonObject &o) { o["hookPort"] = 47823.5; });
        QTest::newRow("flag as number") << edited(good, [](QJsonObject &o) { o["hoverToExpand"] = 1; });
        QTest::newRow("budget null") << edited(good, [](QJsonObject &o) { o["monthlyBudget"] = QJsonValue(); });
        // One element that isn't text spoils the list, and with it the whole settings file.
        QTest::newRow("rule not text")
            << edited(good, [](QJsonObject &o) { o["alwaysAllowRules"] = QJsonArray{"Bash|$ ls", 3}; });
        QTest::newRow("not an object") << QByteArray("[]");
    }
    void settingsAreAllOrNothing()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!decodeJson<AppSettings>(json));
    }

    // A number of the right type but out of range is accepted and moved to the nearest bound,
    // unlike the wrong types above, which refuse the file.
    void settingsNumbersAreClamped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("read");
        QTest::newRow("negative budget") << QStringLiteral("monthlyBudget") << -5.0 << 0.0;
        QTest::newRow("huge token target") << QStringLiteral("monthlyTokenTarget") << 1e300 << 1e15;
        QTest::newRow("warning over 100") << QStringLiteral("limitWarningPercent") << 250.0 << 100.0;
        QTest::newRow("negative window") << QStringLiteral("activeWindowMinutes") << -1.0 << 0.0;
        // A year is 365 * 24 * 60 = 525600 minutes, so 1e9 comes back as 525600.
        QTest::newRow("window beyond a year") << QStringLiteral("activeWindowMinutes") << 1e9 << 525600.0;
        QTest::newRow("port zero") << QStringLiteral("hookPort") << 0.0 << 1.0;
        QTest::newRow("port too high") << QStringLiteral("hookPort") << 70000.0 << 65535.0;
        QTest::newRow("in range kept") << QStringLiteral("limitWarningPercent") << 12.5 << 12.5;
    }
    void settingsNumbersAreClamped()
    {
        QFETCH(QString, key);
        QFETCH(double, stored);
        QFETCH(double, read);
        const QByteArray json = edited(encodeJson(AppSettings()), [&](QJsonObject &o) {
            // The port goes in as an integer because a fractional one would be refused; 70000.0
            // becomes 70000 and is then read as 65535. Budgets, percentages and minutes go in as
            // doubles.
            o[key] = key == QLatin1String("hookPort") ? QJsonValue(qint64(stored)) : QJsonValue(stored);
        });
        const auto s = decodeJson<AppSettings>(json);
        QVERIFY(s);
        // Encoding the result again lets one test look up any setting by its key, whatever the C++
        // type of the field.
        const QJsonObject back = QJsonDocument::fromJson(encodeJson(*s)).object();
        QCOMPARE(back.value(key).toDouble(), read);
    }

    void actionsFile()
    {
        const QByteArray bytes = fixture(QStringLiteral("actions.json"));
        const auto actions = decodeJson<QList<SavedAction>>(bytes);
        QVERIFY(actions);
        QCOMPARE(actions->size(), 2);
        QCOMPARE(actions->at(0).command, QStringLiteral("npm test -- --watch=false"));
        QCOMPARE(actions->at(1).directory, QString());
        // The round trip must match byte for byte, so the fixture has to be compact, in the
        // written key order and without a final line break.
        QCOMPARE(encodeJson(*actions), bytes);
        // An empty directory is accepted above, but the key itself must be there: without it the
        // whole list is refused.
        const QByteArray missingDirectory =
            "[{\"id\":\"C0FFEE00-1234-4ABC-8DEF-001122334455\",\"name\":\"a\",\"command\":\"b\"}]";
        QVERIFY(!decodeJson<QList<SavedAction>>(missingDirectory));
    }

    void viewsFile()
    {
        const auto views = decodeJson<QList<Workspace>>(fixture(QStringLiteral("views.json")));
        QVERIFY(views);
        QCOMPARE(views->size(), 2);
        const Workspace &web = views->at(0);
        QCOMPARE(web.layout, ViewLayout::sideBySide);
        QCOMPARE(web.id, QUuid(QStringLiteral("3F2A1C4E-9B7D-4E0A-8C1F-5D6E7F8A9B0C")));
        QCOMPARE(web.windows.size(), 2);
        QCOMPARE(web.windows.at(0).agent, AgentKind::claude);
        // The tilde is kept as stored; reading does not expand it to a home directory.
        QCOMPARE(web.windows.at(0).directory, QStringLiteral("~/src/web"));
        QVERIFY(views->at(1).windows.isEmpty());

        // Lower-case identifiers come back in upper case; nothing else changes.
        const QByteArray saved = encodeJson(*views);
        QVERIFY(saved.contains("\"id\":\"3F2A1C4E-9B7D-4E0A-8C1F-5D6E7F8A9B0C\""));
        QVERIFY(saved.contains("\"id\":\"A1B2C3D4-E5F6-4789-ABCD-EF0123456789\""));
        QVERIFY(!saved.contains("3f2a1c4e"));
        // Upper-casing both sides hides the changed letters of the identifiers while key order,
        // spacing and escapes still have to agree.
        QCOMPARE(saved.toUpper(), fixture(QStringLiteral("views.json")).toUpper());
        QCOMPARE(decodeJson<QList<Workspace>>(saved), views);
    }

    // One workspace or window with an unknown enum text refuses the whole list, rather than being
    // skipped or given a default.
    void badListFilesFailWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("layout in other letter case") << QStringLiteral("views-layout-case.json");
        QTest::newRow("agent that names no case") << QStringLiteral("views-unknown-agent.json");
    }
    void badListFilesFailWhole()
    {
        QFETCH(QString, file);
        QVERIFY(!decodeJson<QList<Workspace>>(fixture(file)));
    }

    // The stored text is not the C++ enumerator name: ViewLayout::sideBySide is stored as "Side by
    // side", and "sideBySide" is refused. Matching is exact in letter case and spaces, and no text
    // in the table belongs to both enums.
    void enumRawValuesAreExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isLayout");
        QTest::addColumn<bool>("isKind");
        QTest::newRow("Single") << QStringLiteral("Single") << true << false;
        QTest::newRow("Side by side") << QStringLiteral("Side by side") << true << false;
        QTest::newRow("Stacked") << QStringLiteral("Stacked") << true << false;
        QTest::newRow("Grid") << QStringLiteral("Grid") << true << false;
        QTest::newRow("case name sideBySide") << QStringLiteral("sideBySide") << false << false;
        QTest::newRow("lower grid") << QStringLiteral("grid") << false << false;
        QTest::newRow("Session tasks") << QStringLiteral("Session tasks") << false << true;
        QTest::newRow("Active usage") << QStringLiteral("Active usage") << false << true;
        QTest::newRow("Live activity") << QStringLiteral("Live activity") << false << true;
        QTest::newRow("case name todos") << QStringLiteral("todos") << false << false;
        QTest::newRow("trailing space") << QStringLiteral("Live activity ") << false << false;
    }
    void enumRawValuesAreExact()
    {
        QFETCH(QString, text);
        QFETCH(bool, isLayout);
        QFETCH(bool, isKind);
        const auto layout = ViewLayouts::fromRawValue(text);
        const auto kind = WidgetKinds::fromRawValue(text);
        QCOMPARE(bool(layout), isLayout);
        QCOMPARE(bool(kind), isKind);
        // The way back is checked only when the text was recognised, as an empty optional must not
        // be dereferenced.
        if (layout)
            QCOMPARE(ViewLayouts::rawValue(*layout), text);
        if (kind)
            QCOMPARE(WidgetKinds::rawValue(*kind), text);
    }

    void widgetsFile()
    {
        const QByteArray bytes = fixture(QStringLiteral("widgets.json"));
        const auto widgets = decodeJson<QList<WidgetSpec>>(bytes);
        QVERIFY(widgets);
        QCOMPARE(widgets->size(), 2);
        QCOMPARE(widgets->at(0).kind, WidgetKind::todos);
        // Keys that are absent from the file leave their optionals empty, which differs from a
        // position of 0.
        QVERIFY(!widgets->at(0).sessionId && !widgets->at(0).x && !widgets->at(0).y);
        QCOMPARE(widgets->at(1).sessionId, std::optional<QString>(QStringLiteral("abc-123")));
        QCOMPARE(widgets->at(1).x, std::optional<double>(1200.5));
        QCOMPARE(encodeJson(*widgets), bytes);

        QVERIFY(!decodeJson<QList<WidgetSpec>>(fixture(QStringLiteral("widgets-case-name.json"))));
    }

    // Unset optionals leave their keys out instead of writing null, so a widget without a position
    // has only id and kind. On reading, null and a missing key mean the same.
    void widgetKeysFollowPosition()
    {
        WidgetSpec spec;
        spec.kind = WidgetKind::activity;
        const QString id = spec.id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(encodeJson(spec), ("{\"id\":\"" + id + "\",\"kind\":\"Live activity\"}").toUtf8());
        spec.x = 10;
        spec.y = 20.25;
        QCOMPARE(encodeJson(spec), ("{\"id\":\"" + id + "\",\"kind\":\"Live activity\",\"x\":10,\"y\":20.25}").toUtf8());

        const QByteArray nulls = "{\"id\":\"" + id.toUtf8() + "\",\"kind\":\"Live activity\",\"sessionId\":null,"
                                 "\"x\":null,\"y\":null}";
        const auto read = decodeJson<WidgetSpec>(nulls);
        QVERIFY(read);
        QVERIFY(!read->sessionId && !read->x && !read->y);
        // Being optional does not make x lenient: text in its place refuses the widget. So does a
        // missing id in the next check.
        QVERIFY(!decodeJson<WidgetSpec>("{\"id\":\"" + id.toUtf8() + "\",\"kind\":\"Live activity\",\"x\":\"10\"}"));
        QVERIFY(!decodeJson<WidgetSpec>("{\"kind\":\"Live activity\"}"));

        // A far-off coordinate is pulled to a bound instead of being refused: -1e12 is read as
        // -1e6.
        const auto far = decodeJson<WidgetSpec>("{\"id\":\"" + id.toUtf8() + "\",\"kind\":\"Live activity\",\"x\":-1e12}");
        QVERIFY(far);
        QCOMPARE(far->x, std::optional<double>(-1e6));
    }

    // JSON has no notation for infinity or NaN, so encodeJson gives a null byte array rather than
    // partial output. One such widget voids the whole list, though the other one in it is fine.
    void nonFinitePositionIsNotWritten()
    {
        WidgetSpec spec;
        spec.y = qInf();
        QVERIFY(encodeJson(QList<WidgetSpec>{WidgetSpec(), spec}).isNull());
        AppSettings s;
        s.monthlyBudget = qQNaN();
        QVERIFY(encodeJson(s).isNull());
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(SavedFilesTest)
#include "tst_savedfiles.moc"
