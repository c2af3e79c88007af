// PNG files: RGBA 8-bit pixels in rows from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sm {

// Writes a PNG file; false with `error` when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);
// Reads a PNG file of any colour type into RGBA; false with `error` when it cannot be read.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error);

} // namespace sm
