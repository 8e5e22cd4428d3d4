/*
 * Picks the accessible interface for a widget by walking one process-wide list, sorted by
 * claimant, until a test accepts it. Marking code registers with add() and calls remake() once its
 * mark is in place; Qt enters through factory(). Both ways use firstClaiming(), so they agree on
 * the entry.
 */
#include "theme/accessiblefactory.h"

#include <QObject>

#include <algorithm>
#include <vector>

namespace AccessibleFactory {

namespace {

struct Entry
{
    Claimant claimant;
    Claims claims = nullptr;
    Make make = nullptr;
    Made made = nullptr;
};

// In the order of Claimant, which is the order they are asked in; classes
// with an interface of their own, in the order they were added.
std::vector<Entry> &entries()
{
    static std::vector<Entry> registered;
    return registered;
}

const Entry *firstClaiming(const QObject *object)
{
    // Only widgets pass, so a claimant's make function may cast the object to QWidget without
    // checking.
    if (!object || !object->isWidgetType())
        return nullptr;
    for (const Entry &entry : entries()) {
        if (entry.claims(object))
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
    std::vector<Entry> &list = entries();
    const auto same = [&](const Entry &entry) { return entry.claimant == claimant && entry.claims == claims; };
    if (std::any_of(list.begin(), list.end(), same))
        return;
    // Goes before the first higher claimant, so equals keep the order they were added: role added
    // to table, role, window lands between role and window.
    const auto after = std::find_if(list.begin(), list.end(),
                                    [&](const Entry &entry) { return int(entry.claimant) > int(claimant); });
    list.insert(after, Entry{claimant, claims, make, made});
}

void remake(QObject *object)
{
    const Entry *due = firstClaiming(object);
    if (!due)
        return;
    // The query may itself make the interface through factory(); that one passes made() and stays.
    // Deleting a stale one lets the next query make it anew.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(object);
    if (made && !due->made(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

std::optional<Claimant> claimantOf(const QObject *object)
{
    const Entry *entry = firstClaiming(object);
    if (!entry)
        return std::nullopt;
    return entry->claimant;
}

} // namespace AccessibleFactory
