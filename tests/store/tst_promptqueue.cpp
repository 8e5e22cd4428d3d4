/*
 * Checks how a queue of pending prompts is cut to a display limit and how a count of further
 * prompts is put into words.
 */
#include "store/promptqueue.h"

#include <QLocale>
#include <QTest>

// The few prompts a list shows and the line that counts the rest.
class PromptQueueTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots and sets the default for the whole process, so the comma in
    // "1,204" does not depend on the machine's own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void shownAreTheOldest_data()
    {
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("shown");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("fewer than the limit") << 2 << 2;
        // The boundary: five prompts against a limit of 5 are still all shown.
        QTest::newRow("as many as the limit") << 5 << 5;
        QTest::newRow("more than the limit") << 300 << 5;
    }
    void shownAreTheOldest()
    {
        QFETCH(int, pending);
        QFETCH(int, shown);
        QList<PermissionRequest> all(pending);
        const QList<PermissionRequest> first = PromptQueue::shown(all, 5);
        QCOMPARE(first.size(), shown);
        for (int i = 0; i < shown; ++i)
            QCOMPARE(first[i].id, all[i].id);
    }

    void moreText_data()
    {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QString>("text");
        // With nothing waiting the text is empty, not "0 more prompts waiting".
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << "1 more prompt waiting";
        QTest::newRow("many, grouped") << 1204 << "1,204 more prompts waiting";
    }
    void moreText()
    {
        QFETCH(int, waiting);
        QFETCH(QString, text);
        QCOMPARE(PromptQueue::moreText(waiting), text);
    }
};

QTEST_MAIN(PromptQueueTest)
#include "tst_promptqueue.moc"
