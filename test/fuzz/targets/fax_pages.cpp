// PicturePort's fax pages: the page directories of a TIFF fax file, followed
// along their chain, and the line counts of T.4 and T.6 page data.
#include "FuzzSupport.h"
#include "fax/PageScan.h"
#include "fax/TiffFax.h"

namespace {

using fuzz::Input;

// Feeds fuzz input to the fax page code in three ways. The TIFF run goes through a scratch file,
// because ReadTiffIfd works on an open PageFile, and checks that the walk from directory to
// directory stays within a bound set by the input's size. The T.4 and T.6 runs scan the bytes in
// memory and drop the counts, so what they test is that the calls finish normally. Table pairs the
// runs with seeds built by hand.
void RunTiff(Input in) {
    const std::string path = fuzz::WriteScratch("fax.tif", in);
    fax::PageFile file;
    if (!file.OpenRead(path)) return;
    fax::TiffReader reader;
    fax::FaxPageInfo page;
    // A chain of directories ends, or is refused when it loops back.
    for (int pages = 0; fax::ReadTiffIfd(file, page, reader) == 1 && page.nextDirectory != 0; ++pages)
        fuzz::Check(pages < 1 + int(in.size() / 12), "a directory chain longer than the file can hold");
}

void RunT4(Input in) {
    for (bool twoD : {false, true}) {
        (void)fax::CountT4Lines(in.data(), in.size(), twoD);
        for (bool msbFirst : {false, true}) {
            fax::EolScanner scan(msbFirst, true, twoD);
            size_t i = 0;
            while (i < in.size() && !scan.SeekFirst(in[i])) ++i;
            bool eol = false;
            // SeekFirst has already taken the byte at i, so scanning resumes after it. If it
            // accepted none, i is past the end and the loop does not run.
            for (++i; i < in.size(); ++i) scan.Next(in[i], eol);
        }
    }
}

void RunT6(Input in) {
    if (in.size() < 2) return;
    // Two bytes, low one first, give a width from 1 to 4096, so zero cannot occur: the seed's B0
    // 06 is 1712 and becomes 1713.
    const int width = (in[0] | in[1] << 8) % 4096 + 1;
    (void)fax::CountT6Lines(in.data() + 2, in.size() - 2, width);
}

std::vector<fuzz::Reader> Table() {
    return {
        {"tiff", RunTiff,
         [](fuzz::SeedSink& s) {
             // Two pages of one strip each, the first pointing at the second.
             std::string t = "II*";
             t.push_back('\0');
             auto u16 = [&t](uint32_t v) { t.append({char(v), char(v >> 8)}); };
             auto u32 = [&t](uint32_t v) { t.append({char(v), char(v >> 8), char(v >> 16), char(v >> 24)}); };
             auto directory = [&](uint32_t next) {
                 const uint16_t tags[][3] = {{256, 3, 1728}, {257, 4, 2},   {259, 3, 3}, {262, 3, 0}, {266, 3, 1},
                                             {273, 4, 0},    {278, 4, 2},   {279, 4, 6}, {282, 4, 0}, {283, 4, 0},
                                             {292, 4, 0},    {297, 3, 0}};
                 u16(std::size(tags));
                 for (const auto& tag : tags) {
                     u16(tag[0]), u16(tag[1]), u32(1);
                     // Both pages share one strip, which follows the 8-byte header and two
                     // directories of 150 bytes: 8 + 2 * 150 = 308. Adding a tag means changing
                     // the entry count 12 here and in the first directory's link.
                     u32(tag[0] == 273 ? 8 + 2 * (2 + 12 * 12 + 4) : tag[2]);
                 }
                 u32(next);
             };
             u32(8);
             directory(8 + 2 + 12 * 12 + 4);
             directory(0);
             t.append("\x00\x01\x80\x00\x01\x80", 6);
             s.Add("two", t);
         }},
        {"t4", RunT4,
         [](fuzz::SeedSink& s) { s.Add("eols", std::string("\x00\x10\x01\x00\x10\x01\xB2\x59\x00\x01", 10)); }},
        {"t6", RunT6, [](fuzz::SeedSink& s) { s.Add("white", std::string("\xB0\x06\x80\x80\x00\x10\x01", 7)); }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
