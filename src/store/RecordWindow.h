#pragma once

#include <cstddef>
#include <iterator>
#include <memory>

#include "store/RecordClass.h"
#include "store/RecordWindowCore.h"

// A list over the rows of one table whose `column` holds `value` (" where DBUid = …"), in
// key order, read on demand: `list[i]` reads the page around row i when it is not held. A
// record handed out stays the one object for that row while anyone holds it; a record changed
// in memory (a like) is kept until the table's copy is saved again or the list reloads.
// Saves into the table merge in place. Empty until the first `reload()`. See
// docs/architecture.md, "Lists over the cache".
template <class T>
class RecordWindow : public RecordWindowCore {
  public:
    // `table` empty: T's default table.
    RecordWindow(QString table, QString column, uint64_t value, Order order = Order::NewestFirst,
                 Budget budget = {})
        : RecordWindowCore(T::metaClass(), std::move(table), std::move(column), value, order,
                           budget) {}

    std::shared_ptr<T> operator[](std::size_t position) const {
        return std::static_pointer_cast<T>(recordAt(position));
    }

    // The last row counted so far, or none when the list is empty.
    std::shared_ptr<T> back() const { return empty() ? nullptr : (*this)[size() - 1]; }

    // Every row in turn, read as it comes: for short lists and checks, not for drawing.
    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::shared_ptr<T>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator(const RecordWindow* list, std::size_t at) : list_(list), at_(at) {}
        value_type operator*() const { return (*list_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

      private:
        const RecordWindow* list_;
        std::size_t at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  protected:
    std::shared_ptr<NSObjectExtention> newRecord() const override { return std::make_shared<T>(); }
    std::shared_ptr<NSObjectExtention> copyOf(const NSObjectExtention& record) const override {
        return std::make_shared<T>(static_cast<const T&>(record));
    }
    void assign(NSObjectExtention& to, const NSObjectExtention& from) const override {
        static_cast<T&>(to) = static_cast<const T&>(from);
    }
};
