/*
 * Gives the interface's methods members that take the interface's own argument types and return a
 * PP_ status code. Variants of an operation are small inline forwards to one general member: the
 * filters without an area to their area form, the blits to BlitKind. The macros in
 * ImageControlApi.cpp take a member's address by its name and derive the argument list from its
 * type, so a listed name must not be overloaded, and a changed parameter changes the dispatch
 * signature too.
 */
#pragma once
// CImageControl: the object behind the IImageControl interface. It owns at
// most one image object and exactly one fax control and scanner, and forwards
// each method to them. The interface layer (ImageControlApi.cpp) checks
// whether a method that needs an image has one before it calls the member, so
// those members may take the image for granted.
#include "FaxControl.h"
#include "PicturePortApi.h"
#include "Scanner.h"

#include <memory>
#include <string>

// Declared outside the namespace because the class is a global one.
class CImageObject;

namespace pictureport {

class CImageControl {
public:
    CImageControl();
    // Defined in the source file, where CImageObject is complete; the unique_ptr below cannot
    // delete an incomplete type.
    ~CImageControl();
    // A copy would share the table handle, and both controls would remove the same entry.
    CImageControl(const CImageControl&) = delete;
    CImageControl& operator=(const CImageControl&) = delete;

    // The interface layer asks this before it calls a method marked as needing an image.
    bool HasImage() const { return m_image != nullptr; }

