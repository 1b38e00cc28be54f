/*
 * One process-wide map under one mutex ties integer handles to object pointers it does not own, so
 * an object must be removed before it dies.
 */
#include "ImageTable.h"

#include <climits>
#include <mutex>
#include <unordered_map>

namespace pictureport {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<int, CImageObject*> objects;
    int last = 0;
};

Table& TheTable()
{
    static Table table;
    return table;
}

}  // namespace

int ImageTable::Add(CImageObject* object)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Counts up, wraps from INT_MAX to 1 and skips handles still in use.
    do t.last = t.last == INT_MAX ? 1 : t.last + 1;
    while (t.objects.count(t.last));
    t.objects.emplace(t.last, object);
    return t.last;
}

void ImageTable::Remove(int handle)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.objects.erase(handle);
}

bool ImageTable::Use(int handle, const std::function<void(CImageObject&)>& use)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.objects.find(handle);
    if (it == t.objects.end()) return false;
    // Runs with the mutex held, which makes Remove wait; use must not call ImageTable itself, or
    // it would lock the same mutex twice.
    use(*it->second);
    return true;
}

}  // namespace pictureport
