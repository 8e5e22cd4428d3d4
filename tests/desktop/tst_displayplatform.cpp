/*
 * Checks which platform name is put forward for a given user choice, X display and Wayland
 * display. Each row hands these in as plain arguments, so the main without a GUI is enough.
 */
#include "desktop/displayplatform.h"

#include <QtTest>

class DisplayPlatformTest : public QObject
{
    Q_OBJECT
private slots:
    void preferred_data()
    {
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("expected"); // empty: leave it to Qt
        QTest::newRow("wayland with XWayland") << QByteArray() << QByteArray(":0") << QByteArray("wayland-0")
                                               << QByteArray("xcb");
        QTest::newRow("the user's choice stands") << QByteArray("wayland") << QByteArray(":0")
                                                  << QByteArray("wayland-0") << QByteArray();
        QTest::newRow("wayland without X") << QByteArray() << QByteArray() << QByteArray("wayland-0") << QByteArray();
        QTest::newRow("plain X11 session") << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray();
    }
    void preferred()
    {
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, expected);
        // An absent result is folded into an empty byte array, which is what the rows left to Qt
        // expect. Only both displays set and no choice made must yield xcb.
        QCOMPARE(DisplayPlatform::preferred(chosen, display, wayland).value_or(QByteArray()), expected);
    }
};

QTEST_GUILESS_MAIN(DisplayPlatformTest)
#include "tst_displayplatform.moc"
