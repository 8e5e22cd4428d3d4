/*
 * Works the settings page in a shown window over a store with a fixture home, and checks what each
 * control leaves in the store, in the files and on the page. SettingsFixture ties these together:
 * it sets the port, makes the store, and show() then builds the page, whose widgets the tests look
 * up by the text a user reads. Number and text helpers are also called directly, without a page.
 * Hook changes and the saving of settings finish after the click that began them, so those results
 * are waited for. The default locale is shared by the whole process, so tests that depend on it
 * set it themselves.
 */
#include "dashboard/settings/settingsnumber.h"
#include "dashboard/settings/hookscard.h"
#include "dashboard/settings/ruleslist.h"
#include "dashboard/settings/notificationscard.h"
#include "dashboard/settings/settingspage.h"
#include "dashboard/settings/updatescard.h"
#include "platform/loginitem.h"
#include "services/hookinstaller.h"
#include "store/settingstexts.h"
#include "support/storefixture.h"
#include "support/recordingdesktopactions.h"
#include "theme/capsulelabel.h"
#include "theme/elidedlabel.h"
#include "theme/errorline.h"
#include "theme/previewlabel.h"
#include "theme/styledbutton.h"
#include "theme/titledcard.h"
#include "theme/toggleswitch.h"
#include "theme/windowedrows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpServer>
#include <QToolButton>

#include <QtTest>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

// A store on a fixture home whose hook listener runs on a free port, and the
// settings page over it in a shown window.
struct SettingsFixture
{
    StoreFixture base;
    quint16 port = StoreFixture::freePort();
    std::unique_ptr<AppStore> store;
    RecordingDesktopActions desktop;
    // Built on the store and the desktop, and therefore declared after them: members are destroyed
    // in reverse order, so the page goes first.
    std::unique_ptr<SettingsPage> page;

    // Pass false where the listener plays no part, or where a test must occupy the port before the
    // listener tries it.
    explicit SettingsFixture(bool startListener = true)
    {
        // The port has to be set before environment() is handed to the store, or the listener
        // would not use the one picked for this fixture.
        base.useHookPort(port);
        store = std::make_unique<AppStore>(base.environment());
        if (startListener) {
            // A hook button ignores clicks while an operation runs, so the constructor waits until
            // the store is idle again. A time-out is not reported here; the test's own checks
            // would then fail.
            store->startHookServer();
            // The look at out-of-date hooks that starting the listener makes.
            (void)QTest::qWaitFor([this] { return store->hookOperation() == HookOperation::none; }, 30000);
        }
    }

    // Another call replaces the page, and the reference returned earlier then dangles.
    SettingsPage &show()
    {
        page = std::make_unique<SettingsPage>(*store, desktop);
        page->resize(1200, 1400);
        page->show();
        return *page;
    }

    // Finds the first widget of a type by its text, or a line edit by its accessible name, because
    // its text is the value being edited. Hidden widgets are found too, which is why callers ask
    // isVisible() themselves. Returns null when nothing matches.
    template<class T>
    T *named(const QString &text) const
    {
        for (T *widget : page->findChildren<T *>()) {
            if constexpr (std::is_same_v<T, QLineEdit>) {
                if (widget->accessibleName() == text)
                    return widget;
            } else if (widget->text() == text) {
                return widget;
            }
        }
        return nullptr;
    }

    // Gives the text of the first capsule in the card with this title, such as "Connected". A
    // missing card and a card without a capsule both give an empty string.
    QString cardTrailing(const QString &title) const
    {
        for (TitledCard *card : page->findChildren<TitledCard *>()) {
            if (card->title() == title) {
                const auto capsules = card->findChildren<CapsuleLabel *>();
                return capsules.isEmpty() ? QString() : capsules.first()->text();
            }
        }
        return {};
    }

    // The whole text has to match. isVisible() is false as well for a label whose parent is
    // hidden, so texts of hidden cards do not count.
    bool visibleText(const QString &text) const
    {
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    }

    // Reads the file again on each call, so it can be polled. A missing or invalid file gives an
    // empty object.
    QJsonObject claudeSettings() const
    {
        return QJsonDocument::fromJson(base.readHomeFile(".claude/settings.json")).object();
    }

    // setText() does not emit editingFinished(), and it is that signal which makes the page take
    // the value, so it is sent by hand.
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->setText(text);
        emit field->editingFinished();
    }
};

