// Every element a screen reader can reach on every dashboard page and every
// tab of the open notch: its description is plain text (no markup from a
// rich tooltip) and says something beyond its name (not the name again, nor
// only words of it, as "Open Terminal here" of "Open Terminal here, atlas").

#include "sessionsfixture.h"

#include "dashboard/dashboardview.h"
#include "notch/notchcontroller.h"
#include "notch/notchexpandedview.h"
#include "notch/notchpanel.h"
#include "notch/notchrootview.h"
#include "notch/notchtab.h"

#include <QAccessible>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Titles long enough to be cut, with characters a rich tooltip escapes.
void writeSessions(SessionsFixture &f)
{
    f.addClaude("s1", "/w/atlas & co", 60,
                "Refactor the parser & the lexer so that every token keeps its place in the source file", 2);
    f.addClaude("s2", "/w/web", 3600, "Fix the login form's \\\"remember me\\\" box & its label on narrow screens", 1);
    f.addClaude("s3", "/w/a-project-with-a-rather-long-folder-name/and/deeper/still", 7200, "Add rate limits", 1);
    f.refresh();
    QJsonObject payload{{"session_id", "s1"}, {"cwd", "/w/atlas & co"}, {"tool_name", "Bash"},
                        {"hook_event_name", "PermissionRequest"}};
    payload.insert("tool_input", QJsonObject{{"command", "make clean && make -j8 all 2>&1 | tee build.log"}});
    f.store->handlePermission(payload, [](std::optional<PermissionDecision>) {});
}

// Markup a reader would speak: tags and character entities.
const QRegularExpression kMarkup(QStringLiteral(R"(<\s*/?\s*[A-Za-z!][^>]*>|&(?:[A-Za-z]+|#\d+);)"));

// A text's words, lower case, without the brackets and stops around them.
QSet<QString> wordsOf(const QString &text)
{
    QSet<QString> words;
    for (QString word : text.toLower().split(u' ', Qt::SkipEmptyParts)) {
        while (!word.isEmpty() && QStringLiteral("([").contains(word.front()))
            word.remove(0, 1);
        while (!word.isEmpty() && QStringLiteral(",.;:)]").contains(word.back()))
            word.chop(1);
        if (!word.isEmpty())
            words.insert(word);
    }
    return words;
}

// The faults of every element under root, each with the path of names to it.
void sweep(QAccessibleInterface *element, const QString &path, QStringList &faults, int &seen, int depth = 0)
{
    if (!element || !element->isValid() || depth > 60)
        return;
    ++seen;
    const QString name = element->text(QAccessible::Name);
    const QString description = element->text(QAccessible::Description);
    const QString here = path + QStringLiteral(" > ")
        + (name.isEmpty() ? QStringLiteral("(role %1)").arg(element->role()) : name.left(60))
        + (element->object() ? QStringLiteral(" [%1]").arg(element->object()->metaObject()->className()) : QString());
    if (kMarkup.match(description).hasMatch())
        faults << QStringLiteral("%1: description with markup \"%2\"").arg(here, description.left(120));
    else if (!description.isEmpty() && wordsOf(description).subtract(wordsOf(name)).isEmpty())
        faults << QStringLiteral("%1: description only repeats the name").arg(here);
    for (int i = 0; i < element->childCount(); ++i)
        sweep(element->child(i), here, faults, seen, depth + 1);
}

} // namespace

class DescriptionSweepTest : public QObject
{
    Q_OBJECT

private slots:
    void dashboardPages_data()
    {
        QTest::addColumn<DashPage>("page");
        for (DashPage page : DashPages::allCases())
            QTest::addRow("%s", qPrintable(DashPages::rawValue(page))) << page;
    }
    void dashboardPages()
    {
        QFETCH(DashPage, page);
        SessionsFixture f;
        writeSessions(f);
        f.store->setDashPage(page);
        QWidget window;
        window.resize(1080, 700);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new DashboardView(*f.store, f.desktop);
        layout->addWidget(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(view->currentPage() && view->currentPage()->isVisible());
        QCoreApplication::processEvents();
        QStringList faults;
        int seen = 0;
        sweep(QAccessible::queryAccessibleInterface(&window), QStringLiteral("dashboard"), faults, seen);
        QVERIFY2(seen > 20, qPrintable(QString::number(seen)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void notchTabs_data()
    {
        QTest::addColumn<NotchTab>("tab");
        for (NotchTab tab : NotchTabs::allCases())
            QTest::addRow("%s", qPrintable(NotchTabs::rawValue(tab))) << tab;
    }
    void notchTabs()
    {
        QFETCH(NotchTab, tab);
        SessionsFixture f;
        writeSessions(f);
        NotchController notch(*f.store);
        notch.expand(tab, true);
        QTRY_VERIFY(notch.isExpanded());
        QTRY_VERIFY(notch.rootView()->expandedView() && notch.rootView()->expandedView()->isVisible());
        QCoreApplication::processEvents();
        QStringList faults;
        int seen = 0;
        sweep(QAccessible::queryAccessibleInterface(notch.panel()), QStringLiteral("notch"), faults, seen);
        QVERIFY2(seen > 10, qPrintable(QString::number(seen)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(DescriptionSweepTest)
#include "tst_descriptionsweep.moc"
