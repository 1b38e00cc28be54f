/* PicturePort's C interface: the ImageControl class, its object with the
 * IImageControl methods in their fixed order, late-bound calls by dispatch
 * identifier, and the server's registration.
 *
 * Arguments:
 *  - PP_HDC: a QPainter* active on the target device (a QImage or QPixmap for
 *    the methods that read pixels back); its device's logical resolution turns
 *    twips (1/1440 inch) into pixels.
 *  - PP_HWND: a QWindow*; DrawScaledToWindow uses its frame size.
 *  - PP_BSTR: a NUL-terminated UTF-16 text; null counts as empty. A text of
 *    more than 299 characters, or one that is not valid UTF-16, is refused
 *    (PP_E_INVALIDARG) and nothing happens.
 *  - Image objects travel between controls as the handles GetImageObject
 *    writes; a handle that no live image object has is refused.
 *  - Output pointers may be null (nothing is written through them).
 *
 * Results of the methods: PP_OK; PP_E_NOIMAGE where the method needs an image
 * and the object has none; PP_E_INVALIDARG for a refused argument; PP_E_BUSY
 * for a fax start while a session of that direction runs (one at a time). The
 * outcome of the operation itself is read with IsLoaded and GetLastError, that
 * of a fax session with GetFaxResult.
 *
 * Every method runs on the thread that created the object, except AbortFax,
 * which may be called from any thread (to end a waiting SendFax or ReceiveFax).
 */
#ifndef PICTUREPORT_API_H
#define PICTUREPORT_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PP_EXPORT __attribute__((visibility("default")))

#define PP_LIBID_PICTUREPORTLIB "{911EB920-8BE0-11D1-B07C-0060083CFB2D}"
#define PP_CLSID_IMAGECONTROL "{911EB92E-8BE0-11D1-B07C-0060083CFB2D}"
#define PP_IID_IIMAGECONTROL "{911EB92D-8BE0-11D1-B07C-0060083CFB2D}"
#define PP_PROGID_IMAGECONTROL "ImageControl.ImageControl.1"
#define PP_VERSIONLESS_PROGID_IMAGECONTROL "ImageControl.ImageControl"

enum {
    PP_OK = 0,
    PP_E_NOIMAGE = -1,
    PP_E_INVALIDARG = -2,
    PP_E_MEMBERNOTFOUND = -3, /* Invoke: no method has the dispatch identifier */
    PP_E_BADPARAMCOUNT = -4,  /* Invoke: the method takes another number of arguments */
    PP_E_TYPEMISMATCH = -5,   /* Invoke: an argument is of another type */
    PP_E_FAIL = -6,           /* registration: the profile could not be written */
    PP_E_CLASSNOTAVAILABLE = -7, /* DllGetClassObject: not this library's class */
    PP_E_BUSY = -8,           /* SendFax, ReceiveFax: a session of that direction still runs */
    PP_S_FALSE = 1            /* DllCanUnloadNow: objects are alive */
};

/* Fax directions of GetFaxResult, and its results besides the fax codes. */
enum { PP_FAX_SEND = 0, PP_FAX_RECEIVE = 1 };
enum { PP_FAX_NO_RESULT = -1, PP_FAX_NO_MODEM = -2 };

typedef void* PP_HDC;
typedef void* PP_HWND;
typedef const uint16_t* PP_BSTR;

typedef struct IImageControl IImageControl;

/* The methods in the interface's order; the dispatch identifier of each is its
 * position (Draw 1 ... ReceiveFax 69). GetFaxResult follows them and has no
 * dispatch identifier. */
