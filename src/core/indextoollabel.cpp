/*
 * Builds a tool call's one-line label in two steps: a from overload collects the same five members
 * from either JSON form, then describe uses the first one present, in a fixed order.
 */
#include "core/indextoollabel.h"

#include "core/textutil.h"

namespace {

// A missing key yields an undefined value, which is not a string, so it gives nullopt just as a
// number would; an empty string still counts as present.
std::optional<QString> jsonString(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<QString> elementString(IndexJson::Object object, std::string_view key)
{
    const auto text = IndexJson::string(object, key);
    return text ? std::optional<QString>(IndexJson::text(*text)) : std::nullopt;
}

} // namespace

ToolInput ToolInput::from(const QJsonObject &input)
{
    return ToolInput{jsonString(input, QLatin1String("command")), jsonString(input, QLatin1String("file_path")),
                     jsonString(input, QLatin1String("pattern")), jsonString(input, QLatin1String("description")),
                     jsonString(input, QLatin1String("url"))};
}

ToolInput ToolInput::from(IndexJson::Object input)
{
    return ToolInput{elementString(input, "command"), elementString(input, "file_path"),
                     elementString(input, "pattern"), elementString(input, "description"),
                     elementString(input, "url")};
}

namespace IndexToolLabel {

QString describe(const QString &name, const ToolInput &input)
{
    // The order of these tests is the precedence: a call with both a command and a description is
    // labelled by its command.
    if (input.command) {
        QString command = *input.command;
        // Newlines become spaces before trimming, and trimming comes before the cut, so blank
        // edges use up none of the 90.
        command.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QStringLiteral("$ ") + TextUtil::truncated(command.trimmed(), 90);
    }
    if (input.filePath)
        return name + QLatin1Char(' ') + TextUtil::lastPathComponent(*input.filePath);
    if (input.pattern)
        return name + QLatin1Char(' ') + TextUtil::truncated(*input.pattern, 60);
    if (input.description)
        return name + QStringLiteral(" · ") + TextUtil::truncated(*input.description, 60);
    if (input.url)
        return name + QLatin1Char(' ') + TextUtil::truncated(*input.url, 60);
    return name;
}

} // namespace IndexToolLabel
