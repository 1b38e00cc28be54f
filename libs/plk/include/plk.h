#pragma once
// plk: serial-line and number helpers for the maker's meters, and the
// instrument routines built on them (QW4000 power analyser, LUMO2000Z
// photometer).
//
// Every function is exported by name with C linkage. Strings are std::string
// (UTF-8 in memory); a port handle is the file descriptor the serial-port
// class opens (-1 when not open).
#include <cstdint>
#include <string>

typedef int PLK_HANDLE;
static const PLK_HANDLE PLK_INVALID_HANDLE = -1;

// Byte progress of plk_RS232_Input / plk_RS232_Output, in place of the two
// window messages the meters' programs listened for:
//   PLK_MSG_RS232_START (0, number of bytes to come) at the start of an input,
//   PLK_MSG_RS232_BYTE  (index of the byte just moved, 0) after each byte,
//   PLK_MSG_RS232_BYTE  (0, 0) at the end, on success and on failure.
// The callback runs on the calling thread. A null progress pointer means nobody
// listens.
enum { PLK_MSG_RS232_START = 3024, PLK_MSG_RS232_BYTE = 3025 };
struct PLK_PROGRESS {
    void (*post)(void* context, unsigned int message, uintptr_t wParam, intptr_t lParam);
    void* context;
};

// The QW4000 reading record. The caller constructs it; the routines assign to
// its fields.
struct CQW4000Reading {
    int m_iStatus = 0;                 // 1 normal state, 2 harmonic state
    float m_fValues[36] = {};          // normal-state quantities (state-1 names)
    std::string m_strTexts[36];        // normal: texts without 29, 30; harmonic: 0..9
    std::string m_strRawTexts[36];     // normal: received texts 0..35
    float m_fHarmonicValues[10] = {};  // harmonic-state quantities (state-2 names)
    float m_fOddTable[104] = {};       // A[1], B[1], A[3], A[5], ..., A[103], B[3], ..., B[103]
    float m_fEvenTable[104] = {};      // A[0], B[0], A[2], A[4], ..., A[102], B[2], ..., B[102]
    std::string m_strHarmonicTexts[10];
    int m_iWave1[480] = {};
    int m_iWave2[480] = {};
};

// Calibration values sent by plk_INS_QW4000_SetCal, in wire order except the
// five values that are not sent.
struct QW4000CalValues {
    float m_fGroup1[8];
    float m_fGroup2[8];
    float m_fSingle[3];
    float m_fUnsent[5];
    float m_fTables[3][18];
};

extern "C" {

// Number conversions.
void plk_fToB4(float* value, unsigned char* b0, unsigned char* b1, unsigned char* b2, unsigned char* b3);
float plk_Tof(unsigned char* bytes);
void plk_sStringTo(std::string* out, unsigned char* bytes, int count);
int plk_bintoint(unsigned char* bytes);
float plk_btof196(unsigned char* bytes);
float plk_btof(unsigned char* bytes);
void plk_WordToByte(unsigned short value, unsigned char* high, unsigned char* low);
void plk_sZ(std::string* out, double value, int decimals);
void plk_sFormat(std::string* out, double value, int digits);

// RS-232 functions: 1 success, 0 failure.
int plk_RS232_Open(PLK_HANDLE* port, std::string name, int baud);
int plk_RS232_Close(PLK_HANDLE* port);
int plk_RS232_Con_485A(PLK_HANDLE* port, int dtr, int rts);
int plk_RS232_SetReadTime(PLK_HANDLE* port, unsigned int interval, unsigned int multiplier, unsigned int constant);
int plk_RS232_SetDCBParity(PLK_HANDLE* port, unsigned char parity);  // 0 none, 3 mark, 4 space
int plk_RS232_Output(PLK_HANDLE* port, unsigned char* data, int count, const PLK_PROGRESS* progress);
int plk_RS232_Input(PLK_HANDLE* port, unsigned char* data, int count, const PLK_PROGRESS* progress);
int plk_RS232_SetAd(PLK_HANDLE* port, std::string address, int nineBit);

// QW4000 power analyser.
int plk_INS_QW4000_Test(int comPort, int address, int baud, int nineBit, int mode, CQW4000Reading* record,
                        int showMessages, const PLK_PROGRESS* progress, int english);
int plk_INS_QW4000_Cal(int comPort, int address, int baud, int nineBit, CQW4000Reading* record, int voltageRange,
                       int currentRange, int currentRangeAlt, int selector, int showMessages,
                       const PLK_PROGRESS* progress, int english);
int plk_INS_QW4000_SetCal(int comPort, int address, int baud, int nineBit, QW4000CalValues* values, int showMessages,
                          const PLK_PROGRESS* progress, int english);
int plk_INS_QW4000_GetName(int state, std::string names[], std::string units[], int* count);

// LUMO2000Z photometer: state 0 flux, 1 illuminance, 2 luminance, 3 photocurrent.
int plk_INS_LUMO2000Z(std::string port, int state, float* value, int showMessages, const PLK_PROGRESS* progress,
                      int english);

}  // extern "C"
