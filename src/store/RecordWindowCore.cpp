/*
 * Gives a list of the rows whose column holds one value, by position, while holding only a small
 * stretch of them in memory. recordAt looks for a position in a deque of neighbouring rows (run_).
 * When the position is not there, it extends the run by a page or reads a fresh page, starting
 * from the nearest remembered (position, key) anchor or from either end. Rows that leave the run
 * stay in kept_ while the object is shared elsewhere or differs from its stored values. The count
 * grows in slices on the main queue. Save notices arrive from TableObserver in pairs
 * (recordWillBeSaved, then recordSaved) and adjust the count, the run and the anchors in place.
 */
#include "store/RecordWindowCore.h"

#include <QStringList>
#include <algorithm>

#include "core/MainQueue.h"
#include "store/DataBase.h"
#include "store/NSObjectExtention.h"
#include "store/RecordClass.h"
#include "store/ResultSet.h"

namespace {

// Enough to come back near any row seen before without keeping one anchor per page.
constexpr std::size_t kMaxAnchors = 1024;

// A value that is not an integer (null, text) reads as 0, so a record without an integer key has
// key 0.
int64_t integerOf(const SqlValue& value) {
    const auto* integer = std::get_if<int64_t>(&value);
    return integer ? *integer : 0;
}

// Reads are never shorter than a page.
std::size_t atLeastAPage(std::size_t count, std::size_t page) {
    // Example: a row 3 past the run's end with pages of 32 reads 32 rows, not 3.
    return std::max(count, page);
}

}  // namespace

// keyField_ and columnField_ stay null when the class has no such field; keyOf then gives 0 and
// belongs gives false. countDone_ starts true and counted_ at 0, so the list stays empty until
// reload().
RecordWindowCore::RecordWindowCore(const RecordClass& meta, QString table, QString column,
                                   uint64_t value, Order order, Budget budget)
    : meta_(meta),
      keyField_(meta.field(meta.primaryKey())),
      columnField_(meta.field(column)),
      table_(table.isEmpty() ? meta.defaultTableName() : std::move(table)),
      column_(std::move(column)),
      keyColumn_(meta.primaryKey()),
      value_(static_cast<int64_t>(value)),
      descending_(order == Order::NewestFirst),
      budget_(budget) {
    // Clamps the budget: a page of 0 becomes 1, and heldRows 10 with pages of 32 becomes 64. The
    // trim after an extension of one page therefore never drops the row just asked for.
    budget_.pageRows = std::max(1, budget_.pageRows);
    budget_.heldRows = std::max(budget_.heldRows, 2 * budget_.pageRows);
    budget_.firstCount = std::max(1, budget_.firstCount);
    budget_.countSlice = std::max(1, budget_.countSlice);
    // The destructor unregisters this, so the observer never calls into a destroyed list.
    TableObserver::observe(table_, this);
}

RecordWindowCore::~RecordWindowCore() {
    TableObserver::forget(table_, this);
    // The pending count lambda captures this, so it must not run after destruction.
    if (countTimer_) MainQueue::shared().cancel(countTimer_);
}

int64_t RecordWindowCore::keyOf(const NSObjectExtention& record) const {
    return keyField_ ? integerOf(keyField_->value(record)) : 0;
}

bool RecordWindowCore::belongs(const NSObjectExtention& record) const {
    return columnField_ && integerOf(columnField_->value(record)) == value_;
}

std::vector<SqlValue> RecordWindowCore::valuesOf(const NSObjectExtention& record) const {
    std::vector<SqlValue> values;
    values.reserve(meta_.propertys().size());
    for (const RecordField& field : meta_.propertys())
        values.push_back(field.value(record));
    return values;
}

// A like changed in memory makes the current values differ from the stored ones, so letGo keeps
// that record.
bool RecordWindowCore::changedInMemory(const Row& row) const {
    return valuesOf(*row.record) != row.stored;
}

// ---- reading ---------------------------------------------------------------------------

