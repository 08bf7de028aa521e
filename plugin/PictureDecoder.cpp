/*
 * Answers every preview request with ResultNotImplemented, ignoring all its arguments.
 */
#include "plugin/PictureDecoder.h"

#include "plugin/ResultCode.h"

std::int32_t PreviewNotImplemented(ByteStream*, HLOCAL*, HLOCAL*, ProgressCallback, LONG_PTR) {
    return ResultNotImplemented;
}
