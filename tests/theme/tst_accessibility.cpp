// What screen readers and the keyboard get from the theme: a segmented picker
// is a named group of radio buttons that their actions pick; a painted
// control made Pressable is a named button that Space, Return, the Menu key
// and its accessible actions drive; Return presses a focused button, and the
// focus ring shows for keyboard focus only. Error lines are alerts named by
// their sentence; roles given to buttons carry their checked state;
// descriptions are tooltips' plain text. (What the bridge sends is read in
// the accessibility black-box suite: offscreen, Qt sends no events.)

#include "theme/accessiblerole.h"
#include "theme/errorline.h"
#include "theme/keyboardaccess.h"
#include "theme/outsidetext.h"
#include "theme/pressable.h"
#include "theme/segmented.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Counts the context-menu events it is sent, and how they came.
class MenuWidget : public QWidget
{
public:
    int menus = 0;
    QContextMenuEvent::Reason lastReason = QContextMenuEvent::Mouse;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        ++menus;
        lastReason = event->reason();
    }
};

QStringList childNames(QAccessibleInterface *group)
{
    QStringList names;
    for (int i = 0; i < group->childCount(); ++i)
        names << group->child(i)->text(QAccessible::Name);
    return names;
}

QList<bool> checkedStates(QAccessibleInterface *group)
{
    QList<bool> states;
    for (int i = 0; i < group->childCount(); ++i)
        states << bool(group->child(i)->state().checked);
    return states;
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT
private slots:
    void segmentedIsAGroupOfRadioButtons()
    {
        QWidget window;
        auto *picker = new Segmented({QStringLiteral("7D"), QStringLiteral("4W"), QStringLiteral("1Y")},
                                     QStringLiteral("4W"), {}, &window);
        picker->setAccessibleName(QStringLiteral("Time range"));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy spy(picker, &Segmented::selectionChanged);

        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(picker);
        QVERIFY(group);
        QCOMPARE(group->role(), QAccessible::Grouping);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Time range"));
        QCOMPARE(childNames(group), (QStringList{"7D", "4W", "1Y"}));
        QCOMPARE(checkedStates(group), (QList<bool>{false, true, false}));
        for (int i = 0; i < group->childCount(); ++i) {
            QAccessibleInterface *segment = group->child(i);
            QCOMPARE(segment->role(), QAccessible::RadioButton);
            QVERIFY(segment->state().checkable);
            QCOMPARE(segment->parent()->object(), picker);
            QCOMPARE(group->indexOfChild(segment), i);
            // Where the segment is painted, on screen.
            const QRect frame = segment->rect();
            QVERIFY(QRect(picker->mapToGlobal(QPoint(0, 0)), picker->size()).contains(frame));
            QCOMPARE(group->childAt(frame.center().x(), frame.center().y()), segment);
        }

        // The action picks, as a click does.
        QAccessibleActionInterface *last = group->child(2)->actionInterface();
        QVERIFY(last);
        QVERIFY(last->actionNames().contains(QAccessibleActionInterface::pressAction()));
        last->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(picker->selection().toString(), QStringLiteral("1Y"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(checkedStates(group), (QList<bool>{false, false, true}));

        // Toggling the chosen segment keeps it chosen.
        last->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(picker->selection().toString(), QStringLiteral("1Y"));
        QCOMPARE(spy.count(), 1);

        // Arrow keys move the choice inside the group; the chosen segment has the focus.
        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker, Qt::Key_Left);
        QCOMPARE(picker->selection().toString(), QStringLiteral("4W"));
        QTest::keyClick(picker, Qt::Key_Up);
        QCOMPARE(picker->selection().toString(), QStringLiteral("7D"));
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(checkedStates(group), (QList<bool>{false, true, false}));
        QVERIFY(picker->hasFocus());
        QCOMPARE(group->focusChild(), group->child(1));
        QVERIFY(group->child(1)->state().focused);
        QVERIFY(!group->child(0)->state().focused);
    }

    // An error line is an alert named by its sentence, without isolates,
    // shown only while it has one.
    void errorLineIsAnAlert()
    {
        QWidget window;
        auto *line = new ErrorLine(12, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        line->setError(QStringLiteral("Could not open a terminal: \u2068xterm\u2069 is missing"));
        QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(line);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), QStringLiteral("Could not open a terminal: xterm is missing"));
        QVERIFY(!alert->state().invisible);
        line->setError(QStringLiteral("Could not open a terminal: no display"));
        QCOMPARE(alert->text(QAccessible::Name), QStringLiteral("Could not open a terminal: no display"));
        line->setError({});
        QVERIFY(alert->state().invisible);
    }

    // A role given to a button: its name without isolates, its checked (and,
    // for a page tab, selected) state, and the press action.
    void givenRolesCarryTheirState()
    {
        QWidget window;
        auto *tab = new QPushButton(&window);
        tab->setAccessibleName(QStringLiteral("\u2068Usage\u2069"));
        AccessibleRole::set(tab, QAccessible::PageTab);
        AccessibleRole::setChecked(tab, false);
        QSignalSpy clicked(tab, &QAbstractButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(tab);
        QCOMPARE(element->role(), QAccessible::PageTab);
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("Usage"));
        QVERIFY(element->state().checkable);
        QVERIFY(!element->state().selected);
        AccessibleRole::setChecked(tab, true);
        QVERIFY(element->state().checked && element->state().selected);
        AccessibleRole::setChecked(tab, false);
        QVERIFY(!element->state().checked && !element->state().selected);

        element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);
    }

    // A rich-text tooltip reaches screen readers as its plain text; a
    // description the widget set itself stays.
    void descriptionsArePlainText()
    {
        KeyboardAccess::install();
        QPushButton tipped(QStringLiteral("Copy"));
        tipped.setToolTip(OutsideText::toolTip(QStringLiteral("rm -rf <build> && make")));
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(&tipped);
        QCOMPARE(element->text(QAccessible::Description), QStringLiteral("rm -rf <build> && make"));
        tipped.setToolTip(OutsideText::toolTip(QStringLiteral("Second line\nof two")));
        QCOMPARE(element->text(QAccessible::Description), QStringLiteral("Second line\nof two"));

        QPushButton described(QStringLiteral("Pin"));
        described.setAccessibleDescription(QStringLiteral("Keeps the panel open"));
        described.setToolTip(OutsideText::toolTip(QStringLiteral("Pin <b>it</b>")));
        QCOMPARE(QAccessible::queryAccessibleInterface(&described)->text(QAccessible::Description),
                 QStringLiteral("Keeps the panel open"));
    }

    void pressableIsANamedButton()
    {
        QWidget window;
        auto *card = new MenuWidget;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(card);
        int presses = 0;
        Pressable::attach(card, QAccessible::Button, [&] { ++presses; }, {.menu = true});
        // Outside text isolated on screen reaches screen readers plain.
        card->setAccessibleName(QStringLiteral("\u2068atlas\u2069 \u00b7 \u2068Fix the form\u2069"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(card->focusPolicy() & Qt::TabFocus);

        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("atlas \u00b7 Fix the form"));
        QAccessibleActionInterface *actions = button->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(presses, 1);
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QCOMPARE(card->menus, 1);
        QCOMPARE(card->lastReason, QContextMenuEvent::Keyboard);

        QTest::keyClick(card, Qt::Key_Return);
        QTest::keyClick(card, Qt::Key_Space);
        QTest::keyClick(card, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(presses, 4);
        QTest::keyClick(card, Qt::Key_Menu);
        QTest::keyClick(card, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(card->menus, 3);
        // Other keys pass.
        QTest::keyClick(card, Qt::Key_A);
        QCOMPARE(presses, 4);
    }

    void pressableWithoutMenuOffersNoneAndReplacesAnEarlierInterface()
    {
        // Named, and so known to screen readers, before it is made Pressable.
        MenuWidget link;
        link.setAccessibleName(QStringLiteral("See all"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&link)->role(), QAccessible::Client);
        Pressable::attach(&link, QAccessible::Link, [] {}, {});
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(&link);
        QCOMPARE(element->role(), QAccessible::Link);
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("See all"));
        QVERIFY(!element->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        QTest::keyClick(&link, Qt::Key_Menu);
        QCOMPARE(link.menus, 0);
    }

    void returnPressesTheFocusedButtonAndTheRingShowsForTheKeyboard()
    {
        KeyboardAccess::install();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *first = new QPushButton(QStringLiteral("First"));
        auto *second = new QPushButton(QStringLiteral("Second"));
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy clicked(second, &QAbstractButton::clicked);

        const auto ringOn = [](QWidget *widget) {
            for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (child->isVisible() && child->testAttribute(Qt::WA_TransparentForMouseEvents)
                    && child->geometry() == widget->rect())
                    return true;
            }
            return false;
        };
        second->setFocus(Qt::TabFocusReason);
        QVERIFY(ringOn(second));
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);

        // A click's focus shows no ring, and the ring leaves the widget that lost the focus.
        first->setFocus(Qt::MouseFocusReason);
        QVERIFY(!ringOn(first));
        QVERIFY(!ringOn(second));
        second->setFocus(Qt::BacktabFocusReason);
        QVERIFY(ringOn(second));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
