// The files of the companion programs and of the libraries' settings: GVK_Tune's
// calibration table, DA list and debug file, the presets, limits and debug
// file of the terminal programs, HLX_Adjust's debug file, the language file
// and the password file. A refused file leaves the object as it was; a file
// written by the project reads back to the same object.
#include <cstring>

#include "FuzzSupport.h"
#include "GVKCalTable.h"
#include "GvkSettings.h"
#include "HlxSettings.h"
#include "password_store.h"
#include "platform/archive.h"
#include "platform/langfile.h"
#include "rvzterm/TermFiles.h"

namespace {

using fuzz::Input;

// Stands in for an equality operator: two tables count as equal when they serialize to the same
// bytes. It also supplies the seed of the "gvkcal" reader.
fuzz::Bytes CalBytes(const CGVKCalTable& t) {
    platform::ArchiveWriter ar;
    t.Serialize(ar);
    return ar.Data();
}

void RunGvkCal(Input in) {
    CGVKCalTable t;
    // The snapshot has to be taken before the load, since a refusal is judged by comparing the
    // table with it.
    const auto before = CalBytes(t);
    if (LoadCalFile(t, fuzz::WriteScratch("GVKCal.dat", in)) != CalFileStatus::Ok) {
        fuzz::Check(CalBytes(t) == before, "a refused calibration file changed the table");
        return;
    }
    // The reference is the table as loaded, not the input, so an accepted input need not be byte
    // for byte what the project would write.
    const auto once = CalBytes(t);
    CGVKCalTable back;
    fuzz::Check(LoadCalFile(back, fuzz::WriteScratch("GVKCal2.dat", fuzz::Input(once))) == CalFileStatus::Ok,
                "the project's own calibration file is refused");
    fuzz::Check(CalBytes(back) == once, "a calibration table written and read back differs");
}

void RunDaList(Input in) {
    DaList d;
    // The list starts with known contents, so a refusal that empties or partly fills it shows up
    // in the comparison below.
    d.m_values = {1, 2, 3};
    const std::string path = fuzz::WriteScratch("DA.txt", in);
    if (d.Read(path) != DaList::ReadStatus::Ok) {
        fuzz::Check(d.m_values == std::vector<float>{1, 2, 3}, "a refused DA list changed the list");
        return;
    }
    // Values are written as whole DA counts, as they are sent: compare the files.
    fuzz::Check(d.Write(path), "an accepted DA list cannot be written");
    // Taken before the second Write, which reuses the same path and replaces this file. Comparing
    // m_values instead would fail for an accepted 1.5, which comes back as a whole number.
    const std::string once = fuzz::ReadFileBytes(path);
    DaList back;
    fuzz::Check(back.Read(path) == DaList::ReadStatus::Ok, "the project's own DA list is refused");
    fuzz::Check(back.Write(path) && fuzz::ReadFileBytes(path) == once, "a DA list written and read back differs");
}

// The result of Read is not looked at: whatever the input was, the state it leaves must be
// writable and must come back unchanged from the file. Write replaces the input at the same path,
// so the second Read sees only the project's own output.
void RunGvkDebug(Input in) {
    GvkDebugFile d;
    const std::string path = fuzz::WriteScratch("GVK_Tune.pas", in);
    d.Read(path);
    fuzz::Check(d.Write(path), "a debug file cannot be written");
    GvkDebugFile back;
    back.Read(path);
    // The switch is compared by value and m_bShow as one block of bytes, so every element of it
    // counts.
    fuzz::Check(back.m_bDebug == d.m_bDebug && std::memcmp(back.m_bShow, d.m_bShow, sizeof d.m_bShow) == 0,
                "a debug file written and read back differs");
}

void RunPresets(Input in) {
    // The same input is tried on presets built with either value. Both rounds make their own
    // objects, and a refusal continues instead of returning, so a file refused with 14 is still
    // tried with 11.
    for (int own : {14, 11}) {
        rvzterm::TermPresets p(own);
        const std::string before = p.Bytes();
        const std::string path = fuzz::WriteScratch("SettingPC.dat", in);
        const auto r = p.LoadFile(path);
        // Both outcomes promise untouched presets; any other result counts as loaded and goes on
        // to the round trip.
        if (r == rvzterm::TermPresets::Load::Refused || r == rvzterm::TermPresets::Load::Missing) {
            fuzz::Check(p.Bytes() == before, "refused presets changed the presets");
            continue;
        }
        const std::string once = p.Bytes();
        rvzterm::TermPresets back(own);
        const auto again = back.LoadFile(fuzz::WriteScratch("SettingPC2.dat", once));
        // Either outcome will do here, as only acceptance is asked for; the contents are settled
        // by the byte comparison that follows.
        fuzz::Check(again == rvzterm::TermPresets::Load::Own || again == rvzterm::TermPresets::Load::Other,
                    "the project's own presets file is refused");
        fuzz::Check(back.Bytes() == once, "presets written and read back differ");
    }
}

// Compares object bytes, so a new field is covered without being named here. For floats this
// differs from ==: a NaN equals an identical NaN, while 0 and -0 are different.
bool SameLimits(const rvzterm::TermLimits& a, const rvzterm::TermLimits& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}


// After an accepted read the path is written twice, first from the limits loaded from the input,
// then from the limits read back, and the two files must match. The objects themselves are not
// compared: a value of 1.23456 stays so in the first but returns with three decimals in the
// second.
void RunLimits(Input in) {
    rvzterm::TermLimits l;
    const rvzterm::TermLimits before = l;
    const std::string path = fuzz::WriteScratch("Limit.set", in);
    if (l.ReadFile(path) != rvzterm::TermLimits::Load::Read) {
        fuzz::Check(SameLimits(l, before), "refused limits changed the limits");
        return;
    }
    // Three decimals a value: the first writing may round; the project's own
    // file then reads and writes back to itself.
    fuzz::Check(l.WriteFile(path), "accepted limits cannot be written");
    rvzterm::TermLimits back;
    fuzz::Check(back.ReadFile(path) == rvzterm::TermLimits::Load::Read, "the project's own limits are refused");
    // Must be read before the next WriteFile, which overwrites the same path.
    const std::string once = fuzz::ReadFileBytes(path);
    fuzz::Check(back.WriteFile(path) && fuzz::ReadFileBytes(path) == once, "limits written and read back differ");
}

void RunDebugSwitches(Input in) {
    const std::string path = fuzz::WriteScratch("Debug.pas", in);
    (void)rvzterm::ReadDebugFile(path);
    // The switch is read from the raw input first; the write then replaces that input, so the last
    // read tests only the project's own file.
    const int debug = ReadHlxDebugFile(path);
    fuzz::Check(WriteHlxDebugFile(path, debug), "a debug file cannot be written");
    fuzz::Check(ReadHlxDebugFile(path) == debug, "a debug switch written and read back differs");
}

void RunLanguage(Input in) {
    fuzz::WriteScratch("set.lang", in);
    // An arbitrary start value that the check can recognise after a failed read. When the read
    // succeeds, the value is not checked.
    int english = 7;
    // The reader is given the directory rather than a path, so the scratch file must keep the name
    // it was written under.
    if (!platform::ReadLanguageFile(&english, fuzz::ScratchDir()))
        fuzz::Check(english == 7, "an unread language file changed the language");
}

void RunPasswords(Input in) {
    const std::string path = fuzz::WriteScratch("passwords", in);
    secret::PasswordStore store(path, {});
    // The result is ignored, so the records are examined whether or not the file was accepted.
    store.Load();
    // Checking a record costs its iteration count; the ceiling of that count
    // has its own test. Records of a few iterations are checked here.
    for (const std::string& record : {store.MasterRecord(), store.OperatorRecord("HueTrim")}) {
        // Finds the first two '$' signs; b is npos when the record has fewer than two.
        const size_t a = record.find('$'), b = a == std::string::npos ? a : record.find('$', a + 1);
        // A distance of 4 leaves room for three characters between the signs: "$10$" gives 3 and
        // is checked, "$1000$" gives 5 and is skipped. Raising the limit lets costlier records
        // through and slows each input.
        if (b == std::string::npos || b - a > 4) continue;
        (void)secret::VerifyRecord("secret", record);
    }
}

std::vector<fuzz::Reader> Table() {
    return {
        {"gvkcal", RunGvkCal,
         [](fuzz::SeedSink& s) {
             CGVKCalTable t;
             t.SetPair(1, 2, 1.25f, -0.5f);
             s.Add("written", CalBytes(t));
         }},
        {"dalist", RunDaList,
         [](fuzz::SeedSink& s) {
             DaList d;
             const std::string p = fuzz::ScratchDir() + "seed_DA.txt";
             // A seed that cannot be written is left out rather than reported. The "seed_" name
             // keeps it apart from the file RunDaList uses.
             if (d.Write(p)) s.Add("written", fuzz::ReadFileBytes(p));
         }},
        {"gvkdebug", RunGvkDebug,
         [](fuzz::SeedSink& s) {
             GvkDebugFile d;
             d.m_bDebug = 1;
             const std::string p = fuzz::ScratchDir() + "seed_GVK_Tune.pas";
             if (d.Write(p)) s.Add("written", fuzz::ReadFileBytes(p));
         }},
        {"presets", RunPresets,
         [](fuzz::SeedSink& s) {
             // The two seeds use the constructor values RunPresets loops over, so each file also
             // meets presets built with the other value.
             s.Add("rvz", rvzterm::TermPresets(14).Bytes());
             s.Add("gvk", rvzterm::TermPresets(11).Bytes());
         }},
        {"limits", RunLimits,
         [](fuzz::SeedSink& s) {
             rvzterm::TermLimits l;
             const std::string p = fuzz::ScratchDir() + "seed_Limit.set";
             if (l.WriteFile(p)) s.Add("written", fuzz::ReadFileBytes(p));
         }},
        {"debugswitch", RunDebugSwitches, [](fuzz::SeedSink& s) { s.Add("on", std::string("DEBUG:ON\r\n")); }},
        {"language", RunLanguage, [](fuzz::SeedSink& s) { s.Add("en", std::string("English\r\n")); }},
        {"passwords", RunPasswords,
         [](fuzz::SeedSink& s) {
             s.AddSourceFile("data/passwords.default");
             // Counts of two digits keep these records within the length limit in RunPasswords, so
             // they reach VerifyRecord.
             s.Add("quick", "Master=" + secret::MakeRecord("secret", 10) + "\nOperator.HueTrim=" +
                                secret::MakeRecord("op", 12) + "\n");
         }},
    };
}

}  // namespace

ORVA_FUZZ_TABLE(Table)
