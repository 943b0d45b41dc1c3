// Reading a BMP file into memory for DecodeBmp, with a cap on its length. Only regular files are
// read, and opening one never waits.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/bmp_reader.h"
#include "image/bmp_reader_error.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The largest picture stored plainly at 32 bits is 256 MiB of pixel data; the rest leaves room
// for headers, a colour table and a gap before the pixels. Anything longer is not a picture we
// read.
constexpr size_t kBmpMaxFileBytes = size_t(kBmpMaxPixels) * 4 + (size_t(16) << 20);

#ifdef _WIN32

// The system's own words for an error code, on one line.
bool RefuseWindowsError(DWORD code)
{
    char text[200] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                          text[length - 1] == ' ' || text[length - 1] == '.')) {
        text[--length] = '\0';
    }
    if (length == 0) return RefuseBmp("error %lu", (unsigned long)code);
    return RefuseBmp("%s", text);
}

FILE* OpenRegular(const char* fileName)
{
    // A directory is told apart first: CreateFileA refuses it only as "access denied".
    DWORD attributes = GetFileAttributesA(fileName);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        RefuseBmp("not a regular file (a directory)");
        return nullptr;
    }
    HANDLE handle = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        RefuseWindowsError(GetLastError());
        return nullptr;
    }
    // Pipes and character devices (a console, a serial port) have no end to read to.
    DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        CloseHandle(handle);
        RefuseBmp("not a regular file (%s)", type == FILE_TYPE_PIPE   ? "a pipe"
                                             : type == FILE_TYPE_CHAR ? "a character device"
                                                                      : "of unknown type");
        return nullptr;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        RefuseBmp("%s", std::strerror(errno));
        return nullptr;
    }
    FILE* file = _fdopen(descriptor, "rb");
    if (file == nullptr) {
        RefuseBmp("%s", std::strerror(errno));
        _close(descriptor);
    }
    return file;
}

#else

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "of unknown type";
}

// True for a regular file; anything else is refused, saying what it is.
bool AcceptRegular(const struct stat& status)
{
    if (S_ISREG(status.st_mode)) return true;
    return RefuseBmp("not a regular file (%s)", KindOf(status.st_mode));
}

FILE* OpenRegular(const char* fileName)
{
    // Looked at before opening, so that a device is never opened at all (opening some has
    // effects of its own); looked at again on the open file, which may have been replaced in
    // between. O_NONBLOCK keeps that open from waiting for a writer if it is a pipe by then.
    struct stat status;
    if (stat(fileName, &status) != 0) {
        RefuseBmp("%s", std::strerror(errno));
        return nullptr;
    }
    if (!AcceptRegular(status)) return nullptr;
    int descriptor = open(fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        RefuseBmp("%s", std::strerror(errno));
        return nullptr;
    }
    if (fstat(descriptor, &status) != 0) {
        RefuseBmp("%s", std::strerror(errno));
        close(descriptor);
        return nullptr;
    }
    if (!AcceptRegular(status)) {
        close(descriptor);
        return nullptr;
    }
    // A regular file never blocks; the flag goes so that the stream reads as any other.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        RefuseBmp("%s", std::strerror(errno));
        close(descriptor);
    }
    return file;
}

#endif

}  // namespace

FILE* OpenRegularFile(const char* fileName)
{
    if (fileName == nullptr) {
        RefuseBmp("no file name");
        return nullptr;
    }
    FILE* file = OpenRegular(fileName);
    if (file != nullptr) ClearBmpError();
    return file;
}

ImageRecord* ReadBmpFile(const char* fileName)
{
    FILE* file = OpenRegularFile(fileName);
    if (file == nullptr) {
        return nullptr;
    }
    // Read to the end in chunks rather than trusting the size the file system gives: the file
    // may change while it is read.
    unsigned char* buffer = nullptr;
    size_t capacity = 0;
    size_t length = 0;
    bool ok = true;
    for (;;) {
        if (length == capacity) {
            if (capacity > kBmpMaxFileBytes) {
                ok = RefuseBmp("longer than %llu bytes", (unsigned long long)kBmpMaxFileBytes);
                break;
            }
            size_t grown = capacity == 0 ? size_t(1) << 16 : capacity * 2;
            if (grown > kBmpMaxFileBytes + 1) {
                grown = kBmpMaxFileBytes + 1;
            }
            unsigned char* larger = static_cast<unsigned char*>(std::realloc(buffer, grown));
            if (larger == nullptr) {
                ok = RefuseBmp("out of memory for %llu bytes", (unsigned long long)grown);
                break;
            }
            buffer = larger;
            capacity = grown;
        }
        size_t got = std::fread(buffer + length, 1, capacity - length, file);
        length += got;
        if (got == 0) {
            if (std::ferror(file)) {
                ok = RefuseBmp("read error: %s", std::strerror(errno));
            }
            break;
        }
    }
    std::fclose(file);
    ImageRecord* image = ok ? DecodeBmp(buffer, length) : nullptr;
    std::free(buffer);
    return image;
}
