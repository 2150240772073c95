/* The floor for the rename benchmark: the least a program can do to rename every "*.txt" entry
 * to "*.ini" in a tree safely. Each folder is opened relative to its parent's descriptor without
 * following links, listed with readdir, and its entries renamed with renameat2(RENAME_NOREPLACE)
 * relative to it; one listing open at a time, no output but the count.
 *
 * With -n, the floor of a dry run: nothing is renamed; for each entry, one fstatat of its new
 * name (is it free?) and one line "old path -> new name" printed (stdout fully buffered).
 *
 * With -w N, after each rename, N rounds of a chain of dependent multiplications (about 4N
 * instructions that touch no memory): what that much user work a file costs against the
 * kernel's share of a run (bench/compare.py --calibrate).
 *
 * Usage: floor [-n | -w N] FOLDER */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static long renamed;
static int dry;
static long work;
static unsigned long long sink;

/* Walks the folder open as fd, whose path is path (for the dry run's lines), and closes it. */
static void walk(int fd, const char* path) {
    DIR* d = fdopendir(dup(fd));
    if (!d) {
        close(fd);
        return;
    }
    char** subs = NULL;
    size_t nsubs = 0, cap = 0;
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        const char* n = e->d_name;
        if (n[0] == '.') continue;
        if (e->d_type == DT_DIR) {
            if (nsubs == cap) subs = realloc(subs, (cap = cap ? cap * 2 : 16) * sizeof *subs);
            subs[nsubs++] = strdup(n);
            continue;
        }
        size_t len = strlen(n);
        if (len < 4 || strcmp(n + len - 4, ".txt") != 0) continue;
        char to[512];
        snprintf(to, sizeof to, "%.*s.ini", (int)(len - 4), n);
        if (dry) {
            struct stat st;
            if (fstatat(fd, to, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
                printf("%s/%s -> %s\n", path, n, to);
                renamed++;
            }
        } else if (syscall(SYS_renameat2, fd, n, fd, to, 1u) == 0) {
            renamed++;
        }
        for (long k = 0; k < work; k++) {
            sink = sink * 6364136223846793005ull + (unsigned long long)k;
            __asm__ volatile("" : "+r"(sink));
        }
    }
    closedir(d);
    for (size_t i = 0; i < nsubs; i++) {
        int sub = openat(fd, subs[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            char* subpath = NULL;
            if (asprintf(&subpath, "%s/%s", path, subs[i]) < 0) exit(1);
            walk(sub, subpath);
            free(subpath);
        }
        free(subs[i]);
    }
    free(subs);
    close(fd);
}

int main(int argc, char** argv) {
    dry = argc == 3 && strcmp(argv[1], "-n") == 0;
    if (argc == 4 && strcmp(argv[1], "-w") == 0) {
        work = strtol(argv[2], NULL, 10);
        argv += 2;
        argc -= 2;
    }
    if (argc != 2 + dry) return 2;
    const char* folder = argv[argc - 1];
    int root = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return 1;
    walk(root, folder);
    printf("%ld\n", renamed);
    return 0;
}
