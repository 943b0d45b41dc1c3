// Reading a BMP file into memory for DecodeBmp, with a cap on its length. Only regular files are
// read, and opening one never waits.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/bmp_reader.h"

#include "common/windows_lean.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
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
const auto CloseDescriptor = _close;
const auto StreamOf = _fdopen;
#else
const auto CloseDescriptor = close;
const auto StreamOf = fdopen;
#endif

// The stream of an open, regular file's descriptor; the descriptor is closed when that fails.
FILE* OpenStream(int descriptor)
{
    FILE* file = StreamOf(descriptor, "rb");
    if (file == nullptr) {
        RecordFailure("%s", std::strerror(errno));
        CloseDescriptor(descriptor);
    }
    return file;
}

#ifdef _WIN32

// Opens the file for reading, or records why not, as the open file's descriptor (-1 on refusal).
int OpenRegular(const char* fileName)
{
    // A directory is told apart first: CreateFileA refuses it only as "access denied".
    DWORD attributes = GetFileAttributesA(fileName);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        RecordFailure("not a regular file (a directory)");
        return -1;
    }
    HANDLE handle = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        char text[200];
        SystemErrorText(code, text, sizeof text);
        if (text[0] == '\0') {
            RecordFailure("error %lu", (unsigned long)code);
        } else {
            RecordFailure("%s", text);
        }
        return -1;
    }
    // Pipes and character devices (a console, a serial port) have no end to read to.
    DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        CloseHandle(handle);
        RecordFailure("not a regular file (%s)", type == FILE_TYPE_PIPE   ? "a pipe"
                                                 : type == FILE_TYPE_CHAR ? "a character device"
                                                                          : "of unknown type");
        return -1;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        RecordFailure("%s", std::strerror(errno));
    }
    return descriptor;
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
    return RecordFailure("not a regular file (%s)", KindOf(status.st_mode));
}

// Opens the file for reading, or records why not, as the open file's descriptor (-1 on refusal).
int OpenRegular(const char* fileName)
{
    // Looked at before opening, so that what is not a regular file by then is never opened
    // (opening some devices has effects of its own); looked at again on the open file, which
    // may have been replaced in between (and then it is opened, but not read). O_NONBLOCK keeps
    // that open from waiting for a writer if it is a pipe by then.
    struct stat status;
    if (stat(fileName, &status) != 0) {
        RecordFailure("%s", std::strerror(errno));
        return -1;
    }
    if (!AcceptRegular(status)) return -1;
    int descriptor = open(fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        RecordFailure("%s", std::strerror(errno));
        return -1;
    }
    if (fstat(descriptor, &status) != 0) {
        RecordFailure("%s", std::strerror(errno));
        close(descriptor);
        return -1;
    }
    if (!AcceptRegular(status)) {
        close(descriptor);
        return -1;
    }
    // A regular file never blocks; the flag goes so that the stream reads as any other.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

#endif

}  // namespace

FILE* OpenRegularFile(const char* fileName)
{
    if (fileName == nullptr) {
        RecordFailure("no file name");
        return nullptr;
    }
    int descriptor = OpenRegular(fileName);
    if (descriptor == -1) return nullptr;
    FILE* file = OpenStream(descriptor);
    if (file != nullptr) ClearFailure();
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
                ok = RecordFailure("longer than %llu bytes", (unsigned long long)kBmpMaxFileBytes);
                break;
            }
            size_t grown = capacity == 0 ? size_t(1) << 16 : capacity * 2;
            if (grown > kBmpMaxFileBytes + 1) {
                grown = kBmpMaxFileBytes + 1;
            }
            unsigned char* larger = static_cast<unsigned char*>(std::realloc(buffer, grown));
            if (larger == nullptr) {
                ok = RecordFailure("out of memory for %llu bytes", (unsigned long long)grown);
                break;
            }
            buffer = larger;
            capacity = grown;
        }
        size_t got = std::fread(buffer + length, 1, capacity - length, file);
        length += got;
        if (got == 0) {
            if (std::ferror(file)) {
                ok = RecordFailure("read error: %s", std::strerror(errno));
            }
            break;
        }
    }
    std::fclose(file);
    ImageRecord* image = ok ? DecodeBmp(buffer, length) : nullptr;
    std::free(buffer);
    return image;
}
