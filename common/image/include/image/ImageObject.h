#pragma once
// CImageObject: one picture as a complete BMP file image in one block (see
// image/ImageBlock.h), with its dimensions, display palette, file name and
// type, save options, last error code and nearest-colour cache. Files are
// loaded and saved through the image-file layer (image/ImageLoad.h).
//
// Operations return 1 for success and 0 for failure, leaving the reason in
// GetLastError(); nothing is shown to a user. An operation that builds a new
// block replaces the old one only when the new one is complete, so a failed
// operation leaves the picture as it was.
//
// The drawing members (Draw, CreateFromDC, the Load and CreateFromFile that
// draw) work on Qt painters; they are built into the image library's Qt part.
// Everything else is plain C++ and works without a display.
#include <cstdint>
#include <string>
#include <vector>

#include "image/ImageBlock.h"
#include "image/Palette.h"

class QPainter;
class QPaintDevice;

// A logical palette: version 0x300 and its entries.
struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
struct LogPalette {
    uint16_t version = 0x300;
    std::vector<PaletteEntry> entries;
};

class CImageObject {
public:
    // Codes of GetLastError(); a failed load leaves the file layer's own code
    // (imageload::PicLibError).
    enum {
        kOk = 0,
        kNoMemory = -50,      // the new block could not be made (also: a size or depth no block can have)
        kLockFailed = -51,
        kUnknownType = -200,  // the file is not of a type the file layer recognises
        kEmpty = -201,        // the object holds no block
        kPaletteFailed = -202,
        kDrawFailed = -204,
        kBadAngle = -207,     // rotation by an angle other than 90, 180 or 270
        kRotateFailed = -208,
    };
    // File types of GetFileType and SaveAs.
    enum { kTypeBMP = 1, kTypeGIF, kTypePCX, kTypeTGA, kTypeJPG, kTypeTIF };
    // Blit kinds.
    enum { kBlitPlain = 0, kBlitMasked = 1, kBlitBlended = 2, kBlitShadowed = 3 };
    // A position argument of Draw that keeps the previous position.
    static constexpr int kKeepPosition = -60000;

    CImageObject();
    ~CImageObject();
    CImageObject(const CImageObject&) = delete;
    CImageObject& operator=(const CImageObject&) = delete;

    // --- Construction; each first frees what the object held ---
    // Load, then draw at (x, y) in natural size when a painter is given.
    int CreateFromFile(const std::string& name, QPainter* dc = nullptr, int x = -1, int y = -1);
    // A 32-bit picture of the width x height pixels at (x, y) of a QImage or
    // QPixmap (a widget is grabbed into a pixmap first). 0, object empty, when
    // the device is none of those or the size is not positive.
    int CreateFromDC(QPaintDevice* dc, int x, int y, int width, int height);
    // A blank picture: 1 bit every pixel entry 1 (black); 4 and 8 bits the
    // default-palette entry nearest to colour; 16, 24, 32 bits colour itself.
    // colour is red in the low byte, then green, then blue. Only one plane.
    int CreateBlank(int width, int height, int planes, int bits, uint32_t color);
    // Adopts a block made elsewhere; a null or malformed block leaves the object empty.
    int CreateFromHandle(image::ImageBlock block);
    // A 32-bit picture from top-down rows of 0xAARRGGBB words (the way QImage
    // stores RGB32); the fourth byte of every pixel is written as 0.
    int CreateFromPixels(int width, int height, const uint32_t* rows, int64_t wordsPerRow);
    void Free();

    // --- Files ---
    // An unrecognised type keeps the current picture (kUnknownType); a
    // recognised file that fails to read leaves the object empty with the file
    // layer's code.
    int Load(const std::string& name);
    int Load(const std::string& name, QPainter* dc, int x, int y);
    // The file's width, height, planes, bits and colours without loading it;
    // the file layer's result. Unrecognised files: 0, kUnknownType, outputs unwritten.
    int GetFileInfo(const std::string& name, int* width, int* height, int* planes, int* bits, int* colors);
    // Saves as type 1..6 (BMP, GIF, PCX, TGA, JPG, TIF), or -1 for the type of
    // the name's extension; the name and type are kept for Save. Another type
    // or extension: 0, nothing written, nothing kept.
    int SaveAs(const std::string& name, int type);
    // SaveAs with the kept name and type; 0 when there is none.
    int Save();
    // 1..6 for a name ending (any case) in .BMP, .GIF, .PCX, .TGA, .JPG, .TIF; else -1.
    static int TypeFromExtension(const std::string& name);

