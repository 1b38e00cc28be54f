#pragma once
// Class 1 modulation codes, the T.30 signalling-rate field and the frame
// control values the engine uses.
#include <cstdint>

namespace fax::c1 {

constexpr uint8_t DLE = 0x10, ETX = 0x03, CAN = 0x18;
constexpr uint8_t kNotFinal = 0x03, kFinal = 0x13;

// FCF values as sent by the answering side (lowest bit 0) or the calling side (lowest bit 1).
enum : uint8_t {
    kNsf = 0x20, kCsi = 0x40, kDis = 0x80, kTsi = 0x43, kDcs = 0x83, kCfr = 0x84, kFtt = 0x44,
    kMps = 0x4F, kEop = 0x2F, kMcf = 0x8C, kRtn = 0x4C, kPin = 0x2C, kPip = 0xAC, kRtp = 0xCC,
    kCrpAnswering = 0x1A, kCrpCalling = 0x1B, kDcnAnswering = 0xFA, kDcnCalling = 0xFB,
    // error correction mode
    kFcd = 0x06, kRcp = 0x86, kPps = 0xBF, kEor = 0xCF, kCtc = 0x13, kRr = 0x6F, kPpr = 0xBC,
    kCtr = 0xC4, kErr = 0x1C, kRnr = 0xEC,
};

// The speed of a code in hundreds of bit/s.
inline int Speed(int code) { return code & ~1; }

// The code for page data and error-correction frames: short training for V.17.
inline int PageCode(int code) {
    switch (code) {
        case 73: return 74;
        case 97: return 98;
        case 121: return 122;
        case 145: return 146;
        default: return code;
    }
}

inline uint8_t RateField(int code) {
    switch (code) {
        case 48: return 0x08;
        case 96: return 0x04;
        case 72: return 0x0C;
        case 145: case 146: return 0x20;
        case 97: case 98: return 0x24;
        case 121: case 122: return 0x28;
        case 73: case 74: return 0x2C;
        default: return 0x00;
    }
}

inline int CodeOfRate(uint8_t field) {
    switch (field & 0x3C) {
        case 0x08: return 48;
        case 0x04: return 96;
        case 0x0C: return 72;
        case 0x20: return 145;
        case 0x24: return 97;
        case 0x28: return 121;
        case 0x2C: return 73;
        default: return 24;
    }
}

// One speed lower after a failed training or a fourth PPR; 0 when there is none.
inline int StepDown(int code) {
    switch (code) {
        case 145: return 121;
        case 121: return 97;
        case 97: return 73;
        case 73: return 96;
        case 96: return 72;
        case 72: return 48;
        case 48: return 24;
        default: return 0;
    }
}

}  // namespace fax::c1
