/*
 * Answers language queries through a bound pointer, so later changes of the flag show.
 */
#include "ui/UiLanguage.h"

#include <atomic>

namespace orva {

namespace {
std::atomic<const int*> g_english{nullptr};
}

// Only the address is kept: the int must stay alive while bound; nullptr unbinds and reads as 0.
void BindUiLanguage(const int* english) { g_english.store(english); }

int UiEnglish() {
    const int* flag = g_english.load();
    return flag && *flag ? 1 : 0;
}

}  // namespace orva
