#pragma once

#include <QString>

// Token prices per model and the short model labels shown in tables and cards.
namespace Pricing {

// US dollars per 1,000,000 tokens.
struct Rate
{
    double input = 0;
    double output = 0;
    double cacheWrite = 0;
    double cacheRead = 0;

    bool operator==(const Rate &) const = default;
};

// Every name gets a price; unknown names are priced like Sonnet.
Rate rate(const QString &model);

// "claude-opus-4-1-20250805" → "Opus 4.1", "gpt-5-codex" → "GPT-5-codex".
QString displayName(const QString &model);

// Dollars for one usage event.
double cost(const Rate &rate, qint64 input, qint64 output, qint64 cacheRead, qint64 cacheWrite);

} // namespace Pricing
