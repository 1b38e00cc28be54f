/*
 * Converts the interface's arguments and passes them on to the image object, an image processor,
 * the scanner or the fax control. Texts are narrowed before anything is changed, and one that
 * cannot be narrowed gives PP_E_INVALIDARG. Calls on the image return PP_OK whatever their
 * outcome; GetLastError passes on the error the image holds. A new image object comes from
 * NewImage, which keeps the table of live images in step with m_image, and the handle from that
 * table is what the Blit methods take as their source. Methods that use m_image directly rely on
 * the caller having checked HasImage.
 */
#include "ImageControl.h"

#include "ImageProcessor.h"
#include "ImageTable.h"
#include "TextArg.h"
#include "fax/FaxTypes.h"
#include "image/ImageObject.h"

#include <QPaintDevice>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace pictureport {

namespace {

constexpr int kNoPosition = CImageObject::kKeepPosition;

// The device handle is an opaque pointer that must really point to a QPainter; the cast cannot
// check it.
QPainter* Painter(PP_HDC hDC) { return static_cast<QPainter*>(hDC); }

// value x resolution / 1440, the product first, truncated toward zero.
int FromTwips(int value, int dpi)
{
    // 2880 twips at 96 dpi give 2880 x 96 / 1440 = 192 pixels. The product is taken in 64 bits
    // because it can exceed an int, and the clamp keeps the narrowing back to int within range.
    return int(std::clamp<int64_t>(int64_t(value) * dpi / 1440, INT_MIN, INT_MAX));
}

// Without a painter or a device the resolution is 0, which makes FromTwips return 0 instead of
// reading through a null pointer.
int DpiX(QPainter* p) { return p && p->device() ? p->device()->logicalDpiX() : 0; }
int DpiY(QPainter* p) { return p && p->device() ? p->device()->logicalDpiY() : 0; }

void Put(int* out, int value)
{
    // Lets callers pass null for the values they do not want.
    if (out) *out = value;
}

// A text argument, or none when empty (the fax layer's "not given").
const char* Given(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

CImageControl::CImageControl() = default;

CImageControl::~CImageControl()
{
    // This body runs before the members are destroyed, so the table gives up its pointer while the
    // image still exists.
    if (m_handle) ImageTable::Remove(m_handle);
}

CImageObject& CImageControl::NewImage()
{
    // The entry goes first, so the table never points to a freed image.
    if (m_handle) ImageTable::Remove(m_handle);
    // Cleared at once: should the allocation below throw, the control is left with neither an
    // image nor a stale handle.
    m_handle = 0;
    // Freed before the new object is made, so that two images are not held at the same time.
    m_image.reset();
    m_image = std::make_unique<CImageObject>();
    m_handle = ImageTable::Add(m_image.get());
    return *m_image;
}

// --- Drawing ---

int CImageControl::DrawTwips(PP_HDC hDC, int x, int y, int width, int height)
{
    // The position that keeps the previous one and the size -1 that means the
    // picture's own are no twips: they pass unconverted.
    QPainter* p = Painter(hDC);
    // Converting a width of -1 at 96 dpi would give -96 / 1440, truncated to 0, and its meaning
    // would be lost. The four values are tested one by one, so DrawScaled can keep the position
    // and still have its size converted. Horizontal values use the horizontal resolution and
    // vertical ones the vertical.
    m_image->Draw(p, x == kNoPosition ? x : FromTwips(x, DpiX(p)), y == kNoPosition ? y : FromTwips(y, DpiY(p)),
                  width == -1 ? width : FromTwips(width, DpiX(p)), height == -1 ? height : FromTwips(height, DpiY(p)),
                  0, 0);
    return PP_OK;
}

int CImageControl::Draw(PP_HDC hDC) { return DrawTwips(hDC, kNoPosition, kNoPosition, -1, -1); }
int CImageControl::DrawAt(PP_HDC hDC, int nX, int nY) { return DrawTwips(hDC, nX, nY, -1, -1); }
int CImageControl::DrawScaled(PP_HDC hDC, int nWidth, int nHeight)
{
    return DrawTwips(hDC, kNoPosition, kNoPosition, nWidth, nHeight);
}
int CImageControl::DrawAtWidth(PP_HDC hDC, int nX, int nY, int nWidth, int nHeight)
{
    return DrawTwips(hDC, nX, nY, nWidth, nHeight);
}

int CImageControl::DrawScaledToWindow(PP_HDC hDC, PP_HWND hWnd)
{
    const QWindow* window = static_cast<const QWindow*>(hWnd);
    // With no window there is no size to scale to, so nothing is drawn and the call still
    // succeeds.
    if (!window) return PP_OK;
    // The frame geometry includes the window's frame, so this is more than the client area. The
    // size is already in pixels and goes to Draw without the twips conversion.
    const QSize size = window->frameGeometry().size();
    m_image->Draw(Painter(hDC), kNoPosition, kNoPosition, size.width(), size.height(), 0, 0);
    return PP_OK;
}

int CImageControl::SetPalette(PP_HDC hDC)
{
    m_image->SelectPalette(Painter(hDC));
    return PP_OK;
}

// --- Making and loading ---

int CImageControl::CreateFromDC(PP_HDC hDC, int nX, int nY, int nWidth, int nHeight)
{
    QPainter* p = Painter(hDC);
    // Only the position is taken as twips; width and height pass as given. The previous image is
    // gone even when there is no painter and the device is null.
    NewImage().CreateFromDC(p ? p->device() : nullptr, FromTwips(nX, DpiX(p)), FromTwips(nY, DpiY(p)), nWidth, nHeight);
    return PP_OK;
}

int CImageControl::Create(int nWidth, int nHeight, int nPlanes, int nBits, int nColor)
{
    // The conversion keeps the colour's bit pattern, so -1 arrives as 0xFFFFFFFF.
    NewImage().CreateBlank(nWidth, nHeight, nPlanes, nBits, uint32_t(nColor));
    return PP_OK;
}

int CImageControl::Load(PP_BSTR lFilename)
{
    std::string name;
    // Checked before the image is touched. As later loads reuse the object, a handle from
    // GetImageObject also stays valid across them.
    if (!NarrowText(lFilename, name)) return PP_E_INVALIDARG;
    // The image object stays across loads; only the first load makes one.
    (m_image ? *m_image : NewImage()).Load(name);
    return PP_OK;
}

int CImageControl::GetFileInfo(PP_BSTR lFilename, int* pnWidth, int* pnHeight, int* pnPlanes, int* pnBits,
                               int* pnColors)
{
    std::string name;
    if (!NarrowText(lFilename, name)) return PP_E_INVALIDARG;
    int w, h, planes, bits, colors;
    // A temporary object reads the file, so the control's own image is left alone and the method
    // works without one.
    CImageObject probe;
    // The locals are read only on success; otherwise the caller's values stay unchanged, and the
    // return value is PP_OK either way.
    if (probe.GetFileInfo(name, &w, &h, &planes, &bits, &colors)) {
        Put(pnWidth, w), Put(pnHeight, h), Put(pnPlanes, planes), Put(pnBits, bits), Put(pnColors, colors);
    }
    return PP_OK;
}

// --- Saving ---

int CImageControl::Save()
{
    m_image->Save();
    return PP_OK;
}

int CImageControl::SaveAs(PP_BSTR lFilename) { return SaveAsType(lFilename, -1); }

int CImageControl::SaveAsType(PP_BSTR lFilename, int nType)
{
    std::string name;
    if (!NarrowText(lFilename, name)) return PP_E_INVALIDARG;
    m_image->SaveAs(name, nType);
    return PP_OK;
}

// --- Fields ---

int CImageControl::GetImageInfo(int* pnWidth, int* pnHeight, int* pnPlanes, int* pnBits, int* nColors)
{
    Put(pnWidth, m_image->GetWidth());
    Put(pnHeight, m_image->GetHeight());
    Put(pnPlanes, m_image->GetPlanes());
    Put(pnBits, m_image->GetBits());
    Put(nColors, m_image->GetColorCount());
    return PP_OK;
}

// The comma makes the expression run the call first and then yield PP_OK. The other one-line
// forwards use the same form.
int CImageControl::GetLastError(int* nError) { return Put(nError, m_image->GetLastError()), PP_OK; }
int CImageControl::GetWidth(int* pnWidth) { return Put(pnWidth, m_image->GetWidth()), PP_OK; }
int CImageControl::GetHeight(int* pnHeight) { return Put(pnHeight, m_image->GetHeight()), PP_OK; }
int CImageControl::GetNumBits(int* pnBits) { return Put(pnBits, m_image->GetBits()), PP_OK; }
int CImageControl::GetNumPlanes(int* pnPlanes) { return Put(pnPlanes, m_image->GetPlanes()), PP_OK; }
int CImageControl::IsLoaded(int* pnFlag) { return Put(pnFlag, m_image->IsLoaded()), PP_OK; }
// Works without an image: the handle is 0 until the first one is made. It changes whenever
// NewImage replaces the object, so callers should not keep it across such a call.
int CImageControl::GetImageObject(int* pnImageObject) { return Put(pnImageObject, m_handle), PP_OK; }

// --- Geometry ---

int CImageControl::Crop(int nX1, int nY1, int nX2, int nY2) { return m_image->Crop(nX1, nY1, nX2, nY2), PP_OK; }
int CImageControl::Scale(int nWidth, int nHeight) { return m_image->Scale(nWidth, nHeight), PP_OK; }
int CImageControl::Rotate(int nDegrees) { return m_image->Rotate(nDegrees), PP_OK; }
int CImageControl::Invert() { return m_image->Invert(), PP_OK; }
int CImageControl::Reverse() { return m_image->Reverse(), PP_OK; }
int CImageControl::ChangeFormat(int nNewBits) { return m_image->ChangeFormat(nNewBits), PP_OK; }

// --- Filters, tone and colour ---

int CImageControl::MedianFilterArea(int nX1, int nY1, int nX2, int nY2)
{
    // The processor lives for this one call and gets a plain pointer; ownership stays with the
    // control. Corners of -1 pass through untouched for the processor to interpret. The other area
    // methods work the same way.
    return CImageProcessor(m_image.get()).MedianFilter(nX1, nY1, nX2, nY2), PP_OK;
}
int CImageControl::ChangeContrastArea(int nFactor, int nX1, int nY1, int nX2, int nY2)
{
    return CImageProcessor(m_image.get()).ChangeContrast(nFactor, nX1, nY1, nX2, nY2), PP_OK;
}
int CImageControl::EqualizeContrastArea(int nX1, int nY1, int nX2, int nY2)
{
    return CImageProcessor(m_image.get()).EqualizeContrast(nX1, nY1, nX2, nY2), PP_OK;
}
int CImageControl::HighPassFilterArea(int nX1, int nY1, int nX2, int nY2)
{
    return CImageProcessor(m_image.get()).HighPassFilter(nX1, nY1, nX2, nY2), PP_OK;
}
int CImageControl::LowPassFilterArea(int nX1, int nY1, int nX2, int nY2)
{
    return CImageProcessor(m_image.get()).LowPassFilter(nX1, nY1, nX2, nY2), PP_OK;
}
int CImageControl::EdgeEnhanceArea(int nX1, int nY1, int nX2, int nY2)
{
    return CImageProcessor(m_image.get()).EdgeEnhance(nX1, nY1, nX2, nY2), PP_OK;
}
int CImageControl::ChangeBrightnessArea(int nFactor, int nX1, int nY1, int nX2, int nY2)
{
    return CImageProcessor(m_image.get()).ChangeBrightness(nFactor, nX1, nY1, nX2, nY2), PP_OK;
}
int CImageControl::ReverseColorsArea(int nX1, int nY1, int nX2, int nY2)
{
    return CImageProcessor(m_image.get()).ReverseColors(nX1, nY1, nX2, nY2), PP_OK;
}
int CImageControl::MakeGray() { return CImageProcessor(m_image.get()).MakeGray(true), PP_OK; }
int CImageControl::Colorize(int nX1, int nY1, int nX2, int nY2, int nColor)
{
    return CImageProcessor(m_image.get()).Colorize(nX1, nY1, nX2, nY2, uint32_t(nColor)), PP_OK;
}

// --- Composition ---

int CImageControl::BlitKind(int handle, int x, int y, int kind, int parameter)
{
    // The source is used only inside the callback, and no pointer to it is kept, because the
    // control that owns it may replace it later. The handle may also be this control's own, as its
    // image is in the same table. An unknown handle gives PP_E_INVALIDARG.
    const bool known = ImageTable::Use(handle, [&](CImageObject& source) {
        m_image->BlitImage(&source, x, y, kind, parameter, 0, 0, -1, -1);
    });
    return known ? PP_OK : PP_E_INVALIDARG;
}

// --- Scanner ---

int CImageControl::InitTWAIN(PP_HWND hWnd) { return m_scanner.InitTwain(hWnd), PP_OK; }
int CImageControl::UninitTWAIN() { return m_scanner.UninitTwain(), PP_OK; }
int CImageControl::SelectTWAINDataSource(PP_HWND hWnd) { return m_scanner.SelectDataSource(hWnd), PP_OK; }

int CImageControl::AcquireImage()
{
    image::ImageBlock block;
    m_scanner.AcquireImage(&block, 1, 100);
    // An empty block means nothing was acquired, and the current image then stays. Otherwise the
    // block's ownership moves into the new image.
    if (block) NewImage().CreateFromHandle(std::move(block));
    return PP_OK;
}

// --- Fax ---

int CImageControl::SetFaxClass(int nClass) { return m_fax.SetFaxClass(nClass), PP_OK; }
int CImageControl::AbortFax() { return m_fax.AbortFax(), PP_OK; }
int CImageControl::SetFaxErrorCorrection(int bErrorCorrection) { return m_fax.SetErrorCorrection(bErrorCorrection), PP_OK; }
int CImageControl::SetFaxConnectSpeed(int nSpeed) { return m_fax.SetConnectSpeed(nSpeed), PP_OK; }
int CImageControl::SetFaxCommPort(int nPort) { return m_fax.SetCommPort(nPort), PP_OK; }
int CImageControl::SetFaxImmediateAnswer(int bImmediate) { return m_fax.SetImmediateAnswer(bImmediate), PP_OK; }
int CImageControl::SetFax2D(int b2D) { return m_fax.Set2D(b2D), PP_OK; }
int CImageControl::SetFaxVerbose(int bVerbose) { return m_fax.SetVerbose(bVerbose), PP_OK; }

int CImageControl::SetFaxFilename(PP_BSTR lFilename)
{
    // Accepted without effect: the page file comes from SendFax and ReceiveFax.
    std::string name;
    return NarrowText(lFilename, name) ? PP_OK : PP_E_INVALIDARG;
}

int CImageControl::SetLocalFaxId(PP_BSTR lId)
{
    std::string id;
    // The second call runs only when the text could be narrowed, so a refused text never reaches
    // the fax settings.
    return NarrowText(lId, id) && m_fax.SetLocalId(id) ? PP_OK : PP_E_INVALIDARG;
}

int CImageControl::SetFaxLogFile(PP_BSTR lFilename)
{
    std::string name;
    if (!NarrowText(lFilename, name)) return PP_E_INVALIDARG;
    m_fax.SetLogFile(name);
    return PP_OK;
}

int CImageControl::SetFaxPhoneNumber(PP_BSTR lPhone)
{
    std::string number;
    return NarrowText(lPhone, number) && m_fax.SetPhoneNumber(number) ? PP_OK : PP_E_INVALIDARG;
}

int CImageControl::SendFax(int bWait, PP_BSTR lPhoneNumber, PP_BSTR lFilename, PP_BSTR lId, PP_BSTR lLogFile)
{
    std::string phone, file, id, log;
    if (!NarrowText(lPhoneNumber, phone) || !NarrowText(lFilename, file) || !NarrowText(lId, id) ||
        !NarrowText(lLogFile, log))
        return PP_E_INVALIDARG;
    // CFaxControl::SendFax answers 0 for every kind of refusal, so the texts are checked here
    // first to give the caller a distinct code. An empty phone number is let through because it
    // stands for the stored one.
    if ((!phone.empty() && !fax::IsDialString(phone)) || !fax::IsLocalId(id)) return PP_E_INVALIDARG;
    // Asked after the text checks, so bad arguments are reported even while a send is running.
    if (m_fax.Running(CFaxControl::kSend)) return PP_E_BUSY;
    // Given turns empty texts into null, which leaves the stored values in use.
    m_fax.SendFax(bWait, Given(phone), Given(file), Given(id), Given(log));
    return PP_OK;
}

int CImageControl::ReceiveFax(int bWait, PP_BSTR lFilename, PP_BSTR lId, PP_BSTR lLogFile)
{
    std::string file, id, log;
    if (!NarrowText(lFilename, file) || !NarrowText(lId, id) || !NarrowText(lLogFile, log) || !fax::IsLocalId(id))
        return PP_E_INVALIDARG;
    // Looks at the receive direction only; a running send does not count here.
    if (m_fax.Running(CFaxControl::kReceive)) return PP_E_BUSY;
    m_fax.ReceiveFax(bWait, Given(file), Given(id), Given(log));
    return PP_OK;
}

int CImageControl::GetFaxResult(int nDirection, int* pnResult)
{
    // The number becomes an index into the two workers, so no other value may pass. The cast below
    // relies on the PP_FAX_ constants having the same values as CFaxControl::Direction.
    if (nDirection != PP_FAX_SEND && nDirection != PP_FAX_RECEIVE) return PP_E_INVALIDARG;
    Put(pnResult, m_fax.LastResult(CFaxControl::Direction(nDirection)));
    return PP_OK;
}

}  // namespace pictureport
