#include "store/savedfilewriter.h"

#include "services/storage.h"

SavedFileWriter::SavedFileWriter(const QString &fileName, Written written, QObject *parent)
    : QObject(parent), m_fileName(fileName), m_written(std::move(written))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("tarnwick.save"));
}

SavedFileWriter::~SavedFileWriter()
{
    m_pool.waitForDone();
}

void SavedFileWriter::save(Encode encode)
{
    const QMutexLocker lock(&m_mutex);
    m_pending = std::move(encode);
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
        Encode encode;
        {
            const QMutexLocker lock(&m_mutex);
            if (!m_pending) {
                m_busy = false;
                return;
            }
            encode = std::move(m_pending);
            m_pending = nullptr;
        }
        const QByteArray bytes = encode();
        QString reason;
        const bool saved = !bytes.isNull() && Storage::writeBytes(bytes, m_fileName, &reason);
        // Dropped unheard when the writer is gone by then.
        QMetaObject::invokeMethod(this, [this, saved, reason] {
            if (m_written)
                m_written(saved, reason);
        }, Qt::QueuedConnection);
    }
}
