// A child for the tests of StartHelper: says on standard output what it finds itself with (its
// standard streams, its open descriptors, the action of SIGINT, its signal mask, LD_PRELOAD and
// its arguments), then ends with the exit code its first argument names, or waits for a signal
// when that argument is "wait".
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string LinkTarget(const char* path)
{
    char target[256];
    ssize_t length = readlink(path, target, sizeof target - 1);
    return length < 0 ? "closed" : std::string(target, size_t(length));
}

std::string OpenDescriptors()
{
    std::vector<int> numbers;
    DIR* folder = opendir("/proc/self/fd");
    int listing = dirfd(folder);
    for (dirent* entry; (entry = readdir(folder)) != nullptr;) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == listing) continue;
        numbers.push_back(std::atoi(entry->d_name));
    }
    closedir(folder);
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (int number : numbers) text += std::to_string(number) + ",";
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string text = "stdin=" + LinkTarget("/proc/self/fd/0") +
                       " stderr=" + LinkTarget("/proc/self/fd/2") + " fds=" + OpenDescriptors();
    struct sigaction action;
    sigaction(SIGINT, nullptr, &action);
    text += action.sa_handler == SIG_DFL ? " sigint=default" : " sigint=changed";
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    text += sigismember(&mask, SIGTERM) ? " sigterm=blocked" : " sigterm=open";
    text += std::getenv("LD_PRELOAD") == nullptr ? " preload=none" : " preload=kept";
    text += std::getenv("CHILD_PROBE_KEPT") == nullptr ? " other=gone" : " other=kept";
    for (int i = 2; i < argc; ++i) text += std::string(" |") + argv[i] + "|";
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "wait") == 0) {
        for (;;) pause();
    }
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
