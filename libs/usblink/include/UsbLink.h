#pragma once
// UsbLink: one USB instrument of the maker, opened by vendor and product id,
// with vendor requests on endpoint 0 and bulk transfers. Results are 1 for
// success, 0 for failure.
#ifdef __cplusplus
extern "C" {
#endif

#define USBLINK_API __attribute__((visibility("default")))

// Opens the first device of that vendor and product. With skip nonzero nothing
// is opened and 1 is returned (the transfers then fail).
USBLINK_API int USB_Open(int skip, int productId, int vendorId);
USBLINK_API int USB_Close(void);
// Reads `length` bytes from the last bulk IN endpoint; 1 only when all came.
USBLINK_API int USB_Input(unsigned char* buffer, long length);
// Sends a 7-byte block on the last bulk OUT endpoint: the first min(length, 7)
// bytes of `buffer`, zero-padded.
USBLINK_API int USB_Output(unsigned char* buffer, long length);
// One vendor request on endpoint 0; dirIn = 1 reads `length` bytes into buffer.
USBLINK_API int USB_CM(int request, int value, int index, int dirIn, long length, unsigned char* buffer);

#ifdef __cplusplus
}
#endif
