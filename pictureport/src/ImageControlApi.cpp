// The C interface of libPicturePort.so: the object's method table and the
// dispatch table are both generated from one list of the methods, in the
// interface's order, so a method's slot and its dispatch identifier cannot
// disagree.
#include "ImageControl.h"
#include "PicturePortApi.h"
#include "Registration.h"

#include <dlfcn.h>
#include <strings.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

// name, needs an image
#define PP_IMAGECONTROL_METHODS(X)                                                                              \
    X(Draw, 1) X(DrawAt, 1) X(DrawScaled, 1) X(DrawAtWidth, 1) X(CreateFromDC, 0) X(Create, 0) X(Load, 0)      \
    X(GetImageInfo, 1) X(GetLastError, 1) X(Save, 1) X(SaveAs, 1) X(SaveAsType, 1) X(GetWidth, 1)              \
    X(GetHeight, 1) X(GetNumBits, 1) X(GetNumPlanes, 1) X(SetPalette, 1) X(IsLoaded, 1) X(Crop, 1) X(Scale, 1) \
    X(Rotate, 1) X(Invert, 1) X(Reverse, 1) X(ChangeFormat, 1) X(GetFileInfo, 0) X(Stretch, 1)                 \
    X(MedianFilter, 1) X(MedianFilterArea, 1) X(ChangeContrast, 1) X(ChangeContrastArea, 1)                    \
    X(EqualizeContrast, 1) X(EqualizeContrastArea, 1) X(HighPassFilter, 1) X(HighPassFilterArea, 1)            \
    X(LowPassFilter, 1) X(LowPassFilterArea, 1) X(EdgeEnhance, 1) X(EdgeEnhanceArea, 1) X(ChangeBrightness, 1) \
    X(ChangeBrightnessArea, 1) X(ReverseColors, 1) X(ReverseColorsArea, 1) X(MakeGray, 1) X(ColorizeArea, 1)   \
    X(Colorize, 1) X(SelectTWAINDataSource, 0) X(AcquireImage, 0) X(InitTWAIN, 0) X(UninitTWAIN, 0)            \
    X(DrawScaledToWindow, 1) X(Blit, 1) X(GetImageObject, 0) X(BlitMasked, 1) X(BlitBlended, 1)                \
    X(BlitShadowed, 1) X(SetFaxClass, 0) X(AbortFax, 0) X(SetFaxErrorCorrection, 0) X(SetFaxFilename, 0)       \
    X(SetLocalFaxId, 0) X(SetFaxLogFile, 0) X(SetFaxConnectSpeed, 0) X(SetFaxPhoneNumber, 0)                   \
    X(SetFaxCommPort, 0) X(SetFaxImmediateAnswer, 0) X(SetFax2D, 0) X(SetFaxVerbose, 0) X(SendFax, 0)          \
    X(ReceiveFax, 0)

