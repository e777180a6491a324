#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "store/SqlValue.h"
#include "store/TableObserver.h"

class NSObjectExtention;
class RecordClass;
class ResultSet;
struct RecordField;

// The untyped part of RecordWindow<T>: the rows of one table that match one column's value,
// in key order, read from the database a page at a time as positions are asked for. Only a
// run of neighbouring rows (a fixed budget) and the records someone else still holds or
// changed in memory are kept; everything else stays in the database. The row count comes
// from the (column, key) index: the first rows are counted at once, the rest in slices on the
// main queue. Saves into the table (`synchronize`) are merged in place.
class RecordWindowCore : public TableObserver {
  public:
    enum class Order { NewestFirst, OldestFirst };  // by descending or ascending key
    struct Budget {
        int pageRows = 32;      // rows read at a time
        int heldRows = 96;      // rows of the run kept at most
        int firstCount = 2048;  // rows counted before the list is first shown
        int countSlice = 8192;  // rows counted per turn of the main queue afterwards (~1 ms)
    };

    ~RecordWindowCore() override;
    RecordWindowCore(const RecordWindowCore&) = delete;
    RecordWindowCore& operator=(const RecordWindowCore&) = delete;

    // Rows in the list as far as they are counted (all of them once counting is done).
    std::size_t size() const { return counted_ - hidden_.size(); }
    bool empty() const { return size() == 0; }
    bool isCounting() const { return !countDone_; }
    // The list as the table holds it now: every held row and hidden row let go, counted anew.
    void reload();
    // The same, over the rows whose column holds another value (another user's).
    void reloadFor(uint64_t value);
    // Counts the rest at once instead of in the background.
    void finishCounting();
    // Takes the row of that key off the list, not off the table, until the next reload or
    // `showHidden`. False when the key is not in the list.
    bool hide(uint64_t key);
    void showHidden();
    // Where the row of that key stands, or none when it is not in the list.
    std::optional<std::size_t> positionOf(uint64_t key) const;

    // After the background count found more rows: the list grew at its end, from `previous`.
    std::function<void(std::size_t previous)> onCounted;

    // What is held now: the run of neighbouring rows, and records kept beside it.
    std::size_t rowsHeld() const { return run_.size() + kept_.size(); }
    const QString& table() const { return table_; }

  protected:
    RecordWindowCore(const RecordClass& meta, QString table, QString column, uint64_t value,
                     Order order, Budget budget);
    // The record at that position (the same object for as long as anyone holds it), or none
    // past the end or when the database no longer has the row.
    std::shared_ptr<NSObjectExtention> recordAt(std::size_t position) const;

    // The typed hooks of RecordWindow<T>.
    virtual std::shared_ptr<NSObjectExtention> newRecord() const = 0;
    virtual std::shared_ptr<NSObjectExtention> copyOf(const NSObjectExtention& record) const = 0;
    virtual void assign(NSObjectExtention& to, const NSObjectExtention& from) const = 0;

  private:
    struct Row {
        int64_t key = 0;
        std::shared_ptr<NSObjectExtention> record;
        std::vector<SqlValue> stored;  // the values as the table holds them
    };
    // A read: from an anchor row (included), or from either end, `offset` rows on.
    enum class From { Start, End, AtOrAfter, AtOrBefore, After, Before };
    struct Read {
        From from = From::Start;
        int64_t key = 0;
        std::size_t offset = 0;
        std::size_t limit = 0;
    };

    // this key comes before that one in the list
    bool before(int64_t a, int64_t b) const { return descending_ ? a > b : a < b; }
    int64_t keyOf(const NSObjectExtention& record) const;
    bool belongs(const NSObjectExtention& record) const;
    std::vector<SqlValue> valuesOf(const NSObjectExtention& record) const;
    bool changedInMemory(const Row& row) const;

    std::vector<Row> read(const Read& what) const;
    QString selectSql(From from, bool hiding) const;
    Row rowFrom(const ResultSet& rows, const std::vector<int>& columns, int keyColumn) const;
    void readAround(std::size_t position) const;
    void extendForward(std::size_t count) const;
    void extendBackward(std::size_t count) const;
    // A row leaves the run: kept while someone holds it or it was changed in memory.
    void letGo(Row&& row) const;
    void sweepKept() const;
    void trimFront() const;
    void trimBack() const;
    void noteAnchor(std::size_t position, int64_t key) const;
    // Rows after `key` moved by `delta` positions.
    void shiftAfter(int64_t key, int delta);

    bool countSlice(std::size_t limit);
    void scheduleCounting();
    bool isCounted(int64_t key) const;
    std::optional<bool> memberInDatabase(int64_t key) const;
    void added(const NSObjectExtention& record, int64_t key);
    void removed(int64_t key);

    void recordWillBeSaved(const NSObjectExtention& record) override;
    void recordSaved(const NSObjectExtention& record) override;

    const RecordClass& meta_;
    const RecordField* keyField_;
    const RecordField* columnField_;
    QString table_;
    QString column_;
    QString keyColumn_;
    int64_t value_;
    bool descending_;
    Budget budget_;

    // Rows runStart_ … runStart_ + run_.size() − 1, in list order, with no gap.
    mutable std::deque<Row> run_;
    mutable std::size_t runStart_ = 0;
    // Records outside the run that someone holds or that were changed in memory.
    mutable std::unordered_map<int64_t, Row> kept_;
    // Rows seen before (position, key), by position, to start later reads near them.
    struct Anchor {
        std::size_t position;
        int64_t key;
    };
    mutable std::vector<Anchor> anchors_;
    std::set<int64_t> hidden_;
    QString hiddenJson_;

    std::size_t counted_ = 0;  // hidden rows included
    std::optional<int64_t> countedTo_;
    bool countDone_ = true;
    quint64 countTimer_ = 0;

    std::optional<int64_t> savingKey_;
    bool savingWasMember_ = false;
};
