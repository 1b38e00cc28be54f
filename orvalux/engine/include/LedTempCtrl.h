#pragma once
// The LED fixture's temperature controller (MX-100), reached only through the
// controller maker's library, loaded at run time by its fixed name
// "libMX-100DLL.so" (program directory first, then the system's library path).
// A missing library or function makes every operation fail; nothing crashes.
//
// Two controller models share one interface; the factory hands out one object
// per model and keeps it until ReleaseInstance.
#include <string>

// File name of the controller library.
inline constexpr const char* kMX100LibraryName = "libMX-100DLL.so";

class CMX100LEDTMP {
public:
    CMX100LEDTMP() = default;
    virtual ~CMX100LEDTMP();
    CMX100LEDTMP(const CMX100LEDTMP&) = delete;
    CMX100LEDTMP& operator=(const CMX100LEDTMP&) = delete;

    // 1 success, 0 failure.
    virtual int Open(int port);
    virtual int SetBaud(int baud);
    virtual int SetTemp(float celsius) = 0;
    virtual int SetControl(int on) = 0;
    virtual int ReadTemp(float* temperature, float* second) = 0;

    int m_iPort = 1;
    int m_iBaud = 19200;
};

// "MX-100 常规": 19200 baud.
class CMX100LEDTMPType0 : public CMX100LEDTMP {
public:
    int Open(int port) override;
    int SetBaud(int baud) override;
    int SetTemp(float celsius) override;
    int SetControl(int on) override;
    int ReadTemp(float* temperature, float* second) override;
};

// "MX-100 大功率型": 115200 baud.
class CMX100LEDTMPType1 : public CMX100LEDTMPType0 {
public:
    int Open(int port) override;
    int SetTemp(float celsius) override;
    int SetControl(int on) override;
    int ReadTemp(float* temperature, float* second) override;
};

class CMX100LEDTMP_Factory {
public:
    // The controller of the given type (the program's "LEDTMPType", 0 or 1);
    // another type shows "CMX100LEDTMP_Factory::GetInstance() error()!" and gives null.
    static CMX100LEDTMP* GetInstance(int type);
    static void ReleaseInstance();
};

// The number of a port name without its "COM" ("COM5" gives 5; 0 when it is not one).
int LEDTMPPortNumber(const std::string& com);

// 1 when the controller library and all its functions are loaded.
int MX100LibraryLoaded();