// Walks the file's nesting: each event holds an array of groups, each group an array of hooks with
// a command. isOurs() adds 1 or 0, so hooks of the user's own are passed over. Missing keys turn
// into empty objects and arrays and count as 0.
int countOurHooks(const QJsonObject &settings)
{
    int count = 0;
    const QJsonObject hooks = settings.value("hooks").toObject();
    for (const QJsonValue &event : hooks)
        for (const QJsonValue &group : event.toArray())
            for (const QJsonValue &hook : group.toObject().value("hooks").toArray())
                count += HookInstaller::isOurs(hook.toObject().value("command").toString());
    return count;
}

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT
private slots:
    void numberParsing_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        // Looked at only when the text parses; the 0.0 of the other cases is a filler.
        QTest::addColumn<double>("value");
        QTest::newRow("letters") << "en_US" << "abc" << false << 0.0;
        QTest::newRow("empty") << "en_US" << "" << false << 0.0;
        QTest::newRow("inf") << "en_US" << "inf" << false << 0.0;
        QTest::newRow("nan") << "en_US" << "nan" << false << 0.0;
        // Parsing does not judge the range. A negative number is a valid number, and the field
        // brings it up to 0 afterwards.
        QTest::newRow("negative") << "en_US" << "-5" << true << -5.0;
        QTest::newRow("grouped en_US") << "en_US" << "1,000" << true << 1000.0;
        // The comma is a decimal mark here and a group mark in the case before, so the same
        // character gives 1.5 or 1000 depending on the locale.
        QTest::newRow("comma decimal de_DE") << "de_DE" << "1,5" << true << 1.5;
        QTest::newRow("grouped de_DE") << "de_DE" << "1.000,25" << true << 1000.25;
    }
    void numberParsing()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(double, value);
        const auto parsed = SettingsNumber::parse(text, QLocale(locale));
        QCOMPARE(parsed.has_value(), parses);
        if (parses)
            QCOMPARE(*parsed, value);
    }

    void numberFormatRoundTrips()
    {
        for (const char *name : {"en_US", "de_DE"}) {
            const QLocale locale(name);
            // A field shows format()'s text and parses it again after the next edit, so a value
            // that did not survive the round trip would change without being typed. 1e15 is the
            // largest number the budget field accepts.
            for (double value : {0.0, 1.5, 120.0, 5e8, 1e15})
                QCOMPARE(SettingsNumber::parse(SettingsNumber::format(value, locale), locale), value);
        }
        QCOMPARE(SettingsNumber::format(5e8, QLocale("en_US")), QString("500,000,000"));
    }

    // What the field leaves in the store and in settings.json, and what it shows after.
    void numberFieldsStoreWhatSurvivesARestart_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("says");
        const QString budgetRange = "Monthly budget ($): enter a number from 0 to 1,000,000,000,000,000";
        // Text that is no number leaves the value from before in place: 200 for the budget, 120
        // for the session target. The message then names the range.
        QTest::newRow("letters") << "Monthly budget ($)" << "abc" << 200.0 << budgetRange;
        QTest::newRow("emptied") << "Monthly budget ($)" << "" << 200.0 << budgetRange;
        QTest::newRow("inf") << "Monthly budget ($)" << "inf" << 200.0 << budgetRange;
        QTest::newRow("nan") << "Monthly session target" << "nan" << 120.0
                             << "Monthly session target: enter a number from 0 to 1,000,000,000,000,000";
        // A number outside the range is not refused but moved to the nearest bound, -5 to 0 and
        // 150 to 100, and the message says so.
        QTest::newRow("negative") << "Monthly budget ($)" << "-5" << 0.0
                                  << "Monthly budget ($): set to 0, the smallest allowed";
        QTest::newRow("warning above 100") << "Limit warning (%)" << "150" << 100.0
                                           << "Limit warning (%): set to 100, the largest allowed";
        QTest::newRow("grouped") << "Claude 5h token limit (0 = auto)" << "1,000" << 1000.0 << "";
        QTest::newRow("minutes") << "Keep finished sessions visible (minutes)" << "45" << 45.0 << "";
    }
    void numberFieldsStoreWhatSurvivesARestart()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, says);
        // The page parses, formats and words its messages with the default locale, so it has to be
        // set before the page is built.
        QLocale::setDefault(QLocale("en_US"));
        SettingsFixture f(false);
        f.show();
        QLineEdit *edit = f.named<QLineEdit>(field);
        QVERIFY(edit);
        f.type(edit, typed);
        const AppSettings &s = f.store->settings();
        // Picks the setting that belongs to the field by the start of its name. Anything unlisted
        // falls through to the minutes, so a case for another field needs its own branch here.
        const double value = field.startsWith("Monthly budget")  ? s.monthlyBudget
            : field.startsWith("Monthly session")                 ? s.monthlySessionTarget
            : field.startsWith("Limit warning")                   ? s.limitWarningPercent
            : field.startsWith("Claude 5h")                       ? s.claudeFiveHourTokenLimit
                                                                  : s.activeWindowMinutes;
        QCOMPARE(value, stored);
        QCOMPARE(edit->text(), SettingsNumber::format(stored));
        // There may be no error line at all, which counts the same as an empty message.
        const auto *line = f.page->findChild<ErrorLine *>();
        QCOMPARE(line ? line->error() : QString(), says);
        // The store has the value at once and the file follows later. Comparing the whole settings
        // also shows that the corrected number was saved, not the typed one.
        QTRY_COMPARE(Storage::load<AppSettings>("settings.json"), std::optional(f.store->settings()));
    }

    // A huge value is clamped to the largest the store accepts and shown
    // whole, grouped, from its first digit: never only its last digits.
    void hugeValueShowsWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1e15 en_US") << "en_US" << "1e15" << "1,000,000,000,000,000";
        // 1e20 lies above the limit of 1e15, so it ends as the same sixteen digits as the case
        // before.
        QTest::newRow("1e20, clamped, en_US") << "en_US" << "1e20" << "1,000,000,000,000,000";
        QTest::newRow("1e15 de_DE") << "de_DE" << "1e15" << "1.000.000.000.000.000";
        QTest::newRow("long fraction en_US") << "en_US" << "999999999999999.9" << "999,999,999,999,999.9";
        QTest::newRow("small stays narrow") << "en_US" << "250" << "250";
    }
    void hugeValueShowsWhole()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        SettingsFixture f(false);
        f.show();
        QLineEdit *edit = f.named<QLineEdit>("Monthly budget ($)");
        QVERIFY(edit);
        const int narrow = edit->width();
        f.type(edit, typed);
        // Put back before the text is compared, because a failing QCOMPARE leaves the function at
        // once and the German locale would carry over into later tests.
        QLocale::setDefault(QLocale("en_US"));
        QCOMPARE(edit->text(), shown);
        QTRY_VERIFY(edit->width() >= narrow);
        // Both ends of the text lie inside the field at once: from the left
        // inner edge the first position, from the right the last.
        const QRect inner = edit->contentsRect();
        const int middle = inner.center().y();
        QCOMPARE(edit->cursorPositionAt(QPoint(inner.left() + 1, middle)), 0);
        QCOMPARE(edit->cursorPositionAt(QPoint(inner.right() - 1, middle)), shown.size());
        // Moves the cursor to the end without selecting. A field too narrow for its text would now
        // scroll, and its left edge would no longer give position 0.
        edit->end(false);
        QCOMPARE(edit->cursorPositionAt(QPoint(inner.left() + 1, middle)), 0);
        // Only "250" is this short. It must not make the field any wider than it was.
        if (shown.size() <= 3)
            QCOMPARE(edit->width(), narrow);
    }

    void germanCommaIsADecimalMark()
    {
        QLocale::setDefault(QLocale("de_DE"));
        SettingsFixture f(false);
        f.show();
        // The text has to arrive as 1.5, not as 15 and not as an error.
        f.type(f.named<QLineEdit>("Monthly budget ($)"), "1,5");
        QCOMPARE(f.store->settings().monthlyBudget, 1.5);
        QLocale::setDefault(QLocale("en_US"));
    }

    void connectWritesHooksAndKeepsOtherKeys()
    {
        SettingsFixture f;
        QTRY_VERIFY(f.store->hookServerRunning());
        // Keys that connecting has no business with: a string, a nested list and a number with a
        // trailing zero.
        const QByteArray original = "{\"model\": \"opus\", \"permissions\": {\"allow\": [\"Bash(ls)\"]}, \"n\": 1.50}";
        f.base.env.writeHomeFile(".claude/settings.json", original);
        f.show();
        QCOMPARE(f.cardTrailing("Claude Code hooks"), QString("Not connected"));
        QVERIFY(f.visibleText("Listener running"));
        // The button exists from the start and is only hidden, so named() finds it here.
        QVERIFY(!f.named<StyledButton>("Disconnect")->isVisible());

        f.named<StyledButton>("Connect hooks")->click();
        QTRY_COMPARE(f.cardTrailing("Claude Code hooks"), QString("Connected"));
        QVERIFY(!f.page->hookError());
        const QJsonObject written = f.claudeSettings();
        // Connecting adds nine hooks. The checks after it make sure that the keys beside them were
        // kept.
        QCOMPARE(countOurHooks(written), 9);
        QCOMPARE(written.value("model").toString(), QString("opus"));
        QCOMPARE(written.value("permissions").toObject().value("allow").toArray().size(), 1);
        QCOMPARE(QFile(HookInstaller::backupPath()).exists(), true);
        // Connecting gives the same button a new text, so it is looked up by that one.
        QTRY_VERIFY(f.named<StyledButton>("Reinstall"));
        QVERIFY(f.named<StyledButton>("Disconnect")->isVisible());

        f.named<StyledButton>("Disconnect")->click();
        // Disconnecting takes out only our hooks from the file, and leaves the listener running.
        QTRY_COMPARE(countOurHooks(f.claudeSettings()), 0);
        QCOMPARE(f.claudeSettings().value("model").toString(), QString("opus"));
        QTRY_COMPARE(f.cardTrailing("Claude Code hooks"), QString("Not connected"));
        QVERIFY(f.store->hookServerRunning());
        QVERIFY(f.visibleText("Listener running"));
    }

    // The file is written off the GUI thread: meanwhile the card says what
    // runs and its buttons take no clicks, though they stay enabled so the
    // focus stays on them; then it shows the outcome. The focus on Disconnect,
    // which goes, moves to the card's other button.
    void cardShowsTheChangeRunningThenItsOutcome()
    {
        SettingsFixture f;
        QTRY_VERIFY(f.store->hookServerRunning());
        f.base.env.writeHomeFile(".claude/settings.json", "{}");
        f.show();
        // Two gates between the test and the writing thread: the thread opens "inside" when it is
        // about to replace the file, then waits at "goOn" until the test lets it continue.
        QSemaphore inside, goOn;
        std::atomic<int> replaces = 0;
        // Called off the GUI thread, which is why the counter is atomic.
        HookInstaller::setBeforeReplaceForTesting([&] {
            ++replaces;
            inside.release();
            goOn.acquire();
        });
        // Runs on early returns too, and before the semaphores are destroyed, as it is declared
        // after them. It first lets a held thread go, then waits until the store is idle, and only
        // then takes away the callback, which refers to these locals.
        auto unhold = qScopeGuard([&] {
            goOn.release(100);
            (void)QTest::qWaitFor([&] { return f.store->hookOperation() == HookOperation::none; }, 60000);
            HookInstaller::setBeforeReplaceForTesting({});
        });

        StyledButton *connectButton = f.named<StyledButton>("Connect hooks");
        connectButton->click();
        // Blocks the GUI thread without handling events. That works because the file is written in
        // another thread, and it guarantees that the change is still under way during the checks
        // below.
        QVERIFY(inside.tryAcquire(1, 30000));
        QTRY_COMPARE(connectButton->text(), QString("Connecting\u2026"));
        QVERIFY(connectButton->isEnabled());
        // The capsule keeps the old state until the outcome is known; only the button's text tells
        // of the change.
        QCOMPARE(f.cardTrailing("Claude Code hooks"), QString("Not connected"));
        QTest::mouseClick(connectButton, Qt::LeftButton); // a second click meanwhile
        connectButton->click();
        goOn.release();
        QTRY_COMPARE(f.cardTrailing("Claude Code hooks"), QString("Connected"));
        QTRY_COMPARE(connectButton->text(), QString("Reinstall"));
        QVERIFY(connectButton->isEnabled());
        QVERIFY(!f.page->hookError());
        // Three clicks, but one replacement of the file: those made meanwhile were dropped, not
        // queued.
        QCOMPARE(replaces.load(), 1);
        QCOMPARE(countOurHooks(f.claudeSettings()), 9);

        StyledButton *disconnect = f.named<StyledButton>("Disconnect");
        // The focus has to be on the button that will disappear, or the later check of where it
        // goes would show nothing.
        disconnect->setFocus(Qt::TabFocusReason);
        disconnect->click();
        QVERIFY(inside.tryAcquire(1, 30000));
        QTRY_COMPARE(disconnect->text(), QString("Disconnecting\u2026"));
        QVERIFY(disconnect->isEnabled() && connectButton->isEnabled());
        disconnect->click(); // ignored meanwhile
        connectButton->click();
        // The window's focusWidget() is asked rather than hasFocus(), since it gives an answer
        // even when the window is not the active one.
        QCOMPARE(disconnect->window()->focusWidget(), disconnect);
        goOn.release();
        QTRY_COMPARE(f.cardTrailing("Claude Code hooks"), QString("Not connected"));
        QTRY_VERIFY(!disconnect->isVisible());
        QCOMPARE(connectButton->text(), QString("Connect hooks"));
        QCOMPARE(connectButton->window()->focusWidget(), connectButton);
        // One for connecting and one for disconnecting; the two ignored clicks added none.
        QCOMPARE(replaces.load(), 2);
        QCOMPARE(countOurHooks(f.claudeSettings()), 0);
    }

    void hookErrorsAreShownAndTheFileKept_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Left empty where the wording is not pinned down; any message that is not empty will do
        // then.
        QTest::addColumn<QString>("error");
        // Valid JSON, but with an array on top, so it has no place for the hooks key.
        QTest::newRow("array") << QByteArray("[]") << "settings.json is not a JSON object";
        QTest::newRow("invalid") << QByteArray("{\"a\": ") << QString();
    }
    void hookErrorsAreShownAndTheFileKept()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, error);
        SettingsFixture f;
        QTRY_VERIFY(f.store->hookServerRunning());
        f.base.env.writeHomeFile(".claude/settings.json", contents);
        f.show();
        f.named<StyledButton>("Connect hooks")->click();
        QTRY_VERIFY(f.page->hookError());
        if (!error.isEmpty())
            QCOMPARE(*f.page->hookError(), error);
        else
            QVERIFY(!f.page->hookError()->isEmpty());
        QVERIFY(f.visibleText(*f.page->hookError()));
        // Compared byte for byte: a file that could not be understood must not be rewritten, not
        // even with the same meaning.
        QCOMPARE(f.base.readHomeFile(".claude/settings.json"), contents);
        QVERIFY(!f.store->hooksInstalled());
        QCOMPARE(f.cardTrailing("Claude Code hooks"), QString("Not connected"));

        // Disconnect from a broken file reports too, and leaves it alone.
        f.store->setHooksInstalled(true);
        QTRY_VERIFY(f.named<StyledButton>("Disconnect")->isVisible());
        // Clears the message left by the failed connect, so that the wait below can only end with
        // a new one.
        f.page->findChild<HooksCard *>()->setError(std::nullopt);
        f.named<StyledButton>("Disconnect")->click();
        QTRY_VERIFY(f.page->hookError());
        QCOMPARE(f.store->hookOperation(), HookOperation::none);
        // A failed disconnect leaves the state as it was, so the store still counts the hooks as
        // installed.
        QVERIFY(f.store->hooksInstalled());
        QCOMPARE(f.base.readHomeFile(".claude/settings.json"), contents);
    }

    void portInUseShowsRetryUntilFreed()
    {
        QTcpServer blocker;
        // Made without a listener, because the blocker has to take the port first.
        SettingsFixture f(false);
        QVERIFY(blocker.listen(QHostAddress::LocalHost, f.port));
        f.store->startHookServer();
        QTRY_VERIFY(f.store->hookServerError().has_value());
        f.show();
        // The card shows the store's own error and adds what it means for the user, so the
        // expected text is put together from both.
        const QString expected = *f.store->hookServerError()
            + ". Live tools and permission prompts won't work until this is fixed.";
        QTRY_VERIFY(f.visibleText(expected));
        QVERIFY(f.visibleText("Listener not running"));

        blocker.close();
        // The store's retry runs after the port was freed; the error then goes and the status line
        // changes.
        f.named<StyledButton>("Retry")->click();
        QTRY_VERIFY(f.store->hookServerRunning());
        QTRY_VERIFY(!f.visibleText(expected));
        QTRY_VERIFY(f.visibleText("Listener running"));
    }

    // On a narrow page the listener's error wraps to more lines than its
    // label's hint guessed; no wrapped text of the card is squeezed for it.
    void hooksCardTextsShowWholeBesideListenerError_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("800, listener error") << 800 << true;
        QTest::newRow("800, listener running") << 800 << false;
        QTest::newRow("1200, listener error") << 1200 << true;
    }
    void hooksCardTextsShowWholeBesideListenerError()
    {
        QFETCH(int, width);
        QFETCH(bool, blocked);
        QTcpServer blocker;
        SettingsFixture f(false);
        if (blocked)
            QVERIFY(blocker.listen(QHostAddress::LocalHost, f.port));
        f.store->startHookServer();
        if (blocked)
            QTRY_VERIFY(f.store->hookServerError().has_value());
        else
            QTRY_VERIFY(f.store->hookServerRunning());
        f.show();
        f.page->resize(width, 1400);
        const QString explanation = SettingsTexts::hooksExplanation(f.port);
        QTRY_VERIFY(f.visibleText(explanation));
        QCOMPARE(f.visibleText("Listener not running"), blocked);
        // Handling a resize can post further layout requests, so a few rounds are run before
        // anything is measured.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        HooksCard *card = f.page->findChild<HooksCard *>();
        QVERIFY(card);
        int wrapped = 0;
        for (QLabel *label : card->findChildren<QLabel *>()) {
            // Hidden, empty and single-line labels have no wrapped height to check and are passed
            // over.
            if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty())
                continue;
            ++wrapped;
            // Asks for the height at the width the label really got, as a narrower label needs
            // more lines.
            const int needed = label->heightForWidth(label->width());
            QVERIFY2(label->height() >= needed, qPrintable(QStringLiteral("\"%1\" %2 of %3 px high at %4 px")
                                                               .arg(label->text().left(30))
                                                               .arg(label->height())
                                                               .arg(needed)
                                                               .arg(label->width())));
            const QRect inCard(label->mapTo(card, QPoint()), label->size());
            QVERIFY(card->rect().contains(inCard));
        }
        // The explanation is one wrapped text and the listener's error the second. The count also
        // keeps the loop from passing because it found no label at all.
        QCOMPARE(wrapped, blocked ? 2 : 1);
    }

    // Cards that share a row are equally wide, however much more one's
    // contents ask for, unless the page is too narrow for one's minimum.
    void cardsSharingARowAreEquallyWide_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 800;
        QTest::newRow("minimum window") << 860;
        QTest::newRow("wide") << 1380;
    }
    void cardsSharingARowAreEquallyWide()
    {
        QFETCH(int, width);
        SettingsFixture f;
        f.show();
        f.page->resize(width, 1400);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Visible cards are grouped by their top edge in the page's coordinates: two cards under
        // the same key stand side by side.
        QMap<int, QList<TitledCard *>> rows;
        for (TitledCard *card : f.page->findChildren<TitledCard *>())
            if (card->isVisible())
                rows[card->mapTo(f.page.get(), QPoint()).y()].append(card);
        int pairs = 0;
        for (const QList<TitledCard *> &row : std::as_const(rows)) {
            if (row.size() != 2)
                continue;
            ++pairs;
            // Never narrower than its minimum; equal whenever both minimums allow it.
            const int share = (row[0]->width() + row[1]->width()) / 2;
            for (TitledCard *card : row)
                QVERIFY(card->width() >= card->minimumSizeHint().width());
            // If two cards have 760 px together, the share is 380. Minimums of 300 and 350 then
            // demand equal widths, give or take a pixel, while 300 and 420 let the second card be
            // the wider one.
            if (row[0]->minimumSizeHint().width() <= share && row[1]->minimumSizeHint().width() <= share)
                QVERIFY2(qAbs(row[0]->width() - row[1]->width()) <= 1,
                         qPrintable(QStringLiteral("\"%1\" %2 px beside \"%3\" %4 px")
                                        .arg(row[0]->title())
                                        .arg(row[0]->width())
                                        .arg(row[1]->title())
                                        .arg(row[1]->width())));
            // The first card's right edge may touch the second's left edge but not pass it. The
            // cards stand in the order in which findChildren() gave them, which is expected to be
            // from left to right.
            QVERIFY(row[0]->mapTo(f.page.get(), QPoint(row[0]->width(), 0)).x() <=
                    row[1]->mapTo(f.page.get(), QPoint()).x());
        }
        // Without this, a page that laid out no cards side by side would pass.
        QCOMPARE(pairs, 2);
    }

    void explanationEndsInThePortUngrouped()
    {
        QLocale::setDefault(QLocale("en_US"));
        // The locale would write 47,823 for a number, but a port in an address has to stay 47823.
        QVERIFY(SettingsTexts::hooksExplanation(47823).endsWith("only talk to 127.0.0.1:47823."));
    }

    // Only the separator between the tool and its summary is set apart:
    // the pipes of a command are part of what the rule allows.
    void ruleDisplay_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("display");
        QTest::newRow("tool and summary") << "Read|/etc/hosts" << "Read  /etc/hosts";
        QTest::newRow("a command with pipes") << "Bash|$ ls -la | wc -l" << "Bash  $ ls -la | wc -l";
        QTest::newRow("pipes next to each other") << "Bash|$ a || b |c" << "Bash  $ a || b |c";
        // The separator turns into two spaces even when nothing follows it; without a separator
        // the rule is shown as it is.
        QTest::newRow("no summary") << "Read|" << "Read  ";
        QTest::newRow("no separator") << "Bash" << "Bash";
    }
    void ruleDisplay()
    {
        QFETCH(QString, rule);
        QFETCH(QString, display);
        QCOMPARE(SettingsTexts::ruleDisplay(rule), display);

        SettingsFixture f(false);
        f.store->updateSettings([&](AppSettings &s) { s.alwaysAllowRules = {rule}; });
        f.show();
        QStringList shown;
        // Finds the rule's row by its tool, the part before the first pipe, so the page is seen to
        // use the same text as ruleDisplay().
        for (ElidedLabel *label : f.page->findChildren<ElidedLabel *>())
            if (label->isVisible() && label->text().startsWith(rule.section(u'|', 0, 0)))
                shown << label->text();
        QCOMPARE(shown, QStringList{display});
    }

    // A rule's row, its tooltip and its remove button's name mark and fold
    // what draws nothing, as a prompt shows it.
    void aRuleThatDrawsNothingIsMarked()
    {
        QLocale::setDefault(QLocale("en_US"));
        SettingsFixture f(false);
        f.store->updateSettings([](AppSettings &s) {
            // Between the two commands stand 300 object replacement characters. Left as they are,
            // they could push the second command out of sight.
            s.alwaysAllowRules = {"Bash|$ echo safe" + QString(300, QChar(0xFFFC)) + "; rm -rf ~"};
        });
        f.show();
        const QString folded = QString::fromUtf8("Bash  $ echo safe⟨300 × U+FFFC⟩; rm -rf ~");
        ElidedLabel *row = nullptr;
        for (ElidedLabel *label : f.page->findChildren<ElidedLabel *>())
            if (label->isVisible() && label->text().startsWith("Bash"))
                row = label;
        QVERIFY(row);
        // The row may be too narrow and end in an ellipsis. chopped(1) takes that last character
        // off, and what remains has to be the start of the folded text.
        QVERIFY2(folded.startsWith(row->text().chopped(1)), qPrintable(row->text()));
        // The tooltip carries the end of the command, which the row may have cut off.
        QVERIFY(row->toolTip().contains(QString::fromUtf8("⟨300 × U+FFFC⟩; rm -rf ~")));
        QToolButton *remove = nullptr;
        for (QToolButton *b : f.page->findChildren<QToolButton *>())
            if (b->isVisible() && b->accessibleName().startsWith("Remove rule"))
                remove = b;
        QVERIFY(remove);
        // The name also says how many characters are not spelled out, here the 300 that the mark
        // stands for.
        QCOMPARE(remove->accessibleName(), "Remove rule " + folded + " +300 characters");
    }

    void rulesShowOnceAndGoTogether()
    {
        SettingsFixture f(false);
        f.store->updateSettings([](AppSettings &s) {
            // The first and the last rule are the same and share one row, so three entries give
            // two remove buttons. The tags in them are to be shown as plain characters.
            s.alwaysAllowRules = {"Bash|rm -rf <b>x</b>", "Read|/etc/hosts", "Bash|rm -rf <b>x</b>"};
        });
        f.show();
        QVERIFY(f.visibleText("Always-allow rules"));
        // Collects the buttons anew on each call, because removing a rule takes its row and button
        // away and a kept list would point to widgets that are gone.
        auto removeButtons = [&] {
            QList<QToolButton *> visible;
            for (QToolButton *b : f.page->findChildren<QToolButton *>())
                if (b->isVisible() && b->accessibleName().startsWith("Remove rule"))
                    visible.append(b);
            return visible;
        };
        QCOMPARE(removeButtons().size(), 2);
        // Each names the rule it removes, as the row shows it.
        QCOMPARE(removeButtons()[0]->accessibleName(), QString("Remove rule Bash  rm -rf <b>x</b>"));
        QCOMPARE(removeButtons()[1]->accessibleName(), QString("Remove rule Read  /etc/hosts"));
        QCOMPARE(SettingsTexts::ruleDisplay("Bash|rm -rf <b>x</b>"), QString("Bash  rm -rf <b>x</b>"));
        removeButtons().first()->click();
        // Removing the shared row takes out both copies of the rule, not just the first.
        QCOMPARE(f.store->settings().alwaysAllowRules, QStringList{"Read|/etc/hosts"});
        QTRY_COMPARE(Storage::load<AppSettings>("settings.json").value_or(AppSettings()).alwaysAllowRules,
                     QStringList{"Read|/etc/hosts"});
        QTRY_COMPARE(removeButtons().size(), 1);
        removeButtons().first()->click();
        // The heading goes together with the last rule.
        QTRY_VERIFY(!f.visibleText("Always-allow rules"));
    }

    // Thousands of rules: only the rows in sight are built, all below the
    // card's header and the list's heading from the first paint on; a rule
    // shows in its short form, marks and all.
    void manyRulesBuildOnlyTheRowsInSight()
    {
        QLocale::setDefault(QLocale("en_US"));
        SettingsFixture f(false);
        QStringList rules;
        for (int i = 0; i < 2000; ++i)
            rules.append(QString("Bash|make target-%1").arg(i));
        // With this one in front there are 2001 rules. It hides its second command behind 3000
        // spaces and has a zero-width space inside "rm".
        rules.prepend("Bash|ls" + QString(3000, u' ') + "; r\u200Bm -rf ~");
        f.store->updateSettings([&](AppSettings &s) { s.alwaysAllowRules = rules; });
        SettingsPage &page = f.show();
        page.resize(1200, 900);
        auto *list = page.findChild<RulesList *>();
        QVERIFY(list);
        QTRY_VERIFY(!list->rows()->rows().isEmpty());
        QCOMPARE(list->rules().size(), 2001);
        // Only a bound well below 2001 is asked for, since the exact number of rows depends on the
        // height in sight.
        QVERIFY2(list->rows()->rows().size() < 60, qPrintable(QString::number(list->rows()->rows().size())));
        // The list is as high as if all its rows existed, so scrolling covers every rule although
        // few have widgets.
        QCOMPARE(list->rows()->height(), 2001 * list->rows()->rowHeight());

        QLabel *heading = nullptr;
        QLabel *title = nullptr;
        for (QLabel *label : page.findChildren<QLabel *>()) {
            if (label->text() == "Always-allow rules")
                heading = label;
            if (label->text() == "Claude Code hooks")
                title = label;
        }
        QVERIFY(heading && title);
        // The labels and rows have different parents, so their positions can only be compared in
        // global coordinates.
        const auto top = [](QWidget *w) { return w->mapToGlobal(QPoint(0, 0)).y(); };
        QVERIFY(top(title) + title->height() <= top(heading));
        for (QWidget *row : list->rows()->rows())
            QVERIFY(top(row) >= top(heading) + heading->height());

        QStringList shown;
        QStringList notes;
        for (PreviewLabel *preview : list->findChildren<PreviewLabel *>()) {
            shown.append(preview->textLabel()->text());
            notes.append(preview->noteLabel()->text());
        }
        // The run of spaces is folded into its count and the zero-width space is spelled out,
        // which brings the second command into view.
        QVERIFY(shown.contains(QString::fromUtf8("Bash  ls⟨3,000 spaces⟩; r<U+200B>m -rf ~")));
        QVERIFY(notes.contains("+3,000 characters"));
        QVERIFY(shown.contains("Bash  make target-0"));
        // The last rule lies far below the part in sight, so no label may exist for it yet.
        QVERIFY(!shown.contains("Bash  make target-1999"));

        // A removed rule takes its row; the rows of the others stay.
        QWidget *kept = nullptr;
        for (QWidget *row : list->rows()->rows())
            if (row->findChild<PreviewLabel *>()->textLabel()->text() == "Bash  make target-5")
                kept = row;
        QVERIFY(kept);
        // target-0 stands above target-5, so the kept row moves up by one place. Finding the same
        // pointer again shows that the row was moved and not rebuilt.
        f.store->updateSettings([&](AppSettings &s) { s.alwaysAllowRules.removeAll("Bash|make target-0"); });
        QTRY_COMPARE(list->rules().size(), 2000);
        QVERIFY(list->rows()->rows().values().contains(kept));
    }

    void indexFooterGroupsBucketsOnly()
    {
        // Only the buckets are grouped, 12345 as 12,345, while the session count stays 1234 in the
        // same locale.
        QCOMPARE(SettingsTexts::indexFooter(12345, 1234, QLocale("en_US")),
                 QString("Index: 12,345 usage buckets · 1234 sessions"));
    }

    void switchesWriteSettings()
    {
        SettingsFixture f(false);
        f.show();
        auto *tray = f.named<ToggleSwitch>("Show menu bar icon");
        QVERIFY(tray && tray->isChecked());
        tray->click();
        QVERIFY(!f.store->settings().showMenuBarIcon);
        // The store changed at once, the file follows later. Until it exists, value_or() supplies
        // the defaults, in which the icon is on, so the wait goes on.
        QTRY_COMPARE(Storage::load<AppSettings>("settings.json").value_or(AppSettings()).showMenuBarIcon, false);
        f.named<ToggleSwitch>("Expand on hover")->click();
        QVERIFY(!f.store->settings().hoverToExpand);
    }

    void launchAtLoginFailureShowsTheRealState()
    {
        SettingsFixture f(false);
        // A file where the autostart folder should be: the entry cannot be written.
        const QString autostart = QFileInfo(LoginItem::autostartPath()).absolutePath();
        // Only the parent folder is made, so that a plain file can take the place of the autostart
        // folder itself.
        QDir().mkpath(QFileInfo(autostart).absolutePath());
        QFile blocker(autostart);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.show();
        auto *login = f.named<ToggleSwitch>("Launch at login");
        QVERIFY(login && !login->isChecked());
        login->click();
        // Checked without waiting: the switch must already be back when click() returns.
        QVERIFY(!login->isChecked());
        // Drawn OFF as well: the knob rests at the left, so the next click
        // asks again to turn launch at login on.
        QTRY_VERIFY(!login->isAnimating());
        QCOMPARE(login->knobPosition(), 0.0);
        const QImage drawn = login->grab().toImage();
        const QRectF track = login->trackRect();
        const qreal ratio = drawn.devicePixelRatio();
        // Turns widget coordinates into image pixels: at a ratio of 2 the point 10, 8 is read at
        // 20, 16.
        const auto at = [&](qreal x) { return drawn.pixelColor((QPointF(x, track.center().y()) * ratio).toPoint()); };
        // Half the track's height from either end is where a resting knob has its centre. The left
        // point has to be nearly white, the right one darker, as it shows the bare track.
        QVERIFY2(qGray(at(track.left() + track.height() / 2).rgb()) > 240, "the knob is not on the left");
        QVERIFY2(qGray(at(track.right() - track.height() / 2).rgb()) < 240, "the knob is on the right");
        QVERIFY(f.page->hookError());
        QVERIFY(f.page->hookError()->startsWith("Launch at login: "));
        QVERIFY(f.visibleText(*f.page->hookError()));
        QVERIFY(!LoginItem::isEnabled());

        // Where it can be written, the switch stays on and the entry exists.
        QVERIFY(QFile::remove(autostart));
        // With the file gone there is no autostart folder at all, so turning the switch on has to
        // create it along with the entry.
        login->click();
        QVERIFY(login->isChecked());
        QVERIFY(LoginItem::isEnabled());
    }

    void updatesCardNamesThePackageManager()
    {
        // The card needs neither a store nor a page, so it is tested alone.
        UpdatesCard card;
        QCOMPARE(card.title(), QString("Updates"));
        const auto capsules = card.findChildren<CapsuleLabel *>();
        QVERIFY(!capsules.isEmpty());
        QVERIFY(capsules.first()->text().startsWith("Version "));
        QCOMPARE(SettingsTexts::updatesNotice(), QString("Updates come from your package manager."));
    }

    void revealDataFolder()
    {
        SettingsFixture f(false);
        f.show();
        QDir().mkpath(Storage::dir());
        f.named<StyledButton>("Reveal data folder")->click();
        // The recording desktop notes the request instead of opening anything, so the click is
        // judged by the one call and its folder.
        QCOMPARE(f.desktop.calls.size(), 1);
        QCOMPARE(f.desktop.calls.first().arguments, QStringList{Storage::dir()});
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
