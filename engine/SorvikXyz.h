// The program's own compressed 8-bit picture format: "XYZ1", width, height, then one zlib stream
// holding a 256-colour palette and the pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/StreamUtils.h"
#include "engine/SorvikBmp.h"

// Decodes the picture that fills the stream from its position to its end. Raises EInvalidGraphic
// "Invalid XYZ Image", Exception "Zlib Error", or EReadError for a file that ends early.
void ReadXyz(TBitmap& bitmap, TStream& stream);
void LoadXyzFile(TBitmap& bitmap, const std::string& path);

class TSorvikXyz : public TBitmap {
  public:
    void LoadFromStream(TStream& stream) { ReadXyz(*this, stream); }
};

// The start-up logo "LOGO1" built into the program, as an XYZ file.
std::vector<uint8_t> Logo1Image();
