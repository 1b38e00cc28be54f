// The menu bar of the main window: its menus, and every command they carry
// with its place, texts and key. Entries here have no handler: each feature
// registers its handler (and its rules) under the same id from its own file.
// Until one does, choosing the entry says that its page is not available.
// The entries carry the rules of the option files (OptionGating.h).
#include "CommandTable.h"
#include "OptionGating.h"

namespace {

// Each row gives a menu's key, its place in the bar, and its Chinese and English titles. The key
// is what the entries below put in their menu field, so renaming one here means renaming it in
// every entry that uses it; "setup", for instance, is the key of the menu titled Settings.
const MenuRegistration kMenus({
    {"file", 10, "文件(&F)", "&File"},
    {"test", 20, "测试(&T)", "&Test"},
    {"calib", 30, "定标(&C)", "&Calibration"},
    {"setup", 40, "设置(&S)", "&Settings"},
    {"tools", 50, "工具(&O)", "T&ools"},
    {"view", 60, "查看(&V)", "&View"},
    {"help", 70, "帮助(&H)", "&Help"},
});

// The id ties an entry to the handler registered elsewhere: 59392 has its texts and checkable flag
// here, while AppCommands.cpp gives it the handler that toggles the tool bar and the update that
// sets its tick. Changing an id here alone separates the two. Both are namespace-scope objects in
// different source files, whose order of construction C++ leaves open, so neither may count on the
// other being registered first. Order counts within one menu, so 10 recurs in each; toolbar has
// its own numbering, and the entries that set it also name an icon. An entry may carry update,
// present, both (32833) or neither.
const CommandRegistration kLayout({
    // File
    {.id = 57600, .menu = "file", .order = 10, .zh = "新建(&N)", .en = "&New", .key = "Ctrl+N", .toolbar = 10, .icon = "new"},
    {.id = 57601, .menu = "file", .order = 20, .zh = "打开(&O)...", .en = "&Open...", .key = "Ctrl+O", .toolbar = 20, .icon = "open"},
    {.id = 57603, .menu = "file", .order = 30, .zh = "保存(&S)", .en = "&Save", .key = "Ctrl+S", .toolbar = 30, .icon = "save"},
    {.id = 57604, .menu = "file", .order = 40, .zh = "另存为(&A)...", .en = "Save &As..."},
    {.id = 32771, .menu = "file", .order = 50, .separatorBefore = true, .zh = "导出数据列表以&Excel 文件(*.xls)", .en = "&Export List as Excel File (*.xls)", .key = "F7"},
    {.id = 32818, .menu = "file", .order = 60, .zh = "导出数据列表以Access文件(*.mdb)", .en = "Export List as Access File (*.mdb)", .key = "F8"},
    {.id = 32841, .menu = "file", .order = 70, .zh = "导出所有光谱数据...", .en = "Export All Spectra..."},
    {.id = 32781, .menu = "file", .order = 80, .zh = "导出光谱数据以Excel文件(&C)", .en = "Export Spe&ctrum as Excel File", .key = "F9"},
    {.id = 57607, .menu = "file", .order = 90, .separatorBefore = true, .zh = "打印(&P)...", .en = "&Print...", .key = "Ctrl+P", .toolbar = 50, .icon = "print"},
    {.id = 57609, .menu = "file", .order = 100, .zh = "打印预览(&V)", .en = "Print Pre&view"},
    {.id = 57606, .menu = "file", .order = 110, .zh = "打印设置(&R)...", .en = "P&rint Setup..."},
    {.id = 57665, .menu = "file", .order = 1000, .separatorBefore = true, .zh = "退出(&X)", .en = "E&xit"},

    // Test
    {.id = 32772, .menu = "test", .order = 10, .zh = "单次测量(&T)", .en = "Single &Test", .key = "F3", .toolbar = 70, .icon = "single"},
    {.id = 32773, .menu = "test", .order = 20, .zh = "连续测量(&C)", .en = "&Continuous Test", .key = "F4", .toolbar = 80, .icon = "continuous"},
    {.id = 32792, .menu = "test", .order = 30, .zh = "停止连续测试(&P)", .en = "Sto&p Continuous Test", .key = "F5", .toolbar = 90, .icon = "stop"},
    {.id = 32808, .menu = "test", .order = 40, .zh = "触发测量", .en = "Tri&ggered Test"},
    {.id = 32798, .menu = "test", .order = 50, .separatorBefore = true, .zh = "采样系统暗电流(&D)", .en = "Sample &Dark Current", .update = EnabledWhenIdle},
    {.id = 32821, .menu = "test", .order = 60, .zh = "修正积分时间", .en = "Correct Integration Time"},
    {.id = 32790, .menu = "test", .order = 70, .separatorBefore = true, .zh = "测试信息(I)...", .en = "Test &Information..."},
    {.id = 32814, .menu = "test", .order = 80, .zh = "修改电参数...", .en = "Edit &Electrical Values...", .present = PresentPowerModific},
    {.id = 32807, .menu = "test", .order = 90, .zh = "全选或者全部取消", .en = "Check or Uncheck &All"},
    {.id = 32776, .menu = "test", .order = 100, .zh = "删除(&D)", .en = "De&lete", .key = "Del"},
    {.id = 32846, .menu = "test", .order = 110, .zh = "复制专用格式数据(&C)", .en = "Cop&y Special Format Data"},
    {.id = 32819, .menu = "test", .order = 120, .separatorBefore = true, .zh = "电流VS亮度曲线测试(&L)...", .en = "Current vs. &Luminance Curve Test...", .update = UpdateCurveTestL},
    {.id = 32823, .menu = "test", .order = 130, .zh = "时间变化曲线测试(&T)...", .en = "&Time Curve Test...", .update = EnabledWhenIdle},
    {.id = 32822, .menu = "test", .order = 140, .zh = "快速光谱仪稳态测试...", .en = "Fast Spectrometer &Scan..."},
    {.id = 32832, .menu = "test", .order = 150, .zh = "反射率/透射率测试...", .en = "&Reflectance/Transmittance Test...", .update = UpdateReflectTrans},
    {.id = 32812, .menu = "test", .order = 160, .zh = "光电变化曲线测试(&I)...", .en = "Lamp Stab&ilisation Test (Talvex)...", .update = EnabledWhenIdle},

    // Calibration
    {.id = 32785, .menu = "calib", .order = 10, .zh = "光谱定标(&P)...", .en = "S&pectral Calibration...", .key = "F10", .update = EnabledWhenIdle},
    {.id = 32833, .menu = "calib", .order = 20, .zh = "紫外光谱定标...", .en = "&UV Spectral Calibration...", .key = "F12", .update = EnabledWhenIdle, .present = PresentUvCalibration},
    {.id = 32804, .menu = "calib", .order = 30, .zh = "光度定标(&F)...", .en = "&Flux Calibration...", .key = "F11", .update = UpdateFluxCalibration},
    {.id = 32813, .menu = "calib", .order = 40, .zh = "荧光粉相对亮度定标(&P)...", .en = "P&hosphor Brightness Calibration...", .update = UpdatePhosphorCalibration},
    {.id = 32809, .menu = "calib", .order = 50, .zh = "模式系数定标...", .en = "&Mode Coefficient Calibration...", .present = PresentWithDebug},
    {.id = 32836, .menu = "calib", .order = 60, .zh = "自吸收系数测试...", .en = "&Self-Absorption Coefficient...", .present = PresentSelfModeK},
    {.id = 32837, .menu = "calib", .order = 70, .zh = "光通量修正...", .en = "Flux &Correction...", .present = PresentFluxPlModific},
    {.id = 32796, .menu = "calib", .order = 80, .separatorBefore = true, .zh = "波长校正校验(&K)...", .en = "Wavelength Chec&k...", .update = EnabledWhenIdle},
    {.id = 32840, .menu = "calib", .order = 90, .zh = "半宽度检验(&B)...", .en = "Half-Width Check (&B)...", .present = PresentHalfWidthCheck},
    {.id = 32805, .menu = "calib", .order = 100, .separatorBefore = true, .zh = "典型样品分类定标(&Y)...", .en = "T&ypical Sample Calibration...", .update = EnabledWhenIdle},
    {.id = 32784, .menu = "calib", .order = 110, .separatorBefore = true, .zh = "调试(&B)...", .en = "Ser&vice...", .update = EnabledWhenIdle, .present = PresentWithDebug},
    {.id = 32815, .menu = "calib", .order = 120, .zh = "仪器调试程序...", .en = "Head Service Program...", .update = EnabledWhenIdle, .present = PresentWithDebug},

    // Settings
    {.id = 32787, .menu = "setup", .order = 10, .zh = "系统设置(&S)...", .en = "&System Setup..."},
    {.id = 32782, .menu = "setup", .order = 20, .zh = "选项(&O)...", .en = "&Options..."},
    {.id = 32783, .menu = "setup", .order = 30, .zh = "选择色温(&C)...", .en = "&Colour-Tolerance Standard..."},
    {.id = 32825, .menu = "setup", .order = 40, .zh = "使用高低灵敏度增益功能...", .en = "High/Low Sensitivity &Gain...", .present = PresentHighLowGain},
    {.id = 32820, .menu = "setup", .order = 50, .zh = "启动时显示模式选择...", .en = "Ask Communication &Mode at Start", .checkable = true},
    {.id = 32816, .menu = "setup", .order = 60, .separatorBefore = true, .zh = "白光色品分类(&W)...", .en = "&White-Light Zones...", .update = EnabledWhenIdle},
    {.id = 32817, .menu = "setup", .order = 70, .zh = "参数分级编辑(&L)...", .en = "Grading &Levels...", .update = EnabledWhenIdle},
    {.id = 32845, .menu = "setup", .order = 80, .separatorBefore = true, .zh = "使用色校正(&C)...", .en = "Chromaticity &Correction...", .update = UpdateColorCorrectXY},
    {.id = 32849, .menu = "setup", .order = 90, .zh = "色校正编辑(&E)...", .en = "&Edit Colour Corrections...", .update = UpdateColorCorrectSets},
    {.id = 32848, .menu = "setup", .order = 100, .zh = "色校正选择(&S)...", .en = "Se&lect Colour Correction...", .update = UpdateColorCorrectSets},
    {.id = 32850, .menu = "setup", .order = 110, .zh = "每次测试前提示选择色校正(&S)", .en = "Ask for Colour Correction Before Each &Test", .checkable = true, .update = UpdateNewEveryCorrect},
    {.id = 32851, .menu = "setup", .order = 120, .zh = "测试前稳定光源(&W)", .en = "&Wait for a Stable Lamp Before Each Test", .checkable = true, .update = UpdateStableLamp},
    {.id = 32852, .menu = "setup", .order = 130, .separatorBefore = true, .zh = "进入外部测试盒(&E)", .en = "E&xternal Test Box", .update = UpdateExTestBox},

    // Tools: supplies and companion programs
    {.id = 32788, .menu = "tools", .order = 10, .zh = "ZJ系列程控电源(&W)...", .en = "&ZJ Programmable Supply...", .update = EnabledWhenIdle},
    {.id = 32834, .menu = "tools", .order = 20, .zh = "HLX系列程控电源(&T)...", .en = "&HLX Programmable Source (HLX_Adjust)...", .update = EnabledWhenIdle},
    {.id = 32835, .menu = "tools", .order = 30, .zh = "GVK系列程控电源(&V)...", .en = "G&VK Programmable Source (GVK_Tune)...", .update = EnabledWhenIdle},
    {.id = 32839, .menu = "tools", .order = 40, .zh = "GVK_1010B程控电源(&B)...", .en = "GVK_1010&B Source (GVK_Term)...", .update = EnabledWhenIdle},
    {.id = 32853, .menu = "tools", .order = 50, .zh = "RVZ1005、RVZ1010控制软件...", .en = "&RVZ1005/RVZ1010 Control (RVZ_Term)...", .update = EnabledWhenIdle},
    {.id = 32842, .menu = "tools", .order = 60, .zh = "KEITHLEY 2420 SourceMeter 电源 (GPIB)", .en = "&KEITHLEY 2420 SourceMeter (GPIB)", .update = EnabledWhenIdle},
    {.id = 32854, .menu = "tools", .order = 70, .separatorBefore = true, .zh = "格式转换工具 FormatTool...", .en = "&FormatTool...", .update = UpdateFormatTool},

    // View
    {.id = 59392, .menu = "view", .order = 10, .zh = "工具栏(&T)", .en = "&Toolbar", .checkable = true},
    {.id = 59393, .menu = "view", .order = 20, .zh = "状态栏(&S)", .en = "&Status Bar", .checkable = true},
    {.id = 32777, .menu = "view", .order = 30, .separatorBefore = true, .zh = "显示CIE色品图(&E)", .en = "Show &CIE and SDCM Bar", .checkable = true},
    {.id = 32801, .menu = "view", .order = 40, .zh = "显示测试数据(&P)", .en = "Show &Parameters Bar", .checkable = true},

    // Help
    {.id = 32803, .menu = "help", .order = 10, .zh = "中文版(&C)", .en = "&Chinese", .checkable = true},
    {.id = 32802, .menu = "help", .order = 20, .zh = "英文版(&E)", .en = "&English", .checkable = true},
    {.id = 57664, .menu = "help", .order = 30, .separatorBefore = true, .zh = "关于 Orvalux(&A)...", .en = "&About Orvalux...", .toolbar = 110, .icon = "about"},
});

}  // namespace
