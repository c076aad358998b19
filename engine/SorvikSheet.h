// Palette sheets (8-bit pictures with a derived RGB565 palette), their colour controls, and the
// 16-bit board they are drawn onto.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TBitmap;
class TSorvikSheet;

// A rectangle with exclusive right and bottom edges.
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Saturated, so that rectangles built from wild positions cannot overflow.
    int32_t Width() const { return Span(Left, Right); }
    int32_t Height() const { return Span(Top, Bottom); }
    bool operator==(const TRect&) const = default;

  private:
    static int32_t Span(int32_t from, int32_t to) {
        const int64_t d = int64_t{to} - from;
        return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
    }
};

inline TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return TRect{left, top, right, bottom};
}
inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    return TRect{left, top, static_cast<int32_t>(int64_t{left} + width),
                 static_cast<int32_t>(int64_t{top} + height)};
}

// The system's palette entry; the flags byte plays no part in the colours.
struct TPaletteEntry {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
    bool operator==(const TPaletteEntry&) const = default;
};

// Angles in 1/256 of a turn; the argument is taken mod 256.
double Sin256(int32_t angle);
double Cos256(int32_t angle);

// Clipping of spans and rectangles against a target of the given size.
void ClipSpan(int32_t& start, int32_t& length, int32_t limit);
void ClipRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t targetWidth,
              int32_t targetHeight);
void ClipSpanPair(int32_t& start, int32_t& paired, int32_t& length, int32_t limit);
void ClipCopy(int32_t& dx, int32_t& dy, int32_t& sx, int32_t& sy, int32_t& width, int32_t& height,
              int32_t dstWidth, int32_t dstHeight, int32_t srcWidth, int32_t srcHeight);
void ClipScaledSpan(int32_t& start, int32_t& paired, int32_t& length, int32_t limit, int32_t& pairedLength);

// One layer of tone and flash settings of a sheet.
class TSorvikColorControl {
  public:
    explicit TSorvikColorControl(TSorvikSheet* owner) : owner_(owner) {}

    void Reset(bool rebuild);
    void SetToneOnly(int32_t red, int32_t green, int32_t blue, int32_t saturation, bool rebuild);
    void SetFlash(int32_t red, int32_t green, int32_t blue, int32_t strength, bool rebuild);
    void SetTone(int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t flashRed,
                 int32_t flashGreen, int32_t flashBlue, int32_t strength, bool rebuild);

    int32_t Red() const { return red_; }
    int32_t Green() const { return green_; }
    int32_t Blue() const { return blue_; }
    int32_t Saturation() const { return saturation_; }
    // Flash colour on the 5-bit scale, green included.
    int32_t FlashRed() const { return flashRed_; }
    int32_t FlashGreen() const { return flashGreen_; }
    int32_t FlashBlue() const { return flashBlue_; }
    // 0 no flash, 32 the flash colour alone.
    int32_t FlashStrength() const { return strength_; }

  private:
    TSorvikSheet* owner_;
    int32_t red_ = 100, green_ = 100, blue_ = 100, saturation_ = 100;
    int32_t flashRed_ = 0, flashGreen_ = 0, flashBlue_ = 0, strength_ = 0;
};

// An 8-bit picture of palette indices with its 256-colour palette and the RGB565 colours derived from it.
class TSorvikSheet {
  public:
    TSorvikSheet();
    TSorvikSheet(const TSorvikSheet&) = delete;
    TSorvikSheet& operator=(const TSorvikSheet&) = delete;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint8_t* Pixels() { return pixels_.data(); }
    const uint8_t* Pixels() const { return pixels_.data(); }
    // No bounds test.
    uint8_t* GetScanLine(int32_t y) { return pixels_.data() + static_cast<ptrdiff_t>(y) * width_; }
    const uint8_t* GetScanLine(int32_t y) const {
        return pixels_.data() + static_cast<ptrdiff_t>(y) * width_;
    }
    TPaletteEntry* Palette() { return palette_; }
    const TPaletteEntry* Palette() const { return palette_; }
    const uint16_t* Rgb565Palette() const { return rgb565_; }
    // Changes with every change of size, pixels or RGB565 colours made through the methods below (not
    // through writes to Pixels or GetScanLine); no two sheets' changes give the same version.
    uint32_t Version() const { return version_; }
    TRect GetBounds() const { return Rect(0, 0, width_, height_); }

    void SetSize(int32_t width, int32_t height);
    void Clear();
    void FreePixels();
    void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
    void UpdatePalette();
    void RotateHue(int32_t degrees);

    // Raises EInvalidGraphic "Inavlid image format" for a bitmap that is not 8 bits per pixel.
    void LoadFromBitmap(const TBitmap& bitmap, int32_t x, int32_t y);
    // Exceptions are passed on only when raise is true.
    void LoadFromFileAt(const std::string& path, int32_t x, int32_t y, bool raise);
    void LoadFromFile(const std::string& path, bool raise) { LoadFromFileAt(path, 0, 0, raise); }
    // Resources compiled into the program (see RegisterProgramResource).
    void LoadFromBitmapResource(const std::string& name, bool raise);
    void LoadFromXyzResource(const std::string& name, bool raise);

