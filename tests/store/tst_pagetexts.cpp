/*
 * Checks wording by calling the store's functions directly and comparing the returned strings with
 * fixed ones. Most slots come in pairs: the one ending in _data fills a table of named rows, and
 * Qt Test then runs its partner once per row, with QFETCH reading the columns by name and type. A
 * column renamed in one half must be renamed in the other. Each slot builds its own inputs, so
 * none relies on another having run.
 */
#include "core/textutil.h"
#include "store/pagetexts.h"
#include "store/sessiontexts.h"
#include "store/widgetcontent.h"

#include <QtTest>

// The words the widgets page and the dashboard's prompt rows show, worked
// out in the store without a view.
class PageTextsTest : public QObject
{
    Q_OBJECT
private slots:
    void headerDateInTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en_US") << "en_US" << "Monday, June 2";
        QTest::newRow("de_DE") << "de_DE" << "Montag, 2. Juni";
        QTest::newRow("fr_FR") << "fr_FR" << "lundi 2 juin";
    }

    void headerDateInTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // Berlin is two hours ahead of UTC in June, so 22:30 on the 1st becomes 00:30 on the 2nd.
        // A header that took its day from UTC would name June 1 and fail each row.
        const QTimeZone berlin("Europe/Berlin");
        // Late on the 1st in UTC is already the 2nd in Berlin.
        const Date date = Date::fromDateTime(QDateTime(QDate(2025, 6, 1), QTime(22, 30), QTimeZone::utc()));
        QCOMPARE(PageTexts::headerDate(date, berlin, QLocale(locale)), expected);
        // The shorter forms are shorter still, and name the same day.
        const QStringList shorter = PageTexts::shorterHeaderDates(date, berlin, QLocale(locale));
        // Comes before the at() calls below, which need both entries to exist; a failed QCOMPARE
        // leaves the slot. The list runs from longer to shorter: against the 14 characters of
        // "Monday, June 2", the first form may have at most 13 and the second at most 12.
        QCOMPARE(shorter.size(), 2);
        QVERIFY(shorter.at(0).size() < expected.size() && shorter.at(1).size() < shorter.at(0).size());
        for (const QString &form : shorter)
            QVERIFY2(form.contains(u'2'), qPrintable(form));
        // Read aloud, the date says it is today.
        QCOMPARE(PageTexts::spokenHeaderDate(date, berlin, QLocale(locale)), "Today, " + expected);
    }

    void pinTitleSaysWhetherAKindIsPinned_data()
    {
        QTest::addColumn<WidgetKind>("kind");
        QTest::addColumn<QList<WidgetKind>>("pinned");
        QTest::addColumn<QString>("title");

        QTest::newRow("nothing pinned") << WidgetKind::todos << QList<WidgetKind>{} << "Pin to desktop";
        QTest::newRow("this kind pinned") << WidgetKind::todos << QList<WidgetKind>{WidgetKind::todos} << "Pin another";
        QTest::newRow("other kinds pinned") << WidgetKind::usage
                                            << QList<WidgetKind>{WidgetKind::todos, WidgetKind::activity}
                                            << "Pin to desktop";
        // Two pins of a kind read the same as one: the title depends on whether the kind is
        // present, not on how often.
        QTest::newRow("pinned twice") << WidgetKind::activity
                                      << QList<WidgetKind>{WidgetKind::activity, WidgetKind::activity}
                                      << "Pin another";
    }

    void pinTitleSaysWhetherAKindIsPinned()
    {
        QFETCH(WidgetKind, kind);
        QFETCH(QList<WidgetKind>, pinned);
        QFETCH(QString, title);
        QList<WidgetSpec> widgets;
        for (WidgetKind each : pinned) {
            WidgetSpec spec;
            spec.kind = each;
            widgets.append(spec);
        }
        QCOMPARE(WidgetContent::pinTitle(kind, widgets), title);
    }

    void everyKindHasItsOwnDescription()
    {
        QSet<QString> seen;
        // The kinds are listed by hand, so a new one is checked only once it is added here.
        for (WidgetKind kind : {WidgetKind::todos, WidgetKind::usage, WidgetKind::activity}) {
            const QString text = WidgetContent::description(kind);
            QVERIFY(text.endsWith(u'.'));
            QVERIFY(!seen.contains(text));
            seen.insert(text);
        }
    }

    void permissionRowHeadlineNamesFolderAndTool_data()
    {
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("headline");

        // Expected pieces go through the same embedding as the store's text, so the rows fix which
        // names appear, in what order and with what separator, without spelling out what embedding
        // adds.
        const auto piece = [](const QString &text) { return TextUtil::embedded(text); };
        // The trailing slash must not leave the folder name empty: "/src/web/" still gives "web".
        QTest::newRow("folder and tool") << "/src/web/" << "Bash" << piece("web") + " · " + piece("Bash");
        // Without a folder the separator goes too, leaving the tool alone.
        QTest::newRow("no folder") << "" << "Bash" << piece("Bash");
        QTest::newRow("root folder") << "/" << "Edit" << piece("/") + " · " + piece("Edit");
        // A hidden control in a folder or tool name shows as its code point.
        QTest::newRow("marked folder") << QString("/src/a\u202Eb") << "Bash"
                                       << piece("a<U+202E>b") + " · " + piece("Bash");
        QTest::newRow("marked tool") << "/src/web" << QString("Ba\u200Bsh")
                                     << piece("web") + " · " + piece("Ba<U+200B>sh");
    }

    void permissionRowHeadlineNamesFolderAndTool()
    {
        QFETCH(QString, cwd);
        QFETCH(QString, tool);
        QFETCH(QString, headline);
        PermissionRequest request;
        request.cwd = cwd;
        request.toolName = tool;
        QCOMPARE(SessionTexts::permissionRowHeadline(request), headline);
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(PageTextsTest)
#include "tst_pagetexts.moc"
