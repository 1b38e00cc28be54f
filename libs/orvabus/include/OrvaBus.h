#pragma once
// OrvaBus: the maker's spectroradiometer head over USB or an RS-232/485 line.
// Results are 1 for success, 0 for failure. Call ORVA_GetCommMode (and for the
// serial line ORVA_SetCommBaud) first, then ORVA_GetType, then the commands.
#ifdef __cplusplus
extern "C" {
#endif

#define ORVABUS_API __attribute__((visibility("default")))

// *fullScale = 65536, *pixels = 1024; english chooses the language of messages.
ORVABUS_API int ORVA_GetType(int* fullScale, int* pixels, int english);
// Detector temperature from `count` readings (1 to 305).
ORVABUS_API int ORVA_TestTMP(int sensor, int count, float* temperature, int* ad);
// The head's 8-byte identity record: serial-number text, byte 7 the baud code.
ORVABUS_API int ORVA_SN_Read(char* record);
// Writes a serial-number text of at most 7 characters and the line's baud rate.
ORVABUS_API int ORVA_SN_Write(const char* text, int baud);
ORVABUS_API int ORVA_SetCool(int on);
// One exposure: `pixels` gets 1024 values (all zero after a failure).
ORVABUS_API int ORVA_Sample(int mode, int p2, int p3, int time, float* pixels, int* saturated);
ORVABUS_API int ORVA_SeleColor(int filter, int home);
ORVABUS_API int ORVA_SamplePH(int range, float* value, int unused);
// Opens the head; `version` (room for `size` bytes) gets its version text.
ORVABUS_API int ORVA_GetDriverVer(char* version, int size);
// usb nonzero: USB; 0: the serial line `port` ("COMn" or a device path; empty = "COM1").
ORVABUS_API int ORVA_GetCommMode(int usb, const char* port);
ORVABUS_API int ORVA_SetCommBaud(int baud);
ORVABUS_API int ORVA_GetLastPhAD(float* value);

#ifdef __cplusplus
}
#endif