    void Mirror();
    bool SameArea(const TRect& a, const TRect& b) const;
    bool IsAreaClear(const TRect& r) const;
    bool IsAreaSolid(const TRect& r) const;
    void FillRect(const TRect& r, uint8_t index);
    void CopyFrom(int32_t x, int32_t y, const TRect& source, const TSorvikSheet& sheet);

    TSorvikColorControl FirstControl{this};
    TSorvikColorControl SecondControl{this};
    // Index 0 is not drawn.
    bool Transparent = false;
    // 255 or more opaque; below, the board blends.
    int32_t Opacity = 255;
    // Loading an image resizes the sheet to it.
    bool AutoSize = false;
    // Percent: 0 black, 100 unchanged, 200 white; the board's drawing keeps it equal to its own.
    int32_t Brightness = 100;

  private:
    int32_t width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    TPaletteEntry palette_[256];
    uint16_t rgb565_[256] = {};
    uint32_t version_ = 0;
};

// A sheet's pixels in its RGB565 colours, converted in 8x8 blocks as they are first drawn after a change
// of the sheet, for sheets drawn again and again in the same colours (tiles).
class TSorvikSheetColours {
  public:
    // Converts what is stale of the blocks that r, inside the sheet, covers.
    void Prepare(const TSorvikSheet& sheet, const TRect& r);
    const uint16_t* Row(int32_t y) const { return colours_.data() + static_cast<ptrdiff_t>(y) * width_; }

  private:
    static constexpr int32_t kBlock = 8;
    const TSorvikSheet* sheet_ = nullptr;
    uint32_t version_ = 0;
    int32_t width_ = 0, height_ = 0, columns_ = 0;
    std::vector<uint16_t> colours_;
    // The stamp each block was converted under; blocks of an older stamp are stale.
    std::vector<uint32_t> blocks_;
    uint32_t stamp_ = 1;
};

// A 16-bit RGB565 drawing target (red bits 11-15, green 5-10, blue 0-4).
class TSorvikBoard {
  public:
    TSorvikBoard() = default;
    TSorvikBoard(const TSorvikBoard&) = delete;
    TSorvikBoard& operator=(const TSorvikBoard&) = delete;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Pixels from row 0 to row 1 (0 for a board of fewer than two rows).
    int32_t Stride() const { return stride_; }
    uint16_t* GetBits() { return bits_.data(); }
    const uint16_t* GetBits() const { return bits_.data(); }
    uint16_t* GetScanLine(int32_t y) { return bits_.data() + static_cast<ptrdiff_t>(y) * width_; }
    const uint16_t* GetScanLine(int32_t y) const { return bits_.data() + static_cast<ptrdiff_t>(y) * width_; }
    uint16_t Pixel(int32_t x, int32_t y) const { return GetScanLine(y)[x]; }

    // Percent: 0 black, 100 unchanged, 200 white; applied to every sheet drawn and to FillRect.
    int32_t Brightness() const { return brightness_; }
    void SetBrightness(int32_t percent) { brightness_ = percent; }

    // Clears; reallocates only when the size changes.
    void SetSize(int32_t width, int32_t height);
    void Clear();
    void FillRect(const TRect& r, uint8_t red, uint8_t green, uint8_t blue);
    // Nearest-neighbour copy of the whole board into dest of an RGB565 target of the given size;
    // dstStride is in pixels. A 2:1 destination duplicates every pixel.
    void PaintTo(uint16_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride,
                 const TRect& dest) const;
    void CopyFrom(int32_t x, int32_t y, const TRect& source, const TSorvikBoard& board);

    void Draw(int32_t x, int32_t y, TSorvikSheet& sheet, const TRect& source);
    // The same pixels as Draw, taken from the sheet's converted colours where it is not blended.
    void DrawColours(int32_t x, int32_t y, TSorvikSheet& sheet, TSorvikSheetColours& colours,
                     const TRect& source);
    void StretchDraw(const TRect& dest, TSorvikSheet& sheet, const TRect& source);
    void ZoomDraw(double x, double y, TSorvikSheet& sheet, const TRect& source, double halfWidth,
                  double halfHeight, double zoom);
    void RotateDraw(double x, double y, TSorvikSheet& sheet, const TRect& source, double pivotX,
                    double pivotY, uint8_t angle, double zoom);
    void WaveDraw(int32_t x, int32_t y, TSorvikSheet& sheet, const TRect& source, int32_t halfWidth,
                  int32_t halfHeight, int32_t amplitude, int32_t period, uint8_t phase, double zoom);

  private:
    // Brings the sheet's palette to the board's brightness.
    void PrepareSheet(TSorvikSheet& sheet) const;

    int32_t width_ = 0, height_ = 0, stride_ = 0;
    int32_t brightness_ = 100;
    std::vector<uint16_t> bits_;
};

// Resources compiled into the program, found by type ("BITMAP", "XYZ") and name; "LOGO1" of type
// "XYZ" is built in. A "BITMAP" resource is a whole BMP file. Registered data must outlive every lookup.
void RegisterProgramResource(const std::string& type, const std::string& name, const uint8_t* data,
                             size_t size);
// Empty when the resource is unknown.
std::vector<uint8_t> FindProgramResource(const std::string& type, const std::string& name);
