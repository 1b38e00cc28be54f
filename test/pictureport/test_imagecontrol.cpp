// The ImageControl object through the library's C interface.
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PicturePortApi.h"
#include "platform/profile.h"
#include "testsupport/bytes.h"
#include "testsupport/fixture.h"

// Rectangles in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}

namespace {

// The pointer goes into s, so with a temporary such as U(Path16("a.bmp")) it is valid only until
// the end of the statement that makes it.
const uint16_t* U(const std::u16string& s) { return reinterpret_cast<const uint16_t*>(s.c_str()); }

class ImageControlTest : public testsupport::ScratchTest {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_imagecontrol";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is kept. argc and argv
        // are static because Qt goes on referring to them after the constructor returns.
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override
    {
        ScratchTest::SetUp();
        c = ImageControl_Create();
        ASSERT_NE(c, nullptr);
        v = c->lpVtbl;
    }
    void TearDown() override
    {
        // A test that has destroyed the control itself sets c to null, so this call has to accept
        // null.
        ImageControl_Destroy(c);
        ScratchTest::TearDown();
    }
    std::u16string Path16(const std::string& name) const
    {
        const std::string p = m_dir + name;
        // Each byte becomes one UTF-16 unit, which is right for ASCII only; the test with a
        // Chinese name appends that part as a UTF-16 literal.
        return std::u16string(p.begin(), p.end());
    }
    // A white target of the given resolution.
    static QImage Target(int w, int h, int dpi)
    {
        QImage img(w, h, QImage::Format_RGB32);
        // QImage keeps its resolution in dots per metre: 96 dpi becomes 3780, 192 dpi 7559. The
        // conversion of twips to pixels depends on it.
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        img.fill(Qt::white);
        return img;
    }
    // The control's picture as drawn in natural size at (0, 0).
    QImage Picture()
    {
        int w = 0, h = 0;
        v->GetWidth(c, &w), v->GetHeight(c, &h);
        // The target takes its size from the control, so a method that changes the picture's size
        // shows in the size of the result.
        QImage img = Target(w, h, 96);
        QPainter p(&img);
        EXPECT_EQ(v->DrawAt(c, &p, 0, 0), PP_OK);
        return img;
    }
    // The bounding box of the pixels that are not white.
    static QRect Painted(const QImage& img)
    {
        // Starts as a null rectangle, which a union leaves out, so an all-white image returns a
        // null rectangle.
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255)) r |= QRect(x, y, 1, 1);
        return r;
    }

    IImageControl* c = nullptr;
    const IImageControlVtbl* v = nullptr;
};

// The position counts: entry i has dispatch id i + 1, so GetImageObject is 52 and SendFax 68. A
// name inserted in the middle would shift the ids that late-bound callers use.
const char* const kMethodNames[] = {
    "Draw", "DrawAt", "DrawScaled", "DrawAtWidth", "CreateFromDC", "Create", "Load", "GetImageInfo",
    "GetLastError", "Save", "SaveAs", "SaveAsType", "GetWidth", "GetHeight", "GetNumBits", "GetNumPlanes",
    "SetPalette", "IsLoaded", "Crop", "Scale", "Rotate", "Invert", "Reverse", "ChangeFormat", "GetFileInfo",
    "Stretch", "MedianFilter", "MedianFilterArea", "ChangeContrast", "ChangeContrastArea", "EqualizeContrast",
    "EqualizeContrastArea", "HighPassFilter", "HighPassFilterArea", "LowPassFilter", "LowPassFilterArea",
    "EdgeEnhance", "EdgeEnhanceArea", "ChangeBrightness", "ChangeBrightnessArea", "ReverseColors",
    "ReverseColorsArea", "MakeGray", "ColorizeArea", "Colorize", "SelectTWAINDataSource", "AcquireImage",
    "InitTWAIN", "UninitTWAIN", "DrawScaledToWindow", "Blit", "GetImageObject", "BlitMasked", "BlitBlended",
    "BlitShadowed", "SetFaxClass", "AbortFax", "SetFaxErrorCorrection", "SetFaxFilename", "SetLocalFaxId",
    "SetFaxLogFile", "SetFaxConnectSpeed", "SetFaxPhoneNumber", "SetFaxCommPort", "SetFaxImmediateAnswer",
    "SetFax2D", "SetFaxVerbose", "SendFax", "ReceiveFax"};

