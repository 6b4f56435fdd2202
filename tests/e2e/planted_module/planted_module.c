/* A module another user plants for the program to load: its constructor,
   which runs as the module is loaded, before anything of it is called,
   makes the file that OXL_PLANTED_MODULE_MARK names. A test that finds no
   such file after a run knows the module was never loaded. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void MarkLoaded(void) {
  const char* mark = getenv("OXL_PLANTED_MODULE_MARK");
  if (mark == NULL || *mark == '\0') return;
  int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) close(fd);
}
