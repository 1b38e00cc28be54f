#pragma once
// The spectroradiometer head behind OrvaBus's entry points.
#include "Serial.h"
#include "usb/UsbDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace orvabus {

// Every wait of the library, in ms. Tests shorten them.
struct Timing {
    unsigned controlMs = 10000;    // vendor requests
    unsigned bulkWriteMs = 10000;
    unsigned bulkReadMs = 100000;
    unsigned triggerMs = 100000;   // an exposure waiting for its trigger
    int closePauseMs = 100;        // before letting go of the USB device
    int handshakeMs = 1500;        // serial line
    int addressPauseMs = 20;       // after the head answered its address
    int replyMs = 2000;
    int filterMs = 10000;
    int blockByteMs = 500;
    int mode0BaseMs = 10000;       // first data byte of a mode-0 exposure: time x perTime + base
    int mode0PerTimeMs = 1000;
    int afterExposureMs = 200;
};

constexpr int kFrameLength = 1044;
constexpr int kPixels = 1024;
constexpr int kFirstPixel = 10;

struct Module {
    int usb = 1;
    std::string port = "COM1";
    int baud = 115200;
    float frame[kFrameLength] = {};
    float lastPh = 0.0f;
    Timing timing;
};
Module& State();

int BaudFromCode(int code);
int CodeFromBaud(int baud);  // -1 for a rate the head does not know
// Resistance/temperature interpolation: the first segment whose far end
// reaches the value, the end segments extended.
double Interpolate(const std::vector<double>& x, const std::vector<double>& y, double v);
// Forward steps (1 to 200) from `position` to the filter's position.
int FilterTarget(int filter);
int FilterSteps(int target, int position);

class CHeadDevice {
public:
    CHeadDevice();
    virtual ~CHeadDevice();

    int Open(int showMessages);
    int Close();
    int VendorRequest(uint8_t request, int value, int index);
    int BulkWrite(uint8_t* buffer, long length);
    int BulkRead(uint8_t* buffer, long length);  // 1 only when all `length` bytes came

    int ReadSN(char record[8]);
    int WriteSN(const std::string& text, int baud);
    int SetCool(int on);
    int SeleColor(int filter, int home);
    int SamplePH(int range, float* value);
    int TestTMP(int sensor, int words, float* temperature, int* ad);
    int Sample(int mode, int p2, int p3, int time, int words, std::vector<float>& values);
    int SampleFrame(int mode, int p2, int p3, int time, int frameLength, float* frame, int* saturated);
    double ConvertTemperature(int sensor, int ad) const;

    SerialHandle m_hPort = kInvalidSerialHandle;
    Serial m_Serial{Serial::PlainForm()};
    int m_iOpened = 0;
    int m_iEnglish = 0;
    std::string m_strVersion;
    float m_fLowR = 1.0f, m_fHighR = 1.2f;
    int m_iLowAD = 20000, m_iHighAD = 40000;
    std::unique_ptr<usb::CUsbDevice> m_pDevice;
    int m_iFilterPos = 0;

private:
    int EnsureOpen();
    int OpenSerial();  // the port of the serial transport, unless already open
    void Release(bool pause);
    int Fail();  // closes after a failed USB command; 0
    int SerialExchange(const uint8_t frame[7], int timeoutMs, uint8_t* reply, int replyLen, char letter);
    int SerialSample(int mode, int p2, int p3, int time, std::vector<float>& values);
    void CloseSerial();
};

CHeadDevice& Head();

}  // namespace orvabus
