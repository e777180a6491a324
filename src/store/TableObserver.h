#pragma once

#include <QString>

class NSObjectExtention;

// Hears of every record saved into one table, just before and just after the save: a list
// over the table takes the new row in place instead of reading the table again.
class TableObserver {
  public:
    virtual ~TableObserver() = default;

    virtual void recordWillBeSaved(const NSObjectExtention& record) = 0;
    // Only after a save that succeeded.
    virtual void recordSaved(const NSObjectExtention& record) = 0;

    static void observe(const QString& table, TableObserver* observer);
    static void forget(const QString& table, TableObserver* observer);

    // Called by the save itself (`synchronize`).
    static void willSave(const QString& table, const NSObjectExtention& record);
    static void saved(const QString& table, const NSObjectExtention& record);
};