// Arguments of the types a signature names: null handles and texts, zeros, outputs.
std::vector<PP_VARIANT> ArgsFor(const char* signature, int* out)
{
    // Gets one argument for each letter of the signature. Outputs share the one int, so a write
    // through any of them shows in it.
    std::vector<PP_VARIANT> args;
    for (const char* s = signature; *s; ++s) {
        PP_VARIANT a{};
        switch (*s) {
        case 'p': a.vt = PP_VT_PTR; break;
        case 's': a.vt = PP_VT_BSTR; break;
        case 'o': a.vt = PP_VT_BYREF_I4, a.value.plVal = out; break;
        default: a.vt = PP_VT_I4;
        }
        args.push_back(a);
    }
    return args;
}

TEST_F(ImageControlTest, DispatchTableHoldsTheMethodsInOrder)
{
    int count = 0;
    const PP_DispatchEntry* t = ImageControl_GetDispatchTable(&count);
    ASSERT_EQ(count, 69);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(kMethodNames[i]);
        EXPECT_EQ(t[i].dispId, i + 1);
        EXPECT_STREQ(t[i].name, kMethodNames[i]);
        EXPECT_EQ(std::string(t[i].helpString), std::string("method ") + kMethodNames[i]);
        EXPECT_EQ(ImageControl_GetIDsOfNames(kMethodNames[i]), i + 1);
    }
    EXPECT_STREQ(t[67].signature, "issss");  // SendFax
    // Names are looked up without regard to case. GetFaxResult is in the vtable but not in the
    // dispatch table, so it cannot be found by name.
    EXPECT_EQ(ImageControl_GetIDsOfNames("drawat"), 2);
    EXPECT_EQ(ImageControl_GetIDsOfNames("GetFaxResult"), -1);

    // Late-bound calls check what they are given.
    int n = 0;
    PP_VARIANT out{PP_VT_BYREF_I4, {}};
    out.value.plVal = &n;
    EXPECT_EQ(ImageControl_Invoke(c, 0, nullptr, 0), PP_E_MEMBERNOTFOUND);
    // Ids run from 1 to 69, so 0 and 70 are the nearest ones outside.
    EXPECT_EQ(ImageControl_Invoke(c, 70, nullptr, 0), PP_E_MEMBERNOTFOUND);
    EXPECT_EQ(ImageControl_Invoke(c, 52, nullptr, 0), PP_E_BADPARAMCOUNT);
    PP_VARIANT wrong{PP_VT_I4, {}};
    EXPECT_EQ(ImageControl_Invoke(c, 52, &wrong, 1), PP_E_TYPEMISMATCH);
    // A start value other than 0 shows that the call really writes its output.
    n = -7;
    EXPECT_EQ(ImageControl_Invoke(c, 52, &out, 1), PP_OK);  // GetImageObject: none yet
    EXPECT_EQ(n, 0);
}

TEST_F(ImageControlTest, MethodsThatNeedAnImageRefuseOnANewObject)
{
    int count = 0;
    const PP_DispatchEntry* t = ImageControl_GetDispatchTable(&count);
    int needing = 0;
    for (int i = 0; i < count; ++i) {
        if (!t[i].needsImage) continue;
        ++needing;
        int out = 12345;
        // The arguments fit the signature in number and type, so the missing image is the only
        // ground left for refusing.
        std::vector<PP_VARIANT> args = ArgsFor(t[i].signature, &out);
        EXPECT_EQ(ImageControl_Invoke(c, t[i].dispId, args.data(), int(args.size())), PP_E_NOIMAGE) << t[i].name;
        EXPECT_EQ(out, 12345) << t[i].name;
    }
    EXPECT_EQ(needing, 46);
    EXPECT_EQ(v->Draw(c, nullptr), PP_E_NOIMAGE);

    // GetFileInfo needs none, and reads a file without loading it.
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(m_dir + "a.bmp"), "BMP"));
    int w = 0, h = 0, planes = 0, bits = 0, colors = -1;
    EXPECT_EQ(v->GetFileInfo(c, U(Path16("a.bmp")), &w, &h, &planes, &bits, &colors), PP_OK);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    // IsLoaded itself needs an image object, so PP_E_NOIMAGE shows that GetFileInfo made none. An
    // object without a picture gives PP_OK and 0 instead, as in LoadAndSave.
    EXPECT_EQ(v->IsLoaded(c, &w), PP_E_NOIMAGE);
}

