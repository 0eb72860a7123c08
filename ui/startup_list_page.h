#pragma once
// The Startup List page: ListView1 (a report list with check boxes and the columns "Program or
// Item Entry", "Status", "Type"), the count line lblText(0) and the line lblText(1). The rows
// are rebuilt from the approval list whenever the page is shown; each row keeps its Tag, check
// state and image through any sorting.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/row_icons.h"

namespace kelvo {

class StartupListPage {
 public:
  // Creates the list and the two lines as children of `parent`, hidden.
  StartupListPage(HWND parent, int list_id);
  StartupListPage(const StartupListPage&) = delete;
  StartupListPage& operator=(const StartupListPage&) = delete;

  HWND List() const { return list_; }
  HWND CountLine() const { return count_line_; }
  HWND KnownGoodLine() const { return known_good_line_; }

  // Fills the page from the approval list: its rows when the file is longer than 2 bytes,
  // else the single placeholder row.
  void Fill();
  // Rebuilds every row from the list file, in file order (or the chosen sort order once the
  // user has sorted).
  void RefreshList();

  // A click on the header of `column`: the first click on the current sort column flips its
  // order, a click on another column sorts it ascending.
  void SortBy(int column);

  // The approval list's lines as the rows give them, top to bottom.
  std::vector<std::wstring> RowLines() const;

  int RowCount() const;
  // The row that has the selection, or -1.
  int SelectedRow() const;
  std::wstring RowTag(int row) const;
  bool RowChecked(int row) const;
  void SetRowChecked(int row, bool checked);

  // True while a row is being added (its first check state is not the user's change). The
  // user's own clicks and keys while a long list loads do count.
  bool Filling() const { return filling_; }

  // Widens the first column to its texts; the other columns fit theirs.
  void FitColumns(int list_width);

 private:
  void AddRow(const std::wstring& name, const std::wstring& status, const std::wstring& type,
              const std::wstring& tag, bool checked);
  void LoadRowIcons();
  void ApplySort();
  static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM self);
  std::wstring CellText(int row, int column) const;

  HWND list_ = nullptr;
  HWND count_line_ = nullptr;
  HWND known_good_line_ = nullptr;
  std::vector<std::wstring> tags_;  // by the row's item data (its index when it was added)
  std::unique_ptr<RowIcons> icons_;
  bool filling_ = false;
  bool sorting_ = false;
  int sort_column_ = 0;
  bool ascending_ = true;
};

}  // namespace kelvo
