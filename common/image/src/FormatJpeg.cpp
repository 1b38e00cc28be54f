// JPEG files through libjpeg: grey images load as 8 bits with a grey ramp,
// colour images as 24 bits. Corrupt or cut data, which the library would only
// warn about and fill in, is refused.
//
// libjpeg reports fatal errors by longjmp: the functions that call it keep only
// trivially destructible locals between setjmp and the library calls.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "FormatIO.h"
#include "image/Palette.h"

namespace imageload {

using namespace detail;

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    int code;
};

void OnError(j_common_ptr c)
{
    auto* e = reinterpret_cast<ErrorManager*>(c->err);
    switch (c->err->msg_code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW: e->code = kPicNoMemory; break;
    case JERR_INPUT_EOF:
    case JERR_INPUT_EMPTY: e->code = kPicTruncated; break;
    default: e->code = kPicCorrupt;
    }
    longjmp(e->jump, 1);
}

// Warnings of damaged data (a premature end, corrupt entropy data) mean the
// library would paper over the damage with made-up pixels: stop instead.
void OnMessage(j_common_ptr c, int level)
{
    if (level >= 0) return;  // trace messages
    auto* e = reinterpret_cast<ErrorManager*>(c->err);
    switch (c->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER: e->code = kPicTruncated; break;
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL: e->code = kPicCorrupt; break;
    default: return;  // harmless: an unknown JFIF version, an odd colour transform
    }
    longjmp(e->jump, 1);
}

void OutputNothing(j_common_ptr) {}

void InitErrors(ErrorManager& e)
{
    jpeg_std_error(&e.pub);
    e.pub.error_exit = OnError;
    e.pub.emit_message = OnMessage;
    e.pub.output_message = OutputNothing;
    e.code = kPicCorrupt;
}

// One decompression: from a file (the header only, for the information call)
// or from the bytes of a whole file (the pixels too).
struct ReadState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    image::ImageBlock block;
    int width = 0, height = 0, components = 0;
};

bool Decode(ReadState& s, FILE* file, const uint8_t* p, size_t n)
{
    s.cinfo.err = &s.err.pub;
    InitErrors(s.err);
    if (setjmp(s.err.jump)) {
        jpeg_destroy_decompress(&s.cinfo);
        return Fail(s.err.code);
    }
    jpeg_create_decompress(&s.cinfo);
    s.cinfo.mem->max_memory_to_use = long(image::kMaxBlockBytes);
    if (file) jpeg_stdio_src(&s.cinfo, file);
    else jpeg_mem_src(&s.cinfo, p, static_cast<unsigned long>(n));
    jpeg_read_header(&s.cinfo, TRUE);
    s.width = int(s.cinfo.image_width);
    s.height = int(s.cinfo.image_height);
    s.components = s.cinfo.num_components;
    const bool grey = s.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    if (file || (!grey && s.components != 3)) {
        jpeg_destroy_decompress(&s.cinfo);
        return file ? true : bool(Fail(kPicUnsupported));  // CMYK and other spaces
    }
    s.cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    uint8_t ramp[1024];
    for (int i = 0; i < 256; ++i) image::SetTableColor(ramp, i, {uint8_t(i), uint8_t(i), uint8_t(i)});
    s.block = MakeBlock(s.width, s.height, grey ? 8 : 24, grey ? ramp : nullptr);
    image::BlockView v;
    if (!s.block || !image::Describe(s.block, v)) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg_start_decompress(&s.cinfo);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        JSAMPROW row = v.TopRow(int(s.cinfo.output_scanline));
        jpeg_read_scanlines(&s.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&s.cinfo);
    jpeg_destroy_decompress(&s.cinfo);
    Succeed();
    return true;
}

struct WriteState {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::string row;
};

bool Encode(WriteState& s, const image::BlockView& v, int quality)
{
    s.cinfo.err = &s.err.pub;
    InitErrors(s.err);
    if (setjmp(s.err.jump)) {
        jpeg_destroy_compress(&s.cinfo);
        return Fail(s.err.code);
    }
    jpeg_create_compress(&s.cinfo);
    jpeg_mem_dest(&s.cinfo, &s.out, &s.size);
    const bool grey = v.bits == 8 && image::IsGreyRamp(v.table, 256);
    s.cinfo.image_width = JDIMENSION(v.width);
    s.cinfo.image_height = JDIMENSION(v.height);
    s.cinfo.input_components = grey ? 1 : 3;
    s.cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&s.cinfo, TRUE);
    auto* buf = reinterpret_cast<uint8_t*>(s.row.data());
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        const int y = int(s.cinfo.next_scanline);
        JSAMPROW row = grey ? v.TopRow(y) : buf;
        if (!grey) RowToBgr(v, y, buf);
        jpeg_write_scanlines(&s.cinfo, &row, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    jpeg_destroy_compress(&s.cinfo);
    return true;
}

}  // namespace

image::ImageBlock LoadJPG(const std::string& path)
{
    std::string bytes;
    if (!ReadFile(path, bytes)) return {};
    auto s = std::make_unique<ReadState>();
    if (!Decode(*s, nullptr, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return {};
    return std::move(s->block);
}

int SaveJPG(const std::string& path, const image::ImageBlock& block, int quality)
{
    image::BlockView v;
    if (!ViewOf(block, v)) return 0;
    if (v.width > JPEG_MAX_DIMENSION || v.height > JPEG_MAX_DIMENSION) return Fail(kPicUnsupported);
    auto s = std::make_unique<WriteState>();
    s->row.assign(size_t(v.width) * 3, '\0');
    const bool ok = Encode(*s, v, quality);
    std::string bytes = ok ? std::string(reinterpret_cast<const char*>(s->out), s->size) : std::string();
    std::free(s->out);
    return ok ? WriteFile(path, bytes) : 0;
}

int GetJPGInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail(kPicCannotOpen);
    auto s = std::make_unique<ReadState>();
    const bool ok = Decode(*s, f, nullptr, 0);
    std::fclose(f);
    if (!ok) return 0;
    return SetInfo(width, height, planes, bits, colors, s->width, s->height, 8 * s->components);
}

}  // namespace imageload
