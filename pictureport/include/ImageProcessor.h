#pragma once
// CImageProcessor: the image operations of PicturePort's control, run on an
// image object over the whole picture or a rectangle (pixels, y from the top,
// -1 = the edge, normalised as CImageObject::NormalizeRect does).
//
// The neighbourhood filters (median, low-pass, high-pass, edge enhancement)
// look at the 3 x 3 pixels around each pixel, read the unchanged picture and
// replace it by a new block when done; they leave a border of two pixels and
// refuse 1-bit pictures. The tone and colour operations change the picture in
// place; on pictures of 8 bits or fewer they change the colour table itself
// when the whole picture is meant, and remap pixels otherwise.
//
// Every operation takes, last, an image that replaces the held one when it is
// not null; without an image it returns 0. Results are 1 or 0, with the
// image's last error code set where an allocation failed.
#include <array>
#include <cstdint>

class CImageObject;

class CImageProcessor {
public:
    // The luminance histogram (256 bins), the blue, green and red histograms
    // (256 bins each), then maximum, threshold, low bound and high bound.
    using Histogram = std::array<int, 1028>;
    enum { kMaximum = 1024, kThreshold, kLow, kHigh };

    explicit CImageProcessor(CImageObject* image = nullptr) : m_image(image) {}
    void SetImage(CImageObject* image) { m_image = image; }

    // --- Neighbourhood filters ---
    // Each pixel takes the colour of the neighbour of median luminance.
    int MedianFilter(int x1, int y1, int x2, int y2, CImageObject* image = nullptr);
    // Each pixel's luminance becomes the kernel-weighted mean luminance of its
    // neighbourhood, its hue kept. kernel: nine weights, the row below the
    // pixel first; null is the box kernel. A kernel of weight 0 is refused.
    int LowPassFilter(int x1, int y1, int x2, int y2, const unsigned* kernel = nullptr, CImageObject* image = nullptr);
    // LowPassFilter with the centre-weighted kernel 1 1 1, 1 16 1, 1 1 1.
    int HighPassFilter(int x1, int y1, int x2, int y2, CImageObject* image = nullptr);
    // Brightens by a fifth the pixels that lie on an edge of luminance contrast above 20.
    int EdgeEnhance(int x1, int y1, int x2, int y2, CImageObject* image = nullptr);

    // --- Tone and colour ---
    // Stretches the rectangle's luminance range: to 0..255 for factor -1, else
    // toward it (factor above 100) or toward the middle (below 100). 0 without
    // a change when the area has no usable range (all black, or no luminance
    // spread the histogram can show).
    int EqualizeContrast(int x1, int y1, int x2, int y2, int factor = -1, CImageObject* image = nullptr);
    // factor 100 changes nothing; 200 equalises.
    int ChangeContrast(int factor, int x1, int y1, int x2, int y2, CImageObject* image = nullptr);
    // Scales every colour component by factor percent (limited to 0..200).
    int ChangeBrightness(int factor, int x1, int y1, int x2, int y2, CImageObject* image = nullptr);
    // A component c becomes factor * c / 100, at most 255; a 0 brightened
    // (factor above 100) becomes factor * 255 / 100 - 256.
    static void ScaleColor(int factor, int& c1, int& c2, int& c3);
    int ReverseColors(int x1, int y1, int x2, int y2, CImageObject* image = nullptr);
    // The whole picture in grey; realise selects the new display palette.
    int MakeGray(bool realise, CImageObject* image = nullptr);
    // Every colour becomes the given colour (COLORREF, red in the low byte)
    // scaled by its luminance; colour 0 makes the rectangle black.
    int Colorize(int x1, int y1, int x2, int y2, uint32_t color, CImageObject* image = nullptr);

    // The histogram of the normalised rectangle of a picture of 4 bits or more;
    // false when every pixel of the area is black (no bin to scale by).
    static bool BuildHistogram(CImageObject& image, int x1, int y1, int x2, int y2, Histogram& h);

private:
    CImageObject* Use(CImageObject* image);
    int Filter(int kind, int x1, int y1, int x2, int y2, const unsigned* kernel, CImageObject* image);

    CImageObject* m_image;
};
