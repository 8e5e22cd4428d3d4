// The Actions page with 10,000 saved actions: opening it builds only the rows
// in sight, and deleting one moves the rows in sight instead of rebuilding
// the list. The delete includes handing actions.json to the store's writer
// (it is written on another thread) and the repaint of the moved rows.

#include "benchcontext.h"

#include "dashboard/actions/actionspage.h"
#include "store/appstore.h"

#include <QUuid>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr double openBudgetMs = 100;
constexpr double deleteBudgetMs = 10;
constexpr int savedActions = 10'000;
} // namespace

void actionsPhases(BenchContext &context)
{
    const QList<SavedAction> before = context.store.actions();
    QList<SavedAction> many;
    many.reserve(savedActions);
    for (int i = 0; i < savedActions; ++i) {
        SavedAction action;
        action.id = QUuid::createUuid();
        action.name = QStringLiteral("Deploy service %1").arg(i);
        action.command = QStringLiteral("kubectl rollout restart deployment/service-%1 --namespace staging").arg(i);
        action.directory = QStringLiteral("~/src/service-%1").arg(i);
        many.append(action);
    }
    context.store.setActions(many);

    auto *layout = context.window.layout() ? static_cast<QVBoxLayout *>(context.window.layout())
                                           : new QVBoxLayout(&context.window);
    layout->setContentsMargins(0, 0, 0, 0);
    context.window.show();
    std::unique_ptr<ActionsPage> page;
    context.measure(QStringLiteral("actions: open with 10,000 saved"), openBudgetMs, [&] {
        page = std::make_unique<ActionsPage>(context.store, context.desktop, &context.window);
        layout->addWidget(page.get());
        page->show();
        page->flush();
        BenchContext::settle();
    });
    context.measure(QStringLiteral("actions: delete one of 10,000"), deleteBudgetMs, [&] {
        page->remove(context.store.actions().at(3).id);
        page->flush();
        BenchContext::settle();
    });
    page.reset();
    context.store.setActions(before);
    BenchContext::settle();
}
