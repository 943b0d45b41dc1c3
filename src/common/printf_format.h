// Lets the compiler check the arguments of our printf-style functions against their format.
#pragma once

#if defined(__GNUC__)
#define PRINTF_FORMAT(formatIndex, firstArgument)                                                  \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define PRINTF_FORMAT(formatIndex, firstArgument)
#endif
