#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QList>
#include <QPoint>

// Reports every mouse-button press and every pointer movement anywhere on the
// X display, also over other applications' windows (XInput2 raw events on the
// root window, selected for the master devices only, so Qt's own selection for
// all devices stays as it is), and the core motion that reaches the root
// (a warped pointer makes no raw motion). Inactive when not running on X.
class RawInputMonitor : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit RawInputMonitor(QObject *parent = nullptr);
    ~RawInputMonitor() override;

    bool isActive() const { return m_opcode != 0; }
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // A button went down; the pointer was at globalPos (logical pixels).
    void pressed(QPoint globalPos);
    // The pointer moved (raw motion carries no screen position).
    void moved();

private:
    quint8 m_opcode = 0;
    QList<quint32> m_roots;
};
