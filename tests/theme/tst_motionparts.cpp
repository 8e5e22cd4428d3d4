#include "theme/revealbox.h"
#include "theme/rollingtext.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A widget that paints a rolling text, the way a chip or a figure does.
class Figure : public QWidget
{
public:
    Figure() : rolling(new RollingText(this)) { resize(120, 30); }
    RollingText *rolling;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        rolling->paint(painter, QRectF(rect()), Qt::AlignLeft);
    }
};

QImage picture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

class MotionPartsTest : public QObject
{
    Q_OBJECT
private slots:
    // A box opens from nothing to its content's height (plus the gap) and
    // closes back, from wherever it is when turned round; closed and settled
    // it is hidden.
    void revealOpensAndCloses()
    {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *content = new QWidget;
        content->setFixedHeight(80);
        auto *box = new RevealBox(content, 10, 200, &host);
        column->addWidget(box);
        column->addStretch(1);
        host.resize(200, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(box->isHidden());
        QCOMPARE(box->sizeHint().height(), 0);

        box->setOpen(true);
        QVERIFY(box->isVisible());
        // Halfway on the motion's own clock, so a slow machine cannot step past it.
        box->motion().pause();
        box->motion().setCurrentTime(box->motion().duration() / 2);
        QVERIFY2(box->openness() > 0.3 && box->openness() < 1, qPrintable(QString::number(box->openness())));
        const qreal midway = box->openness();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(box->height() > 0 && box->height() < 90);
        QCOMPARE(content->y(), 10);
        QCOMPARE(content->height(), 80); // clipped, not squeezed

        box->setOpen(false);
        QCOMPARE(box->openness(), midway);
        QVERIFY(box->motion().duration() < 200);
        QTRY_VERIFY(box->isHidden());
        QCOMPARE(box->openness(), 0.0);

        box->setOpen(true);
        QTRY_COMPARE(box->openness(), 1.0);
        QTRY_COMPARE(box->height(), 90);
        QCOMPARE(box->motion().state(), QAbstractAnimation::Stopped);

        host.hide();
        box->setOpen(false);
        QVERIFY(box->isHidden());
        QCOMPARE(box->motion().state(), QAbstractAnimation::Stopped);
    }

    // Changed figures roll through frames that differ from both ends and end
    // as the plain text; a hidden host or a first text shows at once.
    void figuresRoll()
    {
        Figure figure;
        figure.show();
        QVERIFY(QTest::qWaitForWindowExposed(&figure));
        figure.rolling->setText("5H 41%");
        QVERIFY(!figure.rolling->isRolling());
        const QImage before = picture(&figure);

        figure.rolling->setText("5H 42%");
        QVERIFY(figure.rolling->isRolling());
        figure.rolling->motion().pause();
        figure.rolling->motion().setCurrentTime(figure.rolling->motion().duration() / 2);
        const QImage midway = picture(&figure);
        figure.rolling->motion().resume();
        QTRY_VERIFY(!figure.rolling->isRolling());
        const QImage after = picture(&figure);
        QVERIFY(midway != before && midway != after && before != after);
        // The unchanged characters stay put: the left part of the picture
        // is the same all along.
        const QRect label(0, 0, 20, figure.height());
        QCOMPARE(midway.copy(label), before.copy(label));

        Figure plain;
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        plain.rolling->setText("5H 42%");
        QCOMPARE(picture(&plain), after);

        figure.hide();
        figure.rolling->setText("5H 43%");
        QVERIFY(!figure.rolling->isRolling());
    }
};

QTEST_MAIN(MotionPartsTest)
#include "tst_motionparts.moc"
