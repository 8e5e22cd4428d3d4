// Feeds arbitrary bytes to the hook request parser, whole and cut into reads,
// and checks that both ways agree and that the outcome is sound.
#include "services/hookrequest.h"

#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const HookRequest::Parsed whole = HookRequest::parse(bytes);

    if (whole.status == HookRequest::Status::complete) {
        check(whole.length >= 0 && whole.length <= bytes.size());
        check(whole.request.body.size() <= whole.length);
        check(bytes.first(whole.length).endsWith(whole.request.body));
        check(!whole.request.path.contains(u'?'));
    }

    // The same bytes in reads whose sizes come from the bytes themselves.
    HookRequestReader reader;
    HookRequest::Status status = HookRequest::Status::incomplete;
    qsizetype offset = 0;
    unsigned step = size ? data[0] : 1;
    while (offset < bytes.size()) {
        const qsizetype length = qMin<qsizetype>(1 + step % 97, bytes.size() - offset);
        status = reader.append(bytes.sliced(offset, length));
        offset += length;
        step = step * 31 + 7;
    }
    check(status == whole.status);
    if (status == HookRequest::Status::complete)
        check(reader.request() == whole.request);
    return 0;
}
