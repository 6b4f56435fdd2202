/* Preloaded into oxl by the end-to-end tests: makes the process run short of
 * file descriptors at chosen steps only, as a too low RLIMIT_NOFILE would,
 * where a real limit cannot be used (the sanitizer runtime needs descriptors
 * of its own at every step, and aborts without them).
 *
 * OXL_TEST_EMFILE_PATHS: paths separated by ':'; an open of one of them, or
 * of a file below one, fails with EMFILE.
 * OXL_TEST_EMFILE_DUP: when set, a copy of descriptor 0, 1 or 2 made with
 * fcntl(F_DUPFD_CLOEXEC) fails with EMFILE. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int refused(const char *path) {
  const char *list = getenv("OXL_TEST_EMFILE_PATHS");
  if (list == NULL || path == NULL) return 0;
  const size_t length = strlen(path);
  while (*list != '\0') {
    const char *end = strchr(list, ':');
    const size_t entry = end ? (size_t)(end - list) : strlen(list);
    if (entry > 0 && length >= entry && strncmp(path, list, entry) == 0 &&
        (path[entry] == '\0' || path[entry] == '/')) {
      errno = EMFILE;
      return 1;
    }
    if (end == NULL) break;
    list = end + 1;
  }
  return 0;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static mode_t mode_of(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char *path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  if (refused(path)) return -1;
  return NEXT(open)(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  if (refused(path)) return -1;
  return NEXT(open64)(path, flags, mode);
}

int openat(int directory, const char *path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  if (refused(path)) return -1;
  return NEXT(openat)(directory, path, flags, mode);
}

int openat64(int directory, const char *path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_of(flags, arguments);
  va_end(arguments);
  if (refused(path)) return -1;
  return NEXT(openat64)(directory, path, flags, mode);
}

FILE *fopen(const char *path, const char *how) {
  if (refused(path)) return NULL;
  return NEXT(fopen)(path, how);
}

FILE *fopen64(const char *path, const char *how) {
  if (refused(path)) return NULL;
  return NEXT(fopen64)(path, how);
}

int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const long argument = va_arg(arguments, long);
  va_end(arguments);
  if (command == F_DUPFD_CLOEXEC && fd >= 0 && fd <= 2 && getenv("OXL_TEST_EMFILE_DUP")) {
    errno = EMFILE;
    return -1;
  }
  return NEXT(fcntl)(fd, command, argument);
}