namespace {

using pictureport::CImageControl;

// The object a client holds: the interface first, the control behind it.
struct ImageControlObject : IImageControl {
    // Held by value, so creating and deleting the object also creates and destroys the control.
    CImageControl control;
};

// Atomic because objects may be created and destroyed on different threads.
std::atomic<int> g_liveObjects{0};

CImageControl* ControlOf(IImageControl* object)
{
    // The cast is valid only for objects made by ImageControl_Create, since only those have a
    // control behind the interface.
    return object ? &static_cast<ImageControlObject*>(object)->control : nullptr;
}

// How each argument type travels in a PP_VARIANT.
template <typename T>
struct Arg;
// Get reads the field that belongs to the tag, so it may be called only after Is has returned
// true. The general template has no definition, so a method with an argument type not listed here
// fails to compile.
template <>
struct Arg<int> {
    static constexpr char kCode = 'i';
    static bool Is(const PP_VARIANT& v) { return v.vt == PP_VT_I4; }
    static int Get(const PP_VARIANT& v) { return v.value.lVal; }
};
template <>
struct Arg<int*> {
    static constexpr char kCode = 'o';
    static bool Is(const PP_VARIANT& v) { return v.vt == PP_VT_BYREF_I4; }
    static int* Get(const PP_VARIANT& v) { return v.value.plVal; }
};
template <>
struct Arg<PP_BSTR> {
    static constexpr char kCode = 's';
    static bool Is(const PP_VARIANT& v) { return v.vt == PP_VT_BSTR; }
    static PP_BSTR Get(const PP_VARIANT& v) { return v.value.bstrVal; }
};
// Serves device and window handles alike, as both are plain void pointers.
template <>
struct Arg<void*> {
    static constexpr char kCode = 'p';
    static bool Is(const PP_VARIANT& v) { return v.vt == PP_VT_PTR; }
    static void* Get(const PP_VARIANT& v) { return v.value.byref; }
};

// One method: its slot in the method table (Call) and its late-bound form (Invoke).
template <auto Member, bool NeedsImage>
struct Method;
// The argument types come from the member's own declaration. For Crop, A is four ints, so Call
// takes four ints and Invoke expects four PP_VT_I4 values.
template <typename... A, int (CImageControl::*Member)(A...), bool NeedsImage>
struct Method<Member, NeedsImage> {
    static int Call(IImageControl* object, A... args)
    {
        CImageControl* c = ControlOf(object);
        if (!c) return PP_E_INVALIDARG;
        // Keeps members that dereference the image from running without one.
        if (NeedsImage && !c->HasImage()) return PP_E_NOIMAGE;
        return (c->*Member)(args...);
    }
    static int Invoke(IImageControl* object, const PP_VARIANT* args, int argc)
    {
        // A null array is accepted only for methods without arguments.
        if (argc != int(sizeof...(A)) || (argc > 0 && !args)) return PP_E_BADPARAMCOUNT;
        return Unpack(object, args, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static int Unpack(IImageControl* object, const PP_VARIANT* args, std::index_sequence<I...>)
    {
        // The types must match exactly, as nothing is converted. Arguments are in declaration
        // order, args[0] being the first, and the test stops at the first mismatch.
        if (!(Arg<A>::Is(args[I]) && ...)) return PP_E_TYPEMISMATCH;
        // Goes through Call, so a late-bound call gets the same null and image checks as one
        // through the method table.
        return Call(object, Arg<A>::Get(args[I])...);
    }
    // One letter for each argument: SetFaxClass gives "i", DrawAt "pii" and SendFax "issss".
    static constexpr char kSignature[] = {Arg<A>::kCode..., '\0'};
};

// Stands outside the list, so it has a slot in the method table but no dispatch identifier and
// cannot be reached by name.
int GetFaxResult(IImageControl* object, int direction, int* result)
{
    CImageControl* c = ControlOf(object);
    return c ? c->GetFaxResult(direction, result) : PP_E_INVALIDARG;
}

// Designated initialisers must follow the declaration order of the table, so
// the list above cannot drift from the interface's order unnoticed.
const IImageControlVtbl kVtbl = {
#define PP_SLOT(name, image) .name = &Method<&CImageControl::name, image>::Call,
    PP_IMAGECONTROL_METHODS(PP_SLOT)
#undef PP_SLOT
        .GetFaxResult = &GetFaxResult,
};

// The identifiers count from 1: Draw is 1, DrawAt 2, and the last method's number is also the
// count. A method added after ReceiveFax must therefore take its place in kMethodCount.
enum : int {
    kIdNone = 0,
#define PP_ID(name, image) kId##name,
    PP_IMAGECONTROL_METHODS(PP_ID)
#undef PP_ID
        kMethodCount = kIdReceiveFax
};
static_assert(kMethodCount == 69);
// The extra pointer is GetFaxResult. A slot added to the interface but not to the list would
// otherwise be left null without notice.
static_assert(sizeof(IImageControlVtbl) == (kMethodCount + 1) * sizeof(void*));

const PP_DispatchEntry kEntries[kMethodCount] = {
#define PP_ENTRY(name, image) {kId##name, #name, "method " #name, image, Method<&CImageControl::name, image>::kSignature},
    PP_IMAGECONTROL_METHODS(PP_ENTRY)
#undef PP_ENTRY
};

// Built from the same list as kEntries, so both have a method at its identifier minus 1:
// DrawScaled has identifier 3 and index 2.
int (*const kInvokers[kMethodCount])(IImageControl*, const PP_VARIANT*, int) = {
#define PP_INVOKER(name, image) &Method<&CImageControl::name, image>::Invoke,
    PP_IMAGECONTROL_METHODS(PP_INVOKER)
#undef PP_INVOKER
};

const PP_ClassFactory kFactory = {&ImageControl_Create, &ImageControl_Destroy};

// The full path of this library, for the registration.
std::string ModulePath()
{
    Dl_info info{};
    // Any address inside this library would do for the lookup. On failure the path is empty, and
    // DllRegisterServer then reports an error.
    if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return {};
    char* real = realpath(info.dli_fname, nullptr);
    // When the path cannot be resolved, the name the loader knows is used instead. The resolved
    // one is allocated by realpath and must be freed, which does nothing for null.
    std::string path = real ? real : info.dli_fname;
    std::free(real);
    return path;
}

}  // namespace

extern "C" {

IImageControl* ImageControl_Create(void)
{
    auto* object = new (std::nothrow) ImageControlObject();
    if (!object) return nullptr;
    // Must be set before the object is handed out, as clients call every method through this
    // pointer.
    object->lpVtbl = &kVtbl;
    ++g_liveObjects;
    return object;
}

void ImageControl_Destroy(IImageControl* object)
{
    if (!object) return;
    // Aborts and joins the fax workers, so it can block for a while. The count drops only
    // afterwards, so DllCanUnloadNow does not report the library free while a worker still runs
    // its code.
    delete static_cast<ImageControlObject*>(object);
    --g_liveObjects;
}

const PP_DispatchEntry* ImageControl_GetDispatchTable(int* count)
{
    if (count) *count = kMethodCount;
    // The table is static; the caller must not free it.
    return kEntries;
}

int ImageControl_GetIDsOfNames(const char* name)
{
    if (!name) return -1;
    // Names match without regard to case. The -1 for an unknown name is refused by
    // ImageControl_Invoke as well.
    for (const PP_DispatchEntry& e : kEntries)
        if (strcasecmp(e.name, name) == 0) return e.dispId;
    return -1;
}

int ImageControl_Invoke(IImageControl* object, int dispId, const PP_VARIANT* args, int argc)
{
    // Guards the index below: only 1 to 69 have an entry.
    if (dispId < 1 || dispId > kMethodCount) return PP_E_MEMBERNOTFOUND;
    return kInvokers[dispId - 1](object, args, argc);
}

int DllGetClassObject(const char* clsid, const PP_ClassFactory** factory)
{
    // The output is cleared right after this check, so a refused class leaves a null factory
    // behind.
    if (!factory) return PP_E_INVALIDARG;
    *factory = nullptr;
    if (!clsid || strcasecmp(clsid, PP_CLSID_IMAGECONTROL) != 0) return PP_E_CLASSNOTAVAILABLE;
    *factory = &kFactory;
    return PP_OK;
}

int DllCanUnloadNow(void) { return g_liveObjects.load() == 0 ? PP_OK : PP_S_FALSE; }

int DllRegisterServer(void)
{
    const std::string path = ModulePath();
    // Nothing is registered when the path is unknown.
    return !path.empty() && pictureport::RegisterServer(path) ? PP_OK : PP_E_FAIL;
}

int DllUnregisterServer(void) { return pictureport::UnregisterServer() ? PP_OK : PP_E_FAIL; }

}  // extern "C"
