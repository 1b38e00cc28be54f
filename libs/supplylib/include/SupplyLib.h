#pragma once
// SupplyLib: reads the electrical values of a lamp (voltage, current, power,
// power factor) from one of 24 kinds of power meter, ballast or programmable
// source, chosen by its type name. One call opens the port, reads the
// instrument once and closes the port again.
//
// Exported by name with C linkage. Strings are std::string; a port handle is
// the file descriptor of the serial-port class (-1 when not open).
#include <cstdint>
#include <string>

typedef int SUPPLY_HANDLE;

// The progress bar a caller may hand to SupplyLib_GetPower, in place of a
// progress-bar window: `send` receives SUPPLY_PBM_SETRANGE (wParam 0, lParam the
// block length) before a block and SUPPLY_PBM_SETPOS (wParam the position) while
// it arrives, on the calling thread.
enum { SUPPLY_PBM_SETPOS = 1026, SUPPLY_PBM_SETRANGE = 1030 };
struct SUPPLY_PROGRESS {
    void (*send)(void* context, unsigned int message, uintptr_t wParam, intptr_t lParam);
    void* context;
};

extern "C" {

// 0 when the reading succeeded, 1 when it failed or the type name is unknown.
// kind: 1, or 2 for "QW9830/30A" and "QW9832", which also fill x1..x4.
int SupplyLib_GetPower(std::string port, std::string type, int& kind, float& U, float& I, float& P, float& PF,
                       float& x1, float& x2, float& x3, float& x4, const SUPPLY_PROGRESS* progress,
                       int showProgress);
// Fills names[0..23] with the type names in list order; count = 24; returns 24.
int SupplyLib_GetPowerList(int& count, std::string* names);
// The library's version history, one line each, CR LF after every line.
std::string SupplyLib_GetVer();

// Serial-port functions and conversions (results 1 / 0).
int Open(SUPPLY_HANDLE& h, std::string port, int baud);
int Close(SUPPLY_HANDLE& h);
int SetReadTime(SUPPLY_HANDLE& h, int interval, int multiplier, int constant);
int Output(SUPPLY_HANDLE& h, unsigned char* data, int count);
int Input(SUPPLY_HANDLE& h, unsigned char* buffer, int count);
int SetDCBParity(SUPPLY_HANDLE& h, unsigned char parity);  // 0 none, 3 mark, 4 space
int SetAd(SUPPLY_HANDLE& h, std::string address);
float btof196(unsigned char* bytes);
float btof(unsigned char* bytes);
float ASCIItof(const char* chars, int count);
float ASCIItof_2(const char* chars, int count, std::string& text);
std::string sStringTo(unsigned char* bytes, int count);
// One reading of the BT2401 ballast: values 1 to 7 (2 voltage, 3 current in mA,
// 4 power, 6 power factor). 1 when read.
int BT2401_FlashData(std::string port, float& v1, float& v2, float& v3, float& v4, float& v5, float& v6, float& v7);

}  // extern "C"
