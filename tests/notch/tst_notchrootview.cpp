#include "desktop/pointerwatcher.h"
#include "notch/activitydots.h"
#include "notch/attentionmark.h"
#include "notch/notchcollapsedview.h"
#include "notch/notchcontroller.h"
#include "notch/notchglance.h"
#include "notch/notchpanel.h"
#include "notch/notchrootview.h"
#include "support/storefixture.h"
#include "theme/ds.h"
#include "theme/rendering.h"

#include <QAccessible>
#include <QJsonDocument>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QtTest>

namespace {
AgentSession session(const QString &id, AgentKind agent, SessionStatus status)
{
    AgentSession s;
    s.id = id;
    s.agent = agent;
    s.status = status;
    return s;
}

// A device that counts the runs of text drawn on it and draws nothing.
class TextCountingEngine : public QPaintEngine
{
public:
    int texts = 0;
    TextCountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override { ++texts; }
    Type type() const override { return QPaintEngine::User; }
};

class TextCountingDevice : public QPaintDevice
{
public:
    explicit TextCountingDevice(const QSize &size) : m_size(size) {}
    int texts() const { return m_engine.texts; }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    mutable TextCountingEngine m_engine;
};

// The regions a widget's paint events covered.
class PaintWatch : public QObject
{
public:
    QList<QRegion> regions;
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return QObject::eventFilter(object, event);
    }
};

QString describe(const NotchGlance &g)
{
    static const char *marks[] = {"none", "attention", "count", "dot"};
    return QString("agent %1 working %2 attention %3 count %4 mark %5 ear %6")
        .arg(g.headlineAgent ? int(*g.headlineAgent) : -1)
        .arg(g.headlineWorking)
        .arg(g.attention)
        .arg(g.workingCount)
        .arg(marks[int(g.mark)])
        .arg(g.earWidth);
}
}

// The collapsed notch over a real store (sessions made by hook events), on the
// offscreen platform, and the frame of the expanded look.
class NotchRootViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<NotchController> notch;

    void event(const QString &id, const QString &name)
    {
        store->handleHookEvent(
            QJsonObject{{"session_id", id}, {"hook_event_name", name}, {"cwd", f->env.home() + "/" + id}});
    }
    void prompt(const QString &id)
    {
        const QJsonObject payload{{"session_id", id},
                                  {"cwd", f->env.home()},
                                  {"tool_name", "Bash"},
                                  {"tool_input", QJsonObject{{"command", "make"}}}};
        store->handlePermission(payload, [](std::optional<PermissionDecision>) {}, 7);
    }
    NotchCollapsedView *collapsed() const { return notch->rootView()->collapsedView(); }
    QImage grab() const
    {
        QImage image = notch->rootView()->grab().toImage();
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    bool findColour(const QImage &image, const QRect &area, const QColor &colour) const
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (Rendering::same(Rendering::opaque(image.pixelColor(x, y)), colour, 8))
                    return true;
        return false;
    }

