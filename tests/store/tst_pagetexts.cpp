#include "core/textutil.h"
#include "store/sessiontexts.h"
#include "store/widgetcontent.h"

#include <QtTest>

// The words the widgets page and the dashboard's prompt rows show, worked
// out in the store without a view.
class PageTextsTest : public QObject
{
    Q_OBJECT
private slots:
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

        const auto piece = [](const QString &text) { return TextUtil::embedded(text); };
        QTest::newRow("folder and tool") << "/src/web/" << "Bash" << piece("web") + " · " + piece("Bash");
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

QTEST_GUILESS_MAIN(PageTextsTest)
#include "tst_pagetexts.moc"
