/* A disk that holds every fsync of a regular file until the test opens the gate. Loaded into the
 * game with LD_PRELOAD; LANTILO_FSYNC_GATE names a file: an fsync first creates GATE.held (so the
 * test knows a write is under way), then waits until GATE itself exists. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static void waitAtGate(int fd) {
    const char* gate = getenv("LANTILO_FSYNC_GATE");
    struct stat st;
    if (!gate || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    char held[PATH_MAX];
    snprintf(held, sizeof held, "%s.held", gate);
    const int marker = open(held, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (marker >= 0) close(marker);
    const struct timespec pause = {0, 5 * 1000 * 1000};
    while (access(gate, F_OK) != 0) nanosleep(&pause, NULL);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    waitAtGate(fd);
    return real(fd);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    waitAtGate(fd);
    return real(fd);
}
