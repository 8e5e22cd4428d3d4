#include "theme/accessiblefactory.h"

#include <QObject>

#include <array>

namespace AccessibleFactory {

namespace {

struct Entry
{
    Claims claims = nullptr;
    Make make = nullptr;
    Made made = nullptr;
};

constexpr int kClaimants = int(Claimant::window) + 1;

// In the order of Claimant, which is the order they are asked in.
std::array<Entry, kClaimants> &entries()
{
    static std::array<Entry, kClaimants> registered;
    return registered;
}

const Entry *firstClaiming(const QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    for (const Entry &entry : entries()) {
        if (entry.claims && entry.claims(object))
            return &entry;
    }
    return nullptr;
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    const Entry *entry = firstClaiming(object);
    return entry ? entry->make(object) : nullptr;
}

} // namespace

void add(Claimant claimant, Claims claims, Make make, Made made)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    entries()[int(claimant)] = {claims, make, made};
}

void remake(QObject *object)
{
    const Entry *due = firstClaiming(object);
    if (!due)
        return;
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(object);
    if (made && !due->made(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

std::optional<Claimant> claimantOf(const QObject *object)
{
    const Entry *entry = firstClaiming(object);
    if (!entry)
        return std::nullopt;
    return Claimant(entry - entries().data());
}

} // namespace AccessibleFactory
