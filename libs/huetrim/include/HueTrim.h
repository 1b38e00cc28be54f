#pragma once
// HueTrim: named sets of colour and photometric corrections, the operator's
// choice of one, and the chosen set's values for the measurement computation.
// Exports 1 to 10 of the library, all with C linkage.

#define HUETRIM_API __attribute__((visibility("default")))

extern "C" {

// Data file of the sets and the language of dialogs and messages (0 Chinese, nonzero English).
HUETRIM_API int HueTrim_Init(const char* dataFile, int english);
// 0 when the password entry was cancelled, 1 after the editor ran.
HUETRIM_API int HueTrim_Edit();
// Runs the selection dialog; always 1.
HUETRIM_API int HueTrim_Select();
// The readers give neutral values unless the correction is on and a valid set is selected.
HUETRIM_API int HueTrim_GetCorrectdXdY(float* dx, float* dy);
HUETRIM_API int HueTrim_GetCorrectdLp(float* dLp);
HUETRIM_API int HueTrim_GetCorrectPhK(float* phK);
HUETRIM_API int HueTrim_GetCorrectPheK(float* pheK);
HUETRIM_API int HueTrim_GetCorrectRa(float* ra);
// Sets the use flag and saves the list.
HUETRIM_API int HueTrim_SetUseCorrect(int use);
// The selected set's "name date" into buffer (at most size bytes with the
// terminator, cut on a character boundary); 0 when the correction is off.
HUETRIM_API int HueTrim_GetCorrectNameStr(char* buffer, int size);

}  // extern "C"
