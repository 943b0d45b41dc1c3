// The reason behind the reader's last refusal, shared by the decoder and the file reader.
#pragma once

#if defined(__GNUC__)
#define BMP_PRINTF_FORMAT(formatIndex, firstArgument)                                              \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define BMP_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// Records why the current call refuses (printf-style, one line) for BmpLastError; always false,
// so a refusal can be `return RefuseBmp(...)`.
bool RefuseBmp(const char* format, ...) BMP_PRINTF_FORMAT(1, 2);

// Forgets the last reason: the current call succeeded.
void ClearBmpError();
