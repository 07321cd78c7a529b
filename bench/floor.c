/* The floor for a batch conversion: the least any converter must do for a folder of icons.
 * It walks the folder, reads every ".info" file whole, and creates FILES output files of
 * BYTES bytes each, spread evenly over the icons, in OUTPUT (flat). No decoding, no
 * encoding, no syncing: what is left is reading the inputs and making the files.
 *
 *   floor INPUT OUTPUT FILES BYTES
 *
 * Built by bench/batch_throughput.sh with the system's C compiler. */
#define _XOPEN_SOURCE 700
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static char** icons;
static size_t iconCount;
static size_t iconCapacity;

static int IsIconName(const char* path) {
    size_t length = strlen(path);
    return length >= 5 && strcasecmp(path + length - 5, ".info") == 0;
}

static int Collect(const char* path, const struct stat* status, int type, struct FTW* where) {
    (void)status;
    (void)where;
    if (type != FTW_F || !IsIconName(path)) return 0;
    if (iconCount == iconCapacity) {
        iconCapacity = iconCapacity ? iconCapacity * 2 : 1024;
        icons = realloc(icons, iconCapacity * sizeof *icons);
        if (!icons) return -1;
    }
    icons[iconCount] = strdup(path);
    return icons[iconCount++] ? 0 : -1;
}

static int ReadWhole(const char* path, unsigned char* buffer, size_t size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ssize_t got;
    while ((got = read(fd, buffer, size)) > 0) {
    }
    close(fd);
    return got < 0 ? -1 : 0;
}

static int MakeFile(const char* path, const unsigned char* bytes, size_t size) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < size) {
        ssize_t put = write(fd, bytes + done, size - done);
        if (put <= 0) {
            close(fd);
            return -1;
        }
        done += (size_t)put;
    }
    return close(fd);
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: floor INPUT OUTPUT FILES BYTES\n");
        return 2;
    }
    const char* output = argv[2];
    unsigned long long files = strtoull(argv[3], NULL, 10);
    size_t bytes = (size_t)strtoull(argv[4], NULL, 10);
    if (nftw(argv[1], Collect, 64, FTW_PHYS) != 0) {
        perror(argv[1]);
        return 1;
    }
    if (mkdir(output, 0755) != 0 && errno != EEXIST) {
        perror(output);
        return 1;
    }
    static unsigned char input[1 << 20];
    unsigned char* content = calloc(bytes ? bytes : 1, 1);
    char name[4096];
    unsigned long long made = 0;
    for (size_t i = 0; i < iconCount; ++i) {
        if (ReadWhole(icons[i], input, sizeof input) != 0) perror(icons[i]);
        unsigned long long due = iconCount ? files * (i + 1) / iconCount : 0;
        for (; made < due; ++made) {
            snprintf(name, sizeof name, "%s/%llu.png", output, made);
            if (MakeFile(name, content, bytes) != 0) {
                perror(name);
                return 1;
            }
        }
    }
    printf("%zu icons read, %llu files of %zu bytes made\n", iconCount, made, bytes);
    return 0;
}
