#pragma once
// The server's registration: the class's names, identifiers and module path
// recorded in the per-user classes profile, one section per key ("@" holds a
// key's default value), so that a client finds the class by its names.
#include <string>

namespace pictureport {

// $XDG_CONFIG_HOME/Software/Classes.ini: the user's own class registrations.
std::string ClassesProfilePath();
// Writes the class, its two names and the type library; false when the
// profile could not be written.
bool RegisterServer(const std::string& modulePath);
// Removes the two names and the class's key with everything under it; the
// root "CLSID" and the type library stay.
bool UnregisterServer();

}  // namespace pictureport
