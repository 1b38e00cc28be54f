#pragma once
// The GPIB library, loaded at run time from "libgpib.so" (the program
// directory first, then the system's library path) when it is first used.
// Its calls carry the usual GPIB names; after each call the status word, the
// error code and the byte count are read from the library's `ibsta`, `iberr`
// and `ibcnt`. A missing library, or one without these names, leaves every
// call refused (Load false, Error() says why); nothing crashes.
#include <memory>
#include <string>
#include <vector>

class GpibLib {
public:
    static constexpr int kErr = 0x8000;  // ERR bit of the status word
    static constexpr int kEdvr = 0;      // no such board, or a bad descriptor
    static constexpr int kEneb = 7;      // no GPIB board recognised
    static constexpr int kT3s = 12;      // time-out code of 3 s
    static constexpr int kIbcTmo = 3;    // ibconfig option: time-out
    static constexpr const char* kName = "libgpib.so";

    // Where to look, in order; the default is the program directory's copy, then the bare name.
    explicit GpibLib(std::vector<std::string> candidates = DefaultCandidates());
    ~GpibLib();
    GpibLib(const GpibLib&) = delete;
    GpibLib& operator=(const GpibLib&) = delete;

    static std::vector<std::string> DefaultCandidates();

    // Loads the library once; true when every call was found.
    bool Load();
    bool Loaded() const { return m_handle != nullptr; }
    const std::string& Error() const { return m_error; }

    // The calls; each returns the library's result, or -1 with the ERR bit
    // and EDVR when the library is not loaded.
    int ibdev(int board, int pad, int sad, int tmo, int eot, int eos);
    int ibclr(int ud);
    int ibrsp(int ud, char* response);
    int ibconfig(int ud, int option, int value);
    int ibwrt(int ud, const void* data, long count);
    int ibrd(int ud, void* buffer, long count);
    int ibloc(int ud);
    int ibonl(int ud, int online);

    // The status, error and count of the last call.
    int Sta() const { return m_sta; }
    int Err() const { return m_err; }
    int Cnt() const { return m_cnt; }

private:
    int After(int result);
    int Refused();
    std::vector<std::string> m_candidates;
    void* m_handle = nullptr;
    std::string m_error;
    int m_sta = 0, m_err = 0, m_cnt = 0;
    struct Calls;
    std::unique_ptr<Calls> m_calls;
};
