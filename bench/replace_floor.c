/* The floor for editing a folder of icons in place: the least an editor that never leaves an
 * icon half written must do. It walks the folder, reads every ".info" file whole and replaces
 * it with BYTES bytes through a new file beside it (NAME.info.new) and a rename over it, one
 * icon after another. No parsing, no syncing, no checks beyond the calls' results.
 *
 *   replace_floor FOLDER BYTES
 *
 * Built by bench/icon_set.sh with the system's C compiler. */
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned char input[1 << 20];
static unsigned char* content;
static size_t bytes;
static unsigned long long replaced;

static int Replace(const char* path, const struct stat* status, int type, struct FTW* where) {
    (void)status;
    (void)where;
    size_t length = strlen(path);
    if (type != FTW_F || length < 5 || strcasecmp(path + length - 5, ".info") != 0) return 0;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return perror(path), -1;
    while (read(fd, input, sizeof input) > 0) {
    }
    close(fd);
    char fresh[4096];
    snprintf(fresh, sizeof fresh, "%s.new", path);
    fd = open(fresh, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, content, bytes) != (ssize_t)bytes || close(fd) != 0 ||
        rename(fresh, path) != 0)
        return perror(fresh), -1;
    ++replaced;
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: replace_floor FOLDER BYTES\n");
        return 2;
    }
    bytes = (size_t)strtoull(argv[2], NULL, 10);
    content = calloc(bytes ? bytes : 1, 1);
    if (!content || nftw(argv[1], Replace, 64, FTW_PHYS) != 0) return 1;
    printf("%llu icons replaced with %zu bytes each\n", replaced, bytes);
    return 0;
}