private slots:
    void init()
    {
        f = std::make_unique<StoreFixture>();
        store = std::make_unique<AppStore>(f->environment());
        notch = std::make_unique<NotchController>(*store);
    }
    void cleanup()
    {
        notch.reset();
        store.reset();
        f.reset();
    }

    void glance_data()
    {
        QTest::addColumn<QList<AgentSession>>("active");
        QTest::addColumn<QList<AgentSession>>("all");
        QTest::addColumn<bool>("promptPending");
        QTest::addColumn<QString>("expected");
        const auto codexIdle = session("c", AgentKind::codex, SessionStatus::idle);
        const auto claudeWorking = session("w", AgentKind::claude, SessionStatus::working);
        const auto claudeNeeds = session("n", AgentKind::claude, SessionStatus::needsYou);
        const auto done = session("d", AgentKind::codex, SessionStatus::done);
        const int codex = int(AgentKind::codex), claude = int(AgentKind::claude);
        QTest::newRow("nothing") << QList<AgentSession>{} << QList<AgentSession>{} << false
                                 << "agent -1 working 0 attention 0 count 0 mark none ear 0";
        QTest::newRow("prompt only") << QList<AgentSession>{} << QList<AgentSession>{} << true
                                     << "agent -1 working 0 attention 1 count 0 mark attention ear 46";
        QTest::newRow("idle headline") << QList{codexIdle} << QList{codexIdle} << false
                                       << QString("agent %1 working 0 attention 0 count 0 mark dot ear 46").arg(codex);
        QTest::newRow("count while headline idle")
            << QList{codexIdle, claudeWorking} << QList{codexIdle, claudeWorking} << false
            << QString("agent %1 working 0 attention 0 count 1 mark count ear 46").arg(codex);
        QTest::newRow("needs-you headline with work going on")
            << QList{claudeNeeds, claudeWorking} << QList{claudeNeeds, claudeWorking} << false
            << QString("agent %1 working 0 attention 1 count 1 mark attention ear 46").arg(claude);
        QTest::newRow("done sessions are no headline")
            << QList{done, claudeWorking} << QList{done, claudeWorking} << false
            << QString("agent %1 working 1 attention 0 count 1 mark count ear 46").arg(claude);
        QTest::newRow("working but none active keeps the ears closed")
            << QList<AgentSession>{} << QList{claudeWorking} << false
            << "agent -1 working 0 attention 0 count 1 mark none ear 0";
    }
    void glance()
    {
        QFETCH(QList<AgentSession>, active);
        QFETCH(QList<AgentSession>, all);
        QFETCH(bool, promptPending);
        QFETCH(QString, expected);
        QCOMPARE(describe(NotchGlance::from(active, all, promptPending)), expected);
    }

    void collapsedLookOverTheStore_data()
    {
        QTest::addColumn<QStringList>("events"); // "id Event", or "id prompt"
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("spoken"); // what a screen reader reads for it
        QTest::newRow("no sessions") << QStringList{} << 210.0 << "none" << "No agents active";
        QTest::newRow("a prompt") << QStringList{"a prompt"} << 316.0 << "orange" << "needs you";
        QTest::newRow("working sessions") << QStringList{"a UserPromptSubmit", "b PreToolUse"} << 316.0 << "2"
                                          << "Claude working, 2 sessions working";
        QTest::newRow("idle headline") << QStringList{"a SessionStart"} << 316.0 << "blue" << "Claude, idle";
    }
    void collapsedLookOverTheStore()
    {
        QFETCH(QStringList, events);
        QFETCH(qreal, width);
        QFETCH(QString, mark);
        QFETCH(QString, spoken);
        for (const QString &e : events) {
            const QStringList parts = e.split(' ');
            if (parts[1] == "prompt")
                prompt(parts[0]);
            else
                event(parts[0], parts[1]);
        }
        QTRY_COMPARE(notch->model().hitRect().width(), width);
        const QRectF content = notch->model().hitRect();
        QTRY_COMPARE(notch->model().shownRect(), content); // the ears have sprung to their width
        QCOMPARE(content.height(), notch->model().notchSize().height());
        QCOMPARE(content.center().x(), 390.0);

        const QImage image = grab();
        const QRect rightEar = content.toAlignedRect().adjusted(int(content.width()) - 70, 0, 0, 0);
        QCOMPARE(collapsed()->findChild<AttentionMark *>()->isVisible(), mark == "orange");
        // The mark pulses: its full colour shows at the top of a beat.
        QTRY_COMPARE(findColour(grab(), rightEar, DS::orange()), mark == "orange");
        QCOMPARE(findColour(image, rightEar, DS::blue()), mark == "blue");
        QCOMPARE(collapsed()->glance().mark == NotchGlance::Mark::workingCount, mark == "2");
        if (mark == "2")
            QCOMPARE(collapsed()->glance().workingCount, 2);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(collapsed());
        QCOMPARE(read->role(), QAccessible::StaticText);
        QCOMPARE(read->text(QAccessible::Name), spoken);
        // The product name sits in the middle of the fallback tab.
        QVERIFY(!notch->model().hasNotch());
        const QRect middle = QRectF(content.center().x() - 30, 0, 60, content.height()).toRect();
        QVERIFY(findColour(image, middle, QColor(153, 153, 153)));
    }

    // The dots and the pulse keep time only while they are on screen.
    void animationsRunOnlyWhileShown()
    {
        event("a", "UserPromptSubmit");
        prompt("b");
        auto *dots = collapsed()->findChild<ActivityDots *>();
        auto *mark = collapsed()->findChild<AttentionMark *>();
        QTRY_VERIFY(dots->isVisible());
        QVERIFY(dots->isStepping());
        QVERIFY(mark->isPulsing());
        const int phase = dots->phase();
        QTRY_VERIFY(dots->phase() != phase);

        // The collapsed look fades out as the panel opens; gone, it keeps no time.
        notch->expand(std::nullopt, false);
        QTRY_VERIFY(!collapsed()->isVisible());
        QVERIFY(!dots->isStepping());
        QVERIFY(!mark->isPulsing());
        notch->collapse();
        QVERIFY(dots->isStepping());

        store->decide(store->permissions().first(), PermissionDecision::deny);
        QTRY_VERIFY(!mark->isVisible());
        QVERIFY(!mark->isPulsing());
    }

    // A step of the dots repaints the notch under the dots alone, and the
    // collapsed look draws no text for it (the count and the product name lie elsewhere).
    void dotStepRepaintsTheDotsAlone()
    {
        event("a", "UserPromptSubmit");
        event("b", "PreToolUse");
        auto *dots = collapsed()->findChild<ActivityDots *>();
        QTRY_VERIFY(dots->isVisible() && dots->isStepping());
        QTRY_COMPARE(notch->model().shownRect(), notch->model().hitRect()); // settled
        QCOMPARE(collapsed()->glance().mark, NotchGlance::Mark::workingCount);
        QVERIFY(!notch->model().hasNotch()); // the product name is written too
        QTest::qWait(300); // the first frames

        const QRect dotsRect(dots->pos(), dots->size());
        PaintWatch collapsedPaints(collapsed());
        PaintWatch rootPaints(notch->rootView());
        const int phase = dots->phase();
        QTRY_VERIFY_WITH_TIMEOUT(dots->phase() != phase, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(collapsedPaints.regions.size() >= 2, 30000);
        for (const QRegion &painted : std::as_const(collapsedPaints.regions))
            QVERIFY2((painted - dotsRect).isEmpty(), "the collapsed look repainted beyond the dots");
        const QRegion dotsOnRoot(QRect(dots->mapTo(notch->rootView(), QPoint()), dots->size()));
        for (const QRegion &painted : std::as_const(rootPaints.regions))
            QVERIFY2((painted - dotsOnRoot).isEmpty(), "the notch repainted beyond the dots");

        // What the collapsed look draws for the dots' square, and for all of it.
        TextCountingDevice forStep(collapsed()->size());
        collapsed()->render(&forStep, QPoint(), QRegion(dotsRect), {});
        QCOMPARE(forStep.texts(), 0);
        TextCountingDevice whole(collapsed()->size());
        collapsed()->render(&whole, QPoint(), QRegion(collapsed()->rect()), {});
        QCOMPARE(whole.texts(), 2); // the count and the product name
    }

    void clickOnCollapsedExpandsPinned()
    {
        NotchRootView *root = notch->rootView();
        QTRY_VERIFY(!notch->model().hitRect().isNull());
        QTest::mouseClick(root, Qt::LeftButton, {}, notch->model().hitRect().center().toPoint());
        QVERIFY(notch->isExpanded());
        QVERIFY(notch->isPinned());

        QTRY_COMPARE(notch->model().hitRect().width(), 660.0);
        const QRectF content = notch->model().hitRect();
        QCOMPARE(content.x(), 60.0);
        QVERIFY(content.height() > 200 && content.height() <= 600);
        QTest::mouseClick(root, Qt::LeftButton, {}, content.center().toPoint());
        QVERIFY(notch->isExpanded());

        notch->collapse();
        QTRY_COMPARE(notch->model().hitRect().width(), 210.0);
        QVERIFY(!notch->isPinned());
    }

    // The expanded look is built on the first expansion, and the tab's view is
    // built afresh for each tab chosen.
    void expandedLookIsBuiltWhenNeeded()
    {
        NotchRootView *root = notch->rootView();
        QVERIFY(!root->expandedView());
        notch->expand(NotchTab::usage, false);
        QVERIFY(root->expandedView());
        QPointer<QWidget> usage = root->expandedView()->tabView();
        notch->model().setTab(NotchTab::routes);
        QVERIFY(root->expandedView()->tabView() != usage);
        QTRY_VERIFY(!usage);
        notch->collapse();
        QTRY_VERIFY(!root->expandedView());
    }

    // A prompt opens the closed panel in turns of its own, each with one
    // part of the work: the turn that took the prompt builds nothing, the
    // next builds the open look unseen, and it opens (pinned, on Sessions)
    // after the look was filled and pictured. Open already, the panel goes
    // to Sessions at once.
    void aPromptOpensThePanelInTurnsOfItsOwn()
    {
        NotchRootView *root = notch->rootView();
        QVERIFY(root->isVisible());
        prompt("a");
        notch->expandForPrompt(NotchTab::sessions);
        QVERIFY(!root->expandedView());
        QVERIFY(!notch->isExpanded());
        // One turn: what was posted before it, not what it posts.
        QCoreApplication::sendPostedEvents();
        QVERIFY(root->expandedView());
        QVERIFY(!notch->isExpanded());
        for (int turn = 0; turn < 2; ++turn) {
            QCoreApplication::sendPostedEvents();
            QVERIFY2(!notch->isExpanded(), qPrintable(QString::number(turn)));
        }
        QCoreApplication::sendPostedEvents();
        QVERIFY(notch->isExpanded());
        QVERIFY(notch->isPinned());
        QCOMPARE(notch->tab(), NotchTab::sessions);

        notch->model().setTab(NotchTab::usage);
        notch->expandForPrompt(NotchTab::sessions);
        QCOMPARE(notch->tab(), NotchTab::sessions);
    }

    void panelWindow()
    {
        NotchPanel *panel = notch->panel();
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QString("Tarnwick notch"));
        QVERIFY(panel->windowFlags() & Qt::BypassWindowManagerHint);
        QVERIFY(panel->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(panel->size(), QSize(780, 600));
        // Offscreen there is no pointer to follow.
        QVERIFY(!notch->pointerWatcher()->isActive());
    }
};

QTEST_MAIN(NotchRootViewTest)
#include "tst_notchrootview.moc"
