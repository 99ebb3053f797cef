// Bitmaps and pointers (icons) as drawing handles, decoded once from the
// BMP files of a module's resources.
#pragma once

#include <memory>

#include "graphics/bmp.h"
#include "pmdef.h"

namespace pm::paint {

// The picture of a resource's bytes; the same bytes decode once. NULL when
// they are no BMP file the reader takes.
std::shared_ptr<const graphics::Bitmap> decodeResource(const BYTE* bytes, ULONG size);

LHANDLE loadImage(HMODULE hmod, ULONG type, ULONG id);
std::shared_ptr<const graphics::Bitmap> imageOf(LHANDLE handle);
bool deleteImage(LHANDLE handle);

}  // namespace pm::paint
