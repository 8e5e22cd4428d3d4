// Times the chat's inline Markdown renderer on hostile texts of growing size
// (unmatched brackets, code-span openers, half links, emphasis openers, tags
// and plain prose) and prints, per text, how much longer twice the input takes.
// A linear renderer shows ratios near 2; a quadratic one near 4.
//
//   tarnwick-bench-markdown [smallest-kb] [doublings] [runs]     (defaults: 100, 4, 5)

#include "core/inlinemarkdown.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double medianMs(const QString &text, int runs)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const QString html = InlineMarkdown::toHtml(text);
        const auto end = std::chrono::steady_clock::now();
        if (html.isEmpty())
            std::puts("empty output");
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString repeated(const QString &piece, qsizetype size)
{
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int smallestKb = args.size() > 1 ? args[1].toInt() : 100;
    const int doublings = args.size() > 2 ? args[2].toInt() : 4;
    const int runs = args.size() > 3 ? args[3].toInt() : 5;
    const QStringList pieces{"[", "[`", "[x](", "*a", "<a", "**a *b ", "``` `` ` ", "[a](b \"",
                             "The quick brown fox jumps over the lazy dog. "};

    std::printf("%-14s", "text");
    for (int d = 0; d <= doublings; ++d)
        std::printf(" %8d KB", smallestKb << d);
    std::printf("   worst ratio\n");
    double worstOverall = 0;
    for (const QString &piece : pieces) {
        std::printf("%-14s", qPrintable(QStringLiteral("\"%1\"").arg(piece.trimmed())));
        double previous = 0;
        double worst = 0;
        for (int d = 0; d <= doublings; ++d) {
            const double ms = medianMs(repeated(piece, qsizetype(smallestKb << d) * 1024), runs);
            std::printf(" %8.2f ms", ms);
            if (previous > 0.5)
                worst = std::max(worst, ms / previous);
            previous = ms;
        }
        worstOverall = std::max(worstOverall, worst);
        std::printf("   %.2f\n", worst);
    }
    std::printf("time ratio for twice the input, worst over all texts: %.2f (linear: about 2)\n", worstOverall);
    return 0;
}
