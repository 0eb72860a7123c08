#pragma once
// ImageList1 of the Startup List page: one small image per row, added in row order so that
// row n always shows image n. A row shows the question mark without a Tag, the hosts or the
// service symbol for those entries, otherwise its file's shell icon, or the missing-file symbol
// when the file is not there.

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/handles.h"

namespace kelvo {

enum class RowSymbol { Question, Hosts, Service, NotFound };

class RowIcons {
 public:
  RowIcons();
  RowIcons(const RowIcons&) = delete;
  RowIcons& operator=(const RowIcons&) = delete;
  ~RowIcons();

  HIMAGELIST List() const { return list_; }
  // Removes every image.
  void Clear();
  // Adds the image of a row with `tag` whose file is `file` (the Tag, or the quarantined copy
  // of the file it names); returns the new image's index. Every call adds exactly one image.
  int AddRowIcon(const std::wstring& tag, const std::wstring& file);
  // The image of a symbol, added at the end.
  int AddSymbol(RowSymbol symbol);

 private:
  // The file's small shell icon; null when the shell has none for it.
  UniqueHicon ShellIcon(const std::wstring& file) const;

  int size_;
  HIMAGELIST list_ = nullptr;
  UniqueHicon symbols_[4];
};

}  // namespace kelvo
