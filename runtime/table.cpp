/*
 * Keeps rows of texts and a selected row number, with each function holding the table's mutex for
 * its whole run. Rows are only appended or all removed together, so an index from list_insert_row
 * stays good until list_remove_all_rows. The lock does not span several calls: a row count can be
 * out of date when it is used.
 */
#include "runtime/table.h"

namespace rt {

namespace {
// The caller holds the table's mutex. Negative numbers are refused before the casts, which would
// turn them into huge indexes.
bool has_cell(const std::vector<std::vector<Text>>& rows, int row, int column) {
  return row >= 0 && static_cast<size_t>(row) < rows.size() && column >= 0 &&
         static_cast<size_t>(column) < rows[static_cast<size_t>(row)].size();
}
}  // namespace

void list_remove_all_rows(ListTable& table) {
  std::lock_guard lock(table.mutex_);
  table.rows_.clear();
  table.selection_ = -1;
}

int list_insert_row(ListTable& table, const Text& first_cell) {
  std::lock_guard lock(table.mutex_);
  // Every row has at least the one cell it is created with.
  std::vector<Text> row(static_cast<size_t>(table.columns_ > 1 ? table.columns_ : 1));
  row[0] = first_cell;
  table.rows_.push_back(std::move(row));
  return static_cast<int>(table.rows_.size() - 1);
}

int list_row_count(const ListTable& table) {
  std::lock_guard lock(table.mutex_);
  return static_cast<int>(table.rows_.size());
}

bool list_set_cell_text(ListTable& table, int row, int column, const Text& text) {
  std::lock_guard lock(table.mutex_);
  if (!has_cell(table.rows_, row, column)) return false;
  table.rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
  return true;
}

Text list_get_cell_text(const ListTable& table, int row, int column) {
  std::lock_guard lock(table.mutex_);
  if (!has_cell(table.rows_, row, column)) return {};
  // The copy to return is made before the lock is released.
  return table.rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

int current_selection(const ListTable& table) {
  std::lock_guard lock(table.mutex_);
  return table.selection_;
}

void set_current_selection(ListTable& table, int row) {
  std::lock_guard lock(table.mutex_);
  table.selection_ = row;
}

}  // namespace rt
