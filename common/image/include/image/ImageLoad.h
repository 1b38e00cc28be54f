#pragma once
// The image-file layer: file type by content, loading into image blocks,
// saving blocks, header information without decoding, and median-cut colour
// reduction. BMP, PCX and TGA are read and written here; GIF, TIFF and JPEG go
// through giflib, libtiff and libjpeg.
//
// Readers take outside files: every length, count and offset is checked against
// the file, and a file that is short, truncated or inconsistent is refused as a
// whole (null block, GetLastPicLibError() says why); no half picture comes back.
// Savers write through a temporary file renamed into place, so a failed save
// leaves any previous file as it was.
#include <cstdint>
#include <string>

#include "image/ImageBlock.h"

namespace imageload {

// File types, as FileType returns them.
enum FileKind { kNone = 0, kBMP = 1, kGIF = 2, kPCX = 3, kTGA = 4, kJPG = 5, kTIF = 6 };

// Codes of GetLastPicLibError(). Dimensions that would need a block above the
// size limit are refused with -50, the image object's memory code.
enum PicLibError {
    kPicOk = 0,
    kPicNoMemory = -50,
    kPicCannotOpen = -300,   // the file cannot be opened or read
    kPicTruncated = -301,    // the file ends before its data does
    kPicCorrupt = -302,      // a header field or the data is inconsistent
    kPicUnsupported = -303,  // a valid variant of the format that is not read or written here
    kPicCannotWrite = -304,  // the file cannot be written
    kPicBadImage = -305,     // the block handed to a saver is not a valid image block
};

// 0 = not recognised, else the FileKind; decided by the file's first bytes only.
int FileType(const std::string& path);
// The code of the last failure of this thread's calls.
int GetLastPicLibError();

image::ImageBlock LoadBMP(const std::string& path);
image::ImageBlock LoadPCX(const std::string& path);
image::ImageBlock LoadTGA(const std::string& path);
image::ImageBlock LoadJPG(const std::string& path);
image::ImageBlock LoadTIF(const std::string& path);
// The transparent colour index of the file, or -1, is written to *transparency.
image::ImageBlock LoadGIF(const std::string& path, int* transparency);

// 1 when written, 0 otherwise. Depths a format cannot hold are converted on the
// way out: BMP takes every block as it is; PCX writes 1, 4, 8 and 24 bits (16 and
// 32 as 24); TGA 8 (1 and 4 as 8-bit indices), 16, 24 and 32; GIF 1, 4 and 8
// (deeper blocks through a 256-colour median-cut palette); TIFF 1, 4 and 8 bits
// with their table (8-bit grey ramps as grey) and 24-bit colour; JPEG 8-bit grey
// ramps as grey, everything else as colour.
int SaveBMP(const std::string& path, const image::ImageBlock& block);
int SavePCX(const std::string& path, const image::ImageBlock& block);
int SaveTGA(const std::string& path, const image::ImageBlock& block);
// transparency: an index of the table written as the transparent colour, or -1.
int SaveGIF(const std::string& path, const image::ImageBlock& block, int transparency);
// quality 1 to 100 (values outside are limited to that range).
int SaveJPG(const std::string& path, const image::ImageBlock& block, int quality);
// option: the TIFF compression scheme, 1 none, 5 LZW, 8 Deflate, 32773 PackBits.
int SaveTIF(const std::string& path, const image::ImageBlock& block, int option);

// Width, height, planes, bits per pixel and colours (2^bits up to 8 bits, else 0)
// from the file's headers, without decoding its pixels. 1 when read; 0 with the
// outputs unwritten otherwise.
int GetBMPInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors);
int GetGIFInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors);
int GetPCXInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors);
int GetTGAInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors);
int GetJPGInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors);
int GetTIFInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors);

// Median-cut reduction of a colour histogram of 32768 cells, indexed
// (blue >> 3) * 1024 + (green >> 3) * 32 + (red >> 3), to count colours
// (1 to 256), written as count (red, green, blue) triples. Entries beyond the
// number of distinct colours are black.
void MedianCut(const uint16_t* histogram, uint8_t* palette, int count);

}  // namespace imageload
