#include "store/savedfilewriter.h"

#include "services/storage.h"

#include <algorithm>

SavedFileWriter::SavedFileWriter(Written written, QObject *parent)
    : QObject(parent), m_written(std::move(written))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("tarnwick.save"));
}

SavedFileWriter::~SavedFileWriter()
{
    m_pool.waitForDone();
}

void SavedFileWriter::save(const QString &fileName, Encode encode)
{
    const QMutexLocker lock(&m_mutex);
    const auto waiting = std::find_if(m_pending.begin(), m_pending.end(),
                                      [&fileName](const auto &pending) { return pending.first == fileName; });
    if (waiting != m_pending.end())
        waiting->second = std::move(encode);
    else
        m_pending.append({fileName, std::move(encode)});
    if (m_busy)
        return; // the running drain takes it next
    m_busy = true;
    m_pool.start([this] { drain(); });
}

void SavedFileWriter::flush()
{
    m_pool.waitForDone();
}

void SavedFileWriter::drain()
{
    for (;;) {
        std::pair<QString, Encode> next;
        {
            const QMutexLocker lock(&m_mutex);
            if (m_pending.isEmpty()) {
                m_busy = false;
                return;
            }
            next = m_pending.takeFirst();
        }
        const QByteArray bytes = next.second();
        if (bytes.isNull())
            continue;
        QString reason;
        const bool saved = Storage::writeBytes(bytes, next.first, &reason);
        // Dropped unheard when the writer is gone by then.
        QMetaObject::invokeMethod(this, [this, fileName = next.first, saved, reason] {
            if (m_written)
                m_written(fileName, saved, reason);
        }, Qt::QueuedConnection);
    }
}
