#pragma once

#include "core/indexjson.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The members of a tool call's input that its one-line label is made from.
struct ToolInput
{
    std::optional<QString> command;
    std::optional<QString> filePath;
    std::optional<QString> pattern;
    std::optional<QString> description;
    std::optional<QString> url;

    static ToolInput from(const QJsonObject &input);
    static ToolInput from(IndexJson::Object input);
};

namespace IndexToolLabel {

// "$ command" for a shell command, else the tool name with the file name,
// pattern, description or address it works on, else the name alone.
QString describe(const QString &name, const ToolInput &input);

} // namespace IndexToolLabel
