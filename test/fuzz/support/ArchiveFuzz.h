#pragma once
// The two properties of an archive reader, besides not crashing:
// - a refused read leaves the object as it was (what it writes is unchanged);
// - what the project writes of an accepted object reads back to the same
//   object (writing it again gives the same bytes).
#include <memory>

#include "FuzzSupport.h"
#include "platform/archive.h"

namespace fuzz {

template <class T>
Bytes WriteArchive(const T& object) {
    platform::ArchiveWriter ar;
    object.Serialize(ar);
    return ar.Data();
}

// read(object, reader) -> accepted; write(object) -> bytes; make() -> a fresh object.
template <class Make, class Read, class Write>
void CheckArchiveReader(Input in, Make make, Read read, Write write) {
    auto object = make();
    const Bytes before = write(*object);
    platform::ArchiveReader ar(ToBytes(in));
    if (!read(*object, ar)) {
        Check(write(*object) == before, "a refused read changed the object");
        return;
    }
    const Bytes once = write(*object);
    auto again = make();
    platform::ArchiveReader back(once);
    Check(read(*again, back), "the project's own file of an accepted object is refused");
    Check(write(*again) == once, "an accepted object written and read back is not the same");
}

// The common case: bool Serialize(ArchiveReader&) and void Serialize(ArchiveWriter&) const.
template <class T>
void CheckSerialize(Input in) {
    CheckArchiveReader(
        in, [] { return std::make_unique<T>(); },
        [](T& o, platform::ArchiveReader& ar) { return bool(o.Serialize(ar)); },
        [](const T& o) { return WriteArchive(o); });
}

// A seed of an object as the project writes it.
template <class T>
void AddArchiveSeed(SeedSink& sink, const std::string& name, const T& object) {
    sink.Add(name, WriteArchive(object));
}

}  // namespace fuzz
