// Which interface a widget marked twice gets does not depend on the order of
// the marks, nor on whether an interface was made before them: the one
// factory asks its claimants in their documented order.

#include "theme/accessiblefactory.h"
#include "theme/accessiblerole.h"
#include "theme/announcement.h"
#include "theme/capsulelabel.h"
#include "theme/ds.h"
#include "theme/pressable.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// One step done to the widget: a screen reader asking for it, or a mark.
enum class Step { ask, status, heading, press };

void apply(QWidget *widget, Step step)
{
    switch (step) {
    case Step::ask:
        QAccessible::queryAccessibleInterface(widget);
        break;
    case Step::status:
        Announcement::mark(widget, Announcement::Kind::status);
        break;
    case Step::heading:
        AccessibleRole::set(widget, QAccessible::Heading);
        break;
    case Step::press:
        Pressable::attach(widget, QAccessible::Button, [] {}, {});
        break;
    }
}

// The hooks card's status capsule: a painted figure that is also a status line.
std::unique_ptr<QWidget> capsule()
{
    return std::make_unique<CapsuleLabel>("Connected", QFont(), QMarginsF(8, 2, 8, 2), DS::green(), DS::card());
}

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(AccessibleFactory::Claimant)

class AccessibleFactoryTest : public QObject
{
    Q_OBJECT
private slots:
    void markedTwiceInEitherOrder_data()
    {
        QTest::addColumn<bool>("isCapsule");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("role");
        QTest::addColumn<AccessibleFactory::Claimant>("claimant");
        const auto status = int(QAccessible::StatusBar);
        const auto announcement = AccessibleFactory::Claimant::announcement;
        // Built in both orders in one run: whichever mark was used first in
        // the program, the same claimant wins.
        QTest::newRow("capsule marked") << true << QList<Step>{Step::status} << status << announcement;
        QTest::newRow("capsule asked, then marked")
            << true << QList<Step>{Step::ask, Step::status, Step::ask} << status << announcement;
        QTest::newRow("label: status, then heading")
            << false << QList<Step>{Step::status, Step::heading, Step::ask} << status << announcement;
        QTest::newRow("label: heading, then status")
            << false << QList<Step>{Step::heading, Step::ask, Step::status} << status << announcement;
        QTest::newRow("label: pressable, then status")
            << false << QList<Step>{Step::press, Step::ask, Step::status} << int(QAccessible::Button)
            << AccessibleFactory::Claimant::pressable;
        QTest::newRow("label: status, then pressable")
            << false << QList<Step>{Step::status, Step::ask, Step::press} << int(QAccessible::Button)
            << AccessibleFactory::Claimant::pressable;
    }
    void markedTwiceInEitherOrder()
    {
        QFETCH(bool, isCapsule);
        QFETCH(QList<Step>, steps);
        QFETCH(int, role);
        QFETCH(AccessibleFactory::Claimant, claimant);
        const std::unique_ptr<QWidget> widget = isCapsule ? capsule() : std::make_unique<QLabel>("Connected");
        widget->setAccessibleName("Connected");
        widget->show();
        for (Step step : steps)
            apply(widget.get(), step);
        QCOMPARE(AccessibleFactory::claimantOf(widget.get()), std::optional(claimant));
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget.get());
        QVERIFY(made);
        QCOMPARE(int(made->role()), role);
        QCOMPARE(made->text(QAccessible::Name), QString("Connected"));
    }

    // A capsule nothing marks is read as a label with its text.
    void unmarkedCapsuleIsALabel()
    {
        const std::unique_ptr<QWidget> widget = capsule();
        widget->show();
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget.get());
        QVERIFY(made);
        QCOMPARE(made->role(), QAccessible::StaticText);
        QCOMPARE(made->text(QAccessible::Name), QString("Connected"));
        QCOMPARE(AccessibleFactory::claimantOf(widget.get()), std::optional(AccessibleFactory::Claimant::paintedParts));
    }
};

QTEST_MAIN(AccessibleFactoryTest)
#include "tst_accessiblefactory.moc"