    // --- Fields ---
    int GetLastError() const { return m_lastError; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBits() const { return m_bitsPerPixel; }
    int GetPlanes() const { return m_planes; }
    int GetColorCount() const { return m_colorCount; }
    int GetFileType() const { return m_fileType; }
    const std::string& GetName() const { return m_name; }
    int GetPaletteBytes() const { return m_paletteBytes; }
    int GetGifTransparency() const { return m_gifTransparency; }
    int IsLoaded() const { return m_block ? 1 : 0; }
    const image::ImageBlock& Block() const { return m_block; }
    const LogPalette& DisplayPalette() const { return m_palette; }
    const LogPalette& GetReducedPalette() const { return m_reducedPalette; }

    // --- Drawing ---
    // Stretches the whole picture into the rectangle (x, y, width, height) of
    // the painter, in its units; -1 width or height is the picture's own, and
    // kKeepPosition keeps the previous position. (xSrc, ySrc) is the source corner.
    int Draw(QPainter* dc, int x = kKeepPosition, int y = kKeepPosition, int width = -1, int height = -1,
             int xSrc = 0, int ySrc = 0);
    // Selects the display palette: 1 at once for a deep picture on a screen of
    // more than 8 bits; 0 when there is no display palette.
    int SelectPalette(QPainter* dc);
    // The screen's planes and bits per pixel, which decide the display palette
    // of pictures loaded afterwards (default 1 plane of 32 bits).
    static void SetScreenFormat(int planes, int bits);

    // --- Block access for the image operations ---
    // The block's bytes, or null (kEmpty) without one. rowBytes receives the
    // block's row bytes, rowBytes2 RowBytes(depth, width2), width2 -1 meaning
    // the picture's width.
    uint8_t* Lock(int* rowBytes = nullptr, int depth = 0, int* rowBytes2 = nullptr, int width2 = -1);
    // Fills the view of the held block; false (kEmpty) without one.
    bool View(image::BlockView& view);
    static int RowBytes(int bits, int width) { return int(image::RowBytes(bits, width)); }
    // Index of the table entry nearest to the colour, through this object's cache.
    int NearestIndex(int red, int green, int blue, const uint8_t* table, int count);
    void FreeNearestCache() { m_nearest.Free(); }
    static std::vector<uint8_t> DefaultPalette(int count) { return image::DefaultPalette(count); }
    static LogPalette MakeLogPalette(const uint8_t* table, int count);
    // count entries (blue, green, red, 0) by median cut of this picture's pixels.
    std::vector<uint8_t> MedianCutPalette(int count);
    // Takes a complete new block in place of the old one and reads its header.
    void ReplaceBlock(image::ImageBlock block);
    void SetLastError(int code) { m_lastError = code; }
    // Writes a colour into pixel x of a row of a block of this picture's depth:
    // up to 8 bits the nearest entry of the view's table (through this
    // object's cache), 16 bits its 5-bit fields, 32 bits with a fourth byte 0.
    void WriteColor(const image::BlockView& v, uint8_t* row, int x, image::Rgb c);
    // Rebuilds the display palette from the screen format and the block.
    void SetupPalette();
    // Recreates the display palette object, after its colour table changed.
    void SetDisplayPalette(LogPalette palette) { m_palette = std::move(palette); }

    // --- Geometry and depth ---
    // Fills (-1 = the edge), orders and clamps a rectangle in pixels, y from the
    // top; whole = the rectangle is the whole picture; small = a part of at
    // most half the pixels.
    void NormalizeRect(int& x1, int& y1, int& x2, int& y2, int* whole = nullptr, int* small = nullptr) const;
    int Crop(int x1, int y1, int x2, int y2);
    // Nearest-neighbour resampling; sizes below 1 are refused (kNoMemory).
    int Scale(int width, int height);
    // 90 or 270 (clockwise quarter turns), or 180.
    int Rotate(int degrees);
    int RotateQuarter(int angle);
    // Flips top to bottom; mirrors left to right.
    int Invert();
    int Reverse();
    // Converts to 1, 4, 8, 16, 24 or 32 bits; another depth is refused (kNoMemory).
    int ChangeFormat(int bits);
    // The table for a reduction of a deep picture to count entries.
    LogPalette ReducedPalette(int count);

    // --- Composition ---
    // Draws the source's rectangle (sx, sy, w, h; -1 = the source's size) at
    // (x, y) of this picture: kind plain, masked (parameter: transparent colour,
    // -1 = the source's top-left pixel), blended (parameter: this picture's share
    // in percent) or shadowed. Both pictures need 8 bits or more.
    int BlitImage(CImageObject* source, int x, int y, int kind, int parameter, int sx = 0, int sy = 0, int w = -1,
                  int h = -1);

private:
    // A zeroed block of the new shape with the old block's table and remaining
    // header fields; false (kNoMemory) when it cannot be made.
    bool NewShape(int width, int height, const image::BlockView& old, image::ImageBlock& block, image::BlockView& view);
    void ReadHeader();
    void Reset();
    void NameGenerated();

    int m_lastError = kOk;
    int m_screenPlanes = 0, m_screenBits = 0;
    int m_paletteBytes = 0;
    image::NearestCache m_nearest;
    int m_gifTransparency = -1;
    int m_posX = 0, m_posY = 0;
    int m_width = 0, m_height = 0, m_planes = 0, m_bitsPerPixel = 0;
    int m_colorCount = 0;
    int m_fileType = 0;
    int m_jpegQuality = 50;
    int m_tiffOption = 1;
    LogPalette m_palette;
    image::ImageBlock m_block;
    std::string m_name;
    LogPalette m_reducedPalette;
};
