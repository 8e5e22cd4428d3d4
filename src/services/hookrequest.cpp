#include "services/hookrequest.h"

#include <QStringList>
#include <QUtf8StringView>

#include <limits>

namespace {

constexpr QByteArrayView headEnd("\r\n\r\n");
const QString contentLengthHeader = QStringLiteral("content-length");

QStringView trimmedOfSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

enum class LengthKind { value, negative, tooLarge };
struct ContentLength
{
    LengthKind kind = LengthKind::value;
    qint64 value = 0;
};

// A whole decimal number with an optional sign; anything else counts as 0.
// A number too large to hold is simply too large, not 0.
ContentLength contentLength(const QString &text)
{
    QStringView digits = text;
    bool negative = false;
    if (!digits.isEmpty() && (digits[0] == u'+' || digits[0] == u'-')) {
        negative = digits[0] == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return {};
    qint64 value = 0;
    bool overflow = false;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return {};
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            overflow = true;
        else
            value = value * 10 + (c.unicode() - u'0');
    }
    if (negative && (overflow || value != 0))
        return {LengthKind::negative, 0};
    if (overflow)
        return {LengthKind::tooLarge, 0};
    return {LengthKind::value, value};
}

} // namespace

HookRequest::Parsed HookRequest::parse(QByteArrayView buffer)
{
    Parsed result;
    const auto refused = [&]() -> Parsed {
        result.status = Status::refused;
        return result;
    };

    // A head is never looked for beyond its room, so a stranger cannot make
    // the listener hold more than that before it knows who is asking.
    const qsizetype end = buffer.first(qMin(buffer.size(), maxHeadBytes)).indexOf(headEnd);
    if (end < 0)
        return buffer.size() >= maxHeadBytes ? refused() : result;

    // Once the blank line is there the head cannot change: one that does not
    // read as a request never will.
    const QByteArrayView headBytes = buffer.first(end);
    if (!QUtf8StringView(headBytes.data(), headBytes.size()).isValidUtf8())
        return refused();
    const QString head = QString::fromUtf8(headBytes);
    const QStringList lines = head.split(QStringLiteral("\r\n"));
    const QStringList words = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2)
        return refused();

    int lengthLines = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = trimmedOfSpacesAndTabs(QStringView(line).first(colon)).toString().toLower();
        if (name == contentLengthHeader)
            ++lengthLines;
        result.request.headers.insert(name, trimmedOfSpacesAndTabs(QStringView(line).sliced(colon + 1)).toString());
    }
    // Which length frames the body cannot be told: the request is refused
    // with an answer at once rather than left waiting for bytes that may never come.
    if (lengthLines > 1) {
        result.status = Status::badRequest;
        return result;
    }
    const QString &target = words[1];
    const qsizetype query = target.indexOf(u'?');
    result.request.path = query < 0 ? target : target.first(query);

    const ContentLength declared = contentLength(result.request.headers.value(contentLengthHeader));
    const qint64 bodyStart = end + headEnd.size();
    if (declared.kind != LengthKind::value || declared.value > maxBodyBytes)
        return refused();
    result.headLength = bodyStart;
    result.length = bodyStart + declared.value;
    if (buffer.size() < result.length)
        return result;
    result.request.body = buffer.sliced(bodyStart, declared.value).toByteArray();
    result.status = Status::complete;
    return result;
}

HookRequestReader::HookRequestReader(HookRequest::Parsed head)
{
    m_headFound = true;
    takeHead(std::move(head));
}

void HookRequestReader::takeHead(HookRequest::Parsed parsed)
{
    m_length = parsed.length;
    m_headLength = parsed.headLength;
    m_request = std::move(parsed.request);
    const bool refused = parsed.status == HookRequest::Status::refused || parsed.status == HookRequest::Status::badRequest;
    m_status = refused ? parsed.status : HookRequest::Status::incomplete;
    if (refused)
        m_buffer = QByteArray();
}

// The body is cut out of the buffer once its last byte is in; the head is
// not read again.
HookRequest::Status HookRequestReader::completeWhenAllIn()
{
    if (m_status != HookRequest::Status::incomplete || m_length < 0 || m_buffer.size() < m_length)
        return m_status;
    m_buffer.truncate(m_length);
    m_buffer.remove(0, m_headLength);
    m_request.body = std::move(m_buffer);
    m_buffer = QByteArray();
    m_status = HookRequest::Status::complete;
    return m_status;
}

HookRequest::Status HookRequestReader::append(QByteArrayView bytes)
{
    using Status = HookRequest::Status;
    if (m_status != Status::incomplete)
        return m_status;
    m_buffer.append(bytes);

    if (!m_headFound) {
        // The terminator may straddle the previous read.
        const qsizetype from = qMax<qsizetype>(0, m_scanned - (headEnd.size() - 1));
        const qsizetype end = m_buffer.indexOf(headEnd, from);
        m_headFound = end >= 0;
        m_scanned = m_buffer.size();
        if (!m_headFound) {
            if (m_buffer.size() >= HookRequest::maxHeadBytes) {
                m_status = Status::refused;
                m_buffer = QByteArray();
            }
            return m_status;
        }
        // The head alone: the body is cut from the buffer below, like a body that comes later.
        takeHead(HookRequest::parse(QByteArrayView(m_buffer).first(end + headEnd.size())));
    }
    return completeWhenAllIn();
}

qsizetype HookRequestReader::readLimit() const
{
    if (m_headFound)
        return std::numeric_limits<qsizetype>::max();
    return qMax<qsizetype>(0, HookRequest::maxHeadBytes - m_buffer.size());
}