TEST_F(ImageControlTest, TwipsLandOnTheDevicePixels)
{
    // Colours have red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
    ASSERT_EQ(v->Create(c, 10, 10, 1, 24, 0x0000FF), PP_OK);  // red
    struct Case {
        int dpi;
        int method;  // 2 DrawAt, 3 DrawScaled, 4 DrawAtWidth
        int a, b, w, h;
        QRect expected;
    };
    const Case cases[] = {
        {96, 2, 1440, 1440, 0, 0, QRect(96, 96, 10, 10)},
        {192, 2, 1440, 720, 0, 0, QRect(192, 96, 10, 10)},
        {96, 4, 720, 1440, 1440, 720, QRect(48, 96, 96, 48)},
        {96, 4, 15, 29, -1, -1, QRect(1, 1, 10, 10)},  // -1: the picture's own size
        {96, 3, 0, 0, 2880, 1440, QRect(1, 1, 192, 96)},  // at the previous position
    };
    // Pixels are twips * dpi / 1440, cut off and not rounded: 720 twips at 192 dpi are 96 pixels,
    // and 29 twips at 96 dpi are 1.93 and give 1. The control keeps its position between draws, so
    // the last case draws at the (1, 1) of the case before it and the order matters.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method * 1000 + k.dpi);
        QImage target = Target(400, 300, k.dpi);
        QPainter p(&target);
        const int r = k.method == 2   ? v->DrawAt(c, &p, k.a, k.b)
                      : k.method == 3 ? v->DrawScaled(c, &p, k.w, k.h)
                                      : v->DrawAtWidth(c, &p, k.a, k.b, k.w, k.h);
        EXPECT_EQ(r, PP_OK);
        p.end();
        EXPECT_EQ(Painted(target), k.expected);
        EXPECT_EQ(target.pixelColor(k.expected.topLeft()), QColor(255, 0, 0));
    }

    // The window's frame size, in pixels, at the previous position.
    QWindow window;
    window.setGeometry(0, 0, 30, 20);
    QImage target = Target(100, 100, 96);
    QPainter p(&target);
    EXPECT_EQ(v->DrawScaledToWindow(c, &p, &window), PP_OK);
    p.end();
    // The position is still (1, 1) from the last case. The size is asked of the window, since the
    // frame around its 30 x 20 area depends on the platform.
    EXPECT_EQ(Painted(target), QRect(QPoint(1, 1), window.frameGeometry().size()));
}

TEST_F(ImageControlTest, MethodsForwardTheirArguments)
{
    struct Case {
        const char* name;
        std::vector<int> args;
        QSize size;                  // afterwards
        QColor first, second;        // pixels (0, 0) and (1, 0) afterwards
    };
    const QColor white(Qt::white), black(Qt::black);
    const Case cases[] = {
        {"Rotate", {90}, {2, 4}, white, white},
        {"Crop", {1, 0, 2, 1}, {2, 2}, white, white},
        {"Stretch", {8, 6}, {8, 6}, white, white},
        {"ReverseColors", {}, {4, 2}, black, black},
        {"ColorizeArea", {0, 0, 0, 0}, {4, 2}, black, white},
        {"Colorize", {1, 0, 1, 0, 0x0000FF}, {4, 2}, white, QColor(255, 0, 0)},
        {"ChangeBrightnessArea", {50, 0, 0, 0, 0}, {4, 2}, QColor(127, 127, 127), white},
        {"ReverseColorsArea", {1, 0, 1, 0}, {4, 2}, white, black},
    };
    // Areas are left, top, right, bottom with inclusive edges: Crop with 1, 0, 2, 1 leaves 2 x 2
    // pixels, and 1, 0, 1, 0 is the single pixel (1, 0). A brightness of 50 takes white from 255
    // to 127.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new white picture for each case keeps one method's result out of the next.
        ASSERT_EQ(v->Create(c, 4, 2, 1, 24, 0xFFFFFF), PP_OK);
        std::vector<PP_VARIANT> args;
        for (int a : k.args) args.push_back({PP_VT_I4, {a}});
        EXPECT_EQ(ImageControl_Invoke(c, ImageControl_GetIDsOfNames(k.name), args.data(), int(args.size())), PP_OK);
        const QImage target = Picture();
        EXPECT_EQ(target.size(), k.size);
        EXPECT_EQ(target.pixelColor(0, 0), k.first);
        EXPECT_EQ(target.pixelColor(1, 0), k.second);
    }
}