typedef struct IImageControlVtbl {
    int (*Draw)(IImageControl*, PP_HDC hDC);
    int (*DrawAt)(IImageControl*, PP_HDC hDC, int nX, int nY);
    int (*DrawScaled)(IImageControl*, PP_HDC hDC, int nWidth, int nHeight);
    int (*DrawAtWidth)(IImageControl*, PP_HDC hDC, int nX, int nY, int nWidth, int nHeight);
    int (*CreateFromDC)(IImageControl*, PP_HDC hDC, int nX, int nY, int nWidth, int nHeight);
    int (*Create)(IImageControl*, int nWidth, int nHeight, int nPlanes, int nBits, int nColor);
    int (*Load)(IImageControl*, PP_BSTR lFilename);
    int (*GetImageInfo)(IImageControl*, int* pnWidth, int* pnHeight, int* pnPlanes, int* pnBits, int* nColors);
    int (*GetLastError)(IImageControl*, int* nError);
    int (*Save)(IImageControl*);
    int (*SaveAs)(IImageControl*, PP_BSTR lFilename);
    int (*SaveAsType)(IImageControl*, PP_BSTR lFilename, int nType);
    int (*GetWidth)(IImageControl*, int* pnWidth);
    int (*GetHeight)(IImageControl*, int* pnHeight);
    int (*GetNumBits)(IImageControl*, int* pnBits);
    int (*GetNumPlanes)(IImageControl*, int* pnPlanes);
    int (*SetPalette)(IImageControl*, PP_HDC hDC);
    int (*IsLoaded)(IImageControl*, int* pnFlag);
    int (*Crop)(IImageControl*, int nX1, int nY1, int nX2, int nY2);
    int (*Scale)(IImageControl*, int nWidth, int nHeight);
    int (*Rotate)(IImageControl*, int nDegrees);
    int (*Invert)(IImageControl*);
    int (*Reverse)(IImageControl*);
    int (*ChangeFormat)(IImageControl*, int nNewBits);
    int (*GetFileInfo)(IImageControl*, PP_BSTR lFilename, int* pnWidth, int* pnHeight, int* pnPlanes, int* pnBits,
                       int* pnColors);
    int (*Stretch)(IImageControl*, int nWidth, int nHeight);
    int (*MedianFilter)(IImageControl*);
    int (*MedianFilterArea)(IImageControl*, int nX1, int nY1, int nX2, int nY2);
    int (*ChangeContrast)(IImageControl*, int nFactor);
    int (*ChangeContrastArea)(IImageControl*, int nFactor, int nX1, int nY1, int nX2, int nY2);
    int (*EqualizeContrast)(IImageControl*);
    int (*EqualizeContrastArea)(IImageControl*, int nX1, int nY1, int nX2, int nY2);
    int (*HighPassFilter)(IImageControl*);
    int (*HighPassFilterArea)(IImageControl*, int nX1, int nY1, int nX2, int nY2);
    int (*LowPassFilter)(IImageControl*);
    int (*LowPassFilterArea)(IImageControl*, int nX1, int nY1, int nX2, int nY2);
    int (*EdgeEnhance)(IImageControl*);
    int (*EdgeEnhanceArea)(IImageControl*, int nX1, int nY1, int nX2, int nY2);
    int (*ChangeBrightness)(IImageControl*, int nFactor);
    int (*ChangeBrightnessArea)(IImageControl*, int nFactor, int nX1, int nY1, int nX2, int nY2);
    int (*ReverseColors)(IImageControl*);
    int (*ReverseColorsArea)(IImageControl*, int nX1, int nY1, int nX2, int nY2);
    int (*MakeGray)(IImageControl*);
    int (*ColorizeArea)(IImageControl*, int nX1, int nY1, int nX2, int nY2);
    int (*Colorize)(IImageControl*, int nX1, int nY1, int nX2, int nY2, int nColor);
    int (*SelectTWAINDataSource)(IImageControl*, PP_HWND hWnd);
    int (*AcquireImage)(IImageControl*);
    int (*InitTWAIN)(IImageControl*, PP_HWND hWnd);
    int (*UninitTWAIN)(IImageControl*);
    int (*DrawScaledToWindow)(IImageControl*, PP_HDC hDC, PP_HWND hWnd);
    int (*Blit)(IImageControl*, int nImageObject, int nX, int nY);
    int (*GetImageObject)(IImageControl*, int* pnImageObject);
    int (*BlitMasked)(IImageControl*, int nImageObject, int nX, int nY);
    int (*BlitBlended)(IImageControl*, int nImageObject, int nX, int nY, int nPercentage);
    int (*BlitShadowed)(IImageControl*, int nImageObject, int nX, int nY);
    int (*SetFaxClass)(IImageControl*, int nClass);
    int (*AbortFax)(IImageControl*);
    int (*SetFaxErrorCorrection)(IImageControl*, int bErrorCorrection);
    int (*SetFaxFilename)(IImageControl*, PP_BSTR lFilename);
    int (*SetLocalFaxId)(IImageControl*, PP_BSTR lId);
    int (*SetFaxLogFile)(IImageControl*, PP_BSTR lFilename);
    int (*SetFaxConnectSpeed)(IImageControl*, int nSpeed);
    int (*SetFaxPhoneNumber)(IImageControl*, PP_BSTR lPhone);
    int (*SetFaxCommPort)(IImageControl*, int nPort);
    int (*SetFaxImmediateAnswer)(IImageControl*, int bImmediate);
    int (*SetFax2D)(IImageControl*, int b2D);
    int (*SetFaxVerbose)(IImageControl*, int bVerbose);
    int (*SendFax)(IImageControl*, int bWait, PP_BSTR lPhoneNumber, PP_BSTR lFilename, PP_BSTR lId,
                   PP_BSTR lLogFile);
    int (*ReceiveFax)(IImageControl*, int bWait, PP_BSTR lFilename, PP_BSTR lId, PP_BSTR lLogFile);

    /* The result code of the last ended fax session of the direction
     * (PP_FAX_SEND or PP_FAX_RECEIVE): 0 done, the fax procedure's code, or
     * PP_FAX_NO_RESULT (none has ended since the last start) or
     * PP_FAX_NO_MODEM (the session could not open the modem). */
    int (*GetFaxResult)(IImageControl*, int nDirection, int* pnResult);
} IImageControlVtbl;

