/*
 * Builds the Startup List's image list. Four symbols are drawn once, at the small-icon size, into
 * icons kept in symbols_. For each row, AddRowIcon picks one of those symbols or the shell's small
 * icon of the row's file, and every call appends exactly one image, so each row and its image
 * share an index. A task file is first copied into the quarantine folder under a ".job" name; its
 * icon is read from that copy, and the copy is then deleted. Clear empties the list, so the next
 * image added gets index 0 again.
 */
#include "ui/row_icons.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "guard/quarantine.h"
#include "platform/path_helpers.h"
#include "platform/platform_services.h"
#include "platform/text.h"
#include "ui/widgets/dpi.h"

namespace kelvo {

namespace {

using widgets::Selection;

constexpr COLORREF kKey = RGB(255, 0, 255);  // the transparent colour of the drawn symbols

// Draws a symbol of `size` pixels with `draw(dc, size)` on a transparent ground and makes an
// icon of it.
template <typename Draw>
UniqueHicon MakeSymbol(int size, Draw draw) {
  // The colour bitmap is compatible with the screen, while the mask is a 1-bit monochrome bitmap,
  // as an icon's AND mask must be.
  const widgets::ScreenDc screen;
  UniqueGdiObject colour(::CreateCompatibleBitmap(screen.get(), size, size));
  UniqueGdiObject mask(::CreateBitmap(size, size, 1, 1, nullptr));
  const widgets::UniqueMemoryDc colour_dc(::CreateCompatibleDC(screen.get()));
  const widgets::UniqueMemoryDc mask_dc(::CreateCompatibleDC(screen.get()));
  // If any GDI object fails, the result is a null icon; AddSymbol then adds a blank image in its
  // place.
  if (!colour || !mask || !colour_dc || !mask_dc) return {};
  {
    const HDC dc = colour_dc.get();
    const Selection select(dc, colour.get());
    const Selection select_mask(mask_dc.get(), mask.get());
    const UniqueGdiObject key(::CreateSolidBrush(kKey));
    RECT all{0, 0, size, size};
    ::FillRect(dc, &all, static_cast<HBRUSH>(key.get()));
    // The key fill comes first, so every pixel that draw leaves alone ends up transparent.
    draw(dc, size);
    // The mask: white where the key colour shows (transparent), black elsewhere; then the
    // key colour is blacked out of the colour image.
    ::SetBkColor(dc, kKey);
    ::BitBlt(mask_dc.get(), 0, 0, size, size, dc, 0, 0, SRCCOPY);
    ::SetBkColor(dc, RGB(0, 0, 0));
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::BitBlt(dc, 0, 0, size, size, mask_dc.get(), 0, 0, SRCAND);
  }
  // fIcon is TRUE, so the hotspot fields are ignored. CreateIconIndirect copies both bitmaps, so
  // the bitmap owners can free them when this function returns.
  ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
  return UniqueHicon(::CreateIconIndirect(&info));
}

void Disc(HDC dc, int left, int top, int right, int bottom, COLORREF fill, COLORREF edge) {
  const UniqueGdiObject brush(::CreateSolidBrush(fill));
  const UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, edge));
  const Selection b(dc, brush.get());
  const Selection p(dc, pen.get());
  ::Ellipse(dc, left, top, right, bottom);
}

