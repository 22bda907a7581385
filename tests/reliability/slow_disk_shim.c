/* A slow disk for the game, loaded with LD_PRELOAD: fsync of a regular file first waits
 * LANTILO_FSYNC_DELAY_MS milliseconds (a busy disk), then, when LANTILO_FSYNC_GATE names a file,
 * creates GATE.held (so the test knows a write is under way) and waits until GATE itself exists. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static void sleepMs(long ms) {
    const struct timespec pause = {ms / 1000, (ms % 1000) * 1000 * 1000};
    nanosleep(&pause, NULL);
}

static void holdWrite(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const char* delay = getenv("LANTILO_FSYNC_DELAY_MS");
    if (delay) sleepMs(atol(delay));
    const char* gate = getenv("LANTILO_FSYNC_GATE");
    if (!gate) return;
    char held[PATH_MAX];
    snprintf(held, sizeof held, "%s.held", gate);
    const int marker = open(held, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (marker >= 0) close(marker);
    while (access(gate, F_OK) != 0) sleepMs(5);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    holdWrite(fd);
    return real(fd);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    holdWrite(fd);
    return real(fd);
}
