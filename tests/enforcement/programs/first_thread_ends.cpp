// first_thread_ends [wait] [non-dumpable] [rename NAME] [hand-over] [exec PATH ARG...]: a program whose first
// thread ends while a second one runs on until the program is killed. With "wait" the first thread ends once
// a line (or the end) comes on the input, otherwise at once; "non-dumpable" makes the program so first, which
// hides its files in /proc from its own user. Once the first thread has ended, the one that runs on gives
// itself the kernel name NAME; with "hand-over" it starts another thread at the next line and ends, the new
// one running on; with "exec" the thread that runs on then execs PATH with the arguments at the next line.
#include <cstring>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

struct Plan {
    const char* name = nullptr;
    bool handOver = false;
    char** exec = nullptr;
};

Plan plan;

bool given(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0)
            return true;
    }
    return false;
}

Plan planOf(int argc, char** argv)
{
    Plan read;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "rename") == 0 && i + 1 < argc)
            read.name = argv[++i];
        else if (std::strcmp(argv[i], "hand-over") == 0)
            read.handOver = true;
        else if (std::strcmp(argv[i], "exec") == 0 && i + 1 < argc) {
            read.exec = argv + i + 1;
            break;
        }
    }
    return read;
}

void waitForLine()
{
    char byte = 0;
    while (::read(0, &byte, 1) == 1 && byte != '\n') {
    }
}

// Runs on once the thread before it (the first, or the one that handed over) has ended.
void* runOn(void* before)
{
    ::pthread_join(*static_cast<pthread_t*>(before), nullptr);
    if (plan.name)
        ::prctl(PR_SET_NAME, plan.name, 0, 0, 0);
    if (plan.handOver) {
        plan.handOver = false;
        waitForLine();
        static pthread_t self = ::pthread_self();
        pthread_t next;
        if (::pthread_create(&next, nullptr, runOn, &self) != 0)
            ::_exit(1);
        ::pthread_exit(nullptr);
    }
    if (plan.exec) {
        waitForLine();
        ::execv(plan.exec[0], plan.exec);
        ::_exit(1);
    }
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (given(argc, argv, "non-dumpable"))
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    plan = planOf(argc, argv);
    static pthread_t main = ::pthread_self();
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, runOn, &main) != 0)
        return 1;
    if (given(argc, argv, "wait"))
        waitForLine();
    ::pthread_exit(nullptr);
}
