#include "sessionsfixture.h"

#include "dashboard/sessions/permissionrow.h"
#include "dashboard/sessions/sessionspage.h"
#include "notch/sessions/permissioncard.h"
#include "notch/sessions/permissionshortcuts.h"
#include "notch/sessions/sessionstab.h"
#include "theme/elidedlabel.h"
#include "theme/keyedrows.h"
#include "theme/styledbutton.h"

#include <QLabel>

#include <memory>

namespace {

constexpr int kPrompts = 300;

QJsonObject bash(int i)
{
    return QJsonObject{{"session_id", QStringLiteral("s%1").arg(i)},
                       {"cwd", QStringLiteral("/src/p%1").arg(i)},
                       {"tool_name", "Bash"},
                       {"hook_event_name", "PermissionRequest"},
                       {"tool_input", QJsonObject{{"command", QStringLiteral("make target-%1").arg(i)}}}};
}

// Rows made and put into a layout by one step.
struct Cost
{
    qint64 made = 0;
    qint64 inserted = 0;
};

template <typename Step>
Cost costOf(Step step)
{
    const KeyedRows::Counts start = KeyedRows::counts();
    step();
    return {KeyedRows::counts().made - start.made, KeyedRows::counts().inserted - start.inserted};
}

} // namespace

// Hundreds of prompts arriving one by one cost one row each at most, and
// only the few rows in sight are ever built: the rest wait behind a line
// that counts them. Counted, not timed.
class PromptBurstTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionsFixture> f;

    void ask(int i)
    {
        f->store->handlePermission(bash(i), [](std::optional<PermissionDecision>) {});
    }

private slots:
    void init()
    {
        f = std::make_unique<SessionsFixture>();
        f->refresh();
    }
    void cleanup() { f.reset(); }

    void aSessionsPageBuildsOnlyTheRowsInSight()
    {
        SessionsPage page(*f->store, f->desktop);
        page.resize(1200, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        qint64 made = 0;
        for (int i = 0; i < kPrompts; ++i) {
            const Cost cost = costOf([&] {
                ask(i);
                page.flushPermissions();
            });
            QVERIFY2(cost.made <= 1 && cost.inserted <= 1, qPrintable(QString::number(i)));
            made += cost.made;
        }
        QCOMPARE(made, qint64(SessionsPage::kShownPrompts));
        QCOMPARE(page.permissionRows().size(), SessionsPage::kShownPrompts);
        QCOMPARE(page.moreText(), QStringLiteral("295 more prompts waiting"));
        QCoreApplication::processEvents();
        for (PermissionRow *row : page.permissionRows())
            QVERIFY2(!row->visibleRegion().isEmpty(), qPrintable(row->headline()));
        QCOMPARE(page.permissionRows().first()->request().cwd, QStringLiteral("/src/p0"));

        // Answering the oldest brings the next one in: one row, one insertion.
        const Cost answer = costOf([&] {
            page.permissionRows().first()->allowButton()->click();
            page.flushPermissions();
        });
        QCOMPARE(answer.made, 1);
        QCOMPARE(answer.inserted, 1);
        QCOMPARE(page.permissionRows().first()->request().cwd, QStringLiteral("/src/p1"));
        QCOMPARE(page.permissionRows().last()->request().cwd, QStringLiteral("/src/p5"));
        QCOMPARE(page.moreText(), QStringLiteral("294 more prompts waiting"));
    }

    // A burst within one turn of the event loop is one refresh.
    void aBurstIsOneRefresh()
    {
        SessionsPage page(*f->store, f->desktop);
        page.resize(1200, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const Cost cost = costOf([&] {
            for (int i = 0; i < kPrompts; ++i)
                ask(i);
            QTRY_COMPARE(page.permissionRows().size(), SessionsPage::kShownPrompts);
        });
        QCOMPARE(cost.made, SessionsPage::kShownPrompts);
        QCOMPARE(cost.inserted, SessionsPage::kShownPrompts);
    }

    void theNotchBuildsOnlyTheOldestCards()
    {
        SessionsTab tab(*f->store, f->desktop);
        tab.resize(612, 480);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));

        qint64 made = 0;
        for (int i = 0; i < kPrompts; ++i) {
            const Cost cost = costOf([&] {
                ask(i);
                tab.recompute();
            });
            QVERIFY2(cost.made <= 1 && cost.inserted <= 1, qPrintable(QString::number(i)));
            made += cost.made;
        }
        QCOMPARE(made, qint64(SessionsTab::kShownPrompts));
        QCOMPARE(tab.permissionCards().size(), SessionsTab::kShownPrompts);
        QVERIFY(tab.morePrompts()->isVisibleTo(&tab));
        QCOMPARE(tab.morePrompts()->text(), QStringLiteral("297 more prompts waiting"));

        // Every card built shows its text and its answers: no empty frame.
        QCoreApplication::processEvents();
        for (PermissionCard *card : tab.permissionCards()) {
            QVERIFY(card->isVisible());
            QVERIFY(!card->textLabel()->text().isEmpty());
            QVERIFY(card->answerButton(PermissionDecision::allow)->isVisible());
            QVERIFY(card->answerButton(PermissionDecision::allow)->height() > 0);
        }

        // The keys belong to the oldest; answering it brings the fourth in.
        QCOMPARE(tab.shortcuts().owner(), tab.permissionCards().first());
        tab.permissionCards().first()->answer(PermissionDecision::deny);
        const Cost next = costOf([&] { tab.recompute(); });
        QCOMPARE(next.made, 1);
        QCOMPARE(next.inserted, 1);
        QCOMPARE(tab.permissionCards().last()->request().cwd, QStringLiteral("/src/p3"));
        QCOMPARE(tab.morePrompts()->text(), QStringLiteral("296 more prompts waiting"));

        // With the last ones answered the line goes.
        while (f->store->permissions().size() > 1)
            f->store->decide(f->store->permissions().last(), PermissionDecision::deny);
        tab.recompute();
        QCOMPARE(tab.permissionCards().size(), 1);
        QVERIFY(!tab.morePrompts()->isVisibleTo(&tab));
    }
};

QTEST_MAIN(PromptBurstTest)
#include "tst_promptburst.moc"
