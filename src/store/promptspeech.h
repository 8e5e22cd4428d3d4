#pragma once

#include "core/permissionrequest.h"

#include <QString>

// What a screen reader says of a pending permission prompt: plain text, with
// no directional isolates (a reader would spell them), hidden characters
// marked as the views mark them.
namespace PromptSpeech {

// The short form of what the answer applies to, on one line.
QString preview(const PermissionRequest &request);
// "Permission: shop, Bash, $ npm run build": the project, the tool and the
// short form; parts that are empty are left out.
QString groupName(const PermissionRequest &request, const QString &preview);
// The whole text the answer applies to, hidden characters marked: what a
// reader reads character by character.
QString wholeText(const PermissionRequest &request);
// The text the answer applies to as the views' tooltips show it: its short
// form, longer, marked and folded as the preview is, and the note of what
// it leaves out.
QString description(const PermissionRequest &request);

} // namespace PromptSpeech
