// Feeds arbitrary text to the chat's inline Markdown renderer and checks that
// the fragment is well-formed, holds only the renderer's own tags and links
// only to web and mail addresses, and that its work stays linear in the text.
#include "core/inlinemarkdown.h"

#include "fuzzcheck.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    qint64 steps = 0;
    const QString html = InlineMarkdown::toHtml(text, &steps);
    check(InlineMarkdown::withinLinearWork(steps, text.size()));

    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z]+)((?: href=\"[^\"<>]*\")?)>"));
    static const QStringList allowed = {"b", "i", "s", "code", "a"};
    QStringList open;
    qsizetype at = 0;
    while (at < html.size()) {
        const qsizetype lt = html.indexOf(u'<', at);
        check(html.indexOf(u'>', at) == -1 || (lt >= 0 && html.indexOf(u'>', at) > lt));
        if (lt < 0)
            break;
        const QRegularExpressionMatch m = tag.match(html, lt, QRegularExpression::NormalMatch,
                                                    QRegularExpression::AnchorAtOffsetMatchOption);
        check(m.hasMatch());
        const QString name = m.captured(2);
        check(allowed.contains(name));
        if (m.captured(1).isEmpty()) {
            check(m.captured(3).isEmpty() == (name != u"a"));
            if (name == u"a") {
                const QString href = m.captured(3).mid(7).chopped(1);
                check(href.startsWith(u"http://") || href.startsWith(u"https://") || href.startsWith(u"mailto:"));
                check(!open.contains(u"a"));
            }
            open.append(name);
        } else {
            check(m.captured(3).isEmpty());
            check(!open.isEmpty() && open.takeLast() == name);
        }
        at = m.capturedEnd();
    }
    check(open.isEmpty());
    // Every "&" starts one of the entities the renderer writes.
    static const QRegularExpression stray(QStringLiteral("&(?!(lt|gt|amp|quot);)"));
    check(!stray.match(html).hasMatch());
    return 0;
}
