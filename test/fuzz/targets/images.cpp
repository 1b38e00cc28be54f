// The image-file readers: BMP, PCX, TGA, GIF, TIFF and JPEG. A picture that
// loads has the size its header information reports, and (for the lossless
// formats) what the project saves of it loads back to the same file.
#include "FuzzSupport.h"
#include "image/ImageBlock.h"
#include "image/ImageLoad.h"

namespace {

using fuzz::Input;
using image::ImageBlock;

struct Format {
    const char* name;
    const char* file;
    ImageBlock (*load)(const std::string&);
    int (*info)(const std::string&, int*, int*, int*, int*, int*);
    int (*save)(const std::string&, const ImageBlock&);  // null: lossy, not compared
};

ImageBlock LoadGif(const std::string& p) {
    int transparency = -1;
    return imageload::LoadGIF(p, &transparency);
}
int SaveGif(const std::string& p, const ImageBlock& b) { return imageload::SaveGIF(p, b, -1); }
int SaveTif(const std::string& p, const ImageBlock& b) { return imageload::SaveTIF(p, b, 5); }

const Format kFormats[] = {
    {"bmp", "x.bmp", imageload::LoadBMP, imageload::GetBMPInfo, imageload::SaveBMP},
    {"pcx", "x.pcx", imageload::LoadPCX, imageload::GetPCXInfo, imageload::SavePCX},
    {"tga", "x.tga", imageload::LoadTGA, imageload::GetTGAInfo, imageload::SaveTGA},
    {"gif", "x.gif", LoadGif, imageload::GetGIFInfo, SaveGif},
    {"tif", "x.tif", imageload::LoadTIF, imageload::GetTIFInfo, SaveTif},
    {"jpg", "x.jpg", imageload::LoadJPG, imageload::GetJPGInfo, nullptr},
};

void RunFormat(const Format& f, Input in) {
    const std::string path = fuzz::WriteScratch(f.file, in);
    (void)imageload::FileType(path);
    int w = -1, h = -1, planes = 0, bits = 0, colors = 0;
    const int haveInfo = f.info(path, &w, &h, &planes, &bits, &colors);
    ImageBlock block = f.load(path);
    if (!block) return;
    image::BlockView view;
    fuzz::Check(image::Describe(block, view), "a loaded picture is no valid block");
    // A GIF's header gives its logical screen; an image reaching past the
    // screen widens the loaded picture to hold it.
    const bool screen = f.load == LoadGif;
    fuzz::Check(haveInfo == 1 && (screen ? w <= view.width && h <= view.height : w == view.width && h == view.height),
                "the header information and the loaded picture disagree on the size");
    // The round trip is about the bytes, not about throughput: a few bytes of
    // GIF may ask for a screen of a hundred million pixels, which loads (its
    // size is within the limit) but takes a while to encode.
    if (!f.save || int64_t(view.width) * view.height > (int64_t(1) << 22)) return;
    const std::string out = fuzz::ScratchDir() + "out_" + f.file;
    fuzz::Check(f.save(out, block) == 1, "a loaded picture cannot be saved");
    const std::string once = fuzz::ReadFileBytes(out);
    ImageBlock back = f.load(out);
    fuzz::Check(bool(back), "the project's own picture file does not load");
    fuzz::Check(f.save(out, back) == 1, "a reloaded picture cannot be saved");
    fuzz::Check(fuzz::ReadFileBytes(out) == once, "a saved picture loaded and saved again differs");
}

// Small pictures of every depth, saved by the project in each format.
void SeedFormat(size_t index, fuzz::SeedSink& sink) {
    const Format& f = kFormats[index];
    for (int bits : {1, 4, 8, 24}) {
        ImageBlock b = image::NewBlock(5, 3, bits);
        image::BlockView v;
        if (!image::Describe(b, v)) continue;
        for (int y = 0; y < v.height; ++y)
            for (int64_t x = 0; x < v.rowBytes; ++x) v.Row(y)[x] = uint8_t(x * 37 + y * 11);
        const std::string out = fuzz::ScratchDir() + "seed_" + f.file;
        int ok = f.save ? f.save(out, b) : imageload::SaveJPG(out, b, 75);
        if (ok == 1) sink.Add(std::to_string(bits) + "bit", fuzz::ReadFileBytes(out));
    }
}

std::vector<fuzz::Reader> Table() {
    std::vector<fuzz::Reader> t;
    for (size_t i = 0; i < std::size(kFormats); ++i)
        t.push_back({kFormats[i].name, [i](Input in) { RunFormat(kFormats[i], in); },
                     [i](fuzz::SeedSink& s) { SeedFormat(i, s); }});
    return t;
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
