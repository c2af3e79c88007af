// PNG files: RGBA 8-bit pixels in rows from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sm {

// Writes a PNG file; false with `error` when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);
// Whether `path` is a regular file (not a link) holding a PNG that writePng wrote.
bool isGamePicture(const std::string& path);
// Writes a script's shot: the plain file name `name` in the folder `dir` ("" is the current one).
// An existing file there is replaced only when it is a picture the game wrote; false with `error`.
bool writeShotPng(const std::string& dir, const std::string& name, int width, int height,
                  const std::vector<uint8_t>& rgba, std::string& error);
// Reads a PNG file of any colour type into RGBA; false with `error` when it cannot be read.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error);

} // namespace sm
