// Writes the alert windows' pictures as icon files: each drawing rendered at the sizes its window
// asks for at 100, 125, 150 and 200 percent, 32 bits per pixel, opaque on white.
//
//   alert_icons_gen.exe <folder>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "tools/alert_icons/pictures.h"
#include "ui/widgets/gdi.h"

namespace {

// Each picture gets one image per scale. For example, a 44-pixel picture gets images of 44, 55, 66
// and 88 pixels.
constexpr int kScales[] = {100, 125, 150, 200};

// The picture drawn at `size`, rows bottom-up, BGRA.
std::vector<uint8_t> Render(kelvo::widgets::PictureDraw draw, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = size;  // bottom-up, as an icon's image is stored
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const kelvo::widgets::ScreenDc screen;
  kelvo::UniqueGdiObject bitmap(
      ::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  kelvo::widgets::UniqueMemoryDc dc(::CreateCompatibleDC(screen.get()));
  // The buffer is sized before the GDI checks. If any GDI object cannot be made, it comes back all
  // zero bytes and is still written.
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  if (!bitmap || !dc || !bits) return pixels;
  {
    // GdiFlush makes sure all drawing has finished before the DIB memory is read below the block.
    const kelvo::widgets::Selection select(dc.get(), bitmap.get());
    RECT all{0, 0, size, size};
    ::FillRect(dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    kelvo::widgets::DrawSmooth(dc.get(), 0, 0, size, draw);
    ::GdiFlush();
  }
  const auto* source = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = source[i];
    pixels[i + 1] = source[i + 1];
    pixels[i + 2] = source[i + 2];
    // The fourth byte is forced to 0xFF, so every pixel is opaque whatever GDI left in that byte.
    // Rows of 32-bit pixels need no padding, so the bytes copy straight across.
    pixels[i + 3] = 0xFF;
  }
  return pixels;
}

template <typename T>
void Put(std::vector<uint8_t>& out, T value) {
  // The bytes are written least significant first, which is the little-endian order of the icon
  // format.
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// `size`: the picture's size in the window at 96 dpi.
bool WriteIcon(const std::wstring& path, kelvo::widgets::PictureDraw draw, int size_at_96) {
  std::vector<int> sizes;
  // MulDiv rounds to the nearest value. For example, 30 at 125 percent is 37.5, which becomes 38.
  for (const int scale : kScales) sizes.push_back(::MulDiv(size_at_96, scale, 100));
  std::vector<std::vector<uint8_t>> images;
  for (const int size : sizes) {
    std::vector<uint8_t> image;
    Put<uint32_t>(image, 40);  // BITMAPINFOHEADER
    Put<int32_t>(image, size);
    // An icon's header states twice the height, to cover the colour image and the AND mask that
    // follows it.
    Put<int32_t>(image, size * 2);  // the colour image and the mask
    Put<uint16_t>(image, 1);
    Put<uint16_t>(image, 32);
    Put<uint32_t>(image, BI_RGB);
    // These are the image size, the two resolutions, and the used and important colour counts, all
    // left at zero.
    for (int i = 0; i < 5; ++i) Put<uint32_t>(image, 0);
    const std::vector<uint8_t> pixels = Render(draw, size);
    image.insert(image.end(), pixels.begin(), pixels.end());
    // Each mask row holds one bit per pixel padded to 32 bits. For example, a width of 55 gives
    // (55 + 31) / 32 = 2 words, or 8 bytes per row.
    const size_t mask_row = ((size + 31) / 32) * 4;  // all opaque: zero bits
    image.insert(image.end(), mask_row * size, 0);
    images.push_back(std::move(image));
  }
  std::vector<uint8_t> file;
  Put<uint16_t>(file, 0);
  Put<uint16_t>(file, 1);  // icon
  Put<uint16_t>(file, static_cast<uint16_t>(images.size()));
  // The first image starts after the 6-byte header and one 16-byte directory entry per image. With
  // four images that is 70 bytes.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int size = sizes[i];
    // A width or height byte of 0 stands for 256. Every size made here stays below that, the
    // largest being 88.
    file.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    file.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    file.push_back(0);
    file.push_back(0);
    Put<uint16_t>(file, 1);
    Put<uint16_t>(file, 32);
    Put<uint32_t>(file, static_cast<uint32_t>(images[i].size()));
    Put<uint32_t>(file, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // A failed close counts as a failed write, because buffered bytes may not have reached the file.
  return std::fclose(out) == 0 && written;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fwprintf(stderr, L"usage: alert_icons_gen <folder>\n");
    return 2;
  }
  // A backslash is appended, so the folder is given without a trailing one.
  const std::wstring folder = std::wstring(argv[1]) + L"\\";
  const struct {
    const wchar_t* name;
    kelvo::widgets::PictureDraw draw;
    int size;  // as the alert windows place it, at 96 dpi
  } pictures[] = {{L"shield.ico", &kelvo::DrawShield, 44},
                  {L"question_badge.ico", &kelvo::DrawQuestionBadge, 30},
                  {L"redirected_globe.ico", &kelvo::DrawRedirectedGlobe, 40},
                  {L"home_page.ico", &kelvo::DrawHomePage, 44}};
  // The first failure stops the run. Icons written before it stay in the folder.
  for (const auto& picture : pictures) {
    if (!WriteIcon(folder + picture.name, picture.draw, picture.size)) {
      std::fwprintf(stderr, L"cannot write %ls\n", picture.name);
      return 1;
    }
  }
  return 0;
}
