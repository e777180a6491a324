/*
 * Times the toolkit's list views and image blur with no store behind them. A TableView over 10,000
 * one-row sections and a GridView of 5,000 two-tile sections are each scrolled top to bottom in
 * 100-point steps or reloaded repeatedly. A window-sized flat image is blurred separately. Rows
 * and Tiles each act as both data source and delegate: they take a reused cell when dequeue
 * returns one and create a new one otherwise, so the cells counter shows how many were ever made.
 */
#include <benchmark/benchmark.h>

#include <QLabel>

#include "toolkit/art/ImageBlur.h"
#include "toolkit/lists/GridView.h"
#include "toolkit/lists/GridViewCell.h"
#include "toolkit/lists/GridViewDataSource.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/lists/TableViewDelegate.h"

namespace {

// The overlay's blur of a full window snapshot at 2× (640 × 1136), strength 0.6.
void BM_BlurWindowSnapshot(benchmark::State& state) {
    // 640 × 1136 is 727,040 pixels per blur.
    QImage snapshot(640, 1136, QImage::Format_ARGB32_Premultiplied);
    snapshot.fill(QColor(0xF8, 0x8B, 0xB5));
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageBlur::blurredImage(snapshot, 0.6).constBits());
}
BENCHMARK(BM_BlurWindowSnapshot)->Unit(benchmark::kMillisecond);

class Cell : public TableViewCell {
  public:
    // The "cell" identifier matches the one dequeued in cellForRowAtIndexPath, so reuse can hand
    // these cells back.
    Cell() : TableViewCell(QStringLiteral("cell")), label(new QLabel(this)) {}
    QLabel* label;
};

class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    int numberOfSectionsInTableView(TableView&) override { return 10'000; }
    int numberOfRowsInSection(TableView&, int) override { return 1; }
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override {
        // The static_cast holds because only Cell is ever created under the "cell" identifier
        // here.
        auto* cell =
            static_cast<Cell*>(table.dequeueReusableCellWithIdentifier(QStringLiteral("cell")));
        if (!cell) cell = new Cell;
        cell->label->setText(QString::number(indexPath.section));
        return cell;
    }
    // A row is 320 points and each header 10 (0.1 for the first), so the rows and headers alone
    // add up to 10,000 × 320 + 9,999 × 10 + 0.1 ≈ 3,300,000 points, about 33,000 scroll steps.
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 320; }
    double heightForHeaderInSection(TableView&, int section) override {
        return section == 0 ? 0.1 : 10;
    }
};

// A phone-sized table over the rows.
void attach(TableView& table, Rows& rows) {
    // The table keeps pointers to rows; callers declare rows before the table so it is destroyed
    // after it.
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.resize(320, 568);
}

// Scrolling the whole 10,000-row timeline in 100-point steps (layout and cell reuse).
void BM_ScrollTenThousandRows(benchmark::State& state) {
    Rows rows;
    TableView table;
    attach(table, rows);
    // One reload before the loop gives contentHeight its value; returning to offset 0 makes every
    // iteration scroll the same path.
    table.reloadData();
    for (auto _ : state) {
        for (double y = 0; y < table.contentHeight(); y += 100)
            table.setContentOffset(y);
        table.setContentOffset(0);
    }
    state.counters["cells"] = table.cellsCreated();
    state.counters["steps"] = table.contentHeight() / 100;
}
BENCHMARK(BM_ScrollTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_ReloadTenThousandRows(benchmark::State& state) {
    Rows rows;
    TableView table;
    attach(table, rows);
    // Only the reload is repeated: no scrolling, so this isolates recomputing the layout.
    for (auto _ : state)
        table.reloadData();
}
BENCHMARK(BM_ReloadTenThousandRows)->Unit(benchmark::kMicrosecond);

// 10,000 collected secrets, two tiles a row, each row its own section.
class Tiles : public GridViewDataSource, public GridViewDelegate {
  public:
    int numberOfSectionsInGridView(GridView&) override { return 5000; }
    int numberOfItemsInSection(GridView&, int) override { return 2; }
    GridViewCell* cellForItemAtIndexPath(GridView& grid, const IndexPath&) override {
        GridViewCell* cell = grid.dequeueReusableCellWithReuseIdentifier(QStringLiteral("tile"));
        return cell ? cell : new GridViewCell(QStringLiteral("tile"));
    }
    QRectF frameForItemAtIndexPath(GridView&, const IndexPath& at, const QRectF&) override {
        // Two 160-point columns fill the 320-point width; for example item (section 3, row 1)
        // lands at x 160, y 480.
        return {at.row * 160.0, at.section * 160.0, 160, 160};
    }
};

void BM_ScrollTenThousandTiles(benchmark::State& state) {
    Tiles tiles;
    GridView grid;
    grid.setDataSource(&tiles);
    grid.setDelegate(&tiles);
    grid.setFlowLayout({QSizeF(155, 160), 0, 0});
    grid.resize(320, 504);
    grid.show();
    grid.reloadData();
    for (auto _ : state) {
        for (double y = 0; y < grid.contentHeight(); y += 100)
            grid.setContentOffset(y);
        grid.setContentOffset(0);
    }
    state.counters["cells"] = grid.cellsCreated();
    state.counters["steps"] = grid.contentHeight() / 100;
}
BENCHMARK(BM_ScrollTenThousandTiles)->Unit(benchmark::kMillisecond);

void BM_ReloadTenThousandTiles(benchmark::State& state) {
    Tiles tiles;
    GridView grid;
    grid.setDataSource(&tiles);
    grid.setDelegate(&tiles);
    grid.resize(320, 504);
    grid.show();
    for (auto _ : state)
        grid.reloadData();
}
BENCHMARK(BM_ReloadTenThousandTiles)->Unit(benchmark::kMicrosecond);

}  // namespace