    int Draw(PP_HDC hDC);
    int DrawAt(PP_HDC hDC, int nX, int nY);
    int DrawScaled(PP_HDC hDC, int nWidth, int nHeight);
    int DrawAtWidth(PP_HDC hDC, int nX, int nY, int nWidth, int nHeight);
    int CreateFromDC(PP_HDC hDC, int nX, int nY, int nWidth, int nHeight);
    int Create(int nWidth, int nHeight, int nPlanes, int nBits, int nColor);
    int Load(PP_BSTR lFilename);
    int GetImageInfo(int* pnWidth, int* pnHeight, int* pnPlanes, int* pnBits, int* nColors);
    int GetLastError(int* nError);
    int Save();
    int SaveAs(PP_BSTR lFilename);
    int SaveAsType(PP_BSTR lFilename, int nType);
    int GetWidth(int* pnWidth);
    int GetHeight(int* pnHeight);
    int GetNumBits(int* pnBits);
    int GetNumPlanes(int* pnPlanes);
    int SetPalette(PP_HDC hDC);
    int IsLoaded(int* pnFlag);
    int Crop(int nX1, int nY1, int nX2, int nY2);
    int Scale(int nWidth, int nHeight);
    int Rotate(int nDegrees);
    int Invert();
    int Reverse();
    int ChangeFormat(int nNewBits);
    int GetFileInfo(PP_BSTR lFilename, int* pnWidth, int* pnHeight, int* pnPlanes, int* pnBits, int* pnColors);
    int Stretch(int nWidth, int nHeight) { return Scale(nWidth, nHeight); }
    // Corners of -1 stand for no area given; the other forms without an area pass the same four
    // values.
    int MedianFilter() { return MedianFilterArea(-1, -1, -1, -1); }
    int MedianFilterArea(int nX1, int nY1, int nX2, int nY2);
    int ChangeContrast(int nFactor) { return ChangeContrastArea(nFactor, -1, -1, -1, -1); }
    int ChangeContrastArea(int nFactor, int nX1, int nY1, int nX2, int nY2);
    int EqualizeContrast() { return EqualizeContrastArea(-1, -1, -1, -1); }
    int EqualizeContrastArea(int nX1, int nY1, int nX2, int nY2);
    int HighPassFilter() { return HighPassFilterArea(-1, -1, -1, -1); }
    int HighPassFilterArea(int nX1, int nY1, int nX2, int nY2);
    int LowPassFilter() { return LowPassFilterArea(-1, -1, -1, -1); }
    int LowPassFilterArea(int nX1, int nY1, int nX2, int nY2);
    int EdgeEnhance() { return EdgeEnhanceArea(-1, -1, -1, -1); }
    int EdgeEnhanceArea(int nX1, int nY1, int nX2, int nY2);
    int ChangeBrightness(int nFactor) { return ChangeBrightnessArea(nFactor, -1, -1, -1, -1); }
    int ChangeBrightnessArea(int nFactor, int nX1, int nY1, int nX2, int nY2);
    int ReverseColors() { return ReverseColorsArea(-1, -1, -1, -1); }
    int ReverseColorsArea(int nX1, int nY1, int nX2, int nY2);
    int MakeGray();
    // The same as Colorize with the colour 0.
    int ColorizeArea(int nX1, int nY1, int nX2, int nY2) { return Colorize(nX1, nY1, nX2, nY2, 0); }
    int Colorize(int nX1, int nY1, int nX2, int nY2, int nColor);
    int SelectTWAINDataSource(PP_HWND hWnd);
    int AcquireImage();
    int InitTWAIN(PP_HWND hWnd);
    int UninitTWAIN();
    int DrawScaledToWindow(PP_HDC hDC, PP_HWND hWnd);
    // The fourth argument picks the kind of blit: 0 plain, 1 masked, 2 blended, 3 shadowed. The
    // last one is the percentage of a blend and -1 for the other kinds.
    int Blit(int nImageObject, int nX, int nY) { return BlitKind(nImageObject, nX, nY, 0, -1); }
    // Hands out a number, not a pointer, which another control can pass to its Blit methods as the
    // source.
    int GetImageObject(int* pnImageObject);
    int BlitMasked(int nImageObject, int nX, int nY) { return BlitKind(nImageObject, nX, nY, 1, -1); }
    int BlitBlended(int nImageObject, int nX, int nY, int nPercentage)
    {
        // The percentage is passed on without a range check here.
        return BlitKind(nImageObject, nX, nY, 2, nPercentage);
    }
    int BlitShadowed(int nImageObject, int nX, int nY) { return BlitKind(nImageObject, nX, nY, 3, -1); }
    int SetFaxClass(int nClass);
    int AbortFax();
    int SetFaxErrorCorrection(int bErrorCorrection);
    int SetFaxFilename(PP_BSTR lFilename);
    int SetLocalFaxId(PP_BSTR lId);
    int SetFaxLogFile(PP_BSTR lFilename);
    int SetFaxConnectSpeed(int nSpeed);
    int SetFaxPhoneNumber(PP_BSTR lPhone);
    int SetFaxCommPort(int nPort);
    int SetFaxImmediateAnswer(int bImmediate);
    int SetFax2D(int b2D);
    int SetFaxVerbose(int bVerbose);
    int SendFax(int bWait, PP_BSTR lPhoneNumber, PP_BSTR lFilename, PP_BSTR lId, PP_BSTR lLogFile);
    int ReceiveFax(int bWait, PP_BSTR lFilename, PP_BSTR lId, PP_BSTR lLogFile);
    int GetFaxResult(int nDirection, int* pnResult);

private:
    // Frees the current image and puts a new, empty image object in its place.
    CImageObject& NewImage();
    // Looks the handle up in the table and blits that image onto m_image, so this control needs an
    // image of its own as well.
    int BlitKind(int handle, int x, int y, int kind, int parameter);
    // Takes twips, except for the position that means "keep the previous one" and the size -1, and
    // is the common path of the four plain draw methods.
    int DrawTwips(PP_HDC hDC, int x, int y, int width, int height);

    std::unique_ptr<CImageObject> m_image;
    // 0 means no entry, and nothing is removed from the table then. It must change together with
    // m_image, which is why NewImage sets both.
    int m_handle = 0;  // of m_image in the table of live image objects
    CScanner m_scanner;
    CFaxControl m_fax;  // last: its workers are joined before anything else goes
};

}  // namespace pictureport
