#pragma once
// The table control: rows of texts, never drawn. Safe to call from several threads.

#include <mutex>
#include <vector>

#include "runtime/text.h"

namespace rt {

class ListTable {
 public:
  explicit ListTable(int columns = 1) : columns_(columns) {}
  int columns() const { return columns_; }

 private:
  friend void list_remove_all_rows(ListTable&);
  friend int list_insert_row(ListTable&, const Text&);
  friend int list_row_count(const ListTable&);
  friend bool list_set_cell_text(ListTable&, int, int, const Text&);
  friend Text list_get_cell_text(const ListTable&, int, int);
  friend int current_selection(const ListTable&);
  friend void set_current_selection(ListTable&, int);

  mutable std::mutex mutex_;
  int columns_;
  std::vector<std::vector<Text>> rows_;
  int selection_ = -1;
};

// Removes every row; the selection reads -1 afterwards.
void list_remove_all_rows(ListTable& table);
// Appends a row whose first cell holds `first_cell`; gives its index from 0. Selects nothing.
int list_insert_row(ListTable& table, const Text& first_cell);
int list_row_count(const ListTable& table);
// Row and column from 0; false (and nothing written) for a cell that does not exist.
bool list_set_cell_text(ListTable& table, int row, int column, const Text& text);
// Row and column from 0; a cell that does not exist reads as the empty text.
Text list_get_cell_text(const ListTable& table, int row, int column);
// The selected row: reads back whatever was last written, also a number that names no row.
int current_selection(const ListTable& table);
void set_current_selection(ListTable& table, int row);

}  // namespace rt
