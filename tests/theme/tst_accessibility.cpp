// What screen readers and the keyboard get from the theme: a segmented picker
// is a named group of radio buttons that their actions pick; a painted
// control made Pressable is a named button that Space, Return, the Menu key
// and its accessible actions drive; Return presses a focused button, and the
// focus ring shows after keyboard navigation only, once, and stands out on
// light and dark controls. Painted figures are labels whose
// text is their name, a chart's bars are labels without actions, a card's
// painted details and buttons are its children, and the program's windows
// are frames. Error lines are alerts named by their sentence; roles given to
// buttons carry their checked state; descriptions are tooltips' plain text.
// (What the bridge sends is read in the accessibility black-box suite:
// offscreen, Qt sends no events.)

#include "theme/accessiblerole.h"
#include "theme/errorline.h"
#include "rendering.h"
#include "theme/checkbox.h"
#include "theme/ds.h"
#include "theme/focusring.h"
#include "theme/keyboardaccess.h"
#include "theme/outsidetext.h"
#include "theme/pressable.h"
#include "theme/segmented.h"
#include "theme/styledbutton.h"
#include "theme/textfield.h"
#include "theme/themefont.h"
#include "theme/toggleswitch.h"
#include "store/spokenfigures.h"
#include "theme/capsulelabel.h"
#include "theme/deltalabel.h"
#include "theme/elidedlabel.h"
#include "theme/hatchedbar.h"
#include "theme/sharebar.h"
#include "theme/tickbar.h"
#include "theme/windowaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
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

// The ring KeyboardAccess adds: a visible child over the whole widget that
// lets the mouse through.
bool ringOn(const QWidget *widget)
{
    for (const QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && child->testAttribute(Qt::WA_TransparentForMouseEvents)
            && child->geometry() == widget->rect())
            return true;
    }
    return false;
}

// Pixels of the image within a few steps of colour.
int pixelsLike(const QImage &image, const QColor &colour, int tolerance = 40)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += Rendering::same(Rendering::opaque(image.pixelColor(x, y)), colour, tolerance)
                && image.pixelColor(x, y).alpha() > 200;
    return count;
}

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

// A painted card with a detail to read and a button of its own.
class CardWithButton : public QWidget, public PaintedParts
{
public:
    int terminals = 0;

