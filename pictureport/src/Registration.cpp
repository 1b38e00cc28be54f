/*
 * Records the control's COM-style registration in a per-user profile, where each registry key
 * becomes a section with its full path as name. RegisterServer writes a fixed list of values, and
 * UnregisterServer deletes whole subtrees by comparing section names. Both build on the same key
 * constants, so a key changed in one place stays matched in the other.
 */
#include "Registration.h"

#include "PicturePortApi.h"
#include "platform/profile.h"

#include <strings.h>

namespace pictureport {

namespace {

const char kDefault[] = "@";
const char kClassName[] = "ImageControl Class";
const std::string kClassKey = std::string("CLSID\\") + PP_CLSID_IMAGECONTROL;
const std::string kTypeLibKey = std::string("TypeLib\\") + PP_LIBID_PICTUREPORTLIB + "\\1.0";
const std::string kInterfaceKey = std::string("Interface\\") + PP_IID_IIMAGECONTROL;

platform::Profile Classes() { return platform::Profile::ForRegistry("Software", "Classes"); }

struct Value {
    std::string key, name, value;
};

bool RemoveTree(platform::Profile& p, const std::string& key)
{
    bool ok = true;
    // The backslash limits the match to real subkeys: for key "A.B", "A.B\CLSID" goes but "A.B.1"
    // stays.
    const std::string prefix = key + "\\";
    for (const std::string& s : p.SectionNames())
        if (strcasecmp(s.c_str(), key.c_str()) == 0 || strncasecmp(s.c_str(), prefix.c_str(), prefix.size()) == 0)
            ok = p.DeleteSection(s) && ok;
    // Still true when no section matched, so removing an absent key counts as success. A failed
    // deletion does not stop the others.
    return ok;
}

}  // namespace

std::string ClassesProfilePath() { return Classes().Path(); }

bool RegisterServer(const std::string& modulePath)
{
    // Keeps the final slash: "/opt/pp/a.so" gives "/opt/pp/". Without a slash, npos + 1 wraps to 0
    // and the folder is empty.
    const std::string folder = modulePath.substr(0, modulePath.find_last_of('/') + 1);
    const Value values[] = {
        {PP_PROGID_IMAGECONTROL, kDefault, kClassName},
        {std::string(PP_PROGID_IMAGECONTROL) + "\\CLSID", kDefault, PP_CLSID_IMAGECONTROL},
        {PP_VERSIONLESS_PROGID_IMAGECONTROL, kDefault, kClassName},
        {std::string(PP_VERSIONLESS_PROGID_IMAGECONTROL) + "\\CurVer", kDefault, PP_PROGID_IMAGECONTROL},
        {kClassKey, kDefault, kClassName},
        {kClassKey + "\\ProgID", kDefault, PP_PROGID_IMAGECONTROL},
        {kClassKey + "\\VersionIndependentProgID", kDefault, PP_VERSIONLESS_PROGID_IMAGECONTROL},
        {kClassKey + "\\Programmable", kDefault, ""},
        {kClassKey + "\\InprocServer32", kDefault, modulePath},
        {kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {kTypeLibKey, kDefault, "PicturePort 1.0 Type Library"},
        {kTypeLibKey + "\\409\\linux", kDefault, modulePath},
        {kTypeLibKey + "\\FLAGS", kDefault, "0"},
        {kTypeLibKey + "\\HELPDIR", kDefault, folder},
        {kInterfaceKey, kDefault, "IImageControl"},
        {kInterfaceKey + "\\TypeLib", kDefault, PP_LIBID_PICTUREPORTLIB},
        {kInterfaceKey + "\\TypeLib", "Version", "1.0"},
    };
    platform::Profile p = Classes();
    // Stops at the first failed write; the values written before it are not taken back.
    for (const Value& v : values)
        if (!p.WriteString(v.key, v.name, v.value)) return false;
    return true;
}

bool UnregisterServer()
{
    platform::Profile p = Classes();
    bool ok = RemoveTree(p, PP_PROGID_IMAGECONTROL);
    // The call stands before "&& ok" so that it runs even after an earlier removal failed.
    ok = RemoveTree(p, PP_VERSIONLESS_PROGID_IMAGECONTROL) && ok;
    return RemoveTree(p, kClassKey) && ok;
}

}  // namespace pictureport
