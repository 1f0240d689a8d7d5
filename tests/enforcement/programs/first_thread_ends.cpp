// first_thread_ends [wait] [non-dumpable]: a program whose first thread ends while a second one runs on
// until the program is killed. With "wait" the first thread ends once a line (or the end) comes on the
// input, otherwise at once; "non-dumpable" makes the program so first, which hides its files in /proc
// from its own user.
#include <cstring>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

void* runOn(void*)
{
    for (;;)
        ::pause();
}

bool given(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (given(argc, argv, "non-dumpable"))
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, runOn, nullptr) != 0)
        return 1;
    if (given(argc, argv, "wait")) {
        char byte = 0;
        while (::read(0, &byte, 1) == 1 && byte != '\n') {
        }
    }
    ::pthread_exit(nullptr);
}
