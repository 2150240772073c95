/* The floor for the rename benchmark: the least a program can do to rename every "*.txt" entry
 * to "*.ini" in a tree safely. Each folder is opened relative to its parent's descriptor without
 * following links, listed with readdir, and its entries renamed with renameat2(RENAME_NOREPLACE)
 * relative to it; one listing open at a time, no output. Usage: floor FOLDER */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static long renamed;

/* Walks the folder open as fd, and closes it. */
static void walk(int fd) {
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
        if (syscall(SYS_renameat2, fd, n, fd, to, 1u) == 0) renamed++;
    }
    closedir(d);
    for (size_t i = 0; i < nsubs; i++) {
        int sub = openat(fd, subs[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) walk(sub);
        free(subs[i]);
    }
    free(subs);
    close(fd);
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return 1;
    walk(root);
    printf("%ld\n", renamed);
    return 0;
}
