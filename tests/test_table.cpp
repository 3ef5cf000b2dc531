/*
 * Drives the text table through its free functions. One test walks cells, row count and selection
 * through appends, writes, out-of-range access and a clear; another pins the one-column default;
 * the last has four threads append to one shared table and write into the rows they got. Each test
 * builds its own table, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/table.h"

namespace {

using namespace rt;

TEST(Table, CellsRowsAndSelection) {
  ListTable table(5);
  EXPECT_EQ(current_selection(table), -1);
  EXPECT_EQ(list_insert_row(table, "1"), 0);
  EXPECT_EQ(list_insert_row(table, "2"), 1);
  EXPECT_EQ(current_selection(table), -1);  // appending selects nothing
  EXPECT_TRUE(list_set_cell_text(table, 1, 4, "free"));

  struct Case {
    int row, column;
    bool settable;
    Text reads;  // before the write below
  } cases[] = {
      {0, 0, true, "1"},  {1, 0, true, "2"},  {1, 4, true, "free"}, {0, 3, true, ""},
      {2, 0, false, ""},  {-1, 0, false, ""}, {0, 5, false, ""},    {0, -1, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list_get_cell_text(table, c.row, c.column), c.reads) << c.row << "," << c.column;
    EXPECT_EQ(list_set_cell_text(table, c.row, c.column, "w"), c.settable);
    EXPECT_EQ(list_get_cell_text(table, c.row, c.column), c.settable ? "w" : "");
  }
  EXPECT_EQ(list_row_count(table), 2);  // a write to a missing cell adds nothing

  // The selection is stored without a range check: 7 and -3 read back although the table has two
  // rows.
  for (int selection : {1, 7, -3, 0}) {
    set_current_selection(table, selection);
    EXPECT_EQ(current_selection(table), selection);
  }
  list_remove_all_rows(table);
  EXPECT_EQ(list_row_count(table), 0);
  EXPECT_EQ(current_selection(table), -1);
  EXPECT_EQ(list_get_cell_text(table, 0, 0), "");
  EXPECT_EQ(list_insert_row(table, "again"), 0);
}

TEST(Table, OneColumnTableHoldsItsFirstCell) {
  ListTable table;
  EXPECT_EQ(table.columns(), 1);
  list_insert_row(table, "/a.jpg");
  EXPECT_EQ(list_get_cell_text(table, 0, 0), "/a.jpg");
  EXPECT_FALSE(list_set_cell_text(table, 0, 1, "x"));
}

TEST(Table, RowsFromSeveralThreads) {
  ListTable table(2);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&table] {
      for (int i = 0; i < 2000; ++i) {
        // Each returned index must belong to the calling thread's row alone; if two threads got
        // the same one, some row would miss its "v" in the final check.
        const int row = list_insert_row(table, "r");
        list_set_cell_text(table, row, 1, "v");
        list_get_cell_text(table, row / 2, 1);
      }
    });
  for (auto& writer : writers) writer.join();
  ASSERT_EQ(list_row_count(table), 8000);
  for (int row = 0; row < 8000; ++row) ASSERT_EQ(list_get_cell_text(table, row, 1), "v") << row;
}

}  // namespace
