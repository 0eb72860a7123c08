/*
 * Keeps the Startup List page's report list in step with the approval list file. Fill chooses
 * between real rows and a single placeholder row. RefreshList reads the lines, turns each into a
 * row through RowForLine and appends it with AddRow, then sets the count, loads the icons and
 * sorts again. Each row's item data is the index of its Tag in tags_, so Tags stay with their rows
 * when ListView_SortItemsEx reorders them. The filling_ flag is raised around each insertion, so
 * check-state changes made by the code can be told apart from the user's.
 */
#include "ui/startup_list_page.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/platform_services.h"
#include "trust/approval_list.h"
#include "trust/known_good.h"
#include "ui/startup_rows.h"
#include "ui/widgets/dpi.h"
#include "ui/widgets/texts.h"
#include "ui/window_texts.h"

namespace kelvo {

namespace {

using widgets::FormatResourceText;
using widgets::ResourceText;

// Heading string IDs in column order; FitColumns measures the same texts.
constexpr UINT kColumns[3] = {IDS_COLUMN_ENTRY, IDS_COLUMN_STATUS, IDS_COLUMN_TYPE};

// Column widths before the texts are measured: 3600, 950 and 950 twips.
constexpr int kColumnTwips[3] = {3600, 950, 950};

}  // namespace

// The three windows are created without WS_VISIBLE and with zero size, so the caller must show and
// place them. Column widths start from the twip table at the parent's DPI.
StartupListPage::StartupListPage(HWND parent, int list_id) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The rows' images belong to icons_: the list shows them and leaves them to the page.
  list_ = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, ResourceText(IDS_STARTUP_LIST_TITLE).c_str(),
      WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
      0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(list_id)), instance,
      nullptr);
  count_line_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                                  parent, nullptr, instance, nullptr);
  // The known-good count is formatted once here and is not updated later.
  const std::wstring known_good =
      FormatResourceText(IDS_KNOWN_GOOD_COUNT, {std::to_wstring(KnownGoodCount())});
  known_good_line_ = ::CreateWindowExW(0, L"STATIC", known_good.c_str(),
                                       WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, parent,
                                       nullptr, instance, nullptr);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT);
  const int dpi = widgets::WindowDpi(parent);
  for (int i = 0; i < 3; ++i) {
    std::wstring heading = ResourceText(kColumns[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = heading.data();
    // 3600 twips is 2.5 inches, which is 240 pixels at 96 DPI.
    column.cx = widgets::TwipsToPixels(kColumnTwips[i], dpi);
    ListView_InsertColumn(list_, i, &column);
  }
  icons_ = std::make_unique<RowIcons>();
}

void StartupListPage::Fill() {
  // A file of 2 bytes or less (empty, or one CR LF) counts as no list. Check boxes are switched on
  // before RefreshList, so its SetCheckState calls have boxes to set.
  if (FileLength(ApprovalListPath()) > 2) {
    ListView_SetExtendedListViewStyleEx(list_, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    RefreshList();
    return;
  }
  // No list, or one of a line break at most: one row that says so, without a box, Tag or
  // image; the count line keeps its text.
  filling_ = true;
  // Detaching the image list keeps an icon from an earlier fill off the placeholder.
  ListView_SetImageList(list_, nullptr, LVSIL_SMALL);
  ListView_DeleteAllItems(list_);
  tags_.clear();
  ListView_SetExtendedListViewStyleEx(list_, LVS_EX_CHECKBOXES, 0);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  std::wstring text = ResourceText(IDS_NO_PROGRAMS_ROW);
  item.pszText = text.data();
  item.lParam = 0;
  // The empty tag at index 0 matches the row's item data 0, so RowTag gives the empty text and
  // RowLines skips the row.
  tags_.emplace_back();
  ListView_InsertItem(list_, &item);
  filling_ = false;
}

void StartupListPage::AddRow(const std::wstring& name, const std::wstring& status,
                             const std::wstring& type, const std::wstring& tag, bool checked) {
  filling_ = true;
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  // Rows are appended at the end. The item data is the Tag's index in tags_, taken before the
  // push.
  item.iItem = ListView_GetItemCount(list_);
  item.pszText = const_cast<wchar_t*>(name.c_str());
  item.lParam = static_cast<LPARAM>(tags_.size());
  tags_.push_back(tag);
  const int row = ListView_InsertItem(list_, &item);
  if (row < 0) {
    filling_ = false;
    return;
  }
  ListView_SetItemText(list_, row, 1, const_cast<wchar_t*>(status.c_str()));
  ListView_SetItemText(list_, row, 2, const_cast<wchar_t*>(type.c_str()));
  ListView_SetCheckState(list_, row, checked);
  filling_ = false;
}

void StartupListPage::RefreshList() {
  ListView_DeleteAllItems(list_);
  tags_.clear();
  const auto lines = ReadApprovalLines();  // empty when the file is missing or unreadable
  for (const std::wstring& line : *lines) {
    // A line that makes no row is skipped, so the count line counts rows, not lines.
    if (const auto row = RowForLine(line)) {
      AddRow(row->name, row->status, row->type, row->tag, row->checked);
    }
    YieldToWindows();  // a long list keeps the window responsive while it loads
  }
  const std::wstring count =
      FormatResourceText(IDS_ITEMS_DETECTED, {std::to_wstring(ListView_GetItemCount(list_))});
  ::SetWindowTextW(count_line_, count.c_str());
  LoadRowIcons();
  // Until the user first clicks a header, the rows stay in file order.
  if (sorting_) ApplySort();
}

void StartupListPage::LoadRowIcons() {
  // The image list is detached before it is cleared and attached again only after every row has
  // its image index. This way the list never draws from a half-built image list.
  ListView_SetImageList(list_, nullptr, LVSIL_SMALL);
  icons_->Clear();
  const int rows = ListView_GetItemCount(list_);
  for (int row = 0; row < rows; ++row) {
    const std::wstring tag = RowTag(row);
    const int image = icons_->AddRowIcon(tag, RowIconSource(tag));
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = image;
    ListView_SetItem(list_, &item);
  }
  YieldToWindows();
  ListView_SetImageList(list_, icons_->List(), LVSIL_SMALL);
}

void StartupListPage::SortBy(int column) {
  if (column < 0 || column > 2) return;
  // Example: with column 1 sorted ascending, a click on 1 makes it descending, and a click on 2
  // then sorts column 2 ascending.
  ascending_ = column == sort_column_ ? !ascending_ : true;
  sort_column_ = column;
  sorting_ = true;
  ApplySort();
}

void StartupListPage::ApplySort() {
  // ListView_SortItemsEx passes the rows' current indexes, not their item data, which is why
  // CompareRows reads cell texts by row.
  ListView_SortItemsEx(list_, CompareRows, reinterpret_cast<LPARAM>(this));
  // The header shows the sorted column and its direction.
  const HWND header = ListView_GetHeader(list_);
  for (int i = 0; i < 3; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, i, &item);
    // Both arrows are cleared from every column first, so only the sorted column shows one.
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == sort_column_) item.fmt |= ascending_ ? HDF_SORTUP : HDF_SORTDOWN;
    Header_SetItem(header, i, &item);
  }
}

