#pragma once
// A program directory of its own with the shipped "cal" files, the engine in
// demo mode at level 3, mode 1, and a white-plate reference of 0.9 measured
// from the demo sample and written to "Ref\".
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "AppGlobals.h"
#include "RouData.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/appdir.h"

class RouEnv {
public:
    std::unique_ptr<CSpecEngine> eng;

    void SetUp(const std::string& dir) {
        namespace fs = std::filesystem;
        fs::copy(std::string(ORVA_APPDIR) + "cal", dir + "cal", fs::copy_options::recursive);
        m_oldAppPath = g_strAppPath;
        m_oldProgramDir = platform::ProgramDir();
        g_strAppPath = dir;
        platform::SetProgramDir(dir);
        g_bEnglish = 1;
        SetDeviceSleep([](int) {});
        eng = std::make_unique<CSpecEngine>();
        g_bDemo = true;
        eng->m_iBin = 3;
        eng->m_iMode = 1;
        ASSERT_EQ(eng->SampleDark(100, 1), 1);
        float peak = 0;
        ASSERT_EQ(eng->Measure(100, 1, 0, &peak, 0, 0, 0), 1);
        CRouData rec(eng->m_fWL1, eng->m_fWL2);
        rec.m_fIntTime = 100;
        ASSERT_EQ(eng->CalcRTSpectrum(0, &rec), 1);
        eng->m_RefTR.name.assign(1, 'W');
        eng->m_RefTR.time = 100;
        eng->m_RefTR.start = rec.m_fWL1;
        eng->m_RefTR.end = rec.m_fWL2;
        eng->m_RefTR.signal = rec.m_arRatio;
        eng->m_RefTR.value.assign(rec.m_arRatio.size(), 0.9f);
        ASSERT_EQ(eng->WriteTRRef(dir + "Ref\\TR_J_Stad_3.cal"), 1);
    }
    void TearDown() {
        eng.reset();
        g_bDemo = false;
        g_bTesting = 0;
        SetDeviceSleep(nullptr);
        g_strAppPath = m_oldAppPath;
        platform::SetProgramDir(m_oldProgramDir);
    }

private:
    std::string m_oldAppPath, m_oldProgramDir;
};
