#include "core/replyto.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

class TestReplyTo : public QObject
{
    Q_OBJECT
private slots:
    // The work runs elsewhere; its result reaches done on the context's
    // thread, whichever thread that is.
    void answersOnTheContextsThread()
    {
        QThread *worker = nullptr;
        QObject here;
        std::optional<int> answer;
        QThread *answeredOn = nullptr;
        runDetached(&here, [&] {
            worker = QThread::currentThread();
            return 42;
        }, [&](int value) {
            answer = value;
            answeredOn = QThread::currentThread();
        });
        QTRY_COMPARE(answer, std::optional(42));
        QCOMPARE(answeredOn, QThread::currentThread());
        QVERIFY(worker && worker != QThread::currentThread());

        QThread other;
        other.start();
        QObject there;
        there.moveToThread(&other);
        std::atomic<QThread *> thereAnsweredOn = nullptr;
        runDetached(&there, [] { return QString("name"); },
                    [&](const QString &) { thereAnsweredOn = QThread::currentThread(); });
        QTRY_COMPARE(thereAnsweredOn.load(), &other);
        other.quit();
        other.wait();
    }

    // Nothing runs for a context destroyed before the result, nor for a reply
    // dropped without one.
    void nothingWithoutContextOrResult()
    {
        int calls = 0;
        auto gone = std::make_unique<QObject>();
        ReplyTo<int> late(gone.get(), [&](int) { ++calls; });
        gone.reset();
        std::thread([&] { late.deliver(1); }).join();

        QObject context;
        {
            ReplyTo<int> dropped(&context, [&](int) { ++calls; });
        }
        ReplyTo<int> twice(&context, [&](int value) { calls += value; });
        twice.deliver(10);
        twice.deliver(100); // a second result is no result

        QTest::qWait(20);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 10);
    }

    // A context destroyed while a worker hands over its result: either the
    // answer arrives before, or never; nothing reaches a destroyed object.
    void contextGoingWhileAnswering()
    {
        std::atomic<int> answered = 0;
        for (int i = 0; i < 200; ++i) {
            auto context = std::make_unique<QObject>();
            auto reply = std::make_shared<ReplyTo<int>>(context.get(), [&](int) { ++answered; });
            std::thread worker([reply] { reply->deliver(1); });
            if (i % 2)
                QCoreApplication::processEvents();
            context.reset();
            worker.join();
        }
        const int before = answered;
        QCoreApplication::processEvents();
        QCOMPARE(answered.load(), before); // none arrives after its context went
    }
};

QTEST_GUILESS_MAIN(TestReplyTo)
#include "tst_replyto.moc"