QString RecordWindowCore::selectSql(From from, bool hiding) const {
    // Reads toward the list's start run the SQL against list order; read() reverses the rows
    // afterwards.
    const bool reversed = from == From::End || from == From::AtOrBefore || from == From::Before;
    // In list order "after" is a smaller key when the newest come first.
    const QString later = descending_ ? QStringLiteral("<") : QStringLiteral(">");
    const QString earlier = descending_ ? QStringLiteral(">") : QStringLiteral("<");
    QString bound;
    switch (from) {
        case From::Start:
        case From::End:
            break;
        case From::AtOrAfter:
            bound = later + '=';
            break;
        case From::After:
            bound = later;
            break;
        case From::AtOrBefore:
            bound = earlier + '=';
            break;
        case From::Before:
            bound = earlier;
            break;
    }
    // Names go into the text and values are bound. read() must pass them in placeholder order:
    // value, bound key, hidden JSON, limit, offset.
    QString sql = QStringLiteral("select * from %1 where %2 = ?").arg(table_, column_);
    if (!bound.isEmpty()) sql += QStringLiteral(" and %1 %2 ?").arg(keyColumn_, bound);
    // Every hidden key travels as one JSON array parameter, unpacked by SQLite's json_each.
    if (hiding)
        sql += QStringLiteral(" and %1 not in (select value from json_each(?))").arg(keyColumn_);
    // Example, NewestFirst with keys 50, 40, 30: AtOrBefore 40 gives "key >= 40 order by key asc",
    // which returns 40, 50, and the reversal in read() gives 50, 40.
    const bool downwards = descending_ != reversed;
    sql += QStringLiteral(" order by %1 %2 limit ? offset ?")
               .arg(keyColumn_, downwards ? QStringLiteral("desc") : QStringLiteral("asc"));
    return sql;
}

RecordWindowCore::Row RecordWindowCore::rowFrom(const ResultSet& rows,
                                                const std::vector<int>& columns,
                                                int keyColumn) const {
    const int64_t key = rows.longLongIntForColumn(keyColumn);
    // Someone still holds this row's record: it stays the one object they share.
    if (const auto kept = kept_.find(key); kept != kept_.end()) {
        Row row = std::move(kept->second);
        kept_.erase(kept);
        return row;
    }
    Row row;
    row.key = key;
    row.record = newRecord();
    meta_.fill(*row.record, rows, columns);
    row.stored = valuesOf(*row.record);
    return row;
}