    int partCount() const override { return 2; }
    Part part(int index) const override
    {
        if (index == 0)
            return {QAccessible::StaticText, QStringLiteral("Model claude-sonnet-4-5"), QRectF(4, 30, 100, 14)};
        return {QAccessible::Button, QStringLiteral("Open Terminal in atlas"), QRectF(180, 4, 16, 16)};
    }
    void pressPart(int index) override
    {
        if (index == 1)
            ++terminals;
    }
};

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
        QCOMPARE(alert->role(), QAccessible::Notification); // spoken when it shows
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

    // A tooltip that only says words of the name again is no description;
    // one that adds something is read.
    void aTooltipOfTheNamesWordsIsNoDescription_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("description");
        QTest::newRow("the name") << "Dismiss" << "Dismiss" << "";
        QTest::newRow("its first part") << "Open Terminal here, atlas" << "Open Terminal here" << "";
        QTest::newRow("its words in short") << "Open :5173 (vite) in browser" << "Open in browser" << "";
        QTest::newRow("another word") << "Stop :5173 (vite)" << "Stop server (pid 4242)" << "Stop server (pid 4242)";
        QTest::newRow("what it acts on") << "Allow" << "$ rm -rf build" << "$ rm -rf build";
    }
    void aTooltipOfTheNamesWordsIsNoDescription()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        QFETCH(QString, description);
        KeyboardAccess::install();
        QPushButton button;
        AccessibleRole::set(&button, QAccessible::Button); // an interface of our own
        button.setAccessibleName(name);
        button.setToolTip(tip);
        QTRY_COMPARE(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Description), description);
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

    void paintedFiguresAreLabelsWithTheirText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown"); // the text the eye reads
        QTest::addColumn<QString>("name");
        QTest::newRow("change with context") << "delta" << "19%" << "down 19% against the previous 4 weeks";
        QTest::newRow("change alone") << "badge" << "5.0%" << "up 5.0%";
        QTest::newRow("sub-line") << "line" << "per session" << "per session";
        QTest::newRow("pill") << "pill" << "Healthy" << "Healthy";
        QTest::newRow("tick bar") << "ticks" << "" << "42% of the monthly budget";
        QTest::newRow("hatched bar") << "hatched" << "" << "Output: 1.2M tokens, $3.40";
    }
    void paintedFiguresAreLabelsWithTheirText()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        QFETCH(QString, name);
        QWidget window;
        QWidget *figure = nullptr;
        if (kind == "delta") {
            auto *delta = new DeltaLabel(0, QStringLiteral("%"), false, &window);
            delta->setValue(-19.2, SpokenFigures::change(-19.2, QStringLiteral("%"), "the previous 4 weeks"));
            QCOMPARE(DeltaLabel::text(-19.2, QStringLiteral("%")), shown);
            figure = delta;
        } else if (kind == "badge") {
            auto *badge = new DeltaBadge(-3, &window);
            badge->setValue(5);
            figure = badge;
        } else if (kind == "line") {
            figure = new ElidedLabel(shown, &window);
        } else if (kind == "pill") {
            figure = new CapsuleLabel(shown, window.font(), {6, 2, 6, 2}, Qt::black, Qt::white, &window);
        } else if (kind == "ticks") {
            figure = new TickBar(0.42, Qt::green, 22, std::nullopt, std::nullopt, &window);
            figure->setAccessibleName(name);
        } else {
            figure = new HatchedBar(0.5, Qt::blue, &window);
            figure->setAccessibleName(name);
        }
        window.show();

        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(figure);
        QVERIFY(element);
        QCOMPARE(element->role(), QAccessible::StaticText);
        QCOMPARE(element->text(QAccessible::Name), name);
        QVERIFY(name.contains(shown));
        QAccessibleTextInterface *text = element->textInterface();
        QVERIFY2(text, "a label offers its text");
        QCOMPARE(text->text(0, text->characterCount()), name);
        QCOMPARE(text->characterCount(), name.size());
        QCOMPARE(element->childCount(), 0);
    }

    void chartBarsAreLabelsWithoutActions()
    {
        QWidget window;
        auto *bar = new ShareBar({{"Output", 30, Qt::red}, {"Cache read", 70, Qt::gray}}, 38, &window);
        bar->setAccessibleName(QStringLiteral("Token mix, last 4 weeks: highest 70% (Cache read)"));
        bar->resize(300, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->text(QAccessible::Name), bar->accessibleName());
        QVERIFY2(!chart->textInterface(), "a chart is read by its name and its parts");
        QCOMPARE(childNames(chart), (QStringList{"Output: 30%", "Cache read: 70%"}));
        for (int i = 0; i < chart->childCount(); ++i) {
            QAccessibleInterface *column = chart->child(i);
            QCOMPARE(column->role(), QAccessible::StaticText);
            QCOMPARE(column->parent()->object(), bar);
            QVERIFY(!column->state().focusable);
            QVERIFY(column->actionInterface()->actionNames().isEmpty());
            QVERIFY(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).contains(column->rect()));
            QCOMPARE(chart->indexOfChild(column), i);
        }
        // Fewer parts: the children that went are gone.
        bar->setParts({{"Output", 1, Qt::red}});
        QCOMPARE(chart->childCount(), 1);
        QVERIFY(!chart->child(1));
    }

    void pressableCardHasItsPaintedPartsAsChildren()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *card = new CardWithButton;
        card->setMinimumSize(200, 60);
        layout->addWidget(card);
        int opened = 0;
        Pressable::attach(card, QAccessible::Button, [&] { ++opened; }, {});
        card->setAccessibleName(QStringLiteral("Refactor the parser, working, now"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(childNames(button), (QStringList{"Model claude-sonnet-4-5", "Open Terminal in atlas"}));
        QCOMPARE(button->child(0)->role(), QAccessible::StaticText);
        QVERIFY(button->child(0)->actionInterface()->actionNames().isEmpty());
        QAccessibleInterface *terminal = button->child(1);
        QCOMPARE(terminal->role(), QAccessible::Button);
        QCOMPARE(button->indexOfChild(terminal), 1);
        terminal->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(card->terminals, 1);
        QCOMPARE(opened, 0);
        // The card itself still acts as a whole.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened, 1);
        QCOMPARE(card->terminals, 1);
    }

    void programWindowsAreFrames()
    {
        WindowAccessible::install();
        QWidget window;
        window.setWindowTitle(QStringLiteral("Tarnwick"));
        auto *inner = new QWidget(&window);
        QWidget tool(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        QMenu menu;
        QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(&window);
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Tarnwick"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&tool)->role(), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(inner)->role(), QAccessible::Client);
        QCOMPARE(QAccessible::queryAccessibleInterface(&menu)->role(), QAccessible::PopupMenu);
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

        first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QVERIFY(ringOn(second));
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);

        // A click's focus shows no ring, and the ring leaves the widget that lost the focus.
        QTest::mouseClick(first, Qt::LeftButton);
        first->setFocus(Qt::MouseFocusReason);
        QVERIFY(!ringOn(first));
        QVERIFY(!ringOn(second));
        QTest::keyClick(first, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(second->hasFocus());
        QVERIFY(ringOn(second));
    }

    // As a browser's focus-visible: the keyboard mode comes with Tab,
    // Shift+Tab and the arrow keys and goes with a mouse press; a focus that
    // moves by itself (its widget was hidden by a page switch) shows no ring
    // after mouse use.
    void ringShowsAfterKeyboardNavigationOnly()
    {
        KeyboardAccess::install();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *overview = new QPushButton(QStringLiteral("Overview"));
        auto *field = new QLineEdit;
        auto *export_ = new QPushButton(QStringLiteral("Export"));
        layout->addWidget(overview);
        layout->addWidget(field);
        layout->addWidget(export_);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Tab: keyboard mode, the ring follows the focus.
        QTest::keyClick(&window, Qt::Key_Tab);
        QVERIFY(FocusRing::keyboardMode());
        QVERIFY(ringOn(QApplication::focusWidget()));

        // A click in the field, then the page switch hides it: the focus
        // moves on by itself ("Tab" is the reason Qt gives), but no ring shows.
        QTest::mouseClick(field, Qt::LeftButton);
        field->setFocus(Qt::MouseFocusReason);
        QVERIFY(!FocusRing::keyboardMode());
        field->hide();
        QVERIFY(QApplication::focusWidget() == overview || QApplication::focusWidget() == export_);
        QWidget *moved = QApplication::focusWidget();
        QVERIFY(!ringOn(moved));
        QVERIFY(!FocusRing::shows(moved));

        // An arrow key brings the ring to the widget that has the focus now;
        // a mouse press anywhere takes it away again, the focus staying.
        QTest::keyClick(moved, Qt::Key_Down);
        QVERIFY(ringOn(QApplication::focusWidget()));
        QWidget *focused = QApplication::focusWidget();
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(QApplication::focusWidget(), focused);
        QVERIFY(!ringOn(focused));
    }

    // Widgets that draw their ring (or a focus look) themselves carry the
    // mark and get no second ring; one without it gets the added ring.
    void oneRingPerWidget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("added");
        QTest::newRow("push button") << "push" << true;
        QTest::newRow("plain line edit") << "line" << true;
        QTest::newRow("line edit in a capsule that rings it") << "marked line" << false;
        QTest::newRow("text field") << "text field" << false;
        QTest::newRow("styled button") << "styled" << false;
        QTest::newRow("toggle switch") << "toggle" << false;
        QTest::newRow("check box") << "check" << false;
        QTest::newRow("segmented") << "segmented" << false;
    }
    void oneRingPerWidget()
    {
        QFETCH(QString, kind);
        QFETCH(bool, added);
        KeyboardAccess::install();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QPushButton(QStringLiteral("Before"));
        layout->addWidget(before);
        QWidget *target = nullptr;
        if (kind == "push")
            target = new QPushButton(QStringLiteral("Go"));
        else if (kind == "line")
            target = new QLineEdit;
        else if (kind == "marked line")
            FocusRing::markDrawsOwn(target = new QLineEdit);
        else if (kind == "text field")
            target = new TextField(ThemeFont::system(13));
        else if (kind == "styled")
            target = new StyledButton(DarkButtonStyle(), QStringLiteral("Allow"));
        else if (kind == "toggle")
            target = new ToggleSwitch(QStringLiteral("Expand on hover"));
        else if (kind == "check")
            target = new CheckBox(false);
        else
            target = new Segmented({QStringLiteral("7D"), QStringLiteral("4W")}, QStringLiteral("4W"), {});
        layout->addWidget(target);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), target);
        QCOMPARE(FocusRing::drawsOwn(target), !added);
        QCOMPARE(ringOn(target), added);
        QVERIFY(FocusRing::shows(target));
    }

    // The ring is seen on a white and on a black button: a light line
    // between accent lines. Drawn by the button itself, after Tab only.
    void ringStandsOutOnLightAndDarkButtons_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("black button") << true;
        QTest::newRow("white button") << false;
    }
    void ringStandsOutOnLightAndDarkButtons()
    {
        QFETCH(bool, dark);
        KeyboardAccess::install();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QPushButton(QStringLiteral("Before"));
        auto *button = new StyledButton(dark ? ButtonStyle(DarkButtonStyle()) : ButtonStyle(SoftButtonStyle()),
                                        QStringLiteral("Allow"));
        layout->addWidget(before);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus(Qt::MouseFocusReason);
        const QImage clicked = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(pixelsLike(clicked, DS::blue()), 0);

        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        const QImage tabbed = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The accent runs all round (both long sides), and a light line
        // shows on the black fill, where the accent alone would be dim.
        const int perimeter = 2 * (tabbed.width() + tabbed.height());
        QVERIFY2(pixelsLike(tabbed, DS::blue()) > perimeter / 2,
                 qPrintable(QString::number(pixelsLike(tabbed, DS::blue()))));
        if (dark)
            QVERIFY(pixelsLike(tabbed, Qt::white, 30) > pixelsLike(clicked, Qt::white, 30) + perimeter / 4);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
