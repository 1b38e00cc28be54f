#pragma once
// PicturePort's public header: the image object and the image operations that
// the library exports.
#include "ImageProcessor.h"
#include "image/ImageObject.h"
