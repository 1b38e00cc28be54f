#pragma once
// The table of live image objects. Controls hand image objects to each other
// (the composition methods) as opaque handles from this table, never as
// addresses: a handle that no live object has is refused, and an object cannot
// be destroyed while another control reads it through its handle.
#include <functional>

class CImageObject;

namespace pictureport {

class ImageTable {
public:
    // A new handle (never 0, never one in use) for a live object.
    static int Add(CImageObject* object);
    // The object is about to be destroyed; waits while someone uses it.
    static void Remove(int handle);
    // Runs use(object) with the object of the handle, which stays alive until
    // use returns; false, use not run, for an unknown handle.
    static bool Use(int handle, const std::function<void(CImageObject&)>& use);
};

}  // namespace pictureport
