/* Preloaded into the program under test: records the control-line ioctls
 * (DTR/RTS and break) with CLOCK_MONOTONIC times to the file named by
 * TOVIREL_LINE_RECORD, one "ns request bits result" line each.
 *
 * A pseudo-terminal stands in for the port but has no modem lines: the
 * kernel refuses TIOCMBIS/TIOCMBIC/TIOCMSET on it, so those report success
 * here and the program behaves as on a real port; TIOCMGET reads back the
 * lines as set (Wine reads them before it writes them with TIOCMSET).
 * qemu-user does not pass the break calls on (ENOSYS) where the host's
 * pseudo-terminal would take them: they report success here too.
 * TOVIREL_LINE_REFUSE_BREAK=1
 * makes the break calls fail as on an adapter that cannot hold a break. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

typedef int (*ioctl_function)(int, unsigned long, ...);

static const char *request_name(unsigned long request) {
    switch (request) {
        case TIOCMBIS: return "TIOCMBIS";
        case TIOCMBIC: return "TIOCMBIC";
        case TIOCMSET: return "TIOCMSET";
        case TIOCSBRK: return "TIOCSBRK";
        case TIOCCBRK: return "TIOCCBRK";
        default: return NULL;
    }
}

static int is_modem_line_request(unsigned long request) {
    return request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET;
}

static int record_file(void) {
    static int fd = -2;
    if (fd == -2) {
        const char *path = getenv("TOVIREL_LINE_RECORD");
        fd = path != NULL ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    return fd;
}

static void record(const char *name, int bits, int result) {
    struct timespec now;
    char line[128];
    int fd = record_file();
    if (fd < 0) return;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int length = snprintf(line, sizeof line, "%lld %s %d %d\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
                          name, bits, result);
    if (length > 0 && write(fd, line, (size_t)length) != length) return;
}

static int modem_lines;

static void follow_modem_lines(unsigned long request, int bits) {
    if (request == TIOCMBIS) modem_lines |= bits;
    if (request == TIOCMBIC) modem_lines &= ~bits;
    if (request == TIOCMSET) modem_lines = bits;
}

int ioctl(int fd, unsigned long request, ...) {
    static ioctl_function real_ioctl;
    va_list arguments;
    va_start(arguments, request);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    if (real_ioctl == NULL) real_ioctl = (ioctl_function)dlsym(RTLD_NEXT, "ioctl");

    const int saved_errno = errno;
    if (request == TIOCMGET) {
        const int result = real_ioctl(fd, request, argument);
        if (result == 0 || (errno != ENOTTY && errno != EINVAL)) return result;
        *(int *)argument = modem_lines;
        errno = saved_errno;
        return 0;
    }
    const char *name = request_name(request);
    if (name == NULL) return real_ioctl(fd, request, argument);

    const int refuse_break = !is_modem_line_request(request) && getenv("TOVIREL_LINE_REFUSE_BREAK") != NULL;
    int result = refuse_break ? -1 : real_ioctl(fd, request, argument);
    if (refuse_break) errno = EOPNOTSUPP;
    if (result < 0 && is_modem_line_request(request) && (errno == ENOTTY || errno == EINVAL)) {
        result = 0;
        errno = saved_errno;
    }
    if (result < 0 && !refuse_break && !is_modem_line_request(request) && errno == ENOSYS) {
        result = 0;
        errno = saved_errno;
    }
    const int error = errno;
    if (result == 0 && is_modem_line_request(request)) follow_modem_lines(request, *(const int *)argument);
    record(name, is_modem_line_request(request) ? *(const int *)argument : 0, result);
    errno = error;
    return result;
}
