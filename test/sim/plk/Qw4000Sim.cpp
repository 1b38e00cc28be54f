/*
 * Plays the QW4000 as a small state machine: an address byte under mark parity opens a command,
 * the command byte is answered with its complement, and then a block follows or more bytes are
 * collected. StatePart and WavePart build the data, and Finish adds the end byte and applies the
 * faults that touch a block. After a finished exchange the phase returns to Address, so each
 * command needs a new handshake.
 */
#include "Qw4000Sim.h"

#include <cstdio>

namespace sim {

Qw4000Sim::Qw4000Sim(int address, int state, Fault fault) : m_address(address), m_state(state), m_fault(fault) {
    Start();
}

Qw4000Sim::~Qw4000Sim() { Stop(); }

std::string Qw4000Sim::NormalText(int i) {
    char s[32];
    std::snprintf(s, sizeof s, "T%dval%s", 100 + i, i == 31 ? "xy" : "x");  // 8 or 9 characters
    return s;
}

std::vector<uint8_t> Qw4000Sim::StatePart() const {
    std::vector<uint8_t> b;
    if (m_state == 2) {
        // The harmonic layout is 10 floats at 0, 104 at 40 and 104 at 456, which end at 872; the
        // remaining 80 bytes stay zero.
        b.resize(952, 0);
        for (int i = 0; i < 10; ++i) MeterFloat(HarmonicValue(i), &b[4 * i]);
        for (int n = 0; n < 104; ++n) MeterFloat(GroupA(n), &b[40 + 4 * n]);
        for (int n = 0; n < 104; ++n) MeterFloat(GroupB(n), &b[456 + 4 * n]);
        return b;
    }
    b.resize(450, 0);
    for (int i = 0; i < 36; ++i) MeterFloat(NormalValue(i), &b[4 * i]);
    for (int i = 0; i < 38; ++i) {
        std::string t = NormalText(i);
        // Text 31 has 9 characters, so the later ones shift by two: it fills 392 to 400, byte 401
        // is a gap, and text 32 starts at 402. Text 37 ends at 449, the last byte of the block.
        size_t at = i < 32 ? 144 + 8 * i : 146 + 8 * i;
        for (size_t k = 0; k < t.size(); ++k) b[at + k] = static_cast<uint8_t>(t[k]);
    }
    b[401] = '#';  // not part of any text
    return b;
}

std::vector<uint8_t> Qw4000Sim::WavePart() const {
    std::vector<uint8_t> b(1920);
    for (int i = 0; i < 480; ++i) {
        uint16_t w1 = static_cast<uint16_t>(Wave1(i)), w2 = static_cast<uint16_t>(Wave2(i));
        // Samples go low byte first, the first wave in bytes 0 to 959 and the second from 960.
        b[2 * i] = static_cast<uint8_t>(w1);
        b[2 * i + 1] = static_cast<uint8_t>(w1 >> 8);
        b[960 + 2 * i] = static_cast<uint8_t>(w2);
        b[960 + 2 * i + 1] = static_cast<uint8_t>(w2 >> 8);
    }
    return b;
}

void Qw4000Sim::Finish(std::vector<uint8_t> block) {
    block.push_back(m_fault == Fault::BadEnd ? 0x0E : 0x0D);
    // The cut takes the end byte and nine data bytes: a state block of 450 + 1 bytes goes out as
    // 441.
    if (m_fault == Fault::ShortBlock) block.resize(block.size() - 10);
    Write(block);
}

void Qw4000Sim::OnByte(uint8_t b, Parity p) {
    if (p == Parity::Mark) {
        // Every byte under mark parity is an address byte, whatever came before:
        // a program that gave up on a reply starts over with the address.
        m_phase = Phase::Address;
        // The phase is already Address here, so after a foreign address the bytes that follow are
        // ignored.
        if (b != m_address || m_fault == Fault::NoAddressReply) return;
        ++m_handshakes;
        uint8_t reply = static_cast<uint8_t>(~b);
        Write(&reply, 1);
        m_phase = Phase::Command;
        return;
    }
    switch (m_phase) {
        case Phase::Address:
        case Phase::Command:
            if (m_phase != Phase::Command) return;
            // Wrong parity is only counted; the command is still carried out.
            if (p != Parity::Space) ++m_badCommandParity;
            ++m_commands;
            // The phase stays Command on this and the other early returns below, so another byte
            // without mark parity is taken as a new command.
            if (m_fault == Fault::SilentCommand) return;
            {
                uint8_t echo = m_fault == Fault::WrongEcho ? b : static_cast<uint8_t>(~b);
                Write(&echo, 1);
                if (m_fault == Fault::WrongEcho) return;
            }
            if (b == 0xA1 || b == 0xA3) {
                uint8_t word[2] = {0xAA, 0xAA};
                if (m_state == 2) word[0] = word[1] = 0xBB;
                if (m_fault == Fault::BadStatus) word[0] = 0xAA, word[1] = 0xBB;
                Write(word, 2);
                if (m_fault == Fault::BadStatus) return;
                std::vector<uint8_t> block = StatePart();
                if (b == 0xA3) {
                    // With the end byte, 0xA3 sends 2859 bytes in state 2, zeros after the first
                    // 952, and otherwise 450 + 1920 + 1 = 2371.
                    if (m_state == 2) block.resize(2858, 0);
                    else {
                        auto w = WavePart();
                        block.insert(block.end(), w.begin(), w.end());
                    }
                }
                Finish(block);
                m_phase = Phase::Address;
            } else if (b == 0xA2) {
                Finish(WavePart());
                m_phase = Phase::Address;
            } else if (b == 0xA4) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_captureArgs.clear();
                m_phase = Phase::CaptureArgs;
            } else if (b == 0xA5) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_calBytes.clear();
                m_phase = Phase::CalValues;
            }
            return;
        case Phase::CaptureArgs: {
            // The count is taken out of the lock so that the writes below run without holding
            // m_mutex.
            size_t n = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_captureArgs.push_back(b);
                n = m_captureArgs.size();
            }
            if (n == 3) {
                uint8_t cr = 0x0D;
                Write(&cr, 1);
                // Byte 0 stays zero, two floats stand at 1 and 5, and the 1920 wave bytes fill the
                // rest from 9; Finish makes it 1930 bytes.
                std::vector<uint8_t> block(1929, 0);
                MeterFloat(Value(0), &block[1]);
                MeterFloat(Value(4), &block[5]);
                auto w = WavePart();
                std::copy(w.begin(), w.end(), block.begin() + 9);
                Finish(block);
                m_phase = Phase::Address;
            }
            return;
        }
        case Phase::CalValues: {
            size_t n = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_calBytes.push_back(b);
                n = m_calBytes.size();
            }
            if (n == 292) {
                // No block follows the values, so BadEnd is applied to this single acknowledgement
                // instead of in Finish.
                uint8_t cr = m_fault == Fault::BadEnd ? 0x0E : 0x0D;
                Write(&cr, 1);
                m_phase = Phase::Address;
            }
            return;
        }
    }
}

}  // namespace sim