TEST_F(ImageControlTest, CreateFromDCTakesPixelsAtATwipsPosition)
{
    // Left of x = 192 white, right of it blue; 192 dpi, so 1440 twips are 192 pixels.
    QImage source = Target(300, 200, 192);
    // This painter is a temporary and ends with the statement; the next one could not start on the
    // image while it was active.
    QPainter(&source).fillRect(192, 0, 108, 200, Qt::blue);
    QPainter p(&source);
    // The position is converted with the source's 192 dpi; at 96 dpi it would come out as x = 96,
    // in the white part, and the colour checks below would fail.
    ASSERT_EQ(v->CreateFromDC(c, &p, 1440, 0, 100, 50), PP_OK);
    p.end();
    int w = 0, h = 0, loaded = 0;
    v->GetWidth(c, &w), v->GetHeight(c, &h), v->IsLoaded(c, &loaded);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(w, 100);  // pixels, not twips
    EXPECT_EQ(h, 50);
    const QImage copy = Picture();
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(copy.pixelColor(99, 49), QColor(Qt::blue));

    // Without a device the new image object holds no picture.
    EXPECT_EQ(v->CreateFromDC(c, nullptr, 0, 0, 10, 10), PP_OK);
    v->IsLoaded(c, &loaded);
    EXPECT_EQ(loaded, 0);
}

TEST_F(ImageControlTest, LoadAndSave)
{
    // A file of no known type: an image object without a picture.
    std::ofstream(m_dir + "notes.txt") << "hello";
    // The return value does not tell that the file was no picture; the caller has to ask IsLoaded
    // and GetLastError.
    EXPECT_EQ(v->Load(c, U(Path16("notes.txt"))), PP_OK);
    int loaded = -1, error = 0;
    v->IsLoaded(c, &loaded), v->GetLastError(c, &error);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(error, -200);

    // SaveAs saves by the name's extension.
    ASSERT_EQ(v->Create(c, 8, 8, 1, 24, 0x00FF00), PP_OK);
    // The extension is matched without regard to case: Jpg gives a file that starts with FF D8,
    // the JPEG start marker.
    EXPECT_EQ(v->SaveAs(c, U(Path16("picture.Jpg"))), PP_OK);
    const std::vector<uint8_t> jpeg = testsupport::ReadBytes(m_dir + "picture.Jpg");
    ASSERT_GE(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(v->SaveAs(c, U(Path16("picture.jpeg"))), PP_OK);
    // The extension jpeg is not taken: the call still returns PP_OK, but no file is written.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "picture.jpeg"));
    // The type argument decides the format, not the name: type 1 writes a BMP, which begins with
    // the letter B, under the extension img.
    EXPECT_EQ(v->SaveAsType(c, U(Path16("out.img")), 1), PP_OK);
    EXPECT_EQ(testsupport::ReadBytes(m_dir + "out.img").at(0), 'B');

    // A loaded picture, in a file with a Chinese name.
    const std::string chinese = m_dir + "\xE5\x9B\xBE.bmp";  // 图.bmp
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(chinese), "BMP"));
    EXPECT_EQ(v->Load(c, U(Path16("") + u"\u56FE.bmp")), PP_OK);
    int w = 0;
    v->IsLoaded(c, &loaded), v->GetWidth(c, &w);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(w, 3);
}

