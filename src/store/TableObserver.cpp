/*
 * Keeps a process-wide registry from table name to the observers registered for it, and relays
 * each save's before and after notices to them. `observe` and `forget` edit the registry.
 * `willSave` and `saved` walk a copy of a table's list, so an observer may register or unregister
 * during a notice without upsetting the loop.
 */
#include "store/TableObserver.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Keyed by the exact table name, as the registration cache is.
std::unordered_map<QString, std::vector<TableObserver*>>& observers() {
    static std::unordered_map<QString, std::vector<TableObserver*>> map;
    return map;
}

// A copy: an observer may stop observing while it hears of a save.
std::vector<TableObserver*> observersOf(const QString& table) {
    const auto it = observers().find(table);
    return it == observers().end() ? std::vector<TableObserver*>() : it->second;
}

}  // namespace

void TableObserver::observe(const QString& table, TableObserver* observer) {
    // Registering the same observer twice makes it hear each notice twice. `forget` then removes
    // every entry of it.
    observers()[table].push_back(observer);
}

void TableObserver::forget(const QString& table, TableObserver* observer) {
    const auto it = observers().find(table);
    if (it == observers().end()) return;
    std::erase(it->second, observer);
    // An emptied list is dropped, so `observers().empty()` really means nothing is observed.
    if (it->second.empty()) observers().erase(it);
}

void TableObserver::willSave(const QString& table, const NSObjectExtention& record) {
    // Skips the lookup and the copy when no table is observed at all.
    if (observers().empty()) return;
    for (TableObserver* observer : observersOf(table))
        observer->recordWillBeSaved(record);
}

void TableObserver::saved(const QString& table, const NSObjectExtention& record) {
    if (observers().empty()) return;
    for (TableObserver* observer : observersOf(table))
        observer->recordSaved(record);
}
