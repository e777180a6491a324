#pragma once

#include "toolkit/lists/IndexPath.h"

class TableView;
class TableViewCell;

// What a table shows: its sections, their rows and the cell of each row.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& table, int section) = 0;
    // From this section on every section has as many rows as it, and the delegate gives them
    // the same header and row heights: the table asks about that section once and works out
    // the others, so a list of a million sections costs no more to lay out than a short one.
    // -1: the table asks about every section.
    virtual int sectionsAlikeFrom(TableView&) { return -1; }
    // A configured cell: dequeueReusableCellWithIdentifier() first, a new one when that is empty.
    virtual TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) = 0;
};