int CALLBACK StartupListPage::CompareRows(LPARAM a, LPARAM b, LPARAM self) {
  const auto* page = reinterpret_cast<const StartupListPage*>(self);
  const std::wstring left = page->CellText(static_cast<int>(a), page->sort_column_);
  const std::wstring right = page->CellText(static_cast<int>(b), page->sort_column_);
  // CompareStringW returns CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN (1, 2 or 3).
  // Subtracting CSTR_EQUAL gives -1, 0 or 1, as the sort expects. Case is ignored, and the user's
  // locale decides the order.
  const int order = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, left.c_str(), -1,
                                     right.c_str(), -1) - CSTR_EQUAL;
  return page->ascending_ ? order : -order;
}

std::wstring StartupListPage::CellText(int row, int column) const {
  // Text longer than 1023 characters is cut, so a comparison sees only its start.
  wchar_t text[1024] = {};
  ListView_GetItemText(list_, row, column, text, 1024);
  return text;
}

std::vector<std::wstring> StartupListPage::RowLines() const {
  std::vector<std::wstring> lines;
  const int rows = RowCount();
  // Rows are read in their displayed order, so a sort changes the order of the lines given back.
  for (int row = 0; row < rows; ++row) {
    const std::wstring tag = RowTag(row);
    if (tag.empty()) continue;  // the placeholder row has no line
    lines.push_back(LineForRow(tag, RowChecked(row)));
  }
  return lines;
}

int StartupListPage::RowCount() const { return ListView_GetItemCount(list_); }

int StartupListPage::SelectedRow() const {
  return ListView_GetNextItem(list_, -1, LVNI_SELECTED);
}

std::wstring StartupListPage::RowTag(int row) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  // A failed lookup, or an index outside tags_, gives the empty Tag, the same as the placeholder
  // row.
  if (!ListView_GetItem(list_, &item)) return {};
  const auto index = static_cast<size_t>(item.lParam);
  return index < tags_.size() ? tags_[index] : std::wstring();
}

// LVIS_STATEIMAGEMASK keeps the state image index in bits 12 to 15, so a shift by 12 gives it; an
// empty box has index 1.
bool StartupListPage::RowChecked(int row) const {
  // A ticked row shows the second state image.
  return (ListView_GetItemState(list_, row, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void StartupListPage::SetRowChecked(int row, bool checked) {
  ListView_SetCheckState(list_, row, checked);
}

void StartupListPage::FitColumns(int list_width) {
  const int dpi = widgets::WindowDpi(list_);
  const int padding = widgets::Scale(16, dpi);
  int widths[3];
  for (int column = 0; column < 3; ++column) {
    // Each column is at least its heading plus padding, and never narrower than its starting twip
    // width.
    int widest =
        ListView_GetStringWidth(list_, ResourceText(kColumns[column]).c_str()) + padding;
    widest = std::max(widest, widgets::TwipsToPixels(kColumnTwips[column], dpi));
    // Columns 1 and 2 both grow to the widest of these four status and type texts.
    for (const UINT text :
         {IDS_STATUS_APPROVED, IDS_STATUS_BLOCKED, IDS_TYPE_SCREEN_SAVER, IDS_TYPE_SERVICE}) {
      if (column == 0) break;
      widest = std::max(widest,
                        ListView_GetStringWidth(list_, ResourceText(text).c_str()) + padding);
    }
    widths[column] = widest;
  }
  // The first column takes the room the other two leave, and at least its placeholder text
  // with the check box and image beside it.
  const int room = list_width - widths[1] - widths[2] - ::GetSystemMetrics(SM_CXVSCROLL) -
                   widgets::Scale(4, dpi);
  const int placeholder =
      ListView_GetStringWidth(list_, ResourceText(IDS_NO_PROGRAMS_ROW).c_str()) + padding;
  // Example at 96 DPI: a 600-pixel list, other columns of 80 and 80, a 17-pixel scroll bar and 4
  // pixels of margin leave 419 for the first column. When the list is narrower, the first column
  // keeps its own minimum and the columns together can overflow the list.
  widths[0] = std::max({widths[0], room, placeholder});
  for (int column = 0; column < 3; ++column) ListView_SetColumnWidth(list_, column, widths[column]);
}

}  // namespace kelvo
