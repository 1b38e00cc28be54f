#pragma once
// The framed byte protocol of the RVZ1030 and RVZ1060 programmable AC sources.
//
// A frame is "{{", two address bytes, the command, the data length (high byte
// first), the data, a checksum (sum of the address, command, length and data
// bytes, modulo 256) and "}}". Requests carry their data as they are; in a
// reply every data byte 0x7B or 0x7D is followed by the escape byte 0x80, so
// "}}" cannot occur before the end.
//
// The encoders and decoders work on byte buffers only. Each exchange is one
// whole transaction on a caller's Serial (open, time-outs, request, reply,
// close) and returns a status; nothing here shows a message or waits for a
// busy port: the caller serialises its exchanges.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Serial.h"

namespace rvzframe {

inline constexpr uint8_t kOpen = 0x7B;    // '{'
inline constexpr uint8_t kClose = 0x7D;   // '}'
inline constexpr uint8_t kEscape = 0x80;  // follows a brace that belongs to reply data
inline constexpr uint8_t kAck = 0x55;     // 'U': the command was taken
inline constexpr int kBaud = 19200;
inline constexpr size_t kHeaderBytes = 7;  // "{{", two address bytes, command, length
inline constexpr size_t kParameterBytes = 37;
inline constexpr size_t kMeasureValues = 11;
// Room for what follows a reply's header (data, checksum, "}}"): a reply that
// has not closed when it is full has failed.
inline constexpr size_t kReplyRoom = 256;
inline constexpr size_t kVersionReplyRoom = 20;

enum Command : uint8_t {
    kReadVersion = 0x11,
    kReadStatus = 0x12,
    kSetRemote = 0x13,
    kSetOutput = 0x14,
    kReadMeasure = 0x17,
    kReadSlot = 0x20,
    kSetParam = 0x21,
    kKeepAlive = 0x22,
    kSetParamEx = 0x2B,
};

enum class Status {
    Ok,
    NoPort,       // the port did not open
    WriteFailed,  // the request did not go out whole
    NoReply,      // the header or the rest of the reply did not come in time
    BadHeader,    // the reply does not start with "{{" or answers another command
    Unclosed,     // the reply filled its room without closing with "}}"
    LoneBrace,    // a brace in the reply data without its escape
    BadLength,    // the reply data have the wrong number of bytes
    Refused,      // the source answered with something other than its acknowledgement
};
const char* StatusName(Status s);

struct Address {
    uint8_t first = 0x01;
    uint8_t second = 0xEE;
};

// Where a source is: port name, baud rate and its two address bytes.
struct Port {
    std::string name = "COM1";
    int baud = kBaud;
    Address address;
};

// ---- frames

uint8_t Checksum(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeRequest(uint8_t command, std::span<const uint8_t> data, Address address = {});
// The keep-alive request is a fixed 10-byte frame whose length field reads 1
// while no data byte follows; the source expects it so.
std::vector<uint8_t> EncodeKeepAlive(Address address = {});

// Removes the escapes of reply data in place: a brace followed by 0x80 stays
// and the 0x80 goes. A brace in any other position (also the last byte) is a
// lone brace; then the data stay as they were and the result is false.
bool Unstuff(std::vector<uint8_t>& data);

// Collects what follows a reply's header, byte by byte, until the last two
// bytes are "}}" or the room is full.
class ReplyTail {
public:
    enum class Step { More, Closed, Full };
    explicit ReplyTail(size_t room = kReplyRoom) : m_room(room) {}
    Step Add(uint8_t b);
    // The data as received (escaped): everything before the checksum and "}}".
    std::vector<uint8_t> Data() const;

private:
    size_t m_room;
    std::vector<uint8_t> m_bytes;
};

// Whether a reply's 7-byte header answers the command. The address bytes and
// the length field are not looked at.
bool HeaderFits(std::span<const uint8_t> header, uint8_t command);

// A whole reply (header, data, checksum, "}}") to its unescaped data.
Status DecodeReply(std::span<const uint8_t> reply, uint8_t command, std::vector<uint8_t>& data,
                   size_t room = kReplyRoom);

// ---- blocks

// The source's stored parameter set (the reply of kReadSlot; the data of
// kSetParam after the slot byte). Switches go out as 1 when non-zero; byte 33
// says whether the voltage is sampled inside, the inverse of outerUSample.
struct ParameterBlock {
    float voltageUpper = 0, voltageLow = 0, outputVoltage = 0;
    float frequenceUpper = 0, frequenceLow = 0, outputFrequence = 0;
    float alarmCurrent = 0, alarmPower = 0;
    int currentEn = 0;
    bool outerUSample = false;
    int voltageEn = 0;
    int hamonicEn = 0;
    int rangeU = 0;  // 0 = 0-150 V, 1 = 0-300 V; its low byte goes out
};
std::array<uint8_t, kParameterBytes> EncodeParameterBlock(const ParameterBlock& p);
ParameterBlock DecodeParameterBlock(std::span<const uint8_t, kParameterBytes> bytes);

// The running settings of kSetParamEx.
struct OutputSettings {
    float outputFrequence = 0, outputVoltage = 0, alarmCurrent = 0, alarmPower = 0;
    int rangeU = 0;
};
std::vector<uint8_t> EncodeOutputSettings(const OutputSettings& s);  // 17 bytes

// The measurement block: eleven floats, of which the program reads the first five.
struct Measurement {
    std::array<float, kMeasureValues> values{};
    float Voltage() const { return values[0]; }
    float Current() const { return values[1]; }
    float PowerFactor() const { return values[2]; }
    float Frequency() const { return values[3]; }
    float Power() const { return values[4]; }
};
Status DecodeMeasurement(std::span<const uint8_t> data, Measurement& out);

// Floats in the source's order (least significant byte first).
void PutFloat(float v, uint8_t* out);
float GetFloat(const uint8_t* in);

// ---- exchanges: one transaction each on the caller's Serial

// Opens the port, sets the read time-outs 1000/1/1000 ms, writes the request in
// one go, reads the header and then the rest byte by byte up to "}}" (within
// `room`), closes the port and hands back the unescaped reply data.
Status Exchange(Serial& serial, const Port& port, std::span<const uint8_t> request, uint8_t command,
                std::vector<uint8_t>& data, size_t room = kReplyRoom);

Status ReadVersion(Serial& serial, const Port& port, std::string& version);        // 4 characters
Status ReadStatus(Serial& serial, const Port& port, std::array<uint8_t, 2>& state);  // byte 0: 1 output runs
Status SetRemote(Serial& serial, const Port& port, bool enter);
Status SetOutput(Serial& serial, const Port& port, bool on, uint8_t slot);
Status ReadMeasure(Serial& serial, const Port& port, Measurement& out);
Status ReadSlot(Serial& serial, const Port& port, uint8_t slot, ParameterBlock& out);
Status SetParam(Serial& serial, const Port& port, uint8_t slot, const ParameterBlock& p);
Status SetParamEx(Serial& serial, const Port& port, const OutputSettings& s);
Status KeepAlive(Serial& serial, const Port& port);

}  // namespace rvzframe
