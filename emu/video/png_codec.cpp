#include "emu/video/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace pw::emu {
namespace {

void onError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message ? message : "libpng error";
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

struct Reader {
  std::span<const std::uint8_t> file;
  std::size_t at = 0;
};

// The libpng calls that may end in onError's longjmp, in frames that hold no
// C++ object of their own.
bool writeRows(png_structp png, png_infop info, png_bytepp rows, png_uint_32 width, png_uint_32 height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

bool readAll(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_STRIP_ALPHA | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND,
               nullptr);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const RgbPicture& picture, std::string* error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3) {
    if (error) *error = "the picture's size and its pixels disagree";
    return std::nullopt;
  }
  std::string message;
  std::vector<std::uint8_t> out;
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  for (std::size_t y = 0; y < rows.size(); ++y)
    rows[y] = const_cast<png_bytep>(picture.rgb.data() + y * static_cast<std::size_t>(picture.width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      [](png_structp) {});
  const bool ok = info && writeRows(png, info, rows.data(), static_cast<png_uint_32>(picture.width),
                                    static_cast<png_uint_32>(picture.height));
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    if (error) *error = message;
    return std::nullopt;
  }
  return out;
}

std::optional<RgbPicture> decodePng(std::span<const std::uint8_t> file, std::string* error) {
  if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) {
    if (error) *error = "not a PNG file";
    return std::nullopt;
  }
  std::string message;
  Reader reader{file};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    if (r->at + length > r->file.size()) png_error(p, "the PNG file ends early");
    std::memcpy(data, r->file.data() + r->at, length);
    r->at += length;
  });
  if (!info || !readAll(png, info)) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error) *error = message;
    return std::nullopt;
  }
  RgbPicture picture;
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int channels = png_get_channels(png, info);
  png_bytepp rows = png_get_rows(png, info);
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (png_uint_32 y = 0; y < height; ++y)
    for (png_uint_32 x = 0; x < width; ++x) {
      const png_bytep px = rows[y] + x * static_cast<png_uint_32>(channels);
      for (int c = 0; c < 3; ++c) picture.rgb.push_back(channels >= 3 ? px[c] : px[0]);
    }
  png_destroy_read_struct(&png, &info, nullptr);
  return picture;
}

}  // namespace pw::emu
