#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <utility>

// One HTTP request as a hook command sends it: the path, the header lines and
// exactly Content-Length bytes of body. Anything after that is not ours to read.
struct HookRequest
{
    // The head, up to and including its blank line; curl's is under 1 KiB.
    static constexpr qsizetype maxHeadBytes = 16 * 1024;
    // The body; only a request the listener has admitted gets this far.
    static constexpr qsizetype maxBodyBytes = 16 * 1024 * 1024;

    QString path;                    // the target up to its first "?"
    QHash<QString, QString> headers; // names trimmed and lower-cased, values trimmed
    QByteArray body;

    bool operator==(const HookRequest &) const = default;

    enum class Status {
        incomplete, // wait for more bytes
        complete,
        refused,    // close without an answer: a head too long or unreadable, a negative or too large length
        badRequest, // answer 400: the head gives the body's length more than once
    };
    struct Parsed;

    // Reads the request at the start of `buffer`.
    static Parsed parse(QByteArrayView buffer);
};

struct HookRequest::Parsed
{
    Status status = Status::incomplete;
    // With a readable head: path and headers (and, when complete, the body).
    HookRequest request;
    // Head plus body in bytes once a readable head is there; -1 before.
    qsizetype length = -1;
    // The head's bytes, its blank line included, once it is readable; -1 before.
    qsizetype headLength = -1;
};

// Collects the bytes of one connection and parses them as they arrive without
// scanning the same bytes again and again: the head terminator is searched
// only in new bytes, and the head is parsed once.
class HookRequestReader
{
public:
    HookRequestReader() = default;
    // Starts from a head already parsed from bytes looked at where they lay:
    // those bytes still come through append(), but are not parsed again.
    explicit HookRequestReader(HookRequest::Parsed head);

    // Adds bytes read from the connection. Once complete or refused the
    // outcome no longer changes and further bytes are dropped.
    HookRequest::Status append(QByteArrayView bytes);
    HookRequest::Status status() const { return m_status; }
    // Whether a readable head has arrived (the body may still be missing).
    bool hasHead() const { return m_length >= 0; }
    // How many bytes the next read may take: what is left of the head's room
    // until the head is in, then any number.
    qsizetype readLimit() const;
    // Path and headers once hasHead(); the body too once complete.
    const HookRequest &request() const { return m_request; }
    // Hands the complete request over; the reader keeps nothing of it.
    HookRequest takeRequest() { return std::exchange(m_request, HookRequest()); }

private:
    void takeHead(HookRequest::Parsed parsed);
    HookRequest::Status completeWhenAllIn();

    QByteArray m_buffer;
    qsizetype m_scanned = 0;
    bool m_headFound = false;
    qsizetype m_length = -1;
    qsizetype m_headLength = -1;
    HookRequest::Status m_status = HookRequest::Status::incomplete;
    HookRequest m_request;
};
