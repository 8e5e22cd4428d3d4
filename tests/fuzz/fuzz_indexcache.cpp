// Feeds arbitrary bytes to the index cache's reader. The reader finds the
// entries before it parses them; whatever it accepts must be one valid JSON
// object, and what it decodes must survive being written and read again.
#include "core/indexcache.h"

#include "fuzzcheck.h"

#include <simdjson.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<FileTable> table = IndexCache::decode(bytes);
    if (!table)
        return 0;

    simdjson::dom::parser parser;
    simdjson::dom::object whole;
    check(parser.parse(bytes.constData(), size_t(bytes.size())).get_object().get(whole) == simdjson::SUCCESS);
    check(whole.size() >= table->size());

    QByteArray again = "{";
    for (const auto &[path, state] : *table) {
        const QByteArray member = IndexCache::encodeMember(path, state);
        check(!member.isNull());
        again += (again.size() > 1 ? "," : "") + member;
    }
    again += "}";
    const std::optional<FileTable> reread = IndexCache::decode(again);
    check(reread && reread->size() == table->size());
    for (const auto &[path, state] : *table)
        check(IndexCache::encodeMember(path, reread->at(path)) == IndexCache::encodeMember(path, state));
    return 0;
}