TEST_F(ImageControlTest, TextsAreBoundedAndChecked)
{
    ASSERT_EQ(v->Create(c, 4, 4, 1, 24, 0), PP_OK);
    const std::string folder = m_dir + std::string(150, 'd') + "/";
    std::filesystem::create_directory(folder);
    // The path comes to exactly 299 characters, the longest accepted. The folder takes up part of
    // it because a single file name is usually limited to 255 bytes. The scratch path must be
    // short enough to leave room for the name.
    const std::string longName = folder + std::string(299 - folder.size() - 4, 'a') + ".bmp";
    const std::u16string longest(longName.begin(), longName.end());
    ASSERT_EQ(longest.size(), 299u);
    EXPECT_EQ(v->SaveAs(c, U(longest)), PP_OK);
    EXPECT_TRUE(std::filesystem::exists(std::string(longest.begin(), longest.end())));
    // One character more, 300 in all, is refused.
    const std::u16string tooLong = u"a" + longest;
    // 0xD800 is the first half of a surrogate pair with no second half after it, so the text has
    // no valid UTF-8 form. The array needs its own closing 0.
    const char16_t loneSurrogate[] = {u'a', 0xD800, u'.', u'b', 0};
    for (const uint16_t* bad : {U(tooLong), reinterpret_cast<const uint16_t*>(loneSurrogate)}) {
        EXPECT_EQ(v->Load(c, bad), PP_E_INVALIDARG);
        EXPECT_EQ(v->SaveAs(c, bad), PP_E_INVALIDARG);
        EXPECT_EQ(v->SetFaxLogFile(c, bad), PP_E_INVALIDARG);
        // The number is good here, so the refusal comes from the file name alone.
        EXPECT_EQ(v->SendFax(c, 0, U(u"123"), bad, nullptr, nullptr), PP_E_INVALIDARG);
    }
    int loaded = 0;
    v->IsLoaded(c, &loaded);
    EXPECT_EQ(loaded, 1);  // the refused loads did nothing

    // Fax texts that cannot go into their commands.
    EXPECT_EQ(v->SetLocalFaxId(c, U(u"ABCDEFGHIJKLMNOPQRSTU")), PP_E_INVALIDARG);  // 21 characters
    EXPECT_EQ(v->SetLocalFaxId(c, U(u"LAB \"1\"")), PP_E_INVALIDARG);
    EXPECT_EQ(v->SetLocalFaxId(c, U(u"LAB 1")), PP_OK);
    EXPECT_EQ(v->SetFaxPhoneNumber(c, U(u"555;ATH")), PP_E_INVALIDARG);
    // A line break would end the dial command and leave the rest to be read as another one.
    EXPECT_EQ(v->SetFaxPhoneNumber(c, U(u"555\r\nATZ")), PP_E_INVALIDARG);
    EXPECT_EQ(v->SendFax(c, 0, U(u"555;ATH"), nullptr, nullptr, nullptr), PP_E_INVALIDARG);

    // A send without a number starts nothing.
    EXPECT_EQ(v->SendFax(c, 0, nullptr, U(Path16("page.tif")), nullptr, U(Path16("fax.log"))), PP_OK);
    int result = 0;
    EXPECT_EQ(v->GetFaxResult(c, PP_FAX_SEND, &result), PP_OK);
    EXPECT_EQ(result, PP_FAX_NO_RESULT);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "fax.log"));
    EXPECT_EQ(v->GetFaxResult(c, 2, &result), PP_E_INVALIDARG);
}

TEST_F(ImageControlTest, ImagesPassBetweenControlsAsHandles)
{
    IImageControl* other = ImageControl_Create();
    ASSERT_EQ(v->Create(c, 6, 6, 1, 24, 0xFFFFFF), PP_OK);
    ASSERT_EQ(other->lpVtbl->Create(other, 2, 2, 1, 24, 0xFF0000), PP_OK);  // blue
    int handle = 0, own = 0;
    // Handles are good across controls: c can draw the image that other gives out, and the two
    // controls' handles differ.
    other->lpVtbl->GetImageObject(other, &handle);
    v->GetImageObject(c, &own);
    EXPECT_GT(handle, 0);
    EXPECT_NE(handle, own);

    // The 2 x 2 picture covers pixels 3 and 4 in each direction, so (2, 2) must stay white.
    EXPECT_EQ(v->Blit(c, handle, 3, 3), PP_OK);
    EXPECT_EQ(v->Blit(c, 0, 0, 0), PP_E_INVALIDARG);
    EXPECT_EQ(v->BlitMasked(c, handle + 1000, 0, 0), PP_E_INVALIDARG);
    const QImage target = Picture();
    EXPECT_EQ(target.pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(2, 2), QColor(Qt::white));

    // A replaced picture and a destroyed control take their handles with them.
    EXPECT_EQ(other->lpVtbl->Create(other, 2, 2, 1, 24, 0), PP_OK);
    // The handle still names the replaced image. A caller that keeps one has to ask for it again
    // after the picture changes, as the next line does.
    EXPECT_EQ(v->Blit(c, handle, 0, 0), PP_E_INVALIDARG);
    other->lpVtbl->GetImageObject(other, &handle);
    EXPECT_EQ(v->BlitBlended(c, handle, 0, 0, 50), PP_OK);
    ImageControl_Destroy(other);
    EXPECT_EQ(v->BlitShadowed(c, handle, 0, 0), PP_E_INVALIDARG);
}

