#pragma once
// PicturePort's public header: the image object that the library exports.
#include "image/ImageObject.h"
