#pragma once
// Pictures saved as 8-bit RGB PNG files through libpng, by temporary name and rename, so a
// viewer never opens a half-written preview.

#include <string>
#include <vector>

#include "host/preview/canvas.h"

namespace host::preview {

// The picture as the bytes of a PNG file. Throws std::runtime_error naming `name` when libpng
// cannot encode it.
std::vector<unsigned char> encodePng(const Canvas& canvas, const std::string& name);

// Throws host::WriteError ("cannot write <path>: <reason>") when the file cannot be written, and
// std::runtime_error naming the path when libpng cannot encode the picture.
void writePng(const Canvas& canvas, const std::string& path);

}  // namespace host::preview