TEST_F(ImageControlTest, ClassObjectAndUnloading)
{
    EXPECT_EQ(DllCanUnloadNow(), PP_S_FALSE);  // the fixture's object lives
    const PP_ClassFactory* f = nullptr;
    EXPECT_EQ(DllGetClassObject("{911eb92e-8be0-11d1-b07c-0060083cfb2d}", &f), PP_OK);
    ASSERT_NE(f, nullptr);
    IImageControl* o = f->CreateInstance();
    ASSERT_NE(o, nullptr);
    // This object counts as a live one too; left alive, it would keep DllCanUnloadNow at
    // PP_S_FALSE below.
    f->DestroyInstance(o);
    EXPECT_EQ(DllGetClassObject(PP_IID_IIMAGECONTROL, &f), PP_E_CLASSNOTAVAILABLE);
    // The fixture's object is the last one alive. Setting c to null keeps TearDown from destroying
    // it a second time.
    ImageControl_Destroy(c);
    c = nullptr;
    EXPECT_EQ(DllCanUnloadNow(), PP_OK);
}

TEST_F(ImageControlTest, RegistrationWritesAndRemovesItsEntries)
{
    // Registry keys become sections of this file, with the backslashes in their names, and "@"
    // stands for a key's default value.
    const std::string classes = m_dir + "Software/Classes.ini";
    const std::string clsid = std::string("CLSID\\") + PP_CLSID_IMAGECONTROL;
    {
        // An entry of another class, which unregistering must leave alone. The block ends this
        // profile object before registration writes to the same file.
        platform::Profile other(classes);
        ASSERT_TRUE(other.WriteString("CLSID\\{00000000-0000-0000-0000-000000000001}", "@", "Another Class"));
    }
    ASSERT_EQ(DllRegisterServer(), PP_OK);
    platform::Profile p(classes);
    EXPECT_EQ(p.GetString("ImageControl.ImageControl.1", "@", ""), "ImageControl Class");
    EXPECT_EQ(p.GetString("ImageControl.ImageControl.1\\CLSID", "@", ""), PP_CLSID_IMAGECONTROL);
    EXPECT_EQ(p.GetString("ImageControl.ImageControl\\CurVer", "@", ""), "ImageControl.ImageControl.1");
    EXPECT_EQ(p.GetString(clsid, "@", ""), "ImageControl Class");
    EXPECT_EQ(p.GetString(clsid + "\\ProgID", "@", ""), "ImageControl.ImageControl.1");
    EXPECT_EQ(p.GetString(clsid + "\\VersionIndependentProgID", "@", ""), "ImageControl.ImageControl");
    // HasKey is needed here, since GetString would give "" both for an empty value and for a
    // missing key.
    EXPECT_TRUE(p.HasKey(clsid + "\\Programmable", "@"));
    EXPECT_EQ(p.GetString(clsid + "\\InprocServer32", "ThreadingModel", ""), "Apartment");
    const std::string module = p.GetString(clsid + "\\InprocServer32", "@", "");
    EXPECT_EQ(std::filesystem::path(module).filename(), "libPicturePort.so");
    EXPECT_TRUE(std::filesystem::exists(module));
    EXPECT_EQ(p.GetString(std::string("TypeLib\\") + PP_LIBID_PICTUREPORTLIB + "\\1.0", "@", ""),
              "PicturePort 1.0 Type Library");

    ASSERT_EQ(DllUnregisterServer(), PP_OK);
    // p was filled before the entries were removed and could still show them without a reload.
    p.Reload();
    // Searching within the section names catches subkeys as well, such as InprocServer32 below the
    // class id.
    for (const std::string& s : p.SectionNames()) {
        EXPECT_EQ(s.find("ImageControl.ImageControl"), std::string::npos) << s;
        EXPECT_EQ(s.find(PP_CLSID_IMAGECONTROL), std::string::npos) << s;
    }
    EXPECT_EQ(p.GetString("CLSID\\{00000000-0000-0000-0000-000000000001}", "@", ""), "Another Class");
    // The type library entry stays when the class is unregistered.
    EXPECT_EQ(p.GetString(std::string("TypeLib\\") + PP_LIBID_PICTUREPORTLIB + "\\1.0", "@", ""),
              "PicturePort 1.0 Type Library");
    EXPECT_EQ(DllUnregisterServer(), PP_OK);  // nothing left to remove
}

}  // namespace
