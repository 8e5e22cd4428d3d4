#include "notch/notchcontroller.h"
#include "notch/notchexpandedview.h"
#include "notch/notchheader.h"
#include "notch/notchrootview.h"
#include "notch/notchtabbar.h"
#include "notch/sessions/permissioncard.h"
#include "notch/snapshotfade.h"
#include "notch/tabicon.h"
#include "theme/focusring.h"
#include "theme/armingguard.h"
#include "notchfixture.h"
#include "theme/rendering.h"

#include <QScopeGuard>
#include <QWindow>

#include <algorithm>
#include <QtTest>

// The open notch: header, the selected tab's view and the tab bar stacked,
// faded in from a snapshot.
class NotchExpandedTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<NotchFixture> fixture;
    NotchController *notch = nullptr;

private slots:
    void init()
    {
        fixture = std::make_unique<NotchFixture>();
        notch = fixture->notch.get();
    }
    void cleanup() { fixture.reset(); }

    void stackedAndFadedIn()
    {
        NotchRootView *root = notch->rootView();
        notch->expand(NotchTab::servers, false);
        NotchExpandedView *expanded = root->expandedView();
        QVERIFY(expanded);
        // The live content waits behind its snapshot, which starts clear.
        auto *fade = root->findChild<SnapshotFade *>();
        QVERIFY(fade);
        QVERIFY(!expanded->isVisible());
        QCOMPARE(fade->geometry(), expanded->geometry());
        QCOMPARE(fade->opacity(), 0.0);
        QTRY_VERIFY(fade->opacity() > 0);
        QTRY_VERIFY(expanded->isVisible());
        QTRY_VERIFY(!root->findChild<SnapshotFade *>());
        // The tab bar rides the frame's lower edge until the frame settles.
        QTRY_COMPARE(notch->model().shownRect(), notch->model().hitRect());

        auto *header = expanded->findChild<NotchHeader *>();
        auto *bar = expanded->findChild<NotchTabBar *>();
        QWidget *tab = expanded->tabView();
        QVERIFY(header && bar && tab);
        QCOMPARE(header->title(), QString("Servers"));
        // Header, tab and bar from top to bottom, 10 apart; the bar centred
        // and 12 above the bottom.
        QCOMPARE(tab->geometry().top() - header->geometry().bottom() - 1, 10);
        QCOMPARE(bar->geometry().top() - tab->geometry().bottom() - 1, 10);
        QCOMPARE(expanded->height() - bar->geometry().bottom() - 1, 12);
        QCOMPARE(bar->geometry().center().x(), expanded->rect().center().x());
        QCOMPARE(header->geometry().left(), 14);
        QCOMPARE(header->width(), 640 - 28);

        // A new tab view, no new fade.
        QPointer<QWidget> old = tab;
        notch->model().setTab(NotchTab::usage);
        QVERIFY(expanded->tabView() != old);
        QVERIFY(!root->findChild<SnapshotFade *>());
        QCOMPARE(header->title(), QString("Usage"));
    }

    // Closing during the fade leaves nothing behind, and the next opening
    // builds and fades a fresh look.
    void closedWhileFading()
    {
        NotchRootView *root = notch->rootView();
        notch->expand(std::nullopt, false);
        QPointer<SnapshotFade> fade = root->findChild<SnapshotFade *>();
        QPointer<NotchExpandedView> first = root->expandedView();
        QVERIFY(fade);
        notch->collapse();
        QTRY_VERIFY(!fade);
        QTRY_VERIFY(!first);
        notch->expand(std::nullopt, false);
        QVERIFY(root->expandedView());
        QVERIFY(root->findChild<SnapshotFade *>());
        QTRY_VERIFY(root->expandedView()->isVisible());
    }

    // Closing a settled open look hides it at once and fades a picture of
    // it out while the frame closes.
    void settledLookFadesOutOnClosing()
    {
        NotchRootView *root = notch->rootView();
        notch->expand(NotchTab::servers, false);
        QPointer<NotchExpandedView> expanded = root->expandedView();
        QVERIFY(expanded);
        QTRY_VERIFY(!root->findChild<SnapshotFade *>());
        QVERIFY(expanded->isVisible());

        notch->collapse();
        QVERIFY(!expanded || !expanded->isVisible());
        auto *fadeOut = root->findChild<SnapshotFade *>();
        QVERIFY(fadeOut);
        QCOMPARE(fadeOut->opacity(), 1.0);
        QTRY_VERIFY(!expanded);
        QTRY_VERIFY(!root->findChild<SnapshotFade *>());
    }

    // The panel opens by itself on a prompt while the pointer rests where
    // its buttons come: a click on the picture that fades in ends the fade
    // but answers nothing (the card has not been in sight yet); the arming
    // time after the first frame that shows the live card, a click answers.
    void aClickWhileFadingAnswersNothing()
    {
        qint64 now = 1000;
        ArmingGuard::setClock([&now] { return now; });
        const auto restoreClock = qScopeGuard([] { ArmingGuard::setClock({}); });
        std::optional<PermissionDecision> answer;
        fixture->store->handlePermission(
            QJsonObject{{"session_id", "s1"}, {"cwd", "/src/web"}, {"tool_name", "Bash"},
                        {"hook_event_name", "PermissionRequest"}, {"tool_input", QJsonObject{{"command", "ls"}}}},
            [&](std::optional<PermissionDecision> decision) { answer = decision; });
        NotchRootView *root = notch->rootView();
        notch->expand(NotchTab::sessions, false);
        QPointer<SnapshotFade> fade = root->findChild<SnapshotFade *>();
        QVERIFY(fade);
        // Once the snapshot shows, the hidden live look has its final layout.
        QTRY_VERIFY(fade->opacity() > 0);
        auto *card = root->expandedView()->findChild<PermissionCard *>();
        QVERIFY(card);
        QVERIFY2(!card->armingGuard()->shownSince(), "a picture of the card counted as a frame");
        QWidget *deny = card->answerButton(PermissionDecision::deny);
        QWidget *window = root->window();
        const QPoint at = deny->mapTo(window, deny->rect().center());
        // The looks show only inside the opening outline: the button can be
        // clicked once the outline has reached it.
        const auto reached = [&] {
            QWidget *under = window->childAt(at);
            return under && under != root && under != window;
        };
        QTRY_VERIFY_WITH_TIMEOUT(reached(), 60000);

        now += 5000;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(answer, std::nullopt);
        QVERIFY(!fade || !fade->isRunning());
        QVERIFY(root->expandedView()->isVisible());

        // The frame settles; a frame shows the card where it stays.
        QTRY_COMPARE_WITH_TIMEOUT(notch->model().shownRect(), notch->model().hitRect(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(card->armingGuard()->shownSince(), 60000);
        window->repaint();
        const qint64 shownAt = *card->armingGuard()->shownSince();
        now = shownAt + 100;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, deny->mapTo(window, deny->rect().center()));
        QCOMPARE(answer, std::nullopt);
        now = shownAt + 600;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, deny->mapTo(window, deny->rect().center()));
        QCOMPARE(answer, std::optional(PermissionDecision::deny));
    }

    // "Show Notch Panel" puts the focus, with its ring, on the first card
    // waiting for an answer (the panel opens on Sessions for it), else on
    // the selected tab's button.
    void showNotchPanelFocusesTheFirstWaitingCard_data()
    {
        QTest::addColumn<int>("prompts");
        QTest::newRow("two prompts") << 2;
        QTest::newRow("none") << 0;
    }
    void showNotchPanelFocusesTheFirstWaitingCard()
    {
        QFETCH(int, prompts);
        for (int i = 0; i < prompts; ++i) {
            fixture->store->handlePermission(
                QJsonObject{{"session_id", QString("s%1").arg(i)}, {"cwd", "/src/web"}, {"tool_name", "Bash"},
                            {"hook_event_name", "PermissionRequest"},
                            {"tool_input", QJsonObject{{"command", QString("make step-%1").arg(i)}}}},
                [](std::optional<PermissionDecision>) {});
        }
        notch->model().setTab(NotchTab::usage);
        FocusRing::setKeyboardMode(false);
        notch->showForKeyboard();
        NotchRootView *root = notch->rootView();
        QTRY_VERIFY_WITH_TIMEOUT(!root->findChild<SnapshotFade *>(), 60000);
        NotchExpandedView *expanded = root->expandedView();
        QVERIFY(expanded);
        QWidget *expected = nullptr;
        if (prompts) {
            QCOMPARE(notch->tab(), NotchTab::sessions);
            QTRY_COMPARE(expanded->findChildren<PermissionCard *>().size(), prompts);
            expected = expanded->findChildren<PermissionCard *>().first();
            for (PermissionCard *card : expanded->findChildren<PermissionCard *>()) {
                if (card->y() < expected->y())
                    expected = card;
            }
        } else {
            QCOMPARE(notch->tab(), NotchTab::usage);
            expected = expanded->findChild<NotchTabBar *>()->tabButton(NotchTab::usage);
        }
        QTRY_COMPARE(root->window()->focusWidget(), expected);
        QVERIFY(FocusRing::keyboardMode());
    }

    // Tabs typed while the panel still fades in after "Show Notch Panel" are
    // not lost: the live look shows at the first key, its first card takes
    // the focus, and the Tabs go on from there.
    void tabsTypedWhileThePanelFadesInAreKept()
    {
        for (int i = 0; i < 2; ++i) {
            fixture->store->handlePermission(
                QJsonObject{{"session_id", QString("s%1").arg(i)}, {"cwd", "/src/web"}, {"tool_name", "Bash"},
                            {"hook_event_name", "PermissionRequest"},
                            {"tool_input", QJsonObject{{"command", QString("make step-%1").arg(i)}}}},
                [](std::optional<PermissionDecision>) {});
        }
        notch->showForKeyboard();
        NotchRootView *root = notch->rootView();
        QVERIFY(root->findChild<SnapshotFade *>());
        QWindow *window = root->window()->windowHandle();
        QVERIFY(window);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        NotchExpandedView *expanded = root->expandedView();
        QVERIFY(expanded && expanded->isVisible());
        QList<PermissionCard *> cards = expanded->findChildren<PermissionCard *>();
        QCOMPARE(cards.size(), 2);
        std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        // The first card as a whole, then its four stops: the second card's Deny.
        QCOMPARE(root->window()->focusWidget(), cards[1]->answerButton(PermissionDecision::deny));
    }

    // Each opening of the panel shows the card anew: closed and opened
    // again, it is disarmed for the arming time from the frame that shows it.
    void anOpeningShowsTheCardAnew()
    {
        qint64 now = 1000;
        ArmingGuard::setClock([&now] { return now; });
        const auto restoreClock = qScopeGuard([] { ArmingGuard::setClock({}); });
        fixture->store->handlePermission(
            QJsonObject{{"session_id", "s1"}, {"cwd", "/src/web"}, {"tool_name", "Bash"},
                        {"hook_event_name", "PermissionRequest"}, {"tool_input", QJsonObject{{"command", "ls"}}}},
            [](std::optional<PermissionDecision>) {});
        NotchRootView *root = notch->rootView();
        for (int opening = 0; opening < 2; ++opening) {
            notch->expand(NotchTab::sessions, false);
            QTRY_VERIFY_WITH_TIMEOUT(!root->findChild<SnapshotFade *>(), 60000);
            auto *card = root->expandedView()->findChild<PermissionCard *>();
            QVERIFY(card);
            QTRY_VERIFY_WITH_TIMEOUT(card->armingGuard()->shownSince() == now, 60000);
            QVERIFY(!card->armingGuard()->isArmed());
            now += 5000;
            QVERIFY(card->mayAnswer());
            notch->collapse();
            QTRY_VERIFY_WITH_TIMEOUT(!root->findChild<SnapshotFade *>(), 60000);
            now += 5000;
        }
    }
};

QTEST_MAIN(NotchExpandedTest)
#include "tst_notchexpanded.moc"
