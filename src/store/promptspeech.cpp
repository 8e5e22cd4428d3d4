/*
 * Turns a permission request into plain strings for a screen reader. The preview and group name
 * pass through spoken(), which folds line breaks and strips isolates; wholeText() and
 * description() only strip isolates and fold nothing here.
 */
#include "store/promptspeech.h"

#include "core/textutil.h"
#include "store/commandpreview.h"
#include "store/sessiontexts.h"

namespace {
// As many lines as the notch card shows of the short form.
constexpr int kPreviewLines = 4;
constexpr qsizetype kPreviewLineCharacters = 1024;

QString spoken(const QString &text)
{
    return TextUtil::withoutIsolates(TextUtil::oneLineOfAnyBreak(text));
}
} // namespace

namespace PromptSpeech {

QString preview(const PermissionRequest &request)
{
    return spoken(CommandPreview::ofPrompt(request, kPreviewLines, kPreviewLineCharacters).text());
}

QString groupName(const PermissionRequest &request, const QString &preview)
{
    QStringList parts;
    if (!request.cwd.isEmpty())
        parts << spoken(SessionTexts::visibleMarks(TextUtil::lastPathComponent(request.cwd)));
    parts << spoken(SessionTexts::visibleMarks(request.toolName)) << spoken(preview);
    // An empty tool name or preview would otherwise leave a stray separator, as in "Permission:
    // shop, , ls".
    parts.removeAll(QString());
    return QStringLiteral("Permission: ") + parts.join(QStringLiteral(", "));
}

QString wholeText(const PermissionRequest &request)
{
    return TextUtil::withoutIsolates(SessionTexts::visibleMarks(SessionTexts::permissionText(request)));
}

QString description(const PermissionRequest &request)
{
    return TextUtil::withoutIsolates(CommandPreview::excerptOfPrompt(request));
}

} // namespace PromptSpeech
