// PNG files of framebuffers: snapshots of the screen or of one window, and
// the golden images that tests compare them with.
#pragma once

#include <optional>
#include <string>

#include "graphics/framebuffer.h"

namespace pm::graphics {

// Writes 8-bit RGB; false when the file cannot be written.
bool writePng(const Framebuffer& fb, const std::string& path);
// Reads any PNG libpng can, as RGB; nothing when the file is missing or bad.
std::optional<Framebuffer> readPng(const std::string& path);

}  // namespace pm::graphics
