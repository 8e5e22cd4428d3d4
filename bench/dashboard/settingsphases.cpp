// The Settings page with 20,000 always-allow rules: opening it builds only
// the rule rows in sight, scrolling the list to its end builds the rows that
// come into sight, and removing a rule moves the rows in sight instead of
// rebuilding the list. The removal includes handing settings.json to the store's writer
// (it is written on another thread) and the repaint of the moved rows.

#include "benchcontext.h"

#include "dashboard/settings/ruleslist.h"
#include "dashboard/settings/settingspage.h"
#include "store/appstore.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr double openBudgetMs = 100;
constexpr double stallBudgetMs = 50;
constexpr int rules = 20'000;
} // namespace

void settingsPhases(BenchContext &context)
{
    const QStringList before = context.store.settings().alwaysAllowRules;
    QStringList many;
    many.reserve(rules);
    for (int i = 0; i < rules; ++i)
        many.append(QStringLiteral("Bash|kubectl rollout restart deployment/service-%1 --namespace staging").arg(i));
    context.store.updateSettings([&](AppSettings &settings) { settings.alwaysAllowRules = many; });

    auto *layout = context.window.layout() ? static_cast<QVBoxLayout *>(context.window.layout())
                                           : new QVBoxLayout(&context.window);
    layout->setContentsMargins(0, 0, 0, 0);
    context.window.show();
    std::unique_ptr<SettingsPage> page;
    context.measure(QStringLiteral("settings: open with 20,000 rules"), openBudgetMs, [&] {
        page = std::make_unique<SettingsPage>(context.store, context.desktop, &context.window);
        layout->addWidget(page.get());
        page->show();
        page->flush();
        BenchContext::settle();
    });
    // The rules scroll in a box of their own.
    QScrollBar *bar = page->findChild<RulesList *>()->findChild<QScrollArea *>()->verticalScrollBar();
    context.measure(QStringLiteral("settings: scroll to the last of 20,000 rules"), stallBudgetMs, [&] {
        bar->setValue(bar->value() == bar->maximum() ? 0 : bar->maximum());
        BenchContext::settle();
    });
    int removed = 0;
    context.measure(QStringLiteral("settings: remove one of 20,000 rules"), stallBudgetMs, [&] {
        const QString rule = context.store.settings().alwaysAllowRules.at(++removed);
        context.store.updateSettings([&](AppSettings &settings) { settings.alwaysAllowRules.removeAll(rule); });
        page->flush();
        BenchContext::settle();
    });
    page.reset();
    context.store.updateSettings([&](AppSettings &settings) { settings.alwaysAllowRules = before; });
    BenchContext::settle();
}
