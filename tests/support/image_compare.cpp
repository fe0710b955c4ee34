/*
 * Compares a picture with a stored PNG and reports the outcome as a gtest result. Both checks
 * first bring their input to one form, a row-by-row list of 0xRRGGBB values: a display page
 * through the palette, a PNG file through libpng. The common comparison then either rewrites the
 * golden or reads it into the same form and checks first the size, then the pixels. A failed
 * comparison tries to leave the actual picture on disk for viewing.
 */
#include "support/image_compare.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::string Resolve(const std::string& path) {
  if (std::filesystem::path(path).is_absolute()) return path;
  return std::string(QV_TEST_DATA_DIR) + "/" + path;
}

// Just the exact value "1" turns updating on; unset, empty, "01" or "true" leave the goldens
// alone.
bool Updating() {
  const char* update = std::getenv("QV_UPDATE_GOLDEN");
  return update && std::strcmp(update, "1") == 0;
}

bool WriteRgb(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path,
              std::string* error) {
  std::error_code ec;
  // The result in ec goes unread: if the folder cannot be made, the write below fails and reports
  // the path.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::vector<uint8_t> rgb(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = uint8_t(pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(pixels[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr)) {
    if (error) *error = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

::testing::AssertionResult Compare(const std::vector<uint32_t>& actual, int width, int height,
                                   const std::string& goldenPath) {
  std::string golden = Resolve(goldenPath);
  std::string error;
  // This comes before any read of the golden, so one that does not exist yet can be created.
  if (Updating()) {
    if (!WriteRgb(actual, width, height, golden, &error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess() << "golden written: " << golden;
  }
  std::string name = goldenPath;
  // ui/golden/panel.png becomes ui_golden_panel.png, so pictures from different folders fit into
  // one flat folder.
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  std::string actualPath = std::string(QV_BINARY_DIR) + "/golden-actual/" + name;
  std::vector<uint32_t> expected;
  int goldenWidth = 0, goldenHeight = 0;
  if (!ReadPngRgb(golden, expected, goldenWidth, goldenHeight, &error)) {
    WriteRgb(actual, width, height, actualPath, nullptr);
    return ::testing::AssertionFailure()
           << error << " (actual image in " << actualPath << "; QV_UPDATE_GOLDEN=1 writes the golden)";
  }
  // The sizes must agree before the loop below, which uses one index for both lists.
  if (goldenWidth != width || goldenHeight != height) {
    WriteRgb(actual, width, height, actualPath, nullptr);
    return ::testing::AssertionFailure()
           << golden << " is " << goldenWidth << "x" << goldenHeight << ", the actual image " << width << "x"
           << height << " (written to " << actualPath << ")";
  }
  size_t differing = 0, first = 0;
  // The count rises only on a mismatch and its old value is 0 just once, so first keeps the
  // earliest index.
  for (size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != expected[i] && differing++ == 0) first = i;
  if (differing == 0) return ::testing::AssertionSuccess();
  WriteRgb(actual, width, height, actualPath, nullptr);
  char detail[160];
  // Index 1290 in a picture 640 wide gives column 1290 % 640 = 10 and row 1290 / 640 = 2.
  std::snprintf(detail, sizeof detail, "first at (%d, %d): golden #%06X, actual #%06X", int(first % width),
                int(first / width), unsigned(expected[first]), unsigned(actual[first]));
  return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << ", " << detail
                                       << " (actual image in " << actualPath << ")";
}

}  // namespace

bool ReadPngRgb(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
                std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error) *error = "cannot read " + path + ": " + image.message;
    return false;
  }
  // The format has to be set before PNG_IMAGE_SIZE, which computes the buffer size from it; libpng
  // converts other colour types while reading. The buffer starts as zeros, so transparent pixels
  // come out over black.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    if (error) *error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  width = int(image.width);
  height = int(image.height);
  pixels.resize(size_t(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return true;
}

::testing::AssertionResult MatchesGolden(const Display& display, int page, const std::string& goldenPath) {
  std::vector<uint32_t> actual(size_t(Display::kWidth) * Display::kHeight);
  const uint8_t* pixels = display.Pixels(page);
  // The mask keeps the palette index in 0 to 15 whatever the upper four bits of the pixel hold.
  for (size_t i = 0; i < actual.size(); ++i) actual[i] = kEgaPalette[pixels[i] & 15];
  return Compare(actual, Display::kWidth, Display::kHeight, goldenPath);
}

::testing::AssertionResult PngMatchesGolden(const std::string& actualPath, const std::string& goldenPath) {
  std::vector<uint32_t> actual;
  int width = 0, height = 0;
  std::string error;
  if (!ReadPngRgb(actualPath, actual, width, height, &error)) return ::testing::AssertionFailure() << error;
  return Compare(actual, width, height, goldenPath);
}