struct IImageControl {
    const IImageControlVtbl* lpVtbl;
};

/* Late-bound calls. Arguments go in the method's order. */
enum { PP_VT_EMPTY = 0, PP_VT_I4 = 3, PP_VT_BSTR = 8, PP_VT_PTR = 26, PP_VT_BYREF_I4 = 0x4003 };
typedef struct PP_VARIANT {
    int vt;
    union {
        int lVal;          /* PP_VT_I4 */
        PP_BSTR bstrVal;   /* PP_VT_BSTR */
        void* byref;       /* PP_VT_PTR: PP_HDC, PP_HWND */
        int* plVal;        /* PP_VT_BYREF_I4 */
    } value;
} PP_VARIANT;

/* One method of the dispatch interface. signature: one letter per argument,
 * 'p' PP_HDC or PP_HWND, 'i' int, 's' PP_BSTR, 'o' int output. */
typedef struct PP_DispatchEntry {
    int dispId;
    const char* name;
    const char* helpString;
    int needsImage;
    const char* signature;
} PP_DispatchEntry;

/* --- Entry points of the library --- */
/* A new ImageControl object, or null when there is no memory for one. */
PP_EXPORT IImageControl* ImageControl_Create(void);
/* Frees the image, aborts the fax sessions and waits for their workers. */
PP_EXPORT void ImageControl_Destroy(IImageControl* object);
/* The 69 methods in dispatch order. */
PP_EXPORT const PP_DispatchEntry* ImageControl_GetDispatchTable(int* count);
/* The dispatch identifier of a method name (any case), or -1. */
PP_EXPORT int ImageControl_GetIDsOfNames(const char* name);
/* Calls the method of the dispatch identifier: its result, or PP_E_MEMBERNOTFOUND,
 * PP_E_BADPARAMCOUNT, PP_E_TYPEMISMATCH. */
PP_EXPORT int ImageControl_Invoke(IImageControl* object, int dispId, const PP_VARIANT* args, int argc);

/* The class object of ImageControl: its CreateInstance and DestroyInstance are
 * ImageControl_Create and ImageControl_Destroy. */
typedef struct PP_ClassFactory {
    IImageControl* (*CreateInstance)(void);
    void (*DestroyInstance)(IImageControl*);
} PP_ClassFactory;
/* PP_OK with the class object for PP_CLSID_IMAGECONTROL (any case), else
 * PP_E_CLASSNOTAVAILABLE. */
PP_EXPORT int DllGetClassObject(const char* clsid, const PP_ClassFactory** factory);
/* PP_OK when no object is alive (the library may be unloaded), else PP_S_FALSE. */
PP_EXPORT int DllCanUnloadNow(void);
/* Record and remove the class in the user's classes profile
 * ($XDG_CONFIG_HOME/Software/Classes.ini). PP_OK or PP_E_FAIL. */
PP_EXPORT int DllRegisterServer(void);
PP_EXPORT int DllUnregisterServer(void);

#ifdef __cplusplus
}
#endif

#endif
