#pragma once
// The colorimetric reference data of Orvalux: CIE colour-matching tables, the
// spectral locus, the test-colour samples, the ultraviolet standard spectrum and
// weighting table, the CIE 1931 and CIE 1976 background pictures, the
// colour-tolerance (SDCM) ellipses and the typical samples; with the colour
// calculation wrapper over Tristim. One global object, g_ColorStandard.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MusterData.h"

class QPainter;

// A picture held by the colour standards. The engine has no Qt: the program
// installs a factory (CColorStandard::SetImageFactory) that makes pictures of
// the image library, usually ImageObjectAdapter<CImageObject>. Without a
// factory no picture is loaded, as if the files were missing.
class IImageObject {
public:
    virtual ~IImageObject() = default;
    // 1 when loaded; a failed load leaves the object empty.
    virtual int Load(const std::string& path) = 0;
    // Resamples the held picture to width x height; 1 on success.
    virtual int Scale(int width, int height) = 0;
    // Stretches the whole picture into (x, y, width, height) of the painter, in
    // its own units (-1 width/height: natural size); 1 when drawn.
    virtual int Draw(QPainter* dc, int x, int y, int width, int height, int xSrc, int ySrc) = 0;
    virtual int IsLoaded() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

// Wraps an image class with the members Load(path, dc, x, y), Scale, Draw,
// IsLoaded, GetWidth and GetHeight, so the engine can hold it without knowing it.
template <class Image>
class ImageObjectAdapter : public IImageObject {
public:
    int Load(const std::string& path) override { return m_image.Load(path, nullptr, -1, -1); }
    int Scale(int width, int height) override { return m_image.Scale(width, height); }
    int Draw(QPainter* dc, int x, int y, int width, int height, int xSrc, int ySrc) override
    {
        return m_image.Draw(dc, x, y, width, height, xSrc, ySrc);
    }
    int IsLoaded() const override { return m_image.IsLoaded(); }
    int GetWidth() const override { return m_image.GetWidth(); }
    int GetHeight() const override { return m_image.GetHeight(); }
    Image& Get() { return m_image; }

private:
    Image m_image;
};

// One colour-tolerance ellipse of "sdcm.dat": name, centre, the lower-left
// corner of its 0.03 x 0.04 chart window, and the metric coefficients in units
// of 10^4 (so that 100 * sqrt(g11 dx^2 + 2 g12 dx dy + g22 dy^2) is in steps).
class CSdcmEllipse {
public:
    virtual ~CSdcmEllipse() = default;
    std::string m_strName;
    float m_fx = 0, m_fy = 0;
    float m_fxs = 0, m_fys = 0;
    float m_fg11 = 0, m_fg12 = 0, m_fg22 = 0;

    // Colour difference of (x, y) from the centre, in SDCM steps.
    float Distance(float x, float y) const;
};
using CSdcmEllipseArray = std::vector<CSdcmEllipse>;

class CColorStandard {
public:
    using ImageFactory = std::function<std::unique_ptr<IImageObject>()>;

    CColorStandard();
    virtual ~CColorStandard();
    CColorStandard(const CColorStandard&) = delete;
    CColorStandard& operator=(const CColorStandard&) = delete;

    // Loads every reference file of the directory except "sdcm.dat". 1 when the
    // four required files were found; otherwise 0 after one message naming them.
    // A file that is shorter than its tables is refused as a missing one.
    int Load(const std::string& directory);
    // Loads "sdcm.dat"; 1, or shows a message and ends the program (exit code 1)
    // when the file is missing or malformed: nothing can be graded without it.
    int LoadSdcm(const std::string& directory);
    // Reads "sdcm.dat" without ending the program: 1 when read, 0 otherwise
    // (the ellipses held before stay).
    int ReadSdcm(const std::string& directory);

    // Colour quantities of a spectrum of n points through Tristim, with the
    // CIE 1976 u', v' in place of u, v.
    void CalcColor(int n, float* wl, float* spectrum, float* x, float* y, float* u, float* v, float* red,
                   float* green, float* blue, float* peakWL, float* halfWidth, float* cct, float* duv, float* Ra,
                   float* Ri15, float* domWL, float* purity);

    static float Interpolate(const float x[], const float y[], int n, float x0);

    // The factory that makes the two pictures (see IImageObject).
    static void SetImageFactory(ImageFactory factory);

    // Whether Load loads the CIE 1976 picture too (Talvex's holder does not).
    int m_bPicture1976 = 1;

    CMusterData m_Muster;
    int m_nSUV = 0;
    float m_fSUVWL[200] = {}, m_fSUV[200] = {};
    float m_fUVStd[2001] = {};
    std::unique_ptr<IImageObject> m_Pic1931, m_Pic1976;
    CSdcmEllipseArray m_arSdcm;
    float m_fLocusX[40001] = {}, m_fLocusY[40001] = {};
    float m_fRen[81][15] = {};
    float m_fRenA[1125] = {}, m_fRenB[1125] = {}, m_fRenC[1125] = {};
    float m_fXbar5[81] = {}, m_fYbar5[81] = {}, m_fZbar5[81] = {};
    // Rows of "standard.xyz2" (at most 9) followed by the 75 rows of "standard.xyz".
    float m_fTabA[84] = {}, m_fTabB[84] = {}, m_fTabC[84] = {};
    int m_nTab = 0, m_nMiredRows = 0;
    float m_fXbar1[421] = {}, m_fYbar1[421] = {}, m_fZbar1[421] = {};

private:
    static ImageFactory& Factory();
};

extern CColorStandard g_ColorStandard;
