// Screens checked against golden PNG files kept beside the tests.
//
//   EXPECT_TRUE(MatchesGolden(display, 0, "ui/golden/panel.png"));
//
// A relative golden path is taken from the tests/ folder of the source tree.
// On a mismatch the actual image is written to <build>/golden-actual/ and the
// result names the number of differing pixels and the first one. With the
// environment variable QV_UPDATE_GOLDEN=1 the golden file is written (or
// overwritten) from the actual screen instead, and the check passes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

// A page of the display against a golden PNG, pixel for pixel.
::testing::AssertionResult MatchesGolden(const Display& display, int page, const std::string& goldenPath);

// A PNG file (a screenshot a run of the program wrote) against a golden PNG.
::testing::AssertionResult PngMatchesGolden(const std::string& actualPath, const std::string& goldenPath);

// Reads any PNG as 0xRRGGBB pixels, row by row. False (with a reason) on failure.
bool ReadPngRgb(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
                std::string* error = nullptr);