std::vector<RecordWindowCore::Row> RecordWindowCore::read(const Read& what) const {
    std::vector<Row> rows;
    // A zero limit or a table that cannot be registered reads nothing.
    if (what.limit == 0 || !meta_.registTable(table_)) return rows;
    const bool hiding = !hidden_.empty();
    std::vector<SqlValue> arguments{value_};
    if (what.from != From::Start && what.from != From::End) arguments.emplace_back(what.key);
    if (hiding) arguments.emplace_back(hiddenJson_);
    arguments.emplace_back(static_cast<int64_t>(what.limit));
    arguments.emplace_back(static_cast<int64_t>(what.offset));
    const std::unique_ptr<ResultSet> result =
        meta_.database().executeQuery(selectSql(what.from, hiding), arguments);
    // A failed query also gives no rows, and callers then see a short or empty run.
    if (!result) return rows;
    const std::vector<int> columns = meta_.columnIndexes(*result);
    const int keyColumn = result->columnIndex(keyColumn_);
    rows.reserve(what.limit);
    while (result->next())
        rows.push_back(rowFrom(*result, columns, keyColumn));
    if (what.from == From::End || what.from == From::AtOrBefore || what.from == From::Before)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

std::shared_ptr<NSObjectExtention> RecordWindowCore::recordAt(std::size_t position) const {
    if (position >= size()) return nullptr;
    const auto inRun = [&] { return position >= runStart_ && position < runStart_ + run_.size(); };
    if (!inRun()) {
        const std::size_t page = static_cast<std::size_t>(budget_.pageRows);
        const std::size_t end = runStart_ + run_.size();
        // Before reading, kept rows nobody else holds and that are unchanged are dropped, so kept_
        // does not grow with every page.
        sweepKept();
        // Example with pages of 32 and a run over 64..95: asking for 100 extends forward by max(5,
        // 32) = 32 rows, giving 96..127. Asking for 40 extends backward by max(24, 32) rows,
        // giving 32..63. Asking for 10 reads a fresh page.
        if (!run_.empty() && position >= end && position < end + page)
            extendForward(atLeastAPage(position - end + 1, page));
        else if (!run_.empty() && position < runStart_ && position + page >= runStart_)
            extendBackward(atLeastAPage(runStart_ - position, page));
        else
            readAround(position);
    }
    // The read may have come back short because the table shrank since counting.
    if (!inRun()) return nullptr;
    return run_[position - runStart_].record;
}

void RecordWindowCore::extendForward(std::size_t count) const {
    const std::size_t end = runStart_ + run_.size();
    // Keyset read strictly after the last held key. An empty result leaves the run as it was.
    std::vector<Row> rows = read({From::After, run_.back().key, 0, count});
    if (rows.empty()) return;
    noteAnchor(end, rows.front().key);
    for (Row& row : rows)
        run_.push_back(std::move(row));
    trimFront();
}

void RecordWindowCore::extendBackward(std::size_t count) const {
    std::vector<Row> rows = read({From::Before, run_.front().key, 0, count});
    // Fewer rows than positions before the run would mean the table changed behind our back.
    if (rows.empty() || rows.size() > runStart_) return;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        run_.push_front(std::move(*it));
    runStart_ -= rows.size();
    noteAnchor(runStart_, run_.front().key);
    trimBack();
}

void RecordWindowCore::readAround(std::size_t position) const {
    const std::size_t page = static_cast<std::size_t>(budget_.pageRows);
    const std::size_t total = size();
    // Example: pages of 32, position 70, total 80 give first 64, limit min(32, 16) = 16, last 79.
    const std::size_t first = position - position % page;
    const std::size_t limit = std::min(page, total - first);
    const std::size_t last = first + limit - 1;

    // The held run is given up first: rows someone holds wait beside it and come back as
    // the same objects when the new page names them.
    if (!run_.empty()) noteAnchor(runStart_, run_.front().key);
    for (Row& row : run_)
        letGo(std::move(row));
    run_.clear();

    // From the nearest place whose key is known: the start, an anchor, or the end.
    Read best{From::Start, 0, first, limit};
    // Counting from the end is only trusted once the total is final. With total 80 and last 79,
    // the offset from End is 0.
    if (countDone_ && total - 1 - last < best.offset)
        best = {From::End, 0, total - 1 - last, limit};
    const auto byPosition = [](const Anchor& anchor, std::size_t at) {
        return anchor.position < at;
    };
    // after is the first anchor past first, so its predecessor is the last anchor at or before
    // first. An anchor (60, K) with first 64 reads AtOrAfter K with offset 4.
    const auto after = std::lower_bound(anchors_.begin(), anchors_.end(), first + 1, byPosition);
    if (after != anchors_.begin()) {
        const Anchor& at = *std::prev(after);
        if (first - at.position < best.offset)
            best = {From::AtOrAfter, at.key, first - at.position, limit};
    }
    // The first anchor at or after last, read backward with offset beyond.position − last.
    const auto beyond = std::lower_bound(anchors_.begin(), anchors_.end(), last, byPosition);
    if (beyond != anchors_.end() && beyond->position - last < best.offset)
        best = {From::AtOrBefore, beyond->key, beyond->position - last, limit};

    std::vector<Row> rows = read(best);
    // runStart_ is set even if the read came back short; recordAt then returns none for the
    // missing positions.
    runStart_ = first;
    for (Row& row : rows)
        run_.push_back(std::move(row));
    if (!run_.empty()) noteAnchor(first, run_.front().key);
}

void RecordWindowCore::letGo(Row&& row) const {
    // A use_count above 1 means someone outside the row still shares the record. Otherwise the row
    // is only kept if its values differ from the stored ones.
    if (row.record.use_count() > 1 || changedInMemory(row)) kept_[row.key] = std::move(row);
}

void RecordWindowCore::sweepKept() const {
    std::erase_if(kept_, [this](const auto& entry) {
        return entry.second.record.use_count() == 1 && !changedInMemory(entry.second);
    });
}

void RecordWindowCore::trimFront() const {
    while (run_.size() > static_cast<std::size_t>(budget_.heldRows)) {
        // Rows leave from the end farthest from a forward extension; runStart_ advances so the run
        // stays gapless.
        letGo(std::move(run_.front()));
        run_.pop_front();
        ++runStart_;
    }
}

void RecordWindowCore::trimBack() const {
    while (run_.size() > static_cast<std::size_t>(budget_.heldRows)) {
        // After a backward extension or an insertion, rows drop off the far end and runStart_
        // stays put.
        letGo(std::move(run_.back()));
        run_.pop_back();
    }
}

void RecordWindowCore::noteAnchor(std::size_t position, int64_t key) const {
    const auto at =
        std::lower_bound(anchors_.begin(), anchors_.end(), position,
                         [](const Anchor& anchor, std::size_t p) { return anchor.position < p; });
    // Anchors stay sorted by position, with one per position; a repeated position takes the newer
    // key.
    if (at != anchors_.end() && at->position == position) {
        at->key = key;
        return;
    }
    anchors_.insert(at, {position, key});
    // Example: the 1025th anchor keeps even indices plus the new one, leaving about 513.
    if (anchors_.size() <= kMaxAnchors) return;
    // Thinned evenly: every other anchor goes, the new one stays.
    std::vector<Anchor> kept;
    kept.reserve(anchors_.size() / 2 + 1);
    for (std::size_t i = 0; i < anchors_.size(); ++i)
        if (i % 2 == 0 || anchors_[i].position == position) kept.push_back(anchors_[i]);
    anchors_ = std::move(kept);
}

void RecordWindowCore::shiftAfter(int64_t key, int delta) {
    // Anchors are in list order: those after the key are the tail.
    std::erase_if(anchors_, [key](const Anchor& anchor) { return anchor.key == key; });
    const auto tail =
        std::partition_point(anchors_.begin(), anchors_.end(),
                             [&](const Anchor& anchor) { return !before(key, anchor.key); });
    for (auto it = tail; it != anchors_.end(); ++it)
        it->position = delta > 0 ? it->position + 1 : it->position - 1;
}

std::optional<std::size_t> RecordWindowCore::positionOf(uint64_t id) const {
    const auto key = static_cast<int64_t>(id);
    // Hidden rows have no position.
    if (hidden_.contains(key)) return std::nullopt;
    const auto inRun =
        std::lower_bound(run_.begin(), run_.end(), key,
                         [this](const Row& row, int64_t k) { return before(row.key, k); });
    if (inRun != run_.end() && inRun->key == key)
        return runStart_ + static_cast<std::size_t>(inRun - run_.begin());
    // A failed membership query counts as not in the list.
    if (memberInDatabase(key) != true) return std::nullopt;
    // The position is the number of rows before the key in list order, leaving out hidden ones.
    QString sql = QStringLiteral("select count(*) from %1 where %2 = ? and %3 %4 ?")
                      .arg(table_, column_, keyColumn_,
                           descending_ ? QStringLiteral(">") : QStringLiteral("<"));
    std::vector<SqlValue> arguments{value_, key};
    if (!hidden_.empty()) {
        sql += QStringLiteral(" and %1 not in (select value from json_each(?))").arg(keyColumn_);
        arguments.emplace_back(hiddenJson_);
    }
    const std::unique_ptr<ResultSet> rows = meta_.database().executeQuery(sql, arguments);
    if (!rows || !rows->next()) return std::nullopt;
    return static_cast<std::size_t>(rows->longLongIntForColumn(0));
}

// ---- counting --------------------------------------------------------------------------

void RecordWindowCore::reload() {
    // The pending count slice would add to counts that are about to be reset.
    if (countTimer_) MainQueue::shared().cancel(countTimer_);
    countTimer_ = 0;
    run_.clear();
    runStart_ = 0;
    kept_.clear();
    anchors_.clear();
    hidden_.clear();
    hiddenJson_.clear();
    counted_ = 0;
    countedTo_.reset();
    countDone_ = false;
    // A table that cannot be registered gives an empty, fully counted list.
    if (!meta_.registTable(table_)) {
        countDone_ = true;
        return;
    }
    // The first slice runs at once so the list opens with a size; the rest go to the main queue.
    if (!countSlice(static_cast<std::size_t>(budget_.firstCount))) scheduleCounting();
}

void RecordWindowCore::reloadFor(uint64_t value) {
    value_ = static_cast<int64_t>(value);
    reload();
}

bool RecordWindowCore::countSlice(std::size_t limit) {
    // Counted on the (column, key) index, a slice at a time from where the last one ended.
    const QString aggregate = descending_ ? QStringLiteral("min") : QStringLiteral("max");
    QString inner =
        QStringLiteral("select %1 from %2 where %3 = ?").arg(keyColumn_, table_, column_);
    std::vector<SqlValue> arguments{value_};
    if (countedTo_) {
        inner += QStringLiteral(" and %1 %2 ?")
                     .arg(keyColumn_, descending_ ? QStringLiteral("<") : QStringLiteral(">"));
        arguments.emplace_back(*countedTo_);
    }
    inner += QStringLiteral(" order by %1 %2 limit ?")
                 .arg(keyColumn_, descending_ ? QStringLiteral("desc") : QStringLiteral("asc"));
    arguments.emplace_back(static_cast<int64_t>(limit));
    const std::unique_ptr<ResultSet> rows = meta_.database().executeQuery(
        QStringLiteral("select count(*), %1(%2) from (%3)").arg(aggregate, keyColumn_, inner),
        arguments);
    // A failed query ends counting with the count it has so far.
    if (!rows || !rows->next()) {
        countDone_ = true;
        return true;
    }
    const auto found = static_cast<std::size_t>(rows->longLongIntForColumn(0));
    counted_ += found;
    // A slice that finds nothing leaves the resume point unchanged.
    if (found > 0) countedTo_ = rows->longLongIntForColumn(1);
    // A full slice may be the last one; the next slice then finds 0 and finishes.
    countDone_ = found < limit;
    return countDone_;
}

void RecordWindowCore::scheduleCounting() {
    // A delay of 0 runs on the main queue's next turn. The destructor and reload cancel the timer
    // because the lambda captures this.
    countTimer_ = MainQueue::shared().after(0, [this] {
        countTimer_ = 0;
        const std::size_t previous = size();
        if (!countSlice(static_cast<std::size_t>(budget_.countSlice))) scheduleCounting();
        // The next slice is scheduled before the callback, so a callback that reloads cancels it
        // cleanly.
        if (onCounted && size() != previous) onCounted(previous);
    });
}

void RecordWindowCore::finishCounting() {
    if (countTimer_) MainQueue::shared().cancel(countTimer_);
    countTimer_ = 0;
    // Ends because a failed or short slice sets countDone_.
    while (!countDone_)
        countSlice(static_cast<std::size_t>(budget_.countSlice));
}

bool RecordWindowCore::isCounted(int64_t key) const {
    // Keys at or before the resume point are already in counted_. Later keys will be found by a
    // later slice, so adds and removals there must not touch counted_.
    return countDone_ || (countedTo_ && !before(*countedTo_, key));
}

// ---- changes ---------------------------------------------------------------------------

std::optional<bool> RecordWindowCore::memberInDatabase(int64_t key) const {
    const std::unique_ptr<ResultSet> rows = meta_.database().executeQuery(
        QStringLiteral("select %1 from %2 where %3 = ?").arg(column_, table_, keyColumn_), {key});
    if (!rows) return std::nullopt;
    // No row, or a row with another column value, gives false.
    return rows->next() && rows->longLongIntForColumn(0) == value_;
}

bool RecordWindowCore::hide(uint64_t id) {
    const auto key = static_cast<int64_t>(id);
    const std::optional<std::size_t> position = positionOf(id);
    if (!position) return false;
    // size() subtracts hidden rows from counted_, so the hidden row must already be counted or the
    // size would be too small.
    if (!isCounted(key)) finishCounting();
    hidden_.insert(key);
    QStringList keys;
    for (const int64_t hidden : hidden_)
        keys << QString::number(hidden);
    // Rebuilt from the whole set; {3, 7} gives "[3,7]".
    hiddenJson_ = '[' + keys.join(',') + ']';
    // Erasing inside the run moves the later rows down by one, matching their new positions. A row
    // after the run needs no change.
    if (*position >= runStart_ && *position < runStart_ + run_.size()) {
        const auto at = run_.begin() + static_cast<std::ptrdiff_t>(*position - runStart_);
        letGo(std::move(*at));
        run_.erase(at);
    } else if (*position < runStart_) {
        --runStart_;
    }
    shiftAfter(key, -1);
    return true;
}

void RecordWindowCore::showHidden() {
    if (hidden_.empty()) return;
    hidden_.clear();
    hiddenJson_.clear();
    // Positions moved everywhere below the first hidden row: read again where asked.
    for (Row& row : run_)
        letGo(std::move(row));
    run_.clear();
    runStart_ = 0;
    anchors_.clear();
}

// A row added before the run pushes the run one place down. A row inside the run's key range is
// inserted as a copy whose stored values equal the saved ones. A row after the run is left to a
// later read.
void RecordWindowCore::added(const NSObjectExtention& record, int64_t key) {
    if (isCounted(key)) ++counted_;
    if (!run_.empty()) {
        if (before(key, run_.front().key)) {
            ++runStart_;
        } else if (!before(run_.back().key, key)) {
            const auto at =
                std::lower_bound(run_.begin(), run_.end(), key,
                                 [this](const Row& row, int64_t k) { return before(row.key, k); });
            run_.insert(at, Row{key, copyOf(record), valuesOf(record)});
            trimBack();
        }
    }
    shiftAfter(key, +1);
}

void RecordWindowCore::removed(int64_t key) {
    if (isCounted(key)) --counted_;
    kept_.erase(key);
    // A hidden row already left the list when hidden. counted_ and hidden_ both drop by one, so
    // size() is unchanged.
    if (hidden_.erase(key)) return;  // its place was already given up
    const auto at =
        std::find_if(run_.begin(), run_.end(), [key](const Row& row) { return row.key == key; });
    if (at != run_.end())
        run_.erase(at);
    else if (!run_.empty() && before(key, run_.front().key))
        --runStart_;
    shiftAfter(key, -1);
}

void RecordWindowCore::recordWillBeSaved(const NSObjectExtention& record) {
    const int64_t key = keyOf(record);
    savingKey_ = key;
    // Rows already held are members, which avoids the query. Otherwise the table, still before the
    // save, tells whether the row matched.
    const bool held =
        kept_.contains(key) || hidden_.contains(key) ||
        std::any_of(run_.begin(), run_.end(), [key](const Row& row) { return row.key == key; });
    savingWasMember_ = held || memberInDatabase(key).value_or(false);
}

void RecordWindowCore::recordSaved(const NSObjectExtention& record) {
    const int64_t key = keyOf(record);
    // A save without a matching earlier notice counts as not having been a member.
    const bool was = savingKey_ == key && savingWasMember_;
    savingKey_.reset();
    const bool is = belongs(record);
    if (!was && is) return added(record, key);
    if (was && !is) return removed(key);
    if (!is) return;
    // The row shown takes the saved values, in the object its holders share.
    Row* shown = nullptr;
    // The run's copy, when present, wins over a kept one.
    if (const auto kept = kept_.find(key); kept != kept_.end()) shown = &kept->second;
    for (Row& row : run_)
        if (row.key == key) shown = &row;
    if (!shown) return;
    // The saved values are copied into the shared object so its holders see them. Updating stored
    // makes the row count as unchanged in memory, so it can be swept.
    if (shown->record.get() != &record) assign(*shown->record, record);
    shown->stored = valuesOf(record);
}