void Letter(HDC dc, int size, const wchar_t* text, COLORREF colour) {
  // A negative height requests the character height: 3/4 of a 16 px symbol is a 12 px letter.
  const UniqueGdiObject font(::CreateFontW(-size * 3 / 4, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                           CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                           DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
  const Selection f(dc, font.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  RECT box{0, 0, size, size};
  ::DrawTextW(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawQuestion(HDC dc, int size) {
  Disc(dc, 0, 0, size, size, RGB(52, 104, 184), RGB(24, 52, 112));
  Letter(dc, size, L"?", RGB(255, 255, 255));
}

// A globe: the hosts file maps names of the Internet.
void DrawHosts(HDC dc, int size) {
  Disc(dc, 0, 0, size, size, RGB(64, 160, 96), RGB(24, 96, 48));
  const UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, RGB(230, 255, 230)));
  const Selection p(dc, pen.get());
  // The null brush makes the meridian ellipse an outline only, so the green disc shows through it.
  const Selection b(dc, ::GetStockObject(NULL_BRUSH));
  ::Ellipse(dc, size / 4, 0, size - size / 4, size);
  ::MoveToEx(dc, 1, size / 2, nullptr);
  ::LineTo(dc, size - 1, size / 2);
  ::MoveToEx(dc, size / 2, 0, nullptr);
  ::LineTo(dc, size / 2, size);
}

// A gear: a service works in the background.
void DrawService(HDC dc, int size) {
  const UniqueGdiObject teeth(::CreateSolidBrush(RGB(112, 112, 128)));
  // For size 16: t = 3 and c = 8, so each bar covers 7..10. The bars stick out beyond the disc
  // (2..14) as four teeth.
  const int t = std::max(2, size / 5);
  const int c = size / 2;
  const RECT bars[2] = {{c - t / 2, 0, c - t / 2 + t, size}, {0, c - t / 2, size, c - t / 2 + t}};
  for (const RECT& bar : bars) ::FillRect(dc, &bar, static_cast<HBRUSH>(teeth.get()));
  Disc(dc, size / 8, size / 8, size - size / 8, size - size / 8, RGB(144, 144, 160),
       RGB(80, 80, 96));
  const UniqueGdiObject key(::CreateSolidBrush(kKey));
  const UniqueGdiObject no_pen(::CreatePen(PS_NULL, 0, 0));
  const Selection b(dc, key.get());
  const Selection p(dc, no_pen.get());
  ::Ellipse(dc, c - size / 6, c - size / 6, c + size / 6 + 1, c + size / 6 + 1);
}

// A page crossed out in red: the file is not there.
void DrawNotFound(HDC dc, int size) {
  const UniqueGdiObject paper(::CreateSolidBrush(RGB(255, 255, 255)));
  const UniqueGdiObject edge(::CreatePen(PS_SOLID, 1, RGB(128, 128, 128)));
  {
    const Selection b(dc, paper.get());
    const Selection p(dc, edge.get());
    ::Rectangle(dc, size / 8, 0, size - size / 8, size);
  }
  // The cross is at least 2 px wide; size / 8 takes over from 16 px upward.
  const UniqueGdiObject cross(::CreatePen(PS_SOLID, std::max(2, size / 8), RGB(208, 0, 0)));
  const Selection p(dc, cross.get());
  ::MoveToEx(dc, size / 4, size / 4, nullptr);
  ::LineTo(dc, size - size / 4, size - size / 4);
  ::MoveToEx(dc, size - size / 4, size / 4, nullptr);
  ::LineTo(dc, size / 4, size - size / 4);
}

}  // namespace

RowIcons::RowIcons() : size_(::GetSystemMetrics(SM_CXSMICON)) {
  // A failed metric of 0 falls back to 16 px.
  if (size_ <= 0) size_ = 16;
  // ILC_MASK keeps the icons' transparency. The list starts with room for 8 images and grows by 8.
  list_ = ::ImageList_Create(size_, size_, ILC_COLOR32 | ILC_MASK, 8, 8);
  symbols_[static_cast<int>(RowSymbol::Question)] = MakeSymbol(size_, DrawQuestion);
  symbols_[static_cast<int>(RowSymbol::Hosts)] = MakeSymbol(size_, DrawHosts);
  symbols_[static_cast<int>(RowSymbol::Service)] = MakeSymbol(size_, DrawService);
  symbols_[static_cast<int>(RowSymbol::NotFound)] = MakeSymbol(size_, DrawNotFound);
}

RowIcons::~RowIcons() {
  if (list_ != nullptr) ::ImageList_Destroy(list_);
}

void RowIcons::Clear() {
  if (list_ != nullptr) ::ImageList_RemoveAll(list_);
}

int RowIcons::AddSymbol(RowSymbol symbol) {
  const HICON icon = symbols_[static_cast<int>(symbol)].get();
  int index = icon != nullptr ? ::ImageList_AddIcon(list_, icon) : -1;
  if (index < 0) {
    // Keep row n on image n even when a symbol could not be made: an empty image stands in.
    const widgets::ScreenDc screen;
    UniqueGdiObject blank(::CreateCompatibleBitmap(screen.get(), size_, size_));
    // The blank stands in both when the symbol is null and when ImageList_AddIcon fails, so the
    // call still adds one image.
    index = ::ImageList_AddMasked(list_, static_cast<HBITMAP>(blank.get()), RGB(0, 0, 0));
  }
  return index;
}

UniqueHicon RowIcons::ShellIcon(const std::wstring& file) const {
  SHFILEINFOW info{};
  // With SHGFI_SYSICONINDEX, the call returns the shared system image list and puts the file's
  // index in iIcon. That list is not owned here and is never destroyed; ImageList_GetIcon makes a
  // new icon that the UniqueHicon owns.
  const auto system_list = reinterpret_cast<HIMAGELIST>(::SHGetFileInfoW(
      file.c_str(), 0, &info, sizeof(info),
      SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_SHELLICONSIZE));
  if (system_list == nullptr) return {};
  return UniqueHicon(::ImageList_GetIcon(system_list, info.iIcon, ILD_TRANSPARENT));
}

int RowIcons::AddRowIcon(const std::wstring& tag, const std::wstring& file) {
  if (tag.empty()) return AddSymbol(RowSymbol::Question);
  // Entries whose tag starts with "-" get the same symbol as the ones without it.
  if (StartsWith(tag, L"Host:") || StartsWith(tag, L"-Host:")) return AddSymbol(RowSymbol::Hosts);
  if (StartsWith(tag, L"Service:") || StartsWith(tag, L"-Service:")) {
    return AddSymbol(RowSymbol::Service);
  }
  std::wstring source = file;
  std::wstring task_copy;
  // A task file shows its icon through a copy named "<name>.job" in the quarantine folder.
  if (Contains(ToLower(source), ToLower(GetWindowsDir() + L"\\tasks"))) {
    task_copy = QuarantineFolderPath() + FileNameOf(source) + L".job";
    // When the copy fails, source becomes empty, and the row falls through to the missing-file
    // symbol.
    source = CopyFileReplacing(source, task_copy) ? task_copy : std::wstring();
  }
  UniqueHicon icon;
  // FileExistsEx gets its own copy, so source stays exactly as it was for ShellIcon.
  std::wstring probe = source;
  if (!source.empty() && FileExistsEx(probe)) icon = ShellIcon(source);
  // The quarantine copy is deleted whether or not an icon was found, and only after ShellIcon has
  // read it.
  if (!task_copy.empty()) DeleteFileForced(task_copy);
  if (!icon) return AddSymbol(RowSymbol::NotFound);
  const int index = ::ImageList_AddIcon(list_, icon.get());
  // If the shell icon cannot be added, the missing-file symbol is added instead, so the
  // one-image-per-row rule holds.
  return index >= 0 ? index : AddSymbol(RowSymbol::NotFound);
}

}  // namespace kelvo
