#pragma once

#include "core/agentkind.h"

#include <QMap>
#include <QString>

// The logo table: per agent, the tile colour, how the logo sits on it and the
// logo image (SVG or PNG, standard Base64). The product ships no brand
// artwork, so every image is empty and AgentIcon draws the agent's symbol on
// its colour; a row given a valid image shows that image instead.
namespace AgentLogoData {
enum class Mode { pad, bleed };

struct Entry {
    quint32 tile = 0;   // 0xRRGGBB; the top byte is ignored
    Mode mode = Mode::pad;
    QString base64;
    bool operator==(const Entry &) const = default;
};

// One row for every agent, built once.
const QMap<AgentKind, Entry> &entries();
}
