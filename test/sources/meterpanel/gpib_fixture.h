/*
 * Loads the simulated GPIB library for each test, finds its three control functions by name and
 * unloads it afterwards. Loading the same path twice gives one shared copy, so a fault set here
 * acts on the code under test and its calls appear in this log.
 */
#pragma once
// The stand-in GPIB library, loaded by its path as the panel loads it, and
// its control calls.
#include <dlfcn.h>

#include <string>

#include "GpibStandin.h"
#include "testsupport/fixture.h"

class GpibStandinTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        m_handle = dlopen(ORVA_SIM_GPIB_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        m_configure = reinterpret_cast<GpibSimConfigureFn>(dlsym(m_handle, "gpibsim_Configure"));
        m_setFault = reinterpret_cast<GpibSimSetFaultFn>(dlsym(m_handle, "gpibsim_SetFault"));
        m_log = reinterpret_cast<GpibSimLogFn>(dlsym(m_handle, "gpibsim_Log"));
        // Starts each test with one board, a meter at address 1 and no fault.
        Configure();
    }
    void TearDown() override {
        // The handle is null when loading failed, as TearDown still runs then.
        if (m_handle) dlclose(m_handle);
        ScratchTest::TearDown();
    }
    void Configure(int boards = 1, int noBoard = 0, int meter = 1, int fault = kGpibSimNone,
                   const char* values = nullptr) {
        m_configure(boards, noBoard, meter, fault, values);
    }
    void SetFault(int fault) { m_setFault(fault); }
    std::string Log() const { return m_log(); }

    void* m_handle = nullptr;
    GpibSimConfigureFn m_configure = nullptr;
    GpibSimSetFaultFn m_setFault = nullptr;
    GpibSimLogFn m_log = nullptr;
};
